/*
 * Tests the tool table, the toolbar layouts and the choice of the current tool. Tool ids and names
 * are looked up in both directions. Table rows give each tool an offered flag, a default one-shot
 * flag and a style kind. The built-in tools and actions layouts are built once and rebuilt after
 * an application is freed, while layouts from build_toolbar_layout are freed by the caller. The
 * last tests drive set_current_tool on a document: its defaults, its cleared hover state, and a
 * macro creation that becomes its own undo step.
 */
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/tools/tool_state.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

// Each named id in -20..140 must map back to itself; positive ids count as tools and the others as
// actions. Since 118 + 12 = 130, a set of 130 names shows that no two ids share a name.
TEST(ToolTable, EveryIdAndNameFindEachOther) {
    int tools = 0, actions = 0;
    std::set<std::string> names;
    for (int id = -20; id <= 140; ++id) {
        SCOPED_TRACE(id);
        const char *name = get_tool_name(id);
        if (!name) continue;
        EXPECT_EQ(id, find_tool_id(name));
        names.insert(name);
        (id > 0 ? tools : actions)++;
    }
    EXPECT_EQ(118, tools);
    EXPECT_EQ(12, actions);
    EXPECT_EQ(130u, names.size()) << "no name is given twice";
}

// find_tool_id matches only exact names: a capital letter, a trailing space, the separators "-"
// and "--", the empty string and null all give 0.
TEST(ToolTable, LookupsAnswerThePartsCases) {
    struct NameCase {
        const char *name;
        int id;
    } names[] = {
        {"segment_tool", 42}, {"Segment_tool", 0}, {"-", 0}, {"--", 0}, {"", 0}, {nullptr, 0},
        {"pointer_tool", 1}, {"print_page_action", -12}, {"virtual_triangle_draft_tool", 131}, {"segment_tool ", 0},
    };
    for (const NameCase &c : names) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        EXPECT_EQ(c.id, find_tool_id(c.name));
    }
    EXPECT_STREQ("button_tool", get_tool_name(25));
    // Ids that fall in gaps of the table, and one below the lowest action, have no name and are
    // never enabled.
    for (int id : {0, 64, 83, 84, 90, 91, 92, 95, 97, 101, 105, 132, -13}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, get_tool_name(id));
        EXPECT_EQ(0, is_tool_enabled(id));
    }
    // offered is what is_tool_enabled must return, and a style of -1 means the row has no style
    // kind.
    struct RowCase {
        int id, offered, default_one_shot, style;
    } rows[] = {
        {1, 0, 0, -1},   {33, 0, 0, -1},  {42, 1, 0, STYLE_KIND_LINE},  {122, 1, 1, STYLE_KIND_TEXTZONE},
        {23, 1, 1, -1},  {107, 1, 1, STYLE_KIND_QCM}, {-3, 1, 1, -1},  {128, 1, 0, STYLE_KIND_ARCCIRCLE},
        {55, 1, 0, STYLE_KIND_CIRCLE}, {98, 1, 0, STYLE_KIND_TEXT}, {118, 1, 0, STYLE_KIND_SPHERE},
        {99, 1, 0, STYLE_KIND_MEDIA},  {120, 1, 1, STYLE_KIND_NET},  {65, 1, 0, -1},
    };
    for (const RowCase &c : rows) {
        SCOPED_TRACE(c.id);
        // A row exists even for ids that are not offered, such as 1 and 33.
        const ToolTableEntry *row = find_tool_table_entry(c.id);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.offered, is_tool_enabled(c.id));
        EXPECT_EQ(c.default_one_shot, row->default_one_shot);
        EXPECT_EQ(c.style, row->style_kind);
    }
}

namespace {

// Lists the size of each group in order; a null layout has a count of 0, so the list comes back
// empty.
std::vector<int> GroupSizes(const ToolbarLayout *layout) {
    std::vector<int> sizes;
    for (int g = 0; g < get_toolbar_group_count(layout); ++g) sizes.push_back(get_toolbar_group_size(layout, g));
    return sizes;
}

}  // namespace

TEST(ToolbarLayouts, BuiltInLayoutsHaveTheirGroups) {
    const ToolbarLayout *tools = get_default_tools_layout();
    ASSERT_NE(nullptr, tools);
    // The second call returns the same pointer, so the layout is cached rather than built on each
    // call.
    EXPECT_EQ(tools, get_default_tools_layout()) << "built once";
    EXPECT_EQ((std::vector<int>{8, 12, 16, 11, 13, 5, 3, 6, 5, 7, 1}), GroupSizes(tools));
    const char *first[] = {"pointer_tool", "mask_tool", "lock_move_tool", "lock_edit_tool",
                           "-", "block_pattern_tool", "tangram_block_tool", "template_tool"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(first[i], get_toolbar_entry_name(tools, 0, i));
    // The "-" at index 4 of group 0 is a separator entry: it keeps its name but maps to tool 0.
    EXPECT_EQ(0, get_toolbar_entry_tool(tools, 0, 4)) << "a separator names no tool";
    EXPECT_EQ(1, get_toolbar_entry_tool(tools, 0, 0));
    EXPECT_EQ(33, get_toolbar_entry_tool(tools, 10, 0));
    // Every name of both layouts is a row of the table.
    for (const ToolbarLayout *layout : {tools, get_default_actions_layout()})
        for (int g = 0; g < get_toolbar_group_count(layout); ++g)
            for (int e = 0; e < get_toolbar_group_size(layout, g); ++e) {
                const char *name = get_toolbar_entry_name(layout, g, e);
                SCOPED_TRACE(name);
                EXPECT_TRUE(std::string(name) == "-" || find_tool_id(name) != 0);
            }
    EXPECT_EQ((std::vector<int>{8, 3, 2}), GroupSizes(get_default_actions_layout()));

    // Each pair lies just outside the layout: groups -1 and 11 sit beyond the 11 groups, entry 8
    // beyond group 0's 8 entries, and entry 1 beyond group 10's single entry.
    struct OutOfRange {
        int group, entry;
    } outside[] = {{-1, 0}, {11, 0}, {0, 8}, {0, -1}, {10, 1}};
    for (const OutOfRange &c : outside) {
        SCOPED_TRACE(c.group * 100 + c.entry);
        EXPECT_EQ(nullptr, get_toolbar_entry_name(tools, c.group, c.entry));
        EXPECT_EQ(0, get_toolbar_entry_tool(tools, c.group, c.entry));
    }
    EXPECT_EQ(0, get_toolbar_group_size(tools, 11));
    EXPECT_EQ(0, get_toolbar_group_size(tools, -1));
    EXPECT_EQ(0, get_toolbar_group_count(nullptr));
    EXPECT_EQ(nullptr, get_toolbar_entry_name(nullptr, 0, 0));
}

TEST(ToolbarLayouts, BuiltInLayoutsAreRebuiltAfterTheApplicationIsFreed) {
    {
        EnglishApplication app;
        ASSERT_NE(nullptr, get_default_tools_layout());
        ASSERT_NE(nullptr, get_default_actions_layout());
    }
    // Freeing the application freed both; asking again builds them anew.
    const ToolbarLayout *tools = get_default_tools_layout();
    ASSERT_NE(nullptr, tools);
    EXPECT_EQ(11, get_toolbar_group_count(tools));
    EXPECT_STREQ("virtual_calculator_tool", get_toolbar_entry_name(tools, 10, 0));
    EXPECT_EQ(3, get_toolbar_group_count(get_default_actions_layout()));
}

// "--" closes a group and "-" stays as an entry. For example, point, -, line gives 3, the first
// "--" closes that group, the second leaves an empty one, and circle makes 1, so the sizes are {3,
// 0, 1}. An empty list still yields one empty group, unknown names are kept, and empty or null
// names are dropped.
TEST(ToolbarLayouts, NameListsSplitIntoGroups) {
    struct Case {
        std::vector<const char *> names;
        std::vector<int> sizes;
    } cases[] = {
        {{}, {0}},
        {{"--", "point_tool"}, {0, 1}},
        {{"point_tool", "-", "line_tool", "--", "--", "circle_tool"}, {3, 0, 1}},
        {{"point_tool", "--"}, {1, 0}},
        {{"unknown_tool", "", nullptr}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.size());
        ToolbarLayout *layout = build_toolbar_layout(c.names.data(), (int)c.names.size());
        ASSERT_NE(nullptr, layout);
        EXPECT_EQ(c.sizes, GroupSizes(layout));
        free_toolbar_layout(layout);
    }
    // Built from nothing, the layout still has one empty group, so the first append lands there
    // and returns 1; empty and null names are refused with 0.
    ToolbarLayout *layout = build_toolbar_layout(nullptr, 0);
    EXPECT_EQ(1, append_toolbar_entry(layout, "segment_tool"));
    EXPECT_EQ(0, append_toolbar_entry(layout, ""));
    EXPECT_EQ(0, append_toolbar_entry(layout, nullptr));
    EXPECT_EQ(42, get_toolbar_entry_tool(layout, 0, 0));
    EXPECT_EQ(nullptr, new_toolbar_entry(""));
    EXPECT_EQ(nullptr, new_toolbar_entry(nullptr));
    free_toolbar_layout(layout);

    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // After a reset the document's layout has zero groups, so unlike a freshly built layout it has
    // nowhere to append.
    ASSERT_EQ(1, reset_document_toolbar(document));
    EXPECT_EQ(0, get_toolbar_group_count(document->toolbar_layout));
    EXPECT_EQ(0, append_toolbar_entry(document->toolbar_layout, "point_tool")) << "no group to append to";
    free_document(document);
}

TEST(CurrentTool, SetCurrentToolGivesTheDefaults) {
    EnglishApplication app;
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;

    // one_shot -1 takes the row's default (122 gives 1, 34 gives 0), 0 and 1 override it, and
    // other values such as 7 count as 1.
    struct Case {
        int id, one_shot, expected_one_shot;
    } cases[] = {
        {122, -1, 1}, {34, -1, 0}, {34, 1, 1}, {122, 0, 0}, {42, 7, 1}, {-2, -1, 0}, {30, -1, 0}, {106, -1, 0},
    };
    for (const Case &c : cases) {
        // The trace key folds both fields into one number, e.g. 122 * 10 + (-1) = 1219.
        SCOPED_TRACE(c.id * 10 + c.one_shot);
        // Cleared before each call, so the 0x7 checked next comes from that call alone; page
        // actions set it too even though they are refused.
        document->changes = 0;
        const int accepted = set_current_tool(document, c.id, c.one_shot, nullptr);
        EXPECT_EQ(0x7u, document->changes);
        if (c.id < 1) {
            EXPECT_EQ(0, accepted) << "a page action is no tool of the figure";
            continue;
        }
        ASSERT_EQ(1, accepted);
        EXPECT_EQ(c.id, get_current_tool(document, nullptr));
        EXPECT_EQ(c.expected_one_shot, figure->tool_parameters.one_shot);
    }
    // Choosing a tool fills that tool's parameters in the figure: default text for a text zone,
    // sizes and steps for a slider, and a colour for the pen colour tool.
    ASSERT_EQ(1, set_current_tool(document, TOOL_TEXT_ZONE, -1, nullptr));
    ASSERT_NE(nullptr, figure->tool_parameters.text_zone_content);
    EXPECT_NE(nullptr, strstr(figure->tool_parameters.text_zone_content, "Write here"));
    ASSERT_EQ(1, set_current_tool(document, TOOL_SLIDER, -1, nullptr));
    EXPECT_EQ(5.0, figure->tool_parameters.slider_sizes[0]);
    EXPECT_EQ(10.0, figure->tool_parameters.slider_maximum);
    EXPECT_EQ(11, figure->tool_parameters.slider_step_count);
    ASSERT_EQ(1, set_current_tool(document, TOOL_SET_PEN_COLOR, -1, nullptr)) << "the colour tool gets a default colour";
    EXPECT_EQ(0.5, figure->tool_parameters.color[0]);
    EXPECT_EQ(1.0, figure->tool_parameters.color[3]);

    // A point is hovered first so that the next tool switch can be seen clearing it.
    FigureObject *point = make_test_point(figure->objects, 1, 1);
    ASSERT_EQ(1, set_object_hovered(1, point, figure));
    ASSERT_EQ(1, is_object_hovered(figure, point));
    ASSERT_EQ(1, set_current_tool(document, TOOL_POINT, -1, nullptr));
    EXPECT_EQ(0, is_object_hovered(figure, point)) << "a tool switch clears the hovered state";

    // With settings passed in, the pen size tool is chosen, and get_current_tool fills the same
    // struct back, so pen_size stays 4; a null document gives 0 from both calls.
    ToolSettings settings = {};
    settings.pen_size = 4;
    ASSERT_EQ(1, set_current_tool(document, TOOL_SET_PEN_SIZE, -1, &settings));
    EXPECT_EQ(30, get_current_tool(document, &settings));
    EXPECT_EQ(4, settings.pen_size);
    EXPECT_EQ(0, get_current_tool(nullptr, &settings));
    EXPECT_EQ(0, set_current_tool(nullptr, TOOL_POINTER, -1, nullptr));
    free_document(document);
}

// Making a macro happens when its tool is chosen, not on a press: the choice
// must be a step of its own, so that undo takes back the macro alone and a
// macro made after saving counts as unsaved work. Chosen by a script while a
// press holds a point, it belongs to that press's step.
TEST(CurrentTool, MacroCreationIsAStepOfItsOwn) {
    EnglishApplication app;
    // With 0 the macro choice opens its own step; with 1 an undo point is already open, so the
    // creation joins it and the point stays open until committed below.
    for (const int within_press : {0, 1}) {
        SCOPED_TRACE(within_press);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        // The points and the midpoint go into a committed step of their own, so undoing the macro
        // later leaves exactly these 3 objects.
        ASSERT_EQ(1, begin_undo_point(document, 0));
        FigureObject *a = make_test_point(figure->objects, 0, 0);
        FigureObject *b = make_test_point(figure->objects, 4, 0);
        FigureObject *mid = create_midpoint(figure->objects, a, b);
        ASSERT_NE(nullptr, mid);
        ASSERT_EQ(1, commit_undo_point(document));
        // The author's picks, as the inputs and outputs tools keep them.
        ToolState *state = figure->tool_state;
        ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_INPUTS, -1, nullptr));
        // Each pick is hovered and then committed as a tool step, giving 2 inputs here and 1
        // output below.
        for (FigureObject *input : {a, b}) {
            set_tool_hovered(state, input, 0);
            ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
        }
        ASSERT_EQ(1, set_current_tool(document, TOOL_MACRO_OUTPUTS, -1, nullptr));
        set_tool_hovered(state, mid, 0);
        ASSERT_EQ(1, commit_tool_step(figure->objects, nullptr, state));
        ASSERT_EQ(2, state->macro_inputs.count);
        ASSERT_EQ(1, state->macro_outputs.count);
        // Marking the document saved here means a later modified flag can only come from the macro
        // creation.
        mark_document_saved(document);
        ASSERT_EQ(0, is_document_modified(document));

        if (within_press) {
            ASSERT_EQ(1, begin_undo_point(document, 0));
        }
        // The return value is not checked; the test looks for the macro itself and for the switch
        // back to the pointer tool.
        set_current_tool(document, TOOL_MACRO_CREATION, -1, nullptr);
        ASSERT_NE(nullptr, find_nth_macro(figure, 0));
        EXPECT_EQ(TOOL_POINTER, get_current_tool(document, nullptr));
        EXPECT_EQ(within_press, has_open_undo_point(document)) << "the press's own point stays open";
        if (within_press) {
            ASSERT_EQ(1, commit_undo_point(document));
        }
        EXPECT_EQ(1, is_document_modified(document)) << "the new macro is unsaved work";

        ASSERT_EQ(1, undo_document(document));
        // The figure is fetched again after undo and redo rather than reusing the earlier pointer.
        figure = document->figure;
        EXPECT_EQ(nullptr, find_nth_macro(figure, 0));
        EXPECT_EQ(3, figure->objects->count) << "undo keeps the points and the midpoint";
        ASSERT_EQ(1, redo_document(document));
        figure = document->figure;
        EXPECT_NE(nullptr, find_nth_macro(figure, 0));
        // Redo brings the count from 3 back to 4, so the macro is held in figure->objects
        // alongside the points.
        EXPECT_EQ(4, figure->objects->count);
        free_document(document);
    }
}
