// The figure's tools: the family table, tool switching and the parameters each
// tool keeps, the keys that act on the tool, and the callbacks through which
// the tool machine hands over new objects.
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/base/property_list.h"
#include "core/objects/text_payloads.h"
#include "core/tools/tool_state.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace {

// Counters bumped by the two notify callbacks installed in SetUp. They are reset there, so each
// test counts only its own notices.
int g_tool_changes = 0;
int g_objects_changed = 0;

// Both hooks return the new count. Only the globals are checked, never the return value.
int count_tool_change(Figure *) { return ++g_tool_changes; }
int count_objects_changed(Figure *) { return ++g_objects_changed; }

// Every class's default pen is red in proportion to the class number.
int class_default_style(Figure *, int object_class, StyleAttributes *style) {
    // The red channel carries the class number divided by 100, so a test can read back which class
    // default an object got. For example, class 23 gives 0.23.
    style->pen_color[0] = object_class / 100.0;
    style->pen_color[1] = 0.0;
    style->pen_color[2] = 0.0;
    style->pen_color[3] = 1.0;
    // Every class default is filled, so a test can see when a tool turns fill off for what it
    // makes.
    style->filled = 1;
    return 1;
}

// Layer 3 is the one SetUp marks active. The tests expect objects placed by a tool to end up on it
// alone.
enum { ACTIVE_LAYER = 3 };

class FigureToolsTest : public ::testing::Test {
protected:
    // Counters are cleared before the figure exists, so notices sent while it is being configured
    // count toward the test.
    void SetUp() override {
        g_tool_changes = 0;
        g_objects_changed = 0;
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        // Zero-initialised, so any callback the test does not set stays null.
        FigureNotifyCallbacks notices = {};
        notices.tool_changed = count_tool_change;
        notices.objects_changed = count_objects_changed;
        ASSERT_EQ(1, set_figure_notify_callbacks(&notices, figure));
        FigureServiceCallbacks services = {};
        services.get_class_default_style = class_default_style;
        ASSERT_EQ(1, set_figure_service_callbacks(&services, figure));
        // Layer 1 is drawable but not active. A layer list of just {3} therefore shows that the
        // active layer, not merely a drawable one, was chosen.
        ASSERT_EQ(1, set_layer_flags(1, figure, LAYER_DRAWABLE));
        ASSERT_EQ(1, set_layer_flags(ACTIVE_LAYER, figure, LAYER_ACTIVE | LAYER_DRAWABLE | LAYER_PICKABLE));
    }
    // Frees the figure after every test through its address.
    void TearDown() override { free_figure(&figure); }

    // An object as the tool machine would make it: in the list, not yet
    // styled, placed or given its runtime state.
    FigureObject *make_raw(int kind, std::vector<FigureObject *> parents = {}) {
        // The 512 extra bytes past the header leave room for the kind's payload, which the button
        // and text tests reach through get_button_data and get_text_data. With no parents, null is
        // passed rather than an empty vector's data pointer.
        FigureObject *object = create_figure_object(figure->objects, kind, sizeof(FigureObject) + 512,
                                                    (int)parents.size(), parents.empty() ? nullptr : parents.data());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in functions
        // returning void.
        EXPECT_NE(nullptr, object);
        return object;
    }
    // Like make_raw, but also gives the object its runtime and id, as an object already in the
    // figure would have. The choose tests quote that id as "$id".
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        FigureObject *object = make_raw(kind, parents);
        init_object_runtime(object, figure);
        object_id(figure->objects, object);
        return object;
    }
    // Compares pointers only and never dereferences the argument, so it is usable on an object
    // that may already have been freed.
    bool alive(FigureObject *object) {
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (o == object) return true;
        return false;
    }
    // Copies the object's layer array into a vector so it can be compared with a literal list.
    std::vector<int> layers_of(FigureObject *object) {
        return std::vector<int>(object->layer_ids, object->layer_ids + object->layer_count);
    }
    Figure *figure = nullptr;
};

// The numeric parameters (strings are not handed back).
bool same_numbers(const ToolParameters &a, const ToolParameters &b) {
    return a.one_shot == b.one_shot && a.point_shape == b.point_shape && a.pen_size == b.pen_size &&
           a.color[0] == b.color[0] && a.color[3] == b.color[3] && a.color_switches[1] == b.color_switches[1] &&
           a.animation_parameter == b.animation_parameter && a.solid_number == b.solid_number &&
           a.trace_parameter == b.trace_parameter;
}

// ---------------------------------------------------------------------------
// Family table.

TEST(ToolFamilyTable, EveryToolHasItsFamily) {
    // Spot checks of tool to family. Several tools share a family: 1, 13 and 33 give 0; 59 and 64
    // give 26; 87 and 95 give 48; 101 and 105 give 57; 111 and 115 give 62.
    struct Case { int tool, family; } cases[] = {
        {1, 0}, {13, 0}, {33, 0}, {34, 1}, {55, 22}, {56, 23}, {57, 24}, {58, 25}, {59, 26}, {64, 26},
        {65, 27}, {66, 28}, {67, 31}, {82, 46}, {83, 50}, {84, 51}, {85, 54}, {86, 47}, {87, 48},
        {95, 48}, {96, 49}, {97, 53}, {98, 60}, {99, 55}, {100, 56}, {101, 57}, {105, 57}, {106, 58},
        {107, 59}, {108, 61}, {109, 63}, {110, 64}, {111, 62}, {115, 62}, {116, 65}, {122, 71},
        {123, 76}, {124, 72}, {127, 75}, {128, 77}, {131, 80},
    };
    for (const Case &c : cases) {
        int family = -1;
        EXPECT_EQ(1, get_tool_family(c.tool, &family)) << c.tool;
        EXPECT_EQ(c.family, family) << c.tool;
    }
    // Sized for families 0 to 80. The range ASSERT runs before the increment, so an out-of-range
    // family stops the test before it could index past the end.
    int seen[81] = {};
    // Every tool from 1 through TOOL_LAST must be accepted and land in a valid family.
    for (int tool = 1; tool <= TOOL_LAST; ++tool) {
        int family = -1;
        ASSERT_EQ(1, get_tool_family(tool, &family)) << tool;
        ASSERT_TRUE(family >= 0 && family <= 80) << tool;
        ++seen[family];
    }
    // No tool maps to families 29, 30 or 52.
    EXPECT_EQ(0, seen[29] + seen[30] + seen[52]);  // unused families
    // Rejected tool numbers return 0 and still overwrite the output with 0, replacing the -1 the
    // test put there.
    for (int tool : {0, -1, 132, 200}) {
        int family = -1;
        EXPECT_EQ(0, get_tool_family(tool, &family)) << tool;
        EXPECT_EQ(0, family);
    }
    // A null output pointer is refused even for a valid tool.
    EXPECT_EQ(0, get_tool_family(1, nullptr));
}

// Selecting TOOL_LOCUS stores 70 as the current tool and family 34. It also wires the tool machine
// back to this figure through the created and replaced callbacks.
TEST_F(FigureToolsTest, SwitchInstallsTheFamilyAndTheCallbacks) {
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LOCUS, nullptr));
    EXPECT_EQ(70, figure->current_tool);
    EXPECT_EQ(34, figure->tool_state->family);
    EXPECT_EQ(figure, figure->tool_state->callbacks.figure);
    EXPECT_EQ(on_tool_object_created, figure->tool_state->callbacks.created);
    EXPECT_EQ(on_tool_object_replaced, figure->tool_state->callbacks.replaced);
    EXPECT_EQ(1, g_tool_changes);
    // Reselecting the current tool still succeeds, but the tool-changed count stays at 1.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LOCUS, nullptr));
    EXPECT_EQ(1, g_tool_changes);  // same tool again: no change to report
}

// The macro creation tool does not stay selected: the switch ends on the pointer tool with family
// 0.
TEST_F(FigureToolsTest, MacroCreationEndsOnThePointerTool) {
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LINE, nullptr));
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MACRO_CREATION, nullptr));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    EXPECT_EQ(0, figure->tool_state->family);
}

// ---------------------------------------------------------------------------
// Refused switches.

TEST_F(FigureToolsTest, RefusedSwitchKeepsTheToolAndItsParameters) {
    // Media parameters set here are compared after every refused switch below, to show none of
    // them was disturbed.
    ToolSettings media = {};
    media.one_shot = 1;
    media.media_width = 4;
    media.media_height = 3;
    media.media_flag = 1;
    char key[] = "clip.png";
    media.media_key = key;
    // The media tool is tool 99, as the check inside the loop relies on.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MEDIA, &media));
    ASSERT_NE(nullptr, figure->tool_parameters.media_key);
    // The stored key is a separate copy, so its pointer differs from the caller's buffer.
    EXPECT_NE(key, figure->tool_parameters.media_key);  // a copy of the caller's text
    const int family = figure->tool_state->family;
    // Only one macro exists, so ordinal 1 names no macro and -1 is negative; the tool 127 cases
    // use both.
    make(KIND_MACRO);
    ToolSettings unknown_macro = {};
    unknown_macro.macro_ordinal = 1;
    ToolSettings negative_macro = {};
    negative_macro.macro_ordinal = -1;

    // Besides out-of-range numbers, several tools are refused when no settings are given: 29 to
    // 32, 99 to 101, 105, 108 and 127. The settings test later selects 29, 30, 31 and 108 with
    // settings. Tool 200 is refused even with valid media settings.
    struct Case { int tool; const ToolSettings *settings; } cases[] = {
        {0, nullptr}, {-3, nullptr}, {132, nullptr}, {200, &media}, {29, nullptr}, {30, nullptr},
        {31, nullptr}, {32, nullptr}, {99, nullptr}, {100, nullptr}, {101, nullptr}, {105, nullptr},
        {108, nullptr}, {127, nullptr}, {127, &unknown_macro}, {127, &negative_macro},
    };
    // Zeroed here so the final check counts only notices from the refused attempts.
    g_tool_changes = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(0, select_figure_tool(figure, c.tool, c.settings));
        EXPECT_EQ(99, figure->current_tool);
        EXPECT_EQ(family, figure->tool_state->family);
        const ToolParameters &p = figure->tool_parameters;
        EXPECT_EQ(1, p.one_shot);
        ASSERT_NE(nullptr, p.media_key);
        EXPECT_STREQ("clip.png", p.media_key);
        EXPECT_EQ(4.0, p.media_width);
        EXPECT_EQ(3.0, p.media_height);
        EXPECT_EQ(1, p.media_flag);
    }
    // No refused switch sends a tool-changed notice.
    EXPECT_EQ(0, g_tool_changes);
    // A null figure is refused.
    EXPECT_EQ(0, select_figure_tool(nullptr, TOOL_POINTER, nullptr));
}

// Both keys are set, so a half-finished switch would show up as a model key that was stored.
TEST_F(FigureToolsTest, SwitchRunningOutOfMemoryKeepsTheTool) {
    char first[] = "a.png";
    char second[] = "b.obj";
    ToolSettings s = {};
    s.media_key = first;
    s.model_key = second;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MEDIA, &s));
    // With the countdown at 0 the switch to the model tool fails. The countdown is put back to -1
    // before the checks.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, select_figure_tool(figure, TOOL_MODEL3, &s));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(99, figure->current_tool);
    EXPECT_STREQ("a.png", figure->tool_parameters.media_key);
    // The failed switch leaves the media tool and its key in place and stores no model key.
    EXPECT_EQ(nullptr, figure->tool_parameters.model_key);
}

// The ordinal counts macros only. The free point between the two macros is skipped, so ordinal 1
// picks the second macro.
TEST_F(FigureToolsTest, MacroToolTakesTheMacroOfItsOrdinal) {
    make(KIND_MACRO);
    make(KIND_POINT_FREE);
    FigureObject *second = make(KIND_MACRO);
    ToolSettings settings = {};
    settings.macro_ordinal = 1;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MACRO_INSTANCIATION, &settings));
    EXPECT_EQ(second, figure->tool_parameters.macro);
    int tool = 0;
    ToolSettings back = {};
    // get_figure_tool reports the macro back as the same ordinal that selected it.
    ASSERT_EQ(1, get_figure_tool(&tool, &back, figure));
    EXPECT_EQ(TOOL_MACRO_INSTANCIATION, tool);
    EXPECT_EQ(1, back.macro_ordinal);
    // filter_macro_objects accepts a macro, refuses the free point (second in the list, since
    // objects are appended in creation order) and refuses null.
    EXPECT_EQ(1, filter_macro_objects(nullptr, second));
    EXPECT_EQ(0, filter_macro_objects(nullptr, figure->objects->first->next));
    EXPECT_EQ(0, filter_macro_objects(nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Parameters.

TEST_F(FigureToolsTest, ShapeToolsKeepTheirShape) {
    // Tools 59 to 63 give polygons of 3, 4, 5, 6 and 8 sides with step 1, and tool 64 gives 5
    // sides with step 2. Tools 111 to 115 give polyhedron types 3 to 7. Tools 87 to 95 carry an
    // operator string. Tool 40 has none of these.
    struct Case { int tool, sides, step, polyhedron; const char *condition; } cases[] = {
        {59, 3, 1, 0, nullptr}, {60, 4, 1, 0, nullptr}, {61, 5, 1, 0, nullptr}, {62, 6, 1, 0, nullptr},
        {63, 8, 1, 0, nullptr}, {64, 5, 2, 0, nullptr},
        {111, 0, 0, 3, nullptr}, {112, 0, 0, 4, nullptr}, {113, 0, 0, 5, nullptr}, {114, 0, 0, 6, nullptr},
        {115, 0, 0, 7, nullptr},
        {87, 0, 0, 0, "eq"}, {88, 0, 0, 0, "neq"}, {89, 0, 0, 0, "lt"}, {90, 0, 0, 0, "lte"},
        {91, 0, 0, 0, "gt"}, {92, 0, 0, 0, "gte"}, {93, 0, 0, 0, "and"}, {94, 0, 0, 0, "or"},
        {95, 0, 0, 0, "xor"}, {40, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, nullptr));
        const ToolParameters &p = figure->tool_parameters;
        EXPECT_EQ(c.sides, p.polygon_sides);
        EXPECT_EQ(c.step, p.polygon_step);
        EXPECT_EQ(c.polyhedron, p.polyhedron_type);
        // The null check on the other tools shows that an operator string from the previous tool
        // is not carried over.
        if (c.condition)
            EXPECT_STREQ(c.condition, p.condition_operator);
        else
            EXPECT_EQ(nullptr, p.condition_operator);
    }
}

TEST_F(FigureToolsTest, SliderValuesAreDefaultedAndPutInOrder) {
    // Without settings the slider gets sizes 3 by 0.35, range 0 to 1, value 0.5, switch 1 and 11
    // steps.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SLIDER, nullptr));
    const ToolParameters &p = figure->tool_parameters;
    EXPECT_EQ(3.0, p.slider_sizes[0]);
    EXPECT_EQ(0.35, p.slider_sizes[1]);
    EXPECT_EQ(0.0, p.slider_minimum);
    EXPECT_EQ(1.0, p.slider_maximum);
    EXPECT_EQ(0.5, p.slider_value);
    EXPECT_EQ(1, p.slider_switch);
    EXPECT_EQ(11, p.slider_step_count);

    // A minimum above the maximum is swapped (5, 2 becomes 2, 5). Step counts below 2 are raised
    // to 2 (1 and -9 both give 2). Equal bounds stay as given.
    struct Case { double minimum, maximum; int steps; double stored_min, stored_max; int stored_steps; } cases[] = {
        {5, 2, 1, 2, 5, 2}, {-1, 4, 7, -1, 4, 7}, {3, 3, -9, 3, 3, 2}, {0, 1, 2, 0, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minimum);
        ToolSettings settings = {};
        settings.slider_sizes[0] = 4;
        settings.slider_sizes[1] = 0.5;
        settings.slider_minimum = c.minimum;
        settings.slider_maximum = c.maximum;
        settings.slider_value = 2.5;
        settings.slider_step_count = c.steps;
        ASSERT_EQ(1, select_figure_tool(figure, TOOL_SLIDER, &settings));
        EXPECT_EQ(c.stored_min, p.slider_minimum);
        EXPECT_EQ(c.stored_max, p.slider_maximum);
        EXPECT_EQ(c.stored_steps, p.slider_step_count);
        EXPECT_EQ(2.5, p.slider_value);
        EXPECT_EQ(4.0, p.slider_sizes[0]);
        // The zeroed settings carry switch 0, and that is stored instead of the default 1.
        EXPECT_EQ(0, p.slider_switch);
    }
}

TEST_F(FigureToolsTest, SolidNumberIsPositiveWithAFloor) {
    // Without settings the number is 3. Otherwise its absolute value is stored with a floor of
    // 0.0001. For example, -7.5 gives 7.5, while -0.00005 gives 0.00005, which is below the floor
    // and so becomes 0.0001. NaN and 0 also give the floor.
    struct Case { bool given; double number, stored; } cases[] = {
        {false, 0, 3}, {true, -0.00005, 0.0001}, {true, 0, 0.0001}, {true, -7.5, 7.5}, {true, 2, 2},
        {true, NAN, 0.0001},
    };
    // The same rule holds for each of these five tools.
    for (int tool : {109, 110, 116, 117, 118}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << tool << " " << c.number);
            ToolSettings settings = {};
            settings.solid_number = c.number;
            ASSERT_EQ(1, select_figure_tool(figure, tool, c.given ? &settings : nullptr));
            EXPECT_EQ(c.stored, figure->tool_parameters.solid_number);
        }
    }
}

// Sizes, extents and the trace parameter are given negative so the stored absolute values can be
// told apart.
TEST_F(FigureToolsTest, MediaModelButtonAndTraceToolsStoreAbsoluteValues) {
    char key[] = "film.mp4";
    char first[] = "Yes";
    char second[] = "No";
    ToolSettings s = {};
    s.media_width = -4;
    s.media_height = -2.5;
    s.media_key = key;
    s.media_flag = 7;
    s.model_extent[0] = -1;
    s.model_extent[1] = 2;
    s.model_extent[2] = -3;
    s.model_key = key;
    s.button_sizes[0] = -6;
    s.button_sizes[1] = -0.5;
    s.command_text = first;
    s.second_text = second;
    s.trace_parameter = -12;

    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MEDIA, &s));
    const ToolParameters &p = figure->tool_parameters;
    EXPECT_EQ(4.0, p.media_width);
    EXPECT_EQ(2.5, p.media_height);
    // A media flag of 7 is stored as 1.
    EXPECT_EQ(1, p.media_flag);
    EXPECT_STREQ("film.mp4", p.media_key);

    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MODEL3, &s));
    // p refers to the figure's live parameters, so after this switch it shows the model tool's
    // values, and the media key is cleared.
    EXPECT_EQ(nullptr, p.media_key);  // the previous tool's strings are gone
    EXPECT_EQ(1.0, p.model_extent[0]);
    EXPECT_EQ(2.0, p.model_extent[1]);
    EXPECT_EQ(3.0, p.model_extent[2]);
    EXPECT_STREQ("film.mp4", p.model_key);

    // For tools 101 to 105 a button kind of 2 is kept and -1, 0 and 3 become 0. The command and
    // second texts become the two button texts.
    for (int tool = 101; tool <= 105; ++tool) {
        SCOPED_TRACE(tool);
        for (int kind : {-1, 0, 2, 3}) {
            s.button_kind = kind;
            ASSERT_EQ(1, select_figure_tool(figure, tool, &s));
            EXPECT_EQ(kind == 2 ? 2 : 0, p.button_kind);
            EXPECT_EQ(6.0, p.button_sizes[0]);
            EXPECT_EQ(0.5, p.button_sizes[1]);
            EXPECT_STREQ("Yes", p.button_texts[0]);
            EXPECT_STREQ("No", p.button_texts[1]);
        }
    }
    // Kind 9 is also stored as 0. The command is copied into the figure rather than pointing at
    // the caller's buffer.
    s.button_kind = 9;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_BUTTON, &s));
    EXPECT_EQ(0, p.button_kind);
    EXPECT_STREQ("Yes", p.button_command);
    EXPECT_NE(first, p.button_command);

    ASSERT_EQ(1, select_figure_tool(figure, TOOL_TRACE, &s));
    EXPECT_EQ(12, p.trace_parameter);
    // INT_MIN has no positive int counterpart; the tool stores INT_MAX instead.
    s.trace_parameter = INT_MIN;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_TRACE, &s));
    EXPECT_EQ(INT_MAX, p.trace_parameter);
}

TEST_F(FigureToolsTest, SettingsComeBackFromTheTool) {
    ToolSettings s = {};
    // A one-shot value of 5 is stored and returned as 1.
    s.one_shot = 5;
    s.color[0] = 0.25;
    s.color[3] = 0.5;
    s.color_switches[1] = 1;
    s.pen_size = 4;
    s.point_shape = 6;
    s.animation_parameter = 1.5;
    s.solid_number = -2;
    s.trace_parameter = -3;
    struct Case { int tool; } cases[] = {{31}, {30}, {29}, {18}, {109}, {108}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, &s));
        EXPECT_EQ(1, figure->tool_parameters.one_shot);
        int tool = 0;
        ToolSettings back;
        // Filled with all-one bytes, so any field get_figure_tool fails to write would show up.
        // The checks need one_shot written and both string pointers returned as null.
        memset(&back, 0xff, sizeof back);
        ASSERT_EQ(1, get_figure_tool(&tool, &back, figure));
        EXPECT_EQ(c.tool, tool);
        EXPECT_EQ(1, back.one_shot);
        EXPECT_EQ(nullptr, back.media_key);
        EXPECT_EQ(nullptr, back.command_text);
        // Selecting again with what came back keeps every parameter.
        ToolParameters before = figure->tool_parameters;
        // Feeding the returned settings back in must leave every sampled number unchanged, for
        // example a solid number of -2 that was stored as 2.
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, &back));
        EXPECT_TRUE(same_numbers(before, figure->tool_parameters));
    }
    int tool = 0;
    // Without a figure the call fails but still reports the pointer tool. With a figure, null
    // settings are allowed.
    EXPECT_EQ(0, get_figure_tool(&tool, nullptr, nullptr));
    EXPECT_EQ(TOOL_POINTER, tool);
    EXPECT_EQ(1, get_figure_tool(&tool, nullptr, figure));
}

TEST_F(FigureToolsTest, TextZoneToolKeepsItsContentAndDefaultSize) {
    char content[] = "Answer:";
    ToolSettings s = {};
    s.text_zone_content = content;
    // The stored content is only required to contain the given text, not to equal it.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_TEXT_ZONE, &s));
    ASSERT_NE(nullptr, figure->tool_parameters.text_zone_content);
    EXPECT_NE(nullptr, strstr(figure->tool_parameters.text_zone_content, "Answer:"));
    // Nothing can be measured without a text host: the default size stands.
    EXPECT_EQ(0.5, figure->tool_parameters.text_zone_size[0]);
    EXPECT_EQ(0.75, figure->tool_parameters.text_zone_size[1]);
}

// ---------------------------------------------------------------------------
// Chosen and selected objects.

TEST_F(FigureToolsTest, ChooseToolsKeepThePreselectionOfTheNewTool) {
    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    ASSERT_NE(a->id, b->id);
    // Builds an argument list such as $4,$7,"3" for ids 4 and 7. The trailing quoted "3" is not an
    // object reference.
    auto arguments = [](std::vector<FigureObject *> objects) {
        std::string text;
        for (FigureObject *o : objects) text += (text.empty() ? "$" : ",$") + std::to_string(o->id);
        return text + ",\"3\"";
    };
    std::string first = arguments({a, b});
    ToolSettings s = {};
    s.argument_text = &first[0];
    // The choose tool preselects the objects named in argument_text, and only those.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_CHOOSE, &s));
    EXPECT_TRUE(is_object_chosen(figure, a));
    EXPECT_TRUE(is_object_chosen(figure, b));
    EXPECT_FALSE(is_object_chosen(figure, c));

    // Another choose tool: its own preselection survives the switch.
    std::string second = arguments({c});
    s.argument_text = &second[0];
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_MOVABLE_CHOOSE, &s));
    EXPECT_FALSE(is_object_chosen(figure, a));
    EXPECT_FALSE(is_object_chosen(figure, b));
    EXPECT_TRUE(is_object_chosen(figure, c));
    // The chosen counter matches the single preselected object, so the earlier choice of a and b
    // was not left counted.
    EXPECT_EQ(1, figure->counters[COUNT_CHOSEN]);

    // Leaving for another kind of tool drops the choice.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LINE, nullptr));
    // Switching to a non-choose tool empties the choice and zeroes the counter.
    EXPECT_EQ(0, figure->counters[COUNT_CHOSEN]);
    EXPECT_FALSE(is_object_chosen(figure, c));
}

// A choose tool started while another is running preselects by its own
// filter: the timer choose tool's would refuse the number, and confirming
// the new choice would drop it from the command.
TEST_F(FigureToolsTest, ChooseToolPreselectsByItsOwnFilter) {
    FigureObject *number = make(KIND_NUMBER_FREE);
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_TIMER_CHOOSE, nullptr));
    std::string ids = "$" + std::to_string(number->id);
    ToolSettings s = {};
    s.argument_text = &ids[0];
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_INCREMENT_CHOOSE, &s));
    EXPECT_TRUE(is_object_chosen(figure, number));
    // And the new tool's filter refuses what it cannot act on.
    FigureObject *point = make(KIND_POINT_FREE);
    ids = "$" + std::to_string(point->id);
    s.argument_text = &ids[0];
    // The pointer tool comes in between, so the timer choose tool starts fresh and not from a
    // running choose tool.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_POINTER, nullptr));
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_TIMER_CHOOSE, &s));
    EXPECT_FALSE(is_object_chosen(figure, point));
}

// Tools 2 and 3 each start with the selection cleared. Each pass makes a new point so the passes
// stay independent.
TEST_F(FigureToolsTest, DeleteToolsStartWithNothingSelected) {
    for (int tool : {2, 3}) {
        SCOPED_TRACE(tool);
        FigureObject *point = make(KIND_POINT_FREE);
        set_object_selected(figure, point, 1);
        ASSERT_EQ(1, select_figure_tool(figure, tool, nullptr));
        EXPECT_FALSE(is_object_selected(figure, point));
        EXPECT_EQ(0, figure->counters[COUNT_SELECTED]);
    }
}

// ---------------------------------------------------------------------------
// The calculator tool.

TEST_F(FigureToolsTest, CalculatorShowsOnTheActiveLayerAndGoesWithTheTool) {
    FigureObject *calculator = make(KIND_CALCULATOR);
    // Starts selected, hidden and ghosted, on layers 1 and 7, so the tool's reset of flags and
    // layers is visible.
    set_object_flags(figure, calculator, 1, STATE_SELECTED | STATE_HIDDEN | STATE_GHOST);
    // Two zeroed ints from the core allocator become the object's layer list directly.
    int *ids = static_cast<int *>(alloc_zeroed_block(2 * sizeof(int)));
    ids[0] = 1;
    ids[1] = 7;
    calculator->layer_ids = ids;
    calculator->layer_count = 2;

    ASSERT_EQ(1, select_figure_tool(figure, TOOL_VIRTUAL_CALCULATOR, nullptr));
    EXPECT_EQ(calculator, figure->calculator_object);
    EXPECT_EQ(std::vector<int>{ACTIVE_LAYER}, layers_of(calculator));
    EXPECT_EQ(0u, calculator->flags & (STATE_SELECTED | STATE_HIDDEN | STATE_GHOST));

    // Leaving the calculator tool removes the calculator: the object count drops by exactly one
    // and the object is gone from the list.
    const int count = figure->objects->count;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LINE, nullptr));
    EXPECT_EQ(nullptr, figure->calculator_object);
    EXPECT_EQ(count - 1, figure->objects->count);
    EXPECT_FALSE(alive(calculator));
}

// A calculator a file brought along, with locks, is the tool's as a new one
// would be: under the active locks a locked one took no press of its keys.
TEST_F(FigureToolsTest, ACalculatorTakenFromTheFigureGetsTheDefaultLocks) {
    // Locks are set while both lock modes are active, the case in which a locked calculator would
    // ignore its keys.
    FigureObject *calculator = make(KIND_CALCULATOR);
    set_object_flags(figure, calculator, 1, STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    ASSERT_EQ(1, is_move_lock_active(figure));
    ASSERT_EQ(1, is_edit_lock_active(figure));

    ASSERT_EQ(1, select_figure_tool(figure, TOOL_VIRTUAL_CALCULATOR, nullptr));
    EXPECT_EQ(calculator, figure->calculator_object);
    EXPECT_EQ(0u, calculator->flags & (STATE_MOVE_LOCKED | STATE_EDIT_LOCKED));
    EXPECT_EQ(0, is_object_locked_for_pointer(figure, calculator));
}

// ---------------------------------------------------------------------------
// Keys.

TEST_F(FigureToolsTest, EscapeReturnsToThePointerUnlessSomethingIsPending) {
    // Each case gives the tool, whether it is one-shot, whether an object is chosen, whether a
    // construction is under way, and the tool expected after one escape.
    struct Case { int tool; bool one_shot; bool chosen; bool in_progress; int tool_after; } cases[] = {
        {40, false, false, false, TOOL_POINTER},
        {24, false, false, false, TOOL_POINTER},
        {5, false, true, false, 5},          // the choice is dropped first
        {5, true, true, false, TOOL_POINTER},
        {5, false, false, false, TOOL_POINTER},
        {40, false, false, true, TOOL_POINTER},  // nothing to undo
        {TOOL_POINTER, false, false, false, TOOL_POINTER},
    };
    // One point serves as the chosen object for every case that needs a choice.
    FigureObject *point = make(KIND_POINT_FREE);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " one-shot " << c.one_shot << " chosen " << c.chosen);
        ToolSettings s = {};
        s.one_shot = c.one_shot;
        ASSERT_EQ(1, select_figure_tool(figure, c.tool, &s));
        if (c.chosen) set_object_chosen(figure, point, 1);
        if (c.in_progress) figure->tool_state->family = 7;  // the line tool's machine
        EXPECT_EQ(1, cancel_figure_tool(figure));
        EXPECT_EQ(c.tool_after, figure->current_tool);
        // Whatever the case, the choice is empty after escape.
        EXPECT_EQ(0, figure->counters[COUNT_CHOSEN]);
    }
    // A null figure is refused.
    EXPECT_EQ(0, cancel_figure_tool(nullptr));
}

TEST_F(FigureToolsTest, EscapeUnderTheCalculatorDropsThePendingObjectFirst) {
    make(KIND_CALCULATOR);
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_VIRTUAL_CALCULATOR, nullptr));
    // Stands in the drag state as an object the calculator has begun but not finished.
    FigureObject *pending = make(KIND_NUMBER_FREE);
    figure->drag.pending_object = pending;
    // The first escape deletes the pending object, clears the pointer and records the deletion,
    // while the calculator tool stays.
    EXPECT_EQ(1, cancel_figure_tool(figure));
    EXPECT_EQ(TOOL_VIRTUAL_CALCULATOR, figure->current_tool);
    EXPECT_FALSE(alive(pending));
    EXPECT_EQ(nullptr, figure->drag.pending_object);
    EXPECT_EQ(1, figure->drag.pending_object_deleted);
    // A cleared calculator with nothing pending: back to the pointer tool.
    EXPECT_EQ(1, cancel_figure_tool(figure));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    EXPECT_EQ(nullptr, figure->calculator_object);
}

TEST_F(FigureToolsTest, EnterEndsAOneShotToolAndBackspaceKeepsTheTool) {
    ToolSettings s = {};
    s.one_shot = 1;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LINE, &s));
    // Backspace leaves the one-shot line tool (40) selected. Enter then ends it.
    EXPECT_EQ(1, figure_backspace_key(figure));
    EXPECT_EQ(40, figure->current_tool);
    EXPECT_EQ(1, figure_enter_key(figure));
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    // Without one-shot, Enter keeps the line tool.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_LINE, nullptr));
    EXPECT_EQ(1, figure_enter_key(figure));
    EXPECT_EQ(40, figure->current_tool);
    // Both keys refuse a null figure.
    EXPECT_EQ(0, figure_enter_key(nullptr));
    EXPECT_EQ(0, figure_backspace_key(nullptr));
}

TEST_F(FigureToolsTest, AbortPutsTheCalculatorBackOnTheActiveLayer) {
    FigureObject *calculator = make(KIND_CALCULATOR);
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_VIRTUAL_CALCULATOR, nullptr));
    // Layer 9 is made drawable before it is activated, so the calculator can move onto it.
    ASSERT_EQ(1, set_layer_flags(9, figure, LAYER_DRAWABLE));
    ASSERT_EQ(1, activate_layer(figure, 9, nullptr));
    // Family 7 marks a construction in progress for the abort.
    figure->tool_state->family = 7;
    // The abort keeps the calculator tool and moves the calculator to the now-active layer 9
    // alone.
    EXPECT_EQ(1, abort_figure_tool(figure));
    EXPECT_EQ(TOOL_VIRTUAL_CALCULATOR, figure->current_tool);
    EXPECT_EQ(std::vector<int>{9}, layers_of(calculator));
    EXPECT_EQ(0, abort_figure_tool(nullptr));
}

// ---------------------------------------------------------------------------
// Tool callbacks.

TEST_F(FigureToolsTest, CreatedObjectGetsStyleLayerRuntimeAndLocks) {
    // The callback returns 1 only for kinds with text, and only those have layout_fresh cleared.
    // Free text is both move- and edit-locked, while a text zone is only move-locked.
    struct Case { int kind; int move_locked, edit_locked, has_text; } cases[] = {
        {KIND_POINT_FREE, 0, 0, 0}, {KIND_TEXT_FREE, 1, 1, 1}, {KIND_TEXT_FREE_TEXT_ZONE, 1, 0, 1},
        {KIND_SLIDER, 1, 1, 0}, {KIND_MCQ, 1, 1, 0}, {KIND_BUTTON_ICON, 1, 1, 0}, {KIND_CONTAINER, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        FigureObject *object = make_raw(c.kind);
        // Set to 1 so that clearing it is visible.
        object->layout_fresh = 1;
        EXPECT_EQ(c.has_text, on_tool_object_created(object, figure));
        EXPECT_NE(nullptr, object->style);
        EXPECT_NE(nullptr, object->runtime);
        EXPECT_EQ(std::vector<int>{ACTIVE_LAYER}, layers_of(object));
        EXPECT_EQ(c.move_locked, is_object_move_locked(figure, object));
        EXPECT_EQ(c.edit_locked, is_object_edit_locked(figure, object));
        EXPECT_EQ(c.has_text ? 0 : 1, object->layout_fresh);
    }
    // Without the auto-lock mode nothing is locked.
    figure->modes.auto_lock = 0;
    FigureObject *text = make_raw(KIND_TEXT_FREE);
    on_tool_object_created(text, figure);
    EXPECT_FALSE(is_object_move_locked(figure, text));
    EXPECT_FALSE(is_object_edit_locked(figure, text));
    // A null object returns 0.
    EXPECT_EQ(0, on_tool_object_created(nullptr, figure));
}

// A new upright object is placed around the point where it was made, through
// its kind's position setter: a button centred on it, a free text hanging
// below it.
TEST_F(FigureToolsTest, CreatedObjectIsPlacedAroundItsCreationPoint) {
    // A 3-by-1 object made at (4, 2): a button ends at (2.5, 1.5), centred on the point, and a
    // free text ends at (4, 1), one height below it.
    struct Case { int kind; Point2D placed; } cases[] = {
        {KIND_BUTTON_TEXT, {4 - 1.5, 2 - 0.5}}, {KIND_BUTTON_ICON, {4 - 1.5, 2 - 0.5}}, {KIND_TEXT_FREE, {4, 2 - 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        FigureObject *object = make_raw(c.kind);
        object->defined = 1;
        // Non-null only for button kinds; the free text takes the other branch.
        if (ButtonData *button = get_button_data(object)) {
            init_button_data(object);
            button->position = Point2D{4, 2};
            button->width = 3;
            button->height = 1;
            // The label shares the button's frame, so both start at the creation point.
            button->label.position = button->position;
            button->label.width = 3;
            button->label.height = 1;
        } else {
            TextData *text = get_text_data(object);
            text->position = Point2D{4, 2};
            text->width = 3;
            text->height = 1;
        }
        on_tool_object_created(object, figure);
        Point2D at = get_button_data(object) ? get_button_data(object)->position : get_text_data(object)->position;
        EXPECT_DOUBLE_EQ(c.placed.x, at.x);
        EXPECT_DOUBLE_EQ(c.placed.y, at.y);
    }
}

// The style is set before the callback runs. The callback must keep point shape 4 and the blue pen
// instead of the class default's red.
TEST_F(FigureToolsTest, CreatedObjectKeepsAStyleItAlreadyHas) {
    FigureObject *point = make_raw(KIND_POINT_FREE);
    StyleAttributes style = {};
    style.point_shape = 4;
    style.pen_size = 3;
    style.pen_color[2] = 1;
    style.pen_color[3] = 1;
    ASSERT_EQ(1, set_object_style(figure, &style, point));
    on_tool_object_created(point, figure);
    EXPECT_EQ(4, point->style->point_shape);
    EXPECT_EQ(1.0, point->style->pen_color[2]);
}

// Made at (2, 5) with width 6 and height 1. Buttons get (x - w/2, y - h/2), that is (-1, 4.5).
// Sliders and MCQs get (x - w/2, y + h/2), that is (-1, 5.5). Free texts and text zones get (x, y
// - h), that is (2, 4). Glued text stays at the point.
TEST_F(FigureToolsTest, CreationPositionSitsAroundTheCreationPoint) {
    const Point2D at = {2, 5};
    struct Case { int kind; double x, y; } cases[] = {
        {KIND_BUTTON_TEXT, 2 - 3, 5 - 0.5}, {KIND_BUTTON_ICON, 2 - 3, 5 - 0.5},
        {KIND_SLIDER, 2 - 3, 5 + 0.5}, {KIND_MCQ, 2 - 3, 5 + 0.5},
        {KIND_TEXT_FREE, 2, 5 - 1}, {KIND_TEXT_FREE_TEXT_ZONE, 2, 5 - 1}, {KIND_TEXT_GLUE, 2, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Point2D placed = {0, 0};
        ASSERT_EQ(1, compute_creation_position(c.kind, at, 6, 1, &placed));
        EXPECT_DOUBLE_EQ(c.x, placed.x);
        EXPECT_DOUBLE_EQ(c.y, placed.y);
    }
    // A null output is refused.
    EXPECT_EQ(0, compute_creation_position(KIND_SLIDER, at, 6, 1, nullptr));
}

TEST_F(FigureToolsTest, PreviewCommitAndDeleteCallbacks) {
    FigureObject *container = make_raw(KIND_CONTAINER);
    on_tool_object_created(container, figure);
    // Preview turns the new container into a ghost.
    EXPECT_EQ(1, on_tool_object_preview(container, figure));
    EXPECT_TRUE(is_object_ghost(figure, container));
    // Hidden before the commit so that the commit's unhiding can be seen.
    set_object_hidden(figure, container, 1);

    // Commit unhides the container and gives it an "accept" property of "*".
    EXPECT_EQ(1, on_tool_object_committed(container, figure));
    EXPECT_FALSE(is_object_hidden(figure, container));
    ASSERT_NE(nullptr, container->properties);
    char *accept = nullptr;
    ASSERT_EQ(1, read_property_value(container->properties, "accept", &accept));
    EXPECT_STREQ("*", accept);
    // The value read back is a block that the caller releases.
    release_block(accept);
    EXPECT_EQ(0, g_objects_changed);  // not held by the construction
    // Only an object the construction uses (a nonzero tool use count) makes the commit send an
    // objects-changed notice.
    container->tool_use_count = 1;
    on_tool_object_committed(container, figure);
    EXPECT_EQ(1, g_objects_changed);
    container->tool_use_count = 0;

    // Deleting the object that was last touched clears that reference; a null object is refused.
    figure->last_touched = container;
    EXPECT_EQ(1, on_tool_object_deleted(container, figure));
    EXPECT_EQ(nullptr, figure->last_touched);
    EXPECT_EQ(0, on_tool_object_deleted(nullptr, figure));
}

TEST_F(FigureToolsTest, ReplacedObjectTakesStyleLocksAndAnimation) {
    FigureObject *old_point = make(KIND_POINT_FREE);
    StyleAttributes style = {};
    style.point_shape = 5;
    style.pen_size = 2;
    style.pen_color[3] = 1;
    ASSERT_EQ(1, set_object_style(figure, &style, old_point));
    set_object_flags(figure, old_point, 1, STATE_EDIT_LOCKED | STATE_TEMPLATE | STATE_TANGRAM);
    ASSERT_EQ(1, set_object_animated(figure, old_point, 1));
    AnimationParameters motion = {};
    motion.speed = 2.5;
    ASSERT_EQ(1, set_animation_parameters(figure, old_point, &motion));

    FigureObject *new_point = make(KIND_POINT_FREE);
    // The new point starts ghosted, move-locked and block-patterned. The mask check shows these
    // three are dropped, and the old point's edit lock, template, tangram and animation are taken
    // instead.
    set_object_flags(figure, new_point, 1, STATE_GHOST | STATE_MOVE_LOCKED | STATE_BLOCK_PATTERN);
    EXPECT_EQ(1, on_tool_object_replaced(new_point, old_point, figure));
    ASSERT_NE(nullptr, new_point->style);
    EXPECT_EQ(5, new_point->style->point_shape);
    EXPECT_EQ(STATE_EDIT_LOCKED | STATE_TEMPLATE | STATE_TANGRAM | STATE_ANIMATED,
              new_point->flags & (STATE_MOVE_LOCKED | STATE_EDIT_LOCKED | STATE_TEMPLATE | STATE_TANGRAM |
                                  STATE_BLOCK_PATTERN | STATE_ANIMATED | STATE_GHOST));
    AnimationParameters taken = {};
    ASSERT_EQ(1, get_animation_parameters(&taken, new_point, figure));
    EXPECT_EQ(2.5, taken.speed);

    // A segment cannot be animated: it takes the rest but not the animation.
    FigureObject *runner = make(KIND_POINT_FREE);
    ASSERT_EQ(1, set_object_animated(figure, runner, 1));
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {new_point, old_point});
    set_object_flags(figure, segment, 1, STATE_ANIMATED);
    EXPECT_EQ(1, on_tool_object_replaced(segment, runner, figure));
    EXPECT_FALSE(is_object_animated(figure, segment));
    // A move lock on the replaced object carries over to its replacement.
    set_object_move_locked(figure, old_point, 1);
    EXPECT_EQ(1, on_tool_object_replaced(segment, old_point, figure));
    EXPECT_TRUE(is_object_move_locked(figure, segment));
    // Replacing an object by itself returns 1, and a null new object returns 0.
    EXPECT_EQ(1, on_tool_object_replaced(segment, segment, figure));
    EXPECT_EQ(0, on_tool_object_replaced(nullptr, segment, figure));
}

TEST_F(FigureToolsTest, CompassCircleWearsTheArcColourAndItsHelpersVanish) {
    // Under the compass tool, a new circle gets a red pen of 0.23 and no fill, instead of its own
    // class default.
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_VIRTUAL_COMPASS, nullptr));
    FigureObject *centre = make(KIND_POINT_FREE);
    FigureObject *through = make(KIND_POINT_FREE);
    FigureObject *circle = make_raw(KIND_CIRCLE_BY_CENTER_AND_POINT, {centre, through});
    on_tool_object_created(circle, figure);
    ASSERT_NE(nullptr, circle->style);
    EXPECT_DOUBLE_EQ(0.23, circle->style->pen_color[0]);
    EXPECT_EQ(0, circle->style->filled);
    set_object_flags(figure, circle, 1, STATE_GHOST | STATE_HIDDEN);
    // Commit removes the circle's ghost and hidden flags.
    on_tool_object_committed(circle, figure);
    EXPECT_FALSE(is_object_ghost(figure, circle));
    EXPECT_FALSE(is_object_hidden(figure, circle));

    FigureObject *a = make(KIND_POINT_FREE);
    FigureObject *b = make(KIND_POINT_FREE);
    FigureObject *c = make(KIND_POINT_FREE);
    // Of the arc's three points, a and c are used by the tool, and a and b start as ghosts.
    a->tool_use_count = 1;
    c->tool_use_count = 1;
    set_object_flags(figure, a, 1, STATE_GHOST);
    set_object_flags(figure, b, 1, STATE_GHOST);
    FigureObject *arc = make_raw(KIND_CIRCLE_ARC_BY_THREE_POINTS, {a, b, c});
    // Creating the arc sets a's point shape to 1.
    on_tool_object_created(arc, figure);
    ASSERT_NE(nullptr, a->style);
    EXPECT_EQ(1, a->style->point_shape);
    // On commit, a (used and ghosted) is hidden. b (ghosted, not used) only loses its ghost.
    // Neither stays ghosted.
    on_tool_object_committed(arc, figure);
    EXPECT_TRUE(is_object_hidden(figure, a));
    EXPECT_FALSE(is_object_hidden(figure, b));
    EXPECT_FALSE(is_object_ghost(figure, a));
    EXPECT_FALSE(is_object_ghost(figure, b));
}

}  // namespace
