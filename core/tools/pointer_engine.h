// The pointer engine's records in the figure and the entries the figure calls.
// Placeholder: the press and move entries only keep the pointer state (no
// picking, dragging, hover or tool machine yet); reset_pointer_state and
// clear_drag_state are complete (pointer_engine.cpp).
#pragma once

struct Figure;
struct FigureObject;

enum { POINTER_MODIFIER_SHIFT = 0x1, POINTER_MODIFIER_CTRL = 0x2 };
enum { CURSOR_DEFAULT = 1 };

// The pointer fields of a figure, 18 ints; press and release clear them at once.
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
};

// A growable set of distinct objects (borrowed references).
struct DragSet {
    int count;
    int capacity;
    FigureObject **objects;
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
    FigureObject *pending_object;     // object the engine is about to create or place
    int pending_object_deleted;
    FigureObject *widget_object;      // the button, slider ... a press engaged
    FigureObject *container_target;
    FigureObject *magnet_partners[2];
};

// 0 for a null figure or while a press is in progress.
int pointer_engine_press(Figure *figure, int button, int modifiers, int x, int y);
// One move step at figure pixel (x, y); during a refresh (pointer.refresh set)
// x and y are ignored and the stored position is used: 0 when there is none.
int pointer_engine_move(Figure *figure, int modifiers, int x, int y);
// Clears the hover description and the pointer state (cursor 1); with keep,
// the position, has-position flag and modifiers survive.
int reset_pointer_state(Figure *figure, int keep);
// Frees the four drag sets, resets the hover description and zeroes the state.
int clear_drag_state(Figure *figure);
