// Circle sectors (see circle_sectors.h). Parents of other families are read
// through the family readers of object_accessors.h.
#include "core/geometry/circle_sectors.h"

#include "core/geometry/family_payloads.h"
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

#include <math.h>

static const double kTwoPi = 6.283185307179586;

// The two kinds built from a circle share the plain sector record, while the built kind gets the
// larger record that also holds its build code; any other kind gives 0, as do the macro-instance
// sectors, whose payload is sized elsewhere.
int get_circlesector_payload_size(int kind) {
    switch (kind) {
    case KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS:
    case KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER: return static_cast<int>(sizeof(CircleSectorData));
    case KIND_CIRCLESECTOR_BUILT: return static_cast<int>(sizeof(BuiltCircleSectorData));
    default: return 0;
    }
}

// The macro-instance kind keeps its sector inside its own record, so the address of that member is
// returned. Every kind in the numeric range from the two-points kind to the built kind is read as
// a CircleSectorData at the start of its payload.
CircleSectorData *get_circlesector_data(FigureObject *object) {
    if (!object) return nullptr;
    if (object->kind == KIND_MACRO_INSTANCE_CIRCLE_SECTOR)
        return &static_cast<MacroInstanceCircleSectorData *>(get_object_payload(object))->sector;
    if (object->kind < KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS || object->kind > KIND_CIRCLESECTOR_BUILT)
        return nullptr;
    return static_cast<CircleSectorData *>(get_object_payload(object));
}

const CircleSectorData *get_circlesector_data(const FigureObject *object) {
    return get_circlesector_data(const_cast<FigureObject *>(object));
}

// Only the built kind takes a build code, and only within the span from central symmetry to
// dilation; a refused call leaves the stored code as it was.
int store_circlesector_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_CIRCLESECTOR_BUILT ||
        build_code < BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY || build_code > BUILD_CIRCLESECTOR_BUILT_DILATE)
        return 0;
    static_cast<BuiltCircleSectorData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// The copy takes the whole record, so the derived arc comes along with the defining points.
int copy_circlesector_data(const CircleSectorData *source, CircleSectorData *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

// The point of the circle (centre, r) in the direction of x, scaled along
// that direction rather than rebuilt from its angle: near the x axis an angle
// taken by arc cosine is only good to about 1e-8, which on a large circle
// puts two points of one ray far enough apart to count as different.
static Point2D point_towards(const Point2D *x, const Point2D *centre, double r) {
    Point2D d = pv_sub(*x, *centre);
    // A zero length here would divide by zero, so callers use this only once X is known to differ
    // from the centre.
    double length = pv_length(d);
    return pv_add(*centre, pv_scale(pv_make(d.x / length, d.y / length), r));
}

// The radius is the distance from the centre to the first point; the second point gives only a
// direction. A point on the centre makes project_point_on_circle return other than 1, and the
// record is then left untouched. For example, centre (0,0), first (2,0) and second (0,5) give r =
// 2, a1 = 0, a2 = π/2, second end (0,2) and sweep π/2.
int complete_circle_sector(CircleSectorData *data) {
    if (!data) return 0;
    double r = 0;
    point_distance(&data->first, &data->centre, &r);
    Point2D p1, p2;
    double a1 = 0, a2 = 0;
    if (project_point_on_circle(&data->first, nullptr, r, &data->centre, &p1, &a1) != 1 ||
        project_point_on_circle(&data->second, nullptr, r, &data->centre, &p2, &a2) != 1)
        return 0;
    // Ends on one ray from the centre make an empty sector, not a full turn.
    if (pv_distance(point_towards(&data->first, &data->centre, r), point_towards(&data->second, &data->centre, r)) <
        GEOMETRY_EPSILON) {
        p2 = p1;
        a2 = a1;
    }
    // Both angles pass through reduce_angle before the subtraction, and a negative difference is
    // then lifted by a full turn, so the sweep runs counter-clockwise from the first end. For
    // example, a1 = 3π/2 and a2 = π/2 give −π, then π.
    a1 = reduce_angle(a1);
    a2 = reduce_angle(a2);
    double sweep = a2 - a1;
    if (sweep < 0) sweep += kTwoPi;
    // The arc is zeroed first, so any field not set below holds zero.
    zero_block(sizeof data->arc, &data->arc);
    data->arc.circle.centre = data->centre;
    data->arc.circle.radius = r;
    data->arc.circle.phase = a1;
    data->arc.sweep = sweep;
    data->arc.first_end = p1;
    data->arc.second_end = p2;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

static int has_parents(const FigureObject *object, int kind, int count) {
    return object && object->kind == kind && object->parent_count == count && object->parents;
}

// The point of the circle nearest to X (its centre for radius 0); 0 when X
// is the centre of a circle with a radius.
static int nearest_circle_point(const CircleGeometry *circle, const Point2D *x, Point2D *out) {
    // With a zero or negative radius the centre is the only point the circle has, whatever X is.
    if (circle->radius <= 0) {
        *out = circle->centre;
        return 1;
    }
    // Only an exact coincidence is refused here, because point_towards would otherwise divide by
    // zero.
    if (x->x == circle->centre.x && x->y == circle->centre.y) return 0;
    *out = point_towards(x, &circle->centre, circle->radius);
    return 1;
}

// Kinds 86 and 87 start from the circle and the point on it; a failure
// clears the arc part.
static int evaluate_from_circle(FigureObject *object, int kind) {
    if (!has_parents(object, kind, 3)) return 0;
    CircleSectorData *data = get_circlesector_data(object);
    FigureObject *const *parents = object->parents;
    CircleGeometry circle;
    Point2D a, b;
    // The work is done on a copy. The record changes only at the end: on success it takes the
    // whole result, and on failure only its arc is zeroed, so its points keep their last values.
    CircleSectorData result = *data;
    int ok = read_circle_geometry(parents[0], &circle) == 1 && read_point_position(parents[1], &a) &&
             nearest_circle_point(&circle, &a, &result.first);
    if (ok && kind == KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS) {
        ok = read_point_position(parents[2], &b) && nearest_circle_point(&circle, &b, &result.second);
    } else if (ok) {
        NumberValue number;
        // For the number kind the second end is the first end turned about the centre by the
        // number in radians. For example, first (2,0), centre (0,0) and a number worth π/2 give
        // (0,2).
        ok = read_defined_number(parents[2], &number);
        if (ok) {
            result.second = result.first;
            ok = rotate_points(1, &result.second, &circle.centre, number_value_as_radians(&number)) == 1;
        }
    }
    result.centre = circle.centre;
    if (ok) ok = complete_circle_sector(&result);
    if (!ok) {
        zero_block(sizeof data->arc, &data->arc);
        return 0;
    }
    *data = result;
    return 1;
}

int evaluate_circlesector_by_a_circle_and_two_points(FigureObject *object) {
    return evaluate_from_circle(object, KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS);
}

int evaluate_circlesector_by_a_circle_a_point_and_a_number(FigureObject *object) {
    return evaluate_from_circle(object, KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER);
}

// Applies the transformation of the build code, whose operands are parents 1
// and 2, to the points.
static int transform_sector_points(FigureObject *object, int code, Point2D *points, int n) {
    // The build code becomes a transformation index by its offset from central symmetry. No scale
    // factor is asked for, because the radius is derived again from the transformed first point
    // and centre, so a dilation scales the radius by itself.
    return transform_points_by_operands(code - BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, object->parents + 1, n,
                                        points, nullptr);
}

int evaluate_circlesector_built(FigureObject *object) {
    if (!object || object->kind != KIND_CIRCLESECTOR_BUILT || !object->parents) return 0;
    BuiltCircleSectorData *built = static_cast<BuiltCircleSectorData *>(get_object_payload(object));
    int code = built->build_code;
    if (code < BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY || code > BUILD_CIRCLESECTOR_BUILT_DILATE) return 0;
    // This relies on the code order: central symmetry, axial symmetry and translation by a vector
    // take one operand, while the later codes take two.
    int count = code <= BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR ? 2 : 3;
    if (object->parent_count != count) return 0;
    // The source may be any sector kind, including another built sector or a macro-instance
    // sector.
    const CircleSectorData *source = get_circlesector_data(object->parents[0]);
    if (!source) return 0;
    CircleSectorData *data = &built->sector;
    *data = *source;
    // The first point, the centre and the second point are transformed together, in that order, so
    // that points[1] is the new centre.
    Point2D points[3] = {data->first, data->centre, data->second};
    if (!transform_sector_points(object, code, points, 3)) return 0;
    data->centre = points[1];
    if (code == BUILD_CIRCLESECTOR_BUILT_AXIAL_SYMETRY) {
        // A mirror turns the arc round: the image of the second point starts
        // the counter-clockwise arc of the image.
        data->first = points[2];
        data->second = points[0];
    } else {
        data->first = points[0];
        data->second = points[2];
    }
    return complete_circle_sector(data);
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_circlesector_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    // An arc counts as a circle for is_circle_object, so it is excluded here: only a full circle
    // can carry a sector.
    if (!has_all_parents(parents, count)) return 0;
    int full_circle = is_circle_object(parents[0]) && !is_arc_object(parents[0]);
    switch (kind) {
    case KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS:
        // The same point object given twice is refused, since it would make an empty sector.
        return count == 3 && full_circle && is_point_object(parents[1]) && is_point_object(parents[2]) &&
               parents[1] != parents[2];
    case KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER:
        return count == 3 && full_circle && is_point_object(parents[1]) && is_number_object(parents[2]);
    case KIND_CIRCLESECTOR_BUILT:
        if (!is_circlesector_object(parents[0])) return 0;
        switch (build_code) {
        case BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
        case BUILD_CIRCLESECTOR_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
        case BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
        case BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_TWO_POINTS:
            return count == 3 && is_point_object(parents[1]) && is_point_object(parents[2]);
        case BUILD_CIRCLESECTOR_BUILT_ROTATE:
        case BUILD_CIRCLESECTOR_BUILT_DILATE:
            return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
        default: return 0;
        }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing, rectangle test, pick and distance.

// A radius clipped as a segment: 1 visible (the piece appended to the
// shape's extra points when it has two different ends), 0 not, -1 a radius
// of zero length.
static int clip_radius(const Point2D *from, const Point2D *to, const Box2D *box, DrawShape *shape) {
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    PlaneClip clip;
    clip.count = 0;
    int code = clip_line_to_box(from, to, LINE_TYPE_SEGMENT, &low, &high, &clip);
    // A code of −5 from clip_line_to_box is reported as −1, a radius of zero length, and callers
    // treat it as a failure of the whole sector.
    if (code == -5) return -1;
    if (code != 1) return 0;
    // Only a piece with two different ends is stored, and only while the extra points have room. A
    // piece that shrinks to one point still counts as visible.
    if (shape && clip.count == 2 && (clip.points[0].x != clip.points[1].x || clip.points[0].y != clip.points[1].y) &&
        shape->extra_count + 2 <= DRAW_SHAPE_EXTRA) {
        shape->extra[shape->extra_count++] = clip.points[0];
        shape->extra[shape->extra_count++] = clip.points[1];
    }
    return 1;
}

static int fail_shape(DrawShape *shape) {
    if (shape) shape->count = shape->extra_count = 0;
    return 0;
}

// The arc goes into the shape's main points and the radii into its extra points. With no shape,
// the first visible part answers 1 at once. A radius of zero length clears the shape and answers 0
// even when the arc was visible.
int clip_circlesector_data_to_box(const Box2D *box, DrawShape *shape, const CircleSectorData *data) {
    if (shape) shape->count = shape->extra_count = 0;
    if (!box || !data) return 0;
    int arc_visible = clip_circle_data_to_box(box, &data->arc.circle, &data->arc, shape) == 1;
    if (arc_visible && !shape) return 1;
    const Point2D *radii[2][2] = {{&data->first, &data->centre}, {&data->centre, &data->second}};
    for (int i = 0; i < 2; ++i) {
        int code = clip_radius(radii[i][0], radii[i][1], box, shape);
        if (code < 0) return fail_shape(shape);
        if (code == 1 && !shape) return 1;
    }
    if (shape && (arc_visible || shape->extra_count > 0)) return 1;
    return fail_shape(shape);
}

int clip_circlesector_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape) {
    if (shape) shape->count = shape->extra_count = 0;
    return clip_circlesector_data_to_box(box, shape, get_circlesector_data(object));
}

// The arc, then each radius in turn; a radius of zero length ends the test.
static int sector_meets_box(const CircleSectorData *data, const Box2D *box) {
    // The arc is clipped into a local shape that is then thrown away, because only the return code
    // matters here.
    DrawShape arc_shape;
    clear_draw_shape(&arc_shape);
    if (clip_circle_data_to_box(box, &data->arc.circle, &data->arc, &arc_shape) == 1) return 1;
    int code = clip_radius(&data->first, &data->centre, box, nullptr);
    // A result of 1 means a visible radius; −1, a radius of zero length, ends the test with 0
    // without trying the second radius.
    if (code != 0) return code == 1;
    return clip_radius(&data->centre, &data->second, box, nullptr) == 1;
}

int test_circlesector_meets_rect(FigureObject *object, const Box2D *box) {
    const CircleSectorData *data = get_circlesector_data(object);
    if (!data || !box) return 0;
    return sector_meets_box(data, box);
}

// It always returns 1, so each pick can return through it.
static int set_part(PickPart *part, int code, int index) {
    part->code = code;
    part->index = index;
    part->extra = 0;
    return 1;
}

// 1 when the corner lies strictly inside the circle and its foot on the
// circle lies on the arc.
static int corner_in_sector(const CircleSectorData *data, const Point2D *corner) {
    const ArcData *arc = &data->arc;
    double distance = 0, angle = 0;
    Point2D foot;
    // A corner on the centre fails here; the centre in the box was picked
    // as a defining point before.
    if (project_point_on_circle(corner, &distance, arc->circle.radius, &arc->circle.centre, &foot, &angle) != 1)
        return 0;
    double from_centre = 0;
    point_distance(corner, &arc->circle.centre, &from_centre);
    // A corner on or outside the circle is refused: only corners strictly inside the circle count.
    if (from_centre >= arc->circle.radius) return 0;
    double to_arc = 0;
    // The angle of the foot found on the circle is passed on, and the distance from the foot to
    // the arc is measured. A distance below GEOMETRY_EPSILON means the foot lies on the arc, so
    // the corner lies inside the sector.
    if (project_point_on_arc(&foot, &to_arc, arc->circle.phase, arc->sweep, &arc->first_end, nullptr, &angle,
                             &arc->second_end) < 0)
        return 0;
    return to_arc < GEOMETRY_EPSILON;
}

// Picks are tried in order. First come the defining points, with index 0 for the first point, 1
// for the centre and 2 for the second point. Next comes the outline (the arc or either radius)
// meeting the box. Last, a corner of the box inside the sector catches a small box in the middle
// of a quarter disc, which touches no outline.
int pick_circlesector_part(FigureObject *object, const Box2D *box, PickPart *part) {
    if (part) clear_pick_part(part);
    const CircleSectorData *data = get_circlesector_data(object);
    if (!data || !box || !part) return 0;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    const Point2D *points[3] = {&data->first, &data->centre, &data->second};
    for (int i = 0; i < 3; ++i)
        if (is_point_in_box(points[i], &low, &high) == 1) return set_part(part, PART_SECTOR_POINT, i);
    if (sector_meets_box(data, box)) return set_part(part, PART_SECTOR_ARC, 0);
    Point2D corners[4] = {{box->xmin, box->ymin}, {box->xmax, box->ymin}, {box->xmax, box->ymax},
                          {box->xmin, box->ymax}};
    for (int k = 0; k < 4; ++k)
        if (corner_in_sector(data, &corners[k])) return set_part(part, PART_SECTOR_INTERIOR, 0);
    return 0;
}

// The distance is measured to the arc only; the two radii are not measured.
int compute_circlesector_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    if (out_distance) *out_distance = 0;
    const CircleSectorData *data = get_circlesector_data(object);
    if (!data || !position || !out_distance) return 0;
    const ArcData *arc = &data->arc;
    // A sector of zero radius is just its centre, so the distance is measured to that point.
    if (arc->circle.radius <= 0) return point_distance(&arc->circle.centre, position, out_distance) == 1;
    double distance = 0, angle = 0;
    Point2D foot;
    int code = project_point_on_circle(position, &distance, arc->circle.radius, &arc->circle.centre, &foot, &angle);
    if (code == 0) {
        // At the centre: every point of the arc is one radius away.
        *out_distance = arc->circle.radius;
        return 1;
    }
    if (code != 1) return 0;
    // The position, its foot on the circle and that foot's angle are handed to
    // project_point_on_arc, which gives the distance to the nearest point of the arc, whether
    // inside its sweep or at one of its two ends.
    if (project_point_on_arc(position, &distance, arc->circle.phase, arc->sweep, &arc->first_end, &foot, &angle,
                             &arc->second_end) < 0)
        return 0;
    *out_distance = distance;
    return 1;
}
