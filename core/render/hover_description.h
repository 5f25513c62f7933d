// The description of what the pointer designates, kept in the figure for the
// tooltip: a hint key with the class and finer type of the object under the
// pointer, or of the object the tool would create. The pointer engine fills
// it; the renderer copies it for the tooltip, which turns it into text.
// Invariants: (1) the strings are owned by the figure and allocated with the
// core's allocator; (2) every sub-type field holds -1 unless it describes the
// object, and at most one of number, line, conic, polygon and polyhedron is
// set.
#pragma once

#include "core/base/hover_record.h"

struct Figure;
struct FigureObject;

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
