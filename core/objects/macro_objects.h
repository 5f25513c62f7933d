// Macro definitions (kind 39) and the records of their instances (kinds
// 40..62): the definition's payload, its comparison and readers, and the
// output index that heads every instance's payload. A macro keeps its
// construction as figure text and, once evaluated, a private object list read
// from that text; its instances copy the geometry of the private finals.
// Invariant: initial_objects and final_objects are present exactly while
// objects is, and then hold initial_count and final_count objects of it.
#pragma once

#include <stddef.h>

struct FigureObject;
struct ObjectList;

struct MacroData {                       // kind 39
    int text_length;
    char *text;                          // owned figure text, objects parents first
    int initial_count;
    int *initial_ids;                    // owned: file ids inside the text
    int final_count;
    int *final_ids;                      // owned
    ObjectList *objects;                 // owned private list; never part of a figure
    FigureObject **initial_objects;      // owned array of objects of that list
    FigureObject **final_objects;        // owned array of objects of that list
    char *second_text;                   // owned description, copied with the definition
};

// Heads the payload of every macro instance: the payload of the family of
// the final object it stands for follows (each family declares its
// MacroInstance...Data record: the output index, then its payload).
struct MacroInstanceHeader {
    int output_index;                    // which final object of the macro
};

// The payload size of a macro definition (kind 39) or of the instance kinds
// whose family payload is built; 0 for other kinds.
int get_macro_payload_size(int kind);
// The payload of a macro definition, none for other objects.
MacroData *get_macro_data(FigureObject *object);
// Frees everything the payload owns and zeroes it.
int clear_macro_data(MacroData *data);
// Frees the private list and the located initials and finals only.
int free_macro_private_objects(MacroData *data);
int free_macro_data(FigureObject *macro);
// Initial or final object i of an evaluated macro (its private list); none
// out of range or before the macro has been read.
FigureObject *get_macro_initial_object(FigureObject *macro, int index);
FigureObject *get_macro_final_object(FigureObject *macro, int index);
// 1 with the number of inputs a macro takes; 0 with 0 for other objects.
int read_macro_input_count(FigureObject *macro, int *out_count);
// 1 when both are macro definitions with their text and both id lists and
// are the same object, or have equal texts, counts and ids.
int compare_macros(FigureObject *a, FigureObject *b);

// The definition of source into destination: text, counts, ids and second
// text copied aside, the copy's construction read (evaluate_macro), then
// swapped in; 1 when done, 0 with the destination as it was.
int copy_macro_data(MacroData *destination, const MacroData *source);

// Macro instances (kinds 40..62, is_macro_instance_kind of object_kinds.h).
// The address of the instance's output index; none for other objects.
int *get_macro_instance_output(FigureObject *instance);
// 1 with the output index; 0 with -1 for other objects.
int read_macro_instance_output(const FigureObject *instance, int *out_index);
// Stores the index when the instance's first parent is a macro whose final
// count exceeds it (0 <= index); 1 when stored.
int store_macro_instance_output(FigureObject *instance, int index);
// The instance kind (40..62, or 63 and 39 for expressions and macros, which
// stand for themselves) and the record size of the row of the final
// object's family; with a candidate, 1 only when it belongs to that row too.
// 0 with kind 0 and size 0 when the family has no row.
int match_macro_instance_kind(int *out_kind, FigureObject *final_object, FigureObject *candidate,
                              size_t *out_size);
// 1 when there are two parents or more, none missing or repeated, the first
// a macro with its private objects, one more parent than it has initials,
// and each further parent of the family of the initial it stands for.
int check_macro_instance_parents(FigureObject *const *parents, int count);

// Engines of the figure text that macros need (figure_text_writer.cpp and
// figure_text_reader.cpp); on failure the payload or its private objects
// are cleared.
// Fills the empty macro from the objects of the list: its construction as
// figure text and the ids the initials and finals received in it.
int define_macro_from_objects(int initial_count, FigureObject *macro, ObjectList *list,
                              FigureObject *const *initials, int final_count,
                              FigureObject *const *finals);
// Reads the macro's text into its private list and locates its initials and
// finals; 1 when all were found.
int evaluate_macro(MacroData *data);
