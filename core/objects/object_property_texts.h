// The named property list an object may carry, read and written as text.
#pragma once

struct FigureObject;

// Named properties.
int has_property_list(const FigureObject *object);
// 1 with no text when the object has none.
int get_property_list_text(const FigureObject *object, char **out_text);
// An empty or missing text, or one that does not parse, removes the list
// (0 for the failed parse).
int set_property_list_text(const char *text, FigureObject *object);
// The value of the entry named "class"; 0 when there is none.
int get_class_property(const FigureObject *object, char **out_text);
