// Animated points (see animation.h): the figure's list of animated objects and
// the clock step that moves them along their paths. The effects and timers
// that the same clock steps live in visual_effects.cpp and timers.cpp.
#include "core/objects/containers.h"
#include "core/model/animation.h"
#include "core/model/drag_sets.h"

#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/kind_dispatch.h"
#include "core/base/shape_records.h"

static const AnimationObjectServices g_default_services = {
    advance_animated_point,   query_point_position, query_text_position,
    query_container_position, change_point_position, change_text_position,
};
static AnimationObjectServices g_services = g_default_services;

int set_animation_object_services(const AnimationObjectServices *services) {
    if (!services) {
        g_services = g_default_services;
        return 1;
    }
    if (!services->advance_point || !services->query_point_position || !services->query_text_position ||
        !services->query_container_position || !services->change_point_position ||
        !services->change_text_position)
        return 0;
    g_services = *services;
    return 1;
}

const AnimationObjectServices *get_animation_object_services(void) { return &g_services; }

int append_pointer_entry(FigureObject *pointer, int *count, FigureObject ***array) {
    if (!pointer || !count || !array || *count < 0) return 0;
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * (size_t)(*count + 1), *array));
    if (!grown) return 0;
    grown[(*count)++] = pointer;
    *array = grown;
    return 1;
}

int add_animated_object(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    for (int i = 0; i < figure->animated_count; ++i)
        if (figure->animated_objects[i] == object) return 1;
    return append_pointer_entry(object, &figure->animated_count, &figure->animated_objects);
}

int remove_animated_object(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    remove_from_object_array(&figure->animated_count, &figure->animated_objects, object);
    return 1;
}

// One object's share of a step; 1 when it moved.
static int step_animated_object(Figure *figure, FigureObject *object, double now, int restart_all) {
    AnimationParameters parameters;
    if (!(object->flags & STATE_ANIMATED) || get_animation_parameters(&parameters, object, figure) != 1) return 0;
    if (!is_object_in_drawable_layer(figure, object)) {
        // A point on a hidden page waits and starts afresh when its page shows.
        if (parameters.restart == 0) {
            parameters.restart = 1;
            set_animation_parameters(figure, object, &parameters);
        }
        return 0;
    }
    if (figure->pointer.pressed && drag_set_contains(&figure->drag.moved, object)) {
        // Held by the pointer: it stays under it, and moves on from where it
        // is let go rather than slipping away at its speed meanwhile.
        if (parameters.restart == 0) {
            parameters.restart = 1;
            set_animation_parameters(figure, object, &parameters);
        }
        return 0;
    }
    if (parameters.restart == 1 || restart_all) {
        parameters.restart = 0;
        parameters.last_step_time = now;
        set_animation_parameters(figure, object, &parameters);
        return 0;
    }
    if (!(now > parameters.last_step_time)) return 0;
    AnimationStep step = {0, 0, 0};
    step.distance = (now - parameters.last_step_time) * parameters.speed * 0.001;
    if (parameters.direction == 1) step.distance = -step.distance;
    int moved = 0;
    if (g_services.advance_point(&step, object) != 1) {
        // Counts again from the time of the next step that succeeds.
        parameters.restart = 1;
    } else {
        if (step.end_reached) parameters.direction = parameters.direction == 1 ? 0 : 1;
        moved = step.moved ? 1 : 0;
        parameters.last_step_time = now;
    }
    set_animation_parameters(figure, object, &parameters);
    return moved;
}

int step_animation(Figure *figure, double time_ms) {
    if (!figure || figure->animation_mode < 0 || figure->animation_mode > 3) return -1;
    if (figure->animation_mode == ANIMATION_MODE_OFF || figure->animation_mode == ANIMATION_MODE_NO_STEPS) return 0;
    int restart_all = figure->animation_mode == ANIMATION_MODE_RESTART;
    int moved = 0;
    // Indexed walk: the count is read again each turn in case a step changes
    // the list.
    for (int i = 0; i < figure->animated_count; ++i) {
        FigureObject *object = figure->animated_objects[i];
        if (object && step_animated_object(figure, object, time_ms, restart_all)) moved = 1;
    }
    figure->animation_mode = ANIMATION_MODE_RUN;
    return moved;
}
