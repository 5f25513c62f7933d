// The page view's share of the ruler and protractor previews: the core
// queues the models and draws the ticks; the view adds the numbers.
#include "view/graphic_view.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/render/gl_frame.h"
#include "core/render/instrument_drawing.h"

namespace {

// Resolves the host record passed to the entry points into its view; a null host gives null, which
// the entries turn into 0.
GraphicView *viewOf(void *host) {
    ViewHost *record = static_cast<ViewHost *>(host);
    return record ? static_cast<GraphicView *>(record->view) : nullptr;
}

// The labels' state: blended, unlit, no depth writes.
void labelState(bool depthTested) {
    glDisable(GL_CULL_FACE);
    // Labels may be depth tested but never write depth, so the scene's depth buffer is left as the
    // ticks made it.
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (depthTested) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
}

}  // namespace

// Entry points return 1 only when a view was found and its draw succeeded, else 0.
int GraphicView::entryRulerPreview(void *host, const char *key, int count, const double *points,
                                   const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view && view->drawRulerPreview(key, count, points, style) ? 1 : 0;
}

int GraphicView::entryProtractorPreview(void *host, const char *key, int count, const double *points,
                                        const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view && view->drawProtractorPreview(key, count, points, style) ? 1 : 0;
}

// Fills clip as x, y, width, height in page units; e.g. corners mapping to x 100 and 300 give w
// 200, so clip x is -100 and width 600, spanning -100 to 500.
void GraphicView::instrumentClip(double *clip) const {
    // The widget in view pixels, widened by its own size each way so that a
    // turned camera still finds the ticks it shows.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    widgetToPage(0, 0, &x0, &y0);
    widgetToPage(widgetWidth, widgetHeight, &x1, &y1);
    const double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
    clip[0] = std::fmin(x0, x1) - w;
    clip[1] = std::fmin(y0, y1) - h;
    clip[2] = 3 * w;
    clip[3] = 3 * h;
}

bool GraphicView::drawRulerPreview(const char *key, int count, const double *points, const DrawStyle *style) {
    // Rejects missing key, points or style, a count outside 1 to 4, or any GL pass other than 0.
    if (!key || count < 1 || count > 4 || !points || !style || get_gl_pass() != 0) return false;
    const double *a = points, *b = nullptr;
    if (std::strcmp(key, "virtual_ruler_pick_startpoint") == 0) {
        // The start-point key uses the first point for both ends of the frame.
        if (count >= 2) b = points;
    } else if (std::strcmp(key, "virtual_ruler_pick_endpoint") == 0 ||
               std::strcmp(key, "virtual_ruler_pick_direction") == 0) {
        // Both points whole, or nothing.
        if (count >= 4) b = points + 2;
    }
    // Unknown keys, and too few coordinates for the key, draw nothing.
    if (!b) return false;
    RulerFrame frame;
    if (!compute_ruler_frame(a, b, &frame)) return false;
    double clip[4];
    instrumentClip(clip);
    if (!draw_gl_ruler_preview(&frame, clip, textures)) return false;
    double first = 0, last = -1;
    // An empty tick range still counts as drawn, since the ruler body is already on screen.
    if (!get_ruler_tick_range(&frame, clip, &first, &last)) return true;
    // The first number in range: a multiple of ten millimetres.
    double i = std::ceil(first / 10) * 10;
    // Saving every attribute lets labelState change GL state freely; glPopAttrib restores the
    // caller's state afterwards.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    labelState(true);
    // E.g. first 23 and last 57 label 30, 40 and 50; ticks the core refuses are skipped.
    for (; i <= last; i += 10) {
        InstrumentTick tick;
        if (!get_ruler_tick(&frame, i, &tick)) continue;
        for (int k = 0; k < tick.label_count; ++k) {
            const InstrumentLabel &label = tick.labels[k];
            drawInstrumentLabel(QString::fromLatin1(label.text), label.origin, label.u, label.v, nullptr,
                                label.font_size);
        }
    }
    glPopAttrib();
    return true;
}

bool GraphicView::drawProtractorPreview(const char *key, int count, const double *points, const DrawStyle *style) {
    // Unlike the ruler, any positive count is accepted here.
    if (!key || count <= 0 || !points || !style || get_gl_pass() != 0) return false;
    // Whole points only.
    ProtractorFrame frame;
    // Clearing the low bit drops a trailing lone coordinate, so a count of 5 passes 4.
    if (!compute_protractor_frame(count & ~1, points, &frame)) return false;
    if (!draw_gl_protractor_preview(&frame, textures)) return false;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Depth test off, so protractor labels draw over anything already drawn.
    labelState(false);
    // Labels every ten degrees from 0 to 180, nineteen ticks at most.
    for (int degree = 0; degree <= 180; degree += 10) {
        InstrumentTick tick;
        if (!get_protractor_tick(&frame, degree, &tick)) continue;
        for (int k = 0; k < tick.label_count; ++k) {
            const InstrumentLabel &label = tick.labels[k];
            drawInstrumentLabel(QString::fromLatin1(label.text), label.origin, label.u, label.v, nullptr,
                                label.font_size);
        }
    }
    glPopAttrib();
    return true;
}
