// The calculator object (kind 92): its key layout, the keys pupils type an
// expression with, the number objects bound to its "$a".."$z" variables, the
// texts it shows, and its box in the widget family (parts 45, 46, 47).
//
// Invariants:
// (1) Variable i of a calculator is the letter 'a' + i; its object points
//     back to the calculator (FigureObject::calculator), and an object is
//     bound to one calculator at most.
// (2) Every "$x" of the expression names a bound variable. Unbinding a
//     variable renames the later letters of the expression one down; a
//     variable whose letter still occurs is never unbound alone: the
//     calculator is cleared.
// (3) The error flag is set exactly when the result text is "ERROR"; it
//     blocks typing until CLEAR or DELETE.
// (4) A result is shown only for a defined, finite value.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct DrawShape;
struct PickPart;
struct NumberValue;
struct CalculatorConfig;

// Key codes; the drawn names are the host's.
enum CalculatorKeyCode {
    CALCULATOR_KEY_DIGIT_0 = 1,    // digits "0".."9" are 1..10
    CALCULATOR_KEY_POINT = 11,
    CALCULATOR_KEY_CLEAR = 12,
    CALCULATOR_KEY_DELETE = 13,
    CALCULATOR_KEY_EQUALS = 14,
    CALCULATOR_KEY_DIVIDE = 15,
    CALCULATOR_KEY_MULTIPLY = 16,
    CALCULATOR_KEY_MINUS = 17,
    CALCULATOR_KEY_PLUS = 18,
    CALCULATOR_KEY_TITLE = 19,     // the title bar: not a key
    CALCULATOR_KEY_EXPRESSION = 20,
    CALCULATOR_KEY_RESULT_SYMBOL = 21,  // not a key
    CALCULATOR_KEY_RESULT = 22,
    CALCULATOR_KEY_CLOSE = 23,
    CALCULATOR_KEY_DISPLAY_MODE = 24,
    // Only apply_calculator_key knows these.
    CALCULATOR_KEY_INSERT_VARIABLE = 125,  // a clicked number as a "$" variable
    CALCULATOR_KEY_INSERT_VALUE = 126,     // the digits of a clicked number's value
    CALCULATOR_KEY_INSERT_CHARACTER = 127
};

// The key records of a laid-out calculator: 22, plus "=" without automatic
// evaluation and the display-mode button when present.
enum { CALCULATOR_MAX_KEYS = 24 };

// The layout: the key records from the position, the configuration and the
// lengths, then the box. The figure evaluator of kind 92; 0 when memory for
// the records runs out (the old layout kept), or without a layout when the
// position or a length is not finite.
int evaluate_calculator(FigureObject *calculator);

// One key: `object` serves 125 and 126, `character` 127. 1 when the code is
// known (a key ignored in the calculator's state still counts), 0 for an
// unknown code, another object, or when memory runs out (the texts are then
// as before the key).
int apply_calculator_key(FigureObject *calculator, int code, FigureObject *object, char character);

// Binds an object carrying a number as the next variable: 1 when bound here
// (already or now; an object bound to another calculator is unbound there
// first), 0 for another object, a 27th variable or a memory failure.
int bind_calculator_variable(FigureObject *calculator, FigureObject *object);
// Unbinds the object (see invariant (2)); 0 when it is not bound here.
int unbind_calculator_variable(FigureObject *calculator, FigureObject *object);
int unbind_all_calculator_variables(FigureObject *calculator);
// 1 when a click on the number may insert it: no error shown, the expression
// ends with # * + - or /, and the object is bound here or a letter is free.
int check_calculator_variable_slot(FigureObject *object, FigureObject *calculator);
// A new one-letter text naming a bound object; 0 and none otherwise.
int read_calculator_variable_letter(FigureObject *calculator, char **out_copy, FigureObject *object);

// 1 when no variable is bound and the expression is empty or "0".
int is_calculator_cleared(FigureObject *calculator);
// 1 when the result row shows a value or the error text.
int is_calculator_result_shown(const FigureObject *calculator);
// What a bound object's change does to its calculator: with automatic
// evaluation, the error flag is cleared and "=" applied.
int refresh_bound_calculator(FigureObject *calculator);

// New copies for the host: the expression with each bound "$x" shown as
// <var_value>VALUE</var_value> (value display) or <var_name>x</var_name>,
// and the result text (none when empty). 0 with both none on failure.
int format_calculator_expression(char **out_markup, FigureObject *calculator, char **out_result);
// A result as the result row shows it (truth markers, "q (r r)", <big_scalar/>
// beyond 10000000, else at most two decimals); 0 and none for a value that is
// not defined and finite, or when memory runs out.
int format_calculator_result(const NumberValue *value, char **out_text);
// Evaluates a calculator text whose "$x" variables are objects[x - 'a'], each
// with a defined number; values_text replays recorded random values (none
// draws afresh) and *out_values (may be null) receives the values drawn or
// replayed whenever the text was evaluated, whatever the result.
// 1 with a defined result; 0 when the text parsed but gave no value; -1 when
// it did not parse; -2 when memory ran out; -3 when a number typed or computed
// was too large for a double.
int evaluate_calculator_text(const char *text, FigureObject *const *objects, int count, const char *values_text,
                             NumberValue *out_result, char **out_values);

// Accessors. The size and box exist after a layout (0 before).
int read_calculator_position(FigureObject *calculator, Point2D *out_position);
int store_calculator_position(FigureObject *calculator, const Point2D *position);
int read_calculator_size(FigureObject *calculator, double *out_width, double *out_height);
int read_calculator_box(FigureObject *calculator, Point2D out_corners[4]);
int read_calculator_config(FigureObject *calculator, CalculatorConfig *out_config);
// Each flag is stored as 0 or 1.
int store_calculator_config(FigureObject *calculator, const CalculatorConfig *config);
// A new copy of the expression text.
int read_calculator_expression(FigureObject *calculator, char **out_copy);

// The box family: parts 45 (edge), 46 (inside) and 47 (a key holding the
// pick rectangle's centre, index = its code; not the title or the result
// symbol), keys first.
int clip_calculator_to_rect(double x1, double y1, double x2, double y2, FigureObject *calculator,
                            DrawShape *segments);
int pick_calculator_part(const Box2D *rect, FigureObject *calculator, PickPart *part);
int compute_calculator_distance(FigureObject *calculator, double *out_distance, const Point2D *point);

// The calculator (kind 92), evaluated: position, size and box of its layout,
// its key records (borrowed) and count, a copy of its expression, copies of
// its two shown texts (the result none when empty), its switches, and its
// bound objects (borrowed) and count.
struct CalculatorKey;
struct CalculatorConfig;
int query_calculator_position(FigureObject *calculator, Point2D *out_position);
int query_calculator_size(FigureObject *calculator, double *out_width, double *out_height);
int query_calculator_corners(FigureObject *calculator, Point2D out_corners[4]);
int query_calculator_parts(FigureObject *calculator, const CalculatorKey **out_keys, int *out_count);
int query_calculator_expression(FigureObject *calculator, char **out_text);
int query_calculator_display_texts(FigureObject *calculator, char **out_expression, char **out_result);
int query_calculator_config(FigureObject *calculator, CalculatorConfig *out_config);
int query_calculator_variables(FigureObject *calculator, FigureObject *const **out_objects, int *out_count);
int change_calculator_position(FigureObject *calculator, const Point2D *position);
// 1 when a click may bind the object as a new "$" variable.
int can_insert_into_calculator(FigureObject *calculator, FigureObject *object);
// A defined object carrying a number, inserted as a "$" variable (key 125).
int insert_object_into_calculator(FigureObject *calculator, FigureObject *object);
