// The pointer engine's records' own resets: the pointer state, the drag state
// and the pointer display (pointer_records.h) are emptied by the figure's
// lifecycle and its deletion notice as well as by the engine, so these live
// below the engine.
#pragma once

struct Figure;
struct FigureObject;
struct PointerDisplay;

// Frees what the display owns and zeroes it.
int clear_pointer_display(PointerDisplay *display);
// Clears every reference of the display to the object.
int forget_pointer_display_object(PointerDisplay *display, const FigureObject *object);
// Clears the hover description and the pointer state (cursor 1); with keep,
// the position, has-position flag and modifiers survive.
int reset_pointer_state(Figure *figure, int keep);
// Frees the four drag sets, resets the hover description and zeroes the state.
int clear_drag_state(Figure *figure);
// Empties the highlight (points, segments, hint box, guides, strip, labels)
// and restores its default style; the widget parts of the display stay. 0
// without a figure.
int reset_hover_description(Figure *figure);
// Copies the widget part the current press holds into the display, for the
// renderer: the button while the pointer stays on it, the calculator key,
// the slider thumb or the question's answer with their still-on flag.
// Without a press the pressed widgets are cleared. 0 without a figure.
int show_pressed_widget(Figure *figure);
// Remembers a slider or question as the one under the pointer with the part
// type and answer index the page draws hovered; forget_hovered_widgets clears
// them and the calculator key under the pointer. 0 without a figure.
int show_hovered_widget(Figure *figure, FigureObject *object, int part_type, int response);
int forget_hovered_widgets(Figure *figure);
