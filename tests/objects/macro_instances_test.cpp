// Macro definitions and instances end to end: definitions refused as the
// rules say, midpoint and circle-through-point macros applied and dragged,
// reachability over a long chain, the nesting cap, and private objects that
// never join the figure.
#include "core/document/figure_text_reader.h"
#include "core/document/view_text.h"
#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/objects/traces.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/macro_instances.h"
#include "core/objects/macro_objects.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"
#include "tests/support/figure_fixture.h"
#include "tests/support/written_figure.h"

#include <gtest/gtest.h>
#include <math.h>
#include <set>
#include <string.h>
#include <vector>

namespace {

struct MacroInstancesTest : ::testing::Test {
    Figure *figure = nullptr;
    ObjectList *list = nullptr;
    void SetUp() override {
        figure = create_figure();
        list = figure->objects;
    }
    void TearDown() override { free_figure(&figure); }

    FigureObject *bare_macro() {
        return create_figure_object(list, KIND_MACRO, sizeof(FigureObject) + sizeof(MacroData), 0, nullptr);
    }
    static Point2D at(FigureObject *point) {
        evaluate_object(point);
        Point2D *p = get_point_coords(point);
        return p ? *p : Point2D{NAN, NAN};
    }
    static void move(FigureObject *point, double x, double y) {
        Point2D to = {x, y};
        place_free_point(point, &to);
        invalidate_dependants(point);
    }
};

int is_empty(const MacroData *data) {
    return !data->text && !data->initial_ids && !data->final_ids && !data->objects && data->initial_count == 0 &&
           data->final_count == 0;
}

TEST_F(MacroInstancesTest, DefinitionsRefusedLeaveTheMacroEmpty) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *m = create_midpoint(list, a, b);
    // Finals that no instance kind stands for: no application could make them.
    FigureObject *box = create_container(list), *question = create_mcq(list);
    FigureObject *expression = create_expression(list, "x+1");
    ASSERT_TRUE(box && question && expression);
    struct Case {
        const char *name;
        std::vector<FigureObject *> initials, finals;
    } cases[] = {
        {"same object initial and final", {a, m}, {m}},
        {"repeated initial", {a, a}, {m}},
        {"repeated final", {a, b}, {m, m}},
        {"missing final", {a, b}, {nullptr}},
        {"a container among the finals", {a, b}, {m, box}},
        {"a question among the finals", {a, b}, {question, m}},
        {"an expression among the finals", {a, b}, {m, expression}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *macro = bare_macro();
        EXPECT_EQ(0, define_macro_from_objects((int)c.initials.size(), macro, list, c.initials.data(),
                                               (int)c.finals.size(), c.finals.data()));
        EXPECT_TRUE(is_empty(get_macro_data(macro)));
    }
    // A macro already defined is not defined again over its old text.
    FigureObject *initials[2] = {a, b};
    FigureObject *macro = bare_macro();
    ASSERT_EQ(1, define_macro_from_objects(2, macro, list, initials, 1, &m));
    EXPECT_EQ(0, define_macro_from_objects(2, macro, list, initials, 1, &m));
    EXPECT_TRUE(is_empty(get_macro_data(macro)));
    for (FigureObject *o = list->first; o; o = o->next) EXPECT_FALSE(is_macro_flagged(o));
}

TEST_F(MacroInstancesTest, MidpointMacroAppliedThenDragged) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *initials[2] = {a, b};
    FigureObject *m = create_midpoint(list, a, b);
    FigureObject *macro = create_macro(list, initials, 2, &m, 1);
    ASSERT_NE(nullptr, macro);
    FigureObject *p = create_free_point(list, 0, 0), *q = create_free_point(list, 4, 2);
    FigureObject *parents[3] = {macro, p, q};
    const int before = list->count;
    FigureObject *instance = create_macro_instance(list, 3, parents, 0);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(KIND_MACRO_INSTANCE_POINT, instance->kind);
    EXPECT_EQ(before + 1, list->count);
    struct Step {
        double x, y;
        Point2D expected;
    } steps[] = {{0, 0, {2, 1}}, {2, 2, {3, 2}}, {-4, -2, {0, 0}}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.x);
        move(p, s.x, s.y);
        ASSERT_EQ(1, evaluate_object(instance));
        ASSERT_TRUE(instance->defined);
        EXPECT_NEAR(s.expected.x, at(instance).x, 1e-12);
        EXPECT_NEAR(s.expected.y, at(instance).y, 1e-12);
        // The private initial follows the copied position.
        Point2D *initial = get_point_coords(get_macro_initial_object(macro, 0));
        EXPECT_EQ(s.x, initial->x);
        EXPECT_EQ(s.y, initial->y);
    }
    // The private objects never joined the figure.
    EXPECT_EQ(before + 1, list->count);
    EXPECT_EQ(nullptr, get_macro_data(macro)->objects->owner);
    // Picked like any point through its row.
    double distance = -1;
    Point2D near = {0, 3};
    ASSERT_EQ(1, get_kind_row(instance->kind)->distance(instance, &near, &distance));
    EXPECT_NEAR(3, distance, 1e-12);
}

TEST_F(MacroInstancesTest, CircleThroughPointMacroAppliedThenDragged) {
    FigureObject *c = create_free_point(list, 0, 0), *x = create_free_point(list, 1, 0);
    FigureObject *circle = create_circle_by_center_and_point(list, c, x);
    FigureObject *initials[2] = {c, x};
    FigureObject *macro = create_macro(list, initials, 2, &circle, 1);
    ASSERT_NE(nullptr, macro);
    FigureObject *p = create_free_point(list, 5, 5), *q = create_free_point(list, 8, 9);
    FigureObject *parents[3] = {macro, p, q};
    FigureObject *instance = create_macro_instance(list, 3, parents, 0);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(KIND_MACRO_INSTANCE_CIRCLE, instance->kind);
    ASSERT_EQ(1, evaluate_object(instance));
    EXPECT_NEAR(5, get_circle_data(instance)->radius, 1e-12);
    move(q, 5, 7);
    ASSERT_EQ(1, evaluate_object(instance));
    const CircleData *drawn = get_circle_data(instance);
    EXPECT_NEAR(2, drawn->radius, 1e-12);
    EXPECT_NEAR(5, drawn->centre.x, 1e-12);
    // Drawn and picked by the circle's functions.
    const KindRow *row = get_kind_row(instance->kind);
    double distance = -1;
    Point2D outside = {5, 10};
    ASSERT_EQ(1, row->distance(instance, &outside, &distance));
    EXPECT_NEAR(3, distance, 1e-12);
    Box2D view = {0, 0, 10, 10};
    EXPECT_EQ(1, row->meets_rect == meets_rect_through_clip ? row->clip(instance, &view, nullptr)
                                                              : row->meets_rect(instance, &view));
    // An input of the wrong family is refused: a circle where a point goes.
    FigureObject *wrong[3] = {macro, circle, q};
    EXPECT_EQ(0, check_macro_instance_parents(wrong, 3));
    EXPECT_EQ(1, check_macro_output_kind(macro, p, 0));
    EXPECT_EQ(0, check_macro_output_kind(macro, circle, 0));
    // An undefined input leaves the instance undefined.
    FigureObject *far = create_free_point(list, 5, 5);
    FigureObject *same[3] = {macro, p, far};
    FigureObject *degenerate = create_macro_instance(list, 3, same, 0);
    if (degenerate) {
        evaluate_object(degenerate);
        EXPECT_NEAR(0, get_circle_data(degenerate)->radius, 1e-12);
    }
}

// A point given as an input keeps its input when another input is built on
// it (the point A and the line or segment AB), whatever the order the author
// picked them in: the other input's copy does not push the point to that
// input's own first point.
TEST_F(MacroInstancesTest, AnInitialPointUnderAnotherInitialKeepsItsOwnInput) {
    struct Case {
        const char *name;
        int segment;       // the other input: 0 the line AB, 1 the segment AB
        int point_first;   // the point is the first input
    } cases[] = {
        {"point A, then line AB", 0, 1},
        {"line AB, then point A", 0, 0},
        {"point A, then segment AB", 1, 1},
        {"segment AB, then point A", 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        free_figure(&figure);
        SetUp();
        // The definition: the perpendicular to AB at A.
        FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 4, 1);
        FigureObject *ab = k.segment ? create_segment(list, a, b) : create_line_by_two_points(list, a, b);
        FigureObject *perpendicular = create_perpendicular_line(list, ab, a);
        ASSERT_TRUE(ab && perpendicular);
        FigureObject *initials[2] = {k.point_first ? a : ab, k.point_first ? ab : a};
        FigureObject *macro = create_macro(list, initials, 2, &perpendicular, 1);
        ASSERT_NE(nullptr, macro);
        // Applied to P = (10, 0) and the horizontal QR at y = 5: the
        // perpendicular to QR through P is the vertical x = 10.
        FigureObject *p = create_free_point(list, 10, 0);
        FigureObject *q = create_free_point(list, 20, 5), *r = create_free_point(list, 21, 5);
        FigureObject *qr = k.segment ? create_segment(list, q, r) : create_line_by_two_points(list, q, r);
        FigureObject *parents[3] = {macro, k.point_first ? p : qr, k.point_first ? qr : p};
        FigureObject *instance = create_macro_instance(list, 3, parents, 0);
        ASSERT_NE(nullptr, instance);
        ASSERT_EQ(1, evaluate_object(instance));
        const LineData *line = get_line_data(instance);
        ASSERT_NE(nullptr, line);
        EXPECT_NEAR(10, line->first.x, 1e-9);
        EXPECT_NEAR(10, line->second.x, 1e-9);
        EXPECT_GT(fabs(line->second.y - line->first.y), 1e-9);
        // The author's point moved to P, not to Q.
        Point2D *initial = get_point_coords(get_macro_initial_object(macro, k.point_first ? 0 : 1));
        EXPECT_EQ(10, initial->x);
        EXPECT_EQ(0, initial->y);
    }
}

// A segment as the input, and finals built on its end points rather than on
// the segment itself (the equilateral triangle on a segment): the segment is
// still written, and each instance follows the end points of its own input,
// also after the figure is read back.
TEST_F(MacroInstancesTest, FinalsOnTheEndPointsOfAnInputSegment) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *ab = create_segment(list, a, b);
    FigureObject *around_a = create_circle_by_center_and_point(list, a, b);
    FigureObject *around_b = create_circle_by_center_and_point(list, b, a);
    FigureObject *apex = create_intersection_point_at_index(list, around_a, around_b, 0);
    ASSERT_TRUE(ab && apex);
    FigureObject *finals[2] = {around_a, apex};
    FigureObject *macro = create_macro(list, &ab, 1, finals, 2);
    ASSERT_NE(nullptr, macro);
    // The same construction on PQ and on RS, beside the instances.
    struct Input {
        Point2D p, q;
    } inputs[] = {{{10, 0}, {14, 0}}, {{-3, 5}, {-3, 1}}};
    std::vector<FigureObject *> circles, apexes, expected;
    for (const Input &in : inputs) {
        FigureObject *p = create_free_point(list, in.p.x, in.p.y), *q = create_free_point(list, in.q.x, in.q.y);
        FigureObject *pq = create_segment(list, p, q);
        FigureObject *parents[2] = {macro, pq};
        circles.push_back(create_macro_instance(list, 2, parents, 0));
        apexes.push_back(create_macro_instance(list, 2, parents, 1));
        ASSERT_TRUE(circles.back() && apexes.back());
        FigureObject *around_p = create_circle_by_center_and_point(list, p, q);
        FigureObject *around_q = create_circle_by_center_and_point(list, q, p);
        expected.push_back(create_intersection_point_at_index(list, around_p, around_q, 0));
    }
    char *text = nullptr;
    int length = 0;
    ASSERT_EQ(1, write_figure_buffer(figure, nullptr, &length, &text));
    Figure *copy = create_figure();
    ASSERT_EQ(1, read_figure_buffer(text, length, copy, nullptr));
    release_block(text);
    for (Figure *f : {figure, copy}) {
        SCOPED_TRACE(f == figure ? "built" : "read back");
        evaluate_all_objects(f->objects, nullptr);
        std::vector<FigureObject *> found[3];
        for (FigureObject *o = f->objects->first; o; o = o->next) {
            if (o->kind == KIND_MACRO_INSTANCE_CIRCLE) found[0].push_back(o);
            if (o->kind == KIND_MACRO_INSTANCE_POINT) found[1].push_back(o);
            if (o->kind == KIND_POINT_INTERS) found[2].push_back(o);
        }
        ASSERT_EQ(2u, found[0].size());
        ASSERT_EQ(2u, found[1].size());
        ASSERT_EQ(3u, found[2].size());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(found[0][i]->defined && found[1][i]->defined);
            const CircleData *circle = get_circle_data(found[0][i]);
            EXPECT_NEAR(inputs[i].p.x, circle->centre.x, 1e-12);
            EXPECT_NEAR(inputs[i].p.y, circle->centre.y, 1e-12);
            EXPECT_NEAR(4, circle->radius, 1e-12);
            // The apex is the third vertex of the equilateral triangle on PQ.
            Point2D apex_at = at(found[1][i]), reference = at(found[2][i + 1]);
            EXPECT_NEAR(reference.x, apex_at.x, 1e-9);
            EXPECT_NEAR(reference.y, apex_at.y, 1e-9);
            const double mx = (inputs[i].p.x + inputs[i].q.x) / 2, my = (inputs[i].p.y + inputs[i].q.y) / 2;
            EXPECT_NEAR(2 * sqrt(3.0), hypot(apex_at.x - mx, apex_at.y - my), 1e-9);
        }
    }
    free_figure(&copy);
    // A number measured on A and B moves no point when it is given: outputs
    // on A and B would stay where they are, and no macro is made of them.
    FigureObject *measured = create_distance_number(list, a, b);
    ASSERT_NE(nullptr, measured);
    const int count = list->count;
    EXPECT_EQ(nullptr, create_macro(list, &measured, 1, &around_a, 1));
    EXPECT_EQ(count, list->count);
}

// A macro defined on a quadrilateral and applied to a triangle: its fourth
// vertex has no place in the input, so what stands on it is undefined rather
// than left at the definition's own place; what stands on the polygon itself
// is computed, and a quadrilateral applied between gets its fourth vertex.
TEST_F(MacroInstancesTest, APolygonInputWithFewerVerticesThanTheDefinition) {
    FigureObject *corners[4] = {create_free_point(list, 0, 0), create_free_point(list, 4, 0),
                                create_free_point(list, 4, 4), create_free_point(list, 0, 4)};
    FigureObject *quadrilateral = create_polygon(list, corners, 4);
    FigureObject *fourth = create_polygon_vertex(list, quadrilateral, 3);
    FigureObject *first_edge_middle = create_segment_midpoint(list, create_polygon_edge(list, quadrilateral, 0));
    ASSERT_TRUE(fourth && first_edge_middle);
    FigureObject *finals[2] = {fourth, first_edge_middle};
    FigureObject *macro = create_macro(list, &quadrilateral, 1, finals, 2);
    ASSERT_NE(nullptr, macro);
    FigureObject *t[3] = {create_free_point(list, 10, 0), create_free_point(list, 16, 0), create_free_point(list, 12, 5)};
    FigureObject *q[4] = {create_free_point(list, 20, 0), create_free_point(list, 22, 0),
                          create_free_point(list, 23, 3), create_free_point(list, 19, 2)};
    FigureObject *triangle = create_polygon(list, t, 3), *other = create_polygon(list, q, 4);
    FigureObject *on_triangle[2] = {macro, triangle}, *on_other[2] = {macro, other};
    FigureObject *triangle_fourth = create_macro_instance(list, 2, on_triangle, 0);
    FigureObject *triangle_middle = create_macro_instance(list, 2, on_triangle, 1);
    FigureObject *other_fourth = create_macro_instance(list, 2, on_other, 0);
    ASSERT_TRUE(triangle_fourth && triangle_middle && other_fourth);
    // Each evaluated after the other, twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (FigureObject *o : {triangle_fourth, triangle_middle, other_fourth}) o->evaluated = 0;
        ASSERT_EQ(1, evaluate_object(triangle_fourth));
        EXPECT_FALSE(triangle_fourth->defined);
        ASSERT_EQ(1, evaluate_object(triangle_middle));
        ASSERT_TRUE(triangle_middle->defined);
        EXPECT_NEAR(13, at(triangle_middle).x, 1e-12);
        EXPECT_NEAR(0, at(triangle_middle).y, 1e-12);
        ASSERT_EQ(1, evaluate_object(other_fourth));
        ASSERT_TRUE(other_fourth->defined);
        EXPECT_EQ(19, at(other_fourth).x);
        EXPECT_EQ(2, at(other_fourth).y);
    }
}

// A number measured on the inputs is an output like any other: alone, or
// beside a point that brings the inputs along, it is measured again on each
// instance's inputs, never kept as the value it had in the definition.
TEST_F(MacroInstancesTest, ANumberMeasuredOnTheInputsIsMeasuredOnEachInstance) {
    for (int with_midpoint = 0; with_midpoint < 2; ++with_midpoint) {
        SCOPED_TRACE(with_midpoint ? "distance and midpoint" : "distance alone");
        free_figure(&figure);
        SetUp();
        FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 3, 4);
        FigureObject *distance = create_distance_number(list, a, b);
        FigureObject *midpoint = create_midpoint(list, a, b);
        FigureObject *initials[2] = {a, b}, *finals[2] = {distance, midpoint};
        FigureObject *macro = create_macro(list, initials, 2, finals, 1 + with_midpoint);
        ASSERT_NE(nullptr, macro);
        FigureObject *p = create_free_point(list, 10, 0), *q = create_free_point(list, 10, 1);
        FigureObject *parents[3] = {macro, p, q};
        FigureObject *instance = create_macro_instance(list, 3, parents, 0);
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(KIND_MACRO_INSTANCE_NUMBER, instance->kind);
        ASSERT_EQ(1, evaluate_object(instance));
        ASSERT_TRUE(instance->defined);
        EXPECT_NEAR(1, get_number_data(instance)->value, 1e-12);
        move(q, 16, 8);
        ASSERT_EQ(1, evaluate_object(instance));
        EXPECT_NEAR(10, get_number_data(instance)->value, 1e-12);
    }
}

// An expression is an input like a number: each instance computes its own
// input's formula, evaluated in turn with another instance's between.
TEST_F(MacroInstancesTest, AnExpressionGivenAsAnInputIsTheInstancesOwn) {
    FigureObject *square = create_expression(list, "x^2"), *three = create_free_number(list, 3);
    FigureObject *result = create_expression_result_number(list, square, &three, 1);
    ASSERT_TRUE(square && three && result);
    FigureObject *initials[2] = {square, three};
    FigureObject *macro = create_macro(list, initials, 2, &result, 1);
    ASSERT_NE(nullptr, macro);
    struct Input {
        const char *formula;
        double x, expected;
    } inputs[] = {{"x+1", 5, 6}, {"2*x", 4, 8}};
    std::vector<FigureObject *> instances;
    for (const Input &in : inputs) {
        FigureObject *parents[3] = {macro, create_expression(list, in.formula), create_free_number(list, in.x)};
        ASSERT_TRUE(parents[1] && parents[2]);
        instances.push_back(create_macro_instance(list, 3, parents, 0));
        ASSERT_NE(nullptr, instances.back());
    }
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < instances.size(); ++i) {
            SCOPED_TRACE(inputs[i].formula);
            instances[i]->evaluated = 0;
            ASSERT_EQ(1, evaluate_object(instances[i]));
            ASSERT_TRUE(instances[i]->defined);
            EXPECT_NEAR(inputs[i].expected, get_number_data(instances[i])->value, 1e-12);
        }
}

TEST_F(MacroInstancesTest, EqualTextsAndIdsCompareEqual) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *m = create_midpoint(list, a, b);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *initials[2] = {a, b};
    FigureObject *finals[2] = {m, line};
    FigureObject *first = bare_macro(), *second = bare_macro();
    ASSERT_EQ(1, define_macro_from_objects(2, first, list, initials, 2, finals));
    ASSERT_EQ(1, define_macro_from_objects(2, second, list, initials, 2, finals));
    EXPECT_EQ(1, compare_macros(first, second));
    MacroData *data = get_macro_data(second);
    int swapped = data->final_ids[0];
    data->final_ids[0] = data->final_ids[1];
    data->final_ids[1] = swapped;
    EXPECT_EQ(0, compare_macros(first, second));
    ASSERT_EQ(1, evaluate_macro(get_macro_data(first)));
    EXPECT_EQ(1, check_macro_lists(get_macro_data(first), 1));
}

TEST_F(MacroInstancesTest, ReachabilityOverALongChainWithoutRecursion) {
    const int length = 100000;
    FigureObject *start = create_free_point(list, 0, 0);
    FigureObject *last = start;
    for (int i = 0; i < length; ++i)
        last = create_figure_object(list, KIND_POINT_BUILT, sizeof(FigureObject) + 64, 1, &last);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(1, check_macro_reachability(list, 1, &start, 1, &last));
    int flagged = 0;
    for (FigureObject *o = list->first; o; o = o->next) flagged += is_macro_flagged(o);
    EXPECT_EQ(length + 1, flagged);
    clear_macro_flags(list);
    EXPECT_EQ(1, flag_macro_reachable(last, 1, &start));
    EXPECT_EQ(-1, flag_macro_reachable(nullptr, 1, &start));
    EXPECT_EQ(-1, check_macro_reachability(list, 0, &start, 1, &last));
}

// Each level is a macro over an instance of the level below; the figure that
// holds them is read one level deeper than its deepest macro.
TEST_F(MacroInstancesTest, FifteenNestedMacrosReadBackAndASixteenthIsRefused) {
    FigureObject *anchor = create_free_point(list, 10, 0);
    FigureObject *input = create_free_point(list, 0, 0);
    FigureObject *output = create_midpoint(list, input, anchor);
    FigureObject *macro = nullptr;
    for (int level = 1; level <= MACRO_MAX_NESTING; ++level) {
        SCOPED_TRACE(level);
        macro = create_macro(list, &input, 1, &output, 1);
        ASSERT_NE(nullptr, macro);
        EXPECT_EQ(level, get_macro_nesting_level(macro));
        input = create_free_point(list, level, 1);
        FigureObject *parents[2] = {macro, input};
        output = create_macro_instance(list, 2, parents, 0);
        ASSERT_NE(nullptr, output);
        ASSERT_EQ(1, evaluate_object(output));
        EXPECT_TRUE(output->defined);
    }
    // Every level halves the way to the anchor from its own input.
    EXPECT_NEAR(MACRO_MAX_NESTING + (10.0 - MACRO_MAX_NESTING) / 2, at(output).x, 1e-9);
    const int count = list->count;
    EXPECT_EQ(nullptr, create_macro(list, &input, 1, &output, 1));
    EXPECT_EQ(count, list->count);

    char *text = nullptr;
    int length = 0;
    ASSERT_EQ(1, write_figure_buffer(figure, nullptr, &length, &text));
    Figure *copy = create_figure();
    EXPECT_EQ(1, read_figure_buffer(text, length, copy, nullptr));
    EXPECT_EQ(list->count, copy->objects->count);
    release_block(text);
    free_figure(&copy);
}

// The stamps of a point trace, oldest first.
std::vector<Point2D> stamps_of(FigureObject *trace) {
    std::vector<Point2D> out;
    const TraceData *data = get_trace_data(trace);
    if (!data || !data->stamps) return out;
    for (int pass = 0; pass < 2; ++pass) {
        int from = pass == 0 ? data->next_index : 0, to = pass == 0 ? data->ring_size : data->next_index;
        for (int i = from; i < to && data->stamps[i]; ++i) out.push_back(*static_cast<Point2D *>(data->stamps[i]));
    }
    return out;
}

// A macro from two points to the label glued on their segment and a trace of
// their midpoint: each instance follows its inputs like the same objects
// built in the figure, and each trace instance keeps its own stamps although
// the macro has one private trace.
TEST_F(MacroInstancesTest, LabelAndTraceMacroAppliedDraggedCopiedAndPicked) {
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *label = create_glued_text(list, &segment, 1);
    ASSERT_NE(nullptr, label);
    TextData *text = get_text_data(label);
    ASSERT_EQ(1, store_string_copy("<p>M</p>", &text->markup));
    text->width = 1;
    text->height = 0.5;
    FigureObject *midpoint = create_midpoint(list, a, b);
    FigureObject *trace = create_trace(list, midpoint, nullptr);
    ASSERT_EQ(1, change_trace_length(trace, 3));
    FigureObject *initials[2] = {a, b}, *finals[2] = {label, trace};
    FigureObject *macro = create_macro(list, initials, 2, finals, 2);
    ASSERT_NE(nullptr, macro);

    FigureObject *p = create_free_point(list, 1, 1), *q = create_free_point(list, 5, 1);
    FigureObject *parents[3] = {macro, p, q};
    FigureObject *text_instance = create_macro_instance(list, 3, parents, 0);
    FigureObject *trace_instance = create_macro_instance(list, 3, parents, 1);
    FigureObject *r = create_free_point(list, -3, -3), *s = create_free_point(list, -1, -3);
    FigureObject *other_parents[3] = {macro, r, s};
    FigureObject *other_trace = create_macro_instance(list, 3, other_parents, 1);
    ASSERT_NE(nullptr, text_instance);
    ASSERT_NE(nullptr, trace_instance);
    ASSERT_NE(nullptr, other_trace);
    EXPECT_EQ(KIND_MACRO_INSTANCE_TEXT, text_instance->kind);
    EXPECT_EQ(KIND_MACRO_INSTANCE_TRACE, trace_instance->kind);
    // The same label built in the figure on the instance's inputs.
    FigureObject *reference_segment = create_segment(list, p, q);
    FigureObject *reference = create_glued_text(list, &reference_segment, 1);
    ASSERT_NE(nullptr, reference);
    get_text_data(reference)->width = 1;
    get_text_data(reference)->height = 0.5;

    struct Step {
        double x, y;
        Point2D midpoint;
    } steps[] = {{1, 1, {3, 1}}, {3, 3, {4, 2}}, {5, -1, {5, 0}}, {-1, 1, {2, 1}}};
    std::vector<Point2D> expected;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.x);
        move(p, step.x, step.y);
        ASSERT_EQ(1, evaluate_object(text_instance));
        ASSERT_TRUE(text_instance->defined);
        ASSERT_EQ(1, evaluate_object(reference));
        const TextData *shown = get_text_data(text_instance);
        EXPECT_STREQ("<p>M</p>", shown->markup);
        EXPECT_NE(text->markup, shown->markup);
        EXPECT_NEAR(get_text_data(reference)->position.x, shown->position.x, 1e-12);
        EXPECT_NEAR(get_text_data(reference)->position.y, shown->position.y, 1e-12);
        EXPECT_EQ(1, shown->width);
        EXPECT_EQ(0.5, shown->height);
        // The other trace instance records between: its stamps stay its own.
        ASSERT_EQ(1, evaluate_object(trace_instance));
        ASSERT_TRUE(trace_instance->defined);
        other_trace->evaluated = 0;
        ASSERT_EQ(1, evaluate_object(other_trace));
        expected.push_back(step.midpoint);
        if (expected.size() > 3) expected.erase(expected.begin());
        std::vector<Point2D> got = stamps_of(trace_instance);
        ASSERT_EQ(expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(expected[i].x, got[i].x, 1e-12) << i;
            EXPECT_NEAR(expected[i].y, got[i].y, 1e-12) << i;
        }
    }
    std::vector<Point2D> others = stamps_of(other_trace);
    ASSERT_EQ(3u, others.size());
    for (const Point2D &stamp : others) {
        EXPECT_NEAR(-2, stamp.x, 1e-12);
        EXPECT_NEAR(-3, stamp.y, 1e-12);
    }

    // Copied through their rows into fresh objects: their own markup and
    // stamps, which the release frees once each.
    ObjectList *scratch = create_object_list();
    for (FigureObject *o : {text_instance, trace_instance}) {
        SCOPED_TRACE(o->kind);
        const KindRow *row = get_kind_row(o->kind);
        FigureObject *copy = create_figure_object(scratch, o->kind, sizeof(FigureObject) + row->payload_size, 0, nullptr);
        ASSERT_EQ(1, copy_object_payload(copy, o));
        int output = -1;
        read_macro_instance_output(copy, &output);
        EXPECT_EQ(o == text_instance ? 0 : 1, output);
        if (o == text_instance) {
            EXPECT_STREQ("<p>M</p>", get_text_data(copy)->markup);
            EXPECT_NE(get_text_data(o)->markup, get_text_data(copy)->markup);
        } else {
            std::vector<Point2D> copied = stamps_of(copy), original = stamps_of(o);
            ASSERT_EQ(original.size(), copied.size());
            for (size_t i = 0; i < copied.size(); ++i) EXPECT_EQ(0, memcmp(&original[i], &copied[i], sizeof(Point2D)));
            EXPECT_NE(get_trace_data(o)->stamps, get_trace_data(copy)->stamps);
        }
    }
    free_object_list(&scratch, nullptr, nullptr);

    // Picked as a text box: inside, on its edge, away from it.
    const KindRow *row = get_kind_row(text_instance->kind);
    const TextData *box = get_text_data(text_instance);
    const Point2D centre = {box->position.x + 0.5, box->position.y + 0.25};
    PickPart part = {0, 0, 0};
    Box2D around = {centre.x - 0.05, centre.y - 0.05, centre.x + 0.05, centre.y + 0.05};
    ASSERT_EQ(1, row->pick_part(text_instance, &around, &part));
    EXPECT_EQ(PART_TEXT_INTERIOR, part.code);
    double distance = -1;
    Point2D below = {centre.x, box->position.y - 2};
    ASSERT_EQ(1, row->distance(text_instance, &below, &distance));
    EXPECT_NEAR(2, distance, 1e-12);
    Box2D view = {box->position.x - 1, box->position.y - 1, box->position.x + 2, box->position.y + 2};
    EXPECT_EQ(1, row->meets_rect(text_instance, &view));
    // The trace is seen where its stamps are, and nowhere else.
    const KindRow *trace_row = get_kind_row(trace_instance->kind);
    Box2D on_stamps = {1.5, 0.5, 2.5, 1.5}, elsewhere = {20, 20, 21, 21};
    EXPECT_EQ(1, trace_row->clip(trace_instance, &on_stamps, nullptr));
    EXPECT_EQ(0, trace_row->clip(trace_instance, &elsewhere, nullptr));
}

// The round-trip fixture's instances stand for real objects, and read back
// defined at the same places.
TEST_F(MacroInstancesTest, FixtureInstancesAreDefinedBeforeAndAfterTheRoundTrip) {
    FigureFixture fixture = {figure, {}};
    build_every_kind_figure(&fixture);
    evaluate_all_objects(list, nullptr);
    std::set<int> kinds;
    for (FigureObject *o = list->first; o; o = o->next)
        if (is_macro_instance_kind(o->kind)) {
            SCOPED_TRACE(o->kind);
            EXPECT_TRUE(o->defined);
            kinds.insert(o->kind);
        }
    const int expected[] = {KIND_MACRO_INSTANCE_POINT, KIND_MACRO_INSTANCE_LINE, KIND_MACRO_INSTANCE_VECTOR,
                            KIND_MACRO_INSTANCE_CIRCLE, KIND_MACRO_INSTANCE_NUMBER, KIND_MACRO_INSTANCE_POLYGON,
                            KIND_MACRO_INSTANCE_ANGLE_MARK, KIND_MACRO_INSTANCE_PRISM, KIND_MACRO_INSTANCE_MEDIA,
                            KIND_MACRO_INSTANCE_TEXT, KIND_MACRO_INSTANCE_TRACE};
    for (int kind : expected) EXPECT_EQ(1u, kinds.count(kind)) << kind;
    // Instances and macros copy through their rows into fresh objects.
    ObjectList *scratch = create_object_list();
    for (FigureObject *o = list->first; o; o = o->next) {
        if (!is_macro_instance_kind(o->kind) && o->kind != KIND_MACRO) continue;
        SCOPED_TRACE(o->kind);
        const KindRow *row = get_kind_row(o->kind);
        FigureObject *copy = create_figure_object(scratch, o->kind, sizeof(FigureObject) + row->payload_size, 0, nullptr);
        ASSERT_EQ(1, copy_object_payload(copy, o));
        if (o->kind == KIND_MACRO) {
            EXPECT_EQ(1, compare_macros(copy, o));
            EXPECT_EQ(1, check_macro_lists(get_macro_data(copy), 1));
        } else {
            int a = -2, b = -2;
            read_macro_instance_output(o, &a);
            read_macro_instance_output(copy, &b);
            EXPECT_EQ(a, b);
        }
    }
    free_object_list(&scratch, nullptr, nullptr);

    char *text = nullptr;
    int length = 0;
    ASSERT_EQ(1, write_figure_buffer(figure, nullptr, &length, &text));
    Figure *copy = create_figure();
    ASSERT_EQ(1, read_figure_buffer(text, length, copy, nullptr));
    evaluate_all_objects(copy->objects, nullptr);
    int defined = 0;
    for (FigureObject *o = copy->objects->first; o; o = o->next)
        if (is_macro_instance_kind(o->kind)) defined += o->defined;
    EXPECT_EQ((int)kinds.size(), defined);
    release_block(text);
    free_figure(&copy);
}

// A macro that makes the crossing of its two inputs, applied to the very
// lines or circles an intersection point of the figure already stands on:
// the instance stands on that crossing too, yet the figure's point keeps it,
// while its inputs move and once the figure is read back; it neither goes
// undefined nor jumps to the other crossing.
TEST_F(MacroInstancesTest, AnInstanceOnTheSameCrossingLeavesTheFiguresPointThere) {
    struct Case {
        const char *name;
        int circles;  // else lines
    } cases[] = {{"two lines", 0}, {"two circles", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure *own = create_figure();
        ObjectList *l = own->objects;
        FigureObject *p[4] = {create_free_point(l, 0, 0), create_free_point(l, 4, 1), create_free_point(l, 3, -2),
                              create_free_point(l, 1, 4)};
        FigureObject *a = c.circles ? create_circle_by_center_and_point(l, p[0], p[1])
                                    : create_line_by_two_points(l, p[0], p[1]);
        FigureObject *b = c.circles ? create_circle_by_center_and_point(l, p[2], p[3])
                                    : create_line_by_two_points(l, p[2], p[3]);
        FigureObject *crossing = create_intersection_point_at_index(l, a, b, 0);
        ASSERT_TRUE(a && b && crossing);
        evaluate_all_objects(l, nullptr);
        FigureObject *initials[2] = {a, b};
        FigureObject *macro = create_macro(l, initials, 2, &crossing, 1);
        ASSERT_NE(nullptr, macro);
        FigureObject *parents[3] = {macro, a, b};
        FigureObject *instance = create_macro_instance(l, 3, parents, 0);
        ASSERT_NE(nullptr, instance);
        const double moves[][2] = {{0, 0}, {0.5, -0.25}, {-1, 0.75}};
        for (const auto &d : moves) {
            SCOPED_TRACE(d[0]);
            move(p[1], 4 + d[0], 1 + d[1]);
            const Point2D there = at(instance);
            ASSERT_TRUE(instance->defined);
            const Point2D here = at(crossing);
            EXPECT_TRUE(crossing->defined) << "the figure's crossing stays";
            if (!crossing->defined) continue;
            EXPECT_NEAR(there.x, here.x, 1e-9);
            EXPECT_NEAR(there.y, here.y, 1e-9);
        }
        const std::string text = write_buffer(own);
        Figure *read = create_figure();
        ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), read, nullptr));
        evaluate_all_objects(read->objects, nullptr);
        FigureObject *read_crossing = nullptr, *read_instance = nullptr;
        for (FigureObject *o = read->objects->first; o; o = o->next) {
            if (o->kind == KIND_POINT_INTERS) read_crossing = o;
            if (o->kind == KIND_MACRO_INSTANCE_POINT) read_instance = o;
        }
        ASSERT_TRUE(read_crossing && read_instance);
        EXPECT_TRUE(read_crossing->defined) << "read back, the figure's crossing stays";
        EXPECT_TRUE(read_instance->defined);
        if (read_crossing->defined && read_instance->defined) {
            EXPECT_NEAR(get_point_coords(read_instance)->x, get_point_coords(read_crossing)->x, 1e-9);
            EXPECT_NEAR(get_point_coords(read_instance)->y, get_point_coords(read_crossing)->y, 1e-9);
        }
        free_figure(&read);
        free_figure(&own);
    }
}

} // namespace
