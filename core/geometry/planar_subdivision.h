// The planar subdivision: an incremental constrained triangulation through
// which polygons, groups and facets are filled and outlined. A map starts as a
// rectangle cut into two triangles; points and straight segments are inserted
// one by one, keeping every face a triangle. Inserted segments become
// constraint edges, the other edges are kept Delaunay by flipping. The faces
// are then labelled inside or outside (even-odd or union) and the inside
// triangles and outline edges are handed out through callbacks.
//
// Failures are negative codes (0 where said). A failed insertion may leave a
// half-finished split, so the caller discards the map after any failure and
// draws the shape unfilled. Every walk is capped, so a damaged map ends in an
// error rather than a hang. Coordinates are figure units; tolerances absolute.
#pragma once

#include "core/base/geometry_types.h"

struct MapEdge;
struct MapFace;

enum {
    MAP_VERTEX_SEGMENT_END = 0x1,  // end point of an inserted segment
};

enum {
    MAP_EDGE_CONSTRAINT = 0x1,        // part of an inserted segment
    MAP_EDGE_DOUBLED = 0x40,          // a constraint inserted again over an existing one
    MAP_EDGE_EVEN_COVER = 0x80,       // inserted an even number of times: no even-odd toggle
    MAP_EDGE_RECOVER_QUEUED = 0x2000, // transient: queued by the constraint recovery
    MAP_EDGE_FLIP_QUEUED = 0x4000,    // transient: queued by the legalisation
};

enum {
    MAP_FACE_INSIDE = 0x10,
    MAP_FACE_CREATED = 0x20,  // always set
    MAP_FACE_VISITED = 0x1000,
};

// Codes shared by the map operations (besides those listed per function).
enum {
    MAP_NO_MEMORY = -50,        // an allocation failed
    MAP_TOO_MANY_FLIPS = -60,   // the legalisation or recovery passed its cap
    MAP_BROKEN = -70,           // a record is missing or a walk passed its cap
};

struct MapVertex {
    MapVertex *next;  // in the vertex list, newest first
    MapEdge *edge;    // one incident edge
    double x, y;
    int flags;
    int id;  // -1 when none
    int reserved[2];
};

// Side s of an edge runs towards vertex[s]; face[s] lies on its right (null for
// the unbounded outside) and next_edge[s] is the following edge of face[s],
// which leaves vertex[s]. Following next_edge[s] with face[s] = F walks F
// clockwise; following it with vertex[s] = v turns counter-clockwise around v.
struct MapEdge {
    MapEdge *next;  // in the edge list, newest first
    MapVertex *vertex[2];
    MapEdge *next_edge[2];
    MapFace *face[2];
    int constraint;  // MAP_EDGE_* bits
    int id;          // -1 when none
    int reserved;
};

struct MapFace {
    MapFace *next;  // in the face list, newest first
    MapEdge *edge;  // one boundary edge
    int flags;      // MAP_FACE_* bits; a face split in two passes them on
    int id;         // -1 when none
    int reserved;
};

struct MapLists {
    MapVertex *vertices;
    MapEdge *edges;
    MapFace *faces;
    MapEdge *border_edge;  // an edge on the outer border (inner face on side 0)
};

// The handle owns its lists and every record in them.
struct PlanarMap {
    MapLists *lists;
    double xmin, xmax, ymin, ymax;  // the start rectangle
};

// One inside triangle as handed to the caller: corners counter-clockwise; edge
// i runs from corner i to corner i+1 (mod 3) with code 1 for a constraint edge,
// 3 for an edge on the border of the map, 0 otherwise.
struct MapTriangle {
    Point2D corner[3];
    int vertex_id[3];
    int edge_id[3];
    int edge_code[3];
};

enum { MAP_OUTSIDE = 0, MAP_IN_FACE = 1, MAP_ON_EDGE = 2, MAP_AT_VERTEX = 3 };

struct MapLocation {
    int kind;  // MAP_OUTSIDE ... MAP_AT_VERTEX
    MapFace *face;
    MapEdge *edge;
    MapVertex *vertex;
};

// One candidate edge of an outline: a constraint edge or a border edge whose
// face is inside. side_flag: for an edge with two faces whether their inside
// bits differ, for a border edge its face's inside bit.
struct MapOutlineEdge {
    Point2D start;  // vertex[0]
    Point2D end;    // vertex[1]
    int edge_id;
    int vertex_id[2];
    int face_id[2];  // -1 for no face
    int constrained;
    int doubled;
    int side_flag;
};

// Callbacks: return 1 to go on, anything else stops the walk.
typedef int (*MapTriangleCallback)(const MapTriangle *triangle, void *user_data);
typedef int (*MapOutlineConsumer)(const MapOutlineEdge *edge, void *collector);

// An empty map (no records); null when memory runs out.
PlanarMap *new_planar_map();
// Frees every record and the handle; 0 for null.
int free_planar_map(PlanarMap *map);
// Frees every vertex, edge and face and forgets the cached border edge.
void clear_planar_map(MapLists *lists);
// Clears the map and builds the start rectangle (4 vertices, 5 edges, 2
// triangles). 0 when xmin ≥ xmax − 1e-8 or ymin ≥ ymax − 1e-8; -1 for a missing
// map or when memory runs out (the map is then cleared).
int start_planar_map(PlanarMap *map, double xmin, double ymin, double xmax, double ymax);
int start_planar_map_from_corners(const Point2D *max_corner, PlanarMap *map,
                                  const Point2D *min_corner);
// Where (x, y) lies, by a walk through the triangles from the newest face:
// at a vertex or on an edge within 1e-5. 1; -1 over 10000 steps (or a missing
// argument), -2 a face that is not a triangle, -98 an inconsistent answer.
int locate_in_map(PlanarMap *map, MapLocation *location, double x, double y);
// Inserts a point: 1 with the new vertex, or the existing one within 1e-5;
// 0 when the point lies outside the map; negative on failure.
int insert_map_vertex(PlanarMap *map, MapVertex **vertex, double x, double y);
// Inserts both end points (flagged MAP_VERTEX_SEGMENT_END) and the constraint
// between them; 1 (also when both ends fell on one vertex), 0 when an end lies
// outside the map, negative on failure.
int insert_map_segment(double x1, double y1, double x2, double y2, PlanarMap *map);
// Makes the segment between two vertices a chain of constraint edges carrying
// the bits (an edge already constrained also gets MAP_EDGE_DOUBLED) and the id
// (when ≥ 0 and the edge has none); edge (optional) gets the first piece.
// Crossed constraint edges are split at the crossing. 1; -1 equal vertices,
// -999 depth over 256, -998 over 250 trace records, -997 over 4096 pieces,
// other negatives on failure.
int insert_map_constraint(PlanarMap *map, MapVertex *vertex1, MapVertex *vertex2, int bits, int id,
                          MapEdge **edge, int depth);
// Sets every face's inside bit: even-odd across constraint edges (an edge
// covered an even number of times does not switch), or the union of everything
// enclosed by constraint edges. 1; 0 for a missing map, memory failure, or (by
// parity) a face left unlabelled or an edge whose two sides contradict the
// even-odd rule, as when merged points broke the outline's closure.
int label_faces_by_parity(PlanarMap *map);
int label_faces_by_union(PlanarMap *map);
// Calls the callback for every inside face, newest first, until it returns
// something other than 1; the number of calls. -1 missing map or callback, -2 a
// face that is not a triangle, -3 a missing vertex or edge, -4 a triangle turned
// clockwise (a damaged map).
int enumerate_map_triangles(PlanarMap *map, MapTriangleCallback callback, void *user_data);
// Hands every outline candidate to the consumer until it returns something
// other than 1; the number handed over. -1 missing map or consumer, -2 a broken
// edge.
int enumerate_outline_edges(PlanarMap *map, MapOutlineConsumer consumer, void *collector);
// Frees the map that a triangulation cache holds and clears the pointer.
int release_triangulation_map(PlanarMap **holder);
