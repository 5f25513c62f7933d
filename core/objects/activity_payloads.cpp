// Activity object payloads (see activity_payloads.h): defaults, release and
// the plain stores.
#include "core/objects/activity_payloads.h"
#include "core/objects/sliders.h"

#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/mcq_config.h"
#include "core/base/property_list.h"

#include <math.h>

// Each size is that of the payload struct itself; any kind outside the five activity kinds gives
// 0.
int get_activity_payload_size(int kind) {
    switch (kind) {
    case KIND_CONTAINER: return static_cast<int>(sizeof(ContainerData));
    case KIND_CALCULATOR: return static_cast<int>(sizeof(CalculatorData));
    case KIND_ACTION: return static_cast<int>(sizeof(ActionTable));
    case KIND_SLIDER: return static_cast<int>(sizeof(SliderData));
    case KIND_MCQ: return static_cast<int>(sizeof(McqData));
    default: return 0;
    }
}

// The kind test guards the cast: a payload is reinterpreted as T only when the object's kind
// matches, so a null object and an object of another kind both give nullptr, and callers need test
// just one result.
template <typename T> static T *payload_of(FigureObject *object, int kind) {
    return object && object->kind == kind ? static_cast<T *>(get_object_payload(object)) : nullptr;
}

CalculatorData *get_calculator_data(FigureObject *object) { return payload_of<CalculatorData>(object, KIND_CALCULATOR); }
ActionTable *get_action_data(FigureObject *object) { return payload_of<ActionTable>(object, KIND_ACTION); }
SliderData *get_slider_data(FigureObject *object) { return payload_of<SliderData>(object, KIND_SLIDER); }
McqData *get_mcq_data(FigureObject *object) { return payload_of<McqData>(object, KIND_MCQ); }

// A copy of buffer with its own text; an empty text copies as no data.
static int copy_string_buffer(StringBuffer *out, const StringBuffer *buffer) {
    // Out is cleared first so it never shares the source's data, even when the source has no text;
    // 0 comes only from a failed append, and out is then left for the caller to free.
    zero_block(sizeof *out, out);
    if (buffer->data && buffer->length > 0 && !append_to_string_buffer(buffer->data, out)) return 0;
    return 1;
}

// A copy of count records, none for none.
static void *copy_records(const void *records, int count, size_t size, int *ok) {
    *ok = 1;
    // A null array or a count of zero or less copies as nullptr with ok still 1, so callers take
    // their count from the returned pointer rather than from the source count.
    if (!records || count <= 0) return nullptr;
    void *copy = duplicate_block(records, size * static_cast<size_t>(count));
    if (!copy) *ok = 0;
    return copy;
}

// ---------------------------------------------------------------------------
// Containers.

int init_container_data(FigureObject *object) {
    ContainerData *container = get_container_data(object);
    if (!container) return 0;
    // The payload is cleared before the defaults are set, so every field not named here, such as
    // the members, the count, the property list and the grid, starts at zero or null.
    zero_block(sizeof *container, container);
    container->min_width = container->min_height = CONTAINER_MIN_SIZE;
    container->header_button_width = container->header_button_height = CONTAINER_HEADER_BUTTON_SIZE;
    return 1;
}

int free_container_data(FigureObject *object) {
    ContainerData *container = get_container_data(object);
    if (!container) return 0;
    // A back link is cleared only where it still names this container, so a member that already
    // points at another container keeps that link; only the array is released, never the members
    // themselves.
    for (int i = 0; i < container->member_count && container->members; ++i) {
        FigureObject *member = container->members[i];
        if (member && member->owner_container == object) member->owner_container = nullptr;
    }
    release_block(container->members);
    container->members = nullptr;
    container->member_count = 0;
    if (container->properties) {
        clear_property_list(container->properties);
        release_block(container->properties);
        container->properties = nullptr;
    }
    return 1;
}

static void free_property_record(PropertyList *properties) {
    if (!properties) return;
    clear_property_list(properties);
    release_block(properties);
}

int copy_container_payload(FigureObject *target, const FigureObject *source) {
    ContainerData *to = get_container_data(target);
    const ContainerData *from = get_container_data(const_cast<FigureObject *>(source));
    if (!to || !from) return 0;
    // A copy onto itself succeeds at once and changes nothing.
    if (to == from) return 1;
    PropertyList *properties = nullptr;
    // The new property list is parsed from the source's text before anything in the target is
    // touched, so a failed allocation or parse returns 0 with the target unchanged.
    if (from->properties) {
        properties = static_cast<PropertyList *>(allocate_cleared(sizeof(PropertyList)));
        if (!properties || !parse_property_list(properties, from->properties->text)) {
            free_property_record(properties);
            return 0;
        }
    }
    free_property_record(to->properties);
    // Members point back at their own container, so the target's member array and count are saved
    // across the whole-struct assignment and put back after it.
    int member_count = to->member_count;
    FigureObject **members = to->members;
    *to = *from;
    to->member_count = member_count;
    to->members = members;
    to->properties = properties;
    return 1;
}

int store_container_grid(FigureObject *object, int rows, int columns) {
    ContainerData *container = get_container_data(object);
    if (!container) return 0;
    // Example: rows 3 and columns 0 store 0 by 0, which is no grid; both counts are kept only when
    // both are positive.
    if (rows <= 0 || columns <= 0) rows = columns = 0;
    container->grid_rows = rows;
    container->grid_columns = columns;
    return 1;
}

// ---------------------------------------------------------------------------
// The calculator.

int init_calculator_data(FigureObject *object) {
    CalculatorData *calculator = get_calculator_data(object);
    if (!calculator) return 0;
    // The clear makes buttons_on_left, the position, the box and every count and pointer zero
    // before the non-zero defaults are set.
    zero_block(sizeof *calculator, calculator);
    calculator->config.cellphone_keyboard = 1;
    calculator->config.expression_mode_button = 1;
    calculator->config.automatic_evaluation = 1;
    calculator->config.value_display = 1;
    calculator->gap_x = 0.2;
    calculator->gap_y = 0.2;
    calculator->title_height = 0.5;
    calculator->expression_height = 0.715;
    calculator->result_height = 0.715;
    calculator->key_width = 0.9;
    calculator->key_height = 0.6;
    calculator->close_width = 0.5;
    calculator->close_height = 0.5;
    calculator->mode_width = 0.815;
    calculator->mode_height = 0.5;
    calculator->result_symbol_width = 0.9;
    // Cleared as the clear key leaves it: the expression "0", no result.
    if (!assign_string_buffer(&calculator->expression, "0")) return 0;
    return 1;
}

int free_calculator_data(FigureObject *object) {
    CalculatorData *calculator = get_calculator_data(object);
    if (!calculator) return 0;
    // As for containers, a bound object's calculator link is cleared only when it still names this
    // calculator.
    for (int i = 0; i < calculator->variable_count && calculator->variables; ++i) {
        FigureObject *bound = calculator->variables[i];
        if (bound && bound->calculator == object) bound->calculator = nullptr;
    }
    release_block(calculator->variables);
    release_block(calculator->keys);
    free_string_buffer(&calculator->expression);
    free_string_buffer(&calculator->result);
    // After the releases the whole payload is zeroed, so no pointer is left pointing at freed
    // memory and both counts read 0.
    zero_block(sizeof *calculator, calculator);
    return 1;
}

int copy_calculator_payload(FigureObject *target, const FigureObject *source) {
    CalculatorData *to = get_calculator_data(target);
    const CalculatorData *from = get_calculator_data(const_cast<FigureObject *>(source));
    if (!to || !from) return 0;
    if (to == from) return 1;
    // The value of ok is set by copy_records, which reports 1 even when there are no keys to copy.
    int ok = 0;
    CalculatorKey *keys = static_cast<CalculatorKey *>(copy_records(from->keys, from->key_count, sizeof *keys, &ok));
    StringBuffer expression, result;
    int copied = copy_string_buffer(&expression, &from->expression);
    // Both text copies are attempted even when the first fails, so both buffers are initialised
    // and the cleanup below can free each one.
    copied = copy_string_buffer(&result, &from->result) && copied;
    if (!ok || !copied) {
        release_block(keys);
        free_string_buffer(&expression);
        free_string_buffer(&result);
        return 0;
    }
    // The target's old keys and texts are freed only once every new copy exists, so a failure
    // above returns 0 with the target unchanged.
    release_block(to->keys);
    free_string_buffer(&to->expression);
    free_string_buffer(&to->result);
    int variable_count = to->variable_count;
    FigureObject **variables = to->variables;
    *to = *from;
    to->keys = keys;
    to->key_count = keys ? from->key_count : 0;
    to->expression = expression;
    to->result = result;
    to->variable_count = variable_count;
    to->variables = variables;
    return 1;
}

// ---------------------------------------------------------------------------
// Number actions.

int clear_action_table(ActionTable *table) {
    if (!table) return 0;
    // Each row owns its three strings, which are released before the rows array; the final zeroing
    // leaves a count of 0 and null pointers, so the table can be filled again.
    for (int i = 0; i < table->row_count && table->rows; ++i) {
        release_block(table->rows[i].event);
        release_block(table->rows[i].command);
        release_block(table->rows[i].arguments);
    }
    release_block(table->rows);
    release_block(table->text);
    release_block(table->reason);
    zero_block(sizeof *table, table);
    return 1;
}

// ---------------------------------------------------------------------------
// Sliders.

int init_slider_data(FigureObject *object) {
    SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
    zero_block(sizeof *slider, slider);
    // Two parts are allocated, the thumb first and the bar second; if the allocation fails, 0 is
    // returned and the payload stays zeroed.
    SliderPart *parts = static_cast<SliderPart *>(alloc_zeroed_block(2 * sizeof(SliderPart)));
    if (!parts) return 0;
    parts[0].kind = SLIDER_PART_THUMB;
    parts[1].kind = SLIDER_PART_BAR;
    slider->parts = parts;
    slider->part_count = 2;
    slider->width = 5;
    slider->height = 0.35;
    slider->minimum = -5;
    slider->maximum = 5;
    slider->constraint = 1;
    slider->tick_count = 11;
    slider->thumb_length = 0.3;
    slider->thumb_thickness = 0.35;
    slider->bar_thickness = 0.18;
    slider->frame_margin = 0.15;
    slider->cross_ratio = 0.3;
    // With the defaults, 0.35 does not exceed 5, so the slider starts horizontal.
    slider->horizontal = slider->height <= slider->width;
    // 0 lies on the tick in the middle of the default range.
    slider->value.value = 0;
    slider->value.state = NUMBER_DEFINED;
    return 1;
}

int free_slider_data(FigureObject *object) {
    SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
    release_block(slider->parts);
    zero_block(sizeof *slider, slider);
    return 1;
}

int copy_slider_payload(FigureObject *target, const FigureObject *source) {
    SliderData *to = get_slider_data(target);
    const SliderData *from = get_slider_data(const_cast<FigureObject *>(source));
    if (!to || !from) return 0;
    if (to == from) return 1;
    int ok = 0;
    SliderPart *parts = static_cast<SliderPart *>(copy_records(from->parts, from->part_count, sizeof *parts, &ok));
    // The parts are copied first, and a failure returns before anything in the target is released.
    if (!ok) return 0;
    release_block(to->parts);
    *to = *from;
    to->parts = parts;
    to->part_count = parts ? from->part_count : 0;
    return 1;
}

int store_slider_number_value(FigureObject *object, const NumberValue *value) {
    SliderData *slider = get_slider_data(object);
    double placed = 0;
    // Nothing is stored unless compute_placed_slider_value succeeds; what is stored is the placed
    // value it computes, not the one given.
    if (!slider || !value || !compute_placed_slider_value(slider, value->value, &placed)) return 0;
    slider->value.value = placed;
    slider->value.state = NUMBER_DEFINED;
    slider->value.unit_class = value->unit_class;
    // The powers of centimetres and seconds are kept only for the length-time unit class; every
    // other class stores both powers as 0.
    int powers = value->unit_class == UNIT_CLASS_LENGTH_TIME;
    slider->value.cm_power = powers ? value->cm_power : 0;
    slider->value.second_power = powers ? value->second_power : 0;
    return 1;
}

int store_slider_range(FigureObject *object, double minimum, double maximum) {
    SliderData *slider = get_slider_data(object);
    // A range whose width overflows has no step or place for a value.
    if (!slider || !isfinite(minimum) || !isfinite(maximum) || !(minimum < maximum) || !isfinite(maximum - minimum))
        return 0;
    slider->minimum = minimum;
    slider->maximum = maximum;
    // The current value is placed again so that it fits the new range.
    place_slider_value(slider, slider->value.value);
    return 1;
}

int store_slider_tick_count(FigureObject *object, int count) {
    SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
    // Example: a count of 0 or 1 is stored as 2, while 11 stays 11.
    slider->tick_count = count < 2 ? 2 : count;
    place_slider_value(slider, slider->value.value);
    return 1;
}

int store_slider_constraint(FigureObject *object, int on) {
    SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
    // Any non-zero flag is stored as 1, and the value is then placed again under the new rule.
    slider->constraint = on ? 1 : 0;
    place_slider_value(slider, slider->value.value);
    return 1;
}

// ---------------------------------------------------------------------------
// Multiple-choice questions.

static const char *const kMcqDefaultFont = "Arial";
static const int kMcqDefaultFontSize = 18;

static void free_mcq_response(McqResponse *response) {
    free_string_buffer(&response->text);
    free_string_buffer(&response->font_name);
    free_string_buffer(&response->font_style);
}

// Only the first response_count responses are freed, which lets a partly built copy release
// exactly the responses it finished; the final zeroing leaves nothing owned.
static void release_mcq_payload(McqData *question) {
    for (int i = 0; i < question->response_count && question->responses; ++i)
        free_mcq_response(&question->responses[i]);
    release_block(question->responses);
    release_block(question->parts);
    free_string_buffer(&question->question);
    free_string_buffer(&question->font_name);
    free_string_buffer(&question->font_style);
    zero_block(sizeof *question, question);
}

int init_mcq_data(FigureObject *object) {
    McqData *question = get_mcq_data(object);
    if (!question) return 0;
    zero_block(sizeof *question, question);
    question->type = MCQ_UNIQUE;
    question->button = MCQ_RADIO;
    question->font_size = kMcqDefaultFontSize;
    question->margin_x = question->margin_y = 0.1;
    question->button_width = question->button_height = 0.6;
    // The steps are chained with &&, so the first failure stops the rest and everything made so
    // far is released below.
    int made = assign_string_buffer(&question->question, "Question...") &&
               assign_string_buffer(&question->font_name, kMcqDefaultFont) &&
               add_mcq_response(question, "Choix 1...", 1) && add_mcq_response(question, "Choix 2...", 0) &&
               add_mcq_response(question, "Choix 3...", 0);
    if (made) return 1;
    release_mcq_payload(question);
    return 0;
}

static int copy_mcq_response(McqResponse *out, const McqResponse *response) {
    *out = *response;
    int copied = copy_string_buffer(&out->text, &response->text);
    copied = copy_string_buffer(&out->font_name, &response->font_name) && copied;
    copied = copy_string_buffer(&out->font_style, &response->font_style) && copied;
    if (!copied) free_mcq_response(out);
    return copied;
}

// The copy's own text for a text of the source: a layout part borrows its
// texts from the question and its responses.
static const char *own_text(const char *text, const StringBuffer &from, const StringBuffer &to) {
    // The match is by pointer identity, not by content: a text belongs to a buffer only if it is
    // that buffer's data pointer, and the copy's data is then returned, or "" when the copy has no
    // data.
    return text && text == from.data ? (to.data ? to.data : "") : nullptr;
}

static const char *copied_text(const char *text, const McqData *from, const McqData *to) {
    if (!text) return nullptr;
    const char *own = own_text(text, from->question, to->question);
    if (!own) own = own_text(text, from->font_name, to->font_name);
    if (!own) own = own_text(text, from->font_style, to->font_style);
    // This runs only after every response has been copied, so to holds the same number of
    // responses and index i names the matching response in both.
    for (int i = 0; !own && i < from->response_count; ++i) {
        own = own_text(text, from->responses[i].text, to->responses[i].text);
        if (!own) own = own_text(text, from->responses[i].font_name, to->responses[i].font_name);
        if (!own) own = own_text(text, from->responses[i].font_style, to->responses[i].font_style);
    }
    // Anything else is the layout's static empty text.
    return own ? own : text;
}

int copy_mcq_payload(FigureObject *target, const FigureObject *source) {
    McqData *to = get_mcq_data(target);
    const McqData *from = get_mcq_data(const_cast<FigureObject *>(source));
    if (!to || !from) return 0;
    if (to == from) return 1;
    // The copy starts as the source's struct with its owned arrays cleared, so a failed release
    // below frees only what this copy allocated and never the source's arrays.
    McqData copy = *from;
    copy.responses = nullptr;
    copy.parts = nullptr;
    copy.response_count = copy.part_count = 0;
    int ok = 0;
    copy.parts = static_cast<McqLayoutPart *>(copy_records(from->parts, from->part_count, sizeof *copy.parts, &ok));
    copy.part_count = copy.parts ? from->part_count : 0;
    int copied = copy_string_buffer(&copy.question, &from->question);
    copied = copy_string_buffer(&copy.font_name, &from->font_name) && copied;
    copied = copy_string_buffer(&copy.font_style, &from->font_style) && copied;
    // Responses are copied only when the parts and the three texts all succeeded.
    if (ok && copied && from->responses && from->response_count > 0) {
        copy.responses = static_cast<McqResponse *>(
            alloc_zeroed_block(sizeof(McqResponse) * static_cast<size_t>(from->response_count)));
        copied = copy.responses != nullptr;
        for (int i = 0; copied && i < from->response_count; ++i) {
            copied = copy_mcq_response(&copy.responses[i], &from->responses[i]);
            // The count grows with each finished response, so a failure part way through releases
            // exactly the responses already copied.
            if (copied) copy.response_count = i + 1;
        }
    }
    if (!ok || !copied) {
        release_mcq_payload(&copy);
        return 0;
    }
    // The parts were copied byte for byte and still point at the source's texts; each text is
    // repointed at the copy's own buffer with the same role.
    for (int i = 0; i < copy.part_count; ++i) {
        McqLayoutPart *part = &copy.parts[i];
        part->text = copied_text(part->text, from, &copy);
        part->font_name = copied_text(part->font_name, from, &copy);
        part->font_style = copied_text(part->font_style, from, &copy);
    }
    // The target's old payload is released only after the copy is complete, and the finished copy
    // then replaces it as a whole.
    release_mcq_payload(to);
    *to = copy;
    return 1;
}

int free_mcq_data(FigureObject *object) {
    McqData *question = get_mcq_data(object);
    if (!question) return 0;
    release_mcq_payload(question);
    return 1;
}
