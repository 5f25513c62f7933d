// Macro records: which instance kind stands for each family of final object,
// the output index an instance stores, and what a macro without its private
// construction refuses.
#include "core/objects/traces.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/kind_rows.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/macro_objects.h"
#include "core/graph/object_lists.h"

#include <gtest/gtest.h>

namespace {

// Fixture: each test gets a fresh object list in SetUp, and TearDown frees it. Every object a test
// creates is made in that list, so the tests free none of them one by one.
class MacroObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    ObjectList *list = nullptr;
};

TEST_F(MacroObjectsTest, InstanceKindOfEachFamily) {
    // The three free points a, b and c are reused below: together they are the triangle behind
    // base and the polygon case, and they are also the ends of segments, rays, arcs and the angle
    // mark.
    FigureObject *a = create_free_point(list, 0, 0), *b = create_free_point(list, 1, 0);
    FigureObject *c = create_free_point(list, 0, 1);
    FigureObject *triangle[3] = {a, b, c};
    // The point on segment a–c and the midpoint of that point and b are the traced and driving
    // objects the locus case is built from.
    FigureObject *on = create_point_on_object(list, create_segment(list, a, c));
    FigureObject *traced = create_midpoint(list, on, b);
    // The sector takes the circle centred at a through b, cut by b and c.
    FigureObject *sector = create_circle_sector_by_two_points(list, create_circle_by_center_and_point(list, a, b), b, c);
    FigureObject *height = create_free_number(list, 2);
    FigureObject *base = create_polygon(list, triangle, 3);
    FigureObject *circle = create_circle_by_center_and_point(list, c, b);
    // The regular polyhedron built on a and b is named cube here. It is both a case itself and the
    // parent of the facet case.
    FigureObject *cube = create_regular_polyhedron(list, a, b, 4);
    // Two traces of different points. Both are needed for the ring-size check after the loop.
    FigureObject *trace = create_trace(list, a, nullptr);
    FigureObject *shorter = create_trace(list, b, nullptr);
    // Shorter's ring is resized to 3, so at the first check after the loop the two traces hold
    // rings of different sizes and must not match.
    ASSERT_EQ(1, resize_trace_ring(shorter, 3));
    // One row per family: a name for SCOPED_TRACE, the final object, and the expected instance
    // kind. Kind 0 marks the container and group, which have no instance kind.
    struct Case {
        const char *name;
        FigureObject *final_object;
        int kind;
    } cases[] = {
        {"point", a, KIND_MACRO_INSTANCE_POINT},
        {"segment", create_segment(list, a, b), KIND_MACRO_INSTANCE_LINE},
        {"ray", create_ray_by_two_points(list, a, b), KIND_MACRO_INSTANCE_LINE},
        {"vector", create_vector_by_two_points(list, a, b), KIND_MACRO_INSTANCE_VECTOR},
        {"circle", create_circle_by_center_and_point(list, a, b), KIND_MACRO_INSTANCE_CIRCLE},
        {"arc", create_arc_by_three_points(list, a, b, c), KIND_MACRO_INSTANCE_CIRCLE_ARC},
        {"number", create_free_number(list, 2), KIND_MACRO_INSTANCE_NUMBER},
        {"slider", create_slider(list), KIND_MACRO_INSTANCE_NUMBER},
        {"polygon", create_polygon(list, triangle, 3), KIND_MACRO_INSTANCE_POLYGON},
        {"text", create_free_text(list), KIND_MACRO_INSTANCE_TEXT},
        {"image", create_free_media(list), KIND_MACRO_INSTANCE_MEDIA},
        {"angle mark", create_angle_mark(list, b, a, c), KIND_MACRO_INSTANCE_ANGLE_MARK},
        {"expression", create_expression(list, "y"), KIND_EXPRESSION},
        {"locus", create_locus(list, traced, on), KIND_MACRO_INSTANCE_LOCUS},
        {"trace", trace, KIND_MACRO_INSTANCE_TRACE},
        {"prism", create_prism(list, base, height), KIND_MACRO_INSTANCE_PRISM},
        {"pyramid", create_pyramid(list, base, height), KIND_MACRO_INSTANCE_PYRAMID},
        {"cube", cube, KIND_MACRO_INSTANCE_POLYHEDRON},
        {"cylinder", create_cylinder(list, circle, height), KIND_MACRO_INSTANCE_CYLINDER},
        {"cone", create_cone(list, circle, height), KIND_MACRO_INSTANCE_CONE},
        {"sphere", create_sphere(list, c, height), KIND_MACRO_INSTANCE_SPHERE},
        {"net", create_net(list), KIND_MACRO_INSTANCE_NET},
        {"facet", create_polyhedron_facet(list, cube, 0), KIND_MACRO_INSTANCE_FACET},
        {"3D model", create_free_model3(list), KIND_MACRO_INSTANCE_MODEL3},
        {"circle sector", sector, KIND_MACRO_INSTANCE_CIRCLE_SECTOR},
        {"container", create_container(list), 0},
        {"group", create_group(list), 0},
    };
    // For each case, the test classifies with no candidate, checks the record size, then matches
    // against a same-family and a foreign candidate.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(nullptr, k.final_object);
        // Kind and size start at -1 and 1, so the test sees that a call with no match still writes
        // kind 0 and size 0.
        int kind = -1;
        size_t size = 1;
        // A null candidate only classifies. The call returns true exactly for the rows whose
        // expected kind is nonzero.
        EXPECT_EQ(k.kind != 0, match_macro_instance_kind(&kind, k.final_object, nullptr, &size));
        EXPECT_EQ(k.kind, kind);
        if (!k.kind) {
            EXPECT_EQ(0u, size);
            continue;
        }
        // The instance record is its kind row's payload; an expression stands for itself.
        if (is_macro_instance_kind(kind)) {
            // The record size is the FigureObject header plus the payload size of the kind row, so
            // a caller can allocate the instance from it.
            EXPECT_EQ(sizeof(FigureObject) + (size_t)get_kind_row(kind)->payload_size, size);
        }
        // A candidate of the same family matches, one of another does not.
        EXPECT_EQ(1, match_macro_instance_kind(&kind, k.final_object, k.final_object, &size));
        // Point a stands for another family for every row except the point row itself. That row is
        // paired with the segment from cases[1] instead.
        FigureObject *other = k.final_object == a ? cases[1].final_object : a;
        EXPECT_EQ(0, match_macro_instance_kind(&kind, k.final_object, other, &size));
    }
    // Traces stand for each other only with rings of one size.
    int kind = 0;
    size_t size = 0;
    // Same family, but ring sizes differ (3 against trace's own), so there is no match.
    EXPECT_EQ(0, match_macro_instance_kind(&kind, trace, shorter, &size));
    // Once shorter's ring matches trace's size, the same call succeeds.
    ASSERT_EQ(1, resize_trace_ring(shorter, get_trace_data(trace)->ring_size));
    EXPECT_EQ(1, match_macro_instance_kind(&kind, trace, shorter, &size));
}

TEST_F(MacroObjectsTest, OutputIndexAndMacrosWithoutTheirConstruction) {
    // One input and the two ids given for the second list. The macro reports 1 input below, and
    // output indices 0 and 1 are accepted, 2 is not.
    const int ids[2] = {1, 2};
    // Reading a macro's text is not built: the macro stays undefined.
    FigureObject *macro = create_macro_from_definition(list, "k00", 1, ids, 2, ids);
    // Only the definition text is read, so the macro is returned undefined and has no initial
    // object.
    ASSERT_NE(nullptr, macro);
    EXPECT_EQ(0, macro->defined);
    EXPECT_EQ(nullptr, get_macro_initial_object(macro, 0));
    FigureObject *a = create_free_point(list, 0, 0);
    FigureObject *parents[2] = {macro, a};
    // A parent list led by an undefined macro fails the check, and the instance is then refused
    // outright.
    EXPECT_EQ(0, check_macro_instance_parents(parents, 2));
    EXPECT_EQ(nullptr, create_macro_instance(list, 2, parents, 0));
    int count = 0;
    // The input count comes from the definition itself, so it is readable even while the macro is
    // undefined. Point a is not a macro and yields 0.
    EXPECT_EQ(1, read_macro_input_count(macro, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(0, read_macro_input_count(a, &count));

    // The output index is stored when the macro has that many finals.
    FigureObject *instance = create_figure_object(list, KIND_MACRO_INSTANCE_POINT,
                                                  sizeof(FigureObject) + get_macro_payload_size(KIND_MACRO_INSTANCE_POINT),
                                                  2, parents);
    // The instance is built by hand with the macro as its first parent. Indices 0 and 1 fit its
    // two finals. 2 is one past them and -1 is negative, so both are refused.
    struct Case {
        int index;
        int stored;
    } cases[] = {{1, 1}, {0, 1}, {2, 0}, {-1, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.index);
        EXPECT_EQ(k.stored, store_macro_instance_output(instance, k.index));
    }
    // The last accepted store was index 0. The later refusals of 2 and -1 do not overwrite it, so
    // 0 is read back.
    int output = -1;
    EXPECT_EQ(1, read_macro_instance_output(instance, &output));
    EXPECT_EQ(0, output);
    // A read on a non-instance returns 0 and writes -1 into output, replacing the 0 left by the
    // previous read.
    EXPECT_EQ(0, read_macro_instance_output(a, &output));
    EXPECT_EQ(-1, output);
    EXPECT_EQ(nullptr, get_macro_instance_output(a));
    // Orphan's only parent is point a, with no macro above it, so no output index can be stored on
    // it.
    FigureObject *orphan = create_figure_object(list, KIND_MACRO_INSTANCE_POINT,
                                                sizeof(FigureObject) + get_macro_payload_size(KIND_MACRO_INSTANCE_POINT),
                                                1, &a);
    EXPECT_EQ(0, store_macro_instance_output(orphan, 0));
}

}  // namespace
