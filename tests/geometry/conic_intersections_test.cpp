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

// A circle touching an ellipse away from its vertices, near the origin and
// ten metres off: the touch comes out as one point, twice (a double root),
// whether the circle is given as a circle or as a conic through five of its
// points (either conic first). A circle moved a little outwards still crosses
// the ellipse at two points visibly apart beside it, also a kilometre off
// (where a touch of a figure this small lies within the rounding of the
// coordinates).
TEST(ConicIntersections, CircleTouchingAFarEllipseMeetsItOnceThere) {
    for (double offset : {0.0, 1e3 + 0.1, 1e5 + 0.3})
        for (double u : {0.4, 1.1, 2.3, 4.0, 5.5}) {
            ConicRecord ellipse = conic_through(
                [=](double v) { return Point2D{offset + 2 * cos(v), offset + sin(v)}; }, {0.3, 1.4, 2.6, 3.9, 5.1});
            Point2D touch = {offset + 2 * cos(u), offset + sin(u)};
            // The unit normal towards the centre of the ellipse.
            double nx = -cos(u) / 2, ny = -sin(u), length = hypot(nx, ny);
            nx /= length, ny /= length;
            const double radius = 0.3;
            for (double outwards : {0.0, 1e-5}) {
                if (outwards == 0 && offset > 1e4) continue;
                Point2D centre = {touch.x + (radius - outwards) * nx, touch.y + (radius - outwards) * ny};
                ConicRecord circle = conic_through(
                    [=](double v) { return Point2D{centre.x + radius * cos(v), centre.y + radius * sin(v)}; },
                    {0.5, 1.7, 2.9, 4.1, 5.3});
                for (int form = 0; form < 3; ++form) {
                    SCOPED_TRACE(testing::Message() << "offset " << offset << " at " << u << " outwards " << outwards
                                                    << " form " << form);
                    Point2D points[4];
                    double parameters[4];
                    int count = form == 0   ? intersect_circle_conic(&centre, &ellipse, points, parameters, radius)
                                : form == 1 ? intersect_conics(&circle, &ellipse, points, parameters)
                                            : intersect_conics(&ellipse, &circle, points, parameters);
                    std::vector<Point2D> beside;
                    for (int i = 0; i < count; ++i)
                        if (hypot(points[i].x - touch.x, points[i].y - touch.y) < 0.05) beside.push_back(points[i]);
                    EXPECT_EQ(2u, beside.size());
                    if (beside.size() != 2) continue;
                    double apart = hypot(beside[0].x - beside[1].x, beside[0].y - beside[1].y);
                    if (outwards == 0) {
                        EXPECT_LT(hypot(beside[0].x - touch.x, beside[0].y - touch.y), 1e-6);
                        EXPECT_LT(apart, 1e-9);
                    } else {
                        EXPECT_GT(apart, 1e-3);
                    }
                }
            }
        }
}

// The tangent of an ellipse or hyperbola away from its vertices meets it in
// the touching point once, near the origin and ten metres off, for a figure
// some centimetres or ten metres across; a parallel moved inwards by a small
// part of the figure still crosses it twice, visibly apart.
TEST(ConicIntersections, TangentAwayFromTheVerticesMeetsOnce) {
    for (double size : {1.0, 1e3})
        for (double offset : {0.0, 1e3 + 0.1})
            for (int hyperbola = 0; hyperbola < 2; ++hyperbola)
                for (double u : {0.4, 1.1, 2.3, 4.0, 5.5}) {
                    SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset << " hyperbola "
                                                    << hyperbola << " at " << u);
                    // x²/4 ± y² = 1, the hyperbola by cosh and sinh.
                    auto curve = [=](double v) {
                        double c = hyperbola ? cosh(v - 3) : cos(v), s = hyperbola ? sinh(v - 3) : sin(v);
                        return Point2D{offset + size * 2 * c, offset + size * s};
                    };
                    ConicRecord conic = conic_through(curve, {0.3, 1.4, 2.6, 3.9, 5.1});
                    Point2D touch = curve(u);
                    double c = hyperbola ? cosh(u - 3) : cos(u), sn = hyperbola ? sinh(u - 3) : sin(u);
                    // Tangent direction and unit normal towards the inside.
                    double tx = hyperbola ? 2 * sn : -2 * sn, ty = c;
                    double nx = hyperbola ? c / 2 : -c / 2, ny = hyperbola ? -sn : -sn, length = hypot(nx, ny);
                    nx /= length, ny /= length;
                    for (double inwards : {0.0, 1e-5 * size}) {
                        Point2D a = {touch.x + inwards * nx, touch.y + inwards * ny};
                        Point2D b = {a.x + size * tx, a.y + size * ty};
                        Point2D points[2];
                        double parameters[2];
                        int count = intersect_line_conic(&conic, &a, &b, LINE_TYPE_LINE, points, parameters);
                        if (inwards == 0) {
                            ASSERT_EQ(1, count);
                            EXPECT_LT(hypot(points[0].x - touch.x, points[0].y - touch.y), 1e-8 * (size + offset));
                        } else {
                            ASSERT_EQ(2, count);
                            EXPECT_GT(hypot(points[0].x - points[1].x, points[0].y - points[1].y), 1e-3 * size);
                        }
                    }
                }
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

// Each expected crossing matched to its own nearest reported point, within
// 1e-9 relative.
static void expect_each_crossing_once(const Point2D *crossings, const Point2D *points, int count) {
    bool taken[4] = {false, false, false, false};
    for (int i = 0; i < count; ++i) {
        const Point2D &want = crossings[i];
        int nearest = -1;
        for (int j = 0; j < count; ++j)
            if (!taken[j] && (nearest < 0 || hypot(points[j].x - want.x, points[j].y - want.y) <
                                                 hypot(points[nearest].x - want.x, points[nearest].y - want.y)))
                nearest = j;
        taken[nearest] = true;
        EXPECT_NEAR(0, hypot(points[nearest].x - want.x, points[nearest].y - want.y), 1e-9 * (1 + hypot(want.x, want.y)))
            << "crossing (" << want.x << ", " << want.y << ")";
    }
}

// Conics drawn through five points each, the second a hyperbola close to its
// asymptotes or a very elongated one, whose quartic misplaced crossings: two
// crossings merged into a false double one units away from both curves, P
// was added though off the first conic, or crossings lay 1e-5 to 1e-3 off.
// The crossings (computed in quadruple precision from the two equations) must
// all come out, each once, with the count the quartic gives.
TEST(ConicIntersections, NearlyDegenerateHyperbolaCrossingsLieOnBothConics) {
    struct Row {
        const char *name;
        Point2D first[5], second[5];
        int count;
        Point2D crossings[4];
    };
    const Row rows[] = {
        {"flat parabola, elongated hyperbola: P added off the parabola",
         {{-5.6268468404192076, 1.7780706165474736}, {-3.4962553890701855, -1.0263121264272834},
          {-0.55912366962623172, -4.5983547350675016}, {-1.3757199607414163, -3.636800758837416},
          {1.878862619739589, -7.3373708377853104}},
         {{2.1878425096773206, 4.4655530152310003}, {0.42419759286014719, 5.9416085692692659},
          {5.0420738528082172, 2.0030058306471745}, {2.5234654353237684, 4.1807712498582354},
          {2.5109388823925429, 4.1914228286799542}},
         2,
         {{36.560146834294976, -32.839604591534311}, {-15.342282036494987, 17.745331879901816}}},
        {"two elongated hyperbolas",
         {{3.5418262265287059, 3.3464020565814403}, {4.471980057405748, 5.8578666172773612},
          {2.3708126921811692, 0.19742082299134928}, {-0.44420174921213995, -7.4468848549053215},
          {4.4370712062151112, 5.7635774133984388}},
         {{-1.4670939444987561, 1.0547973108069115}, {-4.7189492086936413, -4.1996709261069256},
          {-1.9516943372411963, 0.27205305311169387}, {-6.5352553306798402, -7.1365251002218741},
          {-5.9148013509190021, -6.133128257606046}},
         4,
         {{8.8562452956518189, 17.705282877886052}, {8.1930201263688662, 16.636952792225035},
          {-2343.7798082477943, -6594.5379714559531}, {-2273.8780141171897, -6152.6860100933282}}},
        {"elongated hyperbola, ellipse",
         {{5.0614638428473198, -2.6385738317752785}, {5.1209693777701055, -2.7950825804080575},
          {5.1113301909585536, -2.770315548180073}, {5.6419255608471071, -4.0019386660910437},
          {5.0198445416576662, -1.9047085131720969}},
         {{3.4025185245124421, -5.6336313930800959}, {1.5272340271187781, -3.4129952584516352},
          {-0.86308209378067735, -0.58556348716531914}, {-0.93646629222563882, -0.49881417964378294},
          {-0.90055907312593764, -0.54126060065242565}},
         4,
         {{10.520333609385316, -14.081687702438048}, {-1049.8163250144239, 982.63345826138357},
          {1387.8759085631903, -2803.9800119073302}, {-20.085530413318391, 22.027294785446781}}},
        {"hyperbola, thin ellipse",
         {{1.8129419303319507, 5.8307337261347953}, {1.7371240902998548, 5.9606690531015181},
          {-3.0919574829146805, -6.0966182043535468}, {0.86265164051365373, -0.15258285200975061},
          {-2.0065344043761479, -4.1792735626914839}},
         {{-1.9596105137707762, 5.3609959589095508}, {-1.998715096868217, 3.6502675628891468},
          {-2.0181404398312375, 2.8083096531314822}, {-2.1891036286609835, -4.3921615317195215},
          {-2.1442466696102254, -2.5377903702323015}},
         4,
         {{-185.90421325470288, 1637.3801223276816}, {-1.4642440231570266, 29.269786014100323},
          {-3270.7030801503997, -6043.7186989536849}, {-2.1918026519764529, -4.5029862150303908}}},
        {"parabola, hyperbola close to its asymptotes: a false double",
         {{4.9134083422152397, -2.3984825040819575}, {2.8202669122795618, -6.9280746834012508},
          {3.1001285706725459, -6.3325462569755198}, {3.9078710829644718, -4.5965096178593479},
          {5.9944839487730137, 0.012408205733045359}},
         {{0.64052018778362285, -12.606457097554976}, {-0.87449375005481156, -2.2197850628639406},
          {7.8702692394139913, 5.1535014493513138}, {-4.706428943891531, -2.1383466045717698},
          {1.5581790570512517, -2.2714856194600221}},
         4,
         {{15.656903571069632, 24.28145500123869}, {3.8519832075441394, -4.7174624644087286},
          {-3864.229276883304, 79.886407357598628}, {4.9383974399906689, -2.3433223560734247}}},
        {"hyperbola, hyperbola close to its asymptotes: a false double 20 off",
         {{-6.1664345402776117, 0.00022496655786663489}, {-3.9473965404070941, -7.6493674368668714},
          {-3.5056776434660764, -8.3441968486995322}, {-5.8051325430410721, -0.62687682375674181},
          {-7.2942281560492237, -7.3160116131613151}},
         {{-11.221627020056875, -3.8330053586376742}, {-0.37877623043324649, 1.9331174450566664},
          {-0.33813997517587624, -4.9231383205497199}, {-0.27635397213698809, 2.5105135986409142},
          {-4.6571892753337956, -4.4905253180355498}},
         2,
         {{-0.81809936128322647, -0.54352669604852455}, {-2.5285944519589454, -10.186286996378279}}},
        {"hyperbola, hyperbola close to its asymptotes: a false double 6 off",
         {{-0.59085044820428156, 3.3682021162820841}, {-1.9152433108319447, -0.80220995323893818},
          {-7.4089902009980868, -1.5914999788659068}, {-1.0813555252054892, 2.490013201537856},
          {-0.5722898225170634, 3.4003959351801347}},
         {{-10.926265613816652, 2.0053056983066213}, {-6.6751393975049913, 2.8378910715662484},
          {-8.4140737239410672, 2.4973198414959299}, {-9.5259017023176948, -0.86072340284373028},
          {-4.2957205950751334, 2.5364749408153102}},
         4,
         {{0.97849866639048977, 5.9622777054919212}, {-9.2846328650691508, -0.70401026481287787},
          {-15.222904705857072, 1.1638066031461611}, {-0.15233413437009219, 4.115386022395449}}},
        {"wide parabola, hyperbola close to its asymptotes: two crossings merged",
         {{51.19378222053831, -86.112561965380124}, {11.196358722811039, -23.511461122296591},
          {52.764854122460896, -89.285971095611288}, {-1.1189528522436167, -3.9465937561046469},
          {16.217728725148817, -31.063515104347399}},
         {{-1.1757995340515959, -5.6759404049875233}, {-14.434800937361226, -8.4247909008261566},
          {-9.2788639269454496, 3.7769424868705443}, {7.3220570494600512, 0.40041839844191429},
          {-19.38077523961384, -10.431020773274007}},
         4,
         {{-1.5520393337262792, -3.1991711270813386}, {3.6096838382693504, -11.258595532960165},
          {3.0869156460012741, -10.648743967243119}, {-1.5760973250822685, -3.2089297426407652}}},
        {"ellipse, hyperbola close to its asymptotes: crossings 1e-5 off",
         {{-1.401851180711654, -2.4241976781652963}, {2.2778016112565891, -1.4333344509550108},
          {5.3491234690680667, -0.60104728064938551}, {0.083020985199651218, -2.0101820288902998},
          {-3.2846192438510022, -2.923568928948526}},
         {{2.9882532799681503, 1.0594245576879477}, {-9.8323025652684386, 3.3583389180777985},
          {12.637555167529747, -15.044692345465064}, {8.1955420154031273, -11.406628912726511},
          {5.6319636618924322, -9.3070237617467306}},
         4,
         {{-0.35650120911960043, -2.1288806416999257}, {-2.4342761234932411, -2.7009164804418777},
          {-2.4429462614633199, -2.6938132759845894}, {-0.37753438699388286, -2.148931578806502}}},
        {"elongated hyperbola, parabola: crossings 1e-4 off",
         {{-2.3753094351580191, 4.7475729171151215}, {-9.6770134174447033, 8.8457260936955286},
          {-9.460621307858899, 8.5847175091668984}, {-0.92294685580407743, 13.132708957472893},
          {4.2969145719625601, -6.0954663017122668}},
         {{3.5638133271589414, 6.8570754201376154}, {2.9009104970210133, -2.5218925985830092},
          {3.1886976783400018, 1.5246584915459245}, {3.128646836276828, 0.67714709029051923},
          {2.8859973426678889, -2.7305562933950358}},
         4,
         {{5.8254708259606813, 40.546610816628238}, {-556.90090948526938, -2187.3705782919455},
          {-11924.173149579521, 13405.602615910046}, {2.7731803666023138, -4.30584193161698}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ConicRecord first = {}, second = {};
        ASSERT_EQ(1, conic_from_five_points(row.first, &first));
        ASSERT_EQ(1, conic_from_five_points(row.second, &second));
        Point2D points[4];
        double params[4];
        ASSERT_EQ(row.count, intersect_conics(&first, &second, points, params));
        expect_each_crossing_once(row.crossings, points, row.count);
    }
}

// Conics whose parametrisation spreads the quartic's coefficients over many
// orders of magnitude (a hyperbola close to its asymptotes, a nearly
// parabolic ellipse or hyperbola) must give as many crossings as there are:
// no false double root where the hyperbola's point X(t) nearly vanishes, no
// point P taken as a crossing (or as a touching point) because a coefficient
// looked negligible against a huge one, and two crossings close in t kept
// apart. Crossings computed in quadruple precision from the two equations.
TEST(ConicIntersections, BadlyScaledConicsGiveTheTrueNumberOfCrossings) {
    struct Row {
        const char *name;
        Point2D first[5], second[5];
        int count;
        Point2D crossings[4];
    };
    const Row rows[] = {
        {"ellipse, hyperbola close to its asymptotes: a false double, no crossing",
         {{2.2242935511719595, -0.31059618895167584}, {2.3490656873468674, 2.6504073826733627},
          {1.6703333716129813, 3.5639864825494412}, {1.3572300734851539, 2.33665596144944},
          {1.9992951061033573, -0.26021140877289411}},
         {{-2.3240436649628515, 6.0517848193738395}, {-14.753478664706092, -7.4506509726159624},
          {7.6331989726288718, 16.868577339194943}, {-6.0539147540524585, 1.9998939701097658},
          {-5.017439719546914, 5.1145609776071437}},
         0,
         {}},
        {"ellipse, hyperbola close to its asymptotes: a false double besides two crossings",
         {{-2.1266290775225336, 2.7256496988833008}, {-5.4937505260262549, 4.8446539107423039},
          {-6.6794211243779964, 4.4949009627414798}, {-4.8413902931278452, 2.5477806249382819},
          {-3.7542380924262169, 2.0581997957484277}},
         {{1.3552625941886252, 0.89842494897981051}, {-8.5403479076359901, 4.4301447262699813},
          {-9.0312696653485087, 4.6053535254840092}, {0.28301895710217195, 6.6897494787770233},
          {0.28822493081401968, 6.7009476878001202}},
         2,
         {{-2.0346314560745609, 2.1082709662022778}, {-6.2347448915957333, 3.6072805379112287}}},
        {"two hyperbolas close to their asymptotes: two crossings near t = -1 lost",
         {{-11.844838572001313, -1.5116091607842872}, {-6.9517937248964881, 2.6724034074887704},
          {-8.2507412232368136, 12.583683151996173}, {-3.5580218715128265, 5.5743968549970546},
          {-7.4157878866265063, 10.912049148282494}},
         {{10.46766521479346, -0.3939178693882095}, {2.0907478485803876, -0.59058576792231654},
          {14.790855692182756, 0.29832971084402526}, {7.0183026039487446, -7.8793755905922342},
          {1.1968724546514204, -1.8783964942879603}},
         4,
         {{-12.310494088394158, 20.711587596985009}, {-0.8624685332614388, -2.2081469004306222},
          {-15.377484201991056, -4.5323527216319173}, {-2.6195665262815147, 6.3768642517088816}}},
        {"ellipse, hyperbola close to its asymptotes: two crossings 1e-13 from t = 1",
         {{-0.97170622775459947, 7.5114172331002917}, {-3.6854881705832931, 0.55074701788192282},
          {-4.136225773712793, -0.65237390842433185}, {-2.3560680737105621, 3.9094570256999339},
          {-0.95851392214580244, 7.5256129450126519}},
         {{-8.7861433570197267, 8.9899881448366159}, {-0.74763415488727514, 6.9428429960174851},
          {0.14798325340549168, 0.47881890372217828}, {-1.5781042579936491, 5.358311760309693},
          {-0.97942547216569009, 6.5005867594356781}},
         4,
         {{-2.4093780872221586, 3.7722470206993557}, {-2.6525464632962894, 3.1467665860034235},
          {-2.6712737025127726, 3.1646072445564517}, {-2.5083081257875168, 3.5834891886363502}}},
        {"hyperbola, hyperbola at its asymptotes to rounding: points off the second",
         {{-0.62088723121512557, 0.92907836346903916}, {2.1746829004817423, 2.3271844035593108},
          {-0.2163352163394695, 0.8640042319007224}, {2.9255464221263212, -0.42012821418822904},
          {3.6208716227925448, -0.54061758059770315}},
         {{-8.8847084080673291, -17.155385030134916}, {9.5093412187788378, 1.6563200702529119},
          {-8.4703598897376438, -16.266375085829829}, {2.7499836106799203, -0.1108113375641997},
          {1.3040528475558948, -0.48882797955751145}},
         2,
         {{-0.46827128424780168, 0.90259265699830271}, {-95.694481012259857, -203.41103140989406}}},
        {"ellipse, nearly parabolic hyperbola: P added though units off the ellipse",
         {{-2.2666720484950886, -1.8270342312000216}, {-1.0148128095219571, -0.12481147677527449},
          {-1.2761865342751717, 0.915925080289961}, {-3.6604360040688961, 1.1816740082490989},
          {-4.3136134890414448, -1.1496803730565999}},
         {{4.7721288280179834, -3.461866733678415}, {0.91712913708870747, 0.42265876974579691},
          {6.8859533629969603, -5.6850619225319061}, {7.2756454045619199, -6.1024714998474954},
          {6.8217367958639006, -5.6165071071552433}},
         0,
         {}},
        {"hyperbola, nearly parabolic hyperbola through P: crossing there taken for a touch",
         {{2.3552903242890668, 2.3999341388736464}, {1.556544501685359, -0.52159641513961708},
          {1.0602226662444361, -0.23197317593746913}, {4.7328471259195659, -3.9379198661379791},
          {7.9048752762746499, -4.8625514853541842}},
         {{11.784708047474588, -21.602594136551087}, {11.762754006221888, -21.552067550856478},
          {13.764527823658455, -26.188720509725467}, {3.0943411936173204, -2.6074593012469292},
          {14.307441505214268, -27.455675973482908}},
         4,
         {{2.189459404366306, -0.86307754061567254}, {6.2096003963254738, -9.0992260313788158},
          {98.311681098240896, -294.24163947345318}, {-0.61937795002717844, 0.79761435461534258}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ConicRecord first = {}, second = {};
        ASSERT_EQ(1, conic_from_five_points(row.first, &first));
        ASSERT_EQ(1, conic_from_five_points(row.second, &second));
        Point2D points[4];
        double params[4];
        int count = intersect_conics(&first, &second, points, params);
        EXPECT_EQ(row.count, count);
        if (count != row.count) continue;
        // Each crossing once, each on its own reported point; free slots zero.
        expect_each_crossing_once(row.crossings, points, row.count);
        for (int i = row.count; i < 4; ++i) {
            EXPECT_EQ(0, points[i].x);
            EXPECT_EQ(0, points[i].y);
            EXPECT_EQ(0, params[i]);
        }
    }
}

// A line parallel to an asymptote meets a hyperbola once, wherever the pair
// lies: far from the origin a second crossing appeared billions of units
// away.
TEST(ConicIntersections, LineAlongAnAsymptoteOfAFarHyperbolaMeetsItOnce) {
    const double distances[] = {400, 1000, 3000};
    const double angles[] = {0, 0.3, 1, 2};
    for (double d : distances) {
        for (double angle : angles) {
            SCOPED_TRACE(testing::Message() << "at " << d << ", turned by " << angle);
            double c = cos(angle), s = sin(angle);
            auto at = [&](double x, double y) { return Point2D{d + c * x - s * y, -0.5 * d + s * x + c * y}; };
            // xy = 1 in the turned frame; the line y = 1 runs along the asymptote y = 0.
            const double xs[5] = {1, 2, -1, -3, 5};
            Point2D points[5];
            for (int i = 0; i < 5; ++i) points[i] = at(xs[i], 1 / xs[i]);
            ConicRecord hyperbola = {};
            ASSERT_EQ(1, conic_from_five_points(points, &hyperbola));
            ASSERT_EQ(CONIC_HYPERBOLA, hyperbola.type);
            Point2D a = at(-3, 1), b = at(3, 1), crossings[2];
            double parameters[2];
            ASSERT_EQ(1, intersect_line_conic(&hyperbola, &a, &b, LINE_TYPE_LINE, crossings, parameters));
            Point2D expected = at(1, 1);
            EXPECT_NEAR(expected.x, crossings[0].x, 1e-9 * d);
            EXPECT_NEAR(expected.y, crossings[0].y, 1e-9 * d);
        }
    }
}

// A line cutting across the needle of a thin hyperbola meets it twice, a
// fraction of a micrometre apart: the two crossings have a discriminant as
// small as a touch split by rounding, and were taken for one touch midway
// between the arms, off the curve. The curve crosses the line at a wide
// angle there; a touch runs along it.
TEST(ConicIntersections, LineAcrossTheNeedleOfAThinHyperbolaMeetsItTwice) {
    const double c = 7.0237937342111794, angle = -1.0492498180054997, off = 0.00073447735406400618;
    const Point2D centre = {-0.21186393084382527, 0.093865890511116268};
    const double ux = cos(angle), uy = sin(angle), along = -14.174491776600815;
    const Point2D f1 = {centre.x - c * ux, centre.y - c * uy}, f2 = {centre.x + c * ux, centre.y + c * uy};
    const Point2D x = {centre.x + along * ux - off * uy, centre.y + along * uy + off * ux};
    ConicRecord hyperbola = {};
    ASSERT_EQ(1, hyperbola_from_foci_and_point(&f1, &f2, &x, &hyperbola));
    Point2D a = {-8, -6}, b = {8, -6}, points[2];
    double params[2];
    ASSERT_EQ(2, intersect_line_conic(&hyperbola, &a, &b, LINE_TYPE_SEGMENT, points, params));
    for (int i = 0; i < 2; ++i) {
        Point2D foot;
        double t, distance;
        ASSERT_EQ(1, project_point_on_conic(&hyperbola, &points[i], &foot, &t, &distance));
        EXPECT_LT(distance, 1e-7);
    }
    EXPECT_GT(fabs(points[1].x - points[0].x), 1e-5);
}

// The tangent at the point a thin hyperbola was drawn through by its foci
// (the bisector of the angle the foci make there) meets it once, at that
// point. The focal construction bunched its five points near the first focus,
// the point lay some 1e-7 off the conic's equation, and where the arm is
// nearly straight the tangent crossed it twice, up to five millimetres apart.
TEST(ConicIntersections, TangentAtThePointOfAThinHyperbolaByFociMeetsItOnce) {
    const Point2D cases[][3] = {  // first focus, second focus, the point
        {{1.3754602659141257, 6.5485096540837517}, {-7.5397977471122086, 4.9816917655593436},
         {8.677757551785616, 7.7438268821924394}},
        {{2.3397158617973379, -4.8603956582758387}, {0.2418613439618178, -0.41819803465184768},
         {-4.558648351951673, 9.4357991527111267}},
        {{-5.7058331985416988, -0.25112529431538189}, {-4.2739200786231333, -0.82466473913737404},
         {0.31205058690197074, -2.5375540801630803}},
        {{3.3155090454367508, 8.7252123196122113}, {-2.0930279188361944, -0.2975432784694676},
         {-6.6037798699323531, -7.9618923513401993}},
        {{2.8851474747469208, -1.2344623066439919}, {6.0708286824911291, 2.8276593831753916},
         {-1.899360731338201, -7.2832089873821326}},
    };
    for (const auto &k : cases) {
        const Point2D &f1 = k[0], &f2 = k[1], &x = k[2];
        SCOPED_TRACE(testing::Message() << "point " << x.x << ", " << x.y);
        ConicRecord hyperbola = {};
        ASSERT_EQ(1, hyperbola_from_foci_and_point(&f1, &f2, &x, &hyperbola));
        double d1 = hypot(x.x - f1.x, x.y - f1.y), d2 = hypot(x.x - f2.x, x.y - f2.y);
        double tx = (x.x - f1.x) / d1 + (x.x - f2.x) / d2, ty = (x.y - f1.y) / d1 + (x.y - f2.y) / d2;
        double n = hypot(tx, ty);
        Point2D a = {x.x - 2 * tx / n, x.y - 2 * ty / n}, b = {x.x + 3 * tx / n, x.y + 3 * ty / n}, points[2];
        double params[2];
        int count = intersect_line_conic(&hyperbola, &a, &b, LINE_TYPE_LINE, points, params);
        ASSERT_GE(count, 1);
        for (int i = 0; i < count; ++i) EXPECT_LT(hypot(points[i].x - x.x, points[i].y - x.y), 1e-6);
    }
}
