// Polygons, regular polygons and stars, and their transformed images (see
// polygons.h). Parents of other families are read through the family readers
// of object_accessors.h; the interior is filled through the planar map.
#include "core/geometry/polygons.h"

#include "core/geometry/parent_checks.h"
#include "core/geometry/planar_subdivision.h"
#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"

#include <math.h>

static const double kTwoPi = 6.283185307179586;
// The triangle list grows by this many records when full.
static const int kTriangleGrowth = 32;
// The first polyline buffer of a clip holds this many points; it doubles when
// full, so a long outline costs a few reallocations, not one per piece.
static const int kFirstPolylinePoints = 16;

int get_polygon_payload_size(int kind) {
    switch (kind) {
    case KIND_POLYGON_BY_N_POINTS: return static_cast<int>(sizeof(PolygonData));
    case KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT: return static_cast<int>(sizeof(RegularPolygonData));
    case KIND_POLYGON_BUILT: return static_cast<int>(sizeof(BuiltPolygonData));
    default: return 0;
    }
}

// Kind 46 is tested first because its PolygonData follows output_index instead of opening the
// payload. Kinds 26..28 can be cast directly, since each of their payload structs begins with
// PolygonData.
PolygonData *get_polygon_data(FigureObject *object) {
    if (object && object->kind == KIND_MACRO_INSTANCE_POLYGON)
        return &static_cast<MacroInstancePolygonData *>(get_object_payload(object))->polygon;
    // Every polygon payload starts with its PolygonData.
    if (!object || object->kind < KIND_POLYGON_BY_N_POINTS || object->kind > KIND_POLYGON_BUILT) return nullptr;
    return static_cast<PolygonData *>(get_object_payload(object));
}

// Delegates to the mutable overload through const_cast; that overload only locates the payload and
// writes nothing.
const PolygonData *get_polygon_data(const FigureObject *object) {
    return get_polygon_data(const_cast<FigureObject *>(object));
}

// Only kind 27 carries the stored count and step; any other kind, or null, gives null.
static RegularPolygonData *regular_data(FigureObject *object) {
    if (!object || object->kind != KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) return nullptr;
    return static_cast<RegularPolygonData *>(get_object_payload(object));
}

// Both outputs are zeroed before the kind check, so a failure leaves zeros in whichever outputs
// were passed; either pointer may be null.
int read_regular_polygon_shape(const FigureObject *object, int *out_step, int *out_count) {
    if (out_step) *out_step = 0;
    if (out_count) *out_count = 0;
    const RegularPolygonData *data = regular_data(const_cast<FigureObject *>(object));
    if (!data) return 0;
    if (out_step) *out_step = data->step;
    if (out_count) *out_count = data->vertex_count;
    return 1;
}

// For example, count 5 with step 2 (a pentagram) is stored, while step 5 or step 0 is refused.
// Only the two fields change; the vertex array is sized later by size_polygon_vertices or the
// evaluator.
int store_regular_polygon_shape(FigureObject *object, int count, int step) {
    RegularPolygonData *data = regular_data(object);
    if (!data || count < 3 || count > REGULAR_POLYGON_MAX_VERTICES || step < 1 || step >= count) return 0;
    data->vertex_count = count;
    data->step = step;
    return 1;
}

int store_polygon_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_POLYGON_BUILT || build_code < BUILD_POLYGON_BUILT_CENTRAL_SYMETRY ||
        build_code > BUILD_POLYGON_BUILT_DILATE)
        return 0;
    static_cast<BuiltPolygonData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// Performs no kind check: callers must already know the object is kind 28, as
// evaluate_polygon_built does through has_parents.
static int polygon_build_code(const FigureObject *object) {
    return static_cast<const BuiltPolygonData *>(get_object_payload(object))->build_code;
}

// ---------------------------------------------------------------------------
// The vertex and triangle arrays.

int allocate_polygon_vertices(int n, PolygonData *data) {
    if (!data || n <= 2) return 0;
    // Clearing both flags here makes every evaluation and copy force a fresh triangulation of the
    // new vertices.
    data->triangulation_valid = 0;
    data->triangulation_failed = 0;
    // A triangle buffer without a capacity, or a capacity without a buffer, breaks the pairing
    // invariant, so the data is refused.
    if ((data->triangles != nullptr) != (data->triangle_capacity > 0)) return 0;
    // An existing array is kept with its old vertex_count even when n differs. The evaluators
    // therefore compare vertex_count with n afterwards.
    if (data->vertices) return 1;
    // Zeroing the count before allocating leaves count 0 with a null array if memory runs out.
    data->vertex_count = 0;
    data->vertices = static_cast<Point2D *>(alloc_zeroed_block(sizeof(Point2D) * static_cast<size_t>(n)));
    if (!data->vertices) return 0;
    data->vertex_count = n;
    return 1;
}

int size_polygon_vertices(FigureObject *object) {
    PolygonData *data = get_polygon_data(object);
    if (!data) return 0;
    // Kinds 28 and 46 fall through to 0, because their vertices come from copy_polygon_data and
    // not from a stored count.
    if (object->kind == KIND_POLYGON_BY_N_POINTS) return allocate_polygon_vertices(object->parent_count, data);
    if (object->kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT)
        return allocate_polygon_vertices(regular_data(object)->vertex_count, data);
    return 0;
}

int free_polygon_data(PolygonData *data) {
    if (!data) return 0;
    release_block(data->vertices);
    release_block(data->triangles);
    // Zeroing also resets triangle_capacity, so the freed buffer and its capacity vanish together.
    zero_block(sizeof *data, data);
    return 1;
}

int copy_polygon_data(PolygonData *target, const PolygonData *source) {
    if (!target) return 0;
    // A self-copy has nothing to move and only invalidates the cached triangulation.
    if (target == source) {
        target->triangulation_valid = 0;
        target->triangulation_failed = 0;
        return 1;
    }
    if (!source || !source->vertices) {
        free_polygon_data(target);
        return 0;
    }
    // When the counts match, the target's array is reused. Otherwise it is freed, so the
    // allocation below makes one of the source's size.
    if (target->vertex_count != source->vertex_count) {
        free_and_clear(&target->vertices);
        target->vertex_count = 0;
    }
    if (allocate_polygon_vertices(source->vertex_count, target) != 1 ||
        target->vertex_count != source->vertex_count) {
        free_polygon_data(target);
        return 0;
    }
    // Only vertices and shape flags are copied. The target keeps its own triangle buffer, and
    // allocate_polygon_vertices has already cleared its triangulation flags.
    move_block(target->vertices, source->vertices, sizeof(Point2D) * static_cast<size_t>(source->vertex_count));
    target->convex = source->convex;
    target->regular = source->regular;
    target->regular_vertex_count = source->regular_vertex_count;
    target->regular_step = source->regular_step;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

static int has_parents(const FigureObject *object, int kind) {
    return object && object->kind == kind && object->parents && object->parent_count > 0;
}

int evaluate_polygon_by_n_points(FigureObject *object) {
    if (!has_parents(object, KIND_POLYGON_BY_N_POINTS)) return 0;
    int n = object->parent_count;
    PolygonData *data = get_polygon_data(object);
    // The vertex_count test catches an array kept from an earlier evaluation with a different
    // parent count.
    if (n < 3 || allocate_polygon_vertices(n, data) != 1 || data->vertex_count != n) return 0;
    for (int i = 0; i < n; ++i)
        if (!read_point_position(object->parents[i], &data->vertices[i])) return 0;
    int count = 0, step = 0;
    if (detect_regular_polygon(n, data->vertices, nullptr, &count, &step) == 1) {
        data->regular = 1;
        data->regular_vertex_count = count;
        data->regular_step = step;
        // A regular shape is convex for step 1 or step count − 1, which walks the same polygon
        // backwards. Pentagon step 4 is convex; step 2, the pentagram, is not.
        data->convex = step == 1 || count == step + 1;
    } else {
        data->regular = 0;
        data->regular_vertex_count = 0;
        data->regular_step = 0;
        // Without regularity only a triangle is known to be convex; every other polygon is tested
        // in general form later.
        data->convex = n == 3;
    }
    return 1;
}

int evaluate_polygon_regular_by_center_and_point(FigureObject *object) {
    // Parent 0 is the centre and parent 1 the first vertex.
    if (!has_parents(object, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) || object->parent_count != 2) return 0;
    RegularPolygonData *regular = regular_data(object);
    int n = regular->vertex_count, step = regular->step;
    PolygonData *data = &regular->polygon;
    if (n < 3 || allocate_polygon_vertices(n, data) != 1 || data->vertex_count != n) return 0;
    Point2D c, p;
    if (!read_point_position(object->parents[0], &c) || !read_point_position(object->parents[1], &p)) return 0;
    double dx = p.x - c.x, dy = p.y - c.y;
    double r = sqrt(dx * dx + dy * dy);
    // With the two points coincident r is 0, the angle falls back to 0, and every vertex lands on
    // the centre.
    double angle = r > 0 ? atan2(dy, dx) : 0;
    // Each vertex turns step·2π/n from the previous one. For n = 5 and step 2 that is 144°, so
    // every second corner of a pentagon is visited and a pentagram results.
    double delta = step * kTwoPi / n;
    // The first vertex is the parent point itself, so it coincides exactly with that point instead
    // of a polar recomputation of it.
    data->vertices[0] = p;
    for (int i = 1; i < n; ++i) {
        angle += delta;
        point_from_polar(&data->vertices[i], &c, r, angle);
    }
    data->convex = step == 1 || n == step + 1;
    data->regular = 1;
    data->regular_vertex_count = n;
    data->regular_step = step;
    return 1;
}

// Applies the transformation of the build code, whose operands are parents 1
// and 2, to the vertices.
static int transform_vertices(FigureObject *object, int code, int n, Point2D *v) {
    // The build code is turned into an operation index counted from central symmetry. The operands
    // start at parents[1], after the source polygon.
    return transform_points_by_operands(code - BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, object->parents + 1, n, v, nullptr);
}

int evaluate_polygon_built(FigureObject *object) {
    if (!has_parents(object, KIND_POLYGON_BUILT)) return 0;
    int code = polygon_build_code(object);
    if (code < BUILD_POLYGON_BUILT_CENTRAL_SYMETRY || code > BUILD_POLYGON_BUILT_DILATE) return 0;
    // Relies on the code order central symmetry, axial symmetry, vector translation, then
    // two-point translation, rotation and dilation. The first three take one operand, the last
    // three take two, which matches check_polygon_parents.
    int count = code <= BUILD_POLYGON_BUILT_TRANSLATE_BY_VECTOR ? 2 : 3;
    if (object->parent_count != count) return 0;
    // The source may be any polygon object, including kind 46, since get_polygon_data reads every
    // family.
    const PolygonData *source = get_polygon_data(object->parents[0]);
    if (!source || !source->vertices || source->vertex_count < 3) return 0;
    PolygonData *data = get_polygon_data(object);
    // The source is copied, then transformed in place; the copy has already invalidated this
    // polygon's triangles.
    if (copy_polygon_data(data, source) != 1) return 0;
    return transform_vertices(object, code, data->vertex_count, data->vertices);
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_polygon_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    if (!has_all_parents(parents, count)) return 0;
    switch (kind) {
    case KIND_POLYGON_BY_N_POINTS:
        return count >= 3 && are_all_points(parents, count) && are_pairwise_distinct(parents, count);
    case KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT:
        // The centre and the first vertex must be different objects, otherwise the radius is
        // always zero.
        return count == 2 && are_all_points(parents, 2) && parents[0] != parents[1];
    case KIND_POLYGON_BUILT:
        if (!is_polygon_object(parents[0])) return 0;
        switch (build_code) {
        case BUILD_POLYGON_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
        case BUILD_POLYGON_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
        case BUILD_POLYGON_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
        case BUILD_POLYGON_BUILT_TRANSLATE_BY_TWO_POINTS: return count == 3 && are_all_points(parents + 1, 2);
        case BUILD_POLYGON_BUILT_ROTATE:
        case BUILD_POLYGON_BUILT_DILATE:
            return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
        default: return 0;
        }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing, rectangle test, pick, distance and centroid.

// The visible piece of the edge A -> B: 0 hidden, 1 touching the box in one
// point, 2 a piece from *from to *to (a zero-length edge inside gives its
// point twice).
static int clip_edge(const Point2D *a, const Point2D *b, const Point2D *low, const Point2D *high, Point2D *from,
                     Point2D *to) {
    // A zero-length edge is tested as a point instead of being passed to the line clipper. If
    // inside, it yields a piece of two equal points.
    if (a->x == b->x && a->y == b->y) {
        if (is_point_in_box(a, low, high) != 1) return 0;
        *from = *to = *a;
        return 2;
    }
    PlaneClip clip;
    clip.count = 0;
    if (clip_line_to_box(a, b, LINE_TYPE_SEGMENT, low, high, &clip) != 1) return 0;
    // One clip point means the segment only touches the box.
    if (clip.count < 2) return 1;
    *from = clip.points[0];
    *to = clip.points[1];
    return 2;
}

// Appends a piece to the shape's polyline, doubling the buffer when full.
static int append_piece(DrawShape *shape, int *capacity, const Point2D *from, const Point2D *to) {
    // Capacity counts points and each piece adds two, so the buffer grows 16, then 32, then 64
    // points. On failure the old buffer stays in shape->polyline for the caller to free.
    if (shape->count + 2 > *capacity) {
        int grown = *capacity ? *capacity * 2 : kFirstPolylinePoints;
        double *buffer =
            static_cast<double *>(reallocate_block(sizeof(double) * 2 * static_cast<size_t>(grown), shape->polyline));
        if (!buffer) return 0;
        shape->polyline = buffer;
        *capacity = grown;
    }
    double *at = shape->polyline + 2 * shape->count;
    at[0] = from->x;
    at[1] = from->y;
    at[2] = to->x;
    at[3] = to->y;
    shape->count += 2;
    return 1;
}

int clip_outline_to_box(const Box2D *box, const PolygonData *data, DrawShape *shape) {
    if (shape) shape->count = 0;
    if (!box || !data || !data->vertices || data->vertex_count < 3) return 0;
    int n = data->vertex_count;
    const Point2D *v = data->vertices;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    // Capacity starts at 0 for each clip, so the first append reallocates shape->polyline to
    // kFirstPolylinePoints.
    int capacity = 0;
    for (int i = 0; i < n; ++i) {
        Point2D from, to;
        // Edge i runs from the previous vertex to v[i], so i = 0 is the closing edge from the last
        // vertex.
        int seen = clip_edge(&v[i == 0 ? n - 1 : i - 1], &v[i], &low, &high, &from, &to);
        // In test mode (no shape) a single touching point, seen == 1, already counts as meeting
        // the box.
        if (seen && !shape) return 1;
        if (seen == 2 && !append_piece(shape, &capacity, &from, &to)) {
            // After a memory failure the count is reset and the loop stops, so the buffer is
            // released below and 0 is returned.
            shape->count = 0;
            break;
        }
    }
    if (!shape) return 0;
    if (shape->count > 0) return 1;
    // When nothing shows, the buffer is freed so no empty polyline is left to the caller.
    free_and_clear(&shape->polyline);
    return 0;
}

int clip_polygon_to_rect(DrawShape *shape, FigureObject *object, const Box2D *box) {
    if (!shape) return 0;
    shape->count = 0;
    return clip_outline_to_box(box, get_polygon_data(object), shape);
}

int test_polygon_meets_rect(FigureObject *object, const Box2D *box) {
    // Only edges are tested, so a box lying wholly inside the polygon gives 0.
    return clip_outline_to_box(box, get_polygon_data(object), nullptr);
}

// Returns 1 so that pick_polygon_part can return its result directly.
static int set_part(PickPart *part, int code, int index) {
    part->code = code;
    part->index = index;
    part->extra = 0;
    return 1;
}

int pick_polygon_part(FigureObject *object, const Box2D *box, PickPart *part) {
    if (part) clear_pick_part(part);
    const PolygonData *data = get_polygon_data(object);
    if (!data || !box || !part || !data->vertices || data->vertex_count < 3) return 0;
    int n = data->vertex_count;
    const Point2D *v = data->vertices;
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    // Vertices take priority over edges: any vertex inside the box wins, and the lowest index is
    // returned.
    for (int i = 0; i < n; ++i)
        if (is_point_in_box(&v[i], &low, &high) == 1) return set_part(part, PART_POLYGON_VERTEX, i);
    for (int i = 0; i < n; ++i) {
        const Point2D *b = &v[(i + 1) % n];
        // A zero-length edge is skipped because its point was already tested as a vertex.
        if (v[i].x == b->x && v[i].y == b->y) continue;
        // Only the return value is used; no clip points are requested.
        if (clip_line_to_box(&v[i], b, LINE_TYPE_SEGMENT, &low, &high, nullptr) == 1)
            return set_part(part, PART_POLYGON_EDGE, i);
    }
    // The interior is hit only when the box centre lies inside. The convex flag is passed on to
    // the point-in-polygon test.
    Point2D centre = {(box->xmin + box->xmax) * 0.5, (box->ymin + box->ymax) * 0.5};
    int inside = 0;
    if (test_point_in_polygon(&centre, v, n, data->convex, &inside) == 1 && inside)
        return set_part(part, PART_POLYGON_INTERIOR, 0);
    return 0;
}

int compute_polygon_distance(FigureObject *object, double *out_distance, const Point2D *position) {
    if (out_distance) *out_distance = 0;
    const PolygonData *data = get_polygon_data(object);
    if (!data || !out_distance || !position || !data->vertices || data->vertex_count < 3) return 0;
    double u = 0, distance = 0;
    // Only the distance is kept; the outline parameter u is discarded.
    if (project_point_on_polygon_outline(data->vertices, data->vertex_count, position, nullptr, &u, &distance) != 1)
        return 0;
    *out_distance = distance;
    return 1;
}

int compute_polygon_object_centroid(FigureObject *object, Point2D *out_point) {
    if (out_point) out_point->x = out_point->y = 0;
    const PolygonData *data = get_polygon_data(object);
    if (!data || !out_point || !data->vertices || data->vertex_count < 3) return 0;
    // This is the mean of the vertices, not the area centroid, so extra vertices along one side
    // shift it.
    return compute_vertex_centroid(out_point, data->vertices, data->vertex_count) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Triangulation.

// The triangles collected by the walk of the map's inside faces.
struct TriangleCollector {
    // Starts as the polygon's old buffer, so a rebuild reuses its memory.
    PolygonTriangle *triangles;
    int count;
    int capacity;
    // Set when the walk reports a null triangle or a reallocation fails;
    // ensure_polygon_triangulation then discards everything.
    int failed;
};

static int collect_triangle(const MapTriangle *triangle, void *user_data) {
    TriangleCollector *collector = static_cast<TriangleCollector *>(user_data);
    if (!triangle) {
        // A null triangle counts as a failed walk, and returning 0 signals the walker to stop.
        collector->failed = 1;
        return 0;
    }
    if (collector->count >= collector->capacity) {
        // Capacity grows linearly, by 32 records each time: 0, 32, 64.
        int grown = collector->capacity + kTriangleGrowth;
        PolygonTriangle *buffer = static_cast<PolygonTriangle *>(
            reallocate_block(sizeof(PolygonTriangle) * static_cast<size_t>(grown), collector->triangles));
        // The old buffer stays in the collector, and ensure_polygon_triangulation releases it.
        if (!buffer) {
            collector->failed = 1;
            return 0;
        }
        collector->triangles = buffer;
        collector->capacity = grown;
    }
    PolygonTriangle *out = &collector->triangles[collector->count++];
    for (int i = 0; i < 3; ++i) {
        out->corner[i] = triangle->corner[i];
        // Only edge code 1 marks a piece of the outline; every other code becomes 0, an inner
        // diagonal.
        out->edge_flag[i] = triangle->edge_code[i] == 1 ? 1 : 0;
    }
    return 1;
}

// Inserts the outline (closing edge first) and labels the faces by parity.
static int fill_map(PlanarMap *map, const PolygonData *data) {
    int n = data->vertex_count;
    const Point2D *v = data->vertices;
    double xmin = v[0].x, xmax = v[0].x, ymin = v[0].y, ymax = v[0].y;
    for (int i = 1; i < n; ++i) {
        xmin = fmin(xmin, v[i].x), xmax = fmax(xmax, v[i].x);
        ymin = fmin(ymin, v[i].y), ymax = fmax(ymax, v[i].y);
    }
    // The map computes with the rectangle's extent: it must be finite.
    if (!isfinite(xmax - xmin + 2) || !isfinite(ymax - ymin + 2)) return 0;
    // The map's rectangle is the bounding box widened by 1 on each side, so the outline lies
    // strictly inside. Vertices with x from 0 to 10 give a map from −1 to 11.
    if (start_planar_map(map, xmin - 1, ymin - 1, xmax + 1, ymax + 1) != 1) return 0;
    for (int i = 0; i < n; ++i) {
        const Point2D *a = &v[i == 0 ? n - 1 : i - 1];
        if (insert_map_segment(a->x, a->y, v[i].x, v[i].y, map) != 1) return 0;
    }
    // Faces are inside by the even-odd rule, so overlapping loops of a star leave holes where the
    // parity is even.
    return label_faces_by_parity(map) == 1;
}

int ensure_polygon_triangulation(PolygonData *data) {
    if (!data) return 0;
    // A cached result of either kind is returned without building a map; only an evaluation or
    // copy clears the flags.
    if (data->triangulation_valid) return 1;
    if (data->triangulation_failed) return 0;
    // Count starts at 0 while the old buffer and capacity are reused.
    TriangleCollector collector = {data->triangles, 0, data->triangle_capacity, 0};
    int ok = data->vertices && data->vertex_count >= 3;
    PlanarMap *map = ok ? new_planar_map() : nullptr;
    // A negative result from the walk and a failure recorded by the collector both mean failure.
    ok = map && fill_map(map, data) && enumerate_map_triangles(map, collect_triangle, &collector) >= 0 &&
         !collector.failed;
    free_planar_map(map);
    // On failure the buffer itself is released, so the triangles and capacity disappear together
    // and nothing stale remains.
    if (!ok) {
        release_block(collector.triangles);
        collector.triangles = nullptr;
        collector.count = collector.capacity = 0;
    }
    data->triangles = collector.triangles;
    data->triangle_count = collector.count;
    data->triangle_capacity = collector.capacity;
    // Exactly one flag is set, so the next call returns at once either way.
    data->triangulation_valid = ok ? 1 : 0;
    data->triangulation_failed = ok ? 0 : 1;
    return ok ? 1 : 0;
}

int read_polygon_triangles(FigureObject *object, PolygonTriangle **out_triangles, int *out_count) {
    if (out_triangles) *out_triangles = nullptr;
    if (out_count) *out_count = 0;
    PolygonData *data = get_polygon_data(object);
    if (!data || !out_triangles || !out_count || ensure_polygon_triangulation(data) != 1) return 0;
    // An empty interior succeeds with a null list and count 0.
    if (data->triangle_count <= 0) return 1;
    PolygonTriangle *copy = static_cast<PolygonTriangle *>(
        allocate_copy(data->triangles, sizeof(PolygonTriangle) * static_cast<size_t>(data->triangle_count)));
    if (!copy) return 0;
    *out_triangles = copy;
    *out_count = data->triangle_count;
    return 1;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

int polygon_passes_through_by_construction(FigureObject *point, FigureObject *object) {
    if (!object) return 0;
    switch (object->kind) {
    case KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT:
        // Only parent 1, the first vertex, lies on a regular polygon by construction. The other
        // vertices are computed, and the centre is not on the outline.
        return get_parent(object, 1) == point;
    case KIND_POLYGON_BY_N_POINTS:
        // Every parent of kind 26 is a vertex. Built polygons and every other kind give 0.
        return find_parent_index(object, point) >= 0;
    default:
        return 0;
    }
}
