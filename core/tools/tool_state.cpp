// The tool state record (see tool_state.h): its lists and the pick counter
// they keep, hint and feedback, the point and part picks that the family
// handlers share, the companions of candidates, and undo and commit.
#include "core/tools/tool_state.h"

#include "core/geometry/lines.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/solid_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/graph_walk.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/base/object_record.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_objects.h"
#include "core/objects/object_property_texts.h"
#include "core/model/picking.h"
#include "core/tools/construction_tools.h"
#include "core/base/tool_ids.h"
#include "core/base/figure_records.h"
#include "core/base/pointer_records.h"

#include <math.h>
#include <string.h>

// A point this close to the snapped position sits on it.
static const double SNAPPED_POINT_TOLERANCE = 1e-9;

// ---------------------------------------------------------------------------
// Lists.

static ToolObjectList *get_tool_list(ToolState *state, int list) {
    switch (list) {
    case TOOL_LIST_PICKED: return &state->picked;
    case TOOL_LIST_AUXILIARY: return &state->auxiliary;
    case TOOL_LIST_CANDIDATES: return &state->candidates;
    case TOOL_LIST_MACRO_INPUTS: return &state->macro_inputs;
    case TOOL_LIST_MACRO_OUTPUTS: return &state->macro_outputs;
    default: return nullptr;
    }
}

static int append_entry(ToolObjectList *list, FigureObject *object) {
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * (size_t)(list->count + 1), list->objects));
    if (!grown) return 0;
    grown[list->count++] = object;
    list->objects = grown;
    return 1;
}

static int find_entry(const ToolObjectList *list, const FigureObject *object) {
    return find_tool_list_entry(list, object);
}

static void remove_entry_at(ToolObjectList *list, int index) {
    for (int i = index + 1; i < list->count; ++i) list->objects[i - 1] = list->objects[i];
    if (--list->count == 0) {
        release_block(list->objects);
        list->objects = nullptr;
    }
}

static void free_entries(ToolObjectList *list) {
    release_block(list->objects);
    list->objects = nullptr;
    list->count = 0;
}

static int copy_entries(const ToolObjectList *source, ToolObjectList *target) {
    free_entries(target);
    for (int i = 0; i < source->count; ++i)
        if (!append_entry(target, source->objects[i])) return 0;
    return 1;
}

// A counted entry adds a reference; an uncounted one marks an existing
// object as such. An object the record already holds keeps its references:
// entering it once more uncounted must not make it look like an existing
// object, which would leave it in the figure after the construction ends.
static void count_entry(FigureObject *object, int with_count) {
    if (with_count)
        ++object->tool_use_count;
    else if (object->tool_use_count < 0)
        object->tool_use_count = 0;
}

// A new object the figure could not set up (memory ran out) stays in the
// lists, where the handlers still name it, until the next commit, which then
// takes the whole construction away instead of committing it.
static void announce_created(ToolState *state, FigureObject *object, int with_count) {
    if (with_count && object->tool_use_count == 1 && state->callbacks.created &&
        state->callbacks.created(object, state->callbacks.figure) < 0)
        state->set_up_failed = 1;
}

int tool_list_contains(ToolState *state, int list, const FigureObject *object) {
    if (!state || !object) return 0;
    if (list == TOOL_LIST_HOVERED) return state->hovered == object ? 1 : 0;
    ToolObjectList *entries = get_tool_list(state, list);
    return entries && find_entry(entries, object) >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Deleting the record's own objects.

static void purge_entries(ToolObjectList *list, const FigureObject *object) {
    for (int i = list->count - 1; i >= 0; --i)
        if (list->objects[i] == object) remove_entry_at(list, i);
}

int forget_tool_object(ToolState *state, FigureObject *object) {
    if (!state || !object) return 0;
    int found = is_tool_object(state, object, 0);
    purge_entries(&state->deferred, object);
    if (state->hovered == object) state->hovered = nullptr;
    for (int i = state->kept_position_count - 1; i >= 0; --i)
        if (state->kept_positions[i].point == object)
            state->kept_positions[i] = state->kept_positions[--state->kept_position_count];
    purge_entries(&state->picked, object);
    purge_entries(&state->auxiliary, object);
    purge_entries(&state->candidates, object);
    if (state->hint_object == object) {
        state->hint_object = nullptr;
        state->hint_object_is_new = 0;
    }
    return found;
}

// Each object of the cascade leaves the lists before the figure hears of it
// and before its memory goes.
static int tool_deletion_handler(FigureObject *object, void *user_data) {
    ToolState *state = static_cast<ToolState *>(user_data);
    forget_tool_object(state, object);
    purge_entries(&state->macro_inputs, object);
    purge_entries(&state->macro_outputs, object);
    if (state->callbacks.deleted) state->callbacks.deleted(object, state->callbacks.figure);
    return 1;
}

int delete_tool_object(ToolState *state, FigureObject *object) {
    if (!state || !object) return 0;
    // An object already leaving the list (a cascade in progress) is that
    // cascade's to free.
    if (object->owner != state->objects) {
        forget_tool_object(state, object);
        return 0;
    }
    if (state->outside_deletion > 0) {
        // Held by the deferred list meanwhile: still the tool's, never picked.
        if (find_entry(&state->deferred, object) < 0 && append_entry(&state->deferred, object))
            object->tool_use_count = 1;
        return 0;
    }
    ++state->deleting;
    delete_object(state->objects, state, tool_deletion_handler, &object);
    --state->deleting;
    return 1;
}

// Each deletion may take later entries along, which then leave the list
// through the handler.
int delete_deferred_tool_objects(ToolState *state) {
    if (!state || state->outside_deletion > 0 || state->deleting > 0) return 0;
    while (state->deferred.count > 0) {
        FigureObject *object = state->deferred.objects[state->deferred.count - 1];
        remove_entry_at(&state->deferred, state->deferred.count - 1);
        object->tool_use_count = 0;
        delete_tool_object(state, object);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Pop and the operations built on it.

static void release_kept_positions(ToolState *state) {
    release_block(state->kept_positions);
    state->kept_positions = nullptr;
    state->kept_position_count = 0;
}

// A point built on the redefined one that the preview makes defined takes a
// position there, and an undefined point keeps its last one: without the
// positions from before, dropping the preview would leave such a point
// elsewhere than it was (and than the saved figure says).
static void keep_dependent_positions(ToolState *state, FigureObject *object) {
    release_kept_positions(state);
    int count = 0;
    FigureObject **points = nullptr;
    if (!collect_dependent_points(state->callbacks.figure, object, &count, &points)) return;
    ToolKeptPosition *kept =
        static_cast<ToolKeptPosition *>(allocate_block(sizeof(ToolKeptPosition) * (size_t)count));
    int kept_count = 0;
    for (int i = 0; kept && i < count; ++i) {
        const Point2D *at = points[i] != object ? get_point_coords(points[i]) : nullptr;
        if (at) kept[kept_count++] = ToolKeptPosition{points[i], *at};
    }
    release_block(points);
    state->kept_positions = kept;
    state->kept_position_count = kept ? kept_count : 0;
}

static void put_back_kept_positions(ToolState *state) {
    for (int i = 0; i < state->kept_position_count; ++i)
        if (Point2D *at = get_point_coords(state->kept_positions[i].point)) *at = state->kept_positions[i].at;
    release_kept_positions(state);
}

int set_redefinition_alias(ToolState *state, FigureObject *object, FigureObject *alias) {
    if (!state || !object) return 0;
    if (object->alias == alias) return 1;
    // Evaluating through an alias overwrites the point's own coordinates,
    // which are all a free point has: they are kept aside meanwhile.
    Point2D *at = get_point_coords(object);
    if (!object->alias && alias) {
        state->redefined_position_saved = at ? 1 : 0;
        if (at) state->redefined_position = *at;
        keep_dependent_positions(state, object);
    }
    object->alias = alias;
    if (!alias && state->redefined_position_saved) {
        if (at) *at = state->redefined_position;
        state->redefined_position_saved = 0;
    }
    if (!alias) put_back_kept_positions(state);
    invalidate_dependants(object);
    evaluate_object(object);
    return 1;
}

int pop_tool_list(ToolState *state, int list, int release) {
    if (!state) return 0;
    FigureObject *object = nullptr;
    if (list == TOOL_LIST_HOVERED) {
        object = state->hovered;
        state->hovered = nullptr;
    } else {
        ToolObjectList *entries = get_tool_list(state, list);
        if (!entries || entries->count == 0) return 0;
        object = entries->objects[entries->count - 1];
        remove_entry_at(entries, entries->count - 1);
    }
    if (!object) return 0;

    if (object->alias) set_redefinition_alias(state, object, nullptr);

    // The parents are read before a deletion clears them.
    FigureObject *inline_parents[4];
    FigureObject **parents = nullptr;
    int parent_count = 0;
    if (list != TOOL_LIST_AUXILIARY && state->auxiliary.count > 0 && object->parent_count > 0) {
        parent_count = object->parent_count;
        parents = parent_count <= 4 ? inline_parents
                                    : static_cast<FigureObject **>(
                                          allocate_block(sizeof(FigureObject *) * (size_t)parent_count));
        if (parents)
            memcpy(parents, object->parents, sizeof(FigureObject *) * (size_t)parent_count);
        else
            parent_count = 0;
    }

    if (!release || object->tool_use_count <= 0) {
        object->tool_use_count = 0;
    } else if (object->tool_use_count == 1) {
        object->tool_use_count = 0;
        delete_tool_object(state, object);
    } else {
        --object->tool_use_count;
    }

    for (int i = parent_count - 1; i >= 0; --i) {
        FigureObject *parent = parents[i];
        // The invariant that lists hold only live objects makes the lookup safe.
        if (!parent || find_entry(&state->auxiliary, parent) < 0) continue;
        if (!release || parent->dependant_count == 0)
            remove_from_tool_list(state, parent, TOOL_LIST_AUXILIARY, release);
    }
    if (parents && parents != inline_parents) release_block(parents);
    return 1;
}

int remove_from_tool_list(ToolState *state, FigureObject *object, int list, int release) {
    if (!state || !object) return 0;
    if (list == TOOL_LIST_HOVERED) return state->hovered == object ? pop_tool_list(state, list, release) : 0;
    ToolObjectList *entries = get_tool_list(state, list);
    if (!entries) return 0;
    int index = find_entry(entries, object);
    if (index < 0) return 0;
    for (int i = index + 1; i < entries->count; ++i) entries->objects[i - 1] = entries->objects[i];
    entries->objects[entries->count - 1] = object;
    return pop_tool_list(state, list, release);
}

int clear_tool_list(int list, ToolState *state, int release) {
    if (!state || list < TOOL_LIST_HOVERED || list > TOOL_LIST_CANDIDATES) return 0;
    if (list == TOOL_LIST_HOVERED) return pop_tool_list(state, list, release) || 1;
    while (pop_tool_list(state, list, release)) {
    }
    return 1;
}

int set_tool_hovered(ToolState *state, FigureObject *object, int with_count) {
    if (!state) return 0;
    if (object && object == state->hovered) return 1;
    // An object the tool made and holds may be found again (an edge kept as
    // the parent of the hovered crossing, a point already picked): releasing
    // the hovered object lets go of such parents, which must not take the new
    // one with them. It is held meanwhile, and that hold stays the hovered
    // entry's count: the hover moving on releases one count, which must not
    // be the one of another list that still holds the object.
    const int held = object && object->tool_use_count > 0;
    if (held) ++object->tool_use_count;
    pop_tool_list(state, TOOL_LIST_HOVERED, 1);
    if (!object) return 1;
    state->hovered = object;
    if (held) return 1;
    count_entry(object, with_count);
    announce_created(state, object, with_count);
    return 1;
}

int add_tool_candidate(FigureObject *object, ToolState *state, int with_count) {
    if (!object || !state) return 0;
    if (!append_entry(&state->candidates, object)) {
        // A new object (the last of the list) that the list of candidates
        // cannot take for memory would stay in the figure with no layer, no
        // style and no undo: it goes.
        if (with_count && object->tool_use_count <= 0 && object == state->objects->last)
            delete_tool_object(state, object);
        return 0;
    }
    count_entry(object, with_count);
    announce_created(state, object, with_count);
    return 1;
}

int add_preview_point(ToolState *state, FigureObject *point) {
    if (!state || !point) return 0;
    // Refused, the last of the list is deleted there already; one with a
    // curve built through it after it is not.
    const int unheld = point->tool_use_count <= 0;
    const int last = point == state->objects->last;
    if (!add_tool_candidate(point, state, 1)) {
        if (unheld && !last) delete_tool_object(state, point);
        return 0;
    }
    if (state->callbacks.preview) state->callbacks.preview(point, state->callbacks.figure);
    return 1;
}

int add_to_tool_list(ToolState *state, int list, FigureObject *object, int with_count) {
    if (!state || !object) return 0;
    if (list == TOOL_LIST_HOVERED) {
        if (state->hovered != object) pop_tool_list(state, TOOL_LIST_HOVERED, 1);
        state->hovered = object;
    } else {
        if (list > TOOL_LIST_CANDIDATES) return 0;
        ToolObjectList *entries = get_tool_list(state, list);
        if (!entries || !append_entry(entries, object)) return 0;
    }
    count_entry(object, with_count);
    return 1;
}

int move_hovered_to_tool_list(ToolState *state, int list) {
    if (!state || !state->hovered) return 0;
    if (list == TOOL_LIST_HOVERED) return 1;
    ToolObjectList *entries = get_tool_list(state, list);
    if (!entries || !append_entry(entries, state->hovered)) return 0;
    // Taken out of the slot directly: the counter moves with the object and
    // its parents stay in the auxiliary list.
    state->hovered = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Hint.

int clear_tool_hint(ToolState *state) {
    if (!state) return 0;
    free_and_clear(&state->hint_key);
    free_and_clear(&state->hint_variable);
    state->hint_object = nullptr;
    state->hint_object_is_new = 0;
    return 1;
}

int set_tool_hint(ToolState *state, FigureObject *object, const char *key) {
    if (!state) return 0;
    free_and_clear(&state->hint_key);
    state->hint_object = nullptr;
    state->hint_object_is_new = 0;
    if (key && !store_string_copy(key, &state->hint_key)) return 0;
    state->hint_object = object;
    state->hint_object_is_new = is_tool_made(object);
    return 1;
}

int get_tool_hint(ToolHint *out_hint, ToolState *state) {
    if (!out_hint) return 0;
    zero_block(sizeof *out_hint, out_hint);
    if (!state) return 0;
    if (state->hint_key) out_hint->key = duplicate_text(state->hint_key);
    if (state->hint_variable) out_hint->variable = duplicate_text(state->hint_variable);
    out_hint->object = state->hint_object;
    out_hint->object_is_new = state->hint_object_is_new;
    return 1;
}

int free_tool_hint(ToolHint *hint) {
    if (!hint) return 0;
    release_block(hint->key);
    release_block(hint->variable);
    zero_block(sizeof *hint, hint);
    return 1;
}

// ---------------------------------------------------------------------------
// Queries.

int get_object_count(ObjectList *list) { return list ? list->count : -1; }

int is_redefinition_target(ToolState *state, FigureObject *object) {
    if (!state || !object) return 0;
    return state->family == TOOL_FAMILY_REDEFINITION && state->step == TOOL_STEP_COMPLETE &&
                   state->picked.count == 1 && state->hovered != state->picked.objects[0] &&
                   state->hovered == object
               ? 1
               : 0;
}

int get_tool_pick_feedback(ToolState *state) {
    if (!state) return 0;
    if (state->family == TOOL_FAMILY_FREE_NET || state->family == TOOL_FAMILY_FREE_NET_ONE_CLICK)
        return state->hovered ? 1 : 0;
    if (state->hovered)
        return is_tool_made(state->hovered) && state->hovered->kind != KIND_LINE_EDGE_OF_POLYGON ? 2 : 1;
    if (!state->candidates.objects) return 0;
    for (int i = 0; i < state->candidates.count; ++i)
        if (is_tool_made(state->candidates.objects[i])) return 2;
    return 1;
}

// ---------------------------------------------------------------------------
// Lifecycle.

ToolState *create_tool_state(ObjectList *list) {
    if (!list) return nullptr;
    ToolState *state = static_cast<ToolState *>(alloc_zeroed_block(sizeof(ToolState)));
    if (state) state->objects = list;
    return state;
}

int apply_pending_media(ToolState *state) {
    if (!state) return 0;
    if ((state->family != TOOL_FAMILY_MEDIA && state->family != TOOL_FAMILY_MODEL3) || !state->pending_media_file)
        return 1;
    for (int i = 0; i < state->candidates.count; ++i) {
        FigureObject *object = state->candidates.objects[i];
        if (is_tool_made(object)) continue;
        if (is_model3_object(object)) {
            change_model3_size(object, state->pending_media_width, state->pending_media_height);
            change_model3_scale(object, state->pending_media_scale);
            change_model3_file(object, state->pending_media_file);
        } else if (is_media_object(object)) {
            change_media_size(object, state->pending_media_width, state->pending_media_height);
            change_media_file(object, state->pending_media_file);
        } else if (is_button_object(object)) {
            change_button_icon(object, state->pending_media_file);
        }
    }
    free_and_clear(&state->pending_media_file);
    state->pending_media_width = state->pending_media_height = state->pending_media_scale = 0.0;
    return 1;
}

int reset_tool_state(ToolState *state) {
    if (!state) return 0;
    // The deletion notice of an object the record deletes itself lands here;
    // the record is already taking itself apart.
    if (state->deleting > 0) return 1;
    delete_deferred_tool_objects(state);
    apply_pending_media(state);
    // The hovered object and the candidates go first: they may be built on
    // auxiliary edges, whose deletion would otherwise take them along while
    // the lists still name them.
    pop_tool_list(state, TOOL_LIST_HOVERED, 1);
    clear_tool_list(TOOL_LIST_CANDIDATES, state, 1);
    clear_tool_list(TOOL_LIST_PICKED, state, 1);
    clear_tool_list(TOOL_LIST_AUXILIARY, state, 1);
    state->pointer = Point2D{0.0, 0.0};
    state->position_valid = 0;
    state->preview_point_placed = 0;
    state->preview_point = Point2D{0.0, 0.0};
    state->intersection_pair = 0;
    state->net_one_click = 0;
    zero_block(sizeof state->instrument, &state->instrument);
    free_and_clear(&state->pending_media_file);
    state->pending_media_width = state->pending_media_height = state->pending_media_scale = 0.0;
    clear_tool_hint(state);
    state->step = TOOL_STEP_IDLE;
    state->set_up_failed = 0;
    delete_deferred_tool_objects(state);
    return 1;
}

int reset_tool_state_during_deletion(ToolState *state) {
    if (!state) return 0;
    ++state->outside_deletion;
    int done = reset_tool_state(state);
    --state->outside_deletion;
    return done;
}

int free_tool_state(ToolState **state_address) {
    if (!state_address) return 0;
    ToolState *state = *state_address;
    if (!state) return 1;
    free_entries(&state->macro_inputs);
    free_entries(&state->macro_outputs);
    reset_tool_state(state);
    free_entries(&state->picked);
    free_entries(&state->auxiliary);
    free_entries(&state->candidates);
    free_entries(&state->deferred);
    release_kept_positions(state);
    release_block(state);
    *state_address = nullptr;
    return 1;
}

int set_tool_state_callbacks(const ToolCallbacks *callbacks, ToolState *state) {
    if (!callbacks || !state) return 0;
    state->callbacks = *callbacks;
    return 1;
}

static int copy_picks_to_saved_list(ToolState *state) {
    if (state->family == TOOL_FAMILY_MACRO_INPUTS) return copy_entries(&state->picked, &state->macro_inputs);
    if (state->family == TOOL_FAMILY_MACRO_OUTPUTS) return copy_entries(&state->picked, &state->macro_outputs);
    return 1;
}

int set_tool_family(ToolState *state, int family) {
    if (!state || family < TOOL_FAMILY_NONE || family > TOOL_FAMILY_LAST) return 0;
    reset_tool_state(state);
    state->family = family;
    const ToolObjectList *saved = family == TOOL_FAMILY_MACRO_INPUTS    ? &state->macro_inputs
                                  : family == TOOL_FAMILY_MACRO_OUTPUTS ? &state->macro_outputs
                                                                        : nullptr;
    for (int i = 0; saved && i < saved->count; ++i)
        add_to_tool_list(state, TOOL_LIST_PICKED, saved->objects[i], 0);
    if (family == TOOL_FAMILY_MACRO_CREATION) {
        ToolEvent event;
        zero_block(sizeof event, &event);
        run_tool_machine(state->objects, state, &event);
        commit_tool_step(state->objects, nullptr, state);
        state->family = TOOL_FAMILY_NONE;
    }
    return 1;
}

int forget_macro_object(ToolState *state, FigureObject *object) {
    if (!state || !object) return 0;
    int found = 0;
    ToolObjectList *lists[2] = {&state->macro_inputs, &state->macro_outputs};
    for (ToolObjectList *list : lists) {
        int index = find_entry(list, object);
        if (index < 0) continue;
        remove_entry_at(list, index);
        found = 1;
    }
    if (!found) return 0;
    for (int i = object->parent_count - 1; i >= 0 && object->parents; --i) {
        int index = find_entry(&state->auxiliary, object->parents[i]);
        if (index >= 0) remove_from_tool_list(state, object->parents[i], TOOL_LIST_AUXILIARY, 0);
    }
    return 1;
}

int collect_tool_candidate(FigureObject *object, ToolCandidateCollector *collector) {
    if (!object || !collector || !collector->state) return 0;
    if (!add_tool_candidate(object, collector->state, 1)) return 0;
    if (is_object_defined(object))
        ++collector->defined_count;
    else
        ++collector->undefined_count;
    return 1;
}

int instantiate_macro(ObjectList *list, FigureObject *macro, FigureObject *const *inputs, int input_count,
                      ToolState *tool_state) {
    if (!list || !macro || !inputs || input_count < 1 || macro->kind != KIND_MACRO) return 0;
    const MacroData *data = get_macro_data(macro);
    if (data->final_count < 1) return 0;
    FigureObject **parents = static_cast<FigureObject **>(
        allocate_block(sizeof(FigureObject *) * (size_t)(input_count + 1)));
    FigureObject **made = static_cast<FigureObject **>(
        alloc_zeroed_block(sizeof(FigureObject *) * (size_t)data->final_count));
    int built = parents && made;
    if (built) {
        parents[0] = macro;
        memcpy(parents + 1, inputs, sizeof(FigureObject *) * (size_t)input_count);
    }
    int final_count = data->final_count;
    for (int j = 0; built && j < final_count; ++j) {
        int before = list->count;
        FigureObject *output = create_macro_instance(list, input_count + 1, parents, j);
        if (!output) built = 0;
        else if (list->count != before) made[j] = output;
    }
    ToolCandidateCollector collector = {tool_state, 0, 0};
    for (int j = 0; made && j < final_count; ++j) {
        if (!made[j]) continue;
        if (built)
            collect_tool_candidate(made[j], &collector);
        else
            discard_builder_object(list, made[j]);
    }
    release_block(parents);
    release_block(made);
    return built;
}

// ---------------------------------------------------------------------------
// Picks.

int is_point_within(double distance, FigureObject *point, const ToolEvent *event) {
    if (!(distance > 0.0) || !point || !event || !is_point_object(point) || !is_object_defined(point)) return 0;
    const Point2D *coords = get_point_coords(point);
    if (!coords) return 0;
    double dx = coords->x - event->position.x;
    double dy = coords->y - event->position.y;
    return dx * dx + dy * dy <= distance * distance ? 1 : 0;
}

// Drops an object a builder made for a pick that was not taken; it was never
// announced to the figure.
static void discard_if_new(ObjectList *list, FigureObject *object, int is_new) {
    if (object && is_new) discard_builder_object(list, object);
}

static int find_part_in_pick_box(const ToolEvent *event, FigureObject *object, PickPart *out_part) {
    Box2D box;
    if (!make_pick_box(&box, &event->position)) return 0;
    return pick_object_part(&box, out_part, object);
}

FigureObject *pick_polygon_edge(const ToolEvent *event, FigureObject *polygon, ObjectList *list) {
    if (!event || !polygon || !list || !is_polygon_object(polygon)) return nullptr;
    PickPart part;
    if (!find_part_in_pick_box(event, polygon, &part) || part.code != PART_POLYGON_EDGE) return nullptr;
    int before = list->count;
    FigureObject *edge = create_polygon_edge(list, polygon, part.index);
    if (edge && !is_object_defined(edge)) {
        discard_if_new(list, edge, list->count != before);
        return nullptr;
    }
    return edge;
}

FigureObject *pick_object_vertex(ObjectList *list, const ToolEvent *event, FigureObject *object) {
    if (!list || !event || !object) return nullptr;
    PickPart part;
    if (!find_part_in_pick_box(event, object, &part)) return nullptr;
    int before = list->count;
    FigureObject *vertex = nullptr;
    if (part.code == PART_LINE_END && is_straight_kind(object->kind)) {
        LineType type = LINE_TYPE_LINE;
        if (read_line_points(object, nullptr, nullptr, &type) == 1 &&
            (type == LINE_TYPE_SEGMENT || (type == LINE_TYPE_RAY && part.index == 0)))
            vertex = create_line_endpoint(list, object, part.index);
    } else if (part.code == PART_POLYGON_VERTEX && is_polygon_object(object)) {
        vertex = create_polygon_vertex(list, object, part.index);
    } else if (part.code == PART_ARC_END && is_arc_object(object)) {
        vertex = create_arc_endpoint(list, object, part.index);
    } else if (part.code == PART_SECTOR_POINT && is_circlesector_object(object)) {
        vertex = create_circle_sector_vertex(list, object, part.index);
    }
    if (vertex && list->count != before && !is_object_defined(vertex)) {
        discard_builder_object(list, vertex);
        return nullptr;
    }
    return vertex;
}

FigureObject *pick_tool_segment(ObjectList **list_address, const ToolEvent *event, int sources, int *out_created) {
    if (out_created) *out_created = 0;
    if (!list_address || !*list_address || !event) return nullptr;
    ObjectList *list = *list_address;
    if (sources & SEGMENT_SOURCE_SEGMENT)
        for (int i = 0; i < event->pick_count; ++i) {
            FigureObject *object = event->picks[i];
            if (!is_tool_made(object) && is_segment_object(object)) return object;
        }
    if (sources & SEGMENT_SOURCE_POLYGON_EDGE)
        for (int i = 0; i < event->pick_count; ++i) {
            FigureObject *object = event->picks[i];
            if (is_tool_made(object) || !is_polygon_object(object)) continue;
            int before = list->count;
            FigureObject *edge = pick_polygon_edge(event, object, list);
            if (!edge) continue;
            if (out_created) *out_created = list->count != before;
            return edge;
        }
    return nullptr;
}

static int is_existing(const FigureObject *object) { return object && object->tool_use_count < 1; }

static FigureObject *pick_existing_point(const ToolEvent *event) {
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < event->pick_count; ++i) {
            FigureObject *object = event->picks[i];
            if (!is_existing(object) || !is_point_object(object)) continue;
            if (pass == 0 && object->kind != KIND_POINT_ON) continue;
            if (pass == 1 && object->kind != KIND_POINT_FREE) continue;
            return object;
        }
    return nullptr;
}

static FigureObject *pick_vertex_point(ObjectList *list, const ToolEvent *event, int *out_created) {
    for (int i = 0; i < event->pick_count; ++i) {
        FigureObject *object = event->picks[i];
        if (!is_existing(object)) continue;
        int before = list->count;
        FigureObject *vertex = pick_object_vertex(list, event, object);
        if (vertex && is_object_defined(vertex)) {
            *out_created = list->count != before;
            return vertex;
        }
    }
    return nullptr;
}

// The crossing of two listed objects, retried on the polygon edges under the
// pointer in place of polygons; edges made for a taken crossing join the
// auxiliary list.
static FigureObject *pick_crossing(ToolState *state, const ToolEvent *event, FigureObject *a, FigureObject *b,
                                   int sources, int *out_created) {
    ObjectList *list = state->objects;
    int before = list->count;
    FigureObject *point = create_intersection_point(list, a, b, &event->position);
    int is_new = list->count != before;
    int polygons = is_polygon_object(a) || is_polygon_object(b);
    if (point && is_point_within(TOOL_PICK_DISTANCE, point, event) &&
        (!is_new || (sources & POINT_SOURCE_NEW_INTERSECTION) || !polygons)) {
        *out_created = is_new;
        return point;
    }
    discard_if_new(list, point, is_new);
    if (!polygons) return nullptr;

    FigureObject *sides[2] = {a, b};
    int side_new[2] = {0, 0};
    int replaced = 0;
    for (int k = 0; k < 2; ++k) {
        if (!is_polygon_object(sides[k])) continue;
        int count = list->count;
        FigureObject *edge = pick_polygon_edge(event, sides[k], list);
        if (!edge) continue;
        side_new[k] = list->count != count;
        sides[k] = edge;
        replaced = 1;
    }
    if (replaced) {
        before = list->count;
        point = create_intersection_point(list, sides[0], sides[1], &event->position);
        is_new = list->count != before;
        if (point && is_point_within(TOOL_PICK_DISTANCE, point, event)) {
            // Both edges join the list or neither: an edge the list could not
            // take would stay in the figure as an object of its own when the
            // construction ends, so the crossing is not taken then.
            int joined[2] = {0, 0};
            int all_joined = 1;
            for (int k = 0; k < 2 && all_joined; ++k) {
                if (sides[k] == a || sides[k] == b) continue;
                if (find_entry(&state->auxiliary, sides[k]) >= 0) continue;
                joined[k] = append_entry(&state->auxiliary, sides[k]);
                all_joined = joined[k];
            }
            if (all_joined) {
                for (int k = 0; k < 2; ++k) {
                    if (!joined[k]) continue;
                    // An edge the tool already holds (hovered, say) is
                    // counted too: the crossing hangs on it, so letting go of
                    // it there must not delete it, and the crossing with it.
                    const int counted = side_new[k] || sides[k]->tool_use_count > 0;
                    count_entry(sides[k], counted);
                    announce_created(state, sides[k], counted);
                }
                *out_created = is_new;
                return point;
            }
            for (int k = 0; k < 2; ++k)
                if (joined[k]) purge_entries(&state->auxiliary, sides[k]);
        }
        discard_if_new(list, point, is_new);
    }
    for (int k = 1; k >= 0; --k) discard_if_new(list, sides[k], side_new[k]);
    return nullptr;
}

static FigureObject *pick_intersection_point(ToolState *state, const ToolEvent *event, int sources,
                                             int *out_created) {
    for (int i = 0; i < event->pick_count; ++i) {
        if (!is_existing(event->picks[i])) continue;
        for (int j = i + 1; j < event->pick_count; ++j) {
            if (!is_existing(event->picks[j])) continue;
            FigureObject *point = pick_crossing(state, event, event->picks[i], event->picks[j], sources, out_created);
            if (point) return point;
        }
    }
    return nullptr;
}

static int is_first_pass_carrier(const FigureObject *object) {
    if (object->kind == KIND_LINE_EDGE_OF_POLYGON) return 0;
    return is_segment_object(object) || object->kind == KIND_CIRCLE_ARC_BY_THREE_POINTS ||
           object->kind == KIND_CIRCLE_ARC_BUILT || object->kind == KIND_MACRO_INSTANCE_CIRCLE_ARC;
}

typedef FigureObject *(*PlacedPointBuilder)(ObjectList *list, FigureObject *carrier);
typedef int (*PointPlacer)(FigureObject *point, const Point2D *target);

// An existing point of the carrier, of the point's kind, standing where the
// new point was placed.
static FigureObject *find_placed_twin(FigureObject *carrier, FigureObject *point) {
    const Point2D *at = is_object_defined(point) ? get_point_coords(point) : nullptr;
    if (!at) return nullptr;
    for (int i = 0; i < carrier->dependant_count; ++i) {
        FigureObject *other = carrier->dependants[i];
        if (!other || other == point || other->kind != point->kind || !is_existing(other) ||
            other->parent_count < 1 || !other->parents || other->parents[0] != carrier)
            continue;
        const Point2D *there = is_object_defined(other) ? get_point_coords(other) : nullptr;
        if (there && fabs(there->x - at->x) < SNAPPED_POINT_TOLERANCE &&
            fabs(there->y - at->y) < SNAPPED_POINT_TOLERANCE)
            return other;
    }
    return nullptr;
}

static FigureObject *pick_placed_point(ObjectList *list, const ToolEvent *event, FigureObject *carrier,
                                       PlacedPointBuilder build, PointPlacer place, int *out_created) {
    int before = list->count;
    FigureObject *point = build(list, carrier);
    if (!point) return nullptr;
    int is_new = list->count != before;
    if (is_new) {
        place(point, &event->position);
        invalidate_dependants(point);
    }
    if (is_point_within(TOOL_PICK_DISTANCE, point, event)) {
        // The curve may pass nearest the pointer farther away than the pick
        // list reaches: a point standing there is not listed, and the new
        // one would lie on top of it (a double click near a curve).
        FigureObject *twin = is_new ? find_placed_twin(carrier, point) : nullptr;
        if (twin) {
            discard_builder_object(list, point);
            *out_created = 0;
            return twin;
        }
        *out_created = is_new;
        return point;
    }
    discard_if_new(list, point, is_new);
    return nullptr;
}

// The grid snap moves a free point away from the pointer, possibly onto a
// point that the pick at the pointer did not reach: that point is taken, or
// the new one would lie hidden on top of it (a polygon got a vertex twice).
static FigureObject *point_at_snapped_position(ToolState *state, const ToolEvent *event) {
    Figure *figure = state->callbacks.figure;
    if (!figure || (!figure->grid_magnetism && !(figure->pointer.modifiers & POINTER_MODIFIER_SHIFT))) return nullptr;
    PickRequest request;
    zero_block(sizeof request, &request);
    request.point = &event->position;
    request.respect_hidden = 1;
    request.mode = PICK_MODE_OUTLINE;
    int count = 0;
    FigureObject **picks = nullptr;
    if (pick_figure_objects(figure, &request, &count, &picks) != 1) return nullptr;
    FigureObject *found = nullptr;
    for (int i = 0; i < count && !found; ++i) {
        FigureObject *object = picks[i];
        // A point the tool made counts once picked: the handler refuses it,
        // or closes a polygon on it.
        if (!is_point_object(object) || !is_object_defined(object)) continue;
        if (is_tool_made(object) && !tool_list_contains(state, TOOL_LIST_PICKED, object)) continue;
        const Point2D *at = get_point_coords(object);
        if (at && fabs(at->x - event->position.x) < SNAPPED_POINT_TOLERANCE &&
            fabs(at->y - event->position.y) < SNAPPED_POINT_TOLERANCE)
            found = object;
    }
    release_block(picks);
    return found;
}

// Over the sky of the 3D view, or past the far end of the view, the page
// point under the pointer lies behind the viewer or out of sight: no point is
// made there. A text zone, drawn upright where the pointer is, keeps its
// corners.
static int is_free_point_out_of_sight(const ToolState *state) {
    Figure *figure = state->callbacks.figure;
    return figure && figure->current_tool != TOOL_TEXT_ZONE && is_pointer_page_point_unseen(figure);
}

FigureObject *pick_tool_point(ToolState *state, const ToolEvent *event, int sources, int *out_created) {
    if (out_created) *out_created = 0;
    if (!state || !event || !state->objects) return nullptr;
    int created = 0;
    ObjectList *list = state->objects;
    FigureObject *point = nullptr;
    if (sources & POINT_SOURCE_EXISTING) point = pick_existing_point(event);
    if (!point && (sources & POINT_SOURCE_VERTEX)) point = pick_vertex_point(list, event, &created);
    if (!point && (sources & POINT_SOURCE_INTERSECTION)) point = pick_intersection_point(state, event, sources, &created);
    if (!point && (sources & POINT_SOURCE_ON_OBJECT)) {
        for (int pass = 0; pass < 2 && !point; ++pass)
            for (int i = 0; i < event->pick_count && !point; ++i) {
                FigureObject *object = event->picks[i];
                if (!is_existing(object) || is_point_object(object)) continue;
                if ((pass == 0) != (is_first_pass_carrier(object) == 1)) continue;
                point = pick_placed_point(list, event, object, create_point_on_object, place_point_on_object,
                                          &created);
            }
    }
    if (!point && (sources & POINT_SOURCE_IN_REGION)) {
        for (int i = 0; i < event->pick_count && !point; ++i) {
            FigureObject *object = event->picks[i];
            if (!is_existing(object) || is_point_object(object)) continue;
            point = pick_placed_point(list, event, object, create_point_in_region, place_point_in_region, &created);
        }
    }
    if ((sources & POINT_SOURCE_FREE) && is_free_point_out_of_sight(state)) sources &= ~POINT_SOURCE_FREE;
    if (!point && (sources & POINT_SOURCE_FREE)) {
        point = point_at_snapped_position(state, event);
        // A pick the tool made, shown once more, holds a count of its own in
        // the hovered slot: letting go of the slot must leave the pick alive.
        if (point) created = is_tool_made(point);
    }
    if (!point && (sources & POINT_SOURCE_FREE)) {
        int before = list->count;
        point = create_free_point(list, event->position.x, event->position.y);
        int is_new = list->count != before;
        if (point && !is_object_defined(point)) {
            discard_if_new(list, point, is_new);
            point = nullptr;
        }
        created = point && is_new;
    }
    if (out_created) *out_created = point ? created : 0;
    return point;
}

int add_built_candidate(ToolState *state, FigureObject *object, int count_before) {
    if (!state || !object) return 0;
    if (!add_tool_candidate(object, state, state->objects->count != count_before)) return 0;
    state->step = TOOL_STEP_COMPLETE;
    return 1;
}

int drop_refused_point(ToolState *state, FigureObject *point, int created) {
    if (!state || !point || !created) return 0;
    // Held for a moment and released: the release deletes it and takes its
    // auxiliary parents out with it. The object shown so far keeps its place:
    // the handler still walks the picks, which may name it, and lets go of it
    // only when it shows the next one.
    FigureObject *shown = state->hovered;
    state->hovered = nullptr;
    set_tool_hovered(state, point, 1);
    const int result = pop_tool_list(state, TOOL_LIST_HOVERED, 1);
    state->hovered = shown;
    return result;
}

int refuse_tool_pick(ToolState *state, FigureObject **found, int *created) {
    if (!found) return 0;
    drop_refused_point(state, *found, created ? *created : 0);
    *found = nullptr;
    if (created) *created = 0;
    return 1;
}

FigureObject *pick_unpicked_tool_point(ToolState *state, const ToolEvent *event, int sources, int *out_created) {
    FigureObject *found = pick_tool_point(state, event, sources, out_created);
    if (found && tool_list_contains(state, TOOL_LIST_PICKED, found)) refuse_tool_pick(state, &found, out_created);
    return found;
}

FigureObject *pick_point_beside_picks(ToolState *state, const ToolEvent *event, int sources, int *out_created) {
    if (is_picked_point_under_pointer(state, event))
        sources &= ~(POINT_SOURCE_FREE | POINT_SOURCE_ON_OBJECT | POINT_SOURCE_IN_REGION);
    return pick_unpicked_tool_point(state, event, sources, out_created);
}

int is_picked_point_under_pointer(ToolState *state, const ToolEvent *event) {
    if (!state || !event) return 0;
    for (int i = 0; i < event->pick_count; ++i)
        if (is_point_object(event->picks[i]) && tool_list_contains(state, TOOL_LIST_PICKED, event->picks[i]))
            return 1;
    // A pick made inside a slider, a text zone or another filled box is
    // covered by it and left out of the pick list: its place tells.
    for (int i = 0; i < state->picked.count; ++i) {
        FigureObject *pick = state->picked.objects[i];
        const Point2D *at = is_point_object(pick) && is_object_defined(pick) ? get_point_coords(pick) : nullptr;
        if (at && fabs(at->x - event->position.x) <= TOOL_PICK_DISTANCE &&
            fabs(at->y - event->position.y) <= TOOL_PICK_DISTANCE)
            return 1;
    }
    return 0;
}

FigureObject *first_unpicked_tool_object(ToolState *state, const ToolEvent *event,
                                         int (*accept)(const FigureObject *)) {
    if (!state || !event || !accept) return nullptr;
    for (int i = 0; i < event->pick_count; ++i) {
        FigureObject *object = event->picks[i];
        if (accept(object) && !is_tool_made(object) && !tool_list_contains(state, TOOL_LIST_PICKED, object))
            return object;
    }
    return nullptr;
}

FigureObject *get_tool_pick(const ToolState *state, int index) {
    return state && index >= 0 && index < state->picked.count ? state->picked.objects[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Companions.

// A companion is built from a candidate the tool just made, so a missing one
// means memory ran out: the object without its vertices, ends or mark would
// be committed half made, so the next commit takes the construction back.
static void add_new_companion(ToolState *state, FigureObject *object, int before) {
    if (!object || (state->objects->count != before && !add_tool_candidate(object, state, 1)))
        state->set_up_failed = 1;
}

static void add_line_companions(ToolState *state, FigureObject *object) {
    LineType type = LINE_TYPE_LINE;
    if (read_line_points(object, nullptr, nullptr, &type) != 1 || type == LINE_TYPE_LINE) return;
    ObjectList *list = state->objects;
    for (int end = 0; end < 2; ++end) {
        if (end == 1 && type == LINE_TYPE_RAY) continue;
        if (end == 0 && object->kind == KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS) continue;
        int before = list->count;
        add_new_companion(state, create_line_endpoint(list, object, end), before);
    }
}

static void take_parent_extent(FigureObject *line) {
    int code = get_object_build_code(line);
    if (code < BUILD_LINE_BUILT_CENTRAL_SYMETRY || code > BUILD_LINE_BUILT_DILATE) return;
    if (line->parent_count < 1 || !line->parents) return;
    const LineData *source = get_line_data(line->parents[0]);
    LineData *target = get_line_data(line);
    if (source && target) copy_line_extent(source, target);
}

// The faces a polyhedron has once it stands, whatever its state when the
// tool makes it: a prism of height 0 is flat, with its two base faces only,
// and a solid that is not there yet (a regular polyhedron on two points on
// one place) has none; both get every face back later, and their facets.
static int standing_face_count(FigureObject *solid) {
    static const int REGULAR_FACES[] = {4, 6, 8, 12, 20};  // tetrahedron .. icosahedron
    int faces = 0;
    get_polyhedron_face_count(solid, &faces);
    const PrismData *prism = get_prism_data(solid);
    const PyramidData *pyramid = get_pyramid_data(solid);
    const SolidBase *base = prism ? &prism->base : pyramid ? &pyramid->base : nullptr;
    int type = 0;
    if (base && base->vertices && base->count >= 3)
        faces = base->count + (prism ? 2 : 1);
    else if (!prism && !pyramid && read_polyhedron_type(solid, &type) && check_regular_polyhedron_type(type))
        faces = REGULAR_FACES[type - SOLID_TETRAHEDRON];
    return faces;
}

int add_candidate_companions(ToolState *state) {
    if (!state) return -1;
    if (state->candidates.count == 0) return 0;
    ObjectList *list = state->objects;
    int count = state->candidates.count;
    for (int i = 0; i < count && i < state->candidates.count; ++i) {
        FigureObject *object = state->candidates.objects[i];
        int kind = object->kind;
        if (kind == KIND_LINE_BUILT || kind == KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS ||
            kind == KIND_LINE_VECTOR_BUILT) {
            add_line_companions(state, object);
            if (kind == KIND_LINE_BUILT && is_tool_made(object)) take_parent_extent(object);
        } else if (kind == KIND_CIRCLE_ARC_BUILT) {
            for (int end = 0; end < 2; ++end) {
                int before = list->count;
                add_new_companion(state, create_arc_endpoint(list, object, end), before);
            }
        } else if (kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT || kind == KIND_POLYGON_BUILT) {
            const Point2D *vertices = nullptr;
            int vertex_count = 0;
            if (!read_polygon_outline(object, &vertices, &vertex_count, nullptr)) continue;
            for (int v = kind == KIND_POLYGON_BUILT ? 0 : 1; v < vertex_count; ++v) {
                int before = list->count;
                add_new_companion(state, create_polygon_vertex(list, object, v), before);
            }
        } else if (kind == KIND_NUMBER_BUILT && get_object_build_code(object) == BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS &&
                   object->parent_count == 3) {
            int before = list->count;
            add_new_companion(state, create_angle_mark(list, object->parents[0], object->parents[1],
                                                       object->parents[2]),
                              before);
        } else if (kind >= KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS && kind <= KIND_CIRCLESECTOR_BUILT) {
            for (int v = 0; v < 3; ++v) {
                int before = list->count;
                add_new_companion(state, create_circle_sector_vertex(list, object, v), before);
            }
        } else if (kind == KIND_NET_FREE) {
            int faces = 0;
            read_net_face_count(object, &faces);
            // A net facet names its face by id, not by position.
            for (int f = 0; f < faces; ++f) {
                int id = 0;
                if (read_net_face_id(object, f, &id) != 1) continue;
                int before = list->count;
                add_new_companion(state, create_net_facet(list, object, id), before);
            }
        } else if (is_polyhedron_object(object)) {
            int faces = standing_face_count(object);
            for (int f = 0; f < faces; ++f) {
                int before = list->count;
                add_new_companion(state, create_polyhedron_facet(list, object, f), before);
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Steps.

int undo_last_pick(ObjectList *list, ToolState *state) {
    if (!list || !state) return TOOL_RESULT_NULL_ARGUMENT;
    if (list != state->objects) return TOOL_RESULT_FOREIGN_LIST;
    delete_deferred_tool_objects(state);
    apply_pending_media(state);
    int before = state->picked.count;
    clear_tool_list(TOOL_LIST_CANDIDATES, state, 1);
    pop_tool_list(state, TOOL_LIST_HOVERED, 1);
    if (state->intersection_pair) {
        // The pair was taken at the pointer, not clicked: no pick of the
        // user's goes, or Escape over a crossing would never leave the tool.
        state->intersection_pair = 0;
        clear_tool_list(TOOL_LIST_PICKED, state, 1);
        before = 0;
    }
    pop_tool_list(state, TOOL_LIST_PICKED, 1);
    state->step = state->picked.count > 0 ? TOOL_STEP_IN_PROGRESS : TOOL_STEP_IDLE;
    copy_picks_to_saved_list(state);
    clear_tool_hint(state);
    return state->picked.count != before ? 1 : 0;
}

// Empties every list without release: what the tool made stays in the figure.
static void let_go_of_everything(ToolState *state) {
    clear_tool_list(TOOL_LIST_CANDIDATES, state, 0);
    clear_tool_list(TOOL_LIST_PICKED, state, 0);
    pop_tool_list(state, TOOL_LIST_HOVERED, 0);
    clear_tool_list(TOOL_LIST_AUXILIARY, state, 0);
    state->step = TOOL_STEP_IDLE;
}

static int commit_macro_list(ToolState *state) {
    FigureObject *hovered = state->hovered;
    if (!hovered) return 0;
    if (find_entry(&state->picked, hovered) >= 0) {
        remove_from_tool_list(state, hovered, TOOL_LIST_PICKED, 1);
        state->hovered = nullptr;
    } else {
        move_hovered_to_tool_list(state, TOOL_LIST_PICKED);
    }
    copy_picks_to_saved_list(state);
    return 1;
}

static int merge_deletion_handler(FigureObject *object, void *user_data) {
    return tool_deletion_handler(object, user_data);
}

// Objects the merge left standing for another one by construction (P
// reflected in a line through P, a sector vertex whose defining point the
// merge put on the sector's circle, the parallel to a line through a point
// the merge put on that line) are that other one: the builders never make
// them, and the figure text, read again, gives the other one. Each is merged
// into it as reading it would, until none is left. So is a polygon's edge
// beside a segment joining its two vertices: read again, the edge is the
// segment whenever the segment is written first, which a merge that hangs
// the polygon on the segment, or puts the segment's ends on the polygon's,
// brings about. Folded whatever the order, no such pair is left whose order
// a later change could turn.
//
// A point on a folded line keeps its place: its parameter, measured along
// the parallel or the edge, is measured again along the line it now stands
// on, and so is written and read back.
static void fold_coinciding_images(ToolState *state) {
    for (int pass = 0; pass < state->objects->count; ++pass) {
        FigureObject *image = nullptr, *same = nullptr;
        for (FigureObject *o = state->objects->first; o && !same; o = o->next)
            if ((same = get_construction_coincidence(o)) != nullptr) image = o;
        if (!same) return;
        int held = 0;
        FigureObject **points = nullptr;
        Point2D *places = nullptr;
        if (is_line_object(image) && image->dependant_count > 0) {
            points = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)image->dependant_count));
            places = static_cast<Point2D *>(allocate_block(sizeof(Point2D) * (size_t)image->dependant_count));
            for (int i = 0; points && places && i < image->dependant_count; ++i) {
                FigureObject *point = image->dependants[i];
                if (!point || point->kind != KIND_POINT_ON || evaluate_object(point) != 1 || !is_object_defined(point))
                    continue;
                const Point2D *at = get_point_coords(point);
                if (!at) continue;
                points[held] = point;
                places[held++] = *at;
            }
        }
        const int merged = merge_objects(same, image, nullptr, merge_deletion_handler, state);
        if (merged) {
            delete_tool_object(state, image);
            // Only the points the merge moved onto the line, still there.
            for (int i = 0; i < same->dependant_count; ++i)
                for (int k = 0; k < held; ++k)
                    if (same->dependants[i] == points[k]) {
                        if (evaluate_object(same) == 1 && place_point_on_object(points[k], &places[k]) == 1) {
                            invalidate_dependants(points[k]);
                            invalidate_smart_line_extent(points[k]);
                        }
                        break;
                    }
        }
        release_block(points);
        release_block(places);
        if (!merged) return;
    }
}

// The vertex taken stays its polygon's (line's, arc's, sector's) while what
// stood on it goes to the point it was taken onto. The merge can make
// another object that same vertex: a polygon built on the vertex becomes
// the vertex's own polygon, and its vertex of the same index the vertex.
// Read again, the later of the two is the earlier one, so the later is
// folded into the earlier, with what stands on it.
static void fold_into_kept_vertex(ToolState *state, FigureObject *vertex) {
    for (int pass = 0; pass < state->objects->count; ++pass) {
        if (vertex->parent_count != 1 || !vertex->parents || !vertex->parents[0]) return;
        FigureObject *parent = vertex->parents[0];
        FigureObject *other = nullptr;
        for (int i = 0; i < parent->dependant_count && !other; ++i)
            if (are_objects_equivalent(parent->dependants[i], vertex)) other = parent->dependants[i];
        if (!other) return;
        FigureObject *kept = earlier_in_list(state->objects, vertex, other);
        FigureObject *duplicate = kept == vertex ? other : vertex;
        if (!merge_objects(kept, duplicate, nullptr, merge_deletion_handler, state)) return;
        delete_tool_object(state, duplicate);
        vertex = kept;
    }
}

static int commit_redefinition(ToolState *state) {
    FigureObject *old_object = state->picked.objects[0];
    FigureObject *new_object = state->hovered;
    pop_tool_list(state, TOOL_LIST_PICKED, 0);
    if (new_object && new_object != old_object &&
        merge_objects(new_object, old_object, nullptr, merge_deletion_handler, state)) {
        if (old_object->comment && !new_object->comment) new_object->comment = duplicate_text(old_object->comment);
        // Named properties (a token's class) are the user's, like the comment.
        char *properties = nullptr;
        if (has_property_list(old_object) && get_property_list_text(old_object, &properties) == 1 && properties)
            set_property_list_text(properties, new_object);
        release_block(properties);
        if (is_model3_object(old_object) && is_model3_object(new_object)) copy_model3_payload(new_object, old_object);
        if (state->callbacks.replaced) state->callbacks.replaced(new_object, old_object, state->callbacks.figure);
        if (is_vertex_kind(old_object->kind)) {
            invalidate_dependants(old_object);
            fold_into_kept_vertex(state, old_object);
        } else {
            delete_tool_object(state, old_object);
        }
        fold_coinciding_images(state);
    }
    let_go_of_everything(state);
    return 1;
}

int commit_tool_step(ObjectList *list, FigureObject **out_created, ToolState *state) {
    if (out_created) *out_created = nullptr;
    if (!list || !state) return TOOL_RESULT_NULL_ARGUMENT;
    if (list != state->objects) return TOOL_RESULT_FOREIGN_LIST;
    if (state->family == TOOL_FAMILY_NONE) return TOOL_RESULT_NO_MACHINE;
    if (state->family > TOOL_FAMILY_LAST || state->family < 0) return TOOL_RESULT_BAD_FAMILY;
    delete_deferred_tool_objects(state);
    if (state->set_up_failed) {
        // Part of the construction is half made: none of it is committed,
        // and what it made goes again.
        reset_tool_state(state);
        return 0;
    }
    clear_tool_hint(state);
    int family = state->family;
    if (family == TOOL_FAMILY_MACRO_INPUTS || family == TOOL_FAMILY_MACRO_OUTPUTS) return commit_macro_list(state);
    if (family == TOOL_FAMILY_REDEFINITION && state->step == TOOL_STEP_COMPLETE && state->picked.count == 1)
        return commit_redefinition(state);
    if (family != TOOL_FAMILY_REDEFINITION && state->step == TOOL_STEP_COMPLETE) {
        if (out_created && state->candidates.count > 0) *out_created = state->candidates.objects[0];
        for (int i = 0; i < state->candidates.count; ++i)
            if (state->callbacks.committed &&
                state->callbacks.committed(state->candidates.objects[i], state->callbacks.figure) < 0) {
                // Memory ran out for what the object needs once it stays:
                // the construction goes again, as one half made.
                if (out_created) *out_created = nullptr;
                reset_tool_state(state);
                return 0;
            }
        if ((family >= 47 && family <= 49) || family == 53 || family == 60) {
            pop_tool_list(state, TOOL_LIST_HOVERED, 1);
        } else if (family == TOOL_FAMILY_VIRTUAL_COMPASS) {
            pop_tool_list(state, TOOL_LIST_HOVERED, 1);
            // A pencil point the tool put down that nothing hangs on would
            // stay on the page alone, whatever gave the radius.
            FigureObject *last = state->picked.count > 0 ? state->picked.objects[state->picked.count - 1] : nullptr;
            if (last && is_tool_made(last) && last->kind == KIND_POINT_FREE && last->dependant_count == 0)
                pop_tool_list(state, TOOL_LIST_PICKED, 1);
        } else if (family == 70 || family == 71) {
            clear_tool_list(TOOL_LIST_PICKED, state, 1);
            pop_tool_list(state, TOOL_LIST_HOVERED, 1);
            clear_tool_list(TOOL_LIST_AUXILIARY, state, 1);
        } else if (family == TOOL_FAMILY_VIRTUAL_RULER) {
            FigureObject *number = nullptr;
            FigureObject *text = nullptr;
            for (int i = 0; i < state->candidates.count; ++i) {
                FigureObject *object = state->candidates.objects[i];
                if (!number && is_number_object(object)) number = object;
                if (!text && is_text_object(object)) text = object;
            }
            if (number) remove_from_tool_list(state, number, TOOL_LIST_CANDIDATES, 1);
            if (text) remove_from_tool_list(state, text, TOOL_LIST_CANDIDATES, 1);
        }
        let_go_of_everything(state);
        return 1;
    }
    if (!state->hovered) return 0;
    if (out_created) *out_created = state->hovered;
    move_hovered_to_tool_list(state, TOOL_LIST_PICKED);
    return 0;
}

// ---------------------------------------------------------------------------
// Labels of measures.

FigureObject *create_linked_glued_text(const GluedTextParameters *parameters, ObjectList *list,
                                       FigureObject *const *values, int value_count, int *out_created) {
    if (out_created) *out_created = 0;
    if (!parameters || !list || value_count < 0 || (value_count > 0 && !values)) return nullptr;
    int before = list->count;
    FigureObject *text = create_glued_text(list, parameters->parents, parameters->parent_count);
    if (!text || list->count == before) return text;
    change_text_position(text, &parameters->position);
    for (int i = 0; i < value_count; ++i) {
        int slot = i + 1;
        if (add_object_link(text, values[i], &slot) < 0) {
            discard_builder_object(list, text);
            return nullptr;
        }
    }
    if (out_created) *out_created = 1;
    return text;
}
