// The figure's layer table (see figure_layers.h). Every change of the table
// makes the figure's layer draw order out of date.
#include "core/model/figure_layers.h"

#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/model/figure.h"
#include "core/graph/graph_walk.h"
#include "core/model/object_accessors.h"
#include "core/model/selection_sets.h"

// Scans linearly and stops at the first match, so a later entry with the same id is never found. A
// null entries array counts as absent, whatever count says.
int find_layer_index(int count, const LayerEntry *entries, int layer_id, int *out_index) {
    if (out_index) *out_index = 0;
    if (!entries) return 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i].id == layer_id) {
            if (out_index) *out_index = i;
            return 1;
        }
    }
    return 0;
}

int set_layer_flags(int layer_id, Figure *figure, int flags) {
    if (!figure) return 0;
    // The draw order is marked stale before anything else, so it is out of date even when the
    // append below fails for lack of memory.
    figure->draw_order.valid = 0;
    int index = 0;
    if (find_layer_index(figure->layer_count, figure->layers, layer_id, &index)) {
        LayerEntry *entry = &figure->layers[index];
        // Example: old flags ACTIVE|DRAWABLE with new flags PICKABLE give PICKABLE|ACTIVE. The
        // active bit can be added here but never removed; activate_layer is the only place that
        // clears it.
        entry->flags = flags | (entry->flags & LAYER_ACTIVE);
        return 1;
    }
    // When the table is full it grows by exactly one entry, so n appends without an earlier
    // reserve_figure_layers reallocate n times.
    if (figure->layer_count >= figure->layer_room && !reserve_figure_layers(figure, figure->layer_count + 1))
        return 0;
    // The flags are stored as given. An appended entry can therefore carry the active bit next to
    // an existing active entry, and get_active_layer then reports the earlier one.
    figure->layers[figure->layer_count].id = layer_id;
    figure->layers[figure->layer_count].flags = flags;
    ++figure->layer_count;
    return 1;
}

int reserve_figure_layers(Figure *figure, int count) {
    if (!figure) return 0;
    // The table never shrinks. A count of zero or less with no array succeeds without allocating.
    if (count <= figure->layer_room && (figure->layers || count <= 0)) return 1;
    LayerEntry *grown = static_cast<LayerEntry *>(reallocate_block(sizeof(LayerEntry) * (size_t)count, figure->layers));
    // On failure the figure keeps its old array and room unchanged.
    if (!grown) return 0;
    figure->layers = grown;
    figure->layer_room = count;
    return 1;
}

int empty_figure_layers(Figure *figure) {
    if (!figure) return 0;
    invalidate_layer_draw_order(figure);
    // Only the count drops; the array and room stay, so later set_layer_flags calls reuse them
    // without allocating.
    figure->layer_count = 0;
    return 1;
}

int get_active_layer(Figure *figure, int *out_id) {
    // *out_id is zeroed before the checks, so the caller reads 0 on every failure path.
    if (out_id) *out_id = 0;
    if (!figure || !out_id) return 0;
    for (int i = 0; i < figure->layer_count; ++i) {
        if (figure->layers[i].flags & LAYER_ACTIVE) {
            *out_id = figure->layers[i].id;
            return 1;
        }
    }
    return 0;
}

int activate_layer(Figure *figure, int layer_id, int *out_changed) {
    if (out_changed) *out_changed = 0;
    if (!figure) return 0;
    // Marked stale even when the id turns out to be absent and the call returns 0.
    figure->draw_order.valid = 0;
    int index = 0;
    if (!find_layer_index(figure->layer_count, figure->layers, layer_id, &index)) return 0;
    int active_id = 0;
    // Only the first active entry in table order loses its bit. When it is the requested layer,
    // its bit is cleared and then set again below.
    int had_active = get_active_layer(figure, &active_id);
    if (had_active) {
        int active_index = 0;
        find_layer_index(figure->layer_count, figure->layers, active_id, &active_index);
        figure->layers[active_index].flags &= ~LAYER_ACTIVE;
    }
    figure->layers[index].flags |= LAYER_ACTIVE;
    // Example: layer 3 active and 3 requested gives 0; no layer active, or layer 5 active, gives
    // 1.
    if (out_changed) *out_changed = (had_active && active_id == layer_id) ? 0 : 1;
    return 1;
}

static int lies_on_layer_with(Figure *figure, const FigureObject *object, int flag) {
    // An object without an id list lies on no layer. The object's ids are matched only against
    // table entries that carry the flag, at a cost of table entries times object ids.
    if (!figure || !object || !object->layer_ids) return 0;
    for (int i = 0; i < figure->layer_count; ++i) {
        if (!(figure->layers[i].flags & flag)) continue;
        for (int j = 0; j < object->layer_count; ++j)
            if (object->layer_ids[j] == figure->layers[i].id) return 1;
    }
    return 0;
}

int is_object_in_drawable_layer(Figure *figure, const FigureObject *object) {
    return lies_on_layer_with(figure, object, LAYER_DRAWABLE);
}

int is_object_in_pickable_layer(Figure *figure, const FigureObject *object) {
    return lies_on_layer_with(figure, object, LAYER_PICKABLE);
}

// The state shared by every callback of one walk. changed is set once any object moved, and failed
// once an allocation failed.
struct LayerMove {
    int layer_id;
    int changed;
    int failed;
};

// Reuses the object's id array when it has one, so that a move never fails
// half way for an object that lies on some layer already.
static int move_to_single_layer(FigureObject *object, int depth, void *user_data) {
    LayerMove *move = static_cast<LayerMove *>(user_data);
    // An object already alone on the target layer is left as it is, and its pick entry is not
    // marked stale.
    if (object->layer_count == 1 && object->layer_ids && object->layer_ids[0] == move->layer_id) return 1;
    // A new one-int array is allocated only when the object has no ids. Otherwise the first slot
    // of the existing array is overwritten and the count cut to 1.
    if (object->layer_count < 1 || !object->layer_ids) {
        int *ids = static_cast<int *>(allocate_block(sizeof(int)));
        if (!ids) {
            // failed is recorded so that set_dependants_layer answers -1, whatever the walk itself
            // returns.
            move->failed = 1;
            return 0;
        }
        // The old array is released only once the new one exists, so on failure the object keeps
        // its layers.
        release_block(object->layer_ids);
        object->layer_ids = ids;
    }
    object->layer_ids[0] = move->layer_id;
    object->layer_count = 1;
    mark_pick_entry_stale(object);
    move->changed = 1;
    return 1;
}

int set_dependants_layer(int layer_id, FigureObject *object, Figure *figure) {
    if (!object) return 0;
    LayerMove move = {layer_id, 0, 0};
    const int walked = walk_object_graph(move_to_single_layer, &move, figure, object, WALK_DEPENDANTS);
    // The rows of the draw order hold the objects by layer.
    if (move.changed && figure) invalidate_layer_draw_order(figure);
    // A walk result other than 1 also counts as failure, even when some objects moved.
    if (move.failed || walked != 1) return -1;
    return move.changed;
}

// ---------------------------------------------------------------------------
// Container tokens.

// The containers on the layer (of the first container_count containers), in
// a set; 0 when memory runs out.
static int collect_layer_containers(Figure *figure, int layer_id, PointerSet *out) {
    // seen counts containers, so the scan stops after container_count of them instead of running
    // to the list's end.
    int seen = 0;
    for (FigureObject *container = figure->objects->first; container && seen < figure->container_count;
         container = container->next) {
        if (!is_container_object(container)) continue;
        ++seen;
        // A failed insert returns 0 and makes the caller fall back to the walk per container. The
        // caller still frees the partly filled set.
        if (is_object_in_layer(container, layer_id) && pointer_set_insert(out, container) < 0) return 0;
    }
    return 1;
}

int move_container_tokens_to_layer(Figure *figure, int layer_id, int target_layer_id) {
    if (!figure || !figure->objects) return 0;
    int moved = 0;
    // Every token goes to the one target layer, so the order of the moves
    // does not matter: one walk over the list finds the tokens of all the
    // containers (a walk per container made a page turn cost the containers
    // times the objects). Without memory for the set, a walk per container.
    PointerSet containers = {nullptr, 0, 0};
    // With container_count at 0 both branches find nothing: the fallback loop's guard seen < 0
    // fails at once.
    if (figure->container_count > 0 && collect_layer_containers(figure, layer_id, &containers)) {
        if (containers.count > 0)
            for (FigureObject *token = figure->objects->first; token; token = token->next)
                if (token->owner_container && pointer_set_contains(&containers, token->owner_container) &&
                    set_dependants_layer(target_layer_id, token, figure) == 1)
                    moved = 1;
    } else {
        int seen = 0;
        for (FigureObject *container = figure->objects->first; container && seen < figure->container_count;
             container = container->next) {
            if (!is_container_object(container)) continue;
            ++seen;
            if (!is_object_in_layer(container, layer_id)) continue;
            for (FigureObject *token = figure->objects->first; token; token = token->next)
                if (token->owner_container == container && set_dependants_layer(target_layer_id, token, figure) == 1)
                    moved = 1;
        }
    }
    // Reached on both branches, so a set left partly filled by a failed collect is released too.
    free_pointer_set(&containers);
    if (moved) {
        invalidate_layer_draw_order(figure);
        if (figure->callbacks.notices.states_changed) figure->callbacks.notices.states_changed(figure);
    }
    // Answers 1 even when some token moves ran out of memory.
    return 1;
}

int move_container_tokens_to_active_layer(Figure *figure, int layer_id) {
    int active = 0;
    // Without an active layer nothing moves and the answer is 1; only a null figure gives 0.
    if (!figure || !get_active_layer(figure, &active)) return figure ? 1 : 0;
    return move_container_tokens_to_layer(figure, layer_id, active);
}
