// The object list's operations that keep both of its indexes, the ids in
// use (core/base/object_record.h) and the equivalence index: joining,
// leaving, reordering, moving a whole chain and freeing the list.
#pragma once

#include "core/base/object_record.h"

// Clears the owner and the hooks, deletes every object, frees the list and
// clears the caller's pointer.
int free_object_list(ObjectList **list_address, ObjectDeletionHandler handler, void *user_data);
int append_object_to_list(ObjectList *list, FigureObject *object);
// Moves every object of from, in order, into to, which must be empty.
int move_all_objects(ObjectList *from, ObjectList *to);
// move_all_objects without its walk: the chain moves, each object's owner is
// left for the caller to set to `to` in a walk of its own before anything
// else reads the objects (a load sets it in the walk that follows).
int move_object_chain(ObjectList *from, ObjectList *to);
// 0 when the object is not in the chain. Constant time.
int unlink_object_from_list(FigureObject *object, ObjectList *list);
// Moves `moved` just before `anchor` when it comes after it; 1 also when
// nothing had to move.
int move_object_before(FigureObject *anchor, FigureObject *moved, ObjectList *list);
// Moves `moved` just before `anchor` wherever it stands, without looking
// where that is: for a caller that knows it comes after. 0 for missing or
// equal objects or one outside the list, nothing moved.
int put_object_before(FigureObject *anchor, FigureObject *moved, ObjectList *list);
