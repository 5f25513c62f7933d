// The payloads of the number kinds and their accessors: a free number holds a
// value, a symbolic number a name and a value, a built number a value, its
// build code and three owned texts. Sliders, text zones that carry a value
// and macro-instance numbers answer get_number_data too.
// A value that is not finite is never defined: the stores keep such a value
// as an infinite (+-1e100) or indeterminate (0) state.
#pragma once

#include "core/base/number_value.h"

struct FigureObject;

struct FreeNumberData {            // kind 29
    NumberValue value;
};

struct SymbolicNumberData {        // kind 30
    char *name;                    // owned: "timer", "object_user_change" ...
    NumberValue value;
};

struct MacroInstanceNumberData {   // kind 45: the value after the instance's output index
    int output_index;
    NumberValue value;
};

struct BuiltNumberData {           // kind 31
    NumberValue value;
    int build_code;                // 86..106
    char *facet;                   // owned: operator or expression variable names
    char *random_sequence;         // owned
    char *random_state;            // owned
};

// The payload size of a number kind; 0 for other kinds.
int get_number_payload_size(int kind);
// The NumberValue of a number-like object (kinds 29..31, 45, 94, and 65
// while its text is a number), or none; does not evaluate.
NumberValue *get_number_data(FigureObject *object);
// The evaluator of free and symbolic numbers: 1 while the value is defined.
int evaluate_free_number(FigureObject *object);
// Resets a built number whose build code is stored: value zeroed, texts
// freed; for an expression result the facet becomes the expression's
// variable names joined by ",". 0 for another kind, when an expression
// result's first parent is no expression, or when memory runs out.
int init_number_built(FigureObject *object);
// The facet an expression result on this expression starts with: its
// variable names in order joined by "," (none when it has none); 0 when
// memory runs out.
int join_variable_names(FigureObject *expression, char **out_text);
// Kind 31, codes 86..106.
int store_number_build_code(FigureObject *object, int build_code);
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

// The evaluator of built numbers: the value of the build code computed from
// the parents; 1 when computed (a vertical slope is computed, infinite), 0
// with the value indeterminate otherwise.
int evaluate_number_built(FigureObject *object);
// The number of members of a group or container, nested sets counted through
// (each set once); an object that is no set counts 1 when nested, -1 at the
// top; no object 0 nested, -1 at the top. -1 also when memory runs out.
int count_cardinal(FigureObject *object, int nested);
// The sum over the container's members (nested containers summed through):
// the member's property name read as a decimal number (a "," is the point;
// what does not read adds nothing), else 1 when its class lists name.
int sum_container_property(FigureObject *container, const char *name, double *out_value);
