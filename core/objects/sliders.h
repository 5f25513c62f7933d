// Sliders (kind 94): the rule that places a value in the slider's range and on
// its ticks, the value under a pointer, and the layout of frame, thumb and bar
// that the host draws and the pick tests read (parts 48 to 51).
// Invariants: every setter goes through place_slider_value, so the stored
// value is always defined, finite, within [minimum, maximum] and, with the
// constraint on, on a tick; a non-finite value or range width is refused
// with nothing changed.
#pragma once

#include "core/base/geometry_types.h"

struct DrawShape;
struct FigureObject;
struct PickPart;
struct SliderData;
struct SliderPartBox;

// The value the slider would hold for v: clamped to the range, then with the
// constraint on snapped to the first tick within half a step (the maximum
// when none is). 1 with it; 0 (out untouched) for a non-finite v or range.
int compute_placed_slider_value(const SliderData *slider, double v, double *out_value);
// Stores compute_placed_slider_value of v as the value's number; 0 and
// nothing changed when it is refused.
int place_slider_value(SliderData *slider, double v);
// The value under a point: along x from the left edge for a horizontal
// slider, along y from the top for a vertical one (the minimum at the top).
// 0 and the value kept for a zero or non-finite extent or point.
int set_slider_value_at_point(FigureObject *object, const Point2D *point);
// The horizontal flag from the size: 1 when the height does not exceed the width.
int compute_slider_orientation(SliderData *slider);
// The layout: orientation, frame corners and the thumb and bar parts from
// the value's place in the range. 1 for a slider with its parts array.
int evaluate_slider(SliderData *slider);
// The evaluator of kind 94.
int evaluate_slider_object(FigureObject *object);

// Accessors: 1 with the field; 0 with zeros for other objects.
int read_slider_position(FigureObject *object, Point2D *out_position);
int read_slider_size(FigureObject *object, double *out_width, double *out_height);
int read_slider_range(FigureObject *object, double *out_minimum, double *out_maximum);
int read_slider_constraint(FigureObject *object, int *out_constraint);
int read_slider_option_flag(FigureObject *object, int *out_horizontal);
// Setters of a drag: the upper-left corner (a finite point) and the size
// (finite, above 0); each invalidates the slider's dependants, and the
// orientation follows the size.
int change_slider_position(FigureObject *object, const Point2D *position);
int change_slider_size(FigureObject *object, double width, double height);
// The four frame corners of the last layout.
int read_slider_box(FigureObject *object, Point2D out_corners[4]);
// The band through the thumb across the whole frame: the thumb's x-range over
// the frame's height (horizontal), or the frame's width over its y-range.
int read_slider_thumb_band(FigureObject *object, Point2D out_corners[4]);

// The widget-box family with the slider's codes: 48 corner, 49 edge, 50
// inside, 51 a drawn part (index 1 thumb, 2 bar), the parts tested first.
int clip_slider_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments);
int pick_slider_part(const Box2D *rect, FigureObject *object, PickPart *part);
int compute_slider_distance(FigureObject *object, double *out_distance, const Point2D *point);

// What the drawing reads: the horizontal flag, the tick count, the frame and
// the parts (room for 10). 0 with all cleared for other objects.
int query_slider_drawing(FigureObject *slider, int *out_orientation, int *out_tick_count, Point2D out_frame[4],
                         int *out_count, SliderPartBox *out_parts);
