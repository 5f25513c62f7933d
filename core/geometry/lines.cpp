// Lines, rays and segments (see lines.h). Parent positions and payloads of
// other families are read through the family readers of object_accessors.h,
// so a parent without the payload it needs leaves the line undefined.
#include "core/geometry/lines.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/parent_checks.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>
#include <stdint.h>

// Each line kind's payload size, or 0 for a kind with no line payload. The two point-and-direction
// kinds share LineDirectionData, and the three two-point kinds share a bare LineData.
int get_line_payload_size(int kind) {
    switch (kind) {
    case KIND_LINE_BY_POINT_AND_DIRECTION:
    case KIND_LINE_RAY_BY_POINT_AND_DIRECTION: return static_cast<int>(sizeof(LineDirectionData));
    case KIND_LINE_BY_TWO_POINTS:
    case KIND_LINE_RAY_BY_TWO_POINTS:
    case KIND_LINE_SEGMENT_BY_TWO_POINTS: return static_cast<int>(sizeof(LineData));
    case KIND_LINE_EDGE_OF_POLYGON: return static_cast<int>(sizeof(PolygonEdgeData));
    case KIND_LINE_BUILT: return static_cast<int>(sizeof(BuiltLineData));
    default: return 0;
    }
}

// get_line_data, inline for the smart-line walks of this file, which ask it
// of every line and of every dependant they meet.
static inline LineData *line_data_of(FigureObject *object) {
    // A null object gives null, so the walker can be asked of any object it meets.
    if (!object) return nullptr;
    // Every straight payload starts with its LineData; a vector answers
    // through its carrier, so the straight-object code takes vectors too.
    const int kind = object->kind;
    if (is_straight_kind(kind)) return static_cast<LineData *>(get_object_payload(object));
    if (kind == KIND_MACRO_INSTANCE_LINE)
        return &static_cast<MacroInstanceLineData *>(get_object_payload(object))->line;
    // Asked of every object an evaluation or a change meets: the kinds that
    // are no vector answer at once.
    if (kind != KIND_MACRO_INSTANCE_VECTOR && (kind < KIND_LINE_VECTOR_BY_TWO_POINTS || kind > KIND_LINE_VECTOR_BUILT))
        return nullptr;
    // A vector kind whose vector data cannot be read answers null like any kind that is not a
    // line.
    VectorData *vector = get_vector_data(object);
    return vector ? &vector->carrier : nullptr;
}

// Both overloads share the one inline walker.
LineData *get_line_data(FigureObject *object) { return line_data_of(object); }

// Const is cast away only to reach the shared walker. The result goes back to the caller as const.
const LineData *get_line_data(const FigureObject *object) {
    return line_data_of(const_cast<FigureObject *>(object));
}

// The output is set to -1 before any check, so a failed call still leaves an index that no edge
// has.
int get_polygon_edge_index(int *out_index, const FigureObject *object) {
    if (out_index) *out_index = -1;
    if (!out_index || !object || object->kind != KIND_LINE_EDGE_OF_POLYGON) return 0;
    *out_index = static_cast<const PolygonEdgeData *>(get_object_payload(object))->edge_index;
    return 1;
}

// Any value is stored, because evaluate_line_edge_of_polygon rejects an index outside 0..n-1 each
// time it runs.
int store_polygon_edge_index(FigureObject *object, int index) {
    if (!object || object->kind != KIND_LINE_EDGE_OF_POLYGON) return 0;
    static_cast<PolygonEdgeData *>(get_object_payload(object))->edge_index = index;
    return 1;
}

// Only codes in the range from the perpendicular code to the dilation code are accepted.
// evaluate_line_built and init_built_line_type check the same range.
int store_line_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_LINE_BUILT ||
        build_code < BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT || build_code > BUILD_LINE_BUILT_DILATE)
        return 0;
    static_cast<BuiltLineData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// Reads the payload with no kind check, so callers first make sure the object is KIND_LINE_BUILT.
static int line_build_code(const FigureObject *object) {
    return static_cast<const BuiltLineData *>(get_object_payload(object))->build_code;
}

// Works for every object that has line data, including vectors through their carrier and macro
// lines. An invalid type leaves the stored type unchanged.
int store_line_type(FigureObject *object, LineType type) {
    LineData *line = get_line_data(object);
    if (!line || !is_valid_line_type(type)) return 0;
    line->type = type;
    return 1;
}

// Needs the build code to be stored first, since the type follows from it.
int init_built_line_type(FigureObject *object) {
    if (!object || object->kind != KIND_LINE_BUILT || object->parent_count < 1 || !object->parents) return 0;
    int code = line_build_code(object);
    if (code < BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT || code > BUILD_LINE_BUILT_DILATE) return 0;
    LineData *line = get_line_data(object);
    // Codes up to the angle bisector build full lines. Later codes transform the first parent and
    // take that parent's type.
    if (code <= BUILD_LINE_BUILT_ANGLE_BISECTOR) {
        line->type = LINE_TYPE_LINE;
        return 1;
    }
    LineType type = LINE_TYPE_LINE;
    // If the parent's points cannot be read, the line keeps the type it already had.
    if (read_line_points(object->parents[0], nullptr, nullptr, &type) == 1) line->type = type;
    return 1;
}

// Only these two kinds carry a LineDirectionData payload.
static int has_direction(const FigureObject *object) {
    return object && (object->kind == KIND_LINE_BY_POINT_AND_DIRECTION ||
                      object->kind == KIND_LINE_RAY_BY_POINT_AND_DIRECTION);
}

// A zero direction is refused because evaluation could not normalize it. Any other length is
// stored as given.
int store_line_direction(const Point2D *direction, FigureObject *object) {
    if (!direction || !has_direction(object)) return 0;
    if (direction->x == 0 && direction->y == 0) return 0;
    static_cast<LineDirectionData *>(get_object_payload(object))->direction = *direction;
    return 1;
}

// The output is zeroed first, so a failed read still returns a zero direction.
int read_line_direction(const FigureObject *object, Point2D *out_direction) {
    if (out_direction) out_direction->x = out_direction->y = 0;
    if (!out_direction || !has_direction(object)) return 0;
    *out_direction = static_cast<const LineDirectionData *>(get_object_payload(object))->direction;
    return 1;
}

// Copies the whole block: points, type and every extent field.
int copy_line_data(const LineData *source, LineData *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

// Copies only the smart-line settings and extents. The target keeps its own points and type.
int copy_line_extent(const LineData *source, LineData *target) {
    if (!source || !target) return 0;
    target->smart = source->smart;
    target->start_minimum = source->start_minimum;
    target->start_follows = source->start_follows;
    target->end_minimum = source->end_minimum;
    target->end_follows = source->end_follows;
    target->extent_valid = source->extent_valid;
    target->suspended = source->suspended;
    target->start_extent = source->start_extent;
    target->end_extent = source->end_extent;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

// The unit direction of a parent line; 0 when it has no line data or its
// points coincide.
static int read_unit_direction(FigureObject *object, Point2D *out_u) {
    // The parent's line read in place, as read_line_points would give it.
    const LineData *line = line_data_of(object);
    // The parent's stored points are read as they stand, with no defined check.
    if (!line) return 0;
    Point2D u = {line->second.x - line->first.x, line->second.y - line->first.y};
    // Coincident points give no direction, so the caller leaves its line undefined.
    if (normalize_vector(&u) != 1) return 0;
    *out_u = u;
    return 1;
}

// The line runs through the parent point m and m plus the unit direction. For example, a stored
// direction (3,4) from m=(1,1) gives second=(1.6,1.8).
int evaluate_line_by_point_and_direction(FigureObject *object) {
    if (!has_direction(object) || object->parent_count != 1 || !object->parents) return 0;
    Point2D m;
    if (!read_point_position(object->parents[0], &m)) return 0;
    LineDirectionData *data = static_cast<LineDirectionData *>(get_object_payload(object));
    Point2D u = data->direction;
    // The direction is normalized on each evaluation, so its stored length does not matter.
    if (normalize_vector(&u) != 1) return 0;
    Point2D second = {m.x + u.x, m.y + u.y};
    // Far enough out a unit step is lost in the rounding of the point: a
    // line through one point has no direction.
    if (second.x == m.x && second.y == m.y) return 0;
    data->line.first = m;
    data->line.second = second;
    return 1;
}

// The first parent becomes the first point and the second parent the second point. For a ray, that
// is the start and the direction.
int evaluate_line_by_two_points(FigureObject *object) {
    if (!object || object->parent_count != 2 || !object->parents) return 0;
    if (object->kind != KIND_LINE_BY_TWO_POINTS && object->kind != KIND_LINE_RAY_BY_TWO_POINTS &&
        object->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS)
        return 0;
    Point2D a, b;
    if (!read_point_position(object->parents[0], &a) || !read_point_position(object->parents[1], &b)) return 0;
    // A segment between equal points is still drawn as its single point.
    if (object->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS && a.x == b.x && a.y == b.y) return 0;
    LineData *line = get_line_data(object);
    line->first = a;
    line->second = b;
    return 1;
}

// Edge i runs from vertex i to vertex i+1, wrapping at the end. With n=4, edge 3 runs from
// vertices[3] to vertices[0].
int evaluate_line_edge_of_polygon(FigureObject *object) {
    if (!object || object->kind != KIND_LINE_EDGE_OF_POLYGON || object->parent_count != 1 || !object->parents)
        return 0;
    PolygonEdgeData *data = static_cast<PolygonEdgeData *>(get_object_payload(object));
    const Point2D *vertices;
    int n;
    // An outline of fewer than 3 vertices leaves the edge undefined.
    if (read_polygon_outline(object->parents[0], &vertices, &n, nullptr) != 1 || n <= 2) return 0;
    int i = data->edge_index;
    if (i < 0 || i >= n) return 0;
    data->line.first = vertices[i];
    data->line.second = vertices[(i + 1) % n];
    return 1;
}

// Indexed by the code's offset from the perpendicular code. Each entry must match the count
// check_line_parents requires for that code.
static const int kBuiltLineParentCounts[] = {2, 2, 2, 1, 3, 2, 2, 2, 3, 3, 3};  // codes 11..21

// The image of the first parent's points under the transformation of the
// build code; the type is copied from that parent.
static int transform_parent_line(FigureObject *const *parents, int code, LineData *result) {
    Point2D points[2];
    LineType type;
    // The image takes its type from the source, so a segment's image is a segment.
    if (read_line_points(parents[0], &points[0], &points[1], &type) != 1) return 0;
    // The transformation is picked by the code's offset from the central-symmetry code. The two
    // parents after the source are passed as its operands.
    if (!transform_points_by_operands(code - BUILD_LINE_BUILT_CENTRAL_SYMETRY, parents + 1, 2, points, nullptr))
        return 0;
    // A dilation by 0 brings both points together: a segment shrinks to a
    // point, but a line or ray through one point has no direction.
    if (type != LINE_TYPE_SEGMENT && points[0].x == points[1].x && points[0].y == points[1].y) return 0;
    result->first = points[0];
    result->second = points[1];
    result->type = type;
    return 1;
}

// The code range and the exact parent count are checked before any parent is read, so the switch
// below may index parents freely.
int evaluate_line_built(FigureObject *object) {
    if (!object || object->kind != KIND_LINE_BUILT || !object->parents) return 0;
    int code = line_build_code(object);
    if (code < BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT || code > BUILD_LINE_BUILT_DILATE) return 0;
    if (object->parent_count != kBuiltLineParentCounts[code - BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT])
        return 0;
    FigureObject *const *parents = object->parents;
    LineData *line = get_line_data(object);
    // The result starts as a copy of the current data. Only its points and type are written back.
    LineData result = *line;
    Point2D u, m, a, b, c, w;
    switch (code) {
    case BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT:
    case BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT:
        if (!read_unit_direction(parents[0], &u) || !read_point_position(parents[1], &m)) return 0;
        // Turning (ux,uy) into (-uy,ux) rotates it a quarter turn, so (1,0) becomes (0,1) and the
        // line is perpendicular through m.
        if (code == BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT) u = {-u.y, u.x};
        result.first = m;
        result.second = {m.x + u.x, m.y + u.y};
        result.type = LINE_TYPE_LINE;
        break;
    case BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS:
    case BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_A_SEGMENT:
        if (code == BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS) {
            if (!read_point_position(parents[0], &a) || !read_point_position(parents[1], &b)) return 0;
        } else if (read_line_points(parents[0], &a, &b, nullptr) != 1) {
            return 0;
        }
        u = {b.x - a.x, b.y - a.y};
        if (normalize_vector(&u) != 1) return 0;
        // For a=(0,0) and b=(4,2): m=(2,1), u≈(0.894,0.447), and the second point is
        // ≈(1.553,1.894), one unit across the segment.
        m = {a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5};
        result.first = m;
        result.second = {m.x - u.y, m.y + u.x};
        result.type = LINE_TYPE_LINE;
        break;
    case BUILD_LINE_BUILT_ANGLE_BISECTOR:
        if (!read_point_position(parents[0], &a) || !read_point_position(parents[1], &b) || !read_point_position(parents[2], &c))
            return 0;
        // The line starts at the second parent, so that parent is the angle's vertex and the other
        // two are its arms.
        if (compute_angle_bisector_direction(&a, &c, &b, &w) != 1) return 0;
        result.first = b;
        result.second = {b.x + w.x, b.y + w.y};
        result.type = LINE_TYPE_LINE;
        break;
    default:
        // Central symmetry through dilation map the source line's two points.
        if (!transform_parent_line(parents, code, &result)) return 0;
        break;
    }
    // A unit step from a point far out can be lost in its rounding: the
    // line would pass through one point only, with no direction.
    if (result.type != LINE_TYPE_SEGMENT && result.first.x == result.second.x && result.first.y == result.second.y)
        return 0;
    // Only the points and type are written, so the smart-line settings and extents survive
    // re-evaluation.
    line->first = result.first;
    line->second = result.second;
    line->type = result.type;
    return 1;
}

// ---------------------------------------------------------------------------
// Parent checks.

static int is_line_like(const FigureObject *object) { return is_line_object(object); }

// Checks that the parents fit the kind and, for built lines, the build code. Repeated parents are
// refused wherever two points or two lines must differ.
int check_line_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    if (!has_all_parents(parents, count)) return 0;
    switch (kind) {
    case KIND_LINE_BY_POINT_AND_DIRECTION:
    case KIND_LINE_RAY_BY_POINT_AND_DIRECTION: return count == 1 && is_point_object(parents[0]);
    case KIND_LINE_BY_TWO_POINTS:
    case KIND_LINE_RAY_BY_TWO_POINTS:
    case KIND_LINE_SEGMENT_BY_TWO_POINTS:
        return count == 2 && are_all_points(parents, 2) && parents[0] != parents[1];
    case KIND_LINE_EDGE_OF_POLYGON: return count == 1 && is_polygon_object(parents[0]);
    case KIND_LINE_BUILT: break;
    default: return 0;
    }
    // Reached only for KIND_LINE_BUILT. Every other kind has already returned.
    switch (build_code) {
    case BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT:
    case BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT:
    case BUILD_LINE_BUILT_CENTRAL_SYMETRY:
        return count == 2 && is_line_like(parents[0]) && is_point_object(parents[1]);
    case BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS:
        return count == 2 && are_all_points(parents, 2) && parents[0] != parents[1];
    case BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_A_SEGMENT:
        // The bisector of a segment reads the segment's two points, so its parent must be a
        // segment.
        return count == 1 && is_segment_object(parents[0]);
    case BUILD_LINE_BUILT_ANGLE_BISECTOR:
        return count == 3 && are_all_points(parents, 3) && are_pairwise_distinct(parents, 3);
    case BUILD_LINE_BUILT_AXIAL_SYMETRY:
        return count == 2 && is_line_like(parents[0]) && is_line_like(parents[1]) && parents[0] != parents[1];
    case BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR:
        return count == 2 && is_line_like(parents[0]) && is_vector_object(parents[1]);
    case BUILD_LINE_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 3 && is_line_like(parents[0]) && is_point_object(parents[1]) &&
               is_point_object(parents[2]);
    case BUILD_LINE_BUILT_ROTATE:
    case BUILD_LINE_BUILT_DILATE:
        return count == 3 && is_line_like(parents[0]) && is_point_object(parents[1]) &&
               is_number_object(parents[2]);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Smart-line extent.

static inline int may_carry_line_data(int kind) { return kind_in_bits(kLineDataKinds, kind); }

static int is_line_or_ray_type(LineType type) { return type == LINE_TYPE_LINE || type == LINE_TYPE_RAY; }

// Resets every smart flag, minimum and extent to zero and keeps only the points and type.
static void zero_extent_block(LineData *line) {
    LineData kept = *line;
    zero_block(sizeof *line, line);
    line->first = kept.first;
    line->second = kept.second;
    line->type = kept.type;
}

// A segment is left with everything zero and so is not smart. A line or ray becomes smart with
// both ends following and zero minima.
int init_smart_line(FigureObject *object) {
    LineData *line = get_line_data(object);
    if (!line) return 0;
    zero_extent_block(line);
    if (is_line_or_ray_type(line->type)) {
        line->smart = 1;
        line->start_follows = line->end_follows = 1;
        // Marked valid before invalidating, because invalidation stops at a line whose extent is
        // already stale and would otherwise not reach its dependants.
        line->extent_valid = 1;
        invalidate_smart_line_extent(object);
    }
    return 1;
}

int store_smart_line_settings(int smart, double start_minimum, int start_follows, double end_minimum,
                              int end_follows, FigureObject *object) {
    LineData *line = get_line_data(object);
    if (!line) return 0;
    zero_extent_block(line);
    if (is_line_or_ray_type(line->type)) {
        line->smart = smart ? 1 : 0;
        line->start_follows = start_follows ? 1 : 0;
        line->end_follows = end_follows ? 1 : 0;
        // A negative minimum is clamped to 0. The extent starts at the minimum until it is next
        // measured.
        line->start_minimum = line->start_extent = start_minimum > 0 ? start_minimum : 0;
        line->end_minimum = line->end_extent = end_minimum > 0 ? end_minimum : 0;
        line->extent_valid = 1;
        invalidate_smart_line_extent(object);
    }
    return 1;
}

// Only lines and rays can be smart.
int store_smart_line_flag(FigureObject *object, int on) {
    LineData *line = get_line_data(object);
    if (!line || !is_line_or_ray_type(line->type)) return 0;
    int flag = on ? 1 : 0;
    // Dependants are invalidated only when the flag actually changes.
    if (line->smart != flag) {
        line->smart = flag;
        invalidate_smart_line_extent(object);
    }
    return 1;
}

// Reads the build code only after the kind check, as line_build_code needs.
static int is_perpendicular(const FigureObject *object) {
    return object && object->kind == KIND_LINE_BUILT &&
           line_build_code(object) == BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT;
}

// The part of invalidate_smart_line_extent for the kinds that may widen or
// hold an extent; kept out of line so that the test every other object
// meets costs no register saving.
static __attribute__((noinline)) int invalidate_extent_of(FigureObject *object) {
    // Points carry no line: they only widen their supports.
    LineData *line = may_carry_line_data(object->kind) ? line_data_of(object) : nullptr;
    // A smart line with a valid extent marks it stale and passes this down to every dependant.
    // Trace dependants also have their own dependants invalidated.
    if (line) {
        // A line that is not smart or already stale stops here. This ends the recursion even when
        // objects reach one another again.
        if (!line->smart || !line->extent_valid) return 1;
        line->extent_valid = 0;
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *dependant = object->dependants[i];
            if (!dependant) continue;
            invalidate_smart_line_extent(dependant);
            if (is_trace_kind(dependant->kind)) invalidate_dependants(dependant);
        }
    }
    // Points put on a line and perpendiculars dropped on it widen its drawing.
    if (object->kind == KIND_POINT_ON || object->kind == KIND_POINT_INTERS || is_perpendicular(object))
        for (int i = 0; i < object->parent_count && object->parents; ++i)
            invalidate_smart_line_extent(object->parents[i]);
    return 1;
}

// Cheap tests come first. Kinds outside kSmartExtentKinds return 1 at once, and so does a line
// with nothing to pass on.
int invalidate_smart_line_extent(FigureObject *object) {
    if (!object) return 0;
    // Met for every object an invalidation clears: most have nothing here,
    // and a line that is not smart or whose extent is stale already has
    // nothing to pass on.
    if (!kind_in_bits(kSmartExtentKinds, object->kind)) return 1;
    if (may_carry_line_data(object->kind)) {
        const LineData *line = line_data_of(object);
        if (line && (!line->smart || !line->extent_valid)) return 1;
    }
    return invalidate_extent_of(object);
}

// The span gathering of measure_smart_line_span: the smallest negative and
// largest positive parameter met on the line.
struct SpanGathering {
    // The measured line's first point.
    Point2D p;
    // The measured line's second point. Parameters count in units of |q−p| from p.
    Point2D q;
    LineType type;
    // Starts at 0, so the first point is always inside the span.
    double low;
    double high;
    int incomplete;   // a dependant was being evaluated: its place is unknown
};

// Widens the span to include t. Values inside [low, high] change nothing.
static void gather_parameter(SpanGathering *span, double t) {
    if (t < span->low) span->low = t;
    if (t > span->high) span->high = t;
}

// A point that does not project onto the line leaves the span unchanged.
static void gather_projection(SpanGathering *span, const Point2D *x) {
    double t = 0;
    if (project_point_on_line(&span->p, &span->q, span->type, x, &t, nullptr, nullptr) == 1)
        gather_parameter(span, t);
}

// Only the parameter on the measured line is kept. A parallel or failed crossing adds nothing.
static inline void gather_crossing(SpanGathering *span, const Point2D *r, const Point2D *s, LineType type) {
    Point2D point;
    double t = 0, u = 0;
    if (intersect_lines(&span->p, &span->q, span->type, r, s, type, &point, &t, &u) == 1)
        gather_parameter(span, t);
}

// A line a macro makes reaches the input points its macro's line is drawn
// through, as that line reaches its own defining points. Out of line: the
// measure is met at every step of a drag, and most lines are not a macro's.
static __attribute__((noinline)) void gather_macro_inputs(SpanGathering *span, FigureObject *object) {
    // Parent 0 is skipped. Only later parents that are defined points lying on the line by
    // construction are gathered.
    for (int i = 1; i < object->parent_count; ++i) {
        FigureObject *input = object->parents[i];
        if (input && input->defined && is_point_object(input) && is_incident_by_construction(input, object))
            gather_projection(span, get_point_coords(input));
    }
}

// Inline in its two callers: every line a change reaches is measured, most
// of them more than once.
static inline __attribute__((always_inline)) int measure_span(FigureObject *object, double *out_start,
                                                              double *out_end, int *out_incomplete) {
    *out_start = *out_end = 0;
    *out_incomplete = 0;
    // Returns 0 only when there is no line. A line that is not smart, or has neither end
    // following, gives zero extents and 1.
    LineData *line = line_data_of(object);
    if (!line || !line->smart) return line ? 1 : 0;
    if (!line->start_follows && !line->end_follows) return 1;
    SpanGathering span = {line->first, line->second, line->type, 0, 0, 0};
    // A defined two-point line or ray also covers its second point, at t=1.
    if ((object->kind == KIND_LINE_BY_TWO_POINTS || object->kind == KIND_LINE_RAY_BY_TWO_POINTS) &&
        object->defined)
        span.high = 1;
    FigureObject *const *parents = object->parents;
    if (object->kind == KIND_LINE_BUILT && parents && object->parent_count > 0) {
        int code = line_build_code(object);
        LineData *other = line_data_of(parents[0]);
        Point2D r, s;
        // The parent's own points, as read_line_points would give them.
        if (code == BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT && other && parents[0]->defined) {
            gather_crossing(&span, &other->first, &other->second, other->type);
        } else if (code == BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT && other && parents[0]->defined &&
                   other->smart) {
            // A parallel covers the projections of its parent's drawn ends. The parent's extent is
            // brought up to date first.
            if (!other->extent_valid) compute_smart_line_extent(parents[0]);
            Point2D ends[2];
            point_along_line_direction(-other->start_extent, &other->second, &ends[0], &other->first);
            point_along_line_direction(other->end_extent, &other->second, &ends[1], &other->first);
            gather_projection(&span, &ends[0]);
            gather_projection(&span, &ends[1]);
        } else if (code == BUILD_LINE_BUILT_ANGLE_BISECTOR && object->parent_count > 2 && parents[0]->defined &&
                   parents[2]->defined && read_point_position(parents[0], &r) && read_point_position(parents[2], &s)) {
            gather_crossing(&span, &r, &s, LINE_TYPE_SEGMENT);
        } else if (code >= BUILD_LINE_BUILT_CENTRAL_SYMETRY && code <= BUILD_LINE_BUILT_DILATE && other &&
                   parents[0]->defined) {
            // An image covers the image of its source's drawn stretch (its
            // two points when the source is not smart), not a stub around
            // its first point.
            Point2D ends[2] = {other->first, other->second};
            if (other->smart) {
                if (!other->extent_valid) compute_smart_line_extent(parents[0]);
                point_along_line_direction(-other->start_extent, &other->second, &ends[0], &other->first);
                point_along_line_direction(other->end_extent, &other->second, &ends[1], &other->first);
            }
            if (transform_points_by_operands(code - BUILD_LINE_BUILT_CENTRAL_SYMETRY, parents + 1, 2, ends,
                                             nullptr)) {
                gather_projection(&span, &ends[0]);
                gather_projection(&span, &ends[1]);
            }
        }
    }
    // Only a defined macro line gathers its macro's input points.
    if (object->kind == KIND_MACRO_INSTANCE_LINE && parents && object->defined) gather_macro_inputs(&span, object);
    for (int i = 0; i < object->dependant_count; ++i) {
        FigureObject *dependant = object->dependants[i];
        // Aliases are skipped.
        if (!dependant || dependant->alias) continue;
        // Only points on the line, intersection points and perpendiculars dropped on it widen the
        // span.
        int point_kind = dependant->kind == KIND_POINT_ON || dependant->kind == KIND_POINT_INTERS;
        if (!point_kind && !is_perpendicular(dependant)) continue;
        // A dependant still being evaluated has no trusted place. The span is marked incomplete,
        // so the extent is measured again later.
        if (dependant->evaluating) {
            span.incomplete = 1;
            continue;
        }
        // Evaluated already, its flag answers without a call.
        if (dependant->evaluated ? !dependant->defined : !is_object_defined(dependant)) continue;
        if (point_kind) {
            gather_projection(&span, get_point_coords(dependant));
        } else {
            const LineData *foot = line_data_of(dependant);
            gather_crossing(&span, &foot->first, &foot->second, foot->type);
        }
    }
    // Multiplying by the length turns parameters into distances. For first=(0,0), second=(2,0) and
    // a point at (−3,0), t=−1.5 and the start extent is 3.
    double length = sqrt((line->second.x - line->first.x) * (line->second.x - line->first.x) +
                         (line->second.y - line->first.y) * (line->second.y - line->first.y));
    // A ray has no point at a negative parameter.
    if (line->start_follows && span.low < 0 && line->type != LINE_TYPE_RAY) *out_start = -span.low * length;
    // A span that never passes the second side leaves the end extent at 0.
    if (line->end_follows && span.high > 0) *out_end = span.high * length;
    *out_incomplete = span.incomplete;
    return 1;
}

// Both outputs are zeroed first. The incomplete flag is dropped, so a caller sees only the two
// distances.
int measure_smart_line_span(FigureObject *object, double *out_start, double *out_end) {
    if (out_start) *out_start = 0;
    if (out_end) *out_end = 0;
    if (!out_start || !out_end) return 0;
    int incomplete = 0;
    return measure_span(object, out_start, out_end, &incomplete);
}

// The part of compute_smart_line_extent for the kinds that may carry a
// line, kept out of line like invalidate_extent_of.
static __attribute__((noinline)) int compute_extent_of(FigureObject *object) {
    // A suspended line answers 0 and is not measured.
    LineData *line = line_data_of(object);
    if (!line || line->suspended) return 0;
    if (line->extent_valid) return 1;
    // Marked valid before the parents are walked, so a path that leads back to this line returns
    // at once.
    line->extent_valid = 1;
    if (!line->smart) return 1;
    // The parents are brought up to date first, because a parallel or an image measures its
    // parent's drawn ends.
    for (int i = 0; i < object->parent_count && object->parents; ++i) compute_smart_line_extent(object->parents[i]);
    double start = 0, end = 0;
    int incomplete = 0;
    measure_span(object, &start, &end, &incomplete);
    // The extent never falls below the stored minimum. With minimum 2, a measured 5 gives 5 and a
    // measured 1 gives 2.
    line->start_extent = start > line->start_minimum ? start : line->start_minimum;
    line->end_extent = end > line->end_minimum ? end : line->end_minimum;
    // A point on the line that was itself being evaluated could not be
    // measured: the extent is computed again when next needed.
    if (incomplete) line->extent_valid = 0;
    return 1;
}

// Returns 0 for a null object or a kind that cannot carry line data.
int compute_smart_line_extent(FigureObject *object) {
    // Met after every evaluation: most objects carry no line.
    if (!object || !may_carry_line_data(object->kind)) return 0;
    return compute_extent_of(object);
}

// The point at signed distance d from first, towards second. From (0,0) towards (0,3), d=−2 gives
// (0,−2). Coincident points leave first in the output and return 0.
int point_along_line_direction(double d, const Point2D *second, Point2D *out_point, const Point2D *first) {
    if (!second || !out_point || !first) return 0;
    *out_point = *first;
    Point2D u = {second->x - first->x, second->y - first->y};
    if (normalize_vector(&u) != 1) return 0;
    out_point->x = first->x + d * u.x;
    out_point->y = first->y + d * u.y;
    return 1;
}

// Handle 1 lies past the start, by the start extent plus SMART_LINE_MARGIN, and exists only for
// full lines. Handle 2 lies past the end and exists for lines and rays.
int read_smart_line_handle(FigureObject *object, Point2D *out_point, int which) {
    if (out_point) out_point->x = out_point->y = 0;
    LineData *line = get_line_data(object);
    if (!out_point || !line || !line->smart) return 0;
    // A stale extent is computed again before the handle is placed.
    if (line->extent_valid == 0) compute_smart_line_extent(object);
    Point2D handle;
    if (which == 1 && line->type == LINE_TYPE_LINE) {
        if (!point_along_line_direction(-(line->start_extent + SMART_LINE_MARGIN), &line->second, &handle,
                                        &line->first))
            return 0;
    } else if (which == 2 && is_line_or_ray_type(line->type)) {
        if (!point_along_line_direction(line->end_extent + SMART_LINE_MARGIN, &line->second, &handle,
                                        &line->first))
            return 0;
    } else {
        return 0;
    }
    *out_point = handle;
    return 1;
}

// Dragging a handle sets that end's minimum. It moves out to the dragged point's distance from the
// first point, but never inside what the dependants need.
int extend_smart_line_to_point(const Point2D *position, FigureObject *object, int which) {
    LineData *line = get_line_data(object);
    if (!position || !line || !line->smart) return 0;
    // Handle 1 needs a full line. Handle 2 needs a line or ray. Any other value of which is
    // refused.
    if (which == 1 ? line->type != LINE_TYPE_LINE : (which != 2 || !is_line_or_ray_type(line->type))) return 0;
    double t = 0;
    Point2D foot;
    if (project_point_on_line(&line->first, &line->second, LINE_TYPE_LINE, position, &t, &foot, nullptr) != 1)
        return 0;
    double start = 0, end = 0;
    measure_smart_line_span(object, &start, &end);
    if (start < 0) start = 0;
    if (end < 0) end = 0;
    double reach = sqrt((foot.x - line->first.x) * (foot.x - line->first.x) +
                        (foot.y - line->first.y) * (foot.y - line->first.y));
    int changed;
    if (which == 1) {
        // With a measured start of 3 and a point dragged to 5 before the first point (t<0), the
        // value is 5. Dragged back to 1, it stays 3.
        double value = t < 0 && reach > start ? reach : start;
        changed = value != line->start_minimum || value != line->start_extent;
        line->start_minimum = line->start_extent = value;
    } else {
        double value = t > 0 && reach > end ? reach : end;
        changed = value != line->end_minimum || value != line->end_extent;
        line->end_minimum = line->end_extent = value;
    }
    // Returns 1 only when the minimum or extent actually changed. Dependants are invalidated
    // either way.
    invalidate_smart_line_extent(object);
    return changed ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Drawing, pick and distance.

static void fill_line_shape(DrawShape *shape, const PlaneClip *clip) {
    // The clip's count is held within 0..DRAW_SHAPE_POINTS before copying.
    int count = clip->count;
    if (count < 0) count = 0;
    if (count > DRAW_SHAPE_POINTS) count = DRAW_SHAPE_POINTS;
    shape->count = count;
    for (int i = 0; i < count; ++i) {
        shape->points[i] = clip->points[i];
        shape->params[i] = clip->params[i];
    }
}

// A stretch A -> B reaching far beyond the box: the box's part of the line
// through the line's own points, cut to the stretch. A and B, worked out from
// far points, stand beside the line by their rounding: only their places
// along it are taken.
static int clip_far_stretch(const LineData *line, const Point2D *a, const Point2D *b, const Point2D *low,
                            const Point2D *high, DrawShape *shape) {
    // The box is clipped against the full line through the stored points, not through the far ends
    // a and b.
    PlaneClip clip;
    clip.count = 0;
    if (clip_line_to_box(&line->first, &line->second, LINE_TYPE_LINE, low, high, &clip) != 1 || clip.count < 1)
        return 0;
    // Halved first: the difference of two far points may overflow.
    Point2D u = {line->second.x / 2 - line->first.x / 2, line->second.y / 2 - line->first.y / 2};
    if (normalize_vector(&u) != 1) return 0;
    const Point2D x0 = clip.points[0], x1 = clip.points[clip.count - 1];
    // Places along u, from the first visible point.
    const double e1 = (x1.x - x0.x) * u.x + (x1.y - x0.y) * u.y;
    const double ea = (a->x - x0.x) * u.x + (a->y - x0.y) * u.y;
    const double eb = (b->x - x0.x) * u.x + (b->y - x0.y) * u.y;
    // The drawn part is the overlap of [ea, eb] with [0, e1].
    const double lo = ea > 0 ? ea : 0, hi = eb < e1 ? eb : e1;
    // The comparisons are written so that an empty overlap, or a NaN place, rejects the stretch.
    if (!(ea < eb) || !(lo <= hi)) return 0;
    if (shape) {
        const double span = eb - ea;
        shape->count = 1;
        shape->points[0] = ea > 0 ? *a : x0;
        // Parameters are given along a→b. A span that is not finite falls back to 0 and 1.
        shape->params[0] = isfinite(span) ? (lo - ea) / span : 0;
        if (hi != lo) {
            shape->count = 2;
            shape->points[1] = eb < e1 ? *b : x1;
            shape->params[1] = isfinite(span) ? (hi - ea) / span : 1;
        }
    }
    return 1;
}

// The drawn stretch A -> B of a smart line or ray against the box.
static int clip_smart_stretch(const LineData *line, const Box2D *box, DrawShape *shape) {
    // For a ray, a stays at the first point. A line starts its margin plus start extent before it.
    // b lies its end extent plus the margin past the first point.
    Point2D a = line->first, b;
    if (line->type == LINE_TYPE_LINE &&
        !point_along_line_direction(-(line->start_extent + SMART_LINE_MARGIN), &line->second, &a, &line->first))
        return 0;
    if (!point_along_line_direction(line->end_extent + SMART_LINE_MARGIN, &line->second, &b, &line->first))
        return 0;
    // A stretch that shrank to one point is not drawn.
    if (a.x == b.x && a.y == b.y) return 0;
    {
        const Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
        // An end far from the box is handled by clip_far_stretch, to avoid the rounding of far
        // coordinates.
        if (is_far_from_box(&a, &low, &high) || is_far_from_box(&b, &low, &high))
            return clip_far_stretch(line, &a, &b, &low, &high, shape);
    }
    double dx = b.x - a.x, dy = b.y - a.y;
    // Quick rejections: both ends beyond one side, or A outside a side and
    // heading away from it.
    if ((a.x < box->xmin && b.x < box->xmin) || (a.x > box->xmax && b.x > box->xmax) ||
        (a.y < box->ymin && b.y < box->ymin) || (a.y > box->ymax && b.y > box->ymax))
        return 0;
    if ((a.x < box->xmin && dx <= 0) || (a.x > box->xmax && dx >= 0) || (a.y < box->ymin && dy <= 0) ||
        (a.y > box->ymax && dy >= 0))
        return 0;
    Point2D corners[4] = {{box->xmin, box->ymin}, {box->xmax, box->ymin}, {box->xmax, box->ymax},
                          {box->xmin, box->ymax}};
    // If all four corners lie strictly on one side of the line, the line misses the box.
    int positive = 0, negative = 0;
    for (const Point2D &corner : corners) {
        double side = dx * (corner.y - a.y) - dy * (corner.x - a.x);
        if (side > 0) ++positive;
        if (side < 0) ++negative;
    }
    if (positive == 4 || negative == 4) return 0;
    // At most four edge crossings plus the two ends, so six slots are enough.
    double params[6];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        Point2D crossing;
        double t = 0, u = 0;
        // t is the place along a→b where the stretch crosses box edge k.
        if (intersect_lines(&a, &b, LINE_TYPE_SEGMENT, &corners[k], &corners[(k + 1) % 4], LINE_TYPE_SEGMENT,
                            &crossing, &t, &u) == 1)
            params[count++] = t;
    }
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    // An end inside the box bounds the visible part itself.
    if (is_point_in_box(&b, &low, &high) == 1) params[count++] = 1;
    if (is_point_in_box(&a, &low, &high) == 1) params[count++] = 0;
    if (count == 0) return 0;
    // The visible part runs from the smallest to the largest of the gathered parameters.
    double smallest = params[0], largest = params[0];
    for (int k = 1; k < count; ++k) {
        if (params[k] < smallest) smallest = params[k];
        if (params[k] > largest) largest = params[k];
    }
    if (shape) {
        shape->count = 1;
        shape->points[0] = {a.x + smallest * dx, a.y + smallest * dy};
        shape->params[0] = smallest;
        if (largest != smallest) {
            shape->count = 2;
            shape->points[1] = {a.x + largest * dx, a.y + largest * dy};
            shape->params[1] = largest;
        }
    }
    return 1;
}

// The shape count is cleared first, so every failing return leaves an empty shape.
int clip_line_to_rect(const Box2D *box, FigureObject *object, DrawShape *shape) {
    LineData *line = get_line_data(object);
    if (shape) shape->count = 0;
    if (!box || !line) return 0;
    // A segment is never drawn as smart, whatever its flag.
    int smart = line->smart && line->type != LINE_TYPE_SEGMENT;
    if (smart && !line->extent_valid) compute_smart_line_extent(object);
    if (smart) return clip_smart_stretch(line, box, shape);
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    // With coincident points, only a segment is drawn, as one point, and only when that point lies
    // in the box.
    if (line->first.x == line->second.x && line->first.y == line->second.y) {
        if (line->type != LINE_TYPE_SEGMENT || is_point_in_box(&line->first, &low, &high) != 1) return 0;
        if (shape) {
            shape->count = 1;
            shape->points[0] = line->first;
            shape->params[0] = 0;
        }
        return 1;
    }
    PlaneClip clip;
    clip.count = 0;
    if (clip_line_to_box(&line->first, &line->second, line->type, &low, &high, &clip) != 1) return 0;
    if (shape) fill_line_shape(shape, &clip);
    return 1;
}

// Always returns 1, so callers can return its result directly as a hit.
static int set_part(PickPart *part, int code, int index) {
    part->code = code;
    part->index = index;
    part->extra = 0;
    return 1;
}

// Tested in order: handle 1, handle 2, the first end, the second end, then the body. The first hit
// in the box wins.
int pick_line_part(FigureObject *object, const Box2D *box, PickPart *part) {
    if (part) clear_pick_part(part);
    LineData *line = get_line_data(object);
    if (!line || !box || !part) return 0;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    Point2D handle;
    if (line->smart && line->type == LINE_TYPE_LINE && read_smart_line_handle(object, &handle, 1) == 1 &&
        is_point_in_box(&handle, &low, &high) == 1)
        return set_part(part, PART_LINE_HANDLE, 1);
    if (line->smart && is_line_or_ray_type(line->type) && read_smart_line_handle(object, &handle, 2) == 1 &&
        is_point_in_box(&handle, &low, &high) == 1)
        return set_part(part, PART_LINE_HANDLE, 2);
    // The first point is a pickable end for rays and segments.
    if (line->type != LINE_TYPE_LINE && is_point_in_box(&line->first, &low, &high) == 1)
        return set_part(part, PART_LINE_END, 0);
    if (line->type == LINE_TYPE_SEGMENT && is_point_in_box(&line->second, &low, &high) == 1)
        return set_part(part, PART_LINE_END, 1);
    // Passing a null shape only tests whether any part of the line crosses the box.
    if (clip_line_to_rect(box, object, nullptr) == 1) return set_part(part, PART_LINE_BODY, 0);
    return 0;
}

int compute_line_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    if (out_distance) *out_distance = 0;
    LineData *line = get_line_data(object);
    if (!line || !position || !out_distance) return 0;
    double t = 0, distance = 0;
    int code = project_point_on_line(&line->first, &line->second, line->type, position, &t, nullptr, &distance);
    // When the projection answers -5, only a segment still has a distance, taken to its first
    // point.
    if (code == -5) {
        if (line->type != LINE_TYPE_SEGMENT) return 0;
        return point_distance(&line->first, position, out_distance) == 1 ? 1 : 0;
    }
    if (code != 1) return 0;
    *out_distance = distance;
    return 1;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

int line_passes_through_by_construction(FigureObject *point, FigureObject *object) {
    // Answers from the parents alone, with no positions read.
    if (!object) return 0;
    FigureObject *p = point;
    switch (object->kind) {
    case KIND_LINE_BY_POINT_AND_DIRECTION:
    case KIND_LINE_RAY_BY_POINT_AND_DIRECTION:
        // A point-and-direction line passes through its only parent.
        return get_parent(object, 0) == p;
    case KIND_LINE_BY_TWO_POINTS:
    case KIND_LINE_RAY_BY_TWO_POINTS:
    case KIND_LINE_SEGMENT_BY_TWO_POINTS:
        return get_parent(object, 0) == p || get_parent(object, 1) == p;
    case KIND_LINE_EDGE_OF_POLYGON: {
        FigureObject *polygon = get_parent(object, 0);
        if (!polygon) return 0;
        ObjectKindParameters edge;
        read_object_kind_parameters(object, &edge);
        int i = edge.key.edge_index;
        if (polygon->kind == KIND_POLYGON_BY_N_POINTS) {
            int n = polygon->parent_count;
            if (n <= 0 || i < 0) return 0;
            // Edge i of a polygon through n points joins parents i and i+1 mod n. With n=3, edge 2
            // joins parents 2 and 0.
            return get_parent(polygon, i % n) == p || get_parent(polygon, (i + 1) % n) == p;
        }
        if (polygon->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) {
            ObjectKindParameters regular;
            read_object_kind_parameters(polygon, &regular);
            // A regular polygon's parent 1 touches only edge 0 and the last edge, the two edges
            // meeting at that vertex.
            return (i == 0 || i + 1 == regular.key.vertex_count) && get_parent(polygon, 1) == p;
        }
        return 0;
    }
    case KIND_LINE_BUILT: {
        ObjectKindParameters parameters;
        read_object_kind_parameters(object, &parameters);
        int code = parameters.build_code;
        // These three constructions draw their line through parent 1.
        if (code == BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT ||
            code == BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT || code == BUILD_LINE_BUILT_ANGLE_BISECTOR)
            return get_parent(object, 1) == p;
        return 0;
    }
    default:
        return 0;
    }
}
