// The projection between the page's space and the pixels of the view, behind
// the figure's screen-to-space and space-to-screen services.
// Placeholder until the OpenGL frame lands: the page seen from straight above
// at the figure's own zoom and origin, so that pointer input reaches a figure
// in the 3D view at the pixel it was given.
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;

// A figure pixel (x, y) of the page plane to the view pixel where it is shown.
// 1; 0 for a missing figure or out-parameter.
int project_gl_point(Figure *figure, double *out_x, double *out_y, double x, double y);
// A view point given with y counted upwards from the bottom (the figure's view
// height minus the view pixel's y) to the picking ray in cm: the far and the
// near point. 1; 0 for a missing figure or out-parameter.
int unproject_gl_point(double x, double y, Figure *figure, Point3D *out_far, Point3D *out_near);
