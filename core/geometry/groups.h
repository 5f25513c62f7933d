// Groups (kind 89): objects of the figure gathered so that they are selected,
// styled and moved together. A group draws the outline of the union of its
// member polygons (nested groups give their own polygons), computed through a
// planar map: every polygon edge is a constraint, the faces enclosed by any of
// them are inside, and the edges between inside and outside are the outline.
//
// Invariants: (1) an object is listed by at most one group, and its
// owner-group field points to the group that lists it; (2) no group lies
// inside itself, directly or through nested groups, so every walk over
// members or owners ends; (3) the outline and the polygon list belong to the
// last evaluation and are emptied when it fails.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;
struct PolygonData;
struct MapOutlineEdge;

// The polygons of the last evaluation, owned copies in member order.
struct GroupPolygonList {
    int count;
    int capacity;
    PolygonData *items;
};

struct GroupData {
    int member_count;
    FigureObject **members;       // not owned; each member's owner group is this group
    int member_holes;             // members deleted by a deletion batch still listed
                                  // (object_graph.h); 0 outside one
    int outline_count;            // segments of the outline
    Point2D *outline;             // owned: 2 * outline_count points, start and end of each segment
    int outline_capacity;         // segments the outline array can hold
    GroupPolygonList *polygons;   // owned
};

// Gathers the outline while the planar map hands over its candidate edges.
struct OutlineCollector {
    int count;
    int capacity;
    Point2D *items;               // 2 points per segment
    int memory_error;
    int edges_seen;
};

// The payload size of kind 89 (header excluded); 0 otherwise.
int get_group_payload_size(int kind);
// The GroupData of a group; none for other kinds.
GroupData *get_group_data(FigureObject *object);
const GroupData *get_group_data(const FigureObject *object);

// The object's owner group when that group really lists it, else none.
FigureObject *get_owner_group(FigureObject *object);
// 1 when the group lists the object and the object's owner field points to it.
int is_group_member(FigureObject *group, FigureObject *object);
// The member array (borrowed) and its count; none and 0 for other objects.
FigureObject *const *get_group_members(FigureObject *group, int *out_count);
// Number of members of a group; 0 for any other object.
int get_group_member_count(FigureObject *group);

// 1 when inner lies in outer: outer itself, or reached through the members
// of nested containers and groups. Each set is walked once, without recursion.
int object_holds_object(FigureObject *outer, FigureObject *inner);

// Appends the object (leaving any other group first). 1 also when it is a
// member already; 0 when either is missing, the first is not a group, the
// object is the group or a group that holds it (directly or nested), or
// memory runs out. No invalidation.
int add_group_member(FigureObject *group, FigureObject *object);
// Removes every occurrence of the object (an emptied array is freed) and
// clears its owner field when it pointed to this group; 1. 0 without object;
// 0 with the owner field cleared when the group is missing or not a group.
int remove_group_member(FigureObject *object, FigureObject *group);

// The evaluator: the polygons of the members and the union outline. 1 when the
// outline was built; 0 with it emptied when the group has no member, a member
// is undefined, no polygon is found, or the planar map fails (a segment that
// cannot be inserted discards the map: its faces may be half split).
int evaluate_group(FigureObject *object);
// Frees outline and polygons, clears every member's owner field, frees the
// member array and zeroes the payload (the release of the kind row).
int free_group_data(FigureObject *object);
// The consumer of enumerate_outline_edges: counts the edge, keeps it when it
// separates inside from outside; 0 (stop) when memory runs out.
int add_outline_edge(const MapOutlineEdge *edge, void *collector);

// The visible pieces of the outline segments, appended to the shape's
// polyline; without a shape 1 as soon as one piece lies in the box. 0 with the
// shape's polyline freed when nothing is visible or memory runs out.
int clip_group_outline_to_rect(const Box2D *box, const GroupData *data, DrawShape *shape);
int clip_group_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape);

// Accessors of the object interface: the group is invalidated by both.
// The object leaves its former group (which is invalidated too) and joins this
// one; the answer of add_group_member.
int add_object_to_group(FigureObject *group, FigureObject *object);
int remove_object_from_group(FigureObject *object, FigureObject *group);
// Evaluated getter: the outline (borrowed: 2 points per edge) and the number
// of edges; 0 with both cleared for an undefined group or an empty outline.
int get_group_outline_edges(FigureObject *group, const Point2D **out_edges, int *out_count);
