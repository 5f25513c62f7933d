/*
 * Tests the plane kernel's helpers for line intersection, line parameters, projection, slope and
 * vectors, mostly through case tables whose expected return codes and outputs fix each function's
 * contract. Every table row runs under SCOPED_TRACE, so a failure names its row. Return codes are
 * compared exactly, as are snapped parameters and zeroed outputs.
 */
#include "core/geometry/plane_kernel.h"

#include <gtest/gtest.h>
#include <math.h>

// The segment from (0,0) to (1,0) is crossed by a vertical segment from (c.x,-1) to (c.x,1), so
// the raw first parameter equals c.x and the second is 0.5. At x = 1.000000005 the crossing lies
// 5e-9 past the end, and the expected t is exactly 1 with result 1. At 1.00000002 it falls outside
// the band, so no intersection is reported.
TEST(PlaneKernel, IntersectLinesSnapsParametersToSegmentEnds) {
    struct Case {
        const char *name;
        double x;  // the second segment is vertical at this x
        int result;
        double t;
    } cases[] = {
        {"within 1e-8 beyond the end", 1.000000005, 1, 1},
        {"beyond the snapping band", 1.00000002, 0, 0},
        {"within 1e-8 before the start", -0.000000005, 1, 0},
        {"inside", 0.25, 1, 0.25},
    };
    Point2D p = {0, 0}, q = {1, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2D r = {c.x, -1}, s = {c.x, 1}, point;
        double t, u;
        ASSERT_EQ(c.result, intersect_lines(&p, &q, LINE_TYPE_SEGMENT, &r, &s, LINE_TYPE_SEGMENT,
                                            &point, &t, &u));
        // The comparison is exact: a snapped t must be exactly 0 or 1, and on a miss t is expected
        // to be cleared to 0.
        EXPECT_EQ(c.t, t);
        if (c.result == 1) {
            EXPECT_DOUBLE_EQ(0.5, u);
            // p sits at the origin and q at x = 1. So point.x equals t only if the point is
            // rebuilt from the snapped parameter rather than from the raw crossing.
            EXPECT_DOUBLE_EQ(c.t, point.x);
        }
    }
}

// In the P-equals-Q row both lines are also parallel. Its -6 therefore shows that the zero-length
// direction check runs before the parallel test.
TEST(PlaneKernel, IntersectLinesCodesAndParallelTestOnUnnormalisedDirections) {
    Point2D p = {0, 0}, q = {1, 0}, r = {0.5, -1}, s = {0.5, 1}, point;
    double t, u;
    struct Case {
        const char *name;
        const Point2D *p, *q;
        int type1;
        const Point2D *r, *s;
        int type2;
        bool with_outputs;
        int result;
    } cases[] = {
        {"P missing", nullptr, &q, 0, &r, &s, 0, true, -1},
        {"S missing", &p, &q, 0, &r, nullptr, 0, true, -2},
        {"output missing", &p, &q, 0, &r, &s, 0, false, -3},
        {"invalid first type", &p, &q, 3, &r, &s, 0, true, -4},
        {"invalid second type", &p, &q, 0, &r, &s, -1, true, -5},
        {"P equals Q before the parallel test", &p, &p, 0, &p, &q, 0, true, -6},
        {"R equals S", &p, &q, 0, &r, &r, 0, true, -7},
        {"ray reaching the line", &r, &s, 1, &p, &q, 0, true, 1},
        {"ray reaching the segment", &s, &r, 1, &q, &p, 2, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Outputs are preset to 42 so the checks below can see that every result other than 1
        // clears t, u and the point to 0.
        point.x = point.y = t = u = 42;
        int result = intersect_lines(c.p, c.q, c.type1, c.r, c.s, c.type2,
                                     c.with_outputs ? &point : nullptr, &t, &u);
        EXPECT_EQ(c.result, result);
        if (result != 1) {
            EXPECT_EQ(0, t);
            EXPECT_EQ(0, u);
            if (c.with_outputs) {
                EXPECT_EQ(0, point.x);
            }
        }
    }
    // A ray from (0.5, 1) away from the segment's line does not reach it.
    Point2D up = {0.5, 2};
    // A valid ray that misses gives 0, not a negative error code.
    EXPECT_EQ(0, intersect_lines(&s, &up, LINE_TYPE_RAY, &p, &q, LINE_TYPE_LINE, &point, &t, &u));
    // Directions of length 1e-5 at right angles: h = 1e-10 counts as parallel.
    Point2D a = {0, 0}, b = {1e-5, 0}, c = {0, -5e-6}, d = {0, 5e-6};
    // The cross product of these perpendicular directions is only 1e-10. A result of 0 shows that
    // the parallel tolerance is applied to the raw directions; unit vectors at right angles would
    // give a cross product of 1.
    EXPECT_EQ(0, intersect_lines(&a, &b, LINE_TYPE_LINE, &c, &d, LINE_TYPE_LINE, &point, &t, &u));
}

// With p = (1,1) and q = (3,1), parameter t maps to x = 1 + 2t. At t = -0.5 the point (0,1) is
// still written for a ray, but 0 is returned because a ray does not extend backwards; a line
// accepts the same parameter.
TEST(PlaneKernel, LineParametersAndProjections) {
    Point2D p = {1, 1}, q = {3, 1}, point;
    EXPECT_EQ(1, point_at_line_parameter(1, LINE_TYPE_SEGMENT, &point, &p, &q));
    EXPECT_EQ(3, point.x);
    EXPECT_EQ(0, point_at_line_parameter(-0.5, LINE_TYPE_RAY, &point, &p, &q));
    EXPECT_EQ(0, point.x);
    EXPECT_EQ(1, point_at_line_parameter(-0.5, LINE_TYPE_LINE, &point, &p, &q));
    EXPECT_EQ(0, point.x);
    // An unknown type code gives -2, and a missing end point gives -1.
    EXPECT_EQ(-2, point_at_line_parameter(0.5, 5, &point, &p, &q));
    EXPECT_EQ(-1, point_at_line_parameter(0.5, 0, &point, nullptr, &q));

    // Snapping pulls t onto 0 or 1 only at ends that the line type actually has.
    double t = 1.000000005;
    snap_line_parameter(LINE_TYPE_RAY, &t);
    EXPECT_EQ(1.000000005, t);  // rays have no upper end
    snap_line_parameter(LINE_TYPE_SEGMENT, &t);
    EXPECT_EQ(1, t);
    t = -5e-9;
    snap_line_parameter(LINE_TYPE_LINE, &t);
    EXPECT_EQ(-5e-9, t);

    struct Case {
        int type;
        Point2D x;
        double t, foot_x, distance;
    } cases[] = {
        {LINE_TYPE_LINE, {0, 2}, -0.5, 0, 1},
        {LINE_TYPE_RAY, {0, 2}, 0, 1, sqrt(2.0)},
        {LINE_TYPE_SEGMENT, {5, 1}, 1, 3, 2},
        {LINE_TYPE_SEGMENT, {2, 4}, 0.5, 2, 3},
    };
    // x = (0,2) projects to t = -0.5 on the full line, with foot (0,1) and distance 1. A ray
    // clamps this to t = 0, with foot (1,1) and distance sqrt(2). A segment clamps (5,1) to t = 1
    // and keeps t = 0.5 for (2,4), at distance 3.
    for (const Case &c : cases) {
        double param, distance;
        Point2D foot;
        ASSERT_EQ(1, project_point_on_line(&p, &q, c.type, &c.x, &param, &foot, &distance));
        EXPECT_DOUBLE_EQ(c.t, param);
        EXPECT_DOUBLE_EQ(c.foot_x, foot.x);
        EXPECT_DOUBLE_EQ(c.distance, distance);
    }
    Point2D x = {0, 0};
    // P equal to Q gives -5, a missing parameter output gives -4, and a missing query point gives
    // -3.
    EXPECT_EQ(-5, project_point_on_line(&p, &p, 0, &x, &t, nullptr, nullptr));
    EXPECT_EQ(-4, project_point_on_line(&p, &q, 0, &x, nullptr, nullptr, nullptr));
    EXPECT_EQ(-3, project_point_on_line(&p, &q, 0, nullptr, &t, nullptr, nullptr));
}

// From (1,1) to (3,2) the slope is 0.5. Vertical up and down give -3 and -4, coincident points
// give -2, and each failure leaves the value at 0. A rise of 1e-9 over a run of 2 yields exactly
// 0, so tiny slopes are snapped to zero.
TEST(PlaneKernel, SlopeCodesAndVectors) {
    NumberValue slope = {5, 2, 1, 3, 4, 0, 0};
    Point2D p = {1, 1};
    struct Case {
        Point2D q;
        int result;
        double value;
    } cases[] = {
        {{3, 2}, 1, 0.5}, {{1, 3}, -3, 0}, {{1, -3}, -4, 0}, {{1, 1}, -2, 0}, {{3, 1 + 1e-9}, 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, compute_slope(&p, &c.q, &slope));
        EXPECT_EQ(c.value, slope.value);
    }
    EXPECT_EQ(2, slope.state);  // only the value is written
    EXPECT_EQ(3, slope.cm_power);

    // A 3-4 vector has length 5 and normalises to (0.6, 0.8). A zero vector cannot be normalised
    // (result 0), and null gives -1.
    Point2D v = {3, 4}, zero = {0, 0};
    double length;
    EXPECT_EQ(1, vector_length(&v, &length));
    EXPECT_EQ(5, length);
    EXPECT_EQ(1, normalize_vector(&v));
    EXPECT_DOUBLE_EQ(0.6, v.x);
    EXPECT_EQ(0, normalize_vector(&zero));
    EXPECT_EQ(-1, normalize_vector(nullptr));
    Point2D a = {1, 2}, b = {4, 6};
    // The distance is returned squared: offsets 3 and 4 give 25, not 5.
    EXPECT_EQ(1, squared_point_distance(&a, &b, &length));
    EXPECT_EQ(25, length);
    // The box test is closed and has no tolerance: the corner (1,1) counts, while x = 1.0000001
    // lies outside.
    Point2D lo = {0, 0}, hi = {1, 1}, corner = {1, 1}, out = {1.0000001, 0.5};
    EXPECT_EQ(1, is_point_in_box(&corner, &lo, &hi));
    EXPECT_EQ(0, is_point_in_box(&out, &lo, &hi));
    EXPECT_EQ(-1, is_point_in_box(&out, nullptr, &hi));
    // 5e-9 falls inside the zero band, while -2e-8 lies beyond it and keeps its sign.
    EXPECT_EQ(0, sign_with_tolerance(5e-9));
    EXPECT_EQ(-1, sign_with_tolerance(-2e-8));
}
