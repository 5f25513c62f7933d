// The selection set and the layer draw order (see selection_sets.h). The order
// is built lazily and handed out as copies, so that the renderer and the pick
// service never hold rows the next rebuild frees.
#include "core/model/selection_sets.h"

#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/model/text_editing.h"

#include <stdlib.h>

// ---------------------------------------------------------------------------
// Draw order.

int get_draw_class(const FigureObject *object) {
    if (!object) return -1;
    const KindRow *row = get_kind_row(object->kind);
    return row ? row->traits.draw_class : DRAW_CLASS_ORDINARY;
}

int compare_draw_order(const void *a, const void *b) {
    const FigureObject *x = *static_cast<FigureObject *const *>(a);
    const FigureObject *y = *static_cast<FigureObject *const *>(b);
    const ObjectRuntimeState *rx = x ? x->runtime : nullptr;
    const ObjectRuntimeState *ry = y ? y->runtime : nullptr;
    if (!rx || !ry) return rx ? 1 : (ry ? -1 : 0);
    if (rx->draw_class != ry->draw_class) return rx->draw_class < ry->draw_class ? -1 : 1;
    if (rx->draw_position != ry->draw_position) return rx->draw_position < ry->draw_position ? -1 : 1;
    return 0;
}

FigureObject *get_draw_anchor(const FigureObject *object) {
    if (!object) return nullptr;
    if (object->owner_container) return object->owner_container;
    if ((object->kind == KIND_MEDIA_ATTACHED || object->kind == KIND_MODEL3_ATTACHED) &&
        object->parent_count == 1 && object->parents && object->parents[0])
        return object->parents[0]->owner_container;
    return nullptr;
}

// Stored documents list every token before its container, so list order
// alone would draw the tokens under the box, where an opaque fill hides them.
// A member (and what is attached to it) that comes before its container in
// the row, within one draw class, moves to just after the container, members
// keeping their order; the rest of the row keeps its order. Rows without such
// members are left alone. 0 when memory runs out, the row then unchanged.
static int raise_members_above_containers(FigureObject **row, int n) {
    int riders = 0;
    for (int j = 0; j < n && !riders; ++j) riders = get_draw_anchor(row[j]) != nullptr;
    if (!riders) return 1;
    // rank_to_index maps a rank in the list (draw_position) to the row index.
    int *scratch = static_cast<int *>(allocate_block(sizeof(int) * (size_t)n * 6));
    if (!scratch) return 0;
    int *rank_to_index = scratch, *first = scratch + n, *last = scratch + 2 * n, *next = scratch + 3 * n,
        *state = scratch + 4 * n, *out = scratch + 5 * n;
    FigureObject **sorted = static_cast<FigureObject **>(allocate_copy(row, sizeof *row * (size_t)n));
    if (!sorted) {
        release_block(scratch);
        return 0;
    }
    for (int j = 0; j < n; ++j) rank_to_index[j] = -1;
    for (int j = 0; j < n; ++j) {
        int rank = row[j]->runtime->draw_position;
        if (rank >= 0 && rank < n) rank_to_index[rank] = j;
        first[j] = last[j] = next[j] = -1;
        state[j] = 0;  // 0 waiting, 1 hung on its container, 2 placed
    }
    int placed = 0;
    for (int j = 0; j < n; ++j) {
        if (state[j] != 0) continue;
        const FigureObject *anchor = get_draw_anchor(row[j]);
        int a = -1;
        if (anchor && anchor->runtime) {
            int rank = anchor->runtime->draw_position;
            if (rank >= 0 && rank < n && rank_to_index[rank] >= 0 && row[rank_to_index[rank]] == anchor)
                a = rank_to_index[rank];
        }
        if (a >= 0 && a != j && state[a] != 2 && row[a]->runtime->draw_class == row[j]->runtime->draw_class) {
            // The container is still to come: the member waits for it.
            state[j] = 1;
            if (last[a] < 0) first[a] = j;
            else next[last[a]] = j;
            last[a] = j;
            continue;
        }
        // Place j, then what waits on it, depth first. The stack lives in
        // the tail of out: it holds distinct unplaced entries, so it never
        // meets the placed head.
        int top = n;
        out[--top] = j;
        while (top < n) {
            int k = out[top++];
            if (state[k] == 2) continue;
            state[k] = 2;
            int pushed = 0;
            for (int m = first[k]; m >= 0; m = next[m]) ++pushed;
            int at = top - pushed;
            for (int m = first[k]; m >= 0; m = next[m]) out[at++] = m;
            top -= pushed;
            out[placed++] = k;
        }
    }
    // Members of containers that hold each other (which membership refuses)
    // would wait for ever: they go last rather than vanish.
    for (int j = 0; j < n; ++j)
        if (state[j] != 2 && placed < n) out[placed++] = j;
    for (int j = 0; j < n; ++j) row[j] = sorted[out[j]];
    release_block(sorted);
    release_block(scratch);
    return 1;
}

// The figure that owns the object, through its list.
static Figure *owning_figure(const FigureObject *object) {
    return object->owner ? object->owner->owner : nullptr;
}

int sort_layer_draw_order(LayerDrawOrder *order) {
    if (!order) return 0;
    if (order->layer_count > 0 && !order->counts) return 0;
    // The keys live in the objects, and an object on two layers is in two
    // rows: each row is keyed and sorted before the next one is keyed.
    for (int i = 0; i < order->layer_count; ++i) {
        int n = order->counts[i];
        if (n <= 0) continue;
        FigureObject **row = order->rows ? order->rows[i] : nullptr;
        if (!row) return 0;
        int in_order = 1;
        for (int j = 0; j < n; ++j) {
            FigureObject *object = row[j];
            if (!object) return 0;
            // An object that missed its runtime state when it joined the
            // figure gets it now rather than emptying the whole page.
            if (!object->runtime && !init_object_runtime(object, owning_figure(object))) return 0;
            object->runtime->draw_class = get_draw_class(object);
            object->runtime->draw_position = j;
            if (j > 0 && row[j - 1]->runtime->draw_class > object->runtime->draw_class) in_order = 0;
        }
        // Ties go by position, so a row whose classes already ascend is sorted;
        // most rows are, and the order is rebuilt on every preview a tool makes.
        if (n > 1 && !in_order) qsort(row, (size_t)n, sizeof *row, compare_draw_order);
        // Without the memory the tokens stay in list order: drawn, if under their box.
        if (n > 1) raise_members_above_containers(row, n);
    }
    return 1;
}

// Growth of a row when it is full: large steps keep reallocations rare.
static int row_growth(int length) {
    if (length < 128) return 64;
    if (length < 256) return 128;
    if (length < 512) return 256;
    return 512;
}

static int lies_on_layer(const FigureObject *object, int layer_id) {
    if (!object->layer_ids) return 0;
    for (int k = 0; k < object->layer_count; ++k)
        if (object->layer_ids[k] == layer_id) return 1;
    return 0;
}

// Collects the objects of one layer in object-list order into row i.
static int collect_layer_row(LayerDrawOrder *order, int i, const ObjectList *list, int layer_id) {
    int count = 0;
    int capacity = 0;
    FigureObject **row = nullptr;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (!lies_on_layer(object, layer_id)) continue;
        if (count == capacity) {
            int grown = capacity + row_growth(capacity);
            FigureObject **bigger =
                static_cast<FigureObject **>(reallocate_block(sizeof *row * (size_t)grown, row));
            if (!bigger) {
                release_block(row);
                return 0;
            }
            row = bigger;
            capacity = grown;
        }
        row[count++] = object;
    }
    order->rows[i] = row;
    order->counts[i] = count;
    return 1;
}

// The pick slots beside the rows, so that a pick reads the pick table in
// draw order without touching the objects.
static int note_pick_slots(LayerDrawOrder *order) {
    order->slots = static_cast<int **>(alloc_zeroed_block(sizeof(int *) * (size_t)order->layer_count));
    if (!order->slots) return 0;
    for (int i = 0; i < order->layer_count; ++i) {
        int n = order->counts[i];
        if (n <= 0 || !order->rows[i]) continue;
        order->slots[i] = static_cast<int *>(allocate_block(sizeof(int) * (size_t)n));
        if (!order->slots[i]) return 0;
        for (int j = 0; j < n; ++j) order->slots[i][j] = order->rows[i][j]->pick_slot;
    }
    return 1;
}

int build_layer_draw_order(Figure *figure) {
    if (!figure) return 0;
    LayerDrawOrder *order = &figure->draw_order;
    clear_layer_draw_order(order);
    if (!figure->objects) return 0;
    if (figure->layer_count > 0 && figure->layers && figure->objects->count > 0) {
        int n = figure->layer_count;
        order->counts = static_cast<int *>(alloc_zeroed_block(sizeof(int) * (size_t)n));
        order->rows = static_cast<FigureObject ***>(alloc_zeroed_block(sizeof(FigureObject **) * (size_t)n));
        order->layer_count = n;
        if (!order->counts || !order->rows) {
            clear_layer_draw_order(order);
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            if (!(figure->layers[i].flags & LAYER_DRAWABLE)) continue;
            if (!collect_layer_row(order, i, figure->objects, figure->layers[i].id)) {
                clear_layer_draw_order(order);
                return 0;
            }
        }
        if (!sort_layer_draw_order(order) || !note_pick_slots(order)) {
            clear_layer_draw_order(order);
            return 0;
        }
    }
    // Giving a late object its runtime state marks the order out of date;
    // the order just built already holds it.
    order->valid = 1;
    return 1;
}

int copy_layer_draw_order(LayerDrawOrder *target, const LayerDrawOrder *source) {
    if (!target || !source) return 0;
    if (target == source) return 1;
    clear_layer_draw_order(target);
    int n = source->layer_count;
    if (n > 0 && source->counts) {
        target->counts = static_cast<int *>(alloc_zeroed_block(sizeof(int) * (size_t)n));
        target->rows = static_cast<FigureObject ***>(alloc_zeroed_block(sizeof(FigureObject **) * (size_t)n));
        target->layer_count = n;
        if (!target->counts || !target->rows) {
            clear_layer_draw_order(target);
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            int count = source->counts[i];
            if (count <= 0 || !source->rows || !source->rows[i]) continue;
            target->rows[i] = static_cast<FigureObject **>(
                allocate_copy(source->rows[i], sizeof(FigureObject *) * (size_t)count));
            if (!target->rows[i]) {
                clear_layer_draw_order(target);
                return 0;
            }
            target->counts[i] = count;
        }
    }
    target->valid = source->valid;
    return 1;
}

int get_layer_draw_order(Figure *figure, LayerDrawOrder *out_order) {
    if (!out_order) return 0;
    if (!figure) {
        clear_layer_draw_order(out_order);
        return 0;
    }
    if (out_order == &figure->draw_order) return 0;
    if (!figure->draw_order.valid && !build_layer_draw_order(figure)) {
        clear_layer_draw_order(out_order);
        return 0;
    }
    return copy_layer_draw_order(out_order, &figure->draw_order);
}

int release_layer_draw_order(LayerDrawOrder *order) {
    clear_layer_draw_order(order);
    return 1;
}

int clear_layer_draw_order(LayerDrawOrder *order) {
    if (!order) return 0;
    for (int i = 0; i < order->layer_count; ++i) {
        if (order->rows) release_block(order->rows[i]);
        if (order->slots) release_block(order->slots[i]);
    }
    release_block(order->rows);
    release_block(order->slots);
    release_block(order->counts);
    zero_block(sizeof *order, order);
    return 1;
}

int invalidate_layer_draw_order(Figure *figure) {
    if (!figure) return 0;
    figure->draw_order.valid = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Selection set.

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

int append_selection_entry(FigureObject ***array_address, FigureObject *object, int *count,
                           int *capacity) {
    if (!array_address || !count || !capacity) return 0;
    if (*count >= *capacity) {
        int grown = *capacity + 16;
        FigureObject **bigger = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)grown, *array_address));
        if (!bigger) return 0;
        *array_address = bigger;
        *capacity = grown;
    }
    (*array_address)[(*count)++] = object;
    return 1;
}

// Hands a finished array to the figure's set.
static int adopt_selection(Figure *figure, FigureObject **array, int count) {
    if (count == 0) {
        release_block(array);
        array = nullptr;
    }
    figure->selection.objects = array;
    figure->selection.count = count;
    return 1;
}

int select_objects_by_filter(Figure *figure, SelectionFilter filter) {
    if (!figure) return 0;
    clear_selection_set(figure);
    if (!filter) return 0;
    // The flag filters need no walk when no object carries their flag.
    int counter = -1;
    if (filter == filter_selected_visible) counter = COUNT_SELECTED;
    else if (filter == filter_marked_objects) counter = COUNT_CHOSEN;
    else if (filter == filter_highlighted_objects) counter = COUNT_HIGHLIGHTED;
    if (counter >= 0 && figure->counters[counter] <= 0) return 1;
    if (!figure->objects) return 1;
    FigureObject **array = nullptr;
    int count = 0;
    int capacity = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (filter(figure, object) != 1) continue;
        if (!append_selection_entry(&array, object, &count, &capacity)) {
            release_block(array);
            return 0;
        }
    }
    return adopt_selection(figure, array, count);
}

int select_objects_by_id(Figure *figure, int count, const int *ids) {
    if (!figure) return 0;
    clear_selection_set(figure);
    if (!ids || count <= 0) return 0;
    FigureObject **array = nullptr;
    int taken = 0;
    int capacity = 0;
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0) continue;
        FigureObject *object = find_object_by_id(figure->objects, ids[i]);
        if (!object) continue;
        if (!append_selection_entry(&array, object, &taken, &capacity)) {
            release_block(array);
            return 0;
        }
    }
    return adopt_selection(figure, array, taken);
}

int select_object_with_parents(int n, Figure *figure) {
    if (!figure) return 0;
    FigureObject *object = nullptr;
    if (n >= 0 && n < figure->selection.count && figure->selection.objects)
        object = figure->selection.objects[n];
    clear_selection_set(figure);
    if (!object) return 0;
    FigureObject **array = nullptr;
    int count = 0;
    int capacity = 0;
    int ok = append_selection_entry(&array, object, &count, &capacity);
    for (int i = 0; ok && i < object->parent_count; ++i) {
        FigureObject *parent = object->parents ? object->parents[i] : nullptr;
        ok = parent && append_selection_entry(&array, parent, &count, &capacity);
    }
    if (!ok) {
        release_block(array);
        return 0;
    }
    return adopt_selection(figure, array, count);
}

// The outline pass first; only where it finds nothing, the interior pass.
// 0 when a pick fails.
static int pick_at_point(Figure *figure, const Point2D *point, int *out_count, FigureObject ***out_array) {
    PickRequest request = {};
    request.point = point;
    request.mode = PICK_MODE_OUTLINE;
    request.skip_tool_picks = 1;
    request.respect_hidden = 1;
    if (!pick_figure_objects(figure, &request, out_count, out_array)) return 0;
    if (*out_count > 0) return 1;
    request.mode = PICK_MODE_INTERIOR;
    return pick_figure_objects(figure, &request, out_count, out_array);
}

int select_objects_at_point(Figure *figure, int pixel_x, int pixel_y) {
    if (!figure) return 0;
    clear_selection_set(figure);
    Point2D point = {0, 0};
    if (!pixel_to_figure_coord(figure, &point.x, 'x', pixel_x) ||
        !pixel_to_figure_coord(figure, &point.y, 'y', pixel_y))
        return 0;
    int count = 0;
    FigureObject **array = nullptr;
    if (!pick_at_point(figure, &point, &count, &array)) return 0;
    int picked = count;
    for (int i = 0; i < picked; ++i) {
        if (!is_text_object(array[i])) continue;
        FigureObject *referenced = find_text_reference_at(figure, &point, array[i]);
        if (!referenced) continue;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)(count + 1), array));
        if (!grown) {
            release_block(array);
            return 0;
        }
        array = grown;
        array[count++] = referenced;
    }
    return adopt_selection(figure, array, count);
}

// ---------------------------------------------------------------------------
// Filters.

int filter_selected_visible(Figure *figure, FigureObject *object) {
    if (!object) return 0;
    if (!(object->flags & STATE_SELECTED)) return 0;
    if (object->flags & (STATE_HIDDEN | STATE_GHOST)) return 0;
    return object->kind != KIND_LINE_EDGE_OF_POLYGON ? 1 : 0;
}

int filter_media_objects(Figure *figure, FigureObject *object) {
    if (!object) return 0;
    int k = object->kind;
    return k == KIND_MACRO_INSTANCE_MEDIA || (k >= KIND_MEDIA_FREE && k <= KIND_MEDIA_BUILT) ||
           k == KIND_BUTTON_ICON;
}

int filter_model3_objects(Figure *figure, FigureObject *object) {
    if (!object) return 0;
    int k = object->kind;
    return k == KIND_MACRO_INSTANCE_MODEL3 || k == KIND_MODEL3_FREE || k == KIND_MODEL3_ATTACHED;
}

int filter_marked_objects(Figure *figure, FigureObject *object) {
    return object && (object->flags & STATE_CHOSEN) ? 1 : 0;
}

int filter_highlighted_objects(Figure *figure, FigureObject *object) {
    return object && (object->flags & STATE_HIGHLIGHTED) ? 1 : 0;
}
