// The calculator's expression engine: texts to values with units, parse
// errors with their positions, folding, variables, recorded random values,
// refusal of texts beyond the limits, memory failures and mutated texts.
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/objects/calc_expression.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Used to build the expected radian values for arguments written in degrees.
const double DEG = 0.017453292519943295;  // one degree in radians

// Sets the process locale for the life of the scope.
class LocaleScope {
public:
    // The current locale name is copied into a std::string before switching, because the pointer
    // setlocale returns may be overwritten by the next call. The destructor restores it even when
    // the switch failed.
    explicit LocaleScope(const char *name) {
        saved_ = setlocale(LC_ALL, nullptr);
        ok_ = setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_;
};

// Pairs init and free, so an ASSERT that returns from a test body still frees the parsed tree and
// variables.
struct Expression {
    CalcExpression e;
    Expression() { calc_init_expression(&e); }
    ~Expression() { calc_free_expression(&e); }
};

// Relative tolerance with an absolute floor: for 1500 the allowed gap is 1.5e-9, and for 0.002 it
// is 1e-12.
void expect_value(double expected, double actual) {
    EXPECT_NEAR(expected, actual, 1e-12 * fmax(1.0, fabs(expected)));
}

// parse: CALC_PARSED or the error (at position); eval: the evaluation result
// when the text parses; then the value, unit class, powers and remainder.
struct ExpressionRow {
    const char *text;
    int parse;
    // A byte offset into the text, or -1 when the text parses.
    int position;
    // Looked at only when the text parses; 0 is not a result code the evaluator gives.
    int eval = 0;
    double value = 0;
    int unit_class = 0;
    // Powers of centimetres and of the second unit; both stay 0 for plain numbers.
    int cm = 0;
    int second = 0;
    // Set by the # operator, which gives a whole quotient and a remainder: 7#2 gives 3 with
    // remainder 1, and -7#2 gives -3 with remainder -1.
    int remainder_flag = 0;
    double remainder = 0;
};

// Short aliases, so each table row fits on one line.
const int OK = CALC_PARSED;
const int EVALUATED = CALC_EVALUATED;
const int OPERATOR_FAILS = CALC_EVAL_ERROR_OPERATOR;
const int FUNCTION_FAILS = CALC_EVAL_ERROR_FUNCTION;

// Rows fill the fields in order and leave the rest at zero. {"2cm", OK, -1, EVALUATED, 2, 0, 1} is
// value 2 with unit class 0 and cm power 1. Some rows pin a choice. round(-2.5) is -2 while
// round(2.5) is 3, so halves go up. asin and acos answer in degrees. A sum of degrees and radians
// is in degrees: 90 + 57.2957... = 147.2957... A sum of unequal cm powers, or of a length and a
// plain number, drops the unit.
const ExpressionRow EXPRESSION_ROWS[] = {
    // Numbers, decimal commas, exponents and constants.
    {"1,5*2", OK, -1, EVALUATED, 3},
    {"2e-3", OK, -1, EVALUATED, 0.002},
    {"1.5E+3", OK, -1, EVALUATED, 1500},
    {".5", OK, -1, EVALUATED, 0.5},
    {"5.", OK, -1, EVALUATED, 5},
    {"5.e1", OK, -1, EVALUATED, 50},
    {" ( 2 + 3 ) * 4 ", OK, -1, EVALUATED, 20},
    {"((2))", OK, -1, EVALUATED, 2},
    {"(1)+(2)", OK, -1, EVALUATED, 3},
    {"(2)^(3)*(1)", OK, -1, EVALUATED, 8},
    {"2*((1)+(2))", OK, -1, EVALUATED, 6},
    {"pi", OK, -1, EVALUATED, 3.141592653589793},
    {"PI", OK, -1, EVALUATED, 3.141592653589793},
    {"Pi/2", OK, -1, EVALUATED, 1.5707963267948966},
    {"true", OK, -1, EVALUATED, 1, UNIT_CLASS_BOOLEAN},
    {"TRUE", OK, -1, EVALUATED, 1, UNIT_CLASS_BOOLEAN},
    {"True", OK, -1, EVALUATED, 1, UNIT_CLASS_BOOLEAN},
    {"false", OK, -1, EVALUATED, 0, UNIT_CLASS_BOOLEAN},
    {"FALSE", OK, -1, EVALUATED, 0, UNIT_CLASS_BOOLEAN},
    {"False", OK, -1, EVALUATED, 0, UNIT_CLASS_BOOLEAN},
    // Precedence and signs: all operators group from the left; a leading sign
    // binds tighter than every operator.
    {"2^3^2", OK, -1, EVALUATED, 64},
    {"-2^2", OK, -1, EVALUATED, 4},
    {"2-3-4", OK, -1, EVALUATED, -5},
    {"2+3*4", OK, -1, EVALUATED, 14},
    {"12/2/3", OK, -1, EVALUATED, 2},
    {"2--3", OK, -1, EVALUATED, 5},
    {"2^-1", OK, -1, EVALUATED, 0.5},
    {"2*-3", OK, -1, EVALUATED, -6},
    {"--3", OK, -1, EVALUATED, 3},
    {"+3", OK, -1, EVALUATED, 3},
    {"-(2+3)", OK, -1, EVALUATED, -5},
    {"2*-3^2", OK, -1, EVALUATED, 18},
    // Units: each row of the table and its byte forms.
    {"2cm", OK, -1, EVALUATED, 2, 0, 1},
    {"2 cm", OK, -1, EVALUATED, 2, 0, 1},
    {"2cm2", OK, -1, EVALUATED, 2, 0, 2},
    {"2cm\xC2\xB2", OK, -1, EVALUATED, 2, 0, 2},
    {"2cm\xB2", OK, -1, EVALUATED, 2, 0, 2},
    {"2cm3", OK, -1, EVALUATED, 2, 0, 3},
    {"2cm\xC2\xB3", OK, -1, EVALUATED, 2, 0, 3},
    {"2cm\xB3", OK, -1, EVALUATED, 2, 0, 3},
    {"30deg", OK, -1, EVALUATED, 30, UNIT_CLASS_DEGREE},
    {"30\xC2\xB0", OK, -1, EVALUATED, 30, UNIT_CLASS_DEGREE},
    {"30\xB0", OK, -1, EVALUATED, 30, UNIT_CLASS_DEGREE},
    {"2rad", OK, -1, EVALUATED, 2, UNIT_CLASS_RADIAN},
    {"2rd", OK, -1, EVALUATED, 2, UNIT_CLASS_RADIAN},
    {"1,5cm", OK, -1, EVALUATED, 1.5, 0, 1},
    {"pi rad", OK, -1, EVALUATED, 3.141592653589793, UNIT_CLASS_RADIAN},
    // Functions, at and past their domains.
    {"abs(-3cm)", OK, -1, EVALUATED, 3, 0, 1},
    {"sin(30)", OK, -1, EVALUATED, sin(30.0)},
    {"sin(30deg)", OK, -1, EVALUATED, sin(30 * DEG)},
    {"Cos(180deg)", OK, -1, EVALUATED, -1},
    {"tan(45deg)", OK, -1, EVALUATED, tan(45 * DEG)},
    {"tan(90deg)", OK, -1, FUNCTION_FAILS},
    {"tan(270deg)", OK, -1, FUNCTION_FAILS},
    {"tan(x)", OK, -1, CALC_EVAL_ERROR_UNDEFINED_VARIABLE},
    {"asin(0.5)", OK, -1, EVALUATED, asin(0.5) * 57.29577951308232, UNIT_CLASS_DEGREE},
    {"acos(-1)", OK, -1, EVALUATED, 180, UNIT_CLASS_DEGREE},
    {"acos(2)", OK, -1, FUNCTION_FAILS},
    // A sine or cosine computed from lengths overshoots 1 by its rounding
    // only; a value truly beyond stays outside the domain.
    {"asin(1.0000000000000002)", OK, -1, EVALUATED, 90, UNIT_CLASS_DEGREE},
    {"acos(-1.0000000000000004)", OK, -1, EVALUATED, 180, UNIT_CLASS_DEGREE},
    {"acos(1.000001)", OK, -1, FUNCTION_FAILS},
    {"asin(-1.000000001)", OK, -1, FUNCTION_FAILS},
    {"arcsin(-1.0001)", OK, -1, FUNCTION_FAILS},
    {"ArcTan(1)", OK, -1, EVALUATED, 45, UNIT_CLASS_DEGREE},
    {"ch(0)+sh(0)+th(0)", OK, -1, EVALUATED, 1},
    {"acosh(1)", OK, -1, EVALUATED, 0},
    {"argch(0.5)", OK, -1, FUNCTION_FAILS},
    {"acosh(1e200)", OK, -1, EVALUATED, acosh(1e200)},
    {"asinh(-1e10)", OK, -1, EVALUATED, asinh(-1e10)},
    {"atanh(0.5)", OK, -1, EVALUATED, atanh(0.5)},
    {"ArgTh(1)", OK, -1, FUNCTION_FAILS},
    {"sqrt(4cm2)", OK, -1, EVALUATED, 2, 0, 1},
    {"sqrt(4cm)", OK, -1, EVALUATED, 2},
    {"Sqrt(-1)", OK, -1, FUNCTION_FAILS},
    {"sqr(3cm)", OK, -1, EVALUATED, 9, 0, 2},
    {"sqr(30deg)", OK, -1, EVALUATED, (30 * DEG) * (30 * DEG)},
    {"exp(1)", OK, -1, EVALUATED, exp(1.0)},
    {"exp(1000)", OK, -1, FUNCTION_FAILS},
    {"ln(0)", OK, -1, FUNCTION_FAILS},
    {"Lg(1000)", OK, -1, EVALUATED, 3},
    {"log(-1)", OK, -1, FUNCTION_FAILS},
    {"round(2.5)", OK, -1, EVALUATED, 3},
    {"round(-2.5)", OK, -1, EVALUATED, -2},
    {"round(2.4cm)", OK, -1, EVALUATED, 2, 0, 1},
    {"floor(-1.5)", OK, -1, EVALUATED, -2},
    {"ceil(-1.5)", OK, -1, EVALUATED, -1},
    {"trunc(-1.5)", OK, -1, EVALUATED, -1},
    // A whole number that a decimal computation misses by its rounding (a
    // slider in tenths times ten) is that number; a real fraction is not.
    {"floor(0.7/0.1)", OK, -1, EVALUATED, 7},     // 6.999999999999999
    {"trunc(0.7/0.1)", OK, -1, EVALUATED, 7},
    {"floor(0.29*100)", OK, -1, EVALUATED, 29},   // 28.999999999999996
    {"ceil(3*0.1*10)", OK, -1, EVALUATED, 3},     // 3.0000000000000004
    {"floor(-0.29*100)", OK, -1, EVALUATED, -29},
    {"floor(2.9999)", OK, -1, EVALUATED, 2},
    {"ceil(3.0001)", OK, -1, EVALUATED, 4},
    {"ceil(1000000000000.5)", OK, -1, EVALUATED, 1000000000001},
    {"Trunc(1.5deg)", OK, -1, EVALUATED, 1, UNIT_CLASS_DEGREE},
    {"sign(-3cm)", OK, -1, EVALUATED, -1},
    {"not(false)", OK, -1, EVALUATED, 1, UNIT_CLASS_BOOLEAN},
    {"not(0)", OK, -1, FUNCTION_FAILS},
    {"-true", OK, -1, FUNCTION_FAILS},
    {"+true", OK, -1, EVALUATED, 1, UNIT_CLASS_BOOLEAN},
    // Operator unit rules.
    {"30deg+30deg", OK, -1, EVALUATED, 60, UNIT_CLASS_DEGREE},
    {"1rad-2rad", OK, -1, EVALUATED, -1, UNIT_CLASS_RADIAN},
    {"90deg+1rad", OK, -1, EVALUATED, 147.29577951308232, UNIT_CLASS_DEGREE},
    {"2cm+3cm", OK, -1, EVALUATED, 5, 0, 1},
    {"2cm+3cm2", OK, -1, EVALUATED, 5},
    {"5cm+3", OK, -1, EVALUATED, 8},
    {"30deg+1", OK, -1, EVALUATED, 31},
    {"2cm*3cm", OK, -1, EVALUATED, 6, 0, 2},
    {"2cm*90deg", OK, -1, EVALUATED, 2 * 90 * DEG, 0, 1},
    {"90deg*2", OK, -1, EVALUATED, 180, UNIT_CLASS_DEGREE},
    {"2*1rad", OK, -1, EVALUATED, 2, UNIT_CLASS_RADIAN},
    {"90deg*1rad", OK, -1, EVALUATED, 90 * DEG},
    {"6cm2/2cm", OK, -1, EVALUATED, 3, 0, 1},
    {"6cm/3cm", OK, -1, EVALUATED, 2},
    {"6/2cm", OK, -1, EVALUATED, 3, 0, -1},
    {"6cm/90deg", OK, -1, EVALUATED, 6 / (90 * DEG), 0, 1},
    {"90deg/2", OK, -1, EVALUATED, 45, UNIT_CLASS_DEGREE},
    {"90/2deg", OK, -1, EVALUATED, 45},
    {"90deg/1rad", OK, -1, EVALUATED, 90},
    {"2cm^3", OK, -1, EVALUATED, 8, 0, 3},
    {"2cm^-1", OK, -1, EVALUATED, 0.5, 0, -1},
    {"4cm^0.5", OK, -1, EVALUATED, 2},
    {"2^3deg", OK, -1, EVALUATED, 8},
    {"(-8)^(1/3)", OK, -1, OPERATOR_FAILS},
    // An exponent that is a whole number missed by decimal rounding.
    {"(-1)^(3*0.1*10)", OK, -1, EVALUATED, -1},
    {"(-2)^(0.7/0.1)", OK, -1, EVALUATED, -128},
    {"2cm^(3*0.1*10)", OK, -1, EVALUATED, 8, 0, 3},
    {"(-1)^3.0001", OK, -1, OPERATOR_FAILS},
    {"0^-1", OK, -1, OPERATOR_FAILS},
    {"7#2", OK, -1, EVALUATED, 3, 0, 0, 0, 1, 1},
    {"-7#2", OK, -1, EVALUATED, -3, 0, 0, 0, 1, -1},
    {"7cm#2", OK, -1, EVALUATED, 3, 0, 1, 0, 1, 1},
    {"7.5#2", OK, -1, OPERATOR_FAILS},
    {"3*0.1*10#2", OK, -1, EVALUATED, 1, 0, 0, 0, 1, 1},
    {"(0.7/0.1)#(3*0.1*10)", OK, -1, EVALUATED, 2, 0, 0, 0, 1, 1},
    {"7.0001#2", OK, -1, OPERATOR_FAILS},
    {"7#0", OK, -1, OPERATOR_FAILS},
    {"1/0", OK, -1, OPERATOR_FAILS},
    {"true*false", OK, -1, EVALUATED, 0, UNIT_CLASS_BOOLEAN},
    {"true+false", OK, -1, EVALUATED, 1, UNIT_CLASS_BOOLEAN},
    {"true^true", OK, -1, EVALUATED, 0, UNIT_CLASS_BOOLEAN},
    {"true-false", OK, -1, OPERATOR_FAILS},
    {"true+1", OK, -1, OPERATOR_FAILS},
    // Results that leave the doubles or a unit power that leaves int fail.
    {"1e200*1e200", OK, -1, OPERATOR_FAILS},
    {"1cm^3000000000", OK, -1, OPERATOR_FAILS},
    {"1cm^-3000000000", OK, -1, OPERATOR_FAILS},
    {"10^400", OK, -1, OPERATOR_FAILS},
    // Parse errors and their positions.
    {"3x", CALC_ERROR_BAD_OPERAND, 0},
    {"1.2.3", CALC_ERROR_BAD_OPERAND, 0},
    {"1,2,3", CALC_ERROR_BAD_OPERAND, 0},
    {"1e5e3", CALC_ERROR_BAD_OPERAND, 0},
    {"2pi", CALC_ERROR_BAD_OPERAND, 0},
    {"0x10", CALC_ERROR_BAD_OPERAND, 0},
    {"1e999", CALC_ERROR_BAD_OPERAND, 0},
    {"2*1e999", CALC_ERROR_BAD_OPERAND, 2},
    {"nan", CALC_ERROR_BAD_OPERAND, 0},
    {"1+inf", CALC_ERROR_BAD_OPERAND, 2},
    {"2 3", CALC_ERROR_BLANK_IN_OPERAND, 1},
    {"sin", CALC_ERROR_FUNCTION_ALONE, 0},
    {"1+rand", CALC_ERROR_FUNCTION_ALONE, 2},
    {"2sin(30)", CALC_ERROR_NOT_A_FUNCTION, 0},
    {"(1)(2)", CALC_ERROR_NOT_A_FUNCTION, 0},
    {"si n(3)", CALC_ERROR_BLANK_IN_NAME, 2},
    {"rand(1)", CALC_ERROR_RAND_ARGUMENT, 5},
    {")(", CALC_ERROR_UNOPENED, 0},
    {"(1))+(2", CALC_ERROR_UNOPENED, 3},
    {"(1", CALC_ERROR_UNCLOSED, 0},
    {"2*((1)", CALC_ERROR_UNCLOSED, 3},
    {"*2", CALC_ERROR_PRODUCT_AT_START, 0},
    {"2*", CALC_ERROR_PRODUCT_AT_END, 1},
    {"2+*3", CALC_ERROR_PRODUCT_AT_START, 2},
    {"2**3", CALC_ERROR_PRODUCT_AT_END, 1},
    {"2+", CALC_ERROR_SIGN_AT_END, 1},
    {"2e-", CALC_ERROR_SIGN_AT_END, 2},
    {"^2", CALC_ERROR_POWER_AT_START, 0},
    {"2^", CALC_ERROR_POWER_AT_END, 1},
    {"()", CALC_ERROR_EMPTY, 1},
    {"-", CALC_ERROR_EMPTY, 1},
    {"sin( )", CALC_ERROR_EMPTY, 5},
    {"2*()", CALC_ERROR_EMPTY, 3},
    {"  ", CALC_ERROR_EMPTY, 2},
    // A no-break space (U+00A0, typed or pasted) is a blank like a space.
    {"12\xC2\xA0", OK, -1, EVALUATED, 12},
    {"\xC2\xA0" "3,5\xC2\xA0\xC2\xA0", OK, -1, EVALUATED, 3.5},
    {"3\xC2\xA0+\xC2\xA0" "4", OK, -1, EVALUATED, 7},
    {"2*\xC2\xA0-3", OK, -1, EVALUATED, -6},
    {"1\xC2\xA0" "000", CALC_ERROR_BLANK_IN_OPERAND, 1},
    {"\xC2\xA0", CALC_ERROR_EMPTY, 2},
};

// Evaluation is run even after a failed parse. It must answer CALC_EVAL_ERROR_ARGUMENT with no
// tree, so callers need not check the parse first.
void run_expression_table() {
    for (const ExpressionRow &row : EXPRESSION_ROWS) {
        SCOPED_TRACE(row.text);
        Expression x;
        int parsed = calc_parse_expression(row.text, &x.e);
        EXPECT_EQ(row.parse, x.e.status);
        EXPECT_EQ(row.position, x.e.error_position);
        NumberValue result;
        int evaluated = calc_evaluate_expression(&x.e, nullptr, &result);
        if (row.parse != OK) {
            EXPECT_EQ(-1, parsed);
            EXPECT_EQ(nullptr, x.e.tree);
            EXPECT_EQ(CALC_EVAL_ERROR_ARGUMENT, evaluated);
            continue;
        }
        EXPECT_EQ(1, parsed);
        // An ASSERT here returns from this helper, so a wrong evaluation result stops the
        // remaining rows rather than reading a result that may not be filled.
        ASSERT_EQ(row.eval, evaluated);
        if (evaluated != EVALUATED) {
            EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
            continue;
        }
        EXPECT_EQ(NUMBER_DEFINED, result.state);
        expect_value(row.value, result.value);
        EXPECT_EQ(row.unit_class, result.unit_class);
        EXPECT_EQ(row.cm, result.cm_power);
        EXPECT_EQ(row.second, result.second_power);
        EXPECT_EQ(row.remainder_flag, result.remainder_flag);
        expect_value(row.remainder, result.remainder);
    }
}

// The C locale is the baseline for the shared table, which is checked again under the German
// locale below.
TEST(CalcExpressionTest, TextsGiveValuesWithUnitsOrErrorsInTheCLocale) {
    LocaleScope locale("C");
    ASSERT_TRUE(locale.ok());
    run_expression_table();
}

// Under de_DE the C library's decimal separator is a comma. The same table must give the same
// answers, so the engine reads "1,5" and "1.5E+3" without consulting the locale.
TEST(CalcExpressionTest, TextsGiveTheSameUnderAGermanLocale) {
    LocaleScope locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.ok()) << "the de_DE.UTF-8 locale is missing";
    run_expression_table();
    // The values text stays in the C form as well.
    CalcValueList list = {};
    // Formatting keeps the point and the three-digit exponent even under the German locale, so
    // recorded values read back anywhere.
    ASSERT_EQ(1, calc_parse_values(&list, "0.5,1.25E-006"));
    char *text = nullptr;
    ASSERT_EQ(1, calc_format_values(&list, &text));
    EXPECT_STREQ("0.5,1.25E-006", text);
    release_block(text);
    calc_clear_values(&list);
}

// node_kinds also records kinds that folding removed: "2*3+1" folds to a constant root, yet the
// binary bit stays set. "-3" shows a leading sign counts as a function node. rand() is never
// folded, so any tree holding it keeps a function node. The "1/0" tree keeps its division node.
TEST(CalcExpressionTest, ConstantSubtreesFoldAtParseTime) {
    struct Row {
        const char *text;
        int root_kind;
        int node_kinds;
    } rows[] = {
        {"2*3+1", CALC_NODE_CONSTANT, CALC_KIND_BINARY | CALC_KIND_CONSTANT},
        {"sin(30deg)", CALC_NODE_CONSTANT, CALC_KIND_FUNCTION | CALC_KIND_CONSTANT},
        {"-3", CALC_NODE_CONSTANT, CALC_KIND_FUNCTION | CALC_KIND_CONSTANT},
        {"rand()", CALC_NODE_FUNCTION, CALC_KIND_FUNCTION},
        {"rand()+1", CALC_NODE_BINARY, CALC_KIND_BINARY | CALC_KIND_FUNCTION | CALC_KIND_CONSTANT},
        {"x*(2+3)", CALC_NODE_BINARY, CALC_KIND_BINARY | CALC_KIND_VARIABLE | CALC_KIND_CONSTANT},
        {"1/0", CALC_NODE_BINARY, CALC_KIND_BINARY | CALC_KIND_CONSTANT},  // fails at evaluation
        {"x", CALC_NODE_VARIABLE, CALC_KIND_VARIABLE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        Expression x;
        ASSERT_EQ(1, calc_parse_expression(row.text, &x.e));
        ASSERT_NE(nullptr, x.e.tree);
        EXPECT_EQ(row.root_kind, x.e.tree->kind);
        EXPECT_EQ(row.node_kinds, x.e.node_kinds);
    }
    // "x*(2+3)": the sum became one constant under the product.
    Expression x;
    ASSERT_EQ(1, calc_parse_expression("x*(2+3)", &x.e));
    EXPECT_EQ(CALC_NODE_CONSTANT, x.e.tree->right->kind);
    EXPECT_EQ(5, x.e.tree->right->value.value);
}

TEST(CalcExpressionTest, VariablesInOrderOfAppearanceTakeTheirValues) {
    Expression x;
    // Variables are numbered by first appearance, so "b*a+b-sqrt(c)" gives b = 0, a = 1, c = 2,
    // and the second b adds no entry.
    ASSERT_EQ(1, calc_parse_expression("b*a+b-sqrt(c)", &x.e));
    int count = 0;
    ASSERT_EQ(1, calc_get_variable_count(&x.e, &count));
    ASSERT_EQ(3, count);
    const char *order[] = {"b", "a", "c"};
    for (int i = 0; i < 3; ++i) {
        char *name = nullptr;
        ASSERT_EQ(1, calc_get_variable_name(i, &x.e, &name));
        EXPECT_STREQ(order[i], name);
        release_block(name);
        int index = -1;
        EXPECT_EQ(1, calc_find_variable(&x.e, order[i], &index));
        EXPECT_EQ(i, index);
    }
    char *name = nullptr;
    // Index 3 is past the three variables: the name query answers 0 with a null name, and an
    // unknown name gives index -1.
    EXPECT_EQ(0, calc_get_variable_name(3, &x.e, &name));
    EXPECT_EQ(nullptr, name);
    int index = 7;
    EXPECT_EQ(0, calc_find_variable(&x.e, "d", &index));
    EXPECT_EQ(-1, index);

    NumberValue result;
    // No values yet: undefined variables.
    EXPECT_EQ(CALC_EVAL_ERROR_UNDEFINED_VARIABLE, calc_evaluate_expression(&x.e, nullptr, &result));
    // a = 2 cm, b = 3 cm, c = 16 cm to the fourth. Then b*a = 6 cm2, plus b gives a plain 9, and
    // minus sqrt(c) = 4 cm2 gives a plain 5.
    NumberValue a = {2, NUMBER_DEFINED, 0, 1, 0, 0, 0}, b = {3, NUMBER_DEFINED, 0, 1, 0, 0, 0};
    NumberValue c = {16, NUMBER_DEFINED, 0, 4, 0, 0, 0};
    EXPECT_EQ(1, calc_set_variable_value("a", &a, &x.e));
    EXPECT_EQ(1, calc_set_variable_value("b", &b, &x.e));
    EXPECT_EQ(1, calc_set_variable_value("c", &c, &x.e));
    // "d" is not in the text, so setting it answers 0 and adds nothing.
    EXPECT_EQ(0, calc_set_variable_value("d", &a, &x.e));
    ASSERT_EQ(1, calc_evaluate_expression(&x.e, nullptr, &result));
    EXPECT_EQ(6 + 3 - 4, result.value);  // cm2 + cm - cm2: a plain number
    EXPECT_EQ(0, result.cm_power);

    // A non-finite value is kept as undefined, and the evaluation fails.
    NumberValue bad = {INFINITY, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    EXPECT_EQ(1, calc_set_variable_value("c", &bad, &x.e));
    // Entry 2 is c by order of appearance; storing an infinite value marks it indeterminate rather
    // than refusing the call.
    EXPECT_EQ(NUMBER_INDETERMINATE, x.e.variables.entries[2].value.state);
    EXPECT_EQ(CALC_EVAL_ERROR_UNDEFINED_VARIABLE, calc_evaluate_expression(&x.e, nullptr, &result));
    EXPECT_EQ(NUMBER_INDETERMINATE, result.state);

    // A new text replaces the variables; a failed one leaves none.
    ASSERT_EQ(1, calc_parse_expression("$a+$a*$b", &x.e));
    ASSERT_EQ(1, calc_get_variable_count(&x.e, &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(-1, calc_parse_expression("$a+$b+", &x.e));
    ASSERT_EQ(1, calc_get_variable_count(&x.e, &count));
    EXPECT_EQ(0, count);
}

// The angle of a triangle from its sides, as a teacher writes it, while a
// pupil drags the third vertex onto the line of the other two: the straight
// angle, not an undefined one, though the cosine comes out as -1.0000000000000004.
TEST(CalcExpressionTest, TheLawOfCosinesGivesAFlatTrianglesStraightAngle) {
    // A(0, 0), B(0.1, 0.1), C(0.25, 0.25): the angle at B between A and C.
    const double a = hypot(0.25 - 0.1, 0.25 - 0.1), b = hypot(0.25, 0.25), c = hypot(0.1, 0.1);
    // Asserts that the rounding really happens on this platform; without it the rows would not
    // reach the domain edge this test probes.
    ASSERT_LT((a * a + c * c - b * b) / (2 * a * c), -1.0);  // the rounding this is about
    // With a = BC, b = AC and c = AB, the first two formulas give the angle at B, whose cosine
    // overshoots -1. Its acos is 180 and its asin -90. The third gives the angle at C, the far end
    // of the line, which is 0.
    const struct {
        const char *text;
        double degrees;
    } rows[] = {
        {"acos((a^2+c^2-b^2)/(2*a*c))", 180},
        {"asin((a^2+c^2-b^2)/(2*a*c))", -90},
        {"acos((a*a+b*b-c*c)/(2*a*b))", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        Expression x;
        ASSERT_EQ(1, calc_parse_expression(row.text, &x.e));
        const NumberValue lengths[3] = {{a, NUMBER_DEFINED, 0, 1, 0, 0, 0},
                                        {b, NUMBER_DEFINED, 0, 1, 0, 0, 0},
                                        {c, NUMBER_DEFINED, 0, 1, 0, 0, 0}};
        const char *names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) ASSERT_EQ(1, calc_set_variable_value(names[i], &lengths[i], &x.e));
        NumberValue result;
        ASSERT_EQ(CALC_EVALUATED, calc_evaluate_expression(&x.e, nullptr, &result));
        EXPECT_EQ(UNIT_CLASS_DEGREE, result.unit_class);
        EXPECT_NEAR(row.degrees, result.value, 1e-6);
    }
}

// The fake generator cycles through four fixed draws, by an index the tests set to pick which draw
// comes next.
int g_fake_draws[4];
int g_fake_next = 0;
int fake_random() { return g_fake_draws[g_fake_next++ % 4]; }

class CalcRandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expectations below show a rand() value is the draw divided by 32767: 16384 gives
        // about 0.5, and 32767 gives 1.
        const int draws[4] = {16384, 32767, 0, 8192};
        memcpy(g_fake_draws, draws, sizeof draws);
        g_fake_next = 0;
        set_core_random(fake_random);
    }
    // Resets the generator hook after each test, so later tests do not keep drawing from these
    // globals.
    void TearDown() override { set_core_random(nullptr); }
};

TEST_F(CalcRandomTest, RandomValuesAreRecordedAndReplayed) {
    Expression x;
    ASSERT_EQ(1, calc_parse_expression("rand()+10*Rand()", &x.e));
    NumberValue first;
    // The two calls draw in text order: 16384/32767 from the first draw, then 10 times 32767/32767
    // = 10 from the second.
    ASSERT_EQ(1, calc_evaluate_expression(&x.e, nullptr, &first));
    expect_value(16384 / 32767.0 + 10, first.value);
    char *recorded = nullptr;
    ASSERT_EQ(1, calc_format_values(x.e.random_values, &recorded));
    ASSERT_NE(nullptr, recorded);
    EXPECT_EQ(2, x.e.random_values->count);
    EXPECT_NE(nullptr, strchr(recorded, ','));

    // Replayed from the text, whatever the generator now draws.
    g_fake_next = 2;
    NumberValue again;
    ASSERT_EQ(1, calc_evaluate_expression(&x.e, recorded, &again));
    expect_value(first.value, again.value);
    char *rewritten = nullptr;
    ASSERT_EQ(1, calc_format_values(x.e.random_values, &rewritten));
    EXPECT_STREQ(recorded, rewritten);
    release_block(recorded);
    release_block(rewritten);

    // A shorter list replays what it has, then fresh values stay.
    g_fake_next = 2;
    // With one recorded value, the first rand() takes 0.25. The expected sum shows the draw 0 at
    // index 2 was passed over, and the second rand() took 8192 from index 3.
    ASSERT_EQ(1, calc_evaluate_expression(&x.e, "0.25", &again));
    expect_value(0.25 + 10 * (8192 / 32767.0), again.value);
    // Without a text the values are drawn and recorded anew.
    g_fake_next = 3;
    ASSERT_EQ(1, calc_evaluate_expression(&x.e, nullptr, &again));
    expect_value(8192 / 32767.0 + 10 * (16384 / 32767.0), again.value);
    // An empty text records as well.
    g_fake_next = 0;
    // An empty text behaves like none: from index 0 it draws 16384 and 32767 again, giving the
    // first sum, and records two values.
    ASSERT_EQ(1, calc_evaluate_expression(&x.e, "", &again));
    expect_value(first.value, again.value);
    EXPECT_EQ(2, x.e.random_values->count);
}

TEST_F(CalcRandomTest, ValuesTextsThatDoNotReadAreRefused) {
    // Infinite, NaN and out-of-range numbers, empty items, trailing or leading commas, trailing
    // junk and another separator are all refused.
    const char *refused[] = {"0.5,inf", "nan", "0.5,,1", "0.5,", ",0.5", "0.5x", "abc", "1e999", "0.5;0.25"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        Expression x;
        ASSERT_EQ(1, calc_parse_expression("rand()", &x.e));
        NumberValue result;
        // A first evaluation records 0.75, so the check below proves a refused text leaves the
        // earlier recording intact.
        ASSERT_EQ(1, calc_evaluate_expression(&x.e, "0.75", &result));
        EXPECT_EQ(CALC_EVAL_ERROR_VALUES, calc_evaluate_expression(&x.e, text, &result));
        EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
        // The list kept its values.
        ASSERT_EQ(1, x.e.random_values->count);
        EXPECT_EQ(0.75, x.e.random_values->values[0].value);
    }
    CalcValueList list = {};
    // Blanks around items are allowed. The format writes the shortest text: -2.5E-003 comes back
    // as -0.0025.
    ASSERT_EQ(1, calc_parse_values(&list, " 1 , -2.5E-003 ,3"));
    ASSERT_EQ(3, list.count);
    EXPECT_EQ(-0.0025, list.values[1].value);
    char *text = nullptr;
    ASSERT_EQ(1, calc_format_values(&list, &text));
    EXPECT_STREQ("1,-0.0025,3", text);
    release_block(text);
    calc_clear_values(&list);
    // A cleared list formats to no text at all but still answers 1; a missing list or missing text
    // answers 0.
    ASSERT_EQ(1, calc_format_values(&list, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(0, calc_format_values(nullptr, &text));
    EXPECT_EQ(0, calc_parse_values(&list, nullptr));
}

// Recorded values replay exactly: every draw of the generator, and doubles
// that need all 17 significant digits, read back to the very same double,
// while values that a shorter text already holds keep that text.
TEST(CalcValuesTest, RecordedValuesReadBackToTheSameDouble) {
    std::vector<double> values;
    // Every seventh draw of 0 to 32767 divided by 32767, which are the values rand() records.
    for (int draw = 0; draw <= 32767; draw += 7) values.push_back(draw / 32767.0);
    // Hard cases: sums and quotients with long expansions, a subnormal, the smallest negative
    // subnormal, the largest finite double and a product that rounds badly.
    const double others[] = {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-5, 99.99999999999999, 1e-300 / 3.0,
                             -5e-324, 1.7976931348623157e308, -123456.78901234567, 4.35 * 100.0};
    values.insert(values.end(), others, others + sizeof others / sizeof others[0]);
    CalcValueList list = {};
    // Cleared, so the state and unit fields are zero and only the value fields set below differ.
    list.values = static_cast<NumberValue *>(allocate_cleared(sizeof(NumberValue) * values.size()));
    ASSERT_NE(nullptr, list.values);
    list.count = (int)values.size();
    for (size_t i = 0; i < values.size(); ++i) list.values[i].value = values[i];
    char *text = nullptr;
    ASSERT_EQ(1, calc_format_values(&list, &text));
    CalcValueList back = {};
    ASSERT_EQ(1, calc_parse_values(&back, text));
    ASSERT_EQ(list.count, back.count);
    int differing = 0;
    for (int i = 0; i < list.count; ++i)
        if (memcmp(&list.values[i].value, &back.values[i].value, sizeof(double)) != 0) ++differing;
    EXPECT_EQ(0, differing) << "of " << list.count;
    release_block(text);
    calc_clear_values(&back);
    calc_clear_values(&list);

    struct Row {
        double value;
        const char *text;
    } rows[] = {{0.5, "0.5"}, {0.25, "0.25"}, {1.25e-6, "1.25E-006"}, {3, "3"}, {-0.0025, "-0.0025"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        CalcValueList one = {};
        ASSERT_EQ(1, calc_parse_values(&one, row.text));
        ASSERT_EQ(row.value, one.values[0].value);
        ASSERT_EQ(1, calc_format_values(&one, &text));
        EXPECT_STREQ(row.text, text);
        release_block(text);
        calc_clear_values(&one);
    }
}

// Builds the long and deeply nested texts for the limit tests below.
std::string repeat(const std::string &piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(CalcExpressionTest, BadInputIsRefusedWithoutTouchingTheText) {
    const int cap = CALC_MAX_TEXT_LENGTH, deep = CALC_MAX_DEPTH;
    std::string wrapped = repeat("(", 500000) + "1" + repeat(")", 500000);
    // "1" plus deep copies of "+1" has deep + 1 operands, one level past the limit; the failure is
    // placed at 0.
    std::string chain = "1" + repeat("+1", deep);       // deep + 1 levels
    std::string signs = repeat("-", deep) + "1";        // deep + 1 levels
    // The (deep + 1)-th parenthesis opens at byte deep, which is where the error is placed.
    std::string nested = repeat("(", deep + 1) + "1" + repeat(")", deep + 1);
    // Each "abs(" is 4 bytes, so 4 * deep is the offset of the "1" after the last call. The within
    // rows below show abs plus its argument cost more than one level, since only deep - 2 calls
    // around "-1" parse.
    std::string calls = repeat("abs(", deep) + "1" + repeat(")", deep);
    struct Row {
        std::string text;
        int status;
        int position;
    } rows[] = {
        {wrapped, CALC_ERROR_TOO_COMPLEX, cap},
        {repeat("-(", 100000) + "1", CALC_ERROR_TOO_COMPLEX, cap},
        {repeat("+1", 100000), CALC_ERROR_TOO_COMPLEX, cap},
        {std::string(cap + 1, '1'), CALC_ERROR_TOO_COMPLEX, cap},
        {nested, CALC_ERROR_TOO_COMPLEX, deep},
        {chain, CALC_ERROR_TOO_COMPLEX, 0},
        {signs, CALC_ERROR_TOO_COMPLEX, deep},
        {calls, CALC_ERROR_TOO_COMPLEX, 4 * deep},
        {"3\xFF", CALC_ERROR_BAD_OPERAND, 0},
        {"\xC3(2)", CALC_ERROR_NOT_A_FUNCTION, 0},
        {"\xFF \xFE", CALC_ERROR_BLANK_IN_OPERAND, 1},
        {"1e999", CALC_ERROR_BAD_OPERAND, 0},
        {"1+(2*(3", CALC_ERROR_UNCLOSED, 5},
        {"1)", CALC_ERROR_UNOPENED, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        const std::string before = row.text;
        Expression x;
        // A good parse first, so the failed one is seen to clear the old tree, variables and node
        // kinds.
        ASSERT_EQ(1, calc_parse_expression("x+1", &x.e));  // replaced by the failure
        EXPECT_EQ(-1, calc_parse_expression(row.text.c_str(), &x.e));
        EXPECT_EQ(row.status, x.e.status);
        EXPECT_EQ(row.position, x.e.error_position);
        EXPECT_EQ(nullptr, x.e.tree);
        EXPECT_EQ(0, x.e.variables.count);
        EXPECT_EQ(0, x.e.node_kinds);
        // The caller's text is compared byte for byte after the failure.
        EXPECT_EQ(before, row.text);
    }
    // At the limits themselves the texts parse.
    struct Within {
        std::string text;
        double value;
    } within[] = {
        {"1" + repeat("+1", deep - 1), (double)deep},
        {repeat("(", deep) + "1" + repeat(")", deep), 1},
        {repeat("-(", deep / 2) + "1" + repeat(")", deep / 2), 1},
        {repeat("abs(", deep - 2) + "-1" + repeat(")", deep - 2), 1},
        {std::string(cap - 1, '0') + "7", 7},
    };
    for (const Within &row : within) {
        SCOPED_TRACE(row.text.substr(0, 40));
        Expression x;
        ASSERT_EQ(1, calc_parse_expression(row.text.c_str(), &x.e));
        NumberValue result;
        ASSERT_EQ(1, calc_evaluate_expression(&x.e, nullptr, &result));
        EXPECT_EQ(row.value, result.value);
    }
    // An empty or missing text is an empty tree, which evaluates to nothing.
    const char *empty_texts[] = {"", nullptr};
    for (const char *text : empty_texts) {
        Expression x;
        EXPECT_EQ(1, calc_parse_expression(text, &x.e));
        EXPECT_EQ(CALC_PARSED, x.e.status);
        EXPECT_EQ(-1, x.e.error_position);
        EXPECT_EQ(nullptr, x.e.tree);
        NumberValue result;
        EXPECT_EQ(CALC_EVAL_ERROR_ARGUMENT, calc_evaluate_expression(&x.e, nullptr, &result));
        EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
    }
    // A literal in read-only memory: the parser works on its own copy.
    Expression x;
    EXPECT_EQ(1, calc_parse_expression("1,5 * 2cm + sin(30deg)", &x.e));
    // A missing expression makes parse and init answer 0, and free returns on it.
    EXPECT_EQ(0, calc_parse_expression("1", nullptr));
    EXPECT_EQ(0, calc_init_expression(nullptr));
    calc_free_expression(nullptr);
}

TEST(CalcExpressionTest, FunctionNamesAreExactAndCaseSensitive) {
    struct Row {
        const char *name;
        int code;
    } rows[] = {
        {"+", 1}, {"-", 2}, {"abs", 3}, {"Abs", 3}, {"cos", 4}, {"Cos", 4}, {"sin", 5}, {"Sin", 5},
        {"tan", 6}, {"Tan", 6}, {"acos", 7}, {"ArcCos", 7}, {"arccos", 7}, {"asin", 8}, {"ArcSin", 8},
        {"arcsin", 8}, {"atan", 9}, {"ArcTan", 9}, {"arctan", 9}, {"cosh", 10}, {"CosH", 10},
        {"ch", 10}, {"Ch", 10}, {"sinh", 11}, {"SinH", 11}, {"sh", 11}, {"Sh", 11}, {"tanh", 12},
        {"TanH", 12}, {"th", 12}, {"Th", 12}, {"acosh", 13}, {"argch", 13}, {"ArgCh", 13},
        {"asinh", 14}, {"argsh", 14}, {"ArgSh", 14}, {"atanh", 15}, {"argth", 15}, {"ArgTh", 15},
        {"sqrt", 16}, {"Sqrt", 16}, {"sqr", 17}, {"Sqr", 17}, {"exp", 18}, {"Exp", 18}, {"ln", 19},
        {"Ln", 19}, {"log", 20}, {"Log", 20}, {"lg", 20}, {"Lg", 20}, {"round", 21}, {"Round", 21},
        {"floor", 22}, {"Floor", 22}, {"ceil", 23}, {"Ceil", 23}, {"trunc", 24}, {"Trunc", 24},
        {"sign", 25}, {"Sign", 25}, {"not", 26}, {"Not", 26}, {"rand", 27}, {"Rand", 27},
        // Not names.
        {"SIN", 0}, {"si", 0}, {"sinx", 0}, {"arcCos", 0}, {"a", 0}, {"", 0}, {"~", 0},
    };
    // 66 names and 7 non-names; the count guards the table against losing or gaining rows
    // unnoticed.
    EXPECT_EQ(66 + 7, (int)(sizeof rows / sizeof rows[0]));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each name maps to one code from 1 to 27, with + and - as codes 1 and 2. Only the
        // all-lowercase spelling and the listed capitalised forms are names: "SIN" and "arcCos"
        // are not.
        EXPECT_EQ(row.code, calc_lookup_function(row.name, (int)strlen(row.name)));
    }
    // The length bounds the match, so only "sin" is looked up.
    EXPECT_EQ(5, calc_lookup_function("sinh", 3));  // the first three bytes
    EXPECT_EQ(0, calc_lookup_function(nullptr, 3));
}

// The operator and function appliers are called directly, to reach inputs that no parsed text can
// produce.
TEST(CalcExpressionTest, OperatorsAndFunctionsRefuseWhatTheyCannotTake) {
    NumberValue one = {1, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    NumberValue huge_cm = {2, NUMBER_DEFINED, 0, 2000000000, 0, 0, 0};
    NumberValue nan_value = {NAN, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    NumberValue undefined = {1, NUMBER_INDETERMINATE, 0, 0, 0, 0, 0};
    NumberValue odd_class = {1, NUMBER_DEFINED, 9, 0, 0, 0, 0};
    NumberValue truth = {1, NUMBER_DEFINED, UNIT_CLASS_BOOLEAN, 0, 0, 0, 0};
    struct Row {
        const char *name;
        const NumberValue *left;
        const NumberValue *right;
        int op;
        int expected;
    } rows[] = {
        {"unknown operator", &one, &one, '%', CALC_OPERATOR_UNKNOWN},
        {"no operator", &one, &one, 0, CALC_OPERATOR_UNKNOWN},
        {"powers beyond int", &huge_cm, &huge_cm, '*', CALC_OPERATOR_ERROR_RANGE},
        {"negated powers within int", &one, &huge_cm, '/', 1},
        {"not a number", &nan_value, &one, '+', CALC_OPERATOR_ERROR_UNDEFINED},
        {"undefined", &one, &undefined, '*', CALC_OPERATOR_ERROR_UNDEFINED},
        {"unknown unit class", &odd_class, &one, '+', CALC_OPERATOR_ERROR_UNDEFINED},
        {"truth and number", &truth, &one, '*', CALC_OPERATOR_ERROR_MIXED_TRUTH},
        {"truth division", &truth, &truth, '/', CALC_OPERATOR_ERROR_TRUTH},
        {"missing operand", nullptr, &one, '+', CALC_OPERATOR_UNKNOWN},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every field is preset to nonzero, so each failure must itself set the state
        // indeterminate and zero the value and remainder flag.
        NumberValue result = {5, NUMBER_DEFINED, 1, 1, 1, 1, 1};
        EXPECT_EQ(row.expected, calc_apply_binary_operator(row.left, row.right, row.op, &result));
        if (row.expected != 1) {
            EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
            EXPECT_EQ(0, result.value);
            EXPECT_EQ(0, result.remainder_flag);
        }
    }
    struct FunctionRow {
        int code;
        const NumberValue *argument;
        int expected;
    } functions[] = {
        {0, &one, CALC_FUNCTION_ERROR_CODE},      {28, &one, CALC_FUNCTION_ERROR_CODE},
        {CALC_FUNCTION_SIN, &truth, CALC_FUNCTION_ERROR_TRUTH},
        {CALC_FUNCTION_NOT, &one, CALC_FUNCTION_ERROR_DOMAIN},
        {CALC_FUNCTION_ABS, &nan_value, CALC_FUNCTION_ERROR_DOMAIN},
        {CALC_FUNCTION_ABS, &undefined, CALC_FUNCTION_ERROR_DOMAIN},
        {CALC_FUNCTION_SQR, &huge_cm, CALC_FUNCTION_ERROR_DOMAIN},
        {CALC_FUNCTION_ABS, nullptr, CALC_FUNCTION_ERROR_DOMAIN},
    };
    for (const FunctionRow &row : functions) {
        SCOPED_TRACE(row.code);
        NumberValue result = {5, NUMBER_DEFINED, 1, 1, 1, 1, 1};
        EXPECT_EQ(row.expected, calc_apply_function(row.code, row.argument, &result));
        EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
    }
    // A quotient's remainder follows only the unchanged value.
    NumberValue quotient = {3, NUMBER_DEFINED, 0, 0, 0, 1, 1};
    NumberValue result;
    ASSERT_EQ(1, calc_apply_function(CALC_FUNCTION_PLUS, &quotient, &result));
    EXPECT_EQ(1, result.remainder_flag);
    ASSERT_EQ(1, calc_apply_function(CALC_FUNCTION_MINUS, &quotient, &result));
    EXPECT_EQ(0, result.remainder_flag);
    ASSERT_EQ(1, calc_apply_binary_operator(&quotient, &one, '+', &result));
    EXPECT_EQ(0, result.remainder_flag);
}

// The countdown spans parsing, setting variables, evaluating, formatting and replaying. As the
// count of successes grows, the failing allocation moves to later stages, each run only if the
// stage before it succeeded.
TEST(CalcExpressionTest, MemoryRunningOutAtEveryStepLeaksNothing) {
    const char *text = "b*sqrt(a)+rand()*2cm+sin(30deg)-b/c";
    const NumberValue value = {4, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    bool completed = false;
    for (long successes = 0; successes < 200 && !completed; ++successes) {
        SCOPED_TRACE(successes);
        Expression x;
        // The variable setters run under the same countdown, but their answers are not checked. A
        // failed setter shows up as a failed evaluation.
        set_allocation_failure_countdown(successes);
        int parsed = calc_parse_expression(text, &x.e);
        int evaluated = 0, formatted = 0, replayed = 0;
        char *values = nullptr;
        NumberValue result;
        if (parsed == 1) {
            calc_set_variable_value("a", &value, &x.e);
            calc_set_variable_value("b", &value, &x.e);
            calc_set_variable_value("c", &value, &x.e);
            evaluated = calc_evaluate_expression(&x.e, nullptr, &result);
            if (evaluated == 1) formatted = calc_format_values(x.e.random_values, &values);
            if (formatted == 1) replayed = calc_evaluate_expression(&x.e, values, &result);
        }
        set_allocation_failure_countdown(-1);
        // Released before the checks, so an ASSERT cannot skip it.
        release_block(values);
        if (parsed != 1) {
            EXPECT_EQ(-1, parsed);
            // Every memory failure during a parse has a status between CALC_ERROR_MEMORY_VARIABLES
            // and CALC_ERROR_MEMORY_TEXT.
            EXPECT_LE(x.e.status, CALC_ERROR_MEMORY_TEXT);
            EXPECT_GE(x.e.status, CALC_ERROR_MEMORY_VARIABLES);
            EXPECT_EQ(nullptr, x.e.tree);
            EXPECT_EQ(0, x.e.variables.count);
        } else if (evaluated != 1) {
            EXPECT_EQ(CALC_EVAL_ERROR_MEMORY, evaluated);
            EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
        } else if (formatted != 1) {
            EXPECT_EQ(nullptr, values);
        } else if (replayed != 1) {
            EXPECT_EQ(CALC_EVAL_ERROR_VALUES, replayed);
        } else {
            completed = true;
        }
    }
    // Within 200 steps, enough allocations must succeed for all five stages to finish.
    EXPECT_TRUE(completed);
}

// Random edits of a small corpus: every text parses or fails cleanly, every
// parsed one evaluates to a defined finite value or fails cleanly.
TEST(CalcExpressionTest, MutatedTextsParseAndEvaluateCleanly) {
    const char *corpus[] = {
        "1,5*2", "2^3^2-(-2)^2", "7#2+x", "sqrt(4cm2)*3cm", "90deg+1rad", "asin(0.5)/2",
        "true*not(false)", "rand()+Rand()*2", "-(a+b)*c^2", "2e-3*1.5E+2", "abs(-3cm)#2",
        "ln(exp(2))+log(100)", "((1+2)*(3-4))/5", "30\xC2\xB0+pi rad", "$a*$b-$c",
    };
    const char alphabet[] = "0123456789+-*/#^().,eE $xabcdgmnprst \t\xB0\xC2\xB2\xFF";
    // A fixed seed makes every run produce the same 20000 texts, so a failing trace can be
    // reproduced.
    std::mt19937 rng(20240531u);
    // The guard makes an empty range pick 0 instead of taking a remainder by zero.
    auto pick = [&](size_t n) { return (size_t)(rng() % (n ? n : 1)); };
    const NumberValue value = {1.5, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    int parsed_count = 0, evaluated_count = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = corpus[pick(sizeof corpus / sizeof corpus[0])];
        int edits = 1 + (int)pick(4);
        for (int k = 0; k < edits; ++k) {
            size_t at = pick(text.size() + 1);
            // The edits insert a character, delete one, replace one, copy a run of up to six bytes
            // from elsewhere, or cut the text short. Erase and replace are skipped at the end of
            // the text.
            switch (pick(5)) {
            case 0: text.insert(at, 1, alphabet[pick(sizeof alphabet - 1)]); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            case 2: if (at < text.size()) text[at] = alphabet[pick(sizeof alphabet - 1)]; break;
            case 3: text.insert(at, text.substr(pick(text.size()), 1 + pick(6))); break;
            default: text.resize(at); break;
            }
        }
        SCOPED_TRACE(text);
        const std::string before = text;
        Expression x;
        int parsed = calc_parse_expression(text.c_str(), &x.e);
        // The parse must not change the caller's text, even for malformed input.
        ASSERT_EQ(before, text);
        if (parsed != 1) {
            ASSERT_EQ(-1, parsed);
            ASSERT_LT(x.e.status, 0);
            ASSERT_GE(x.e.error_position, 0);
            ASSERT_LE(x.e.error_position, (int)text.size());
            ASSERT_EQ(nullptr, x.e.tree);
            continue;
        }
        ++parsed_count;
        // Every variable gets 1.5, so evaluations do not mostly fail on undefined variables.
        for (int i = 0; i < x.e.variables.count; ++i)
            calc_set_variable_value(x.e.variables.entries[i].name, &value, &x.e);
        NumberValue result;
        int evaluated = calc_evaluate_expression(&x.e, nullptr, &result);
        if (evaluated == 1) {
            ++evaluated_count;
            ASSERT_EQ(NUMBER_DEFINED, result.state);
            ASSERT_TRUE(isfinite(result.value));
        } else {
            ASSERT_LT(evaluated, 0);
            ASSERT_EQ(NUMBER_INDETERMINATE, result.state);
        }
    }
    // The corpus and edits reach both sides.
    EXPECT_GT(parsed_count, 2000);
    EXPECT_GT(evaluated_count, 1000);
}

// Failures on numbers too large for a double are told apart from the others,
// so that a caller can show "too large" instead of nothing.
TEST(CalcExpressionTest, OverflowFlagMarksNumbersBeyondTheDoubles) {
    const std::string nines(400, '9');
    struct Row {
        std::string text;
        int parse;
        int eval;  // when it parses
        int overflow;
    } rows[] = {
        {nines, -1, 0, 1},
        {"1e999", -1, 0, 1},
        {"2*1e999", -1, 0, 1},
        {"3x", -1, 0, 0},
        {"1e200*1e200", 1, OPERATOR_FAILS, 1},
        {"-1e200*1e200", 1, OPERATOR_FAILS, 1},
        {"-(1e200*1e200)+1", 1, OPERATOR_FAILS, 1},
        {"abs(-1e200*1e200)*2", 1, OPERATOR_FAILS, 1},
        {"1e200*1e200-1e200*1e200", 1, OPERATOR_FAILS, 0},  // no value at all
        {"1e200*1e200*0", 1, OPERATOR_FAILS, 0},
        {"(1e200*1e200)/0", 1, OPERATOR_FAILS, 0},
        {"sin(1e200*1e200)", 1, OPERATOR_FAILS, 0},
        {"(1e200*1e200)#2", 1, OPERATOR_FAILS, 0},
        {"1e-300/1e-300/1e-300/1e-300", 1, OPERATOR_FAILS, 1},
        {"10^400", 1, OPERATOR_FAILS, 1},
        {"1/0", 1, OPERATOR_FAILS, 0},
        {"1cm^3000000000", 1, OPERATOR_FAILS, 0},
        {"1e300*10", 1, EVALUATED, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        Expression x;
        x.e.overflow = 1;  // a stale flag is cleared by the parse
        ASSERT_EQ(row.parse, calc_parse_expression(row.text.c_str(), &x.e));
        if (row.parse == 1) {
            EXPECT_EQ(0, x.e.overflow);
            NumberValue v;
            EXPECT_EQ(row.eval, calc_evaluate_expression(&x.e, nullptr, &v));
            if (row.eval != EVALUATED) {
                EXPECT_EQ(NUMBER_INDETERMINATE, v.state);
            }
        }
        EXPECT_EQ(row.overflow, x.e.overflow);
    }
    NumberValue big = {1e200, NUMBER_DEFINED, 0, 0, 0, 0, 0}, out;
    // Applied directly, the overflowing product gives its own code and keeps the result as
    // positive infinity, marked NUMBER_INFINITE; the flag rules above rest on this.
    EXPECT_EQ(CALC_OPERATOR_ERROR_OVERFLOW, calc_apply_binary_operator(&big, &big, '*', &out));
    EXPECT_EQ(NUMBER_INFINITE, out.state);
    EXPECT_EQ(HUGE_VAL, out.value);
}

}  // namespace
