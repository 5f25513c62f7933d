// Object state flags with the figure's per-flag counters, the transient runtime
// state of an object, and the release of everything the figure knows about a
// deleted object. Every flag change goes through set_object_flags, which keeps
// the counters exact, keeps the animated-objects list, and spreads the change
// to the objects that belong with the changed one.
// Invariant: each counter of Figure::counters equals the number of objects of
// the figure that carry its bit.
#pragma once

#include <atomic>

#include "core/base/geometry_types.h"
#include "core/base/object_record.h"

#include <stdint.h>

struct AnimationParameters;
struct RichText;

// A buffer the pointer engine caches in an object while it is dragged.
struct DragBuffer {
    void *data;     // owned
    int size;
};

// The drag buffers of a dragged piece (core/tools/pieces.cpp): the points it
// moves (FigureObject pointers, size of them), their start positions (Point2D,
// as many) and its outline at the drag start (two Point2D per segment).
enum { PIECE_CACHE_POINTS = 0, PIECE_CACHE_STARTS = 1, PIECE_CACHE_OUTLINE = 2 };

// The animation records alive in the process, of every figure: while there
// is none, a walk need not look into each object's runtime state for one.
// Atomic: figures on other threads count here too.
extern std::atomic<int> g_animation_records;
inline int animation_records_alive() { return g_animation_records.load(std::memory_order_relaxed) > 0; }

// Transient per-object data, never saved; owned by the object, created by
// init_object_runtime and freed by release_deleted_object.
// The fields go widest first, so that no padding makes every object's state
// (one per object of a figure) larger than it needs to be.
struct ObjectRuntimeState {
    AnimationParameters *animation;   // owned, allocated on first store
    RichText *text_cache;             // owned cached rich text of a text object
    DragBuffer drag_buffers[3];
    Point2D *drag_points;             // owned
    double fade_opacity;
    double effect_phase;              // effect display values
    int text_cache_stale;
    int draw_class;                   // cached for the sort of the layer draw order
    int draw_position;                // rank in the object list within its row
    int drag_point_count;
    int fade_active;                  // effect state
    int effect_active;                // effect display values
    int effect_running;
    int effect_pending;
    int effect_periods_done;
};

// The setter: sets (on 1) or clears every bit of mask, then applies the rules
// that tie related objects together; 1, or 0 for a missing figure or object
// and when memory runs out for the animated list (the animated flag then
// stays clear, uncounted; the other bits are set).
int set_object_flags(Figure *figure, FigureObject *object, int on, uint32_t mask);
// Whether any object of the figure is a uniform block (STATE_UNIFORM): rare,
// so that a caller can spare the walks that look for blocks.
int has_uniform_objects(Figure *figure);
// Gives the bits of mask on this object alone the values they have in flags,
// with none of those rules, the counters following: for a reader putting
// back the states it finds written for each object. 1, or as above.
int restore_object_flags(Figure *figure, FigureObject *object, uint32_t mask, uint32_t flags);

// While a log watches a figure, every object of that figure whose flag word
// changes through this file's functions is appended to it (an object may come
// more than once): a reader that puts states back learns which objects the
// rules reached. One log is watched at a time on each thread.
struct FlagChangeLog {
    Figure *figure;
    FigureObject **objects;   // owned
    int count;
    int capacity;
    int overflowed;           // 1 when memory ran out: the log misses objects
};
// Starts watching with the log (none: stops).
void watch_flag_changes(FlagChangeLog *log);
// Appends the object to the log; 0 (and overflowed) when memory runs out.
int append_flag_change(FlagChangeLog *log, FigureObject *object);
void free_flag_change_log(FlagChangeLog *log);

// One flag on one object; each returns the result of set_object_flags.
int set_object_selected(Figure *figure, FigureObject *object, int on);
int set_object_hidden(Figure *figure, FigureObject *object, int on);
// Setting is refused (0) unless the object is an animatable point.
int set_object_animated(Figure *figure, FigureObject *object, int on);
int set_object_move_locked(Figure *figure, FigureObject *object, int on);
int set_object_edit_locked(Figure *figure, FigureObject *object, int on);
// With the pointer tool a fully locked object (both lock modes on) is not
// hovered: the flag is cleared instead, buttons excepted.
int set_object_hovered(int on, FigureObject *object, Figure *figure);
int set_object_template(Figure *figure, FigureObject *object, int on);
int set_object_tangram(Figure *figure, FigureObject *object, int on);
int set_object_blockpattern(Figure *figure, FigureObject *object, int on);
int set_object_chosen(Figure *figure, FigureObject *object, int on);
// Setting is refused (0) unless the object is a timer; clearing always works.
int set_timer_frozen(Figure *figure, FigureObject *object, int on);
// Setting first clears the flag on every object: at most one carries it.
int set_object_score(Figure *figure, FigureObject *object, int on);

// Tests; 0 for a missing object (the figure may be none).
int is_object_selected(Figure *figure, const FigureObject *object);
int is_object_hidden(Figure *figure, const FigureObject *object);
int is_object_ghost(Figure *figure, const FigureObject *object);
int is_object_animated(Figure *figure, const FigureObject *object);
int is_object_move_locked(Figure *figure, const FigureObject *object);
int is_object_edit_locked(Figure *figure, const FigureObject *object);
int is_object_hovered(Figure *figure, const FigureObject *object);
int is_object_template(Figure *figure, const FigureObject *object);
int is_object_tangram(Figure *figure, const FigureObject *object);
int is_object_blockpattern(Figure *figure, const FigureObject *object);
int is_object_chosen(Figure *figure, const FigureObject *object);
int is_timer_frozen(Figure *figure, const FigureObject *object);
int is_object_highlighted(Figure *figure, const FigureObject *object);
int is_object_score(Figure *figure, const FigureObject *object);
// 1 with the pointer tool when the object is move-locked and edit-locked and
// both lock modes are on.
int is_object_locked_for_pointer(Figure *figure, const FigureObject *object);
int is_move_lock_active(Figure *figure);
int is_edit_lock_active(Figure *figure);

// One flag on every object in list order, only on objects of a drawable layer
// when asked; a walk that clears a counted flag stops once its counter is 0.
int set_all_objects_selected(Figure *figure, int on, int only_drawable);
int set_all_objects_hidden(Figure *figure, int on, int only_drawable);
int set_all_objects_move_locked(Figure *figure, int on, int only_drawable);
int set_all_objects_edit_locked(Figure *figure, int on, int only_drawable);
int set_all_objects_template(Figure *figure, int on, int only_drawable);
int set_all_objects_tangram(Figure *figure, int on, int only_drawable);
int set_all_objects_blockpattern(Figure *figure, int on, int only_drawable);
int set_all_objects_chosen(Figure *figure, int on, int only_drawable);
// Refuses (0) to set the flag.
int clear_all_objects_score(Figure *figure, int on, int only_drawable);
int set_all_objects_hovered(Figure *figure, int on);
int set_all_objects_highlighted(int on, Figure *figure);
// Deselects everything, then (on) selects every object on the layer.
int select_layer_objects(int on, Figure *figure, int layer_id);
int clear_text_edit_marks(Figure *figure);
// Clears the transient marks of mask (bits from 0x10000 up) on every object;
// a mask with a lower bit changes nothing. 1 in both cases.
int clear_all_object_marks(uint32_t mask, Figure *figure);

// Lowers the counters of every bit the object carries, clears its flags and
// takes it out of the animated-objects list.
int release_object_flag_counts(Figure *figure, FigureObject *object);
// The target takes the source's flags with every counter kept right.
int copy_object_flags(const FigureObject *source, Figure *figure, FigureObject *target);

// Gives the object its runtime state (once) as it joins the figure.
int init_object_runtime(FigureObject *object, Figure *figure);
// The figure's deletion handler: drops every reference the figure holds to the
// object, its counts and its runtime state.
int release_deleted_object(FigureObject *object, Figure *figure);
// Free and clear the drag point arrays, or the three drag buffers, of the
// runtime states of the objects.
int free_drag_point_cache(int count, FigureObject *const *objects);
int free_drag_state_cache(int count, FigureObject *const *objects);
// Zeroes the effect display values of the object's runtime state.
int reset_effect_display(FigureObject *object);

// Filter of evaluate_all_objects: 1 for an action object.
int filter_action_objects(FigureObject *object, void *unused);
// Evaluates every action object of the figure.
int evaluate_action_objects(Figure *figure);
