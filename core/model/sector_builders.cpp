// Builders of circle sectors (see builders.h): by a circle and two points, by a
// circle, a point and an angle, and the worker of the transformed sectors.
#include "core/model/builders.h"

#include "core/geometry/circle_sectors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// Shared path of the two fixed-parent builders: validates the three parents for the kind, then
// either returns an equivalent object already in the figure or creates a new one; a negative
// search result yields null.
static FigureObject *build_sector(ObjectList *list, int kind, FigureObject *const *parents, int order_mode) {
    if (!has_builder_arguments(list, parents, 3) || !check_circlesector_parents(parents, 3, kind, 0)) return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, 3, kind, 0, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    return create_builder_object(list, kind, parents, 3);
}

FigureObject *create_circle_sector_by_two_points(ObjectList *list, FigureObject *circle, FigureObject *a,
                                                 FigureObject *b) {
    FigureObject *parents[3] = {circle, a, b};
    // Passes PARENTS_SAME_ORDER to the equivalence search; the point-and-number builder below
    // passes PARENTS_ANY_ORDER instead.
    return build_sector(list, KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, parents, PARENTS_SAME_ORDER);
}

FigureObject *create_circle_sector_by_point_and_number(ObjectList *list, FigureObject *circle, FigureObject *a,
                                                       FigureObject *angle) {
    FigureObject *parents[3] = {circle, a, angle};
    return build_sector(list, KIND_CIRCLESECTOR_BY_A_CIRCLE_A_POINT_AND_A_NUMBER, parents, PARENTS_ANY_ORDER);
}

FigureObject *create_built_circle_sector(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    // A zero or negative parent count is refused here, alongside the argument and parent checks.
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_circlesector_parents(parents, count, KIND_CIRCLESECTOR_BUILT, build_code))
        return nullptr;
    FigureObject *found = nullptr;
    // The build code both takes part in the equivalence search and picks its order mode, so
    // sectors differing only in code stay distinct.
    int search = find_builder_equivalent(parents, count, KIND_CIRCLESECTOR_BUILT, build_code, nullptr,
                                         build_code_order_mode(build_code), &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *sector = create_builder_object(list, KIND_CIRCLESECTOR_BUILT, parents, count);
    // A sector whose build code cannot be stored is discarded and null returned, so no built
    // sector remains without its code.
    if (sector && store_circlesector_build_code(sector, build_code) != 1) {
        discard_builder_object(list, sector);
        return nullptr;
    }
    return sector;
}
