// Checks on a parent list shared by the kinds' parent checks (see
// parent_checks.h).
#include "core/geometry/parent_checks.h"
#include "core/graph/object_queries.h"


int has_all_parents(FigureObject *const *parents, int count) {
    if (!parents || count <= 0) return 0;
    for (int i = 0; i < count; ++i)
        if (!parents[i]) return 0;
    return 1;
}

// A count of 0 or less gives 1; with a positive count the list must not be null, as it is read
// unchecked.
int are_all_points(FigureObject *const *parents, int count) {
    for (int i = 0; i < count; ++i)
        if (!is_point_object(parents[i])) return 0;
    return 1;
}

// Parents are compared as pointers, each pair once, so a count of 0 or 1 gives 1.
int are_pairwise_distinct(FigureObject *const *parents, int count) {
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (parents[i] == parents[j]) return 0;
    return 1;
}
