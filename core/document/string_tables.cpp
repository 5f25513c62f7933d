// Keyed string tables: the XML loader over expat and the lookups along the
// fallback chain (see string_tables.h).
#include "core/document/string_tables.h"

#include "core/document/base64.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"

#include <errno.h>
#include <expat.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

StringTable *create_string_table(StringTable *fallback, int capacity) {
    StringTable *table = static_cast<StringTable *>(alloc_zeroed_block(sizeof(StringTable)));
    if (!table) return nullptr;
    table->entries = create_ptr_array(capacity);
    if (!table->entries) {
        release_block(table);
        return nullptr;
    }
    table->fallback = fallback;
    return table;
}

// Frees the key, the value and the entry itself; a null entry is ignored, so entries popped from
// an array can be passed straight in.
static void free_string_entry(StringEntry *entry) {
    if (!entry) return;
    release_block(entry->key);
    release_block(entry->value);
    release_block(entry);
}

// Frees the entries from position `keep` on.
static void drop_entries_from(PtrArray *entries, int keep) {
    while (entries->count > keep) free_string_entry(static_cast<StringEntry *>(pop_back_ptr_array(entries)));
}

// Every entry is freed but the array stays, so the table can be loaded again. Zeroing
// loaded_groups makes find_string_entry skip this table until a later load succeeds.
void clear_string_table(StringTable *table) {
    if (!table) return;
    if (table->entries) drop_entries_from(table->entries, 0);
    if (table->entries) table->entries->sorted = 0;
    table->loaded_groups = 0;
}

// The fallback table is not freed here; only the table, its entries and its array are.
void free_string_table(StringTable **table) {
    if (!table || !*table) return;
    clear_string_table(*table);
    free_ptr_array((*table)->entries);
    release_block(*table);
    *table = nullptr;
}

// ---------------------------------------------------------------------------
// Loading.

namespace {

// The state of one load, handed to the parser's callbacks.
struct LoadState {
    XML_Parser parser;
    StringTable *table;
    // Tested with a bitwise and against the group of each group tag.
    int mask;              // wanted groups
    int group;             // group of the entries being read
    // Nonzero between the start and end tags of a group in the mask; only then do child elements
    // collect text.
    int inside_group;
    int skip_depth;        // > 0 inside a group outside the mask
    // Set at the start of any element inside a wanted group and cleared at the end of id or value.
    int collecting;
    int base64;
    char *text;            // collected character data, NUL-terminated
    int text_length;
    int text_capacity;
    char *key;             // key of the next value, owned
};

// Returns 0 for any other tag name, which the callbacks read as not a group tag.
int group_of_tag(const char *name) {
    if (strcmp(name, "string") == 0) return STRING_GROUP_STRING;
    if (strcmp(name, "bitmap") == 0) return STRING_GROUP_BITMAP;
    if (strcmp(name, "int") == 0) return STRING_GROUP_INT;
    return 0;
}

// A non-resumable stop makes XML_Parse return an error, so every stop fails the whole load and its
// entries are dropped.
void stop(LoadState *state) { XML_StopParser(state->parser, XML_FALSE); }

int append_collected(LoadState *state, const char *data, int length) {
    // The extra byte keeps room for the terminating NUL.
    int need = state->text_length + length + 1;
    if (need > state->text_capacity) {
        // Capacity starts at 64 and doubles. For example, 60 bytes held plus 10 arriving needs 71,
        // so 64 grows to 128. The INT_MAX / 2 check refuses growth rather than overflow the int.
        int capacity = state->text_capacity ? state->text_capacity : 64;
        while (capacity < need) {
            if (capacity > INT_MAX / 2) return 0;
            capacity *= 2;
        }
        char *grown = static_cast<char *>(reallocate_block((size_t)capacity, state->text));
        if (!grown) return 0;
        state->text = grown;
        state->text_capacity = capacity;
    }
    memcpy(state->text + state->text_length, data, (size_t)length);
    state->text_length += length;
    state->text[state->text_length] = '\0';
    return 1;
}

void empty_collected(LoadState *state) {
    state->text_length = 0;
    if (state->text) state->text[0] = '\0';
}

// The value of the collected text: its bytes, or the bytes it decodes to.
// 1 with *out_value none when a base64 text decodes to nothing.
int make_value(LoadState *state, char **out_value, int *out_length) {
    *out_value = nullptr;
    *out_length = 0;
    const char *text = state->text ? state->text : "";
    if (state->base64) {
        int length = base64_decoded_length(text);
        // An empty or undecodable base64 text yields no value. append_entry then drops the key and
        // adds no entry, and the load goes on.
        if (length <= 0) return 1;
        // One byte more than decoded, so that every value ends with a NUL.
        char *bytes = static_cast<char *>(alloc_zeroed_block((size_t)length + 1));
        if (!bytes) return 0;
        if (base64_decode(text, length, bytes) != length) {
            release_block(bytes);
            return 1;
        }
        *out_value = bytes;
        *out_length = length;
        return 1;
    }
    // The copy takes the NUL as well, so plain values are C strings, but length excludes it.
    char *copy = static_cast<char *>(allocate_copy(text, (size_t)state->text_length + 1));
    if (!copy) return 0;
    *out_value = copy;
    *out_length = state->text_length;
    return 1;
}

int append_entry(LoadState *state) {
    char *value = nullptr;
    int length = 0;
    char *key = state->key;
    // The key is taken now, so a later value without its own id never reuses it.
    state->key = nullptr;  // consumed even when no entry is added
    if (!make_value(state, &value, &length)) {
        release_block(key);
        return 0;
    }
    if (!value) {
        release_block(key);
        return 1;
    }
    StringEntry *entry = static_cast<StringEntry *>(alloc_zeroed_block(sizeof(StringEntry)));
    // If the append fails, the entry is freed here because the array does not hold it.
    if (!entry || append_ptr_array(state->table->entries, entry) != 0) {
        release_block(entry);
        release_block(key);
        release_block(value);
        return 0;
    }
    entry->group = state->group;
    entry->key = key;
    entry->value = value;
    entry->length = length;
    return 1;
}

void XMLCALL on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
    LoadState *state = static_cast<LoadState *>(data);
    // skip_depth counts open elements inside an unwanted group. Its own end tag brings the count
    // back to 0.
    if (state->skip_depth > 0) {
        ++state->skip_depth;
        return;
    }
    int group = group_of_tag(name);
    if (group) {
        if (!(group & state->mask)) {
            state->skip_depth = 1;
            return;
        }
        state->inside_group = 1;
        state->group = group;
        return;
    }
    if (!state->inside_group) return;
    // Any child element starts a fresh text buffer, so id and value each collect only their own
    // text.
    empty_collected(state);
    state->collecting = 1;
    // Only the first attribute is checked, and it must be encoding="base64".
    state->base64 = attributes && attributes[0] && strcmp(attributes[0], "encoding") == 0 &&
                    strcmp(attributes[1], "base64") == 0;
}

void XMLCALL on_end(void *data, const XML_Char *name) {
    LoadState *state = static_cast<LoadState *>(data);
    if (state->skip_depth > 0) {
        --state->skip_depth;
        return;
    }
    if (state->inside_group && strcmp(name, "id") == 0) {
        state->collecting = 0;
        state->base64 = 0;
        // An empty id fails the whole load rather than adding an entry with no usable key.
        if (state->text_length == 0) {
            stop(state);
            return;
        }
        char *key = duplicate_text(state->text);
        if (!key) {
            stop(state);
            return;
        }
        // A second id before any value replaces the pending key.
        release_block(state->key);
        state->key = key;
        return;
    }
    if (state->inside_group && strcmp(name, "value") == 0) {
        state->collecting = 0;
        if (!append_entry(state)) stop(state);
        state->base64 = 0;
        return;
    }
    // Closing a wanted group tag ends the group; later children outside any group collect nothing.
    state->base64 = 0;
    int group = group_of_tag(name);
    if (group && (group & state->mask)) state->inside_group = 0;
}

void XMLCALL on_text(void *data, const XML_Char *text, int length) {
    LoadState *state = static_cast<LoadState *>(data);
    if (!state->collecting || state->skip_depth > 0 || length <= 0) return;
    // Expat may split one text run across several calls, so the chunks are appended rather than
    // stored.
    if (!append_collected(state, text, length)) stop(state);
}

// A DTD could declare entities that expand without bound; tables never need one.
void XMLCALL refuse_doctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
    // Any DOCTYPE at all aborts the parse, so such documents always fail to load.
    stop(static_cast<LoadState *>(data));
}

}  // namespace

int load_string_table(StringTable *table, const char *xml, int length, int mask) {
    if (!table) return STRING_TABLE_MISSING;
    if (!table->entries) return STRING_TABLE_NO_PARSER;
    if (!xml || length < 0) return STRING_TABLE_BAD_XML;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return STRING_TABLE_NO_PARSER;

    LoadState state;
    memset(&state, 0, sizeof state);
    state.parser = parser;
    state.table = table;
    state.mask = mask;
    // Marks where this load's entries begin, so a failure can pop back to exactly this count.
    const int count_before = table->entries->count;

    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetStartDoctypeDeclHandler(parser, refuse_doctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The whole buffer is parsed in one call, marked final.
    const int parsed = XML_Parse(parser, xml, length, 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // The collected text and any key left pending without a value belong to the load, not the
    // table.
    release_block(state.text);
    release_block(state.key);

    if (!parsed) {
        // A failed load leaves no half of itself behind.
        drop_entries_from(table->entries, count_before);
        return STRING_TABLE_BAD_XML;
    }
    // This checks the whole table, not this load. A load that adds nothing to a table that already
    // has entries still reports LOADED and sets its mask bits.
    if (table->entries->count == 0) return STRING_TABLE_EMPTY;
    // Groups in the mask are marked loaded even if the document had none of them.
    table->loaded_groups |= mask;
    return STRING_TABLE_LOADED;
}

// ---------------------------------------------------------------------------
// Lookups.

// Entries without a key come first; keys compare as unsigned bytes.
static int compare_keys(const char *a, const char *b) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return strcmp(a, b);
}

static bool entry_before(const void *a, const void *b) {
    const StringEntry *x = static_cast<const StringEntry *>(a);
    const StringEntry *y = static_cast<const StringEntry *>(b);
    // Group first, then key, which is the order search_table's binary search relies on.
    if (x->group != y->group) return x->group < y->group;
    return compare_keys(x->key, y->key) < 0;
}

static void sort_entries(PtrArray *entries) {
    // Sorting is lazy: it happens on the first lookup, and the flag skips it after that.
    if (entries->sorted) return;
    // Stable, so that the first loaded of equal keys stays first.
    std::stable_sort(entries->items, entries->items + entries->count, entry_before);
    entries->sorted = 1;
}

static StringEntry *search_table(StringTable *table, const char *key, int group) {
    PtrArray *entries = table->entries;
    sort_entries(entries);
    int low = 0;
    int high = entries->count;
    while (low < high) {
        // A lower-bound search: low ends at the first entry not before (group, key). For keys "a",
        // "b", "d" in one group, searching "c" ends on "d". The key differs, so the result is
        // null.
        int middle = low + (high - low) / 2;
        const StringEntry *entry = static_cast<const StringEntry *>(entries->items[middle]);
        if (entry->group < group || (entry->group == group && compare_keys(entry->key, key) < 0))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == entries->count) return nullptr;
    StringEntry *found = static_cast<StringEntry *>(entries->items[low]);
    // With duplicate keys this returns the first, the earliest loaded, because the sort is stable.
    return found->group == group && compare_keys(found->key, key) == 0 ? found : nullptr;
}

StringEntry *find_string_entry(StringTable *table, const char *key, int group) {
    if (!key) return nullptr;
    // The first table along the chain that holds the key wins, so each table overrides its
    // fallbacks.
    for (; table; table = table->fallback) {
        if (!(table->loaded_groups & group) || get_ptr_array_count(table->entries) == 0) continue;
        StringEntry *entry = search_table(table, key, group);
        if (entry) return entry;
    }
    return nullptr;
}

int has_bitmap_string(StringTable *table, const char *key) {
    return find_string_entry(table, key, STRING_GROUP_BITMAP) ? 1 : 0;
}

const char *lookup_bitmap_string(StringTable *table, const char *key, int *out_length) {
    if (out_length) *out_length = 0;
    StringEntry *entry = find_string_entry(table, key, STRING_GROUP_BITMAP);
    // Without out_length nothing is returned even when the key exists; decoded bitmap bytes may
    // contain NULs, so the length is needed.
    if (!entry || !out_length) return nullptr;
    *out_length = entry->length;
    return entry->value;
}

const char *lookup_string(StringTable *table, const char *key) {
    StringEntry *entry = find_string_entry(table, key, STRING_GROUP_STRING);
    return entry ? entry->value : nullptr;
}

int lookup_int_string(StringTable *table, const char *key) {
    StringEntry *entry = find_string_entry(table, key, STRING_GROUP_INT);
    // 0 stands for missing, unparseable and out-of-range values alike, so callers cannot tell them
    // from a stored 0.
    if (!entry || !entry->value) return 0;
    errno = 0;
    char *end = nullptr;
    // strtol skips leading whitespace and stops at the first non-digit, so "12px" yields 12.
    long value = strtol(entry->value, &end, 10);
    if (end == entry->value || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
    return (int)value;
}
