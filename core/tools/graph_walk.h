// Depth-first walk over an object's ancestors or dependants, each visited once.
#pragma once

struct Figure;
struct FigureObject;

// Visitor: 1 to go on, anything else stops the walk and is returned.
typedef int (*GraphVisitor)(FigureObject *object, int depth, void *user_data);

enum { WALK_DEPENDANTS = 0, WALK_PARENTS = 1 };

// Calls visitor on start (depth 0) and on every object reached over parents
// (direction nonzero) or dependants (0), in their stored order, each once.
// 1 when the walk ended, the visitor's result when it stopped it, -1 without
// start or visitor, 0 when memory runs out. The visited list is borrowed from
// the figure's walk cache (the figure may be none) and given back grown.
int walk_object_graph(GraphVisitor visitor, void *user_data, Figure *figure,
                      FigureObject *start, int direction);

// The first object carrying the uniform flag among the object and its
// ancestors (find_uniform_parent) or among its dependants
// (find_uniform_dependant); 1 with it, 0 with none.
int find_uniform_parent(FigureObject *object, Figure *figure, FigureObject **out_object);
int find_uniform_dependant(FigureObject *object, Figure *figure, FigureObject **out_object);
// Appends the points among the object and its dependants to the array
// (growing it; the caller frees it), each once however it is reached and
// after the entries given. 1 when points were added; 0, with the count and
// the array left as they were, when there are none or memory runs out.
int collect_dependent_points(Figure *figure, FigureObject *object, int *count, FigureObject ***array);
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
