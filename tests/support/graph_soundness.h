// The object graph of a list checked whole: the chain, every tie held from
// both ends (parents and dependants, links and back-links, groups), nothing
// pointing outside the list, and no object its own ancestor.
#pragma once

#include "core/base/object_record.h"
#include "core/geometry/groups.h"

#include <functional>
#include <map>
#include <set>
#include <string>

// What is wrong with the object graph of the list, or "".
inline std::string graph_fault(const ObjectList *list) {
    // chained holds every object reached from first, and it later serves as the membership set for
    // every "outside the list" check.
    std::set<const FigureObject *> chained;
    int count = 0;
    const FigureObject *previous = nullptr;
    for (const FigureObject *o = list->first; o; o = o->next) {
        if (o->owner != list) return "an object of another list is chained";
        if (o->previous != previous) return "a broken back chain";
        // The set insert catches a chain that loops back to an earlier object, and the count bound
        // stops the walk early, e.g. with count 3 a fourth object makes count 4 > 3.
        if (!chained.insert(o).second || ++count > list->count) return "the chain loops or is longer than its count";
        previous = o;
    }
    // After the walk previous is the last chained object, or null for an empty list, so an empty
    // list must have count 0 and last null.
    if (count != list->count || list->last != previous) return "count or last do not match the chain";
    auto listed = [&](const FigureObject *o) { return o && chained.count(o) > 0; };
    // holds returns how many times o appears among the first n entries, and 0 for a null array.
    auto holds = [](FigureObject *const *array, int n, const FigureObject *o) {
        int times = 0;
        for (int i = 0; array && i < n; ++i) times += array[i] == o;
        return times;
    };
    for (const FigureObject *o : chained) {
        const std::string at = " (object of kind " + std::to_string(o->kind) + ")";
        if (o->dependant_holes != 0) return "holes left in a dependant array" + at;
        for (int i = 0; i < o->parent_count; ++i) {
            const FigureObject *parent = o->parents ? o->parents[i] : nullptr;
            // listed is false for null, so a null parents array with a nonzero count is reported
            // here, and parent is never null on the next line.
            if (!listed(parent)) return "a parent outside the list" + at;
            if (holds(parent->dependants, parent->dependant_count, o) == 0)
                return "a parent that does not list it" + at;
        }
        for (int i = 0; i < o->dependant_count; ++i) {
            const FigureObject *dependant = o->dependants ? o->dependants[i] : nullptr;
            if (!listed(dependant)) return "a dependant outside the list" + at;
            if (holds(dependant->parents, dependant->parent_count, o) == 0) return "a dependant that lacks it" + at;
        }
        for (int i = 0; i < o->link_count; ++i) {
            const FigureObject *target = o->links ? o->links[i].target : nullptr;
            if (!listed(target)) return "a link outside the list" + at;
            // A link needs exactly one back-link entry on its target, while parents and dependants
            // need only at least one entry on the other end.
            if (holds(target->back_links, target->back_link_count, o) != 1) return "a link without its back-link" + at;
        }
        for (int i = 0; i < o->back_link_count; ++i)
            if (!listed(o->back_links ? o->back_links[i] : nullptr)) return "a back-link outside the list" + at;
        if (o->owner_group) {
            int members = 0;
            FigureObject *const *array = get_group_members(o->owner_group, &members);
            if (!listed(o->owner_group) || holds(array, members, o) == 0) return "a group that does not hold it" + at;
        }
        if (o->owner_container && !listed(o->owner_container)) return "a container outside the list" + at;
        if (o->alias && !listed(o->alias)) return "an alias outside the list" + at;
    }
    // No object is its own ancestor.
    std::map<const FigureObject *, int> state;  // 1 on the path, 2 done
    // acyclic is a depth-first walk up parents: 1 marks objects on the current path, so meeting
    // one again is a cycle, and 2 marks objects already cleared, so each is walked once. The
    // earlier pass already showed every parent is listed and non-null.
    std::function<bool(const FigureObject *)> acyclic = [&](const FigureObject *o) {
        int &s = state[o];
        if (s == 2) return true;
        if (s == 1) return false;
        s = 1;
        for (int i = 0; i < o->parent_count; ++i)
            if (!acyclic(o->parents[i])) return false;
        state[o] = 2;
        return true;
    };
    for (const FigureObject *o : chained)
        if (!acyclic(o)) return "a cycle through parents";
    // The empty string means every check passed.
    return "";
}

