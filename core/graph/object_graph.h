// The object graph: creation of an object with its parents, deletion of an
// object with everything that depends on it and every tie it has, the search
// for an existing equivalent object, merging of duplicates, incidence by
// construction, the "relation_" keys of objects, groups seen from the graph,
// and the requests through which object code reaches the figure's hooks.
// Invariant: X lists P among its parents exactly as often as P lists X among
// its dependants; deleting an object deletes its dependants first.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

#include <atomic>
#include <stddef.h>

struct Figure;

// The kind parameter a builder passes to find_equivalent_object; each field
// counts only for the kinds named beside it.
struct EquivalenceKey {
    int output_index;          // macro instances 40..62
    int vertex_count;          // regular polygon 27
    int step;                  // regular polygon 27
    int edge_index;            // polygon edge 15
    int line_vertex_index;     // 5: which end of the line-like parent
    int circle_vertex_index;   // 7: which end of the arc parent
    int sector_vertex_index;   // 8: 0 first point, 1 centre, 2 second point
    int polygon_vertex_index;  // 6
    int polyhedron_type;       // regular polyhedron 78
    int facet_index;           // facets 82, 83
    const char *text;          // 31 with build code 99 or 100; borrowed
};

// Results of find_equivalent_object.
enum {
    EQUIVALENT_FOUND = 1,
    EQUIVALENT_NONE = 0,
    EQUIVALENT_ERROR_NO_PARENTS = -1,
    EQUIVALENT_ERROR_MISSING_PARENT = -2,
    EQUIVALENT_ERROR_ORDER_MODE = -3
};

// Order modes of find_equivalent_object.
enum { PARENTS_ANY_ORDER = 0, PARENTS_SAME_ORDER = 1 };

// What an object's kind and construction carry that the equivalence tests,
// the relation keys and the incidence test compare. The text is borrowed from
// the object's payload until it changes.
struct ObjectKindParameters {
    int build_code;            // BuildCode of a built object; 0 for other kinds
    EquivalenceKey key;        // kind parameter; vertex_count also for polygons 26
    int intersection_index;    // intersection point 4
};

// Fills the parameters of the object's kind (all zero where the kind carries
// none); 0 with them zeroed for a missing object or record.
int read_object_kind_parameters(const FigureObject *object, ObjectKindParameters *out);

// Creation and deletion.
// A new zero-filled object of `size` bytes (header and payload) with its
// parents, appended to the list and to each parent's dependants in parent
// order; none, with nothing changed, on bad arguments or when memory runs out.
FigureObject *create_figure_object(ObjectList *list, int kind, size_t size, int parent_count,
                                   FigureObject *const *parents);
// Deletes the object and, first, all its dependants (depth first); the
// handler sees each deleted object once, after its ties and payload are gone;
// the memory of all of them is freed when the cascade ends. The cost is that
// of the deleted objects' own ties (linear in one object's dependants).
// Clears the caller's pointer.
int delete_object_cascade(ObjectList *list, FigureObject **object_address,
                          ObjectDeletionHandler handler, void *user_data);
// A deletion batch: the cascades run between begin and end leave the
// dependant arrays of the parents that survive untouched, each entry of a
// deleted object a hole counted in the parent's dependant_holes and naming
// the deleted object, whose memory stays (out of the list, owner none, its
// own arrays gone) until the batch ends. The end strikes the holes off each
// array in one pass, keeping the order, and frees the deleted objects: deleting
// many dependants of one shared parent costs their number, not its square.
// Meanwhile readers of dependants meet the holes: the walks skip them, and
// counts that matter take live_dependant_count. Nothing may be created or
// evaluated in a batch. Without memory for the batch, begin returns 0 and the
// cascades remove their entries at once, to the same result.
int begin_deletion_batch(ObjectList *list);
void end_deletion_batch(ObjectList *list);
// Arrays of other kinds (a group's members) may leave holes too: the owner of
// such an array, when the list runs a batch, is given to compact once the
// batch's deletions are done, unless it was deleted itself; its holes name
// deleted objects until then. 1 when noted (compact it then), 0 when no
// batch runs or memory ran out (remove the entry now).
int compact_at_batch_end(ObjectList *list, FigureObject *owner, void (*compact)(FigureObject *owner));
// The dependants that are not holes of a deletion batch.
inline int live_dependant_count(const FigureObject *object) {
    return object->dependant_count - object->dependant_holes;
}
// Deletes every object of the list as delete_object_cascade does.
int delete_all_objects(ObjectDeletionHandler handler, ObjectList *list, void *user_data);
// delete_object_cascade when the pointer holds an object; 1 also when empty.
int delete_object(ObjectList *list, void *user_data, ObjectDeletionHandler handler,
                  FigureObject **object_address);
// Removes every occurrence of object from the array, keeping the order; an
// emptied array is freed.
int remove_from_object_array(int *count_address, FigureObject ***array_address,
                             FigureObject *object);

// Equivalence and merging.
// Searches the dependants of the first parent for an object of that kind,
// build code, kind parameter (when a key is given) and parents; EQUIVALENT_*.
int find_equivalent_object(int parent_count, FigureObject *const *parents, int kind, int build_code,
                           const EquivalenceKey *key, int order_mode, FigureObject **out_object);
// 1 when built objects of the code compare their parents position by position
// (the merge rule and the builders' searches), else they compare as a set.
int build_code_compares_in_order(int build_code);
// PARENTS_SAME_ORDER or PARENTS_ANY_ORDER by that rule.
int build_code_order_mode(int build_code);
// 1 when the two objects are interchangeable.
int are_objects_equivalent(const FigureObject *a, const FigureObject *b);
// 1 for exactly "eq", "neq", "and", "or", "xor".
int is_symmetric_condition(const char *operator_text);

// Called for each pair merged in turn by merge_objects, before the duplicate
// of the pair is deleted.
typedef int (*ObjectMergeCallback)(FigureObject *kept, FigureObject *duplicate, void *user_data);
// Moves the duplicate's dependants onto the kept object, then merges and
// deletes the dependants that became equivalent. The duplicate itself stays
// for the caller to delete. 0 when either is missing, they are the same, they
// are not in one list, or the kept object depends on the duplicate.
int merge_objects(FigureObject *kept, FigureObject *duplicate, ObjectMergeCallback merge_callback,
                  ObjectDeletionHandler handler, void *user_data);
// Another macro definition of the list equal to the given one, or none.
FigureObject *find_equal_macro(ObjectList *list, FigureObject *macro);

// Parents and incidence.
// Index of the first occurrence of candidate among the parents; -1 when none.
int find_parent_index(const FigureObject *object, const FigureObject *candidate);
// 1 when both have the same non-empty parent arrays, position by position.
int have_same_parents(const FigureObject *a, const FigureObject *b);
// The object inside the macro definition that a macro instance stands for.
FigureObject *get_instance_macro_object(FigureObject *instance);
// 1 when the point lies on the object because of how either was built.
int is_incident_by_construction(FigureObject *point, FigureObject *object);

// Groups.
// The outermost group holding the object; none when it is in no group.
FigureObject *get_outermost_group(FigureObject *object);
// A new array of the non-group objects inside the group and its nested
// groups, depth first in member order; the caller frees it.
int get_group_leaf_objects(FigureObject *group, FigureObject ***out_array, int *out_count,
                           Figure *figure);
// The recursive step of get_group_leaf_objects.
int collect_group_members(FigureObject *group, FigureObject ***array, int *count, int *capacity);
// Appends to an array that grows by 8 entries when full.
int append_to_object_array(int *count_address, FigureObject ***array_address, FigureObject *object,
                           int *capacity_address);
// 1 when the interior of the polygon may be dragged: its parents are free
// points that nothing locks.
int is_polygon_interior_draggable(Figure *figure, FigureObject *polygon);

// Requests to the hooks of the list's figure.
int request_action_command(ObjectList *list, const char *command, const char *event,
                           const char *arguments);
// *out_text receives a new copy of the number's display text (none for an
// empty one).
int request_value_text(char **out_text, ObjectList *list, FigureObject *number);
int request_text_extent(ObjectList *list, double *out_width, const char *text, double *out_height,
                        const char *font, double size);
int request_object_text(char **out_text, ObjectList *list, FigureObject *object);

// A new copy of the object's "relation_" key (build code key, else kind key
// with its refined variants); none for a missing object or an unknown kind.
char *get_relation_key(const FigureObject *object);

// The objects alive of the counted kinds, counted by creation and deletion;
// read inline, as the evaluation asks after every object whether a trace or
// an action may follow it.
extern std::atomic<int> g_live_objects[OBJECT_KIND_COUNT + 1];

// The kinds counted: those the evaluation asks about.
inline bool is_live_counted_kind(int kind) {
    return kind == KIND_TRACE || kind == KIND_TRACE_BUILT || kind == KIND_MACRO_INSTANCE_TRACE ||
           kind == KIND_CALCULATOR || kind == KIND_ACTION || kind == KIND_GROUP;
}

// The objects of a counted kind created and not yet deleted, in every list;
// 0 for any other kind.
inline int count_live_objects_of_kind(int kind) {
    return is_live_counted_kind(kind) ? g_live_objects[kind].load(std::memory_order_relaxed) : 0;
}
// The same for the trace kinds together.
inline int count_live_traces(void) {
    return count_live_objects_of_kind(KIND_TRACE) + count_live_objects_of_kind(KIND_TRACE_BUILT) +
           count_live_objects_of_kind(KIND_MACRO_INSTANCE_TRACE);
}
