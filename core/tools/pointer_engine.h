// The pointer engine: the pointer and drag records it keeps in the figure, and
// its three entries, press, move and release, which turn the pointer events of
// a figure (figure pixels) into construction steps, selections, drags, widget
// presses and object actions. It never draws: it leaves a cursor code in the
// figure and the hover description for the tooltip.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/pointer_records.h"
#include "core/model/object_styles.h"
#include "core/model/pointer_state.h"

struct Figure;
struct FigureObject;

// A drag starts when the pointer leaves the press position by this many
// pixels on either axis.
enum { DRAG_THRESHOLD_PIXELS = 5 };


// 0 for a null figure or while a press is in progress.
int pointer_engine_press(Figure *figure, int button, int modifiers, int x, int y);
// One move step at figure pixel (x, y); during a refresh (pointer.refresh set)
// x and y are ignored and the stored position is used: 0 when there is none.
// A move to the stored pixel outside a press or refresh does nothing (1).
int pointer_engine_move(Figure *figure, int modifiers, int x, int y);
// Ends the press: the tool step, the click actions, the widget presses and
// the onClick of the clicked object; 1 when a press was in progress.
int pointer_engine_release(Figure *figure);
// A press ended without its release (Escape): an auto-up toggle button it
// holds ran onDown at the press and runs onUp now, as the release would.
// 1 when it ran.
int end_held_auto_up_button(Figure *figure);
// A label can be glued to the object: the probe makes one and takes it back
// without a notice; 0 for a null figure or object.
int can_carry_new_label(Figure *figure, FigureObject *object);
