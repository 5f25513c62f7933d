// Builders of points, lines and circles: the object count tells whether a
// builder created its object, equivalent constructions are reused, the
// coincidences that return a parent, and refused arguments.
#include "core/model/builders.h"

#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include "support/builder_calls.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <functional>
#include <vector>

namespace {

// Fixture giving each test a fresh list with four free points a(0,0), b(4,0), c(0,3), d(5,5), a
// free number of value 2 and figures built from them. TearDown frees the list with every object in
// it, so no test sees another's objects.
class BuildersTest : public ::testing::Test {
protected:
    // Objects are created in dependency order: each parent already sits in the list before any
    // object that names it, as create_figure_object and the builders take the parent pointers
    // directly.
    void SetUp() override {
        list = create_object_list();
        a = create_free_point(list, 0, 0);
        b = create_free_point(list, 4, 0);
        c = create_free_point(list, 0, 3);
        d = create_free_point(list, 5, 5);
        // The free number goes through the generic record constructor, sized for the header plus
        // its payload and with no parents. Its value is stored in a separate step.
        n = create_figure_object(list, KIND_NUMBER_FREE, sizeof(FigureObject) + sizeof(FreeNumberData), 0, nullptr);
        // The number is defined with value 2. The trailing fields are left at zero.
        NumberValue v = {2, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
        store_free_number_value(n, &v);
        // The segment, line and ray all run from a to b. The circle is centred at a through b, so
        // its radius is 4.
        segment_ab = create_segment(list, a, b);
        line_ab = create_line_by_two_points(list, a, b);
        ray_ab = create_ray_by_two_points(list, a, b);
        circle = create_circle_by_center_and_point(list, a, b);
        // The arc passes through b, c and d. The tests below expect its endpoint 1 to be d.
        arc = create_arc_by_three_points(list, b, c, d);
        FigureObject *vertices[3] = {a, b, c};
        // Polygons are not built yet: a polygon record without payload.
        polygon = create_figure_object(list, KIND_POLYGON_BY_N_POINTS, sizeof(FigureObject) + 128, 3, vertices);
        // Two independent points on the circle serve as the sector's boundary points.
        on_circle_1 = create_point_on_object(list, circle);
        on_circle_2 = create_point_on_object(list, circle);
        FigureObject *sector_parents[3] = {circle, on_circle_1, on_circle_2};
        // The tests expect sector vertex 1 to be the circle's centre a and vertex 2 to be
        // on_circle_2.
        sector = create_figure_object(list, KIND_CIRCLESECTOR_BY_A_CIRCLE_AND_TWO_POINTS, sizeof(FigureObject) + 128,
                                      3, sector_parents);
        FigureObject *image_parents[3] = {arc, a, c};
        // A built arc with parents arc, a and c. Its ends are not among its parents, so the arc
        // endpoint builder has to make new points for it.
        moved_arc = create_figure_object(list, KIND_CIRCLE_ARC_BUILT,
                                         sizeof(FigureObject) + get_circle_payload_size(KIND_CIRCLE_ARC_BUILT), 3,
                                         image_parents);
        // The build code tells this record's readers which construction it stands for: a
        // translation of its first parent given by its two point parents.
        store_circle_build_code(moved_arc, BUILD_CIRCLE_ARC_BUILT_TRANSLATE_BY_TWO_POINTS);
        // The perpendicular to line_ab through c is a built line with no endpoint among its
        // parents.
        perpendicular = create_perpendicular_line(list, line_ab, c);
    }
    // No release callback is passed, so freeing runs without a handler.
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }

    ObjectList *list = nullptr;
    // The pointers are owned by the list and stay valid until TearDown.
    FigureObject *a, *b, *c, *d, *n, *segment_ab, *line_ab, *ray_ab, *circle, *arc, *polygon, *on_circle_1,
        *on_circle_2, *sector, *moved_arc, *perpendicular;
};

// Each row pairs a builder call with the BuilderExpectation that expect_builder_calls checks
// against the list's object count.
TEST_F(BuildersTest, ObjectCountTellsWhetherEachBuilderCreatedItsObject) {
    // The lambdas capture this copy, and the fixture members through this, by reference. The
    // builders therefore always see the current fixture objects.
    ObjectList *l = list;
    struct Case {
        const char *name;
        // A std::function lets the helper call the same builder more than once.
        std::function<FigureObject *()> builder;
        BuilderExpectation expectation;
    } cases[] = {
        {"free point", [&] { return create_free_point(l, 1, 2); }, ALWAYS_NEW},
        {"point on a line", [&] { return create_point_on_object(l, line_ab); }, ALWAYS_NEW},
        {"point in a circle", [&] { return create_point_in_region(l, circle); }, ALWAYS_NEW},
        {"point in an arc", [&] { return create_point_in_region(l, arc); }, REFUSED},
        {"point on a number", [&] { return create_point_on_object(l, n); }, REFUSED},
        {"midpoint", [&] { return create_midpoint(l, a, b); }, NEW_THEN_REUSED},
        {"midpoint of a point and itself", [&] { return create_midpoint(l, a, a); }, REFUSED},
        {"segment midpoint", [&] { return create_segment_midpoint(l, segment_ab); }, NEW_THEN_REUSED},
        {"midpoint of a line", [&] { return create_segment_midpoint(l, line_ab); }, REFUSED},
        {"point from one number twice", [&] { return create_point_from_numbers(l, n, n); }, NEW_THEN_REUSED},
        {"transfer along a ray", [&] { return create_measurement_transfer_point(l, n, ray_ab); }, NEW_THEN_REUSED},
        {"transfer along a circle", [&] { return create_measurement_transfer_point(l, n, circle); }, NEW_THEN_REUSED},
        {"transfer along a segment", [&] { return create_measurement_transfer_point(l, n, segment_ab); }, REFUSED},
        {"transfer along a line", [&] { return create_measurement_transfer_point(l, n, line_ab); }, REFUSED},
        {"end of a segment", [&] { return create_line_endpoint(l, segment_ab, 1); }, EXISTING},
        {"end 2 of a segment", [&] { return create_line_endpoint(l, segment_ab, 2); }, REFUSED},
        {"end of a built line", [&] { return create_line_endpoint(l, perpendicular, 1); }, NEW_THEN_REUSED},
        {"first end of an arc", [&] { return create_arc_endpoint(l, arc, 0); }, EXISTING},
        {"end of a moved arc", [&] { return create_arc_endpoint(l, moved_arc, 1); }, NEW_THEN_REUSED},
        {"end of a circle", [&] { return create_arc_endpoint(l, circle, 0); }, REFUSED},
        {"sector centre", [&] { return create_circle_sector_vertex(l, sector, 1); }, EXISTING},
        {"sector first point", [&] { return create_circle_sector_vertex(l, sector, 0); }, EXISTING},
        {"sector vertex 3", [&] { return create_circle_sector_vertex(l, sector, 3); }, REFUSED},
        {"polygon vertex", [&] { return create_polygon_vertex(l, polygon, 1); }, EXISTING},
        {"polygon vertex beyond the polygon", [&] { return create_polygon_vertex(l, polygon, 7); }, NEW_THEN_REUSED},
        {"line by point and direction", [&] { return create_line_by_point_and_direction(l, d); }, ALWAYS_NEW},
        {"ray by point and direction", [&] { return create_ray_by_point_and_direction(l, d); }, ALWAYS_NEW},
        {"line", [&] { return create_line_by_two_points(l, c, d); }, NEW_THEN_REUSED},
        {"ray", [&] { return create_ray_by_two_points(l, c, d); }, NEW_THEN_REUSED},
        {"segment", [&] { return create_segment(l, c, d); }, NEW_THEN_REUSED},
        {"segment of a point and itself", [&] { return create_segment(l, c, c); }, REFUSED},
        {"polygon edge", [&] { return create_polygon_edge(l, polygon, 1); }, NEW_THEN_REUSED},
        {"polygon edge already drawn as a segment", [&] { return create_polygon_edge(l, polygon, 0); }, EXISTING},
        {"edge of a circle", [&] { return create_polygon_edge(l, circle, 0); }, REFUSED},
        {"perpendicular", [&] { return create_perpendicular_line(l, line_ab, d); }, NEW_THEN_REUSED},
        {"perpendicular to a point", [&] { return create_perpendicular_line(l, c, d); }, REFUSED},
        {"parallel", [&] { return create_parallel_line(l, segment_ab, d); }, NEW_THEN_REUSED},
        {"parallel through a point on the line", [&] { return create_parallel_line(l, line_ab, b); }, EXISTING},
        {"perpendicular bisector", [&] { return create_perpendicular_bisector(l, c, d); }, NEW_THEN_REUSED},
        {"segment bisector", [&] { return create_segment_perpendicular_bisector(l, segment_ab); }, NEW_THEN_REUSED},
        {"angle bisector", [&] { return create_angle_bisector(l, b, a, c); }, NEW_THEN_REUSED},
        {"built line worker", [&] {
             // The parents of a dilated line are a line, a point and a number, given to the
             // generic worker with their count.
             FigureObject *parents[3] = {line_ab, a, n};
             return create_built_line(l, BUILD_LINE_BUILT_DILATE, parents, 3);
         }, NEW_THEN_REUSED},
        {"circle by centre and radius", [&] { return create_circle_by_center_and_radius(l, d); }, ALWAYS_NEW},
        {"circle by centre and point", [&] { return create_circle_by_center_and_point(l, c, d); }, NEW_THEN_REUSED},
        {"circle centred on its point", [&] { return create_circle_by_center_and_point(l, c, c); }, REFUSED},
        {"circle through three points", [&] { return create_circle_by_three_points(l, a, b, d); }, NEW_THEN_REUSED},
        {"arc through three points", [&] { return create_arc_by_three_points(l, a, b, d); }, NEW_THEN_REUSED},
        {"arc through a repeated point", [&] { return create_arc_by_three_points(l, a, b, a); }, REFUSED},
        {"compass by two points", [&] { return create_compass_circle_by_two_points(l, a, b, d); }, NEW_THEN_REUSED},
        {"compass by segment", [&] { return create_compass_circle_by_segment(l, segment_ab, d); }, NEW_THEN_REUSED},
        {"compass by line", [&] { return create_compass_circle_by_segment(l, line_ab, d); }, REFUSED},
        {"compass by circle", [&] { return create_compass_circle_by_circle(l, circle, d); }, NEW_THEN_REUSED},
        {"compass by number", [&] { return create_compass_circle_by_number(l, n, d); }, NEW_THEN_REUSED},
        {"built circle worker", [&] {
             // A central symmetry takes the circle and the point d as its two parents.
             FigureObject *parents[2] = {circle, d};
             return create_built_circle(l, BUILD_CIRCLE_BUILT_CENTRAL_SYMETRY, parents, 2);
         }, NEW_THEN_REUSED},
    };
    // All rows share one list, so an object made by one row is still there for the rows after it.
    for (const Case &k : cases) {
        // On a failure, the message carries the row's name.
        SCOPED_TRACE(k.name);
        expect_builder_calls(list, k.builder, k.expectation);
    }
    // Nothing without a list or with a missing parent.
    EXPECT_EQ(nullptr, create_midpoint(nullptr, a, b));
    // A null parent refuses the build just as a null list does.
    EXPECT_EQ(nullptr, create_segment(list, a, nullptr));
    EXPECT_EQ(nullptr, create_free_point(nullptr, 0, 0));
    // A null parent array is refused even with a non-zero count.
    EXPECT_EQ(nullptr, create_built_line(list, BUILD_LINE_BUILT_PERPENDICULAR_OF_A_LINE_BY_A_POINT, nullptr, 2));
}

// Midpoint, segment and line ignore the order of their two points. Rays, angle bisectors and
// circles by centre and point do not.
TEST_F(BuildersTest, EquivalentConstructionsInEitherOrder) {
    int count = list->count;
    // The midpoint of b and a is new; asking for a and b afterwards must return that same object.
    FigureObject *middle = create_midpoint(list, b, a);
    ASSERT_EQ(count + 1, list->count);
    EXPECT_EQ(BUILD_POINT_BUILT_MIDDLE_OF_TWO_POINTS, get_object_build_code(middle));
    EXPECT_EQ(middle, create_midpoint(list, a, b));
    // The segment and line made from a to b in SetUp are found again with the points swapped, and
    // nothing is added.
    EXPECT_EQ(segment_ab, create_segment(list, b, a));
    EXPECT_EQ(line_ab, create_line_by_two_points(list, b, a));
    // Only the midpoint was added so far.
    EXPECT_EQ(count + 1, list->count);
    // Two rays from either end are two different rays.
    FigureObject *back = create_ray_by_two_points(list, b, a);
    // The ray from b through a is a different ray from ray_ab, so it is a new object.
    EXPECT_NE(ray_ab, back);
    EXPECT_EQ(count + 2, list->count);
    // The angle bisector and the circle by centre and point keep their order.
    FigureObject *bisector = create_angle_bisector(list, b, a, c);
    // Swapping the outer points of the angle makes another bisector.
    EXPECT_NE(bisector, create_angle_bisector(list, c, a, b));
    // A circle centred at b through a is not the fixture's circle centred at a through b.
    EXPECT_NE(circle, create_circle_by_center_and_point(list, b, a));
    // Five objects were added: the midpoint, the reversed ray, both bisectors and the circle
    // centred at b.
    EXPECT_EQ(count + 5, list->count);
}

// When an endpoint or vertex is one of the defining points, the builder hands back that point
// instead of making one.
TEST_F(BuildersTest, EndpointsStandForTheDefiningPoints) {
    // Segment ends are indexed 0 and 1. In the table test, index 2 is refused.
    EXPECT_EQ(b, create_line_endpoint(list, segment_ab, 1));
    // End 0 of a ray is its origin a.
    EXPECT_EQ(a, create_line_endpoint(list, ray_ab, 0));
    EXPECT_EQ(d, create_arc_endpoint(list, arc, 1));
    // Vertex 2 of the sector is its second point on the circle. Vertex 1 is the circle's centre,
    // which is not itself a sector parent.
    EXPECT_EQ(on_circle_2, create_circle_sector_vertex(list, sector, 2));
    EXPECT_EQ(a, create_circle_sector_vertex(list, sector, 1));  // the circle's centre
    // Vertex 2 of the polygon is its third parent, c.
    EXPECT_EQ(c, create_polygon_vertex(list, polygon, 2));
    // An edge has no defining points of its own: a vertex point is made once.
    FigureObject *edge = create_polygon_edge(list, polygon, 2);
    // Edge 2 is a new segment-type object of the polygon-edge kind.
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(KIND_LINE_EDGE_OF_POLYGON, edge->kind);
    EXPECT_EQ(1, is_segment_object(edge));
    // The count is taken after the edge exists, so only endpoint points are counted below.
    int count = list->count;
    // The edge's only parent is the polygon, so end 0 is a new vertex-of-line point.
    FigureObject *end = create_line_endpoint(list, edge, 0);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(KIND_POINT_VERTEX_OF_LINE, end->kind);
    // Asking for the same end again reuses the point made above.
    EXPECT_EQ(end, create_line_endpoint(list, edge, 0));
    EXPECT_NE(end, create_line_endpoint(list, edge, 1));
    // Exactly two points were made: ends 0 and 1.
    EXPECT_EQ(count + 2, list->count);
}

TEST_F(BuildersTest, ParallelThroughAPointOnTheLineIsTheLine) {
    // This point lies on line_ab by construction, so a parallel through it is the line itself.
    FigureObject *on = create_point_on_object(list, line_ab);
    EXPECT_EQ(line_ab, create_parallel_line(list, line_ab, on));
    // The same holds for a defining point of the line.
    EXPECT_EQ(line_ab, create_parallel_line(list, line_ab, a));
    FigureObject *parents[2] = {line_ab, on};
    // The generic worker makes the same check as create_parallel_line and returns line_ab.
    EXPECT_EQ(line_ab, create_built_line(list, BUILD_LINE_BUILT_PARALLEL_OF_A_LINE_BY_A_POINT, parents, 2));
    // Through another point it is a new smart line, evaluated at once.
    FigureObject *parallel = create_parallel_line(list, line_ab, d);
    // A parallel through d, which is off the line, is built and evaluated at once, comes out
    // defined and is marked a smart line.
    ASSERT_NE(nullptr, parallel);
    EXPECT_EQ(1, parallel->evaluated);
    EXPECT_EQ(1, parallel->defined);
    EXPECT_EQ(1, is_smartline(parallel));
}

TEST_F(BuildersTest, BisectorOfCoincidentPointsStaysUndefined) {
    // The twin sits at a's position (0,0) but is a distinct object, so the builder cannot refuse
    // it as a repeated argument.
    FigureObject *twin = create_free_point(list, 0, 0);
    int count = list->count;
    FigureObject *bisector = create_perpendicular_bisector(list, a, twin);
    ASSERT_NE(nullptr, bisector);
    // The bisector is still built as one new object, even though its points coincide.
    EXPECT_EQ(count + 1, list->count);
    EXPECT_EQ(1, bisector->evaluated);
    // It has been evaluated but stays undefined while the two points coincide.
    EXPECT_EQ(0, bisector->defined);
    // It still records the full-line type.
    EXPECT_EQ(LINE_TYPE_LINE, get_line_data(bisector)->type);
    // Moving the twin away defines it.
    Point2D away = {2, 0};
    // change_point_position returns 1 when the move is taken.
    ASSERT_EQ(1, change_point_position(twin, &away));
    // Asking whether the bisector is defined brings it up to date with the moved twin.
    ASSERT_EQ(1, is_object_defined(bisector));
    // The bisector of (0,0) and (2,0) is the vertical line x = 1, so any point it stores has x
    // equal to 1.
    EXPECT_DOUBLE_EQ(1, get_line_data(bisector)->first.x);
}

// The polygon has three vertices, so valid indices are 0 to 2. Each value tried lies outside that
// range, up to both ends of int.
TEST_F(BuildersTest, PolygonPartsWithIndicesOutsideThePolygonLoadUndefined) {
    // Indices read from a file are untrusted: the objects are made with their
    // stored index and stay undefined.
    for (int index : {-1, 3, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        int count = list->count;
        // The edge and vertex are made even when the index is out of range.
        FigureObject *edge = create_polygon_edge(list, polygon, index);
        FigureObject *vertex = create_polygon_vertex(list, polygon, index);
        ASSERT_NE(nullptr, edge);
        ASSERT_NE(nullptr, vertex);
        // Both are new objects; neither is handed back as an existing point.
        EXPECT_EQ(count + 2, list->count);
        int stored = 0;
        // The getter returns 1 and writes the index unchanged, even for INT_MIN and INT_MAX.
        ASSERT_EQ(1, get_polygon_edge_index(&stored, edge));
        EXPECT_EQ(index, stored);
        ASSERT_EQ(1, get_polygon_vertex_index(&stored, vertex));
        EXPECT_EQ(index, stored);
        // An index outside the polygon leaves the edge and vertex undefined.
        EXPECT_EQ(0, is_object_defined(edge));
        EXPECT_EQ(0, is_object_defined(vertex));
        // Reuse goes by the stored index, so asking again gives the same objects.
        EXPECT_EQ(edge, create_polygon_edge(list, polygon, index));
        EXPECT_EQ(vertex, create_polygon_vertex(list, polygon, index));
    }
    // A regular polygon's vertex count bounds its edges the same way.
    FigureObject *regular_parents[2] = {d, c};
    // A regular polygon record with parents d and c. Going by its kind, d is the centre and c a
    // point of it.
    FigureObject *regular = create_figure_object(list, KIND_POLYGON_REGULAR_BY_CENTER_AND_POINT,
                                                 sizeof(FigureObject) + 128, 2, regular_parents);
    // Vertex 0 is its defining point c.
    EXPECT_EQ(c, create_polygon_vertex(list, regular, 0));
    // An edge at INT_MAX is built but stays undefined.
    FigureObject *edge = create_polygon_edge(list, regular, INT_MAX);
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(0, is_object_defined(edge));
}

TEST_F(BuildersTest, NewLinesAndRaysAreSmartSegmentsAreNot) {
    // Lines and rays from the two-point builders are smart lines; segments are not.
    EXPECT_EQ(1, is_smartline(line_ab));
    EXPECT_EQ(1, is_smartline(ray_ab));
    EXPECT_EQ(0, is_smartline(segment_ab));
    EXPECT_EQ(LINE_TYPE_RAY, get_line_data(ray_ab)->type);
    EXPECT_EQ(LINE_TYPE_SEGMENT, get_line_data(segment_ab)->type);
    FigureObject *bisector = create_segment_perpendicular_bisector(list, segment_ab);
    // The bisector of a segment is a smart line even though its parent is a segment.
    EXPECT_EQ(1, is_smartline(bisector));
    FigureObject *parents[2] = {segment_ab, c};
    // The central symmetry of a segment keeps the segment type and is not a smart line.
    FigureObject *mirrored = create_built_line(list, BUILD_LINE_BUILT_CENTRAL_SYMETRY, parents, 2);
    EXPECT_EQ(LINE_TYPE_SEGMENT, get_line_data(mirrored)->type);
    EXPECT_EQ(0, is_smartline(mirrored));
}

}  // namespace
