// The frame of the construction-tool state machine (see construction_tools.h):
// argument checks, cleaning of the pick list, the end of the previous
// previews, and the dispatch to the family handler through one table.
#include "core/tools/construction_tools.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/tools/activity_tools.h"
#include "core/tools/circle_tools.h"
#include "core/tools/line_tools.h"
#include "core/tools/measurement_tools.h"
#include "core/tools/point_tools.h"
#include "core/tools/shape_tools.h"
#include "core/tools/tool_state.h"
#include "core/tools/transformation_tools.h"
#include "core/tools/virtual_instruments.h"

// Handlers by family; the empty row 0 is a family without a state machine:
// its run leaves the construction in progress with nothing hovered.
static const ToolFamilyHandler g_family_handlers[TOOL_FAMILY_LAST + 1] = {
    nullptr,                          // 0: no state machine
    run_point_tool,                   // 1 point
    run_point_tool,                   // 2 point on an object
    run_point_tool,                   // 3 point in a region
    run_point_tool,                   // 4 crossing under the pointer
    run_two_object_intersection_tool, // 5
    run_midpoint_tool,                // 6 midpoint
    run_two_point_line_tool,          // 7 line
    run_two_point_line_tool,          // 8 ray
    run_two_point_line_tool,          // 9 segment
    run_two_point_line_tool,          // 10 vector
    run_vector_sum_tool,              // 11
    run_perpendicular_parallel_tool,  // 12 perpendicular
    run_perpendicular_parallel_tool,  // 13 parallel
    run_midpoint_tool,                // 14 perpendicular bisector
    run_angle_bisector_tool,          // 15
    run_two_point_line_tool,          // 16 circle by centre and point
    run_three_point_circle_tool,      // 17 circle through three points
    run_centre_compass_tool,          // 18 centre and radius in any order
    run_radius_compass_tool,          // 19 radius first, then the centre
    run_measurement_transfer_tool,    // 20
    run_three_point_circle_tool,      // 21 arc through three points
    run_circle_sector_tool,           // 22
    run_polygon_tool,                 // 23 triangle
    run_polygon_tool,                 // 24 quadrilateral
    run_polygon_tool,                 // 25 polygon
    run_regular_polygon_tool,         // 26
    run_transformation_tool,          // 27 central symmetry
    run_transformation_tool,          // 28 axial symmetry
    run_transformation_tool,          // 29 translation by two points
    run_transformation_tool,          // 30 translation by a vector
    run_transformation_tool,          // 31 translation
    run_transformation_tool,          // 32 rotation
    run_transformation_tool,          // 33 dilation
    run_locus_tool,                   // 34
    run_conic_five_points_tool,       // 35
    run_conic_foci_tool,              // 36 ellipse
    run_conic_foci_tool,              // 37 hyperbola
    run_parabola_tool,                // 38
    run_point_coordinates_tool,       // 39
    run_angle_tool,                   // 40
    run_distance_tool,                // 41
    run_object_measure_tool,          // 42 slope
    run_object_measure_tool,          // 43 length
    run_object_measure_tool,          // 44 area
    run_object_measure_tool,          // 45 volume
    run_inside_counter_tool,          // 46
    run_expression_instance_tool,     // 47
    run_condition_tool,               // 48
    run_number_of_number_tool,        // 49 negation
    run_object_measure_tool,          // 50 cardinal
    run_object_measure_tool,          // 51 question result
    run_object_measure_tool,          // 52 slider value
    run_number_of_number_tool,        // 53 copy
    run_container_property_tool,      // 54
    run_media_tool,                   // 55 image
    run_media_tool,                   // 56 3D model
    run_icon_button_tool,             // 57
    run_slider_tool,                  // 58
    run_mcq_tool,                     // 59
    run_user_change_counter_tool,     // 60
    run_trace_tool,                   // 61
    run_regular_polyhedron_tool,      // 62
    run_solid_tool,                   // 63 prism
    run_solid_tool,                   // 64 pyramid
    run_solid_tool,                   // 65 cylinder
    run_solid_tool,                   // 66 cone
    run_solid_tool,                   // 67 sphere
    run_free_net_tool,                // 68
    run_one_click_net_tool,           // 69
    run_frame_tool,                   // 70 container
    run_frame_tool,                   // 71 text zone
    run_macro_list_tool,              // 72 macro inputs
    run_macro_list_tool,              // 73 macro outputs
    run_macro_creation_tool,          // 74
    run_macro_instantiation_tool,     // 75
    run_redefinition_tool,            // 76
    run_virtual_compass_tool,         // 77
    run_virtual_ruler_tool,           // 78
    run_virtual_protractor_tool,      // 79
    run_virtual_set_square_tool,      // 80
};

// A tool-made object that is a candidate or an auxiliary object is the
// tool's own preview and is never picked; polygon edges go last so that any
// other object wins over them. Both keep the order of the rest.
static void clean_pick_list(ToolState *state, ToolEvent *event) {
    // Objects a reset let go of during another deletion are deleted now;
    // they are compared only, never read, before they leave the list.
    if (state->deferred.count > 0) {
        int kept = 0;
        for (int i = 0; i < event->pick_count; ++i) {
            int deferred = 0;
            for (int j = 0; j < state->deferred.count; ++j)
                if (state->deferred.objects[j] == event->picks[i]) deferred = 1;
            if (!deferred) event->picks[kept++] = event->picks[i];
        }
        event->pick_count = kept;
        delete_deferred_tool_objects(state);
    }
    int kept = 0;
    for (int i = 0; i < event->pick_count; ++i) {
        FigureObject *object = event->picks[i];
        if (is_tool_made(object) && (tool_list_contains(state, TOOL_LIST_CANDIDATES, object) ||
                                     tool_list_contains(state, TOOL_LIST_AUXILIARY, object)))
            continue;
        event->picks[kept++] = object;
    }
    event->pick_count = kept;
    // Stable: each edge met is moved behind every later non-edge.
    int end = kept;
    for (int i = 0; i < end;) {
        FigureObject *object = event->picks[i];
        if (object->kind != KIND_LINE_EDGE_OF_POLYGON) {
            ++i;
            continue;
        }
        for (int j = i + 1; j < kept; ++j) event->picks[j - 1] = event->picks[j];
        event->picks[kept - 1] = object;
        --end;
    }
    if (kept == 0) event->picks = nullptr;
}

int run_tool_machine(ObjectList *list, ToolState *state, ToolEvent *event) {
    if (!list || !state || !event) return TOOL_RESULT_NULL_ARGUMENT;
    state->pointer = event->position;
    state->position_valid = 1;
    if (list != state->objects) return TOOL_RESULT_FOREIGN_LIST;
    if (event->pick_count < 0 || (event->pick_count == 0) != (event->picks == nullptr))
        return TOOL_RUN_BAD_PICK_LIST;
    // Refused before anything changes.
    if (state->family < 0 || state->family > TOOL_FAMILY_LAST) return TOOL_RUN_BAD_FAMILY;
    if (state->family == TOOL_FAMILY_NONE) return TOOL_RUN_NO_MACHINE;

    clean_pick_list(state, event);
    apply_pending_media(state);
    clear_tool_list(TOOL_LIST_CANDIDATES, state, 1);
    state->step = TOOL_STEP_IN_PROGRESS;
    clear_tool_hint(state);

    int family = state->family;
    ToolFamilyHandler handler =
        family < (int)(sizeof g_family_handlers / sizeof g_family_handlers[0]) ? g_family_handlers[family] : nullptr;
    if (handler)
        handler(state, event);
    else
        set_tool_hovered(state, nullptr, 0);
    add_candidate_companions(state);
    return state->step;
}
