// The equivalence index of an object list: every chained object with parents
// (except points on and in objects, which are never equivalent and would pile
// up under one key) filed under its kind and its parents taken as a multiset,
// so that the search for an equivalent object looks at the few objects of
// that kind built on those very parents instead of every dependant of the
// first parent. It is a cache: built by the first search that needs it, kept
// by the list as objects join and leave, dropped when it cannot be kept.
#pragma once

struct FigureObject;
struct ObjectList;
struct EquivalenceIndex;

// Called by the list when an object joins or leaves it, and around a change
// of an object's parents.
void note_equivalence_joined(ObjectList *list, FigureObject *object);
void note_equivalence_left(ObjectList *list, FigureObject *object);
void drop_equivalence_index(ObjectList *list);

// Whether objects of the kind are filed.
int is_equivalence_indexed_kind(int kind);

// Asks match about each filed object of the list of that kind whose parents
// are, as a multiset, the given ones. Answers how many it accepted, stopping
// at the second (out_first: the first accepted), or -1 when the list has no
// index and none can be built.
typedef int (*EquivalenceMatch)(FigureObject *candidate, void *data);
int find_indexed_equivalents(ObjectList *list, int kind, int parent_count, FigureObject *const *parents,
                             EquivalenceMatch match, void *data, FigureObject **out_first);
