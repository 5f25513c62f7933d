// Named property lists of objects (see object_property_texts.h).
#include "core/objects/object_property_texts.h"

#include "core/base/core_memory.h"
#include "core/base/object_record.h"
#include "core/base/property_list.h"

#include <string.h>

// Frees the entries and the list record, then nulls the pointer so that has_property_list reports
// none afterwards; an object without a list is left as it is.
static void free_property_list(FigureObject *object) {
    if (!object->properties) return;
    clear_property_list(object->properties);
    release_block(object->properties);
    object->properties = nullptr;
}

int has_property_list(const FigureObject *object) {
    // A list record that exists but holds zero entries counts as no list.
    return object && object->properties && object->properties->count > 0 ? 1 : 0;
}

int get_property_list_text(const FigureObject *object, char **out_text) {
    // The output is cleared before any check, so the caller sees null on every path that does not
    // write a text, including the 1 returned for an object without entries.
    if (out_text) *out_text = nullptr;
    if (!object || !out_text) return 0;
    if (!has_property_list(object)) return 1;
    return write_property_list(object->properties, out_text);
}

int set_property_list_text(const char *text, FigureObject *object) {
    if (!object) return 0;
    if (!text || !*text) {
        free_property_list(object);
        return 1;
    }
    // Parsed aside: a text that holds no entry, or a memory failure, is
    // refused and the object keeps the list it had.
    PropertyList parsed = {};
    if (parse_property_list(&parsed, text) != 1 || parsed.count <= 0) {
        clear_property_list(&parsed);
        return 0;
    }
    if (!object->properties) {
        // The list record is allocated only on the first successful store and is reused after
        // that.
        object->properties = static_cast<PropertyList *>(allocate_cleared(sizeof(PropertyList)));
        if (!object->properties) {
            clear_property_list(&parsed);
            return 0;
        }
    }
    // The old entries are freed before the parsed record is copied over whole; the parsed entries
    // then belong to the object, so parsed must not be cleared afterwards.
    clear_property_list(object->properties);
    *object->properties = parsed;
    return 1;
}

int get_class_property(const FigureObject *object, char **out_text) {
    if (out_text) *out_text = nullptr;
    // Also 0, with no text, for an object that has no entries.
    if (!out_text || !has_property_list(object)) return 0;
    char *value = nullptr;
    if (read_property_value(object->properties, "class", &value) != 1 || !value) return 0;
    *out_text = value;
    return 1;
}
