// Drawing one object through its kind's row (see object_drawing.h).
#include "core/render/object_drawing.h"

#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/traces.h"
#include "core/graph/kind_rows.h"
#include "core/model/object_accessors.h"
#include "core/model/object_styles.h"
#include "core/render/figure_renderer.h"

static int is_usable_rect(const Box2D *rect) {
    return rect && rect->xmax > rect->xmin && rect->ymax > rect->ymin;
}

int draw_object_in_rect(FigureObject *object, const Box2D *rect, DrawContext *context) {
    // A guard failure returns before any phase is drawn, so not even the end phase runs.
    if (!object || !is_usable_rect(rect) || !is_object_defined(object)) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    // The shape is clipped and drawn only when the ask phase answers 1. For any other answer, only
    // the end phase below runs.
    if (draw_object(object, DRAW_PHASE_ASK, nullptr, context) == 1) {
        DrawShape shape;
        clear_draw_shape(&shape);
        // A kind with no row, or one whose clip is clip_nothing, gets the no-shape phase instead
        // of clipping.
        if (!entry || entry->clip == clip_nothing) {
            draw_object(object, DRAW_PHASE_NO_SHAPE, nullptr, context);
        } else if (entry->clip(object, rect, &shape) != 1) {
            draw_object(object, DRAW_PHASE_OUTSIDE, nullptr, context);
        } else if (is_trace_object(object)) {
            draw_trace_stamps(object, rect, context);
        } else {
            draw_object(object, DRAW_PHASE_SHAPE, &shape, context);
        }
        // The shape is released on every branch. This is sound because clear_draw_shape has
        // initialised it even when clipping never ran.
        release_draw_shape(&shape);
    }
    // The end phase runs even when the ask phase declined, so every call that passes the guards
    // returns 1.
    draw_object(object, DRAW_PHASE_END, nullptr, context);
    return 1;
}

int draw_trace_stamps(FigureObject *trace, const Box2D *rect, DrawContext *context) {
    const TraceData *data = get_trace_data(trace);
    if (!data || !is_usable_rect(rect)) return 0;
    // The ring is built positionally, so next_index fills the ring's next_write slot.
    TraceRing ring = {data->traced_type, data->ring_size, data->stamps, data->next_index, data->template_object};
    return draw_trace_ring(trace, &ring, rect, context);
}

// Age of the stamp in slot j of a ring whose next write goes to slot w, as a
// fraction of the ring: a full ring gives 0 to the oldest and 1 to the newest.
static double stamp_fade_factor(int j, int w, int ring_size) {
    double age = j >= w ? j - w : (ring_size - w) + j + 1;
    double f = age / ring_size;
    // The clamp keeps the alpha multiplier within 0..1.
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// Draws one stamp; 0 ends the drawing (a template without locus data).
static int draw_one_stamp(const TraceRing *ring, int j, const Box2D *rect, DrawContext *context) {
    FigureObject *template_object = ring->template_object;
    const KindRow *row = get_kind_row(template_object->kind);
    TraceStampLoan loan;
    int loaded = lend_trace_stamp(ring->stamps[j], ring->traced_type, template_object, &loan);
    // A negative loan result stops the whole ring, 0 skips only this stamp, and 1 goes on to draw
    // it.
    if (loaded != 1) return loaded < 0 ? 0 : 1;
    DrawShape shape;
    clear_draw_shape(&shape);
    if (row && row->clip(template_object, rect, &shape) == 1) {
        StoredStyle *style = template_object->style;
        int fade = style && style->alpha_variant;
        double pen_alpha = 0, fill_alpha = 0;
        // The template style's alphas are scaled only for this one draw and restored right after.
        // Without the restore, each stamp would compound the fade of the ones before it.
        if (fade) {
            double f = stamp_fade_factor(j, ring->next_write, ring->ring_size);
            pen_alpha = style->pen_color[3];
            fill_alpha = style->fill_color[3];
            style->pen_color[3] *= f;
            style->fill_color[3] *= f;
        }
        draw_object(template_object, DRAW_PHASE_SHAPE, &shape, context);
        if (fade) {
            style->pen_color[3] = pen_alpha;
            style->fill_color[3] = fill_alpha;
        }
    }
    release_draw_shape(&shape);
    // The loan is returned whether or not the stamp clipped into the view.
    return_trace_stamp(template_object, &loan);
    return 1;
}

int draw_trace_ring(FigureObject *trace, const TraceRing *ring, const Box2D *rect,
                    DrawContext *context) {
    if (!trace || !ring || !is_usable_rect(rect)) return 0;
    // An empty ring returns 1 without touching the template.
    if (!ring->stamps || ring->ring_size <= 0) return 1;
    FigureObject *template_object = ring->template_object;
    if (!template_object) return 0;

    StoredStyle style;
    read_stored_style(trace, &style);
    // If the style copy fails, the call returns before the template's runtime or flags are
    // changed.
    if (!store_object_style(&style, template_object)) return 0;
    // The template borrows the trace's runtime and flags. It is marked evaluated and defined so
    // that draw_object treats each loaned stamp as drawable.
    template_object->runtime = trace->runtime;
    template_object->flags = trace->flags;
    template_object->evaluated = 1;
    template_object->defined = 1;

    int result = 1;
    // An unknown traced type skips both passes, because the loop tests result, but the template is
    // still cleaned up below.
    if (ring->traced_type < TRACED_POINT || ring->traced_type > TRACED_CIRCLE_SECTOR) result = 0;
    int w = ring->next_write;
    // A w equal to ring_size is kept. Pass 0 is then empty, and pass 1 covers slots
    // 0..ring_size-1.
    if (w < 0 || w > ring->ring_size) w = 0;
    // Oldest first: from the next write slot to the end, then from the start.
    for (int pass = 0; pass < 2 && result; ++pass) {
        int from = pass == 0 ? w : 0;
        int to = pass == 0 ? ring->ring_size : w;
        for (int j = from; j < to; ++j) {
            // A null slot ends only the current pass. For example, with a ring of 4, stamps in
            // slots 0 and 1, and w=2, pass 0 stops at slot 2 and pass 1 then draws slots 0 and 1.
            if (!ring->stamps[j]) break;
            if (!draw_one_stamp(ring, j, rect, context)) {
                result = 0;
                break;
            }
        }
    }
    // Runtime and flags are cleared so the template does not keep the trace's runtime pointer. The
    // copied style, evaluated and defined stay set.
    template_object->runtime = nullptr;
    template_object->flags = 0;
    return result;
}
