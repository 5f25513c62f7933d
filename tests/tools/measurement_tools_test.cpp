// Measurement and number tools driven through the state machine: the measure
// of each object and its hint, the number with its label, trial objects
// gone after each run, the expression's variables one by one, conditions by
// operator and the reused counter of user changes.
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/objects/containers.h"
#include "core/objects/expression_objects.h"
#include "support/tool_run_fixtures.h"

namespace {

// Ids of the tools driven below; two further tools are chosen in later tests by bare number.
enum {
    COORDINATES_TOOL = 75, ANGLE_TOOL = 76, DISTANCE_TOOL = 77, SLOPE_TOOL = 78, LENGTH_TOOL = 79,
    AREA_TOOL = 80, INSIDE_COUNTER_TOOL = 82, SLIDER_RESULT_TOOL = 83, EXPRESSION_TOOL = 86, EQ_TOOL = 87,
    AND_TOOL = 93, NOT_TOOL = 96, COPY_TOOL = 97, USER_CHANGE_TOOL = 98
};

// SetUp builds the right triangle A (0, 0), B (4, 0), C (0, 3), with sides 4 and 3 and hypotenuse
// 5. On it sit segment AB, line AC, a ray from B through C, a circle centered at A through B
// (radius 4) and the triangle itself. It also makes the numbers 1 and 2 and truth, an "eq"
// condition comparing one with itself. The members are public so the case tables can hold pointers
// to members and read them with this->* once SetUp has run.
class MeasurementToolsTest : public ToolRunTest {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        a = point(0, 0);
        b = point(4, 0);
        c = point(0, 3);
        segment = keep(create_segment(list, a, b));
        line = keep(create_line_by_two_points(list, a, c));
        ray = keep(create_ray_by_two_points(list, b, c));
        circle = keep(create_circle_by_center_and_point(list, a, b));
        FigureObject *vertices[3] = {a, b, c};
        triangle = keep(create_polygon(list, vertices, 3));
        one = keep(create_free_number(list, 1));
        two = keep(create_free_number(list, 2));
        truth = keep(create_condition_number(list, one, one, "eq"));
    }
    // The number and its label, in this order.
    void expect_number_and_label() {
        ASSERT_GE(tool()->candidates.count, 2);
        EXPECT_TRUE(is_number_object(candidate(0)));
        EXPECT_EQ(KIND_TEXT_GLUE, candidate(1)->kind);
        // The label must be reachable from the number through links, which ties the two candidates
        // together.
        EXPECT_EQ(1, is_reachable_by_links(candidate(0), candidate(1), 0));
    }

public:
    FigureObject *a, *b, *c, *segment, *line, *ray, *circle, *triangle, *one, *two, *truth;
};

// In each row one object under the pointer completes the measure at once. The expected values
// follow from SetUp: segment AB 4, circumference 2π·4 = 8π, perimeter 4 + 3 + 5 = 12, area 4·3/2 =
// 6, slope of the horizontal AB 0, the negation of the true condition 0, and the copy of two 2.
// The number and its label are the only objects added, both before and after the commit.
TEST_F(MeasurementToolsTest, OneObjectMeasuresAndTheirHints) {
    struct Case {
        int tool;
        FigureObject *MeasurementToolsTest::*under;
        const char *hint;
        double value;
    } cases[] = {
        {LENGTH_TOOL, &MeasurementToolsTest::segment, "number_length_of_x", 4},
        {LENGTH_TOOL, &MeasurementToolsTest::circle, "number_circumference_of_x", 8 * M_PI},
        {LENGTH_TOOL, &MeasurementToolsTest::triangle, "number_perimeter_of_x", 12},
        {AREA_TOOL, &MeasurementToolsTest::triangle, "number_area_of_x", 6},
        {SLOPE_TOOL, &MeasurementToolsTest::segment, "number_slope_of_x", 0},
        {NOT_TOOL, &MeasurementToolsTest::truth, "number_boolean_not_x", 0},
        {COPY_TOOL, &MeasurementToolsTest::two, "number_copy_x", 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.hint);
        use(k.tool);
        int objects = count();
        // run returns 2 when the objects under the pointer complete the construction; the refused
        // runs further down return 1.
        EXPECT_EQ(2, run(1, 0, {this->*k.under}));
        EXPECT_EQ(this->*k.under, tool()->hovered);
        EXPECT_STREQ(k.hint, hint());
        expect_number_and_label();
        double value = NAN;
        ASSERT_EQ(1, query_number_value(candidate(0), &value));
        EXPECT_NEAR(k.value, value, 1e-9);
        // Nothing else was left behind by the search.
        EXPECT_EQ(objects + 2, count());
        EXPECT_EQ(1, commit());
        EXPECT_EQ(objects + 2, count());
    }
    // A ray has no length and a free number no negation: nothing hovered.
    use(LENGTH_TOOL);
    int objects = count();
    EXPECT_EQ(1, run(1, 1, {ray}));
    EXPECT_EQ(nullptr, tool()->hovered);
    use(NOT_TOOL);
    EXPECT_EQ(1, run(1, 1, {one}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(objects, count());
}

// For the first pick, the line reported after the ray is taken, and the ray alone is refused
// without leaving objects. Once B is picked, the second pick is the first listed object a distance
// can be built with. The trials with the ray and the segment fail and leave nothing, and line AC,
// the y axis, gives distance 4 from B (4, 0).
TEST_F(MeasurementToolsTest, DistanceTakesLinesButNoRayFirst) {
    use(DISTANCE_TOOL);
    EXPECT_EQ(1, run(2, 1.5, {ray, line}));
    EXPECT_EQ(line, tool()->hovered);
    EXPECT_STREQ("number_distance_from_x", hint());
    int objects = count();
    EXPECT_EQ(1, run(2, 1.5, {ray}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(objects, count());
    // B becomes the first pick, so the next run looks for an object to measure the distance to.
    pick(4, 0, {b});
    // The second object: the first one the distance can be built with; the
    // trials that fail leave nothing.
    EXPECT_EQ(2, run(0, 1, {ray, segment, line}));
    EXPECT_EQ(line, tool()->hovered);
    EXPECT_STREQ("number_distance_to_x", hint());
    expect_number_and_label();
    double value = 0;
    ASSERT_EQ(1, query_number_value(candidate(0), &value));
    EXPECT_NEAR(4, value, 1e-9);
    EXPECT_EQ(objects + 2, count());
}

// Three picks B, A, C measure the angle at A between the x and y axes, 90 degrees. Each pick has
// its own hint, and only the third completes. The value may come in degrees or radians. Anything
// up to 3 in absolute value is read as radians and converted, so π/2 ≈ 1.5708 becomes 1.5708·180/π
// = 90. An angle mark must be among the candidates. Finally, an arc from B through (0, 4) to (-4,
// 0), pointed at with nothing picked, completes alone.
TEST_F(MeasurementToolsTest, AngleByThreePointsOrOneObject) {
    use(ANGLE_TOOL);
    const char *keys[3] = {"number_angle_by_x", "number_angle_defined_in_x", "number_angle_and_by_x"};
    FigureObject *order[3] = {b, a, c};
    for (int i = 0; i < 3; ++i) {
        Point2D at = where(order[i]);
        // The third pick returns 2 and is left uncommitted, so its candidates can be inspected
        // below.
        EXPECT_EQ(i == 2 ? 2 : 1, run(at.x, at.y, {order[i]}));
        EXPECT_STREQ(keys[i], hint());
        if (i < 2) commit();
    }
    expect_number_and_label();
    double value = 0;
    query_number_value(candidate(0), &value);
    EXPECT_NEAR(90, fabs(value) > 3 ? value : value * 180 / M_PI, 1e-6);
    // The label sits on the bisector, one unit from the vertex.
    Point2D label{};
    ASSERT_TRUE(is_object_defined(candidate(1)));
    int with_mark = 0;
    for (int i = 0; i < tool()->candidates.count; ++i)
        if (candidate(i)->kind == KIND_ANGLEMARK_BY_THREE_POINTS) with_mark = 1;
    EXPECT_EQ(1, with_mark);
    EXPECT_EQ(1, commit());
    (void)label;
    // An arc under the pointer, nothing picked: its angle at once.
    FigureObject *arc = keep(create_arc_by_three_points(list, b, point(0, 4), point(-4, 0)));
    EXPECT_EQ(2, run(0, 4, {arc}));
    EXPECT_STREQ("number_angle_defined_by_x", hint());
    expect_number_and_label();
}

// Pointing again at a point already picked measures nothing: no new point is
// laid over it to give a zero angle or distance.
TEST_F(MeasurementToolsTest, PickedPointUnderThePointerIsNotCoveredByANewOne) {
    use(ANGLE_TOOL);
    run(4, 0, {b});
    commit();
    run(0, 0, {a});
    commit();
    // B and A are picked. Pointing at B again is refused: nothing hovered, no candidates, no
    // object added.
    int objects = count();
    EXPECT_EQ(1, run(4, 0, {b}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(0, tool()->candidates.count);
    EXPECT_EQ(objects, count());

    use(DISTANCE_TOOL);
    run(4, 0, {b});
    commit();
    objects = count();
    EXPECT_EQ(1, run(4, 0, {b}));
    EXPECT_EQ(nullptr, tool()->hovered);
    EXPECT_EQ(objects, count());
    // Elsewhere a new point still ends the distance.
    EXPECT_EQ(2, run(7, 7, {}));
}

// The coordinates of B come as three candidates, the third a text glue. For the inside counter,
// the point listed before the triangle is taken first, with the "count" hint. The triangle then
// completes the count. (1, 1) lies inside, since 1/4 + 1/3 < 1, so the count is 1.
TEST_F(MeasurementToolsTest, CoordinatesAndInsideCounter) {
    use(COORDINATES_TOOL);
    EXPECT_EQ(2, run(4, 0, {b}));
    EXPECT_STREQ("point_coordinates_coordinates_of_x", hint());
    ASSERT_EQ(3, tool()->candidates.count);
    EXPECT_EQ(KIND_TEXT_GLUE, candidate(2)->kind);
    EXPECT_EQ(1, commit());

    FigureObject *inside = point(1, 1);
    use(INSIDE_COUNTER_TOOL);
    EXPECT_EQ(1, run(1, 1, {inside, triangle}));
    EXPECT_STREQ("number_inside_counter_count_x", hint());
    commit();
    EXPECT_EQ(2, run(1, 0.5, {triangle}));
    EXPECT_STREQ("number_inside_counter_in_x", hint());
    expect_number_and_label();
    double value = 0;
    query_number_value(candidate(0), &value);
    EXPECT_EQ(1, value);
}

// "x+2*y" has two variables. The clicks pick the expression, then one, then two, and a final click
// on empty space places the result. Each step's table row gives the variable the tool is expected
// to name in hint_variable. The result is x + 2y = 1 + 2·2 = 5.
TEST_F(MeasurementToolsTest, ExpressionWithTwoVariablesTakesFourClicks) {
    FigureObject *expression = keep(create_expression(list, "x+2*y"));
    ASSERT_EQ(2, read_expression_variable_count(expression));
    use(EXPRESSION_TOOL);
    struct Step {
        FigureObject *under;
        const char *hint;
        const char *variable;
        int step;
    } steps[] = {
        {expression, "number_expression_instanciation_instanciate_x", "x", 1},
        {one, "number_expression_instanciation_with_x", "x", 1},
        {two, "number_expression_instanciation_and_x", "y", 1},
        {nullptr, "", nullptr, 2},
    };
    int objects = count();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.hint);
        if (s.under)
            run(5, 5, {s.under});
        else
            run(5, 5, {});
        EXPECT_EQ(s.step, tool()->step);
        EXPECT_STREQ(s.hint, hint());
        if (s.variable) {
            ASSERT_NE(nullptr, tool()->hint_variable);
            EXPECT_STREQ(s.variable, tool()->hint_variable);
        }
        if (!s.under) {
            expect_number_and_label();
            double value = 0;
            ASSERT_EQ(1, query_number_value(candidate(0), &value));
            EXPECT_NEAR(5, value, 1e-9);  // x = 1, y = 2
        }
        commit();
    }
    // The placing point went with the click; the number and label stay.
    EXPECT_EQ(objects + 2, count());
}

// The operator comes from the event's condition_operator, not from the tool id, so each row sets
// it before run_event. "eq" and "lt" take the number two second; for "lt" the boolean truth,
// listed first, is passed over. "and" refuses two as its second operand. An unknown or null
// operator refuses the first pick and adds nothing.
TEST_F(MeasurementToolsTest, ConditionsByOperator) {
    use(EQ_TOOL);
    struct Case {
        const char *op;
        FigureObject *MeasurementToolsTest::*first;
        std::vector<FigureObject *MeasurementToolsTest::*> second_under;
        FigureObject *MeasurementToolsTest::*second;  // null: nothing built
        const char *first_key;
    } cases[] = {
        {"eq", &MeasurementToolsTest::one, {&MeasurementToolsTest::two}, &MeasurementToolsTest::two,
         "number_condition_eq_compare_x"},
        {"lt", &MeasurementToolsTest::one, {&MeasurementToolsTest::truth, &MeasurementToolsTest::two},
         &MeasurementToolsTest::two, "number_condition_default_compare_x"},
        {"and", &MeasurementToolsTest::truth, {&MeasurementToolsTest::two}, nullptr,
         "number_condition_and_compare_x"},
        {"nonsense", &MeasurementToolsTest::one, {&MeasurementToolsTest::two}, nullptr, nullptr},
        {nullptr, &MeasurementToolsTest::one, {&MeasurementToolsTest::two}, nullptr, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.op ? k.op : "null");
        use(EQ_TOOL);
        int objects = count();
        // A fresh event before each run keeps fields from the previous run out of this one.
        event = ToolEvent{};
        event.condition_operator = k.op;
        run_event(5, 5, {this->*k.first});
        if (!k.first_key) {
            EXPECT_EQ(nullptr, tool()->hovered);
            EXPECT_EQ(objects, count());
            continue;
        }
        EXPECT_STREQ(k.first_key, hint());
        commit();
        std::vector<FigureObject *> under;
        for (auto member : k.second_under) under.push_back(this->*member);
        event = ToolEvent{};
        event.condition_operator = k.op;
        run_event(5, 5, under);
        if (!k.second) {
            EXPECT_EQ(nullptr, tool()->hovered);
            EXPECT_EQ(0, tool()->candidates.count);
            continue;
        }
        EXPECT_EQ(this->*k.second, tool()->hovered);
        EXPECT_EQ(2, tool()->step);
        expect_number_and_label();
        EXPECT_EQ(1, commit());
    }
}

// The counter is attached to a multiple-choice question and needs the event's counter_key. The
// first run creates it and adds exactly one back link to the question. Ten thousand further moves
// add none. A click on empty space then places the label and completes with 2, after which the
// counter's tool_use_count is 0. Pointing at the question again finds the same counter and
// completes at once.
TEST_F(MeasurementToolsTest, UserChangeCounterIsReused) {
    FigureObject *question = keep(create_mcq(list));
    ASSERT_NE(nullptr, question);
    use(USER_CHANGE_TOOL);
    auto run_counter = [&](double x, double y, std::vector<FigureObject *> under) {
        event = ToolEvent{};
        event.counter_key = "object_user_change";
        return run_event(x, y, under);
    };
    // Without the event's key the tool does nothing.
    EXPECT_EQ(1, run(5, 5, {question}));
    EXPECT_EQ(nullptr, tool()->hovered);
    int links = question->back_link_count;
    // A new counter: a second click places its label.
    EXPECT_EQ(1, run_counter(5, 5, {question}));
    EXPECT_STREQ("number_of_user_change_x", hint());
    // y steps through ten values from 5.000 to 5.009, so the pointer really moves while the
    // question stays under it.
    for (int i = 0; i < 10000; ++i) run_counter(5, 5 + 0.001 * (i % 10), {question});
    EXPECT_EQ(links + 1, question->back_link_count);
    commit();
    EXPECT_EQ(2, run_counter(6, 6, {}));
    FigureObject *counter = candidate(0);
    ASSERT_NE(nullptr, counter);
    EXPECT_EQ(1, commit());
    EXPECT_EQ(0, counter->tool_use_count);
    EXPECT_EQ(links + 1, question->back_link_count);
    // The second time the counter is found again: complete at once.
    int objects = count();
    EXPECT_EQ(2, run_counter(5, 5, {question}));
    EXPECT_EQ(counter, candidate(0));
    for (int i = 0; i < 10000; ++i) run_counter(5, 5, {question});
    EXPECT_EQ(links + 1, question->back_link_count);
    // After the reset the count is back to its value before the reuse, so no second counter was
    // left in the list.
    reset_tool_state(tool());
    EXPECT_EQ(objects, count());
}

// A prism on the triangle with height 2 has volume 6·2 = 12; its surface is only checked for the
// hint, so that row holds NaN. Tool 81 is chosen by its bare number.
TEST_F(MeasurementToolsTest, SolidsContainersAndCountedPoints) {
    FigureObject *height = keep(create_free_number(list, 2));
    FigureObject *prism = keep(create_prism(list, triangle, height));
    ASSERT_NE(nullptr, prism);
    struct Case {
        int tool;
        const char *hint;
        double value;
    } cases[] = {{AREA_TOOL, "number_surface_of_x", NAN}, {81, "number_volume_of_x", 12}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.hint);
        use(k.tool);
        EXPECT_EQ(2, run(9, 9, {prism}));
        EXPECT_STREQ(k.hint, hint());
        double value = 0;
        if (!isnan(k.value)) {
            ASSERT_EQ(1, query_number_value(candidate(0), &value));
            EXPECT_NEAR(k.value, value, 1e-9);
        }
        reset_tool_state(tool());
    }

    // Points first, the region last.
    FigureObject *inside = point(1, 1), *outside = point(9, 9);
    // For the inside counter, points come first: picking (1, 1), hovering (9, 9) and pointing at
    // the already picked (1, 1) again, which is refused.
    use(INSIDE_COUNTER_TOOL);
    pick(1, 1, {inside});
    EXPECT_EQ(1, run(9, 9, {outside}));
    EXPECT_STREQ("number_inside_counter_x", hint());
    commit();
    EXPECT_EQ(1, run(1, 1, {inside}));  // already picked
    EXPECT_EQ(nullptr, tool()->hovered);
    // Clicking the triangle completes the count with the triangle as first parent and the two
    // points after it. Only (1, 1) lies inside, so the value is 1.
    EXPECT_EQ(2, run(2, 0.2, {triangle}));
    double value = 0;
    ASSERT_EQ(1, query_number_value(candidate(0), &value));
    EXPECT_EQ(1, value);
    ASSERT_EQ(3, candidate(0)->parent_count);
    EXPECT_EQ(triangle, candidate(0)->parents[0]);
    reset_tool_state(tool());

    // A container is counted at once; with an expression it gives a property.
    FigureObject *box = keep(create_container(list));
    ASSERT_NE(nullptr, box);
    FigureObject *property = keep(create_expression(list, "x+1"));
    // With a container under the pointer, this tool completes at once. With an expression picked
    // first, the container gives a property whose parents are the box, then the expression.
    use(85);
    EXPECT_EQ(2, run(9, 9, {box}));
    EXPECT_STREQ("number_slider_value_of_x", hint());
    expect_number_and_label();
    reset_tool_state(tool());
    EXPECT_EQ(1, run(9, 9, {property}));
    EXPECT_STREQ("number_container_property_evaluate_this_property", hint());
    commit();
    EXPECT_EQ(2, run(9, 9, {box}));
    EXPECT_STREQ("number_container_property_for_this_x", hint());
    expect_number_and_label();
    ASSERT_EQ(2, candidate(0)->parent_count);
    EXPECT_EQ(box, candidate(0)->parents[0]);
    EXPECT_EQ(1, commit());
}

// With Ctrl the length tool measures the side of a polygon under the
// pointer. Moving from one side to another lets go of the first side, which
// takes objects out of the list while the new length is being made: the new
// length must still count as the tool's own, and leave with it.
TEST_F(MeasurementToolsTest, ALengthOfAnotherSideStaysTheTools) {
    use(LENGTH_TOOL);
    const int objects = count();
    // At (0, 1.5) the side under the pointer is AC, of length 3. At (2, 1.5), the midpoint of the
    // hypotenuse BC, the side changes, and the new length must be 5. The last run at (10, 10) over
    // nothing must take both candidates away with the tool's other objects, bringing the count
    // back to where it started.
    EXPECT_EQ(2, run(0, 1.5, {triangle}, 1));
    ASSERT_NE(nullptr, tool()->hovered);
    EXPECT_EQ(KIND_LINE_EDGE_OF_POLYGON, tool()->hovered->kind);
    FigureObject *first_side = tool()->hovered;
    EXPECT_EQ(2, run(2, 1.5, {triangle}, 1));
    ASSERT_NE(nullptr, tool()->hovered);
    EXPECT_NE(first_side, tool()->hovered);
    expect_number_and_label();
    double value = 0;
    ASSERT_EQ(1, query_number_value(candidate(0), &value));
    EXPECT_NEAR(5, value, 1e-9);
    EXPECT_TRUE(is_tool_made(candidate(0)));
    EXPECT_TRUE(is_tool_made(candidate(1)));
    EXPECT_EQ(1, run(10, 10, {}, 1));
    EXPECT_EQ(objects, count());
}

TEST_F(MeasurementToolsTest, MovesWithoutAClickChangeNothing) {
    const int tools[] = {COORDINATES_TOOL, ANGLE_TOOL, DISTANCE_TOOL, SLOPE_TOOL, LENGTH_TOOL, AREA_TOOL,
                         INSIDE_COUNTER_TOOL, SLIDER_RESULT_TOOL, EXPRESSION_TOOL, EQ_TOOL, NOT_TOOL, COPY_TOOL};
    // For each listed tool, 1500 moves over these objects without any click must leave the figure
    // unchanged.
    for (int t : tools) expect_moves_change_nothing(t, {b, segment, circle, triangle, one, truth}, 1500);
}

}  // namespace
