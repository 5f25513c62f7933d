// The object graph: creation of an object with its parents and deletion of an
// object with everything that depends on it and every tie it has.
// Provisional: the bodies below live in pending_services.cpp until the whole
// graph module (equivalence search, merging, incidence, relation keys, hook
// requests) is built in object_graph.cpp.
#pragma once

#include "core/model/object_record.h"

#include <stddef.h>

// A new zero-filled object of `size` bytes (header and payload) with its
// parents, appended to the list; none on bad arguments or when memory runs out.
FigureObject *create_figure_object(ObjectList *list, int kind, size_t size, int parent_count,
                                   FigureObject *const *parents);
// Deletes the object and, first, all its dependants (depth first); clears the
// caller's pointer.
int delete_object_cascade(ObjectList *list, FigureObject **object_address,
                          ObjectDeletionHandler handler, void *user_data);
// delete_object_cascade when the pointer holds an object; 1 also when empty.
int delete_object(ObjectList *list, void *user_data, ObjectDeletionHandler handler,
                  FigureObject **object_address);
// Removes every occurrence of object from the array, keeping the order.
int remove_from_object_array(int *count_address, FigureObject ***array_address,
                             FigureObject *object);
