// Angle marks (see angle_marks.h). The transformations of built marks are
// those of the vectors (transform_points_by_operands); the arc is clipped as
// the circles clip theirs.
#include "core/geometry/angle_marks.h"

#include "core/geometry/parent_checks.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/plane_vectors.h"
#include "core/graph/object_queries.h"

#include <float.h>
#include <math.h>

static const double kTwoPi = 6.283185307179586;
static const double kHalfPi = 1.5707963267948966;
// A sweep this far beyond π (0.001 degree) is reflex: below it a straight
// angle keeps its arc from the first side.
static const double kReflexSweep = 3.1416101068823132;
// A sweep within 0.001 degree of a right angle is drawn as a square corner.
static const double kRightAngleTolerance = 1.7453292519943296e-05;
// Far beyond the rounding of the side angles, far below any drawn angle.
static const double kZeroWrapTolerance = 1e-6;
// Sides whose clockwise angle has a sine below this lie along one ray: far
// beyond what rounding leaves of a point put on the ray, far below 1e-7.
static const double kSameRaySine = 1e-10;
// The rounding of coordinates of this size, in units in the last place, that
// a few transformations of a point may leave.
static const double kRoundingUlps = 64;

int get_anglemark_payload_size(int kind) {
    switch (kind) {
    case KIND_ANGLEMARK_BY_THREE_POINTS: return static_cast<int>(sizeof(AngleMarkData));
    case KIND_ANGLEMARK_BUILT: return static_cast<int>(sizeof(BuiltAngleMarkData));
    default: return 0;
    }
}

AngleMarkData *get_anglemark_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_ANGLEMARK_BY_THREE_POINTS:
    case KIND_ANGLEMARK_BUILT: return static_cast<AngleMarkData *>(get_object_payload(object));
    case KIND_MACRO_INSTANCE_ANGLE_MARK:
        return &static_cast<MacroInstanceAngleMarkData *>(get_object_payload(object))->mark;
    default: return nullptr;
    }
}

const AngleMarkData *get_anglemark_data(const FigureObject *object) {
    return get_anglemark_data(const_cast<FigureObject *>(object));
}

int store_anglemark_size(double size, FigureObject *object) {
    AngleMarkData *mark = get_anglemark_data(object);
    // A "nan" from a file would fail every comparison of the radius rule.
    if (!mark || !isfinite(size) || size < 0) return 0;
    mark->size = size;
    return 1;
}

int store_anglemark_at_most_180(FigureObject *object, int on) {
    AngleMarkData *mark = get_anglemark_data(object);
    if (!mark) return 0;
    mark->at_most_180 = on ? 1 : 0;
    return 1;
}

static int is_anglemark_build_code(int code) {
    return code >= BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY && code <= BUILD_ANGLEMARK_BUILT_DILATE;
}

int store_anglemark_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_ANGLEMARK_BUILT || !is_anglemark_build_code(build_code)) return 0;
    static_cast<BuiltAngleMarkData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

int copy_anglemark_data(const AngleMarkData *source, AngleMarkData *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

// ---------------------------------------------------------------------------
// The derived arc.

static double distance_between(const Point2D *a, const Point2D *b) {
    double d = 0;
    point_distance(a, b, &d);
    return d;
}

int complete_angle_mark(AngleMarkData *mark) {
    if (!mark || !isfinite(mark->size)) return 0;
    const Point2D *b = &mark->vertex;
    // The mark reaches no further than the nearer of A and C, unless that
    // one lies closer to the vertex than the minimum radius.
    double r = mark->size;
    double to_first = distance_between(&mark->first, b), to_third = distance_between(&mark->third, b);
    if (to_first < r) r = to_first;
    if (to_third < r) r = to_third;
    if (r < ANGLE_MARK_MINIMUM_RADIUS) r = ANGLE_MARK_MINIMUM_RADIUS;
    Point2D p1, p2;
    double a1 = 0, a2 = 0;
    if (project_point_on_circle(&mark->first, nullptr, r, b, &p1, &a1) != 1 ||
        project_point_on_circle(&mark->third, nullptr, r, b, &p2, &a2) != 1)
        return 0;
    double sweep = a2 - a1;
    if (sweep < 0) sweep += kTwoPi;
    // Sides along one ray: their angles, taken by arc cosine, may differ in
    // the last bits (up to about 1e-8 near the axes), and a second angle a
    // hair below the first wrapped to a full turn, marking and measuring a
    // zero angle as 360 degrees. The cross product tells that wrap from a
    // true reflex angle, allowing for the rounding of a third point that a
    // construction put on the first side's ray (a dilation about the vertex,
    // a turn of the whole mark), which leaves it a hair to either side.
    if (sweep > kTwoPi - kZeroWrapTolerance) {
        Point2D ba = pv_sub(mark->first, *b), bc = pv_sub(mark->third, *b);
        double to_a = pv_length(ba), to_c = pv_length(bc);
        double magnitude = fmax(fmax(fabs(b->x), fabs(b->y)), fmax(fmax(fabs(mark->first.x), fabs(mark->first.y)),
                                                                    fmax(fabs(mark->third.x), fabs(mark->third.y))));
        double rounding = kSameRaySine * to_a * to_c + kRoundingUlps * DBL_EPSILON * magnitude * (to_a + to_c);
        if (pv_cross(ba, bc) >= -rounding && pv_dot(ba, bc) > 0) {
            sweep = 0;
            p2 = p1;
        }
    }
    ArcData arc;
    zero_block(sizeof arc, &arc);
    arc.circle.centre = *b;
    arc.circle.radius = r;
    if (mark->at_most_180 && sweep >= kReflexSweep) {
        arc.circle.phase = a2;
        arc.sweep = kTwoPi - sweep;
        arc.first_end = p2;
        arc.second_end = p1;
    } else {
        arc.circle.phase = a1;
        arc.sweep = sweep;
        arc.first_end = p1;
        arc.second_end = p2;
    }
    mark->arc = arc;
    mark->right_angle = fabs(arc.sweep - kHalfPi) < kRightAngleTolerance ? 1 : 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

// Stores the points, then derives the arc; a mark that cannot be completed
// keeps no arc.
static int store_and_complete(AngleMarkData *target, const AngleMarkData *mark) {
    *target = *mark;
    if (complete_angle_mark(target)) return 1;
    zero_block(sizeof target->arc, &target->arc);
    target->right_angle = 0;
    return 0;
}

int evaluate_anglemark_by_three_points(FigureObject *object) {
    if (!object || object->kind != KIND_ANGLEMARK_BY_THREE_POINTS || object->parent_count != 3 || !object->parents)
        return 0;
    AngleMarkData *mark = get_anglemark_data(object);
    AngleMarkData result = *mark;
    if (!read_point_position(object->parents[0], &result.first) ||
        !read_point_position(object->parents[1], &result.vertex) ||
        !read_point_position(object->parents[2], &result.third))
        return 0;
    return store_and_complete(mark, &result);
}

// Parent count of each transformation: the source mark and its operands.
static const int kTransformationParentCounts[] = {2, 2, 2, 3, 3, 3};

int evaluate_anglemark_built(FigureObject *object) {
    if (!object || object->kind != KIND_ANGLEMARK_BUILT || !object->parents) return 0;
    int code = static_cast<const BuiltAngleMarkData *>(get_object_payload(object))->build_code;
    if (!is_anglemark_build_code(code)) return 0;
    int transformation = code - BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY;
    if (object->parent_count != kTransformationParentCounts[transformation]) return 0;
    const AngleMarkData *source = get_anglemark_data(object->parents[0]);
    AngleMarkData result;
    // The image takes the source's size and flags with its points.
    if (!copy_anglemark_data(source, &result)) return 0;
    Point2D points[3] = {result.first, result.vertex, result.third};
    double factor = 1;
    if (!transform_points_by_operands(transformation, object->parents + 1, 3, points, &factor)) return 0;
    result.vertex = points[1];
    if (transformation == TRANSFORM_AXIAL_SYMMETRY) {
        // A reflection turns the angle round: exchanging the sides keeps the
        // marked angle rather than its complement.
        result.first = points[2];
        result.third = points[0];
    } else {
        result.first = points[0];
        result.third = points[2];
    }
    if (transformation == TRANSFORM_DILATION) result.size = fabs(result.size * factor);
    return store_and_complete(get_anglemark_data(object), &result);
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_anglemark_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    if (!has_all_parents(parents, count)) return 0;
    if (kind == KIND_ANGLEMARK_BY_THREE_POINTS)
        return count == 3 && is_point_object(parents[0]) && is_point_object(parents[1]) &&
               is_point_object(parents[2]) && are_pairwise_distinct(parents, 3);
    if (kind != KIND_ANGLEMARK_BUILT || !is_anglemark_object(parents[0])) return 0;
    switch (build_code) {
    case BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
    case BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
    case BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
    case BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 3 && is_point_object(parents[1]) && is_point_object(parents[2]);
    case BUILD_ANGLEMARK_BUILT_ROTATE:
    case BUILD_ANGLEMARK_BUILT_DILATE:
        return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing and rectangle test.

static void clear_corner_shape(DrawShape *shape) {
    if (!shape) return;
    shape->count = 0;
    shape->points_as_polyline = 0;
}

// The two far sides of the square of side r with a corner at the vertex and
// its first side along the start direction.
static int clip_square_corner(const AngleMarkData *mark, const Box2D *box, DrawShape *shape) {
    const Point2D &b = mark->vertex;
    double r = mark->arc.circle.radius;
    Point2D corners[3] = {{b.x + r, b.y}, {b.x + r, b.y + r}, {b.x, b.y + r}};
    rotate_points(3, corners, &b, mark->arc.circle.phase);
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    int appended = 0;
    for (int side = 0; side < 2; ++side) {
        PlaneClip clip;
        clip.count = 0;
        if (clip_line_to_box(&corners[side], &corners[side + 1], LINE_TYPE_SEGMENT, &low, &high, &clip) != 1)
            continue;
        if (!shape) return 1;
        if (clip.count != 2 || shape->count + 2 > DRAW_SHAPE_POINTS) continue;
        shape->points[shape->count] = clip.points[0];
        shape->params[shape->count] = clip.params[0];
        shape->points[shape->count + 1] = clip.points[1];
        shape->params[shape->count + 1] = clip.params[1];
        shape->count += 2;
        shape->points_as_polyline = 1;
        appended = 1;
    }
    return appended;
}

int clip_anglemark_data_to_box(const AngleMarkData *mark, const Box2D *box, DrawShape *shape) {
    clear_corner_shape(shape);
    if (!mark || !box) return 0;
    int result;
    if (mark->right_angle) {
        result = clip_square_corner(mark, box, shape);
    } else {
        result = clip_circle_data_to_box(box, &mark->arc.circle, &mark->arc, shape) == 1;
    }
    if (result) return 1;
    clear_corner_shape(shape);
    return 0;
}

int clip_anglemark_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape) {
    if (!shape) return 0;
    return clip_anglemark_data_to_box(get_anglemark_data(object), box, shape);
}

int test_anglemark_meets_rect(FigureObject *object, const Box2D *box) {
    return clip_anglemark_data_to_box(get_anglemark_data(object), box, nullptr);
}
