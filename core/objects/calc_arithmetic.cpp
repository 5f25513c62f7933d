// The calculator's arithmetic (see calc_expression.h): binary operators and
// functions on NumberValues with their unit rules, and the function names.
// Only defined, finite operands are used and only finite results come out.
#include "core/objects/calc_expression.h"

#include "core/base/geometry_types.h"
#include "core/base/core_clock.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

// Factor from radians to degrees; in_degrees uses it, and acos, asin and atan use it to give their
// results in degrees.
static const double RADIANS_TO_DEGREES = 57.29577951308232;
// Used only by the tangent's pole test.
static const double PI = 3.141592653589793;

// tan is undefined where 2x/pi is an odd integer; x in radians comes from a
// conversion or a typed decimal, so "odd integer" allows the rounding of that
// route (tan(270deg) is 2x/pi = 3.0000000000000004) and nothing coarser.
static const double TAN_POLE_TOLERANCE = 1e-12;

// acos and asin take [-1, 1]; a sine or cosine computed from lengths (the law
// of cosines on a triangle gone flat) lands a few units in the last place
// beyond it, which stands for the end itself and nothing coarser.
static const double ARC_DOMAIN_TOLERANCE = 1e-12;

// Maps one spelling to a function code; several spellings share a code, e.g. "acos", "ArcCos" and
// "arccos".
struct CalcFunctionRow {
    const char *name;
    int code;
};

// Row order does not matter: sorted_functions sorts a copy before any search. Every name here must
// stay at most CALC_FUNCTION_NAME_MAX bytes and must not start with a digit, or
// calc_lookup_function rejects it before searching.
static const CalcFunctionRow CALC_FUNCTION_TABLE[] = {
    {"+", CALC_FUNCTION_PLUS},     {"-", CALC_FUNCTION_MINUS},
    {"abs", CALC_FUNCTION_ABS},    {"Abs", CALC_FUNCTION_ABS},
    {"cos", CALC_FUNCTION_COS},    {"Cos", CALC_FUNCTION_COS},
    {"sin", CALC_FUNCTION_SIN},    {"Sin", CALC_FUNCTION_SIN},
    {"tan", CALC_FUNCTION_TAN},    {"Tan", CALC_FUNCTION_TAN},
    {"acos", CALC_FUNCTION_ACOS},  {"ArcCos", CALC_FUNCTION_ACOS}, {"arccos", CALC_FUNCTION_ACOS},
    {"asin", CALC_FUNCTION_ASIN},  {"ArcSin", CALC_FUNCTION_ASIN}, {"arcsin", CALC_FUNCTION_ASIN},
    {"atan", CALC_FUNCTION_ATAN},  {"ArcTan", CALC_FUNCTION_ATAN}, {"arctan", CALC_FUNCTION_ATAN},
    {"cosh", CALC_FUNCTION_COSH},  {"CosH", CALC_FUNCTION_COSH},   {"ch", CALC_FUNCTION_COSH},
    {"Ch", CALC_FUNCTION_COSH},
    {"sinh", CALC_FUNCTION_SINH},  {"SinH", CALC_FUNCTION_SINH},   {"sh", CALC_FUNCTION_SINH},
    {"Sh", CALC_FUNCTION_SINH},
    {"tanh", CALC_FUNCTION_TANH},  {"TanH", CALC_FUNCTION_TANH},   {"th", CALC_FUNCTION_TANH},
    {"Th", CALC_FUNCTION_TANH},
    {"acosh", CALC_FUNCTION_ACOSH}, {"argch", CALC_FUNCTION_ACOSH}, {"ArgCh", CALC_FUNCTION_ACOSH},
    {"asinh", CALC_FUNCTION_ASINH}, {"argsh", CALC_FUNCTION_ASINH}, {"ArgSh", CALC_FUNCTION_ASINH},
    {"atanh", CALC_FUNCTION_ATANH}, {"argth", CALC_FUNCTION_ATANH}, {"ArgTh", CALC_FUNCTION_ATANH},
    {"sqrt", CALC_FUNCTION_SQRT},  {"Sqrt", CALC_FUNCTION_SQRT},
    {"sqr", CALC_FUNCTION_SQR},    {"Sqr", CALC_FUNCTION_SQR},
    {"exp", CALC_FUNCTION_EXP},    {"Exp", CALC_FUNCTION_EXP},
    {"ln", CALC_FUNCTION_LN},      {"Ln", CALC_FUNCTION_LN},
    {"log", CALC_FUNCTION_LOG},    {"Log", CALC_FUNCTION_LOG},     {"lg", CALC_FUNCTION_LOG},
    {"Lg", CALC_FUNCTION_LOG},
    {"round", CALC_FUNCTION_ROUND}, {"Round", CALC_FUNCTION_ROUND},
    {"floor", CALC_FUNCTION_FLOOR}, {"Floor", CALC_FUNCTION_FLOOR},
    {"ceil", CALC_FUNCTION_CEIL},  {"Ceil", CALC_FUNCTION_CEIL},
    {"trunc", CALC_FUNCTION_TRUNC}, {"Trunc", CALC_FUNCTION_TRUNC},
    {"sign", CALC_FUNCTION_SIGN},  {"Sign", CALC_FUNCTION_SIGN},
    {"not", CALC_FUNCTION_NOT},    {"Not", CALC_FUNCTION_NOT},
    {"rand", CALC_FUNCTION_RAND},  {"Rand", CALC_FUNCTION_RAND},
};

// Number of rows; sizes the sorted copy and bounds the binary search.
enum { CALC_FUNCTION_ROWS = (int)(sizeof CALC_FUNCTION_TABLE / sizeof CALC_FUNCTION_TABLE[0]) };

// Byte order by strcmp; it must agree with compare_name, or the binary search in
// calc_lookup_function misses rows.
static int compare_function_rows(const void *a, const void *b) {
    return strcmp(static_cast<const CalcFunctionRow *>(a)->name, static_cast<const CalcFunctionRow *>(b)->name);
}

// Wraps the array so the lambda in sorted_functions can return it by value.
struct SortedFunctions {
    CalcFunctionRow rows[CALC_FUNCTION_ROWS];
};

// Sorted by name (byte order) once, on the first lookup.
static const SortedFunctions &sorted_functions() {
    // A function-local static is built once, and C++ makes that first build thread-safe.
    static const SortedFunctions sorted = [] {
        SortedFunctions s;
        memcpy(s.rows, CALC_FUNCTION_TABLE, sizeof s.rows);
        qsort(s.rows, CALC_FUNCTION_ROWS, sizeof s.rows[0], compare_function_rows);
        return s;
    }();
    return sorted;
}

// Byte order of the NUL-terminated row name against name[0..length).
static int compare_name(const char *row, const char *name, int length) {
    // The name is a span that need not be NUL-terminated, so at most length bytes are compared. A
    // row that is a longer extension of the span sorts after it: row "cosh" against "cos" (length
    // 3) matches three bytes, and row[3] is 'h', so the result is 1.
    int c = strncmp(row, name, (size_t)length);
    if (c != 0) return c;
    return row[length] == '\0' ? 0 : 1;
}

// No function name is longer, and none starts with a digit: most operands
// are ruled out before the search.
enum { CALC_FUNCTION_NAME_MAX = 6 };

int calc_lookup_function(const char *name, int length) {
    // A null name, an empty span, one longer than six bytes or one starting with a digit never
    // matches; 0 also means no match.
    if (!name || length <= 0 || length > CALC_FUNCTION_NAME_MAX || (name[0] >= '0' && name[0] <= '9')) return 0;
    const SortedFunctions &sorted = sorted_functions();
    int low = 0, high = CALC_FUNCTION_ROWS - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = compare_name(sorted.rows[mid].name, name, length);
        if (c == 0) return sorted.rows[mid].code;
        // c < 0 means the row sorts before the name, so the search goes on in the upper half.
        if (c < 0) low = mid + 1;
        else high = mid - 1;
    }
    return 0;
}

// Unit classes.

static bool is_truth(const NumberValue *v) { return v->unit_class == UNIT_CLASS_BOOLEAN; }
static bool is_angle(const NumberValue *v) {
    return v->unit_class == UNIT_CLASS_DEGREE || v->unit_class == UNIT_CLASS_RADIAN;
}
// A length or time with a nonzero power, e.g. cm2; a bare number has both powers 0 and is plain
// instead.
static bool is_dimensioned(const NumberValue *v) {
    return v->unit_class == UNIT_CLASS_LENGTH_TIME && (v->cm_power != 0 || v->second_power != 0);
}
static bool is_plain(const NumberValue *v) {
    return v->unit_class == UNIT_CLASS_LENGTH_TIME && v->cm_power == 0 && v->second_power == 0;
}
// Exact test; callers snap with snapped_to_integer first where rounding noise must count as whole.
static bool is_integral(double x) { return x == floor(x); }

// A whole number that a decimal computation misses by its rounding (0.7/0.1
// is 6.999999999999999, ten times a slider's 0.30000000000000004 is
// 3.0000000000000004) stands for that number where the integer part, an
// integer division or a whole power is taken; a value farther off (a few
// hundred units in the last place) keeps its fraction.
static const double INTEGRAL_TOLERANCE = 1e-13;

// The tolerance is absolute near zero and relative beyond one: 6.999999999999999 lies within 1e-13
// * 7 of 7, so 7 is returned; 2.5 is 0.5 from its nearest integer and is returned unchanged.
static double snapped_to_integer(double x) {
    const double n = nearbyint(x);
    return fabs(x - n) <= INTEGRAL_TOLERANCE * fmax(1.0, fabs(n)) ? n : x;
}

// An operand the arithmetic takes: defined, finite, of a known unit class.
static bool is_usable(const NumberValue *v) {
    // Refuses indeterminate or infinite operands and any unit class outside the
    // LENGTH_TIME..BOOLEAN range.
    return v->state == NUMBER_DEFINED && isfinite(v->value) && v->unit_class >= UNIT_CLASS_LENGTH_TIME &&
           v->unit_class <= UNIT_CLASS_BOOLEAN;
}

static void clear_value(NumberValue *v) { memset(v, 0, sizeof *v); }

static void set_indeterminate(NumberValue *result) {
    clear_value(result);
    result->state = NUMBER_INDETERMINATE;
}

// Only a degree value is converted; radians and every other class pass through raw.
static double in_radians(const NumberValue *v) {
    return v->unit_class == UNIT_CLASS_DEGREE ? v->value * DEGREES_TO_RADIANS : v->value;
}

static double in_degrees(const NumberValue *v) {
    return v->unit_class == UNIT_CLASS_RADIAN ? v->value * RADIANS_TO_DEGREES : v->value;
}

// Unit powers are computed wide and refused when they leave int.
static bool fits_int(double power) { return power >= (double)INT_MIN && power <= (double)INT_MAX; }

// The powers come in as doubles, so adding two ints cannot overflow before this check; INT_MAX + 1
// is refused, and result is left untouched.
static int set_powers(double cm, double second, NumberValue *result) {
    if (!fits_int(cm) || !fits_int(second)) return 0;
    result->cm_power = (int)cm;
    result->second_power = (int)second;
    return 1;
}

// Any nonzero value is true: * is and, + is or, ^ is exclusive or; -, / and # are refused for
// truth values.
static int apply_truth_operator(double a, double b, int op, NumberValue *result) {
    bool x = a != 0, y = b != 0;
    switch (op) {
    case '*': result->value = (x && y) ? 1 : 0; break;
    case '+': result->value = (x || y) ? 1 : 0; break;
    case '^': result->value = (x != y) ? 1 : 0; break;
    default: return CALC_OPERATOR_ERROR_TRUTH;
    }
    result->unit_class = UNIT_CLASS_BOOLEAN;
    return 1;
}

// Equal angle classes keep their class; mixed ones add in degrees: 90deg + pi rad gives 90 + 180 =
// 270 deg. Two values with equal powers keep those powers. Any other mix adds the raw values, and
// result keeps the unit fields it was cleared to.
static int apply_sum(const NumberValue *a, const NumberValue *b, int op, NumberValue *result) {
    double x = a->value, y = b->value;
    if (is_angle(a) && is_angle(b)) {
        if (a->unit_class == b->unit_class) {
            result->unit_class = a->unit_class;
        } else {
            x = in_degrees(a);
            y = in_degrees(b);
            result->unit_class = UNIT_CLASS_DEGREE;
        }
    } else if (is_dimensioned(a) && is_dimensioned(b) && a->cm_power == b->cm_power &&
               a->second_power == b->second_power) {
        result->cm_power = a->cm_power;
        result->second_power = a->second_power;
    }
    result->value = op == '+' ? x + y : x - y;
    return 1;
}

// Powers add: cm times cm2 gives cm3. A dimensioned value times an angle takes the angle in
// radians: 2 cm times 90deg is 2 * pi/2 = pi cm. Two angles multiply in radians and lose the
// class; an angle times a plain number keeps it: 30deg times 2 is 60deg.
static int apply_product(const NumberValue *a, const NumberValue *b, NumberValue *result) {
    double x = a->value, y = b->value;
    if (is_dimensioned(a) && is_dimensioned(b)) {
        if (!set_powers((double)a->cm_power + b->cm_power, (double)a->second_power + b->second_power, result))
            return CALC_OPERATOR_ERROR_RANGE;
    } else if (is_dimensioned(a) || is_dimensioned(b)) {
        const NumberValue *dimensioned = is_dimensioned(a) ? a : b;
        result->cm_power = dimensioned->cm_power;
        result->second_power = dimensioned->second_power;
        x = in_radians(a);
        y = in_radians(b);
    } else if (is_angle(a) && is_angle(b)) {
        x = in_radians(a);
        y = in_radians(b);
    } else if (is_angle(a) || is_angle(b)) {
        result->unit_class = is_angle(a) ? a->unit_class : b->unit_class;
    }
    result->value = x * y;
    return 1;
}

// With any dimensioned operand the powers subtract, and angles count in radians. An angle over a
// plain number keeps its class; other mixes lose it: 90deg / 45deg is a plain 2.
static int apply_quotient(const NumberValue *a, const NumberValue *b, int op, NumberValue *result) {
    double x = a->value, y = b->value;
    if (is_dimensioned(a) || is_dimensioned(b)) {
        if (!set_powers((double)a->cm_power - b->cm_power, (double)a->second_power - b->second_power, result))
            return CALC_OPERATOR_ERROR_RANGE;
        x = in_radians(a);
        y = in_radians(b);
    } else if (is_angle(a) && is_plain(b)) {
        result->unit_class = a->unit_class;
    }
    // The zero test comes after conversion and covers both / and #.
    if (y == 0) return CALC_OPERATOR_ERROR_DIVIDE_BY_ZERO;
    if (op == '/') {
        result->value = x / y;
        return 1;
    }
    // # is integer division: both operands are snapped, then must be whole. 7 # 2 gives r = 1 and
    // floor(6 / 2) = 3. -7 # 2 gives r = -1 and quotient -3, so the quotient goes toward zero.
    // 6.999999999999999 # 2 is snapped to 7 # 2.
    x = snapped_to_integer(x);
    y = snapped_to_integer(y);
    if (!is_integral(x) || !is_integral(y)) return CALC_OPERATOR_ERROR_NOT_INTEGRAL;
    double r = fmod(x, y);  // takes the sign of x
    result->value = floor((x - r) / y);
    // Marks the quotient as carrying a remainder; calc_apply_binary_operator then skips its
    // overflow path.
    result->remainder_flag = 1;
    result->remainder = r;
    return 1;
}

// The exponent is snapped first, so 2^2.0000000000000004 is a whole power. A zero base with a
// negative exponent is refused, and so is a negative base with a fractional one: (-8)^(1/3). Units
// scale only for a whole, plain exponent on a dimensioned base: (2cm)^3 gives powers 3; other
// cases keep the cleared unit.
static int apply_power(const NumberValue *a, const NumberValue *b, NumberValue *result) {
    double x = a->value, y = b->value;
    y = snapped_to_integer(y);
    if (x == 0 && y < 0) return CALC_OPERATOR_ERROR_ZERO_BASE;
    if (x < 0 && !is_integral(y)) return CALC_OPERATOR_ERROR_NEGATIVE_BASE;
    if (is_integral(y) && is_dimensioned(a) && !is_angle(b) && !is_dimensioned(b)) {
        if (!set_powers(a->cm_power * y, a->second_power * y, result)) return CALC_OPERATOR_ERROR_RANGE;
    }
    result->value = pow(x, y);
    return 1;
}

// result is made indeterminate first, so every failure leaves it so, except overflow.
int calc_apply_binary_operator(const NumberValue *left, const NumberValue *right, int op, NumberValue *result) {
    if (!result) return CALC_OPERATOR_UNKNOWN;
    set_indeterminate(result);
    if (!left || !right) return CALC_OPERATOR_UNKNOWN;
    // The !op test is needed: strchr finds the terminator when given '\0'.
    if (!op || !strchr("+-*/#^", op)) return CALC_OPERATOR_UNKNOWN;
    if (!is_usable(left) || !is_usable(right)) return CALC_OPERATOR_ERROR_UNDEFINED;
    NumberValue out;
    clear_value(&out);
    int done;
    // A truth value combines only with another truth value.
    if (is_truth(left) || is_truth(right)) {
        done = is_truth(left) && is_truth(right) ? apply_truth_operator(left->value, right->value, op, &out)
                                                 : CALC_OPERATOR_ERROR_MIXED_TRUTH;
    } else if (op == '+' || op == '-') {
        done = apply_sum(left, right, op, &out);
    } else if (op == '*') {
        done = apply_product(left, right, &out);
    } else if (op == '^') {
        done = apply_power(left, right, &out);
    } else {
        done = apply_quotient(left, right, op, &out);
    }
    if (done != 1) return done;
    // An overflow such as 1e200 * 1e200 is handed back as a signed infinity marked
    // NUMBER_INFINITE, so the evaluator can carry it on.
    if (isinf(out.value) && !out.remainder_flag) {
        *result = out;
        result->state = NUMBER_INFINITE;
        return CALC_OPERATOR_ERROR_OVERFLOW;
    }
    // NaN or an infinite remainder is a range error, and result stays indeterminate.
    if (!isfinite(out.value) || !isfinite(out.remainder)) return CALC_OPERATOR_ERROR_RANGE;
    *result = out;
    return 1;
}

// The argument's unit on a new value (a quotient's remainder does not follow).
static void keep_unit(const NumberValue *argument, double value, NumberValue *out) {
    *out = *argument;
    out->value = value;
    out->remainder_flag = 0;
    out->remainder = 0;
}

// out arrives cleared, so every case that sets only value drops the argument's unit: cos(60deg) is
// a plain 0.5. Returns 0 on a domain failure.
static int apply_numeric_function(int code, const NumberValue *argument, NumberValue *out) {
    double x = argument->value;
    switch (code) {
    case CALC_FUNCTION_PLUS: *out = *argument; return 1;
    case CALC_FUNCTION_MINUS: keep_unit(argument, -x, out); return 1;
    case CALC_FUNCTION_ABS: keep_unit(argument, fabs(x), out); return 1;
    // The trigonometric functions read a plain number as radians.
    case CALC_FUNCTION_COS: out->value = cos(in_radians(argument)); return 1;
    case CALC_FUNCTION_SIN: out->value = sin(in_radians(argument)); return 1;
    case CALC_FUNCTION_TAN: {
        double r = in_radians(argument);
        // Odd is 2k+1 for 2k <= half_turns < 2k+2, the odd integer the value could round to. For
        // tan(90deg) half_turns is 1 and odd is 1, so the call is refused.
        double half_turns = 2 * r / PI;
        double odd = 2 * floor(half_turns / 2) + 1;
        if (fabs(half_turns - odd) <= TAN_POLE_TOLERANCE * fmax(1.0, fabs(half_turns))) return 0;
        out->value = tan(r);
        return 1;
    }
    case CALC_FUNCTION_ACOS:
    case CALC_FUNCTION_ASIN:
        // The raw value is used, ignoring any unit. Values just past an end are clamped onto it,
        // so acos(1 + 1e-13) gives 0deg.
        if (x < -1 - ARC_DOMAIN_TOLERANCE || x > 1 + ARC_DOMAIN_TOLERANCE) return 0;
        x = fmax(-1.0, fmin(1.0, x));
        out->value = (code == CALC_FUNCTION_ACOS ? acos(x) : asin(x)) * RADIANS_TO_DEGREES;
        out->unit_class = UNIT_CLASS_DEGREE;
        return 1;
    case CALC_FUNCTION_ATAN:
        out->value = atan(x) * RADIANS_TO_DEGREES;
        out->unit_class = UNIT_CLASS_DEGREE;
        return 1;
    case CALC_FUNCTION_COSH: out->value = cosh(x); return 1;
    case CALC_FUNCTION_SINH: out->value = sinh(x); return 1;
    case CALC_FUNCTION_TANH: out->value = tanh(x); return 1;
    // The library's inverse hyperbolics: ln(x + sqrt(x^2 -+ 1)) without the
    // overflow of x^2 or the cancellation for large negative x.
    case CALC_FUNCTION_ACOSH:
        // atanh is refused at ±1 too, where its value is infinite.
        if (x < 1) return 0;
        out->value = acosh(x);
        return 1;
    case CALC_FUNCTION_ASINH: out->value = asinh(x); return 1;
    case CALC_FUNCTION_ATANH:
        if (x <= -1 || x >= 1) return 0;
        out->value = atanh(x);
        return 1;
    case CALC_FUNCTION_SQRT:
        if (x < 0) return 0;
        out->value = sqrt(x);
        // Even powers halve, negative ones too (C++ % of an even negative is 0): sqrt(9 cm2) is 3
        // cm. An odd power such as cm3, or an angle, keeps the cleared unit.
        if (argument->unit_class == UNIT_CLASS_LENGTH_TIME && argument->cm_power % 2 == 0 &&
            argument->second_power % 2 == 0) {
            out->cm_power = argument->cm_power / 2;
            out->second_power = argument->second_power / 2;
        }
        return 1;
    // Squares through the binary '*', so units follow the product rules: sqr(3cm) is 9 cm2. An
    // overflow from that call counts as a failure here.
    case CALC_FUNCTION_SQR: return calc_apply_binary_operator(argument, argument, '*', out) == 1;
    case CALC_FUNCTION_EXP: out->value = exp(x); return 1;
    case CALC_FUNCTION_LN:
    case CALC_FUNCTION_LOG:
        if (x <= 0) return 0;
        out->value = code == CALC_FUNCTION_LN ? log(x) : log10(x);
        return 1;
    // Halves go up without snapping: round(-2.5) is -2.
    case CALC_FUNCTION_ROUND: keep_unit(argument, floor(x + 0.5), out); return 1;
    // Snapping first makes floor(6.999999999999999) 7, not 6.
    case CALC_FUNCTION_FLOOR: keep_unit(argument, floor(snapped_to_integer(x)), out); return 1;
    case CALC_FUNCTION_CEIL: keep_unit(argument, ceil(snapped_to_integer(x)), out); return 1;
    case CALC_FUNCTION_TRUNC: {
        const double whole = snapped_to_integer(x);
        keep_unit(argument, whole >= 0 ? floor(whole) : ceil(whole), out);
        return 1;
    }
    case CALC_FUNCTION_SIGN: out->value = x > 0 ? 1 : (x < 0 ? -1 : 0); return 1;
    // A new draw on every call; the evaluator records or replays it.
    case CALC_FUNCTION_RAND: out->value = get_core_random() / (double)CORE_RANDOM_MAX; return 1;
    // NOT reaches here for a number and fails the domain.
    default: return 0;  // not: undefined for numbers
    }
}

int calc_apply_function(int code, const NumberValue *argument, NumberValue *result) {
    if (!result) return CALC_FUNCTION_ERROR_DOMAIN;
    set_indeterminate(result);
    // Any code outside PLUS..RAND is refused before the argument is looked at.
    if (code < CALC_FUNCTION_PLUS || code > CALC_FUNCTION_RAND) return CALC_FUNCTION_ERROR_CODE;
    if (!argument || !is_usable(argument)) return CALC_FUNCTION_ERROR_DOMAIN;
    NumberValue out;
    clear_value(&out);
    // A truth value takes only + (copied unchanged) and not (0 becomes 1, any other value 0).
    if (is_truth(argument)) {
        if (code == CALC_FUNCTION_PLUS) {
            out = *argument;
        } else if (code == CALC_FUNCTION_NOT) {
            out.value = argument->value == 0 ? 1 : 0;
            out.unit_class = UNIT_CLASS_BOOLEAN;
        } else {
            return CALC_FUNCTION_ERROR_TRUTH;
        }
    } else if (!apply_numeric_function(code, argument, &out)) {
        return CALC_FUNCTION_ERROR_DOMAIN;
    }
    // Unlike the binary operators, an infinite result here, such as exp(1000), is a domain failure
    // and not an overflow.
    if (!isfinite(out.value)) return CALC_FUNCTION_ERROR_DOMAIN;
    *result = out;
    return 1;
}
