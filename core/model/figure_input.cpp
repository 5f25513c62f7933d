// The figure's pointer, key and clock entries and the deletion of the selected
// objects (see figure.h). "Re-running the move" means asking the pointer engine
// to repeat its last move at the stored position, so that hover, drag and
// cursor follow any change made here.
#include "core/model/figure.h"

#include <cstdlib>

#include "core/geometry/groups.h"
#include "core/model/action_interpreter.h"
#include "core/model/animation.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/model/figure_services.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/graph/graph_walk.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/graph/object_queries.h"
#include "core/model/object_state.h"
#include "core/graph/evaluation.h"
#include "core/model/picking.h"
#include "core/model/pointer_state.h"
#include "core/objects/number_objects.h"
#include "core/model/text_layout.h"

static int rerun_pointer_move(Figure *figure, int modifiers) {
    if (!figure->pointer.has_position) return 0;
    figure->pointer.refresh = 1;
    return get_figure_tool_hooks()->pointer_engine_move(figure, modifiers, figure->pointer.x, figure->pointer.y);
}

int figure_pointer_press(Figure *figure, int pixel_x, int pixel_y, int button, int modifiers) {
    if (!figure) return 0;
    int x = 0;
    int y = 0;
    if (screen_to_figure_pixel(&x, figure, &y, pixel_x, pixel_y) != 1) return 0;
    return get_figure_tool_hooks()->pointer_engine_press(figure, button, modifiers, x, y);
}

static int clamp_pixel(int value, int size) { return value < 0 ? 0 : value >= size ? size - 1 : value; }

// A pressed button, answer, key or container button acts at the release only
// while the pointer is still on it: leaving the page is a way off it.
static int is_clicked_part(int part) {
    return part == WIDGET_BUTTON || part == WIDGET_MCQ_ANSWER || part == WIDGET_CALCULATOR_KEY ||
           part == WIDGET_CONTAINER_REDUCE || part == WIDGET_CONTAINER_OPEN || part == WIDGET_CONTAINER_OPACIFY;
}

int figure_pointer_move(Figure *figure, int pixel_x, int pixel_y, int modifiers) {
    if (!figure) return 0;
    // Under the player restrictions what a press drags stays on the page: a
    // token or point taken past its edge would be out of the pupil's reach.
    const int keep_on_page = figure->modes.player_restrictions && figure->pointer.pressed &&
                             !is_clicked_part(figure->drag.widget_part) && figure->width > 0 && figure->height > 0;
    if (keep_on_page) {
        pixel_x = clamp_pixel(pixel_x, figure->width);
        pixel_y = clamp_pixel(pixel_y, figure->height);
    }
    int x = 0;
    int y = 0;
    if (screen_to_figure_pixel(&x, figure, &y, pixel_x, pixel_y) != 1) return 0;
    // The turned page leaves part of the view to the ground beyond its edges,
    // where nothing is drawn: the pointer's place on the page is held to the
    // page too.
    if (keep_on_page) {
        x = clamp_pixel(x, figure->width);
        y = clamp_pixel(y, figure->height);
    }
    return get_figure_tool_hooks()->pointer_engine_move(figure, modifiers, x, y);
}

int update_pointer_modifiers(Figure *figure, int modifiers) {
    if (!figure) return 0;
    if (!figure->pointer.has_position) return 1;
    return rerun_pointer_move(figure, modifiers < 0 ? figure->pointer.modifiers : modifiers);
}

// The press is held on grabbed objects that no drag has changed yet.
static int is_holding_grab(const Figure *figure) {
    return figure->current_tool == TOOL_POINTER && figure->pointer.pressed && figure->drag.grabbed &&
           !figure->pointer.changed;
}

int repeat_figure_drag_step(Figure *figure) {
    if (!figure) return 0;
    if (is_holding_grab(figure) && figure->drag.pieces.count > 0) {
        figure->drag.held = 1;
        rerun_pointer_move(figure, figure->pointer.modifiers);
        figure->drag.held = 0;
    }
    return 1;
}

int repeat_figure_pointer_move(Figure *figure) {
    if (!figure) return 0;
    if (is_holding_grab(figure) && figure->pointer.has_position)
        rerun_pointer_move(figure, figure->pointer.modifiers);
    return 1;
}

// Calculator keys of key codes FIGURE_KEY_PLUS..FIGURE_KEY_DIGIT_9.
static const int g_calculator_keys[15] = {18, 17, 16, 15, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Tools that create one free object per click.
static int is_free_object_tool(int tool) { return tool >= TOOL_FREE_OBJECT_FIRST && tool <= TOOL_FREE_OBJECT_LAST; }

int figure_key_press(Figure *figure, int key) {
    if (!figure || key < FIGURE_KEY_ESCAPE || key > FIGURE_KEY_DIGIT_9) return 0;
    int result = 1;
    switch (key) {
    case FIGURE_KEY_ESCAPE:
        cancel_figure_tool(figure);
        clear_drag_state(figure);
        reset_pointer_state(figure, 1);
        if (figure->tool_parameters.one_shot && is_free_object_tool(figure->current_tool))
            select_figure_tool(figure, TOOL_POINTER, nullptr);
        break;
    case FIGURE_KEY_ENTER:
        result = figure_enter_key(figure);
        break;
    case FIGURE_KEY_BACKSPACE:
        if (is_tool_in_progress(figure) || figure->current_tool == TOOL_VIRTUAL_CALCULATOR)
            result = figure_backspace_key(figure);
        else
            result = delete_selected_objects(figure);
        break;
    case FIGURE_KEY_DELETE:
        result = delete_selected_objects(figure);
        break;
    case FIGURE_KEY_CTRL:
        update_pointer_modifiers(figure, figure->pointer.modifiers | POINTER_MODIFIER_CTRL);
        return 1;
    case FIGURE_KEY_SHIFT:
        update_pointer_modifiers(figure, figure->pointer.modifiers | POINTER_MODIFIER_SHIFT);
        return 1;
    default:
        if (figure->current_tool != TOOL_VIRTUAL_CALCULATOR) return 0;
        result = press_calculator_button(figure->calculator_object,
                                         g_calculator_keys[key - FIGURE_KEY_PLUS]);
        break;
    }
    rerun_pointer_move(figure, figure->pointer.modifiers);
    return result;
}

int figure_key_release(Figure *figure, int key) {
    if (!figure) return 0;
    int modifiers = figure->pointer.modifiers;
    if (key == FIGURE_KEY_CTRL)
        modifiers &= ~POINTER_MODIFIER_CTRL;
    else if (key == FIGURE_KEY_SHIFT)
        modifiers &= ~POINTER_MODIFIER_SHIFT;
    else
        return 0;
    return update_pointer_modifiers(figure, modifiers);
}

int advance_figure_animation(double time_ms, Figure *figure) {
    if (!figure) return -1;
    int result = step_animation(figure, time_ms);
    if (result == 1 && !figure->pointer.pressed) rerun_pointer_move(figure, figure->pointer.modifiers);
    return result;
}

int advance_figure_effects(double time_ms, Figure *figure) {
    if (!figure) return -1;
    int result = step_visual_effects(figure, time_ms);
    if (result == 1) rerun_pointer_move(figure, figure->pointer.modifiers);
    return result;
}

int advance_figure_timers(double time_ms, Figure *figure) {
    // Unlike the animation and effect steps, the timer step answers a missing
    // figure with the ordinary failure 0.
    if (!figure) return 0;
    // Container tokens an action emptied from inside an evaluation go now.
    flush_deferred_token_deletions(figure);
    int result = tick_timers(figure, time_ms);
    if (result == 1) rerun_pointer_move(figure, figure->pointer.modifiers);
    return result;
}

int figure_has_drawable_timers(Figure *figure) {
    return figure && has_drawable_timers(figure) == 1 ? 1 : 0;
}

int set_figure_timers_value(Figure *figure, double value) {
    return figure && set_drawable_timers_value(value, figure) == 1 ? 1 : 0;
}

// Applies a saved text with reader, then frees it and clears the caller's pointer.
static int load_saved_text(Figure *figure, char **text_address,
                           int (*reader)(const char *text, Figure *figure)) {
    if (!figure || !text_address) return 0;
    int result = reader(*text_address, figure);
    release_block(*text_address);
    *text_address = nullptr;
    return result == 1 ? 1 : 0;
}

int load_figure_timer_state(Figure *figure, char **text_address) {
    return load_saved_text(figure, text_address, read_timer_state);
}

int load_user_change_counters(Figure *figure, char **text_address) {
    return load_saved_text(figure, text_address, read_user_change_counters);
}

// --- Deletion of the selection ---------------------------------------------

static int release_deleted_object_handler(FigureObject *object, void *figure) {
    return release_deleted_object(object, static_cast<Figure *>(figure));
}

// The list as it stood when a deletion of the selection began, sorted by
// address: each object's rank in the list and whether it is gone since. No
// object joins the list while the deletion runs, so an address found here
// names the object it named then, and the addresses of objects gone are only
// compared, never read.
struct ListedRank {
    const FigureObject *object;
    int rank;
    int gone;
};

struct DeletionIndex {
    ListedRank *ranks;    // none when memory ran out: the plain search then
    const FigureObject **listed;  // the objects in list order, by rank
    int count;
    int earliest_marked;  // lowest rank marked since the last search, or -1
    const FigureObject *resume;  // every object before it is no candidate
};

static int compare_listed_rank(const void *a, const void *b) {
    const FigureObject *x = static_cast<const ListedRank *>(a)->object;
    const FigureObject *y = static_cast<const ListedRank *>(b)->object;
    return x < y ? -1 : x > y ? 1 : 0;
}

static ListedRank *find_listed_rank(DeletionIndex *index, const FigureObject *object) {
    if (!index || !index->ranks || !object) return nullptr;
    ListedRank key = {object, 0, 0};
    return static_cast<ListedRank *>(
        bsearch(&key, index->ranks, (size_t)index->count, sizeof(ListedRank), compare_listed_rank));
}

static void mark_for_deletion(FigureObject *object, DeletionIndex *index = nullptr) {
    if (!object) return;
    object->flags |= STATE_DELETE_MARK;
    const ListedRank *entry = find_listed_rank(index, object);
    if (entry && (index->earliest_marked < 0 || entry->rank < index->earliest_marked))
        index->earliest_marked = entry->rank;
}

// An arc by three points on one ghost circle, each point used by the arc only:
// the circle was made for the arc and goes with it.
static FigureObject *ghost_circle_of_arc(FigureObject *arc) {
    if (arc->kind != KIND_CIRCLE_ARC_BY_THREE_POINTS || arc->parent_count != 3) return nullptr;
    FigureObject *carrier = nullptr;
    for (int i = 0; i < 3; ++i) {
        FigureObject *point = arc->parents[i];
        if (!point || point->kind != KIND_POINT_ON || live_dependant_count(point) != 1 ||
            point->parent_count < 1)
            return nullptr;
        if (i == 0)
            carrier = point->parents[0];
        else if (point->parents[0] != carrier)
            return nullptr;
    }
    if (carrier && is_circle_object(carrier) && (carrier->flags & STATE_GHOST)) return carrier;
    return nullptr;
}

// Whether the parents of an object go with it when they serve nothing else.
// They stay for a trace, and for the label of one object (a glued text whose
// single parent is no expression and carries no number, a slider excepted).
static int takes_sole_parents(const FigureObject *object) {
    if (is_trace_kind(object->kind)) return 0;
    if (object->kind == KIND_TEXT_GLUE && object->parent_count == 1) {
        FigureObject *parent = object->parents[0];
        if (parent && parent->kind != KIND_EXPRESSION &&
            (!get_number_data(parent) || parent->kind == KIND_SLIDER))
            return 0;
    }
    return 1;
}

// What one deletion pass marks as helpers. With a layer given, a helper that
// lies on other layers only is left alone: another page shows it.
struct HelperMarks {
    DeletionIndex *index;
    int layer_id;  // 0: any layer
};

static void mark_helper(FigureObject *object, const HelperMarks *marks) {
    if (!object) return;
    if (marks->layer_id && object->layer_count > 0 && !is_object_in_layer(object, marks->layer_id)) return;
    mark_for_deletion(object, marks->index);
}

// Flags the auxiliary objects that lose their purpose with the object.
static void mark_auxiliary_objects(FigureObject *object, const HelperMarks *marks) {
    int kind = object->kind;
    if (is_vertex_kind(kind) || kind == KIND_FACET_OF_POLYHEDRON || kind == KIND_FACET_OF_NET) {
        if (object->parent_count > 0) mark_helper(object->parents[0], marks);
    }
    mark_helper(ghost_circle_of_arc(object), marks);

    if (kind == KIND_TEXT_FREE || kind == KIND_TEXT_FREE_TEXT_ZONE || kind == KIND_TEXT_GLUE) {
        for (int i = 0; i < object->link_count; ++i) {
            FigureObject *shown = object->links[i].target;
            if (!shown || shown->kind == KIND_SLIDER || shown->kind == KIND_TEXT_FREE_TEXT_ZONE) continue;
            if (kind == KIND_TEXT_GLUE || (shown->back_link_count <= 1 && shown->parent_count == 0 &&
                                           live_dependant_count(shown) == 0))
                mark_helper(shown, marks);
        }
    }

    if (takes_sole_parents(object)) {
        for (int i = 0; i < object->parent_count; ++i) {
            FigureObject *parent = object->parents[i];
            if (!parent || live_dependant_count(parent) != 1) continue;
            int pk = parent->kind;
            if (pk == KIND_MACRO || pk == KIND_SLIDER || pk == KIND_TEXT_FREE_TEXT_ZONE || pk == KIND_CONTAINER)
                continue;
            if (pk == KIND_POINT_ON || parent->parent_count == 0) mark_helper(parent, marks);
        }
    }
    for (int i = 0; i < object->parent_count; ++i) {
        FigureObject *parent = object->parents[i];
        if (parent && parent->kind == KIND_LINE_EDGE_OF_POLYGON && live_dependant_count(parent) == 1)
            mark_helper(parent, marks);
    }
    for (int i = 0; i < object->back_link_count; ++i) {
        FigureObject *holder = object->back_links[i];
        if (holder && holder->kind == KIND_NUMBER_FREE_SYMBOLIC) mark_helper(holder, marks);
    }
    // A group is not kept with a single member, whatever layer it lies on.
    FigureObject *group = object->owner_group;
    // The count first: the membership test searches the members.
    if (group && get_group_member_count(group) <= 2 && is_group_member(group, object))
        mark_for_deletion(group, marks->index);
}

// An edit lock keeps an object from being deleted while the lock is active,
// whether it was selected or only marked as a helper of a deleted object (a
// locked end point of a free segment, the locked polygon of a free vertex).
// A group still goes with its last but one member, and a ghost circle with
// the arc it was made for: neither is kept alone.
static int is_deletion_candidate(Figure *figure, const FigureObject *object) {
    int protected_object = (object->flags & STATE_EDIT_LOCKED) && figure->modes.edit_lock_active;
    if (object->flags & STATE_DELETE_MARK)
        return !protected_object || object->kind == KIND_GROUP || (object->flags & STATE_GHOST);
    if (!(object->flags & STATE_SELECTED)) return 0;
    return !protected_object;
}

// Where the search for the next object to delete may start: after the
// objects already found to be no candidates, unless an object among them was
// marked since. Deleting can only mark objects, never select or unlock them,
// so the answer is the first candidate from the head, as if searched from
// there; a figure whose half is selected would otherwise be walked once per
// object deleted.
static FigureObject *deletion_search_start(Figure *figure, DeletionIndex *index) {
    FigureObject *head = figure->objects->first;
    if (!index || !index->ranks || !index->resume) return head;
    const ListedRank *resume = find_listed_rank(index, index->resume);
    if (!resume || resume->gone) return head;
    if (index->earliest_marked < 0 || index->earliest_marked > resume->rank)
        return const_cast<FigureObject *>(index->resume);
    // A mark landed at or before the resume point: start at the earliest
    // marked object (everything before it is still no candidate), or at the
    // head when that one is gone already.
    const FigureObject *marked = index->listed[index->earliest_marked];
    const ListedRank *entry = find_listed_rank(index, marked);
    if (!entry || entry->gone) return head;
    return const_cast<FigureObject *>(marked);
}

// The next object to delete: the first in list order that is marked for
// deletion, or selected and not protected by an active edit lock.
static FigureObject *next_object_to_delete(Figure *figure, DeletionIndex *index) {
    FigureObject *object = deletion_search_start(figure, index);
    if (index) index->earliest_marked = -1;
    for (; object; object = object->next) {
        if (!is_deletion_candidate(figure, object)) continue;
        if (index) index->resume = object->previous;
        return object;
    }
    return nullptr;
}

static int text_is_empty(Figure *figure, FigureObject *text_object) {
    char *text = read_text_object_string(figure, 0, text_object);
    int empty = !text || !*text;
    release_block(text);
    return empty;
}

// The deletion handler that also notes whether one given object went.
struct WatchedDeletion {
    Figure *figure;
    const FigureObject *watched;
    int watched_gone;
};

static int release_watched_deleted_object(FigureObject *object, void *data) {
    WatchedDeletion *deletion = static_cast<WatchedDeletion *>(data);
    if (object == deletion->watched) deletion->watched_gone = 1;
    return release_deleted_object(object, deletion->figure);
}

// Refits the texts that showed a deleted object and deletes those left empty.
// A deletion may take later objects, so the walk goes on from the object
// before the text deleted: every object up to it is done, and nothing marks
// objects again, so this is where a walk from the head would find its next
// marked object. Only when that object went too does it start at the head.
static void check_marked_texts(Figure *figure) {
    FigureObject *object = figure->objects->first;
    while (object) {
        if (!(object->flags & STATE_TEXT_CHECK_MARK)) {
            object = object->next;
            continue;
        }
        object->flags &= ~STATE_TEXT_CHECK_MARK;
        if (!is_text_object(object)) {
            object = object->next;
            continue;
        }
        if (figure->text_editor && !object->layout_fresh) {
            drop_dead_object_refs(get_cached_rich_text(figure, object), object);
            fit_text_object_box(object, figure);
            object->layout_fresh = 1;
        }
        if (text_is_empty(figure, object)) {
            if (figure->last_touched == object) figure->last_touched = nullptr;
            FigureObject *before = object->previous;
            WatchedDeletion deletion = {figure, before, 0};
            delete_object_cascade(figure->objects, &object, release_watched_deleted_object, &deletion);
            object = before && !deletion.watched_gone ? before->next : figure->objects->first;
        } else {
            object = object->next;
        }
    }
}

static int is_piece(const FigureObject *object) {
    return is_polygon_kind(object->kind) && (object->flags & (STATE_TANGRAM | STATE_BLOCK_PATTERN));
}

// What the walk over the objects one deletion takes notes: whether texts
// showing them were marked, and the groups they belong to.
struct DeletionWalk {
    Figure *figure;
    FigureObject *root;     // the object deleted with its dependants
    int texts_marked;
    PtrArray *groups;       // made at the first group met
    int groups_incomplete;  // memory ran out: only those noted are checked
};

// The points of a deleted piece were ghosts only as its vertices: those that
// stay are shown and picked again, unless a piece that stays still has them.
static void give_back_piece_points(const DeletionWalk *walk, FigureObject *piece) {
    for (int i = 0; i < piece->parent_count; ++i) {
        FigureObject *point = piece->parents[i];
        if (!point || !is_point_kind(point->kind) || !(point->flags & STATE_GHOST)) continue;
        int other_piece = 0;
        for (int j = 0; j < point->dependant_count && !other_piece; ++j) {
            const FigureObject *dependant = point->dependants[j];
            other_piece = dependant && dependant != piece && dependant->owner && is_piece(dependant) &&
                          is_descendant_or_self(walk->root, dependant, 1) != 1;
        }
        if (!other_piece) set_object_flags(walk->figure, point, 0, STATE_GHOST);
    }
}

// Marks the texts that show the object or one of its dependants: the deletion
// takes those too, and with them the texts' references to them. The groups
// of the dependants are noted: the cascade may leave one with a single member
// or none. A piece among them gives back its points.
static int note_deleted_object(FigureObject *object, int depth, void *data) {
    DeletionWalk *walk = static_cast<DeletionWalk *>(data);
    for (int i = 0; i < object->back_link_count; ++i) {
        FigureObject *holder = object->back_links[i];
        if (holder && is_text_kind(holder->kind)) {
            holder->flags |= STATE_TEXT_CHECK_MARK;
            walk->texts_marked = 1;
        }
    }
    if (depth > 0 && object->owner_group && !walk->groups_incomplete) {
        if (!walk->groups) walk->groups = create_ptr_array(8);
        if (!walk->groups || append_ptr_array(walk->groups, object->owner_group) != 0) walk->groups_incomplete = 1;
    }
    if (is_piece(object)) give_back_piece_points(walk, object);
    return 1;
}

// A group is not kept with fewer than two members: one that the cascade left
// so goes next, as one whose last but one member was deleted does. Groups
// never depend on other objects, so those noted outlive the cascade (all but
// the deleted object itself).
static void mark_groups_left_alone(const DeletionWalk *walk, const FigureObject *deleted, DeletionIndex *index) {
    for (int i = 0; walk->groups && i < walk->groups->count; ++i) {
        FigureObject *group = static_cast<FigureObject *>(walk->groups->items[i]);
        if (group != deleted && !(group->flags & STATE_DELETE_MARK) && get_group_member_count(group) < 2)
            mark_for_deletion(group, index);
    }
}

struct SelectionDeletion {
    Figure *figure;
    DeletionIndex *index;
};

static int release_selection_deleted_object(FigureObject *object, void *data) {
    SelectionDeletion *deletion = static_cast<SelectionDeletion *>(data);
    ListedRank *entry = find_listed_rank(deletion->index, object);
    if (entry) entry->gone = 1;
    return release_deleted_object(object, deletion->figure);
}

// Ranks every listed object; 0 (index empty) when memory runs out.
static int build_deletion_index(Figure *figure, DeletionIndex *index) {
    zero_block(sizeof *index, index);
    index->earliest_marked = -1;
    const int count = figure->objects->count;
    if (count <= 0) return 0;
    ListedRank *ranks = static_cast<ListedRank *>(allocate_block(sizeof(ListedRank) * (size_t)count));
    const FigureObject **listed =
        static_cast<const FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)count));
    if (!ranks || !listed) {
        release_block(ranks);
        release_block(listed);
        return 0;
    }
    int n = 0;
    for (FigureObject *object = figure->objects->first; object && n < count; object = object->next, ++n) {
        ranks[n].object = object;
        ranks[n].rank = n;
        ranks[n].gone = 0;
        listed[n] = object;
    }
    qsort(ranks, (size_t)n, sizeof(ListedRank), compare_listed_rank);
    index->ranks = ranks;
    index->listed = listed;
    index->count = n;
    return 1;
}

// The selection set without the objects deleted, in the same order; an
// emptied set frees its array, as removing them one by one would.
static void drop_gone_from_selection_set(DeletionIndex *index, SelectionSet *set) {
    int kept = 0;
    for (int i = 0; i < set->count; ++i) {
        const ListedRank *entry = find_listed_rank(index, set->objects[i]);
        if (!entry || !entry->gone) set->objects[kept++] = set->objects[i];
    }
    set->count = kept;
    if (kept == 0) {
        release_block(set->objects);
        set->objects = nullptr;
    }
}

static int delete_selection(Figure *figure, int helper_layer_id) {
    if (!figure || !figure->objects) return 0;
    int tool = figure->current_tool;
    if (tool < TOOL_POINTER || tool > TOOL_DELETE_UNLOCKED) return 0;

    const uint32_t transient = STATE_DELETE_MARK | STATE_TEXT_CHECK_MARK;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        object->flags &= ~transient;

    // Once more than one object is to go, the list is ranked: the searches
    // then resume where the last one stopped, and the deleted objects are
    // struck off the selection set once at the end rather than searched for
    // in it one by one. Without memory for it the plain search and removal
    // run, to the same result; a single object is deleted without it.
    DeletionIndex index;
    zero_block(sizeof index, &index);
    DeletionIndex *indexed = nullptr;
    int index_tried = 0;
    SelectionDeletion deletion = {figure, nullptr};
    SelectionSet kept_set = {0, nullptr};

    int deleted = 0;
    int texts_marked = 0;
    FigureObject *object;
    while ((object = next_object_to_delete(figure, indexed)) != nullptr) {
        const HelperMarks marks = {indexed, helper_layer_id};
        mark_auxiliary_objects(object, &marks);
        DeletionWalk walk = {figure, object, 0, nullptr, 0};
        walk_object_graph(note_deleted_object, &walk, figure, object, WALK_DEPENDANTS);
        if (walk.texts_marked) texts_marked = 1;
        if (figure->last_touched == object) figure->last_touched = nullptr;
        const FigureObject *deleted_object = object;
        if (indexed)
            delete_object_cascade(figure->objects, &object, release_selection_deleted_object, &deletion);
        else
            delete_object_cascade(figure->objects, &object, release_deleted_object_handler, figure);
        mark_groups_left_alone(&walk, deleted_object, indexed);
        free_ptr_array(walk.groups);
        deleted = 1;
        if (!indexed && !index_tried && figure->counters[COUNT_SELECTED] > 0) {
            index_tried = 1;
            // The first search after this one starts from the head, so the
            // marks made so far are met.
            if (build_deletion_index(figure, &index)) {
                // The shared parents of the objects deleted lose their
                // entries at the end in one pass each (object_graph.h).
                begin_deletion_batch(figure->objects);
                indexed = &index;
                deletion.index = indexed;
                kept_set = figure->selection;
                figure->selection.count = 0;
                figure->selection.objects = nullptr;
            }
        }
    }
    if (indexed) {
        // A set refilled meanwhile had emptied the one set aside.
        if (figure->selection.objects || figure->selection.count) {
            release_block(kept_set.objects);
        } else {
            figure->selection = kept_set;
        }
        drop_gone_from_selection_set(indexed, &figure->selection);
        end_deletion_batch(figure->objects);
        release_block(index.ranks);
        release_block(index.listed);
    }
    if (texts_marked) check_marked_texts(figure);

    if (!deleted) return 1;
    rerun_pointer_move(figure, figure->pointer.modifiers);
    if (figure->callbacks.notices.objects_deleted) figure->callbacks.notices.objects_deleted(figure);
    return 1;
}

int delete_selected_objects(Figure *figure) { return delete_selection(figure, 0); }

int delete_selected_objects_of_layer(Figure *figure, int layer_id) {
    return layer_id > 0 ? delete_selection(figure, layer_id) : 0;
}
