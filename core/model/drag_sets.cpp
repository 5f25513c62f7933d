// The drag sets' own operations (see drag_sets.h).
#include "core/model/drag_sets.h"

#include "core/base/core_memory.h"
#include "core/base/pointer_records.h"

#include <stddef.h>
#include <stdint.h>

// Spreads the pointer bits with a shift-multiply-shift mix, then keeps the low bits. The mask
// equals a modulo only for a power-of-two capacity; capacities here start at 16 and double, so
// they stay powers of two.
static size_t set_slot(const FigureObject *object, int capacity) {
    uint64_t v = (uint64_t)(uintptr_t)object;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (size_t)v & (size_t)(capacity - 1);
}

static size_t find_set_slot(const DragSet *set, const FigureObject *object) {
    // Linear probing: the walk stops at the object or at the first empty slot. It always ends
    // because the table is kept at most half full.
    size_t i = set_slot(object, set->slot_capacity);
    while (set->slots[i] && set->slots[i] != object) i = (i + 1) & (size_t)(set->slot_capacity - 1);
    return i;
}

int drag_set_contains(const DragSet *set, const FigureObject *object) {
    // A capacity of 0 means no slot table has been made yet, so nothing can be held.
    if (!set || !object || set->slot_capacity == 0) return 0;
    return set->slots[find_set_slot(set, object)] == object;
}

static int rehash_set(DragSet *set, int slot_capacity) {
    // The new table is made before the old one is freed, so a failed allocation leaves the set
    // unchanged.
    FigureObject **slots =
        static_cast<FigureObject **>(alloc_zeroed_block(sizeof(FigureObject *) * (size_t)slot_capacity));
    if (!slots) return 0;
    release_block(set->slots);
    set->slots = slots;
    set->slot_capacity = slot_capacity;
    // The members are reinserted from the objects array, which stays the source of truth for order
    // and membership.
    for (int i = 0; i < set->count; ++i) set->slots[find_set_slot(set, set->objects[i])] = set->objects[i];
    return 1;
}

int add_drag_set_object(DragSet *set, FigureObject *object) {
    if (drag_set_contains(set, object)) return 0;
    // The table grows before the new member would fill more than half of it. For example, 8
    // members fit in 16 slots; the ninth doubles the table to 32.
    if ((set->count + 1) * 2 > set->slot_capacity &&
        !rehash_set(set, set->slot_capacity ? set->slot_capacity * 2 : 16))
        return -1;
    if (set->count == set->capacity) {
        // The ordered array grows on its own schedule, from 8 entries and then doubling, apart
        // from the slot table.
        int capacity = set->capacity ? set->capacity * 2 : 8;
        FigureObject **grown = static_cast<FigureObject **>(
            reallocate_block(sizeof(FigureObject *) * (size_t)capacity, set->objects));
        if (!grown) return -1;
        set->objects = grown;
        set->capacity = capacity;
    }
    set->objects[set->count++] = object;
    // The slot is found only now, after any rehash, so it indexes the current table.
    set->slots[find_set_slot(set, object)] = object;
    return 1;
}

int append_unique_objects(DragSet *set, int count, FigureObject *const *objects) {
    if (!set || count < 0 || (count > 0 && !objects)) return -1;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        if (!objects[i]) continue;
        int result = add_drag_set_object(set, objects[i]);
        if (result < 0) return -1;
        // OR-ing the results gives 1 when at least one object joined. Null entries are skipped and
        // do not count as failures.
        added |= result;
    }
    return added;
}

void replace_drag_set_slots(DragSet *set) {
    // Every slot is emptied and the members are reinserted, so probe chains broken by a departure
    // are rebuilt.
    zero_block(sizeof(FigureObject *) * (size_t)set->slot_capacity, set->slots);
    for (int i = 0; i < set->count; ++i) set->slots[find_set_slot(set, set->objects[i])] = set->objects[i];
}

void remove_drag_set_object(DragSet *set, const FigureObject *object) {
    if (!drag_set_contains(set, object)) return;
    int kept = 0;
    for (int i = 0; i < set->count; ++i)
        if (set->objects[i] != object) set->objects[kept++] = set->objects[i];
    set->count = kept;
    replace_drag_set_slots(set);
}

void release_drag_set(DragSet *set) {
    if (!set) return;
    release_block(set->objects);
    release_block(set->slots);
    // After zeroing, counts and capacities are 0 and the pointers are null, so the set can be
    // filled again from scratch.
    zero_block(sizeof *set, set);
}
