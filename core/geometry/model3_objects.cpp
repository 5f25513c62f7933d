// 3D-model objects (see model3_objects.h): the frame of each kind, the
// stored sizes and media key, copy and release, the drawing data and the
// pick through a prism over the frame.
#include "core/geometry/container_boxes.h"
#include "core/geometry/family_payloads.h"
#include "core/geometry/model3_objects.h"

#include "core/geometry/plane_clipping.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/solid_objects.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_queries.h"

#include <math.h>

int get_model3_payload_size(int kind) {
    switch (kind) {
    case KIND_MACRO_INSTANCE_MODEL3: return static_cast<int>(sizeof(Model3InstanceData));
    case KIND_MODEL3_FREE: return static_cast<int>(sizeof(FreeModel3Data));
    case KIND_MODEL3_ATTACHED: return static_cast<int>(sizeof(Model3Data));
    default: return 0;
    }
}

Model3Data *get_model3_data(FigureObject *object) {
    if (!object) return nullptr;
    void *payload = get_object_payload(object);
    switch (object->kind) {
    case KIND_MACRO_INSTANCE_MODEL3: return &static_cast<Model3InstanceData *>(payload)->model;
    case KIND_MODEL3_FREE: return &static_cast<FreeModel3Data *>(payload)->model;
    case KIND_MODEL3_ATTACHED: return static_cast<Model3Data *>(payload);
    default: return nullptr;
    }
}

static const Model3Data *get_model3_data(const FigureObject *object) {
    return get_model3_data(const_cast<FigureObject *>(object));
}

static int is_size_value(double value) { return isfinite(value) && value >= 0 ? 1 : 0; }

static int are_finite_corners(const Point2D corners[4]) {
    for (int i = 0; i < 4; ++i)
        if (!isfinite(corners[i].x) || !isfinite(corners[i].y)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Frames.

// The frame of width w and height h centred on c, corner 0 at the lower left.
static void centre_frame(Model3Data *data, const Point2D *c) {
    Point2D origin = {c->x - data->width / 2, c->y - data->height / 2};
    data->corners[0] = origin;
    data->corners[1] = Point2D{origin.x + data->width, origin.y};
    data->corners[2] = Point2D{origin.x + data->width, origin.y + data->height};
    data->corners[3] = Point2D{origin.x, origin.y + data->height};
}

// The model lies across the segment, scaled with its length.
static int segment_frame(Model3Data *data, const Point2D *a, const Point2D *b) {
    // A zero width would divide by zero when the height and vertical size are scaled below, so the
    // frame is refused.
    if (data->width == 0) return 0;
    double dx = b->x - a->x, dy = b->y - a->y;
    double length = sqrt(dx * dx + dy * dy);
    if (!isfinite(length) || length == 0) return 0;
    // This is the unit normal to the left of a→b. Corners 0 and 1 are offset against it and
    // corners 3 and 2 along it, so edge 0-1 runs parallel to the segment.
    Point2D normal = {-dy / length, dx / length};
    // The stored height/width ratio is kept at the segment's length. For example, width 4, height
    // 2 and a segment of length 10 give across = 5, so each side sits 2.5 from the segment.
    double across = data->height * length / data->width;
    Point2D half = {normal.x * across / 2, normal.y * across / 2};
    data->corners[0] = Point2D{a->x - half.x, a->y - half.y};
    data->corners[1] = Point2D{b->x - half.x, b->y - half.y};
    data->corners[2] = Point2D{b->x + half.x, b->y + half.y};
    data->corners[3] = Point2D{a->x + half.x, a->y + half.y};
    // The vertical size grows by the same factor length / width. In the example above, a vertical
    // size of 3 becomes 7.5.
    data->effective_vertical_size = data->vertical_size * length / data->width;
    return 1;
}

// A triangle gives the parallelogram on its two sides at vertex 0.
static int polygon_frame(Model3Data *data, const Point2D *v, int count) {
    // Corner 2 is the fourth vertex v1 + v2 - v0. For example, v0 = (0,0), v1 = (2,0) and v2 =
    // (0,1) give corners (0,0), (2,0), (2,1) and (0,1).
    if (count == 3) {
        data->corners[0] = v[0];
        data->corners[1] = v[1];
        data->corners[2] = Point2D{v[1].x + v[2].x - v[0].x, v[1].y + v[2].y - v[0].y};
        data->corners[3] = v[2];
        return 1;
    }
    // Outlines with any count but 3 or 4 give no frame.
    if (count != 4) return 0;
    for (int i = 0; i < 4; ++i) data->corners[i] = v[i];
    return 1;
}

// A carrier is accepted when it is a point, a segment object, a container, or a polygon outline
// with 3 or 4 vertices. A null carrier gives 0.
int check_model3_carrier(FigureObject *carrier) {
    if (!carrier) return 0;
    if (get_point_coords(carrier) || is_segment_object(carrier) || is_container_object(carrier))
        return 1;
    const Point2D *vertices;
    int count = 0;
    return read_polygon_outline(carrier, &vertices, &count, nullptr) == 1 && (count == 3 || count == 4);
}

int evaluate_model3_free(FigureObject *object) {
    if (!object || object->kind != KIND_MODEL3_FREE) return 0;
    FreeModel3Data *payload = static_cast<FreeModel3Data *>(get_object_payload(object));
    Model3Data *data = &payload->model;
    // The pick box is a cache that ensure_model3_pick_box rebuilds only while its solid is null.
    // Releasing it here makes the next pick follow the new corners.
    release_polyhedron_data(&data->pick_box);
    centre_frame(data, &payload->position);
    data->effective_vertical_size = data->vertical_size;
    return are_finite_corners(data->corners);
}

// The object must have exactly one non-null parent, its carrier.
int evaluate_model3_attached(FigureObject *object) {
    if (!object || object->kind != KIND_MODEL3_ATTACHED || object->parent_count != 1 ||
        !object->parents || !object->parents[0])
        return 0;
    Model3Data *data = get_model3_data(object);
    release_polyhedron_data(&data->pick_box);
    FigureObject *carrier = object->parents[0];
    // This is the unscaled default; only the segment branch overwrites it with a length-scaled
    // value.
    data->effective_vertical_size = data->vertical_size;
    int placed = 0;
    Point2D a, b;
    LineType type;
    const Point2D *vertices;
    int count;
    // The branches are tried in order, and the first read that succeeds decides. A line of any
    // type other than segment ends with placed = 0 and never reaches the polygon or container
    // branch.
    if (const Point2D *position = get_point_coords(carrier)) {
        centre_frame(data, position);
        placed = 1;
    } else if (read_line_points(carrier, &a, &b, &type) == 1) {
        placed = type == LINE_TYPE_SEGMENT && segment_frame(data, &a, &b);
    } else if (read_polygon_outline(carrier, &vertices, &count, nullptr) == 1) {
        placed = vertices && polygon_frame(data, vertices, count);
    } else if (is_container_object(carrier)) {
        placed = read_container_box(carrier, data->corners) == 1;
    }
    // On failure the corners may already be partly overwritten; only the result tells whether they
    // are usable.
    return placed && are_finite_corners(data->corners) && isfinite(data->effective_vertical_size) ? 1
                                                                                                   : 0;
}

// ---------------------------------------------------------------------------
// Stored values.

int read_free_model3_position(const FigureObject *object, Point2D *out_position) {
    // The output is zeroed first, so every failure path leaves (0,0) behind.
    if (out_position) *out_position = Point2D{0, 0};
    if (!object || !out_position || object->kind != KIND_MODEL3_FREE) return 0;
    *out_position = static_cast<const FreeModel3Data *>(get_object_payload(object))->position;
    return 1;
}

int store_free_model3_position(FigureObject *object, const Point2D *position) {
    if (!object || !position || object->kind != KIND_MODEL3_FREE) return 0;
    // Non-finite input returns 0 and leaves the stored position unchanged.
    if (!isfinite(position->x) || !isfinite(position->y)) return 0;
    static_cast<FreeModel3Data *>(get_object_payload(object))->position = *position;
    return 1;
}

int read_model3_file_name(char **out_key, const FigureObject *object) {
    // The result is store_string_copy's result. *out_key stays null when the object has no model
    // data.
    if (!out_key) return 0;
    *out_key = nullptr;
    const Model3Data *data = get_model3_data(object);
    if (!data) return 0;
    return store_string_copy(data->media_key, out_key);
}

int store_model3_file_name(FigureObject *object, const char *key) {
    Model3Data *data = get_model3_data(object);
    if (!data) return 0;
    char *copy = nullptr;
    // The new key is made before the old one is released, so a failed copy leaves the stored key
    // intact.
    if (!store_string_copy(key, &copy)) return 0;
    release_block(data->media_key);
    data->media_key = copy;
    return 1;
}

int read_model3_size(const FigureObject *object, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const Model3Data *data = get_model3_data(object);
    if (!data || !out_width || !out_height) return 0;
    *out_width = data->width;
    *out_height = data->height;
    return 1;
}

int store_model3_size(FigureObject *object, double width, double height) {
    Model3Data *data = get_model3_data(object);
    // Both values must be finite and non-negative, or neither is stored.
    if (!data || !is_size_value(width) || !is_size_value(height)) return 0;
    data->width = width;
    data->height = height;
    return 1;
}

int read_model3_parameter(const FigureObject *object, double *out_size) {
    if (out_size) *out_size = 0;
    const Model3Data *data = get_model3_data(object);
    if (!data || !out_size) return 0;
    *out_size = data->vertical_size;
    return 1;
}

int store_model3_parameter(FigureObject *object, double vertical_size) {
    Model3Data *data = get_model3_data(object);
    if (!data || !is_size_value(vertical_size)) return 0;
    data->vertical_size = vertical_size;
    return 1;
}

// Self-copy is refused because clearing the target would also destroy the source. If copying the
// key fails, the target is left cleared.
int copy_model3_data(Model3Data *target, const Model3Data *source) {
    if (!target || !source || target == source) return 0;
    clear_model3_data(target);
    char *key = nullptr;
    if (!store_string_copy(source->media_key, &key)) return 0;
    *target = *source;
    target->media_key = key;
    zero_block(sizeof target->pick_box, &target->pick_box);
    return 1;
}

// The key and pick solid are released before zeroing, so every field ends as 0 or null.
int clear_model3_data(Model3Data *data) {
    if (!data) return 0;
    release_block(data->media_key);
    release_polyhedron_data(&data->pick_box);
    zero_block(sizeof *data, data);
    return 1;
}

int free_model3_data(FigureObject *object) { return clear_model3_data(get_model3_data(object)); }

// Both objects must be of the same kind. The common model is copied first, and then the kind's own
// field: the position for a free model, the output index for a macro instance.
int copy_model3_payload(FigureObject *target, const FigureObject *source) {
    Model3Data *to = get_model3_data(target);
    const Model3Data *from = get_model3_data(source);
    if (!to || !from || target->kind != source->kind || !copy_model3_data(to, from)) return 0;
    if (source->kind == KIND_MODEL3_FREE)
        static_cast<FreeModel3Data *>(get_object_payload(target))->position =
            static_cast<const FreeModel3Data *>(get_object_payload(source))->position;
    if (source->kind == KIND_MACRO_INSTANCE_MODEL3)
        static_cast<Model3InstanceData *>(get_object_payload(target))->output_index =
            static_cast<const Model3InstanceData *>(get_object_payload(source))->output_index;
    return 1;
}

// ---------------------------------------------------------------------------
// Drawing and picking.

int ensure_model3_pick_box(Model3Data *data) {
    if (!data) return 0;
    // An existing solid is reused as is. Evaluation releases it whenever the frame changes.
    if (data->pick_box.solid) return 1;
    Point3D base[4];
    for (int i = 0; i < 4; ++i) base[i] = Point3D{data->corners[i].x, data->corners[i].y, 0};
    // The model is drawn over the parallelogram on corners 0, 2 and 3: on a
    // quadrilateral that is none, corner 1 would leave part of it unpickable.
    const Point2D *c = data->corners;
    // For example, corners (0,0), (5,0), (4,2) and (0,2) give base corner 1 = (4,0).
    base[1] = Point3D{c[0].x + c[2].x - c[3].x, c[0].y + c[2].y - c[3].y, 0};
    Point3D rise = {0, 0, data->effective_vertical_size};
    // The prism rises by effective_vertical_size above the base at z = 0. If creation fails, the
    // pick box stays empty and the next call tries again.
    SolidModel *solid = create_prism_solid(1, &rise, 4, base);
    if (!solid) return 0;
    data->pick_box.solid = solid;
    data->pick_box.kind = SOLID_PRISM;
    data->pick_box.convex = 1;
    data->pick_box.regular = 0;
    return 1;
}

int clip_model3_to_rect(FigureObject *object, const Box2D *rect, DrawShape *shape) {
    // The count is reset up front, so any early return leaves an empty shape.
    if (shape) shape->count = 0;
    Model3Data *data = get_model3_data(object);
    if (!data || !rect) return 0;
    Point2D low = {rect->xmin, rect->ymin}, high = {rect->xmax, rect->ymax};
    int count = 0;
    int visible = 0;
    // Each of the four frame edges is clipped separately. Every visible piece of non-zero length
    // adds its two end points and their clip parameters, so a shape gets at most eight points.
    for (int i = 0; i < 4; ++i) {
        const Point2D *p = &data->corners[i];
        const Point2D *q = &data->corners[(i + 1) % 4];
        PlaneClip clip;
        int code = clip_line_to_box(p, q, LINE_TYPE_SEGMENT, &low, &high, &clip);
        // A negative clip code ends the whole clip with an empty shape and 0.
        if (code < 0) {
            if (shape) shape->count = 0;
            return 0;
        }
        // Codes other than 1 mean this edge has no piece in the box.
        if (code != 1) continue;
        // With no shape, the first edge that meets the box is enough to answer 1.
        if (!shape) return 1;
        // A piece reduced to a single point adds nothing and does not make the result visible.
        if (clip.count == 2 && (clip.points[0].x != clip.points[1].x ||
                                clip.points[0].y != clip.points[1].y)) {
            shape->points[count] = clip.points[0];
            shape->params[count++] = clip.params[0];
            shape->points[count] = clip.points[1];
            shape->params[count++] = clip.params[1];
            visible = 1;
        }
    }
    if (shape) shape->count = count;
    return visible;
}

int ray_pick_model3(FigureObject *object, PickPart *part, Point3D *out_hit, const Point3D *start,
                    const Point3D *end, double *out_t) {
    if (part) clear_pick_part(part);
    if (out_hit) *out_hit = Point3D{0, 0, 0};
    if (out_t) *out_t = 0;
    Model3Data *data = get_model3_data(object);
    // Every output is required. They were zeroed above, so a failure leaves them at zero.
    if (!data || !part || !out_hit || !start || !end || !out_t) return 0;
    if (!ensure_model3_pick_box(data)) return 0;
    return ray_pick_solid(&data->pick_box, part, start, end, out_t, out_hit);
}

// ---------------------------------------------------------------------------
// Object accessors.

int query_model3_position(FigureObject *object, Point2D *out_position) {
    if (out_position) *out_position = Point2D{0, 0};
    // Only a defined free model reports a position.
    if (!out_position || !object || object->kind != KIND_MODEL3_FREE || !is_object_defined(object))
        return 0;
    return read_free_model3_position(object, out_position);
}

// The scale reported is effective_vertical_size, which for an attached segment carrier is
// length-scaled. query_model3_scale returns the stored vertical size instead.
int query_model3_corners(FigureObject *object, Point2D out_corners[4], double *out_scale) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    if (out_scale) *out_scale = 0;
    Model3Data *data = get_model3_data(object);
    if (!data || !out_corners || !out_scale || !is_object_defined(object)) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = data->corners[i];
    *out_scale = data->effective_vertical_size;
    return 1;
}

int query_model3_file(FigureObject *object, char **out_key) {
    return read_model3_file_name(out_key, object);
}

int query_model3_size(FigureObject *object, double *out_width, double *out_height) {
    return read_model3_size(object, out_width, out_height);
}

int query_model3_scale(FigureObject *object, double *out_scale) {
    return read_model3_parameter(object, out_scale);
}

// Dependants are invalidated only when the store returned 1. A rejected value changes nothing and
// gives 0.
static int invalidated(FigureObject *object, int stored) {
    if (stored != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_model3_position(FigureObject *object, const Point2D *position) {
    return invalidated(object, store_free_model3_position(object, position));
}

int change_model3_size(FigureObject *object, double width, double height) {
    return invalidated(object, store_model3_size(object, width, height));
}

int change_model3_scale(FigureObject *object, double scale) {
    return invalidated(object, store_model3_parameter(object, scale));
}

int change_model3_file(FigureObject *object, const char *key) {
    return invalidated(object, store_model3_file_name(object, key));
}

// All outputs are required. If reading the key fails, the corners and scale are zeroed again, so a
// 0 result leaves every output at zero.
int read_model3_frame(FigureObject *object, Point2D out_corners[4], double *out_scale,
                      char **out_key) {
    if (out_key) *out_key = nullptr;
    if (!out_key || query_model3_corners(object, out_corners, out_scale) != 1) return 0;
    if (read_model3_file_name(out_key, object) == 1) return 1;
    for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    *out_scale = 0;
    return 0;
}
