// The vector library of space and the ray tests of the solids (see
// space_kernel.h). Nothing here keeps state; every buffer beyond 32 projected
// vertices comes from the core allocator and is freed before returning. The
// plane work (inside tests, outline distances, roots, triangulation) is done
// by the plane kernel in the polygon's own plane.
#include "core/geometry/space_kernel.h"

#include "core/geometry/planar_subdivision.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/polynomial_solvers.h"
#include "core/base/core_memory.h"
#include "core/graph/object_queries.h"

#include <math.h>

// Polygons up to this many vertices are projected into a stack buffer.
static const int STACK_VERTEX_COUNT = 32;

// The vector helpers work by value on whole Point3D records; the exported routines below wrap them
// with pointer checks and zeroed outputs.
static Point3D sub3(const Point3D &a, const Point3D &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static Point3D add3(const Point3D &a, const Point3D &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static Point3D scale3(const Point3D &a, double s) { return {a.x * s, a.y * s, a.z * s}; }
static double dot3(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Point3D cross3(const Point3D &a, const Point3D &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Exact component equality with no tolerance: the A = B and E0 = E1 checks of the line tests
// reject only identical points, so two points 1e-300 apart still pass.
static bool same_point3(const Point3D &a, const Point3D &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
static bool is_null3(const Point3D &a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }
// Through hypot: the squares of the lengths of a very tall solid (about 1e154
// and more) overflow.
static double length_of3(const Point3D &a) { return hypot(hypot(a.x, a.y), a.z); }

// ---------------------------------------------------------------------------
// Vectors.

int normalize_vector3(Point3D *vector) {
    if (!vector) return 0;
    // The squared length overflows to infinity once a component exceeds about 1e154, which the
    // branch below handles; a zero vector fails and is left unchanged.
    double length = sqrt(dot3(*vector, *vector));
    if (length == 0.0) return 0;
    if (isinf(length)) {
        // Finite components whose squares overflow (a normal of faces
        // spanning more than about 1e154): brought down first, they keep
        // their direction instead of dividing to nothing.
        double largest = fmax(fabs(vector->x), fmax(fabs(vector->y), fabs(vector->z)));
        // Example: (1e200, 0, 1e200) has an infinite squared length; divided by 1e200 it becomes
        // (1, 0, 1) of length sqrt 2 and ends as (0.707, 0, 0.707). An infinite component cannot
        // be scaled this way, so the vector fails.
        if (!isfinite(largest)) return 0;
        vector->x /= largest;
        vector->y /= largest;
        vector->z /= largest;
        length = sqrt(dot3(*vector, *vector));
    }
    vector->x /= length;
    vector->y /= length;
    vector->z /= length;
    return 1;
}

int vector3_length(const Point3D *vector, double *length) {
    // The length is zeroed before the vector check, so a caller that passes only the output still
    // reads 0 on failure.
    if (!length) return 0;
    *length = 0.0;
    if (!vector) return 0;
    *length = length_of3(*vector);
    return 1;
}

int cross_product3(const Point3D *a, Point3D *out, const Point3D *b) {
    if (!out) return 0;
    *out = {0.0, 0.0, 0.0};
    if (!a || !b) return 0;
    *out = cross3(*a, *b);
    return 1;
}

int triangle_normal3(const Point3D *a, const Point3D *b, const Point3D *c, Point3D *out) {
    if (!out) return 0;
    *out = {0.0, 0.0, 0.0};
    if (!a || !b || !c) return 0;
    *out = cross3(sub3(*b, *a), sub3(*c, *a));
    return 1;
}

int point_distance3(const Point3D *a, double *distance, const Point3D *b) {
    if (!distance) return 0;
    *distance = 0.0;
    if (!a || !b) return 0;
    *distance = length_of3(sub3(*b, *a));
    return 1;
}

// ---------------------------------------------------------------------------
// Planar polygons in space.

int polygon_normal3(int count, const Point3D *vertices, Point3D *normal) {
    if (!normal) return 0;
    *normal = {0.0, 0.0, 0.0};
    if (!vertices || count < 3) return 0;
    // Tries the corner triangles (v_{i-1}, v_i, v_{i+1}) with wrap-around, i = count being
    // (v_{count-1}, v_0, v_1), and keeps the first with a non-null normal; for (0,0,0), (1,0,0),
    // (2,0,0), (2,1,0) the first triangle is collinear and the second gives (0,0,1).
    for (int i = 1; i <= count; ++i) {
        Point3D candidate;
        triangle_normal3(&vertices[i - 1], &vertices[i % count], &vertices[(i + 1) % count],
                         &candidate);
        if (normalize_vector3(&candidate)) {
            *normal = candidate;
            return 1;
        }
    }
    // Every corner triangle is degenerate, so the normal stays zeroed.
    return -2;
}

int compute_polygon_perimeter_3d(const Point3D *vertices, int count, double *length) {
    if (!length) return 0;
    *length = 0.0;
    if (!vertices || count < 3) return 0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        // The modulo adds the closing edge from the last vertex back to v_0.
        sum += length_of3(sub3(vertices[(i + 1) % count], vertices[i]));
    }
    *length = sum;
    return 1;
}

int compute_polygon_area_3d(const Point3D *normal, const Point3D *vertices, int count, double *area) {
    if (!area) return 0;
    *area = 0.0;
    if (!normal || !vertices || count <= 2) return 0;
    Point3D unit = *normal;
    if (!normalize_vector3(&unit)) return -1;
    double sum = 0.0;
    // Fan from v_0: each cross product is twice the area vector of triangle (v_0, v_{k-1}, v_k),
    // and its component along the unit normal carries the sign; for the unit square (0,0,0),
    // (1,0,0), (1,1,0), (0,1,0) with normal (0,0,1) both terms are 1, so the area is 0.5 * 2 = 1.
    for (int k = 2; k < count; ++k) {
        Point3D c = cross3(sub3(vertices[0], vertices[k - 1]), sub3(vertices[0], vertices[k]));
        sum += dot3(unit, c);
    }
    *area = 0.5 * sum;
    return 1;
}

// Frame of a polygon's plane: origin v_0, first axis along the first non-null
// v_i - v_0, second axis normal x first axis. 1, -4 no first axis, -5 null
// second axis.
struct PlaneFrame {
    Point3D origin;
    Point3D axis1;
    Point3D axis2;
};

// The first axis points to the first vertex that differs from v_0 and the second is perpendicular
// to it through the cross product, so the frame is orthonormal; a normal along the first axis
// makes the cross null and gives -5. Counter-clockwise in plane coordinates is counter-clockwise
// seen from the side the normal points to.
static int build_plane_frame(int count, const Point3D *vertices, const Point3D &normal,
                             PlaneFrame *frame) {
    frame->origin = vertices[0];
    bool found = false;
    for (int i = 1; i < count && !found; ++i) {
        frame->axis1 = sub3(vertices[i], vertices[0]);
        found = normalize_vector3(&frame->axis1) == 1;
    }
    if (!found) return -4;
    frame->axis2 = cross3(normal, frame->axis1);
    if (!normalize_vector3(&frame->axis2)) return -5;
    return 1;
}

// Plane coordinates are the offsets along the two axes; a point off the plane loses its offset
// along the normal, so from_plane(to_plane(x)) is the foot of x on the plane.
static Point2D to_plane(const PlaneFrame &frame, const Point3D &x) {
    Point3D d = sub3(x, frame.origin);
    return {dot3(d, frame.axis1), dot3(d, frame.axis2)};
}

static Point3D from_plane(const PlaneFrame &frame, const Point2D &p) {
    return add3(frame.origin, add3(scale3(frame.axis1, p.x), scale3(frame.axis2, p.y)));
}

// Projects the vertices into plane coordinates, into `stack` when they fit;
// null when memory runs out. Free with release_projection.
static Point2D *project_to_plane(const PlaneFrame &frame, const Point3D *vertices, int count,
                                 Point2D *stack) {
    Point2D *buffer = stack;
    // Up to 32 vertices go into the caller's stack array; a larger polygon takes a heap block,
    // which release_projection tells apart by comparing the pointer with the stack array.
    if (count > STACK_VERTEX_COUNT) {
        buffer = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * (size_t)count));
        if (!buffer) return nullptr;
    }
    for (int i = 0; i < count; ++i) buffer[i] = to_plane(frame, vertices[i]);
    return buffer;
}

static void release_projection(Point2D *buffer, Point2D *stack) {
    if (buffer != stack) release_block(buffer);
}

// ---------------------------------------------------------------------------
// Triangulation, through the planar subdivision in the polygon's plane.

struct FacetCollector {
    PlaneFrame frame;
    FacetTriangle *items;
    int count;
    int capacity;
    int error;
};

// Lifts one triangle of the map into space and appends it; grows by 32
// records. Only constraint edges (code 1) are outline; border edges (code 3)
// are not.
static int append_facet_triangle(const MapTriangle *triangle, void *context) {
    // Returns 0 and sets the collector's error on a missing triangle or a failed growth;
    // fill_map_with_outline checks that flag after the enumeration.
    FacetCollector *collector = static_cast<FacetCollector *>(context);
    if (!collector) return 0;
    if (!triangle) {
        collector->error = 1;
        return 0;
    }
    // Capacity grows in steps of 32: the 33rd triangle moves a block of 32 records to one of 64.
    // When growth fails, items is not replaced.
    if (collector->count == collector->capacity) {
        int grown = collector->count + 32;
        FacetTriangle *block = static_cast<FacetTriangle *>(
            reallocate_block(sizeof(FacetTriangle) * (size_t)grown, collector->items));
        if (!block) {
            collector->error = 1;
            return 0;
        }
        collector->items = block;
        collector->capacity = grown;
    }
    FacetTriangle &out = collector->items[collector->count++];
    for (int i = 0; i < 3; ++i) {
        out.corner[i] = from_plane(collector->frame, triangle->corner[i]);
        out.outline[i] = triangle->edge_code[i] == 1 ? 1 : 0;
    }
    return 1;
}

// Fills the started map with the outline (from the last vertex to vertex 0
// first, then each vertex to the next), labels it even-odd and collects its
// inside triangles. 1, or 0 for any failure of the map or the collector.
static int fill_map_with_outline(PlanarMap *map, const Point2D *p, int n,
                                 FacetCollector *collector) {
    // i = 0 inserts the closing segment p[n-1] -> p[0] first, so the outline goes in as a closed
    // ring; any insertion result other than 1 stops the fill.
    for (int i = 0; i < n; ++i) {
        const Point2D &from = p[(i + n - 1) % n];
        const Point2D &to = p[i];
        if (insert_map_segment(from.x, from.y, to.x, to.y, map) != 1) return 0;
    }
    if (label_faces_by_parity(map) != 1) return 0;
    // A negative enumeration result is a failure; the collector's error flag also catches callback
    // failures that the enumeration may not report.
    if (enumerate_map_triangles(map, append_facet_triangle, collector) < 0) return 0;
    return collector->error ? 0 : 1;
}

int triangulate_polygon_3d(int count, const Point3D *vertices, const Point3D *normal,
                           int *triangle_count, FacetTriangle **triangles) {
    if (triangle_count) *triangle_count = 0;
    if (triangles) *triangles = nullptr;
    // Outputs are cleared first, so every failing return leaves 0 triangles and a null pointer.
    if (!vertices || !normal || !triangle_count || !triangles || count <= 2) return 0;

    // Zero-initialised: no items, count and capacity 0, no error, so the first append grows the
    // block.
    FacetCollector collector = {};
    if (build_plane_frame(count, vertices, *normal, &collector.frame) != 1) return 0;
    Point2D stack[STACK_VERTEX_COUNT];
    Point2D *projected = project_to_plane(collector.frame, vertices, count, stack);
    if (!projected) return 0;

    // The map's start rectangle: the outline's box grown by 1 on every side.
    // A coordinate that is not finite cannot be located in a map.
    int ok = 1;
    Point2D low = projected[0], high = projected[0];
    // The scan stops at the first non-finite coordinate, which sets ok to 0 so that no map is
    // made; otherwise low and high end as the outline's bounding box.
    for (int i = 0; i < count && ok; ++i) {
        const Point2D &q = projected[i];
        ok = isfinite(q.x) && isfinite(q.y);
        if (q.x < low.x) low.x = q.x;
        if (q.y < low.y) low.y = q.y;
        if (q.x > high.x) high.x = q.x;
        if (q.y > high.y) high.y = q.y;
    }
    PlanarMap *map = ok ? new_planar_map() : nullptr;
    // The margin of 1 keeps the outline off the start rectangle's border, for coordinates small
    // enough that adding 1 changes them.
    ok = map && start_planar_map(map, low.x - 1.0, low.y - 1.0, high.x + 1.0, high.y + 1.0) == 1 &&
         fill_map_with_outline(map, projected, count, &collector);
    free_planar_map(map);
    release_projection(projected, stack);
    // On failure the triangles gathered so far are freed and the outputs stay cleared.
    if (!ok) {
        release_block(collector.items);
        return 0;
    }
    *triangle_count = collector.count;
    *triangles = collector.items;
    return 1;
}

// ---------------------------------------------------------------------------
// Projections.

int project_point_on_line_3d(const Point3D *x, const Point3D *b, Point3D *foot, double *t,
                             const Point3D *a) {
    if (foot) *foot = {0.0, 0.0, 0.0};
    if (t) *t = 0.0;
    if (!x || !b || !foot || !t || !a) return 0;
    // t = ((X - A) . d) / |d|^2 with no clamping to 0..1: A = (0,0,0), B = (2,0,0) and X = (1,5,0)
    // give t = 2 / 4 = 0.5 and the foot (1,0,0).
    Point3D d = sub3(*b, *a);
    double length2 = dot3(d, d);
    if (length2 == 0.0) return -1;
    *t = dot3(sub3(*x, *a), d) / length2;
    *foot = add3(*a, scale3(d, *t));
    return 1;
}

int project_point_on_plane(const Point3D *normal, const Point3D *plane_point, const Point3D *x,
                           Point3D *foot) {
    if (foot) *foot = {0.0, 0.0, 0.0};
    if (!normal || !plane_point || !x || !foot) return 0;
    Point3D unit = *normal;
    if (!normalize_vector3(&unit)) return -1;
    *foot = sub3(*x, scale3(unit, dot3(sub3(*x, *plane_point), unit)));
    return 1;
}

// ---------------------------------------------------------------------------
// Line tests.

int intersect_line_plane_3d(const Point3D *a, double *t, const Point3D *b, Point3D *point,
                            const Point3D *plane_point, const Point3D *normal) {
    if (t) *t = 0.0;
    if (point) *point = {0.0, 0.0, 0.0};
    if (!a || !t || !b || !point || !plane_point || !normal) return LINE_PLANE_MISSING_ARGUMENT;
    Point3D d = sub3(*b, *a);
    // g is the rate at which the signed plane offset changes along the line, and offset is its
    // value at A; both are scaled by |normal|, which cancels in t. A = (0,0,2), B = (0,0,0) and
    // the plane z = 0 with normal (0,0,1) give g = -2, offset 2, t = 1 and the point (0,0,0).
    double g = dot3(d, *normal);
    double offset = dot3(sub3(*a, *plane_point), *normal);
    // Exactly parallel: A = B is checked before a null normal, and only an offset of exactly 0
    // puts the line in the plane.
    if (g == 0.0) {
        if (same_point3(*a, *b)) return LINE_PLANE_NULL_LINE;
        if (is_null3(*normal)) return LINE_PLANE_NULL_NORMAL;
        return offset != 0.0 ? 0 : LINE_PLANE_IN_PLANE;
    }
    *t = -offset / g;
    *point = add3(*a, scale3(d, *t));
    return 1;
}

int intersect_line_disc(const Point3D *b, const Point3D *normal, const Point3D *a,
                        const Point3D *centre, double *t, Point3D *point, double radius) {
    if (!b || !normal || !a || !centre || !t || !point) return -1;
    if (radius < 0.0) return -2;
    double hit_t;
    Point3D hit;
    int code = intersect_line_plane_3d(a, &hit_t, b, &hit, centre, normal);
    // Every negative plane code, the in-plane case included, becomes -3 here, and a miss leaves t
    // and point as the caller had them.
    if (code < 0) return -3;
    if (code == 0) return 0;
    Point3D offset = sub3(hit, *centre);
    // Squared distances are compared, so a hit exactly on the rim counts: radius 2 and a hit at
    // distance 2 give 4 > 4, which is false.
    if (dot3(offset, offset) > radius * radius) return 0;
    *t = hit_t;
    *point = hit;
    return 1;
}

int intersect_line_polygon_3d(const Point3D *b, const Point3D *a, int count,
                              const Point3D *vertices, const Point3D *normal, int convex,
                              double *t, Point3D *point, double *distance) {
    if (distance) *distance = 0.0;
    if (!b || !a || !vertices || !normal || !t || !point || count <= 2) return -1;
    double hit_t;
    Point3D hit;
    // The plane runs through the first vertex. t and point are zeroed after the call, so every
    // return below except a hit leaves them zero.
    int code = intersect_line_plane_3d(a, &hit_t, b, &hit, &vertices[0], normal);
    *t = 0.0;
    *point = {0.0, 0.0, 0.0};
    if (code < 0) return -2;
    if (code == 0) return 0;

    PlaneFrame frame;
    code = build_plane_frame(count, vertices, *normal, &frame);
    // A frame failure passes its -4 or -5 on unchanged.
    if (code != 1) return code;
    Point2D stack[STACK_VERTEX_COUNT];
    Point2D *projected = project_to_plane(frame, vertices, count, stack);
    if (!projected) return -6;
    Point2D x = to_plane(frame, hit);
    int inside = 0;
    double outline_distance = 0.0;
    double outline_u = 0.0;
    int result = test_point_in_polygon(&x, projected, count, convex ? 1 : 0, &inside) == 1 ? 1 : -7;
    // The outline distance is computed only when the caller asked for it and the hit is inside; if
    // that computation fails, the answer also becomes -7.
    if (result == 1 && inside && distance &&
        project_point_on_polygon_outline(projected, count, &x, nullptr, &outline_u,
                                         &outline_distance) != 1)
        result = -7;
    // The projection is released before any of the remaining returns.
    release_projection(projected, stack);
    if (result != 1) return result;
    if (!inside) return 0;
    *t = hit_t;
    *point = hit;
    if (distance) *distance = outline_distance;
    return 1;
}

static void clear_quadric_outputs(Point3D *points, double *params) {
    for (int i = 0; i < 2; ++i) {
        points[i] = {0.0, 0.0, 0.0};
        params[i] = 0.0;
    }
}

// Sorts the roots ascending and writes their points A + t D.
static int store_line_roots(int count, double *roots, const Point3D &a, const Point3D &d,
                            double *params, Point3D *points) {
    // Two roots are swapped into ascending order, so params[0] holds the smaller parameter along
    // A->B.
    if (count == 2 && roots[1] < roots[0]) {
        double swap = roots[0];
        roots[0] = roots[1];
        roots[1] = swap;
    }
    for (int i = 0; i < count; ++i) {
        params[i] = roots[i];
        points[i] = add3(a, scale3(d, roots[i]));
    }
    return count;
}

int intersect_line_sphere(Point3D *points, double radius, double *params, const Point3D *centre,
                          const Point3D *b, const Point3D *a) {
    if (!points || !params || !centre || !b || !a) return -1;
    // Cleared before the checks below, so these failures answer with zeroed outputs; a missing
    // pointer returns before anything is written.
    clear_quadric_outputs(points, params);
    if (radius < 0.0) return -2;
    if (same_point3(*a, *b)) return -3;
    Point3D d = sub3(*b, *a);
    Point3D w = sub3(*centre, *a);
    double roots[2];
    // From |A + t d - C|^2 = r^2 with w = C - A: A = (-2,0,0), B = (2,0,0) and the unit sphere at
    // the origin give 16t^2 - 16t + 3 = 0, with roots 0.25 and 0.75 and the points (-1,0,0) and
    // (1,0,0).
    int count = solve_quadratic(dot3(d, d), -2.0 * dot3(d, w), dot3(w, w) - radius * radius,
                                      roots);
    // A root count outside 0..2 is taken as a solver failure.
    if (count < 0 || count > 2) return -4;
    return store_line_roots(count, roots, *a, d, params, points);
}

int intersect_line_cylinder(const Point3D *axis_end, Point3D *points, double radius,
                            double *params, const Point3D *axis_start, const Point3D *b,
                            const Point3D *a) {
    if (!axis_end || !points || !params || !axis_start || !b || !a) return -1;
    clear_quadric_outputs(points, params);
    if (radius < 0.0) return -2;
    if (same_point3(*a, *b)) return -3;
    if (same_point3(*axis_start, *axis_end)) return -4;
    Point3D d = sub3(*b, *a);
    Point3D e = sub3(*axis_end, *axis_start);
    Point3D w = sub3(*a, *axis_start);
    double ee = dot3(e, e);
    double de = dot3(d, e);
    double we = dot3(w, e);
    double roots[2];
    // The squared distance to the axis is |w + t d|^2 minus the squared component of w + t d along
    // e; setting it equal to r^2 and ordering the terms in t gives these coefficients.
    int count = solve_quadratic(dot3(d, d) - de * de / ee,
                                      2.0 * (dot3(w, d) - we * de / ee),
                                      dot3(w, w) - we * we / ee - radius * radius, roots);
    if (count < 0 || count > 2) return -5;
    return store_line_roots(count, roots, *a, d, params, points);
}

int intersect_line_cone(const Point3D *apex, const Point3D *b, double *params, Point3D *points,
                        double radius, const Point3D *base_centre, const Point3D *a) {
    if (!apex || !b || !params || !points || !base_centre || !a) return -1;
    clear_quadric_outputs(points, params);
    if (radius < 0.0) return -2;
    if (same_point3(*a, *b)) return -3;
    if (same_point3(*apex, *base_centre)) return -4;
    Point3D axis = sub3(*apex, *base_centre);
    double h = dot3(axis, axis);
    Point3D d = sub3(*b, *a);
    Point3D w = sub3(*a, *base_centre);
    double r2 = radius * radius;
    // h is the squared axis length. A point P lies on the cone when its distance to the axis is
    // r|1 - u|, with u = (P - C) . axis / h, so the radius is r at the base centre, 0 at the apex
    // and r again at u = 2; multiplying the squared equation by h gives the coefficients below
    // with k = 1 + r^2/h.
    double k = 1.0 + r2 / h;
    double hd = dot3(axis, d);
    double wh = dot3(w, axis);
    double roots[2];
    int count = solve_quadratic(k * hd * hd - dot3(d, d) * h,
                                      2.0 * (k * wh * hd - r2 * hd - h * dot3(d, w)),
                                      h * (r2 - dot3(w, w)) + k * wh * wh - 2.0 * r2 * wh, roots);
    if (count < 0 || count > 2) return -5;
    if (count == 0) {
        // A line through the apex outside the cone meets it only there.
        Point3D foot;
        double t;
        if (project_point_on_line_3d(apex, b, &foot, &t, a) != 1) return 0;
        Point3D off = sub3(foot, *apex);
        // The apex must lie within GEOMETRY_EPSILON of the line; the answer is then a single
        // intersection at the apex's foot on the line.
        if (sqrt(dot3(off, off)) > GEOMETRY_EPSILON) return 0;
        params[0] = t;
        points[0] = foot;
        return 1;
    }
    return store_line_roots(count, roots, *a, d, params, points);
}

// ---------------------------------------------------------------------------
// Parents of cylinders and cones.

int check_circle_and_number_parents(FigureObject *const *parents) {
    // Missing parents answer 0 before any type query.
    if (!parents || !parents[0] || !parents[1]) return 0;
    return is_circle_object(parents[0]) && !is_arc_object(parents[0]) &&
                   is_number_object(parents[1])
               ? 1
               : 0;
}
