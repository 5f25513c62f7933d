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
