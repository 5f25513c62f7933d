// Line, circle and conic crossings of a conic, each reduced to a polynomial in
// one parameter and solved by the root solvers in their fixed root order.
#include "core/geometry/conic_intersections.h"

#include <float.h>
#include <math.h>

#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/polynomial_solvers.h"

static const double TWO_PI = 6.283185307179586;
static const double PI = 3.141592653589793;
static const double PARALLEL_EPSILON = 1e-10;
// A coefficient this small against the largest one of its polynomial is taken
// as a vanished one (rounding of an exact zero).
static const double NEGLIGIBLE_COEFFICIENT = 1e-12;

// A crossing farther than this (relative to its distance from P) from the line
// that a one-line conic keeps lies on the other line of its pair.
static const double KEPT_LINE_TOLERANCE = 1e-7;

// The equation of a one-line conic is the whole pair of parallel lines (or the
// double line); its crossings count only on the line the conic keeps.
static int on_conic_line(const ConicRecord *k, Point2D p) {
    if (k->type != CONIC_ONE_LINE) return 1;
    double dx = p.x - k->P.x / k->P.w, dy = p.y - k->P.y / k->P.w;
    return fabs(k->T.x * dy - k->T.y * dx) <= KEPT_LINE_TOLERANCE * (1 + fabs(dx) + fabs(dy));
}

static void clear_slots(Point2D *points, double *parameters, int from, int slots) {
    for (int i = from < 0 ? 0 : from; i < slots; ++i) {
        if (points) points[i].x = points[i].y = 0;
        if (parameters) parameters[i] = 0;
    }
}

static double equation_at(const ConicRecord *k, double x, double y) {
    return k->a * x * x + 2 * k->h * x * y + k->b * y * y + 2 * k->g * x + 2 * k->f * y + k->c;
}

// Coefficients (s², s, 1) of the conic's equation along the line P + s·d.
// Along a direction in which the quadratic part vanishes (a parabola's axis,
// an asymptote) the s² coefficient is what rounding leaves of a zero; kept,
// it made a second crossing at a parameter near 1e16 that does not exist, so
// one this small against the quadratic part's size is taken as 0. So is then
// the s coefficient of a line along an asymptote, which meets nothing, when
// it is as small against the terms it sums.
static void line_quadratic(const ConicRecord *k, double x0, double y0, double dx, double dy,
                           double *q) {
    q[0] = k->a * dx * dx + 2 * k->h * dx * dy + k->b * dy * dy;
    double size = (fabs(k->a) + 2 * fabs(k->h) + fabs(k->b)) * (dx * dx + dy * dy);
    if (fabs(q[0]) <= NEGLIGIBLE_COEFFICIENT * size) q[0] = 0;
    q[1] = 2 * ((k->a * x0 + k->h * y0 + k->g) * dx + (k->h * x0 + k->b * y0 + k->f) * dy);
    double terms = 2 * ((fabs(k->a * x0) + fabs(k->h * y0) + fabs(k->g)) * fabs(dx) +
                        (fabs(k->h * x0) + fabs(k->b * y0) + fabs(k->f)) * fabs(dy));
    if (q[0] == 0 && fabs(q[1]) <= NEGLIGIBLE_COEFFICIENT * terms) q[1] = 0;
    q[2] = equation_at(k, x0, y0);
}

static int negligible(double value, const double *coefficients, int count) {
    double scale = 0;
    for (int i = 0; i < count; ++i)
        if (fabs(coefficients[i]) > scale) scale = fabs(coefficients[i]);
    return fabs(value) <= NEGLIGIBLE_COEFFICIENT * scale;
}

// A line touching the conic: the discriminant of its quadratic (q[0]·s² +
// q[1]·s + q[2]) is zero but rounding can leave it slightly negative, which
// lost the touching point (a tangent at a vertex of an ellipse met nothing),
// or slightly positive, which split it in two crossings a little apart. Away
// from the origin q[1] and q[2] are small sums of large terms and carry their
// rounding (noise): a parabola's tangent at its vertex ten metres off gave a
// second crossing beside the vertex. A discriminant within either size
// counts as the double root, once.
static int touches_by_rounding(const double *q, double noise) {
    if (q[0] == 0) return 0;
    double half = 0.25 * q[1] * q[1], product = q[0] * q[2];
    double discriminant = half - product;
    return fabs(discriminant) <= fmax(NEGLIGIBLE_COEFFICIENT * fmax(half, fabs(product)), noise);
}

// The rounding the discriminant of line_quadratic's coefficients can carry:
// that of q[2] and q[1], each a sum of terms far larger than itself at a point
// far from the origin, times the coefficient it is multiplied by.
static double discriminant_rounding(const ConicRecord *k, double x0, double y0, double dx, double dy,
                                    const double *q) {
    double value_terms = fabs(k->a * x0 * x0) + 2 * fabs(k->h * x0 * y0) + fabs(k->b * y0 * y0) +
                         2 * fabs(k->g * x0) + 2 * fabs(k->f * y0) + fabs(k->c);
    double slope_terms = 2 * ((fabs(k->a * x0) + fabs(k->h * y0) + fabs(k->g)) * fabs(dx) +
                              (fabs(k->h * x0) + fabs(k->b * y0) + fabs(k->f)) * fabs(dy));
    return 16 * DBL_EPSILON * (fabs(q[0]) * value_terms + 0.5 * fabs(q[1]) * slope_terms);
}

// The size of an ellipse or hyperbola: the distance of P and Q (a diameter,
// or the axis between the branches); infinite for the other types.
static double conic_size(const ConicRecord *k) {
    if (k->type != CONIC_ELLIPSE && k->type != CONIC_HYPERBOLA) return INFINITY;
    return hypot(k->P.x / k->P.w - k->Q.x / k->Q.w, k->P.y / k->P.w - k->Q.y / k->Q.w);
}

// A touch of a line and an ellipse or hyperbola whose rounding goes beyond
// the discriminant's own: a conic drawn by its foci through X leaves X off its
// equation by up to some thousand times the rounding of its terms, and the
// tangent at X then met it twice a little apart or not at all. Within that
// wider allowance, the crossings the discriminant gives (or would give with
// the other sign) become the double root while they lie within a small part
// of the conic's size: crossings visibly apart stay two. 256 times the
// rounding of discriminant_rounding is the allowance of a circle's quartic.
static const double WIDE_DISCRIMINANT = 256;
static const double LINE_TOUCH_REACH = 1e-3;

static int touches_within_reach(const ConicRecord *k, const double *q, double noise, double dx, double dy) {
    if (q[0] == 0) return 0;
    double discriminant = 0.25 * q[1] * q[1] - q[0] * q[2];
    if (!(fabs(discriminant) <= WIDE_DISCRIMINANT * noise)) return 0;
    double apart = 2 * sqrt(fabs(discriminant)) / fabs(q[0]) * hypot(dx, dy);
    double size = conic_size(k);
    return size < INFINITY && apart <= LINE_TOUCH_REACH * size;
}

// Polishing of the crossings of two conics. The quartic along the second
// conic carries the rounding of its coefficients, which near-degenerate
// conics (a hyperbola close to its asymptotes, a very eccentric one) magnify.
// Each crossing is settled by Newton steps on both equations in the plane,
// from where the solver put it. Count and order stay as the solver gave them:
// a crossing whose steps do not settle, or would take it farther than a small
// part of its distance to the other crossings (so never a double root or its
// twin), is kept as it was.

// Newton steps for one crossing: from a crossing worth polishing, rounding
// level is reached in two or three.
static const int POLISH_STEPS = 8;
// The farthest a polished crossing may move, as a part of its distance to the
// nearest other crossing (so that no two trade places or merge).
static const double POLISH_REACH = 0.1;
// The same for a crossing without others, relative to its distance from the
// origin plus one.
static const double LONE_POLISH_REACH = 1e-3;
// A value this small against the size of its terms is rounding: no step can
// do better.
static const double ROUNDING_LEVEL = 16 * DBL_EPSILON;
// Two curves crossing at a sine of angle below this (relative to their
// gradients) touch there as far as a step can tell: such a crossing is left.
static const double GRAZING_SINE = 1e-8;

// The conic's equation at (x, y): its value, its gradient and the size of
// its terms, against which rounding in the value is judged.
static double equation_with_gradient(const ConicRecord *k, double x, double y, double *gx,
                                     double *gy, double *terms) {
    double ax = k->a * x, hy = k->h * y, hx = k->h * x, by = k->b * y;
    *gx = 2 * (ax + hy + k->g);
    *gy = 2 * (hx + by + k->f);
    *terms = fabs(ax * x) + 2 * fabs(hy * x) + fabs(by * y) + 2 * fabs(k->g * x) +
             2 * fabs(k->f * y) + fabs(k->c);
    return equation_at(k, x, y);
}

// Crossings of two conics settled by Newton steps on both equations in the
// plane, in place; settled[i] tells whether crossing i reached rounding level
// (then it lies on both curves).
static void polish_conic_crossings(const ConicRecord *first, const ConicRecord *second,
                                   Point2D *points, int count, int *settled) {
    Point2D polished[4];
    for (int i = 0; i < count; ++i) {
        polished[i] = points[i];
        settled[i] = 0;
        // Squared distances throughout.
        double reach = INFINITY;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            double dx = points[j].x - points[i].x, dy = points[j].y - points[i].y;
            reach = fmin(reach, POLISH_REACH * POLISH_REACH * (dx * dx + dy * dy));
        }
        if (!(reach < INFINITY)) {
            double size = 1 + fabs(points[i].x) + fabs(points[i].y);
            reach = LONE_POLISH_REACH * LONE_POLISH_REACH * size * size;
        }
        double x = points[i].x, y = points[i].y;
        for (int step = 0; step < POLISH_STEPS; ++step) {
            double ax, ay, at, bx, by, bt;
            double u = equation_with_gradient(first, x, y, &ax, &ay, &at);
            double v = equation_with_gradient(second, x, y, &bx, &by, &bt);
            if (fabs(u) <= ROUNDING_LEVEL * at && fabs(v) <= ROUNDING_LEVEL * bt) {
                polished[i] = {x, y};
                settled[i] = 1;
                break;
            }
            double det = ax * by - ay * bx;
            if (!(det * det > GRAZING_SINE * GRAZING_SINE * (ax * ax + ay * ay) * (bx * bx + by * by)))
                break;
            double step_x = (u * by - ay * v) / det, step_y = (ax * v - u * bx) / det;
            x -= step_x;
            y -= step_y;
            double mx = x - points[i].x, my = y - points[i].y;
            if (!(mx * mx + my * my <= reach)) break;
            // A step within rounding of the point: no further step does better.
            if (fabs(step_x) + fabs(step_y) <= 4 * DBL_EPSILON * (fabs(x) + fabs(y))) {
                polished[i] = {x, y};
                settled[i] = 1;
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) points[i] = polished[i];
}

// The wider allowance takes two roots for a touch split by rounding. Two
// real crossings close together, where the line cuts across a needle of a
// thin ellipse or hyperbola, have a discriminant as small, but there the
// curve crosses the line at a wide angle, where a touch runs along it: taken
// for one touch, they made the view's border meet such a needle once, and
// the drawing, pairing where the curve enters and leaves, lost it. The sine
// of the angle at the roots (or where they would be) tells them apart:
// F'(s) = ±2·√|discriminant| there, and F'(s) = ∇F·d.
static const double TOUCH_CROSSING_SINE = 1e-3;

static int crosses_at_an_angle(const ConicRecord *k, const double *q, double x0, double y0, double dx,
                               double dy) {
    double discriminant = 0.25 * q[1] * q[1] - q[0] * q[2];
    double slope = 2 * sqrt(fabs(discriminant));
    double middle = -q[1] / (2 * q[0]), half = 0.5 * slope / fabs(q[0]), length = hypot(dx, dy);
    for (int side = -1; side <= 1; side += 2) {
        double s = middle + side * half, gx, gy, terms;
        equation_with_gradient(k, x0 + s * dx, y0 + s * dy, &gx, &gy, &terms);
        if (slope > TOUCH_CROSSING_SINE * hypot(gx, gy) * length) return 1;
    }
    return 0;
}

int intersect_line_conic(const ConicRecord *conic, const Point2D *a, const Point2D *b,
                         LineType type, Point2D *points, double *parameters) {
    clear_slots(points, parameters, 0, 2);
    if (!conic || !a || !b) return -1;
    if (type != LINE_TYPE_LINE && type != LINE_TYPE_SEGMENT) return -2;
    if (!points || !parameters || conic->type < CONIC_UNDEFINED || conic->type > CONIC_TWO_LINES)
        return -3;
    if (conic->type == CONIC_UNDEFINED) return 0;
    double q[3], roots[2];
    line_quadratic(conic, a->x, a->y, b->x - a->x, b->y - a->y, q);
    int count;
    double noise = discriminant_rounding(conic, a->x, a->y, b->x - a->x, b->y - a->y, q);
    if (touches_by_rounding(q, noise) ||
        (touches_within_reach(conic, q, noise, b->x - a->x, b->y - a->y) &&
         !crosses_at_an_angle(conic, q, a->x, a->y, b->x - a->x, b->y - a->y))) {
        roots[0] = -q[1] / (2 * q[0]);
        count = 1;
    } else {
        count = solve_quadratic(q[0], q[1], q[2], roots);
    }
    if (count < 0 || count > 2) return -4;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        double s = roots[i];
        if (type == LINE_TYPE_SEGMENT) snap_line_parameter(type, &s);
        Point2D p;
        int code = point_at_line_parameter(s, type, &p, a, b);
        if (code < 0) {
            clear_slots(points, parameters, 0, 2);
            return -5;
        }
        if (code == 0 || !on_conic_line(conic, p)) continue;
        points[found] = p;
        parameters[found] = s;
        ++found;
    }
    return found;
}

// Two equations of one curve are proportional; normalised, they then agree
// to rounding (some 1e-14 for conics solved through different points of one
// curve), while conics that merely touch differ by far more. Such a pair has
// no crossings of its own: its polynomial vanishes to rounding, whose roots
// put points anywhere along the curve.
static const double SAME_CURVE_TOLERANCE = 1e-11;

static int is_same_equation(const double u[6], const double v[6]) {
    double nu = 0, nv = 0;
    for (int i = 0; i < 6; ++i) {
        nu += u[i] * u[i];
        nv += v[i] * v[i];
    }
    if (!(nu > 0) || !(nv > 0)) return 0;
    nu = sqrt(nu);
    nv = sqrt(nv);
    double same = 0, opposite = 0;
    for (int i = 0; i < 6; ++i) {
        same = fmax(same, fabs(u[i] / nu - v[i] / nv));
        opposite = fmax(opposite, fabs(u[i] / nu + v[i] / nv));
    }
    return fmin(same, opposite) <= SAME_CURVE_TOLERANCE;
}

static void conic_equation(const ConicRecord *k, double out[6]) {
    out[0] = k->a, out[1] = k->b, out[2] = k->c, out[3] = k->f, out[4] = k->g, out[5] = k->h;
}

// Ascending polynomial product of two quadratics.
static void multiply_quadratics(const double *p, const double *q, double *out) {
    for (int i = 0; i < 5; ++i) out[i] = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i + j] += p[i] * q[j];
}

// Ascending polynomial of degree 4 at most, by Horner's rule.
static double ascending_value(const double *c, double t) {
    double value = 0;
    for (int i = 4; i >= 0; --i) value = value * t + c[i];
    return value;
}

// A circle touching a conic is a double root of the quartic in t = tan(θ/2),
// whose coefficients far from the origin are small sums of large terms: the
// rounding those terms carry (noise, ascending like c), and that of the
// conic's equation itself, turn the double root into two roots a little apart,
// which showed as a stray crossing beside the touching point (some 2e-5 off
// for a figure ten metres off), or into none, which lost it. A local extremum
// of c within that rounding of zero is the touch: the two roots on either
// side of it, or none, become the extremum twice, as the solver gives a double
// root. Only while those roots lie within a small part of the circle: two
// crossings visibly apart stay two, however far off the figure is. Near the
// origin the solver's own test is the wider one, so nothing changes there.
// The allowance is wide because a conic drawn by its foci through X leaves X
// off its equation by up to some thousand times the rounding of its terms.
static const double TOUCH_ROUNDING = 4096 * DBL_EPSILON;
// Largest distance between the roots a touch may take the place of, relative
// to the size of the curve they lie on (a circle's radius).
static const double TOUCH_REACH = 1e-3;

// How far apart the points of parameters t and u lie on a curve, relative to
// its size.
typedef double (*CurveApart)(const void *curve, double t, double u);

// On a circle, in t = tan(θ/2): the chord relative to the radius.
static double apart_on_circle(const void *, double t, double u) {
    return 2 * fabs(sin(atan(t) - atan(u)));
}

static int settle_touching_roots(const double *c, const double *noise, double *roots, int count,
                                 CurveApart apart, const void *curve) {
    int degree = 4;
    while (degree > 0 && c[degree] == 0) --degree;
    if (degree < 2) return count;
    // Three roots or more leave no room for a touch to add: only two close
    // together can be one.
    if (count >= 3) {
        int close = 0;
        for (int i = 0; i < count && !close; ++i)
            for (int j = i + 1; j < count && !close; ++j) close = apart(curve, roots[i], roots[j]) <= TOUCH_REACH;
        if (!close) return count;
    }
    double critical[3];
    int critical_count = solve_quartic(0, 4 * c[4], 3 * c[3], 2 * c[2], c[1], critical);
    if (critical_count < 0 || critical_count > 3) return count;
    for (int i = 1; i < critical_count; ++i)
        for (int j = i; j > 0 && critical[j - 1] > critical[j]; --j) {
            double swap = critical[j];
            critical[j] = critical[j - 1];
            critical[j - 1] = swap;
        }
    const double curvature[3] = {2 * c[2], 6 * c[3], 12 * c[4]};
    int used[4] = {0, 0, 0, 0};
    double original[4];
    for (int i = 0; i < count; ++i) original[i] = roots[i];
    for (int k = 0; k < critical_count; ++k) {
        double tc = critical[k];
        double value = fabs(ascending_value(c, tc));
        if (!(value <= TOUCH_ROUNDING * ascending_value(noise, fabs(tc)))) continue;
        double low = k > 0 ? critical[k - 1] : -INFINITY;
        double high = k + 1 < critical_count ? critical[k + 1] : INFINITY;
        int beside[4], beside_count = 0;
        for (int i = 0; i < count; ++i)
            if (original[i] > low && original[i] < high) beside[beside_count++] = i;
        if (beside_count == 2 && !used[beside[0]] && !used[beside[1]]) {
            if (!(apart(curve, original[beside[0]], original[beside[1]]) <= TOUCH_REACH)) continue;
            for (int j = 0; j < 2; ++j) {
                roots[beside[j]] = tc;
                used[beside[j]] = 1;
            }
        } else if (beside_count == 0 && count <= 2) {
            // The roots c would have were its extremum on the other side of zero.
            double bend = fabs(curvature[0] + tc * (curvature[1] + tc * curvature[2]));
            double width = bend > 0 ? sqrt(2 * value / bend) : INFINITY;
            if (!(apart(curve, tc - width, tc + width) <= TOUCH_REACH)) continue;
            used[count] = used[count + 1] = 1;
            roots[count++] = tc;
            roots[count++] = tc;
        }
    }
    return count;
}

int intersect_circle_conic(const Point2D *centre, const ConicRecord *conic, Point2D *points,
                           double *angles, double radius) {
    clear_slots(points, angles, 0, 4);
    if (!centre || !conic) return -1;
    if (!(radius > 0)) return -2;
    if (!points || !angles) return -3;
    if (conic->type == CONIC_UNDEFINED) return 0;
    if (conic->type < CONIC_ELLIPSE || conic->type > CONIC_TWO_LINES) return -4;
    double cx = centre->x, cy = centre->y, r = radius;
    // (x − cx)² + (y − cy)² − r² = 0, as the conic's equation is written.
    const double circle[6] = {1, 1, cx * cx + cy * cy - r * r, -cy, -cx, 0};
    double equation[6];
    conic_equation(conic, equation);
    if (is_same_equation(circle, equation)) return 0;
    // x = X/W, y = Y/W with t = tan(θ/2), ascending in t.
    const double X[3] = {cx + r, 0, cx - r}, Y[3] = {cy, 2 * r, cy}, W[3] = {1, 0, 1};
    const double *terms[6][2] = {{X, X}, {X, Y}, {Y, Y}, {X, W}, {Y, W}, {W, W}};
    const double weights[6] = {conic->a, 2 * conic->h, conic->b, 2 * conic->g, 2 * conic->f,
                               conic->c};
    double quartic[5] = {0, 0, 0, 0, 0}, noise[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k) {
        double product[5], sizes[5], first[3], second[3];
        multiply_quadratics(terms[k][0], terms[k][1], product);
        for (int i = 0; i < 3; ++i) first[i] = fabs(terms[k][0][i]), second[i] = fabs(terms[k][1][i]);
        multiply_quadratics(first, second, sizes);
        for (int i = 0; i < 5; ++i) {
            quartic[i] += weights[k] * product[i];
            noise[i] += fabs(weights[k]) * sizes[i];
        }
    }
    // θ = π has no finite t: the t⁴ coefficient is the equation at (cx − r, cy).
    // When it vanishes that crossing is added after the finite ones, once also
    // when the circle touches there (the t³ coefficient vanishes too).
    int through_opposite = negligible(quartic[4], quartic, 5);
    // Likewise θ = 0 (t = 0): the constant coefficient is the equation at
    // (cx + r, cy). When it vanishes, t is factored out and that crossing is
    // added after the others, once also when the circle touches there: left
    // to the solver, the double root of a touch is lost to rounding.
    int through_start = negligible(quartic[0], quartic, 5);
    if (through_opposite) {
        quartic[4] = 0;
        if (negligible(quartic[3], quartic, 5)) quartic[3] = 0;
    }
    if (through_start) {
        int shift = negligible(quartic[1], quartic, 5) ? 2 : 1;
        for (int i = 0; i < 5; ++i) quartic[i] = i + shift < 5 ? quartic[i + shift] : 0;
    }
    double roots[4];
    int count = solve_quartic(quartic[4], quartic[3], quartic[2], quartic[1], quartic[0], roots);
    // With t factored out the quartic no longer carries the noise computed for it.
    if (count >= 0 && count <= 4 && !through_start)
        count = settle_touching_roots(quartic, noise, roots, count, apart_on_circle, nullptr);
    if (count < 0 || count > 4 || count + through_start + through_opposite > 4) return -5;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        double theta = 2 * atan(roots[i]);
        if (theta < 0) theta += TWO_PI;
        if (theta >= TWO_PI) theta -= TWO_PI;
        Point2D p;
        if (point_from_polar(&p, centre, r, theta) != 1) {
            clear_slots(points, angles, 0, 4);
            return -6;
        }
        if (!on_conic_line(conic, p)) continue;
        points[found] = p;
        angles[found++] = theta;
    }
    Point2D start = {cx + r, cy};
    if (through_start && on_conic_line(conic, start)) {
        points[found] = start;
        angles[found++] = 0;
    }
    Point2D opposite = {cx - r, cy};
    if (through_opposite && on_conic_line(conic, opposite)) {
        points[found] = opposite;
        angles[found++] = PI;
    }
    clear_slots(points, angles, found, 4);
    return found;
}

// Parameter t of a line pair from the parameter s along one of its lines:
// (t² − 1)/t = s, the positive root on the first line, the negative on the
// second.
static double line_pair_parameter(double s, int first_line) {
    double root = sqrt(s * s + 4);
    if (first_line) return s >= 0 ? (s + root) / 2 : 2 / (root - s);
    return s <= 0 ? (s - root) / 2 : -2 / (root + s);
}

// The size of form's terms, against which its rounding is judged.
static double form_size(const ConicRecord *e, const HomPoint2D &u, const HomPoint2D &v) {
    double ux = fabs(u.x), uy = fabs(u.y), uw = fabs(u.w), vx = fabs(v.x), vy = fabs(v.y), vw = fabs(v.w);
    return ux * (fabs(e->a) * vx + fabs(e->h) * vy + fabs(e->g) * vw) +
           uy * (fabs(e->h) * vx + fabs(e->b) * vy + fabs(e->f) * vw) +
           uw * (fabs(e->g) * vx + fabs(e->f) * vy + fabs(e->c) * vw);
}

// Points of conic k at parameters t (offsets from t0 when t0 is not 0, see
// crossing_point), how far apart relative to the smaller of the two conics.
struct TouchingCurve {
    const ConicRecord *k;
    double t0;
    double size;
};

static int crossing_point(const ConicRecord *k, double t, double offset, Point2D *p);

static double apart_on_conic(const void *curve, double t, double u) {
    const TouchingCurve *on = static_cast<const TouchingCurve *>(curve);
    Point2D a, b;
    double t_offset = on->t0 != 0 ? t : NAN, u_offset = on->t0 != 0 ? u : NAN;
    if (crossing_point(on->k, on->t0 + t, t_offset, &a) != 1 || crossing_point(on->k, on->t0 + u, u_offset, &b) != 1)
        return INFINITY;
    return on->size > 0 ? hypot(a.x - b.x, a.y - b.y) / on->size : INFINITY;
}

static double form(const ConicRecord *e, const HomPoint2D &u, const HomPoint2D &v) {
    return u.x * (e->a * v.x + e->h * v.y + e->g * v.w) +
           u.y * (e->h * v.x + e->b * v.y + e->f * v.w) +
           u.w * (e->g * v.x + e->f * v.y + e->c * v.w);
}

// Distance of p from the conic to first order (the equation over its gradient).
static double off_curve(const ConicRecord *k, Point2D p) {
    double gx, gy, terms;
    double value = equation_with_gradient(k, p.x, p.y, &gx, &gy, &terms);
    double slope = hypot(gx, gy);
    return slope > 0 ? fabs(value) / slope : INFINITY;
}

// A crossing farther than this from either curve (to first order, relative
// to its distance from the origin plus one) was misplaced by the polynomial.
static const double OFF_CURVE = 1e-6;

// A coefficient of the quartic that vanishes against the largest one says
// that P (t = 0) or Q (t = ±∞) lies on the first conic, or that the second
// conic touches it there. A parametrisation that spreads its coefficients
// over many orders of magnitude (T and Q millions of times P, as a very flat
// parabola or a hyperbola close to its asymptotes has) makes a coefficient
// vanish although the point lies units away from the first conic, or crosses
// it at a wide angle; the point itself has the last word.
static const double TOUCH_SINE = 1e-6;

// Whether p lies on the conic, within OFF_CURVE.
static int near_curve(const ConicRecord *k, Point2D p) {
    return off_curve(k, p) <= OFF_CURVE * (1 + hypot(p.x, p.y));
}

// Whether the finite point X (w ≠ 0) lies on the conic.
static int lies_on(const ConicRecord *k, const HomPoint2D &X) { return near_curve(k, {X.x / X.w, X.y / X.w}); }

// Whether a curve through the finite point X along direction d (w = 0)
// touches the conic there.
static int runs_along(const ConicRecord *k, const HomPoint2D &X, const HomPoint2D &d) {
    double gx, gy, terms;
    equation_with_gradient(k, X.x / X.w, X.y / X.w, &gx, &gy, &terms);
    return fabs(gx * d.x + gy * d.y) <= TOUCH_SINE * hypot(gx, gy) * hypot(d.x, d.y);
}

static int is_ellipse_and_parabola(const ConicRecord *one, const ConicRecord *two) {
    return (one->type == CONIC_ELLIPSE && two->type == CONIC_PARABOLA) ||
           (one->type == CONIC_PARABOLA && two->type == CONIC_ELLIPSE);
}

// A hyperbola close to its asymptotes runs through nearly all of its visible
// curve for t close to ±1, where its points at infinity X(±1) (w = 0) nearly
// vanish. There the quartic's coefficients, rounded against the size of P, T
// and Q, no longer tell a crossing from a near miss (a dip taken for a double
// root while the curves pass units apart) nor two crossings from one. Around
// each such t0 the quartic is formed again in τ = t − t0 from X(t0) itself,
// whose size it then carries, and its roots replace those near t0. Their
// offsets τ are kept: t = t0 + τ, rounded, no longer says where its point lies.
static const double NEAR_ASYMPTOTES = 1e-3;
// The roots within this of t0 are taken from the quartic in τ.
static const double NEAR_INFINITY_WINDOW = 0.5;

static double hom_size(const HomPoint2D &X) { return fabs(X.x) + fabs(X.y) + fabs(X.w); }

static int settle_near_infinity(const ConicRecord *first, const ConicRecord *k, double *roots,
                                double *offsets, int count) {
    const HomPoint2D &P = k->P, &T = k->T, &Q = k->Q;
    double size = hom_size(P) + 2 * hom_size(T) + hom_size(Q);
    for (int side = -1; side <= 1; side += 2) {
        double t0 = side;
        HomPoint2D X0 = {P.x + 2 * t0 * T.x + Q.x, P.y + 2 * t0 * T.y + Q.y,
                         P.w + 2 * t0 * T.w + Q.w};
        if (!(hom_size(X0) <= NEAR_ASYMPTOTES * size)) continue;
        // X(t0 + τ) = X0 + 2τ·T0 + τ²·Q.
        HomPoint2D T0 = {T.x + t0 * Q.x, T.y + t0 * Q.y, T.w + t0 * Q.w};
        double local[4];
        int local_count = solve_quartic(form(first, Q, Q), 4 * form(first, T0, Q),
                                        2 * form(first, X0, Q) + 4 * form(first, T0, T0),
                                        4 * form(first, X0, T0), form(first, X0, X0), local);
        if (local_count < 0 || local_count > 4) continue;
        // A touch split by rounding, as along the whole curve.
        const double ascending[5] = {form(first, X0, X0), 4 * form(first, X0, T0),
                                     2 * form(first, X0, Q) + 4 * form(first, T0, T0),
                                     4 * form(first, T0, Q), form(first, Q, Q)};
        const double noise[5] = {form_size(first, X0, X0), 4 * form_size(first, X0, T0),
                                 2 * form_size(first, X0, Q) + 4 * form_size(first, T0, T0),
                                 4 * form_size(first, T0, Q), form_size(first, Q, Q)};
        const TouchingCurve curve = {k, t0, fmin(conic_size(first), conic_size(k))};
        local_count = settle_touching_roots(ascending, noise, local, local_count, apart_on_conic, &curve);
        double merged[8], merged_offsets[8];
        int merged_count = 0;
        for (int i = 0; i < count; ++i) {
            if (fabs(roots[i] - t0) < NEAR_INFINITY_WINDOW) continue;
            merged_offsets[merged_count] = offsets[i];
            merged[merged_count++] = roots[i];
        }
        for (int i = 0; i < local_count; ++i) {
            if (!(fabs(local[i]) < NEAR_INFINITY_WINDOW)) continue;
            merged_offsets[merged_count] = local[i];
            merged[merged_count++] = t0 + local[i];
        }
        if (merged_count > 4) continue;
        for (int i = 0; i < merged_count; ++i) {
            roots[i] = merged[i];
            offsets[i] = merged_offsets[i];
        }
        count = merged_count;
    }
    return count;
}

// Parameters of the second conic on the first; 0 to 4, or -6. offsets[i] is
// the offset τ of a parameter from t0 = ±1 when it was found as such (see
// settle_near_infinity), else NAN.
static int crossing_parameters(const ConicRecord *first, const ConicRecord *second, double *out,
                               double *offsets) {
    const ConicRecord *k = second;
    double q[3], roots[4], local[4] = {NAN, NAN, NAN, NAN};
    for (int i = 0; i < 4; ++i) offsets[i] = NAN;
    if (k->type == CONIC_ONE_LINE || k->type == CONIC_TWO_LINES) {
        line_quadratic(first, k->P.x / k->P.w, k->P.y / k->P.w, k->T.x, k->T.y, q);
        int count = solve_quadratic(q[0], q[1], q[2], roots);
        if (count < 0 || count > 2) return -6;
        if (k->type == CONIC_ONE_LINE) {
            for (int i = 0; i < count; ++i) out[i] = roots[i];
            return count;
        }
        for (int i = 0; i < count; ++i) out[i] = line_pair_parameter(roots[i], 1);
        line_quadratic(first, k->Q.x / k->Q.w, k->Q.y / k->Q.w, k->D.x, k->D.y, q);
        int more = solve_quadratic(q[0], q[1], q[2], roots);
        if (more < 0 || more > 2) return -6;
        for (int i = 0; i < more; ++i) out[count + i] = line_pair_parameter(roots[i], 0);
        return count + more;
    }
    // X(t) = P + 2t·T + t²·Q of the second conic in the first's equation.
    double c[5] = {form(first, k->Q, k->Q), 4 * form(first, k->T, k->Q),
                   2 * form(first, k->P, k->Q) + 4 * form(first, k->T, k->T),
                   4 * form(first, k->P, k->T), form(first, k->P, k->P)};
    // Q of an ellipse or hyperbola (t = ±∞) has no finite root: when it lies on
    // the first conic the t⁴ coefficient vanishes, and Q is added after the
    // finite crossings (once also for a tangency there, when t³ vanishes too).
    int through_q = 0;
    if ((k->type == CONIC_ELLIPSE || k->type == CONIC_HYPERBOLA) && negligible(c[0], c, 5) &&
        lies_on(first, k->Q)) {
        through_q = 1;
        c[0] = 0;
        if (negligible(c[1], c, 5) && runs_along(first, k->Q, k->T)) c[1] = 0;
    }
    // Q of a parabola is its axis's point at infinity: when the first conic's
    // square terms vanish along that axis (a hyperbola with an asymptote
    // parallel to it) the t⁴ coefficient is what rounding left of a zero,
    // which gave a crossing some 1e30 away that does not exist.
    if (k->type == CONIC_PARABOLA && negligible(c[0], c, 5)) c[0] = 0;
    int count, through_p = 0;
    if (first->type == CONIC_PARABOLA && k->type == CONIC_PARABOLA &&
        fabs(k->Q.x * first->Q.y - k->Q.y * first->Q.x) < PARALLEL_EPSILON) {
        // Parallel axes share the point at infinity: the quartic is a quadratic,
        // whose t² coefficient vanishes too for two parabolas of one shape
        // (rounding left of it gave a far crossing that does not exist).
        if (negligible(c[2], c + 2, 3)) c[2] = 0;
        count = solve_quadratic(c[2], c[3], c[4], roots);
        if (count < 0 || count > 2) return -6;
    } else if (is_ellipse_and_parabola(first, k) &&
               fabs(k->T.x * first->T.y - k->T.y * first->T.x) < PARALLEL_EPSILON &&
               negligible(c[1], c, 5) && negligible(c[3], c, 5)) {
        // A pair symmetric about a common axis through both points of
        // parameter 0: an even quartic, solved in u = t² so that the
        // crossings come in exact ± pairs.
        double squares[2];
        int square_count = solve_quadratic(c[0], c[2], c[4], squares);
        if (square_count < 0 || square_count > 2) return -6;
        count = 0;
        for (int i = 0; i < square_count; ++i) {
            if (squares[i] > 0) {
                roots[count++] = -sqrt(squares[i]);
                roots[count++] = sqrt(squares[i]);
            } else if (squares[i] == 0) {
                roots[count++] = 0;
            }
        }
    } else {
        // P (t = 0) on the first conic: the constant coefficient vanishes.
        // t is factored out and P added after the other crossings, once also
        // when the conics touch there: left to the solver, the double root
        // of a touch is lost to rounding.
        through_p = negligible(c[4], c, 5) && lies_on(first, k->P);
        if (through_p) {
            if (negligible(c[3], c, 5) && runs_along(first, k->P, k->T))
                count = solve_quartic(0, 0, c[0], c[1], c[2], roots);
            else
                count = solve_quartic(0, c[0], c[1], c[2], c[3], roots);
        } else {
            count = solve_quartic(c[0], c[1], c[2], c[3], c[4], roots);
            // A touch split by the rounding of the coefficients, as for a circle.
            if (count >= 0 && count <= 4 && (k->type == CONIC_ELLIPSE || k->type == CONIC_HYPERBOLA)) {
                const double ascending[5] = {c[4], c[3], c[2], c[1], c[0]};
                const double noise[5] = {form_size(first, k->P, k->P), 4 * form_size(first, k->P, k->T),
                                         2 * form_size(first, k->P, k->Q) + 4 * form_size(first, k->T, k->T),
                                         4 * form_size(first, k->T, k->Q), form_size(first, k->Q, k->Q)};
                const TouchingCurve curve = {k, 0, fmin(conic_size(first), conic_size(k))};
                count = settle_touching_roots(ascending, noise, roots, count, apart_on_conic, &curve);
            }
        }
        if (count < 0 || count > 4) return -6;
        if (k->type == CONIC_HYPERBOLA) count = settle_near_infinity(first, k, roots, local, count);
    }
    if (count > 4 - through_q - through_p) return -6;
    for (int i = 0; i < count; ++i) {
        out[i] = roots[i];
        offsets[i] = local[i];
    }
    if (through_p) out[count++] = 0;
    if (through_q) out[count++] = CONIC_FAR_PARAMETER;
    return count;
}

// A crossing at a point at infinity of a hyperbola (the first conic passes
// through it: a parabola whose axis is parallel to an asymptote) has a weight
// that rounding leaves slightly off zero, which placed it some 1e15 away as a
// crossing that does not exist.
static int at_infinity_by_rounding(const ConicRecord *k, double t) {
    if (k->type != CONIC_HYPERBOLA) return 0;
    double w = k->P.w + 2 * t * k->T.w + t * t * k->Q.w;
    double terms = fabs(k->P.w) + 2 * fabs(t * k->T.w) + t * t * fabs(k->Q.w);
    return fabs(w) <= NEGLIGIBLE_COEFFICIENT * terms;
}

// The point of conic k at parameter t (offset τ from t0 = ±1, or NAN), as
// conic_point_at_parameter answers: 1, 0 at infinity, negative on failure.
static int crossing_point(const ConicRecord *k, double t, double offset, Point2D *p) {
    if (!isnan(offset)) {
        // X(t0 + τ) = X(t0) + 2τ·(T + t0·Q) + τ²·Q, with X(t0) small.
        double t0 = t > 0 ? 1 : -1;
        const HomPoint2D &P = k->P, &T = k->T, &Q = k->Q;
        double x = P.x + 2 * t0 * T.x + Q.x + 2 * offset * (T.x + t0 * Q.x) + offset * offset * Q.x;
        double y = P.y + 2 * t0 * T.y + Q.y + 2 * offset * (T.y + t0 * Q.y) + offset * offset * Q.y;
        double w = P.w + 2 * t0 * T.w + Q.w + 2 * offset * (T.w + t0 * Q.w) + offset * offset * Q.w;
        if (w == 0) return 0;
        *p = {x / w, y / w};
        return 1;
    }
    int code = conic_point_at_parameter(k, p, t);
    if (code == 1 && at_infinity_by_rounding(k, t)) code = 0;
    if (code == 1 && t == CONIC_FAR_PARAMETER && k->type <= CONIC_HYPERBOLA)
        *p = {k->Q.x / k->Q.w, k->Q.y / k->Q.w};
    return code;
}

// Crossings of the two conics found along the first conic instead of the
// second; 0 to 4.
static int crossings_along_first(const ConicRecord *first, const ConicRecord *second,
                                 Point2D *points) {
    double candidates[4], offsets[4];
    int count = crossing_parameters(second, first, candidates, offsets);
    if (count < 0 || count > 4) return 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        Point2D p;
        if (crossing_point(first, candidates[i], offsets[i], &p) != 1) continue;
        if (!on_conic_line(first, p) || !on_conic_line(second, p)) continue;
        points[found++] = p;
    }
    int settled[4];
    polish_conic_crossings(first, second, points, found, settled);
    return found;
}

// A crossing found again this close (likewise relative) to one already on
// both curves is that crossing.
static const double SAME_CROSSING = 1e-6;

static int crossing_off_curves(const ConicRecord *first, const ConicRecord *second, Point2D p) {
    return !(near_curve(first, p) && near_curve(second, p));
}

// The polynomial along the second conic can misplace crossings beyond what
// polishing mends: a hyperbola close to its asymptotes runs through nearly
// all of its curve for t close to ±1, where X(t) almost vanishes, and a very
// elongated one spreads its coefficients over many orders of magnitude. Two
// crossings then merged into a false double one units away from both curves,
// or a vanished coefficient added P though it lies off the first conic. When
// a crossing lies off the curves, the crossings are found again along the
// first conic, and each one off the curves takes, in its slot, the nearest of
// them that lies on both and is not already there (count and order stay).
static void recover_misplaced_crossings(const ConicRecord *first, const ConicRecord *second,
                                        Point2D *points, int count, const int *settled) {
    int off[4], any_off = 0;
    for (int i = 0; i < count; ++i)
        any_off |= off[i] = !settled[i] && crossing_off_curves(first, second, points[i]);
    if (!any_off) return;
    Point2D others[4];
    int other_count = crossings_along_first(first, second, others);
    int used[4] = {0, 0, 0, 0};
    for (int j = 0; j < other_count; ++j) {
        used[j] = crossing_off_curves(first, second, others[j]);
        for (int i = 0; i < count && !used[j]; ++i)
            used[j] = !off[i] && hypot(others[j].x - points[i].x, others[j].y - points[i].y) <=
                                     SAME_CROSSING * (1 + hypot(points[i].x, points[i].y));
    }
    for (int i = 0; i < count; ++i) {
        if (!off[i]) continue;
        int best = -1;
        double nearest = INFINITY;
        for (int j = 0; j < other_count; ++j) {
            if (used[j]) continue;
            double apart = hypot(others[j].x - points[i].x, others[j].y - points[i].y);
            if (apart < nearest) {
                nearest = apart;
                best = j;
            }
        }
        if (best < 0) continue;
        used[best] = 1;
        points[i] = others[best];
    }
}

int intersect_conics(const ConicRecord *first, const ConicRecord *second, Point2D *points,
                     double *parameters) {
    clear_slots(points, parameters, 0, 4);
    if (!first || !second) return -1;
    if (first == second) return -2;
    if (!points || !parameters) return -3;
    if (first->type == CONIC_UNDEFINED || second->type == CONIC_UNDEFINED) return 0;
    if (first->type < CONIC_ELLIPSE || first->type > CONIC_TWO_LINES) return -4;
    if (second->type < CONIC_ELLIPSE || second->type > CONIC_TWO_LINES) return -5;
    double u[6], v[6];
    conic_equation(first, u);
    conic_equation(second, v);
    if (is_same_equation(u, v)) return 0;
    double candidates[4], offsets[4];
    int count = crossing_parameters(first, second, candidates, offsets);
    if (count < 0 || count > 4) return -6;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        Point2D p;
        int code = crossing_point(second, candidates[i], offsets[i], &p);
        if (code < 0) {
            clear_slots(points, parameters, 0, 4);
            return -7;
        }
        if (code == 0 || !on_conic_line(first, p)) continue;
        points[found] = p;
        parameters[found] = candidates[i];
        ++found;
    }
    int settled[4];
    polish_conic_crossings(first, second, points, found, settled);
    recover_misplaced_crossings(first, second, points, found, settled);
    // What still lies off the curves, with no crossing found near it along
    // either conic, is no crossing: for a hyperbola so close to its
    // asymptotes that X(±1) vanishes to rounding, its parametrisation and
    // its equation part by more than the quartic can tell, and roots about
    // t = ±1 can put points on the first conic far from the second.
    int kept = 0;
    for (int i = 0; i < found; ++i) {
        if (!settled[i] && crossing_off_curves(first, second, points[i])) continue;
        points[kept] = points[i];
        parameters[kept++] = parameters[i];
    }
    clear_slots(points, parameters, kept, 4);
    return kept;
}
