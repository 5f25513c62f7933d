// The construction-tool state machine: for the active tool family, what a
// click at the pointer would pick, which objects it would build (shown at
// once as previews) and which hint goes beside the pointer. The pointer
// engine runs it on every move; commit_tool_step (tool_state.h) keeps the
// result on release. The family handlers live in their own modules
// (point_tools.cpp, line_tools.cpp ...) and are found through one table.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct ObjectList;
struct ToolState;

// What the pointer engine hands over for one move, zero-filled first. The
// pick list and the strings are borrowed for the call.
struct ToolEvent {
    Point2D position;               // figure units
    Point2D screen_position;        // the screen-plane position (plane view: the same)
    int pick_count;                 // objects under the pointer
    FigureObject **picks;           // topmost first
    int ctrl;                       // 1 while Ctrl is held
    int polygon_sides;              // regular polygons: 3, 4, 5, 6, 8
    int polygon_step;               // 1; 2 for the pentagram
    int media_held;                 // media tool: a media item is held
    double media_width, media_height;
    const char *media_key;
    int model_held;                 // 3D-model tool
    double model_width, model_height, model_scale;
    const char *model_key;
    int button_style;               // icon buttons: 1, 2, 3
    int button_state;               // always 1
    double button_width, button_height;
    const char *button_icon;
    const char *button_command;
    int trace_stamps;
    int polyhedron_type;            // 3..7
    double solid_height;            // default 3, at least 0.0001
    FigureObject **net_polygons;    // one-click net: polygons the engine collects
    int net_polygon_count;
    int ruler_draws_segments;       // always 1
    const char *condition_operator; // "eq", "lt" ...
    double slider_length, slider_height, slider_minimum, slider_maximum, slider_value;
    int slider_constrained;
    int slider_ticks;
    const char *mcq_text;
    const char *text_zone_text;
    double text_zone_width, text_zone_height;
    const char *counter_key;        // "object_user_change" in family 60
    FigureObject *macro;            // macro instantiation
};

// Results of run_tool_machine besides 1 (in progress) and 2 (complete) and
// the TOOL_RESULT_* of tool_state.h.
enum {
    TOOL_RUN_BAD_PICK_LIST = -3,
    TOOL_RUN_NO_MACHINE = -98,
    TOOL_RUN_BAD_FAMILY = -99
};

// One run of the state machine. 1 in progress, 2 complete, -1 a null
// argument, -2 a foreign list, -3 an inconsistent pick list, -98 family 0,
// -99 a family above 80. The negative results change nothing but the stored
// pointer position. A run reorders the event's pick list (own previews out,
// polygon edges last) and drops the previous previews.
int run_tool_machine(ObjectList *list, ToolState *state, ToolEvent *event);

// A family handler: decides the hovered object, the candidates, the step and
// the hint; returns the step.
typedef int (*ToolFamilyHandler)(ToolState *state, ToolEvent *event);
