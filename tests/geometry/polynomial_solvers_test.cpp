/*
 * Exercises the closed-form polynomial root finders and the conic routines that call the quartic.
 * Table tests fix each solver's root count and root order. The quadratic gives ascending roots
 * from its discriminant branch and the larger magnitude first from its Newton branch. The cubic
 * gives distinct roots largest first, the quartic gives ascending roots in the plain cases, and a
 * fallback to a lower degree keeps that degree's order. Randomized tests with fixed seeds, built
 * from relative_residual and expand_roots, check that every root is found, even roots far from the
 * rest. The QuarticCallers tests push conic crossings and projections toward infinite parameters
 * and require each result to stay on its curves.
 */
#include "core/geometry/polynomial_solvers.h"

#include "core/geometry/conic_intersections.h"
#include "support/conic_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

namespace {

// One expected outcome: count is how many roots the solver must report, and only the first count
// entries of roots are compared, position by position.
struct RootCase {
    const char *name;
    double coefficients[5];  // highest degree first; unused entries 0
    int count;
    double roots[4];  // in the solver's order
};

// |p(t)| relative to the size of the terms at t.
double relative_residual(const double *coefficients, int degree, double t) {
    // Sums the terms from the constant upward: coefficients[degree] times t⁰, then
    // coefficients[degree − 1] times t, so the array stays highest degree first. For {1, −3, 2} at
    // t = 1 the terms are 2, −3 and 1, so value is 0, size is 6 and the residual is 0.
    double value = 0, size = 0, power = 1;
    for (int k = degree; k >= 0; --k) {
        value += coefficients[k] * power;
        size += fabs(coefficients[k] * power);
        power *= t;
    }
    // When every term is zero, size is 0 and the raw |value|, also 0, is returned instead of
    // dividing by zero.
    return size > 0 ? fabs(value) / size : fabs(value);
}

void expect_roots(const RootCase &c, int count, const double *roots, int degree, double tolerance) {
    SCOPED_TRACE(c.name);
    // A wrong count aborts only this helper through ASSERT_EQ; the calling loop goes on with the
    // next case.
    ASSERT_EQ(c.count, count);
    for (int i = 0; i < count; ++i) {
        // The tolerance scales with 1 + |root|: it is absolute near zero and relative for large
        // roots such as −99.99.
        EXPECT_NEAR(c.roots[i], roots[i], tolerance * (1 + fabs(c.roots[i]))) << "root " << i;
        // Apart from the expected values, each reported root must nearly zero the polynomial
        // relative to the sizes of its terms.
        EXPECT_LT(relative_residual(c.coefficients, degree, roots[i]), 1e-13) << "root " << i;
    }
}

}  // namespace

TEST(PolynomialSolvers, QuadraticCasesInOrder) {
    // Zero leading terms lower the degree, and a double root is reported once. Order follows the
    // branch taken: ascending from the discriminant formula, larger magnitude first in the Newton
    // branch.
    const RootCase cases[] = {
        {"no variable", {0, 0, 5}, 0, {}},
        {"linear", {0, 2, -4}, 1, {2}},
        {"double zero", {1, 0, 0}, 1, {0}},
        {"zero constant", {2, -3, 0}, 2, {0, 1.5}},
        {"no linear term", {1, 0, -4}, 2, {-2, 2}},
        {"no real root", {1, 0, 4}, 0, {}},
        {"double root once", {1, 2, 1}, 1, {-1}},
        {"discriminant", {1, -3, 2}, 2, {1, 2}},
        {"Newton branch, large root first",
         {1, 100, 1},
         2,
         {-99.98999899979995, -0.010001000200050014}},
        {"negative discriminant", {1, 1, 1}, 0, {}},
    };
    for (const RootCase &c : cases) {
        // Shift the coefficients so that the residual helper sees degree 2.
        double roots[2] = {0, 0};
        // Two slots suffice, since a quadratic has at most two roots; entries past count keep
        // their zeros and are not compared.
        int count = solve_quadratic(c.coefficients[0], c.coefficients[1], c.coefficients[2], roots);
        expect_roots(c, count, roots, 2, 1e-14);
    }
}

TEST(PolynomialSolvers, VanishingDenominatorGivesInfinity) {
    // The Newton branch divides c by b·t ≈ −1e-180: reported as +1e100.
    double roots[2];
    ASSERT_EQ(2, solve_quadratic(1e-90, 1, 1e-90, roots));
    EXPECT_EQ(1e100, roots[0]);
    // The other root is about −c/b = −1e-90 and is checked to within 1e-100.
    EXPECT_NEAR(-1e-90, roots[1], 1e-100);
}

TEST(PolynomialSolvers, LeavesEntriesBeyondTheCountAndToleratesNull) {
    // The sentinel 7s show that the solver writes only the first count entries: the linear case
    // fills roots[0] alone.
    double roots[4] = {7, 7, 7, 7};
    ASSERT_EQ(1, solve_quadratic(0, 2, -4, roots));
    EXPECT_EQ(7, roots[1]);
    // A null output array gives count 0 for each solver, even for polynomials with real roots;
    // solve_cubic takes its array as the first argument.
    EXPECT_EQ(0, solve_quadratic(1, -3, 2, nullptr));
    EXPECT_EQ(0, solve_cubic(nullptr, 1, 0, 0, 0));
    EXPECT_EQ(0, solve_quartic(1, 0, 0, 0, 0, nullptr));
}

TEST(PolynomialSolvers, CubicCasesInOrder) {
    // Three distinct roots come out largest first and repeated roots appear once. A zero cubic
    // term hands over to the quadratic, whose ascending order then applies.
    const RootCase cases[] = {
        {"three roots largest first", {1, -6, 11, -6}, 3, {3, 2, 1}},
        {"triple root once", {1, -3, 3, -1}, 1, {1}},
        {"double root once", {1, 0, -3, 2}, 2, {-2, 1}},
        {"one real root", {1, 0, 0, -8}, 1, {2}},
        {"falls back to the quadratic", {0, 1, -3, 2}, 2, {1, 2}},
        {"zero", {1, 0, 0, 0}, 1, {0}},
        {"scaled leading coefficient", {-2, 12, -22, 12}, 3, {3, 2, 1}},
    };
    for (const RootCase &c : cases) {
        double roots[3] = {0, 0, 0};
        int count = solve_cubic(roots, c.coefficients[0], c.coefficients[1], c.coefficients[2],
                                c.coefficients[3]);
        expect_roots(c, count, roots, 3, 1e-12);
    }
    // real_cube_root keeps the sign of its argument: 8 gives 2, −27 gives −3, and 0 gives exactly
    // 0.
    EXPECT_DOUBLE_EQ(2, real_cube_root(8));
    EXPECT_DOUBLE_EQ(-3, real_cube_root(-27));
    EXPECT_EQ(0, real_cube_root(0));
}

TEST(PolynomialSolvers, QuarticCasesInOrder) {
    // Plain quartics return ascending roots. t⁴ has a single quadruple root yet reports 0 twice,
    // and a zero t⁴ term falls back to the cubic's largest-first order.
    const RootCase cases[] = {
        {"biquadratic with four roots", {1, 0, -5, 0, 4}, 4, {-2, -1, 1, 2}},
        {"four roots", {1, -10, 35, -50, 24}, 4, {1, 2, 3, 4}},
        {"zero", {1, 0, 0, 0, 0}, 2, {0, 0}},
        // Depressed forms with Q = 0 and R < 0: the resolvent's only real root
        // is P, where the first-root formula finds nothing.
        {"t^4 - 1", {1, 0, 0, 0, -1}, 2, {-1, 1}},
        {"t^4 - 3t^2 - 4", {1, 0, -3, 0, -4}, 2, {-2, 2}},
        {"scaled t^4 - 1", {2, 0, 0, 0, -2}, 2, {-1, 1}},
        {"(t - 1)^4 - 1", {1, -4, 6, -4, 0}, 2, {0, 2}},
        {"(t - 3)^4 - 16", {1, -12, 54, -108, 65}, 2, {1, 5}},
        {"no real root", {1, 0, 0, 0, 1}, 0, {}},
        {"falls back to the cubic", {0, 1, -6, 11, -6}, 3, {3, 2, 1}},
    };
    for (const RootCase &c : cases) {
        double roots[4] = {0, 0, 0, 0};
        int count = solve_quartic(c.coefficients[0], c.coefficients[1], c.coefficients[2],
                                  c.coefficients[3], c.coefficients[4], roots);
        expect_roots(c, count, roots, 4, 1e-12);
    }
}

TEST(PolynomialSolvers, QuarticNearAVanishingOddTermStaysAccurate) {
    // t⁴ + δ·t − 1 and t⁴ − 3t² + δ·t − 4 for δ from 1e-2 down to 1e-17: two
    // real roots each, near ±1 and ±2, with tiny residuals all the way.
    for (double delta = 1e-2; delta > 1e-17; delta /= 10) {
        for (int family = 0; family < 2; ++family) {
            // Family 0 is t⁴ + δt − 1 and family 1 is t⁴ − 3t² + δt − 4; as δ shrinks, their real
            // roots tend to ±1 and ±2.
            double c[5] = {1, 0, family ? -3.0 : 0.0, delta, family ? -4.0 : -1.0};
            double roots[4];
            int count = solve_quartic(c[0], c[1], c[2], c[3], c[4], roots);
            SCOPED_TRACE(testing::Message() << "family " << family << " delta " << delta);
            ASSERT_EQ(2, count);
            double expected = family ? 2 : 1;
            // The 0.01 bounds only fix the order and tell the two roots apart; the residual check
            // below carries the accuracy.
            EXPECT_NEAR(-expected, roots[0], 0.01);
            EXPECT_NEAR(expected, roots[1], 0.01);
            for (int i = 0; i < count; ++i) EXPECT_LT(relative_residual(c, 4, roots[i]), 1e-14);
        }
    }
}

TEST(PolynomialSolvers, QuarticFindsEveryRootOfRandomPolynomials) {
    // The fixed seed keeps the 2000 accepted cases the same on every run.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> spread(-10, 10);
    int checked = 0;
    while (checked < 2000) {
        double x[4];
        for (double &v : x) v = spread(rng);
        bool separated = true;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) separated = separated && fabs(x[i] - x[j]) > 0.1;
        // Rejected draws are not counted, so roots closer than 0.1 never reach the solver.
        if (!separated) continue;
        ++checked;
        // Half of them keep only two real roots: (t − x0)(t − x1)(t² − 2m·t + m² + w).
        bool two_real = checked % 2;
        double p = x[0] + x[1], q = x[0] * x[1];
        double pp = two_real ? 2 * x[2] : x[2] + x[3];
        // For two_real, pp² − 4qq = 4x2² − 4(x2² + 0.1 + |x3|) < 0, so the second factor has no
        // real root and x2, x3 only shape it.
        double qq = two_real ? x[2] * x[2] + 0.1 + fabs(x[3]) : x[2] * x[3];
        // Expands (t² − p·t + q)(t² − pp·t + qq) into descending coefficients.
        double c[5] = {1, -(p + pp), q + qq + p * pp, -(p * qq + pp * q), q * qq};
        double roots[4];
        int count = solve_quartic(c[0], c[1], c[2], c[3], c[4], roots);
        ASSERT_EQ(two_real ? 2 : 4, count) << "case " << checked;
        for (int i = 0; i < (two_real ? 2 : 4); ++i) {
            double best = 1e300;
            // Order is not checked: each expected root needs some reported root within 1e-8, and
            // only x0 and x1 are expected in the two-real case.
            for (int j = 0; j < count; ++j) best = fmin(best, fabs(roots[j] - x[i]));
            EXPECT_LT(best, 1e-8) << "case " << checked << " root " << x[i];
        }
    }
}

namespace {

// Descending coefficients of lead·Π(t − roots[i]).
void expand_roots(const double *roots, int count, double lead, double *coefficients) {
    // Starts from the constant polynomial lead and multiplies by (t − roots[k]) once per root;
    // coefficients needs count + 1 entries.
    coefficients[0] = lead;
    for (int i = 1; i <= count; ++i) coefficients[i] = 0;
    // i runs downward so that coefficients[i − 1] still holds its old value when it is used. With
    // lead 1 and roots {1, 2}, the steps give {1, −1, 0} and then {1, −3, 2}.
    for (int k = 0; k < count; ++k)
        for (int i = k + 1; i >= 1; --i) coefficients[i] -= roots[k] * coefficients[i - 1];
}

}  // namespace

TEST(PolynomialSolvers, QuarticKeepsTheOrdinaryRootsBesideAFarLargerOne) {
    // Each family: the roots in ascending order, some of them far from the
    // others; the solver must give all four, ascending, each to 1e-9.
    struct Family {
        const char *name;
        double roots[4];
    };
    // Each family lists its roots ascending because the solver's output is compared position by
    // position.
    const Family families[] = {
        {"one far root", {-1.3, 0.5, 2.2, 1e6}},
        {"one far negative root", {-4e9, -0.7, 0.25, 3}},
        {"two far roots", {-2, 1, 5e7, 8e7}},
        {"far and tiny roots", {-3e-7, 0.4, 1.5, 2e8}},
        {"two tiny roots", {-1.5, 2e-8, 5e-8, 3}},
    };
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> lead(-4, 4);
    for (const Family &f : families) {
        for (int repeat = 0; repeat < 20; ++repeat) {
            SCOPED_TRACE(testing::Message() << f.name << " repeat " << repeat);
            double c[5], roots[4] = {7, 7, 7, 7};
            double a = lead(rng);
            // A small |a|, of either sign, is replaced by +0.1, so the leading coefficient is at
            // least 0.1 in size.
            if (fabs(a) < 0.1) a = 0.1;
            expand_roots(f.roots, 4, a, c);
            ASSERT_EQ(4, solve_quartic(c[0], c[1], c[2], c[3], c[4], roots));
            // The tolerance is relative, 1e-9·|root|: the 2e-8 root must be right to about 2e-17,
            // and the 8e7 root to about 0.08.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(f.roots[i], roots[i], 1e-9 * fabs(f.roots[i])) << "root " << i;
        }
    }
    // Random far roots from 1e2 to 1e12 beside three ordinary ones.
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int trial = 0; trial < 2000; ++trial) {
        // Three ordinary roots lie in (−3, 3), and one root of magnitude 10^(7 + 5u), between 1e2
        // and 1e12, has a random sign.
        double x[4] = {3 * unit(rng), 3 * unit(rng), 3 * unit(rng),
                       pow(10, 7 + 5 * unit(rng)) * (unit(rng) < 0 ? -1 : 1)};
        // Trials whose ordinary roots are closer than 0.05 are skipped, so fewer than 2000
        // polynomials are solved.
        if (fabs(x[0] - x[1]) < 0.05 || fabs(x[1] - x[2]) < 0.05 || fabs(x[0] - x[2]) < 0.05)
            continue;
        double c[5], roots[4];
        expand_roots(x, 4, 1, c);
        int count = solve_quartic(c[0], c[1], c[2], c[3], c[4], roots);
        ASSERT_EQ(4, count) << "trial " << trial;
        for (int i = 0; i < 4; ++i) {
            double best = 1e300;
            // The error is relative to each expected root, and order is not checked.
            for (int j = 0; j < count; ++j) best = fmin(best, fabs(roots[j] - x[i]) / fabs(x[i]));
            EXPECT_LT(best, 1e-9) << "trial " << trial << " root " << x[i];
        }
    }
}

TEST(PolynomialSolvers, QuarticKeepsTheClosedFormOrderAndCountsTangenciesTwice) {
    // These cases pin the order the closed form actually produces, not a sorted one, and compare
    // roots only, to 1e-7, with no residual check.
    const RootCase cases[] = {
        // The second Ferrari factor y² − 5y + 0.49 takes the small-product
        // branch of the quadratic, which gives its larger root first.
        {"second factor larger root first", {1, 0, -18.51, -27.55, 2.94}, 4, {-3, -2, 4.9, 0.1}},
        // (t − 1)²(t − 3)(t + 2): the touching root twice, in ascending order.
        {"double root twice", {1, -3, -3, 11, -6}, 4, {-2, 1, 1, 3}},
        // (1e-9·t − 1)(t − 1)(t − 2) as a quartic without t⁴: the cubic, largest
        // root first, its far root no longer swallowing the others.
        {"cubic with a far root", {0, 1e-9, -(1 + 3e-9), 3 + 2e-9, -2}, 3, {1e9, 2, 1}},
    };
    for (const RootCase &c : cases) {
        double roots[4] = {0, 0, 0, 0};
        int count = solve_quartic(c.coefficients[0], c.coefficients[1], c.coefficients[2],
                                  c.coefficients[3], c.coefficients[4], roots);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.count, count);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(c.roots[i], roots[i], 1e-7 * (1 + fabs(c.roots[i]))) << "root " << i;
    }
}

// The callers of the quartic near the parameter it cannot reach: the point Q of
// a conic (t = ±∞) and the angle π of a circle (t = tan(θ/2) = ∞). A crossing
// or a foot 1e-2 to 1e-9 away from it is a root far larger than the others;
// every other crossing must still lie on both curves.
namespace {

// Distances from the unreachable parameter; each one is used for 12 trials in each test below.
const double kNearDistances[] = {1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

// A random ellipse (kind 0) or hyperbola (kind 1) through five of its points.
ConicRecord random_central_conic(std::mt19937 &rng, int kind) {
    std::uniform_real_distribution<double> unit(-1, 1);
    // The centre lies within 2 of the origin, the rotation in (−π, π), and the semi-axes in (0.5,
    // 2.5) and (0.5, 1.5).
    double cx = 2 * unit(rng), cy = 2 * unit(rng), turn = PI * unit(rng);
    double ax = 1.5 + unit(rng), ay = 1 + 0.5 * unit(rng);
    auto curve = [=](double u) {
        // The hyperbola uses (ax/cos u, ay·tan u). Its sample parameters stay clear of cos u = 0,
        // and 2.5 and 3.6 put two points on the second branch.
        double x = kind ? ax / cos(u) : ax * cos(u), y = kind ? ay * tan(u) : ay * sin(u);
        return Point2D{cx + x * cos(turn) - y * sin(turn), cy + x * sin(turn) + y * cos(turn)};
    };
    return kind ? conic_through(curve, {0.2, 0.9, -0.6, 2.5, 3.6})
                : conic_through(curve, {0.3, 1.4, 2.2, 3.9, 5.1});
}

// Divides Q's coordinates by its w component to get the Cartesian point.
Point2D far_point(const ConicRecord &k) { return {k.Q.x / k.Q.w, k.Q.y / k.Q.w}; }

}  // namespace

TEST(QuarticCallers, ConicCrossingsNearTheFarPointStayOnBothConics) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double near : kNearDistances) {
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(testing::Message() << "distance " << near << " trial " << trial);
            ConicRecord second = random_central_conic(rng, trial % 2);
            // Trials alternate between ellipse and hyperbola, and the built conic must be
            // classified as the kind requested.
            ASSERT_EQ(trial % 2 ? CONIC_HYPERBOLA : CONIC_ELLIPSE, second.type);
            // A point of the second conic about `near` from its far point Q.
            Point2D q = far_point(second), x;
            // The parameter ±1/near, with a random sign, approaches t = ±∞ from either side.
            double t = (unit(rng) < 0 ? -1 : 1) / near;
            ASSERT_EQ(1, conic_point_at_parameter(&second, &x, t));
            Point2D through[5] = {x};
            for (int i = 1; i < 5; ++i) through[i] = {4 * unit(rng), 4 * unit(rng)};
            ConicRecord first = {};
            // Point sets that give no conic are skipped rather than counted as failures.
            if (conic_from_five_points(through, &first) != 1) continue;
            Point2D points[4];
            double params[4];
            int count = intersect_conics(&first, &second, points, params);
            // x lies on both conics, so at least one crossing must exist.
            ASSERT_GE(count, 1);
            double nearest = 1e300;
            for (int i = 0; i < count; ++i) {
                EXPECT_LT(residual(first, points[i]), 1e-9) << "crossing " << i;
                EXPECT_LT(residual(second, points[i]), 1e-9) << "crossing " << i;
                nearest = fmin(nearest, hypot(points[i].x - x.x, points[i].y - x.y));
            }
            // The crossing at x itself must be recovered, to 1e-7 scaled by the size of Q.
            EXPECT_LT(nearest, 1e-7 * (1 + hypot(q.x, q.y)));
        }
    }
}

TEST(QuarticCallers, CircleCrossingsNearTheOppositePointStayOnBothCurves) {
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double near : kNearDistances) {
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(testing::Message() << "distance " << near << " trial " << trial);
            Point2D centre = {3 * unit(rng), 3 * unit(rng)};
            double radius = 1.75 + 1.25 * unit(rng);
            // x sits near radians from angle π, on either side, where tan(θ/2) grows without
            // bound.
            double angle = PI + (unit(rng) < 0 ? -near : near);
            Point2D x = {centre.x + radius * cos(angle), centre.y + radius * sin(angle)};
            Point2D through[5] = {x};
            for (int i = 1; i < 5; ++i) through[i] = {5 * unit(rng), 5 * unit(rng)};
            ConicRecord conic = {};
            // The trial is also skipped when the fitted conic's type is undefined.
            if (conic_from_five_points(through, &conic) != 1 || conic.type == CONIC_UNDEFINED)
                continue;
            Point2D points[4];
            double angles[4];
            int count = intersect_circle_conic(&centre, &conic, points, angles, radius);
            ASSERT_GE(count, 1);
            double nearest = 1e300;
            for (int i = 0; i < count; ++i) {
                double off = hypot(points[i].x - centre.x, points[i].y - centre.y) - radius;
                // Each crossing must lie on the circle, within 1e-9 of the radius, and on the
                // conic.
                EXPECT_LT(fabs(off), 1e-9 * radius) << "crossing " << i;
                EXPECT_LT(residual(conic, points[i]), 1e-9) << "crossing " << i;
                nearest = fmin(nearest, hypot(points[i].x - x.x, points[i].y - x.y));
            }
            EXPECT_LT(nearest, 1e-7);
        }
    }
}

TEST(QuarticCallers, ProjectionNearTheFocalAxisFindsTheNearestPoint) {
    // x²/2 + y² = 1 by its foci: the nearest point to (2, 0) is (√2, 0).
    ConicRecord ellipse = {};
    Point2D f1 = {-1, 0}, f2 = {1, 0}, on = {0, 1}, probe = {2, 0}, foot;
    // Foci (±1, 0) through (0, 1) give a distance sum of 2√2, so a = √2 and b = 1: x²/2 + y² = 1,
    // whose vertex (√2, 0) is nearest to (2, 0).
    ASSERT_EQ(1, ellipse_from_foci_and_point(&f1, &f2, &on, &ellipse));
    double t, distance;
    ASSERT_EQ(1, project_point_on_conic(&ellipse, &probe, &foot, &t, &distance));
    EXPECT_NEAR(sqrt(2.0), foot.x, 1e-9);
    EXPECT_NEAR(0, foot.y, 1e-9);

    // Random conics by foci, probed on their focal axis (the normal at Q) and
    // `near` beside it.
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double near : kNearDistances) {
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(testing::Message() << "distance " << near << " trial " << trial);
            Point2D a = {2 * unit(rng), 2 * unit(rng)};
            // The second focus lies gap away, with gap in (0.5, 1.5), along a random direction.
            double turn = PI * unit(rng), gap = 1 + unit(rng) * 0.5;
            Point2D axis = {cos(turn), sin(turn)};
            Point2D b = {a.x + gap * axis.x, a.y + gap * axis.y};
            Point2D point = {a.x + 2 * unit(rng), a.y + 2 * unit(rng)};
            ConicRecord conic = {};
            // Odd trials build hyperbolas and even trials ellipses; a random point can make either
            // construction fail, and those trials are skipped.
            int built = trial % 2 ? hyperbola_from_foci_and_point(&a, &b, &point, &conic)
                                  : ellipse_from_foci_and_point(&a, &b, &point, &conic);
            if (built != 1) continue;
            double along = 4 * unit(rng);
            // (−axis.y, axis.x) is the unit normal to the focal axis, so x lies near away from the
            // axis, along units past a.
            Point2D x = {a.x + along * axis.x - near * axis.y, a.y + along * axis.y + near * axis.x};
            ASSERT_EQ(1, project_point_on_conic(&conic, &x, &foot, &t, &distance));
            double sampled = 1e300;
            // Brute force over 8001 parameters t = tan(i·(π/2)/4001), with angles strictly inside
            // (−π/2, π/2), so t takes both signs and reaches large magnitudes.
            for (int i = -4000; i <= 4000; ++i) {
                Point2D p;
                if (conic_point_at_parameter(&conic, &p, tan(i * (PI / 2) / 4001.0)) != 1) continue;
                sampled = fmin(sampled, hypot(p.x - x.x, p.y - x.y));
            }
            // The solver's distance may exceed the sampled minimum by at most 1e-9, so it must
            // find the global nearest point, not just a local one.
            EXPECT_LE(distance, sampled + 1e-9);
            EXPECT_LT(residual(conic, foot), 1e-10);
        }
    }
}
