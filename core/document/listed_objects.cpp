// The listed-object entries (see listed_objects.h): thin checks over the
// figure's selection set, the object's flags and its action script.
#include "core/document/listed_objects.h"
#include "core/document/document_scripts.h"

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/behaviour_predicates.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_queries.h"
#include "core/model/figure_settings.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_properties.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/objects/action_tables.h"
#include "core/objects/number_objects.h"

#include <string.h>

// ObjectClasses: polygon edges carry no state of their own; icon buttons and
// questions have sections of their own.
static const int POLYGON_EDGE_CLASS = 15;
static const int ICON_BUTTON_CLASS = 43;
static const int QUESTION_CLASS = 81;
// States that are saved with the document: changing them is an undo step.
static const int SAVED_STATES = LISTED_HIDDEN | LISTED_ANIMATED | LISTED_EDIT_LOCKED | LISTED_MOVE_LOCKED;

static int set_size(CoreDocument *document) {
    return document && document->figure ? document->figure->selection.count : 0;
}

static FigureObject *listed(CoreDocument *document, int index) {
    if (!document || !document->figure || index < 0 || index >= document->figure->selection.count) return nullptr;
    return document->figure->selection.objects[index];
}

int list_objects_at_point(CoreDocument *document, int x, int y) {
    return document && fill_selection_set_at_pixel(document->figure, x, y) ? set_size(document) : 0;
}

int list_selected_objects(CoreDocument *document) {
    return document && fill_selection_set_with_selected(document->figure) ? set_size(document) : 0;
}

int list_objects_by_id(CoreDocument *document, int count, const int *ids) {
    return document && select_objects_by_id(document->figure, count, ids) ? set_size(document) : 0;
}

int list_object_and_parents(CoreDocument *document, int index) {
    return document && select_object_with_parents(index, document->figure) ? set_size(document) : 0;
}

// ---------------------------------------------------------------------------
// States.

static int applicable_states(Figure *figure, FigureObject *object) {
    const int edge = get_kind_class(object->kind) == POLYGON_EDGE_CLASS;
    int applicable = LISTED_HOVERED | LISTED_SELECTED | LISTED_HIGHLIGHTED;
    if (!edge && !is_object_ghost(figure, object)) applicable |= LISTED_HIDDEN;
    if (is_object_animatable(figure, object)) applicable |= LISTED_ANIMATED;
    if (!edge) applicable |= LISTED_EDIT_LOCKED | LISTED_MOVE_LOCKED;
    return applicable;
}

int get_listed_object_states(CoreDocument *document, int index, int *out_applicable, int *out_values) {
    if (out_applicable) *out_applicable = 0;
    if (out_values) *out_values = 0;
    FigureObject *object = listed(document, index);
    if (!object || !out_applicable || !out_values) return 0;
    Figure *figure = document->figure;
    *out_applicable = applicable_states(figure, object);
    int values = 0;
    if (is_object_hidden(figure, object) || is_object_ghost(figure, object)) values |= LISTED_HIDDEN;
    if (is_object_animated(figure, object)) values |= LISTED_ANIMATED;
    if (is_object_edit_locked(figure, object)) values |= LISTED_EDIT_LOCKED;
    if (is_object_move_locked(figure, object)) values |= LISTED_MOVE_LOCKED;
    if (is_object_hovered(figure, object)) values |= LISTED_HOVERED;
    if (is_object_selected(figure, object)) values |= LISTED_SELECTED;
    if (is_object_highlighted(figure, object)) values |= LISTED_HIGHLIGHTED;
    *out_values = values;
    return 1;
}

int set_listed_object_states(CoreDocument *document, int index, int mask, int values) {
    FigureObject *object = listed(document, index);
    if (!object) return 0;
    if (!mask) return 1;
    Figure *figure = document->figure;
    mask &= applicable_states(figure, object);
    const int bracket = (mask & SAVED_STATES) != 0;
    if (bracket && !open_edit_undo_point(document, 1)) return 0;
    if (mask & LISTED_HIDDEN) set_object_hidden(figure, object, values & LISTED_HIDDEN ? 1 : 0);
    if (mask & LISTED_ANIMATED) set_object_animated(figure, object, values & LISTED_ANIMATED ? 1 : 0);
    if (mask & LISTED_EDIT_LOCKED) set_object_edit_locked(figure, object, values & LISTED_EDIT_LOCKED ? 1 : 0);
    if (mask & LISTED_MOVE_LOCKED) set_object_move_locked(figure, object, values & LISTED_MOVE_LOCKED ? 1 : 0);
    if (mask & LISTED_HOVERED) set_object_hovered(values & LISTED_HOVERED ? 1 : 0, object, figure);
    if (mask & LISTED_SELECTED) set_object_selected(figure, object, values & LISTED_SELECTED ? 1 : 0);
    if (mask & LISTED_HIGHLIGHTED) set_object_flags(figure, object, values & LISTED_HIGHLIGHTED ? 1 : 0, STATE_HIGHLIGHTED);
    if (bracket) commit_undo_point(document);
    document->changes |= CHANGE_CONTENT | CHANGE_SELECTION_VALUES;
    return 1;
}

// ---------------------------------------------------------------------------
// Comment, class and ids.

int get_listed_object_comment(CoreDocument *document, int index, int *out_has, char **out_text) {
    if (out_has) *out_has = 0;
    if (out_text) *out_text = nullptr;
    FigureObject *object = listed(document, index);
    if (!object || !out_has || !out_text) return 0;
    if (!get_object_comment(object, out_text)) return 0;
    *out_has = *out_text ? 1 : 0;
    return 1;
}

int set_listed_object_comment(CoreDocument *document, int index, const char *text) {
    FigureObject *object = listed(document, index);
    if (!object) return 0;
    if (!open_edit_undo_point(document, 0)) return 0;
    const int result = set_object_comment(object, text);
    commit_undo_point(document);
    return result ? 1 : 0;
}

int get_listed_object_type(CoreDocument *document, int index) {
    FigureObject *object = listed(document, index);
    return object ? get_kind_class(object->kind) : 0;
}

int get_listed_object_id(CoreDocument *document, int index, int *out_id, int *out_label_id) {
    if (out_id) *out_id = 0;
    if (out_label_id) *out_label_id = 0;
    FigureObject *object = listed(document, index);
    if (!object || !out_id || !out_label_id) return 0;
    // Ids are given when first needed: the caller keeps this one to find the
    // object again (a script's reference, a dialog's result), so 0 ("none
    // yet") would name nothing.
    object_id(object->owner, object);
    *out_id = object->id;
    // The glued text that shows the object on the page: its label, or for a
    // number or an expression the text that displays its value.
    for (int i = 0; i < object->dependant_count; ++i) {
        FigureObject *text = object->dependants[i];
        FigureObject *owner = nullptr;
        if (text && text->kind == KIND_TEXT_GLUE &&
            (get_label_owner(text, &owner) || get_displayed_number(text, &owner) ||
             get_displayed_expression(text, &owner)) &&
            owner == object) {
            object_id(text->owner, text);
            *out_label_id = text->id;
            break;
        }
    }
    return 1;
}

// A built object is named by its construction (the image of a point under a
// rotation, a midpoint), whose key the string tables hold; the finer keys of
// the other kinds (triangle, square, timer) have no texts, so those keep their
// kind's key.
char *get_listed_object_relation(CoreDocument *document, int index) {
    FigureObject *object = listed(document, index);
    if (!object) return nullptr;
    const int code = get_object_build_code(object);
    const char *key = code >= 1 && code <= BUILD_CODE_COUNT ? get_build_code_key(code) : nullptr;
    return duplicate_text(key ? key : get_object_kind_key(object->kind));
}

// ---------------------------------------------------------------------------
// Pages.

// The answer for one layer: the number of the first page showing it when it
// is that page's own layer, else 0.
static int page_of_layer(CoreDocument *document, int layer_id) {
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(document->pages->items[i]);
        for (int cell = 0; cell < get_ptr_array_count(page->layers); ++cell) {
            const DocumentLayer *layer = static_cast<const DocumentLayer *>(page->layers->items[cell]);
            if (layer->id == layer_id) return cell == 0 ? i + 1 : 0;
        }
    }
    return 0;
}

int get_listed_objects_pages(CoreDocument *document, int *out_count, int **out_pages) {
    if (out_count) *out_count = 0;
    if (out_pages) *out_pages = nullptr;
    if (!document || !document->figure || !out_count || !out_pages) return 0;
    const SelectionSet *set = &document->figure->selection;
    int total = 0;
    for (int i = 0; i < set->count; ++i) total += set->objects[i]->layer_count;
    if (total == 0) return 1;
    int *layers = static_cast<int *>(allocate_block(sizeof(int) * (size_t)total));
    if (!layers) return 0;
    int count = 0;
    for (int i = 0; i < set->count; ++i)
        for (int l = 0; l < set->objects[i]->layer_count; ++l) {
            const int id = set->objects[i]->layer_ids[l];
            int seen = 0;
            for (int k = 0; k < count && !seen; ++k) seen = layers[k] == id;
            if (!seen) layers[count++] = id;
        }
    for (int k = 0; k < count; ++k) layers[k] = page_of_layer(document, layers[k]);
    *out_pages = layers;
    *out_count = count;
    return 1;
}

// ---------------------------------------------------------------------------
// Action scripts and events: read and written through the object's
// properties record, which knows where each kind keeps its script (a number
// in the action object that watches it).

// The requested sections of the i-th object; the caller frees the strings.
static int read_listed(CoreDocument *document, int index, int mask, ObjectProperties *record) {
    zero_block(sizeof *record, record);
    record->request_mask = mask;
    return document && document->figure && get_selection_set_object_properties(document->figure, index, record) ? 1 : 0;
}

// Hands out one string of the record and frees the others.
static char *take_string(ObjectProperties *record, char **field) {
    char *text = *field;
    *field = nullptr;
    free_object_properties_strings(record);
    return text;
}

char *get_listed_object_action(CoreDocument *document, int index) {
    ObjectProperties record;
    if (!read_listed(document, index, PROPERTY_ACTION_SCRIPT, &record)) return nullptr;
    return take_string(&record, &record.script);
}

char *get_listed_object_button_command(CoreDocument *document, int index) {
    ObjectProperties record;
    if (!read_listed(document, index, PROPERTY_ICON, &record)) return nullptr;
    return take_string(&record, &record.icon_name);
}

static int replace_record_string(char **field, const char *text) {
    char *copy = nullptr;
    if (text && !(copy = duplicate_text(text))) return 0;
    release_block(*field);
    *field = copy;
    return 1;
}

int set_listed_object_action(CoreDocument *document, int index, const char *text, const char *command,
                             int button_style) {
    ObjectProperties record;
    const int mask = PROPERTY_GENERAL | PROPERTY_ACTION_SCRIPT | PROPERTY_ICON | PROPERTY_BUTTON;
    if (!read_listed(document, index, mask, &record)) return 0;
    int result = 0;
    if (record.may_carry_script && replace_record_string(&record.script, text)) {
        int write = PROPERTY_ACTION_SCRIPT;
        if (record.object_class == ICON_BUTTON_CLASS) {
            if (command && replace_record_string(&record.icon_name, command)) write |= PROPERTY_ICON;
            if (button_style >= 0 && record.button_present) {
                record.button_record_style = button_style;
                write |= PROPERTY_BUTTON;
            }
        }
        record.request_mask = write;
        if (open_edit_undo_point(document, 1)) {
            result = set_selection_set_object_properties(document->figure, index, &record);
            commit_undo_point(document);
        }
    }
    free_object_properties_strings(&record);
    return result ? 1 : 0;
}

char *get_listed_object_mcq_config(CoreDocument *document, int index) {
    ObjectProperties record;
    if (!read_listed(document, index, PROPERTY_GENERAL | PROPERTY_QUESTION, &record)) return nullptr;
    if (record.object_class != QUESTION_CLASS) {
        free_object_properties_strings(&record);
        return nullptr;
    }
    return take_string(&record, &record.question_config);
}

int set_listed_object_mcq_config(CoreDocument *document, int index, const char *text) {
    ObjectProperties record;
    if (!read_listed(document, index, PROPERTY_GENERAL | PROPERTY_QUESTION, &record)) return 0;
    int result = 0;
    if (record.object_class == QUESTION_CLASS && replace_record_string(&record.question_config, text)) {
        record.request_mask = PROPERTY_QUESTION;
        if (open_edit_undo_point(document, 0)) {
            result = set_selection_set_object_properties(document->figure, index, &record);
            commit_undo_point(document);
        }
    }
    free_object_properties_strings(&record);
    return result ? 1 : 0;
}

// A script run by hand changes the page as a click on the object would, and
// is undone in one step like it; a run that changes nothing leaves no step.
int run_listed_object_event(CoreDocument *document, int index, const char *event) {
    if (!document) return 0;
    // A step already open (a text edited in place) takes the run with it.
    const int bracket = !has_open_undo_point(document);
    if (bracket && !open_edit_undo_point(document, 0)) return 0;
    const int result = run_selection_set_object_event(document->figure, index, event);
    // Its page turn too, as a click's.
    run_queued_document_commands(document);
    if (bracket) commit_undo_point(document);
    return result;
}

int select_listed_object(CoreDocument *document, int index) {
    FigureObject *object = listed(document, index);
    if (!object || !set_object_selected(document->figure, object, 1)) return 0;
    document->changes |= CHANGE_SELECTION;
    return 1;
}

int withdraw_listed_object(CoreDocument *document, int index) {
    FigureObject *object = listed(document, index);
    if (!object) return 0;
    Figure *figure = document->figure;
    const int move_lock = figure->modes.move_lock_active;
    const int edit_lock = figure->modes.edit_lock_active;
    set_figure_move_lock_active_mode(figure, 0);
    set_figure_edit_lock_active_mode(figure, 0);
    set_all_objects_selected(figure, 0, 0);
    set_object_selected(figure, object, 1);
    const int result = withdraw_selection(document);
    set_figure_move_lock_active_mode(figure, move_lock);
    set_figure_edit_lock_active_mode(figure, edit_lock);
    return result;
}
