// Placeholder projection: the top view at the figure's zoom and origin (see
// view_projection.h).
#include "core/render/view_projection.h"

#include "core/model/figure.h"

// Heights of the ray's ends above and below the page, in cm: any pair on both
// sides of the page gives the same meeting point.
static const double NEAR_HEIGHT = 1.0;
static const double FAR_HEIGHT = -1.0;

int project_gl_point(Figure *figure, double *out_x, double *out_y, double x, double y) {
    if (out_x) *out_x = 0;
    if (out_y) *out_y = 0;
    if (!figure || !out_x || !out_y) return 0;
    *out_x = x;
    *out_y = y;
    return 1;
}

int unproject_gl_point(double x, double y, Figure *figure, Point3D *out_far, Point3D *out_near) {
    if (out_far) *out_far = Point3D{0, 0, 0};
    if (out_near) *out_near = Point3D{0, 0, 0};
    if (!figure || !out_far || !out_near) return 0;
    const double scale_x = figure->zoom * figure->pixels_per_cm_x;
    const double scale_y = figure->zoom * figure->pixels_per_cm_y;
    if (scale_x == 0.0 || scale_y == 0.0) return 0;
    // The ray passes through the pixel's centre: the figure truncates the
    // point where the ray meets the page back to a whole pixel, and the centre
    // keeps that pixel the one the pointer was on.
    const double view_x = x + 0.5;
    const double view_y = (figure->height - y) + 0.5;
    const double cm_x = (view_x - figure->origin_x) / scale_x;
    const double cm_y = figure->y_flip ? (figure->origin_y - view_y) / scale_y
                                       : (view_y - figure->origin_y) / scale_y;
    *out_near = Point3D{cm_x, cm_y, NEAR_HEIGHT};
    *out_far = Point3D{cm_x, cm_y, FAR_HEIGHT};
    return 1;
}
