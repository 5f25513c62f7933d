// The common pattern of the builders (see builders.h): argument checks, the
// search for an equivalent construction, creation with the kind's payload
// size, and the discarding of an object a builder could not complete.
#include "core/model/builders.h"

#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_record.h"

int get_builder_payload_size(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row ? row->payload_size : 0;
}

int has_builder_arguments(ObjectList *list, FigureObject *const *parents, int count) {
    if (!list || count < 0 || (count > 0 && !parents)) return 0;
    for (int i = 0; i < count; ++i)
        if (!parents[i]) return 0;
    return 1;
}

int find_builder_equivalent(FigureObject *const *parents, int count, int kind, int build_code,
                            const EquivalenceKey *key, int order_mode, FigureObject **out_object) {
    return find_equivalent_object(count, parents, kind, build_code, key, order_mode, out_object);
}

FigureObject *create_builder_object(ObjectList *list, int kind, FigureObject *const *parents, int count) {
    int payload = get_builder_payload_size(kind);
    if (!list || payload <= 0) return nullptr;
    return create_figure_object(list, kind, sizeof(FigureObject) + static_cast<size_t>(payload), count, parents);
}

void discard_builder_object(ObjectList *list, FigureObject *object) {
    if (list && object) delete_object_cascade(list, &object, nullptr, nullptr);
}

FigureObject *get_construction_coincidence(FigureObject *object) {
    FigureObject *same = get_point_image_coincidence(object);
    if (!same) same = get_vertex_point_coincidence(object);
    if (!same) same = get_parallel_line_coincidence(object);
    if (!same) same = get_edge_segment_coincidence(object, nullptr, nullptr, nullptr, 0);
    return same;
}
