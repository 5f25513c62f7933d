// Builders of lines, rays and segments (see builders.h), with the worker of
// the built lines. New lines and rays get the smart-line drawing.
#include "core/model/builders.h"

#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

#include <string.h>

// A new straight object of the type; lines and rays become smart.
static FigureObject *create_straight(ObjectList *list, int kind, LineType type, FigureObject *const *parents,
                                     int count) {
    FigureObject *line = create_builder_object(list, kind, parents, count);
    if (!line) return nullptr;
    if (store_line_type(line, type) != 1 || (type != LINE_TYPE_SEGMENT && init_smart_line(line) != 1)) {
        discard_builder_object(list, line);
        return nullptr;
    }
    return line;
}

static FigureObject *build_by_point_and_direction(ObjectList *list, int kind, LineType type, FigureObject *point) {
    if (!has_builder_arguments(list, &point, 1) || !check_line_parents(&point, 1, kind, 0)) return nullptr;
    return create_straight(list, kind, type, &point, 1);
}

FigureObject *create_line_by_point_and_direction(ObjectList *list, FigureObject *point) {
    return build_by_point_and_direction(list, KIND_LINE_BY_POINT_AND_DIRECTION, LINE_TYPE_LINE, point);
}

FigureObject *create_ray_by_point_and_direction(ObjectList *list, FigureObject *point) {
    return build_by_point_and_direction(list, KIND_LINE_RAY_BY_POINT_AND_DIRECTION, LINE_TYPE_RAY, point);
}

static FigureObject *build_by_two_points(ObjectList *list, int kind, LineType type, FigureObject *a, FigureObject *b,
                                         int order_mode) {
    FigureObject *parents[2] = {a, b};
    if (!has_builder_arguments(list, parents, 2) || !check_line_parents(parents, 2, kind, 0)) return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, 2, kind, 0, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    return create_straight(list, kind, type, parents, 2);
}

FigureObject *create_line_by_two_points(ObjectList *list, FigureObject *a, FigureObject *b) {
    return build_by_two_points(list, KIND_LINE_BY_TWO_POINTS, LINE_TYPE_LINE, a, b, PARENTS_ANY_ORDER);
}

FigureObject *create_ray_by_two_points(ObjectList *list, FigureObject *origin, FigureObject *b) {
    return build_by_two_points(list, KIND_LINE_RAY_BY_TWO_POINTS, LINE_TYPE_RAY, origin, b, PARENTS_SAME_ORDER);
}

FigureObject *create_segment(ObjectList *list, FigureObject *a, FigureObject *b) {
    return build_by_two_points(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, LINE_TYPE_SEGMENT, a, b, PARENTS_ANY_ORDER);
}

// Appends an object to a pair unless it is missing or already there.
static void add_to_pair(FigureObject **pair, int *count, FigureObject *object) {
    if (!object || *count >= 2 || (*count == 1 && pair[0] == object)) return;
    pair[(*count)++] = object;
}

// The two vertex objects of edge i of a polygon; 0 when they are not both
// found. Only indices inside the polygon are read.
static int find_edge_vertices(FigureObject *polygon, int i, FigureObject **pair) {
    int count = 0;
    if (polygon->kind == KIND_POLYGON_BY_N_POINTS) {
        int n = polygon->parent_count;
        if (!polygon->parents || i < 0 || i >= n) return 0;
        FigureObject *a = polygon->parents[i], *b = polygon->parents[(i + 1) % n];
        if (!is_point_object(a) || !is_point_object(b)) return 0;
        pair[0] = a;
        pair[1] = b;
        return 1;
    }
    if (polygon->kind != KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT) return 0;
    ObjectKindParameters parameters;
    read_object_kind_parameters(polygon, &parameters);
    int n = parameters.key.vertex_count;
    if (i < 0 || i >= n) return 0;
    if (i == 0 && polygon->parent_count > 1 && polygon->parents && is_point_object(polygon->parents[1]))
        add_to_pair(pair, &count, polygon->parents[1]);
    for (int k = 0; k < polygon->dependant_count && count < 2; ++k) {
        FigureObject *vertex = polygon->dependants[k];
        int index = -1;
        if (!vertex || get_polygon_vertex_index(&index, vertex) != 1) continue;
        if (index == i || index == (i + 1) % n) add_to_pair(pair, &count, vertex);
    }
    return count == 2;
}

FigureObject *create_polygon_edge(ObjectList *list, FigureObject *polygon, int index) {
    if (!has_builder_arguments(list, &polygon, 1) || !check_line_parents(&polygon, 1, KIND_LINE_EDGE_OF_POLYGON, 0))
        return nullptr;
    EquivalenceKey key;
    memset(&key, 0, sizeof key);
    key.edge_index = index;
    FigureObject *found = nullptr;
    int search =
        find_builder_equivalent(&polygon, 1, KIND_LINE_EDGE_OF_POLYGON, 0, &key, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    // A segment that already joins the two vertices stands for the edge.
    FigureObject *pair[2] = {nullptr, nullptr};
    if (find_edge_vertices(polygon, index, pair) &&
        find_builder_equivalent(pair, 2, KIND_LINE_SEGMENT_BY_TWO_POINTS, 0, nullptr, PARENTS_ANY_ORDER, &found) ==
            EQUIVALENT_FOUND)
        return found;
    FigureObject *edge = create_straight(list, KIND_LINE_EDGE_OF_POLYGON, LINE_TYPE_SEGMENT, &polygon, 1);
    if (edge) store_polygon_edge_index(edge, index);
    return edge;
}

FigureObject *get_edge_segment_coincidence(FigureObject *edge, int (*passed_over)(const FigureObject *, void *),
                                           void *data, FigureObject *const *moved, int moved_count) {
    if (!edge || edge->kind != KIND_LINE_EDGE_OF_POLYGON || edge->parent_count != 1 || !edge->parents ||
        !edge->parents[0] || !edge->owner)
        return nullptr;
    int index = -1;
    FigureObject *pair[2] = {nullptr, nullptr};
    if (get_polygon_edge_index(&index, edge) != 1 || !find_edge_vertices(edge->parents[0], index, pair))
        return nullptr;
    // Found through the parents alone, which is all a look at a merge not
    // yet made changes. A segment joining the two is a dependant of each
    // (or moved there by the look): asked of every edge after each merge,
    // a walk of the whole list each made a large figure's merges quadratic.
    FigureObject *found = nullptr;
    const int own = pair[0]->dependant_count;
    for (int i = 0; i < own + moved_count; ++i) {
        FigureObject *o = i < own ? pair[0]->dependants[i] : moved[i - own];
        if (!o || o == found || o->owner != edge->owner || o->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS ||
            o->parent_count != 2 || !o->parents)
            continue;
        if (!((o->parents[0] == pair[0] && o->parents[1] == pair[1]) ||
              (o->parents[0] == pair[1] && o->parents[1] == pair[0])))
            continue;
        if (passed_over && passed_over(o, data)) continue;
        found = found ? earlier_in_list(edge->owner, found, o) : o;
    }
    return found;
}

// Whether an object whose evaluation is not kept needs none: unevaluated, it
// must be of a kind whose value follows from its parents alone (no choice of
// root or side made from its last value), its parents likewise.
static int evaluates_from_parents_alone(const FigureObject *object) {
    if (object->evaluated) return 1;
    if (object->alias) return 0;
    switch (object->kind) {
    case KIND_POINT_FREE: return 1;
    case KIND_POINT_BUILT:
        return static_cast<const BuiltPointData *>(get_object_payload(const_cast<FigureObject *>(object)))
                   ->build_code == BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS;
    case KIND_LINE_BY_TWO_POINTS:
    case KIND_LINE_RAY_BY_TWO_POINTS:
    case KIND_LINE_SEGMENT_BY_TWO_POINTS: return 1;
    case KIND_LINE_BUILT: {
        const int code =
            static_cast<const BuiltLineData *>(get_object_payload(const_cast<FigureObject *>(object)))->build_code;
        return code == BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT ||
               code == BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT;
    }
    default: return 0;
    }
}

// A new built line is evaluated at once, but not while a whole figure is read
// into its list (it has a block run then): the read leaves every object to be
// evaluated again, so the values are thrown away. Skipped only where that
// evaluation has no other effect: no trace, action or calculator alive to react
// to it, and the line and the ancestors it would evaluate (a short way up)
// giving the same values whenever they are evaluated.
static int needs_evaluation_now(const ObjectList *list, const FigureObject *line) {
    if (!list->block_run || count_live_traces() > 0 || count_live_objects_of_kind(KIND_ACTION) > 0 ||
        count_live_objects_of_kind(KIND_CALCULATOR) > 0)
        return 1;
    enum { LOOK_UP = 8 };
    const FigureObject *pending[LOOK_UP];
    int count = 0, looked = 0;
    pending[count++] = line;
    while (count > 0) {
        const FigureObject *object = pending[--count];
        if (!object || ++looked > LOOK_UP || !evaluates_from_parents_alone(object)) return 1;
        if (object->evaluated) continue;
        for (int i = 0; i < object->parent_count; ++i) {
            if (count == LOOK_UP) return 1;
            pending[count++] = object->parents[i];
        }
    }
    return 0;
}

FigureObject *create_built_line(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_line_parents(parents, count, KIND_LINE_BUILT, build_code))
        return nullptr;
    int order_mode = build_code_order_mode(build_code);
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_LINE_BUILT, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    // The parallel to a line through a point on it is the line itself.
    if (build_code == BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT &&
        is_incident_by_construction(parents[1], parents[0]))
        return parents[0];
    FigureObject *line = create_builder_object(list, KIND_LINE_BUILT, parents, count);
    if (!line) return nullptr;
    if (store_line_build_code(line, build_code) != 1 || init_built_line_type(line) != 1) {
        discard_builder_object(list, line);
        return nullptr;
    }
    if (needs_evaluation_now(list, line)) evaluate_object(line);
    if (init_smart_line(line) != 1) {
        discard_builder_object(list, line);
        return nullptr;
    }
    return line;
}

FigureObject *get_parallel_line_coincidence(FigureObject *line) {
    if (!line || line->kind != KIND_LINE_BUILT || line->parent_count != 2 || !line->parents ||
        !line->parents[0] || !line->parents[1])
        return nullptr;
    ObjectKindParameters parameters;
    if (!read_object_kind_parameters(line, &parameters) ||
        parameters.build_code != BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT)
        return nullptr;
    FigureObject *carrier = line->parents[0];
    return carrier != line && is_incident_by_construction(line->parents[1], carrier) ? carrier : nullptr;
}

FigureObject *create_perpendicular_line(ObjectList *list, FigureObject *line, FigureObject *point) {
    FigureObject *parents[2] = {line, point};
    return create_built_line(list, BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT, parents, 2);
}

FigureObject *create_parallel_line(ObjectList *list, FigureObject *line, FigureObject *point) {
    FigureObject *parents[2] = {line, point};
    return create_built_line(list, BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT, parents, 2);
}

FigureObject *create_perpendicular_bisector(ObjectList *list, FigureObject *a, FigureObject *b) {
    FigureObject *parents[2] = {a, b};
    return create_built_line(list, BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_TWO_POINTS, parents, 2);
}

FigureObject *create_segment_perpendicular_bisector(ObjectList *list, FigureObject *segment) {
    return create_built_line(list, BUILD_LINE_BUILT_PERPENDICULAR_BISECTOR_OF_A_SEGMENT, &segment, 1);
}

FigureObject *create_angle_bisector(ObjectList *list, FigureObject *a, FigureObject *vertex, FigureObject *c) {
    FigureObject *parents[3] = {a, vertex, c};
    return create_built_line(list, BUILD_LINE_BUILT_ANGLE_BISECTOR, parents, 3);
}
