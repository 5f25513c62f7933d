// Hover hints and highlights: outside a construction, which object a click
// would act on (marked hovered), the hint the view shows for it, the
// highlight drawn over it (kept in the figure's PointerDisplay) and the
// cursor code it asks for. Nothing here changes the figure's objects beyond
// their hovered flag.
#pragma once

#include "core/base/geometry_types.h"
#include "core/model/pointer_state.h"

struct Figure;
struct FigureObject;
struct PickPart;
struct PickAnswer;
struct PickRequest;

// Describes what lies under the pointer at the stored position for the
// current tool and returns the cursor code it chooses (CURSOR_DEFAULT when
// nothing is under the pointer or there is no figure).
int update_pointer_hover(Figure *figure);
// The hover's picks at the position (cm) for the current tool, for a caller
// that walks the figure once for them and for others: the outline pick, then
// the interior pick used when the outline one finds nothing. The number of
// requests written (0 when the tool describes nothing, 1 without interiors).
int make_hover_requests(Figure *figure, const Point2D *position, PickRequest *out_requests);
// update_pointer_hover from those picks made already at the stored pointer
// position; the answers' arrays are taken.
int update_pointer_hover_with_picks(Figure *figure, PickRequest *requests, PickAnswer *answers, int count);
// The number that a click at the position (cm) would put into the calculator
// tool's calculator: the one whose hint offers it; none otherwise.
FigureObject *find_calculator_number_at(Figure *figure, const Point2D *position);
// Outlines the variables of the calculator tool's calculator; 1 when the
// calculator exists.
int outline_calculator_variables(Figure *figure);
// The rotation hover at a piece's reference point: the hint, a highlight
// point and the upright axis with its marker.
int show_rotation_highlight(Figure *figure, const Point2D *reference);
// The hint key of a container's header button 0..2 (fold, open, opacify):
// what a click on it would do in the container's state. None without one.
const char *get_container_header_hint(FigureObject *container, int button);
// The highlight of a part a press would grab on a solid or a net face: a
// prism's top outline, a pyramid's or cone's apex, a cylinder's tube, a
// sphere's centre (each when its height is a free number), a net face's
// outline or hinge. 1 when something was shown.
int show_solid_handle(Figure *figure, FigureObject *object, const PickPart *part);
// The text tool over an object (not a text, a solid or a polygon edge) that
// can carry a label: 1 with *out_label the label it has, or none when a click
// would make a new one; 0 when it can take none, or its label is edit-locked
// under active locks. The hint and the click share it.
int find_text_tool_label(Figure *figure, FigureObject *object, FigureObject **out_label);
