// Clearing of the shape and part records (see shape_records.h).
#include "core/base/shape_records.h"

#include "core/base/core_memory.h"

int clear_draw_shape(DrawShape *shape) {
    if (!shape) return 0;
    // Zeroes the whole record, the polyline pointer included, without freeing it.
    zero_block(sizeof *shape, shape);
    return 1;
}

int release_draw_shape(DrawShape *shape) {
    if (!shape) return 0;
    // The polyline is freed first because clearing zeroes its pointer.
    release_block(shape->polyline);
    return clear_draw_shape(shape);
}

int clear_pick_part(PickPart *part) {
    if (!part) return 0;
    // Sets all three fields to their empty values, as producers do on failure.
    part->code = PART_NONE;
    part->index = 0;
    part->extra = 0;
    return 1;
}
