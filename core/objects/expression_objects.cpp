// Expression objects (see expression_objects.h): the text and its parsed form,
// which the calculator engine makes on the first evaluation and parses again
// at each one.
#include "core/objects/expression_objects.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/calc_expression.h"
#include "core/base/number_value.h"

int get_expression_payload_size(int kind) {
    return kind == KIND_EXPRESSION ? static_cast<int>(sizeof(ExpressionData)) : 0;
}

ExpressionData *get_expression_data(FigureObject *object) {
    if (!object || object->kind != KIND_EXPRESSION) return nullptr;
    return static_cast<ExpressionData *>(get_object_payload(object));
}

// Frees the engine's internals before the block itself, then clears the pointer so that the next
// evaluation builds a new parsed form instead of reaching a freed one.
static void drop_parsed_form(ExpressionData *data) {
    if (!data->parsed) return;
    calc_free_expression(data->parsed);
    release_block(data->parsed);
    data->parsed = nullptr;
}

int store_expression_text(FigureObject *object, const char *text) {
    ExpressionData *data = get_expression_data(object);
    if (!data) return 0;
    char *copy = nullptr;
    // The copy is made before the old text is released, so a memory failure leaves both the text
    // and the parsed form as they were.
    if (!store_string_copy(text, &copy)) return 0;
    release_block(data->text);
    data->text = copy;
    // The parsed form belongs to the old text; dropping it makes the next evaluation build and
    // parse one for the new text.
    drop_parsed_form(data);
    return 1;
}

int read_expression_text(FigureObject *object, char **out_text) {
    // Clearing the output first means every answer of 0 leaves the caller holding no text.
    if (out_text) *out_text = nullptr;
    ExpressionData *data = get_expression_data(object);
    if (!data || !out_text) return 0;
    return store_string_copy(data->text, out_text);
}

int read_expression_variable_count(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    int count = 0;
    // Reads only the parsed form, so the count stays 0 until evaluate_expression has run since the
    // last text change.
    if (!data || !data->parsed || calc_get_variable_count(data->parsed, &count) != 1) return 0;
    return count;
}

int read_expression_variable_name(FigureObject *object, int index, char **out_name) {
    if (out_name) *out_name = nullptr;
    ExpressionData *data = get_expression_data(object);
    if (!data || !data->parsed || !out_name) return 0;
    return calc_get_variable_name(index, data->parsed, out_name) == 1 ? 1 : 0;
}

int evaluate_expression(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    if (!data) return 0;
    if (!data->parsed) {
        // A zeroed block set up by the engine; later evaluations reuse this form and only parse
        // into it again.
        data->parsed = static_cast<CalcExpression *>(alloc_zeroed_block(sizeof(CalcExpression)));
        if (!data->parsed) return 0;
        calc_init_expression(data->parsed);
    }
    // A text that does not parse leaves the parsed form without tree and
    // variables, and the expression undefined.
    return calc_parse_expression(data->text, data->parsed) == 1 && data->parsed->tree ? 1 : 0;
}

int compute_expression_value(FigureObject *expression, int count, char **names, const NumberValue *values,
                             const char *values_text, NumberValue *result) {
    if (!result) return 0;
    // The result is made indeterminate before any check, so every early return, of 0 or 1, leaves
    // it that way.
    zero_block(sizeof *result, result);
    result->state = NUMBER_INDETERMINATE;
    ExpressionData *data = get_expression_data(expression);
    if (!data || count < 0 || (count > 0 && (!names || !values))) return 0;
    // A form not yet made is made and parsed here; failing that, the answer is still 1 with the
    // result indeterminate.
    if (!data->parsed && !evaluate_expression(expression)) return 1;
    CalcExpression *parsed = data->parsed;
    if (!parsed || !parsed->tree) return 1;
    // Values of an earlier call never stand in for a name this call leaves out.
    NumberValue unset;
    zero_block(sizeof unset, &unset);
    unset.state = NUMBER_INDETERMINATE;
    for (int i = 0; i < parsed->variables.count; ++i) parsed->variables.entries[i].value = unset;
    for (int i = 0; i < count; ++i) {
        // The first missing name, undefined value or unknown name stops the binding; variables
        // bound before it keep their values only until the next call resets them.
        if (!names[i] || values[i].state != NUMBER_DEFINED) return 1;
        if (!calc_set_variable_value(names[i], &values[i], parsed)) return 1;
    }
    NumberValue value;
    // Only a full evaluation overwrites the result; any other status keeps the indeterminate value
    // set at the top.
    if (calc_evaluate_expression(parsed, values_text, &value) == CALC_EVALUATED) *result = value;
    return 1;
}

// The parse statuses of a failed allocation; every other one is the text's own.
static int is_memory_failure(int code) {
    return code <= CALC_ERROR_MEMORY_TEXT && code != CALC_ERROR_RAND_ARGUMENT && code != CALC_ERROR_EMPTY_NAME;
}

int copy_expression_data(const FigureObject *source, FigureObject *destination) {
    const ExpressionData *from = get_expression_data(const_cast<FigureObject *>(source));
    ExpressionData *to = get_expression_data(destination);
    if (!from || !to) return 0;
    // Copying a record onto itself keeps its text and parsed form untouched.
    if (from == to) return 1;
    char *text = nullptr;
    if (!store_string_copy(from->text, &text)) return 0;
    CalcExpression *parsed = nullptr;
    // A source that was never evaluated gives a destination without a parsed form; its own first
    // evaluation makes one.
    if (from->parsed) {
        parsed = static_cast<CalcExpression *>(alloc_zeroed_block(sizeof(CalcExpression)));
        if (!parsed) {
            release_block(text);
            return 0;
        }
        calc_init_expression(parsed);
        // Only a memory failure aborts the copy; a parse error in the text keeps the form, leaving
        // the destination as undefined as the source.
        if (calc_parse_expression(text, parsed) != 1 && is_memory_failure(parsed->status)) {
            calc_free_expression(parsed);
            release_block(parsed);
            release_block(text);
            return 0;
        }
    }
    // The destination's old text and form are released only after every allocation has succeeded,
    // so a failure above leaves it unchanged.
    drop_parsed_form(to);
    release_block(to->text);
    to->text = text;
    to->parsed = parsed;
    return 1;
}

int free_expression_data(FigureObject *object) {
    ExpressionData *data = get_expression_data(object);
    if (!data) return 0;
    drop_parsed_form(data);
    release_block(data->text);
    // Clearing the pointer lets a second free, or a later store, find nothing to release twice.
    data->text = nullptr;
    return 1;
}
