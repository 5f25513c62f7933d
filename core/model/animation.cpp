// Animation, visual effects and timers (see animation.h): for now the
// registries that the object state keeps up to date as flags change and
// objects join or leave the figure.
#include "core/model/animation.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_graph.h"
#include "core/model/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/number_objects.h"

#include <string.h>

int add_animated_object(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    for (int i = 0; i < figure->animated_count; ++i)
        if (figure->animated_objects[i] == object) return 1;
    FigureObject **grown = static_cast<FigureObject **>(reallocate_block(
        sizeof(FigureObject *) * (size_t)(figure->animated_count + 1), figure->animated_objects));
    if (!grown) return 0;
    grown[figure->animated_count++] = object;
    figure->animated_objects = grown;
    return 1;
}

int remove_animated_object(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    remove_from_object_array(&figure->animated_count, &figure->animated_objects, object);
    return 1;
}

int stop_visual_effect(VisualEffect *entry) {
    if (!entry) return 0;
    FigureObject *object = entry->object;
    if (object && object->runtime) {
        object->runtime->fade_active = 0;
        object->runtime->fade_opacity = 0.0;
        reset_effect_display(object);
    }
    zero_block(sizeof *entry, entry);
    return 1;
}

int remove_object_effects(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    int stopped = 0;
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        if (effect->object == object || effect->reference == object) {
            stop_visual_effect(effect);
            stopped = 1;
        }
    }
    return stopped;
}

int clear_visual_effects(Figure *figure) {
    if (!figure) return 0;
    for (int i = 0; i < figure->effect_count; ++i) stop_visual_effect(&figure->effects[i]);
    release_block(figure->effects);
    figure->effects = nullptr;
    figure->effect_count = 0;
    return 1;
}

int is_timer_object(const FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return 0;
    const char *name = static_cast<const SymbolicNumberData *>(get_object_payload(object))->name;
    return name && strcmp(name, "timer") == 0 ? 1 : 0;
}

int register_timer(FigureObject *object, Figure *figure) {
    if (!object || !figure || !is_timer_object(object)) return 0;
    for (int i = 0; i < figure->timer_count; ++i)
        if (figure->timers[i].timer == object) return 1;
    if (object->id == 0 && figure->objects) object_id(figure->objects, object);
    TimerEntry *grown = static_cast<TimerEntry *>(
        reallocate_block(sizeof(TimerEntry) * (size_t)(figure->timer_count + 1), figure->timers));
    if (!grown) return 0;
    TimerEntry *entry = &grown[figure->timer_count++];
    zero_block(sizeof *entry, entry);
    entry->timer = object;
    entry->restart = 1;
    figure->timers = grown;
    return 1;
}

int unregister_timer(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    for (int i = 0; i < figure->timer_count; ++i) {
        if (figure->timers[i].timer == object) {
            figure->timers[i].timer = nullptr;
            figure->timers_need_compaction = 1;
            return 1;
        }
    }
    return 0;
}
