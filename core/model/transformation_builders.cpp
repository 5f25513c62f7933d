// The transformation builders (see builders.h): the image of an object of a
// family under one of the six plane transformations, as a built object of
// the family whose parents are the source followed by the operands. Points
// and arcs are checked and searched here; the other families go through
// their worker with the build code of the transformation.
#include "core/model/builders.h"

#include "core/geometry/circles.h"
#include "core/geometry/point_objects.h"
#include "core/model/object_accessors.h"
#include "core/model/object_graph.h"
#include "core/model/object_kinds.h"
#include "core/model/object_record.h"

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
// The six shapes of a builder: the source and its operands in parent order.

static FigureObject *image_by_one(ObjectList *list, BuiltObjectWorker worker, int build_code, FigureObject *source,
                                  FigureObject *operand) {
    FigureObject *parents[2] = {source, operand};
    return has_builder_arguments(list, parents, 2) ? worker(list, build_code, parents, 2) : nullptr;
}

static FigureObject *image_by_two(ObjectList *list, BuiltObjectWorker worker, int build_code, FigureObject *source,
                                  FigureObject *first, FigureObject *second) {
    FigureObject *parents[3] = {source, first, second};
    return has_builder_arguments(list, parents, 3) ? worker(list, build_code, parents, 3) : nullptr;
}

// Points.
FigureObject *create_point_central_symmetry(ObjectList *list, FigureObject *point, FigureObject *centre) {
    return image_by_one(list, create_transformed_point, BUILD_POINT_BUILT_CENTRAL_SYMETRY, point, centre);
}
FigureObject *create_point_axial_symmetry(ObjectList *list, FigureObject *point, FigureObject *axis) {
    return image_by_one(list, create_transformed_point, BUILD_POINT_BUILT_AXIAL_SYMETRY, point, axis);
}
FigureObject *create_point_vector_translation(ObjectList *list, FigureObject *point, FigureObject *vector) {
    return image_by_one(list, create_transformed_point, BUILD_POINT_BUILT_TRANSLATE_BY_VECTOR, point, vector);
}
FigureObject *create_point_two_point_translation(ObjectList *list, FigureObject *point, FigureObject *start,
                                                 FigureObject *end) {
    return image_by_two(list, create_transformed_point, BUILD_POINT_BUILT_TRANSLATE_BY_TWO_POINTS, point, start, end);
}
FigureObject *create_point_rotation(ObjectList *list, FigureObject *point, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_transformed_point, BUILD_POINT_BUILT_ROTATE, point, centre, angle);
}
FigureObject *create_point_dilation(ObjectList *list, FigureObject *point, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_transformed_point, BUILD_POINT_BUILT_DILATE, point, centre, ratio);
}

// Lines, rays and segments.
FigureObject *create_line_central_symmetry(ObjectList *list, FigureObject *line, FigureObject *centre) {
    return image_by_one(list, create_built_line, BUILD_LINE_BUILT_CENTRAL_SYMETRY, line, centre);
}
FigureObject *create_line_axial_symmetry(ObjectList *list, FigureObject *line, FigureObject *axis) {
    return image_by_one(list, create_built_line, BUILD_LINE_BUILT_AXIAL_SYMETRY, line, axis);
}
FigureObject *create_line_vector_translation(ObjectList *list, FigureObject *line, FigureObject *vector) {
    return image_by_one(list, create_built_line, BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR, line, vector);
}
FigureObject *create_line_two_point_translation(ObjectList *list, FigureObject *line, FigureObject *start,
                                                FigureObject *end) {
    return image_by_two(list, create_built_line, BUILD_LINE_BUILT_TRANSLATE_BY_TWO_POINTS, line, start, end);
}
FigureObject *create_line_rotation(ObjectList *list, FigureObject *line, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_built_line, BUILD_LINE_BUILT_ROTATE, line, centre, angle);
}
FigureObject *create_line_dilation(ObjectList *list, FigureObject *line, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_built_line, BUILD_LINE_BUILT_DILATE, line, centre, ratio);
}

// Vectors.
FigureObject *create_vector_central_symmetry(ObjectList *list, FigureObject *vector, FigureObject *centre) {
    return image_by_one(list, create_built_vector, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, vector, centre);
}
FigureObject *create_vector_axial_symmetry(ObjectList *list, FigureObject *vector, FigureObject *axis) {
    return image_by_one(list, create_built_vector, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, vector, axis);
}
FigureObject *create_vector_vector_translation(ObjectList *list, FigureObject *vector, FigureObject *by) {
    return image_by_one(list, create_built_vector, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, vector, by);
}
FigureObject *create_vector_two_point_translation(ObjectList *list, FigureObject *vector, FigureObject *start,
                                                  FigureObject *end) {
    return image_by_two(list, create_built_vector, BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, vector, start, end);
}
FigureObject *create_vector_rotation(ObjectList *list, FigureObject *vector, FigureObject *centre,
                                     FigureObject *angle) {
    return image_by_two(list, create_built_vector, BUILD_VECTOR_BUILT_ROTATE, vector, centre, angle);
}
FigureObject *create_vector_dilation(ObjectList *list, FigureObject *vector, FigureObject *centre,
                                     FigureObject *ratio) {
    return image_by_two(list, create_built_vector, BUILD_VECTOR_BUILT_DILATE, vector, centre, ratio);
}

// Circles.
FigureObject *create_circle_central_symmetry(ObjectList *list, FigureObject *circle, FigureObject *centre) {
    return image_by_one(list, create_built_circle, BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY, circle, centre);
}
FigureObject *create_circle_axial_symmetry(ObjectList *list, FigureObject *circle, FigureObject *axis) {
    return image_by_one(list, create_built_circle, BUILD_CIRCLE_BUILT_AXIAL_SYMETRY, circle, axis);
}
FigureObject *create_circle_vector_translation(ObjectList *list, FigureObject *circle, FigureObject *vector) {
    return image_by_one(list, create_built_circle, BUILD_CIRCLE_BUILT_TRANSLATE_BY_VECTOR, circle, vector);
}
FigureObject *create_circle_two_point_translation(ObjectList *list, FigureObject *circle, FigureObject *start,
                                                  FigureObject *end) {
    return image_by_two(list, create_built_circle, BUILD_CIRCLE_BUILT_TRANSLATE_BY_TWO_POINTS, circle, start, end);
}
FigureObject *create_circle_rotation(ObjectList *list, FigureObject *circle, FigureObject *centre,
                                     FigureObject *angle) {
    return image_by_two(list, create_built_circle, BUILD_CIRCLE_BUILT_ROTATE, circle, centre, angle);
}
FigureObject *create_circle_dilation(ObjectList *list, FigureObject *circle, FigureObject *centre,
                                     FigureObject *ratio) {
    return image_by_two(list, create_built_circle, BUILD_CIRCLE_BUILT_DILATE, circle, centre, ratio);
}

// Arcs.
FigureObject *create_arc_central_symmetry(ObjectList *list, FigureObject *arc, FigureObject *centre) {
    return image_by_one(list, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY, arc, centre);
}
FigureObject *create_arc_axial_symmetry(ObjectList *list, FigureObject *arc, FigureObject *axis) {
    return image_by_one(list, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_AXIAL_SYMETRY, arc, axis);
}
FigureObject *create_arc_vector_translation(ObjectList *list, FigureObject *arc, FigureObject *vector) {
    return image_by_one(list, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_VECTOR, arc, vector);
}
FigureObject *create_arc_two_point_translation(ObjectList *list, FigureObject *arc, FigureObject *start,
                                               FigureObject *end) {
    return image_by_two(list, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS, arc, start,
                        end);
}
FigureObject *create_arc_rotation(ObjectList *list, FigureObject *arc, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_ROTATE, arc, centre, angle);
}
FigureObject *create_arc_dilation(ObjectList *list, FigureObject *arc, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_transformed_arc, BUILD_CIRCLE_ARC_BUILT_DILATE, arc, centre, ratio);
}

// Polygons.
FigureObject *create_polygon_central_symmetry(ObjectList *list, FigureObject *polygon, FigureObject *centre) {
    return image_by_one(list, create_built_polygon, BUILD_POLYGON_BUILT_CENTRAL_SYMETRY, polygon, centre);
}
FigureObject *create_polygon_axial_symmetry(ObjectList *list, FigureObject *polygon, FigureObject *axis) {
    return image_by_one(list, create_built_polygon, BUILD_POLYGON_BUILT_AXIAL_SYMETRY, polygon, axis);
}
FigureObject *create_polygon_vector_translation(ObjectList *list, FigureObject *polygon, FigureObject *vector) {
    return image_by_one(list, create_built_polygon, BUILD_POLYGON_BUILT_TRANSLATE_BY_VECTOR, polygon, vector);
}
FigureObject *create_polygon_two_point_translation(ObjectList *list, FigureObject *polygon, FigureObject *start,
                                                   FigureObject *end) {
    return image_by_two(list, create_built_polygon, BUILD_POLYGON_BUILT_TRANSLATE_BY_TWO_POINTS, polygon, start,
                        end);
}
FigureObject *create_polygon_rotation(ObjectList *list, FigureObject *polygon, FigureObject *centre,
                                      FigureObject *angle) {
    return image_by_two(list, create_built_polygon, BUILD_POLYGON_BUILT_ROTATE, polygon, centre, angle);
}
FigureObject *create_polygon_dilation(ObjectList *list, FigureObject *polygon, FigureObject *centre,
                                      FigureObject *ratio) {
    return image_by_two(list, create_built_polygon, BUILD_POLYGON_BUILT_DILATE, polygon, centre, ratio);
}

// Loci.
FigureObject *create_locus_central_symmetry(ObjectList *list, FigureObject *locus, FigureObject *centre) {
    return image_by_one(list, create_built_locus, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY, locus, centre);
}
FigureObject *create_locus_axial_symmetry(ObjectList *list, FigureObject *locus, FigureObject *axis) {
    return image_by_one(list, create_built_locus, BUILD_LOCUS_BUILT_AXIAL_SYMETRY, locus, axis);
}
FigureObject *create_locus_vector_translation(ObjectList *list, FigureObject *locus, FigureObject *vector) {
    return image_by_one(list, create_built_locus, BUILD_LOCUS_BUILT_TRANSLATE_BY_VECTOR, locus, vector);
}
FigureObject *create_locus_two_point_translation(ObjectList *list, FigureObject *locus, FigureObject *start,
                                                FigureObject *end) {
    return image_by_two(list, create_built_locus, BUILD_LOCUS_BUILT_TRANSLATE_BY_TWO_POINTS, locus, start, end);
}
FigureObject *create_locus_rotation(ObjectList *list, FigureObject *locus, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_built_locus, BUILD_LOCUS_BUILT_ROTATE, locus, centre, angle);
}
FigureObject *create_locus_dilation(ObjectList *list, FigureObject *locus, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_built_locus, BUILD_LOCUS_BUILT_DILATE, locus, centre, ratio);
}

// Conics.
FigureObject *create_conic_central_symmetry(ObjectList *list, FigureObject *conic, FigureObject *centre) {
    return image_by_one(list, create_built_conic, BUILD_CONIC_BUILT_CENTRAL_SYMETRY, conic, centre);
}
FigureObject *create_conic_axial_symmetry(ObjectList *list, FigureObject *conic, FigureObject *axis) {
    return image_by_one(list, create_built_conic, BUILD_CONIC_BUILT_AXIAL_SYMETRY, conic, axis);
}
FigureObject *create_conic_vector_translation(ObjectList *list, FigureObject *conic, FigureObject *vector) {
    return image_by_one(list, create_built_conic, BUILD_CONIC_BUILT_TRANSLATE_BY_VECTOR, conic, vector);
}
FigureObject *create_conic_two_point_translation(ObjectList *list, FigureObject *conic, FigureObject *start,
                                                 FigureObject *end) {
    return image_by_two(list, create_built_conic, BUILD_CONIC_BUILT_TRANSLATE_BY_TWO_POINTS, conic, start, end);
}
FigureObject *create_conic_rotation(ObjectList *list, FigureObject *conic, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_built_conic, BUILD_CONIC_BUILT_ROTATE, conic, centre, angle);
}
FigureObject *create_conic_dilation(ObjectList *list, FigureObject *conic, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_built_conic, BUILD_CONIC_BUILT_DILATE, conic, centre, ratio);
}

// Images.
FigureObject *create_media_central_symmetry(ObjectList *list, FigureObject *media, FigureObject *centre) {
    return image_by_one(list, create_built_media, BUILD_MEDIA_BUILT_CENTRAL_SYMETRY, media, centre);
}
FigureObject *create_media_axial_symmetry(ObjectList *list, FigureObject *media, FigureObject *axis) {
    return image_by_one(list, create_built_media, BUILD_MEDIA_BUILT_AXIAL_SYMETRY, media, axis);
}
FigureObject *create_media_vector_translation(ObjectList *list, FigureObject *media, FigureObject *vector) {
    return image_by_one(list, create_built_media, BUILD_MEDIA_BUILT_TRANSLATE_BY_VECTOR, media, vector);
}
FigureObject *create_media_two_point_translation(ObjectList *list, FigureObject *media, FigureObject *start,
                                                 FigureObject *end) {
    return image_by_two(list, create_built_media, BUILD_MEDIA_BUILT_TRANSLATE_BY_TWO_POINTS, media, start, end);
}
FigureObject *create_media_rotation(ObjectList *list, FigureObject *media, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_built_media, BUILD_MEDIA_BUILT_ROTATE, media, centre, angle);
}
FigureObject *create_media_dilation(ObjectList *list, FigureObject *media, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_built_media, BUILD_MEDIA_BUILT_DILATE, media, centre, ratio);
}

// Traces.
FigureObject *create_trace_central_symmetry(ObjectList *list, FigureObject *trace, FigureObject *centre) {
    return image_by_one(list, create_built_trace, BUILD_TRACE_BUILT_CENTRAL_SYMETRY, trace, centre);
}
FigureObject *create_trace_axial_symmetry(ObjectList *list, FigureObject *trace, FigureObject *axis) {
    return image_by_one(list, create_built_trace, BUILD_TRACE_BUILT_AXIAL_SYMETRY, trace, axis);
}
FigureObject *create_trace_vector_translation(ObjectList *list, FigureObject *trace, FigureObject *vector) {
    return image_by_one(list, create_built_trace, BUILD_TRACE_BUILT_TRANSLATE_BY_VECTOR, trace, vector);
}
FigureObject *create_trace_two_point_translation(ObjectList *list, FigureObject *trace, FigureObject *start,
                                                 FigureObject *end) {
    return image_by_two(list, create_built_trace, BUILD_TRACE_BUILT_TRANSLATE_BY_TWO_POINTS, trace, start, end);
}
FigureObject *create_trace_rotation(ObjectList *list, FigureObject *trace, FigureObject *centre, FigureObject *angle) {
    return image_by_two(list, create_built_trace, BUILD_TRACE_BUILT_ROTATE, trace, centre, angle);
}
FigureObject *create_trace_dilation(ObjectList *list, FigureObject *trace, FigureObject *centre, FigureObject *ratio) {
    return image_by_two(list, create_built_trace, BUILD_TRACE_BUILT_DILATE, trace, centre, ratio);
}

// Angle marks.
FigureObject *create_angle_mark_central_symmetry(ObjectList *list, FigureObject *mark, FigureObject *centre) {
    return image_by_one(list, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY, mark, centre);
}
FigureObject *create_angle_mark_axial_symmetry(ObjectList *list, FigureObject *mark, FigureObject *axis) {
    return image_by_one(list, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_AXIAL_SYMETRY, mark, axis);
}
FigureObject *create_angle_mark_vector_translation(ObjectList *list, FigureObject *mark, FigureObject *vector) {
    return image_by_one(list, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_VECTOR, mark, vector);
}
FigureObject *create_angle_mark_two_point_translation(ObjectList *list, FigureObject *mark, FigureObject *start,
                                                      FigureObject *end) {
    return image_by_two(list, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_TRANSLATE_BY_TWO_POINTS, mark, start,
                        end);
}
FigureObject *create_angle_mark_rotation(ObjectList *list, FigureObject *mark, FigureObject *centre,
                                         FigureObject *angle) {
    return image_by_two(list, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_ROTATE, mark, centre, angle);
}
FigureObject *create_angle_mark_dilation(ObjectList *list, FigureObject *mark, FigureObject *centre,
                                         FigureObject *ratio) {
    return image_by_two(list, create_built_angle_mark, BUILD_ANGLEMARK_BUILT_DILATE, mark, centre, ratio);
}

// Circle sectors.
FigureObject *create_circle_sector_central_symmetry(ObjectList *list, FigureObject *sector, FigureObject *centre) {
    return image_by_one(list, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY, sector, centre);
}
FigureObject *create_circle_sector_axial_symmetry(ObjectList *list, FigureObject *sector, FigureObject *axis) {
    return image_by_one(list, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_AXIAL_SYMETRY, sector, axis);
}
FigureObject *create_circle_sector_vector_translation(ObjectList *list, FigureObject *sector, FigureObject *vector) {
    return image_by_one(list, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_VECTOR, sector, vector);
}
FigureObject *create_circle_sector_two_point_translation(ObjectList *list, FigureObject *sector, FigureObject *start,
                                                         FigureObject *end) {
    return image_by_two(list, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, sector,
                        start, end);
}
FigureObject *create_circle_sector_rotation(ObjectList *list, FigureObject *sector, FigureObject *centre,
                                            FigureObject *angle) {
    return image_by_two(list, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_ROTATE, sector, centre, angle);
}
FigureObject *create_circle_sector_dilation(ObjectList *list, FigureObject *sector, FigureObject *centre,
                                            FigureObject *ratio) {
    return image_by_two(list, create_built_circle_sector, BUILD_CIRCLESECTOR_BUILT_DILATE, sector, centre, ratio);
}
