// Buttons (text and icon buttons): the payload's accessors and setters, the
// command shortcut that turns a tool item into a button selecting that tool,
// and the box geometry with the buttons' part codes.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct DrawShape;
struct PickPart;

// Text buttons take over their label's box.
int evaluate_button_text(FigureObject *object);
// Setters; a text button also moves or sizes its label. Sizes must be
// finite and not negative, positions finite.
int store_button_position(FigureObject *object, const Point2D *point);
int store_button_size(FigureObject *object, double width, double height);
// The stored style (1..3) or state (1..2); 0 with 0 for any other value.
int read_button_style(FigureObject *object, int *out_style);
int read_button_state(FigureObject *object, int *out_state);
// A new copy of the command (none when empty); the caller releases it.
int read_button_command(FigureObject *object, char **out_command);
// Stores a copy; a push button given a tool item stores a script selecting
// the tool. On a memory failure 0 and the old command kept.
int store_button_command(FigureObject *object, const char *command);
// Icon buttons only: a copy of / a new icon file name.
int read_button_icon_name(FigureObject *object, char **out_name);
int store_button_icon_name(FigureObject *object, const char *name);
// What a drawn button shows: a new copy of the label markup (text button) or
// of the icon file name (icon button), and of the command; either is none
// when empty. The caller releases both. 0 with both cleared for other
// objects or when a copy fails.
int query_button_texts(FigureObject *button, char **out_text, char **out_command);

// The box family with parts 33 (corner), 34 (edge), 35 (inside).
int clip_button_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments);
int pick_button_part(const Box2D *rect, FigureObject *object, PickPart *part);
int compute_button_distance(FigureObject *object, double *out_distance, const Point2D *point);
