// Conversions between view pixels and figure coordinates.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until picking.cpp is built.
#pragma once

struct Figure;

// axis 'x' or 'y'; the pixel is a whole number.
int pixel_to_figure_coord(Figure *figure, double *out_value, int axis, int pixel);
// A view pixel to a figure pixel (unchanged outside the 3D view); stores the
// pointer position in cm.
int screen_to_figure_pixel(int *out_x, Figure *figure, int *out_y, int pixel_x, int pixel_y);
