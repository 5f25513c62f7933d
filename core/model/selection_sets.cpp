// The selection set and the layer draw order (see selection_sets.h): for now
// the parts the object state relies on when objects join or leave a figure.
#include "core/model/selection_sets.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_graph.h"

int clear_selection_set(Figure *figure) {
    if (!figure) return 0;
    release_block(figure->selection.objects);
    figure->selection.objects = nullptr;
    figure->selection.count = 0;
    return 1;
}

int remove_from_selection_set(Figure *figure, FigureObject *object) {
    if (!figure || !object) return 0;
    int before = figure->selection.count;
    remove_from_object_array(&figure->selection.count, &figure->selection.objects, object);
    return figure->selection.count != before ? 1 : 0;
}

int clear_layer_draw_order(LayerDrawOrder *order) {
    if (!order) return 0;
    for (int i = 0; i < order->layer_count; ++i)
        if (order->rows) release_block(order->rows[i]);
    release_block(order->rows);
    release_block(order->counts);
    zero_block(sizeof *order, order);
    return 1;
}

int invalidate_layer_draw_order(Figure *figure) {
    if (!figure) return 0;
    figure->draw_order.valid = 0;
    return 1;
}
