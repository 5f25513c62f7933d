// Number payloads and accessors (see number_objects.h).
#include "core/objects/number_objects.h"

#include "core/base/geometry_types.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/space_kernel.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calc_expression.h"
#include "core/objects/calculator_object.h"
#include "core/objects/expression_objects.h"
#include "core/objects/object_property_texts.h"
#include "core/objects/text_payloads.h"
#include "core/base/c_locale_numbers.h"
#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/facets.h"
#include "core/geometry/groups.h"
#include "core/geometry/nets.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/base/property_list.h"
#include "core/objects/mcq_questions.h"

#include <stdlib.h>
#include <string.h>

#include <math.h>

// Only the three kinds owned here get a size; every other kind, including the macro-instance
// number, the text zone and the slider, gets 0.
int get_number_payload_size(int kind) {
    switch (kind) {
    case KIND_NUMBER_FREE: return static_cast<int>(sizeof(FreeNumberData));
    case KIND_NUMBER_FREE_SYMBOLIC: return static_cast<int>(sizeof(SymbolicNumberData));
    case KIND_NUMBER_BUILT: return static_cast<int>(sizeof(BuiltNumberData));
    default: return 0;
    }
}

// Macro-instance numbers, text zones and sliders carry a NumberValue too. A text zone gives its
// value only when it holds one, and otherwise gives none like any other kind.
NumberValue *get_number_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_NUMBER_FREE:
        return &static_cast<FreeNumberData *>(get_object_payload(object))->value;
    case KIND_NUMBER_FREE_SYMBOLIC:
        return &static_cast<SymbolicNumberData *>(get_object_payload(object))->value;
    case KIND_NUMBER_BUILT:
        return &static_cast<BuiltNumberData *>(get_object_payload(object))->value;
    case KIND_MACRO_INSTANCE_NUMBER:
        return &static_cast<MacroInstanceNumberData *>(get_object_payload(object))->value;
    case KIND_TEXT_FREE_TEXT_ZONE: {
        TextZoneData *zone = get_text_zone_data(object);
        return zone->has_value ? &zone->value : nullptr;
    }
    case KIND_SLIDER:
        return &get_slider_data(object)->value;
    default:
        return nullptr;
    }
}

// A value that is not finite becomes the infinite or indeterminate state, so
// that nothing built on the number takes it for defined.
static void store_settled_value(const NumberValue *value, NumberValue *target) {
    *target = *value;
    // NaN becomes the indeterminate state with value 0, and plus or minus infinity becomes the
    // infinite state clamped to plus or minus GEOMETRY_INFINITY with its sign kept. Finite values,
    // and every other field, are stored exactly as given.
    if (isnan(value->value)) {
        target->value = 0;
        target->state = NUMBER_INDETERMINATE;
    } else if (isinf(value->value)) {
        target->value = value->value > 0 ? GEOMETRY_INFINITY : -GEOMETRY_INFINITY;
        target->state = NUMBER_INFINITE;
    }
}

// Only a free number is accepted; a symbolic number passed here returns 0 and keeps its value.
int store_free_number_value(FigureObject *object, const NumberValue *value) {
    if (!object || !value || object->kind != KIND_NUMBER_FREE) return 0;
    store_settled_value(value, get_number_data(object));
    return 1;
}

int store_symbolic_number_value(FigureObject *object, const NumberValue *value) {
    if (!object || !value || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return 0;
    store_settled_value(value, get_number_data(object));
    return 1;
}

// Both free kinds share this test: the number is defined only when its state is defined and its
// value is finite.
int evaluate_free_number(FigureObject *object) {
    if (!object || (object->kind != KIND_NUMBER_FREE && object->kind != KIND_NUMBER_FREE_SYMBOLIC)) return 0;
    const NumberValue *value = get_number_data(object);
    return value->state == NUMBER_DEFINED && isfinite(value->value) ? 1 : 0;
}

// The accepted codes run from the x coordinate to the copy of a number; anything else leaves the
// stored code alone.
int store_number_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_NUMBER_BUILT || build_code < BUILD_NUMBER_BUILT_COORDINATE_X ||
        build_code > BUILD_NUMBER_BUILT_COPY_OF_NUMBER)
        return 0;
    static_cast<BuiltNumberData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// The variable names of the expression joined by ","; none when it has none.
int join_variable_names(FigureObject *expression, char **out_text) {
    // For variables "x" and "y" this gives "x,y", with a comma appended before every name but the
    // first. A failed read or append releases what was joined and returns 0 with the text none. An
    // expression with no variables returns 1 with the text none.
    if (!out_text) return 0;
    *out_text = nullptr;
    int count = read_expression_variable_count(expression);
    for (int i = 0; i < count; ++i) {
        char *name = nullptr;
        int joined = read_expression_variable_name(expression, i, &name) &&
                     (i == 0 || append_string(",", out_text)) && append_string(name, out_text);
        release_block(name);
        if (!joined) {
            release_block(*out_text);
            *out_text = nullptr;
            return 0;
        }
    }
    return 1;
}

// For an expression result the facet is built from the expression's variable names first. When the
// first parent is not an expression, or the join fails, 0 is returned before the payload is
// touched.
int init_number_built(FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
    char *facet = nullptr;
    if (data->build_code == BUILD_NUMBER_BUILT_EXPRESSION_RESULT) {
        FigureObject *expression = object->parent_count > 0 && object->parents ? object->parents[0] : nullptr;
        if (!get_expression_data(expression) || !join_variable_names(expression, &facet)) return 0;
    }
    // The value is zeroed and free_number_data then releases the old facet, random sequence and
    // random state. The new facet is then the only text the payload owns, and it is none for build
    // codes other than the expression result.
    zero_block(sizeof data->value, &data->value);
    free_number_data(object);
    data->facet = facet;
    return 1;
}

int store_symbolic_number_name(FigureObject *object, const char *name) {
    // A missing or empty name is refused. The copy is made before the old name is released, so
    // running out of memory keeps the old name.
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC || !name || !*name) return 0;
    char *copy = duplicate_text(name);
    if (!copy) return 0;
    SymbolicNumberData *data = static_cast<SymbolicNumberData *>(get_object_payload(object));
    release_block(data->name);
    data->name = copy;
    return 1;
}

// When the number has no facet, the result is 1 with the text none. Otherwise the caller owns a
// fresh copy, and 0 is returned only for the wrong kind or a failed copy.
int read_number_facet(FigureObject *object, char **out_text) {
    if (!out_text) return 0;
    *out_text = nullptr;
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(object));
    if (!data->facet) return 1;
    *out_text = duplicate_text(data->facet);
    return *out_text ? 1 : 0;
}

// The new copy is made before the old facet is released, so a failed copy leaves the stored facet
// unchanged.
int store_number_facet(FigureObject *object, const char *text) {
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    char *copy = nullptr;
    if (!store_string_copy(text, &copy)) return 0;
    BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
    release_block(data->facet);
    data->facet = copy;
    return 1;
}

// Any object that is not null returns 1. Only symbolic and built numbers own text here, and their
// pointers are cleared so that none is left pointing at a released block.
int free_number_data(FigureObject *object) {
    if (!object) return 0;
    if (object->kind == KIND_NUMBER_FREE_SYMBOLIC) {
        SymbolicNumberData *data = static_cast<SymbolicNumberData *>(get_object_payload(object));
        release_block(data->name);
        data->name = nullptr;
    } else if (object->kind == KIND_NUMBER_BUILT) {
        BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
        release_block(data->facet);
        release_block(data->random_sequence);
        release_block(data->random_state);
        data->facet = nullptr;
        data->random_sequence = nullptr;
        data->random_state = nullptr;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The evaluator of built numbers: one measurement per build code.

static const double DEGREES_PER_RADIAN = 57.29577951308232;
// Within this band a difference or a value counts as zero: in the comparisons, in the boolean not,
// and in the test for a point on a circle.
static const double NUMBER_SIGN_BAND = 1e-8;

// An index past the parent count, or a missing parent array, gives none instead of reading outside
// the array.
static FigureObject *number_parent(FigureObject *object, int index) {
    if (!object->parents || index >= object->parent_count) return nullptr;
    return object->parents[index];
}

// Only point objects whose position can be queried give a position.
static int defined_point(FigureObject *object, Point2D *out) {
    return is_point_object(object) && query_point_position(object, out);
}

// A full circle (not an arc) that is defined.
static int defined_full_circle(FigureObject *object, CircleGeometry *out) {
    // An arc is refused even when it is defined, so distances, areas and inside tests only ever
    // meet complete circles.
    return is_circle_object(object) && is_object_defined(object) && read_circle_geometry(object, out) &&
           !out->is_arc;
}

static double distance_between(Point2D a, Point2D b) { return hypot(a.x - b.x, a.y - b.y); }

// Only true lines (not rays or segments) and full circles are measured, and a line whose two
// points lie closer than epsilon is refused. The line distance is the cross product over the
// length: for a=(0,0), b=(2,0) and p=(1,3) it is |2*3|/2 = 3.
static int distance_point_object(Point2D p, FigureObject *other, double *out) {
    if (is_line_or_ray(other)) {
        LineType type;
        Point2D a, b;
        if (!query_line_type(other, &type) || type != LINE_TYPE_LINE || !query_line_points(other, &a, &b))
            return 0;
        double length = distance_between(a, b);
        if (length < GEOMETRY_EPSILON) return 0;
        *out = fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        return 1;
    }
    CircleGeometry circle;
    if (!defined_full_circle(other, &circle)) return 0;
    double to_centre = distance_between(p, circle.centre);
    // A circle of radius 0 or less is measured as its centre. A point at the centre is the radius
    // away from every point of the circle, so it takes the radius rather than relying on a
    // direction that does not exist.
    if (circle.radius <= 0) *out = to_centre;
    else if (to_centre < GEOMETRY_EPSILON) *out = circle.radius;
    else *out = fabs(to_centre - circle.radius);
    return 1;
}

// Two points are measured directly, and a point and another object are measured in either order.
// When neither parent is a defined point, 0 is returned.
static int measure_distance(FigureObject *a, FigureObject *b, double *out) {
    Point2D p, q;
    int a_point = defined_point(a, &p), b_point = defined_point(b, &q);
    if (a_point && b_point) {
        *out = distance_between(p, q);
        return 1;
    }
    if (a_point) return distance_point_object(p, b, out);
    if (b_point) return distance_point_object(q, a, out);
    return 0;
}

// Far from the origin the products of the coordinates swamp their
// differences (a square a metre wide a hundred kilometres away measured 0),
// so an outline lying more than four times its size away is summed about its
// first vertex; nearer outlines keep the sum about the origin.
static double shoelace_area(const Point2D *v, int n) {
    // The bounding box gives the outline's size. For example, a square 1 wide whose first vertex
    // is at (100000, 0) has 100000 > 4 * 1, so the sum is taken about that vertex.
    Point2D low = v[0], high = v[0];
    for (int i = 1; i < n; ++i) {
        low.x = fmin(low.x, v[i].x), low.y = fmin(low.y, v[i].y);
        high.x = fmax(high.x, v[i].x), high.y = fmax(high.y, v[i].y);
    }
    double size = fmax(high.x - low.x, high.y - low.y);
    Point2D origin = {0, 0};
    if (fmax(fabs(v[0].x), fabs(v[0].y)) > 4 * size) origin = v[0];
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        Point2D a = {v[i].x - origin.x, v[i].y - origin.y};
        Point2D b = {v[(i + 1) % n].x - origin.x, v[(i + 1) % n].y - origin.y};
        sum += a.x * b.y - b.x * a.y;
    }
    // The absolute value makes the area the same for clockwise and counter-clockwise outlines.
    return fabs(sum) / 2;
}

// The sign tests are strict, so only proper crossings count. A touch or a collinear overlap gives
// 0 here and is left to point_on_segment.
static int segments_cross(Point2D a, Point2D b, Point2D c, Point2D d) {
    double d1 = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    double d2 = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    double d3 = (d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x);
    double d4 = (d.x - c.x) * (b.y - c.y) - (d.y - c.y) * (b.x - c.x);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether c lies on the segment ab, ends included.
static int point_on_segment(Point2D a, Point2D b, Point2D c) {
    // The collinearity test is exact, with no tolerance: a vertex a rounding error off an edge
    // does not count as touching it.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) != 0) return 0;
    return fmin(a.x, b.x) <= c.x && c.x <= fmax(a.x, b.x) && fmin(a.y, b.y) <= c.y && c.y <= fmax(a.y, b.y);
}

// No two edges that are not neighbours cross or touch: an outline that only
// touches itself (a vertex on another edge, two vertices at one place) can
// close a loop turning the other way, which the shoelace sum would subtract.
static int is_simple_outline(const Point2D *v, int n) {
    // Starting j at i + 2 skips the next edge, and the pair of the first and last edges is skipped
    // because they share the closing vertex. With n = 3 the only pair left, (0, 2), is skipped, so
    // every triangle counts as simple.
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            Point2D a = v[i], b = v[(i + 1) % n], c = v[j], d = v[(j + 1) % n];
            if (segments_cross(a, b, c, d) || point_on_segment(a, b, c) || point_on_segment(a, b, d) ||
                point_on_segment(c, d, a) || point_on_segment(c, d, b))
                return 0;
        }
    return 1;
}

// Beyond this many vertices the exact even-odd sum below, which meets every
// pair of edges, is not tried.
static const int EVEN_ODD_AREA_MAX_VERTICES = 256;

static int compare_doubles(const void *a, const void *b) {
    double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The region an outline fills by the even-odd rule, summed over horizontal
// slabs cut at every vertex and crossing: no edges cross inside a slab, so
// the filled width changes linearly across it and the width halfway gives
// the slab's area. Taken about the first vertex, as the shoelace sum is far
// from the origin. 0 when memory runs out or the outline is too long.
static int even_odd_area(const Point2D *v, int n, double *out) {
    // The cuts need room for one height per vertex plus at most one crossing per pair of edges:
    // with n = 4 that is 4 + 6 = 10.
    if (n < 3 || n > EVEN_ODD_AREA_MAX_VERTICES) return 0;
    size_t room = static_cast<size_t>(n) + static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2;
    double *cuts = static_cast<double *>(allocate_block(sizeof(double) * room));
    double *xs = static_cast<double *>(allocate_block(sizeof(double) * static_cast<size_t>(n)));
    Point2D *p = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * static_cast<size_t>(n)));
    int ok = cuts && xs && p;
    if (ok) {
        // The vertices are shifted to the first vertex so the products keep their precision far
        // from the origin.
        for (int i = 0; i < n; ++i) p[i] = {v[i].x - v[0].x, v[i].y - v[0].y};
        size_t count = 0;
        for (int i = 0; i < n; ++i) cuts[count++] = p[i].y;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                Point2D a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
                double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
                // Parallel edges never cross. The strict bounds on t and s leave out crossings at
                // shared vertices, whose heights are already cuts.
                if (den == 0) continue;
                double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
                double s = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
                if (t > 0 && t < 1 && s > 0 && s < 1) cuts[count++] = a.y + t * (b.y - a.y);
            }
        qsort(cuts, count, sizeof *cuts, compare_doubles);
        double sum = 0;
        for (size_t k = 0; k + 1 < count; ++k) {
            double y0 = cuts[k], y1 = cuts[k + 1];
            // Repeated heights give empty slabs, and these are skipped.
            if (!(y1 > y0)) continue;
            double y = y0 + (y1 - y0) / 2;
            int m = 0;
            for (int i = 0; i < n; ++i) {
                Point2D a = p[i], b = p[(i + 1) % n];
                // The half-open test counts an edge only when its ends lie on opposite sides of y.
                // Horizontal edges are never counted, and b.y - a.y is never zero in the division.
                if ((a.y > y) != (b.y > y)) xs[m++] = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            }
            qsort(xs, static_cast<size_t>(m), sizeof *xs, compare_doubles);
            double width = 0;
            // After sorting, each pair of crossings bounds one filled span, which is what the
            // even-odd rule means.
            for (int i = 0; i + 1 < m; i += 2) width += xs[i + 1] - xs[i];
            sum += width * (y1 - y0);
        }
        *out = sum;
    }
    release_block(cuts);
    release_block(xs);
    release_block(p);
    // When any allocation failed, ok is 0 and out is left untouched. The caller then keeps its
    // shoelace result.
    return ok;
}

// The filled region: a crossed outline cancels in the shoelace sum, so its
// triangles are summed instead, or, when the fill gives up on it, its
// even-odd region is summed on its own; the shoelace remains when that
// fails too.
static int measure_polygon_area(FigureObject *polygon, double *out) {
    const Point2D *vertices = nullptr;
    int count = 0, convex = 0;
    // An undefined polygon or an unreadable outline gives 0. A defined polygon with fewer than
    // three vertices measures 0 and counts as measured.
    if (!is_object_defined(polygon) || !read_polygon_outline(polygon, &vertices, &count, &convex)) return 0;
    if (count < 3 || !vertices) {
        *out = 0;
        return 1;
    }
    *out = shoelace_area(vertices, count);
    // The shoelace result stands for convex and simple outlines. Only a self-crossing or
    // self-touching outline goes on to the fills below.
    if (convex || is_simple_outline(vertices, count)) return 1;
    PolygonTriangle *triangles = nullptr;
    int triangle_count = 0;
    // When the triangle fill fails, the outline is read again for the even-odd sum. If that fails
    // as well, the shoelace value already in out remains.
    if (!query_polygon_triangles(polygon, &triangles, &triangle_count)) {
        double filled = 0;
        if (read_polygon_outline(polygon, &vertices, &count, &convex) && vertices &&
            even_odd_area(vertices, count, &filled))
            *out = filled;
        return 1;
    }
    double sum = 0;
    // Each triangle contributes its absolute area, so lobes turning opposite ways add instead of
    // cancelling.
    for (int i = 0; i < triangle_count; ++i) sum += shoelace_area(triangles[i].corner, 3);
    release_block(triangles);
    *out = sum;
    return 1;
}

// Whether a facet's outline, seen along the axis its normal leans on most,
// crosses or touches itself.
static int is_crossed_facet(const Point3D *v, int count, const Point3D &normal) {
    // The axis along which the normal is largest is dropped, so the projection cannot collapse the
    // outline. A normal of (0,0,1) keeps x and y.
    double nx = fabs(normal.x), ny = fabs(normal.y), nz = fabs(normal.z);
    Point2D *flat = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * (size_t)count));
    // When memory runs out, the facet is reported as not crossed, and the caller keeps its vector
    // area.
    if (!flat) return 0;
    for (int i = 0; i < count; ++i) {
        if (nz >= nx && nz >= ny) flat[i] = {v[i].x, v[i].y};
        else if (ny >= nx) flat[i] = {v[i].x, v[i].z};
        else flat[i] = {v[i].y, v[i].z};
    }
    int crossed = !is_simple_outline(flat, count);
    release_block(flat);
    return crossed;
}

// The region a crossed facet fills: the sum of its triangles, which the
// vector area would cancel lobe against lobe. 0 when the fill fails.
static int facet_triangle_area(FigureObject *facet, double *out) {
    FacetTriangle *triangles = nullptr;
    int triangle_count = 0;
    // The triangles are released here once they are summed; a failed read gives 0 and leaves out
    // untouched.
    if (read_facet_triangles(facet, &triangle_count, &triangles) != 1) return 0;
    double sum = 0;
    for (int t = 0; t < triangle_count; ++t) {
        const Point3D *p = triangles[t].corner;
        Point3D e1 = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        Point3D e2 = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        Point3D n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        double length = 0;
        vector3_length(&n, &length);
        sum += length / 2;
    }
    release_block(triangles);
    *out = sum;
    return 1;
}

// A nonzero area flag asks for the area, and zero asks for the perimeter as the sum of 3D edge
// lengths.
static int measure_facet(FigureObject *facet, int area, double *out) {
    Point3D *v = nullptr, normal;
    int count = 0, convex = 0;
    if (!query_facet_polygon(facet, &v, &count, &normal, &convex)) return 0;
    double sum = 0;
    if (area) {
        Point3D c = {0, 0, 0};
        // The sum of the cross products of consecutive vertices is twice the facet's vector area,
        // so its length is halved below.
        for (int i = 0; i < count; ++i) {
            const Point3D &a = v[i], &b = v[(i + 1) % count];
            c.x += a.y * b.z - a.z * b.y;
            c.y += a.z * b.x - a.x * b.z;
            c.z += a.x * b.y - a.y * b.x;
        }
        // The kernel's lengths: the squares of a tall face's sums overflow.
        vector3_length(&c, &sum);
        sum /= 2;
        // A solid on a crossed base: the face fills both lobes, as the base
        // polygon's area and the solid's area count them.
        double filled = 0;
        // Only a non-convex facet that crosses itself takes the triangle sum, and only when the
        // triangle fill succeeds.
        if (!convex && is_crossed_facet(v, count, normal) && facet_triangle_area(facet, &filled)) sum = filled;
    } else {
        for (int i = 0; i < count; ++i) {
            double edge = 0.0;
            point_distance3(&v[i], &edge, &v[(i + 1) % count]);
            sum += edge;
        }
    }
    release_block(v);
    *out = sum;
    return 1;
}

// A segment gives its two points' distance and a sector its arc plus two radii. An arc gives
// |r*sweep|, a full circle 2*pi*r, a polygon its closed perimeter and a facet its 3D perimeter.
// Anything else gives 0.
static int measure_length(FigureObject *object, double *out) {
    if (is_segment_object(object)) {
        Point2D a, b;
        if (!query_line_points(object, &a, &b)) return 0;
        *out = distance_between(a, b);
        return 1;
    }
    if (is_circlesector_object(object)) {
        const CircleSectorData *sector = get_circlesector_data(object);
        if (!is_object_defined(object) || !sector) return 0;
        double r = sector->arc.circle.radius;
        *out = fabs(r * sector->arc.sweep) + 2 * r;
        return 1;
    }
    if (is_circle_object(object)) {
        CircleGeometry circle;
        if (!is_object_defined(object) || !read_circle_geometry(object, &circle)) return 0;
        *out = circle.is_arc ? fabs(circle.radius * circle.sweep) : 2 * M_PI * circle.radius;
        return 1;
    }
    if (is_polygon_object(object)) {
        const Point2D *v = nullptr;
        int count = 0, convex = 0;
        if (!is_object_defined(object) || !read_polygon_outline(object, &v, &count, &convex)) return 0;
        double sum = 0;
        // The last edge closes back to the first vertex. The count > 1 guard leaves a single
        // vertex at a perimeter of 0.
        for (int i = 0; i < count && count > 1; ++i) sum += distance_between(v[i], v[(i + 1) % count]);
        *out = sum;
        return 1;
    }
    if (is_facet_object(object)) return measure_facet(object, 0, out);
    return 0;
}

// The volume flag picks the volume or the area of the solid. An undefined polyhedron, or one
// without a solid, gives 0.
static int measure_polyhedron(FigureObject *object, int volume, double *out) {
    if (!is_polyhedron_object(object) || !is_object_defined(object)) return 0;
    PolyhedronData *data = get_polyhedron_solid(object);
    if (!data || !data->solid) return 0;
    return volume ? get_solid_volume(data->solid, out) : get_solid_area(data->solid, out);
}

static int measure_area(FigureObject *object, double *out) {
    // A sector's area is r*r*|sweep|/2, so a quarter sector of radius 2 gives pi.
    if (is_circlesector_object(object)) {
        const CircleSectorData *sector = get_circlesector_data(object);
        if (!is_object_defined(object) || !sector) return 0;
        double r = sector->arc.circle.radius;
        *out = r * r * fabs(sector->arc.sweep) / 2;
        return 1;
    }
    CircleGeometry circle;
    if (is_circle_object(object)) {
        if (!defined_full_circle(object, &circle)) return 0;
        *out = M_PI * circle.radius * circle.radius;
        return 1;
    }
    if (is_polygon_object(object)) return measure_polygon_area(object, out);
    if (is_facet_object(object)) return measure_facet(object, 1, out);
    if (is_net_object(object)) {
        NetGraph **graph = get_net_data(object);
        return is_object_defined(object) && graph && *graph && compute_net_graph_area(*graph, out);
    }
    // Cylinders, cones, spheres and polyhedra are measured only when they are defined.
    if (!is_object_defined(object)) return 0;
    if (const CylinderData *cylinder = get_cylinder_data(object)) {
        double r = cylinder->base.radius;
        *out = 2 * M_PI * r * fabs(cylinder->height) + 2 * M_PI * r * r;
        return 1;
    }
    if (const ConeData *cone = get_cone_data(object)) {
        double r = cone->base.radius, h = cone->height;
        *out = M_PI * r * hypot(h, r) + M_PI * r * r;
        return 1;
    }
    if (const SphereData *sphere = get_sphere_data(object)) {
        *out = M_PI * sphere->diameter * sphere->diameter;
        return 1;
    }
    return measure_polyhedron(object, 0, out);
}

static int measure_volume(FigureObject *object, double *out) {
    if (!object || !is_object_defined(object)) return 0;
    if (const CylinderData *cylinder = get_cylinder_data(object)) {
        double r = cylinder->base.radius;
        *out = M_PI * r * r * fabs(cylinder->height);
        return 1;
    }
    if (const ConeData *cone = get_cone_data(object)) {
        double r = cone->base.radius;
        *out = M_PI * r * r * fabs(cone->height) / 3;
        return 1;
    }
    if (const SphereData *sphere = get_sphere_data(object)) {
        // A sphere below the page is as large as one above it.
        double r = fabs(sphere->diameter) / 2;
        *out = 4.0 / 3.0 * M_PI * r * r * r;
        return 1;
    }
    return measure_polyhedron(object, 1, out);
}

static int measure_slope(FigureObject *line, NumberValue *out) {
    Point2D a, b;
    if (!is_line_object(line) || !query_line_points(line, &a, &b)) return 0;
    double dx = b.x - a.x, dy = b.y - a.y;
    // When dx lies within epsilon, the line is taken as vertical and becomes infinite with the
    // sign of dy. When dy is tiny as well, the two points coincide and there is no slope.
    if (fabs(dx) < GEOMETRY_EPSILON) {
        if (fabs(dy) < GEOMETRY_EPSILON) return 0;
        out->value = dy > 0 ? GEOMETRY_INFINITY : -GEOMETRY_INFINITY;
        out->state = NUMBER_INFINITE;
        return 1;
    }
    double slope = dy / dx;
    // Slopes within epsilon of zero snap to exactly 0. The cm_power and unit fields are not set,
    // so a slope has no unit.
    out->value = fabs(slope) < GEOMETRY_EPSILON ? 0 : slope;
    return 1;
}

static int measure_three_point_angle(FigureObject *object, double *out) {
    Point2D a, o, b;
    if (!defined_point(number_parent(object, 0), &a) || !defined_point(number_parent(object, 1), &o) ||
        !defined_point(number_parent(object, 2), &b))
        return 0;
    // An arm point on the vertex gives no direction, so the angle is undefined.
    if (distance_between(a, o) < GEOMETRY_EPSILON || distance_between(b, o) < GEOMETRY_EPSILON) return 0;
    // The difference of the two directions is brought into [0, 2*pi) and then folded into [0, pi],
    // so the angle has no orientation. For a=(1,0), o=(0,0) and b=(0,-1): -pi/2, then 3*pi/2, then
    // pi/2, which is 90 degrees.
    double angle = atan2(b.y - o.y, b.x - o.x) - atan2(a.y - o.y, a.x - o.x);
    while (angle < 0) angle += 2 * M_PI;
    while (angle >= 2 * M_PI) angle -= 2 * M_PI;
    if (angle > M_PI) angle = 2 * M_PI - angle;
    *out = angle * DEGREES_PER_RADIAN;
    return 1;
}

// For example, a sweep of 3*pi becomes pi, which is 180 degrees. A sweep of exactly 2*pi stays at
// 360, because the test is strict.
static double reduced_degrees(double sweep) {
    double angle = fabs(sweep);
    while (angle > 2 * M_PI) angle -= 2 * M_PI;
    return angle * DEGREES_PER_RADIAN;
}

// The build code decides which kind the object must be: an arc, an angle mark, or, for any other
// code, a circle sector.
static int measure_stored_angle(FigureObject *object, int code, double *out) {
    if (!object || !is_object_defined(object)) return 0;
    if (code == BUILD_NUMBER_BUILT_ANGLE_BY_ARCCIRCLE) {
        CircleGeometry circle;
        if (!is_arc_object(object) || !read_circle_geometry(object, &circle) || !circle.is_arc) return 0;
        *out = reduced_degrees(circle.sweep);
        return 1;
    }
    if (code == BUILD_NUMBER_BUILT_ANGLE_BY_ANGLEMARK) {
        const AngleMarkData *mark = is_anglemark_object(object) ? get_anglemark_data(object) : nullptr;
        if (!mark) return 0;
        *out = reduced_degrees(mark->arc.sweep);
        return 1;
    }
    const CircleSectorData *sector = is_circlesector_object(object) ? get_circlesector_data(object) : nullptr;
    if (!sector) return 0;
    *out = reduced_degrees(sector->arc.sweep);
    return 1;
}

// Even-odd test: a ray to the right crosses the outline an odd number of times.
static int inside_outline(Point2D p, const Point2D *v, int n) {
    // j trails i, so each pass tests the edge from v[j] to v[i]. A point lying on the outline
    // itself may fall on either side.
    int inside = 0;
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    return inside;
}

static int count_inside(FigureObject *object, double *out) {
    FigureObject *region = number_parent(object, 0);
    // Parent 0 is the region and every later parent is a point to test, so fewer than two parents
    // give 0.
    if (object->parent_count < 2 || !region || !is_object_defined(region)) return 0;
    const Point2D *v = nullptr;
    int n = 0, convex = 0;
    CircleGeometry circle;
    // A polygon with at least three vertices is tried first. Only when that fails is the region
    // read as a full circle.
    int is_polygon = is_polygon_object(region) && read_polygon_outline(region, &v, &n, &convex) && n > 2;
    int is_circle = !is_polygon && defined_full_circle(region, &circle);
    if (!is_polygon && !is_circle) return 0;
    int count = 0;
    for (int i = 1; i < object->parent_count; ++i) {
        FigureObject *point = object->parents[i];
        Point2D p;
        // Points that are not defined are skipped rather than making the count undefined.
        if (!defined_point(point, &p)) continue;
        // Placed in the region, or on its outline by construction (its own
        // corners, a crossing with it): rounding would put such a point on
        // either side of the outline.
        int placed_in = point->kind == KIND_POINT_IN && point->parent_count > 0 && point->parents &&
                        point->parents[0] == region;
        int by_construction = placed_in || is_incident_by_construction(point, region);
        if (by_construction ||
            (is_polygon ? inside_outline(p, v, n)
                        : distance_between(p, circle.centre) - circle.radius <= NUMBER_SIGN_BAND))
            ++count;
    }
    *out = count;
    return 1;
}

// For example, 5e-9 gives 0 and 2e-8 gives 1.
static int band_sign(double x) { return x > NUMBER_SIGN_BAND ? 1 : (x < -NUMBER_SIGN_BAND ? -1 : 0); }

// The operator text comes from the facet, and a missing or unknown operator gives 0. For a = 2 and
// b = 2 + 5e-9 the difference lies inside the band, so "eq" gives 1. "and" and "or" treat values
// within the band as false. "xor" compares banded signs, so 1 and 2 give 0 while 1 and -1 give 1.
static int compare_by_operator(const char *op, double a, double b, double *out) {
    if (!op) return 0;
    int s = band_sign(a - b);
    int result;
    if (!strcmp(op, "eq")) result = s == 0;
    else if (!strcmp(op, "neq")) result = s != 0;
    else if (!strcmp(op, "lt")) result = s < 0;
    else if (!strcmp(op, "lte")) result = s <= 0;
    else if (!strcmp(op, "gt")) result = s > 0;
    else if (!strcmp(op, "gte")) result = s >= 0;
    else if (!strcmp(op, "and")) result = band_sign(a) != 0 && band_sign(b) != 0;
    else if (!strcmp(op, "or")) result = band_sign(a) != 0 || band_sign(b) != 0;
    else if (!strcmp(op, "xor")) result = band_sign(a) != band_sign(b);
    else return 0;
    *out = result ? 1.0 : 0.0;
    return 1;
}

// The members of a group or container, borrowed; none for other objects.
static FigureObject *const *set_members(FigureObject *object, int *out_count) {
    *out_count = 0;
    // A group's members come from its own query. A container's members come from its data, and a
    // container without data gives none.
    if (is_group_object(object)) return get_group_members(object, out_count);
    if (is_container_object(object)) {
        ContainerData *data = get_container_data(object);
        if (!data) return nullptr;
        *out_count = data->member_count;
        return data->members;
    }
    return nullptr;
}

// Nested sets are walked with an explicit stack, each set once (a figure may
// nest many thousands of containers, and a damaged one may hold itself).
struct SetWalk {
    // The sets still waiting to be opened; it grows by doubling.
    FigureObject **stack;
    int depth;
    int capacity;
    // Null slots are empty. Only push_set fills it, and grow_seen rehashes it.
    FigureObject **seen;   // open addressing on the pointer, size a power of 2
    int seen_size;
    int seen_count;
};

// The hash is masked with size - 1, which picks a slot only because the size is a power of 2.
static size_t pointer_slot(const FigureObject *object, int size) {
    size_t h = reinterpret_cast<size_t>(object);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    return (h >> 20) & static_cast<size_t>(size - 1);
}

static int grow_seen(SetWalk *walk) {
    // The table starts at 64 slots and doubles. Every entry is reinserted with linear probing,
    // because its slot depends on the size.
    int size = walk->seen_size ? 2 * walk->seen_size : 64;
    FigureObject **table = static_cast<FigureObject **>(allocate_block(size * sizeof(FigureObject *)));
    if (!table) return 0;
    zero_block(size * sizeof(FigureObject *), table);
    for (int i = 0; i < walk->seen_size; ++i) {
        FigureObject *o = walk->seen[i];
        if (!o) continue;
        size_t slot = pointer_slot(o, size);
        while (table[slot]) slot = (slot + 1) & static_cast<size_t>(size - 1);
        table[slot] = o;
    }
    release_block(walk->seen);
    walk->seen = table;
    walk->seen_size = size;
    return 1;
}

// Pushes a set not pushed before; 0 when memory runs out.
static int push_set(SetWalk *walk, FigureObject *set) {
    // The table is grown before the set is looked for, which keeps it at most half full so that
    // probing always reaches an empty slot.
    if (2 * (walk->seen_count + 1) > walk->seen_size && !grow_seen(walk)) return 0;
    size_t slot = pointer_slot(set, walk->seen_size);
    while (walk->seen[slot]) {
        // A set already seen returns 1 without being pushed again. This is what ends a walk
        // through a set that holds itself.
        if (walk->seen[slot] == set) return 1;
        slot = (slot + 1) & static_cast<size_t>(walk->seen_size - 1);
    }
    if (walk->depth == walk->capacity) {
        // The stack starts with room for 16 and doubles.
        int capacity = walk->capacity ? 2 * walk->capacity : 16;
        FigureObject **stack = static_cast<FigureObject **>(allocate_block(capacity * sizeof(FigureObject *)));
        if (!stack) return 0;
        for (int i = 0; i < walk->depth; ++i) stack[i] = walk->stack[i];
        release_block(walk->stack);
        walk->stack = stack;
        walk->capacity = capacity;
    }
    // The set is recorded as seen only after stack room is secured. A failed stack growth
    // therefore leaves it unmarked, and the walk stops with 0.
    walk->seen[slot] = set;
    ++walk->seen_count;
    walk->stack[walk->depth++] = set;
    return 1;
}

static void release_walk(SetWalk *walk) {
    release_block(walk->stack);
    release_block(walk->seen);
}

static int is_set_object(FigureObject *object) { return is_group_object(object) || is_container_object(object); }

int count_cardinal(FigureObject *object, int nested) {
    // With nested set, a missing object counts 0 and a plain object counts 1. At the top level
    // both give -1, meaning the object has no cardinal.
    if (!object) return nested ? 0 : -1;
    if (!is_set_object(object)) return nested ? 1 : -1;
    SetWalk walk;
    zero_block(sizeof walk, &walk);
    int total = 0, ok = push_set(&walk, object);
    while (ok && walk.depth > 0) {
        int n = 0;
        FigureObject *const *members = set_members(walk.stack[--walk.depth], &n);
        for (int i = 0; i < n && ok; ++i) {
            if (!members[i]) continue;
            // Nested groups and containers are opened rather than counted, so a container holding
            // two points and a group of three objects counts 5. Null members are skipped.
            if (is_set_object(members[i])) ok = push_set(&walk, members[i]);
            else ++total;
        }
    }
    release_walk(&walk);
    // -1 also reports that memory ran out during the walk.
    return ok ? total : -1;
}

// 1 when the comma-separated list holds name as one of its items.
static int list_holds_name(const char *list, const char *name) {
    // Spaces are trimmed from both ends of each item, so "a, b ,c" holds "b". A name must match an
    // item over its whole length.
    size_t length = strlen(name);
    for (const char *item = list; item;) {
        while (*item == ' ') ++item;
        const char *end = strchr(item, ',');
        size_t item_length = end ? static_cast<size_t>(end - item) : strlen(item);
        while (item_length > 0 && item[item_length - 1] == ' ') --item_length;
        if (item_length == length && !strncmp(item, name, length)) return 1;
        item = end ? end + 1 : nullptr;
    }
    return 0;
}

// A property value read as a decimal number, "," standing for the point; the
// whole text must be the number and it must be finite.
static int read_property_number(const char *text, double *out) {
    // An empty text is not a number.
    size_t n = strlen(text);
    if (n == 0) return 0;
    // A number typed with many digits reads too: a long one is copied aside.
    char room[64];
    // Texts shorter than 64 bytes use the stack buffer, and longer ones get a block released
    // below.
    char *buffer = n < sizeof room ? room : static_cast<char *>(allocate_block(n + 1));
    if (!buffer) return 0;
    // The loop runs to i = n, so the terminator is copied too. A comma becomes a point, so "3,5"
    // reads as 3.5.
    for (size_t i = 0; i <= n; ++i) buffer[i] = text[i] == ',' ? '.' : text[i];
    int ok = 1;
    for (const char *c = buffer; *c && ok; ++c)
        if (!strchr("0123456789.+-eE ", *c)) ok = 0;   // no "nan", "inf", hex
    char *end = nullptr;
    double value = ok ? parse_c_locale_double(buffer, &end) : 0.0;
    while (end && *end == ' ') ++end;
    // The parse must use the whole text apart from trailing spaces and give a finite value, so
    // "3,5 cm" is refused.
    ok = ok && end && end != buffer && !*end && isfinite(value);
    if (buffer != room) release_block(buffer);
    // On failure out is left as the caller set it.
    if (ok) *out = value;
    return ok;
}

// What one member that is not a container adds to the sum.
static int member_property_value(FigureObject *member, const char *name, double *out) {
    *out = 0;
    char *text = nullptr;
    // A member without property text adds 0 and does not fail the sum.
    if (!get_property_list_text(member, &text)) return 0;
    if (!text) return 1;
    PropertyList list;
    zero_block(sizeof list, &list);
    char *value = nullptr;
    // The text and the parsed list are released before the value is looked at. A member whose list
    // cannot be parsed or read fails the whole sum.
    int ok = parse_property_list(&list, text) && read_property_value(&list, name, &value);
    release_block(text);
    clear_property_list(&list);
    if (!ok) return 0;
    if (value) {
        // A value that is not a number adds 0, because out was set to 0 above and is only written
        // on success.
        read_property_number(value, out);
        release_block(value);
        return 1;
    }
    char *classes = nullptr;
    // A member with no such property still adds 1 when its class list names the property.
    if (get_class_property(member, &classes) && classes && list_holds_name(classes, name)) *out = 1;
    release_block(classes);
    return 1;
}

int sum_container_property(FigureObject *container, const char *name, double *out_value) {
    if (!out_value) return 0;
    *out_value = 0;
    // Every refusal leaves out_value at 0.
    if (!is_container_object(container) || !name || !*name) return 0;
    SetWalk walk;
    zero_block(sizeof walk, &walk);
    double sum = 0;
    int ok = push_set(&walk, container);
    while (ok && walk.depth > 0) {
        int n = 0;
        FigureObject *const *members = set_members(walk.stack[--walk.depth], &n);
        for (int i = 0; i < n && ok; ++i) {
            double value = 0;
            if (!members[i]) continue;
            // Only nested containers are opened. A group inside a container is treated as one
            // member with its own properties.
            if (is_container_object(members[i])) ok = push_set(&walk, members[i]);
            else if ((ok = member_property_value(members[i], name, &value))) sum += value;
        }
    }
    release_walk(&walk);
    // A failed member, running out of memory, or a sum that overflowed to infinity gives 0, with
    // out_value still 0.
    if (!ok || !isfinite(sum)) return 0;
    *out_value = sum;
    return 1;
}

// The property name in an expression's text, blanks trimmed; 0 when empty.
static int trimmed_expression_text(FigureObject *expression, char **out) {
    *out = nullptr;
    char *text = nullptr;
    // Spaces and tabs are trimmed in place inside the text, which is owned here. A blank text
    // returns 0.
    if (!read_expression_text(expression, &text) || !text) return 0;
    char *start = text;
    while (*start == ' ' || *start == '\t') ++start;
    size_t n = strlen(start);
    while (n > 0 && (start[n - 1] == ' ' || start[n - 1] == '\t')) --n;
    start[n] = 0;
    if (n > 0) *out = duplicate_text(start);
    release_block(text);
    return *out ? 1 : 0;
}

// The container and the expression naming the property, in either order.
static int measure_container_property(FigureObject *a, FigureObject *b, double *out) {
    // When neither parent is a container, the check below refuses.
    FigureObject *container = is_container_object(a) ? a : b;
    FigureObject *expression = container == a ? b : a;
    if (!is_container_object(container) || !is_expression_object(expression)) return 0;
    char *name = nullptr;
    if (!trimmed_expression_text(expression, &name)) return 0;
    int ok = sum_container_property(container, name, out);
    release_block(name);
    return ok;
}

static int copy_number_of(FigureObject *source, NumberValue *out) {
    // Only a defined source whose number is in the defined state with a finite value is copied.
    if (!source || !is_object_defined(source)) return 0;
    const NumberValue *value = get_number_data(source);
    if (!value || value->state != NUMBER_DEFINED || !isfinite(value->value)) return 0;
    *out = *value;
    return 1;
}

// A copy of a number keeps what the number shows: an infinite value (the
// slope of a vertical line) stays infinite rather than being dropped as
// undefined, which the operators above need.
static int copy_shown_number(FigureObject *source, NumberValue *out) {
    if (copy_number_of(source, out)) return 1;
    if (!source || !is_object_defined(source)) return 0;
    const NumberValue *value = get_number_data(source);
    // Only the infinite state is let through here; an indeterminate number stays refused.
    if (!value || value->state != NUMBER_INFINITE || isnan(value->value)) return 0;
    *out = *value;
    return 1;
}

// The facet's comma-separated names, one per number parent after the
// expression, bound to the parents' values.
static int compute_expression_result(FigureObject *object, BuiltNumberData *data, NumberValue *result) {
    FigureObject *expression = number_parent(object, 0);
    // The parents after the expression are its parameters, and a count of 0 means none are bound.
    int count = object->parent_count - 1;
    if (!is_expression_object(expression) || !is_object_defined(expression) || count < 0) return 0;
    char **names = nullptr;
    NumberValue *values = nullptr;
    int name_count = 0, ok = 1;
    if (count > 0) {
        values = static_cast<NumberValue *>(allocate_block(count * sizeof(NumberValue)));
        // With parameters there must be a facet to name them, and the values array must have been
        // allocated.
        ok = values != nullptr && data->facet;
        // The facet is split at commas without trimming. "x,y" with two number parents binds x to
        // parent 1 and y to parent 2.
        for (const char *start = data->facet; ok && start;) {
            const char *end = strchr(start, ',');
            size_t length = end ? static_cast<size_t>(end - start) : strlen(start);
            char *name = static_cast<char *>(allocate_block(length + 1));
            ok = name != nullptr;
            if (ok) {
                memcpy(name, start, length);
                name[length] = 0;
                ok = append_string_copy(name, &name_count, &names);
                release_block(name);
            }
            start = end ? end + 1 : nullptr;
        }
        // The number of names must equal the number of parameters, and every parameter must be
        // defined and finite.
        ok = ok && name_count == count;
        for (int i = 0; ok && i < count; ++i) ok = copy_number_of(object->parents[i + 1], &values[i]);
    }
    // A stored random state is replayed in preference to the saved sequence, so values drawn
    // earlier come back unchanged.
    const char *random_text = data->random_state ? data->random_state : data->random_sequence;
    // The values another number on this expression drew are not this one's:
    // whatever the list holds afterwards, this evaluation drew or replayed.
    const ExpressionData *formula = get_expression_data(expression);
    // The list is cleared before evaluating, so afterwards it holds only what this evaluation drew
    // or replayed.
    if (ok && formula->parsed && formula->parsed->random_values) calc_clear_values(formula->parsed->random_values);
    const int evaluated = ok && compute_expression_value(expression, count, names, values, random_text, result);
    // A result that is evaluated but not defined still returns 0. Its drawn values are
    // nevertheless saved below.
    ok = evaluated && result->state == NUMBER_DEFINED;
    free_string_array(name_count, names);
    release_block(values);
    // As for a calculator result: the values drawn or replayed become the
    // state, so that the result holds still and is saved as it is shown,
    // also when what was drawn leaves it undefined.
    char *drawn = nullptr;
    if (evaluated && formula->parsed && formula->parsed->random_values &&
        calc_format_values(formula->parsed->random_values, &drawn) && drawn) {
        release_block(data->random_state);
        data->random_state = drawn;
    }
    return ok;
}

// The calculator's text (the facet) with its "$a", "$b" ... bound to the
// parents in order. The random values drawn or replayed become the current
// random state, so that the result holds still until the figure changes.
static int compute_calculator_result(FigureObject *object, BuiltNumberData *data, NumberValue *result) {
    // The random state is preferred over the sequence, as for expression results.
    const char *random_text = data->random_state ? data->random_state : data->random_sequence;
    char *values = nullptr;
    int evaluated = evaluate_calculator_text(data->facet, object->parents, object->parent_count, random_text,
                                             result, &values);
    // Ownership of the drawn values moves into the random state, replacing the old one.
    if (values) {
        release_block(data->random_state);
        data->random_state = values;
        values = nullptr;
    }
    release_block(values);
    // Only a return of exactly 1 counts as evaluated.
    return evaluated == 1;
}

static int compute_built_value(FigureObject *object, BuiltNumberData *data, NumberValue *result) {
    // Either parent may be none, and each case checks what it uses.
    FigureObject *first = number_parent(object, 0), *second = number_parent(object, 1);
    Point2D p;
    NumberValue a, b;
    double *v = &result->value;
    switch (data->build_code) {
    case BUILD_NUMBER_BUILT_COORDINATE_X:
    case BUILD_NUMBER_BUILT_COORDINATE_Y:
        if (!defined_point(first, &p)) return 0;
        *v = data->build_code == BUILD_NUMBER_BUILT_COORDINATE_X ? p.x : p.y;
        // cm_power records the length dimension of the result: 1 for coordinates, distances and
        // lengths, 2 for areas and 3 for volumes.
        result->cm_power = 1;
        return 1;
    case BUILD_NUMBER_BUILT_DISTANCE:
        result->cm_power = 1;
        return first && second && measure_distance(first, second, v);
    case BUILD_NUMBER_BUILT_LENGTH:
        result->cm_power = 1;
        return first && measure_length(first, v);
    case BUILD_NUMBER_BUILT_AREA:
        result->cm_power = 2;
        return first && measure_area(first, v);
    case BUILD_NUMBER_BUILT_VOLUME:
        result->cm_power = 3;
        // No check for first here: measure_volume refuses a missing object itself.
        return measure_volume(first, v);
    case BUILD_NUMBER_BUILT_SLOPE:
        return measure_slope(first, result);
    case BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS:
        result->unit_class = UNIT_CLASS_DEGREE;
        return measure_three_point_angle(object, v);
    case BUILD_NUMBER_BUILT_ANGLE_BY_ARCCIRCLE:
    case BUILD_NUMBER_BUILT_ANGLE_BY_ANGLEMARK:
    case BUILD_NUMBER_BUILT_ANGLE_BY_CIRCLESECTOR:
        result->unit_class = UNIT_CLASS_DEGREE;
        return measure_stored_angle(first, data->build_code, v);
    case BUILD_NUMBER_BUILT_INSIDE_COUNTER:
        return count_inside(object, v);
    case BUILD_NUMBER_BUILT_EXPRESSION_RESULT:
        return compute_expression_result(object, data, result);
    case BUILD_NUMBER_BUILT_CALCULATOR_RESULT:
        return compute_calculator_result(object, data, result);
    case BUILD_NUMBER_BUILT_CONDITION_RESULT:
        result->unit_class = UNIT_CLASS_BOOLEAN;
        // Both parents must be defined and finite, and the operator is read from the facet.
        return copy_number_of(first, &a) && copy_number_of(second, &b) &&
               compare_by_operator(data->facet, a.value, b.value, v);
    case BUILD_NUMBER_BUILT_BOOLEAN_NOT:
        result->unit_class = UNIT_CLASS_BOOLEAN;
        if (!copy_number_of(first, &a)) return 0;
        *v = fabs(a.value) <= NUMBER_SIGN_BAND ? 1.0 : 0.0;
        return 1;
    case BUILD_NUMBER_BUILT_CARDINAL: {
        // At the top level an object that is not a set gives -1, and the number is then undefined.
        int count = count_cardinal(first, 0);
        *v = count;
        return count >= 0;
    }
    case BUILD_NUMBER_BUILT_CONTAINER_PROPERTY:
        return measure_container_property(first, second, v);
    case BUILD_NUMBER_BUILT_MCQ_RESULT:
        return compute_mcq_result(first, result);
    case BUILD_NUMBER_BUILT_SLIDER_VALUE:
        // Only a slider gives its value this way, and only when that value is defined and finite.
        return is_slider_object(first) && copy_number_of(first, result);
    case BUILD_NUMBER_BUILT_COPY_OF_NUMBER:
        return copy_shown_number(first, result);
    default:
        return 0;
    }
}

int evaluate_number_built(FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
    NumberValue result;
    // Fields that a case does not set stay zero, and every failed case starts again from zero
    // below.
    zero_block(sizeof result, &result);
    int computed = compute_built_value(object, data, &result) &&
                   (result.state != NUMBER_DEFINED || isfinite(result.value));
    if (!computed) {
        zero_block(sizeof result, &result);
        // A failure stores the indeterminate state with value 0, so nothing built on this number
        // takes it for defined.
        result.state = NUMBER_INDETERMINATE;
    }
    // The result is stored either way, and the return value tells the caller whether the number is
    // defined.
    data->value = result;
    return computed;
}
