// The common record of every figure object and the list that chains the objects
// of a figure in creation order (which is also the order in which the figure
// text is written and objects are drawn within a layer), with the list's
// traversal and reordering operations and the runtime object ids.
#pragma once

#include <stdint.h>

struct Figure;
struct FigureObject;
struct EquivalenceIndex;
struct ObjectIdIndex;
struct ObjectList;
struct PickTable;
struct DeletionBatch;
struct ObjectRuntimeState;
struct BlockRun;
struct FollowerPlan;
struct StoredStyle;
struct PropertyList;

// A numbered link from its holder to a target (texts that show values,
// containers and their tokens ...). The holder does not depend on the target.
struct ObjectLink {
    int slot;               // >= 1, unique among the holder's links
    FigureObject *target;
    void *data;             // owned; none for every link made so far
};

// One object of a figure: this header, followed in the same block by the
// payload of its kind (get_object_payload), which starts zero-filled, and
// by its parents array.
// Arrays and strings are owned by the object and freed with it; object
// pointers below are references the object does not own.
struct FigureObject {
    // What the walks over a whole list that end a figure read, or start a
    // write, look at comes first, within 64 bytes: such a walk waits on
    // memory for each object, and asks for fewer lines so
    // (fetch_object_walk_fields).
    ObjectList *owner;               // none while outside a list
    FigureObject *next;              // next in the list; none for the last
    int kind;                        // ObjectKind 1..95
    int id;                          // runtime id, unique in the list; 0 = none yet
    uint32_t flags;                  // ObjectStateFlag bits
    int file_id;                     // given while a figure text is written
    ObjectRuntimeState *runtime;     // owned; created when the object joins a figure
    unsigned char evaluated;         // 1 while the payload holds the last evaluation
    // 1 when its block, or its runtime state, was carved from a block run
    // (core_memory.h) and goes back through release_run_block; both 0 for
    // blocks of their own, released as any other. (The walk that ends a
    // figure read notes here the runtime state it gives.)
    unsigned char carved_block;
    unsigned char carved_runtime;
    int pick_slot;                   // its entry in the list's pick table + 1; 0 = none
    FigureObject *alias;             // point whose coordinates this point takes
    int layer_count;
    int parent_count;
    FigureObject *previous;          // previous in the list; none for the first
    int indexed_id;                  // the id its list's id index counts it under
    int defined;                     // 1 when that evaluation gave an existing object
    FigureObject **parents;          // in the order the kind defines; may repeat
    int dependant_count;
    int dependant_holes;             // entries among dependants naming objects a
                                     // deletion batch took (object_graph.h); 0 outside one
    FigureObject **dependants;       // in creation order
    char *comment;
    int link_count;
    int layout_fresh;                // 0 when the text layout must be recomputed
    ObjectLink *links;               // in the order they were made
    int back_link_count;
    int tool_use_count;              // > 0 while held by the construction in progress
    FigureObject **back_links;       // holders of a link to this object
    StoredStyle *style;              // owned; none = default style
    int *layer_ids;
    FigureObject *owner_group;       // the group (kind 89) holding it
    FigureObject *owner_container;   // the container (kind 91) holding it as a token
    FigureObject *calculator;        // the calculator (kind 92) using it as a variable
    PropertyList *properties;        // owned record
    char *generic_command;
    int evaluating;                  // 1 while evaluate_object works on it
};

// The payload of an object: the bytes after the header, aligned for any field.
inline void *get_object_payload(FigureObject *object) {
    return object ? static_cast<void *>(object + 1) : nullptr;
}
inline const void *get_object_payload(const FigureObject *object) {
    return object ? static_cast<const void *>(object + 1) : nullptr;
}

// Asks for every cache line of the object's header, for a walk that reads
// fields all over it (next, flags, file id): a hint only. Always inlined: a
// call whose only effect is a prefetch counts as having none.
__attribute__((always_inline)) inline void fetch_object_header(const FigureObject *object) {
    const char *at = reinterpret_cast<const char *>(object);
    for (int offset = 0; offset < (int)sizeof(FigureObject); offset += 64) __builtin_prefetch(at + offset);
    __builtin_prefetch(at + sizeof(FigureObject) - 1);
}

// The same for a walk that reads only the fields at the header's start
// (FigureObject): the two cache lines those 64 bytes can straddle.
__attribute__((always_inline)) inline void fetch_object_walk_fields(const FigureObject *object) {
    const char *at = reinterpret_cast<const char *>(object);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 63);
}

// The hooks through which object code reaches the figure that owns the list.
// Each receives the list first and the owning figure last; the release hook is
// the allocator's free for the strings the other hooks return.
struct ObjectListCallbacks {
    void (*release_string)(void *text);
    int (*run_action)(ObjectList *list, const char *event, const char *command,
                      const char *arguments, Figure *figure);
    int (*number_text)(ObjectList *list, FigureObject *number, int with_unit, char **out_text,
                       Figure *figure);
    int (*measure_text)(ObjectList *list, const char *text, const char *font, double size,
                        double *out_width, double *out_height, Figure *figure);
    int (*text_markup)(ObjectList *list, FigureObject *text_object, char **out_text,
                       Figure *figure);
};

// Invariants: an object is in at most one list; following next from first
// visits count objects and ends at last, following previous from last visits
// them backwards; every chained object's owner is the list. While id_index
// exists it counts the indexed_id of every chained object, which is its id:
// the id of a chained object changes through object_id, set_object_id and
// make_object_ids_unique. An id written directly is found out (and the index
// rebuilt) when that object next leaves the list or has its id set.
struct ObjectList {
    FigureObject *first;
    FigureObject *last;
    int count;
    int writer_switches[4];   // of the figure write in progress (FigureWriterSwitch)
    int tool_step_flag;       // raised by the pointer engine around some tool steps
    int locus_sampling;       // > 0 while a locus moves its driver: evaluations then
                              // take no trace stamp and run no action or calculator key
    Figure *owner;            // the figure whose hooks these are
    ObjectListCallbacks hooks;
    ObjectIdIndex *id_index;  // owned; built by the first object_id that needs it
    EquivalenceIndex *equivalence_index;  // owned; built by the first search that needs it
    PickTable *pick_table;    // owned; an entry for every chained object (pick_table.h)
    DeletionBatch *deletion_batch;  // owned while a deletion batch runs (object_graph.h)
    // Since the list was made, never going down: the objects that joined it
    // holding a script or able to (actions, buttons, a generic command) or
    // were given a generic command while chained, and those that joined it
    // with a runtime id or were given one while chained. A figure read tells
    // from them, without a walk, that it has no script and at most one id to
    // renumber.
    int script_notes;
    int id_notes;
    // Set by a figure read while it fills the list: the objects that join it
    // and the runtime states they get are carved from this run (core_memory.h).
    // Borrowed; none otherwise.
    BlockRun *block_run;
    // Goes up with every change of which objects follow which (a dependant
    // array, a group's members, an object joining or leaving): what was
    // worked out from those ties before is stale once it moved.
    unsigned graph_epoch;
    // Owned: the followers of the object a drag keeps moving, in the order
    // an invalidation clears them (evaluation.cpp).
    FollowerPlan *follower_plan;
};

// The ties between the list's objects changed (ObjectList::graph_epoch).
inline void note_graph_changed(ObjectList *list) {
    if (list) ++list->graph_epoch;
}

// Called once per deleted object, after its arrays, ties and payload are gone;
// its memory is freed when the deletion that called it ends.
typedef int (*ObjectDeletionHandler)(FigureObject *object, void *user_data);
// Called with each object in turn; any result other than 1 stops the walk.
typedef int (*ObjectVisitor)(FigureObject *object, void *user_data);

// Chooses objects for a walk over the list (evaluation, writing).
struct ObjectFilter {
    int (*callback)(FigureObject *object, void *user_data);
    void *user_data;
};

ObjectList *create_object_list(void);
// The visitor must not delete the object it is given.
int for_each_object(ObjectList *list, void *user_data, ObjectVisitor visitor);
FigureObject *get_first_object(ObjectList *list);
// The first object with that runtime id; none for id 0.
FigureObject *find_object_by_id(ObjectList *list, int id);
// Of two objects of the list, the one that comes first in it (a when b is
// not met before a).
FigureObject *earlier_in_list(const ObjectList *list, FigureObject *a, FigureObject *b);
int get_object_list_write_flag(int *out_flag, ObjectList *list);
int set_object_list_mark(ObjectList *list, int on);
int get_object_list_mark(int *out_flag, ObjectList *list);
// Gives the object a runtime id unless it has one: the seconds since midnight
// (1 instead of 0), incremented until no object of the list has it.
// Amortised constant time: the list keeps an index of the ids in use.
int object_id(ObjectList *list, FigureObject *object);
// Replaces the object's runtime id (0 = none), keeping its list's index right.
int set_object_id(FigureObject *object, int id);
// Renumbers every later object that repeats an earlier object's id; returns
// how many got a new id.
int make_object_ids_unique(ObjectList *list);
// The list's id index as objects join and leave the chain (the list
// operations of core/graph/object_lists.h tell it), and its release. A join
// also counts in the list's script and id notes.
void note_object_id_joined(ObjectList *list, FigureObject *object);
// Counts a generic command given to an object in its list's script_notes.
void note_object_command_given(FigureObject *object);
void note_object_id_left(ObjectList *list, const FigureObject *object);
void drop_object_id_index(ObjectList *list);
