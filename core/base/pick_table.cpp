// The pick table (see pick_table.h).
#include "core/base/pick_table.h"

#include "core/base/core_memory.h"

#include <string.h>

// Makes room for needed elements of size bytes each, doubling from the current capacity, or from
// 256 when there is none, until they fit: capacity 256 with 300 needed gives 512. On a failed
// reallocation it returns 0 and leaves the array and capacity as they were.
static int grow(void **array, int *capacity, int needed, size_t size) {
    if (needed <= *capacity) return 1;
    int wanted = *capacity ? *capacity * 2 : 256;
    while (wanted < needed) wanted *= 2;
    void *grown = reallocate_block(size * (size_t)wanted, *array);
    if (!grown) return 0;
    *array = grown;
    *capacity = wanted;
    return 1;
}

int join_pick_table(ObjectList *list, FigureObject *object) {
    object->pick_slot = 0;
    if (!list) return 0;
    if (!list->pick_table) {
        list->pick_table = static_cast<PickTable *>(alloc_zeroed_block(sizeof(PickTable)));
        if (!list->pick_table) return 0;
    }
    PickTable *table = list->pick_table;
    int slot;
    // The free slots are used as a stack, so the slot freed last is handed out first.
    if (table->free_count > 0) {
        slot = table->free_slots[--table->free_count];
    } else {
        // A new chunk is needed only when count is a multiple of 1024. For example, count 1024
        // gives chunk 1, so the pointer array must hold two chunk pointers before that chunk is
        // allocated.
        const int chunk = table->count >> PICK_CHUNK_BITS;
        if ((table->count & (PICK_CHUNK_ENTRIES - 1)) == 0) {
            void *chunks = table->chunks;
            if (!grow(&chunks, &table->capacity, chunk + 1, sizeof(PickEntry *))) return 0;
            table->chunks = static_cast<PickEntry **>(chunks);
            table->chunks[chunk] = static_cast<PickEntry *>(allocate_block(sizeof(PickEntry) * PICK_CHUNK_ENTRIES));
            if (!table->chunks[chunk]) return 0;
        }
        slot = table->count++;
        // Objects made many in a row (a figure read) fill the chunk's fresh
        // entries one after another: the entry a few slots on is asked for
        // now, so that clearing it later does not wait on memory.
        const int ahead = (slot & (PICK_CHUNK_ENTRIES - 1)) + PICK_FETCH_AHEAD;
        if (ahead < PICK_CHUNK_ENTRIES) __builtin_prefetch(&table->chunks[chunk][ahead], 1);
    }
    PickEntry *entry = pick_table_entry(table, slot);
    // The zeroed entry has fresh 0, so the next pick fills it from the object.
    memset(entry, 0, sizeof *entry);
    entry->object = object;
    // The slot is stored plus one, so that 0 can mean no slot.
    object->pick_slot = slot + 1;
    return 1;
}

void leave_pick_table(ObjectList *list, FigureObject *object) {
    const int slot = object->pick_slot;
    object->pick_slot = 0;
    PickTable *table = list ? list->pick_table : nullptr;
    // The slot is freed only while its entry still names this object; otherwise nothing is cleared
    // and nothing is pushed.
    if (!table || slot < 1 || slot > table->count || pick_table_entry(table, slot - 1)->object != object) return;
    PickEntry *entry = pick_table_entry(table, slot - 1);
    zero_block(sizeof *entry, entry);
    void *free_slots = table->free_slots;
    // Without room to note the slot, it stays unused.
    if (!grow(&free_slots, &table->free_capacity, table->free_count + 1, sizeof(int))) return;
    table->free_slots = static_cast<int *>(free_slots);
    table->free_slots[table->free_count++] = slot - 1;
}

void drop_pick_table(ObjectList *list) {
    if (!list || !list->pick_table) return;
    PickTable *table = list->pick_table;
    // Each step of 1024 slots frees one chunk: count 1500 frees chunks 0 and 1.
    for (int i = 0; i < table->count; i += PICK_CHUNK_ENTRIES) release_block(table->chunks[i >> PICK_CHUNK_BITS]);
    release_block(table->chunks);
    release_block(list->pick_table->free_slots);
    release_block(list->pick_table);
    list->pick_table = nullptr;
}

PickEntry *get_pick_entry(const FigureObject *object) {
    if (!object || !object->owner || !object->pick_slot || !object->owner->pick_table) return nullptr;
    PickTable *table = object->owner->pick_table;
    if (object->pick_slot > table->count) return nullptr;
    PickEntry *entry = pick_table_entry(table, object->pick_slot - 1);
    // An entry that names another object yields none.
    return entry->object == object ? entry : nullptr;
}
