// The attributes of the selection: single and mixed values over the selected
// objects, container rules and grids, question fonts, and applying a value
// to the selection (not to whatever the selection set held meanwhile).
#include "core/model/selection_attributes.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/property_list.h"
#include "core/model/object_accessors.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Rgba {
    double r, g, b, a;
};
const Rgba RED = {1, 0, 0, 1};
const Rgba BLUE = {0, 0, 1, 1};

struct SelectionAttributesTest : ::testing::Test {
    Figure *figure = nullptr;
    SelectionAttributes *table = nullptr;
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(figure, nullptr);
        table = create_selection_attributes(figure);
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        clear_selection_attributes(table);
        release_block(table);
        free_figure(&figure);
    }
    FigureObject *joined(FigureObject *object, int selected = 1) {
        init_object_runtime(object, figure);
        if (selected) set_object_selected(figure, object, 1);
        return object;
    }
    FigureObject *point(int selected = 1) { return joined(make_test_point(figure->objects, 0, 0), selected); }
    FigureObject *segment(Rgba color) {
        FigureObject *a = point(0), *b = point(0);
        FigureObject *s = joined(make_test_object(figure->objects, KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b}));
        paint(s, color);
        return s;
    }
    FigureObject *circle(Rgba color) {
        FigureObject *a = point(0), *b = point(0);
        FigureObject *c = joined(make_test_object(figure->objects, KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b}));
        paint(c, color);
        return c;
    }
    FigureObject *container(const char *rules, int members) {
        FigureObject *c = make_test_object(figure->objects, KIND_CONTAINER, {}, sizeof(ContainerData));
        init_container_data(c);
        joined(c);
        ContainerData *data = get_container_data(c);
        if (rules) {
            data->properties = static_cast<PropertyList *>(allocate_zeroed(sizeof(PropertyList)));
            parse_property_list(data->properties, rules);
        }
        for (int i = 0; i < members; ++i) {
            FigureObject *token = point(0);
            data->members = static_cast<FigureObject **>(
                reallocate_block((size_t)(data->member_count + 1) * sizeof(FigureObject *), data->members));
            data->members[data->member_count++] = token;
            token->owner_container = c;
        }
        return c;
    }
    void paint(FigureObject *object, Rgba color) {
        StyleAttributes style;
        ASSERT_TRUE(get_object_style(object, figure, &style));
        style.display_flags = 0;
        style.pen_color[0] = color.r;
        style.pen_color[1] = color.g;
        style.pen_color[2] = color.b;
        style.pen_color[3] = color.a;
        ASSERT_TRUE(set_object_style(figure, &style, object));
    }
    Rgba pen(FigureObject *object) {
        StyleAttributes style;
        get_object_style(object, figure, &style);
        return {style.pen_color[0], style.pen_color[1], style.pen_color[2], style.pen_color[3]};
    }
    AttributeValue slot(int id) {
        AttributeValue value;
        zero_block(sizeof value, &value);
        value.id = id;
        EXPECT_EQ(get_selection_attribute(&value, table), 1);
        return value;
    }
};

TEST_F(SelectionAttributesTest, NothingSelectedLeavesEverySlotEmpty) {
    point(0);
    EXPECT_EQ(refill_selection_attributes(table, 1, 1), 0);
    for (int id = 1; id < ATTRIBUTE_SLOT_COUNT; ++id) EXPECT_EQ(slot(id).state, 0) << id;
    AttributeValue none;
    zero_block(sizeof none, &none);
    none.id = 20;
    EXPECT_EQ(get_selection_attribute(&none, table), 0);
    none.id = 0;
    EXPECT_EQ(get_selection_attribute(&none, table), 0);
}

TEST_F(SelectionAttributesTest, PenColoursAreSingleOrMixed) {
    struct Case {
        const char *name;
        Rgba first, second;
        int state;
    };
    const Case cases[] = {
        {"red and blue", RED, BLUE, ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE},
        {"red and red", RED, RED, ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        segment(c.first);
        circle(c.second);
        ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
        AttributeValue value = slot(ATTRIBUTE_PEN_COLOR);
        EXPECT_EQ(value.state, c.state);
        EXPECT_EQ(value.type, ATTRIBUTE_COLOR);
        EXPECT_DOUBLE_EQ(value.color[0], c.first.r);
        EXPECT_DOUBLE_EQ(value.color[2], c.first.b);
        EXPECT_EQ(slot(ATTRIBUTE_CONTAINER_RULES).state, 0);   // not asked for
    }
}

TEST_F(SelectionAttributesTest, AppliedColoursAreClampedAndGoToTheSelection) {
    FigureObject *s = segment(RED);
    FigureObject *c = circle(RED);
    FigureObject *outsider = segment(BLUE);
    set_object_selected(figure, outsider, 0);
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    // Another entry fills the set with an object that is not selected (a
    // context menu at a pixel) before the panel applies its value.
    int outsider_id = (object_id(figure->objects, outsider), outsider->id);
    select_objects_by_id(figure, 1, &outsider_id);
    AttributeValue value;
    zero_block(sizeof value, &value);
    value.id = ATTRIBUTE_PEN_COLOR;
    value.type = ATTRIBUTE_COLOR;
    const double wild[4] = {1.5, -0.2, 0.5, 2};
    for (int i = 0; i < 4; ++i) value.color[i] = wild[i];
    ASSERT_EQ(apply_selection_attribute(table, &value), 1);
    for (FigureObject *object : {s, c}) {
        Rgba got = pen(object);
        EXPECT_DOUBLE_EQ(got.r, 1);
        EXPECT_DOUBLE_EQ(got.g, 0);
        EXPECT_NEAR(got.b, 0.5, 1.0 / 255);
        EXPECT_DOUBLE_EQ(got.a, 1);
    }
    Rgba kept = pen(outsider);
    EXPECT_DOUBLE_EQ(kept.r, 0);
    EXPECT_DOUBLE_EQ(kept.b, 1);
}

TEST_F(SelectionAttributesTest, SliderRangeAppliesToSlidersOnly) {
    FigureObject *slider = joined(make_test_object(figure->objects, KIND_SLIDER, {}, sizeof(SliderData)));
    init_slider_data(slider);
    point();
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    AttributeValue range = slot(ATTRIBUTE_SLIDER_RANGE);
    EXPECT_EQ(range.state, ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE);
    EXPECT_DOUBLE_EQ(range.real, -5);
    EXPECT_DOUBLE_EQ(range.real2, 5);
    range.real = 0;
    range.real2 = 10;
    EXPECT_EQ(apply_selection_attribute(table, &range), 0);
    EXPECT_DOUBLE_EQ(get_slider_data(slider)->maximum, 10);
}

TEST_F(SelectionAttributesTest, ContainerRulesAndGridsChangeOnlyWhileEmpty) {
    struct Case {
        const char *name;
        const char *first_rules;
        int first_members;
        const char *second_rules;
        int second_members;
        int rules_state;
    };
    const Case cases[] = {
        {"both empty, same", "accept=\"a\"", 0, "accept=\"a\"", 0, ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE},
        {"one holds tokens", "accept=\"a\"", 0, "accept=\"a\"", 1, ATTRIBUTE_SINGLE},
        {"first holds tokens", "accept=\"a\"", 2, "accept=\"a\"", 0, ATTRIBUTE_SINGLE},
        {"different, empty", "accept=\"a\"", 0, "accept=\"b\"", 0, ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE},
        {"different, one full", "accept=\"a\"", 0, "accept=\"b\"", 1, ATTRIBUTE_MIXED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        container(c.first_rules, c.first_members);
        container(c.second_rules, c.second_members);
        ASSERT_EQ(refill_selection_attributes(table, 0, 1), 1);
        AttributeValue rules = slot(ATTRIBUTE_CONTAINER_RULES);
        EXPECT_EQ(rules.state, c.rules_state);
        release_block(rules.text);
        EXPECT_EQ(slot(ATTRIBUTE_CONTAINER_GRID).state & ATTRIBUTE_CHANGEABLE, c.rules_state & ATTRIBUTE_CHANGEABLE);
    }

    // The grid is (columns, rows) here and (rows, columns) in the container.
    clear_figure(figure);
    FigureObject *box = container(nullptr, 0);
    change_container_grid(2, box, 3);
    ASSERT_EQ(refill_selection_attributes(table, 0, 1), 1);
    AttributeValue grid = slot(ATTRIBUTE_CONTAINER_GRID);
    EXPECT_EQ(grid.ints[0], 3);
    EXPECT_EQ(grid.ints[1], 2);
    grid.ints[0] = 4;
    grid.ints[1] = 1;
    ASSERT_EQ(apply_selection_attribute(table, &grid), 1);
    EXPECT_EQ(get_container_data(box)->grid_rows, 1);
    EXPECT_EQ(get_container_data(box)->grid_columns, 4);
}

TEST_F(SelectionAttributesTest, QuestionFontsReadAndRebuildTheStyleText) {
    FigureObject *mcq = joined(make_test_object(figure->objects, KIND_MCQ, {}, sizeof(McqData)));
    ASSERT_EQ(init_mcq_data(mcq), 1);
    assign_string_buffer(&get_mcq_data(mcq)->font_style, "bold");
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    AttributeValue face = slot(ATTRIBUTE_FONT_FACE);
    EXPECT_STREQ(face.text, "Arial");
    release_block(face.text);
    EXPECT_EQ(slot(ATTRIBUTE_FONT_SIZE).int_value, 18);
    EXPECT_EQ(slot(ATTRIBUTE_BOLD).int_value, 1);
    EXPECT_EQ(slot(ATTRIBUTE_ITALIC).int_value, 0);

    struct Case {
        int id;
        int on;
        const char *style;
    };
    const Case cases[] = {
        {ATTRIBUTE_ITALIC, 1, "bold|italic"},
        {ATTRIBUTE_UNDERLINE, 1, "bold|italic|underline"},
        {ATTRIBUTE_BOLD, 0, "italic|underline"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        AttributeValue value;
        zero_block(sizeof value, &value);
        value.id = c.id;
        value.int_value = c.on;
        ASSERT_EQ(apply_selection_attribute(table, &value), 1);
        EXPECT_STREQ(get_mcq_data(mcq)->font_style.data, c.style);
    }
}

}  // namespace
