// The document's input, clock and whole-selection entries (see
// document_input.h): thin rules over the figure's own entries, the undo
// history and the change word.
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"

#include <time.h>

#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/listed_objects.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/geometry/container_boxes.h"
#include "core/model/action_interpreter.h"
#include "core/model/animation.h"
#include "core/base/core_clock.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_properties.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/model/selection_arrangement.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/model/visual_effects.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/hover_description.h"
#include "core/model/pointer_state.h"
#include "core/tools/click_actions.h"
#include "core/tools/drag.h"
#include "core/tools/pieces.h"
#include "core/tools/pointer_engine.h"

// Undo modes: 0 leaves the selection out of the compared snapshot (a click
// that only selects is no step), 1 keeps it in (an alignment moves what is
// selected, and undoing it should select it again).
enum { UNDO_WITHOUT_SELECTION = 0, UNDO_WITH_SELECTION = 1 };

// Object classes a double click acts on.
enum {
    CLASS_POLYGON = 26,
    CLASS_REGULAR_POLYGON = 27,
    CLASS_TEXT = 39,
    CLASS_TEXT_ZONE = 40,
    CLASS_GLUED_TEXT = 41,
    LAST_POINT_CLASS = 9
};

// Label kinds of a glued text (the general properties): what it displays.
enum { LABEL_EXPRESSION = 1, LABEL_FREE_NUMBER = 2, LABEL_CALCULATOR_RESULT = 5, LABEL_TIMER = 6 };

// Flip axes of flip_selection_set_polygon.
enum { FLIP_HORIZONTAL_AXIS = 0, FLIP_VERTICAL_AXIS = 1 };

static Figure *figure_of(CoreDocument *document) { return document ? document->figure : nullptr; }


int is_item_placement_pending(CoreDocument *document) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    const ToolParameters *p = &figure->tool_parameters;
    if (figure->current_tool == TOOL_MEDIA) return p->media_key && p->media_key[0];
    if (figure->current_tool == TOOL_MODEL3) return p->model_key && p->model_key[0];
    return 0;
}

// ---------------------------------------------------------------------------
// Pointer and keys.

// A press still in progress keeps the undo point it opened: the engine
// refuses the new press, and a new point would drop the drag's own.
static int opens_press_undo_point(CoreDocument *document) {
    if (is_document_text_edited(document) || is_item_placement_pending(document)) return 0;
    return !(document->figure && document->figure->pointer.pressed && has_open_undo_point(document));
}

// Points animated by the clock move on between a press and its release.
static int points_run(const CoreDocument *document) {
    const Figure *figure = document->figure;
    return figure && figure->animation_mode != ANIMATION_MODE_OFF && figure->animated_count > 0;
}

// A key still held (Delete, a digit) changed the figure under the point it
// opened: the press's own point would take that change for its "before",
// and the key's change could no longer be undone. It becomes its own step
// first (none when it changed nothing). A held key that changed nothing
// while points run holds only their motion in its point, which goes.
static int open_press_undo_point(CoreDocument *document) {
    const int only_running = document->key_undo_open && document->key_point_unchanged;
    if (has_open_undo_point(document) && !only_running) commit_undo_point(document);
    return begin_undo_point(document, UNDO_WITHOUT_SELECTION);
}

// Ends a press where the dragged objects are: tokens over a container join
// it (or glide back, refused) as at a release, and a held auto-up button runs
// its onUp.
static void put_down_pressed_objects(Figure *figure) {
    finish_dragged_drop(figure);
    end_held_auto_up_button(figure);
    clear_drag_state(figure);
    reset_pointer_state(figure, 1);
}

int document_pointer_press(CoreDocument *document, int button, int modifiers, int x, int y) {
    if (!document) return 0;
    const int opened = opens_press_undo_point(document) && open_press_undo_point(document) == 1;
    const int result = figure_pointer_press(document->figure, x, y, button, modifiers);
    if (result == 1) document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    // While points run, the state taken at the press is not the one a click
    // comes back to: the release takes it afresh when the press changed
    // nothing (see document_pointer_release).
    document->press_left_point_unchanged =
        opened && points_run(document) && is_open_undo_point_unchanged(document) == 1;
    return result;
}

int document_pointer_move(CoreDocument *document, int button, int modifiers, int x, int y) {
    if (!document) return 0;
    // The first move of an item dragged in from the media panel opens the
    // step that its placement completes.
    if (!is_document_text_edited(document) && is_item_placement_pending(document) && !has_open_undo_point(document))
        begin_undo_point(document, UNDO_WITHOUT_SELECTION);
    const int result = figure_pointer_move(document->figure, x, y, modifiers);
    if (result == 1) document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    return result;
}

int document_pointer_release(CoreDocument *document, int button, int modifiers, int x, int y) {
    if (!document) return 0;
    // A click while points run: they moved since the press, which the click
    // did not do. Its step is what the release changes, or an undo would
    // only pull the running points back. Not after a drag, a key or another
    // point opened meanwhile (each of them clears the flag or changed the
    // figure).
    Figure *figure = document->figure;
    if (document->press_left_point_unchanged && figure && !figure->pointer.moved && !figure->pointer.changed &&
        !is_document_text_edited(document) && has_open_undo_point(document))
        begin_undo_point(document, UNDO_WITHOUT_SELECTION);
    // A release whose press the host kept back (its window was not active
    // yet, or its view was turning) opens its own point, as the press would
    // have: committed without one, the state an undo or redo left would
    // become a step of everything the running points did since, and the
    // redo would go.
    if (!is_document_text_edited(document) && !has_open_undo_point(document))
        begin_undo_point(document, UNDO_WITHOUT_SELECTION);
    document->press_left_point_unchanged = 0;
    // The release takes no position: it ends the press whether or not the
    // pixel meets the page, or the engine would stay pressed and refuse the
    // next press.
    document->pointer_release_running = 1;
    const int result = pointer_engine_release(document->figure);
    document->pointer_release_running = 0;
    figure_pointer_move(document->figure, x, y, modifiers);
    if (result == 1) document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR | CHANGE_SELECTION;
    // A page the click's script turns to (and what that page's own script
    // does on entry) belongs to the click's step: taken later by the host,
    // the turn made no step and could not be undone.
    run_queued_document_commands(document);
    if (!is_document_text_edited(document)) commit_undo_point(document);
    return result;
}

// The tool that edits what a glued text displays.
static int glued_text_tool(int label_kind, int *out_one_shot) {
    *out_one_shot = 1;
    switch (label_kind) {
    case LABEL_EXPRESSION: return TOOL_EXPRESSION;
    case LABEL_FREE_NUMBER: return TOOL_FREE_NUMBER;
    case LABEL_TIMER: return TOOL_FREE_TIMER;
    case LABEL_CALCULATOR_RESULT: {
        const ToolTableEntry *row = find_tool_table_entry(TOOL_VIRTUAL_CALCULATOR);
        *out_one_shot = row ? row->default_one_shot : 1;
        return TOOL_VIRTUAL_CALCULATOR;
    }
    default: return TOOL_TEXT;
    }
}

// Runs the double click on the listed objects; 1 when one of them acted.
static int act_on_listed_objects(CoreDocument *document, int modifiers) {
    Figure *figure = document->figure;
    for (int i = 0; i < figure->selection.count; ++i) {
        FigureObject *object = figure->selection.objects[i];
        ObjectProperties properties;
        reset_object_properties(&properties, 0);
        properties.request_mask = 0x1;
        if (!get_object_properties(figure, object, &properties)) continue;
        const int object_class = properties.object_class;
        const int label_kind = properties.label_kind;
        free_object_properties_strings(&properties);
        if (object_class == CLASS_POLYGON || object_class == CLASS_REGULAR_POLYGON) {
            const int axis = (modifiers & POINTER_MODIFIER_SHIFT) ? FLIP_HORIZONTAL_AXIS : FLIP_VERTICAL_AXIS;
            if (flip_selection_set_polygon(figure, axis) == 1) return 1;
        } else if (object_class >= CLASS_TEXT && object_class <= CLASS_GLUED_TEXT) {
            // A locked text is not edited, nor one whose number or
            // expression is locked: the typing would change it.
            if (is_text_edit_locked_now(figure, object)) continue;
            int one_shot = 1;
            const int tool = object_class == CLASS_GLUED_TEXT ? glued_text_tool(label_kind, &one_shot) : TOOL_TEXT;
            set_current_tool(document, tool, one_shot, nullptr);
            return 1;
        }
    }
    return 0;
}

int document_pointer_double_click(CoreDocument *document, int button, int modifiers, int x, int y) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    // The double click stands for a press: it opens the step that the
    // release commits, so that a flip is undone on its own and not together
    // with the step before it.
    if (opens_press_undo_point(document)) open_press_undo_point(document);
    int listed = 0;
    if (figure->current_tool == TOOL_POINTER && fill_selection_set_at_pixel(figure, x, y)) {
        listed = 1;
        if (act_on_listed_objects(document, modifiers))
            document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR;
    }
    figure_pointer_press(figure, x, y, button, modifiers);
    return listed;
}

int document_key_press(CoreDocument *document, int key) {
    if (!document) return 0;
    // Modifier keys only change what the pointer would do: never a step. A
    // key pressed while another is held (Alt, keys typed in a rush) joins the
    // point the held key opened, which a release then commits: the flag says
    // the open point is a key's until a release, a press or a command commits
    // it or opens its own.
    // A key changes the figure under the press's open point: a release must
    // keep that point's "before".
    document->press_left_point_unchanged = 0;
    const int modifier = key == FIGURE_KEY_CTRL || key == FIGURE_KEY_SHIFT;
    int opened = 0;
    if (!modifier && !has_open_undo_point(document)) {
        if (!open_edit_undo_point(document, UNDO_WITHOUT_SELECTION)) return 0;
        document->key_undo_open = opened = 1;
    } else if (!modifier && document->key_undo_open && document->key_point_unchanged &&
               !is_document_text_edited(document)) {
        // The held key changed nothing; the points that run have moved since
        // (see document_key_release): this key's "before" is taken now.
        if (begin_undo_point(document, UNDO_WITHOUT_SELECTION) != 1) return 0;
        document->key_undo_open = opened = 1;
    }
    // Escape ends a drag where the dragged objects are: tokens left over a
    // container join it (or glide back, refused) as at a release, or they
    // would sit in the box without counting; a held auto-up button runs its
    // onUp, or what its onDown did would stay. The drag is over before the key
    // cancels the tool, whose refreshed move would otherwise drag on and
    // stop a refused token's glide.
    Figure *figure = document->figure;
    if (key == FIGURE_KEY_ESCAPE && figure && figure->pointer.pressed) put_down_pressed_objects(figure);
    const int result = figure_key_press(document->figure, key);
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR | CHANGE_SELECTION;
    // While points run, the state taken at the press is not the one a key
    // that changed nothing comes back to.
    if (opened) document->key_point_unchanged = points_run(document) && is_open_undo_point_unchanged(document) == 1;
    return result == 1;
}

int document_key_release(CoreDocument *document, int key) {
    if (!document) return 0;
    // A key that changed nothing while points run: they moved since its
    // press, which the key did not do. Its step is what the release changes,
    // or an undo would only pull the running points back and the redo would go.
    if (document->key_undo_open && document->key_point_unchanged && !is_document_text_edited(document) &&
        has_open_undo_point(document)) {
        begin_undo_point(document, UNDO_WITHOUT_SELECTION);
        document->key_undo_open = 1;
    }
    document->key_point_unchanged = 0;
    const int result = figure_key_release(document->figure, key);
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR;
    if (document->key_undo_open) commit_undo_point(document);
    document->key_undo_open = 0;
    return result == 1;
}

int cancel_document_tool(CoreDocument *document) {
    if (!document) return 0;
    const int result = cancel_figure_tool(document->figure);
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS;
    return result == 1;
}

int get_document_cursor(CoreDocument *document) {
    Figure *figure = figure_of(document);
    return figure ? figure->pointer.cursor : 0;
}

int set_document_hover_elapsed(CoreDocument *document, int on) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    const int flag = on ? 1 : 0;
    if (figure->modes.hover_delay_elapsed != flag) {
        figure->modes.hover_delay_elapsed = flag;
        document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    }
    return 1;
}

int repeat_document_drag_step(CoreDocument *document) {
    if (!document) return 0;
    repeat_figure_drag_step(document->figure);
    document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    return 1;
}

int repeat_document_pointer_move(CoreDocument *document) {
    if (!document) return 0;
    repeat_figure_pointer_move(document->figure);
    document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    return 1;
}

int clear_hover(CoreDocument *document) {
    if (!document) return 0;
    if (document->figure) {
        set_all_objects_hovered(document->figure, 0);
        clear_hover_info(document->figure);
        // The pointer has left the view: what was drawn at it (handle arrows,
        // a rotation axis, a hovered slider thumb or calculator key) goes too,
        // or it stays on the page until the pointer comes back.
        reset_hover_description(document->figure);
        forget_hovered_widgets(document->figure);
    }
    document->changes |= CHANGE_CONTENT;
    return 1;
}

int is_document_text_edited(CoreDocument *document) {
    return document && document->figure && document->figure->edited_text != nullptr ? 1 : 0;
}

int end_document_pointer_press(CoreDocument *document) {
    Figure *figure = figure_of(document);
    // A construction under way is the tool's to finish or take back.
    if (!figure || !figure->pointer.pressed || is_tool_in_progress(figure)) return 0;
    put_down_pressed_objects(figure);
    // The press's step ends with it, as a release would end it.
    if (!is_document_text_edited(document) && has_open_undo_point(document)) commit_undo_point(document);
    document->press_left_point_unchanged = 0;
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS | CHANGE_CURSOR | CHANGE_SELECTION;
    return 1;
}

int commit_document_text_edit(CoreDocument *document) {
    if (!document || !is_document_text_edited(document)) return 0;
    commit_text_edit(document->figure);
    end_text_edit(document->figure);
    return 1;
}

// ---------------------------------------------------------------------------
// Clock.

int advance_document_clock(CoreDocument *document, double t) {
    if (!document) return 0;
    document->clock_ms = t;
    Figure *figure = document->figure;
    if (!figure) return 1;
    int moved = 0;
    // Container tokens an action emptied inside an evaluation go now, whether
    // or not some timer runs: the timer step alone would leave them forever in
    // a figure without one.
    if (figure->deferred_deletion_count > 0 && flush_deferred_token_deletions(figure) == 1) moved = 1;
    if (figure->animation_mode && figure->animated_count > 0 && advance_figure_animation(t, figure) == 1)
        moved = 1;
    if (figure->timer_mode && has_drawable_timers(figure) == 1 && advance_figure_timers(t, figure) == 1)
        moved = 1;
    const int glides = figure->effect_count > 0 ? count_active_glides(figure) : 0;
    if ((figure->effect_count > 0 && advance_figure_effects(t, figure) == 1) || moved)
        document->changes |= CHANGE_CONTENT | CHANGE_CURSOR;
    // A refused token back where its drag began: the drop's step, taken
    // with the token at the refused place, now undoes nothing.
    if (glides > 0 && count_active_glides(figure) < glides && drop_idle_undo_step(document) == 1)
        document->changes |= CHANGE_TOOLS;
    // A running document is redrawn at least every redraw interval.
    if (t - document->last_redraw > document->redraw_interval) document->changes |= CHANGE_CONTENT;
    return 1;
}

double get_document_clock(CoreDocument *document) { return document ? document->clock_ms : 0.0; }

int set_document_clock_running(CoreDocument *document, int on) {
    if (!document) return 0;
    // The core's clock, as the elapsed time reads it: tests put their own.
    document->clock_start = on == 1 ? (int64_t)get_core_time_seconds() : 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Whole-selection commands.

int is_selection_empty(CoreDocument *document) {
    if (!document) return 1;
    if (!document->figure) return 0;
    return document->figure->counters[COUNT_SELECTED] <= 0;
}

// The answer is the copy's own: a cut deletes only after a copy that succeeded.
int copy_selection(CoreDocument *document) {
    if (!document) return 0;
    return copy_selection_to_clipboard(get_core_application(), document) == 1 ? 1 : 0;
}

static int paste_as(CoreDocument *document, int dynamic) {
    if (!document) return 0;
    // A paste while another edit's point is still open (the attributes
    // panel's speed slider dragged, Ctrl+V meanwhile) keeps what that edit
    // changed so far as a step of its own, or its undo would be lost.
    open_edit_undo_point(document, UNDO_WITHOUT_SELECTION);
    const int pasted = paste_from_clipboard(get_core_application(), document, dynamic) == 1;
    commit_undo_point(document);
    // Even a failed paste may have deselected: the host hears of it either way.
    document->changes |= CHANGE_CONTENT | CHANGE_MEDIA | CHANGE_SELECTION;
    return pasted ? 1 : 0;
}

int paste_clipboard(CoreDocument *document) { return paste_as(document, 0); }

int paste_clipboard_dynamic(CoreDocument *document) { return paste_as(document, 1); }

int can_paste_dynamic(CoreDocument *document) {
    Figure *figure = figure_of(document);
    if (!figure || !figure->objects || figure->objects->count <= 0) return 0;
    return holds_linked_paste_source(get_core_application(), document);
}

// A container copied takes the objects it holds with it, and a container it
// holds its own: a cut must take them away too, or they would stay loose on
// the page while the paste brings them back a second time.
static void select_container_members(Figure *figure) {
    int added = 1;
    while (added) {
        added = 0;
        for (FigureObject *object = figure->objects ? figure->objects->first : nullptr; object; object = object->next) {
            const ContainerData *container = get_container_data(object);
            if (!container || !is_object_selected(figure, object)) continue;
            for (int i = 0; i < container->member_count; ++i) {
                FigureObject *member = container->members[i];
                if (member && !is_object_selected(figure, member)) {
                    set_object_selected(figure, member, 1);
                    added = 1;
                }
            }
        }
    }
}

int cut_selection(CoreDocument *document) {
    if (!document || !document->figure) return 0;
    // What could not be copied is not deleted: it would be lost.
    if (copy_selection(document) != 1) return 0;
    select_container_members(document->figure);
    return delete_selection(document);
}

int delete_selection(CoreDocument *document) {
    if (!document) return 0;
    // Without its undo point (memory ran out) the deletion could not be
    // taken back: nothing goes.
    if (!open_edit_undo_point(document, UNDO_WITHOUT_SELECTION)) return 0;
    delete_selected_objects(document->figure);
    commit_undo_point(document);
    document->changes |= CHANGE_CONTENT | CHANGE_SELECTION;
    return 1;
}

int withdraw_selection(CoreDocument *document) {
    if (!document) return 0;
    delete_selected_objects(document->figure);
    document->changes |= CHANGE_CONTENT | CHANGE_SELECTION;
    // The step that made the objects now undoes nothing: it goes, so that an
    // undo does not bring them back.
    drop_idle_undo_step(document);
    return 1;
}

// Selects the listed objects of one pass (points or the others).
static void select_pass(Figure *figure, int points, int stop_at_first) {
    for (int i = 0; i < figure->selection.count; ++i) {
        if (stop_at_first && figure->counters[COUNT_SELECTED] > 0) return;
        FigureObject *object = figure->selection.objects[i];
        const int object_class = get_kind_class(object->kind);
        const int is_point = object_class >= 1 && object_class <= LAST_POINT_CLASS;
        if (is_point == points) set_object_selected(figure, object, 1);
    }
}

int pick_objects_at_point(CoreDocument *document, int x, int y, int stop_at_first) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    set_all_objects_selected(figure, 0, 0);
    document->changes |= CHANGE_CONTENT | CHANGE_SELECTION;
    if (!fill_selection_set_at_pixel(figure, x, y)) return 0;
    select_pass(figure, 1, stop_at_first);
    select_pass(figure, 0, stop_at_first);
    return 1;
}

int clear_highlight_marks(CoreDocument *document) {
    if (!document) return 0;
    if (document->figure) set_all_objects_highlighted(0, document->figure);
    document->changes |= CHANGE_CONTENT | CHANGE_TOOLS;
    return 1;
}

int can_reorder_selection(CoreDocument *document, int mode) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    ArrangeOperation dry = {0, 0};
    return reorder_selected_objects(figure, mode, &dry) && dry.would_change;
}

int reorder_selection(CoreDocument *document, int mode) {
    if (!document) return 0;
    ArrangeOperation run = {1, 0};
    if (!open_edit_undo_point(document, UNDO_WITHOUT_SELECTION)) return 0;
    const int reordered = reorder_selected_objects(document->figure, mode, &run);
    commit_undo_point(document);
    document->changes |= CHANGE_CONTENT;
    // Nothing moved by a reorder that failed (memory ran out for the
    // selection's list) is a failure; a part moved is shown like a whole.
    return reordered || run.would_change ? 1 : 0;
}

int can_align_selection(CoreDocument *document, int mode) {
    Figure *figure = figure_of(document);
    if (!figure) return 0;
    ArrangeOperation dry = {0, 0};
    return align_selected_objects(figure, mode, &dry) && dry.would_change;
}

int align_selection(CoreDocument *document, int mode) {
    if (!document) return 0;
    ArrangeOperation run = {1, 0};
    // Without its undo point (memory ran out) the move could not be taken
    // back: nothing moves.
    if (!open_edit_undo_point(document, UNDO_WITH_SELECTION)) return 0;
    int no_memory = 0;
    align_selected_objects_noting_memory(document->figure, mode, &run, &no_memory);
    commit_undo_point(document);
    document->changes |= CHANGE_CONTENT;
    return no_memory ? 0 : 1;
}
