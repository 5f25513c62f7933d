// The tool table, the tool-bar layouts and the current-tool entries (see
// tool_table.h). The table itself is the named part of the tool rows.
#include "core/document/tool_table.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/string_tables.h"
#include "core/document/undo_history.h"
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include <stdlib.h>
#include <string.h>

// Looks the name up among the tool rows and gives that row's tool id, or 0 when no row has the
// name.
int find_tool_id(const char *name) {
    const ToolRow *row = find_tool_row_by_name(name);
    return row ? row->table.tool_id : 0;
}

// A row that has no name counts as missing, so an id whose row has no name gives none here, and
// also none from get_tool_name and 0 from is_tool_enabled.
const ToolTableEntry *find_tool_table_entry(int id) {
    const ToolRow *row = find_tool_row(id);
    return row && row->table.name ? &row->table : nullptr;
}

const char *get_tool_name(int id) {
    const ToolTableEntry *row = find_tool_table_entry(id);
    return row ? row->name : nullptr;
}

int is_tool_enabled(int id) {
    const ToolTableEntry *row = find_tool_table_entry(id);
    return row ? row->one_shot_offered : 0;
}

// ---------------------------------------------------------------------------
// Layouts.

static const char *const DEFAULT_TOOLS[] = {
    "pointer_tool", "mask_tool", "lock_move_tool", "lock_edit_tool", "-", "block_pattern_tool",
    "tangram_block_tool", "template_tool", "--",
    "point_tool", "point_s_inter_tool", "point_middle_tool", "-", "line_tool", "ray_tool", "segment_tool",
    "vector_tool", "-", "perpendicular_line_tool", "parallel_line_tool", "angle_bisector_tool", "--",
    "circle_and_compass_tool", "arc_of_circle_tool", "virtual_compass_tool", "virtual_ruler_tool",
    "virtual_protractor_tool", "virtual_triangle_draft_tool", "-", "triangle_tool", "quadrilateral_tool",
    "polygon_tool", "-", "rp_triangle_tool", "rp_square_tool", "rp_pentagon_tool", "rp_hexagon_tool",
    "rp_octogon_tool", "--",
    "axial_symetry_tool", "central_symetry_tool", "translation_tool", "rotation_tool", "dilation_tool", "-",
    "measurement_transfer_tool", "redefinition_tool", "-", "trace_tool", "locus_tool", "--",
    "prism_by_polygon_and_number_tool", "pyramid_by_polygon_and_number_tool",
    "cylinder_by_circle_and_number_tool", "cone_by_circle_and_number_tool", "sphere_by_point_and_number_tool",
    "-", "rp_tetrahedron_tool", "rp_cube_tool", "rp_octahedron_tool", "rp_dodecahedron_tool",
    "rp_icosahedron_tool", "-", "free_net_oneclic_tool", "--",
    "length_tool", "distance_tool", "area_tool", "volume_tool", "angle_of_3_points_tool", "--",
    "text_tool", "text_zone_tool", "qcm_tool", "--",
    "free_number_tool", "free_timer_tool", "slider_tool", "-", "expression_tool",
    "expression_instanciation_tool", "--",
    "container_tool", "-", "container_property_tool", "inside_counter_tool", "user_change_counter_tool", "--",
    "boolean_eq_tool", "boolean_neq_tool", "boolean_lt_tool", "-", "boolean_and_tool", "boolean_or_tool",
    "boolean_not_tool", "--",
    "virtual_calculator_tool",
};

// In these lists "--" starts a new group and "-" is stored as an ordinary entry that acts as a
// separator. Traced through build_toolbar_layout, this list gives three groups of 8, 3 and 2
// entries.
static const char *const DEFAULT_ACTIONS[] = {
    "next_page_action", "previous_page_action", "goto_page_action", "-", "open_url_action",
    "open_document_action", "-", "print_page_action", "--",
    "hideshow_action", "animation_action", "timers_action", "--",
    "generic_push_action", "generic_toggle_action",
};

// Stay null until the first get_default_*_layout call builds them. They are cleared again by
// free_default_toolbar_layouts, so the next get builds a new layout.
static ToolbarLayout *g_default_tools;
static ToolbarLayout *g_default_actions;

// A missing or empty name is refused before anything is allocated. If copying the name fails, the
// entry block is released, so a failure leaves nothing behind.
ToolbarEntry *new_toolbar_entry(const char *name) {
    if (!name || !*name) return nullptr;
    ToolbarEntry *entry = static_cast<ToolbarEntry *>(alloc_zeroed_block(sizeof(ToolbarEntry)));
    if (!entry) return nullptr;
    entry->name = duplicate_text(name);
    if (!entry->name) {
        release_block(entry);
        return nullptr;
    }
    return entry;
}

static void free_toolbar_entry(ToolbarEntry *entry) {
    if (!entry) return;
    release_block(entry->name);
    release_block(entry);
}

ToolbarGroup *new_toolbar_group(void) {
    ToolbarGroup *group = static_cast<ToolbarGroup *>(alloc_zeroed_block(sizeof(ToolbarGroup)));
    if (!group) return nullptr;
    group->entries = create_ptr_array(8);
    if (!group->entries) {
        release_block(group);
        return nullptr;
    }
    return group;
}

// Pops the entries from the back and frees each one before the array and the group itself. Gives 0
// only for a null group.
int free_toolbar_group(ToolbarGroup *group) {
    if (!group) return 0;
    while (get_ptr_array_count(group->entries) > 0)
        free_toolbar_entry(static_cast<ToolbarEntry *>(pop_back_ptr_array(group->entries)));
    free_ptr_array(group->entries);
    release_block(group);
    return 1;
}

// Frees each group, and through it each entry and name, before the layout. A null layout gives 0,
// which lets build_toolbar_layout call this on a layout it failed to make.
int free_toolbar_layout(ToolbarLayout *layout) {
    if (!layout) return 0;
    while (get_ptr_array_count(layout->groups) > 0)
        free_toolbar_group(static_cast<ToolbarGroup *>(pop_back_ptr_array(layout->groups)));
    free_ptr_array(layout->groups);
    release_block(layout);
    return 1;
}

static ToolbarLayout *new_toolbar_layout(void) {
    ToolbarLayout *layout = static_cast<ToolbarLayout *>(alloc_zeroed_block(sizeof(ToolbarLayout)));
    if (!layout) return nullptr;
    layout->groups = create_ptr_array(4);
    if (!layout->groups) {
        release_block(layout);
        return nullptr;
    }
    return layout;
}

// If the group cannot be appended, it is freed here, so the layout never holds a group it does not
// own.
static int append_toolbar_group(ToolbarLayout *layout) {
    ToolbarGroup *group = new_toolbar_group();
    if (!group) return 0;
    if (append_ptr_array(layout->groups, group) != 0) {
        free_toolbar_group(group);
        return 0;
    }
    return 1;
}

// Entries always go into the last group. If the last group cannot be fetched, or the entry cannot
// be made or appended, nothing is added and 0 comes back.
int append_toolbar_entry(ToolbarLayout *layout, const char *name) {
    if (!layout) return 0;
    ToolbarGroup *group = static_cast<ToolbarGroup *>(
        get_ptr_array_item(layout->groups, get_ptr_array_count(layout->groups) - 1));
    if (!group) return 0;
    ToolbarEntry *entry = new_toolbar_entry(name);
    if (!entry) return 0;
    if (append_ptr_array(group->entries, entry) != 0) {
        free_toolbar_entry(entry);
        return 0;
    }
    return 1;
}

// The layout starts with one empty group so that names before any "--" have somewhere to go. For
// example, {"a","--","b"} gives two groups of one entry each, and {"--","b"} gives an empty first
// group. Any failure frees the whole layout, so a partial layout is never returned.
ToolbarLayout *build_toolbar_layout(const char *const *names, int count) {
    ToolbarLayout *layout = new_toolbar_layout();
    if (!layout || !append_toolbar_group(layout)) {
        free_toolbar_layout(layout);
        return nullptr;
    }
    for (int i = 0; names && i < count; ++i) {
        // A missing or empty name could only make an entry without a name.
        if (!names[i] || !*names[i]) continue;
        // "-" takes the entry branch, so separators are kept in the group as named entries.
        int done = strcmp(names[i], "--") == 0 ? append_toolbar_group(layout) : append_toolbar_entry(layout, names[i]);
        if (!done) {
            free_toolbar_layout(layout);
            return nullptr;
        }
    }
    return layout;
}

// If the build fails, the pointer stays null and the next call tries again.
const ToolbarLayout *get_default_tools_layout(void) {
    if (!g_default_tools)
        g_default_tools = build_toolbar_layout(DEFAULT_TOOLS, (int)(sizeof DEFAULT_TOOLS / sizeof *DEFAULT_TOOLS));
    return g_default_tools;
}

const ToolbarLayout *get_default_actions_layout(void) {
    if (!g_default_actions)
        g_default_actions =
            build_toolbar_layout(DEFAULT_ACTIONS, (int)(sizeof DEFAULT_ACTIONS / sizeof *DEFAULT_ACTIONS));
    return g_default_actions;
}

// Both pointers are cleared after freeing, so a later get rebuilds the layout instead of returning
// freed memory.
void free_default_toolbar_layouts(void) {
    free_toolbar_layout(g_default_tools);
    free_toolbar_layout(g_default_actions);
    g_default_tools = nullptr;
    g_default_actions = nullptr;
}

int get_toolbar_group_count(const ToolbarLayout *layout) { return layout ? get_ptr_array_count(layout->groups) : 0; }

// Null when the layout is null. Otherwise whatever the array gives for that index.
static const ToolbarGroup *toolbar_group_at(const ToolbarLayout *layout, int group) {
    return layout ? static_cast<const ToolbarGroup *>(get_ptr_array_item(layout->groups, group)) : nullptr;
}

int get_toolbar_group_size(const ToolbarLayout *layout, int group) {
    const ToolbarGroup *row = toolbar_group_at(layout, group);
    return row ? get_ptr_array_count(row->entries) : 0;
}

const char *get_toolbar_entry_name(const ToolbarLayout *layout, int group, int entry) {
    const ToolbarGroup *row = toolbar_group_at(layout, group);
    const ToolbarEntry *item = row ? static_cast<const ToolbarEntry *>(get_ptr_array_item(row->entries, entry)) : nullptr;
    return item ? item->name : nullptr;
}

// A separator entry "-" names no tool, so it maps to 0, and so does an entry out of range whose
// name is null.
int get_toolbar_entry_tool(const ToolbarLayout *layout, int group, int entry) {
    return find_tool_id(get_toolbar_entry_name(layout, group, entry));
}

// The new layout is made before the old one is freed, so on failure the document keeps its old
// layout. Unlike build_toolbar_layout, the new layout starts with no group.
int reset_document_toolbar(CoreDocument *document) {
    if (!document) return 0;
    ToolbarLayout *layout = new_toolbar_layout();
    if (!layout) return 0;
    free_toolbar_layout(document->toolbar_layout);
    document->toolbar_layout = layout;
    return 1;
}

// ---------------------------------------------------------------------------
// The current tool.

int get_current_tool(CoreDocument *document, ToolSettings *out_settings) {
    // Zeroed first, so a missing document or figure still leaves the caller with defined settings
    // and a result of 0.
    if (out_settings) zero_block(sizeof *out_settings, out_settings);
    if (!document || !document->figure) return 0;
    int tool = 0;
    get_figure_tool(&tool, out_settings, document->figure);
    return tool;
}

// What each tool is given when the caller brings no settings; a tool reads
// only its own fields.
static void fill_default_tool_settings(CoreDocument *document, ToolSettings *settings) {
    // Every field not set below stays zero.
    zero_block(sizeof *settings, settings);
    settings->media_width = 1.0;
    settings->media_height = 1.0;
    settings->model_extent[0] = 1.0;
    settings->model_extent[1] = 1.0;
    settings->model_extent[2] = 2.0;
    settings->button_sizes[0] = 1.0;
    settings->button_sizes[1] = 1.0;
    settings->trace_parameter = 100;
    settings->solid_number = 2.0;
    // The style tools: a mid grey, its colour and opacity both set, and the
    // smallest pen and first point shape.
    settings->color[0] = 0.5;
    settings->color[1] = 0.5;
    settings->color[2] = 0.5;
    settings->color[3] = 1.0;
    settings->color_switches[0] = 1;
    settings->color_switches[1] = 1;
    settings->pen_size = 1;
    settings->point_shape = 1;
    settings->slider_sizes[0] = 5.0;
    settings->slider_sizes[1] = 0.55;
    settings->slider_minimum = 0.0;
    settings->slider_maximum = 10.0;
    settings->slider_value = 5.0;
    settings->slider_switch = 1;
    settings->slider_step_count = 11;
    // Borrowed from the string table: the figure copies what it keeps.
    settings->text_zone_content = const_cast<char *>(lookup_string(document->string_table, "text_zone_default_content"));
}

// Returns 0 without touching the figure when there is no document or figure.
int set_current_tool(CoreDocument *document, int id, int one_shot, const ToolSettings *settings) {
    if (!document || !document->figure) return 0;
    ToolSettings chosen;
    // Works on a local copy, so forcing the one-shot flag below never changes the caller's
    // settings.
    if (settings)
        chosen = *settings;
    else
        fill_default_tool_settings(document, &chosen);
    // Any non-negative value is reduced to 0 or 1, so 5 gives 1. A negative value takes the row's
    // default_one_shot, or 0 when the id has no named row.
    if (one_shot >= 0) {
        chosen.one_shot = one_shot ? 1 : 0;
    } else {
        const ToolTableEntry *row = find_tool_table_entry(id);
        chosen.one_shot = row ? row->default_one_shot : 0;
    }
    // The macro tool builds its macro as it is chosen, outside any press:
    // that is a step of its own (a script that chooses it from a press
    // already holds one).
    const int bracket = id == TOOL_MACRO_CREATION && !has_open_undo_point(document);
    if (bracket) begin_undo_point(document, 0);
    // select_figure_tool is called in any case; only its result decides what this function
    // returns.
    int accepted = select_figure_tool(document->figure, id, &chosen);
    if (bracket) commit_undo_point(document);
    // The hovered state is cleared even when the figure refused the tool.
    set_all_objects_hovered(document->figure, 0);
    // Change flags are OR-ed in, so any flags already pending on the document stay set.
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR;
    // Reduces the figure's answer to 0 or 1.
    return accepted ? 1 : 0;
}
