// The point family of the figure: free points, points on an object, points in
// a region, intersection points, the four vertex-of points and built points.
// It owns their payloads, computes them for the evaluator, places them toward
// a position (dragging, property setters), steps animated points, and answers
// the drawing, hit and distance questions of the per-kind dispatch.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"

struct FigureObject;

// Payloads, after the object header (get_object_payload).
struct FreePointData {             // kind 1
    Point2D position;
};

struct PointOnData {               // kind 2
    double parameter;              // on the support: line parameter, angle from the
                                   // circle's phase, arc fraction, outline parameter ...
    Point2D position;
    Point2D direction;             // unit tangent of the support, in its own direction
};

struct PointInData {               // kind 3
    double first;                  // circle: relative radius; polygon: fan coordinate i + u
    double second;                 // circle: angle from the phase; polygon: fan coordinate w
    Point2D position;
};

struct IntersectionPointData {     // kind 4
    Point2D position;
    int intersection_index;
};

struct VertexPointData {           // kinds 5..8
    int vertex_index;
    Point2D position;
};

struct BuiltPointData {            // kind 9
    int build_code;                // 1..10
    Point2D position;
};

struct MacroInstancePointData {    // kind 40: the point after the instance's output index
    int output_index;
    Point2D position;
};

// The payload size of a point kind (header excluded); 0 for other kinds.
int get_point_payload_size(int kind);

// The position of kinds 1..9; none for other kinds (the macro-instance point
// answers through its kind row). Borrowed from the
// payload: recomputed by every evaluation of kinds 2..9.
Point2D *get_point_coords(FigureObject *object);
// get_point_coords inline, for read_point_position: evaluators read their
// parents' positions through it for every object they compute.
inline Point2D *point_coords_of(FigureObject *object) {
    if (!object) return nullptr;
    void *payload = get_object_payload(object);
    switch (object->kind) {
    case KIND_POINT_FREE: return &static_cast<FreePointData *>(payload)->position;
    case KIND_POINT_ON: return &static_cast<PointOnData *>(payload)->position;
    case KIND_POINT_IN: return &static_cast<PointInData *>(payload)->position;
    case KIND_POINT_INTERS: return &static_cast<IntersectionPointData *>(payload)->position;
    case KIND_POINT_VERTEX_OF_LINE:
    case KIND_POINT_VERTEX_OF_POLYGON:
    case KIND_POINT_VERTEX_OF_CIRCLE:
    case KIND_POINT_VERTEX_OF_CIRCLE_SECTOR: return &static_cast<VertexPointData *>(payload)->position;
    case KIND_POINT_BUILT: return &static_cast<BuiltPointData *>(payload)->position;
    case KIND_MACRO_INSTANCE_POINT: return &static_cast<MacroInstancePointData *>(payload)->position;
    default: return nullptr;
    }
}
// The stored position of a point object, without evaluating it; 0 with out
// untouched when the object is no point.
inline int read_point_position(FigureObject *object, Point2D *out) {
    // point_coords_of answers exactly the point kinds.
    Point2D *position = point_coords_of(object);
    if (!position || !out) return 0;
    *out = *position;
    return 1;
}
int copy_point_coords(const Point2D *source, Point2D *target);

// Placement. None of them invalidates: the caller does.
int place_free_point(FigureObject *object, const Point2D *position);
// Stores the parameter of the support point nearest to the target.
int place_point_on_object(FigureObject *object, const Point2D *target);
// Stores the parameter as it is (the figure text reader).
int store_point_on_parameter(FigureObject *object, double parameter);
int place_point_in_region(FigureObject *object, const Point2D *target);
// Vertex index and build code as the builders and the figure text store them.
int store_point_vertex_index(FigureObject *object, int index);
int store_point_build_code(FigureObject *object, int build_code);

// Evaluators of the point kinds: 1 defined, 0 undefined. The parents are
// evaluated already.
int evaluate_point_on(FigureObject *object);
int evaluate_point_in(FigureObject *object);
int evaluate_point_vertex_of_line(FigureObject *object);
int evaluate_point_vertex_of_polygon(FigureObject *object);
int evaluate_point_vertex_of_circle(FigureObject *object);
int evaluate_point_vertex_of_circle_sector(FigureObject *object);
int evaluate_point_built(FigureObject *object);

// For kinds 5, 6, 7, 8 respectively: 1 with the vertex index; otherwise 0
// with the output -1 (untouched when it is missing).
int get_line_vertex_index(int *out_index, const FigureObject *object);
int get_polygon_vertex_index(int *out_index, const FigureObject *object);
int get_circle_vertex_index(int *out_index, const FigureObject *object);
int get_circlesector_vertex_index(int *out_index, const FigureObject *object);

// One animation step of a free point, a point on an object or a point in a
// region; 1 when the point can move (and moved by the step when one is
// given, sets step->moved and step->end_reached), 0 otherwise. Without a step
// or with a distance of 0 it only checks and changes nothing.
int step_animated_point(FigureObject *object, AnimationStep *step);

// The outline parameter reached by walking a signed length along the closed
// outline of n vertices from parameter (edge index + fraction), whole turns
// dropped. 0 for an invalid parameter or no perimeter.
int walk_outline_parameter(const Point2D *v, int n, double parameter, double distance,
                           double *out_parameter);

// Per-kind functions of the dispatch.
int compute_point_distance(FigureObject *object, const Point2D *position, double *out_distance);
int test_point_meets_rect(FigureObject *object, const Box2D *rect);
// As the test; with a shape, a point inside gives count 1 and points[0].
int clip_point_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape);

// 1 when the point lies on the object because of how the point was built.
int point_lies_on_by_construction(FigureObject *point, FigureObject *object);
