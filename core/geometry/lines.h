// The straight-object family of the figure: lines, rays and segments (kinds
// 10 to 16). It owns LineData, computes each kind for the evaluator, checks
// the parents for the builders, answers the drawing, pick and distance
// questions of the per-kind dispatch, and keeps the smart-line extent: a line
// or ray is drawn only over the stretch its construction uses, plus a margin.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/object_kinds.h"
#include "core/base/shape_records.h"

#include <stdint.h>

struct FigureObject;

// The payload every straight object carries. The point at parameter t is
// first + t (second - first). Extents are lengths from the first point along
// the unit direction; segments keep the whole extent block (smart ..
// end_extent) zero.
struct LineData {
    Point2D first;
    Point2D second;
    LineType type;
    int smart;              // the smart drawing is on (lines and rays only)
    double start_minimum;   // always drawn before the first point (>= 0)
    int start_follows;      // the start grows to reach the objects on the line
    double end_minimum;     // always drawn beyond the first point (>= 0)
    int end_follows;
    int extent_valid;       // the computed extents are up to date; readers
                            // of the extents compute them first when not
    int suspended;          // > 0 while a locus samples: no extent is computed
    double start_extent;    // computed
    double end_extent;      // computed
};

// Kinds 10 and 12. The direction is stored as given (any non-null length);
// it is null when the object is created.
struct LineDirectionData {
    LineData line;
    Point2D direction;
};

struct PolygonEdgeData {    // kind 15
    LineData line;
    int edge_index;         // 0-based; untrusted when read from a file
};

struct BuiltLineData {      // kind 16
    LineData line;
    int build_code;         // 11..21
};

struct MacroInstanceLineData {  // kind 41: the line after the instance's output index
    int output_index;
    LineData line;
};

// The margin drawn beyond the computed extents of a smart line.
static const double SMART_LINE_MARGIN = 1.5;

// The payload size of a straight kind 10..16 (header excluded); 0 otherwise.
int get_line_payload_size(int kind);

// The LineData of kinds 10 to 16 and 41, the carrier line of a vector; none
// for anything else.
LineData *get_line_data(FigureObject *object);
const LineData *get_line_data(const FigureObject *object);
int get_polygon_edge_index(int *out_index, const FigureObject *object);
// Kind 15 only: stores the edge index as it is.
int store_polygon_edge_index(FigureObject *object, int index);
// Kind 16 only, 11..21.
int store_line_build_code(FigureObject *object, int build_code);
// Sets the line type of a line, ray or segment kind (the builders).
int store_line_type(FigureObject *object, LineType type);
// Kind 16: build codes 11..15 give a line, 16..21 the first parent's type.
int init_built_line_type(FigureObject *object);
// Kinds 10 and 12; refuses the null vector. No invalidation.
int store_line_direction(const Point2D *direction, FigureObject *object);
// Kinds 10 and 12: the stored direction.
int read_line_direction(const FigureObject *object, Point2D *out_direction);

int copy_line_data(const LineData *source, LineData *target);
// Copies the extent block only.
int copy_line_extent(const LineData *source, LineData *target);

// Evaluators: 1 defined (points stored), 0 undefined (points unchanged).
int evaluate_line_by_point_and_direction(FigureObject *object);   // 10, 12
int evaluate_line_by_two_points(FigureObject *object);            // 11, 13, 14
int evaluate_line_edge_of_polygon(FigureObject *object);          // 15
int evaluate_line_built(FigureObject *object);                    // 16

// 1 when the parents suit the kind (and build code of kind 16).
int check_line_parents(FigureObject *const *parents, int count, int kind, int build_code);

// Smart-line extent.
// The kinds that may carry line data (the straight kinds, the carrier line of
// a vector, the macro-instance line and vector) and, with them, those that
// widen a smart line (points on it, intersection points): one bit each, so
// that the extent walks and the kind table tell them without a payload.
constexpr uint64_t kind_range_bits(int low, int high) {
    uint64_t bits = 0;
    for (int kind = low; kind <= high; ++kind) bits |= 1ull << kind;
    return bits;
}
constexpr uint64_t kLineDataKinds = kind_range_bits(KIND_LINE_BY_POINT_AND_DIRECTION, KIND_LINE_BUILT) |
                                    kind_range_bits(KIND_LINE_VECTOR_BY_TWO_POINTS, KIND_LINE_VECTOR_BUILT) |
                                    kind_range_bits(KIND_MACRO_INSTANCE_LINE, KIND_MACRO_INSTANCE_VECTOR);
constexpr uint64_t kSmartExtentKinds = kLineDataKinds | 1ull << KIND_POINT_ON | 1ull << KIND_POINT_INTERS;
static_assert(KIND_MACRO_INSTANCE_VECTOR < 64 && KIND_MACRO_INSTANCE_LINE + 1 == KIND_MACRO_INSTANCE_VECTOR,
              "the kinds with a line fit one word");
constexpr int kind_in_bits(uint64_t bits, int kind) { return (unsigned)kind < 64u && ((bits >> kind) & 1u); }
// The kinds whose lines and rays store their drawn stretch in the figure
// text: the straight kinds and the line a macro makes.
constexpr int is_smart_line_kind(int kind) {
    return (kind >= KIND_LINE_BY_POINT_AND_DIRECTION && kind <= KIND_LINE_BUILT) || kind == KIND_MACRO_INSTANCE_LINE;
}
// Resets the extent block: a new line or ray is smart and follows its points.
int init_smart_line(FigureObject *object);
// Applies the stored smart-line attribute (negative minimums become 0).
int store_smart_line_settings(int smart, double start_minimum, int start_follows,
                              double end_minimum, int end_follows, FigureObject *object);
// Lines and rays only; invalidates the extent when the flag changed.
int store_smart_line_flag(FigureObject *object, int on);
// Clears the valid flag of this extent and of the extents depending on it.
int invalidate_smart_line_extent(FigureObject *object);
// Recomputes an invalid extent; 0 when suspended or without line data.
int compute_smart_line_extent(FigureObject *object);
// How far the objects on the line reach before and beyond the first point
// (both 0 unless smart).
int measure_smart_line_span(FigureObject *object, double *out_start, double *out_end);
// which: 1 the start handle (lines only), 2 the end handle.
int read_smart_line_handle(FigureObject *object, Point2D *out_point, int which);
// Widens (or resets) the drawn extent toward the position; 1 when it changed.
int extend_smart_line_to_point(const Point2D *position, FigureObject *object, int which);
// first + d u with u the unit direction first -> second; the first point and
// 0 when the two points coincide.
int point_along_line_direction(double d, const Point2D *second, Point2D *out_point,
                               const Point2D *first);

// Per-kind functions of the dispatch. With no shape the clip only answers
// whether something of the object lies in the box.
int clip_line_to_rect(const Box2D *box, FigureObject *object, DrawShape *shape);
int pick_line_part(FigureObject *object, const Box2D *box, PickPart *part);
int compute_line_distance(FigureObject *object, const Point2D *position, double *out_distance);

// 1 when the line passes through the point because of how the line was built.
int line_passes_through_by_construction(FigureObject *point, FigureObject *object);
