// The drag sets' own operations: a DragSet (pointer_records.h) is a growable
// set of distinct borrowed objects in joining order, hashed for the joins.
// The figure's deletion notice takes a deleted object out of them, so these
// live below the pointer engine that fills them.
#pragma once

struct DragSet;
struct FigureObject;

// Appends the objects the set does not hold yet: 1 added, 0 nothing to add,
// -1 bad arguments or no memory (the set keeps what joined so far).
int append_unique_objects(DragSet *set, int count, FigureObject *const *objects);
// Appends one object: 1 added, 0 held already, -1 no memory.
int add_drag_set_object(DragSet *set, FigureObject *object);
// 1 when the set holds the object.
int drag_set_contains(const DragSet *set, const FigureObject *object);
// Takes the object out of the set, keeping the others in order.
void remove_drag_set_object(DragSet *set, const FigureObject *object);
// Hashes the members again after some left the array: open addressing cannot
// simply empty a slot.
void replace_drag_set_slots(DragSet *set);
// Frees the set's arrays and empties it.
void release_drag_set(DragSet *set);
