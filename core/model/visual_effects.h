// Visual effects of a figure: glides that move an object toward a target,
// fade-ins, pulses and timed show or hide. Object commands and the pointer
// engine queue them; the clock steps them and the drawing reads their values
// from the objects' runtime state (fade and effect display fields).
#pragma once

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
// Stops every entry and frees the array.
int clear_visual_effects(Figure *figure);
// Drops the inactive entries, keeping the order of the others; the objects of
// the dropped entries are not touched.
int compact_visual_effects(Figure *figure);
