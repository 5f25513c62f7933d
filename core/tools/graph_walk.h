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
