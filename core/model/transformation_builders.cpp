// The transformation builders (see builders.h): the image of an object of a
// family under one of the six plane transformations, as a built object of
// the family whose parents are the source followed by the operands. Points
// and arcs are checked and searched here; the other families go through
// their worker with the build code of the transformation.
#include "core/model/builders.h"

#include "core/geometry/circles.h"
#include "core/geometry/point_objects.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

// The positions of the transformations after a family's central symmetry.
enum { CENTRAL = 0, AXIAL = 1, BY_VECTOR = 2, BY_TWO_POINTS = 3, ROTATION = 4, DILATION = 5 };

// Parent count of each transformation: the source and its operands.
static const int kParentCounts[] = {2, 2, 2, 3, 3, 3};

// ---------------------------------------------------------------------------
// Points.

// Whether the parents suit the point transformation; the centre of a central
// symmetry, a rotation or a dilation is never the point itself.
static int check_point_image_parents(int transformation, FigureObject *const *parents) {
    FigureObject *p = parents[0], *operand = parents[1];
    if (!is_point_object(p)) return 0;
    switch (transformation) {
    case CENTRAL: return is_point_object(operand) && operand != p;
    case AXIAL: return is_line_object(operand);
    case BY_VECTOR: return is_vector_object(operand);
    case BY_TWO_POINTS: return is_point_object(operand) && is_point_object(parents[2]);
    case ROTATION:
    case DILATION: return is_point_object(operand) && operand != p && is_number_object(parents[2]);
    default: return 0;
    }
}

// The point that is the image by construction, when there is one; *failed
// is set when the construction cannot stand.
static FigureObject *point_image_coincidence(int transformation, FigureObject *const *parents, int *failed) {
    FigureObject *p = parents[0], *operand = parents[1];
    switch (transformation) {
    case AXIAL: return is_incident_by_construction(p, operand) ? p : nullptr;
    case BY_VECTOR:
        if (operand->kind != KIND_LINE_VECTOR_BY_TWO_POINTS) return nullptr;
        if (operand->parent_count != 2 || !operand->parents) {
            *failed = 1;
            return nullptr;
        }
        return operand->parents[0] == p ? operand->parents[1] : nullptr;
    case BY_TWO_POINTS: return p == operand ? parents[2] : nullptr;
    default: return nullptr;
    }
}

FigureObject *get_point_image_coincidence(FigureObject *image) {
    if (!image || image->kind != KIND_POINT_BUILT || !image->parents) return nullptr;
    ObjectKindParameters parameters;
    if (!read_object_kind_parameters(image, &parameters)) return nullptr;
    const int transformation = parameters.build_code - BUILD_POINT_BUILT_CENTRAL_SYMETRY;
    if (transformation < CENTRAL || transformation > DILATION || image->parent_count != kParentCounts[transformation] ||
        !check_point_image_parents(transformation, image->parents))
        return nullptr;
    int failed = 0;
    FigureObject *same = point_image_coincidence(transformation, image->parents, &failed);
    return failed || same == image ? nullptr : same;
}

FigureObject *create_transformed_point(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    int transformation = build_code - BUILD_POINT_BUILT_CENTRAL_SYMETRY;
    if (transformation < CENTRAL || transformation > DILATION || count != kParentCounts[transformation] ||
        !has_builder_arguments(list, parents, count) || !check_point_image_parents(transformation, parents))
        return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_POINT_BUILT, build_code, nullptr,
                                         build_code_order_mode(build_code), &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    // A point that is its own image by construction is returned after the
    // search, so an image built before wins.
    int failed = 0;
    FigureObject *same = point_image_coincidence(transformation, parents, &failed);
    if (failed) return nullptr;
    if (same) return same;
    FigureObject *point = create_builder_object(list, KIND_POINT_BUILT, parents, count);
    if (point && store_point_build_code(point, build_code) != 1) {
        discard_builder_object(list, point);
        return nullptr;
    }
    return point;
}

// ---------------------------------------------------------------------------
// Arcs.

FigureObject *create_transformed_arc(ObjectList *list, int build_code, FigureObject *const *parents, int count) {
    if (build_code < BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY || build_code > BUILD_CIRCLE_ARC_BUILT_DILATE ||
        !has_builder_arguments(list, parents, count) || count <= 0 ||
        !check_circle_parents(parents, KIND_CIRCLE_ARC_BUILT, count, build_code))
        return nullptr;
    FigureObject *found = nullptr;
    int search = find_builder_equivalent(parents, count, KIND_CIRCLE_ARC_BUILT, build_code, nullptr,
                                         build_code_order_mode(build_code), &found);
    if (search < 0) return nullptr;
    if (search == EQUIVALENT_FOUND) return found;
    FigureObject *arc = create_builder_object(list, KIND_CIRCLE_ARC_BUILT, parents, count);
    if (arc && store_circle_build_code(arc, build_code) != 1) {
        discard_builder_object(list, arc);
        return nullptr;
    }
    return arc;
}

// ---------------------------------------------------------------------------
// The named builders: the source and its operands in parent order, through
// the family's worker with the build code of the transformation.

static FigureObject *build_image(ObjectList *list, BuiltObjectWorker worker, int central_code, int transformation,
                                 FigureObject *source, FigureObject *first, FigureObject *second) {
    FigureObject *parents[3] = {source, first, second};
    int count = kParentCounts[transformation];
    return has_builder_arguments(list, parents, count) ? worker(list, central_code + transformation, parents, count)
                                                       : nullptr;
}

// The six builders of a family, named create_<family>_<transformation>; its
// build codes run from its central symmetry to its dilation in the order of
// the positions above.
#define FAMILY_IMAGE_BUILDERS(family, worker, central_code, dilation_code)                                        \
    static_assert((dilation_code) - (central_code) == DILATION, "the family's build codes are consecutive");      \
    FigureObject *create_##family##_central_symmetry(ObjectList *list, FigureObject *source, FigureObject *centre) { \
        return build_image(list, worker, central_code, CENTRAL, source, centre, nullptr);                          \
    }                                                                                                              \
    FigureObject *create_##family##_axial_symmetry(ObjectList *list, FigureObject *source, FigureObject *axis) {   \
        return build_image(list, worker, central_code, AXIAL, source, axis, nullptr);                              \
    }                                                                                                              \
    FigureObject *create_##family##_vector_translation(ObjectList *list, FigureObject *source,                     \
                                                       FigureObject *vector) {                                     \
        return build_image(list, worker, central_code, BY_VECTOR, source, vector, nullptr);                        \
    }                                                                                                              \
    FigureObject *create_##family##_two_point_translation(ObjectList *list, FigureObject *source,                  \
                                                          FigureObject *start, FigureObject *end) {                \
        return build_image(list, worker, central_code, BY_TWO_POINTS, source, start, end);                         \
    }                                                                                                              \
    FigureObject *create_##family##_rotation(ObjectList *list, FigureObject *source, FigureObject *centre,         \
                                             FigureObject *angle) {                                                \
        return build_image(list, worker, central_code, ROTATION, source, centre, angle);                           \
    }                                                                                                              \
    FigureObject *create_##family##_dilation(ObjectList *list, FigureObject *source, FigureObject *centre,         \
                                             FigureObject *ratio) {                                                \
        return build_image(list, worker, central_code, DILATION, source, centre, ratio);                           \
    }

FAMILY_IMAGE_BUILDERS(point, create_transformed_point, BUILD_POINT_BUILT_CENTRAL_SYMETRY, BUILD_POINT_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(line, create_built_line, BUILD_LINE_BUILT_CENTRAL_SYMETRY, BUILD_LINE_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(vector, create_built_vector, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, BUILD_VECTOR_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(circle, create_built_circle, BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY, BUILD_CIRCLE_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(arc, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY,
                      BUILD_CIRCLE_ARC_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(polygon, create_built_polygon, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, BUILD_POLYGON_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(locus, create_built_locus, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY, BUILD_LOCUS_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(conic, create_built_conic, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, BUILD_CONIC_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(media, create_built_media, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, BUILD_MEDIA_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(trace, create_built_trace, BUILD_TRACE_BUILT_CENTRAL_SYMETRY, BUILD_TRACE_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(angle_mark, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY,
                      BUILD_ANGLEMARK_BUILT_DILATE)
FAMILY_IMAGE_BUILDERS(circle_sector, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY,
                      BUILD_CIRCLESECTOR_BUILT_DILATE)

#undef FAMILY_IMAGE_BUILDERS
