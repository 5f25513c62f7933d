// Pointer arrays, text buffers and text helpers of the document layer.
#include "core/base/core_arrays.h"

#include "core/base/core_memory.h"

#include <limits.h>
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

PtrArray *create_ptr_array(int capacity) {
    // At least 1, because grow_ptr_array doubles the capacity and a capacity of 0 would never
    // grow.
    if (capacity < 1) capacity = 1;
    PtrArray *array = static_cast<PtrArray *>(alloc_zeroed_block(sizeof(PtrArray)));
    if (!array) return nullptr;
    // Zeroed so that every slot past count starts null, as PtrArray requires.
    array->items = static_cast<void **>(alloc_zeroed_block(sizeof(void *) * (size_t)capacity));
    if (!array->items) {
        release_block(array);
        return nullptr;
    }
    array->capacity = capacity;
    return array;
}

int free_ptr_array(PtrArray *array) {
    if (!array) return 0;
    // Only the slot block and the struct are released; the items are borrowed (free_string_list
    // releases owned strings).
    release_block(array->items);
    release_block(array);
    return 1;
}

int get_ptr_array_count(const PtrArray *array) { return array ? array->count : 0; }

int grow_ptr_array(PtrArray *array) {
    if (!array || array->capacity <= 0) return -1;
    int capacity = array->capacity * 2;
    void **grown = static_cast<void **>(reallocate_block(sizeof(void *) * (size_t)capacity, array->items));
    if (!grown) return -1;
    // realloc leaves the new upper half uninitialised; zeroing it keeps the slots past count null.
    memset(grown + array->capacity, 0, sizeof(void *) * (size_t)(capacity - array->capacity));
    array->items = grown;
    array->capacity = capacity;
    return 0;
}

int append_ptr_array(PtrArray *array, void *item) {
    if (!array) return -1;
    if (array->count >= array->capacity && grow_ptr_array(array) != 0) return -1;
    array->items[array->count++] = item;
    // Any append may break an order, so it clears sorted.
    array->sorted = 0;
    return 0;
}

int insert_ptr_array(int position, PtrArray *array, void *item) {
    if (!array) return -1;
    if (position < 0) position = 0;
    // A position at or past the end appends, and a negative one inserts at the front: with count
    // 3, position 7 lands at index 3.
    if (position >= array->count) return append_ptr_array(array, item);
    if (array->count >= array->capacity && grow_ptr_array(array) != 0) return -1;
    // Shifts the count - position pointers one slot right; with count 4 and position 1, three
    // pointers move.
    memmove(array->items + position + 1, array->items + position,
            sizeof(void *) * (size_t)(array->count - position));
    array->items[position] = item;
    array->count++;
    array->sorted = 0;
    return 0;
}

int remove_ptr_array_at(int position, PtrArray *array) {
    if (!array || position < 0 || position >= array->count) return -1;
    memmove(array->items + position, array->items + position + 1,
            sizeof(void *) * (size_t)(array->count - position - 1));
    // The slot vacated at the end is nulled to keep the invariant; sorted stays set because
    // removal keeps the order.
    array->items[--array->count] = nullptr;
    return 0;
}

int clear_ptr_array(PtrArray *array) {
    if (!array) return -1;
    // Clears the whole capacity, not just the first count slots, so stale pointers never remain.
    memset(array->items, 0, sizeof(void *) * (size_t)array->capacity);
    array->count = 0;
    array->sorted = 0;
    return 0;
}

void *pop_back_ptr_array(PtrArray *array) {
    if (!array || array->count == 0) return nullptr;
    void *item = array->items[--array->count];
    array->items[array->count] = nullptr;
    return item;
}

void *pop_front_ptr_array(PtrArray *array) {
    if (!array || array->count == 0) return nullptr;
    void *item = array->items[0];
    // Taking from the front shifts every remaining item, so it costs time in proportion to count.
    remove_ptr_array_at(0, array);
    return item;
}

void *get_ptr_array_item(const PtrArray *array, int index) {
    // An out-of-range index yields null, which cannot be told apart from a stored null.
    if (!array || index < 0 || index >= array->count) return nullptr;
    return array->items[index];
}

// ---------------------------------------------------------------------------
// Pointer sets.

void free_pointer_set(PointerSet *set) {
    // Back to the zero state, so the set can be filled again.
    if (!set) return;
    release_block(set->slots);
    set->slots = nullptr;
    set->capacity = 0;
    set->count = 0;
}

int grow_pointer_set(PointerSet *set) {
    if (!set) return 0;
    // Starting at 64 and doubling keeps capacity a power of two, which the masks in
    // pointer_set_slot and in probing rely on.
    size_t capacity = set->capacity ? set->capacity * 2 : 64;
    const void **slots = static_cast<const void **>(alloc_zeroed_block(sizeof(void *) * capacity));
    if (!slots) return 0;
    // Each old item is placed again by linear probing, because its slot depends on capacity; the
    // old table stays in place until this succeeds.
    for (size_t k = 0; k < set->capacity; ++k) {
        if (!set->slots[k]) continue;
        size_t i = pointer_set_slot(set->slots[k], capacity);
        while (slots[i]) i = (i + 1) & (capacity - 1);
        slots[i] = set->slots[k];
    }
    release_block(set->slots);
    set->slots = slots;
    set->capacity = capacity;
    return 1;
}

void clear_string_list(PtrArray *list) {
    if (!list) return;
    // The strings are owned and released here; the array itself is kept, emptied, for reuse.
    for (int i = 0; i < list->count; ++i) release_block(list->items[i]);
    clear_ptr_array(list);
}

void free_string_list(PtrArray **list) {
    if (!list || !*list) return;
    clear_string_list(*list);
    free_ptr_array(*list);
    *list = nullptr;
}

char *join_string_list(PtrArray *list, int *out_length) {
    if (out_length) *out_length = 0;
    if (!list || list->count == 0) return nullptr;
    if (list->count == 1) {
        // A single item is popped and returned as is: the caller owns it and the list is left
        // empty. With more items they stay in the list and a new block is returned.
        char *only = static_cast<char *>(pop_back_ptr_array(list));
        if (out_length && only) *out_length = (int)strlen(only);
        return only;
    }
    size_t total = 0;
    for (int i = 0; i < list->count; ++i)
        if (list->items[i]) total += strlen(static_cast<char *>(list->items[i]));
    // total + 1 is never 0, so allocate_block never refuses for size.
    char *joined = static_cast<char *>(allocate_block(total + 1));
    if (!joined) return nullptr;
    size_t at = 0;
    for (int i = 0; i < list->count; ++i) {
        const char *item = static_cast<const char *>(list->items[i]);
        if (!item) continue;
        size_t n = strlen(item);
        memcpy(joined + at, item, n);
        at += n;
    }
    joined[at] = '\0';
    if (out_length) *out_length = (int)at;
    return joined;
}

int reserve_text_buffer(int bytes, TextBuffer *buffer) {
    if (!buffer) return 0;
    // Past the largest int the sum would wrap round and pass for room.
    if (bytes > INT_MAX - buffer->length) return -1;
    // Already enough room: nothing moves.
    if (buffer->length + bytes <= buffer->capacity) return 1;
    // Added in 64 bits with 20480 bytes of slack: length 100 plus 50 asks for 20630. The INT_MAX
    // cap still covers length + bytes, because the earlier check keeps that sum within int.
    const int64_t wanted = (int64_t)buffer->length + bytes + 20480;
    int capacity = wanted > INT_MAX ? INT_MAX : (int)wanted;
    char *grown = static_cast<char *>(reallocate_block((size_t)capacity, buffer->data));
    if (!grown) return -1;
    memset(grown + buffer->capacity, 0, (size_t)(capacity - buffer->capacity));
    buffer->data = grown;
    buffer->capacity = capacity;
    return 1;
}

int append_text_bytes(TextBuffer *buffer, int count, const char *data) {
    // A count of zero succeeds before any check, even with a null buffer.
    if (count == 0) return 1;
    if (!buffer || !data || count < 0) return 0;
    if (reserve_text_buffer(count, buffer) != 1) return -1;
    memcpy(buffer->data + buffer->length, data, (size_t)count);
    buffer->length += count;
    return 1;
}

int append_text(TextBuffer *buffer, const char *text) {
    if (!buffer) return 0;
    // A null or empty text counts as success and appends nothing.
    if (!text || !*text) return 1;
    return append_text_bytes(buffer, (int)strlen(text), text);
}

// The C locale, made once for the process and made current for one thread only
// while a piece is formatted: the host runs in the desktop's locale, whose
// decimal comma must never reach a document text.
static locale_t c_numeric_locale(void) {
    // If newlocale fails this is null, and formatting then runs in the thread's current locale.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

static int format_in_c_locale(char *out, size_t size, const char *format, va_list args) {
    locale_t c = c_numeric_locale();
    // uselocale returns the locale it replaces; that locale is restored after formatting, so only
    // this thread switches, and only for one call.
    locale_t previous = c ? uselocale(c) : (locale_t)0;
    int n = vsnprintf(out, size, format, args);
    if (previous) uselocale(previous);
    return n;
}

int append_text_format(TextBuffer *buffer, const char *format, ...) {
    if (!buffer) return 0;
    if (!format) return 1;
    char area[1024];
    va_list args;
    va_start(args, format);
    // n is the full length the text needs, even when the 1024-byte area cut it.
    int n = format_in_c_locale(area, sizeof area, format, args);
    va_end(args);
    if (n < 0) return 0;
    // Below 1024 the text and its terminator fit, so it is copied straight across; n of 1024 or
    // more takes the allocated path.
    if (n < (int)sizeof area) return append_text_bytes(buffer, n, area);
    char *long_piece = static_cast<char *>(allocate_block((size_t)n + 1));
    if (!long_piece) return -1;
    // The first vsnprintf used up the argument list, so it is started again for the second
    // formatting.
    va_start(args, format);
    format_in_c_locale(long_piece, (size_t)n + 1, format, args);
    va_end(args);
    // Only the n bytes are appended, without the terminator, as TextBuffer keeps no NUL.
    int result = append_text_bytes(buffer, n, long_piece);
    release_block(long_piece);
    return result;
}

void free_text_buffer(TextBuffer *buffer) {
    if (!buffer) return;
    release_block(buffer->data);
    // Reset to empty, so the buffer can be filled again.
    buffer->data = nullptr;
    buffer->length = 0;
    buffer->capacity = 0;
}

void *core_calloc(size_t size) { return allocate_cleared(size); }
void core_free(void *block) { release_block(block); }
void *core_memdup(const void *data, size_t size) { return duplicate_block(data, size); }
char *core_strdup(const char *text) { return duplicate_text(text); }
// Argument order is swapped for append_string.
int concat_string(char **holder, const char *text) { return append_string(text, holder); }

char *replace_all(const char *text, const char *pattern, const char *replacement) {
    // A null or empty text gives null rather than an empty copy; an empty pattern gives an
    // unchanged copy.
    if (!text || !*text) return nullptr;
    if (!pattern || !*pattern) return duplicate_text(text);
    if (!replacement) replacement = "";
    size_t plen = strlen(pattern), rlen = strlen(replacement);
    size_t count = 0;
    // Counts matches that do not overlap, resuming after each one: "aaa" holds one "aa".
    for (const char *p = strstr(text, pattern); p; p = strstr(p + plen, pattern)) ++count;
    // For "a&b&" with "&" replaced by "&amp;": 4 + 2*5 - 2*1 = 12. With size_t, the middle wraps
    // when the replacement is shorter, but the sum comes out exact.
    size_t length = strlen(text) + count * rlen - count * plen;
    char *result = static_cast<char *>(allocate_block(length + 1));
    if (!result) return nullptr;
    char *out = result;
    const char *from = text;
    for (const char *p = strstr(from, pattern); p; p = strstr(from, pattern)) {
        memcpy(out, from, (size_t)(p - from));
        out += p - from;
        memcpy(out, replacement, rlen);
        out += rlen;
        from = p + plen;
    }
    // Copies the text after the last match along with its terminator.
    strcpy(out, from);
    return result;
}

char *escape_xml_text(const char *text) {
    if (!text || !*text) return nullptr;
    // "&" goes first, so the ampersands of the later entities are not escaped again. A failed step
    // gives null, and the next replace_all returns null. Only &, < and > are replaced.
    char *amp = replace_all(text, "&", "&amp;");
    char *lt = replace_all(amp, "<", "&lt;");
    release_block(amp);
    char *gt = replace_all(lt, ">", "&gt;");
    release_block(lt);
    return gt;
}

// Argument order is swapped for zero_block, which does nothing for a null block or a size of zero.
void clear_memory(void *block, size_t size) { zero_block(size, block); }
