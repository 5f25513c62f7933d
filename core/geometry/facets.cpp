// Facets (see facets.h). The face is read from the parent solid through
// read_polyhedron_face and from the parent net through read_net_face.
#include "core/geometry/facets.h"

#include "core/geometry/nets.h"
#include "core/geometry/solid_objects.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// A hit this close to the facet's outline picks its edge.
static const double FACET_EDGE_TOLERANCE = 0.2;

// Keeps a facet's own copy of one face of its parent. Each evaluator takes the single parent solid
// or net and reads the face chosen by the stored selector, and adopt_face swaps the new vertex
// array in and marks the triangles stale. Triangles are then built lazily by triangulate_facet,
// and the readers hand out fresh copies of vertices or triangles that the caller owns. Selectors
// belong only to the polyhedron and net facet kinds, while the FacetData accessors go through
// is_facet_kind. Picking intersects the pick segment with the polygon and classes the hit as edge
// or interior by its distance from the outline.
static int has_selector_kind(int kind) { return kind == KIND_FACET_OF_POLYHEDRON || kind == KIND_FACET_OF_NET; }

static int has_selector(const FigureObject *object) { return object && has_selector_kind(object->kind); }

// Gated on is_facet_kind, a different test from has_selector_kind; the selector accessors below
// check has_selector before they reach the selector through here.
static FacetObjectData *facet_payload(FigureObject *object) {
    if (!object || !is_facet_kind(object->kind)) return nullptr;
    return static_cast<FacetObjectData *>(get_object_payload(object));
}

int get_facet_payload_size(int kind) { return has_selector_kind(kind) ? static_cast<int>(sizeof(FacetObjectData)) : 0; }

FacetData *get_facet_data(FigureObject *object) {
    FacetObjectData *payload = facet_payload(object);
    return payload ? &payload->facet : nullptr;
}

// Negative n is refused, so a selector stored here is never below zero and the getter's -1 cannot
// be mistaken for one.
int store_facet_index(FigureObject *object, int n) {
    if (!has_selector(object) || n < 0) return 0;
    facet_payload(object)->selector = n;
    return 1;
}

int get_facet_index(const FigureObject *object, int *out_n) {
    if (out_n) *out_n = -1;
    if (!has_selector(object) || !out_n) return 0;
    *out_n = facet_payload(const_cast<FigureObject *>(object))->selector;
    return 1;
}

int read_facet_kind_parameters(const FigureObject *object, ObjectKindParameters *out) {
    // The whole block is zeroed first, so every parameter other than the facet index stays zero on
    // success, and all of them do on failure.
    if (out) zero_block(sizeof *out, out);
    if (!has_selector(object) || !out) return 0;
    out->key.facet_index = facet_payload(const_cast<FigureObject *>(object))->selector;
    return 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

static void invalidate_triangles(FacetData *data) {
    // The array, the count and the flag are reset together, so triangulate_facet rebuilds from
    // scratch on the next request.
    release_block(data->triangles);
    data->triangles = nullptr;
    data->triangle_count = 0;
    data->triangulation_valid = 0;
}

// Takes over a face read from the parent: the new array replaces the old.
static int adopt_face(FacetData *data, Point3D *vertices, int count, const Point3D &normal, int convex) {
    // On rejection the incoming array is still freed, because the caller has handed it over; the
    // facet keeps its previous face.
    if (!vertices || count < 3) {
        release_block(vertices);
        return 0;
    }
    release_block(data->vertices);
    data->vertices = vertices;
    data->vertex_count = count;
    data->normal = normal;
    data->convex = convex ? 1 : 0;
    // The old triangles belonged to the old loop, so they are dropped before any reader can see
    // the new vertices.
    invalidate_triangles(data);
    return 1;
}

static FigureObject *single_parent(FigureObject *object, int kind) {
    // Exactly one parent is required; zero or several parents, a missing parent array or a
    // mismatched kind leave the facet undefined.
    if (!object || object->kind != kind || object->parent_count != 1 || !object->parents) return nullptr;
    return object->parents[0];
}

int evaluate_facet_of_polyhedron(FigureObject *object) {
    FigureObject *solid = single_parent(object, KIND_FACET_OF_POLYHEDRON);
    if (!solid) return 0;
    Point3D *vertices = nullptr, normal;
    int count = 0, convex = 0;
    // The face is read by the stored selector; any answer other than 1 leaves the previous
    // vertices and triangles untouched.
    if (read_polyhedron_face(solid, &vertices, &normal, facet_payload(object)->selector, &count, &convex) != 1)
        return 0;
    return adopt_face(get_facet_data(object), vertices, count, normal, convex);
}

int evaluate_facet_of_net(FigureObject *object) {
    FigureObject *net = single_parent(object, KIND_FACET_OF_NET);
    if (!net) return 0;
    Point3D *vertices = nullptr, normal;
    int count = 0, convex = 0;
    // Same flow as the polyhedron case, with the net reader's own argument order.
    if (read_net_face(net, &normal, facet_payload(object)->selector, &count, &vertices, &convex) != 1)
        return 0;
    return adopt_face(get_facet_data(object), vertices, count, normal, convex);
}

// ---------------------------------------------------------------------------
// Geometry and triangles.

int read_facet_geometry(FigureObject *object, int *out_count, Point3D **out_vertices, Point3D *out_normal,
                        int *out_convex) {
    if (out_count) *out_count = 0;
    if (out_vertices) *out_vertices = nullptr;
    if (out_normal) *out_normal = {0.0, 0.0, 0.0};
    if (out_convex) *out_convex = 0;
    const FacetData *data = get_facet_data(object);
    // Outputs stay zeroed unless every output pointer is present and the facet holds at least
    // three vertices.
    if (!data || !out_count || !out_vertices || !out_normal || !out_convex || !data->vertices ||
        data->vertex_count < 3)
        return 0;
    // A separate copy, so the caller can keep or free it without touching the facet's own array.
    Point3D *copy = static_cast<Point3D *>(
        allocate_copy(data->vertices, sizeof(Point3D) * static_cast<size_t>(data->vertex_count)));
    if (!copy) return 0;
    *out_count = data->vertex_count;
    *out_vertices = copy;
    *out_normal = data->normal;
    *out_convex = data->convex;
    return 1;
}

int triangulate_facet(FacetData *data) {
    if (!data || !data->vertices || data->vertex_count < 3) return 0;
    // Cached triangles are reused until adopt_face or copy_facet_data clears the flag through
    // invalidate_triangles.
    if (data->triangulation_valid) return 1;
    // Any leftover array is cleared before the new one is stored, so a failed triangulation leaves
    // no triangles and the flag at 0.
    invalidate_triangles(data);
    int count = 0;
    FacetTriangle *triangles = nullptr;
    // Triangulated along the stored normal, not one recomputed from the vertices.
    if (triangulate_polygon_3d(data->vertex_count, data->vertices, &data->normal, &count, &triangles) != 1)
        return 0;
    data->triangles = triangles;
    data->triangle_count = count;
    data->triangulation_valid = 1;
    return 1;
}

int ensure_facet_triangulation(FigureObject *object) { return triangulate_facet(get_facet_data(object)); }

int read_facet_triangles(FigureObject *object, int *out_count, FacetTriangle **out_triangles) {
    if (out_count) *out_count = 0;
    if (out_triangles) *out_triangles = nullptr;
    FacetData *data = get_facet_data(object);
    // triangulate_facet also rejects a null data pointer, so a non-facet object fails here before
    // triangle_count is read.
    if (!out_count || !out_triangles || triangulate_facet(data) != 1 || data->triangle_count <= 0 ||
        !data->triangles)
        return 0;
    FacetTriangle *copy = static_cast<FacetTriangle *>(
        allocate_copy(data->triangles, sizeof(FacetTriangle) * static_cast<size_t>(data->triangle_count)));
    if (!copy) return 0;
    *out_count = data->triangle_count;
    *out_triangles = copy;
    return 1;
}

// ---------------------------------------------------------------------------
// Copy and release.

int clear_facet_data(FacetData *data) {
    if (!data) return 0;
    release_block(data->vertices);
    release_block(data->triangles);
    zero_block(sizeof *data, data);
    return 1;
}

int copy_facet_data(const FacetData *source, FacetData *target) {
    if (!source || !target || source == target) return 0;
    if (!source->vertices || source->vertex_count < 3) {
        clear_facet_data(target);
        return 0;
    }
    size_t size = sizeof(Point3D) * static_cast<size_t>(source->vertex_count);
    // The target's array is reallocated only when the counts differ or it has no array. For
    // example, 4 source vertices onto a 4-vertex target copy 4 * sizeof(Point3D) bytes into the
    // existing array.
    if (target->vertex_count != source->vertex_count || !target->vertices) {
        Point3D *grown = static_cast<Point3D *>(reallocate_block(size, target->vertices));
        // On allocation failure the target keeps its old array and count, so it stays consistent.
        if (!grown) return 0;
        target->vertices = grown;
        target->vertex_count = source->vertex_count;
    }
    move_block(target->vertices, source->vertices, size);
    target->normal = source->normal;
    target->convex = source->convex;
    // The target's triangles described its old vertices, so they are dropped.
    invalidate_triangles(target);
    return 1;
}

int free_facet_data(FigureObject *object) { return clear_facet_data(get_facet_data(object)); }

// ---------------------------------------------------------------------------
// Drawing and picking.

int clip_facet_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    if (shape) {
        // The polyline is released before any check, so the shape comes back empty on every
        // failure.
        release_block(shape->polyline);
        shape->polyline = nullptr;
        shape->count = 0;
    }
    const FacetData *data = get_facet_data(object);
    if (!data || !rect || !data->vertices) return 0;
    for (int i = 0; i < data->vertex_count; ++i) {
        const Point3D &p = data->vertices[i];
        // Only x and y are tested, with inclusive bounds, and z is ignored. For example, a
        // rectangle 0..10 by 0..10 accepts the vertex (10, 0, 5).
        if (p.x < rect->xmin || p.x > rect->xmax || p.y < rect->ymin || p.y > rect->ymax) continue;
        if (shape) {
            shape->count = 1;
            shape->points[0] = {p.x, p.y};
        }
        return 1;
    }
    return 0;
}

int ray_pick_facet_data(const FacetData *data, double *out_t, PickPart *out_part, const Point3D *start,
                        const Point3D *end, Point3D *out_hit) {
    if (out_t) *out_t = 0.0;
    if (out_hit) *out_hit = {0.0, 0.0, 0.0};
    if (out_part) clear_pick_part(out_part);
    if (!data || !out_t || !out_part || !start || !end || !out_hit || !data->vertices || data->vertex_count < 3)
        return 0;
    // The plane of the vertices themselves, whatever normal the face was given.
    Point3D normal;
    // When polygon_normal3 does not answer 1 the pick fails with its outputs already zeroed.
    if (polygon_normal3(data->vertex_count, data->vertices, &normal) != 1) return 0;
    double t, distance;
    Point3D hit;
    // The intersection must lie within the segment: a t outside 0..1 lies beyond an endpoint and
    // counts as a miss.
    if (intersect_line_polygon_3d(end, start, data->vertex_count, data->vertices, &normal, data->convex, &t, &hit,
                                  &distance) != 1 ||
        t < 0.0 || t > 1.0)
        return 0;
    *out_t = t;
    *out_hit = hit;
    // Example: a distance of 0.15 picks the edge; a distance of 0.2 or more picks the interior.
    out_part->code = distance < FACET_EDGE_TOLERANCE ? PART_FACET_EDGE : PART_FACET_INTERIOR;
    return 1;
}

int ray_pick_facet(FigureObject *object, double *out_t, PickPart *out_part, const Point3D *start,
                   const Point3D *end, Point3D *out_hit) {
    return ray_pick_facet_data(get_facet_data(object), out_t, out_part, start, end, out_hit);
}
