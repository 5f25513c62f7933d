// The GL half of the activity widgets (see widget_drawing.h).
#include "core/render/widget_drawing.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include "core/base/geometry_types.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"

// A hovered box grows by this much on each side.
static const double MCQ_HOVER_GROWTH = 0.5;
static const double KEY_HOVER_GROWTH = 1.512;

// Returns texture name 0 when the table is null or the slot lies outside 0 to TEXTURE_SLOT_COUNT -
// 1, so a slot of -1 binds no texture rather than indexing before the table.
static unsigned int texture_at(const unsigned int *textures, int slot) {
    return textures && slot >= 0 && slot < TEXTURE_SLOT_COUNT ? textures[slot] : 0;
}

// A null name never matches; otherwise the match is exact and case-sensitive.
static int named(const char *name, const char *value) { return name && strcmp(name, value) == 0; }

// Corners are read as x, y pairs: indices 0 and 1 are the first corner, 4 and 5 the third. For
// corners (2, 3) … (7, 9) the box is 2, 3, 5, 6; a third corner left of or below the first gives a
// negative width or height. A null corner array gives an all-zero box.
void get_widget_box(const double *corners, double *out_box) {
    if (!out_box) return;
    if (!corners) {
        out_box[0] = out_box[1] = out_box[2] = out_box[3] = 0;
        return;
    }
    out_box[0] = corners[0];
    out_box[1] = corners[1];
    out_box[2] = corners[4] - corners[0];
    out_box[3] = corners[5] - corners[1];
}

// The style must not be null; every caller checks it before calling.
static double widget_opacity(const DrawStyle *style) {
    return get_style_fade_factor(style->flags) * get_style_blink_factor(style);
}

// Keeps the box centred: a margin of 0.5 moves the corner by 0.5 and widens and heightens the box
// by 1.
static void grow_box(double *box, double margin) {
    box[0] -= margin;
    box[1] -= margin;
    box[2] += 2 * margin;
    box[3] += 2 * margin;
}

// Maps the whole texture (0 to 1 on both axes) over the box and turns texturing off again
// afterwards; the caller sets the colour first, and that colour tints the image.
static void textured_box(unsigned int texture, const double *box) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    emit_gl_textured_quad(box[0], box[1], box[0] + box[2], box[1] + box[3], 0, 0, 1, 1);
    glDisable(GL_TEXTURE_2D);
}

// Alpha is passed apart from the colour so that callers can multiply the style's own alpha by the
// widget opacity.
static void fill_box(const double *box, const double *rgb, double alpha) {
    const double color[4] = {rgb[0], rgb[1], rgb[2], alpha};
    draw_gl_fill_rect(box[0], box[1], box[2], box[3], color);
}

// --- Multiple-choice question ---

int get_mcq_box_texture_slot(const McqAreaDrawing *area) {
    // Only areas named RESPONSE_CHECKBOX are boxes.
    if (!area || !named(area->name, "RESPONSE_CHECKBOX")) return -1;
    // A pressed radio box is drawn grayed when released_by_other is set, and checked otherwise.
    if (area->radio) {
        if (!area->pressed) return TEXTURE_QCM_RADIO_UNCHECKED;
        return area->released_by_other ? TEXTURE_QCM_RADIO_CHECKED_GRAYED : TEXTURE_QCM_RADIO_CHECKED;
    }
    return area->pressed ? TEXTURE_QCM_CHECKED : TEXTURE_QCM_UNCHECKED;
}

// Draws nothing and returns 0 outside pass 4. The fill goes under the halo here, while the slider
// draws its halo first.
int gl_draw_mcq_frame(const McqDrawing *mcq, const DrawStyle *style, const unsigned int *textures) {
    if (!mcq || !style || get_gl_pass() != 4) return 0;
    const double o = widget_opacity(style), zoom = get_gl_view_state()->zoom;
    double box[4];
    get_widget_box(mcq->frame, box);
    if (style->filled) fill_box(box, style->fill_color, style->fill_color[3] * o);
    if (style->flags) draw_gl_halo_rect(box[0], box[1], box[2] * zoom, box[3] * zoom, style, textures);
    // Areas that are not boxes are skipped. White at the widget opacity leaves each image's own
    // colours unchanged, only faded.
    for (int i = 0; mcq->areas && i < mcq->area_count; ++i) {
        const McqAreaDrawing &area = mcq->areas[i];
        int slot = get_mcq_box_texture_slot(&area);
        if (slot < 0) continue;
        double part[4];
        get_widget_box(area.corners, part);
        if (area.hovered) grow_box(part, MCQ_HOVER_GROWTH);
        glColor4d(1, 1, 1, o);
        textured_box(texture_at(textures, slot), part);
    }
    return 1;
}

// --- Slider ---

// The tick geometry shared by the rectangles: the two mapped ends of tick i.
static int slider_tick_ends(const SliderDrawing *slider, const double *bar, double n, double i, double *out) {
    double frame[4];
    get_widget_box(slider->frame, frame);
    Point2D a, b;
    if (slider->orientation == 1) {
        double x = bar[0] + i * bar[2] / (n - 1);
        a = {x, frame[1] + 0.7 * frame[3]};
        b = {x, frame[1] + 0.9 * frame[3]};
    } else {
        double y = bar[1] + i * bar[3] / (n - 1);
        a = {frame[0] + 0.7 * frame[2], y};
        b = {frame[0] + 0.9 * frame[2], y};
    }
    Point2D ma, mb;
    if (!map_page_point_to_overlay(&a, &ma) || !map_page_point_to_overlay(&b, &mb)) return 0;
    out[0] = ma.x, out[1] = ma.y, out[2] = mb.x, out[3] = mb.y;
    return isfinite(out[0]) && isfinite(out[1]) && isfinite(out[2]) && isfinite(out[3]);
}

// Whether the ticks stand closer than a pixel, so that they are drawn as one
// band.
static int ticks_in_band(const SliderDrawing *slider, const double *bar, double n) {
    // Measures ticks 0 and 1 in overlay pixels. When either cannot be mapped, the ticks count as
    // one band, so a single rectangle is drawn.
    double first[4], second[4];
    if (!slider_tick_ends(slider, bar, n, 0, first) || !slider_tick_ends(slider, bar, n, 1, second)) return 1;
    return hypot(second[0] - first[0], second[1] - first[1]) < 1;
}

// The result is 0 for fewer than two ticks or a non-finite bar box, 1 for a band, and tick_count
// otherwise.
int get_slider_tick_rect_count(const SliderDrawing *slider, const SliderPartDrawing *bar) {
    if (!slider || !bar || slider->tick_count < 2) return 0;
    double box[4];
    get_widget_box(bar->corners, box);
    if (!isfinite(box[0]) || !isfinite(box[1]) || !isfinite(box[2]) || !isfinite(box[3])) return 0;
    return ticks_in_band(slider, box, slider->tick_count) ? 1 : slider->tick_count;
}

// The output is zeroed before any check, so a failed call leaves an empty rectangle. The count is
// worked out again on each call.
int get_slider_tick_rect(const SliderDrawing *slider, const SliderPartDrawing *bar, int k, double *out_rect) {
    if (out_rect) out_rect[0] = out_rect[1] = out_rect[2] = out_rect[3] = 0;
    int count = get_slider_tick_rect_count(slider, bar);
    if (!out_rect || k < 0 || k >= count) return 0;
    double box[4];
    get_widget_box(bar->corners, box);
    const double n = slider->tick_count;
    // Since tick_count is at least 2, a count of 1 can only mean the band case.
    const int band = count == 1;
    double first[4], last[4];
    // For a band the rectangle runs from tick 0 to tick n-1; otherwise both ends come from tick k
    // alone.
    if (!slider_tick_ends(slider, box, n, band ? 0 : k, first)) return 0;
    if (band) {
        if (!slider_tick_ends(slider, box, n, n - 1, last)) return 0;
    } else {
        memcpy(last, first, sizeof last);
    }
    // The half-width in pixels is 0.75 times the zoom, rounded: zoom 2 gives 2 and zoom 1 gives 1.
    // At zoom 0.5 it rounds to 0, and extra then keeps the rectangle one pixel wide.
    const double k_half = floor(0.75 * get_gl_view_state()->zoom + 0.5);
    const double extra = k_half == 0 ? 1 : 0;
    // With orientation 1 the ticks stand upright: the x span is widened by the half-width on each
    // side, and y runs between the two mapped ends of the first tick.
    if (slider->orientation == 1) {
        double x0 = fmin(floor(first[0]), floor(last[0])), x1 = fmax(floor(first[0]), floor(last[0]));
        out_rect[0] = x0 - k_half;
        out_rect[1] = floor(first[1]);
        out_rect[2] = x1 + k_half + extra;
        out_rect[3] = floor(first[3]);
    } else {
        double y0 = fmin(floor(first[1]), floor(last[1])), y1 = fmax(floor(first[1]), floor(last[1]));
        out_rect[0] = floor(first[0]);
        out_rect[1] = y0 - k_half;
        out_rect[2] = floor(first[2]);
        out_rect[3] = y1 + k_half + extra;
    }
    return 1;
}

// The rectangles are in overlay pixels, so they are drawn under an identity model-view inside a
// push and pop. Texturing goes off for the plain black quads and comes back on for the caller's
// textured loop.
static void draw_slider_ticks(const SliderDrawing *slider, const SliderPartDrawing *bar, double o) {
    int count = get_slider_tick_rect_count(slider, bar);
    if (count == 0) return;
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    glLoadIdentity();
    glColor4d(0, 0, 0, o);
    glBegin(GL_QUADS);
    for (int k = 0; k < count; ++k) {
        double rect[4];
        if (get_slider_tick_rect(slider, bar, k, rect)) emit_gl_rect_vertices(rect[0], rect[1], rect[2], rect[3]);
    }
    glEnd();
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
}

// Returns 0 outside pass 4. The halo is drawn before the fill, the reverse of the multiple-choice
// frame.
int gl_draw_slider(const SliderDrawing *slider, const DrawStyle *style, const unsigned int *textures) {
    if (!slider || !style || get_gl_pass() != 4) return 0;
    const double o = widget_opacity(style), zoom = get_gl_view_state()->zoom;
    double box[4];
    get_widget_box(slider->frame, box);
    if (style->flags) draw_gl_halo_rect(box[0], box[1], box[2] * zoom, box[3] * zoom, style, textures);
    if (style->filled) fill_box(box, style->fill_color, style->fill_color[3] * o);
    glEnable(GL_TEXTURE_2D);
    // Round 0 draws every bar with its ticks; round 1 draws the thumbs, so each thumb lies over
    // all of the bars and ticks.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; slider->parts && i < slider->part_count; ++i) {
            const SliderPartDrawing &part = slider->parts[i];
            double part_box[4];
            get_widget_box(part.corners, part_box);
            if (round == 0 && named(part.name, "BAR")) {
                int slot = slider->orientation == 1 ? TEXTURE_SLIDER_BAR_LEFT : TEXTURE_SLIDER_BAR_TOP;
                // The bar image is tinted with the pen colour at its own alpha times the opacity.
                glColor4d(style->pen_color[0], style->pen_color[1], style->pen_color[2], style->pen_color[3] * o);
                glBindTexture(GL_TEXTURE_2D, texture_at(textures, slot));
                emit_gl_textured_quad(part_box[0], part_box[1], part_box[0] + part_box[2], part_box[1] + part_box[3],
                                      0, 0, 1, 1);
                // The ticks are drawn straight after their bar, within that bar's box.
                draw_slider_ticks(slider, &part, o);
            } else if (round == 1 && named(part.name, "THUMB")) {
                int slot = slider->orientation == 1
                               ? (part.hovered ? TEXTURE_SLIDER_THUMB_HILITED_V : TEXTURE_SLIDER_THUMB_V)
                               : (part.hovered ? TEXTURE_SLIDER_THUMB_HILITED_H : TEXTURE_SLIDER_THUMB_H);
                glColor4d(1, 1, 1, o);
                glBindTexture(GL_TEXTURE_2D, texture_at(textures, slot));
                emit_gl_textured_quad(part_box[0], part_box[1], part_box[0] + part_box[2], part_box[1] + part_box[3],
                                      0, 0, 1, 1);
            }
        }
    }
    glDisable(GL_TEXTURE_2D);
    return 1;
}

// --- Calculator ---

int get_calculator_key_look(const char *name, int pressed, int *out_slot) {
    // The slot is set to -1 before any return, so only the image case leaves a slot of 0 or more.
    if (out_slot) *out_slot = -1;
    if (!name || !*name) return CALCULATOR_KEY_NONE;
    if (named(name, "RESULT")) return CALCULATOR_KEY_RESULT;
    if (named(name, "EXPRESSION")) return CALCULATOR_KEY_EXPRESSION;
    if (named(name, "RESULT_SYMBOL") || named(name, "TITLE")) return CALCULATOR_KEY_NONE;
    int slot = -1;
    // Only a single character from 0 to 9 or "." is green; "10" would fall through to a plain key.
    if ((name[0] >= '0' && name[0] <= '9' && !name[1]) || named(name, "."))
        slot = pressed ? TEXTURE_CALCULATOR_KEY_GREEN_DOWN : TEXTURE_CALCULATOR_KEY_GREEN_UP;
    else if (named(name, "CLEAR") || named(name, "DELETE"))
        slot = pressed ? TEXTURE_CALCULATOR_KEY_RED_DOWN : TEXTURE_CALCULATOR_KEY_RED_UP;
    else if (named(name, "/") || named(name, "*") || named(name, "-") || named(name, "+"))
        slot = pressed ? TEXTURE_CALCULATOR_KEY_BLUE_DOWN : TEXTURE_CALCULATOR_KEY_BLUE_UP;
    else if (named(name, "CLOSE"))
        slot = TEXTURE_CALCULATOR_CLOSE;
    else if (named(name, "EXPRESSION_DISPLAY_MODE"))
        slot = pressed ? TEXTURE_CALCULATOR_FORM1 : TEXTURE_CALCULATOR_FORM2;
    if (out_slot) *out_slot = slot;
    // A name with no image, such as an unlisted key, is drawn as a plain rectangle.
    return slot >= 0 ? CALCULATOR_KEY_IMAGE : CALCULATOR_KEY_PLAIN;
}

// The body is always drawn at half alpha and the panels at 0.7, with no fade or blink factor; the
// style is only checked for null.
int gl_draw_calculator(const CalculatorDrawing *calculator, const DrawStyle *style, const unsigned int *textures) {
    if (!calculator || !style || get_gl_pass() != 4) return 0;
    double box[4];
    get_widget_box(calculator->frame, box);
    glColor4d(1, 1, 1, 0.5);
    textured_box(texture_at(textures, TEXTURE_CALCULATOR_BODY), box);
    // The display panels take fixed colours, not the style's fill.
    static const double RESULT_PANEL[3] = {0.78, 0.78, 0.53}, EXPRESSION_PANEL[3] = {0.68, 0.68, 0.43};
    for (int i = 0; calculator->keys && i < calculator->key_count; ++i) {
        const CalculatorKeyDrawing &key = calculator->keys[i];
        int slot;
        int look = get_calculator_key_look(key.name, key.pressed, &slot);
        double key_box[4];
        get_widget_box(key.corners, key_box);
        switch (look) {
        case CALCULATOR_KEY_RESULT:
            fill_box(key_box, RESULT_PANEL, 0.7);
            break;
        case CALCULATOR_KEY_EXPRESSION:
            fill_box(key_box, EXPRESSION_PANEL, 0.7);
            break;
        case CALCULATOR_KEY_IMAGE:
        case CALCULATOR_KEY_PLAIN:
            // A hovered key grows by KEY_HOVER_GROWTH on each side; the panels never grow.
            if (key.hovered) grow_box(key_box, KEY_HOVER_GROWTH);
            glColor4d(1, 1, 1, 1);
            if (look == CALCULATOR_KEY_IMAGE) {
                textured_box(texture_at(textures, slot), key_box);
            } else {
                // Texturing is already off here: textured_box turns it off, and this branch never
                // turns it on.
                glBegin(GL_QUADS);
                emit_gl_rect_vertices(key_box[0], key_box[1], key_box[0] + key_box[2], key_box[1] + key_box[3]);
                glEnd();
            }
            break;
        default:
            break;
        }
    }
    return 1;
}
