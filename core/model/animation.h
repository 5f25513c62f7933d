// Animated points, visual effects (glides, fades, pulses, timed show and hide)
// and timer objects, stepped by the document's clock in milliseconds.
// Provisional: animation.cpp holds the registries the object state keeps (the
// animated-objects list, the timer list, effect removal); the clock steps, the
// timer values and the timer state text have bodies in pending_services.cpp
// until the rest of animation.cpp is built.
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

// Timer modes of the figure.
enum { TIMER_MODE_STOP = 0, TIMER_MODE_START = 1, TIMER_MODE_RUN = 2 };

struct TimerEntry {
    FigureObject *timer;               // a free symbolic number named "timer"
    int restart;
    double start_time;                 // ms
    double base_value;
};

// 1 also when already listed; 0 for a missing argument or a failed allocation.
int add_animated_object(FigureObject *object, Figure *figure);
// Removes every occurrence; the array is freed when it becomes empty.
int remove_animated_object(Figure *figure, FigureObject *object);
// 1 when some point moved, 0 when not, -1 for a null figure.
int step_animation(Figure *figure, double time_ms);
// 1 when some effect changed something, 0 when not, -1 for a null figure.
int step_visual_effects(Figure *figure, double time_ms);
// Stops every effect whose object or reference object is the object; 1 when
// one was stopped.
int remove_object_effects(Figure *figure, FigureObject *object);
// Clears the fade fields and effect display of the entry's object and zeroes
// the entry.
int stop_visual_effect(VisualEffect *entry);
// Stops every entry and frees the array.
int clear_visual_effects(Figure *figure);
// 1 when a timer value changed, 0 when not, -1 for a null figure.
int tick_timers(Figure *figure, double time_ms);
// 1 for a free symbolic number named exactly "timer".
int is_timer_object(const FigureObject *object);
// Registers a timer object (an object without runtime id gets one first);
// 1 when it is a timer, already registered or now appended.
int register_timer(FigureObject *object, Figure *figure);
// 1 when found: the entry's object becomes none and the list needs compaction.
int unregister_timer(Figure *figure, FigureObject *object);
int has_drawable_timers(Figure *figure);
int set_drawable_timers_value(double value, Figure *figure);
int read_timer_state(const char *text, Figure *figure);
