// Vectors: evaluation per kind and build code, the null vector, the parent
// checks and the builders' search, drawing and distance, and the
// straight-object operations that take a vector through its carrier.
#include "core/geometry/vectors.h"

#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/render/object_drawing.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/render/figure_renderer.h"
#include "core/objects/number_objects.h"

#include "support/figure_list_fixture.h"
#include "support/object_fixtures.h"
#include "support/trace_drawing.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// The shapes the drawing was handed in phase 1.
std::vector<DrawShape> g_drawn;

class VectorsTest : public FigureListTest {
protected:
    // Takes the parents as a braced list so each case can name them inline; the temporary vector's
    // array is passed as pointer and count and is only valid until the call returns.
    FigureObject *built(int code, std::vector<FigureObject *> parents) {
        return create_built_vector(list, code, parents.data(), (int)parents.size());
    }
    // Checks each coordinate on its own against an absolute tolerance of 1e-12, so a point off by
    // 1e-12 in either axis fails.
    static void expect_point(Point2D expected, Point2D actual) {
        EXPECT_NEAR(expected.x, actual.x, 1e-12);
        EXPECT_NEAR(expected.y, actual.y, 1e-12);
    }
};

// Each case builds one vector, then checks its kind, its build code (0 for kinds that are not
// built), its two points, and that its carrier is a segment running from start to end.
TEST_F(VectorsTest, KindsByBuildCode) {
    FigureObject *a = point(1, 0), *b = point(3, 1), *o = point(0, 0), *m = point(0, 5);
    FigureObject *x_axis = create_line_by_two_points(list, o, point(1, 0));
    FigureObject *v = create_vector_by_two_points(list, a, b);                       // (2, 1)
    FigureObject *w = create_vector_by_two_points(list, o, point(0, 2));             // (0, 2)
    ASSERT_NE(nullptr, v);
    ASSERT_NE(nullptr, w);
    // build is a lambda so each construction runs inside the loop, under the case's SCOPED_TRACE,
    // and a null result is reported against the case's name.
    struct Case {
        const char *name;
        std::function<FigureObject *()> build;
        int kind, code;
        Point2D start, end;
    };
    // Worked values for v = (1,0)->(3,1): a sum at m = (0,5) adds v + w = (2,3), so it ends at
    // (2,8); v + v = (4,2) ends at (4,7). Reflecting in the x axis negates y. Reflecting in w's
    // carrier, the line x = 0, negates x. Translating by o->(1,1) adds (1,1). A half turn about a
    // fixes the start and sends (3,1) to (-1,-1). A quarter turn about o maps (x,y) to (-y,x).
    // Dilation by -2 about o doubles and negates both points.
    const Case cases[] = {
        {"two points", [&] { return v; }, KIND_LINE_VECTOR_BY_TWO_POINTS, 0, {1, 0}, {3, 1}},
        {"sum at a point", [&] { return create_vector_sum(list, m, v, w); },
         KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, {0, 5}, {2, 8}},
        {"sum of a vector with itself", [&] { return create_vector_sum(list, m, v, v); },
         KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, {0, 5}, {4, 7}},
        {"central symmetry", [&] { return built(BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, {v, o}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, {-1, 0}, {-3, -1}},
        {"axial symmetry", [&] { return built(BUILD_VECTOR_BUILT_AXIAL_SYMETRY, {v, x_axis}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, {1, 0}, {3, -1}},
        {"axial symmetry in a vector", [&] { return built(BUILD_VECTOR_BUILT_AXIAL_SYMETRY, {v, w}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, {-1, 0}, {-3, 1}},
        {"translation by a vector", [&] { return built(BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, {v, w}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, {1, 2}, {3, 3}},
        {"translation by two points",
         [&] { return built(BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, {v, o, point(1, 1)}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, {2, 1}, {4, 2}},
        {"half turn about its start reverses it",
         [&] { return built(BUILD_VECTOR_BUILT_ROTATE, {v, a, number(180, UNIT_CLASS_DEGREE)}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_ROTATE, {1, 0}, {-1, -1}},
        {"quarter turn in radians",
         [&] { return built(BUILD_VECTOR_BUILT_ROTATE, {v, o, number(1.5707963267948966, UNIT_CLASS_RADIAN)}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_ROTATE, {0, 1}, {-1, 3}},
        {"dilation", [&] { return built(BUILD_VECTOR_BUILT_DILATE, {v, o, number(-2)}); },
         KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_DILATE, {-2, 0}, {-6, -2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The vector is built here rather than in the table, so a builder that returns null fails
        // the case under its own trace.
        FigureObject *vector = c.build();
        ASSERT_NE(nullptr, vector);
        EXPECT_EQ(c.kind, get_object_kind(vector));
        EXPECT_EQ(c.code, get_object_build_code(vector));
        Point2D start, end;
        ASSERT_EQ(1, query_vector_points(vector, &start, &end));
        expect_point(c.start, start);
        expect_point(c.end, end);
        // The carrier is the segment start -> end.
        const LineData *carrier = get_line_data(vector);
        // get_line_data on a vector gives the carrier line record that straight-object code reads.
        ASSERT_NE(nullptr, carrier);
        EXPECT_EQ(LINE_TYPE_SEGMENT, carrier->type);
        // The test expects the carrier's smart field to be 0 for every kind of vector.
        EXPECT_EQ(0, carrier->smart);
        expect_point(c.start, carrier->first);
        expect_point(c.end, carrier->second);
    }
}

// A transformation that fails (an undefined angle) leaves the vector
// undefined with its last points; moving a parent recomputes it.
TEST_F(VectorsTest, UndefinedOperandsAndMovedParents) {
    FigureObject *a = point(1, 0), *b = point(3, 1), *o = point(0, 0);
    FigureObject *angle = number(90, UNIT_CLASS_DEGREE);
    FigureObject *v = create_vector_by_two_points(list, a, b);
    FigureObject *turned = built(BUILD_VECTOR_BUILT_ROTATE, {v, o, angle});
    // Before the change, the quarter turn of (1,0)->(3,1) about o is defined at (0,1)->(-1,3).
    ASSERT_EQ(1, is_object_defined(turned));
    // The value stays 90; only the state NUMBER_INDETERMINATE changes, so it is the state and not
    // the number that leaves the rotation undefined.
    NumberValue undefined = {90, NUMBER_INDETERMINATE, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    ASSERT_EQ(1, change_number_record(angle, &undefined));
    EXPECT_EQ(0, is_object_defined(turned));
    // The undefined vector's stored record still holds the last computed points.
    expect_point({0, 1}, get_vector_data(turned)->start);
    expect_point({-1, 3}, get_vector_data(turned)->end);

    // Moving b recomputes v, whose end becomes (1,4), but turned stays undefined because its angle
    // is still indeterminate.
    move(b, 1, 4);
    Point2D start, end;
    ASSERT_EQ(1, query_vector_points(v, &start, &end));
    expect_point({1, 4}, end);
    // For an undefined vector the query returns 0 and writes zeros to its outputs, unlike the
    // stored record, which kept (0,1).
    EXPECT_EQ(0, query_vector_points(turned, &start, &end));
    expect_point({0, 0}, start);  // cleared on failure
}

TEST_F(VectorsTest, NullVectorIsDefinedDrawnAsItsStartAndMeasuredFromIt) {
    // Two distinct point objects at the same place. check_vector_parents refuses one point object
    // given twice, but not this.
    FigureObject *a = point(2, 2), *b = point(2, 2);
    FigureObject *null_vector = create_vector_by_two_points(list, a, b);
    ASSERT_EQ(1, is_object_defined(null_vector));
    Box2D view = {0, 0, 10, 10}, away = {5, 5, 6, 6};
    DrawShape shape;
    clear_draw_shape(&shape);
    // A null vector clips to a single point, its start, when the box contains it.
    ASSERT_EQ(1, clip_vector_to_rect(null_vector, &view, &shape));
    ASSERT_EQ(1, shape.count);
    expect_point({2, 2}, shape.points[0]);
    // The failed clip leaves the shape empty even though it held one point from the call before.
    EXPECT_EQ(0, clip_vector_to_rect(null_vector, &away, &shape));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(1, object_meets_rect(null_vector, &view));
    EXPECT_EQ(0, object_meets_rect(null_vector, &away));
    double d = -1;
    Point2D from = {5, 6};
    // Distance from (5,6) to the start (2,2) is sqrt(3² + 4²) = 5.
    ASSERT_EQ(1, compute_object_distance(&from, null_vector, &d));
    EXPECT_DOUBLE_EQ(5, d);
    // Its end point is the start; a sum with it is the other vector.
    FigureObject *v = create_vector_by_two_points(list, point(0, 0), point(1, 1));
    Point2D start, end;
    // Adding the null vector changes nothing: (4,4) + (1,1) ends at (5,5).
    ASSERT_EQ(1, query_vector_points(create_vector_sum(list, point(4, 4), null_vector, v), &start, &end));
    expect_point({5, 5}, end);
}

TEST_F(VectorsTest, ShaftClipAndDistance) {
    // A horizontal shaft at y = 1 of length 8, so parameter t along it is at x = -2 + 8t. Boxes
    // are given as {xmin, ymin, xmax, ymax}.
    FigureObject *v = create_vector_by_two_points(list, point(-2, 1), point(6, 1));
    ASSERT_EQ(1, is_object_defined(v));
    struct ClipCase {
        const char *name;
        Box2D box;
        int visible, count;
        double first, last;   // parameters along start -> end
    };
    // Box x from 0 to 2 gives t from 2/8 = 0.25 to 4/8 = 0.5. Box x from -3 to 0 holds the start,
    // so t runs from 0 to 0.25. x from 7 to 9 lies past the end at x = 6. y from 2 to 4 misses y =
    // 1.
    const ClipCase clips[] = {
        {"whole shaft", {-5, -5, 10, 10}, 1, 2, 0, 1},
        {"cut by both sides", {0, 0, 2, 2}, 1, 2, 0.25, 0.5},
        {"start inside only", {-3, 0, 0, 2}, 1, 2, 0, 0.25},
        {"beyond the end", {7, 0, 9, 2}, 0, 0, 0, 0},
        {"beside the shaft", {0, 2, 2, 4}, 0, 0, 0, 0},
    };
    for (const ClipCase &c : clips) {
        SCOPED_TRACE(c.name);
        DrawShape shape;
        clear_draw_shape(&shape);
        EXPECT_EQ(c.visible, clip_vector_to_rect(v, &c.box, &shape));
        // With a null shape the clip still reports whether the shaft is visible.
        EXPECT_EQ(c.visible, clip_vector_to_rect(v, &c.box, nullptr));
        ASSERT_EQ(c.count, shape.count);
        if (c.count == 2) {
            EXPECT_NEAR(c.first, shape.params[0], 1e-12);
            EXPECT_NEAR(c.last, shape.params[1], 1e-12);
            EXPECT_NEAR(-2 + 8 * c.first, shape.points[0].x, 1e-12);
        }
    }
    struct DistanceCase {
        Point2D from;
        double distance;
    };
    // (2,4) is 3 above the shaft. (-5,5) is nearest the start (-2,1), at offset (3,4), so 5.
    // (9,-3) is nearest the end (6,1), also 5. (0,1) lies on the shaft.
    const DistanceCase distances[] = {{{2, 4}, 3}, {{-5, 5}, 5}, {{9, -3}, 5}, {{0, 1}, 0}};
    for (const DistanceCase &c : distances) {
        double d = -1;
        ASSERT_EQ(1, compute_vector_distance(v, &c.from, &d));
        EXPECT_DOUBLE_EQ(c.distance, d) << c.from.x << ", " << c.from.y;
    }
    double d = -1;
    // A point is not a vector: the call returns 0 and sets d to 0, overwriting the -1.
    EXPECT_EQ(0, compute_vector_distance(point(0, 0), &distances[0].from, &d));
    EXPECT_EQ(0, d);
}

TEST_F(VectorsTest, ParentChecks) {
    FigureObject *a = point(0, 0), *b = point(1, 0), *c = point(0, 1);
    FigureObject *v = create_vector_by_two_points(list, a, b);
    FigureObject *w = create_vector_by_two_points(list, a, c);
    FigureObject *segment = create_segment(list, a, c), *k = number(2);
    struct Case {
        const char *name;
        int kind, code;
        std::vector<FigureObject *> parents;
        int accepted;
    };
    // The same point twice is refused for a two-point vector, yet (v, a, a) is accepted as a
    // two-point translation. One vector twice is accepted in a sum and as its own translation, but
    // refused as its own axis. A line build code under the vector-built kind, and any other kind,
    // are refused.
    const Case cases[] = {
        {"two points", KIND_LINE_VECTOR_BY_TWO_POINTS, 0, {a, b}, 1},
        {"the same point twice", KIND_LINE_VECTOR_BY_TWO_POINTS, 0, {a, a}, 0},
        {"a vector for a point", KIND_LINE_VECTOR_BY_TWO_POINTS, 0, {a, v}, 0},
        {"sum of two vectors", KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, {c, v, w}, 1},
        {"sum of one vector twice", KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, {c, v, v}, 1},
        {"sum with a segment", KIND_LINE_VECTOR_BY_POINT_AND_TWO_VECTORS, 0, {c, v, segment}, 0},
        {"central symmetry", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, {v, c}, 1},
        {"a segment as source", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, {segment, c}, 0},
        {"axis another vector", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, {v, w}, 1},
        {"axis itself", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, {v, v}, 0},
        {"translation by itself", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, {v, v}, 1},
        {"translation by a segment", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_VECTOR, {v, segment}, 0},
        {"two-point translation", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS, {v, a, a}, 1},
        {"two-point translation, one point", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_TRANSLATE_BY_TWO_POINTS,
         {v, a}, 0},
        {"rotation", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_ROTATE, {v, a, k}, 1},
        {"dilation with a point for ratio", KIND_LINE_VECTOR_BUILT, BUILD_VECTOR_BUILT_DILATE, {v, a, b}, 0},
        {"a line build code", KIND_LINE_VECTOR_BUILT, BUILD_LINE_BUILT_DILATE, {v, a, k}, 0},
        {"another kind", KIND_LINE_SEGMENT_BY_TWO_POINTS, 0, {a, b}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, check_vector_parents(c.parents.data(), (int)c.parents.size(), c.kind, c.code));
    }
    // A null entry, a null array and a zero count are each refused.
    FigureObject *two[2] = {a, nullptr};
    EXPECT_EQ(0, check_vector_parents(two, 2, KIND_LINE_VECTOR_BY_TWO_POINTS, 0));
    EXPECT_EQ(0, check_vector_parents(nullptr, 2, KIND_LINE_VECTOR_BY_TWO_POINTS, 0));
    EXPECT_EQ(0, check_vector_parents(two, 0, KIND_LINE_VECTOR_BY_TWO_POINTS, 0));
}

// Builders reuse an equivalent vector: two points in order, a sum as a set,
// an axial image in order; a refused construction adds nothing.
TEST_F(VectorsTest, BuildersSearchForEquivalents) {
    FigureObject *a = point(0, 0), *b = point(1, 0), *c = point(0, 1), *o = point(3, 3);
    FigureObject *ab = create_vector_by_two_points(list, a, b);
    FigureObject *ac = create_vector_by_two_points(list, a, c);
    ASSERT_NE(nullptr, ab);
    // The list size before a repeated build, to show the builder reused the object rather than
    // adding one.
    int count = list->count;
    EXPECT_EQ(ab, create_vector_by_two_points(list, a, b));
    EXPECT_EQ(count, list->count);
    // The reversed order a -> b is a different vector, so the search does not match it.
    FigureObject *ba = create_vector_by_two_points(list, b, a);
    EXPECT_NE(ab, ba);
    EXPECT_EQ(nullptr, create_vector_by_two_points(list, a, a));
    // A null list yields null.
    EXPECT_EQ(nullptr, create_vector_by_two_points(nullptr, a, b));

    FigureObject *sum = create_vector_sum(list, o, ab, ac);
    count = list->count;
    // A sum matches its vectors in either order, but v + v is not v + w.
    EXPECT_EQ(sum, create_vector_sum(list, o, ac, ab));
    EXPECT_EQ(count, list->count);
    EXPECT_NE(sum, create_vector_sum(list, o, ab, ab));
    // A point in a vector's place is refused.
    EXPECT_EQ(nullptr, create_vector_sum(list, o, ab, a));

    FigureObject *ab_in_ac[2] = {ab, ac}, *ac_in_ab[2] = {ac, ab};
    FigureObject *image = create_built_vector(list, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, ab_in_ac, 2);
    EXPECT_EQ(image, create_built_vector(list, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, ab_in_ac, 2));
    // For an axial image the order matters: ab reflected in ac is not ac reflected in ab.
    EXPECT_NE(image, create_built_vector(list, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, ac_in_ab, 2));
    FigureObject *about_o[2] = {ab, o}, *itself[2] = {ab, ab};
    FigureObject *mirrored = create_built_vector(list, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, about_o, 2);
    EXPECT_EQ(mirrored, create_built_vector(list, BUILD_VECTOR_BUILT_CENTRAL_SYMETRY, about_o, 2));
    // Counted after the last successful build, so the two refusals below must add nothing.
    count = list->count;
    EXPECT_EQ(nullptr, create_built_vector(list, BUILD_VECTOR_BUILT_AXIAL_SYMETRY, itself, 2));
    EXPECT_EQ(nullptr, create_built_vector(list, BUILD_LINE_BUILT_ROTATE, about_o, 2));
    EXPECT_EQ(count, list->count);
}

// Through its carrier a vector is a segment for every straight-object
// operation: points on it, its ends, perpendiculars, measurement transfer and
// part picks.
TEST_F(VectorsTest, StraightOperationsTakeTheCarrier) {
    FigureObject *a = point(1, 1), *b = point(5, 4);
    FigureObject *v = create_vector_by_two_points(list, a, b);
    // v is (4,3), so twice v from the origin ends at (8,6) with length 10.
    FigureObject *sum = create_vector_sum(list, point(0, 0), v, v);   // (0, 0) -> (8, 6)
    ASSERT_EQ(1, is_line_object(v));
    ASSERT_EQ(1, is_segment_object(sum));

    // A point on the vector stays on the shaft, ends included.
    FigureObject *on = create_point_on_object(list, v);
    ASSERT_NE(nullptr, on);
    Point2D at;
    Point2D targets[] = {{3, 5}, {-4, -4}, {20, 4}};
    // Targets are projected onto the shaft and clamped. (3,5) gives t = ((2,4)·(4,3))/25 = 0.8, at
    // (4.2,3.4). (-4,-4) gives t < 0, so the start (1,1). (20,4) gives t = 3.4 > 1, so the end
    // (5,4).
    Point2D expected[] = {{4.2, 3.4}, {1, 1}, {5, 4}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, change_point_position(on, &targets[i]));
        ASSERT_EQ(1, query_point_position(on, &at));
        EXPECT_NEAR(expected[i].x, at.x, 1e-12);
        EXPECT_NEAR(expected[i].y, at.y, 1e-12);
    }

    // Ends: the defining points of a vector by two points, new points of a sum.
    EXPECT_EQ(a, create_line_endpoint(list, v, 0));
    EXPECT_EQ(b, create_line_endpoint(list, v, 1));
    // A sum has no defining end point, so a new vertex point of kind KIND_POINT_VERTEX_OF_LINE is
    // made at (8,6).
    FigureObject *sum_end = create_line_endpoint(list, sum, 1);
    ASSERT_EQ(KIND_POINT_VERTEX_OF_LINE, get_object_kind(sum_end));
    ASSERT_EQ(1, query_point_position(sum_end, &at));
    expect_point({8, 6}, at);

    // The perpendicular to a vector through a point.
    FigureObject *perpendicular = create_perpendicular_line(list, v, point(0, 0));
    Point2D p, q;
    ASSERT_EQ(1, query_line_points(perpendicular, &p, &q));
    // The perpendicular's direction has zero dot product with v's direction (4,3).
    EXPECT_NEAR(0, (q.x - p.x) * 4 + (q.y - p.y) * 3, 1e-12);

    // A length laid off along the vector from its start.
    FigureObject *transfer = create_measurement_transfer_point(list, number(10), sum);
    ASSERT_NE(nullptr, transfer);
    ASSERT_EQ(1, query_point_position(transfer, &at));
    expect_point({8, 6}, at);

    // Part picks: start, end, shaft.
    struct Pick {
        Box2D box;
        int code, index;
    };
    // Boxes of half-width 0.1 around the start (1,1), the end (5,4) and the midpoint (3,2.5), and
    // one around (3,3.5). That last point is 0.8 from the shaft's line, so nothing is hit.
    const Pick picks[] = {{{0.9, 0.9, 1.1, 1.1}, PART_LINE_END, 0},
                          {{4.9, 3.9, 5.1, 4.1}, PART_LINE_END, 1},
                          {{2.9, 2.4, 3.1, 2.6}, PART_LINE_BODY, 0},
                          {{2.9, 3.4, 3.1, 3.6}, PART_NONE, 0}};
    for (const Pick &pick : picks) {
        PickPart part;
        clear_pick_part(&part);
        // The pick returns 1 only when some part is hit; a miss leaves the code PART_NONE and the
        // index 0.
        EXPECT_EQ(pick.code != PART_NONE ? 1 : 0, pick_object_part(&pick.box, &part, v));
        EXPECT_EQ(pick.code, part.code);
        EXPECT_EQ(pick.index, part.index);
    }
}

// A trace of vectors draws each stamp through a template vector.
TEST_F(VectorsTest, TraceStampsDrawEachShaft) {
    FigureObject *v = create_vector_by_two_points(list, point(1, 1), point(3, 1));
    FigureObject *w = create_vector_by_two_points(list, point(-2, 0), point(-2, 2));
    ASSERT_EQ(1, is_object_defined(v));
    ASSERT_EQ(1, is_object_defined(w));
    // The stamps are copies of each vector's record, so drawing reads the copies and not the live
    // objects.
    VectorData stamps[2];
    ASSERT_EQ(1, copy_vector_data(get_vector_data(v), &stamps[0]));
    ASSERT_EQ(1, copy_vector_data(get_vector_data(w), &stamps[1]));
    // The slot order fixes the drawing order, so g_drawn[0] is v's shaft and g_drawn[1] is w's.
    void *slots[2] = {&stamps[0], &stamps[1]};
    FigureObject *trace = make_test_object(list, KIND_TRACE);
    // The template is an object of the two-point vector kind with a payload the size of
    // VectorData, through which each stamp is drawn.
    FigureObject *templ = make_test_object(list, KIND_LINE_VECTOR_BY_TWO_POINTS, {}, sizeof(VectorData));
    TraceRing ring = {TRACED_VECTOR, 2, slots, 0, templ};
    Box2D view = {-5, -5, 5, 5};
    int drawn = draw_trace_ring_recorded(trace, &ring, &view, &g_drawn);
    ASSERT_EQ(1, drawn);
    // One recorded shape per stamp, each clipped to its two shaft ends inside the view.
    ASSERT_EQ(2u, g_drawn.size());
    EXPECT_EQ(2, g_drawn[0].count);
    expect_point({1, 1}, g_drawn[0].points[0]);
    expect_point({3, 1}, g_drawn[0].points[1]);
    expect_point({-2, 2}, g_drawn[1].points[1]);
}

TEST_F(VectorsTest, CopyIsTheWholeRecord) {
    FigureObject *v = create_vector_by_two_points(list, point(1, 2), point(3, 4));
    ASSERT_EQ(1, is_object_defined(v));
    BuiltVectorData target;
    // Set before the copy to show that copying into the vector member leaves the surrounding
    // build_code alone.
    target.build_code = BUILD_VECTOR_BUILT_DILATE;
    ASSERT_EQ(1, copy_vector_data(get_vector_data(v), &target.vector));
    expect_point({3, 4}, target.vector.end);
    // The copy includes the embedded carrier, not only the start and end.
    expect_point({3, 4}, target.vector.carrier.second);
    EXPECT_EQ(LINE_TYPE_SEGMENT, target.vector.carrier.type);
    EXPECT_EQ(BUILD_VECTOR_BUILT_DILATE, target.build_code);
    // A null source or a null destination makes the copy return 0.
    EXPECT_EQ(0, copy_vector_data(nullptr, &target.vector));
    EXPECT_EQ(0, copy_vector_data(get_vector_data(v), nullptr));
}

}  // namespace
