// Growth of the walks' object stacks (see object_stack.h).
#include "core/graph/object_stack.h"

#include <string.h>

// Doubles a stack's room when a push finds it full, for example 64 to 128. The first growth copies
// the inline items into a new heap block, and later growths reallocate that block. A failure
// leaves items and capacity unchanged.
int grow_object_stack(ObjectStack *stack) {
    const int capacity = stack->capacity * 2;
    FigureObject **grown;
    if (stack->items == stack->inline_items) {
        grown = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)capacity));
        if (grown) memcpy(grown, stack->items, sizeof(FigureObject *) * (size_t)stack->count);
    } else {
        grown = static_cast<FigureObject **>(reallocate_block(sizeof(FigureObject *) * (size_t)capacity, stack->items));
    }
    if (!grown) return 0;
    stack->items = grown;
    stack->capacity = capacity;
    return 1;
}
