// The box of free texts, text zones and glued texts: position and size
// setters, the text zone's minimum size, and its value when the text is a
// numeric expression.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;

// Glued texts are placed on their carrier; other texts take the position.
// 0 for a non-finite position or an object without text data.
int store_text_position(FigureObject *object, const Point2D *position);
// Refused (0) for negative or non-finite sizes; a text zone never goes below
// its minimum size.
int store_text_box_size(FigureObject *object, double width, double height);
// The minimum becomes at least the smallest text zone, then the box is sized
// again to respect it. Refused for negative or non-finite sizes.
int store_text_zone_min_size(FigureObject *object, double width, double height);
// The zone's value: its text read as an expression without variables.
// Always 1: a text zone is defined whether or not it holds a number.
int evaluate_text_free_text_zone(FigureObject *object);
// A zone just read, not yet evaluated, counts as a number of undefined value
// until it is: what was built on it when it held a number is then read back
// too, and the evaluation after the read gives it the value of its text (or
// none). Allocates nothing. 1 for a text zone.
int hold_read_text_zone_as_number(FigureObject *object);
// The lower-left corner and size of a text's box; 0 with them cleared for an
// object without text data.
int read_text_box_frame(FigureObject *object, Point2D *out_position, double *out_width,
                        double *out_height);
// The box family with parts 36 (corner), 37 (edge), 38 (inside), in the
// family's argument orders (see widget_boxes.h).
struct DrawShape;
struct PickPart;
int clip_text_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments);
int pick_text_part(const Box2D *rect, FigureObject *object, PickPart *part);
int compute_text_distance(FigureObject *object, double *out_distance, const Point2D *point);

// The lower-left corner of the box of a defined text; the setter places a
// glued text on its carrier (0 when it refuses) and invalidates the
// dependants.
int query_text_position(FigureObject *object, Point2D *out_position);
int change_text_position(FigureObject *object, const Point2D *position);
