#include "core/geometry/conic_intersections.h"

#include "support/conic_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

namespace {

// x²/4 + y² = 1 with its base point at (0, 1).
ConicRecord wide_ellipse() {
    return conic_through([](double u) { return Point2D{2 * sin(u), cos(u)}; },
                         {0, 1, 2, 3, 4.5});
}

ConicRecord ellipse_at_origin(double ax, double ay, double first_angle) {
    return conic_through(
        [=](double u) { return Point2D{ax * cos(u), ay * sin(u)}; },
        {first_angle, first_angle + 1, first_angle + 2.2, first_angle + 3.3, first_angle + 4.6});
}

}  // namespace

TEST(ConicIntersections, LineThroughTheCentreInSolverOrder) {
    ConicRecord ellipse = ellipse_at_origin(2, 1, 0);
    Point2D a = {0, 0}, b = {1, 0}, points[2];
    double params[2];
    ASSERT_EQ(2, intersect_line_conic(&ellipse, &a, &b, LINE_TYPE_LINE, points, params));
    // The quadratic has no linear term here: its roots come as −s, +s.
    EXPECT_NEAR(-2, params[0], 1e-12);
    EXPECT_NEAR(2, params[1], 1e-12);
    EXPECT_NEAR(-2, points[0].x, 1e-12);
    Point2D c = {-3, 0.4}, d = {2, -0.7};
    ASSERT_EQ(2, intersect_line_conic(&ellipse, &c, &d, LINE_TYPE_LINE, points, params));
    for (int i = 0; i < 2; ++i) {
        EXPECT_LT(residual(ellipse, points[i]), 1e-13);
        EXPECT_NEAR(c.x + params[i] * (d.x - c.x), points[i].x, 1e-12);
    }
}

TEST(ConicIntersections, SegmentEndsAndMisses) {
    ConicRecord ellipse = ellipse_at_origin(2, 1, 0);
    Point2D a = {0, 0}, short_end = {2 - 1e-9, 0}, points[2];
    double params[2];
    ASSERT_EQ(1, intersect_line_conic(&ellipse, &a, &short_end, LINE_TYPE_SEGMENT, points, params));
    EXPECT_EQ(1.0, params[0]);
    EXPECT_EQ(short_end.x, points[0].x);
    EXPECT_EQ(0.0, points[1].x);

    Point2D far_a = {0, 3}, far_b = {1, 3};
    points[0] = points[1] = {7, 7};
    params[0] = params[1] = 7;
    EXPECT_EQ(0, intersect_line_conic(&ellipse, &far_a, &far_b, LINE_TYPE_LINE, points, params));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0.0, points[i].x);
        EXPECT_EQ(0.0, params[i]);
    }
    // Tangent line: the double root once.
    ConicRecord exact_ellipse = {};
    exact_ellipse.a = 0.25;
    exact_ellipse.b = 1;
    exact_ellipse.c = -1;
    exact_ellipse.base = {0, 1, 1};
    ASSERT_EQ(1, classify_conic(&exact_ellipse));
    Point2D top_a = {-1, 1}, top_b = {1, 1};
    ASSERT_EQ(1, intersect_line_conic(&exact_ellipse, &top_a, &top_b, LINE_TYPE_LINE, points, params));
    EXPECT_NEAR(0, points[0].x, 1e-12);

    EXPECT_EQ(-2, intersect_line_conic(&ellipse, &a, &far_b, LINE_TYPE_RAY, points, params));
    EXPECT_EQ(-1, intersect_line_conic(0, &a, &far_b, LINE_TYPE_LINE, points, params));
    EXPECT_EQ(-3, intersect_line_conic(&ellipse, &a, &far_b, LINE_TYPE_LINE, 0, params));
    ConicRecord empty = {};
    EXPECT_EQ(0, intersect_line_conic(&empty, &a, &far_b, LINE_TYPE_LINE, points, params));
}

// Circles against conics, many of them symmetric about the circle's horizontal
// diameter (the quartic in t = tan(θ/2) is then even): every real crossing
// must come out, on both curves, at its angle.
// The tangents at the vertices of an ellipse meet it at the vertex, however
// the ellipse was drawn: rounding may leave the discriminant slightly
// negative, and the touching point must not be lost.
TEST(ConicIntersections, TangentAtAVertexMeetsTheEllipse) {
    auto ellipse = [](double u) { return Point2D{4 * cos(u), 2 * sin(u)}; };
    const double drawn[][5] = {{0.3, 1.4, 2.2, 3.5, 4.9}, {0, 1, 2, 3, 4.5}, {0.1, 0.7, 2.9, 4.1, 5.5},
                               {1, 2, 3, 4, 5}};
    struct Tangent {
        Point2D a, b, vertex;
    };
    const Tangent tangents[] = {
        {{-5, 2}, {5, 2}, {0, 2}},   {{5, 2}, {-5, 2}, {0, 2}},    {{4, -3}, {4, 3}, {4, 0}},
        {{-4, -3}, {-4, 3}, {-4, 0}}, {{-5, -2}, {5, -2}, {0, -2}}, {{4, 3}, {4, -3}, {4, 0}},
    };
    for (const auto &at : drawn) {
        ConicRecord conic = conic_through(ellipse, {at[0], at[1], at[2], at[3], at[4]});
        for (const Tangent &line : tangents) {
            SCOPED_TRACE(testing::Message() << "drawn from " << at[0] << ", tangent at (" << line.vertex.x << ", "
                                            << line.vertex.y << ")");
            Point2D points[2];
            double parameters[2];
            int count = intersect_line_conic(&conic, &line.a, &line.b, LINE_TYPE_LINE, points, parameters);
            ASSERT_GE(count, 1);
            for (int i = 0; i < count; ++i) {
                EXPECT_NEAR(line.vertex.x, points[i].x, 1e-6);
                EXPECT_NEAR(line.vertex.y, points[i].y, 1e-6);
            }
        }
    }
}

// A line along a direction in which the conic has no square term meets it
// once (parallel to a parabola's axis, or to an asymptote off it) or never
// (along an asymptote): rounding left of the vanished term made a second
// crossing some 1e16 away, which the intersection points took as real.
TEST(ConicIntersections, LineAlongAnAxisOrAsymptoteDirectionMeetsOnce) {
    ConicRecord upright, slanted, hyperbola;
    Point2D focus = {0, 1}, vertex = {0, 0}, slanted_focus = {1.3, 2.7}, slanted_vertex = {0.4, 0.2};
    Point2D f1 = {-4, 1}, f2 = {6, 1}, on_hyperbola = {4, 1};
    ASSERT_EQ(1, parabola_from_focus_and_vertex(&focus, &vertex, &upright));
    ASSERT_EQ(1, parabola_from_focus_and_vertex(&slanted_focus, &slanted_vertex, &slanted));
    // Centre (1, 1), half axes 3 and 4: asymptotes of slope ±4/3.
    ASSERT_EQ(1, hyperbola_from_foci_and_point(&f1, &f2, &on_hyperbola, &hyperbola));
    struct Row {
        const char *name;
        const ConicRecord *conic;
        Point2D a, b;
        int count;
    } rows[] = {
        {"parabola, x = 3", &upright, {3, 0}, {3, 1}, 1},
        {"parabola, its axis", &upright, {0, -2}, {0, 5}, 1},
        {"parabola, x = -2.5 downwards", &upright, {-2.5, 4}, {-2.5, 3}, 1},
        {"slanted parabola, parallel to its axis", &slanted, {2, 2}, {2.9, 4.5}, 1},
        {"slanted parabola, its axis", &slanted, {0.4, 0.2}, {1.3, 2.7}, 1},
        {"hyperbola, parallel to an asymptote", &hyperbola, {1, 2}, {4, 6}, 1},
        {"hyperbola, along an asymptote", &hyperbola, {1, 1}, {4, 5}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Point2D points[2];
        double params[2];
        ASSERT_EQ(row.count, intersect_line_conic(row.conic, &row.a, &row.b, LINE_TYPE_LINE, points, params));
        for (int i = 0; i < row.count; ++i) {
            EXPECT_LT(fabs(params[i]), 100);
            EXPECT_LT(residual(*row.conic, points[i]), 1e-9);
        }
    }
    // Two parabolas of one shape with parallel axes meet once.
    ConicRecord shifted;
    Point2D shifted_focus = {3, 1}, shifted_vertex = {3, 0}, points[4];
    double params[4];
    ASSERT_EQ(1, parabola_from_focus_and_vertex(&shifted_focus, &shifted_vertex, &shifted));
    ASSERT_EQ(1, intersect_conics(&upright, &shifted, points, params));
    EXPECT_NEAR(1.5, points[0].x, 1e-9);
    EXPECT_NEAR(0.5625, points[0].y, 1e-9);
    // A parabola whose axis is parallel to an asymptote of a hyperbola meets
    // it once here, in either order.
    ConicRecord wide, along;
    Point2D g1 = {-5, 0}, g2 = {5, 0}, g3 = {3, 0}, along_focus = {3.3, -1.6}, along_vertex = {3, -2};
    ASSERT_EQ(1, hyperbola_from_foci_and_point(&g1, &g2, &g3, &wide));
    ASSERT_EQ(1, parabola_from_focus_and_vertex(&along_focus, &along_vertex, &along));
    const ConicRecord *pairs[2][2] = {{&wide, &along}, {&along, &wide}};
    for (auto &pair : pairs) {
        ASSERT_EQ(1, intersect_conics(pair[0], pair[1], points, params));
        EXPECT_NEAR(3.4197658559921575, points[0].x, 1e-9);
        EXPECT_NEAR(-2.188778861906449, points[0].y, 1e-9);
    }
}

TEST(ConicIntersections, CircleAndConicFindEveryCrossing) {
    struct Case {
        const char *name;
        Point2D centre;
        double radius;
        ConicRecord conic;
        int expected;
    } cases[] = {
        {"parabola y = x^2", {0, 0}, 1,
         conic_through([](double u) { return Point2D{u, u * u}; }, {1, 0, -1, 2, -2}), 2},
        {"concentric ellipse", {0, 0}, 1.5, ellipse_at_origin(2, 1, 0.3), 4},
        {"concentric ellipse, base on the axis", {0, 0}, 1.5, ellipse_at_origin(2, 1, 0), 4},
        {"rectangular hyperbola", {0, 0}, 1,
         conic_through([](double u) { return Point2D{sqrt(0.5) * cosh(u), sqrt(0.5) * sinh(u)}; },
                       {0, 1, -1, 2, -0.5}),
         4},
        {"shifted centre, symmetric ellipse", {1, 0}, 1.2, ellipse_at_origin(1.5, 0.6, 0.2), 2},
        {"shifted centre, four crossings", {0.2, 0}, 1.2, ellipse_at_origin(1.5, 0.6, 0.2), 4},
        {"rotated ellipse", {0.2, 0.1}, 1.3, conic_through([](double u) {
             return Point2D{2 * cos(u) * 0.8 - 0.9 * sin(u) * 0.6, 2 * cos(u) * 0.6 + 0.9 * sin(u) * 0.8};
         }, {0, 1, 2, 3, 4}), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2D points[4];
        double angles[4];
        int count = intersect_circle_conic(&c.centre, &c.conic, points, angles, c.radius);
        ASSERT_EQ(c.expected, count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(angles[i], 0);
            EXPECT_LT(angles[i], 2 * PI);
            EXPECT_NEAR(c.radius, hypot(points[i].x - c.centre.x, points[i].y - c.centre.y), 1e-12);
            EXPECT_NEAR(c.centre.x + c.radius * cos(angles[i]), points[i].x, 1e-12);
            EXPECT_LT(residual(c.conic, points[i]), 1e-10);
            for (int j = 0; j < i; ++j)
                EXPECT_GT(hypot(points[i].x - points[j].x, points[i].y - points[j].y), 1e-6);
        }
    }
    Point2D origin = {0, 0}, points[4];
    double angles[4];
    ASSERT_EQ(2, intersect_circle_conic(&origin, &cases[0].conic, points, angles, 1));
    EXPECT_NEAR(2.475353, angles[0], 1e-6);
    EXPECT_NEAR(0.666239, angles[1], 1e-6);
}

// The point at angle π has no finite t: it is added when the conic passes
// through it, once also when the circle only touches there.
TEST(ConicIntersections, CircleCrossingAtHalfTurn) {
    Point2D origin = {0, 0}, points[4];
    double angles[4];
    const Point2D exact[5] = {{0.6, 0.4}, {-1, 0}, {0, 0.5}, {0, -0.5}, {1, 0}};
    ConicRecord touching = {};  // x² + 4y² = 1
    ASSERT_EQ(1, conic_from_five_points(exact, &touching));
    ASSERT_EQ(2, intersect_circle_conic(&origin, &touching, points, angles, 1));
    EXPECT_NEAR(0, angles[0], 1e-7);
    EXPECT_NEAR(1, points[0].x, 1e-12);
    EXPECT_NEAR(PI, angles[1], 1e-12);
    EXPECT_NEAR(-1, points[1].x, 1e-12);

    // x = y² − 2 meets x² + y² = 4 at (1, ±√3) and (−2, 0).
    ConicRecord parabola =
        conic_through([](double u) { return Point2D{u * u - 2, u}; }, {0.5, 0, -1, 2, -2});
    ASSERT_EQ(3, intersect_circle_conic(&origin, &parabola, points, angles, 2));
    EXPECT_NEAR(PI, angles[2], 1e-12);
    EXPECT_EQ(-2, points[2].x);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(1, points[i].x, 1e-9);
        EXPECT_NEAR(sqrt(3.0), fabs(points[i].y), 1e-9);
    }
    for (int i = 0; i < 4; ++i) points[i] = {9, 9};
    ConicRecord far_ellipse = ellipse_at_origin(0.2, 0.1, 0);
    Point2D far_centre = {10, 10};
    EXPECT_EQ(0, intersect_circle_conic(&far_centre, &far_ellipse, points, angles, 1));
    EXPECT_EQ(0.0, points[3].x);
    EXPECT_EQ(-2, intersect_circle_conic(&origin, &touching, points, angles, 0));
    EXPECT_EQ(-3, intersect_circle_conic(&origin, &touching, 0, angles, 1));
    EXPECT_EQ(-1, intersect_circle_conic(0, &touching, points, angles, 1));
    ConicRecord empty = {};
    EXPECT_EQ(0, intersect_circle_conic(&origin, &empty, points, angles, 1));
}

// A circle touching a conic at its point of angle 0 (the rightmost point, as
// a circle about the centre of an ellipse with the major half-axis as
// radius): the touching point is reported once, as at the half turn.
TEST(ConicIntersections, CircleTouchingAtAngleZero) {
    struct Row {
        const char *name;
        ConicRecord conic;
        Point2D centre;
        double radius;
        std::vector<Point2D> touching;  // in the order reported
    };
    const Row rows[] = {
        {"ellipse about its centre",
         conic_through([](double u) { return Point2D{4 * cos(u), 2 * sin(u)}; }, {0.3, 1.4, 2.2, 3.5, 4.9}),
         {0, 0}, 4, {{4, 0}, {-4, 0}}},
        {"ellipse through its vertex first",
         conic_through([](double u) { return Point2D{4 * cos(u), 2 * sin(u)}; }, {3.1415926535897931, 0, 1.2, 2, 4}),
         {0, 0}, 4, {{4, 0}, {-4, 0}}},
        {"hyperbola at its vertices",
         conic_through([](double u) { return Point2D{cosh(u), sinh(u)}; }, {0.5, -0.5, 1, -1.5, 0.2}),
         {0, 0}, 1, {{1, 0}, {-1, 0}}},
        {"parabola at its vertex from outside",
         conic_through([](double u) { return Point2D{1 + u * u / 4, u}; }, {1, -1, 2, -3, 0.5}),
         {-1, 0}, 2, {{1, 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Point2D points[4];
        double angles[4];
        int count = intersect_circle_conic(&row.centre, &row.conic, points, angles, row.radius);
        ASSERT_EQ(static_cast<int>(row.touching.size()), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(row.touching[i].x, points[i].x, 1e-9) << i;
            EXPECT_NEAR(row.touching[i].y, points[i].y, 1e-9) << i;
        }
    }
}

// Counts the crossings of the second curve (sampled) with the first conic by
// sign changes of its equation.
int sampled_crossings(const ConicRecord &first, std::function<Point2D(double)> curve, double from,
                      double to) {
    int changes = 0;
    double previous = 0;
    for (int i = 0; i <= 400000; ++i) {
        Point2D p = curve(from + (to - from) * i / 400000.0);
        double v = first.a * p.x * p.x + 2 * first.h * p.x * p.y + first.b * p.y * p.y +
                   2 * first.g * p.x + 2 * first.f * p.y + first.c;
        if (i > 0 && ((v > 0) != (previous > 0))) ++changes;
        previous = v;
    }
    return changes;
}

TEST(ConicIntersections, ConicPairsFindEveryCrossing) {
    auto shifted_parabola = [](double u) { return Point2D{u + 0.5, u * u - 1}; };
    auto symmetric_parabola = [](double u) { return Point2D{u, u * u - 2}; };
    struct Case {
        const char *name;
        ConicRecord first, second;
        std::function<Point2D(double)> second_curve;
        double from, to;
        int expected;
    } cases[] = {
        // Shared axes: an even quartic in the second conic's parameter.
        {"ellipses sharing axes", ellipse_at_origin(2, 1, 0), ellipse_at_origin(1, 2, 0),
         [](double u) { return Point2D{cos(u), 2 * sin(u)}; }, 0, 2 * PI, 4},
        {"ellipse and hyperbola sharing axes", ellipse_at_origin(2, 1, 0),
         conic_through([](double u) { return Point2D{cosh(u), sinh(u)}; }, {0, 1, -1, 2, -0.5}),
         [](double u) {
             return u < 8 ? Point2D{cosh(u - 4), sinh(u - 4)} : Point2D{-cosh(u - 12), sinh(u - 12)};
         }, 0, 16, 4},
        {"symmetric ellipse and parabola", wide_ellipse(),
         conic_through(symmetric_parabola, {0, 1, -1, 2, -2}), symmetric_parabola, -5, 5, 4},
        {"symmetric parabola and ellipse", conic_through(symmetric_parabola, {0, 1, -1, 2, -2}),
         wide_ellipse(), [](double u) { return Point2D{2 * sin(u), cos(u)}; }, 0, 2 * PI, 4},
        // Parallel tangents at parameter 0 but no symmetry: the odd terms count.
        {"ellipse and shifted parabola", wide_ellipse(),
         conic_through(shifted_parabola, {0, 1, -1, 2, -2}), shifted_parabola, -5, 5, 4},
        {"shifted parabola and ellipse", conic_through(shifted_parabola, {0, 1, -1, 2, -2}),
         wide_ellipse(), [](double u) { return Point2D{2 * sin(u), cos(u)}; }, 0, 2 * PI, 4},
        {"parabolas with parallel axes",
         conic_through([](double u) { return Point2D{u, u * u}; }, {1, 0, -1, 2, -2}),
         conic_through([](double u) { return Point2D{u, 2 - u * u}; }, {0.5, 0, -1, 2, -2}),
         [](double u) { return Point2D{u, 2 - u * u}; }, -5, 5, 2},
        // The second conic's point Q (t = ±∞) lies on the first.
        {"circle through the far vertex",
         conic_through([](double u) { return Point2D{-2 + cos(u), 1 + sin(u)}; }, {0, 1, 2, 3, 4}),
         ellipse_at_origin(2, 1, 0), [](double u) { return Point2D{2 * cos(u), sin(u)}; }, 0.01,
         2 * PI + 0.01, 2},
        {"ellipse and line pair", ellipse_at_origin(2, 1, 0.3),
         conic_through([](double u) { return u < 10 ? Point2D{u, 0.5 * u} : Point2D{u - 20, 0.2}; },
                       {0.3, 1, 2, 19, 21}),
         [](double u) { return u < 0 ? Point2D{u + 3, 0.2} : Point2D{u - 3, 0.5 * (u - 3)}; }, -6, 6,
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int expected = sampled_crossings(c.first, c.second_curve, c.from, c.to);
        ASSERT_EQ(c.expected, expected);
        Point2D points[4];
        double params[4];
        int count = intersect_conics(&c.first, &c.second, points, params);
        ASSERT_EQ(c.expected, count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(residual(c.first, points[i]), 1e-9);
            EXPECT_LT(residual(c.second, points[i]), 1e-9);
            Point2D again;
            ASSERT_EQ(1, conic_point_at_parameter(&c.second, &again, params[i]));
            EXPECT_NEAR(points[i].x, again.x, 1e-7);
            EXPECT_NEAR(points[i].y, again.y, 1e-7);
            for (int j = 0; j < i; ++j)
                EXPECT_GT(hypot(points[i].x - points[j].x, points[i].y - points[j].y), 1e-6);
        }
    }
}

// Two conics touching at the first defining point of the second one (a
// point both were drawn through): the touching point is among the crossings.
TEST(ConicIntersections, ConicsTouchingAtTheSecondsFirstPoint) {
    auto ellipse = [](double u) { return Point2D{4 * cos(u), 2 * sin(u)}; };
    struct Row {
        const char *name;
        ConicRecord first, second;  // the second is drawn through (4, 0) first
        int count;
    };
    const Row rows[] = {
        {"circle inside, touching the vertex", conic_through(ellipse, {0.3, 1.4, 2.2, 3.5, 4.9}),
         conic_through([](double u) { return Point2D{2 + 2 * cos(u), 2 * sin(u)}; }, {0, 1, 2, 3, 4}), 3},
        {"ellipse outside, touching the vertex", conic_through(ellipse, {0.3, 1.4, 2.2, 3.5, 4.9}),
         conic_through([](double u) { return Point2D{8 + 4 * cos(u), sin(u)}; }, {PI, 1, 2, 3, 4}), 1},
        {"the ellipse itself second", conic_through([](double u) { return Point2D{8 + 4 * cos(u), sin(u)}; },
                                                    {PI, 1, 2, 3, 4}),
         conic_through(ellipse, {0, 1.4, 2.2, 3.5, 4.9}), 1},
        {"hyperbola touching the vertex", conic_through(ellipse, {0.3, 1.4, 2.2, 3.5, 4.9}),
         conic_through([](double u) { return Point2D{6 - 2 * cosh(u), sinh(u)}; }, {0, 1, -1, 2, -0.5}), 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Point2D points[4];
        double parameters[4];
        ASSERT_EQ(row.count, intersect_conics(&row.first, &row.second, points, parameters));
        int touching = 0;
        for (int i = 0; i < row.count; ++i) {
            if (fabs(points[i].x - 4) < 1e-9 && fabs(points[i].y) < 1e-9) ++touching;
            EXPECT_LT(residual(row.first, points[i]), 1e-12) << i;
            EXPECT_LT(residual(row.second, points[i]), 1e-12) << i;
        }
        EXPECT_EQ(1, touching);
    }
}

TEST(ConicIntersections, ConicPairRefusalsAndTangency) {
    ConicRecord ellipse = ellipse_at_origin(2, 1, 0), empty = {};
    Point2D points[4];
    double params[4];
    EXPECT_EQ(-2, intersect_conics(&ellipse, &ellipse, points, params));
    EXPECT_EQ(-1, intersect_conics(&ellipse, 0, points, params));
    EXPECT_EQ(-3, intersect_conics(&ellipse, &empty, 0, params));
    EXPECT_EQ(0, intersect_conics(&ellipse, &empty, points, params));
    // Inner tangency at (±2, 0): a circle of radius 2 about the origin.
    ConicRecord circle = ellipse_at_origin(2, 2, 0.1);
    int count = intersect_conics(&circle, &ellipse, points, params);
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(2, fabs(points[i].x), 1e-6);
        EXPECT_LT(residual(circle, points[i]), 1e-9);
    }
    for (int i = count; i < 4; ++i) EXPECT_EQ(0.0, params[i]);

    // (x + 1)² + y² = 1 touches x²/4 + y² = 1 at (−2, 0), the point Q of the
    // ellipse based at (2, 0), and crosses it at x = −2/3.
    const Point2D ellipse_points[5] = {{2, 0}, {-2, 0}, {0, 1}, {0, -1}, {1.6, 0.6}};
    const Point2D circle_points[5] = {{-1, 1}, {-1, -1}, {0, 0}, {-2, 0}, {-0.4, 0.8}};
    ConicRecord based = {}, small_circle = {};
    ASSERT_EQ(1, conic_from_five_points(ellipse_points, &based));
    ASSERT_EQ(1, conic_from_five_points(circle_points, &small_circle));
    ASSERT_EQ(3, intersect_conics(&small_circle, &based, points, params));
    EXPECT_NEAR(-2.0 / 3, points[0].x, 1e-9);
    EXPECT_NEAR(-2.0 / 3, points[1].x, 1e-9);
    EXPECT_EQ(-2.0, points[2].x);
    EXPECT_EQ(0.0, points[2].y);
    EXPECT_GT(fabs(params[2]), 1e6);
}

// A circle centred on an axis of an ellipse through one of its vertices
// touches the ellipse there, inside or outside. The touch is a double root
// whose value at the tangency is rounding of the conics' equations, a few
// times 1e-14 of the polynomial's terms, and was lost (no point) for about
// one such circle in thirty given as a conic.
TEST(ConicIntersections, CircleTouchingAnEllipseAtAVertexMeetsIt) {
    int circles = 0, circle_misses = 0, conic_misses = 0;
    for (double a : {0.7, 1.3, 2.2, 3.5})
        for (double b : {0.6, 1.1, 1.9, 2.8})
            for (double r : {0.3, 0.8, 1.7, 3.1})
                for (int side = 0; side < 4; ++side)
                    for (int outside = 0; outside < 2; ++outside) {
                        const double cx = 1.3, cy = -0.4;
                        const double angles[5] = {0.3, 1.4, 2.6, 3.9, 5.1};
                        Point2D ellipse_points[5], circle_points[5];
                        for (int i = 0; i < 5; ++i)
                            ellipse_points[i] = {cx + a * cos(angles[i]), cy + b * sin(angles[i])};
                        ConicRecord ellipse = {}, circle = {};
                        ASSERT_EQ(1, conic_from_five_points(ellipse_points, &ellipse));
                        // The vertex and the direction from it towards the centre.
                        const Point2D vertices[4] = {{cx + a, cy}, {cx - a, cy}, {cx, cy + b}, {cx, cy - b}};
                        const Point2D inward[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                        Point2D vertex = vertices[side];
                        double along = outside ? -r : r;
                        Point2D centre = {vertex.x + along * inward[side].x, vertex.y + along * inward[side].y};
                        for (int i = 0; i < 5; ++i)
                            circle_points[i] = {centre.x + r * cos(0.5 + 1.2 * i), centre.y + r * sin(0.5 + 1.2 * i)};
                        ASSERT_EQ(1, conic_from_five_points(circle_points, &circle));
                        auto touches = [&](const Point2D *points, int count) {
                            for (int i = 0; i < count; ++i)
                                if (hypot(points[i].x - vertex.x, points[i].y - vertex.y) < 1e-5) return true;
                            return false;
                        };
                        Point2D points[4];
                        double params[4];
                        ++circles;
                        if (!touches(points, intersect_circle_conic(&centre, &ellipse, points, params, r)))
                            ++circle_misses;
                        if (!touches(points, intersect_conics(&circle, &ellipse, points, params))) ++conic_misses;
                    }
    EXPECT_EQ(512, circles);
    EXPECT_EQ(0, circle_misses);
    EXPECT_EQ(0, conic_misses);
}

// Of the parallel pair y = 0, y = 1 a conic through (2, 1) keeps the line y = 1
// only: no crossing may lie on y = 0, whatever meets the pair.
TEST(ConicIntersections, OneLineConicIsMetOnlyOnItsLine) {
    const Point2D pair_points[5] = {{2, 1}, {0, 0}, {1, 0}, {3, 0}, {-1, 1}};
    ConicRecord line = {};
    ASSERT_EQ(1, conic_from_five_points(pair_points, &line));
    ASSERT_EQ(CONIC_ONE_LINE, line.type);
    Point2D points[4];
    double params[4];

    Point2D a = {0, -3}, b = {0, 3};
    ASSERT_EQ(1, intersect_line_conic(&line, &a, &b, LINE_TYPE_LINE, points, params));
    EXPECT_NEAR(0, points[0].x, 1e-12);
    EXPECT_NEAR(1, points[0].y, 1e-12);
    EXPECT_NEAR(4.0 / 6, params[0], 1e-12);
    EXPECT_EQ(0.0, points[1].y);
    EXPECT_EQ(0.0, params[1]);

    // The circle of centre (0, 0.5) and radius 1 crosses both lines twice.
    Point2D centre = {0, 0.5};
    ASSERT_EQ(2, intersect_circle_conic(&centre, &line, points, params, 1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(1, points[i].y, 1e-12);
        EXPECT_NEAR(0.8660254037844386, fabs(points[i].x), 1e-12);
        EXPECT_NEAR(i == 0 ? 5 * PI / 6 : PI / 6, params[i], 1e-12);
    }
    EXPECT_EQ(0.0, points[2].x);
    EXPECT_EQ(0.0, params[3]);
    // Through the circle's point at angle π: (-1, 1) lies on y = 1 with centre
    // (0, 1), (-1.25, 0) on the dropped line with centre (0, 0).
    Point2D level = {0, 1}, low = {0, 0};
    ASSERT_EQ(2, intersect_circle_conic(&level, &line, points, params, 1));
    EXPECT_NEAR(-1, points[1].x, 1e-12);
    EXPECT_NEAR(PI, params[1], 1e-12);
    ASSERT_EQ(2, intersect_circle_conic(&low, &line, points, params, 1.25));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(1, points[i].y, 1e-12);
        EXPECT_NEAR(0.75, fabs(points[i].x), 1e-12);
    }

    // x²/4 + (y − 0.5)² = 1 meets each line twice; by its equation the line is
    // met on y = 1 only, and by its parameter the ellipse the same.
    ConicRecord ellipse =
        conic_through([](double u) { return Point2D{2 * cos(u), 0.5 + sin(u)}; }, {0, 1, 2, 3, 4.5});
    ASSERT_EQ(2, intersect_conics(&line, &ellipse, points, params));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(1, points[i].y, 1e-9);
        EXPECT_NEAR(sqrt(3.0), fabs(points[i].x), 1e-9);
    }
    ASSERT_EQ(2, intersect_conics(&ellipse, &line, points, params));
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(1, points[i].y, 1e-9);
}
