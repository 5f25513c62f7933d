// Closed-form real root solvers (quadratic, Cardano/trigonometric cubic,
// Ferrari quartic), and for the quartic an isolation of the real roots between
// the critical points that settles the closed form's roots. See
// polynomial_solvers.h for the order of the roots.
#include "core/geometry/polynomial_solvers.h"

#include <float.h>
#include <limits.h>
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

// Ferrari's closed form, in the order its two quadratic factors give.
static int ferrari_quartic(double a, double b, double c, double d, double e, double *roots) {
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
    for (int i = 0; i < count; ++i) roots[i] -= B * 0.25;
    return count;
}

// The closed forms lose the ordinary roots when one root is far larger than
// the others (the shift by B/4 or B/3 swamps them), so the quartic's roots are
// settled on the polynomial itself. When the closed form found as many roots
// as the degree, polishing them and the signs between them prove that they
// are all. Otherwise the roots are isolated: between consecutive critical
// points a polynomial is monotonic and holds at most one root, found by
// safeguarded Newton steps. Degree 4 at most; coefficients highest degree
// first.

// Largest magnitude of the roots sought: a root farther out is "infinite".
static const double ISOLATION_LIMIT = 1e75;
// A local extremum whose value lies within this much of zero, relative to the
// size of the polynomial's terms there, is a double root: a tangency counts
// twice, as the closed forms report it. The coefficients of the conic code
// carry the rounding of the equations they come from (a few times 1e-14 of
// their terms at a touching point), so fewer rounding errors than that lost
// touching conics.
static const double DOUBLE_ROOT_VALUE = 1e-12;
// The rounding error of a value computed by Horner's rule, relative to the
// size of its terms.
static const double ROUNDING_NOISE = 4 * DBL_EPSILON;
// Enough halvings to narrow any bracket of doubles down to adjacent values.
static const int ISOLATION_STEPS = 300;
// A closed-form root within this much of an isolated root, relative to the
// bound on the roots (the closed forms' errors grow with it), stands for it:
// it only decides the order, the isolated value is returned.
static const double SAME_ROOT = 1e-3;

static double poly_value(const double *c, int degree, double t) {
    double value = c[0];
    for (int k = 1; k <= degree; ++k) value = value * t + c[k];
    return value;
}

// Σ|c_k|·|t|^(degree−k): the size against which rounding in the value is judged.
static double poly_size(const double *c, int degree, double t) {
    double size = fabs(c[0]), at = fabs(t);
    for (int k = 1; k <= degree; ++k) size = size * at + fabs(c[k]);
    return size;
}

// A bound on the magnitude of every root (Fujiwara's, each k-th root taken
// up to the next power of two, which keeps it cheap and within a factor of
// four), kept within the limit.
static double root_bound(const double *c, int degree) {
    int exponent = INT_MIN;
    for (int k = 1; k <= degree; ++k) {
        double ratio = fabs(c[k] / c[0]);
        if (k == degree) ratio *= 0.5;
        if (!(ratio > 0)) continue;
        if (!(ratio < DBL_MAX)) return ISOLATION_LIMIT;
        // ratio < 2^e, so ratio^(1/k) < 2^ceil(e/k).
        int e = ilogb(ratio) + 1;
        int term = e >= 0 ? (e + k - 1) / k : -((-e) / k);
        if (term > exponent) exponent = term;
    }
    if (exponent == INT_MIN) return DBL_MIN;
    double bound = ldexp(2.0, exponent);
    return bound < ISOLATION_LIMIT ? bound : ISOLATION_LIMIT;
}

// Where to halve [low, high]: at zero when it lies inside, at the geometric
// mean when the ends differ by orders of magnitude, else in the middle.
static double split_point(double low, double high) {
    if (low < 0 && high > 0) return 0;
    double small = fmin(fabs(low), fabs(high)), large = fmax(fabs(low), fabs(high));
    double sign = high > 0 ? 1 : -1;
    if (large > 16 * small) {
        double mid = small > 0 ? sqrt(small * large) : large / 65536;
        if (mid > DBL_MIN) return sign * mid;
    }
    return 0.5 * (low + high);
}

// The root of c in [low, high], where c is monotonic and changes sign; Newton
// steps from a closed-form estimate inside the bracket when there is one,
// halving the bracket whenever a step would leave it.
static double root_in_bracket(const double *c, int degree, double low, double high,
                              double low_value, const double *seeds, int seed_count) {
    double derivative[4];
    for (int k = 0; k < degree; ++k) derivative[k] = c[k] * (degree - k);
    int rising = low_value < 0;
    int seeded = 0;
    double t = 0;
    for (int i = 0; i < seed_count && !seeded; ++i) {
        seeded = seeds[i] > low && seeds[i] < high;
        t = seeds[i];
    }
    if (!seeded) t = split_point(low, high);
    for (int step = 0; step < ISOLATION_STEPS; ++step) {
        double value = poly_value(c, degree, t);
        // Within rounding of zero: no step can do better.
        if (fabs(value) <= ROUNDING_NOISE * poly_size(c, degree, t)) return t;
        if ((value < 0) == rising)
            low = t;
        else
            high = t;
        if (!(high - low > 2 * DBL_EPSILON * fmax(fabs(low), fabs(high)))) break;
        double slope = poly_value(derivative, degree - 1, t);
        double next = slope != 0 ? t - value / slope : low;
        if (next > low && next < high) {
            if (fabs(next - t) <= DBL_EPSILON * fabs(t)) return next;
            t = next;
        } else {
            t = split_point(low, high);
        }
    }
    return t;
}

// Real roots of c (degree 2 to 4, c[0] ≠ 0) in ascending order, a double root
// (a local extremum at zero) twice; seeds are estimates of them, in any order.
// Returns their number.
static int isolate_real_roots(const double *c, int degree, const double *seeds, int seed_count,
                              double *roots) {
    double critical[3];
    int critical_count;
    if (degree == 2) {
        // The extremum of a parabola; the cubic's critical points follow.
        critical[0] = -c[1] / (2 * c[0]);
        critical_count = 1;
    } else {
        double derivative[4], estimates[3];
        for (int k = 0; k < degree; ++k) derivative[k] = c[k] * (degree - k);
        int estimate_count = degree == 4
                                 ? solve_cubic(estimates, derivative[0], derivative[1],
                                               derivative[2], derivative[3])
                                 : solve_quadratic(derivative[0], derivative[1], derivative[2],
                                                   estimates);
        critical_count =
            isolate_real_roots(derivative, degree - 1, estimates, estimate_count, critical);
    }
    // Repeated critical points (a double root of the derivative) split nothing.
    int distinct = 0;
    for (int i = 0; i < critical_count; ++i)
        if (distinct == 0 || critical[i] != critical[distinct - 1]) critical[distinct++] = critical[i];
    double bound = root_bound(c, degree);
    double points[5], values[5];
    int point_count = 0;
    points[point_count++] = -bound;
    for (int i = 0; i < distinct; ++i)
        if (critical[i] > -bound && critical[i] < bound) points[point_count++] = critical[i];
    points[point_count++] = bound;
    // Beyond the bound the polynomial has the sign it has at infinity.
    values[0] = (c[0] > 0) == (degree % 2 == 0) ? 1 : -1;
    values[point_count - 1] = c[0] > 0 ? 1 : -1;
    for (int i = 1; i < point_count - 1; ++i) {
        values[i] = poly_value(c, degree, points[i]);
        if (fabs(values[i]) <= DOUBLE_ROOT_VALUE * poly_size(c, degree, points[i])) values[i] = 0;
    }
    // At most `degree` roots come out (a zero extremum takes the place of the
    // roots of its two monotonic pieces); the bound keeps rounding from
    // writing past the array.
    int count = 0;
    for (int i = 0; i + 1 < point_count && count < degree; ++i) {
        if (i > 0 && values[i] == 0) {
            // A root at the critical point: twice where the sign comes back.
            roots[count++] = points[i];
            double before = values[i - 1], after = values[i + 1];
            if (before != 0 && after != 0 && (before < 0) == (after < 0) && count < degree)
                roots[count++] = points[i];
        }
        double low = values[i], high = values[i + 1];
        if (low != 0 && high != 0 && (low < 0) != (high < 0) && count < degree)
            roots[count++] = root_in_bracket(c, degree, points[i], points[i + 1], low, seeds,
                                             seed_count);
    }
    return count;
}

// Newton steps for a polished root: from a closed-form estimate the value
// reaches rounding level in one or two.
static const int POLISH_STEPS = 4;

// When the closed form found as many real roots as the degree, they are all
// the roots once each is polished to rounding level and the polynomial takes
// the alternating signs between them that `degree` simple roots give: then
// there is one root between consecutive midpoints. 1 with the polished roots
// in the closed form's order; 0 when that cannot be shown.
static int certify_closed_roots(const double *c, int degree, const double *closed, double *roots) {
    double derivative[4];
    for (int k = 0; k < degree; ++k) derivative[k] = c[k] * (degree - k);
    double sorted[4];
    for (int i = 0; i < degree; ++i) {
        double t = closed[i];
        int settled = 0;
        for (int step = 0; step <= POLISH_STEPS && !settled; ++step) {
            double value = poly_value(c, degree, t);
            settled = fabs(value) <= ROUNDING_NOISE * poly_size(c, degree, t);
            if (settled || step == POLISH_STEPS) break;
            double slope = poly_value(derivative, degree - 1, t);
            if (!(slope != 0)) return 0;
            t -= value / slope;
        }
        if (!settled) return 0;
        roots[i] = t;
        int j = i;
        for (; j > 0 && sorted[j - 1] > t; --j) sorted[j] = sorted[j - 1];
        sorted[j] = t;
    }
    // Just below the largest root the sign is the opposite of the leading
    // coefficient's, and it turns at every root further down.
    int negative = c[0] > 0;
    for (int i = degree - 2; i >= 0; --i) {
        double mid = 0.5 * (sorted[i] + sorted[i + 1]);
        double value = poly_value(c, degree, mid);
        if (!(fabs(value) > ROUNDING_NOISE * poly_size(c, degree, mid)) || (value < 0) != negative) return 0;
        negative = !negative;
    }
    return 1;
}

// The isolated roots, in the closed form's order when the closed form found
// the same roots (the order callers have always seen), else ascending for a
// quartic and descending for a cubic, as the closed forms give them when right.
static int settle_roots(const double *coefficients, int degree, const double *closed,
                        int closed_count, double *roots) {
    // Scaled by a power of two (exactly) so that no value overflows up to the
    // isolation limit.
    double largest = 0, c[5];
    for (int k = 0; k <= degree; ++k) largest = fmax(largest, fabs(coefficients[k]));
    int exponent;
    frexp(largest, &exponent);
    double scale = ldexp(1.0, -exponent);
    for (int k = 0; k <= degree; ++k) c[k] = coefficients[k] * scale;
    if (closed_count == degree && certify_closed_roots(c, degree, closed, roots)) return degree;
    double isolated[4];
    int count = isolate_real_roots(c, degree, closed, closed_count, isolated);
    if (count == closed_count) {
        double scale = root_bound(c, degree);
        double ordered[4];
        int used[4] = {0, 0, 0, 0};
        int matched = 1;
        for (int i = 0; i < count && matched; ++i) {
            int best = -1;
            for (int j = 0; j < count; ++j)
                if (!used[j] && (best < 0 || fabs(closed[i] - isolated[j]) <
                                                 fabs(closed[i] - isolated[best])))
                    best = j;
            double tolerance = SAME_ROOT * scale;
            matched = fabs(closed[i] - isolated[best]) <= tolerance;
            used[best] = 1;
            ordered[i] = isolated[best];
        }
        if (matched) {
            for (int i = 0; i < count; ++i) roots[i] = ordered[i];
            return count;
        }
    }
    // Three real roots of a cubic come out largest first, like the closed form.
    for (int i = 0; i < count; ++i) roots[i] = isolated[degree == 3 ? count - 1 - i : i];
    return count;
}

int solve_quartic(double a, double b, double c, double d, double e, double *roots) {
    if (!roots) return 0;
    double closed[4];
    if (fabs(a) < SOLVER_ZERO) {
        int count = solve_cubic(closed, b, c, d, e);
        if (fabs(b) < SOLVER_ZERO) {
            for (int i = 0; i < count; ++i) roots[i] = closed[i];
            return count;
        }
        const double cubic[4] = {b, c, d, e};
        return settle_roots(cubic, 3, closed, count, roots);
    }
    // The resolvent cubic is solved in the caller's array, as it always was.
    int count = ferrari_quartic(a, b, c, d, e, roots);
    for (int i = 0; i < count; ++i) closed[i] = roots[i];
    const double quartic[5] = {a, b, c, d, e};
    return settle_roots(quartic, 4, closed, count, roots);
}
