// The page view's text drawing: texts, zones and buttons of a figure drawn
// where they stand in their colours; the edge cases of the texts drawn
// straight through the view inside a frame (a block too large for a texture,
// buttons by state, tooltips at the edges, HTML texts, calculator texts and
// instrument labels); sizes that would make no sensible image; and the
// picture build/screenshots/texts.png for a person to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/model/evaluation.h"
#include "core/model/figure.h"
#include "core/model/core_memory.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/rich_text.h"
#include "core/objects/text_payloads.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"
#include "tests/view/view_fixture.h"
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
        return add(object);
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
        {"1e300 box", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, 10, 10, 1e300, 1e300, st); }},
        {"infinite box", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, 10, 10, INFINITY, 20, st); }},
        {"NaN box", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, 10, 10, NAN, NAN, st); }},
        {"NaN corner", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, NAN, 10, 50, 20, st); }},
        {"beyond 2^26 pixels", [&](TextView *v, const DrawStyle *st) { return v->drawRichText(word, 10, 10, 9000, 9000, st); }},
        {"empty label", [&](TextView *v, const DrawStyle *st) { return v->drawTextButton("", 10, 10, 80, 30, st); }},
        {"null label", [&](TextView *v, const DrawStyle *st) { return v->drawTextButton(nullptr, 10, 10, 80, 30, st); }},
        {"damaged label", [&](TextView *v, const DrawStyle *st) { return v->drawTextButton("<B>go<", 10, 10, 80, 30, st); }},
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

}  // namespace
