// Filling, clearing and copying the figure's description of what the pointer
// designates (the HoverDescription record). The pointer engine and the tools
// fill it; the figure clears it; the renderer and the document copy it.
#pragma once

struct Figure;
struct FigureObject;
struct HoverDescription;

// Frees the strings, zeroes the record and sets the five sub-type fields to -1.
int clear_hover_info(Figure *figure);
// Describes an object that does not exist yet by its kind: a copy of the key,
// the kind's class and the new flag. 0 for a null figure.
int set_hover_info(const char *hint_key, Figure *figure, int kind, int new_flag);
// Describes the object (or only the key without one). Under the pointer tool
// an object locked for it gets no description at all; a glued text stands for
// the object it shows. 0 for a null figure.
int set_hover_info_for_object(FigureObject *object, Figure *figure, const char *hint_key, int new_flag);
// Copies the record's words for the renderer (the strings are shared); 0 with
// the copy zeroed when the figure is missing.
int copy_hover_info(HoverDescription *out, Figure *figure);

// The sub-type of a conic shape code 1..6 and of a solid type 3..7; -1 for
// any other code.
int get_hover_conic_subtype(int conic_shape);
int get_hover_polyhedron_subtype(int solid_type);
