// The virtual instruments (see virtual_instruments.h). The compass keeps its
// sweep in the tool state's instrument fields: the arc grows on the side the
// pencil turns and becomes the whole circle once the turn covers it.
#include "core/tools/virtual_instruments.h"

#include "core/geometry/plane_circles.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <math.h>

enum {
    FAMILY_COMPASS = 77,
    FAMILY_RULER = 78,
    FAMILY_PROTRACTOR = 79,
    FAMILY_SET_SQUARE = 80
};

static const double TWO_PI = 6.283185307179586;
// A new arc shows 5° on either side of the pencil.
static const double ARC_START_RESET = 0.0872664626;
static const double ARC_END_RESET = 6.1959188446;
// A circle smaller than this is no circle for the compass, and one not above
// the second bound is not swept (the pencil would spin on the spot).
static const double MIN_COMPASS_RADIUS = 0.1;
static const double MIN_SWEEP_RADIUS = 0.2;
// A turn of the pointer by more than 135° between two moves is a jump, not a
// sweep.
static const double MAX_SWEEP_STEP = 2.3561944902;
// The arc counts as the whole circle once it covers this much of it.
static const double FULL_CIRCLE_FRACTION = 0.995;
// The compass preview's pencil lies this far right of a centre given alone.
static const double PREVIEW_PENCIL_OFFSET = 0.5;

// How the compass takes its radius, from its first pick.
enum { COMPASS_CENTRE_FIRST, COMPASS_RADIUS_FIRST, COMPASS_SPACING };

// Positions in the sequence of picks (the hovered object next): where the
// circle can first be built, where the pencil sets the reference angle, and
// the final pencil point.
struct CompassLayout {
    int circle_at, pencil_at, final_at;
};
static const CompassLayout COMPASS_LAYOUTS[3] = {
    {1, 1, 2},  // centre, then the pencil that gives the radius, then the final pencil
    {1, 2, 3},  // number or segment, centre, pencil, final pencil
    {2, 3, 4},  // two points for the radius, centre, pencil, final pencil
};

static int read_point(FigureObject *point, Point2D *out) {
    const Point2D *at = point && is_point_object(point) && is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return 0;
    *out = *at;
    return 1;
}

static int is_radius_source(const FigureObject *object) {
    return is_number_object(object) || is_segment_object(object);
}

// The picked point under the pointer, the instrument's own ones included.
static FigureObject *picked_point_under(ToolState *state, const ToolEvent *event) {
    for (int i = 0; i < event->pick_count; ++i)
        if (is_point_object(event->picks[i]) && tool_list_contains(state, TOOL_LIST_PICKED, event->picks[i]))
            return event->picks[i];
    return nullptr;
}

// A point the instrument put down itself is no existing point to the pick,
// so a new point (free, on a curve or in a region) would be made on top of
// it: over a picked point there is only that point (when it may be taken
// again) or none. A free point alone is only a helper pencil point and may
// lie anywhere.
static FigureObject *pick_unpicked_point(ToolState *state, const ToolEvent *event, int sources, int *created,
                                         int allow_picked) {
    if (sources == POINT_SOURCE_FREE) return pick_unpicked_tool_point(state, event, sources, created);
    const int placed = sources & ~POINT_SOURCE_FREE;
    FigureObject *under = picked_point_under(state, event);
    const int new_on_place = POINT_SOURCE_ON_OBJECT | POINT_SOURCE_IN_REGION;
    FigureObject *found = allow_picked ? pick_tool_point(state, event, under ? placed & ~new_on_place : placed, created)
                                       : pick_point_beside_picks(state, event, placed, created);
    if (found || !(sources & POINT_SOURCE_FREE)) return found;
    if (under) {
        if (!allow_picked) return nullptr;
        // Shown once more, a pick of the tool's own holds a count of its own
        // in the hovered slot, as the free-point pick gives it.
        *created = is_tool_made(under);
        return under;
    }
    return pick_unpicked_tool_point(state, event, POINT_SOURCE_FREE, created);
}

static int accepts_number(const FigureObject *object) { return is_number_object(object); }
static int is_straight(const FigureObject *object) { return is_line_object(object) && !is_vector_object(object); }

static int compass_mode(const ToolState *state, const FigureObject *first) {
    if (is_radius_source(first)) return COMPASS_RADIUS_FIRST;
    return state->instrument.spacing ? COMPASS_SPACING : COMPASS_CENTRE_FIRST;
}

static void reset_compass_arc(ToolInstrumentState *compass) {
    compass->arc_start = ARC_START_RESET;
    compass->arc_end = ARC_END_RESET;
    compass->full_circle = 0;
    compass->last_angles[0] = compass->last_angles[1] = compass->last_angles[2] = 0.0;
}

// The angle, give or take whole turns, that lies within half a turn of `to`.
static double nearest_turn(double angle, double to) {
    return angle - TWO_PI * floor((angle - to + M_PI) / TWO_PI);
}

// One step of the sweep: the pointer at angle theta from the pencil's first
// direction, in [0, 2π). The arc grows only along a steady turn: the last
// three angles and the new one move the same way, each step by at most
// MAX_SWEEP_STEP.
static void sweep_compass(ToolInstrumentState *compass, double theta, double radius) {
    // The angles are kept in [0, 2π) from the pencil's direction, so a turn
    // across that direction jumps by a whole turn: each angle is taken
    // within half a turn of the one after it, the newest kept as it is. A
    // turn on past the pencil then carries the arc's end beyond it.
    double last[3];
    last[2] = compass->last_angles[2];
    last[1] = nearest_turn(compass->last_angles[1], last[2]);
    last[0] = nearest_turn(compass->last_angles[0], last[1]);
    const double raw = theta;
    theta = nearest_turn(theta, last[2]);
    int moved = 0;
    if (last[0] < last[1] && last[1] < last[2] && theta > last[2] && last[1] - last[0] <= MAX_SWEEP_STEP &&
        last[2] - last[1] <= MAX_SWEEP_STEP && theta - last[2] <= MAX_SWEEP_STEP && theta > compass->arc_start &&
        compass->arc_start > last[0]) {
        compass->arc_start = theta;
        moved = 1;
    } else if (last[0] > last[1] && last[1] > last[2] && theta < last[2] && last[0] - last[1] <= MAX_SWEEP_STEP &&
               last[1] - last[2] <= MAX_SWEEP_STEP && last[2] - theta <= MAX_SWEEP_STEP &&
               theta < compass->arc_end && compass->arc_end < last[0]) {
        compass->arc_end = theta;
        moved = 1;
    }
    if (moved) {
        NumberValue length{};
        double circumference = 0.0;
        if (compute_arc_length(radius, TWO_PI + compass->arc_start - compass->arc_end, &length) == 1 &&
            compute_circle_circumference(radius, &circumference) == 1 &&
            length.value > FULL_CIRCLE_FRACTION * circumference)
            compass->full_circle = 1;
    }
    if (raw != compass->last_angles[2]) {
        compass->last_angles[0] = compass->last_angles[1];
        compass->last_angles[1] = compass->last_angles[2];
        compass->last_angles[2] = raw;
    }
}

static void show_as_ghost(ToolState *state, FigureObject *object) {
    if (state->callbacks.preview) state->callbacks.preview(object, state->callbacks.figure);
}

// A point on the circle at the angle, shown as ghost.
static FigureObject *add_arc_point(ToolState *state, FigureObject *circle, const Point2D *centre, double radius,
                                   double angle) {
    ObjectList *list = state->objects;
    int before = list->count;
    FigureObject *point = create_point_on_object(list, circle);
    if (!point) return nullptr;
    Point2D at{};
    point_from_polar(&at, centre, radius, angle);
    change_point_position(point, &at);
    add_tool_candidate(point, state, list->count != before);
    show_as_ghost(state, point);
    return point;
}

static const char *compass_centre_key(const ToolState *state) {
    return is_tool_made(state->hovered) ? "virtual_compass_center_new" : "virtual_compass_center_x";
}

static void set_compass_hint(ToolState *state, int picks, int mode) {
    FigureObject *hovered = state->hovered;
    if (!hovered) return;
    const char *key = nullptr;
    if (picks == 0) {
        if (is_radius_source(hovered))
            key = "virtual_compass_radius_new";
        else if (state->instrument.spacing)
            key = "virtual_compass_radius_spacing_of";
        else
            key = compass_centre_key(state);
    } else if (picks == 1 && mode != COMPASS_RADIUS_FIRST) {
        key = mode == COMPASS_SPACING ? "virtual_compass_radius_spacing_to" : "virtual_compass_radius_new";
    } else if ((picks == 1 && mode == COMPASS_RADIUS_FIRST) || (picks == 2 && mode == COMPASS_SPACING)) {
        key = compass_centre_key(state);
    }
    if (key) set_tool_hint(state, hovered, key);
}

// The circle of the compass from the sequence of picks and the hovered
// object; none until the centre is known or when the radius is too small.
static FigureObject *build_compass_circle(ToolState *state, int mode, FigureObject *const *sequence, int length,
                                          int *out_new) {
    *out_new = 0;
    ObjectList *list = state->objects;
    const CompassLayout *layout = &COMPASS_LAYOUTS[mode];
    if (length <= layout->circle_at) return nullptr;
    FigureObject *centre = sequence[mode == COMPASS_CENTRE_FIRST ? 0 : layout->circle_at];
    Point2D c{};
    if (!read_point(centre, &c)) return nullptr;
    double radius = 0.0;
    int before = list->count;
    FigureObject *circle = nullptr;
    if (mode == COMPASS_RADIUS_FIRST) {
        FigureObject *source = sequence[0];
        circle = is_number_object(source) ? create_compass_circle_by_number(list, source, centre)
                                          : create_compass_circle_by_segment(list, source, centre);
    } else if (mode == COMPASS_SPACING) {
        Point2D a{}, b{};
        if (!read_point(sequence[0], &a) || !read_point(sequence[1], &b)) return nullptr;
        if (!(hypot(b.x - a.x, b.y - a.y) > MIN_COMPASS_RADIUS)) return nullptr;
        circle = create_compass_circle_by_two_points(list, sequence[0], sequence[1], centre);
    } else {
        FigureObject *pencil = sequence[1];
        Point2D p{};
        if (!read_point(pencil, &p)) return nullptr;
        radius = hypot(p.x - c.x, p.y - c.y);
        if (!(radius > MIN_COMPASS_RADIUS)) return nullptr;
        if (is_tool_made(pencil) && pencil->kind == KIND_POINT_FREE) {
            // A pencil point the tool put down only gives the radius: the
            // circle does not hang on it.
            circle = create_circle_by_center_and_radius(list, centre);
            if (circle && list->count != before) change_circle_radius(circle, radius);
        } else {
            circle = create_circle_by_center_and_point(list, centre, pencil);
        }
    }
    if (!circle) return nullptr;
    int is_new = list->count != before;
    Point2D read_centre{};
    if (!is_object_defined(circle) || query_circle_center_radius(circle, &read_centre, &radius) != 1 ||
        !(radius > MIN_COMPASS_RADIUS)) {
        if (is_new) discard_builder_object(list, circle);
        return nullptr;
    }
    *out_new = is_new;
    return circle;
}

int run_virtual_compass_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    ToolInstrumentState *compass = &state->instrument;
    int picks = state->picked.count;
    if (picks == 0) compass->spacing = 0;
    FigureObject *first = get_tool_pick(state, 0);
    int mode = compass_mode(state, first);
    const CompassLayout *layout = &COMPASS_LAYOUTS[mode];

    int created = 0;
    FigureObject *found = nullptr;
    if (picks == 0) {
        found = pick_unpicked_point(state, event, 0x07, &created, 0);
        if (!found && !event->ctrl) found = first_unpicked_tool_object(state, event, accepts_number);
        if (!found)
            found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE,
                                      &created);
        if (found && is_point_object(found) && event->ctrl) compass->spacing = 1;
        mode = compass_mode(state, found);
        layout = &COMPASS_LAYOUTS[mode];
    } else {
        int circle_defined = picks > layout->circle_at;
        // The centre may be one of the two points that gave the spacing.
        int allow_picked = mode == COMPASS_SPACING && picks == 2;
        found = pick_unpicked_point(state, event, circle_defined ? POINT_SOURCE_FREE : 0x1f, &created, allow_picked);
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;

    // The sweep is measured from the picked pencil: until it is picked (also
    // after Backspace took it back) there is none to keep.
    if (picks <= layout->pencil_at) reset_compass_arc(compass);

    FigureObject *sequence[6] = {};
    int length = 0;
    for (int i = 0; i < picks && length < 5; ++i) sequence[length++] = get_tool_pick(state, i);
    if (hovered && length < 6) sequence[length++] = hovered;

    int circle_new = 0;
    FigureObject *circle = length <= layout->final_at + 1 ? build_compass_circle(state, mode, sequence, length, &circle_new)
                                                          : nullptr;
    if (!circle && hovered) {
        int attempted = length > layout->circle_at;
        int short_spacing = 0;
        Point2D a{}, b{};
        if (mode == COMPASS_SPACING && length == 2 && read_point(sequence[0], &a) && read_point(sequence[1], &b))
            short_spacing = !(hypot(b.x - a.x, b.y - a.y) > MIN_COMPASS_RADIUS);
        if (attempted || short_spacing || picks > 3) {
            set_tool_hovered(state, nullptr, 0);
            hovered = nullptr;
        }
    }
    if (circle) {
        Point2D centre{}, pencil{};
        double radius = 0.0, a0 = 0.0;
        query_circle_center_radius(circle, &centre, &radius);
        int has_pencil = length > layout->pencil_at && read_point(sequence[layout->pencil_at], &pencil);
        // A pencil put down on the centre gives no direction: the arc then
        // starts to the right, where the preview shows the pencil.
        if (has_pencil && project_point_on_circle(&pencil, nullptr, radius, &centre, nullptr, &a0) != 1) a0 = 0.0;
        if (has_pencil && !compass->full_circle && radius > MIN_SWEEP_RADIUS) {
            double angle = 0.0;
            if (project_point_on_circle(&event->position, nullptr, radius, &centre, nullptr, &angle) == 1)
                sweep_compass(compass, reduce_angle(angle - a0), radius);
        }
        int final_hovered = hovered && picks == layout->final_at;
        if (compass->full_circle) {
            add_tool_candidate(circle, state, circle_new);
            state->step = TOOL_STEP_COMPLETE;
        } else {
            add_tool_candidate(circle, state, circle_new);
            // Only a circle the tool made is a preview: an equal circle the
            // author drew stays as it is.
            if (circle_new) show_as_ghost(state, circle);
            if (has_pencil) {
                FigureObject *from = add_arc_point(state, circle, &centre, radius, a0 + compass->arc_start);
                FigureObject *through = add_arc_point(state, circle, &centre, radius, a0);
                FigureObject *to = add_arc_point(state, circle, &centre, radius, a0 + compass->arc_end);
                int before = list->count;
                FigureObject *arc = from && through && to ? create_arc_by_three_points(list, from, through, to) : nullptr;
                if (arc) add_tool_candidate(arc, state, list->count != before);
            }
            if (final_hovered) state->step = TOOL_STEP_COMPLETE;
        }
    }
    set_compass_hint(state, picks, mode);
    return state->step;
}

// ---------------------------------------------------------------------------
// Ruler, protractor and set square.

int run_virtual_ruler_tool(ToolState *state, ToolEvent *event) {
    int picks = state->picked.count;
    int created = 0;
    FigureObject *found = nullptr;
    if (picks == 0) {
        found = pick_unpicked_point(state, event, 0x1f, &created, 0);
    } else {
        found = pick_unpicked_point(state, event, 0x0f, &created, 0);
        // Over the start, a free point would sit on top of it and the
        // segment would have no length.
        if (!found && !is_picked_point_under_pointer(state, event))
            found = pick_unpicked_point(state, event, POINT_SOURCE_FREE, &created, 0);
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    set_tool_hint(state, hovered, picks == 0 ? "virtual_ruler_segment_by_x" : "virtual_ruler_and_x");
    if (picks == 1) {
        int before = state->objects->count;
        add_built_candidate(state, create_segment(state->objects, get_tool_pick(state, 0), hovered), before);
    }
    return state->step;
}

int run_virtual_protractor_tool(ToolState *state, ToolEvent *event) {
    ObjectList *list = state->objects;
    int picks = state->picked.count;
    int created = 0;
    FigureObject *found = picks <= 2 ? pick_point_beside_picks(state, event, 0x1f, &created) : nullptr;
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    static const char *const KEYS[3] = {"virtual_protractor_defined_in_x", "virtual_protractor_by_x",
                                        "virtual_protractor_and_by_x"};
    set_tool_hint(state, hovered, KEYS[picks < 2 ? picks : 2]);
    if (picks != 2) return state->step;
    FigureObject *vertex = get_tool_pick(state, 0), *a = get_tool_pick(state, 1);
    int before = list->count;
    FigureObject *number = create_three_point_angle_number(list, a, vertex, hovered);
    if (!number) return state->step;
    add_tool_candidate(number, state, list->count != before);
    FigureObject *parents[4] = {vertex, a, hovered, number};
    GluedTextParameters label = {parents, 4, event->position};
    int text_created = 0;
    FigureObject *text = create_linked_glued_text(&label, list, &number, 1, &text_created);
    if (text) add_tool_candidate(text, state, text_created);
    state->step = TOOL_STEP_COMPLETE;
    return state->step;
}

int run_virtual_set_square_tool(ToolState *state, ToolEvent *event) {
    int picks = state->picked.count;
    int created = 0;
    FigureObject *found = nullptr;
    if (picks == 0) {
        found = first_unpicked_tool_object(state, event, is_straight);
        if (!found)
            found = pick_tool_segment(&state->objects, event, SEGMENT_SOURCE_SEGMENT | SEGMENT_SOURCE_POLYGON_EDGE,
                                      &created);
    } else {
        found = pick_unpicked_point(state, event, 0x1f, &created, 0);
    }
    set_tool_hovered(state, found, created);
    FigureObject *hovered = state->hovered;
    if (!hovered) return state->step;
    set_tool_hint(state, hovered,
                  picks == 0 ? "virtual_triangle_line_perpendicular_to_x" : "virtual_triangle_line_by_x");
    if (picks == 1) {
        int before = state->objects->count;
        add_built_candidate(state, create_perpendicular_line(state->objects, get_tool_pick(state, 0), hovered),
                            before);
    }
    return state->step;
}

// ---------------------------------------------------------------------------
// Previews.

// Common checks: the family, a stored pointer position and defined picks.
static int preview_ready(ToolState *state, int family) {
    if (!state || state->family != family || !state->position_valid) return 0;
    for (int i = 0; i < state->picked.count; ++i)
        if (!is_object_defined(get_tool_pick(state, i))) return 0;
    return 1;
}

static int give_preview(char **out_key, int *out_count, const char *key, int count) {
    *out_count = count;
    if (count > 0) {
        *out_key = duplicate_text(key);
        if (!*out_key) {
            *out_count = 0;
            return 0;
        }
    }
    return 1;
}

// The radius of a number or a segment; 0 when it gives none.
static int read_radius_source(FigureObject *source, double *out) {
    *out = 0.0;
    if (is_number_object(source)) return query_number_value(source, out) == 1 && isfinite(*out);
    Point2D p{}, q{};
    if (is_object_defined(source) && read_line_points(source, &p, &q, nullptr) == 1) {
        *out = hypot(q.x - p.x, q.y - p.y);
        return 1;
    }
    return 0;
}

int get_virtual_compass_preview(CompassPreview *out, ToolState *state, char **out_key, int *out_count) {
    if (out) *out = CompassPreview{};
    if (out_key) *out_key = nullptr;
    if (out_count) *out_count = 0;
    if (!out || !out_key || !out_count || !preview_ready(state, FAMILY_COMPASS)) return 0;
    int picks = state->picked.count;
    FigureObject *hovered = state->hovered;
    Point2D pointer = state->pointer;
    if (picks == 0) {
        if (!hovered) return 1;
        if (is_point_object(hovered)) {
            if (!read_point(hovered, &out->centre)) return 1;
            return give_preview(out_key, out_count, "virtual_compass_pick_center", 1);
        }
        if (!is_radius_source(hovered)) return 1;
        out->centre = pointer;
        out->pencil = Point2D{pointer.x + PREVIEW_PENCIL_OFFSET, pointer.y};
        return give_preview(out_key, out_count, "virtual_compass_pick_circle", 2);
    }
    FigureObject *first = get_tool_pick(state, 0);
    if (picks == 1) {
        if (is_point_object(first)) {
            read_point(first, &out->centre);
            if (!read_point(hovered, &out->pencil)) out->pencil = out->centre;
        } else {
            double radius = 0.0;
            if (!read_radius_source(first, &radius)) return 1;
            if (!read_point(hovered, &out->centre)) out->centre = pointer;
            out->pencil = Point2D{out->centre.x + radius, out->centre.y};
        }
        return give_preview(out_key, out_count, "virtual_compass_pick_circle", 2);
    }
    if (picks > 4 || !hovered) return 1;
    for (int i = 0; i < state->candidates.count; ++i) {
        FigureObject *circle = state->candidates.objects[i];
        double radius = 0.0;
        if (!is_circle_object(circle) || is_arc_object(circle) || !is_object_defined(circle) ||
            query_circle_center_radius(circle, &out->centre, &radius) != 1)
            continue;
        Point2D toward = state->instrument.spacing && picks == 2 ? out->centre : pointer;
        double angle = 0.0;
        if (project_point_on_circle(&toward, nullptr, radius, &out->centre, &out->pencil, &angle) != 1)
            out->pencil = Point2D{out->centre.x + radius, out->centre.y};
        return give_preview(out_key, out_count, "virtual_compass_pick_circle", 2);
    }
    return 1;
}

int get_virtual_ruler_preview(RulerPreview *out, ToolState *state, char **out_key, int *out_count) {
    if (out) *out = RulerPreview{};
    if (out_key) *out_key = nullptr;
    if (out_count) *out_count = 0;
    if (!out || !out_key || !out_count || !preview_ready(state, FAMILY_RULER)) return 0;
    int picks = state->picked.count;
    FigureObject *hovered = state->hovered;
    if (picks == 0) {
        if (!read_point(hovered, &out->start)) return 1;
        return give_preview(out_key, out_count, "virtual_ruler_pick_startpoint", 1);
    }
    if (!read_point(get_tool_pick(state, 0), &out->start)) return 1;
    if (read_point(hovered, &out->end)) return give_preview(out_key, out_count, "virtual_ruler_pick_endpoint", 2);
    for (int i = 0; i < state->candidates.count; ++i) {
        Point2D p{}, q{};
        FigureObject *line = state->candidates.objects[i];
        if (!is_line_object(line) || !is_object_defined(line) || read_line_points(line, &p, &q, nullptr) != 1) continue;
        out->end = Point2D{out->start.x + q.x - p.x, out->start.y + q.y - p.y};
        return give_preview(out_key, out_count, "virtual_ruler_pick_direction", 2);
    }
    return give_preview(out_key, out_count, "virtual_ruler_pick_startpoint", 1);
}

// The unit direction of the straight object or polygon side a point was
// made on; 0 for other points.
static int read_carrier_direction(FigureObject *point, Point2D *out) {
    if (!point || point->kind != KIND_POINT_ON || point->parent_count < 1) return 0;
    FigureObject *carrier = point->parents[0];
    Point2D at{}, p{}, q{};
    if (!read_point(point, &at) || !is_object_defined(carrier)) return 0;
    if (is_straight(carrier)) {
        if (read_line_points(carrier, &p, &q, nullptr) != 1) return 0;
    } else if (is_polygon_object(carrier)) {
        const Point2D *vertices = nullptr;
        int count = 0;
        if (read_polygon_outline(carrier, &vertices, &count, nullptr) != 1 || count < 2) return 0;
        // The side the point lies nearest to.
        double best = INFINITY;
        for (int i = 0; i < count; ++i) {
            Point2D u = vertices[i], v = vertices[(i + 1) % count];
            double dx = v.x - u.x, dy = v.y - u.y, len2 = dx * dx + dy * dy;
            if (!(len2 > 0)) continue;
            double t = ((at.x - u.x) * dx + (at.y - u.y) * dy) / len2;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            double d = hypot(u.x + t * dx - at.x, u.y + t * dy - at.y);
            if (d < best) {
                best = d;
                p = u;
                q = v;
            }
        }
    } else {
        return 0;
    }
    double length = hypot(q.x - p.x, q.y - p.y);
    if (!(length > 0)) return 0;
    *out = Point2D{(q.x - p.x) / length, (q.y - p.y) / length};
    return 1;
}

int get_virtual_protractor_preview(ToolState *state, char **out_key, int *out_count, ProtractorPreview *out) {
    if (out) *out = ProtractorPreview{};
    if (out_key) *out_key = nullptr;
    if (out_count) *out_count = 0;
    if (!out || !out_key || !out_count || !preview_ready(state, FAMILY_PROTRACTOR)) return 0;
    int picks = state->picked.count;
    FigureObject *hovered = state->hovered;
    if (picks == 0) {
        if (!read_point(hovered, &out->vertex)) return 1;
        Point2D t{};
        if (read_carrier_direction(hovered, &t)) {
            out->a = Point2D{out->vertex.x + t.x, out->vertex.y + t.y};
            return give_preview(out_key, out_count, "virtual_protractor_pick_X_point", 2);
        }
        return give_preview(out_key, out_count, "virtual_protractor_pick_X_point", 1);
    }
    if (!read_point(get_tool_pick(state, 0), &out->vertex)) return 1;
    if (picks == 1) {
        if (!read_point(hovered, &out->a)) return 1;
        return give_preview(out_key, out_count, "virtual_protractor_pick_A_point", 2);
    }
    if (picks > 2 || !read_point(get_tool_pick(state, 1), &out->a) || !read_point(hovered, &out->b)) return 1;
    return give_preview(out_key, out_count, "virtual_protractor_pick_B_point", 3);
}

// The foot of the position on the straight object and the point a unit
// further along it; 0 for an object that gives no direction. The distance
// between the two sizes the instrument, so it is the same unit as without
// a line, whatever the spacing of the points that carry the line.
static int square_on_line(FigureObject *line, const Point2D *position, SetSquarePreview *out) {
    Point2D o{}, q{};
    if (!is_object_defined(line) || read_line_points(line, &o, &q, nullptr) != 1) return 0;
    Point2D d{q.x - o.x, q.y - o.y};
    double dd = d.x * d.x + d.y * d.y, length = hypot(d.x, d.y);
    if (!(dd > 0) || !(length > 0) || !isfinite(length)) return 0;
    double t = ((position->x - o.x) * d.x + (position->y - o.y) * d.y) / dd;
    out->corner = Point2D{o.x + t * d.x, o.y + t * d.y};
    out->second = Point2D{out->corner.x + d.x / length, out->corner.y + d.y / length};
    return 1;
}

int get_virtual_triangle_draft_preview(ToolState *state, char **out_key, int *out_count, SetSquarePreview *out) {
    if (out) *out = SetSquarePreview{};
    if (out_key) *out_key = nullptr;
    if (out_count) *out_count = 0;
    if (!out || !out_key || !out_count || !preview_ready(state, FAMILY_SET_SQUARE)) return 0;
    int picks = state->picked.count;
    FigureObject *hovered = state->hovered;
    if (picks == 0) {
        if (hovered && is_line_object(hovered) && square_on_line(hovered, &state->pointer, out))
            return give_preview(out_key, out_count, "virtual_triangle_draft_pick_line", 2);
        if (hovered) return 1;
        out->corner = state->pointer;
        out->second = Point2D{state->pointer.x + 1.0, state->pointer.y};
        return give_preview(out_key, out_count, "virtual_triangle_draft_no_line", 2);
    }
    Point2D at{};
    if (picks == 1 && read_point(hovered, &at) && square_on_line(get_tool_pick(state, 0), &at, out))
        return give_preview(out_key, out_count, "virtual_triangle_draft_pick_point", 2);
    return 1;
}
