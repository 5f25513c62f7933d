// Depth-first walk over an object's ancestors or dependants (see
// graph_walk.h). The walk keeps its own stack of frames, so that a deep chain
// of constructions cannot exhaust the call stack, and takes its visited list
// from the figure's walk cache as a hashed set; a walk started from a visitor
// finds the cache borrowed and uses a set of its own.
#include "core/graph/graph_walk.h"

#include "core/base/core_memory.h"
#include "core/base/figure_records.h"
#include "core/base/object_record.h"
#include "core/base/object_kinds.h"

#include <limits.h>
#include <stdint.h>

enum { VISITED_FIRST_CAPACITY = 128 };

struct WalkFrame {
    FigureObject *object;
    int depth;
    int next_index;     // next parent or dependant to go to
};

// The objects met so far: open addressing over the object addresses, kept at
// most half full. Only the first `capacity` slots of the block are in use;
// `allocated` is the size of the block, which may be the figure's cache.
struct VisitedSet {
    size_t count;
    size_t capacity;    // a power of two
    size_t allocated;
    FigureObject **slots;
};

static size_t visited_slot(const FigureObject *object, size_t capacity) {
    uint64_t v = (uint64_t)(uintptr_t)object;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (size_t)v & (capacity - 1);
}

static size_t find_slot(const VisitedSet *visited, const FigureObject *object) {
    size_t i = visited_slot(object, visited->capacity);
    while (visited->slots[i] && visited->slots[i] != object) i = (i + 1) & (visited->capacity - 1);
    return i;
}

static int was_visited(const VisitedSet *visited, const FigureObject *object) {
    return visited->slots[find_slot(visited, object)] == object;
}

// Takes a block of at least the first capacity; its used part is zeroed.
static int open_visited(VisitedSet *visited, FigureObject **block, size_t allocated) {
    visited->count = 0;
    visited->capacity = VISITED_FIRST_CAPACITY;
    if (!block || allocated < visited->capacity) {
        release_block(block);
        allocated = visited->capacity;
        block = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * allocated));
        if (!block) {
            zero_block(sizeof *visited, visited);
            return 0;
        }
    }
    visited->slots = block;
    visited->allocated = allocated;
    zero_block(sizeof(FigureObject *) * visited->capacity, visited->slots);
    return 1;
}

static int grow_visited(VisitedSet *visited) {
    size_t capacity = visited->capacity * 2;
    FigureObject **old_slots = visited->slots;
    size_t old_capacity = visited->capacity;
    FigureObject **slots = old_slots;
    size_t allocated = visited->allocated;
    if (allocated < capacity) {
        slots = static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * capacity));
        if (!slots) return 0;
        allocated = capacity;
    } else {
        // The block is large enough: rehash through a copy of the used part.
        old_slots = static_cast<FigureObject **>(allocate_copy(slots, sizeof(FigureObject *) * old_capacity));
        if (!old_slots) return 0;
    }
    zero_block(sizeof(FigureObject *) * capacity, slots);
    visited->slots = slots;
    visited->capacity = capacity;
    visited->allocated = allocated;
    for (size_t i = 0; i < old_capacity; ++i)
        if (old_slots[i]) visited->slots[find_slot(visited, old_slots[i])] = old_slots[i];
    release_block(old_slots);
    return 1;
}

static int mark_visited(VisitedSet *visited, FigureObject *object) {
    if ((visited->count + 1) * 2 > visited->capacity && !grow_visited(visited)) return 0;
    visited->slots[find_slot(visited, object)] = object;
    ++visited->count;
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
static int visit(GraphVisitor visitor, void *user_data, VisitedSet *visited, FigureObject *object,
                 int depth) {
    if (!mark_visited(visited, object)) return 0;
    return visitor(object, depth, user_data);
}

int walk_object_graph(GraphVisitor visitor, void *user_data, Figure *figure,
                      FigureObject *start, int direction) {
    if (!visitor || !start) return -1;
    VisitedSet visited;
    FigureObject **block = nullptr;
    size_t allocated = 0;
    if (figure && figure->walk_cache) {
        block = figure->walk_cache;
        allocated = (size_t)figure->walk_cache_capacity;
        figure->walk_cache = nullptr;
        figure->walk_cache_capacity = 0;
    }
    if (!open_visited(&visited, block, allocated)) return 0;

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
            // The holes of a deletion batch name objects already deleted.
            if (!candidate || (!direction && object->dependant_holes && !candidate->owner)) continue;
            if (!was_visited(&visited, candidate)) child = candidate;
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
    if (figure && visited.allocated > (size_t)figure->walk_cache_capacity && visited.allocated <= INT_MAX) {
        release_block(figure->walk_cache);
        figure->walk_cache = visited.slots;
        figure->walk_cache_capacity = (int)visited.allocated;
    } else {
        release_block(visited.slots);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Walks the grab uses.

struct UniformSearch {
    FigureObject *found;
    int skip_start;
};

static int note_uniform(FigureObject *object, int depth, void *user_data) {
    UniformSearch *search = static_cast<UniformSearch *>(user_data);
    if (depth == 0 && search->skip_start) return 1;
    if (!(object->flags & STATE_UNIFORM)) return 1;
    search->found = object;
    return 2;
}

static int find_uniform(FigureObject *object, Figure *figure, FigureObject **out_object, int direction) {
    if (out_object) *out_object = nullptr;
    if (!object || !out_object) return 0;
    UniformSearch search = {nullptr, direction == WALK_DEPENDANTS};
    walk_object_graph(note_uniform, &search, figure, object, direction);
    *out_object = search.found;
    return search.found ? 1 : 0;
}

int find_uniform_parent(FigureObject *object, Figure *figure, FigureObject **out_object) {
    return find_uniform(object, figure, out_object, WALK_PARENTS);
}

int find_uniform_dependant(FigureObject *object, Figure *figure, FigureObject **out_object) {
    return find_uniform(object, figure, out_object, WALK_DEPENDANTS);
}

struct PointCollection {
    int count;
    int capacity;
    FigureObject **array;
};

static int collect_point(FigureObject *object, int depth, void *user_data) {
    if (!is_point_kind(object->kind)) return 1;
    PointCollection *points = static_cast<PointCollection *>(user_data);
    if (points->count == points->capacity) {
        int capacity = points->capacity < 16 ? 16 : points->capacity * 2;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, points->array));
        if (!grown) return 0;
        points->array = grown;
        points->capacity = capacity;
    }
    points->array[points->count++] = object;
    return 1;
}

int collect_dependent_points(Figure *figure, FigureObject *object, int *count, FigureObject ***array) {
    if (!count || !array || *count < 0 || (*count > 0 && !*array)) return 0;
    // The walk grows a copy, so that a failure leaves the caller's list whole.
    int given = *count;
    PointCollection points = {0, 0, nullptr};
    if (given > 0) {
        points.array = static_cast<FigureObject **>(allocate_copy(*array, sizeof(FigureObject *) * (size_t)given));
        if (!points.array) return 0;
        points.count = points.capacity = given;
    }
    int result = object ? walk_object_graph(collect_point, &points, figure, object, WALK_DEPENDANTS) : 0;
    if (result != 1 || points.count == given) {
        release_block(points.array);
        return 0;
    }
    release_block(*array);
    *array = points.array;
    *count = points.count;
    return 1;
}
