// The view of the page that the GL frame sets up, as numbers: the process-wide
// view scalars (the matrices are view_math.h's) and the conversions between
// page points, clip space and the figure's view points that picking uses.
// Nothing here touches GL; compute_gl_view (gl_frame.h) writes the view.
#pragma once

#include "core/base/geometry_types.h"

struct Figure;

// The process-wide view scalars; the matrices are get_view_matrices()'s.
struct GlViewState {
    double azimuth, elevation;        // radians
    int perspective;
    double zoom, inverse_zoom;
    double page_width, page_height;
    double width, height;             // W, H of the widget
    double margin_left, margin_right, margin_top, margin_bottom;
    double center_x, center_y;        // the centring offsets of the flat overlay
    double perspective_strength;      // k
    double depth_half_range;          // A
    int pass;
    float phase;
};

GlViewState *get_gl_view_state(void);

// The page point (x, y, 0) to the figure's view pixel; 1, 0 for a missing
// out-parameter.
int project_gl_point(Figure *figure, double *out_x, double *out_y, double x, double y);
// The figure's view point (y counted upwards) to the picking ray in cm: the far
// point (depth 1) and the near point (depth 0). 1; 0 without a figure, an
// out-parameter or a scale.
int unproject_gl_point(double x, double y, Figure *figure, Point3D *out_far, Point3D *out_near);
// The point through C divided by w; 0 and the point unchanged when w is 0.
int project_point_to_clip(const Point3D *point, Point3D *out_point);
// The window point (x, y, depth) through C^-1 divided by w.
int unproject_window_point(double x, double y, double depth, Point3D *out_point);
