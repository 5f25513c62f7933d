// The vector family of the figure: the vector between two points (kind 17),
// the sum of two vectors placed at a point (kind 18) and the transformed
// vectors (kind 19). A vector is a bound arrow from a start to an end point;
// its carrier line is a segment, so that every straight-object operation
// (intersections, projections, parallels, points on it) takes a vector too.
// The displacement a vector stands for is always its end minus its start.
#pragma once

#include "core/base/geometry_types.h"
#include "core/geometry/lines.h"
#include "core/base/shape_records.h"

struct FigureObject;

// The payload of kinds 17 and 18. The evaluators keep the carrier's first
// and second points equal to start and end; the builders make the carrier a
// segment, and its extent block stays zero.
struct VectorData {
    Point2D start;
    Point2D end;
    LineData carrier;
};

struct BuiltVectorData {        // kind 19
    VectorData vector;
    int build_code;             // 22..27
};

// The macro-instance vector (kind 42): its output index, then the vector.
struct MacroInstanceVectorData {
    int output_index;
    VectorData vector;
};

// The payload size of kinds 17..19 (header excluded); 0 otherwise.
int get_vector_payload_size(int kind);

// The VectorData of kinds 17..19 and 42; none for anything else.
VectorData *get_vector_data(FigureObject *object);
const VectorData *get_vector_data(const FigureObject *object);
// Kind 19 only, 22..27.
int store_vector_build_code(FigureObject *object, int build_code);
// The whole record; 0 on a missing argument.
int copy_vector_data(const VectorData *source, VectorData *target);

// Evaluators: 1 defined (start, end and carrier stored), 0 undefined (the
// stored points unchanged).
int evaluate_line_vector_by_two_points(FigureObject *object);                 // 17
int evaluate_line_vector_by_point_and_two_vectors(FigureObject *object);      // 18
int evaluate_line_vector_built(FigureObject *object);                         // 19

// The six plane transformations, in the order every built family numbers its
// build codes from its central symmetry on.
enum PlaneTransformation {
    TRANSFORM_CENTRAL_SYMMETRY = 0,   // operand: centre point
    TRANSFORM_AXIAL_SYMMETRY = 1,     // operand: line-like axis
    TRANSFORM_BY_VECTOR = 2,          // operand: vector
    TRANSFORM_BY_TWO_POINTS = 3,      // operands: start and end points
    TRANSFORM_ROTATION = 4,           // operands: centre point, defined angle number
    TRANSFORM_DILATION = 5            // operands: centre point, defined ratio number
};
// Applies the transformation, read from its operand objects (the parents
// that follow the source), to n points in place. A dilation also gives its
// ratio (else 1). 0 with the points unchanged when an operand is missing,
// of the wrong family or undefined, or the axis is degenerate.
int transform_points_by_operands(int transformation, FigureObject *const *operands, int n, Point2D *points,
                                 double *out_factor);

// 1 when the parents suit the kind (and build code of kind 19).
int check_vector_parents(FigureObject *const *parents, int count, int kind, int build_code);

// The shaft against the box: count 1 or 2 (smallest and largest parameter
// along start -> end); a null vector is its start point. With no shape only
// visibility is answered. The arrow head is the drawing layer's business.
int clip_vector_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape);
// Distance to the nearest point of the shaft; a null vector measures from
// its start.
int compute_vector_distance(FigureObject *object, const Point2D *position, double *out_distance);

// 1 when the vector starts or ends at the point because of how it was built.
int vector_passes_through_by_construction(FigureObject *point, FigureObject *object);
