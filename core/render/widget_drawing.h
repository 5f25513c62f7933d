// The GL half of the activity widgets, drawn in the flat overlay of pass 4:
// the multiple-choice question's frame and boxes, the slider's bar, ticks
// and thumb, and the calculator's body, keys and display panels. The page
// view writes the texts over them afterwards.
// Invariants: (1) the choice of every image and the slider's tick
// rectangles are computed without GL, so they can be read and checked;
// (2) a slider draws at most one rectangle per pixel of its bar, whatever
// tick count its document asks for; (3) each worker switches texturing off
// and leaves the model-view as it found it.
#pragma once

#include "core/render/texture_slots.h"

struct DrawStyle;
struct McqAreaDrawing;
struct McqDrawing;
struct SliderDrawing;
struct SliderPartDrawing;
struct CalculatorDrawing;

// A part's box from its corners: x, y of the first corner, width and height
// to the third.
void get_widget_box(const double *corners, double *out_box);

// The texture slot of a response's box by its state; -1 for an area that is
// not a box.
int get_mcq_box_texture_slot(const McqAreaDrawing *area);

enum CalculatorKeyLook {
    CALCULATOR_KEY_NONE = 0,    // drawn by the page view only (title, result symbol)
    CALCULATOR_KEY_IMAGE,       // the slot's image
    CALCULATOR_KEY_PLAIN,       // a plain white rectangle (no image for its name)
    CALCULATOR_KEY_RESULT,      // the result panel
    CALCULATOR_KEY_EXPRESSION   // the expression panel
};
// How a key is drawn and, for an image, its texture slot (else -1).
int get_calculator_key_look(const char *name, int pressed, int *out_slot);

// The whole-pixel rectangles of a slider's ticks for the bar part, in
// overlay pixels of the current view (x0, y0, x1, y1). Ticks closer than a
// pixel are one rectangle over their band. The number of rectangles (0 for
// fewer than two ticks); get_slider_tick_rect gives the k-th.
int get_slider_tick_rect_count(const SliderDrawing *slider, const SliderPartDrawing *bar);
int get_slider_tick_rect(const SliderDrawing *slider, const SliderPartDrawing *bar, int k, double *out_rect);

// Entries of the page view's widget slots (pass 4 only).
int gl_draw_mcq_frame(const McqDrawing *mcq, const DrawStyle *style, const unsigned int *textures);
int gl_draw_slider(const SliderDrawing *slider, const DrawStyle *style, const unsigned int *textures);
int gl_draw_calculator(const CalculatorDrawing *calculator, const DrawStyle *style, const unsigned int *textures);
