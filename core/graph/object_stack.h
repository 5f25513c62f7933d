// A stack of objects for the walks over the graph: a construction may be a
// chain of thousands of objects, so the walks keep their own stacks instead
// of recursing once per object.
#pragma once

#include "core/base/core_memory.h"

struct FigureObject;

// Starts in the caller's frame and moves to the heap when it outgrows it.
struct ObjectStack {
    FigureObject **items;
    int count;
    int capacity;
    FigureObject *inline_items[64];
};

inline void init_object_stack(ObjectStack *stack) {
    stack->items = stack->inline_items;
    stack->count = 0;
    stack->capacity = 64;
}

inline void free_object_stack(ObjectStack *stack) {
    if (stack->items != stack->inline_items) release_block(stack->items);
    stack->items = stack->inline_items;
    stack->count = 0;
}

// Doubles the room, moving the items to the heap; 0 when memory runs out
// (the stack is unchanged).
int grow_object_stack(ObjectStack *stack);

// 0 when memory runs out (the stack is unchanged). The push itself stays in
// the walks' loops; only the growth is a call.
__attribute__((always_inline)) inline int push_object(ObjectStack *stack, FigureObject *object) {
    if (stack->count == stack->capacity && !grow_object_stack(stack)) return 0;
    stack->items[stack->count++] = object;
    return 1;
}
