// Number payloads and accessors (see number_objects.h).
#include "core/objects/number_objects.h"

#include "core/geometry/geometry_types.h"
#include "core/model/core_memory.h"
#include "core/model/object_kinds.h"
#include "core/model/object_record.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/expression_objects.h"
#include "core/objects/text_payloads.h"

#include <math.h>

int get_number_payload_size(int kind) {
    switch (kind) {
    case KIND_NUMBER_FREE: return static_cast<int>(sizeof(FreeNumberData));
    case KIND_NUMBER_FREE_SYMBOLIC: return static_cast<int>(sizeof(SymbolicNumberData));
    case KIND_NUMBER_BUILT: return static_cast<int>(sizeof(BuiltNumberData));
    default: return 0;
    }
}

NumberValue *get_number_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_NUMBER_FREE:
        return &static_cast<FreeNumberData *>(get_object_payload(object))->value;
    case KIND_NUMBER_FREE_SYMBOLIC:
        return &static_cast<SymbolicNumberData *>(get_object_payload(object))->value;
    case KIND_NUMBER_BUILT:
        return &static_cast<BuiltNumberData *>(get_object_payload(object))->value;
    case KIND_MACRO_INSTANCE_NUMBER:
        return &static_cast<MacroInstanceNumberData *>(get_object_payload(object))->value;
    case KIND_TEXT_FREE_TEXT_ZONE: {
        TextZoneData *zone = get_text_zone_data(object);
        return zone->has_value ? &zone->value : nullptr;
    }
    case KIND_SLIDER:
        return &get_slider_data(object)->value;
    default:
        return nullptr;
    }
}

// A value that is not finite becomes the infinite or indeterminate state, so
// that nothing built on the number takes it for defined.
static void store_settled_value(const NumberValue *value, NumberValue *target) {
    *target = *value;
    if (isnan(value->value)) {
        target->value = 0;
        target->state = NUMBER_INDETERMINATE;
    } else if (isinf(value->value)) {
        target->value = value->value > 0 ? GEOMETRY_INFINITY : -GEOMETRY_INFINITY;
        target->state = NUMBER_INFINITE;
    }
}

int store_free_number_value(FigureObject *object, const NumberValue *value) {
    if (!object || !value || object->kind != KIND_NUMBER_FREE) return 0;
    store_settled_value(value, get_number_data(object));
    return 1;
}

int store_symbolic_number_value(FigureObject *object, const NumberValue *value) {
    if (!object || !value || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return 0;
    store_settled_value(value, get_number_data(object));
    return 1;
}

int evaluate_free_number(FigureObject *object) {
    if (!object || (object->kind != KIND_NUMBER_FREE && object->kind != KIND_NUMBER_FREE_SYMBOLIC)) return 0;
    const NumberValue *value = get_number_data(object);
    return value->state == NUMBER_DEFINED && isfinite(value->value) ? 1 : 0;
}

int store_number_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_NUMBER_BUILT || build_code < BUILD_NUMBER_BUILT_COORDINATE_X ||
        build_code > BUILD_NUMBER_BUILT_COPY_OF_NUMBER)
        return 0;
    static_cast<BuiltNumberData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// The variable names of the expression joined by ","; none when it has none.
static int join_variable_names(FigureObject *expression, char **out_text) {
    *out_text = nullptr;
    int count = read_expression_variable_count(expression);
    for (int i = 0; i < count; ++i) {
        char *name = nullptr;
        int joined = read_expression_variable_name(expression, i, &name) &&
                     (i == 0 || append_string(",", out_text)) && append_string(name, out_text);
        release_block(name);
        if (!joined) {
            release_block(*out_text);
            *out_text = nullptr;
            return 0;
        }
    }
    return 1;
}

int init_number_built(FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
    char *facet = nullptr;
    if (data->build_code == BUILD_NUMBER_BUILT_EXPRESSION_RESULT) {
        FigureObject *expression = object->parent_count > 0 && object->parents ? object->parents[0] : nullptr;
        if (!get_expression_data(expression) || !join_variable_names(expression, &facet)) return 0;
    }
    zero_block(sizeof data->value, &data->value);
    free_number_data(object);
    data->facet = facet;
    return 1;
}

int store_symbolic_number_name(FigureObject *object, const char *name) {
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC || !name || !*name) return 0;
    char *copy = duplicate_string(name);
    if (!copy) return 0;
    SymbolicNumberData *data = static_cast<SymbolicNumberData *>(get_object_payload(object));
    release_block(data->name);
    data->name = copy;
    return 1;
}

int read_number_facet(FigureObject *object, char **out_text) {
    if (!out_text) return 0;
    *out_text = nullptr;
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(object));
    if (!data->facet) return 1;
    *out_text = duplicate_string(data->facet);
    return *out_text ? 1 : 0;
}

int store_number_facet(FigureObject *object, const char *text) {
    if (!object || object->kind != KIND_NUMBER_BUILT) return 0;
    char *copy = nullptr;
    if (!store_string_copy(text, &copy)) return 0;
    BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
    release_block(data->facet);
    data->facet = copy;
    return 1;
}

int free_number_data(FigureObject *object) {
    if (!object) return 0;
    if (object->kind == KIND_NUMBER_FREE_SYMBOLIC) {
        SymbolicNumberData *data = static_cast<SymbolicNumberData *>(get_object_payload(object));
        release_block(data->name);
        data->name = nullptr;
    } else if (object->kind == KIND_NUMBER_BUILT) {
        BuiltNumberData *data = static_cast<BuiltNumberData *>(get_object_payload(object));
        release_block(data->facet);
        release_block(data->random_sequence);
        release_block(data->random_state);
        data->facet = nullptr;
        data->random_sequence = nullptr;
        data->random_state = nullptr;
    }
    return 1;
}

int read_defined_number(FigureObject *object, NumberValue *out) {
    const NumberValue *value = get_number_data(object);
    if (!value || !out || value->state != NUMBER_DEFINED || !isfinite(value->value)) return 0;
    *out = *value;
    return 1;
}
