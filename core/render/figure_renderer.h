// The figure renderer's entries that the figure calls.
// Placeholder: draw_figure checks its arguments, remembers the view rectangle
// of a pass that rebuilds the draw order and draws nothing until the renderer
// lands; clear_figure_draw_callbacks is complete.
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;
struct FigureObject;
struct DrawShape;

// The thirteen switches of one drawing pass, in this order.
struct DrawFilter {
    int rebuild_order;        // 0x1000 of the draw flags
    int release_order;        // 0x2000
    int tooltip;              // 0x1
    int buttons;              // 0x2
    int texts;                // 0x4
    int sliders;              // 0x10
    int mcqs;                 // 0x20
    int calculator;           // 0x8
    int plane_objects;        // 0x40
    int solids;               // 0x80
    int unused_switch;        // 0x100, selects nothing
    int core_triangulations;  // 0x200
    int clip_widgets;         // 0x400
};

// Draws the figure through its drawing slots; 1 when drawn.
int draw_figure(Figure *figure, const DrawFilter *filter, const Box2D *rect);
// Frees the drawing-slot record and clears the drawing slots, the drawing
// user data and the drawing-in-progress flag.
int clear_figure_draw_callbacks(Figure *figure);

// The renderer's record of one drawing pass, handed unchanged through the
// per-kind dispatch to draw_object.
struct DrawContext {
    Figure *figure;
    Box2D view;                  // cm
    DrawFilter options;
    int dash_counter;            // phase of dashed lines across pieces
    double dash_offset;
    FigureObject *deferred;      // one object to be drawn after the others
};

// Phases of draw_object.
enum DrawPhase {
    DRAW_PHASE_ASK = 0,          // is the object drawn at all
    DRAW_PHASE_SHAPE = 1,        // draw the filled shape
    DRAW_PHASE_OUTSIDE = 2,      // nothing of the outline lies in the view
    DRAW_PHASE_NO_SHAPE = 3,     // the kind has no shape function
    DRAW_PHASE_END = 4           // end of the object
};

// Draws one object in one phase; 1, or 0 from phase 0 when the object is not
// drawn. Placeholder until the drawing of objects lands: phase 0 declines
// macro definitions, expressions, action objects and number-carrying objects
// other than sliders and texts; the other phases draw nothing.
int draw_object(FigureObject *object, int phase, const DrawShape *shape, DrawContext *context);
// Tests put a recording drawing in place of draw_object; none puts it back.
typedef int (*DrawObjectFunction)(FigureObject *object, int phase, const DrawShape *shape,
                                  DrawContext *context);
void set_draw_object_function(DrawObjectFunction function);
