// Vectors (see vectors.h). Parent positions and the payloads of other
// families are read through the family readers, so a parent that carries no
// such data leaves the vector undefined.
#include "core/geometry/vectors.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/parent_checks.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"

#include <math.h>

// Kinds 17 and 18 store a bare VectorData, while kind 19 also carries its build code, so its
// payload is the larger BuiltVectorData. Every other kind answers 0, the macro-instance vector
// included.
int get_vector_payload_size(int kind) {
    switch (kind) {
    case KIND_LINE_VECTOR_BY_TWO_POINTS:
    case KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS: return static_cast<int>(sizeof(VectorData));
    case KIND_LINE_VECTOR_BUILT: return static_cast<int>(sizeof(BuiltVectorData));
    default: return 0;
    }
}

// For kinds 17..19 the payload begins with the VectorData, which is the first member of
// BuiltVectorData, so the payload pointer itself is returned. The macro-instance payload puts its
// output index first, so the address of its vector member is taken instead. A null object or any
// other kind gives null.
VectorData *get_vector_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_LINE_VECTOR_BY_TWO_POINTS:
    case KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS:
    case KIND_LINE_VECTOR_BUILT: return static_cast<VectorData *>(get_object_payload(object));
    case KIND_MACRO_INSTANCE_VECTOR:
        return &static_cast<MacroInstanceVectorData *>(get_object_payload(object))->vector;
    default: return nullptr;
    }
}

// Reuses the mutable overload's switch. The const is cast away only for the call and is put back
// on the returned pointer.
const VectorData *get_vector_data(const FigureObject *object) {
    return get_vector_data(const_cast<FigureObject *>(object));
}

// Reads the build code without checking the kind, so the caller must already know the object is
// kind 19: only that payload has the field.
static int vector_build_code(const FigureObject *object) {
    return static_cast<const BuiltVectorData *>(get_object_payload(object))->build_code;
}

// The six build codes form one closed range in the order of PlaneTransformation. A code inside it,
// minus the first code, is therefore a transformation index from 0 to 5.
static int is_vector_build_code(int code) {
    return code >= BUILD_VECTOR_BUILT_CENTRAL_SYMETRY && code <= BUILD_VECTOR_BUILT_DILATE;
}

int store_vector_build_code(FigureObject *object, int build_code) {
    // Only kind 19 has a build_code field to write. A code outside the range would later index
    // past kTransformationParentCounts, so both cases return 0 with nothing stored.
    if (!object || object->kind != KIND_LINE_VECTOR_BUILT || !is_vector_build_code(build_code)) return 0;
    static_cast<BuiltVectorData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// Copies start, end and carrier in one assignment, so the target's carrier matches its endpoints
// exactly as the source's did.
int copy_vector_data(const VectorData *source, VectorData *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

static int has_parents(const FigureObject *object, int kind, int count) {
    // Demands the exact kind and count and a non-null array. The parent pointers themselves are
    // left to the readers, which fail on a parent carrying no position.
    return object && object->kind == kind && object->parent_count == count && object->parents;
}

// The payload pointer is used without a null test, so the caller must have checked the kind. The
// carrier's first and second points are rewritten on every evaluation; its other fields stay as
// the builder set them.
static int store_vector(FigureObject *object, const Point2D *start, const Point2D *end) {
    VectorData *vector = get_vector_data(object);
    vector->start = *start;
    vector->end = *end;
    vector->carrier.first = *start;
    vector->carrier.second = *end;
    return 1;
}

// Parents at (1, 2) and (4, 6) give start (1, 2), end (4, 6) and a displacement of (3, 4). A
// parent without a position returns 0 before anything is written.
int evaluate_line_vector_by_two_points(FigureObject *object) {
    Point2D a, b;
    if (!has_parents(object, KIND_LINE_VECTOR_BY_TWO_POINTS, 2) || !read_point_position(object->parents[0], &a) ||
        !read_point_position(object->parents[1], &b))
        return 0;
    // Equal points give the null vector, which stays defined.
    return store_vector(object, &a, &b);
}

// The start is the point parent. Both vector parents must report exactly 1 from
// read_vector_points, else the object is undefined and its stored points stay unchanged.
int evaluate_line_vector_by_point_and_two_vectors(FigureObject *object) {
    Point2D m, u0, u1, w0, w1;
    if (!has_parents(object, KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 3) ||
        !read_point_position(object->parents[0], &m) || read_vector_points(object->parents[1], &u0, &u1) != 1 ||
        read_vector_points(object->parents[2], &w0, &w1) != 1)
        return 0;
    // With m = (0, 0), u from (1, 1) to (3, 1) and w from (5, 5) to (5, 8), the end is (0 + 2 + 0,
    // 0 + 0 + 3) = (2, 3).
    Point2D end = {m.x + (u1.x - u0.x) + (w1.x - w0.x), m.y + (u1.y - u0.y) + (w1.y - w0.y)};
    return store_vector(object, &m, &end);
}

// Reads the operands from the objects and moves the n points in place. operands is indexed without
// a count, so the caller must supply as many operands as the transformation needs. out_factor is
// set to 1 first, so every path except a successful read of the dilation ratio reports 1, failures
// included.
static int apply_transformation(int transformation, FigureObject *const *operands, int n, Point2D *points,
                                double *out_factor) {
    if (out_factor) *out_factor = 1;
    if (!operands || !points) return 0;
    Point2D a, b;
    NumberValue number;
    switch (transformation) {
    case TRANSFORM_CENTRAL_SYMMETRY:
        return read_point_position(operands[0], &a) && reflect_points_in_point(&a, n, points) == 1;
    case TRANSFORM_AXIAL_SYMMETRY:
        return read_line_points(operands[0], &a, &b, nullptr) == 1 && reflect_points_in_line(points, &a, &b, n) == 1;
    case TRANSFORM_BY_VECTOR:
        // Both translations pass translate_points the second point first, then the first. A vector
        // and the pair of points at its start and end therefore move the points alike.
        return read_vector_points(operands[0], &a, &b) == 1 && translate_points(&b, &a, n, points) == 1;
    case TRANSFORM_BY_TWO_POINTS:
        return read_point_position(operands[0], &a) && read_point_position(operands[1], &b) &&
               translate_points(&b, &a, n, points) == 1;
    case TRANSFORM_ROTATION:
        // The angle number is converted by number_value_as_radians before the rotation.
        return read_point_position(operands[0], &a) && read_defined_number(operands[1], &number) &&
               rotate_points(n, points, &a, number_value_as_radians(&number)) == 1;
    case TRANSFORM_DILATION:
        if (!read_point_position(operands[0], &a) || !read_defined_number(operands[1], &number)) return 0;
        if (out_factor) *out_factor = number.value;
        return dilate_points(number.value, n, &a, points) == 1;
    default: return 0;
    }
}

// For example, a ratio of 1e300 applied to a coordinate of 1e10 overflows to infinity, and the
// answer is then 0.
int transform_points_by_operands(int transformation, FigureObject *const *operands, int n, Point2D *points,
                                 double *out_factor) {
    if (!apply_transformation(transformation, operands, n, points, out_factor)) return 0;
    // An image beyond the range of the numbers (a huge ratio applied again)
    // has no place on the page: it is no image.
    for (int i = 0; i < n; ++i)
        if (!isfinite(points[i].x) || !isfinite(points[i].y)) return 0;
    return 1;
}

// Parent count of each transformation: the source and its operands.
static const int kTransformationParentCounts[] = {2, 2, 2, 3, 3, 3};

// Transforms the source vector's start and end as two points, using the operands that follow the
// source, then stores the images. No factor is requested, because the dilated endpoints already
// carry the ratio.
int evaluate_line_vector_built(FigureObject *object) {
    if (!object || object->kind != KIND_LINE_VECTOR_BUILT || !object->parents) return 0;
    int code = vector_build_code(object);
    if (!is_vector_build_code(code)) return 0;
    // The offset indexes both PlaneTransformation and kTransformationParentCounts. A rotation,
    // fifth in the range, gives index 4 and needs three parents: the source, the centre and the
    // angle. This count test also guarantees that the second operand exists.
    int transformation = code - BUILD_VECTOR_BUILT_CENTRAL_SYMETRY;
    if (object->parent_count != kTransformationParentCounts[transformation]) return 0;
    Point2D points[2];
    // The source is read first, so an undefined source leaves the object undefined before any
    // operand is touched.
    if (read_vector_points(object->parents[0], &points[0], &points[1]) != 1 ||
        !transform_points_by_operands(transformation, object->parents + 1, 2, points, nullptr))
        return 0;
    return store_vector(object, &points[0], &points[1]);
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_vector_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    // Kind 17 refuses the same point twice, so the construction always names two objects. Their
    // positions may still coincide later, which evaluation keeps as the null vector.
    if (!has_all_parents(parents, count)) return 0;
    switch (kind) {
    case KIND_LINE_VECTOR_BY_TWO_POINTS:
        return count == 2 && is_point_object(parents[0]) && is_point_object(parents[1]) && parents[0] != parents[1];
    case KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS:
        // The two vectors may be the same object: twice its displacement.
        return count == 3 && is_point_object(parents[0]) && is_vector_object(parents[1]) &&
               is_vector_object(parents[2]);
    case KIND_LINE_VECTOR_BUILT: break;
    default: return 0;
    }
    // Kinds 17 and 18 have already returned. Kind 19 continues here, with its source vector in the
    // first slot and the operands after it.
    if (!is_vector_object(parents[0])) return 0;
    switch (build_code) {
    // Each case's count equals the kTransformationParentCounts entry for its transformation, so a
    // parent list accepted here passes the evaluator's count test.
    case BUILD_VECTOR_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
    case BUILD_VECTOR_BUILT_AXIAL_SYMETRY:
        // A vector is a line-like object, but not an axis for itself.
        return count == 2 && is_line_object(parents[1]) && parents[1] != parents[0];
    case BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
    case BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 3 && is_point_object(parents[1]) && is_point_object(parents[2]);
    case BUILD_VECTOR_BUILT_ROTATE:
    case BUILD_VECTOR_BUILT_DILATE:
        return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing and distance.

int clip_vector_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape) {
    // The count is cleared first, so any failing return leaves an empty shape.
    if (shape) shape->count = 0;
    const VectorData *vector = get_vector_data(object);
    if (!vector || !box) return 0;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    // Only exactly equal endpoints count as a null vector. A vector of tiny but non-zero length
    // goes through the segment clipper, and its single point lies at parameter 0.
    if (vector->start.x == vector->end.x && vector->start.y == vector->end.y) {
        if (is_point_in_box(&vector->start, &low, &high) != 1) return 0;
        if (shape) {
            shape->count = 1;
            shape->points[0] = vector->start;
            shape->params[0] = 0;
        }
        return 1;
    }
    PlaneClip clip;
    clip.count = 0;
    // Clipping as a segment keeps the shaft from being drawn past its start or end. A result other
    // than 1 means no part of the shaft lies in the box.
    if (clip_line_to_box(&vector->start, &vector->end, LINE_TYPE_SEGMENT, &low, &high, &clip) != 1) return 0;
    if (shape) {
        shape->count = clip.count;
        for (int i = 0; i < clip.count; ++i) {
            shape->points[i] = clip.points[i];
            shape->params[i] = clip.params[i];
        }
    }
    return 1;
}

// Projects the position onto the shaft with t = ((p - s) . d) / |d|^2, clamped to [0, 1]. For s =
// (0, 0), e = (4, 0) and p = (6, 3), t = 24 / 16 = 1.5 is clamped to 1, the nearest point is (4,
// 0) and the distance is sqrt(13), about 3.61. A null vector keeps t at 0 and measures from the
// start. On failure the distance is 0.
int compute_vector_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    if (out_distance) *out_distance = 0;
    const VectorData *vector = get_vector_data(object);
    if (!vector || !position || !out_distance) return 0;
    const Point2D &s = vector->start, &e = vector->end;
    double dx = e.x - s.x, dy = e.y - s.y;
    double squared = dx * dx + dy * dy;
    double t = 0;
    if (squared > 0) {
        t = ((position->x - s.x) * dx + (position->y - s.y) * dy) / squared;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
    }
    Point2D nearest = {s.x + t * dx, s.y + t * dy};
    return point_distance(&nearest, position, out_distance) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

int vector_passes_through_by_construction(FigureObject *point, FigureObject *object) {
    // Only point parents count. For kind 17 both parents are endpoints; for kind 18 only the first
    // is, because the end is computed from the vectors. Transformed vectors and every other kind
    // answer 0.
    if (!object) return 0;
    switch (object->kind) {
    case KIND_LINE_VECTOR_BY_TWO_POINTS:
        return get_parent(object, 0) == point || get_parent(object, 1) == point;
    case KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS:
        return object->parent_count == 3 && get_parent(object, 0) == point;
    default:
        return 0;
    }
}
