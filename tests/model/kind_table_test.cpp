// The table of kind rows: every kind has a complete row in kind order, the
// rows agree with the families' own facts, payload copies go through the
// row, and tests can play a kind through an override row.
#include "core/geometry/angle_marks.h"
#include "core/geometry/circle_sectors.h"
#include "core/geometry/circles.h"
#include "core/geometry/conic_objects.h"
#include "core/geometry/facets.h"
#include "core/geometry/groups.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/model3_objects.h"
#include "core/geometry/nets.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/geometry/traces.h"
#include "core/geometry/vectors.h"
#include "core/model/builders.h"
#include "core/model/evaluation.h"
#include "core/model/kind_table.h"
#include "core/model/object_graph.h"
#include "core/model/object_kinds.h"
#include "core/model/object_record.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/expression_objects.h"
#include "core/objects/macro_objects.h"
#include "core/objects/media_payloads.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

TEST(KindTableTest, EveryKindHasACompleteRowInKindOrder) {
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const KindRow *row = get_kind_row(kind);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(kind, row->kind);
        ASSERT_NE(nullptr, row->key);
        EXPECT_EQ(0, strncmp(row->key, "relation_", 9));
        EXPECT_STREQ(row->key, get_object_kind_key(kind));
        EXPECT_GE(row->family, FAMILY_POINT);
        EXPECT_LE(row->family, FAMILY_MCQ);
        EXPECT_GE(row->payload_size, 0);
        EXPECT_NE(nullptr, row->evaluate);
        EXPECT_NE(nullptr, row->read_parameters);
        EXPECT_NE(nullptr, row->point_coords);
        EXPECT_NE(nullptr, row->copy_payload);
        EXPECT_NE(nullptr, row->release_payload);
        EXPECT_NE(nullptr, row->clip);
        EXPECT_NE(nullptr, row->meets_rect);
        EXPECT_NE(nullptr, row->pick_part);
        EXPECT_NE(nullptr, row->ray_pick);
        EXPECT_NE(nullptr, row->distance);
    }
    for (int outside : {0, -1, OBJECT_KIND_COUNT + 1}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(nullptr, get_kind_row(outside));
        EXPECT_EQ(0, set_kind_row_override(outside, get_kind_row(1)));
        EXPECT_EQ(0, get_builder_payload_size(outside));
    }
}

// The payload a builder allocates is the one the family module reads, and
// only point kinds answer with a position.
TEST(KindTableTest, RowsAgreeWithTheFamilies) {
    for (int kind = 1; kind <= OBJECT_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        int family_size = get_point_payload_size(kind) + get_line_payload_size(kind) + get_circle_payload_size(kind) +
                          get_polygon_payload_size(kind) +
                          get_vector_payload_size(kind) + get_anglemark_payload_size(kind) +
                          get_conic_payload_size(kind) +
                          get_locus_payload_size(kind) + get_circlesector_payload_size(kind) +
                          get_trace_payload_size(kind) + get_group_payload_size(kind) +
                          get_polyhedron_payload_size(kind) + get_round_solid_payload_size(kind) +
                          get_facet_payload_size(kind) +
                          get_net_payload_size(kind) + get_model3_payload_size(kind) +
                          get_number_payload_size(kind) + get_macro_payload_size(kind) +
                          get_expression_payload_size(kind) + get_text_payload_size(kind) +
                          get_media_payload_size(kind) + get_activity_payload_size(kind);
        EXPECT_EQ(family_size, get_kind_row(kind)->payload_size);
        EXPECT_EQ(family_size, get_builder_payload_size(kind));
        if (!is_point_kind(kind)) {
            EXPECT_EQ(point_coords_nothing, get_kind_row(kind)->point_coords);
        }
    }
    const struct {
        int kind;
        int family;
    } families[] = {
        {KIND_POINT_BUILT, FAMILY_POINT},        {KIND_LINE_EDGE_OF_POLYGON, FAMILY_LINE},
        {KIND_LINE_VECTOR_BUILT, FAMILY_VECTOR}, {KIND_CIRCLE_ARC_BUILT, FAMILY_CIRCLE},
        {KIND_POLYGON_BUILT, FAMILY_POLYGON},    {KIND_MACRO_INSTANCE_MODEL3, FAMILY_MACRO},
        {KIND_FACET_OF_NET, FAMILY_FACET},       {KIND_ANGLEMARK_BUILT, FAMILY_ANGLE_MARK},
        {KIND_CIRCLESECTOR_BUILT, FAMILY_CIRCLE_SECTOR}, {KIND_MCQ, FAMILY_MCQ},
    };
    for (const auto &k : families) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(k.family, get_kind_row(k.kind)->family);
    }
}

TEST(KindTableTest, PayloadCopyGoesThroughTheRow) {
    ObjectList *list = create_object_list();
    ASSERT_NE(nullptr, list);
    FigureObject *a = make_test_point(list, 1, 2), *b = make_test_point(list, 5, 6);
    FigureObject *segment = make_test_object(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, {a, b});
    FigureObject *other = make_test_object(list, KIND_LINE_SEGMENT_BY_TWO_POINTS, {b, a});
    FigureObject *vector = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {a, b});
    FigureObject *vector2 = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {b, a});
    FigureObject *question = make_test_object(list, KIND_MCQ), *question2 = make_test_object(list, KIND_MCQ);

    EXPECT_EQ(1, copy_object_payload(b, a));
    EXPECT_EQ(1.0, get_point_coords(b)->x);
    EXPECT_EQ(2.0, get_point_coords(b)->y);

    get_line_data(segment)->first = Point2D{7, 8};
    get_line_data(segment)->type = LINE_TYPE_SEGMENT;
    EXPECT_EQ(1, copy_object_payload(other, segment));
    EXPECT_EQ(7.0, get_line_data(other)->first.x);
    EXPECT_EQ(LINE_TYPE_SEGMENT, get_line_data(other)->type);

    EXPECT_EQ(0, copy_object_payload(segment, a));           // kinds differ
    get_vector_data(vector)->end = Point2D{3, 4};
    EXPECT_EQ(1, copy_object_payload(vector2, vector));
    EXPECT_EQ(3.0, get_vector_data(vector2)->end.x);
    EXPECT_EQ(0, copy_object_payload(question2, question));  // family not built
    EXPECT_EQ(0, copy_object_payload(nullptr, a));
    EXPECT_EQ(0, copy_object_payload(a, nullptr));
    free_object_list(&list, nullptr, nullptr);
}

int g_played_evaluations = 0;
int play_undefined(FigureObject *) {
    ++g_played_evaluations;
    return 0;
}

// An override row stands for the kind until it is removed; the table row is
// untouched.
TEST(KindTableTest, AnOverrideRowPlaysAKindUntilRemoved) {
    ObjectList *list = create_object_list();
    ASSERT_NE(nullptr, list);
    FigureObject *a = make_test_point(list, 0, 0), *b = make_test_point(list, 1, 0);
    FigureObject *vector = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {a, b});

    EXPECT_EQ(1, evaluate_object(vector));
    EXPECT_EQ(1, vector->defined);  // the vector's own evaluator

    const KindRow *table_row = get_kind_row(KIND_LINE_VECTOR_BY_TWO_POINTS);
    KindRow played = *table_row;
    played.evaluate = play_undefined;
    ASSERT_EQ(1, set_kind_row_override(KIND_LINE_VECTOR_BY_TWO_POINTS, &played));
    EXPECT_EQ(&played, get_kind_row(KIND_LINE_VECTOR_BY_TWO_POINTS));
    vector->evaluated = 0;
    g_played_evaluations = 0;
    EXPECT_EQ(1, evaluate_object(vector));
    EXPECT_EQ(0, vector->defined);
    EXPECT_EQ(1, g_played_evaluations);

    ASSERT_EQ(1, set_kind_row_override(KIND_LINE_VECTOR_BY_TWO_POINTS, nullptr));
    EXPECT_EQ(table_row, get_kind_row(KIND_LINE_VECTOR_BY_TWO_POINTS));
    vector->evaluated = 0;
    EXPECT_EQ(1, evaluate_object(vector));
    EXPECT_EQ(1, vector->defined);
    EXPECT_EQ(1, g_played_evaluations);
    free_object_list(&list, nullptr, nullptr);
}

}  // namespace
