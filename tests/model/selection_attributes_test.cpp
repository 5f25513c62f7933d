// The attributes of the selection: single and mixed values over the selected
// objects, container rules and grids, question fonts, the colour and font of
// texts in their markup, and applying a value to the selection (not to
// whatever the selection set held meanwhile).
#include "core/model/selection_attributes.h"

#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/objects/activity_payloads.h"
#include "core/base/property_list.h"
#include "core/objects/text_payloads.h"
#include "core/model/object_accessors.h"
#include "tests/support/fake_text_metrics.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <string>
#include <vector>

namespace {

// Colour as four doubles in 0..1, in the order red, green, blue, alpha, matching the four-element
// color and pen_color arrays the tests compare it with.
struct Rgba {
    double r, g, b, a;
};
const Rgba RED = {1, 0, 0, 1};
const Rgba BLUE = {0, 0, 1, 1};
const Rgba BLACK = {0, 0, 0, 1};
// States combine a kind with the changeable flag. Tests compare whole states against these exact
// combinations, so a single or mixed state without ATTRIBUTE_CHANGEABLE, as a full container
// gives, does not equal them.
const int SINGLE = ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE;
const int MIXED = ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE;

// Builds a request or read target from all-zero bytes, so state, type, ints, real and real2 all
// start at 0. The text pointer is the caller's string itself, not a copy. Tests pass -7 as
// int_value to see whether a read left the value alone.
AttributeValue attribute(int id, int int_value = 0, const char *text = nullptr, Rgba color = BLACK) {
    AttributeValue value;
    zero_block(sizeof value, &value);
    value.id = id;
    value.int_value = int_value;
    value.text = const_cast<char *>(text);
    value.color[0] = color.r;
    value.color[1] = color.g;
    value.color[2] = color.b;
    value.color[3] = color.a;
    return value;
}

// A markup as the core holds it, freed at the end of the scope.
struct Markup {
    // Owns a heap copy of the markup. Tests pass &text so store_markup_attribute can swap in a new
    // block, and the destructor frees whichever block the pointer holds at the end of the scope.
    char *text;
    explicit Markup(const char *markup) : text(duplicate_text(markup)) {}
    ~Markup() { release_block(text); }
};

// Each test gets a fresh figure and an attribute table built on it. Objects made through the
// helpers join the figure and, unless told otherwise, its selection.
struct SelectionAttributesTest : ::testing::Test {
    Figure *figure = nullptr;
    SelectionAttributes *table = nullptr;
    // An ASSERT here ends the test before its body runs, so no test works on a missing figure or
    // table.
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(figure, nullptr);
        table = create_selection_attributes(figure);
        ASSERT_NE(table, nullptr);
    }
    // The table is cleared and freed before the figure it was built on.
    void TearDown() override {
        clear_selection_attributes(table);
        release_block(table);
        free_figure(&figure);
    }
    // Sets up the object's runtime state against the figure before selecting it. With selected 0
    // the object exists but stays out of what a refill collects.
    FigureObject *joined(FigureObject *object, int selected = 1) {
        init_object_runtime(object, figure);
        if (selected) set_object_selected(figure, object, 1);
        return object;
    }
    // A point at the origin, selected by default; building helpers pass 0 to make unselected
    // supports.
    FigureObject *point(int selected = 1) { return joined(make_test_point(figure->objects, 0, 0), selected); }
    // Both endpoints stay unselected, so only the segment itself counts among the selected
    // objects; the pen colour is then set through the style.
    FigureObject *segment(Rgba color) {
        FigureObject *a = point(0), *b = point(0);
        FigureObject *s = joined(make_test_object(figure->objects, KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b}));
        paint(s, color);
        return s;
    }
    // Same shape as segment: unselected centre and rim point, selected circle, painted pen.
    FigureObject *circle(Rgba color) {
        FigureObject *a = point(0), *b = point(0);
        FigureObject *c = joined(make_test_object(figure->objects, KIND_CIRCLE_BY_CENTER_AND_POINT, {a, b}));
        paint(c, color);
        return c;
    }
    // Makes a selected container. A null rules string leaves properties unset, otherwise it is
    // parsed into a fresh zeroed list. Each member is an unselected point appended by growing the
    // array one slot at a time; two members take member_count from 0 to 1 to 2. Each token also
    // points back to its container.
    FigureObject *container(const char *rules, int members) {
        FigureObject *c = make_test_object(figure->objects, KIND_CONTAINER, {}, sizeof(ContainerData));
        init_container_data(c);
        joined(c);
        ContainerData *data = get_container_data(c);
        if (rules) {
            data->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
            parse_property_list(data->properties, rules);
        }
        for (int i = 0; i < members; ++i) {
            FigureObject *token = point(0);
            // The new size comes first and the old block second; member_count + 1 makes room for
            // exactly the token being added.
            data->members = static_cast<FigureObject **>(
                reallocate_block((size_t)(data->member_count + 1) * sizeof(FigureObject *), data->members));
            data->members[data->member_count++] = token;
            token->owner_container = c;
        }
        return c;
    }
    // Reads the current style first so every field but the flags and the pen colour keeps its
    // value. The ASSERTs end only this helper on failure, not the calling test.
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
    // Reads the pen colour back as an Rgba so tests can compare it with the colour they applied.
    Rgba pen(FigureObject *object) {
        StyleAttributes style;
        get_object_style(object, figure, &style);
        return {style.pen_color[0], style.pen_color[1], style.pen_color[2], style.pen_color[3]};
    }
    // A selected free text whose content is set through change_text_content, the same path as an
    // edit.
    FigureObject *text(const char *markup) {
        FigureObject *t = joined(make_test_object(figure->objects, KIND_TEXT_FREE, {}, sizeof(TextData)));
        change_text_content(t, markup);
        return t;
    }
    // Reads one slot from the last refill. A refusal is recorded as a failure, but the value is
    // still returned. For text slots the caller releases value.text.
    AttributeValue slot(int id) {
        AttributeValue value;
        zero_block(sizeof value, &value);
        value.id = id;
        EXPECT_EQ(get_selection_attribute(&value, table), 1);
        return value;
    }
};

// With only an unselected point there is nothing to collect: refill returns 0 even with both of
// its flags set, and no slot gets a state.
TEST_F(SelectionAttributesTest, NothingSelectedLeavesEverySlotEmpty) {
    point(0);
    EXPECT_EQ(refill_selection_attributes(table, 1, 1), 0);
    // Every id from 1 up to ATTRIBUTE_SLOT_COUNT is still readable (slot expects 1), just empty.
    for (int id = 1; id < ATTRIBUTE_SLOT_COUNT; ++id) EXPECT_EQ(slot(id).state, 0) << id;
    AttributeValue none;
    zero_block(sizeof none, &none);
    // Ids 20 and 0 both make get_selection_attribute return 0.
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
    // Two colours count as one when they agree once rounded to bytes. For example, 128/255 =
    // 0.5019607… is written as 0.501961, and 76/255 = 0.298039… as 0.298, and each still matches.
    // But 124/255 = 0.486275 against 0.490196 (about 125/255) differs by one byte in the alpha and
    // is mixed.
    const Case cases[] = {
        {"red and blue", RED, BLUE, ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE},
        {"red and red", RED, RED, ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE},
        // A picked byte and the same byte as a saved document, a copy or an
        // undo step gives it back (six decimals), or as the style palette
        // does (three significant digits): one colour.
        {"a byte and its six decimals", {128 / 255.0, 0, 76 / 255.0, 124 / 255.0}, {0.501961, 0, 0.298039, 0.486275},
         ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE},
        {"a byte and the palette's digits", {76 / 255.0, 127 / 255.0, 1, 200 / 255.0}, {0.298, 0.498, 1, 0.784},
         ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE},
        {"one byte apart", {128 / 255.0, 0, 0, 1}, {129 / 255.0, 0, 0, 1}, ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE},
        {"one byte apart in the alpha", {0, 0, 1, 124 / 255.0}, {0, 0, 1, 0.490196}, ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE},
    };
    // Each case starts from an empty figure so objects from the previous case do not join the
    // selection.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        segment(c.first);
        circle(c.second);
        // The first flag alone is enough for the pen colour; the container slots below stay
        // unfilled.
        ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
        AttributeValue value = slot(ATTRIBUTE_PEN_COLOR);
        EXPECT_EQ(value.state, c.state);
        EXPECT_EQ(value.type, ATTRIBUTE_COLOR);
        // Whether single or mixed, the colour shown is the first selected object's, here the
        // segment's.
        EXPECT_DOUBLE_EQ(value.color[0], c.first.r);
        EXPECT_DOUBLE_EQ(value.color[2], c.first.b);
        EXPECT_EQ(slot(ATTRIBUTE_CONTAINER_RULES).state, 0);   // not asked for
    }
}

// Applying puts each component into 0..1, so 1.5 becomes 1, -0.2 becomes 0 and 2 becomes 1. Blue
// 0.5 only has to land within one byte (1/255).
TEST_F(SelectionAttributesTest, AppliedColoursAreClampedAndGoToTheSelection) {
    FigureObject *s = segment(RED);
    FigureObject *c = circle(RED);
    FigureObject *outsider = segment(BLUE);
    // The blue segment is taken out of the selection before the refill, so the table collects only
    // the red segment and circle.
    set_object_selected(figure, outsider, 0);
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    // Another entry fills the set with an object that is not selected (a
    // context menu at a pixel) before the panel applies its value.
    int outsider_id = (object_id(figure->objects, outsider), outsider->id);
    // After the refill the selection set holds only the outsider. The apply below still has to
    // reach the two objects collected at refill time and leave the outsider alone.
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
    // The outsider keeps its blue pen even though it was the only object in the set when the value
    // was applied.
    Rgba kept = pen(outsider);
    EXPECT_DOUBLE_EQ(kept.r, 0);
    EXPECT_DOUBLE_EQ(kept.b, 1);
}

// The range comes from init_slider_data as -5..5. Applying it returns 0 because a point is also
// selected, yet the slider still takes the new maximum.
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

// Sliders of different ranges given one bound keep their own other bound; a
// slider the new bound would leave without a range keeps the one it had.
TEST_F(SelectionAttributesTest, AKeptSliderBoundStaysEachSlidersOwn) {
    // Before each case the sliders hold 2..20 and -5..5. A keep flag leaves that bound as each
    // slider had it. If the bound that is changed would leave min above max, that slider keeps its
    // whole range and apply returns 0. For example, keeping the maximum and setting the minimum to
    // 10 gives 10..20 for the first slider, but the second would get 10..5, so it stays -5..5.
    struct Range {
        double minimum, maximum;
    };
    struct Case {
        const char *name;
        int keep_minimum, keep_maximum;
        double minimum, maximum;
        int result;
        Range first, second;
    };
    const Case cases[] = {
        {"maximum only", 1, 0, 0, 30, 1, {2, 30}, {-5, 30}},
        {"minimum only", 0, 1, -10, 0, 1, {-10, 20}, {-10, 5}},
        {"minimum above one maximum", 0, 1, 10, 0, 0, {10, 20}, {-5, 5}},
        {"maximum below one minimum", 1, 0, 0, 1, 0, {2, 20}, {-5, 1}},
        {"both bounds", 0, 0, 0, 1, 1, {0, 1}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        FigureObject *sliders[2];
        const Range before[2] = {{2, 20}, {-5, 5}};
        for (int i = 0; i < 2; ++i) {
            sliders[i] = joined(make_test_object(figure->objects, KIND_SLIDER, {}, sizeof(SliderData)));
            ASSERT_EQ(init_slider_data(sliders[i]), 1);
            ASSERT_EQ(store_slider_range(sliders[i], before[i].minimum, before[i].maximum), 1);
        }
        // Ranges 2..20 and -5..5 differ, so the slot is mixed and still changeable.
        ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
        AttributeValue range = slot(ATTRIBUTE_SLIDER_RANGE);
        EXPECT_EQ(range.state, MIXED);
        // The keep flags travel in the ints array at the indexes the core names; real holds the
        // minimum and real2 the maximum.
        range.ints[SLIDER_RANGE_KEEP_MINIMUM] = c.keep_minimum;
        range.ints[SLIDER_RANGE_KEEP_MAXIMUM] = c.keep_maximum;
        range.real = c.minimum;
        range.real2 = c.maximum;
        EXPECT_EQ(apply_selection_attribute(table, &range), c.result);
        const Range expected[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(get_slider_data(sliders[i])->minimum, expected[i].minimum);
            EXPECT_DOUBLE_EQ(get_slider_data(sliders[i])->maximum, expected[i].maximum);
        }
    }
}

TEST_F(SelectionAttributesTest, ContainerRulesAndGridsChangeOnlyWhileEmpty) {
    struct Box {
        const char *rules;
        int members;
    };
    struct Case {
        const char *name;
        std::vector<Box> boxes;
        int rules_state;
    };
    // Rules are changeable only while every selected container is empty; one that holds tokens
    // drops the changeable bit from the state whether the rules agree (single) or not (mixed).
    const Case cases[] = {
        {"both empty, same", {{"accept=\"a\"", 0}, {"accept=\"a\"", 0}}, ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE},
        {"one holds tokens", {{"accept=\"a\"", 0}, {"accept=\"a\"", 1}}, ATTRIBUTE_SINGLE},
        {"first holds tokens", {{"accept=\"a\"", 2}, {"accept=\"a\"", 0}}, ATTRIBUTE_SINGLE},
        {"different, empty", {{"accept=\"a\"", 0}, {"accept=\"b\"", 0}}, ATTRIBUTE_MIXED | ATTRIBUTE_CHANGEABLE},
        {"different, one full", {{"accept=\"a\"", 0}, {"accept=\"b\"", 1}}, ATTRIBUTE_MIXED},
        // Rules that already differ do not make a later full container
        // changeable: a change would skip it and keep its rules.
        {"different, then one full",
         {{"accept=\"a\"", 0}, {"accept=\"b\"", 0}, {"accept=\"c\"", 1}},
         ATTRIBUTE_MIXED},
    };
    // Only the second refill flag is set; that is enough for the container slots.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        for (const Box &box : c.boxes) container(box.rules, box.members);
        ASSERT_EQ(refill_selection_attributes(table, 0, 1), 1);
        AttributeValue rules = slot(ATTRIBUTE_CONTAINER_RULES);
        EXPECT_EQ(rules.state, c.rules_state);
        // The rules slot hands over text that the caller releases.
        release_block(rules.text);
        // The grid offers change exactly when the rules do, for the same reason.
        EXPECT_EQ(slot(ATTRIBUTE_CONTAINER_GRID).state & ATTRIBUTE_CHANGEABLE, c.rules_state & ATTRIBUTE_CHANGEABLE);
    }

    // Grids that differ over two empty containers, then a full one: the
    // grid is not offered, or the full container's tokens would be laid out
    // on a grid it was never allowed to take.
    clear_figure(figure);
    // change_container_grid takes rows first and columns last, as the readback at the end of this
    // test shows: (2, box, 3) reads as columns 3, rows 2.
    change_container_grid(2, container(nullptr, 0), 3);
    change_container_grid(1, container(nullptr, 0), 4);
    FigureObject *full = container(nullptr, 1);
    change_container_grid(2, full, 2);
    // The two empty containers already disagree (2×3 and 1×4) and the third holds a token, so the
    // grid is mixed without the changeable bit.
    ASSERT_EQ(refill_selection_attributes(table, 0, 1), 1);
    EXPECT_EQ(slot(ATTRIBUTE_CONTAINER_GRID).state, ATTRIBUTE_MIXED);

    // The grid is (columns, rows) here and (rows, columns) in the container.
    clear_figure(figure);
    FigureObject *box = container(nullptr, 0);
    change_container_grid(2, box, 3);
    ASSERT_EQ(refill_selection_attributes(table, 0, 1), 1);
    AttributeValue grid = slot(ATTRIBUTE_CONTAINER_GRID);
    // ints[0] is the column count and ints[1] the row count.
    EXPECT_EQ(grid.ints[0], 3);
    EXPECT_EQ(grid.ints[1], 2);
    grid.ints[0] = 4;
    grid.ints[1] = 1;
    // Applying columns 4 and rows 1 swaps them back into the container's rows-then-columns fields.
    ASSERT_EQ(apply_selection_attribute(table, &grid), 1);
    EXPECT_EQ(get_container_data(box)->grid_rows, 1);
    EXPECT_EQ(get_container_data(box)->grid_columns, 4);
}

// Every token point takes classes and properties, also a plain point as the
// point tool leaves it; a point that other objects are built on is no token.
TEST_F(SelectionAttributesTest, TokenPropertiesReachEveryTokenPoint) {
    // A point counts as a token unless another object is built on it. A token shows the properties
    // slot as single and takes a class string applied to the selection; a support point shows
    // state 0 and takes nothing.
    struct Case {
        const char *name;
        int dependant;   // 0 none, 1 a segment built on it
        int token;
    };
    const Case cases[] = {
        {"plain point", 0, 1},
        {"point under a segment", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        FigureObject *p = point();
        if (c.dependant)
            joined(make_test_object(figure->objects, KIND_LINE_SEGMENT_BY_TWO_POINTS, {p, point(0)}), 0);
        ASSERT_EQ(refill_selection_attributes(table, 0, 1), 1);
        AttributeValue value;
        zero_block(sizeof value, &value);
        value.id = ATTRIBUTE_TOKEN_PROPERTIES;
        // Read directly rather than through slot, so the return value is not checked and a state
        // of 0 is allowed.
        get_selection_attribute(&value, table);
        EXPECT_EQ(value.state, c.token ? SINGLE : 0);
        release_block(value.text);
        // attribute() leaves type at 0, so the request is marked as text explicitly.
        AttributeValue classes = attribute(ATTRIBUTE_TOKEN_PROPERTIES, 0, "class=\"red\"");
        classes.type = ATTRIBUTE_TEXT;
        apply_selection_attribute(table, &classes);
        // For a token the parsed class ends up as at least one property on the point; otherwise
        // properties stays null or empty.
        EXPECT_EQ(p->properties != nullptr && p->properties->count > 0, c.token == 1);
    }
}

// A question's font is kept as a face, a size and a style string of names joined by "|". After
// init the face reads Arial and the size 18, and "bold" reads as bold on and italic off.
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
    // Cases apply in order, each on top of the previous one. The rebuilt string always lists bold,
    // italic, underline in that order, whatever order they were turned on in, and drops a name
    // that is turned off.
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
        // Each style change returns 1 with only the question selected.
        ASSERT_EQ(apply_selection_attribute(table, &value), 1);
        EXPECT_STREQ(get_mcq_data(mcq)->font_style.data, c.style);
        // The answers take the question's font with it.
        for (int i = 0; i < get_mcq_data(mcq)->response_count; ++i)
            EXPECT_STREQ(get_mcq_data(mcq)->responses[i].font_style.data, c.style) << "answer " << i;
    }
    // The size goes to the question and to every answer.
    AttributeValue size;
    zero_block(sizeof size, &size);
    size.id = ATTRIBUTE_FONT_SIZE;
    size.int_value = 12;
    ASSERT_EQ(apply_selection_attribute(table, &size), 1);
    const McqData *question = get_mcq_data(mcq);
    EXPECT_EQ(question->font_size, 12);
    // Makes sure the answer loop below checks at least one answer.
    ASSERT_GT(question->response_count, 0);
    for (int i = 0; i < question->response_count; ++i) EXPECT_EQ(question->responses[i].font_size, 12) << "answer " << i;
}

// ---------------------------------------------------------------------------
// Colour and font of texts, in their markup.

TEST(MarkupAttributes, ReadTheWholeTextOrMixed) {
    // HALF_BOLD is bold on its second character only. TWO_FONTS spells one face in two cases and
    // uses two sizes.
    const char *const ARIAL_AB = "<FONT face=\"Arial\" size=\"18\"><B>ab</B></FONT>";
    const char *const HALF_BOLD = "<FONT face=\"Arial\" size=\"18\">a<B>b</B></FONT>";
    const char *const TWO_FONTS = "<FONT face=\"Arial\" size=\"12\">a</FONT><FONT face=\"arial\" size=\"14\">b</FONT>";
    const char *const RED_AB = "<FC color=\"255 0 0 255\">ab</FC>";
    struct Case {
        const char *markup;
        int id;
        int state;   // 0: the text says nothing of the attribute
        int int_value;
        const char *face;
        Rgba color;
    };
    // Reading covers every character. A mixed state reports the first character's value:
    // "<B>a</B>b" is mixed with bold 1, HALF_BOLD mixed with 0. Characters outside any FONT do not
    // count against a font, and with nested fonts the innermost one applies. An empty font still
    // reports its face. Plain characters count as black and not bold, so an explicit black run
    // next to them is single. The pen size is not read from markup, so it reports state 0.
    const Case cases[] = {
        {"plain", ATTRIBUTE_PEN_COLOR, SINGLE, 0, nullptr, BLACK},
        {"plain", ATTRIBUTE_FONT_FACE, 0, 0, nullptr, BLACK},
        {"plain", ATTRIBUTE_FONT_SIZE, 0, 0, nullptr, BLACK},
        {"plain", ATTRIBUTE_BOLD, SINGLE, 0, nullptr, BLACK},
        {ARIAL_AB, ATTRIBUTE_PEN_COLOR, SINGLE, 0, nullptr, BLACK},
        {ARIAL_AB, ATTRIBUTE_FONT_FACE, SINGLE, 0, "Arial", BLACK},
        {ARIAL_AB, ATTRIBUTE_FONT_SIZE, SINGLE, 18, nullptr, BLACK},
        {ARIAL_AB, ATTRIBUTE_BOLD, SINGLE, 1, nullptr, BLACK},
        {ARIAL_AB, ATTRIBUTE_ITALIC, SINGLE, 0, nullptr, BLACK},
        {ARIAL_AB, ATTRIBUTE_UNDERLINE, SINGLE, 0, nullptr, BLACK},
        {HALF_BOLD, ATTRIBUTE_BOLD, MIXED, 0, nullptr, BLACK},
        {HALF_BOLD, ATTRIBUTE_FONT_SIZE, SINGLE, 18, nullptr, BLACK},
        {"<B>a</B>b", ATTRIBUTE_BOLD, MIXED, 1, nullptr, BLACK},
        // Two runs that together cover every character.
        {"<B>a</B><B>b</B>", ATTRIBUTE_BOLD, SINGLE, 1, nullptr, BLACK},
        {"<I><U>a&amp;b</U></I>", ATTRIBUTE_ITALIC, SINGLE, 1, nullptr, BLACK},
        {"<I><U>a&amp;b</U></I>", ATTRIBUTE_UNDERLINE, SINGLE, 1, nullptr, BLACK},
        {"<I>a</I><U>b</U>", ATTRIBUTE_UNDERLINE, MIXED, 0, nullptr, BLACK},
        {TWO_FONTS, ATTRIBUTE_FONT_FACE, SINGLE, 0, "Arial", BLACK},
        {TWO_FONTS, ATTRIBUTE_FONT_SIZE, MIXED, 12, nullptr, BLACK},
        {"<FONT face=\"Arial\" size=\"12\"><FONT face=\"Times\" size=\"9\">ab</FONT></FONT>",
         ATTRIBUTE_FONT_FACE, SINGLE, 0, "Times", BLACK},
        {"<FONT face=\"Times\" size=\"12\">a</FONT>b", ATTRIBUTE_FONT_SIZE, SINGLE, 12, nullptr, BLACK},
        {"<FONT face=\"Times\" size=\"12\"></FONT>", ATTRIBUTE_FONT_FACE, SINGLE, 0, "Times", BLACK},
        {RED_AB, ATTRIBUTE_PEN_COLOR, SINGLE, 0, nullptr, RED},
        {RED_AB, ATTRIBUTE_BOLD, SINGLE, 0, nullptr, BLACK},
        {"a<FC color=\"255 0 0 255\">b</FC>", ATTRIBUTE_PEN_COLOR, MIXED, 0, nullptr, BLACK},
        {"<FC color=\"0 0 255 255\">a</FC><FC color=\"255 0 0 255\">b</FC>", ATTRIBUTE_PEN_COLOR, MIXED, 0,
         nullptr, BLACK},
        // Differing colours show black at the first character's opacity.
        {"<FC color=\"255 0 0 128\">a</FC><FC color=\"0 0 255 128\">b</FC>", ATTRIBUTE_PEN_COLOR, MIXED, 0,
         nullptr, {0, 0, 0, 128 / 255.0}},
        {"<FC color=\"255 0 0 255\"><FC color=\"0 0 255 255\">ab</FC></FC>", ATTRIBUTE_PEN_COLOR, SINGLE, 0,
         nullptr, BLUE},
        {"a<FC color=\"0 0 0 255\">b</FC>", ATTRIBUTE_PEN_COLOR, SINGLE, 0, nullptr, BLACK},
        {"\xF0\x9F\x98\x80<B>\xF0\x9F\x98\x80</B>", ATTRIBUTE_BOLD, MIXED, 0, nullptr, BLACK},
        {"<B>ab</B>", ATTRIBUTE_PEN_SIZE, 0, 0, nullptr, BLACK},
    };
    // A read that finds nothing must return 0 and leave the -7 and the null text untouched.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.markup) + " id " + std::to_string(c.id));
        AttributeValue value = attribute(c.id, -7);
        ASSERT_EQ(read_markup_attribute(c.markup, c.id, &value), c.state ? 1 : 0);
        EXPECT_EQ(value.state, c.state);
        EXPECT_EQ(value.id, c.id);
        if (!c.state) {
            EXPECT_EQ(value.int_value, -7);
            EXPECT_EQ(value.text, nullptr);
        } else if (c.id == ATTRIBUTE_FONT_FACE) {
            EXPECT_STREQ(value.text, c.face);
        } else if (c.id == ATTRIBUTE_PEN_COLOR) {
            // Exact equality: a stored 255 must read as 1 and 128 as exactly 128/255.0.
            EXPECT_EQ(value.color[0], c.color.r);
            EXPECT_EQ(value.color[1], c.color.g);
            EXPECT_EQ(value.color[2], c.color.b);
            EXPECT_EQ(value.color[3], c.color.a);
        } else {
            EXPECT_EQ(value.int_value, c.int_value);
        }
        release_block(value.text);
    }
}

// Font names are told apart without case in ASCII whatever the process's
// locale: under Turkish rules "I" lowers to a dotless i, so "COMIC" and
// "Comic" differed and one face in two spellings showed as mixed.
TEST(MarkupAttributes, FontFacesMatchWithoutCaseInAnyLocale) {
    // The string setlocale returns can be overwritten by the next setlocale call, so it is copied
    // before the locale is switched.
    const char *previous = setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // Both common spellings of the Turkish UTF-8 locale are tried. When neither is installed the
    // test skips, and the locale has not been changed.
    if (!setlocale(LC_ALL, "tr_TR.UTF-8") && !setlocale(LC_ALL, "tr_TR.utf8"))
        GTEST_SKIP() << "tr_TR.UTF-8 locale not installed";
    const char *const markup =
        "<FONT face=\"COMIC SANS MS\" size=\"12\">a</FONT><FONT face=\"Comic Sans MS\" size=\"12\">b</FONT>";
    AttributeValue value;
    zero_block(sizeof value, &value);
    value.id = ATTRIBUTE_FONT_FACE;
    EXPECT_EQ(read_markup_attribute(markup, ATTRIBUTE_FONT_FACE, &value), 1);
    EXPECT_EQ(value.state, SINGLE);
    release_block(value.text);
    // Restores the saved locale so later tests do not run under Turkish case rules. The EXPECTs
    // above do not return early, so this line is always reached.
    setlocale(LC_ALL, saved.c_str());
}

// A stored value covers the whole text, and reading it back gives a single state with the same
// value. Bold wraps everything inside the FONT, the REF run included; turning it off removes the B
// tags. Underline 2 counts as on and reads back as 1. A new colour replaces every colour run with
// one run. Components are clamped and truncated to bytes: 0.5 × 255 = 127.5 becomes 127, 2 becomes
// 255 and -1 becomes 0. A face or size changes every FONT tag and keeps the other field. An empty
// text gets an empty colour run.
TEST(MarkupAttributes, StoredValuesCoverTheWholeTextAndReadBack) {
    const char *const FONTED = "<FONT face=\"Arial\" size=\"18\">a<B>b</B><REF ref=\"3\">-</REF></FONT>";
    struct Case {
        const char *name;
        const char *markup;
        AttributeValue value;
        const char *stored;
    };
    const Case cases[] = {
        {"bold over part", FONTED, attribute(ATTRIBUTE_BOLD, 1),
         "<FONT face=\"Arial\" size=\"18\"><B>ab<REF ref=\"3\">-</REF></B></FONT>"},
        {"bold off", FONTED, attribute(ATTRIBUTE_BOLD, 0),
         "<FONT face=\"Arial\" size=\"18\">ab<REF ref=\"3\">-</REF></FONT>"},
        {"italic", "a&lt;b", attribute(ATTRIBUTE_ITALIC, 1), "<I>a&lt;b</I>"},
        {"underline", "<U>a</U>b", attribute(ATTRIBUTE_UNDERLINE, 2), "<U>ab</U>"},
        {"colour", "a<FC color=\"0 0 255 255\">b</FC>", attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, RED),
         "<FC color=\"255 0 0 255\">ab</FC>"},
        {"colour truncated and clamped", "ab", attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, {0.5, 2, -1, 1}),
         "<FC color=\"127 255 0 255\">ab</FC>"},
        {"face of every font", "<FONT face=\"Arial\" size=\"12\">a</FONT><FONT face=\"Arial\" size=\"14\">b</FONT>",
         attribute(ATTRIBUTE_FONT_FACE, 0, "Times"),
         "<FONT face=\"Times\" size=\"12\">a</FONT><FONT face=\"Times\" size=\"14\">b</FONT>"},
        {"size of every font", "<FONT face=\"Arial\" size=\"12\">a</FONT><FONT face=\"Times\" size=\"14\">b</FONT>",
         attribute(ATTRIBUTE_FONT_SIZE, 30),
         "<FONT face=\"Arial\" size=\"30\">a</FONT><FONT face=\"Times\" size=\"30\">b</FONT>"},
        {"colour of an empty text", "<FONT face=\"Arial\" size=\"18\"></FONT>",
         attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, BLUE),
         "<FONT face=\"Arial\" size=\"18\"><FC color=\"0 0 255 255\"></FC></FONT>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Markup markup(c.markup);
        // Storing returns 1, with markup.text possibly now pointing at a new block.
        ASSERT_EQ(store_markup_attribute(&markup.text, &c.value), 1);
        EXPECT_STREQ(markup.text, c.stored);
        AttributeValue back = attribute(c.value.id);
        ASSERT_EQ(read_markup_attribute(markup.text, c.value.id, &back), 1);
        EXPECT_EQ(back.state, SINGLE);
        if (c.value.id == ATTRIBUTE_FONT_FACE) {
            EXPECT_STREQ(back.text, c.value.text);
        } else if (c.value.id == ATTRIBUTE_PEN_COLOR) {
            for (int i = 0; i < 4; ++i) {
                // Applies the same clamp as storing. The one-byte tolerance absorbs truncation:
                // 127/255 = 0.498 is within 1/255 of 0.5.
                const double clamped = c.value.color[i] < 0 ? 0 : c.value.color[i] > 1 ? 1 : c.value.color[i];
                EXPECT_NEAR(back.color[i], clamped, 1.0 / 255) << i;
            }
        } else if (c.value.id == ATTRIBUTE_FONT_SIZE) {
            EXPECT_EQ(back.int_value, c.value.int_value);
        } else {
            // Bold, italic and underline read back as 0 or 1, whatever non-zero value was stored.
            EXPECT_EQ(back.int_value, c.value.int_value != 0 ? 1 : 0);
        }
        release_block(back.text);
    }
}

TEST(MarkupAttributes, RefusedValuesAndDamagedMarkupLeaveTheTextAlone) {
    struct Case {
        const char *name;
        const char *markup;
        AttributeValue value;
    };
    const char *const ARIAL_A = "<FONT face=\"Arial\" size=\"18\">a</FONT>";
    // Each case must be refused with 0 and leave the pointer and the text as they were. The cases
    // are markup that cannot be parsed (an unclosed tag or entity, an unaccepted tag, attributes
    // in the wrong order), a face with a quote or an empty face, size 0, and the fill colour,
    // which is not kept in markup.
    const Case cases[] = {
        {"unclosed tag", "<FONT face=\"Arial\" size=\"18\">a<B", attribute(ATTRIBUTE_BOLD, 1)},
        {"unclosed entity", "a&amp b", attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, RED)},
        {"rejected tag", "a<br>b", attribute(ATTRIBUTE_FONT_SIZE, 12)},
        {"face out of order", "<FONT size=\"18\" face=\"Arial\">a</FONT>", attribute(ATTRIBUTE_FONT_FACE, 0, "Times")},
        {"face with a quote", ARIAL_A, attribute(ATTRIBUTE_FONT_FACE, 0, "Ti\"mes")},
        {"no face", ARIAL_A, attribute(ATTRIBUTE_FONT_FACE, 0, "")},
        {"size 0", ARIAL_A, attribute(ATTRIBUTE_FONT_SIZE, 0)},
        {"not a text attribute", "<B>a</B>", attribute(ATTRIBUTE_FILL_COLOR, 0, nullptr, RED)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Markup markup(c.markup);
        char *held = markup.text;
        EXPECT_EQ(store_markup_attribute(&markup.text, &c.value), 0);
        // Comparing pointers checks that no new block was put in place of the caller's.
        EXPECT_EQ(markup.text, held);
        EXPECT_STREQ(markup.text, c.markup);
    }
    // The same damaged markups, plus an empty tag, give 0 on every read and leave the target
    // untouched.
    for (const char *damaged : {"<FONT face=\"Arial\" size=\"18\">a<B", "a&amp b", "a<br>b", "<>"}) {
        for (int id : {ATTRIBUTE_PEN_COLOR, ATTRIBUTE_FONT_FACE, ATTRIBUTE_FONT_SIZE, ATTRIBUTE_BOLD,
                       ATTRIBUTE_ITALIC, ATTRIBUTE_UNDERLINE}) {
            SCOPED_TRACE(std::string(damaged) + " id " + std::to_string(id));
            AttributeValue value = attribute(id, -7);
            EXPECT_EQ(read_markup_attribute(damaged, id, &value), 0);
            EXPECT_EQ(value.state, 0);
            EXPECT_EQ(value.int_value, -7);
            EXPECT_EQ(value.text, nullptr);
        }
    }
}

TEST(MarkupAttributes, RunningOutOfMemoryChangesNothing) {
    const char *const MARKUP =
        "<FONT face=\"Arial\" size=\"18\">a<B>b</B><FC color=\"0 0 255 255\">c</FC><REF ref=\"2\">-</REF></FONT>";
    // For each value, allocations are made to fail after a growing budget until both store and
    // read succeed. Every failure must leave the markup, its pointer and the read target exactly
    // as before. Every success must match the unbudgeted result.
    const AttributeValue values[] = {
        attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, RED), attribute(ATTRIBUTE_FONT_FACE, 0, "Times"),
        attribute(ATTRIBUTE_FONT_SIZE, 24),              attribute(ATTRIBUTE_BOLD, 1),
        attribute(ATTRIBUTE_ITALIC, 1),                  attribute(ATTRIBUTE_UNDERLINE, 0),
    };
    for (const AttributeValue &value : values) {
        Markup expected(MARKUP);
        // The expected markup and read are taken without a budget. The read is of the original
        // MARKUP, the same text the budgeted read uses.
        ASSERT_EQ(store_markup_attribute(&expected.text, &value), 1);
        AttributeValue expected_read = attribute(value.id, -7);
        ASSERT_EQ(read_markup_attribute(MARKUP, value.id, &expected_read), 1);
        for (long budget = 0;; ++budget) {
            SCOPED_TRACE("id " + std::to_string(value.id) + " budget " + std::to_string(budget));
            // Caps the loop so a call that never succeeds ends the test instead of looping
            // forever.
            ASSERT_LT(budget, 1000);
            Markup markup(MARKUP);
            char *held = markup.text;
            AttributeValue read = attribute(value.id, -7);
            // The countdown covers only the two calls under test; -1 turns it off before the
            // checks allocate anything.
            set_allocation_failure_countdown(budget);
            int stored = store_markup_attribute(&markup.text, &value);
            int was_read = read_markup_attribute(MARKUP, value.id, &read);
            set_allocation_failure_countdown(-1);
            if (!was_read) {
                EXPECT_EQ(read.state, 0);
                EXPECT_EQ(read.int_value, -7);
                EXPECT_EQ(read.text, nullptr);
            } else {
                EXPECT_EQ(read.state, expected_read.state);
                EXPECT_EQ(read.int_value, expected_read.int_value);
                // Only blue is compared for colour. For the other ids both values hold the 0 that
                // attribute() started them with.
                EXPECT_EQ(read.color[2], expected_read.color[2]);
                if (value.id == ATTRIBUTE_FONT_FACE) {
                    EXPECT_STREQ(read.text, expected_read.text);
                }
            }
            release_block(read.text);
            if (!stored) {
                EXPECT_EQ(markup.text, held);
                EXPECT_STREQ(markup.text, MARKUP);
                // A failed store says nothing about a larger budget, so the search goes on.
                continue;
            }
            EXPECT_STREQ(markup.text, expected.text);
            // Stops only when the read has also succeeded, so a budget that is enough for the
            // store but not for the read keeps the loop going.
            if (was_read) break;
        }
        release_block(expected_read.text);
    }
}

TEST_F(SelectionAttributesTest, TextsShowAndTakeTheirMarkupAttributes) {
    // Either order of a plain text and a red one is mixed.
    for (int red_first : {1, 0}) {
        SCOPED_TRACE(red_first);
        clear_figure(figure);
        if (red_first) text("<FC color=\"255 0 0 255\">red</FC>");
        text("plain");
        if (!red_first) text("<FC color=\"255 0 0 255\">red</FC>");
        ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
        EXPECT_EQ(slot(ATTRIBUTE_PEN_COLOR).state, MIXED);
    }

    clear_figure(figure);
    // The text is partly bold and the segment has no font, so bold reads mixed. The size still
    // shows the text's 18.
    FigureObject *t = text("<FONT face=\"Arial\" size=\"18\"><B>a</B>bc</FONT>");
    FigureObject *s = segment(BLUE);
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    EXPECT_EQ(slot(ATTRIBUTE_BOLD).state, MIXED);
    EXPECT_EQ(slot(ATTRIBUTE_FONT_SIZE).int_value, 18);
    AttributeValue bold = attribute(ATTRIBUTE_BOLD, 1);
    // The text still takes bold over all of its characters even though apply returns 0.
    EXPECT_EQ(apply_selection_attribute(table, &bold), 0);   // the segment has no font
    EXPECT_STREQ(get_text_data(t)->markup, "<FONT face=\"Arial\" size=\"18\"><B>abc</B></FONT>");

    // Red goes into the text's markup as a run around its contents inside the FONT, and into both
    // pen colours.
    AttributeValue red = attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, RED);
    ASSERT_EQ(apply_selection_attribute(table, &red), 1);
    EXPECT_STREQ(get_text_data(t)->markup,
                 "<FONT face=\"Arial\" size=\"18\"><FC color=\"255 0 0 255\"><B>abc</B></FC></FONT>");
    EXPECT_DOUBLE_EQ(pen(s).r, 1);
    EXPECT_DOUBLE_EQ(pen(t).r, 1);
    // A new refill sees the stored values: one colour, and bold over the whole text.
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    AttributeValue shown = slot(ATTRIBUTE_PEN_COLOR);
    EXPECT_EQ(shown.state, SINGLE);
    EXPECT_EQ(shown.color[0], 1);
    EXPECT_EQ(slot(ATTRIBUTE_BOLD).state, SINGLE);
}

// An opacity alone: each object keeps its own colour, a text each of its
// colour runs, and a text without any its pen colour, in which it is drawn.
TEST_F(SelectionAttributesTest, AnOpacityAloneKeepsEveryObjectsColour) {
    // The plain text has no colour run, so its pen colour (green 0.6) is the colour its opacity
    // applies to.
    FigureObject *red = segment(RED);
    FigureObject *blue = circle(BLUE);
    FigureObject *runs = text("<FC color=\"255 0 0 255\">a</FC><FC color=\"0 0 255 128\">b</FC>");
    FigureObject *plain = text("<FONT face=\"Arial\" size=\"18\">c</FONT>");
    paint(plain, {0, 0.6, 0, 1});
    // With COLOR_KEEP_RGB set, only the alpha 0.4 is used; the grey is ignored.
    AttributeValue opacity = attribute(ATTRIBUTE_PEN_COLOR, 0, nullptr, {0.3, 0.3, 0.3, 0.4});
    opacity.ints[COLOR_KEEP_RGB] = 1;
    ASSERT_EQ(apply_selection_attribute(table, &opacity), 1);
    const struct { FigureObject *object; Rgba expected; } kept[] = {
        {red, {1, 0, 0, 0.4}}, {blue, {0, 0, 1, 0.4}}, {plain, {0, 0.6, 0, 0.4}}};
    for (const auto &k : kept) {
        const Rgba now = pen(k.object);
        EXPECT_DOUBLE_EQ(k.expected.r, now.r);
        EXPECT_DOUBLE_EQ(k.expected.g, now.g);
        EXPECT_DOUBLE_EQ(k.expected.b, now.b);
        EXPECT_DOUBLE_EQ(k.expected.a, now.a);
    }
    // 0.4 × 255 = 102. Both runs keep their own red and blue, and the half-opaque run takes 102
    // too.
    EXPECT_STREQ("<FC color=\"255 0 0 102\">a</FC><FC color=\"0 0 255 102\">b</FC>", get_text_data(runs)->markup);
    // The plain text gains a colour run built from its pen colour: 0.6 × 255 = 153 for green, at
    // alpha 102.
    EXPECT_STREQ("<FONT face=\"Arial\" size=\"18\"><FC color=\"0 153 0 102\">c</FC></FONT>",
                 get_text_data(plain)->markup);

    // The fill as well (the segment takes none).
    StyleAttributes before;
    ASSERT_TRUE(get_object_style(blue, figure, &before));
    AttributeValue fill = attribute(ATTRIBUTE_FILL_COLOR, 0, nullptr, {1, 1, 1, 0.25});
    fill.ints[COLOR_KEEP_RGB] = 1;
    // Applying the fill returns 0 because the segment takes no fill. The circle keeps its fill
    // colour and only its alpha becomes 0.25.
    EXPECT_EQ(apply_selection_attribute(table, &fill), 0);
    StyleAttributes after;
    ASSERT_TRUE(get_object_style(blue, figure, &after));
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(before.fill_color[i], after.fill_color[i]) << i;
    EXPECT_DOUBLE_EQ(0.25, after.fill_color[3]);
}

// A text without a colour run is drawn in its pen colour (a text made while
// the text tool's pen colour was red): that is the colour it shows.
TEST_F(SelectionAttributesTest, ATextWithoutAColourRunShowsItsPenColour) {
    // No colour run in the markup, so the red pen colour is what the selection shows.
    FigureObject *plain = text("<FONT face=\"Arial\" size=\"18\">abc</FONT>");
    paint(plain, RED);
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    AttributeValue shown = slot(ATTRIBUTE_PEN_COLOR);
    EXPECT_EQ(shown.state, SINGLE);
    EXPECT_EQ(shown.color[0], 1);
    EXPECT_EQ(shown.color[1], 0);
    EXPECT_EQ(shown.color[3], 1);

    // Next to a text coloured red by its markup: one colour.
    text("<FC color=\"255 0 0 255\">red</FC>");
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    EXPECT_EQ(slot(ATTRIBUTE_PEN_COLOR).state, SINGLE);
    // Next to a segment of that red as a saved document keeps it: one colour.
    segment({1, 0, 0, 0.999999});
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    EXPECT_EQ(slot(ATTRIBUTE_PEN_COLOR).state, SINGLE);
    // Next to a blue segment: mixed.
    segment(BLUE);
    ASSERT_EQ(refill_selection_attributes(table, 1, 0), 1);
    EXPECT_EQ(slot(ATTRIBUTE_PEN_COLOR).state, MIXED);
}

}  // namespace

// A text zone whose font changes is laid out again in its box and takes the
// host's wraps; a free text is not laid out.
TEST_F(SelectionAttributesTest, AZoneWrapsAgainAfterItsFontChanges) {
    // The fake host stands in for the text editor. Its fit calls are recorded, and it returns the
    // markup set in stored_markup.
    FakeTextHost host;
    install_fake_text_slots(&host);
    figure->text_editor = &host.table;
    FigureObject *zone = joined(create_text_zone(figure->objects));
    ASSERT_EQ(1, change_text_content(zone, "<FONT face=\"Arial\" size=\"18\">abc def</FONT>"));
    // The zone gets a fixed size before the font changes; its width 4 is checked at the end.
    ASSERT_EQ(1, change_text_size(zone, 4, 2));
    FigureObject *free_text = text("<FONT face=\"Arial\" size=\"18\">ghi</FONT>");
    // This is what the fake host hands back from fitting, with a wrap mark it inserted. The zone
    // must end up holding exactly this markup.
    host.stored_markup = "<FONT face=\"Arial\" size=\"36\">abc <wr/>def</FONT>";
    AttributeValue size = attribute(ATTRIBUTE_FONT_SIZE, 36);
    ASSERT_EQ(1, apply_selection_attribute(table, &size));
    EXPECT_STREQ(host.stored_markup.c_str(), get_text_data(zone)->markup);
    // The free text only has its size changed in its markup and is not sent to the host.
    EXPECT_STREQ("<FONT face=\"Arial\" size=\"36\">ghi</FONT>", get_text_data(free_text)->markup);
    const std::vector<FakeTextCall> fits = fake_calls(host, "fit");
    // Exactly one fit call, for the zone, given its plain characters and marked as a text zone.
    ASSERT_EQ(1u, fits.size());
    EXPECT_EQ("abc def", fits[0].text);
    EXPECT_TRUE(fits[0].context.text_zone);
    double width = 0, height = 0;
    ASSERT_EQ(1, query_text_size(&height, zone, &width));
    EXPECT_DOUBLE_EQ(4, width) << "the zone keeps its size";
    // The host is a local of this body and is gone before TearDown frees the figure, so the
    // figure's pointer to it is cleared here.
    figure->text_editor = nullptr;
}
