// Argument texts of action commands: the references and values one command
// names, read the same way by the interpreter and by the renumbering of
// references after a read or paste (see action_arguments.h).
#include "core/objects/action_arguments.h"

#include "core/base/core_memory.h"

#include <limits.h>
#include <string.h>

// One item of the text: [start, end), and where its first `$` outside quotes
// lies (none for a value).
struct ArgumentItem {
    const char *start;
    const char *end;
    const char *reference;
};

// Finds the end of the item that starts at text; a `$` outside quotes and not
// escaped is remembered as the item's reference.
static const char *scan_item(const char *text, const char **out_reference) {
    int quoted = 0;
    *out_reference = nullptr;
    const char *c = text;
    while (*c) {
        if (*c == '\\') {
            if (!c[1]) return c + 1;   // a final backslash ends the item
            c += 2;
            continue;
        }
        if (*c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (*c == ',') return c;
            if (*c == '$' && !*out_reference) *out_reference = c;
        }
        ++c;
    }
    return c;
}

// The id after a `$`: blanks and a sign accepted, digits up to the first
// other character. 0 when no digit follows; an id outside 1..INT_MAX is
// stored as 0 (it names no object). *out_read is 0 when no digit follows;
// *out_end, when asked, is the end of the digits.
static int read_reference_id(const char *dollar, int *out_read, const char **out_end = nullptr) {
    const char *c = dollar + 1;
    while (*c == ' ' || *c == '\t') ++c;
    int negative = 0;
    if (*c == '+' || *c == '-') negative = *c++ == '-';
    *out_read = 0;
    long long id = 0;
    int overflow = 0;
    while (*c >= '0' && *c <= '9') {
        *out_read = 1;
        if (id > INT_MAX) overflow = 1;
        else id = id * 10 + (*c - '0');
        ++c;
    }
    if (out_end) *out_end = c;
    if (!*out_read || negative || overflow || id < 1 || id > INT_MAX) return 0;
    return (int)id;
}

int find_action_reference(const char *arguments, int n, const char **out_start, const char **out_end, int *out_id) {
    if (out_start) *out_start = nullptr;
    if (out_end) *out_end = nullptr;
    if (out_id) *out_id = 0;
    if (!arguments || n < 0 || !out_start || !out_end || !out_id) return 0;
    const char *start = nullptr, *end = nullptr;
    int id = 0, seen = 0;
    for (const char *cursor = arguments; *cursor;) {
        const char *reference = nullptr;
        const char *item_end = scan_item(cursor, &reference);
        if (reference) {
            int read = 0;
            const char *digits_end = nullptr;
            const int value = read_reference_id(reference, &read, &digits_end);
            // A text the interpreter refuses names no object at all.
            if (!read) return 0;
            if (seen++ == n) {
                start = reference;
                end = digits_end;
                id = value;
            }
        }
        if (!*item_end) break;
        cursor = item_end + 1;
    }
    if (!start) return 0;
    *out_start = start;
    *out_end = end;
    *out_id = id;
    return 1;
}

// A new value text: surrounding quotes dropped, escapes resolved; none for an
// empty value. *out_ok is 0 when memory ran out.
static char *make_value(const char *start, const char *end, int *out_ok) {
    *out_ok = 1;
    size_t length = (size_t)(end - start);
    if (length >= 2 && start[0] == '"' && end[-1] == '"') {
        ++start;
        --end;
        length -= 2;
    }
    if (length == 0) return nullptr;
    char *value = static_cast<char *>(alloc_zeroed_block(length + 1));
    if (!value) {
        *out_ok = 0;
        return nullptr;
    }
    size_t n = 0;
    for (const char *c = start; c < end; ++c) {
        if (*c == '\\' && c + 1 < end) ++c;
        value[n++] = *c;
    }
    value[n] = '\0';
    return value;
}

void free_action_arguments(int *id_count, int **ids, int *value_count, char ***values) {
    if (ids) {
        release_block(*ids);
        *ids = nullptr;
    }
    if (values && *values) {
        int count = value_count ? *value_count : 0;
        for (int i = 0; i < count; ++i) release_block((*values)[i]);
        release_block(*values);
        *values = nullptr;
    }
    if (id_count) *id_count = 0;
    if (value_count) *value_count = 0;
}

int parse_action_arguments(const char *text, int *out_id_count, int **out_ids, int *out_value_count,
                           char ***out_values) {
    if (out_id_count) *out_id_count = 0;
    if (out_ids) *out_ids = nullptr;
    if (out_value_count) *out_value_count = 0;
    if (out_values) *out_values = nullptr;
    if (!out_id_count || !out_ids || !out_value_count || !out_values) return 0;
    if (!text) return 1;

    int id_count = 0, value_count = 0;
    int *ids = nullptr;
    char **values = nullptr;
    const size_t length = strlen(text);
    // Every item ends at a comma or at the end: the count bounds both lists.
    size_t capacity = 1;
    for (const char *c = text; *c; ++c)
        if (*c == ',') ++capacity;
    if (length > 0) {
        ids = static_cast<int *>(alloc_zeroed_block(capacity * sizeof *ids));
        values = static_cast<char **>(alloc_zeroed_block(capacity * sizeof *values));
        if (!ids || !values) {
            release_block(ids);
            release_block(values);
            return 0;
        }
    }
    const char *cursor = text;
    while (*cursor) {
        const char *reference = nullptr;
        const char *end = scan_item(cursor, &reference);
        if (reference) {
            int read = 0;
            int id = read_reference_id(reference, &read);
            if (!read) {
                free_action_arguments(&id_count, &ids, &value_count, &values);
                return 0;
            }
            ids[id_count++] = id;
        } else {
            int ok = 1;
            char *value = make_value(cursor, end, &ok);
            if (ok) values[value_count++] = value;  // memory gone: the item is dropped
        }
        if (!*end) break;
        cursor = end + 1;   // a comma; one at the very end adds no item
    }
    *out_id_count = id_count;
    *out_ids = ids;
    *out_value_count = value_count;
    *out_values = values;
    if (id_count == 0) {
        release_block(ids);
        *out_ids = nullptr;
    }
    return 1;
}
