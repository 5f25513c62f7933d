// The pick table: beside its object list, one packed entry per object with
// what a pick reads of it first (kind class, layer, the state bits a pick
// filters on, a box around everything a pick can hit), so that a pick over a
// large figure reads one array and touches only the objects near the
// pointer. The list gives each joining object a slot and frees it when the
// object leaves; every change of what an entry holds marks it stale, and the
// pick fills stale entries again from their objects.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/object_record.h"

#include <stdint.h>

// Bits of PickEntry::state.
enum PickEntryState { PICK_ENTRY_GHOST = 0x1, PICK_ENTRY_HIDDEN = 0x2 };

// PickEntry::layer_mode: on no layer (never picked), on the one layer in
// layer, or on several.
enum PickEntryLayers { PICK_LAYERS_NONE = 0, PICK_LAYERS_ONE = 1, PICK_LAYERS_MANY = 2 };

// PickEntry::reach: a pick may hit the object anywhere, only inside bounds,
// or nowhere (an evaluated object that does not exist).
enum PickEntryReach { PICK_REACH_ANYWHERE = 0, PICK_REACH_BOUNDS = 1, PICK_REACH_NOWHERE = 2 };

struct PickEntry {
    Box2D bounds;          // with PICK_REACH_BOUNDS: every hit lies inside (cm)
    FigureObject *object;  // none for a free slot
    int layer;             // the layer id with PICK_LAYERS_ONE
    uint8_t fresh;         // 1 while the fields below match the object
    uint8_t kind_class;    // the picking's class of the kind
    uint8_t state;         // PickEntryState bits
    uint8_t layer_mode;    // PickEntryLayers
    uint8_t reach;         // PickEntryReach
};

// Entries by slot (FigureObject::pick_slot - 1), in chunks of
// PICK_CHUNK_ENTRIES that never move, so that growing a large table copies
// only the chunk pointers; freed slots are reused last freed first, so an
// object that leaves and joins again at once keeps its slot.
enum { PICK_CHUNK_BITS = 10, PICK_CHUNK_ENTRIES = 1 << PICK_CHUNK_BITS };
struct PickTable {
    PickEntry **chunks;
    int count;             // slots in use or freed
    int capacity;          // chunk pointers room
    int *free_slots;
    int free_count;
    int free_capacity;
};

// Gives the object a slot with a stale entry; 0 when memory runs out (the
// object then has none and every pick reads it directly).
int join_pick_table(ObjectList *list, FigureObject *object);
// Frees the object's slot.
void leave_pick_table(ObjectList *list, FigureObject *object);
void drop_pick_table(ObjectList *list);
// The object's entry in its list's table; none without one.
PickEntry *get_pick_entry(const FigureObject *object);

// The entry in slot index (pick_slot - 1), which must be below count.
inline PickEntry *pick_table_entry(const PickTable *table, int index) {
    return &table->chunks[index >> PICK_CHUNK_BITS][index & (PICK_CHUNK_ENTRIES - 1)];
}

// What an entry holds of the object may have changed.
inline void mark_pick_entry_stale(const FigureObject *object) {
    if (!object || !object->owner || !object->pick_slot || !object->owner->pick_table) return;
    PickTable *table = object->owner->pick_table;
    if (object->pick_slot <= table->count) pick_table_entry(table, object->pick_slot - 1)->fresh = 0;
}

// Objects take their slots in the order they join the list, which is the
// list's own order unless they were moved since. A walk of a large list
// waits on each object for the address of the next; asking early, through
// the table, for the object some slots ahead lets most of those waits
// overlap. A slot past the table or freed asks for nothing.
// Always inlined: a call whose only effect is a prefetch counts as having
// none, and the compiler drops it.
enum { PICK_FETCH_AHEAD = 16 };
__attribute__((always_inline)) inline void fetch_pick_slot_object(const ObjectList *list, int index) {
    const PickTable *table = list->pick_table;
    if (table && index < table->count) __builtin_prefetch(pick_table_entry(table, index)->object);
}
// The same for a walk that reads fields all over the object's header: its
// every cache line is asked for.
__attribute__((always_inline)) inline void fetch_pick_slot_header(const ObjectList *list, int index) {
    const PickTable *table = list->pick_table;
    if (!table || index >= table->count) return;
    const FigureObject *object = pick_table_entry(table, index)->object;
    if (object) fetch_object_header(object);
}

// The same for a walk that reads only the fields at the header's start.
__attribute__((always_inline)) inline void fetch_pick_slot_walk_fields(const ObjectList *list, int index) {
    const PickTable *table = list->pick_table;
    if (!table || index >= table->count) return;
    // The entry read here is itself asked for as far ahead again.
    if (index + PICK_FETCH_AHEAD < table->count) __builtin_prefetch(pick_table_entry(table, index + PICK_FETCH_AHEAD));
    const FigureObject *object = pick_table_entry(table, index)->object;
    if (object) fetch_object_walk_fields(object);
}
