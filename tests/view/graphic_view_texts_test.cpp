// The page view's text drawing: texts, zones and buttons of a figure drawn
// where they stand in their colours; the edge cases of the texts drawn
// straight through the view inside a frame (a block too large for a texture,
// buttons by state, tooltips at the edges, HTML texts, calculator texts and
// instrument labels); sizes that would make no sensible image; and the
// picture build/screenshots/texts.png for a person to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/string_tables.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/base/core_memory.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/rich_text.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"
#include "core/tools/tool_state.h"
#include "tests/view/view_fixture.h"
#include "view/html_text_document.h"
#include "view/text_editor_table.h"

namespace {

// A view that runs extra drawing at the end of each frame, in the state of
// the texts' pass.
class TextView : public GraphicView {
public:
    using GraphicView::GraphicView;
    std::function<void(TextView *)> extra;

protected:
    void paintGL() override {
        GraphicView::paintGL();
        if (!extra) return;
        setupProjection(false);
        set_gl_pass_state(4);
        extra(this);
    }
};

struct TextScene {
    std::unique_ptr<Document> document{new Document(0, nullptr)};
    std::unique_ptr<TextView> view{new TextView(document.get(), viewFormat(), nullptr)};
    Figure *figure = nullptr;
    int layer = 0;

    explicit TextScene(int width = 1000, int height = 700) {
        view->resize(width, height);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // No window manager under Xvfb: activation is given, not asked for.
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        (void)QTest::qWaitForWindowActive(view.get());
        document->setActive(true);
        view->updateGL();
        figure = document->coreDocument()->figure;
        get_active_layer(figure, &layer);
    }
    ~TextScene() {
        view.reset();
        document.reset();
    }
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        if (!object) return nullptr;
        init_object_runtime(object, figure);
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure);
        evaluate_object(object);
        return object;
    }
    // A text of the kind at the lower-left corner (cm) with its markup.
    FigureObject *text(FigureObject *object, double x, double y, double width, double height, const char *markup) {
        TextData *data = get_text_data(object);
        EXPECT_NE(nullptr, data);
        if (!data) return object;
        data->position = Point2D{x, y};
        data->width = width;
        data->height = height;
        data->markup = static_cast<char *>(allocate_block(std::strlen(markup) + 1));
        std::memcpy(data->markup, markup, std::strlen(markup) + 1);
        add(object);
        // A free text takes the measured size of its text; a zone keeps its box.
        fit_text_object_box(object, figure);
        return object;
    }
    void fill(FigureObject *object, QColor color) {
        StoredStyle s;
        read_stored_style(object, &s);
        s.filled = 1;
        s.fill_color[0] = color.redF(), s.fill_color[1] = color.greenF(), s.fill_color[2] = color.blueF();
        s.fill_color[3] = 1;
        store_object_style(&s, object);
    }
    // The widget pixel of a figure point in cm.
    QPointF at(double x, double y) const {
        double px = figure->origin_x + x * figure->pixels_per_cm_x * figure->zoom;
        double py = figure->y_flip ? figure->origin_y - y * figure->pixels_per_cm_y * figure->zoom
                                   : figure->origin_y + y * figure->pixels_per_cm_y * figure->zoom;
        double wx = 0, wy = 0;
        view->pageToWidget(px, py, &wx, &wy);
        return QPointF(wx, wy);
    }
    // The view pixel of a widget pixel.
    QPointF page(double wx, double wy) const {
        double x = 0, y = 0;
        view->widgetToPage(wx, wy, &x, &y);
        return QPointF(x, y);
    }
    QImage frame() {
        view->updateGL();
        return view->grabFrameBuffer();
    }
    int entries(int kind) const {
        int count = 0;
        for (const TextureCacheEntry *entry : view->textureCache()) count += entry->kind == kind;
        return count;
    }
};

bool near(QColor got, QColor expected, int tolerance) {
    return std::abs(got.red() - expected.red()) <= tolerance && std::abs(got.green() - expected.green()) <= tolerance &&
           std::abs(got.blue() - expected.blue()) <= tolerance;
}

// The bounding box of the pixels of a colour; empty when there is none.
QRect pixelsOf(const QImage &image, QColor color, int tolerance = 60, QRect within = QRect()) {
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}

RichText *textOf(const char *markup) {
    RichText *text = create_rich_text();
    EXPECT_EQ(1, parse_rich_text_markup(text, markup));
    return text;
}

DrawStyle plainStyle() {
    DrawStyle style;
    std::memset(&style, 0, sizeof style);
    return style;
}

void saveShot(const QImage &image, const char *name) {
    const QString folder = QDir(QStringLiteral(BUILD_DIR)).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(name))));
}

const QColor kRed(200, 20, 20), kGreen(20, 160, 40), kBlue(30, 60, 210);

TEST(GraphicViewTexts, AFreeTextShowsInsideItsBoxInItsColour) {
    TextScene s;
    ASSERT_TRUE(s.view->isValid());
    FigureObject *text = s.text(create_free_text(s.figure->objects), -4, 2, 3, 1,
                                "<FONT face=\"Arial\" size=\"28\"><FC color=\"200 20 20 255\">HHHH</FC></FONT>");
    const QImage image = s.frame();
    const TextData *data = get_text_data(text);
    // The box fits the measured text; the red letters lie inside it.
    const QRectF box = QRectF(s.at(data->position.x, data->position.y + data->height),
                              s.at(data->position.x + data->width, data->position.y))
                           .normalized();
    const QRect red = pixelsOf(image, kRed, 50);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRectF(red))) << "box " << box.x() << "," << box.y() << " "
                                                                   << box.width() << "x" << box.height();
    EXPECT_GT(red.width(), box.width() / 2) << "four capitals fill most of their box";
    EXPECT_EQ(1, s.entries(TEXTURE_RICH_TEXT));
    // The second frame renders nothing: the picture is found again.
    const int renders = s.view->textRendersDone(), uploads = s.view->uploadsDone();
    s.frame();
    EXPECT_EQ(renders, s.view->textRendersDone());
    EXPECT_EQ(uploads, s.view->uploadsDone());
}

TEST(GraphicViewTexts, AFilledZoneShowsItsBackgroundAndItsTextAtTheZoom) {
    TextScene s;
    FigureObject *zone = s.text(create_text_zone(s.figure->objects), 1, -3, 5, 2,
                                "<FONT face=\"Arial\" size=\"20\"><FC color=\"30 60 210 255\">zone</FC></FONT>");
    s.fill(zone, QColor(250, 230, 120));
    const QImage image = s.frame();
    const QPointF inside = s.at(5.5, -2.8);
    EXPECT_TRUE(near(image.pixelColor(inside.toPoint()), QColor(250, 230, 120), 12));
    const QRect blue = pixelsOf(image, kBlue, 60);
    ASSERT_FALSE(blue.isEmpty());
    const QPointF topLeft = s.at(1, -1);
    // Painted at the zoom, not stretched to the zone: the word stays short.
    EXPECT_GE(blue.left(), topLeft.x() - 1);
    EXPECT_GE(blue.top(), topLeft.y() - 1);
    EXPECT_LT(blue.width(), (s.at(6, 0).x() - topLeft.x()) / 2);
}

TEST(GraphicViewTexts, TwoZonesWithOneTextAndTwoBoxesEachGetTheirOwnPicture) {
    TextScene s;
    const char *markup = "<FONT face=\"Arial\" size=\"20\"><FC color=\"200 20 20 255\">same</FC></FONT>";
    s.text(create_text_zone(s.figure->objects), -6, 2, 3, 1, markup);
    s.text(create_text_zone(s.figure->objects), -6, -3, 6, 2.5, markup);
    const QImage image = s.frame();
    EXPECT_EQ(2, s.entries(TEXTURE_RICH_TEXT));
    // Both words have the same height on the page: neither is stretched.
    const QRect upper = pixelsOf(image, kRed, 50, QRectF(s.at(-6, 3), s.at(-3, 2)).normalized().toRect());
    const QRect lower = pixelsOf(image, kRed, 50, QRectF(s.at(-6, -0.5), s.at(0, -3)).normalized().toRect());
    ASSERT_FALSE(upper.isEmpty());
    ASSERT_FALSE(lower.isEmpty());
    EXPECT_NEAR(upper.height(), lower.height(), 2);
    EXPECT_NEAR(upper.width(), lower.width(), 2);
}

// A block larger than the largest texture is drawn pixel by pixel from a kept
// image, its top-left corner at the block's place.
TEST(GraphicViewTexts, ABlockBeyondTheLargestTextureIsDrawnFromAKeptImage) {
    TextScene s(1200, 800);
    s.view->setMaximumTextureSize(4096);
    RichText *text = textOf("<FC color=\"200 20 20 255\">wide</FC>");
    int green[4] = {20, 160, 40, 255};
    add_rich_text_color_run(text, green, RICH_TEXT_RUN_KEYS[RUN_KEY_BOX_COLOR], 0, 0);
    DrawStyle style = plainStyle();
    style.flags = 0x20000;   // a zone: painted at the zoom over its box colour
    QPointF corner;
    bool drawn = false;
    s.view->extra = [&](TextView *view) {
        const double z = view->zoom();
        corner = s.page(300, 200);
        drawn = view->drawRichText(text, corner.x(), corner.y(), 5000 / z, 100 / z, &style);
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    free_rich_text(text);
    EXPECT_TRUE(drawn);
    ASSERT_EQ(1, s.entries(TEXTURE_KEPT_TEXT));
    EXPECT_EQ(0, s.entries(TEXTURE_RICH_TEXT));
    EXPECT_EQ(QSize(5000, 100), s.view->textureCache().first()->image.size());
    const QRect box = pixelsOf(image, kGreen, 30);
    EXPECT_EQ(QPoint(300, 200), box.topLeft());
    EXPECT_EQ(image.width() - 1, box.right()) << "it runs on to the window's edge";
    EXPECT_EQ(299, box.bottom());
    EXPECT_FALSE(pixelsOf(image, kRed, 60, box).isEmpty());
}

// A block of more pixels than any one image may have (2^26) is drawn by the
// part of it in the window, in a band that a scroll within it reuses, and
// always through images within the cap.
TEST(GraphicViewTexts, ABlockBeyondTheLargestImageIsDrawnByItsPartInTheWindow) {
    TextScene s(1000, 700);
    RichText *text = textOf("<FC color=\"200 20 20 255\">first line of a very long text</FC>");
    int green[4] = {20, 160, 40, 255};
    add_rich_text_color_run(text, green, RICH_TEXT_RUN_KEYS[RUN_KEY_BOX_COLOR], 0, 0);
    DrawStyle style = plainStyle();
    style.flags = 0x20000;   // a zone: painted at the zoom over its box colour
    struct Case {
        const char *name;
        double left, top;   // the block's corner in widget pixels
        double width, height;   // its size in widget pixels
        QRect green;   // the block's pixels in the window
        bool red;   // the first line shows
    };
    const std::vector<Case> cases = {
        {"at its top", 100, 100, 9000, 9000, QRect(QPoint(100, 100), QPoint(999, 699)), true},
        {"scrolled down", 100, -3000, 9000, 9000, QRect(QPoint(100, 0), QPoint(999, 699)), false},
        {"scrolled a little within the band", 100, -3050, 9000, 9000, QRect(QPoint(100, 0), QPoint(999, 699)),
         false},
        {"near its end", -20, -8800, 9000, 9000, QRect(QPoint(0, 0), QPoint(999, 199)), false},
        {"a long narrow column", 300, 50, 400, 200000, QRect(QPoint(300, 50), QPoint(699, 699)), true},
    };
    int renders = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        bool drawn = false;
        s.view->extra = [&](TextView *view) {
            const double z = view->zoom();
            const QPointF corner = s.page(k.left, k.top);
            drawn = view->drawRichText(text, corner.x(), corner.y(), k.width / z, k.height / z, &style);
        };
        const int before = s.view->textRendersDone();
        const QImage image = s.frame();
        EXPECT_TRUE(drawn);
        // The box colour fills the block's size in whole view pixels: its
        // far edges may fall one widget pixel short.
        const QRect green = pixelsOf(image, kGreen, 30);
        EXPECT_EQ(k.green.topLeft(), green.topLeft());
        EXPECT_NEAR(k.green.right(), green.right(), 1);
        EXPECT_NEAR(k.green.bottom(), green.bottom(), 1);
        EXPECT_EQ(k.red, !pixelsOf(image, kRed, 60, k.green).isEmpty());
        for (const TextureCacheEntry *entry : s.view->textureCache())
            EXPECT_LE(qint64(entry->width) * entry->height, qint64(2024) * 1724) << "no more than the window and a band step";
        if (std::strstr(k.name, "within the band")) {
            EXPECT_EQ(before, s.view->textRendersDone());
        }
        renders = s.view->textRendersDone();
    }
    EXPECT_GT(renders, 0);
    s.view->extra = nullptr;
    free_rich_text(text);
}

// A free text too long for one image (a long text pasted in) still shows on
// its page, on screen, zoomed in, on a turned page, and in the
// printed picture of the page.
TEST(GraphicViewTexts, ALongFreeTextShowsOnScreenZoomedAndWhenPrinted) {
    TextScene s(1000, 700);
    std::string line(200, 'x');
    for (size_t i = 0; i < line.size(); i += 7) line[i] = ' ';
    std::string markup = "<FONT face=\"Arial\" size=\"12\"><FC color=\"200 20 20 255\">";
    while (markup.size() < 400000) markup += line + "<br/>";
    markup += "</FC></FONT>";
    FigureObject *object = s.text(create_free_text(s.figure->objects), -6, 0, 3, 1, markup.c_str());
    TextData *data = get_text_data(object);
    ASSERT_NE(nullptr, data);
    // Its top near the top of the page.
    data->position.y = 4 - data->height;
    evaluate_object(object);
    const double scale = s.figure->pixels_per_cm_x * s.figure->zoom * s.view->zoom();
    ASSERT_GT(data->width * scale * data->height * scale, double(GraphicView::largestTextImagePixels()));
    const QRect inWindow = QRectF(s.at(data->position.x, 4), QPointF(999, 699)).toRect();
    EXPECT_FALSE(pixelsOf(s.frame(), kRed, 60, inWindow).isEmpty()) << "on screen";
    s.view->setZoom(2 * s.view->zoom());
    const QRect zoomed = QRectF(s.at(data->position.x, 4), QPointF(999, 699)).normalized().toRect();
    EXPECT_FALSE(pixelsOf(s.frame(), kRed, 60, zoomed).isEmpty()) << "zoomed in";
    // A page seen at an angle keeps its texts flat on the screen, there too.
    set_page_elevation(s.document->coreDocument(), 35);
    set_page_azimuth(s.document->coreDocument(), 20);
    EXPECT_FALSE(pixelsOf(s.frame(), kRed, 60).isEmpty()) << "turned";
    set_page_elevation(s.document->coreDocument(), 90);
    set_page_azimuth(s.document->coreDocument(), 0);
    const QImage printed = s.view->renderToPixmap(800, 600).toImage();
    // Smaller there, its thin letters blend with the page: any reddish pixel.
    bool reddish = false;
    for (int y = 0; y < printed.height() && !reddish; ++y)
        for (int x = 0; x < printed.width() && !reddish; ++x) {
            const QColor c = printed.pixelColor(x, y);
            reddish = c.red() - std::max(c.green(), c.blue()) > 60;
        }
    EXPECT_TRUE(reddish) << "printed";
}

// Sizes that give no sensible picture: nothing is made, nothing is cached,
// the frame goes on (the block keeps its fill).
TEST(GraphicViewTexts, TextsWithoutASensibleSizeMakeNoImage) {
    TextScene s;
    struct Case {
        const char *name;
        std::function<bool(TextView *, const DrawStyle *)> draw;
    };
    RichText *word = textOf("word");
    RichText *empty = create_rich_text();
    const std::vector<Case> cases = {
        {"empty text", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(empty, 10, 10, 50, 20, st); }},
        {"0.2-pixel block", [&](TextView *v, const DrawStyle *st) {
             return v->drawRichText(word, 10, 10, 0.2 / v->zoom(), 0.2 / v->zoom(), st);
         }},
        {"under half a pixel wide", [&](TextView *v, const DrawStyle *st) {
             return v->drawRichText(word, 10, 10, 0.4 / v->zoom(), 30, st);
         }},
        {"1e300 box", [&](TextView *v, const DrawStyle *st) {
             return v->drawRichText(word, 10, 10, 1e300, 1e300, st);
         }},
        {"infinite box", [&](TextView *v, const DrawStyle *st) {
             return v->drawRichText(word, 10, 10, INFINITY, 20, st);
         }},
        {"NaN box", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, 10, 10, NAN, NAN, st); }},
        {"NaN corner", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, NAN, 10, 50, 20, st); }},
        {"empty label", [&](TextView *v, const DrawStyle *st) { return v->drawTextButton("", 10, 10, 80, 30, st); }},
        {"null label", [&](TextView *v, const DrawStyle *st) {
             return v->drawTextButton(nullptr, 10, 10, 80, 30, st);
         }},
        {"damaged label", [&](TextView *v, const DrawStyle *st) {
             return v->drawTextButton("<B>go<", 10, 10, 80, 30, st);
         }},
        {"empty tooltip", [&](TextView *v, const DrawStyle *st) { return v->drawTooltipText(empty, 10, 10, st); }},
        {"1e300 calculator key", [&](TextView *v, const DrawStyle *st) {
             return v->drawCalculatorText("x", 10, 10, 1e300, 20, st);
         }},
        {"NaN html size", [&](TextView *v, const DrawStyle *) {
             return v->drawHtmlText("x", 10, 10, 50, 20, nullptr, NAN, 0, 1, false);
         }},
        {"zero label point size", [&](TextView *v, const DrawStyle *) {
             const double o[2] = {100, 100}, u[2] = {1, 0}, w[2] = {0, 1};
             return v->drawInstrumentLabel("12", o, u, w, nullptr, 0);
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DrawStyle style = plainStyle();
        bool drawn = true;
        GLenum error = GL_NO_ERROR;
        s.view->extra = [&](TextView *view) {
            glGetError();
            drawn = k.draw(view, &style);
            error = glGetError();
        };
        s.frame();
        EXPECT_FALSE(drawn);
        EXPECT_EQ(0, s.view->textureCache().size());
        EXPECT_EQ(GLenum(GL_NO_ERROR), error);
    }
    // An empty text in a filled block still shows the block's background.
    DrawStyle filled = plainStyle();
    filled.filled = 1;
    filled.fill_color[0] = 0.1, filled.fill_color[1] = 0.7, filled.fill_color[2] = 0.2, filled.fill_color[3] = 1;
    QPointF corner;
    s.view->extra = [&](TextView *view) {
        corner = s.page(200, 200);
        view->drawRichText(empty, corner.x(), corner.y(), 100 / view->zoom(), 50 / view->zoom(), &filled);
    };
    const QImage image = s.frame();
    EXPECT_TRUE(near(image.pixelColor(250, 225), QColor(26, 178, 51), 12));
    s.view->extra = nullptr;
    free_rich_text(word);
    free_rich_text(empty);
}

// A label's own font shows on its button, over the whole label or a part of
// it: the button's default font only fills in where the label has none.
TEST(GraphicViewTexts, AButtonLabelKeepsItsOwnFonts) {
    TextScene s;
    const DrawStyle style = plainStyle();
    auto pictureOf = [&](const char *label) {
        s.view->extra = [&](TextView *view) { view->drawTextButton(label, 20, 20, 0, 0, &style); };
        s.frame();
        // The newest button picture: each label has its own.
        QSize size;
        for (const TextureCacheEntry *entry : s.view->textureCache())
            if (entry->kind == TEXTURE_TEXT_BUTTON) size = QSize(entry->width, entry->height);
        return size;
    };
    const QSize plain = pictureOf("Go on");
    ASSERT_TRUE(plain.isValid() && plain.height() > 0);
    for (const char *label : {"<FONT face=\"Arial\" size=\"40\">Go on</FONT>", "Go <FONT face=\"Arial\" size=\"40\">on</FONT>"}) {
        SCOPED_TRACE(label);
        const QSize own = pictureOf(label);
        EXPECT_GT(own.height(), plain.height() * 3 / 2) << "the label is drawn in the default 18 points";
    }
}

// A text button's state flags are part of its key; an icon button that is
// hovered or pushed is drawn 2 view pixels larger on every side.
TEST(GraphicViewTexts, ButtonsByState) {
    TextScene s;
    DrawStyle up = plainStyle(), pushed = plainStyle();
    pushed.flags = 0x40;
    const char *label = "<FC color=\"200 20 20 255\">Go</FC>";
    auto button = [&](const DrawStyle &style) {
        bool drawn = false;
        s.view->extra = [&](TextView *view) { drawn = view->drawTextButton(label, 20, 20, 0, 0, &style); };
        s.frame();
        EXPECT_TRUE(drawn);
    };
    button(up);
    EXPECT_EQ(1, s.entries(TEXTURE_TEXT_BUTTON));
    button(pushed);
    EXPECT_EQ(2, s.entries(TEXTURE_TEXT_BUTTON));
    const int renders = s.view->textRendersDone();
    button(up);
    EXPECT_EQ(renders, s.view->textRendersDone()) << "the first picture is used again";

    // A toggle button that is down, or the button being pressed, looks
    // pushed: the same label on its face, but the face itself differs.
    auto face = [&](const DrawStyle &style) {
        s.view->extra = [&](TextView *view) {
            const QPointF p = s.page(200, 200);
            view->drawTextButton(label, p.x(), p.y(), 0, 0, &style);
        };
        return s.frame();
    };
    const QImage released = face(up), down = face(pushed);
    ASSERT_EQ(released.size(), down.size());
    int differing = 0;
    for (int y = 0; y < released.height(); ++y)
        for (int x = 0; x < released.width(); ++x)
            if (released.pixel(x, y) != down.pixel(x, y)) ++differing;
    EXPECT_GT(differing, 50) << "a pushed button is drawn as a released one";

    // Two bare icon buttons of one size, the second hovered.
    DrawStyle hovered = plainStyle();
    hovered.flags = 0x200;
    QRectF boxes[2];
    s.view->extra = [&](TextView *view) {
        const double side = 60 / view->zoom();
        const QPointF a = s.page(200, 200), b = s.page(400, 200);
        EXPECT_TRUE(view->drawIconButton(nullptr, a.x(), a.y(), side, side, &up));
        EXPECT_TRUE(view->drawIconButton(nullptr, b.x(), b.y(), side, side, &hovered));
        boxes[0] = QRectF(200, 200, 60, 60);
        boxes[1] = QRectF(400, 200, 60, 60);
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    auto extent = [&](const QRectF &box) {
        // Columns along the middle row whose colour differs from the sheet.
        const int y = int(box.center().y());
        int left = -1, right = -1;
        for (int x = int(box.left()) - 20; x < int(box.right()) + 20; ++x)
            if (!near(image.pixelColor(x, y), QColor(255, 255, 255), 6)) {
                if (left < 0) left = x;
                right = x;
            }
        return right - left;
    };
    const double grown = 4 * s.view->zoom();
    EXPECT_NEAR(extent(boxes[1]) - extent(boxes[0]), grown, 2.5);
}

// The tooltip: white text on a dark halo by the pointer; kept inside the
// right and bottom edges, not the left and top ones; none while the view
// turns or another window covers the pointer.
TEST(GraphicViewTexts, TooltipsAtTheEdges) {
    TextScene s;
    const int W = s.view->width(), H = s.view->height();
    RichText *tip = textOf("a tooltip text");
    DrawStyle style = plainStyle();
    QSize size;
    struct Case {
        const char *name;
        QPoint at;         // widget pixels asked for
        QPoint expected;   // where the picture's corner goes (x or y of -1: not checked)
    };
    // First the size of the picture.
    s.view->extra = [&](TextView *view) {
        const QPointF p = s.page(100, 100);
        EXPECT_TRUE(view->drawTooltipText(tip, p.x(), p.y(), &style));
    };
    s.frame();
    ASSERT_EQ(1, s.entries(TEXTURE_TOOLTIP));
    size = QSize(s.view->textureCache().first()->width, s.view->textureCache().first()->height);
    ASSERT_GT(size.width(), 20);
    const std::vector<Case> cases = {
        {"inside", {300, 300}, {300, 300}},
        {"right edge", {W - 10, 300}, {W - size.width(), 300}},
        {"bottom edge", {300, H - 5}, {300, H - size.height()}},
        {"corner", {W - 3, H - 3}, {W - size.width(), H - size.height()}},
        {"left edge", {-size.width() / 2, 300}, {-size.width() / 2, 300}},
        {"top edge", {300, -size.height() / 2}, {300, -size.height() / 2}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        s.view->extra = [&](TextView *view) {
            const QPointF p = s.page(k.at.x(), k.at.y());
            view->drawTooltipText(tip, p.x(), p.y(), &style);
        };
        const QImage image = s.frame();
        // The halo is dark and the letters white: the darkest pixels lie
        // inside the picture's rectangle.
        const QRect dark = pixelsOf(image, QColor(0, 0, 0), 90);
        ASSERT_FALSE(dark.isEmpty());
        const QRect expected = QRect(k.expected, size).intersected(image.rect());
        EXPECT_TRUE(expected.adjusted(-1, -1, 1, 1).contains(dark))
            << dark.x() << "," << dark.y() << " " << dark.width() << "x" << dark.height();
        EXPECT_GT(dark.width() * 2, expected.width()) << "most of the picture shows";
    }

    // No tooltip while the view turns, nor under another window.
    QCursor::setPos(s.view->mapToGlobal(QPoint(300, 300)));
    QTest::qWait(50);
    bool shown = false;
    s.view->extra = [&](TextView *view) { shown = view->showTooltip("by the pointer"); };
    s.frame();
    EXPECT_TRUE(shown) << "the pointer is over the view";
    s.view->startOrbit();
    s.frame();
    EXPECT_FALSE(shown) << "orbiting";
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s.view.get(), &release);
    ASSERT_FALSE(s.view->isOrbiting());
    QWidget cover;
    cover.setGeometry(QRect(s.view->mapToGlobal(QPoint(250, 250)), QSize(120, 120)));
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    s.frame();
    EXPECT_FALSE(shown) << "another window covers the pointer";
    s.view->extra = nullptr;
    free_rich_text(tip);
}

TEST(GraphicViewTexts, HtmlCalculatorAndInstrumentTexts) {
    TextScene s;
    const QString html = QStringLiteral("<span style=\"color:#c81414\">12345678</span>");
    struct Drawn {
        bool own = false, cut = false, calculator = false, empty = false, label = false;
    } d;
    const TextureCacheEntry *own = nullptr;
    s.view->extra = [&](TextView *view) {
        const QPointF a = s.page(100, 100), b = s.page(100, 200), c = s.page(400, 100);
        d.own = view->drawHtmlText(html, a.x(), a.y(), 0, 0, nullptr, 14, 0, 1, false);
        // A box of 30 widget pixels: the right-hand end shows, right-aligned.
        d.cut = view->drawHtmlText(html, b.x(), b.y(), 30 / view->zoom(), 0, "Courier New", 14, 0, 1, true);
        DrawStyle style = plainStyle();
        d.calculator = view->drawCalculatorText(QStringLiteral("7"), c.x(), c.y(), 40, 40, &style);
        d.empty = view->drawCalculatorText(QString(), c.x(), c.y() + 60, 40, 40, &style);
        const double origin[2] = {s.page(600, 300).x(), s.page(600, 300).y()}, u[2] = {1, 0}, v[2] = {0, 1};
        d.label = view->drawInstrumentLabel(QStringLiteral("<b>45°</b>"), origin, u, v, nullptr, 12);
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    EXPECT_TRUE(d.own && d.cut && d.calculator && d.empty && d.label);
    int htmlEntries = 0, calculatorEntries = 0;
    for (const TextureCacheEntry *entry : s.view->textureCache()) {
        if (entry->kind == TEXTURE_HTML_TEXT && entry->width == 30) own = entry;
        htmlEntries += entry->kind == TEXTURE_HTML_TEXT;
        if (entry->kind == TEXTURE_CALCULATOR_TEXT) {
            ++calculatorEntries;
            EXPECT_GE(entry->width, 8) << "an empty text keeps the document's margins";
        }
    }
    EXPECT_EQ(3, htmlEntries);
    EXPECT_EQ(2, calculatorEntries);
    ASSERT_NE(nullptr, own) << "the cut text keeps the box's width";
    // The own-size text shows in red from its corner on; the cut one shows
    // only inside its 30-pixel box.
    const QRect whole = pixelsOf(image, kRed, 60, QRect(90, 90, 300, 60));
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_GT(whole.width(), 60);
    const QRect cut = pixelsOf(image, kRed, 60, QRect(60, 180, 300, 60));
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_GE(cut.left(), 100);
    EXPECT_LE(cut.right(), 131);
    // The calculator key: white on a black shadow.
    EXPECT_FALSE(pixelsOf(image, QColor(0, 0, 0), 40, QRect(400, 100, 60, 60)).isEmpty());
    // The instrument label below its origin.
    EXPECT_FALSE(pixelsOf(image, QColor(0, 0, 0), 60, QRect(560, 300, 80, 40)).isEmpty());
}

// An HTML text too large for a texture is painted straight onto the view;
// the frame's own GL state is as before: later GL drawing still lands.
TEST(GraphicViewTexts, AnHtmlTextBeyondTheLargestTextureIsPaintedAndTheGlStateKept) {
    TextScene s;
    s.view->setMaximumTextureSize(32);
    const QString html = QStringLiteral("<span style=\"color:#1e3cd2\">painted directly</span>");
    bool drawn = false;
    GLint depthTest = -1, blend = -1, matrixMode = 0;
    double modelview[2][16];
    s.view->extra = [&](TextView *view) {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview[0]);
        const QPointF a = s.page(100, 400);
        drawn = view->drawHtmlText(html, a.x(), a.y(), 0, 0, nullptr, 16, 0, 1, false);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview[1]);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        // A GL fill drawn after the painter lands where it should.
        const QPointF f = s.page(500, 400);
        const double green[4] = {20 / 255.0, 160 / 255.0, 40 / 255.0, 1};
        draw_gl_fill_rect(f.x(), f.y(), 40, 40, green);
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(0, s.view->textureCache().size());
    EXPECT_EQ(0, std::memcmp(modelview[0], modelview[1], sizeof modelview[0]));
    EXPECT_EQ(GL_FALSE, depthTest);
    EXPECT_EQ(GL_TRUE, blend);
    EXPECT_EQ(GL_MODELVIEW, matrixMode);
    EXPECT_FALSE(pixelsOf(image, kBlue, 70, QRect(90, 390, 300, 60)).isEmpty());
    EXPECT_TRUE(near(image.pixelColor(510, 410), kGreen, 12));
}

// An HTML text that fits a texture on each side but would make an image of
// more than 2^26 pixels is painted straight onto the view too, not dropped.
TEST(GraphicViewTexts, AnHtmlTextBeyondTheLargestImageIsPainted) {
    TextScene s;
    QString html = QStringLiteral("<span style=\"color:#1e3cd2\">");
    for (int line = 0; line < 12; ++line) html += QStringLiteral("WWWWWWWWWWWWWWWWWW<br/>");
    html += QStringLiteral("</span>");
    const double pointSize = 400;
    HtmlTextDocument layout;
    layout.setHtml(html);
    QTextCursor cursor(&layout);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Arial"));
    format.setFontPointSize(s.view->zoom() * pointSize);
    cursor.mergeCharFormat(format);
    const QSizeF size = layout.size();
    int maximum = 0;
    s.view->extra = [&](TextView *view) { maximum = view->maximumTextureSize(); };
    s.frame();
    ASSERT_GT(size.width() * size.height(), double(GraphicView::largestTextImagePixels()));
    if (size.width() > maximum || size.height() > maximum) GTEST_SKIP() << "the largest texture is too small here";
    bool drawn = false;
    s.view->extra = [&](TextView *view) {
        const QPointF a = s.page(0, 0);
        drawn = view->drawHtmlText(html, a.x(), a.y(), 0, 0, nullptr, pointSize, 0, 1, false);
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(0, s.view->textureCache().size());
    EXPECT_FALSE(pixelsOf(image, kBlue, 70).isEmpty());
}

// Fonts, emphasis, colours, a filled zone, a glued number, text buttons up
// and pushed, icon buttons up, hovered and pushed, and a tooltip, kept as
// build/screenshots/texts.png for a person to look at.
TEST(GraphicViewTexts, Screenshot) {
    TextScene s(1000, 700);
    ObjectList *list = s.figure->objects;
    s.text(create_free_text(list), -9, 6, 6, 1,
           "<FONT face=\"Arial\" size=\"24\">Arial 24 <B>bold</B> <I>italic</I> <U>underlined</U></FONT>");
    s.text(create_free_text(list), -9, 4.5, 6, 1,
           "<FONT face=\"Times New Roman\" size=\"28\"><FC color=\"200 20 20 255\">Times red</FC> "
           "<FC color=\"30 60 210 255\"><B><I>blue</I></B></FC></FONT>");
    s.text(create_free_text(list), -9, 3, 6, 1,
           "<FONT face=\"Courier New\" size=\"20\">Courier <BC color=\"250 230 120 255\">marked</BC></FONT>");
    FigureObject *zone = s.text(create_text_zone(list), -9, -2, 7, 4,
                                "<FONT face=\"Arial\" size=\"18\">A filled text zone,<br/>its lines as given<br/>"
                                "<FC color=\"20 160 40 255\">and a green one</FC></FONT>");
    s.fill(zone, QColor(220, 235, 255));
    // A number shown by a text glued to it.
    FigureObject *number = s.add(create_free_number(list, 3.75));
    const GluedTextParameters glue = {&number, 1, Point2D{-1, -3}};
    int created = 0;
    FigureObject *label = create_linked_glued_text(&glue, list, &number, 1, &created);
    ASSERT_NE(nullptr, label);
    s.text(label, -1, -3, 3, 1, "<FONT face=\"Arial\" size=\"24\">x = <REF ref=\"1\">-</REF> cm</FONT>");
    // Text buttons, released and pushed.
    const char *labels[2] = {"<FONT face=\"Arial\" size=\"18\">Released</FONT>",
                             "<FONT face=\"Arial\" size=\"18\"><B>Pushed</B></FONT>"};
    for (int i = 0; i < 2; ++i) {
        FigureObject *button = create_text_button(list);
        ButtonData *data = get_button_data(button);
        ASSERT_NE(nullptr, data);
        data->style = BUTTON_TOGGLE;
        data->state = i == 0 ? BUTTON_RELEASED : BUTTON_PUSHED;
        data->position = Point2D{2.0 + 4 * i, 5};
        data->width = 3;
        data->height = 1;
        s.text(button, 2.0 + 4 * i, 5, 3, 1, labels[i]);
    }
    DrawStyle up = plainStyle(), hovered = plainStyle(), pushed = plainStyle();
    hovered.flags = 0x200;
    pushed.flags = 0x40;
    s.view->extra = [&](TextView *view) {
        const DrawStyle *styles[3] = {&up, &hovered, &pushed};
        for (int i = 0; i < 3; ++i) {
            const QPointF at = s.at(2.0 + 2.5 * i, 3);
            const QPointF p = s.page(at.x(), at.y());
            view->drawIconButton(nullptr, p.x(), p.y(), 48 / view->zoom(), 48 / view->zoom(), styles[i]);
        }
        RichText *tip = textOf("Point A: a free point");
        const QPointF t = s.at(3, -1);
        const QPointF p = s.page(t.x(), t.y());
        DrawStyle none = plainStyle();
        view->drawTooltipText(tip, p.x(), p.y(), &none);
        free_rich_text(tip);
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    saveShot(image, "texts.png");
    EXPECT_FALSE(pixelsOf(image, kRed, 50).isEmpty());
    EXPECT_FALSE(pixelsOf(image, kBlue, 60).isEmpty());
    EXPECT_FALSE(pixelsOf(image, kGreen, 50).isEmpty());
    EXPECT_EQ(2, s.entries(TEXTURE_TEXT_BUTTON));
    EXPECT_EQ(3, s.entries(TEXTURE_ICON_BUTTON));
    EXPECT_EQ(1, s.entries(TEXTURE_TOOLTIP));
}

// The program's tool pictures, in the document's string table.
void loadToolPictures(CoreDocument *core) {
    QFile icons(QStringLiteral(SOURCE_DIR "/resources/icons.xml"));
    ASSERT_TRUE(icons.open(QIODevice::ReadOnly));
    const QByteArray xml = icons.readAll();
    ASSERT_EQ(STRING_TABLE_LOADED, load_string_table(core->string_table, xml.constData(), xml.size(),
                                                     STRING_GROUP_BITMAP));
}

// An icon comes from the document's string table, else from its media, else
// the button is bare.
TEST(GraphicViewTexts, IconsFromTheStringTableFromMediaAndBare) {
    TextScene s;
    CoreDocument *core = s.document->coreDocument();
    ASSERT_NO_FATAL_FAILURE(loadToolPictures(core));
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(QColor(kRed));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    char key[33] = {};
    ASSERT_EQ(1, add_media(core, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "red.png", png.size(), png.constData(),
                           key));
    const char *names[3] = {"application_icon", key, "no_such_icon"};
    s.view->extra = [&](TextView *view) {
        DrawStyle style = plainStyle();
        for (int i = 0; i < 3; ++i) {
            const QPointF p = s.page(100 + 150 * i, 200);
            EXPECT_TRUE(view->drawIconButton(names[i], p.x(), p.y(), 96 / view->zoom(), 96 / view->zoom(), &style));
        }
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    EXPECT_EQ(3, s.entries(TEXTURE_ICON_BUTTON));
    // The media picture is fitted into the 80 x 80 square, keeping its shape:
    // 80 x 40, centred.
    EXPECT_TRUE(near(image.pixelColor(250 + 48, 200 + 48), kRed, 30));
    EXPECT_FALSE(near(image.pixelColor(250 + 48, 200 + 20), kRed, 60));
    // The bare button and the one with the string table's icon differ inside.
    int differing = 0;
    for (int y = 210; y < 286; ++y)
        for (int x = 10; x < 86; ++x) differing += image.pixel(100 + x, y) != image.pixel(400 + x, y);
    EXPECT_GT(differing, 200);
    EXPECT_TRUE(pixelsOf(image, kRed, 60, QRect(400, 200, 96, 96)).isEmpty());
}

// The draw slot paints only through the painter the view lends it.
TEST(GraphicViewTexts, TheDrawSlotPaintsNothingWithoutAnActivePainter) {
    TextScene s;
    TextEditorTable *table = s.view->textEditorTable();
    ASSERT_NE(nullptr, table);
    RichText *text = textOf("<FC color=\"200 20 20 255\">ink</FC>");
    const TextEditorRect rect = {0, 0, 60, 30};
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    table->painter = nullptr;
    table->callbacks.draw(&table->callbacks, &rect, text, 1, 1);
    QPainter idle;
    table->painter = &idle;
    table->callbacks.draw(&table->callbacks, &rect, text, 1, 1);
    {
        QPainter active(&image);
        table->painter = &active;
        table->callbacks.draw(&table->callbacks, &rect, text, 1, 1);
    }
    table->painter = nullptr;
    EXPECT_FALSE(pixelsOf(image, kRed, 60).isEmpty()) << "an active painter paints";
    // Measuring: an empty text is 0 x 0, a text its size times the scale.
    double one[2] = {0, 0}, two[2] = {0, 0}, none[2] = {1, 1};
    RichText *empty = create_rich_text();
    table->callbacks.measure(&table->callbacks, text, 0, 0, 0, 1, one);
    table->callbacks.measure(&table->callbacks, text, 0, 0, 0, 2, two);
    table->callbacks.measure(&table->callbacks, empty, 0, 0, 0, 2, none);
    EXPECT_GT(one[0], 10);
    EXPECT_DOUBLE_EQ(2 * one[0], two[0]);
    EXPECT_DOUBLE_EQ(2 * one[1], two[1]);
    EXPECT_EQ(0, none[0]);
    EXPECT_EQ(0, none[1]);
    free_rich_text(empty);
    free_rich_text(text);
}

// A right-to-left line stands at the right of a box wider than the text, as
// the editor showed it while it was typed (a text zone's box is the user's):
// drawn without the box's width it stood at the left, so a word typed at the
// right of a zone jumped to its left when the edit ended. A left-to-right
// line stays at the left, and a box narrower than its text does not wrap it
// again.
TEST(GraphicViewTexts, ARightToLeftLineStandsAtTheRightOfItsBoxAsWhileTyped) {
    TextScene s;
    TextEditorTable *table = s.view->textEditorTable();
    ASSERT_NE(nullptr, table);
    struct Case {
        const char *name;
        const char *markup;
        double boxWidth;
        bool right;   // the ink lies in the right half of the box
    };
    const Case cases[] = {
        {"right-to-left in a wide box", "<FC color=\"200 20 20 255\">\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</FC>", 300,
         true},
        {"left-to-right in a wide box", "<FC color=\"200 20 20 255\">abcd</FC>", 300, false},
        {"right-to-left in a narrow box", "<FC color=\"200 20 20 255\">\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc</FC>", 30,
         false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RichText *text = textOf(k.markup);
        const TextEditorRect rect = {0, 0, k.boxWidth, 40};
        QImage image(320, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            table->painter = &painter;
            table->callbacks.draw(&table->callbacks, &rect, text, 1, 1);
        }
        table->painter = nullptr;
        free_rich_text(text);
        const QRect ink = pixelsOf(image, kRed, 60);
        ASSERT_FALSE(ink.isEmpty());
        if (k.right) {
            EXPECT_GT(ink.left(), k.boxWidth / 2);
            EXPECT_LE(ink.right(), k.boxWidth);
        } else {
            EXPECT_LT(ink.left(), 10);
        }
        // One line, never wrapped again at the box.
        EXPECT_LT(ink.height(), 30);
    }
}

}  // namespace

// The tool pictures of the string table are smaller than the button's 80 x 80
// square: a button made in edit-buttons mode shows its tool's picture filling
// the face, centred, not shrunk into its top-left corner.
TEST(GraphicViewTexts, ATableIconFillsTheFaceCentred) {
    TextScene s;
    CoreDocument *core = s.document->coreDocument();
    ASSERT_NO_FATAL_FAILURE(loadToolPictures(core));
    s.view->extra = [&](TextView *view) {
        DrawStyle style = plainStyle();
        const QPointF p = s.page(100, 200);
        EXPECT_TRUE(view->drawIconButton("point_tool", p.x(), p.y(), 96 / view->zoom(), 96 / view->zoom(), &style));
    };
    const QImage image = s.frame();
    s.view->extra = nullptr;
    // The tool's picture is a blue point in the middle of its square.
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 200; y < 296; ++y)
        for (int x = 100; x < 196; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 30) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(sumX / count, 148, 4);
    EXPECT_NEAR(sumY / count, 248, 4);
    EXPECT_GT(count, 60) << "the picture is drawn at the face's size";
}

// A hidden text shown faint (hide tool) or fading in or out fades as a
// whole: its background with its letters, as every other filled object.
TEST(GraphicViewTexts, AFaintTextFadesItsBackgroundWithItsLetters) {
    TextScene s;
    const QColor yellow(250, 230, 120);
    FigureObject *zone = s.text(create_text_zone(s.figure->objects), 1, -3, 5, 2,
                                "<FONT face=\"Arial\" size=\"20\"><FC color=\"30 60 210 255\">zone</FC></FONT>");
    s.fill(zone, yellow);
    const QPoint inside = s.at(5.5, -2.8).toPoint();
    ASSERT_TRUE(near(s.frame().pixelColor(inside), yellow, 12));

    ASSERT_EQ(1, set_object_hidden(s.figure, zone, 1));
    s.document->setTool(QStringLiteral("mask_tool"), true);
    const QImage faint = s.frame();
    ASSERT_FALSE(pixelsOf(faint, kBlue, 200).isEmpty()) << "the hide tool shows the hidden zone";
    // At most a third of the yellow over the white page.
    EXPECT_GT(faint.pixelColor(inside).blue(), 190);
}

// A translucent text colour shows at the opacity it was given: the letters
// of a half-opaque red over the white page are half red, large or small,
// and so is a half-opaque background run. Letters of a usual size came out
// at about a quarter: their glyphs were blended into the picture's
// transparent white as if it were opaque, and the picture blended again.
TEST(GraphicViewTexts, TranslucentColoursShowAtTheirOwnOpacity) {
    struct Case {
        const char *name;
        const char *markup;
    } cases[] = {
        {"large letters", "<FONT face=\"Arial\" size=\"40\"><B><FC color=\"200 20 20 128\">HHHH</FC></B></FONT>"},
        {"small letters", "<FONT face=\"Arial\" size=\"12\"><FC color=\"200 20 20 128\">Hello <B>world</B></FC></FONT>"},
        {"background",
         "<FONT face=\"Arial\" size=\"40\"><FC color=\"255 255 255 255\"><BC color=\"200 20 20 128\">HHHH</BC></FC></FONT>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextScene s;
        ASSERT_TRUE(s.view->isValid());
        s.text(create_free_text(s.figure->objects), -4, 2, 3, 1, c.markup);
        const QImage image = s.frame();
        // The most coloured pixel: the middle of a stroke or the background.
        int least = 255;
        QColor deepest;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > pixel.green() + 30 && pixel.green() < least) least = pixel.green(), deepest = pixel;
            }
        ASSERT_LT(least, 255) << "no red pixel";
        // 128/255 of (200, 20, 20) over white.
        const double a = 128 / 255.0;
        const QColor expected(int(std::lround(255 * (1 - a) + 200 * a)), int(std::lround(255 * (1 - a) + 20 * a)),
                              int(std::lround(255 * (1 - a) + 20 * a)));
        EXPECT_TRUE(near(deepest, expected, 10))
            << "got " << deepest.red() << "," << deepest.green() << "," << deepest.blue() << " expected "
            << expected.red() << "," << expected.green() << "," << expected.blue();
    }
}
