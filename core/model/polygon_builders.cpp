// Builders of polygons and regular polygons (see builders.h), with the worker
// of the transformed polygons, which are evaluated at once.
#include "core/model/builders.h"

#include "core/geometry/polygons.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

FigureObject *create_polygon(ObjectList *list, FigureObject *const *points, int count) {
    // The search uses PARENTS_SAME_ORDER, so the same points in a different order do not find this
    // polygon. Vertex storage is sized after creation, and a failure discards the polygon.
    if (count < 1 || !has_builder_arguments(list, points, count) ||
        !check_polygon_parents(points, count, KIND_POLYGON_BY_N_POINTS, 0))
        return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(points, count, KIND_POLYGON_BY_N_POINTS, 0, nullptr, PARENTS_SAME_ORDER,
                                         &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *polygon = create_builder_object(list, KIND_POLYGON_BY_N_POINTS, points, count);
    if (polygon && size_polygon_vertices(polygon) != 1) {
        discard_builder_object(list, polygon);
        return nullptr;
    }
    return polygon;
}

FigureObject *create_regular_polygon(ObjectList *list, FigureObject *centre, FigureObject *first_vertex, int count,
                                     int step) {
    FigureObject *parents[2] = {centre, first_vertex};
    // The count runs from 3 to REGULAR_POLYGON_MAX_VERTICES and the step from 1 to count - 1.
    // Example: count 6 allows steps 1 to 5.
    if (count < 3 || count > REGULAR_POLYGON_MAX_VERTICES || step < 1 || step >= count ||
        !has_builder_arguments(list, parents, 2) ||
        !check_polygon_parents(parents, 2, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, 0))
        return nullptr;
    EquivalenceKey key = {};
    // The key holds the count and step, so a pentagon and a hexagon on the same centre and first
    // vertex are different objects.
    key.vertex_count = count;
    key.step = step;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, 2, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, 0, &key,
                                         PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *polygon = create_builder_object(list, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT, parents, 2);
    // The shape is stored before the vertex storage is sized, and a failure in either step
    // discards the polygon.
    if (polygon && (store_regular_polygon_shape(polygon, count, step) != 1 || size_polygon_vertices(polygon) != 1)) {
        discard_builder_object(list, polygon);
        return nullptr;
    }
    return polygon;
}

FigureObject *create_built_polygon(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_polygon_parents(parents, count, KIND_POLYGON_BUILT, build_code))
        return nullptr;
    // The parent order rule depends on the build code rather than being fixed, as it is for the
    // other polygon builders.
    int order_mode = build_code_order_mode(build_code);
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_POLYGON_BUILT, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *polygon = create_builder_object(list, KIND_POLYGON_BUILT, parents, count);
    if (!polygon) return nullptr;
    if (store_polygon_build_code(polygon, build_code) != 1) {
        discard_builder_object(list, polygon);
        return nullptr;
    }
    // Evaluation runs only once the build code is stored.
    evaluate_object(polygon);
    return polygon;
}
