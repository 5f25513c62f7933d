// The vector library of space: 3D vectors and normals, measures and the
// triangulation of planar polygons in space, projections, and the line tests
// against planes, discs, polygons, spheres, cylinders and cones through which
// the solids of the figure are picked with a ray from the view.
// A line in space is given by two points A and B; its point at parameter t is
// A + t(B - A). Argument orders follow the established interface of each
// routine (the pick callers pass them so), not the usual "record first".
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;

// One triangle of a polygon triangulated in space. The corners run
// counter-clockwise seen from the side the polygon's normal points to;
// outline[i] is 1 when the edge from corner i to corner i + 1 (mod 3) is a
// piece of the polygon's outline, 0 for an inner edge.
struct FacetTriangle {
    Point3D corner[3];
    int outline[3];
};

// Vectors.
int normalize_vector3(Point3D *vector);
int vector3_length(const Point3D *vector, double *length);
int cross_product3(const Point3D *a, Point3D *out, const Point3D *b);
// (B - A) x (C - A), not normalised.
int triangle_normal3(const Point3D *a, const Point3D *b, const Point3D *c, Point3D *out);
int point_distance3(const Point3D *a, double *distance, const Point3D *b);

// Planar polygons in space (n vertices, closed).
// Unit normal of the first corner triangle that has one; -2 when none has.
int polygon_normal3(int count, const Point3D *vertices, Point3D *normal);
int compute_polygon_perimeter_3d(const Point3D *vertices, int count, double *length);
// Signed area seen from the side the normal points to (positive when the
// polygon turns counter-clockwise there); -1 for a null normal.
int compute_polygon_area_3d(const Point3D *normal, const Point3D *vertices, int count, double *area);
// Even-odd triangulation of the polygon in its plane. On success the caller
// owns *triangles (release_block) holding *count records.
int triangulate_polygon_3d(int count, const Point3D *vertices, const Point3D *normal,
                           int *triangle_count, FacetTriangle **triangles);

// Projections. The line runs from A (t = 0) to B (t = 1).
int project_point_on_line_3d(const Point3D *x, const Point3D *b, Point3D *foot, double *t,
                             const Point3D *a);
int project_point_on_plane(const Point3D *normal, const Point3D *plane_point, const Point3D *x,
                           Point3D *foot);

// Line A->B against a plane through plane_point with the given normal:
// 1 and the hit; 0 parallel and off the plane; -1 missing argument, -2 A = B,
// -3 null normal, -4 the line lies in the plane.
enum {
    LINE_PLANE_MISSING_ARGUMENT = -1,
    LINE_PLANE_NULL_LINE = -2,
    LINE_PLANE_NULL_NORMAL = -3,
    LINE_PLANE_IN_PLANE = -4
};
int intersect_line_plane_3d(const Point3D *a, double *t, const Point3D *b, Point3D *point,
                            const Point3D *plane_point, const Point3D *normal);
// Line A->B against the disc of centre C, normal N and radius r: 1 and the
// hit, 0 (outputs untouched) when it misses; -1 missing argument, -2 r < 0,
// -3 the plane test failed.
int intersect_line_disc(const Point3D *b, const Point3D *normal, const Point3D *a,
                        const Point3D *centre, double *t, Point3D *point, double radius);
// Line A->B against a planar polygon (the face test of the polyhedral picks).
// 1 with t, the point and optionally the distance from the hit to the outline;
// 0 (t, point and distance zeroed) when the line misses or is parallel;
// -1 bad argument, -2 plane test failed, -4/-5 no plane frame, -6 out of
// memory, -7 inside test failed. `convex` lets the inside test stop early.
int intersect_line_polygon_3d(const Point3D *b, const Point3D *a, int count,
                              const Point3D *vertices, const Point3D *normal, int convex,
                              double *t, Point3D *point, double *distance);

// Quadric tests. Each writes up to two parameters in ascending order and their
// points (arrays of 2) and answers the number of intersections, or a negative
// code: -1 missing argument, -2 r < 0, -3 A = B, then per routine below.
int intersect_line_sphere(Point3D *points, double radius, double *params, const Point3D *centre,
                          const Point3D *b, const Point3D *a);
// Infinite cylinder of axis E0E1 (no caps); -4 E0 = E1, -5 solver failure.
int intersect_line_cylinder(const Point3D *axis_end, Point3D *points, double radius,
                            double *params, const Point3D *axis_start, const Point3D *b,
                            const Point3D *a);
// Double cone with apex V through the circle of radius r about the base
// centre C, perpendicular to the axis; -4 V = C, -5 solver failure.
int intersect_line_cone(const Point3D *apex, const Point3D *b, double *params, Point3D *points,
                        double radius, const Point3D *base_centre, const Point3D *a);

// Parent check of the cylinder and cone builders: 1 when the first of the two
// parents is a full circle (not an arc) and the second a number, else 0.
int check_circle_and_number_parents(FigureObject *const *parents);
