// Builders of loci (see builders.h): the locus of a point driven by a point on
// an object, and the worker of the transformed loci.
#include "core/model/builders.h"

#include "core/geometry/loci.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// The traced object and the driver are matched in that order (PARENTS_SAME_ORDER), so the same two
// objects swapped are looked up as a different locus. An equal locus already in the list is
// returned instead of a new one, and a negative search result gives null.
FigureObject *create_locus(ObjectList *list, FigureObject *traced, FigureObject *driver) {
    FigureObject *parents[2] = {traced, driver};
    if (!has_builder_arguments(list, parents, 2) || !check_locus_parents(parents, 2, KIND_LOCUS, 0)) return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, 2, KIND_LOCUS, 0, nullptr, PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    return create_builder_object(list, KIND_LOCUS, parents, 2);
}

FigureObject *create_built_locus(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_locus_parents(parents, count, KIND_LOCUS_BUILT, build_code))
        return nullptr;
    // The build code decides whether the parents must match in order or in any order when an equal
    // built locus is searched for.
    int order_mode = build_code_order_mode(build_code);
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_LOCUS_BUILT, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *locus = create_builder_object(list, KIND_LOCUS_BUILT, parents, count);
    // When creation itself fails, locus is null and is returned as is. When only storing the build
    // code fails, the new object is discarded so no locus without its code stays in the list.
    if (locus && store_locus_build_code(locus, build_code) != 1) {
        discard_builder_object(list, locus);
        return nullptr;
    }
    return locus;
}
