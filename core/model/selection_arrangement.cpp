// Drawing order, alignment and distribution of the selection (see
// selection_arrangement.h). An object moves as a unit with what it is built
// from: a segment with its two points, a polygon of free points with its
// vertices, a grouped object with its outermost group.
#include "core/objects/containers.h"
#include "core/model/selection_arrangement.h"

#include "core/geometry/container_boxes.h"
#include "core/geometry/model3_objects.h"
#include "core/objects/media_objects.h"
#include "core/objects/sliders.h"
#include "core/objects/glued_texts.h"


#include "core/geometry/groups.h"
#include "core/geometry/plane_circles.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/graph/kind_rows.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/objects/number_objects.h"
#include "core/graph/graph_walk.h"
#include "core/objects/widget_boxes.h"
#include "core/graph/object_lists.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

// ---------------------------------------------------------------------------
// Kind tests.

static int has_number_data(FigureObject *object) {
    return object && (get_number_data(object) != nullptr || object->kind == KIND_MACRO_INSTANCE_NUMBER ||
                      object->kind == KIND_SLIDER);
}

// A polygon or a full circle built on free points only: it moves as one unit.
static int is_free_shape(const FigureObject *object) {
    return (is_polygon_kind(object->kind) || is_full_circle_kind(object->kind)) && has_only_free_vertices(object);
}

int get_object_draw_group(const FigureObject *object) {
    return object && object->runtime ? object->runtime->draw_class : -1;
}

// ---------------------------------------------------------------------------
// Working lists.

int collect_selected_objects(Figure *figure, int *out_count, FigureObject ***out_array) {
    if (out_count) *out_count = 0;
    if (out_array) *out_array = nullptr;
    if (!figure || !out_count || !out_array) return 0;
    if (!figure->objects || figure->counters[COUNT_SELECTED] <= 0) return 1;
    int capacity = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        if (!filter_selected_visible(figure, object)) continue;
        if (!append_to_object_array(out_count, out_array, object, &capacity)) {
            release_block(*out_array);
            *out_array = nullptr;
            *out_count = 0;
            return 0;
        }
    }
    return 1;
}

int compact_object_array(int *count_address, FigureObject ***array_address) {
    if (!count_address || !array_address) return 0;
    FigureObject **array = *array_address;
    int kept = 0;
    for (int i = 0; i < *count_address && array; ++i)
        if (array[i]) array[kept++] = array[i];
    *count_address = kept;
    if (kept == 0) {
        release_block(array);
        *array_address = nullptr;
    }
    return 1;
}

int clear_pointer_occurrences(int count, FigureObject **array, const FigureObject *object, int keep_index) {
    if (!array || !object) return 0;
    for (int i = 0; i < count; ++i)
        if (i != keep_index && array[i] == object) array[i] = nullptr;
    return 1;
}

// The objects whose entries go with an object's parents, and with a group's
// leaves and theirs; `clear` drops every entry of one object (by walking the
// array, or through an index of it).
template <typename Clear>
static void clear_parents_with(const FigureObject *object, Clear clear) {
    for (int p = 0; p < object->parent_count && object->parents; ++p)
        if (object->parents[p]) clear(object->parents[p]);
}

template <typename Clear>
static int clear_group_parents_with(Figure *figure, FigureObject *object, Clear clear) {
    clear_parents_with(object, clear);
    if (object->kind != KIND_GROUP) return 1;
    FigureObject **leaves = nullptr;
    int leaf_count = 0;
    if (!get_group_leaf_objects(object, &leaves, &leaf_count, figure)) return 0;
    for (int i = 0; i < leaf_count; ++i) {
        clear(leaves[i]);
        clear_parents_with(leaves[i], clear);
    }
    release_block(leaves);
    return 1;
}

int clear_parent_occurrences(int count, FigureObject **array, const FigureObject *object) {
    if (!array || !object) return 0;
    clear_parents_with(object, [&](const FigureObject *o) { clear_pointer_occurrences(count, array, o, -1); });
    return 1;
}

int clear_group_parent_occurrences(Figure *figure, int count, FigureObject **array, FigureObject *object) {
    if (!array || !object) return 0;
    return clear_group_parents_with(
        figure, object, [&](const FigureObject *o) { clear_pointer_occurrences(count, array, o, -1); });
}

int has_only_free_vertices(const FigureObject *object) {
    if (!object || !object->parents) return 0;
    for (int i = 0; i < object->parent_count; ++i)
        if (!object->parents[i] || object->parents[i]->kind != KIND_POINT_FREE) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Drawing order.

int is_reorderable_object(FigureObject *object) {
    if (!object || is_solid_kind(object->kind) || object->kind == KIND_CALCULATOR) return 0;
    for (int i = 0; i < object->parent_count; ++i) {
        FigureObject *parent = object->parents ? object->parents[i] : nullptr;
        if (!parent) return 0;
        if (parent->kind != KIND_POINT_FREE && parent->kind != KIND_EXPRESSION && !has_number_data(parent))
            return 0;
    }
    for (int i = 0; i < object->dependant_count; ++i) {
        FigureObject *child = object->dependants ? object->dependants[i] : nullptr;
        if (!child) return 0;
        if (has_number_data(child) || is_text_object(child)) continue;
        if (child->dependant_count == 0 && child->parent_count == 1) continue;
        return 0;
    }
    return 1;
}

// Where each object stands in an array: open addressing from the object to
// a chain of nodes, each naming one entry, so that finding an object's
// entries costs those entries, not a walk of the array (a selection of
// thousands of objects made the walks quadratic). A node may name an entry
// that holds another object since: readers check the entry.
namespace {
struct EntryIndex {
    const FigureObject **keys;
    int *head;         // per slot: the object's first node
    int *node_entry;   // per node
    int *node_next;    // per node; -1 ends a chain
    int nodes, node_capacity;
    size_t mask;
};
}  // namespace

static size_t entry_slot(const FigureObject *object, size_t mask) {
    uint64_t v = (uint64_t)(uintptr_t)object;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (size_t)v & mask;
}

static void close_entry_index(EntryIndex *index) {
    release_block(index->keys);
    release_block(index->head);
    release_block(index->node_entry);
    release_block(index->node_next);
    *index = EntryIndex{nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
}

// The object's slot, taken for it when it has none; the table never fills,
// being sized for every node.
static size_t entry_slot_for(EntryIndex *index, const FigureObject *object) {
    size_t slot = entry_slot(object, index->mask);
    while (index->keys[slot] && index->keys[slot] != object) slot = (slot + 1) & index->mask;
    if (!index->keys[slot]) {
        index->keys[slot] = object;
        index->head[slot] = -1;
    }
    return slot;
}

// Notes that entry i holds the object; 0 when the index has no room left.
static int add_entry(EntryIndex *index, const FigureObject *object, int i) {
    if (!object || index->nodes >= index->node_capacity) return 0;
    size_t slot = entry_slot_for(index, object);
    const int node = index->nodes++;
    index->node_entry[node] = i;
    index->node_next[node] = index->head[slot];
    index->head[slot] = node;
    return 1;
}

// An index of the array's entries, with room for `extra` entries added later;
// 0 when memory runs out (nothing is held then).
static int open_entry_index(EntryIndex *index, int count, FigureObject *const *array, int extra) {
    *index = EntryIndex{nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
    const int capacity = count + extra > 0 ? count + extra : 1;
    size_t slots = 16;
    while (slots < (size_t)capacity * 2) slots *= 2;
    index->keys = static_cast<const FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * slots));
    index->head = static_cast<int *>(allocate_block(sizeof(int) * slots));
    index->node_entry = static_cast<int *>(allocate_block(sizeof(int) * (size_t)capacity));
    index->node_next = static_cast<int *>(allocate_block(sizeof(int) * (size_t)capacity));
    if (!index->keys || !index->head || !index->node_entry || !index->node_next) {
        close_entry_index(index);
        return 0;
    }
    index->mask = slots - 1;
    index->node_capacity = capacity;
    // From the last entry back, each put before its chain: chains run in array order.
    for (int i = count - 1; i >= 0; --i) add_entry(index, array[i], i);
    return 1;
}

// The first entry still holding the object from node on (a chain's head
// when node is -2), with its node in *out_node; -1 when none is left.
static int next_entry(const EntryIndex *index, FigureObject *const *array, const FigureObject *object, int *node) {
    if (*node == -2) {
        size_t slot = entry_slot(object, index->mask);
        while (index->keys[slot] && index->keys[slot] != object) slot = (slot + 1) & index->mask;
        *node = index->keys[slot] ? index->head[slot] : -1;
    } else if (*node >= 0) {
        *node = index->node_next[*node];
    }
    for (; *node >= 0; *node = index->node_next[*node])
        if (array[index->node_entry[*node]] == object) return index->node_entry[*node];
    return -1;
}

static int first_entry(const EntryIndex *index, FigureObject *const *array, const FigureObject *object) {
    int node = -2;
    return next_entry(index, array, object, &node);
}

// clear_pointer_occurrences through the index.
static void clear_indexed_occurrences(const EntryIndex *index, FigureObject **array, const FigureObject *object,
                                      int keep_index) {
    int node = -2;
    for (int i = next_entry(index, array, object, &node); i >= 0; i = next_entry(index, array, object, &node))
        if (i != keep_index) array[i] = nullptr;
}

// clear_parent_occurrences through the index.
static void clear_indexed_parents(const EntryIndex *index, FigureObject **array, const FigureObject *object) {
    clear_parents_with(object, [&](const FigureObject *o) { clear_indexed_occurrences(index, array, o, -1); });
}

int filter_reorderable_objects(int *count_address, FigureObject ***array_address) {
    if (!count_address || !array_address) return 0;
    int count = *count_address;
    FigureObject **array = *array_address;
    EntryIndex index;
    const int indexed = array && open_entry_index(&index, count, array, 0);
    for (int i = 0; i < count && array; ++i) {
        FigureObject *object = array[i];
        if (!object) continue;
        if (!is_reorderable_object(object)) {
            array[i] = nullptr;
            continue;
        }
        if (!indexed) {
            clear_pointer_occurrences(count, array, object, i);
            clear_parent_occurrences(count, array, object);
            continue;
        }
        clear_indexed_occurrences(&index, array, object, i);
        clear_indexed_parents(&index, array, object);
    }
    if (indexed) close_entry_index(&index);
    return compact_object_array(count_address, array_address);
}

// Whether bringing the object forward (or back) past its block would pass a
// neighbour of its own draw class in some row; other classes keep their
// order whatever the object list says. rows: an index of each row, or none
// (each row is then searched).
static int would_reorder_change(const LayerDrawOrder *order, const EntryIndex *rows, FigureObject *object,
                                int mode) {
    for (int r = 0; r < order->layer_count; ++r) {
        int n = order->counts ? order->counts[r] : 0;
        FigureObject **row = order->rows ? order->rows[r] : nullptr;
        if (n <= 0 || !row) continue;
        int j = 0;
        if (rows) {
            j = first_entry(&rows[r], row, object);
            if (j < 0) continue;
        } else {
            while (j < n && row[j] != object) ++j;
            if (j == n) continue;
        }
        FigureObject *neighbour = nullptr;
        if (mode == REORDER_TO_FRONT) {
            int c = object->dependant_count;
            if (j < n - c - 1) neighbour = row[j + c + 1];
        } else {
            int p = object->parent_count;
            if (j > p) neighbour = row[j - p - 1];
        }
        if (!neighbour || get_object_draw_group(neighbour) != get_object_draw_group(object)) continue;
        // A token is drawn just above its container, and above the tokens
        // before it: alone it cannot pass its container nor leave its
        // container's tokens. What hangs on it can.
        const FigureObject *anchor = get_draw_anchor(object);
        if (anchor && object->dependant_count == 0) {
            if (neighbour == anchor) continue;
            if (mode == REORDER_TO_FRONT && get_draw_anchor(neighbour) != anchor) continue;
        }
        return 1;
    }
    return 0;
}

// An index of each row of the draw order; none when memory runs out.
static EntryIndex *index_draw_rows(const LayerDrawOrder *order) {
    if (order->layer_count <= 0) return nullptr;
    EntryIndex *rows =
        static_cast<EntryIndex *>(alloc_zeroed_block(sizeof(EntryIndex) * (size_t)order->layer_count));
    if (!rows) return nullptr;
    for (int r = 0; r < order->layer_count; ++r) {
        int n = order->counts && order->rows && order->rows[r] ? order->counts[r] : 0;
        if (!open_entry_index(&rows[r], n, n > 0 ? order->rows[r] : nullptr, 0)) {
            for (int k = 0; k < r; ++k) close_entry_index(&rows[k]);
            release_block(rows);
            return nullptr;
        }
    }
    return rows;
}

static int move_to_end(ObjectList *list, FigureObject *object) {
    return unlink_object_from_list(object, list) && append_object_to_list(list, object);
}

// Last after the move to the end, the object goes before the first without
// a walk that looks for it there: a walk of the whole list per object moved.
static int move_to_head(ObjectList *list, FigureObject *object) {
    if (!move_to_end(list, object)) return 0;
    return list->first == object || put_object_before(list->first, object, list);
}

// The block reads parents, object, children in the list afterwards. A parent
// shared with an object outside the block may then follow that object, which
// restore_written_order mends once every block has moved.
static int move_block(ObjectList *list, FigureObject *object, int mode) {
    if (mode == REORDER_TO_FRONT) {
        for (int i = 0; i < object->parent_count; ++i)
            if (!move_to_end(list, object->parents[i])) return 0;
        if (!move_to_end(list, object)) return 0;
        for (int i = 0; i < object->dependant_count; ++i)
            if (!move_to_end(list, object->dependants[i])) return 0;
        return 1;
    }
    for (int i = object->dependant_count - 1; i >= 0; --i)
        if (!move_to_head(list, object->dependants[i])) return 0;
    if (!move_to_head(list, object)) return 0;
    for (int i = object->parent_count - 1; i >= 0; --i)
        if (!move_to_head(list, object->parents[i])) return 0;
    return 1;
}

// What the figure text writes before an object: its parents, the objects it
// links to, a group's members and a container's members. Entries may be null.
static int prerequisite_count(FigureObject *object) {
    int count = object->parent_count + object->link_count;
    if (object->kind == KIND_GROUP) {
        int members = 0;
        get_group_members(object, &members);
        count += members;
    }
    const ContainerData *container = get_container_data(object);
    return container ? count + container->member_count : count;
}

static FigureObject *prerequisite_at(FigureObject *object, int index) {
    if (index < object->parent_count) return object->parents ? object->parents[index] : nullptr;
    index -= object->parent_count;
    if (index < object->link_count) return object->links ? object->links[index].target : nullptr;
    index -= object->link_count;
    if (object->kind == KIND_GROUP) {
        int count = 0;
        FigureObject *const *members = get_group_members(object, &count);
        if (index < count) return members ? members[index] : nullptr;
        index -= count;
    }
    const ContainerData *container = get_container_data(object);
    return container && index < container->member_count && container->members ? container->members[index]
                                                                               : nullptr;
}

// The entry of the first prerequisite of entry k not placed yet; -1 when all are.
static int first_unplaced_prerequisite(const EntryIndex *index, FigureObject *const *objects, const char *state,
                                       int k) {
    FigureObject *object = objects[k];
    const int count = prerequisite_count(object);
    for (int i = 0; i < count; ++i) {
        FigureObject *needed = prerequisite_at(object, i);
        const int e = needed && needed != object ? first_entry(index, objects, needed) : -1;
        if (e >= 0 && state[e] != 2) return e;
    }
    return -1;
}

// The memory restore_written_order works in, taken before any block moves
// so that running out of it leaves the list as it was.
struct WrittenOrderWork {
    int n;
    FigureObject **objects;
    int *scratch;
    char *state;  // 0 untried, 1 waiting, 2 placed
    EntryIndex index;
};

static void release_written_order_work(WrittenOrderWork *work) {
    if (work->index.keys) close_entry_index(&work->index);
    release_block(work->objects);
    release_block(work->scratch);
    release_block(work->state);
    *work = WrittenOrderWork{};
}

// 0 when memory runs out (nothing is held then). Moves keep the count of
// objects, so room for the list as it is now is room enough.
static int take_written_order_work(WrittenOrderWork *work, int n) {
    *work = WrittenOrderWork{};
    work->n = n;
    if (n < 2) return 1;
    work->objects = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)n));
    work->scratch = static_cast<int *>(allocate_block(sizeof(int) * (size_t)n * 5));
    work->state = static_cast<char *>(allocate_block((size_t)n));
    if (!work->objects || !work->scratch || !work->state || !open_entry_index(&work->index, 0, nullptr, n)) {
        release_written_order_work(work);
        return 0;
    }
    return 1;
}

// A block moved to one end can leave an object before something it needs:
// a parent shared with an object left behind, a link from a text, a token
// after its container. The file is written needs first and read back in
// the order written, so the page would reopen, and come back from an undo
// step, drawn otherwise than shown. The list is put back in an order the
// file keeps: a token goes just before its container, as the reader puts
// it, and any other object that comes before something it needs goes just
// after the last of those, so that what was brought forward stays in front.
// It takes no memory of its own: its work space is taken before the blocks move.
// Each container met in a walk of the list takes the tokens that follow it
// just before it, in their order, so tokens keep their list order among
// themselves: it is the order they are drawn in. A token so moved is not met
// as a container of its own. One walk does it, the containers met kept in the
// work's index (a walk of the rest of the list per container cost the
// containers times the objects on a page of many boxes).
static void put_tokens_before_containers(ObjectList *list, WrittenOrderWork *work) {
    if (!work->objects || !work->index.keys) {
        for (FigureObject *object = list->first; object; object = object->next) {
            if (!get_container_data(object)) continue;
            for (FigureObject *later = object->next, *next = nullptr; later; later = next) {
                next = later->next;
                if (later->owner_container == object) put_object_before(object, later, list);
            }
        }
        return;
    }
    EntryIndex *index = &work->index;
    int met = 0;
    for (FigureObject *object = list->first, *next = nullptr; object; object = next) {
        next = object->next;
        FigureObject *container = object->owner_container;
        if (container && container != object && first_entry(index, work->objects, container) >= 0) {
            put_object_before(container, object, list);
            continue;
        }
        if (get_container_data(object) && met < work->n) {
            work->objects[met] = object;
            add_entry(index, object, met++);
        }
    }
    // Empty again for the order that follows.
    zero_block(sizeof(FigureObject *) * (index->mask + 1), index->keys);
    index->nodes = 0;
}

static void restore_written_order(ObjectList *list, WrittenOrderWork *work) {
    put_tokens_before_containers(list, work);
    const int n = list->count;
    if (n < 2 || n != work->n) return;
    FigureObject **objects = work->objects;
    char *state = work->state;
    EntryIndex *index = &work->index;
    int m = 0;
    for (FigureObject *object = list->first; object && m < n; object = object->next) objects[m++] = object;
    if (m != n) return;
    zero_block((size_t)n, state);
    // From the last entry back, each put before its chain: chains run in array order.
    for (int i = n - 1; i >= 0; --i) add_entry(index, objects[i], i);
    int *scratch = work->scratch;
    int *out = scratch, *wait_first = scratch + n, *wait_last = scratch + 2 * n, *wait_next = scratch + 3 * n,
        *queue = scratch + 4 * n;
    for (int i = 0; i < n; ++i) wait_first[i] = wait_last[i] = wait_next[i] = -1;
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        if (state[i] != 0) continue;
        // A ring: an entry is queued at most once at a time.
        int head = 0, queued = 1;
        queue[0] = i;
        state[i] = 1;
        while (queued > 0) {
            const int k = queue[head];
            head = (head + 1) % n;
            --queued;
            const int blocker = first_unplaced_prerequisite(index, objects, state, k);
            if (blocker >= 0) {
                // k waits for the blocker; untried, the blocker comes later in the list.
                if (wait_last[blocker] < 0) wait_first[blocker] = k;
                else wait_next[wait_last[blocker]] = k;
                wait_last[blocker] = k;
                wait_next[k] = -1;
                continue;
            }
            state[k] = 2;
            out[placed++] = k;
            for (int w = wait_first[k]; w >= 0; w = wait_next[w]) {
                queue[(head + queued) % n] = w;
                ++queued;
            }
            wait_first[k] = wait_last[k] = -1;
        }
    }
    // Objects that need each other (links are kept free of cycles) keep their order at the end.
    for (int i = 0; i < n; ++i)
        if (state[i] != 2) out[placed++] = i;
    int from = 0;
    while (from < n && out[from] == from) ++from;
    for (int k = from; k < n; ++k) move_to_end(list, objects[out[k]]);
}

int reorder_selected_objects(Figure *figure, int mode, ArrangeOperation *operation) {
    if (!figure || !operation) return 0;
    if (mode != REORDER_TO_FRONT && mode != REORDER_TO_BACK) return 0;
    operation->would_change = 0;
    int count = 0;
    FigureObject **list = nullptr;
    if (!collect_selected_objects(figure, &count, &list)) return 0;
    filter_reorderable_objects(&count, &list);
    if (count == 0) return 1;

    int result = 1;
    if (!operation->apply) {
        LayerDrawOrder order = {};
        if (get_layer_draw_order(figure, &order)) {
            EntryIndex *rows = index_draw_rows(&order);
            for (int i = 0; i < count && !operation->would_change; ++i)
                operation->would_change = would_reorder_change(&order, rows, list[i], mode);
            for (int r = 0; rows && r < order.layer_count; ++r) close_entry_index(&rows[r]);
            release_block(rows);
        }
        release_layer_draw_order(&order);
    } else {
        WrittenOrderWork work;
        if (!take_written_order_work(&work, figure->objects->count)) {
            release_block(list);
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            if (!move_block(figure->objects, list[i], mode)) {
                result = 0;
                break;
            }
            operation->would_change = 1;
        }
        if (operation->would_change) {
            if (result) restore_written_order(figure->objects, &work);
            invalidate_layer_draw_order(figure);
            if (figure->callbacks.notices.states_changed) figure->callbacks.notices.states_changed(figure);
        }
        release_written_order_work(&work);
    }
    release_block(list);
    return result;
}

// ---------------------------------------------------------------------------
// Bounding boxes and moves.

static void extend_box(Box2D *box, int *has_box, const Point2D *p) {
    if (!*has_box) {
        *box = Box2D{p->x, p->y, p->x, p->y};
        *has_box = 1;
        return;
    }
    if (p->x < box->xmin) box->xmin = p->x;
    if (p->y < box->ymin) box->ymin = p->y;
    if (p->x > box->xmax) box->xmax = p->x;
    if (p->y > box->ymax) box->ymax = p->y;
}

// Centre and radius of a full circle built on free points.
static int free_circle_geometry(FigureObject *circle, Point2D *centre, double *radius) {
    Point2D p[3];
    for (int i = 0; i < circle->parent_count && i < 3; ++i)
        if (!query_point_position(circle->parents[i], &p[i])) return 0;
    if (circle->kind == KIND_CIRCLE_BY_CENTER_AND_POINT && circle->parent_count == 2) {
        *centre = p[0];
        *radius = hypot(p[1].x - p[0].x, p[1].y - p[0].y);
        return 1;
    }
    if (circle->kind == KIND_CIRCLE_BY_THREE_POINTS && circle->parent_count == 3)
        return circle_through_three_points(&p[0], &p[1], &p[2], centre, radius, nullptr, nullptr) == 1;
    return 0;
}

// The stored position and size of an object that holds its own frame:
// texts and buttons through their shared box, the other widgets, images and
// 3D models through their own modules.
static int read_object_frame(FigureObject *object, Point2D *position, double *width, double *height) {
    switch (object->kind) {
    case KIND_SLIDER: return read_slider_position(object, position) && read_slider_size(object, width, height);
    case KIND_CONTAINER:
        return read_container_position(object, position) && read_container_size(object, width, height);
    case KIND_MCQ: return query_mcq_position(object, position) && query_mcq_size(object, width, height);
    case KIND_MEDIA_FREE:
        return read_free_media_position(object, position) && read_media_size(object, width, height);
    case KIND_MODEL3_FREE:
        return read_free_model3_position(object, position) && read_model3_size(object, width, height);
    default: return read_box_object_frame(object, position, width, height);
    }
}

// Puts the frame at a new stored position through the kind's setter, which
// lets what depends on the object follow.
static int change_frame_position(FigureObject *object, const Point2D *position) {
    switch (object->kind) {
    case KIND_SLIDER: return change_slider_position(object, position);
    case KIND_CONTAINER: return change_container_position(object, position);
    case KIND_MCQ: return change_mcq_position(object, position);
    case KIND_MEDIA_FREE:
        if (store_free_media_position(object, position) != 1) return 0;
        invalidate_dependants(object);
        return 1;
    case KIND_MODEL3_FREE: return change_model3_position(object, position);
    default: return change_object_frame_position(object, position);
    }
}

int get_object_bounding_box(FigureObject *object, Box2D *out_box) {
    if (!out_box) return 0;
    *out_box = Box2D{0, 0, 0, 0};
    if (!object) return 0;
    Point2D position;
    Point2D size;
    int has_box = 0;
    const KindRow *row = get_kind_row(object->kind);
    int frame = row ? row->habits.frame : KIND_FRAME_NONE;
    if (frame != KIND_FRAME_NONE) {
        // A label that follows its carrier cannot be moved into line: left
        // out, the others do not line up on it either.
        if (object->kind == KIND_TEXT_GLUE && has_glued_text_offset(object)) return 0;
        if (!read_object_frame(object, &position, &size.x, &size.y)) return 0;
        if (frame == KIND_FRAME_AT_CORNER)
            *out_box = Box2D{position.x, position.y, position.x + size.x, position.y + size.y};
        else if (frame == KIND_FRAME_CENTRED)
            *out_box = Box2D{position.x - size.x / 2, position.y - size.y / 2, position.x + size.x / 2,
                             position.y + size.y / 2};
        else
            *out_box = Box2D{position.x, position.y - size.y, position.x + size.x, position.y};
        return 1;
    }
    if (object->kind == KIND_POINT_FREE) {
        if (!query_point_position(object, &position)) return 0;
        *out_box = Box2D{position.x, position.y, position.x, position.y};
        return 1;
    }
    if (object->kind == KIND_GROUP) {
        // A group is built on no parent: its members make it, and its
        // outline is its box.
        const Point2D *edges = nullptr;
        int edge_count = 0;
        if ((object->parent_count > 0 && !has_only_free_vertices(object)) ||
            !get_group_outline_edges(object, &edges, &edge_count))
            return 0;
        for (int i = 0; i < 2 * edge_count; ++i) extend_box(out_box, &has_box, &edges[i]);
        return has_box;
    }
    if (!is_free_shape(object)) return 0;
    if (is_polygon_kind(object->kind)) {
        if (object->kind != KIND_POLYGON_BY_N_POINTS) {
            // A regular polygon stands on its centre and first vertex: its
            // box is that of the vertices they give it.
            const Point2D *vertices = nullptr;
            int vertex_count = 0;
            if (!query_polygon_vertices(object, &vertices, &vertex_count)) return 0;
            for (int i = 0; i < vertex_count; ++i) extend_box(out_box, &has_box, &vertices[i]);
            return has_box;
        }
        if (object->parent_count < 3) return 0;
        for (int i = 0; i < object->parent_count; ++i) {
            if (!query_point_position(object->parents[i], &position)) {
                *out_box = Box2D{0, 0, 0, 0};
                return 0;
            }
            extend_box(out_box, &has_box, &position);
        }
        return has_box;
    }
    double radius = 0;
    if (!free_circle_geometry(object, &position, &radius)) return 0;
    *out_box = Box2D{position.x - radius, position.y - radius, position.x + radius, position.y + radius};
    return 1;
}

int get_objects_bounding_box(int count, FigureObject *const *objects, Box2D *out_box) {
    if (!out_box) return 0;
    *out_box = Box2D{0, 0, 0, 0};
    if (!objects) return 0;
    int has_box = 0;
    for (int i = 0; i < count; ++i) {
        Box2D box;
        if (!get_object_bounding_box(objects[i], &box)) continue;
        Point2D low = {box.xmin, box.ymin};
        Point2D high = {box.xmax, box.ymax};
        extend_box(out_box, &has_box, &low);
        extend_box(out_box, &has_box, &high);
    }
    return has_box;
}

static int has_frame_kind(int kind) {
    const KindRow *row = get_kind_row(kind);
    return row && row->habits.frame != KIND_FRAME_NONE ? 1 : 0;
}

// The free points an object moves through, and the members of a group that
// hold their own frame (texts, images, widgets) with the tokens of its
// containers; each is listed once, so that a vertex shared by two members
// of a group moves once.
static int collect_moved_points(Figure *figure, FigureObject *object, int *count, FigureObject ***points,
                                int *capacity, int depth) {
    if (!object || depth > 64) return 1;
    if (object->kind == KIND_POINT_FREE || (depth > 0 && has_frame_kind(object->kind))) {
        for (int i = 0; i < *count; ++i)
            if ((*points)[i] == object) return 1;
        if (!append_to_object_array(count, points, object, capacity)) return 0;
        // A container in a group takes its tokens along.
        const ContainerData *container = depth > 0 ? get_container_data(object) : nullptr;
        for (int i = 0; container && container->members && i < container->member_count; ++i)
            if (!collect_moved_points(figure, container->members[i], count, points, capacity, depth + 1)) return 0;
        return 1;
    }
    if (object->kind == KIND_GROUP) {
        FigureObject **leaves = nullptr;
        int leaf_count = 0;
        if (!get_group_leaf_objects(object, &leaves, &leaf_count, figure)) return 0;
        int ok = 1;
        for (int i = 0; ok && i < leaf_count; ++i)
            ok = collect_moved_points(figure, leaves[i], count, points, capacity, depth + 1);
        release_block(leaves);
        return ok;
    }
    if (is_polygon_kind(object->kind) || is_full_circle_kind(object->kind)) {
        for (int i = 0; i < object->parent_count && object->parents; ++i)
            if (object->parents[i] && object->parents[i]->kind == KIND_POINT_FREE &&
                !collect_moved_points(figure, object->parents[i], count, points, capacity, depth + 1))
                return 0;
    }
    return 1;
}

// Moves an object that holds its own frame; 1 when its setter ran.
static int move_frame_by(FigureObject *object, const Point2D *offset) {
    Point2D position;
    Point2D size;
    if (!read_object_frame(object, &position, &size.x, &size.y)) return 0;
    position.x += offset->x;
    position.y += offset->y;
    // A label standing free stays where it is put, even near its
    // carrier, which would otherwise glue it back.
    const int suspended = object->kind == KIND_TEXT_GLUE && suspend_text_glue(object, 0) == 1;
    const int moved = change_frame_position(object, &position) ? 1 : 0;
    if (suspended) suspend_text_glue(object, 1);
    return moved;
}

// Moves a free point, or an object that holds its own frame, by the offset;
// 1 when its setter ran.
static int move_point_or_frame_by(FigureObject *object, const Point2D *offset) {
    if (object->kind != KIND_POINT_FREE) return move_frame_by(object, offset);
    Point2D position;
    if (!query_point_position(object, &position)) return 0;
    position.x += offset->x;
    position.y += offset->y;
    return change_point_position(object, &position) ? 1 : 0;
}

int move_objects_by(Figure *figure, int count, FigureObject *const *objects, const Point2D *offset,
                    int *out_moved) {
    if (out_moved) *out_moved = 0;
    if (!figure || !objects || !offset) return 0;
    int moved = 0;
    for (int i = 0; i < count; ++i) {
        FigureObject *object = objects[i];
        if (!object) continue;
        if (has_frame_kind(object->kind)) {
            if (move_frame_by(object, offset)) moved = 1;
            continue;
        }
        // A point, or a shape on its own points, moves without taking memory.
        if (object->kind == KIND_POINT_FREE || is_polygon_kind(object->kind) || is_full_circle_kind(object->kind)) {
            const int own = object->kind == KIND_POINT_FREE;
            const int n = own ? 1 : (object->parents ? object->parent_count : 0);
            for (int k = 0; k < n; ++k) {
                FigureObject *p = own ? object : object->parents[k];
                if (!p || p->kind != KIND_POINT_FREE) continue;
                int seen = 0;
                for (int e = 0; e < k && !seen; ++e) seen = object->parents[e] == p;
                if (!seen && move_point_or_frame_by(p, offset)) moved = 1;
            }
            continue;
        }
        FigureObject **points = nullptr;
        int point_count = 0;
        int capacity = 0;
        if (!collect_moved_points(figure, object, &point_count, &points, &capacity, 0)) {
            if (out_moved) *out_moved = moved;
            release_block(points);
            return 0;
        }
        for (int k = 0; k < point_count; ++k)
            if (move_point_or_frame_by(points[k], offset)) moved = 1;
        release_block(points);
    }
    if (out_moved) *out_moved = moved;
    return 1;
}

// ---------------------------------------------------------------------------
// Alignment.

static int list_holds(int count, FigureObject *const *array, const FigureObject *object) {
    for (int i = 0; i < count; ++i)
        if (array[i] == object) return 1;
    return 0;
}

// clear_group_parent_occurrences through the index.
static int clear_indexed_group_parents(Figure *figure, const EntryIndex *index, FigureObject **array,
                                       FigureObject *object) {
    return clear_group_parents_with(
        figure, object, [&](const FigureObject *o) { clear_indexed_occurrences(index, array, o, -1); });
}

int prepare_align_list(Figure *figure, int *count_address, FigureObject ***array_address) {
    if (!count_address || !array_address) return 0;
    int count = *count_address;
    FigureObject **array = *array_address;
    // Made when the first unit is met (a selection of plain points needs
    // none); each entry takes at most one object in place of its own: room
    // for as many.
    EntryIndex index;
    int indexed = 0, index_tried = 0, anchored = 0;
    auto index_entries = [&]() {
        if (!index_tried) indexed = open_entry_index(&index, count, array, count);
        index_tried = 1;
        return indexed;
    };
    for (int i = 0; i < count && array; ++i) {
        FigureObject *object = array[i];
        if (!object) continue;
        // A group moves its members and their points: chosen itself, as
        // much as through a member, it takes their entries.
        FigureObject *group = object->owner_group ? get_outermost_group(object) : nullptr;
        if (!group && object->kind == KIND_GROUP) group = object;
        if (group || is_free_shape(object)) {
            FigureObject *unit = group ? group : object;
            array[i] = unit;
            if (index_entries()) {
                if (unit != object) add_entry(&index, unit, i);
                clear_indexed_occurrences(&index, array, unit, i);
                clear_indexed_group_parents(figure, &index, array, unit);
            } else {
                clear_pointer_occurrences(count, array, unit, i);
                clear_group_parent_occurrences(figure, count, array, unit);
            }
            continue;
        }
        FigureObject *anchor = object->kind == KIND_MEDIA_ATTACHED && object->parent_count == 1 && object->parents
                                   ? object->parents[0]
                                   : nullptr;
        if (anchor && anchor->kind == KIND_POINT_FREE) {
            array[i] = anchor;
            anchored = 1;
            if (index_entries()) {
                add_entry(&index, anchor, i);
                clear_indexed_occurrences(&index, array, anchor, i);
                clear_indexed_occurrences(&index, array, object, -1);
            } else {
                clear_pointer_occurrences(count, array, anchor, i);
                clear_pointer_occurrences(count, array, object, -1);
            }
            continue;
        }
        // The container moves what it holds.
        if (object->owner_container &&
            (index_entries() ? first_entry(&index, array, object->owner_container) >= 0
                             : list_holds(count, array, object->owner_container)))
            array[i] = nullptr;
    }
    // So does the group that holds the container, and a token that stands in
    // for its picture came after that test: moved on its own as well, it
    // would go twice the way and land elsewhere in its container.
    auto listed = [&](const FigureObject *object) {
        return indexed ? first_entry(&index, array, object) >= 0 : list_holds(count, array, object);
    };
    for (int i = 0; i < count && array; ++i) {
        FigureObject *container = array[i] ? array[i]->owner_container : nullptr;
        if (!container) continue;
        FigureObject *group = container->owner_group ? get_outermost_group(container) : nullptr;
        if (listed(container) || (group && listed(group))) array[i] = nullptr;
    }
    // A picture on a point that a shape or a group moves has put that
    // point back: the unit keeps it, or the point would be aligned on its
    // own and pull the shape out of form.
    for (int i = 0; anchored && i < count && array; ++i) {
        FigureObject *unit = array[i];
        if (!unit || (unit->kind != KIND_GROUP && !is_free_shape(unit))) continue;
        if (indexed) clear_indexed_group_parents(figure, &index, array, unit);
        else clear_group_parent_occurrences(figure, count, array, unit);
    }
    if (indexed) close_entry_index(&index);
    return compact_object_array(count_address, array_address);
}

static int compare_boxes(const PlacedObject *x, const PlacedObject *y, int horizontal) {
    if (!x->object || !y->object) {
        if (x->object == y->object) return x->index < y->index ? -1 : (x->index > y->index);
        return x->object ? 1 : -1;
    }
    double kx = horizontal ? x->box.xmin + x->box.xmax : x->box.ymin + x->box.ymax;
    double ky = horizontal ? y->box.xmin + y->box.xmax : y->box.ymin + y->box.ymax;
    if (kx != ky) return kx < ky ? -1 : 1;
    return x->index < y->index ? -1 : (x->index > y->index);
}

int compare_boxes_by_x(const void *a, const void *b) {
    return compare_boxes(static_cast<const PlacedObject *>(a), static_cast<const PlacedObject *>(b), 1);
}

int compare_boxes_by_y(const void *a, const void *b) {
    return compare_boxes(static_cast<const PlacedObject *>(a), static_cast<const PlacedObject *>(b), 0);
}

int sort_objects_by_position(int *count_address, FigureObject ***array_address, int horizontal) {
    if (!count_address || !array_address) return 0;
    FigureObject **array = *array_address;
    for (int i = 0; i < *count_address && array; ++i) {
        Box2D box;
        if (array[i] && !get_object_bounding_box(array[i], &box)) array[i] = nullptr;
    }
    compact_object_array(count_address, array_address);
    int count = *count_address;
    array = *array_address;
    if (count <= 1) return 1;
    PlacedObject *placed = static_cast<PlacedObject *>(alloc_zeroed_block(sizeof(PlacedObject) * (size_t)count));
    if (!placed) return 0;
    for (int i = 0; i < count; ++i) {
        placed[i].object = array[i];
        placed[i].index = i;
        get_object_bounding_box(array[i], &placed[i].box);
    }
    qsort(placed, (size_t)count, sizeof *placed, horizontal ? compare_boxes_by_x : compare_boxes_by_y);
    for (int i = 0; i < count; ++i) array[i] = placed[i].object;
    release_block(placed);
    return 1;
}

static Point2D box_centre(const Box2D *box) {
    return Point2D{(box->xmin + box->xmax) * 0.5, (box->ymin + box->ymax) * 0.5};
}

// The offset that puts entry d (of n) with box b where the mode wants it.
static Point2D align_offset(int mode, const Box2D *s, const Box2D *b, int d, int n, const Point2D *c0,
                            const Point2D *cn) {
    Point2D offset = {0, 0};
    switch (mode) {
    case ALIGN_TOP: offset.y = s->ymax - b->ymax; break;
    case ALIGN_BOTTOM: offset.y = s->ymin - b->ymin; break;
    case ALIGN_LEFT: offset.x = s->xmin - b->xmin; break;
    case ALIGN_RIGHT: offset.x = s->xmax - b->xmax; break;
    case ALIGN_HORIZONTAL_CENTRES: offset.x = ((s->xmin + s->xmax) - (b->xmin + b->xmax)) * 0.5; break;
    case ALIGN_VERTICAL_CENTRES: offset.y = ((s->ymin + s->ymax) - (b->ymin + b->ymax)) * 0.5; break;
    case DISTRIBUTE_HORIZONTALLY:
    case DISTRIBUTE_VERTICALLY: {
        if (d == 0 || d == n - 1) break;
        // In floating point: an integer quotient would put every middle
        // object on the first one.
        double t = (double)d / (double)(n - 1);
        if (mode == DISTRIBUTE_HORIZONTALLY) offset.x = c0->x + t * (cn->x - c0->x) - (b->xmin + b->xmax) * 0.5;
        else offset.y = c0->y + t * (cn->y - c0->y) - (b->ymin + b->ymax) * 0.5;
        break;
    }
    default:
        break;
    }
    return offset;
}

// The objects held by containers (their owner_container), grouped by
// container and in list order within each group: made at the first
// container an alignment moves, so that each container moves what it holds
// without a walk of the whole list (a page of many boxes took a walk per box).
// No move changes what a container holds.
struct HeldEntry {
    FigureObject *owner;
    FigureObject *object;
    int place;
};

struct HeldObjects {
    HeldEntry *entries;
    int count;
    int state;  // 0 not made, 1 made, -1 memory ran out (the list is walked)
};

static int compare_held(const void *a, const void *b) {
    const HeldEntry *x = static_cast<const HeldEntry *>(a), *y = static_cast<const HeldEntry *>(b);
    const uintptr_t ox = (uintptr_t)x->owner, oy = (uintptr_t)y->owner;
    if (ox != oy) return ox < oy ? -1 : 1;
    return x->place < y->place ? -1 : (x->place > y->place);
}

static void make_held_objects(ObjectList *list, HeldObjects *held) {
    int count = 0;
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->owner_container) ++count;
    held->entries = count ? static_cast<HeldEntry *>(allocate_block(sizeof(HeldEntry) * (size_t)count)) : nullptr;
    if (count && !held->entries) {
        held->state = -1;
        return;
    }
    int place = 0;
    held->count = 0;
    for (FigureObject *o = list->first; o; o = o->next, ++place)
        if (o->owner_container) held->entries[held->count++] = HeldEntry{o->owner_container, o, place};
    if (held->count > 1) qsort(held->entries, (size_t)held->count, sizeof(HeldEntry), compare_held);
    held->state = 1;
}

// The first entry of the container's group (count when it holds nothing).
static int first_held_by(const HeldObjects *held, const FigureObject *container) {
    int lo = 0, hi = held->count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if ((uintptr_t)held->entries[mid].owner < (uintptr_t)container) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// The uniform block a free point takes along when it moves: the first
// uniform object among its dependants, else among the point and its parents.
static FigureObject *uniform_block_of(Figure *figure, FigureObject *point) {
    if (!point || point->kind != KIND_POINT_FREE) return nullptr;
    if (point->dependant_count == 0 && point->parent_count == 0) return point->flags & STATE_UNIFORM ? point : nullptr;
    FigureObject *block = nullptr;
    if (!find_uniform_dependant(point, figure, &block)) find_uniform_parent(point, figure, &block);
    return block;
}

// Whether a point of the list may have a uniform block to share: most
// pages hold no uniform object, and a point with nothing built on it shares
// nothing, so that neither needs a walk of the graph from each point.
static int may_share_uniform_blocks(Figure *figure, int count, FigureObject *const *list) {
    int built_on = 0;
    for (int d = 0; d < count && !built_on; ++d)
        built_on = list[d] && list[d]->kind == KIND_POINT_FREE && list[d]->dependant_count > 0;
    return built_on && has_uniform_objects(figure);
}

// The first entry of a uniform block moves the block's other points, so
// their own entries go before anything moves: the dry run then weighs what
// the real run moves, and the block's points are known to the units that
// share them.
static void drop_uniform_partners(Figure *figure, int count, FigureObject **list) {
    for (int d = 0; d < count; ++d) {
        FigureObject *block = uniform_block_of(figure, list[d]);
        for (int p = 0; block && p < block->parent_count && block->parents; ++p) {
            FigureObject *partner = block->parents[p];
            if (partner && partner != list[d] && partner->kind == KIND_POINT_FREE)
                clear_pointer_occurrences(count, list, partner, -1);
        }
    }
}

// Moves one entry of the list; the points of its uniform block and the
// objects of a container move with it, and the entries they occupy are
// dropped so that nothing moves twice. 0 when memory ran out for a move.
static int move_entry(Figure *figure, int count, FigureObject **array, int i, const Point2D *offset,
                      int *touched_container, int *out_moved, HeldObjects *held_objects) {
    FigureObject *object = array[i];
    int moved = 0;
    int ok = move_objects_by(figure, 1, &object, offset, &moved);
    if (object->kind == KIND_POINT_FREE) {
        FigureObject *block = uniform_block_of(figure, object);
        for (int p = 0; block && p < block->parent_count && block->parents; ++p) {
            FigureObject *partner = block->parents[p];
            if (!partner || partner == object || partner->kind != KIND_POINT_FREE) continue;
            int partner_moved = 0;
            if (!move_objects_by(figure, 1, &partner, offset, &partner_moved)) ok = 0;
            moved |= partner_moved;
            clear_pointer_occurrences(count, array, partner, -1);
        }
    }
    if (object->kind == KIND_CONTAINER && figure->objects) {
        *touched_container = 1;
        auto move_held = [&](FigureObject *held) {
            int held_moved = 0;
            if (!move_objects_by(figure, 1, &held, offset, &held_moved)) ok = 0;
            moved |= held_moved;
        };
        if (held_objects->state == 0) make_held_objects(figure->objects, held_objects);
        if (held_objects->state == 1) {
            for (int h = first_held_by(held_objects, object);
                 h < held_objects->count && held_objects->entries[h].owner == object; ++h)
                move_held(held_objects->entries[h].object);
        } else {
            for (FigureObject *held = figure->objects->first; held; held = held->next)
                if (held->owner_container == object) move_held(held);
        }
        array[i] = nullptr;
    }
    if (object->owner_container) *touched_container = 1;
    *out_moved = moved;
    return ok;
}

// Units that share a free point (a circle on a vertex of a triangle) move as
// one: by the offset of the box around them all, each point once. Each by
// its own offset, the shared point would go twice and bend both shapes.
// Everything is taken before anything moves, so that running out of memory
// leaves the page as it was.
struct SharedUnits {
    int *leader;        // per entry: the first entry of its cluster; once clustered, -1 for an entry alone
    int clustered;      // some cluster holds more than one entry
    int *first_point;   // per entry and one more: where its points start in points
    FigureObject **points;
    int point_count;
    EntryIndex index;   // of points, when there are two or more
};

static void release_shared_units(SharedUnits *units) {
    if (units->index.keys) close_entry_index(&units->index);
    release_block(units->leader);
    release_block(units->first_point);
    release_block(units->points);
    *units = SharedUnits{};
}

// A point of a uniform block stands for the block's points: a shape on one
// of them moves with the block, or that point would go twice.
static int unit_points(Figure *figure, FigureObject *object, int *count, FigureObject ***points, int *capacity,
                       int uniform) {
    if (uniform && object && object->kind == KIND_POINT_FREE) {
        FigureObject *block = uniform_block_of(figure, object);
        if (!block || !collect_moved_points(figure, object, count, points, capacity, 0)) return block ? 0 : 1;
        for (int p = 0; p < block->parent_count && block->parents; ++p) {
            FigureObject *partner = block->parents[p];
            if (partner && partner->kind == KIND_POINT_FREE &&
                !collect_moved_points(figure, partner, count, points, capacity, 1))
                return 0;
        }
        return 1;
    }
    if (!object || (object->kind != KIND_GROUP && !is_free_shape(object))) return 1;
    return collect_moved_points(figure, object, count, points, capacity, 0);
}

static int find_leader(int *leader, int d) {
    while (leader[d] != d) d = leader[d] = leader[leader[d]];
    return d;
}

// 0 when memory runs out (nothing is held then).
static int find_shared_units(Figure *figure, int count, FigureObject *const *list, SharedUnits *units,
                             int uniform) {
    *units = SharedUnits{};
    const size_t n = (size_t)(count > 0 ? count : 1);
    units->leader = static_cast<int *>(allocate_block(sizeof(int) * n));
    units->first_point = static_cast<int *>(allocate_block(sizeof(int) * (n + 1)));
    int capacity = 0, ok = units->leader && units->first_point;
    for (int d = 0; ok && d < count; ++d) {
        units->leader[d] = d;
        units->first_point[d] = units->point_count;
        // Each unit's own points (listed once), then listed with the others'.
        FigureObject **own = nullptr;
        int own_count = 0, own_capacity = 0;
        ok = unit_points(figure, list[d], &own_count, &own, &own_capacity, uniform);
        for (int k = 0; ok && k < own_count; ++k)
            ok = append_to_object_array(&units->point_count, &units->points, own[k], &capacity);
        release_block(own);
    }
    if (ok) units->first_point[count] = units->point_count;
    if (ok && units->point_count > 1) ok = open_entry_index(&units->index, units->point_count, units->points, 0);
    for (int d = 0; ok && units->point_count > 1 && d < count; ++d)
        for (int k = units->first_point[d]; k < units->first_point[d + 1]; ++k) {
            const int first = first_entry(&units->index, units->points, units->points[k]);
            if (first < 0 || first == k) continue;
            // The entry whose points hold the first: the last to start at or before it.
            int owner = 0, high = d;
            while (owner < high) {
                const int middle = (owner + high + 1) / 2;
                if (units->first_point[middle] <= first) owner = middle;
                else high = middle - 1;
            }
            int a = find_leader(units->leader, owner), b = find_leader(units->leader, d);
            if (a == b) continue;
            units->leader[a > b ? a : b] = a < b ? a : b;
            units->clustered = 1;
        }
    // An entry that leads no other and follows none is alone.
    int *members = ok && units->clustered ? static_cast<int *>(alloc_zeroed_block(sizeof(int) * n)) : nullptr;
    if (ok && units->clustered) ok = members != nullptr;
    for (int d = 0; ok && d < count; ++d) units->leader[d] = find_leader(units->leader, d);
    for (int d = 0; members && d < count; ++d) ++members[units->leader[d]];
    for (int d = 0; members && d < count; ++d)
        if (members[units->leader[d]] < 2) units->leader[d] = -1;
    release_block(members);
    if (!ok) release_shared_units(units);
    return ok;
}

// The box around every entry of the cluster led by entry d.
static int cluster_box(const SharedUnits *units, int count, FigureObject *const *list, int d, Box2D *out) {
    int has_box = 0;
    for (int e = d; e < count; ++e) {
        Box2D box;
        if (units->leader[e] != d || !list[e] || !get_object_bounding_box(list[e], &box)) continue;
        Point2D low = {box.xmin, box.ymin}, high = {box.xmax, box.ymax};
        extend_box(out, &has_box, &low);
        extend_box(out, &has_box, &high);
    }
    return has_box;
}

// Moves the points and frames of entry d of a cluster that no entry before
// it holds (those moved with that entry, by the same offset).
static int move_shared_unit(SharedUnits *units, int d, const Point2D *offset) {
    int moved = 0;
    for (int k = units->first_point[d]; k < units->first_point[d + 1]; ++k) {
        FigureObject *point = units->points[k];
        if (first_entry(&units->index, units->points, point) == k && move_point_or_frame_by(point, offset)) moved = 1;
    }
    return moved;
}

int align_selected_objects(Figure *figure, int mode, ArrangeOperation *operation) {
    return align_selected_objects_noting_memory(figure, mode, operation, nullptr);
}

int align_selected_objects_noting_memory(Figure *figure, int mode, ArrangeOperation *operation,
                                         int *out_no_memory) {
    if (out_no_memory) *out_no_memory = 0;
    if (!figure || !operation || mode < ALIGN_TOP || mode > DISTRIBUTE_VERTICALLY) return 0;
    operation->would_change = 0;
    int count = 0;
    FigureObject **list = nullptr;
    if (!collect_selected_objects(figure, &count, &list)) {
        if (out_no_memory) *out_no_memory = 1;
        return 0;
    }
    int distribute = mode == DISTRIBUTE_HORIZONTALLY || mode == DISTRIBUTE_VERTICALLY;
    int ok = prepare_align_list(figure, &count, &list);
    if (ok && distribute) ok = sort_objects_by_position(&count, &list, mode == DISTRIBUTE_HORIZONTALLY);
    if (!ok) {
        if (out_no_memory) *out_no_memory = 1;
        release_block(list);
        return 0;
    }
    if (count < (distribute ? 3 : 2)) {
        release_block(list);
        return 1;
    }
    Box2D s;
    if (!get_objects_bounding_box(count, list, &s)) {
        release_block(list);
        return 0;
    }
    Point2D c0 = {0, 0};
    Point2D cn = {0, 0};
    if (distribute) {
        Box2D first;
        Box2D last;
        get_object_bounding_box(list[0], &first);
        get_object_bounding_box(list[count - 1], &last);
        c0 = box_centre(&first);
        cn = box_centre(&last);
    }
    const int uniform = may_share_uniform_blocks(figure, count, list);
    if (uniform) drop_uniform_partners(figure, count, list);
    SharedUnits units;
    if (!find_shared_units(figure, count, list, &units, uniform)) {
        if (out_no_memory) *out_no_memory = 1;
        release_block(list);
        return 0;
    }
    Point2D *cluster_offsets = nullptr;
    if (units.clustered) {
        cluster_offsets = static_cast<Point2D *>(alloc_zeroed_block(sizeof(Point2D) * (size_t)count));
        if (!cluster_offsets) {
            if (out_no_memory) *out_no_memory = 1;
            release_shared_units(&units);
            release_block(list);
            return 0;
        }
    }
    int moved = 0;
    int touched_container = 0;
    int failed = 0;
    HeldObjects held = {nullptr, 0, 0};
    for (int d = 0; d < count; ++d) {
        const int leader = units.leader[d];
        const int shared = units.clustered && leader >= 0;
        Box2D b;
        Point2D offset = {0, 0};
        if (shared && leader != d) {
            offset = cluster_offsets[leader];
        } else {
            if (!list[d] || !(shared ? cluster_box(&units, count, list, d, &b) : get_object_bounding_box(list[d], &b)))
                continue;
            offset = align_offset(mode, &s, &b, d, count, &c0, &cn);
            if (shared) cluster_offsets[d] = offset;
        }
        int changes = offset.x * offset.x + offset.y * offset.y >= 1e-8;
        if (changes) operation->would_change = 1;
        if (!operation->apply) {
            if (changes) break;
            continue;
        }
        int entry_moved = 0;
        // An offset too small to count as a change is not applied: where the
        // dry run refused, the command leaves the page as it is. The entry
        // still goes through move_entry, which takes its partners off the list.
        const Point2D none = {0, 0};
        if (shared) {
            if (changes) entry_moved = move_shared_unit(&units, d, &offset);
        } else if (!move_entry(figure, count, list, d, changes ? &offset : &none, &touched_container, &entry_moved,
                               &held)) {
            failed = 1;
        }
        moved |= entry_moved;
        if (failed) break;
    }
    release_block(held.entries);
    release_block(cluster_offsets);
    release_shared_units(&units);
    if (operation->apply && touched_container) {
        for (int i = 0; i < count; ++i) {
            if (!list[i]) continue;
            if (list[i]->kind == KIND_CONTAINER) arrange_container_tokens(list[i], nullptr, nullptr);
            if (list[i]->owner_container) arrange_container_tokens(list[i]->owner_container, nullptr, nullptr);
        }
    }
    if (moved && figure->callbacks.notices.objects_moved) figure->callbacks.notices.objects_moved(figure);
    release_block(list);
    if (failed && out_no_memory) *out_no_memory = 1;
    return failed ? 0 : 1;
}
