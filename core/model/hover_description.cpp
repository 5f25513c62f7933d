// Filling, clearing and copying the figure's hover description (see
// hover_description.h).
#include "core/model/hover_description.h"

#include "core/geometry/conic_objects.h"
#include "core/geometry/lines.h"
#include "core/geometry/polygons.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/timers.h"
#include "core/objects/number_objects.h"

// ObjectClass of polygon edges, which are always designated as existing.
static const int EDGE_CLASS = 15;
// ObjectClass of a plain text, which a text zone without a value reads as.
static const int TEXT_CLASS = 39;

// Conic sub-types by shape code 1..6: the circle has its own designation.
static const int CONIC_SUBTYPES[] = {1, 101, 2, 3, 4, 5};
// Polyhedron sub-types by solid type 3..7.
static const int FIRST_REGULAR_SOLID_TYPE = 3;
// Indexed by solid type minus FIRST_REGULAR_SOLID_TYPE, so solid types 3..7 map to 1..5.
static const int POLYHEDRON_SUBTYPES[] = {1, 2, 3, 4, 5};

int get_hover_conic_subtype(int conic_shape) {
    const int count = (int)(sizeof CONIC_SUBTYPES / sizeof CONIC_SUBTYPES[0]);
    return conic_shape >= 1 && conic_shape <= count ? CONIC_SUBTYPES[conic_shape - 1] : -1;
}

int get_hover_polyhedron_subtype(int solid_type) {
    const int count = (int)(sizeof POLYHEDRON_SUBTYPES / sizeof POLYHEDRON_SUBTYPES[0]);
    // Solid type 3 gives index 0 and sub-type 1; type 2 gives index -1 and type 8 gives index 5,
    // and both return -1.
    int index = solid_type - FIRST_REGULAR_SOLID_TYPE;
    return index >= 0 && index < count ? POLYHEDRON_SUBTYPES[index] : -1;
}

int clear_hover_info(Figure *figure) {
    if (!figure) return 0;
    HoverDescription *hover = &figure->hover;
    // The two strings are freed before the record is zeroed, because zeroing wipes the only
    // pointers to them.
    release_block(hover->hint_key);
    release_block(hover->variable_name);
    zero_block(sizeof *hover, hover);
    // -1 means "no sub-type" in these five fields, since 0 is a real value (a plain number's
    // number_subtype is 0).
    hover->number_subtype = -1;
    hover->line_subtype = -1;
    hover->conic_subtype = -1;
    hover->polygon_vertex_count = -1;
    hover->polyhedron_subtype = -1;
    return 1;
}

// Edges keep their class but always get new_flag 0, whatever the caller passes.
static void store_class(HoverDescription *hover, int object_class, int new_flag) {
    hover->object_class = object_class;
    hover->new_flag = object_class == EDGE_CLASS ? 0 : new_flag;
}

int set_hover_info(const char *hint_key, Figure *figure, int kind, int new_flag) {
    // Clearing first frees the previous key; a null figure makes the clear fail, so nothing is
    // written.
    if (!clear_hover_info(figure)) return 0;
    // The record owns its own copy of the key, which clear_hover_info frees later.
    figure->hover.hint_key = duplicate_text(hint_key);
    store_class(&figure->hover, get_kind_class(kind), new_flag);
    return 1;
}

// The first rule that applies sets its sub-type; a query that fails leaves it -1.
static void describe_subtype(HoverDescription *hover, FigureObject *object) {
    // Replaces the class that store_class wrote; a zone that has number data goes on to the number
    // rule instead.
    if (is_text_zone_object(object) && !get_number_data(object)) {
        hover->object_class = TEXT_CLASS;
        return;
    }
    // A slider fails this test and goes on to the line, conic, polygon and polyhedron rules.
    if (get_number_data(object) && !is_slider_object(object)) {
        // Timer is checked before boolean, so a timer gets 1 even if it is also boolean.
        hover->number_subtype = is_timer_object(object) ? 1 : is_boolean_number(object) ? 2 : 0;
        return;
    }
    // Polygon edges and vectors skip the line rule and fall through to the later ones.
    if (get_line_data(object) && object->kind != KIND_LINE_EDGE_OF_POLYGON && !is_vector_object(object)) {
        LineType type = 0;
        if (query_line_type(object, &type)) hover->line_subtype = type;
        return;
    }
    if (get_conic_data(object)) {
        int shape = 0;
        if (query_conic_type(object, &shape)) hover->conic_subtype = get_hover_conic_subtype(shape);
        return;
    }
    if (get_polygon_data(object)) {
        int count = 0, convex = 0, regular = 0, regular_count = 0, step = 0;
        // A failed query leaves polygon_vertex_count at -1 and the other polygon fields at 0.
        if (!query_polygon_info(object, &count, &convex, &regular, &regular_count, &step)) return;
        hover->polygon_vertex_count = count;
        hover->convex = convex;
        hover->regular = regular;
        hover->regular_vertex_count = regular_count;
        hover->regular_step = step;
        return;
    }
    // Any object that no earlier rule took is asked for a polyhedron type; failure leaves -1.
    int solid_type = 0;
    if (query_polyhedron_type(object, &solid_type))
        hover->polyhedron_subtype = get_hover_polyhedron_subtype(solid_type);
}

int set_hover_info_for_object(FigureObject *object, Figure *figure, const char *hint_key, int new_flag) {
    if (!clear_hover_info(figure)) return 0;
    // A locked object leaves the record fully cleared, with no key, yet the call still reports
    // success.
    if (object && is_object_locked_for_pointer(figure, object)) return 1;
    HoverDescription *hover = &figure->hover;
    hover->hint_key = duplicate_text(hint_key);
    // Without an object only the key is stored, and the class stays 0.
    if (!object) return 1;
    // A glued text with a link target is described as that target, including its class and
    // sub-type.
    if (object->kind == KIND_TEXT_GLUE && get_link_target(0, object)) object = get_link_target(0, object);
    store_class(hover, get_kind_class(object->kind), new_flag);
    // A text zone the tool has already taken keeps its plain class.
    if (is_text_zone_object(object) && figure->tool_state && object->tool_use_count >= 1) return 1;
    describe_subtype(hover, object);
    return 1;
}

int copy_hover_info(HoverDescription *out, Figure *figure) {
    if (!out) return 0;
    // A null figure still zeroes the caller's record, so it never holds stale words.
    if (!figure) {
        zero_block(sizeof *out, out);
        return 0;
    }
    *out = figure->hover;
    return 1;
}
