// Vectors, distances and straight lines of the plane kernel.
#include "core/geometry/plane_kernel.h"

#include <float.h>
#include <math.h>

#include "core/base/plane_vectors.h"

int sign_with_tolerance(double value) {
    if (value > GEOMETRY_EPSILON) return 1;
    if (value < -GEOMETRY_EPSILON) return -1;
    return 0;
}

int is_point_in_box(const Point2D *point, const Point2D *min_corner, const Point2D *max_corner) {
    if (!point || !min_corner || !max_corner) return -1;
    return point->x >= min_corner->x && point->x <= max_corner->x && point->y >= min_corner->y &&
           point->y <= max_corner->y;
}

int vector_length(const Point2D *vector, double *length) {
    if (!vector || !length) return -1;
    *length = pv_length(*vector);
    return 1;
}

int point_distance(const Point2D *a, const Point2D *b, double *distance) {
    if (!a || !b || !distance) return -1;
    *distance = pv_distance(*a, *b);
    return 1;
}

int squared_point_distance(const Point2D *a, const Point2D *b, double *distance) {
    if (!a || !b || !distance) return -1;
    *distance = pv_squared_length(pv_sub(*a, *b));
    return 1;
}

int compute_slope(const Point2D *p, const Point2D *q, NumberValue *slope) {
    if (!p || !q || !slope) return -1;
    double dx = q->x - p->x;
    double dy = q->y - p->y;
    if (fabs(dx) < GEOMETRY_EPSILON) {
        slope->value = 0;
        if (fabs(dy) < GEOMETRY_EPSILON) return -2;
        return dy > 0 ? -3 : -4;
    }
    double value = dy / dx;
    slope->value = fabs(value) < GEOMETRY_EPSILON ? 0 : value;
    return 1;
}

int is_valid_line_type(LineType type) {
    return type == LINE_TYPE_LINE || type == LINE_TYPE_RAY || type == LINE_TYPE_SEGMENT;
}

// 1 when t lies in the range of the type (every t for a line).
static int parameter_in_range(LineType type, double t) {
    if (type == LINE_TYPE_RAY) return t >= 0;
    if (type == LINE_TYPE_SEGMENT) return t >= 0 && t <= 1;
    return 1;
}

int point_at_line_parameter(double t, LineType type, Point2D *point, const Point2D *p,
                            const Point2D *q) {
    if (point) point->x = point->y = 0;
    if (!point || !p || !q) return -1;
    if (!is_valid_line_type(type)) return -2;
    if (!parameter_in_range(type, t)) return 0;
    if (t == 0) {
        *point = *p;
    } else if (t == 1) {
        *point = *q;
    } else {
        point->x = p->x + t * (q->x - p->x);
        point->y = p->y + t * (q->y - p->y);
    }
    return 1;
}

int snap_line_parameter(LineType type, double *t) {
    if (!t) return -1;
    if (type == LINE_TYPE_SEGMENT && *t > 1 && *t < 1.00000001) *t = 1;
    if ((type == LINE_TYPE_RAY || type == LINE_TYPE_SEGMENT) && *t > -GEOMETRY_EPSILON && *t < 0)
        *t = 0;
    return 1;
}

int project_point_on_line(const Point2D *p, const Point2D *q, LineType type, const Point2D *x,
                          double *t, Point2D *foot, double *distance) {
    if (t) *t = 0;
    if (foot) foot->x = foot->y = 0;
    if (distance) *distance = 0;
    if (!p || !q) return -1;
    if (!is_valid_line_type(type)) return -2;
    if (!x) return -3;
    if (!t) return -4;
    Point2D d = pv_sub(*q, *p);
    double length2 = pv_squared_length(d);
    if (length2 == 0) return -5;
    double param = pv_dot(pv_sub(*x, *p), d) / length2;
    Point2D point;
    if ((type == LINE_TYPE_RAY || type == LINE_TYPE_SEGMENT) && param < 0) {
        param = 0;
        point = *p;
    } else if (type == LINE_TYPE_SEGMENT && param > 1) {
        param = 1;
        point = *q;
    } else {
        point = pv_add(*p, pv_scale(d, param));
    }
    *t = param;
    if (foot) *foot = point;
    if (distance) *distance = pv_distance(*x, point);
    return 1;
}

// How far the cross product of two directions may be off by the rounding of
// the points they are the differences of: each point is rounded where it
// lies, so far from the origin and with long lines the cross product of two
// parallels (a parallel drawn through a far point, a translated line) is well
// above 1e-8, and they would meet billions of units away. Beside the origin
// the bound is far below 1e-8 and changes nothing.
static double direction_rounding(const Point2D *p, const Point2D *q, Point2D d1, const Point2D *r,
                                 const Point2D *s, Point2D d2) {
    double reach1 = fabs(p->x) + fabs(p->y) + fabs(q->x) + fabs(q->y);
    double reach2 = fabs(r->x) + fabs(r->y) + fabs(s->x) + fabs(s->y);
    return 4 * DBL_EPSILON * (pv_length(d1) * reach2 + pv_length(d2) * reach1);
}

int intersect_lines(const Point2D *p, const Point2D *q, LineType type1, const Point2D *r,
                    const Point2D *s, LineType type2, Point2D *point, double *t, double *u) {
    if (point) point->x = point->y = 0;
    if (t) *t = 0;
    if (u) *u = 0;
    if (!p || !q) return -1;
    if (!r || !s) return -2;
    if (!point || !t || !u) return -3;
    if (!is_valid_line_type(type1)) return -4;
    if (!is_valid_line_type(type2)) return -5;
    if (p->x == q->x && p->y == q->y) return -6;
    if (r->x == s->x && r->y == s->y) return -7;
    Point2D d1 = pv_sub(*q, *p);
    Point2D d2 = pv_sub(*s, *r);
    Point2D w = pv_sub(*r, *p);
    double h = pv_cross(d2, d1);
    if (fabs(h) <= GEOMETRY_EPSILON || fabs(h) <= direction_rounding(p, q, d1, r, s, d2)) return 0;
    double first = pv_cross(d2, w) / h;
    snap_line_parameter(type1, &first);
    if (!parameter_in_range(type1, first)) return 0;
    double second = pv_cross(w, d1) / pv_cross(d1, d2);
    snap_line_parameter(type2, &second);
    if (!parameter_in_range(type2, second)) return 0;
    *t = first;
    *u = second;
    point->x = p->x + first * d1.x;
    point->y = p->y + first * d1.y;
    return 1;
}
