// Parsing and writing of object property lists (see property_list.h).
#include "core/base/property_list.h"

#include "core/base/core_memory.h"

#include <string.h>

// Blanks are space, tab, CR and LF; copy_trimmed strips them from both ends of names and items.
static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// New copy of text[begin, end) without surrounding blanks.
static char *copy_trimmed(const char *begin, const char *end) {
    while (begin < end && is_blank(*begin)) ++begin;
    while (end > begin && is_blank(end[-1])) --end;
    // Example: "  ab \n" copies "ab"; an all-blank span gives length 0 and a new empty string,
    // which is none only if allocation fails.
    size_t length = (size_t)(end - begin);
    char *copy = static_cast<char *>(allocate_block(length + 1));
    if (!copy) return nullptr;
    memcpy(copy, begin, length);
    copy[length] = '\0';
    return copy;
}

// Frees every entry's strings and the entry array but keeps list->text, which parse_property_text
// goes on reading after calling this.
static void free_entries(PropertyList *list) {
    for (int i = 0; i < list->count; ++i) {
        release_block(list->entries[i].name);
        release_block(list->entries[i].value);
        for (int j = 0; j < list->entries[i].item_count; ++j) release_block(list->entries[i].items[j]);
        release_block(list->entries[i].items);
    }
    release_block(list->entries);
    list->entries = nullptr;
    list->count = 0;
}

// Returns 0 only for a missing list; afterwards the record holds no entries and no text and can be
// filled again.
int clear_property_list(PropertyList *list) {
    if (!list) return 0;
    free_entries(list);
    release_block(list->text);
    list->text = nullptr;
    return 1;
}

// The items of a quoted value, trimmed, empty ones dropped, joined by ",".
static char *normalise_value(const char *begin, const char *end, int *ok) {
    StringBuffer joined;
    init_string_buffer(&joined, 0);
    *ok = 1;
    // Splits [begin, end) at commas; example: " x , ,y " gives the pieces "x", "" and "y", the
    // empty one is dropped and the result is "x,y".
    const char *item = begin;
    // The "<=" lets a trailing comma yield one last empty piece at end, where memchr scans zero
    // bytes, finds no comma and the loop breaks.
    while (item <= end) {
        const char *comma = static_cast<const char *>(memchr(item, ',', (size_t)(end - item)));
        const char *item_end = comma ? comma : end;
        char *piece = copy_trimmed(item, item_end);
        if (!piece) {
            *ok = 0;
            break;
        }
        if (*piece) {
            // A "," goes in only between kept pieces, so the result has no leading, trailing or
            // doubled commas.
            if ((joined.length > 0 && !append_to_string_buffer(",", &joined)) ||
                !append_to_string_buffer(piece, &joined))
                *ok = 0;
        }
        release_block(piece);
        if (!*ok || !comma) break;
        item = comma + 1;
    }
    // On any allocation failure the partial text is freed and the caller gets none with *ok
    // cleared.
    if (!*ok) {
        free_string_buffer(&joined);
        return nullptr;
    }
    return joined.data;  // none when nothing was kept
}

// Grows the array by one slot per entry; on failure the list is unchanged and name and value stay
// the caller's, on success the entry owns them.
static int append_entry(PropertyList *list, char *name, char *value) {
    PropertyEntry *grown = static_cast<PropertyEntry *>(
        reallocate_block(sizeof(PropertyEntry) * (size_t)(list->count + 1), list->entries));
    if (!grown) return 0;
    list->entries = grown;
    PropertyEntry *entry = &list->entries[list->count++];
    entry->name = name;
    entry->value = value;
    entry->item_count = 0;
    entry->items = nullptr;
    return 1;
}

// The name runs from p to the next "=", the value lies between the next two quotes, and the next
// pair starts after the first comma past the closing quote; a tail without "=", quotes or comma
// just ends the loop, keeping the entries so far.
int parse_property_text(PropertyList *list) {
    if (!list) return 0;
    // Old entries go first; the text is kept because p walks it.
    free_entries(list);
    const char *p = list->text;
    int ok = 1;
    while (p && *p) {
        const char *equals = strchr(p, '=');
        if (!equals) break;
        const char *open = strchr(equals + 1, '"');
        if (!open) break;
        const char *close = strchr(open + 1, '"');
        if (!close) break;
        char *name = copy_trimmed(p, equals);
        char *value = normalise_value(open + 1, close, &ok);
        if (!name || !ok) {
            release_block(name);
            release_block(value);
            ok = 0;
            break;
        }
        // Pairs with an empty name or no kept items are dropped, e.g. b=" , " adds nothing.
        if (*name && value && *value) {
            if (!append_entry(list, name, value)) {
                release_block(name);
                release_block(value);
                ok = 0;
                break;
            }
        } else {
            release_block(name);
            release_block(value);
        }
        const char *next = strchr(close + 1, ',');
        if (!next) break;
        p = next + 1;
    }
    // The text is rebuilt from the entries, so a = " x , ,y ", b="z" becomes a="x,y",b="z"; with
    // no entries it becomes none.
    char *normalised = ok ? format_property_list(list) : nullptr;
    // None together with entries means formatting ran out of memory; any failure empties the whole
    // list.
    if (!ok || (!normalised && list->count > 0)) {
        clear_property_list(list);
        return 0;
    }
    release_block(list->text);
    list->text = normalised;
    return 1;
}

int parse_property_list(PropertyList *list, const char *text) {
    if (!list) return 0;
    // Parsed aside: a memory failure keeps the old list.
    PropertyList parsed;
    // Zeroed so that an empty or missing text leaves an empty list and the failure path finds no
    // pointers to free.
    zero_block(sizeof parsed, &parsed);
    if (text && *text) {
        parsed.text = duplicate_text(text);
        if (!parsed.text || !parse_property_text(&parsed)) {
            clear_property_list(&parsed);
            return 0;
        }
    }
    // The old contents are freed only after the new parse succeeded; the record then takes over
    // the parsed strings.
    clear_property_list(list);
    *list = parsed;
    return 1;
}

char *format_property_list(const PropertyList *list) {
    // No list or no entries gives none rather than an empty string.
    if (!list || list->count <= 0) return nullptr;
    StringBuffer text;
    init_string_buffer(&text, 0);
    for (int i = 0; i < list->count; ++i) {
        const PropertyEntry *entry = &list->entries[i];
        if ((i > 0 && !append_to_string_buffer(",", &text)) ||
            !append_to_string_buffer(entry->name, &text) ||
            !append_to_string_buffer("=\"", &text) ||
            !append_to_string_buffer(entry->value, &text) ||
            !append_to_string_buffer("\"", &text)) {
            free_string_buffer(&text);
            return nullptr;
        }
    }
    return text.data;
}

int write_property_list(const PropertyList *list, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!list) return 0;
    // An empty list is success with *out left as none.
    if (!list->text) return 1;
    *out = duplicate_text(list->text);
    return *out ? 1 : 0;
}

int read_property_value(const PropertyList *list, const char *name, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!list || !name || !*name) return 0;
    for (int i = 0; i < list->count; ++i) {
        // The first exact (case-sensitive) match wins; later entries of the same name are never
        // reached.
        if (strcmp(list->entries[i].name, name) == 0) {
            *out = duplicate_text(list->entries[i].value);
            return *out ? 1 : 0;
        }
    }
    // No match still returns 1 with *out none, so callers tell an absent name from a failure by
    // *out.
    return 1;
}

int get_list_item(int index, const char *text, char **out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text || index < 0) return 0;
    const char *item = text;
    // Skips index commas; in "a,,c", index 2 passes two commas and yields "c", index 1 yields an
    // empty item (1, none), and index 3 finds no third comma and returns 0.
    for (int i = 0; i < index; ++i) {
        item = strchr(item, ',');
        if (!item) return 0;
        ++item;
    }
    const char *end = strchr(item, ',');
    size_t length = end ? (size_t)(end - item) : strlen(item);
    if (length == 0) return 1;
    char *copy = static_cast<char *>(allocate_block(length + 1));
    if (!copy) return 0;
    memcpy(copy, item, length);
    copy[length] = '\0';
    *out = copy;
    return 1;
}
