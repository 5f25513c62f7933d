// Clipping of lines, rays, segments, circles and arcs against a view box given
// by its minimum and maximum corners: the drawing and rectangle tests of the
// straight and circular object kinds.
#pragma once

#include "core/base/geometry_types.h"

enum { PLANE_CLIP_CAPACITY = 10 };

// What of a line or circle lies in a box, laid out like the head of the drawing
// shape record (count, points, params) so that the drawing code can copy it as
// it stands. For lines: one or two points with their line parameters. For
// circles and arcs: visible pieces as start/end pairs running counter-clockwise,
// with their angles; count -1 means the whole circle is visible.
struct PlaneClip {
    int count;
    Point2D points[PLANE_CLIP_CAPACITY];
    double params[PLANE_CLIP_CAPACITY];
};

// The visible part of P→Q of the given type: count 1 or 2 (smallest and largest
// parameter) in the optional clip. 1 visible, 0 not; -1 P/Q missing, -2 invalid
// type, -3 a corner missing, -5 P = Q.
// Through points far beyond the box (see is_far_from_box) the crossings are
// found on the line through P and Q itself, so the visible part lies where
// the line runs; its parameters may then round to one number.
int clip_line_to_box(const Point2D *p, const Point2D *q, LineType type, const Point2D *min_corner,
                     const Point2D *max_corner, PlaneClip *clip);
// 1 when the point lies so far from the box (a million times its width and
// height) that a unit in the last place of its coordinates comes near the
// box's size, and sums that start from it lose the box.
int is_far_from_box(const Point2D *point, const Point2D *min_corner, const Point2D *max_corner);
// The signed distance from X to the line P→Q (positive to the right of it),
// exact to rounding near X however far out P and Q lie. 1, or 0 when P = Q,
// an argument is missing or the distance is not a finite number.
int line_side_distance(const Point2D *p, const Point2D *q, const Point2D *x, double *out_distance);
// 1 when the circle's outline meets the box (with a clip: filled as by
// clip_circle_to_box); 0 not (the box inside the disc does not count); -1 C
// missing or r ≤ 0, -2 a corner missing.
int test_circle_meets_box(const Point2D *c, double r, const Point2D *min_corner,
                          const Point2D *max_corner, PlaneClip *clip);
// The visible arcs of the circle (at most 4 pieces). 1 visible, 0 not; -1
// missing or r ≤ 0, -3 more than 8 crossings paired, -4 crossings that do not
// pair up.
int clip_circle_to_box(const Point2D *c, double r, const Point2D *min_corner,
                       const Point2D *max_corner, PlaneClip *clip);
// Restricts the clip of an arc's full circle to the arc (start angle, signed
// sweep, end points E0 and E1); the angles come out in [0, 2π). 1 (count may
// then be 0), 0 when nothing of the circle was visible, -1 missing or a clip
// that is not a circle's, -2/-3 more than 10 values.
int clip_arc_to_box(PlaneClip *clip, double start, double sweep, const Point2D *e0,
                    const Point2D *e1);
