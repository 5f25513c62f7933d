// The pointer engine's records, kept in the figure: the pointer fields, the
// drag state with its object sets and grab offsets, and what the engine shows
// over the figure while a tool works. The engine (core/tools/pointer_engine.h)
// fills them; the renderer and the figure read them.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/style_records.h"

struct FigureObject;

enum { POINTER_MODIFIER_SHIFT = 0x1, POINTER_MODIFIER_CTRL = 0x2 };
// Cursor codes left for the host.
enum {
    CURSOR_NONE = 0,            // only inside the move entry
    CURSOR_DEFAULT = 1,
    CURSOR_CHOOSE = 2,
    CURSOR_SELECTION_RECT = 3,
    CURSOR_PANNING = 4,
    CURSOR_PEN = 5,             // the tool would pick one of its own previews
    CURSOR_FINGER = 6,          // a click acts on what is under the pointer
    CURSOR_WIDGET_PRESSED = 7,
    CURSOR_ROTATION = 8,
    CURSOR_DRAG = 9,
    CURSOR_TEXT_TOOL = 10,
    CURSOR_TEXT_EDIT = 11,
    CURSOR_RESULT_OPEN = 12,
    CURSOR_RESULT_DRAG = 13
};

// The widget part a press engaged (DragState::widget_part).
enum {
    WIDGET_NONE = 0,
    WIDGET_BUTTON,
    WIDGET_SLIDER_THUMB,
    WIDGET_SLIDER_RESIZE,
    WIDGET_MCQ_ANSWER,
    WIDGET_CALCULATOR_KEY,
    WIDGET_CONTAINER_RESIZE,
    WIDGET_CONTAINER_REDUCE,
    WIDGET_CONTAINER_OPEN,
    WIDGET_CONTAINER_OPACIFY,
    WIDGET_HANDLE,
    WIDGET_NET_FOLD
};

// The pointer fields of a figure, 20 ints; press and release clear them at once.
struct PointerState {
    int x, y;                     // last pointer position, figure pixels
    int has_position;
    int moved;                    // left the press position by the drag threshold
    int modifiers;                // POINTER_MODIFIER_* bits
    int pressed;                  // between a press and its release
    int press_x, press_y;
    int press_origin_x, press_origin_y;  // view origin at the press
    int button;                   // the pressed button (1 left), 0 none
    int press_modifiers;
    int rectangle;                // a selection rectangle is being drawn
    int cursor;                   // cursor code for the host
    int changed;                  // a drag step changed an object since the press
    int calculator_part;
    int in_press;                 // the press entry runs its own move
    int refresh;                  // the next move re-runs at the stored position
    // The selection rectangle's moving corner: the last pointer position of
    // the press whose page point was in sight (figure pixels).
    int rectangle_x, rectangle_y;
};

// A growable set of distinct objects (borrowed references), in the order
// they joined; `slots` hashes them (open addressing, at most half full) so
// that a join never scans the array.
struct DragSet {
    int count;
    int capacity;
    FigureObject **objects;
    int slot_capacity;            // a power of two, or 0 before the first join
    FigureObject **slots;
};

// The grab offset of a widget kind: anchor minus press position, taken at the
// first drag step.
struct GrabOffset {
    int set;
    double x, y;
};

// Widget kinds that keep a grab offset (DragState::grab_offsets).
enum {
    GRAB_TEXT = 0, GRAB_MEDIA, GRAB_BUTTON, GRAB_SLIDER, GRAB_MCQ, GRAB_CONTAINER, GRAB_CALCULATOR,
    GRAB_KIND_COUNT
};

// What a press grabbed and how the drag goes on.
struct DragState {
    int drag_applied;
    int grabbed;
    int grabbed_directly;
    int rotation_handle;
    int panned;
    double start_x, start_y;
    double start_screen_x, start_screen_y;
    double last_x, last_y;
    double last_screen_x, last_screen_y;
    int held;                     // the held-press repeat runs
    DragSet moved;
    DragSet rotation;
    DragSet templates;
    DragSet pieces;
    double rotation_reference_x, rotation_reference_y;
    double rotation_grab_x, rotation_grab_y;
    double rotation_angle;        // turned so far, radians
    double piece_start_x, piece_start_y;
    GrabOffset grab_offsets[GRAB_KIND_COUNT];
    FigureObject *text_drop_target;
    int media_resize;
    int media_aspect_set;
    double media_aspect;
    int handle_which;             // the smart-line end (1 before the start, 2 beyond the end)
    int solid_height;
    double solid_height_start;
    int container_drop;
    FigureObject *pending_object;     // object the engine is about to create or place
    int pending_object_deleted;
    FigureObject *widget_object;      // the button, slider ... a press engaged
    int widget_part;                  // WIDGET_*
    int widget_index;                 // answer index or calculator key
    int widget_on_part;               // the pointer is still on the part
    FigureObject *container_target;
    int container_target_unknown;     // memory ran out looking for it
    FigureObject *magnet_partners[2];
    double slider_start_value;        // a thumb dragged too far goes back to it
    double net_fold_radius;           // distance of the grabbed point of a net face from its hinge
};

// What the engine shows over the figure while a tool works (cm), and the
// parts of the widgets under the pointer; the renderer draws from it. The
// hint key, the guide segments and the anchored texts are owned (freed by
// clear_pointer_display); the object references are cleared when their
// object is deleted.
enum {
    POINTER_PREVIEW_POINTS = 5,
    POINTER_PREVIEW_SEGMENTS = 10,
    POINTER_GUIDE_POINTS = 5
};

struct PreviewPoint {
    double x, y;
    int last_pass;            // drawn in the last pass through the overlay slot
};

struct PreviewSegment {
    double x1, y1, x2, y2;
    int last_pass;
};

struct AnchoredText {
    char *text;               // owned
    FigureObject *anchor;
    double dx, dy;            // offset from the anchor's position
};

struct PointerDisplay {
    int point_count;
    PreviewPoint points[POINTER_PREVIEW_POINTS];
    int segment_count;
    PreviewSegment segments[POINTER_PREVIEW_SEGMENTS];
    int quad_present;
    int quad_filled;
    Point2D quad[4];
    char *hint_key;           // owned; none: no hint box
    Point2D hint_centre;
    double hint_width, hint_height;
    int guide_point_count;
    Point3D guide_points[POINTER_GUIDE_POINTS];
    int guide_segment_count;
    double *guide_segments;   // owned, six doubles (two points) per segment
    int tube_present;
    Point3D tube_point;
    Point3D tube_direction;
    double tube_radius;
    int anchored_count;
    AnchoredText *anchored;   // owned
    StyleAttributes style;    // of every overlay
    // Widgets: the part under the pointer and the part being pressed.
    int hovered_calculator_part;
    FigureObject *pressed_calculator;
    int pressed_calculator_part;
    int pressed_calculator_state;
    FigureObject *hovered_slider;
    int hovered_slider_part;
    FigureObject *pressed_slider;
    int pressed_slider_part;
    int pressed_slider_state;
    FigureObject *hovered_mcq;
    int hovered_mcq_part;     // part type 1..3
    int hovered_mcq_response;
    FigureObject *pressed_mcq;
    int pressed_mcq_part;
    int pressed_mcq_response;
    int pressed_mcq_state;
    FigureObject *pressed_button;   // the button under a press right now
};
