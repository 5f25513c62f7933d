// Conic objects (see conic_objects.h). Every kind turns its parents into five
// points and the conic record is rebuilt from them; parents of other families
// are read through the family readers of object_accessors.h.
#include "core/geometry/conic_objects.h"

#include "core/geometry/conic_clipping.h"
#include "core/geometry/parent_checks.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"

#include <math.h>

// The segments of the drawing stay within this distance of the curve.
static const double CONIC_DRAW_TOLERANCE = 0.01;
// An ellipse is a circle when its xy term and the difference of its square
// terms are this small against the square terms (rounding of five points
// taken on a circle, also a rotated one).
static const double CIRCLE_EQUATION_TOLERANCE = 1e-10;

// The polyline handed to the shape at the end of clip_conic_to_rect is the Point2D buffer
// reinterpreted as doubles, so its count stays a count of points, each two doubles.
static_assert(sizeof(Point2D) == 2 * sizeof(double), "a Point2D buffer is a polyline of doubles");

// Kinds from five points up to parabola share the bare ConicPayload; the built kind adds its build
// code, and every other kind, the macro instance included, gets 0 here.
int get_conic_payload_size(int kind) {
    if (kind >= KIND_CONIC_BY_FIVE_POINTS && kind <= KIND_CONIC_PARABOLA_FP)
        return static_cast<int>(sizeof(ConicPayload));
    if (kind == KIND_CONIC_BUILT) return static_cast<int>(sizeof(BuiltConicPayload));
    return 0;
}

ConicPayload *get_conic_data(FigureObject *object) {
    if (!object) return nullptr;
    // The built kind's payload can be cast to ConicPayload because its conic member comes first;
    // the macro instance keeps an output index in front, so its conic is reached through the
    // member.
    if (object->kind >= KIND_CONIC_BY_FIVE_POINTS && object->kind <= KIND_CONIC_BUILT)
        return static_cast<ConicPayload *>(get_object_payload(object));
    if (object->kind == KIND_MACRO_INSTANCE_CONIC)
        return &static_cast<MacroInstanceConicPayload *>(get_object_payload(object))->conic;
    return nullptr;
}

const ConicPayload *get_conic_data(const FigureObject *object) {
    return get_conic_data(const_cast<FigureObject *>(object));
}

int get_conic_build_code(const FigureObject *object) {
    // A result of 0 lies outside the build code range, so evaluate_conic_built treats such an
    // object as undefined.
    if (!object || object->kind != KIND_CONIC_BUILT) return 0;
    return static_cast<const BuiltConicPayload *>(get_object_payload(object))->build_code;
}

int store_conic_build_code(FigureObject *object, int build_code) {
    // A code outside the six transformations is refused and the stored code is left as it was.
    if (!object || object->kind != KIND_CONIC_BUILT || build_code < BUILD_CONIC_BUILT_CENTRAL_SYMETRY ||
        build_code > BUILD_CONIC_BUILT_DILATE)
        return 0;
    static_cast<BuiltConicPayload *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// ---------------------------------------------------------------------------
// The record's life cycle.

int release_conic_record(ConicPayload *payload) {
    if (!payload) return 0;
    release_block(payload->record);
    // Clearing size and shape with the pointer keeps the payload in its empty state: no record,
    // size 0, shape none.
    payload->record = nullptr;
    payload->size = 0;
    payload->shape = CONIC_SHAPE_NONE;
    return 1;
}

int alloc_conic_record(FigureObject *object) {
    ConicPayload *payload = get_conic_data(object);
    if (!payload) return 0;
    // Releasing first means a repeated call does not keep the old block, and a failed allocation
    // leaves the payload empty rather than half set.
    release_conic_record(payload);
    ConicRecord *record = static_cast<ConicRecord *>(alloc_zeroed_block(sizeof(ConicRecord)));
    if (!record) return 0;
    payload->record = record;
    payload->size = static_cast<int32_t>(sizeof(ConicRecord));
    return 1;
}

int free_conic_data(FigureObject *object) { return release_conic_record(get_conic_data(object)); }

int copy_conic_data(ConicPayload *target, const ConicPayload *source) {
    if (!target || !source || !source->record || source->size <= 0) return 0;
    // A self-copy returns at once, so the source record is never released or moved onto itself.
    if (target == source) return 1;
    // A target record of the same size is reused; one of another size is released so that the
    // allocation below matches the source size.
    if (target->record && target->size != source->size) release_conic_record(target);
    if (!target->record) {
        target->record = static_cast<ConicRecord *>(alloc_zeroed_block(static_cast<size_t>(source->size)));
        if (!target->record) {
            target->size = 0;
            return 0;
        }
        target->size = source->size;
    }
    move_block(target->record, source->record, static_cast<size_t>(source->size));
    target->shape = source->shape;
    return 1;
}

// ---------------------------------------------------------------------------
// Shape code.

static int is_circle_equation(const ConicRecord *k) {
    // The tolerance is relative to |a|+|b|. For example, a = 1, b = 1 + 1e-13, h = 0 gives a
    // difference of 1e-13, which is within 1e-10·2, so it counts as a circle.
    double size = fabs(k->a) + fabs(k->b);
    return fabs(k->h) <= CIRCLE_EQUATION_TOLERANCE * size &&
           fabs(k->a - k->b) <= CIRCLE_EQUATION_TOLERANCE * size;
}

int update_conic_shape(ConicPayload *payload) {
    if (!payload || !payload->record) return 0;
    // Shape code by conic type 0..5; the ellipse is told from the circle below.
    static const int shape_of_type[] = {CONIC_SHAPE_NONE,     CONIC_SHAPE_ELLIPSE,
                                        CONIC_SHAPE_HYPERBOLA, CONIC_SHAPE_PARABOLA,
                                        CONIC_SHAPE_ONE_LINE,  CONIC_SHAPE_TWO_LINES};
    int axis_parallel = 0;
    // get_conic_type sets axis_parallel only for an ellipse with |h| ≤ 1e-10. The type is checked
    // against 0..5 before it indexes shape_of_type.
    int type = get_conic_type(&axis_parallel, payload->record);
    if (type < CONIC_UNDEFINED || type > CONIC_TWO_LINES) return 0;
    // The xy flag alone would call every axis-parallel ellipse a circle.
    payload->shape = type == CONIC_ELLIPSE && axis_parallel && is_circle_equation(payload->record)
                         ? CONIC_SHAPE_CIRCLE
                         : shape_of_type[type];
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

// The end of every evaluation: a conic that could not be computed, or that
// came out empty, is undefined with a zero-filled record.
static int finish_evaluation(ConicPayload *payload, int computed) {
    // The callers have checked that payload->record is non-null. A builder that reports success
    // but leaves the type undefined, for example a zero equation, ends up here too.
    if (computed && payload->record->type != CONIC_UNDEFINED && update_conic_shape(payload) == 1)
        return 1;
    // The block is cleared by payload->size, the byte size recorded when it was allocated.
    zero_block(static_cast<size_t>(payload->size), payload->record);
    payload->shape = CONIC_SHAPE_NONE;
    return 0;
}

static int read_parent_positions(const FigureObject *object, int count, Point2D *out) {
    // The parent count must match exactly. The read stops at the first parent that has no
    // position.
    if (object->parent_count != count || !object->parents) return 0;
    for (int i = 0; i < count; ++i)
        if (!read_point_position(object->parents[i], &out[i])) return 0;
    return 1;
}

// Parent order matters: the foci come first and then the point; for the parabola, the focus and
// then the vertex. Each builder is compared with 1 because its failure codes are negative and
// would count as true.
static int conic_by_points(const FigureObject *object, ConicRecord *record) {
    Point2D p[5];
    switch (object->kind) {
    case KIND_CONIC_BY_FIVE_POINTS:
        return read_parent_positions(object, 5, p) && conic_from_five_points(p, record) == 1;
    case KIND_CONIC_ELLIPSIS_FFP:
        return read_parent_positions(object, 3, p) &&
               ellipse_from_foci_and_point(&p[0], &p[1], &p[2], record) == 1;
    case KIND_CONIC_HYPERBOLA_FFP:
        return read_parent_positions(object, 3, p) &&
               hyperbola_from_foci_and_point(&p[0], &p[1], &p[2], record) == 1;
    case KIND_CONIC_PARABOLA_FP:
        return read_parent_positions(object, 2, p) && parabola_from_focus_and_vertex(&p[0], &p[1], record) == 1;
    default:
        return 0;
    }
}

int evaluate_conic_by_points(FigureObject *object) {
    ConicPayload *payload = get_conic_data(object);
    // The kind bound shuts out the built kind and the macro instance, whose parents are not
    // points.
    if (!payload || !payload->record || object->kind > KIND_CONIC_PARABOLA_FP) return 0;
    return finish_evaluation(payload, conic_by_points(object, payload->record));
}

// Maps the five points by the transformation of the build code, whose
// operands are parents 1 and 2.
static int transform_conic_points(FigureObject *const *parents, int code, Point2D *points) {
    // Subtracting the first build code gives the transformation index, 0 for central symmetry.
    // Adding 1 to parents skips the source conic, so the operands start at parent 1.
    return transform_points_by_operands(code - BUILD_CONIC_BUILT_CENTRAL_SYMETRY, parents + 1, 5, points, nullptr);
}

// Parents of the build codes 56..61, the conic first.
static const int kBuiltConicParentCounts[] = {2, 2, 2, 3, 3, 3};

int evaluate_conic_built(FigureObject *object) {
    ConicPayload *payload = get_conic_data(object);
    if (!payload || !payload->record || object->kind != KIND_CONIC_BUILT || !object->parents) return 0;
    int code = get_conic_build_code(object);
    int computed = 0;
    // Checking the count against the table first ensures parents[1] and, when needed, parents[2]
    // exist before the transformation reads them.
    if (code >= BUILD_CONIC_BUILT_CENTRAL_SYMETRY && code <= BUILD_CONIC_BUILT_DILATE &&
        object->parent_count == kBuiltConicParentCounts[code - BUILD_CONIC_BUILT_CENTRAL_SYMETRY]) {
        // The image of an undefined or degenerate conic is undefined too: it
        // is rebuilt from the source's five defining points.
        const ConicPayload *source = get_conic_data(object->parents[0]);
        Point2D points[5];
        // copy_conic_points returns -2 for an undefined source, which is non-zero, so only a
        // result of exactly 1 lets the transformation go ahead.
        computed = source && source->record && copy_conic_points(points, source->record) == 1 &&
                   transform_conic_points(object->parents, code, points) &&
                   conic_from_five_points(points, payload->record) == 1;
    }
    return finish_evaluation(payload, computed);
}

// ---------------------------------------------------------------------------
// Parent checks.

static int points_with_positions(FigureObject *const *parents, int count) {
    for (int i = 0; i < count; ++i) {
        // Each parent must be a point with coordinates and must differ from every earlier parent;
        // the pairwise check is cheap at five parents at most.
        if (!is_point_object(parents[i]) || !get_point_coords(parents[i])) return 0;
        for (int j = 0; j < i; ++j)
            if (parents[j] == parents[i]) return 0;
    }
    return 1;
}

static int check_built_conic_parents(FigureObject *const *parents, int count, int build_code) {
    // The source conic is always parents[0]. The families the operands must belong to depend on
    // the build code, and any other code fails.
    if (!is_conic_object(parents[0])) return 0;
    switch (build_code) {
    case BUILD_CONIC_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
    case BUILD_CONIC_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
    case BUILD_CONIC_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
    case BUILD_CONIC_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 3 && is_point_object(parents[1]) && is_point_object(parents[2]);
    case BUILD_CONIC_BUILT_ROTATE:
    case BUILD_CONIC_BUILT_DILATE:
        return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
    default: return 0;
    }
}

int check_conic_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    if (!has_all_parents(parents, count)) return 0;
    switch (kind) {
    case KIND_CONIC_BY_FIVE_POINTS: return count == 5 && points_with_positions(parents, 5);
    case KIND_CONIC_ELLIPSIS_FFP:
    case KIND_CONIC_HYPERBOLA_FFP: return count == 3 && points_with_positions(parents, 3);
    case KIND_CONIC_PARABOLA_FP:
        // Unlike the other kinds, the parabola asks only for two distinct point objects; it does
        // not require coordinates here.
        return count == 2 && is_point_object(parents[0]) && is_point_object(parents[1]) &&
               parents[0] != parents[1];
    case KIND_CONIC_BUILT: return check_built_conic_parents(parents, count, build_code);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing, rectangle test and distance.

int clip_conic_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // The previous polyline is released first, so every return path leaves the shape without stale
    // segments.
    if (shape) {
        release_block(shape->polyline);
        shape->polyline = nullptr;
        shape->count = 0;
    }
    const ConicPayload *payload = get_conic_data(object);
    if (!payload || !payload->record || !rect) return 0;
    Point2D low = {rect->xmin, rect->ymin}, high = {rect->xmax, rect->ymax};
    // conic_rect_intervals is given the rectangle as its low and high corners. Its failure means
    // the conic misses the rectangle, so the count is reset.
    if (conic_rect_intervals(&low, payload->record, &high, shape) != 1) {
        if (shape) shape->count = 0;
        return 0;
    }
    // With no shape, success here answers the meeting test alone; test_conic_meets_rect relies on
    // this.
    if (!shape) return 1;
    int count = 0;
    Point2D *buffer = nullptr;
    // A conic that only touches the rectangle (a line through a corner) has
    // no segment to draw: it meets the rectangle with an empty polyline.
    if (build_conic_polyline(payload->record, &count, &buffer, CONIC_DRAW_TOLERANCE, shape) != 1) {
        release_block(buffer);
        shape->count = 0;
        return 1;
    }
    shape->count = count;
    // The shape takes ownership of the buffer, and the next call releases it at the top.
    shape->polyline = reinterpret_cast<double *>(buffer);
    return 1;
}

int test_conic_meets_rect(FigureObject *object, const Box2D *rect) {
    return clip_conic_to_rect(object, rect, nullptr);
}

int compute_conic_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    // The distance is zeroed before anything else, so every failure reports 0. The parameter t of
    // the foot is not used.
    if (out_distance) *out_distance = 0;
    const ConicPayload *payload = get_conic_data(object);
    if (!payload || !payload->record || !position || !out_distance) return 0;
    double t = 0, distance = 0;
    if (project_point_on_conic(payload->record, position, nullptr, &t, &distance) != 1) return 0;
    *out_distance = distance;
    return 1;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

int conic_passes_through_by_construction(FigureObject *point, FigureObject *object) {
    if (!object) return 0;
    switch (object->kind) {
    case KIND_CONIC_PARABOLA_FP:
        // Parent 1 of the parabola is its vertex, which lies on the curve; parent 0, the focus,
        // does not.
        return get_parent(object, 1) == point;
    case KIND_CONIC_BY_FIVE_POINTS:
        // Every one of the five defining points lies on the conic; find_parent_index is negative
        // when the point is not a parent.
        return find_parent_index(object, point) >= 0;
    case KIND_CONIC_ELLIPSIS_FFP:
    case KIND_CONIC_HYPERBOLA_FFP:
        // Parents 0 and 1 are the foci, which never lie on the conic; only the third parent is
        // passed through.
        return get_parent(object, 2) == point;
    default:
        return 0;
    }
}
