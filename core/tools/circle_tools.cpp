// Circle, arc, compass, measurement-transfer and sector tools (see
// circle_tools.h).
#include "core/tools/circle_tools.h"

#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <math.h>

// Family 17 builds the full circle; the other family this handler serves, 21, builds the arc with
// the same three inputs.
enum { FAMILY_CIRCLE_THREE_POINTS = 17 };

// The first side of a three-point preview: the pointer must be this far
// from the first point, and the preview point is placed this far along.
static const double PREVIEW_STEP = 0.2;
// A circle made from its centre and the pointer is never smaller.
static const double MIN_POINTER_RADIUS = 0.1;
// The sector tool takes existing points only this close to its circle.
static const double SECTOR_POINT_REACH = 0.4;

// Copies the coordinates of a defined point and returns 1; a null, undefined or coordinate-less
// object returns 0 and leaves *out untouched.
static int read_point(FigureObject *point, Point2D *out) {
    const Point2D *at = point && is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return 0;
    *out = *at;
    return 1;
}

// The kinds that can give the compass a radius: a segment's length, a circle's radius or a
// number's value.
static int is_radius_source(const FigureObject *object) {
    return is_segment_object(object) || is_circle_object(object) || is_number_object(object);
}

// How many times the construction holds the object among its picks.
static int times_picked(const ToolState *state, const FigureObject *object) {
    // Counts repeats too: a point picked first and last gives 2.
    int n = 0;
    for (int i = 0; i < state->picked.count; ++i)
        if (get_tool_pick(state, i) == object) ++n;
    return n;
}

// Filters for first_unpicked_tool_object; the second refuses arcs, so only whole circles serve as
// radius sources or sector carriers.
static int accepts_number(const FigureObject *object) { return is_number_object(object); }
static int accepts_full_circle(const FigureObject *object) {
    return is_circle_object(object) && !is_arc_object(object);
}

// ---------------------------------------------------------------------------
// Families 17 and 21.

int run_three_point_circle_tool(ToolState *state, ToolEvent *event) {
    // Both builders share one signature, so the rest of the handler calls build without caring
    // which family runs.
    int circle = state->family == FAMILY_CIRCLE_THREE_POINTS;
    FigureObject *(*build)(ObjectList *, FigureObject *, FigureObject *, FigureObject *) =
        circle ? create_circle_by_three_points : create_arc_by_three_points;
    int created = 0;
    // created tells whether the returned point was made by this search; set_tool_hovered is given
    // it with the point.
    FigureObject *found = pick_point_beside_picks(state, event, 0x1f, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    int picks = state->picked.count;
    // Two picks and a hovered point complete the curve; add_built_candidate gets the count before
    // building so it can tell whether objects were added.
    if (picks == 2 && hovered) {
        int before = state->objects->count;
        // An arc starts at the first click, passes through the second and
        // ends at the hovered point, as its hints tell the user.
        FigureObject *curve = circle ? build(state->objects, hovered, get_tool_pick(state, 0), get_tool_pick(state, 1))
                                     : build(state->objects, get_tool_pick(state, 0), get_tool_pick(state, 1), hovered);
        add_built_candidate(state, curve, before);
    }
    // Without a pick the preview point goes whatever the keys: kept while
    // Ctrl was held, it stood by the first point of the construction before
    // and the next preview would pass through it.
    if (picks == 0) {
        // Clearing here also drops a placement left from an earlier construction.
        state->preview_point_placed = 0;
        state->preview_point = Point2D{0.0, 0.0};
    }
    // The preview curve is drawn only while a construction is under way and Ctrl is up.
    if (state->step == TOOL_STEP_IN_PROGRESS && !event->ctrl) {
        Point2D a, b;
        // With one pick and a hovered point, the preview needs both positions readable.
        if (picks == 1 && hovered && read_point(get_tool_pick(state, 0), &a) && read_point(hovered, &b)) {
            double d = hypot(b.x - a.x, b.y - a.y);
            // Example: A at (0,0), pointer at (0.1,0): d is 0.1, no preview, and the placement is
            // reset so it is recomputed once the pointer moves past 0.2.
            if (d <= PREVIEW_STEP) {
                state->preview_point_placed = 0;
            } else {
                // Fixed once placed, so that the curve bends as the pointer
                // leaves the line through A and the first position.
                if (!state->preview_point_placed) {
                    // Example: A at (0,0), pointer at (1,0): d is 1, so the preview point is put
                    // at (0.2,0), one step from A towards the pointer.
                    state->preview_point = Point2D{a.x + PREVIEW_STEP * (b.x - a.x) / d, a.y + PREVIEW_STEP * (b.y - a.y) / d};
                    state->preview_point_placed = 1;
                }
                int before = state->objects->count;
                // A temporary free point at the stored place supplies the third point of the
                // preview.
                FigureObject *point = create_free_point(state->objects, state->preview_point.x, state->preview_point.y);
                // The preview arc starts at the first click and passes
                // through the pointer, the point the next click will give.
                FigureObject *curve = nullptr;
                if (point)
                    curve = circle ? build(state->objects, hovered, get_tool_pick(state, 0), point)
                                   : build(state->objects, get_tool_pick(state, 0), hovered, point);
                // The last argument says whether building added objects, so only new ones are
                // treated as the tool's own.
                if (curve) add_tool_candidate(curve, state, state->objects->count != before);
                // The temporary point is handed over as a preview point only when it was made.
                if (point) add_preview_point(state, point);
            }
        }
    }
    if (hovered) {
        static const char *const CIRCLE_HINTS[3] = {"circle_three_points_circle_by_x", "circle_three_points_x",
                                                    "circle_three_points_and_x"};
        static const char *const ARC_HINTS[3] = {"arc_circle_three_points_arc_defined_by_x", "arc_circle_three_points_x",
                                                 "arc_circle_three_points_and_x"};
        // The hint index is the pick count capped at 2: first, second, then the closing point.
        set_tool_hint(state, hovered, (circle ? CIRCLE_HINTS : ARC_HINTS)[picks < 2 ? picks : 2]);
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Families 18 and 19.

// The hint of a radius source or centre with nothing picked.
static const char *first_compass_hint(const FigureObject *hovered) {
    // Anything that is not a point, number or segment is taken to be a circle for the hint.
    if (is_point_object(hovered)) return "compass_circle_circle_centered_at_x";
    if (is_number_object(hovered)) return "compass_circle_circle_with_x_as_radius";
    if (is_segment_object(hovered)) return "compass_circle_circle_with_radius_the_length_of_x";
    return "compass_circle_circle_with_radius_the_radius_of_x";
}

static const char *radius_hint(const FigureObject *hovered) {
    if (is_number_object(hovered)) return "compass_circle_with_x_as_radius";
    if (is_segment_object(hovered)) return "compass_circle_with_radius_the_length_of_x";
    return "compass_circle_with_radius_the_radius_of_x";
}

// The circle of a centre and a radius source, tried in the order of the
// sources; none when the pair makes none.
static FigureObject *build_compass_circle(ObjectList *list, FigureObject *centre, FigureObject *other,
                                          int with_point) {
    // Radius sources are tried in this order; a second point gives a circle through it only when
    // with_point is set, which the radius compass never passes.
    if (is_segment_object(other)) return create_compass_circle_by_segment(list, other, centre);
    if (is_number_object(other)) return create_compass_circle_by_number(list, other, centre);
    if (is_circle_object(other)) return create_compass_circle_by_circle(list, other, centre);
    if (with_point && is_point_object(other)) return create_circle_by_center_and_point(list, centre, other);
    return nullptr;
}

int run_centre_compass_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    // Segments and numbers are offered only as the first pick and never with Ctrl held.
    int radius_allowed = picks == 0 && !event->ctrl;
    int point_picked = 0, radius_picked = 0;
    // Records whether a centre and whether a radius source are already among the picks.
    for (int i = 0; i < picks; ++i) {
        if (is_point_object(get_tool_pick(state, i))) point_picked = 1;
        if (is_radius_source(get_tool_pick(state, i))) radius_picked = 1;
    }
    int created = 0;
    // Searches run from narrow to wide: an unpicked point, a segment or edge, a point beside the
    // picks, a number, and finally a free point.
    FigureObject *found = pick_unpicked_tool_point(state, event, 0x07, &created);
    if (!found && !radius_picked && radius_allowed)
        found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE,
                                  &created);
    // Once a radius source is picked, only a centre is still wanted.
    if (!found && radius_picked) found = pick_point_beside_picks(state, event, 0x0f, &created);
    if (!found && !radius_picked && radius_allowed) found = first_unpicked_tool_object(state, event, accepts_number);
    if (!found && !event->ctrl) found = pick_point_beside_picks(state, event, 0x0f, &created);
    // The last try is skipped while the pointer is over a point already picked.
    if (!found && !is_picked_point_under_pointer(state, event)) found = pick_unpicked_tool_point(state, event, POINT_SOURCE_FREE, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    FigureObject *pick = get_tool_pick(state, 0);

    // Whichever of the pick and the hovered object is a point becomes the centre, the pick first;
    // when both are points the hovered one is the point the circle passes through.
    if (picks == 1 && hovered) {
        FigureObject *centre = is_point_object(pick) ? pick : hovered;
        FigureObject *other = centre == pick ? hovered : pick;
        int before = list->count;
        add_built_candidate(state, build_compass_circle(list, centre, other, 1), before);
    } else if (picks == 1 && is_point_object(pick)) {
        Point2D centre;
        int before = list->count;
        FigureObject *circle = read_point(pick, &centre) ? create_circle_by_center_and_radius(list, pick) : nullptr;
        // Only a circle this call added is resized. Example: centre (1,1), pointer (1.05,1):
        // distance 0.05, so the radius becomes 0.1.
        if (circle && list->count != before) {
            double radius = hypot(event->position.x - centre.x, event->position.y - centre.y);
            change_circle_radius(circle, radius < MIN_POINTER_RADIUS ? MIN_POINTER_RADIUS : radius);
        }
        add_built_candidate(state, circle, before);
    }
    // A single pick with nothing hovered asks for the radius; otherwise the hint names the hovered
    // object's role.
    if (picks == 0 && hovered) {
        set_tool_hint(state, hovered, first_compass_hint(hovered));
    } else if (picks == 1 && !hovered) {
        set_tool_hint(state, nullptr, "circle_and_radius");
    } else if (hovered) {
        if (is_point_object(hovered))
            set_tool_hint(state, hovered, point_picked ? "circle_and_x" : "compass_circle_centered_at_x");
        else
            set_tool_hint(state, hovered, radius_hint(hovered));
    }
    return state->step;
}

int run_radius_compass_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    // Counts picked points and records whether a radius source is picked, so the radius can be
    // given as two points or one source.
    int points = 0, radius_picked = 0;
    for (int i = 0; i < picks; ++i) {
        if (is_point_object(get_tool_pick(state, i))) ++points;
        if (is_radius_source(get_tool_pick(state, i))) radius_picked = 1;
    }
    FigureObject *found = nullptr;
    int created = 0;
    // One of the two points of the radius may be picked again as the
    // centre; with a single pick a second click on it is no centre (it
    // would give a circle of radius 0).
    if (!radius_picked && points == 2)
        for (int i = 0; i < event->pick_count && !found; ++i)
            if (times_picked(state, event->picks[i]) == 1) found = event->picks[i];
    // Remembers that the hovered object is a pick shown again, for the count handling below.
    int again = found != nullptr;
    // Ctrl passes the wider mask to the point search.
    if (!found) found = pick_point_beside_picks(state, event, event->ctrl ? 0x0f : 0x07, &created);
    // Segments, whole circles and numbers are sought only while the radius is still unknown and
    // fewer than two points are picked.
    if (!found && points <= 1 && !radius_picked) {
        found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE,
                                  &created);
        if (!found) found = first_unpicked_tool_object(state, event, accepts_full_circle);
        if (!found) found = first_unpicked_tool_object(state, event, accepts_number);
    }
    if (!found) found = pick_point_beside_picks(state, event, 0x1f, &created);
    // A pick shown once more as the centre: when the tool made it, the
    // hovered slot holds a count of its own, or moving on would let go of
    // the pick's count and delete the point.
    set_tool_hovered(state, found, again ? is_tool_made(found) : created);
    FigureObject *hovered = state->hovered;
    // With one pick the centre must be a point and the other a radius source; a point pick with a
    // hovered point makes nothing yet, since its radius needs the centre still to come.
    if (hovered && picks == 1) {
        FigureObject *pick = get_tool_pick(state, 0);
        FigureObject *centre = is_point_object(hovered) ? hovered : pick;
        FigureObject *other = centre == hovered ? pick : hovered;
        int before = list->count;
        if (is_point_object(centre) && !is_point_object(other))
            add_built_candidate(state, build_compass_circle(list, centre, other, 0), before);
    } else if (hovered && picks == 2 && points == 2 && is_point_object(hovered)) {
        int before = list->count;
        add_built_candidate(
            state, create_compass_circle_by_two_points(list, get_tool_pick(state, 0), get_tool_pick(state, 1), hovered),
            before);
    }
    if (!hovered) return state->step;
    if (picks == 0) {
        set_tool_hint(state, hovered, first_compass_hint(hovered));
    } else if (picks == 1) {
        // When the only pick is a point, a hovered point is the radius's other end; after a radius
        // source it is the centre.
        if (is_point_object(hovered))
            set_tool_hint(state, hovered,
                          points == 1 ? "compass_circle_with_radius_the_distance_from_x" : "compass_circle_centered_at_x");
        else
            set_tool_hint(state, hovered, radius_hint(hovered));
    } else if (is_point_object(hovered)) {
        set_tool_hint(state, hovered, "compass_circle_with_radius_the_distance_to_x");
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 20.

static int accepts_carrier(const FigureObject *object) {
    // A line passes only when its type can be read and is a ray; a failed query refuses it.
    LineType type = LINE_TYPE_LINE;
    if (is_vector_object(object) || is_circle_object(object)) return 1;
    return is_line_object(object) && query_line_type(object, &type) && type == LINE_TYPE_RAY;
}

int run_measurement_transfer_tool(ToolState *state, ToolEvent *event) {
    int picks = state->picked.count;
    FigureObject *number = nullptr, *carrier = nullptr;
    // Keeps the last number and the last carrier among the picks.
    for (int i = 0; i < picks; ++i) {
        FigureObject *pick = get_tool_pick(state, i);
        if (is_number_object(pick)) number = pick;
        else if (accepts_carrier(pick)) carrier = pick;
    }
    // A number is sought only while none is picked, and a carrier only when no number was found
    // and none is picked; created is 0 because only existing objects are taken.
    FigureObject *found = number ? nullptr : first_unpicked_tool_object(state, event, accepts_number);
    if (!found && !carrier) found = first_unpicked_tool_object(state, event, accepts_carrier);
    set_tool_hovered(state, found, 0);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    if (picks == 1) {
        int before = state->objects->count;
        // With one pick, the pick and the hovered object split into the length and its support,
        // whichever was picked first.
        FigureObject *length = number ? number : hovered;
        FigureObject *support = number ? hovered : carrier;
        add_built_candidate(state, create_measurement_transfer_point(state->objects, length, support), before);
        set_tool_hint(state, hovered, number ? "measurement_transfer_onto_x" : "measurement_transfer_of_x");
    } else {
        // With no pick, the hint names the hovered object's role.
        set_tool_hint(state, hovered,
                      is_number_object(hovered) ? "measurement_transfer_transfer_of_x"
                                                : "measurement_transfer_transfer_onto_x");
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Family 22.

static int is_parent_of(const FigureObject *parent, const FigureObject *object) {
    // A null parents array counts as no parents.
    for (int i = 0; i < object->parent_count; ++i)
        if (object->parents && object->parents[i] == parent) return 1;
    return 0;
}

int run_circle_sector_tool(ToolState *state, ToolEvent *event) {
    int picks = state->picked.count;
    FigureObject *circle = nullptr;
    int points = 0, numbers = 0;
    // Keeps the last picked circle and counts the picked points and numbers.
    for (int i = 0; i < picks; ++i) {
        FigureObject *pick = get_tool_pick(state, i);
        if (is_circle_object(pick)) circle = pick;
        if (is_point_object(pick)) ++points;
        if (is_number_object(pick)) ++numbers;
    }
    FigureObject *found = nullptr;
    int created = 0;
    // Points are sought only once a circle is picked and until two points are.
    if (circle && points < 2) {
        double distance = 0.0;
        // Existing points only: the new point shown a move before would stay
        // where it was made instead of following the pointer.
        if (compute_object_distance(&event->position, circle, &distance) && distance <= SECTOR_POINT_REACH)
            for (int i = 0; i < event->pick_count && !found; ++i)
                if (is_point_object(event->picks[i]) && !is_tool_made(event->picks[i])) found = event->picks[i];
        if (!found) {
            // A point made on an intersection or on an object is refused unless the circle is one
            // of its parents, so it lies on that circle.
            found = pick_point_beside_picks(state, event, POINT_SOURCE_INTERSECTION | POINT_SOURCE_ON_OBJECT, &created);
            if (found && !is_parent_of(circle, found)) refuse_tool_pick(state, &found, &created);
        }
        if (!found && event->ctrl) found = pick_point_beside_picks(state, event, 0x1f, &created);
    }
    // The first whole circle under the pointer that the tool did not make starts the sector.
    if (!found && !circle) {
        for (int i = 0; i < event->pick_count && !found; ++i)
            if (accepts_full_circle(event->picks[i]) && !is_tool_made(event->picks[i])) found = event->picks[i];
    }
    // After the circle and one point, a number may give the angle instead of a second point.
    if (!found && !numbers && circle && points == 1) found = first_unpicked_tool_object(state, event, accepts_number);
    // Nothing already picked is offered again.
    if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) refuse_tool_pick(state, &found, &created);
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    if (picks == 2) {
        FigureObject *all[3] = {get_tool_pick(state, 0), get_tool_pick(state, 1), hovered};
        FigureObject *the_circle = nullptr, *first = nullptr, *second = nullptr, *number = nullptr;
        // Sorts the two picks and the hovered object into the circle, a number, and the first and
        // second remaining objects, in pick order.
        for (FigureObject *object : all) {
            if (is_circle_object(object)) the_circle = object;
            else if (is_number_object(object)) number = object;
            else if (!first) first = object;
            else second = object;
        }
        int before = state->objects->count;
        FigureObject *sector = nullptr;
        // Two points are tried first; the point-and-angle form is the fallback.
        if (the_circle && first && second)
            sector = create_circle_sector_by_two_points(state->objects, the_circle, first, second);
        if (!sector && the_circle && first && number)
            sector = create_circle_sector_by_point_and_number(state->objects, the_circle, first, number);
        add_built_candidate(state, sector, before);
    }
    // After two picks, a hovered number is the angle and anything else is the end point.
    const char *key = picks == 0 ? "circle_sector_of_x"
                      : picks == 1 ? "circle_sector_from_x"
                      : is_number_object(hovered) ? "circle_sector_with_angle_x"
                                                  : "circle_sector_to_x";
    set_tool_hint(state, hovered, key);
    return state->step;
}
