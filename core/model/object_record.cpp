// The object list and runtime object ids (see object_record.h).
#include "core/model/object_record.h"

#include "core/model/core_clock.h"
#include "core/model/core_memory.h"
#include "core/model/evaluation.h"
#include "core/model/object_graph.h"

static_assert(sizeof(FigureObject) % alignof(double) == 0 &&
                  sizeof(FigureObject) % alignof(void *) == 0 &&
                  sizeof(FigureObject) % alignof(long long) == 0,
              "a payload placed after the header must stay aligned");

static const long long SECONDS_PER_DAY = 86400;

ObjectList *create_object_list(void) {
    return static_cast<ObjectList *>(allocate_zeroed(sizeof(ObjectList)));
}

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

int delete_all_objects(ObjectDeletionHandler handler, ObjectList *list, void *user_data) {
    if (!list) return 0;
    while (list->first) {
        FigureObject *object = list->first;
        if (!delete_object_cascade(list, &object, handler, user_data)) return 0;
    }
    return 1;
}

int for_each_object(ObjectList *list, void *user_data, ObjectVisitor visitor) {
    if (!list || !visitor) return 0;
    for (FigureObject *object = list->first; object; object = object->next)
        if (visitor(object, user_data) != 1) break;
    return 1;
}

FigureObject *get_first_object(ObjectList *list) { return list ? list->first : nullptr; }

int evaluate_all_objects(ObjectList *list, const ObjectFilter *filter) {
    if (!list) return 0;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (filter && filter->callback && !filter->callback(object, filter->user_data)) continue;
        evaluate_object(object);
    }
    return 1;
}

FigureObject *find_object_by_id(ObjectList *list, int id) {
    if (!list || id == 0) return nullptr;
    for (FigureObject *object = list->first; object; object = object->next)
        if (object->id == id) return object;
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

int object_id(ObjectList *list, FigureObject *object) {
    if (!list || !object) return 0;
    if (object->id != 0) return 1;
    long long seconds = get_core_time_seconds() % SECONDS_PER_DAY;
    if (seconds < 0) seconds += SECONDS_PER_DAY;
    long long candidate = seconds == 0 ? 1 : seconds;
    // Rescan until a whole pass meets no object with the candidate id.
    int met = 1;
    while (met) {
        met = 0;
        for (FigureObject *other = list->first; other; other = other->next) {
            if (other->id == candidate) {
                ++candidate;
                met = 1;
            }
        }
    }
    object->id = (int)candidate;
    return 1;
}

int make_object_ids_unique(ObjectList *list) {
    if (!list) return 0;
    int changed = 0;
    for (FigureObject *object = list->first; object; object = object->next) {
        if (object->id == 0) continue;
        for (FigureObject *later = object->next; later; later = later->next) {
            if (later->id == object->id) {
                later->id = 0;
                object_id(list, later);
                ++changed;
            }
        }
    }
    return changed;
}
