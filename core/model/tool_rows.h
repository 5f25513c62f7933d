// The tool rows: one constant row per tool id, read by the tool switch, the
// tool table and the tool bars. A new tool is a name in tool_ids.h, a row
// here, its family's handler when it brings a new one, and its strings and
// icon in the resources.
#pragma once

#include "core/base/style_kinds.h"
#include "core/base/tool_ids.h"

// What the tool bar and the tool-selection entries know of a tool.
struct ToolTableEntry {
    const char *name;     // "..._tool" or "..._action", a key of the string tables
    int one_shot_offered;
    int default_one_shot;
    int tool_id;
    int style_kind;       // StyleKind, or -1
};

// Whether selecting the tool needs the caller's settings.
enum ToolSettingsRule {
    TOOL_SETTINGS_OPTIONAL = 0,  // none given: the tool's own defaults
    TOOL_SETTINGS_REQUIRED = 1   // none given: the switch is refused
};

struct ToolRow {
    // The name is none for the tools that no tool bar offers; their other
    // table columns are then 0 and -1.
    ToolTableEntry table;
    int family;           // the tool machine installed (its handler); 0: the click actions
    int settings_rule;    // ToolSettingsRule
    const char *hint_key; // string-table key of the tool's text on tool bars and menus
    const char *icon;     // icon resource key; none: the tool bars' stand-in picture
};

// The row of an id, or none for an id without one (0, and outside
// TOOL_PAGE_ACTION_FIRST..TOOL_LAST).
const ToolRow *find_tool_row(int id);
// The row whose name is `name` (byte order, case-sensitive), or none.
const ToolRow *find_tool_row_by_name(const char *name);
// The rows in id order, page actions first.
int get_tool_row_count(void);
const ToolRow *get_tool_row_at(int index);
