// Copy and angle reading of number values.
#include "core/objects/number_value.h"

#include "core/geometry/geometry_types.h"

// Copies the whole record by one assignment; 0 when either pointer is missing, and then the target
// is left untouched.
int copy_number_value(const NumberValue *source, NumberValue *target) {
    if (!source || !target) return 0;
    *target = *source;
    return 1;
}

double number_value_as_radians(const NumberValue *number) {
    if (!number) return 0.0;
    // A radian value is returned as it stands; every other unit class is scaled as degrees by
    // DEGREES_TO_RADIANS.
    if (number->unit_class == UNIT_CLASS_RADIAN) return number->value;
    return number->value * DEGREES_TO_RADIANS;
}
