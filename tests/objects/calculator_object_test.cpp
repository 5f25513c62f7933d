// The calculator object: key sequences and what they show, the layout of
// each configuration, picks through the figure's dispatch, bound variables
// (letters kept in step with the expression, a 27th refused, an object moved
// between calculators, deletions), refreshes while a bound measure moves,
// and the calculator-result number.
#include "core/base/c_locale_numbers.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/kind_dispatch.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/model/text_editing.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/calculator_object.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_links.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string>

namespace {

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = create_object_list();
        ASSERT_NE(nullptr, list);
        calculator = get_or_create_calculator(list);
        ASSERT_NE(nullptr, calculator);
        data = get_calculator_data(calculator);
    }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    void set_auto(int on) {
        CalculatorConfig config;
        read_calculator_config(calculator, &config);
        config.automatic_evaluation = on;
        store_calculator_config(calculator, &config);
    }
    // Types keys given as characters: digits, ".", "+-*/", "=", "C" clear,
    // "D" delete; a, b, c... insert the numbers of `numbers` as variables.
    void type(const char *keys, FigureObject *const *numbers = nullptr) {
        for (const char *k = keys; *k; ++k) {
            int code = 0;
            FigureObject *object = nullptr;
            if (*k >= '0' && *k <= '9') code = CALCULATOR_KEY_DIGIT_0 + (*k - '0');
            else if (*k == '.') code = CALCULATOR_KEY_POINT;
            else if (*k == '/') code = CALCULATOR_KEY_DIVIDE;
            else if (*k == '*') code = CALCULATOR_KEY_MULTIPLY;
            else if (*k == '-') code = CALCULATOR_KEY_MINUS;
            else if (*k == '+') code = CALCULATOR_KEY_PLUS;
            else if (*k == '=') code = CALCULATOR_KEY_EQUALS;
            else if (*k == 'C') code = CALCULATOR_KEY_CLEAR;
            else if (*k == 'D') code = CALCULATOR_KEY_DELETE;
            else if (*k >= 'a' && *k <= 'z') {
                code = CALCULATOR_KEY_INSERT_VARIABLE;
                object = numbers[*k - 'a'];
            }
            ASSERT_EQ(1, apply_calculator_key(calculator, code, object, 0)) << *k;
        }
    }
    std::string expression() const { return data->expression.data ? data->expression.data : ""; }
    std::string result() const { return data->result.data ? data->result.data : ""; }

    ObjectList *list = nullptr;
    FigureObject *calculator = nullptr;
    CalculatorData *data = nullptr;
};

TEST_F(CalculatorTest, KeySequencesShowTheirExpressionAndResult) {
    struct Case {
        const char *keys;
        int automatic;
        const char *expression;
        const char *result;
        int error;
    } cases[] = {
        {"1+2", 1, "1+2", "3", 0},
        {"1+2", 0, "1+2", "", 0},
        {"1+2=", 0, "1+2", "3", 0},
        {"1//", 1, "1#", "", 0},
        {"7//2", 1, "7#2", "3 (r 1)", 0},
        {"2+3*", 1, "2+3*", "", 0},           // retried as 2+3: no error, no result
        {"1/0=", 0, "1/0", "", 0},            // no value, no error
        {"1/0*", 1, "1/0*", "ERROR", 1},      // 1/0 parses but has no value
        {"1/0*5", 1, "1/0*", "ERROR", 1},     // typing is blocked
        {"1/0*C", 1, "0", "0", 0},
        {"1/0*D5", 1, "1/5", "0.2", 0},
        {"..5", 1, "0.5", "0.5", 0},
        {"05", 1, "5", "5", 0},
        {"2/3", 1, "2/3", "0.67", 0},
        {"10000000", 1, "10000000", "10000000", 0},
        {"10000001", 1, "10000001", "<big_scalar/>", 0},
        {"-5", 1, "-5", "-5", 0},
        {"5-*", 1, "5*", "", 0},              // "*" replaces the operator
        {"5*-", 1, "5*-", "", 0},             // a sign after an operator
        {"5.+1", 1, "5+1", "6", 0},           // a number never ends with its point
        {"12D", 1, "1", "1", 0},
        {"1D", 1, "0", "0", 0},
        {"0.001*0.001*0.1", 1, "0.001*0.001*0.1", "0", 0},
        {"0-0.001", 1, "-0.001", "0", 0},     // "-0.00" shows as 0
        {"1/8", 1, "1/8", "0.13", 0},         // exactly halfway: away from zero
        {"2.5*3.25", 1, "2.5*3.25", "8.13", 0},
        {"0-1/8", 1, "-1/8", "-0.13", 0},
        {"2.675", 1, "2.675", "2.67", 0},     // below halfway in binary
        // A sign left alone by DELETE waits for its number: no error, and
        // typing goes on; "*" or "/" in its place follow a 0.
        {"-5D", 1, "-", "", 0},
        {"-5D3", 1, "-3", "-3", 0},
        {"-5D=", 0, "-", "", 0},
        {"-5D=3=", 0, "-3", "-3", 0},
        {"-5D*2", 1, "0*2", "0", 0},
        {"-5D//7", 1, "0#7", "0 (r 0)", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        type("C");
        set_auto(c.automatic);
        type(c.keys);
        EXPECT_EQ(c.expression, expression());
        EXPECT_EQ(c.result, result());
        EXPECT_EQ(c.error, data->error);
    }
    EXPECT_EQ(0, apply_calculator_key(calculator, 99, nullptr, 0));
    EXPECT_EQ(0, apply_calculator_key(nullptr, CALCULATOR_KEY_CLEAR, nullptr, 0));
    // The display-mode key toggles how variables are shown; title keys do nothing.
    int shown = data->config.value_display;
    EXPECT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_DISPLAY_MODE, nullptr, 0));
    EXPECT_EQ(!shown, data->config.value_display);
    EXPECT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_TITLE, nullptr, 0));
}

TEST_F(CalculatorTest, ResultsFormatTruthQuotientsAndRefuseNonFiniteValues) {
    struct Case {
        NumberValue value;
        const char *text;
    } cases[] = {
        {{1, NUMBER_DEFINED, UNIT_CLASS_BOOLEAN, 0, 0, 0, 0}, "<boolean_true/>"},
        {{0, NUMBER_DEFINED, UNIT_CLASS_BOOLEAN, 0, 0, 0, 0}, "<boolean_false/>"},
        {{3, NUMBER_DEFINED, 0, 0, 0, 1, 1}, "3 (r 1)"},
        {{3, NUMBER_DEFINED, 0, 0, 0, 1, 2e7}, "<big_scalar/>"},
        {{-1e7, NUMBER_DEFINED, 0, 0, 0, 0, 0}, "-10000000"},
        {{1.5, NUMBER_DEFINED, 0, 0, 0, 0, 0}, "1.5"},
        {{1e-8, NUMBER_DEFINED, 0, 0, 0, 0, 0}, "0"},
        {{NAN, NUMBER_DEFINED, 0, 0, 0, 0, 0}, nullptr},
        {{INFINITY, NUMBER_DEFINED, 0, 0, 0, 0, 0}, nullptr},
        {{1, NUMBER_INDETERMINATE, 0, 0, 0, 0, 0}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "refused");
        char *text = nullptr;
        EXPECT_EQ(c.text ? 1 : 0, format_calculator_result(&c.value, &text));
        if (c.text) {
            EXPECT_STREQ(c.text, text);
        } else {
            EXPECT_EQ(nullptr, text);
        }
        release_block(text);
    }
}

// A value too big to compute gives no result and no error: the test is on
// the value, not on how a NaN would print.
TEST_F(CalculatorTest, AnOverflowingValueShowsNoResult) {
    FigureObject *a = create_free_number(list, 1e308);
    ASSERT_NE(nullptr, a);
    FigureObject *numbers[] = {a};
    type("C");
    set_auto(0);
    type("a*10-a*10=", numbers);
    EXPECT_EQ("$a*10-$a*10", expression());
    EXPECT_EQ("", result());
    EXPECT_EQ(0, data->error);
    EXPECT_EQ(0, is_calculator_result_shown(calculator));
}

TEST_F(CalculatorTest, VariablesFollowTheirNumbersAndShowByValueOrName) {
    FigureObject *a = create_free_number(list, 2), *b = create_free_number(list, 5);
    FigureObject *numbers[] = {a, b};
    type("a*b+a", numbers);
    EXPECT_EQ("$a*$b+$a", expression());
    EXPECT_EQ("12", result());
    EXPECT_EQ(2, data->variable_count);
    EXPECT_EQ(calculator, a->calculator);
    char *letter = nullptr;
    ASSERT_EQ(1, read_calculator_variable_letter(calculator, &letter, b));
    EXPECT_STREQ("b", letter);
    release_block(letter);

    // A change of a bound number refreshes the result through the evaluator.
    ASSERT_EQ(1, change_number_value(a, 3));
    ASSERT_EQ(1, evaluate_object(a));
    EXPECT_EQ("18", result());

    char *markup = nullptr, *shown = nullptr;
    data->config.value_display = 0;
    ASSERT_EQ(1, format_calculator_expression(&markup, calculator, &shown));
    EXPECT_STREQ("<var_name>a</var_name>*<var_name>b</var_name>+<var_name>a</var_name>", markup);
    EXPECT_STREQ("18", shown);
    release_block(markup);
    release_block(shown);
    data->config.value_display = 1;
    ASSERT_EQ(1, format_calculator_expression(&markup, calculator, &shown));
    EXPECT_STREQ("<var_value>3</var_value>*<var_value>5</var_value>+<var_value>3</var_value>", markup);
    release_block(markup);
    release_block(shown);

    // Deleting "$a" keeps a bound (it still occurs); deleting down to "$a*"
    // unbinds b; a slot takes a number only after an operator.
    type("D", numbers);
    EXPECT_EQ("$a*$b+", expression());
    EXPECT_EQ(2, data->variable_count);
    EXPECT_EQ(1, check_calculator_variable_slot(b, calculator));
    type("D", numbers);
    EXPECT_EQ("$a*$b", expression());
    type("D", numbers);
    EXPECT_EQ("$a*", expression());
    EXPECT_EQ(1, data->variable_count);
    EXPECT_EQ(nullptr, b->calculator);
    type("D", numbers);
    EXPECT_EQ(0, check_calculator_variable_slot(b, calculator));
    type("C");
    EXPECT_EQ(1, is_calculator_cleared(calculator));
    EXPECT_EQ(nullptr, a->calculator);
}

// Unbinding a variable before the last renames the later letters one down;
// one whose letter is still used clears the calculator.
TEST_F(CalculatorTest, UnbindingKeepsTheExpressionAndTheLettersInStep) {
    FigureObject *n[3] = {create_free_number(list, 1), create_free_number(list, 10), create_free_number(list, 100)};
    type("a+b+c", n);
    EXPECT_EQ("111", result());
    // b no longer in the text: c becomes b.
    ASSERT_EQ(1, assign_string_buffer(&data->expression, "$a+$c"));
    ASSERT_EQ(1, unbind_calculator_variable(calculator, n[1]));
    EXPECT_EQ("$a+$b", expression());
    ASSERT_EQ(2, data->variable_count);
    EXPECT_EQ(n[2], data->variables[1]);
    EXPECT_EQ(nullptr, n[1]->calculator);
    type("=");
    EXPECT_EQ("101", result());
    // a still used: cleared, nothing left pointing at the calculator.
    ASSERT_EQ(1, unbind_calculator_variable(calculator, n[0]));
    EXPECT_EQ(1, is_calculator_cleared(calculator));
    for (FigureObject *o : n) EXPECT_EQ(nullptr, o->calculator);
    EXPECT_EQ(0, unbind_calculator_variable(calculator, n[0]));
}

// A number clicked while a result shows keeps the variables the expression
// uses: no letter changes its object.
TEST_F(CalculatorTest, ANumberInsertedAfterAResultKeepsTheLettersInUse) {
    FigureObject *n[3] = {create_free_number(list, 1), create_free_number(list, 10), create_free_number(list, 100)};
    set_auto(0);
    type("a+b=+", n);
    EXPECT_EQ("11", result());
    type("c=", n);
    EXPECT_EQ("$a+$b+$c", expression());
    EXPECT_EQ("111", result());
    ASSERT_EQ(3, data->variable_count);
    EXPECT_EQ(n[0], data->variables[0]);
    // A variable deleted from the text goes at the next insertion after a result.
    ASSERT_EQ(1, assign_string_buffer(&data->expression, "$a+$c+"));
    FigureObject *d = create_free_number(list, 1000);
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, d, 0));
    EXPECT_EQ("$a+$b+$c", expression());
    type("=");
    EXPECT_EQ("1101", result());
    EXPECT_EQ(nullptr, n[1]->calculator);
}

TEST_F(CalculatorTest, TheTwentySeventhNumberIsRefusedAndANumberMovesBetweenCalculators) {
    FigureObject *numbers[27];
    for (int i = 0; i < 27; ++i) numbers[i] = create_free_number(list, i);
    for (int i = 0; i < 26; ++i) {
        type(i ? "+" : "");
        ASSERT_EQ(1, check_calculator_variable_slot(numbers[i], calculator) || i == 0);
        ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, numbers[i], 0));
    }
    EXPECT_EQ(26, data->variable_count);
    EXPECT_EQ("325", result());
    type("+");
    EXPECT_EQ(0, check_calculator_variable_slot(numbers[26], calculator));
    EXPECT_EQ(1, check_calculator_variable_slot(numbers[3], calculator));
    EXPECT_EQ(0, bind_calculator_variable(calculator, numbers[26]));
    std::string before = expression();
    EXPECT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, numbers[26], 0));
    EXPECT_EQ(before, expression());
    EXPECT_EQ(nullptr, numbers[26]->calculator);
    // Only numbers bind.
    FigureObject *point = create_free_point(list, 0, 0);
    EXPECT_EQ(0, bind_calculator_variable(calculator, point));

    // A second calculator takes a number away from the first: the first is
    // cleared, its letter being in use.
    ObjectList *other_list = create_object_list();
    FigureObject *other = get_or_create_calculator(other_list);
    ASSERT_EQ(1, bind_calculator_variable(other, numbers[5]));
    EXPECT_EQ(other, numbers[5]->calculator);
    EXPECT_EQ(1, is_calculator_cleared(calculator));
    for (int i = 0; i < 27; ++i) {
        if (i != 5) {
            EXPECT_EQ(nullptr, numbers[i]->calculator);
        }
    }
    // Deleting a calculator leaves no number pointing at it.
    free_object_list(&other_list, nullptr, nullptr);
    EXPECT_EQ(nullptr, numbers[5]->calculator);
}

TEST_F(CalculatorTest, DeletingABoundNumberOrTheCalculatorLeavesNoDanglingLink) {
    FigureObject *n[2] = {create_free_number(list, 4), create_free_number(list, 6)};
    type("a*b", n);
    EXPECT_EQ("24", result());
    FigureObject *doomed = n[1];
    ASSERT_EQ(1, delete_object(list, nullptr, nullptr, &doomed));
    EXPECT_EQ(1, is_calculator_cleared(calculator));
    EXPECT_EQ(nullptr, n[0]->calculator);
    type("a+1", n);
    EXPECT_EQ(calculator, n[0]->calculator);
    ASSERT_EQ(1, delete_object(list, nullptr, nullptr, &calculator));
    EXPECT_EQ(nullptr, n[0]->calculator);
    ASSERT_EQ(1, change_number_value(n[0], 9));
    EXPECT_EQ(1, evaluate_object(n[0]));
}

// A bound distance is refreshed at each step of a drag of its point.
TEST_F(CalculatorTest, ABoundMeasureRefreshesTheResultWhileItsPointMoves) {
    FigureObject *p = create_free_point(list, 0, 0), *q = create_free_point(list, 3, 4);
    FigureObject *distance = create_distance_number(list, p, q);
    ASSERT_NE(nullptr, distance);
    ASSERT_EQ(1, evaluate_object(distance));
    FigureObject *numbers[] = {distance};
    type("C");
    type("2*a", numbers);
    EXPECT_EQ("10", result());
    for (int step = 1; step <= 3; ++step) {
        Point2D to{3, 4.0 + step};
        ASSERT_EQ(1, change_point_position(q, &to));
        ASSERT_EQ(1, evaluate_object(distance));
        std::string shown = result();
        EXPECT_NEAR(2 * hypot(3, 4.0 + step), parse_c_locale_double(shown.c_str(), nullptr), 0.006) << shown;
    }
    // Without automatic evaluation the result stays as it was.
    set_auto(0);
    std::string kept = result();
    Point2D far{100, 100};
    ASSERT_EQ(1, change_point_position(q, &far));
    ASSERT_EQ(1, evaluate_object(distance));
    EXPECT_EQ(kept, result());
}

// Default lengths: gaps 0.2, title 0.5, displays 0.715, keys 0.9 x 0.6, close
// 0.5 x 0.5, mode 0.815 x 0.5, result symbol 0.9; the position is (0, 0).
TEST_F(CalculatorTest, LayoutsOfEachConfiguration) {
    struct Rect {
        int code;
        double left, bottom, right, top;
    };
    struct Case {
        const char *name;
        int cellphone, mode_button, automatic, on_left;
        int count;
        Rect expected[5];
    } cases[] = {
        {"standard, automatic, mode button", 0, 1, 1, 0, 23,
         {{8, 0.2, -3.13, 1.1, -2.53}, {1, 0.2, -5.53, 1.1, -4.93}, {23, 5.075, -0.625, 5.575, -0.125},
          {24, 4.135, -0.625, 4.95, -0.125}, {19, 0.2, -0.675, 4.01, -0.125}}},
        {"cellphone", 1, 1, 1, 0, 23,
         {{2, 0.2, -3.13, 1.1, -2.53}, {1, 1.3, -5.53, 2.2, -4.93}, {20, 0.2, -1.515, 5.5, -0.8},
          {21, 0.2, -2.33, 1.1, -1.615}, {22, 1.1, -2.33, 5.5, -1.615}}},
        {"manual evaluation: an = key", 0, 1, 0, 0, 24,
         {{14, 4.6, -5.53, 5.5, -4.93}, {12, 4.6, -3.13, 5.5, -2.53}, {13, 4.6, -3.93, 5.5, -3.33},
          {18, 3.5, -5.53, 4.4, -4.93}, {11, 2.4, -5.53, 3.3, -4.93}}},
        {"no mode button", 0, 0, 1, 0, 22,
         {{23, 5.075, -0.625, 5.575, -0.125}, {19, 0.2, -0.675, 4.95, -0.125}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"buttons on the left", 0, 1, 1, 1, 23,
         {{23, 0.125, -0.625, 0.625, -0.125}, {24, 4.76, -0.625, 5.575, -0.125}, {19, 0.7, -0.675, 4.635, -0.125},
          {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorConfig config{c.cellphone, c.mode_button, c.automatic, 1};
        ASSERT_EQ(1, store_calculator_config(calculator, &config));
        data->buttons_on_left = c.on_left;
        ASSERT_EQ(1, evaluate_calculator(calculator));
        EXPECT_EQ(c.count, data->key_count);
        double w = 0, h = 0;
        ASSERT_EQ(1, read_calculator_size(calculator, &w, &h));
        EXPECT_NEAR(5.7, w, 1e-12);
        EXPECT_NEAR(5.73, h, 1e-12);
        // Each code once; the title last.
        for (int i = 0; i < data->key_count; ++i)
            for (int j = i + 1; j < data->key_count; ++j) EXPECT_NE(data->keys[i].code, data->keys[j].code);
        EXPECT_EQ(CALCULATOR_KEY_TITLE, data->keys[data->key_count - 1].code);
        for (const Rect &r : c.expected) {
            if (!r.code) continue;
            SCOPED_TRACE(r.code);
            const CalculatorKey *key = nullptr;
            for (int i = 0; i < data->key_count; ++i)
                if (data->keys[i].code == r.code) key = &data->keys[i];
            ASSERT_NE(nullptr, key);
            EXPECT_NEAR(r.left, key->left, 1e-12);
            EXPECT_NEAR(r.bottom, key->bottom, 1e-12);
            EXPECT_NEAR(r.right, key->right, 1e-12);
            EXPECT_NEAR(r.top, key->top, 1e-12);
        }
    }
    Point2D box[4];
    ASSERT_EQ(1, read_calculator_box(calculator, box));
    EXPECT_NEAR(-5.73, box[1].y, 1e-12);
    EXPECT_NEAR(5.7, box[3].x, 1e-12);
}

TEST_F(CalculatorTest, PicksFindKeysThenEdgesThenTheInside) {
    ASSERT_EQ(1, evaluate_object(calculator));
    struct Case {
        const char *name;
        Box2D rect;
        int code;
        int index;
    } cases[] = {
        {"digit 5", {1.5, -3.7, 1.7, -3.5}, PART_CALCULATOR_KEY, 6},
        {"close button", {5.2, -0.5, 5.4, -0.3}, PART_CALCULATOR_KEY, CALCULATOR_KEY_CLOSE},
        {"expression display", {2.9, -1.2, 3.1, -1.0}, PART_CALCULATOR_KEY, CALCULATOR_KEY_EXPRESSION},
        {"title bar: the inside", {1.9, -0.5, 2.1, -0.3}, PART_CALCULATOR_INTERIOR, 0},
        {"result symbol is no key", {0.5, -2.1, 0.7, -1.9}, PART_CALCULATOR_INTERIOR, 0},
        {"over a corner: an edge, no corner part", {-0.1, -0.1, 0.1, 0.1}, PART_CALCULATOR_SIDE, 0},
        {"right edge", {5.6, -4.1, 5.8, -3.9}, PART_CALCULATOR_SIDE, 2},
        {"outside", {7, 7, 8, 8}, PART_NONE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickPart part{9, 9, 9};
        EXPECT_EQ(c.code != PART_NONE ? 1 : 0, pick_object_part(&c.rect, &part, calculator));
        EXPECT_EQ(c.code, part.code);
        EXPECT_EQ(c.index, part.index);
    }
    double d = -1;
    Point2D point{2.85, 1};
    EXPECT_EQ(1, compute_object_distance(&point, calculator, &d));
    EXPECT_NEAR(1, d, 1e-12);
    Box2D across{-1, -1, 1, -0.5};
    EXPECT_EQ(1, object_meets_rect(calculator, &across));
    EXPECT_EQ(evaluate_calculator, get_kind_row(KIND_CALCULATOR)->evaluate);
}

TEST_F(CalculatorTest, KeysUnderAllocationFailureLeaveTheTextsAsTheyWere) {
    FigureObject *a = create_free_number(list, 7);
    FigureObject *numbers[] = {a};
    type("12+a", numbers);
    const std::string expression_before = expression();
    const int codes[] = {CALCULATOR_KEY_DIGIT_0 + 3, CALCULATOR_KEY_POINT, CALCULATOR_KEY_PLUS, CALCULATOR_KEY_DELETE};
    for (int code : codes) {
        for (long budget = 0; budget < 40; ++budget) {
            SCOPED_TRACE(code * 1000 + budget);
            set_allocation_failure_countdown(budget);
            int done = apply_calculator_key(calculator, code, nullptr, 0);
            set_allocation_failure_countdown(-1);
            if (done) break;
            EXPECT_EQ(expression_before, expression());
            EXPECT_EQ(a, data->variables[0]);
        }
        type("C");
        type("12+a", numbers);
    }
}

// A value inserted where the language writes a decimal comma ("2,5") already
// has its decimal mark: the point key adds none, as it adds no second ".",
// or the operand reads as no number and the result row stays empty.
TEST_F(CalculatorTest, ThePointKeyAddsNoSecondDecimalMarkAfterAComma) {
    struct Case {
        const char *inserted;
        const char *keys;
        const char *expression;
        const char *result;
    } cases[] = {
        {"2,5", ".1", "2,51", "2.51"},
        {"2,5", "*.5", "2,5*0.5", "1.25"},
        {"1+2,5", ".", "1+2,5", "3.5"},
        {"2,", ".5", "2,5", "2.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.inserted) + c.keys);
        type("C");
        set_auto(1);
        for (const char *p = c.inserted; *p; ++p)
            ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_CHARACTER, nullptr, *p));
        type(c.keys);
        EXPECT_EQ(c.expression, expression());
        EXPECT_EQ(c.result, result());
    }
}

TEST_F(CalculatorTest, ANumbersValueIsTypedDigitByDigit) {
    FigureObject *half = create_free_number(list, -2.5);
    type("3*");
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VALUE, half, 0));
    EXPECT_EQ("3*-2.5", expression());
    EXPECT_EQ("-7.5", result());
    EXPECT_EQ(0, data->variable_count);
    // Nothing for an object without a number, nor after an error.
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VALUE, calculator, 0));
    EXPECT_EQ("3*-2.5", expression());
    // A damaged position gives no layout.
    data->position.x = NAN;
    EXPECT_EQ(0, evaluate_calculator(calculator));
    EXPECT_EQ(0, read_calculator_size(calculator, nullptr, nullptr));
    Point2D box[4];
    EXPECT_EQ(0, read_calculator_box(calculator, box));
}

// A value the result row shows as a marker (too large, a truth value, a
// quotient with its remainder) is typed as a value the expression can hold,
// never as the marker's characters.
TEST_F(CalculatorTest, AValueShownAsAMarkerIsTypedAsAValue) {
    struct Case {
        const char *name;
        double value;
        int unit_class;
        int remainder_flag;
        const char *before, *expression, *result;
    } cases[] = {
        {"large", 2e7, 0, 0, "2*", "2*20000000", "<big_scalar/>"},
        {"large negative", -30000000.5, 0, 0, "1+", "1+-30000000.5", "<big_scalar/>"},
        {"largest", 1e300, 0, 0, "", nullptr, "<big_scalar/>"},
        {"true", 1, UNIT_CLASS_BOOLEAN, 0, "", "true", "<boolean_true/>"},
        {"false", 0, UNIT_CLASS_BOOLEAN, 0, "", "false", "<boolean_false/>"},
        {"quotient", 3, 0, 1, "2*", "2*3", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type("C");
        type(c.before);
        FigureObject *number = create_free_number(list, 0);
        ASSERT_NE(nullptr, number);
        NumberValue value = {};
        value.value = c.value;
        value.unit_class = c.unit_class;
        value.remainder_flag = c.remainder_flag;
        value.remainder = 1;
        ASSERT_EQ(1, change_number_record(number, &value));
        ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VALUE, number, 0));
        if (c.expression) {
            EXPECT_EQ(c.expression, expression());
        }
        EXPECT_EQ(std::string::npos, expression().find_first_of("<>_ ")) << expression();
        EXPECT_EQ(c.result, result());
        EXPECT_EQ(0, data->error);
    }
}

TEST_F(CalculatorTest, BindingUnderAllocationFailureBindsNothing) {
    FigureObject *a = create_free_number(list, 1), *b = create_free_number(list, 2);
    ASSERT_EQ(1, bind_calculator_variable(calculator, a));
    int done = 0;
    for (long successes = 0; successes < 8 && !done; ++successes) {
        set_allocation_failure_countdown(successes);
        done = bind_calculator_variable(calculator, b);
        set_allocation_failure_countdown(-1);
        if (!done) {
            EXPECT_EQ(1, data->variable_count);
            EXPECT_EQ(a, data->variables[0]);
            EXPECT_EQ(nullptr, b->calculator);
        }
    }
    ASSERT_EQ(1, done);
    EXPECT_EQ(b, data->variables[1]);
}

TEST_F(CalculatorTest, TheCalculatorResultNumberEvaluatesItsTextWithItsNumbers) {
    FigureObject *n[2] = {create_free_number(list, 3), create_free_number(list, 4)};
    struct Case {
        const char *text;
        int count;
        int defined;
        double value;
    } cases[] = {
        {"$a*$a+$b*$b", 2, 1, 25},
        {"2+3", 0, 1, 5},
        {"$a/0", 2, 0, 0},
        {"$c+1", 2, 0, 0},
        {"1+", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FigureObject *number = create_calculator_result_number(list, c.count ? n : nullptr, c.count, c.text);
        ASSERT_NE(nullptr, number);
        // A number that cannot be computed stays, indeterminate.
        EXPECT_EQ(1, evaluate_object(number));
        NumberValue value;
        EXPECT_EQ(c.defined, read_defined_number(number, &value));
        if (c.defined) {
            EXPECT_NEAR(c.value, value.value, 1e-12);
        }
    }
}

TEST_F(CalculatorTest, AccessorsEvaluateAndInsertThroughTheKeys) {
    FigureObject *a = create_free_number(list, 4);
    Point2D at{1, 2};
    ASSERT_EQ(1, change_calculator_position(calculator, &at));
    double w = 0, h = 0;
    ASSERT_EQ(1, query_calculator_size(calculator, &w, &h));
    EXPECT_NEAR(5.7, w, 1e-12);
    Point2D corners[4];
    ASSERT_EQ(1, query_calculator_corners(calculator, corners));
    EXPECT_NEAR(2 - 5.73, corners[1].y, 1e-12);
    const CalculatorKey *keys = nullptr;
    int count = 0;
    ASSERT_EQ(1, query_calculator_parts(calculator, &keys, &count));
    EXPECT_EQ(23, count);
    Point2D nan_point{NAN, 0};
    EXPECT_EQ(0, change_calculator_position(calculator, &nan_point));

    EXPECT_EQ(0, can_insert_into_calculator(calculator, a));  // "0" ends with no operator
    type("2*");
    EXPECT_EQ(1, can_insert_into_calculator(calculator, a));
    EXPECT_EQ(0, can_insert_into_calculator(calculator, create_free_point(list, 0, 0)));
    ASSERT_EQ(1, insert_object_into_calculator(calculator, a));
    char *markup = nullptr, *shown = nullptr;
    ASSERT_EQ(1, query_calculator_display_texts(calculator, &markup, &shown));
    EXPECT_STREQ("2*<var_value>4</var_value>", markup);
    EXPECT_STREQ("8", shown);
    release_block(markup);
    release_block(shown);
    FigureObject *const *bound = nullptr;
    ASSERT_EQ(1, query_calculator_variables(calculator, &bound, &count));
    ASSERT_EQ(1, count);
    EXPECT_EQ(a, bound[0]);
    Point2D position;
    EXPECT_EQ(0, query_calculator_position(a, &position));
}

// The calculator takes a clicked number while it shows no result, or is
// cleared (its "0" is no result of the pupil's). With automatic evaluation an
// operator leaves the result empty, so a number may go in as a variable; by
// hand, the operator's "=" shows the result so far.
TEST_F(CalculatorTest, TypingAnOperatorOpensTheCalculatorToANumber) {
    FigureObject *a = create_free_number(list, 4);
    struct Case { const char *keys; int automatic, accepting, insertable; } cases[] = {
        {"2*", 1, 1, 1}, {"2*3", 1, 0, 0}, {"2*3+", 1, 1, 1}, {"", 1, 1, 0}, {"5D", 1, 1, 0},
        {"2", 0, 1, 0},  {"2*", 0, 0, 0},  {"2*3=", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        set_auto(c.automatic);
        type("C");
        type(c.keys);
        EXPECT_EQ(c.accepting, is_calculator_accepting_input(calculator));
        EXPECT_EQ(c.insertable, c.accepting && check_calculator_variable_slot(a, calculator) == 1);
    }
}

// The random values a result number draws become its state: it holds still
// when evaluated again.
TEST_F(CalculatorTest, ARandomResultNumberKeepsItsDrawnValues) {
    FigureObject *number = create_calculator_result_number(list, nullptr, 0, "rand()+rand()");
    ASSERT_NE(nullptr, number);
    NumberValue first, again;
    ASSERT_EQ(1, evaluate_object(number));
    ASSERT_EQ(1, read_defined_number(number, &first));
    const BuiltNumberData *data = static_cast<const BuiltNumberData *>(get_object_payload(number));
    ASSERT_NE(nullptr, data->random_state);
    for (int i = 0; i < 3; ++i) {
        invalidate_dependants(number);
        ASSERT_EQ(1, evaluate_object(number));
        ASSERT_EQ(1, read_defined_number(number, &again));
        EXPECT_EQ(first.value, again.value);
    }
}

// A number typed or computed beyond the doubles shows as too large, as a large
// result does, rather than leaving the result row empty.
TEST_F(CalculatorTest, NumbersBeyondTheDoublesShowAsTooLarge) {
    const std::string nines(310, '9'), half(200, '9');
    struct Case {
        std::string keys;
        int automatic;
        const char *result;
    } cases[] = {
        {nines, 1, "<big_scalar/>"},
        {"-" + nines, 1, "<big_scalar/>"},
        {nines + "=", 0, "<big_scalar/>"},
        {half + "*" + half, 1, "<big_scalar/>"},
        {"1+" + nines, 1, "<big_scalar/>"},
        {nines + "+", 1, ""},  // cut short by its operator, as "5+" is
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.substr(0, 12));
        type("C");
        set_auto(c.automatic);
        type(c.keys.c_str());
        EXPECT_EQ(c.result, result());
        EXPECT_EQ(0, data->error);
    }
    // Typing goes on: deleting digits brings the value back within range.
    type("C");
    set_auto(1);
    type((nines + std::string(302, 'D')).c_str());
    EXPECT_EQ("99999999", expression());
    EXPECT_EQ("<big_scalar/>", result());
    type("DD");
    EXPECT_EQ("999999", result());
}

}  // namespace

// The result key lets a shown result be dragged out while no equivalent
// result number exists yet; the test itself leaves nothing behind.
TEST(CalculatorResultDrop, OnlyANewResultCanBeDraggedOut) {
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    FigureObject *calculator = get_or_create_calculator(figure->objects);
    ASSERT_NE(nullptr, calculator);
    char *text = nullptr;

    // "$a+3" with a = 2 and automatic evaluation shows 5.
    FigureObject *a = create_free_number(figure->objects, 2);
    ASSERT_NE(nullptr, a);
    const int start = figure->objects->count;
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, a, 0));
    for (int code : {(int)CALCULATOR_KEY_PLUS, CALCULATOR_KEY_DIGIT_0 + 3})
        ASSERT_EQ(1, apply_calculator_key(calculator, code, nullptr, 0));
    EXPECT_EQ(1, can_drop_calculator_result(figure, calculator, &text));
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("$a+3", text);
    release_block(text);
    text = nullptr;
    EXPECT_EQ(start, figure->objects->count);

    // Once dragged out, the same result over the same number is not offered
    // again.
    FigureObject *number = create_calculator_result_of(figure->objects, calculator);
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(0, can_drop_calculator_result(figure, calculator, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(start + 1, figure->objects->count);

    // The error text is no result; a missing figure or another object neither.
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_DIVIDE, nullptr, 0));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_DIGIT_0, nullptr, 0));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_EQUALS, nullptr, 0));
    EXPECT_EQ(0, can_drop_calculator_result(figure, calculator, nullptr));
    EXPECT_EQ(0, can_drop_calculator_result(nullptr, calculator, nullptr));
    EXPECT_EQ(0, can_drop_calculator_result(figure, number, nullptr));
    free_figure(&figure);
}

// Without automatic evaluation an operator key shows the result of what
// precedes it: that result is what a drag takes out, not the unfinished text.
TEST(CalculatorResultDrop, AResultShownBeforeAPendingOperatorIsTheOneDraggedOut) {
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    FigureObject *calculator = get_or_create_calculator(figure->objects);
    ASSERT_NE(nullptr, calculator);
    CalculatorConfig config;
    ASSERT_EQ(1, read_calculator_config(calculator, &config));
    config.automatic_evaluation = 0;
    ASSERT_EQ(1, store_calculator_config(calculator, &config));
    FigureObject *a = create_free_number(figure->objects, 2);
    ASSERT_NE(nullptr, a);
    for (int code : {CALCULATOR_KEY_DIGIT_0 + 1, (int)CALCULATOR_KEY_PLUS})
        ASSERT_EQ(1, apply_calculator_key(calculator, code, nullptr, 0));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, a, 0));
    for (int code : {(int)CALCULATOR_KEY_EQUALS, (int)CALCULATOR_KEY_MULTIPLY})
        ASSERT_EQ(1, apply_calculator_key(calculator, code, nullptr, 0));
    const CalculatorData *data = get_calculator_data(calculator);
    ASSERT_STREQ("1+$a*", data->expression.data);
    ASSERT_STREQ("3", data->result.data);

    char *text = nullptr;
    EXPECT_EQ(1, can_drop_calculator_result(figure, calculator, &text));
    EXPECT_STREQ("1+$a", text);
    release_block(text);
    FigureObject *number = create_calculator_result_of(figure->objects, calculator);
    ASSERT_NE(nullptr, number);
    ASSERT_EQ(1, evaluate_object(number));
    NumberValue value;
    ASSERT_EQ(1, read_defined_number(number, &value));
    EXPECT_EQ(3, value.value);
    // It follows its number as the calculator did.
    ASSERT_EQ(1, change_number_value(a, 5));
    ASSERT_EQ(1, evaluate_object(number));
    ASSERT_EQ(1, read_defined_number(number, &value));
    EXPECT_EQ(6, value.value);
    free_figure(&figure);
}

// A number that no text shows (a slider, a number without its label) is shown
// and typed in the calculator as the result row shows numbers, not in the
// exponent form of the figure text: a slider at 150 read "1.5E+002".
TEST(CalculatorValueText, ANumberNoTextShowsIsFormattedAsAResult) {
    Figure *figure = create_figure();
    ASSERT_NE(nullptr, figure);
    FigureObject *calculator = get_or_create_calculator(figure->objects);
    ASSERT_NE(nullptr, calculator);
    FigureObject *slider = create_slider(figure->objects);
    ASSERT_NE(nullptr, slider);
    ASSERT_EQ(1, store_slider_range(slider, 0, 1000));
    ASSERT_EQ(1, store_slider_constraint(slider, 0));
    NumberValue value = {};
    value.value = 150;
    ASSERT_EQ(1, store_slider_number_value(slider, &value));
    FigureObject *third = create_free_number(figure->objects, 1.0 / 3.0);
    ASSERT_NE(nullptr, third);
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, slider, 0));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_PLUS, nullptr, 0));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VARIABLE, third, 0));
    char *markup = nullptr, *shown = nullptr;
    ASSERT_EQ(1, format_calculator_expression(&markup, calculator, &shown));
    EXPECT_STREQ("<var_value>150</var_value>+<var_value>0.33</var_value>", markup);
    release_block(markup);
    release_block(shown);

    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_CLEAR, nullptr, 0));
    ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VALUE, slider, 0));
    EXPECT_STREQ("150", get_calculator_data(calculator)->expression.data);
    free_figure(&figure);
}

// A number shown by its label is typed as the label shows it, unless the
// label shows no value the keys could type (the sign of a value too large
// to show): then as its value.
TEST(CalculatorValueText, ALabelThatShowsNoValueIsNotTyped) {
    struct Case {
        const char *name;
        double value;
        int unit_class;
        const char *expression;
    } cases[] = {
        {"shown", 2.5, 0, "2.5"},
        {"shown true", 1, UNIT_CLASS_BOOLEAN, "True"},
        {"too large to show", 2e7, 0, "20000000"},
        {"too large and negative", -3e9, 0, "-3000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure *figure = create_figure();
        ASSERT_NE(nullptr, figure);
        FigureObject *calculator = get_or_create_calculator(figure->objects);
        FigureObject *number = create_free_number(figure->objects, 0);
        ASSERT_NE(nullptr, number);
        NumberValue value = {};
        value.value = c.value;
        value.unit_class = c.unit_class;
        ASSERT_EQ(1, change_number_record(number, &value));
        FigureObject *label = create_glued_text(figure->objects, &number, 1);
        ASSERT_NE(nullptr, label);
        int slot = 1;
        ASSERT_GE(add_object_link(label, number, &slot), 0);
        ASSERT_EQ(1, change_text_content(label, ("<REF ref=\"" + std::to_string(slot) + "\">-</REF>").c_str()));
        ASSERT_EQ(1, apply_calculator_key(calculator, CALCULATOR_KEY_INSERT_VALUE, number, 0));
        const CalculatorData *data = get_calculator_data(calculator);
        EXPECT_STREQ(c.expression, data->expression.data);
        EXPECT_EQ(0, data->error);
        EXPECT_GT(data->result.length, 0);
        free_figure(&figure);
    }
}
