// The page view's registration table: the GL workers' entries by slot and
// the registration of a whole table in the bridge's argument order.
#include "core/render/gl_view_entries.h"

int fill_gl_view_entries(ViewCallbacks *entries) {
    if (!entries) return 0;
    // Each worker's entry unwraps the ViewHost and passes its texture table
    // last; slots whose worker has not landed stay empty, and the bridge then
    // falls back or draws nothing.
    return 1;
}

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
