// Builders of vectors and angle marks (see builders.h), with the workers of
// the transformed vectors and marks. Every new vector's carrier is a segment.
#include "core/model/builders.h"

#include "core/geometry/angle_marks.h"
#include "core/geometry/lines.h"
#include "core/geometry/vectors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// The parent check has passed: search, then create with a segment carrier
// and the build code when there is one.
static FigureObject *build_vector(ObjectList *list, int kind, int build_code, FigureObject *const *parents, int count,
                                  int order_mode) {
    FigureObject *found = nullptr;
    // Looks for an existing object of this kind, build code and parents under the given order
    // mode. A negative result is an error, and EQUIVALENT_FOUND returns the object already there
    // instead of making a duplicate.
    int search = find_builder_equivalent(parents, count, kind, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    // A new object is made only when no equivalent was found, with the parents in the order given.
    FigureObject *vector = create_builder_object(list, kind, parents, count);
    if (!vector) return nullptr;
    // Both stores must return 1. The build code is stored only when it is nonzero, so the
    // two-point vector and the sum, which pass 0, get only the segment line type. On any failure
    // the new object is discarded, so the list never keeps a vector without its carrier.
    if (store_line_type(vector, LINE_TYPE_SEGMENT) != 1 ||
        (build_code && store_vector_build_code(vector, build_code) != 1)) {
        discard_builder_object(list, vector);
        return nullptr;
    }
    return vector;
}

FigureObject *create_vector_by_two_points(ObjectList *list, FigureObject *start, FigureObject *end) {
    FigureObject *parents[2] = {start, end};
    // The argument check runs before the parent check for this kind. If either fails, null is
    // returned before any search.
    if (!has_builder_arguments(list, parents, 2) ||
        !check_vector_parents(parents, 2, KIND_LINE_VECTOR_BY_TWO_POINTS, 0))
        return nullptr;
    // Start and end differ in role, so the search keeps the parents in the order given.
    return build_vector(list, KIND_LINE_VECTOR_BY_TWO_POINTS, 0, parents, 2, PARENTS_SAME_ORDER);
}

FigureObject *create_vector_sum(ObjectList *list, FigureObject *origin, FigureObject *u, FigureObject *v) {
    FigureObject *parents[3] = {origin, u, v};
    if (!has_builder_arguments(list, parents, 3) ||
        !check_vector_parents(parents, 3, KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0))
        return nullptr;
    // Here the search is given PARENTS_ANY_ORDER, where the two-point vector uses
    // PARENTS_SAME_ORDER.
    return build_vector(list, KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, parents, 3, PARENTS_ANY_ORDER);
}

FigureObject *create_built_vector(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    // A count of 0 or less is refused, so no built vector is made without parents.
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_vector_parents(parents, count, KIND_LINE_VECTOR_BUILT, build_code))
        return nullptr;
    // The build code picks the order mode the equivalence search uses.
    int order_mode = build_code_order_mode(build_code);
    return build_vector(list, KIND_LINE_VECTOR_BUILT, build_code, parents, count, order_mode);
}

FigureObject *create_angle_mark(ObjectList *list, FigureObject *a, FigureObject *vertex, FigureObject *c) {
    FigureObject *parents[3] = {a, vertex, c};
    if (!has_builder_arguments(list, parents, 3) ||
        !check_anglemark_parents(parents, 3, KIND_ANGLEMARK_BY_THREE_POINTS, 0))
        return nullptr;
    FigureObject *found = nullptr;
    // The vertex sits between the two points, so the search keeps the given order.
    int search =
        find_builder_equivalent(parents, 3, KIND_ANGLEMARK_BY_THREE_POINTS, 0, nullptr, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *mark = create_builder_object(list, KIND_ANGLEMARK_BY_THREE_POINTS, parents, 3);
    if (!mark) return nullptr;
    // A new mark gets the default size and is held to at most 180 degrees. If either store fails,
    // the mark is discarded.
    if (store_anglemark_size(ANGLE_MARK_DEFAULT_SIZE, mark) != 1 || store_anglemark_at_most_180(mark, 1) != 1) {
        discard_builder_object(list, mark);
        return nullptr;
    }
    return mark;
}

FigureObject *create_built_angle_mark(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_anglemark_parents(parents, count, KIND_ANGLEMARK_BUILT, build_code))
        return nullptr;
    FigureObject *found = nullptr;
    int search =
        find_builder_equivalent(parents, count, KIND_ANGLEMARK_BUILT, build_code, nullptr,
                                build_code_order_mode(build_code), &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *mark = create_builder_object(list, KIND_ANGLEMARK_BUILT, parents, count);
    // Unlike build_vector, the build code is stored even when it is 0. A null mark skips this and
    // is returned as null.
    if (mark && store_anglemark_build_code(mark, build_code) != 1) {
        discard_builder_object(list, mark);
        return nullptr;
    }
    return mark;
}
