// The tool rows: one row per id in id order, names and ids unique, every
// row complete, and the lookups by id and by name agreeing with the rows.
#include "core/model/figure_tools.h"
#include "core/model/tool_rows.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

TEST(ToolRows, OneRowPerIdInOrderWithUniqueNames) {
    const int count = get_tool_row_count();
    // Twelve page actions plus tools 1 to 131 gives 143 rows, and every later index check runs
    // against this count.
    ASSERT_EQ(12 + 131, count) << "twelve page actions and tools 1 to 131";
    std::set<int> ids;
    std::set<std::string> names;
    // Starting one below the first page action lets the first row pass the strictly-increasing
    // check. Rows are therefore sorted by id, with page action ids below the tool ids.
    int previous = TOOL_PAGE_ACTION_FIRST - 1;
    for (int i = 0; i < count; ++i) {
        const ToolRow *row = get_tool_row_at(i);
        ASSERT_NE(nullptr, row);
        const int id = row->table.tool_id;
        SCOPED_TRACE(id);
        // Id 0 is never a row. It is also checked further down as an id that find_tool_row must
        // not find.
        EXPECT_NE(0, id);
        EXPECT_GT(id, previous) << "rows are in id order";
        previous = id;
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(row, find_tool_row(id));
        // Rows without a name are left out of the name checks. Only named rows must be reachable
        // by find_tool_row_by_name.
        if (row->table.name) {
            EXPECT_TRUE(names.insert(row->table.name).second) << row->table.name;
            EXPECT_EQ(row, find_tool_row_by_name(row->table.name));
        }
    }
    // Of the 143 rows, 130 carry a name, so 13 rows are nameless.
    EXPECT_EQ(130u, names.size());
    EXPECT_EQ(nullptr, get_tool_row_at(-1));
    EXPECT_EQ(nullptr, get_tool_row_at(count));
    // The ids just outside both ends of the range, zero and the no-entry marker all miss.
    for (int id : {0, TOOL_PAGE_ACTION_FIRST - 1, TOOL_LAST + 1, (int)TOOL_NO_ENTRY}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, find_tool_row(id));
    }
    // Name lookup is exact: a different case, a trailing space, a bare stem or the empty string
    // finds nothing.
    for (const char *name : {"", "-", "--", "Segment_tool", "segment_tool ", "segment", "zzz_tool"})
        EXPECT_EQ(nullptr, find_tool_row_by_name(name)) << name;
    EXPECT_EQ(nullptr, find_tool_row_by_name(nullptr));
}

TEST(ToolRows, EveryRowIsComplete) {
    for (int i = 0; i < get_tool_row_count(); ++i) {
        const ToolRow *row = get_tool_row_at(i);
        const int id = row->table.tool_id;
        SCOPED_TRACE(id);
        EXPECT_TRUE(row->settings_rule == TOOL_SETTINGS_OPTIONAL || row->settings_rule == TOOL_SETTINGS_REQUIRED);
        EXPECT_GE(row->table.style_kind, STYLE_KIND_NONE);
        EXPECT_LT(row->table.style_kind, STYLE_KIND_COUNT);
        // Page actions and the tools up to the calculator act on clicks;
        // every later tool installs a tool machine.
        if (id < 0 || id <= TOOL_VIRTUAL_CALCULATOR)
            EXPECT_EQ(0, row->family);
        else
            EXPECT_GT(row->family, 0);
        // Besides the zero or positive split above, no family number exceeds 80.
        EXPECT_LE(row->family, 80);
        if (row->table.name) {
            ASSERT_NE(nullptr, row->hint_key);
            EXPECT_NE('\0', row->hint_key[0]);
            if (row->icon) {
                EXPECT_NE('\0', row->icon[0]);
            }
            const std::string name = row->table.name;
            // Negative ids are page actions and end in "_action". Every other named row ends in
            // "_tool".
            const std::string suffix = id < 0 ? "_action" : "_tool";
            EXPECT_EQ(suffix, name.substr(name.size() - suffix.size())) << name;
        } else {
            // Known to the tool switch only: nothing a tool bar could show.
            EXPECT_GT(id, 0);
            EXPECT_EQ(nullptr, row->hint_key);
            EXPECT_EQ(nullptr, row->icon);
            EXPECT_EQ(0, row->table.one_shot_offered);
            EXPECT_EQ(0, row->table.default_one_shot);
        }
    }
}

TEST(ToolRows, TheSwitchReadsFamilyAndSettingsRuleFromTheRows) {
    // The scan covers one id beyond each end of the whole id range, so page actions and
    // out-of-range ids both take the refusal path.
    for (int id = TOOL_PAGE_ACTION_FIRST - 1; id <= TOOL_LAST + 1; ++id) {
        SCOPED_TRACE(id);
        // Starting at -1 shows that get_tool_family writes 0 into the output even when it refuses
        // the id.
        int family = -1;
        const ToolRow *row = find_tool_row(id);
        // get_tool_family answers only for tool ids from TOOL_FIRST to TOOL_LAST. Page actions
        // fall outside, even though they have rows.
        if (id < TOOL_FIRST || id > TOOL_LAST) {
            EXPECT_EQ(0, get_tool_family(id, &family));
            EXPECT_EQ(0, family);
            continue;
        }
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(1, get_tool_family(id, &family));
        EXPECT_EQ(row->family, family);
    }
    // The tools whose settings come only from the caller.
    std::set<int> required;
    for (int i = 0; i < get_tool_row_count(); ++i)
        if (get_tool_row_at(i)->settings_rule == TOOL_SETTINGS_REQUIRED) required.insert(get_tool_row_at(i)->table.tool_id);
    // These 13 ids are the whole required set; any row that gains or loses the required rule
    // changes the set and fails the test.
    const std::set<int> expected = {29, 30, 31, 32, 99, 100, 101, 102, 103, 104, 105, 108, 127};
    EXPECT_EQ(expected, required);
}
