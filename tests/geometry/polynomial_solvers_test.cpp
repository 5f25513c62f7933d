#include "core/geometry/polynomial_solvers.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

namespace {

struct RootCase {
    const char *name;
    double coefficients[5];  // highest degree first; unused entries 0
    int count;
    double roots[4];  // in the solver's order
};

// |p(t)| relative to the size of the terms at t.
double relative_residual(const double *coefficients, int degree, double t) {
    double value = 0, size = 0, power = 1;
    for (int k = degree; k >= 0; --k) {
        value += coefficients[k] * power;
        size += fabs(coefficients[k] * power);
        power *= t;
    }
    return size > 0 ? fabs(value) / size : fabs(value);
}

void expect_roots(const RootCase &c, int count, const double *roots, int degree, double tolerance) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.count, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(c.roots[i], roots[i], tolerance * (1 + fabs(c.roots[i]))) << "root " << i;
        EXPECT_LT(relative_residual(c.coefficients, degree, roots[i]), 1e-13) << "root " << i;
    }
}

}  // namespace

TEST(PolynomialSolvers, QuadraticCasesInOrder) {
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
        int count = solve_quadratic(c.coefficients[0], c.coefficients[1], c.coefficients[2], roots);
        expect_roots(c, count, roots, 2, 1e-14);
    }
}

TEST(PolynomialSolvers, VanishingDenominatorGivesInfinity) {
    // The Newton branch divides c by b·t ≈ −1e-180: reported as +1e100.
    double roots[2];
    ASSERT_EQ(2, solve_quadratic(1e-90, 1, 1e-90, roots));
    EXPECT_EQ(1e100, roots[0]);
    EXPECT_NEAR(-1e-90, roots[1], 1e-100);
}

TEST(PolynomialSolvers, LeavesEntriesBeyondTheCountAndToleratesNull) {
    double roots[4] = {7, 7, 7, 7};
    ASSERT_EQ(1, solve_quadratic(0, 2, -4, roots));
    EXPECT_EQ(7, roots[1]);
    EXPECT_EQ(0, solve_quadratic(1, -3, 2, nullptr));
    EXPECT_EQ(0, solve_cubic(nullptr, 1, 0, 0, 0));
    EXPECT_EQ(0, solve_quartic(1, 0, 0, 0, 0, nullptr));
}

TEST(PolynomialSolvers, CubicCasesInOrder) {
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
    EXPECT_DOUBLE_EQ(2, real_cube_root(8));
    EXPECT_DOUBLE_EQ(-3, real_cube_root(-27));
    EXPECT_EQ(0, real_cube_root(0));
}

TEST(PolynomialSolvers, QuarticCasesInOrder) {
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
            double c[5] = {1, 0, family ? -3.0 : 0.0, delta, family ? -4.0 : -1.0};
            double roots[4];
            int count = solve_quartic(c[0], c[1], c[2], c[3], c[4], roots);
            SCOPED_TRACE(testing::Message() << "family " << family << " delta " << delta);
            ASSERT_EQ(2, count);
            double expected = family ? 2 : 1;
            EXPECT_NEAR(-expected, roots[0], 0.01);
            EXPECT_NEAR(expected, roots[1], 0.01);
            for (int i = 0; i < count; ++i) EXPECT_LT(relative_residual(c, 4, roots[i]), 1e-14);
        }
    }
}

TEST(PolynomialSolvers, QuarticFindsEveryRootOfRandomPolynomials) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> spread(-10, 10);
    int checked = 0;
    while (checked < 2000) {
        double x[4];
        for (double &v : x) v = spread(rng);
        bool separated = true;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) separated = separated && fabs(x[i] - x[j]) > 0.1;
        if (!separated) continue;
        ++checked;
        // Half of them keep only two real roots: (t − x0)(t − x1)(t² − 2m·t + m² + w).
        bool two_real = checked % 2;
        double p = x[0] + x[1], q = x[0] * x[1];
        double pp = two_real ? 2 * x[2] : x[2] + x[3];
        double qq = two_real ? x[2] * x[2] + 0.1 + fabs(x[3]) : x[2] * x[3];
        double c[5] = {1, -(p + pp), q + qq + p * pp, -(p * qq + pp * q), q * qq};
        double roots[4];
        int count = solve_quartic(c[0], c[1], c[2], c[3], c[4], roots);
        ASSERT_EQ(two_real ? 2 : 4, count) << "case " << checked;
        for (int i = 0; i < (two_real ? 2 : 4); ++i) {
            double best = 1e300;
            for (int j = 0; j < count; ++j) best = fmin(best, fabs(roots[j] - x[i]));
            EXPECT_LT(best, 1e-8) << "case " << checked << " root " << x[i];
        }
    }
}
