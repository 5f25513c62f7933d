// The figure renderer: what one drawing pass shows and in which order. It
// walks the objects of the figure layer by layer through the pass's filter,
// has each clipped by its kind, adjusts its style for the tool and pointer
// and hands its drawables to the emitters; then it draws the pointer
// engine's overlays, the instrument previews, the deferred calculator, the
// tooltip and the selection rectangle.
// Invariants: (1) the renderer's copy of the draw order (Figure::render_order)
// is taken by a pass that rebuilds it and released by a pass that ends the
// frame or by the deletion of any object, so that no pass walks an object
// that is gone; (2) a pass that finds its copy released while it walks stops
// walking and forgets its deferred calculator.
#pragma once

#include "core/base/geometry_types.h"

struct CoreView;
struct Figure;
struct FigureObject;
struct FigurePixelRect;
struct DrawShape;
struct StyleAttributes;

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

// Draws the figure through its drawing slots; 1 when drawn, 0 for a missing
// argument or object list.
int draw_figure(Figure *figure, const DrawFilter *filter, const Box2D *rect);
// Draws the figure inside a rectangle of view pixels with the draw flags;
// refused (0) while a draw is in progress.
int draw_figure_rect(const FigurePixelRect *rect, int flags, Figure *figure, CoreView *view);

// 1 when the object is drawn in a pass with this filter (none: only the
// rules that do not depend on the pass): its category's switch, groups in
// groups, the tool in progress, ghosts, hidden objects and effects, the
// calculator tool, and closed or iconized containers holding it or an object
// it is built from.
int passes_draw_filter(const DrawFilter *filter, Figure *figure, FigureObject *object);
// Texts, buttons, calculators, sliders and questions: drawn upright on the screen.
int is_screen_widget(const FigureObject *object);
// Solids that take a depth offset: in the 3D view polyhedra, prisms,
// pyramids, nets, facets and cylinders; tangram and block-pattern pieces always.
int needs_depth_offset(const FigureObject *object, const Figure *figure);
// 1 when a running timed show or hide decides whether the object shows, with
// *out_visible its current visibility; 0 with it cleared otherwise.
int get_effect_visibility(const FigureObject *object, int *out_visible);

// The renderer's record of one drawing pass, handed unchanged through the
// per-kind dispatch to draw_object.
struct HiddenObjectSet;

struct DrawContext {
    Figure *figure;
    Box2D view;                  // cm
    DrawFilter options;
    int dash_counter;            // depth counter of the pass: solids so far, modulo 20
    double dash_offset;          // the running depth offset (pixels)
    FigureObject *deferred;      // the last calculator met, drawn after the others
    double depth_step;           // pixels: ppcm_x x zoom x 0.001
    HiddenObjectSet *hidden;     // objects in closed or iconized containers; none: no container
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
// drawn (macro definitions, expressions, actions, numbers other than sliders
// and texts, polygon edges unless shown by the pointer or the tool).
int draw_object(FigureObject *object, int phase, const DrawShape *shape, DrawContext *context);
// The style an object is drawn with in this pass: its own under the current
// tool, then highlight, the flags that spread to linked texts, the pressed
// button, picked edges, the depth offset (advancing the pass's depth
// counter) and the effect's hidden look. 0 when the style cannot be read.
int get_drawing_style(FigureObject *object, DrawContext *context, StyleAttributes *style);
// Tests put a recording drawing in place of draw_object; none puts it back.
typedef int (*DrawObjectFunction)(FigureObject *object, int phase, const DrawShape *shape,
                                  DrawContext *context);
void set_draw_object_function(DrawObjectFunction function);
