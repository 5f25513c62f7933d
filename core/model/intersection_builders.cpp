// The builder of intersection points (see builders.h): the point is created
// first, so that the choice of its crossing can see the figure as it will be,
// and deleted again when no crossing can be assigned to it or a point
// already stands at the chosen one.
#include "core/model/builders.h"

#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

FigureObject *create_intersection_point(ObjectList *list, FigureObject *a, FigureObject *b, const Point2D *position) {
    FigureObject *parents[2] = {a, b};
    if (!has_builder_arguments(list, parents, 2) || !check_intersection_parents(a, b)) return nullptr;
    FigureObject *point = create_builder_object(list, KIND_POINT_INTERS, parents, 2);
    if (!point) return nullptr;
    evaluate_object(a);
    evaluate_object(b);
    FigureObject *existing = nullptr;
    if (choose_intersection_index(point, position, position ? &existing : nullptr) != 1) {
        discard_builder_object(list, point);
        return nullptr;
    }
    FigureObject *result = point;
    if (existing) {
        discard_builder_object(list, point);
        result = existing;
    } else {
        // A smart line through the new point may have measured it before
        // its index was chosen.
        invalidate_dependants(point);
    }
    // Smart lines through the point recompute their drawn stretch.
    invalidate_smart_line_extent(result);
    return result;
}

FigureObject *create_intersection_point_at_index(ObjectList *list, FigureObject *a, FigureObject *b, int index) {
    FigureObject *parents[2] = {a, b};
    if (!has_builder_arguments(list, parents, 2) || !check_intersection_parents(a, b)) return nullptr;
    if (index < 0 || index >= max_intersection_count(a, b)) return nullptr;
    // The pair's point of that index, when there is one, stands for it.
    for (int i = 0; i < a->dependant_count; ++i) {
        FigureObject *other = a->dependants[i];
        int other_index = -1;
        if (is_intersection_of(other, a, b) && read_intersection_index(other, &other_index) && other_index == index)
            return other;
    }
    FigureObject *point = create_builder_object(list, KIND_POINT_INTERS, parents, 2);
    if (!point) return nullptr;
    store_intersection_index(point, index);
    invalidate_smart_line_extent(point);
    return point;
}
