// The per-kind dispatch (see kind_dispatch.h): the drawing phases, trace
// stamps, picks, distances and animation steps, through the kind rows.
#include "core/objects/containers.h"
#include "core/model/kind_dispatch.h"

#include "core/geometry/point_objects.h"
#include "core/objects/traces.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/render/figure_renderer.h"

// ---------------------------------------------------------------------------
// What a kind's row has.

int kind_has_shape_function(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row && row->clip != clip_nothing ? 1 : 0;
}
int kind_has_meets_rect_function(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row && row->meets_rect != meets_nothing ? 1 : 0;
}
int kind_has_part_pick_function(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row && row->pick_part != pick_nothing ? 1 : 0;
}
int kind_has_ray_pick_function(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row && row->ray_pick != ray_pick_nothing ? 1 : 0;
}
int kind_has_distance_function(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row && row->distance != distance_nothing ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Drawing.

static int is_usable_rect(const Box2D *rect) {
    return rect && rect->xmax > rect->xmin && rect->ymax > rect->ymin;
}

int draw_object_in_rect(FigureObject *object, const Box2D *rect, DrawContext *context) {
    if (!object || !is_usable_rect(rect) || !is_object_defined(object)) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (draw_object(object, DRAW_PHASE_ASK, nullptr, context) == 1) {
        DrawShape shape;
        clear_draw_shape(&shape);
        if (!entry || entry->clip == clip_nothing) {
            draw_object(object, DRAW_PHASE_NO_SHAPE, nullptr, context);
        } else if (entry->clip(object, rect, &shape) != 1) {
            draw_object(object, DRAW_PHASE_OUTSIDE, nullptr, context);
        } else if (is_trace_object(object)) {
            draw_trace_stamps(object, rect, context);
        } else {
            draw_object(object, DRAW_PHASE_SHAPE, &shape, context);
        }
        release_draw_shape(&shape);
    }
    draw_object(object, DRAW_PHASE_END, nullptr, context);
    return 1;
}

int draw_trace_stamps(FigureObject *trace, const Box2D *rect, DrawContext *context) {
    const TraceData *data = get_trace_data(trace);
    if (!data || !is_usable_rect(rect)) return 0;
    TraceRing ring = {data->traced_type, data->ring_size, data->stamps, data->next_index, data->template_object};
    return draw_trace_ring(trace, &ring, rect, context);
}

// Age of the stamp in slot j of a ring whose next write goes to slot w, as a
// fraction of the ring: a full ring gives 0 to the oldest and 1 to the newest.
static double stamp_fade_factor(int j, int w, int ring_size) {
    double age = j >= w ? j - w : (ring_size - w) + j + 1;
    double f = age / ring_size;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// Draws one stamp; 0 ends the drawing (a template without locus data).
static int draw_one_stamp(const TraceRing *ring, int j, const Box2D *rect, DrawContext *context) {
    FigureObject *template_object = ring->template_object;
    const KindRow *row = get_kind_row(template_object->kind);
    TraceStampLoan loan;
    int loaded = lend_trace_stamp(ring->stamps[j], ring->traced_type, template_object, &loan);
    if (loaded != 1) return loaded < 0 ? 0 : 1;
    DrawShape shape;
    clear_draw_shape(&shape);
    if (row && row->clip(template_object, rect, &shape) == 1) {
        StoredStyle *style = template_object->style;
        int fade = style && style->alpha_variant;
        double pen_alpha = 0, fill_alpha = 0;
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
    return_trace_stamp(template_object, &loan);
    return 1;
}

int draw_trace_ring(FigureObject *trace, const TraceRing *ring, const Box2D *rect,
                    DrawContext *context) {
    if (!trace || !ring || !is_usable_rect(rect)) return 0;
    if (!ring->stamps || ring->ring_size <= 0) return 1;
    FigureObject *template_object = ring->template_object;
    if (!template_object) return 0;

    StoredStyle style;
    read_stored_style(trace, &style);
    if (!store_object_style(&style, template_object)) return 0;
    template_object->runtime = trace->runtime;
    template_object->flags = trace->flags;
    template_object->evaluated = 1;
    template_object->defined = 1;

    int result = 1;
    if (ring->traced_type < TRACED_POINT || ring->traced_type > TRACED_CIRCLE_SECTOR) result = 0;
    int w = ring->next_write;
    if (w < 0 || w > ring->ring_size) w = 0;
    // Oldest first: from the next write slot to the end, then from the start.
    for (int pass = 0; pass < 2 && result; ++pass) {
        int from = pass == 0 ? w : 0;
        int to = pass == 0 ? ring->ring_size : w;
        for (int j = from; j < to; ++j) {
            if (!ring->stamps[j]) break;
            if (!draw_one_stamp(ring, j, rect, context)) {
                result = 0;
                break;
            }
        }
    }
    template_object->runtime = nullptr;
    template_object->flags = 0;
    return result;
}

// ---------------------------------------------------------------------------
// Rectangle tests, picks and distances.

int object_meets_rect(FigureObject *object, const Box2D *rect) {
    if (!object || !rect) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    if (entry->meets_rect == meets_rect_through_clip) return entry->clip(object, rect, nullptr) == 1 ? 1 : 0;
    return entry->meets_rect(object, rect) == 1 ? 1 : 0;
}

int pick_object_part(const Box2D *rect, PickPart *part, FigureObject *object) {
    if (!part) return 0;
    clear_pick_part(part);
    if (!object || !rect) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    if (entry->pick_part(object, rect, part) == 1) return 1;
    clear_pick_part(part);
    return 0;
}

int ray_pick_object(PickPart *part, const Point3D *start, const Point3D *end, FigureObject *object,
                    double *out_t, Point3D *out_hit) {
    if (part) clear_pick_part(part);
    if (out_t) *out_t = 0;
    if (out_hit) zero_block(sizeof *out_hit, out_hit);
    if (!part || !start || !end || !object || !out_t || !out_hit) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    if (entry->ray_pick(object, start, end, part, out_t, out_hit) == 1) return 1;
    clear_pick_part(part);
    *out_t = 0;
    zero_block(sizeof *out_hit, out_hit);
    return 0;
}

int compute_object_distance(const Point2D *position, FigureObject *object, double *out_distance) {
    if (!out_distance) return 0;
    *out_distance = 0;
    if (!position || !object) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    if (entry->distance(object, position, out_distance) == 1) return 1;
    *out_distance = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Animation.

int advance_animated_point(AnimationStep *step, FigureObject *object) {
    if (step) step->moved = step->end_reached = 0;
    if (!object || !get_point_coords(object)) return 0;
    if (step && !is_object_defined(object)) return 0;
    if (step_animated_point(object, step) != 1) return 0;
    if (step && step->moved) {
        invalidate_dependants(object);
        if (step->moved && object->owner_container)
            arrange_container_tokens(object->owner_container, nullptr, nullptr);
    }
    return 1;
}

int is_animatable_point(const FigureObject *object) {
    FigureObject *point = const_cast<FigureObject *>(object);
    return get_point_coords(point) && step_animated_point(point, nullptr) == 1 ? 1 : 0;
}
