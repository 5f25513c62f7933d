// The per-kind dispatch (see kind_dispatch.h): picks, distances and
// animation steps, through the kind rows.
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

#include <math.h>

// ---------------------------------------------------------------------------
// What a kind's row has.

int kind_has_shape_function(int kind) {
    // A row whose function is its kind's "nothing" placeholder counts as having none; an unknown
    // kind also gives 0.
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
// Rectangle tests, picks and distances.

int object_meets_rect(FigureObject *object, const Box2D *rect) {
    if (!object || !rect) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    // Undefined objects never meet a rectangle, pick or measure, whatever their row holds.
    if (!entry || !is_object_defined(object)) return 0;
    // Kinds tested through their clip function pass a null third argument, and only a clip result
    // of 1 counts as meeting.
    if (entry->meets_rect == meets_rect_through_clip) return entry->clip(object, rect, nullptr) == 1 ? 1 : 0;
    return entry->meets_rect(object, rect) == 1 ? 1 : 0;
}

int pick_object_part(const Box2D *rect, PickPart *part, FigureObject *object) {
    if (!part) return 0;
    clear_pick_part(part);
    if (!object || !rect) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    // Only 1 counts as a pick; on any other result the part is cleared again so no half-filled
    // pick reaches the caller.
    if (entry->pick_part(object, rect, part) == 1) return 1;
    clear_pick_part(part);
    return 0;
}

int ray_pick_object(PickPart *part, const Point3D *start, const Point3D *end, FigureObject *object,
                    double *out_t, Point3D *out_hit) {
    // Outputs are reset before the arguments are checked, so every refusal leaves a cleared part,
    // t of 0 and a zero hit.
    if (part) clear_pick_part(part);
    if (out_t) *out_t = 0;
    if (out_hit) zero_block(sizeof *out_hit, out_hit);
    if (!part || !start || !end || !object || !out_t || !out_hit) return 0;
    const KindRow *entry = get_kind_row(object->kind);
    if (!entry || !is_object_defined(object)) return 0;
    // A depth or place that overflowed is no hit: the pick keeps the nearest
    // depth, and a depth that is not a number would stay ahead of every other.
    if (entry->ray_pick(object, start, end, part, out_t, out_hit) == 1 && isfinite(*out_t) &&
        isfinite(out_hit->x) && isfinite(out_hit->y) && isfinite(out_hit->z))
        return 1;
    // On failure all three outputs are reset again, undoing whatever the row's ray_pick wrote.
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
    // Only a result of 1 keeps the distance; otherwise it returns to 0.
    if (entry->distance(object, position, out_distance) == 1) return 1;
    *out_distance = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Animation.

int advance_animated_point(AnimationStep *step, FigureObject *object) {
    // The step may be null; when given, its flags start cleared so a refused step reports no
    // motion.
    if (step) step->moved = step->end_reached = 0;
    if (!object || !get_point_coords(object)) return 0;
    // The defined check applies only when a step record is given.
    if (step && !is_object_defined(object)) return 0;
    if (step_animated_point(object, step) != 1) return 0;
    // Only an actual move invalidates dependants and makes the owning container rearrange its
    // tokens.
    if (step && step->moved) {
        invalidate_dependants(object);
        if (step->moved && object->owner_container)
            arrange_container_tokens(object->owner_container, nullptr, nullptr);
    }
    return 1;
}

int is_animatable_point(const FigureObject *object) {
    // The point counts as animatable when it has point coordinates and step_animated_point returns
    // 1 for it with no step record.
    FigureObject *point = const_cast<FigureObject *>(object);
    return get_point_coords(point) && step_animated_point(point, nullptr) == 1 ? 1 : 0;
}
