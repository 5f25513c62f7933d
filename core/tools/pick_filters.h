// Pick filters of the pointer-type tools: which of the objects under the
// pointer (or inside a selection rectangle) the pointer, delete, state,
// choose and style tools act on, one filter per tool in one table, and the
// style change a style tool's click applies. A filter only decides; the
// callers choose the order and the number of objects acted on.
#pragma once

struct Figure;
struct FigureObject;

// A filter: 1 accept, 0 refuse; every filter refuses a missing figure or
// object.
typedef int (*PickFilter)(Figure *figure, FigureObject *object, int modifiers);

// The filter of a tool id; filter_any_object for tools without their own.
PickFilter get_tool_pick_filter(int tool);
// The current tool's filter applied to the object; polygon edges are never
// acted on, whatever the filter.
int passes_tool_pick_filter(Figure *figure, FigureObject *object, int modifiers);

int filter_any_object(Figure *figure, FigureObject *object, int modifiers);
int filter_unlocked(Figure *figure, FigureObject *object, int modifiers);
int filter_animatable(Figure *figure, FigureObject *object, int modifiers);
int filter_timer(Figure *figure, FigureObject *object, int modifiers);
int filter_lockable(Figure *figure, FigureObject *object, int modifiers);
int filter_movable(Figure *figure, FigureObject *object, int modifiers);
int filter_valuable(Figure *figure, FigureObject *object, int modifiers);
int filter_free_number(Figure *figure, FigureObject *object, int modifiers);
int filter_pulsable(Figure *figure, FigureObject *object, int modifiers);
int filter_container(Figure *figure, FigureObject *object, int modifiers);
int filter_polygon_of_free_points(Figure *figure, FigureObject *object, int modifiers);
int filter_template_candidate(Figure *figure, FigureObject *object, int modifiers);
int filter_score_candidate(Figure *figure, FigureObject *object, int modifiers);
int filter_point_shape_differs(Figure *figure, FigureObject *object, int modifiers);
int filter_pen_size_differs(Figure *figure, FigureObject *object, int modifiers);
int filter_pen_colour_differs(Figure *figure, FigureObject *object, int modifiers);
int filter_fill_differs(Figure *figure, FigureObject *object, int modifiers);

// The current style tool's change on the object (Ctrl at the press removes a
// removable fill with the fill tool); written back through set_object_style,
// which restyles a polygon's edges and a group's members. 1, or 0 when the
// style cannot be read.
int apply_style_tool(Figure *figure, FigureObject *object);
