// The payloads of the number kinds and their accessors: a free number holds a
// value, a symbolic number a name and a value, a built number a value, its
// build code and three owned texts. The number-carrying payloads of sliders,
// text zones and macro-instance numbers join get_number_data with their kinds.
#pragma once

#include "core/objects/number_value.h"

struct FigureObject;

struct FreeNumberData {            // kind 29
    NumberValue value;
};

struct SymbolicNumberData {        // kind 30
    char *name;                    // owned: "timer", "object_user_change" ...
    NumberValue value;
};

struct BuiltNumberData {           // kind 31
    NumberValue value;
    int build_code;                // 86..106
    char *facet;                   // owned: operator or expression variable names
    char *random_sequence;         // owned
    char *random_state;            // owned
};

// The NumberValue of a number-like object, or none; does not evaluate.
NumberValue *get_number_data(FigureObject *object);
// The value of a number object whose state is defined; 0 with out untouched
// otherwise. No evaluation.
int read_defined_number(FigureObject *object, NumberValue *out);
int store_free_number_value(FigureObject *object, const NumberValue *value);
int store_symbolic_number_value(FigureObject *object, const NumberValue *value);
// Stores an owned copy of a non-empty name (kind 30 only).
int store_symbolic_number_name(FigureObject *object, const char *name);
// A new copy of the facet text of a built number.
int read_number_facet(FigureObject *object, char **out_text);
// Replaces the facet by a copy of text (none for an absent or empty text).
int store_number_facet(FigureObject *object, const char *text);
// Frees the name (kind 30) or the three texts (kind 31); nothing for kind 29.
int free_number_data(FigureObject *object);
