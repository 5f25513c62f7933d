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
#include "core/objects/property_list.h"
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

static uint64_t kind_families(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row ? row->traits.families : 0;
}

static int has_family(const FigureObject *object, uint64_t bit) {
    return object && (kind_families(object->kind) & bit) ? 1 : 0;
}

int get_object_kind(const FigureObject *object) { return object ? object->kind : 0; }

int get_object_build_code(const FigureObject *object) {
    if (!object) return 0;
    int built = 0;
    for (int kind : kBuiltKinds)
        if (object->kind == kind) built = 1;
    if (!built) return 0;
    if (object->kind == KIND_POINT_BUILT)
        return static_cast<const BuiltPointData *>(get_object_payload(object))->build_code;
    ObjectKindParameters parameters;
    read_object_kind_parameters(object, &parameters);
    return parameters.build_code;
}

int is_object_defined(FigureObject *object) {
    if (!object || evaluate_object(object) != 1) return 0;
    return object->defined ? 1 : 0;
}

int is_point_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_POINT); }
int is_line_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_LINE); }
int is_vector_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_VECTOR); }
int is_circle_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CIRCLE); }
int is_arc_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_ARC); }
int is_polygon_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_POLYGON); }
int is_macro_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MACRO); }
int is_macro_instance_object(const FigureObject *object) {
    return has_family(object, FAMILY_BIT_MACRO_INSTANCE);
}
int is_expression_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_EXPRESSION); }
int is_action_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_ACTION); }
int is_locus_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_LOCUS); }
int is_conic_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CONIC); }
int is_text_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_TEXT); }
int is_text_zone_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_TEXT_ZONE); }
int is_button_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_BUTTON); }
int is_group_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_GROUP); }
int is_net_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_NET); }
int is_facet_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_FACET); }
int is_polyhedron_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_POLYHEDRON); }
int is_prism_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_PRISM); }
int is_pyramid_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_PYRAMID); }
int is_cylinder_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CYLINDER); }
int is_cone_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CONE); }
int is_sphere_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_SPHERE); }
int is_solid_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_SOLID); }
int is_media_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MEDIA); }
int is_model3_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MODEL3); }
int is_container_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CONTAINER); }
int is_calculator_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_CALCULATOR); }
int is_slider_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_SLIDER); }
int is_mcq_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_MCQ); }
int is_trace_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_TRACE); }
int is_anglemark_object(const FigureObject *object) { return has_family(object, FAMILY_BIT_ANGLEMARK); }
int is_circlesector_object(const FigureObject *object) {
    return has_family(object, FAMILY_BIT_CIRCLESECTOR);
}

// Text zones that carry a value answer through the number payload.
int is_number_object(const FigureObject *object) {
    if (!object) return 0;
    return has_family(object, FAMILY_BIT_NUMBER) ||
           get_number_data(const_cast<FigureObject *>(object)) != nullptr;
}

int is_boolean_number(const FigureObject *object) {
    const NumberValue *value = get_number_data(const_cast<FigureObject *>(object));
    if (!value) return 0;
    if (value->state == NUMBER_DEFINED) return value->unit_class == UNIT_CLASS_BOOLEAN;
    int code = get_object_build_code(object);
    return code == BUILD_NUMBER_BUILT_CONDITION_RESULT || code == BUILD_NUMBER_BUILT_BOOLEAN_NOT;
}

int is_segment_object(const FigureObject *object) {
    LineType type;
    return read_line_points(object, nullptr, nullptr, &type) == 1 && type == LINE_TYPE_SEGMENT;
}

int is_smartline(const FigureObject *object) {
    int on = 0;
    return read_line_smart_switch(object, &on) == 1 && on ? 1 : 0;
}

int is_line_or_ray(FigureObject *object) {
    LineType type;
    if (!is_object_defined(object) || read_line_points(object, nullptr, nullptr, &type) != 1) return 0;
    return type == LINE_TYPE_LINE || type == LINE_TYPE_RAY;
}

// ---------------------------------------------------------------------------
// Family payloads. Each reader answers for the objects that carry its
// family's payload and 0 (or -1) with the outputs cleared for any other.

static void clear_point(Point2D *point) {
    if (point) point->x = point->y = 0;
}

int read_line_points(const FigureObject *object, Point2D *out_p, Point2D *out_q, LineType *out_type) {
    clear_point(out_p);
    clear_point(out_q);
    if (out_type) *out_type = 0;
    const LineData *line = get_line_data(object);
    if (!line) return 0;
    if (out_p) *out_p = line->first;
    if (out_q) *out_q = line->second;
    if (out_type) *out_type = line->type;
    return 1;
}

int read_line_smart_switch(const FigureObject *object, int *out_on) {
    if (out_on) *out_on = 0;
    const LineData *line = get_line_data(object);
    if (!line) return 0;
    if (out_on) *out_on = line->smart ? 1 : 0;
    return 1;
}

int read_vector_points(const FigureObject *object, Point2D *out_start, Point2D *out_end) {
    clear_point(out_start);
    clear_point(out_end);
    const VectorData *vector = get_vector_data(object);
    if (!vector) return 0;
    if (out_start) *out_start = vector->start;
    if (out_end) *out_end = vector->end;
    return 1;
}

int read_circle_geometry(const FigureObject *object, CircleGeometry *out) {
    if (out) zero_block(sizeof *out, out);
    const CircleData *circle = get_circle_data(object);
    if (!circle || !out) return 0;
    out->centre = circle->centre;
    out->radius = circle->radius;
    out->phase = circle->phase;
    const ArcData *arc = get_arc_data(object);
    if (arc) {
        out->is_arc = 1;
        out->start = arc->circle.phase;
        out->sweep = arc->sweep;
        out->first_end = arc->first_end;
        out->second_end = arc->second_end;
    }
    return 1;
}

int read_polygon_outline(const FigureObject *object, const Point2D **out_vertices, int *out_count,
                         int *out_convex) {
    if (out_vertices) *out_vertices = nullptr;
    if (out_count) *out_count = 0;
    if (out_convex) *out_convex = 0;
    const PolygonData *polygon = get_polygon_data(object);
    if (!polygon) return 0;
    if (out_vertices) *out_vertices = polygon->vertices;
    if (out_count) *out_count = polygon->vertices ? polygon->vertex_count : 0;
    if (out_convex) *out_convex = polygon->convex;
    return 1;
}

int read_circlesector_points(const FigureObject *object, Point2D out_points[3]) {
    if (out_points)
        for (int i = 0; i < 3; ++i) clear_point(&out_points[i]);
    const CircleSectorData *sector = get_circlesector_data(object);
    if (!sector || !out_points) return 0;
    out_points[0] = sector->first;
    out_points[1] = sector->centre;
    out_points[2] = sector->second;
    return 1;
}

int read_conic_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction) {
    clear_point(out_position);
    clear_point(out_direction);
    const ConicPayload *conic = get_conic_data(object);
    if (!conic) return -1;
    Point2D position;
    if (!conic->record || conic_point_at_parameter(conic->record, &position, s) != 1) return 0;
    if (out_position) *out_position = position;
    // A tangent of vanishing weight leaves the direction null.
    if (out_direction) conic_tangent_at_parameter(s, conic->record, out_direction);
    return 1;
}

int project_on_conic_object(const FigureObject *object, const Point2D *x, double *out_s) {
    if (out_s) *out_s = 0;
    const ConicPayload *conic = get_conic_data(object);
    if (!conic) return -1;
    double t = 0;
    // Without a nearest point (an empty record, no finite candidate) the
    // point keeps its parameter.
    if (!conic->record || !x || project_point_on_conic(conic->record, x, nullptr, &t, nullptr) != 1) return 0;
    if (out_s) *out_s = t;
    return 1;
}

int read_locus_point_at(const FigureObject *object, double s, Point2D *out_position,
                        Point2D *out_direction) {
    clear_point(out_position);
    clear_point(out_direction);
    const LocusPayload *locus = get_locus_data(object);
    if (!locus) return -1;
    return get_locus_point_at(s, locus, out_direction, out_position);
}

int project_on_locus_object(const FigureObject *object, const Point2D *x, double *out_s) {
    if (out_s) *out_s = 0;
    const LocusPayload *locus = get_locus_data(object);
    if (!locus) return -1;
    return project_point_on_locus(locus, x, nullptr, out_s, nullptr);
}


// ---------------------------------------------------------------------------
// Parents and dependants.

int get_parent_count(const FigureObject *object) {
    return object && object->parent_count > 0 ? object->parent_count : 0;
}

FigureObject *get_parent(const FigureObject *object, int i) {
    if (!object || !object->parents || i < 0 || i >= object->parent_count) return nullptr;
    return object->parents[i];
}

int copy_parent_array(const FigureObject *object, int *out_count, FigureObject ***out_array) {
    if (out_count) *out_count = 0;
    if (out_array) *out_array = nullptr;
    if (!object || !out_count || !out_array) return 0;
    if (object->parent_count <= 0 || !object->parents) return 1;
    size_t size = sizeof(FigureObject *) * static_cast<size_t>(object->parent_count);
    FigureObject **copy = static_cast<FigureObject **>(allocate_copy(object->parents, size));
    if (!copy) return 0;
    *out_array = copy;
    *out_count = object->parent_count;
    return 1;
}

int get_child_count(const FigureObject *object) {
    return object && object->dependant_count > 0 ? object->dependant_count : 0;
}

FigureObject *get_child(const FigureObject *object, int i) {
    if (!object || !object->dependants || i < 0 || i >= object->dependant_count) return nullptr;
    return object->dependants[i];
}

// ---------------------------------------------------------------------------
// Comment and generic command.

static int copy_optional_text(const char *held, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!out_text) return 0;
    if (!held || !*held) return 1;
    *out_text = duplicate_text(held);
    return *out_text ? 1 : 0;
}

static int replace_optional_text(char **held, const char *text) {
    char *copy = nullptr;
    if (text && *text) {
        copy = duplicate_text(text);
        if (!copy) return 0;
    }
    release_block(*held);
    *held = copy;
    return 1;
}

int get_object_comment(const FigureObject *object, char **out_text) {
    if (!object) {
        if (out_text) *out_text = nullptr;
        return 0;
    }
    return copy_optional_text(object->comment, out_text);
}

int set_object_comment(FigureObject *object, const char *text) {
    return object ? replace_optional_text(&object->comment, text) : 0;
}

int get_object_command(const FigureObject *object, char **out_text) {
    if (!object) {
        if (out_text) *out_text = nullptr;
        return 0;
    }
    return copy_optional_text(object->generic_command, out_text);
}

int set_object_command(FigureObject *object, const char *text) {
    return object ? replace_optional_text(&object->generic_command, text) : 0;
}

// ---------------------------------------------------------------------------
// Evaluated getters.

int query_point_position(FigureObject *object, Point2D *out_position) {
    clear_point(out_position);
    if (!out_position || !is_point_object(object) || !is_object_defined(object)) return 0;
    Point2D *position = get_point_coords(object);
    if (!position) return 0;
    *out_position = *position;
    return 1;
}

int query_point_on_tangent(FigureObject *object, Point2D *out_tangent) {
    clear_point(out_tangent);
    if (!out_tangent || !object || object->kind != KIND_POINT_ON || !is_object_defined(object))
        return 0;
    *out_tangent = static_cast<PointOnData *>(get_object_payload(object))->direction;
    return 1;
}

int query_number_record(FigureObject *object, NumberValue *out_record) {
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
    if (!out_value || !query_number_record(object, &record)) return 0;
    *out_value = record.value;
    return 1;
}

int query_condition_operator(FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!out_text || !object || object->kind != KIND_NUMBER_BUILT ||
        get_object_build_code(object) != BUILD_NUMBER_BUILT_CONDITION_RESULT ||
        !is_object_defined(object))
        return 0;
    char *text = nullptr;
    if (!read_number_facet(object, &text) || !text) return 0;
    *out_text = text;
    return 1;
}

int query_line_points(FigureObject *object, Point2D *out_p, Point2D *out_q) {
    clear_point(out_p);
    clear_point(out_q);
    if (!out_p || !out_q || !is_object_defined(object)) return 0;
    return read_line_points(object, out_p, out_q, nullptr) == 1 ? 1 : 0;
}

int query_line_origin_direction(FigureObject *object, Point2D *out_origin, Point2D *out_direction) {
    clear_point(out_origin);
    clear_point(out_direction);
    Point2D p, q;
    if (!out_origin || !out_direction || !query_line_points(object, &p, &q)) return 0;
    Point2D direction = {q.x - p.x, q.y - p.y};
    if (normalize_vector(&direction) != 1) return 0;
    *out_origin = p;
    *out_direction = direction;
    return 1;
}

int query_line_direction(FigureObject *object, Point2D *out_direction) {
    clear_point(out_direction);
    if (!out_direction || !is_object_defined(object)) return 0;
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
    return compute_vertex_centroid(out_centre, vertices, count) == 1 ? 1 : 0;
}

int query_polygon_triangles(FigureObject *object, PolygonTriangle **out_triangles, int *out_count) {
    if (out_triangles) *out_triangles = nullptr;
    if (out_count) *out_count = 0;
    if (!out_triangles || !out_count || !is_object_defined(object)) return 0;
    return read_polygon_triangles(object, out_triangles, out_count) == 1 ? 1 : 0;
}

int query_polygon_info(FigureObject *object, int *out_count, int *out_convex, int *out_regular,
                       int *out_regular_count, int *out_step) {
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
    return read_polyhedron_type(object, out_type);
}

int query_facet_polygon(FigureObject *object, Point3D **out_vertices, int *out_count, Point3D *out_normal,
                        int *out_convex) {
    if (!is_facet_object(object) || !is_object_defined(object))
        return read_facet_geometry(nullptr, out_count, out_vertices, out_normal, out_convex);
    return read_facet_geometry(object, out_count, out_vertices, out_normal, out_convex);
}

int query_facet_triangles(FigureObject *object, FacetTriangle **out_triangles, int *out_count) {
    if (!is_facet_object(object) || !is_object_defined(object))
        return read_facet_triangles(nullptr, out_count, out_triangles);
    return read_facet_triangles(object, out_count, out_triangles);
}

// ---------------------------------------------------------------------------
// Raw getters.

const char *get_symbolic_number_name(FigureObject *object) {
    if (!object || object->kind != KIND_NUMBER_FREE_SYMBOLIC) return nullptr;
    return static_cast<SymbolicNumberData *>(get_object_payload(object))->name;
}

int query_regular_polygon_shape(const FigureObject *object, int *out_count, int *out_step) {
    if (out_count) *out_count = 0;
    if (out_step) *out_step = 0;
    if (!out_count || !out_step) return 0;
    return read_regular_polygon_shape(object, out_step, out_count);
}

int query_line_type(const FigureObject *object, LineType *out_type) {
    if (out_type) *out_type = 0;
    if (!out_type) return 0;
    return read_line_points(object, nullptr, nullptr, out_type) == 1 ? 1 : 0;
}

int query_facet_index(const FigureObject *object, int *out_n) {
    if (get_facet_index(object, out_n) == 1) return 1;
    if (out_n) *out_n = 0;
    return 0;
}

FigureObject *get_object_group(FigureObject *object) {
    if (!object || !object->owner_group) return nullptr;
    return is_group_member(object->owner_group, object) ? object->owner_group : nullptr;
}

FigureObject *get_object_container(const FigureObject *object) {
    return object ? object->owner_container : nullptr;
}

int has_stored_style(const FigureObject *object) { return object && object->style ? 1 : 0; }

int read_stored_style(const FigureObject *object, StoredStyle *out_style) {
    if (out_style) zero_block(sizeof *out_style, out_style);
    if (!object || !out_style) return 0;
    if (object->style)
        *out_style = *object->style;
    else
        init_stored_style(out_style);
    return 1;
}

// ---------------------------------------------------------------------------
// Setters.

int change_point_position(FigureObject *object, const Point2D *position) {
    if (!object || !position) return 0;
    int stored = 0;
    switch (object->kind) {
    case KIND_POINT_FREE: stored = place_free_point(object, position); break;
    case KIND_POINT_ON: stored = place_point_on_object(object, position); break;
    case KIND_POINT_IN: stored = place_point_in_region(object, position); break;
    default: return 0;
    }
    if (stored != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_line_direction(FigureObject *object, const Point2D *direction) {
    if (store_line_direction(direction, object) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int extend_smartline_to_point(FigureObject *object, const Point2D *point, int which) {
    if (!point || !is_object_defined(object)) return 0;
    return extend_smart_line_to_point(point, object, which);
}

int change_circle_radius(FigureObject *object, double radius) {
    if (!object || object->kind != KIND_CIRCLE_BY_CENTER_AND_RADIUS) return 0;
    if (store_circle_radius(object, fabs(radius)) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_number_record(FigureObject *object, const NumberValue *record) {
    if (!object || !record) return 0;
    int stored = 0;
    switch (object->kind) {
    case KIND_NUMBER_FREE: stored = store_free_number_value(object, record); break;
    case KIND_NUMBER_FREE_SYMBOLIC: stored = store_symbolic_number_value(object, record); break;
    case KIND_SLIDER: stored = store_slider_number_value(object, record); break;
    default: return 0;
    }
    if (stored != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_number_value(FigureObject *object, double value) {
    if (!object) return 0;
    if (object->kind != KIND_NUMBER_FREE && object->kind != KIND_NUMBER_FREE_SYMBOLIC &&
        object->kind != KIND_SLIDER)
        return 0;
    const NumberValue *held = get_number_data(object);
    NumberValue record;
    zero_block(sizeof record, &record);
    if (held) record = *held;
    // The state follows the value: a finite value is defined (one that is not
    // finite is stored as infinite or indeterminate by the number's store).
    record.value = value;
    record.state = NUMBER_DEFINED;
    return change_number_record(object, &record);
}

int change_slider_range(FigureObject *object, double minimum, double maximum) {
    if (!is_slider_object(object) || !(minimum < maximum)) return 0;
    if (store_slider_range(object, minimum, maximum) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_slider_tick_count(FigureObject *object, int count) {
    if (!is_slider_object(object)) return 0;
    if (store_slider_tick_count(object, count < 2 ? 2 : count) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

int change_slider_constraint(FigureObject *object, int on) {
    if (!is_slider_object(object)) return 0;
    if (store_slider_constraint(object, on ? 1 : 0) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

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

int query_text_content(FigureObject *object, int unused, char **out_markup) {
    if (out_markup) *out_markup = nullptr;
    const TextData *text = get_text_data(object);
    if (!out_markup || !text) return 0;
    if (!text->markup) return 1;
    *out_markup = duplicate_text(text->markup);
    return *out_markup ? 1 : 0;
}

int change_text_size(FigureObject *object, double width, double height) {
    if (get_button_data(object)) return change_button_size(object, width, height);
    TextData *text = get_text_data(object);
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
    if (out_position) *out_position = Point2D{0, 0};
    if (!data || !out_position) return 0;
    *out_position = data->position;
    return 1;
}

template <typename Data>
static int give_size(const Data *data, double *out_width, double *out_height) {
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
    if (!data || !position || !isfinite(position->x) || !isfinite(position->y)) return 0;
    data->position = *position;
    invalidate_dependants(object);
    return 1;
}

// Buttons (kinds 67, 68).

int query_button_position(FigureObject *object, Point2D *out_position) {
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
    if (!button || style < BUTTON_PUSH || style > BUTTON_AUTO_UP_TOGGLE) return 0;
    button->style = style;
    if (style != BUTTON_TOGGLE) button->state = BUTTON_RELEASED;
    return 1;
}

int change_button_state(FigureObject *object, int state) {
    ButtonData *button = get_button_data(object);
    if (!button || state < BUTTON_RELEASED || state > BUTTON_PUSHED) return 0;
    button->state = button->style == BUTTON_TOGGLE ? state : BUTTON_RELEASED;
    return 1;
}

int change_object_frame_position(FigureObject *object, const Point2D *position) {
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
    if (a <= 0 || b <= 0) a = b = 0;
    if (store_container_grid(container, a, b) != 1) return 0;
    invalidate_dependants(container);
    return 1;
}

int press_calculator_button(FigureObject *calculator, int key) {
    if (!is_calculator_object(calculator) || key < 1 || key > 24) return 0;
    return apply_calculator_key(calculator, key, nullptr, 0);
}

int store_object_style(const StoredStyle *style, FigureObject *object) {
    if (!style || !object) return 0;
    if (!object->style) {
        object->style = static_cast<StoredStyle *>(allocate_cleared(sizeof(StoredStyle)));
        if (!object->style) return 0;
    }
    *object->style = *style;
    return 1;
}

// ---------------------------------------------------------------------------
// Layer ids.

int is_object_in_layer(const FigureObject *object, int id) {
    if (!object || !object->layer_ids) return 0;
    for (int i = 0; i < object->layer_count; ++i)
        if (object->layer_ids[i] == id) return 1;
    return 0;
}

int add_object_layer(FigureObject *object, int id) {
    if (!object) return 0;
    if (is_object_in_layer(object, id)) return 1;
    int count = object->layer_count > 0 ? object->layer_count : 0;
    int *grown = static_cast<int *>(
        reallocate_block(sizeof(int) * static_cast<size_t>(count + 1), object->layer_ids));
    if (!grown) return 0;
    grown[count] = id;
    object->layer_ids = grown;
    object->layer_count = count + 1;
    mark_pick_entry_stale(object);
    return 1;
}

int copy_object_layers(FigureObject *target, const FigureObject *source) {
    if (!target || !source) return 0;
    for (int i = 0; i < source->layer_count; ++i)
        if (!add_object_layer(target, source->layer_ids[i])) return 0;
    return 1;
}

int clear_object_layers(FigureObject *object) {
    if (!object) return 0;
    release_block(object->layer_ids);
    object->layer_ids = nullptr;
    object->layer_count = 0;
    mark_pick_entry_stale(object);
    return 1;
}

int get_object_layer_count(const FigureObject *object) {
    return object && object->layer_ids && object->layer_count > 0 ? object->layer_count : 0;
}

int get_object_layer_at(const FigureObject *object, int i, int *out_id) {
    if (out_id) *out_id = 0;
    if (!out_id || i < 0 || i >= get_object_layer_count(object)) return 0;
    *out_id = object->layer_ids[i];
    return 1;
}

// ---------------------------------------------------------------------------
// Named properties.

static void free_property_list(FigureObject *object) {
    if (!object->properties) return;
    clear_property_list(object->properties);
    release_block(object->properties);
    object->properties = nullptr;
}

int has_property_list(const FigureObject *object) {
    return object && object->properties && object->properties->count > 0 ? 1 : 0;
}

int get_property_list_text(const FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!object || !out_text) return 0;
    if (!has_property_list(object)) return 1;
    return write_property_list(object->properties, out_text);
}

int set_property_list_text(const char *text, FigureObject *object) {
    if (!object) return 0;
    if (!text || !*text) {
        free_property_list(object);
        return 1;
    }
    if (!object->properties) {
        object->properties = static_cast<PropertyList *>(allocate_cleared(sizeof(PropertyList)));
        if (!object->properties) return 0;
    }
    if (parse_property_list(object->properties, text) != 1 || object->properties->count <= 0) {
        free_property_list(object);
        return 0;
    }
    return 1;
}

int get_class_property(const FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    if (!out_text || !has_property_list(object)) return 0;
    char *value = nullptr;
    if (read_property_value(object->properties, "class", &value) != 1 || !value) return 0;
    *out_text = value;
    return 1;
}

// ---------------------------------------------------------------------------
// Arrays.

int free_string_array(int count, char **array) {
    if (!array) return 0;
    for (int i = 0; i < count; ++i) release_block(array[i]);
    release_block(array);
    return 1;
}

int append_string_copy(const char *text, int *count, char ***array) {
    if (!text || !count || !array || *count < 0) return 0;
    char *copy = duplicate_text(text);
    if (!copy) return 0;
    char **grown = static_cast<char **>(
        reallocate_block(sizeof(char *) * static_cast<size_t>(*count + 1), *array));
    if (!grown) {
        release_block(copy);
        return 0;
    }
    grown[*count] = copy;
    *array = grown;
    *count += 1;
    return 1;
}

int append_object_pointer(FigureObject ***array, int *count, FigureObject *object) {
    if (!array || !count || *count < 0) return 0;
    FigureObject **grown = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * static_cast<size_t>(*count + 1), *array));
    if (!grown) return 0;
    grown[*count] = object;
    *array = grown;
    *count += 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Texts, containers and questions (kinds 64..66, 91, 95).

int query_text_corners(FigureObject *object, Point2D out_corners[4]) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    Point2D position;
    double width, height;
    if (!out_corners || get_button_data(object) || !is_object_defined(object) ||
        !read_text_box_frame(object, &position, &width, &height))
        return 0;
    return make_frame_box(out_corners, &position, width, height);
}

int query_glued_text_offset(FigureObject *object, Point2D *out_offset) {
    if (out_offset) *out_offset = Point2D{0, 0};
    const GluedTextData *glued = get_glued_text_data(object);
    if (!glued || !out_offset || !is_object_defined(object) || glued->detached) return 0;
    *out_offset = glued->offset;
    return 1;
}

int suspend_text_glue(FigureObject *object, int phase) { return store_glued_text_mode(object, phase ? 1 : 0); }

int change_text_zone_min_size(FigureObject *object, double width, double height) {
    if (store_text_zone_min_size(object, width, height) != 1) return 0;
    invalidate_dependants(object);
    return 1;
}

static ContainerData *current_container(FigureObject *container) {
    ContainerData *data = get_container_data(container);
    return data && is_object_defined(container) ? data : nullptr;
}

int query_container_size(FigureObject *container, double *out_width, double *out_height) {
    if (out_width) *out_width = 0;
    if (out_height) *out_height = 0;
    return current_container(container) ? read_container_size(container, out_width, out_height) : 0;
}

int query_container_corners(FigureObject *container, Point2D out_corners[4]) {
    if (out_corners)
        for (int i = 0; i < 4; ++i) out_corners[i] = Point2D{0, 0};
    return current_container(container) ? read_container_box(container, out_corners) : 0;
}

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
    if (!out_closed || !out_iconized || !out_opaque || !current_container(container)) return 0;
    return read_container_state(container, out_closed, out_iconized, out_opaque);
}

int query_container_grid(FigureObject *container, int *out_columns, int *out_rows) {
    if (out_columns) *out_columns = 0;
    if (out_rows) *out_rows = 0;
    if (!out_columns || !out_rows || !current_container(container)) return 0;
    return read_container_grid(container, out_columns, out_rows);
}

int get_container_object_count(FigureObject *container) {
    const ContainerData *data = get_container_data(container);
    return data ? data->member_count : 0;
}

int get_container_objects(FigureObject *container, FigureObject ***out_objects, int *out_count) {
    if (out_objects) *out_objects = nullptr;
    if (out_count) *out_count = 0;
    const ContainerData *data = get_container_data(container);
    if (!data || !out_objects || !out_count) return 0;
    if (data->member_count <= 0 || !data->members) return 1;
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
    if (store_container_state(container, closed, iconized, opaque)) invalidate_dependants(container);
    return 1;
}

static McqData *current_mcq(FigureObject *question) {
    McqData *data = get_mcq_data(question);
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

int toggle_mcq_response(FigureObject *question, int index) {
    int changed = 0;
    if (!click_mcq_response(get_mcq_data(question), index, &changed)) return 0;
    if (changed) invalidate_dependants(question);
    return 1;
}

int clear_mcq_responses(FigureObject *question) {
    McqData *data = get_mcq_data(question);
    int had = has_checked_mcq_response(data);
    if (!uncheck_mcq_responses(data)) return 0;
    if (had) invalidate_dependants(question);
    return 1;
}

int change_mcq_config_text(FigureObject *question, const char *text) {
    if (!apply_mcq_config_text(question, text)) return 0;
    invalidate_dependants(question);
    return 1;
}

int change_mcq_font(FigureObject *question, const char *name, int size, const char *style) {
    if (!store_mcq_fonts(name, size, get_mcq_data(question), style)) return 0;
    invalidate_dependants(question);
    return 1;
}
