// Transformations of Point2D arrays in place: shifts, rotations, dilations and
// the central and axial symmetries through which every transformed object
// computes its image, and with which the pointer engine drags objects.
// n ≤ 0 leaves an array unchanged; the identity cases (null vector, equal
// points, angle 0, factor 1) return without touching it. Results: 1, or -1 for
// a missing argument.
#pragma once

#include "core/base/geometry_types.h"

// p ← p + vector.
int offset_points(int n, const Point2D *vector, Point2D *points);
// p ← p + (Q − P).
int translate_points(const Point2D *q, const Point2D *p, int n, Point2D *points);
// The two rotations each keep the cosine and sine of their last angle
// (process-wide, GUI thread only), since the same angle usually comes many
// times in a row.
int rotate_vector2d(Point2D *vector, double angle);
// p ← C + rotation of (p − C) by the angle (radians, counter-clockwise).
int rotate_points(int n, Point2D *points, const Point2D *centre, double angle);
// p ← C + k·(p − C).
int dilate_points(double k, int n, const Point2D *centre, Point2D *points);
// p ← 2C − p.
int reflect_points_in_point(const Point2D *centre, int n, Point2D *points);
// p ← its mirror image in the line AB; 0 (nothing changed) when A = B.
int reflect_points_in_line(Point2D *points, const Point2D *a, const Point2D *b, int n);
