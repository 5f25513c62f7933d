// Image payloads (see media_payloads.h).
#include "core/objects/media_payloads.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/family_payloads.h"
#include "core/graph/object_queries.h"
#include "core/objects/macro_objects.h"

int get_media_payload_size(int kind) {
    switch (kind) {
    case KIND_MEDIA_FREE: return static_cast<int>(sizeof(FreeMediaData));
    case KIND_MEDIA_ATTACHED: return static_cast<int>(sizeof(MediaData));
    case KIND_MEDIA_BUILT: return static_cast<int>(sizeof(BuiltMediaData));
    default: return 0;
    }
}

MediaData *get_media_object_data(FigureObject *object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case KIND_MACRO_INSTANCE_MEDIA:
        return &static_cast<MacroInstanceMediaData *>(get_object_payload(object))->media;
    case KIND_MEDIA_FREE:
    case KIND_MEDIA_ATTACHED:
    case KIND_MEDIA_BUILT: return static_cast<MediaData *>(get_object_payload(object));
    default: return nullptr;
    }
}

// Any code outside the range from central symmetry to dilation, or any kind other than 71, returns
// 0 and leaves the stored build code as it was.
int store_media_build_code(FigureObject *object, int build_code) {
    if (!object || object->kind != KIND_MEDIA_BUILT || build_code < BUILD_MEDIA_BUILT_CENTRAL_SYMETRY ||
        build_code > BUILD_MEDIA_BUILT_DILATE)
        return 0;
    static_cast<BuiltMediaData *>(get_object_payload(object))->build_code = build_code;
    return 1;
}

// The vertex count of a polygon as its payload holds it; 0 when it has none.
static int polygon_vertex_count(const FigureObject *polygon) {
    // Only the vertex count is used; the convexity flag is read because the outline query asks for
    // it, and a failed query counts as no vertices.
    const Point2D *vertices = nullptr;
    int count = 0;
    int convex = 0;
    return read_polygon_outline(polygon, &vertices, &count, &convex) == 1 ? count : 0;
}

// What an attached image (or 3D model) takes its shape from.
static int can_carry_media(const FigureObject *carrier) {
    // Points, segments and containers carry an image whatever they hold; a polygon carries one
    // only with three or four vertices, so a pentagon is refused here.
    if (is_point_object(carrier) || is_segment_object(carrier) || is_container_object(carrier)) return 1;
    if (!is_polygon_object(carrier)) return 0;
    int vertices = polygon_vertex_count(carrier);
    return vertices == 3 || vertices == 4;
}

// The parents after the image of a built image, by build code.
static int has_transform_parents(FigureObject *const *rest, int count, int build_code) {
    // Here rest holds the parents after the image and count is how many there are. The order
    // matters: a rotation needs a point and then a number, and a number followed by a point is
    // refused.
    switch (build_code) {
    case BUILD_MEDIA_BUILT_CENTRAL_SYMETRY: return count == 1 && is_point_object(rest[0]);
    case BUILD_MEDIA_BUILT_AXIAL_SYMETRY: return count == 1 && is_line_object(rest[0]);
    case BUILD_MEDIA_BUILT_TRANSLATE_BY_VECTOR: return count == 1 && is_vector_object(rest[0]);
    case BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS:
        return count == 2 && is_point_object(rest[0]) && is_point_object(rest[1]);
    case BUILD_MEDIA_BUILT_ROTATE:
    case BUILD_MEDIA_BUILT_DILATE: return count == 2 && is_point_object(rest[0]) && is_number_object(rest[1]);
    default: return 0;
    }
}

int check_media_parents(FigureObject *const *parents, int count, int kind, int build_code) {
    // A negative count, a missing array with a positive count, or any null entry rejects the
    // parents before the kind is looked at.
    if (count < 0 || (count > 0 && !parents)) return 0;
    for (int i = 0; i < count; ++i)
        if (!parents[i]) return 0;
    switch (kind) {
    case KIND_MEDIA_FREE: return count == 0;
    case KIND_MEDIA_ATTACHED: return count == 1 && can_carry_media(parents[0]);
    case KIND_MEDIA_BUILT:
        // The first parent must itself be an image, and the count - 1 parents after it are checked
        // against the build code, so a built image always has at least two parents.
        return count >= 2 && is_media_object(parents[0]) && has_transform_parents(parents + 1, count - 1, build_code);
    case KIND_MACRO_INSTANCE_MEDIA: return check_macro_instance_parents(parents, count);
    default: return 0;
    }
}

int free_media_data(FigureObject *object) {
    MediaData *media = get_media_object_data(object);
    if (!media) return 0;
    release_block(media->file_name);
    // The record is zeroed after the key is released, so the key pointer is cleared along with the
    // size and the corners.
    zero_block(sizeof *media, media);
    return 1;
}
