// Inline vector arithmetic shared by the plane kernel's sources (not a public
// interface: the kernel's callers use plane_kernel.h).
#pragma once

#include <math.h>

#include "core/base/geometry_types.h"

static inline Point2D pv_make(double x, double y) {
    Point2D p;
    p.x = x;
    p.y = y;
    return p;
}
static inline Point2D pv_add(Point2D a, Point2D b) { return pv_make(a.x + b.x, a.y + b.y); }
static inline Point2D pv_sub(Point2D a, Point2D b) { return pv_make(a.x - b.x, a.y - b.y); }
static inline Point2D pv_scale(Point2D a, double k) { return pv_make(a.x * k, a.y * k); }
static inline double pv_dot(Point2D a, Point2D b) { return a.x * b.x + a.y * b.y; }
// a × b: positive when b lies counter-clockwise of a.
static inline double pv_cross(Point2D a, Point2D b) { return a.x * b.y - a.y * b.x; }
static inline double pv_squared_length(Point2D a) { return a.x * a.x + a.y * a.y; }
// Outside this range of lengths the sum of the squares overflows (beyond
// about 1e154) or loses its digits among the subnormal numbers: the length is
// then taken the slow, scaled way, or a long vector would measure infinity
// and divide down to the null vector.
static inline double pv_length(Point2D a) {
    double length = sqrt(a.x * a.x + a.y * a.y);
    if (length < 1e150 && length > 1e-150) return length;
    return hypot(a.x, a.y);
}
static inline double pv_distance(Point2D a, Point2D b) { return pv_length(pv_sub(a, b)); }
static inline int pv_equal(Point2D a, Point2D b) { return a.x == b.x && a.y == b.y; }
