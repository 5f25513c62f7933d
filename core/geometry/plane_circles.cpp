// Circles, arcs and angles of the plane kernel.
#include "core/geometry/plane_circles.h"

#include <float.h>
#include <math.h>

#include "core/geometry/plane_kernel.h"
#include "core/base/plane_vectors.h"

static const double PI = 3.141592653589793;
static const double TWO_PI = 6.283185307179586;
// Relative shortfall of a tangency that rounding alone can leave.
static const double TOUCH_TOLERANCE = 1e-12;

double reduce_angle(double angle) {
    if (!isfinite(angle)) return angle;
    if (angle < 0 || angle >= TWO_PI) {
        angle = fmod(angle, TWO_PI);  // exact, unlike a division by turns
        if (angle < 0) angle += TWO_PI;
        if (angle >= TWO_PI) angle -= TWO_PI;  // a tiny negative rounds up to 2π
    }
    return angle;
}

// The angular range [lo, hi] of an arc, shifted by whole turns so that
// 0 ≤ lo < 2π.
static void arc_range(double start, double sweep, double *lo, double *hi) {
    *lo = sweep >= 0 ? start : start + sweep;
    *hi = sweep >= 0 ? start + sweep : start;
    if (!isfinite(*lo)) return;
    if (fabs(*lo) > 1e6) {
        double turns = floor(*lo / TWO_PI) * TWO_PI;
        *lo -= turns;
        *hi -= turns;
    }
    while (*lo < 0) {
        *lo += TWO_PI;
        *hi += TWO_PI;
    }
    while (*lo >= TWO_PI) {
        *lo -= TWO_PI;
        *hi -= TWO_PI;
    }
}

double acos_clamped(double x) {
    if (x > 1) x = 1;
    if (x < -1) x = -1;
    return acos(x);
}

int compute_oriented_angle(const Point2D *a, double *angle, const Point2D *o, const Point2D *b) {
    if (angle) *angle = 0;
    if (!a || !angle || !o || !b) return -1;
    Point2D oa = pv_sub(*a, *o);
    Point2D ob = pv_sub(*b, *o);
    double la = pv_length(oa), lb = pv_length(ob);
    if (la < GEOMETRY_EPSILON || lb < GEOMETRY_EPSILON) return 0;
    double value = acos_clamped(pv_dot(oa, ob) / (la * lb));
    if (pv_cross(oa, ob) < 0) value = TWO_PI - value;
    if (value >= TWO_PI) value = 0;  // a zero angle seen from the negative side
    *angle = value;
    return 1;
}

int compute_angle_bisector_direction(const Point2D *a, const Point2D *b, const Point2D *o,
                                     Point2D *direction) {
    if (direction) direction->x = direction->y = 0;
    if (!a || !b || !o || !direction) return -1;
    Point2D oa = pv_sub(*a, *o);
    Point2D ob = pv_sub(*b, *o);
    double la = pv_length(oa), lb = pv_length(ob);
    if (la < GEOMETRY_EPSILON || lb < GEOMETRY_EPSILON) return 0;
    Point2D ua = pv_scale(oa, 1 / la);
    Point2D sum = pv_add(ua, pv_scale(ob, 1 / lb));
    double length = pv_length(sum);
    if (length < GEOMETRY_EPSILON) {
        *direction = pv_make(-ua.y, ua.x);
    } else {
        *direction = pv_scale(sum, 1 / length);
    }
    return 1;
}

int project_point_on_circle(const Point2D *x, double *distance, double r, const Point2D *centre,
                            Point2D *foot, double *angle) {
    if (distance) *distance = 0;
    if (foot) foot->x = foot->y = 0;
    if (angle) *angle = 0;
    if (!centre || r <= 0) return -1;
    if (!x) return -2;
    if (!angle) return -3;
    Point2D d = pv_sub(*x, *centre);
    if (d.x == 0 && d.y == 0) return 0;
    double value = acos_clamped(d.x / pv_length(d));
    if (d.y < 0) value = TWO_PI - value;
    if (value >= TWO_PI) value = 0;
    *angle = value;
    if (foot || distance) {
        Point2D point = pv_make(centre->x + r * cos(value), centre->y + r * sin(value));
        if (foot) *foot = point;
        if (distance) *distance = pv_distance(*x, point);
    }
    return 1;
}

int intersect_circles(const Point2D *c1, double r1, const Point2D *c2, double r2, Point2D *point1,
                      double *angle1_on_1, double *angle1_on_2, Point2D *point2,
                      double *angle2_on_1, double *angle2_on_2) {
    if (point1) point1->x = point1->y = 0;
    if (point2) point2->x = point2->y = 0;
    if (angle1_on_1) *angle1_on_1 = 0;
    if (angle1_on_2) *angle1_on_2 = 0;
    if (angle2_on_1) *angle2_on_1 = 0;
    if (angle2_on_2) *angle2_on_2 = 0;
    if (!c1 || r1 <= 0) return -1;
    if (!c2 || r2 <= 0) return -2;
    if (!point1 || !angle1_on_1 || !angle1_on_2) return -3;
    if (!point2 || !angle2_on_1 || !angle2_on_2) return -4;
    Point2D between = pv_sub(*c2, *c1);
    double d = pv_length(between);
    if (d - GEOMETRY_EPSILON > r1 + r2 || d <= GEOMETRY_EPSILON) return 0;
    double c = ((r1 + r2) * (r1 - r2) - d * d) / (2 * d * r2);
    // Touching circles whose radii or distance round either way: the same
    // rounding as for a tangent line is the touching point. Rounded inwards
    // they split into two crossings some 1e-8 of a radius apart, which on a
    // large figure lie too far apart for the point they touch at to absorb
    // both, and the second showed as a stray point beside it.
    if (c < -1 + TOUCH_TOLERANCE && c >= -1 - TOUCH_TOLERANCE) c = -1;
    if (c > 1 - TOUCH_TOLERANCE && c <= 1 + TOUCH_TOLERANCE) c = 1;
    if (c < -1 || c > 1) return 0;
    double direction = acos_clamped(between.x / d);
    if (c1->y > c2->y) direction = TWO_PI - direction;
    // Angles of the points on circle 2, measured from the direction C1→C2.
    double angles[2];
    int count;
    if (c == 1 || c == -1) {
        angles[0] = c == 1 ? direction : direction + PI;
        count = 1;
    } else {
        double spread = acos(c);
        angles[0] = direction + spread;
        angles[1] = direction - spread + TWO_PI;
        count = 2;
    }
    Point2D *points[2] = {point1, point2};
    double *on_first[2] = {angle1_on_1, angle2_on_1};
    double *on_second[2] = {angle1_on_2, angle2_on_2};
    for (int k = 0; k < count; ++k) {
        double angle = angles[k];
        while (angle >= TWO_PI) angle -= TWO_PI;
        Point2D point = pv_make(c2->x + r2 * cos(angle), c2->y + r2 * sin(angle));
        double angle_on_first;
        if (project_point_on_circle(&point, 0, r1, c1, 0, &angle_on_first) != 1) {
            point1->x = point1->y = point2->x = point2->y = 0;
            *angle1_on_1 = *angle1_on_2 = *angle2_on_1 = *angle2_on_2 = 0;
            return k == 0 ? -5 : -6;
        }
        *points[k] = point;
        *on_first[k] = angle_on_first;
        *on_second[k] = angle;
    }
    return count;
}

int intersect_line_circle(const Point2D *p, const Point2D *q, LineType type, const Point2D *c,
                          double r, Point2D *point1, double *angle1, double *t1, Point2D *point2,
                          double *angle2, double *t2) {
    if (point1) point1->x = point1->y = 0;
    if (point2) point2->x = point2->y = 0;
    if (angle1) *angle1 = 0;
    if (angle2) *angle2 = 0;
    if (t1) *t1 = 0;
    if (t2) *t2 = 0;
    if (!c || r <= 0) return -1;
    if (!p || !q) return -2;
    if (!point1 || !angle1 || !t1) return -3;
    if (!point2 || !angle2 || !t2) return -4;
    Point2D d = pv_sub(*q, *p);
    double f = pv_squared_length(d);
    if (f == 0) return -5;
    Point2D w = pv_sub(*c, *p);
    double h = pv_cross(d, w);
    double disc = r * r * f - h * h;
    // A tangent line misses the circle by rounding alone when the radius or
    // the cross product rounds the other way (a tangent through grid points
    // met its circle about one time in four): a shortfall of that size is the
    // touching point, and so is an excess of that size, which split the
    // touching point in two. A line missing by more than rounding still misses.
    if (fabs(disc) <= TOUCH_TOLERANCE * r * r * f) disc = 0;
    if (disc < 0) return 0;
    double g = pv_dot(d, w);
    double roots[2];
    int root_count;
    if (disc == 0) {
        roots[0] = g / f;
        root_count = 1;
    } else {
        double s = sqrt(disc);
        roots[0] = (g - s) / f;
        roots[1] = (g + s) / f;
        root_count = 2;
    }
    // Segments keep the roots within [0, 1]; rays those from 0 on.
    double kept[2];
    int count = 0;
    for (int k = 0; k < root_count; ++k) {
        double t = roots[k];
        if (type == LINE_TYPE_SEGMENT && (t < 0 || t > 1)) continue;
        if (type == LINE_TYPE_RAY && t < 0) continue;
        kept[count++] = t;
    }
    if (count == 0) return 0;
    Point2D *points[2] = {point1, point2};
    double *angles[2] = {angle1, angle2};
    double *params[2] = {t1, t2};
    for (int k = 0; k < count; ++k) {
        Point2D point = pv_add(*p, pv_scale(d, kept[k]));
        double angle;
        if (project_point_on_circle(&point, 0, r, c, 0, &angle) != 1) {
            point1->x = point1->y = point2->x = point2->y = 0;
            *angle1 = *angle2 = *t1 = *t2 = 0;
            return k == 0 ? -6 : -7;
        }
        *points[k] = point;
        *angles[k] = angle;
        *params[k] = kept[k];
    }
    return count;
}

// Two of the three points apart by no more than the rounding of their
// coordinates: one point found again by another construction (a point put
// on a circle at the point that defines it) lands a few units of the last
// place away, and the chord between them has no direction of its own, so
// the circle would depend on the rounding alone.
static int meet_up_to_rounding(const Point2D *p, const Point2D *q, const Point2D *a,
                               const Point2D *b, const Point2D *c) {
    double reach = fabs(a->x) + fabs(a->y) + fabs(b->x) + fabs(b->y) + fabs(c->x) + fabs(c->y);
    return fabs(p->x - q->x) + fabs(p->y - q->y) <= 8 * DBL_EPSILON * reach;
}

int circle_through_three_points(const Point2D *a, const Point2D *b, const Point2D *c,
                                Point2D *centre, double *radius, double *start, double *sweep) {
    if (centre) centre->x = centre->y = 0;
    if (radius) *radius = 0;
    if (start) *start = 0;
    if (sweep) *sweep = 0;
    if (!a || !b || !c || !centre || !radius) return -1;
    if (pv_equal(*a, *b) || meet_up_to_rounding(a, b, a, b, c)) return -2;
    if (pv_equal(*a, *c) || meet_up_to_rounding(a, c, a, b, c)) return -3;
    Point2D ab = pv_sub(*b, *a);
    Point2D ac = pv_sub(*c, *a);
    Point2D m1 = pv_scale(pv_add(*a, *b), 0.5);
    Point2D m2 = pv_scale(pv_add(*a, *c), 0.5);
    Point2D n1 = pv_add(m1, pv_scale(pv_make(-ab.y, ab.x), 1 / pv_length(ab)));
    Point2D n2 = pv_add(m2, pv_scale(pv_make(-ac.y, ac.x), 1 / pv_length(ac)));
    Point2D found;
    double t, s;
    int code = intersect_lines(&m1, &n1, LINE_TYPE_LINE, &m2, &n2, LINE_TYPE_LINE, &found, &t, &s);
    if (code < 0) return -4;
    if (code == 0) return -5;
    double r = pv_distance(found, *a);
    int result = 1;
    double start_angle = 0, sweep_angle = 0;
    if (start || sweep) {
        if (project_point_on_circle(a, 0, r, &found, 0, &start_angle) != 1) {
            result = -7;
        } else if (sweep) {
            double angle_b, angle_c;
            if (project_point_on_circle(b, 0, r, &found, 0, &angle_b) != 1) {
                result = -8;
            } else if (project_point_on_circle(c, 0, r, &found, 0, &angle_c) != 1) {
                result = -9;
            } else {
                double u = angle_b - start_angle;
                double v = angle_c - start_angle;
                while (u < 0) u += TWO_PI;
                while (v < 0) v += TWO_PI;
                sweep_angle = v >= u ? v : v - TWO_PI;
                // A and C at one angle about the centre are one point of the
                // circle: a whole turn is no arc (the clip would read it as
                // nothing while the circle lies wholly in view).
                if (fabs(sweep_angle) >= TWO_PI) result = -3;
            }
        }
    }
    if (result != 1) return result;
    *centre = found;
    *radius = r;
    if (start) *start = start_angle;
    if (sweep) *sweep = sweep_angle;
    return 1;
}

int project_point_on_arc(const Point2D *x, double *distance, double start, double sweep,
                         const Point2D *e0, Point2D *foot, double *angle, const Point2D *e1) {
    if (!x || !e0 || !e1) return -1;
    if (!angle) return -2;
    double lo, hi;
    arc_range(start, sweep, &lo, &hi);
    double a = *angle;
    double on_arc = 0;
    int inside = 0;
    if (lo <= a && a <= hi) {
        on_arc = a;
        inside = 1;
    } else if (lo <= a + TWO_PI && a + TWO_PI <= hi) {
        on_arc = a + TWO_PI;
        inside = 1;
    }
    if (inside) {
        if (sweep > 0) {
            *angle = (on_arc - lo) / (hi - lo);
        } else if (sweep < 0) {
            *angle = (on_arc - hi) / (lo - hi);
        } else {
            *angle = 0;
        }
        return 1;
    }
    double to_start = pv_distance(*x, *e0);
    double to_end = pv_distance(*x, *e1);
    const Point2D *end = to_end >= to_start ? e0 : e1;
    *angle = to_end >= to_start ? 0 : 1;
    if (foot) *foot = *end;
    if (distance) *distance = to_end >= to_start ? to_start : to_end;
    return 1;
}

int is_angle_on_arc(double start, double sweep, double angle) {
    double lo, hi;
    arc_range(start, sweep, &lo, &hi);
    double a = reduce_angle(angle);
    return (lo <= a && a <= hi) || (lo <= a + TWO_PI && a + TWO_PI <= hi);
}

int point_quadrant(const Point2D *c, const Point2D *x) {
    if (!c || !x) return 0;
    if (x->x >= c->x) return x->y >= c->y ? 1 : 2;
    return x->y >= c->y ? 4 : 8;
}

int compute_circle_circumference(double r, double *circumference) {
    if (!circumference) return -1;
    *circumference = r <= 0 ? 0 : TWO_PI * r;
    return 1;
}

int compute_disc_area(double r, double *area) {
    if (!area) return -1;
    *area = r <= 0 ? 0 : PI * r * r;
    return 1;
}

int compute_arc_length(double r, double angle, NumberValue *length) {
    if (!length) return -1;
    length->value = fabs(r * angle);
    return 1;
}
