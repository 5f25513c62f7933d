// Clipping of lines, circles and arcs against a view box.
#include "core/geometry/plane_clipping.h"

#include <math.h>

#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/base/plane_vectors.h"

static const double TWO_PI = 6.283185307179586;
// Relative size of the rounding of a corner's power about a circle.
static const double CORNER_ROUNDING = 1e-12;

// How the circle, travelling counter-clockwise, passes a side of the box.
enum { CROSS_ENTERS = 1, CROSS_LEAVES = 2, CROSS_TOUCHES_INSIDE = 3, CROSS_TOUCHES_OUTSIDE = 4 };
enum { SIDE_BOTTOM, SIDE_RIGHT, SIDE_TOP, SIDE_LEFT };

struct CircleCrossing {
    Point2D point;
    double angle;
    int code;
};

// The four sides of the box, counter-clockwise from the bottom.
static void box_sides(const Point2D *min_corner, const Point2D *max_corner, Point2D starts[4],
                      Point2D ends[4]) {
    Point2D c00 = *min_corner, c11 = *max_corner;
    Point2D c10 = pv_make(c11.x, c00.y), c01 = pv_make(c00.x, c11.y);
    starts[SIDE_BOTTOM] = c00, ends[SIDE_BOTTOM] = c10;
    starts[SIDE_RIGHT] = c10, ends[SIDE_RIGHT] = c11;
    starts[SIDE_TOP] = c11, ends[SIDE_TOP] = c01;
    starts[SIDE_LEFT] = c01, ends[SIDE_LEFT] = c00;
}

// The clip of P→Q, once the arguments are known to be sound.
static int clip_near_line(const Point2D *p, const Point2D *q, LineType type, const Point2D *min_corner,
                          const Point2D *max_corner, PlaneClip *clip) {
    double xmin = min_corner->x, ymin = min_corner->y, xmax = max_corner->x, ymax = max_corner->y;
    Point2D d = pv_sub(*q, *p);
    if (type == LINE_TYPE_SEGMENT &&
        ((p->x < xmin && q->x < xmin) || (p->x > xmax && q->x > xmax) ||
         (p->y < ymin && q->y < ymin) || (p->y > ymax && q->y > ymax)))
        return 0;
    if (type != LINE_TYPE_LINE &&
        ((p->x < xmin && d.x <= 0) || (p->x > xmax && d.x >= 0) || (p->y < ymin && d.y <= 0) ||
         (p->y > ymax && d.y >= 0)))
        return 0;
    Point2D starts[4], ends[4];
    box_sides(min_corner, max_corner, starts, ends);
    int positive = 0, negative = 0;
    for (int k = 0; k < 4; ++k) {
        double side = pv_cross(d, pv_sub(starts[k], *p));
        if (side > 0) ++positive;
        if (side < 0) ++negative;
    }
    if (positive == 4 || negative == 4) return 0;

    int found = 0;
    double lowest = 0, highest = 0;
    for (int k = 0; k < 4; ++k) {
        Point2D point;
        double t, s;
        if (intersect_lines(&starts[k], &ends[k], LINE_TYPE_SEGMENT, p, q, type, &point, &t, &s) !=
            1)
            continue;
        if (!found || s < lowest) lowest = s;
        if (!found || s > highest) highest = s;
        found = 1;
    }
    double inside_ends[2];
    int end_count = 0;
    if (type == LINE_TYPE_SEGMENT && is_point_in_box(q, min_corner, max_corner) == 1)
        inside_ends[end_count++] = 1;
    if (type != LINE_TYPE_LINE && is_point_in_box(p, min_corner, max_corner) == 1)
        inside_ends[end_count++] = 0;
    for (int k = 0; k < end_count; ++k) {
        if (!found || inside_ends[k] < lowest) lowest = inside_ends[k];
        if (!found || inside_ends[k] > highest) highest = inside_ends[k];
        found = 1;
    }
    if (!found) return 0;
    if (clip) {
        clip->count = 1;
        clip->points[0] = pv_add(*p, pv_scale(d, lowest));
        clip->params[0] = lowest;
        if (highest != lowest) {
            clip->count = 2;
            clip->points[1] = pv_add(*p, pv_scale(d, highest));
            clip->params[1] = highest;
        }
    }
    return 1;
}

// A point farther from the box than this many times its width and height
// places the line no better than a unit in the last place of its
// coordinates, which comes near the box's own size: 16 cm at 1e17.
static const double FAR_POINT_DIAGONALS = 1e6;

// a.x b.y - a.y b.x with the rounding of the first product taken back: the
// cross product of two far points of a line that passes near the origin is
// the small difference of two huge products.
static double accurate_cross(Point2D a, Point2D b) {
    const double w = a.y * b.x;
    const double rounding = fma(-a.y, b.x, w);
    return fma(a.x, b.y, -w) + rounding;
}

// The unit direction of P→Q, and the signed distance (C - P) x u of C,
// computed on P and Q scaled by a power of two (exactly) so that no product
// overflows: (C - P) x u = C x u - (P x Q) / |Q - P|.
static int far_line_frame(const Point2D *p, const Point2D *q, const Point2D *c, Point2D *out_u, double *out_offset) {
    const double largest = fmax(fmax(fabs(p->x), fabs(p->y)), fmax(fabs(q->x), fabs(q->y)));
    int exponent = 0;
    frexp(largest, &exponent);
    const Point2D ps = pv_make(ldexp(p->x, -exponent), ldexp(p->y, -exponent));
    const Point2D qs = pv_make(ldexp(q->x, -exponent), ldexp(q->y, -exponent));
    const Point2D ds = pv_sub(qs, ps);
    const double length_s = hypot(ds.x, ds.y);
    if (!(length_s > 0)) return 0;
    *out_u = pv_scale(ds, 1 / length_s);
    *out_offset = pv_cross(*c, *out_u) - ldexp(accurate_cross(ps, qs) / length_s, exponent);
    return isfinite(*out_offset) ? 1 : 0;
}

int line_side_distance(const Point2D *p, const Point2D *q, const Point2D *x, double *out_distance) {
    if (out_distance) *out_distance = 0;
    if (!p || !q || !x || !out_distance || pv_equal(*p, *q)) return 0;
    Point2D u;
    return far_line_frame(p, q, x, &u, out_distance);
}

// P→Q with P or Q far beyond the box: the line is moved to its foot F from
// the box's centre C, found without forming F - P, and clipped there; the
// parameters are taken back onto P→Q and cut to the type's range, whose ends
// are P and Q themselves.
static int clip_far_line(const Point2D *p, const Point2D *q, LineType type, const Point2D *min_corner,
                         const Point2D *max_corner, PlaneClip *clip) {
    const Point2D c = pv_make((min_corner->x + max_corner->x) / 2, (min_corner->y + max_corner->y) / 2);
    const double diagonal = hypot(max_corner->x - min_corner->x, max_corner->y - min_corner->y);
    Point2D u;
    double offset = 0;
    if (!far_line_frame(p, q, &c, &u, &offset) || fabs(offset) > diagonal / 2) return 0;
    const Point2D n = pv_make(u.y, -u.x);
    const Point2D foot = pv_sub(c, pv_scale(n, offset));
    const Point2D ahead = pv_add(foot, pv_scale(u, diagonal));
    PlaneClip near;
    near.count = 0;
    if (clip_near_line(&foot, &ahead, LINE_TYPE_LINE, min_corner, max_corner, &near) != 1 || near.count < 1)
        return 0;
    // Places along u from the foot: the visible stretch of the line, and P
    // and Q (a difference with a far point keeps its own precision, which is
    // all a far end needs; a near end is exact).
    double lo = near.params[0] * diagonal, hi = near.params[near.count - 1] * diagonal;
    Point2D points[2] = {near.points[0], near.points[near.count - 1]};
    const double at_p = pv_dot(pv_sub(*p, foot), u), at_q = pv_dot(pv_sub(*q, foot), u);
    if (type != LINE_TYPE_LINE && at_p > lo) {
        if (at_p > hi) return 0;
        lo = at_p;
        points[0] = *p;
    }
    if (type == LINE_TYPE_SEGMENT && at_q < hi) {
        if (at_q < lo) return 0;
        hi = at_q;
        points[1] = *q;
    }
    // Their parameters on P→Q; far out they may round to one number.
    const double span = at_q - at_p;
    double params[2] = {0, 1};
    if (isfinite(span) && span > 0) {
        params[0] = (lo - at_p) / span;
        params[1] = (hi - at_p) / span;
    }
    if (clip) {
        // Far out the parameters of the two ends may round to one number:
        // the points tell them apart.
        clip->count = params[1] != params[0] || !pv_equal(points[0], points[1]) ? 2 : 1;
        for (int k = 0; k < clip->count; ++k) {
            clip->points[k] = points[k];
            clip->params[k] = params[k];
        }
    }
    return 1;
}

int clip_line_to_box(const Point2D *p, const Point2D *q, LineType type, const Point2D *min_corner,
                     const Point2D *max_corner, PlaneClip *clip) {
    if (clip) clip->count = 0;
    if (!p || !q) return -1;
    if (!is_valid_line_type(type)) return -2;
    if (!min_corner || !max_corner) return -3;
    if (pv_equal(*p, *q)) return -5;
    if (is_far_from_box(p, min_corner, max_corner) || is_far_from_box(q, min_corner, max_corner))
        return clip_far_line(p, q, type, min_corner, max_corner, clip);
    return clip_near_line(p, q, type, min_corner, max_corner, clip);
}

int is_far_from_box(const Point2D *point, const Point2D *min_corner, const Point2D *max_corner) {
    if (!point || !min_corner || !max_corner) return 0;
    const double reach =
        FAR_POINT_DIAGONALS * (fabs(max_corner->x - min_corner->x) + fabs(max_corner->y - min_corner->y));
    const double cx = (min_corner->x + max_corner->x) / 2, cy = (min_corner->y + max_corner->y) / 2;
    return reach > 0 && (fabs(point->x - cx) > reach || fabs(point->y - cy) > reach) ? 1 : 0;
}

int test_circle_meets_box(const Point2D *c, double r, const Point2D *min_corner,
                          const Point2D *max_corner, PlaneClip *clip) {
    if (clip) clip->count = 0;
    if (!c || r <= 0) return -1;
    if (!min_corner || !max_corner) return -2;
    double xmin = min_corner->x, ymin = min_corner->y, xmax = max_corner->x, ymax = max_corner->y;
    double left = c->x - r, right = c->x + r, bottom = c->y - r, top = c->y + r;
    if (right < xmin || xmax < left || top < ymin || bottom > ymax) return 0;
    int meets = (left > xmin && right < xmax && bottom > ymin && top < ymax) ||
                (ymin <= bottom && top <= ymax &&
                 ((left <= xmin && xmin <= right) || (left <= xmax && xmax <= right))) ||
                (xmin <= left && right <= xmax &&
                 ((bottom <= ymin && ymin <= top) || (bottom <= ymax && ymax <= top)));
    if (!meets) {
        Point2D corners[4] = {pv_make(xmin, ymin), pv_make(xmax, ymin), pv_make(xmax, ymax),
                              pv_make(xmin, ymax)};
        double powers[4];
        for (int k = 0; k < 4; ++k) powers[k] = pv_squared_length(pv_sub(corners[k], *c)) - r * r;
        for (int k = 0; k < 4 && !meets; ++k)
            if (powers[k] == 0 || (powers[k] > 0) != (powers[0] > 0)) meets = 1;
        if (!meets) {
            if (powers[0] < 0) return 0;  // the box lies inside the disc
            int quadrant = point_quadrant(c, &corners[0]);
            for (int k = 1; k < 4 && !meets; ++k)
                if (point_quadrant(c, &corners[k]) != quadrant) meets = 1;
            if (!meets) return 0;
        }
    }
    if (!clip) return 1;
    if (clip_circle_to_box(c, r, min_corner, max_corner, clip) == 1) return 1;
    clip->count = 0;
    return 0;
}

// The code of a crossing of the given side at point x.
static int crossing_code(int side, Point2D x, const Point2D *c) {
    switch (side) {
    case SIDE_BOTTOM:
        if (fabs(x.x - c->x) > GEOMETRY_EPSILON) return x.x < c->x ? CROSS_LEAVES : CROSS_ENTERS;
        return x.y < c->y ? CROSS_TOUCHES_INSIDE : CROSS_TOUCHES_OUTSIDE;
    case SIDE_RIGHT:
        if (fabs(x.y - c->y) > GEOMETRY_EPSILON) return x.y < c->y ? CROSS_LEAVES : CROSS_ENTERS;
        return x.x > c->x ? CROSS_TOUCHES_INSIDE : CROSS_TOUCHES_OUTSIDE;
    case SIDE_TOP:
        if (fabs(x.x - c->x) > GEOMETRY_EPSILON) return x.x < c->x ? CROSS_ENTERS : CROSS_LEAVES;
        return x.y > c->y ? CROSS_TOUCHES_INSIDE : CROSS_TOUCHES_OUTSIDE;
    default:
        if (fabs(x.y - c->y) > GEOMETRY_EPSILON) return x.y < c->y ? CROSS_ENTERS : CROSS_LEAVES;
        return x.x < c->x ? CROSS_TOUCHES_INSIDE : CROSS_TOUCHES_OUTSIDE;
    }
}

int clip_circle_to_box(const Point2D *c, double r, const Point2D *min_corner,
                       const Point2D *max_corner, PlaneClip *clip) {
    if (clip) clip->count = 0;
    if (!c || !min_corner || !max_corner || !clip || r <= 0) return -1;
    double xmin = min_corner->x, ymin = min_corner->y, xmax = max_corner->x, ymax = max_corner->y;
    if (c->x - r >= xmin && c->x + r <= xmax && c->y - r >= ymin && c->y + r <= ymax) {
        clip->count = -1;
        return 1;
    }
    if (xmin >= c->x + r || c->x - r >= xmax || ymin >= c->y + r || c->y - r >= ymax) return 0;

    Point2D starts[4], ends[4];
    box_sides(min_corner, max_corner, starts, ends);
    CircleCrossing crossings[8];
    int crossing_count = 0;
    // Corners on the circle up to the rounding of their power, in the order
    // of the sides they start, with their angles.
    int on_circle[4];
    double corner_angles[4];
    for (int k = 0; k < 4; ++k) {
        double power = pv_squared_length(pv_sub(starts[k], *c)) - r * r;
        on_circle[k] = fabs(power) <= CORNER_ROUNDING * r * r;
        corner_angles[k] = 0;
        if (on_circle[k]) project_point_on_circle(&starts[k], nullptr, r, c, nullptr, &corner_angles[k]);
    }
    for (int side = 0; side < 4; ++side) {
        Point2D points[2];
        double angles[2], params[2];
        // The side's full line, then the side: a circle through a corner
        // meets both sides there, but its parameter on one of them may round
        // a hair beyond the end, and a corner crossing found on one side
        // only leaves the crossings unpaired (the circle was drawn across the
        // outside, or not at all). A corner that lies on the circle up to
        // rounding is therefore the crossing of both its sides, with one
        // angle; any other crossing counts on the side it lies on. A side
        // with neither end on the circle is met as the segment it is, which
        // spares the angles of crossings beyond its ends (a pick's small
        // box clips every circle near the pointer).
        const int line_type =
            on_circle[side] || on_circle[(side + 1) % 4] ? LINE_TYPE_LINE : LINE_TYPE_SEGMENT;
        int found = intersect_line_circle(&starts[side], &ends[side], line_type, c, r, &points[0],
                                          &angles[0], &params[0], &points[1], &angles[1], &params[1]);
        int kept = 0;
        for (int k = 0; k < found; ++k) {
            const Point2D *corner = nullptr;
            if (on_circle[side] && pv_distance(points[k], starts[side]) <= GEOMETRY_EPSILON)
                corner = &starts[side];
            else if (on_circle[(side + 1) % 4] && pv_distance(points[k], ends[side]) <= GEOMETRY_EPSILON)
                corner = &ends[side];
            if (corner) {
                points[k] = *corner;
                angles[k] = corner_angles[corner == &starts[side] ? side : (side + 1) % 4];
            } else if (params[k] < 0 || params[k] > 1) {
                continue;
            }
            points[kept] = points[k];
            angles[kept] = angles[k];
            ++kept;
        }
        for (int k = 0; k < kept; ++k) {
            crossings[crossing_count].point = points[k];
            crossings[crossing_count].angle = angles[k];
            crossings[crossing_count].code = crossing_code(side, points[k], c);
            ++crossing_count;
        }
    }

    // Pair entering and leaving crossings cyclically: each visible arc runs
    // counter-clockwise from an entering crossing to the next leaving one.
    int awaited = CROSS_ENTERS;
    int appended = 0;
    int stopped = 0;
    for (int step = 0; step < 2 * crossing_count; ++step) {
        if (step >= crossing_count && awaited == CROSS_ENTERS) {
            stopped = 1;
            break;
        }
        const CircleCrossing *crossing = &crossings[step % crossing_count];
        if (crossing->code != awaited) continue;
        if (appended == 8) {
            clip->count = 0;
            return -3;
        }
        clip->points[appended] = crossing->point;
        clip->params[appended] = crossing->angle;
        ++appended;
        awaited = awaited == CROSS_ENTERS ? CROSS_LEAVES : CROSS_ENTERS;
    }
    if (!stopped && awaited == CROSS_LEAVES) {
        clip->count = 0;
        return -4;
    }
    if (appended == 0) {
        for (int k = 0; k < crossing_count; ++k) {
            if (crossings[k].code == CROSS_TOUCHES_INSIDE) {
                clip->count = -1;
                return 1;
            }
        }
        return 0;
    }
    clip->count = appended;
    return 1;
}

int clip_arc_to_box(PlaneClip *clip, double start, double sweep, const Point2D *e0,
                    const Point2D *e1) {
    if (!clip || !e0 || !e1) return -1;
    if (clip->count == 0) return 0;
    if (clip->count == -1) {
        clip->count = 2;
        if (sweep >= 0) {
            clip->params[0] = start, clip->params[1] = start + sweep;
            clip->points[0] = *e0, clip->points[1] = *e1;
        } else {
            clip->params[0] = start + sweep, clip->params[1] = start;
            clip->points[0] = *e1, clip->points[1] = *e0;
        }
        clip->params[0] = reduce_angle(clip->params[0]);
        clip->params[1] = reduce_angle(clip->params[1]);
        return 1;
    }
    if (clip->count < 0 || clip->count > PLANE_CLIP_CAPACITY || clip->count % 2) {
        clip->count = 0;
        return -1;
    }
    if (!isfinite(start) || !isfinite(sweep)) {
        clip->count = 0;
        return -1;
    }
    double lo = sweep >= 0 ? start : start + sweep;
    double hi = sweep >= 0 ? start + sweep : start;
    Point2D low_point = sweep >= 0 ? *e0 : *e1;
    Point2D high_point = sweep >= 0 ? *e1 : *e0;
    double shift = reduce_angle(lo) - lo;
    lo += shift;
    hi += shift;

    PlaneClip result;
    result.count = 0;
    int pieces = clip->count / 2;
    for (int k = 0; k < pieces; ++k) {
        double a = clip->params[2 * k], b = clip->params[2 * k + 1];
        if (!isfinite(a) || !isfinite(b)) continue;
        Point2D start_point = clip->points[2 * k], end_point = clip->points[2 * k + 1];
        if (b < a) b += TWO_PI;
        while (a > lo) {
            a -= TWO_PI;
            b -= TWO_PI;
        }
        for (int copy = 0; copy < 2; ++copy) {
            double from = a + copy * TWO_PI, to = b + copy * TWO_PI;
            Point2D sub_end = hi < to ? high_point : end_point;
            double sub_to = to < hi ? to : hi;
            if (from <= lo && to > lo) {
                if (result.count + 2 > PLANE_CLIP_CAPACITY) {
                    clip->count = 0;
                    return -2;
                }
                result.params[result.count] = lo, result.points[result.count++] = low_point;
                result.params[result.count] = sub_to, result.points[result.count++] = sub_end;
            } else if (from > lo && from < hi) {
                if (result.count + 2 > PLANE_CLIP_CAPACITY) {
                    clip->count = 0;
                    return -3;
                }
                result.params[result.count] = from, result.points[result.count++] = start_point;
                result.params[result.count] = sub_to, result.points[result.count++] = sub_end;
            }
        }
    }
    for (int k = 0; k < result.count; ++k) result.params[k] = reduce_angle(result.params[k]);
    *clip = result;
    return 1;
}
