// Polygons for the tessellation tests: random simple polygons from a seeded
// generator, and whether a point lies in a counter-clockwise triangle.
#pragma once

#include "core/geometry/plane_kernel.h"

#include <algorithm>
#include <random>
#include <vector>

// Whether the open segments a-b and c-d cross away from a-b's ends.
inline bool segments_cross(Point2D a, Point2D b, Point2D c, Point2D d) {
    Point2D point;
    double t, s;
    return intersect_lines(&a, &b, LINE_TYPE_SEGMENT, &c, &d, LINE_TYPE_SEGMENT, &point, &t, &s) == 1 &&
           t > 1e-9 && t < 1 - 1e-9;
}

// A random simple polygon: random points untangled by reversing the path
// between crossing edges until none cross.
inline std::vector<Point2D> random_simple_polygon(std::mt19937 &rng, int n) {
    std::uniform_real_distribution<double> coordinate(0, 10);
    std::vector<Point2D> v(n);
    for (Point2D &p : v) p = {coordinate(rng), coordinate(rng)};
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < n && !changed; ++i)
            for (int j = i + 2; j < n && !changed; ++j) {
                if (i == 0 && j == n - 1) continue;
                if (segments_cross(v[i], v[i + 1], v[j], v[(j + 1) % n])) {
                    std::reverse(v.begin() + i + 1, v.begin() + j + 1);
                    changed = true;
                }
            }
    }
    return v;
}

// Whether p lies in the triangle of three counter-clockwise corners (its
// edges included).
template <typename Triangle>
bool in_triangle(const Triangle &t, Point2D p) {
    for (int i = 0; i < 3; ++i) {
        Point2D a = t.corner[i], b = t.corner[(i + 1) % 3];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
}
