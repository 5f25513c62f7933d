// A stack of objects for the walks over the graph: a construction may be a
// chain of thousands of objects, so the walks keep their own stacks instead
// of recursing once per object.
#pragma once

#include "core/base/core_memory.h"

#include <string.h>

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

// 0 when memory runs out (the stack is unchanged).
inline int push_object(ObjectStack *stack, FigureObject *object) {
    if (stack->count == stack->capacity) {
        int capacity = stack->capacity * 2;
        FigureObject **grown;
        if (stack->items == stack->inline_items) {
            grown = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)capacity));
            if (grown) memcpy(grown, stack->items, sizeof(FigureObject *) * (size_t)stack->count);
        } else {
            grown = static_cast<FigureObject **>(
                reallocate_block(sizeof(FigureObject *) * (size_t)capacity, stack->items));
        }
        if (!grown) return 0;
        stack->items = grown;
        stack->capacity = capacity;
    }
    stack->items[stack->count++] = object;
    return 1;
}
