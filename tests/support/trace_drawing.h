// Drawing a trace ring with a recorder in place of the renderer, so that a
// test sees the shapes each stamp hands to the drawing.
#pragma once

#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/render/figure_renderer.h"

#include <vector>

inline std::vector<DrawShape> *&trace_drawing_destination() {
    static std::vector<DrawShape> *destination = nullptr;
    return destination;
}

inline int record_trace_drawing_shape(FigureObject *, int phase, const DrawShape *shape, DrawContext *) {
    if (phase == DRAW_PHASE_SHAPE && shape && trace_drawing_destination())
        trace_drawing_destination()->push_back(*shape);
    return 1;
}

// Draws the ring in the view; the shapes of the shape phase replace the
// content of *shapes, in drawing order. The result of the drawing.
inline int draw_trace_ring_recorded(FigureObject *trace, const TraceRing *ring, const Box2D *view,
                                    std::vector<DrawShape> *shapes) {
    shapes->clear();
    trace_drawing_destination() = shapes;
    set_draw_object_function(record_trace_drawing_shape);
    int drawn = draw_trace_ring(trace, ring, view, nullptr);
    set_draw_object_function(nullptr);
    trace_drawing_destination() = nullptr;
    return drawn;
}
