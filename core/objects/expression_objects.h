// Expression objects (kind 63): a formula typed by the user, kept as its text
// and, once the calculator engine reads it, its parsed form. An expression
// has no value of its own; numbers built on it bind its variables.
#pragma once

struct CalcExpression;
struct FigureObject;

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
// Frees the parsed form and the text.
int free_expression_data(FigureObject *object);
