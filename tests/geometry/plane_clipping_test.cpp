/*
 * Checks clipping of lines, rays, segments, circles and arcs to an axis-aligned box, with results
 * in a PlaneClip. In a PlaneClip, count gives how many params and points are filled. For lines the
 * params are positions along P→Q, with P at 0 and Q at 1. For circles they are angles, paired as
 * entry and exit counter-clockwise, and count −1 marks a wholly visible circle. clip_arc_to_box
 * narrows a PlaneClip already filled by clip_circle_to_box, so circle clipping must run first. The
 * last test samples each circle and compares with a direct point-in-box check.
 */
#include "core/geometry/plane_clipping.h"

#include <gtest/gtest.h>
#include <math.h>

#include "core/geometry/plane_circles.h"

namespace {

const double PI = 3.141592653589793;

}  // namespace

TEST(PlaneClipping, LinesRaysAndSegmentsAgainstABox) {
    const Point2D lo = {0, 0}, hi = {4, 3};
    struct Case {
        const char *name;
        Point2D p, q;
        int type;
        int result, count;
        double first, last;
    } cases[] = {
        {"segment inside", {1, 1}, {3, 2}, LINE_TYPE_SEGMENT, 1, 2, 0, 1},
        {"ray starting inside", {1, 1}, {2, 1}, LINE_TYPE_RAY, 1, 2, 0, 3},
        {"line through one corner only", {-1, 1}, {1, -1}, LINE_TYPE_LINE, 1, 1, 0.5, 0.5},
        {"segment crossing", {-1, 1}, {5, 2}, LINE_TYPE_SEGMENT, 1, 2, 1.0 / 6, 5.0 / 6},
        {"line missing the box", {-1, 5}, {5, 4}, LINE_TYPE_LINE, 0, 0, 0, 0},
        {"segment left of the box", {-2, 1}, {-1, 2}, LINE_TYPE_SEGMENT, 0, 0, 0, 0},
        {"ray leaving the box", {5, 1}, {6, 1}, LINE_TYPE_RAY, 0, 0, 0, 0},
        {"segment ending inside", {-2, 1}, {2, 1}, LINE_TYPE_SEGMENT, 1, 2, 0.5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaneClip clip;
        // Starting count at 99 shows the call overwrites it, including with 0 on a miss.
        clip.count = 99;
        ASSERT_EQ(c.result, clip_line_to_box(&c.p, &c.q, c.type, &lo, &hi, &clip));
        ASSERT_EQ(c.count, clip.count);
        if (c.count >= 1) {
            EXPECT_NEAR(c.first, clip.params[0], 1e-15);
            EXPECT_NEAR(c.p.x + c.first * (c.q.x - c.p.x), clip.points[0].x, 1e-15);
        }
        if (c.count == 2) {
            EXPECT_NEAR(c.last, clip.params[1], 1e-15);
        }
        // A null clip still returns the same result.
        EXPECT_EQ(c.result, clip_line_to_box(&c.p, &c.q, c.type, &lo, &hi, nullptr));
    }
    Point2D p = {1, 1};
    PlaneClip clip;
    // Equal points give -5, line type 3 gives -2, a null box corner gives -3 and a null P gives
    // -1.
    EXPECT_EQ(-5, clip_line_to_box(&p, &p, 0, &lo, &hi, &clip));
    EXPECT_EQ(-2, clip_line_to_box(&p, &hi, 3, &lo, &hi, &clip));
    EXPECT_EQ(-3, clip_line_to_box(&p, &hi, 0, nullptr, &hi, &clip));
    EXPECT_EQ(-1, clip_line_to_box(nullptr, &hi, 0, &lo, &hi, &clip));
}

// A line, ray or segment given by points far beyond the box (1e17 cm and
// more) that passes through it: what shows in the box is where the line runs
// there. Worked out from the far points, the crossings with the box's sides
// lost the box's own size to rounding (a unit in the last place of 1e17 is
// 16 cm), so such a line was drawn half, elsewhere or not at all, and its
// picks missed.
TEST(PlaneClipping, LinesThroughFarPointsAreClippedWhereTheyRun) {
    const Point2D lo = {-10, -7}, hi = {10, 7};
    struct Case {
        const char *name;
        Point2D p, q;
        int type;
        int result;
        Point2D first, last;  // ends of the visible piece, in the order P to Q
    } cases[] = {
        {"segment along y = x", {-1e17, -1e17}, {1e17, 1e17}, LINE_TYPE_SEGMENT, 1, {-7, -7}, {7, 7}},
        {"segment along y = -x/3", {-3e17, 1e17}, {3e17, -1e17}, LINE_TYPE_SEGMENT, 1, {-10, 10.0 / 3}, {10, -10.0 / 3}},
        {"line along y = x/2", {-1e18, -5e17}, {1e18, 5e17}, LINE_TYPE_LINE, 1, {-10, -5}, {10, 5}},
        {"line given backwards", {1e18, 5e17}, {-1e18, -5e17}, LINE_TYPE_LINE, 1, {10, 5}, {-10, -5}},
        {"line of the largest numbers", {-1e300, -1e300}, {1e300, 1e300}, LINE_TYPE_LINE, 1, {-7, -7}, {7, 7}},
        {"line of opposite huge ends", {-1.7e308, 1.7e308}, {1.7e308, -1.7e308}, LINE_TYPE_LINE, 1, {-7, 7}, {7, -7}},
        {"ray from the middle to far out", {0, 0}, {1e300, 1e300}, LINE_TYPE_RAY, 1, {0, 0}, {7, 7}},
        {"ray from far out", {-1e17, -1e17}, {-1e17 + 64, -1e17 + 64}, LINE_TYPE_RAY, 1, {-7, -7}, {7, 7}},
        {"ray from far out, away", {-1e17, -1e17}, {-1e17 - 64, -1e17 - 64}, LINE_TYPE_RAY, 0, {0, 0}, {0, 0}},
        {"segment ending in the middle", {0, 1}, {1e17, 1e17 + 1}, LINE_TYPE_SEGMENT, 1, {0, 1}, {6, 7}},
        {"segment from far out ending in the middle", {1e17, 1e17}, {0, 1}, LINE_TYPE_SEGMENT, 1, {6, 7}, {0, 1}},
        {"segment from far out ending at a side", {-1e17, 5}, {10, 5}, LINE_TYPE_SEGMENT, 1, {-10, 5}, {10, 5}},
        {"segment from far out ending short of the box", {-1e17, 5}, {-10.5, 5}, LINE_TYPE_SEGMENT, 0, {0, 0}, {0, 0}},
        {"segment passing above", {-1e17, 1e3}, {1e17, 1e3}, LINE_TYPE_SEGMENT, 0, {0, 0}, {0, 0}},
        {"line cutting a corner", {-1e17, -1e17 + 16}, {1e17, 1e17 + 16}, LINE_TYPE_LINE, 1, {-10, 6}, {-9, 7}},
        {"line passing beside a corner", {-1e17, -1e17 + 32}, {1e17, 1e17 + 32}, LINE_TYPE_LINE, 0, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaneClip clip;
        clip.count = 99;
        const int result = clip_line_to_box(&c.p, &c.q, c.type, &lo, &hi, &clip);
        EXPECT_EQ(c.result, result);
        // With a null clip the return value must still agree.
        EXPECT_EQ(c.result, clip_line_to_box(&c.p, &c.q, c.type, &lo, &hi, nullptr));
        if (result != c.result) continue;
        if (c.result != 1) {
            EXPECT_EQ(0, clip.count);
            continue;
        }
        EXPECT_EQ(2, clip.count);
        if (clip.count != 2) continue;
        EXPECT_NEAR(c.first.x, clip.points[0].x, 1e-9);
        EXPECT_NEAR(c.first.y, clip.points[0].y, 1e-9);
        EXPECT_NEAR(c.last.x, clip.points[1].x, 1e-9);
        EXPECT_NEAR(c.last.y, clip.points[1].y, 1e-9);
        // Far out the two parameters may round to one number, never go back.
        EXPECT_LE(clip.params[0], clip.params[1]);
    }
}

TEST(PlaneClipping, CircleCountsAgainstABox) {
    struct Case {
        const char *name;
        Point2D c;
        double r;
        Point2D lo, hi;
        int result, count;
    } cases[] = {
        {"inside, touching a side from inside", {2, 1.5}, 1.5, {0, 0}, {4, 3}, 1, -1},
        {"crossing all four sides", {0, 0}, 1.2, {-1, -1}, {1, 1}, 1, 8},
        {"enclosing the box", {0, 0}, 2, {-1, -1}, {1, 1}, 0, 0},
        {"far away", {10, 0}, 1, {-1, -1}, {1, 1}, 0, 0},
        {"touching from outside", {2, 0}, 1, {-1, -1}, {1, 1}, 0, 0},
        {"crossing the left side", {0, 0}, 1, {-0.5, -2}, {3, 2}, 1, 2},
        {"crossing two sides at a corner", {0, 0}, 1, {0, 0}, {2, 2}, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaneClip clip;
        ASSERT_EQ(c.result, clip_circle_to_box(&c.c, c.r, &c.lo, &c.hi, &clip));
        ASSERT_EQ(c.count, clip.count);
        // Every visible piece runs counter-clockwise through the box.
        for (int k = 0; k + 1 < clip.count; k += 2) {
            double a = clip.params[k], b = clip.params[k + 1];
            if (b < a) b += 2 * PI;
            double middle = 0.5 * (a + b);
            Point2D m = {c.c.x + c.r * cos(middle), c.c.y + c.r * sin(middle)};
            EXPECT_TRUE(m.x > c.lo.x && m.x < c.hi.x && m.y > c.lo.y && m.y < c.hi.y)
                << "piece " << k / 2;
            EXPECT_NEAR(c.c.x + c.r * cos(clip.params[k]), clip.points[k].x, 1e-12);
        }
    }
    Point2D centre = {0, 0}, lo = {-1, -1}, hi = {1, 1};
    PlaneClip clip;
    // A zero radius and a null clip both give -1.
    EXPECT_EQ(-1, clip_circle_to_box(&centre, 0, &lo, &hi, &clip));
    EXPECT_EQ(-1, clip_circle_to_box(&centre, 1, &lo, &hi, nullptr));
    // The left-side crossing: visible from 4π/3 counter-clockwise to 2π/3.
    Point2D left_lo = {-0.5, -2}, left_hi = {3, 2};
    ASSERT_EQ(1, clip_circle_to_box(&centre, 1, &left_lo, &left_hi, &clip));
    EXPECT_NEAR(4 * PI / 3, clip.params[0], 1e-12);
    EXPECT_NEAR(2 * PI / 3, clip.params[1], 1e-12);
}

TEST(PlaneClipping, CircleMeetsBoxTest) {
    Point2D c = {0, 0};
    struct Case {
        const char *name;
        Point2D lo, hi;
        int result;
    } cases[] = {
        {"box inside the disc", {-0.5, -0.5}, {0.5, 0.5}, 0},
        {"box beyond the disc in one quadrant", {0.8, 0.8}, {2, 2}, 0},
        {"box over the top of the circle", {-0.5, 0.9}, {0.5, 2}, 1},
        {"circle inside the box", {-2, -2}, {2, 2}, 1},
        {"side crossing the circle's width", {-2, -0.2}, {2, 0.2}, 1},
        {"corner exactly on the circle", {0.6, 0.8}, {2, 2}, 1},
        {"bounding boxes apart", {1.5, -1}, {2, 1}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.result, test_circle_meets_box(&c, 1, &k.lo, &k.hi, nullptr));
        PlaneClip clip;
        int with_clip = test_circle_meets_box(&c, 1, &k.lo, &k.hi, &clip);
        // With a clip, a meeting leaves a nonzero count and a miss leaves 0.
        if (with_clip == 1) {
            EXPECT_NE(0, clip.count);
        } else {
            EXPECT_EQ(0, clip.count);
        }
    }
    Point2D lo = {0, 0};
    // A negative radius gives -1 and a null corner gives -2.
    EXPECT_EQ(-1, test_circle_meets_box(&c, -1, &lo, &lo, nullptr));
    EXPECT_EQ(-2, test_circle_meets_box(&c, 1, &lo, nullptr, nullptr));
}

TEST(PlaneClipping, ArcCountsAgainstABox) {
    Point2D e0 = {0, 0}, e1 = {1, 1};
    PlaneClip clip;
    clip.count = -1;
    // From a whole visible circle, start 1 with sweep −0.5 covers 0.5 to 1 counter-clockwise. The
    // end point is listed first.
    ASSERT_EQ(1, clip_arc_to_box(&clip, 1, -0.5, &e0, &e1));
    ASSERT_EQ(2, clip.count);
    EXPECT_EQ(0.5, clip.params[0]);
    EXPECT_EQ(1, clip.params[1]);
    EXPECT_EQ(1, clip.points[0].x);  // E1 first for a negative sweep
    EXPECT_EQ(0, clip.points[1].x);
    // A whole visible arc keeps its angles within one turn as well.
    clip.count = -1;
    // Start 0.5 with sweep −2 covers −1.5 to 0.5. The lower angle is reported as −1.5+2π.
    ASSERT_EQ(1, clip_arc_to_box(&clip, 0.5, -2.0, &e0, &e1));
    EXPECT_NEAR(0.5 - 2.0 + 2 * M_PI, clip.params[0], 1e-15);
    EXPECT_EQ(0.5, clip.params[1]);

    clip.count = 0;
    // An empty clip stays empty and returns 0. A null clip gives -1.
    EXPECT_EQ(0, clip_arc_to_box(&clip, 0, 1, &e0, &e1));
    EXPECT_EQ(-1, clip_arc_to_box(nullptr, 0, 1, &e0, &e1));

    // The unit circle without its part left of x = −0.5, against arcs of it.
    Point2D centre = {0, 0}, lo = {-0.5, -2}, hi = {3, 2};
    struct Case {
        const char *name;
        double start, sweep;
        int count;
        double params[4];
    } cases[] = {
        {"half circle through the hidden part", PI / 2, PI, 4, {PI / 2, 2 * PI / 3, 4 * PI / 3, 3 * PI / 2}},
        {"same arc clockwise", 3 * PI / 2, -PI, 4, {PI / 2, 2 * PI / 3, 4 * PI / 3, 3 * PI / 2}},
        {"arc wholly visible across 0", -PI / 4, PI / 2, 2, {7 * PI / 4, PI / 4}},
        {"arc wholly hidden", 0.8 * PI, 0.3 * PI, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, clip_circle_to_box(&centre, 1, &lo, &hi, &clip));
        Point2D start = {cos(c.start), sin(c.start)};
        Point2D end = {cos(c.start + c.sweep), sin(c.start + c.sweep)};
        ASSERT_EQ(1, clip_arc_to_box(&clip, c.start, c.sweep, &start, &end));
        ASSERT_EQ(c.count, clip.count);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_NEAR(c.params[k], clip.params[k], 1e-12) << "value " << k;
            EXPECT_NEAR(cos(c.params[k]), clip.points[k].x, 1e-12) << "point " << k;
        }
    }
}

namespace {

// a lies on the counter-clockwise way from `from` to `to`.
int on_ccw_way(double a, double from, double to) {
    // fmod can return negative values, so both span and offset are shifted into [0, 2π). For
    // example, from 7π/4 to π/4: span = −3π/2+2π = π/2, and a=0 gives offset π/4, which is on the
    // way.
    double span = fmod(to - from, 2 * PI), offset = fmod(a - from, 2 * PI);
    if (span < 0) span += 2 * PI;
    if (offset < 0) offset += 2 * PI;
    return offset <= span;
}

}  // namespace

// Circles through a corner of the box (grid figures: the corner is on the
// circle exactly, the crossing's parameter on a side only up to rounding).
// Sampled around the circle, a point is drawn exactly when it lies in the
// box, for the whole circle and for arcs of it.
TEST(PlaneClipping, CirclesThroughABoxCornerAreDrawnWhereTheyAreInside) {
    struct Case {
        Point2D c;
        // r2 is the squared radius, so the corner lies on the circle exactly in integers.
        double r2;
        Point2D lo, hi;
    } cases[] = {
        {{5, 7}, 5, {3, 4}, {6, 8}},       {{-5, 5}, 8, {-7, 2}, {4, 7}},  {{-5, -6}, 50, {-7, -7}, {2, -1}},
        {{3, -2}, 10, {2, -5}, {4, -1}},   {{-5, -5}, 45, {-8, -7}, {-2, 1}}, {{4, 1}, 10, {0, 0}, {7, 5}},
        {{0, 2}, 58, {-7, -1}, {1, 6}},
    };
    // Pairs of start and sweep, including a near whole turn and a negative sweep.
    const double arcs[][2] = {{0, 2 * PI - 0.001}, {1, 2.5}, {4, -3}, {-1, 1.9}};
    for (const Case &k : cases) {
        const double r = sqrt(k.r2);
        PlaneClip circle;
        ASSERT_EQ(1, clip_circle_to_box(&k.c, r, &k.lo, &k.hi, &circle))
            << "circle at " << k.c.x << "," << k.c.y << " radius² " << k.r2;
        for (const auto &a : arcs) {
            const double start = a[0], sweep = a[1];
            Point2D e0 = {k.c.x + r * cos(start), k.c.y + r * sin(start)};
            Point2D e1 = {k.c.x + r * cos(start + sweep), k.c.y + r * sin(start + sweep)};
            // Each arc gets its own copy, because clip_arc_to_box narrows the clip it is given.
            PlaneClip arc = circle;
            ASSERT_EQ(1, clip_arc_to_box(&arc, start, sweep, &e0, &e1));
            int wrong = 0, arc_wrong = 0;
            for (int i = 0; i < 720; ++i) {
                // The half-step offset keeps samples off exact multiples of π/360.
                const double angle = (i + 0.5) * PI / 360;
                Point2D p = {k.c.x + r * cos(angle), k.c.y + r * sin(angle)};
                double margin = fmin(fmin(p.x - k.lo.x, k.hi.x - p.x), fmin(p.y - k.lo.y, k.hi.y - p.y));
                // Samples within 1e-6 of a side are skipped, where rounding alone decides.
                if (fabs(margin) < 1e-6) continue;
                int drawn = circle.count == -1;
                for (int j = 0; j + 1 < circle.count; j += 2)
                    drawn |= on_ccw_way(angle, circle.params[j], circle.params[j + 1]);
                if (drawn != (margin > 0)) ++wrong;
                // lo is the counter-clockwise first end. Start 4 with sweep −3 covers 1 to 4.
                const double lo = sweep >= 0 ? start : start + sweep;
                int arc_drawn = 0;
                for (int j = 0; j + 1 < arc.count; j += 2)
                    arc_drawn |= on_ccw_way(angle, arc.params[j], arc.params[j + 1]);
                if (arc_drawn != (margin > 0 && on_ccw_way(angle, lo, lo + fabs(sweep)))) ++arc_wrong;
            }
            EXPECT_EQ(0, wrong) << "circle at " << k.c.x << "," << k.c.y << " radius² " << k.r2;
            EXPECT_EQ(0, arc_wrong) << "circle at " << k.c.x << "," << k.c.y << " radius² " << k.r2 << ", arc "
                                    << start << " + " << sweep;
        }
    }
}
