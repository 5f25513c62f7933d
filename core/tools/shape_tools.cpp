// Polygon, regular polygon, conic and locus tools (see shape_tools.h).
#include "core/tools/shape_tools.h"

#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/tool_state_queries.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <math.h>

// Family codes as state->family holds them. run_polygon_tool tells triangle, quadrilateral and
// polygon apart by them, and run_conic_foci_tool builds an ellipse only for FAMILY_ELLIPSE and a
// hyperbola for any other family.
enum {
    FAMILY_TRIANGLE = 23,
    FAMILY_QUADRILATERAL = 24,
    FAMILY_POLYGON = 25,
    FAMILY_ELLIPSE = 36,
    FAMILY_HYPERBOLA = 37
};

// Vertex lists up to this length are built on the stack.
enum { LOCAL_VERTICES = 32 };

// The preview point of the first side or of a focus: this far from the
// hovered point.
static const double PREVIEW_OFFSET = 0.2;

// A point picked with every source, refused when already picked.
static FigureObject *pick_new_point(ToolState *state, const ToolEvent *event, int *created) {
    // When a picked point lies under the pointer, pick_point_beside_picks drops the sources that
    // would make a new point there. A point found that is already picked is refused, so the caller
    // gets null and the hover clears.
    return pick_point_beside_picks(state, event, 0x1f, created);
}

static FigureObject *hovered_point(const ToolState *state) {
    // Null when nothing is hovered or the hovered object is not a point.
    return state->hovered && is_point_object(state->hovered) ? state->hovered : nullptr;
}

static int read_point(FigureObject *point, Point2D *out) {
    // Gives 0 for a null or undefined point, or one without coordinates, and leaves out untouched
    // then, so callers test the result before reading it.
    const Point2D *at = point && is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return 0;
    *out = *at;
    return 1;
}

// ---------------------------------------------------------------------------
// Families 23 to 25.

static const char *polygon_hint(int family, int picks, int closing) {
    // The key follows the picks made so far. For example, a quadrilateral with 1 or 2 picks gives
    // "polygon_quadrilateral_x", and with 3 picks the hovered point is the last vertex, so it
    // gives "polygon_quadrilateral_and_x". For family 25, closing selects the key that names the
    // end.
    switch (family) {
    case FAMILY_TRIANGLE:
        return picks == 0 ? "polygon_triangle_triangle_by_x" : picks == 1 ? "polygon_triangle_x" : "polygon_triangle_and_x";
    case FAMILY_QUADRILATERAL:
        return picks == 0 ? "polygon_quadrilateral_quadrilateral_by_x"
                          : picks <= 2 ? "polygon_quadrilateral_x" : "polygon_quadrilateral_and_x";
    default:
        return picks == 0 ? "polygon_n_points_polygon_by_x" : closing ? "polygon_n_points_ended_by_x" : "polygon_n_points_x";
    }
}

// The polygon of the picks, followed by the hovered point unless closing.
static FigureObject *build_polygon(ToolState *state, int closing, int *out_vertices) {
    // When closing, the hovered point is already the first or last pick and is not repeated. Four
    // picks closing on the first give 4 vertices; four picks plus a new hovered point give 5.
    int count = state->picked.count + (closing ? 0 : 1);
    *out_vertices = count;
    FigureObject *local[LOCAL_VERTICES];
    FigureObject **vertices = local;
    // More than 32 vertices need a heap block. A failed allocation returns null, and the caller
    // adds no candidate.
    if (count > LOCAL_VERTICES) {
        vertices = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)count));
        if (!vertices) return nullptr;
    }
    for (int i = 0; i < state->picked.count; ++i) vertices[i] = get_tool_pick(state, i);
    // The caller only builds with a hovered object, so the last slot is never null here.
    if (!closing) vertices[count - 1] = state->hovered;
    FigureObject *polygon = create_polygon(state->objects, vertices, count);
    // The heap block is released whether or not create_polygon succeeded.
    if (vertices != local) release_block(vertices);
    return polygon;
}

int run_polygon_tool(ToolState *state, ToolEvent *event) {
    int family = state->family;
    int picks = state->picked.count;
    // With no picks, the index is -1 and get_tool_pick returns null for both, so nothing can match
    // them below.
    FigureObject *first = get_tool_pick(state, 0);
    FigureObject *last = get_tool_pick(state, picks - 1);
    // Only the free polygon closes, and only once it has 3 picks. Triangle and quadrilateral
    // complete by their vertex count instead.
    int may_close = family == FAMILY_POLYGON && picks > 2;
    int closing = 0;
    FigureObject *found = nullptr;
    // Listed picks are searched for the first or last vertex before any point source is tried, so
    // a click on either end closes the polygon rather than picking a new point.
    for (int i = 0; may_close && i < event->pick_count && !found; ++i)
        if (event->picks[i] == first || event->picks[i] == last) found = event->picks[i];
    if (found) {
        closing = 1;
        // A closing vertex is a pick shown once more. When the tool made it,
        // the hovered slot holds a count of its own, so that letting go of
        // the slot leaves the pick's count, and with it the point, in place.
        set_tool_hovered(state, found, is_tool_made(found));
    } else {
        int created = 0;
        // No new point on top of a pick the tool made (a double click):
        // such a pick is no existing point to the sources.
        found = pick_tool_point(state, event, is_picked_point_under_pointer(state, event) ? 0x07 : 0x1f, &created);
        // A point the sources return that is the first or last pick also closes. If the sources
        // did not create it, a tool-made pick still gets a count of its own in the hovered slot.
        if (found && may_close && (found == first || found == last)) {
            closing = 1;
            if (!created) created = is_tool_made(found);
        } else if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) {
            refuse_tool_pick(state, &found, &created);
        }
        set_tool_hovered(state, found, created);
    }
    FigureObject *hovered = state->hovered;

    // Two picks plus the hovered point make at least three vertices. The object count before the
    // build tells whether create_polygon made a new object, which decides whether the candidate is
    // counted.
    if (picks >= 2 && hovered) {
        int before = state->objects->count;
        int vertices = 0;
        FigureObject *polygon = build_polygon(state, closing, &vertices);
        if (polygon && add_tool_candidate(polygon, state, state->objects->count != before)) {
            // For example, a quadrilateral with 2 picks builds 3 vertices: the candidate is shown
            // but the step is left as it was. The free polygon completes only when closing.
            int complete = (family == FAMILY_TRIANGLE && vertices == 3) ||
                           (family == FAMILY_QUADRILATERAL && vertices == 4) || (family == FAMILY_POLYGON && closing);
            if (complete) state->step = TOOL_STEP_COMPLETE;
        }
    }
    // With one pick and no Ctrl, a triangle is previewed on the first pick, the hovered point and
    // a new free point made at the hovered point's coordinates.
    if (state->step == TOOL_STEP_IN_PROGRESS && !event->ctrl && picks == 1 && hovered_point(state)) {
        Point2D at;
        if (read_point(hovered, &at)) {
            int before = state->objects->count;
            FigureObject *point = create_free_point(state->objects, at.x, at.y);
            FigureObject *side[3] = {first, hovered, point};
            FigureObject *polygon = point ? create_polygon(state->objects, side, 3) : nullptr;
            // The preview point is added even when its triangle failed. add_preview_point counts
            // it and tells the figure through the preview callback.
            if (polygon) add_tool_candidate(polygon, state, state->objects->count != before);
            if (point) add_preview_point(state, point);
        }
    }
    // The hint is set before the hover is cleared below, so on closing it still names the closing
    // vertex.
    if (hovered) set_tool_hint(state, hovered, polygon_hint(family, picks, closing));
    // The commit finds the construction complete and nothing more to pick.
    if (closing) set_tool_hovered(state, nullptr, 0);
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 26.

struct RegularHint {
    // Number of sides a row matches.
    int sides;
    // A row matches when the event's step equals either entry. For example, {5, {2, 3}} names the
    // pentagram for step 2 or 3.
    int steps[2];
    const char *key;
};

static const RegularHint REGULAR_HINTS[] = {
    {3, {1, 2}, "polygon_regular_triangle_with_center_x"}, {4, {1, 3}, "polygon_regular_square_with_center_x"},
    {5, {1, 4}, "polygon_regular_pentagon_with_center_x"}, {5, {2, 3}, "polygon_regular_pentagram_with_center_x"},
    {6, {1, 5}, "polygon_regular_hexagon_with_center_x"},  {8, {1, 7}, "polygon_regular_octagon_with_center_x"},
};

// Returns the first row with the same sides and either step. Sides 7 at any step, or sides 6 at
// step 2, fall through to the generic key.
static const char *regular_centre_hint(int sides, int step) {
    for (const RegularHint &row : REGULAR_HINTS)
        if (row.sides == sides && (row.steps[0] == step || row.steps[1] == step)) return row.key;
    return "polygon_regular_polygon_with_center_x";
}

int run_regular_polygon_tool(ToolState *state, ToolEvent *event) {
    int created = 0;
    FigureObject *found = pick_new_point(state, event, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    // With the centre picked, the hovered point is the vertex. Sides and step come from the event,
    // and add_built_candidate marks the step complete once the polygon joins the candidates.
    if (state->picked.count == 1) {
        int before = state->objects->count;
        add_built_candidate(state,
                            create_regular_polygon(state->objects, get_tool_pick(state, 0), hovered,
                                                   event->polygon_sides, event->polygon_step),
                            before);
    }
    set_tool_hint(state, hovered,
                  state->picked.count == 0 ? regular_centre_hint(event->polygon_sides, event->polygon_step)
                                           : "polygon_regular_and_x");
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 35 to 38.

int run_conic_five_points_tool(ToolState *state, ToolEvent *event) {
    int created = 0;
    FigureObject *found = pick_new_point(state, event, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    int picks = state->picked.count;
    // Four picks plus the hovered point are the five points of the conic.
    if (picks == 4) {
        int before = state->objects->count;
        add_built_candidate(state,
                            create_conic_by_five_points(state->objects, get_tool_pick(state, 0), get_tool_pick(state, 1),
                                                        get_tool_pick(state, 2), get_tool_pick(state, 3), hovered),
                            before);
    }
    set_tool_hint(state, hovered,
                  picks == 0 ? "conic_five_points_conic_by_x" : picks < 4 ? "conic_five_points_x" : "conic_five_points_and_x");
    return state->step;
}

int run_conic_foci_tool(ToolState *state, ToolEvent *event) {
    // Both builders share one signature, so the rest of the handler is common to the two families.
    int ellipse = state->family == FAMILY_ELLIPSE;
    FigureObject *(*build)(ObjectList *, FigureObject *, FigureObject *, FigureObject *) =
        ellipse ? create_ellipse_by_foci : create_hyperbola_by_foci;
    int created = 0;
    FigureObject *found = pick_new_point(state, event, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    int picks = state->picked.count;
    // With both foci picked, the hovered point is the point the conic passes through.
    if (picks == 2) {
        int before = state->objects->count;
        add_built_candidate(state, build(state->objects, get_tool_pick(state, 0), get_tool_pick(state, 1), hovered),
                            before);
    }
    Point2D focus, at;
    // With one focus, the hovered point is treated as the second focus and a through point is
    // placed PREVIEW_OFFSET along the line from the first focus through it. Focus (0,0) and
    // hovered point (1,0) give (1.2,0) for an ellipse and (0.8,0) for a hyperbola.
    if (state->step == TOOL_STEP_IN_PROGRESS && state->candidates.count == 0 && picks == 1 &&
        read_point(get_tool_pick(state, 0), &focus) && read_point(hovered, &at)) {
        double length = hypot(at.x - focus.x, at.y - focus.y);
        // A hovered point lying on the focus gives no direction, so no preview is made.
        if (length > 0.0) {
            // Beyond the point for an ellipse, short of it for a hyperbola.
            double side = ellipse ? PREVIEW_OFFSET : -PREVIEW_OFFSET;
            Point2D through = {at.x + side * (at.x - focus.x) / length, at.y + side * (at.y - focus.y) / length};
            int before = state->objects->count;
            FigureObject *point = create_free_point(state->objects, through.x, through.y);
            FigureObject *conic = point ? build(state->objects, get_tool_pick(state, 0), hovered, point) : nullptr;
            if (conic) add_tool_candidate(conic, state, state->objects->count != before);
            if (point) add_preview_point(state, point);
        }
    }
    static const char *const ELLIPSE_HINTS[3] = {"conic_ellipse_2F1P_ellipse_with_focus_x",
                                                 "conic_ellipse_2F1P_with_focus_x", "conic_ellipse_2F1P_and_x"};
    static const char *const HYPERBOLA_HINTS[3] = {"conic_hyperbola_2F1P_hyperbola_with_focus_x",
                                                   "conic_hyperbola_2F1P_with_focus_x", "conic_hyperbola_2F1P_and_x"};
    // Picks 0 and 1 select their own keys; 2 or more select the "and" key.
    set_tool_hint(state, hovered, (ellipse ? ELLIPSE_HINTS : HYPERBOLA_HINTS)[picks < 2 ? picks : 2]);
    return state->step;
}

int run_parabola_tool(ToolState *state, ToolEvent *event) {
    int created = 0;
    FigureObject *found = pick_new_point(state, event, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    // The first pick is the focus and the hovered point the vertex.
    if (state->picked.count == 1) {
        int before = state->objects->count;
        add_built_candidate(state, create_parabola_by_focus_and_vertex(state->objects, get_tool_pick(state, 0), hovered),
                            before);
    }
    set_tool_hint(state, hovered,
                  state->picked.count == 0 ? "conic_parabola_FV_parabola_with_focus_x" : "conic_parabola_FV_and_x");
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 34.

int run_locus_tool(ToolState *state, ToolEvent *event) {
    int picks = state->picked.count;
    FigureObject *found = nullptr;
    int created = 0;
    for (int i = 0; i < event->pick_count && !found; ++i) {
        FigureObject *object = event->picks[i];
        // Non-points and points the tool made are skipped.
        if (!is_point_object(object) || is_tool_made(object)) continue;
        // The traced point is never free; the driver is a point on an object
        // that the traced point depends on: another one would make no locus,
        // and a click on it would take it as a further pick after which no
        // driver completes the locus.
        if (picks == 0 ? object->kind != KIND_POINT_FREE
                       : object->kind == KIND_POINT_ON && is_descendant_of(get_tool_pick(state, 0), object) == 1)
            found = object;
    }
    // When no listed point qualifies, a point from the sources is taken only for the traced point.
    // The driver must already exist on an object, so none is made for it.
    if (!found && picks == 0) found = pick_tool_point(state, event, 0x0e, &created);
    if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) refuse_tool_pick(state, &found, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    // With the traced point picked, the hovered point is the driver, and the locus completes the
    // construction.
    if (picks == 1) {
        int before = state->objects->count;
        add_built_candidate(state, create_locus(state->objects, get_tool_pick(state, 0), hovered), before);
    }
    set_tool_hint(state, hovered, picks == 0 ? "locus_locus_of_x" : "locus_controlled_by_x");
    return state->step;
}
