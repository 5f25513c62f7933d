// Family payloads read by value for the kinds that build on other families,
// and the evaluated point and line getters the geometric kinds share. Every
// getter clears its outputs when it answers 0.
#pragma once

#include "core/base/geometry_types.h"

struct FigureObject;
struct PolygonTriangle;

// Circles and arcs. The phase is the angle of the circle's defining point;
// an arc also gives its start angle, sweep (negative: clockwise) and ends.
struct CircleGeometry {
    Point2D centre;
    double radius;
    double phase;
    int is_arc;
    double start;
    double sweep;
    Point2D first_end;
    Point2D second_end;
};

int is_segment_object(const FigureObject *object);     // line data of type segment
int is_smartline(const FigureObject *object);
// Evaluates: a defined object with line data of type line or ray.
int is_line_or_ray(FigureObject *object);

// 1 when every coordinate, length and angle of the object's payload of the
// family is finite; 1 too for an object without one. has_finite_geometry
// asks every family's (a macro's output may be of any); points and numbers
// are told by the kind table.
int has_finite_line_geometry(const FigureObject *object);
int has_finite_vector_geometry(const FigureObject *object);
int has_finite_circle_geometry(const FigureObject *object);  // a circle or an arc
int has_finite_polygon_geometry(const FigureObject *object);
int has_finite_sector_geometry(const FigureObject *object);
int has_finite_angle_mark_geometry(const FigureObject *object);
int has_finite_conic_geometry(const FigureObject *object);
// A polyhedron (prism, pyramid, regular) or a round solid.
int has_finite_solid_geometry(const FigureObject *object);
int has_finite_geometry(const FigureObject *object);

// Family payloads read by value, for the kinds that build on other families.
// Each answers 1 with the outputs filled when the object carries that
// family's payload, else 0 with them cleared; none evaluates.
int read_line_points(const FigureObject *object, Point2D *out_p, Point2D *out_q,
                     LineType *out_type);
int read_line_smart_switch(const FigureObject *object, int *out_on);
int read_vector_points(const FigureObject *object, Point2D *out_start, Point2D *out_end);
int read_circle_geometry(const FigureObject *object, CircleGeometry *out);
// The vertex array is borrowed from the payload.
int read_polygon_outline(const FigureObject *object, const Point2D **out_vertices, int *out_count,
                         int *out_convex);
// The first point, the centre and the second point of a circle sector.
int read_circlesector_points(const FigureObject *object, Point2D out_points[3]);
// Conics and loci: -1 when the object carries no such payload; otherwise the
// answer of the family (1 found, 0 none) with the outputs filled on 1.
int read_conic_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction);
int project_on_conic_object(const FigureObject *object, const Point2D *x, double *out_s);
int read_locus_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction);
int project_on_locus_object(const FigureObject *object, const Point2D *x, double *out_s);

// Evaluated getters (query_: evaluate first, require a defined object);
// query_line_type reads the stored type without evaluating.
int query_point_position(FigureObject *object, Point2D *out_position);
int query_line_points(FigureObject *object, Point2D *out_p, Point2D *out_q);
int query_line_type(const FigureObject *object, LineType *out_type);
// Facets: a copy of the polygon in space (release_block) with its count,
// normal and convex flag.
int query_facet_polygon(FigureObject *object, Point3D **out_vertices, int *out_count, Point3D *out_normal,
                        int *out_convex);
// A new copy of the interior's triangles (none for an empty interior); 0
// also when the fill fails, and the polygon is then drawn outlined only.
int query_polygon_triangles(FigureObject *object, PolygonTriangle **out_triangles, int *out_count);

// Free point, point on an object (projected), point in a region: refuses
// another kind or a rejected position; otherwise stores it and invalidates
// the point's dependants.
int change_point_position(FigureObject *object, const Point2D *position);
