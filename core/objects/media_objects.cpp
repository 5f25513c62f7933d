// Image objects (see media_objects.h): one placement per carrier kind, the
// built image through the shared plane transformations, the stored values and
// the box questions through the widget box.
#include "core/objects/media_objects.h"

#include "core/geometry/family_payloads.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/graph/object_queries.h"
#include "core/objects/containers.h"
#include "core/objects/media_payloads.h"
#include "core/objects/widget_boxes.h"

#include <math.h>

// Images, unlike questions, have a corner code, so their corners can be picked.
static const BoxPartCodes kMediaParts = {PART_MEDIA_CORNER, PART_MEDIA_SIDE, PART_MEDIA_INTERIOR};

// Zero, negative, infinite and NaN sizes are all refused.
static int is_size_value(double value) { return isfinite(value) && value > 0; }

static int has_size(const MediaData *media) { return is_size_value(media->width) && is_size_value(media->height); }

static int are_finite_corners(const Point2D corners[4]) {
    for (int i = 0; i < 4; ++i)
        if (!isfinite(corners[i].x) || !isfinite(corners[i].y)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Corners: each placement fills the corners and says whether it could.

// The axis-aligned image centred on c, corner 0 at the lower left.
static int centre_image(MediaData *media, const Point2D *c) {
    // The corners run counter-clockwise from the lower left: centre (0,0), width 4 and height 2
    // give (-2,-1), (2,-1), (2,1), (-2,1).
    if (!has_size(media)) return 0;
    const double w = media->width / 2, h = media->height / 2;
    media->corners[0] = Point2D{c->x - w, c->y - h};
    media->corners[1] = Point2D{c->x + w, c->y - h};
    media->corners[2] = Point2D{c->x + w, c->y + h};
    media->corners[3] = Point2D{c->x - w, c->y + h};
    return 1;
}

// The image along the segment, centred across it, keeping its proportions.
static int lay_along_segment(MediaData *media, const Point2D *a, const Point2D *b) {
    if (!has_size(media)) return 0;
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double length = sqrt(dx * dx + dy * dy);
    // A segment shorter than MEDIA_SEGMENT_MIN_LENGTH is refused, which also keeps the division by
    // length below away from zero.
    if (!isfinite(length) || length < MEDIA_SEGMENT_MIN_LENGTH) return 0;
    // The height is scaled by length/width, so width 4, height 2 and a segment 6 long give a depth
    // of 3 across it.
    const double across = media->height * length / media->width;
    // half is the segment's unit normal times half the depth: a=(0,0), b=(6,0) give half (0,1.5)
    // and corners (0,-1.5), (6,-1.5), (6,1.5), (0,1.5).
    const Point2D half = {-dy / length * across / 2, dx / length * across / 2};
    media->corners[0] = Point2D{a->x - half.x, a->y - half.y};
    media->corners[1] = Point2D{b->x - half.x, b->y - half.y};
    media->corners[2] = Point2D{b->x + half.x, b->y + half.y};
    media->corners[3] = Point2D{a->x + half.x, a->y + half.y};
    return 1;
}

// A triangle ABC gives the parallelogram A, B, B + C - A, C; a quadrilateral
// its own vertices.
static int fit_polygon(MediaData *media, const Point2D *v, int count) {
    if (!v) return 0;
    if (count == 3) {
        media->corners[0] = v[0];
        media->corners[1] = v[1];
        // A(0,0), B(4,0), C(0,2) give the fourth corner (4,2).
        media->corners[2] = Point2D{v[1].x + v[2].x - v[0].x, v[1].y + v[2].y - v[0].y};
        media->corners[3] = v[2];
        return 1;
    }
    // Any count other than 3 or 4 is refused.
    if (count != 4) return 0;
    for (int i = 0; i < 4; ++i) media->corners[i] = v[i];
    return 1;
}

// The container's box starts at its top-left corner and runs down; the image
// wants its lower-left corner first and runs counter-clockwise, or it would
// be drawn turned a quarter.
static int fit_container_box(MediaData *media, FigureObject *container) {
    Point2D box[4];
    if (read_container_box(container, box) != 1) return 0;
    // Corner i takes box corner i+1, wrapping, so corner 0 is the box's second corner.
    for (int i = 0; i < 4; ++i) media->corners[i] = box[(i + 1) % 4];
    return 1;
}

// The carrier kinds are tried in this order and the first that matches decides; a line that is not
// a segment refuses the image rather than trying the other kinds.
static int place_on_carrier(MediaData *media, FigureObject *carrier) {
    Point2D a, b;
    LineType type;
    const Point2D *vertices = nullptr;
    int count = 0;
    if (const Point2D *position = get_point_coords(carrier)) return centre_image(media, position);
    if (read_line_points(carrier, &a, &b, &type) == 1)
        return type == LINE_TYPE_SEGMENT && lay_along_segment(media, &a, &b);
    if (read_polygon_outline(carrier, &vertices, &count, nullptr) == 1) return fit_polygon(media, vertices, count);
    if (is_container_object(carrier)) return fit_container_box(media, carrier);
    return 0;
}

int evaluate_media_free(FigureObject *object) {
    if (!object || object->kind != KIND_MEDIA_FREE) return 0;
    FreeMediaData *payload = static_cast<FreeMediaData *>(get_object_payload(object));
    // The finiteness test catches corners that overflowed from a huge centre or size.
    return centre_image(&payload->media, &payload->centre) && are_finite_corners(payload->media.corners);
}

int evaluate_media_attached(FigureObject *object) {
    // An attached image needs exactly one parent, its carrier.
    if (!object || object->kind != KIND_MEDIA_ATTACHED || object->parent_count != 1 || !object->parents ||
        !object->parents[0])
        return 0;
    MediaData *media = static_cast<MediaData *>(get_object_payload(object));
    return place_on_carrier(media, object->parents[0]) && are_finite_corners(media->corners);
}

// Parent count of each transformation: the source image and its operands.
static const int kTransformationParentCounts[] = {2, 2, 2, 3, 3, 3};

int evaluate_media_built(FigureObject *object) {
    if (!object || object->kind != KIND_MEDIA_BUILT || !object->parents) return 0;
    BuiltMediaData *payload = static_cast<BuiltMediaData *>(get_object_payload(object));
    // The transformation must fall in the range and its parent count match the table; the range
    // test comes first so the table is read only inside it.
    const int transformation = payload->build_code - BUILD_MEDIA_BUILT_CENTRAL_SYMETRY;
    if (transformation < TRANSFORM_CENTRAL_SYMMETRY || transformation > TRANSFORM_DILATION ||
        object->parent_count != kTransformationParentCounts[transformation])
        return 0;
    const MediaData *source = get_media_object_data(object->parents[0]);
    if (!source || !are_finite_corners(source->corners)) return 0;
    // The source's size, file name and corners are copied before its corners are moved by the
    // operands that follow it among the parents.
    if (copy_media_data(&payload->media, source) != 1) return 0;
    return transform_points_by_operands(transformation, object->parents + 1, 4, payload->media.corners, nullptr) &&
           are_finite_corners(payload->media.corners);
}

// ---------------------------------------------------------------------------
// Stored values.

int read_free_media_position(const FigureObject *object, Point2D *out_position) {
    // The position is zeroed first, so a refused call reports (0,0).
    if (out_position) *out_position = Point2D{0, 0};
    if (!object || !out_position || object->kind != KIND_MEDIA_FREE) return 0;
    *out_position = static_cast<const FreeMediaData *>(get_object_payload(object))->centre;
    return 1;
}

int store_free_media_position(FigureObject *object, const Point2D *position) {
    if (!object || !position || object->kind != KIND_MEDIA_FREE) return 0;
    // A non-finite position is refused and the stored centre kept.
    if (!isfinite(position->x) || !isfinite(position->y)) return 0;
    static_cast<FreeMediaData *>(get_object_payload(object))->centre = *position;
    return 1;
}

int read_media_size(FigureObject *object, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const MediaData *media = get_media_object_data(object);
    if (!media || !out_width || !out_height) return 0;
    *out_width = media->width;
    *out_height = media->height;
    return 1;
}

int copy_media_data(MediaData *destination, const MediaData *source) {
    // Copying an image onto itself is refused, since the file name would be released before being
    // copied.
    if (!destination || !source || destination == source) return 0;
    release_block(destination->file_name);
    *destination = *source;
    // After the struct copy both would share the source's name block; the destination gets its own
    // copy instead.
    destination->file_name = nullptr;
    return store_string_copy(source->file_name, &destination->file_name) ? 1 : 0;
}

int copy_media_payload(FigureObject *target, const FigureObject *source) {
    // Only objects of the same kind copy, so the kind-specific fields below match on both sides.
    if (!target || !source || target->kind != source->kind) return 0;
    MediaData *to = get_media_object_data(target);
    const MediaData *from = get_media_object_data(const_cast<FigureObject *>(source));
    if (!to || !from || copy_media_data(to, from) != 1) return 0;
    if (source->kind == KIND_MEDIA_FREE)
        static_cast<FreeMediaData *>(get_object_payload(target))->centre =
            static_cast<const FreeMediaData *>(get_object_payload(source))->centre;
    if (source->kind == KIND_MEDIA_BUILT)
        static_cast<BuiltMediaData *>(get_object_payload(target))->build_code =
            static_cast<const BuiltMediaData *>(get_object_payload(source))->build_code;
    return 1;
}

int change_media_size(FigureObject *object, double width, double height) {
    MediaData *media = get_media_object_data(object);
    if (!media || !is_size_value(width) || !is_size_value(height)) return 0;
    media->width = width;
    media->height = height;
    // Objects depending on this image are invalidated so they are evaluated again with the new
    // size.
    invalidate_dependants(object);
    return 1;
}

int change_media_file(FigureObject *object, const char *key) {
    MediaData *media = get_media_object_data(object);
    if (!media) return 0;
    char *copy = nullptr;
    // A missing or empty key clears the file name; the new copy is made before the old is
    // released, so running out of memory keeps the old name.
    if (key && *key && !(copy = duplicate_text(key))) return 0;
    release_block(media->file_name);
    media->file_name = copy;
    invalidate_dependants(object);
    return 1;
}

int read_media_frame(FigureObject *object, Point2D out_corners[4], char **out_key) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    if (out_key) *out_key = nullptr;
    const MediaData *media = get_media_object_data(object);
    // An undefined image has no frame, even with corners in its payload.
    if (!media || !out_corners || !out_key || !is_object_defined(object)) return 0;
    // The caller owns the key copy; the corners are filled only once it is made.
    if (!store_string_copy(media->file_name, out_key)) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = media->corners[i];
    return 1;
}

// ---------------------------------------------------------------------------
// The box questions.

static int media_corners(FigureObject *object, Point2D out_corners[4]) {
    const MediaData *media = get_media_object_data(object);
    // Non-finite corners count as no box, so such an image is neither drawn, picked nor measured.
    if (!media || !are_finite_corners(media->corners)) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = media->corners[i];
    return 1;
}

int clip_media_to_rect(double x1, double y1, double x2, double y2, FigureObject *object, DrawShape *segments) {
    // The shape is cleared first, so a refused call leaves it empty.
    if (segments) clear_draw_shape(segments);
    const Box2D rect = box_between_points(x1, y1, x2, y2);
    return clip_object_box(media_corners, object, &rect, segments);
}

int pick_media_part(const Box2D *rect, FigureObject *object, PickPart *part) {
    return pick_object_box_part(media_corners, object, rect, &kMediaParts, part);
}

int compute_media_distance(FigureObject *object, double *out_distance, const Point2D *point) {
    return compute_object_box_distance(media_corners, object, point, out_distance);
}
