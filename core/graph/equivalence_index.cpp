// The equivalence index of an object list (see equivalence_index.h): chained
// entries in power-of-two buckets, each entry with the hash it was filed
// under, so that leaving finds it again and a search compares hashes first.
#include "core/graph/equivalence_index.h"

#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

#include <stdint.h>

// The stored hash lets rehashing skip the parent array and lets a search reject most bucket
// neighbours with one compare. A null object marks a slot on the free chain, which rehash skips.
struct EquivalenceEntry {
    FigureObject *object;  // none on the free chain
    uint64_t hash;
    int next;              // next entry of the bucket or of the free chain; -1 ends
};

// Entries sit in chunks that never move, so that growing a large index
// copies only the chunk pointers.
enum { ENTRY_CHUNK_BITS = 10, ENTRY_CHUNK_SIZE = 1 << ENTRY_CHUNK_BITS };

// The bucket count, mask + 1, is a power of two, so a hash's low bits pick the bucket. entry_count
// counts every slot ever handed out, freed ones included, and bounds the chunks in use. filed
// counts only live entries and drives growth.
struct EquivalenceIndex {
    int *heads;            // first entry of each bucket, -1 when empty
    uint64_t mask;         // bucket count - 1
    EquivalenceEntry **chunks;
    int chunk_capacity;
    int entry_count;       // entries ever used (the free chain reuses them)
    int free_head;
    int filed;             // objects filed
};

// The slot's high bits pick the chunk and its low ten bits the entry: slot 2050 = 2 * 1024 + 2 is
// entry 2 of chunk 2.
static EquivalenceEntry *entry_at(const EquivalenceIndex *index, int slot) {
    return &index->chunks[slot >> ENTRY_CHUNK_BITS][slot & (ENTRY_CHUNK_SIZE - 1)];
}

// Spreads every bit of the value across the others. Addresses of nearby objects differ in only a
// few bits, while the bucket is taken from the low bits.
static uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Independent of the parents' order: a sum of their mixed addresses.
static uint64_t equivalence_hash(int kind, int parent_count, FigureObject *const *parents) {
    uint64_t sum = 0;
    // Addition ignores order, so permuted parents give the same sum. A parent named twice is added
    // twice, so the parents count as a multiset.
    for (int i = 0; i < parent_count; ++i) sum += mix((uint64_t)(uintptr_t)parents[i]);
    // Kind and parent count are folded in before the final mix, so the same parents under another
    // kind normally land in another bucket.
    return mix(sum ^ ((uint64_t)(uint32_t)kind << 32 | (uint32_t)parent_count));
}

// Every kind except points on and in objects is filed.
int is_equivalence_indexed_kind(int kind) { return kind != KIND_POINT_ON && kind != KIND_POINT_IN; }

static int is_filed(const FigureObject *object) {
    // Building, joining and leaving all pass through this test, so a leaving object is looked for
    // only if it could have been filed. Objects without parents are never filed.
    return object->parent_count > 0 && object->parents && is_equivalence_indexed_kind(object->kind);
}

void drop_equivalence_index(ObjectList *list) {
    if (!list || !list->equivalence_index) return;
    release_block(list->equivalence_index->heads);
    EquivalenceIndex *index = list->equivalence_index;
    // A chunk is allocated each time entry_count reaches a multiple of 1024, so stepping by the
    // chunk size frees exactly the chunks in use: 1500 entries free chunks 0 and 1.
    for (int i = 0; i < index->entry_count; i += ENTRY_CHUNK_SIZE) release_block(index->chunks[i >> ENTRY_CHUNK_BITS]);
    release_block(index->chunks);
    release_block(list->equivalence_index);
    // With the pointer cleared, the next search rebuilds the index from the list.
    list->equivalence_index = nullptr;
}

static int rehash(EquivalenceIndex *index, uint64_t bucket_count) {
    // The new heads are allocated before the old ones are released, so a failure leaves the index
    // as it was.
    int *heads = static_cast<int *>(allocate_block(sizeof(int) * (size_t)bucket_count));
    if (!heads) return 0;
    for (uint64_t i = 0; i < bucket_count; ++i) heads[i] = -1;
    release_block(index->heads);
    index->heads = heads;
    index->mask = bucket_count - 1;
    // Every live entry is relinked by its stored hash. Freed entries are skipped and keep their
    // next links, so the free chain survives the rehash.
    for (int i = 0; i < index->entry_count; ++i) {
        EquivalenceEntry *entry = entry_at(index, i);
        if (!entry->object) continue;
        uint64_t bucket = entry->hash & index->mask;
        entry->next = heads[bucket];
        heads[bucket] = i;
    }
    return 1;
}

static int file_object(EquivalenceIndex *index, FigureObject *object) {
    // Growth keeps the filed count at or below the bucket count: with 64 buckets and 64 filed,
    // filing one more first doubles to 128 buckets. A failed rehash returns 0 before anything
    // changes.
    if ((uint64_t)index->filed + 1 > index->mask + 1 && !rehash(index, (index->mask + 1) * 2)) return 0;
    // A slot freed by a leaving object is reused before a new slot is taken.
    int slot = index->free_head;
    if (slot >= 0) {
        index->free_head = entry_at(index, slot)->next;
    } else {
        const int chunk = index->entry_count >> ENTRY_CHUNK_BITS;
        // A new chunk is needed whenever entry_count reaches a multiple of 1024. The array of
        // chunk pointers starts at 64 and doubles when full.
        if ((index->entry_count & (ENTRY_CHUNK_SIZE - 1)) == 0) {
            if (chunk == index->chunk_capacity) {
                int capacity = index->chunk_capacity ? index->chunk_capacity * 2 : 64;
                EquivalenceEntry **grown = static_cast<EquivalenceEntry **>(
                    reallocate_block(sizeof(EquivalenceEntry *) * (size_t)capacity, index->chunks));
                if (!grown) return 0;
                index->chunks = grown;
                index->chunk_capacity = capacity;
            }
            index->chunks[chunk] =
                static_cast<EquivalenceEntry *>(allocate_block(sizeof(EquivalenceEntry) * ENTRY_CHUNK_SIZE));
            if (!index->chunks[chunk]) return 0;
        }
        slot = index->entry_count++;
    }
    EquivalenceEntry *entry = entry_at(index, slot);
    entry->object = object;
    entry->hash = equivalence_hash(object->kind, object->parent_count, object->parents);
    uint64_t bucket = entry->hash & index->mask;
    // The entry is pushed onto the head of its bucket's chain.
    entry->next = index->heads[bucket];
    index->heads[bucket] = slot;
    ++index->filed;
    return 1;
}

static int build_equivalence_index(ObjectList *list) {
    // Any old index is dropped first. The bucket count is the smallest power of two at least the
    // list's count and never below 64, so 100 objects start with 128. On any failure the
    // half-built index is dropped, leaving the list with none.
    drop_equivalence_index(list);
    EquivalenceIndex *index = static_cast<EquivalenceIndex *>(alloc_zeroed_block(sizeof(EquivalenceIndex)));
    if (!index) return 0;
    index->free_head = -1;
    list->equivalence_index = index;
    uint64_t buckets = 64;
    while (buckets < (uint64_t)list->count) buckets *= 2;
    if (!rehash(index, buckets)) {
        drop_equivalence_index(list);
        return 0;
    }
    for (FigureObject *object = list->first; object; object = object->next)
        if (is_filed(object) && !file_object(index, object)) {
            drop_equivalence_index(list);
            return 0;
        }
    return 1;
}

void note_equivalence_joined(ObjectList *list, FigureObject *object) {
    if (!list || !list->equivalence_index || !object || !is_filed(object)) return;
    // An object that could not be filed would be missed by later searches, so the whole index is
    // dropped instead.
    if (!file_object(list->equivalence_index, object)) drop_equivalence_index(list);
}

void note_equivalence_left(ObjectList *list, FigureObject *object) {
    if (!list || !list->equivalence_index || !object || !is_filed(object)) return;
    EquivalenceIndex *index = list->equivalence_index;
    // This matches the hash the object was filed under only while its kind and parents are the
    // ones it had when filed.
    uint64_t hash = equivalence_hash(object->kind, object->parent_count, object->parents);
    // link points at whichever pointer leads to the current entry, either the bucket head or an
    // entry's next, so unlinking is one store at any position.
    int *link = &index->heads[hash & index->mask];
    while (*link >= 0) {
        EquivalenceEntry *entry = entry_at(index, *link);
        if (entry->object == object) {
            int slot = *link;
            *link = entry->next;
            // The slot is cleared and pushed onto the free chain for the next filing.
            entry->object = nullptr;
            entry->next = index->free_head;
            index->free_head = slot;
            --index->filed;
            return;
        }
        link = &entry->next;
    }
    // Its parents changed behind the index's back: what it holds is unknown.
    drop_equivalence_index(list);
}

int find_indexed_equivalents(ObjectList *list, int kind, int parent_count, FigureObject *const *parents,
                             EquivalenceMatch match, void *data, FigureObject **out_first) {
    *out_first = nullptr;
    // Answers -1 for a null list or an unfiled kind, since no entry could match. The index is
    // built on the first search that needs it.
    if (!list || !is_equivalence_indexed_kind(kind)) return -1;
    if (!list->equivalence_index && !build_equivalence_index(list)) return -1;
    const EquivalenceIndex *index = list->equivalence_index;
    uint64_t hash = equivalence_hash(kind, parent_count, parents);
    int accepted = 0;
    for (int slot = index->heads[hash & index->mask]; slot >= 0; slot = entry_at(index, slot)->next) {
        const EquivalenceEntry *entry = entry_at(index, slot);
        // Entries in one bucket may carry other hashes. Even equal hashes do not prove equal kind
        // or parents, so match makes the final decision.
        if (entry->hash != hash || !match(entry->object, data)) continue;
        // The walk stops at the second acceptance, so the answer is 0, 1 or 2, and out_first holds
        // the first accepted object.
        if (++accepted == 1) *out_first = entry->object;
        else break;
    }
    return accepted;
}
