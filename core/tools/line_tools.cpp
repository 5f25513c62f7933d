// Handlers of the line, vector and two-point circle tools (see line_tools.h).
#include "core/tools/line_tools.h"

#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

// ---------------------------------------------------------------------------
// Families 7 to 10 and 16.

typedef FigureObject *(*TwoPointBuilder)(ObjectList *list, FigureObject *a, FigureObject *b);
// Builds from the first pick alone; the new object's free parameter is then taken from the pointer
// by follow_pointer.
typedef FigureObject *(*OnePointBuilder)(ObjectList *list, FigureObject *point);

// A circle made from its centre and the pointer never gets a smaller radius,
// so that it stays visible and pickable.
static const double MIN_POINTER_RADIUS = 0.1;

// One row per family, found by run_two_point_line_tool's scan; if two rows shared a family, the
// last one would win, since the scan keeps every match.
struct TwoPointTool {
    int family;
    TwoPointBuilder build;
    OnePointBuilder build_from_pointer;  // none: the second click always ends on a point
    // Set for the segment and the vector, so their second click can always end on a new free
    // point, with or without Ctrl.
    int free_second_point;               // a free point at the pointer even without Ctrl
    // first_hint shows while nothing is picked, second_hint when one pick and a hovered second
    // point exist, and pointer_hint, if set, when one pick exists and nothing is hovered.
    const char *first_hint;
    const char *second_hint;
    const char *pointer_hint;
};

// The segment and the vector rows have no pointer builder and no pointer hint, so with one pick
// and nothing under the pointer they offer no candidate and no hint.
static const TwoPointTool g_two_point_tools[] = {
    {7, create_line_by_two_points, create_line_by_point_and_direction, 0, "line_line_by_x", "line_and_x",
     "line_and_direction"},
    {8, create_ray_by_two_points, create_ray_by_point_and_direction, 0, "line_ray_by_x", "line_and_x",
     "line_and_direction"},
    {9, create_segment, nullptr, 1, "line_segment_by_x", "line_and_x", nullptr},
    {10, create_vector_by_two_points, nullptr, 1, "vector_vector_by_x", "vector_and_x", nullptr},
    {16, create_circle_by_center_and_point, create_circle_by_center_and_radius, 0, "circle_circle_centered_at_x",
     "circle_and_x", "circle_and_radius"},
};

// Gives a new object made from the first pick its free parameter from the
// pointer: the direction towards it, or the distance to it.
static void follow_pointer(FigureObject *object, FigureObject *origin, const ToolEvent *event) {
    // An origin without coordinates measures from the pointer itself: the circle then gets radius
    // 0, raised to MIN_POINTER_RADIUS, and a line gets the zero direction, which goes to the
    // fallback below.
    const Point2D *centre = get_point_coords(origin);
    Point2D from = centre ? *centre : event->position;
    if (is_circle_object(object)) {
        double radius = 0.0;
        point_distance(&from, &event->position, &radius);
        // Example: a pointer 0.05 from the centre gives radius 0.05, so the circle takes 0.1; at
        // 2.3 it takes 2.3.
        change_circle_radius(object, radius < MIN_POINTER_RADIUS ? MIN_POINTER_RADIUS : radius);
        return;
    }
    Point2D direction = {event->position.x - from.x, event->position.y - from.y};
    // When the direction is refused, or leaves the line undefined (for example a pointer exactly
    // on the origin gives {0, 0}), the line falls back to the horizontal direction {1, 0}.
    if (!change_line_direction(object, &direction) || !is_object_defined(object)) {
        Point2D along_x = {1.0, 0.0};
        change_line_direction(object, &along_x);
    }
}

// Only picks, hovers, builds the candidate and sets the hint; the step is returned as it stands. A
// family without a row hovers nothing.
int run_two_point_line_tool(ToolState *state, ToolEvent *event) {
    const TwoPointTool *tool = nullptr;
    for (const TwoPointTool &row : g_two_point_tools)
        if (row.family == state->family) tool = &row;
    if (!tool) return state->step;
    ObjectList *list = state->objects;
    int created = 0;
    FigureObject *found = nullptr;
    FigureObject *first = get_tool_pick(state, 0);
    // The first point comes from the sources 0x1f; the second one comes from 0x0f beside the
    // picks, then as a free point, but only when no picked point lies under the pointer, so the
    // second point is not dropped onto the first.
    if (state->picked.count == 0) {
        found = pick_tool_point(state, event, 0x1f, &created);
    } else {
        found = pick_point_beside_picks(state, event, 0x0f, &created);
        if (!found && (event->ctrl || tool->free_second_point) && !is_picked_point_under_pointer(state, event))
            found = pick_tool_point(state, event, POINT_SOURCE_FREE, &created);
    }
    // created tells set_tool_hovered whether the found point was just made for this event.
    set_tool_hovered(state, found, created);

    // If the built object is refused as a candidate, the hover is cleared. The next block then
    // sees no hovered object and tries the pointer builder instead.
    if (state->picked.count == 1 && state->hovered) {
        int before = list->count;
        if (!add_built_candidate(state, tool->build(list, first, state->hovered), before))
            set_tool_hovered(state, nullptr, 0);
    }
    // Reached both when no second point was found and when the two-point build was refused above.
    if (state->picked.count == 1 && !state->hovered && tool->build_from_pointer) {
        int before = list->count;
        FigureObject *object = tool->build_from_pointer(list, first);
        // Only a new object is given the pointer's parameter: an equivalent
        // one found in the figure keeps its own.
        if (object && list->count != before) follow_pointer(object, first, event);
        add_built_candidate(state, object, before);
    }

    if (state->hovered)
        set_tool_hint(state, state->hovered, state->picked.count == 0 ? tool->first_hint : tool->second_hint);
    else if (state->picked.count == 1 && tool->pointer_hint)
        set_tool_hint(state, nullptr, tool->pointer_hint);
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 11.

int run_vector_sum_tool(ToolState *state, ToolEvent *event) {
    // Counts the kinds among the picks: once a point is picked, no further point is looked for,
    // and once two vectors are picked, no further vector is.
    int points = 0;
    int vectors = 0;
    for (int i = 0; i < state->picked.count; ++i) {
        if (is_point_object(get_tool_pick(state, i))) ++points;
        if (is_vector_object(get_tool_pick(state, i))) ++vectors;
    }
    int created = 0;
    FigureObject *found = nullptr;
    // The narrower point sources are tried first (all of 0x1f with Ctrl). Then comes an unpicked
    // vector, and only then the full point search, so without Ctrl a vector under the pointer wins
    // over the points only that wider search would find.
    if (points == 0) found = pick_tool_point(state, event, event->ctrl ? 0x1f : 0x01, &created);
    if (!found && vectors < 2)
        for (int i = 0; i < event->pick_count && !found; ++i) {
            FigureObject *object = event->picks[i];
            // The tool's own candidates and vectors already picked are skipped.
            if (!is_tool_made(object) && is_vector_object(object) &&
                !tool_list_contains(state, TOOL_LIST_PICKED, object))
                found = object;
        }
    if (!found && points == 0) found = pick_tool_point(state, event, 0x1f, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;

    // The three objects are sorted into an origin (the last point among them) and two others in
    // order. A sum is built only when all three roles are filled.
    if (state->picked.count == 2) {
        FigureObject *all[3] = {get_tool_pick(state, 0), get_tool_pick(state, 1), hovered};
        FigureObject *origin = nullptr;
        FigureObject *u = nullptr;
        FigureObject *v = nullptr;
        for (FigureObject *object : all) {
            if (is_point_object(object))
                origin = object;
            else if (!u)
                u = object;
            else
                v = object;
        }
        if (origin && u && v) {
            int before = state->objects->count;
            add_built_candidate(state, create_vector_sum(state->objects, origin, u, v), before);
        }
    }
    const char *key = nullptr;
    int hovered_point = is_point_object(hovered);
    // Example: no picks with a point hovered gives the "with origin" key; one vector picked with a
    // vector hovered gives "and".
    if (state->picked.count == 0)
        key = hovered_point ? "vector_sum_sum_with_origin_x" : "vector_sum_sum_of_x";
    else if (hovered_point)
        key = "vector_sum_with_origin_x";
    else if (state->picked.count == 1)
        key = is_point_object(get_tool_pick(state, 0)) ? "vector_sum_of_x" : "vector_sum_and_x";
    else
        key = "vector_sum_and_x";
    set_tool_hint(state, hovered, key);
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 12 and 13.

static int is_straight_object(const FigureObject *object) {
    // Vectors count as line objects, so they are excluded here explicitly.
    return is_line_object(object) && !is_vector_object(object);
}

// A point for the perpendicular or the parallel. The parallel through a point
// of its own line is that line: such points are refused, each time without
// the lowest source that made one.
static FigureObject *pick_line_point(ToolState *state, ToolEvent *event, FigureObject *refused_carrier,
                                     int *out_created) {
    // Each refused point drops the lowest set bit of the low four source bits and picks again:
    // 0x1f, 0x1e, 0x1c, 0x18, 0x10. A refusal at 0x10 finds no low bit and gives up, so there are
    // at most five tries.
    int sources = 0x1f;
    for (;;) {
        FigureObject *point = pick_tool_point(state, event, sources, out_created);
        // A point is refused only when it is a child of the refused carrier (its parent index is
        // found).
        if (!point || !refused_carrier || find_parent_index(point, refused_carrier) < 0) return point;
        // created is cleared because the dropped point no longer exists for the caller.
        drop_refused_point(state, point, *out_created);
        *out_created = 0;
        int lowest = sources & 0x0f & -(sources & 0x0f);
        if (!lowest) return nullptr;
        sources &= ~lowest;
    }
}

int run_perpendicular_parallel_tool(ToolState *state, ToolEvent *event) {
    // Family 13 is the parallel; every other family routed here builds the perpendicular.
    int parallel = state->family == 13;
    FigureObject *point_pick = nullptr;
    FigureObject *line_pick = nullptr;
    for (int i = 0; i < state->picked.count; ++i) {
        FigureObject *pick = get_tool_pick(state, i);
        if (is_point_object(pick)) point_pick = pick;
        if (is_straight_object(pick)) line_pick = pick;
    }
    ObjectList *list = state->objects;
    int created = 0;
    FigureObject *found = nullptr;
    // Only the parallel refuses points on its line. A perpendicular through a point of its own
    // line is still a valid construction.
    FigureObject *refused_carrier = parallel ? line_pick : nullptr;
    if (!point_pick) {
        // The point comes first from the narrow sources, 0x0f with Ctrl and 0x07 without.
        found = pick_tool_point(state, event, event->ctrl ? 0x0f : 0x07, &created);
        if (found && refused_carrier && find_parent_index(found, refused_carrier) >= 0) {
            drop_refused_point(state, found, created);
            found = nullptr;
        }
    }
    // A line is searched only while none is picked: first an unpicked straight object from the
    // pick list, then a segment made from a segment or a polygon edge.
    if (!found && !line_pick) {
        for (int i = 0; i < event->pick_count && !found; ++i)
            if (!is_tool_made(event->picks[i]) && is_straight_object(event->picks[i])) found = event->picks[i];
        if (!found)
            found = pick_tool_segment(&list, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE, &created);
    }
    // Last comes the full point search, with the carrier's points refused one source at a time.
    if (!found && !point_pick) found = pick_line_point(state, event, refused_carrier, &created);
    // Anything already picked cannot be taken a second time: it is dropped, a new one removed, and
    // the hover stays empty.
    if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) {
        drop_refused_point(state, found, created);
        found = nullptr;
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;

    int hovered_point = is_point_object(hovered);
    // With one pick, the hovered object fills the missing role. A hovered point pairs with the
    // picked line, and a hovered line pairs with the picked point.
    if (state->picked.count == 1) {
        FigureObject *point = hovered_point ? hovered : point_pick;
        FigureObject *line = hovered_point ? line_pick : (is_straight_object(hovered) ? hovered : nullptr);
        if (point && line) {
            int before = list->count;
            add_built_candidate(state,
                                parallel ? create_parallel_line(list, line, point)
                                         : create_perpendicular_line(list, line, point),
                                before);
        }
    }
    const char *key;
    // Keys: "by" for a point, and "of" or "to" for a line; the longer keys are for the first pick.
    if (state->picked.count == 0)
        key = hovered_point ? (parallel ? "parallel_line_parallel_by_x" : "perpendicular_line_perpendicular_by_x")
                            : (parallel ? "parallel_line_parallel_of_x" : "perpendicular_line_perpendicular_to_x");
    else
        key = hovered_point ? (parallel ? "parallel_line_by_x" : "perpendicular_line_by_x")
                            : (parallel ? "parallel_line_of_x" : "perpendicular_line_of_x");
    set_tool_hint(state, hovered, key);
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 15.

int run_angle_bisector_tool(ToolState *state, ToolEvent *event) {
    int created = 0;
    // All three points come from beside the picks, so a picked point is not chosen again.
    FigureObject *found = pick_point_beside_picks(state, event, 0x1f, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    // The third point completes the bisector: the first pick, the second pick (the vertex of the
    // angle, by the hint order), and the hovered point.
    if (state->picked.count == 2) {
        int before = state->objects->count;
        add_built_candidate(state,
                            create_angle_bisector(state->objects, get_tool_pick(state, 0), get_tool_pick(state, 1),
                                                  hovered),
                            before);
    }
    static const char *const keys[3] = {"angle_bisector_bisector_by_x", "angle_bisector_in_x",
                                        "angle_bisector_and_x"};
    // Clamped: 0 picks gives "by", 1 gives "in", 2 or more give "and".
    set_tool_hint(state, hovered, keys[state->picked.count < 3 ? state->picked.count : 2]);
    return state->step;
}
