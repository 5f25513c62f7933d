// Object accessors: kind predicates and build codes, evaluated getters on
// undefined objects, setters that clamp, refuse and invalidate, comments,
// layer ids, stored styles, named properties and the array helpers.
#include "core/model/object_accessors.h"

#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_styles.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <set>
#include <string.h>
#include <vector>

namespace {

// Tests the object accessors on objects made by the support fixtures instead of the builders, so a
// test can set kinds, payloads and links by hand. make wraps make_test_object with a kind and a
// parent list, and free_point wraps make_test_point. Getters receive outputs preset to nonzero
// values so that clearing is visible. Setters are checked for refusal before any store and for
// resetting the evaluated flag of dependants. Allocation failures are injected through the
// countdown, which TearDown sets back to -1 before freeing the list.
class AccessorsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        set_allocation_failure_countdown(-1);
        free_object_list(&list, nullptr, nullptr);
    }
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}) {
        return make_test_object(list, kind, parents);
    }
    FigureObject *free_point(double x, double y) { return make_test_point(list, x, y); }
    ObjectList *list = nullptr;
};

// Builds the inclusive set a..b, which is empty when a > b. For example, range(20, 25) has six
// kinds.
std::set<int> range(int a, int b) {
    std::set<int> s;
    for (int k = a; k <= b; ++k) s.insert(k);
    return s;
}
// Unions its parts, with duplicates merged. join({range(1, 9), {40}}) gives ten kinds.
std::set<int> join(std::initializer_list<std::set<int>> parts) {
    std::set<int> s;
    for (const auto &p : parts) s.insert(p.begin(), p.end());
    return s;
}

TEST_F(AccessorsTest, KindPredicatesFollowTheKindTable) {
    // kinds lists every kind for which the predicate must answer 1. Every other kind from 1 to
    // OBJECT_KIND_COUNT, and null, must answer 0.
    struct Row {
        const char *name;
        int (*predicate)(const FigureObject *);
        std::set<int> kinds;
    } rows[] = {
        {"point", is_point_object, join({range(1, 9), {40}})},
        {"line", is_line_object, join({range(10, 19), {41, 42}})},
        {"vector", is_vector_object, join({range(17, 19), {42}})},
        {"circle", is_circle_object, join({range(20, 25), {43, 44}})},
        {"arc", is_arc_object, {23, 25, 44}},
        {"polygon", is_polygon_object, join({range(26, 28), {46}})},
        {"number", is_number_object, {29, 30, 31, 45, 94}},
        {"macro", is_macro_object, {39}},
        {"macro instance", is_macro_instance_object, range(40, 62)},
        {"expression", is_expression_object, {63}},
        {"action", is_action_object, {93}},
        {"locus", is_locus_object, {32, 33, 47}},
        {"conic", is_conic_object, join({range(34, 38), {48}})},
        {"text", is_text_object, {49, 64, 65, 66, 67}},
        {"text zone", is_text_zone_object, {65}},
        {"button", is_button_object, {67, 68}},
        {"group", is_group_object, {89}},
        {"net", is_net_object, {58, 90}},
        {"facet", is_facet_object, {59, 82, 83}},
        {"polyhedron", is_polyhedron_object, {52, 53, 54, 76, 77, 78}},
        {"prism", is_prism_object, {52, 76}},
        {"pyramid", is_pyramid_object, {53, 77}},
        {"cylinder", is_cylinder_object, {55, 79}},
        {"cone", is_cone_object, {56, 80}},
        {"sphere", is_sphere_object, {57, 81}},
        {"solid", is_solid_object, join({range(52, 59), {62}, range(72, 73), range(76, 83), {90}})},
        {"media", is_media_object, {50, 69, 70, 71}},
        {"model3", is_model3_object, {62, 72, 73}},
        {"container", is_container_object, {91}},
        {"calculator", is_calculator_object, {92}},
        {"slider", is_slider_object, {94}},
        {"mcq", is_mcq_object, {95}},
        {"trace", is_trace_object, {51, 74, 75}},
        {"angle mark", is_anglemark_object, {60, 84, 85}},
        {"circle sector", is_circlesector_object, {61, 86, 87, 88}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(0, row.predicate(nullptr));
        // Each row makes a fresh object of every kind, so the list grows by OBJECT_KIND_COUNT
        // objects per row. Rows overlap: kinds 17 to 19 answer both line and vector.
        for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
            FigureObject *object = make(kind);
            EXPECT_EQ(row.kinds.count(kind) ? 1 : 0, row.predicate(object)) << "kind " << kind;
        }
    }
}

TEST_F(AccessorsTest, KindAndBuildCode) {
    EXPECT_EQ(0, get_object_kind(nullptr));
    EXPECT_EQ(0, get_object_build_code(nullptr));
    FigureObject *a = free_point(0, 0), *b = free_point(1, 1);
    FigureObject *middle = make(KIND_POINT_BUILT, {a, b});
    // store_point_build_code writes the code into the built point's payload, and
    // get_object_build_code reads it back for built kinds.
    store_point_build_code(middle, BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS);
    EXPECT_EQ(KIND_POINT_BUILT, get_object_kind(middle));
    EXPECT_EQ(BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, get_object_build_code(middle));
    FigureObject *measure = make(KIND_NUMBER_BUILT, {a, b});
    ((BuiltNumberData *)get_object_payload(measure))->build_code = BUILD_NUMBER_BUILT_DISTANCE;
    EXPECT_EQ(BUILD_NUMBER_BUILT_DISTANCE, get_object_build_code(measure));
    // Only built kinds answer a code, whatever their payload holds.
    FigureObject *free_number = make(KIND_NUMBER_FREE);
    ((int *)get_object_payload(free_number))[0] = 5;
    EXPECT_EQ(0, get_object_build_code(free_number));
    EXPECT_EQ(0, get_object_build_code(a));
}

TEST_F(AccessorsTest, BooleanNumbers) {
    FigureObject *n = make(KIND_NUMBER_FREE);
    NumberValue *v = get_number_data(n);
    // For a free number, only the unit class and a defined state make it boolean.
    v->unit_class = UNIT_CLASS_BOOLEAN;
    EXPECT_EQ(1, is_boolean_number(n));
    v->state = NUMBER_INDETERMINATE;  // an undefined free number is no boolean
    EXPECT_EQ(0, is_boolean_number(n));
    // A condition result counts as boolean by its build code alone, even while its state is
    // indeterminate.
    FigureObject *condition = make(KIND_NUMBER_BUILT);
    ((BuiltNumberData *)get_object_payload(condition))->build_code = BUILD_NUMBER_BUILT_CONDITION_RESULT;
    get_number_data(condition)->state = NUMBER_INDETERMINATE;
    EXPECT_EQ(1, is_boolean_number(condition));
    EXPECT_EQ(0, is_boolean_number(free_point(0, 0)));
    EXPECT_EQ(0, is_boolean_number(nullptr));
}

TEST_F(AccessorsTest, EvaluatedGettersOnUndefinedObjectsClearTheirOutputs) {
    FigureObject *a = free_point(0, 0), *b = free_point(1, 0);
    // A line through two points at the same place is undefined, and so is
    // everything built on it.
    FigureObject *line = make(KIND_LINE_BY_TWO_POINTS, {a, free_point(0, 0)});
    // The point on the line gets a stored position and direction. The getters must not report them
    // while the line is undefined.
    FigureObject *on = make(KIND_POINT_ON, {line});
    ((PointOnData *)get_object_payload(on))->position = {7, 8};
    ((PointOnData *)get_object_payload(on))->direction = {1, 0};
    // This built number rests on the undefined line with 3 preset as its value. Its record query
    // must still succeed and report the indeterminate state.
    FigureObject *angle = make(KIND_NUMBER_BUILT, {line});
    ((BuiltNumberData *)get_object_payload(angle))->build_code = BUILD_NUMBER_BUILT_CONDITION_RESULT;
    get_number_data(angle)->value = 3;

    // The outputs start at 9 so that a getter clearing them to 0 can be seen.
    Point2D point = {9, 9}, other = {9, 9};
    EXPECT_EQ(0, query_point_position(on, &point));
    EXPECT_EQ(0, point.x);
    EXPECT_EQ(0, point.y);
    point = {9, 9};
    EXPECT_EQ(0, query_point_on_tangent(on, &point));
    EXPECT_EQ(0, point.x);
    // A number that cannot be computed stays defined, as indeterminate.
    double value = 9;
    NumberValue record = {9, 9, 9, 9, 9, 0, 0};
    ASSERT_EQ(1, query_number_record(angle, &record));
    EXPECT_EQ(NUMBER_INDETERMINATE, record.state);
    // text starts as a non-null sentinel. The point-on object is no condition, so the query
    // refuses and must set text to null.
    char *text = (char *)1;
    EXPECT_EQ(0, query_condition_operator(on, &text));
    EXPECT_EQ(nullptr, text);
    point = other = {9, 9};
    EXPECT_EQ(0, query_line_points(line, &point, &other));
    EXPECT_EQ(0, point.x);
    EXPECT_EQ(0, other.y);
    double radius = 9;
    // The undefined line is no circle, so the radius output is cleared to 0.
    EXPECT_EQ(0, query_circle_center_radius(line, &point, &radius));
    EXPECT_EQ(0, radius);
    const Point2D *vertices = &point;
    int count = 9;
    // This polygon has the undefined point among its vertices. The query must refuse and clear
    // both the vertex pointer and the count.
    EXPECT_EQ(0, query_polygon_vertices(make(KIND_POLYGON_BY_N_POINTS, {a, b, on}), &vertices, &count));
    EXPECT_EQ(nullptr, vertices);
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, is_object_defined(on));
    EXPECT_EQ(0, is_line_or_ray(line));

    // Defined objects answer; a wrong kind answers 0.
    ASSERT_EQ(1, query_point_position(b, &point));
    EXPECT_EQ(1, point.x);
    FigureObject *n = make(KIND_NUMBER_FREE);
    get_number_data(n)->value = 2.5;
    EXPECT_EQ(1, query_number_value(n, &value));
    EXPECT_EQ(2.5, value);
    EXPECT_EQ(0, query_point_position(n, &point));
    EXPECT_EQ(0, point.x);
    // A defined point still refuses a null output.
    EXPECT_EQ(0, query_point_position(b, nullptr));
}

TEST_F(AccessorsTest, SettersRefuseOtherKindsAndInvalidate) {
    FigureObject *n = make(KIND_NUMBER_FREE);
    // The free number starts at 1 in degrees, and the setter below must keep that unit.
    NumberValue v = {1, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    store_free_number_value(n, &v);
    FigureObject *p = free_point(0, 0), *c = free_point(0, 0);
    // rotated's parents are p, the centre c and the angle n. p and c both start at the origin.
    FigureObject *rotated = make(KIND_POINT_BUILT, {p, c, n});
    store_point_build_code(rotated, BUILD_POINT_BUILT_ROTATE);
    // rotated is evaluated before each setter, so the setter's reset of its evaluated flag can be
    // seen.
    ASSERT_EQ(1, evaluate_object(rotated));

    ASSERT_EQ(1, change_number_value(n, 90));
    EXPECT_EQ(0, rotated->evaluated);
    EXPECT_EQ(UNIT_CLASS_DEGREE, get_number_data(n)->unit_class);  // the unit stays
    EXPECT_EQ(90, get_number_data(n)->value);

    ASSERT_EQ(1, evaluate_object(rotated));
    Point2D to = {1, 0};
    // p moves to (1, 0). Rotating it by 90 degrees about c at (0, 0) gives (0, 1), which the next
    // checks test within 1e-12.
    ASSERT_EQ(1, change_point_position(p, &to));
    EXPECT_EQ(0, rotated->evaluated);
    Point2D at;
    // evaluated was 0, so the position returned here comes from a fresh evaluation made by the
    // query itself.
    ASSERT_EQ(1, query_point_position(rotated, &at));
    EXPECT_NEAR(0, at.x, 1e-12);
    EXPECT_NEAR(1, at.y, 1e-12);

    // Refusals leave everything evaluated.
    ASSERT_EQ(1, evaluate_object(rotated));
    EXPECT_EQ(0, change_point_position(rotated, &to));
    EXPECT_EQ(0, change_number_value(rotated, 1));
    // A built number refuses a whole-record change, just as a point refuses a number value.
    EXPECT_EQ(0, change_number_record(make(KIND_NUMBER_BUILT), &v));
    EXPECT_EQ(0, change_point_position(nullptr, &to));
    EXPECT_EQ(0, change_point_position(p, nullptr));
    // None of the refusals above touched rotated's flag.
    EXPECT_EQ(1, rotated->evaluated);
}

TEST_F(AccessorsTest, SettersOfKindsNotBuiltRefuseWithoutTouchingDependants) {
    FigureObject *a = free_point(0, 0), *b = free_point(1, 0);
    FigureObject *circle = make(KIND_CIRCLE_BY_CENTER_AND_RADIUS, {a});
    FigureObject *through_three = make(KIND_CIRCLE_BY_THREE_POINTS, {a, b, a});
    FigureObject *slider = make(KIND_SLIDER);
    FigureObject *container = make(KIND_CONTAINER);
    FigureObject *calculator = make(KIND_CALCULATOR);
    // Wrong kinds and rejected values are refused before any store.
    EXPECT_EQ(0, change_circle_radius(through_three, -2));
    EXPECT_EQ(0, change_circle_radius(a, 2));
    // The range is refused when its two bounds are equal or reversed.
    EXPECT_EQ(0, change_slider_range(slider, 3, 3));
    EXPECT_EQ(0, change_slider_range(slider, 4, 3));
    EXPECT_EQ(0, change_slider_range(a, 0, 1));
    EXPECT_EQ(0, change_slider_tick_count(a, 5));
    // The rows come first and the object second in this call, and a point is refused.
    EXPECT_EQ(0, change_container_grid(2, a, 2));
    // The calculator refuses buttons 0 and 25. A point refuses button 12.
    EXPECT_EQ(0, press_calculator_button(calculator, 0));
    EXPECT_EQ(0, press_calculator_button(calculator, 25));
    EXPECT_EQ(0, press_calculator_button(a, 12));
    // The circle by centre and radius stores the absolute value.
    EXPECT_EQ(1, change_circle_radius(circle, -2));
    Point2D centre;
    double radius = 0;
    ASSERT_EQ(1, query_circle_center_radius(circle, &centre, &radius));
    EXPECT_EQ(2, radius);
    // The slider and container stores keep what the setters give them.
    EXPECT_EQ(1, change_slider_tick_count(slider, 1));
    EXPECT_EQ(2, get_slider_data(slider)->tick_count);
    EXPECT_EQ(1, change_container_grid(2, container, 3));
    EXPECT_EQ(2, get_container_data(container)->grid_rows);
    EXPECT_EQ(3, get_container_data(container)->grid_columns);
    // Zero rows are accepted, and then both the rows and the columns read 0.
    EXPECT_EQ(1, change_container_grid(0, container, 3));
    EXPECT_EQ(0, get_container_data(container)->grid_rows);
    EXPECT_EQ(0, get_container_data(container)->grid_columns);
}

TEST_F(AccessorsTest, ContainerQuestionAndTextAccessors) {
    FigureObject *container = create_container(list);
    FigureObject *p = free_point(1, 1), *q = free_point(2, 2);
    ASSERT_TRUE(container && add_container_member(container, p) && add_container_member(container, q));
    Point2D at{1, 4};
    // At position (1, 4) with size 3 by 2, corner 2 comes to (1 + 3, 4 - 2) = (4, 2).
    ASSERT_EQ(1, change_container_position(container, &at));
    ASSERT_EQ(1, change_container_size(container, 3, 2));
    Point2D corners[4];
    ASSERT_EQ(1, query_container_corners(container, corners));
    EXPECT_EQ(4, corners[2].x);
    EXPECT_EQ(2, corners[2].y);
    ASSERT_EQ(1, query_container_header_quad_2(container, corners));
    EXPECT_EQ(1.5, corners[0].x);
    // After this call the state reads open and iconized. While iconized, the width reads 1 and a
    // resize is refused.
    ASSERT_EQ(1, change_container_state(0, container, 1, 1));
    int closed = 9, iconized = 9, opaque = 9;
    ASSERT_EQ(1, query_container_state(container, &closed, &iconized, &opaque));
    EXPECT_EQ(0, closed);
    EXPECT_EQ(1, iconized);
    double w = 0, h = 0;
    ASSERT_EQ(1, query_container_size(container, &w, &h));
    EXPECT_EQ(1, w);  // the minimum while iconized
    EXPECT_EQ(0, change_container_size(container, 5, 5));
    EXPECT_EQ(2, get_container_object_count(container));
    FigureObject **members = nullptr;
    int count = 0;
    // The members come back in the order they were added, in a new array that release_block frees.
    ASSERT_EQ(1, get_container_objects(container, &members, &count));
    ASSERT_EQ(2, count);
    EXPECT_EQ(q, members[1]);
    release_block(members);
    // A NaN coordinate is refused. A point has no container corners, and corners[0].x is cleared
    // to 0.
    Point2D nowhere{NAN, 0};
    EXPECT_EQ(0, change_container_position(container, &nowhere));
    EXPECT_EQ(0, query_container_corners(p, corners));
    EXPECT_EQ(0, corners[0].x);

    // A text's box, evaluated; a text zone's minimum size.
    FigureObject *zone = create_text_zone(list);
    // The width 4 lies below the minimum width 5, so the evaluated box spans 5.
    ASSERT_EQ(1, change_text_size(zone, 4, 3));
    ASSERT_EQ(1, change_text_zone_min_size(zone, 5, 1));
    ASSERT_EQ(1, query_text_corners(zone, corners));
    EXPECT_EQ(5, corners[2].x - corners[0].x);
    EXPECT_EQ(0, change_text_zone_min_size(zone, -1, 1));

    // A question outside a figure has no layout: its evaluated getters clear
    // their outputs, its setters still store.
    FigureObject *question = create_mcq(list);
    ASSERT_NE(nullptr, question);
    EXPECT_EQ(0, query_mcq_size(question, &w, &h));
    EXPECT_EQ(0, w);
    int changed = -1;
    // Toggling response 1 reports the change through changed. A null changed is accepted. Index 7
    // is refused and changed is cleared.
    EXPECT_EQ(1, toggle_mcq_response(question, 1, &changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(1, get_mcq_data(question)->responses[1].checked);
    EXPECT_EQ(1, toggle_mcq_response(question, 1, nullptr));
    EXPECT_EQ(0, toggle_mcq_response(question, 7, &changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(1, clear_mcq_responses(question));
    EXPECT_EQ(0, get_mcq_data(question)->responses[1].checked);
    EXPECT_EQ(1, change_mcq_font(question, "Courier", 12, "bold"));
    EXPECT_EQ(12, get_mcq_data(question)->responses[0].font_size);
    // A configuration text with a single response entry leaves one response. A text with an
    // unclosed quote is refused.
    EXPECT_EQ(1, change_mcq_config_text(question, "response(text=\"only\");"));
    EXPECT_EQ(1, get_mcq_data(question)->response_count);
    EXPECT_EQ(0, change_mcq_config_text(question, "response(text=\"unclosed"));
    EXPECT_EQ(0, change_mcq_position(question, &nowhere));
}

TEST_F(AccessorsTest, ParentsAndChildren) {
    FigureObject *a = free_point(0, 0), *b = free_point(1, 0);
    FigureObject *middle = make(KIND_POINT_BUILT, {a, b});
    EXPECT_EQ(2, get_parent_count(middle));
    EXPECT_EQ(b, get_parent(middle, 1));
    // Indices past either end give null, not an error.
    EXPECT_EQ(nullptr, get_parent(middle, 2));
    EXPECT_EQ(nullptr, get_parent(middle, -1));
    EXPECT_EQ(1, get_child_count(a));
    EXPECT_EQ(middle, get_child(a, 0));
    EXPECT_EQ(nullptr, get_child(a, 1));

    int count = 9;
    FigureObject **array = nullptr;
    // The copy is a new array, separate from middle->parents. A parentless object gives count 0
    // and a null array, with success.
    ASSERT_EQ(1, copy_parent_array(middle, &count, &array));
    ASSERT_EQ(2, count);
    EXPECT_EQ(a, array[0]);
    EXPECT_NE(middle->parents, array);
    release_block(array);
    ASSERT_EQ(1, copy_parent_array(a, &count, &array));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, array);
    // A countdown of 0 fails the first allocation. The call then returns 0 and clears both
    // outputs.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, copy_parent_array(middle, &count, &array));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, array);
}

TEST_F(AccessorsTest, CommentAndCommand) {
    FigureObject *o = free_point(0, 0);
    char *text = (char *)1;
    // With no comment stored, the getter still returns 1 and sets text to null.
    EXPECT_EQ(1, get_object_comment(o, &text));
    EXPECT_EQ(nullptr, text);
    ASSERT_EQ(1, set_object_comment(o, "a note"));
    ASSERT_EQ(1, get_object_comment(o, &text));
    EXPECT_STREQ("a note", text);
    // The getter returns a copy, not the stored pointer, and the copy is freed with
    // release_core_text.
    EXPECT_NE(o->comment, text);
    release_core_text(text);
    // An empty comment is stored as null.
    ASSERT_EQ(1, set_object_comment(o, ""));
    EXPECT_EQ(nullptr, o->comment);
    ASSERT_EQ(1, set_object_command(o, "hide $3"));
    ASSERT_EQ(1, get_object_command(o, &text));
    EXPECT_STREQ("hide $3", text);
    release_core_text(text);
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, set_object_command(o, "other"));
    set_allocation_failure_countdown(-1);
    EXPECT_STREQ("hide $3", o->generic_command);  // kept on failure
    // A null command clears the stored one.
    ASSERT_EQ(1, set_object_command(o, nullptr));
    EXPECT_EQ(nullptr, o->generic_command);
}

TEST_F(AccessorsTest, LayerIdsAreASetInInsertionOrder) {
    FigureObject *o = free_point(0, 0), *copy = free_point(1, 1);
    EXPECT_EQ(0, get_object_layer_count(o));
    // Adding 5, 2, 5, 9, 2 keeps first occurrences, giving 5, 2, 9. Repeats still return 1.
    for (int id : {5, 2, 5, 9, 2}) ASSERT_EQ(1, add_object_layer(o, id));
    ASSERT_EQ(3, get_object_layer_count(o));
    int id = -1;
    const int expected[] = {5, 2, 9};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, get_object_layer_at(o, i, &id));
        EXPECT_EQ(expected[i], id);
    }
    // An index past the end returns 0 and clears the id.
    EXPECT_EQ(0, get_object_layer_at(o, 3, &id));
    EXPECT_EQ(0, id);
    EXPECT_EQ(1, is_object_in_layer(o, 9));
    EXPECT_EQ(0, is_object_in_layer(o, 7));
    add_object_layer(copy, 9);
    // copy keeps its own 9 first and gains 5 and 2 from o, for three ids in all.
    ASSERT_EQ(1, copy_object_layers(copy, o));
    ASSERT_EQ(3, get_object_layer_count(copy));
    get_object_layer_at(copy, 0, &id);
    EXPECT_EQ(9, id);
    // A failed add leaves the three ids as they were.
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, add_object_layer(o, 11));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(3, get_object_layer_count(o));
    // Clearing also sets the id array to null.
    ASSERT_EQ(1, clear_object_layers(o));
    EXPECT_EQ(0, get_object_layer_count(o));
    EXPECT_EQ(nullptr, o->layer_ids);
}

TEST_F(AccessorsTest, StoredStyle) {
    FigureObject *o = free_point(0, 0);
    StoredStyle style;
    EXPECT_EQ(0, has_stored_style(o));
    // An object without a stored style still reads successfully, with default values filled in.
    ASSERT_EQ(1, read_stored_style(o, &style));
    EXPECT_EQ(1, style.point_shape);
    EXPECT_EQ(1, style.pen_size);
    EXPECT_EQ(1, style.pen_color[3]);
    EXPECT_EQ(0, style.filled);
    // An object without a style reads the same default every new object gets.
    StoredStyle fresh;
    // The bytewise compare shows that the default read matches init_stored_style field for field.
    ASSERT_EQ(1, init_stored_style(&fresh));
    EXPECT_EQ(0, memcmp(&fresh, &style, sizeof style));
    EXPECT_EQ(1, style.fill_color[3]);
    style.pen_color[0] = 0.5;
    style.alpha_variant = 1;
    ASSERT_EQ(1, store_object_style(&style, o));
    EXPECT_EQ(1, has_stored_style(o));
    StoredStyle back;
    ASSERT_EQ(1, read_stored_style(o, &back));
    EXPECT_EQ(0.5, back.pen_color[0]);
    EXPECT_EQ(1, back.alpha_variant);
    // A null object is refused, and the output is cleared to zeros.
    EXPECT_EQ(0, read_stored_style(nullptr, &back));
    EXPECT_EQ(0, back.point_shape);
}

TEST_F(AccessorsTest, NamedProperties) {
    FigureObject *o = free_point(0, 0);
    char *text = (char *)1;
    EXPECT_EQ(0, has_property_list(o));
    // With no list stored, the text getter returns 1 and sets text to null.
    EXPECT_EQ(1, get_property_list_text(o, &text));
    EXPECT_EQ(nullptr, text);
    // The text comes first and the object second in this call.
    ASSERT_EQ(1, set_property_list_text("class=\"token\"", o));
    EXPECT_EQ(1, has_property_list(o));
    ASSERT_EQ(1, get_class_property(o, &text));
    EXPECT_STREQ("token", text);
    release_core_text(text);
    ASSERT_EQ(1, get_property_list_text(o, &text));
    ASSERT_NE(nullptr, text);
    release_core_text(text);
    // An empty text removes the list, after which the class property is refused.
    ASSERT_EQ(1, set_property_list_text("", o));
    EXPECT_EQ(nullptr, o->properties);
    EXPECT_EQ(0, get_class_property(o, &text));
}

// A list text that holds no entry, or one that runs out of memory, is
// refused and the object keeps the list it had.
TEST_F(AccessorsTest, RefusedPropertyTextKeepsTheList) {
    FigureObject *o = free_point(0, 0);
    ASSERT_EQ(1, set_property_list_text("class=\"red\",mass=\"2\"", o));
    auto list_text = [o]() {
        char *text = nullptr;
        EXPECT_EQ(1, get_property_list_text(o, &text));
        std::string kept = text ? text : "<none>";
        release_core_text(text);
        return kept;
    };
    // Each of these texts is refused, and each refusal must leave the two-entry list unchanged.
    const char *refused[] = {"garbage", "class=\"\"", " , ", "=\"red\"", "class=\"red"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(0, set_property_list_text(text, o));
        EXPECT_EQ("class=\"red\",mass=\"2\"", list_text());
    }
    int done = 0;
    // A countdown of successes lets that many allocations pass before one fails. The loop raises
    // it until the set succeeds, with a cap of 64 tries, and after every failed try the old list
    // must remain.
    for (int successes = 0; successes < 64 && !done; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        done = set_property_list_text("class=\"blue\"", o);
        set_allocation_failure_countdown(-1);
        if (!done) {
            EXPECT_EQ("class=\"red\",mass=\"2\"", list_text());
        }
    }
    EXPECT_EQ(1, done);
    EXPECT_EQ("class=\"blue\"", list_text());
}

TEST_F(AccessorsTest, ArrayHelpers) {
    int count = 0;
    char **strings = nullptr;
    ASSERT_EQ(1, append_string_copy("a", &count, &strings));
    ASSERT_EQ(1, append_string_copy("b", &count, &strings));
    set_allocation_failure_countdown(1);  // the copy succeeds, the array does not grow
    EXPECT_EQ(0, append_string_copy("c", &count, &strings));
    set_allocation_failure_countdown(-1);
    ASSERT_EQ(2, count);
    EXPECT_STREQ("b", strings[1]);
    // The array still holds the two strings, and free_string_array releases them together with the
    // array.
    EXPECT_EQ(1, free_string_array(count, strings));

    FigureObject **objects = nullptr;
    count = 0;
    FigureObject *o = free_point(0, 0);
    ASSERT_EQ(1, append_object_pointer(&objects, &count, o));
    // A null pointer is appended and counted like any other.
    ASSERT_EQ(1, append_object_pointer(&objects, &count, nullptr));
    EXPECT_EQ(2, count);
    EXPECT_EQ(o, objects[0]);
    release_block(objects);
}

TEST_F(AccessorsTest, GroupAndContainerLinks) {
    FigureObject *o = free_point(0, 0), *group = make(KIND_GROUP), *container = make(KIND_CONTAINER);
    // Both links are written straight into the record, with no container or group call.
    o->owner_group = group;
    o->owner_container = container;
    // The group does not list the object (no group payload yet): no group.
    EXPECT_EQ(nullptr, get_object_group(o));
    // The container link is returned as stored, unlike the group link.
    EXPECT_EQ(container, get_object_container(o));
    // A point has no symbolic name, so the getter returns null.
    EXPECT_EQ(nullptr, get_symbolic_number_name(o));
    FigureObject *timer = make(KIND_NUMBER_FREE_SYMBOLIC);
    // The stored name is read back as "timer" before free_number_data is called on the number.
    store_symbolic_number_name(timer, "timer");
    EXPECT_STREQ("timer", get_symbolic_number_name(timer));
    free_number_data(timer);
}

}  // namespace
