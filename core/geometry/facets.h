// Facets: one face of a polyhedron (kind 82) or of a folded net (kind 83),
// and the macro-instance facet (kind 59), taken out as an object of its own
// so that it can be styled, measured and picked. A facet copies its face's
// polygon in space at every evaluation, so it follows the solid or the net;
// its triangles are rebuilt on the first request after that.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/space_kernel.h"
#include "core/base/shape_records.h"

struct FigureObject;
struct ObjectKindParameters;

// Both arrays are owned. The triangles are those of the current vertices
// only while triangulation_valid is 1.
struct FacetData {
    int vertex_count;              // at least 3 when defined
    Point3D *vertices;             // in the face's loop order
    Point3D normal;                // the normal the solid or net gives the face
    int convex;
    int triangulation_valid;
    int triangle_count;
    FacetTriangle *triangles;
};

// Every facet kind stores a selector before its FacetData: the face index
// (kind 82: the position in the solid's face list), the face id (kind 83),
// or the macro-instance output index (kind 59).
struct FacetObjectData {
    int selector;
    FacetData facet;
};

// The payload size of kinds 82 and 83 (header excluded); 0 otherwise. Kind
// 59 has the same record.
int get_facet_payload_size(int kind);
// The FacetData of kinds 59, 82 and 83; none for others.
FacetData *get_facet_data(FigureObject *object);

// The selector of kinds 82 and 83 (n >= 0), stored by the builders before
// the first evaluation. The getter answers -1 and 0 for other kinds.
int store_facet_index(FigureObject *object, int n);
int get_facet_index(const FigureObject *object, int *out_n);
// The kind parameter of the equivalence search: the facet's selector.
int read_facet_kind_parameters(const FigureObject *object, ObjectKindParameters *out);

// Evaluators: 1 defined; 0 undefined (not exactly one parent, no such face,
// an unfolded net face, memory). Each success replaces the vertex array
// and invalidates the triangles.
int evaluate_facet_of_polyhedron(FigureObject *object);   // 82
int evaluate_facet_of_net(FigureObject *object);          // 83

// A new copy of the vertices (the caller frees it with release_block), the
// count, normal and convex flag; 0 with zeroed outputs below 3 vertices.
int read_facet_geometry(FigureObject *object, int *out_count, Point3D **out_vertices, Point3D *out_normal,
                        int *out_convex);
// Triangulates along the stored normal unless the triangles are current.
int triangulate_facet(FacetData *data);
int ensure_facet_triangulation(FigureObject *object);
// A new copy of the triangles (release_block); 0 with zeroed outputs when
// there are fewer than 3 vertices or no triangle.
int read_facet_triangles(FigureObject *object, int *out_count, FacetTriangle **out_triangles);

// Copies the vertices, count, normal and convex flag; the target's triangles
// become invalid. A source below 3 vertices clears the target and fails; a
// failed allocation leaves the target as it was and fails.
int copy_facet_data(const FacetData *source, FacetData *target);
// Frees both arrays and zeroes the FacetData.
int clear_facet_data(FacetData *data);
int free_facet_data(FigureObject *object);

// The first vertex whose x and y lie in the closed rectangle: count 1 and
// that point (without a shape just 1); none: 0, count 0 and the polyline
// buffer released.
int clip_facet_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape);

// The pick line from start (t = 0) to end (t = 1) against the facet's
// polygon: on a hit with 0 <= t <= 1, t, the hit point and part 31 (within
// 0.2 of the outline) or 32 (inside); otherwise 0 with all three zeroed.
int ray_pick_facet_data(const FacetData *data, double *out_t, PickPart *out_part, const Point3D *start,
                        const Point3D *end, Point3D *out_hit);
int ray_pick_facet(FigureObject *object, double *out_t, PickPart *out_part, const Point3D *start,
                   const Point3D *end, Point3D *out_hit);
