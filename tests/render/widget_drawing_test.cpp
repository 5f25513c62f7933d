// The widgets' choices without GL: box images by state, key looks by name,
// and the slider's tick rectangles at several zooms and counts.
#include "core/render/widget_drawing.h"

#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/document/view_math.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

TEST(WidgetDrawing, ResponseBoxImagesByState) {
    struct Row {
        const char *name;
        int pressed, released_by_other, radio;
        int slot;
    } rows[] = {
        {"RESPONSE_CHECKBOX", 1, 0, 0, TEXTURE_QCM_CHECKED},
        {"RESPONSE_CHECKBOX", 0, 0, 0, TEXTURE_QCM_UNCHECKED},
        {"RESPONSE_CHECKBOX", 0, 1, 0, TEXTURE_QCM_UNCHECKED},
        {"RESPONSE_CHECKBOX", 1, 1, 1, TEXTURE_QCM_RADIO_CHECKED_GRAYED},
        {"RESPONSE_CHECKBOX", 1, 0, 1, TEXTURE_QCM_RADIO_CHECKED},
        {"RESPONSE_CHECKBOX", 0, 1, 1, TEXTURE_QCM_RADIO_UNCHECKED},
        {"RESPONSE_AREA", 1, 0, 0, -1},
        {"QUESTION_AREA", 0, 0, 0, -1},
        {nullptr, 1, 0, 0, -1},
    };
    for (const Row &row : rows) {
        McqAreaDrawing area = {};
        area.name = row.name;
        area.pressed = row.pressed;
        area.released_by_other = row.released_by_other;
        area.radio = row.radio;
        EXPECT_EQ(row.slot, get_mcq_box_texture_slot(&area)) << (row.name ? row.name : "(none)") << row.pressed;
    }
    EXPECT_EQ(-1, get_mcq_box_texture_slot(nullptr));
}

TEST(WidgetDrawing, CalculatorKeyLooksByName) {
    struct Row {
        const char *name;
        int pressed;
        int look, slot;
    } rows[] = {
        {"7", 0, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_KEY_GREEN_UP},
        {".", 1, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_KEY_GREEN_DOWN},
        {"CLEAR", 0, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_KEY_RED_UP},
        {"DELETE", 1, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_KEY_RED_DOWN},
        {"-", 1, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_KEY_BLUE_DOWN},
        {"+", 0, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_KEY_BLUE_UP},
        {"CLOSE", 1, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_CLOSE},
        {"EXPRESSION_DISPLAY_MODE", 1, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_FORM1},
        {"EXPRESSION_DISPLAY_MODE", 0, CALCULATOR_KEY_IMAGE, TEXTURE_CALCULATOR_FORM2},
        {"=", 1, CALCULATOR_KEY_PLAIN, -1},
        {"77", 0, CALCULATOR_KEY_PLAIN, -1},
        {"RESULT", 0, CALCULATOR_KEY_RESULT, -1},
        {"EXPRESSION", 0, CALCULATOR_KEY_EXPRESSION, -1},
        {"TITLE", 0, CALCULATOR_KEY_NONE, -1},
        {"RESULT_SYMBOL", 0, CALCULATOR_KEY_NONE, -1},
        {"", 0, CALCULATOR_KEY_NONE, -1},
        {nullptr, 0, CALCULATOR_KEY_NONE, -1},
    };
    for (const Row &row : rows) {
        int slot = 99;
        EXPECT_EQ(row.look, get_calculator_key_look(row.name, row.pressed, &slot)) << (row.name ? row.name : "");
        EXPECT_EQ(row.slot, slot) << (row.name ? row.name : "");
    }
}

namespace {

// A horizontal slider at the page centre, in the overlay of pass 4.
struct SliderFixture {
    SliderPartDrawing bar = {};
    SliderDrawing slider = {};
    explicit SliderFixture(double zoom, int ticks, int orientation = 1) {
        compute_gl_view(1000, 800, 1000, 800, 0, 0, 0, 0, 90, 0, zoom, 0);
        get_gl_view_state()->pass = 4;
        // Corners in view pixels, y down: top left, bottom left, bottom
        // right, top right.
        const double frame[8] = {400, 380, 400, 420, 600, 420, 600, 380};
        const double bar_corners[8] = {410, 395, 410, 405, 590, 405, 590, 395};
        memcpy(slider.frame, frame, sizeof frame);
        memcpy(bar.corners, bar_corners, sizeof bar_corners);
        bar.name = "BAR";
        slider.orientation = orientation;
        slider.tick_count = ticks;
        slider.parts = &bar;
        slider.part_count = 1;
    }
    ~SliderFixture() {
        get_gl_view_state()->pass = 0;
        reset_view_matrices();
    }
};

}  // namespace

// Ticks 1, 2 and 4 pixels wide at zoom 0.5, 1 and 2, at whole pixels; none
// for a count of 1.
TEST(WidgetDrawing, SliderTickWidthsFollowTheZoom) {
    struct Row {
        double zoom;
        double width;
    } rows[] = {{0.5, 1}, {1, 2}, {2, 4}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.zoom);
        SliderFixture f(row.zoom, 5);
        ASSERT_EQ(5, get_slider_tick_rect_count(&f.slider, &f.bar));
        double first[4], last[4];
        ASSERT_EQ(1, get_slider_tick_rect(&f.slider, &f.bar, 0, first));
        ASSERT_EQ(1, get_slider_tick_rect(&f.slider, &f.bar, 4, last));
        EXPECT_EQ(row.width, first[2] - first[0]);
        for (double v : first) EXPECT_EQ(floor(v), v);
        // The bar's ends, relative to the page centre.
        EXPECT_NEAR(-90 * row.zoom, (first[0] + first[2]) / 2, 1.0);
        EXPECT_NEAR(180 * row.zoom, last[0] - first[0], 1.0);
        // From 0.7 to 0.9 of the frame's height.
        EXPECT_NEAR(8 * row.zoom, first[3] - first[1], 1.0);
    }
    SliderFixture one(1, 1);
    EXPECT_EQ(0, get_slider_tick_rect_count(&one.slider, &one.bar));
    double rect[4];
    EXPECT_EQ(0, get_slider_tick_rect(&one.slider, &one.bar, 0, rect));
}

// A document asking for two thousand million ticks gets one band over the
// bar instead of a hung view; a vertical slider's band runs along y.
TEST(WidgetDrawing, SliderTicksCloserThanAPixelAreOneBand) {
    SliderFixture f(1, 2000000000);
    ASSERT_EQ(1, get_slider_tick_rect_count(&f.slider, &f.bar));
    double band[4];
    ASSERT_EQ(1, get_slider_tick_rect(&f.slider, &f.bar, 0, band));
    EXPECT_NEAR(180 + 2, band[2] - band[0], 1.0);
    EXPECT_EQ(0, get_slider_tick_rect(&f.slider, &f.bar, 1, band));

    SliderFixture ruled(1, 181);   // exactly a pixel apart: still ticks
    EXPECT_EQ(181, get_slider_tick_rect_count(&ruled.slider, &ruled.bar));
    SliderFixture dense(1, 182);
    EXPECT_EQ(1, get_slider_tick_rect_count(&dense.slider, &dense.bar));

    SliderFixture vertical(1, 1000, 0);
    const double bar_corners[8] = {495, 210, 495, 390, 505, 390, 505, 210};
    memcpy(vertical.bar.corners, bar_corners, sizeof bar_corners);
    ASSERT_EQ(1, get_slider_tick_rect_count(&vertical.slider, &vertical.bar));
    ASSERT_EQ(1, get_slider_tick_rect(&vertical.slider, &vertical.bar, 0, band));
    EXPECT_NEAR(180 + 2, band[3] - band[1], 1.0);
}
