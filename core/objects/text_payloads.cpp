// Text and button payloads (see text_payloads.h). Layout, drawing and the
// placement of glued texts come with the text objects' behaviour; this file
// holds what a new text or button starts with and what it owns.
#include "core/objects/text_payloads.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/graph/object_queries.h"
#include "core/objects/macro_objects.h"
#include "core/objects/number_objects.h"

// The allocation size of a new object's payload. Both button kinds share one record. Every kind
// not listed gets 0 here, the macro-instance text 49 among them, although get_text_data reads a
// text inside its payload.
int get_text_payload_size(int kind) {
    switch (kind) {
    case KIND_TEXT_FREE: return static_cast<int>(sizeof(TextData));
    case KIND_TEXT_FREE_TEXT_ZONE: return static_cast<int>(sizeof(TextZoneData));
    case KIND_TEXT_GLUE: return static_cast<int>(sizeof(GluedTextData));
    case KIND_BUTTON_TEXT:
    case KIND_BUTTON_ICON: return static_cast<int>(sizeof(ButtonData));
    default: return 0;
    }
}

// A bare cast of the object's payload with no kind check; each caller below tests the kind before
// using it.
template <typename T> static T *payload(FigureObject *object) {
    return static_cast<T *>(get_object_payload(object));
}

// Each kind keeps its text record at a different place: it is the whole payload of a free text,
// and a member of a zone, a glued text, a macro-instance text or a text button. An icon button
// (68) has no text record here and gets none.
TextData *get_text_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_MACRO_INSTANCE_TEXT: return &payload<MacroInstanceTextData>(object)->text;
    case KIND_TEXT_FREE: return payload<TextData>(object);
    case KIND_TEXT_FREE_TEXT_ZONE: return &payload<TextZoneData>(object)->text;
    case KIND_TEXT_GLUE: return &payload<GluedTextData>(object)->text;
    case KIND_BUTTON_TEXT: return &payload<ButtonData>(object)->label;
    default: return nullptr;
    }
}

TextZoneData *get_text_zone_data(FigureObject *object) {
    return object && object->kind == KIND_TEXT_FREE_TEXT_ZONE ? payload<TextZoneData>(object) : nullptr;
}

GluedTextData *get_glued_text_data(FigureObject *object) {
    return object && object->kind == KIND_TEXT_GLUE ? payload<GluedTextData>(object) : nullptr;
}

ButtonData *get_button_data(FigureObject *object) {
    if (!object || (object->kind != KIND_BUTTON_TEXT && object->kind != KIND_BUTTON_ICON)) return nullptr;
    return payload<ButtonData>(object);
}

// A new zone's box starts equal to its minimum. Its value is cleared and marked indeterminate, so
// the zone holds no number until evaluate_text_free_text_zone reads its text.
int init_text_zone_data(FigureObject *object) {
    TextZoneData *zone = get_text_zone_data(object);
    if (!zone) return 0;
    zone->text.width = zone->min_width = TEXT_ZONE_MIN_WIDTH;
    zone->text.height = zone->min_height = TEXT_ZONE_MIN_HEIGHT;
    zone->has_value = 0;
    zero_block(sizeof zone->value, &zone->value);
    zone->value.state = NUMBER_INDETERMINATE;
    return 1;
}

static FigureObject *parent_at(const FigureObject *object, int index) {
    // None when there is no parent array or the index lies outside 0 to parent_count - 1, so
    // callers can ask for a parent a text may lack.
    if (!object->parents || index < 0 || index >= object->parent_count) return nullptr;
    return object->parents[index];
}

// A label shown at a place of its own rather than on its carrier: the value
// of a number (a slider's label follows the slider), an expression, a solid
// or a group.
static int labels_without_place(FigureObject *carrier) {
    if (!carrier) return 0;
    // A slider carries number data too but is excluded here, since its label follows the slider.
    if (get_number_data(carrier) && carrier->kind != KIND_SLIDER) return 1;
    return is_expression_object(carrier) || is_solid_object(carrier) || is_group_object(carrier);
}

// A distance label: more than two parents, the third the distance measured.
static int is_distance_label(const FigureObject *text) {
    FigureObject *measure = parent_at(text, 2);
    return text->parent_count > 2 && measure && get_object_build_code(measure) == BUILD_NUMBER_BUILT_DISTANCE;
}

int init_glued_text_data(FigureObject *object) {
    GluedTextData *glued = get_glued_text_data(object);
    if (!glued) return 0;
    FigureObject *carrier = parent_at(object, 0);
    int without_place = labels_without_place(carrier);
    // The glue parameter: a label of a distance or of a segment starts at 0.5, every other label
    // at 0.
    glued->parameter = is_distance_label(object) || is_segment_object(carrier) ? 0.5 : 0.0;
    glued->offset = Point2D{0, 0};
    // Example: a label whose only parent is a point can neither detach nor starts detached. A
    // label of a number other than a slider may detach and starts detached, even with a single
    // parent.
    glued->can_detach = object->parent_count > 1 || without_place;
    glued->detached = without_place;
    glued->thumb = 0;
    glued->free_move = 0;
    return 1;
}

int init_button_data(FigureObject *object) {
    ButtonData *button = get_button_data(object);
    if (!button) return 0;
    // A new button is a push button shown released.
    button->style = BUTTON_PUSH;
    button->state = BUTTON_RELEASED;
    return 1;
}

// What a text can be glued to as its first parent; a group only counts
// with further parents, and a text zone never does.
static int can_carry_glued_text(const FigureObject *carrier, int count) {
    // Tested first, so a text zone is refused whatever later test it might pass.
    if (is_text_zone_object(carrier)) return 0;
    // A group alone cannot carry a text: with count 1 it is refused, with 2 or more it is
    // accepted.
    if (is_group_object(carrier)) return count > 1;
    return is_point_object(carrier) || is_line_object(carrier) || is_circle_object(carrier) ||
           is_anglemark_object(carrier) || is_circlesector_object(carrier) || is_polygon_object(carrier) ||
           is_conic_object(carrier) || is_locus_object(carrier) || is_number_object(carrier) ||
           is_slider_object(carrier) || is_expression_object(carrier) || is_container_object(carrier) ||
           is_solid_object(carrier) || is_mcq_object(carrier);
}

int check_text_parents(FigureObject *const *parents, int count, int kind) {
    // A negative count, a null array with parents to read, or any null entry is refused before the
    // kind is looked at. Count 0 with a null array passes this test.
    if (count < 0 || (count > 0 && !parents)) return 0;
    for (int i = 0; i < count; ++i)
        if (!parents[i]) return 0;
    switch (kind) {
    case KIND_TEXT_FREE:
    case KIND_TEXT_FREE_TEXT_ZONE: return count == 0;
    // Only the first parent is checked against the carriers; the type of any later parent is not
    // tested.
    case KIND_TEXT_GLUE: return count >= 1 && can_carry_glued_text(parents[0], count);
    case KIND_MACRO_INSTANCE_TEXT: return check_macro_instance_parents(parents, count);
    default: return 0;
    }
}

static void release_text_record(TextData *text) {
    // The markup is released before the record is zeroed, and the zeroing also clears the pointer
    // and the box.
    release_block(text->markup);
    zero_block(sizeof *text, text);
}

// Works on every kind with a text record, the text button's label included. A zone's value is
// reset as in init_text_zone_data, while its minimum size stays.
int free_text_data(FigureObject *object) {
    TextData *text = get_text_data(object);
    if (!text) return 0;
    release_text_record(text);
    TextZoneData *zone = get_text_zone_data(object);
    if (zone) {
        zone->has_value = 0;
        zero_block(sizeof zone->value, &zone->value);
        zone->value.state = NUMBER_INDETERMINATE;
    }
    return 1;
}

int copy_text_data(TextData *target, const TextData *source) {
    if (!target || !source) return 0;
    // Copying a record onto itself does nothing and succeeds.
    if (target == source) return 1;
    char *markup = nullptr;
    // The markup is duplicated before the target's old markup is released, so a failed copy leaves
    // the target unchanged.
    if (!store_string_copy(source->markup, &markup)) return 0;
    release_block(target->markup);
    *target = *source;
    target->markup = markup;
    return 1;
}

int copy_text_payload(FigureObject *target, const FigureObject *source) {
    if (!target || !source || target->kind != source->kind) return 0;
    // The getters take a non-const object; the source is only read on these paths.
    FigureObject *from_object = const_cast<FigureObject *>(source);
    switch (source->kind) {
    case KIND_TEXT_FREE:
        return copy_text_data(get_text_data(target), get_text_data(from_object));
    case KIND_TEXT_FREE_TEXT_ZONE: {
        TextZoneData *to = get_text_zone_data(target);
        const TextZoneData *from = get_text_zone_data(from_object);
        if (!to || !from || !copy_text_data(&to->text, &from->text)) return 0;
        // The text just copied, with its own markup, is kept aside across the whole-record
        // assignment. Without this, the assignment would put the source's markup pointer back into
        // the target.
        TextData text = to->text;
        *to = *from;
        to->text = text;
        return 1;
    }
    case KIND_TEXT_GLUE: {
        GluedTextData *to = get_glued_text_data(target);
        const GluedTextData *from = get_glued_text_data(from_object);
        if (!to || !from || !copy_text_data(&to->text, &from->text)) return 0;
        TextData text = to->text;
        *to = *from;
        to->text = text;
        return 1;
    }
    // Buttons and the macro-instance text 49 are refused here.
    default:
        return 0;
    }
}

int copy_button_payload(FigureObject *target, const FigureObject *source) {
    if (!target || !source || target->kind != source->kind) return 0;
    ButtonData *to = get_button_data(target);
    const ButtonData *from = get_button_data(const_cast<FigureObject *>(source));
    if (!to || !from) return 0;
    // A button copied onto itself succeeds at once.
    if (to == from) return 1;
    char *command = nullptr, *markup = nullptr, *icon_name = nullptr;
    // All three strings are duplicated before any old one is released. If one fails, the copies
    // already made are released and the target is left as it was.
    if (!store_string_copy(from->command, &command) || !store_string_copy(from->label.markup, &markup) ||
        !store_string_copy(from->icon_name, &icon_name)) {
        release_block(command);
        release_block(markup);
        release_block(icon_name);
        return 0;
    }
    // Only now are the target's old strings released; the copies replace them after the
    // whole-record assignment.
    release_block(to->command);
    release_block(to->label.markup);
    release_block(to->icon_name);
    *to = *from;
    to->command = command;
    to->label.markup = markup;
    to->icon_name = icon_name;
    return 1;
}

int free_button_data(FigureObject *object) {
    ButtonData *button = get_button_data(object);
    if (!button) return 0;
    // release_text_record frees the label's markup and zeroes its box; style and state are kept.
    release_text_record(&button->label);
    release_block(button->icon_name);
    button->icon_name = nullptr;
    release_block(button->command);
    button->command = nullptr;
    button->position = Point2D{0, 0};
    button->width = button->height = 0;
    return 1;
}
