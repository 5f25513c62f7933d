// The calculator's expression engine: parses the arithmetic users type into a
// tree of operators, functions, variables and constants (constant sub-trees
// folded), and evaluates it to a NumberValue that carries its unit. Random
// numbers drawn by `rand` are recorded once and replayed from their text form.
// Invariants:
//   (1) A text longer than CALC_MAX_TEXT_LENGTH bytes, with parentheses nested
//       deeper than CALC_MAX_DEPTH, or whose tree would be deeper than
//       CALC_MAX_DEPTH nodes, is refused (CALC_ERROR_TOO_COMPLEX); every walk
//       of a tree is therefore bounded, and a parse costs time linear in the text.
//   (2) Non-finite numbers never come out: a non-finite literal is refused at
//       parse time, and an operation whose result is not finite fails. The
//       record's overflow flag tells when such a failure was a number too
//       large for a double, so that a caller can say so.
//   (3) After a failed parse the expression holds no tree and no variables.
//   (4) Variable names are unique, in order of first appearance in the text.
#pragma once

#include "core/base/number_value.h"

enum {
    CALC_MAX_TEXT_LENGTH = 16384,  // bytes; far beyond anything typed
    CALC_MAX_DEPTH = 512           // nesting of parentheses, and levels of the tree
};

// Parse status of a CalcExpression (CALC_PARSED), or the error found at its
// error position. The -1000 family are allocation failures, except -1003 and
// -1004.
enum CalcParseResult {
    CALC_PARSED = 1,
    CALC_ERROR_EMPTY = -4,                // an operand or argument is missing
    CALC_ERROR_UNOPENED = -5,             // ")" without its "("
    CALC_ERROR_SIGN_AT_END = -7,          // "+" or "-" ends the text
    CALC_ERROR_PRODUCT_AT_START = -8,     // "*", "/" or "#" with no left operand
    CALC_ERROR_PRODUCT_AT_END = -9,       // "*", "/" or "#" with no right operand
    CALC_ERROR_POWER_AT_START = -10,
    CALC_ERROR_POWER_AT_END = -11,
    CALC_ERROR_UNCLOSED = -12,            // "(" without its ")": at the last "("
    CALC_ERROR_TOO_COMPLEX = -13,         // beyond the limits of invariant (1): at the
                                          // first byte past the length, the "(" nested
                                          // too deep, or the part one level too deep
    CALC_ERROR_BLANK_IN_NAME = -200,      // a blank before the "(" of a call
    CALC_ERROR_NOT_A_FUNCTION = -201,
    CALC_ERROR_BLANK_IN_OPERAND = -300,
    CALC_ERROR_FUNCTION_ALONE = -301,     // a function name without "(...)"
    CALC_ERROR_BAD_OPERAND = -302,        // "3x", "1.2.3", a non-finite literal
    CALC_ERROR_MEMORY_TEXT = -1000,
    CALC_ERROR_MEMORY_NODE = -1001,
    CALC_ERROR_MEMORY_RAND_ARGUMENT = -1002,
    CALC_ERROR_RAND_ARGUMENT = -1003,     // rand takes an empty argument
    CALC_ERROR_EMPTY_NAME = -1004,
    CALC_ERROR_MEMORY_NAME = -1005,
    CALC_ERROR_MEMORY_VARIABLES = -1006
};

// Results of calc_evaluate_expression; the result is indeterminate on each
// negative one.
enum CalcEvaluationResult {
    CALC_EVALUATED = 1,
    CALC_EVAL_ERROR_ARGUMENT = -1,        // no expression or result, or no tree
    CALC_EVAL_ERROR_OPERATOR = -10,
    CALC_EVAL_ERROR_FUNCTION = -20,
    CALC_EVAL_ERROR_NO_LIST = -30,
    CALC_EVAL_ERROR_NO_NAME = -31,
    CALC_EVAL_ERROR_EMPTY_LIST = -32,
    CALC_EVAL_ERROR_UNKNOWN_NAME = -33,
    CALC_EVAL_ERROR_UNDEFINED_VARIABLE = -34,
    CALC_EVAL_ERROR_TOO_DEEP = -35,       // a tree not made by the parser
    CALC_EVAL_ERROR_VALUES = -40,         // the values text was refused
    CALC_EVAL_ERROR_MEMORY = -1000        // recording a random value
};

// Results of calc_apply_binary_operator (1 on success).
enum CalcOperatorResult {
    CALC_OPERATOR_UNKNOWN = 0,
    CALC_OPERATOR_ERROR_DIVIDE_BY_ZERO = -2,
    CALC_OPERATOR_ERROR_NOT_INTEGRAL = -3,    // "#" takes two integers
    CALC_OPERATOR_ERROR_NEGATIVE_BASE = -4,   // with a non-integral exponent
    CALC_OPERATOR_ERROR_ZERO_BASE = -5,       // with a negative exponent
    CALC_OPERATOR_ERROR_UNDEFINED = -6,       // an operand not defined or not finite
    CALC_OPERATOR_ERROR_RANGE = -7,           // result not finite, or a unit power beyond int
    CALC_OPERATOR_ERROR_OVERFLOW = -8,        // result too large for a double: left infinite
    CALC_OPERATOR_ERROR_MIXED_TRUTH = -100,   // a truth value with a number
    CALC_OPERATOR_ERROR_TRUTH = -101          // "-", "/" or "#" on truth values
};

// Results of calc_apply_function (1 on success).
enum CalcFunctionResult {
    CALC_FUNCTION_ERROR_TRUTH = 0,      // a truth value given to a numeric function
    CALC_FUNCTION_ERROR_DOMAIN = -1,    // argument out of the domain, undefined, or a non-finite result
    CALC_FUNCTION_ERROR_CODE = -2       // code outside 1..27
};

// Function codes.
enum CalcFunctionCode {
    CALC_FUNCTION_PLUS = 1, CALC_FUNCTION_MINUS, CALC_FUNCTION_ABS, CALC_FUNCTION_COS,
    CALC_FUNCTION_SIN, CALC_FUNCTION_TAN, CALC_FUNCTION_ACOS, CALC_FUNCTION_ASIN,
    CALC_FUNCTION_ATAN, CALC_FUNCTION_COSH, CALC_FUNCTION_SINH, CALC_FUNCTION_TANH,
    CALC_FUNCTION_ACOSH, CALC_FUNCTION_ASINH, CALC_FUNCTION_ATANH, CALC_FUNCTION_SQRT,
    CALC_FUNCTION_SQR, CALC_FUNCTION_EXP, CALC_FUNCTION_LN, CALC_FUNCTION_LOG,
    CALC_FUNCTION_ROUND, CALC_FUNCTION_FLOOR, CALC_FUNCTION_CEIL, CALC_FUNCTION_TRUNC,
    CALC_FUNCTION_SIGN, CALC_FUNCTION_NOT, CALC_FUNCTION_RAND
};

enum CalcNodeKind {
    CALC_NODE_BINARY = 1,
    CALC_NODE_FUNCTION = 2,
    CALC_NODE_VARIABLE = 3,
    CALC_NODE_CONSTANT = 4
};

// Bits of CalcExpression::node_kinds: which kinds the text produced, before
// folding.
enum {
    CALC_KIND_BINARY = 1,
    CALC_KIND_FUNCTION = 2,
    CALC_KIND_VARIABLE = 4,
    CALC_KIND_CONSTANT = 8
};

struct CalcNode {
    int kind;              // CalcNodeKind
    int op;                // binary: the operator character; function: its code
    CalcNode *left;        // owned: left operand, or the function's argument
    CalcNode *right;       // owned: right operand
    char *name;            // owned: variable name
    int variable_index;    // variable: its entry in the list
    NumberValue value;     // constant
};

struct CalcVariable {
    char *name;            // owned
    NumberValue value;
};

// Entries grow by doubling: room for count rounded up to a power of two.
struct CalcVariableList {
    int count;
    CalcVariable *entries;
};

struct CalcValueList {
    NumberValue *values;   // owned; room for count rounded up to a power of two
    int count;
    int recording;         // 1: rand appends what it draws
    int replay_index;      // next value rand gives back when not recording
};

struct CalcExpression {
    CalcNode *tree;                  // owned; none for an empty text or after an error
    CalcVariableList variables;      // owned
    CalcValueList *random_values;    // owned; made by the first evaluation
    int status;                      // CalcParseResult
    int error_position;              // byte index of the error; -1 after a parse
    int node_kinds;                  // CALC_KIND_ bits
    int overflow;                    // 1: the last parse or evaluation failed on a number too large for a double
};

// Zeroes the record. 0 for none.
int calc_init_expression(CalcExpression *expression);
// Frees the tree, the variables and the random values, and zeroes the record.
void calc_free_expression(CalcExpression *expression);

// Parses text (which is not changed) into expression, replacing its tree and
// variables; the random values stay. 1, or -1 with the status and error
// position set and no tree or variables; 0 for no expression. A null or empty
// text gives an empty tree (1).
int calc_parse_expression(const char *text, CalcExpression *expression);

// Evaluates the tree with the variables' values. With values_text the random
// values are read from it and replayed (a text that does not read is refused:
// CALC_EVAL_ERROR_VALUES, nothing changed); without, they are cleared and the
// ones drawn are recorded. 1 and a defined result, or a CalcEvaluationResult
// and an indeterminate result.
int calc_evaluate_expression(CalcExpression *expression, const char *values_text, NumberValue *result);

int calc_get_variable_count(const CalcExpression *expression, int *count);
// A new copy of the name of variable index (0-based); 0 and none out of range.
int calc_get_variable_name(int index, const CalcExpression *expression, char **copy);
// 1 and the index of the variable called name; 0 and -1 when there is none.
int calc_find_variable(const CalcExpression *expression, const char *name, int *index);
// Gives the variable its value for the next evaluations; 0 when the name is
// unknown. A non-finite value is stored indeterminate.
int calc_set_variable_value(const char *name, const NumberValue *value, CalcExpression *expression);

// The recorded values as text, each written as the figure text writes numbers
// unless that text would read back to another double (then with up to 17
// significant digits), "," between them: 1 and a new text (none when there are
// no values), 0 for no list or no memory.
int calc_format_values(const CalcValueList *list, char **text);
// Replaces the values by those of text ("," between them; an empty text gives
// none). 0 and nothing changed when an item is not one finite number.
int calc_parse_values(CalcValueList *list, const char *text);
// Frees the values and zeroes the record.
void calc_clear_values(CalcValueList *list);

// The code of the function called name (length bytes, exact and
// case-sensitive), 0 when there is none.
int calc_lookup_function(const char *name, int length);
// left op right into result, with the unit rules of the calculator. 1, or a
// CalcOperatorResult with the result cleared and indeterminate; except on
// CALC_OPERATOR_ERROR_OVERFLOW, where it is NUMBER_INFINITE with the signed
// infinity as its value.
int calc_apply_binary_operator(const NumberValue *left, const NumberValue *right, int op, NumberValue *result);
// Function code on argument into result. 1, or a CalcFunctionResult with the
// result indeterminate. `rand` draws get_core_random.
int calc_apply_function(int code, const NumberValue *argument, NumberValue *result);
