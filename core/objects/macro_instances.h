// Macro instances (kinds 40..62) and what a definition checks before it is
// written: which objects a construction reaches from its initials, how deep
// macros nest, and how an instance runs its macro's private construction on
// its inputs and copies the final object's geometry back.
// Invariants: the reachability walk keeps its own stack (no recursion, any
// chain length); an instance changes only its own payload and the macro's
// private list, never another object of the figure.
#pragma once

struct FigureObject;
struct MacroData;
struct ObjectList;

enum {
    // Macros nest at most this deep: the figure that holds them takes one of
    // the levels its reader accepts (FIGURE_TEXT_MAX_DEPTH).
    MACRO_MAX_NESTING = 15
};

// Flags the object when it is reachable: already flagged, one of the
// initials, without parents, or with every parent reachable (checked in
// order, stopping at the first that is not). 1 flagged, 0 not reachable, -1
// bad arguments.
int flag_macro_reachable(FigureObject *object, int count, FigureObject *const *initials);
// Clears the flags of the list, flags each initial (without itself among the
// initials) and each final; 1 when all of them ended up flagged, 0 when not,
// -1 bad arguments. The flags stay for the caller (clear_macro_flags).
int check_macro_reachability(ObjectList *list, int initial_count, FigureObject *const *initials,
                             int final_count, FigureObject *const *finals);
int is_macro_flagged(const FigureObject *object);
int clear_macro_flags(ObjectList *list);
// 1 for a macro whose construction holds no macro, else one more than the
// deepest macro it holds; 0 for other objects or a macro not read.
int get_macro_nesting_level(FigureObject *macro);

// 1 when text, ids, counts, private list and both object arrays are present;
// with strict, also no initial or final repeated and none both.
int check_macro_lists(const MacroData *data, int strict);
// 1 when the object may stand for the macro's initial object at index.
int check_macro_output_kind(FigureObject *macro, FigureObject *object, int index);
// 1 when the candidate belongs to the instance row of the object.
int macro_instance_matches(FigureObject *object, FigureObject *candidate);

// The computed data of source into destination of the same instance row.
// With push the destination is a macro's initial object: its own free
// defining points are moved so that it reproduces the copy, its dependants
// are invalidated and it is marked evaluated and defined (undefined when the
// copy fails). 1 when copied. Traces copy their stamps; each keeps its own
// template.
int copy_object_geometry(FigureObject *destination, FigureObject *source, int push);
// 1 when a copy with push into the object moves its parent at index (a free
// point), so that what stands on that point follows the input.
int is_pushed_defining_point(const FigureObject *object, int index);
// The copy slot of the instance rows: the output index and the family's data
// (copy_object_geometry); 0 for two objects of different kinds.
int copy_macro_instance_payload(FigureObject *target, const FigureObject *source);
// The evaluator of kinds 40..62: the inputs copied into the macro's private
// initials, the private construction recomputed, the final's geometry,
// comment and property list copied into the instance. 1 when it is defined.
int evaluate_macro_instance(FigureObject *instance);
