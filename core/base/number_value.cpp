// Copy, angle reading and figure-text writing of number values.
#include "core/base/number_value.h"

#include "core/base/figure_numbers.h"
#include "core/base/geometry_types.h"
#include "core/base/core_memory.h"

int copy_number_value(const NumberValue *source, NumberValue *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

double number_value_as_radians(const NumberValue *number) {
    if (!number) return 0.0;
    // Any other class, including length and boolean, takes the degree path: 180 becomes 180 ×
    // 0.0174533, about 3.14159.
    if (number->unit_class == UNIT_CLASS_RADIAN) return number->value;
    return number->value * DEGREES_TO_RADIANS;
}

int append_figure_number(double value, StringBuffer *buffer) {
    if (!buffer) return 0;
    char text[FIGURE_NUMBER_SIZE];
    // A formatting failure returns 0 before anything is appended, so the buffer keeps its
    // contents.
    if (!format_figure_number(value, nullptr, text)) return 0;
    return append_to_string_buffer(text, buffer);
}
