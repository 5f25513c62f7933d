// The polyhedral solid model: a closed polyhedron held as singly linked lists
// of vertices, edges and faces with edge-based face loops, its kind, convexity
// and cached surface area and volume. Prisms, pyramids, the five regular
// polyhedra and the pick boxes of 3D models are built here and read by every
// other module only through the face and vertex walks below.
#pragma once

#include "core/base/geometry_types.h"

struct SolidEdge;
struct SolidFace;

struct SolidVertex {
    SolidVertex *next;
    SolidEdge *edge;  // one incident edge
    Point3D position;
    SolidVertex *copy;  // scratch link, used only while copying
};

// Every edge lies on exactly two faces. Seen from its first face it runs from
// its second vertex to its first; seen from its second face from its first
// vertex to its second. first_next / second_next continue the loop of the
// first / second face.
struct SolidEdge {
    SolidEdge *next;
    SolidVertex *first_vertex;
    SolidVertex *second_vertex;
    SolidEdge *first_next;
    SolidEdge *second_next;
    SolidFace *first_face;
    SolidFace *second_face;
    SolidEdge *copy;
};

// A face's loop starts at first_edge and lists, per edge, the vertex where the
// edge ends for this face. The normal is the normalised (A - B) x (C - B) of
// three consecutive loop corners; for the built solids it points outward.
struct SolidFace {
    SolidFace *next;
    SolidEdge *first_edge;
    Point3D normal;
    int convex;
    SolidFace *copy;
};

// New records are linked in at the head; a face's position in its list is its
// face index (0 = head), by which facets and tools name faces.
struct SolidTopology {
    SolidVertex *vertices;
    SolidEdge *edges;
    SolidFace *faces;
};

enum SolidKind {
    SOLID_NONE = 0,
    SOLID_PYRAMID = 1,
    SOLID_PRISM = 2,
    SOLID_TETRAHEDRON = 3,
    SOLID_CUBE = 4,
    SOLID_OCTAHEDRON = 5,
    SOLID_DODECAHEDRON = 6,
    SOLID_ICOSAHEDRON = 7
};

// The topology is owned and present for the record's whole life. area and
// volume are -1 until computed. A face-level non-convex flag or convex 0 makes
// the generic measure computation refuse the solid.
struct SolidModel {
    SolidTopology *topology;
    int kind;
    int convex;
    int regular;
    double area;
    double volume;
};

// The holder that solid payloads embed. For a regular polyhedron kind is also
// the construction type and survives releasing the solid.
struct PolyhedronData {
    SolidModel *solid;
    int kind;
    int convex;
    int regular;
};

// What the face walk hands to its callback; valid during the call only.
struct SolidFaceInfo {
    int vertex_count;
    Point3D *vertices;  // the loop, owned by the walk
    int convex;
    Point3D normal;
    int face_index;
};

struct SolidVertexInfo {
    Point3D position;
    int vertex_index;
};

// A walk stops after the first call that does not return 1.
typedef int (*SolidFaceCallback)(const SolidFaceInfo *face, void *user_data);
typedef int (*SolidVertexCallback)(const SolidVertexInfo *vertex, void *user_data);

// Failure codes of the topology builders and the copy (0: bad argument).
enum {
    SOLID_OUT_OF_MEMORY = -1,
    SOLID_DEGENERATE_FACE = -2,
    SOLID_BAD_TYPE = -3,
    SOLID_BAD_PLACEMENT = -4
};

// Lifecycle.
SolidModel *create_solid_model();
int reset_solid_model(SolidModel *solid);
int free_solid_model(SolidModel *solid);
int release_solid_model(SolidModel **holder);
int copy_solid_model(SolidModel *target, const SolidModel *source);

// Reading.
int count_solid_faces(const SolidModel *solid, int *count);
int for_each_solid_face(const SolidModel *solid, SolidFaceCallback callback, void *user_data);
int for_each_solid_vertex(const SolidModel *solid, SolidVertexCallback callback, void *user_data);

// Measures. The getters compute and cache on demand when the solid is convex;
// otherwise they answer 0 with a value of 0.
int get_solid_area(SolidModel *solid, double *area);
int get_solid_volume(SolidModel *solid, double *volume);
int compute_solid_measures(SolidModel *solid);

// Creation with measures; null on failure. The base lies in the page plane
// z = 0 and runs counter-clockwise seen from above for outward normals.
SolidModel *create_prism_solid(int convex, const Point3D *vector, int count, const Point3D *base);
SolidModel *create_pyramid_solid(int count, const Point3D *base, const Point3D *apex, int convex);
// Stands on the page on a face centred on A with a vertex at B; type 3..7.
SolidModel *create_regular_polyhedron_solid(const Point3D *a, const Point3D *b, int type);

// Topology builders: each resets the solid first and leaves it reset on
// failure; they set no header field.
int build_flat_polygon_topology(SolidModel *solid, int count, const Point3D *points, int convex);
int build_prism_topology(SolidModel *solid, int count, const Point3D *base, const Point3D *vector,
                         int convex);
int build_pyramid_topology(SolidModel *solid, int count, const Point3D *base, const Point3D *apex,
                           int convex);
int build_regular_polyhedron_topology(SolidModel *solid, int type, const Point3D *a,
                                      const Point3D *b);

// Holders.
int release_polyhedron_data(PolyhedronData *data);
int copy_polyhedron_data(const PolyhedronData *source, PolyhedronData *target);
