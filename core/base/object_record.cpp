// The object list and runtime object ids (see object_record.h).
#include "core/base/object_record.h"

#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"

#include <stdint.h>
#include <stdlib.h>

static_assert(sizeof(FigureObject) % alignof(double) == 0 &&
                  sizeof(FigureObject) % alignof(void *) == 0 &&
                  sizeof(FigureObject) % alignof(long long) == 0,
              "a payload placed after the header must stay aligned");

static const long long SECONDS_PER_DAY = 86400;

// ---------------------------------------------------------------------------
// The index of the ids in use: every nonzero id of a chained object, counted
// (ids repeat until make_object_ids_unique), in an open-addressed table with
// linear probing. It is a cache: when it cannot be kept (no memory, a chain
// that changed behind its back) it is dropped and rebuilt by the next ask.

struct IdCount {
    int id;     // 0 = empty slot
    int count;  // chained objects with the id, > 0 in a used slot
    FigureObject *object;  // the object with the id while count is 1, when known
};

struct ObjectIdIndex {
    IdCount *slots;
    size_t mask;      // slot count - 1, a power of two
    int used;         // slots holding an id
    int object_count; // the list's count it was kept for
    // Every id in [run_start, run_end) is in use: a search from run_start
    // resumes at run_end, so ids taken one after another cost no rescan.
    long long run_start, run_end;
};

// Fill at most half of the slots, so that probes stay short.
static const size_t ID_INDEX_MIN_SLOTS = 64;

static size_t id_home(const ObjectIdIndex *index, int id) {
    return (size_t)(((uint64_t)(uint32_t)id * 0x9E3779B97F4A7C15ull) >> 32) & index->mask;
}

// The slot holding id, or the empty slot where it would go.
static size_t find_id_slot(const ObjectIdIndex *index, int id) {
    size_t i = id_home(index, id);
    while (index->slots[i].id != 0 && index->slots[i].id != id) i = (i + 1) & index->mask;
    return i;
}

static int index_has_id(const ObjectIdIndex *index, long long id) {
    if (id <= 0 || id > INT32_MAX) return 0;
    return index->slots[find_id_slot(index, (int)id)].id == id;
}

static void drop_id_index(ObjectList *list) {
    if (!list->id_index) return;
    release_block(list->id_index->slots);
    release_block(list->id_index);
    list->id_index = nullptr;
}

static int resize_id_index(ObjectIdIndex *index, size_t slot_count) {
    IdCount *slots = static_cast<IdCount *>(alloc_zeroed_block(sizeof(IdCount) * slot_count));
    if (!slots) return 0;
    IdCount *old = index->slots;
    size_t old_count = old ? index->mask + 1 : 0;
    index->slots = slots;
    index->mask = slot_count - 1;
    for (size_t i = 0; i < old_count; ++i)
        if (old[i].id != 0) index->slots[find_id_slot(index, old[i].id)] = old[i];
    release_block(old);
    return 1;
}

static void index_add_id(ObjectList *list, int id, FigureObject *object) {
    ObjectIdIndex *index = list->id_index;
    if (!index || id == 0) return;
    if ((size_t)(index->used + 1) * 2 > index->mask + 1 && !resize_id_index(index, (index->mask + 1) * 2)) {
        drop_id_index(list);
        return;
    }
    IdCount *slot = &index->slots[find_id_slot(index, id)];
    if (slot->id == 0) {
        slot->id = id;
        ++index->used;
    }
    ++slot->count;
    slot->object = slot->count == 1 ? object : nullptr;
}

static void index_remove_id(ObjectList *list, int id) {
    ObjectIdIndex *index = list->id_index;
    if (!index || id == 0) return;
    size_t i = find_id_slot(index, id);
    if (index->slots[i].id != id) {
        // An id the index never saw: it no longer matches the chain.
        drop_id_index(list);
        return;
    }
    // Which of the objects left keeps the id is not known here: the next
    // search by id finds out.
    index->slots[i].object = nullptr;
    if (--index->slots[i].count > 0) return;
    // Backward-shift deletion: pull later entries of the probe run into the
    // hole so that no search stops short of them.
    size_t hole = i;
    for (size_t j = (hole + 1) & index->mask; index->slots[j].id != 0; j = (j + 1) & index->mask) {
        size_t home = id_home(index, index->slots[j].id);
        // Movable unless its home lies cyclically in (hole, j].
        int stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (stays) continue;
        index->slots[hole] = index->slots[j];
        hole = j;
    }
    index->slots[hole].id = 0;
    index->slots[hole].count = 0;
    index->slots[hole].object = nullptr;
    --index->used;
    if (id >= index->run_start && id < index->run_end) index->run_end = id;
}

// Builds the index from the chain; 0 (and no index) when memory runs out.
static int build_id_index(ObjectList *list) {
    drop_id_index(list);
    ObjectIdIndex *index = static_cast<ObjectIdIndex *>(alloc_zeroed_block(sizeof(ObjectIdIndex)));
    size_t slot_count = ID_INDEX_MIN_SLOTS;
    int with_id = 0;
    for (FigureObject *object = list->first; object; object = object->next)
        if (object->id != 0) ++with_id;
    while (slot_count < (size_t)with_id * 2) slot_count *= 2;
    if (!index || !resize_id_index(index, slot_count)) {
        release_block(index);
        return 0;
    }
    list->id_index = index;
    for (FigureObject *object = list->first; object && list->id_index; object = object->next) {
        object->indexed_id = object->id;
        index_add_id(list, object->id, object);
    }
    if (!list->id_index) return 0;
    index->object_count = list->count;
    return 1;
}

static void note_object_joined(ObjectList *list, FigureObject *object) {
    if (!list->id_index) return;
    ++list->id_index->object_count;
    object->indexed_id = object->id;
    index_add_id(list, object->id, object);
}

// 0 (and the index dropped) when the object's id was changed behind the
// index's back: what the index holds is then unknown.
static int index_matches(ObjectList *list, const FigureObject *object) {
    if (!list->id_index) return 0;
    if (object->indexed_id == object->id) return 1;
    drop_id_index(list);
    return 0;
}

static void note_object_left(ObjectList *list, const FigureObject *object) {
    if (!index_matches(list, object)) return;
    --list->id_index->object_count;
    index_remove_id(list, object->indexed_id);
}

void note_object_id_joined(ObjectList *list, FigureObject *object) {
    if (!list || !object) return;
    note_object_joined(list, object);
    if (object->id != 0) ++list->id_notes;
    if (object->kind == KIND_ACTION || is_button_kind(object->kind) || object->generic_command) ++list->script_notes;
}

void note_object_command_given(FigureObject *object) {
    if (object && object->owner && object->generic_command) ++object->owner->script_notes;
}

void note_object_id_left(ObjectList *list, const FigureObject *object) {
    if (list && object) note_object_left(list, object);
}

void drop_object_id_index(ObjectList *list) {
    if (list) drop_id_index(list);
}

ObjectList *create_object_list(void) {
    return static_cast<ObjectList *>(alloc_zeroed_block(sizeof(ObjectList)));
}

int for_each_object(ObjectList *list, void *user_data, ObjectVisitor visitor) {
    if (!list || !visitor) return 0;
    for (FigureObject *object = list->first; object; object = object->next)
        if (visitor(object, user_data) != 1) break;
    return 1;
}

FigureObject *get_first_object(ObjectList *list) { return list ? list->first : nullptr; }

// The object the index holds for an id that one chained object has; none
// when the index cannot tell (no index, the id repeated or unknown), and the
// list is then walked. An object whose id was written behind the index's back
// does not match and is not taken.
static FigureObject *indexed_object(ObjectList *list, int id) {
    if (list->id_index && list->id_index->object_count != list->count) drop_id_index(list);
    if (!list->id_index && !build_id_index(list)) return nullptr;
    const IdCount *slot = &list->id_index->slots[find_id_slot(list->id_index, id)];
    FigureObject *object = slot->id == id && slot->count == 1 ? slot->object : nullptr;
    if (object && object->owner == list && object->id == id && object->indexed_id == id) return object;
    return nullptr;
}

FigureObject *earlier_in_list(const ObjectList *list, FigureObject *a, FigureObject *b) {
    for (FigureObject *o = list ? list->first : nullptr; o && o != a; o = o->next)
        if (o == b) return b;
    return a;
}

FigureObject *find_object_by_id(ObjectList *list, int id) {
    if (!list || id == 0) return nullptr;
    // Actions and the host look objects up by id one after another: a walk
    // each would make naming every object of a large figure quadratic.
    if (FigureObject *object = indexed_object(list, id)) return object;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (object->id != id) continue;
        // An index that had lost track of the holder learns it again.
        if (list->id_index && object->indexed_id == id) {
            IdCount *slot = &list->id_index->slots[find_id_slot(list->id_index, id)];
            if (slot->id == id && slot->count == 1) slot->object = object;
        }
        return object;
    }
    return nullptr;
}

int get_object_list_write_flag(int *out_flag, ObjectList *list) {
    if (!out_flag) return 0;
    *out_flag = 0;
    if (!list) return 0;
    *out_flag = list->writer_switches[0] ? 1 : 0;
    return 1;
}

int set_object_list_mark(ObjectList *list, int on) {
    if (!list) return 0;
    list->tool_step_flag = on ? 1 : 0;
    return 1;
}

int get_object_list_mark(int *out_flag, ObjectList *list) {
    if (!out_flag) return 0;
    *out_flag = 0;
    if (!list) return 0;
    *out_flag = list->tool_step_flag ? 1 : 0;
    return 1;
}

// A set of ids (open addressing, linear probing); 0 is never stored.
struct IdSet {
    int *slots;
    size_t mask;
};

static int init_id_set(IdSet *set, size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    set->slots = static_cast<int *>(alloc_zeroed_block(sizeof(int) * capacity));
    set->mask = capacity - 1;
    return set->slots != nullptr;
}

static size_t id_slot(const IdSet *set, int id) {
    size_t h = (size_t)(unsigned)id * 2654435761u;
    size_t i = h & set->mask;
    while (set->slots[i] != 0 && set->slots[i] != id) i = (i + 1) & set->mask;
    return i;
}

static int has_id(const IdSet *set, int id) { return id != 0 && set->slots[id_slot(set, id)] == id; }
static void add_id(IdSet *set, int id) {
    if (id != 0) set->slots[id_slot(set, id)] = id;
}

static long long first_candidate(void) {
    long long seconds = get_core_time_seconds() % SECONDS_PER_DAY;
    if (seconds < 0) seconds += SECONDS_PER_DAY;
    return seconds == 0 ? 1 : seconds;
}

// The rule walked in full: the smallest id from the candidate on that no
// object has. Only the count + 1 ids from the candidate on can all be taken,
// so one pass marking those finds it.
static int scan_free_id(const ObjectList *list, long long candidate, long long *out_id) {
    int count = list->count > 0 ? list->count : 0;
    unsigned char *taken = static_cast<unsigned char *>(alloc_zeroed_block((size_t)count + 1));
    if (!taken) return 0;
    for (FigureObject *other = list->first; other; other = other->next) {
        long long offset = (long long)other->id - candidate;
        if (offset >= 0 && offset <= count) taken[offset] = 1;
    }
    long long offset = 0;
    while (offset <= count && taken[offset]) ++offset;
    release_block(taken);
    *out_id = candidate + offset;
    return 1;
}

int object_id(ObjectList *list, FigureObject *object) {
    if (!list || !object) return 0;
    if (object->id != 0) return 1;
    long long candidate = first_candidate();
    if (list->id_index && list->id_index->object_count != list->count) drop_id_index(list);
    if (object->owner == list) index_matches(list, object);
    if (!list->id_index && !build_id_index(list)) {
        long long id = 0;
        if (!scan_free_id(list, candidate, &id)) return 0;
        return set_object_id(object, (int)id);
    }
    ObjectIdIndex *index = list->id_index;
    long long id = candidate;
    if (candidate >= index->run_start && candidate < index->run_end) id = index->run_end;
    while (index_has_id(index, id)) ++id;
    index->run_start = candidate;
    index->run_end = id;
    set_object_id(object, (int)id);
    if (object->owner == list && list->id_index) list->id_index->run_end = id + 1;
    return 1;
}

int set_object_id(FigureObject *object, int id) {
    if (!object) return 0;
    if (object->id == id) return 1;
    ObjectList *list = object->owner;
    if (list && index_matches(list, object)) {
        index_remove_id(list, object->indexed_id);
        object->indexed_id = id;
        index_add_id(list, id, object);
    }
    object->id = id;
    if (id != 0 && list) ++list->id_notes;
    return 1;
}

namespace {
struct RepeatedId {
    int group;      // list position of the first object with the id
    int position;   // list position of the repeating object
    FigureObject *object;
};
struct IdAtPosition {
    int id;
    int position;
    FigureObject *object;
};

int compare_id_position(const void *a, const void *b) {
    const IdAtPosition *x = static_cast<const IdAtPosition *>(a);
    const IdAtPosition *y = static_cast<const IdAtPosition *>(b);
    if (x->id != y->id) return x->id < y->id ? -1 : 1;
    return x->position - y->position;
}

int compare_repeat(const void *a, const void *b) {
    const RepeatedId *x = static_cast<const RepeatedId *>(a);
    const RepeatedId *y = static_cast<const RepeatedId *>(b);
    if (x->group != y->group) return x->group - y->group;
    return x->position - y->position;
}
} // namespace

int make_object_ids_unique(ObjectList *list) {
    if (!list) return 0;
    int count = 0;
    for (FigureObject *object = list->first; object; object = object->next)
        if (object->id != 0) ++count;
    if (count < 2) return 0;
    IdAtPosition *ids = static_cast<IdAtPosition *>(allocate_block(sizeof(IdAtPosition) * (size_t)count));
    RepeatedId *repeats = static_cast<RepeatedId *>(allocate_block(sizeof(RepeatedId) * (size_t)count));
    IdSet used = {nullptr, 0};
    if (!ids || !repeats || !init_id_set(&used, (size_t)count * 2)) {
        release_block(ids);
        release_block(repeats);
        release_block(used.slots);
        return 0;
    }
    int n = 0, position = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++position)
        if (object->id != 0) ids[n++] = {object->id, position, object};
    qsort(ids, (size_t)n, sizeof *ids, compare_id_position);
    // Renewed in the order the pairwise scan meets them: by the first object
    // with the id, then by list position.
    int repeat_count = 0, group = 0;
    for (int i = 0; i < n; ++i) {
        add_id(&used, ids[i].id);
        if (i == 0 || ids[i].id != ids[i - 1].id)
            group = ids[i].position;
        else
            repeats[repeat_count++] = {group, ids[i].position, ids[i].object};
    }
    qsort(repeats, (size_t)repeat_count, sizeof *repeats, compare_repeat);
    // Each renewal takes the smallest free id from the clock's candidate on;
    // while the candidate stays, every id below the last one given is taken.
    long long last_start = -1, next = 0;
    for (int i = 0; i < repeat_count; ++i) {
        long long start = first_candidate();
        if (start != last_start) {
            last_start = start;
            next = start;
        }
        while (has_id(&used, (int)next)) ++next;
        set_object_id(repeats[i].object, (int)next);
        add_id(&used, (int)next);
    }
    release_block(ids);
    release_block(repeats);
    release_block(used.slots);
    return repeat_count;
}
