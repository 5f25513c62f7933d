// Activity object payloads (see activity_payloads.h): defaults, release and
// the plain stores.
#include "core/objects/activity_payloads.h"
#include "core/objects/sliders.h"

#include "core/model/object_kinds.h"
#include "core/model/object_record.h"
#include "core/objects/mcq_config.h"
#include "core/objects/property_list.h"

#include <math.h>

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

template <typename T> static T *payload_of(FigureObject *object, int kind) {
    return object && object->kind == kind ? static_cast<T *>(get_object_payload(object)) : nullptr;
}

ContainerData *get_container_data(FigureObject *object) { return payload_of<ContainerData>(object, KIND_CONTAINER); }
CalculatorData *get_calculator_data(FigureObject *object) { return payload_of<CalculatorData>(object, KIND_CALCULATOR); }
ActionTable *get_action_data(FigureObject *object) { return payload_of<ActionTable>(object, KIND_ACTION); }
SliderData *get_slider_data(FigureObject *object) { return payload_of<SliderData>(object, KIND_SLIDER); }
McqData *get_mcq_data(FigureObject *object) { return payload_of<McqData>(object, KIND_MCQ); }

// ---------------------------------------------------------------------------
// Containers.

int init_container_data(FigureObject *object) {
    ContainerData *container = get_container_data(object);
    if (!container) return 0;
    zero_block(sizeof *container, container);
    container->min_width = container->min_height = CONTAINER_MIN_SIZE;
    container->header_button_width = container->header_button_height = CONTAINER_HEADER_BUTTON_SIZE;
    return 1;
}

int free_container_data(FigureObject *object) {
    ContainerData *container = get_container_data(object);
    if (!container) return 0;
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

int store_container_grid(FigureObject *object, int rows, int columns) {
    ContainerData *container = get_container_data(object);
    if (!container) return 0;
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
    for (int i = 0; i < calculator->variable_count && calculator->variables; ++i) {
        FigureObject *bound = calculator->variables[i];
        if (bound && bound->calculator == object) bound->calculator = nullptr;
    }
    release_block(calculator->variables);
    release_block(calculator->keys);
    free_string_buffer(&calculator->expression);
    free_string_buffer(&calculator->result);
    zero_block(sizeof *calculator, calculator);
    return 1;
}

// ---------------------------------------------------------------------------
// Number actions.

int clear_action_table(ActionTable *table) {
    if (!table) return 0;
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
    SliderPart *parts = static_cast<SliderPart *>(allocate_zeroed(2 * sizeof(SliderPart)));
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

int store_slider_number_value(FigureObject *object, const NumberValue *value) {
    SliderData *slider = get_slider_data(object);
    double placed = 0;
    if (!slider || !value || !compute_placed_slider_value(slider, value->value, &placed)) return 0;
    slider->value.value = placed;
    slider->value.state = NUMBER_DEFINED;
    slider->value.unit_class = value->unit_class;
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
    place_slider_value(slider, slider->value.value);
    return 1;
}

int store_slider_tick_count(FigureObject *object, int count) {
    SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
    slider->tick_count = count < 2 ? 2 : count;
    place_slider_value(slider, slider->value.value);
    return 1;
}

int store_slider_constraint(FigureObject *object, int on) {
    SliderData *slider = get_slider_data(object);
    if (!slider) return 0;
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
    int made = assign_string_buffer(&question->question, "Question...") &&
               assign_string_buffer(&question->font_name, kMcqDefaultFont) &&
               add_mcq_response(question, "Choix 1...", 1) && add_mcq_response(question, "Choix 2...", 0) &&
               add_mcq_response(question, "Choix 3...", 0);
    if (made) return 1;
    release_mcq_payload(question);
    return 0;
}

int free_mcq_data(FigureObject *object) {
    McqData *question = get_mcq_data(object);
    if (!question) return 0;
    release_mcq_payload(question);
    return 1;
}
