// Conics for the conic tests: one through five points of a parametrised curve,
// and the size of its equation at a point.
#pragma once

#include "core/geometry/conic_record.h"

#include <gtest/gtest.h>
#include <functional>
#include <math.h>

const double PI = 3.141592653589793;

inline ConicRecord conic_through(std::function<Point2D(double)> curve, const double (&at)[5]) {
    Point2D points[5];
    for (int i = 0; i < 5; ++i) points[i] = curve(at[i]);
    ConicRecord conic = {};
    EXPECT_EQ(1, conic_from_five_points(points, &conic));
    return conic;
}

// The equation at a point, relative to the size of the coefficients and of the
// point, so that one bound fits every conic.
inline double residual(const ConicRecord &k, Point2D p) {
    double value = k.a * p.x * p.x + 2 * k.h * p.x * p.y + k.b * p.y * p.y + 2 * k.g * p.x +
                   2 * k.f * p.y + k.c;
    double scale = fabs(k.a) + fabs(k.b) + fabs(k.c) + fabs(k.f) + fabs(k.g) + fabs(k.h);
    return fabs(value) / (scale * (1 + p.x * p.x + p.y * p.y));
}
