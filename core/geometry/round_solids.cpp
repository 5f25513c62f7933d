// Spheres, cylinders and cones (see round_solids.h). Parents are read through
// the family readers of object_accessors.h; the picks through the quadric
// and disc tests of the space kernel.
#include "core/geometry/round_solids.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/space_kernel.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/core_memory.h"
#include "core/base/number_value.h"
#include "core/graph/object_queries.h"

#include <math.h>

// The tolerance (figure units) that tells poles, rims, caps and apexes from
// the rest of the surface.
static const double ROUND_PICK_TOLERANCE = 0.25;
// A sphere this small that the ray misses is still picked as a flat disc
// of this radius about its foot, so that it can be selected at all.
static const double SMALL_SPHERE_SIZE = 0.1;
// Axis parameters this close outside [0, 1] count as on the solid.
static const double AXIS_PARAMETER_LOW = -1e-8;
static const double AXIS_PARAMETER_HIGH = 1.00000001;
// A cone this flat has its apex at the centre of its base.
static const double FLAT_CONE_HEIGHT = 1e-8;

int get_round_solid_payload_size(int kind) {
    switch (kind) {
    case KIND_SPHERE_BY_POINT_AND_A_NUMBER: return static_cast<int>(sizeof(SphereData));
    case KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER: return static_cast<int>(sizeof(CylinderData));
    case KIND_CONE_BY_CIRCLE_AND_A_NUMBER: return static_cast<int>(sizeof(ConeData));
    default: return 0;
    }
}

// A round solid's record: the payload of its own kind, or the member of a
// macro instance's payload that holds it.
template <typename Data, typename Instance>
static Data *round_solid_record(FigureObject *object, int kind, int instance_kind, Data Instance::*member) {
    void *payload = get_object_payload(object);
    if (!object) return nullptr;
    if (object->kind == kind) return static_cast<Data *>(payload);
    if (object->kind == instance_kind) return &(static_cast<Instance *>(payload)->*member);
    return nullptr;
}

SphereData *get_sphere_data(FigureObject *object) {
    return round_solid_record(object, KIND_SPHERE_BY_POINT_AND_A_NUMBER, KIND_MACRO_INSTANCE_SPHERE,
                              &SphereInstanceData::sphere);
}

CylinderData *get_cylinder_data(FigureObject *object) {
    return round_solid_record(object, KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, KIND_MACRO_INSTANCE_CYLINDER,
                              &CylinderInstanceData::cylinder);
}

ConeData *get_cone_data(FigureObject *object) {
    return round_solid_record(object, KIND_CONE_BY_CIRCLE_AND_A_NUMBER, KIND_MACRO_INSTANCE_CONE,
                              &ConeInstanceData::cone);
}

int check_point_and_number_parents(FigureObject *const *parents) {
    if (!parents || !parents[0] || !parents[1]) return 0;
    return is_point_object(parents[0]) && is_number_object(parents[1]) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Evaluation.

static int has_two_parents(const FigureObject *object, int kind) {
    return object && object->kind == kind && object->parent_count == 2 && object->parents &&
           object->parents[0] && object->parents[1];
}

static int read_finite_number(FigureObject *number, double *value) {
    NumberValue record;
    if (read_defined_number(number, &record) != 1 || !isfinite(record.value)) return 0;
    *value = record.value;
    return 1;
}

// A full circle of positive radius.
static int read_base_circle(FigureObject *circle, CircleData *out) {
    CircleGeometry geometry;
    if (read_circle_geometry(circle, &geometry) != 1 || geometry.is_arc || !(geometry.radius > 0.0)) return 0;
    out->centre = geometry.centre;
    out->radius = geometry.radius;
    out->phase = geometry.phase;
    return 1;
}

int evaluate_sphere_by_point_and_a_number(FigureObject *object) {
    if (!has_two_parents(object, KIND_SPHERE_BY_POINT_AND_A_NUMBER)) return 0;
    Point2D foot;
    double diameter;
    if (read_point_position(object->parents[0], &foot) != 1 || !read_finite_number(object->parents[1], &diameter))
        return 0;
    SphereData *data = get_sphere_data(object);
    data->foot = foot;
    data->diameter = diameter;
    return 1;
}

// Cylinders and cones share their record's layout and evaluation.
static int evaluate_on_circle(FigureObject *object, CircleData *base, double *height) {
    CircleData circle;
    double value;
    if (!read_base_circle(object->parents[0], &circle) || !read_finite_number(object->parents[1], &value))
        return 0;
    copy_circle_data(&circle, base);
    *height = value;
    return 1;
}

int evaluate_cylinder_by_circle_and_a_number(FigureObject *object) {
    if (!has_two_parents(object, KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER)) return 0;
    CylinderData *data = get_cylinder_data(object);
    return evaluate_on_circle(object, &data->base, &data->height);
}

int evaluate_cone_by_circle_and_a_number(FigureObject *object) {
    if (!has_two_parents(object, KIND_CONE_BY_CIRCLE_AND_A_NUMBER)) return 0;
    ConeData *data = get_cone_data(object);
    return evaluate_on_circle(object, &data->base, &data->height);
}

// ---------------------------------------------------------------------------
// Drawing.

static int clip_round_outline(const CircleData *circle, DrawShape *shape, const Box2D *rect) {
    if (!shape) return 0;
    release_block(shape->polyline);
    shape->polyline = nullptr;
    shape->count = 0;
    if (!circle || !rect) return 0;
    return clip_circle_data_to_box(rect, circle, nullptr, shape);
}

int clip_sphere_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect) {
    const SphereData *data = get_sphere_data(object);
    if (!data) return clip_round_outline(nullptr, shape, rect);
    // A sphere below the page is outlined as one above it.
    CircleData outline = {data->foot, fabs(data->diameter) / 2.0, 0.0};
    return clip_round_outline(&outline, shape, rect);
}

int clip_cylinder_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect) {
    const CylinderData *data = get_cylinder_data(object);
    return clip_round_outline(data ? &data->base : nullptr, shape, rect);
}

int clip_cone_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect) {
    const ConeData *data = get_cone_data(object);
    return clip_round_outline(data ? &data->base : nullptr, shape, rect);
}

// ---------------------------------------------------------------------------
// Ray picks.

static void clear_ray_outputs(double *t, Point3D *hit, PickPart *part) {
    if (t) *t = 0.0;
    if (hit) *hit = {0.0, 0.0, 0.0};
    if (part) clear_pick_part(part);
}

static double distance3(const Point3D &a, const Point3D &b) {
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return sqrt(dx * dx + dy * dy + dz * dz);
}

// The kept hit of a pick: the candidate with the smallest t in [0, 1].
struct RoundHit {
    int found;
    double t;
    Point3D point;
    int code;
    int index;
};

static void offer_hit(RoundHit *kept, double t, const Point3D &point, int code, int index) {
    if (t < 0.0 || t > 1.0 || (kept->found && t >= kept->t)) return;
    kept->found = 1;
    kept->t = t;
    kept->point = point;
    kept->code = code;
    kept->index = index;
}

static int report_hit(const RoundHit &kept, double *out_t, Point3D *out_hit, PickPart *out_part) {
    if (!kept.found) return 0;
    *out_t = kept.t;
    *out_hit = kept.point;
    out_part->code = kept.code;
    out_part->index = kept.index;
    out_part->extra = 0;
    return 1;
}

static int has_ray_arguments(const Point3D *start, const Point3D *end, double *t, Point3D *hit, PickPart *part) {
    return start && end && t && hit && part;
}

int ray_pick_sphere(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                    Point3D *out_hit, PickPart *out_part) {
    clear_ray_outputs(out_t, out_hit, out_part);
    const SphereData *data = get_sphere_data(object);
    if (!data || !has_ray_arguments(start, end, out_t, out_hit, out_part)) return 0;
    // A sphere on a negative number hangs below the page: its centre is at
    // half the (negative) diameter and its radius the absolute half.
    double size = fabs(data->diameter);
    Point3D centre = {data->foot.x, data->foot.y, data->diameter / 2.0};
    Point3D points[2];
    double params[2];
    int count = intersect_line_sphere(points, size / 2.0, params, &centre, end, start);
    if (count < 0) return 0;
    RoundHit kept = {0, 0.0, {0.0, 0.0, 0.0}, 0, 0};
    for (int i = 0; i < count; ++i) offer_hit(&kept, params[i], points[i], PART_SPHERE_SURFACE, 0);
    if (count == 0 && size <= SMALL_SPHERE_SIZE) {
        Point3D foot = {data->foot.x, data->foot.y, 0.0}, up = {0.0, 0.0, 1.0}, point;
        double t;
        int code = intersect_line_plane_3d(start, &t, end, &point, &foot, &up);
        if (code < 0) return 0;
        if (code == 1 && distance3(point, foot) <= SMALL_SPHERE_SIZE)
            offer_hit(&kept, t, point, PART_SPHERE_SURFACE, 0);
    }
    if (!kept.found) return 0;
    double dx = kept.point.x - data->foot.x, dy = kept.point.y - data->foot.y;
    if (sqrt(dx * dx + dy * dy) <= ROUND_PICK_TOLERANCE) {
        int far_pole = size <= ROUND_PICK_TOLERANCE || fabs(kept.point.z) > ROUND_PICK_TOLERANCE;
        kept.code = PART_SPHERE_POLE;
        kept.index = far_pole ? 1 : 0;
    }
    return report_hit(kept, out_t, out_hit, out_part);
}

// The axis of a cylinder or cone from the base centre C0 to the top (or
// apex) C1; a flat solid takes the unit upward axis instead.
struct RoundAxis {
    Point3D c0;
    Point3D c1;
    Point3D unit;
    double height;   // |height|
    int flat;
};

static void make_round_axis(const CircleData &base, double height, RoundAxis *axis) {
    axis->c0 = {base.centre.x, base.centre.y, 0.0};
    axis->height = fabs(height);
    axis->flat = height == 0.0;
    axis->c1 = {base.centre.x, base.centre.y, axis->flat ? 1.0 : height};
    axis->unit = {0.0, 0.0, height < 0.0 ? -1.0 : 1.0};
}

// A candidate counts when its foot on the axis lies within the solid.
static int within_axis(const RoundAxis &axis, const Point3D &point, double *out_distance) {
    Point3D foot;
    double s;
    if (project_point_on_line_3d(&point, &axis.c1, &foot, &s, &axis.c0) != 1) return 0;
    if (s < AXIS_PARAMETER_LOW || s > AXIS_PARAMETER_HIGH) return 0;
    if (out_distance) *out_distance = distance3(foot, axis.c0);
    return 1;
}

// Side hits: the part at the rims (or apex) when the hit lies within the
// tolerance of either end of the axis, else the side.
static void offer_side_hits(RoundHit *kept, const RoundAxis &axis, int count, const double *params,
                            const Point3D *points, int side, int top, int top_index, int bottom) {
    double d = ROUND_PICK_TOLERANCE;
    for (int i = 0; i < count; ++i) {
        double h;
        if (!within_axis(axis, points[i], &h)) continue;
        int code = side, index = 0;
        if (h >= axis.height - d && h <= axis.height) {
            code = top;
            index = top_index;
        } else if (h >= 0.0 && h <= d) {
            code = bottom;
        }
        offer_hit(kept, params[i], points[i], code, index);
    }
}

int ray_pick_cylinder(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                      Point3D *out_hit, PickPart *out_part) {
    clear_ray_outputs(out_t, out_hit, out_part);
    const CylinderData *data = get_cylinder_data(object);
    if (!data || !has_ray_arguments(start, end, out_t, out_hit, out_part)) return 0;
    RoundAxis axis;
    make_round_axis(data->base, data->height, &axis);
    double r = data->base.radius, d = ROUND_PICK_TOLERANCE;
    RoundHit kept = {0, 0.0, {0.0, 0.0, 0.0}, 0, 0};
    if (!axis.flat) {
        Point3D points[2];
        double params[2];
        int count = intersect_line_cylinder(&axis.c1, points, r, params, &axis.c0, end, start);
        if (count < 0) return 0;
        offer_side_hits(&kept, axis, count, params, points, PART_CYLINDER_SIDE, PART_CYLINDER_RIM, 1,
                        PART_CYLINDER_RIM);
    }
    // The discs: base, then top; a flat cylinder is its one disc, index 1.
    for (int top = 0; top < (axis.flat ? 1 : 2); ++top) {
        const Point3D &centre = top ? axis.c1 : axis.c0;
        double t;
        Point3D point;
        if (intersect_line_disc(end, &axis.unit, start, &centre, &t, &point, r) != 1 ||
            !within_axis(axis, point, nullptr))
            continue;
        int code = distance3(point, centre) >= r - d ? PART_CYLINDER_RIM : PART_CYLINDER_CAP;
        offer_hit(&kept, t, point, code, top || axis.flat ? 1 : 0);
    }
    return report_hit(kept, out_t, out_hit, out_part);
}

int ray_pick_cone(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                  Point3D *out_hit, PickPart *out_part) {
    clear_ray_outputs(out_t, out_hit, out_part);
    const ConeData *data = get_cone_data(object);
    if (!data || !has_ray_arguments(start, end, out_t, out_hit, out_part)) return 0;
    RoundAxis axis;
    make_round_axis(data->base, data->height, &axis);
    double r = data->base.radius, d = ROUND_PICK_TOLERANCE;
    RoundHit kept = {0, 0.0, {0.0, 0.0, 0.0}, 0, 0};
    if (!axis.flat) {
        Point3D points[2];
        double params[2];
        int count = intersect_line_cone(&axis.c1, end, params, points, r, &axis.c0, start);
        if (count < 0) return 0;
        offer_side_hits(&kept, axis, count, params, points, PART_CONE_SIDE, PART_CONE_APEX, 0, PART_CONE_RIM);
    }
    double t;
    Point3D point;
    int code = intersect_line_disc(end, &axis.unit, start, &axis.c0, &t, &point, r);
    if (code < 0) return 0;
    if (code == 1 && within_axis(axis, point, nullptr)) {
        double from_centre = distance3(point, axis.c0);
        int part = PART_CONE_BASE;
        if (axis.height <= FLAT_CONE_HEIGHT && from_centre <= d)
            part = PART_CONE_APEX;
        else if (from_centre >= r - d)
            part = PART_CONE_RIM;
        offer_hit(&kept, t, point, part, 0);
    }
    return report_hit(kept, out_t, out_hit, out_part);
}
