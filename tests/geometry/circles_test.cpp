// Circles and arcs: evaluation per kind and build code, parent checks, the
// drawing shape, part picks, distances, and the points on circles and arcs.
#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"

#include "support/figure_list_fixture.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

// Expected phases and sweeps below are multiples of this value, in radians.
const double kPi = 3.141592653589793;

// Tests run against the figure list that the base fixture keeps in `list`; every object created
// here is added to it.
class CirclesTest : public FigureListTest {
protected:
    // Builds a transformed arc by hand: a KIND_CIRCLE_ARC_BUILT record with the given parents,
    // then its build code. A refused code is reported through EXPECT_EQ rather than ASSERT_EQ,
    // because gtest's ASSERT macros need a void function and this helper returns the arc.
    FigureObject *built_arc(int code, std::vector<FigureObject *> parents) {
        // The allocation is the object header followed by the payload size the circle module
        // reports for this kind. The parent count and array are passed in that order.
        FigureObject *arc = create_figure_object(list, KIND_CIRCLE_ARC_BUILT,
                                                 sizeof(FigureObject) + get_circle_payload_size(KIND_CIRCLE_ARC_BUILT),
                                                 (int)parents.size(), parents.data());
        EXPECT_EQ(1, store_circle_build_code(arc, code));
        return arc;
    }
};

TEST_F(CirclesTest, CirclesAndArcsThroughPoints) {
    // Centre and point coincide, so the circle starts with radius 0 and is still defined.
    FigureObject *c = point(1, 1), *p = point(1, 1);
    FigureObject *by_point = create_circle_by_center_and_point(list, c, p);
    ASSERT_EQ(1, is_object_defined(by_point));
    EXPECT_EQ(0, get_circle_data(by_point)->radius);
    // Drawn as its centre while that is in view.
    Box2D view = {0, 0, 10, 10}, away = {5, 5, 6, 6};
    DrawShape shape;
    clear_draw_shape(&shape);
    // A zero-radius circle is not drawn as an empty shape. Its count is set to the
    // DRAW_SHAPE_ZERO_CIRCLE marker instead of a number of points.
    ASSERT_EQ(1, clip_circle_to_rect(by_point, &shape, &view));
    EXPECT_EQ(DRAW_SHAPE_ZERO_CIRCLE, shape.count);
    // With the centre out of the clip box the call returns 0, so nothing is drawn.
    EXPECT_EQ(0, clip_circle_to_rect(by_point, &shape, &away));

    // Moving p to (1, 3) puts it 2 above the centre. The radius becomes 2 and the phase atan2(2,
    // 0) = π/2, the direction from centre to point.
    move(p, 1, 3);
    ASSERT_EQ(1, is_object_defined(by_point));
    EXPECT_DOUBLE_EQ(2, get_circle_data(by_point)->radius);
    EXPECT_DOUBLE_EQ(kPi / 2, get_circle_data(by_point)->phase);
    // Back on the centre: radius 0, the previous phase stays.
    move(p, 1, 1);
    ASSERT_EQ(1, is_object_defined(by_point));
    EXPECT_EQ(0, get_circle_data(by_point)->radius);
    EXPECT_DOUBLE_EQ(kPi / 2, get_circle_data(by_point)->phase);

    FigureObject *a = point(1, 0), *up = point(0, 1), *down = point(0, -1), *west = point(-1, 0);
    // Going from (1, 0) through (0, 1) to (−1, 0) is counter-clockwise and gives sweep +π. Through
    // (0, −1) it is clockwise and gives −π, so the sign of sweep carries the direction.
    FigureObject *ccw = create_arc_by_three_points(list, a, up, west);
    FigureObject *cw = create_arc_by_three_points(list, a, down, west);
    ASSERT_EQ(1, is_object_defined(ccw));
    ASSERT_EQ(1, is_object_defined(cw));
    EXPECT_NEAR(kPi, get_arc_data(ccw)->sweep, 1e-12);
    EXPECT_NEAR(-kPi, get_arc_data(cw)->sweep, 1e-12);
    // The second end is the third defining point, (−1, 0).
    EXPECT_EQ(-1, get_arc_data(cw)->second_end.x);
    // The circle through (0, 1), (1, 0) and (0, −1) is the unit circle. Its phase π/2 is the angle
    // of the first point, (0, 1).
    FigureObject *circle = create_circle_by_three_points(list, up, a, down);
    ASSERT_EQ(1, is_object_defined(circle));
    EXPECT_NEAR(kPi / 2, get_circle_data(circle)->phase, 1e-12);
    EXPECT_NEAR(1, get_circle_data(circle)->radius, 1e-12);

    // Collinear or equal points give nothing.
    move(up, 0, 0);
    // With up at the origin, (1, 0), (0, 0) and (−1, 0) all lie on the x-axis.
    EXPECT_EQ(0, is_object_defined(ccw));
    // Moving down onto a repeats a point for both the clockwise arc and the circle.
    move(down, 1, 0);
    EXPECT_EQ(0, is_object_defined(cw));
    EXPECT_EQ(0, is_object_defined(circle));
}

// An arc from A through B to a point put on a circle at A, the point that
// defines that circle: the point lands a rounding away from A. The arc (and
// the circle through the three) is undefined, as with A itself as third
// point; it swept a whole turn about a centre the rounding chose, drawn only
// while part of it lay out of view, or nearly a whole turn.
TEST_F(CirclesTest, ArcBackToItsStartUpToRoundingIsUndefined) {
    // Each case places the carrier circle so that the point at parameter 0 on it comes back to A
    // only up to rounding.
    struct Case {
        const char *name;
        double cx, cy;  // centre of the circle through A that carries C
    } cases[] = {
        {"a whole turn", 1, 0},
        {"a hair short of a whole turn", -3, 3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A = (0, 1) and B = (1, −1) stay the same in every case; only the carrier's centre
        // changes.
        FigureObject *a = point(0, 1), *b = point(1, -1);
        FigureObject *carrier = create_circle_by_center_and_point(list, point(k.cx, k.cy), a);
        // Parameter 0 puts C on the carrier's defining point, which is A.
        FigureObject *c = create_point_on_object(list, carrier);
        ASSERT_EQ(1, store_point_on_parameter(c, 0));
        ASSERT_EQ(1, evaluate_object(c));
        const Point2D *start = get_point_coords(a), *end = get_point_coords(c);
        // This guard makes sure the case really tests near-equal points. If C came out exactly
        // equal to A, the case would only repeat the plain duplicate-point check.
        ASSERT_TRUE(start->x != end->x || start->y != end->y);  // apart by rounding only
        ASSERT_NEAR(start->x, end->x, 1e-14);
        ASSERT_NEAR(start->y, end->y, 1e-14);
        EXPECT_EQ(0, is_object_defined(create_arc_by_three_points(list, a, b, c)));
        EXPECT_EQ(0, is_object_defined(create_circle_by_three_points(list, a, b, c)));
        // A hundredth of a radian on, C makes an arc of nearly a whole turn.
        ASSERT_EQ(1, store_point_on_parameter(c, -0.01));
        invalidate_dependants(c);
        FigureObject *arc = create_arc_by_three_points(list, a, b, c);
        ASSERT_EQ(1, is_object_defined(arc));
        // A whole turn is 2π ≈ 6.283, so a sweep between 6 and 2π is nearly whole but not whole.
        EXPECT_GT(fabs(get_arc_data(arc)->sweep), 6);
        EXPECT_LT(fabs(get_arc_data(arc)->sweep), 2 * kPi);
    }
}

TEST_F(CirclesTest, RadiusOfACircleByCentreAndRadius) {
    // Only the centre is a parent here; the radius is set afterwards through change_circle_radius.
    FigureObject *circle = create_circle_by_center_and_radius(list, point(2, 3));
    // A negative value is accepted and stored as its magnitude, so −2 yields radius 2.
    ASSERT_EQ(1, change_circle_radius(circle, -2));
    ASSERT_EQ(1, is_object_defined(circle));
    Point2D centre;
    double radius = 0;
    ASSERT_EQ(1, query_circle_center_radius(circle, &centre, &radius));
    EXPECT_EQ(2, radius);
    EXPECT_EQ(3, centre.y);
    // A circle whose radius comes from a defining point refuses a direct radius change and returns
    // 0.
    EXPECT_EQ(0, change_circle_radius(create_circle_by_center_and_point(list, point(0, 0), point(1, 0)), 3));
    // A radius that is not finite is refused and the circle keeps its own.
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_EQ(0, change_circle_radius(circle, bad));
        ASSERT_EQ(1, query_circle_center_radius(circle, &centre, &radius));
        EXPECT_EQ(2, radius);
    }
}

TEST_F(CirclesTest, BuiltCirclesByBuildCode) {
    FigureObject *a = point(0, 0), *b = point(3, 4), *c = point(10, 10), *o = point(1, 1);
    FigureObject *segment = create_segment(list, a, b);
    // The source has centre (1, 1) and radius 2 from its point (1, 3). The circle transforms below
    // all keep its phase π/2.
    FigureObject *source = create_circle_by_center_and_point(list, o, point(1, 3));  // radius 2, phase π/2
    // The mirror is the x-axis, through (0, 0) and (1, 0).
    FigureObject *mirror = create_line_by_two_points(list, a, point(1, 0));
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> parents;
        // This is the expected result of is_object_defined. Centre, radius and phase are checked
        // only when it is 1.
        int defined;
        // Worked values: |AB| = |(3, 4)| = 5. Central symmetry about (0, 0) sends (1, 1) to (−1,
        // −1), and the x-axis mirror sends it to (1, −1). Translating by (3, 4) gives (4, 5), and
        // turning 90° about the origin gives (−1, 1). Dilation by −2 gives (−2, −2) and radius 2·2
        // = 4. Compass circles by a circle or a number start at phase 0, and a negative number is
        // refused instead of being made positive.
        double x, y, radius, phase;
    } cases[] = {
        {"compass by two points", 28, {a, b, c}, 1, 10, 10, 5, atan2(4.0, 3.0)},
        {"compass by segment", 29, {segment, c}, 1, 10, 10, 5, atan2(4.0, 3.0)},
        {"compass by circle", 30, {source, c}, 1, 10, 10, 2, 0},
        {"compass by number", 31, {number(1.5), c}, 1, 10, 10, 1.5, 0},
        {"compass by zero", 31, {number(0), c}, 1, 10, 10, 0, 0},
        {"compass by a negative number", 31, {number(-1), c}, 0, 0, 0, 0, 0},
        {"compass by an undefined number", 31, {number(1, 0, NUMBER_INFINITE), c}, 0, 0, 0, 0, 0},
        {"compass by a NaN number", 31, {number(NAN), c}, 0, 0, 0, 0, 0},
        {"compass by an infinite number", 31, {number(INFINITY), c}, 0, 0, 0, 0, 0},
        {"central symmetry", 32, {source, a}, 1, -1, -1, 2, kPi / 2},
        {"axial symmetry", 33, {source, mirror}, 1, 1, -1, 2, kPi / 2},
        {"translation by two points", 35, {source, a, b}, 1, 4, 5, 2, kPi / 2},
        {"rotation by 90 degrees", 36, {source, a, number(90, UNIT_CLASS_DEGREE)}, 1, -1, 1, 2, kPi / 2},
        {"dilation by -2", 37, {source, a, number(-2)}, 1, -2, -2, 4, kPi / 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // This call takes the build code first, then the parents and then their count. That order
        // differs from create_figure_object.
        FigureObject *circle = create_built_circle(list, k.code, k.parents.data(), (int)k.parents.size());
        // An object is created even when it will be undefined, so only the definedness check tells
        // the cases apart.
        ASSERT_NE(nullptr, circle);
        ASSERT_EQ(k.defined, is_object_defined(circle));
        if (!k.defined) continue;
        const CircleData *data = get_circle_data(circle);
        EXPECT_NEAR(k.x, data->centre.x, 1e-12);
        EXPECT_NEAR(k.y, data->centre.y, 1e-12);
        EXPECT_NEAR(k.radius, data->radius, 1e-12);
        EXPECT_NEAR(k.phase, data->phase, 1e-12);
    }
    // The centre object of the compass circles and of the circles by centre.
    FigureObject *compass = create_compass_circle_by_number(list, number(2), c);
    // A compass circle reports its last parent, the point it is centred on, as its centre object.
    EXPECT_EQ(c, get_circle_center_object(compass));
    EXPECT_EQ(o, get_circle_center_object(source));
    // A non-circle has no centre object.
    EXPECT_EQ(nullptr, get_circle_center_object(segment));
}

TEST_F(CirclesTest, BuiltArcsKeepTheirEndsInOrder) {
    FigureObject *a = point(1, 0), *b = point(0, 1), *w = point(-1, 0), *origin = point(0, 0);
    FigureObject *arc = create_arc_by_three_points(list, a, b, w);  // upper half, counter-clockwise
    FigureObject *x_axis = create_line_by_two_points(list, origin, a);
    struct Case {
        const char *name;
        int code;
        std::vector<FigureObject *> parents;
        // The ends are listed in the order the image stores them, which after a dilation need not
        // be the order of the source arc's ends.
        Point2D first, second, centre;
        // Worked values: the x-axis reflection leaves both ends in place but turns the upper half
        // into the lower, so the sweep becomes −π. The half-turn about (1, 0) keeps the first end,
        // sends (−1, 0) to (3, 0) and keeps the sweep. Dilation by −1 swaps where the ends lie.
        // Translating by (0, 1) lifts everything by 1.
        double sweep;
    } cases[] = {
        {"reflection turns the sweep", 39, {arc, x_axis}, {1, 0}, {-1, 0}, {0, 0}, -kPi},
        {"central symmetry", 38, {arc, a}, {1, 0}, {3, 0}, {2, 0}, kPi},
        {"dilation by -1", 43, {arc, origin, number(-1)}, {-1, 0}, {1, 0}, {0, 0}, kPi},
        {"translation by two points", 41, {arc, origin, b}, {1, 1}, {-1, 1}, {0, 1}, kPi},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FigureObject *image = built_arc(k.code, k.parents);
        ASSERT_EQ(1, is_object_defined(image));
        const ArcData *data = get_arc_data(image);
        EXPECT_NEAR(k.first.x, data->first_end.x, 1e-12);
        EXPECT_NEAR(k.first.y, data->first_end.y, 1e-12);
        EXPECT_NEAR(k.second.x, data->second_end.x, 1e-12);
        EXPECT_NEAR(k.second.y, data->second_end.y, 1e-12);
        EXPECT_NEAR(k.centre.x, data->circle.centre.x, 1e-12);
        EXPECT_NEAR(k.centre.y, data->circle.centre.y, 1e-12);
        // Every transform used here keeps the radius at 1; dilation by −1 scales it by |−1|.
        EXPECT_NEAR(1, data->circle.radius, 1e-12);
        EXPECT_NEAR(k.sweep, data->sweep, 1e-12);
    }
    // A dilation by 0 collapses the arc: no circle passes through its image.
    EXPECT_EQ(0, is_object_defined(built_arc(43, {arc, origin, number(0)})));
}

TEST_F(CirclesTest, ParentChecks) {
    FigureObject *a = point(0, 0), *b = point(1, 0), *c = point(0, 1);
    FigureObject *circle = create_circle_by_center_and_point(list, a, b);
    FigureObject *arc = create_arc_by_three_points(list, a, b, c);
    FigureObject *line = create_line_by_two_points(list, a, b), *segment = create_segment(list, a, c);
    FigureObject *n = number(1);
    struct Case {
        const char *name;
        // Code is the build code for the built kinds and 0 for the others.
        int kind, code;
        std::vector<FigureObject *> parents;
        int accepted;
    } cases[] = {
        {"centre and point", KIND_CIRCLE_BY_CENTER_AND_POINT, 0, {a, b}, 1},
        {"centre twice", KIND_CIRCLE_BY_CENTER_AND_POINT, 0, {a, a}, 0},
        {"three points with a repeat", KIND_CIRCLE_ARC_BY_THREE_POINTS, 0, {a, b, a}, 0},
        {"compass with equal A and B", KIND_CIRCLE_BUILT, 28, {a, a, c}, 0},
        {"compass centred on A", KIND_CIRCLE_BUILT, 28, {a, b, a}, 1},
        {"compass by a line", KIND_CIRCLE_BUILT, 29, {line, c}, 0},
        {"compass by a segment", KIND_CIRCLE_BUILT, 29, {segment, c}, 1},
        {"compass by an arc", KIND_CIRCLE_BUILT, 30, {arc, c}, 1},
        {"compass by a point", KIND_CIRCLE_BUILT, 31, {b, c}, 0},
        {"reflection in a line", KIND_CIRCLE_BUILT, 33, {circle, line}, 1},
        {"rotation of a circle", KIND_CIRCLE_BUILT, 36, {circle, a, n}, 1},
        {"build code of an arc", KIND_CIRCLE_BUILT, 38, {circle, a}, 0},
        {"arc symmetry of a circle", KIND_CIRCLE_ARC_BUILT, 38, {circle, a}, 0},
        {"arc symmetry", KIND_CIRCLE_ARC_BUILT, 38, {arc, a}, 1},
        {"arc dilation", KIND_CIRCLE_ARC_BUILT, 43, {arc, a, n}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The argument order is parents, kind, count, code. The cases show that repeated points
        // are refused wherever they would coincide as defining points. A compass centred on its
        // own A is still accepted, and arc codes are refused under the circle-built kind.
        EXPECT_EQ(k.accepted, check_circle_parents(k.parents.data(), k.kind, (int)k.parents.size(), k.code));
    }
    // A null parent array is refused.
    EXPECT_EQ(0, check_circle_parents(nullptr, KIND_CIRCLE_BY_CENTER_AND_RADIUS, 1, 0));
}

TEST_F(CirclesTest, PartPicksOfDiscOutlineAndArc) {
    FigureObject *centre = point(0, 0);
    // The circle has centre (0, 0) and radius 5. The arc is its upper half from (5, 0) to (−5, 0),
    // and the clockwise arc is the lower half.
    FigureObject *circle = create_circle_by_center_and_point(list, centre, point(5, 0));
    FigureObject *arc = create_arc_by_three_points(list, point(5, 0), point(0, 5), point(-5, 0));
    evaluate_object(circle);
    evaluate_object(arc);
    FigureObject *clockwise = create_arc_by_three_points(list, point(5, 0), point(0, -5), point(-5, 0));
    evaluate_object(clockwise);
    // Each box is 0.4 wide, centred on the given point.
    auto around = [](double x, double y) { return Box2D{x - 0.2, y - 0.2, x + 0.2, y + 0.2}; };
    struct Case {
        const char *name;
        FigureObject *object;
        Box2D box;
        // For arc ends, index tells which end was hit: 0 for the first end and 1 for the second.
        int code, index;
    } cases[] = {
        {"box inside the disc", circle, around(1, 1), PART_CIRCLE_INTERIOR, 0},
        {"box across the outline", circle, around(0, 5), PART_CIRCLE_OUTLINE, 0},
        {"box outside", circle, around(6, 6), PART_NONE, 0},
        {"box around the whole circle", circle, Box2D{-9, -9, 9, 9}, PART_CIRCLE_OUTLINE, 0},
        {"arc's first end", arc, around(5, 0), PART_ARC_END, 0},
        {"arc's second end", arc, around(-5, 0), PART_ARC_END, 1},
        {"arc's body", arc, around(0, 5), PART_ARC_BODY, 0},
        {"the missing half of the arc", arc, around(0, -5), PART_NONE, 0},
        {"a clockwise arc's body", clockwise, around(0, -5), PART_ARC_BODY, 0},
        {"the missing half of a clockwise arc", clockwise, around(0, 5), PART_NONE, 0},
        {"a clockwise arc's second end", clockwise, around(-5, 0), PART_ARC_END, 1},
        {"inside the arc's circle", arc, around(1, 1), PART_NONE, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Starting every field at 9 shows that the pick writes all three fields, extra included,
        // even when nothing is hit.
        PickPart part = {9, 9, 9};
        // The pick returns 1 exactly when some part is hit. So the PART_NONE cases, which expect a
        // return of 0, rely on PART_NONE being 0.
        EXPECT_EQ(k.code ? 1 : 0, pick_object_part(&k.box, &part, k.object));
        EXPECT_EQ(k.code, part.code);
        EXPECT_EQ(k.index, part.index);
        EXPECT_EQ(0, part.extra);
    }
    // The rectangle test is the outline's: a box inside the disc does not meet it.
    Box2D inside = around(1, 1), across = around(0, 5);
    // Although a pick inside the disc reports the interior, the rectangle test counts only the
    // outline.
    EXPECT_EQ(0, object_meets_rect(circle, &inside));
    EXPECT_EQ(1, object_meets_rect(circle, &across));
    EXPECT_EQ(0, object_meets_rect(arc, &inside));

    // The point (0, −8) lies straight below the centre.
    Point2D from = {0, -8};
    double d = -1;
    ASSERT_EQ(1, compute_object_distance(&from, circle, &d));
    // Distance to the outline is 8 − 5 = 3.
    EXPECT_DOUBLE_EQ(3, d);
    ASSERT_EQ(1, compute_object_distance(&from, arc, &d));
    // The upper arc misses (0, −5), so the nearest point is an end: √(5² + 8²) = √89.
    EXPECT_NEAR(sqrt(89.0), d, 1e-12);  // to the nearer end
    ASSERT_EQ(1, compute_object_distance(&from, clockwise, &d));
    // The lower, clockwise arc passes through (0, −5), giving 3.
    EXPECT_NEAR(3, d, 1e-12);
    ASSERT_EQ(1, compute_object_distance(&from, create_circle_by_center_and_radius(list, centre), &d));
    // A circle by centre and radius that was given no radius measures 8, the distance to its
    // centre.
    EXPECT_DOUBLE_EQ(8, d);
}

TEST_F(CirclesTest, PointsOnCirclesAndArcs) {
    FigureObject *c = point(0, 0), *p = point(2, 0);
    // The circle has radius 2 at the origin, with its defining point at angle 0.
    FigureObject *circle = create_circle_by_center_and_point(list, c, p);
    FigureObject *on = create_point_on_object(list, circle);
    // The drag target (0, 5) is projected onto the circle at (0, 2).
    move(on, 0, 5);  // a quarter turn from the defining point
    Point2D at;
    ASSERT_EQ(1, query_point_position(on, &at));
    EXPECT_NEAR(0, at.x, 1e-12);
    EXPECT_NEAR(2, at.y, 1e-12);
    // Turning the defining point turns the point with it.
    move(p, 0, 2);
    ASSERT_EQ(1, query_point_position(on, &at));
    EXPECT_NEAR(-2, at.x, 1e-12);
    EXPECT_NEAR(0, at.y, 1e-12);

    // A point in the region is free inside the disc, so the move to (0, 1) is kept as is.
    FigureObject *inside = create_point_in_region(list, circle);
    move(inside, 0, 1);
    ASSERT_EQ(1, query_point_position(inside, &at));
    EXPECT_NEAR(1, at.y, 1e-12);
    // Dragged outside it keeps its angle and lands on the circle; dragged onto
    // the centre it sits there; it turns with the defining point.
    move(inside, -7, 0);
    ASSERT_EQ(1, query_point_position(inside, &at));
    EXPECT_NEAR(-2, at.x, 1e-12);
    EXPECT_NEAR(0, at.y, 1e-12);
    // Moving p back to (2, 0) turns the defining point clockwise by π/2, so the region point goes
    // from (−2, 0) to (0, 2).
    move(p, 2, 0);  // a quarter turn back
    ASSERT_EQ(1, query_point_position(inside, &at));
    EXPECT_NEAR(0, at.x, 1e-12);
    EXPECT_NEAR(2, at.y, 1e-12);
    move(inside, 0, 0);
    ASSERT_EQ(1, query_point_position(inside, &at));
    EXPECT_NEAR(0, at.x, 1e-12);
    EXPECT_NEAR(0, at.y, 1e-12);
    move(p, 0, 2);

    FigureObject *a = point(1, 0), *w = point(-1, 0);
    // This arc is the lower half of the unit circle, running clockwise from (1, 0) to (−1, 0).
    FigureObject *arc = create_arc_by_three_points(list, a, point(0, -1), w);
    FigureObject *on_arc = create_point_on_object(list, arc);
    // The drag target lies above the x-axis, away from the lower half. The point is clamped to an
    // end, here exactly (1, 0).
    move(on_arc, 9, 9);  // nearer to the first end
    ASSERT_EQ(1, query_point_position(on_arc, &at));
    EXPECT_EQ(1, at.x);
    EXPECT_EQ(0, at.y);
    // An arc has no interior, so creating a region point on it gives nullptr.
    EXPECT_EQ(nullptr, create_point_in_region(list, arc));

    // The ends of a transformed arc are vertex points of it.
    FigureObject *image = built_arc(BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS, {arc, c, point(0, 3)});
    // Index 1 is the second end, (−1, 0) + (0, 3) = (−1, 3).
    FigureObject *end = create_arc_endpoint(list, image, 1);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(KIND_POINT_VERTEX_OF_CIRCLE, end->kind);
    ASSERT_EQ(1, query_point_position(end, &at));
    EXPECT_NEAR(-1, at.x, 1e-12);
    EXPECT_NEAR(3, at.y, 1e-12);
    // A full circle has no ends.
    FigureObject *no_end = create_figure_object(list, KIND_POINT_VERTEX_OF_CIRCLE,
                                                sizeof(FigureObject) + sizeof(VertexPointData), 1, &circle);
    EXPECT_EQ(0, is_object_defined(no_end));
}

}  // namespace
