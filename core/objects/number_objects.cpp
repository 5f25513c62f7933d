// Number payloads and accessors (see number_objects.h).
#include "core/objects/number_objects.h"

#include "core/model/core_memory.h"
#include "core/model/object_kinds.h"
#include "core/model/object_record.h"

NumberValue *get_number_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_NUMBER_FREE:
        return &static_cast<FreeNumberData *>(get_object_payload(object))->value;
    case KIND_NUMBER_FREE_SYMBOLIC:
        return &static_cast<SymbolicNumberData *>(get_object_payload(object))->value;
    case KIND_NUMBER_BUILT:
        return &static_cast<BuiltNumberData *>(get_object_payload(object))->value;
    default:
        return nullptr;
    }
}

int store_free_number_value(FigureObject *object, const NumberValue *value) {
    if (!object || !value || object->kind != KIND_NUMBER_FREE) return 0;
    return copy_number_value(value, get_number_data(object));
}

int store_symbolic_number_value(FigureObject *object, const NumberValue *value) {
    if (!object || !value || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return 0;
    return copy_number_value(value, get_number_data(object));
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
    if (!value || !out || value->state != NUMBER_DEFINED) return 0;
    *out = *value;
    return 1;
}
