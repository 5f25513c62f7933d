// Handlers of the point tools (see point_tools.h): one click for a point,
// two objects for their crossings, two points or a segment for a midpoint or
// a perpendicular bisector.
#include "core/tools/point_tools.h"

#include "core/base/core_memory.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <math.h>

// Families 1 to 4: the sources without and with Ctrl, and those tried when
// the first found nothing (0: none).
struct PointToolSources {
    int family;
    int sources;
    int ctrl_sources;
    int fallback;
};

static const PointToolSources g_point_tool_sources[] = {
    {1, 0x2f, 0x1f, 0x1f},  // a region wins over a free point unless Ctrl asks for one
    {2, 0x08, 0x08, 0},
    {3, 0x20, 0x20, 0},
    {4, 0x04, 0x04, 0},
};

int run_point_tool(ToolState *state, ToolEvent *event) {
    const PointToolSources *row = nullptr;
    for (const PointToolSources &entry : g_point_tool_sources)
        if (entry.family == state->family) row = &entry;
    if (!row) return state->step;
    int created = 0;
    FigureObject *point = pick_tool_point(state, event, event->ctrl ? row->ctrl_sources : row->sources, &created);
    if (!point && row->fallback && !event->ctrl) point = pick_tool_point(state, event, row->fallback, &created);
    set_tool_hovered(state, point, created);
    if (state->hovered && is_point_object(state->hovered)) {
        set_tool_hint(state, state->hovered, "point_x");
        // The click confirms an existing point or keeps the new one.
        move_hovered_to_tool_list(state, TOOL_LIST_CANDIDATES);
        state->step = TOOL_STEP_COMPLETE;
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 5.

static int is_intersectable(FigureObject *object) {
    return is_line_object(object) || is_circle_object(object) || is_conic_object(object) ||
           is_polygon_object(object) || is_locus_object(object);
}

// Both curves at once from a crossing under the pointer: the second parent
// becomes the pick, the first the hovered object.
static void take_pair_from_point(ToolState *state, ToolEvent *event) {
    state->intersection_pair = 0;
    clear_tool_list(TOOL_LIST_PICKED, state, 1);
    pop_tool_list(state, TOOL_LIST_HOVERED, 1);
    int created = 0;
    // A crossing point already standing under the pointer names the pair:
    // the point tool makes a polygon's crossings on its edges, and the
    // crossing of the polygons themselves would be a second point there.
    FigureObject *point = nullptr;
    for (int i = 0; i < event->pick_count && !point; ++i) {
        FigureObject *object = event->picks[i];
        if (object->kind == KIND_POINT_INTERS && !is_tool_made(object) && object->parent_count == 2)
            point = object;
    }
    if (!point)
        point = pick_tool_point(state, event, POINT_SOURCE_INTERSECTION | POINT_SOURCE_NEW_INTERSECTION, &created);
    if (!point || point->parent_count != 2) {
        drop_refused_point(state, point, created);
        return;
    }
    FigureObject *first = point->parents[0];
    FigureObject *second = point->parents[1];
    // Only the point goes: edges made for it stay auxiliary while they are
    // the two curves.
    if (created) discard_builder_object(state->objects, point);
    if (!first || !second) return;
    add_to_tool_list(state, TOOL_LIST_PICKED, second, 0);
    set_tool_hovered(state, first, 0);
    state->intersection_pair = 1;
}

// Each crossing no point stands for yet, one builder call per crossing.
enum { MAX_CROSSINGS_PER_PAIR = 16 };
// Two crossing points closer than this stand on the same place.
static const double CROSSING_TWIN_TOLERANCE = 1e-9;

// The object itself, or a polygon's edge standing for it.
static int stands_for(const FigureObject *parent, const FigureObject *object) {
    if (parent == object) return 1;
    return parent && parent->kind == KIND_LINE_EDGE_OF_POLYGON && parent->parent_count > 0 && parent->parents &&
           parent->parents[0] == object;
}

// other, when it is a crossing point of a and b (or of their edges) at `at`.
static int is_crossing_twin(FigureObject *other, const FigureObject *point, const Point2D *at, FigureObject *a,
                            FigureObject *b) {
    if (other == point || other->kind != KIND_POINT_INTERS || is_tool_made(other) || other->parent_count != 2 ||
        !other->parents)
        return 0;
    FigureObject *p = other->parents[0];
    FigureObject *q = other->parents[1];
    if (!((stands_for(p, a) && stands_for(q, b)) || (stands_for(p, b) && stands_for(q, a)))) return 0;
    const Point2D *there = is_object_defined(other) ? get_point_coords(other) : nullptr;
    return there && fabs(there->x - at->x) < CROSSING_TWIN_TOLERANCE && fabs(there->y - at->y) < CROSSING_TWIN_TOLERANCE;
}

// A crossing point of the figure on the same place as a new one, made on an
// edge of a polygon of the pair (as the point tool makes them). Such a point
// depends on a or on one of a's edges: those are searched, not the figure.
static FigureObject *find_crossing_twin(FigureObject *point, FigureObject *a, FigureObject *b) {
    const Point2D *at = is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return nullptr;
    for (int i = 0; i < a->dependant_count; ++i) {
        FigureObject *d = a->dependants[i];
        if (is_crossing_twin(d, point, at, a, b)) return d;
        if (!stands_for(d, a)) continue;
        for (int j = 0; j < d->dependant_count; ++j)
            if (is_crossing_twin(d->dependants[j], point, at, a, b)) return d->dependants[j];
    }
    return nullptr;
}

static void add_all_crossings(ToolState *state, FigureObject *pick, FigureObject *hovered) {
    ObjectList *list = state->objects;
    const unsigned long failures = count_allocation_failures();
    for (int i = 0; i < MAX_CROSSINGS_PER_PAIR; ++i) {
        int before = list->count;
        FigureObject *point = create_intersection_point(list, pick, hovered, nullptr);
        if (!point || list->count == before) break;
        add_built_candidate(state, point, before);
    }
    // A builder that found no more crossings and one that ran out of memory
    // both yield nothing: some crossings may be missing, and the commit
    // takes the construction back rather than keep part of it.
    if (count_allocation_failures() != failures) state->set_up_failed = 1;
    // A new crossing with a point already on it gives way to that point;
    // the new ones are let go of only now, or the builder would make them
    // again.
    for (int i = 0; i < state->candidates.count; ++i) {
        FigureObject *point = state->candidates.objects[i];
        if (!is_tool_made(point)) continue;
        FigureObject *twin = find_crossing_twin(point, pick, hovered);
        if (!twin || tool_list_contains(state, TOOL_LIST_CANDIDATES, twin)) continue;
        remove_from_tool_list(state, point, TOOL_LIST_CANDIDATES, 1);
        add_tool_candidate(twin, state, 0);
        --i;
    }
    if (state->candidates.count > 0) return;
    // All exist already: they are offered as they are.
    for (int i = 0; i < pick->dependant_count; ++i) {
        FigureObject *child = pick->dependants[i];
        if (child && child->kind == KIND_POINT_INTERS && find_parent_index(child, hovered) >= 0)
            add_built_candidate(state, child, list->count);
    }
}

int run_two_object_intersection_tool(ToolState *state, ToolEvent *event) {
    if (state->picked.count == 0 || state->intersection_pair) take_pair_from_point(state, event);
    if (!state->intersection_pair) {
        FigureObject *found = nullptr;
        for (int i = 0; i < event->pick_count && !found; ++i) {
            FigureObject *object = event->picks[i];
            if (!is_tool_made(object) && !tool_list_contains(state, TOOL_LIST_PICKED, object) &&
                is_intersectable(object))
                found = object;
        }
        set_tool_hovered(state, found, 0);
    }
    FigureObject *hovered = state->hovered;
    if (state->picked.count == 1 && hovered) {
        FigureObject *pick = get_tool_pick(state, 0);
        if (state->intersection_pair) {
            int before = state->objects->count;
            add_built_candidate(state, create_intersection_point(state->objects, pick, hovered, &event->position),
                                before);
        } else {
            add_all_crossings(state, pick, hovered);
        }
        if (state->candidates.count == 0) {
            if (state->intersection_pair) {
                pop_tool_list(state, TOOL_LIST_PICKED, 1);
                state->intersection_pair = 0;
            }
            pop_tool_list(state, TOOL_LIST_HOVERED, 1);
        }
    }
    if (state->hovered) {
        if (state->intersection_pair)
            set_tool_hint(state, state->candidates.count > 0 ? state->candidates.objects[0] : nullptr,
                          "points_intersection_intersect_these_two_objects");
        else
            set_tool_hint(state, state->hovered,
                          state->picked.count == 0 ? "points_intersection_intersect_x" : "points_intersection_with_x");
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 6 and 14.

int run_midpoint_tool(ToolState *state, ToolEvent *event) {
    int bisector = state->family == 14;
    int created = 0;
    FigureObject *found = nullptr;
    ObjectList *list = state->objects;
    if (state->picked.count == 0) {
        found = pick_tool_point(state, event, event->ctrl ? 0x0f : 0x07, &created);
        if (!found)
            found = pick_tool_segment(&list, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE, &created);
        if (!found) found = pick_tool_point(state, event, 0x1f, &created);
    } else {
        found = pick_point_beside_picks(state, event, 0x1f, &created);
    }
    if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) {
        drop_refused_point(state, found, created);
        found = nullptr;
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    int before = list->count;
    if (state->picked.count == 0) {
        add_built_candidate(state,
                            bisector ? create_segment_perpendicular_bisector(list, hovered)
                                     : create_segment_midpoint(list, hovered),
                            before);
        set_tool_hint(state, hovered, bisector ? "perpendicular_bisector_bisector_of_x" : "midpoint_midpoint_of_x");
    } else if (state->picked.count == 1) {
        FigureObject *pick = get_tool_pick(state, 0);
        add_built_candidate(state,
                            bisector ? create_perpendicular_bisector(list, pick, hovered)
                                     : create_midpoint(list, pick, hovered),
                            before);
        set_tool_hint(state, hovered, bisector ? "perpendicular_bisector_and_x" : "midpoint_and_x");
    }
    return state->step;
}
