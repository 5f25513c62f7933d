// Expression objects: parsing on evaluation, variables in order of first
// appearance, and values computed with variables bound by name.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/objects/expression_objects.h"
#include "core/base/number_value.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// Each test gets a fresh list; the expressions created in it are freed with it.
struct ExpressionFixture : ::testing::Test {
    ObjectList *list = nullptr;
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
};

// Builds a defined number with value v and every remaining field 0.
NumberValue defined(double v) {
    NumberValue n = {v, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    return n;
}

TEST_F(ExpressionFixture, VariablesInOrderOfFirstAppearance) {
    // a appears first and b second, and the repeated a adds no variable; so there are two, and
    // index 1 names b.
    FigureObject *e = create_expression(list, "a*b+a");
    ASSERT_NE(nullptr, e);
    ASSERT_EQ(2, read_expression_variable_count(e));
    char *name = nullptr;
    ASSERT_EQ(1, read_expression_variable_name(e, 1, &name));
    EXPECT_STREQ("b", name);
    release_block(name);
    // Index 2 is past the last variable and is refused.
    EXPECT_EQ(0, read_expression_variable_name(e, 2, &name));
}

TEST_F(ExpressionFixture, ValuesBoundByName) {
    // Values are matched to variables by name, not by position: "a-b" bound as b = 1, a = 5 gives
    // 5 - 1 = 4. A variable left without a value, given an indeterminate one, or named wrongly
    // ("c" for b) makes the result indeterminate. A constant text needs no names, and 1/x at x = 0
    // is indeterminate.
    struct Case {
        const char *text;
        int count;
        const char *names[3];
        NumberValue values[3];
        int determinate;
        double expected;
    } cases[] = {
        {"a*b", 2, {"a", "b"}, {defined(2), defined(3)}, 1, 6},
        {"a-b", 2, {"b", "a"}, {defined(1), defined(5)}, 1, 4},
        // A variable no name covers is unset, not 0 or a stale value.
        {"a*b", 1, {"a"}, {defined(2)}, 0, 0},
        {"a*b", 2, {"a", "b"}, {defined(2), {3, NUMBER_INDETERMINATE, 0, 0, 0, 0, 0}}, 0, 0},
        {"a*b", 2, {"a", "c"}, {defined(2), defined(3)}, 0, 0},
        {"2+3", 0, {}, {}, 1, 5},
        {"1/x", 1, {"x"}, {defined(0)}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FigureObject *e = create_expression(list, c.text);
        ASSERT_NE(nullptr, e);
        // A first call with every variable set must not leak into the case.
        NumberValue all[3] = {defined(7), defined(7), defined(7)};
        const char *ab[3] = {"a", "b", "x"};
        NumberValue result;
        // Binds a and b to 7 (the count is 2, so x is not used) and drops the answer. Had b kept
        // its 7, the case binding only a = 2 would give 14 instead of indeterminate.
        compute_expression_value(e, 2, const_cast<char **>(ab), all, nullptr, &result);
        // With no variables, no value array is passed.
        ASSERT_EQ(1, compute_expression_value(e, c.count, const_cast<char **>(c.names),
                                              c.count ? c.values : nullptr, nullptr, &result));
        EXPECT_EQ(c.determinate ? NUMBER_DEFINED : NUMBER_INDETERMINATE, result.state);
        if (c.determinate) {
            EXPECT_DOUBLE_EQ(c.expected, result.value);
        }
    }
}

TEST_F(ExpressionFixture, BadArgumentsAndOtherKinds) {
    FigureObject *e = create_expression(list, "a");
    NumberValue v = defined(1), result;
    // A count of 1 with no names is refused, and the result is still written as indeterminate.
    EXPECT_EQ(0, compute_expression_value(e, 1, nullptr, &v, nullptr, &result));
    EXPECT_EQ(NUMBER_INDETERMINATE, result.state);
    EXPECT_EQ(0, compute_expression_value(e, -1, nullptr, nullptr, nullptr, &result));
    EXPECT_EQ(0, compute_expression_value(nullptr, 0, nullptr, nullptr, nullptr, &result));
    // Nor can a value be computed with nowhere to write the result.
    EXPECT_EQ(0, compute_expression_value(e, 0, nullptr, nullptr, nullptr, nullptr));
}

// Storing text only keeps it; parsing waits for evaluation. "x*" does not parse, so evaluation
// fails and leaves no variables. "2*y" parses with one variable, and y = 4 gives 8.
TEST_F(ExpressionFixture, NewTextParsedAtNextEvaluation) {
    FigureObject *e = create_expression(list, "a+b");
    ASSERT_EQ(1, store_expression_text(e, "x*"));
    EXPECT_EQ(0, evaluate_expression(e));
    EXPECT_EQ(0, read_expression_variable_count(e));
    ASSERT_EQ(1, store_expression_text(e, "2*y"));
    EXPECT_EQ(1, evaluate_expression(e));
    EXPECT_EQ(1, read_expression_variable_count(e));
    const char *y[1] = {"y"};
    NumberValue v = defined(4), result;
    EXPECT_EQ(1, compute_expression_value(e, 1, const_cast<char **>(y), &v, nullptr, &result));
    EXPECT_DOUBLE_EQ(8, result.value);
}

} // namespace
