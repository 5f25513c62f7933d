// The page view's registration table: the GL workers' entries by slot and
// the registration of a whole table in the bridge's argument order.
#include "core/render/gl_view_entries.h"

#include "core/render/gl_primitives.h"
#include "core/render/gl_solids.h"
#include "core/render/instrument_drawing.h"
#include "core/render/widget_drawing.h"

// Each entry unwraps the ViewHost and passes its texture table last where the
// worker takes one.
static const unsigned int *textures_of(void *host) {
    // A null host gives the workers a null texture table; only the record's texture table is read,
    // never its view.
    return host ? static_cast<ViewHost *>(host)->textures : nullptr;
}

// Returns 0 without calling the worker for a null style or a shape outside 1..8, so shape 0 and
// unknown shapes reach no worker.
static int entry_point(void *host, double x, double y, const DrawStyle *style) {
    // The page view draws the eight point shapes; shape 0 draws nothing here.
    if (!style || style->point_shape < 1 || style->point_shape > 8) return 0;
    return gl_draw_point(x, y, style, textures_of(host));
}

// Segments and vectors forward the same four coordinates and differ only in the worker:
// gl_draw_segment for a plain segment, gl_draw_arrow for a vector.
static int entry_segment(void *host, double x1, double y1, double x2, double y2, const DrawStyle *style) {
    return gl_draw_segment(x1, y1, x2, y2, style, textures_of(host));
}

static int entry_vector(void *host, double x1, double y1, double x2, double y2, const DrawStyle *style) {
    return gl_draw_arrow(x1, y1, x2, y2, style, textures_of(host));
}

static int entry_polyline(void *host, int count, const double *vertices, const DrawStyle *style) {
    return gl_draw_polyline(count, vertices, style, textures_of(host));
}

// The edge, triangle and flag arrays pass through unchanged with their double counts; nothing is
// checked here.
static int entry_polygon(void *host, int edge_count, const double *edges, int triangle_count, const double *triangles,
                         int flag_count, const int *edge_flags, const DrawStyle *style) {
    return gl_draw_polygon(edge_count, edges, triangle_count, triangles, flag_count, edge_flags, style,
                           textures_of(host));
}

// The disc and every solid entry below ignore the host, because their workers take no texture
// table.
static int entry_disc(void *, double x, double y, double radius, const DrawStyle *style) {
    return gl_draw_disc(x, y, radius, style);
}

// A null key returns 0 here, before the worker is reached.
static int entry_hint_image(void *host, const char *key, int count, const double *corners, const DrawStyle *style) {
    if (!key) return 0;
    return gl_draw_hint_image(key, count, corners, style, textures_of(host));
}

static int entry_cylinder(void *, double x, double y, double radius, double height, const DrawStyle *style) {
    return gl_draw_cylinder(x, y, radius, height, style);
}

static int entry_cone(void *, double x, double y, double radius, double height, const DrawStyle *style) {
    return gl_draw_cone(x, y, radius, height, style);
}

static int entry_sphere(void *, double x, double y, double diameter, const DrawStyle *style) {
    return gl_draw_sphere(x, y, diameter, style);
}

// The 3D entries pass their coordinate arrays straight on; null pointers and bad counts are left
// to the solids' workers.
static int entry_point_3d(void *, const double *point, const DrawStyle *style) {
    return gl_draw_point3d(point, style);
}

static int entry_segment_3d(void *, const double *a, const double *b, const DrawStyle *style) {
    return gl_draw_segment3d(a, b, style);
}

// The entry's point and direction become the worker's centre and normal.
static int entry_tube_3d(void *, const double *point, const double *direction, double radius,
                         const DrawStyle *style) {
    return gl_draw_tube3d(point, direction, radius, style);
}

// The vertex count is handed over as the worker's outline count, a number of doubles like the
// other counts.
static int entry_faces_3d(void *, int vertex_count, const double *vertices, int triangle_count,
                          const double *triangles, int flag_count, const int *edge_flags, const DrawStyle *style) {
    return gl_draw_faces3d(vertex_count, vertices, triangle_count, triangles, flag_count, edge_flags, style);
}

// Overlay points and segments return 0 for a null style before the worker is called.
static int entry_overlay_point(void *host, double x, double y, const DrawStyle *style) {
    if (!style) return 0;
    return gl_draw_overlay_point(x, y, style, textures_of(host));
}

static int entry_overlay_segment(void *host, double x1, double y1, double x2, double y2, const DrawStyle *style) {
    if (!style) return 0;
    return gl_draw_overlay_segment(x1, y1, x2, y2, style, textures_of(host));
}

// The text-zone frame slot is served by the bevel-frame worker, which draws the zone's box without
// textures.
static int entry_text_zone_frame(void *, double x, double y, double width, double height, const DrawStyle *style) {
    return gl_draw_bevel_frame(x, y, width, height, style);
}

// The key is passed on even when null; gl_draw_compass_hints returns 0 for a null key and draws
// only in pass 1.
static int entry_compass_preview(void *, const char *key, int count, const double *points, const DrawStyle *style) {
    return gl_draw_compass_hints(key, count, points, style);
}

// gl_draw_set_square_preview refuses a null key or fewer than 4 doubles and only queues faces in
// pass 0.
static int entry_set_square_preview(void *, const char *key, int count, const double *points,
                                    const DrawStyle *style) {
    return gl_draw_set_square_preview(key, count, points, style);
}

static int entry_slider(void *host, const SliderDrawing *slider, const DrawStyle *style) {
    return gl_draw_slider(slider, style, textures_of(host));
}

// Exactly twenty slots are written. Tooltip, selection rectangle, circle, rich text, buttons,
// image, calculator, multiple choice, ruler and protractor previews and model keep the caller's
// values, so the view must call this before it sets its own entries.
int fill_gl_view_entries(ViewCallbacks *entries) {
    if (!entries) return 0;
    // Slots whose worker has not landed stay as they were, and the bridge
    // then falls back or draws nothing.
    entries->draw_point = entry_point;
    entries->draw_segment = entry_segment;
    entries->draw_vector = entry_vector;
    entries->draw_polyline = entry_polyline;
    entries->draw_polygon = entry_polygon;
    entries->draw_disc = entry_disc;
    entries->draw_hint_image = entry_hint_image;
    entries->draw_cylinder = entry_cylinder;
    entries->draw_cone = entry_cone;
    entries->draw_sphere = entry_sphere;
    entries->draw_point_3d = entry_point_3d;
    entries->draw_segment_3d = entry_segment_3d;
    entries->draw_tube_3d = entry_tube_3d;
    entries->draw_faces_3d = entry_faces_3d;
    entries->draw_overlay_point = entry_overlay_point;
    entries->draw_overlay_segment = entry_overlay_segment;
    entries->draw_text_zone_frame = entry_text_zone_frame;
    entries->draw_compass_preview = entry_compass_preview;
    entries->draw_slider = entry_slider;
    entries->draw_set_square_preview = entry_set_square_preview;
    return 1;
}

// All 32 slots are passed positionally after the view; this order has to match
// register_core_view_callbacks exactly, so a new slot goes into the same place in both lists.
int register_view_entries(CoreView *view, const ViewCallbacks *entries) {
    if (!view || !entries) return 0;
    const ViewCallbacks &e = *entries;
    return register_core_view_callbacks(
        view, e.show_tooltip, e.draw_selection_rect, e.draw_point, e.draw_segment, e.draw_vector, e.draw_polyline,
        e.draw_polygon, e.draw_circle, e.draw_disc, e.draw_rich_text, e.draw_text_button, e.draw_icon_button,
        e.draw_image, e.draw_hint_image, e.draw_calculator, e.draw_slider, e.draw_mcq, e.draw_overlay_point,
        e.draw_overlay_segment, e.draw_text_zone_frame, e.draw_cylinder, e.draw_cone, e.draw_sphere,
        e.draw_point_3d, e.draw_segment_3d, e.draw_tube_3d, e.draw_faces_3d, e.draw_compass_preview,
        e.draw_ruler_preview, e.draw_protractor_preview, e.draw_set_square_preview, e.draw_model);
}
