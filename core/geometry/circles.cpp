// Circles and arcs (see circles.h). Parents of other families are read through
// the family readers of object_accessors.h.
#include "core/geometry/circles.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/parent_checks.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/vectors.h"
#include "core/graph/object_graph.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>

// 2π, used to bring atan2 angles from (-π, π] into [0, 2π).
static const double kTwoPi = 6.283185307179586;

// Kinds that share a payload type share a size, so the three whole-circle kinds all report
// sizeof(CircleData). Kinds outside the circle family, including the macro-instance kinds, get 0.
int get_circle_payload_size(int kind) {
    switch (kind) {
    case KIND_CIRCLE_BY_CENTER_AND_RADIUS:
    case KIND_CIRCLE_BY_CENTER_AND_POINT:
    case KIND_CIRCLE_BY_THREE_POINTS: return static_cast<int>(sizeof(CircleData));
    case KIND_CIRCLE_ARC_BY_THREE_POINTS: return static_cast<int>(sizeof(ArcData));
    case KIND_CIRCLE_BUILT: return static_cast<int>(sizeof(BuiltCircleData));
    case KIND_CIRCLE_ARC_BUILT: return static_cast<int>(sizeof(BuiltArcData));
    default: return 0;
    }
}

// Reads the stored payload and does not evaluate. Macro-instance kinds keep the circle nested
// inside their own payload, so they are handled before the range test. For the arc instance, the
// circle is the one inside its ArcData.
CircleData *get_circle_data(FigureObject *object) {
    if (!object) return nullptr;
    if (object->kind == KIND_MACRO_INSTANCE_CIRCLE)
        return &static_cast<MacroInstanceCircleData *>(get_object_payload(object))->circle;
    if (object->kind == KIND_MACRO_INSTANCE_CIRCLE_ARC)
        return &static_cast<MacroInstanceArcData *>(get_object_payload(object))->arc.circle;
    // Every circular payload starts with its CircleData.
    if (object->kind < KIND_CIRCLE_BY_CENTER_AND_RADIUS || object->kind > KIND_CIRCLE_ARC_BUILT) return nullptr;
    return static_cast<CircleData *>(get_object_payload(object));
}

// The const overload forwards through a const_cast. The non-const version only computes an
// address, so nothing is written.
const CircleData *get_circle_data(const FigureObject *object) {
    return get_circle_data(const_cast<FigureObject *>(object));
}

// Whole circles get nullptr here. The clipping, pick and distance functions below pass that null
// on to mean "the whole circle, no arc limits".
ArcData *get_arc_data(FigureObject *object) {
    if (object && object->kind == KIND_MACRO_INSTANCE_CIRCLE_ARC)
        return &static_cast<MacroInstanceArcData *>(get_object_payload(object))->arc;
    if (!object || (object->kind != KIND_CIRCLE_ARC_BY_THREE_POINTS && object->kind != KIND_CIRCLE_ARC_BUILT))
        return nullptr;
    return static_cast<ArcData *>(get_object_payload(object));
}

const ArcData *get_arc_data(const FigureObject *object) { return get_arc_data(const_cast<FigureObject *>(object)); }

// The caller must pass a non-null object. Any kind without a stored build code yields 0, which no
// valid circle or arc code uses.
static int circle_build_code(const FigureObject *object) {
    if (object->kind == KIND_CIRCLE_BUILT)
        return static_cast<const BuiltCircleData *>(get_object_payload(object))->build_code;
    if (object->kind == KIND_CIRCLE_ARC_BUILT)
        return static_cast<const BuiltArcData *>(get_object_payload(object))->build_code;
    return 0;
}

// A code outside the kind's own range is refused: the payload is left as it was and 0 is returned,
// so an arc code can never be stored on a circle.
int store_circle_build_code(FigureObject *object, int build_code) {
    if (!object) return 0;
    if (object->kind == KIND_CIRCLE_BUILT && build_code >= BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS &&
        build_code <= BUILD_CIRCLE_BUILT_DILATE) {
        static_cast<BuiltCircleData *>(get_object_payload(object))->build_code = build_code;
        return 1;
    }
    if (object->kind == KIND_CIRCLE_ARC_BUILT && build_code >= BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY &&
        build_code <= BUILD_CIRCLE_ARC_BUILT_DILATE) {
        static_cast<BuiltArcData *>(get_object_payload(object))->build_code = build_code;
        return 1;
    }
    return 0;
}

// Only the centre-and-radius kind stores a radius from outside, and its evaluator never overwrites
// it. The sign is dropped, so -3 is stored as 3. NaN and infinities are refused.
int store_circle_radius(FigureObject *object, double radius) {
    if (!object || object->kind != KIND_CIRCLE_BY_CENTER_AND_RADIUS || !isfinite(radius)) return 0;
    get_circle_data(object)->radius = fabs(radius);
    return 1;
}

// Gives nullptr instead of reading past the parent array when the index is at or beyond
// parent_count.
static FigureObject *parent_at(FigureObject *object, int i) {
    return object->parents && i < object->parent_count ? object->parents[i] : nullptr;
}

// Returns the parent that supplies the centre, or nullptr for kinds and build codes without one.
// These are the transformed circles, the three-point kinds and arcs.
FigureObject *get_circle_center_object(FigureObject *object) {
    if (!object) return nullptr;
    FigureObject *centre = nullptr;
    switch (object->kind) {
    case KIND_CIRCLE_BY_CENTER_AND_RADIUS:
    case KIND_CIRCLE_BY_CENTER_AND_POINT: centre = parent_at(object, 0); break;
    case KIND_CIRCLE_BUILT: {
        // Through the kind's parameters, as the graph reads every build code.
        ObjectKindParameters parameters;
        read_object_kind_parameters(object, &parameters);
        int code = parameters.build_code;
        // With the two-points compass, parents 0 and 1 set the opening and parent 2 is the centre.
        // The segment, circle and number compasses put the centre at parent 1.
        if (code == BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS) centre = parent_at(object, 2);
        else if (code >= BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT && code <= BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER)
            centre = parent_at(object, 1);
        break;
    }
    default: break;
    }
    return centre;
}

// Copies the whole struct. With a null pointer it returns 0 and the target is left unchanged.
int copy_circle_data(const CircleData *source, CircleData *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

int copy_arc_data(const ArcData *source, ArcData *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

// Angle of X about C in [0, 2π).
static double angle_about(const Point2D *c, const Point2D *x) {
    // atan2 returns a value in (-π, π], and negative results are moved up by 2π.
    double a = atan2(x->y - c->y, x->x - c->x);
    if (a < 0) a += kTwoPi;
    // For a tiny negative angle such as -1e-17, adding kTwoPi rounds to exactly kTwoPi. This
    // subtraction brings it back to 0, keeping the result inside [0, 2π).
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// The distance from a to b. Beyond about 1e154 the squares overflow where
// the distance itself does not: a circle through so far a point keeps its
// radius.
static double radius_between(const Point2D *a, const Point2D *b) {
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double radius = sqrt(dx * dx + dy * dy);
    // For example, dx = 3e200 and dy = 4e200 make both squares infinite, and hypot then returns
    // 5e200.
    return isfinite(radius) ? radius : hypot(dx, dy);
}

// Checks the kind, the exact parent count and that the array exists. It does not check the
// individual entries.
static int has_parents(const FigureObject *object, int kind, int count) {
    return object && object->kind == kind && object->parent_count == count && object->parents;
}

// Only the centre comes from the parent. The radius stays whatever store_circle_radius last
// stored, and the phase is reset to 0.
int evaluate_circle_by_center_and_radius(FigureObject *object) {
    Point2D c;
    if (!has_parents(object, KIND_CIRCLE_BY_CENTER_AND_RADIUS, 1) || !read_point_position(object->parents[0], &c)) return 0;
    CircleData *circle = get_circle_data(object);
    circle->centre = c;
    circle->phase = 0;
    return 1;
}

int evaluate_circle_by_center_and_point(FigureObject *object) {
    Point2D c, p;
    if (!has_parents(object, KIND_CIRCLE_BY_CENTER_AND_POINT, 2) || !read_point_position(object->parents[0], &c) ||
        !read_point_position(object->parents[1], &p))
        return 0;
    CircleData *circle = get_circle_data(object);
    circle->centre = c;
    // When the two points coincide, the circle degenerates to radius 0 and is still defined.
    if (p.x == c.x && p.y == c.y) {
        circle->radius = 0;  // the phase stays: no point gives it
        return 1;
    }
    circle->radius = radius_between(&c, &p);
    // The phase is the direction of the point about the centre. For c = (0,0) and p = (0,2) the
    // result is radius 2 and phase π/2.
    circle->phase = angle_about(&c, &p);
    return 1;
}

// The circle through the three point parents; 0 when they coincide or are
// collinear.
static int circle_through_parents(FigureObject *object, ArcData *out) {
    Point2D a, b, c;
    if (!read_point_position(object->parents[0], &a) || !read_point_position(object->parents[1], &b) ||
        !read_point_position(object->parents[2], &c))
        return 0;
    Point2D centre;
    double radius = 0, start = 0, sweep = 0;
    if (circle_through_three_points(&a, &b, &c, &centre, &radius, &start, &sweep) != 1) return 0;
    out->circle.centre = centre;
    out->circle.radius = radius;
    out->circle.phase = start;
    out->sweep = sweep;
    out->first_end = a;
    out->second_end = c;
    return 1;
}

int evaluate_circle_by_three_points(FigureObject *object) {
    if (!has_parents(object, KIND_CIRCLE_BY_THREE_POINTS, 3)) return 0;
    ArcData arc;
    if (!circle_through_parents(object, &arc)) return 0;
    *get_circle_data(object) = arc.circle;
    return 1;
}

int evaluate_circle_arc_by_three_points(FigureObject *object) {
    if (!has_parents(object, KIND_CIRCLE_ARC_BY_THREE_POINTS, 3)) return 0;
    ArcData arc;
    if (!circle_through_parents(object, &arc)) return 0;
    *get_arc_data(object) = arc;
    return 1;
}

// Applies the transformation of a circle (32..37) or arc (38..43) build code,
// whose operands are parents 1 and 2, to the points. A dilation also gives its
// factor.
static int transform_points(FigureObject *object, int code, int n, Point2D *points, double *out_factor) {
    int central = code >= BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY ? BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY
                                                                : BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY;
    return transform_points_by_operands(code - central, object->parents + 1, n, points, out_factor);
}

// Codes 28..37.
static const int kBuiltCircleParentCounts[] = {3, 2, 2, 2, 2, 2, 2, 3, 3, 3};

int evaluate_circle_built(FigureObject *object) {
    if (!object || object->kind != KIND_CIRCLE_BUILT || !object->parents) return 0;
    int code = circle_build_code(object);
    // The range test comes before the table lookup so the index can never leave the table.
    if (code < BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS || code > BUILD_CIRCLE_BUILT_DILATE) return 0;
    if (object->parent_count != kBuiltCircleParentCounts[code - BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS]) return 0;
    FigureObject *const *parents = object->parents;
    CircleData *circle = get_circle_data(object);
    // The work is done on a copy. On any failure the stored circle is left unchanged, and fields a
    // case does not set, such as the phase after a zero opening, keep their previous values.
    CircleData result = *circle;
    Point2D a, b;
    LineType type;
    CircleGeometry source;
    NumberValue number;
    switch (code) {
    case BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS:
    case BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT:
        if (code == BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS) {
            if (!read_point_position(parents[0], &a) || !read_point_position(parents[1], &b) || !read_point_position(parents[2], &result.centre))
                return 0;
        } else if (read_line_points(parents[0], &a, &b, &type) != 1 || type != LINE_TYPE_SEGMENT ||
                   !read_point_position(parents[1], &result.centre)) {
            return 0;
        }
        if (a.x == b.x && a.y == b.y) {
            result.radius = 0;
        } else {
            result.radius = radius_between(&a, &b);
            // The phase takes the direction of the opening from a to b. For a = (1,1) and b =
            // (1,4) the result is radius 3 and phase π/2.
            result.phase = angle_about(&a, &b);
        }
        break;
    // Only the radius is taken from the source circle. The centre comes from parent 1 and the
    // phase is reset to 0.
    case BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE:
        if (read_circle_geometry(parents[0], &source) != 1 || !read_point_position(parents[1], &result.centre)) return 0;
        result.radius = source.radius;
        result.phase = 0;
        break;
    case BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER:
        // A negative number leaves the circle undefined. A value of 0 is accepted and gives a
        // zero-radius circle.
        if (!read_defined_number(parents[0], &number) || number.value < 0 || !read_point_position(parents[1], &result.centre))
            return 0;
        result.radius = number.value;
        result.phase = 0;
        break;
    default: {
        // The source payload is read as stored, without evaluation. Only the centre is mapped, so
        // the phase is carried over from the source unchanged.
        const CircleData *source_circle = get_circle_data(parents[0]);
        if (!source_circle) return 0;
        result = *source_circle;
        double factor = 1;
        if (!transform_points(object, code, 1, &result.centre, &factor)) return 0;
        // Only a dilation changes the radius, and it uses the factor's absolute value: r = 2 with
        // factor -1.5 gives 3. Symmetries, translations and rotations keep the radius.
        if (code == BUILD_CIRCLE_BUILT_DILATE) result.radius = fabs(source_circle->radius * factor);
        if (!isfinite(result.radius)) return 0;
        break;
    }
    }
    *circle = result;
    return 1;
}

int evaluate_circle_arc_built(FigureObject *object) {
    if (!object || object->kind != KIND_CIRCLE_ARC_BUILT || !object->parents) return 0;
    int code = circle_build_code(object);
    if (code < BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY || code > BUILD_CIRCLE_ARC_BUILT_DILATE) return 0;
    // The codes up to TRANSLATE_BY_VECTOR (central, axial, vector) take one operand. Translation
    // by two points, rotation and dilation take two.
    int count = code <= BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_VECTOR ? 2 : 3;
    if (object->parent_count != count) return 0;
    const ArcData *source = get_arc_data(object->parents[0]);
    if (!source) return 0;
    ArcData result = *source;
    double factor = 1;
    // A translation keeps every direction, so moving the centre and both ends is enough. Radius,
    // phase and sweep are copied from the source.
    if (code == BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_VECTOR || code == BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS) {
        Point2D points[3] = {source->circle.centre, source->first_end, source->second_end};
        if (!transform_points(object, code, 3, points, &factor)) return 0;
        result.circle.centre = points[0];
        result.first_end = points[1];
        result.second_end = points[2];
    } else {
        // Through the images of the ends and the middle, so that a reflection
        // turns the sweep and a negative factor is handled.
        Point2D points[3] = {source->first_end, {0, 0}, source->second_end};
        // The middle point lies at the half-sweep angle: phase 0 and sweep π put it at angle π/2.
        // This keeps the middle on the arc rather than elsewhere on the circle.
        point_from_polar(&points[1], &source->circle.centre, source->circle.radius,
                         source->circle.phase + source->sweep * 0.5);
        if (!transform_points(object, code, 3, points, &factor)) return 0;
        Point2D centre;
        double radius = 0, start = 0, sweep = 0;
        // The centre, radius, start and sweep are all recomputed from the three images. If the
        // three images turn out collinear or coincident, the arc is left undefined.
        if (circle_through_three_points(&points[0], &points[1], &points[2], &centre, &radius, &start, &sweep) != 1)
            return 0;
        result.circle.centre = centre;
        result.circle.radius = radius;
        result.circle.phase = start;
        result.sweep = sweep;
        result.first_end = points[0];
        result.second_end = points[2];
    }
    *get_arc_data(object) = result;
    return 1;
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_circle_parents(FigureObject *const *parents, int kind, int count, int build_code) {
    if (!has_all_parents(parents, count)) return 0;
    switch (kind) {
    case KIND_CIRCLE_BY_CENTER_AND_RADIUS: return count == 1 && is_point_object(parents[0]);
    case KIND_CIRCLE_BY_CENTER_AND_POINT: return count == 2 && are_all_points(parents, 2) && parents[0] != parents[1];
    case KIND_CIRCLE_BY_THREE_POINTS:
    case KIND_CIRCLE_ARC_BY_THREE_POINTS:
        return count == 3 && are_all_points(parents, 3) && parents[0] != parents[1] && parents[0] != parents[2] &&
               parents[1] != parents[2];
    case KIND_CIRCLE_BUILT:
        switch (build_code) {
        case BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS:
            return count == 3 && are_all_points(parents, 3) && parents[0] != parents[1];
        case BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT:
            if (count != 2) return 0;
            // This is the only check here that evaluates a parent. is_segment_object is asked only
            // after that evaluation.
            evaluate_object(parents[0]);
            return is_segment_object(parents[0]) && is_point_object(parents[1]);
        case BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE:
        // Central symmetry takes the same parents as the circle compass: a circle and a point.
        case BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY:
            return count == 2 && is_circle_object(parents[0]) && is_point_object(parents[1]);
        case BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER:
            return count == 2 && is_number_object(parents[0]) && is_point_object(parents[1]);
        case BUILD_CIRCLE_BUILT_AXIAL_SYMETRY:
            return count == 2 && is_circle_object(parents[0]) && is_line_object(parents[1]);
        case BUILD_CIRCLE_BUILT_TRANSLATE_BY_VECTOR:
            return count == 2 && is_circle_object(parents[0]) && is_vector_object(parents[1]);
        case BUILD_CIRCLE_BUILT_TRANSLATE_BY_TWO_POINTS:
            return count == 3 && is_circle_object(parents[0]) && are_all_points(parents + 1, 2);
        case BUILD_CIRCLE_BUILT_ROTATE:
        case BUILD_CIRCLE_BUILT_DILATE:
            return count == 3 && is_circle_object(parents[0]) && is_point_object(parents[1]) &&
                   is_number_object(parents[2]);
        default: return 0;
        }
    case KIND_CIRCLE_ARC_BUILT:
        // Every arc code transforms parent 0, so it must be an arc before the code is examined.
        if (!is_arc_object(parents[0])) return 0;
        switch (build_code) {
        case BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
        case BUILD_CIRCLE_ARC_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
        case BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
        case BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS: return count == 3 && are_all_points(parents + 1, 2);
        case BUILD_CIRCLE_ARC_BUILT_ROTATE:
        case BUILD_CIRCLE_ARC_BUILT_DILATE:
            return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
        default: return 0;
        }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing, rectangle test, pick and distance.

int clip_circle_data_to_box(const Box2D *box, const CircleData *circle, const ArcData *arc, DrawShape *shape) {
    if (shape) shape->count = 0;
    if (!box || !circle) return 0;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    if (circle->radius <= 0) {
        if (is_point_in_box(&circle->centre, &low, &high) != 1) return 0;
        if (shape) shape->count = DRAW_SHAPE_ZERO_CIRCLE;
        return 1;
    }
    PlaneClip clip;
    clip.count = 0;
    if (clip_circle_to_box(&circle->centre, circle->radius, &low, &high, &clip) != 1) return 0;
    // For an arc, clip_arc_to_box cuts the circle's pieces down to its sweep and ends. An arc with
    // no piece left in the box counts as not meeting it.
    if (arc && (clip_arc_to_box(&clip, arc->circle.phase, arc->sweep, &arc->first_end, &arc->second_end) != 1 ||
                clip.count == 0))
        return 0;
    if (shape) {
        int count = clip.count;
        // More pieces than DRAW_SHAPE_POINTS can hold make the call fail, with the shape still
        // empty.
        if (count > DRAW_SHAPE_POINTS) return 0;
        shape->count = count;
        for (int i = 0; i < count; ++i) {
            shape->points[i] = clip.points[i];
            shape->params[i] = clip.params[i];
        }
    }
    return 1;
}

// The argument order differs from clip_circle_data_to_box. get_arc_data is null for whole circles,
// so only arc kinds are limited to their sweep.
int clip_circle_to_rect(FigureObject *object, DrawShape *shape, const Box2D *box) {
    if (shape) shape->count = 0;
    const CircleData *circle = get_circle_data(object);
    if (!circle) return 0;
    return clip_circle_data_to_box(box, circle, get_arc_data(object), shape);
}

// Runs the same clipping without a shape, giving only the yes-or-no answer.
int test_circle_meets_rect(FigureObject *object, const Box2D *box) {
    return clip_circle_to_rect(object, nullptr, box);
}

// Returns 1 so that a found part can be returned directly.
static int set_part(PickPart *part, int code, int index) {
    part->code = code;
    part->index = index;
    part->extra = 0;
    return 1;
}

// Arcs are tested at their ends first (index 0 for the first end, 1 for the second), then along
// the body. Arcs have no interior part.
int pick_circle_part(const Box2D *box, FigureObject *object, PickPart *part) {
    if (part) clear_pick_part(part);
    const CircleData *circle = get_circle_data(object);
    if (!box || !circle || !part) return 0;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    const ArcData *arc = get_arc_data(object);
    if (arc) {
        if (is_point_in_box(&arc->first_end, &low, &high) == 1) return set_part(part, PART_ARC_END, 0);
        if (is_point_in_box(&arc->second_end, &low, &high) == 1) return set_part(part, PART_ARC_END, 1);
        if (clip_circle_data_to_box(box, circle, arc, nullptr) == 1) return set_part(part, PART_ARC_BODY, 0);
        return 0;
    }
    // For a whole circle, any crossing of the outline wins. Otherwise the four box corners are
    // classed against the closed disc.
    if (clip_circle_data_to_box(box, circle, nullptr, nullptr) == 1) return set_part(part, PART_CIRCLE_OUTLINE, 0);
    Point2D corners[4] = {{box->xmin, box->ymin}, {box->xmax, box->ymin}, {box->xmax, box->ymax},
                          {box->xmin, box->ymax}};
    double r2 = circle->radius * circle->radius;
    int inside = 0, outside = 0;
    // The loop stops as soon as both an inside and an outside corner have been seen.
    for (int k = 0; k < 4 && !(inside && outside); ++k) {
        double dx = corners[k].x - circle->centre.x, dy = corners[k].y - circle->centre.y;
        if (dx * dx + dy * dy > r2) ++outside;
        else ++inside;
    }
    // No corner inside the disc means no part. All four inside is the interior: radius 2 about the
    // origin with the box [-1,1]² puts every corner at √2 < 2. A mix of inside and outside corners
    // means the outline.
    if (!inside) return 0;
    return set_part(part, outside ? PART_CIRCLE_OUTLINE : PART_CIRCLE_INTERIOR, 0);
}

// The output is zeroed first so a failure never leaves a stale distance. A zero radius measures to
// the centre point.
int compute_circle_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    if (out_distance) *out_distance = 0;
    const CircleData *circle = get_circle_data(object);
    if (!circle || !position || !out_distance) return 0;
    if (circle->radius <= 0) return point_distance(&circle->centre, position, out_distance) == 1 ? 1 : 0;
    double distance = 0, angle = 0;
    Point2D foot;
    int code = project_point_on_circle(position, &distance, circle->radius, &circle->centre, &foot, &angle);
    if (code == 0) {
        // At the centre: every point of the circle is one radius away.
        distance = circle->radius;
        angle = 0;
    } else if (code != 1) {
        return 0;
    }
    const ArcData *arc = get_arc_data(object);
    // At the centre (code 0) the arc step is skipped. The radius already measured there is right,
    // because the arc's ends are on the circle. Otherwise project_point_on_arc recomputes the
    // distance against the arc's phase, sweep and ends.
    if (arc && code == 1 &&
        project_point_on_arc(position, &distance, arc->circle.phase, arc->sweep, &arc->first_end, &foot, &angle,
                             &arc->second_end) != 1)
        return 0;
    *out_distance = distance;
    return 1;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

// The centre of a circle by its construction, when it is a point.
static FigureObject *centre_point_of(FigureObject *circle) {
    FigureObject *centre = get_circle_center_object(circle);
    return centre && is_point_kind(centre->kind) ? centre : nullptr;
}

// A compass set on two points, one of them the centre, draws through the other.
static int is_other_compass_point(const FigureObject *centre, const FigureObject *a, const FigureObject *b,
                                  const FigureObject *p) {
    if (centre == a) return b == p;
    if (centre == b) return a == p;
    return 0;
}

// Answers from the construction alone, with no positions compared. A centre-and-point circle
// passes through parent 1, and a three-point circle or arc passes through each of its points. All
// other kinds answer 0.
int circle_passes_through_by_construction(FigureObject *point, FigureObject *object) {
    if (!object) return 0;
    FigureObject *p = point;
    switch (object->kind) {
    case KIND_CIRCLE_BY_CENTER_AND_POINT:
        return get_parent(object, 1) == p;
    case KIND_CIRCLE_BY_THREE_POINTS:
    case KIND_CIRCLE_ARC_BY_THREE_POINTS:
        return get_parent(object, 0) == p || get_parent(object, 1) == p || get_parent(object, 2) == p;
    case KIND_CIRCLE_BUILT: {
        ObjectKindParameters parameters;
        read_object_kind_parameters(object, &parameters);
        FigureObject *centre = centre_point_of(object);
        if (!centre) return 0;
        if (parameters.build_code == BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS) {
            return is_other_compass_point(centre, get_parent(object, 0), get_parent(object, 1), p);
        }
        if (parameters.build_code == BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT) {
            FigureObject *segment = get_parent(object, 0);
            // Only a segment built from two points exposes the endpoints needed here.
            if (!segment || segment->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS) return 0;
            return is_other_compass_point(centre, get_parent(segment, 0), get_parent(segment, 1), p);
        }
        if (parameters.build_code == BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE) {
            FigureObject *circle = get_parent(object, 0);
            if (!circle || circle->kind < KIND_CIRCLE_BY_CENTER_AND_RADIUS || circle->kind > KIND_CIRCLE_BUILT)
                return 0;
            // The copied radius equals the source circle's radius. If the new centre lies on the
            // source circle by construction, the source centre is exactly one radius from it, and
            // so lies on the new circle.
            return centre_point_of(circle) == p && is_incident_by_construction(centre, circle);
        }
        return 0;
    }
    default:
        return 0;
    }
}
