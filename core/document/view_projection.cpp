// The view of the page as numbers: the view scalars and the point
// conversions (see view_projection.h).
#include "core/document/view_projection.h"

#include <math.h>

#include "core/base/figure_records.h"
#include "core/document/view_math.h"

static GlViewState g_state = {0, 90 * DEGREES_TO_RADIANS, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0.0005, 1000, 0, 0};

GlViewState *get_gl_view_state(void) { return &g_state; }

int project_point_to_clip(const Point3D *point, Point3D *out_point) {
    if (!point || !out_point) return 0;
    Point3D p = *point;
    if (!mat4_transform_point(get_view_matrices()->combined, &p)) return 0;
    *out_point = p;
    return 1;
}

int unproject_window_point(double x, double y, double depth, Point3D *out_point) {
    if (!out_point) return 0;
    Point3D p = {2 * x / g_state.width - 1, 2 * y / g_state.height - 1, 2 * depth - 1};
    if (!mat4_transform_point(get_view_matrices()->combined_inverse, &p)) return 0;
    *out_point = p;
    return 1;
}

int project_gl_point(Figure *figure, double *out_x, double *out_y, double x, double y) {
    if (out_x) *out_x = 0;
    if (out_y) *out_y = 0;
    if (!out_x || !out_y) return 0;
    const GlViewState &s = g_state;
    double view_width = figure ? figure->width : 0, view_height = figure ? figure->height : 0;
    Point3D p = {x, y, 0};
    if (!project_point_to_clip(&p, &p)) return 0;
    *out_x = (view_width + (p.x * s.width + s.margin_right - s.margin_left) / s.zoom) / 2;
    // The page sits (T - B)/2 lower in the window than its centre: the view
    // point is that much higher, whichever way the figure's y axis points.
    *out_y = view_height - (view_height + (p.y * s.height + s.margin_top - s.margin_bottom) / s.zoom) / 2;
    return 1;
}

int unproject_gl_point(double x, double y, Figure *figure, Point3D *out_far, Point3D *out_near) {
    if (out_far) *out_far = Point3D{0, 0, 0};
    if (out_near) *out_near = Point3D{0, 0, 0};
    if (!figure || !out_far || !out_near) return 0;
    const GlViewState &s = g_state;
    double scale_x = figure->pixels_per_cm_x * figure->zoom, scale_y = figure->pixels_per_cm_y * figure->zoom;
    if (!(scale_x != 0) || !(scale_y != 0) || !isfinite(scale_x) || !isfinite(scale_y)) return 0;
    double window_x = s.zoom * (x - figure->width / 2.0) + (s.margin_left + s.width - s.margin_right) / 2;
    // The window's y counts upwards like the view point's, and the page's
    // place in the window does not depend on the figure's y flip.
    double window_y = s.zoom * (y - figure->height / 2.0) + (s.margin_bottom + s.height - s.margin_top) / 2;
    Point3D far_point, near_point;
    if (!unproject_window_point(window_x, window_y, 1, &far_point) ||
        !unproject_window_point(window_x, window_y, 0, &near_point))
        return 0;
    Point3D *ends[2] = {&far_point, &near_point};
    for (Point3D *p : ends) {
        p->x = (p->x - figure->origin_x) / scale_x;
        p->y = p->y - figure->origin_y;
        if (figure->y_flip) p->y = -p->y;
        p->y /= scale_y;
        p->z /= scale_x;
    }
    *out_far = far_point;
    *out_near = near_point;
    return 1;
}
