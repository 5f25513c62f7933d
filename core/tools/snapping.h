// Angle and grid snapping of drags and constructions. Until the module is
// built positions are left as they are.
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;

// Moves the position to the nearest grid node with Shift held or the grid's
// magnetism on; 1 when it moved.
int snap_position_to_grid(Figure *figure, int modifiers, Point2D *position);
