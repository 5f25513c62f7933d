// The conic objects of the figure: conics by five points (kind 34), ellipses
// and hyperbolas by their foci and a point (35, 36), parabolas by focus and
// vertex (37) and images of conics under a transformation (38). Each holds a
// ConicRecord (conic_record.h) that its evaluation refills from five points;
// this module owns that payload and answers the evaluation, parent checks,
// drawing, rectangle and distance questions of the kind rows.
//
// Invariants of a ConicPayload:
//  (1) record is owned and size is its byte size; both are 0 together.
//  (2) After its evaluator failed the record is zero-filled (type 0) and the
//      shape code is 0. A conic left undefined because a parent is (its
//      evaluator not called) keeps its last record: readers go by the
//      object's defined flag.
//  (3) The shape code is computed from the record by update_conic_shape and
//      copied with it; nothing else writes it.
#pragma once

#include <stdint.h>

#include "core/geometry/conic_record.h"
#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

// Shape codes: how the evaluated conic is shown and described.
enum ConicShape {
    CONIC_SHAPE_NONE = 0,        // undefined or empty
    CONIC_SHAPE_ELLIPSE = 1,
    CONIC_SHAPE_CIRCLE = 2,      // an ellipse whose axes are equal
    CONIC_SHAPE_HYPERBOLA = 3,
    CONIC_SHAPE_PARABOLA = 4,
    CONIC_SHAPE_ONE_LINE = 5,
    CONIC_SHAPE_TWO_LINES = 6
};

// The payload of kinds 34..37, and the start of the others'.
struct ConicPayload {
    ConicRecord *record;   // owned, zero-filled when allocated
    int32_t size;          // byte size of the record; 0 when none
    int32_t shape;         // ConicShape
};

struct BuiltConicPayload {         // kind 38
    ConicPayload conic;
    int32_t build_code;            // 56..61
};

struct MacroInstanceConicPayload { // kind 48: the conic after the instance's output index
    int32_t output_index;
    ConicPayload conic;
};

// The payload size of kinds 34..38 (header excluded); 0 otherwise.
int get_conic_payload_size(int kind);
// The ConicPayload of kinds 34..38 and 48; none for every other kind.
ConicPayload *get_conic_data(FigureObject *object);
const ConicPayload *get_conic_data(const FigureObject *object);
// The build code of kind 38; 0 for every other object.
int get_conic_build_code(const FigureObject *object);
// Kind 38, codes 56..61.
int store_conic_build_code(FigureObject *object, int build_code);

// Frees a record the payload holds, then allocates a zero-filled one (shape
// 0). 1; 0 without object, payload or memory (the payload is then empty).
int alloc_conic_record(FigureObject *object);
// Frees the record and clears the payload; 1, 0 without payload.
int release_conic_record(ConicPayload *payload);
// The kind rows' release: release_conic_record of the object's payload.
int free_conic_data(FigureObject *object);
// Makes target an exact copy of source (record and shape code). A target
// record of another size is replaced; the source must hold a record. 1 or 0,
// with the target unchanged when the source has no record.
int copy_conic_data(ConicPayload *target, const ConicPayload *source);

// The shape code from the record: types 0..5 give 0, 1 (2 for a circle), 3,
// 4, 5, 6. 0 without record or for a type outside 0..5, else 1.
int update_conic_shape(ConicPayload *payload);

// Evaluators: 1 defined, 0 undefined (record zero-filled, shape 0).
int evaluate_conic_by_points(FigureObject *object);   // 34..37
int evaluate_conic_built(FigureObject *object);       // 38

// 1 when the parents fit the kind (and build code for kind 38): exact count,
// the right families; kinds 34..36 want points with a position, none twice;
// kind 37 two different points.
int check_conic_parents(FigureObject *const *parents, int count, int kind, int build_code);

// 1 when the conic meets the closed rectangle.
int test_conic_meets_rect(FigureObject *object, const Box2D *rect);
// With a shape: the visible intervals in points/params and, as the shape's
// polyline (its count in points), the segments that follow them within 0.01.
// 0 with count 0 and no polyline when nothing of the conic lies in the
// rectangle; without a shape the meeting test.
int clip_conic_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape);
// Distance to the nearest point of the conic; 1, or 0 (distance 0) when the
// conic has no nearest point.
int compute_conic_distance(FigureObject *object, const Point2D *position, double *out_distance);

// 1 when the conic passes through the point because of how it was built.
int conic_passes_through_by_construction(FigureObject *point, FigureObject *object);
