// Loci (see loci.h): the sample store, the sampling of a traced point along
// its driver's carrier, the images of loci, and the polyline's drawing,
// distance and parameter functions. Parents of other families are read
// through the family readers of object_accessors.h.
#include "core/geometry/loci.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/lines.h"
#include "core/geometry/parent_checks.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/point_transforms.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/graph/object_graph.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>

static const double kTwoPi = 6.283185307179586;
// The refinement stops splitting a chord whose midpoint lies this close to it.
static const double kFlatness = 0.005;
// Midpoints farther than 0.5 from an end (squared) are always inserted.
static const double kLongChord2 = 0.25;
// A chord whose midpoint is off-centre by more than 0.6 of its length
// (squared 0.36) is split while the passes are young.
static const double kLopsided2 = 0.36;
// In the late passes a long chord stops being refined when it is flat, or
// bent by less than this fraction of its length (far out on a branch running
// to infinity), or when its first half is shorter than a quarter of it
// (squared 1/16), which looks like a jump; a bent chord that halves more
// evenly is a smooth curve still to be followed.
static const double kLateBend = 1.0 / 64;
static const double kJumpSplit = 16;
// The driver runs flat between two samples when its midpoint lies within
// the flatness of its chord, or within this fraction of the chord's length
// (a turn of about 30 degrees).
static const double kDriverBend = 1.0 / 16;
// Positions more than 0.1 apart across a vanishing parameter gap are a jump.
static const double kJump = 0.1;
// Parameter gaps below fine step * 1e-4 count as vanishing; the ends of the
// defined range are sought to this resolution.
static const double kGapFraction = 0.0001;
// The edges of an undefined stretch inside the range are sought to
// fine step * 0.005.
static const double kGapEdgeFraction = 0.005;
// Most grid points a search for a defined place spends on one stretch, or
// shares among the stretches it crosses, each keeping at least the least.
static const double kSeekCells = 1024;
static const double kLeastSeekCells = 32;
// Most grid points a search spends nearer its starting end than the first
// defined place it met.
static const int kSeekAfterFound = 256;
// Grid points over an undefined stretch met inside the range, sought from
// each end for pieces where the point exists.
static const double kGapSeekCells = 32;
// A stretch longer than this holds a conic's far parameters (beyond +-50),
// which run to +-100000 over a short piece of the curve near the point
// opposite the base (or over its far reaches, for a parabola): a uniform
// grid there resolves little, and 1024 points on each of the two, searched
// from both ends, would use up the evaluations before the near stretches
// are searched.
static const double kLongStretch = 1000;
static const double kLongStretchCells = 128;

int get_locus_payload_size(int kind) {
    switch (kind) {
    case KIND_LOCUS: return static_cast<int>(sizeof(LocusPayload));
    case KIND_LOCUS_BUILT: return static_cast<int>(sizeof(BuiltLocusData));
    default: return 0;
    }
}

LocusPayload *get_locus_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_LOCUS:
    case KIND_LOCUS_BUILT: return static_cast<LocusPayload *>(get_object_payload(object));
    case KIND_MACRO_INSTANCE_LOCUS: return &static_cast<MacroInstanceLocusData *>(get_object_payload(object))->locus;
    default: return nullptr;
    }
}

const LocusPayload *get_locus_data(const FigureObject *object) {
    return get_locus_data(const_cast<FigureObject *>(object));
}

int store_locus_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_LOCUS_BUILT || build_code < BUILD_LOCUS_BUILT_CENTRAL_SYMETRY ||
        build_code > BUILD_LOCUS_BUILT_DILATE)
        return 0;
    static_cast<BuiltLocusData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// ---------------------------------------------------------------------------
// The sample store.

static void free_sample_list(LocusSample *sample) {
    while (sample) {
        LocusSample *next = sample->next;
        release_block(sample);
        sample = next;
    }
}

static void free_sampling(LocusSampling *sampling) {
    if (!sampling) return;
    release_block(sampling->breakpoints);
    release_block(sampling);
}

int release_locus_payload(LocusPayload *payload) {
    if (!payload) return 0;
    free_sample_list(payload->samples);
    free_sample_list(payload->spares);
    free_sampling(payload->sampling);
    payload->samples = payload->spares = nullptr;
    payload->sampling = nullptr;
    return 1;
}

int free_locus_data(FigureObject *object) { return release_locus_payload(get_locus_data(object)); }

// The samples go to the front of the spares.
static void recycle_samples(LocusPayload *payload) {
    LocusSample *sample = payload->samples;
    while (sample) {
        LocusSample *next = sample->next;
        sample->next = payload->spares;
        payload->spares = sample;
        sample = next;
    }
    payload->samples = nullptr;
}

LocusSample *insert_locus_sample(double t, LocusSample *after, const Point2D *position, LocusPayload *payload) {
    if (!payload) return nullptr;
    LocusSample *sample = payload->spares;
    if (sample) {
        payload->spares = sample->next;
    } else {
        sample = static_cast<LocusSample *>(allocate_block(sizeof(LocusSample)));
        if (!sample) return nullptr;
    }
    sample->parameter = t;
    sample->x = position ? position->x : 0;
    sample->y = position ? position->y : 0;
    sample->undefined = position ? 0 : 1;
    sample->done = 0;
    sample->break_after = 0;
    if (after) {
        sample->next = after->next;
        after->next = sample;
    } else {
        sample->next = payload->samples;
        payload->samples = sample;
    }
    return sample;
}

// A copy of the sampling into target's record, reusing its array when large
// enough; 0 when memory runs out.
static int copy_sampling(LocusSampling **target, const LocusSampling *source) {
    if (!source) {
        free_sampling(*target);
        *target = nullptr;
        return 1;
    }
    if (!*target) {
        *target = static_cast<LocusSampling *>(alloc_zeroed_block(sizeof(LocusSampling)));
        if (!*target) return 0;
    }
    LocusSampling *copy = *target;
    if (copy->capacity < source->count) {
        double *grown = static_cast<double *>(
            reallocate_block(sizeof(double) * static_cast<size_t>(source->count), copy->breakpoints));
        if (!grown) return 0;
        copy->breakpoints = grown;
        copy->capacity = source->count;
    }
    if (source->count > 0) move_block(copy->breakpoints, source->breakpoints, sizeof(double) * static_cast<size_t>(source->count));
    copy->count = source->count;
    copy->step = source->step;
    copy->fine_step = source->fine_step;
    copy->closed = source->closed;
    copy->carrier = source->carrier;
    copy->carrier_id = source->carrier_id;
    return 1;
}

int copy_locus_data(LocusPayload *target, const LocusPayload *source) {
    if (!target || !source || target == source) return 0;
    recycle_samples(target);
    LocusSample *last = nullptr;
    for (const LocusSample *sample = source->samples; sample; sample = sample->next) {
        Point2D position = {sample->x, sample->y};
        LocusSample *copy = insert_locus_sample(sample->parameter, last, sample->undefined ? nullptr : &position, target);
        if (!copy) {
            release_locus_payload(target);
            return 0;
        }
        copy->x = sample->x;
        copy->y = sample->y;
        copy->done = sample->done;
        copy->break_after = sample->break_after;
        last = copy;
    }
    if (!copy_sampling(&target->sampling, source->sampling)) {
        release_locus_payload(target);
        return 0;
    }
    target->evaluations = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// The polyline: drawable segments, point at a parameter, nearest point.

// The segment from the sample to its successor is drawn.
static int is_drawable(const LocusSample *p) {
    return p->next && !p->break_after && !p->undefined && !p->next->undefined;
}

int get_locus_point_at(double t, const LocusPayload *payload, Point2D *out_direction, Point2D *out_point) {
    if (out_direction) out_direction->x = out_direction->y = 0;
    if (out_point) out_point->x = out_point->y = 0;
    if (!payload) return 0;
    for (const LocusSample *p = payload->samples; p; p = p->next) {
        if (!is_drawable(p)) continue;
        const LocusSample *q = p->next;
        if (t < p->parameter || t > q->parameter) continue;
        Point2D point;
        if (t == p->parameter) {
            point.x = p->x, point.y = p->y;
        } else if (t == q->parameter) {
            point.x = q->x, point.y = q->y;
        } else {
            double u = (t - p->parameter) / (q->parameter - p->parameter);
            point.x = p->x + u * (q->x - p->x);
            point.y = p->y + u * (q->y - p->y);
        }
        if (out_point) *out_point = point;
        if (out_direction) {
            out_direction->x = q->x - p->x;
            out_direction->y = q->y - p->y;
        }
        return 1;
    }
    return 0;
}

int project_point_on_locus(const LocusPayload *payload, const Point2D *position, Point2D *out_foot,
                           double *out_parameter, double *out_distance) {
    if (out_foot) out_foot->x = out_foot->y = 0;
    if (out_parameter) *out_parameter = 0;
    if (out_distance) *out_distance = 0;
    if (!payload || !position) return 0;
    int found = 0;
    double best = 0, best_parameter = 0;
    Point2D best_foot = {0, 0};
    for (const LocusSample *p = payload->samples; p; p = p->next) {
        if (!is_drawable(p)) continue;
        const LocusSample *q = p->next;
        double dx = q->x - p->x, dy = q->y - p->y;
        double length2 = dx * dx + dy * dy;
        double u = 0;
        if (length2 > 0) {
            u = ((position->x - p->x) * dx + (position->y - p->y) * dy) / length2;
            if (u < 0) u = 0;
            if (u > 1) u = 1;
        }
        Point2D foot = {p->x + u * dx, p->y + u * dy};
        double distance = 0;
        point_distance(position, &foot, &distance);
        if (!found || distance < best) {
            found = 1;
            best = distance;
            best_foot = foot;
            best_parameter = u <= 0 ? p->parameter : (u >= 1 ? q->parameter : p->parameter + u * (q->parameter - p->parameter));
        }
    }
    if (!found) return 0;
    if (out_foot) *out_foot = best_foot;
    if (out_parameter) *out_parameter = best_parameter;
    if (out_distance) *out_distance = best;
    return 1;
}

int compute_locus_distance(const Point2D *position, double *out_distance, FigureObject *object) {
    if (out_distance) *out_distance = 0;
    if (!out_distance) return 0;
    return project_point_on_locus(get_locus_data(object), position, nullptr, nullptr, out_distance);
}

// ---------------------------------------------------------------------------
// Drawing.

// Points the polyline buffer holds for `count` points in use: the next power
// of two from 16, so that appending costs amortised constant time.
static int polyline_capacity(int count) {
    int capacity = 16;
    while (capacity < count) capacity *= 2;
    return capacity;
}

int append_shape_segment(const Point2D *second, DrawShape *shape, const Point2D *first) {
    if (!second || !shape || !first) return 0;
    int count = shape->polyline ? shape->count : 0;
    if (!shape->polyline || count + 2 > polyline_capacity(count)) {
        double *grown = static_cast<double *>(
            reallocate_block(sizeof(double) * 2 * static_cast<size_t>(polyline_capacity(count + 2)), shape->polyline));
        if (!grown) return 0;
        shape->polyline = grown;
    }
    double *end = shape->polyline + 2 * count;
    end[0] = first->x;
    end[1] = first->y;
    end[2] = second->x;
    end[3] = second->y;
    shape->count = count + 2;
    return 1;
}

int drop_shape_polyline(DrawShape *shape) {
    if (shape) {
        release_block(shape->polyline);
        shape->polyline = nullptr;
        shape->count = 0;
    }
    return 0;
}

int append_clipped_segment(const Point2D *a, const Point2D *b, const Point2D *low, const Point2D *high,
                           DrawShape *shape) {
    if (a->x == b->x && a->y == b->y) {
        if (is_point_in_box(a, low, high) != 1) return 0;
        if (!shape) return 1;
        return append_shape_segment(a, shape, a) ? 1 : -1;
    }
    PlaneClip clip;
    clip.count = 0;
    if (clip_line_to_box(a, b, LINE_TYPE_SEGMENT, low, high, &clip) != 1) return 0;
    if (!shape) return 1;
    // A piece of one point touches the box: it meets it, but draws nothing.
    if (clip.count < 2) return 0;
    return append_shape_segment(&clip.points[1], shape, &clip.points[0]) ? 1 : -1;
}

int clip_locus_data_to_rect(const Box2D *box, const LocusPayload *payload, DrawShape *shape) {
    if (!box || !payload) return drop_shape_polyline(shape);
    Point2D low = {box->xmin, box->ymin}, high = {box->xmax, box->ymax};
    int appended = 0;
    for (const LocusSample *p = payload->samples; p; p = p->next) {
        if (!is_drawable(p)) continue;
        const LocusSample *q = p->next;
        Point2D a = {p->x, p->y}, b = {q->x, q->y};
        int drawn = append_clipped_segment(&a, &b, &low, &high, shape);
        if (drawn < 0) return drop_shape_polyline(shape);
        if (drawn == 0) continue;
        if (!shape) return 1;
        appended = 1;
    }
    if (!appended) return drop_shape_polyline(shape);
    return 1;
}

int clip_locus_to_rect(const Box2D *box, FigureObject *object, DrawShape *shape) {
    return clip_locus_data_to_rect(box, get_locus_data(object), shape);
}

// ---------------------------------------------------------------------------
// Parent checks.

int check_locus_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    if (!has_all_parents(parents, count)) return 0;
    if (kind == KIND_LOCUS)
        return count == 2 && parents[0] != parents[1] && is_point_object(parents[0]) &&
               parents[1]->kind == KIND_POINT_ON && is_descendant_of(parents[0], parents[1]) == 1;
    if (kind != KIND_LOCUS_BUILT || !is_locus_object(parents[0])) return 0;
    switch (build_code) {
    case BUILD_LOCUS_BUILT_CENTRAL_SYMETRY: return count == 2 && is_point_object(parents[1]);
    case BUILD_LOCUS_BUILT_AXIAL_SYMETRY: return count == 2 && is_line_object(parents[1]);
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR: return count == 2 && is_vector_object(parents[1]);
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 3 && is_point_object(parents[1]) && is_point_object(parents[2]);
    case BUILD_LOCUS_BUILT_ROTATE:
    case BUILD_LOCUS_BUILT_DILATE:
        return count == 3 && is_point_object(parents[1]) && is_number_object(parents[2]);
    default: return 0;
    }
}

// The merged graph: `duplicate` stands nowhere, `kept` in its place.
static FigureObject *merged(FigureObject *object, FigureObject *kept, FigureObject *duplicate) {
    return object == duplicate ? kept : object;
}

// Whether `ancestor` is met going up from `object` through the parents of
// the merged graph; -1 when memory ran out.
static int depends_after_merge(FigureObject *object, FigureObject *ancestor, FigureObject *kept,
                               FigureObject *duplicate) {
    PointerSet seen = {nullptr, 0, 0};
    PtrArray *stack = create_ptr_array(16);
    int found = stack && pointer_set_insert(&seen, object) > 0 && append_ptr_array(stack, object) == 0 ? 0 : -1;
    while (found == 0 && get_ptr_array_count(stack) > 0) {
        FigureObject *current = static_cast<FigureObject *>(pop_back_ptr_array(stack));
        for (int i = 0; found == 0 && current->parents && i < current->parent_count; ++i) {
            FigureObject *parent = merged(current->parents[i], kept, duplicate);
            if (!parent) continue;
            if (parent == ancestor) {
                found = 1;
                break;
            }
            int added = pointer_set_insert(&seen, parent);
            if (added < 0 || (added > 0 && append_ptr_array(stack, parent) != 0)) found = -1;
        }
    }
    free_ptr_array(stack);
    free_pointer_set(&seen);
    return found;
}

static int locus_survives_merge(FigureObject *locus, FigureObject *kept, FigureObject *duplicate) {
    if (locus->kind != KIND_LOCUS || locus->parent_count != 2 || !locus->parents) return 1;
    FigureObject *traced = merged(locus->parents[0], kept, duplicate);
    FigureObject *driver = merged(locus->parents[1], kept, duplicate);
    if (!traced || !driver || traced == driver || !is_point_object(traced) || driver->kind != KIND_POINT_ON) return 0;
    return depends_after_merge(traced, driver, kept, duplicate);
}

int merge_keeps_loci(FigureObject *kept, FigureObject *duplicate) {
    if (!kept || !duplicate) return 0;
    PointerSet seen = {nullptr, 0, 0};
    PtrArray *stack = create_ptr_array(16);
    int result = stack && append_ptr_array(stack, duplicate) == 0 ? 1 : -1;
    while (result == 1 && get_ptr_array_count(stack) > 0) {
        FigureObject *current = static_cast<FigureObject *>(pop_back_ptr_array(stack));
        for (int i = 0; result == 1 && current->dependants && i < current->dependant_count; ++i) {
            FigureObject *dependant = current->dependants[i];
            int added = pointer_set_insert(&seen, dependant);
            if (added == 0) continue;
            if (added < 0 || append_ptr_array(stack, dependant) != 0) result = -1;
            else if (dependant->kind == KIND_LOCUS) result = locus_survives_merge(dependant, kept, duplicate);
        }
    }
    free_ptr_array(stack);
    free_pointer_set(&seen);
    return result;
}

// ---------------------------------------------------------------------------
// The sampling record of a driver's carrier.

// Breakpoints, step and closed flag of the carrier; 0 when it gives none.
static int describe_carrier(FigureObject *carrier, double *breakpoints, int *count, int max_count,
                            const double **shared, double *step, int *closed) {
    *shared = nullptr;
    *count = 0;
    *closed = 0;
    CircleGeometry circle;
    Point2D p, q;
    LineType type;
    const Point2D *vertices;
    int n;
    if (read_circle_geometry(carrier, &circle) == 1) {
        *step = circle.radius > 0 ? 0.1 / circle.radius : 0.1;
        breakpoints[0] = 0;
        breakpoints[1] = circle.is_arc ? 1 : kTwoPi;
        *count = 2;
        *closed = circle.is_arc ? 0 : 1;
        return 1;
    }
    if (read_line_points(carrier, &p, &q, &type) == 1) {
        double length = 0;
        point_distance(&p, &q, &length);
        double per_length = length > 0 ? 0.01 / length : 0.01;
        *count = 2;
        switch (type) {
        case LINE_TYPE_SEGMENT: *step = 0.01, breakpoints[0] = 0, breakpoints[1] = 1; return 1;
        case LINE_TYPE_RAY: *step = per_length, breakpoints[0] = 0, breakpoints[1] = 50; return 1;
        case LINE_TYPE_LINE: *step = per_length, breakpoints[0] = -50, breakpoints[1] = 50; return 1;
        default: *count = 0; return 0;
        }
    }
    if (read_polygon_outline(carrier, &vertices, &n, nullptr) == 1) {
        if (n < 1 || n + 1 > max_count) return 0;
        for (int i = 0; i <= n; ++i) breakpoints[i] = i;
        *count = n + 1;
        *step = 0.001;
        *closed = 1;
        return 1;
    }
    if (is_conic_object(carrier)) {
        static const double kConicBreakpoints[] = {-100000, -50, 0, 50, 100000};
        for (int i = 0; i < 5; ++i) breakpoints[i] = kConicBreakpoints[i];
        *count = 5;
        *step = 0.1;
        *closed = 1;
        return 1;
    }
    const LocusPayload *locus = get_locus_data(carrier);
    if (locus && locus->sampling) {
        *shared = locus->sampling->breakpoints;
        *count = locus->sampling->count;
        *step = locus->sampling->step;
        *closed = locus->sampling->closed;
        return 1;
    }
    return 0;
}

static LocusSampling *create_sampling(FigureObject *carrier) {
    // A polygon carrier needs one breakpoint per vertex and one more.
    const Point2D *vertices;
    int n = 0;
    read_polygon_outline(carrier, &vertices, &n, nullptr);
    int max_count = n + 1 > 5 ? n + 1 : 5;
    double *breakpoints = static_cast<double *>(allocate_block(sizeof(double) * static_cast<size_t>(max_count)));
    if (!breakpoints) return nullptr;
    const double *shared = nullptr;
    int count = 0, closed = 0;
    double step = 0;
    if (!describe_carrier(carrier, breakpoints, &count, max_count, &shared, &step, &closed)) {
        release_block(breakpoints);
        return nullptr;
    }
    if (shared) {
        double *grown = count > max_count ? static_cast<double *>(reallocate_block(sizeof(double) * static_cast<size_t>(count), breakpoints))
                                          : breakpoints;
        if (!grown) {
            release_block(breakpoints);
            return nullptr;
        }
        breakpoints = grown;
        if (count > max_count) max_count = count;
        if (count > 0) move_block(breakpoints, shared, sizeof(double) * static_cast<size_t>(count));
    }
    if (!(step > 0) || count < 2 || !(breakpoints[count - 1] > breakpoints[0])) {
        release_block(breakpoints);
        return nullptr;
    }
    LocusSampling *sampling = static_cast<LocusSampling *>(alloc_zeroed_block(sizeof(LocusSampling)));
    if (!sampling) {
        release_block(breakpoints);
        return nullptr;
    }
    sampling->breakpoints = breakpoints;
    sampling->count = count;
    sampling->capacity = max_count;
    sampling->step = step;
    sampling->fine_step = step * 0.01;
    sampling->closed = closed;
    sampling->carrier = carrier;
    sampling->carrier_id = carrier->id;
    return sampling;
}

static int same_sampling(const LocusSampling *a, const LocusSampling *b) {
    if (a->count != b->count || a->step != b->step || a->closed != b->closed) return 0;
    for (int i = 0; i < a->count; ++i)
        if (a->breakpoints[i] != b->breakpoints[i]) return 0;
    return 1;
}

// The record was made for another carrier (the driver was redefined), along
// a locus whose own record has since been made anew, or for the carrier at
// another size: a circle's or a line's step follows its size, and a locus
// kept on the step of the size it was made at would differ from the same
// figure read back.
static int is_sampling_stale(const LocusSampling *kept, FigureObject *carrier) {
    if (!carrier || kept->carrier != carrier || kept->carrier_id != carrier->id) return 1;
    const LocusPayload *along = get_locus_data(carrier);
    if (along) return !along->sampling || !same_sampling(along->sampling, kept);
    LocusSampling *now = create_sampling(carrier);
    int stale = !now || !same_sampling(now, kept);
    free_sampling(now);
    return stale;
}

// ---------------------------------------------------------------------------
// Sampling the traced point.

// One computation of a kind-32 locus.
struct LocusRun {
    LocusPayload *payload;
    FigureObject *traced;
    FigureObject *driver;
    const LocusSampling *sampling;
    int evaluations;
    int capped;          // the cap was reached: no further sample
    int out_of_memory;
    // The objects between the driver and the traced point, gathered once:
    // a sample, and putting the driver back, then need no memory.
    FigureObject **path;
    int path_count;
};

static void unevaluate_path(const LocusRun *run) {
    for (int i = 0; i < run->path_count; ++i) {
        run->path[i]->evaluated = 0;
        mark_pick_entry_stale(run->path[i]);
    }
}

enum { SAMPLE_UNDEFINED = 0, SAMPLE_DEFINED = 1, SAMPLE_STOP = -1 };

// The traced point with the driver at t: only the paths between the driver
// and the traced point are recomputed.
static int sample_at(LocusRun *run, double t, Point2D *out) {
    if (run->capped || run->out_of_memory) return SAMPLE_STOP;
    if (run->evaluations >= LOCUS_SAMPLE_CAP) {
        run->capped = 1;
        return SAMPLE_STOP;
    }
    ++run->evaluations;
    store_point_on_parameter(run->driver, t);
    unevaluate_path(run);
    if (query_point_position(run->traced, out) != 1) return SAMPLE_UNDEFINED;
    return isfinite(out->x) && isfinite(out->y) ? SAMPLE_DEFINED : SAMPLE_UNDEFINED;
}

static LocusSample *insert_sample(LocusRun *run, double t, LocusSample *after, const Point2D *position) {
    LocusSample *sample = insert_locus_sample(t, after, position, run->payload);
    if (!sample) run->out_of_memory = 1;
    return sample;
}

// Halves [defined_t, undefined_t] until it is no wider than `resolution`,
// keeping the defined end; 1 with the last defined midpoint in the
// out-parameters, 0 (out-parameters untouched) when none was defined.
static int bisect_to_defined(LocusRun *run, double defined_t, double undefined_t, double resolution, double *out_t,
                             Point2D *out_position) {
    int found = 0;
    while (fabs(defined_t - undefined_t) > resolution) {
        double m = (defined_t + undefined_t) * 0.5;
        Point2D position;
        int code = sample_at(run, m, &position);
        if (code == SAMPLE_STOP) break;
        if (code == SAMPLE_DEFINED) {
            defined_t = m;
            *out_t = m;
            *out_position = position;
            found = 1;
        } else {
            undefined_t = m;
        }
    }
    return found;
}

// Seeks a defined parameter strictly inside (lo, hi), which the caller
// knows undefined at the end it starts from: grid points in levels of
// halving spacing (down to `resolution`), in ascending order (from_low) or
// descending; once one is defined, the finer levels go on between it and
// that end, so that the point kept is the one nearest that end at the finest
// spacing. The undefined stretch before it is then narrowed by bisection to
// `resolution`. 1 with the parameter and position.
static int seek_defined(LocusRun *run, double lo, double hi, int from_low, double resolution, double stretch_cells,
                        double *out_t, Point2D *out_position) {
    double span = hi - lo;
    if (!(span > 0)) return 0;
    // The grid stops at a bounded number of points, so that a long stretch
    // (a conic's parameters run to ±100000) leaves evaluations for the rest
    // of the carrier; the edge found is still bisected to `resolution`.
    double grid = fmax(resolution, span / (span > kLongStretch ? kLongStretchCells : stretch_cells));
    int found = 0, after_found = 0;
    double best_t = 0, best_h = 0;
    Point2D best = {0, 0};
    for (double h = span * 0.5; h >= grid * 0.5; h *= 0.5) {
        long cells = static_cast<long>(span / h + 0.5);
        for (long j = 1; j < cells; j += 2) {
            double t = from_low ? lo + j * h : hi - j * h;
            // Once a defined place is found, the finer levels look only
            // between it and the starting end: a short piece there lies
            // between the coarse grid's points. They spend a bounded number
            // of points, so that a piece found far along a long carrier
            // (a line's hundred lengths) does not cost a grid as fine.
            if (found && (from_low ? t >= best_t : t <= best_t)) break;
            if (found && ++after_found > kSeekAfterFound) {
                h = 0;
                break;
            }
            Point2D position;
            int code = sample_at(run, t, &position);
            if (code == SAMPLE_STOP) {
                h = 0;
                break;
            }
            if (code != SAMPLE_DEFINED) continue;
            found = 1;
            best_t = t;
            best_h = h;
            best = position;
            break;
        }
    }
    if (!found) return 0;
    // Every grid point nearer the starting end is undefined, the one a
    // spacing nearer among them.
    bisect_to_defined(run, best_t, from_low ? best_t - best_h : best_t + best_h, resolution, &best_t, &best);
    *out_t = best_t;
    *out_position = best;
    return 1;
}

// The first defined place in (lo, hi), sought breakpoint interval by
// interval from the low end (from_low) or from the high end, so that a point
// undefined over a whole interval is still found in a later one.
static int seek_defined_across(LocusRun *run, double lo, double hi, int from_low, double *out_t,
                               Point2D *out_position) {
    const LocusSampling *s = run->sampling;
    // The stretches crossed share one grid's points: a point undefined over
    // most edges of a polygon would otherwise spend every evaluation in the
    // two searches and leave the piece found unrefined, drawing nothing.
    int stretches = 0;
    for (int i = 0; i + 1 < s->count; ++i) {
        double span = fmin(hi, s->breakpoints[i + 1]) - fmax(lo, s->breakpoints[i]);
        if (span > 0 && span <= kLongStretch) ++stretches;
    }
    double cells = stretches > 1 ? fmax(kLeastSeekCells, kSeekCells / stretches) : kSeekCells;
    for (int k = 0; k + 1 < s->count; ++k) {
        int i = from_low ? k : s->count - 2 - k;
        double a = fmax(lo, s->breakpoints[i]), b = fmin(hi, s->breakpoints[i + 1]);
        if (!(b > a)) continue;
        if (seek_defined(run, a, b, from_low, s->step, cells, out_t, out_position)) return 1;
        if (run->capped || run->out_of_memory) return 0;
        // The breakpoint between this interval and the next.
        double edge = from_low ? b : a;
        if (edge > lo && edge < hi && sample_at(run, edge, out_position) == SAMPLE_DEFINED) {
            *out_t = edge;
            return 1;
        }
    }
    return 0;
}

// The first breakpoint's sample: at b0, else one fine step on, else the
// nearest defined place further along the carrier.
static LocusSample *sample_first_breakpoint(LocusRun *run) {
    const LocusSampling *s = run->sampling;
    double b0 = s->breakpoints[0], bn = s->breakpoints[s->count - 1];
    Point2D position;
    double t = b0;
    int code = sample_at(run, t, &position);
    if (code == SAMPLE_UNDEFINED) {
        t = b0 + s->fine_step;
        if (t >= bn) return nullptr;
        code = sample_at(run, t, &position);
        if (code == SAMPLE_UNDEFINED)
            code = seek_defined_across(run, t, bn, 1, &t, &position) ? SAMPLE_DEFINED : SAMPLE_STOP;
    }
    if (code != SAMPLE_DEFINED) return nullptr;
    return insert_sample(run, t, nullptr, &position);
}

// The last breakpoint's sample, after `last`; 1 when the range has its end
// (a sample inserted, nothing defined after `last`, or the cap reached), 0
// failure.
static int sample_last_breakpoint(LocusRun *run, LocusSample *first, LocusSample *last) {
    const LocusSampling *s = run->sampling;
    int n = s->count;
    double bn = s->breakpoints[n - 1], previous = s->breakpoints[n - 2];
    if (s->closed && first->parameter == s->breakpoints[0]) {
        Point2D position = {first->x, first->y};
        return insert_sample(run, bn, last, &position) != nullptr;
    }
    Point2D position;
    double t = bn;
    // A closed carrier whose first sample lies elsewhere passes over the
    // breakpoint itself.
    int code = s->closed ? SAMPLE_UNDEFINED : sample_at(run, t, &position);
    if (code == SAMPLE_UNDEFINED) {
        t = bn - s->fine_step;
        if (t > previous && t > last->parameter) {
            code = sample_at(run, t, &position);
            if (code == SAMPLE_UNDEFINED) {
                // Down to the last sample: the point may be undefined over
                // the whole last interval and defined before it.
                if (seek_defined_across(run, last->parameter, t, 0, &t, &position)) code = SAMPLE_DEFINED;
                else if (run->capped || run->out_of_memory) code = SAMPLE_STOP;
            }
        }
    }
    if (code == SAMPLE_DEFINED) return insert_sample(run, t, last, &position) != nullptr;
    if (code == SAMPLE_STOP) return !run->out_of_memory;
    // Nothing defined after the last sample: the range ends there.
    return 1;
}

// Step 4: narrows the undefined stretch below the first sample (or above the
// last) by bisection, inserting the best defined place found. The point may
// stay defined for more than a step: the search that found the end may have
// stopped at a breakpoint, its grid too coarse for the stretch beyond (a
// conic's far parameters), so the run is first followed by doubling steps.
static void extend_range_end(LocusRun *run, LocusSample *end, LocusSample *before_end, int below) {
    const LocusSampling *s = run->sampling;
    double b0 = s->breakpoints[0], bn = s->breakpoints[s->count - 1];
    if (!(end->parameter > b0 && end->parameter < bn)) return;
    double direction = below ? -1 : 1, limit = below ? b0 : bn;
    double defined_t = end->parameter, undefined_t = limit;
    double best_t = 0;
    Point2D best = {0, 0};
    int found = 0;
    for (double h = s->step;; h *= 2) {
        double t = end->parameter + direction * h;
        if ((limit - t) * direction <= 0) break;
        Point2D position;
        int code = sample_at(run, t, &position);
        if (code == SAMPLE_STOP) break;
        if (code != SAMPLE_DEFINED) {
            undefined_t = t;
            break;
        }
        defined_t = best_t = t;
        best = position;
        found = 1;
    }
    if (bisect_to_defined(run, defined_t, undefined_t, s->fine_step * kGapFraction, &best_t, &best)) found = 1;
    if (!found) return;
    if (below) insert_sample(run, best_t, before_end, &best);
    else insert_sample(run, best_t, end, &best);
}

// Bisection between a defined and an undefined parameter for the defined
// place nearest the gap; 1 when one other than the defined end was found.
// The defined place nearest the undefined end is first sought on a coarse
// grid from that end: the stretch may hold pieces where the point exists,
// which a bisection from the defined end would pass over.
static int seek_gap_edge(LocusRun *run, double defined_t, double undefined_t, double *out_t, Point2D *out_position) {
    const double resolution = run->sampling->fine_step * kGapEdgeFraction;
    const int from_low = undefined_t < defined_t;
    if (seek_defined(run, fmin(defined_t, undefined_t), fmax(defined_t, undefined_t), from_low, resolution,
                     kGapSeekCells, out_t, out_position))
        return 1;
    if (run->capped || run->out_of_memory) return 0;
    return bisect_to_defined(run, defined_t, undefined_t, resolution, out_t, out_position);
}

static double squared_gap(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Distance from M to the segment p-q (clamped projection).
static double distance_to_chord(const LocusSample *p, const LocusSample *q, const Point2D *m) {
    Point2D a = {p->x, p->y}, b = {q->x, q->y};
    double t = 0, distance = 0;
    if (project_point_on_line(&a, &b, LINE_TYPE_SEGMENT, m, &t, nullptr, &distance) != 1)
        point_distance(&a, m, &distance);
    return distance;
}

// The driver's position at t; the path is left to be evaluated again.
static int driver_position_at(LocusRun *run, double t, Point2D *out) {
    store_point_on_parameter(run->driver, t);
    unevaluate_path(run);
    return query_point_position(run->driver, out) == 1;
}

// Whether the driver itself runs straight and evenly from p to q, through
// its place `middle` at their mean parameter. A traced point flat to its
// chord at the midpoint may still have swung out and back while the driver
// swept a long bend: a conic's parameter crowds most of the curve near its
// base point, so that one chord of parameters spans half an ellipse.
static int driver_runs_flat(LocusRun *run, const LocusSample *p, const LocusSample *q, const Point2D *middle) {
    Point2D a, b;
    if (!driver_position_at(run, p->parameter, &a) || !driver_position_at(run, q->parameter, &b)) return 1;
    double chord2 = squared_gap(a.x, a.y, b.x, b.y);
    if (chord2 <= kFlatness * kFlatness) return 1;
    double d1 = squared_gap(middle->x, middle->y, a.x, a.y), d2 = squared_gap(middle->x, middle->y, b.x, b.y);
    if (d1 > kLopsided2 * chord2 || d2 > kLopsided2 * chord2) return 0;
    double t = 0, distance = 0;
    if (project_point_on_line(&a, &b, LINE_TYPE_SEGMENT, middle, &t, nullptr, &distance) != 1) return 1;
    // Flat to the tolerance, or bent little for its length: far out on a
    // parabola or a hyperbola the driver's chords are long but nearly
    // straight, and cutting them to the tolerance would spend every
    // evaluation there.
    return distance <= fmax(kFlatness, kDriverBend * sqrt(chord2));
}

// Refines the pair (p, q) in the given pass; 1 when something was inserted.
static int refine_pair(LocusRun *run, LocusSample *p, LocusSample *q, int pass) {
    const LocusSampling *s = run->sampling;
    if (q->parameter <= p->parameter || p->undefined || q->undefined) {
        p->done = 1;
        return 0;
    }
    double gap_x = q->x - p->x, gap_y = q->y - p->y;
    double chord2 = gap_x * gap_x + gap_y * gap_y;
    if (pass >= 9 && q->parameter - p->parameter < s->fine_step * kGapFraction) {
        if (chord2 > kJump * kJump) p->break_after = 1;
        if (p->break_after || pass >= 13) p->done = 1;
        return 0;
    }
    double m = (p->parameter + q->parameter) * 0.5;
    Point2D position;
    int code = sample_at(run, m, &position);
    if (code == SAMPLE_STOP) return 0;
    if (code == SAMPLE_DEFINED) {
        if (pass == 1) return insert_sample(run, m, p, &position) != nullptr;
        double d1 = squared_gap(position.x, position.y, p->x, p->y);
        double d2 = squared_gap(position.x, position.y, q->x, q->y);
        if (d1 > kLongChord2 || d2 > kLongChord2) {
            LocusSample *middle = insert_sample(run, m, p, &position);
            if (!middle) return 0;
            if (pass >= 10 && chord2 > 3 * d1 &&
                (chord2 > kJumpSplit * d1 ||
                 distance_to_chord(p, q, &position) <= fmax(kFlatness, kLateBend * sqrt(chord2)))) {
                // Late passes stop refining a long chord whose midpoint lies
                // near p. The half from M on is split further while it is
                // nearly as long as the whole chord: halving the parameter
                // did not shorten it, so it may hold a jump (or a point
                // running off to infinity), which the gap rule above then
                // cuts where the parameter gap vanishes. Cutting both halves
                // here dropped visible pieces of a curve heading for an
                // asymptote, and leaving a jump's half unsplit drew a chord
                // across it.
                p->done = 1;
                if (2 * d2 <= chord2) middle->done = 1;
            }
            return 1;
        }
        if ((d1 > kLopsided2 * chord2 || d2 > kLopsided2 * chord2) && pass <= 8)
            return insert_sample(run, m, p, &position) != nullptr;
        if (p->x == q->x && p->y == q->y) {
            if (pass >= 3 && pass <= 8) return insert_sample(run, m, p, &position) != nullptr;
        } else if (distance_to_chord(p, q, &position) > kFlatness) {
            return insert_sample(run, m, p, &position) != nullptr;
        }
        // The driver still stands where the sample at m put it.
        Point2D driver_middle;
        if (query_point_position(run->driver, &driver_middle) == 1 && !driver_runs_flat(run, p, q, &driver_middle))
            return insert_sample(run, m, p, &position) != nullptr;
        p->done = 1;
        return 0;
    }
    // Undefined at m: mark the gap and find its edges on both sides.
    LocusSample *gap = insert_sample(run, m, p, nullptr);
    if (!gap) return 0;
    gap->done = 1;
    double t;
    Point2D edge;
    LocusSample *below = p;
    if (seek_gap_edge(run, p->parameter, m, &t, &edge)) {
        below = insert_sample(run, t, p, &edge);
        if (!below) return 1;
    }
    below->done = 1;
    if (seek_gap_edge(run, q->parameter, m, &t, &edge)) insert_sample(run, t, gap, &edge);
    return 1;
}

// Passes over the pairs until one inserts nothing, or the cap is reached.
static void refine_samples(LocusRun *run) {
    LocusSample *start = run->payload->samples;
    for (int pass = 1; start && !run->capped && !run->out_of_memory; ++pass) {
        LocusSample *next_start = nullptr;
        for (LocusSample *p = start; p && p->next && !run->capped && !run->out_of_memory;) {
            LocusSample *q = p->next;
            if (!p->done && refine_pair(run, p, q, pass) && !next_start) next_start = p;
            p = q;
        }
        start = next_start;
    }
}

// The direct parents of the object whose smart-line extents must stay put
// while the driver moves: raised (delta 1) or lowered (-1, never below 0).
static void suspend_smart_parents(FigureObject *object, int delta) {
    for (int i = 0; i < object->parent_count && object->parents; ++i) {
        LineData *line = get_line_data(object->parents[i]);
        if (!line || !line->smart) continue;
        line->suspended += delta;
        if (line->suspended < 0) line->suspended = 0;
    }
}

static double *driver_parameter(FigureObject *driver) {
    return &static_cast<PointOnData *>(get_object_payload(driver))->parameter;
}

// Breakpoints, range ends and refinement; 1 when the samples stand.
static int compute_samples(LocusRun *run) {
    const LocusSampling *s = run->sampling;
    if (s->count < 2) return 0;
    LocusSample *first = sample_first_breakpoint(run);
    if (!first) return 0;
    LocusSample *last = first;
    for (int i = 1; i + 1 < s->count && !run->capped && !run->out_of_memory; ++i) {
        double t = s->breakpoints[i];
        if (t <= last->parameter) continue;
        Point2D position;
        if (sample_at(run, t, &position) == SAMPLE_DEFINED) {
            LocusSample *sample = insert_sample(run, t, last, &position);
            if (sample) last = sample;
        }
    }
    if (run->out_of_memory) return 0;
    if (!run->capped) {
        if (!sample_last_breakpoint(run, first, last)) return 0;
        if (run->out_of_memory) return 0;
    }
    LocusSample *tail = run->payload->samples;
    while (tail->next) tail = tail->next;
    extend_range_end(run, run->payload->samples, nullptr, 1);
    extend_range_end(run, tail, nullptr, 0);
    refine_samples(run);
    return run->out_of_memory ? 0 : 1;
}

int evaluate_locus(FigureObject *object) {
    if (!object || object->kind != KIND_LOCUS || object->parent_count != 2 || !object->parents) return 0;
    LocusPayload *payload = get_locus_data(object);
    FigureObject *traced = object->parents[0];
    FigureObject *driver = object->parents[1];
    if (!traced || !driver || driver->kind != KIND_POINT_ON || !is_point_object(traced) || driver->parent_count != 1 ||
        !driver->parents) {
        release_locus_payload(payload);
        return 0;
    }
    FigureObject *carrier = driver->parents[0];
    if (payload->sampling && is_sampling_stale(payload->sampling, carrier)) {
        free_sampling(payload->sampling);
        payload->sampling = nullptr;
    }
    if (!payload->sampling && carrier) payload->sampling = create_sampling(carrier);
    if (!payload->sampling) {
        release_locus_payload(payload);
        return 0;
    }
    LocusRun run = {payload, traced, driver, payload->sampling, 0, 0, 0, nullptr, 0};
    // Without the path the driver could not be put back: nothing moves, and
    // the locus is tried again.
    if (!collect_path_to_driver(traced, driver, &run.path_count, &run.path)) return EVALUATION_INCOMPLETE;
    free_sample_list(payload->spares);
    payload->spares = nullptr;
    recycle_samples(payload);

    double saved = *driver_parameter(driver);
    suspend_smart_parents(driver, 1);
    suspend_smart_parents(traced, 1);
    ObjectList *list = object->owner;
    if (list) ++list->locus_sampling;

    int ok = compute_samples(&run);

    if (list && list->locus_sampling > 0) --list->locus_sampling;
    // Back to the driver's own place: this evaluation of the path stamps
    // traces and runs actions, once.
    store_point_on_parameter(driver, saved);
    unevaluate_path(&run);
    evaluate_object(traced);
    // The traced point stops at its first undefined parent and may not reach
    // the rest of the path (the driver too): each object of it is evaluated
    // again, or its other dependants, still evaluated, would be out of reach
    // of the next invalidation there and stay where they were.
    for (int i = 0; i < run.path_count; ++i) evaluate_object(run.path[i]);
    suspend_smart_parents(driver, -1);
    suspend_smart_parents(traced, -1);
    release_block(run.path);

    payload->evaluations = run.evaluations;
    if (!ok) {
        release_locus_payload(payload);
        // Memory that ran out leaves the locus to be computed again.
        return run.out_of_memory ? EVALUATION_INCOMPLETE : 0;
    }
    free_sample_list(payload->spares);
    payload->spares = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Images of loci.

// The map of the build code on one position; 0 when an operand is missing.
struct LocusMap {
    int code;
    Point2D a, b;
    double value;
};

static int read_locus_map(FigureObject *object, int code, LocusMap *map) {
    FigureObject *const *parents = object->parents;
    NumberValue number;
    map->code = code;
    switch (code) {
    case BUILD_LOCUS_BUILT_CENTRAL_SYMETRY: return read_point_position(parents[1], &map->a);
    case BUILD_LOCUS_BUILT_AXIAL_SYMETRY: return read_line_points(parents[1], &map->a, &map->b, nullptr) == 1;
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR: return read_vector_points(parents[1], &map->a, &map->b) == 1;
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS:
        return read_point_position(parents[1], &map->a) && read_point_position(parents[2], &map->b);
    case BUILD_LOCUS_BUILT_ROTATE:
        if (!read_point_position(parents[1], &map->a) || !read_defined_number(parents[2], &number)) return 0;
        map->value = number_value_as_radians(&number);
        return 1;
    case BUILD_LOCUS_BUILT_DILATE:
        if (!read_point_position(parents[1], &map->a) || !read_defined_number(parents[2], &number)) return 0;
        map->value = number.value;
        return 1;
    default: return 0;
    }
}

static int apply_locus_map(const LocusMap *map, Point2D *point) {
    switch (map->code) {
    case BUILD_LOCUS_BUILT_CENTRAL_SYMETRY: return reflect_points_in_point(&map->a, 1, point) == 1;
    case BUILD_LOCUS_BUILT_AXIAL_SYMETRY: return reflect_points_in_line(point, &map->a, &map->b, 1) == 1;
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR:
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS: return translate_points(&map->b, &map->a, 1, point) == 1;
    case BUILD_LOCUS_BUILT_ROTATE: return rotate_points(1, point, &map->a, map->value) == 1;
    case BUILD_LOCUS_BUILT_DILATE: return dilate_points(map->value, 1, &map->a, point) == 1;
    default: return 0;
    }
}

int evaluate_locus_built(FigureObject *object) {
    if (!object || object->kind != KIND_LOCUS_BUILT || !object->parents) return 0;
    BuiltLocusData *built = static_cast<BuiltLocusData *>(get_object_payload(object));
    int code = built->build_code;
    if (code < BUILD_LOCUS_BUILT_CENTRAL_SYMETRY || code > BUILD_LOCUS_BUILT_DILATE) return 0;
    int count = code <= BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR ? 2 : 3;
    if (object->parent_count != count) return 0;
    const LocusPayload *source = get_locus_data(object->parents[0]);
    LocusMap map;
    if (!source || !read_locus_map(object, code, &map)) return 0;
    if (!copy_locus_data(&built->locus, source)) return 0;
    for (LocusSample *sample = built->locus.samples; sample; sample = sample->next) {
        if (sample->undefined) continue;
        Point2D point = {sample->x, sample->y};
        // A sample beyond the range of the numbers leaves no locus.
        if (!apply_locus_map(&map, &point) || !isfinite(point.x) || !isfinite(point.y)) return 0;
        sample->x = point.x;
        sample->y = point.y;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Incidence by construction.

int locus_passes_through_by_construction(FigureObject *point, FigureObject *object) {
    return object && object->kind == KIND_LOCUS && get_parent(object, 0) == point;
}
