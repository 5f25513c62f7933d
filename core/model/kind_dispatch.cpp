// The per-kind dispatch (see kind_dispatch.h): the table of kind rows, the
// drawing phases, trace stamps, picks, distances and animation steps.
#include "core/model/kind_dispatch.h"

#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/core_memory.h"
#include "core/model/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/model/object_kinds.h"
#include "core/model/object_record.h"
#include "core/model/object_styles.h"
#include "core/model/pending_services.h"
#include "core/render/figure_renderer.h"

// ---------------------------------------------------------------------------
// Shared functions of the table.

// The family has no such function: nothing is ever found.
static int no_clip(FigureObject *, const Box2D *, DrawShape *) { return 0; }
static int no_meets(FigureObject *, const Box2D *) { return 0; }
static int no_pick(FigureObject *, const Box2D *, PickPart *) { return 0; }
static int no_ray(FigureObject *, const Point3D *, const Point3D *, PickPart *, double *, Point3D *) {
    return 0;
}
static int no_distance(FigureObject *, const Point2D *, double *) { return 0; }

// The rectangle test of families that ask their clip function without a shape.
static int meets_through_clip(FigureObject *, const Box2D *) { return 0; }

// The family's module is not built yet: no object of it lies anywhere.
static int clip_not_built(FigureObject *, const Box2D *, DrawShape *) { return 0; }
static int meets_not_built(FigureObject *, const Box2D *) { return 0; }
static int pick_not_built(FigureObject *, const Box2D *, PickPart *) { return 0; }
static int ray_not_built(FigureObject *, const Point3D *, const Point3D *, PickPart *, double *,
                         Point3D *) {
    return 0;
}
static int distance_not_built(FigureObject *, const Point2D *, double *) { return 0; }

// The line and circle functions in the argument order of the table.
static int clip_line_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    return clip_line_to_rect(rect, object, shape);
}
static int clip_circle_object(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    return clip_circle_to_rect(object, shape, rect);
}
static int pick_circle_object(FigureObject *object, const Box2D *rect, PickPart *part) {
    return pick_circle_part(rect, object, part);
}

// ---------------------------------------------------------------------------
// The table: one row per kind, in kind order.

#define POINT_ROW(k) {k, clip_point_to_rect, test_point_meets_rect, no_pick, no_ray, compute_point_distance}
// Lines, vectors, texts, media, buttons, containers, calculators, sliders and
// multiple-choice questions: shape, rectangle through the clip, part, distance.
#define PICKABLE_ROW(k) {k, clip_not_built, meets_through_clip, pick_not_built, no_ray, distance_not_built}
// Circles, polygons and circle sectors have their own rectangle test.
#define AREA_ROW(k) {k, clip_not_built, meets_not_built, pick_not_built, no_ray, distance_not_built}
#define LINE_ROW(k) {k, clip_line_object, meets_through_clip, pick_line_part, no_ray, compute_line_distance}
#define CIRCLE_ROW(k) {k, clip_circle_object, test_circle_meets_rect, pick_circle_object, no_ray, compute_circle_distance}
#define LOCUS_ROW(k) {k, clip_not_built, meets_through_clip, no_pick, no_ray, distance_not_built}
#define CONIC_ROW(k) {k, clip_not_built, meets_not_built, no_pick, no_ray, distance_not_built}
#define TRACE_ROW(k) {k, clip_not_built, meets_through_clip, no_pick, no_ray, no_distance}
#define SOLID_ROW(k) {k, clip_not_built, no_meets, no_pick, ray_not_built, no_distance}
#define MODEL3_ROW(k) {k, clip_not_built, meets_through_clip, no_pick, ray_not_built, no_distance}
#define ANGLEMARK_ROW(k) {k, clip_not_built, meets_not_built, no_pick, no_ray, no_distance}
// The group tests its outline.
#define GROUP_ROW(k) {k, clip_not_built, meets_not_built, no_pick, no_ray, no_distance}
// Numbers, macro definitions, expressions, action objects: nothing to draw.
#define SHAPELESS_ROW(k) {k, no_clip, no_meets, no_pick, no_ray, no_distance}

static const KindDispatchEntry kKindDispatch[OBJECT_KIND_COUNT] = {
    POINT_ROW(KIND_POINT_FREE),
    POINT_ROW(KIND_POINT_ON),
    POINT_ROW(KIND_POINT_IN),
    POINT_ROW(KIND_POINT_INTERS),
    POINT_ROW(KIND_POINT_VERTEX_OF_LINE),
    POINT_ROW(KIND_POINT_VERTEX_OF_POLYGON),
    POINT_ROW(KIND_POINT_VERTEX_OF_CIRCLE),
    POINT_ROW(KIND_POINT_VERTEX_OF_CIRCLE_SECTOR),
    POINT_ROW(KIND_POINT_BUILT),
    LINE_ROW(KIND_LINE_BY_POINT_AND_DIRECTION),
    LINE_ROW(KIND_LINE_BY_TWO_POINTS),
    LINE_ROW(KIND_LINE_RAY_BY_POINT_AND_DIRECTION),
    LINE_ROW(KIND_LINE_RAY_BY_TWO_POINTS),
    LINE_ROW(KIND_LINE_SEGMENT_BY_TWO_POINTS),
    LINE_ROW(KIND_LINE_EDGE_OF_POLYGON),
    LINE_ROW(KIND_LINE_BUILT),
    PICKABLE_ROW(KIND_LINE_VECTOR_BY_TWO_POINTS),
    PICKABLE_ROW(KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS),
    PICKABLE_ROW(KIND_LINE_VECTOR_BUILT),
    CIRCLE_ROW(KIND_CIRCLE_BY_CENTER_AND_RADIUS),
    CIRCLE_ROW(KIND_CIRCLE_BY_CENTER_AND_POINT),
    CIRCLE_ROW(KIND_CIRCLE_BY_THREE_POINTS),
    CIRCLE_ROW(KIND_CIRCLE_ARC_BY_THREE_POINTS),
    CIRCLE_ROW(KIND_CIRCLE_BUILT),
    CIRCLE_ROW(KIND_CIRCLE_ARC_BUILT),
    AREA_ROW(KIND_POLYGON_BY_N_POINTS),
    AREA_ROW(KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT),
    AREA_ROW(KIND_POLYGON_BUILT),
    SHAPELESS_ROW(KIND_NUMBER_FREE),
    SHAPELESS_ROW(KIND_NUMBER_FREE_SYMBOLIC),
    SHAPELESS_ROW(KIND_NUMBER_BUILT),
    LOCUS_ROW(KIND_LOCUS),
    LOCUS_ROW(KIND_LOCUS_BUILT),
    CONIC_ROW(KIND_CONIC_BY_FIVE_POINTS),
    CONIC_ROW(KIND_CONIC_ELLIPSIS_FFP),
    CONIC_ROW(KIND_CONIC_HYPERBOLA_FFP),
    CONIC_ROW(KIND_CONIC_PARABOLA_FP),
    CONIC_ROW(KIND_CONIC_BUILT),
    SHAPELESS_ROW(KIND_MACRO),
    POINT_ROW(KIND_MACRO_INSTANCE_POINT),
    PICKABLE_ROW(KIND_MACRO_INSTANCE_LINE),
    PICKABLE_ROW(KIND_MACRO_INSTANCE_VECTOR),
    AREA_ROW(KIND_MACRO_INSTANCE_CIRCLE),
    AREA_ROW(KIND_MACRO_INSTANCE_CIRCLE_ARC),
    SHAPELESS_ROW(KIND_MACRO_INSTANCE_NUMBER),
    AREA_ROW(KIND_MACRO_INSTANCE_POLYGON),
    LOCUS_ROW(KIND_MACRO_INSTANCE_LOCUS),
    CONIC_ROW(KIND_MACRO_INSTANCE_CONIC),
    PICKABLE_ROW(KIND_MACRO_INSTANCE_TEXT),
    PICKABLE_ROW(KIND_MACRO_INSTANCE_MEDIA),
    TRACE_ROW(KIND_MACRO_INSTANCE_TRACE),
    SOLID_ROW(KIND_MACRO_INSTANCE_PRISM),
    SOLID_ROW(KIND_MACRO_INSTANCE_PYRAMID),
    SOLID_ROW(KIND_MACRO_INSTANCE_POLYHEDRON),
    SOLID_ROW(KIND_MACRO_INSTANCE_CYLINDER),
    SOLID_ROW(KIND_MACRO_INSTANCE_CONE),
    SOLID_ROW(KIND_MACRO_INSTANCE_SPHERE),
    SOLID_ROW(KIND_MACRO_INSTANCE_NET),
    SOLID_ROW(KIND_MACRO_INSTANCE_FACET),
    ANGLEMARK_ROW(KIND_MACRO_INSTANCE_ANGLE_MARK),
    AREA_ROW(KIND_MACRO_INSTANCE_CIRCLE_SECTOR),
    MODEL3_ROW(KIND_MACRO_INSTANCE_MODEL3),
    SHAPELESS_ROW(KIND_EXPRESSION),
    PICKABLE_ROW(KIND_TEXT_FREE),
    PICKABLE_ROW(KIND_TEXT_FREE_TEXT_ZONE),
    PICKABLE_ROW(KIND_TEXT_GLUE),
    PICKABLE_ROW(KIND_BUTTON_TEXT),
    PICKABLE_ROW(KIND_BUTTON_ICON),
    PICKABLE_ROW(KIND_MEDIA_FREE),
    PICKABLE_ROW(KIND_MEDIA_ATTACHED),
    PICKABLE_ROW(KIND_MEDIA_BUILT),
    MODEL3_ROW(KIND_MODEL3_FREE),
    MODEL3_ROW(KIND_MODEL3_ATTACHED),
    TRACE_ROW(KIND_TRACE),
    TRACE_ROW(KIND_TRACE_BUILT),
    SOLID_ROW(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER),
    SOLID_ROW(KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER),
    SOLID_ROW(KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS),
    SOLID_ROW(KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER),
    SOLID_ROW(KIND_CONE_BY_CIRCLE_AND_A_NUMBER),
    SOLID_ROW(KIND_SPHERE_BY_POINT_AND_A_NUMBER),
    SOLID_ROW(KIND_FACET_OF_POLYHEDRON),
    SOLID_ROW(KIND_FACET_OF_NET),
    ANGLEMARK_ROW(KIND_ANGLEMARK_BY_THREE_POINTS),
    ANGLEMARK_ROW(KIND_ANGLEMARK_BUILT),
    AREA_ROW(KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS),
    AREA_ROW(KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER),
    AREA_ROW(KIND_CIRCLESECTOR_BUILT),
    GROUP_ROW(KIND_GROUP),
    SOLID_ROW(KIND_NET_FREE),
    PICKABLE_ROW(KIND_CONTAINER),
    PICKABLE_ROW(KIND_CALCULATOR),
    SHAPELESS_ROW(KIND_ACTION),
    PICKABLE_ROW(KIND_SLIDER),
    PICKABLE_ROW(KIND_MCQ),
};

static const KindDispatchEntry *g_dispatch_overrides[OBJECT_KIND_COUNT];

const KindDispatchEntry *get_kind_dispatch_entry(int kind) {
    if (kind < 1 || kind > OBJECT_KIND_COUNT) return nullptr;
    if (g_dispatch_overrides[kind - 1]) return g_dispatch_overrides[kind - 1];
    return &kKindDispatch[kind - 1];
}

int set_kind_dispatch_override(int kind, const KindDispatchEntry *entry) {
    if (kind < 1 || kind > OBJECT_KIND_COUNT) return 0;
    g_dispatch_overrides[kind - 1] = entry;
    return 1;
}

int kind_has_shape_function(int kind) {
    const KindDispatchEntry *entry = get_kind_dispatch_entry(kind);
    return entry && entry->clip != no_clip ? 1 : 0;
}
int kind_has_meets_rect_function(int kind) {
    const KindDispatchEntry *entry = get_kind_dispatch_entry(kind);
    return entry && entry->meets_rect != no_meets ? 1 : 0;
}
int kind_has_part_pick_function(int kind) {
    const KindDispatchEntry *entry = get_kind_dispatch_entry(kind);
    return entry && entry->pick_part != no_pick ? 1 : 0;
}
int kind_has_ray_pick_function(int kind) {
    const KindDispatchEntry *entry = get_kind_dispatch_entry(kind);
    return entry && entry->ray_pick != no_ray ? 1 : 0;
}
int kind_has_distance_function(int kind) {
    const KindDispatchEntry *entry = get_kind_dispatch_entry(kind);
    return entry && entry->distance != no_distance ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Drawing.

static int is_usable_rect(const Box2D *rect) {
    return rect && rect->xmax > rect->xmin && rect->ymax > rect->ymin;
}

int draw_object_in_rect(FigureObject *object, const Box2D *rect, DrawContext *context) {
    if (!object || !is_usable_rect(rect) || !is_object_defined(object)) return 0;
    const KindDispatchEntry *entry = get_kind_dispatch_entry(object->kind);
    if (draw_object(object, DRAW_PHASE_ASK, nullptr, context) == 1) {
        DrawShape shape;
        clear_draw_shape(&shape);
        if (!entry || entry->clip == no_clip) {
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

// Copies one stamp into the template's payload; 0 skips the stamp.
static int copy_point_stamp(const void *stamp, FigureObject *template_object) {
    return copy_point_coords(static_cast<const Point2D *>(stamp), get_point_coords(template_object));
}
static int copy_stamp_not_built(const void *, FigureObject *) { return 0; }

typedef int (*StampCopyFunction)(const void *stamp, FigureObject *template_object);

// Per traced type 1..11: how a stamp enters the template and how the
// template's shape is computed.
struct TracedFamily {
    StampCopyFunction copy;
    ClipToRectFunction clip;
};

static const TracedFamily kTracedFamilies[] = {
    {nullptr, nullptr},
    {copy_point_stamp, clip_point_to_rect},          // point
    {copy_stamp_not_built, clip_not_built},          // vector
    {copy_stamp_not_built, clip_not_built},          // line
    {copy_stamp_not_built, clip_not_built},          // arc
    {copy_stamp_not_built, clip_not_built},          // circle
    {copy_stamp_not_built, clip_not_built},          // polygon
    {copy_stamp_not_built, clip_not_built},          // conic
    {nullptr, clip_not_built},                       // locus: lent, not copied
    {copy_stamp_not_built, clip_not_built},          // media
    {copy_stamp_not_built, clip_not_built},          // angle mark
    {copy_stamp_not_built, clip_not_built},          // circle sector
};

// Lends the polyline arrays of a locus stamp to the template for the drawing;
// 0 when the template has no locus data (every template until loci are built).
static int lend_locus_stamp(const void *, FigureObject *) { return 0; }
static void take_back_locus_stamp(FigureObject *) {}

int read_trace_ring(const FigureObject *trace, TraceRing *out_ring) {
    if (out_ring) zero_block(sizeof *out_ring, out_ring);
    return 0;  // no object carries trace data until the trace kinds are built
}

int draw_trace_stamps(FigureObject *trace, const Box2D *rect, DrawContext *context) {
    TraceRing ring;
    if (!trace || !is_usable_rect(rect) || read_trace_ring(trace, &ring) != 1) return 0;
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
    const TracedFamily *family = &kTracedFamilies[ring->traced_type];
    const void *stamp = ring->stamps[j];
    if (ring->traced_type == TRACED_LOCUS) {
        if (!lend_locus_stamp(stamp, template_object)) return 0;
    } else if (family->copy(stamp, template_object) != 1) {
        return 1;
    }
    DrawShape shape;
    clear_draw_shape(&shape);
    if (family->clip(template_object, rect, &shape) == 1) {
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
    if (ring->traced_type == TRACED_LOCUS) take_back_locus_stamp(template_object);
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
    const KindDispatchEntry *entry = get_kind_dispatch_entry(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    if (entry->meets_rect == meets_through_clip) return entry->clip(object, rect, nullptr) == 1 ? 1 : 0;
    return entry->meets_rect(object, rect) == 1 ? 1 : 0;
}

int pick_object_part(const Box2D *rect, PickPart *part, FigureObject *object) {
    if (!part) return 0;
    clear_pick_part(part);
    if (!object || !rect) return 0;
    const KindDispatchEntry *entry = get_kind_dispatch_entry(object->kind);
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
    const KindDispatchEntry *entry = get_kind_dispatch_entry(object->kind);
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
    const KindDispatchEntry *entry = get_kind_dispatch_entry(object->kind);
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
