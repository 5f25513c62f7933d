// The per-kind dispatch: the row of each object kind (kind_table.h) names the
// functions of its family that draw it (shape in a view rectangle), test it
// against a pick rectangle, pick one of its parts, meet it with a 3D pick ray
// and measure the distance to it. The dispatchers guard (usable rectangle,
// defined object); everything else is the family's. A slot a family has no
// function for holds the shared "nothing" function of kind_table.h. Drawing
// through the rows (phases, trace stamps) is the renderer's: object_drawing.h.
#pragma once

#include "core/base/geometry_types.h"
#include "core/graph/kind_rows.h"
#include "core/base/shape_records.h"
#include "core/objects/traces.h"

struct FigureObject;

// 1 when the kind's row has that function (not the shared "none").
int kind_has_shape_function(int kind);
int kind_has_meets_rect_function(int kind);
int kind_has_part_pick_function(int kind);
int kind_has_ray_pick_function(int kind);
int kind_has_distance_function(int kind);

// 1 when something of the defined object lies in the rectangle.
int object_meets_rect(FigureObject *object, const Box2D *rect);
// 1 with the part of the defined object in the rectangle; the part is cleared
// on entry and on failure.
int pick_object_part(const Box2D *rect, PickPart *part, FigureObject *object);
// On a hit of the defined solid: the depth along the ray (0 at start), the hit
// point and the part; all three zeroed on failure.
int ray_pick_object(PickPart *part, const Point3D *start, const Point3D *end, FigureObject *object,
                    double *out_t, Point3D *out_hit);
// Distance from the position to the defined object; 0 in the output on failure.
int compute_object_distance(const Point2D *position, FigureObject *object, double *out_distance);

// The stamp ring of a trace as the drawing reads it. Each slot holds one
// stamp in the traced family's payload form, or none (an empty slot).
struct TraceRing {
    int traced_type;                   // TracedObjectType
    int ring_size;
    void *const *stamps;               // ring_size slots (borrowed); none: no ring yet
    int next_write;                    // index of the slot the next stamp goes to
    FigureObject *template_object;     // an object of the traced kind, owned by the trace
};


// One animation step of a point (none: only checks that it can move). With a
// step that moved the point, its dependants are invalidated and the tokens
// of its container laid out again.
int advance_animated_point(AnimationStep *step, FigureObject *object);
int is_animatable_point(const FigureObject *object);
