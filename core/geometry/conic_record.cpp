// The conic record: five-point solve, classification into the canonical
// parametrisation, parameters of points, nearest points and the conics given
// by foci.
#include "core/geometry/conic_record.h"

#include <math.h>

#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/base/plane_vectors.h"
#include "core/geometry/polynomial_solvers.h"
#include "core/base/core_memory.h"

static const double CONIC_EPSILON = 1e-14;
static const double PIVOT_EPSILON = 1e-10;
static const double WEIGHT_EPSILON = 1e-20;
static const double ON_CURVE_SQUARED = 1e-8;
static const double PI = 3.141592653589793;

static HomPoint2D hom(double x, double y, double w) {
    HomPoint2D p;
    p.x = x;
    p.y = y;
    p.w = w;
    return p;
}

static void zero_points(Point2D *points) {
    for (int i = 0; i < 5; ++i) points[i].x = points[i].y = 0;
}

static void clear_canonical(ConicRecord *conic) {
    conic->type = CONIC_UNDEFINED;
    conic->P = conic->T = conic->Q = conic->D = hom(0, 0, 0);
    conic->centre.x = conic->centre.y = 0;
}

// The equation as a quadratic form of homogeneous points.
static double form(const ConicRecord *e, HomPoint2D u, HomPoint2D v) {
    return u.x * (e->a * v.x + e->h * v.y + e->g * v.w) +
           u.y * (e->h * v.x + e->b * v.y + e->f * v.w) +
           u.w * (e->g * v.x + e->f * v.y + e->c * v.w);
}

int solve_five_point_conic(const HomPoint2D *points, ConicRecord *equation) {
    if (!points || !equation) return 0;
    equation->a = equation->b = equation->c = equation->f = equation->g = equation->h = 0;
    equation->base = points[0];
    // Rows over the unknowns (a, b, c, h, f, g).
    double m[5][6];
    int rows = 0;
    for (int i = 0; i < 5; ++i) {
        double x = points[i].x, y = points[i].y, w = points[i].w;
        double row[6] = {x * x, y * y, w * w, 2 * x * y, 2 * y * w, 2 * w * x};
        double sum = 0;
        for (int j = 0; j < 6; ++j) sum += fabs(row[j]);
        if (sum < PIVOT_EPSILON) continue;
        for (int j = 0; j < 6; ++j) m[rows][j] = row[j] / sum;
        ++rows;
    }
    int column[6] = {0, 1, 2, 3, 4, 5};
    int rank = 0;
    for (int step = 0; step < rows; ++step) {
        int pivot_row = -1, pivot_column = -1;
        double largest = -1;
        for (int i = step; i < rows; ++i)
            for (int j = step; j < 6; ++j)
                if (fabs(m[i][column[j]]) > largest) {
                    largest = fabs(m[i][column[j]]);
                    pivot_row = i;
                    pivot_column = j;
                }
        if (largest < PIVOT_EPSILON) break;
        if (pivot_row != step)
            for (int j = 0; j < 6; ++j) {
                double held = m[step][j];
                m[step][j] = m[pivot_row][j];
                m[pivot_row][j] = held;
            }
        int held_column = column[step];
        column[step] = column[pivot_column];
        column[pivot_column] = held_column;
        double pivot = m[step][column[step]];
        for (int i = step + 1; i < rows; ++i) {
            double factor = m[i][column[step]] / pivot;
            for (int j = step + 1; j < 6; ++j) m[i][column[j]] -= factor * m[step][column[j]];
            m[i][column[step]] = 0;
        }
        ++rank;
    }
    if (rank != 5) return 0;
    double unknown[6] = {0, 0, 0, 0, 0, 0};
    unknown[column[5]] = 1;
    for (int i = 4; i >= 0; --i) {
        double sum = 0;
        for (int j = i + 1; j < 6; ++j) sum += m[i][column[j]] * unknown[column[j]];
        unknown[column[i]] = -sum / m[i][column[i]];
    }
    equation->a = unknown[0];
    equation->b = unknown[1];
    equation->c = unknown[2];
    equation->h = unknown[3];
    equation->f = unknown[4];
    equation->g = unknown[5];
    return 1;
}

// Directions point right, or up when vertical.
static void orient_direction(HomPoint2D *d) {
    if (d->x < 0 || (d->x < CONIC_EPSILON && d->y < 0)) {
        d->x = -d->x;
        d->y = -d->y;
    }
}

static void classify_degenerate(ConicRecord *k, double epsilon, double quadratic_epsilon) {
    double a = k->a, b = k->b, f = k->f, g = k->g, h = k->h;
    if (fabs(a) + fabs(b) + fabs(h) < quadratic_epsilon) {
        double n = sqrt(g * g + f * f);
        if (n < epsilon) return;
        k->type = CONIC_ONE_LINE;
        k->P = k->base;
        k->T = hom(-f / n, g / n, 0);
        orient_direction(&k->T);
        return;
    }
    double e = h * h - a * b;
    if (e < -quadratic_epsilon) return;
    if (fabs(e) < quadratic_epsilon) {
        k->type = CONIC_ONE_LINE;
        k->P = k->base;
        if (fabs(a) > fabs(b)) {
            double n = sqrt(h * h + a * a);
            k->T = hom(-h / n, a / n, 0);
        } else {
            double n = sqrt(h * h + b * b);
            k->T = hom(b / n, -h / n, 0);
        }
        orient_direction(&k->T);
        return;
    }
    double s = sqrt(e);
    k->type = CONIC_TWO_LINES;
    if (fabs(a) > fabs(b)) {
        double n1 = sqrt(a * a + (s + h) * (s + h)), n2 = sqrt((h - s) * (h - s) + a * a);
        k->T = hom((-h - s) / n1, a / n1, 0);
        k->D = hom((s - h) / n2, a / n2, 0);
    } else {
        double n1 = sqrt(b * b + (h - s) * (h - s)), n2 = sqrt((h + s) * (h + s) + b * b);
        // With a = b = 0 (the lines x = x0 and y = y0) one of these vanishes:
        // that line is the perpendicular of the other.
        if (n2 == 0) {
            k->T = hom(b / n1, (s - h) / n1, 0);
            k->D = hom(-k->T.y, k->T.x, 0);
        } else {
            k->D = hom(b / n2, (-h - s) / n2, 0);
            k->T = n1 == 0 ? hom(k->D.y, -k->D.x, 0) : hom(b / n1, (s - h) / n1, 0);
        }
    }
    orient_direction(&k->T);
    orient_direction(&k->D);
    k->P = hom((b * g - h * f) / e, (a * f - h * g) / e, 1);
    k->Q = k->P;
}

// epsilon bounds the equation and its determinant, quadratic_epsilon the
// quadratic part and its discriminant.
static int classify_with_tolerance(ConicRecord *k, double epsilon, double quadratic_epsilon) {
    if (!k) return 0;
    clear_canonical(k);
    double a = k->a, b = k->b, c = k->c, f = k->f, g = k->g, h = k->h;
    if (fabs(a) + fabs(b) + fabs(c) + fabs(f) + fabs(g) + fabs(h) < epsilon) return 1;
    double delta = a * b * c + 2 * f * g * h - a * f * f - b * g * g - c * h * h;
    if (fabs(delta) < epsilon) {
        classify_degenerate(k, epsilon, quadratic_epsilon);
        return 1;
    }
    double E = a * b - h * h;
    int type = E > quadratic_epsilon ? CONIC_ELLIPSE
               : (E < -quadratic_epsilon ? CONIC_HYPERBOLA : CONIC_PARABOLA);
    double x = k->base.x, y = k->base.y, w = k->base.w;
    HomPoint2D P = k->base;
    HomPoint2D T = hom(h * x + b * y + f * w, -(a * x + h * y + g * w), 0);
    HomPoint2D Q = hom(2 * w * (h * f - g * b) - E * x, 2 * w * (h * g - a * f) - E * y,
                       type == CONIC_PARABOLA ? 0 : E * w);
    if (type != CONIC_PARABOLA) {
        if (Q.w == 0) return 1;
        k->centre.x = (h * f - g * b) / E;
        k->centre.y = (h * g - a * f) / E;
        double scale = 1 / sqrt(fabs(Q.w));
        T.x *= scale;
        T.y *= scale;
        Q.x *= scale * scale;
        Q.y *= scale * scale;
        Q.w = Q.w < 0 ? -1 : 1;
        if (T.y * (Q.x / Q.w - P.x) - T.x * (Q.y / Q.w - P.y) < 0) {
            T.x = -T.x;
            T.y = -T.y;
        }
    } else {
        double n = sqrt(Q.x * Q.x + Q.y * Q.y);
        if (n == 0) return 1;
        double scale = 1 / n;
        T.x *= sqrt(scale);
        T.y *= sqrt(scale);
        Q.x *= scale;
        Q.y *= scale;
        if (T.y * Q.x - T.x * Q.y < 0) {
            T.x = -T.x;
            T.y = -T.y;
        }
    }
    k->type = type;
    k->P = P;
    k->T = T;
    k->Q = Q;
    return 1;
}

int classify_conic(ConicRecord *k) { return classify_with_tolerance(k, CONIC_EPSILON, CONIC_EPSILON); }

// The thresholds of the classification are absolute, so they only mean the
// same thing for every conic when the points are of a comparable size. The
// five points are therefore also solved in a frame centred on them and scaled
// to a unit spread (by a power of two, so the scaling is exact), with the
// equation scaled to a largest coefficient of 1; that frame decides the type,
// and the equation solved where the points lie is kept as long as it agrees
// with it. The tolerances there grow with the rounding the coordinates carry
// relative to the spread: points far from the origin hold fewer digits of
// the conic's shape, and an exact parabola or line pair computed from them
// must not turn into an ellipse or hyperbola for it. The discriminant of a
// parabola is found much less precisely than the determinant of a line pair
// (a parabola is poorly pinned down by five points near its vertex), hence
// its wider bound; the determinant keeps the bound of the classification,
// as thin hyperbolas close to their asymptotes have tiny ones.
static const double UNIT_FRAME_EPSILON = CONIC_EPSILON;
static const double UNIT_FRAME_QUADRATIC_EPSILON = 1e5 * 2.220446049250313e-16;
// Point sets centred farther than this many spreads from the origin take
// the equation of the unit frame as well.
static const double FAR_DISTANCE = 4;

struct UnitFrame {
    Point2D origin;
    double length;
};

static int unit_frame(const Point2D *points, UnitFrame *frame) {
    Point2D m = {0, 0};
    for (int i = 0; i < 5; ++i) {
        m.x += points[i].x / 5;
        m.y += points[i].y / 5;
    }
    double spread = 0;
    for (int i = 0; i < 5; ++i) {
        spread = fmax(spread, fabs(points[i].x - m.x));
        spread = fmax(spread, fabs(points[i].y - m.y));
    }
    if (!(spread > 0) || !isfinite(spread)) return 0;
    int exponent;
    frexp(spread, &exponent);
    frame->origin = m;
    frame->length = ldexp(1.0, exponent);
    return 1;
}

static int scale_to_unit_coefficient(ConicRecord *k) {
    double largest = fmax(fmax(fabs(k->a), fabs(k->b)), fmax(fmax(fabs(k->c), fabs(k->f)), fmax(fabs(k->g), fabs(k->h))));
    if (!(largest > 0) || !isfinite(largest)) return 0;
    k->a /= largest;
    k->b /= largest;
    k->c /= largest;
    k->f /= largest;
    k->g /= largest;
    k->h /= largest;
    return 1;
}

// The equation of the unit frame written in figure coordinates, scaled so
// that its largest coefficient is 1; 0, with k untouched, when that
// overflows (coordinates near the limits of doubles).
static int equation_from_unit_frame(const ConicRecord *u, const UnitFrame *frame, ConicRecord *k) {
    double L = frame->length, mx = frame->origin.x, my = frame->origin.y;
    double a = u->a / (L * L), b = u->b / (L * L), h = u->h / (L * L);
    double g = u->g / L - (u->a * mx + u->h * my) / (L * L);
    double f = u->f / L - (u->h * mx + u->b * my) / (L * L);
    double c = u->c - 2 * (u->g * mx + u->f * my) / L +
               (u->a * mx * mx + 2 * u->h * mx * my + u->b * my * my) / (L * L);
    double coefficients[6] = {a, b, c, f, g, h}, largest = 0;
    for (double v : coefficients) {
        if (!isfinite(v)) return 0;
        if (fabs(v) > fabs(largest)) largest = v;
    }
    if (largest == 0) return 0;
    k->a = a / largest;
    k->b = b / largest;
    k->c = c / largest;
    k->f = f / largest;
    k->g = g / largest;
    k->h = h / largest;
    return 1;
}

// The canonical form of the unit frame carried into figure coordinates. The
// map is affine, so X(t) follows it for every t; a parabola's parameter is
// rescaled so that its axis direction stays a unit vector.
static void canonical_from_unit_frame(const ConicRecord *u, const UnitFrame *frame, ConicRecord *k) {
    clear_canonical(k);
    double L = frame->length, mx = frame->origin.x, my = frame->origin.y;
    switch (u->type) {
    case CONIC_ELLIPSE:
    case CONIC_HYPERBOLA:
        k->P = k->base;
        k->T = hom(L * u->T.x, L * u->T.y, 0);
        k->Q = hom(L * u->Q.x + mx * u->Q.w, L * u->Q.y + my * u->Q.w, u->Q.w);
        k->centre.x = mx + L * u->centre.x;
        k->centre.y = my + L * u->centre.y;
        break;
    case CONIC_PARABOLA:
        k->P = k->base;
        k->T = hom(sqrt(L) * u->T.x, sqrt(L) * u->T.y, 0);
        k->Q = u->Q;
        break;
    case CONIC_ONE_LINE:
        k->P = k->base;
        k->T = u->T;
        break;
    case CONIC_TWO_LINES:
        k->P = hom(mx + L * u->P.x / u->P.w, my + L * u->P.y / u->P.w, 1);
        k->Q = k->P;
        k->T = u->T;
        k->D = u->D;
        break;
    default:
        return;
    }
    k->type = u->type;
}

// A degenerate type must hold the five points it was found from: they never
// make a single point, and a line pair passes through each of them to within
// rounding (far less than this part of their spread).
static const double DEGENERATE_FIT = 1e-8;

static int degenerate_verdict_fits(const ConicRecord *k, const Point2D *points, double spread) {
    if (k->type == CONIC_UNDEFINED) return 0;
    if (k->type != CONIC_TWO_LINES) return 1;
    Point2D crossing = {k->P.x / k->P.w, k->P.y / k->P.w};
    for (int i = 0; i < 5; ++i) {
        double dx = points[i].x - crossing.x, dy = points[i].y - crossing.y;
        double off = fmin(fabs(k->T.x * dy - k->T.y * dx), fabs(k->D.x * dy - k->D.y * dx));
        if (!(off <= DEGENERATE_FIT * (spread + hypot(dx, dy)))) return 0;
    }
    return 1;
}

int conic_from_five_points(const Point2D *points, ConicRecord *conic) {
    if (!conic) return -2;
    if (!points) {
        zero_points(conic->points);
        conic->type = CONIC_UNDEFINED;
        return -1;
    }
    HomPoint2D h[5];
    for (int i = 0; i < 5; ++i) h[i] = hom(points[i].x, points[i].y, 1);
    int code = 1;
    int solved = solve_five_point_conic(h, conic) == 1;
    if (solved && classify_conic(conic) != 1) code = -4;
    UnitFrame frame;
    ConicRecord unit = {};
    if (code == 1 && unit_frame(points, &frame)) {
        HomPoint2D q[5];
        for (int i = 0; i < 5; ++i)
            q[i] = hom((points[i].x - frame.origin.x) / frame.length,
                       (points[i].y - frame.origin.y) / frame.length, 1);
        double distance = fmax(fabs(frame.origin.x), fabs(frame.origin.y)) / frame.length;
        double epsilon = UNIT_FRAME_EPSILON * (1 + distance);
        double quadratic_epsilon = UNIT_FRAME_QUADRATIC_EPSILON * (1 + distance);
        if (solve_five_point_conic(q, &unit) == 1 && scale_to_unit_coefficient(&unit) &&
            classify_with_tolerance(&unit, epsilon, quadratic_epsilon) == 1) {
            if ((!solved || distance > FAR_DISTANCE) && equation_from_unit_frame(&unit, &frame, conic)) {
                // Far from the origin the rows of the solve are dominated by
                // the squares of the coordinates: the equation solved there
                // loses the digits of the conic's shape (a line along an
                // asymptote then met a hyperbola a second time, far off),
                // or the solve loses a pivot altogether. The unit frame
                // keeps them.
                canonical_from_unit_frame(&unit, &frame, conic);
                solved = 1;
            } else if (solved && unit.type != conic->type) {
                // A line pair or parabola found where the points lie stands
                // while the unit frame would call it so with tolerances a
                // hundred times wider: both are within rounding of it then.
                ConicRecord wider = unit;
                classify_with_tolerance(&wider, 100 * epsilon, 100 * quadratic_epsilon);
                if (wider.type != conic->type) canonical_from_unit_frame(&unit, &frame, conic);
            }
            if (solved && !degenerate_verdict_fits(conic, points, frame.length)) {
                // The determinant shrinks with the fourth power of a conic's
                // thinness, so its bound called a thin ellipse through the
                // five points a single point (nothing drawn) and a thin
                // hyperbola a line pair (drawn across the gap between its
                // branches). Its curvature then decides.
                ConicRecord proper = unit;
                classify_with_tolerance(&proper, 0, quadratic_epsilon);
                if (proper.type != CONIC_UNDEFINED) canonical_from_unit_frame(&proper, &frame, conic);
            }
        }
    }
    if (code == 1 && !solved) code = -3;
    if (code != 1) {
        zero_points(conic->points);
        conic->type = CONIC_UNDEFINED;
        return code;
    }
    for (int i = 0; i < 5; ++i) conic->points[i] = points[i];
    return 1;
}

int copy_conic_points(Point2D *destination, const ConicRecord *source) {
    if (!destination) return -1;
    zero_points(destination);
    if (!source) return 0;
    if (source->type == CONIC_UNDEFINED) return -2;
    for (int i = 0; i < 5; ++i) destination[i] = source->points[i];
    return 1;
}

int get_conic_type(int *axis_parallel_ellipse, const ConicRecord *conic) {
    if (axis_parallel_ellipse) *axis_parallel_ellipse = 0;
    if (!conic) return -1;
    if (axis_parallel_ellipse && conic->type == CONIC_ELLIPSE && fabs(conic->h) <= PIVOT_EPSILON)
        *axis_parallel_ellipse = 1;
    return conic->type;
}

static HomPoint2D curve_point(const ConicRecord *k, double t) {
    return hom(k->P.x + 2 * t * k->T.x + t * t * k->Q.x, k->P.y + 2 * t * k->T.y + t * t * k->Q.y,
               k->P.w + 2 * t * k->T.w + t * t * k->Q.w);
}

int conic_point_at_parameter(const ConicRecord *conic, Point2D *point, double t) {
    if (!conic) return -1;
    if (!point) return -2;
    point->x = point->y = 0;
    if (conic->type < CONIC_ELLIPSE || conic->type > CONIC_TWO_LINES) return -3;
    if (conic->type <= CONIC_PARABOLA) {
        HomPoint2D X = curve_point(conic, t);
        if (fabs(X.w) < WEIGHT_EPSILON) {
            point->x = point->y = CONIC_POINT_AT_INFINITY;
            return 0;
        }
        point->x = X.x / X.w;
        point->y = X.y / X.w;
        return 1;
    }
    if (conic->type == CONIC_ONE_LINE) {
        point->x = conic->P.x / conic->P.w + t * conic->T.x;
        point->y = conic->P.y / conic->P.w + t * conic->T.y;
        return 1;
    }
    double s;
    if (fabs(t) < WEIGHT_EPSILON)
        s = t > 0 ? CONIC_POINT_AT_INFINITY : -CONIC_POINT_AT_INFINITY;
    else
        s = (t * t - 1) / t;
    if (t > 0) {
        point->x = conic->P.x / conic->P.w + s * conic->T.x;
        point->y = conic->P.y / conic->P.w + s * conic->T.y;
    } else {
        point->x = conic->Q.x / conic->Q.w + s * conic->D.x;
        point->y = conic->Q.y / conic->Q.w + s * conic->D.y;
    }
    return 1;
}

int conic_point_and_tangent_at_parameter(double t, const ConicRecord *conic, HomPoint2D *point,
                                         HomPoint2D *tangent) {
    if (!conic) return -1;
    if (!point && !tangent) return -2;
    if (point) *point = hom(0, 0, 0);
    if (tangent) *tangent = hom(0, 0, 0);
    if (conic->type < CONIC_ELLIPSE || conic->type > CONIC_TWO_LINES) return -3;
    if (conic->type <= CONIC_PARABOLA) {
        HomPoint2D X = curve_point(conic, t);
        HomPoint2D dX = hom(2 * (conic->T.x + t * conic->Q.x), 2 * (conic->T.y + t * conic->Q.y),
                            2 * (conic->T.w + t * conic->Q.w));
        if (point) *point = X;
        if (tangent) *tangent = hom(X.w * dX.x - X.x * dX.w, X.w * dX.y - X.y * dX.w, X.w * X.w);
        return 1;
    }
    if (point) {
        Point2D p;
        conic_point_at_parameter(conic, &p, t);
        *point = hom(p.x, p.y, 1);
    }
    if (tangent) {
        const HomPoint2D &d = (conic->type == CONIC_TWO_LINES && t <= 0) ? conic->D : conic->T;
        *tangent = hom(d.x, d.y, 1);
    }
    return 1;
}

int conic_tangent_at_parameter(double t, const ConicRecord *conic, Point2D *direction) {
    if (!conic) return -1;
    if (!direction) return -2;
    direction->x = direction->y = 0;
    HomPoint2D tangent;
    if (conic_point_and_tangent_at_parameter(t, conic, 0, &tangent) != 1) return -3;
    if (fabs(tangent.w) < WEIGHT_EPSILON) return 0;
    direction->x = tangent.x / tangent.w;
    direction->y = tangent.y / tangent.w;
    return 1;
}

// Picks among candidate parameters the one whose point is nearest to X (the
// first on ties); points at infinity are passed over.
struct Nearest {
    int found;
    double t;
    double squared;
    Point2D point;
};

static void consider(const ConicRecord *conic, const Point2D *x, double t, Nearest *best) {
    Point2D p;
    if (conic_point_at_parameter(conic, &p, t) != 1) return;
    double d = pv_squared_length(pv_sub(p, *x));
    if (!isfinite(d)) return;
    if (!best->found || d < best->squared) {
        best->found = 1;
        best->t = t;
        best->squared = d;
        best->point = p;
    }
}

// The larger (first line) or smaller (second line) parameter t with
// (t² − 1)/t = s on a pair of lines.
static int line_pair_parameter(double s, int larger, double *t) {
    double roots[2];
    if (solve_quadratic(1, -s, -1, roots) != 2) return 0;
    *t = (roots[0] > roots[1]) == (larger != 0) ? roots[0] : roots[1];
    return 1;
}

static int nearest_parameter(const ConicRecord *conic, const Point2D *x, Nearest *best) {
    best->found = 0;
    best->t = best->squared = 0;
    if (conic->type == CONIC_ONE_LINE || conic->type == CONIC_TWO_LINES) {
        double n1 = pv_squared_length(pv_make(conic->T.x, conic->T.y));
        if (n1 == 0) return -1000;
        Point2D a = pv_make(conic->P.x / conic->P.w, conic->P.y / conic->P.w);
        double u1 = pv_dot(pv_sub(*x, a), pv_make(conic->T.x, conic->T.y)) / n1;
        if (conic->type == CONIC_ONE_LINE) {
            consider(conic, x, u1, best);
            return 1;
        }
        double n2 = pv_squared_length(pv_make(conic->D.x, conic->D.y));
        if (n2 == 0) return -1001;
        Point2D q = pv_make(conic->Q.x / conic->Q.w, conic->Q.y / conic->Q.w);
        double u2 = pv_dot(pv_sub(*x, q), pv_make(conic->D.x, conic->D.y)) / n2;
        double t1, t2;
        if (!line_pair_parameter(u1, 1, &t1)) return -1002;
        if (!line_pair_parameter(u2, 0, &t2)) return -1003;
        consider(conic, x, t1, best);
        consider(conic, x, t2, best);
        return 1;
    }
    const double px[2] = {conic->P.x, conic->P.y}, tx[2] = {conic->T.x, conic->T.y},
                 qx[2] = {conic->Q.x, conic->Q.y}, xx[2] = {x->x, x->y};
    for (int k = 0; k < 2; ++k) {
        double roots[2];
        int count = solve_quadratic(qx[k] - xx[k] * conic->Q.w, 2 * (tx[k] - xx[k] * conic->T.w),
                                    px[k] - xx[k] * conic->P.w, roots);
        for (int i = 0; i < count; ++i) consider(conic, x, roots[i], best);
    }
    // At the tip of a thin ellipse or hyperbola both coordinates are near
    // their extremes, so a point there a hair off the curve gives neither
    // equation a root: the tip, where the drawing and the border crossings
    // need its parameter, was not on the conic. The chord from P to X meets
    // the conic again near X, and its direction gives t at once: X(t) − P
    // runs along 2T + t·V with V = Q − Q.w·P.
    double dx = x->x - conic->P.x / conic->P.w, dy = x->y - conic->P.y / conic->P.w;
    double vx = conic->Q.x - conic->Q.w * conic->P.x / conic->P.w;
    double vy = conic->Q.y - conic->Q.w * conic->P.y / conic->P.w;
    double across = dx * vy - dy * vx;
    if (across != 0) consider(conic, x, -2 * (dx * conic->T.y - dy * conic->T.x) / across, best);
    // The chord tells nothing next to P, which a conic by its foci has at a
    // tip: P itself stands for it.
    consider(conic, x, 0, best);
    // Q itself has no finite parameter: stand in for it with a far one, taken
    // only when strictly nearer than every finite candidate.
    if (conic->type == CONIC_ELLIPSE || conic->type == CONIC_HYPERBOLA)
        consider(conic, x, CONIC_FAR_PARAMETER, best);
    return 1;
}

int conic_parameter_of_point(const ConicRecord *conic, const Point2D *x, int on_curve, double *t) {
    if (t) *t = 0;
    if (!conic || !x || !t) return -1;
    if (conic->type < CONIC_ELLIPSE || conic->type > CONIC_TWO_LINES) return -2;
    Nearest best;
    int code = nearest_parameter(conic, x, &best);
    if (code != 1) return code;
    if (!best.found) return 0;
    if (on_curve && !(best.squared < ON_CURVE_SQUARED)) return 0;
    *t = best.t;
    return 1;
}

// Polynomials in t by ascending coefficients, at most degree 4 here.
static void poly_multiply(const double *p, int np, const double *q, int nq, double *out) {
    for (int i = 0; i < np + nq - 1; ++i) out[i] = 0;
    for (int i = 0; i < np; ++i)
        for (int j = 0; j < nq; ++j) out[i + j] += p[i] * q[j];
}

int project_point_on_conic(const ConicRecord *conic, const Point2D *x, Point2D *foot, double *t,
                           double *distance) {
    if (foot) foot->x = foot->y = 0;
    if (distance) *distance = 0;
    if (t) *t = 0;
    if (!conic || !x) return -1;
    if (!t) return -2;
    if (conic->type < CONIC_UNDEFINED || conic->type > CONIC_TWO_LINES) return -3;
    if (conic->type == CONIC_UNDEFINED) return 0;
    Nearest best;
    best.found = 0;
    double on_curve_t;
    if (conic_parameter_of_point(conic, x, 1, &on_curve_t) == 1) {
        consider(conic, x, on_curve_t, &best);
    } else if (conic->type >= CONIC_ONE_LINE) {
        if (nearest_parameter(conic, x, &best) != 1) return 0;
    } else {
        // Feet of the normals: (x − X.x·w)(w·x′ − x·w′) + (y − X.y·w)(w·y′ − y·w′) = 0.
        double cx[3] = {conic->P.x, 2 * conic->T.x, conic->Q.x};
        double cy[3] = {conic->P.y, 2 * conic->T.y, conic->Q.y};
        double cw[3] = {conic->P.w, 2 * conic->T.w, conic->Q.w};
        double dx[2] = {cx[1], 2 * cx[2]}, dy[2] = {cy[1], 2 * cy[2]}, dw[2] = {cw[1], 2 * cw[2]};
        double quartic[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k < 2; ++k) {
            const double *c = k ? cy : cx;
            const double *d = k ? dy : dx;
            double target = k ? x->y : x->x;
            double offset[3], term1[4], term2[4], tangent[3], product[5];
            for (int i = 0; i < 3; ++i) offset[i] = c[i] - target * cw[i];
            poly_multiply(cw, 3, d, 2, term1);
            poly_multiply(c, 3, dw, 2, term2);
            // The t³ terms cancel: the tangent numerator has degree 2.
            for (int i = 0; i < 3; ++i) tangent[i] = term1[i] - term2[i];
            poly_multiply(offset, 3, tangent, 3, product);
            for (int i = 0; i < 5; ++i) quartic[i] += product[i];
        }
        double roots[4];
        int count = solve_quartic(quartic[4], quartic[3], quartic[2], quartic[1], quartic[0], roots);
        if (count < 0 || count > 4) count = 0;
        for (int i = 0; i < count; ++i) consider(conic, x, roots[i], &best);
        // The foot at Q (t = ±∞) is no root of the quartic: its leading
        // coefficient vanishes there.
        if (conic->type != CONIC_PARABOLA) consider(conic, x, CONIC_FAR_PARAMETER, &best);
        if (!best.found) return count > 0 ? -4 : 0;
    }
    if (!best.found) return 0;
    *t = best.t;
    if (foot) *foot = best.point;
    if (distance) *distance = sqrt(best.squared);
    return 1;
}

int conic_bilinear_form(const ConicRecord *equation, const HomPoint2D *u, const HomPoint2D *v,
                        double *value) {
    if (value) *value = 0;
    if (!equation || !u || !v || !value) return -1;
    *value = form(equation, *u, *v);
    return 1;
}

int conic_tangent_line_at(const ConicRecord *e, const HomPoint2D *u, double *out) {
    if (out) out[0] = out[1] = out[2] = 0;
    if (!e || !u || !out) return -1;
    out[0] = e->h * u->x + e->b * u->y + e->f * u->w;
    out[1] = -(e->a * u->x + e->h * u->y + e->g * u->w);
    out[2] = e->g * u->x + e->f * u->y + e->c * u->w;
    return 1;
}

int focal_axis_length(const Point2D *f1, const Point2D *f2, const Point2D *x, int sum,
                      double *length) {
    if (length) *length = 0;
    if (!f1 || !f2 || !x || !length) return -1;
    Point2D u = pv_sub(*x, *f1);
    if (pv_equal(*x, *f1)) return 0;
    if (normalize_vector(&u) != 1) return -3;
    double d = pv_distance(*x, *f2);
    Point2D z = sum ? pv_add(*x, pv_scale(u, d)) : pv_sub(*x, pv_scale(u, d));
    *length = pv_distance(*f1, z);
    return 1;
}

// Sine of the angle between two directions below which a construction line is
// treated as parallel to the bisector: the point would lie unusably far away.
static const double NEARLY_PARALLEL = 0.02;

// The conic point for angle: the crossing of the line F1–Z with the
// perpendicular bisector of F2–Z, Z = F1 + L·(cos, sin). 1, -2, -3, or 0 when
// the two lines are (nearly) parallel.
static int focal_point(const Point2D *f1, const Point2D *f2, double length, double angle,
                       Point2D *out) {
    Point2D z;
    if (point_from_polar(&z, f1, length, angle) != 1) return -2;
    Point2D u = pv_sub(z, *f2);
    if (pv_equal(z, *f2) || normalize_vector(&u) != 1) return -3;
    Point2D e = pv_make(cos(angle), sin(angle));
    if (fabs(pv_dot(e, u)) < NEARLY_PARALLEL) return 0;
    Point2D m = pv_scale(pv_add(*f2, z), 0.5);
    Point2D m2 = pv_add(m, pv_make(u.y, -u.x));
    double s, r;
    if (intersect_lines(f1, &z, LINE_TYPE_LINE, &m, &m2, LINE_TYPE_LINE, out, &s, &r) != 1) return 0;
    return 1;
}

int focal_conic_points(Point2D *points, const Point2D *f1, const Point2D *f2, double length) {
    if (!points) return -1;
    zero_points(points);
    if (!f1 || !f2 || !(length > 0)) return -1;
    double base = pv_equal(*f1, *f2) ? 0 : atan2(f2->y - f1->y, f2->x - f1->x);
    const double angles[5] = {0, PI / 6, PI / 3, PI, -PI / 4};
    // Replacements for an angle along an asymptote of a hyperbola (where the
    // construction lines are parallel); angles in the back half never are.
    const double fallbacks[4] = {PI / 2, -PI / 2, 2 * PI / 3, -2 * PI / 3};
    int next_fallback = 0;
    for (int i = 0; i < 5; ++i) {
        int code = focal_point(f1, f2, length, base + angles[i], &points[i]);
        while (code == 0 && i > 0 && next_fallback < 4)
            code = focal_point(f1, f2, length, base + fallbacks[next_fallback++], &points[i]);
        if (code != 1) {
            zero_points(points);
            return code == 0 ? -4 : code;
        }
    }
    return 1;
}

// Five points spread along the conic with foci f1, f2 and axis length 2a =
// length, from its centre: the vertex on f2's side first, as the focal
// construction gives it. That construction puts four of its points within
// (b²/a) of f1, so for a thin ellipse or hyperbola (the third point close
// to the line of the foci) they no longer pinned a conic down and it came
// out undefined. 1, or 0 when the axes leave no such conic.
static int spread_focal_points(Point2D *points, const Point2D *f1, const Point2D *f2,
                               double length, int wanted) {
    double a = 0.5 * length, c = 0.5 * pv_distance(*f1, *f2);
    Point2D u = pv_sub(*f2, *f1);
    if (!(a > 0) || !isfinite(a) || (wanted == CONIC_ELLIPSE) != (a > c) || normalize_vector(&u) != 1)
        return 0;
    double b = sqrt(fabs(a * a - c * c));
    if (!(b > 1e-12 * a)) return 0;
    Point2D v = pv_make(-u.y, u.x), centre = pv_scale(pv_add(*f1, *f2), 0.5);
    for (int i = 0; i < 5; ++i) {
        double along, across;
        if (wanted == CONIC_ELLIPSE) {
            along = a * cos(i * 2 * PI / 5);
            across = b * sin(i * 2 * PI / 5);
        } else {
            // Two points on each side of f2's vertex, the fifth on the other branch.
            static const double steps[5] = {0, 0.8, -0.8, 1.6, 0};
            along = (i == 4 ? -a : a * cosh(steps[i]));
            across = b * sinh(steps[i]);
        }
        points[i] = pv_add(centre, pv_add(pv_scale(u, along), pv_scale(v, across)));
    }
    return 1;
}

// How far X lies off the conic's equation, to first order.
static double off_equation(const ConicRecord *k, const Point2D *x) {
    double gx = 2 * (k->a * x->x + k->h * x->y + k->g), gy = 2 * (k->h * x->x + k->b * x->y + k->f);
    double value = k->a * x->x * x->x + 2 * k->h * x->x * x->y + k->b * x->y * x->y + 2 * k->g * x->x +
                   2 * k->f * x->y + k->c;
    double slope = hypot(gx, gy);
    return slope > 0 ? fabs(value) / slope : INFINITY;
}

// The focal construction's points bunch up near f1 on a thin conic, whose
// equation they then pin down only so far: the point the conic was drawn
// through lay some 1e-7 off it, and the tangent there (the bisector of the
// angle at the point) crossed it twice, up to a millimetre apart, where the
// arc is nearly straight. Beyond this much (relative to the point's
// coordinates) the points spread from the centre are tried as well, and the
// conic that passes nearer the point is kept.
static const double FOCAL_POINT_FIT = 1e-11;

static int conic_by_foci(const Point2D *f1, const Point2D *f2, const Point2D *x, int sum,
                         int wanted, ConicRecord *conic) {
    if (!conic) return -2;
    conic->type = CONIC_UNDEFINED;
    if (!f1 || !f2 || !x) return -1;
    double length;
    if (focal_axis_length(f1, f2, x, sum, &length) != 1) return -3;
    Point2D points[5];
    int code = focal_conic_points(points, f1, f2, length) == 1 ? 1 : -4;
    if (code == 1 && conic_from_five_points(points, conic) != 1) code = -5;
    if (code == 1 && conic->type != wanted) code = -6;
    if (code != 1 && spread_focal_points(points, f1, f2, length, wanted) &&
        conic_from_five_points(points, conic) == 1 && conic->type == wanted)
        code = 1;
    if (code == 1 && off_equation(conic, x) > FOCAL_POINT_FIT * (1 + fabs(x->x) + fabs(x->y))) {
        ConicRecord spread = {};
        if (spread_focal_points(points, f1, f2, length, wanted) && conic_from_five_points(points, &spread) == 1 &&
            spread.type == wanted && off_equation(&spread, x) < off_equation(conic, x))
            *conic = spread;
    }
    if (code != 1) conic->type = CONIC_UNDEFINED;
    return code;
}

int ellipse_from_foci_and_point(const Point2D *f1, const Point2D *f2, const Point2D *x,
                                ConicRecord *conic) {
    return conic_by_foci(f1, f2, x, 1, CONIC_ELLIPSE, conic);
}

int hyperbola_from_foci_and_point(const Point2D *f1, const Point2D *f2, const Point2D *x,
                                  ConicRecord *conic) {
    return conic_by_foci(f1, f2, x, 0, CONIC_HYPERBOLA, conic);
}

int parabola_from_focus_and_vertex(const Point2D *focus, const Point2D *vertex,
                                   ConicRecord *conic) {
    if (!conic) return -2;
    conic->type = CONIC_UNDEFINED;
    if (!focus || !vertex) return -1;
    Point2D u = pv_sub(*focus, *vertex);
    if (pv_equal(*focus, *vertex) || normalize_vector(&u) != 1) return -3;
    Point2D v = pv_sub(pv_scale(*vertex, 2), *focus);
    // The chords 2 and 4 units past the focus, moved out with a parabola
    // wider than a metre: beside a parabola a hundred metres wide they lie so
    // close together that the five points no longer tell it from an ellipse
    // or a hyperbola, and the parabola came out undefined.
    double reach = fmax(1.0, pv_distance(*focus, *vertex) / 100);
    Point2D points[5];
    points[0] = *vertex;
    for (int k = 0; k < 2; ++k) {
        Point2D e = pv_add(*focus, pv_scale(u, (k == 0 ? 2.0 : 4.0) * reach));
        Point2D e2 = pv_add(e, pv_make(u.y, -u.x));
        double radius = pv_distance(e, v), angle1, angle2, s1, s2;
        if (intersect_line_circle(&e, &e2, LINE_TYPE_LINE, focus, radius, &points[1 + 2 * k],
                                  &angle1, &s1, &points[2 + 2 * k], &angle2, &s2) != 2)
            return -4;
    }
    if (conic_from_five_points(points, conic) != 1) {
        conic->type = CONIC_UNDEFINED;
        return -5;
    }
    if (conic->type != CONIC_PARABOLA) {
        conic->type = CONIC_UNDEFINED;
        return -6;
    }
    return 1;
}
