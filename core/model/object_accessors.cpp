// Object accessors and kind predicates (see object_accessors.h). The kind
// predicates read one table of family bits per kind; the family payload
// readers are the only place that knows which module stores which payload.
#include "core/model/object_accessors.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/groups.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/solid_objects.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/buttons.h"
#include "core/objects/calculator_object.h"
#include "core/objects/containers.h"
#include "core/objects/expression_objects.h"
#include "core/objects/glued_texts.h"
#include "core/objects/mcq_config.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/number_objects.h"
#include "core/base/property_list.h"
#include "core/objects/text_payloads.h"
#include "core/objects/text_zones.h"
#include "core/objects/widget_boxes.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

// ---------------------------------------------------------------------------
// Kind families: which kinds carry which payload or answer which predicate
// (the families column of the kind rows).

// Built kinds and where their build code lives.
static const int kBuiltKinds[] = {KIND_POINT_BUILT,   KIND_LINE_BUILT,        KIND_LINE_VECTOR_BUILT,
                                  KIND_CIRCLE_BUILT,  KIND_CIRCLE_ARC_BUILT,  KIND_POLYGON_BUILT,
                                  KIND_NUMBER_BUILT,  KIND_LOCUS_BUILT,       KIND_CONIC_BUILT,
                                  KIND_MEDIA_BUILT,   KIND_TRACE_BUILT,       KIND_ANGLEMARK_BUILT,
                                  KIND_CIRCLESECTOR_BUILT};












// ---------------------------------------------------------------------------
// Family payloads. Each reader answers for the objects that carry its
// family's payload and 0 (or -1) with the outputs cleared for any other.

static void clear_point(Point2D *point) {
    // Null-tolerant, so callers can clear optional outputs before checking them.
    if (point) point->x = point->y = 0;
}












// ---------------------------------------------------------------------------
// Parents and dependants.






// ---------------------------------------------------------------------------
// Comment and generic command.







// ---------------------------------------------------------------------------
// Evaluated getters.


int query_point_on_tangent(FigureObject *object, Point2D *out_tangent) {
    // The output is cleared first, so it reads zero on every failure. Only a defined KIND_POINT_ON
    // object is read; its payload is taken as PointOnData and its direction is copied.
    clear_point(out_tangent);
    if (!out_tangent || !object || object->kind != KIND_POINT_ON || !is_object_defined(object))
        return 0;
    *out_tangent = static_cast<PointOnData *>(get_object_payload(object))->direction;
    return 1;
}

int query_number_record(FigureObject *object, NumberValue *out_record) {
    // The record is zeroed before any check, so a failure leaves an all-zero record. A defined
    // object with no number data also fails.
    if (out_record) zero_block(sizeof *out_record, out_record);
    if (!out_record || !is_object_defined(object)) return 0;
    const NumberValue *value = get_number_data(object);
    if (!value) return 0;
    *out_record = *value;
    return 1;
}

int query_number_value(FigureObject *object, double *out_value) {
    if (out_value) *out_value = 0;
    NumberValue record;
    // Built on the record query, so the same definedness and number-data rules apply. Only the
    // value field is handed out, and it stays 0 on failure.
    if (!out_value || !query_number_record(object, &record)) return 0;
    *out_value = record.value;
    return 1;
}

int query_condition_operator(FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    // Only a defined built number whose build code marks it as a condition result has an operator.
    // Any other object leaves the output null.
    if (!out_text || !object || object->kind != KIND_NUMBER_BUILT ||
        get_object_build_code(object) != BUILD_NUMBER_BUILT_CONDITION_RESULT ||
        !is_object_defined(object))
        return 0;
    char *text = nullptr;
    // A facet read that succeeds but yields null text still counts as failure.
    if (!read_number_facet(object, &text) || !text) return 0;
    *out_text = text;
    return 1;
}


int query_line_origin_direction(FigureObject *object, Point2D *out_origin, Point2D *out_direction) {
    clear_point(out_origin);
    clear_point(out_direction);
    Point2D p, q;
    // Both outputs are cleared before the null test, so each non-null one reads zero on failure.
    if (!out_origin || !out_direction || !query_line_points(object, &p, &q)) return 0;
    // The direction is q minus p before normalizing. For p = (1, 1) and q = (4, 5) it is (3, 4).
    // If normalize_vector does not return 1, the call fails and both outputs stay cleared.
    Point2D direction = {q.x - p.x, q.y - p.y};
    if (normalize_vector(&direction) != 1) return 0;
    *out_origin = p;
    *out_direction = direction;
    return 1;
}

int query_line_direction(FigureObject *object, Point2D *out_direction) {
    clear_point(out_direction);
    if (!out_direction || !is_object_defined(object)) return 0;
    // Any reader result other than 1, including negative ones, is reported as 0.
    return read_line_direction(object, out_direction) == 1 ? 1 : 0;
}

int query_smartline_extremity(FigureObject *object, Point2D *out_point, int which) {
    clear_point(out_point);
    if (!out_point || !is_object_defined(object)) return 0;
    return read_smart_line_handle(object, out_point, which) == 1 ? 1 : 0;
}

int query_vector_points(FigureObject *object, Point2D *out_start, Point2D *out_end) {
    clear_point(out_start);
    clear_point(out_end);
    if (!out_start || !out_end || !is_object_defined(object)) return 0;
    return read_vector_points(object, out_start, out_end) == 1 ? 1 : 0;
}

int query_circle_center_radius(FigureObject *object, Point2D *out_centre, double *out_radius) {
    clear_point(out_centre);
    if (out_radius) *out_radius = 0;
    CircleGeometry circle;
    // Both outputs must be given. The object must be defined and its geometry read must return 1;
    // otherwise both outputs stay zero.
    if (!out_centre || !out_radius || !is_object_defined(object) ||
        read_circle_geometry(object, &circle) != 1)
        return 0;
    *out_centre = circle.centre;
    *out_radius = circle.radius;
    return 1;
}

int query_circlesector_geometry(FigureObject *object, Point2D *out_centre, double *out_radius) {
    clear_point(out_centre);
    if (out_radius) *out_radius = 0;
    if (!out_centre || !out_radius || !is_circlesector_object(object) || !is_object_defined(object)) return 0;
    const CircleSectorData *sector = get_circlesector_data(object);
    if (!sector) return 0;
    *out_centre = sector->arc.circle.centre;
    *out_radius = sector->arc.circle.radius;
    return 1;
}

int query_anglemark_geometry(FigureObject *object, Point2D *out_centre, double *out_radius) {
    clear_point(out_centre);
    if (out_radius) *out_radius = 0;
    if (!out_centre || !out_radius || !is_object_defined(object)) return 0;
    const AngleMarkData *mark = get_anglemark_data(object);
    if (!mark) return 0;
    *out_centre = mark->arc.circle.centre;
    *out_radius = mark->arc.circle.radius;
    return 1;
}

int query_conic_type(FigureObject *object, int *out_shape) {
    if (out_shape) *out_shape = 0;
    // The conic data is fetched before the null and definedness tests. Any missing piece leaves
    // the shape at 0.
    const ConicPayload *conic = get_conic_data(object);
    if (!out_shape || !conic || !is_object_defined(object)) return 0;
    *out_shape = conic->shape;
    return 1;
}

int query_polygon_vertices(FigureObject *object, const Point2D **out_vertices, int *out_count) {
    if (out_vertices) *out_vertices = nullptr;
    if (out_count) *out_count = 0;
    const Point2D *vertices;
    int count;
    // An outline with two or fewer vertices is rejected, so a success always gives at least three.
    // The returned pointer is the one the outline read produced; the vertices are not copied here.
    if (!out_vertices || !out_count || !is_object_defined(object) ||
        read_polygon_outline(object, &vertices, &count, nullptr) != 1 || count <= 2)
        return 0;
    *out_vertices = vertices;
    *out_count = count;
    return 1;
}

int query_polygon_center(FigureObject *object, Point2D *out_centre) {
    clear_point(out_centre);
    const Point2D *vertices;
    int count;
    if (!out_centre || !query_polygon_vertices(object, &vertices, &count)) return 0;
    // Uses the vertex query above, so undefined or degenerate polygons yield 0 with the centre at
    // (0, 0).
    return compute_vertex_centroid(out_centre, vertices, count) == 1 ? 1 : 0;
}


int query_polygon_info(FigureObject *object, int *out_count, int *out_convex, int *out_regular,
                       int *out_regular_count, int *out_step) {
    // Every non-null output is cleared, even when another is missing. Any missing output then
    // makes the call fail.
    int *outputs[] = {out_count, out_convex, out_regular, out_regular_count, out_step};
    int missing = 0;
    for (int *output : outputs) {
        if (output) *output = 0;
        else missing = 1;
    }
    const PolygonData *polygon = get_polygon_data(object);
    if (missing || !polygon || !is_object_defined(object)) return 0;
    *out_count = polygon->vertex_count;
    *out_convex = polygon->convex;
    *out_regular = polygon->regular;
    *out_regular_count = polygon->regular_vertex_count;
    *out_step = polygon->regular_step;
    return 1;
}

int query_polyhedron_type(FigureObject *object, int *out_type) {
    if (out_type) *out_type = 0;
    if (!out_type || !is_polyhedron_object(object) || !is_object_defined(object)) return 0;
    // The reader's own return value is passed through unchanged.
    return read_polyhedron_type(object, out_type);
}


int query_facet_triangles(FigureObject *object, FacetTriangle **out_triangles, int *out_count) {
    // For a non-facet or an undefined facet, the reader is called with a null object, and its
    // answer for no object is returned. Note that the reader takes the count before the triangles.
    if (!is_facet_object(object) || !is_object_defined(object))
        return read_facet_triangles(nullptr, out_count, out_triangles);
    return read_facet_triangles(object, out_count, out_triangles);
}

// ---------------------------------------------------------------------------
// Raw getters.

const char *get_symbolic_number_name(FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return nullptr;
    // Returns the pointer held in the payload, not a copy, so it must not be released by the
    // caller.
    return static_cast<SymbolicNumberData *>(get_object_payload(object))->name;
}

int query_regular_polygon_shape(const FigureObject *object, int *out_count, int *out_step) {
    if (out_count) *out_count = 0;
    if (out_step) *out_step = 0;
    if (!out_count || !out_step) return 0;
    // The reader takes the step before the count, the reverse of this function's order.
    return read_regular_polygon_shape(object, out_step, out_count);
}


int query_facet_index(const FigureObject *object, int *out_n) {
    // On failure the output is zeroed after the call, whatever the reader left in it.
    if (get_facet_index(object, out_n) == 1) return 1;
    if (out_n) *out_n = 0;
    return 0;
}

FigureObject *get_object_group(FigureObject *object) {
    if (!object || !object->owner_group) return nullptr;
    // The owner link alone is not enough: the group must still list the object as a member,
    // otherwise no group is reported.
    return is_group_member(object->owner_group, object) ? object->owner_group : nullptr;
}



int read_stored_style(const FigureObject *object, StoredStyle *out_style) {
    if (out_style) zero_block(sizeof *out_style, out_style);
    if (!object || !out_style) return 0;
    // An object without its own style reads as a freshly initialised style, so any non-null object
    // with an output succeeds.
    if (object->style)
        *out_style = *object->style;
    else
        init_stored_style(out_style);
    return 1;
}

// ---------------------------------------------------------------------------
// Setters.


int change_line_direction(FigureObject *object, const Point2D *direction) {
    // Dependants are invalidated only after the store succeeds, so a rejected direction leaves
    // them as they were.
    if (store_line_direction(direction, object) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int extend_smartline_to_point(FigureObject *object, const Point2D *point, int which) {
    // Only a defined smart line can be extended. The helper takes the point before the object.
    if (!point || !is_object_defined(object)) return 0;
    return extend_smart_line_to_point(point, object, which);
}

int change_circle_radius(FigureObject *object, double radius) {
    // Only circles made by centre and radius take a radius. Its sign is dropped, so -3 is stored
    // as 3.
    if (!object || object->kind != KIND_CIRCLE_BY_CENTER_AND_RADIUS) return 0;
    if (store_circle_radius(object, fabs(radius)) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_number_record(FigureObject *object, const NumberValue *record) {
    if (!object || !record) return 0;
    const KindRow *row = get_kind_row(object->kind);
    // The store goes through the kind row's number habit, so each kind decides how the record is
    // kept. A kind without a row fails.
    if (!row || row->habits.store_number(object, record) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_number_value(FigureObject *object, double value) {
    if (!object) return 0;
    // Only the kinds that store a number record take a value.
    const KindRow *row = get_kind_row(object->kind);
    // Kinds whose habit is store_number_nothing are rejected here, before any record is built.
    if (!row || row->habits.store_number == store_number_nothing) return 0;
    const NumberValue *held = get_number_data(object);
    NumberValue record;
    zero_block(sizeof record, &record);
    // Starting from the held record keeps every field other than the value and state. For example,
    // a record holding 2 with other fields set becomes one holding 5 with the same fields.
    if (held) record = *held;
    // The state follows the value: a finite value is defined (one that is not
    // finite is stored as infinite or indeterminate by the number's store).
    record.value = value;
    record.state = NUMBER_DEFINED;
    return change_number_record(object, &record);
}

int change_slider_range(FigureObject *object, double minimum, double maximum) {
    // The range must be strictly increasing: 5 to 5 is rejected, and so is any NaN bound, since
    // the comparison is then false.
    if (!is_slider_object(object) || !(minimum < maximum)) return 0;
    if (store_slider_range(object, minimum, maximum) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_slider_tick_count(FigureObject *object, int count) {
    if (!is_slider_object(object)) return 0;
    // Counts below 2 are raised to 2, so 0 or -4 store 2 ticks.
    if (store_slider_tick_count(object, count < 2 ? 2 : count) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_slider_constraint(FigureObject *object, int on) {
    if (!is_slider_object(object)) return 0;
    // Any non-zero flag is stored as 1.
    if (store_slider_constraint(object, on ? 1 : 0) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

// The height output comes first in the parameter list, before the object.
int query_text_size(double *out_height, FigureObject *object, double *out_width) {
    if (out_height) *out_height = 0;
    if (out_width) *out_width = 0;
    if (!out_height || !out_width || !is_object_defined(object)) return 0;
    const TextData *text = get_text_data(object);
    if (!text) return 0;
    *out_width = text->width;
    *out_height = text->height;
    return 1;
}

// The second argument is ignored. A text with no markup succeeds with the output left null.
// Otherwise the output is a fresh copy, and only a failed copy yields 0.
int query_text_content(FigureObject *object, int unused, char **out_markup) {
    if (out_markup) *out_markup = nullptr;
    const TextData *text = get_text_data(object);
    if (!out_markup || !text) return 0;
    if (!text->markup) return 1;
    *out_markup = duplicate_text(text->markup);
    return *out_markup ? 1 : 0;
}

int change_text_size(FigureObject *object, double width, double height) {
    // Buttons are sized through their own path.
    if (get_button_data(object)) return change_button_size(object, width, height);
    TextData *text = get_text_data(object);
    // Negative or non-finite sizes are rejected. For text zones, each side is raised to its
    // minimum: a width of 10 with a minimum width of 40 is stored as 40.
    if (!text || !isfinite(width) || !isfinite(height) || width < 0 || height < 0) return 0;
    if (const TextZoneData *zone = get_text_zone_data(object)) {
        width = fmax(width, zone->min_width);
        height = fmax(height, zone->min_height);
    }
    text->width = width;
    text->height = height;
    invalidate_dependants(object);
    return 1;
}

// The placed widgets' position and size reads: the outputs cleared, then
// filled when there is data (null when the object has none) and every output.
template <typename Data>
static int give_position(const Data *data, Point2D *out_position) {
    // The output is cleared before the data test, so an object without such data gives (0, 0) and
    // 0.
    if (out_position) *out_position = Point2D{0, 0};
    if (!data || !out_position) return 0;
    *out_position = data->position;
    return 1;
}

template <typename Data>
static int give_size(const Data *data, double *out_width, double *out_height) {
    // Both outputs are cleared first, and both must be given for a read.
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    if (!data || !out_width || !out_height) return 0;
    *out_width = data->width;
    *out_height = data->height;
    return 1;
}

// A move to a finite position; what depends on the object follows it.
template <typename Data>
static int move_to_position(FigureObject *object, Data *data, const Point2D *position) {
    // Non-finite coordinates are rejected before anything changes, so the stored position stays
    // finite.
    if (!data || !position || !isfinite(position->x) || !isfinite(position->y)) return 0;
    data->position = *position;
    invalidate_dependants(object);
    return 1;
}

// Buttons (kinds 67, 68).

int query_button_position(FigureObject *object, Point2D *out_position) {
    // Returns 0 for objects that are not buttons, because their button data is null.
    return give_position(get_button_data(object), out_position);
}

int query_button_size(FigureObject *object, double *out_width, double *out_height) {
    return give_size(get_button_data(object), out_width, out_height);
}

int query_button_icon(FigureObject *object, char **out_name) { return read_button_icon_name(object, out_name); }
int query_button_style(FigureObject *object, int *out_style) { return read_button_style(object, out_style); }
int query_button_state(FigureObject *object, int *out_state) { return read_button_state(object, out_state); }
int query_button_command(FigureObject *object, char **out_command) { return read_button_command(object, out_command); }

int change_button_position(FigureObject *object, const Point2D *position) {
    // Any non-zero store result counts as success here, unlike the stores that must return exactly
    // 1.
    if (!store_button_position(object, position)) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_button_size(FigureObject *object, double width, double height) {
    if (!store_button_size(object, width, height)) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_button_icon(FigureObject *object, const char *name) {
    if (!store_button_icon_name(object, name)) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_button_command(FigureObject *object, const char *command) {
    if (!store_button_command(object, command)) return 0;
    invalidate_dependants(object);
    return 1;
}

// Style and state are how the button looks, not what it computes: nothing is
// invalidated. A push button and a button that springs back rest released.
int change_button_style(FigureObject *object, int style) {
    ButtonData *button = get_button_data(object);
    // Styles outside BUTTON_PUSH..BUTTON_AUTO_UP_TOGGLE are refused. Every style except
    // BUTTON_TOGGLE forces the state back to released.
    if (!button || style < BUTTON_PUSH || style > BUTTON_AUTO_UP_TOGGLE) return 0;
    button->style = style;
    if (style != BUTTON_TOGGLE) button->state = BUTTON_RELEASED;
    return 1;
}

int change_button_state(FigureObject *object, int state) {
    ButtonData *button = get_button_data(object);
    if (!button || state < BUTTON_RELEASED || state > BUTTON_PUSHED) return 0;
    // A state in range is kept only by a toggle button. Any other style stores BUTTON_RELEASED
    // whatever was asked.
    button->state = button->style == BUTTON_TOGGLE ? state : BUTTON_RELEASED;
    return 1;
}

int change_object_frame_position(FigureObject *object, const Point2D *position) {
    // Buttons are tried before texts, because a button may also answer get_text_data.
    if (get_button_data(object)) return change_button_position(object, position);
    // A glued text that follows its carrier has no frame of its own to place.
    if (get_text_data(object) && !has_glued_text_offset(object)) return change_text_position(object, position);
    return 0;
}

int change_expression_text(FigureObject *object, const char *text) {
    if (store_expression_text(object, text) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_container_grid(int a, FigureObject *container, int b) {
    if (!is_container_object(container)) return 0;
    // If either count is not positive, both become 0: (3, 0) is stored as (0, 0).
    if (a <= 0 || b <= 0) a = b = 0;
    if (store_container_grid(container, a, b) != 1) return 0;
    invalidate_dependants(container);
    return 1;
}

int press_calculator_button(FigureObject *calculator, int key) {
    // Keys outside 1..24 are refused before the calculator sees them.
    if (!is_calculator_object(calculator) || key < 1 || key > 24) return 0;
    return apply_calculator_key(calculator, key, nullptr, 0);
}

int store_object_style(const StoredStyle *style, FigureObject *object) {
    if (!style || !object) return 0;
    // The style block is allocated cleared on first use and kept on the object; later calls
    // overwrite it. If the allocation fails, the object keeps no style and 0 is returned.
    if (!object->style) {
        object->style = static_cast<StoredStyle *>(allocate_cleared(sizeof(StoredStyle)));
        if (!object->style) return 0;
    }
    *object->style = *style;
    return 1;
}

// ---------------------------------------------------------------------------
// Layer ids.







// ---------------------------------------------------------------------------
// Named properties.






// ---------------------------------------------------------------------------
// Arrays.




// ---------------------------------------------------------------------------
// Texts, containers and questions (kinds 64..66, 91, 95).

int query_text_corners(FigureObject *object, Point2D out_corners[4]) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    Point2D position;
    double width, height;
    // Buttons are excluded here even though they carry a frame. The box is built from the text's
    // position, width and height.
    if (!out_corners || get_button_data(object) || !is_object_defined(object) ||
        !read_text_box_frame(object, &position, &width, &height))
        return 0;
    return make_frame_box(out_corners, &position, width, height);
}

int query_glued_text_offset(FigureObject *object, Point2D *out_offset) {
    if (out_offset) *out_offset = Point2D{0, 0};
    const GluedTextData *glued = get_glued_text_data(object);
    // A detached glued text has no offset and reads (0, 0).
    if (!glued || !out_offset || !is_object_defined(object) || glued->detached) return 0;
    *out_offset = glued->offset;
    return 1;
}

// Any non-zero phase is passed as 1.
int suspend_text_glue(FigureObject *object, int phase) { return store_glued_text_mode(object, phase ? 1 : 0); }

int change_text_zone_min_size(FigureObject *object, double width, double height) {
    if (store_text_zone_min_size(object, width, height) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

static ContainerData *current_container(FigureObject *container) {
    // Returns the data only when the container is defined, so every reader below sees containers
    // that are defined.
    ContainerData *data = get_container_data(container);
    return data && is_object_defined(container) ? data : nullptr;
}

int query_container_size(FigureObject *container, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    // Both outputs are zeroed first; the reader fills them only for a defined container.
    return current_container(container) ? read_container_size(container, out_width, out_height) : 0;
}

int query_container_corners(FigureObject *container, Point2D out_corners[4]) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    return current_container(container) ? read_container_box(container, out_corners) : 0;
}

// The corners are zeroed first. button picks which header quad is read: 0, 1 or 2 for the three
// public wrappers.
static int query_header_quad(FigureObject *container, Point2D out_corners[4], int button) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    const ContainerData *data = current_container(container);
    return data ? read_container_header_quad(data, out_corners, button) : 0;
}

int query_container_header_quad(FigureObject *container, Point2D out_corners[4]) {
    return query_header_quad(container, out_corners, 0);
}
int query_container_header_quad_1(FigureObject *container, Point2D out_corners[4]) {
    return query_header_quad(container, out_corners, 1);
}
int query_container_header_quad_2(FigureObject *container, Point2D out_corners[4]) {
    return query_header_quad(container, out_corners, 2);
}

int query_container_state(FigureObject *container, int *out_closed, int *out_iconized, int *out_opaque) {
    if (out_closed) *out_closed = 0;
    if (out_iconized) *out_iconized = 0;
    if (out_opaque) *out_opaque = 0;
    // All three outputs are required and start at 0.
    if (!out_closed || !out_iconized || !out_opaque || !current_container(container)) return 0;
    return read_container_state(container, out_closed, out_iconized, out_opaque);
}

int query_container_grid(FigureObject *container, int *out_columns, int *out_rows) {
    if (out_columns) *out_columns = 0;
    if (out_rows) *out_rows = 0;
    // Both outputs are required and start at 0.
    if (!out_columns || !out_rows || !current_container(container)) return 0;
    return read_container_grid(container, out_columns, out_rows);
}

int get_container_object_count(FigureObject *container) {
    // No definedness check, so an undefined container still reports its stored member count.
    const ContainerData *data = get_container_data(container);
    return data ? data->member_count : 0;
}

int get_container_objects(FigureObject *container, FigureObject ***out_objects, int *out_count) {
    if (out_objects) *out_objects = nullptr;
    if (out_count) *out_count = 0;
    const ContainerData *data = get_container_data(container);
    if (!data || !out_objects || !out_count) return 0;
    // An empty container succeeds with a null array and a zero count.
    if (data->member_count <= 0 || !data->members) return 1;
    // The caller receives its own copy of the member array; the members themselves are not copied.
    FigureObject **copy = static_cast<FigureObject **>(
        allocate_copy(data->members, (size_t)data->member_count * sizeof(FigureObject *)));
    if (!copy) return 0;
    *out_objects = copy;
    *out_count = data->member_count;
    return 1;
}

int change_container_position(FigureObject *container, const Point2D *position) {
    return move_to_position(container, get_container_data(container), position);
}

int change_container_size(FigureObject *container, double width, double height) {
    if (store_container_size(container, width, height) != 1) return 0;
    invalidate_dependants(container);
    return 1;
}

int change_container_state(int closed, FigureObject *container, int iconized, int opaque) {
    if (!is_container_object(container)) return 0;
    // The call succeeds for any container even when the store reports no change. Dependants are
    // invalidated only when the store returns non-zero.
    if (store_container_state(container, closed, iconized, opaque)) invalidate_dependants(container);
    return 1;
}

static McqData *current_mcq(FigureObject *question) {
    McqData *data = get_mcq_data(question);
    // Like current_container: data is given only for a defined question.
    return data && is_object_defined(question) ? data : nullptr;
}

int query_mcq_position(FigureObject *question, Point2D *out_position) {
    return give_position(current_mcq(question), out_position);
}

int query_mcq_size(FigureObject *question, double *out_width, double *out_height) {
    return give_size(current_mcq(question), out_width, out_height);
}

int query_mcq_corners(FigureObject *question, Point2D out_corners[4]) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    const McqData *data = current_mcq(question);
    if (!data || !out_corners) return 0;
    // The four corners are copied from the stored box.
    for (int i = 0; i < 4; ++i) out_corners[i] = data->box[i];
    return 1;
}

int query_mcq_parts(FigureObject *question, const McqLayoutPart **out_parts, int *out_count) {
    if (out_parts) *out_parts = nullptr;
    if (out_count) *out_count = 0;
    const McqData *data = current_mcq(question);
    if (!data || !out_parts || !out_count) return 0;
    *out_parts = data->parts;
    *out_count = data->part_count;
    return 1;
}

int query_mcq_config_text(FigureObject *question, char **out_text) {
    if (out_text) *out_text = nullptr;
    return current_mcq(question) ? read_mcq_config_text(question, out_text) : 0;
}

int query_mcq_font(FigureObject *question, char **out_name, char **out_style, int *out_size) {
    if (out_name) *out_name = nullptr;
    if (out_style) *out_style = nullptr;
    if (out_size) *out_size = 0;
    const McqData *data = current_mcq(question);
    const char *name = nullptr, *style = nullptr;
    int size = 0;
    if (!data || !out_name || !out_style || !out_size || !read_mcq_font(data, &name, &style, &size)) return 0;
    // A missing name or style comes back as a copied empty string, so on success both outputs are
    // non-null. If either copy fails, both are released and every output keeps its cleared value.
    char *name_copy = duplicate_text(name ? name : "");
    char *style_copy = duplicate_text(style ? style : "");
    if (!name_copy || !style_copy) {
        release_block(name_copy);
        release_block(style_copy);
        return 0;
    }
    *out_name = name_copy;
    *out_style = style_copy;
    *out_size = size;
    return 1;
}

int change_mcq_position(FigureObject *question, const Point2D *position) {
    return move_to_position(question, get_mcq_data(question), position);
}

int toggle_mcq_response(FigureObject *question, int index, int *out_changed) {
    int changed = 0;
    if (out_changed) *out_changed = 0;
    // Dependants are invalidated only when the click changed a response. The output reports that
    // change.
    if (!click_mcq_response(get_mcq_data(question), index, &changed)) return 0;
    if (changed) invalidate_dependants(question);
    if (out_changed) *out_changed = changed;
    return 1;
}

int clear_mcq_responses(FigureObject *question) {
    McqData *data = get_mcq_data(question);
    // Whether anything was checked is read before unchecking. Dependants are invalidated only if a
    // response was actually cleared.
    int had = has_checked_mcq_response(data);
    if (!uncheck_mcq_responses(data)) return 0;
    if (had) invalidate_dependants(question);
    return 1;
}

int change_mcq_config_text(FigureObject *question, const char *text) {
    // A successful config change always invalidates dependants.
    if (!apply_mcq_config_text(question, text)) return 0;
    invalidate_dependants(question);
    return 1;
}

int change_mcq_font(FigureObject *question, const char *name, int size, const char *style) {
    // Name, size, the question's data and style are passed in the store's own order. Dependants
    // are invalidated only after a successful store.
    if (!store_mcq_fonts(name, size, get_mcq_data(question), style)) return 0;
    invalidate_dependants(question);
    return 1;
}
