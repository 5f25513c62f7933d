// The figure renderer's entries that the figure calls.
// Placeholder: draw_figure checks its arguments and draws nothing until the
// renderer lands; clear_figure_draw_callbacks is complete.
#pragma once

#include "core/geometry/geometry_types.h"

struct Figure;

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
