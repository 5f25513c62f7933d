// Prisms, pyramids and regular polyhedra (see solid_objects.h). The base
// polygon and the parents are read through the family readers of
// object_accessors.h; the solids are built by the solid model.
#include "core/geometry/solid_objects.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/space_kernel.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>

// Bases up to this many vertices are lifted to space on the stack.
static const int STACK_BASE_COUNT = 32;

// Maps a solid kind to the byte size of the payload it carries. Any other kind, including the
// macro-instance kinds, gives 0.
int get_polyhedron_payload_size(int kind) {
    switch (kind) {
    case KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER: return static_cast<int>(sizeof(PrismData));
    case KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER: return static_cast<int>(sizeof(PyramidData));
    case KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS: return static_cast<int>(sizeof(PolyhedronData));
    default: return 0;
    }
}

// Gives the prism record for either a plain prism or a prism macro instance, whose record is the
// `prism` member of the instance payload. Every other kind gives null.
PrismData *get_prism_data(FigureObject *object) {
    void *payload = get_object_payload(object);
    if (!object) return nullptr;
    if (object->kind == KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER) return static_cast<PrismData *>(payload);
    if (object->kind == KIND_MACRO_INSTANCE_PRISM) return &static_cast<PrismInstanceData *>(payload)->prism;
    return nullptr;
}

// Gives the pyramid record for either a plain pyramid or a pyramid macro instance, where it is the
// `pyramid` member. Every other kind gives null.
PyramidData *get_pyramid_data(FigureObject *object) {
    void *payload = get_object_payload(object);
    if (!object) return nullptr;
    if (object->kind == KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER) return static_cast<PyramidData *>(payload);
    if (object->kind == KIND_MACRO_INSTANCE_PYRAMID) return &static_cast<PyramidInstanceData *>(payload)->pyramid;
    return nullptr;
}

// Gives the regular-polyhedron record for the two-point kind or the polyhedron macro instance.
// Every other kind gives null.
static PolyhedronData *get_regular_data(FigureObject *object) {
    void *payload = get_object_payload(object);
    if (!object) return nullptr;
    if (object->kind == KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS) return static_cast<PolyhedronData *>(payload);
    if (object->kind == KIND_MACRO_INSTANCE_POLYHEDRON) return &static_cast<PolyhedronInstanceData *>(payload)->solid;
    return nullptr;
}

// Each reader checks the kind, so at most one of the three matches. The result is the shared
// PolyhedronData inside whichever record fits, or null for a kind that is not a solid.
PolyhedronData *get_polyhedron_solid(FigureObject *object) {
    if (PrismData *prism = get_prism_data(object)) return &prism->solid;
    if (PyramidData *pyramid = get_pyramid_data(object)) return &pyramid->solid;
    return get_regular_data(object);
}

// Casts away const only to reuse the lookup above; the result goes back to the caller as const.
const PolyhedronData *get_polyhedron_solid(const FigureObject *object) {
    return get_polyhedron_solid(const_cast<FigureObject *>(object));
}

// ---------------------------------------------------------------------------
// The base outline.

static void free_solid_base(SolidBase *base) {
    // Zeroing after the release leaves a null array and a count of 0. The next store_solid_base
    // therefore allocates afresh instead of reusing a freed pointer.
    release_block(base->vertices);
    zero_block(sizeof *base, base);
}

// Copies the outline into the base, reusing its array when the count agrees;
// 0 with the base unchanged when memory runs out.
static int store_solid_base(SolidBase *base, const Point2D *vertices, int count, int convex) {
    if (!vertices || count < 3) return 0;
    // A new array is allocated only when the count changes or none exists yet. A 5-vertex base
    // refreshed with 5 vertices is overwritten in place, while going from 5 to 6 vertices
    // reallocates. If reallocation fails, base->vertices and base->count are not touched.
    if (base->count != count || !base->vertices) {
        Point2D *grown = static_cast<Point2D *>(
            reallocate_block(sizeof(Point2D) * static_cast<size_t>(count), base->vertices));
        if (!grown) return 0;
        base->vertices = grown;
        base->count = count;
    }
    move_block(base->vertices, vertices, sizeof(Point2D) * static_cast<size_t>(count));
    // Any nonzero convex flag is stored as exactly 1.
    base->convex = convex ? 1 : 0;
    return 1;
}

static int read_base_outline(FigureObject *polygon, const Point2D **vertices, int *count, int *convex) {
    // Succeeds only when the polygon reader reports 1, returns an array, and gives at least 3
    // vertices. A polygon of two points therefore fails here.
    return read_polygon_outline(polygon, vertices, count, convex) == 1 && *vertices && *count > 2;
}

// The value of a defined, finite number parent.
static int read_height_number(FigureObject *number, double *value) {
    NumberValue record;
    // An undefined number, NaN or an infinity is refused, so the height stored in a prism or
    // pyramid is always finite.
    if (read_defined_number(number, &record) != 1 || !isfinite(record.value)) return 0;
    *value = record.value;
    return 1;
}

// The base in the page plane as points of space, on the stack when it fits.
struct LiftedBase {
    // Points either at `stack` or at a heap block. Because of that, a LiftedBase must not be
    // copied once lifted: a copy would still point into the original's stack array.
    Point3D *points;
    Point3D stack[STACK_BASE_COUNT];
};

static int lift_base(const SolidBase *base, LiftedBase *lifted) {
    lifted->points = lifted->stack;
    // For example, a 40-vertex base exceeds the 32 stack slots and is lifted into a heap block,
    // while a 6-vertex base stays on the stack. A failed allocation leaves `points` null and
    // returns 0, and then nothing has to be dropped.
    if (base->count > STACK_BASE_COUNT) {
        lifted->points =
            static_cast<Point3D *>(allocate_block(sizeof(Point3D) * static_cast<size_t>(base->count)));
        if (!lifted->points) return 0;
    }
    for (int i = 0; i < base->count; ++i)
        lifted->points[i] = {base->vertices[i].x, base->vertices[i].y, 0.0};
    return 1;
}

static void drop_lifted_base(LiftedBase *lifted) {
    // Frees only a heap block. A stack-lifted base is left alone because its `points` equals
    // `stack`.
    if (lifted->points != lifted->stack) release_block(lifted->points);
}

static int install_solid(PolyhedronData *holder, SolidModel *solid, int kind, int convex, int regular) {
    // A null solid (a failed build) returns 0 without touching the holder. Because callers release
    // the holder first, it then stays empty.
    if (!solid) return 0;
    holder->solid = solid;
    holder->kind = kind;
    holder->convex = convex;
    holder->regular = regular;
    return 1;
}

int build_prism_solid(PrismData *data) {
    if (!data) return 0;
    // The previous solid is released before any check. Any failure below therefore leaves the
    // prism with no solid rather than a stale one.
    release_polyhedron_data(&data->solid);
    LiftedBase lifted;
    if (!data->base.vertices || data->base.count < 3 || !lift_base(&data->base, &lifted)) return 0;
    // The base is extruded straight along z by the height. A height of 3 puts the top face at z =
    // 3, and -3 puts it below the page plane.
    Point3D vector = {0.0, 0.0, data->height};
    SolidModel *solid = create_prism_solid(data->base.convex, &vector, data->base.count, lifted.points);
    // The solid model has been built from the lifted points, so the lifted copy is dropped before
    // the result is installed.
    drop_lifted_base(&lifted);
    return install_solid(&data->solid, solid, SOLID_PRISM, data->base.convex, 0);
}

int build_pyramid_solid(PyramidData *data) {
    if (!data) return 0;
    // As for the prism, the old solid is released first, so a failed build leaves the pyramid
    // without a solid.
    release_polyhedron_data(&data->solid);
    LiftedBase lifted;
    if (!data->base.vertices || data->base.count < 3 || !lift_base(&data->base, &lifted)) return 0;
    // The apex stored in the record is used as is. Evaluation places it before this call.
    SolidModel *solid = create_pyramid_solid(data->base.count, lifted.points, &data->apex, data->base.convex);
    drop_lifted_base(&lifted);
    return install_solid(&data->solid, solid, SOLID_PYRAMID, data->base.convex, 0);
}

// ---------------------------------------------------------------------------
// Initialisation and parent checks.

static int has_two_parents(const FigureObject *object, int kind) {
    // Requires the exact kind as well as two non-null parents. A macro-instance kind is therefore
    // refused here even though the payload readers accept it.
    return object && object->kind == kind && object->parent_count == 2 && object->parents &&
           object->parents[0] && object->parents[1];
}

// The base of a prism or pyramid read from its polygon, the first parent.
static int init_solid_base(FigureObject *object, SolidBase *base, PolyhedronData *solid, int solid_kind) {
    const Point2D *vertices;
    int count, convex;
    // A base that has no outline now (a polygon undefined since the solid
    // was built on it, as a saved figure may hold) leaves the base empty:
    // each evaluation reads it again.
    if (read_base_outline(object->parents[0], &vertices, &count, &convex) &&
        !store_solid_base(base, vertices, count, convex))
        return 0;
    // Only the kind tag is set here; the solid model itself is left null until an evaluation
    // builds it.
    solid->kind = solid_kind;
    return 1;
}

int init_prism_data(FigureObject *object) {
    if (!has_two_parents(object, KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER)) return 0;
    PrismData *data = get_prism_data(object);
    // The old base array and solid are released before the record is zeroed. Zeroing first would
    // lose those pointers while they were still held.
    free_prism_data(object);
    zero_block(sizeof *data, data);
    return init_solid_base(object, &data->base, &data->solid, SOLID_PRISM);
}

int init_pyramid_data(FigureObject *object) {
    if (!has_two_parents(object, KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER)) return 0;
    PyramidData *data = get_pyramid_data(object);
    free_pyramid_data(object);
    zero_block(sizeof *data, data);
    return init_solid_base(object, &data->base, &data->solid, SOLID_PYRAMID);
}

int init_regular_polyhedron_data(FigureObject *object, int type) {
    if (!has_two_parents(object, KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS)) return 0;
    PolyhedronData *data = get_regular_data(object);
    // Releases any built solid before zeroing, in the same order as for the prism and pyramid.
    release_polyhedron_data(data);
    zero_block(sizeof *data, data);
    // The type is checked after the record is cleared, so an out-of-range type leaves an empty
    // record and returns 0.
    if (!check_regular_polyhedron_type(type)) return 0;
    data->kind = type;
    return 1;
}

int check_polygon_and_number_parents(FigureObject *const *parents) {
    if (!parents || !parents[0] || !parents[1]) return 0;
    return is_polygon_object(parents[0]) && is_number_object(parents[1]) ? 1 : 0;
}

int check_two_points_parents(FigureObject *const *parents) {
    // The same point object given twice is refused, since two distinct points are needed.
    if (!parents || !parents[0] || !parents[1] || parents[0] == parents[1]) return 0;
    return is_point_object(parents[0]) && is_point_object(parents[1]) ? 1 : 0;
}

// Accepts the whole contiguous range from SOLID_TETRAHEDRON through SOLID_ICOSAHEDRON, both ends
// included.
int check_regular_polyhedron_type(int type) { return type >= SOLID_TETRAHEDRON && type <= SOLID_ICOSAHEDRON; }

// ---------------------------------------------------------------------------
// Evaluation.

int evaluate_polyhedron_prism_by_polygon_and_a_number(FigureObject *object) {
    if (!has_two_parents(object, KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER)) return 0;
    const Point2D *vertices;
    int count, convex;
    double height;
    // Both parents are read before anything is stored. An undefined polygon or number fails the
    // evaluation and keeps the previous base and height.
    if (!read_base_outline(object->parents[0], &vertices, &count, &convex) ||
        !read_height_number(object->parents[1], &height))
        return 0;
    PrismData *data = get_prism_data(object);
    // Memory running out while storing the base leaves the height and solid as they were.
    if (!store_solid_base(&data->base, vertices, count, convex)) return 0;
    data->height = height;
    // The solid is rebuilt on every evaluation from the base and height just stored.
    return build_prism_solid(data);
}

int evaluate_polyhedron_pyramid_by_polygon_and_a_number(FigureObject *object) {
    if (!has_two_parents(object, KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER)) return 0;
    const Point2D *vertices;
    int count, convex;
    double height;
    Point2D mean;
    if (!read_base_outline(object->parents[0], &vertices, &count, &convex) ||
        !read_height_number(object->parents[1], &height) ||
        compute_vertex_centroid(&mean, vertices, count) != 1)
        return 0;
    PyramidData *data = get_pyramid_data(object);
    if (!store_solid_base(&data->base, vertices, count, convex)) return 0;
    // The apex sits over the point compute_vertex_centroid gives, raised to the height, while the
    // base itself stays at z = 0.
    data->apex = {mean.x, mean.y, height};
    return build_pyramid_solid(data);
}

int evaluate_polyhedron_regular_by_two_points(FigureObject *object) {
    if (!has_two_parents(object, KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS)) return 0;
    Point2D a, b;
    if (read_point_position(object->parents[0], &a) != 1 || read_point_position(object->parents[1], &b) != 1)
        return 0;
    PolyhedronData *data = get_regular_data(object);
    // The type was fixed at initialisation, so a record whose type is out of range cannot be built
    // and keeps any solid it has.
    if (!check_regular_polyhedron_type(data->kind)) return 0;
    release_polyhedron_data(data);
    // The two points are placed in the page plane at z = 0 before the solid is created on them.
    Point3D a3 = {a.x, a.y, 0.0}, b3 = {b.x, b.y, 0.0};
    // A regular polyhedron is always recorded as convex and regular, with its type used as the
    // solid kind.
    return install_solid(data, create_regular_polyhedron_solid(&a3, &b3, data->kind), data->kind, 1, 1);
}

int read_polyhedron_kind_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // The output is cleared even when the call then fails, so the caller never reads stale
    // parameters.
    if (out) zero_block(sizeof *out, out);
    if (!object || !out || object->kind != KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS) return 0;
    // Only the regular-polyhedron kind has a parameter, namely its type.
    out->key.polyhedron_type = get_regular_data(const_cast<FigureObject *>(object))->kind;
    return 1;
}

// ---------------------------------------------------------------------------
// Faces.

int read_polyhedron_type(const FigureObject *object, int *out_type) {
    // The output type is set to 0 whenever the call fails and an output pointer was given.
    if (out_type) *out_type = 0;
    const PolyhedronData *data = get_polyhedron_solid(object);
    if (!data || !out_type) return 0;
    *out_type = data->kind;
    return 1;
}

int get_polyhedron_face_count(const FigureObject *object, int *out_count) {
    if (out_count) *out_count = 0;
    const PolyhedronData *data = get_polyhedron_solid(object);
    // Without a built solid (for instance when the last evaluation failed) there are no faces, and
    // the count stays 0.
    if (!data || !data->solid || !out_count) return 0;
    return count_solid_faces(data->solid, out_count);
}

int check_polyhedron_face_index(const FigureObject *object, int index, int *out_index) {
    if (out_index) *out_index = 0;
    int count = 0;
    // The valid range is 0 to count - 1. With 6 faces, index 5 passes and 6 is refused.
    if (!out_index || get_polyhedron_face_count(object, &count) != 1 || index < 0 || index >= count) return 0;
    *out_index = index;
    return 1;
}

struct FaceCopy {
    int wanted;
    int found;
    Point3D *vertices;
    int count;
    Point3D normal;
    int convex;
};

// A for_each_solid_face callback. It returns 1 to go on to the next face and 0 once the wanted
// face has been copied.
static int copy_wanted_face(const SolidFaceInfo *face, void *user_data) {
    FaceCopy *copy = static_cast<FaceCopy *>(user_data);
    if (face->face_index != copy->wanted) return 1;
    copy->found = 1;
    // A face with no vertices gets no copy and leaves `vertices` null, which read_solid_face then
    // treats as a failure.
    if (face->vertex_count > 0)
        copy->vertices = static_cast<Point3D *>(
            allocate_copy(face->vertices, sizeof(Point3D) * static_cast<size_t>(face->vertex_count)));
    copy->count = face->vertex_count;
    copy->normal = face->normal;
    copy->convex = face->convex;
    return 0;
}

int read_solid_face(const SolidModel *solid, int n, Point3D **out_vertices, Point3D *out_normal,
                    int *out_count, int *out_convex) {
    if (out_vertices) *out_vertices = nullptr;
    if (out_normal) *out_normal = {0.0, 0.0, 0.0};
    if (out_count) *out_count = 0;
    if (out_convex) *out_convex = 0;
    // Every output is reset first, so all of them are zero or null when the call fails.
    if (!solid || !out_vertices || !out_normal || !out_count || !out_convex || n < 0) return 0;
    FaceCopy copy = {n, 0, nullptr, 0, {0.0, 0.0, 0.0}, 0};
    // A failed walk, a face index that was never met, or a failed copy all end here. The release
    // also covers a copy that was made before the walk reported failure.
    if (for_each_solid_face(solid, copy_wanted_face, &copy) != 1 || !copy.found || !copy.vertices) {
        release_block(copy.vertices);
        return 0;
    }
    *out_vertices = copy.vertices;
    *out_normal = copy.normal;
    *out_count = copy.count;
    *out_convex = copy.convex;
    return 1;
}

int read_polyhedron_face(const FigureObject *object, Point3D **out_vertices, Point3D *out_normal, int n,
                         int *out_count, int *out_convex) {
    const PolyhedronData *data = get_polyhedron_solid(object);
    // A missing record is passed on as a null solid, which read_solid_face refuses after clearing
    // the outputs.
    return read_solid_face(data ? data->solid : nullptr, n, out_vertices, out_normal, out_count, out_convex);
}

// ---------------------------------------------------------------------------
// Copy and release.

static int copy_solid_base(const SolidBase *source, SolidBase *target) {
    // A source with no outline (fewer than 3 vertices or no array) cannot be copied, so the whole
    // copy fails.
    if (!source->vertices || source->count < 3) return 0;
    return store_solid_base(target, source->vertices, source->count, source->convex);
}

// A prism's or pyramid's base and solid: both copied, or (0) neither kept.
static int copy_base_and_solid(const SolidBase *source_base, const PolyhedronData *source_solid,
                               SolidBase *target_base, PolyhedronData *target_solid) {
    // When either half fails, the target's base and solid are both released, so no half-copied
    // prism or pyramid is left behind.
    if (copy_solid_base(source_base, target_base) && copy_polyhedron_data(source_solid, target_solid)) return 1;
    free_solid_base(target_base);
    release_polyhedron_data(target_solid);
    return 0;
}

int copy_prism_data(const PrismData *source, PrismData *target) {
    if (!source || !target) return 0;
    // The height is copied only after the base and solid are copied; a failed copy leaves the
    // target's height untouched.
    if (!copy_base_and_solid(&source->base, &source->solid, &target->base, &target->solid)) return 0;
    target->height = source->height;
    return 1;
}

int copy_pyramid_data(const PyramidData *source, PyramidData *target) {
    if (!source || !target) return 0;
    if (!copy_base_and_solid(&source->base, &source->solid, &target->base, &target->solid)) return 0;
    target->apex = source->apex;
    return 1;
}

static int free_base_and_solid(SolidBase *base, PolyhedronData *solid) {
    free_solid_base(base);
    release_polyhedron_data(solid);
    return 1;
}

int free_prism_data(FigureObject *object) {
    // A non-prism object gives 0 and nothing is freed.
    PrismData *data = get_prism_data(object);
    return data ? free_base_and_solid(&data->base, &data->solid) : 0;
}

int free_pyramid_data(FigureObject *object) {
    PyramidData *data = get_pyramid_data(object);
    return data ? free_base_and_solid(&data->base, &data->solid) : 0;
}

int free_polyhedron_data(FigureObject *object) {
    // Works for every solid kind, but releases only the shared solid record and not a prism's or
    // pyramid's base array.
    PolyhedronData *data = get_polyhedron_solid(object);
    if (!data) return 0;
    return release_polyhedron_data(data);
}

// ---------------------------------------------------------------------------
// Drawing.

static void clear_shape_pieces(DrawShape *shape) {
    // After the release the shape holds no polyline and a count of 0, which is what every clip
    // starts from.
    release_block(shape->polyline);
    shape->polyline = nullptr;
    shape->count = 0;
}

static int clip_base_to_rect(const SolidBase *base, DrawShape *shape, const Box2D *rect) {
    if (!shape) return 0;
    // The shape is cleared before the checks, so a failed clip always leaves it empty.
    clear_shape_pieces(shape);
    if (!base || !rect || !base->vertices || base->count < 3) return 0;
    // The outline clip reads only the vertices of the polygon it is given.
    PolygonData outline = {};
    // `outline` borrows the base's array without copying it. The base must not change while the
    // clip runs.
    outline.vertex_count = base->count;
    outline.vertices = base->vertices;
    outline.convex = base->convex;
    return clip_outline_to_box(rect, &outline, shape);
}

int clip_prism_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect) {
    PrismData *data = get_prism_data(object);
    return clip_base_to_rect(data ? &data->base : nullptr, shape, rect);
}

int clip_pyramid_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect) {
    PyramidData *data = get_pyramid_data(object);
    return clip_base_to_rect(data ? &data->base : nullptr, shape, rect);
}

struct VertexInRect {
    const Box2D *rect;
    int found;
    Point2D position;
};

static int find_vertex_in_rect(const SolidVertexInfo *vertex, void *user_data) {
    VertexInRect *search = static_cast<VertexInRect *>(user_data);
    const Point3D &p = vertex->position;
    // Bounds are inclusive, so a vertex exactly on the rectangle's edge counts as inside.
    // Returning 0 after the first match ends the search.
    if (p.x < search->rect->xmin || p.x > search->rect->xmax || p.y < search->rect->ymin ||
        p.y > search->rect->ymax)
        return 1;
    search->found = 1;
    // The hit is reported in the page plane, with z dropped.
    search->position = {p.x, p.y};
    return 0;
}

int clip_polyhedron_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    if (shape) clear_shape_pieces(shape);
    const PolyhedronData *data = get_polyhedron_solid(object);
    if (!data || !data->solid || !rect) return 0;
    VertexInRect search = {rect, 0, {0.0, 0.0}};
    // The result is the first vertex found inside the rectangle, not the nearest one.
    for_each_solid_vertex(data->solid, find_vertex_in_rect, &search);
    if (!search.found) return 0;
    if (shape) {
        // A hit is drawn as a single point at that vertex.
        shape->count = 1;
        shape->points[0] = search.position;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Ray picks.

static void clear_ray_outputs(double *t, Point3D *hit, PickPart *part) {
    if (t) *t = 0.0;
    if (hit) *hit = {0.0, 0.0, 0.0};
    if (part) clear_pick_part(part);
}

struct NearestFaceHit {
    const Point3D *start;
    const Point3D *end;
    int found;
    double t;
    Point3D hit;
};

static int test_face_hit(const SolidFaceInfo *face, void *user_data) {
    NearestFaceHit *search = static_cast<NearestFaceHit *>(user_data);
    double t;
    Point3D hit;
    // A face the line cannot be tested against (degenerate) is simply not hit.
    if (intersect_line_polygon_3d(search->end, search->start, face->vertex_count, face->vertices,
                                  &face->normal, face->convex, &t, &hit, nullptr) != 1)
        return 1;
    // Only hits between the two segment ends, with t from 0 to 1, count. A later face replaces the
    // stored hit only when it is strictly nearer, so on a tie the first face visited is kept.
    if (t < 0.0 || t > 1.0 || (search->found && t >= search->t)) return 1;
    search->found = 1;
    search->t = t;
    search->hit = hit;
    // Always returns 1 so that every face is tested and the nearest hit wins.
    return 1;
}

int ray_pick_solid(const PolyhedronData *data, PickPart *out_part, const Point3D *start, const Point3D *end,
                   double *out_t, Point3D *out_hit) {
    // Clears every output, including the part, which this function never sets.
    clear_ray_outputs(out_t, out_hit, out_part);
    if (!data || !data->solid || !start || !end || !out_t || !out_hit) return 0;
    NearestFaceHit search = {start, end, 0, 0.0, {0.0, 0.0, 0.0}};
    // No face met within the segment, or a failed walk, gives 0 with the outputs cleared.
    if (for_each_solid_face(data->solid, test_face_hit, &search) != 1 || !search.found) return 0;
    *out_t = search.t;
    *out_hit = search.hit;
    return 1;
}

static int set_part(PickPart *part, int code, int index) {
    part->code = code;
    part->index = index;
    // `extra` is always reset, so no value from an earlier pick remains.
    part->extra = 0;
    return 1;
}

// Which rim a hit at height z may lie on: 1 top (or a flat prism), 0
// bottom, -1 none.
static int prism_rim_flag(double height, double z) {
    // Signs are dropped, so a prism of height -5 behaves like one of height 5. With height 5 and a
    // smaller tolerance: z = 0 gives 0, z = 5 gives 1, and z = 2.5 gives -1.
    double h = fabs(height), d = SOLID_PICK_TOLERANCE;
    z = fabs(z);
    // A prism no thicker than the tolerance has both rims in one place, and the top is reported
    // for it.
    if (h <= d) return 1;
    if (z <= d) return 0;
    if (z >= h - d && z <= h) return 1;
    return -1;
}

static int near_base_edge(const SolidBase *base, const Point3D &hit) {
    Point2D x = {hit.x, hit.y};
    for (int i = 0; i < base->count; ++i) {
        const Point2D &p = base->vertices[i];
        // The modulo closes the outline. With 4 vertices, i = 3 pairs the last vertex with vertex
        // 0.
        const Point2D &q = base->vertices[(i + 1) % base->count];
        // Repeated vertices form a zero-length edge that cannot be projected onto, so it is
        // skipped.
        if (p.x == q.x && p.y == q.y) continue;
        double t, distance;
        // Only the hit's x and y are compared, so the same test serves the bottom rim and the top
        // rim.
        if (project_point_on_line(&p, &q, LINE_TYPE_SEGMENT, &x, &t, nullptr, &distance) == 1 &&
            distance <= SOLID_PICK_TOLERANCE)
            return 1;
    }
    return 0;
}

int ray_pick_prism(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                   Point3D *out_hit, PickPart *out_part) {
    clear_ray_outputs(out_t, out_hit, out_part);
    const PrismData *data = get_prism_data(object);
    if (!data || !out_part || !data->base.vertices || data->base.count < 3 ||
        ray_pick_solid(&data->solid, out_part, start, end, out_t, out_hit) != 1)
        return 0;
    // Face 0 is the default part. It becomes a rim only when the hit is both at a rim height and
    // within tolerance of a base edge.
    set_part(out_part, PART_PRISM_FACE, 0);
    int rim = prism_rim_flag(data->height, out_hit->z);
    if (rim >= 0 && near_base_edge(&data->base, *out_hit)) set_part(out_part, PART_PRISM_RIM, rim);
    return 1;
}

int ray_pick_pyramid(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                     Point3D *out_hit, PickPart *out_part) {
    clear_ray_outputs(out_t, out_hit, out_part);
    const PyramidData *data = get_pyramid_data(object);
    if (!data || !out_part || ray_pick_solid(&data->solid, out_part, start, end, out_t, out_hit) != 1)
        return 0;
    double dx = out_hit->x - data->apex.x, dy = out_hit->y - data->apex.y;
    // Only horizontal distance is measured, so a hit at any height directly near the apex's x and
    // y counts as the apex.
    int at_apex = sqrt(dx * dx + dy * dy) <= SOLID_PICK_TOLERANCE;
    set_part(out_part, at_apex ? PART_PYRAMID_APEX : PART_PYRAMID_FACE, 0);
    return 1;
}

int ray_pick_polyhedron(FigureObject *object, const Point3D *start, const Point3D *end, double *out_t,
                        Point3D *out_hit, PickPart *out_part) {
    clear_ray_outputs(out_t, out_hit, out_part);
    // A part output is required even though the shared pick leaves it in its cleared state for
    // these solids.
    if (!out_part) return 0;
    return ray_pick_solid(get_polyhedron_solid(object), out_part, start, end, out_t, out_hit);
}
