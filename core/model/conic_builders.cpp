// Builders of conics (see builders.h), with the worker of the transformed
// conics. Every new conic gets its record at once; a conic without one is
// never left in the list.
#include "core/model/builders.h"

#include "core/geometry/conic_objects.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// Creation and payload of a conic whose search found nothing.
static FigureObject *create_conic_object(ObjectList *list, int kind, int build_code,
                                         FigureObject *const *parents, int count) {
    // The object joins the list before its payload exists; every later failure must take it out
    // again.
    FigureObject *conic = create_builder_object(list, kind, parents, count);
    if (!conic) return nullptr;
    // A build code of 0 skips the store, so only built conics record one, while every conic gets a
    // record. The || stops at the first failure: a conic whose code could not be stored never has
    // its record allocated.
    if ((build_code && store_conic_build_code(conic, build_code) != 1) || alloc_conic_record(conic) != 1) {
        discard_builder_object(list, conic);
        return nullptr;
    }
    return conic;
}

// A conic of a kind without build code: check, search in order, creation.
static FigureObject *build_conic(ObjectList *list, int kind, FigureObject *const *parents, int count) {
    // Build code 0 tells the parent check that the kind alone decides which parents fit.
    if (!has_builder_arguments(list, parents, count) || !check_conic_parents(parents, count, kind, 0))
        return nullptr;
    FigureObject *found = nullptr;
    // A negative search result is a failure, giving null; an equivalent conic with the same
    // parents in the same order is returned instead of a new one.
    int search = find_builder_equivalent(parents, count, kind, 0, nullptr, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    // Passing build code 0 makes create_conic_object allocate only the record.
    return create_conic_object(list, kind, 0, parents, count);
}

FigureObject *create_conic_by_five_points(ObjectList *list, FigureObject *p1, FigureObject *p2, FigureObject *p3,
                                          FigureObject *p4, FigureObject *p5) {
    // The five points become the parents in argument order, which is the order the search matches
    // against.
    FigureObject *parents[5] = {p1, p2, p3, p4, p5};
    return build_conic(list, KIND_CONIC_BY_FIVE_POINTS, parents, 5);
}

FigureObject *create_ellipse_by_foci(ObjectList *list, FigureObject *f1, FigureObject *f2, FigureObject *point) {
    FigureObject *parents[3] = {f1, f2, point};
    return build_conic(list, KIND_CONIC_ELLIPSIS_FFP, parents, 3);
}

FigureObject *create_hyperbola_by_foci(ObjectList *list, FigureObject *f1, FigureObject *f2, FigureObject *point) {
    FigureObject *parents[3] = {f1, f2, point};
    return build_conic(list, KIND_CONIC_HYPERBOLA_FFP, parents, 3);
}

FigureObject *create_parabola_by_focus_and_vertex(ObjectList *list, FigureObject *focus, FigureObject *vertex) {
    FigureObject *parents[2] = {focus, vertex};
    return build_conic(list, KIND_CONIC_PARABOLA_FP, parents, 2);
}

FigureObject *create_built_conic(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    // At least one parent is required, and the parents are checked against the build code as well
    // as the kind.
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_conic_parents(parents, count, KIND_CONIC_BUILT, build_code))
        return nullptr;
    // The build code, not a fixed mode, decides how parent order counts in the search.
    int order_mode = build_code_order_mode(build_code);
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_CONIC_BUILT, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    // Here the build code is non-zero, so the conic stores it before its record is allocated.
    return create_conic_object(list, KIND_CONIC_BUILT, build_code, parents, count);
}
