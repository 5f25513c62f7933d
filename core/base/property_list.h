// Named properties of an object: entries name = "item,item,..." kept parsed and
// as their normalised text. Tokens say what they are with "class", containers
// what they take with "accept" and "limit". Every string is owned by the list.
#pragma once

struct PropertyEntry {
    char *name;
    char *value;       // the items joined by ","
    int item_count;    // the item array stays empty
    char **items;
};

struct PropertyList {
    char *text;        // normalised text; none when the list is empty
    int count;
    PropertyEntry *entries;
};

// Frees the text and the entries; the record itself belongs to the caller.
int clear_property_list(PropertyList *list);
// Replaces the list by the parse of text (also when nothing was recognised);
// 0, with the list as it was, when memory runs out.
int parse_property_list(PropertyList *list, const char *text);
// Rebuilds the entries from the list's own text and normalises that text.
int parse_property_text(PropertyList *list);
// New text of the entries (name="value" joined by ","); none without entries.
char *format_property_list(const PropertyList *list);
// A new copy of the list's text in *out (none for an empty list).
int write_property_list(const PropertyList *list, char **out);
// A new copy of the value of the first entry named exactly name, or none when
// there is no such entry (still 1); 0 for a missing or empty name.
int read_property_value(const PropertyList *list, const char *name, char **out);
// A new copy of the index-th ","-separated item of text (from 0), none when
// that item is empty; 0 when the text has fewer items.
int get_list_item(int index, const char *text, char **out);
