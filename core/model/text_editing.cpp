// The figure's side of in-place text editing (which text is edited, begin,
// commit, end, inserting references, measuring) and of pasting a copied
// number or text zone with its label as a live copy. The host's editor is
// reached only through the figure's TextEditorCallbacks.
#include "core/model/text_editing.h"

#include "core/model/action_interpreter.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_services.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/graph/evaluation.h"
#include "core/model/picking.h"
#include "core/objects/number_objects.h"
#include "core/model/text_layout.h"
#include "core/objects/rich_text.h"
#include "core/objects/text_payloads.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

static TextEditorCallbacks *editor_of(Figure *figure) { return figure ? figure->text_editor : nullptr; }

// ---------------------------------------------------------------------------
// Text objects.

int change_text_content(FigureObject *text, const char *markup) {
    TextData *data = get_text_data(text);
    if (!data) return 0;
    char *copy = nullptr;
    if (markup && *markup) {
        copy = duplicate_text(markup);
        if (!copy) return 0;
    }
    release_block(data->markup);
    data->markup = copy;
    text->layout_fresh = 0;
    invalidate_dependants(text);
    return 1;
}

int invalidate_text_layout(FigureObject *text, Figure *figure) {
    if (!text || !figure || !get_text_data(text)) return 0;
    return mark_text_cache_dirty(text, figure);
}

int copy_text_object_text(Figure *figure, char **out_text, FigureObject *object) {
    if (out_text) *out_text = nullptr;
    if (!figure || !out_text || !get_text_data(object)) return 0;
    // An empty text is a copy of "".
    char *plain = read_text_object_string(figure, 0, object);
    *out_text = plain ? plain : duplicate_text("");
    return *out_text ? 1 : 0;
}

int measure_plain_text(Figure *figure, double *out_width, double *out_height, const char *text,
                       const char *font_face, double size) {
    if (out_width) *out_width = 0.0;
    if (out_height) *out_height = 0.0;
    // Nothing is measured without the host's text functions.
    if (!editor_of(figure) || !out_width || !out_height || !text) return 0;
    return measure_string_in_font(font_face, figure, text, size, out_width, out_height);
}

int measure_rich_text(const char *markup, Figure *figure, double *out_width, double *out_height) {
    if (out_width) *out_width = 0.0;
    if (out_height) *out_height = 0.0;
    if (!markup || !*markup) return 0;
    return measure_markup_in_first_font(markup, figure, out_width, out_height);
}

int resize_text_box(double width, double height, FigureObject *text, Figure *figure) {
    if (!figure || !get_text_data(text) || !(width >= 0) || !(height >= 0)) return 0;
    return apply_edit_box_size_to_text(figure, text, width, height);
}

int refresh_text_layout(Figure *figure, FigureObject *text, int set_out_of_date) {
    if (!figure || !get_text_data(text)) return 0;
    // No layout is prepared without the host's text functions.
    if (!editor_of(figure)) return 0;
    if (set_out_of_date) {
        mark_text_cache_stale(figure, text);
        text->layout_fresh = 0;
    }
    return prepare_text_object_layout(text, figure);
}

int refresh_text_references(FigureObject *text, Figure *figure) {
    if (!figure || !get_text_data(text)) return 0;
    return rebuild_text_value_references(figure, text);
}

int format_default_text(const char *text, char **out_markup, Figure *figure) {
    if (out_markup) *out_markup = nullptr;
    if (!figure || !out_markup) return 0;
    return wrap_text_in_default_font(figure, out_markup, text);
}

FigureObject *find_text_reference_at(Figure *figure, const Point2D *position, FigureObject *text_object) {
    if (!figure || !position || !get_text_data(text_object)) return nullptr;
    if (is_object_locked_for_pointer(figure, text_object)) return nullptr;
    FigureObject *found = nullptr;
    if (hit_test_text_reference(figure, text_object, position, &found) == 1) return found;
    FigureObject *expression = nullptr;
    if (text_object->kind == KIND_TEXT_GLUE && get_displayed_expression(text_object, &expression) == 1)
        return expression;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Editing.

int is_text_editing(Figure *figure) { return figure && figure->edited_text ? 1 : 0; }

FigureObject *get_edited_text_object(Figure *figure) { return figure ? figure->edited_text : nullptr; }

// 0 for a markup the parser refuses. Such a text shows nothing; an edit of it
// would open empty and, once closed, store its emptiness over the markup and
// delete the text with it.
static int is_text_markup_readable(FigureObject *text) {
    const TextData *data = get_text_data(text);
    if (!data || !data->markup || !*data->markup) return 1;
    RichText probe;
    zero_block(sizeof probe, &probe);
    const int readable = parse_rich_text_markup(&probe, data->markup);
    clear_rich_text(&probe);
    return readable;
}

int begin_text_edit(Figure *figure, FigureObject *text) {
    if (!figure || !figure->objects || !text || !get_text_data(text)) return 0;
    // Ending the running edit may delete the text asked for (clicked again
    // once emptied): hold it by id.
    if (!object_id(figure->objects, text)) return 0;
    const int id = text->id;
    end_text_edit(figure);
    text = find_object_by_id(figure->objects, id);
    if (!text || !get_text_data(text)) return 0;
    if (is_edit_lock_active(figure) && is_object_edit_locked(figure, text)) return 0;
    if (!is_text_markup_readable(text)) return 0;
    set_object_selected(figure, text, 0);
    if (figure->callbacks.notices.text_edit_begins) figure->callbacks.notices.text_edit_begins(figure);
    figure->edited_text = text;
    set_object_flags(figure, text, 1, STATE_TEXT_EDITED);
    int opened = open_text_editor_on_object(figure, text);
    if (!opened) {
        set_object_flags(figure, text, 0, STATE_TEXT_EDITED);
        figure->edited_text = nullptr;
    }
    return opened;
}

// What a user-change counter compares: the shown number, else the plain text.
struct ShownValue {
    int is_number;
    NumberValue number;
    char *text;   // owned
};

static void note_shown_value(Figure *figure, FigureObject *text, ShownValue *out) {
    zero_block(sizeof *out, out);
    // A text zone that reads as a number shows its own value, worked out
    // from the text it holds now: the same answer written another way ("4",
    // "2+2") is no change.
    if (text->kind == KIND_TEXT_FREE_TEXT_ZONE && evaluate_object(text) && query_number_record(text, &out->number)) {
        out->is_number = 1;
        return;
    }
    FigureObject *number = nullptr;
    if (get_displayed_number(text, &number) == 1 && number && query_number_record(number, &out->number)) {
        out->is_number = 1;
        return;
    }
    copy_text_object_text(figure, &out->text, text);
}

static int same_shown_value(const ShownValue *a, const ShownValue *b) {
    if (a->is_number != b->is_number) return 0;
    if (a->is_number)
        return a->number.state == b->number.state && a->number.unit_class == b->number.unit_class &&
               a->number.cm_power == b->number.cm_power && a->number.second_power == b->number.second_power &&
               fabs(a->number.value - b->number.value) <= 1e-8;
    if (!a->text || !b->text) return a->text == b->text;
    return strcmp(a->text, b->text) == 0;
}

static int markups_differ(const char *a, const char *b) {
    if (!a || !b) return a != b;
    return strcmp(a, b) != 0;
}

int commit_text_edit(Figure *figure) {
    if (!figure) return 0;
    FigureObject *text = figure->edited_text;
    if (!text) return 1;
    FigureObject *counter = find_user_change_counter(text);
    ShownValue before, after;
    zero_block(sizeof before, &before);
    zero_block(sizeof after, &after);
    if (counter) note_shown_value(figure, text, &before);
    TextData *data = get_text_data(text);
    char *markup_before = data && data->markup ? duplicate_text(data->markup) : nullptr;
    int result = read_back_text_editor(figure, text);
    data = get_text_data(text);
    int changed = markups_differ(markup_before, data ? data->markup : nullptr);
    release_block(markup_before);
    if (counter) {
        note_shown_value(figure, text, &after);
        if (!same_shown_value(&before, &after)) {
            changed = 1;
            adjust_number_value(counter, 1, 1.0);
        }
        release_block(before.text);
        release_block(after.text);
    }
    invalidate_text_layout(text, figure);
    // A label's box is fitted to its new text now, inside the edit's undo
    // step: fitted at the next drawing, it would change the figure under the
    // step that follows, which then never counts as one that undoes nothing.
    refresh_text_layout(figure, text, 0);
    if (changed && figure->callbacks.notices.states_changed) figure->callbacks.notices.states_changed(figure);
    return result;
}

// A number the emptied text showed may go with it when nothing else uses it:
// no other object refers to it and nothing but the text depends on it. A
// slider or a text zone always stays.
static int goes_with_text(FigureObject *target, FigureObject *text, int parents_allowed) {
    if (!target || target == text) return 0;
    if (target->kind == KIND_SLIDER || target->kind == KIND_TEXT_FREE_TEXT_ZONE) return 0;
    if (target->back_link_count > 1) return 0;
    if (!parents_allowed && target->parent_count > 0) return 0;
    for (int i = 0; i < target->dependant_count; ++i)
        if (target->dependants[i] && target->dependants[i] != text) return 0;
    return 1;
}

static int deletion_handler(FigureObject *object, void *user_data) {
    return release_deleted_object(object, static_cast<Figure *>(user_data));
}

// Deletes the text and the numbers only it showed, one marked object at a
// time: one deletion can take another marked object.
static void delete_emptied_text(Figure *figure, FigureObject *text) {
    clear_all_object_marks(STATE_DELETE_MARK, figure);
    set_object_flags(figure, text, 1, STATE_DELETE_MARK);
    const int parents_allowed = text->kind == KIND_TEXT_GLUE;
    for (int i = 0; i < text->link_count; ++i) {
        FigureObject *target = text->links[i].target;
        if (goes_with_text(target, text, parents_allowed)) set_object_flags(figure, target, 1, STATE_DELETE_MARK);
    }
    int deleted = 0;
    for (;;) {
        FigureObject *marked = figure->objects->first;
        while (marked && !(marked->flags & STATE_DELETE_MARK)) marked = marked->next;
        if (!marked) break;
        if (delete_object_cascade(figure->objects, &marked, deletion_handler, figure) != 1) break;
        deleted = 1;
    }
    if (deleted && figure->callbacks.notices.objects_deleted) figure->callbacks.notices.objects_deleted(figure);
}

static int evaluate_action_filter(FigureObject *object, void *unused) {
    return object && object->kind == KIND_ACTION ? 1 : 0;
}

// 1 when the text's content holds a live reference under the slot.
static int shows_link_slot(const RichText *content, int slot) {
    for (const TextRun *run = content->runs; run; run = run->next) {
        int flag = 0, ref_slot = 0;
        if (read_object_ref_run(run, &flag, &ref_slot) && flag == 0 && ref_slot == slot) return 1;
    }
    return 0;
}

// A reference erased from a text, or typed over in a number's label, leaves
// its link behind, and the link would still select the number with the
// label and delete it, with all built on it, when the label goes. The
// links follow what the stored text shows once its edit ends (not at a
// commit: the editor's own undo may bring a reference back until then). An
// emptied text keeps them: they name the numbers that go with it. A label's
// link to what it labels is part of it and stays.
static void drop_unshown_links(FigureObject *text) {
    if (text->link_count == 0 || (text->kind != KIND_TEXT_FREE && text->kind != KIND_TEXT_GLUE)) return;
    const TextData *data = get_text_data(text);
    if (!data || !data->markup || !*data->markup) return;
    RichText *content = create_rich_text();
    if (!content) return;
    const char *shown = parse_rich_text_markup(content, data->markup) ? get_rich_text_string(content) : nullptr;
    for (int i = 0; shown && *shown && i < text->link_count;) {
        FigureObject *target = text->links[i].target;
        // A text zone is shown by reference whatever it holds now (a word
        // gives it no number).
        int is_reference = target && (get_number_data(target) || target->kind == KIND_EXPRESSION ||
                                      target->kind == KIND_TEXT_FREE_TEXT_ZONE);
        if (!is_reference || find_parent_index(text, target) >= 0 || shows_link_slot(content, text->links[i].slot) ||
            remove_object_link(text, target) != 1)
            ++i;
    }
    free_rich_text(content);
}

int end_text_edit(Figure *figure) {
    if (!figure) return 0;
    clear_text_edit_marks(figure);
    FigureObject *text = figure->edited_text;
    if (!text) return 1;
    // Before the editor closes: the host ends the edit's undo step there.
    drop_unshown_links(text);
    int empty = 0;
    int result = close_text_editor(text, &empty, figure);
    figure->edited_text = nullptr;
    if (empty && text->kind != KIND_TEXT_FREE_TEXT_ZONE && figure->objects) delete_emptied_text(figure, text);
    if (figure->objects) {
        // Actions may run while the list is walked: nothing is freed under it.
        ObjectFilter filter = {evaluate_action_filter, nullptr};
        ++figure->action_nesting;
        evaluate_all_objects(figure->objects, &filter);
        --figure->action_nesting;
        flush_deferred_token_deletions(figure);
    }
    if (figure->callbacks.notices.text_edit_ends) figure->callbacks.notices.text_edit_ends(figure);
    return result;
}

int insert_text_reference(Figure *figure, FigureObject *object) {
    FigureObject *text = figure ? figure->edited_text : nullptr;
    TextEditorCallbacks *editor = editor_of(figure);
    if (!text || !object || !editor || !editor->insert) return 0;
    if (!get_number_data(object) && object->kind != KIND_EXPRESSION) return 0;
    FigureObject *shown = nullptr, *expression = nullptr;
    int takes = text->kind == KIND_TEXT_FREE || get_displayed_number(text, &shown) == 1 ||
                (text->kind == KIND_TEXT_GLUE && text->parent_count == 1 &&
                 get_displayed_expression(text, &expression) == 1);
    if (!takes) return 0;
    return insert_reference_into_editor(object, text, figure);
}

// ---------------------------------------------------------------------------
// Pasting references.

int reset_reference_paste_state(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->reference_paste.label_markup);
    zero_block(sizeof figure->reference_paste, &figure->reference_paste);
    return 1;
}

// The copied objects: at most this many make a number with its label.
enum { MAX_PASTE_SOURCE_OBJECTS = 3 };

// The label of a copied number: a text that refers to it in the copy whose
// counterpart in the figure (the back link at the same index of the figure's
// number) is a selected glued text with a link slot to it.
static FigureObject *find_number_label(Figure *figure, FigureObject *copied, int *out_slot) {
    FigureObject *number = copied->id > 0 ? find_object_by_id(figure->objects, copied->id) : nullptr;
    if (!number) return nullptr;
    for (int i = 0; i < copied->back_link_count; ++i) {
        FigureObject *holder = copied->back_links[i];
        if (!holder || !get_text_data(holder)) continue;
        // The figure may have changed since the copy: an index it does not
        // have qualifies nothing.
        if (i >= number->back_link_count || !number->back_links) continue;
        FigureObject *label = number->back_links[i];
        if (!label || label->kind != KIND_TEXT_GLUE || !(label->flags & STATE_SELECTED)) continue;
        int slot = 0;
        if (get_link_slot(label, number, &slot) == 1) {
            *out_slot = slot;
            return label;
        }
    }
    return nullptr;
}

int record_reference_paste_source_from_list(ObjectList *copied, Figure *figure) {
    if (!figure) return 0;
    reset_reference_paste_state(figure);
    if (!copied || !figure->objects || copied->count > MAX_PASTE_SOURCE_OBJECTS) return 0;
    FigureObject *label = nullptr, *source = nullptr;
    int slot = 0;
    FigureObject *object = copied->first;
    for (; object; object = object->next) {
        if (object->kind == KIND_SLIDER) break;
        if (object->kind == KIND_TEXT_FREE_TEXT_ZONE) {
            FigureObject *zone = object->id > 0 ? find_object_by_id(figure->objects, object->id) : nullptr;
            if (!zone) break;
            if (!label) {
                label = zone;
                source = object;
                slot = 1;
            }
            continue;
        }
        if (get_number_data(object)) {
            int found_slot = 0;
            FigureObject *found = find_number_label(figure, object, &found_slot);
            if (!found) break;
            if (!label) {
                label = found;
                source = object;
                slot = found_slot;
            }
            continue;
        }
        if (get_text_data(object) || object->kind == KIND_ACTION) continue;
        break;
    }
    if (object || !label) return 0;
    ReferencePasteState *state = &figure->reference_paste;
    TextData *data = get_text_data(label);
    if (!data || !data->markup) return 0;
    state->label_markup = duplicate_text(data->markup);
    if (!state->label_markup) return 0;
    state->source_id = source->id;
    state->label_x = data->position.x;
    state->label_y = data->position.y;
    state->screen_aligned = is_screen_aligned_object(label);
    get_object_style(label, figure, &state->label_style);
    state->link_slot = slot;
    return 1;
}

int record_reference_paste_source(const char *figure_text, int length, Figure *figure) {
    if (!figure) return 0;
    reset_reference_paste_state(figure);
    if (!figure_text || length <= 0) return 0;
    Figure *copy = create_figure();
    if (!copy) return 0;
    int recorded = 0;
    if (get_figure_text_hooks()->read_figure_buffer(figure_text, length, copy, nullptr) == 1)
        recorded = record_reference_paste_source_from_list(copy->objects, figure);
    free_figure(&copy);
    return recorded;
}

// The label of a pasted text zone: the recorded markup's first FONT tag and
// its bold, italic and underline around one reference to the slot; none when
// the markup has no FONT tag.
static char *build_zone_label_markup(const char *recorded, int slot) {
    const char *font = recorded ? strstr(recorded, "<FONT") : nullptr;
    const char *font_end = font ? strchr(font, '>') : nullptr;
    if (!font_end) return nullptr;
    static const char *const OPEN[3] = {"<B>", "<I>", "<U>"};
    static const char *const CLOSE[3] = {"</B>", "</I>", "</U>"};
    int has[3];
    size_t length = (size_t)(font_end + 1 - font) + 64;
    for (int i = 0; i < 3; ++i) {
        has[i] = strstr(recorded, OPEN[i]) != nullptr;
        length += 8;
    }
    char *markup = static_cast<char *>(alloc_zeroed_block(length));
    if (!markup) return nullptr;
    size_t n = (size_t)(font_end + 1 - font);
    memcpy(markup, font, n);
    for (int i = 0; i < 3; ++i)
        if (has[i]) n += (size_t)snprintf(markup + n, length - n, "%s", OPEN[i]);
    n += (size_t)snprintf(markup + n, length - n, "<REF ref=\"%d\">-</REF>", slot);
    for (int i = 2; i >= 0; --i)
        if (has[i]) n += (size_t)snprintf(markup + n, length - n, "%s", CLOSE[i]);
    snprintf(markup + n, length - n, "</FONT>");
    return markup;
}

int paste_dynamic_reference(Figure *figure, const PasteOptions *placement) {
    if (!figure || !figure->objects) return 0;
    ReferencePasteState *state = &figure->reference_paste;
    int layer = 0;
    if (!state->source_id || get_active_layer(figure, &layer) != 1) return 0;
    FigureObject *source = find_object_by_id(figure->objects, state->source_id);
    if (!source) return 0;
    const int count_before = figure->objects->count;
    FigureObject *copy = create_number_copy(figure->objects, source);
    const int copy_new = figure->objects->count > count_before;
    FigureObject *label = copy ? create_glued_text(figure->objects, &copy, 1) : nullptr;
    int slot = state->link_slot;
    if (!label || add_object_link(label, copy, &slot) != LINK_ADDED) {
        if (label) delete_object(figure->objects, figure, deletion_handler, &label);
        if (copy && copy_new) delete_object(figure->objects, figure, deletion_handler, &copy);
        reset_reference_paste_state(figure);
        return 0;
    }
    state->link_slot = slot;
    char *zone_markup = source->kind == KIND_TEXT_FREE_TEXT_ZONE ? build_zone_label_markup(state->label_markup, slot)
                                                                 : nullptr;
    const char *markup = source->kind == KIND_TEXT_FREE_TEXT_ZONE ? zone_markup : state->label_markup;
    int stored = markup && strstr(markup, "<FONT") && change_text_content(label, markup);
    release_block(zone_markup);
    if (!stored && refresh_text_references(label, figure) != 1) {
        delete_object(figure->objects, figure, deletion_handler, &label);
        if (copy_new) delete_object(figure->objects, figure, deletion_handler, &copy);
        reset_reference_paste_state(figure);
        return 0;
    }
    Point2D position = {state->label_x, state->label_y};
    if (!state->screen_aligned) project_figure_point(&position, figure);
    if (placement && placement->offset_given) {
        position.x += placement->offset_x;
        position.y += figure->y_flip ? -placement->offset_y : placement->offset_y;
    }
    change_text_position(label, &position);
    // Without its layer, style or runtime state (memory ran out) a pasted
    // object would be in the figure but never shown: the paste goes again.
    FigureObject *made[2] = {copy, label};
    int set_up = 1;
    for (FigureObject *object : made) {
        set_up = set_up && add_object_layer(object, layer) && apply_default_style(object, figure) &&
                 init_object_runtime(object, figure);
        if (set_up) apply_default_locks(figure, object);
    }
    if (!set_up || !set_object_style(figure, &state->label_style, label)) {
        delete_object(figure->objects, figure, deletion_handler, &label);
        if (copy_new) delete_object(figure->objects, figure, deletion_handler, &copy);
        reset_reference_paste_state(figure);
        return 0;
    }
    set_object_selected(figure, copy, 1);
    set_object_selected(figure, label, 1);
    invalidate_text_layout(label, figure);
    // Fitting a text to its content keeps its upper edge, while the copied
    // label's position is its lower-left corner: laid out now (where the host
    // measures texts), the label is put there again, so that it lands where
    // the copied one stands shifted by the offset, not lower by its height.
    if (refresh_text_layout(figure, label, 1) == 1) change_text_position(label, &position);
    return 1;
}

ReferencePasteState *save_reference_paste_state(Figure *figure) {
    if (!figure) return nullptr;
    ReferencePasteState *saved = static_cast<ReferencePasteState *>(alloc_zeroed_block(sizeof *saved));
    if (!saved) return nullptr;
    *saved = figure->reference_paste;
    saved->label_markup = nullptr;
    if (figure->reference_paste.label_markup) {
        saved->label_markup = duplicate_text(figure->reference_paste.label_markup);
        if (!saved->label_markup) {
            release_block(saved);
            return nullptr;
        }
    }
    return saved;
}

int restore_reference_paste_state(Figure *figure, ReferencePasteState **saved) {
    ReferencePasteState *copy = saved ? *saved : nullptr;
    if (saved) *saved = nullptr;
    if (!figure) {
        if (copy) release_block(copy->label_markup);
        release_block(copy);
        return 0;
    }
    reset_reference_paste_state(figure);
    if (!copy) return 0;
    figure->reference_paste = *copy;   // the markup now belongs to the figure
    release_block(copy);
    if (!figure->objects || !find_object_by_id(figure->objects, figure->reference_paste.source_id))
        reset_reference_paste_state(figure);
    return 1;
}
