// Visual effects of a figure: glides that move an object toward a target,
// fade-ins, pulses and timed show or hide. Object commands and the pointer
// engine queue them; the clock steps them and the drawing reads their values
// from the objects' runtime state (fade and effect display fields).
#pragma once

#include "core/base/geometry_types.h"

struct Figure;
struct FigureObject;

enum VisualEffectType {
    EFFECT_GLIDE = 1,
    EFFECT_FADE_IN = 2,
    EFFECT_PULSE = 3,
    EFFECT_TIMED_SHOW = 4,
    EFFECT_TIMED_HIDE = 5
};

// One queued effect. The figure's queue owns the entries, not the objects they
// name; deleting an object stops its effects (remove_object_effects).
struct VisualEffect {
    int type;                          // VisualEffectType
    FigureObject *object;
    int active;
    int fresh;                         // 1 until the first step after queueing
    double time;                       // ms: start of the period, or last step of a glide
    double speed;                      // figure units per second (glide)
    double target_x, target_y;         // glide
    FigureObject *reference;           // glide: object whose position is added to the target
    int fade_step;                     // fade-in
    double period;                     // ms (pulse, timed show and hide)
    int period_count;
    // Periods run so far. Kept here, not only in the object's display values,
    // which every effect of the object shares and clears when it starts or ends.
    int periods_done;
};

// Queues a copy of the effect, replacing a queued effect of the same type on
// the same object; 1 when queued, 0 for an invalid effect or a failed
// allocation (the queue is then unchanged).
int add_visual_effect(Figure *figure, const VisualEffect *effect);
// 1 when some effect changed something, 0 when not, -1 for a null figure.
int step_visual_effects(Figure *figure, double time_ms);
// Stops every effect whose object or reference object is the object; 1 when
// one was stopped.
int remove_object_effects(Figure *figure, FigureObject *object);
// Clears the fade fields and effect display of the entry's object and zeroes
// the entry.
int stop_visual_effect(VisualEffect *entry);
// 1 when an entry is active.
int has_active_effects(Figure *figure);
// The glides still under way.
int count_active_glides(Figure *figure);
// Puts every object that is gliding on its target at once and stops the
// glides; 1 when there was one.
int finish_glides(Figure *figure);
// Puts every object that is gliding where its glide ends, the glides left
// running, so that a snapshot of the figure finds it at rest. *out_saved
// (release_block) gets where each glide's object was, for
// put_back_gliding_objects. 1 when some glide is under way, 0 (and no array)
// otherwise or when memory runs out.
int place_gliding_objects_at_rest(Figure *figure, Point2D **out_saved);
// Puts the objects of the glides back where place_gliding_objects_at_rest
// found them; the glides must not have changed in between.
void put_back_gliding_objects(Figure *figure, const Point2D *saved);
// Stops every entry and frees the array.
int clear_visual_effects(Figure *figure);
// Drops the inactive entries, keeping the order of the others; the objects of
// the dropped entries are not touched.
int compact_visual_effects(Figure *figure);
