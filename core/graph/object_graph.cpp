// The object graph (see object_graph.h): creation and cascading deletion,
// the equivalence search and merging, incidence by construction, relation
// keys, groups seen from the graph, and the requests to the figure's hooks.
#include "core/graph/object_queries.h"
#include "core/graph/object_graph.h"

#include "core/base/core_memory.h"
#include "core/graph/equivalence_index.h"
#include "core/graph/evaluation.h"
#include "core/base/figure_records.h"
#include "core/graph/kind_rows.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/base/property_list.h"
#include "core/graph/graph_walk.h"
#include "core/graph/object_lists.h"

#include <atomic>
#include <string.h>

// ---------------------------------------------------------------------------
// Kind parameters.

int read_object_kind_parameters(const FigureObject *object, ObjectKindParameters *out) {
    if (out) zero_block(sizeof *out, out);
    if (!object || !out) return 0;
    const KindRow *row = get_kind_row(object->kind);
    if (row && row->read_parameters(object, out) != 1) zero_block(sizeof *out, out);
    return 1;
}

// What the object's kind answers the graph; none for a kind outside the table.
static const KindGraphSlots *graph_slots_of(const FigureObject *object) {
    const KindRow *row = object ? get_kind_row(object->kind) : nullptr;
    return row ? &row->graph : nullptr;
}

// ---------------------------------------------------------------------------
// Creation and deletion.

// The objects alive in the process by kind, of every list: while there is
// no trace, group or calculator, the walks over the graph need not look for
// one. Only the kinds asked about are counted (is_live_counted_kind).
// Atomic: lists on other threads (a document read in the background) count
// here too, and a lost increment would turn the shortcut on wrongly. The
// other kinds are not counted, as a locked increment for every object costs
// a large read a few percent.
std::atomic<int> g_live_objects[OBJECT_KIND_COUNT + 1];

// A dependant array holds room for the power of two at or above its count,
// so that a point shared by a whole fan does not copy its array at every
// object built on it; and for four at least, which most objects never
// outgrow, so that their first dependants take one block.
static const int DEPENDANT_MIN_ROOM = 4;

static size_t dependant_room(int count) {
    size_t room = DEPENDANT_MIN_ROOM;
    while (room < (size_t)count) room *= 2;
    return room;
}

static int append_to_dependant_array(int *count, FigureObject ***array, FigureObject *object) {
    if (*count == 0 || !*array || (*count >= DEPENDANT_MIN_ROOM && (*count & (*count - 1)) == 0)) {
        // Most arrays are new: a plain allocation is cheaper than a resize.
        const size_t size = sizeof(FigureObject *) * dependant_room(*count + 1);
        FigureObject **grown = static_cast<FigureObject **>(*array ? reallocate_block(size, *array) : allocate_block(size));
        if (!grown) return 0;
        *array = grown;
    }
    (*array)[*count] = object;
    ++*count;
    return 1;
}

// The first kept entries of the dependant array stay, in the room its rule
// gives them.
static void keep_first_dependants(FigureObject *parent, int kept) {
    note_graph_changed(parent->owner);
    parent->dependant_count = kept;
    if (kept == 0) {
        release_block(parent->dependants);
        parent->dependants = nullptr;
        return;
    }
    FigureObject **shrunk = static_cast<FigureObject **>(
        reallocate_block(sizeof(FigureObject *) * dependant_room(kept), parent->dependants));
    if (shrunk) parent->dependants = shrunk;
}

// remove_from_object_array for a dependant array, keeping its room rule.
static void remove_dependant(FigureObject *parent, FigureObject *object) {
    int kept = 0;
    for (int i = 0; i < parent->dependant_count; ++i)
        if (parent->dependants[i] != object) parent->dependants[kept++] = parent->dependants[i];
    if (kept != parent->dependant_count) keep_first_dependants(parent, kept);
}

// The parents array follows the payload in the object's block: it never
// changes size, and one allocation per object is cheaper than two.
static size_t parents_offset(size_t size) {
    return (size + alignof(FigureObject *) - 1) & ~(alignof(FigureObject *) - 1);
}

FigureObject *create_figure_object(ObjectList *list, int kind, size_t size, int parent_count,
                                   FigureObject *const *parents) {
    if (!list || size < sizeof(FigureObject) || parent_count < 0) return nullptr;
    if (parent_count > 0 && !parents) return nullptr;
    for (int i = 0; i < parent_count; ++i)
        if (!parents[i]) return nullptr;

    const size_t offset = parents_offset(size);
    const size_t block = parent_count > 0 ? offset + sizeof(FigureObject *) * (size_t)parent_count : size;
    BlockRun *run = list->block_run;
    FigureObject *object =
        static_cast<FigureObject *>(run ? allocate_run_block(run, block) : alloc_zeroed_block(block));
    if (!object) return nullptr;
    object->carved_block = run ? 1 : 0;
    fetch_for_next_blocks(object, block);
    if (parent_count > 0) {
        object->parents = reinterpret_cast<FigureObject **>(reinterpret_cast<char *>(object) + offset);
        memcpy(object->parents, parents, sizeof(FigureObject *) * (size_t)parent_count);
        object->parent_count = parent_count;
        note_graph_changed(list);
        for (int i = 0; i < parent_count; ++i) {
            FigureObject *parent = parents[i];
            if (parent->owner != list) note_graph_changed(parent->owner);
            if (!append_to_dependant_array(&parent->dependant_count, &parent->dependants, object)) {
                // Takes the object out of the parents that already list it.
                delete_object_cascade(list, &object, nullptr, nullptr);
                return nullptr;
            }
        }
    }
    object->kind = kind;
    if (is_live_counted_kind(kind)) g_live_objects[kind].fetch_add(1, std::memory_order_relaxed);
    append_object_to_list(list, object);
    return object;
}

int remove_from_object_array(int *count_address, FigureObject ***array_address,
                             FigureObject *object) {
    if (!count_address || !array_address) return 0;
    FigureObject **array = *array_address;
    if (!array) return *count_address > 0 ? 0 : 1;
    int kept = 0;
    for (int i = 0; i < *count_address; ++i)
        if (array[i] != object) array[kept++] = array[i];
    if (kept == *count_address) return 1;
    *count_address = kept;
    if (kept == 0) {
        release_block(array);
        *array_address = nullptr;
        return 1;
    }
    FigureObject **shrunk =
        static_cast<FigureObject **>(reallocate_block(sizeof(FigureObject *) * (size_t)kept, array));
    if (shrunk) *array_address = shrunk;
    return 1;
}

// The objects being deleted, each with the position of the next dependant
// to delete; the stack starts in the caller's frame and moves to the heap
// when a deep construction outgrows it.
struct DeletionFrame {
    FigureObject *object;
    int next_dependant;
};

struct DeletionStack {
    DeletionFrame *frames;
    int count;
    int capacity;
    DeletionFrame inline_frames[32];
};

static int push_deletion(DeletionStack *stack, FigureObject *object) {
    if (stack->count == stack->capacity) {
        int capacity = stack->capacity * 2;
        DeletionFrame *grown;
        if (stack->frames == stack->inline_frames) {
            grown = static_cast<DeletionFrame *>(allocate_block(sizeof(DeletionFrame) * (size_t)capacity));
            if (grown) memcpy(grown, stack->frames, sizeof(DeletionFrame) * (size_t)stack->count);
        } else {
            grown = static_cast<DeletionFrame *>(
                reallocate_block(sizeof(DeletionFrame) * (size_t)capacity, stack->frames));
        }
        if (!grown) return 0;
        stack->frames = grown;
        stack->capacity = capacity;
    }
    stack->frames[stack->count].object = object;
    stack->frames[stack->count].next_dependant = 0;
    ++stack->count;
    return 1;
}

// An object of a cascade in progress has left its list (owner none) and stays
// allocated, chained through `next` in the cascade's graveyard, until the
// cascade ends: the dependant arrays of the objects being deleted still name
// it, and are walked and freed but never searched or compacted. Only the
// parents that survive lose their entries, so deleting an object costs its
// own ties, whatever the number of its parents' dependants.
static int is_being_deleted(const FigureObject *object) { return object->owner == nullptr; }

// The arrays a deletion batch left holes in (a parent's dependants, a group's
// members), each with what compacts it, and the objects it deleted, freed at
// its end.
struct DeferredCompaction {
    FigureObject *owner;
    void (*compact)(FigureObject *owner);
};

struct DeletionBatch {
    FigureObject *graveyard;
    DeferredCompaction *deferred;
    int deferred_count;
    int deferred_capacity;
};

int compact_at_batch_end(ObjectList *list, FigureObject *owner, void (*compact)(FigureObject *owner)) {
    DeletionBatch *batch = list ? list->deletion_batch : nullptr;
    if (!batch || !owner || !compact) return 0;
    if (batch->deferred_count == batch->deferred_capacity) {
        const int capacity = batch->deferred_capacity ? batch->deferred_capacity * 2 : 8;
        DeferredCompaction *grown = static_cast<DeferredCompaction *>(
            reallocate_block(sizeof(DeferredCompaction) * (size_t)capacity, batch->deferred));
        if (!grown) return 0;
        batch->deferred = grown;
        batch->deferred_capacity = capacity;
    }
    batch->deferred[batch->deferred_count].owner = owner;
    batch->deferred[batch->deferred_count].compact = compact;
    ++batch->deferred_count;
    return 1;
}

// Below this many dependants an entry is removed at once: the shift is short,
// and most arrays never see a hole.
static const int HOLED_ARRAY_MIN = 32;

// The dependants of a parent that survived the batch, its holes struck off in
// one pass that keeps the order.
static void drop_dependant_holes(FigureObject *parent) {
    if (parent->dependant_holes == 0) return;
    int kept = 0;
    for (int j = 0; j < parent->dependant_count; ++j)
        if (!is_being_deleted(parent->dependants[j])) parent->dependants[kept++] = parent->dependants[j];
    parent->dependant_holes = 0;
    keep_first_dependants(parent, kept);
}

// The object's entry in a surviving parent becomes a hole when a batch runs
// and the parent's array is long; 0 when it is to be removed now.
static int leave_hole(ObjectList *list, FigureObject *parent) {
    if (!list || !list->deletion_batch || parent->dependant_count < HOLED_ARRAY_MIN) return 0;
    if (parent->dependant_holes == 0 && !compact_at_batch_end(list, parent, drop_dependant_holes)) return 0;
    // One entry per parent slot, as create_figure_object and merge_objects
    // keep them: a parent named twice gets two holes.
    ++parent->dependant_holes;
    note_graph_changed(list);
    return 1;
}

int begin_deletion_batch(ObjectList *list) {
    if (!list || list->deletion_batch) return 0;
    list->deletion_batch = static_cast<DeletionBatch *>(alloc_zeroed_block(sizeof(DeletionBatch)));
    return list->deletion_batch != nullptr;
}

static void release_graveyard(FigureObject *graveyard);

void end_deletion_batch(ObjectList *list) {
    DeletionBatch *batch = list ? list->deletion_batch : nullptr;
    if (!batch) return;
    list->deletion_batch = nullptr;
    // An owner deleted later in the batch is in the graveyard, its array gone
    // with its holes.
    for (int i = 0; i < batch->deferred_count; ++i)
        if (!is_being_deleted(batch->deferred[i].owner)) batch->deferred[i].compact(batch->deferred[i].owner);
    release_block(batch->deferred);
    release_graveyard(batch->graveyard);
    release_block(batch);
}

// The first steps of a deletion: out of the list and out of every parent
// that survives.
// When the whole list goes, no parent survives: its arrays are not searched
// (a point shared by a large fan made that quadratic) but walked later, which
// is safe because nothing is released before the last object is finished.
static void detach_for_deletion(ObjectList *list, FigureObject *object, int whole_list) {
    note_graph_changed(list);
    unlink_object_from_list(object, list);
    object->owner = nullptr;
    for (int i = 0; i < object->parent_count && object->parents; ++i) {
        FigureObject *parent = object->parents[i];
        object->parents[i] = nullptr;
        if (!parent || is_being_deleted(parent) || whole_list) continue;
        if (parent->dependants && !leave_hole(list, parent)) remove_dependant(parent, object);
        const KindGraphSlots *slots = graph_slots_of(parent);
        if (slots) slots->drop_extent(parent);
    }
    // The array goes with the object's block.
    object->parents = nullptr;
    object->parent_count = 0;
}

// The owner (group, container, calculator) forgets a member that goes.
static void leave_owner(FigureObject *owner, FigureObject *member) {
    const KindGraphSlots *slots = graph_slots_of(owner);
    if (slots) slots->member_leaves(owner, member);
}

// The last steps, once every dependant is gone: ties, owned data, handler;
// the memory goes to the graveyard.
// When the whole list goes, the owners go too: their member arrays are not
// searched (a group or container of a large file's every point made closing
// it quadratic); the members' memory outlives them to the end.
static void finish_deletion(FigureObject *object, ObjectDeletionHandler handler, void *user_data,
                            FigureObject **graveyard, int whole_list) {
    release_block(object->dependants);
    object->dependants = nullptr;
    object->dependant_count = 0;
    object->dependant_holes = 0;
    object->alias = nullptr;

    if (object->back_links) remove_all_back_links(object);
    if (object->links) remove_all_links(object);
    release_block(object->back_links);
    object->back_links = nullptr;
    object->back_link_count = 0;
    release_block(object->links);
    object->links = nullptr;
    object->link_count = 0;

    if (object->owner_group && !whole_list) {
        FigureObject *group = object->owner_group;
        leave_owner(group, object);
        invalidate_dependants(group);
    }
    object->owner_group = nullptr;
    if (object->owner_container && !whole_list) {
        FigureObject *container = object->owner_container;
        leave_owner(container, object);
        invalidate_dependants(container);
    }
    object->owner_container = nullptr;
    if (object->calculator && !whole_list) leave_owner(object->calculator, object);
    object->calculator = nullptr;

    release_block(object->layer_ids);
    object->layer_ids = nullptr;
    object->layer_count = 0;
    release_block(object->style);
    object->style = nullptr;
    if (object->properties) {
        clear_property_list(object->properties);
        release_block(object->properties);
        object->properties = nullptr;
    }
    release_block(object->comment);
    object->comment = nullptr;
    release_block(object->generic_command);
    object->generic_command = nullptr;

    const KindRow *row = get_kind_row(object->kind);
    if (row) row->release_payload(object);
    if (is_live_counted_kind(object->kind)) g_live_objects[object->kind].fetch_sub(1, std::memory_order_relaxed);

    if (handler) handler(object, user_data);
    // A hole of a deletion batch may still lead an invalidation here.
    object->evaluated = 0;
    object->next = *graveyard;
    *graveyard = object;
}

// Depth first on an explicit stack from an object already detached: an
// object leaves its parents when it is reached, and is finished once its
// last dependant is gone, so a chain of any length deletes without deep
// recursion and the handler sees dependants before the objects they depend
// on. A dependant met again (a repeated parent, or reached through another
// parent first) is already on its way and is passed over.
static void delete_detached_cascade(ObjectList *list, FigureObject *root, ObjectDeletionHandler handler,
                                    void *user_data, FigureObject **graveyard, int whole_list) {
    DeletionStack stack;
    stack.frames = stack.inline_frames;
    stack.count = 0;
    stack.capacity = 32;
    push_deletion(&stack, root);
    while (stack.count > 0) {
        DeletionFrame *frame = &stack.frames[stack.count - 1];
        FigureObject *top = frame->object;
        if (top->dependants && frame->next_dependant < top->dependant_count) {
            FigureObject *dependant = top->dependants[frame->next_dependant++];
            if (!dependant || is_being_deleted(dependant)) continue;
            detach_for_deletion(list, dependant, whole_list);
            if (!push_deletion(&stack, dependant))
                delete_detached_cascade(list, dependant, handler, user_data, graveyard, whole_list);
            continue;
        }
        --stack.count;
        finish_deletion(top, handler, user_data, graveyard, whole_list);
    }
    if (stack.frames != stack.inline_frames) release_block(stack.frames);
}

static void release_graveyard(FigureObject *graveyard) {
    while (graveyard) {
        FigureObject *dead = graveyard;
        graveyard = dead->next;
        if (dead->carved_block) release_run_block(dead);
        else release_block(dead);
    }
}

int delete_object_cascade(ObjectList *list, FigureObject **object_address,
                          ObjectDeletionHandler handler, void *user_data) {
    if (!list || !object_address || !*object_address) return 0;
    FigureObject *object = *object_address;
    FigureObject *graveyard = nullptr;
    detach_for_deletion(list, object, 0);
    // In a batch the memory stays until its end: the holes name it.
    DeletionBatch *batch = list->deletion_batch;
    delete_detached_cascade(list, object, handler, user_data, batch ? &batch->graveyard : &graveyard, 0);
    release_graveyard(graveyard);
    *object_address = nullptr;
    return 1;
}

int delete_all_objects(ObjectDeletionHandler handler, ObjectList *list, void *user_data) {
    if (!list) return 0;
    // The holes of a batch name objects freed with it.
    end_deletion_batch(list);
    // Nothing is left to search: no entry is taken out one by one.
    drop_equivalence_index(list);
    FigureObject *graveyard = nullptr;
    while (list->first) {
        FigureObject *object = list->first;
        detach_for_deletion(list, object, 1);
        delete_detached_cascade(list, object, handler, user_data, &graveyard, 1);
    }
    release_graveyard(graveyard);
    return 1;
}

int delete_object(ObjectList *list, void *user_data, ObjectDeletionHandler handler,
                  FigureObject **object_address) {
    if (!list || !object_address) return 0;
    if (*object_address) delete_object_cascade(list, object_address, handler, user_data);
    *object_address = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Equivalence.

static int count_occurrences(FigureObject *const *array, int count, const FigureObject *object) {
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (array[i] == object) ++found;
    return found;
}

// 1 when the two arrays of count entries hold the same objects the same
// number of times: each parent is matched exactly once, so (a, a) is not
// (a, b).
static int same_parents_as_multiset(FigureObject *const *a, FigureObject *const *b, int count) {
    for (int i = 0; i < count; ++i) {
        if (count_occurrences(a, i, a[i]) > 0) continue;  // counted at its first occurrence
        if (count_occurrences(a, count, a[i]) != count_occurrences(b, count, a[i])) return 0;
    }
    return 1;
}

static int same_parents_in_order(FigureObject *const *a, FigureObject *const *b, int count) {
    for (int i = 0; i < count; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

int is_symmetric_condition(const char *operator_text) {
    if (!operator_text || !*operator_text) return 0;
    static const char *const symmetric[] = {"eq", "neq", "and", "or", "xor"};
    for (const char *name : symmetric)
        if (strcmp(operator_text, name) == 0) return 1;
    return 0;
}

// Parents that may be objects of one family are told apart by their place:
// the source and the axis of a symmetry, the start and end of a move, the
// centre and the moved point, the vector moved and the vector it moves by.
int build_code_compares_in_order(int build_code) {
    switch (build_code) {
    case BUILD_POINT_BUILT_BY_TWO_NUMBERS:
    case BUILD_POINT_BUILT_CENTRAL_SYMETRY:
    case BUILD_POINT_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_POINT_BUILT_ROTATE:
    case BUILD_POINT_BUILT_DILATE:
    case BUILD_LINE_BUILT_ANGLE_BISECTOR:
    case BUILD_LINE_BUILT_AXIAL_SYMETRY:
    case BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR:
    case BUILD_LINE_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_VECTOR_BUILT_AXIAL_SYMETRY:
    case BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR:
    case BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS:
    case BUILD_CIRCLE_BUILT_AXIAL_SYMETRY:
    case BUILD_CIRCLE_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_CIRCLE_ARC_BUILT_AXIAL_SYMETRY:
    case BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_POLYGON_BUILT_AXIAL_SYMETRY:
    case BUILD_POLYGON_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_LOCUS_BUILT_AXIAL_SYMETRY:
    case BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_CONIC_BUILT_AXIAL_SYMETRY:
    case BUILD_CONIC_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_TRACE_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_TWO_POINTS:
    case BUILD_NUMBER_BUILT_CALCULATOR_RESULT:
    // The numbers of an expression stand for its variables in turn.
    case BUILD_NUMBER_BUILT_EXPRESSION_RESULT:
        return 1;
    default:
        return 0;
    }
}

int build_code_order_mode(int build_code) {
    return build_code_compares_in_order(build_code) ? PARENTS_SAME_ORDER : PARENTS_ANY_ORDER;
}

// Whether two objects of this kind and construction compare their parents
// position by position.
static int compares_parents_in_order(const KindRow *row, const ObjectKindParameters *parameters) {
    if (build_code_compares_in_order(parameters->build_code)) return 1;
    if (parameters->build_code == BUILD_NUMBER_BUILT_CONDITION_RESULT) {
        const char *op = parameters->key.text;
        return op && *op && !is_symmetric_condition(op);
    }
    return row && row->graph.parents_in_order;
}

struct EquivalenceQuery {
    int parent_count;
    FigureObject *const *parents;
    int kind;
    int build_code;
    const EquivalenceKey *key;
    int order_mode;
    const KindRow *row;  // the kind's, none outside the table
};

// Below this many dependants of a parent, walking them is cheaper than
// hashing.
static const int EQUIVALENCE_WALK_LIMIT = 16;

static int is_equivalent_candidate(FigureObject *candidate, void *data) {
    const EquivalenceQuery *q = static_cast<const EquivalenceQuery *>(data);
    if (candidate->kind != q->kind) return 0;
    ObjectKindParameters parameters;
    read_object_kind_parameters(candidate, &parameters);
    if (parameters.build_code != q->build_code) return 0;
    if (q->key && q->row && !q->row->graph.key_matches(&parameters, q->key)) return 0;
    if (candidate->parent_count != q->parent_count || !candidate->parents) return 0;
    return q->order_mode == PARENTS_SAME_ORDER
               ? same_parents_in_order(candidate->parents, q->parents, q->parent_count)
               : same_parents_as_multiset(candidate->parents, q->parents, q->parent_count);
}

// Every object built on the given parents is a dependant of each of them:
// the one with the fewest dependants has the shortest list to search.
static const FigureObject *least_shared_parent(int parent_count, FigureObject *const *parents) {
    const FigureObject *least = parents[0];
    for (int i = 1; i < parent_count; ++i)
        if (parents[i]->dependant_count < least->dependant_count) least = parents[i];
    return least;
}

// The equivalent objects among the parent's dependants, as
// find_indexed_equivalents counts them: stopping at the second, and an
// object listed twice (a repeated parent) counted once.
static int count_equivalent_dependants(const FigureObject *parent, EquivalenceQuery *query,
                                       FigureObject **out_first) {
    *out_first = nullptr;
    int accepted = 0;
    for (int i = 0; i < parent->dependant_count && parent->dependants; ++i) {
        FigureObject *candidate = parent->dependants[i];
        if (!candidate || candidate == *out_first) continue;
        if (!is_equivalent_candidate(candidate, query)) continue;
        if (++accepted == 1) *out_first = candidate;
        else break;
    }
    return accepted;
}

int find_equivalent_object(int parent_count, FigureObject *const *parents, int kind, int build_code,
                           const EquivalenceKey *key, int order_mode, FigureObject **out_object) {
    if (out_object) *out_object = nullptr;
    if (!parents || parent_count < 1) return EQUIVALENT_ERROR_NO_PARENTS;
    for (int i = 0; i < parent_count; ++i)
        if (!parents[i]) return EQUIVALENT_ERROR_MISSING_PARENT;
    if (order_mode != PARENTS_ANY_ORDER && order_mode != PARENTS_SAME_ORDER)
        return EQUIVALENT_ERROR_ORDER_MODE;

    EquivalenceQuery query = {parent_count, parents, kind, build_code, key, order_mode, get_kind_row(kind)};
    const FigureObject *first = parents[0];
    // A parent with many dependants (a point shared by a whole fan) made the
    // walk below cost the fan for each object built on it: another parent's
    // few dependants, or else the list's index, give the objects of that
    // kind built on these very parents. Only when two of them match does the
    // walk decide which comes first.
    if (first->dependant_count > EQUIVALENCE_WALK_LIMIT) {
        FigureObject *found = nullptr;
        const FigureObject *least = least_shared_parent(parent_count, parents);
        int matches = least->dependant_count <= EQUIVALENCE_WALK_LIMIT
                          ? count_equivalent_dependants(least, &query, &found)
                          : find_indexed_equivalents(first->owner, kind, parent_count, parents,
                                                     is_equivalent_candidate, &query, &found);
        if (matches == 0) return EQUIVALENT_NONE;
        if (matches == 1) {
            if (out_object) *out_object = found;
            return EQUIVALENT_FOUND;
        }
    }
    for (int i = 0; i < first->dependant_count && first->dependants; ++i) {
        FigureObject *candidate = first->dependants[i];
        if (!candidate || !is_equivalent_candidate(candidate, &query)) continue;
        if (out_object) *out_object = candidate;
        return EQUIVALENT_FOUND;
    }
    return EQUIVALENT_NONE;
}

int are_objects_equivalent(const FigureObject *a, const FigureObject *b) {
    if (!a || !b || a == b) return 0;
    if (a->parent_count <= 0 || a->parent_count != b->parent_count || !a->parents || !b->parents)
        return 0;
    if (a->kind != b->kind) return 0;
    if (a->kind == KIND_POINT_ON || a->kind == KIND_POINT_IN) return 0;
    ObjectKindParameters pa;
    ObjectKindParameters pb;
    read_object_kind_parameters(a, &pa);
    read_object_kind_parameters(b, &pb);
    if (pa.build_code != pb.build_code) return 0;
    // Every copy of a number is made anew, each shown by a label of its own.
    if (a->kind == KIND_NUMBER_BUILT && pa.build_code == BUILD_NUMBER_BUILT_COPY_OF_NUMBER) return 0;
    const KindRow *row = get_kind_row(a->kind);
    if (row && !row->graph.key_matches(&pa, &pb.key)) return 0;
    if (row && row->graph.same_own_values(const_cast<FigureObject *>(a), const_cast<FigureObject *>(b)) != 1)
        return 0;
    if (a->kind == KIND_POINT_INTERS && pa.intersection_index != pb.intersection_index) return 0;
    // An angle by three points is measured at its middle point: AOB is BOA,
    // as its builder finds, but not OAB.
    if (pa.build_code == BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS && a->parent_count == 3) {
        FigureObject *const *x = a->parents;
        FigureObject *const *y = b->parents;
        return x[1] == y[1] && ((x[0] == y[0] && x[2] == y[2]) || (x[0] == y[2] && x[2] == y[0]));
    }
    if (compares_parents_in_order(row, &pa))
        return same_parents_in_order(a->parents, b->parents, a->parent_count);
    return same_parents_as_multiset(a->parents, b->parents, a->parent_count);
}

// ---------------------------------------------------------------------------
// Merging.

// The first pair (earlier r, later s) of the object's dependants with s
// equivalent to r, neither of them an object the merges under way leave for
// their callers to delete: kept, it would take with it what was moved onto
// it; merged away, it would be deleted twice.
static int find_equivalent_dependants(FigureObject *object, const FigureObject *doomed,
                                      const FigureObject *outer_doomed, FigureObject **out_r,
                                      FigureObject **out_s) {
    for (int j = 1; j < object->dependant_count; ++j)
        for (int i = 0; i < j; ++i) {
            FigureObject *r = object->dependants[i];
            FigureObject *s = object->dependants[j];
            if (r == doomed || s == doomed || r == outer_doomed || s == outer_doomed) continue;
            if (are_objects_equivalent(s, r)) {
                *out_r = r;
                *out_s = s;
                return 1;
            }
        }
    return 0;
}

// The objects that showed the duplicate show the object that takes its place,
// under the same slot: the duplicate goes, and its links would go with it.
// A holder that already shows the kept object keeps that link alone, and
// what it showed of the duplicate shows the kept object under that link's
// slot: a slot without a link shows nothing and is dropped.
static void move_back_links(FigureObject *kept, FigureObject *duplicate) {
    while (duplicate->back_link_count > 0) {
        FigureObject *holder = duplicate->back_links[0];
        int slot = 0;
        get_link_slot(holder, duplicate, &slot);
        if (remove_object_link(holder, duplicate) != 1) return;
        if (holder == kept || slot <= 0) continue;
        int kept_slot = slot;
        const KindGraphSlots *slots = graph_slots_of(holder);
        if (add_object_link(holder, kept, &kept_slot) == LINK_EXISTS && kept_slot != slot && slots)
            slots->references_moved(holder, slot, kept_slot);
    }
}

// merge_objects; outer_doomed is the duplicate of the outermost merge, which
// its caller deletes.
static int merge_into(FigureObject *kept, FigureObject *duplicate, ObjectMergeCallback merge_callback,
                      ObjectDeletionHandler handler, void *user_data, FigureObject *outer_doomed) {
    if (!kept || !duplicate || kept == duplicate) return 0;
    if (!kept->owner || kept->owner != duplicate->owner) return 0;
    if (is_descendant_of(kept, duplicate)) return 0;

    note_graph_changed(kept->owner);
    if (duplicate->dependants && duplicate->dependant_count > 0) {
        int moved = duplicate->dependant_count;
        FigureObject **joined = static_cast<FigureObject **>(reallocate_block(
            sizeof(FigureObject *) * dependant_room(kept->dependant_count + moved), kept->dependants));
        if (!joined) return 0;
        memcpy(joined + kept->dependant_count, duplicate->dependants, sizeof(FigureObject *) * (size_t)moved);
        kept->dependants = joined;
        kept->dependant_count += moved;
        for (int i = 0; i < moved; ++i) {
            FigureObject *dependant = duplicate->dependants[i];
            if (!dependant) continue;
            note_equivalence_left(dependant->owner, dependant);
            for (int j = 0; j < dependant->parent_count; ++j)
                if (dependant->parents[j] == duplicate) dependant->parents[j] = kept;
            note_equivalence_joined(dependant->owner, dependant);
            invalidate_dependants(dependant);
        }
        release_block(duplicate->dependants);
        duplicate->dependants = nullptr;
        duplicate->dependant_count = 0;
    }
    move_back_links(kept, duplicate);

    // Dependants that the move made equivalent are merged in turn; every pass
    // deletes one object, so the scan ends.
    FigureObject *r = nullptr;
    FigureObject *s = nullptr;
    while (find_equivalent_dependants(kept, duplicate, outer_doomed, &r, &s)) {
        // A refused inner merge would take s's dependants down with it.
        if (!merge_into(r, s, merge_callback, handler, user_data, outer_doomed)) return 0;
        if (merge_callback) merge_callback(r, s, user_data);
        delete_object_cascade(kept->owner, &s, handler, user_data);
    }
    return 1;
}

int merge_objects(FigureObject *kept, FigureObject *duplicate, ObjectMergeCallback merge_callback,
                  ObjectDeletionHandler handler, void *user_data) {
    return merge_into(kept, duplicate, merge_callback, handler, user_data, duplicate);
}

FigureObject *find_equal_macro(ObjectList *list, FigureObject *macro) {
    if (!list || !macro || macro->kind != KIND_MACRO) return nullptr;
    for (FigureObject *other = list->first; other; other = other->next)
        if (other != macro && other->kind == KIND_MACRO && graph_slots_of(macro)->same_definition(macro, other) == 1)
            return other;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Parents and incidence.

int find_parent_index(const FigureObject *object, const FigureObject *candidate) {
    if (!object || !candidate || !object->parents) return -1;
    for (int i = 0; i < object->parent_count; ++i)
        if (object->parents[i] == candidate) return i;
    return -1;
}

int have_same_parents(const FigureObject *a, const FigureObject *b) {
    if (!a || !b || !a->parents || !b->parents || a->parent_count <= 0) return 0;
    if (a->parent_count != b->parent_count) return 0;
    return same_parents_in_order(a->parents, b->parents, a->parent_count);
}

FigureObject *get_instance_macro_object(FigureObject *instance) {
    if (!instance || !is_macro_instance_kind(instance->kind) || instance->parent_count < 1 || !instance->parents)
        return nullptr;
    FigureObject *macro = instance->parents[0];
    if (!macro || macro->kind != KIND_MACRO) return nullptr;
    ObjectKindParameters parameters;
    read_object_kind_parameters(instance, &parameters);
    return graph_slots_of(macro)->final_object(macro, parameters.key.output_index);
}

// Initial object i of an evaluated macro; none for another object.
static FigureObject *macro_initial_object(FigureObject *macro, int index) {
    const KindGraphSlots *slots = graph_slots_of(macro);
    return slots ? slots->initial_object(macro, index) : nullptr;
}

// The point lies on the object because of how the point was built.
static int incident_by_point_construction(FigureObject *point, FigureObject *object) {
    const KindGraphSlots *slots = graph_slots_of(point);
    return slots && slots->lies_on_by_construction(point, object);
}

// The point lies on the object because of how the object was built.
static int incident_by_object_construction(FigureObject *point, FigureObject *object) {
    const KindGraphSlots *slots = graph_slots_of(object);
    return slots && slots->passes_through_by_construction(point, object);
}

int is_incident_by_construction(FigureObject *point, FigureObject *object) {
    FigureObject *p = point;
    FigureObject *o = object;
    for (;;) {
        if (!p || !o || !is_point_kind(p->kind)) return 0;
        // A macro instance stands for an object of its macro: look through it.
        if (p->parent_count > 0 && is_macro_instance_kind(p->kind)) {
            int i = find_parent_index(p, o);
            if (i >= 1) {
                o = macro_initial_object(p->parents[0], i - 1);
                p = get_instance_macro_object(p);
                if (!o || !p) return 0;
                continue;
            }
            if (is_macro_instance_kind(o->kind) && have_same_parents(o, p)) {
                p = get_instance_macro_object(p);
                o = get_instance_macro_object(o);
                if (!o || !p) return 0;
                continue;
            }
        }
        if (incident_by_point_construction(p, o)) return 1;
        if (o->parent_count <= 0 || !o->parents) return 0;
        if (is_macro_instance_kind(o->kind)) {
            int i = find_parent_index(o, p);
            if (i >= 1) {
                p = macro_initial_object(o->parents[0], i - 1);
                o = get_instance_macro_object(o);
                if (!o || !p) return 0;
                continue;
            }
            if (is_macro_instance_kind(p->kind) && have_same_parents(p, o)) return 0;
        }
        return incident_by_object_construction(p, o);
    }
}

// ---------------------------------------------------------------------------
// Groups.

// 1 when the group lists the object, its owner group, among its members.
static int is_listed_member(FigureObject *group, FigureObject *object) {
    const KindGraphSlots *slots = graph_slots_of(group);
    int count = 0;
    FigureObject *const *members = slots ? slots->members(group, &count) : nullptr;
    if (!members || object->owner_group != group) return 0;
    for (int i = 0; i < count; ++i)
        if (members[i] == object) return 1;
    return 0;
}

FigureObject *get_outermost_group(FigureObject *object) {
    if (!object) return nullptr;
    FigureObject *outermost = nullptr;
    FigureObject *below = object;
    while (below->owner_group && below->owner_group != object &&
           is_listed_member(below->owner_group, below)) {
        outermost = below->owner_group;
        below = outermost;
    }
    return outermost;
}

int append_to_object_array(int *count_address, FigureObject ***array_address, FigureObject *object,
                           int *capacity_address) {
    if (!count_address || !array_address || !capacity_address) return 0;
    if (*count_address >= *capacity_address) {
        int capacity = *count_address + 8;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, *array_address));
        if (!grown) return 0;
        *array_address = grown;
        *capacity_address = capacity;
    }
    (*array_address)[(*count_address)++] = object;
    return 1;
}

int collect_group_members(FigureObject *group, FigureObject ***array, int *count, int *capacity) {
    if (!group || !array || !count || !capacity) return 0;
    int member_count = 0;
    const KindGraphSlots *slots = graph_slots_of(group);
    FigureObject *const *members = slots ? slots->members(group, &member_count) : nullptr;
    for (int i = 0; i < member_count && members; ++i) {
        FigureObject *member = members[i];
        if (!member) continue;
        int added = member->kind == KIND_GROUP ? collect_group_members(member, array, count, capacity)
                                               : append_to_object_array(count, array, member, capacity);
        if (!added) return 0;
    }
    return 1;
}

int get_group_leaf_objects(FigureObject *group, FigureObject ***out_array, int *out_count,
                           Figure *figure) {
    if (out_array) *out_array = nullptr;
    if (out_count) *out_count = 0;
    if (!group || !out_array || !out_count || group->kind != KIND_GROUP) return 0;
    FigureObject **array = nullptr;
    int count = 0;
    int capacity = 0;
    if (!collect_group_members(group, &array, &count, &capacity)) {
        release_block(array);
        return 0;
    }
    *out_array = array;
    *out_count = count;
    return 1;
}

struct InteriorDragCheck {
    FigureObject *start;
    int blocked;
};

static int find_move_lock(FigureObject *object, int depth, void *user_data) {
    InteriorDragCheck *check = static_cast<InteriorDragCheck *>(user_data);
    if (depth > 0 && is_carried_kind(object->kind)) return 1;
    if (object->flags & STATE_MOVE_LOCKED) {
        check->blocked = 1;
        return 2;
    }
    return 1;
}

int is_polygon_interior_draggable(Figure *figure, FigureObject *polygon) {
    if (!figure || !polygon) return 0;
    if (polygon->kind != KIND_POLYGON_BY_N_POINTS && polygon->kind != KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT)
        return 0;
    const uint32_t fixed = STATE_TEMPLATE | STATE_MOVE_LOCKED;
    if (polygon->flags & fixed) return 0;
    if (polygon->parent_count < 1 || !polygon->parents) return 0;
    for (int i = 0; i < polygon->parent_count; ++i) {
        FigureObject *point = polygon->parents[i];
        if (!point || point->kind != KIND_POINT_FREE || (point->flags & fixed)) return 0;
    }
    if (!figure->modes.move_lock_active) return 1;
    for (int i = 0; i < polygon->parent_count; ++i) {
        InteriorDragCheck check = {polygon->parents[i], 0};
        int walked = walk_object_graph(find_move_lock, &check, figure, polygon->parents[i], WALK_DEPENDANTS);
        if (check.blocked || walked != 1) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Requests to the figure's hooks.

int request_action_command(ObjectList *list, const char *command, const char *event,
                           const char *arguments) {
    if (!list || !command || !*command || !event || !*event) return 0;
    if (!list->hooks.run_action) return 0;
    return list->hooks.run_action(list, event, command, arguments, list->owner) == 1 ? 1 : 0;
}

static void release_hook_text(ObjectList *list, char *text) {
    if (list->hooks.release_string)
        list->hooks.release_string(text);
    else
        release_block(text);
}

// Asks a text hook (number text without unit, or plain text) and stores a
// copy of its answer; the hook's own string goes back through the list.
static int request_hook_text(char **out_text, ObjectList *list, FigureObject *object, int plain_text) {
    char *text = nullptr;
    int answered = plain_text ? list->hooks.text_markup(list, object, &text, list->owner)
                              : list->hooks.number_text(list, object, 0, &text, list->owner);
    int stored = answered == 1 && store_string_copy(text, out_text) == 1 && *out_text;
    if (text) release_hook_text(list, text);
    return stored ? 1 : 0;
}

int request_value_text(char **out_text, ObjectList *list, FigureObject *number) {
    if (out_text) *out_text = nullptr;
    if (!out_text || !list || !number || !list->hooks.number_text) return 0;
    return request_hook_text(out_text, list, number, 0);
}

int request_text_extent(ObjectList *list, double *out_width, const char *text, double *out_height,
                        const char *font, double size) {
    if (out_width) *out_width = 0.0;
    if (out_height) *out_height = 0.0;
    if (!list || !out_width || !out_height || !text || !*text || !list->hooks.measure_text) return 0;
    return list->hooks.measure_text(list, text, font, size, out_width, out_height, list->owner) == 1 ? 1 : 0;
}

int request_object_text(char **out_text, ObjectList *list, FigureObject *object) {
    if (out_text) *out_text = nullptr;
    if (!out_text || !list || !object || !is_text_object(object) || !list->hooks.text_markup) return 0;
    return request_hook_text(out_text, list, object, 1);
}

// ---------------------------------------------------------------------------
// Relation keys.

static char *join_key(const char *key, const char *suffix) {
    size_t key_length = strlen(key);
    size_t suffix_length = strlen(suffix);
    char *joined = static_cast<char *>(allocate_block(key_length + suffix_length + 1));
    if (!joined) return nullptr;
    memcpy(joined, key, key_length);
    memcpy(joined + key_length, suffix, suffix_length + 1);
    return joined;
}

static int is_condition_operator(const char *text) {
    static const char *const operators[] = {"eq", "neq", "lt", "lte", "gt", "gte", "and", "or", "xor"};
    if (!text) return 0;
    for (const char *name : operators)
        if (strcmp(text, name) == 0) return 1;
    return 0;
}

char *get_relation_key(const FigureObject *object) {
    if (!object) return nullptr;
    ObjectKindParameters parameters;
    read_object_kind_parameters(object, &parameters);
    int code = parameters.build_code;
    if (code >= 1 && code <= BUILD_CODE_COUNT) {
        const char *key = get_build_code_key(code);
        if (code == BUILD_NUMBER_BUILT_CONDITION_RESULT && is_condition_operator(parameters.key.text)) {
            char *with_separator = join_key(key, "_");
            char *joined = with_separator ? join_key(with_separator, parameters.key.text) : nullptr;
            release_block(with_separator);
            return joined;
        }
        return duplicate_text(key);
    }
    const char *key = get_object_kind_key(object->kind);
    if (!key) return nullptr;
    const char *suffix = graph_slots_of(object)->key_suffix(object, &parameters);
    return suffix ? join_key(key, suffix) : duplicate_text(key);
}
