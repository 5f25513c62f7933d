// Tool families, buttons under a tool, interiors, upright objects, glued
// texts, default locks and the user-change counters of the undo history.
#include "core/model/behaviour_predicates.h"

#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/objects/number_objects.h"
#include "core/tools/tool_state.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

class BehaviourTest : public ::testing::Test {
protected:
    // Fatal assertions in SetUp stop the test body from running, so every test may use figure
    // without checking it for null.
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
    }
    void TearDown() override { free_figure(&figure); }
    // Creates an object of the given kind with the given parents in the figure's object list and
    // binds it to the figure. It reserves 512 bytes beyond FigureObject so that kind-specific
    // payload read through get_object_payload and get_number_data has room. An empty parent list
    // passes null rather than the vector's data pointer. EXPECT is used instead of ASSERT because
    // gtest's ASSERT macros only work in functions returning void.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure);
        return object;
    }
    // Builds a free symbolic number with a name and a value; both store calls must report 1. The
    // counter tests below find their counters through the name "object_user_change".
    FigureObject *named_number(const char *name, double value) {
        FigureObject *number = make(KIND_NUMBER_FREE_SYMBOLIC);
        EXPECT_EQ(1, store_symbolic_number_name(number, name));
        NumberValue v = {};
        v.value = value;
        EXPECT_EQ(1, store_symbolic_number_value(number, &v));
        return number;
    }
    // The build code is written into the payload after creation, so the number is a built number
    // of that kind over the given parents.
    FigureObject *built_number(int build_code, std::vector<FigureObject *> parents) {
        FigureObject *number = make(KIND_NUMBER_BUILT, parents);
        static_cast<BuiltNumberData *>(get_object_payload(number))->build_code = build_code;
        return number;
    }
    // Swaps in a zero-filled style, so every style field other than filled and the fourth
    // fill-colour component is zero. The fourth component is the alpha that the pickability
    // thresholds below read.
    void give_style(FigureObject *object, int filled, double fill_alpha) {
        object->style = static_cast<StoredStyle *>(alloc_zeroed_block(sizeof(StoredStyle)));
        ASSERT_NE(nullptr, object->style);
        object->style->filled = filled;
        object->style->fill_color[3] = fill_alpha;
    }
    // Reads the number's current value straight from its number data, with no re-evaluation.
    double value_of(FigureObject *number) { return get_number_data(number)->value; }
    // Fresh for every test; objects made through the helpers are never freed one by one, only the
    // figure in TearDown.
    Figure *figure = nullptr;
};

// For each tool number, the names of all family predicates that answer true are joined into one
// string. The expected string therefore shows exactly which predicates hold, and an empty one
// means none do. Neighbouring numbers such as 3/4, 13/14, 23/24, 28/29 and 32/33 pin down where
// each family's range starts and ends; 34 and 99 belong to no family.
TEST_F(BehaviourTest, ToolFamilies) {
    struct Case { int tool; const char *families; } cases[] = {
        {1, "pointer"}, {2, "delete"}, {3, "delete"}, {4, "choose"}, {13, "choose"}, {14, "state"},
        {23, "state"}, {24, "free"}, {28, "free"}, {29, "style"}, {32, "style"}, {33, "calculator"},
        {34, ""}, {99, ""},
    };
    for (const Case &c : cases) {
        figure->current_tool = c.tool;
        std::string got;
        if (is_pointer_tool(figure)) got += "pointer";
        if (is_delete_tool(figure)) got += "delete";
        if (is_choose_tool(figure)) got += "choose";
        if (is_state_tool(figure)) got += "state";
        if (is_free_object_tool(figure)) got += "free";
        if (is_style_tool(figure)) got += "style";
        if (is_calculator_tool(figure)) got += "calculator";
        EXPECT_EQ(c.families, got) << "tool " << c.tool;
    }
    // A null figure gives 0 instead of a tool family.
    EXPECT_EQ(0, is_pointer_tool(nullptr));
    // With no tool family recorded in the tool state, nothing is in progress; a non-zero family
    // makes it so.
    EXPECT_EQ(0, is_tool_in_progress(figure));
    figure->tool_state->family = 9;  // the segment tool
    EXPECT_EQ(1, is_tool_in_progress(figure));
    figure->tool_state->family = 0;
}

// Three buttons differ in just one respect each: a text button, an icon button, and a text button
// that is edit-locked. Each table row gives the tool and media flag, and whether each of the three
// buttons counts as active under them.
TEST_F(BehaviourTest, ButtonsUnderEachTool) {
    FigureObject *text_button = make(KIND_BUTTON_TEXT);
    FigureObject *icon_button = make(KIND_BUTTON_ICON);
    FigureObject *locked_button = make(KIND_BUTTON_TEXT);
    set_object_edit_locked(figure, locked_button, 1);
    struct Case { int tool; int media_flag; int text, icon, locked; } cases[] = {
        {1, 0, 1, 1, 1},      // pointer
        {24, 0, 0, 1, 0},     // text tool: only icon buttons
        {26, 0, 1, 1, 1},     // free number tool: text buttons too
        {28, 0, 1, 1, 1},
        {15, 0, 0, 0, 1},     // mask unlocked: only the edit-locked button
        {3, 0, 0, 0, 1},
        {14, 0, 0, 0, 0},     // mask, locks and choose tools: never
        {16, 0, 0, 0, 0},
        {7, 0, 0, 0, 0},
        {20, 0, 1, 1, 1},     // a state tool
        {30, 0, 1, 1, 1},     // a style tool
        {33, 0, 1, 1, 1},
        {99, 1, 0, 0, 0},     // media tool with its flag
        {99, 0, 0, 0, 0},
        {60, 0, 0, 0, 0},     // a construction tool while nothing is in progress
    };
    // media_flag is set on every row, so the flag from the row before never carries over.
    for (const Case &c : cases) {
        figure->current_tool = c.tool;
        figure->tool_parameters.media_flag = c.media_flag;
        EXPECT_EQ(c.text, is_button_active_in_tool(text_button, figure)) << "tool " << c.tool;
        EXPECT_EQ(c.icon, is_button_active_in_tool(icon_button, figure)) << "tool " << c.tool;
        EXPECT_EQ(c.locked, is_button_active_in_tool(locked_button, figure)) << "tool " << c.tool;
    }
    // Under TOOL_RP_SQUARE with a tool family in progress, a text button counts as active.
    figure->current_tool = TOOL_RP_SQUARE;
    figure->tool_state->family = 9;  // the segment tool
    EXPECT_EQ(1, is_button_active_in_tool(text_button, figure));
    figure->tool_state->family = 0;
    // With the edit-lock mode off, the mask-unlocked tool leaves every button inactive.
    figure->current_tool = TOOL_MASK_UNLOCKED;
    figure->modes.edit_lock_active = 0;
    EXPECT_EQ(0, is_button_active_in_tool(locked_button, figure));
    // A free point, which is no button, is reported inactive as well.
    EXPECT_EQ(0, is_button_active_in_tool(make(KIND_POINT_FREE), figure));
}

// One polygon is taken through style, view and tangram settings. Filled with alpha 0.94, it is not
// pickable in the plain view, nor in the 3D view until it is marked tangram. The tangram mark
// stops helping once the 3D view is off. Raising alpha to 0.95 makes it pickable again, with the
// tangram mark still set. Making it unfilled takes that away.
TEST_F(BehaviourTest, PickableByInteriorThresholds) {
    FigureObject *polygon = make(KIND_POLYGON_BY_N_POINTS);
    EXPECT_EQ(0, has_filled_interior(polygon));  // the default style is not filled
    EXPECT_EQ(0, is_pickable_by_interior(polygon, figure));
    give_style(polygon, 1, 0.94);
    EXPECT_EQ(1, has_filled_interior(polygon));
    EXPECT_EQ(0, is_pickable_by_interior(polygon, figure));
    figure->view_3d = 1;
    EXPECT_EQ(0, is_pickable_by_interior(polygon, figure));
    set_object_tangram(figure, polygon, 1);
    EXPECT_EQ(1, is_pickable_by_interior(polygon, figure));
    figure->view_3d = 0;
    EXPECT_EQ(0, is_pickable_by_interior(polygon, figure));
    // The cut-off between pickable and not lies between alpha 0.94 and 0.95.
    polygon->style->fill_color[3] = 0.95;
    EXPECT_EQ(1, is_pickable_by_interior(polygon, figure));
    polygon->style->filled = 0;
    EXPECT_EQ(0, is_pickable_by_interior(polygon, figure));

    // Icon buttons and calculators are pickable by their interior even with an unfilled, almost
    // transparent style; a null object is not.
    FigureObject *button = make(KIND_BUTTON_ICON);
    give_style(button, 0, 0.1);
    EXPECT_EQ(1, is_pickable_by_interior(button, figure));
    EXPECT_EQ(1, is_pickable_by_interior(make(KIND_CALCULATOR), figure));
    EXPECT_EQ(0, is_pickable_by_interior(nullptr, figure));
}

// A glued text is made over each parent list in turn. Then its alignment and the four getters are
// checked. A getter returns 1 only when it finds its object, and writes that object, or null, into
// its out argument.
TEST_F(BehaviourTest, GluedTextsShowWhatTheirParentIs) {
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *slider = make(KIND_SLIDER);
    FigureObject *free_number = make(KIND_NUMBER_FREE);
    // The distance has the same point as both parents; the build code is what marks it as a
    // distance.
    FigureObject *distance = built_number(BUILD_NUMBER_BUILT_DISTANCE, {point, point});
    FigureObject *result = built_number(BUILD_NUMBER_BUILT_CALCULATOR_RESULT, {});
    FigureObject *expression = make(KIND_EXPRESSION);
    FigureObject *free_text = make(KIND_TEXT_FREE);

    // aligned is the expected result of is_screen_aligned_object. The other four columns are the
    // objects each getter should yield, where null means it returns something other than 1. The
    // table shows that a point's label is not screen-aligned while a text over a slider is. A
    // calculator result is a last number parent but not a displayed number. With a point and a
    // free number as parents, no label owner is found, yet the free number is the last number
    // parent.
    struct Case { const char *name; std::vector<FigureObject *> parents; int aligned; FigureObject *label, *number, *expr, *last; } cases[] = {
        {"label of a point", {point}, 0, point, nullptr, nullptr, nullptr},
        {"over a slider", {slider}, 1, slider, nullptr, nullptr, slider},
        {"free number", {free_number}, 1, nullptr, free_number, nullptr, free_number},
        {"distance", {distance}, 0, nullptr, distance, nullptr, distance},
        {"calculator result", {result}, 1, nullptr, nullptr, nullptr, result},
        {"expression", {expression}, 1, nullptr, nullptr, expression, nullptr},
        {"first parent a free text", {free_text, point}, 1, nullptr, nullptr, nullptr, nullptr},
        {"two parents", {point, free_number}, 0, nullptr, nullptr, nullptr, free_number},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *glued = make(KIND_TEXT_GLUE, c.parents);
        // out is set to a non-null object before each round, so a getter that finds nothing must
        // clear it to null itself.
        FigureObject *out = point;
        EXPECT_EQ(c.aligned, is_screen_aligned_object(glued));
        EXPECT_EQ(c.label != nullptr, get_label_owner(glued, &out) == 1);
        EXPECT_EQ(c.label, out);
        EXPECT_EQ(c.number != nullptr, get_displayed_number(glued, &out) == 1);
        EXPECT_EQ(c.number, out);
        EXPECT_EQ(c.expr != nullptr, get_displayed_expression(glued, &out) == 1);
        EXPECT_EQ(c.expr, out);
        EXPECT_EQ(c.last != nullptr, get_last_number_parent(glued, &out) == 1);
        EXPECT_EQ(c.last, out);
    }
    // Free texts, icon buttons, calculators and MCQ objects are screen-aligned by their kind
    // alone, with no parents.
    for (int kind : {KIND_TEXT_FREE, KIND_BUTTON_ICON, KIND_CALCULATOR, KIND_MCQ})
        EXPECT_EQ(1, is_screen_aligned_object(make(kind))) << kind;
    EXPECT_EQ(0, is_screen_aligned_object(point));
    FigureObject *out = point;
    EXPECT_EQ(0, get_label_owner(point, &out));  // not a glued text
    // The getter clears out even for an object that is not a glued text.
    EXPECT_EQ(nullptr, out);
}

TEST_F(BehaviourTest, NumbersAndGenericCommands) {
    FigureObject *number = make(KIND_NUMBER_FREE);
    // A condition result in the indeterminate state, and a free number with the boolean unit
    // class, both count as boolean numbers.
    FigureObject *condition = built_number(BUILD_NUMBER_BUILT_CONDITION_RESULT, {});
    get_number_data(condition)->state = NUMBER_INDETERMINATE;
    FigureObject *boolean = make(KIND_NUMBER_FREE);
    get_number_data(boolean)->unit_class = UNIT_CLASS_BOOLEAN;
    EXPECT_EQ(1, is_non_boolean_number(number));
    EXPECT_EQ(0, is_non_boolean_number(condition));
    EXPECT_EQ(0, is_non_boolean_number(boolean));
    EXPECT_EQ(1, is_number_value_valid(number));
    // The infinite state makes the value invalid, but the number stays non-boolean because it is
    // no condition result.
    get_number_data(number)->state = NUMBER_INFINITE;
    EXPECT_EQ(0, is_number_value_valid(number));
    EXPECT_EQ(1, is_non_boolean_number(number));  // state set, but not a condition

    // Only the plain free number takes a generic command; the boolean number, the text button and
    // the action do not.
    EXPECT_EQ(1, uses_generic_command(number));
    EXPECT_EQ(0, uses_generic_command(boolean));
    EXPECT_EQ(0, uses_generic_command(make(KIND_BUTTON_TEXT)));
    EXPECT_EQ(0, uses_generic_command(make(KIND_ACTION)));

    // A glued text without its own command reacts through the number it shows.
    FigureObject *glued = make(KIND_TEXT_GLUE, {number});
    // With no command on the shown number, running through the glued text returns 0. Once the
    // number has a command, the same call returns 1, and so does a call on the number itself.
    EXPECT_EQ(0, run_generic_command(glued, "onClick", 0));
    number->generic_command = duplicate_text("flash");
    EXPECT_EQ(1, run_generic_command(glued, "onClick", 0));
    EXPECT_EQ(1, run_generic_command(number, "onClick", 1));
    EXPECT_EQ(0, run_generic_command(boolean, "onClick", 0));
}

// Each object is given both lock flags first, so the zeros in the table show apply_default_locks
// taking a lock away as well as setting one. Among glued texts, the one over the "timer" number is
// move-locked while the one over a point is not. The one over a free number gets neither lock.
TEST_F(BehaviourTest, DefaultLocksByKind) {
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *timer = named_number("timer", 0);
    struct Case { const char *name; int kind; std::vector<FigureObject *> parents; int move_lock, edit_lock; } cases[] = {
        {"free text", KIND_TEXT_FREE, {}, 1, 1},
        {"label", KIND_TEXT_GLUE, {point}, 0, 1},
        {"timer display", KIND_TEXT_GLUE, {timer}, 1, 1},
        {"glued on two", KIND_TEXT_GLUE, {point, point}, 0, 1},
        {"glued on a free number", KIND_TEXT_GLUE, {make(KIND_NUMBER_FREE)}, 0, 0},
        {"text zone", KIND_TEXT_FREE_TEXT_ZONE, {}, 1, 0},
        {"slider", KIND_SLIDER, {}, 1, 1},
        {"image", KIND_MEDIA_FREE, {}, 1, 1},
        {"segment", KIND_LINE_SEGMENT_BY_TWO_POINTS, {point, point}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *object = make(c.kind, c.parents);
        set_object_flags(figure, object, 1, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
        ASSERT_EQ(1, apply_default_locks(figure, object));
        EXPECT_EQ(c.move_lock, is_object_move_locked(figure, object));
        EXPECT_EQ(c.edit_lock, is_object_edit_locked(figure, object));
    }
    // With auto-lock off, apply_default_locks returns 0 and a new free text stays free to move.
    figure->modes.auto_lock = 0;
    FigureObject *text = make(KIND_TEXT_FREE);
    EXPECT_EQ(0, apply_default_locks(figure, text));
    EXPECT_EQ(0, is_object_move_locked(figure, text));
}

// A free point is animatable and a segment is not. Once the segment is marked uniform, its free
// parent point stops being animatable too.
TEST_F(BehaviourTest, AnimatableObjects) {
    FigureObject *free_point = make(KIND_POINT_FREE);
    FigureObject *other = make(KIND_POINT_FREE);
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {free_point, other});
    EXPECT_EQ(1, is_object_animatable(figure, free_point));
    EXPECT_EQ(0, is_object_animatable(figure, segment));
    set_object_flags(figure, segment, 1, STATE_UNIFORM);
    EXPECT_EQ(0, is_object_animatable(figure, free_point));  // moves only with its block
    set_object_move_locked(figure, other, 1);
    EXPECT_EQ(0, is_object_animatable(figure, other));
}

// A counter a script set to a value one decimal would round is kept aside
// (around an undo) with the digits that read it back.
TEST_F(BehaviourTest, UserChangeCountersReadBackExactly) {
    // The counter is linked to the point whose changes it counts, and it is written under id 12.
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *counter = named_number("object_user_change", 0.0);
    ASSERT_EQ(LINK_ADDED, add_object_link(counter, point, nullptr));
    counter->id = 12;
    // Short decimals, a third that needs every digit, a tiny value, huge values and negatives are
    // each written and then read back. Each must compare exactly equal to the value set.
    for (double value : {3.0, 7.5, 2.25, 1.0 / 3.0, -0.05, 1e-300, 123456789.125, -1e300}) {
        SCOPED_TRACE(value);
        // Mode 0 replaces the value. After a round restores 3.0, setting 7.5 must give 7.5, not
        // 10.5.
        ASSERT_EQ(1, adjust_number_value(counter, 0, value));
        char *text = nullptr;
        ASSERT_EQ(1, write_user_change_counters(&text, figure));
        ASSERT_NE(nullptr, text);
        // The counter is overwritten with 42 before reading, so only the read can bring the value
        // back.
        ASSERT_EQ(1, adjust_number_value(counter, 0, 42.0));
        EXPECT_EQ(1, read_user_change_counters(text, figure)) << text;
        EXPECT_EQ(value, value_of(counter)) << text;
        // A whole number is written with one decimal, as "(id,value)".
        if (value == 3.0) {
            EXPECT_STREQ("(12,3.0)", text) << "whole and tenths stay as they were written";
        }
        release_core_text(text);
    }
}

// Counters linked to the objects whose changes they count, written under a
// locale with a decimal comma.
TEST_F(BehaviourTest, UserChangeCountersAreWrittenInTheCLocale) {
    // The guard restores LC_NUMERIC on every way out, including GTEST_SKIP and failed ASSERTs. The
    // old name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by its next call.
    struct LocaleGuard {
        std::string saved = setlocale(LC_NUMERIC, nullptr);
        ~LocaleGuard() { setlocale(LC_NUMERIC, saved.c_str()); }
    } guard;
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    FigureObject *point = make(KIND_POINT_FREE);
    FigureObject *other = make(KIND_POINT_FREE);
    // The "timer" number is linked to the point before the first counter. The lookup must
    // therefore pick the counter by its name, not take the first linked number.
    FigureObject *first = named_number("object_user_change", 3.0);
    FigureObject *decoy = named_number("timer", 1.0);
    FigureObject *second = named_number("object_user_change", 0.0);
    ASSERT_EQ(LINK_ADDED, add_object_link(decoy, point, nullptr));
    ASSERT_EQ(LINK_ADDED, add_object_link(first, point, nullptr));
    ASSERT_EQ(LINK_ADDED, add_object_link(second, other, nullptr));
    first->id = 12;
    second->id = 15;
    EXPECT_EQ(first, find_user_change_counter(point));
    EXPECT_EQ(second, find_user_change_counter(other));
    // A counter has no counter linked to itself.
    EXPECT_EQ(nullptr, find_user_change_counter(first));

    char *text = nullptr;
    ASSERT_EQ(1, write_user_change_counters(&text, figure));
    ASSERT_NE(nullptr, text);
    // The decimal point is written as a point even under a decimal-comma locale, and entries are
    // separated by commas. The "timer" number is left out.
    EXPECT_STREQ("(12,3.0),(15,0.0)", text);
    release_core_text(text);

    // Read back with a leading comma and no separator between the entries.
    ASSERT_EQ(1, read_user_change_counters(",(12,7.5)(15,2.0)", figure));
    EXPECT_EQ(7.5, value_of(first));
    EXPECT_EQ(2.0, value_of(second));
    // A malformed entry stops the read; the entries before it stay applied.
    EXPECT_EQ(0, read_user_change_counters("(12,1.0),(15,abc)", figure));
    EXPECT_EQ(1.0, value_of(first));
    EXPECT_EQ(2.0, value_of(second));
    // A wrong separator, a missing closing parenthesis, a non-numeric id and trailing text each
    // make the read return 0.
    for (const char *bad : {"(12;1.0)", "(12,1.0", "(x,1.0)", "(12,1.0) tail"})
        EXPECT_EQ(0, read_user_change_counters(bad, figure)) << bad;
    // A value that is not finite is no counter value: refused like a malformed one.
    for (const char *bad : {"(12,nan)", "(12,inf)", "(12,-INF)", "(12,1e999)"}) {
        EXPECT_EQ(0, read_user_change_counters(bad, figure)) << bad;
        // The refused value leaves the counter at the 1.0 set earlier.
        EXPECT_EQ(1.0, value_of(first)) << bad;
    }
    // Objects that are not free numbers refuse the value; the read goes on.
    point->id = 30;
    EXPECT_EQ(1, read_user_change_counters("(30,4.0)(99,1.0)", figure));
    EXPECT_EQ(1, read_user_change_counters(nullptr, figure));

    Figure *empty = create_figure();
    // text is given a non-null marker first, so the check below shows that the write itself sets
    // it to null when the figure has no counter.
    text = reinterpret_cast<char *>(1);
    EXPECT_EQ(1, write_user_change_counters(&text, empty));
    EXPECT_EQ(nullptr, text);
    free_figure(&empty);
}

// A counter with id 0 is given a non-zero id by the write, and that id appears in the written
// text.
TEST_F(BehaviourTest, CounterWithoutIdGetsOne) {
    FigureObject *counter = named_number("object_user_change", 1.0);
    counter->id = 0;
    char *text = nullptr;
    ASSERT_EQ(1, write_user_change_counters(&text, figure));
    ASSERT_NE(0, counter->id);
    EXPECT_EQ("(" + std::to_string(counter->id) + ",1.0)", std::string(text));
    release_core_text(text);
}

// The undo history carries every counter across a re-read, whatever its size.
TEST_F(BehaviourTest, HugeCounterValuesSurviveTheText) {
    FigureObject *small = named_number("object_user_change", -2.0);
    FigureObject *huge = named_number("object_user_change", -1.7e308);
    small->id = 4;
    huge->id = 5;
    char *text = nullptr;
    ASSERT_EQ(1, write_user_change_counters(&text, figure));
    ASSERT_NE(nullptr, text);
    // The huge value is written in positional digits beginning "-16999", not in exponent form.
    // Only this 18-character prefix is compared.
    EXPECT_EQ(0, strncmp(text, "(4,-2.0),(5,-16999", 18)) << text;
    // The values are zeroed directly, so only the read can restore them.
    get_number_data(small)->value = 0;
    get_number_data(huge)->value = 0;
    EXPECT_EQ(1, read_user_change_counters(text, figure));
    EXPECT_EQ(-2.0, value_of(small));
    EXPECT_EQ(-1.7e308, value_of(huge));
    release_core_text(text);
}

// Mode 0 sets 2.5 and mode 1 adds 1.0, giving 3.5. Built numbers and points refuse the change with
// 0.
TEST_F(BehaviourTest, AdjustNumberValue) {
    FigureObject *number = make(KIND_NUMBER_FREE);
    ASSERT_EQ(1, adjust_number_value(number, 0, 2.5));
    ASSERT_EQ(1, adjust_number_value(number, 1, 1.0));
    EXPECT_EQ(3.5, value_of(number));
    FigureObject *built = built_number(BUILD_NUMBER_BUILT_DISTANCE, {});
    EXPECT_EQ(0, adjust_number_value(built, 0, 1.0));  // not a free number
    EXPECT_EQ(0, adjust_number_value(make(KIND_POINT_FREE), 0, 1.0));
}

// Macros are numbered by their position among macros alone. m1 is the fourth object but macro 1,
// and out-of-range positions give null.
TEST_F(BehaviourTest, MacrosByPositionAndActionTexts) {
    make(KIND_POINT_FREE);
    FigureObject *m0 = make(KIND_MACRO);
    make(KIND_POINT_FREE);
    FigureObject *m1 = make(KIND_MACRO);
    EXPECT_EQ(m0, find_nth_macro(figure, 0));
    EXPECT_EQ(m1, find_nth_macro(figure, 1));
    EXPECT_EQ(nullptr, find_nth_macro(figure, 2));
    EXPECT_EQ(nullptr, find_nth_macro(figure, -1));
    EXPECT_EQ(1, get_macro_index(figure, m1));
    EXPECT_EQ(-1, get_macro_index(figure, nullptr));

    // With a null third argument, 0.5 is written as "0.5".
    char buffer[64];
    ASSERT_EQ(1, format_figure_value_text(0.5, buffer, nullptr));
    EXPECT_STREQ("0.5", buffer);
    char *escaped = nullptr;
    // Every quote and backslash gets a backslash in front. The text say "hi\" becomes say
    // \"hi\\\", and unescaping brings back the original.
    ASSERT_EQ(1, escape_action_argument(&escaped, "say \"hi\\\""));
    EXPECT_STREQ("say \\\"hi\\\\\\\"", escaped);
    char *plain = nullptr;
    ASSERT_EQ(1, unescape_action_argument(&plain, escaped));
    EXPECT_STREQ("say \"hi\\\"", plain);
    release_core_text(escaped);
    release_core_text(plain);
    // Line breaks and tabs stay, as a save keeps them; other control bytes
    // go, as a save would drop them; "]]>" is no escape of the editor's.
    ASSERT_EQ(1, escape_action_argument(&escaped, "a\x01" "b\nc\td]]>\x1f"));
    EXPECT_STREQ("ab\nc\td]]>", escaped);
    release_core_text(escaped);
    // A null destination pointer makes escaping fail with 0.
    EXPECT_EQ(0, escape_action_argument(nullptr, "x"));
}

// Under the text tool, a free text that is not being edited cannot be resized, while a text zone
// can. While being edited, the two swap. Under the pointer tool with a first argument of 0, a free
// text can be resized and a point cannot.
TEST_F(BehaviourTest, TextResizing) {
    FigureObject *text = make(KIND_TEXT_FREE);
    FigureObject *zone = make(KIND_TEXT_FREE_TEXT_ZONE);
    figure->current_tool = TOOL_TEXT;
    EXPECT_EQ(0, is_text_resizable(-1, figure, text));
    EXPECT_EQ(1, is_text_resizable(-1, figure, zone));
    figure->edited_text = text;
    EXPECT_EQ(1, is_text_resizable(-1, figure, text));
    figure->edited_text = zone;
    EXPECT_EQ(0, is_text_resizable(-1, figure, zone));
    figure->edited_text = nullptr;
    figure->current_tool = TOOL_POINTER;
    EXPECT_EQ(1, is_text_resizable(0, figure, text));
    EXPECT_EQ(0, is_text_resizable(0, figure, make(KIND_POINT_FREE)));
    EXPECT_EQ(1, is_calculator_accepting_input(make(KIND_CALCULATOR)));
}

}  // namespace
