// Angle and grid snapping of drags and constructions. Shift switches both on;
// the grid's magnetism switches the grid snap on without Shift. Callers pass
// the current modifier bits, so the decision is made here.
#pragma once

#include "core/base/geometry_types.h"

struct Figure;

// Moves the position to the nearest node of the figure's grid (square, or
// triangular with horizontal or vertical rows; a step of 0 or less counts as
// 0.5) when Shift is held or the magnetism is on. 1 when snapped; 0, with the
// position as it was, for a missing figure or position, neither Shift nor
// magnetism, an unknown grid kind, or a node that is not a finite number.
int snap_to_grid(Figure *figure, Point2D *position, int modifiers);
// With Shift held rounds the angle (radians) to a multiple of 15 degrees;
// 1 when snapped.
int snap_angle(double *angle, Figure *figure, int modifiers);
// A length snapped as the x of the point (length, 0): 1 when snapped.
int snap_length_to_grid(Figure *figure, double *length, int modifiers);
