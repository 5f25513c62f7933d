// Clearing of the figure's hover description (see hover_description.h).
#include "core/render/hover_description.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"

int clear_hover_info(Figure *figure) {
    if (!figure) return 0;
    HoverDescription *hover = &figure->hover;
    // The strings are freed before the record is zeroed, because zeroing first would lose the
    // pointers.
    release_block(hover->hint_key);
    release_block(hover->variable_name);
    zero_block(sizeof *hover, hover);
    // -1 means that a sub-type field does not describe the object, so zeroing alone is not enough.
    hover->number_subtype = -1;
    hover->line_subtype = -1;
    hover->conic_subtype = -1;
    hover->polygon_vertex_count = -1;
    hover->polyhedron_subtype = -1;
    return 1;
}
