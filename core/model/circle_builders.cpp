// Builders of circles and arcs (see builders.h), with the worker of the built
// circles (the compass constructions and the transformed circles).
#include "core/model/builders.h"

#include "core/geometry/circles.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// A circle or arc of a kind without build code: check, search, creation.
static FigureObject *build_circle(ObjectList *list, int kind, FigureObject *const *parents, int count, int search) {
    // The build code argument is 0 here because these kinds carry no build code; any unusable list
    // or parent array, or parents that do not suit the kind, gives null before anything is
    // searched or created.
    if (!has_builder_arguments(list, parents, count) || !check_circle_parents(parents, kind, count, 0)) return nullptr;
    // The search runs only when asked for. The centre-and-radius builder passes 0, so each of its
    // calls makes a new circle even for a centre that already has one.
    if (search) {
        FigureObject *found = nullptr;
        // Parents must match in the same order. A negative result is a search failure and gives
        // null rather than risk a duplicate; EQUIVALENT_FOUND hands back the existing object, so
        // nothing joins the list.
        int result = find_builder_equivalent(parents, count, kind, 0, nullptr, PARENTS_SAME_ORDER, &found);
        if (result < 0) return nullptr;
        if (result == EQUIVALENT_FOUND) return found;
    }
    return create_builder_object(list, kind, parents, count);
}

FigureObject *create_circle_by_center_and_radius(ObjectList *list, FigureObject *centre) {
    // The single centre pointer serves as a one-entry parent array, hence the count of 1.
    return build_circle(list, KIND_CIRCLE_BY_CENTER_AND_RADIUS, &centre, 1, 0);
}

FigureObject *create_circle_by_center_and_point(ObjectList *list, FigureObject *centre, FigureObject *point) {
    FigureObject *parents[2] = {centre, point};
    return build_circle(list, KIND_CIRCLE_BY_CENTER_AND_POINT, parents, 2, 1);
}

FigureObject *create_circle_by_three_points(ObjectList *list, FigureObject *a, FigureObject *b, FigureObject *c) {
    FigureObject *parents[3] = {a, b, c};
    return build_circle(list, KIND_CIRCLE_BY_THREE_POINTS, parents, 3, 1);
}

FigureObject *create_arc_by_three_points(ObjectList *list, FigureObject *a, FigureObject *b, FigureObject *c) {
    FigureObject *parents[3] = {a, b, c};
    return build_circle(list, KIND_CIRCLE_ARC_BY_THREE_POINTS, parents, 3, 1);
}

FigureObject *create_built_circle(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    // Unlike build_circle, a built circle needs at least one parent, and its parents are checked
    // against the build code as well as the kind.
    if (!has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_circle_parents(parents, KIND_CIRCLE_BUILT, count, build_code))
        return nullptr;
    // The build code picks how parent order counts when matching an existing circle, where
    // build_circle always uses the same-order mode. Built circles are always searched first.
    int order_mode = build_code_order_mode(build_code);
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_CIRCLE_BUILT, build_code, nullptr, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *circle = create_builder_object(list, KIND_CIRCLE_BUILT, parents, count);
    // A circle that cannot store its build code is removed from the list again, so no built circle
    // is left in it without its code.
    if (circle && store_circle_build_code(circle, build_code) != 1) {
        discard_builder_object(list, circle);
        return nullptr;
    }
    return circle;
}

FigureObject *create_compass_circle_by_two_points(ObjectList *list, FigureObject *a, FigureObject *b,
                                                  FigureObject *centre) {
    // The order a, b, centre is what the build code's parent checks and order mode see; the other
    // compass builders put the centre last as well.
    FigureObject *parents[3] = {a, b, centre};
    return create_built_circle(list, BUILD_CIRCLE_BUILT_COMPASS_BY_TWO_POINTS, parents, 3);
}

FigureObject *create_compass_circle_by_segment(ObjectList *list, FigureObject *segment, FigureObject *centre) {
    FigureObject *parents[2] = {segment, centre};
    return create_built_circle(list, BUILD_CIRCLE_BUILT_COMPASS_BY_SEGMENT, parents, 2);
}

FigureObject *create_compass_circle_by_circle(ObjectList *list, FigureObject *circle, FigureObject *centre) {
    FigureObject *parents[2] = {circle, centre};
    return create_built_circle(list, BUILD_CIRCLE_BUILT_COMPASS_BY_CIRCLE, parents, 2);
}

FigureObject *create_compass_circle_by_number(ObjectList *list, FigureObject *number, FigureObject *centre) {
    FigureObject *parents[2] = {number, centre};
    return create_built_circle(list, BUILD_CIRCLE_BUILT_COMPASS_BY_NUMBER, parents, 2);
}
