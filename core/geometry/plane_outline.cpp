// Closed vertex outlines: parameters, projections, measures, inside tests,
// convexity, regularity and fan coordinates.
#include "core/geometry/plane_outline.h"

#include <math.h>

#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_kernel.h"
#include "core/base/plane_vectors.h"

// A full turn in radians; detect_regular_polygon divides one side's central angle by it to count
// how many vertices a side skips.
static const double TWO_PI = 6.283185307179586;

// Splits u into edge index and fraction; 0 when u is not a valid parameter
// (tested before the truncation so that huge or NaN values never convert).
static int split_outline_parameter(double u, int n, int *edge, double *fraction) {
    // Example: with n = 4, u = 2.25 splits into edge 2 and fraction 0.25. Every comparison with
    // NaN is false, so u = 4, u = −0.1 and a NaN u all return 0 here.
    if (!(u >= 0) || !(u < (double)n)) return 0;
    *edge = (int)u;
    *fraction = u - *edge;
    return is_valid_outline_parameter(*edge, n, *fraction);
}

int is_valid_outline_parameter(int edge, int n, double fraction) {
    return edge >= 0 && edge < n && fraction >= 0 && fraction < 1;
}

int point_at_outline_parameter(double u, Point2D *point, const Point2D *v, int n) {
    if (!point || !v) return 0;
    point->x = point->y = 0;
    int i;
    double f;
    if (!split_outline_parameter(u, n, &i, &f)) return -2;
    if (f == 0) {
        *point = v[i];
    } else {
        // The modulo closes the outline: with n = 4 and u = 3.5 the point lies halfway from v_3
        // back to v_0.
        Point2D next = v[(i + 1) % n];
        *point = pv_add(v[i], pv_scale(pv_sub(next, v[i]), f));
    }
    return 1;
}

int outline_edge_direction(double u, int n, Point2D *direction, const Point2D *v) {
    if (!direction || !v || n < 3) return 0;
    direction->x = direction->y = 0;
    int i;
    double f;
    if (!split_outline_parameter(u, n, &i, &f)) return -2;
    *direction = pv_sub(v[(i + 1) % n], v[i]);
    return 1;
}

int project_point_on_polygon_outline(const Point2D *v, int n, const Point2D *x, Point2D *point,
                                     double *u, double *distance) {
    if (point) point->x = point->y = 0;
    if (u) *u = 0;
    if (distance) *distance = 0;
    if (!v || !x || !u) return 0;
    if (n <= 0) return -2;
    int best_edge = -1;
    double best_fraction = 0, best_distance2 = 0;
    Point2D best_point = {0, 0};
    for (int i = 0; i < n; ++i) {
        Point2D a = v[i];
        Point2D d = pv_sub(v[(i + 1) % n], a);
        double length2 = pv_squared_length(d);
        double f = 0;
        Point2D candidate = a;
        if (length2 != 0) {
            f = pv_dot(pv_sub(*x, a), d) / length2;
            if (f >= 1) continue;  // the edge's end is the next edge's start
            // A projection before the edge's start clamps to its vertex with fraction 0, which is
            // how a vertex ends up reported at the start of its outgoing edge.
            if (f < 0) {
                f = 0;
            } else {
                candidate = pv_add(a, pv_scale(d, f));
            }
        }
        double distance2 = pv_squared_length(pv_sub(*x, candidate));
        if (best_edge < 0 || distance2 < best_distance2) {
            best_edge = i;
            best_fraction = f;
            best_distance2 = distance2;
            best_point = candidate;
        }
    }
    if (best_edge < 0) return -2;
    // Example: edge 2 with fraction 0.9999999999999999 sums to exactly 3.0, because doubles
    // between 2 and 4 are 2^−51 apart; nextafter gives the largest double below 3, which still
    // splits to edge 2.
    double parameter = best_edge + best_fraction;
    // A fraction just below 1 may round up to the next edge index.
    if (parameter >= best_edge + 1) parameter = nextafter((double)(best_edge + 1), 0.0);
    *u = parameter;
    if (point) *point = best_point;
    if (distance) *distance = sqrt(best_distance2);
    return 1;
}

int compute_outline_perimeter(const Point2D *v, int n, double *length) {
    if (!v || !length || n < 3) return 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += pv_distance(v[i], v[(i + 1) % n]);
    *length = sum;
    return 1;
}

int compute_signed_area(int n, const Point2D *v, double *area) {
    if (!v || !area) return 0;
    double sum = 0;
    // Fans triangles from v_0; each term equals (v_(k−1) − v_0) × (v_k − v_0). For the unit square
    // (0,0), (1,0), (1,1), (0,1) the terms are 1 and 1, so the area is 1.
    for (int k = 2; k < n; ++k) sum += pv_cross(pv_sub(v[0], v[k - 1]), pv_sub(v[0], v[k]));
    *area = 0.5 * sum;
    return 1;
}

int compute_outline_orientation(int n, const Point2D *v, double *value) {
    if (value) *value = 0;
    if (!v || !value || n < 3) return 0;
    for (int k = 0; k < n; ++k) {
        Point2D a = v[k];
        double turn = pv_cross(pv_sub(v[(k + 1) % n], a), pv_sub(v[(k + 2) % n], a));
        if (fabs(turn) > GEOMETRY_EPSILON) {
            *value = turn;
            return 1;
        }
    }
    return -1;
}

int test_point_in_polygon(const Point2D *x, const Point2D *v, int n, int stop_after_two,
                          int *inside) {
    if (inside) *inside = 0;
    if (!x || !v || !inside || n <= 2) return 0;
    int in = 0, spanning = 0;
    Point2D p = v[n - 1];
    for (int k = 0; k < n; ++k) {
        Point2D q = v[k];
        // Using >= at both ends puts a vertex exactly at X's height on the upper side, so a vertex
        // touching the horizontal line through X is counted once.
        if ((p.y >= x->y) != (q.y >= x->y)) {
            // Ends on both sides of X: the crossing's x is computed, dividing by p.y − q.y, which
            // the spanning test keeps nonzero. Ends on one side: the edge counts only when both
            // lie at or right of X.
            if ((p.x >= x->x) != (q.x >= x->x)) {
                if (x->x <= q.x - (q.y - x->y) * (p.x - q.x) / (p.y - q.y)) in = !in;
            } else if (x->x <= p.x) {
                in = !in;
            }
            // A convex boundary has at most two edges spanning a horizontal line, so the scan may
            // stop after the second.
            if (stop_after_two && ++spanning == 2) break;
        }
        p = q;
    }
    *inside = in;
    return 1;
}

int is_convex_outline(int n, const Point2D *v) {
    if (!v || n < 3) return -1;
    if (n == 3) return 1;
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        // The turn at corner v_(i−1) between v_(i−2) and v_i; adding n before the modulo keeps the
        // indices non-negative for i = 0 and 1.
        Point2D before = v[(i + n - 2) % n];
        Point2D corner = v[(i + n - 1) % n];
        double turn = pv_cross(pv_sub(before, corner), pv_sub(v[i], corner));
        if (fabs(turn) <= GEOMETRY_EPSILON) continue;
        int turn_sign = turn > 0 ? 1 : -1;
        if (!sign) {
            sign = turn_sign;
        } else if (turn_sign != sign) {
            return 0;
        }
    }
    if (!sign) return 1;
    // Every vertex must lie on the inner side of every edge: a star turns one
    // way at each vertex but crosses itself.
    for (int j = 0; j < n; ++j) {
        Point2D start = v[j];
        Point2D end = v[(j + 1) % n];
        for (int k = 0; k < n; ++k) {
            if (k == j || k == (j + 1) % n) continue;
            // Same orientation as the turn test: for k = j + 2 this is exactly the turn at end, so
            // on a convex outline every vertex off the edge line gives the recorded sign.
            double side = pv_cross(pv_sub(start, end), pv_sub(v[k], end));
            if (fabs(side) <= GEOMETRY_EPSILON) continue;
            if ((side > 0 ? 1 : -1) != sign) return 0;
        }
    }
    return 1;
}

int remove_collinear_vertices(int *n, Point2D *v) {
    if (!n || !v || *n <= 2) return -1;
    int count = *n;
    int j = 0;
    // j stays put after a removal, so the vertex shifted into the middle slot is tested against
    // the same a.
    while (j < count && count >= 3) {
        int middle = (j + 1) % count;
        Point2D a = v[j % count];
        Point2D b = v[middle];
        Point2D c = v[(j + 2) % count];
        if (fabs(pv_cross(pv_sub(a, b), pv_sub(c, b))) > GEOMETRY_EPSILON) {
            ++j;
            continue;
        }
        // Earlier removals have already shifted v and are kept; -1 reports that the rest is one
        // flat triple.
        if (count == 3) {
            *n = count;  // the array and the count stay consistent
            return -1;
        }
        // When middle wraps to 0 (j = count − 1) this removes v_0, and the loop then ends because
        // j equals the new count.
        for (int k = middle; k < count - 1; ++k) v[k] = v[k + 1];
        --count;
    }
    *n = count;
    return 1;
}

int detect_regular_polygon(int n, const Point2D *v, Point2D *centre, int *vertex_count, int *step) {
    if (centre) centre->x = centre->y = 0;
    if (vertex_count) *vertex_count = 0;
    if (step) *step = 0;
    if (!v || n < 3) return -1;
    double side = pv_distance(v[n - 1], v[0]);
    if (side == 0) return 0;
    for (int k = 0; k + 1 < n; ++k) {
        double length = pv_distance(v[k], v[k + 1]);
        if (length == 0 || fabs(length - side) > GEOMETRY_EPSILON) return 0;
    }
    double first_angle = 0;
    for (int k = 0; k < n; ++k) {
        double angle;
        // The oriented angle of each consecutive triple (v_(k−2), v_(k−1), v_k), wrapping around,
        // must succeed and match the first within 1e-8.
        if (compute_oriented_angle(&v[(k + n - 2) % n], &angle, &v[(k + n - 1) % n], &v[k]) != 1)
            return 0;
        if (k == 0) {
            first_angle = angle;
        } else if (fabs(angle - first_angle) > GEOMETRY_EPSILON) {
            return 0;
        }
    }
    if (vertex_count) *vertex_count = n;
    if (centre || step) {
        Point2D circle_centre;
        double radius;
        // Any three vertices of a regular outline lie on its circumcircle; failure clears
        // vertex_count again.
        if (circle_through_three_points(&v[0], &v[1], &v[2], &circle_centre, &radius, 0, 0) != 1) {
            if (vertex_count) *vertex_count = 0;
            return -3;
        }
        if (centre) *centre = circle_centre;
        if (step) {
            // A chord of length side subtends θ with side² = 2r²(1 − cos θ). A regular pentagon
            // has θ = 72°, so step = round(72·5/360) = 1; a pentagram has θ = 144°, step 2.
            double chord_angle = acos_clamped(1 - side * side / (2 * radius * radius));
            *step = (int)floor(chord_angle * n / TWO_PI + 0.5);
        }
    }
    return 1;
}

int compute_vertex_centroid(Point2D *point, const Point2D *v, int n) {
    if (point) point->x = point->y = 0;
    if (!point || !v || n < 3) return 0;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        x += v[i].x;
        y += v[i].y;
    }
    point->x = x / n;
    point->y = y / n;
    return 1;
}

static double clamp_unit(double value) {
    if (value < 0) return 0;
    if (value > 1) return 1;
    return value;
}

int locate_point_in_polygon(int n, const Point2D *v, const Point2D *x, double *first,
                            double *second) {
    if (first) *first = 0;
    if (second) *second = 0;
    if (!v || !x || n <= 2 || !first || !second || first == second) return -1;
    Point2D g;
    if (compute_vertex_centroid(&g, v, n) != 1) return -2;
    int edge = -1;
    Point2D hit = {0, 0};
    // The first edge whose segment meets the ray from the mean G through X chooses the fan
    // triangle, and the loop stops there.
    for (int i = 0; i < n && edge < 0; ++i) {
        Point2D point;
        double t, s;
        int code = intersect_lines(&g, x, LINE_TYPE_RAY, &v[i], &v[(i + 1) % n],
                                   LINE_TYPE_SEGMENT, &point, &t, &s);
        if (code == -6) return 1;  // X is the mean: (0, 0)
        // An edge of no length (two vertices dragged together) bounds no
        // triangle of the fan; its neighbours meet the ray at that vertex.
        if (code == -7) continue;
        if (code < 0) return -3;
        if (code == 1) {
            edge = i;
            hit = point;
        }
    }
    if (edge < 0) return 0;
    Point2D a = v[edge];
    Point2D b = v[(edge + 1) % n];
    Point2D target = *x;
    // X beyond the edge it was seen through lies outside; it is replaced by the nearest point of
    // that edge, fraction clamped to [0, 1].
    if (pv_distance(target, g) > pv_distance(hit, g)) {
        Point2D d = pv_sub(b, a);
        double length2 = pv_squared_length(d);
        double f = length2 > 0 ? clamp_unit(pv_dot(pv_sub(target, a), d) / length2) : 0;
        target = pv_add(a, pv_scale(d, f));
    }
    // target − G = u·(a − G) + w·(b − G): the lines through the target parallel
    // to each side of the fan triangle meet the other side at u and w.
    Point2D ga = pv_sub(a, g);
    Point2D gb = pv_sub(b, g);
    Point2D gx = pv_sub(target, g);
    double det = pv_cross(ga, gb);
    if (fabs(det) <= GEOMETRY_EPSILON) return 0;  // the fan triangle is flat
    // Cramer's rule for target − G = u·ga + w·gb; clamping absorbs rounding past the triangle's
    // sides.
    double u = clamp_unit(pv_cross(gx, gb) / det);
    double w = clamp_unit(pv_cross(ga, gx) / det);
    // u = 1 would push first to edge + 1, outside the fan form; such a point is written as vertex
    // v_edge, second = 1 on the previous edge (edge 0 wraps to n − 1), and w is dropped.
    if (u == 1) {
        *first = edge == 0 ? n - 1 : edge - 1;
        *second = 1;
    } else {
        *first = edge + u;
        *second = w;
    }
    return 1;
}

int point_in_polygon_at(int n, double first, double second, const Point2D *v, Point2D *point) {
    if (point) point->x = point->y = 0;
    if (!v || !point || n < 3) return 0;
    Point2D g;
    if (compute_vertex_centroid(&g, v, n) != 1) return -1;
    if (!(first >= 0) || !(first < (double)n)) return -2;
    int i = (int)first;
    double u = first - i;
    // Example with G at the origin: first = 2.5, second = 0.5 gives 0.5·v_2 + 0.5·v_3.
    if (!(u >= 0 && u <= 1) || !(second >= 0 && second <= 1)) return -3;
    Point2D a = pv_sub(v[i], g);
    Point2D b = pv_sub(v[(i + 1) % n], g);
    *point = pv_add(g, pv_add(pv_scale(a, u), pv_scale(b, second)));
    return 1;
}

int make_frame_box(Point2D out_corners[4], const Point2D *position, double width, double height) {
    if (!out_corners || !position) return 0;
    // For positive width and height both box makers list their corners counter-clockwise, so the
    // shoelace area is w·h.
    out_corners[0] = Point2D{position->x, position->y};
    out_corners[1] = Point2D{position->x + width, position->y};
    out_corners[2] = Point2D{position->x + width, position->y + height};
    out_corners[3] = Point2D{position->x, position->y + height};
    return 1;
}

int make_hanging_box(Point2D out_corners[4], const Point2D *position, double width, double height) {
    if (!out_corners || !position) return 0;
    out_corners[0] = Point2D{position->x, position->y};
    out_corners[1] = Point2D{position->x, position->y - height};
    out_corners[2] = Point2D{position->x + width, position->y - height};
    out_corners[3] = Point2D{position->x + width, position->y};
    return 1;
}
