// The page view's registration table: the host functions of the drawing
// slots that the core's GL workers serve, and the host record every entry
// receives. The view fills the table with these entries, then puts its own
// toolkit-side entries into the remaining slots and registers the whole.
// Invariant: an entry here reads only the record's texture table, never the
// view, so that the workers stay free of the view's toolkit.
#pragma once

#include "core/render/drawing_bridge.h"

// The host pointer that the page view hands to draw_core_view.
struct ViewHost {
    unsigned int *textures;   // TEXTURE_SLOT_COUNT GL names (texture_slots.h)
    void *view;               // the page view, for its own entries
};

// Puts the core's GL entries into their slots (point, segment, vector,
// polyline, polygon, disc, hint image, slider, the 3D slots 17..23, compass
// and set-square previews, overlay point and segment, text-zone frame), each as its worker
// exists; every other slot is left as it was. 0 for no table.
int fill_gl_view_entries(ViewCallbacks *entries);
// Registers the table with the view in the bridge's argument order.
int register_view_entries(CoreView *view, const ViewCallbacks *entries);
