// Meeting test, visible intervals and polyline of a conic in a rectangle. The
// polyline follows each interval by rational quadratic arcs between tangent
// lines, halved until each piece is flat within the tolerance.
#include "core/geometry/conic_clipping.h"

#include <math.h>

#include "core/geometry/conic_intersections.h"
#include "core/geometry/plane_kernel.h"
#include "core/base/plane_vectors.h"
#include "core/base/core_memory.h"

// A tangent whose weight is below this in magnitude points at infinity, so no crossing direction
// can be formed from it and conic_rect_crossings gives up with -4.
static const double WEIGHT_EPSILON = 1e-20;
static const double PI = 3.141592653589793;
// A unit-tangent component within this of zero means the curve runs along the side at the
// crossing, which is then classed as a touch rather than an enter or a leave.
static const double STATE_EPSILON = 1e-8;
// write_whole_curve pairs this parameter with 0 in both orders, so the two intervals (−100 → 0)
// and (0 → −100) together cover every parameter; parameter_inside treats the second as one that
// wraps.
static const double WHOLE_CURVE_PARAMETER = -100;
// Recursion depth given both to sample_conic_arc, for each interval, and to subdivide_conic_arc,
// for each arc it hands on.
static const int SAMPLE_DEPTH = 15;
// Four sides times at most two crossings per side from intersect_line_conic; the collecting loop
// drops any beyond this.
static const int CROSSING_CAPACITY = 8;
// The farthest a control point may lie from its chord, in tolerances, for
// the chord to stand for its arc.
static const double ARC_HEIGHT_TOLERANCES = 4;

// ENTER and LEAVE come from the tangent direction (increasing parameter) against the side. The
// TOUCH states mark a tangent parallel to the side, split by whether an ellipse lies on the box's
// side of it.
enum CrossingState { STATE_ENTER = 1, STATE_LEAVE = 2, STATE_TOUCH_INSIDE = 3, STATE_TOUCH_OUTSIDE = 4 };

// One crossing of the conic with a side, with its conic parameter t, its unit tangent (tx, ty) and
// its parameter along the side.
struct BorderCrossing {
    int side;  // 0 bottom, 1 right, 2 top, 3 left
    int state;
    Point2D point;
    double tx, ty;
    double t;
    double side_parameter;
};

static int sign_of(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The corners in the order (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax);
// side i runs from corner i to corner i + 1.
static void rect_corners(const Point2D *lo, const Point2D *hi, Point2D *corners) {
    corners[0] = *lo;
    corners[1] = pv_make(hi->x, lo->y);
    corners[2] = *hi;
    corners[3] = pv_make(lo->x, hi->y);
}

// The count is set only when both points exist; on -8 or -9 the caller resets it to 0.
static int write_whole_curve(const ConicRecord *conic, DrawShape *shape) {
    Point2D far_point, start;
    if (conic_point_at_parameter(conic, &far_point, WHOLE_CURVE_PARAMETER) != 1) return -8;
    if (conic_point_at_parameter(conic, &start, 0) != 1) return -9;
    shape->points[0] = far_point;
    shape->params[0] = WHOLE_CURVE_PARAMETER;
    shape->points[1] = start;
    shape->params[1] = 0;
    shape->points[2] = start;
    shape->params[2] = 0;
    shape->points[3] = far_point;
    shape->params[3] = WHOLE_CURVE_PARAMETER;
    shape->count = 4;
    return 1;
}

// One line of a line conic: 1 when it meets the rectangle, entries appended
// for a visible piece of non-zero length.
static int clip_conic_line(Point2D origin, Point2D direction, const Point2D *corners,
                           DrawShape *shape) {
    int side_signs = 0, first_sign = 0;
    for (int i = 0; i < 4; ++i) {
        int s = sign_of(pv_cross(direction, pv_sub(corners[i], origin)));
        if (i == 0) first_sign = s;
        if (s != 0 && s == first_sign) ++side_signs;
    }
    if (side_signs == 4) return 0;
    Point2D along = pv_add(origin, direction);
    int crossings = 0;
    double lo = 0, hi = 0;
    Point2D lo_point = origin, hi_point = origin;
    for (int i = 0; i < 4; ++i) {
        Point2D p;
        double t, u;
        if (intersect_lines(&origin, &along, LINE_TYPE_LINE, &corners[i], &corners[(i + 1) % 4],
                            LINE_TYPE_SEGMENT, &p, &t, &u) != 1)
            continue;
        if (crossings == 0 || t < lo) {
            lo = t;
            lo_point = p;
        }
        if (crossings == 0 || t > hi) {
            hi = t;
            hi_point = p;
        }
        ++crossings;
    }
    if (crossings == 0) return 0;
    // A line touching only a corner gives lo == hi: it still meets the box (1), but appends no
    // entries. When the shape is full, entries are dropped while the result stays 1.
    if (shape && lo != hi && shape->count + 2 <= DRAW_SHAPE_POINTS) {
        shape->points[shape->count] = lo_point;
        shape->params[shape->count++] = lo;
        shape->points[shape->count] = hi_point;
        shape->params[shape->count++] = hi;
    }
    return 1;
}

// The first line runs through P/P.w along T and the second through Q/Q.w along D. Both append to
// the same shape, so a line pair can give up to four entries.
static int line_conic_intervals(const ConicRecord *conic, const Point2D *corners,
                                DrawShape *shape) {
    Point2D d1 = pv_make(conic->T.x, conic->T.y);
    if (pv_squared_length(d1) == 0) return -5;
    Point2D d2 = pv_make(conic->D.x, conic->D.y);
    if (conic->type == CONIC_TWO_LINES && pv_squared_length(d2) == 0) return -6;
    int meets = clip_conic_line(pv_make(conic->P.x / conic->P.w, conic->P.y / conic->P.w), d1,
                                corners, shape);
    if (conic->type == CONIC_TWO_LINES &&
        clip_conic_line(pv_make(conic->Q.x / conic->Q.w, conic->Q.y / conic->Q.w), d2, corners,
                        shape))
        meets = 1;
    if (!meets && shape) shape->count = 0;
    return meets;
}

// The checks run in order of the returned codes: record, corners, box order, type. Undefined types
// meet nothing, and both line types are clipped directly.
int conic_rect_intervals(const Point2D *min_corner, const ConicRecord *conic,
                         const Point2D *max_corner, DrawShape *shape) {
    if (shape) shape->count = 0;
    if (!conic) return -1;
    if (!min_corner || !max_corner) return -2;
    if (max_corner->x < min_corner->x || max_corner->y < min_corner->y) return -3;
    if (conic->type > CONIC_TWO_LINES) return -4;
    if (conic->type <= CONIC_UNDEFINED) return 0;
    Point2D corners[4];
    rect_corners(min_corner, max_corner, corners);
    if (conic->type >= CONIC_ONE_LINE) return line_conic_intervals(conic, corners, shape);

    // A corner on the curve (value 0), or two corners on opposite sides of it (signs differ),
    // means the curve crosses the box.
    int meets = 0, whole = 0;
    double first = 0;
    for (int i = 0; i < 4 && !meets; ++i) {
        HomPoint2D corner = {corners[i].x, corners[i].y, 1};
        double value;
        conic_bilinear_form(conic, &corner, &corner, &value);
        if (i == 0) first = value;
        if (value == 0 || sign_of(value) != sign_of(first)) meets = 1;
    }
    // With all corners on one side, the curve may still cut a side twice between two corners.
    for (int i = 0; i < 4 && !meets; ++i) {
        Point2D points[2];
        double params[2];
        if (intersect_line_conic(conic, &corners[i], &corners[(i + 1) % 4], LINE_TYPE_SEGMENT,
                                 points, params) > 0)
            meets = 1;
    }
    // No side is crossed and the corners lie outside the ellipse. If its centre is inside both the
    // box and the ellipse (opposite sign), then the whole ellipse lies within the box.
    if (!meets && conic->type == CONIC_ELLIPSE &&
        is_point_in_box(&conic->centre, min_corner, max_corner) == 1) {
        HomPoint2D centre = {conic->centre.x, conic->centre.y, 1};
        double value;
        conic_bilinear_form(conic, &centre, &centre, &value);
        if (sign_of(value) == -sign_of(first) && value != 0) meets = whole = 1;
    }
    if (!meets) return 0;
    if (!shape) return 1;
    int code;
    if (whole) {
        code = write_whole_curve(conic, shape);
    } else {
        // Note the argument order: maximum corner first.
        code = conic_rect_crossings(max_corner, min_corner, conic, shape);
        if (code != 1) {
            shape->count = 0;
            return 0;
        }
        // A count of −1 from conic_rect_crossings means an ellipse that only touches the box from
        // inside, so it is drawn whole.
        if (shape->count == -1) code = write_whole_curve(conic, shape);
    }
    if (code != 1) shape->count = 0;
    return code;
}

// Side 0 runs from (xmin, ymin) to (xmax, ymin), so a tangent pointing up there (ty > 0) enters
// the box. The other sides follow the same rule rotated. For a touch, an ellipse whose touching
// point lies beyond its centre towards that side sits inside the box.
static int crossing_state(int side, double tx, double ty, const ConicRecord *conic, Point2D p) {
    int ellipse = conic->type == CONIC_ELLIPSE;
    switch (side) {
    case 0:
        if (ty > STATE_EPSILON) return STATE_ENTER;
        if (ty < -STATE_EPSILON) return STATE_LEAVE;
        return ellipse && p.y < conic->centre.y ? STATE_TOUCH_INSIDE : STATE_TOUCH_OUTSIDE;
    case 1:
        if (tx > STATE_EPSILON) return STATE_LEAVE;
        if (tx < -STATE_EPSILON) return STATE_ENTER;
        return ellipse && p.x > conic->centre.x ? STATE_TOUCH_INSIDE : STATE_TOUCH_OUTSIDE;
    case 2:
        if (ty > STATE_EPSILON) return STATE_LEAVE;
        if (ty < -STATE_EPSILON) return STATE_ENTER;
        return ellipse && p.y > conic->centre.y ? STATE_TOUCH_INSIDE : STATE_TOUCH_OUTSIDE;
    case 3:
        if (tx > STATE_EPSILON) return STATE_ENTER;
        if (tx < -STATE_EPSILON) return STATE_LEAVE;
        return ellipse && p.x < conic->centre.x ? STATE_TOUCH_INSIDE : STATE_TOUCH_OUTSIDE;
    }
    return 0;
}

// Crossings are gathered side by side, kept sorted by conic parameter through insertion, and then
// paired enter/leave in parameter order into the shape.
int conic_rect_crossings(const Point2D *max_corner, const Point2D *min_corner,
                         const ConicRecord *conic, DrawShape *shape) {
    if (shape) shape->count = 0;
    if (!max_corner || !min_corner || !conic || !shape) return 0;
    if (conic->type < CONIC_ELLIPSE || conic->type > CONIC_PARABOLA) return 0;
    Point2D corners[4];
    rect_corners(min_corner, max_corner, corners);
    BorderCrossing list[CROSSING_CAPACITY];
    int listed = 0;
    for (int side = 0; side < 4; ++side) {
        Point2D points[2];
        double params[2];
        int count = intersect_line_conic(conic, &corners[side], &corners[(side + 1) % 4],
                                         LINE_TYPE_SEGMENT, points, params);
        for (int i = 0; i < count && listed < CROSSING_CAPACITY; ++i) {
            BorderCrossing record;
            record.side = side;
            record.point = points[i];
            record.side_parameter = params[i];
            if (conic_parameter_of_point(conic, &points[i], 1, &record.t) != 1) return -2;
            HomPoint2D tangent;
            if (conic_point_and_tangent_at_parameter(record.t, conic, 0, &tangent) != 1) return -3;
            if (fabs(tangent.w) < WEIGHT_EPSILON) return -4;
            Point2D unit = pv_make(tangent.x, tangent.y);
            normalize_vector(&unit);
            record.tx = unit.x;
            record.ty = unit.y;
            record.state = crossing_state(side, unit.x, unit.y, conic, points[i]);
            if (record.state == 0) return -5;
            // Insertion keeps list ascending in t, so the pairing below walks the curve in
            // parameter order.
            int at = listed;
            while (at > 0 && list[at - 1].t > record.t) {
                list[at] = list[at - 1];
                --at;
            }
            list[at] = record;
            ++listed;
        }
    }
    // Pairing starts at the first ENTER and alternates; touches never match and are skipped. The
    // second pass only looks for the LEAVE that closes an interval wrapping past the largest t.
    // Example: an enter at t = 1.5 and a leave at t = 0.2 give the interval (1.5, 0.2), which
    // parameter_inside reads as wrapping.
    int wanted = STATE_ENTER, written = 0, touches_inside = 0;
    for (int i = 0; i < listed; ++i)
        if (list[i].state == STATE_TOUCH_INSIDE) touches_inside = 1;
    for (int step = 0; step < 2 * listed; ++step) {
        if (step >= listed && wanted != STATE_LEAVE) break;
        const BorderCrossing &record = list[step % listed];
        if (record.state != wanted) continue;
        if (written >= DRAW_SHAPE_POINTS) {
            shape->count = 0;
            return -6;
        }
        shape->points[written] = record.point;
        shape->params[written] = record.t;
        ++written;
        wanted = wanted == STATE_ENTER ? STATE_LEAVE : STATE_ENTER;
    }
    // An ENTER with no matching LEAVE anywhere in the list.
    if (wanted != STATE_ENTER) {
        shape->count = 0;
        return -7;
    }
    if (written > 0) {
        shape->count = written;
        return 1;
    }
    // No pair was formed, but an ellipse touching a side from inside is wholly visible; −1 tells
    // conic_rect_intervals to write the whole curve.
    if (conic->type == CONIC_ELLIPSE && touches_inside) {
        shape->count = -1;
        return 1;
    }
    return 0;
}

// The capacity grows to count + 64, capped at the maximum. Example: count 0 and capacity 0 give
// capacity 64. A pair that would pass the maximum fails with −1 and the buffer is left as it was.
int append_segment_points(const Point2D *a, int *count, const Point2D *b, int *capacity,
                          Point2D **buffer) {
    if (!a || !count || !b || !capacity || !buffer) return -1;
    if (*count + 2 > *capacity) {
        if (*count + 2 > CONIC_POLYLINE_MAX_POINTS) return -1;
        int grown_capacity = *count + 64;
        if (grown_capacity > CONIC_POLYLINE_MAX_POINTS) grown_capacity = CONIC_POLYLINE_MAX_POINTS;
        Point2D *grown =
            (Point2D *)reallocate_block((size_t)grown_capacity * sizeof(Point2D), *buffer);
        if (!grown) return -1;
        *buffer = grown;
        *capacity = grown_capacity;
    }
    (*buffer)[(*count)++] = *a;
    (*buffer)[(*count)++] = *b;
    return 1;
}

// The projection is clamped to [0, 1], so this is the distance to the nearest point of segment AB,
// not to its line.
static double distance_to_chord(Point2D p, Point2D a, Point2D b) {
    Point2D chord = pv_sub(b, a), offset = pv_sub(p, a);
    double squared = pv_dot(chord, chord);
    double s = squared > 0 ? pv_dot(offset, chord) / squared : 0;
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    return pv_length(pv_sub(offset, pv_scale(chord, s)));
}

// S = M + (k + 0.5)(C − M) is the arc's point whose tangent is parallel to the chord. That tangent
// meets AC at c1 and BC at c2, giving the control points of the two halves A–S and S–B, each with
// shape half_k.
int subdivide_conic_arc(const ConicRecord *conic, const Point2D *a, const Point2D *b,
                        const Point2D *c, int depth, int *count, int *capacity, Point2D **buffer,
                        double k, double tolerance) {
    if (!conic || !a || !b || !c || !count || !capacity || !buffer) return -1;
    Point2D chord = pv_sub(*b, *a);
    // Twice the triangle's area bounds the arc's bulge only over a long
    // chord: the tip of a thin ellipse or hyperbola between two close ends
    // has a small area however far it reaches, and was drawn as its chord.
    // The arc lies in the triangle, so the control point's distance from
    // the chord bounds the bulge too.
    int flat = fabs(pv_cross(chord, pv_sub(*c, *a))) < tolerance &&
               distance_to_chord(*c, *a, *b) < ARC_HEIGHT_TOLERANCES * tolerance;
    // normalize_vector runs only when the earlier tests fail, and leaves chord as the unit
    // direction of the tangent through S that is used below.
    if (depth <= 0 || flat ||
        *count >= CONIC_POLYLINE_COARSE_POINTS || normalize_vector(&chord) != 1)
        return append_segment_points(a, count, b, capacity, buffer);
    Point2D m = pv_scale(pv_add(*a, *b), 0.5);
    Point2D s = pv_add(m, pv_scale(pv_sub(*c, m), k + 0.5));
    Point2D s2 = pv_add(s, chord);
    Point2D c1, c2;
    double u, v;
    // Control lines too short to cross (below the plane kernel's cross-product
    // zero, or of zero length) belong to an arc that is flat at this scale:
    // its chord serves.
    int code1 = intersect_lines(&s, &s2, LINE_TYPE_LINE, a, c, LINE_TYPE_LINE, &c1, &u, &v);
    int code2 = intersect_lines(&s, &s2, LINE_TYPE_LINE, b, c, LINE_TYPE_LINE, &c2, &u, &v);
    if (code1 != 1 || code2 != 1) return append_segment_points(a, count, b, capacity, buffer);
    double half_k;
    // A parabola keeps k = 0 at every halving. The series k(k + 1)/4 is the small-k expansion of
    // the closed form, avoiding cancellation in 1 − k − √(1 − 2k).
    if (conic->type == CONIC_PARABOLA)
        half_k = 0;
    else if (fabs(k) >= 1e-10) {
        // Above 0.5 the weight of the control point would be negative.
        if (2 * k > 1) return -4;
        half_k = (1 - k - sqrt(1 - 2 * k)) / (2 * k);
    } else {
        half_k = k * (k + 1) * 0.25;
    }
    // A–S is appended before S–B, so the segments come out in arc order; a failure in the first
    // half skips the second.
    int code = subdivide_conic_arc(conic, a, &s, &c1, depth - 1, count, capacity, buffer, half_k,
                                   tolerance);
    if (code == 1)
        code = subdivide_conic_arc(conic, &s, b, &c2, depth - 1, count, capacity, buffer, half_k,
                                   tolerance);
    return code;
}

// Unit tangent direction at a point of the conic; 0 at a singular point.
static int unit_tangent(const ConicRecord *conic, const Point2D *p, Point2D *direction) {
    HomPoint2D h = {p->x, p->y, 1};
    double line[3];
    if (conic_tangent_line_at(conic, &h, line) != 1) return -1;
    *direction = pv_make(line[0], line[1]);
    return normalize_vector(direction) == 1 ? 1 : 0;
}

// When t0 < t1 the interval is open. Otherwise it wraps through infinity and includes its ends.
// Example: t0 = 2, t1 = −1 contains 5 and −3, but not 0.
static int parameter_inside(double t, double t0, double t1) {
    if (t0 < t1) return t0 < t && t < t1;
    return t >= t0 || t <= t1;
}

// The tangents at A and B meet at control point C, and the line from chord midpoint M through C
// meets the conic at S. S either fixes the arc's shape k for subdivide_conic_arc, or, when it lies
// outside segment MC, becomes a split point.
int sample_conic_arc(const ConicRecord *conic, const Point2D *a, const Point2D *b, int depth,
                     int *count, int *capacity, Point2D **buffer, double t0, double t1,
                     double tolerance) {
    if (depth <= 0 || !conic || !a || !b || !count || !capacity || !buffer) return -1;
    // An interval of zero parameter length cannot be sampled.
    if (fabs(t0 - t1) < 1e-10) return -2;
    if (*count >= CONIC_POLYLINE_COARSE_POINTS)
        return append_segment_points(a, count, b, capacity, buffer) == 1 ? 1 : -15;
    Point2D m = pv_scale(pv_add(*a, *b), 0.5);
    // The constant term of the tangent line plays no part here: a tangent
    // through the origin is sampled like any other.
    Point2D ua, ub;
    int code = unit_tangent(conic, a, &ua);
    if (code != 1) return code < 0 ? -10 : -11;
    code = unit_tangent(conic, b, &ub);
    if (code != 1) return code < 0 ? -12 : -13;
    Point2D a2 = pv_add(*a, ua), b2 = pv_add(*b, ub), c;
    double u, v;
    code = intersect_lines(a, &a2, LINE_TYPE_LINE, b, &b2, LINE_TYPE_LINE, &c, &u, &v);
    // The end tangents are parallel, so there is no control point. Ends closer than 0.1 are joined
    // by their chord; otherwise the interval is split. Example: t0 = 1, t1 = 3 splits at n = 1.9.
    if (code == 0) {
        if (pv_distance(*a, *b) < 0.1)
            return append_segment_points(a, count, b, capacity, buffer) == 1 ? 1 : -15;
        // An interval through infinity (t0 > t1) is split halfway round in
        // atan(t): steps of a fixed size never pass t = ±∞, so a piece of a
        // hyperbola close to its asymptotes, straight at every split, was
        // drawn only as far as its point at t = ±∞.
        double n = t0 < t1 ? t0 + 0.45 * (t1 - t0) : tan(0.5 * (atan(t0) + atan(t1) + PI));
        Point2D xn;
        if (conic_point_at_parameter(conic, &xn, n) != 1) return -14;
        code = sample_conic_arc(conic, a, &xn, depth - 1, count, capacity, buffer, t0, n, tolerance);
        if (code == 1)
            code = sample_conic_arc(conic, &xn, b, depth - 1, count, capacity, buffer, n, t1,
                                    tolerance);
        return code;
    }
    if (code != 1) return -14;
    Point2D points[2];
    double params[2];
    // params are measured along the line, with M at 0 and C at 1.
    int found = intersect_line_conic(conic, &m, &c, LINE_TYPE_LINE, points, params);
    if (found < 0) return -20;
    if (found == 0) return -21;
    int chosen = -1;
    double chosen_t = 0;
    // For an ellipse, the crossing whose conic parameter lies in the interval is the arc's own.
    // For the other types, it is the crossing strictly between M and C.
    for (int i = 0; i < found && chosen < 0; ++i) {
        if (conic->type == CONIC_ELLIPSE) {
            double t;
            if (conic_parameter_of_point(conic, &points[i], 1, &t) != 1) continue;
            if (parameter_inside(t, t0, t1)) {
                chosen = i;
                chosen_t = t;
            }
        } else if (params[i] > 0 && params[i] < 1) {
            chosen = i;
        }
    }
    if (chosen < 0) return -22;
    const Point2D &s = points[chosen];
    // A crossing within MC lies inside triangle ABC, so the arc is one rational quadratic piece.
    // Otherwise, an ellipse arc is split at the chosen parameter and each part is sampled again.
    if (params[chosen] >= 0 && params[chosen] <= 1) {
        double mc = pv_distance(m, c);
        // |MS| / |MC| = k + 0.5. Example: a quarter of the unit circle from (1, 0) to (0, 1) has C
        // = (1, 1), M = (0.5, 0.5) and S = (0.707, 0.707), giving a ratio of 0.414 and k ≈ −0.086;
        // its halves get k ≈ −0.02.
        double k = mc < GEOMETRY_EPSILON ? 0 : pv_distance(m, s) / mc - 0.5;
        code = subdivide_conic_arc(conic, a, b, &c, SAMPLE_DEPTH, count, capacity, buffer, k,
                                   tolerance);
        return code == 1 ? 1 : -31;
    }
    Point2D split = s;
    code = sample_conic_arc(conic, a, &split, depth - 1, count, capacity, buffer, t0, chosen_t,
                            tolerance);
    if (code == 1)
        code = sample_conic_arc(conic, &split, b, depth - 1, count, capacity, buffer, chosen_t, t1,
                                tolerance);
    return code;
}

// The outputs are cleared before the arguments are checked. Shape entries are taken in pairs (i, i
// + 1) as intervals, and an odd last entry is left out. The result is 1 whenever any segment was
// produced.
int build_conic_polyline(const ConicRecord *conic, int *count, Point2D **buffer, double tolerance,
                         const DrawShape *shape) {
    if (count) *count = 0;
    if (buffer) *buffer = 0;
    if (!conic || !shape) return -1;
    if (!(tolerance > 0)) return -2;
    if (!count || !buffer) return -3;
    if (conic->type > CONIC_TWO_LINES) return -4;
    int capacity = 0;
    if (conic->type == CONIC_ONE_LINE || conic->type == CONIC_TWO_LINES) {
        for (int i = 0; i + 1 < shape->count && i + 1 < DRAW_SHAPE_POINTS; i += 2)
            append_segment_points(&shape->points[i], count, &shape->points[i + 1], &capacity,
                                  buffer);
    } else if (conic->type != CONIC_UNDEFINED) {
        for (int i = 0; i + 1 < shape->count && i + 1 < DRAW_SHAPE_POINTS; i += 2)
            sample_conic_arc(conic, &shape->points[i], &shape->points[i + 1], SAMPLE_DEPTH, count,
                             &capacity, buffer, shape->params[i], shape->params[i + 1], tolerance);
    }
    // Nothing was produced: the buffer is released here and count stays 0.
    if (*count == 0) {
        release_block(*buffer);
        *buffer = 0;
        return 0;
    }
    return 1;
}
