// Pixel tests of the widget workers: the multiple-choice frame and its boxes
// by state, the slider's bar, thumb and ticks at three zooms, and the
// calculator's body, keys and panels. Each widget image is a flat colour of
// its own here, so a probe tells which image was drawn. Needs an X server.
#include "core/render/widget_drawing.h"

#include "core/render/drawing_bridge.h"

#include "gl_worker_harness.h"

#include <string.h>

namespace gl_workers {
namespace {

struct SlotColour {
    int slot;
    QColor colour;
};

const SlotColour kWidgetImages[] = {
    {TEXTURE_QCM_CHECKED, QColor(200, 0, 0)},
    {TEXTURE_QCM_UNCHECKED, QColor(0, 200, 0)},
    {TEXTURE_QCM_RADIO_CHECKED, QColor(0, 0, 200)},
    {TEXTURE_QCM_RADIO_CHECKED_GRAYED, QColor(200, 200, 0)},
    {TEXTURE_QCM_RADIO_UNCHECKED, QColor(0, 200, 200)},
    {TEXTURE_SLIDER_BAR_LEFT, QColor(255, 255, 255)},
    {TEXTURE_SLIDER_BAR_TOP, QColor(255, 255, 255)},
    {TEXTURE_SLIDER_THUMB_V, QColor(220, 30, 30)},
    {TEXTURE_SLIDER_THUMB_HILITED_V, QColor(30, 220, 30)},
    {TEXTURE_SLIDER_THUMB_H, QColor(30, 30, 220)},
    {TEXTURE_SLIDER_THUMB_HILITED_H, QColor(220, 220, 30)},
    {TEXTURE_CALCULATOR_BODY, QColor(40, 40, 40)},
    {TEXTURE_CALCULATOR_KEY_GREEN_UP, QColor(0, 180, 0)},
    {TEXTURE_CALCULATOR_KEY_GREEN_DOWN, QColor(0, 90, 0)},
    {TEXTURE_CALCULATOR_KEY_RED_UP, QColor(180, 0, 0)},
    {TEXTURE_CALCULATOR_KEY_RED_DOWN, QColor(90, 0, 0)},
    {TEXTURE_CALCULATOR_KEY_BLUE_UP, QColor(0, 0, 180)},
    {TEXTURE_CALCULATOR_KEY_BLUE_DOWN, QColor(0, 0, 90)},
    {TEXTURE_CALCULATOR_FORM1, QColor(150, 0, 150)},
    {TEXTURE_CALCULATOR_FORM2, QColor(0, 150, 150)},
    {TEXTURE_CALCULATOR_CLOSE, QColor(150, 150, 0)},
};

QColor image_colour(int slot) {
    for (const SlotColour &entry : kWidgetImages)
        if (entry.slot == slot) return entry.colour;
    return QColor();
}

class WidgetDrawingGl : public GlWorkerTest {
protected:
    static void SetUpTestSuite() {
        GlWorkerTest::SetUpTestSuite();
        for (const SlotColour &entry : kWidgetImages) textures_[entry.slot] = flat_rgba(entry.colour);
    }

    // A part's corners as the emitters give them in view pixels (y down):
    // top left, bottom left, bottom right, top right.
    static void corners(double *out, double x0, double y0, double x1, double y1) {
        const double c[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
        memcpy(out, c, sizeof c);
    }
    QImage overlay(double zoom, const std::function<void()> &draw) {
        return widget_->frame([&] {
            SceneRecord record = scene();
            view(zoom);
            begin_gl_frame(&record);
            set_gl_pass_state(0);
            set_gl_pass_state(4);
            draw();
        });
    }
    // The box's centre pixel.
    static QPoint centre(const double *c, double zoom = 1) { return pixel((c[0] + c[4]) / 2, (c[1] + c[5]) / 2, zoom); }
};

// Check and radio images by state, the frame's fill and halo, and a hovered
// box grown by half a unit on every side (seen at zoom 4 as two pixels).
TEST_F(WidgetDrawingGl, McqFrameAndBoxesByState) {
    struct Box {
        int pressed, released_by_other, radio;
        int slot;
    } boxes[] = {{1, 0, 0, TEXTURE_QCM_CHECKED},
                 {0, 0, 0, TEXTURE_QCM_UNCHECKED},
                 {1, 1, 1, TEXTURE_QCM_RADIO_CHECKED_GRAYED},
                 {1, 0, 1, TEXTURE_QCM_RADIO_CHECKED},
                 {0, 0, 1, TEXTURE_QCM_RADIO_UNCHECKED}};
    McqAreaDrawing areas[6] = {};
    for (int i = 0; i < 5; ++i) {
        areas[i].name = "RESPONSE_CHECKBOX";
        areas[i].pressed = boxes[i].pressed;
        areas[i].released_by_other = boxes[i].released_by_other;
        areas[i].radio = boxes[i].radio;
        corners(areas[i].corners, 220 + 40 * i, 220, 240 + 40 * i, 240);
    }
    areas[5].name = "RESPONSE_AREA";
    corners(areas[5].corners, 220, 260, 400, 280);
    McqDrawing mcq = {};
    corners(mcq.frame, 200, 200, 440, 300);
    mcq.areas = areas;
    mcq.area_count = 6;
    DrawStyle style = {};
    style.filled = 1;
    style.fill_color[0] = 1, style.fill_color[1] = 0.5, style.fill_color[3] = 0.5;
    QImage image = overlay(1, [&] { EXPECT_EQ(1, gl_draw_mcq_frame(&mcq, &style, textures_)); });
    snapshot(image, "mcq");
    for (int i = 0; i < 5; ++i) expect_pixel(image, centre(areas[i].corners), image_colour(boxes[i].slot), 2);
    const QColor fill = over(1, 0.5, 0, 0.5, kWhite);
    expect_pixel(image, centre(areas[5].corners), fill, 3);
    expect_pixel(image, pixel(205, 295), fill, 3);
    expect_pixel(image, pixel(450, 250), kWhite, 0);

    // Selected: the blue halo round the frame; another pass draws nothing.
    style.flags = 0x1;
    QImage selected = overlay(1, [&] { EXPECT_EQ(1, gl_draw_mcq_frame(&mcq, &style, textures_)); });
    expect_pixel(selected, pixel(320, 198), over(kBlue[0], kBlue[1], kBlue[2], 0.8, kWhite), 40);
    QImage other = widget_->frame([&] {
        SceneRecord record = scene();
        view(1);
        begin_gl_frame(&record);
        set_gl_pass_state(0);
        EXPECT_EQ(0, gl_draw_mcq_frame(&mcq, &style, textures_));
    });
    expect_pixel(other, centre(areas[0].corners), kWhite, 0);

    // Hover growth at zoom 4: the box reaches 2 pixels further.
    style.flags = 0;
    style.filled = 0;
    mcq.area_count = 1;
    corners(areas[0].corners, 390, 275, 410, 295);
    const double zoom = 4;
    auto edge = [&](bool hovered) {
        areas[0].hovered = hovered;
        QImage shot = overlay(zoom, [&] { gl_draw_mcq_frame(&mcq, &style, textures_); });
        return shot.pixelColor(pixel(390, 285, zoom) - QPoint(1, 0));
    };
    EXPECT_TRUE(near_color(edge(false), kWhite, 0));
    EXPECT_TRUE(near_color(edge(true), image_colour(TEXTURE_QCM_CHECKED), 2));
}

// The bar in the pen colour, the thumb and its hover image, and ticks 1, 2
// and 4 pixels wide at zoom 0.5, 1 and 2; none for a count of 1.
TEST_F(WidgetDrawingGl, SliderBarThumbAndTicks) {
    SliderPartDrawing parts[2] = {};
    parts[0].name = "THUMB";   // drawn after the bar whatever its place
    corners(parts[0].corners, 290, 380, 300, 400);
    parts[1].name = "BAR";
    corners(parts[1].corners, 210, 385, 390, 395);
    SliderDrawing slider = {};
    corners(slider.frame, 200, 370, 400, 430);
    slider.orientation = 1;
    slider.tick_count = 5;
    slider.parts = parts;
    slider.part_count = 2;
    DrawStyle style = {};
    style.pen_color[2] = 1, style.pen_color[3] = 1;
    for (double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        QImage image = overlay(zoom, [&] { EXPECT_EQ(1, gl_draw_slider(&slider, &style, textures_)); });
        if (zoom == 1) snapshot(image, "slider");
        expect_pixel(image, pixel(250, 390, zoom), QColor(0, 0, 255), 2);
        expect_pixel(image, pixel(295, 390, zoom), image_colour(TEXTURE_SLIDER_THUMB_V), 2);
        // The first tick's black run on a row between 0.7 and 0.9 of the
        // frame's height.
        const int row = pixel(210, 370 + 0.8 * 60, zoom).y();
        int black = 0;
        for (int x = pixel(200, 0, zoom).x(); x < pixel(230, 0, zoom).x(); ++x)
            if (near_color(image.pixelColor(x, row), QColor(0, 0, 0), 2)) ++black;
        EXPECT_EQ(zoom == 0.5 ? 1 : zoom == 1 ? 2 : 4, black);
    }
    parts[0].hovered = 1;
    slider.tick_count = 1;
    QImage image = overlay(1, [&] { gl_draw_slider(&slider, &style, textures_); });
    expect_pixel(image, pixel(295, 390), image_colour(TEXTURE_SLIDER_THUMB_HILITED_V), 2);
    const int row = pixel(210, 418).y();
    for (int x = pixel(200, 0).x(); x < pixel(400, 0).x(); ++x)
        ASSERT_FALSE(near_color(image.pixelColor(x, row), QColor(0, 0, 0), 2)) << x;
    // Two thousand million ticks: one band, drawn at once.
    slider.tick_count = 2000000000;
    QImage band = overlay(1, [&] { gl_draw_slider(&slider, &style, textures_); });
    expect_pixel(band, pixel(250, 418), QColor(0, 0, 0), 2);
}

// The body at half opacity, key images by name and press, "=" plain white,
// the display panels, and a hovered key 1.512 larger on each side while the
// panels never grow.
TEST_F(WidgetDrawingGl, CalculatorBodyKeysAndPanels) {
    struct Key {
        const char *name;
        int pressed;
        QColor expected;
    } keys[] = {{"7", 0, image_colour(TEXTURE_CALCULATOR_KEY_GREEN_UP)},
                {"7", 1, image_colour(TEXTURE_CALCULATOR_KEY_GREEN_DOWN)},
                {"CLEAR", 0, image_colour(TEXTURE_CALCULATOR_KEY_RED_UP)},
                {"+", 1, image_colour(TEXTURE_CALCULATOR_KEY_BLUE_DOWN)},
                {"CLOSE", 0, image_colour(TEXTURE_CALCULATOR_CLOSE)},
                {"EXPRESSION_DISPLAY_MODE", 0, image_colour(TEXTURE_CALCULATOR_FORM2)},
                {"=", 0, kWhite},
                {"RESULT", 0, over(0.78, 0.78, 0.53, 0.7, over(40 / 255.0, 40 / 255.0, 40 / 255.0, 0.5, kWhite))},
                {"EXPRESSION", 0, over(0.68, 0.68, 0.43, 0.7, over(40 / 255.0, 40 / 255.0, 40 / 255.0, 0.5, kWhite))},
                {"TITLE", 0, over(40 / 255.0, 40 / 255.0, 40 / 255.0, 0.5, kWhite)}};
    const int count = sizeof keys / sizeof keys[0];
    CalculatorKeyDrawing drawn[count] = {};
    for (int i = 0; i < count; ++i) {
        drawn[i].name = keys[i].name;
        drawn[i].pressed = keys[i].pressed;
        corners(drawn[i].corners, 210 + 30 * i, 250, 230 + 30 * i, 270);
    }
    CalculatorDrawing calculator = {};
    corners(calculator.frame, 200, 200, 520, 300);
    calculator.keys = drawn;
    calculator.key_count = count;
    DrawStyle style = {};
    QImage image = overlay(1, [&] { EXPECT_EQ(1, gl_draw_calculator(&calculator, &style, textures_)); });
    snapshot(image, "calculator");
    for (int i = 0; i < count; ++i) expect_pixel(image, centre(drawn[i].corners), keys[i].expected, 3);
    expect_pixel(image, pixel(205, 210), over(40 / 255.0, 40 / 255.0, 40 / 255.0, 0.5, kWhite), 3);
    EXPECT_EQ(0, gl_draw_calculator(&calculator, nullptr, textures_));

    // Hovered at zoom 2: the key reaches 3 pixels further, the panel not.
    const double zoom = 2;
    for (int i = 0; i < count; ++i) drawn[i].hovered = 1;
    QImage hovered = overlay(zoom, [&] { gl_draw_calculator(&calculator, &style, textures_); });
    expect_pixel(hovered, pixel(210, 260, zoom) - QPoint(2, 0), keys[0].expected, 3);
    const QColor body = over(40 / 255.0, 40 / 255.0, 40 / 255.0, 0.5, kWhite);
    expect_pixel(hovered, pixel(210, 260, zoom) - QPoint(4, 0), body, 3);
    expect_pixel(hovered, pixel(210 + 30 * 7, 260, zoom) - QPoint(2, 0), body, 3);
}

}  // namespace
}  // namespace gl_workers
