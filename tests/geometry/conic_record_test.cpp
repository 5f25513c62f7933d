#include "core/geometry/conic_record.h"

#include "support/conic_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string>

namespace {

ConicRecord make_conic(const Point2D (&points)[5]) {
    ConicRecord conic = {};
    EXPECT_EQ(1, conic_from_five_points(points, &conic));
    return conic;
}

const Point2D kEllipse[5] = {{3, -0.5}, {1, 0.5}, {-1, -0.5}, {1, -1.5},
                             {1 + 2 * 0.7071067811865476, -0.5 + 0.7071067811865476}};
const Point2D kHyperbola[5] = {{2, 0}, {-2, 0}, {2.8284271247461903, 1}, {2.8284271247461903, -1},
                               {-2.8284271247461903, 1}};
const Point2D kParabola[5] = {{1, 1}, {0, 0}, {-1, 1}, {2, 4}, {-2, 4}};

// Five points of an ellipse, or of both branches of a hyperbola (away from
// the gap between them), with semi-axes 10 and 10·ratio, turned by 0.3 and
// centred at the given point.
void thin_conic_points(int type, double ratio, Point2D centre, Point2D (&points)[5]) {
    const double a = 10, b = a * ratio, c = cos(0.3), s = sin(0.3);
    for (int i = 0; i < 5; ++i) {
        double u, v;
        if (type == CONIC_ELLIPSE) {
            u = a * cos(i * 1.2566370614359172 + 0.1);
            v = b * sin(i * 1.2566370614359172 + 0.1);
        } else {
            const double t = (i - 2) * 0.7 + 0.1;
            u = (i % 2 ? 1 : -1) * a * cosh(t);
            v = b * sinh(t);
        }
        points[i] = {centre.x + c * u - s * v, centre.y + s * u + c * v};
    }
}

}  // namespace

TEST(ConicRecord, ClassifiesAndParametrisesTheThreeCurves) {
    struct Case {
        const char *name;
        const Point2D *points;
        int type;
        HomPoint2D T, Q;
    } cases[] = {
        {"ellipse", kEllipse, CONIC_ELLIPSE, {0, 0, 0}, {-1, -0.5, 1}},
        {"hyperbola", kHyperbola, CONIC_HYPERBOLA, {0, -1, 0}, {2, 0, -1}},
        {"parabola", kParabola, CONIC_PARABOLA, {-0.5, -1, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2D points[5];
        for (int i = 0; i < 5; ++i) points[i] = c.points[i];
        ConicRecord conic = make_conic(reinterpret_cast<const Point2D(&)[5]>(points));
        ASSERT_EQ(c.type, conic.type);
        EXPECT_EQ(1.0, conic.P.w);
        EXPECT_EQ(0.0, conic.T.w);
        EXPECT_NEAR(c.Q.x, conic.Q.x / fabs(conic.Q.w == 0 ? 1 : conic.Q.w), 1e-9);
        EXPECT_NEAR(c.Q.y, conic.Q.y / fabs(conic.Q.w == 0 ? 1 : conic.Q.w), 1e-9);
        EXPECT_EQ(c.Q.w, conic.Q.w);
        if (c.type != CONIC_ELLIPSE) {
            EXPECT_NEAR(c.T.x, conic.T.x, 1e-9);
            EXPECT_NEAR(c.T.y, conic.T.y, 1e-9);
        }
        Point2D p;
        ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, 0));
        EXPECT_NEAR(points[0].x, p.x, 1e-12);
        EXPECT_NEAR(points[0].y, p.y, 1e-12);
        // X(t) stays on the curve, and the parameter of X(t) is t again.
        const double ts[] = {-7, -2, -0.9, -0.3, 0, 0.25, 0.5, 0.95, 3, 40};
        for (double t : ts) {
            SCOPED_TRACE(t);
            if (conic_point_at_parameter(&conic, &p, t) != 1) continue;
            EXPECT_LT(residual(conic, p), 1e-12);
            double back;
            ASSERT_EQ(1, conic_parameter_of_point(&conic, &p, 1, &back));
            EXPECT_NEAR(t, back, 1e-7 * (1 + fabs(t)));
        }
    }
    ConicRecord ellipse = make_conic(kEllipse);
    EXPECT_NEAR(1, ellipse.centre.x, 1e-12);
    EXPECT_NEAR(-0.5, ellipse.centre.y, 1e-12);
    ConicRecord parabola = make_conic(kParabola);
    Point2D p;
    conic_point_at_parameter(&parabola, &p, 0.5);
    EXPECT_NEAR(0.5, p.x, 1e-12);
    EXPECT_NEAR(0.25, p.y, 1e-12);
    conic_point_at_parameter(&parabola, &p, -2);
    EXPECT_NEAR(3, p.x, 1e-12);
    EXPECT_NEAR(9, p.y, 1e-12);
}

TEST(ConicRecord, WeightOfTheParametrisationVanishesOnlyAtAsymptotes) {
    ConicRecord ellipse = make_conic(kEllipse), hyperbola = make_conic(kHyperbola);
    Point2D p;
    for (double t = -50; t <= 50; t += 0.5) EXPECT_EQ(1, conic_point_at_parameter(&ellipse, &p, t));
    EXPECT_EQ(0, conic_point_at_parameter(&hyperbola, &p, 1));
    EXPECT_EQ(1e100, p.x);
    EXPECT_EQ(1e100, p.y);
    Point2D direction;
    EXPECT_EQ(1, conic_tangent_at_parameter(0, &hyperbola, &direction));
    EXPECT_NEAR(0, direction.x, 1e-12);
    EXPECT_NEAR(-2, direction.y, 1e-12);
    EXPECT_EQ(0, conic_tangent_at_parameter(-1, &hyperbola, &direction));
}

TEST(ConicRecord, DegenerateAndRefusedPointSets) {
    const Point2D collinear[5] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}};
    ConicRecord conic = {};
    conic.type = CONIC_ELLIPSE;
    conic.points[2].x = 4;
    EXPECT_EQ(-3, conic_from_five_points(collinear, &conic));
    EXPECT_EQ(CONIC_UNDEFINED, conic.type);
    EXPECT_EQ(0, conic.points[2].x);
    Point2D copy[5];
    EXPECT_EQ(-2, copy_conic_points(copy, &conic));

    const Point2D two_lines[5] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}};
    ASSERT_EQ(1, conic_from_five_points(two_lines, &conic));
    EXPECT_EQ(CONIC_TWO_LINES, conic.type);
    EXPECT_NEAR(0, conic.P.x, 1e-12);
    EXPECT_NEAR(0, conic.P.y, 1e-12);
    for (double t : {-3.0, -0.5, 0.5, 2.0}) {
        Point2D p;
        ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, t));
        EXPECT_LT(fabs(p.x * p.y), 1e-12);
        double back;
        ASSERT_EQ(1, conic_parameter_of_point(&conic, &p, 1, &back));
        EXPECT_NEAR(t, back, 1e-9);
    }

    EXPECT_EQ(-1, conic_from_five_points(0, &conic));
    EXPECT_EQ(-2, conic_from_five_points(two_lines, 0));
    EXPECT_EQ(-1, get_conic_type(0, 0));
}

TEST(ConicRecord, AxisParallelEllipseFlag) {
    int flag = -1;
    ConicRecord ellipse = make_conic(kEllipse);
    EXPECT_EQ(CONIC_ELLIPSE, get_conic_type(&flag, &ellipse));
    EXPECT_EQ(1, flag);
    Point2D rotated[5];
    for (int i = 0; i < 5; ++i)
        rotated[i] = {kEllipse[i].x * 0.8 - kEllipse[i].y * 0.6, kEllipse[i].x * 0.6 + kEllipse[i].y * 0.8};
    ConicRecord turned = make_conic(reinterpret_cast<const Point2D(&)[5]>(rotated));
    EXPECT_EQ(CONIC_ELLIPSE, get_conic_type(&flag, &turned));
    EXPECT_EQ(0, flag);
}

TEST(ConicRecord, OnCurveParameterTolerance) {
    ConicRecord ellipse = make_conic(kEllipse);
    double t;
    Point2D near_point = {3 + 1e-5, -0.5};
    EXPECT_EQ(1, conic_parameter_of_point(&ellipse, &near_point, 1, &t));
    EXPECT_NEAR(0, t, 1e-4);
    Point2D off_point = {3 + 1e-3, -0.5};
    EXPECT_EQ(0, conic_parameter_of_point(&ellipse, &off_point, 1, &t));
    EXPECT_EQ(1, conic_parameter_of_point(&ellipse, &off_point, 0, &t));
}

// The nearest point must be no farther than the best of a dense sampling.
TEST(ConicRecord, ProjectionFindsTheNearestPoint) {
    const Point2D *sets[] = {kEllipse, kHyperbola, kParabola};
    const Point2D probes[] = {{0, 0}, {5, 1}, {-3, -2}, {1, 7}, {-0.5, 0.2}, {2.5, -3}, {-6, 0}};
    for (const Point2D *set : sets) {
        Point2D points[5];
        for (int i = 0; i < 5; ++i) points[i] = set[i];
        ConicRecord conic = make_conic(reinterpret_cast<const Point2D(&)[5]>(points));
        for (const Point2D &x : probes) {
            SCOPED_TRACE(testing::Message() << "type " << conic.type << " probe " << x.x << ","
                                            << x.y);
            double sampled = 1e300;
            for (int i = -200000; i <= 200000; ++i) {
                double t = tan(i * (PI / 2) / 200001.0);
                Point2D p;
                if (conic_point_at_parameter(&conic, &p, t) != 1) continue;
                double d = hypot(p.x - x.x, p.y - x.y);
                if (d < sampled) sampled = d;
            }
            Point2D foot;
            double t, distance;
            ASSERT_EQ(1, project_point_on_conic(&conic, &x, &foot, &t, &distance));
            EXPECT_LE(distance, sampled + 1e-9);
            EXPECT_NEAR(distance, hypot(foot.x - x.x, foot.y - x.y), 1e-12);
            EXPECT_LT(residual(conic, foot), 1e-10);
        }
    }
}

// The point opposite the base point has no finite parameter: its foot comes
// from a far parameter whose point is that vertex.
TEST(ConicRecord, ProjectionReachesThePointAtInfiniteParameter) {
    const Point2D ellipse_points[5] = {{2, 0}, {0, 1}, {-2, 0}, {0, -1}, {1.2, 0.8}};
    ConicRecord ellipse = make_conic(ellipse_points);
    Point2D x = {-3, 0}, foot;
    double t, distance;
    ASSERT_EQ(1, project_point_on_conic(&ellipse, &x, &foot, &t, &distance));
    EXPECT_NEAR(1, distance, 1e-7);
    EXPECT_NEAR(-2, foot.x, 1e-7);
    EXPECT_GT(fabs(t), 1e6);
    Point2D far_point;
    ASSERT_EQ(1, conic_point_at_parameter(&ellipse, &far_point, t));
    EXPECT_NEAR(-2, far_point.x, 1e-7);
    EXPECT_NEAR(0, far_point.y, 1e-7);
    Point2D on_q = {-2, 0};
    ASSERT_EQ(1, conic_parameter_of_point(&ellipse, &on_q, 1, &t));
    EXPECT_GT(fabs(t), 1e6);

    ConicRecord hyperbola = make_conic(kHyperbola);
    Point2D inside = {-2.5, 0};
    ASSERT_EQ(1, project_point_on_conic(&hyperbola, &inside, &foot, &t, &distance));
    EXPECT_NEAR(0.5, distance, 1e-7);
    EXPECT_NEAR(-2, foot.x, 1e-7);
}

TEST(ConicRecord, FocalConstructions) {
    Point2D f1 = {-1, 0}, f2 = {1, 0}, x = {0, 1};
    ConicRecord conic = {};
    ASSERT_EQ(1, ellipse_from_foci_and_point(&f1, &f2, &x, &conic));
    EXPECT_EQ(CONIC_ELLIPSE, conic.type);
    for (const Point2D &p : conic.points)
        EXPECT_NEAR(2 * sqrt(2.0), hypot(p.x - f1.x, p.y - f1.y) + hypot(p.x - f2.x, p.y - f2.y), 1e-9);

    Point2D on_segment = {0.3, 0};
    EXPECT_NE(1, ellipse_from_foci_and_point(&f1, &f2, &on_segment, &conic));
    EXPECT_EQ(CONIC_UNDEFINED, conic.type);

    Point2D focus = {0, 1}, vertex = {0, 0};
    ASSERT_EQ(1, parabola_from_focus_and_vertex(&focus, &vertex, &conic));
    EXPECT_EQ(CONIC_PARABOLA, conic.type);
    for (const Point2D &p : conic.points) EXPECT_NEAR(p.x * p.x, 4 * p.y, 1e-9);
    EXPECT_EQ(-3, parabola_from_focus_and_vertex(&focus, &focus, &conic));
    EXPECT_EQ(-1, focal_conic_points(conic.points, &f1, &f2, 0));
}

// Hyperbolas whose asymptote lies along one of the construction angles (every
// rectangular hyperbola, and those with a/c = cos 30° or cos 60°) still get five
// finite points, with the base point unchanged at the vertex near F2.
TEST(ConicRecord, HyperbolaByFociWhenAConstructionAngleIsAnAsymptote) {
    struct Case {
        double c, a, turn;
    } cases[] = {
        {sqrt(2.0), 1, 0}, {sqrt(2.0), 1, 0.7}, {1, 0.8660254037844387, 0}, {2, 1, -2.1}, {3, 1.3, 0.2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "c " << k.c << " a " << k.a << " turn " << k.turn);
        Point2D axis = {cos(k.turn), sin(k.turn)}, normal = {-axis.y, axis.x};
        Point2D f1 = {-k.c * axis.x, -k.c * axis.y}, f2 = {k.c * axis.x, k.c * axis.y};
        double b = sqrt(k.c * k.c - k.a * k.a);
        // A point of the hyperbola off the axis, at u = 2a along and v across.
        double u = 2 * k.a, v = b * sqrt(3.0);
        Point2D x = {u * axis.x + v * normal.x, u * axis.y + v * normal.y};
        ConicRecord conic = {};
        ASSERT_EQ(1, hyperbola_from_foci_and_point(&f1, &f2, &x, &conic));
        EXPECT_EQ(CONIC_HYPERBOLA, conic.type);
        for (const Point2D &p : conic.points) {
            ASSERT_TRUE(isfinite(p.x) && isfinite(p.y));
            double d = hypot(p.x - f1.x, p.y - f1.y) - hypot(p.x - f2.x, p.y - f2.y);
            EXPECT_NEAR(2 * k.a, fabs(d), 1e-9);
        }
        EXPECT_NEAR(k.a * axis.x, conic.points[0].x, 1e-12);
        EXPECT_NEAR(k.a * axis.y, conic.points[0].y, 1e-12);
        EXPECT_LT(residual(conic, x), 1e-10);
    }
}

TEST(ConicRecord, MissingArguments) {
    ConicRecord conic = make_conic(kEllipse);
    Point2D p;
    double t, value;
    HomPoint2D u = {1, 1, 1};
    EXPECT_EQ(-1, conic_point_at_parameter(0, &p, 0));
    EXPECT_EQ(-2, conic_point_at_parameter(&conic, 0, 0));
    EXPECT_EQ(-2, conic_point_and_tangent_at_parameter(0, &conic, 0, 0));
    EXPECT_EQ(-1, conic_parameter_of_point(&conic, 0, 1, &t));
    EXPECT_EQ(-2, project_point_on_conic(&conic, &p, 0, 0, 0));
    EXPECT_EQ(-1, conic_bilinear_form(&conic, &u, 0, &value));
    EXPECT_EQ(0, value);
    ConicRecord empty = {};
    Point2D x = {1, 1};
    EXPECT_EQ(0, project_point_on_conic(&empty, &x, 0, &t, 0));
    EXPECT_EQ(-3, conic_point_at_parameter(&empty, &p, 0));
}

// Parallel line pairs keep only the line through the first point, directed
// right (or up when vertical); a bare line equation is one line as well.
TEST(ConicRecord, ParallelLinePairsKeepTheLineThroughTheBasePoint) {
    struct Case {
        const char *name;
        Point2D points[5];
        Point2D direction;
    } cases[] = {
        {"y = 1 of y(y - 1)", {{2, 1}, {0, 0}, {1, 0}, {3, 0}, {-1, 1}}, {1, 0}},
        {"y = 0 of y(y - 1)", {{0, 0}, {2, 1}, {1, 0}, {3, 0}, {-1, 1}}, {1, 0}},
        {"x = -2 of (x + 2)(x - 1)", {{-2, 5}, {1, 0}, {1, 1}, {1, 2}, {-2, 3}}, {0, 1}},
        {"y = x + 1 of (y - x)(y - x - 1)", {{0, 1}, {0, 0}, {1, 1}, {2, 2}, {3, 4}}, {0.7071067811865476, 0.7071067811865476}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConicRecord conic = make_conic(c.points);
        ASSERT_EQ(CONIC_ONE_LINE, conic.type);
        EXPECT_EQ(c.points[0].x, conic.P.x);
        EXPECT_EQ(c.points[0].y, conic.P.y);
        EXPECT_NEAR(c.direction.x, conic.T.x, 1e-12);
        EXPECT_NEAR(c.direction.y, conic.T.y, 1e-12);
        Point2D p;
        ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, 2.5));
        EXPECT_NEAR(c.points[0].x + 2.5 * c.direction.x, p.x, 1e-12);
        EXPECT_NEAR(c.points[0].y + 2.5 * c.direction.y, p.y, 1e-12);
        double t;
        ASSERT_EQ(1, conic_parameter_of_point(&conic, &p, 1, &t));
        EXPECT_NEAR(2.5, t, 1e-12);
        // The other line of the pair is not part of the conic.
        EXPECT_EQ(0, conic_parameter_of_point(&conic, &c.points[1], 1, &t));
        Point2D foot;
        double distance;
        ASSERT_EQ(1, project_point_on_conic(&conic, &c.points[1], &foot, &t, &distance));
        EXPECT_GT(distance, 0.7);
        EXPECT_NEAR(c.points[0].x + t * c.direction.x, foot.x, 1e-12);
        EXPECT_NEAR(c.points[0].y + t * c.direction.y, foot.y, 1e-12);
    }

    // 2x − 4y + 6 = 0 (g = 1, f = −2, c = 6): the line x − 2y + 3 = 0.
    ConicRecord line = {};
    line.g = 1;
    line.f = -2;
    line.c = 6;
    line.base = {1, 2, 1};
    ASSERT_EQ(1, classify_conic(&line));
    ASSERT_EQ(CONIC_ONE_LINE, line.type);
    EXPECT_NEAR(2 / sqrt(5.0), line.T.x, 1e-12);
    EXPECT_NEAR(1 / sqrt(5.0), line.T.y, 1e-12);
    // A single real point (x² + y² = 0) and the zero equation are empty.
    ConicRecord point = {};
    point.a = point.b = 1;
    ASSERT_EQ(1, classify_conic(&point));
    EXPECT_EQ(CONIC_UNDEFINED, point.type);
    ConicRecord zero = {};
    zero.type = CONIC_ELLIPSE;
    ASSERT_EQ(1, classify_conic(&zero));
    EXPECT_EQ(CONIC_UNDEFINED, zero.type);
    EXPECT_EQ(0, classify_conic(0));
}

// The type of a conic is a property of its shape: the same five points moved
// far from the origin, or scaled up or down, classify alike, and the
// parametrisation still passes through every defining point.
TEST(ConicRecord, TypeDoesNotDependOnPositionOrScale) {
    struct Shape {
        const char *name;
        Point2D points[5];
        int type;
    } shapes[] = {
        {"ellipse x²/4 + y² = 1", {{2, 0}, {0, 1}, {-2, 0}, {0, -1}, {1.4142135623730951, 0.7071067811865476}},
         CONIC_ELLIPSE},
        {"rotated ellipse", {{3, -0.5}, {1, 0.5}, {-1, -0.5}, {1, -1.5}, {2.414213562373095, 0.2071067811865476}},
         CONIC_ELLIPSE},
        {"hyperbola xy = 1", {{1, 1}, {2, 0.5}, {-1, -1}, {-2, -0.5}, {4, 0.25}}, CONIC_HYPERBOLA},
        {"parabola y = x²", {{1, 1}, {0, 0}, {-1, 1}, {2, 4}, {-2, 4}}, CONIC_PARABOLA},
        {"parabola x = y²/4", {{1, 2}, {0, 0}, {1, -2}, {4, 4}, {4, -4}}, CONIC_PARABOLA},
        {"crossing lines", {{1, 1}, {2, 2}, {-1, -1}, {1, -1}, {3, -3}}, CONIC_TWO_LINES},
        {"parallel lines", {{2, 1}, {0, 0}, {1, 0}, {3, 0}, {-1, 1}}, CONIC_ONE_LINE},
    };
    struct Frame {
        const char *name;
        double scale;
        Point2D shift;
        double angle;
    } frames[] = {
        {"at the origin", 1, {0, 0}, 0},
        {"turned by 0.5", 1, {0, 0}, 0.5},
        {"turned by 2, 20 cm away", 3, {20, 10}, 2},
        {"2 m away", 1, {200, 150}, 0},
        {"3 m away", 1, {300, -300}, 0},
        {"10 m away", 1, {-1000, 700}, 0},
        {"turned by 1, 50 m away", 2, {5000, -2000}, 1},
        {"scaled by 1/1000", 0.001, {0, 0}, 0},
        {"scaled by 1/100, 5 cm away", 0.01, {5, -3}, 0},
        {"scaled by 1000", 1000, {0, 0}, 0},
        {"scaled by 20, 2 m away", 20, {200, 200}, 0},
    };
    for (const Shape &s : shapes) {
        for (const Frame &f : frames) {
            SCOPED_TRACE(std::string(s.name) + ", " + f.name);
            Point2D points[5];
            double c = cos(f.angle), n = sin(f.angle);
            for (int i = 0; i < 5; ++i) {
                const Point2D &p = s.points[i];
                points[i] = {f.shift.x + f.scale * (c * p.x - n * p.y), f.shift.y + f.scale * (n * p.x + c * p.y)};
            }
            ConicRecord conic = {};
            EXPECT_EQ(1, conic_from_five_points(points, &conic));
            EXPECT_EQ(s.type, conic.type);
            if (conic.type != s.type) continue;
            Point2D p;
            if (s.type != CONIC_TWO_LINES) {
                ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, 0));
                EXPECT_NEAR(points[0].x, p.x, 1e-9 * (f.scale + fabs(f.shift.x)));
                EXPECT_NEAR(points[0].y, p.y, 1e-9 * (f.scale + fabs(f.shift.y)));
            }
            if (s.type == CONIC_ONE_LINE) continue;
            // Every defining point has a parameter whose point is that point.
            for (int i = 0; i < 5; ++i) {
                SCOPED_TRACE(i);
                Point2D foot;
                double t, distance;
                ASSERT_EQ(1, project_point_on_conic(&conic, &points[i], &foot, &t, &distance));
                EXPECT_LT(distance, 1e-7 * (f.scale + fabs(f.shift.x) + fabs(f.shift.y)));
            }
        }
    }
}

// The focal constructions require the type they build, so far from the origin
// they must still get it.
TEST(ConicRecord, FocalConstructionsFarFromTheOrigin) {
    const Point2D shifts[] = {{0, 0}, {200, 150}, {-300, 300}, {1000, -700}, {5000, 5000}};
    for (const Point2D &d : shifts) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y);
        Point2D f1 = {d.x - 1, d.y}, f2 = {d.x + 1, d.y + 0.5}, x = {d.x, d.y + 1.5};
        Point2D focus = {d.x + 0.3, d.y + 1}, vertex = {d.x, d.y};
        ConicRecord ellipse = {}, hyperbola = {}, parabola = {};
        EXPECT_EQ(1, ellipse_from_foci_and_point(&f1, &f2, &x, &ellipse));
        EXPECT_EQ(CONIC_ELLIPSE, ellipse.type);
        EXPECT_EQ(1, hyperbola_from_foci_and_point(&f1, &f2, &x, &hyperbola));
        EXPECT_EQ(CONIC_HYPERBOLA, hyperbola.type);
        EXPECT_EQ(1, parabola_from_focus_and_vertex(&focus, &vertex, &parabola));
        EXPECT_EQ(CONIC_PARABOLA, parabola.type);
        Point2D foot;
        double t, distance;
        ASSERT_EQ(1, project_point_on_conic(&ellipse, &x, &foot, &t, &distance));
        EXPECT_LT(distance, 1e-8 * (1 + fabs(d.x)));
        ASSERT_EQ(1, project_point_on_conic(&parabola, &vertex, &foot, &t, &distance));
        EXPECT_LT(distance, 1e-8 * (1 + fabs(d.x)));
    }
}

// A parabola a hundred metres and more from focus to vertex, its axis in any
// direction, beside the origin or far from it: still a parabola, and every
// point of it as far from the focus as from the directrix.
TEST(ConicRecord, WideParabolasByFocusAndVertex) {
    const double widths[] = {1, 150, 1e4, 3e4, 1e5, 1e6};
    const double offsets[] = {0, 1e3, -1e4};
    for (double p : widths)
        for (double offset : offsets)
            for (int k = 0; k < 16; ++k) {
                SCOPED_TRACE(testing::Message() << "width " << p << " offset " << offset << " turn " << k);
                double a = k * 0.3927;
                Point2D vertex = {offset + 0.3 * p, offset - 0.1 * p};
                Point2D axis = {cos(a), sin(a)};
                Point2D focus = {vertex.x + p * axis.x, vertex.y + p * axis.y};
                ConicRecord parabola = {};
                ASSERT_EQ(1, parabola_from_focus_and_vertex(&focus, &vertex, &parabola));
                EXPECT_EQ(CONIC_PARABOLA, parabola.type);
                for (double t = -2; t <= 2; t += 0.25) {
                    Point2D x;
                    if (conic_point_at_parameter(&parabola, &x, t) != 1) continue;
                    double to_focus = hypot(x.x - focus.x, x.y - focus.y);
                    double to_directrix = (x.x - vertex.x) * axis.x + (x.y - vertex.y) * axis.y + p;
                    EXPECT_NEAR(to_focus, to_directrix, 1e-9 * (p + to_focus + fabs(offset)));
                }
            }
}

// Three of the five points on one line make a line pair, however the other
// two lie; rounding of the decimal coordinates must not make it a hyperbola.
TEST(ConicRecord, ThreeCollinearPointsGiveALinePair) {
    const Point2D sets[][5] = {
        {{2.103, 4.13}, {-2.256, -9.05}, {-2.193, 0.91}, {-6.615, -22.23}, {1.914, -0.53}},
        {{-2.511, 5.57}, {-2.67, 5.7}, {2.454, -0.11}, {-2.829, 5.83}, {-0.477, -0.91}},
        {{9.24, 5.2}, {8.67, 4.63}, {-0.08, -0.4}, {8.1, 4.06}, {-4.32, -7.17}},
        {{2.205, 7.28}, {2.439, 8.14}, {2.034, -0.6}, {2.673, 9}, {0.786, 1.56}},
    };
    for (const auto &points : sets) {
        SCOPED_TRACE(testing::Message() << points[0].x << ", " << points[0].y);
        ConicRecord conic = {};
        ASSERT_EQ(1, conic_from_five_points(points, &conic));
        EXPECT_EQ(CONIC_TWO_LINES, conic.type);
    }
}

// Points near the limits of doubles give either a conic whose record is
// finite throughout or no conic at all, never one with a broken equation.
TEST(ConicRecord, ExtremeCoordinatesGiveAFiniteRecordOrNone) {
    const double shifts[] = {0, 1e150, 1e200, 1e300, 1.7e308};
    const double scales[] = {1e-300, 1e-160, 1, 1e150, 1e300};
    for (double d : shifts) {
        for (double s : scales) {
            SCOPED_TRACE(testing::Message() << "at " << d << ", size " << s);
            Point2D points[5];
            for (int i = 0; i < 5; ++i) points[i] = {d + s * kEllipse[i].x, s * kEllipse[i].y};
            ConicRecord conic = {};
            int code = conic_from_five_points(points, &conic);
            if (code != 1) {
                EXPECT_EQ(CONIC_UNDEFINED, conic.type);
                continue;
            }
            const double values[] = {conic.a, conic.b, conic.c, conic.f, conic.g, conic.h,
                                     conic.P.x, conic.P.y, conic.T.x, conic.T.y, conic.Q.x, conic.Q.y, conic.Q.w};
            for (double v : values) EXPECT_TRUE(isfinite(v));
            EXPECT_NE(CONIC_UNDEFINED, conic.type);
        }
    }
}

// A thin ellipse or hyperbola is still one: its determinant shrinks with the
// fourth power of its thinness, which made a thin ellipse through five points
// a single point (undefined, nothing drawn) and a thin hyperbola a pair of
// crossing lines, drawn across the gap between its branches. Semi-axes 10
// and 10·ratio, turned by 0.3.
TEST(ConicRecord, ThinEllipsesAndHyperbolasKeepTheirType) {
    struct Case {
        int type;
        double ratio;
        Point2D centre;
    } cases[] = {
        {CONIC_ELLIPSE, 2e-4, {0, 0}},     {CONIC_ELLIPSE, 3e-5, {0, 0}},
        {CONIC_ELLIPSE, 3e-4, {10, 3}},    {CONIC_ELLIPSE, 1e-4, {-40, 25}},
        {CONIC_HYPERBOLA, 3e-4, {0, 0}},   {CONIC_HYPERBOLA, 3e-5, {0, 0}},
        {CONIC_HYPERBOLA, 2e-4, {10, 3}},  {CONIC_HYPERBOLA, 1e-4, {-40, 25}},
    };
    const double a = 10;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " ratio " << k.ratio << " at "
                                        << k.centre.x << ", " << k.centre.y);
        Point2D points[5];
        thin_conic_points(k.type, k.ratio, k.centre, points);
        ConicRecord conic = {};
        EXPECT_EQ(1, conic_from_five_points(points, &conic));
        EXPECT_EQ(k.type, conic.type);
        if (conic.type != k.type) continue;
        // The curve holds its points and keeps the gap or the ends: seen
        // from the centre, a hyperbola is as far as its vertices and no
        // point of an ellipse lies farther than its major semi-axis.
        Point2D foot;
        double t, distance;
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(1, project_point_on_conic(&conic, &points[i], &foot, &t, &distance));
            EXPECT_LT(distance, 1e-6);
        }
        ASSERT_EQ(1, project_point_on_conic(&conic, &k.centre, &foot, &t, &distance));
        if (k.type == CONIC_HYPERBOLA) {
            EXPECT_NEAR(a, distance, 1e-6);
            continue;
        }
        for (double u = -3; u <= 3; u += 0.5) {
            Point2D p;
            if (conic_point_at_parameter(&conic, &p, u) != 1) continue;
            EXPECT_LT(hypot(p.x - k.centre.x, p.y - k.centre.y), a + 1e-6);
        }
    }
}

// A third point close to the line of the foci makes a thin ellipse or
// hyperbola, still one: the focal construction put four of its five points
// next to the first focus, too close together to pin a conic down, and the
// conic came out undefined some 20 µm from that line.
TEST(ConicRecord, ThinConicsByFociStayDefined) {
    const Point2D f1 = {-1, 0.2}, f2 = {1.5, -0.3};
    const double c = 0.5 * hypot(f2.x - f1.x, f2.y - f1.y);
    const Point2D u = {(f2.x - f1.x) / (2 * c), (f2.y - f1.y) / (2 * c)}, n = {-u.y, u.x};
    struct Case {
        int type;
        double along;  // from the first focus, in units of the focal distance
        double off;
    } cases[] = {
        {CONIC_ELLIPSE, 0.5, 1e-3}, {CONIC_ELLIPSE, 0.2, -2e-4}, {CONIC_ELLIPSE, 0.9, 3e-5},
        {CONIC_HYPERBOLA, 1.3, 1e-3}, {CONIC_HYPERBOLA, -0.4, -2e-4}, {CONIC_HYPERBOLA, 2, 5e-5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " along " << k.along << " off " << k.off);
        Point2D x = {f1.x + 2 * c * k.along * u.x + k.off * n.x, f1.y + 2 * c * k.along * u.y + k.off * n.y};
        ConicRecord conic = {};
        int code = k.type == CONIC_ELLIPSE ? ellipse_from_foci_and_point(&f1, &f2, &x, &conic)
                                           : hyperbola_from_foci_and_point(&f1, &f2, &x, &conic);
        EXPECT_EQ(1, code);
        EXPECT_EQ(k.type, conic.type);
        if (conic.type != k.type) continue;
        double d1 = hypot(x.x - f1.x, x.y - f1.y), d2 = hypot(x.x - f2.x, x.y - f2.y);
        double axis = k.type == CONIC_ELLIPSE ? d1 + d2 : fabs(d1 - d2);
        Point2D foot;
        double t, distance;
        ASSERT_EQ(1, project_point_on_conic(&conic, &x, &foot, &t, &distance));
        EXPECT_LT(distance, 1e-6);
        // Every point keeps the focal property; the first is the vertex on
        // the second focus's side.
        for (double s = -0.9; s <= 0.9; s += 0.15) {
            Point2D p;
            ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, s));
            double p1 = hypot(p.x - f1.x, p.y - f1.y), p2 = hypot(p.x - f2.x, p.y - f2.y);
            EXPECT_NEAR(axis, k.type == CONIC_ELLIPSE ? p1 + p2 : fabs(p1 - p2), 1e-6);
        }
        Point2D vertex = {0.5 * (f1.x + f2.x) + 0.5 * axis * u.x, 0.5 * (f1.y + f2.y) + 0.5 * axis * u.y};
        EXPECT_NEAR(vertex.x, conic.P.x, 1e-9);
        EXPECT_NEAR(vertex.y, conic.P.y, 1e-9);
    }
}

// The tips of a thin ellipse and the vertices of a thin hyperbola lie on the
// curve: there both coordinates are near their extremes, and a point a
// micrometre beyond the curve gave neither coordinate's equation a root, so
// such a point was off the conic although far within the on-curve tolerance
// (the drawing then lost the arcs it had to split at such a tip).
TEST(ConicRecord, TipsOfThinConicsHaveTheirParameter) {
    const double a = 10, c = cos(0.3), s = sin(0.3);
    struct Case {
        int type;
        double ratio;
        Point2D centre;
    } cases[] = {
        {CONIC_ELLIPSE, 1e-3, {0, 0}},  {CONIC_ELLIPSE, 1e-4, {0, 0}},  {CONIC_ELLIPSE, 1e-4, {10, 3}},
        {CONIC_HYPERBOLA, 1e-3, {0, 0}}, {CONIC_HYPERBOLA, 1e-4, {0, 0}}, {CONIC_HYPERBOLA, 1e-4, {10, 3}},
    };
    for (const Case &k : cases) {
        Point2D points[5];
        thin_conic_points(k.type, k.ratio, k.centre, points);
        ConicRecord conic = make_conic(points);
        ASSERT_EQ(k.type, conic.type);
        // Both ends of the major axis, on the curve and a micrometre beyond
        // it (past an ellipse's tip, into a hyperbola's gap).
        for (int end = -1; end <= 1; end += 2)
            for (double beyond : {0.0, 1e-6}) {
                SCOPED_TRACE(testing::Message() << "type " << k.type << " ratio " << k.ratio << " centre "
                                                << k.centre.x << " end " << end << " beyond " << beyond);
                double along = end * (a + (k.type == CONIC_ELLIPSE ? beyond : -beyond));
                Point2D tip = {k.centre.x + c * along, k.centre.y + s * along}, p;
                double t;
                ASSERT_EQ(1, conic_parameter_of_point(&conic, &tip, 1, &t));
                ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, t));
                EXPECT_LT(hypot(p.x - tip.x, p.y - tip.y), 1e-5);
            }
    }
    // A conic by its foci has a tip at its first point, P: next to it no
    // chord from P has a direction to tell.
    const Point2D f1 = {-3, 1}, f2 = {4, -2};
    const double d = hypot(f2.x - f1.x, f2.y - f1.y), ux = (f2.x - f1.x) / d, uy = (f2.y - f1.y) / d;
    for (int hyperbola = 0; hyperbola < 2; ++hyperbola)
        for (double off : {1e-4, 2e-4}) {
            double along = hyperbola ? 1.2 * d : 0.4 * d;
            Point2D x = {f1.x + along * ux - off * uy, f1.y + along * uy + off * ux};
            ConicRecord conic = {};
            ASSERT_EQ(1, hyperbola ? hyperbola_from_foci_and_point(&f1, &f2, &x, &conic)
                                   : ellipse_from_foci_and_point(&f1, &f2, &x, &conic));
            for (double beyond : {0.0, 1e-6, -1e-6}) {
                SCOPED_TRACE(testing::Message() << "by foci, hyperbola " << hyperbola << " off " << off
                                                << " beyond " << beyond);
                Point2D tip = {conic.P.x + beyond * ux, conic.P.y + beyond * uy}, p;
                double t;
                ASSERT_EQ(1, conic_parameter_of_point(&conic, &tip, 1, &t));
                ASSERT_EQ(1, conic_point_at_parameter(&conic, &p, t));
                EXPECT_LT(hypot(p.x - tip.x, p.y - tip.y), 1e-5);
            }
        }
}
