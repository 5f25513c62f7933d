// Keyed tables of texts, numbers and binary resources, loaded from an XML text
// and searched by key through a chain of fallback tables: a document's table
// falls back on the application's UI texts, which fall back on its resources.
// Invariants: (1) a table answers only for the groups it loaded (its loaded
// groups) and passes the other lookups down its chain; (2) entries are kept in
// load order until the first lookup sorts them by group and key, and every
// append clears the sorted flag; (3) among entries of equal group and key the
// first loaded one is found.
#pragma once

struct PtrArray;

// Groups of entries; one bit each, combined in load masks.
enum StringGroup { STRING_GROUP_BITMAP = 1, STRING_GROUP_STRING = 2, STRING_GROUP_INT = 4 };

// Results of load_string_table.
enum StringTableLoadResult {
    STRING_TABLE_LOADED = 0,
    STRING_TABLE_MISSING = 1,       // no table
    STRING_TABLE_NO_PARSER = 2,     // no entry array, or the parser could not be made
    STRING_TABLE_BAD_XML = 5,       // not well-formed, refused (a DTD) or out of memory
    STRING_TABLE_EMPTY = 6          // the table holds no entry afterwards
};

struct StringEntry {
    int group;            // StringGroup
    char *key;            // owned; none for a value that came before any id
    char *value;          // owned bytes; a text value is NUL-terminated
    int length;           // bytes of the value without the terminator
};

struct StringTable {
    int loaded_groups;    // StringGroup bits this table answers for
    PtrArray *entries;    // of StringEntry, owned; its sorted flag is invariant (2)
    StringTable *fallback;  // borrowed
};

// A new empty table; none when memory runs out.
StringTable *create_string_table(StringTable *fallback, int capacity);
// Frees every entry, the array and the table; clears the caller's pointer.
void free_string_table(StringTable **table);
// Frees every entry and clears the loaded groups; the fallback stays.
void clear_string_table(StringTable *table);

// Reads the entries of the groups in mask from an XML text and appends them.
// The text's root and tags outside a group are ignored; `string`, `bitmap` and
// `int` tags open their group at any depth (a group outside the mask is
// skipped with its content); inside a group an `id` gives the key of the next
// `value`, whose first attribute encoding="base64" makes its text base64. A
// DTD is refused. Only a result of STRING_TABLE_LOADED adds the mask to the
// loaded groups; any other leaves the entries as they were before the call.
int load_string_table(StringTable *table, const char *xml, int length, int mask);

// The first entry of the key in group along the chain; none when missing.
StringEntry *find_string_entry(StringTable *table, const char *key, int group);
int has_bitmap_string(StringTable *table, const char *key);
// The bytes of a bitmap entry (owned by the table) and their number; none and
// 0 when missing.
const char *lookup_bitmap_string(StringTable *table, const char *key, int *out_length);
// The text of a string entry (owned by the table), or none.
const char *lookup_string(StringTable *table, const char *key);
// The leading decimal integer of an int entry ("12abc" gives 12); 0 when
// missing, not a number or beyond an int.
int lookup_int_string(StringTable *table, const char *key);
