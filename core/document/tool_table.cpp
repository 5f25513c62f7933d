// The tool table, the tool-bar layouts and the current-tool entries (see
// tool_table.h). The table is data in one place: name lookups sort it once and
// binary-search, id lookups scan it, so the order of the rows never matters.
#include "core/document/tool_table.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/string_tables.h"
#include "core/base/tool_settings.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include <stdlib.h>
#include <string.h>

// A tool offered as one-shot, not one-shot by default; an action that is.
#define TOOL(name, id, style) {name, 1, 0, id, style}
#define ONE_SHOT_TOOL(name, id, style) {name, 1, 1, id, style}
#define ACTION(name, id) {name, 1, 1, id, STYLE_KIND_NONE}

static ToolTableEntry g_tools[TOOL_TABLE_SIZE] = {
    {"pointer_tool", 0, 0, 1, STYLE_KIND_NONE},
    TOOL("delete_tool", 2, STYLE_KIND_NONE),
    TOOL("delete_unlocked_tool", 3, STYLE_KIND_NONE),
    TOOL("choose_tool", 4, STYLE_KIND_NONE),
    TOOL("animated_choose_tool", 5, STYLE_KIND_NONE),
    TOOL("timer_choose_tool", 6, STYLE_KIND_NONE),
    TOOL("editlock_choose_tool", 7, STYLE_KIND_NONE),
    TOOL("movelock_choose_tool", 8, STYLE_KIND_NONE),
    TOOL("movable_choose_tool", 9, STYLE_KIND_NONE),
    TOOL("valuable_choose_tool", 10, STYLE_KIND_NONE),
    TOOL("increment_choose_tool", 11, STYLE_KIND_NONE),
    TOOL("pulse_choose_tool", 12, STYLE_KIND_NONE),
    TOOL("container_choose_tool", 13, STYLE_KIND_NONE),
    TOOL("mask_tool", 14, STYLE_KIND_NONE),
    TOOL("mask_unlocked_tool", 15, STYLE_KIND_NONE),
    TOOL("lock_move_tool", 16, STYLE_KIND_NONE),
    TOOL("lock_edit_tool", 17, STYLE_KIND_NONE),
    TOOL("animate_tool", 18, STYLE_KIND_NONE),
    TOOL("block_pattern_tool", 19, STYLE_KIND_NONE),
    TOOL("tangram_block_tool", 20, STYLE_KIND_NONE),
    TOOL("template_tool", 21, STYLE_KIND_NONE),
    TOOL("freezetimer_tool", 22, STYLE_KIND_NONE),
    ONE_SHOT_TOOL("select_score_tool", 23, STYLE_KIND_NONE),
    TOOL("text_tool", 24, STYLE_KIND_TEXT),
    TOOL("free_number_tool", 26, STYLE_KIND_TEXT),
    TOOL("free_timer_tool", 27, STYLE_KIND_TEXT),
    TOOL("expression_tool", 28, STYLE_KIND_TEXT),
    ONE_SHOT_TOOL("text_zone_tool", 122, STYLE_KIND_TEXTZONE),
    TOOL("button_tool", 25, STYLE_KIND_NONE),
    TOOL("set_pen_size_tool", 30, STYLE_KIND_NONE),
    TOOL("set_point_shape_tool", 29, STYLE_KIND_NONE),
    TOOL("set_pen_color_tool", 31, STYLE_KIND_NONE),
    TOOL("set_fill_color_tool", 32, STYLE_KIND_NONE),
    TOOL("point_tool", 34, STYLE_KIND_POINT),
    TOOL("point_on_tool", 35, STYLE_KIND_POINT),
    TOOL("point_in_tool", 36, STYLE_KIND_POINT),
    TOOL("point_inter_tool", 37, STYLE_KIND_POINT),
    TOOL("point_s_inter_tool", 38, STYLE_KIND_POINT),
    TOOL("point_middle_tool", 39, STYLE_KIND_POINT),
    TOOL("measurement_transfer_tool", 53, STYLE_KIND_POINT),
    TOOL("line_tool", 40, STYLE_KIND_LINE),
    TOOL("ray_tool", 41, STYLE_KIND_LINE),
    TOOL("segment_tool", 42, STYLE_KIND_LINE),
    TOOL("vector_tool", 43, STYLE_KIND_VECTOR),
    TOOL("vector_sum_tool", 44, STYLE_KIND_VECTOR),
    TOOL("perpendicular_line_tool", 45, STYLE_KIND_LINE),
    TOOL("parallel_line_tool", 46, STYLE_KIND_LINE),
    TOOL("perpendicular_bisector_tool", 47, STYLE_KIND_LINE),
    TOOL("angle_bisector_tool", 48, STYLE_KIND_LINE),
    TOOL("circle_tool", 49, STYLE_KIND_CIRCLE),
    TOOL("circle_by_3_points_tool", 50, STYLE_KIND_CIRCLE),
    TOOL("circle_and_compass_tool", 51, STYLE_KIND_CIRCLE),
    TOOL("circle_compass_tool", 52, STYLE_KIND_CIRCLE),
    TOOL("arc_of_circle_tool", 54, STYLE_KIND_ARCCIRCLE),
    TOOL("circle_sector_tool", 55, STYLE_KIND_CIRCLE),
    TOOL("triangle_tool", 56, STYLE_KIND_POLYGON),
    TOOL("quadrilateral_tool", 57, STYLE_KIND_POLYGON),
    TOOL("polygon_tool", 58, STYLE_KIND_POLYGON),
    TOOL("rp_triangle_tool", 59, STYLE_KIND_POLYGON),
    TOOL("rp_square_tool", 60, STYLE_KIND_POLYGON),
    TOOL("rp_pentagon_tool", 61, STYLE_KIND_POLYGON),
    TOOL("rp_hexagon_tool", 62, STYLE_KIND_POLYGON),
    TOOL("rp_octogon_tool", 63, STYLE_KIND_POLYGON),
    TOOL("central_symetry_tool", 65, STYLE_KIND_NONE),
    TOOL("axial_symetry_tool", 66, STYLE_KIND_NONE),
    TOOL("translation_tool", 67, STYLE_KIND_NONE),
    TOOL("rotation_tool", 68, STYLE_KIND_NONE),
    TOOL("dilation_tool", 69, STYLE_KIND_NONE),
    TOOL("locus_tool", 70, STYLE_KIND_LOCUS),
    TOOL("conic_by_5_points_tool", 71, STYLE_KIND_CONIC),
    TOOL("conic_ellipse_tool", 72, STYLE_KIND_CONIC),
    TOOL("conic_hyperbola_tool", 73, STYLE_KIND_CONIC),
    TOOL("conic_parabola_tool", 74, STYLE_KIND_CONIC),
    TOOL("point_coordinates_tool", 75, STYLE_KIND_TEXT),
    TOOL("angle_of_3_points_tool", 76, STYLE_KIND_TEXT),
    TOOL("distance_tool", 77, STYLE_KIND_TEXT),
    TOOL("slope_tool", 78, STYLE_KIND_TEXT),
    TOOL("length_tool", 79, STYLE_KIND_TEXT),
    TOOL("area_tool", 80, STYLE_KIND_TEXT),
    TOOL("volume_tool", 81, STYLE_KIND_TEXT),
    TOOL("inside_counter_tool", 82, STYLE_KIND_TEXT),
    TOOL("expression_instanciation_tool", 86, STYLE_KIND_TEXT),
    TOOL("container_property_tool", 85, STYLE_KIND_TEXT),
    TOOL("user_change_counter_tool", 98, STYLE_KIND_TEXT),
    TOOL("boolean_eq_tool", 87, STYLE_KIND_TEXT),
    TOOL("boolean_neq_tool", 88, STYLE_KIND_TEXT),
    TOOL("boolean_lt_tool", 89, STYLE_KIND_TEXT),
    TOOL("boolean_and_tool", 93, STYLE_KIND_TEXT),
    TOOL("boolean_or_tool", 94, STYLE_KIND_TEXT),
    TOOL("boolean_not_tool", 96, STYLE_KIND_TEXT),
    TOOL("media_tool", 99, STYLE_KIND_MEDIA),
    TOOL("model3_tool", 100, STYLE_KIND_MODEL3),
    TOOL("trace_tool", 108, STYLE_KIND_NONE),
    TOOL("prism_by_polygon_and_number_tool", 109, STYLE_KIND_PRISM),
    TOOL("pyramid_by_polygon_and_number_tool", 110, STYLE_KIND_PYRAMID),
    TOOL("cylinder_by_circle_and_number_tool", 116, STYLE_KIND_CYLINDER),
    TOOL("cone_by_circle_and_number_tool", 117, STYLE_KIND_CONE),
    TOOL("sphere_by_point_and_number_tool", 118, STYLE_KIND_SPHERE),
    TOOL("rp_tetrahedron_tool", 111, STYLE_KIND_REGULARPOLYHEDRON),
    TOOL("rp_cube_tool", 112, STYLE_KIND_REGULARPOLYHEDRON),
    TOOL("rp_octahedron_tool", 113, STYLE_KIND_REGULARPOLYHEDRON),
    TOOL("rp_dodecahedron_tool", 114, STYLE_KIND_REGULARPOLYHEDRON),
    TOOL("rp_icosahedron_tool", 115, STYLE_KIND_REGULARPOLYHEDRON),
    TOOL("redefinition_tool", 123, STYLE_KIND_NONE),
    TOOL("macro_inputs_tool", 124, STYLE_KIND_NONE),
    TOOL("macro_outputs_tool", 125, STYLE_KIND_NONE),
    TOOL("macro_creation_tool", 126, STYLE_KIND_NONE),
    TOOL("macro_instanciation_tool", 127, STYLE_KIND_NONE),
    ONE_SHOT_TOOL("free_net_tool", 119, STYLE_KIND_NET),
    ONE_SHOT_TOOL("free_net_oneclic_tool", 120, STYLE_KIND_NET),
    TOOL("container_tool", 121, STYLE_KIND_NONE),
    TOOL("virtual_compass_tool", 128, STYLE_KIND_ARCCIRCLE),
    TOOL("virtual_ruler_tool", 129, STYLE_KIND_NONE),
    TOOL("virtual_protractor_tool", 130, STYLE_KIND_NONE),
    TOOL("virtual_triangle_draft_tool", 131, STYLE_KIND_NONE),
    {"virtual_calculator_tool", 0, 0, 33, STYLE_KIND_NONE},
    TOOL("slider_tool", 106, STYLE_KIND_SLIDER),
    ONE_SHOT_TOOL("qcm_tool", 107, STYLE_KIND_QCM),
    ACTION("previous_page_action", -1),
    ACTION("next_page_action", -2),
    ACTION("goto_page_action", -3),
    ACTION("open_url_action", -4),
    ACTION("open_document_action", -5),
    ACTION("toggle_visibility_action", -6),
    ACTION("hideshow_action", -7),
    ACTION("animation_action", -8),
    ACTION("timers_action", -9),
    ACTION("generic_push_action", -10),
    ACTION("generic_toggle_action", -11),
    ACTION("print_page_action", -12),
};

#undef TOOL
#undef ONE_SHOT_TOOL
#undef ACTION

static int g_tools_sorted;

static int compare_tool_names(const void *a, const void *b) {
    return strcmp(static_cast<const ToolTableEntry *>(a)->name, static_cast<const ToolTableEntry *>(b)->name);
}

// Sorted before the first lookup of any kind, so that a row handed out never
// moves afterwards.
static void sort_tools_once(void) {
    if (g_tools_sorted) return;
    qsort(g_tools, TOOL_TABLE_SIZE, sizeof *g_tools, compare_tool_names);
    g_tools_sorted = 1;
}

int find_tool_id(const char *name) {
    if (!name) return 0;
    sort_tools_once();
    const ToolTableEntry key = {name, 0, 0, 0, 0};
    const ToolTableEntry *row = static_cast<const ToolTableEntry *>(
        bsearch(&key, g_tools, TOOL_TABLE_SIZE, sizeof *g_tools, compare_tool_names));
    return row ? row->tool_id : 0;
}

const ToolTableEntry *find_tool_table_entry(int id) {
    if (id == 0) return nullptr;
    sort_tools_once();
    for (const ToolTableEntry &row : g_tools)
        if (row.tool_id == id) return &row;
    return nullptr;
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

static const char *const DEFAULT_ACTIONS[] = {
    "next_page_action", "previous_page_action", "goto_page_action", "-", "open_url_action",
    "open_document_action", "-", "print_page_action", "--",
    "hideshow_action", "animation_action", "timers_action", "--",
    "generic_push_action", "generic_toggle_action",
};

static ToolbarLayout *g_default_tools;
static ToolbarLayout *g_default_actions;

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

int free_toolbar_group(ToolbarGroup *group) {
    if (!group) return 0;
    while (get_ptr_array_count(group->entries) > 0)
        free_toolbar_entry(static_cast<ToolbarEntry *>(pop_back_ptr_array(group->entries)));
    free_ptr_array(group->entries);
    release_block(group);
    return 1;
}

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

static int append_toolbar_group(ToolbarLayout *layout) {
    ToolbarGroup *group = new_toolbar_group();
    if (!group) return 0;
    if (append_ptr_array(layout->groups, group) != 0) {
        free_toolbar_group(group);
        return 0;
    }
    return 1;
}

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

ToolbarLayout *build_toolbar_layout(const char *const *names, int count) {
    ToolbarLayout *layout = new_toolbar_layout();
    if (!layout || !append_toolbar_group(layout)) {
        free_toolbar_layout(layout);
        return nullptr;
    }
    for (int i = 0; names && i < count; ++i) {
        // A missing or empty name could only make an entry without a name.
        if (!names[i] || !*names[i]) continue;
        int done = strcmp(names[i], "--") == 0 ? append_toolbar_group(layout) : append_toolbar_entry(layout, names[i]);
        if (!done) {
            free_toolbar_layout(layout);
            return nullptr;
        }
    }
    return layout;
}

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

void free_default_toolbar_layouts(void) {
    free_toolbar_layout(g_default_tools);
    free_toolbar_layout(g_default_actions);
    g_default_tools = nullptr;
    g_default_actions = nullptr;
}

int get_toolbar_group_count(const ToolbarLayout *layout) { return layout ? get_ptr_array_count(layout->groups) : 0; }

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

int get_toolbar_entry_tool(const ToolbarLayout *layout, int group, int entry) {
    return find_tool_id(get_toolbar_entry_name(layout, group, entry));
}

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
    if (out_settings) zero_block(sizeof *out_settings, out_settings);
    if (!document || !document->figure) return 0;
    int tool = 0;
    get_figure_tool(&tool, out_settings, document->figure);
    return tool;
}

// What each tool is given when the caller brings no settings; a tool reads
// only its own fields.
static void fill_default_tool_settings(CoreDocument *document, ToolSettings *settings) {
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

int set_current_tool(CoreDocument *document, int id, int one_shot, const ToolSettings *settings) {
    if (!document || !document->figure) return 0;
    ToolSettings chosen;
    if (settings)
        chosen = *settings;
    else
        fill_default_tool_settings(document, &chosen);
    if (one_shot >= 0) {
        chosen.one_shot = one_shot ? 1 : 0;
    } else {
        const ToolTableEntry *row = find_tool_table_entry(id);
        chosen.one_shot = row ? row->default_one_shot : 0;
    }
    int accepted = select_figure_tool(document->figure, id, &chosen);
    set_all_objects_hovered(document->figure, 0);
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR;
    return accepted ? 1 : 0;
}
