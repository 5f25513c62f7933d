// Point objects: built points, vertex indices, placement, animation steps of
// free and region points, the outline walk, and the drawing and hit answers.
#include "core/geometry/family_payloads.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"

#include "core/model/builders.h"
#include "core/base/core_clock.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

// Gives each test a fresh object list. TearDown first clears any generator installed through
// set_core_random, so a scripted sequence cannot leak into later tests, and then frees the list.
class PointObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        set_core_random(nullptr);
        free_object_list(&list, nullptr, nullptr);
    }
    // Makes a bare object of the given kind and parents, with a 512-byte payload by default. The
    // object is not evaluated.
    FigureObject *make(int kind, std::vector<FigureObject *> parents = {}, size_t payload = 512) {
        return make_test_object(list, kind, parents, payload);
    }
    FigureObject *free_point(double x, double y) { return make_test_point(list, x, y); }
    // Defaults to a defined number in the length/time unit class.
    FigureObject *number(double value, int unit_class = UNIT_CLASS_LENGTH_TIME, int state = NUMBER_DEFINED) {
        return make_test_number(list, value, unit_class, state);
    }
    // The build code selects the construction; its return value is not checked in this helper.
    FigureObject *built(int code, std::vector<FigureObject *> parents) {
        FigureObject *p = make(KIND_POINT_BUILT, parents);
        store_point_build_code(p, code);
        return p;
    }
    ObjectList *list = nullptr;
};

// From a = (1,0) and b = (3,4): the midpoint is (2,2), and central symmetry of a through b is 2b -
// a = (5,8). Translating a by the vector from c to b gives (4,4), and dilating b about a by -2
// gives a - 2(b - a) = (-3,-8). A rotation of 90 given in radians lands at (cos 90, sin 90).
TEST_F(PointObjectsTest, BuiltPointsFromPointsAndNumbers) {
    FigureObject *a = free_point(1, 0), *b = free_point(3, 4), *c = free_point(0, 0);
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> parents;
        double x, y;
    } cases[] = {
        {"middle", BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, {a, b}, 2, 2},
        {"two numbers", BUILD_POINT_BUILT_BY_TWO_NUMBERS, {number(-1.5), number(2)}, -1.5, 2},
        {"central symmetry", BUILD_POINT_BUILT_CENTRAL_SYMETRY, {a, b}, 5, 8},
        {"translate by two points", BUILD_POINT_BUILT_TRANSLATE_BY_TWO_POINTS, {a, c, b}, 4, 4},
        {"rotate 90 degrees", BUILD_POINT_BUILT_ROTATE, {a, c, number(90, UNIT_CLASS_DEGREE)}, 0, 1},
        {"rotate 90 radians", BUILD_POINT_BUILT_ROTATE, {a, c, number(90, UNIT_CLASS_RADIAN)}, cos(90.0),
         sin(90.0)},
        {"rotate 90 plain number, read in degrees", BUILD_POINT_BUILT_ROTATE, {a, c, number(90)}, 0, 1},
        {"dilate", BUILD_POINT_BUILT_DILATE, {b, a, number(-2)}, -3, -8},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *p = built(k.code, k.parents);
        // Evaluation returns 1 even when the result is undefined, so defined is checked on its
        // own.
        ASSERT_EQ(1, evaluate_object(p));
        ASSERT_EQ(1, p->defined);
        EXPECT_NEAR(k.x, get_point_coords(p)->x, 1e-12);
        EXPECT_NEAR(k.y, get_point_coords(p)->y, 1e-12);
    }
}

TEST_F(PointObjectsTest, BuiltPointsOnStraightAndCircularParents) {
    const double pi = 3.141592653589793;
    // The ray's unit direction is (0.6,0.8), so a transfer of 1 lands at (1.6,0.8) and 2.5 lands
    // at (2.5,2). The axis y = x swaps coordinates: q stays put and p goes to (0,1). On the
    // radius-2 circle, a length of pi turns 90 degrees from (0,2) to (-2,0). On the unit arcs,
    // pi/2 reaches (0,1) or (0,-1), following each arc's own sense.
    FigureObject *p = create_free_point(list, 1, 0), *q = create_free_point(list, 4, 4);  // |PQ| = 5
    FigureObject *o = create_free_point(list, 0, 0), *e = create_free_point(list, 1, 0);
    FigureObject *w = create_free_point(list, -1, 0);
    FigureObject *ray = create_ray_by_two_points(list, p, q);
    FigureObject *segment = create_segment(list, p, q);
    FigureObject *axis = create_line_by_two_points(list, o, create_free_point(list, 1, 1));
    FigureObject *circle = create_circle_by_center_and_point(list, o, create_free_point(list, 0, 2));
    FigureObject *dot = create_circle_by_center_and_radius(list, q);
    FigureObject *upper = create_arc_by_three_points(list, e, create_free_point(list, 0, 1), w);
    FigureObject *lower = create_arc_by_three_points(list, e, create_free_point(list, 0, -1), w);
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> parents;
        double x, y;
    } cases[] = {
        {"middle of a segment", BUILD_POINT_BUILT_MIDDLE_OF_SEGMENT, {segment}, 2.5, 2},
        {"reflection in a line", BUILD_POINT_BUILT_AXIAL_SYMETRY, {q, axis}, 4, 4},
        {"reflection of the start", BUILD_POINT_BUILT_AXIAL_SYMETRY, {p, axis}, 0, 1},
        {"transfer of 0 along a ray", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, {number(0), ray}, 1, 0},
        {"transfer of 1 is one unit, not the second point", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER,
         {number(1), ray}, 1.6, 0.8},
        {"transfer along a ray", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, {number(2.5), ray}, 2.5, 2},
        {"transfer along a circle from its defining point", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER,
         {number(pi), circle}, -2, 0},
        {"transfer along a circle of radius 0", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, {number(1), dot}, 4, 4},
        {"transfer along a counter-clockwise arc", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER,
         {number(pi / 2), upper}, 0, 1},
        {"transfer along a clockwise arc", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, {number(pi / 2), lower}, 0, -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *point = built(k.code, k.parents);
        ASSERT_EQ(1, evaluate_object(point));
        ASSERT_EQ(1, point->defined);
        EXPECT_NEAR(k.x, get_point_coords(point)->x, 1e-12);
        EXPECT_NEAR(k.y, get_point_coords(point)->y, 1e-12);
    }
}

TEST_F(PointObjectsTest, BuiltPointsUndefinedOnBadParents) {
    // Every case evaluates successfully yet leaves the point undefined. The causes are a
    // non-defined angle or factor, the wrong number or kind of parents, a transfer along a
    // segment, or a mirror line through two equal points.
    FigureObject *a = free_point(1, 0), *c = free_point(0, 0);
    // These two are bare objects given the segment type by hand rather than through the segment
    // builder.
    FigureObject *segment = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, c});
    FigureObject *dot = make(KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, free_point(1, 0)});
    store_line_type(segment, LINE_TYPE_SEGMENT);
    store_line_type(dot, LINE_TYPE_SEGMENT);
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> parents;
    } cases[] = {
        {"indeterminate angle", BUILD_POINT_BUILT_ROTATE, {a, c, number(90, UNIT_CLASS_DEGREE, NUMBER_INDETERMINATE)}},
        {"infinite factor", BUILD_POINT_BUILT_DILATE, {a, c, number(2, 0, NUMBER_INFINITE)}},
        {"too few parents", BUILD_POINT_BUILT_ROTATE, {a, c}},
        {"too many parents", BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, {a, c, a}},
        {"number where a point is needed", BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, {a, number(1)}},
        {"transfer along a segment", BUILD_POINT_BUILT_MEASUREMENT_TRANSFER, {number(1), segment}},
        {"reflection in a segment between equal points", BUILD_POINT_BUILT_AXIAL_SYMETRY, {a, dot}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *p = built(k.code, k.parents);
        ASSERT_EQ(1, evaluate_object(p));
        EXPECT_EQ(0, p->defined);
    }
    // A build code outside the point codes is refused when stored.
    FigureObject *p = make(KIND_POINT_BUILT, {a, c});
    EXPECT_EQ(0, store_point_build_code(p, BUILD_LINE_BUILT_ROTATE));
    EXPECT_EQ(0, store_point_build_code(p, 0));
}

// The supports made here are never evaluated, so points on them, in them or at their vertices stay
// undefined, and placing points on them returns 0.
TEST_F(PointObjectsTest, PointsOnSupportsNotBuiltAreUndefined) {
    FigureObject *a = free_point(0, 0), *b = free_point(1, 0), *c = free_point(0, 1);
    FigureObject *conic = make(KIND_CONIC_BY_FIVE_POINTS, {a, b, c});
    FigureObject *locus = make(KIND_LOCUS, {a, b});
    for (FigureObject *support : {conic, locus}) {
        SCOPED_TRACE(support->kind);
        FigureObject *on = make(KIND_POINT_ON, {support});
        FigureObject *in = make(KIND_POINT_IN, {support});
        FigureObject *vertex = make(KIND_POINT_VERTEX_OF_LINE, {support});
        for (FigureObject *p : {on, in, vertex}) {
            ASSERT_EQ(1, evaluate_object(p));
            EXPECT_EQ(0, p->defined);
        }
        Point2D target = {5, 5};
        EXPECT_EQ(0, place_point_on_object(on, &target));
        EXPECT_EQ(0, place_point_in_region(in, &target));
    }
}

TEST_F(PointObjectsTest, VertexIndexGettersAnswerOnlyTheirKind) {
    FigureObject *a = free_point(0, 0);
    // Each getter returns 1 and the stored index only for its own vertex kind. For the other three
    // kinds it returns 0 and writes -1. A null index pointer gives 0, and a free point cannot take
    // a vertex index.
    FigureObject *kinds[] = {make(KIND_POINT_VERTEX_OF_LINE, {a}), make(KIND_POINT_VERTEX_OF_POLYGON, {a}),
                             make(KIND_POINT_VERTEX_OF_CIRCLE, {a}),
                             make(KIND_POINT_VERTEX_OF_CIRCLE_SECTOR, {a})};
    int (*getters[])(int *, const FigureObject *) = {get_line_vertex_index, get_polygon_vertex_index,
                                                    get_circle_vertex_index, get_circlesector_vertex_index};
    for (int g = 0; g < 4; ++g) {
        ASSERT_EQ(1, store_point_vertex_index(kinds[g], g + 1));
        for (int k = 0; k < 4; ++k) {
            int index = 99;
            EXPECT_EQ(g == k ? 1 : 0, getters[g](&index, kinds[k])) << g << " " << k;
            EXPECT_EQ(g == k ? g + 1 : -1, index);
        }
        EXPECT_EQ(0, getters[g](nullptr, kinds[g]));
    }
    EXPECT_EQ(0, store_point_vertex_index(a, 0));
}

// A replaceable generator that hands out a fixed sequence and counts draws.
static std::vector<int> g_randoms;
// Counts calls to the generator; each test resets it before installing the generator.
static int g_draws;
static int scripted_random(void) {
    // Cycles through g_randoms by draw count, and yields 0 when the list is empty.
    int value = g_randoms.empty() ? 0 : g_randoms[g_draws % g_randoms.size()];
    ++g_draws;
    return value;
}

TEST_F(PointObjectsTest, FreeStepMovesByTheDistanceInARandomDirection) {
    // Draw 0 sends the point along +x, so (1,1) moves 2 units to (3,1). A draw just over a quarter
    // of CORE_RANDOM_MAX turns the direction about 90 degrees, taking (3,1) to about (3,3). Each
    // moving step uses exactly one draw, and the third value is never reached.
    g_randoms = {0, CORE_RANDOM_MAX / 4 + 1, CORE_RANDOM_MAX / 2};
    g_draws = 0;
    set_core_random(scripted_random);
    FigureObject *p = free_point(1, 1);
    AnimationStep step = {2, 0, 0};
    ASSERT_EQ(1, step_animated_point(p, &step));
    EXPECT_EQ(1, step.moved);
    EXPECT_EQ(0, step.end_reached);
    EXPECT_EQ(1, g_draws);
    EXPECT_NEAR(3, get_point_coords(p)->x, 1e-12);
    EXPECT_NEAR(1, get_point_coords(p)->y, 1e-12);

    step = {2, 0, 0};
    ASSERT_EQ(1, step_animated_point(p, &step));
    EXPECT_EQ(2, g_draws);
    EXPECT_NEAR(3, get_point_coords(p)->x, 1e-3);   // about a quarter turn
    EXPECT_NEAR(3, get_point_coords(p)->y, 1e-3);

    // A step of distance 0, or no step at all, only checks: nothing is drawn.
    step = {0, 0, 0};
    // A zero distance or a null step still returns 1, leaves moved at 0 and keeps both the point
    // and the draw count unchanged.
    Point2D before = *get_point_coords(p);
    EXPECT_EQ(1, step_animated_point(p, &step));
    EXPECT_EQ(1, step_animated_point(p, nullptr));
    EXPECT_EQ(2, g_draws);
    EXPECT_EQ(0, step.moved);
    EXPECT_EQ(before.x, get_point_coords(p)->x);
    EXPECT_EQ(before.y, get_point_coords(p)->y);
}

TEST_F(PointObjectsTest, WhoCanBeAnimated) {
    FigureObject *a = free_point(0, 0), *b = free_point(1, 0);
    FigureObject *bound = make(KIND_POINT_FREE, {a});
    FigureObject *middle = built(BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, {a, b});
    FigureObject *on_nothing_built = make(KIND_POINT_ON, {make(KIND_CONIC_BY_FIVE_POINTS, {a})});
    // Only the parentless free point can be stepped. A free-kind point with a parent, a built
    // point, a point on an unevaluated conic and null all return 0.
    EXPECT_EQ(1, step_animated_point(a, nullptr));
    EXPECT_EQ(0, step_animated_point(bound, nullptr));
    EXPECT_EQ(0, step_animated_point(middle, nullptr));
    EXPECT_EQ(0, step_animated_point(on_nothing_built, nullptr));
    EXPECT_EQ(0, step_animated_point(nullptr, nullptr));
    // The region step draws one number even when its region cannot place it.
    g_randoms = {7};
    g_draws = 0;
    set_core_random(scripted_random);
    // The polygon is never evaluated, so the region point cannot be placed. The step still returns
    // 1 and consumes one draw, but reports no move.
    FigureObject *in = make(KIND_POINT_IN, {make(KIND_POLYGON_BY_N_POINTS, {a, b, free_point(0, 1)})});
    AnimationStep step = {1, 0, 0};
    EXPECT_EQ(1, step_animated_point(in, &step));
    EXPECT_EQ(1, g_draws);
    EXPECT_EQ(0, step.moved);
}

TEST_F(PointObjectsTest, StepsAlongLinesCirclesAndArcs) {
    const double pi = 3.141592653589793;
    // Line, ray and segment parameters count in units of |AB| = 2, so a distance of 3 moves 1.5.
    // Circle parameters are angles: a length of pi on radius 2 turns pi/2. Arc parameters are
    // fractions of the sweep: pi/4 on the upper unit arc, whose sweep is pi, adds 0.25, while the
    // same move on the clockwise arc subtracts 0.25.
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 2, 0);
    FigureObject *line = create_line_by_two_points(list, a, b);
    FigureObject *ray = create_ray_by_two_points(list, a, b);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *circle = create_circle_by_center_and_point(list, a, b);  // radius 2
    FigureObject *dot = create_circle_by_center_and_radius(list, b);       // radius 0
    FigureObject *e = create_free_point(list, 1, 0), *w = create_free_point(list, -1, 0);
    FigureObject *upper = create_arc_by_three_points(list, e, create_free_point(list, 0, 1), w);  // sweep π
    FigureObject *lower = create_arc_by_three_points(list, e, create_free_point(list, 0, -1), w);  // sweep -π
    struct Case {
        const char *name;
        FigureObject *support;
        double from, distance, to;
        int moved, end_reached;
    } cases[] = {
        {"along a line", line, 0, 3, 1.5, 1, 0},
        {"a line beyond 40 units goes on", line, 19, 4, 21, 1, 1},
        {"a line beyond 40 units backwards", line, -19, -4, -21, 1, 1},
        {"a ray stops at its origin", ray, 0.5, -3, 0, 1, 1},
        {"a ray beyond 40 units goes on", ray, 19, 4, 21, 1, 1},
        {"a segment stops at its end", segment, 0.5, 5, 1, 1, 1},
        {"a segment held at its end", segment, 1, 1, 1, 0, 1},
        {"counter-clockwise on a circle", circle, 0, pi, pi / 2, 1, 0},
        {"clockwise on a circle stays within one turn", circle, 0, -pi, 1.5 * pi, 1, 0},
        {"a circle of radius 0 does not move", dot, 0.5, 1, 0.5, 0, 0},
        {"counter-clockwise along an arc", upper, 0.5, pi / 4, 0.75, 1, 0},
        {"counter-clockwise along a clockwise arc", lower, 0.5, pi / 4, 0.25, 1, 0},
        {"an arc stops at its end", upper, 0.9, pi, 1, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *on = create_point_on_object(list, k.support);
        ASSERT_EQ(1, store_point_on_parameter(on, k.from));
        ASSERT_EQ(1, evaluate_object(on));
        // Lines and rays keep moving past parameter 20 (40 units from A) but set end_reached. Rays
        // and segments clamp at their ends. A segment already at its end reports end_reached
        // without moving.
        AnimationStep step = {k.distance, 0, 0};
        ASSERT_EQ(1, step_animated_point(on, &step));
        // The parameter is read from the payload, so the stored value is checked rather than the
        // coordinates.
        EXPECT_NEAR(k.to, static_cast<PointOnData *>(get_object_payload(on))->parameter, 1e-12);
        EXPECT_EQ(k.moved, step.moved);
        EXPECT_EQ(k.end_reached, step.end_reached);
    }

    // A parameter far beyond one turn (read from a file) is still brought
    // into one turn in a single step, however many turns it holds.
    FigureObject *on = create_point_on_object(list, circle);
    // Huge stored values, positive and negative, must land in [0, 2*pi) after a single step of
    // length 1.
    for (double huge : {1.7620240812237667e+115, -5.6488869888259794e+110, 1e300}) {
        SCOPED_TRACE(huge);
        ASSERT_EQ(1, store_point_on_parameter(on, huge));
        AnimationStep step = {1, 0, 0};
        ASSERT_EQ(1, step_animated_point(on, &step));
        double s = static_cast<PointOnData *>(get_object_payload(on))->parameter;
        EXPECT_TRUE(s >= 0 && s < 2 * pi) << s;
    }
}

TEST_F(PointObjectsTest, OutlineWalk) {
    // Outline parameters on this square run over [0,4), with the integer part naming the edge and
    // the fraction the position on it. Walking 9.5 from 0 wraps twice by the perimeter 4, ending
    // at 1.5. Walking back 0.25 from 0 gives 3.75.
    const Point2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char *name;
        double from, distance, to;
    } cases[] = {
        {"within the edge", 0.25, 0.5, 0.75},
        {"onto the next edge", 0.5, 1.0, 1.5},
        {"more than the perimeter moves by the remainder", 0.0, 9.5, 1.5},
        {"backward from the first corner continues on the last edge", 0.0, -0.25, 3.75},
        {"backward across a corner", 1.25, -0.5, 0.75},
        {"exactly to the next corner", 0.5, 0.5, 1.0},
        {"a whole turn comes back", 2.5, 4.0, 2.5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        double out = -1;
        ASSERT_EQ(1, walk_outline_parameter(square, 4, k.from, k.distance, &out));
        EXPECT_NEAR(k.to, out, 1e-12);
        // Every result must keep an edge index in 0..3 and a fraction in [0,1).
        int i = (int)floor(out);
        EXPECT_TRUE(i >= 0 && i < 4 && out - i >= 0 && out - i < 1);
    }
    double out = 7;
    // Starting parameters outside [0,4) are refused with 0, whatever the distance.
    EXPECT_EQ(0, walk_outline_parameter(square, 4, 4.5, 1, &out));
    EXPECT_EQ(0, walk_outline_parameter(square, 4, -0.5, 1, &out));
}

TEST_F(PointObjectsTest, OutlineWalkNeverEndsOnAFractionOfOne) {
    // Steps that land a hair short of the last corner: the fraction (or the
    // parameter) rounds up to the end of the last edge, which is no valid
    // parameter; the walk goes on to the start of the first edge instead.
    const Point2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const double starts[] = {3.5, 3.25, 3.9};
    for (double from : starts) {
        // This is the largest double below 4 - from, so from + distance ends at or a hair below 4
        // after rounding.
        double distance = nextafter(4.0 - from, 0.0);
        double out = -1;
        ASSERT_EQ(1, walk_outline_parameter(square, 4, from, distance, &out)) << from;
        int i = (int)floor(out);
        EXPECT_TRUE(i >= 0 && i < 4 && out - i < 1) << from << " -> " << out;
        // Either the walk wraps to exactly 0 or it stops just short of 4.
        EXPECT_TRUE(out == 0 || out > 3.99) << out;
    }
}

TEST_F(PointObjectsTest, DrawingHitAndDistance) {
    // The point (2,3) lies inside around, on the boundary of edge, and outside away.
    FigureObject *p = free_point(2, 3);
    Box2D around = {1, 2, 3, 4}, edge = {2, 3, 5, 5}, away = {4, 4, 5, 5};
    EXPECT_EQ(1, test_point_meets_rect(p, &around));
    EXPECT_EQ(1, test_point_meets_rect(p, &edge));  // the box is closed
    EXPECT_EQ(0, test_point_meets_rect(p, &away));
    DrawShape shape;
    clear_draw_shape(&shape);
    // Clipping a visible point yields one shape point at its coordinates. An invisible point adds
    // nothing and returns 0, and a null shape is accepted for a visible point.
    ASSERT_EQ(1, clip_point_to_rect(p, &around, &shape));
    EXPECT_EQ(1, shape.count);
    EXPECT_EQ(2, shape.points[0].x);
    EXPECT_EQ(3, shape.points[0].y);
    clear_draw_shape(&shape);
    EXPECT_EQ(0, clip_point_to_rect(p, &away, &shape));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(1, clip_point_to_rect(p, &around, nullptr));

    Point2D from = {5, 7};
    double d = -1;
    // The distance from (2,3) to (5,7) is 5. A non-point object returns 0 and zeroes the output,
    // and a null position returns 0.
    ASSERT_EQ(1, compute_point_distance(p, &from, &d));
    EXPECT_DOUBLE_EQ(5, d);
    d = -1;
    EXPECT_EQ(0, compute_point_distance(make(KIND_NUMBER_FREE), &from, &d));
    EXPECT_EQ(0, d);
    EXPECT_EQ(0, compute_point_distance(p, nullptr, &d));
}

TEST_F(PointObjectsTest, CoordsOnlyForPointKinds) {
    // The loop relies on the point kinds being numbered contiguously from KIND_POINT_FREE to
    // KIND_POINT_BUILT. Each of them must expose coordinates and a positive payload size.
    for (int kind = KIND_POINT_FREE; kind <= KIND_POINT_BUILT; ++kind) {
        FigureObject *p = make(kind);
        EXPECT_NE(nullptr, get_point_coords(p)) << kind;
        EXPECT_GT(get_point_payload_size(kind), 0);
    }
    // Coordinates are null for a line kind and for a null object.
    EXPECT_EQ(nullptr, get_point_coords(make(KIND_LINE_BY_TWO_POINTS)));
    EXPECT_EQ(nullptr, get_point_coords(nullptr));
    Point2D a = {1, 2}, b = {0, 0};
    // The first argument is copied into the second, and a null source gives 0.
    EXPECT_EQ(1, copy_point_coords(&a, &b));
    EXPECT_EQ(2, b.y);
    EXPECT_EQ(0, copy_point_coords(nullptr, &b));
    FigureObject *on = make(KIND_POINT_ON);
    // Only on-points store a parameter, and place_free_point refuses an on-point.
    EXPECT_EQ(1, store_point_on_parameter(on, 2.5));
    EXPECT_EQ(2.5, ((PointOnData *)get_object_payload(on))->parameter);
    EXPECT_EQ(0, store_point_on_parameter(make(KIND_POINT_FREE), 1));
    EXPECT_EQ(0, place_free_point(on, &a));
}

}  // namespace

// A target no position can be worked out from (not a number, infinite, or a
// projection that overflows on a support near the largest doubles) is
// refused: the point stays where it was and keeps its parameters, which the
// figure text would otherwise save as a different place.
TEST_F(PointObjectsTest, PlacementsThatOverflowAreRefused) {
    const double inf = INFINITY, nan = NAN;
    // The line through the origin and (1e300,1e300) is defined, but projecting (1e300,0) onto it
    // overflows.
    FigureObject *origin = free_point(0, 0), *far = free_point(1e300, 1e300);
    FigureObject *free = free_point(1, 2);
    FigureObject *on = make(KIND_POINT_ON, {make(KIND_LINE_BY_TWO_POINTS, {origin, far})});
    ASSERT_EQ(1, evaluate_object(on));
    ASSERT_EQ(1, on->defined);
    struct Case {
        const char *name;
        FigureObject *point;
        Point2D target;
    } cases[] = {
        {"free point to infinity", free, {inf, 0}},
        {"free point to not a number", free, {0, nan}},
        {"free point beyond the largest double", free, {-inf, -inf}},
        {"on a far line, across it", on, {1e300, 0}},
        {"on a far line, to not a number", on, {nan, 1}},
    };
    // What the figure text saves of each point.
    auto stored = [](FigureObject *point) -> std::vector<double> {
        // On-points are compared by their stored parameter, and other points by their coordinates.
        if (point->kind == KIND_POINT_ON) return {static_cast<PointOnData *>(get_object_payload(point))->parameter};
        Point2D *position = get_point_coords(point);
        return {position->x, position->y};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> before = stored(c.point);
        // Placement returns 0, the saved values must match exactly, and re-evaluation must still
        // give a defined point.
        EXPECT_EQ(0, change_point_position(c.point, &c.target));
        EXPECT_EQ(before, stored(c.point));
        ASSERT_EQ(1, evaluate_object(c.point));
        EXPECT_EQ(1, c.point->defined);
    }
}
