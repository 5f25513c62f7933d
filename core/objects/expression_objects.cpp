// Expression objects (see expression_objects.h). The parsed form belongs to
// the calculator engine, whose stand-ins parse nothing yet.
#include "core/objects/expression_objects.h"

#include "core/model/core_memory.h"
#include "core/model/pending_services.h"
#include "core/model/object_kinds.h"
#include "core/model/object_record.h"

int get_expression_payload_size(int kind) {
    return kind == KIND_EXPRESSION ? static_cast<int>(sizeof(ExpressionData)) : 0;
}

ExpressionData *get_expression_data(FigureObject *object) {
    if (!object || object->kind != KIND_EXPRESSION) return nullptr;
    return static_cast<ExpressionData *>(get_object_payload(object));
}

static void drop_parsed_form(ExpressionData *data) {
    pending_free_calc_expression(data->parsed);
    data->parsed = nullptr;
}

int store_expression_text(FigureObject *object, const char *text) {
    ExpressionData *data = get_expression_data(object);
    if (!data) return 0;
    char *copy = nullptr;
    if (!store_string_copy(text, &copy)) return 0;
    release_block(data->text);
    data->text = copy;
    drop_parsed_form(data);
    return 1;
}

int read_expression_text(FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    ExpressionData *data = get_expression_data(object);
    if (!data || !out_text) return 0;
    return store_string_copy(data->text, out_text);
}

int read_expression_variable_count(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    return data && data->parsed ? pending_count_calc_variables(data->parsed) : 0;
}

int read_expression_variable_name(FigureObject *object, int index, char **out_name) {
    if (out_name) *out_name = nullptr;
    // Without a parsed form there is no variable to name.
    if (!out_name || index < 0 || index >= read_expression_variable_count(object)) return 0;
    return 0;
}

int evaluate_expression(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    if (!data) return 0;
    drop_parsed_form(data);
    if (data->text) data->parsed = pending_parse_calc_expression(data->text);
    return data->parsed ? 1 : 0;
}

int free_expression_data(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    if (!data) return 0;
    drop_parsed_form(data);
    release_block(data->text);
    data->text = nullptr;
    return 1;
}
