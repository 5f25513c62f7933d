// Expression objects (kind 63): a formula typed by the user, kept as its text
// and, once the calculator engine reads it, its parsed form. An expression
// has no value of its own; numbers built on it bind its variables.
#pragma once

struct CalcExpression;
struct FigureObject;
struct NumberValue;

struct ExpressionData {            // kind 63
    char *text;                    // owned; none for an empty formula
    CalcExpression *parsed;        // owned; made by the first evaluation, without
                                   // tree or variables while the text does not parse
};

// The payload size of an expression (kind 63); 0 for other kinds.
int get_expression_payload_size(int kind);
// The payload of an expression, none for other objects.
ExpressionData *get_expression_data(FigureObject *object);
// Replaces the text by a copy (none for an absent or empty text) and drops
// the parsed form; 0 for another kind or when memory runs out.
int store_expression_text(FigureObject *object, const char *text);
// 1 with a new copy of the text (none when empty); 0 for another kind.
int read_expression_text(FigureObject *object, char **out_text);
// Variables of the parsed form, in order of first appearance; 0 while the
// text is not parsed.
int read_expression_variable_count(FigureObject *object);
// 1 with a new copy of variable i's name; 0 with none out of range.
int read_expression_variable_name(FigureObject *object, int index, char **out_name);
// The evaluator of kind 63: parses the text again into the parsed form (made
// on first use); 1 when it parses into a formula.
int evaluate_expression(FigureObject *object);
// The value of the formula with its variables bound by name: names[i] takes
// values[i] (count 0 with neither given), random numbers replayed from
// values_text when given. Each evaluation starts with every variable unset,
// so one no name covers, a value not defined, a name the formula lacks or a
// failed evaluation leaves the result indeterminate, still 1. 0 (result
// indeterminate) for bad arguments or another kind.
int compute_expression_value(FigureObject *expression, int count, char **names, const NumberValue *values,
                             const char *values_text, NumberValue *result);
// The whole record of source into destination: the text duplicated and, when
// the source holds a parsed form, parsed anew into the destination's own.
// 1 when copied (a text that does not parse is copied too: the next
// evaluation finds it undefined); 0 with the destination unchanged for other
// kinds or when memory runs out.
int copy_expression_data(const FigureObject *source, FigureObject *destination);
// Frees the parsed form and the text.
int free_expression_data(FigureObject *object);
