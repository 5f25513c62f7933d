// Builders of numbers: which calls give a new number, the existing
// equivalent or none (the object count tells), the relation key of each
// built number, and an allocation failure at any step leaving the list and
// the parents as they were.
#include "core/model/builders.h"

#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/graph/object_queries.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/builder_calls.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Exercises the number builders on a fixed scene that SetUp builds in one list: points, a line and
// a ray, a segment, a circle and an arc, two free numbers, an expression, a container, a slider, a
// question, a text zone, a polygon with an edge, a vector, a sector, an angle mark and a bare
// group. Builders are wrapped in std::function and handed to helpers from support/builder_calls.h.
// These helpers judge a result by the list's object count and the returned pointer. TearDown sets
// the allocation-failure countdown back to -1, the value every test restores after arming
// failures, before freeing the list.
class NumberBuildersTest : public ::testing::Test {
protected:
    // The coordinates keep a, o and b distinct, with a, o, b a right angle at o. They also keep a,
    // b and p off one line, so the three-point arc and the angle both exist.
    void SetUp() override {
        list = create_object_list();
        a = create_free_point(list, 1, 0);
        o = create_free_point(list, 0, 0);
        b = create_free_point(list, 0, 1);
        p = create_free_point(list, 3, 3);
        // Every later object hangs off these points, so a single list owns the whole scene and
        // free_object_list in TearDown releases it.
        line = create_line_by_two_points(list, a, b);
        ray = create_ray_by_two_points(list, a, b);
        segment = create_segment(list, a, p);
        circle = create_circle_by_center_and_point(list, o, a);
        arc = create_arc_by_three_points(list, a, b, p);
        n1 = create_free_number(list, 1);
        n2 = create_free_number(list, 2);
        expression = create_expression(list, "x+1");
        container = create_container(list);
        slider = create_slider(list);
        question = create_mcq(list);
        zone = create_text_zone(list);
        // create_polygon takes the vertex array together with its count, here 3 for o, b and p.
        FigureObject *vertices[3] = {o, b, p};
        polygon = create_polygon(list, vertices, 3);
        // The polygon edge, vector, sector and angle mark give the builders carriers of kinds
        // other than segment, line and circle.
        edge = create_polygon_edge(list, polygon, 1);
        vector = create_vector_by_two_points(list, o, p);
        sector = create_circle_sector_by_two_points(list, circle, a, b);
        mark = create_angle_mark(list, a, o, b);
        // The group is made through the generic creator with 64 bytes of room after the record. It
        // only serves as the carrier in the cardinal-of-a-group case.
        group = create_figure_object(list, KIND_GROUP, sizeof(FigureObject) + 64, 0, nullptr);
    }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    int call(const std::function<FigureObject *()> &builder, FigureObject **out = nullptr) {
        return call_builder(list, builder, out);
    }

    ObjectList *list = nullptr;
    // These objects are already in the list when a test starts, so every count a test reads
    // includes them.
    FigureObject *a, *o, *b, *p, *line, *ray, *segment, *circle, *arc, *n1, *n2, *expression, *container,
        *slider, *question, *zone, *polygon, *edge, *vector, *sector, *mark, *group;
};

TEST_F(NumberBuildersTest, EachBuilderGivesANewOrTheExistingNumberOrNone) {
    // The lambdas below capture this copy of the list pointer, along with the fixture objects, by
    // reference.
    ObjectList *l = list;
    // counted holds two distinct points. twice repeats a, which the inside counter must refuse.
    // numbers binds n1 and n2 for the expression and calculator cases.
    FigureObject *counted[2] = {a, b};
    FigureObject *twice[2] = {a, a};
    FigureObject *numbers[2] = {n1, n2};
    // expectation is one of ALWAYS_NEW, NEW_THEN_REUSED or REFUSED. A null key skips the key
    // check, which every refused case and several accepted variants use.
    struct Case {
        const char *name;
        std::function<FigureObject *()> builder;
        int expectation;
        const char *key;  // relation key of the number made
    } cases[] = {
        {"free number", [&] { return create_free_number(l, 3); }, ALWAYS_NEW, "relation_number_free"},
        {"symbolic number", [&] { return create_symbolic_number(l, "timer"); }, ALWAYS_NEW,
         "relation_number_free_symbolic_timer"},
        {"symbolic number without a name", [&] { return create_symbolic_number(l, ""); }, ALWAYS_NEW,
         "relation_number_free_symbolic"},
        {"x coordinate", [&] { return create_x_coordinate_number(l, a); }, NEW_THEN_REUSED,
         "relation_number_built_coordinate_x"},
        {"y coordinate", [&] { return create_y_coordinate_number(l, a); }, NEW_THEN_REUSED,
         "relation_number_built_coordinate_y"},
        {"x coordinate of a number", [&] { return create_x_coordinate_number(l, n1); }, REFUSED, nullptr},
        {"distance of two points", [&] { return create_distance_number(l, a, p); }, NEW_THEN_REUSED,
         "relation_number_built_distance"},
        {"distance of a point to itself", [&] { return create_distance_number(l, a, a); }, REFUSED, nullptr},
        {"distance to a ray", [&] { return create_distance_number(l, p, ray); }, REFUSED, nullptr},
        {"distance to a segment", [&] { return create_distance_number(l, o, segment); }, REFUSED, nullptr},
        {"distance to a vector", [&] { return create_distance_number(l, a, vector); }, REFUSED, nullptr},
        {"distance to an edge", [&] { return create_distance_number(l, a, edge); }, REFUSED, nullptr},
        {"distance to an arc", [&] { return create_distance_number(l, o, arc); }, REFUSED, nullptr},
        {"distance of two lines", [&] { return create_distance_number(l, line, ray); }, REFUSED, nullptr},
        {"distance to a circle", [&] { return create_distance_number(l, circle, p); }, NEW_THEN_REUSED, nullptr},
        {"length of a segment", [&] { return create_length_number(l, segment); }, NEW_THEN_REUSED,
         "relation_number_built_length"},
        {"length of a polygon edge", [&] { return create_length_number(l, edge); }, NEW_THEN_REUSED, nullptr},
        {"length of a vector", [&] { return create_length_number(l, vector); }, NEW_THEN_REUSED, nullptr},
        {"length of a line", [&] { return create_length_number(l, line); }, REFUSED, nullptr},
        {"length of a ray", [&] { return create_length_number(l, ray); }, REFUSED, nullptr},
        {"length of an arc", [&] { return create_length_number(l, arc); }, NEW_THEN_REUSED, nullptr},
        {"area of a circle", [&] { return create_area_number(l, circle); }, NEW_THEN_REUSED,
         "relation_number_built_area"},
        {"area of an arc", [&] { return create_area_number(l, arc); }, REFUSED, nullptr},
        {"area of a polygon", [&] { return create_area_number(l, polygon); }, NEW_THEN_REUSED, nullptr},
        {"volume of a circle", [&] { return create_volume_number(l, circle); }, REFUSED, nullptr},
        {"slope", [&] { return create_slope_number(l, ray); }, NEW_THEN_REUSED, "relation_number_built_slope"},
        {"slope of a point", [&] { return create_slope_number(l, a); }, REFUSED, nullptr},
        {"angle", [&] { return create_three_point_angle_number(l, a, o, b); }, NEW_THEN_REUSED,
         "relation_number_built_angle_by_three_points"},
        {"angle of A, O, A", [&] { return create_three_point_angle_number(l, a, o, a); }, NEW_THEN_REUSED, nullptr},
        {"angle at its own first point", [&] { return create_three_point_angle_number(l, a, a, b); }, REFUSED,
         nullptr},
        {"angle of an arc", [&] { return create_arc_angle_number(l, arc); }, NEW_THEN_REUSED,
         "relation_number_built_angle_by_arccircle"},
        {"angle of a circle", [&] { return create_arc_angle_number(l, circle); }, REFUSED, nullptr},
        {"angle of an angle mark", [&] { return create_angle_mark_number(l, mark); }, NEW_THEN_REUSED,
         "relation_number_built_angle_by_anglemark"},
        {"angle mark angle of an arc", [&] { return create_angle_mark_number(l, arc); }, REFUSED, nullptr},
        {"angle of a circle sector", [&] { return create_circle_sector_angle_number(l, sector); }, NEW_THEN_REUSED,
         "relation_number_built_angle_by_circlesector"},
        {"length of a circle sector", [&] { return create_length_number(l, sector); }, NEW_THEN_REUSED, nullptr},
        {"area of a circle sector", [&] { return create_area_number(l, sector); }, NEW_THEN_REUSED, nullptr},
        {"inside counter", [&] { return create_inside_counter_number(l, circle, counted, 2); }, NEW_THEN_REUSED,
         "relation_number_built_inside_counter"},
        {"inside counter of a repeated point", [&] { return create_inside_counter_number(l, circle, twice, 2); },
         REFUSED, nullptr},
        {"inside counter of an arc", [&] { return create_inside_counter_number(l, arc, counted, 2); }, REFUSED,
         nullptr},
        {"inside counter of a polygon", [&] { return create_inside_counter_number(l, polygon, counted, 2); },
         NEW_THEN_REUSED, nullptr},
        {"expression result", [&] { return create_expression_result_number(l, expression, numbers, 1); },
         NEW_THEN_REUSED, "relation_number_built_expression_result"},
        {"expression result without numbers", [&] { return create_expression_result_number(l, expression, nullptr, 0); },
         NEW_THEN_REUSED, nullptr},
        {"expression result, count without numbers",
         [&] { return create_expression_result_number(l, expression, nullptr, 1); }, REFUSED, nullptr},
        {"calculator result", [&] { return create_calculator_result_number(l, numbers, 2, "$a+$b"); },
         NEW_THEN_REUSED, "relation_number_built_calculator_result"},
        {"calculator result without numbers", [&] { return create_calculator_result_number(l, nullptr, 0, "1+2"); },
         ALWAYS_NEW, nullptr},
        {"condition lt", [&] { return create_condition_number(l, n1, n2, "lt"); }, NEW_THEN_REUSED,
         "relation_number_built_condition_result_lt"},
        {"condition of a number with itself", [&] { return create_condition_number(l, n1, n1, "xor"); },
         NEW_THEN_REUSED, "relation_number_built_condition_result_xor"},
        {"condition without operator", [&] { return create_condition_number(l, n1, n2, nullptr); },
         NEW_THEN_REUSED, "relation_number_built_condition_result"},
        {"condition of a point", [&] { return create_condition_number(l, n1, a, "eq"); }, REFUSED, nullptr},
        {"boolean not", [&] { return create_boolean_not_number(l, n1); }, NEW_THEN_REUSED,
         "relation_number_built_boolean_not"},
        {"cardinal of a container", [&] { return create_cardinal_number(l, container); }, NEW_THEN_REUSED,
         "relation_number_built_cardinal"},
        {"cardinal of a group", [&] { return create_cardinal_number(l, group); }, NEW_THEN_REUSED, nullptr},
        {"cardinal of a point", [&] { return create_cardinal_number(l, a); }, REFUSED, nullptr},
        {"container property", [&] { return create_container_property_number(l, container, expression); },
         NEW_THEN_REUSED, "relation_number_built_container_property"},
        {"question result", [&] { return create_mcq_result_number(l, question); }, NEW_THEN_REUSED,
         "relation_number_built_mcq_result"},
        {"slider value", [&] { return create_slider_value_number(l, slider); }, NEW_THEN_REUSED,
         "relation_number_built_slider_value"},
        {"slider value of a number", [&] { return create_slider_value_number(l, n1); }, REFUSED, nullptr},
        {"copy of a number", [&] { return create_number_copy(l, n1); }, ALWAYS_NEW,
         "relation_number_built_copy_of_number"},
        {"copy of a text zone", [&] { return create_number_copy(l, zone); }, ALWAYS_NEW, nullptr},
        {"copy of a point", [&] { return create_number_copy(l, a); }, REFUSED, nullptr},
    };
    // All cases share one list, so a later case can meet numbers that an earlier case made.
    // expect_builder_calls judges each case on its own calls.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *made = nullptr;
        // made receives the object the builder returned, and it stays null for a refused case.
        expect_builder_calls(list, k.builder, k.expectation, &made);
        // The key is compared only when one is expected and a number was made. get_relation_key
        // returns a new block, which release_block frees after the compare.
        if (k.key && made) {
            char *key = get_relation_key(made);
            EXPECT_STREQ(k.key, key);
            release_block(key);
        }
    }
}

// Two calls that differ in argument order or operator: one number or two.
TEST_F(NumberBuildersTest, OrderAndOperatorsDecideWhetherTwoCallsAreOneNumber) {
    ObjectList *l = list;
    // With one_number true, the second call must return the first object and add nothing. That
    // holds for an angle read in either direction, eq with swapped numbers, distance with either
    // argument first, and a null operator against an empty one.
    struct Case {
        const char *name;
        std::function<FigureObject *()> first;
        std::function<FigureObject *()> second;
        bool one_number;
    } cases[] = {
        {"angle B, O, A after A, O, B", [&] { return create_three_point_angle_number(l, a, o, b); },
         [&] { return create_three_point_angle_number(l, b, o, a); }, true},
        {"lt with the numbers swapped", [&] { return create_condition_number(l, n1, n2, "lt"); },
         [&] { return create_condition_number(l, n2, n1, "lt"); }, false},
        {"eq with the numbers swapped", [&] { return create_condition_number(l, n1, n2, "eq"); },
         [&] { return create_condition_number(l, n2, n1, "eq"); }, true},
        {"eq then neq", [&] { return create_condition_number(l, n1, n2, "eq"); },
         [&] { return create_condition_number(l, n1, n2, "neq"); }, false},
        {"no operator then an empty one", [&] { return create_condition_number(l, n1, n2, nullptr); },
         [&] { return create_condition_number(l, n1, n2, ""); }, true},
        {"distance P, L then L, P", [&] { return create_distance_number(l, p, line); },
         [&] { return create_distance_number(l, line, p); }, true},
        {"calculator texts differ", [&] { return create_calculator_result_number(l, &n1, 1, "$a*2"); },
         [&] { return create_calculator_result_number(l, &n1, 1, "$a*3"); }, false},
    };
    // The cases share one list. "eq then neq" starts from the same eq number that the swapped-eq
    // case already built.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *first = k.first();
        // The count is read between the calls because the first call may reuse a number from an
        // earlier case. Only the second call decides the expected 0 or 1 added.
        int between = list->count;
        FigureObject *second = k.second();
        // The asserts run after both calls, so a null from either one stops the case before the
        // pointers are compared.
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(k.one_number, first == second);
        EXPECT_EQ(between + (k.one_number ? 0 : 1), list->count);
    }
}

// The numbers of an expression are bound to its variables by name: after
// the text is edited, the same numbers picked for the new variables make a
// number of their own, never the old one that binds them otherwise.
TEST_F(NumberBuildersTest, AnEditedExpressionBindsTheSameNumbersAfresh) {
    // value is the result after the edit with n1 = 1 picked first and n2 = 2 second. For b-a the
    // test expects n1 on b and n2 on a, giving 1 - 2 = -1. The last row keeps the names p and q,
    // so the old number must come back.
    const struct {
        const char *first, *edited;
        bool one_number;
        double value;  // of the number built after the edit, n1 then n2 picked
    } rows[] = {
        {"a-b", "b-a", false, 1 - 2},
        {"c-d", "u-v", false, 1 - 2},
        {"p-q", "p-q+0", true, 1 - 2},
    };
    FigureObject *numbers[2] = {n1, n2};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edited);
        // Each row makes its own expression, so a number built in one row cannot be reused by
        // another.
        FigureObject *formula = create_expression(list, row.first);
        ASSERT_NE(nullptr, formula);
        FigureObject *before = create_expression_result_number(list, formula, numbers, 2);
        ASSERT_NE(nullptr, before);
        ASSERT_EQ(1, change_expression_text(formula, row.edited));
        // The edited formula must evaluate before the same numbers are picked again for its new
        // variables.
        ASSERT_EQ(1, evaluate_object(formula));
        FigureObject *after = create_expression_result_number(list, formula, numbers, 2);
        ASSERT_NE(nullptr, after);
        EXPECT_EQ(row.one_number, before == after);
        // Only read_defined_number's result is checked. It must report a defined value once after
        // has been evaluated.
        evaluate_object(after);
        NumberValue value;
        ASSERT_EQ(1, read_defined_number(after, &value));
        EXPECT_EQ(row.value, value.value);
    }
}

TEST_F(NumberBuildersTest, BuiltNumbersStoreTheirOperatorOrText) {
    FigureObject *condition = create_condition_number(list, n1, n2, "gte");
    FigureObject *calculator = create_calculator_result_number(list, nullptr, 0, "2*3");
    // read_number_facet returns the stored operator for the condition and the stored text for the
    // calculator. Each comes as a block that is released after the compare.
    for (auto [number, text] : {std::pair<FigureObject *, const char *>{condition, "gte"}, {calculator, "2*3"}}) {
        SCOPED_TRACE(text);
        char *facet = nullptr;
        ASSERT_EQ(1, read_number_facet(number, &facet));
        EXPECT_STREQ(text, facet);
        release_block(facet);
    }
    // A calculator built from no numbers has no parents, yet it still carries the
    // calculator-result build code.
    EXPECT_EQ(0, calculator->parent_count);
    EXPECT_EQ(BUILD_NUMBER_BUILT_CALCULATOR_RESULT, get_object_build_code(calculator));
    // A free number holds the value as given, its other fields zero.
    NumberValue *value = get_number_data(create_free_number(list, -2.5));
    EXPECT_EQ(-2.5, value->value);
    EXPECT_EQ(NUMBER_DEFINED, value->state);
    EXPECT_EQ(UNIT_CLASS_LENGTH_TIME, value->unit_class);
}

// An allocation failure at any step of any builder: no number, and the list
// and every parent's dependants as before.
TEST_F(NumberBuildersTest, AllocationFailureAtAnyStepLeavesEverythingAsBefore) {
    ObjectList *l = list;
    FigureObject *counted[2] = {a, b};
    FigureObject *numbers[2] = {n1, n2};
    // The list holds only the SetUp objects in this test. The builders cover no parent, one, two
    // and three parents, an array of parents, stored texts and a copy, so failures are tried after
    // some parents may already be linked.
    std::vector<std::pair<const char *, std::function<FigureObject *()>>> builders = {
        {"free number", [&] { return create_free_number(l, 3); }},
        {"symbolic number", [&] { return create_symbolic_number(l, "object_user_change"); }},
        {"x coordinate", [&] { return create_x_coordinate_number(l, p); }},
        {"distance", [&] { return create_distance_number(l, o, p); }},
        {"angle", [&] { return create_three_point_angle_number(l, p, o, b); }},
        {"inside counter", [&] { return create_inside_counter_number(l, circle, counted, 2); }},
        {"expression result", [&] { return create_expression_result_number(l, expression, numbers, 2); }},
        {"calculator result", [&] { return create_calculator_result_number(l, numbers, 2, "$a-$b"); }},
        {"condition", [&] { return create_condition_number(l, n2, n1, "gt"); }},
        {"copy", [&] { return create_number_copy(l, n2); }},
    };
    for (const auto &builder : builders) {
        SCOPED_TRACE(builder.first);
        // expect_clean_allocation_failures runs each builder under injected allocation failures
        // against this list and its parents.
        expect_clean_allocation_failures(list, builder.second);
    }
}

}  // namespace
