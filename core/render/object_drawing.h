// Drawing one object through its kind's row: the guards, the order of the
// drawing phases around the kind's shape function, and the stamps of traces.
// The renderer's draw_object draws each phase.
#pragma once

#include "core/base/geometry_types.h"
#include "core/model/kind_dispatch.h"

struct DrawContext;
struct FigureObject;

// Draws one object: phase 0 asks, the kind's shape function clips, phase 1
// draws the shape (traces: their stamps), phase 2 when nothing lies in the
// view, phase 3 for a kind without shape, phase 4 always ends. 0 only when a
// guard fails (no object or rectangle, an empty rectangle, an undefined object).
int draw_object_in_rect(FigureObject *object, const Box2D *rect, DrawContext *context);
// Draws the stored stamps of a trace (its TraceData, traces.h); 0 for an
// object without trace data, 1 at once for a trace without stamps.
int draw_trace_stamps(FigureObject *trace, const Box2D *rect, DrawContext *context);
// Draws the stamps of the ring, oldest first, with the trace's style and
// runtime state lent to the template; fades them when the style asks for it.
int draw_trace_ring(FigureObject *trace, const TraceRing *ring, const Box2D *rect,
                    DrawContext *context);
