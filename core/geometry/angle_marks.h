// The angle-mark family of the figure: the mark of the angle ABC given by
// three points (kind 84) and the transformed marks (kind 85). A mark is drawn
// at the vertex as a small arc from the first side to the second, or as a
// square corner when the angle is right; it is picked through its rectangle
// test only (no part pick, no distance).
#pragma once

#include "core/geometry/circles.h"
#include "core/base/geometry_types.h"
#include "core/base/shape_records.h"

struct FigureObject;

// The payload of kind 84. A, B and C are the construction; size and the
// at-most-180 flag are the user's; the right-angle flag and the arc are
// derived from them by complete_angle_mark.
struct AngleMarkData {
    Point2D first;       // A, on the first side
    Point2D vertex;      // B
    Point2D third;       // C, on the second side
    double size;         // requested radius in figure units: finite, >= 0
    int at_most_180;     // 1: a reflex angle is marked by its complement
    int right_angle;     // derived: drawn as a square corner
    ArcData arc;         // derived: centre B, the drawn radius, start angle,
                         // sweep in [0, 2π) counter-clockwise, both ends
};

struct BuiltAngleMarkData {    // kind 85
    AngleMarkData mark;
    int build_code;            // 74..79
};

// The macro-instance mark (kind 60): its output index, then the mark.
struct MacroInstanceAngleMarkData {
    int output_index;
    AngleMarkData mark;
};

// The size a new mark gets.
static const double ANGLE_MARK_DEFAULT_SIZE = 0.3;
// The drawn radius never falls below this, so a mark between short sides
// stays visible.
static const double ANGLE_MARK_MINIMUM_RADIUS = 0.15;

// The payload size of kinds 84 and 85 (header excluded); 0 otherwise.
int get_anglemark_payload_size(int kind);

// The AngleMarkData of kinds 60, 84 and 85; none for anything else.
AngleMarkData *get_anglemark_data(FigureObject *object);
const AngleMarkData *get_anglemark_data(const FigureObject *object);
// Kinds 60, 84, 85. Refuses a negative or non-finite size (the mark keeps
// its size). No invalidation: the caller does that.
int store_anglemark_size(double size, FigureObject *object);
// Kinds 60, 84, 85: any non-zero value sets the flag. No invalidation.
int store_anglemark_at_most_180(FigureObject *object, int on);
// Kind 85 only, 74..79.
int store_anglemark_build_code(FigureObject *object, int build_code);
// The whole record; 0 on a missing argument.
int copy_anglemark_data(const AngleMarkData *source, AngleMarkData *target);

// Derives the drawn radius, the arc and the right-angle flag from A, B, C,
// size and the at-most-180 flag. 0 (the derived part unchanged) when A or C
// lies on the vertex or the size is not finite.
int complete_angle_mark(AngleMarkData *mark);

// Evaluators: 1 defined, 0 undefined.
int evaluate_anglemark_by_three_points(FigureObject *object);   // 84
int evaluate_anglemark_built(FigureObject *object);             // 85

// 1 when the parents suit the kind (and build code of kind 85).
int check_anglemark_parents(FigureObject *const *parents, int count, int kind, int build_code);

// The mark against the box. An arc is clipped as an arc (pieces as
// start/end pairs); a square corner gives each visible piece of its two far
// sides as a start/end pair with points_as_polyline set. With no shape only
// visibility is answered. 0 with the shape cleared when nothing is visible.
int clip_anglemark_data_to_box(const AngleMarkData *mark, const Box2D *box, DrawShape *shape);
// The drawing shape of kinds 60, 84, 85; requires a shape.
int clip_anglemark_to_rect(FigureObject *object, const Box2D *box, DrawShape *shape);
// 1 when the mark meets the box.
int test_anglemark_meets_rect(FigureObject *object, const Box2D *box);
