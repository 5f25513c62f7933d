// Closed-form real root solvers (quadratic, Cardano/trigonometric cubic,
// Ferrari quartic). See polynomial_solvers.h for the order of the roots.
#include "core/geometry/polynomial_solvers.h"

#include <math.h>

// The solvers' zero: far below the kernel's 1e-8, because the coefficients of
// the conic code are products of several coordinates.
static const double SOLVER_ZERO = 1e-100;
static const double SOLVER_INFINITY = 1e100;
static const double ONE_THIRD = 0.3333333333333333;
static const double PI_OVER_THREE = 1.0471975511965976;

// When the resolvent root z of the quartic lies this close to P, relative to the
// squared size of the roots, the depressed quartic's odd term is negligible and
// Ferrari's factors would be formed from a root lost in rounding.
static const double QUARTIC_FLAT_RESOLVENT = 1e-9;

static double quotient(double numerator, double denominator) {
    if (fabs(denominator) < SOLVER_ZERO) return SOLVER_INFINITY;
    return numerator / denominator;
}

double real_cube_root(double x) {
    if (x > 0) return pow(x, ONE_THIRD);
    if (x < 0) return -pow(-x, ONE_THIRD);
    return 0;
}

int solve_quadratic(double a, double b, double c, double *roots) {
    if (!roots) return 0;
    bool a_zero = fabs(a) < SOLVER_ZERO;
    bool b_zero = fabs(b) < SOLVER_ZERO;
    bool c_zero = fabs(c) < SOLVER_ZERO;
    if (a_zero) {
        if (b_zero) return 0;
        roots[0] = quotient(-c, b);
        return 1;
    }
    if (!b_zero && !c_zero) {
        if (0.0863 * b * b > fabs(a * c)) {
            // Small product against the linear term: Newton on t² + t + m = 0
            // keeps the small root accurate where the discriminant would cancel.
            double m = a * c / (b * b);
            double t = -m;
            for (int k = 0; k < 3; ++k) t = (t * t - m) / (2 * t + 1);
            double u = b * t;
            roots[0] = quotient(c, u);
            roots[1] = quotient(u, a);
            return 2;
        }
        double half_b = -0.5 * b;
        double discriminant = 0.25 * b * b - a * c;
        if (discriminant < -SOLVER_ZERO) return 0;
        if (discriminant < SOLVER_ZERO) {
            roots[0] = quotient(half_b, a);
            return 1;
        }
        double s = sqrt(discriminant);
        double v = half_b - s;
        double w = half_b + s;
        roots[0] = fabs(w) <= fabs(a) ? quotient(v, a) : quotient(c, w);
        roots[1] = fabs(v) <= fabs(a) ? quotient(w, a) : quotient(c, v);
        return 2;
    }
    if (!b_zero) {
        roots[0] = 0;
        roots[1] = quotient(-b, a);
        return 2;
    }
    if (!c_zero) {
        double square = -c / a;
        if (square < 0) return 0;
        double s = sqrt(square);
        roots[0] = -s;
        roots[1] = s;
        return 2;
    }
    roots[0] = 0;
    return 1;
}

int solve_cubic(double *roots, double a, double b, double c, double d) {
    if (!roots) return 0;
    if (fabs(a) < SOLVER_ZERO) return solve_quadratic(b, c, d, roots);
    double B = b / a, C = c / a, D = d / a;
    // Depressed cubic y³ + 3p·y + 2q = 0 with t = y − B/3.
    double p = (C - B * B / 3) / 3;
    double q = (2 * B * B * B / 27 - B * C / 3 + D) / 2;
    double r = p * p * p + q * q;
    double y[3];
    int count;
    if (fabs(r) < SOLVER_ZERO) {
        if (fabs(q) < SOLVER_ZERO) {
            y[0] = 0;
            count = 1;
        } else {
            double v = real_cube_root(-q);
            y[0] = 2 * v;
            y[1] = -v;
            count = 2;
        }
    } else if (r < 0) {
        if (p > 0) return 0;
        double cosine = -q / sqrt(-p * p * p);
        if (cosine > 1) cosine = 1;
        if (cosine < -1) cosine = -1;
        double angle = acos(cosine) / 3;
        double w = 2 * sqrt(-p);
        y[0] = w * cos(angle);
        y[1] = -w * cos(angle + PI_OVER_THREE);
        y[2] = -w * cos(angle - PI_OVER_THREE);
        count = 3;
    } else {
        double s = sqrt(r);
        y[0] = real_cube_root(s - q) - real_cube_root(s + q);
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        double root = y[i];
        for (int step = 0; step < 2; ++step) {
            double slope = root * root + p;
            if (fabs(slope) < SOLVER_ZERO) break;
            root = 2 * (root * root * root - q) / (3 * slope);
        }
        roots[i] = root - B / 3;
    }
    return count;
}

static double monic_quartic_value(double t, double B, double C, double D, double E) {
    return (((t + B) * t + C) * t + D) * t + E;
}

// One or two Newton steps on t⁴ + B·t³ + C·t² + D·t + E, each kept only when it
// brings the value closer to zero (a double root has no useful slope).
static double polish_quartic_root(double t, double B, double C, double D, double E) {
    double value = monic_quartic_value(t, B, C, D, E);
    for (int step = 0; step < 2 && value != 0; ++step) {
        double slope = ((4 * t + 3 * B) * t + 2 * C) * t + D;
        if (slope == 0) break;
        double next = t - value / slope;
        double next_value = monic_quartic_value(next, B, C, D, E);
        if (!(fabs(next_value) < fabs(value))) break;
        t = next;
        value = next_value;
    }
    return t;
}

int solve_quartic(double a, double b, double c, double d, double e, double *roots) {
    if (!roots) return 0;
    if (fabs(a) < SOLVER_ZERO) return solve_cubic(roots, b, c, d, e);
    double B = b / a, C = c / a, D = d / a, E = e / a;
    // Depressed quartic y⁴ + P·y² + Q·y + R = 0 with t = y − B/4.
    double B2 = B * B;
    double P = C - 0.375 * B2;
    double Q = B2 * B / 8 - B * C / 2 + D;
    double R = C * B2 * 0.0625 - 0.00390625 * 3 * B2 * B2 - B * D / 4 + E;
    int count = 0;
    if (fabs(R) < SOLVER_ZERO) {
        count = solve_cubic(roots, 1, 0, P, Q);
        roots[count++] = 0;
    } else {
        int resolvent_count = solve_cubic(roots, 1, -P, -4 * R, 4 * P * R - Q * Q);
        if (resolvent_count == 0) return 0;
        double scale = fabs(P);
        double q_scale = pow(fabs(Q), 2.0 / 3.0);
        double r_scale = sqrt(fabs(R));
        if (q_scale > scale) scale = q_scale;
        if (r_scale > scale) scale = r_scale;
        double flat = QUARTIC_FLAT_RESOLVENT * scale;
        // Ferrari's factors need a resolvent root z > P; the first root keeps the
        // usual order of the roots, another is taken only when the first is flat.
        double z = roots[0];
        if (!(z - P > flat)) {
            for (int i = 1; i < resolvent_count; ++i)
                if (roots[i] > z) z = roots[i];
        }
        if (z - P > flat) {
            double u = sqrt(z - P);
            count = solve_quadratic(1, u, (z - Q / u) / 2, roots);
            count += solve_quadratic(1, -u, (z + Q / u) / 2, roots + count);
        } else {
            // Q is negligible: y⁴ + P·y² + R = 0 as a quadratic in y².
            double squares[2];
            int square_count = solve_quadratic(1, P, R, squares);
            for (int i = 0; i < square_count; ++i) {
                if (squares[i] > 0) {
                    double s = sqrt(squares[i]);
                    roots[count++] = -s;
                    roots[count++] = s;
                } else if (squares[i] == 0) {
                    roots[count++] = 0;
                }
            }
        }
    }
    for (int i = 0; i < count; ++i)
        roots[i] = polish_quartic_root(roots[i] - B * 0.25, B, C, D, E);
    return count;
}
