// Macro instances and the checks of a definition (see macro_instances.h): the
// reachability walk, nesting levels, the per-family geometry copy with the
// push of an initial's defining points, and the instance evaluator.
#include "core/objects/macro_instances.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_model.h"
#include "core/geometry/solid_objects.h"
#include "core/objects/traces.h"
#include "core/geometry/vectors.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/expression_objects.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/base/number_value.h"
#include "core/objects/object_property_texts.h"
#include "core/objects/text_payloads.h"

#include <math.h>
#include <stddef.h>

// ---------------------------------------------------------------------------
// Reachability.

int is_macro_flagged(const FigureObject *object) { return object && (object->flags & STATE_MACRO_MARK) ? 1 : 0; }

int clear_macro_flags(ObjectList *list) {
    if (!list) return 0;
    for (FigureObject *o = list->first; o; o = o->next) o->flags &= ~(uint32_t)STATE_MACRO_MARK;
    return 1;
}

static int is_among(const FigureObject *object, int count, FigureObject *const *objects) {
    for (int i = 0; i < count; ++i)
        if (objects[i] == object) return 1;
    return 0;
}

namespace {
struct ReachFrame {
    FigureObject *object;
    int next_parent;
};
} // namespace

int flag_macro_reachable(FigureObject *object, int count, FigureObject *const *initials) {
    if (!object || count < 0 || (count > 0 && !initials)) return -1;
    int capacity = 64, depth = 0;
    ReachFrame *stack = static_cast<ReachFrame *>(allocate_block(sizeof(ReachFrame) * (size_t)capacity));
    if (!stack) return -1;
    stack[depth++] = ReachFrame{object, 0};
    int reached = 1;  // the answer of the frame popped last
    while (depth > 0) {
        ReachFrame *frame = &stack[depth - 1];
        FigureObject *o = frame->object;
        if (frame->next_parent == 0 &&
            (is_macro_flagged(o) || is_among(o, count, initials) || o->parent_count == 0)) {
            o->flags |= STATE_MACRO_MARK;
            reached = 1;
            --depth;
            continue;
        }
        if (frame->next_parent > 0 && !reached) {
            --depth;  // a parent is not reachable: neither is this object
            continue;
        }
        if (frame->next_parent == o->parent_count) {
            o->flags |= STATE_MACRO_MARK;
            reached = 1;
            --depth;
            continue;
        }
        FigureObject *parent = o->parents ? o->parents[frame->next_parent] : nullptr;
        ++frame->next_parent;
        if (!parent) {
            reached = 0;
            continue;
        }
        if (is_macro_flagged(parent)) {
            reached = 1;
            continue;
        }
        if (depth == capacity) {
            ReachFrame *grown = static_cast<ReachFrame *>(
                reallocate_block(sizeof(ReachFrame) * (size_t)capacity * 2, stack));
            if (!grown) {
                release_block(stack);
                return -1;
            }
            stack = grown;
            capacity *= 2;
        }
        stack[depth++] = ReachFrame{parent, 0};
    }
    release_block(stack);
    return is_macro_flagged(object);
}

int check_macro_reachability(ObjectList *list, int initial_count, FigureObject *const *initials,
                             int final_count, FigureObject *const *finals) {
    if (!list || initial_count < 1 || final_count < 1 || !initials || !finals) return -1;
    clear_macro_flags(list);
    FigureObject **others = static_cast<FigureObject **>(
        allocate_block(sizeof(FigureObject *) * (size_t)initial_count));
    if (!others) return -1;
    for (int i = 0; i < initial_count; ++i) {
        if (!initials[i]) {
            release_block(others);
            return -1;
        }
        // Only the initial's own ancestry counts for it.
        int n = 0;
        for (int j = 0; j < initial_count; ++j)
            if (j != i) others[n++] = initials[j];
        if (initials[i]->parent_count == 0) {
            initials[i]->flags |= STATE_MACRO_MARK;
        } else if (flag_macro_reachable(initials[i], n, others) < 0) {
            release_block(others);
            return -1;
        }
    }
    release_block(others);
    for (int i = 0; i < final_count; ++i)
        if (!finals[i] || flag_macro_reachable(finals[i], initial_count, initials) < 0) return -1;
    for (int i = 0; i < initial_count; ++i)
        if (!is_macro_flagged(initials[i])) return 0;
    for (int i = 0; i < final_count; ++i)
        if (!is_macro_flagged(finals[i])) return 0;
    return 1;
}

int get_macro_nesting_level(FigureObject *macro) {
    MacroData *data = get_macro_data(macro);
    if (!data || !data->objects) return 0;
    int deepest = 0;
    for (FigureObject *o = data->objects->first; o; o = o->next) {
        int level = o->kind == KIND_MACRO ? get_macro_nesting_level(o) : 0;
        if (level > deepest) deepest = level;
    }
    return deepest + 1;
}

// ---------------------------------------------------------------------------
// Lists and matches.

int check_macro_lists(const MacroData *data, int strict) {
    if (!data || !data->text || data->initial_count < 1 || data->final_count < 1 || !data->initial_ids ||
        !data->final_ids || !data->objects || !data->initial_objects || !data->final_objects)
        return 0;
    if (!strict) return 1;
    const int n = data->initial_count, m = data->final_count;
    for (int i = 0; i < n; ++i) {
        if (!data->initial_objects[i] || is_among(data->initial_objects[i], i, data->initial_objects)) return 0;
        if (is_among(data->initial_objects[i], m, data->final_objects)) return 0;
    }
    for (int i = 0; i < m; ++i)
        if (!data->final_objects[i] || is_among(data->final_objects[i], i, data->final_objects)) return 0;
    return 1;
}

int macro_instance_matches(FigureObject *object, FigureObject *candidate) {
    int kind = 0;
    return object && candidate && match_macro_instance_kind(&kind, object, candidate, nullptr) ? 1 : 0;
}

int check_macro_output_kind(FigureObject *macro, FigureObject *object, int index) {
    return macro_instance_matches(get_macro_initial_object(macro, index), object);
}

// ---------------------------------------------------------------------------
// Geometry copies, one per instance row, each from the family's own record
// and copy routine.

static int copy_points(FigureObject *d, FigureObject *s) {
    Point2D *from = get_point_coords(s), *to = get_point_coords(d);
    return from && to && copy_point_coords(from, to);
}
static int copy_lines(FigureObject *d, FigureObject *s) {
    const LineData *from = get_line_data(static_cast<const FigureObject *>(s));
    LineData *to = get_line_data(d);
    return from && to && copy_line_data(from, to);
}
static int copy_vectors(FigureObject *d, FigureObject *s) {
    const VectorData *from = get_vector_data(static_cast<const FigureObject *>(s));
    VectorData *to = get_vector_data(d);
    return from && to && copy_vector_data(from, to);
}
static int copy_circles(FigureObject *d, FigureObject *s) {
    const CircleData *from = get_circle_data(static_cast<const FigureObject *>(s));
    CircleData *to = get_circle_data(d);
    return from && to && copy_circle_data(from, to);
}
static int copy_arcs(FigureObject *d, FigureObject *s) {
    const ArcData *from = get_arc_data(static_cast<const FigureObject *>(s));
    ArcData *to = get_arc_data(d);
    return from && to && copy_arc_data(from, to);
}
static int copy_numbers(FigureObject *d, FigureObject *s) {
    const NumberValue *from = get_number_data(s);
    NumberValue *to = get_number_data(d);
    return from && to && copy_number_value(from, to);
}
static int copy_polygons(FigureObject *d, FigureObject *s) {
    const PolygonData *from = get_polygon_data(static_cast<const FigureObject *>(s));
    PolygonData *to = get_polygon_data(d);
    return from && to && copy_polygon_data(to, from);
}
static int copy_loci(FigureObject *d, FigureObject *s) {
    const LocusPayload *from = get_locus_data(static_cast<const FigureObject *>(s));
    LocusPayload *to = get_locus_data(d);
    return from && to && copy_locus_data(to, from);
}
static int copy_conics(FigureObject *d, FigureObject *s) {
    const ConicPayload *from = get_conic_data(static_cast<const FigureObject *>(s));
    ConicPayload *to = get_conic_data(d);
    return from && to && copy_conic_data(to, from);
}
static int copy_prisms(FigureObject *d, FigureObject *s) {
    PrismData *from = get_prism_data(s), *to = get_prism_data(d);
    return from && to && copy_prism_data(from, to);
}
static int copy_pyramids(FigureObject *d, FigureObject *s) {
    PyramidData *from = get_pyramid_data(s), *to = get_pyramid_data(d);
    return from && to && copy_pyramid_data(from, to);
}
static int copy_polyhedra(FigureObject *d, FigureObject *s) {
    PolyhedronData *from = get_polyhedron_solid(s), *to = get_polyhedron_solid(d);
    return from && to && copy_polyhedron_data(from, to);
}
// Cylinders, cones and spheres hold plain values: copied by assignment.
template <typename Data, Data *(*read)(FigureObject *)>
static int copy_plain(FigureObject *d, FigureObject *s) {
    Data *from = read(s), *to = read(d);
    if (!from || !to) return 0;
    *to = *from;
    return 1;
}
static int copy_nets(FigureObject *d, FigureObject *s) {
    NetGraph **from = get_net_data(s), **to = get_net_data(d);
    return from && to && copy_net_graph(from, to);
}
static int copy_facets(FigureObject *d, FigureObject *s) {
    FacetData *from = get_facet_data(s), *to = get_facet_data(d);
    return from && to && copy_facet_data(from, to);
}
static int copy_angle_marks(FigureObject *d, FigureObject *s) {
    const AngleMarkData *from = get_anglemark_data(static_cast<const FigureObject *>(s));
    AngleMarkData *to = get_anglemark_data(d);
    return from && to && copy_anglemark_data(from, to);
}
static int copy_sectors(FigureObject *d, FigureObject *s) {
    const CircleSectorData *from = get_circlesector_data(static_cast<const FigureObject *>(s));
    CircleSectorData *to = get_circlesector_data(d);
    return from && to && copy_circlesector_data(from, to);
}

// Any text object stands for a text: the box and markup travel, whatever
// record holds them (get_text_data finds it).
static int copy_texts(FigureObject *d, FigureObject *s) {
    const TextData *from = get_text_data(s);
    TextData *to = get_text_data(d);
    return from && to && copy_text_data(to, from);
}
// The stamps travel; each trace keeps its own template to draw them through.
static int copy_traces(FigureObject *d, FigureObject *s) {
    const TraceData *from = get_trace_data(static_cast<const FigureObject *>(s));
    TraceData *to = get_trace_data(d);
    return from && to && copy_trace_data(from, to);
}

static int copy_images(FigureObject *d, FigureObject *s) {
    const MediaData *from = get_media_object_data(s);
    MediaData *to = get_media_object_data(d);
    return from && to && copy_media_data(to, from);
}
static int copy_models(FigureObject *d, FigureObject *s) {
    Model3Data *from = get_model3_data(s), *to = get_model3_data(d);
    return from && to && copy_model3_data(to, from);
}

// An expression given as an input: its formula travels, parsed anew.
static int copy_expressions(FigureObject *d, FigureObject *s) { return copy_expression_data(s, d); }

struct GeometryCopyRow {
    int instance_kind;  // the row of match_macro_instance_kind
    int (*copy)(FigureObject *destination, FigureObject *source);
};

static const GeometryCopyRow kGeometryCopies[] = {
    {KIND_MACRO_INSTANCE_POINT, copy_points},
    {KIND_MACRO_INSTANCE_LINE, copy_lines},
    {KIND_MACRO_INSTANCE_VECTOR, copy_vectors},
    {KIND_MACRO_INSTANCE_CIRCLE, copy_circles},
    {KIND_MACRO_INSTANCE_CIRCLE_ARC, copy_arcs},
    {KIND_MACRO_INSTANCE_NUMBER, copy_numbers},
    {KIND_MACRO_INSTANCE_POLYGON, copy_polygons},
    {KIND_MACRO_INSTANCE_LOCUS, copy_loci},
    {KIND_MACRO_INSTANCE_CONIC, copy_conics},
    {KIND_MACRO_INSTANCE_TEXT, copy_texts},
    {KIND_MACRO_INSTANCE_TRACE, copy_traces},
    {KIND_MACRO_INSTANCE_PRISM, copy_prisms},
    {KIND_MACRO_INSTANCE_PYRAMID, copy_pyramids},
    {KIND_MACRO_INSTANCE_POLYHEDRON, copy_polyhedra},
    {KIND_MACRO_INSTANCE_CYLINDER, copy_plain<CylinderData, get_cylinder_data>},
    {KIND_MACRO_INSTANCE_CONE, copy_plain<ConeData, get_cone_data>},
    {KIND_MACRO_INSTANCE_SPHERE, copy_plain<SphereData, get_sphere_data>},
    {KIND_MACRO_INSTANCE_NET, copy_nets},
    {KIND_MACRO_INSTANCE_FACET, copy_facets},
    {KIND_MACRO_INSTANCE_ANGLE_MARK, copy_angle_marks},
    {KIND_MACRO_INSTANCE_CIRCLE_SECTOR, copy_sectors},
    {KIND_MACRO_INSTANCE_MEDIA, copy_images},
    {KIND_MACRO_INSTANCE_MODEL3, copy_models},
    {KIND_EXPRESSION, copy_expressions},
};

// The initials of the macro being applied: a defining point that is an
// initial itself takes its place from its own input, never from the push of
// another initial (a point A and the line AB as inputs).
struct PushContext {
    int initial_count;
    FigureObject *const *initials;
};

// Moves a defining point of an initial; a parent that is not a free point
// (or is missing), or that is an initial, stays where it is.
static void push_point(const PushContext *context, FigureObject *object, int index, const Point2D *to) {
    if (!object->parents || index >= object->parent_count) return;
    FigureObject *point = object->parents[index];
    if (!point || point->kind != KIND_POINT_FREE || !isfinite(to->x) || !isfinite(to->y)) return;
    if (context && is_among(point, context->initial_count, context->initials)) return;
    place_free_point(point, to);
    invalidate_dependants(point);
}

// A defining point that the copied geometry has no place for (a vertex
// beyond those of a smaller input polygon) is undefined until a later copy
// places it again: left where it was, it would hand the definition's own
// place to whatever is built on it.
static void unplace_point(const PushContext *context, FigureObject *object, int index) {
    if (!object->parents || index >= object->parent_count) return;
    FigureObject *point = object->parents[index];
    if (!point || point->kind != KIND_POINT_FREE) return;
    if (context && is_among(point, context->initial_count, context->initials)) return;
    invalidate_dependants(point);
    point->evaluated = 1;
    point->defined = 0;
    mark_pick_entry_stale(point);
}

static void push_defining_points(const PushContext *context, FigureObject *d, FigureObject *s) {
    const int kind = d->kind;
    if (kind >= KIND_LINE_BY_POINT_AND_DIRECTION && kind <= KIND_LINE_SEGMENT_BY_TWO_POINTS) {
        const LineData *line = get_line_data(static_cast<const FigureObject *>(d));
        push_point(context, d, 0, &line->first);
        if (kind != KIND_LINE_BY_POINT_AND_DIRECTION && kind != KIND_LINE_RAY_BY_POINT_AND_DIRECTION)
            push_point(context, d, 1, &line->second);
    } else if (kind == KIND_LINE_VECTOR_BY_TWO_POINTS || kind == KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS) {
        const VectorData *vector = get_vector_data(static_cast<const FigureObject *>(d));
        push_point(context, d, 0, &vector->start);
        if (kind == KIND_LINE_VECTOR_BY_TWO_POINTS) push_point(context, d, 1, &vector->end);
    } else if (kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS || kind == KIND_CIRCLE_BY_CENTER_AND_POINT) {
        const CircleData *circle = get_circle_data(static_cast<const FigureObject *>(d));
        push_point(context, d, 0, &circle->centre);
        if (kind == KIND_CIRCLE_BY_CENTER_AND_POINT) {
            const Point2D on = {circle->centre.x + circle->radius * cos(circle->phase),
                                circle->centre.y + circle->radius * sin(circle->phase)};
            push_point(context, d, 1, &on);
        }
    } else if (kind == KIND_CIRCLE_ARC_BY_THREE_POINTS) {
        const ArcData *arc = get_arc_data(static_cast<const FigureObject *>(d));
        push_point(context, d, 0, &arc->first_end);
        push_point(context, d, 2, &arc->second_end);
        if (s->kind == KIND_CIRCLE_ARC_BY_THREE_POINTS && s->parent_count > 1 && s->parents[1]) {
            Point2D *middle = get_point_coords(s->parents[1]);
            if (middle) push_point(context, d, 1, middle);
        }
    } else if (kind == KIND_POLYGON_BY_N_POINTS) {
        const PolygonData *polygon = get_polygon_data(static_cast<const FigureObject *>(d));
        for (int i = 0; i < polygon->vertex_count && i < d->parent_count; ++i)
            push_point(context, d, i, &polygon->vertices[i]);
        for (int i = polygon->vertex_count; i < d->parent_count; ++i) unplace_point(context, d, i);
    } else if (kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) {
        const PolygonData *polygon = get_polygon_data(static_cast<const FigureObject *>(d));
        if (polygon->vertex_count < 1) return;
        Point2D centre = {0, 0};
        for (int i = 0; i < polygon->vertex_count; ++i) {
            centre.x += polygon->vertices[i].x / polygon->vertex_count;
            centre.y += polygon->vertices[i].y / polygon->vertex_count;
        }
        push_point(context, d, 0, &centre);
        push_point(context, d, 1, &polygon->vertices[0]);
    }
}

int is_pushed_defining_point(const FigureObject *object, int index) {
    if (!object || !object->parents || index < 0 || index >= object->parent_count) return 0;
    const FigureObject *point = object->parents[index];
    if (!point || point->kind != KIND_POINT_FREE) return 0;
    const int kind = object->kind;
    if (kind >= KIND_LINE_BY_POINT_AND_DIRECTION && kind <= KIND_LINE_SEGMENT_BY_TWO_POINTS)
        return index == 0 ||
               (index == 1 && kind != KIND_LINE_BY_POINT_AND_DIRECTION && kind != KIND_LINE_RAY_BY_POINT_AND_DIRECTION);
    if (kind == KIND_LINE_VECTOR_BY_TWO_POINTS || kind == KIND_CIRCLE_BY_CENTER_AND_POINT ||
        kind == KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT)
        return index <= 1;
    if (kind == KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS || kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS)
        return index == 0;
    // The middle point of an arc follows only another arc by three points.
    if (kind == KIND_CIRCLE_ARC_BY_THREE_POINTS) return index == 0 || index == 2;
    return kind == KIND_POLYGON_BY_N_POINTS;
}

static int copy_through_row(int instance_kind, FigureObject *destination, FigureObject *source) {
    for (const GeometryCopyRow &row : kGeometryCopies)
        if (row.instance_kind == instance_kind) return row.copy(destination, source);
    return 0;
}

static int is_drawn_as_line_or_ray(const LineData *line) {
    return line->type == LINE_TYPE_LINE || line->type == LINE_TYPE_RAY;
}

// How far a line or ray is drawn is the object's own setting, not its
// geometry: the author drags the ends of a line an instance stands for as of
// any other line, and the next evaluation must not hand them back to the
// macro's line. The stretch is computed again for the new position.
static void keep_drawn_stretch(LineData *line, const LineData *before) {
    if (!is_drawn_as_line_or_ray(line) || !is_drawn_as_line_or_ray(before)) return;
    line->smart = before->smart;
    line->start_minimum = before->start_minimum;
    line->start_follows = before->start_follows;
    line->end_minimum = before->end_minimum;
    line->end_follows = before->end_follows;
    line->suspended = before->suspended;
    line->extent_valid = 0;
}

static int copy_geometry(FigureObject *destination, FigureObject *source, int push, const PushContext *context) {
    int kind = 0;
    if (!destination || !source || !match_macro_instance_kind(&kind, source, destination, nullptr)) return 0;
    LineData *line = get_line_data(destination);
    LineData before;
    if (line) before = *line;
    int copied = copy_through_row(kind, destination, source);
    if (copied && line) keep_drawn_stretch(line, &before);
    if (!push) return copied;
    if (copied) push_defining_points(context, destination, source);
    invalidate_dependants(destination);
    // The copy stands as the initial's value: recomputing it from its own
    // parents would undo it for the kinds whose points cannot be pushed.
    destination->evaluated = 1;
    destination->defined = copied;
    mark_pick_entry_stale(destination);
    return copied;
}

int copy_object_geometry(FigureObject *destination, FigureObject *source, int push) {
    return copy_geometry(destination, source, push, nullptr);
}

int copy_macro_instance_payload(FigureObject *target, const FigureObject *source) {
    if (!target || !source || target->kind != source->kind || !is_macro_instance_kind(source->kind)) return 0;
    int output = -1;
    read_macro_instance_output(source, &output);
    // Two objects of one kind copy whatever their state: a fresh trace has
    // no ring yet, which would keep it from standing for the source.
    if (!copy_through_row(source->kind, target, const_cast<FigureObject *>(source))) return 0;
    *get_macro_instance_output(target) = output;
    return 1;
}

// ---------------------------------------------------------------------------
// The instance evaluator.

// An instance keeps a comment it has: the author may have typed it (any
// object takes one) and it is saved with the instance, but an evaluation,
// as reopening, undo and redo make, replaced it with the final's. The
// final's comment goes to an instance without one.
static int copy_comment_and_properties(FigureObject *instance, FigureObject *final_object) {
    char *comment = nullptr, *properties = nullptr;
    const bool own_comment = instance->comment && *instance->comment;
    if (!own_comment && final_object->comment && !store_string_copy(final_object->comment, &comment)) return 0;
    if (!get_property_list_text(final_object, &properties)) {
        release_block(comment);
        return 0;
    }
    int ok = 1;
    if (properties || has_property_list(instance)) ok = set_property_list_text(properties ? properties : "", instance);
    release_block(properties);
    if (!ok) {
        release_block(comment);
        return 0;
    }
    if (own_comment) return 1;
    release_block(instance->comment);
    instance->comment = comment;
    return 1;
}

int evaluate_macro_instance(FigureObject *instance) {
    if (!instance || !is_macro_instance_kind(instance->kind) || instance->parent_count < 2 || !instance->parents)
        return 0;
    FigureObject *macro = instance->parents[0];
    MacroData *data = get_macro_data(macro);
    int output = -1;
    read_macro_instance_output(instance, &output);
    if (!check_macro_lists(data, 0) || output < 0 || output >= data->final_count) return 0;
    FigureObject *final_object = data->final_objects[output];
    int kind = 0;
    if (!match_macro_instance_kind(&kind, final_object, nullptr, nullptr) || kind != instance->kind) return 0;
    if (instance->parent_count != data->initial_count + 1) return 0;
    for (int i = 1; i < instance->parent_count; ++i)
        if (!instance->parents[i] || !instance->parents[i]->defined) return 0;
    // Everything private built on something is recomputed in list order,
    // which puts parents first: no walk goes deeper than one object, however
    // long the chain. Objects without parents (constants, nested macros,
    // whose reading is costly) keep their evaluation.
    for (FigureObject *o = data->objects->first; o; o = o->next)
        if (o->parent_count > 0) {
            o->evaluated = 0;
            mark_pick_entry_stale(o);
        }
    // The initials take their inputs parents first, in the private list's
    // order: an initial built on another one (the line AB beside its point
    // A) comes after it, so that copying A does not send AB back to its own
    // defining points.
    const PushContext context = {data->initial_count, data->initial_objects};
    int copied = 0;
    for (FigureObject *o = data->objects->first; o; o = o->next)
        for (int i = 0; i < data->initial_count; ++i) {
            if (data->initial_objects[i] != o) continue;
            if (!copy_geometry(o, instance->parents[i + 1], 1, &context)) return 0;
            ++copied;
        }
    if (copied != data->initial_count) return 0;
    // A trace instance keeps its stamps across evaluations: the private trace,
    // shared by every instance of the macro, takes them before it records one
    // more.
    if (instance->kind == KIND_MACRO_INSTANCE_TRACE && !copy_object_geometry(final_object, instance, 0)) return 0;
    evaluate_all_objects(data->objects, nullptr);
    if (!final_object->defined) return 0;
    return copy_object_geometry(instance, final_object, 0) && copy_comment_and_properties(instance, final_object);
}
