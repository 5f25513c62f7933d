// Grabbing and dragging: what a press grabs (objects, widget parts, pieces),
// how the grabbed objects follow the pointer, and what a release drops.
// Until the module is built its entries grab and move nothing.
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;

// Grabs what a drag from the press position would move and engages the
// widget part under it (DragState); 1 when something was grabbed.
int grab_objects_at_press(Figure *figure, const Point2D *position);
// One drag step of the grabbed objects toward the pointer; 1 when it moved
// something.
int drag_grabbed_objects(Figure *figure);
// The end of a pressed release: a text dropped on its target, tokens joining
// or leaving containers.
int finish_dragged_drop(Figure *figure);
