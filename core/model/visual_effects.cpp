// Visual effects (see visual_effects.h): the figure's effect queue and its
// clock step. An effect's values reach the drawing through the fade and effect
// display fields of its object's runtime state; stopping an effect clears them.
#include "core/model/visual_effects.h"

#include "core/model/animation.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include <math.h>

// Remaining distances up to this put a gliding object straight on its target.
static const double GLIDE_SNAP_DISTANCE = 0.1;
// A fade-in reaches full opacity in this many steps, or ends after a second.
static const int FADE_STEPS = 20;
static const double FADE_LIMIT_MS = 1000.0;

static void clear_object_effect_state(FigureObject *object) {
    if (!object || !object->runtime) return;
    object->runtime->fade_active = 0;
    object->runtime->fade_opacity = 0.0;
    reset_effect_display(object);
}

static double clamp_unit(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

static int is_valid_effect(const VisualEffect *effect) {
    if (!effect->object || effect->type < EFFECT_GLIDE || effect->type > EFFECT_TIMED_HIDE) return 0;
    // A glide must make headway toward its target, or it would never end.
    if (effect->type == EFFECT_GLIDE) return effect->speed > 0.0 && isfinite(effect->speed);
    if (effect->type >= EFFECT_PULSE) return effect->period > 0.0 && isfinite(effect->period) && effect->period_count > 0;
    return 1;
}

int add_visual_effect(Figure *figure, const VisualEffect *effect) {
    if (!figure || !effect || !is_valid_effect(effect)) return 0;
    // Make room first, so that a failed allocation leaves the queue as it was.
    int has_room = 0;
    for (int i = 0; i < figure->effect_count && !has_room; ++i) {
        const VisualEffect *entry = &figure->effects[i];
        has_room = !entry->active || (entry->object == effect->object && entry->type == effect->type);
    }
    if (!has_room) {
        VisualEffect *grown = static_cast<VisualEffect *>(
            reallocate_block(sizeof(VisualEffect) * (size_t)(figure->effect_count + 1), figure->effects));
        if (!grown) return 0;
        zero_block(sizeof *grown, &grown[figure->effect_count]);
        figure->effects = grown;
        ++figure->effect_count;
    }
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *entry = &figure->effects[i];
        if (entry->active && entry->object == effect->object && entry->type == effect->type)
            stop_visual_effect(entry);
    }
    VisualEffect *slot = nullptr;
    for (int i = 0; i < figure->effect_count && !slot; ++i)
        if (!figure->effects[i].active) slot = &figure->effects[i];
    *slot = *effect;
    if (slot->type == EFFECT_TIMED_SHOW || slot->type == EFFECT_TIMED_HIDE) slot->period_count = 1;
    slot->time = 0.0;
    slot->periods_done = 0;
    slot->active = 1;
    slot->fresh = 1;
    FigureObject *object = slot->object;
    clear_object_effect_state(object);
    if ((slot->type == EFFECT_TIMED_SHOW || slot->type == EFFECT_TIMED_HIDE) && object->runtime) {
        object->runtime->effect_active = 1;
        object->runtime->effect_pending = 1;
        object->runtime->effect_running = 0;
        if (slot->type == EFFECT_TIMED_SHOW) object->runtime->effect_phase = 0.5;
    }
    return 1;
}

// The position of an object as a glide sees it: a point's, else a text's.
static int read_glide_position(const AnimationObjectServices *services, FigureObject *object, Point2D *out) {
    return services->query_point_position(object, out) == 1 || services->query_text_position(object, out) == 1;
}

static int place_glide_object(const AnimationObjectServices *services, FigureObject *object, Point2D position) {
    return services->change_point_position(object, &position) == 1 ||
           services->change_text_position(object, &position) == 1;
}

static int is_active_glide(const VisualEffect *effect) {
    return effect->active && effect->type == EFFECT_GLIDE && effect->object;
}

// Where a glide ends: its target, relative to its reference when it has one.
static Point2D glide_target(const AnimationObjectServices *services, const VisualEffect *effect) {
    Point2D target = {effect->target_x, effect->target_y};
    Point2D offset = {0, 0};
    if (effect->reference && (services->query_point_position(effect->reference, &offset) == 1 ||
                              services->query_text_position(effect->reference, &offset) == 1 ||
                              services->query_container_position(effect->reference, &offset) == 1)) {
        target.x += offset.x;
        target.y += offset.y;
    }
    return target;
}

// One step of a glide; 1 when it ends.
// The effect is read before anything moves: moving the object may run what
// watches it, which may start effects and so move the figure's list of them.
static int step_glide(VisualEffect *effect, double now) {
    const AnimationObjectServices *services = get_animation_object_services();
    double step = (now - effect->time) * effect->speed * 0.001;
    effect->time = now;
    FigureObject *object = effect->object;
    const Point2D target = glide_target(services, effect);
    Point2D current = {0, 0};
    double distance = 0.0;
    int reads = read_glide_position(services, object, &current);
    if (reads) distance = hypot(target.x - current.x, target.y - current.y);
    if (!reads || distance <= GLIDE_SNAP_DISTANCE || step >= distance) {
        place_glide_object(services, object, target);
        return 1;
    }
    double share = step / distance;
    Point2D next = {current.x + (target.x - current.x) * share, current.y + (target.y - current.y) * share};
    if (place_glide_object(services, object, next)) return 0;
    services->change_point_position(object, &target);
    services->change_text_position(object, &target);
    return 1;
}

// One step of a fade-in; 1 when it ends. The start time stays put.
static int step_fade_in(VisualEffect *effect, double now) {
    ObjectRuntimeState *state = effect->object->runtime;
    if (effect->fade_step > FADE_STEPS || now - effect->time > FADE_LIMIT_MS || !state) return 1;
    state->fade_active = 1;
    state->fade_opacity = clamp_unit((double)effect->fade_step / FADE_STEPS);
    ++effect->fade_step;
    return 0;
}

// One step of a pulse or timed show or hide; 1 when it ends.
static int step_periodic(VisualEffect *effect, double now) {
    ObjectRuntimeState *state = effect->object->runtime;
    if (!(effect->period > 0.0) || effect->period_count <= 0 || !state) return 1;
    state->effect_active = 1;
    state->effect_running = 1;
    double elapsed = now - effect->time;
    state->effect_periods_done = effect->periods_done;
    if (elapsed > effect->period) {
        state->effect_periods_done = ++effect->periods_done;
        if (effect->periods_done >= effect->period_count) return 1;
        state->effect_phase = 0.0;
        if (effect->type != EFFECT_PULSE) return 1;
        effect->time = now;
        return 0;
    }
    double x = elapsed / effect->period;
    // A timed hide runs its phase over the first half of the period from 0 to
    // 0.5, a timed show over the same half from 0.5 to 1.
    if (effect->type != EFFECT_PULSE && x > 0.5) return 1;
    double phase = effect->type == EFFECT_TIMED_SHOW ? 0.5 + x : x;
    state->effect_phase = clamp_unit(phase);
    return 0;
}

int step_visual_effects(Figure *figure, double time_ms) {
    if (!figure) return -1;
    int changed = 0;
    int ended = 0;
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        if (!effect->active || !effect->object) {
            stop_visual_effect(effect);
            ended = 1;
            continue;
        }
        if (effect->fresh) {
            effect->fresh = 0;
            effect->time = time_ms;
            continue;
        }
        if (effect->time > time_ms || time_ms - effect->time <= 1e-8) continue;
        int ends = 0;
        FigureObject *object = effect->object;
        const int type = effect->type;
        switch (type) {
        case EFFECT_GLIDE:
            ends = step_glide(effect, time_ms);
            break;
        case EFFECT_FADE_IN:
            ends = step_fade_in(effect, time_ms);
            break;
        default:
            ends = step_periodic(effect, time_ms);
            break;
        }
        changed = 1;
        // A glide's move may have started effects: the list may have moved,
        // and a new effect of the same object and type taken this entry.
        effect = &figure->effects[i];
        if (ends) {
            if (effect->active && effect->object == object && effect->type == type && !effect->fresh)
                stop_visual_effect(effect);
            ended = 1;
        }
    }
    if (ended) compact_visual_effects(figure);
    return changed;
}

int stop_visual_effect(VisualEffect *entry) {
    if (!entry) return 0;
    clear_object_effect_state(entry->object);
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

int has_active_effects(Figure *figure) {
    if (!figure) return 0;
    for (int i = 0; i < figure->effect_count; ++i)
        if (figure->effects[i].active) return 1;
    return 0;
}

int count_active_glides(Figure *figure) {
    int count = 0;
    for (int i = 0; figure && i < figure->effect_count; ++i)
        if (is_active_glide(&figure->effects[i])) ++count;
    return count;
}

int finish_glides(Figure *figure) {
    if (!figure) return 0;
    int finished = 0;
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        if (!is_active_glide(effect)) continue;
        // A step of unbounded length ends on the target.
        effect->fresh = 0;
        step_glide(effect, HUGE_VAL);
        stop_visual_effect(effect);
        finished = 1;
    }
    if (finished) compact_visual_effects(figure);
    return finished;
}

int place_gliding_objects_at_rest(Figure *figure, Point2D **out_saved) {
    if (out_saved) *out_saved = nullptr;
    if (!figure || !out_saved || count_active_glides(figure) == 0) return 0;
    Point2D *saved = static_cast<Point2D *>(alloc_zeroed_block(sizeof(Point2D) * (size_t)figure->effect_count));
    if (!saved) return 0;
    const AnimationObjectServices *services = get_animation_object_services();
    for (int i = 0; i < figure->effect_count; ++i) {
        const VisualEffect *effect = &figure->effects[i];
        saved[i] = Point2D{NAN, NAN};
        if (!is_active_glide(effect) || !read_glide_position(services, effect->object, &saved[i])) continue;
        place_glide_object(services, effect->object, glide_target(services, effect));
    }
    *out_saved = saved;
    return 1;
}

void put_back_gliding_objects(Figure *figure, const Point2D *saved) {
    if (!figure || !saved) return;
    const AnimationObjectServices *services = get_animation_object_services();
    for (int i = 0; i < figure->effect_count; ++i) {
        const VisualEffect *effect = &figure->effects[i];
        if (is_active_glide(effect) && !isnan(saved[i].x)) place_glide_object(services, effect->object, saved[i]);
    }
}

int clear_visual_effects(Figure *figure) {
    if (!figure) return 0;
    for (int i = 0; i < figure->effect_count; ++i) stop_visual_effect(&figure->effects[i]);
    release_block(figure->effects);
    figure->effects = nullptr;
    figure->effect_count = 0;
    return 1;
}

int compact_visual_effects(Figure *figure) {
    if (!figure) return 0;
    int kept = 0;
    for (int i = 0; i < figure->effect_count; ++i)
        if (figure->effects[i].active) figure->effects[kept++] = figure->effects[i];
    // The vacated tail is cleared without stopping anything: its entries were
    // stopped already or moved forward.
    for (int i = kept; i < figure->effect_count; ++i) zero_block(sizeof(VisualEffect), &figure->effects[i]);
    figure->effect_count = kept;
    if (kept == 0) {
        release_block(figure->effects);
        figure->effects = nullptr;
    }
    return 1;
}
