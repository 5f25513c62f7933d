// The circular-object family of the figure: circles (kinds 20, 21, 22, 24)
// and arcs (kinds 23, 25). It owns CircleData and ArcData, computes each kind
// for the evaluator, checks the parents for the builders and answers the
// drawing, rectangle, pick and distance questions of the per-kind dispatch.
// The compass constructions are built circles of kind 24.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

struct CircleData {
    Point2D centre;
    double radius;   // >= 0
    double phase;    // angle about the centre of the point that defines the circle; 0 when none
};

// An arc: the circle's phase is its start angle (of the first end point).
struct ArcData {
    CircleData circle;
    double sweep;          // signed: positive counter-clockwise, |sweep| < 2π
    Point2D first_end;
    Point2D second_end;
};

struct BuiltCircleData {   // kind 24
    CircleData circle;
    int build_code;        // 28..37
};

// Kinds 43 and 44: the circle or arc after the instance's output index.
struct MacroInstanceCircleData {
    int output_index;
    CircleData circle;
};

struct MacroInstanceArcData {
    int output_index;
    ArcData arc;
};

struct BuiltArcData {      // kind 25
    ArcData arc;
    int build_code;        // 38..43
};

// The payload size of kinds 20..25 (header excluded); 0 otherwise.
int get_circle_payload_size(int kind);

// The CircleData of kinds 20..25, 43 and 44 (for arcs the circle part); none
// otherwise.
CircleData *get_circle_data(FigureObject *object);
const CircleData *get_circle_data(const FigureObject *object);
// The ArcData of kinds 23, 25 and 44; none otherwise.
ArcData *get_arc_data(FigureObject *object);
const ArcData *get_arc_data(const FigureObject *object);
// The point object that is the centre: kinds 20, 21 their first parent;
// kind 24 with build code 28 its third parent, 29..31 its second.
FigureObject *get_circle_center_object(FigureObject *object);
// Kind 24 (28..37) or kind 25 (38..43).
int store_circle_build_code(FigureObject *object, int build_code);
// Kind 20: stores the absolute value of a finite radius. No invalidation.
int store_circle_radius(FigureObject *object, double radius);

int copy_circle_data(const CircleData *source, CircleData *target);
int copy_arc_data(const ArcData *source, ArcData *target);

// Evaluators: 1 defined, 0 undefined (the stored data unchanged).
int evaluate_circle_by_center_and_radius(FigureObject *object);   // 20
int evaluate_circle_by_center_and_point(FigureObject *object);    // 21
int evaluate_circle_by_three_points(FigureObject *object);        // 22
int evaluate_circle_arc_by_three_points(FigureObject *object);    // 23
int evaluate_circle_built(FigureObject *object);                  // 24
int evaluate_circle_arc_built(FigureObject *object);              // 25

int check_circle_parents(FigureObject *const *parents, int kind, int count, int build_code);

// The circle (and arc, when given) against the box: count -1 whole circle,
// -2 a circle of radius 0 whose centre lies inside, else the visible pieces.
// 1 visible; 0 with the count 0 otherwise. Shape and arc are optional.
int clip_circle_data_to_box(const Box2D *box, const CircleData *circle, const ArcData *arc,
                            DrawShape *shape);
int clip_circle_to_rect(FigureObject *object, DrawShape *shape, const Box2D *box);
// 1 when the outline passes through the box.
int test_circle_meets_rect(FigureObject *object, const Box2D *box);
int pick_circle_part(const Box2D *box, FigureObject *object, PickPart *part);
int compute_circle_distance(FigureObject *object, const Point2D *position, double *out_distance);

// 1 when the circle passes through the point because of how it was built.
int circle_passes_through_by_construction(FigureObject *point, FigureObject *object);
