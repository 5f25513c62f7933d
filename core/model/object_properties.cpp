// Reading and writing one object through its ObjectProperties record, section
// by section; each section has its object test, its reader and its writer,
// and the writers go through the object's own setters.
#include "core/model/object_properties.h"

#include "core/base/core_arrays.h"
#include "core/geometry/lines.h"
#include "core/geometry/model3_objects.h"
#include "core/objects/traces.h"
#include "core/model/action_interpreter.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/text_editing.h"
#include "core/model/timers.h"
#include "core/objects/action_tables.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/containers.h"
#include "core/base/property_list.h"
#include "core/objects/text_payloads.h"

#include <string.h>

// The record's strings, for freeing and re-owning them together.
enum { PROPERTY_STRING_COUNT = 12 };

// Fills fields with the addresses of the record's twelve owned string members, in one fixed order,
// so that freeing and re-copying walk the same set; a string member missing from this list would
// be neither freed nor re-owned.
static void list_string_fields(ObjectProperties *r, char **fields[PROPERTY_STRING_COUNT]) {
    char **list[PROPERTY_STRING_COUNT] = {
        &r->text,   &r->icon_name, &r->media_key,       &r->model_key, &r->token_properties, &r->container_properties,
        &r->script, &r->question_config, &r->font_face, &r->font_style, &r->comment, &r->relation_key};
    for (int i = 0; i < PROPERTY_STRING_COUNT; ++i) fields[i] = list[i];
}

// Releases each owned string and nulls its member, so a second call or a later reset does not
// release the same block twice.
static void free_strings(ObjectProperties *record) {
    char **fields[PROPERTY_STRING_COUNT];
    list_string_fields(record, fields);
    for (char **field : fields) {
        release_block(*field);
        *field = nullptr;
    }
}

// Clears the record for a fresh read but keeps request_mask, so a caller can fill in the mask once
// and reuse the record. With free_strings_too 0 the string pointers are zeroed without being
// released, which only suits a record whose strings are not its own. The fields set to -1
// afterwards mark "not read": read_general overwrites them only when the object has that feature.
int reset_object_properties(ObjectProperties *record, int free_strings_too) {
    if (!record) return 0;
    if (free_strings_too) free_strings(record);
    int mask = record->request_mask;
    zero_block(sizeof *record, record);
    record->request_mask = mask;
    record->line_type = -1;
    record->conic_type = -1;
    record->polygon_vertex_count = -1;
    record->label_kind = -1;
    record->button_style = -1;
    record->smart_line = -1;
    record->button_record_style = -1;
    return 1;
}

// Unlike reset_object_properties, this zeroes the whole record, request_mask included, so the
// record must get a new mask before its next use.
int free_object_properties_strings(ObjectProperties *record) {
    if (!record) return 0;
    free_strings(record);
    zero_block(sizeof *record, record);
    return 1;
}

// Gives the record its own copy of each non-null string: each one is duplicated through
// core_strdup and the old block released. A failed copy leaves that member null and makes the
// result 0, but the loop goes on, so the other strings are still re-owned.
int reown_object_properties_strings(ObjectProperties *record) {
    if (!record) return 0;
    int ok = 1;
    char **fields[PROPERTY_STRING_COUNT];
    list_string_fields(record, fields);
    for (char **field : fields) {
        if (!*field) continue;
        char *copy = core_strdup(*field);
        release_block(*field);
        *field = copy;
        if (!copy) ok = 0;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Object tests shared by reading and writing.

static int is_editable(Figure *figure, const FigureObject *object) {
    // Editing is refused only when the figure's edit lock is active and this object is
    // edit-locked. Either condition on its own leaves the object editable.
    return is_edit_lock_active(figure) && is_object_edit_locked(figure, object) ? 0 : 1;
}

// Only the free and attached 3D models take the PROPERTY_MODEL3 section.
static int is_model3_kind_object(const FigureObject *object) {
    return object->kind == KIND_MODEL3_FREE || object->kind == KIND_MODEL3_ATTACHED;
}

// The kinds whose script section applies are objects with a generic command, buttons, and every
// number except sliders. Reading and writing pick among these three in the same order.
static int carries_script(FigureObject *object) {
    return uses_generic_command(object) || get_button_data(object) ||
           (get_number_data(object) && object->kind != KIND_SLIDER);
}

// The action object (kind 93) watching a number.
static FigureObject *find_number_action(FigureObject *number) {
    // Returns the first dependant that is an action and whose first parent is this number, or
    // null. The parent test skips actions that only depend on the number through a later parent.
    for (int i = 0; i < number->dependant_count; ++i) {
        FigureObject *d = number->dependants[i];
        if (d && d->kind == KIND_ACTION && d->parent_count > 0 && d->parents[0] == number) return d;
    }
    return nullptr;
}

// Sliders are edited through the slider section only while they are not edit-locked under an
// active lock.
static int is_slider_editable(Figure *figure, FigureObject *object) {
    return object->kind == KIND_SLIDER && is_editable(figure, object);
}

// The conic's type code 1..6 as the panel knows it.
static const int CONIC_TYPE_CODES[7] = {-1, 1, 101, 2, 3, 4, 5};

// Returns the label kind as a code. 0 means a label owned by another object, 1 an expression
// display, 2, 3 and 6 a displayed number (free, other, timer), 4 and 5 a text whose first parent
// has build code 98 or 99, and 7 anything else. The tests run in this order, so the first match
// wins.
static int read_label_kind(FigureObject *text) {
    FigureObject *other = nullptr;
    if (get_label_owner(text, &other) == 1 && other) return 0;
    if (get_displayed_expression(text, &other) == 1 && other) return 1;
    if (get_displayed_number(text, &other) == 1 && other) {
        if (is_timer_object(other)) return 6;
        if (is_free_number(other)) return 2;
        return 3;
    }
    FigureObject *first = text->parent_count > 0 && text->parents ? text->parents[0] : nullptr;
    int code = first ? get_object_build_code(first) : 0;
    if (code == 98) return 4;
    if (code == 99) return 5;
    return 7;
}

// ---------------------------------------------------------------------------
// Reading.

static int copy_string(const char *text, char **out) {
    *out = nullptr;
    // A null or empty source counts as success with a null result. 0 comes back only when
    // duplication fails, which makes the caller abandon the whole read.
    if (!text || !*text) return 1;
    *out = duplicate_text(text);
    return *out ? 1 : 0;
}

// Fills the panel's general facts. The feature fields are filled through an else-if chain, so at
// most one of line type, conic type, vertex count, button style and label kind is set. A line
// whose type query fails falls through to the later tests.
static void read_general(Figure *figure, FigureObject *object, ObjectProperties *r) {
    r->object_class = get_kind_class(object->kind);
    r->locked_for_editing = is_editable(figure, object) ? 0 : 1;
    r->busy = figure->edited_text == object || object->tool_use_count > 0;
    get_object_style_mask(object, figure, &r->style_mask);
    LineType type;
    int shape = 0, count = 0;
    const Point2D *vertices = nullptr;
    // Vectors are lines too but get no line type.
    if (is_line_object(object) && !is_vector_object(object) && query_line_type(object, &type) == 1)
        r->line_type = (int)type;
    else if (is_conic_object(object)) {
        // Maps the conic shape through CONIC_TYPE_CODES: shape 1 gives 1, shape 2 gives 101, shape
        // 6 gives 5. Shapes outside 1..6 leave conic_type at -1.
        if (query_conic_type(object, &shape) == 1 && shape >= 1 && shape <= 6) r->conic_type = CONIC_TYPE_CODES[shape];
    } else if (is_polygon_object(object)) {
        if (query_polygon_vertices(object, &vertices, &count) == 1) r->polygon_vertex_count = count;
    } else if (ButtonData *button = get_button_data(object)) {
        // The stored style counts from 1, the record from 0: a style of 2 reads as 1.
        r->button_style = button->style - 1;
    } else if (r->object_class == 41) {
        r->label_kind = read_label_kind(object);
    }
}

// Returns 0 only when copying the script fails. An object with no script, or a number with no
// action watching it, reads as success with script left null.
static int read_script(FigureObject *object, ObjectProperties *r) {
    r->may_carry_script = carries_script(object) ? 1 : 0;
    if (uses_generic_command(object)) return get_object_command(object, &r->script);
    if (ButtonData *button = get_button_data(object)) return copy_string(button->command, &r->script);
    if (get_number_data(object)) {
        FigureObject *action = find_number_action(object);
        if (action) return copy_string(get_action_data(action)->text, &r->script);
    }
    return 1;
}

// Each state is a pair: [0] says whether the panel may show or change it, [1] holds its current
// value. write_states uses the same applicability tests.
static void read_states(Figure *figure, FigureObject *object, ObjectProperties *r) {
    const int edge = object->kind == KIND_LINE_EDGE_OF_POLYGON;
    const int ghost = is_object_ghost(figure, object);
    int (*states)[2] = r->states;
    states[PROPERTY_STATE_SELECTED][0] = 1;
    states[PROPERTY_STATE_SELECTED][1] = is_object_selected(figure, object) ? 1 : 0;
    states[PROPERTY_STATE_HOVERED][0] = 1;
    states[PROPERTY_STATE_HOVERED][1] = is_object_hovered(figure, object) ? 1 : 0;
    // A ghost object always reads as hidden, and its hidden state cannot be changed; polygon edges
    // cannot be hidden either.
    states[PROPERTY_STATE_HIDDEN][0] = !ghost && !edge;
    states[PROPERTY_STATE_HIDDEN][1] = is_object_hidden(figure, object) || ghost ? 1 : 0;
    states[PROPERTY_STATE_ANIMATED][0] = is_object_animatable(figure, object) ? 1 : 0;
    states[PROPERTY_STATE_ANIMATED][1] = is_object_animated(figure, object) ? 1 : 0;
    states[PROPERTY_STATE_MOVE_LOCKED][0] = !edge;
    states[PROPERTY_STATE_MOVE_LOCKED][1] = is_object_move_locked(figure, object) ? 1 : 0;
    states[PROPERTY_STATE_EDIT_LOCKED][0] = !edge;
    states[PROPERTY_STATE_EDIT_LOCKED][1] = is_object_edit_locked(figure, object) ? 1 : 0;
    states[PROPERTY_STATE_HIGHLIGHTED][0] = 1;
    states[PROPERTY_STATE_HIGHLIGHTED][1] = is_object_highlighted(figure, object) ? 1 : 0;
    // Only numbers that are not boolean can be marked as a score.
    states[PROPERTY_STATE_SCORE][0] = get_number_data(object) && !is_boolean_number(object) ? 1 : 0;
    states[PROPERTY_STATE_SCORE][1] = is_object_score(figure, object) ? 1 : 0;
}

// Reads each section whose bit is set in the request mask, in a fixed order. It stops with 0 at
// the first failed copy, leaving earlier sections filled; get_object_properties then resets the
// record.
static int read_sections(Figure *figure, FigureObject *object, ObjectProperties *r) {
    const int mask = r->request_mask;
    if (mask & PROPERTY_GENERAL) read_general(figure, object, r);
    // The style section fails the whole read when the style cannot be obtained, even if no other
    // section was asked for.
    if ((mask & PROPERTY_STYLE) && !get_object_style(object, figure, &r->style)) return 0;
    if (mask & PROPERTY_TEXT)
        if (TextData *text = get_text_data(object)) {
            r->text_editable = is_editable(figure, object);
            if (!copy_string(text->markup, &r->text)) return 0;
        }
    if ((mask & PROPERTY_ICON) && object->kind == KIND_BUTTON_ICON) {
        r->icon_editable = is_editable(figure, object);
        if (!copy_string(get_button_data(object)->icon_name, &r->icon_name)) return 0;
    }
    if ((mask & PROPERTY_ANIMATION) && is_object_animatable(figure, object)) {
        AnimationParameters parameters;
        zero_block(sizeof parameters, &parameters);
        // The parameters are zeroed first, so fields the getter leaves alone read as 0 rather than
        // stack garbage.
        get_animation_parameters(&parameters, object, figure);
        r->animation_present = 1;
        r->animated = is_object_animated(figure, object) ? 1 : 0;
        r->animation_speed = parameters.speed;
    }
    if (mask & PROPERTY_IMAGE)
        if (MediaData *media = get_media_object_data(object)) {
            if (!copy_string(media->file_name, &r->media_key)) return 0;
            r->media_width = media->width;
            r->media_height = media->height;
        }
    if ((mask & PROPERTY_MODEL3) && is_model3_kind_object(object)) {
        // A model with no file key fails the whole read; its size and scale queries are not
        // checked.
        if (query_model3_file(object, &r->model_key) != 1) return 0;
        query_model3_size(object, &r->model_width, &r->model_height);
        query_model3_scale(object, &r->model_scale);
    }
    if ((mask & PROPERTY_TRACE) && get_trace_data(object)) {
        r->trace_editable = is_editable(figure, object);
        read_trace_length(object, &r->trace_length);
    }
    // The containers' own token rule: a plain point, as the point tool leaves
    // it, takes classes as well as one that carries a picture or a label.
    if ((mask & PROPERTY_TOKEN) && is_token_point(object)) {
        r->token_present = 1;
        r->token_free = object->owner_container ? 0 : 1;
        if (!get_property_list_text(object, &r->token_properties)) return 0;
    }
    ContainerData *container = get_container_data(object);
    if ((mask & PROPERTY_CONTAINER_RULES) && container) {
        r->rules_present = 1;
        // container_empty feeds the writer's rule that rules are stored only while the container
        // has no members.
        r->container_empty = container->member_count == 0;
        if (container->properties && container->properties->count > 0 &&
            !write_property_list(container->properties, &r->container_properties))
            return 0;
    }
    if ((mask & PROPERTY_CONTAINER_STATE) && container) {
        r->container_closed = container->closed ? 1 : 0;
        r->container_iconized = container->iconized ? 1 : 0;
        r->container_opaque = container->opaque ? 1 : 0;
        r->container_object_count = container->member_count;
    }
    if ((mask & PROPERTY_CONTAINER_GRID) && container) {
        r->grid_rows = container->grid_rows;
        r->grid_columns = container->grid_columns;
    }
    // The smart line switch is read only for a defined line or ray; otherwise smart_line keeps -1
    // from the reset.
    if ((mask & PROPERTY_SMART_LINE) && is_line_or_ray(object) && is_object_defined(object)) {
        r->smart_line_present = 1;
        int on = 0;
        if (read_line_smart_switch(object, &on) == 1) r->smart_line = on ? 1 : 0;
    }
    if ((mask & PROPERTY_ACTION_SCRIPT) && !read_script(object, r)) return 0;
    if ((mask & PROPERTY_NUMBER) && get_number_data(object)) {
        r->number_present = 1;
        r->number_free = is_free_number(object) ? 1 : 0;
        r->number_boolean = is_boolean_number(object) ? 1 : 0;
        r->number_timer = is_timer_object(object) ? 1 : 0;
        r->timer_frozen = is_timer_frozen(figure, object) ? 1 : 0;
        r->number_slider = object->kind == KIND_SLIDER;
        NumberValue value;
        // The value is reported only when the record says it is defined. An undefined number keeps
        // value_valid 0 and value 0.
        if (query_number_record(object, &value) == 1 && value.state == NUMBER_DEFINED) {
            r->value_valid = 1;
            r->value = value.value;
        }
    }
    if ((mask & PROPERTY_SLIDER) && object->kind == KIND_SLIDER) {
        SliderData *slider = get_slider_data(object);
        r->slider_editable = is_slider_editable(figure, object);
        // Assumes every KIND_SLIDER object has slider data, since the pointer is used without a
        // test.
        r->slider_minimum = slider->minimum;
        r->slider_maximum = slider->maximum;
        r->slider_constraint = slider->constraint;
        r->slider_tick_count = slider->tick_count;
    }
    McqData *mcq = get_mcq_data(object);
    if ((mask & PROPERTY_QUESTION) && mcq) {
        r->question_editable = is_editable(figure, object);
        if (read_mcq_config_text(object, &r->question_config) != 1) return 0;
    }
    if ((mask & PROPERTY_QUESTION_FONT) && mcq) {
        r->font_editable = is_editable(figure, object);
        if (!copy_string(mcq->font_name.data, &r->font_face) || !copy_string(mcq->font_style.data, &r->font_style))
            return 0;
        r->font_size = mcq->font_size;
    }
    if (mask & PROPERTY_COMMENT) {
        r->comment_present = object->comment ? 1 : 0;
        if (!copy_string(object->comment, &r->comment)) return 0;
    }
    if (mask & PROPERTY_STATES) read_states(figure, object, r);
    if (mask & PROPERTY_BUTTON)
        if (ButtonData *button = get_button_data(object)) {
            r->button_present = 1;
            r->button_record_style = button->style - 1;
        }
    if (mask & PROPERTY_IDS) {
        // The id is read from the object only after object_id succeeds; a failure there fails the
        // whole read.
        if (!object_id(figure->objects, object)) return 0;
        r->object_id = object->id;
        // Non-slider numbers and expressions can carry a glued text. The first dependant of glue
        // kind gives glued_text_id, and later ones are ignored.
        if ((get_number_data(object) && object->kind != KIND_SLIDER) || object->kind == KIND_EXPRESSION)
            for (int i = 0; i < object->dependant_count; ++i) {
                FigureObject *d = object->dependants[i];
                if (!d || d->kind != KIND_TEXT_GLUE) continue;
                if (!object_id(figure->objects, d)) return 0;
                r->glued_text_id = d->id;
                break;
            }
    }
    // The relation key becomes one of the record's strings, so it is released with the rest by
    // reset_object_properties or free_object_properties_strings.
    if (mask & PROPERTY_RELATION_KEY) r->relation_key = get_relation_key(object);
    return 1;
}

// Returns 1 with the requested sections filled, or 0 with a reset record that holds no strings.
// The caller owns the strings of a successful read.
int get_object_properties(Figure *figure, FigureObject *object, ObjectProperties *record) {
    if (!record) return 0;
    // The strings of an earlier read are the record's: reading again frees them.
    reset_object_properties(record, 1);
    if (!figure || !object || !figure->objects) return 0;
    if (read_sections(figure, object, record)) return 1;
    // A failed read leaves no partial strings: the record is reset again, keeping only its request
    // mask.
    reset_object_properties(record, 1);
    return 0;
}

// ---------------------------------------------------------------------------
// Writing.

// A text zone's minimum size follows its text; its top edge stays put.
static void fit_text_zone(Figure *figure, FigureObject *zone) {
    // Only text zones have this data; any other object is left untouched.
    TextZoneData *data = get_text_zone_data(zone);
    if (!data) return;
    double width = 0, height = 0;
    // Falls back to the size of a plain sample text when the rich text cannot be measured; if both
    // fail, the zone keeps its old minimum and size.
    if (!measure_rich_text(data->text.markup, figure, &width, &height) &&
        !measure_plain_text(figure, &width, &height, "p,P", nullptr, 0.0))
        return;
    // The measured size is clamped from below by the fixed minimum constants.
    data->min_width = width > TEXT_ZONE_MIN_WIDTH ? width : TEXT_ZONE_MIN_WIDTH;
    data->min_height = height > TEXT_ZONE_MIN_HEIGHT ? height : TEXT_ZONE_MIN_HEIGHT;
    if (data->text.width < data->min_width) data->text.width = data->min_width;
    if (data->text.height < data->min_height) {
        // Growth in height moves the position down by the same amount. Example: height 10 and
        // minimum 16 move y down by 6 and set height 16, so y plus height, the top edge, stays
        // where it was.
        data->text.position.y -= data->min_height - data->text.height;
        data->text.height = data->min_height;
    }
}

// Adapts release_deleted_object to the cascade's handler signature; the figure travels as the user
// data.
static int deletion_handler(FigureObject *object, void *user_data) {
    return release_deleted_object(object, static_cast<Figure *>(user_data));
}

// 1 when the whole text reads as a script.
static int reads_as_action_script(const char *text) {
    // Parses into a scratch table only to learn whether the text reads. The table is cleared so
    // nothing it allocated outlives the test.
    ActionTable table;
    zero_block(sizeof table, &table);
    const int read = read_action_table_text(&table, text, nullptr);
    clear_action_table(&table);
    return read;
}

// The number's action script; *out_changed when an existing script was
// replaced.
static int write_number_script(Figure *figure, FigureObject *number, const char *text, int *out_changed) {
    // With an existing action, empty text deletes that action and tells the figure objects were
    // deleted. Any other text replaces the action's script. Without an action, empty text changes
    // nothing, and other text creates an action.
    FigureObject *action = find_number_action(number);
    if (action) {
        if (!text || !*text) {
            delete_object(figure->objects, figure, deletion_handler, &action);
            if (figure->callbacks.notices.objects_deleted) figure->callbacks.notices.objects_deleted(figure);
            return 1;
        }
        // A script that does not read is refused before the one the action
        // runs is touched: storing it would leave the action firing nothing.
        if (!reads_as_action_script(text) || store_action_object_script(action, text) != 1) return 0;
        // A script given to an action that never ran starts from the value now.
        take_action_start(action);
        *out_changed = 1;
        return 1;
    }
    if (!text || !*text) return 1;
    // Comparing the list count before and after shows whether get_or_create_number_action made a
    // new action. Only a new one is deleted again when storing the script fails, so an action that
    // already existed is never removed here.
    const int count_before = figure->objects->count;
    action = get_or_create_number_action(figure->objects, number);
    if (!action) return 0;
    const int created = figure->objects->count > count_before;
    if (store_action_object_script(action, text) != 1) {
        if (created) delete_object(figure->objects, figure, deletion_handler, &action);
        return 0;
    }
    if (created) {
        int layer = 0;
        // A new action joins the active layer when there is one, then gets the default style and
        // its runtime state before the figure is told objects changed.
        if (get_active_layer(figure, &layer) == 1) add_object_layer(action, layer);
        apply_default_style(action, figure);
        init_object_runtime(action, figure);
        if (figure->callbacks.notices.objects_changed) figure->callbacks.notices.objects_changed(figure);
    }
    // The new action fires from the value the number has now.
    take_action_start(action);
    return 1;
}

// Returns 1 without changing anything for objects that carry no script. An empty text clears a
// generic command by passing null rather than an empty string.
static int write_script(Figure *figure, FigureObject *object, const char *text, int *changed) {
    if (uses_generic_command(object)) {
        if (!set_object_command(object, text && *text ? text : nullptr)) return 0;
        *changed = 1;
        return 1;
    }
    if (ButtonData *button = get_button_data(object)) {
        if (!replace_optional_text(&button->command, text)) return 0;
        *changed = 1;
        return 1;
    }
    if (get_number_data(object) && object->kind != KIND_SLIDER) return write_number_script(figure, object, text, changed);
    return 1;
}

// Writes only the states whose wanted value differs from the current one, and compares both as 0
// or 1. Selection, hover and highlight changes do not set *changed; the other states do. The [0]
// applicability flags from the record are not consulted: applicability is tested again on the
// object itself.
static int write_states(Figure *figure, FigureObject *object, const ObjectProperties *r, int *changed) {
    const int edge = object->kind == KIND_LINE_EDGE_OF_POLYGON;
    const int (*want)[2] = r->states;
    auto differs = [&](int state, int current) { return (want[state][1] ? 1 : 0) != (current ? 1 : 0); };
    if (differs(PROPERTY_STATE_SELECTED, is_object_selected(figure, object)))
        set_object_selected(figure, object, want[PROPERTY_STATE_SELECTED][1] ? 1 : 0);
    if (differs(PROPERTY_STATE_HOVERED, is_object_hovered(figure, object)))
        set_object_hovered(want[PROPERTY_STATE_HOVERED][1] ? 1 : 0, object, figure);
    // Edges and ghosts keep their hidden state whatever the record asks, matching the [0] flag
    // read_states gives them.
    if (!edge && !is_object_ghost(figure, object) && differs(PROPERTY_STATE_HIDDEN, is_object_hidden(figure, object))) {
        set_object_hidden(figure, object, want[PROPERTY_STATE_HIDDEN][1] ? 1 : 0);
        *changed = 1;
    }
    if (is_object_animatable(figure, object) && differs(PROPERTY_STATE_ANIMATED, is_object_animated(figure, object))) {
        set_object_animated(figure, object, want[PROPERTY_STATE_ANIMATED][1] ? 1 : 0);
        *changed = 1;
    }
    if (!edge && differs(PROPERTY_STATE_MOVE_LOCKED, is_object_move_locked(figure, object))) {
        set_object_move_locked(figure, object, want[PROPERTY_STATE_MOVE_LOCKED][1] ? 1 : 0);
        *changed = 1;
    }
    if (!edge && differs(PROPERTY_STATE_EDIT_LOCKED, is_object_edit_locked(figure, object))) {
        set_object_edit_locked(figure, object, want[PROPERTY_STATE_EDIT_LOCKED][1] ? 1 : 0);
        *changed = 1;
    }
    if (differs(PROPERTY_STATE_HIGHLIGHTED, is_object_highlighted(figure, object)))
        set_object_flags(figure, object, want[PROPERTY_STATE_HIGHLIGHTED][1] ? 1 : 0, STATE_HIGHLIGHTED);
    if (get_number_data(object) && !is_boolean_number(object) &&
        differs(PROPERTY_STATE_SCORE, is_object_score(figure, object))) {
        set_object_score(figure, object, want[PROPERTY_STATE_SCORE][1] ? 1 : 0);
        *changed = 1;
    }
    return 1;
}

// Writes each requested section in a fixed order through the object's own setters. A failing
// section returns 0 at once, and sections already written keep their changes.
static int write_sections(Figure *figure, const ObjectProperties *r, FigureObject *object, int *changed) {
    const int mask = r->request_mask;
    if (mask & PROPERTY_STYLE) {
        if (!set_object_style(figure, &r->style, object)) return 0;
        *changed = 1;
    }
    if ((mask & PROPERTY_TEXT) && get_text_data(object)) {
        // The content is stored before the zone is refitted, so the new minimum size is measured
        // from the new markup.
        if (!change_text_content(object, r->text)) return 0;
        if (object->kind == KIND_TEXT_FREE_TEXT_ZONE) fit_text_zone(figure, object);
        invalidate_text_layout(object, figure);
        *changed = 1;
    }
    if ((mask & PROPERTY_ICON) && object->kind == KIND_BUTTON_ICON) {
        if (!replace_optional_text(&get_button_data(object)->icon_name, r->icon_name)) return 0;
        invalidate_dependants(object);
        *changed = 1;
    }
    if ((mask & PROPERTY_ANIMATION) && is_object_animatable(figure, object)) {
        AnimationParameters parameters;
        zero_block(sizeof parameters, &parameters);
        // The current parameters are read first, so only the speed taken from the record differs
        // when they are stored back.
        get_animation_parameters(&parameters, object, figure);
        parameters.speed = r->animation_speed;
        set_animation_parameters(figure, object, &parameters);
        set_object_animated(figure, object, r->animated ? 1 : 0);
        *changed = 1;
    }
    if (mask & PROPERTY_IMAGE)
        if (MediaData *media = get_media_object_data(object)) {
            // The file name is stored before the size is checked, so a rejected size returns 0
            // with the new name already in place.
            if (!replace_optional_text(&media->file_name, r->media_key)) return 0;
            if (r->media_apply_size) {
                // Written as a negated greater-than so that a NaN width or height is refused along
                // with zero and negative ones.
                if (!(r->media_width > 0) || !(r->media_height > 0)) return 0;
                media->width = r->media_width;
                media->height = r->media_height;
            }
            invalidate_dependants(object);
            *changed = 1;
        }
    if ((mask & PROPERTY_MODEL3) && is_model3_kind_object(object)) {
        if (change_model3_file(object, r->model_key) != 1) return 0;
        // Size and scale are applied only when the record asks for it; then both must be accepted.
        if (r->model_apply_size && (change_model3_size(object, r->model_width, r->model_height) != 1 ||
                                    change_model3_scale(object, r->model_scale) != 1))
            return 0;
        *changed = 1;
    }
    if ((mask & PROPERTY_TRACE) && get_trace_data(object)) {
        // A positive length resizes the trace's ring; zero or less drops the stamps. The upper
        // limit was checked in set_object_properties before any section was written.
        if (r->trace_length > 0) {
            if (resize_trace_ring(object, r->trace_length) != 1) return 0;
        } else {
            free_trace_stamps(get_trace_data(object));
        }
        // The images of the trace follow; the trace itself is not
        // recomputed, which would stamp its object again where it stands.
        for (int i = 0; i < object->dependant_count; ++i) invalidate_dependants(object->dependants[i]);
        *changed = 1;
    }
    // Only a token that no container owns takes new properties, matching token_free in the reader.
    if ((mask & PROPERTY_TOKEN) && is_token_point(object) && !object->owner_container) {
        if (!set_property_list_text(r->token_properties, object)) return 0;
        *changed = 1;
    }
    ContainerData *container = get_container_data(object);
    // Rules are stored only while the container is empty; for a container with members the section
    // is skipped without failing.
    if ((mask & PROPERTY_CONTAINER_RULES) && container && container->member_count == 0) {
        if (!store_container_properties(object, r->container_properties)) return 0;
        *changed = 1;
    }
    if ((mask & PROPERTY_CONTAINER_STATE) && container) {
        // The three flags are stored directly on the container data and not through
        // change_container_state, so dependants are invalidated here.
        container->closed = r->container_closed ? 1 : 0;
        container->iconized = r->container_iconized ? 1 : 0;
        container->opaque = r->container_opaque ? 1 : 0;
        invalidate_dependants(object);
        *changed = 1;
    }
    if ((mask & PROPERTY_CONTAINER_GRID) && container) {
        // The record's rows and columns are passed as the setter's first and third arguments.
        // Unless both counts are above 0, the setter stores 0 for both.
        if (!change_container_grid(r->grid_rows, object, r->grid_columns)) return 0;
        *changed = 1;
    }
    if ((mask & PROPERTY_SMART_LINE) && is_line_or_ray(object) && is_object_defined(object)) {
        // Any value of 0 or less, including the -1 that a reset leaves, switches the smart line
        // off.
        if (!store_smart_line_flag(object, r->smart_line > 0 ? 1 : 0)) return 0;
        *changed = 1;
    }
    if ((mask & PROPERTY_ACTION_SCRIPT) && !write_script(figure, object, r->script, changed)) return 0;
    // Only timers take the frozen flag, and only when the record itself says it describes a timer.
    if ((mask & PROPERTY_NUMBER) && is_timer_object(object) && object->kind != KIND_SLIDER && r->number_timer) {
        set_timer_frozen(figure, object, r->timer_frozen ? 1 : 0);
        *changed = 1;
    }
    if ((mask & PROPERTY_SLIDER) && object->kind == KIND_SLIDER) {
        // Range, constraint and tick count are written in that order. A range that is not
        // increasing fails before the other two are stored.
        if (!change_slider_range(object, r->slider_minimum, r->slider_maximum) ||
            !change_slider_constraint(object, r->slider_constraint) ||
            !change_slider_tick_count(object, r->slider_tick_count))
            return 0;
        *changed = 1;
    }
    McqData *mcq = get_mcq_data(object);
    if ((mask & PROPERTY_QUESTION) && mcq) {
        // The new texts drop the layout: the question is laid out again at
        // its next evaluation, and what shows or scores it follows.
        // The question keeps its font: an answer the editor adds comes in the
        // editor's default font, not the one chosen for the question.
        const char *name = nullptr, *style = nullptr;
        int size = 0;
        // The font names read here are not freed by this code, so they are copied before the
        // question is changed, and the copies are released on both paths.
        read_mcq_font(mcq, &name, &style, &size);
        char *kept_name = duplicate_text(name), *kept_style = duplicate_text(style);
        // A failed copy of either name refuses the section before the configuration text is
        // touched.
        int applied = kept_name && kept_style && change_mcq_config_text(object, r->question_config) == 1;
        if (applied) change_mcq_font(object, kept_name, size, kept_style);
        release_block(kept_name);
        release_block(kept_style);
        if (!applied) return 0;
        // New texts drop the earlier checked answers.
        clear_mcq_responses(object);
        // A change counter found for the question, if any, is passed to adjust_number_value with
        // arguments 0 and 0.0.
        if (FigureObject *counter = find_user_change_counter(object)) adjust_number_value(counter, 0, 0.0);
        *changed = 1;
    }
    if ((mask & PROPERTY_QUESTION_FONT) && mcq) {
        // The whole question takes the font: its answers as well as its text.
        if (change_mcq_font(object, r->font_face && *r->font_face ? r->font_face : "Arial",
                            r->font_size > 0 ? r->font_size : 18, r->font_style ? r->font_style : "") != 1)
            return 0;
        *changed = 1;
    }
    if (mask & PROPERTY_COMMENT) {
        if (!set_object_comment(object, r->comment && *r->comment ? r->comment : nullptr)) return 0;
        *changed = 1;
    }
    // *changed is set for every button once this section is requested, even when no style call was
    // made.
    if (mask & PROPERTY_BUTTON)
        if (ButtonData *button = get_button_data(object)) {
            // Only a toggle button changes kind of toggle; a push button stays one.
            // Through the style setter, so a button that springs back rests released.
            if (button->style != BUTTON_PUSH) {
                if (r->button_record_style == PROPERTY_BUTTON_TOGGLE) change_button_style(object, BUTTON_TOGGLE);
                if (r->button_record_style == PROPERTY_BUTTON_AUTO_UP_TOGGLE)
                    change_button_style(object, BUTTON_AUTO_UP_TOGGLE);
            }
            *changed = 1;
        }
    // States are written last, after every other section; this call does not return a failure.
    if (mask & PROPERTY_STATES) write_states(figure, object, r, changed);
    return 1;
}

// Returns 1 when every requested section was written. The figure is told its states changed once,
// and only when some section reported a change. A failure returns 0 with no notice.
int set_object_properties(Figure *figure, const ObjectProperties *record, FigureObject *object) {
    if (!figure || !record || !object || !figure->objects) return 0;
    // Refused before any section is written: the object stays as it was.
    if ((record->request_mask & PROPERTY_TRACE) && get_trace_data(object) && record->trace_length > TRACE_MAX_LENGTH)
        return 0;
    int changed = 0;
    if (!write_sections(figure, record, object, &changed)) return 0;
    if (changed && figure->callbacks.notices.states_changed) figure->callbacks.notices.states_changed(figure);
    return 1;
}

// ---------------------------------------------------------------------------
// The flat interface.

static FigureObject *selection_set_object(Figure *figure, int index) {
    // A negative or too large index, or a selection with no array, gives null.
    if (!figure || index < 0 || index >= figure->selection.count || !figure->selection.objects) return nullptr;
    return figure->selection.objects[index];
}

int get_selection_set_object_properties(Figure *figure, int index, ObjectProperties *record) {
    if (!record) return 0;
    // The record is reset before the index is checked, so a bad index also frees the strings of an
    // earlier read.
    reset_object_properties(record, 1);
    FigureObject *object = selection_set_object(figure, index);
    if (!object) return 0;
    return get_object_properties(figure, object, record);
}

int set_selection_set_object_properties(Figure *figure, int index, const ObjectProperties *record) {
    FigureObject *object = selection_set_object(figure, index);
    if (!object || !record) return 0;
    int result = set_object_properties(figure, record, object);
    // Text layout is invalidated again after the write, whether it succeeded or not.
    if ((record->request_mask & PROPERTY_TEXT) && get_text_data(object)) invalidate_text_layout(object, figure);
    return result;
}

int get_chosen_objects_arguments(Figure *figure, char **out_text) {
    return build_action_argument_list(out_text, figure);
}

// A bad index gives a null object, which the reader answers with 0 and cleared outputs.
int read_selection_set_media_use(Figure *figure, int index, int *out_class, char **out_key) {
    return read_object_media_use(figure, selection_set_object(figure, index), out_class, out_key);
}

// Both outputs are cleared first, so every 0 result leaves them empty.
int read_object_media_use(Figure *figure, FigureObject *object, int *out_class, char **out_key) {
    if (out_class) *out_class = 0;
    if (out_key) *out_key = nullptr;
    if (!figure || !object || !out_class || !out_key) return 0;
    ObjectProperties record;
    zero_block(sizeof record, &record);
    // Reads only the sections that can name a file: the general class, the button icon, the media
    // image and the 3D model.
    record.request_mask = PROPERTY_GENERAL | PROPERTY_ICON | PROPERTY_IMAGE | PROPERTY_MODEL3;
    // A failed read still returns 1, with the class taken from the kind and no key.
    if (!get_object_properties(figure, object, &record)) {
        *out_class = get_kind_class(object->kind);
        return 1;
    }
    *out_class = record.object_class;
    // The icon name is preferred over the media key, and the media key over the model key. The
    // chosen string's ownership passes to the caller: its member is nulled, so freeing the rest of
    // the record does not release it. When none of the three is set, the key stays null.
    char **key = record.icon_name ? &record.icon_name : record.media_key ? &record.media_key : &record.model_key;
    *out_key = *key;
    *key = nullptr;
    free_object_properties_strings(&record);
    return 1;
}
