// Object state flags with the figure's per-flag counters, the transient runtime
// state of an object, and the release of everything the figure knows about a
// deleted object.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until object_state.cpp is built.
#pragma once

#include "core/geometry/geometry_types.h"
#include "core/model/object_record.h"

struct AnimationParameters;
struct RichText;

// A buffer the pointer engine caches in an object while it is dragged.
struct DragBuffer {
    void *data;     // owned
    int size;
};

// Transient per-object data, never saved; owned by the object, created by
// init_object_runtime and freed by release_deleted_object.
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

// Sets (on 1) or clears every bit of mask, keeping the figure's counters.
int set_object_flags(Figure *figure, FigureObject *object, int on, uint32_t mask);
// Lowers the counters of every bit the object carries and clears its flags.
int release_object_flag_counts(Figure *figure, FigureObject *object);
int init_object_runtime(FigureObject *object, Figure *figure);
// The figure's deletion handler: drops every reference the figure holds to the
// object, its counts and its runtime state.
int release_deleted_object(FigureObject *object, Figure *figure);
