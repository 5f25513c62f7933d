// Templates, tangram and block-pattern pieces: the copy a drag takes from a
// template, the rigid drag of a piece with its magnetisation, the turn by the
// rotation handle, the flip, and the grouping of block-pattern pieces that
// snapped together. The sets they work on are the figure's DragState sets;
// every operation returns 1 when it changed the figure and leaves it as it
// was otherwise.
#pragma once

#include "core/base/geometry_types.h"

struct Figure;
struct FigureObject;

// The grab's share of pieces: the first tangram or block-pattern candidate
// goes into the piece set, the first turnable one gives the rotation set.
// 1 when a set was filled.
int grab_pieces_at_press(Figure *figure, FigureObject *const *candidates, int count, const Point2D *position);

// The first drag step of a held template: a copy is made and dragged, the
// template stays. 1 when a copy was made; on failure nothing is left of it.
int duplicate_template(Figure *figure);
// One drag step of the piece set toward the pointer (cm). 1 when a piece moved
// or is held on a snap.
int drag_pieces(Figure *figure, int modifiers, const Point2D *pointer);
// One turn step of the rotation set; Shift snaps the total turn to 15
// degrees. 1 when a point turned.
int rotate_pieces(Figure *figure, int modifiers, const Point2D *pointer);
// The release: two block-pattern pieces that snapped together are grouped.
// 1 when a group changed.
int group_snapped_pieces(Figure *figure);

// 1 when the object can be turned by its handle. Leaves every object exactly
// as it was, without notices.
int can_rotate_piece(Figure *figure, FigureObject *object);
// The mean of the centres of the piece's group members; 1 when one has a
// centre.
int get_piece_reference_point(FigureObject *object, Figure *figure, Point2D *out_point);
// 1 when the pointer is on the rotation handle of one of the piece's vertices.
int is_on_rotation_handle(Figure *figure, const Point2D *pointer, const Point2D *reference, FigureObject *object);
// A new array (the caller frees it) of the leaf members of the piece's
// outermost group, or of the piece alone. 1; 0 on bad arguments or no memory.
int get_piece_members(FigureObject ***out_array, int *out_count, FigureObject *piece, Figure *figure);
// 1 when every member's defining points are free and nothing locks them.
int can_flip_piece(Figure *figure, FigureObject *object);
// Mirrors the piece's group about the line through its reference point,
// vertical with the flag, else horizontal; each distinct point once. 1 when a
// point moved; a member that cannot flip moves nothing.
int flip_object(Figure *figure, FigureObject *object, int vertical);
// The document's double click: flips the first polygon of the selection set
// that can be flipped, with its group, about a vertical (axis 1) or
// horizontal (axis 0) line through its centre. 1 when flipped.
int flip_selection_set_polygon(Figure *figure, int axis);
