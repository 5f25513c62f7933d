// The page view's frame: fitting the page, the conversions between widget
// and page pixels, the frame record (phase, sheet), the frame rates, a load,
// off-screen rendering without leaks and the core's file reader.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "core/base/core_arrays.h"
#include "core/document/document_input.h"
#include "core/document/media_store.h"
#include "core/render/gl_frame.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "tests/view/view_fixture.h"

namespace {

// 21 x 14.85 cm at 37.8 pixels per cm: 793 x 561 pixels.
void useA5Page(Document &document) { ASSERT_TRUE(document.setPageSize(21, 14.85)); }

QColor pixelAt(const QImage &image, double x, double y) { return QColor(image.pixel(int(x), int(y))); }

}  // namespace

TEST(GraphicViewFrame, FitsThePageBetweenItsMargins) {
    struct Case {
        const char *name;
        int flags;
        int width, height;
        double zoom;
    } cases[] = {
        {"creator: available 964 x 684", 0, 1000, 700, 964.0 / 793},
        {"player: available 934 x 684", WINDOW_PLAYER, 1000, 700, 934.0 / 793},
        {"creator: a tall widget, the width decides", 0, 900, 1000, 864.0 / 793},
        {"creator: a wide widget, the height decides", 0, 1200, 500, 484.0 / 561},
        {"no room at all: the smallest zoom", 0, 30, 30, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f(c.flags, c.width, c.height);
        useA5Page(*f.document);
        f.view->resize(c.width, c.height);
        f.view->updateGL();
        EXPECT_NEAR(c.zoom, f.view->zoom(), 1e-9);
    }
    EXPECT_NEAR(1.2156, 964.0 / 793, 1e-4);
    EXPECT_NEAR(1.1778, 934.0 / 793, 1e-4);
}

TEST(GraphicViewFrame, APageWithoutPixelsKeepsAFiniteZoom) {
    ViewFixture f(0, 300, 200);
    ASSERT_TRUE(f.document->setPageSize(0.01, 0.01));
    ASSERT_EQ(QSize(0, 0), f.document->pagePixelSize());
    for (QSize size : {QSize(300, 200), QSize(36, 16), QSize(20, 20)}) {
        SCOPED_TRACE(size.width());
        f.view->resize(size);
        f.view->updateGL();
        EXPECT_EQ(1.0, f.view->zoom());
        double x = 0, y = 0;
        f.view->widgetToPage(10, 10, &x, &y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    EXPECT_EQ(QSize(50, 50), f.view->sizeHint());
}

TEST(GraphicViewFrame, SetZoomClampsAndTakesOnlyFiniteValues) {
    ViewFixture f;
    const double before = f.view->zoom();
    for (double z : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        f.view->setZoom(z);
        EXPECT_EQ(before, f.view->zoom());
    }
    f.view->setZoom(1e9);
    EXPECT_EQ(20.5, f.view->zoom());
    f.view->setZoom(-3);
    EXPECT_EQ(0.5, f.view->zoom());
}

TEST(GraphicViewFrame, WidgetAndPagePixelsConvertBothWays) {
    for (int flags : {0, int(WINDOW_PLAYER)}) {
        SCOPED_TRACE(flags);
        ViewFixture f(flags);
        useA5Page(*f.document);
        f.view->updateGL();
        const double points[][2] = {{0, 0}, {500, 350}, {17.5, 693.25}, {-40, 1200}};
        for (const auto &p : points) {
            double x = 0, y = 0, px = 0, py = 0;
            f.view->widgetToPage(p[0], p[1], &x, &y);
            f.view->pageToWidget(x, y, &px, &py);
            EXPECT_NEAR(p[0], px, 1e-9);
            EXPECT_NEAR(p[1], py, 1e-9);
        }
        // The centre of the area inside the margins shows the page's centre.
        double l, r, t, b;
        f.view->margins(&l, &r, &t, &b);
        double x = 0, y = 0;
        f.view->widgetToPage((1000 + l - r) / 2, (700 + t - b) / 2, &x, &y);
        EXPECT_NEAR(793 / 2.0, x, 1e-9);
        EXPECT_NEAR(561 / 2.0, y, 1e-9);
        EXPECT_EQ(QSize(int(l + r + 793), int(t + b + 561)), f.view->sizeHint());
    }
}

TEST(GraphicViewFrame, TheSheetFillsThePageToItsCorners) {
    ViewFixture f;
    useA5Page(*f.document);
    LayerAppearance sheet = f.document->defaultSheetAppearance();
    sheet.color = QColor(40, 200, 90);
    LayerAppearance background = f.document->defaultBackgroundAppearance();
    ASSERT_TRUE(f.document->setPageAppearance(sheet, background, false));
    const QImage frame = f.view->frame();
    const double corners[][2] = {{0, 0}, {793, 0}, {0, 561}, {793, 561}};
    for (const auto &c : corners) {
        SCOPED_TRACE(c[0] + c[1]);
        double px = 0, py = 0;
        f.view->pageToWidget(c[0], c[1], &px, &py);
        // Three pixels inside the corner.
        const double inX = c[0] == 0 ? px + 3 : px - 3, inY = c[1] == 0 ? py + 3 : py - 3;
        const QColor inside = pixelAt(frame, inX, inY);
        EXPECT_NEAR(40, inside.red(), 3);
        EXPECT_NEAR(200, inside.green(), 3);
        EXPECT_NEAR(90, inside.blue(), 3);
    }
}

TEST(GraphicViewFrame, AfterALoadTheNextFrameDrawsTheNewDocument) {
    QTemporaryDir folder;
    const QString path = folder.filePath("red.vuv");
    {
        Document source(0, nullptr);
        LayerAppearance sheet = source.defaultSheetAppearance();
        sheet.color = QColor(220, 30, 30);
        LayerAppearance background = source.defaultBackgroundAppearance();
        ASSERT_TRUE(source.setPageAppearance(sheet, background, false));
        ASSERT_TRUE(source.writeFile(&path, nullptr));
    }
    ViewFixture f;
    const QPoint centre(509, 350);
    EXPECT_NE(QColor(220, 30, 30), QColor(f.view->frame().pixel(centre)));
    ASSERT_TRUE(f.document->loadFile(path, 0));
    const QColor after(f.view->frame().pixel(centre));
    EXPECT_NEAR(220, after.red(), 3);
    EXPECT_NEAR(30, after.green(), 3);
}

TEST(GraphicViewFrame, ThePhaseIsATriangleWaveOfTheDocumentClock) {
    ViewFixture f;
    CoreDocument *core = f.document->coreDocument();
    const double start = std::ceil(get_document_clock(core) / 1000) * 1000 + 1000;
    const struct {
        double ms;
        float phase;
    } cases[] = {{250, 0.5f}, {500, 1}, {750, 0.5f}, {1000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        ASSERT_EQ(1, advance_document_clock(core, start + c.ms));
        ASSERT_EQ(start + c.ms, get_document_clock(core));
        f.view->updateGL();
        EXPECT_FLOAT_EQ(c.phase, f.view->lastScene()->phase);
    }
}

TEST(GraphicViewFrame, FrameRatesComeFromTheFrameClock) {
    ViewFixture f;
    qint64 now = 1000;
    f.view->setFrameClock([&now] { return now; });
    int startStart = 0, startEnd = 0;
    QObject::connect(f.view.get(), &GraphicView::fpsComputed, [&](int a, int b) {
        startStart = a;
        startEnd = b;
    });
    f.view->updateGL();
    f.view->updateGL();   // the same millisecond: no rate
    EXPECT_EQ(-1, startStart);
    EXPECT_EQ(-1, startEnd);
    now += 40;
    f.view->updateGL();
    EXPECT_EQ(25, startStart);
    EXPECT_EQ(-1, startEnd);
    f.view->setFrameClock(nullptr);
}

namespace {

// Live GL textures of the current context, by asking about every name that
// could have been handed out.
int liveGlTextures() {
    int count = 0;
    for (GLuint name = 1; name < 4096; ++name)
        if (glIsTexture(name)) ++count;
    return count;
}

}  // namespace

TEST(GraphicViewFrame, OffScreenRenderingLeaksNoTexturesAndRestoresTheView) {
    const int viewTexturesBefore = GraphicView::liveTextureCount();
    {
        ViewFixture f;
        useA5Page(*f.document);
        f.view->updateGL();
        double margins[4];
        f.view->margins(&margins[0], &margins[1], &margins[2], &margins[3]);
        const double zoom = f.view->zoom();
        const QSize size = f.view->size();
        f.view->makeCurrent();
        const int glBefore = liveGlTextures();
        f.view->doneCurrent();
        const int viewBefore = GraphicView::liveTextureCount();
        QPixmap pixmap;
        for (int i = 0; i < 20; ++i) pixmap = f.view->renderToPixmap(400, 300);
        EXPECT_EQ(QSize(400, 300), pixmap.size());
        EXPECT_TRUE(f.view->textureCache().isEmpty());
        EXPECT_EQ(viewBefore, GraphicView::liveTextureCount());
        f.view->updateGL();
        EXPECT_EQ(viewBefore, GraphicView::liveTextureCount());
        f.view->makeCurrent();
        EXPECT_EQ(glBefore, liveGlTextures());
        f.view->doneCurrent();
        double after[4];
        f.view->margins(&after[0], &after[1], &after[2], &after[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(margins[i], after[i]);
        EXPECT_EQ(zoom, f.view->zoom());
        EXPECT_EQ(size, f.view->size());
        // With zero margins the page fills the pixmap: its centre is the sheet.
        const QImage image = pixmap.toImage();
        EXPECT_EQ(QColor(Qt::white), QColor(image.pixel(200, 150)));
    }
    EXPECT_EQ(viewTexturesBefore, GraphicView::liveTextureCount());
}

// The off-screen picture shows the whole page, however far it has to shrink
// or grow to fit: the window's zoom bounds are for the window only. A large
// page in the package preview, or a page printed on small paper, lost its
// borders; a tiny page filled only the middle of its picture.
TEST(GraphicViewFrame, OffScreenPictureFitsTheWholePageBeyondTheWindowZoomBounds) {
    struct Case {
        const char *name;
        double wcm, hcm;
        int width, height;
    } cases[] = {
        {"large page, preview size", 50, 50, 794, 560},
        {"wide page", 50, 5, 794, 560},
        {"tiny page, print size", 1, 1, 2000, 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_TRUE(f.document->setPageSize(c.wcm, c.hcm));
        f.view->updateGL();
        const double zoom = f.view->zoom();
        const QImage picture = f.view->renderToPixmap(c.width, c.height).toImage();
        ASSERT_EQ(QSize(c.width, c.height), picture.size());
        EXPECT_EQ(zoom, f.view->zoom());
        // The page, scaled to fit, is centred: the sheet at the centre, and
        // beside the page along the other axis, what lies outside it.
        const double scale = std::min(c.width / (c.wcm * 37.8), c.height / (c.hcm * 37.8));
        const double pw = c.wcm * 37.8 * scale, ph = c.hcm * 37.8 * scale;
        EXPECT_EQ(QColor(Qt::white), pixelAt(picture, c.width / 2.0, c.height / 2.0));
        // A tenth of the page in from its corner, past its border line.
        const double insideX = (c.width - pw) / 2 + pw / 10, insideY = (c.height - ph) / 2 + ph / 10;
        EXPECT_EQ(QColor(Qt::white), pixelAt(picture, insideX, insideY)) << "near the page's corner";
        if (pw < c.width - 8) {
            EXPECT_NE(QColor(Qt::white), pixelAt(picture, (c.width - pw) / 4, c.height / 2.0)) << "beside the page";
        }
        if (ph < c.height - 8) {
            EXPECT_NE(QColor(Qt::white), pixelAt(picture, c.width / 2.0, (c.height - ph) / 4)) << "above the page";
        }
    }
}

// The off-screen picture (printing, the package preview) shows the page as
// the view does: a half-transparent picture over the white sheet is the same
// pink in both, and the picture itself is opaque, so that paper or a viewer
// does not lay it over white once more.
TEST(GraphicViewFrame, OffScreenPictureShowsTranslucentImagesAsTheViewDoes) {
    ViewFixture f;
    useA5Page(*f.document);
    QTemporaryDir folder;
    QImage translucent(40, 40, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 128));
    const QString path = folder.filePath(QStringLiteral("half.png"));
    ASSERT_TRUE(translucent.save(path));
    char key[MEDIA_KEY_MAX_LENGTH + 1] = {};
    ASSERT_TRUE(f.document->addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, key, true));
    CoreDocument *core = f.document->coreDocument();
    Figure *figure = core->figure;
    ASSERT_EQ(1, set_current_tool(core, TOOL_POINTER, 0, nullptr));
    FigureObject *image = create_free_media(figure->objects);
    ASSERT_NE(nullptr, image);
    int layer = 0;
    get_active_layer(figure, &layer);
    init_object_runtime(image, figure);
    add_object_layer(image, layer);
    apply_default_style(image, figure);
    invalidate_layer_draw_order(figure);
    ASSERT_EQ(1, set_object_selected(figure, image, 1));
    f.document->useImageMedia(QString::fromLatin1(key));
    clear_selection(core);
    f.document->processChanges();

    // The image is centred on the page; in the pixmap the page fills it all.
    const QImage frame = f.view->frame();
    double cx = 0, cy = 0;
    f.view->pageToWidget(793 / 2.0, 561 / 2.0, &cx, &cy);
    const QColor shown = pixelAt(frame, cx, cy);
    ASSERT_NEAR(128, shown.green(), 8) << "the view shows the image half over the sheet";
    const QImage picture = f.view->renderToPixmap(793, 561).toImage();
    const QRgb printed = picture.pixel(396, 280);
    EXPECT_EQ(255, qAlpha(printed));
    const QColor seen = QColor(picture.pixel(396, 280)).toRgb();
    EXPECT_NEAR(shown.red(), seen.red(), 8);
    EXPECT_NEAR(shown.green(), seen.green(), 8);
    EXPECT_NEAR(shown.blue(), seen.blue(), 8);
    // Laid over white, as paper does, it keeps its colour.
    QImage paper(picture.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, picture);
    painter.end();
    EXPECT_NEAR(shown.green(), QColor(paper.pixel(396, 280)).green(), 8);
}

TEST(ReadResourceFile, ReadsRegularFilesAndResourcesOnly) {
    QTemporaryDir folder;
    const QByteArray full = folder.filePath("model.bin").toLocal8Bit();
    const QByteArray empty = folder.filePath("empty.bin").toLocal8Bit();
    const QByteArray fifo = folder.filePath("fifo").toLocal8Bit();
    {
        QFile file(QString::fromLocal8Bit(full));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc\0def", 7);
        QFile none(QString::fromLocal8Bit(empty));
        ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(0, mkfifo(fifo.constData(), 0600));
    struct Case {
        const char *name;
        QByteArray path;
        bool block;
        int size;
    } cases[] = {
        {"a file", full, true, 7},
        {"an empty file", empty, true, 0},
        {"a missing file", folder.filePath("none").toLocal8Bit(), false, 0},
        {"a folder", folder.path().toLocal8Bit(), false, 0},
        {"a fifo (would block)", fifo, false, 0},
        {"a device (never ends)", "/dev/zero", false, 0},
        {"a resource", ":/resources/bitmaps/lines/line_full.png", true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int size = 99;
        char *block = readResourceFile(c.path.constData(), &size);
        EXPECT_EQ(c.block, block != nullptr);
        if (c.size >= 0) {
            EXPECT_EQ(c.size, size);
        } else {
            EXPECT_GT(size, 8);
        }
        if (c.size == 7) {
            EXPECT_EQ(0, memcmp(block, "abc\0def", 7));
        }
        core_free(block);
    }
    EXPECT_EQ(nullptr, readResourceFile(nullptr, nullptr));
}

// On a scaled screen Qt hands resizeGL the window's device pixels; the zoom
// and the conversions stay in the widget pixels that the pointer gives.
TEST(GraphicViewFrame, DevicePixelsGivenToResizeKeepTheZoomInWidgetPixels) {
    ViewFixture f;
    useA5Page(*f.document);
    f.view->resizeGL(f.view->width(), f.view->height());
    const double zoom = f.view->zoom();
    double l = 0, r = 0, t = 0, b = 0;
    f.view->margins(&l, &r, &t, &b);
    const double ratios[] = {1.5, 2};
    for (double ratio : ratios) {
        SCOPED_TRACE(ratio);
        f.view->resizeGL(int(f.view->width() * ratio), int(f.view->height() * ratio));
        EXPECT_DOUBLE_EQ(zoom, f.view->zoom());
        double x = 0, y = 0;
        f.view->widgetToPage((f.view->width() + l - r) / 2, (f.view->height() + t - b) / 2, &x, &y);
        EXPECT_NEAR(793 / 2.0, x, 1e-9);
        EXPECT_NEAR(561 / 2.0, y, 1e-9);
    }
}
