// The point family (see point_objects.h). Supports and parents are read
// through the family payload readers of object_accessors.h, so a point on an
// object without the payload it needs is simply undefined.
#include "core/geometry/point_objects.h"

#include "core/geometry/circles.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/lines.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_transforms.h"
#include "core/base/core_clock.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>

// A full turn in radians; random_direction_angle scales a random fraction by it.
static const double kTwoPi = 6.283185307179586;
// A point on a line or ray counts as having reached the end of its path this
// far from the line's first point.
static const double kLineTravelLimit = 40.0;

// The four vertex kinds share one payload shape; a kind not listed gets 0.
int get_point_payload_size(int kind) {
    switch (kind) {
    case KIND_POINT_FREE: return static_cast<int>(sizeof(FreePointData));
    case KIND_POINT_ON: return static_cast<int>(sizeof(PointOnData));
    case KIND_POINT_IN: return static_cast<int>(sizeof(PointInData));
    case KIND_POINT_INTERS: return static_cast<int>(sizeof(IntersectionPointData));
    case KIND_POINT_VERTEX_OF_LINE:
    case KIND_POINT_VERTEX_OF_POLYGON:
    case KIND_POINT_VERTEX_OF_CIRCLE:
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR: return static_cast<int>(sizeof(VertexPointData));
    case KIND_POINT_BUILT: return static_cast<int>(sizeof(BuiltPointData));
    default: return 0;
    }
}

// No kind check of its own: each caller tests object->kind first, so the cast matches the payload
// that kind allots.
template <typename T> static T *payload(FigureObject *object) {
    return static_cast<T *>(get_object_payload(object));
}

Point2D *get_point_coords(FigureObject *object) { return point_coords_of(object); }

int copy_point_coords(const Point2D *source, Point2D *target) {
    if (!source || !target) return 0;
    target->x = source->x;
    target->y = source->y;
    return 1;
}

// nullptr unless there is exactly one parent; on-, in- and vertex points read their support
// through it.
static FigureObject *single_parent(FigureObject *object) {
    if (!object || object->parent_count != 1 || !object->parents) return nullptr;
    return object->parents[0];
}

// ---------------------------------------------------------------------------
// Placement.

int place_free_point(FigureObject *object, const Point2D *position) {
    // Only a free point takes a position; a refused call leaves the stored one as it was.
    if (!object || !position || object->kind != KIND_POINT_FREE) return 0;
    // Beyond the range of the numbers there is no place to stand.
    if (!isfinite(position->x) || !isfinite(position->y)) return 0;
    payload<FreePointData>(object)->position = *position;
    return 1;
}

int store_point_on_parameter(FigureObject *object, double parameter) {
    if (!object || object->kind != KIND_POINT_ON) return 0;
    payload<PointOnData>(object)->parameter = parameter;
    return 1;
}

// Accepts every kind whose value lies from KIND_POINT_VERTEX_OF_LINE to
// KIND_POINT_VERTEX_OF_CIRCLE_SECTOR. The index is not bounded here; each vertex evaluator rejects
// one outside its parent's range.
int store_point_vertex_index(FigureObject *object, int index) {
    if (!object || object->kind < KIND_POINT_VERTEX_OF_LINE ||
        object->kind > KIND_POINT_VERTEX_OF_CIRCLE_SECTOR)
        return 0;
    payload<VertexPointData>(object)->vertex_index = index;
    return 1;
}

// The same build-code range that evaluate_point_built accepts.
int store_point_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_POINT_BUILT || build_code < BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS ||
        build_code > BUILD_POINT_BUILT_DILATE)
        return 0;
    payload<BuiltPointData>(object)->build_code = build_code;
    return 1;
}

// The support parameter nearest to X: 1 stored, 2 kept as it is, 0 refused.
static int project_on_support(FigureObject *support, double held, const Point2D *x, double *out_s) {
    *out_s = held;
    Point2D p, q;
    LineType type;
    // Readers are tried in order (line, circle or arc, polygon outline, conic, locus), and the
    // first that accepts the support decides. out_s starts as the held parameter, so a keep answer
    // leaves it unchanged.
    if (read_line_points(support, &p, &q, &type) == 1) {
        double t = 0;
        int code = project_point_on_line(&p, &q, type, x, &t, nullptr, nullptr);
        // P = Q: a segment shrunk to a point keeps its parameter, while a line or ray, having no
        // direction, refuses.
        if (code == -5) return type == LINE_TYPE_SEGMENT ? 2 : 0;
        if (code != 1) return 0;
        *out_s = t;
        return 1;
    }
    CircleGeometry circle;
    if (read_circle_geometry(support, &circle) == 1) {
        double a = 0;
        int code = project_point_on_circle(x, nullptr, circle.radius, &circle.centre, nullptr, &a);
        // Code 0, or -1 on a circle of radius 0, leaves no nearest place, so the parameter is
        // kept.
        if (code == 0 || (code == -1 && circle.radius == 0)) return 2;
        if (code != 1) return 0;
        // A full circle stores the angle minus its phase; evaluate_point_on adds the phase back.
        if (!circle.is_arc) {
            *out_s = a - circle.phase;
            return 1;
        }
        // An arc stores the projected value as it comes; evaluate_point_on reads an arc's
        // parameter as a fraction of the sweep, with its ends at 0 and 1.
        if (project_point_on_arc(x, nullptr, circle.start, circle.sweep, &circle.first_end, nullptr, &a,
                                 &circle.second_end) != 1)
            return 0;
        *out_s = a;
        return 1;
    }
    const Point2D *vertices;
    int n;
    if (read_polygon_outline(support, &vertices, &n, nullptr) == 1) {
        double u = 0;
        if (n < 3 || project_point_on_polygon_outline(vertices, n, x, nullptr, &u, nullptr) != 1) return 0;
        *out_s = u;
        return 1;
    }
    double s = 0;
    int code = project_on_conic_object(support, x, &s);
    // -1 means the support is no conic and the search goes on; 0 keeps the parameter; any other
    // code stores s.
    if (code != -1) {
        if (code == 0) return 2;
        *out_s = s;
        return 1;
    }
    code = project_on_locus_object(support, x, &s);
    if (code == 1) {
        *out_s = s;
        return 1;
    }
    return 0;
}

int place_point_on_object(FigureObject *object, const Point2D *target) {
    if (!object || !target || object->kind != KIND_POINT_ON) return 0;
    FigureObject *support = single_parent(object);
    // An undefined support is refused before any projection.
    if (!support || !is_object_defined(support)) return 0;
    PointOnData *data = payload<PointOnData>(object);
    double s = data->parameter;
    int result = project_on_support(support, data->parameter, target, &s);
    // A projection that overflowed places the point nowhere: it stays.
    if (result == 0 || (result == 1 && !isfinite(s))) return 0;
    // Result 2 answers 1 without writing, so the point counts as placed where it already was.
    if (result == 1) data->parameter = s;
    return 1;
}

// The region coordinates of X in the parent circle or polygon; 0 when the
// parent is neither or the polygon location fails.
static int locate_in_region(FigureObject *region, const Point2D *x, double *first, double *second) {
    CircleGeometry circle;
    if (read_circle_geometry(region, &circle) == 1) {
        if (circle.is_arc) return 0;
        double dx = x->x - circle.centre.x, dy = x->y - circle.centre.y;
        double d = sqrt(dx * dx + dy * dy);
        // X exactly at the centre has no angle and gets (0, 0).
        if (d == 0) {
            *first = *second = 0;
            return 1;
        }
        *second = reduce_angle(reduce_angle(atan2(dy, dx)) - circle.phase);
        // first is distance over radius, capped at 1, and second the angle from the phase.
        // Example: radius 2 and X at distance 1 give first = 0.5; distance 3 gives 1, on the
        // circle. An arc has no inside and is refused above.
        double r = fabs(circle.radius);
        *first = r > d ? d / r : 1;
        return 1;
    }
    const Point2D *vertices;
    int n;
    // Only a full success counts; a ray from the mean that meets no edge fails the placement too.
    if (read_polygon_outline(region, &vertices, &n, nullptr) == 1)
        return locate_point_in_polygon(n, vertices, x, first, second) == 1 ? 1 : 0;
    return 0;
}

int place_point_in_region(FigureObject *object, const Point2D *target) {
    if (!object || !target || object->kind != KIND_POINT_IN) return 0;
    FigureObject *region = single_parent(object);
    if (!region) return 0;
    double first = 0, second = 0;
    // The payload is written only after the location succeeds, so a failed placement keeps the old
    // coordinates.
    if (!locate_in_region(region, target, &first, &second)) return 0;
    PointInData *data = payload<PointInData>(object);
    data->first = first;
    data->second = second;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

int evaluate_point_on(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_ON) return 0;
    FigureObject *support = single_parent(object);
    if (!support) return 0;
    PointOnData *data = payload<PointOnData>(object);
    double s = data->parameter;
    Point2D position = {0, 0}, direction = {0, 0};
    Point2D p, q;
    LineType type;
    const CircleData *circle;
    const Point2D *vertices;
    int n;
    // The support's line or circle is read in place: every point on a curve
    // of a dragged construction passes here.
    const LineData *line = is_straight_kind(support->kind) ? static_cast<const LineData *>(get_object_payload(support))
                                                           : get_line_data(support);
    // point_at_line_parameter answers 0 for a parameter outside a ray's or segment's range,
    // leaving the point undefined. The direction is P→Q, normalised at the end.
    if (line) {
        p = line->first;
        q = line->second;
        type = line->type;
        if (point_at_line_parameter(s, type, &position, &p, &q) != 1) return 0;
        direction.x = q.x - p.x;
        direction.y = q.y - p.y;
    } else if ((circle = get_circle_data(support)) != nullptr) {
        // An arc's circle starts its payload, with the arc's start as phase.
        const ArcData *arc = get_arc_data(support);
        // The arc's ends are copied exactly at parameters 0 and 1 instead of being recomputed
        // through the polar form.
        if (arc && s == 0) {
            position = arc->first_end;
        } else if (arc && s == 1) {
            position = arc->second_end;
        } else {
            // On an arc s is a fraction of the sweep; on a full circle it is an angle added to the
            // phase. Example: arc phase 0.5, sweep 2 and s = 0.25 give the angle 1.
            double a = arc ? arc->circle.phase + s * arc->sweep : circle->phase + s;
            point_from_polar(&position, &circle->centre, circle->radius, a);
        }
        // The radius vector turned a quarter turn counter-clockwise gives the tangent. It is
        // reversed on an arc of negative sweep so that it follows the arc.
        direction.x = circle->centre.y - position.y;
        direction.y = position.x - circle->centre.x;
        if (arc && arc->sweep < 0) {
            direction.x = -direction.x;
            direction.y = -direction.y;
        }
    } else if (read_polygon_outline(support, &vertices, &n, nullptr) == 1) {
        if (n < 3 || point_at_outline_parameter(s, &position, vertices, n) != 1) return 0;
        // Its result goes unchecked: the same parameter has just passed
        // point_at_outline_parameter.
        outline_edge_direction(s, n, &direction, vertices);
    } else {
        // -1 (not a conic) hands over to the locus reader; anything but 1 leaves the point
        // undefined.
        int code = read_conic_point_at(support, s, &position, &direction);
        if (code == -1) code = read_locus_point_at(support, s, &position, &direction);
        if (code != 1) return 0;
    }
    data->position = position;
    // A zero-length or non-finite direction keeps the previous one, while the position is still
    // updated.
    if (normalize_vector(&direction) == 1) data->direction = direction;
    return 1;
}

int evaluate_point_in(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_IN) return 0;
    FigureObject *region = single_parent(object);
    if (!region) return 0;
    PointInData *data = payload<PointInData>(object);
    CircleGeometry circle;
    if (read_circle_geometry(region, &circle) == 1) {
        if (circle.is_arc) return 0;
        // The inverse of locate_in_region: distance first·r at angle second + phase.
        point_from_polar(&data->position, &circle.centre, data->first * circle.radius,
                         data->second + circle.phase);
        return 1;
    }
    const Point2D *vertices;
    int n, convex;
    if (read_polygon_outline(region, &vertices, &n, &convex) == 1) {
        // Fan coordinates are only evaluated on convex outlines: the reader's convex flag, or else
        // a full convexity test, must hold.
        if (n < 3 || (!convex && is_convex_outline(n, vertices) != 1)) return 0;
        Point2D position;
        if (point_in_polygon_at(n, data->first, data->second, vertices, &position) != 1) return 0;
        data->position = position;
        return 1;
    }
    return 0;
}

int evaluate_point_vertex_of_line(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_VERTEX_OF_LINE) return 0;
    VertexPointData *data = payload<VertexPointData>(object);
    Point2D p, q;
    if (read_line_points(single_parent(object), &p, &q, nullptr) != 1) return 0;
    // Index 0 is the line's first point, 1 its second; any other index leaves the point undefined.
    if (data->vertex_index != 0 && data->vertex_index != 1) return 0;
    data->position = data->vertex_index == 0 ? p : q;
    return 1;
}

int evaluate_point_vertex_of_polygon(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_VERTEX_OF_POLYGON) return 0;
    VertexPointData *data = payload<VertexPointData>(object);
    const Point2D *vertices;
    int n;
    if (read_polygon_outline(single_parent(object), &vertices, &n, nullptr) != 1 || n < 3) return 0;
    if (data->vertex_index < 0 || data->vertex_index >= n) return 0;
    data->position = vertices[data->vertex_index];
    return 1;
}

int evaluate_point_vertex_of_circle(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_VERTEX_OF_CIRCLE) return 0;
    VertexPointData *data = payload<VertexPointData>(object);
    CircleGeometry circle;
    if (read_circle_geometry(single_parent(object), &circle) != 1 || !circle.is_arc) return 0;
    if (data->vertex_index != 0 && data->vertex_index != 1) return 0;
    data->position = data->vertex_index == 0 ? circle.first_end : circle.second_end;
    return 1;
}

int evaluate_point_vertex_of_circle_sector(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_VERTEX_OF_CIRCLE_SECTOR) return 0;
    VertexPointData *data = payload<VertexPointData>(object);
    Point2D points[3];
    if (read_circlesector_points(single_parent(object), points) != 1) return 0;
    // Vertices 0 to 2 index the three points read from the sector.
    if (data->vertex_index < 0 || data->vertex_index > 2) return 0;
    data->position = points[data->vertex_index];
    return 1;
}

// Measurement transfer: the length d laid off along a vector or ray from its
// start, or along a circle or arc from its defining point as an arc length.
static int transfer_measurement(double d, FigureObject *carrier, Point2D *out) {
    Point2D p, q;
    LineType type;
    int along_line = 0;
    // A vector is always accepted; a line object only when it is a ray, and other line types are
    // refused.
    if (read_vector_points(carrier, &p, &q) == 1) along_line = 1;
    else if (read_line_points(carrier, &p, &q, &type) == 1) {
        if (type != LINE_TYPE_RAY) return 0;
        along_line = 1;
    }
    if (along_line) {
        Point2D u = {q.x - p.x, q.y - p.y};
        if (normalize_vector(&u) != 1) return 0;
        // The result is P + d·u, with u the unit direction: P = (1, 1), Q = (4, 5) and d = 10 give
        // u = (0.6, 0.8) and (7, 9).
        if (d == 0) *out = p;
        else if (d == 1) *out = {p.x + u.x, p.y + u.y};
        else *out = {p.x + d * u.x, p.y + d * u.y};
        return 1;
    }
    CircleGeometry circle;
    if (read_circle_geometry(carrier, &circle) != 1) return 0;
    // A radius of zero or less puts the point at the centre.
    if (circle.radius <= 0) {
        *out = circle.centre;
        return 1;
    }
    // Arc length d becomes d / r radians: r = 2 and d = π give a quarter turn from the phase,
    // clockwise on an arc of negative sweep.
    double turn = d / circle.radius;
    if (circle.is_arc && circle.sweep < 0) turn = -turn;
    return point_from_polar(out, &circle.centre, circle.radius, circle.phase + turn) == 1;
}

// Parent counts looked up by build code. After the leading 0, the entries follow the order of the
// cases below: 2 for two points' middle, 1 for a segment's middle, 2 for the next five, 3 for
// translation by two points, rotation and dilation.
static const int kBuiltPointParentCounts[] = {0, 2, 1, 2, 2, 2, 2, 2, 3, 3, 3};

int evaluate_point_built(FigureObject *object) {
    if (!object || object->kind != KIND_POINT_BUILT || !object->parents) return 0;
    BuiltPointData *data = payload<BuiltPointData>(object);
    int code = data->build_code;
    if (code < BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS || code > BUILD_POINT_BUILT_DILATE) return 0;
    // The exact count is checked before parents[] is read, so every case below stays within the
    // array.
    if (object->parent_count != kBuiltPointParentCounts[code]) return 0;
    FigureObject *const *parents = object->parents;
    Point2D a, b, c, p, q;
    NumberValue number;
    Point2D result;
    switch (code) {
    case BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS:
        if (!read_point_position(parents[0], &a) || !read_point_position(parents[1], &b)) return 0;
        result = {a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5};
        break;
    case BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT:
        if (read_line_points(parents[0], &p, &q, nullptr) != 1) return 0;
        result = {p.x + (q.x - p.x) * 0.5, p.y + (q.y - p.y) * 0.5};
        break;
    case BUILD_POINT_BUILT_BY_TWO_NUMBERS: {
        NumberValue second;
        if (!read_defined_number(parents[0], &number) || !read_defined_number(parents[1], &second))
            return 0;
        result = {number.value, second.value};
        break;
    }
    case BUILD_POINT_BUILT_MEASUREMENT_TRANSFER:
        if (!read_defined_number(parents[0], &number) ||
            !transfer_measurement(number.value, parents[1], &result))
            return 0;
        break;
    // Each transform case loads the first parent's position into result, and the helper rewrites
    // that one point in place; the other parents give what the transform needs.
    case BUILD_POINT_BUILT_CENTRAL_SYMETRY:
        if (!read_point_position(parents[0], &result) || !read_point_position(parents[1], &b)) return 0;
        reflect_points_in_point(&b, 1, &result);
        break;
    case BUILD_POINT_BUILT_AXIAL_SYMETRY:
        if (!read_point_position(parents[0], &result) || read_line_points(parents[1], &p, &q, nullptr) != 1 ||
            reflect_points_in_line(&result, &p, &q, 1) != 1)
            return 0;
        break;
    case BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR:
        if (!read_point_position(parents[0], &result) || read_vector_points(parents[1], &p, &q) != 1)
            return 0;
        translate_points(&q, &p, 1, &result);
        break;
    case BUILD_POINT_BUILT_TRANSLATE_BY_TWO_POINTS:
        if (!read_point_position(parents[0], &result) || !read_point_position(parents[1], &p) ||
            !read_point_position(parents[2], &q))
            return 0;
        translate_points(&q, &p, 1, &result);
        break;
    case BUILD_POINT_BUILT_ROTATE:
        if (!read_point_position(parents[0], &result) || !read_point_position(parents[1], &c) ||
            !read_defined_number(parents[2], &number))
            return 0;
        // The rotation angle goes through number_value_as_radians, while dilation below takes the
        // number's value itself as its ratio.
        rotate_points(1, &result, &c, number_value_as_radians(&number));
        break;
    case BUILD_POINT_BUILT_DILATE:
        if (!read_point_position(parents[0], &result) || !read_point_position(parents[1], &c) ||
            !read_defined_number(parents[2], &number))
            return 0;
        dilate_points(number.value, 1, &c, &result);
        break;
    default: return 0;
    }
    // A position beyond the range of the numbers (a huge ratio applied
    // again) is no position on the page.
    if (!isfinite(result.x) || !isfinite(result.y)) return 0;
    data->position = result;
    return 1;
}

// ---------------------------------------------------------------------------
// Vertex indices.

static int vertex_index_of(int *out_index, const FigureObject *object, int kind) {
    // out_index reads -1 after any refusal past the null check.
    if (!out_index) return 0;
    *out_index = -1;
    if (!object || object->kind != kind) return 0;
    *out_index = static_cast<const VertexPointData *>(get_object_payload(object))->vertex_index;
    return 1;
}

int get_line_vertex_index(int *out_index, const FigureObject *object) {
    return vertex_index_of(out_index, object, KIND_POINT_VERTEX_OF_LINE);
}
int get_polygon_vertex_index(int *out_index, const FigureObject *object) {
    return vertex_index_of(out_index, object, KIND_POINT_VERTEX_OF_POLYGON);
}
int get_circle_vertex_index(int *out_index, const FigureObject *object) {
    return vertex_index_of(out_index, object, KIND_POINT_VERTEX_OF_CIRCLE);
}
int get_circlesector_vertex_index(int *out_index, const FigureObject *object) {
    return vertex_index_of(out_index, object, KIND_POINT_VERTEX_OF_CIRCLE_SECTOR);
}

// ---------------------------------------------------------------------------
// Animation steps.

static double random_direction_angle(void) {
    // The core random number divided by CORE_RANDOM_MAX is taken as a fraction of a full turn.
    return static_cast<double>(get_core_random()) / CORE_RANDOM_MAX * kTwoPi;
}

static int step_free_point(FigureObject *object, AnimationStep *step) {
    // A free point with parents does not animate.
    if (object->parent_count != 0) return 0;
    // No step, or a zero distance, only asks whether the point can move: it answers 1 without
    // moving.
    if (!step || step->distance == 0) return 1;
    double phi = random_direction_angle();
    Point2D position = payload<FreePointData>(object)->position;
    position.x += step->distance * cos(phi);
    position.y += step->distance * sin(phi);
    // A step beyond the range of the numbers has no place to end.
    if (!isfinite(position.x) || !isfinite(position.y)) return 0;
    place_free_point(object, &position);
    step->moved = 1;
    return 1;
}

static int step_region_point(FigureObject *object, AnimationStep *step) {
    if (!single_parent(object)) return 0;
    if (!step || step->distance == 0) return 1;
    double phi = random_direction_angle();
    PointInData *data = payload<PointInData>(object);
    // The current position moved by the step distance in a random direction; placing it in the
    // region clamps a target outside.
    Point2D target = {data->position.x + step->distance * cos(phi),
                      data->position.y + step->distance * sin(phi)};
    double first = data->first, second = data->second;
    // moved is raised only when the stored coordinates actually changed.
    if (place_point_in_region(object, &target) == 1 && (data->first != first || data->second != second))
        step->moved = 1;
    return 1;
}

// The walk along a closed outline by a signed length. A fraction that rounds
// to the end of its edge moves on to the start of the next edge, so the
// parameter stays valid.
int walk_outline_parameter(const Point2D *v, int n, double parameter, double distance,
                           double *out) {
    // *out is zeroed first, then holds the unchanged parameter until the walk ends.
    if (!v || !out || n < 1) return 0;
    *out = 0;
    int i = static_cast<int>(floor(parameter));
    double f = parameter - i;
    if (!is_valid_outline_parameter(i, n, f)) return 0;
    double perimeter = 0;
    if (compute_outline_perimeter(v, n, &perimeter) != 1) return 0;
    *out = parameter;
    // An outline of perimeter within 1e-8 gives nowhere to walk, so the parameter is kept.
    if (perimeter <= GEOMETRY_EPSILON) return 1;
    double length = fabs(distance);
    // Whole laps are dropped: perimeter 4 and distance 9 walk 1.
    if (length >= perimeter) length = fmod(length, perimeter);
    // Bounds the loop to about four laps of edges, in case rounding keeps a tiny remainder alive.
    int guard = 4 * n + 4;
    while (length > 0 && guard-- > 0) {
        const Point2D &a = v[i];
        const Point2D &b = v[(i + 1) % n];
        double e = sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        // Example on the unit square, parameter 0.5, distance 1.2: edge 0 has 0.5 left to its end,
        // leaving 0.7, which edge 1 absorbs, giving 1.7. A zero-length edge has nothing to its end
        // and is passed over.
        if (distance > 0) {
            double to_end = (1 - f) * e;
            if (length < to_end) {
                f += length / e;
                if (f >= 1) {
                    i = (i + 1) % n;
                    f = 0;
                }
                break;
            }
            i = (i + 1) % n;
            f = 0;
            length -= to_end;
        } else {
            // Example: parameter 0.5, distance −0.7 on the unit square: only 0.5 lies behind on
            // edge 0, so the walk goes to the end of edge 3 with 0.2 left and ends at 3.8.
            double from_start = f * e;
            if (length <= from_start) {
                f -= e > 0 ? length / e : 0;
                if (f < 0) f = 0;
                break;
            }
            i = (i + n - 1) % n;
            f = 1;
            length -= from_start;
        }
    }
    // Backward walks may end exactly at the far end of an edge.
    if (f >= 1) {
        i = (i + 1) % n;
        f = 0;
    }
    *out = i + f;
    // i + f itself may round up to n on the last edge.
    if (*out >= n) *out = 0;
    return 1;
}

static int step_point_on_support(FigureObject *object, AnimationStep *step) {
    FigureObject *support = single_parent(object);
    if (!support) return 0;
    PointOnData *data = payload<PointOnData>(object);
    double s = data->parameter;
    Point2D p, q;
    LineType type;
    CircleGeometry circle;
    const Point2D *vertices;
    int n;
    if (read_line_points(support, &p, &q, &type) == 1) {
        // Asked whether it can move, a point on a line answers yes even while
        // the line has no direction (not worked out yet, as while a figure is
        // read, or its points together for now), as one on a circle does; a
        // step then finds it cannot advance and waits.
        if (!step || step->distance == 0) return 1;
        Point2D u = {q.x - p.x, q.y - p.y};
        if (normalize_vector(&u) != 1) return 0;
        // The step starts from data->position, the last evaluated position. It projects onto the
        // unbounded line so that s is not clamped yet; the limits of rays and segments follow
        // below.
        Point2D target = {data->position.x + step->distance * u.x, data->position.y + step->distance * u.y};
        if (project_point_on_line(&p, &q, LINE_TYPE_LINE, &target, &s, nullptr, nullptr) != 1) return 0;
        double dx = s * (q.x - p.x), dy = s * (q.y - p.y);
        // A step beyond the range of the numbers has no place to end.
        if (!isfinite(s) || !isfinite(dx) || !isfinite(dy)) return 0;
        // Only a step that takes it further out turns it: one that brings it
        // back from beyond the limit (where it started, or where a late tick
        // took it) must not turn it again, or it would turn at every tick.
        int far = sqrt(dx * dx + dy * dy) > kLineTravelLimit && fabs(s) > fabs(data->parameter);
        // A line never clamps; it reports end_reached once a step takes the point further out
        // beyond 40 units from P.
        if (type == LINE_TYPE_LINE) {
            if (far) step->end_reached = 1;
        } else if (type == LINE_TYPE_RAY) {
            // A ray stops at P when s falls below 0 and otherwise reports far travel like a line.
            if (s < 0) {
                s = 0;
                step->end_reached = 1;
            } else if (far) {
                step->end_reached = 1;
            }
        } else if (s > 1 || s < 0) {
            // A segment clamps to the end it passed: s = 1.3 becomes 1 and s = −0.2 becomes 0,
            // both reporting end_reached.
            s = s > 1 ? 1 : 0;
            step->end_reached = 1;
        }
    } else if (read_circle_geometry(support, &circle) == 1) {
        if (!circle.is_arc) {
            // On a full circle s is an angle: it grows by distance / radius and is wrapped by
            // reduce_angle; radius 0 cannot advance.
            if (!step || step->distance == 0 || circle.radius == 0) return 1;
            s = reduce_angle(s + step->distance / circle.radius);
            if (!isfinite(s)) return 0;
        } else {
            if (!step || step->distance == 0 || circle.sweep == 0 || circle.radius == 0) return 1;
            // On an arc the fraction grows by distance over r·sweep: r = 2, sweep π/2 and distance
            // π/10 add 0.1. Leaving [0, 1] clamps to an end and reports end_reached.
            s += step->distance / (circle.radius * circle.sweep);
            if (isnan(s)) return 0;
            if (s < 0 || s > 1) {
                s = s < 0 ? 0 : 1;
                step->end_reached = 1;
            }
        }
    } else if (read_polygon_outline(support, &vertices, &n, nullptr) == 1) {
        // The parameter is validated before the can-it-move answer, so an invalid one gives 0 even
        // without a step.
        if (n < 3) return 0;
        int i = static_cast<int>(floor(s));
        if (!is_valid_outline_parameter(i, n, s - i)) return 0;
        if (!step || step->distance == 0) return 1;
        if (!walk_outline_parameter(vertices, n, data->parameter, step->distance, &s)) return 0;
    } else {
        return 0;  // conics, loci and anything else cannot be animated
    }
    // An unchanged parameter, such as one held at an end, leaves moved unset.
    if (s == data->parameter) return 1;
    data->parameter = s;
    step->moved = 1;
    return 1;
}

int step_animated_point(FigureObject *object, AnimationStep *step) {
    if (!object) return 0;
    // Only free, on- and in-points animate; every other kind answers 0.
    switch (object->kind) {
    case KIND_POINT_FREE: return step_free_point(object, step);
    case KIND_POINT_ON: return step_point_on_support(object, step);
    case KIND_POINT_IN: return step_region_point(object, step);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Dispatch functions.

int compute_point_distance(FigureObject *object, const Point2D *position, double *out_distance) {
    if (out_distance) *out_distance = 0;
    Point2D *point = get_point_coords(object);
    if (!point || !position || !out_distance) return 0;
    return point_distance(point, position, out_distance) == 1 ? 1 : 0;
}

int test_point_meets_rect(FigureObject *object, const Box2D *rect) {
    Point2D *point = get_point_coords(object);
    if (!point || !rect) return 0;
    Point2D low = {rect->xmin, rect->ymin}, high = {rect->xmax, rect->ymax};
    // The box is closed, with rect's min fields as its lower corner; is_point_in_box's -1 for
    // missing arguments becomes 0.
    return is_point_in_box(point, &low, &high) == 1 ? 1 : 0;
}

int clip_point_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    if (!test_point_meets_rect(object, rect)) return 0;
    if (shape) {
        shape->count = 1;
        // A point inside the box draws as a one-point shape; shape is optional.
        shape->points[0] = *get_point_coords(object);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

int point_lies_on_by_construction(FigureObject *point, FigureObject *object) {
    if (!point) return 0;
    switch (point->kind) {
    case KIND_POINT_ON:
    case KIND_POINT_VERTEX_OF_LINE:
    case KIND_POINT_VERTEX_OF_POLYGON:
    case KIND_POINT_VERTEX_OF_CIRCLE:
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR:
        // On-points and vertex points lie on their first parent.
        return get_parent(point, 0) == object;
    case KIND_POINT_INTERS:
        // An intersection lies on each of its first two parents.
        return get_parent(point, 0) == object || get_parent(point, 1) == object;
    case KIND_POINT_BUILT: {
        ObjectKindParameters parameters;
        read_object_kind_parameters(point, &parameters);
        // A segment's middle lies on that segment and, when the segment is a polygon edge object,
        // on the edge's first parent.
        if (parameters.build_code == BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT) {
            FigureObject *segment = get_parent(point, 0);
            if (!segment) return 0;
            if (segment == object) return 1;
            return segment->kind == KIND_LINE_EDGE_OF_POLYGON && get_parent(segment, 0) == object;
        }
        // A transferred measurement lies on its carrier, the second parent.
        if (parameters.build_code == BUILD_POINT_BUILT_MEASUREMENT_TRANSFER)
            return get_parent(point, 1) == object;
        // Every other construction answers 0, the transforms and the middle of two points among
        // them.
        return 0;
    }
    default:
        return 0;
    }
}
