// Animated points, stepped by the document's clock in milliseconds, and the
// object services the clock steps use to move objects. The visual effects and
// the timers, stepped by the same clock, have their own modules; this header
// brings all three together for the figure.
#pragma once

#include "core/base/geometry_types.h"
#include "core/model/timers.h"
#include "core/model/visual_effects.h"

struct AnimationStep;
struct Figure;
struct FigureObject;

// How the clock steps read and move objects. The defaults are the object
// accessors and the per-kind animation step; tests put stand-ins in their
// place, as they do with the core clock.
struct AnimationObjectServices {
    int (*advance_point)(AnimationStep *step, FigureObject *object);
    int (*query_point_position)(FigureObject *object, Point2D *out_position);
    int (*query_text_position)(FigureObject *object, Point2D *out_position);
    int (*query_container_position)(FigureObject *object, Point2D *out_position);
    int (*change_point_position)(FigureObject *object, const Point2D *position);
    int (*change_text_position)(FigureObject *object, const Point2D *position);
};

// Installs other services (every slot must be set); none puts the defaults
// back. 0 for a table with an empty slot.
int set_animation_object_services(const AnimationObjectServices *services);
// The services in use.
const AnimationObjectServices *get_animation_object_services(void);

// Animation modes of the figure: 0 and 3 no steps, 1 the next step restarts
// every animated object, 2 running.
enum { ANIMATION_MODE_OFF = 0, ANIMATION_MODE_RESTART = 1, ANIMATION_MODE_RUN = 2, ANIMATION_MODE_NO_STEPS = 3 };

// 1 also when already listed; 0 for a missing argument or a failed allocation.
int add_animated_object(FigureObject *object, Figure *figure);
// Removes every occurrence; the array is freed when it becomes empty.
int remove_animated_object(Figure *figure, FigureObject *object);
// 1 when some point moved, 0 when not (always 0 in modes 0 and 3), -1 for a
// null figure or an unknown mode.
int step_animation(Figure *figure, double time_ms);
// Appends to a growing pointer array; 0 and nothing changed when memory runs
// out or an argument is missing.
int append_pointer_entry(FigureObject *pointer, int *count, FigureObject ***array);
