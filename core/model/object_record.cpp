// The object list and runtime object ids (see object_record.h).
#include "core/model/object_record.h"

#include "core/model/core_clock.h"
#include "core/model/core_memory.h"
#include "core/model/evaluation.h"
#include "core/model/object_graph.h"

#include <stdlib.h>

// The header size must be a multiple of the alignment of double, pointers and long long, because a
// payload stored directly after a FigureObject starts at that offset.
static_assert(sizeof(FigureObject) % alignof(double) == 0 &&
                  sizeof(FigureObject) % alignof(void *) == 0 &&
                  sizeof(FigureObject) % alignof(long long) == 0,
              "a payload placed after the header must stay aligned");

// Fresh ids start from the clock's second within the day, so a first candidate lies in 1..86399.
static const long long SECONDS_PER_DAY = 86400;

ObjectList *create_object_list(void) {
    return static_cast<ObjectList *>(allocate_zeroed(sizeof(ObjectList)));
}

// Takes the list's address so the caller's pointer can be set to null afterwards; 0 is returned
// only when there is no list.
int free_object_list(ObjectList **list_address, ObjectDeletionHandler handler, void *user_data) {
    if (!list_address || !*list_address) return 0;
    ObjectList *list = *list_address;
    // No hook may run while the objects go.
    list->owner = nullptr;
    zero_block(sizeof list->hooks, &list->hooks);
    delete_all_objects(handler, list, user_data);
    zero_block(sizeof *list, list);
    release_block(list);
    *list_address = nullptr;
    return 1;
}

// The walk stops at the first visitor result other than 1, yet the call still returns 1; 0 means
// only a missing list or visitor.
int for_each_object(ObjectList *list, void *user_data, ObjectVisitor visitor) {
    if (!list || !visitor) return 0;
    for (FigureObject *object = list->first; object; object = object->next)
        if (visitor(object, user_data) != 1) break;
    return 1;
}

FigureObject *get_first_object(ObjectList *list) { return list ? list->first : nullptr; }

// A null filter or null callback evaluates every object; a callback returning 0 skips that object
// only.
int evaluate_all_objects(ObjectList *list, const ObjectFilter *filter) {
    if (!list) return 0;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (filter && filter->callback && !filter->callback(object, filter->user_data)) continue;
        evaluate_object(object);
    }
    return 1;
}

// Id 0 means no id has been assigned, so it never matches and ends the search at once.
FigureObject *find_object_by_id(ObjectList *list, int id) {
    if (!list || id == 0) return nullptr;
    for (FigureObject *object = list->first; object; object = object->next)
        if (object->id == id) return object;
    return nullptr;
}

int get_object_list_write_flag(int *out_flag, ObjectList *list) {
    // The flag is cleared before the list is checked, so a null list still leaves 0 in it.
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

// The object becomes the new tail and takes this list as owner; count grows by one.
int append_object_to_list(ObjectList *list, FigureObject *object) {
    if (!list || !object) return 0;
    object->next = nullptr;
    object->previous = list->last;
    object->owner = list;
    if (list->last)
        list->last->next = object;
    else
        list->first = object;
    list->last = object;
    ++list->count;
    return 1;
}

int unlink_object_from_list(FigureObject *object, ObjectList *list) {
    // An object owned by another list is refused, which keeps first, last and count consistent for
    // this list.
    if (!object || !list || object->owner != list) return 0;
    if (object->previous)
        object->previous->next = object->next;
    else
        list->first = object->next;
    if (object->next)
        object->next->previous = object->previous;
    else
        list->last = object->previous;
    object->next = nullptr;
    object->previous = nullptr;
    object->owner = nullptr;
    --list->count;
    return 1;
}

// Returns 1 without change when either object belongs elsewhere or moved already precedes the
// anchor; e.g. A B C with anchor A and moved C becomes C A B.
int move_object_before(FigureObject *anchor, FigureObject *moved, ObjectList *list) {
    if (!anchor || !moved || !list || anchor == moved) return 0;
    if (anchor->owner != list || moved->owner != list) return 1;
    // Only a moved object that comes after the anchor has to move.
    int found_after = 0;
    for (FigureObject *o = anchor->next; o; o = o->next)
        if (o == moved) {
            found_after = 1;
            break;
        }
    if (!found_after) return 1;
    // Unlinking clears the owner and lowers count, so both are restored below once the object is
    // spliced in.
    if (!unlink_object_from_list(moved, list)) return 0;
    moved->owner = list;
    moved->next = anchor;
    moved->previous = anchor->previous;
    if (anchor->previous)
        anchor->previous->next = moved;
    else
        list->first = moved;
    anchor->previous = moved;
    ++list->count;
    return 1;
}

// A set of ids (open addressing, linear probing); 0 is never stored.
struct IdSet {
    int *slots;
    size_t mask;
};

// Capacity is a power of two, at least 16 and at least twice expected, so mask is capacity minus
// one; e.g. expected 20 gives 16, then 32.
static int init_id_set(IdSet *set, size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    set->slots = static_cast<int *>(allocate_zeroed(sizeof(int) * capacity));
    set->mask = capacity - 1;
    return set->slots != nullptr;
}

// Probes linearly from a multiplicative hash until it finds the id or an empty slot; an empty slot
// always exists because callers keep the table at most half full.
static size_t id_slot(const IdSet *set, int id) {
    size_t h = (size_t)(unsigned)id * 2654435761u;
    size_t i = h & set->mask;
    while (set->slots[i] != 0 && set->slots[i] != id) i = (i + 1) & set->mask;
    return i;
}

// 0 marks an empty slot, so it is neither stored nor reported as present.
static int has_id(const IdSet *set, int id) { return id != 0 && set->slots[id_slot(set, id)] == id; }
static void add_id(IdSet *set, int id) {
    if (id != 0) set->slots[id_slot(set, id)] = id;
}

static long long first_candidate(void) {
    // The remainder of a negative time is negative in C++, hence the shift; 0 becomes 1 because 0
    // means no id. E.g. 172805 seconds gives 5.
    long long seconds = get_core_time_seconds() % SECONDS_PER_DAY;
    if (seconds < 0) seconds += SECONDS_PER_DAY;
    return seconds == 0 ? 1 : seconds;
}

// An object that already has an id keeps it and the call returns 1. E.g. candidate 100, count 3,
// ids 100, 101 and 103 mark offsets 0, 1 and 3, so offset 2 gives id 102.
int object_id(ObjectList *list, FigureObject *object) {
    if (!list || !object) return 0;
    if (object->id != 0) return 1;
    long long candidate = first_candidate();
    // The smallest id from the candidate on that no object has: only the
    // count + 1 ids from the candidate on can all be taken, so one pass
    // marking those finds it.
    int count = list->count > 0 ? list->count : 0;
    unsigned char *taken = static_cast<unsigned char *>(allocate_zeroed((size_t)count + 1));
    if (!taken) return 0;
    for (FigureObject *other = list->first; other; other = other->next) {
        long long offset = (long long)other->id - candidate;
        if (offset >= 0 && offset <= count) taken[offset] = 1;
    }
    long long offset = 0;
    while (offset <= count && taken[offset]) ++offset;
    release_block(taken);
    object->id = (int)(candidate + offset);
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

// Returns the number of ids renewed; the first object in list order keeps each id and later
// holders get new ones. Objects with id 0 are left alone; fewer than two ids, or a failed
// allocation, gives 0.
int make_object_ids_unique(ObjectList *list) {
    if (!list) return 0;
    int count = 0;
    for (FigureObject *object = list->first; object; object = object->next)
        if (object->id != 0) ++count;
    if (count < 2) return 0;
    IdAtPosition *ids = static_cast<IdAtPosition *>(allocate_block(sizeof(IdAtPosition) * (size_t)count));
    RepeatedId *repeats = static_cast<RepeatedId *>(allocate_block(sizeof(RepeatedId) * (size_t)count));
    IdSet used = {nullptr, 0};
    // Room for twice count keeps the set at most half full after every renewed id is added too.
    if (!ids || !repeats || !init_id_set(&used, (size_t)count * 2)) {
        release_block(ids);
        release_block(repeats);
        release_block(used.slots);
        return 0;
    }
    int n = 0, position = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++position)
        if (object->id != 0) ids[n++] = {object->id, position, object};
    // Sorting by id then position puts equal ids side by side, earliest holder first.
    qsort(ids, (size_t)n, sizeof *ids, compare_id_position);
    // Renewed in the order the pairwise scan meets them: by the first object
    // with the id, then by list position.
    int repeat_count = 0, group = 0;
    // Every existing id enters the set before any renewal, so new ids avoid all of them. E.g.
    // positions 0..3 with ids 7, 5, 7, 5 sort to (5,1),(5,3),(7,0),(7,2) and yield repeats group 1
    // at 3 and group 0 at 2, reordered so position 2 is renewed first.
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
    // next carries over while the candidate is unchanged, so the search resumes instead of
    // rescanning; a clock change restarts it at the new candidate.
    for (int i = 0; i < repeat_count; ++i) {
        long long start = first_candidate();
        if (start != last_start) {
            last_start = start;
            next = start;
        }
        while (has_id(&used, (int)next)) ++next;
        repeats[i].object->id = (int)next;
        add_id(&used, (int)next);
    }
    release_block(ids);
    release_block(repeats);
    release_block(used.slots);
    return repeat_count;
}
