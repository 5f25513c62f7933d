/*
 * Checks the circle routines against figures whose answers are known exactly, mostly on or near
 * the unit circle: circle–circle and line–circle intersection, the circle through three points,
 * projection onto arcs and circles, oriented angles and bisectors, measures, and angle reduction.
 * Each call writes its results through out-pointers and returns a count or a status, and the tests
 * check both. Negative returns are checked for zero or negative radii, null pointers and
 * degenerate point sets. Several cases also check that outputs left unused or refused are zeroed.
 * Case tables run under SCOPED_TRACE so a failure names its case.
 */
#include "core/geometry/plane_circles.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

const double PI = 3.141592653589793;

// Z-component of (a−o)×(b−o): positive when b lies left of the directed line from o through a,
// negative when right. For example, o=(0,0), a=(1,0), b=(0,1) gives 1·1 − 0·0 = 1.
double cross_from(const Point2D &o, const Point2D &a, const Point2D &b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

TEST(PlaneCircles, IntersectCirclesPutsTheFirstPointLeftOfTheCentreLine) {
    struct Case {
        Point2D c1;
        double r1;
        Point2D c2;
        double r2;
    } cases[] = {
        {{0, 0}, 1, {1, 0}, 1},     {{0, 0}, 1, {-1, 0.5}, 1.5}, {{3, 2}, 2, {3, -1}, 2.5},
        {{-1, -1}, 4, {1, 2}, 1},   {{0, 0}, 2, {0, 1}, 2},      {{5, 5}, 1, {4, 4}, 1.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.c1.x << ", " << c.c1.y << ") to (" << c.c2.x
                                        << ", " << c.c2.y << ")");
        Point2D p1, p2;
        double a11, a12, a21, a22;
        // A return of 2 means two crossings. Each point comes with its angle on the first circle
        // (a11, a21) and on the second (a12, a22).
        ASSERT_EQ(2, intersect_circles(&c.c1, c.r1, &c.c2, c.r2, &p1, &a11, &a12, &p2, &a21, &a22));
        // For the first case, the centres (0,0) and (1,0) with radii 1 meet at (0.5, ±√3/2). The
        // one with positive y is left of the centre line and must come first.
        EXPECT_GT(cross_from(c.c1, c.c2, p1), 0);
        EXPECT_LT(cross_from(c.c1, c.c2, p2), 0);
        // Each point lies on both circles at the angles reported.
        const Point2D *points[2] = {&p1, &p2};
        double on1[2] = {a11, a21}, on2[2] = {a12, a22};
        for (int k = 0; k < 2; ++k) {
            // The reported angles must rebuild the point on each circle, to 1e-12.
            EXPECT_NEAR(c.c1.x + c.r1 * cos(on1[k]), points[k]->x, 1e-12);
            EXPECT_NEAR(c.c1.y + c.r1 * sin(on1[k]), points[k]->y, 1e-12);
            EXPECT_NEAR(c.c2.x + c.r2 * cos(on2[k]), points[k]->x, 1e-12);
            EXPECT_NEAR(c.c2.y + c.r2 * sin(on2[k]), points[k]->y, 1e-12);
            // Angles are reported within [0, 2π), never negative.
            EXPECT_GE(on1[k], 0);
            EXPECT_LT(on1[k], 2 * PI);
            EXPECT_GE(on2[k], 0);
            EXPECT_LT(on2[k], 2 * PI);
        }
    }
}

TEST(PlaneCircles, IntersectCirclesTangencyAndFailures) {
    Point2D c1 = {0, 0}, c2 = {2, 0}, p1, p2;
    double a11, a12, a21, a22;
    // The centres are 2 apart and the radii sum to 2, so the circles touch at (1,0). That point
    // lies at angle π as seen from c2=(2,0).
    ASSERT_EQ(1, intersect_circles(&c1, 1, &c2, 1, &p1, &a11, &a12, &p2, &a21, &a22));
    EXPECT_NEAR(1, p1.x, 1e-15);
    EXPECT_NEAR(0, p1.y, 1e-15);
    EXPECT_NEAR(PI, a12, 1e-15);
    // With one point only, the second point and its angles are left at zero.
    EXPECT_EQ(0, p2.x);
    EXPECT_EQ(0, a22);

    // A gap of 5e-9 beyond touching is a real miss, not rounding.
    Point2D far = {2.000000005, 0};
    EXPECT_EQ(0, intersect_circles(&c1, 1, &far, 1, &p1, &a11, &a12, &p2, &a21, &a22));
    // Coincident circles and concentric circles of different radii both count as no crossing.
    EXPECT_EQ(0, intersect_circles(&c1, 1, &c1, 1, &p1, &a11, &a12, &p2, &a21, &a22));
    EXPECT_EQ(0, intersect_circles(&c1, 1, &c1, 2, &p1, &a11, &a12, &p2, &a21, &a22));
    // A zero radius gives -1, a null second centre -2, a null first angle pointer -3 and a null
    // last angle pointer -4.
    EXPECT_EQ(-1, intersect_circles(&c1, 0, &c2, 1, &p1, &a11, &a12, &p2, &a21, &a22));
    EXPECT_EQ(-2, intersect_circles(&c1, 1, nullptr, 1, &p1, &a11, &a12, &p2, &a21, &a22));
    EXPECT_EQ(-3, intersect_circles(&c1, 1, &c2, 1, &p1, nullptr, &a12, &p2, &a21, &a22));
    EXPECT_EQ(-4, intersect_circles(&c1, 1, &c2, 1, &p1, &a11, &a12, &p2, &a21, nullptr));
}

// A tangent drawn through grid points, and a circle touching another, meet it
// in the touching point although the radius (a square root) rounds: the
// shortfall that rounding leaves is no gap. A real gap still misses.
TEST(PlaneCircles, TangentsThatRoundingWouldMissStillTouch) {
    struct Line {
        // These are the centre, the touching point, and two grid points on the tangent there. In
        // the first case the radius vector is (-5,-6) and p−touch is (18,-15), whose dot product
        // is −90+90 = 0.
        Point2D centre, touch, p, q;
    } lines[] = {
        {{2, 0}, {-3, -6}, {15, -21}, {-9, -1}},
        {{4, 0}, {-6, 2}, {-10, -18}, {-4, 12}},
        {{-6, -4}, {-2, 6}, {-22, 14}, {8, 2}},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(testing::Message() << "touching at (" << l.touch.x << ", " << l.touch.y << ")");
        // In the first case r = √61, which is not exact in a double.
        double r = hypot(l.touch.x - l.centre.x, l.touch.y - l.centre.y);
        Point2D p1, p2;
        double a1, a2, t1, t2;
        // One touching point is expected, not 0, even though the rounded radius may fall just
        // short of the line.
        ASSERT_EQ(1, intersect_line_circle(&l.p, &l.q, LINE_TYPE_LINE, &l.centre, r, &p1, &a1, &t1, &p2, &a2, &t2));
        EXPECT_NEAR(l.touch.x, p1.x, 1e-9);
        EXPECT_NEAR(l.touch.y, p1.y, 1e-9);
    }
    // Moved off by 1e-9 of the radius, the line misses.
    Point2D centre = {0, 0}, p = {-5, 2 + 2e-9}, q = {5, 2 + 2e-9}, p1, p2;
    double a1, a2, t1, t2;
    // The line y = 2+2e-9 against radius 2 is 1e-9 of the radius away, and must give 0.
    EXPECT_EQ(0, intersect_line_circle(&p, &q, LINE_TYPE_LINE, &centre, 2, &p1, &a1, &t1, &p2, &a2, &t2));

    // A circle and one twice its size about the point beyond the touching
    // point, touching it from outside.
    struct Pair {
        Point2D c1, c2, touch;
        double factor;   // the second radius is the first times this
    } pairs[] = {
        {{5, 6}, {-16, -21}, {-2, -3}, 2},
        {{6, -1}, {-27, 8}, {-5, 2}, 2},
        {{0, 3}, {-18, 0}, {-6, 2}, 2},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(testing::Message() << "circles touching at (" << pair.touch.x << ", " << pair.touch.y << ")");
        double r1 = hypot(pair.touch.x - pair.c1.x, pair.touch.y - pair.c1.y);
        double r2 = r1 * pair.factor;
        Point2D q1, q2;
        double b1, b2, b3, b4;
        // The same rounding tolerance must let two circles touching from outside report one point.
        ASSERT_EQ(1, intersect_circles(&pair.c1, r1, &pair.c2, r2, &q1, &b1, &b2, &q2, &b3, &b4));
        EXPECT_NEAR(pair.touch.x, q1.x, 1e-9);
        EXPECT_NEAR(pair.touch.y, q1.y, 1e-9);
    }
}

TEST(PlaneCircles, IntersectLineCircleKeepsSegmentRoots) {
    Point2D c = {0, 0}, p1, p2;
    double a1, t1, a2, t2;
    Point2D left = {-1, 1}, right = {1, 1};
    // The segment y=1 from x=−1 to 1 touches the unit circle at (0,1). That is midway along it
    // (t=0.5), at angle π/2.
    ASSERT_EQ(1, intersect_line_circle(&left, &right, LINE_TYPE_SEGMENT, &c, 1, &p1, &a1, &t1, &p2,
                                       &a2, &t2));
    EXPECT_EQ(0.5, t1);
    EXPECT_NEAR(PI / 2, a1, 1e-15);
    // The unused second root is zeroed.
    EXPECT_EQ(0, a2);
    EXPECT_EQ(0, t2);

    // Only x=−1 lies on the segment from (-3,0) to (0.5,0), at t = 2/3.5. The root x=1 lies beyond
    // Q.
    Point2D outside = {-3, 0}, inside = {0.5, 0};
    ASSERT_EQ(1, intersect_line_circle(&outside, &inside, LINE_TYPE_SEGMENT, &c, 1, &p1, &a1, &t1,
                                       &p2, &a2, &t2));
    EXPECT_DOUBLE_EQ(-1, p1.x);
    // As a full line both roots count, ordered by parameter from P toward Q, so x=1 comes second.
    ASSERT_EQ(2, intersect_line_circle(&outside, &inside, LINE_TYPE_LINE, &c, 1, &p1, &a1, &t1, &p2,
                                       &a2, &t2));
    EXPECT_LT(t1, t2);
    EXPECT_DOUBLE_EQ(1, p2.x);
    EXPECT_DOUBLE_EQ(0, a2);
    // A ray keeps the roots from its start on.
    ASSERT_EQ(1, intersect_line_circle(&inside, &outside, LINE_TYPE_RAY, &c, 1, &p1, &a1, &t1, &p2,
                                       &a2, &t2));
    EXPECT_DOUBLE_EQ(-1, p1.x);
    // Two equal defining points give -5.
    EXPECT_EQ(-5, intersect_line_circle(&inside, &inside, 0, &c, 1, &p1, &a1, &t1, &p2, &a2, &t2));
    // A negative radius gives -1.
    EXPECT_EQ(-1, intersect_line_circle(&left, &right, 0, &c, -1, &p1, &a1, &t1, &p2, &a2, &t2));
}

TEST(PlaneCircles, CircleThroughThreePointsWithBothSweeps) {
    struct Case {
        const char *name;
        Point2D a, b, c;
        // The sweep's sign follows the turn from A through B to C. In the last case it runs from
        // π/2 clockwise through 0 to π, which is −3π/2.
        double start, sweep;
    } cases[] = {
        {"counter-clockwise through B", {1, 0}, {0, 1}, {-1, 0}, 0, PI},
        {"clockwise through B", {1, 0}, {0, -1}, {-1, 0}, 0, -PI},
        {"short way counter-clockwise", {0, 1}, {-1, 0}, {0, -1}, PI / 2, PI},
        {"long way clockwise", {0, 1}, {1, 0}, {-1, 0}, PI / 2, -3 * PI / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2D centre;
        double radius, start, sweep;
        ASSERT_EQ(1, circle_through_three_points(&c.a, &c.b, &c.c, &centre, &radius, &start, &sweep));
        EXPECT_NEAR(0, centre.x, 1e-15);
        EXPECT_NEAR(0, centre.y, 1e-15);
        EXPECT_DOUBLE_EQ(1, radius);
        EXPECT_NEAR(c.start, start, 1e-15);
        EXPECT_NEAR(c.sweep, sweep, 1e-12);
    }
    // Three collinear points give -5 and zero the centre and radius. Start and sweep may be null
    // when only the circle is wanted.
    Point2D a = {0, 0}, b = {1, 1}, c = {2, 2}, centre = {5, 5};
    double radius = 5;
    EXPECT_EQ(-5, circle_through_three_points(&a, &b, &c, &centre, &radius, nullptr, nullptr));
    EXPECT_EQ(0, centre.x);
    EXPECT_EQ(0, radius);
    // A==B gives -2, A==C gives -3 and a null centre gives -1.
    EXPECT_EQ(-2, circle_through_three_points(&a, &a, &c, &centre, &radius, nullptr, nullptr));
    EXPECT_EQ(-3, circle_through_three_points(&a, &b, &a, &centre, &radius, nullptr, nullptr));
    EXPECT_EQ(-1, circle_through_three_points(&a, &b, &c, nullptr, &radius, nullptr, nullptr));
}

// Two of the three points that are one point up to rounding (the second
// found by another construction of the first) leave the circle to the
// rounding alone: refused as equal points are. Ends on one angle of the
// circle would sweep a whole turn, which the arc clip reads as nothing while
// the circle is wholly in view: refused as well.
TEST(PlaneCircles, CircleThroughThreePointsRefusesPointsThatMeetUpToRounding) {
    struct Case {
        const char *name;
        Point2D a, b, c;
        int arc_code;     // with the start and sweep asked for
        int circle_code;  // centre and radius only
    } cases[] = {
        {"C one step above A", {0, 1}, {1, -1}, {0, nextafter(1.0, 2.0)}, -3, -3},
        {"A and C both the origin up to rounding", {-1.1102230246251565e-16, -1.1102230246251565e-16}, {-1, 2},
         {-5.551115123125783e-17, -5.551115123125783e-17}, -3, -3},
        {"C a rounding clockwise of A", {0, 1}, {0, -1}, {3e-16, 1}, -3, -3},
        {"B two steps beside A", {1, 1}, {nextafter(nextafter(1.0, 2.0), 2.0), 1}, {0, -1}, -2, -2},
        {"C 1e-9 above A, on the same angle", {1, 0}, {-1, 0}, {1, 1e-9}, -3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every output is set to 7 first, so the zeroing on refusal shows.
        Point2D centre = {7, 7};
        double radius = 7, start = 7, sweep = 7;
        // The last case shows that ends on one angle are refused only when an arc is asked for.
        // The circle alone still returns 1.
        EXPECT_EQ(c.arc_code, circle_through_three_points(&c.a, &c.b, &c.c, &centre, &radius, &start, &sweep));
        EXPECT_EQ(0, centre.x);
        EXPECT_EQ(0, radius);
        EXPECT_EQ(0, sweep);
        EXPECT_EQ(c.circle_code, circle_through_three_points(&c.a, &c.b, &c.c, &centre, &radius, nullptr, nullptr));
    }
    // A millionth apart the ends are two points: nearly a whole turn.
    Point2D a = {0, 1}, b = {1, -1}, c = {0, 1 + 1e-6}, centre;
    double radius, start, sweep;
    // Ends 1e-6 apart are kept, and the sweep is just under a whole turn.
    ASSERT_EQ(1, circle_through_three_points(&a, &b, &c, &centre, &radius, &start, &sweep));
    EXPECT_GT(sweep, 2 * PI - 1e-6);
    EXPECT_LT(sweep, 2 * PI);
}

TEST(PlaneCircles, ArcsAnglesAndMeasures) {
    // Arc from 0 to π/2 of the unit circle.
    Point2D e0 = {1, 0}, e1 = {0, 1}, foot = {7, 7};
    double distance = 7;
    Point2D x = {0.5, 0.5};
    double angle = PI / 4;
    // The angle goes in as the circle projection (π/4) and comes out as the fraction along the
    // arc: (π/4 − 0)/(π/2) = 0.5.
    ASSERT_EQ(1, project_point_on_arc(&x, &distance, 0, PI / 2, &e0, &foot, &angle, &e1));
    EXPECT_DOUBLE_EQ(0.5, angle);
    EXPECT_EQ(7, foot.x);  // left to the circle projection
    angle = PI / 4;
    // With the arc reversed from π/2, the fraction is (π/4 − π/2)/(−π/2) = 0.5 again.
    ASSERT_EQ(1, project_point_on_arc(&x, &distance, PI / 2, -PI / 2, &e1, &foot, &angle, &e0));
    EXPECT_DOUBLE_EQ(0.5, angle);
    Point2D equidistant = {-1, -1};
    angle = 5 * PI / 4;
    // (-1,-1) lies off the arc and is √5 from both ends. The start end wins: fraction 0, foot
    // (1,0).
    ASSERT_EQ(1, project_point_on_arc(&equidistant, &distance, 0, PI / 2, &e0, &foot, &angle, &e1));
    EXPECT_EQ(0, angle);
    EXPECT_EQ(1, foot.x);
    EXPECT_DOUBLE_EQ(sqrt(5.0), distance);
    // Null outputs give -2.
    EXPECT_EQ(-2, project_point_on_arc(&x, nullptr, 0, 1, &e0, nullptr, nullptr, &e1));

    // The arguments are start, sweep and then the tested angle. Start 3π/2 with sweep π covers
    // 3π/2 to 5π/2, which holds 0.1.
    EXPECT_EQ(1, is_angle_on_arc(3 * PI / 2, PI, 0.1));   // across 0
    EXPECT_EQ(1, is_angle_on_arc(-PI / 4, PI / 2, -0.1)); // negative angles by whole turns
    EXPECT_EQ(0, is_angle_on_arc(0, PI / 2, PI));
    EXPECT_EQ(1, is_angle_on_arc(PI, -PI / 2, 3 * PI / 4));

    Point2D o = {1, 1}, a = {2, 1}, b = {1, 0}, d;
    // Seen from o=(1,1), a points east and b south, so the counter-clockwise angle from a to b is
    // 3π/2.
    ASSERT_EQ(1, compute_oriented_angle(&a, &angle, &o, &b));
    EXPECT_DOUBLE_EQ(3 * PI / 2, angle);
    // A first point equal to the vertex gives 0.
    EXPECT_EQ(0, compute_oriented_angle(&o, &angle, &o, &b));
    Point2D opposite = {0, 1};
    // The bisector of opposite directions (east, west) is taken as the one counter-clockwise from
    // the first: north.
    ASSERT_EQ(1, compute_angle_bisector_direction(&a, &opposite, &o, &d));
    EXPECT_DOUBLE_EQ(0, d.x);
    EXPECT_DOUBLE_EQ(1, d.y);
    Point2D up = {1, 3};
    // East and north bisect to (√0.5, √0.5).
    ASSERT_EQ(1, compute_angle_bisector_direction(&a, &up, &o, &d));
    EXPECT_DOUBLE_EQ(sqrt(0.5), d.x);

    Point2D c = {1, 1}, below = {1, -2};
    // (1,-2) lies 3 below the centre (1,1). With radius 2 the foot is at angle 3π/2 and the
    // distance is 3−2 = 1.
    ASSERT_EQ(1, project_point_on_circle(&below, &distance, 2, &c, &foot, &angle));
    EXPECT_DOUBLE_EQ(3 * PI / 2, angle);
    EXPECT_DOUBLE_EQ(1, distance);
    // A point at the centre has no single foot and gives 0.
    EXPECT_EQ(0, project_point_on_circle(&c, &distance, 2, &c, &foot, &angle));
    EXPECT_EQ(-1, project_point_on_circle(&below, &distance, 0, &c, &foot, &angle));
    EXPECT_EQ(-3, project_point_on_circle(&below, &distance, 2, &c, &foot, nullptr));

    Point2D polar;
    ASSERT_EQ(1, point_from_polar(&polar, &c, -1, 2));
    EXPECT_EQ(1, polar.x);
    EXPECT_EQ(-1, point_from_polar(&polar, nullptr, 1, 2));

    // Quadrant codes are single bits relative to (0.5,0.5): up-right 1, down-right 2, up-left 4,
    // down-left 8.
    const Point2D quadrant_points[4] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    const int codes[4] = {1, 2, 4, 8};
    Point2D half = {0.5, 0.5};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(codes[k], point_quadrant(&half, &quadrant_points[k]));

    double measure;
    NumberValue arc = {0, 1, 2, 3, 4, 0, 0};
    EXPECT_EQ(1, compute_circle_circumference(2, &measure));
    EXPECT_DOUBLE_EQ(4 * PI, measure);
    // A negative radius yields area 0 with status 1.
    EXPECT_EQ(1, compute_disc_area(-2, &measure));
    EXPECT_EQ(0, measure);
    EXPECT_EQ(-1, compute_disc_area(1, nullptr));
    // The arc length is the magnitude of radius times sweep: 2·|−π| = 2π. The state is set to 1.
    EXPECT_EQ(1, compute_arc_length(2, -PI, &arc));
    EXPECT_DOUBLE_EQ(2 * PI, arc.value);
    EXPECT_EQ(1, arc.state);
    // An argument just below −1 is clamped, giving π rather than NaN.
    EXPECT_DOUBLE_EQ(PI, acos_clamped(-1.0000001));
}

TEST(PlaneCircles, ReduceAngleStaysWithinOneTurnAtAnySize) {
    // The table covers huge, tiny and subnormal inputs. For −1e-300, adding 2π rounds to exactly
    // 2π, which the upper bound rejects.
    const double values[] = {0, 1, -1, 2 * PI, -2 * PI, 7 * PI, -1e-300, 1e6 + 0.25, -3e15,
                             1.76e115, -5.6e110, 1e300, -1e300, 4.9e-324};
    for (double v : values) {
        SCOPED_TRACE(v);
        double r = reduce_angle(v);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 2 * PI);
        // Same direction as the angle, where the angle's own cosine is exact enough.
        if (fabs(v) < 1e6) {
            EXPECT_NEAR(cos(v), cos(r), 1e-9);
        }
    }
    // An angle already in range is returned unchanged.
    EXPECT_EQ(1.0, reduce_angle(1.0));
    // NaN and infinity pass through rather than being forced into range.
    EXPECT_TRUE(isnan(reduce_angle(NAN)));
    EXPECT_TRUE(isinf(reduce_angle(INFINITY)));
}
