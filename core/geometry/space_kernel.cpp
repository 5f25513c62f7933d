// The vector library of space and the ray tests of the solids (see
// space_kernel.h). Nothing here keeps state; every buffer beyond 32 projected
// vertices comes from the core allocator and is freed before returning.
#include "core/geometry/space_kernel.h"

#include "core/model/core_memory.h"

#include <math.h>
#include <stdlib.h>

// Polygons up to this many vertices are projected into a stack buffer.
static const int STACK_VERTEX_COUNT = 32;
// The quadratic solver's zero and its stand-in for a root at infinity.
static const double SOLVER_ZERO = 1e-100;
static const double SOLVER_INFINITY = 1e100;

static Point3D sub3(const Point3D &a, const Point3D &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static Point3D add3(const Point3D &a, const Point3D &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static Point3D scale3(const Point3D &a, double s) { return {a.x * s, a.y * s, a.z * s}; }
static double dot3(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Point3D cross3(const Point3D &a, const Point3D &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static bool same_point3(const Point3D &a, const Point3D &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
static bool is_null3(const Point3D &a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }
static double cross2(const Point2D &a, const Point2D &b) { return a.x * b.y - a.y * b.x; }

// ---------------------------------------------------------------------------
// Plane helpers. They follow the plane kernel's contracts (even-odd inside
// test, nearest point of an outline, real roots of a quadratic) and stand in
// for them here so that this file depends only on the value types.

// Even-odd test of X against the closed outline v; with stop_after_two the
// walk ends after the second spanning edge (the caller knows v is convex).
static int outline_contains_point(const Point2D *x, const Point2D *v, int n, int stop_after_two,
                                  int *inside) {
    if (inside) *inside = 0;
    if (!x || !v || !inside || n <= 2) return 0;
    int result = 0;
    int spanning = 0;
    const Point2D *p = &v[n - 1];
    for (int k = 0; k < n; ++k) {
        const Point2D *q = &v[k];
        bool p_above = p->y >= x->y;
        bool q_above = q->y >= x->y;
        if (p_above != q_above) {
            bool p_right = p->x >= x->x;
            bool q_right = q->x >= x->x;
            if (p_right != q_right) {
                if (x->x <= q->x - (q->y - x->y) * (p->x - q->x) / (p->y - q->y)) result = !result;
            } else if (x->x <= p->x) {
                result = !result;
            }
            if (stop_after_two && ++spanning == 2) break;
        }
        p = q;
    }
    *inside = result;
    return 1;
}

// Distance from X to the nearest point of the closed outline v; the first
// edge wins a tie. 0 on a missing argument, -2 when no edge gives a candidate.
static int outline_distance_to_point(const Point2D *v, int n, const Point2D *x, double *distance) {
    if (distance) *distance = 0.0;
    if (!v || !x || !distance) return 0;
    if (n <= 0) return -2;
    bool found = false;
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        const Point2D &a = v[i];
        const Point2D &b = v[(i + 1) % n];
        Point2D d = {b.x - a.x, b.y - a.y};
        double length2 = d.x * d.x + d.y * d.y;
        Point2D candidate = a;
        if (length2 != 0.0) {
            double f = ((x->x - a.x) * d.x + (x->y - a.y) * d.y) / length2;
            if (f >= 1.0) continue;
            if (f > 0.0) candidate = {a.x + f * d.x, a.y + f * d.y};
        }
        double dist = hypot(x->x - candidate.x, x->y - candidate.y);
        if (!found || dist < best) {
            best = dist;
            found = true;
        }
    }
    if (!found) return -2;
    *distance = best;
    return 1;
}

static double solver_quotient(double numerator, double denominator) {
    return fabs(denominator) < SOLVER_ZERO ? SOLVER_INFINITY : numerator / denominator;
}

// Real roots of a t^2 + b t + c = 0 in the solver's fixed order (a double
// root once, no sorting); answers the count.
static int solve_quadratic_roots(double a, double b, double c, double *roots) {
    if (!roots) return 0;
    bool a_zero = fabs(a) < SOLVER_ZERO;
    bool b_zero = fabs(b) < SOLVER_ZERO;
    bool c_zero = fabs(c) < SOLVER_ZERO;
    if (a_zero) {
        if (b_zero) return 0;
        roots[0] = solver_quotient(-c, b);
        return 1;
    }
    if (!b_zero && !c_zero) {
        if (0.0863 * b * b > fabs(a * c)) {
            // Small product against the linear term: Newton on t^2 + t + m.
            double m = a * c / (b * b);
            double t = -m;
            for (int i = 0; i < 3; ++i) t = (t * t - m) / (2.0 * t + 1.0);
            double u = b * t;
            roots[0] = solver_quotient(c, u);
            roots[1] = solver_quotient(u, a);
            return 2;
        }
        double d = 0.25 * b * b - a * c;
        if (d < -SOLVER_ZERO) return 0;
        if (d < SOLVER_ZERO) {
            roots[0] = solver_quotient(-b / 2.0, a);
            return 1;
        }
        double s = sqrt(d);
        double v = -b / 2.0 - s;
        double w = -b / 2.0 + s;
        roots[0] = fabs(w) <= fabs(a) ? solver_quotient(v, a) : solver_quotient(c, w);
        roots[1] = fabs(v) <= fabs(a) ? solver_quotient(w, a) : solver_quotient(c, v);
        return 2;
    }
    if (!b_zero) {
        roots[0] = 0.0;
        roots[1] = solver_quotient(-b, a);
        return 2;
    }
    if (!c_zero) {
        double q = solver_quotient(-c, a);
        if (q < 0.0) return 0;
        double s = sqrt(q);
        roots[0] = -s;
        roots[1] = s;
        return 2;
    }
    roots[0] = 0.0;
    return 1;
}

// ---------------------------------------------------------------------------
// Vectors.

int normalize_vector3(Point3D *vector) {
    if (!vector) return 0;
    double length = sqrt(dot3(*vector, *vector));
    if (length == 0.0) return 0;
    vector->x /= length;
    vector->y /= length;
    vector->z /= length;
    return 1;
}

int vector3_length(const Point3D *vector, double *length) {
    if (!length) return 0;
    *length = 0.0;
    if (!vector) return 0;
    *length = sqrt(dot3(*vector, *vector));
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
    Point3D d = sub3(*b, *a);
    *distance = sqrt(dot3(d, d));
    return 1;
}

// ---------------------------------------------------------------------------
// Planar polygons in space.

int polygon_normal3(int count, const Point3D *vertices, Point3D *normal) {
    if (!normal) return 0;
    *normal = {0.0, 0.0, 0.0};
    if (!vertices || count < 3) return 0;
    for (int i = 1; i <= count; ++i) {
        Point3D candidate;
        triangle_normal3(&vertices[i - 1], &vertices[i % count], &vertices[(i + 1) % count],
                         &candidate);
        if (normalize_vector3(&candidate)) {
            *normal = candidate;
            return 1;
        }
    }
    return -2;
}

int compute_polygon_perimeter_3d(const Point3D *vertices, int count, double *length) {
    if (!length) return 0;
    *length = 0.0;
    if (!vertices || count < 3) return 0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        Point3D d = sub3(vertices[(i + 1) % count], vertices[i]);
        sum += sqrt(dot3(d, d));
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
// Triangulation. The outline is cut by the horizontals through its vertices
// and self-crossings into slabs; within a slab the crossing edges, sorted by
// x, bound the inside trapezoids pairwise (even-odd). The bottom and top sides
// of a trapezoid are split at the outline vertices lying on them, so that
// neighbouring triangles meet corner to corner and every side piece is either
// wholly outline or wholly inner; the trapezoid is then zipped into
// counter-clockwise triangles between its bottom and top chains.

// One triangle in plane coordinates; edge_code[i] (edge from corner i to
// corner i + 1) is 1 on the outline, 0 inside.
struct PlaneTriangle {
    Point2D corner[3];
    int edge_code[3];
};

typedef int (*PlaneTriangleSink)(const PlaneTriangle *triangle, void *context);

struct SlabEdge {
    Point2D low;   // end with the smaller y
    Point2D high;  // end with the larger y
};

struct SlabCrossing {
    double mid_x;
    double low_x;
    double high_x;
};

// Scratch of one triangulation: the outline's vertices sorted by height, its
// horizontal edges (low = left end), the size tolerance and the two chains of
// the trapezoid being cut (room for every vertex plus two ends).
struct SlabScratch {
    const Point2D *by_height;
    int count;
    const SlabEdge *flat;
    int flat_count;
    double tolerance;
    double *bottom;
    double *top;
    PlaneTriangleSink sink;
    void *context;
};

static int compare_doubles(const void *a, const void *b) {
    double x = *static_cast<const double *>(a);
    double y = *static_cast<const double *>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

static int compare_crossings(const void *a, const void *b) {
    double x = static_cast<const SlabCrossing *>(a)->mid_x;
    double y = static_cast<const SlabCrossing *>(b)->mid_x;
    return x < y ? -1 : (x > y ? 1 : 0);
}

static double slab_edge_x(const SlabEdge &e, double y) {
    if (y <= e.low.y) return e.low.x;
    if (y >= e.high.y) return e.high.x;
    return e.low.x + (y - e.low.y) * (e.high.x - e.low.x) / (e.high.y - e.low.y);
}

static int append_level(double **levels, int *count, int *capacity, double y) {
    if (*count == *capacity) {
        int grown = *capacity + 64;
        double *block = static_cast<double *>(reallocate_block(sizeof(double) * (size_t)grown, *levels));
        if (!block) return 0;
        *levels = block;
        *capacity = grown;
    }
    (*levels)[(*count)++] = y;
    return 1;
}

// 1 when an odd number of the outline's horizontal edges at height y cover the
// open interval around x: that piece of a trapezoid side lies on the outline.
static int on_horizontal_outline(const SlabScratch &s, double y, double x) {
    int covered = 0;
    for (int i = 0; i < s.flat_count; ++i) {
        const SlabEdge &e = s.flat[i];
        if (fabs(e.low.y - y) <= s.tolerance && e.low.x < x && x < e.high.x) covered = !covered;
    }
    return covered;
}

// The side of a trapezoid at height y from left to right, split at the
// outline vertices strictly inside it; a side of no width is one point.
static int build_chain(const SlabScratch &s, double y, double left, double right, double *chain) {
    if (right - left <= s.tolerance) {
        chain[0] = 0.5 * (left + right);
        return 1;
    }
    int count = 0;
    chain[count++] = left;
    int lo = 0, hi = s.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (s.by_height[mid].y < y - s.tolerance) lo = mid + 1;
        else hi = mid;
    }
    for (int i = lo; i < s.count && s.by_height[i].y <= y + s.tolerance; ++i) {
        const Point2D &v = s.by_height[i];
        if (v.x > left + s.tolerance && v.x < right - s.tolerance) chain[count++] = v.x;
    }
    qsort(chain + 1, (size_t)(count - 1), sizeof(double), compare_doubles);
    chain[count++] = right;
    return count;
}

static int emit_trapezoid(const SlabScratch &s, double y0, double y1, double left0, double right0,
                          double left1, double right1) {
    int nb = build_chain(s, y0, left0, right0, s.bottom);
    int nt = build_chain(s, y1, left1, right1, s.top);
    if (nb == 1 && nt == 1) return 1;
    int i = 0, j = 0;
    while (i < nb - 1 || j < nt - 1) {
        PlaneTriangle t;
        Point2D b = {s.bottom[i], y0};
        Point2D top = {s.top[j], y1};
        int left_code = (i == 0 && j == 0) ? 1 : 0;
        bool advance_bottom = j == nt - 1 || (i < nb - 1 && s.bottom[i + 1] <= s.top[j + 1]);
        if (advance_bottom) {
            Point2D b_next = {s.bottom[i + 1], y0};
            int piece = on_horizontal_outline(s, y0, 0.5 * (b.x + b_next.x));
            int right_code = (i + 1 == nb - 1 && j == nt - 1) ? 1 : 0;
            t = {{b, b_next, top}, {piece, right_code, left_code}};
            ++i;
        } else {
            Point2D top_next = {s.top[j + 1], y1};
            int piece = on_horizontal_outline(s, y1, 0.5 * (top.x + top_next.x));
            int right_code = (i == nb - 1 && j + 1 == nt - 1) ? 1 : 0;
            t = {{b, top_next, top}, {right_code, piece, left_code}};
            ++j;
        }
        if (s.sink(&t, s.context) != 1) return 0;
    }
    return 1;
}

struct LevelIndex {
    double y;
    int index;
};

static int compare_level_indices(const void *a, const void *b) {
    return compare_doubles(&static_cast<const LevelIndex *>(a)->y, &static_cast<const LevelIndex *>(b)->y);
}

// Moves vertex heights that differ by at most the tolerance onto one height,
// so that nearly horizontal edges become exactly horizontal and every slab is
// thicker than the tolerance. by_height receives the snapped vertices sorted
// by height.
static int snap_vertex_heights(const Point2D *p, int n, double tolerance, Point2D *snapped,
                               Point2D *by_height) {
    LevelIndex *order = static_cast<LevelIndex *>(allocate_block(sizeof(LevelIndex) * (size_t)n));
    if (!order) return 0;
    for (int i = 0; i < n; ++i) {
        snapped[i] = p[i];
        order[i] = {p[i].y, i};
    }
    qsort(order, (size_t)n, sizeof(LevelIndex), compare_level_indices);
    double representative = order[0].y;
    for (int i = 0; i < n; ++i) {
        if (order[i].y - representative > tolerance) representative = order[i].y;
        snapped[order[i].index].y = representative;
        by_height[i] = snapped[order[i].index];
    }
    release_block(order);
    return 1;
}

static int triangulate_outline_even_odd(const Point2D *points, int n, PlaneTriangleSink sink,
                                        void *context) {
    double xmin = points[0].x, xmax = points[0].x, ymin = points[0].y, ymax = points[0].y;
    for (int i = 1; i < n; ++i) {
        if (points[i].x < xmin) xmin = points[i].x;
        if (points[i].x > xmax) xmax = points[i].x;
        if (points[i].y < ymin) ymin = points[i].y;
        if (points[i].y > ymax) ymax = points[i].y;
    }
    double extent = xmax - xmin > ymax - ymin ? xmax - xmin : ymax - ymin;
    double tolerance = 1e-12 * (extent > 1.0 ? extent : 1.0);

    int result = 0;
    int edge_count = 0, level_count = 0, level_capacity = 0;
    double *levels = nullptr;
    int flat_count = 0;
    Point2D *p = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * 2 * (size_t)n));
    SlabEdge *edges = static_cast<SlabEdge *>(allocate_block(sizeof(SlabEdge) * 2 * (size_t)n));
    SlabEdge *flat = edges ? edges + n : nullptr;
    SlabCrossing *crossings =
        static_cast<SlabCrossing *>(allocate_block(sizeof(SlabCrossing) * (size_t)n));
    double *chains = static_cast<double *>(allocate_block(sizeof(double) * 2 * (size_t)(n + 2)));
    SlabScratch scratch = {p ? p + n : nullptr, n, flat, 0, tolerance,
                           chains, chains ? chains + n + 2 : nullptr, sink, context};
    if (!p || !edges || !crossings || !chains ||
        !snap_vertex_heights(points, n, tolerance, p, p + n))
        goto done;

    for (int i = 0; i < n; ++i) {
        const Point2D &a = p[i];
        const Point2D &b = p[(i + 1) % n];
        if (!append_level(&levels, &level_count, &level_capacity, a.y)) goto done;
        if (a.y == b.y) {
            if (a.x != b.x) flat[flat_count++] = a.x < b.x ? SlabEdge{a, b} : SlabEdge{b, a};
            continue;
        }
        edges[edge_count++] = a.y < b.y ? SlabEdge{a, b} : SlabEdge{b, a};
    }
    scratch.flat_count = flat_count;
    // Self-crossings of the outline start new slabs.
    for (int i = 0; i < edge_count; ++i) {
        const SlabEdge &e = edges[i];
        Point2D d1 = {e.high.x - e.low.x, e.high.y - e.low.y};
        for (int k = i + 1; k < edge_count; ++k) {
            const SlabEdge &f = edges[k];
            if (f.low.y >= e.high.y || f.high.y <= e.low.y) continue;
            Point2D d2 = {f.high.x - f.low.x, f.high.y - f.low.y};
            double h = cross2(d1, d2);
            if (h == 0.0) continue;
            Point2D w = {f.low.x - e.low.x, f.low.y - e.low.y};
            double s = cross2(w, d2) / h;
            double u = cross2(w, d1) / h;
            if (s <= 0.0 || s >= 1.0 || u <= 0.0 || u >= 1.0) continue;
            if (!append_level(&levels, &level_count, &level_capacity, e.low.y + s * d1.y)) goto done;
        }
    }
    qsort(levels, (size_t)level_count, sizeof(double), compare_doubles);

    for (int j = 0; j + 1 < level_count;) {
        double y0 = levels[j];
        int next = j + 1;
        while (next < level_count && levels[next] - y0 <= tolerance) ++next;
        if (next >= level_count) break;
        double y1 = levels[next];
        double ym = 0.5 * (y0 + y1);
        int active = 0;
        for (int i = 0; i < edge_count; ++i) {
            const SlabEdge &e = edges[i];
            if (e.low.y < ym && ym < e.high.y)
                crossings[active++] = {slab_edge_x(e, ym), slab_edge_x(e, y0), slab_edge_x(e, y1)};
        }
        qsort(crossings, (size_t)active, sizeof(SlabCrossing), compare_crossings);
        for (int k = 0; k + 1 < active; k += 2) {
            const SlabCrossing &l = crossings[k];
            const SlabCrossing &r = crossings[k + 1];
            if (!emit_trapezoid(scratch, y0, y1, l.low_x, r.low_x, l.high_x, r.high_x)) goto done;
        }
        j = next;
    }
    result = 1;
done:
    release_block(p);
    release_block(edges);
    release_block(crossings);
    release_block(chains);
    release_block(levels);
    return result;
}

struct FacetCollector {
    PlaneFrame frame;
    FacetTriangle *items;
    int count;
    int capacity;
    int error;
};

// Lifts one plane triangle into space and appends it; grows by 32 records.
static int append_facet_triangle(const PlaneTriangle *triangle, void *context) {
    FacetCollector *collector = static_cast<FacetCollector *>(context);
    if (!collector) return 0;
    if (!triangle) {
        collector->error = 1;
        return 0;
    }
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

int triangulate_polygon_3d(int count, const Point3D *vertices, const Point3D *normal,
                           int *triangle_count, FacetTriangle **triangles) {
    if (triangle_count) *triangle_count = 0;
    if (triangles) *triangles = nullptr;
    if (!vertices || !normal || !triangle_count || !triangles || count <= 2) return 0;

    FacetCollector collector = {};
    if (build_plane_frame(count, vertices, *normal, &collector.frame) != 1) return 0;
    Point2D stack[STACK_VERTEX_COUNT];
    Point2D *projected = project_to_plane(collector.frame, vertices, count, stack);
    if (!projected) return 0;

    int ok = triangulate_outline_even_odd(projected, count, append_facet_triangle, &collector);
    release_projection(projected, stack);
    if (!ok || collector.error) {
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
    double g = dot3(d, *normal);
    double offset = dot3(sub3(*a, *plane_point), *normal);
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
    if (code < 0) return -3;
    if (code == 0) return 0;
    Point3D offset = sub3(hit, *centre);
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
    int code = intersect_line_plane_3d(a, &hit_t, b, &hit, &vertices[0], normal);
    *t = 0.0;
    *point = {0.0, 0.0, 0.0};
    if (code < 0) return -2;
    if (code == 0) return 0;

    PlaneFrame frame;
    code = build_plane_frame(count, vertices, *normal, &frame);
    if (code != 1) return code;
    Point2D stack[STACK_VERTEX_COUNT];
    Point2D *projected = project_to_plane(frame, vertices, count, stack);
    if (!projected) return -6;
    Point2D x = to_plane(frame, hit);
    int inside = 0;
    double outline_distance = 0.0;
    int result = outline_contains_point(&x, projected, count, convex ? 1 : 0, &inside) == 1 ? 1 : -7;
    if (result == 1 && inside && distance &&
        outline_distance_to_point(projected, count, &x, &outline_distance) != 1)
        result = -7;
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
    clear_quadric_outputs(points, params);
    if (radius < 0.0) return -2;
    if (same_point3(*a, *b)) return -3;
    Point3D d = sub3(*b, *a);
    Point3D w = sub3(*centre, *a);
    double roots[2];
    int count = solve_quadratic_roots(dot3(d, d), -2.0 * dot3(d, w), dot3(w, w) - radius * radius,
                                      roots);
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
    int count = solve_quadratic_roots(dot3(d, d) - de * de / ee,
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
    double k = 1.0 + r2 / h;
    double hd = dot3(axis, d);
    double wh = dot3(w, axis);
    double roots[2];
    int count = solve_quadratic_roots(k * hd * hd - dot3(d, d) * h,
                                      2.0 * (k * wh * hd - r2 * hd - h * dot3(d, w)),
                                      h * (r2 - dot3(w, w)) + k * wh * wh - 2.0 * r2 * wh, roots);
    if (count < 0 || count > 2) return -5;
    if (count == 0) {
        // A line through the apex outside the cone meets it only there.
        Point3D foot;
        double t;
        if (project_point_on_line_3d(apex, b, &foot, &t, a) != 1) return 0;
        Point3D off = sub3(foot, *apex);
        if (sqrt(dot3(off, off)) > GEOMETRY_EPSILON) return 0;
        params[0] = t;
        points[0] = foot;
        return 1;
    }
    return store_line_roots(count, roots, *a, d, params, points);
}
