// Transformation builders: every family under every transformation on one
// figure (parents, build code, relation key, the image, the second call, the
// operands reversed and the merge rule), the coincidences of the point
// images, undefined operands, and the sweep of reflected arcs.
#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/conic_record.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/objects/traces.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A builder takes the list, the source and its operands, and returns the image or null.
typedef FigureObject *(*OneOperandBuilder)(ObjectList *, FigureObject *, FigureObject *);
typedef FigureObject *(*TwoOperandBuilder)(ObjectList *, FigureObject *, FigureObject *, FigureObject *);

// The builders of one family, in build-code order from its central symmetry.
struct FamilyBuilders {
    // The field order is the transformation index t from 0 to 5. build(), operands(),
    // transformed() and kKeyEndings all use the same index, and the build code is the family's
    // first code plus t.
    OneOperandBuilder central, axial, by_vector;
    TwoOperandBuilder by_two_points, rotation, dilation;
};

// Each table lists one family's six builders in the same field order.
const FamilyBuilders kPointBuilders = {create_point_central_symmetry, create_point_axial_symmetry,
                                       create_point_vector_translation, create_point_two_point_translation,
                                       create_point_rotation, create_point_dilation};
const FamilyBuilders kLineBuilders = {create_line_central_symmetry, create_line_axial_symmetry,
                                      create_line_vector_translation, create_line_two_point_translation,
                                      create_line_rotation, create_line_dilation};
const FamilyBuilders kVectorBuilders = {create_vector_central_symmetry, create_vector_axial_symmetry,
                                        create_vector_vector_translation, create_vector_two_point_translation,
                                        create_vector_rotation, create_vector_dilation};
const FamilyBuilders kCircleBuilders = {create_circle_central_symmetry, create_circle_axial_symmetry,
                                        create_circle_vector_translation, create_circle_two_point_translation,
                                        create_circle_rotation, create_circle_dilation};
const FamilyBuilders kArcBuilders = {create_arc_central_symmetry, create_arc_axial_symmetry,
                                     create_arc_vector_translation, create_arc_two_point_translation,
                                     create_arc_rotation, create_arc_dilation};
const FamilyBuilders kPolygonBuilders = {create_polygon_central_symmetry, create_polygon_axial_symmetry,
                                         create_polygon_vector_translation, create_polygon_two_point_translation,
                                         create_polygon_rotation, create_polygon_dilation};
const FamilyBuilders kLocusBuilders = {create_locus_central_symmetry, create_locus_axial_symmetry,
                                       create_locus_vector_translation, create_locus_two_point_translation,
                                       create_locus_rotation, create_locus_dilation};
const FamilyBuilders kSectorBuilders = {create_circle_sector_central_symmetry, create_circle_sector_axial_symmetry,
                                        create_circle_sector_vector_translation,
                                        create_circle_sector_two_point_translation, create_circle_sector_rotation,
                                        create_circle_sector_dilation};
const FamilyBuilders kConicBuilders = {create_conic_central_symmetry, create_conic_axial_symmetry,
                                       create_conic_vector_translation, create_conic_two_point_translation,
                                       create_conic_rotation, create_conic_dilation};
const FamilyBuilders kTraceBuilders = {create_trace_central_symmetry, create_trace_axial_symmetry,
                                       create_trace_vector_translation, create_trace_two_point_translation,
                                       create_trace_rotation, create_trace_dilation};
const FamilyBuilders kAngleMarkBuilders = {create_angle_mark_central_symmetry, create_angle_mark_axial_symmetry,
                                           create_angle_mark_vector_translation,
                                           create_angle_mark_two_point_translation, create_angle_mark_rotation,
                                           create_angle_mark_dilation};

// Indexed by t, these endings form the expected relation key "relation_<family>_built_<ending>".
// They are spelled as the keys are.
const char *const kKeyEndings[6] = {"central_symetry", "axial_symetry",         "translate_by_vector",
                                    "translate_by_two_points", "rotate", "dilate"};

// A point of each family that its images carry along.
Point2D probe(FigureObject *object) {
    // Starting from NaN means a family with no recognised data fails every EXPECT_NEAR on its
    // probe.
    Point2D p = {NAN, NAN};
    if (get_point_coords(object)) return *get_point_coords(object);
    if (get_vector_data(object)) return get_vector_data(object)->start;
    if (get_line_data(object)) return get_line_data(object)->first;
    if (get_anglemark_data(object)) return get_anglemark_data(object)->vertex;
    if (get_circlesector_data(object)) return get_circlesector_data(object)->centre;
    // A locus gives its first sample only when it has samples. Otherwise the checks fall through
    // to the later families.
    if (get_locus_data(object) && get_locus_data(object)->samples)
        return {get_locus_data(object)->samples->x, get_locus_data(object)->samples->y};
    if (get_circle_data(object)) return get_circle_data(object)->centre;
    if (get_polygon_data(object) && get_polygon_data(object)->vertices) return get_polygon_data(object)->vertices[0];
    if (get_conic_data(object) && get_conic_data(object)->record) return get_conic_data(object)->record->points[0];
    const TraceData *trace = get_trace_data(object);
    // A trace gives its first stamp, read as a point.
    if (trace && trace->stamps && trace->stamps[0]) return *static_cast<Point2D *>(trace->stamps[0]);
    return p;
}

// The operands of the fixture: centre O = (0, 0), the y axis, the vector
// (0, 0) -> (0, 5), the move (0, 0) -> (2, 1), a quarter turn, the ratio -2.
Point2D transformed(int t, Point2D p) {
    // Worked for (1, 2), with t from 0 to 5: (-1, -2), (-1, 2), (1, 7), (3, 3), (-2, 1) and (-2,
    // -4).
    switch (t) {
    case 0: return {-p.x, -p.y};
    case 1: return {-p.x, p.y};
    case 2: return {p.x, p.y + 5};
    case 3: return {p.x + 2, p.y + 1};
    case 4: return {-p.y, p.x};
    default: return {-2 * p.x, -2 * p.y};
    }
}

class TransformationBuildersTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = create_object_list();
        // The centre, the axis points, the vector ends and start are all separate free points,
        // even where they share the origin.
        centre = point(0, 0);
        axis = create_line_by_two_points(list, point(0, 0), point(0, 1));
        by = create_vector_by_two_points(list, point(0, 0), point(0, 5));
        start = point(0, 0);
        end = point(2, 1);
        // The quarter turn is a number in degrees. The ratio -2 is a number of length class.
        angle = make_test_number(list, 90, UNIT_CLASS_DEGREE, NUMBER_DEFINED);
        ratio = make_test_number(list, -2, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
    }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    // Transformation t of the source; reversed swaps the two operands of the
    // moves and makes the centre the source of the dilation.
    FigureObject *build(const FamilyBuilders &f, int t, FigureObject *source, FigureObject *other = nullptr) {
        switch (t) {
        case 0: return f.central(list, source, centre);
        case 1: return f.axial(list, source, axis);
        case 2: return f.by_vector(list, source, other ? other : by);
        case 3: return other ? f.by_two_points(list, source, end, start) : f.by_two_points(list, source, start, end);
        case 4: return f.rotation(list, source, centre, angle);
        default: return f.dilation(list, source, centre, ratio);
        }
    }
    // These are the operands in the parent order the image must have after its source.
    std::vector<FigureObject *> operands(int t) {
        switch (t) {
        case 0: return {centre};
        case 1: return {axis};
        case 2: return {by};
        case 3: return {start, end};
        case 4: return {centre, angle};
        default: return {centre, ratio};
        }
    }
    ObjectList *list = nullptr;
    FigureObject *centre = nullptr, *axis = nullptr, *by = nullptr, *start = nullptr, *end = nullptr;
    FigureObject *angle = nullptr, *ratio = nullptr;
};

}  // namespace

TEST_F(TransformationBuildersTest, EveryFamilyUnderEveryTransformation) {
    FigureObject *p = point(1, 2);
    FigureObject *traced = point(3, 1);
    // The trace gets a length of two and its point is moved once before evaluation, so the trace
    // holds stamps for probe() to read.
    FigureObject *trace = create_trace(list, traced, nullptr);
    ASSERT_EQ(1, change_trace_length(trace, 2));
    Point2D at = {1, 2};
    ASSERT_EQ(1, change_point_position(traced, &at));
    ASSERT_EQ(1, evaluate_object(trace));
    FigureObject *corners[3] = {point(1, 2), point(3, 2), point(3, 4)};
    FigureObject *driver = create_point_on_object(list, create_segment(list, point(1, 2), point(3, 2)));
    // The locus is traced by the midpoint of a point gliding on the segment from (1, 2) to (3, 2)
    // and the fixed point (1, 4).
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(1, 4)), driver);
    struct Family {
        const char *word;
        const FamilyBuilders *builders;
        FigureObject *source;
        int kind;
        int first_code;
    };
    // The build code of transformation t is first_code + t, so each family's six codes must be
    // consecutive in FamilyBuilders order.
    const Family families[] = {
        {"point", &kPointBuilders, p, KIND_POINT_BUILT, BUILD_POINT_BUILT_CENTRAL_SYMETRY},
        {"line", &kLineBuilders, create_segment(list, point(1, 2), point(3, 3)), KIND_LINE_BUILT,
         BUILD_LINE_BUILT_CENTRAL_SYMETRY},
        {"vector", &kVectorBuilders, create_vector_by_two_points(list, point(1, 2), point(2, 2)),
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY},
        {"circle", &kCircleBuilders, create_circle_by_center_and_point(list, point(1, 2), point(2, 2)),
         KIND_CIRCLE_BUILT, BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY},
        {"circle_arc", &kArcBuilders, create_arc_by_three_points(list, point(2, 2), point(1, 3), point(0, 2)),
         KIND_CIRCLE_ARC_BUILT, BUILD_CIRCLE_ARC_BUILT_CENTRAL_SYMETRY},
        {"polygon", &kPolygonBuilders, create_polygon(list, corners, 3), KIND_POLYGON_BUILT,
         BUILD_POLYGON_BUILT_CENTRAL_SYMETRY},
        {"conic", &kConicBuilders,
         create_conic_by_five_points(list, point(1, 2), point(5, 2), point(3, 3), point(3, 1), point(4.5, 2.6)),
         KIND_CONIC_BUILT, BUILD_CONIC_BUILT_CENTRAL_SYMETRY},
        {"locus", &kLocusBuilders, locus, KIND_LOCUS_BUILT, BUILD_LOCUS_BUILT_CENTRAL_SYMETRY},
        {"trace", &kTraceBuilders, trace, KIND_TRACE_BUILT, BUILD_TRACE_BUILT_CENTRAL_SYMETRY},
        {"anglemark", &kAngleMarkBuilders, create_angle_mark(list, point(2, 2), point(1, 2), point(1, 3)),
         KIND_ANGLEMARK_BUILT, BUILD_ANGLEMARK_BUILT_CENTRAL_SYMETRY},
        {"circlesector", &kSectorBuilders,
         create_circle_sector_by_two_points(list, create_circle_by_center_and_point(list, point(1, 2), point(3, 2)),
                                            point(3, 2), point(1, 4)),
         KIND_CIRCLESECTOR_BUILT, BUILD_CIRCLESECTOR_BUILT_CENTRAL_SYMETRY},
    };
    for (const Family &f : families) {
        ASSERT_NE(nullptr, f.source) << f.word;
        ASSERT_EQ(1, is_object_defined(f.source)) << f.word;
        Point2D source_probe = probe(f.source);
        // The arc through (2, 2), (1, 3) and (0, 2) has centre (1, 2), and that centre is compared
        // instead of the probe.
        if (!strcmp(f.word, "circle_arc")) source_probe = get_circle_data(f.source)->centre;
        for (int t = 0; t < 6; ++t) {
            SCOPED_TRACE(std::string(f.word) + " " + kKeyEndings[t]);
            // The count is taken before building, so each new image must add exactly one object.
            int count = list->count;
            FigureObject *image = build(*f.builders, t, f.source);
            ASSERT_NE(nullptr, image);
            EXPECT_EQ(count + 1, list->count);
            EXPECT_EQ(f.kind, image->kind);
            EXPECT_EQ(f.first_code + t, get_object_build_code(image));
            std::vector<FigureObject *> expected_parents = {f.source};
            for (FigureObject *o : operands(t)) expected_parents.push_back(o);
            // The parents are the source first, then the operands in operands(t) order.
            ASSERT_EQ((int)expected_parents.size(), image->parent_count);
            for (int i = 0; i < image->parent_count; ++i) EXPECT_EQ(expected_parents[i], image->parents[i]);
            char *key = get_relation_key(image);
            // A null key is compared as an empty string, so the failure message still shows the
            // expected key.
            EXPECT_EQ(std::string("relation_") + f.word + "_built_" + kKeyEndings[t], key ? key : "");
            release_core_text(key);

            ASSERT_EQ(1, is_object_defined(image));
            Point2D want = transformed(t, source_probe);
            Point2D got = !strcmp(f.word, "circle_arc") ? get_circle_data(image)->centre : probe(image);
            // strcmp is non-zero for every family except the conic, which gets the looser checks
            // below.
            if (strcmp(f.word, "conic")) {
                EXPECT_NEAR(want.x, got.x, 1e-9);
                EXPECT_NEAR(want.y, got.y, 1e-9);
            } else {
                // The image may order its defining points otherwise: its
                // centre is the source's moved, and it passes through each
                // of the source's points moved.
                const ConicRecord *source_conic = get_conic_data(f.source)->record;
                const ConicRecord *image_conic = get_conic_data(image)->record;
                ASSERT_NE(nullptr, image_conic);
                Point2D centre = transformed(t, source_conic->centre);
                EXPECT_NEAR(centre.x, image_conic->centre.x, 1e-9);
                EXPECT_NEAR(centre.y, image_conic->centre.y, 1e-9);
                // Dividing by the summed coefficient sizes makes the zero test independent of how
                // the conic's equation is scaled. The assertion keeps that division away from
                // zero.
                const double scale = fabs(image_conic->a) + fabs(image_conic->b) + fabs(image_conic->c) +
                                     fabs(image_conic->f) + fabs(image_conic->g) + fabs(image_conic->h);
                ASSERT_GT(scale, 0);
                for (const Point2D &defining : source_conic->points) {
                    const Point2D moved = transformed(t, defining);
                    const HomPoint2D u = {moved.x, moved.y, 1};
                    // Starting the value at 1 makes the check fail if the call leaves it
                    // unwritten.
                    double value = 1;
                    // The moved point is in homogeneous form with weight 1. The form of the point
                    // with itself is zero only when the point lies on the image conic.
                    ASSERT_EQ(1, conic_bilinear_form(image_conic, &u, &u, &value));
                    EXPECT_NEAR(0, value / scale, 1e-9) << moved.x << ", " << moved.y;
                }
            }

            // Built again: the same object, the list unchanged.
            EXPECT_EQ(image, build(*f.builders, t, f.source));
            EXPECT_EQ(count + 1, list->count);
            // A duplicate with the same parents merges with it.
            FigureObject *twin = create_figure_object(
                list, f.kind, sizeof(FigureObject) + get_builder_payload_size(f.kind), image->parent_count,
                image->parents);
            ASSERT_NE(nullptr, twin);
            if (f.kind == KIND_POINT_BUILT) store_point_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_LINE_BUILT) store_line_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_LINE_VECTOR_BUILT) store_vector_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_CIRCLE_BUILT || f.kind == KIND_CIRCLE_ARC_BUILT)
                store_circle_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_POLYGON_BUILT) store_polygon_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_CONIC_BUILT) store_conic_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_TRACE_BUILT) store_trace_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_LOCUS_BUILT) store_locus_build_code(twin, f.first_code + t);
            else if (f.kind == KIND_CIRCLESECTOR_BUILT) store_circlesector_build_code(twin, f.first_code + t);
            else store_anglemark_build_code(twin, f.first_code + t);
            // The twin is compared with the image and then deleted, which is why the count checks
            // below still count only the image.
            EXPECT_EQ(1, are_objects_equivalent(image, twin));
            delete_object_cascade(list, &twin, nullptr, nullptr);

            // The move the other way round is another image, and the merge
            // rule agrees.
            if (t == 3) {
                // Passing by here only flags the swap. The image is moved from (2, 1) to (0, 0),
                // which is a move by (-2, -1).
                FigureObject *back = build(*f.builders, t, f.source, by);
                ASSERT_NE(nullptr, back);
                EXPECT_NE(image, back);
                // The list now holds the image and its reverse, two objects more than before the
                // first build.
                EXPECT_EQ(count + 2, list->count);
                EXPECT_EQ(0, are_objects_equivalent(image, back));
                // This build code compares its operands in order, which agrees with the two moves
                // not merging.
                EXPECT_EQ(1, build_code_compares_in_order(f.first_code + t));
            }
        }
    }
}

// Swapping the source and an operand of the same family gives a second, distinct object, and
// neither one merges with the other.
TEST_F(TransformationBuildersTest, SourceAndOperandOfOneFamilyKeepTheirPlaces) {
    FigureObject *u = create_vector_by_two_points(list, point(0, 0), point(1, 0));
    FigureObject *v = create_vector_by_two_points(list, point(0, 0), point(0, 1));
    FigureObject *p = point(1, 2), *o = point(3, 0);
    FigureObject *k = make_test_number(list, 2, UNIT_CLASS_LENGTH_TIME, NUMBER_DEFINED);
    struct Case {
        const char *name;
        std::function<FigureObject *()> one, other;
        int code;
    };
    const Case cases[] = {
        {"vector u moved by v, v moved by u", [&] { return create_vector_vector_translation(list, u, v); },
         [&] { return create_vector_vector_translation(list, v, u); }, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR},
        {"the carrier of u moved by v, of v by u", [&] { return create_line_vector_translation(list, u, v); },
         [&] { return create_line_vector_translation(list, v, u); }, BUILD_LINE_BUILT_TRANSLATE_BY_VECTOR},
        {"P about O, O about P", [&] { return create_point_dilation(list, p, o, k); },
         [&] { return create_point_dilation(list, o, p, k); }, BUILD_POINT_BUILT_DILATE},
        {"P about O, O about P, half turns", [&] { return create_point_central_symmetry(list, p, o); },
         [&] { return create_point_central_symmetry(list, o, p); }, BUILD_POINT_BUILT_CENTRAL_SYMETRY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *one = c.one();
        // The count is taken after the first build, so building the swapped case must add exactly
        // one object.
        int count = list->count;
        FigureObject *other = c.other();
        ASSERT_NE(nullptr, one);
        ASSERT_NE(nullptr, other);
        EXPECT_NE(one, other);
        EXPECT_EQ(count + 1, list->count);
        EXPECT_EQ(0, are_objects_equivalent(one, other));
        EXPECT_EQ(1, build_code_compares_in_order(c.code));
        // Repeating the first build returns the object it made before.
        EXPECT_EQ(one, c.one());
    }
    Point2D at;
    // With P = (1, 2), O = (3, 0) and k = 2, the result is (1, 2) + 2 (2, -2) = (5, -2).
    ASSERT_EQ(1, query_point_position(create_point_dilation(list, o, p, k), &at));
    EXPECT_NEAR(5, at.x, 1e-12);   // O about P: P + 2 (O - P)
    EXPECT_NEAR(-2, at.y, 1e-12);
}

TEST_F(TransformationBuildersTest, PointCoincidences) {
    FigureObject *a = point(1, 1), *b = point(4, 3), *q = point(5, 5), *o = point(0, 0);
    FigureObject *segment = create_segment(list, a, b);
    FigureObject *on = create_point_on_object(list, segment);
    FigureObject *ab = create_vector_by_two_points(list, a, b);
    FigureObject *angle = make_test_number(list, 30, UNIT_CLASS_DEGREE, NUMBER_DEFINED);
    struct Case {
        const char *name;
        std::function<FigureObject *()> build;
        FigureObject *expected;  // none: a new object; the list grows by one
        int fails;
    };
    // A by AB is B because (1, 1) + (3, 2) = (4, 3). Q moved from A to A stays at (5, 5) as a new
    // object. Rotation, dilation and half turn about the source itself return null.
    const Case cases[] = {
        {"an end point of the axis is its own image",
         [&] { return create_point_axial_symmetry(list, a, segment); }, a, 0},
        {"a point on the axis is its own image", [&] { return create_point_axial_symmetry(list, on, segment); }, on, 0},
        {"A by the vector AB is B", [&] { return create_point_vector_translation(list, a, ab); }, b, 0},
        {"A from A to B is B", [&] { return create_point_two_point_translation(list, a, a, b); }, b, 0},
        {"a move by the null vector", [&] { return create_point_two_point_translation(list, q, a, a); }, nullptr, 0},
        {"rotation about itself", [&] { return create_point_rotation(list, a, a, angle); }, nullptr, 1},
        {"dilation about itself", [&] { return create_point_dilation(list, a, a, angle); }, nullptr, 1},
        {"half turn about itself", [&] { return create_point_central_symmetry(list, a, a); }, nullptr, 1},
        {"a number as the centre", [&] { return create_point_rotation(list, a, angle, angle); }, nullptr, 1},
        {"no list", [&] { return create_point_central_symmetry(nullptr, a, o); }, nullptr, 1},
        {"no operand", [&] { return create_point_axial_symmetry(list, a, nullptr); }, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int count = list->count;
        FigureObject *got = c.build();
        // A failing build must return null and leave the list unchanged. A coincidence must return
        // the existing object, also without growth.
        if (c.fails) {
            EXPECT_EQ(nullptr, got);
            EXPECT_EQ(count, list->count);
        } else if (c.expected) {
            EXPECT_EQ(c.expected, got);
            EXPECT_EQ(count, list->count);
        } else {
            ASSERT_NE(nullptr, got);
            EXPECT_EQ(count + 1, list->count);
            Point2D at;
            ASSERT_EQ(1, query_point_position(got, &at));
            // The only new-object case is Q moved by the null vector, so its x stays 5.
            EXPECT_EQ(5, at.x);
        }
    }
    // A vector by two points without its two parents cannot stand.
    FigureObject *broken = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {a});
    EXPECT_EQ(nullptr, create_point_vector_translation(list, a, broken));
    // An image already built wins over the coincidence.
    FigureObject *earlier = make_test_object(list, KIND_POINT_BUILT, {a, segment});
    ASSERT_EQ(1, store_point_build_code(earlier, BUILD_POINT_BUILT_AXIAL_SYMETRY));
    EXPECT_EQ(earlier, create_point_axial_symmetry(list, a, segment));
}

TEST_F(TransformationBuildersTest, UndefinedOperandsAndReflectedArcs) {
    FigureObject *corners[3] = {point(1, 0), point(2, 0), point(2, 1)};
    FigureObject *polygon = create_polygon(list, corners, 3);
    // An indeterminate angle still lets the rotated polygon be built, but the image stays
    // undefined until the number becomes defined.
    FigureObject *unknown = make_test_number(list, 90, UNIT_CLASS_DEGREE, NUMBER_INDETERMINATE);
    int count = list->count;
    FigureObject *image = create_polygon_rotation(list, polygon, centre, unknown);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(count + 1, list->count);
    EXPECT_EQ(0, is_object_defined(image));
    NumberValue defined = {90, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    ASSERT_EQ(1, change_number_record(unknown, &defined));
    EXPECT_EQ(1, is_object_defined(image));
    // Vertex (1, 0) turned a quarter turn about the origin lands at (0, 1).
    EXPECT_NEAR(1, get_polygon_data(image)->vertices[0].y, 1e-12);

    // A point rotated by an undefined angle is created all the same.
    FigureObject *infinite = make_test_number(list, 0, UNIT_CLASS_DEGREE, NUMBER_INFINITE);
    // A rotation by an infinite number is still created, and the image is undefined.
    FigureObject *turned = create_point_rotation(list, point(1, 0), centre, infinite);
    ASSERT_NE(nullptr, turned);
    EXPECT_EQ(0, is_object_defined(turned));

    // Reflections reverse an arc's sweep; half turns and moves keep it.
    FigureObject *arc = create_arc_by_three_points(list, point(2, 0), point(1, 1), point(0, 0));
    ASSERT_EQ(1, is_object_defined(arc));
    double sweep = get_arc_data(arc)->sweep;
    struct Case {
        const char *name;
        FigureObject *image;
        double sign;
    };
    // Every image is built while the table is filled, before any check runs. Dilation by -2 is a
    // half turn with scaling, so it keeps the sweep, while the axial symmetry reverses it.
    const Case cases[] = {
        {"axial symmetry", create_arc_axial_symmetry(list, arc, axis), -1},
        {"central symmetry", create_arc_central_symmetry(list, arc, centre), 1},
        {"rotation", create_arc_rotation(list, arc, centre, angle), 1},
        {"dilation by -2", create_arc_dilation(list, arc, centre, ratio), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.image);
        ASSERT_EQ(1, is_object_defined(c.image));
        EXPECT_NEAR(c.sign * sweep, get_arc_data(c.image)->sweep, 1e-9);
    }
    // An arc builder refuses a circle; a circle builder takes an arc.
    FigureObject *circle = create_circle_by_center_and_point(list, point(0, 0), point(1, 0));
    // A whole circle is refused as the source of an arc builder, and the arc is accepted by the
    // circle builder.
    EXPECT_EQ(nullptr, create_arc_central_symmetry(list, circle, centre));
    EXPECT_NE(nullptr, create_circle_central_symmetry(list, arc, centre));
}
