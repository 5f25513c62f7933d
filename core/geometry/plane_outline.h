// Closed vertex outlines of the plane kernel: outline parameters, nearest point,
// perimeter, area, orientation, the even-odd inside test, convexity,
// regularity, the fan coordinates of a point in a polygon, and the corners
// of axis-parallel boxes.
// An outline is n vertices v_0 … v_(n−1); edge i runs from v_i to v_((i+1) mod n).
// A position on it is u = i + f with 0 ≤ i < n and 0 ≤ f < 1.
// Fan coordinates (i + u, w) name G + u·(v_i − G) + w·(v_(i+1) − G), G the mean
// of the vertices, 0 ≤ u < 1, 0 ≤ w ≤ 1.
#pragma once

#include "core/base/geometry_types.h"

int is_valid_outline_parameter(int edge, int n, double fraction);
// v_i + f·(v_(i+1) − v_i); -2 for an invalid u, 0 on a missing argument.
int point_at_outline_parameter(double u, Point2D *point, const Point2D *v, int n);
// The (unnormalised) vector of the edge that holds u; 0 when n < 3 or missing,
// -2 for an invalid u.
int outline_edge_direction(double u, int n, Point2D *direction, const Point2D *v);
// Nearest point of the closed outline to X; on a tie the first edge wins, and a
// vertex is reported at the start of its outgoing edge. point and distance are
// optional. 0 on a missing argument, -2 when n ≤ 0.
int project_point_on_polygon_outline(const Point2D *v, int n, const Point2D *x, Point2D *point,
                                     double *u, double *distance);
int compute_outline_perimeter(const Point2D *v, int n, double *length);
// Shoelace area, positive for a counter-clockwise outline, 0 below 3 vertices.
int compute_signed_area(int n, const Point2D *v, double *area);
// The first turn (v_(k+1) − v_k) × (v_(k+2) − v_k) larger than 1e-8 in size:
// 1 with it, -1 when every turn is flat, 0 when n < 3 or missing.
int compute_outline_orientation(int n, const Point2D *v, double *value);
// Even-odd test; on the unit square the right and top sides and the corner
// (1, 1) are inside, the other sides and corners outside. stop_after_two: the
// outline is known to be convex. 0 when n ≤ 2 or missing (inside zeroed).
int test_point_in_polygon(const Point2D *x, const Point2D *v, int n, int stop_after_two,
                          int *inside);
// 1 convex (flat turns ignored), 0 not, including outlines that cross
// themselves while turning one way; -1 when n < 3 or v is missing.
int is_convex_outline(int n, const Point2D *v);
// Drops flat vertices in place and writes the new count back; -1 when n ≤ 2,
// v is missing, or a triangle would lose a vertex.
int remove_collinear_vertices(int *n, Point2D *v);
// 1 when all sides and all turning angles are equal within 1e-8, with the
// circumcentre, n and the winding step (1 convex, 2 for a pentagram) in the
// optional outputs; 0 not regular, -1 n < 3 or missing, -3 no centre.
int detect_regular_polygon(int n, const Point2D *v, Point2D *centre, int *vertex_count, int *step);
// The mean of the vertices (not the area centroid); 0 when n < 3 or missing.
int compute_vertex_centroid(Point2D *point, const Point2D *v, int n);
// Fan coordinates of X, moved onto the outline when X lies outside. 1; 0 when
// the ray from the mean through X meets no edge; -1 bad arguments (first and
// second must be distinct variables), -2 no mean, -3 a failed intersection.
int locate_point_in_polygon(int n, const Point2D *v, const Point2D *x, double *first,
                            double *second);
// The point of fan coordinates (first, second). -2 edge index outside [0, n),
// -3 a coordinate outside [0, 1], 0 when n < 3 or missing.
int point_in_polygon_at(int n, double first, double second, const Point2D *v, Point2D *point);

// The four corners of an axis-parallel box of width w and height h.
// (x, y), (x + w, y), (x + w, y + h), (x, y + h) from the lower-left corner.
int make_frame_box(Point2D out_corners[4], const Point2D *position, double width, double height);
// (x, y), (x, y - h), (x + w, y - h), (x + w, y) from the upper-left corner.
int make_hanging_box(Point2D out_corners[4], const Point2D *position, double width, double height);
