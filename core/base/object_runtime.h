// The transient state an object of a figure carries while it is there.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/object_record.h"

struct AnimationParameters;
struct RichText;

// A buffer the pointer engine caches in an object while it is dragged.
struct DragBuffer {
    void *data;     // owned
    int size;
};

// Transient per-object data, never saved; owned by the object, created by
// init_object_runtime (core/model/object_state.h) and freed by
// release_deleted_object; it lives in the room at the end of the object's own
// block when the object has one (FigureObject::runtime_room).
struct ObjectRuntimeState {
    AnimationParameters *animation;   // owned, allocated on first store
    RichText *text_cache;             // owned cached rich text of a text object
    int text_cache_stale;
    int draw_class;                   // cached for the sort of the layer draw order
    int draw_position;                // rank in the object list within its row
    DragBuffer drag_buffers[3];
    int drag_point_count;
    Point2D *drag_points;             // owned
    int fade_active;                  // effect state
    double fade_opacity;
    int effect_active;                // effect display values
    double effect_phase;
    int effect_running;
    int effect_pending;
    int effect_periods_done;
};

// The room for the object's runtime state in its own block; none when the
// object was made outside a figure's list.
inline ObjectRuntimeState *object_runtime_room(FigureObject *object) {
    const int offset = object->runtime_room < 0 ? -object->runtime_room : object->runtime_room;
    return offset ? reinterpret_cast<ObjectRuntimeState *>(reinterpret_cast<char *>(object) + offset) : nullptr;
}
