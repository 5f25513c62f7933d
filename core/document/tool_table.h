// The tool table (every construction tool and page action that can stand on a
// tool bar, by name and id, with its one-shot columns and palette style), the
// tool-bar layouts built from flat name lists, and the document entries that
// read and switch the current tool.
// Invariants: (1) a layout owns its groups, a group its entries, an entry its
// name; (2) the two built-in layouts are built on first use and live until the
// core application record is freed, which frees them; (3) the ids are those of
// core/base/tool_ids.h, and 0 is never an id.
#pragma once

#include "core/model/tool_rows.h"

struct CoreDocument;
struct PtrArray;
struct ToolSettings;

struct ToolbarEntry {
    char *name;           // owned; "-" is a separator
};

struct ToolbarGroup {
    PtrArray *entries;    // of ToolbarEntry
};

struct ToolbarLayout {
    PtrArray *groups;     // of ToolbarGroup
};

// Lookups. A name is found in byte order, case-sensitively; 0 for none, "-"
// or an unknown name.
int find_tool_id(const char *name);
// The row's name; none when no row has the id.
const char *get_tool_name(int id);
// The row's one-shot-offered column; 0 without a row.
int is_tool_enabled(int id);
// The row of an id, or none (also for the tools without a name).
const ToolTableEntry *find_tool_table_entry(int id);

// Layouts. A name list in which "--" starts a group and any other name is an
// entry of the last group; the list starts with one empty group. None when
// memory runs out.
ToolbarLayout *build_toolbar_layout(const char *const *names, int count);
// The built-in tools and page-actions layouts (the same value until the
// application record is freed); none when memory runs out.
const ToolbarLayout *get_default_tools_layout(void);
const ToolbarLayout *get_default_actions_layout(void);
void free_default_toolbar_layouts(void);
int get_toolbar_group_count(const ToolbarLayout *layout);
// 0 for a group out of range.
int get_toolbar_group_size(const ToolbarLayout *layout, int group);
// None out of range.
const char *get_toolbar_entry_name(const ToolbarLayout *layout, int group, int entry);
// find_tool_id of the entry's name: 0 for a separator or out of range.
int get_toolbar_entry_tool(const ToolbarLayout *layout, int group, int entry);
// A new entry holding a copy of name; none for a missing or empty name.
ToolbarEntry *new_toolbar_entry(const char *name);
ToolbarGroup *new_toolbar_group(void);
int free_toolbar_group(ToolbarGroup *group);
int free_toolbar_layout(ToolbarLayout *layout);
// Appends an entry to the last group; 0 without a group or name.
int append_toolbar_entry(ToolbarLayout *layout, const char *name);
// The document's own layout becomes a new one without groups.
int reset_document_toolbar(CoreDocument *document);

// The current tool. The id is 0 for a missing document; out (or none) gets a
// copy of the tool's settings with empty strings.
int get_current_tool(CoreDocument *document, ToolSettings *out_settings);
// Selects a tool. One-shot 1 or 0, or -1 for the table's default; settings
// none gives each tool its defaults (the text-zone tool its default content
// from the document's strings). Every object loses its hovered state and
// change bits 0x7 are set. 1 when the figure accepted the tool.
int set_current_tool(CoreDocument *document, int id, int one_shot, const ToolSettings *settings);
