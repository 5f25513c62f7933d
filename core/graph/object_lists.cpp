// The object list's operations (see object_lists.h).
#include "core/graph/object_lists.h"

#include "core/base/core_memory.h"
#include "core/base/pick_table.h"
#include "core/graph/equivalence_index.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"

// Keeps a doubly linked chain of figure objects in step with its count, its id index, its
// equivalence index and its pick table, so each join, leave or reorder also tells each of these.
// Append links at the tail, and unlink takes any member out in constant time. put_object_before
// relinks an object ahead of an anchor, and a chain move hands the whole chain and the pick table
// to an empty list while dropping both indexes. Owner pointers mark membership: unlink and put
// check them, and a chain move leaves them for the caller to set.
int free_object_list(ObjectList **list_address, ObjectDeletionHandler handler, void *user_data) {
    if (!list_address || !*list_address) return 0;
    ObjectList *list = *list_address;
    // No hook may run while the objects go.
    list->owner = nullptr;
    zero_block(sizeof list->hooks, &list->hooks);
    // Objects go while the indexes and the pick table still exist; only then are those dropped,
    // and the record is zeroed before its block is released.
    delete_all_objects(handler, list, user_data);
    drop_object_id_index(list);
    drop_equivalence_index(list);
    drop_pick_table(list);
    drop_follower_plan(list);
    zero_block(sizeof *list, list);
    release_block(list);
    *list_address = nullptr;
    return 1;
}

int append_object_to_list(ObjectList *list, FigureObject *object) {
    if (!list || !object) return 0;
    object->next = nullptr;
    object->previous = list->last;
    object->owner = list;
    // The change is noted before the links change; the indexes are told only after the count and
    // links are final.
    note_graph_changed(list);
    if (list->last)
        list->last->next = object;
    else
        list->first = object;
    list->last = object;
    ++list->count;
    note_object_id_joined(list, object);
    note_equivalence_joined(list, object);
    join_pick_table(list, object);
    return 1;
}

int move_all_objects(ObjectList *from, ObjectList *to) {
    if (!move_object_chain(from, to)) return 0;
    note_graph_changed(to);
    // The chain move leaves each owner pointing at from, so every object is re-owned here.
    for (FigureObject *object = to->first; object; object = object->next) object->owner = to;
    return 1;
}

int move_object_chain(ObjectList *from, ObjectList *to) {
    // Refused with nothing touched for a missing or identical list, or for a target that already
    // holds objects.
    if (!from || !to || from == to || to->first) return 0;
    note_graph_changed(from);
    note_graph_changed(to);
    // Both indexes are rebuilt by the next search that needs them.
    drop_object_id_index(from);
    drop_object_id_index(to);
    drop_equivalence_index(from);
    drop_equivalence_index(to);
    // The entries go with their objects, slots and all.
    drop_pick_table(to);
    to->pick_table = from->pick_table;
    from->pick_table = nullptr;
    to->first = from->first;
    to->last = from->last;
    to->count = from->count;
    from->first = nullptr;
    from->last = nullptr;
    from->count = 0;
    return 1;
}

int unlink_object_from_list(FigureObject *object, ObjectList *list) {
    if (!object || !list || object->owner != list) return 0;
    // Told first, while the object still has its owner and links; the id index and the pick table
    // are told after.
    note_equivalence_left(list, object);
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
    note_graph_changed(list);
    --list->count;
    note_object_id_left(list, object);
    leave_pick_table(list, object);
    return 1;
}

int move_object_before(FigureObject *anchor, FigureObject *moved, ObjectList *list) {
    if (!anchor || !moved || !list || anchor == moved) return 0;
    // An object of another list counts as nothing to do and gives 1, unlike put_object_before.
    if (anchor->owner != list || moved->owner != list) return 1;
    // Only a moved object that comes after the anchor has to move.
    int found_after = 0;
    // A walk forward from the anchor, linear in the distance to the list's end.
    for (FigureObject *o = anchor->next; o; o = o->next)
        if (o == moved) {
            found_after = 1;
            break;
        }
    if (!found_after) return 1;
    return put_object_before(anchor, moved, list);
}

int put_object_before(FigureObject *anchor, FigureObject *moved, ObjectList *list) {
    if (!anchor || !moved || !list || anchor == moved || anchor->owner != list) return 0;
    if (!unlink_object_from_list(moved, list)) return 0;
    // The unlink cleared the owner and decremented the count; both are restored here.
    moved->owner = list;
    moved->next = anchor;
    moved->previous = anchor->previous;
    if (anchor->previous)
        anchor->previous->next = moved;
    else
        list->first = moved;
    anchor->previous = moved;
    ++list->count;
    note_object_id_joined(list, moved);
    // The unlink took it out of the equivalence index too.
    note_equivalence_joined(list, moved);
    join_pick_table(list, moved);
    return 1;
}
