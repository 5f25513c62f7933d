// Timer objects: free symbolic numbers named "timer" that count whole seconds
// while they lie on a drawable layer, and the timer state text with which the
// undo history saves and restores them ("timerMode=run,(4021,12.0),...").
#pragma once

struct Figure;
struct FigureObject;

// Timer modes of the figure.
enum TimerMode { TIMER_MODE_STOP = 0, TIMER_MODE_START = 1, TIMER_MODE_RUN = 2 };

// One registered timer. The figure's list does not own the object; a deleted
// timer leaves a null entry until the list is compacted.
struct TimerEntry {
    FigureObject *timer;               // a free symbolic number named "timer"
    int restart;                       // 1: the next tick counts from then on
    double start_time;                 // ms
    double base_value;                 // whole value when counting (re)started
};

// 1 for a free symbolic number named exactly "timer".
int is_timer_object(const FigureObject *object);
// Registers a timer object (an object without runtime id gets one first);
// 1 when it is a timer, already registered or now appended.
int register_timer(FigureObject *object, Figure *figure);
// 1 when found: the entry's object becomes none and the list needs compaction.
int unregister_timer(Figure *figure, FigureObject *object);
// Registers every timer of the figure on the first call; drops the entries of
// deleted timers when needed, keeping the order.
int update_timer_list(Figure *figure);
// 1 when a registered timer lies on a drawable layer; the others restart.
int has_drawable_timers(Figure *figure);
// Every timer on a drawable layer takes the value and restarts from it.
int set_drawable_timers_value(double value, Figure *figure);
// A registered timer takes the value (defined) and restarts from it.
int set_timer_value(double value, FigureObject *timer, Figure *figure);
// 1 when a timer value changed, 0 when not (always 0 while stopped), -1 for a
// null figure.
int tick_timers(Figure *figure, double time_ms);
// A new text with the timer mode and the (id,value) pair of every registered
// timer, or none (still 1) when the figure has no timers; 0 for a missing
// argument or a failed allocation.
int write_timer_state(Figure *figure, char **out_text);
// Applies a text written by write_timer_state: the mode when the text names
// one, then the values of the timers whose ids it lists. A malformed text is
// refused (0) and changes nothing; no text changes nothing and answers 1.
int read_timer_state(const char *text, Figure *figure);
int copy_timer_entry(const TimerEntry *source, TimerEntry *destination);
// Appends a copy of the entry to a growing array; 0 and nothing changed when
// memory runs out.
int append_timer_entry(const TimerEntry *entry, int *count, TimerEntry **array);
