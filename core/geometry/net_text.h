// The net text: a net stored inside the figure text as statements written
// back to back, faces in face-array order, each face's link right after its
// node:
//   node(id,n,(x,y),...,(x,y));
//   link(child id,parent id,angle,(x,y),(x,y));   axis start and end
// Numbers are in the figure number format, C locale. The reader accepts
// only what makes a sound tree (unique ids, at most one parent link per
// face, every face reaching the root) and finite numbers, and keeps every
// read of a statement inside that statement; a refused text leaves no graph.
#pragma once

struct FigureObject;
struct NetGraph;

// A new text (release_core_text); none with 1 for a graph without faces.
// 0 with no text for a net without graph, a face id <= 0, a face of fewer
// than 3 vertices, a hinge that is not its face's, a parent id <= 0, a
// non-finite number or when memory runs out.
int write_net_text(FigureObject *object, char **out_text);
int write_net_graph_text(const NetGraph *graph, char **out_text);
// Reads the text into an empty holder (a graph without faces is replaced).
// 1 with the graph (none for a text without statements); 0 with the holder
// untouched when it holds faces, else with no graph.
int read_net_text(NetGraph **holder, const char *text);
