// The plane kernel: vectors, distances, and the points, projections and
// intersections of lines, rays and segments, on which every plane object kind
// computes. Closed outlines are in plane_outline.h, circles and arcs in
// plane_circles.h, clipping against a view box in plane_clipping.h.
// Every function is stateless and never allocates. Results: 1 success, 0 no
// result (parallel, outside the range, degenerate), negative codes for missing
// or invalid arguments as listed; callers test the codes.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/number_value.h"

#include <math.h>

// -1, 0 or 1, with a dead band of GEOMETRY_EPSILON around 0.
int sign_with_tolerance(double value);

// Points and vectors.
// 1 when the point lies in the closed box given by its two corners; -1 missing.
int is_point_in_box(const Point2D *point, const Point2D *min_corner, const Point2D *max_corner);
int vector_length(const Point2D *vector, double *length);
// 0 and the vector unchanged when its length is exactly 0 or not finite.
// Inline: the evaluators of a dragged construction ask it of most objects.
inline int normalize_vector(Point2D *vector) {
    if (!vector) return -1;
    double length = sqrt(vector->x * vector->x + vector->y * vector->y);
    // Squares that overflow or sink below the normal numbers would give a
    // long direction the length infinity (and the null vector as its unit)
    // or a short one a length without its digits.
    if (!(length < 1e150 && length > 1e-150)) length = hypot(vector->x, vector->y);
    if (length == 0 || !isfinite(length)) return 0;
    vector->x /= length;
    vector->y /= length;
    return 1;
}
int point_distance(const Point2D *a, const Point2D *b, double *distance);
int squared_point_distance(const Point2D *a, const Point2D *b, double *distance);
// dy/dx of P→Q into the number's value (no other field is touched). A vertical
// direction writes 0 and answers -3 going up, -4 going down, -2 for P = Q.
int compute_slope(const Point2D *p, const Point2D *q, NumberValue *slope);

// Lines, rays and segments: the point at parameter t is P + t·(Q − P).
int is_valid_line_type(LineType type);
// 0 outside the type's range, -1 missing, -2 invalid type; output zeroed then.
int point_at_line_parameter(double t, LineType type, Point2D *point, const Point2D *p,
                            const Point2D *q);
// Snaps a ray's or segment's t within 1e-8 below 0 to 0, a segment's t within
// 1e-8 above 1 to 1. -1 when t is missing.
int snap_line_parameter(LineType type, double *t);
// Nearest point of the line, ray or segment to X (parameter clamped to the
// type's range). foot and distance are optional. -1 P or Q missing, -2 invalid
// type, -3 X missing, -4 no t output, -5 P and Q exactly equal.
int project_point_on_line(const Point2D *p, const Point2D *q, LineType type, const Point2D *x,
                          double *t, Point2D *foot, double *distance);
// Intersection of P→Q (type1) with R→S (type2): point, parameter t on P→Q and
// s on R→S, snapped to the ends of rays and segments. 0 when parallel (the
// unnormalised cross product of the directions is at most 1e-8) or outside a
// range. Codes: -1 P/Q missing, -2 R/S missing, -3 an output missing, -4 invalid
// type1, -5 invalid type2, -6 P = Q, -7 R = S. Outputs read 0 after any failure.
int intersect_lines(const Point2D *p, const Point2D *q, LineType type1, const Point2D *r,
                    const Point2D *s, LineType type2, Point2D *point, double *t, double *u);
