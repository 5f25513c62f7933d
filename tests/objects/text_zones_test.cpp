// Text boxes and text zones: sizes with their minimums, refused sizes and
// positions, the zone's value read from its text, and the frame readers.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/objects/text_zones.h"
#include "core/objects/widget_boxes.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

// Each test gets a fresh object list. Teardown first sets the allocation failure countdown back to
// -1, the value the tests also use to end injected failures, and only then frees the list.
class TextZonesTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    // Creates a zone and copies the markup into a block from allocate_block, including the
    // terminating NUL (length + 1), so the zone's text holds its own copy rather than pointing at
    // the literal.
    FigureObject *zone_with(const char *markup) {
        FigureObject *zone = create_text_zone(list);
        EXPECT_NE(nullptr, zone);
        TextData *text = get_text_data(zone);
        text->markup = static_cast<char *>(allocate_block(strlen(markup) + 1));
        memcpy(text->markup, markup, strlen(markup) + 1);
        return zone;
    }
    ObjectList *list = nullptr;
};

// Evaluation returns 1 and the zone counts as defined even when its text is not a number, so
// has_value and the presence of number data are what separate readable text from unreadable text.
// "3,5" reads as 3.5, so a comma works as the decimal separator. "2*(1+0.5)" is computed as 3.
// "x+1", "", "1+" and "hello" give no value.
TEST_F(TextZonesTest, ValueOfTheZoneText) {
    struct Case {
        const char *markup;
        int has_value;
        double value;
    };
    const Case cases[] = {
        {"3,5", 1, 3.5}, {"2*(1+0.5)", 1, 3}, {"x+1", 0, 0}, {"", 0, 0}, {"1+", 0, 0}, {"hello", 0, 0},
        // A pupil's answer ending in a no-break space still reads as the number.
        {"12\xC2\xA0", 1, 12}, {"\xC2\xA0" "3,5", 1, 3.5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.markup);
        FigureObject *zone = zone_with(k.markup);
        EXPECT_EQ(1, evaluate_object(zone));
        EXPECT_EQ(1, is_object_defined(zone));
        NumberValue *value = get_number_data(zone);
        // The number data is present exactly when has_value is 1; both must agree in every case.
        EXPECT_EQ(k.has_value, value != nullptr);
        EXPECT_EQ(k.has_value, get_text_zone_data(zone)->has_value);
        if (k.has_value && value) {
            EXPECT_EQ(NUMBER_DEFINED, value->state);
            EXPECT_DOUBLE_EQ(k.value, value->value);
        } else {
            // Without a value the stored number is left indeterminate rather than holding some
            // default number.
            EXPECT_EQ(NUMBER_INDETERMINATE, get_text_zone_data(zone)->value.state);
        }
    }
}

// A memory failure at any step of reading the value leaves no value and
// nothing allocated; with room enough the value is found.
TEST_F(TextZonesTest, ValueUnderAllocationFailureAtEachStep) {
    FigureObject *zone = zone_with("1+2*3");
    // The countdown is raised from 0 to 63, so the injected failure lands at a later point of the
    // evaluation each time. Each run must still return 1 and leave either the whole result 7
    // (1+2*3, product first) or an indeterminate number.
    for (long successes = 0; successes < 64; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        EXPECT_EQ(1, evaluate_text_free_text_zone(zone));
        // Injection is switched off before the checks so that reading the result is not itself
        // disturbed.
        set_allocation_failure_countdown(-1);
        const TextZoneData *data = get_text_zone_data(zone);
        if (data->has_value) {
            EXPECT_EQ(7, data->value.value);
        } else {
            EXPECT_EQ(NUMBER_INDETERMINATE, data->value.state);
        }
    }
    // After all the failed runs, the same zone still reads its value once memory is available.
    ASSERT_EQ(1, evaluate_text_free_text_zone(zone));
    EXPECT_EQ(1, get_text_zone_data(zone)->has_value);
}

// The cases run in order on the same two objects, so a refused size is checked against the last
// accepted one. For the zone, 0.1×0.2 is raised to 0.25×0.45 and 3×2 is kept as given. A negative,
// NaN or infinite side returns 0 and leaves 3×2. Free text has no such floor: 0×0 is accepted and
// a height of -0.5 is refused.
TEST_F(TextZonesTest, SizesKeepTheMinimumsAndRefuseBadValues) {
    FigureObject *zone = create_text_zone(list);
    FigureObject *free_text = create_builder_object(list, KIND_TEXT_FREE, nullptr, 0);
    ASSERT_NE(nullptr, free_text);
    struct Case {
        FigureObject *object;
        double width, height;
        int stored;
        double expected_width, expected_height;
    };
    const Case cases[] = {
        {zone, 0.1, 0.2, 1, 0.25, 0.45},
        {zone, 3, 2, 1, 3, 2},
        {zone, -1, 2, 0, 3, 2},
        {zone, 1, NAN, 0, 3, 2},
        {zone, INFINITY, 1, 0, 3, 2},
        {free_text, 0, 0, 1, 0, 0},
        {free_text, 2, -0.5, 0, 0, 0},
        {free_text, 1.5, 0.5, 1, 1.5, 0.5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.width);
        EXPECT_EQ(k.stored, store_text_box_size(k.object, k.width, k.height));
        const TextData *text = get_text_data(k.object);
        EXPECT_EQ(k.expected_width, text->width);
        EXPECT_EQ(k.expected_height, text->height);
    }
}

// One zone across all cases. A minimum of 0.1×0.1 is raised to 0.25×0.45, and the box follows it.
// A minimum of 2×1 grows the box to 2×1. Lowering the minimum to 1×0.5 leaves the box at 2×1. Bad
// values change neither the minimum nor the box.
TEST_F(TextZonesTest, MinimumSizeResizesTheBox) {
    FigureObject *zone = create_text_zone(list);
    struct Case {
        double width, height;
        int stored;
        double min_width, min_height, box_width, box_height;
    };
    const Case cases[] = {
        {0.1, 0.1, 1, 0.25, 0.45, 0.25, 0.45},
        {2, 1, 1, 2, 1, 2, 1},
        {1, 0.5, 1, 1, 0.5, 2, 1},     // the box keeps its larger size
        {-1, 1, 0, 1, 0.5, 2, 1},
        {NAN, 1, 0, 1, 0.5, 2, 1},
        {1, INFINITY, 0, 1, 0.5, 2, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.width);
        EXPECT_EQ(k.stored, store_text_zone_min_size(zone, k.width, k.height));
        const TextZoneData *data = get_text_zone_data(zone);
        EXPECT_EQ(k.min_width, data->min_width);
        EXPECT_EQ(k.min_height, data->min_height);
        EXPECT_EQ(k.box_width, data->text.width);
        EXPECT_EQ(k.box_height, data->text.height);
    }
    // Below the minimum the box stops at it.
    ASSERT_EQ(1, store_text_box_size(zone, 0.5, 0.5));
    EXPECT_EQ(1, get_text_zone_data(zone)->text.width);
    // A free text has no zone data, so storing a minimum size on it is refused.
    EXPECT_EQ(0, store_text_zone_min_size(create_builder_object(list, KIND_TEXT_FREE, nullptr, 0), 1, 1));
}

TEST_F(TextZonesTest, PositionsAndFramesOfTexts) {
    FigureObject *zone = create_text_zone(list);
    FigureObject *free_text = create_builder_object(list, KIND_TEXT_FREE, nullptr, 0);
    FigureObject *button = create_text_button(list);
    // Zones and free texts store and read their position the same way. A NaN coordinate is
    // refused, so the next frame read still reports x 1.5. The frame width is the text's stored
    // width.
    for (FigureObject *text : {zone, free_text}) {
        Point2D at = {1.5, -2};
        ASSERT_EQ(1, change_text_position(text, &at));
        Point2D read = {0, 0};
        ASSERT_EQ(1, query_text_position(text, &read));
        EXPECT_EQ(1.5, read.x);
        EXPECT_EQ(-2, read.y);
        Point2D bad = {NAN, 0};
        EXPECT_EQ(0, change_text_position(text, &bad));
        double width = 0, height = 0;
        ASSERT_EQ(1, read_box_object_frame(text, &read, &width, &height));
        EXPECT_EQ(1.5, read.x);
        EXPECT_EQ(get_text_data(text)->width, width);
    }
    // Arranging places a text's frame; a label that follows its carrier has none.
    Point2D corner = {4, 5};
    // Moving the frame of a free text sets its stored position, here x becomes 4.
    ASSERT_EQ(1, change_object_frame_position(free_text, &corner));
    EXPECT_EQ(4, get_text_data(free_text)->position.x);
    FigureObject *carrier = create_free_point(list, 1, 1);
    // Built with a carrier point, the label refuses the frame move and its position stays at x 0.
    FigureObject *label = create_glued_text(list, &carrier, 1);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(0, change_object_frame_position(label, &corner));
    EXPECT_EQ(0, get_text_data(label)->position.x);
    // A button's label is placed by its button, not as a text.
    Point2D at = {1, 1};
    // Storing a position or a size on a button is refused. The frame read also returns 0 and
    // zeroes its outputs instead of leaving the 5s in place.
    EXPECT_EQ(0, store_text_position(button, &at));
    EXPECT_EQ(0, store_text_box_size(button, 1, 1));
    Point2D read = {5, 5};
    double width = 5, height = 5;
    EXPECT_EQ(0, read_text_box_frame(button, &read, &width, &height));
    EXPECT_EQ(0, read.x);
    EXPECT_EQ(0, width);
}

}  // namespace
