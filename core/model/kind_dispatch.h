// The per-kind dispatch: the row of each object kind (kind_table.h) names the
// functions of its family that draw it (shape in a view rectangle), test it
// against a pick rectangle, pick one of its parts, meet it with a 3D pick ray
// and measure the distance to it. The dispatchers guard (usable rectangle,
// defined object), order the drawing phases, draw traces stamp by stamp and
// free the shape buffer; everything else is the family's. A slot a family
// has no function for holds the shared "nothing" function of kind_table.h.
#pragma once

#include "core/base/geometry_types.h"
#include "core/graph/kind_rows.h"
#include "core/base/shape_records.h"
#include "core/objects/traces.h"

struct FigureObject;
struct DrawContext;

// 1 when the kind's row has that function (not the shared "none").
int kind_has_shape_function(int kind);
int kind_has_meets_rect_function(int kind);
int kind_has_part_pick_function(int kind);
int kind_has_ray_pick_function(int kind);
int kind_has_distance_function(int kind);

// Draws one object: phase 0 asks, the kind's shape function clips, phase 1
// draws the shape (traces: their stamps), phase 2 when nothing lies in the
// view, phase 3 for a kind without shape, phase 4 always ends. 0 only when a
// guard fails (no object or rectangle, an empty rectangle, an undefined object).
int draw_object_in_rect(FigureObject *object, const Box2D *rect, DrawContext *context);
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

// Draws the stored stamps of a trace (its TraceData, traces.h); 0 for an
// object without trace data, 1 at once for a trace without stamps.
int draw_trace_stamps(FigureObject *trace, const Box2D *rect, DrawContext *context);
// Draws the stamps of the ring, oldest first, with the trace's style and
// runtime state lent to the template; fades them when the style asks for it.
int draw_trace_ring(FigureObject *trace, const TraceRing *ring, const Box2D *rect,
                    DrawContext *context);

// One animation step of a point (none: only checks that it can move). With a
// step that moved the point, its dependants are invalidated and the tokens
// of its container laid out again.
int advance_animated_point(AnimationStep *step, FigureObject *object);
int is_animatable_point(const FigureObject *object);
