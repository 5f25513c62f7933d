// The core's growable pointer array, its growable output byte buffer and the
// small allocation and text helpers that the document layer uses.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Growable array of borrowed pointers. Slots at and beyond count stay zero.
// `sorted` records that a sorting user ordered the items; appends clear it.
struct PtrArray {
    int capacity;
    int count;
    int sorted;
    void **items;
};

PtrArray *create_ptr_array(int capacity);
int free_ptr_array(PtrArray *array);
int get_ptr_array_count(const PtrArray *array);
int append_ptr_array(PtrArray *array, void *item);
int insert_ptr_array(int position, PtrArray *array, void *item);
int remove_ptr_array_at(int position, PtrArray *array);
int clear_ptr_array(PtrArray *array);
void *pop_back_ptr_array(PtrArray *array);
void *pop_front_ptr_array(PtrArray *array);
void *get_ptr_array_item(const PtrArray *array, int index);
int grow_ptr_array(PtrArray *array);

// A set of pointers (the objects a walk has met): open addressing over the
// addresses. Zero-initialised it is empty; free_pointer_set releases it.
struct PointerSet {
    const void **slots;
    size_t capacity;  // a power of two, or 0 before the first insertion
    size_t count;
};

// Where the item's probe run starts (capacity a power of two). Inline with
// the lookup: walks ask at every step.
inline size_t pointer_set_slot(const void *item, size_t capacity) {
    unsigned long long v = (unsigned long long)(size_t)item;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (size_t)v & (capacity - 1);
}

inline int pointer_set_contains(const PointerSet *set, const void *item) {
    if (!set || set->capacity == 0) return 0;
    for (size_t i = pointer_set_slot(item, set->capacity);; i = (i + 1) & (set->capacity - 1)) {
        if (!set->slots[i]) return 0;
        if (set->slots[i] == item) return 1;
    }
}
// Doubles the room (64 slots at first); 0 when memory runs out (the set is
// then unchanged).
int grow_pointer_set(PointerSet *set);
// 1 when the item was added, 0 when it was there, -1 when memory ran out
// (the set is then unchanged).
inline int pointer_set_insert(PointerSet *set, const void *item) {
    if (!set || !item) return -1;
    if (pointer_set_contains(set, item)) return 0;
    if ((set->count + 1) * 2 > set->capacity && !grow_pointer_set(set)) return -1;
    size_t i = pointer_set_slot(item, set->capacity);
    while (set->slots[i]) i = (i + 1) & (set->capacity - 1);
    set->slots[i] = item;
    ++set->count;
    return 1;
}
void free_pointer_set(PointerSet *set);
// An int as a set item (ids kept once each): shifted by one, so that none is
// the null a set refuses.
inline const void *pointer_set_int_key(int value) {
    return reinterpret_cast<const void *>((uintptr_t)(uint32_t)value + 1);
}

// String lists: a PtrArray whose items are owned strings.
void clear_string_list(PtrArray *list);
void free_string_list(PtrArray **list);
char *join_string_list(PtrArray *list, int *out_length);

// Growable byte buffer for XML and base64 output; not NUL-terminated.
struct TextBuffer {
    int length;
    int capacity;
    char *data;
};

int reserve_text_buffer(int bytes, TextBuffer *buffer);
int append_text_bytes(TextBuffer *buffer, int count, const char *data);
int append_text(TextBuffer *buffer, const char *text);
// Formats in the C locale's printf rules; pieces longer than 1023 bytes are
// formatted in a block of their own rather than cut.
int append_text_format(TextBuffer *buffer, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void free_text_buffer(TextBuffer *buffer);

// Allocation and text helpers (over the core's allocator).
void *core_calloc(size_t size);
void core_free(void *block);
void *core_memdup(const void *data, size_t size);
char *core_strdup(const char *text);
int concat_string(char **holder, const char *text);
char *replace_all(const char *text, const char *pattern, const char *replacement);
char *escape_xml_text(const char *text);
void clear_memory(void *block, size_t size);
