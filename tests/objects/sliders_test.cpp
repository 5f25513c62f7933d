// Sliders: the placement rule as one table, the value under a point, both
// layouts, the parts 48 to 51 through the kind table, and the round trip of
// a slider's value through the figure text.
#include "core/document/figure_text_reader.h"
#include "core/document/figure_text_writer.h"
#include "core/document/view_text.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/shape_records.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/sliders.h"
#include "core/render/drawable_emitters.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>

namespace {

// Each test gets a fresh object list holding one slider. The list owns the slider, so TearDown
// frees both, and `slider` points at that object's slider data for direct reads and writes.
struct SliderFixture : ::testing::Test {
    ObjectList *list = nullptr;
    FigureObject *object = nullptr;
    SliderData *slider = nullptr;
    void SetUp() override {
        list = create_object_list();
        object = create_slider(list);
        slider = get_slider_data(object);
        // A fatal failure here stops the test body from running, so no test dereferences a null
        // `slider`.
        ASSERT_NE(nullptr, slider);
    }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
};

// Each row sets range, tick count and constraint, then places one value. Example: -5..5 with 11
// ticks gives a step of 1, so 0.4 goes to 0 and 0.6 goes to 1, while an exact half step (0.5)
// takes the lower tick. The -1e308..1e308 row is refused because its width overflows. The
// billion-tick row shows the tick is found without visiting each one.
TEST_F(SliderFixture, PlacementRule) {
    struct Case {
        const char *name;
        double minimum, maximum;
        int ticks, constraint;
        double value;
        int placed;
        double expected;
    } cases[] = {
        {"0.4 snaps down", -5, 5, 11, 1, 0.4, 1, 0},
        {"0.6 snaps up", -5, 5, 11, 1, 0.6, 1, 1},
        {"half a step takes the lower tick", -5, 5, 11, 1, 0.5, 1, 0},
        {"free value stays", -5, 5, 11, 0, 0.4, 1, 0.4},
        {"above the maximum", -5, 5, 11, 1, 7, 1, 5},
        {"below the minimum", -5, 5, 11, 0, -7, 1, -5},
        {"two ticks: nearest end", 0, 10, 2, 1, 4.9, 1, 0},
        {"two ticks: upper end", 0, 10, 2, 1, 5.1, 1, 10},
        {"many ticks found without walking them", 0, 1, 1000000001, 1, 0.25, 1, 0.25},
        {"NaN refused", -5, 5, 11, 1, NAN, 0, 0},
        {"infinity refused", -5, 5, 11, 0, INFINITY, 0, 0},
        {"range whose width overflows", -1e308, 1e308, 11, 0, 1, 0, 0},
        // A step that rounds to nothing: every value is (next to) a tick.
        {"ticks closer than the numbers tell apart", 0, 1e-320, 10000, 1, 5e-321, 1, 5e-321},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slider->minimum = c.minimum;
        slider->maximum = c.maximum;
        slider->tick_count = c.ticks;
        slider->constraint = c.constraint;
        // The sentinel shows that a refused value leaves `out` untouched.
        double out = 12345;
        // The return must match `placed` before `out` is checked, so a wrong accept or refuse is
        // reported as such.
        ASSERT_EQ(c.placed, compute_placed_slider_value(slider, c.value, &out));
        EXPECT_DOUBLE_EQ(c.placed ? c.expected : 12345, out);
    }
}

TEST_F(SliderFixture, StoresPlaceTheValueAndRefuseWhatCannotBePlaced) {
    // The fields are positional; the fourth is the `cm_power` checked below. The fresh slider
    // snaps 0.6 to 1 and clamps 7 to 5, which shows its default range reaches 5 with a tick at 1.
    NumberValue v = {0.6, NUMBER_DEFINED, 0, 1, 0, 0, 0};
    ASSERT_EQ(1, store_slider_number_value(object, &v));
    EXPECT_EQ(1, slider->value.value);
    // The stored value carries the input's `cm_power` along with the placed number.
    EXPECT_EQ(1, slider->value.cm_power);
    v.value = 7;
    ASSERT_EQ(1, store_slider_number_value(object, &v));
    EXPECT_EQ(5, slider->value.value);
    // A NaN store is refused as a whole: neither the value nor the degree unit class reaches the
    // slider.
    v.value = NAN;
    v.unit_class = UNIT_CLASS_DEGREE;
    EXPECT_EQ(0, store_slider_number_value(object, &v));
    EXPECT_EQ(5, slider->value.value);
    EXPECT_EQ(UNIT_CLASS_LENGTH_TIME, slider->value.unit_class);
    // Equal ends and an overflowing width are both refused, and the minimum stays at -5.
    EXPECT_EQ(0, store_slider_range(object, 3, 3));
    EXPECT_EQ(0, store_slider_range(object, -1e308, 1e308));
    EXPECT_EQ(-5, slider->minimum);
    // Narrowing the range to 0..2 places the stored 5 again, clamping it to 2.
    ASSERT_EQ(1, store_slider_range(object, 0, 2));
    EXPECT_EQ(2, slider->value.value);
    // With the constraint off, 0.37 is kept as given rather than snapped.
    ASSERT_EQ(1, store_slider_constraint(object, 0));
    v = NumberValue{0.37, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    ASSERT_EQ(1, store_slider_number_value(object, &v));
    EXPECT_DOUBLE_EQ(0.37, slider->value.value);
    // One tick is two: the value goes to the nearer end once constrained.
    ASSERT_EQ(1, store_slider_tick_count(object, 1));
    // A tick count of 1 is stored as 2, the two ends of the range.
    EXPECT_EQ(2, slider->tick_count);
    ASSERT_EQ(1, store_slider_constraint(object, 1));
    // Turning the constraint back on places 0.37 again, on the nearer of the ticks 0 and 2.
    EXPECT_EQ(0, slider->value.value);
}

// The slider keeps its default position, so the point maps along its length to -5..5. Horizontal 5
// wide: x = 4 gives t = 0.8, which is value 3, and x = 9 clamps to 5. Vertical: y = 0 is the top
// edge, giving -5, and y = -3 is the bottom, giving 5.
TEST_F(SliderFixture, ValueAtAPoint) {
    struct Case {
        const char *name;
        double width, height;
        Point2D point;
        int placed;
        double expected;
    } cases[] = {
        {"horizontal middle", 5, 0.35, {2.5, 0}, 1, 0},
        {"horizontal right of the end", 5, 0.35, {9, 0}, 1, 5},
        {"horizontal 3/5", 5, 0.35, {4, 0}, 1, 3},
        {"vertical top edge is the minimum", 1, 3, {0.5, 0}, 1, -5},
        {"vertical bottom edge is the maximum", 1, 3, {0.5, -3}, 1, 5},
        {"zero extent keeps the value", 0, 0, {4, 0}, 0, 2},
        {"non-finite point keeps the value", 5, 0.35, {NAN, 0}, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to 2 each time lets the refused cases show the value was kept.
        slider->value.value = 2;
        slider->width = c.width;
        slider->height = c.height;
        EXPECT_EQ(c.placed, set_slider_value_at_point(object, &c.point));
        EXPECT_DOUBLE_EQ(c.expected, slider->value.value);
    }
}

// Horizontal 5 x 0.35 at (1, 2), value 0 in -5..5 (t = 0.5); vertical 1 x 3
// at (1, 2), value 5 (t = 1). L 0.3, T 0.35, B 0.18, margin 0.15, ratio 0.3.
TEST_F(SliderFixture, HorizontalAndVerticalLayouts) {
    // SliderPart rows read kind, left, bottom, right, top. Horizontal frame: 1 - 0.15 to 6 + 0.15
    // across, 2 - 0.35 to 2 up. The thumb, 0.3 long, is centred at 1 + 2.5 = 3.5. The bar's top
    // sits (0.35 - 0.18) * 0.3 below the frame top and is 0.18 thick.
    struct Case {
        const char *name;
        double width, height, value;
        int horizontal;
        Box2D frame;       // left, bottom, right, top
        SliderPart thumb, bar;
        Point2D band[4];
    } cases[] = {
        {"horizontal", 5, 0.35, 0, 1, {0.85, 1.65, 6.15, 2},
         {1, 3.35, 1.65, 3.65, 2}, {2, 1, 2 - 0.17 * 0.3 - 0.18, 6, 2 - 0.17 * 0.3},
         {{3.35, 2}, {3.35, 1.65}, {3.65, 1.65}, {3.65, 2}}},
        {"vertical", 1, 3, 5, 0, {1, -1.15, 2, 2.15},
         {1, 1 + 0.65 * 0.3, -1.15, 1 + 0.65 * 0.3 + 0.35, -0.85}, {2, 1 + 0.82 * 0.3, -1, 1 + 0.82 * 0.3 + 0.18, 2},
         {{1, -0.85}, {1, -1.15}, {2, -1.15}, {2, -0.85}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slider->position = Point2D{1, 2};
        slider->width = c.width;
        slider->height = c.height;
        slider->value.value = c.value;
        // Evaluation derives orientation and parts from the fields set just above; box, parts and
        // band are read only after it.
        ASSERT_EQ(1, evaluate_slider(slider));
        EXPECT_EQ(c.horizontal, slider->horizontal);
        Point2D box[4];
        ASSERT_EQ(1, read_slider_box(object, box));
        // Expected corners run top-left, bottom-left, bottom-right, top-right, the order
        // `read_slider_box` returns.
        const Point2D frame[4] = {{c.frame.xmin, c.frame.ymax}, {c.frame.xmin, c.frame.ymin},
                                  {c.frame.xmax, c.frame.ymin}, {c.frame.xmax, c.frame.ymax}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(frame[i].x, box[i].x, 1e-12) << i;
            EXPECT_NEAR(frame[i].y, box[i].y, 1e-12) << i;
        }
        const SliderPart *parts[2] = {&c.thumb, &c.bar};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(parts[i]->kind, slider->parts[i].kind);
            EXPECT_NEAR(parts[i]->left, slider->parts[i].left, 1e-12);
            EXPECT_NEAR(parts[i]->bottom, slider->parts[i].bottom, 1e-12);
            EXPECT_NEAR(parts[i]->right, slider->parts[i].right, 1e-12);
            EXPECT_NEAR(parts[i]->top, slider->parts[i].top, 1e-12);
        }
        Point2D band[4];
        // The band spans the thumb along the slider and the full frame across it: x 3.35..3.65
        // over y 1.65..2 when horizontal.
        ASSERT_EQ(1, read_slider_thumb_band(object, band));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(c.band[i].x, band[i].x, 1e-12) << i;
            EXPECT_NEAR(c.band[i].y, band[i].y, 1e-12) << i;
        }
    }
}

// The default slider at (1, 2) evaluates to the horizontal 5 x 0.35 layout. Its kind row's pick,
// distance and clip callbacks are then tested against it.
TEST_F(SliderFixture, PartsThroughTheKindRow) {
    slider->position = Point2D{1, 2};
    ASSERT_EQ(1, evaluate_object(object));
    const KindRow *row = get_kind_row(KIND_SLIDER);
    struct Case {
        const char *name;
        Box2D rect;
        int code, index;
    } cases[] = {
        {"thumb", {3.45, 1.7, 3.55, 1.8}, PART_SLIDER_DRAWN_PART, 1},
        {"bar", {1.45, 1.75, 1.55, 1.85}, PART_SLIDER_DRAWN_PART, 2},
        {"corner", {0.8, 1.6, 0.9, 1.7}, PART_SLIDER_CORNER, 1},
        {"edge", {5, 1.95, 5.1, 2.05}, PART_SLIDER_SIDE, 3},
        {"inside", {5.5, 1.68, 5.6, 1.72}, PART_SLIDER_INTERIOR, 0},
        {"outside", {8, 8, 8.1, 8.1}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 7s show that `pick_part` writes code and index even on a miss, where both become 0.
        PickPart part = {7, 7, 7};
        // A hit on the thumb or bar gives drawn-part index 1 or 2. The rect at (0.85, 1.65) is the
        // frame's second box corner, so it gives corner 1. A rect on the top edge gives side 3. A
        // point below the bar but inside the frame gives the interior.
        EXPECT_EQ(c.code ? 1 : 0, row->pick_part(object, &c.rect, &part));
        EXPECT_EQ(c.code, part.code);
        EXPECT_EQ(c.index, part.index);
    }
    double distance = -1;
    Point2D far = {3, 5};
    // (3, 5) is above the top edge at y = 2 and within its x span, so the distance is 5 - 2 = 3.
    ASSERT_EQ(1, row->distance(object, &far, &distance));
    EXPECT_NEAR(3, distance, 1e-12);
    DrawShape shape;
    zero_block(sizeof shape, &shape);
    Box2D view = {0, 0, 10, 10};
    // Clip reports 1 when the view overlaps the frame and 0 for a view that misses it.
    EXPECT_EQ(1, row->clip(object, &view, nullptr));
    Box2D away = {20, 20, 30, 30};
    EXPECT_EQ(0, row->clip(object, &away, nullptr));

    int orientation = 0, ticks = 0, count = 0;
    Point2D frame[4];
    SliderPartBox parts[10];
    // Orientation 1 is horizontal and 11 is the default tick count. Two part boxes are filled, the
    // first being the thumb at x 3.35.
    ASSERT_EQ(1, query_slider_drawing(object, &orientation, &ticks, frame, &count, parts));
    EXPECT_EQ(1, orientation);
    EXPECT_EQ(11, ticks);
    ASSERT_EQ(2, count);
    EXPECT_EQ(1, parts[0].type);
    EXPECT_NEAR(3.35, parts[0].x0, 1e-12);
    // A null object is refused and `count` is reset to 0.
    EXPECT_EQ(0, query_slider_drawing(nullptr, &orientation, &ticks, frame, &count, parts));
    EXPECT_EQ(0, count);
}

// The value written is the value read back, whatever ticks and constraint
// the slider has: they are read after it.
TEST(SliderRoundTrip, WrittenValueReopensUnchanged) {
    struct Case {
        double minimum, maximum, value;
        int ticks, constraint;
    } cases[] = {{0, 1, 0.37, 11, 0}, {0, 1, 0.4, 11, 1}, {-2, 8, 2, 6, 1}, {0, 100, 37, 101, 1}, {0, 1, 1, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Each case builds its own figure and sets range, ticks, constraint, then value. In {-2,
        // 8, 2, 6, 1} the step is 2, so 2 is already a tick and stays put.
        Figure *source = create_figure();
        FigureObject *object = create_slider(source->objects);
        ASSERT_EQ(1, store_slider_range(object, c.minimum, c.maximum));
        ASSERT_EQ(1, store_slider_tick_count(object, c.ticks));
        ASSERT_EQ(1, store_slider_constraint(object, c.constraint));
        NumberValue v = {c.value, NUMBER_DEFINED, 0, 0, 0, 0, 0};
        ASSERT_EQ(1, store_slider_number_value(object, &v));
        // Checking the placed value before writing ensures that any later difference comes from
        // the text round trip.
        ASSERT_DOUBLE_EQ(c.value, get_slider_data(object)->value.value);
        char *text = nullptr;
        int length = 0;
        // The writer allocates `text` and reports its length; the block is released after reading.
        ASSERT_EQ(1, write_figure_buffer(source, nullptr, &length, &text));
        Figure *copy = create_figure();
        ASSERT_EQ(1, read_figure_buffer(text, length, copy, nullptr));
        // The source holds only the slider, so it is the first object the reader builds.
        FigureObject *read = copy->objects->first;
        ASSERT_NE(nullptr, read);
        const SliderData *data = get_slider_data(read);
        ASSERT_NE(nullptr, data);
        EXPECT_DOUBLE_EQ(c.value, data->value.value);
        EXPECT_EQ(c.ticks, data->tick_count);
        EXPECT_EQ(c.constraint, data->constraint);
        release_block(text);
        free_figure(&copy);
        free_figure(&source);
    }
}

// The last tick is the maximum itself: min + (ticks - 1) * step can round a
// few units past it or short of it, and a value snapped there was not the
// value the slider takes at its end, nor, beyond the range, the value a
// saved file reopens with (the reader places it again, at the maximum).
TEST(SliderRoundTrip, TheLastTickIsTheMaximumAndReopensBitForBit) {
    struct Case {
        double minimum, maximum;
        int ticks;
        double value;  // within half a step of the last tick, below the maximum
    } cases[] = {
        {-5, -1.8, 2, -1.85},     // the sum rounds past the maximum
        {-5, -1.8, 11, -1.81},
        {-5, -3.4, 20, -3.41},    // the sum rounds short of it
        {-5, -2.1, 10, -2.2},
        {-550.717, 9.937000000000001, 6, 9.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maximum);
        Figure *source = create_figure();
        FigureObject *object = create_slider(source->objects);
        ASSERT_EQ(1, store_slider_range(object, c.minimum, c.maximum));
        ASSERT_EQ(1, store_slider_tick_count(object, c.ticks));
        ASSERT_EQ(1, store_slider_constraint(object, 1));
        NumberValue v = {c.value, NUMBER_DEFINED, 0, 0, 0, 0, 0};
        ASSERT_EQ(1, store_slider_number_value(object, &v));
        const double placed = get_slider_data(object)->value.value;
        // EXPECT_EQ demands the exact maximum, not a value within a few units of it.
        EXPECT_EQ(c.maximum, placed);
        char *text = nullptr;
        int length = 0;
        ASSERT_EQ(1, write_figure_buffer(source, nullptr, &length, &text));
        Figure *copy = create_figure();
        ASSERT_EQ(1, read_figure_buffer(text, length, copy, nullptr));
        ASSERT_NE(nullptr, copy->objects->first);
        const SliderData *data = get_slider_data(copy->objects->first);
        ASSERT_NE(nullptr, data);
        // Comparing bytes also tells apart values that compare equal but differ in bits, such as
        // -0 and 0.
        EXPECT_EQ(0, memcmp(&placed, &data->value.value, sizeof placed)) << data->value.value;
        release_block(text);
        free_figure(&copy);
        free_figure(&source);
    }
}

} // namespace
