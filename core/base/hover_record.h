// The description of what the pointer designates, kept in the figure for the
// tooltip (see core/model/hover_description.h for its functions).
// Invariants: (1) the strings are owned by the figure and allocated with the
// core's allocator; (2) every sub-type field holds -1 unless it describes the
// object, and at most one of number, line, conic, polygon and polyhedron is
// set.
#pragma once

struct HoverDescription {
    char *hint_key;                 // none: no tooltip text
    int object_class;               // ObjectClass of the designated object, 0 none
    int new_flag;                   // nonzero: an object the tool would create; 0 for edges
    int number_subtype;             // -1 none, 0 number, 1 timer, 2 boolean
    int line_subtype;               // -1 none, 0 line, 1 ray, 2 segment
    int conic_subtype;              // -1 none, 1..5 conic types, 101 circle
    int polygon_vertex_count;       // -1 none
    int convex;
    int regular;
    int regular_vertex_count;
    int regular_step;               // 1 or 4 a pentagon, 2 or 3 a pentagram ...
    int polyhedron_subtype;         // -1 none, 1 tetrahedron .. 5 icosahedron
    char *variable_name;            // replaces "${varname}"
};
