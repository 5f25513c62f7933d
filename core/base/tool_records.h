// The construction tool machine's state record and the records it embeds,
// declared here because the figure's own queries read them too (see
// core/tools/tool_state.h for their invariants and operations).
#pragma once

#include "core/base/geometry_types.h"

struct Figure;
struct FigureObject;
struct ObjectList;

// The six words handed to the tool machine: the figure, then the callbacks
// through which it reports the objects it makes (object first, figure last).
struct ToolCallbacks {
    Figure *figure;
    int (*created)(FigureObject *object, Figure *figure);
    int (*deleted)(FigureObject *object, Figure *figure);
    int (*preview)(FigureObject *object, Figure *figure);
    int (*committed)(FigureObject *object, Figure *figure);
    int (*replaced)(FigureObject *new_object, FigureObject *old_object, Figure *figure);
};

// A list of the record: count entries, the array grown one slot at a time
// and freed when the last entry leaves.
struct ToolObjectList {
    int count;
    FigureObject **objects;
};

// A point's coordinates as they were before a preview moved it.
struct ToolKeptPosition {
    FigureObject *point;
    Point2D at;
};

// The virtual compass's own state: where the drawn arc ends on either side
// of the pencil's first direction, and the last pointer angles of the sweep.
struct ToolInstrumentState {
    int spacing;             // 1: the radius is the distance of two points picked first
    double arc_start;        // radians, counter-clockwise end relative to the pencil
    double arc_end;          // radians, clockwise end
    int full_circle;         // 1 once the sweep went all round
    double last_angles[3];   // oldest first
};

struct ToolState {
    ObjectList *objects;          // the figure's list; operations check it
    int family;                   // 0..80; 0 = no construction tool
    int step;                     // TOOL_STEP_*
    char *hint_key;               // owned
    FigureObject *hint_object;
    int hint_object_is_new;
    char *hint_variable;          // owned; expression tool
    FigureObject *hovered;        // list 0
    ToolObjectList picked;        // list 1, in pick order
    ToolObjectList auxiliary;     // list 2: edges made to intersect them
    ToolObjectList candidates;    // list 3: the result first, then companions
    ToolObjectList macro_inputs;  // list 4: survives resets and tool switches
    ToolObjectList macro_outputs; // list 5: idem
    ToolCallbacks callbacks;
    Point2D pointer;              // figure units, from the last event
    int position_valid;
    int preview_point_placed;     // three-point circles and arcs
    Point2D preview_point;
    int intersection_pair;        // the two curves came from a point under the pointer
    ToolInstrumentState instrument;
    int net_one_click;
    Point2D press_corner;         // text zones; a reset keeps it
    int redefined_position_saved; // the redefined point's own position is kept aside
    Point2D redefined_position;
    int kept_position_count;      // where the points built on it stood before the preview
    ToolKeptPosition *kept_positions; // owned
    double pending_media_width, pending_media_height, pending_media_scale;
    char *pending_media_file;     // owned
    int deleting;                 // > 0 while the record deletes its own objects
    int outside_deletion;         // > 0 while a reset runs inside another deletion
    ToolObjectList deferred;      // tool-made objects let go of meanwhile, counter 0
    int set_up_failed;            // a new object could not be set up: the next commit resets instead
};
