// The circle-sector family of the figure: the sector of a circle between two
// points (kind 86), from a point and an angle (kind 87) and the transformed
// sectors (kind 88). A sector is bounded by two radii and the arc that runs
// counter-clockwise from its first point to its second point. It owns
// CircleSectorData, computes each kind for the evaluator, checks the parents
// for the builders and answers the drawing, rectangle, pick and distance
// questions of the per-kind dispatch.
#pragma once

#include "core/geometry/circles.h"
#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

// The three defining points and the arc derived from them by
// complete_circle_sector: the arc's phase is the start angle in [0, 2π), its
// sweep lies in [0, 2π) (always counter-clockwise), its ends are the two
// points brought onto the circle through the first point.
struct CircleSectorData {
    Point2D first;
    Point2D centre;
    Point2D second;
    ArcData arc;
};

struct BuiltCircleSectorData {   // kind 88
    CircleSectorData sector;
    int build_code;              // 80..85
};

// Kind 61: the macro-instance output index, then the sector.
struct MacroInstanceCircleSectorData {
    int output_index;
    CircleSectorData sector;
};

// The payload size of kinds 86..88 (header excluded); 0 otherwise.
int get_circlesector_payload_size(int kind);
// The CircleSectorData of kinds 86..88 and 61; none otherwise. No evaluation.
CircleSectorData *get_circlesector_data(FigureObject *object);
const CircleSectorData *get_circlesector_data(const FigureObject *object);
// Kind 88 only, 80..85.
int store_circlesector_build_code(FigureObject *object, int build_code);
int copy_circlesector_data(const CircleSectorData *source, CircleSectorData *target);

// Derives the arc from the three points; 0 (arc part untouched) when the
// first point is the centre, so that the sector has no radius.
int complete_circle_sector(CircleSectorData *data);

// Evaluators: 1 defined, 0 undefined.
int evaluate_circlesector_by_a_circle_and_two_points(FigureObject *object);        // 86
int evaluate_circlesector_by_a_circle_a_point_and_a_number(FigureObject *object);  // 87
int evaluate_circlesector_built(FigureObject *object);                             // 88

// 1 when the parents suit the kind (and the build code of kind 88).
int check_circlesector_parents(FigureObject *const *parents, int count, int kind, int build_code);

// The visible arc pieces in the shape's points and the visible pieces of the
// two radii as start/end pairs in its extra points. Without a shape only
// answers whether anything is visible. On 0 count and extra_count are 0.
int clip_circlesector_data_to_box(const Box2D *box, DrawShape *shape, const CircleSectorData *data);
// Per-kind functions of the dispatch.
int clip_circlesector_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape);
int test_circlesector_meets_rect(FigureObject *object, const Box2D *box);
// PART_SECTOR_POINT with the index of the first defining point in the box,
// else PART_SECTOR_ARC when the arc or a radius meets it, else
// PART_SECTOR_INTERIOR when a corner lies inside the sector.
int pick_circlesector_part(FigureObject *object, const Box2D *box, PickPart *part);
// The distance to the arc (to its nearer end beyond it); the radii do not count.
int compute_circlesector_distance(FigureObject *object, const Point2D *position, double *out_distance);
