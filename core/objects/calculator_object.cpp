// The calculator object (see calculator_object.h): layout, keys, variables,
// shown texts and the box family. Each key builds its new texts aside and
// swaps them in, so that a memory failure leaves the calculator as it was.
#include "core/objects/calculator_object.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/graph/object_queries.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calc_expression.h"
#include "core/objects/number_objects.h"
#include "core/objects/widget_boxes.h"

#include <float.h>
#include <math.h>
#include <string.h>

// Results beyond this magnitude show as big; smaller ones than the zero band
// show as 0 (both as the result row has always shown them).
static const double CALCULATOR_BIG_RESULT = 10000000.0;
// Compared with <= in format_plain, so a value of exactly 1e-7 still shows as 0; the big limit is
// compared strictly in is_big, so exactly 10000000 is still written out as a number.
static const double CALCULATOR_ZERO_BAND = 1e-7;
// Besides being shown, this text is what refresh_bound_calculator compares the result row against
// to find a stale error and clear it before evaluating again.
static const char CALCULATOR_ERROR_TEXT[] = "ERROR";
// Shown by apply_equals when evaluation reports an overflow (-3); format_calculator_result writes
// the same marker for finite values beyond the big limit.
static const char CALCULATOR_BIG_TEXT[] = "<big_scalar/>";

// Normalisation stops at a fixed point; this bounds the passes over texts a
// pass cannot shorten (each pass that changes a text shortens or fixes it).
static const int NORMALISE_MAX_PASSES = 64;

// A buffer with no storage reads as the empty text, so callers can pass the result straight to
// strlen, strchr or strcmp without a null test.
static const char *text_of(const StringBuffer &buffer) { return buffer.data ? buffer.data : ""; }

// "#" counts as an operator alongside the four arithmetic signs; apply_operator writes it when "/"
// is pressed right after "/".
static int is_operator_char(char c) { return c == '#' || c == '*' || c == '/' || c == '+' || c == '-'; }

static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ---------------------------------------------------------------------------
// Texts: the last operand and the normalisation after a printing step.

// Where the last operand starts: after the last "#", "*" or "/", or after a
// "+" or "-" that follows an operand.
static int last_operand_start(const char *text, int length) {
    // Worked cases: "12*-3.5" gives start 3, because the "-" at 2 follows "*" and is a sign; "5-3"
    // gives start 2; "-5" gives 0, since a sign at position 0 never ends an operand.
    int start = 0;
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '#' || c == '*' || c == '/') start = i + 1;
        else if ((c == '+' || c == '-') && i > 0 && !is_operator_char(text[i - 1])) start = i + 1;
    }
    return start;
}

// One pass of the normalisation over text[0, *length), in place (the buffer
// has room for one more character, the "0" put before a leading point).
static void normalise_pass(char *text, int *length) {
    // a skips leading blanks and n drops trailing ones. Leading zeros go only while something
    // follows that is not "#", "*" or "/", so "007" becomes "7" but "0*3" keeps its 0. A leading
    // "+" goes when a non-operator follows it, so "+5" becomes "5".
    int n = *length, a = 0;
    while (a < n && is_blank(text[a])) ++a;
    while (n > a && is_blank(text[n - 1])) --n;
    while (n - a > 1 && text[a] == '0' && text[a + 1] != '#' && text[a + 1] != '*' && text[a + 1] != '/') ++a;
    while (n - a > 1 && text[a] == '+' && !is_operator_char(text[a + 1])) ++a;
    // The kept part is shifted to the front of the buffer, so text again starts at index 0 and the
    // caller's pointer stays valid.
    n -= a;
    memmove(text, text + a, (size_t)n);
    // "0.5" loses its zero to the loop above and becomes ".5"; the zero is put back here. This is
    // the one place a pass grows the text, hence the spare character.
    if (n > 0 && (text[0] == '.' || text[0] == ',')) {
        memmove(text + 1, text, (size_t)n);
        text[0] = '0';
        ++n;
    }
    // A three-character text of a sign, a zero and a second sign collapses to that second sign
    // alone: "-0+" becomes "+".
    if (n == 3 && (text[0] == '-' || text[0] == '+') && text[1] == '0' && (text[2] == '+' || text[2] == '-')) {
        text[0] = text[2];
        n = 1;
    }
    text[n] = 0;
    *length = n;
}

// Repeats passes because one pass can expose more to strip. Trace for " 0.5": pass one gives "0.5"
// from 4 characters, so it goes on; pass two gives "0.5" again with the same length and the same
// first character, so it stops.
static void normalise_text(char *text, int *length) {
    for (int pass = 0; pass < NORMALISE_MAX_PASSES; ++pass) {
        int before = *length;
        char first = before > 0 ? text[0] : 0;
        normalise_pass(text, length);
        // Both the length and the first character are compared, because the leading-point rule can
        // drop a zero and add one back, leaving the length unchanged while the text still moved.
        if (*length == before && (before == 0 || text[0] == first)) break;
    }
}

// The expression rebuilt after a printing step: the part before the last
// operand and the operand, each normalised, then the whole. A new text.
static char *normalised_expression(const char *expression) {
    // Leading-zero stripping acts only at the start of a text, so the last operand is normalised
    // on its own to tidy the number being typed. Example "3+005": start is 2, the head "3+" stays
    // and the operand "005" becomes "5", giving "3+5". The caller releases the returned block; the
    // result is null when either allocation fails.
    int length = (int)strlen(expression);
    // Each piece may gain one "0".
    char *out = static_cast<char *>(allocate_block((size_t)length + 4));
    char *operand = static_cast<char *>(allocate_block((size_t)length + 4));
    if (!out || !operand) {
        release_block(out);
        release_block(operand);
        return nullptr;
    }
    // Splits where the operand being typed begins, so that zeros typed after an operator are
    // treated like zeros at the start of the text.
    int start = last_operand_start(expression, length);
    int head = start, tail = length - start;
    memcpy(out, expression, (size_t)head);
    out[head] = 0;
    memcpy(operand, expression + start, (size_t)tail);
    operand[tail] = 0;
    // Each piece is normalised in its own buffer of length + 4, so the extra "0" either may gain
    // always fits.
    normalise_text(out, &head);
    normalise_text(operand, &tail);
    // The joined text has room: head <= start + 1 and tail <= length - start + 1.
    memcpy(out + head, operand, (size_t)tail + 1);
    int total = head + tail;
    release_block(operand);
    // The whole is normalised once more, because joining can produce a new leading form, as when
    // the head was empty and the operand now starts the text.
    normalise_text(out, &total);
    return out;
}

// 1 when "$" followed by the letter occurs in the text.
static int has_variable_letter(const char *text, char letter) {
    // Checks every "$", not only the first. A "$" that ends the text compares its terminator with
    // the letter, so it never matches.
    for (const char *p = strchr(text, '$'); p; p = strchr(p + 1, '$'))
        if (p[1] == letter) return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Variables.

static int variable_index(const CalculatorData *data, const FigureObject *object) {
    // The position in the array is the variable's letter: index 0 is "$a", index 1 is "$b". A null
    // array or no match yields -1.
    for (int i = 0; i < data->variable_count && data->variables; ++i)
        if (data->variables[i] == object) return i;
    return -1;
}

// Only back pointers that name this calculator are cleared, so an object bound elsewhere meanwhile
// keeps its own link. Returns 0 only when the object has no calculator data.
int unbind_all_calculator_variables(FigureObject *calculator) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data) return 0;
    for (int i = 0; i < data->variable_count && data->variables; ++i)
        if (data->variables[i] && data->variables[i]->calculator == calculator) data->variables[i]->calculator = nullptr;
    release_block(data->variables);
    data->variables = nullptr;
    data->variable_count = 0;
    return 1;
}

// CLEAR: the expression "0", no result, no error, no variables. An
// expression of a character or more is cleared in its own buffer, so that
// clearing one that names a variable never fails.
static int clear_calculator(FigureObject *calculator, CalculatorData *data) {
    // A capacity of 2 holds "0" and its terminator, so the text is rewritten in place and clearing
    // cannot fail for want of memory on this path.
    if (data->expression.data && data->expression.capacity >= 2) {
        strcpy(data->expression.data, "0");
        data->expression.length = 1;
    } else {
        StringBuffer fresh = {nullptr, 0, 0};
        // On failure the old expression is kept and 0 is returned before the result, the error
        // flag or the variables are touched.
        if (!assign_string_buffer(&fresh, "0")) return 0;
        free_string_buffer(&data->expression);
        data->expression = fresh;
    }
    free_string_buffer(&data->result);
    data->error = 0;
    return unbind_all_calculator_variables(calculator);
}

// Binding an object that is already bound returns 1 and changes nothing. The calculator itself, a
// non-number object and a full table are refused with 0.
int bind_calculator_variable(FigureObject *calculator, FigureObject *object) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data || !object || object == calculator || !get_number_data(object)) return 0;
    if (variable_index(data, object) >= 0) return 1;
    if (data->variable_count >= CALCULATOR_MAX_VARIABLES) return 0;
    FigureObject **grown = static_cast<FigureObject **>(
        allocate_block((size_t)(data->variable_count + 1) * sizeof(FigureObject *)));
    // The new array is allocated before the object leaves another calculator, so a failed
    // allocation leaves both calculators as they were.
    if (!grown) return 0;
    // An object belongs to one calculator at a time. Unbinding it from its previous calculator
    // clears that calculator if its expression still uses the object's letter.
    if (object->calculator && object->calculator != calculator) unbind_calculator_variable(object->calculator, object);
    // The array grows by exactly one slot per bind; the new variable takes the next letter, 'a' +
    // the old count.
    if (data->variable_count > 0) memcpy(grown, data->variables, (size_t)data->variable_count * sizeof(FigureObject *));
    release_block(data->variables);
    data->variables = grown;
    data->variables[data->variable_count++] = object;
    object->calculator = calculator;
    return 1;
}

int unbind_calculator_variable(FigureObject *calculator, FigureObject *object) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data || !object) return 0;
    int index = variable_index(data, object);
    if (index < 0) return 0;
    // The letter is derived from the position, so it must be read before the array is compacted
    // below.
    char letter = (char)('a' + index);
    // The expression still uses the variable: nothing sound can stand for it.
    if (has_variable_letter(text_of(data->expression), letter)) return clear_calculator(calculator, data);
    // The later variables move down one letter, in the expression too.
    for (char *p = data->expression.data ? strchr(data->expression.data, '$') : nullptr; p; p = strchr(p + 1, '$'))
        if (p[1] > letter && p[1] < 'a' + data->variable_count) --p[1];
    for (int i = index + 1; i < data->variable_count; ++i) data->variables[i - 1] = data->variables[i];
    // An empty table is freed, so variables is null exactly when variable_count is 0, as
    // bind_calculator_variable and the snapshot restore expect.
    if (--data->variable_count == 0) {
        release_block(data->variables);
        data->variables = nullptr;
    }
    if (object->calculator == calculator) object->calculator = nullptr;
    return 1;
}

// Unbinds, last letter first, every variable the expression does not use.
static void drop_unused_variables(FigureObject *calculator, CalculatorData *data) {
    // Going from the last letter down matters: unbinding shifts later letters down by one, and
    // only indexes above i have moved when the next lower letter is checked.
    for (int i = data->variable_count - 1; i >= 0; --i)
        if (!has_variable_letter(text_of(data->expression), (char)('a' + i)))
            unbind_calculator_variable(calculator, data->variables[i]);
}

// A variable may only follow an operator: "3+" accepts one, while "3", an empty expression or an
// error state do not. An already bound object needs no free slot, since it reuses its letter.
int check_calculator_variable_slot(FigureObject *object, FigureObject *calculator) {
    const CalculatorData *data = get_calculator_data(calculator);
    if (!data || !object || data->error) return 0;
    const char *expression = text_of(data->expression);
    size_t length = strlen(expression);
    if (length == 0 || !is_operator_char(expression[length - 1])) return 0;
    return variable_index(data, object) >= 0 || data->variable_count < CALCULATOR_MAX_VARIABLES;
}

// The output is cleared before any check, so every failure leaves it null. On success the caller
// owns a copy of the single letter.
int read_calculator_variable_letter(FigureObject *calculator, char **out_copy, FigureObject *object) {
    if (out_copy) *out_copy = nullptr;
    const CalculatorData *data = get_calculator_data(calculator);
    if (!data || !out_copy) return 0;
    int index = variable_index(data, object);
    if (index < 0) return 0;
    const char letter[2] = {(char)('a' + index), 0};
    *out_copy = duplicate_text(letter);
    return *out_copy != nullptr;
}

// Cleared means no variables and an expression that is empty or exactly "0", the state
// clear_calculator leaves.
int is_calculator_cleared(FigureObject *calculator) {
    const CalculatorData *data = get_calculator_data(calculator);
    if (!data) return 0;
    const char *expression = text_of(data->expression);
    return data->variable_count == 0 && (!*expression || strcmp(expression, "0") == 0);
}

// Any stored result text counts, including the error text and the big marker.
int is_calculator_result_shown(const FigureObject *calculator) {
    const CalculatorData *data = get_calculator_data(const_cast<FigureObject *>(calculator));
    return data && data->result.length > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Evaluation and the result text.

int evaluate_calculator_text(const char *text, FigureObject *const *objects, int count, const char *values_text,
                             NumberValue *out_result, char **out_values) {
    // Returns 1 with the value, -1 when the text does not parse, -2 on a memory failure, -3 on
    // overflow, and 0 when it parses but gives no defined finite value. out_result is
    // indeterminate unless the return is 1.
    if (out_values) *out_values = nullptr;
    if (!out_result) return 0;
    zero_block(sizeof *out_result, out_result);
    out_result->state = NUMBER_INDETERMINATE;
    CalcExpression expression;
    calc_init_expression(&expression);
    int parsed = calc_parse_expression(text ? text : "", &expression);
    if (parsed != 1) {
        // Parse statuses up to CALC_ERROR_MEMORY_TEXT count as memory failures, except the
        // rand-argument and empty-name statuses, which count as plain parse errors (-1).
        int memory = expression.status <= CALC_ERROR_MEMORY_TEXT && expression.status != CALC_ERROR_RAND_ARGUMENT &&
                     expression.status != CALC_ERROR_EMPTY_NAME;
        int overflow = expression.overflow;
        calc_free_expression(&expression);
        return memory ? -2 : overflow ? -3 : -1;
    }
    int ok = expression.tree != nullptr;
    for (int i = 0; ok && i < expression.variables.count; ++i) {
        const char *name = expression.variables.entries[i].name;
        // Only names made of "$" and one lowercase letter map to a variable. Any other name, or a
        // letter past count, finds no bound object, so ok turns 0 and the result is 0 rather than
        // an error code.
        int letter = name && name[0] == '$' && name[1] >= 'a' && name[1] <= 'z' && !name[2] ? name[1] - 'a' : -1;
        FigureObject *bound = letter >= 0 && letter < count && objects ? objects[letter] : nullptr;
        NumberValue value;
        // An undefined or unreadable bound object stops the loop at once, and the expression is
        // then not evaluated at all.
        ok = bound && is_object_defined(bound) && read_defined_number(bound, &value) &&
             calc_set_variable_value(name, &value, &expression);
    }
    NumberValue result;
    // values_text carries previously drawn values into the evaluator; a null text lets it draw new
    // ones.
    int evaluated = ok ? calc_evaluate_expression(&expression, values_text, &result) : 0;
    int answer = 0;
    if (evaluated == CALC_EVAL_ERROR_MEMORY) {
        answer = -2;
    } else if (evaluated == 1 && result.state == NUMBER_DEFINED && isfinite(result.value) &&
               (!result.remainder_flag || isfinite(result.remainder))) {
        answer = 1;
        *out_result = result;
    } else if (evaluated == CALC_EVAL_ERROR_OPERATOR && expression.overflow) {
        answer = -3;
    }
    // The values drawn are handed over also when they left the result
    // undefined: replayed, the result stays as it was shown.
    if (answer != -2 && evaluated != 0 && out_values && expression.random_values &&
        !calc_format_values(expression.random_values, out_values)) {
        zero_block(sizeof *out_result, out_result);
        out_result->state = NUMBER_INDETERMINATE;
        answer = -2;
    }
    calc_free_expression(&expression);
    return answer;
}

// A plain number of the result row: two decimals at most, trailing zeros and
// a bare point cut; "-0" is 0.
static int format_plain(double value, char *out, size_t size) {
    // Traces: 3.14159 gives "3.14", 2.5 gives "2.50" and then "2.5", 4 gives "4.00" and then "4".
    // -0.001 is outside the zero band, formats as "-0.00", is cut to "-0" and finally shown as
    // "0".
    if (fabs(value) <= CALCULATOR_ZERO_BAND) value = 0;
    int n = format_fixed_c_locale(out, size, 2, value);
    // A negative count or one that filled the buffer means the text was not fully written, so the
    // value is refused instead of shown cut short.
    if (n < 0 || (size_t)n >= size) return 0;
    char *point = strchr(out, '.');
    if (point) {
        char *end = out + n;
        while (end > point + 1 && end[-1] == '0') --end;
        // When every decimal was zero the point goes too, so "4." never appears.
        if (end == point + 1) end = point;
        *end = 0;
    }
    if (strcmp(out, "-0") == 0) strcpy(out, "0");
    return 1;
}

// Strict comparisons: exactly ±10000000 is not big.
static int is_big(double value) { return value > CALCULATOR_BIG_RESULT || value < -CALCULATOR_BIG_RESULT; }

// On success the caller owns the returned text. An undefined or non-finite value, or a number that
// does not fit its buffer, returns 0 with the output left null.
int format_calculator_result(const NumberValue *value, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!value || !out_text || value->state != NUMBER_DEFINED || !isfinite(value->value)) return 0;
    char text[128];
    if (value->unit_class == UNIT_CLASS_BOOLEAN) {
        strcpy(text, value->value != 0 ? "<boolean_true/>" : "<boolean_false/>");
    } else if (value->remainder_flag) {
        char quotient[64], remainder[64];
        if (!isfinite(value->remainder)) return 0;
        // If either part of a quotient with remainder is big, the whole result shows as the big
        // marker, not one part alone.
        if (is_big(value->value) || is_big(value->remainder)) {
            strcpy(text, "<big_scalar/>");
        } else {
            if (!format_plain(value->value, quotient, sizeof quotient) ||
                !format_plain(value->remainder, remainder, sizeof remainder))
                return 0;
            // For example, a quotient of 3 with a remainder of 1 shows as "3 (r 1)".
            format_c_locale(text, sizeof text, "%s (r %s)", quotient, remainder);
        }
    } else if (is_big(value->value)) {
        strcpy(text, "<big_scalar/>");
    } else if (!format_plain(value->value, text, sizeof text)) {
        return 0;
    }
    *out_text = duplicate_text(text);
    return *out_text != nullptr;
}

// The expression evaluated with the calculator's variables: as
// evaluate_calculator_text.
static int evaluate_own_expression(CalculatorData *data, const char *text, NumberValue *result) {
    // Draws fresh values and hands none back, unlike a replay, which passes a values text.
    return evaluate_calculator_text(text, data->variables, data->variable_count, nullptr, result, nullptr);
}

static int show_error(CalculatorData *data) {
    // The flag is set only once the text is stored, so a memory failure never leaves an error
    // state without its text.
    if (!assign_string_buffer(&data->result, CALCULATOR_ERROR_TEXT)) return 0;
    data->error = 1;
    return 1;
}

// "=": the result, nothing, or the error (see the header's invariants).
static int apply_equals(CalculatorData *data) {
    // The error state is sticky: "=" leaves it as it is, and only CLEAR, DELETE or
    // refresh_bound_calculator end it.
    if (data->error) return 1;
    const char *expression = text_of(data->expression);
    NumberValue value;
    int evaluated = evaluate_own_expression(data, expression, &value);
    // A memory failure returns 0 with the result row untouched, so apply_calculator_key can
    // restore the snapshot.
    if (evaluated == -2) return 0;
    if (evaluated == 1) {
        char *shown = nullptr;
        if (!format_calculator_result(&value, &shown)) return 0;
        int stored = assign_string_buffer(&data->result, shown);
        release_block(shown);
        return stored;
    }
    // Beyond the doubles is far beyond the largest result the row shows.
    if (evaluated == -3) return assign_string_buffer(&data->result, CALCULATOR_BIG_TEXT);
    free_string_buffer(&data->result);
    // A parsed expression that gives no value, such as one using an undefined variable, leaves the
    // row empty without an error.
    if (evaluated == 0) return 1;
    size_t length = strlen(expression);
    if (length == 0 || !is_operator_char(expression[length - 1])) return 1;
    // An expression cut short by its operator is tried without it: what
    // cannot be computed there is an error. A sign with nothing before it
    // (what DELETE leaves of "-5") is a number still to be typed.
    if (length == 1) return 1;
    // length bytes hold the length - 1 kept characters and the terminator. Example "2*": the full
    // text does not parse (-1), "2" evaluates to 1, and the row stays empty. A shorter text that
    // yields 0 shows the error.
    char *shorter = static_cast<char *>(allocate_block(length));
    if (!shorter) return 0;
    memcpy(shorter, expression, length - 1);
    shorter[length - 1] = 0;
    evaluated = evaluate_own_expression(data, shorter, &value);
    release_block(shorter);
    if (evaluated == -2) return 0;
    return evaluated == 0 ? show_error(data) : 1;
}

// ---------------------------------------------------------------------------
// Keys.

// Takes the text (null when making it failed) as the new expression; the
// old one stays whole when that fails for want of memory.
static int replace_expression(CalculatorData *data, char *text) {
    // The text passed in is always released here, whether or not it was stored, so callers never
    // free it themselves.
    StringBuffer fresh = {nullptr, 0, 0};
    int stored = text && assign_string_buffer(&fresh, text);
    release_block(text);
    if (!stored) {
        free_string_buffer(&fresh);
        return 0;
    }
    free_string_buffer(&data->expression);
    data->expression = fresh;
    return 1;
}

// A printing step: the text appended, the expression normalised, no result.
static int print_text(CalculatorData *data, const char *text) {
    // Every failure below leaves the expression and the result untouched, because the new text is
    // built in separate blocks and only swapped in by replace_expression.
    char *joined = duplicate_text(text_of(data->expression));
    if (!joined || !append_string(text, &joined)) {
        release_block(joined);
        return 0;
    }
    char *normalised = normalised_expression(joined);
    release_block(joined);
    if (!replace_expression(data, normalised)) return 0;
    free_string_buffer(&data->result);
    return 1;
}

// Guards the point key: for "1.5+2" the operand is "2", so a point may be added; for "1+2.5" it
// already has one, and the key does nothing.
static int last_operand_has_point(const CalculatorData *data) {
    const char *expression = text_of(data->expression);
    int length = (int)strlen(expression);
    int start = last_operand_start(expression, length);
    // A value inserted in a language with a decimal comma has its mark as ",".
    size_t tail = (size_t)(length - start);
    return memchr(expression + start, '.', tail) != nullptr || memchr(expression + start, ',', tail) != nullptr;
}

static int apply_delete(FigureObject *calculator, CalculatorData *data) {
    char *text = duplicate_text(text_of(data->expression));
    // A null copy counts as a memory failure only when the expression had characters; an empty
    // expression simply goes on to be cleared.
    if (data->expression.length > 0 && !text) return 0;
    int length = text ? (int)strlen(text) : 0;
    char unbound = 0;
    if (length > 0) {
        char last = text[--length];
        // A variable name is deleted as a unit: "3+$b" loses "$b" and becomes "3+", and b is
        // remembered for unbinding.
        if (last >= 'a' && last <= 'z' && length > 0 && text[length - 1] == '$') {
            --length;
            unbound = last;
        }
        text[length] = 0;
    }
    if (length == 0) {
        release_block(text);
        // Deleting the last character is a full CLEAR, which also unbinds every variable.
        return clear_calculator(calculator, data);
    }
    char *normalised = normalised_expression(text);
    release_block(text);
    if (!replace_expression(data, normalised)) return 0;
    free_string_buffer(&data->result);
    // Besides CLEAR, DELETE is the only key that ends an error state.
    data->error = 0;
    int index = unbound - 'a';
    // The letter is unbound only when no other "$b" remains. Unbinding renumbers later letters in
    // the stored expression. When no letter was removed, index is negative, but unbound is 0 and
    // stops the test first.
    if (unbound && index < data->variable_count && !has_variable_letter(text_of(data->expression), unbound))
        unbind_calculator_variable(calculator, data->variables[index]);
    return 1;
}

// The current expression is evaluated first, so an expression that cannot be computed goes into
// the error state and the operator is dropped. Cases: "3." gives "3*"; "3*" with "-" gives "3*-";
// "3*-" with "/" gives "3/"; "3/" with "/" gives "3#"; a lone "-" with "*" gives "0*".
static int apply_operator(CalculatorData *data, char op) {
    if (data->error) return 1;
    if (!apply_equals(data)) return 0;
    if (data->error) return 1;
    const char *expression = text_of(data->expression);
    int length = (int)strlen(expression);
    // Room for the operator and a "0" before it.
    char *text = static_cast<char *>(allocate_block((size_t)length + 3));
    if (!text) return 0;
    memcpy(text, expression, (size_t)length + 1);
    if (length > 0 && !is_operator_char(text[length - 1])) {
        // A number never ends with its decimal point.
        if (text[length - 1] == '.' || text[length - 1] == ',') --length;
        text[length++] = op;
    } else if (op == '+' || op == '-') {
        text[length++] = op;
    } else {
        char previous = length > 0 ? text[length - 1] : 0;
        while (length > 0 && is_operator_char(text[length - 1])) --length;
        // In place of a lone sign it follows a 0, as on a cleared calculator.
        if (length == 0) text[length++] = '0';
        text[length++] = op == '/' && previous == '/' ? '#' : op;
    }
    text[length] = 0;
    // The operator text is stored without normalisation, so a sign typed here keeps its place.
    return replace_expression(data, text);
}

// A value as the keys would have typed it: as the result row shows a number,
// except where the row shows a marker, which typed is no expression (a large
// value is written out whole, a truth value as its constant, a quotient
// without its remainder).
static char *typed_value_text(const NumberValue *value) {
    // Unlike the result row, this never writes the big marker or a remainder, so the text it
    // yields can be typed back as a number.
    if (value->unit_class == UNIT_CLASS_BOOLEAN) return duplicate_text(value->value != 0 ? "true" : "false");
    // Room for every finite double written with two decimals.
    char text[DBL_MAX_10_EXP + 8];
    if (!isfinite(value->value) || !format_plain(value->value, text, sizeof text)) return nullptr;
    return duplicate_text(text);
}

// The value text of a clicked number: its display text when that reads as a
// value (not the sign of a value too large to show, nor of none), else its
// value as the keys would type it.
static char *clicked_value_text(FigureObject *object) {
    // The owner's display text is used only if it evaluates on its own, with no variables, to a
    // defined value; otherwise the number's own value is written out. The caller releases the
    // text, which is null when neither source gives one.
    char *text = nullptr;
    NumberValue shown;
    if (object->owner && request_value_text(&text, object->owner, object) && text && *text &&
        evaluate_calculator_text(text, nullptr, 0, nullptr, &shown, nullptr) == 1)
        return text;
    release_block(text);
    NumberValue value;
    if (is_object_defined(object) && read_defined_number(object, &value)) return typed_value_text(&value);
    return nullptr;
}

// The texts before a key, put back when the key fails for want of memory.
struct TextSnapshot {
    // A copy of the expression text taken before the key.
    char *expression;
    // A copy of the result row text taken before the key.
    char *result;
    // The error flag before the key.
    int error;
    // Lets restore_snapshot tell whether the failed key bound a new variable.
    int variable_count;
};

// Both copies are required; on failure the caller releases whichever one was made.
static int take_snapshot(const CalculatorData *data, TextSnapshot *snapshot) {
    snapshot->expression = duplicate_text(text_of(data->expression));
    snapshot->result = duplicate_text(text_of(data->result));
    snapshot->error = data->error;
    snapshot->variable_count = data->variable_count;
    return snapshot->expression && snapshot->result;
}

static void release_snapshot(TextSnapshot *snapshot) {
    release_block(snapshot->expression);
    release_block(snapshot->result);
}

// Puts the texts back (the buffers keep at least their old capacity, so
// this needs no memory) and drops a variable the failed key bound.
static void restore_snapshot(FigureObject *calculator, CalculatorData *data, TextSnapshot *snapshot) {
    // Only the case of exactly one added variable is undone. Binding appends, so that variable is
    // the last entry.
    if (data->variable_count == snapshot->variable_count + 1) {
        FigureObject *added = data->variables[data->variable_count - 1];
        if (added && added->calculator == calculator) added->calculator = nullptr;
        if (--data->variable_count == 0) {
            release_block(data->variables);
            data->variables = nullptr;
        }
    }
    assign_string_buffer(&data->expression, snapshot->expression);
    assign_string_buffer(&data->result, snapshot->result);
    data->error = snapshot->error;
    release_snapshot(snapshot);
}

static int apply_key(FigureObject *calculator, CalculatorData *data, int code, FigureObject *object,
                     char character);

// The snapshot is restored when a CLEAR, a code from 1 to PLUS, or a code from INSERT_VARIABLE up
// returns 0. A failure of any other key just releases the snapshot. Returns apply_key's result.
int apply_calculator_key(FigureObject *calculator, int code, FigureObject *object, char character) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data) return 0;
    TextSnapshot snapshot;
    if (!take_snapshot(data, &snapshot)) {
        release_snapshot(&snapshot);
        return 0;
    }
    int done = apply_key(calculator, data, code, object, character);
    if (done) release_snapshot(&snapshot);
    else if (code == CALCULATOR_KEY_CLEAR || (code >= 1 && code <= CALCULATOR_KEY_PLUS) ||
             code >= CALCULATOR_KEY_INSERT_VARIABLE)
        restore_snapshot(calculator, data, &snapshot);
    else release_snapshot(&snapshot);
    return done;
}

static int apply_key(FigureObject *calculator, CalculatorData *data, int code, FigureObject *object,
                     char character) {
    int done = 1;
    // Digit codes are ten consecutive values from DIGIT_0, so code - DIGIT_0 is the digit itself.
    if (code >= CALCULATOR_KEY_DIGIT_0 && code < CALCULATOR_KEY_DIGIT_0 + 10) {
        const char digit[2] = {(char)('0' + code - CALCULATOR_KEY_DIGIT_0), 0};
        // In the error state digits do nothing, but done stays 1, so the key still counts as
        // applied.
        if (!data->error) done = print_text(data, digit);
    } else if (code == CALCULATOR_KEY_POINT) {
        if (!data->error && !last_operand_has_point(data)) done = print_text(data, ".");
    } else if (code == CALCULATOR_KEY_CLEAR) {
        done = clear_calculator(calculator, data);
    } else if (code == CALCULATOR_KEY_DELETE) {
        done = apply_delete(calculator, data);
    } else if (code == CALCULATOR_KEY_EQUALS) {
        // Returns directly, so "=" never runs the automatic evaluation step a second time.
        return apply_equals(data);
    } else if (code >= CALCULATOR_KEY_DIVIDE && code <= CALCULATOR_KEY_PLUS) {
        // The table order must match the key codes from DIVIDE upward: DIVIDE + 1 gives "*", + 2
        // gives "-" and + 3 gives "+".
        static const char operators[4] = {'/', '*', '-', '+'};
        done = apply_operator(data, operators[code - CALCULATOR_KEY_DIVIDE]);
    } else if (code == CALCULATOR_KEY_DISPLAY_MODE) {
        // The toggle changes only how variables are shown, so nothing is evaluated again.
        data->config.value_display = !data->config.value_display;
        return 1;
    } else if (code >= CALCULATOR_KEY_TITLE && code <= CALCULATOR_KEY_CLOSE) {
        // The title bar keys change no calculator text here.
        return 1;
    } else if (code == CALCULATOR_KEY_INSERT_VARIABLE) {
        if (data->error || !object || !get_number_data(object)) return 1;
        // After a result the variables the expression no longer uses go;
        // those it uses stay bound, so that no letter changes its object.
        if (data->result.length > 0) drop_unused_variables(calculator, data);
        // A refused bind, such as a full table, makes the key count as applied with nothing
        // changed, so no restore follows.
        if (!bind_calculator_variable(calculator, object)) return 1;
        // The letter is read after binding, so an object that was already bound reuses its own
        // letter.
        const char name[3] = {'$', (char)('a' + variable_index(data, object)), 0};
        done = print_text(data, name);
    } else if (code == CALCULATOR_KEY_INSERT_VALUE) {
        if (data->error || !object || !get_number_data(object)) return 1;
        // Each character goes through the INSERT_CHARACTER key, so it is normalised and evaluated
        // like a typed key. "-2.5" is typed as "-", "2", "." and "5", stopping at the first
        // failure or error.
        char *text = clicked_value_text(object);
        for (const char *p = text; p && *p && done && !data->error; ++p)
            done = apply_key(calculator, data, CALCULATOR_KEY_INSERT_CHARACTER, nullptr, *p);
        release_block(text);
        return done;
    } else if (code == CALCULATOR_KEY_INSERT_CHARACTER) {
        const char text[2] = {character, 0};
        if (!data->error && character) done = print_text(data, text);
    } else {
        // An unknown code returns 0, which apply_calculator_key treats as failed.
        return 0;
    }
    // The key is applied; a result that cannot be shown for want of memory
    // leaves the result row empty.
    if (done && data->config.automatic_evaluation && !apply_equals(data)) free_string_buffer(&data->result);
    return done;
}

// Meant for a bound number whose value changed: only with automatic evaluation, it ends the error
// state, drops an error text and evaluates again, so the row reflects the new values.
int refresh_bound_calculator(FigureObject *calculator) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data || !data->config.automatic_evaluation) return 0;
    data->error = 0;
    if (data->result.length > 0 && strcmp(text_of(data->result), CALCULATOR_ERROR_TEXT) == 0)
        free_string_buffer(&data->result);
    return apply_equals(data);
}

// ---------------------------------------------------------------------------
// Texts for the host.

int format_calculator_expression(char **out_markup, FigureObject *calculator, char **out_result) {
    // Both outputs are null on any failure. A successful call with no result shown still returns
    // 1, leaving the result output null.
    if (out_markup) *out_markup = nullptr;
    if (out_result) *out_result = nullptr;
    CalculatorData *data = get_calculator_data(calculator);
    if (!data || !out_markup || !out_result) return 0;
    const char *expression = text_of(data->expression);
    char *markup = duplicate_text("");
    int ok = markup != nullptr;
    const char *p = expression;
    while (ok && *p) {
        const char *dollar = strchr(p, '$');
        size_t run = dollar ? (size_t)(dollar - p) : strlen(p);
        if (run > 0) {
            char *piece = static_cast<char *>(allocate_block(run + 1));
            ok = piece != nullptr;
            if (ok) {
                memcpy(piece, p, run);
                piece[run] = 0;
                ok = append_string(piece, &markup);
            }
            release_block(piece);
        }
        if (!ok || !dollar) break;
        // A "$" not followed by a bound letter is copied as a plain "$" and scanning resumes right
        // after it, so the following character is copied as ordinary text.
        int index = dollar[1] >= 'a' && dollar[1] <= 'z' ? dollar[1] - 'a' : -1;
        if (index < 0 || index >= data->variable_count) {
            ok = append_string("$", &markup);
            p = dollar + 1;
            continue;
        }
        const char name[2] = {dollar[1], 0};
        if (data->config.value_display) {
            // In value mode the bound object's current value text is shown, and "?" when it has
            // none.
            char *value = clicked_value_text(data->variables[index]);
            ok = append_string("<var_value>", &markup) && append_string(value ? value : "?", &markup) &&
                 append_string("</var_value>", &markup);
            release_block(value);
        } else {
            ok = append_string("<var_name>", &markup) && append_string(name, &markup) &&
                 append_string("</var_name>", &markup);
        }
        // Skips the "$" and its letter, which the tag above has replaced.
        p = dollar + 2;
    }
    char *result = nullptr;
    // The result is copied only when shown, so an empty row leaves the output null.
    if (ok && data->result.length > 0) ok = (result = duplicate_text(text_of(data->result))) != nullptr;
    if (!ok) {
        release_block(markup);
        release_block(result);
        return 0;
    }
    *out_markup = markup;
    *out_result = result;
    return 1;
}

// ---------------------------------------------------------------------------
// Layout.

static CalculatorKey key_at(int code, double left, double top, double width, double height) {
    // Takes the top-left corner and a size. y grows upward, so bottom = top - height.
    return CalculatorKey{code, left, top - height, left + width, top};
}

// Lays out every key box from the stored position, sizes and gaps, then the whole box. The key
// array is allocated once at the maximum count and reused on each layout.
int evaluate_calculator(FigureObject *calculator) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data) return 0;
    if (!data->keys) {
        data->keys = static_cast<CalculatorKey *>(allocate_cleared(CALCULATOR_MAX_KEYS * sizeof(CalculatorKey)));
        if (!data->keys) {
            data->key_count = 0;
            return 0;
        }
    }
    const double gx = data->gap_x, gy = data->gap_y, w = data->key_width, h = data->key_height;
    const double x0 = data->position.x, y0 = data->position.y;
    // A position or length read from a damaged file gives no box at all.
    const double lengths[] = {x0, y0, gx, gy, w, h, data->title_height, data->expression_height,
                              data->result_height, data->close_width, data->close_height, data->mode_width,
                              data->mode_height, data->result_symbol_width};
    // Any non-finite input sets key_count to 0, which makes laid_out and current_calculator reject
    // the calculator.
    for (double length : lengths)
        if (!isfinite(length)) {
            data->key_count = 0;
            return 0;
        }
    const int cellphone = data->config.cellphone_keyboard != 0;
    CalculatorKey *keys = data->keys;
    int n = 0;
    // The display spans five key widths and four gaps. With x0 = 0, gx = 2 and w = 10 it runs from
    // 2 to 60.
    const double display_left = x0 + gx, display_right = x0 + gx + 5 * w + 4 * gx;
    const double expression_top = y0 - 1.5 * gy - data->title_height;
    keys[n++] = key_at(CALCULATOR_KEY_EXPRESSION, display_left, expression_top, display_right - display_left,
                       data->expression_height);
    const double result_top = expression_top - data->expression_height - 0.5 * gy;
    keys[n++] = key_at(CALCULATOR_KEY_RESULT_SYMBOL, display_left, result_top, data->result_symbol_width,
                       data->result_height);
    const double result_left = display_left + data->result_symbol_width;
    keys[n++] = key_at(CALCULATOR_KEY_RESULT, result_left, result_top, display_right - result_left, data->result_height);
    // The keypad: codes by row and column, 0 for an empty cell.
    const int digit = CALCULATOR_KEY_DIGIT_0;
    // The cellphone keyboard puts 1-2-3 on top and 7-8-9 third, and moves 0 from the first column
    // to the second.
    const int top_digits = cellphone ? 1 : 7, third_digits = cellphone ? 7 : 1;
    const int rows[4][5] = {
        {digit + top_digits, digit + top_digits + 1, digit + top_digits + 2, CALCULATOR_KEY_DIVIDE, CALCULATOR_KEY_CLEAR},
        {digit + 4, digit + 5, digit + 6, CALCULATOR_KEY_MULTIPLY, CALCULATOR_KEY_DELETE},
        {digit + third_digits, digit + third_digits + 1, digit + third_digits + 2, CALCULATOR_KEY_MINUS, 0},
        {cellphone ? 0 : digit, cellphone ? digit : 0, CALCULATOR_KEY_POINT, CALCULATOR_KEY_PLUS, 0},
    };
    const double keys_top = result_top - data->result_height - gy;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            if (rows[r][c])
                keys[n++] = key_at(rows[r][c], x0 + gx + c * (w + gx), keys_top - r * (h + gy), w, h);
    // "=" exists only without automatic evaluation, and fills the empty fifth cell of the last
    // row.
    if (!data->config.automatic_evaluation)
        keys[n++] = key_at(CALCULATOR_KEY_EQUALS, x0 + gx + 4 * (w + gx), keys_top - 3 * (h + gy), w, h);
    // The extent starts at the corner and grows to the far key edges. In the example above the
    // last column ends at 2 + 4 * 12 + 10 = 60, so width = 60 + 2 - 0 = 62.
    double right = x0, bottom = y0;
    for (int i = 0; i < n; ++i) {
        right = fmax(right, keys[i].right);
        bottom = fmin(bottom, keys[i].bottom);
    }
    const double width = right + gx - x0, height = y0 - bottom + gy;
    // The title bar's buttons at the right, the title left of them; with the
    // buttons on the left, the close button moves to the left end and the
    // rest shift right to make room for it.
    const double p = 0.25 * data->title_height;
    double close_left = x0 + width - p - data->close_width;
    double mode_left = close_left - p - data->mode_width;
    double title_left = x0 + gx;
    double title_right = (data->config.expression_mode_button ? mode_left : close_left) - p;
    // The buttons keep their order while the close button moves to the left end. The mode button
    // and the title each shift right by the close width plus padding, with the title's left edge
    // moving by the width alone.
    if (data->buttons_on_left) {
        close_left = x0 + p;
        mode_left += p + data->close_width;
        title_left += data->close_width;
        title_right += p + data->close_width;
    }
    keys[n++] = key_at(CALCULATOR_KEY_CLOSE, close_left, y0 - p, data->close_width, data->close_height);
    if (data->config.expression_mode_button)
        keys[n++] = key_at(CALCULATOR_KEY_DISPLAY_MODE, mode_left, y0 - p, data->mode_width, data->mode_height);
    keys[n++] = key_at(CALCULATOR_KEY_TITLE, title_left, y0 - p, title_right - title_left,
                       data->title_height + 0.25 * gy);
    // key_count is set only after every box is written, so a failed layout never leaves a count
    // over stale boxes.
    data->key_count = n;
    data->box_width = width;
    data->box_height = height;
    make_hanging_box(data->box, &data->position, width, height);
    return 1;
}

// ---------------------------------------------------------------------------
// Accessors.

int read_calculator_position(FigureObject *calculator, Point2D *out_position) {
    // The output is zeroed first, so a failure leaves (0, 0).
    if (out_position) *out_position = Point2D{0, 0};
    const CalculatorData *data = get_calculator_data(calculator);
    if (!data || !out_position) return 0;
    *out_position = data->position;
    return 1;
}

int store_calculator_position(FigureObject *calculator, const Point2D *position) {
    CalculatorData *data = get_calculator_data(calculator);
    // Non-finite coordinates are refused, so evaluate_calculator never sees them from this path.
    if (!data || !position || !isfinite(position->x) || !isfinite(position->y)) return 0;
    data->position = *position;
    return 1;
}

// A calculator counts as laid out only after a successful evaluate_calculator with a positive box
// size.
static const CalculatorData *laid_out(FigureObject *calculator) {
    const CalculatorData *data = get_calculator_data(calculator);
    return data && data->key_count > 0 && data->box_width > 0 && data->box_height > 0 ? data : nullptr;
}

int read_calculator_size(FigureObject *calculator, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const CalculatorData *data = laid_out(calculator);
    if (!data || !out_width || !out_height) return 0;
    *out_width = data->box_width;
    *out_height = data->box_height;
    return 1;
}

int read_calculator_box(FigureObject *calculator, Point2D out_corners[4]) {
    if (!out_corners) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    const CalculatorData *data = laid_out(calculator);
    if (!data) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = data->box[i];
    return 1;
}

int read_calculator_config(FigureObject *calculator, CalculatorConfig *out_config) {
    if (out_config) zero_block(sizeof *out_config, out_config);
    const CalculatorData *data = get_calculator_data(calculator);
    if (!data || !out_config) return 0;
    *out_config = data->config;
    return 1;
}

int store_calculator_config(FigureObject *calculator, const CalculatorConfig *config) {
    CalculatorData *data = get_calculator_data(calculator);
    if (!data || !config) return 0;
    data->config.cellphone_keyboard = config->cellphone_keyboard != 0;
    data->config.expression_mode_button = config->expression_mode_button != 0;
    data->config.automatic_evaluation = config->automatic_evaluation != 0;
    data->config.value_display = config->value_display != 0;
    return 1;
}

int read_calculator_expression(FigureObject *calculator, char **out_copy) {
    if (out_copy) *out_copy = nullptr;
    const CalculatorData *data = get_calculator_data(calculator);
    if (!data || !out_copy) return 0;
    *out_copy = duplicate_text(text_of(data->expression));
    return *out_copy != nullptr;
}

// ---------------------------------------------------------------------------
// The box family.

static const BoxPartCodes calculator_parts = {0, PART_CALCULATOR_SIDE, PART_CALCULATOR_INTERIOR};

int clip_calculator_to_rect(double x1, double y1, double x2, double y2, FigureObject *calculator,
                            DrawShape *segments) {
    const Box2D rect = box_between_points(x1, y1, x2, y2);
    return clip_object_box(read_calculator_box, calculator, &rect, segments);
}

int pick_calculator_part(const Box2D *rect, FigureObject *calculator, PickPart *part) {
    if (part) *part = PickPart{0, 0, 0};
    const CalculatorData *data = laid_out(calculator);
    if (!data || !rect || !part) return 0;
    // Only the centre of the pick rectangle is tested, with strict bounds, so a point on a key's
    // edge is not on that key.
    const double cx = (rect->xmin + rect->xmax) / 2, cy = (rect->ymin + rect->ymax) / 2;
    for (int i = 0; i < data->key_count; ++i) {
        const CalculatorKey &key = data->keys[i];
        // The title and the result symbol are skipped, so picks there fall through to the box's
        // side or interior.
        if (key.code == CALCULATOR_KEY_TITLE || key.code == CALCULATOR_KEY_RESULT_SYMBOL) continue;
        if (cx > key.left && cx < key.right && cy > key.bottom && cy < key.top) {
            *part = PickPart{PART_CALCULATOR_KEY, key.code, 0};
            return 1;
        }
    }
    // Outside every key, the pick is resolved on the box outline.
    return pick_box_part(data->box, rect, &calculator_parts, part);
}

int compute_calculator_distance(FigureObject *calculator, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(read_calculator_box, calculator, point, out_distance);
}

// ---------------------------------------------------------------------------
// The figure's accessors (object_accessors.h): evaluated getters clear their
// outputs unless the calculator is defined after evaluation.

static CalculatorData *current_calculator(FigureObject *calculator) {
    // Beyond laid_out, this also requires the object to be defined, so getters answer only for a
    // current, evaluated calculator.
    CalculatorData *data = get_calculator_data(calculator);
    return data && is_object_defined(calculator) && data->key_count > 0 ? data : nullptr;
}

int query_calculator_position(FigureObject *calculator, Point2D *out_position) {
    if (out_position) *out_position = Point2D{0, 0};
    return current_calculator(calculator) ? read_calculator_position(calculator, out_position) : 0;
}

int query_calculator_size(FigureObject *calculator, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    return current_calculator(calculator) ? read_calculator_size(calculator, out_width, out_height) : 0;
}

int query_calculator_corners(FigureObject *calculator, Point2D out_corners[4]) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    return current_calculator(calculator) ? read_calculator_box(calculator, out_corners) : 0;
}

int query_calculator_parts(FigureObject *calculator, const CalculatorKey **out_keys, int *out_count) {
    if (out_keys) *out_keys = nullptr;
    if (out_count) *out_count = 0;
    const CalculatorData *data = current_calculator(calculator);
    if (!data || !out_keys || !out_count) return 0;
    *out_keys = data->keys;
    *out_count = data->key_count;
    return 1;
}

int query_calculator_expression(FigureObject *calculator, char **out_text) {
    if (out_text) *out_text = nullptr;
    return current_calculator(calculator) ? read_calculator_expression(calculator, out_text) : 0;
}

int query_calculator_display_texts(FigureObject *calculator, char **out_expression, char **out_result) {
    if (out_expression) *out_expression = nullptr;
    if (out_result) *out_result = nullptr;
    return current_calculator(calculator) ? format_calculator_expression(out_expression, calculator, out_result) : 0;
}

int query_calculator_config(FigureObject *calculator, CalculatorConfig *out_config) {
    if (out_config) zero_block(sizeof *out_config, out_config);
    return current_calculator(calculator) ? read_calculator_config(calculator, out_config) : 0;
}

int query_calculator_variables(FigureObject *calculator, FigureObject *const **out_objects, int *out_count) {
    if (out_objects) *out_objects = nullptr;
    if (out_count) *out_count = 0;
    const CalculatorData *data = current_calculator(calculator);
    if (!data || !out_objects || !out_count) return 0;
    *out_objects = data->variables;
    *out_count = data->variable_count;
    return 1;
}

int change_calculator_position(FigureObject *calculator, const Point2D *position) {
    if (!store_calculator_position(calculator, position)) return 0;
    // The stored position changes the layout that dependent objects rely on, so they are marked
    // for evaluation again.
    invalidate_dependants(calculator);
    return 1;
}

int can_insert_into_calculator(FigureObject *calculator, FigureObject *object) {
    // Refuses non-number objects, and otherwise applies the same rules as the INSERT_VARIABLE key:
    // an operator at the end, no error, and a free or existing slot.
    return get_number_data(object) && check_calculator_variable_slot(object, calculator) ? 1 : 0;
}

int insert_object_into_calculator(FigureObject *calculator, FigureObject *object) {
    // The object must be defined as well as a number; the insert then runs through
    // apply_calculator_key, so a memory failure restores the previous texts.
    if (!get_calculator_data(calculator) || !get_number_data(object) || !is_object_defined(object)) return 0;
    return apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, object, 0);
}
