// Object state flags, runtime state and the deletion handler (see
// object_state.h). The rules of set_object_flags are applied by full
// recursive calls, so every related object keeps the counters exact too.
#include "core/model/object_state.h"

#include "core/model/animation.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/model/drag_sets.h"
#include "core/model/figure.h"
#include "core/model/figure_services.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/model/kind_dispatch.h"
#include "core/model/pointer_state.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/selection_sets.h"
#include "core/objects/number_objects.h"
#include "core/objects/rich_text.h"
#include "core/graph/evaluation.h"

// ---------------------------------------------------------------------------
// Kind predicates of the flag rules.

static int is_number_like(FigureObject *object) { return get_number_data(object) != nullptr; }

// ---------------------------------------------------------------------------
// Counters.

static const struct {
    uint32_t flag;
    int counter;
} g_counted_flags[] = {
    {STATE_SELECTED, COUNT_SELECTED},       {STATE_HOVERED, COUNT_HOVERED},
    {STATE_CHOSEN, COUNT_CHOSEN},           {STATE_ANIMATED, COUNT_ANIMATED},
    {STATE_HIDDEN, COUNT_HIDDEN},           {STATE_MOVE_LOCKED, COUNT_MOVE_LOCKED},
    {STATE_EDIT_LOCKED, COUNT_EDIT_LOCKED}, {STATE_TEMPLATE, COUNT_TEMPLATE},
    {STATE_TEXT_EDITED, COUNT_TEXT_EDITED}, {STATE_HIGHLIGHTED, COUNT_HIGHLIGHTED},
};

std::atomic<int> g_animation_records{0};

// Per thread: a document read in the background watches its own figure.
static thread_local FlagChangeLog *g_flag_change_log = nullptr;

void watch_flag_changes(FlagChangeLog *log) { g_flag_change_log = log; }

int append_flag_change(FlagChangeLog *log, FigureObject *object) {
    if (log->overflowed) return 0;
    if (log->count == log->capacity) {
        const int capacity = log->capacity ? log->capacity * 2 : 64;
        FigureObject **objects =
            static_cast<FigureObject **>(reallocate_block(sizeof(FigureObject *) * (size_t)capacity, log->objects));
        if (!objects) {
            log->overflowed = 1;
            return 0;
        }
        log->objects = objects;
        log->capacity = capacity;
    }
    log->objects[log->count++] = object;
    return 1;
}

void free_flag_change_log(FlagChangeLog *log) {
    release_block(log->objects);
    log->objects = nullptr;
    log->count = log->capacity = 0;
}

// Follows a change of the object's flag word in the counters and in the
// animated-objects list. 0 when the animated list could not take the object:
// its animated flag is then cleared again and not counted, so that flag,
// counter and list still agree.
static int adjust_counters(Figure *figure, FigureObject *object, uint32_t old_flags, uint32_t new_flags) {
    int result = 1;
    if (g_flag_change_log && g_flag_change_log->figure == figure) append_flag_change(g_flag_change_log, object);
    for (const auto &counted : g_counted_flags) {
        int was = (old_flags & counted.flag) != 0;
        int is = (new_flags & counted.flag) != 0;
        if (was == is) continue;
        if (counted.flag == STATE_ANIMATED) {
            if (is && add_animated_object(object, figure) != 1) {
                object->flags &= ~STATE_ANIMATED;
                result = 0;
                continue;
            }
            if (!is) remove_animated_object(figure, object);
        }
        int step = is ? 1 : -1;
        figure->counters[counted.counter] += step;
        if (counted.flag == STATE_SELECTED && object->kind == KIND_LINE_EDGE_OF_POLYGON)
            figure->counters[COUNT_SELECTED_EDGES] += step;
    }
    return result;
}

// ---------------------------------------------------------------------------
// The setter.

// The pick table holds the ghost and hidden bits.
static void note_pick_state(const FigureObject *object, uint32_t old_flags, uint32_t new_flags) {
    if ((old_flags ^ new_flags) & (STATE_GHOST | STATE_HIDDEN)) mark_pick_entry_stale(object);
}

static int is_fully_locked(const Figure *figure, const FigureObject *object) {
    const uint32_t locks = STATE_MOVE_LOCKED | STATE_EDIT_LOCKED;
    return (object->flags & locks) == locks && figure->modes.move_lock_active && figure->modes.edit_lock_active;
}

// A number shown by its own label keeps its own edit lock: the parent has
// another dependant that is a glued text on it alone, and it is an expression
// or a number that is not a computed result.
static int keeps_own_edit_lock(FigureObject *parent, const FigureObject *locked) {
    int labelled = 0;
    for (int i = 0; i < parent->dependant_count && !labelled; ++i) {
        const FigureObject *dependant = parent->dependants[i];
        labelled = dependant && dependant != locked && dependant->kind == KIND_TEXT_GLUE &&
                   dependant->parent_count == 1 && dependant->parents[0] == parent;
    }
    if (!labelled) return 0;
    if (parent->kind == KIND_EXPRESSION) return 1;
    ObjectKindParameters parameters;
    read_object_kind_parameters(parent, &parameters);
    switch (parameters.build_code) {
    case BUILD_NUMBER_BUILT_EXPRESSION_RESULT:
    case BUILD_NUMBER_BUILT_CALCULATOR_RESULT:
    case BUILD_NUMBER_BUILT_CONDITION_RESULT:
    case BUILD_NUMBER_BUILT_BOOLEAN_NOT:
    case BUILD_NUMBER_BUILT_COPY_OF_NUMBER:
        return 0;
    default:
        return 1;
    }
}

int set_object_flags(Figure *figure, FigureObject *object, int on, uint32_t mask) {
    if (!figure || !object) return 0;
    uint32_t old_flags = object->flags;
    uint32_t new_flags = on ? (old_flags | mask) : (old_flags & ~mask);
    object->flags = new_flags;
    note_pick_state(object, old_flags, new_flags);
    int result = new_flags == old_flags ? 1 : adjust_counters(figure, object, old_flags, new_flags);

    // The edges of a polygon and the facets of a solid share its selection,
    // visibility and locks.
    uint32_t shared = mask & (STATE_SELECTED | STATE_HIDDEN | STATE_GHOST | STATE_MOVE_LOCKED | STATE_EDIT_LOCKED);
    if (shared) {
        int polygon = is_polygon_kind(object->kind);
        int solid = is_solid_or_net_kind(object->kind);
        for (int i = 0; i < object->dependant_count && (polygon || solid); ++i) {
            FigureObject *dependant = object->dependants[i];
            if (!dependant) continue;
            if ((polygon && dependant->kind == KIND_LINE_EDGE_OF_POLYGON) ||
                (solid && is_facet_kind(dependant->kind)))
                set_object_flags(figure, dependant, on, shared);
        }
    }

    if (mask & STATE_SELECTED) {
        if (object->kind == KIND_TEXT_GLUE)
            for (int i = 0; i < object->link_count; ++i) {
                FigureObject *shown = object->links[i].target;
                if (shown && (is_number_like(shown) || shown->kind == KIND_EXPRESSION))
                    set_object_flags(figure, shown, on, STATE_SELECTED);
            }
        if (is_number_like(object))
            for (int i = 0; i < object->dependant_count; ++i) {
                FigureObject *dependant = object->dependants[i];
                if (dependant && dependant->kind == KIND_ACTION)
                    set_object_flags(figure, dependant, on, STATE_SELECTED);
            }
    }

    if (on) {
        if (mask & (STATE_TEMPLATE | STATE_UNIFORM))
            for (int i = 0; i < object->parent_count; ++i)
                set_object_flags(figure, object->parents[i], 0, STATE_ANIMATED);
        // Move-locked and animated exclude each other; move-locked wins.
        if (mask & STATE_MOVE_LOCKED)
            set_object_flags(figure, object, 0, STATE_ANIMATED);
        else if ((mask & STATE_ANIMATED) && (object->flags & STATE_ANIMATED))
            set_object_flags(figure, object, 0, STATE_MOVE_LOCKED);
        // A hidden or ghost object is never selected.
        if (mask & (STATE_HIDDEN | STATE_GHOST)) set_object_flags(figure, object, 0, STATE_SELECTED);
    }

    // The label of a point hides with it; a text showing a number does not.
    if ((mask & (STATE_HIDDEN | STATE_GHOST)) &&
        (!is_number_like(object) || object->kind == KIND_SLIDER) && object->kind != KIND_EXPRESSION)
        for (int i = 0; i < object->dependant_count; ++i) {
            FigureObject *dependant = object->dependants[i];
            if (dependant && dependant->kind == KIND_TEXT_GLUE && dependant->parent_count == 1)
                set_object_flags(figure, dependant, on, mask & (STATE_HIDDEN | STATE_GHOST));
        }

    // Clearing a family's flag undoes the piece only when the object stops
    // being a piece: a piece of the other family, or no piece at all, keeps
    // its ghost vertices and its uniform move.
    const uint32_t families = STATE_TANGRAM | STATE_BLOCK_PATTERN;
    if ((mask & families) && (on || ((old_flags & families) && !(object->flags & families)))) {
        if (on)
            set_object_flags(figure, object, 0, (mask & STATE_TANGRAM) ? STATE_BLOCK_PATTERN : STATE_TANGRAM);
        // The vertices of a piece become ghosts.
        if (is_polygon_kind(object->kind)) {
            for (int i = 0; i < object->dependant_count; ++i) {
                FigureObject *dependant = object->dependants[i];
                if (dependant && dependant->kind == KIND_POINT_VERTEX_OF_POLYGON)
                    set_object_flags(figure, dependant, on, STATE_GHOST);
            }
            for (int i = 0; i < object->parent_count; ++i) {
                FigureObject *parent = object->parents[i];
                if (parent && is_point_kind(parent->kind)) set_object_flags(figure, parent, on, STATE_GHOST);
            }
        }
        set_object_flags(figure, object, on, STATE_UNIFORM);
    }

    if ((mask & STATE_HIGHLIGHTED) &&
        ((is_number_like(object) && object->kind != KIND_TEXT_FREE_TEXT_ZONE) || object->kind == KIND_EXPRESSION)) {
        FigureObject *holder = object->back_link_count > 0 ? object->back_links[0] : nullptr;
        if (holder && is_text_kind(holder->kind)) set_object_flags(figure, holder, on, STATE_HIGHLIGHTED);
    }

    // The numbers an edit-locked object is built from are locked with it, and
    // unlocked with it. Only a change of the object's own lock spreads: a new
    // object given no lock, a tool's preview among them, leaves the locks of
    // the numbers it is built from alone.
    if ((mask & STATE_EDIT_LOCKED) && ((old_flags ^ new_flags) & STATE_EDIT_LOCKED))
        for (int i = 0; i < object->parent_count; ++i) {
            FigureObject *parent = object->parents[i];
            if (!parent) continue;
            int number = is_number_like(parent) && parent->kind != KIND_SLIDER &&
                         parent->kind != KIND_TEXT_FREE_TEXT_ZONE;
            if (!number && parent->kind != KIND_EXPRESSION) continue;
            if (keeps_own_edit_lock(parent, object)) continue;
            set_object_flags(figure, parent, on, STATE_EDIT_LOCKED);
        }

    // Selection refused for a fully locked object under the pointer tool, and
    // for text zones under the player restrictions.
    if (on && (mask & STATE_SELECTED) && (object->flags & STATE_SELECTED)) {
        int refused = (figure->current_tool == TOOL_POINTER && is_fully_locked(figure, object)) ||
                      (figure->modes.player_restrictions && object->kind == KIND_TEXT_FREE_TEXT_ZONE);
        if (refused) set_object_flags(figure, object, 0, STATE_SELECTED);
    }
    return result;
}

int restore_object_flags(Figure *figure, FigureObject *object, uint32_t mask, uint32_t flags) {
    if (!figure || !object) return 0;
    const uint32_t old_flags = object->flags;
    const uint32_t new_flags = (old_flags & ~mask) | (flags & mask);
    if (new_flags == old_flags) return 1;
    object->flags = new_flags;
    note_pick_state(object, old_flags, new_flags);
    return adjust_counters(figure, object, old_flags, new_flags);
}

// ---------------------------------------------------------------------------
// Families.

int set_object_selected(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_SELECTED);
}

int set_object_hidden(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_HIDDEN);
}

int set_object_animated(Figure *figure, FigureObject *object, int on) {
    if (!figure || !object) return 0;
    int mode = figure->animation_mode;
    if (on) {
        if (!is_animatable_point(object)) return 0;
        if (figure->animation_mode == 2) figure->animation_mode = 1;
    }
    if (set_object_flags(figure, object, on, STATE_ANIMATED) == 1) return 1;
    figure->animation_mode = mode;
    return 0;
}

int set_object_move_locked(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_MOVE_LOCKED);
}

int set_object_edit_locked(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_EDIT_LOCKED);
}

int set_object_hovered(int on, FigureObject *object, Figure *figure) {
    if (!figure || !object) return 0;
    int button = object->kind == KIND_BUTTON_TEXT || object->kind == KIND_BUTTON_ICON;
    if (on && figure->current_tool == TOOL_POINTER && is_fully_locked(figure, object) && !button) on = 0;
    return set_object_flags(figure, object, on, STATE_HOVERED);
}

int set_object_template(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_TEMPLATE);
}

int set_object_tangram(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_TANGRAM);
}

int set_object_blockpattern(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_BLOCK_PATTERN);
}

int set_object_chosen(Figure *figure, FigureObject *object, int on) {
    return set_object_flags(figure, object, on, STATE_CHOSEN);
}

int set_timer_frozen(Figure *figure, FigureObject *object, int on) {
    if (!figure || !object) return 0;
    if (on && !is_timer_object(object)) return 0;
    return set_object_flags(figure, object, on, STATE_TIMER_FROZEN);
}

int set_object_score(Figure *figure, FigureObject *object, int on) {
    if (!figure || !object) return 0;
    if (on) clear_all_objects_score(figure, 0, 0);
    return set_object_flags(figure, object, on, STATE_SCORE);
}

static int has_flag(const FigureObject *object, uint32_t flag) { return object && (object->flags & flag) ? 1 : 0; }

int is_object_selected(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_SELECTED); }
int is_object_hidden(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_HIDDEN); }
int is_object_ghost(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_GHOST); }
int is_object_animated(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_ANIMATED); }
int is_object_move_locked(Figure *figure, const FigureObject *object) {
    return has_flag(object, STATE_MOVE_LOCKED);
}
int is_object_edit_locked(Figure *figure, const FigureObject *object) {
    return has_flag(object, STATE_EDIT_LOCKED);
}
int is_object_hovered(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_HOVERED); }
int is_object_template(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_TEMPLATE); }
int is_object_tangram(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_TANGRAM); }
int is_object_blockpattern(Figure *figure, const FigureObject *object) {
    return has_flag(object, STATE_BLOCK_PATTERN);
}
int is_object_chosen(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_CHOSEN); }
int is_timer_frozen(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_TIMER_FROZEN); }
int is_object_highlighted(Figure *figure, const FigureObject *object) {
    return has_flag(object, STATE_HIGHLIGHTED);
}
int is_object_score(Figure *figure, const FigureObject *object) { return has_flag(object, STATE_SCORE); }

int is_object_locked_for_pointer(Figure *figure, const FigureObject *object) {
    if (!figure || !object) return 0;
    return figure->current_tool == TOOL_POINTER && is_fully_locked(figure, object) ? 1 : 0;
}

int is_move_lock_active(Figure *figure) { return figure && figure->modes.move_lock_active ? 1 : 0; }

int is_edit_lock_active(Figure *figure) { return figure && figure->modes.edit_lock_active ? 1 : 0; }

// ---------------------------------------------------------------------------
// Walks over all objects.

enum { NOT_COUNTED = -1 };

static int set_flag_on_all(Figure *figure, int on, int only_drawable, uint32_t flag, int counter) {
    if (!figure) return 0;
    if (!figure->objects) return 1;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!on && counter != NOT_COUNTED && figure->counters[counter] <= 0) break;
        if (only_drawable && !is_object_in_drawable_layer(figure, object)) continue;
        set_object_flags(figure, object, on, flag);
    }
    return 1;
}

int set_all_objects_selected(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_SELECTED, COUNT_SELECTED);
}

int set_all_objects_hidden(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_HIDDEN, COUNT_HIDDEN);
}

int set_all_objects_move_locked(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_MOVE_LOCKED, COUNT_MOVE_LOCKED);
}

int set_all_objects_edit_locked(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_EDIT_LOCKED, COUNT_EDIT_LOCKED);
}

int set_all_objects_template(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_TEMPLATE, COUNT_TEMPLATE);
}

int set_all_objects_tangram(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_TANGRAM, NOT_COUNTED);
}

int set_all_objects_blockpattern(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_BLOCK_PATTERN, NOT_COUNTED);
}

int set_all_objects_chosen(Figure *figure, int on, int only_drawable) {
    return set_flag_on_all(figure, on, only_drawable, STATE_CHOSEN, COUNT_CHOSEN);
}

int clear_all_objects_score(Figure *figure, int on, int only_drawable) {
    if (!figure || on) return 0;
    return set_flag_on_all(figure, 0, only_drawable, STATE_SCORE, NOT_COUNTED);
}

int set_all_objects_hovered(Figure *figure, int on) {
    if (!figure) return 0;
    if (!figure->objects) return 1;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!on && figure->counters[COUNT_HOVERED] <= 0) break;
        set_object_hovered(on, object, figure);
    }
    return 1;
}

int set_all_objects_highlighted(int on, Figure *figure) {
    return set_flag_on_all(figure, on, 0, STATE_HIGHLIGHTED, COUNT_HIGHLIGHTED);
}

static int lies_on_layer(const FigureObject *object, int layer_id) {
    for (int i = 0; i < object->layer_count; ++i)
        if (object->layer_ids[i] == layer_id) return 1;
    return 0;
}

int select_layer_objects(int on, Figure *figure, int layer_id) {
    if (!figure) return 0;
    set_flag_on_all(figure, 0, 0, STATE_SELECTED, COUNT_SELECTED);
    if (!on || !figure->objects) return 1;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (lies_on_layer(object, layer_id)) set_object_flags(figure, object, 1, STATE_SELECTED);
    return 1;
}

int clear_text_edit_marks(Figure *figure) {
    return set_flag_on_all(figure, 0, 0, STATE_TEXT_EDITED, COUNT_TEXT_EDITED);
}

int clear_all_object_marks(uint32_t mask, Figure *figure) {
    if (!figure) return 0;
    if (mask & 0xFFFFu) return 1;
    return set_flag_on_all(figure, 0, 0, mask, NOT_COUNTED);
}

// ---------------------------------------------------------------------------
// Counts of one object.

int release_object_flag_counts(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    uint32_t old_flags = object->flags;
    object->flags = 0;
    note_pick_state(object, old_flags, 0);
    adjust_counters(figure, object, old_flags, 0);
    return 1;
}

int copy_object_flags(const FigureObject *source, Figure *figure, FigureObject *target) {
    if (!source || !figure || !target) return 0;
    if (source == target) return 1;
    release_object_flag_counts(figure, target);
    target->flags = source->flags;
    note_pick_state(target, 0, target->flags);
    return adjust_counters(figure, target, 0, target->flags);
}

// ---------------------------------------------------------------------------
// Runtime state and deletion.

static void release_runtime_block(ObjectRuntimeState *state, int carved) {
    if (carved) release_run_block(state);
    else release_block(state);
}

int init_object_runtime(FigureObject *object, Figure *figure) {
    if (!object) return 0;
    if (figure) invalidate_layer_draw_order(figure);
    if (object->runtime) return 1;
    // A figure read gets one of these per object, carved from its run;
    // otherwise cleared here, as the allocator's clearing path costs more.
    BlockRun *run = object->owner ? object->owner->block_run : nullptr;
    ObjectRuntimeState *state = static_cast<ObjectRuntimeState *>(
        run ? allocate_run_block(run, sizeof(ObjectRuntimeState)) : allocate_block(sizeof(ObjectRuntimeState)));
    if (!state) return 0;
    fetch_for_next_blocks(state, sizeof *state);
    if (!run) zero_block(sizeof *state, state);
    if (figure) {
        // The object joins whole or not at all: without its runtime id or
        // its timer entry it keeps no state, and is as it was. A timer is a
        // number: the kinds with neither pass by with one test.
        const int kind = object->kind;
        if (kind == KIND_TEXT_FREE_TEXT_ZONE || is_number_like(object)) {
            const int had_id = object->id != 0;
            if (figure->objects && !object_id(figure->objects, object)) {
                release_runtime_block(state, run != nullptr);
                return 0;
            }
            if (is_timer_object(object) && !register_timer(object, figure)) {
                if (!had_id) set_object_id(object, 0);
                release_runtime_block(state, run != nullptr);
                return 0;
            }
        }
        if (kind == KIND_CONTAINER) ++figure->container_count;
    }
    object->runtime = state;
    object->carved_runtime = run ? 1 : 0;
    // A text keeps the box it was read with, but for a glued text, which is
    // always as large as its content: it is laid out before it is drawn.
    if (is_text_kind(object->kind)) object->layout_fresh = object->kind != KIND_TEXT_GLUE;
    return 1;
}

// A dragged piece lists the points of its whole group: a group mate deleted
// during the drag takes its points, which leave the list with their starts.
static void forget_piece_cache_point(FigureObject *piece, const FigureObject *object) {
    ObjectRuntimeState *state = piece ? piece->runtime : nullptr;
    if (!state || !state->drag_buffers[PIECE_CACHE_POINTS].data) return;
    DragBuffer *points = &state->drag_buffers[PIECE_CACHE_POINTS];
    DragBuffer *starts = &state->drag_buffers[PIECE_CACHE_STARTS];
    FigureObject **listed = static_cast<FigureObject **>(points->data);
    Point2D *at = static_cast<Point2D *>(starts->data);
    int kept = 0;
    for (int i = 0; i < points->size; ++i) {
        if (listed[i] == object) continue;
        listed[kept] = listed[i];
        if (at && i < starts->size) at[kept] = at[i];
        ++kept;
    }
    points->size = kept;
    if (at) starts->size = kept;
}

// Every reference of the pointer engine to the object.
static void forget_in_pointer_engine(Figure *figure, const FigureObject *object) {
    DragState *drag = &figure->drag;
    for (int i = 0; i < drag->pieces.count; ++i)
        if (drag->pieces.objects[i] != object) forget_piece_cache_point(drag->pieces.objects[i], object);
    remove_drag_set_object(&drag->moved, object);
    remove_drag_set_object(&drag->rotation, object);
    remove_drag_set_object(&drag->templates, object);
    remove_drag_set_object(&drag->pieces, object);
    if (drag->text_drop_target == object) drag->text_drop_target = nullptr;
    if (drag->pending_object == object) {
        drag->pending_object = nullptr;
        drag->pending_object_deleted = 1;
    }
    if (drag->widget_object == object) drag->widget_object = nullptr;
    if (drag->container_target == object) drag->container_target = nullptr;
    if (drag->magnet_partners[0] == object || drag->magnet_partners[1] == object)
        drag->magnet_partners[0] = drag->magnet_partners[1] = nullptr;
    forget_pointer_display_object(&figure->display, object);
}

int release_deleted_object(FigureObject *object, Figure *figure) {
    if (!object || !figure) return 0;
    invalidate_layer_draw_order(figure);
    // The renderer's copy may hold the object until the end of the frame.
    release_layer_draw_order(&figure->render_order);
    forget_in_pointer_engine(figure, object);

    // The object leaves the construction's lists before the reset lets go of
    // the rest, so that nothing there names it once its memory is gone.
    const FigureToolHooks *tools = get_figure_tool_hooks();
    if (tools->forget_tool_object(figure->tool_state, object) && is_tool_in_progress(figure))
        tools->reset_tool_state_during_deletion(figure->tool_state);

    if (figure->last_touched == object) figure->last_touched = nullptr;
    if (figure->calculator_object == object) figure->calculator_object = nullptr;
    if (figure->tool_parameters.macro == object) figure->tool_parameters.macro = nullptr;
    if (figure->edited_text == object) {
        clear_text_edit_marks(figure);
        figure->edited_text = nullptr;
    }

    tools->forget_macro_object(figure->tool_state, object);
    remove_from_selection_set(figure, object);
    remove_object_effects(figure, object);
    unregister_timer(figure, object);

    if (figure->reference_paste.source_id != 0 && figure->reference_paste.source_id == object->id)
        reset_reference_paste_state(figure);

    release_object_flag_counts(figure, object);
    // Only an object that joined the figure was counted.
    if (object->kind == KIND_CONTAINER && object->runtime) --figure->container_count;

    ObjectRuntimeState *state = object->runtime;
    if (state) {
        for (DragBuffer &buffer : state->drag_buffers) release_block(buffer.data);
        release_block(state->drag_points);
        free_rich_text(state->text_cache);
        if (state->animation) g_animation_records.fetch_sub(1, std::memory_order_relaxed);
        release_block(state->animation);
        release_runtime_block(state, object->carved_runtime);
        object->runtime = nullptr;
        object->carved_runtime = 0;
    }
    return 1;
}

int free_drag_point_cache(int count, FigureObject *const *objects) {
    if (!objects) return count > 0 ? 0 : 1;
    for (int i = 0; i < count; ++i) {
        ObjectRuntimeState *state = objects[i] ? objects[i]->runtime : nullptr;
        if (!state) continue;
        release_block(state->drag_points);
        state->drag_points = nullptr;
        state->drag_point_count = 0;
    }
    return 1;
}

int free_drag_state_cache(int count, FigureObject *const *objects) {
    if (!objects) return count > 0 ? 0 : 1;
    for (int i = 0; i < count; ++i) {
        ObjectRuntimeState *state = objects[i] ? objects[i]->runtime : nullptr;
        if (!state) continue;
        for (DragBuffer &buffer : state->drag_buffers) {
            release_block(buffer.data);
            buffer.data = nullptr;
            buffer.size = 0;
        }
    }
    return 1;
}

int reset_effect_display(FigureObject *object) {
    if (!object || !object->runtime) return 0;
    ObjectRuntimeState *state = object->runtime;
    state->effect_active = 0;
    state->effect_phase = 0.0;
    state->effect_running = 0;
    state->effect_pending = 0;
    state->effect_periods_done = 0;
    return 1;
}

int filter_action_objects(FigureObject *object, void *unused) {
    return object && object->kind == KIND_ACTION ? 1 : 0;
}

int evaluate_action_objects(Figure *figure) {
    if (!figure || !figure->objects) return 0;
    const ObjectFilter filter = {filter_action_objects, nullptr};
    return evaluate_all_objects(figure->objects, &filter);
}

// The row of the draw order that holds every object of the list, when the
// order is up to date and has one row only; none otherwise.
static FigureObject *const *whole_list_row(const Figure *figure, int *out_count) {
    *out_count = 0;
    const LayerDrawOrder *order = &figure->draw_order;
    if (!order->valid || !order->counts || !order->rows) return nullptr;
    int row = -1;
    for (int i = 0; i < order->layer_count; ++i) {
        if (order->counts[i] <= 0) continue;
        if (row >= 0) return nullptr;
        row = i;
    }
    if (row < 0 || !order->rows[row] || order->counts[row] != figure->objects->count) return nullptr;
    *out_count = order->counts[row];
    return order->rows[row];
}

// Uniform blocks are rare: one pass over the list spares every walk that
// looks for them when the figure has none. The pass reads the draw order's
// array when it holds every object: the memory is then asked for ahead,
// which following the list cannot do.
int has_uniform_objects(Figure *figure) {
    if (!figure || !figure->objects) return 0;
    int count = 0;
    FigureObject *const *all = whole_list_row(figure, &count);
    if (all) {
        for (int i = 0; i < count; ++i) {
            if (i + 16 < count) __builtin_prefetch(&all[i + 16]->flags);
            if (all[i]->flags & STATE_UNIFORM) return 1;
        }
        return 0;
    }
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (object->flags & STATE_UNIFORM) return 1;
    return 0;
}
