// Builders of solids and facets (see builders.h): prisms and pyramids on a
// polygon and a height number, regular polyhedra on two points, cylinders
// and cones on a circle and a number, spheres on a foot point and a
// diameter number, and the facets of polyhedra and nets. None of them
// evaluates the new object: its solid is computed at the first evaluation.
#include "core/model/builders.h"

#include "core/geometry/facets.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/geometry/space_kernel.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// The common steps after the parent check: the search (with the kind
// parameter when a key is given), then creation.
static FigureObject *find_or_create(ObjectList *list, int kind, FigureObject *const *parents, int count,
                                    const EquivalenceKey *key, int order_mode, int *out_created) {
    *out_created = 0;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, kind, 0, key, order_mode, &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *object = create_builder_object(list, kind, parents, count);
    *out_created = object != nullptr;
    return object;
}

// Prisms and pyramids: the base polygon and the height number, as a set.
static FigureObject *build_on_polygon(ObjectList *list, int kind, FigureObject *base, FigureObject *height,
                                      int (*init)(FigureObject *)) {
    FigureObject *parents[2] = {base, height};
    if (!has_builder_arguments(list, parents, 2) || !check_polygon_and_number_parents(parents)) return nullptr;
    int created;
    FigureObject *solid = find_or_create(list, kind, parents, 2, nullptr, PARENTS_ANY_ORDER, &created);
    if (solid && created && init(solid) != 1) {
        discard_builder_object(list, solid);
        return nullptr;
    }
    return solid;
}

FigureObject *create_prism(ObjectList *list, FigureObject *base, FigureObject *height) {
    return build_on_polygon(list, KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, base, height, init_prism_data);
}

FigureObject *create_pyramid(ObjectList *list, FigureObject *base, FigureObject *height) {
    return build_on_polygon(list, KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER, base, height,
                            init_pyramid_data);
}

FigureObject *create_regular_polyhedron(ObjectList *list, FigureObject *a, FigureObject *b, int type) {
    FigureObject *parents[2] = {a, b};
    if (!check_regular_polyhedron_type(type) || !has_builder_arguments(list, parents, 2) ||
        !check_two_points_parents(parents))
        return nullptr;
    EquivalenceKey key = {};
    key.polyhedron_type = type;
    int created;
    FigureObject *solid = find_or_create(list, KIND_POLYHEDRON_REGULAR_BY_TWO_POINTS, parents, 2, &key,
                                         PARENTS_SAME_ORDER, &created);
    if (solid && created && init_regular_polyhedron_data(solid, type) != 1) {
        discard_builder_object(list, solid);
        return nullptr;
    }
    return solid;
}

// Cylinders, cones and spheres: a zero payload until the first evaluation.
static FigureObject *build_round(ObjectList *list, int kind, FigureObject *first, FigureObject *number,
                                 int (*check)(FigureObject *const *)) {
    FigureObject *parents[2] = {first, number};
    if (!has_builder_arguments(list, parents, 2) || !check(parents)) return nullptr;
    int created;
    return find_or_create(list, kind, parents, 2, nullptr, PARENTS_ANY_ORDER, &created);
}

FigureObject *create_cylinder(ObjectList *list, FigureObject *circle, FigureObject *height) {
    return build_round(list, KIND_CYLINDER_BY_CIRCLE_AND_A_NUMBER, circle, height,
                       check_circle_and_number_parents);
}

FigureObject *create_cone(ObjectList *list, FigureObject *circle, FigureObject *height) {
    return build_round(list, KIND_CONE_BY_CIRCLE_AND_A_NUMBER, circle, height, check_circle_and_number_parents);
}

FigureObject *create_sphere(ObjectList *list, FigureObject *foot, FigureObject *diameter) {
    return build_round(list, KIND_SPHERE_BY_POINT_AND_A_NUMBER, foot, diameter, check_point_and_number_parents);
}

// Facets: one parent and the same face selector.
static FigureObject *build_facet(ObjectList *list, int kind, FigureObject *parent, int n) {
    if (!has_builder_arguments(list, &parent, 1)) return nullptr;
    EquivalenceKey key = {};
    key.facet_index = n;
    int created;
    FigureObject *facet = find_or_create(list, kind, &parent, 1, &key, PARENTS_SAME_ORDER, &created);
    if (facet && created && store_facet_index(facet, n) != 1) {
        discard_builder_object(list, facet);
        return nullptr;
    }
    return facet;
}

FigureObject *create_polyhedron_facet(ObjectList *list, FigureObject *solid, int n) {
    if (!is_polyhedron_object(solid)) return nullptr;
    return build_facet(list, KIND_FACET_OF_POLYHEDRON, solid, n);
}

FigureObject *create_net_facet(ObjectList *list, FigureObject *net, int n) {
    if (!is_net_object(net)) return nullptr;
    return build_facet(list, KIND_FACET_OF_NET, net, n);
}
