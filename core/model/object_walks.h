// Walks over an object's dependants that read the figure's own state, and
// the compaction of a pick list by shape. The walk itself is in
// core/graph/graph_walk.h.
#pragma once

struct Figure;
struct FigureObject;

// Compacts a pick list in place: a later line parallel to an earlier one
// within 1 degree and through its line, or a later circle within 0.1 of an
// earlier one's centre and radius, counts as the same hit. 1 (0 for bad
// arguments).
int drop_coincident_hits(FigureObject **objects, int *count);

// 1 when move locks are active and the object, or one of its dependants
// other than texts, media and 3D models, is move-locked.
int is_move_blocked_by_lock(Figure *figure, const FigureObject *object);
// Clears the selected flag of the object and of every dependant; 1.
int deselect_with_dependants(FigureObject *object, Figure *figure);
// Container flags is_hidden_by_container asks about.
enum { HIDDEN_BY_CLOSED = 0x1, HIDDEN_BY_ICONIZED = 0x2, HIDDEN_BY_OPAQUE = 0x4 };
// 1 when a container holding the object, directly or through containers
// holding containers, is defined and closed, iconized or opaque as asked.
int is_hidden_by_container(const FigureObject *object, int asked);
