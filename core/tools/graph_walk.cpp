// Depth-first walk over an object's ancestors or dependants (see
// graph_walk.h). The walk keeps its own stack of frames, so that a deep chain
// of constructions cannot exhaust the call stack, and takes its visited list
// from the figure's walk cache; a walk started from a visitor finds the cache
// borrowed and uses a list of its own.
#include "core/tools/graph_walk.h"

#include "core/model/core_memory.h"
#include "core/model/figure.h"

enum { VISITED_GROWTH = 128 };

struct WalkFrame {
    FigureObject *object;
    int depth;
    int next_index;     // next parent or dependant to go to
};

struct VisitedList {
    int count;
    int capacity;
    FigureObject **objects;
};

static int was_visited(const VisitedList *visited, const FigureObject *object) {
    for (int i = 0; i < visited->count; ++i)
        if (visited->objects[i] == object) return 1;
    return 0;
}

static int mark_visited(VisitedList *visited, FigureObject *object) {
    if (visited->count == visited->capacity) {
        int capacity = visited->capacity + VISITED_GROWTH;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, visited->objects));
        if (!grown) return 0;
        visited->objects = grown;
        visited->capacity = capacity;
    }
    visited->objects[visited->count++] = object;
    return 1;
}

static int push_frame(WalkFrame **stack, int *count, int *capacity, FigureObject *object, int depth) {
    if (*count == *capacity) {
        int grown_capacity = *capacity ? *capacity * 2 : 32;
        WalkFrame *grown = static_cast<WalkFrame *>(
            reallocate_block(sizeof(WalkFrame) * (size_t)grown_capacity, *stack));
        if (!grown) return 0;
        *stack = grown;
        *capacity = grown_capacity;
    }
    (*stack)[*count].object = object;
    (*stack)[*count].depth = depth;
    (*stack)[*count].next_index = 0;
    ++*count;
    return 1;
}

// Visits an object: 1 to go on, the visitor's other result to stop, or 0 when
// memory runs out.
static int visit(GraphVisitor visitor, void *user_data, VisitedList *visited, FigureObject *object,
                 int depth) {
    if (!mark_visited(visited, object)) return 0;
    return visitor(object, depth, user_data);
}

int walk_object_graph(GraphVisitor visitor, void *user_data, Figure *figure,
                      FigureObject *start, int direction) {
    if (!visitor || !start) return -1;
    VisitedList visited = {0, 0, nullptr};
    if (figure && figure->walk_cache) {
        visited.objects = figure->walk_cache;
        visited.capacity = figure->walk_cache_capacity;
        figure->walk_cache = nullptr;
        figure->walk_cache_capacity = 0;
    }

    WalkFrame *stack = nullptr;
    int stack_count = 0;
    int stack_capacity = 0;
    int result = visit(visitor, user_data, &visited, start, 0);
    if (result == 1 && !push_frame(&stack, &stack_count, &stack_capacity, start, 0)) result = 0;
    while (result == 1 && stack_count > 0) {
        WalkFrame *top = &stack[stack_count - 1];
        FigureObject *object = top->object;
        int count = direction ? object->parent_count : object->dependant_count;
        FigureObject **next = direction ? object->parents : object->dependants;
        FigureObject *child = nullptr;
        while (top->next_index < count && !child) {
            FigureObject *candidate = next[top->next_index++];
            if (candidate && !was_visited(&visited, candidate)) child = candidate;
        }
        if (!child) {
            --stack_count;
            continue;
        }
        int depth = top->depth + 1;
        result = visit(visitor, user_data, &visited, child, depth);
        if (result == 1 && !push_frame(&stack, &stack_count, &stack_capacity, child, depth)) result = 0;
    }
    release_block(stack);

    // Give the list back when it is larger than what the figure holds now.
    if (figure && visited.capacity > figure->walk_cache_capacity) {
        release_block(figure->walk_cache);
        figure->walk_cache = visited.objects;
        figure->walk_cache_capacity = visited.capacity;
    } else {
        release_block(visited.objects);
    }
    return result;
}
