// Builders of numbers (see builders.h): free and symbolic numbers, and the
// built numbers of build codes 86..106, which share one worker: search,
// creation, build code, reset, and for conditions and calculator results
// their facet.
#include "core/model/builders.h"

#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"

#include <string.h>

// Creates the object first, then stores a record whose only set field is the value. If storing the
// record does not return 1, the new object is discarded from the list, so a failed call leaves no
// half-made number behind and returns null.
FigureObject *create_free_number(ObjectList *list, double value) {
    FigureObject *number = create_builder_object(list, KIND_NUMBER_FREE, nullptr, 0);
    if (!number) return nullptr;
    NumberValue record;
    // Clearing the whole record makes every field other than the value, such as its state, start
    // at zero rather than at leftover stack contents.
    memset(&record, 0, sizeof record);
    record.value = value;
    if (store_free_number_value(number, &record) != 1) {
        discard_builder_object(list, number);
        return nullptr;
    }
    return number;
}

FigureObject *create_symbolic_number(ObjectList *list, const char *name) {
    FigureObject *number = create_builder_object(list, KIND_NUMBER_FREE_SYMBOLIC, nullptr, 0);
    if (!number) return nullptr;
    // The name is optional: a null or empty name leaves the object without a stored name and it is
    // still returned. Only a failed store of a non-empty name discards the object.
    if (name && *name && store_symbolic_number_name(number, name) != 1) {
        discard_builder_object(list, number);
        return nullptr;
    }
    return number;
}

// How a built number looks for an existing equivalent.
enum NumberSearch { SEARCH_NONE, SEARCH_IN_ORDER, SEARCH_AS_SET };

// The worker of the built numbers, after their parents were checked: the
// facet, when given, is both the key of the search and the stored facet.
static FigureObject *build_number(ObjectList *list, int build_code, FigureObject *const *parents, int count,
                                  int search, int with_facet, const char *facet) {
    // With SEARCH_NONE the search is skipped, so every call creates a new object. An empty facet
    // is put in the key as null, the same as no facet at all.
    if (search != SEARCH_NONE) {
        EquivalenceKey key;
        memset(&key, 0, sizeof key);
        key.text = facet && *facet ? facet : nullptr;
        // SEARCH_AS_SET maps to PARENTS_ANY_ORDER, so parents (A, B) and (B, A) resolve to the
        // same existing number. SEARCH_IN_ORDER only matches the same sequence.
        int order_mode = search == SEARCH_IN_ORDER ? PARENTS_SAME_ORDER : PARENTS_ANY_ORDER;
        FigureObject *found = nullptr;
        int result = find_builder_equivalent(parents, count, KIND_NUMBER_BUILT, build_code, &key, order_mode, &found);
        // A negative result is a failed search: it yields null and nothing is created.
        // EQUIVALENT_FOUND returns the existing object, and any other result falls through to
        // creation.
        if (result < 0) return nullptr;
        if (result == EQUIVALENT_FOUND) return found;
    }
    FigureObject *number = create_builder_object(list, KIND_NUMBER_BUILT, parents, count);
    if (!number) return nullptr;
    // The three steps run in this order and the && stops at the first one that does not return 1.
    // The facet is stored only when with_facet is set. Any failure discards the new object, so the
    // caller gets either a fully set-up number or null.
    int ready = store_number_build_code(number, build_code) == 1 && init_number_built(number) == 1 &&
                (!with_facet || store_number_facet(number, facet) == 1);
    if (!ready) {
        discard_builder_object(list, number);
        return nullptr;
    }
    return number;
}

// A built number on one parent of the accepted kind.
static FigureObject *build_number_on(ObjectList *list, int build_code, FigureObject *parent,
                                     int (*accepts)(const FigureObject *object)) {
    // The predicate runs only after has_builder_arguments accepts the list and the single parent.
    // A lone parent makes in-order search the same as set search.
    if (!has_builder_arguments(list, &parent, 1) || !accepts(parent)) return nullptr;
    return build_number(list, build_code, &parent, 1, SEARCH_IN_ORDER, 0, nullptr);
}

FigureObject *create_x_coordinate_number(ObjectList *list, FigureObject *point) {
    return build_number_on(list, BUILD_NUMBER_BUILT_COORDINATE_X, point, is_point_object);
}

FigureObject *create_y_coordinate_number(ObjectList *list, FigureObject *point) {
    return build_number_on(list, BUILD_NUMBER_BUILT_COORDINATE_Y, point, is_point_object);
}

// What a distance is measured to from a point: a point, a full line (no
// ray, segment, edge or vector) or a circle that is not an arc.
static int is_distance_target(const FigureObject *object) {
    // A point is accepted outright. A circle is accepted unless it is an arc. A line is accepted
    // only when it is not a vector and its type query succeeds and reports LINE_TYPE_LINE, so a
    // failed query counts as rejection.
    if (is_point_object(object)) return 1;
    if (is_circle_object(object)) return !is_arc_object(object);
    LineType type = LINE_TYPE_SEGMENT;
    return is_line_object(object) && !is_vector_object(object) && query_line_type(object, &type) == 1 &&
           type == LINE_TYPE_LINE;
}

FigureObject *create_distance_number(ObjectList *list, FigureObject *x, FigureObject *y) {
    FigureObject *parents[2] = {x, y};
    // The same object twice is rejected before any kind test.
    if (!has_builder_arguments(list, parents, 2) || x == y) return nullptr;
    // Exactly one side is tested as the point and the other as the target. For (line, point),
    // other is the line and y must be the point. For (point, point), other is y, which passes as a
    // point target.
    FigureObject *other = is_point_object(x) ? y : x;
    if (!is_point_object(is_point_object(x) ? x : y) || !is_distance_target(other)) return nullptr;
    // Set search makes distance(P, L) and distance(L, P) the same number.
    return build_number(list, BUILD_NUMBER_BUILT_DISTANCE, parents, 2, SEARCH_AS_SET, 0, nullptr);
}

static int has_length(const FigureObject *object) {
    if (is_line_object(object)) {
        // The type of a built line is settled by its evaluation.
        is_object_defined(const_cast<FigureObject *>(object));
        LineType type = LINE_TYPE_LINE;
        // A line has a length only when it is a segment. A failed type query also yields 0,
        // because the query must return 1 as well.
        return query_line_type(object, &type) == 1 && type == LINE_TYPE_SEGMENT;
    }
    return is_circle_object(object) || is_polygon_object(object) || is_facet_object(object) ||
           is_circlesector_object(object);
}

FigureObject *create_length_number(ObjectList *list, FigureObject *object) {
    return build_number_on(list, BUILD_NUMBER_BUILT_LENGTH, object, has_length);
}

static int has_volume(const FigureObject *object) {
    return is_polyhedron_object(object) || is_cylinder_object(object) || is_cone_object(object) ||
           is_sphere_object(object);
}

// Every solid accepted by has_volume also counts as having an area. A circle counts only when it
// is not an arc.
static int has_area(const FigureObject *object) {
    return (is_circle_object(object) && !is_arc_object(object)) || is_polygon_object(object) ||
           is_facet_object(object) || is_net_object(object) || is_circlesector_object(object) ||
           has_volume(object);
}

FigureObject *create_area_number(ObjectList *list, FigureObject *object) {
    return build_number_on(list, BUILD_NUMBER_BUILT_AREA, object, has_area);
}

FigureObject *create_volume_number(ObjectList *list, FigureObject *solid) {
    return build_number_on(list, BUILD_NUMBER_BUILT_VOLUME, solid, has_volume);
}

FigureObject *create_slope_number(ObjectList *list, FigureObject *line) {
    return build_number_on(list, BUILD_NUMBER_BUILT_SLOPE, line, is_line_object);
}

FigureObject *create_three_point_angle_number(ObjectList *list, FigureObject *a, FigureObject *vertex,
                                              FigureObject *b) {
    FigureObject *parents[3] = {a, vertex, b};
    // Only a == vertex and vertex == b are rejected, so a and b may be the same point.
    if (!has_builder_arguments(list, parents, 3) || !is_point_object(a) || !is_point_object(vertex) ||
        !is_point_object(b) || a == vertex || vertex == b)
        return nullptr;
    // The angle BOA is the angle AOB: both triples are searched in order.
    FigureObject *reversed[3] = {b, vertex, a};
    FigureObject *const *triples[2] = {parents, reversed};
    // The forward triple is tried first, then the reversed one, both with no key. The first
    // equivalent found is returned, and a negative search result aborts with null.
    for (FigureObject *const *triple : triples) {
        FigureObject *found = nullptr;
        int result = find_builder_equivalent(triple, 3, KIND_NUMBER_BUILT, BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS,
                                             nullptr, PARENTS_SAME_ORDER, &found);
        if (result < 0) return nullptr;
        if (result == EQUIVALENT_FOUND) return found;
    }
    // Both orders were already searched above, so the build skips its own search. The parents are
    // stored as a, vertex, b.
    return build_number(list, BUILD_NUMBER_BUILT_ANGLE_BY_THREE_POINTS, parents, 3, SEARCH_NONE, 0, nullptr);
}

FigureObject *create_arc_angle_number(ObjectList *list, FigureObject *arc) {
    return build_number_on(list, BUILD_NUMBER_BUILT_ANGLE_BY_ARCCIRCLE, arc, is_arc_object);
}

FigureObject *create_angle_mark_number(ObjectList *list, FigureObject *mark) {
    return build_number_on(list, BUILD_NUMBER_BUILT_ANGLE_BY_ANGLEMARK, mark, is_anglemark_object);
}

FigureObject *create_circle_sector_angle_number(ObjectList *list, FigureObject *sector) {
    return build_number_on(list, BUILD_NUMBER_BUILT_ANGLE_BY_CIRCLESECTOR, sector, is_circlesector_object);
}

// A number whose parents are the leading parent followed by the array after
// it; none when memory runs out.
// key: the text an equivalent must carry (none: any).
static FigureObject *build_number_after(ObjectList *list, int build_code, FigureObject *first,
                                        FigureObject *const *rest, int count, int search,
                                        const char *key = nullptr) {
    // The array holds count + 1 pointers: for three numbers after an expression, four slots, with
    // the expression at index 0. It is released once build_number returns.
    FigureObject **parents =
        static_cast<FigureObject **>(allocate_block(sizeof(FigureObject *) * (size_t)(count + 1)));
    if (!parents) return nullptr;
    parents[0] = first;
    for (int i = 0; i < count; ++i) parents[i + 1] = rest[i];
    FigureObject *number = build_number(list, build_code, parents, count + 1, search, 0, key);
    release_block(parents);
    return number;
}

static int are_numbers(FigureObject *const *numbers, int count) {
    // With count 0 the loop does not run and the answer is 1, whatever the pointer holds.
    for (int i = 0; i < count; ++i)
        if (!numbers[i] || !is_number_object(numbers[i])) return 0;
    return 1;
}

FigureObject *create_inside_counter_number(ObjectList *list, FigureObject *region, FigureObject *const *points,
                                           int count) {
    // The region must be a full circle (not an arc) or a polygon. Every point must be a non-null
    // point object that differs from all earlier ones; the pairwise check is quadratic in count.
    if (!has_builder_arguments(list, &region, 1) || count < 1 || !points) return nullptr;
    if (!(is_circle_object(region) && !is_arc_object(region)) && !is_polygon_object(region)) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!points[i] || !is_point_object(points[i])) return nullptr;
        for (int j = 0; j < i; ++j)
            if (points[j] == points[i]) return nullptr;
    }
    // Set search means the region and points in any order match an existing counter.
    return build_number_after(list, BUILD_NUMBER_BUILT_INSIDE_COUNTER, region, points, count, SEARCH_AS_SET);
}

FigureObject *create_expression_result_number(ObjectList *list, FigureObject *expression,
                                              FigureObject *const *numbers, int count) {
    // numbers must be null exactly when count is 0. For example, count 2 with a null array is
    // rejected, and so is count 0 with a non-null array.
    if (!has_builder_arguments(list, &expression, 1) || !is_expression_object(expression) || count < 0 ||
        (count == 0) != (numbers == nullptr) || !are_numbers(numbers, count))
        return nullptr;
    // An existing number binds its numbers to the names it was made with;
    // it is this one only when those are the expression's names now.
    char *names = nullptr;
    // A failed join returns null before anything is searched or built. The joined names are the
    // search key and are released after the build.
    if (!join_variable_names(expression, &names)) return nullptr;
    FigureObject *number = build_number_after(list, BUILD_NUMBER_BUILT_EXPRESSION_RESULT, expression, numbers,
                                              count, SEARCH_IN_ORDER, names);
    release_block(names);
    return number;
}

FigureObject *create_calculator_result_number(ObjectList *list, FigureObject *const *numbers, int count,
                                              const char *text) {
    // Only the list is checked here, not has_builder_arguments.
    if (!list || count < 0 || (count == 0) != (numbers == nullptr) || !are_numbers(numbers, count)) return nullptr;
    // With no parent numbers there is nothing to match, so each such call creates a new result.
    // The text is both the search key and the stored facet.
    return build_number(list, BUILD_NUMBER_BUILT_CALCULATOR_RESULT, numbers, count,
                        count > 0 ? SEARCH_IN_ORDER : SEARCH_NONE, 1, text);
}

FigureObject *create_condition_number(ObjectList *list, FigureObject *a, FigureObject *b, const char *operator_text) {
    FigureObject *parents[2] = {a, b};
    if (!has_builder_arguments(list, parents, 2) || !is_number_object(a) || !is_number_object(b)) return nullptr;
    // The operator text is the key and the stored facet, so the same two numbers compared with
    // different operators give distinct objects. Only when is_symmetric_condition says so do (a,
    // b) and (b, a) match each other.
    int search = is_symmetric_condition(operator_text) ? SEARCH_AS_SET : SEARCH_IN_ORDER;
    return build_number(list, BUILD_NUMBER_BUILT_CONDITION_RESULT, parents, 2, search, 1, operator_text);
}

FigureObject *create_boolean_not_number(ObjectList *list, FigureObject *number) {
    return build_number_on(list, BUILD_NUMBER_BUILT_BOOLEAN_NOT, number, is_number_object);
}

static int is_counted_set(const FigureObject *object) {
    // Groups and containers are the only sets whose members are counted.
    return is_group_object(object) || is_container_object(object);
}

FigureObject *create_cardinal_number(ObjectList *list, FigureObject *set) {
    return build_number_on(list, BUILD_NUMBER_BUILT_CARDINAL, set, is_counted_set);
}

FigureObject *create_container_property_number(ObjectList *list, FigureObject *container,
                                               FigureObject *expression) {
    FigureObject *parents[2] = {container, expression};
    if (!has_builder_arguments(list, parents, 2) || !is_container_object(container) ||
        !is_expression_object(expression))
        return nullptr;
    // Set search lets (container, expression) and (expression, container) match the same number.
    return build_number(list, BUILD_NUMBER_BUILT_CONTAINER_PROPERTY, parents, 2, SEARCH_AS_SET, 0, nullptr);
}

FigureObject *create_mcq_result_number(ObjectList *list, FigureObject *question) {
    return build_number_on(list, BUILD_NUMBER_BUILT_MCQ_RESULT, question, is_mcq_object);
}

FigureObject *create_slider_value_number(ObjectList *list, FigureObject *slider) {
    return build_number_on(list, BUILD_NUMBER_BUILT_SLIDER_VALUE, slider, is_slider_object);
}

FigureObject *create_number_copy(ObjectList *list, FigureObject *number) {
    // Text zones are accepted alongside numbers.
    if (!has_builder_arguments(list, &number, 1) || (!is_number_object(number) && !is_text_zone_object(number)))
        return nullptr;
    // No search is done, so every call makes a new copy even when one of the same source already
    // exists.
    return build_number(list, BUILD_NUMBER_BUILT_COPY_OF_NUMBER, &number, 1, SEARCH_NONE, 0, nullptr);
}
