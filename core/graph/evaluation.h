// Lazy evaluation and invalidation of objects. A change clears the evaluated
// flag of the changed object and of everything depending on it; whoever next
// needs a value calls evaluate_object, which evaluates the parents first and
// then recomputes the object through the evaluator of its kind's row.
// Invariant: when an object is not evaluated, none of its dependants is,
// except in two cases: invalidate_paths_between breaks it for locus sampling;
// and the walk stops at the first parent found undefined (and not
// tolerated), so the parents after it may stay unevaluated under an object
// evaluated as undefined. That object is undefined whatever those parents
// hold, and a change of the undefined parent invalidates it, so no evaluated
// object is ever stale.
#pragma once

#include "core/base/object_record.h"

// 1 when the object has been evaluated (its defined flag then tells whether it
// exists); 0 when evaluation is impossible (missing object, an alias that is
// the object itself, an alias or parent whose evaluation returned 0, a point
// alias whose coordinates did not copy), with defined and evaluated clear.
// An object reached again through its own alias or parents while it is being
// evaluated counts as undefined; one asked for from inside another evaluation
// that is still working on it answers 0 and stays unevaluated.
int evaluate_object(FigureObject *object);
// The object and everything depending on it must be recomputed, and every
// text showing one of them laid out again; 1 (0 for none).
int invalidate_dependants(FigureObject *object);
// The recursive step of invalidate_dependants; stops at unevaluated objects
// and goes on to the owner group of each cleared object.
// An object cleared again and again with its ties unchanged (the point a drag
// moves) has its followers listed once, in its list's follower plan; later
// clears read that list instead of walking the dependant arrays.
int clear_evaluated_marks(FigureObject *object);
// Frees the list's follower plan (when the list goes).
void drop_follower_plan(ObjectList *list);
// Clears the layout fresh flag of the object (with include_self) and, through
// the back-links, of every object that links to it, directly or not.
int invalidate_back_link_layouts(FigureObject *object, int include_self);
// Clears the evaluated flag of every object on a parent path from object up
// to ancestor, both included; 1 when such a path exists (object == ancestor
// counts with include_self), 0 when none or the ancestor has no dependants.
int invalidate_paths_between(FigureObject *ancestor, FigureObject *object, int include_self);
// 1 when some parent of the object is or depends on the driver; the objects
// on those paths and the object itself are then unevaluated.
int invalidate_path_to_driver(FigureObject *object, FigureObject *driver);
// The objects invalidate_path_to_driver unevaluates, in a new array the caller
// releases (none when there is no path): clearing their evaluated flags then
// needs no memory. 1, or 0 when memory ran out.
int collect_path_to_driver(FigureObject *object, FigureObject *driver, int *out_count, FigureObject ***out_objects);
// 1 when the object is the ancestor (with include_self) or one of its parents
// is, recursively; 0 when the ancestor has no dependants; -1 when memory ran
// out before the walk could tell, which a guard against cycles takes as 1
// (it is true as a condition) and a test that needs the link as 0.
int is_descendant_or_self(const FigureObject *ancestor, const FigureObject *object, int include_self);
// 1 when some parent of the object is, or depends on, the ancestor; -1 as
// above when memory ran out.
int is_descendant_of(const FigureObject *object, const FigureObject *ancestor);
// Evaluates every object in list order, or those the filter accepts.
int evaluate_all_objects(ObjectList *list, const ObjectFilter *filter);
// 0 for a missing object or one the filter's callback refuses, else 1.
int passes_write_filter(const ObjectFilter *filter, FigureObject *object);
