// Circles, arcs and angles of the plane kernel: polar points, oriented angles,
// bisectors, projections on circles and arcs, circle-circle and line-circle
// intersections, the circle through three points and circle measures.
// An arc is given by its start angle, its signed sweep (counter-clockwise when
// positive) and its end points E0 (at the start) and E1 (at the end); angles
// are radians in [0, 2π) where the kernel computes them.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/number_value.h"

#include <math.h>

// acos of x clamped to [−1, 1].
double acos_clamped(double x);
// C + r·(cos, sin) of the angle, or C when r ≤ 0; -1 when C or the output is
// missing. Inline: every point on a circle of a dragged construction asks it.
inline int point_from_polar(Point2D *point, const Point2D *centre, double r, double angle) {
    if (!point) return -1;
    if (!centre) {
        point->x = point->y = 0;
        return -1;
    }
    if (r <= 0) {
        *point = *centre;
        return 1;
    }
    point->x = centre->x + r * cos(angle);
    point->y = centre->y + r * sin(angle);
    return 1;
}
// The angle brought into [0, 2π) by whole turns, exactly at any size (an angle
// read from a file may be huge); a value that is not finite comes back as is.
double reduce_angle(double angle);
// Counter-clockwise angle at O from ray OA to ray OB; 0 when a side is shorter
// than 1e-8; -1 missing; the output is zeroed on failure.
int compute_oriented_angle(const Point2D *a, double *angle, const Point2D *o, const Point2D *b);
// Unit bisector at O of the rays OA and OB (OA turned by +90° when they are
// opposite); 0 when a side is shorter than 1e-8; -1 missing.
int compute_angle_bisector_direction(const Point2D *a, const Point2D *b, const Point2D *o,
                                     Point2D *direction);
// Angle of X about C, with the optional foot on the circle and distance to it.
// 0 when X is exactly C; -1 C missing or r ≤ 0, -2 X missing, -3 no angle output.
int project_point_on_circle(const Point2D *x, double *distance, double r, const Point2D *centre,
                            Point2D *foot, double *angle);
// Intersections of two circles: for each point the point, its angle on circle 1
// and its angle on circle 2. 2 points (the first left of the line C1→C2), 1 when
// they touch exactly, 0 none (concentric circles never meet). -1 C1 missing or
// r1 ≤ 0, -2 the same for circle 2, -3/-4 an output of the first/second point
// missing, -5/-6 a failed angle on circle 1. All outputs are zeroed first.
int intersect_circles(const Point2D *c1, double r1, const Point2D *c2, double r2, Point2D *point1,
                      double *angle1_on_1, double *angle1_on_2, Point2D *point2,
                      double *angle2_on_1, double *angle2_on_2);
// Intersections of the line P→Q (type line, ray or segment) with a circle: for
// each point the point, its angle on the circle and its line parameter, in
// increasing parameter. 1 (second outputs zeroed) or 2; 0 none. -1 C missing or
// r ≤ 0, -2 P/Q missing, -3/-4 an output missing, -5 P = Q, -6/-7 failed angles.
int intersect_line_circle(const Point2D *p, const Point2D *q, LineType type, const Point2D *c,
                          double r, Point2D *point1, double *angle1, double *t1, Point2D *point2,
                          double *angle2, double *t2);
// Centre and radius of the circle through A, B and C, and optionally the start
// angle (of A) and the sweep of the arc from A through B to C (negative when it
// runs clockwise). -1 missing, -2 A = B, -3 A = C (each also when the two meet
// up to the rounding of the coordinates; -3 too when the sweep would be a
// whole turn), -4 failed intersection, -5 collinear points, -7 to -9 failed
// angles. Outputs zeroed on failure.
int circle_through_three_points(const Point2D *a, const Point2D *b, const Point2D *c,
                                Point2D *centre, double *radius, double *start, double *sweep);
// With angle holding X's angle about the centre: when it lies on the arc the
// angle becomes the fraction of the sweep from the start (foot and distance are
// left to the circle projection); otherwise the nearer end (E0 on a tie) gives
// fraction 0 or 1 and the optional foot and distance. -1 X/E0/E1 missing,
// -2 angle missing.
int project_point_on_arc(const Point2D *x, double *distance, double start, double sweep,
                         const Point2D *e0, Point2D *foot, double *angle, const Point2D *e1);
int is_angle_on_arc(double start, double sweep, double angle);
// 1 X right-above C (both ≥), 2 right-below, 4 left-above, 8 left-below; 0 missing.
int point_quadrant(const Point2D *c, const Point2D *x);
int compute_circle_circumference(double r, double *circumference);
int compute_disc_area(double r, double *area);
// |r·angle| into the number's value (no other field is touched).
int compute_arc_length(double r, double angle, NumberValue *length);
