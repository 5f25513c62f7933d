// Nets (kind 90, macro instance 58): the unfolding of a polyhedron, polygons
// of the page plane joined by hinges along shared edges into a tree whose
// root lies flat on the page. Folding places every face in space by turning
// it about its hinge relative to its parent. This module owns the NetGraph,
// adding faces, folding, turning a face, moving, re-gluing, the area, the
// drawing data, the 3D pick, the deep copy and the release; the net text
// form is in net_text.h.
//
// Invariants of a NetGraph:
//  (1) face ids are > 0 and unique;
//  (2) exactly one face (the root) has no parent hinge; every other face has
//      one, listed exactly once among its parent's children;
//  (3) following parent hinges from any face reaches the root (a tree: no
//      cycle), so every walk below ends;
//  (4) a face is folded only when its parent is, and its 3D vertices and
//      its child hinges' 3D axes are then current;
//  (5) hinge angles are finite.
// Every walk over the tree runs on the parent links without recursion, so a
// chain of faces of any length folds, copies and frees in constant stack.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/polygons.h"
#include "core/base/shape_records.h"

struct FigureObject;
struct NetHinge;

struct NetFace {
    int id;                  // > 0, unique in the graph
    int glue_flags;          // scratch bits 1 and 2 of the re-glue pass
    NetHinge *parent_hinge;  // owned; none for the root
    int child_count;
    NetHinge **children;     // the children's parent hinges (owned by the children)
    PolygonData outline;     // the unfolded face; counter-clockwise when added from a polygon
    int folded;              // 1 when the fields below are current
    int vertex3_count;
    Point3D *vertices3;      // owned; one per outline vertex, same order
    Point3D normal;          // unit
};

struct NetHinge {
    NetFace *parent;
    NetFace *child;
    Point2D axis_start;      // an edge of the parent's outline, in its vertex order
    Point2D axis_end;
    double angle;            // 0 flat; positive lifts the child towards the parent's normal
    Point3D axis3_start;     // the images of the axis under the parent's placement
    Point3D axis3_end;
};

// Face pointers are kept in the order the faces were added or read; the
// two orders are scratch arrays of the re-glue (face_count entries each).
struct NetGraph {
    int face_count;
    NetFace **faces;
    NetFace **pre_order;
    NetFace **post_order;
};

struct NetInstanceData {     // kind 58
    int output_index;        // the macro's final object it stands for
    NetGraph *graph;
};

// The first hinge angle of a face added by the tools: 10 degrees.
static const double NET_INITIAL_HINGE_ANGLE = 0.17453292519943295;

// The payload size of kinds 58 and 90 (header excluded); 0 otherwise.
int get_net_payload_size(int kind);
// The address of the graph pointer of kinds 58 and 90 (the pointer is none
// until the first face); none for other kinds.
NetGraph **get_net_data(FigureObject *object);

// Graph level.
// Adds the polygon object's outline as a face: the first face is the root;
// every other must share an edge (within 0.015) with an existing face and
// hinges onto the first such face found. The id asked for (> 0) must be free;
// <= 0 takes the smallest free positive id. 1 with the id; 0 with id -1 and
// the holder exactly as before otherwise.
int add_polygon_face(NetGraph **holder, FigureObject *polygon, int *inout_id, double initial_angle);
// Adds in passes, so that a polygon may attach after a neighbour did;
// 1 when at least one face was added. Null entries are skipped.
int add_polygon_faces(NetGraph **holder, FigureObject *const *polygons, int count,
                      double initial_angle);
// Folds the subtree of the face; faces already folded keep their placement
// but their children are visited. A face below it that has no placement (a
// hinge axis of zero length) stays unfolded with its subtree. 0 when the
// face itself has none (a root whose corners are all flat) or memory runs out.
int fold_net_subtree(NetFace *face);
// The root found from the first face along parent hinges; none for no faces.
NetFace *find_net_root(const NetGraph *graph);
NetFace *find_net_face(const NetGraph *graph, int id);
// Clears the folded flag of the face and of all its descendants.
int clear_net_subtree_folded(NetFace *face);
// Turns the face's hinge so that the face turns towards T. The face must be
// folded with a parent hinge; T on the hinge axis fails.
int turn_net_graph_face(NetGraph *graph, int id, const Point3D *target);
// Moves every outline and 2D hinge axis; everything refolds from the root.
int translate_net_graph(NetGraph *graph, const Point2D *vector);
// Sum of the face areas in the page plane; 0 for a face below 3 vertices.
int compute_net_graph_area(const NetGraph *graph, double *out_area);
// The nearest folded face hit by the ray from start (t = 0) to end (t = 1):
// part {30, face id, 0}.
int ray_pick_net_graph(const NetGraph *graph, const Point3D *start, const Point3D *end,
                       double *out_t, Point3D *out_hit, PickPart *part);
// A deep copy of the source into the target holder. The copy is built aside:
// on failure the target keeps its old graph and 0 is returned; on success the
// old graph is freed. A source holder without graph gives none.
int copy_net_graph(NetGraph *const *source, NetGraph **target);
// Frees every face and hinge, the arrays and the graph; nulls the holder.
int free_net_graph(NetGraph **holder);
// 1 when the graph keeps invariants (1) to (3) (tests and the text reader).
int check_net_graph_tree(const NetGraph *graph);

// Faces by id in bulk: the ids sorted once, then binary search.
struct NetFaceIndexEntry {
    int id;
    int index;   // in the graph's face array
};
struct NetFaceIndex {
    int count;
    NetFaceIndexEntry *entries;   // owned
};
// 1 built; 0 when memory runs out; -1 when two faces share an id (no index).
int build_net_face_index(const NetGraph *graph, NetFaceIndex *out_index);
// The face of that id; none when no face has it.
NetFace *lookup_net_face(const NetGraph *graph, const NetFaceIndex *index, int id);
void release_net_face_index(NetFaceIndex *index);

// Object level (kind 90 or 58).
// Folds from the root; 1 also for a net without faces.
int evaluate_net_free(FigureObject *object);
// The net must evaluate and be defined, the polygon be defined. Out id, -1
// on failure.
int attach_polygon_to_net(FigureObject *net, FigureObject *polygon, int *inout_id);
int attach_polygons_to_net(FigureObject *const *polygons, int count, FigureObject *net);
int read_net_face_count(const FigureObject *object, int *out_count);
int read_net_face_id(const FigureObject *object, int index, int *out_id);
int read_net_root_face_id(const FigureObject *object, int *out_id);
// The angle of the face's parent hinge (0 for the root); 1 when the face exists.
int read_net_hinge_angle(const FigureObject *object, double *out_angle, int id);
// 0 for the root, an unknown id or a non-finite angle.
int store_net_hinge_angle(double angle, FigureObject *object, int id);
// A folded face with more than 2 vertices: a new copy of its 3D vertices
// (release_block), the count, normal and convex flag; else 0 with zeroed outputs.
int read_net_face(const FigureObject *object, Point3D *out_normal, int id, int *out_count,
                  Point3D **out_vertices, int *out_convex);
// A folded face with a parent hinge: the hinge's 3D axis and the face normal.
int read_net_face_hinge(const FigureObject *object, Point3D *out_axis_end, Point3D *out_axis_start,
                        int id, Point3D *out_normal);
int translate_net(FigureObject *object, const Point2D *vector);
int fold_net_face_toward(FigureObject *object, int id, const Point3D *target);
// Evaluates, then turns hinges so that nearly meeting vertices of different
// faces come together: at most 8 passes.
int reglue_net_faces(FigureObject *object);
int compute_net_area(const FigureObject *object, double *out_value);
int free_net_data(FigureObject *object);
// Kinds 58 and 90: the target gets a deep copy of the source's graph (and
// the output index of a macro instance); 0 with the target as it was.
int copy_net_payload(FigureObject *target, const FigureObject *source);
// The clipped page-plane outline of the first folded face that meets the
// rectangle; 0 without a shape.
int clip_net_to_rect(FigureObject *object, DrawShape *shape, const Box2D *rect);
int ray_pick_net(FigureObject *object, Point3D *out_hit, const Point3D *start, const Point3D *end,
                 double *out_t, PickPart *part);

// Object accessors: the setters invalidate the net on success.
int query_net_root_face_id(const FigureObject *object, int *out_id);
int move_net(const Point2D *vector, FigureObject *net);
int fold_net_face(FigureObject *net, const Point3D *point, int face_id);
int reglue_net(FigureObject *net);
// Edges match within 0.015; each new face starts at 10 degrees.
int add_net_face(int *out_face_id, FigureObject *polygon, FigureObject *net);
int add_net_faces(FigureObject *const *polygons, int count, FigureObject *net);
// A defined net and a face id: the hinge's 3D axis start and end and the
// face normal; all zeroed on failure.
int get_net_hinge_axis(FigureObject *net, int face_id, Point3D *out_axis_start,
                       Point3D *out_axis_end, Point3D *out_normal);
