// Container record readers (see container_boxes.h).
#include "core/geometry/container_boxes.h"

#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/geometry/plane_outline.h"

// Reads a container's current box from its payload: get_container_data admits only the container
// kind, current_size chooses which size applies, and the box and size readers build on both. Each
// reader clears its outputs before its checks, so any failure leaves zeros behind a 0 result.
ContainerData *get_container_data(FigureObject *object) {
    return object && object->kind == KIND_CONTAINER ? static_cast<ContainerData *>(get_object_payload(object))
                                                    : nullptr;
}

// The minimum size stands in while iconized. For example, width 120 with min_width 40 gives 40
// while iconized and 120 otherwise.
static void current_size(const ContainerData *data, double *width, double *height) {
    *width = data->iconized ? data->min_width : data->width;
    *height = data->iconized ? data->min_height : data->height;
}

int compute_container_box(Point2D out_corners[4], const ContainerData *data) {
    if (!out_corners) return 0;
    for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    if (!data) return 0;
    double w, h;
    current_size(data, &w, &h);
    make_hanging_box(out_corners, &data->position, w, h);
    return 1;
}

int read_container_box(FigureObject *container, Point2D out_corners[4]) {
    return compute_container_box(out_corners, get_container_data(container));
}

int read_container_size(FigureObject *container, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    const ContainerData *data = get_container_data(container);
    if (!data || !out_width || !out_height) return 0;
    current_size(data, out_width, out_height);
    return 1;
}

