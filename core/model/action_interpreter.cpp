// The object commands of action scripts, run through the figure's run-action
// hook, and the action editor's preselection and argument lists. The commands
// act on objects named by runtime id; everything they change goes through the
// objects' own setters, which invalidate the dependants.
#include "core/objects/containers.h"
#include "core/model/action_interpreter.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/figure_numbers.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/plane_outline.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/model/visual_effects.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/expression_objects.h"
#include "core/objects/mcq_config.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Numbers in values. Reals must be finite; integers must fit.

// The integer at the start of the text (blanks and a sign accepted); 0 when
// none reads or it lies outside int.
static int read_leading_int(const char *text, int *out_value) {
    *out_value = 0;
    // Runs the object commands of action scripts. execute_object_action looks the command name up
    // and parses the argument text into ids and values. It then dispatches through the command's
    // group to visibility changes, state setters, pulses, relocation or revaluation, and ends by
    // raising one notice per kind of change and counting the run in script_changes. Container
    // token deletion asked for during an evaluation is queued on the figure and run by
    // flush_deferred_token_deletions once nothing evaluates. The choose-tool filters decide which
    // objects the action editor may preselect, and build_action_argument_list turns the chosen
    // objects back into $id references followed by quoted values.
    if (!text) return 0;
    char *end = nullptr;
    errno = 0;
    // Read in base 10 into a long long, so a value beyond int still reads and is then refused by
    // the range check: 3000000000 gives 0 with out_value 0.
    long long value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    *out_value = (int)value;
    return 1;
}

// The real at the start of the text; 0 when none reads or it is not finite.
static int read_leading_real(const char *text, double *out_value) {
    *out_value = 0;
    if (!text) return 0;
    char *end = nullptr;
    double value = parse_c_locale_double(text, &end);
    // Nothing read, an infinity or a NaN give 0, with out_value 0.
    if (end == text || !isfinite(value)) return 0;
    *out_value = value;
    return 1;
}

// ---------------------------------------------------------------------------
// Commands.

struct CommandRow {
    const char *name;
    int code;
};

// Command names as scripts spell them; find_object_action_command compares them in order.
static const CommandRow COMMANDS[] = {
    {"hide_objects", ACTION_HIDE},
    {"show_objects", ACTION_SHOW},
    {"toggle_objects_visibility", ACTION_TOGGLE_VISIBILITY},
    {"animate_objects", ACTION_ANIMATE},
    {"deanimate_objects", ACTION_DEANIMATE},
    {"freeze_timers", ACTION_FREEZE_TIMERS},
    {"unfreeze_timers", ACTION_UNFREEZE_TIMERS},
    {"lock_objects", ACTION_LOCK},
    {"unlock_objects", ACTION_UNLOCK},
    {"edit_lock_objects", ACTION_EDIT_LOCK},
    {"edit_unlock_objects", ACTION_EDIT_UNLOCK},
    {"reset_timers", ACTION_RESET_TIMERS},
    {"locate_objects", ACTION_LOCATE},
    {"valuate_objects", ACTION_VALUATE},
    {"increment_objects", ACTION_INCREMENT},
    {"decrement_objects", ACTION_DECREMENT},
    {"pulse_objects", ACTION_PULSE},
    {"unpulse_objects", ACTION_UNPULSE},
    {"delete_container_tokens", ACTION_DELETE_CONTAINER_TOKENS},
};

// How a command takes its values: a fade time or pulse parameters, none at all, or one value per
// id.
enum CommandGroup { GROUP_NONE, GROUP_WITH_VALUES, GROUP_WITHOUT_VALUES, GROUP_PAIRS };

// Indexed by the code.
static const int COMMAND_GROUPS[23] = {
    GROUP_NONE,
    GROUP_WITH_VALUES, GROUP_WITH_VALUES, GROUP_WITH_VALUES,
    GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES,
    GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES,
    GROUP_WITHOUT_VALUES,
    GROUP_PAIRS, GROUP_PAIRS,
    GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES,
    GROUP_WITH_VALUES,
    GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES,
    GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES, GROUP_WITHOUT_VALUES,
};

int find_object_action_command(const char *name) {
    // A null or unknown name gives ACTION_NONE; the look is a linear strcmp over every row.
    if (!name) return ACTION_NONE;
    for (const CommandRow &row : COMMANDS)
        if (strcmp(row.name, name) == 0) return row.code;
    return ACTION_NONE;
}

// What a run did, for the notifications.
struct CommandOutcome {
    // Each flag picks one notice in execute_object_action, and any of them raises script_changes.
    int deleted;
    int states_changed;
    int moved;
};

// The fade time of a visibility change: the first value's leading integer
// when it is at least 1; 0 for none. 2·n must fit an int.
static int read_fade_time(char *const *values, int value_count) {
    int n = 0;
    // Example: "300" gives 300 and a fade period of 600.0 in run_visibility; "0", "-5", no value
    // or no number gives 0, an instant change. Values above INT_MAX / 2 are capped there.
    if (value_count < 1 || !read_leading_int(values[0], &n) || n < 1) return 0;
    return n > INT_MAX / 2 ? INT_MAX / 2 : n;
}

static void queue_effect(Figure *figure, FigureObject *object, int type, double period, int count) {
    VisualEffect effect;
    // Zeroed first, so every field not set here starts at 0.
    zero_block(sizeof effect, &effect);
    effect.type = type;
    effect.object = object;
    effect.period = period;
    effect.period_count = count;
    add_visual_effect(figure, &effect);
}

// Whether a pulse or timed fade runs on the object. Its display values only
// say so from the effect's second clock step on (queueing clears them), so a
// pulse stopped just after it started is found in the queue.
static int has_effect_running(Figure *figure, FigureObject *object) {
    // The display value is checked first since it costs nothing; the queue walk is linear in the
    // effect count, and every type from EFFECT_PULSE up counts.
    if (object->runtime && object->runtime->effect_active) return 1;
    for (int i = 0; i < figure->effect_count; ++i) {
        const VisualEffect *effect = &figure->effects[i];
        if (effect->active && effect->object == object && effect->type >= EFFECT_PULSE) return 1;
    }
    return 0;
}

// Stops the object's effects, but not the glides of it or toward it: a token
// refused by a container glides back to its place, and stopped on the way it
// would stay where it was refused.
static void stop_effects_but_glides(Figure *figure, FigureObject *object) {
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        // Glides are left running; every other active effect on the object stops.
        if (effect->active && effect->object == object && effect->type != EFFECT_GLIDE) stop_visual_effect(effect);
    }
}

// A visibility change ends the fade of the change before it: left running,
// it would go on drawing the object as the opposite of what it now is (a
// fade-in shows an object just hidden) until it ran out.
static void end_visibility_fades(Figure *figure, FigureObject *object) {
    for (int i = 0; i < figure->effect_count; ++i) {
        VisualEffect *effect = &figure->effects[i];
        if (effect->active && effect->object == object &&
            (effect->type == EFFECT_TIMED_SHOW || effect->type == EFFECT_TIMED_HIDE))
            stop_visual_effect(effect);
    }
}

static void run_visibility(Figure *figure, FigureObject *object, int code, int fade_ms, CommandOutcome *outcome) {
    int hidden = is_object_hidden(figure, object) ? 1 : 0;
    int hide;
    switch (code) {
    // Hiding a hidden object or showing a shown one returns before any fade is ended or any change
    // counted.
    case ACTION_HIDE: if (hidden) return; hide = 1; break;
    case ACTION_SHOW: if (!hidden) return; hide = 0; break;
    default: hide = !hidden; break;
    }
    // Ended before the flag changes, so a new timed effect never runs alongside the old one.
    end_visibility_fades(figure, object);
    set_object_hidden(figure, object, hide);
    outcome->states_changed = 1;
    // Without a fade time the change is immediate and queues nothing.
    if (fade_ms > 0)
        queue_effect(figure, object, hide ? EFFECT_TIMED_HIDE : EFFECT_TIMED_SHOW, 2.0 * fade_ms, 1);
}

// An evaluation or a walk of the list is in progress: objects may be held
// on its stack.
static int is_evaluation_running(Figure *figure) {
    // A nested action counts as running at once; otherwise every object of the list is checked, so
    // the test is linear in the list.
    if (figure->action_nesting > 0) return 1;
    for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object; object = object->next)
        if (object->evaluating) return 1;
    return 0;
}

static int queue_token_deletion(Figure *figure, int container_id) {
    // An id already queued is not added twice; the array grows by one per new id, and on failure
    // the queue stays as it was and 0 is returned.
    for (int i = 0; i < figure->deferred_deletion_count; ++i)
        if (figure->deferred_deletion_ids[i] == container_id) return 1;
    int *grown = static_cast<int *>(reallocate_block(
        (size_t)(figure->deferred_deletion_count + 1) * sizeof(int), figure->deferred_deletion_ids));
    if (!grown) return 0;
    grown[figure->deferred_deletion_count++] = container_id;
    figure->deferred_deletion_ids = grown;
    return 1;
}

static int deletion_handler(FigureObject *object, void *user_data) {
    // Adapts release_deleted_object to the deletion handler's shape, with the figure as user data.
    return release_deleted_object(object, static_cast<Figure *>(user_data));
}

// Deletes every token of the container; the members are taken by id first,
// since each deletion shrinks the member array (and may take the container).
static int delete_tokens_of(Figure *figure, FigureObject *container) {
    ContainerData *data = get_container_data(container);
    if (!data || data->member_count <= 0) return 0;
    int count = data->member_count;
    int *ids = static_cast<int *>(alloc_zeroed_block((size_t)count * sizeof(int)));
    if (!ids) return 0;
    for (int i = 0; i < count; ++i) {
        FigureObject *member = data->members[i];
        // A member that object_id gives no id is marked 0 and skipped below.
        ids[i] = member && object_id(figure->objects, member) ? member->id : 0;
    }
    int deleted = 0;
    for (int i = 0; i < count; ++i) {
        // Looked up again each time: a member deleted along with an earlier one is no longer found
        // and is skipped.
        FigureObject *member = ids[i] ? find_object_by_id(figure->objects, ids[i]) : nullptr;
        if (!member) continue;
        if (delete_object(figure->objects, figure, deletion_handler, &member) == 1) deleted = 1;
    }
    release_block(ids);
    return deleted;
}

int flush_deferred_token_deletions(Figure *figure) {
    if (!figure || figure->deferred_deletion_count == 0 || !figure->objects) return 0;
    // During an evaluation the queue is kept for a later call.
    if (is_evaluation_running(figure)) return 0;
    int count = figure->deferred_deletion_count;
    int *ids = figure->deferred_deletion_ids;
    // The queue is detached before the loop, so ids queued while it runs start a fresh queue
    // instead of growing this one.
    figure->deferred_deletion_count = 0;
    figure->deferred_deletion_ids = nullptr;
    int deleted = 0;
    for (int i = 0; i < count; ++i) {
        FigureObject *container = find_object_by_id(figure->objects, ids[i]);
        if (container && delete_tokens_of(figure, container)) deleted = 1;
    }
    release_block(ids);
    // Counted and notified once for the whole flush, whatever the number of containers.
    if (deleted) ++figure->script_changes;
    if (deleted && figure->callbacks.notices.objects_deleted) figure->callbacks.notices.objects_deleted(figure);
    return deleted;
}

void drop_deferred_token_deletions(Figure *figure) {
    if (!figure) return;
    release_block(figure->deferred_deletion_ids);
    figure->deferred_deletion_ids = nullptr;
    figure->deferred_deletion_count = 0;
}

static void run_without_values(Figure *figure, FigureObject *object, int code, CommandOutcome *outcome) {
    switch (code) {
    case ACTION_ANIMATE: set_object_animated(figure, object, 1); break;
    // Deanimate and unfreeze clear the flag directly on any object, where animate and freeze go
    // through setters; freeze touches timers only.
    case ACTION_DEANIMATE: set_object_flags(figure, object, 0, STATE_ANIMATED); break;
    case ACTION_FREEZE_TIMERS:
        if (is_timer_object(object)) set_timer_frozen(figure, object, 1);
        break;
    case ACTION_UNFREEZE_TIMERS: set_object_flags(figure, object, 0, STATE_TIMER_FROZEN); break;
    case ACTION_LOCK: set_object_move_locked(figure, object, 1); break;
    case ACTION_UNLOCK: set_object_move_locked(figure, object, 0); break;
    case ACTION_EDIT_LOCK: set_object_edit_locked(figure, object, 1); break;
    case ACTION_EDIT_UNLOCK: set_object_edit_locked(figure, object, 0); break;
    case ACTION_RESET_TIMERS: set_timer_value(0.0, object, figure); break;
    case ACTION_INCREMENT:
    case ACTION_DECREMENT: {
        if (!get_number_data(object)) return;
        NumberValue value;
        // An undefined number is left alone and nothing counts as changed.
        if (!query_number_record(object, &value) || value.state != NUMBER_DEFINED) return;
        // Example: a defined 4 becomes 5 on increment and 3 on decrement.
        value.value += code == ACTION_INCREMENT ? 1.0 : -1.0;
        // A running timer restarts its count from the new value, else its
        // next tick would take it back to the count it had.
        if ((is_timer_object(object) && set_timer_value(value.value, object, figure) == 1) ||
            change_number_record(object, &value))
            outcome->states_changed = 1;
        return;
    }
    case ACTION_UNPULSE:
        if (has_effect_running(figure, object)) stop_effects_but_glides(figure, object);
        return;
    case ACTION_DELETE_CONTAINER_TOKENS:
        // Only containers have tokens; any other kind does nothing and counts as no change.
        if (object->kind != KIND_CONTAINER) return;
        // Inside an evaluation the tokens (and what depends on them, even the
        // number and the action running now) may be on its stack.
        if (is_evaluation_running(figure)) queue_token_deletion(figure, object->id);
        else if (delete_tokens_of(figure, object)) outcome->deleted = 1;
        return;
    case ACTION_HIDE_AT_ONCE:
    case ACTION_SHOW_AT_ONCE:
    case ACTION_TOGGLE_AT_ONCE: {
        // Toggle hides a shown object and shows a hidden one; these at-once codes count as a state
        // change even when the flag was already as asked.
        const int hide = code == ACTION_HIDE_AT_ONCE || (code == ACTION_TOGGLE_AT_ONCE && !is_object_hidden(figure, object));
        end_visibility_fades(figure, object);
        set_object_hidden(figure, object, hide);
        break;
    }
    default: return;
    }
    // Reached only by the cases that break; those that return above decide their own outcome.
    outcome->states_changed = 1;
}

// The box-like kinds keep their anchor corner in the payload.
static Point2D *box_position_of(FigureObject *object) {
    // Tried in this order, and the first payload found gives the corner; a free media object gives
    // its centre instead, and any other kind null.
    if (ButtonData *button = get_button_data(object)) return &button->position;
    if (SliderData *slider = get_slider_data(object)) return &slider->position;
    if (McqData *mcq = get_mcq_data(object)) return &mcq->position;
    if (ContainerData *container = get_container_data(object)) return &container->position;
    if (object->kind == KIND_MEDIA_FREE) {
        FreeMediaData *media = static_cast<FreeMediaData *>(get_object_payload(object));
        return &media->centre;
    }
    return nullptr;
}

static int locate_object(FigureObject *object, const Point2D *position) {
    // Points move first through their own setter; a kind with no position gives 0, which leaves
    // outcome->moved unset.
    if (is_point_object(object)) return change_point_position(object, position);
    // A text button's box is its label's, which must move with it.
    if (get_button_data(object)) return change_button_position(object, position);
    if (get_slider_data(object) || get_mcq_data(object) || get_container_data(object) ||
        object->kind == KIND_MEDIA_FREE) {
        *box_position_of(object) = *position;
        invalidate_dependants(object);
        return 1;
    }
    if (is_text_object(object)) return change_text_position(object, position);
    if (object->kind == KIND_MODEL3_FREE) return change_model3_position(object, position);
    return 0;
}

static void run_locate(Figure *figure, const int *ids, char *const *values, int count, CommandOutcome *outcome) {
    // Sized for every pair, since at most one object per pair is kept.
    FigureObject **moved = static_cast<FigureObject **>(alloc_zeroed_block((size_t)count * sizeof(FigureObject *)));
    if (!moved) return;
    int moved_count = 0;
    for (int i = 0; i < count; ++i) {
        FigureObject *object = find_object_by_id(figure->objects, ids[i]);
        if (!object || !values[i]) continue;
        const char *comma = strchr(values[i], ',');
        Point2D position;
        // Example: "12.5,-3" gives x 12.5 and y -3; a value without a comma or with an unreadable
        // half is skipped.
        if (!comma || !read_leading_real(values[i], &position.x) || !read_leading_real(comma + 1, &position.y))
            continue;
        if (!locate_object(object, &position)) continue;
        outcome->moved = 1;
        // Only points and containers are kept, the kinds the membership passes below act on.
        if (is_point_object(object) || object->kind == KIND_CONTAINER) moved[moved_count++] = object;
    }
    // A token moved out of its container's box leaves it; then each moved
    // container lays its tokens out again. The box is the whole one, where
    // the container lays its tokens out even while reduced to its icon.
    for (int i = 0; i < moved_count; ++i) {
        FigureObject *point = moved[i];
        FigureObject *container = point->owner_container;
        const ContainerData *box = get_container_data(container);
        // A container in the list, or a point with no container, is skipped.
        if (!is_point_object(point) || !box) continue;
        Point2D corners[4], position;
        int inside = 0;
        make_hanging_box(corners, &box->position, box->width, box->height);
        if (!query_point_position(point, &position)) continue;
        // Only a test that succeeded and found the point outside removes it; a point inside the
        // box stays a member.
        if (test_point_in_polygon(&position, corners, 4, 0, &inside) && !inside) {
            remove_container_member(point, container);
            invalidate_dependants(container);
        }
    }
    // Runs after every removal, so a token that left is not laid out again by its old container.
    for (int i = 0; i < moved_count; ++i)
        if (moved[i]->kind == KIND_CONTAINER) arrange_container_tokens(moved[i], nullptr, nullptr);
    release_block(moved);
}

static int valuate_number(Figure *figure, FigureObject *object, const char *text) {
    NumberValue value;
    if (!get_number_data(object)) return 0;
    // Starts from a copy of the stored record, so fields not set here keep their values.
    copy_number_value(get_number_data(object), &value);
    double x = 0;
    if (!read_leading_real(text, &x)) return 0;
    value.value = x;
    value.state = NUMBER_DEFINED;
    // The unit class is reset before any suffix after the comma is parsed into the record.
    value.unit_class = UNIT_CLASS_LENGTH_TIME;
    const char *comma = strchr(text, ',');
    if (comma) parse_unit_suffix(&value, comma + 1);
    // A timer takes only the number; the unit read above is not used for it.
    if (is_timer_object(object)) return set_timer_value(x, object, figure);
    return change_number_record(object, &value);
}

static void run_valuate(Figure *figure, const int *ids, char *const *values, int count, CommandOutcome *outcome) {
    for (int i = 0; i < count; ++i) {
        FigureObject *object = find_object_by_id(figure->objects, ids[i]);
        if (!object || !values[i]) continue;
        int stored = 0;
        if (is_text_object(object)) {
            stored = change_text_content(object, values[i]);
            if (stored) invalidate_text_layout(object, figure);
        } else if (object->kind == KIND_EXPRESSION) {
            stored = store_expression_text(object, values[i]);
            if (stored) invalidate_dependants(object);
        } else if (object->kind == KIND_MCQ) {
            stored = change_mcq_config_text(object, values[i]);
        } else {
            stored = valuate_number(figure, object, values[i]);
        }
        // Only a result of exactly 1 counts as a change.
        if (stored == 1) outcome->states_changed = 1;
    }
}

int execute_object_action(const char *command, const char *arguments, Figure *figure,
                          const char *event, int *out_known) {
    // out_known starts at 1 and goes to 0 only for an unknown command, which still returns 1; 0
    // comes from a missing figure, command, event or out_known.
    if (out_known) *out_known = 1;
    if (!figure || !command || !event || !out_known) return 0;
    int code = find_object_action_command(command);
    if (code == ACTION_NONE) {
        *out_known = 0;
        return 1;
    }
    int id_count = 0, value_count = 0;
    int *ids = nullptr;
    char **values = nullptr;
    // Empty or missing arguments leave both counts at 0, so nothing below runs on any object.
    if (arguments && *arguments) parse_action_arguments(arguments, &id_count, &ids, &value_count, &values);
    // Hide, show and toggle without a fade time become their at-once codes; the offset maps each
    // of the three only while both triples keep the same order.
    if (code >= ACTION_HIDE && code <= ACTION_TOGGLE_VISIBILITY && value_count == 0)
        code += ACTION_HIDE_AT_ONCE - ACTION_HIDE;
    // Lock and unlock drop any values so that they run in the group that accepts none.
    if (code == ACTION_LOCK || code == ACTION_UNLOCK) {
        for (int i = 0; i < value_count; ++i) release_block(values[i]);
        value_count = 0;
    }

    CommandOutcome outcome = {0, 0, 0};
    if (figure->objects && id_count > 0) {
        // When a group's count rules are not met, every object is left untouched and no notice is
        // raised.
        switch (COMMAND_GROUPS[code]) {
        case GROUP_WITH_VALUES: {
            if (value_count < 1) break;
            if (code == ACTION_PULSE) {
                int period = 0, count = 0;
                // Example: values "500" and "3" give period 500 and count 3; an unreadable or
                // non-positive period falls back to 1000, and a missing or bad count to 1.
                if (!read_leading_int(values[0], &period) || period <= 0) period = 1000;
                if (value_count < 2 || !read_leading_int(values[1], &count) || count <= 0) count = 1;
                for (int i = 0; i < id_count; ++i) {
                    FigureObject *object = find_object_by_id(figure->objects, ids[i]);
                    if (object) queue_effect(figure, object, EFFECT_PULSE, period, count);
                }
                break;
            }
            int fade = read_fade_time(values, value_count);
            for (int i = 0; i < id_count; ++i) {
                FigureObject *object = find_object_by_id(figure->objects, ids[i]);
                if (object) run_visibility(figure, object, code, fade, &outcome);
            }
            break;
        }
        case GROUP_WITHOUT_VALUES:
            // Any value makes a command of this group do nothing.
            if (value_count > 0) break;
            for (int i = 0; i < id_count; ++i) {
                FigureObject *object = find_object_by_id(figure->objects, ids[i]);
                if (object) run_without_values(figure, object, code, &outcome);
            }
            break;
        case GROUP_PAIRS:
            // Each id needs exactly one value; counts that differ run nothing.
            if (value_count < 1 || value_count != id_count) break;
            if (code == ACTION_LOCATE) run_locate(figure, ids, values, id_count, &outcome);
            else run_valuate(figure, ids, values, id_count, &outcome);
            break;
        default:
            break;
        }
    }
    // Freed whatever the group did; nothing after this reads the ids or values.
    free_action_arguments(&id_count, &ids, &value_count, &values);

    if (code == ACTION_PULSE || code == ACTION_UNPULSE || code == ACTION_DELETE_CONTAINER_TOKENS)
        outcome.states_changed = 0;
    // Counted apart from the notices, which a selection raises too: a script
    // the clock sets off changes the figure outside any undo step.
    if (outcome.deleted || outcome.states_changed || outcome.moved) ++figure->script_changes;
    const FigureNotifyCallbacks *notices = &figure->callbacks.notices;
    // The notices come after every object was changed, one per kind of change, in the order
    // deleted, states, moved.
    if (outcome.deleted && notices->objects_deleted) notices->objects_deleted(figure);
    if (outcome.states_changed && notices->states_changed) notices->states_changed(figure);
    if (outcome.moved && notices->objects_moved) notices->objects_moved(figure);
    // Queued deletions run last, after the notices; inside an evaluation the flush keeps them for
    // a later call.
    flush_deferred_token_deletions(figure);
    return 1;
}

// ---------------------------------------------------------------------------
// Choose tools.

int can_choose_any(Figure *figure, FigureObject *object) { return figure && object ? 1 : 0; }

int can_choose_movable(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    // Decided by the kind's behaviour alone, not by the object's state.
    return kind_has_behaviour(object->kind, KIND_CHOSEN_AS_MOVABLE);
}

int can_choose_animatable(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    // An object already animated stays choosable even when is_object_animatable refuses it.
    return (object->flags & STATE_ANIMATED) || is_object_animatable(figure, object) ? 1 : 0;
}

int can_choose_timer(Figure *figure, FigureObject *object) {
    // Only a free symbolic number whose name is exactly "timer".
    if (!figure || !object || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return 0;
    const char *name = get_symbolic_number_name(object);
    return name && strcmp(name, "timer") == 0 ? 1 : 0;
}

int can_choose_lockable(Figure *figure, FigureObject *object) {
    // Every kind but an edge of a polygon.
    return figure && object && object->kind != KIND_LINE_EDGE_OF_POLYGON ? 1 : 0;
}

// An object with a NumberValue: numbers, sliders, text zones that show one.
static int carries_number(FigureObject *object) { return get_number_data(object) != nullptr; }

int can_choose_valuable(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    if (is_free_number(object) || object->kind == KIND_EXPRESSION) return 1;
    if (kind_has_behaviour(object->kind, KIND_VALUE_BOX)) return 1;
    // A glued text takes the value as its label's text, unless it shows a
    // number or an expression (a slider's label shows its value).
    if (object->kind != KIND_TEXT_GLUE) return 0;
    // Only a glued text with exactly one parent is looked at further.
    if (object->parent_count != 1 || !object->parents || !object->parents[0]) return 0;
    FigureObject *parent = object->parents[0];
    if (parent->kind == KIND_EXPRESSION) return 0;
    // Example: a glue on a slider is valuable, a glue on another number carrier is not, and a glue
    // on a plain text is.
    return !carries_number(parent) || parent->kind == KIND_SLIDER ? 1 : 0;
}

int can_choose_incrementable(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    return object->kind == KIND_NUMBER_FREE || object->kind == KIND_NUMBER_FREE_SYMBOLIC ? 1 : 0;
}

int can_choose_pulsable(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    if (object->kind == KIND_SLIDER || object->kind == KIND_TEXT_FREE_TEXT_ZONE) return 1;
    // Sliders and free text zones are pulsable, any other number carrier is not, and every other
    // object is.
    return carries_number(object) ? 0 : 1;
}

int can_choose_container(Figure *figure, FigureObject *object) {
    return figure && object && object->kind == KIND_CONTAINER ? 1 : 0;
}

typedef int (*ChooseFilter)(Figure *figure, FigureObject *object);

// Indexed by tool code 4..13; other tools take any.
static const ChooseFilter CHOOSE_FILTERS[] = {
    can_choose_any,         can_choose_animatable, can_choose_timer,        can_choose_lockable,
    can_choose_lockable,    can_choose_movable,    can_choose_valuable,     can_choose_incrementable,
    can_choose_pulsable,    can_choose_container,
};


static ChooseFilter choose_filter_of(const Figure *figure) {
    int tool = figure->current_tool;
    // A tool outside the choose range filters nothing.
    if (tool < TOOL_CHOOSE_FIRST || tool > TOOL_CHOOSE_LAST) return can_choose_any;
    return CHOOSE_FILTERS[tool - TOOL_CHOOSE_FIRST];
}

int preselect_action_arguments(const char *arguments, Figure *figure) {
    if (!figure || !figure->objects) return 0;
    // Un-chooses from the top and stops as soon as the chosen counter reaches 0, so a figure with
    // nothing chosen takes no step.
    for (FigureObject *object = figure->objects->first; object && figure->counters[COUNT_CHOSEN] != 0;
         object = object->next)
        set_object_chosen(figure, object, 0);
    // With no arguments the call only clears the choice.
    if (!arguments || !*arguments) return 1;
    ChooseFilter filter = choose_filter_of(figure);
    int id_count = 0, value_count = 0;
    int *ids = nullptr;
    char **values = nullptr;
    parse_action_arguments(arguments, &id_count, &ids, &value_count, &values);
    // Values in the arguments are parsed but not used; each id naming an object that passes the
    // tool's filter is chosen.
    for (int i = 0; i < id_count; ++i) {
        FigureObject *object = find_object_by_id(figure->objects, ids[i]);
        if (object && filter(figure, object)) set_object_chosen(figure, object, 1);
    }
    free_action_arguments(&id_count, &ids, &value_count, &values);
    return 1;
}

// Appends "x,y" (or nothing) for the movable tool.
static int append_location(StringBuffer *value, FigureObject *object) {
    Point2D position = {0, 0};
    int known = 0;
    // The first of point position, box corner, text position or model position that applies gives
    // the location.
    if (is_point_object(object)) known = query_point_position(object, &position);
    else if (Point2D *box = box_position_of(object)) known = (position = *box, 1);
    else if (is_text_object(object)) known = query_text_position(object, &position);
    else if (object->kind == KIND_MODEL3_FREE) known = query_model3_position(object, &position);
    // An unknown position appends nothing and still succeeds, so the object keeps its reference
    // with an empty value.
    if (known != 1) return 1;
    char x[FIGURE_NUMBER_SIZE], y[FIGURE_NUMBER_SIZE];
    format_figure_value_text(position.x, x, nullptr);
    format_figure_value_text(position.y, y, nullptr);
    return append_to_string_buffer(x, value) && append_char_to_string_buffer(',', value) &&
           append_to_string_buffer(y, value);
}

// Appends the value text of the valuable tool.
static int append_value(StringBuffer *value, FigureObject *object) {
    char *text = nullptr;
    int ok = 1;
    if (is_text_object(object)) {
        TextData *data = get_text_data(object);
        // Text objects give their markup, or an empty value when there is none.
        return append_to_string_buffer(data->markup ? data->markup : "", value);
    }
    if (object->kind == KIND_EXPRESSION) {
        if (read_expression_text(object, &text) == 1 && text) ok = append_to_string_buffer(text, value);
        release_block(text);
        return ok;
    }
    if (object->kind == KIND_MCQ) {
        if (read_mcq_config_text(object, &text) == 1 && text) ok = append_to_string_buffer(text, value);
        release_block(text);
        return ok;
    }
    if (!carries_number(object)) return 1;
    NumberValue number;
    // When the query fails, the stored record is used as it is.
    if (!query_number_record(object, &number)) copy_number_value(get_number_data(object), &number);
    char digits[FIGURE_NUMBER_SIZE], suffix[UNIT_SUFFIX_SIZE];
    format_figure_value_text(number.value, digits, nullptr);
    format_unit_suffix(suffix, &number);
    ok = append_to_string_buffer(digits, value);
    // The unit suffix follows the digits after a comma only when it is not empty: digits D with
    // suffix S give "D,S".
    if (ok && suffix[0]) ok = append_char_to_string_buffer(',', value) && append_to_string_buffer(suffix, value);
    return ok;
}

int build_action_argument_list(char **out_text, Figure *figure) {
    if (out_text) *out_text = nullptr;
    if (!out_text || !figure || !figure->objects) return 0;
    ChooseFilter filter = choose_filter_of(figure);
    const int tool = figure->current_tool;
    StringBuffer references, values, one;
    zero_block(sizeof references, &references);
    zero_block(sizeof values, &values);
    zero_block(sizeof one, &one);
    // chosen counts the objects listed so far and decides whether a separator comes first.
    int ok = 1, chosen = 0;
    for (FigureObject *object = figure->objects->first; ok && object; object = object->next) {
        if (!(object->flags & STATE_CHOSEN) || !filter(figure, object)) continue;
        // An object still without an id is given one; when that fails, the whole list fails.
        if (!object->id && !object_id(figure->objects, object)) {
            ok = 0;
            break;
        }
        char item[24];
        // Example: ids 4 then 7 give "$4" and ",$7"; 24 bytes hold a comma, the dollar sign and
        // any int.
        format_c_locale(item, sizeof item, "%s$%d", chosen ? "," : "", object->id);
        ok = append_to_string_buffer(item, &references);
        if (ok && (tool == TOOL_MOVABLE_CHOOSE || tool == TOOL_VALUABLE_CHOOSE)) {
            // one is reused for each object and emptied before its value is built.
            assign_string_buffer(&one, "");
            ok = tool == TOOL_MOVABLE_CHOOSE ? append_location(&one, object) : append_value(&one, object);
            char *escaped = nullptr;
            if (ok) ok = escape_action_argument(&escaped, one.data ? one.data : "");
            // Each value is escaped and then quoted: with values A and B, ids 4 and 7 give
            // $4,$7,"A","B" once joined below.
            if (ok)
                ok = (!chosen || append_char_to_string_buffer(',', &values)) &&
                     append_char_to_string_buffer('"', &values) &&
                     append_to_string_buffer(escaped ? escaped : "", &values) &&
                     append_char_to_string_buffer('"', &values);
            release_block(escaped);
        }
        ++chosen;
    }
    // Nothing chosen leaves out_text null and still returns ok.
    if (ok && chosen) {
        if (values.data && values.length > 0)
            ok = append_char_to_string_buffer(',', &references) && append_to_string_buffer(values.data, &references);
        if (ok) {
            *out_text = references.data;
            references.data = nullptr;
        }
    }
    free_string_buffer(&references);
    free_string_buffer(&values);
    free_string_buffer(&one);
    return ok;
}
