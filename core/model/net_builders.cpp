// Builders of nets and 3D models (see builders.h). Nets and free models have
// no parents, so each call makes a new object; an attached model is found
// again among its carrier's dependants.
#include "core/model/builders.h"

#include "core/geometry/model3_objects.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

FigureObject *create_net(ObjectList *list) { return create_builder_object(list, KIND_NET_FREE, nullptr, 0); }

FigureObject *create_free_model3(ObjectList *list) {
    return create_builder_object(list, KIND_MODEL3_FREE, nullptr, 0);
}

FigureObject *create_attached_model3(ObjectList *list, FigureObject *carrier) {
    if (!has_builder_arguments(list, &carrier, 1) || !check_model3_carrier(carrier)) return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(&carrier, 1, KIND_MODEL3_ATTACHED, 0, nullptr,
                                         PARENTS_SAME_ORDER, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    return create_builder_object(list, KIND_MODEL3_ATTACHED, &carrier, 1);
}
