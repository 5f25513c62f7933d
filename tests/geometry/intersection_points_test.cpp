// Intersection points: the maximum table, the numbering of each pair family,
// the strict filters, the choice of the index with and without a click, the
// reuse of points that already stand at a crossing, and points that follow
// their crossing while the figure moves.
#include "core/geometry/conic_objects.h"
#include "core/geometry/conic_record.h"
#include "core/geometry/intersection_points.h"
#include "core/geometry/lines.h"
#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/geometry/polygons.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"
#include "support/played_numbers.h"

#include <gtest/gtest.h>
#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <math.h>
#include <vector>

namespace {

class IntersectionPointsTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override {
        stop_playing_numbers();
        free_object_list(&list, nullptr, nullptr);
    }
    // A point of kind 4 of the pair with the given index, built by hand so
    // that every index can be read.
    FigureObject *crossing_number(FigureObject *a, FigureObject *b, int index) {
        FigureObject *parents[2] = {a, b};
        FigureObject *p = create_figure_object(list, KIND_POINT_INTERS, sizeof(FigureObject) + sizeof(IntersectionPointData),
                                               2, parents);
        store_intersection_index(p, index);
        return p;
    }
    FigureObject *point(double x, double y) { return create_free_point(list, x, y); }
    FigureObject *segment(double x1, double y1, double x2, double y2) {
        return create_segment(list, point(x1, y1), point(x2, y2));
    }
    FigureObject *line(double x1, double y1, double x2, double y2) {
        return create_line_by_two_points(list, point(x1, y1), point(x2, y2));
    }
    FigureObject *circle(double cx, double cy, double r) {
        return create_circle_by_center_and_point(list, point(cx, cy), point(cx + r, cy));
    }
    FigureObject *polygon(std::vector<Point2D> vertices) {
        std::vector<FigureObject *> points;
        for (const Point2D &v : vertices) points.push_back(point(v.x, v.y));
        return create_polygon(list, points.data(), (int)points.size());
    }
    FigureObject *cross(FigureObject *a, FigureObject *b, double x, double y) {
        Point2D click = {x, y};
        return create_intersection_point(list, a, b, &click);
    }
    static int index_of(FigureObject *p) {
        int index = -2;
        read_intersection_index(p, &index);
        return index;
    }
    static void move(FigureObject *p, double x, double y) {
        Point2D at = {x, y};
        ASSERT_EQ(1, change_point_position(p, &at));
    }
    // The position of a defined point, or a far-off marker for an undefined one.
    static Point2D at(FigureObject *p) {
        Point2D position = {1e9, 1e9};
        query_point_position(p, &position);
        return position;
    }
    ObjectList *list = nullptr;
};

#define EXPECT_AT(ex, ey, object)               \
    do {                                        \
        Point2D at_ = at(object);               \
        EXPECT_NEAR(ex, at_.x, 1e-9);           \
        EXPECT_NEAR(ey, at_.y, 1e-9);           \
    } while (0)

TEST_F(IntersectionPointsTest, MaximumCountsOfEachPair) {
    FigureObject *l = line(0, 0, 1, 0), *s = segment(0, 1, 1, 2), *c = circle(0, 0, 1);
    FigureObject *arc = create_arc_by_three_points(list, point(1, 0), point(0, 1), point(-1, 0));
    FigureObject *triangle = polygon({{0, 0}, {4, 0}, {0, 4}});              // known convex
    FigureObject *quad = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 5}});          // not flagged convex
    FigureObject *hexagon = create_regular_polygon(list, point(10, 10), point(11, 10), 6, 1);
    FigureObject *vector = create_vector_by_two_points(list, point(0, 0), point(1, 1));
    FigureObject *driver = create_point_on_object(list, c);
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(3, 3)), driver);
    FigureObject *number = make_test_number(list, 1, 0, 0);
    FigureObject *edge = create_polygon_edge(list, quad, 1);
    // The convex flag of a polygon is known once it is evaluated.
    for (FigureObject *o : {triangle, quad, hexagon, locus}) ASSERT_EQ(1, is_object_defined(o));
    struct Row {
        const char *name;
        FigureObject *a, *b;
        int maximum;
    };
    const Row rows[] = {
        {"line, segment", l, s, 1},      {"line, vector", l, vector, 1},
        {"line, circle", l, c, 2},       {"circle, arc", c, arc, 2},
        {"line, triangle", l, triangle, 2}, {"line, quadrilateral", s, quad, 4},
        {"line, hexagon", l, hexagon, 2},   {"circle, quadrilateral", c, quad, 8},
        {"quadrilateral, triangle", quad, triangle, 12}, {"line, locus", l, locus, 20},
        {"locus, circle", locus, c, 20}, {"quadrilateral, locus", quad, locus, 12},
        {"locus, locus", locus, locus, 0}, {"the same line", l, l, 0},
        {"missing", l, nullptr, 0},      {"a number", l, number, -1},
        {"an edge and another polygon", edge, triangle, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.maximum, max_intersection_count(row.a, row.b));
        EXPECT_EQ(row.maximum, max_intersection_count(row.b, row.a));
        EXPECT_EQ(row.maximum >= 1 ? 1 : 0, check_intersection_parents(row.a, row.b));
    }
    // An edge cannot be intersected with its own polygon.
    EXPECT_EQ(4, max_intersection_count(edge, quad));
    EXPECT_EQ(0, check_intersection_parents(edge, quad));
    EXPECT_EQ(0, check_intersection_parents(quad, edge));
    int before = list->count;
    EXPECT_EQ(nullptr, cross(edge, quad, 4, 2));
    EXPECT_EQ(before, list->count);
}

// Each family's order: the crossings of every index, in a table.
TEST_F(IntersectionPointsTest, NumberingOfEachPairFamily) {
    const double r3 = sqrt(3.0);
    FigureObject *c = circle(0, 0, 2);
    FigureObject *c2 = circle(2, 0, 2);
    FigureObject *quad = polygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});  // regular: flagged convex
    FigureObject *kite = polygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1.5}});
    FigureObject *triangle = polygon({{-1, -1}, {3, -1}, {-1, 3}});
    struct Row {
        const char *name;
        FigureObject *a, *b;
        std::vector<Point2D> expected;  // by index; {1e9, 1e9} where none
    };
    const Point2D none = {1e9, 1e9};
    const Row rows[] = {
        {"line and circle: along the line", line(-3, 0, 3, 0), c, {{-2, 0}, {2, 0}}},
        {"the line reversed", line(3, 0, -3, 0), c, {{2, 0}, {-2, 0}}},
        {"a tangent at both indices", line(-3, 2, 3, 2), c, {{0, 2}, {0, 2}}},
        {"two circles: left of the centres first", c, c2, {{1, r3}, {1, -r3}}},
        // The triangle (flagged convex): two crossings along the line.
        {"line and convex polygon", line(3, 0, -3, 0), triangle, {{2, 0}, {-1, 0}}},
        // The square: by edge; the crossing at vertex (1, 1) belongs to edge
        // 2, which starts there, not to edge 1, which ends there.
        {"line and polygon by edge", line(-2, -2, 2, 2), kite, {{-1, -1}, none, {1, 1}, none}},
        {"line and the square, flagged convex", line(2, 2, -2, -2), quad, {{1, 1}, {-1, -1}}},
        // Along each edge's line: the crossings beyond an edge's ends drop
        // out and leave their indices free.
        {"circle and polygon: two per edge", circle(1, 1, 1), quad,
         {none, none, {1, 0}, none, none, {0, 1}, none, none}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (size_t k = 0; k < row.expected.size(); ++k) {
            SCOPED_TRACE(k);
            FigureObject *p = create_figure_object(list, KIND_POINT_INTERS, sizeof(FigureObject) + sizeof(IntersectionPointData),
                                                   2, std::vector<FigureObject *>{row.a, row.b}.data());
            store_intersection_index(p, (int)k);
            if (row.expected[k].x == 1e9) {
                EXPECT_EQ(0, is_object_defined(p));
            } else {
                EXPECT_AT(row.expected[k].x, row.expected[k].y, p);
            }
        }
    }
    // Two polygons: edge i of the first with edge j of the second is m·i + j.
    FigureObject *p = create_figure_object(list, KIND_POINT_INTERS, sizeof(FigureObject) + sizeof(IntersectionPointData),
                                           2, std::vector<FigureObject *>{quad, triangle}.data());
    store_intersection_index(p, 3 * 1 + 2);  // the square's right side, the triangle's left side
    EXPECT_EQ(0, is_object_defined(p));
    store_intersection_index(p, 3 * 1 + 0);  // the square's right side, the triangle's base
    invalidate_dependants(p);
    EXPECT_AT(1, -1, p);
    // (1, 1) belongs to the square's top, which starts there.
    store_intersection_index(p, 3 * 2 + 1);
    invalidate_dependants(p);
    EXPECT_AT(1, 1, p);
    store_intersection_index(p, 3 * 1 + 1);
    invalidate_dependants(p);
    EXPECT_EQ(0, is_object_defined(p));
}

TEST_F(IntersectionPointsTest, StrictFiltersDropCrossingsOffTheDrawnObjects) {
    FigureObject *a = point(-3, 0), *b = point(3, 0);
    FigureObject *s = create_segment(list, a, b);
    FigureObject *c = circle(0, 0, 2);
    FigureObject *right = cross(s, c, 2, 0);
    FigureObject *left = cross(s, c, -2, 0);
    ASSERT_EQ(1, index_of(right));
    ASSERT_EQ(0, index_of(left));
    // The segment no longer reaches the circle on the right: that crossing
    // is gone, although the carrier line still meets the circle there.
    move(b, 1, 0);
    EXPECT_EQ(0, is_object_defined(right));
    EXPECT_AT(-2, 0, left);
    // Within 1e-8 of the segment's end still counts.
    move(b, 2 - 1e-9, 0);
    EXPECT_AT(2, 0, right);

    // A ray from the origin: only the crossing ahead of it.
    FigureObject *ray = create_ray_by_two_points(list, point(0, 0), point(1, 0));
    FigureObject *ahead = cross(ray, c, 2, 0), *behind = create_figure_object(
        list, KIND_POINT_INTERS, sizeof(FigureObject) + sizeof(IntersectionPointData), 2,
        std::vector<FigureObject *>{ray, c}.data());
    store_intersection_index(behind, 0);
    EXPECT_AT(2, 0, ahead);
    EXPECT_EQ(0, is_object_defined(behind));

    // An arc keeps only the crossings on it.
    FigureObject *upper = create_arc_by_three_points(list, point(2, 0), point(0, 2), point(-2, 0));
    FigureObject *vertical = line(1, -5, 1, 5);
    FigureObject *on_arc = cross(vertical, upper, 1, 1.7);
    FigureObject *off_arc = cross(vertical, upper, 1, -1.7);
    EXPECT_AT(1, sqrt(3.0), on_arc);
    EXPECT_EQ(0, index_of(off_arc));
    EXPECT_EQ(0, is_object_defined(off_arc));
}

// A line, segment or circle through an end point of an arc (drawn through
// grid points, not through the arc's own point) meets the arc there: its
// angle lies on the arc's end only up to rounding, which dropped the crossing,
// so clicking it made no point.
TEST_F(IntersectionPointsTest, CrossingAtAnArcEndIsKept) {
    struct Row {
        Point2D a, b, c;     // the arc through them, from a to c
        int other;           // 0 a line, 1 a segment, 2 a circle (centre, then a point) through the end
        Point2D p, q;
        Point2D end;
    } rows[] = {
        {{-2, -2}, {4, 2}, {-2, -3}, 0, {2, -3}, {-6, -3}, {-2, -3}},
        {{-2, -2}, {1, 4}, {-3, 1}, 0, {-4, -4}, {-2, 6}, {-3, 1}},
        {{2, -2}, {0, 1}, {3, -1}, 0, {4, 1}, {2, -3}, {3, -1}},
        {{4, 3}, {1, -1}, {1, 0}, 0, {-3, 2}, {5, -2}, {1, 0}},
        {{-2, -2}, {-4, 2}, {0, 1}, 1, {-2, 1}, {2, 1}, {0, 1}},
        {{-2, -2}, {-4, 2}, {0, 1}, 2, {3, 2}, {0, 1}, {0, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "end (" << row.end.x << ", " << row.end.y << ")");
        FigureObject *arc = create_arc_by_three_points(list, point(row.a.x, row.a.y), point(row.b.x, row.b.y),
                                                       point(row.c.x, row.c.y));
        FigureObject *other = row.other == 0   ? line(row.p.x, row.p.y, row.q.x, row.q.y)
                              : row.other == 1 ? segment(row.p.x, row.p.y, row.q.x, row.q.y)
                                               : create_circle_by_center_and_point(list, point(row.p.x, row.p.y),
                                                                                   point(row.q.x, row.q.y));
        FigureObject *p = cross(arc, other, row.end.x, row.end.y);
        ASSERT_NE(nullptr, p);
        EXPECT_AT(row.end.x, row.end.y, p);
    }
}

// A median drawn through the centroid and the midpoint of a side passes
// through the opposite vertex only up to rounding: it may cross the edge that
// ends there just short of its end as well as the edge that starts there. The
// vertex still counts once, and the crossing with the side is not pushed out
// of a convex polygon's two.
TEST_F(IntersectionPointsTest, LineThroughAVertexCountsItOnce) {
    const Point2D triangles[][3] = {
        {{0, 0}, {5, 1}, {1, 4}},          {{0.3, -1.1}, {6.7, 2.9}, {-2.2, 5.3}},
        {{-9.1, 9.5}, {-1.05, 2.89}, {3.24, -1.59}}, {{-6.9, 7.9}, {-7.8, -5.5}, {0.24, -12.6}},
        {{0.027, -12.97}, {6.4, 9.37}, {0.59, 7.02}}, {{1, 1}, {7, 2}, {3, 8}},
    };
    int vertex_found = 0, side_found = 0, count = 0;
    for (const auto &v : triangles) {
        FigureObject *triangle = polygon({v[0], v[1], v[2]});
        Point2D mid = {(v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2};
        Point2D centroid = {(v[0].x + v[1].x + v[2].x) / 3, (v[0].y + v[1].y + v[2].y) / 3};
        FigureObject *median = line(centroid.x, centroid.y, mid.x, mid.y);
        for (int k = 0; k < 2; ++k) {
            FigureObject *p = crossing_number(median, triangle, k);
            if (!is_object_defined(p)) continue;
            Point2D at_k = at(p);
            vertex_found += hypot(at_k.x - v[1].x, at_k.y - v[1].y) < 1e-9;
            side_found += hypot(at_k.x - mid.x, at_k.y - mid.y) < 1e-9;
        }
        ++count;
    }
    EXPECT_EQ(count, vertex_found);
    EXPECT_EQ(count, side_found);

    // Without rounding in the way: a line through two opposite corners of a
    // square has each corner once.
    FigureObject *square = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    FigureObject *diagonal = line(-1, -1, 3, 3);
    EXPECT_AT(0, 0, crossing_number(diagonal, square, 0));
    EXPECT_AT(2, 2, crossing_number(diagonal, square, 1));
}

TEST_F(IntersectionPointsTest, IndexChosenByTheClickOrTheFirstFree) {
    FigureObject *l = line(-3, 0, 3, 0), *c = circle(0, 0, 2);
    int before = list->count;
    FigureObject *second = cross(l, c, 1.9, 0.3);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(before + 1, list->count);
    EXPECT_EQ(1, index_of(second));
    // Without a click: the first index no point holds.
    FigureObject *first = create_intersection_point(list, l, c, nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, index_of(first));
    EXPECT_AT(-2, 0, first);
    // Both taken: no third point without a click; a click returns the point there.
    before = list->count;
    EXPECT_EQ(nullptr, create_intersection_point(list, l, c, nullptr));
    EXPECT_EQ(first, cross(l, c, -1.5, 0.5));
    EXPECT_EQ(before, list->count);

    // Lines that do not cross now still get an index without a click.
    FigureObject *parallel = line(-3, 1, 3, 1);
    FigureObject *later = create_intersection_point(list, l, parallel, nullptr);
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(0, index_of(later));
    EXPECT_EQ(0, is_object_defined(later));
    // With a click but no crossing: the first free index, and none is free.
    before = list->count;
    EXPECT_EQ(nullptr, cross(l, parallel, 0, 0));
    EXPECT_EQ(before, list->count);

    // Parents are put in figure order: the circle made first is the first.
    FigureObject *c2 = circle(2, 0, 2);
    FigureObject *swapped = cross(c2, c, 1, 1.7);
    ASSERT_NE(nullptr, swapped);
    EXPECT_EQ(c, swapped->parents[0]);
    EXPECT_EQ(0, index_of(swapped));
}

TEST_F(IntersectionPointsTest, PointsStandingAtACrossingAreReused) {
    FigureObject *a = point(0, 0);
    FigureObject *ab = create_segment(list, a, point(4, 1)), *ac = create_segment(list, a, point(1, 4));
    int before = list->count;
    // Clicked near A: A itself.
    EXPECT_EQ(a, cross(ab, ac, 0.1, 0.1));
    EXPECT_EQ(before, list->count);
    // Without a click every crossing is held (by A): nothing.
    EXPECT_EQ(nullptr, create_intersection_point(list, ab, ac, nullptr));
    EXPECT_EQ(before, list->count);

    // Two circles through a shared defining point: it holds the crossing it
    // stands at, so the new point takes the other one and keeps to it while
    // the crossings exchange their indices.
    FigureObject *shared = point(1, 1);
    FigureObject *c1 = create_circle_by_center_and_point(list, point(0, 0), shared);
    FigureObject *c2 = create_circle_by_center_and_point(list, point(2, 0), shared);
    FigureObject *other = create_intersection_point(list, c1, c2, nullptr);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(1, index_of(other));
    EXPECT_AT(1, -1, other);
    move(shared, 1, -1.5);  // the shared point is now right of the centres
    EXPECT_AT(1, 1.5, other);
    EXPECT_EQ(shared, cross(c1, c2, 1.1, -1.4));
}

// Points that cannot say where they are never stand at the origin: an
// undefined intersection point of the pair and an undefined traced point of
// a locus lying on both objects neither absorb crossings there nor win a
// click near it.
TEST_F(IntersectionPointsTest, UndefinedPointsNeverStandAtTheOrigin) {
    FigureObject *end = point(3, 0);
    FigureObject *s = create_segment(list, point(-3, 0), end), *c = circle(0, 0, 2);
    FigureObject *right = cross(s, c, 2, 0);
    ASSERT_EQ(1, index_of(right));
    move(end, 0.5, 0);
    ASSERT_EQ(0, is_object_defined(right));
    // The undefined point stands for the crossing (2, 0) by its index; a
    // click near the origin is nearer the crossing (-2, 0).
    int before = list->count;
    FigureObject *left = cross(s, c, -0.5, 0);
    ASSERT_NE(right, left);
    EXPECT_EQ(before + 1, list->count);
    EXPECT_EQ(0, index_of(left));
    // A click nearer (2, 0) returns the point that stands for it.
    EXPECT_EQ(right, cross(s, c, 1.5, 0.2));

    // The traced point of a locus lies on the locus and on its own circle.
    FigureObject *unit = circle(0, 0, 1);
    FigureObject *driver = create_point_on_object(list, segment(-3, -0.5, 3, -0.5));
    store_point_on_parameter(driver, 0.5);
    FigureObject *vertical = create_line_by_point_and_direction(list, driver);
    Point2D up = {0, 1};
    ASSERT_EQ(1, change_line_direction(vertical, &up));
    FigureObject *traced = cross(unit, vertical, 0, 1);
    EXPECT_AT(0, 1, traced);
    FigureObject *locus = create_locus(list, traced, driver);
    store_point_on_parameter(driver, 0.9);  // x = 2.4: off the unit circle
    invalidate_dependants(driver);
    ASSERT_EQ(0, is_object_defined(traced));
    ASSERT_EQ(1, is_object_defined(locus));
    before = list->count;
    FigureObject *on_locus = cross(unit, locus, 0, 0);
    ASSERT_NE(nullptr, on_locus);
    EXPECT_NE(traced, on_locus);
    EXPECT_EQ(before + 1, list->count);
    // Where the traced point has a position again, the new point lies on
    // the unit circle.
    store_point_on_parameter(driver, 0.45);
    invalidate_dependants(driver);
    Point2D where = at(on_locus);
    EXPECT_NEAR(1, hypot(where.x, where.y), 1e-6);
}

// Conic pairs: along the line, by angle on the circle, by parameter on the
// second conic, two per polygon edge.
TEST_F(IntersectionPointsTest, ConicPairsFollowTheirFixedOrder) {
    const double t = 1.0;
    // The ellipse x²/9 + y² = 1 and the circle of radius 2 through five points.
    FigureObject *ellipse = create_conic_by_five_points(list, point(3, 0), point(0, 1), point(-3, 0), point(0, -1),
                                                        point(3 * cos(t), sin(t)));
    FigureObject *round = create_conic_by_five_points(list, point(2, 0), point(0, 2), point(-2, 0), point(0, -2),
                                                      point(sqrt(2.0), sqrt(2.0)));
    ASSERT_EQ(1, is_object_defined(ellipse));
    ASSERT_EQ(1, is_object_defined(round));
    const double x = sqrt(27.0 / 8), y = sqrt(0.625);
    struct Row {
        const char *name;
        FigureObject *a, *b;
        std::vector<Point2D> expected;
    };
    const Row rows[] = {
        {"line and conic: along the line", line(4, 0, -4, 0), ellipse, {{3, 0}, {-3, 0}}},
        {"a tangent line at both indices", line(-4, 1, 4, 1), ellipse, {{0, 1}, {0, 1}}},
        {"circle and conic: by angle on the circle", circle(0, 0, 2), ellipse, {{x, y}, {-x, y}, {-x, -y}, {x, -y}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ((int)row.expected.size(), max_intersection_count(row.a, row.b));
        for (size_t k = 0; k < row.expected.size(); ++k) {
            SCOPED_TRACE(k);
            FigureObject *p = crossing_number(row.a, row.b, (int)k);
            Point2D position = at(p);
            EXPECT_NEAR(row.expected[k].x, position.x, 1e-7);
            EXPECT_NEAR(row.expected[k].y, position.y, 1e-7);
        }
    }
    // Two conics: the same four points, in increasing parameter on the second.
    const ConicRecord *second = get_conic_data(round)->record;
    double previous = -1e300;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Point2D p = at(crossing_number(ellipse, round, k));
        EXPECT_NEAR(x, fabs(p.x), 1e-7);
        EXPECT_NEAR(y, fabs(p.y), 1e-7);
        double parameter = 0;
        ASSERT_EQ(1, conic_parameter_of_point(second, &p, 1, &parameter));
        EXPECT_GT(parameter, previous);
        previous = parameter;
    }
    // A polygon: along each edge's line, two indices per edge.
    FigureObject *box = polygon({{-4, -0.5}, {4, -0.5}, {4, 0.5}, {-4, 0.5}});
    ASSERT_EQ(8, max_intersection_count(ellipse, box));
    const double u = 3 * sqrt(0.75);
    const Point2D by_edge[8] = {{-u, -0.5}, {u, -0.5}, {1e9, 1e9}, {1e9, 1e9}, {u, 0.5}, {-u, 0.5}, {1e9, 1e9}, {1e9, 1e9}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        FigureObject *p = crossing_number(ellipse, box, k);
        if (by_edge[k].x == 1e9) {
            EXPECT_EQ(0, is_object_defined(p));
            continue;
        }
        Point2D position = at(p);
        EXPECT_NEAR(by_edge[k].x, position.x, 1e-7);
        EXPECT_NEAR(by_edge[k].y, position.y, 1e-7);
    }
}

// Two objects drawn as one curve have no crossing to stand on, whatever
// their families: every intersection point of such a pair is undefined, as
// for two coincident circles or lines, instead of standing at places along
// the curve that rounding picks and that jump as the figure moves.
TEST_F(IntersectionPointsTest, CoincidentCurvesHaveNoCrossing) {
    auto on = [&](double cx, double cy, double ax, double ay, std::vector<double> angles) {
        std::vector<FigureObject *> points;
        for (double t : angles) points.push_back(point(cx + ax * cos(t), cy + ay * sin(t)));
        return points;
    };
    auto conic = [&](std::vector<FigureObject *> p) { return create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]); };
    const std::vector<double> first = {0.1, 1.3, 2.5, 3.9, 5.1}, second = {0.7, 1.9, 3.0, 4.2, 5.9};
    auto hyperbola = [&](std::vector<double> xs) {
        std::vector<FigureObject *> p;
        for (double x : xs) p.push_back(point(x + 1, 1 / x - 2));
        return conic(p);
    };
    auto parabola = [&](std::vector<double> xs) {
        std::vector<FigureObject *> p;
        for (double x : xs) p.push_back(point(x, 0.5 * x * x - x));
        return conic(p);
    };
    struct Row {
        const char *name;
        FigureObject *a, *b;
    };
    const Row rows[] = {
        {"two circles", circle(0.3, -0.2, 2), create_circle_by_center_and_point(list, point(0.3, -0.2), point(0.3, 1.8))},
        {"an ellipse through other points of it", conic(on(0.3, -0.2, 2, 1, first)), conic(on(0.3, -0.2, 2, 1, second))},
        {"a circle and a conic through five of its points", circle(0.3, -0.2, 2), conic(on(0.3, -0.2, 2, 2, first))},
        {"a hyperbola through other points of it", hyperbola({1, 2, -1, -3, 0.5}), hyperbola({1.5, 3, -0.7, -2, 0.25})},
        {"a parabola through other points of it", parabola({-2, -1, 0.5, 1, 3}), parabola({-3, -0.5, 0.25, 2, 4})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(1, is_object_defined(row.a));
        ASSERT_EQ(1, is_object_defined(row.b));
        int maximum = max_intersection_count(row.a, row.b);
        ASSERT_GT(maximum, 0);
        for (int k = 0; k < maximum; ++k) EXPECT_EQ(0, is_object_defined(crossing_number(row.a, row.b, k))) << k;
    }
}

// A locus met at one of its samples: the two segments that join there find the
// crossing both, and so do the last and the first segment of a closed locus at
// its first sample; each crossing still gives one point.
TEST_F(IntersectionPointsTest, LocusMetAtASampleGivesOneCrossing) {
    FigureObject *driver = create_point_on_object(list, circle(0, 0, 2));
    // The circle about (2, 0) of radius 1, from (3, 0) round to (3, 0).
    FigureObject *locus = create_locus(list, create_midpoint(list, driver, point(4, 0)), driver);
    ASSERT_EQ(1, is_object_defined(locus));
    auto is_sample = [&](double x, double y) {
        for (const LocusSample *p = get_locus_data(locus)->samples; p; p = p->next)
            if (!p->undefined && fabs(p->x - x) < 1e-12 && fabs(p->y - y) < 1e-12) return true;
        return false;
    };
    for (Point2D s : std::vector<Point2D>{{3, 0}, {2, 1}, {1, 0}, {2, -1}}) ASSERT_TRUE(is_sample(s.x, s.y));
    struct Row {
        const char *name;
        FigureObject *other;
        std::vector<Point2D> crossings;
    } rows[] = {
        {"line through two samples", line(2, -5, 2, 5), {{2, -1}, {2, 1}}},
        {"line through the closing sample", line(-2, 0, 5, 0), {{1, 0}, {3, 0}}},
        {"circle through the closing sample", circle(3, 1, 1), {{3, 0}, {2, 1}}},
        {"square touching at four samples", polygon({{1, -1}, {3, -1}, {3, 1}, {1, 1}}),
         {{2, -1}, {3, 0}, {2, 1}, {1, 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Point2D> found;
        for (int k = 0; k < max_intersection_count(row.other, locus); ++k) {
            FigureObject *p = crossing_number(row.other, locus, k);
            if (is_object_defined(p)) found.push_back(at(p));
        }
        ASSERT_EQ(row.crossings.size(), found.size());
        for (Point2D expected : row.crossings) {
            int near = 0;
            for (Point2D f : found) near += hypot(f.x - expected.x, f.y - expected.y) < 1e-9;
            EXPECT_EQ(1, near) << expected.x << ", " << expected.y;
        }
    }
}

// A circle through the first or last point of a locus meets it there, even
// when rounding puts that crossing a hair beyond the end of the polyline's
// first or last segment. The locus is the straight path of the midpoint of P
// and a driver on AB; the circle about C passes through the midpoint of P and
// A (the locus's start) or of P and B (its end).
TEST_F(IntersectionPointsTest, CircleThroughAnEndOfALocusMeetsItThere) {
    struct Row {
        Point2D a, b, p, c;
        bool at_end;
    };
    const Row rows[] = {
        {{7.142, 2.515}, {5.258, 3.438}, {-5.353, 2.273}, {-1.063, -6.115}, false},
        {{5.641, 5.435}, {-9.429, 9.871}, {-0.123, -0.033}, {-7.118, -2.867}, false},
        {{5.066, -1.147}, {-6.523, 9.306}, {3.706, -4.096}, {7.74, -3.274}, false},
        {{3.058, -5.094}, {5.829, -9.192}, {1.898, -7.647}, {-5.053, -4.007}, false},
        {{-0.587, 8.227}, {6.954, 8.548}, {-6.797, -3.465}, {3.715, 4.289}, false},
        {{5.258, 3.438}, {7.142, 2.515}, {-5.353, 2.273}, {-1.063, -6.115}, true},
        {{-9.429, 9.871}, {5.641, 5.435}, {-0.123, -0.033}, {-7.118, -2.867}, true},
        {{-6.523, 9.306}, {5.066, -1.147}, {3.706, -4.096}, {7.74, -3.274}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "A " << row.a.x << ", " << row.a.y << (row.at_end ? " end" : " start"));
        FigureObject *a = point(row.a.x, row.a.y), *b = point(row.b.x, row.b.y), *p = point(row.p.x, row.p.y);
        FigureObject *driver = create_point_on_object(list, create_segment(list, a, b));
        FigureObject *locus = create_locus(list, create_midpoint(list, driver, p), driver);
        ASSERT_EQ(1, is_object_defined(locus));
        FigureObject *through = create_midpoint(list, row.at_end ? b : a, p);
        FigureObject *c = create_circle_by_center_and_point(list, point(row.c.x, row.c.y), through);
        Point2D end = at(through);
        int there = 0;
        for (int k = 0; k < max_intersection_count(c, locus); ++k) {
            FigureObject *x = crossing_number(c, locus, k);
            if (!is_object_defined(x)) continue;
            Point2D q = at(x);
            there += hypot(q.x - end.x, q.y - end.y) < 1e-9;
        }
        EXPECT_EQ(1, there);
    }
}

// A locus that waves across the line y = 0.1 more than 20 times: the first 20
// crossings in the order of its segments are numbered along the line.
TEST_F(IntersectionPointsTest, LocusPairsNumberTheirFirstCrossings) {
    FigureObject *driver = create_point_on_object(list, segment(0, 0, 10, 0));
    auto identity = [](double x, double *v) { *v = x; return 1; };
    auto wave = [](double x, double *v) { *v = sin(8 * x); return 1; };
    FigureObject *waves = create_locus(list, played_point(list, driver, identity, wave), driver);
    ASSERT_EQ(1, is_object_defined(waves));
    // The crossings of the polyline with y = 0.1, in the order of its segments.
    std::vector<double> xs;
    for (const LocusSample *p = get_locus_data(waves)->samples; p && p->next; p = p->next) {
        const LocusSample *q = p->next;
        if (p->break_after || p->undefined || q->undefined) continue;
        if ((p->y - 0.1) * (q->y - 0.1) < 0) xs.push_back(p->x + (0.1 - p->y) / (q->y - p->y) * (q->x - p->x));
    }
    ASSERT_GT(xs.size(), 20u);
    FigureObject *backwards = line(11, 0.1, -1, 0.1);
    ASSERT_EQ(20, max_intersection_count(backwards, waves));
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        // Along the line from x = 11: the 20th crossing of the locus first.
        EXPECT_AT(xs[19 - k], 0.1, crossing_number(backwards, waves, k));
    }

    // A circle: by angle about its centre.
    FigureObject *small = circle(5, 0, 0.5);
    double previous = -1;
    int found = 0;
    for (int k = 0; k < 20; ++k) {
        Point2D p = at(crossing_number(small, waves, k));
        if (p.x == 0 && p.y == 0) continue;
        ++found;
        EXPECT_NEAR(0.5, hypot(p.x - 5, p.y), 1e-9);
        double angle = atan2(p.y, p.x - 5);
        if (angle < 0) angle += 2 * M_PI;
        EXPECT_GT(angle, previous);
        previous = angle;
    }
    EXPECT_GE(found, 4);

    // A polygon: by outline parameter; its right side comes before its left.
    FigureObject *box = polygon({{1, -2}, {3, -2}, {3, 2}, {1, 2}});
    EXPECT_EQ(12, max_intersection_count(waves, box));
    EXPECT_NEAR(3, at(crossing_number(waves, box, 0)).x, 1e-9);
    EXPECT_NEAR(1, at(crossing_number(waves, box, 1)).x, 1e-9);
    EXPECT_EQ(0, is_object_defined(crossing_number(waves, box, 2)));

    // Two loci: the first 20 found, segment by segment of the first.
    FigureObject *axis = line(0, 0, 1, 0);
    FigureObject *parents[2] = {waves, axis};
    FigureObject *mirror = create_built_locus(list, BUILD_LOCUS_BUILT_AXIAL_SYMETRY, parents, 2);
    double last_x = -1;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        Point2D p = at(crossing_number(waves, mirror, k));
        EXPECT_NEAR(0, p.y, 1e-6);
        EXPECT_GE(p.x, last_x);
        last_x = p.x;
    }
}

}  // namespace

namespace {

// A free point dragged in small steps along a path through many
// constructions: every intersection point moves continuously or becomes
// undefined, except at the jumps its pair's numbering cannot avoid, each of
// which must come with its reason at that step.
struct WatchedPair {
    const char *name;
    FigureObject *a, *b;
    // The reason the numbering may jump between two steps, or none.
    std::function<const char *(const std::vector<Point2D> &before, const std::vector<Point2D> &after,
                               int max_before, int max_after)>
        reason;
    // For a pair numbered by edge: a point whose crossing went over to the
    // next edge vanishes while its crossing goes on (no jump, but listed).
    int by_edge;
    std::vector<FigureObject *> points;  // one per index
    std::vector<Point2D> last;
    std::vector<int> last_defined;
    int last_max;
    std::vector<Point2D> last_crossings;
};

typedef std::function<const char *(const std::vector<Point2D> &, const std::vector<Point2D> &, int, int)> JumpReason;

WatchedPair watch(const char *name, FigureObject *a, FigureObject *b, JumpReason reason, int by_edge = 0) {
    WatchedPair w;
    w.name = name;
    w.a = a;
    w.b = b;
    w.reason = reason;
    w.by_edge = by_edge;
    w.last_max = 0;
    return w;
}

int near_any(const std::vector<Point2D> &points, Point2D at, double tolerance) {
    for (const Point2D &p : points)
        if (hypot(p.x - at.x, p.y - at.y) < tolerance) return 1;
    return 0;
}

// Every crossing of the pair now, as drawn, whether a point stands there or not.
std::vector<Point2D> all_crossings(const WatchedPair &w) {
    int maximum = max_intersection_count(w.a, w.b);
    std::vector<IntersectionCandidate> list((size_t)maximum);
    clear_intersection_candidates(maximum, list.data());
    compute_intersections(w.a, w.b, 1, maximum, list.data());
    std::vector<Point2D> out;
    for (const IntersectionCandidate &c : list)
        if (c.status == CANDIDATE_COMPUTED && !near_any(out, c.position, 1e-9)) out.push_back(c.position);
    return out;
}

const char *count_changed(const std::vector<Point2D> &before, const std::vector<Point2D> &after) {
    return before.size() != after.size() ? "a crossing appeared or vanished" : nullptr;
}


}  // namespace

TEST_F(IntersectionPointsTest, DraggedPointKeepsEveryCrossingContinuousExceptAtUnavoidableJumps) {
    FigureObject *m = point(-2.5, -1.5);
    FigureObject *a = point(0.3, 3);
    FigureObject *l = create_line_by_two_points(list, m, a);
    FigureObject *b0 = point(2, 0);
    FigureObject *k0 = create_circle_by_center_and_point(list, point(0, 0), b0);
    FigureObject *km = create_circle_by_center_and_radius(list, m);
    change_circle_radius(km, 2);
    FigureObject *kf = circle(0.2, 0.7, 1.5);
    FigureObject *c1 = create_circle_by_center_and_point(list, point(-1, -1), m);
    FigureObject *c2 = create_circle_by_center_and_point(list, point(1, -1), m);
    FigureObject *notched = polygon({{-2, -2}, {2, -2}, {0.5, 0}, {2, 2}, {-2, 2}});
    FigureObject *square = create_polygon(list, std::vector<FigureObject *>{m, point(-0.5, -1), point(-0.5, 0),
                                                                           point(-1.5, 0)}.data(), 4);
    FigureObject *level = line(3, -0.5, -3, -0.5);
    FigureObject *e = create_ellipse_by_foci(list, m, point(0.5, 0.2), point(1, 1.9));
    // The ellipse x²/6.25 + y² = 1, first given by its axis end; then again,
    // first given by the opposite of a crossing with e at step 250, so that
    // this crossing passes its point Q (the opposite of its first point).
    auto on_ellipse = [&](double angle) { return point(2.5 * cos(angle), sin(angle)); };
    FigureObject *g0 = create_conic_by_five_points(list, on_ellipse(0), on_ellipse(1.5), on_ellipse(3), on_ellipse(4),
                                                   on_ellipse(5));
    move(m, -2.5 + 0.01 * 250, -1.5 + 0.005 * 250);
    Point2D x = at(crossing_number(e, g0, 0));
    ASSERT_LT(x.x, 1e8);
    double qa = atan2(-x.y, -x.x / 2.5);
    FigureObject *g = create_conic_by_five_points(list, on_ellipse(qa), on_ellipse(qa + 1.5), on_ellipse(qa + 3),
                                                  on_ellipse(qa + 4), on_ellipse(qa + 5));
    move(m, -2.5, -1.5);
    FigureObject *driver = create_point_on_object(list, polygon({{-2, -2}, {2, -2}, {0.5, 0}, {2, 2}, {-2, 2}}));
    FigureObject *kite_locus = create_locus(list, create_midpoint(list, driver, point(0.5, 0)), driver);
    FigureObject *h = create_conic_by_five_points(list, b0, m, point(0, 2.5), point(-2.2, 0.3), point(0.4, -2.2));
    ASSERT_EQ(1, is_object_defined(kite_locus));
    ASSERT_EQ(1, is_object_defined(g));
    const ConicRecord *g_record = get_conic_data(g)->record;
    Point2D g_q = {g_record->Q.x / g_record->Q.w, g_record->Q.y / g_record->Q.w};
    EXPECT_NEAR(x.x, g_q.x, 1e-6);
    EXPECT_NEAR(x.y, g_q.y, 1e-6);

    auto counts = [](const std::vector<Point2D> &before, const std::vector<Point2D> &after, int, int) {
        return count_changed(before, after);
    };
    auto earlier = [](const std::vector<Point2D> &before, const std::vector<Point2D> &after, int, int) {
        return before.size() < after.size() ? "locus crossings appeared earlier along the line" : nullptr;
    };
    // With a point standing on both, a point whose own crossing is gone
    // takes the nearest index, and its own again when the crossing returns.
    auto own_vanished = [](const std::vector<Point2D> &before, const std::vector<Point2D> &after, int, int) {
        return before.size() != after.size() ? "the nearest index taken while its own crossing is gone" : nullptr;
    };
    std::vector<WatchedPair> pairs = {
        watch("line-circle", l, k0, counts),
        watch("circle-circle", km, kf, counts),
        watch("circles through the dragged point", c1, c2, counts),
        watch("line-polygon across its vertices", l, notched, counts, 1),
        watch("polygon turning regular", level, square,
         [](const std::vector<Point2D> &, const std::vector<Point2D> &, int max_before, int max_after) {
             return max_before != max_after ? "the convex flag changed the maximum" : nullptr;
         }),
        watch("circle-conic", km, g,
         [km](const std::vector<Point2D> &before, const std::vector<Point2D> &after, int, int) {
             if (const char *r = count_changed(before, after)) return r;
             CircleGeometry circle;
             read_circle_geometry(km, &circle);
             Point2D angle_zero = {circle.centre.x + circle.radius, circle.centre.y};
             return near_any(before, angle_zero, 0.1) || near_any(after, angle_zero, 0.1)
                        ? "a crossing passed the circle's angle 0"
                        : nullptr;
         }),
        watch("conic-conic", e, g,
         [g_q](const std::vector<Point2D> &before, const std::vector<Point2D> &after, int, int) {
             if (const char *r = count_changed(before, after)) return r;
             return near_any(before, g_q, 0.1) || near_any(after, g_q, 0.1) ? "a crossing passed the point Q" : nullptr;
         }),
        watch("line-locus", l, kite_locus, earlier),
        watch("circle-conic through a shared point", k0, h, own_vanished),
    };
    for (WatchedPair &w : pairs) {
        int maximum = max_intersection_count(w.a, w.b);
        ASSERT_GT(maximum, 0) << w.name;
        for (int k = 0; k < maximum; ++k) w.points.push_back(crossing_number(w.a, w.b, k));
    }

    std::map<std::string, std::set<std::string>> reasons_seen;
    const int steps = 500;
    for (int step = 0; step <= steps; ++step) {
        move(m, -2.5 + 0.01 * step, -1.5 + 0.005 * step);
        for (WatchedPair &w : pairs) {
            SCOPED_TRACE(w.name);
            SCOPED_TRACE(step);
            std::vector<Point2D> current(w.points.size());
            std::vector<int> defined(w.points.size());
            for (size_t k = 0; k < w.points.size(); ++k) defined[k] = query_point_position(w.points[k], &current[k]);
            int maximum = max_intersection_count(w.a, w.b);
            std::vector<Point2D> crossings = all_crossings(w);
            for (size_t k = 0; step > 0 && k < w.points.size(); ++k) {
                if (w.by_edge && w.last_defined[k] && !defined[k] && crossings.size() == w.last_crossings.size()) {
                    EXPECT_EQ(1, near_any(crossings, w.last[k], 0.1)) << "index " << k << " vanished with its crossing";
                    reasons_seen[w.name].insert("a crossing moved across a vertex");
                }
                if (!w.last_defined[k] || !defined[k]) continue;
                // A point that moved far while a crossing stayed near where
                // it was has gone over to another crossing.
                double moved = hypot(current[k].x - w.last[k].x, current[k].y - w.last[k].y), nearest = 1e9;
                for (const Point2D &c : crossings) nearest = std::min(nearest, hypot(c.x - w.last[k].x, c.y - w.last[k].y));
                if (moved < 0.3 || moved < 3 * nearest) continue;
                const char *reason = w.reason(w.last_crossings, crossings, w.last_max, maximum);
                EXPECT_NE(nullptr, reason) << "index " << k << " jumped by " << moved << " crossings " << w.last_crossings.size() << " -> " << crossings.size();
                if (reason) reasons_seen[w.name].insert(reason);
            }
            w.last = current;
            w.last_defined = defined;
            w.last_max = maximum;
            w.last_crossings = crossings;
        }
    }
    // Exactly the listed events happened along the path, each where it was
    // explained.
    const std::map<std::string, std::set<std::string>> expected = {
        {"line-polygon across its vertices", {"a crossing moved across a vertex"}},
        {"polygon turning regular", {"the convex flag changed the maximum"}},
        {"circle-conic", {"a crossing appeared or vanished", "a crossing passed the circle's angle 0"}},
        {"conic-conic", {"a crossing passed the point Q"}},
        {"line-locus", {"locus crossings appeared earlier along the line"}},
        {"circle-conic through a shared point", {"the nearest index taken while its own crossing is gone"}},
    };
    EXPECT_EQ(expected, reasons_seen);
}

// Two points of one pair never share an index, even where coincident
// crossings collapse onto the point standing there: each index must read
// back as its own point, or undo/redo and reopening would merge two points.
TEST_F(IntersectionPointsTest, PointsOfAPairNeverShareAnIndex) {
    auto expect_own_indices = [this](FigureObject *a, FigureObject *b, const std::vector<FigureObject *> &points) {
        std::set<int> indices;
        for (FigureObject *p : points) {
            EXPECT_TRUE(indices.insert(index_of(p)).second) << "index " << index_of(p) << " twice";
            EXPECT_EQ(p, create_intersection_point_at_index(list, a, b, index_of(p)));
        }
    };
    // The second polygon has two vertices at one place: its first and last
    // edges lie on one line and meet the triangle's edge at one spot, as
    // crossings 0 and 2; the first point absorbs both there.
    FigureObject *triangle = polygon({{0, 0}, {4, 0}, {0, 4}});
    FigureObject *vertices[3] = {point(1, -1), point(1, 1), point(1, 1)};
    FigureObject *flat = create_polygon(list, vertices, 3);
    std::vector<FigureObject *> made;
    for (int i = 0; i < 9; ++i) {
        int before = list->count;
        FigureObject *p = create_intersection_point(list, triangle, flat, nullptr);
        if (!p || list->count == before) break;
        made.push_back(p);
    }
    ASSERT_GE(made.size(), 2u);
    EXPECT_AT(1, 0, made[0]);
    expect_own_indices(triangle, flat, made);

    // A vertex on the circle holds the crossings there; the first free
    // index 0 is the crossing (-2, 0) off the drawn edge, so its point
    // stands at the nearest drawn crossing instead. A click at (-2, 0) is
    // that point, not a second point of index 0.
    FigureObject *c = circle(0, 0, 2);
    FigureObject *on = create_point_on_object(list, c);
    store_point_on_parameter(on, 0);
    invalidate_dependants(on);
    FigureObject *corners[3] = {on, point(4, 0), point(0, 1)};
    FigureObject *corner_on_circle = create_polygon(list, corners, 3);
    FigureObject *first = create_intersection_point(list, c, corner_on_circle, nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, index_of(first));
    int before = list->count;
    FigureObject *clicked = cross(c, corner_on_circle, -2, 0.1);
    EXPECT_EQ(before, list->count);
    EXPECT_EQ(first, clicked);
    expect_own_indices(c, corner_on_circle, {first});
}

// A parallel, a perpendicular of a perpendicular or a translate of a long line
// far from the origin gets its direction through points rounded where they
// lie: the rounding must not make it meet the line it is parallel to, while
// lines that truly cross far out still meet where they cross.
TEST_F(IntersectionPointsTest, ParallelsOfFarLongLinesNeverMeetThem) {
    struct Place {
        double offset, size;
    } places[] = {{0, 1}, {1e3 + 0.1, 1}, {1e9 + 0.7, 1}, {1e6 + 0.1, 1e3}, {-1e4 - 0.3, 1e4}, {1e5 + 0.3, 2e3}};
    for (const Place &place : places)
        for (int turn = 0; turn < 8; ++turn) {
            SCOPED_TRACE(testing::Message() << "offset " << place.offset << " size " << place.size << " turn " << turn);
            const double a = 0.3 + turn * 0.77;
            auto far = [&](double x, double y) {
                return point(place.offset + place.size * x, place.offset + place.size * y);
            };
            FigureObject *p = far(0.13, 0.21), *c = far(1.37, 2.9);
            FigureObject *q = far(0.13 + 4 * cos(a), 0.21 + 4 * sin(a));
            FigureObject *ab = create_line_by_two_points(list, p, q);
            FigureObject *parallel = create_parallel_line(list, ab, c);
            FigureObject *across = create_perpendicular_line(list, ab, c);
            FigureObject *back = create_perpendicular_line(list, across, p);
            FigureObject *moved = create_line_vector_translation(list, ab, create_vector_by_two_points(list, p, c));
            const char *names[] = {"parallel", "perpendicular of a perpendicular", "translate"};
            FigureObject *images[] = {parallel, back, moved};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(names[i]);
                FigureObject *crossing = create_intersection_point_at_index(list, ab, images[i], 0);
                ASSERT_NE(nullptr, crossing);
                EXPECT_EQ(0, is_object_defined(crossing));
            }
            // The perpendicular itself still meets the line at the foot of C.
            FigureObject *foot = create_intersection_point_at_index(list, ab, across, 0);
            ASSERT_EQ(1, is_object_defined(foot));
            double t = (1.37 - 0.13) * cos(a) + (2.9 - 0.21) * sin(a);
            Point2D at_foot = at(foot);
            EXPECT_NEAR(0.13 + t * cos(a), (at_foot.x - place.offset) / place.size, 1e-6);
            EXPECT_NEAR(0.21 + t * sin(a), (at_foot.y - place.offset) / place.size, 1e-6);
        }
}

// Circles touching at a point of both by construction (the midpoint of their
// centres), and the tangent at that point to the first: the point they touch
// at is their only crossing however the radii round, on small and large
// figures alike, so no second point is offered beside it.
TEST_F(IntersectionPointsTest, TouchingAtASharedPointLeavesNoStrayCrossing) {
    const double sizes[] = {1, 1e3, 1e4};
    const double offsets[] = {0, 1e3 + 0.1, 1e5 + 0.3, 1e6 + 0.7};
    for (double size : sizes)
        for (double offset : offsets)
            for (int seed = 1; seed <= 60; ++seed) {
                SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset << " seed " << seed);
                auto far = [&](double x, double y) { return point(offset + size * x, offset + size * y); };
                FigureObject *a = far(0.4 * sin(seed * 12.99), 0.4 * sin(seed * 39.35));
                FigureObject *f = far(2 + 0.4 * sin(seed * 78.23), -1 + 0.4 * sin(seed * 11.14));
                FigureObject *m = create_midpoint(list, a, f);
                FigureObject *first = create_circle_by_center_and_point(list, a, m);
                FigureObject *second = create_circle_by_center_and_point(list, f, m);
                FigureObject *tangent = create_perpendicular_line(list, create_line_by_two_points(list, a, m), m);
                FigureObject *pairs[][2] = {{first, second}, {tangent, first}, {tangent, second}};
                for (auto &pair : pairs) {
                    // A crossing asked for anywhere is the shared point or none.
                    FigureObject *crossing = create_intersection_point(list, pair[0], pair[1], nullptr);
                    EXPECT_TRUE(crossing == nullptr || crossing == m || !is_object_defined(crossing));
                    for (int index = 0; index < 2; ++index) {
                        FigureObject *crossing = create_intersection_point_at_index(list, pair[0], pair[1], index);
                        ASSERT_NE(nullptr, crossing);
                        EXPECT_EQ(0, is_object_defined(crossing)) << "index " << index;
                    }
                }
            }
}

// The tangent at a parabola's vertex meets it only at the vertex, however far
// off and however large the figure; a parallel just inside still crosses it
// twice.
TEST_F(IntersectionPointsTest, TangentAtAParabolasVertexMeetsItOnlyThere) {
    const double sizes[] = {1, 1e3, 1e4};
    const double offsets[] = {0, 1e3 + 0.1, 1e5 + 0.3};
    for (double size : sizes)
        for (double offset : offsets)
            for (int seed = 1; seed <= 40; ++seed) {
                SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset << " seed " << seed);
                auto far = [&](double x, double y) { return point(offset + size * x, offset + size * y); };
                FigureObject *focus = far(0.4 * sin(seed * 12.99), 0.4 * sin(seed * 39.35));
                FigureObject *vertex = far(2 + 0.4 * sin(seed * 78.23), -1 + 0.4 * sin(seed * 11.14));
                FigureObject *parabola = create_parabola_by_focus_and_vertex(list, focus, vertex);
                FigureObject *axis = create_line_by_two_points(list, focus, vertex);
                FigureObject *tangent = create_perpendicular_line(list, axis, vertex);
                FigureObject *inside = create_point_dilation(list, vertex, focus, create_free_number(list, 0.999));
                FigureObject *secant = create_perpendicular_line(list, axis, inside);
                for (int index = 0; index < 2; ++index) {
                    SCOPED_TRACE(index);
                    FigureObject *crossing = create_intersection_point_at_index(list, parabola, tangent, index);
                    ASSERT_NE(nullptr, crossing);
                    EXPECT_EQ(0, is_object_defined(crossing)) << "a stray crossing beside the vertex";
                    FigureObject *through = create_intersection_point_at_index(list, parabola, secant, index);
                    ASSERT_NE(nullptr, through);
                    EXPECT_EQ(1, is_object_defined(through));
                }
            }
}

// A circle centred on the normal of an ellipse or hyperbola at X (the bisector
// of the angle the foci make at X) and passing through X touches the conic
// there, as does the tangent at X: X stands for the touch, and no crossing is
// offered beside it, on a figure near the origin or ten metres off, some
// centimetres or ten metres across. Other crossings lie well away.
TEST_F(IntersectionPointsTest, CircleOrTangentTouchingAConicLeavesNoStrayCrossing) {
    const double sizes[] = {1, 1e3};
    const double offsets[] = {0, 1e3 + 0.1};
    for (double size : sizes)
        for (double offset : offsets)
            for (int hyperbola = 0; hyperbola < 2; ++hyperbola)
                for (int seed = 1; seed <= 30; ++seed) {
                    SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset << " hyperbola "
                                                    << hyperbola << " seed " << seed);
                    auto far = [&](double x, double y) { return point(offset + size * x, offset + size * y); };
                    FigureObject *f1 = far(0.4 * sin(seed * 12.99), 0.4 * sin(seed * 39.35));
                    FigureObject *f2 = far(2 + 0.4 * sin(seed * 78.23), -1 + 0.4 * sin(seed * 11.14));
                    FigureObject *x = far(1 + 1.5 * sin(seed * 3.7), 1.2 + sin(seed * 5.1));
                    FigureObject *conic = hyperbola ? create_hyperbola_by_foci(list, f1, f2, x)
                                                    : create_ellipse_by_foci(list, f1, f2, x);
                    if (!is_object_defined(conic)) continue;
                    // The normal bisects the angle of the foci at X for an ellipse,
                    // that of one focus and the other's mirror image for a hyperbola.
                    FigureObject *other = hyperbola ? create_point_central_symmetry(list, f2, x) : f2;
                    FigureObject *normal = create_angle_bisector(list, f1, x, other);
                    FigureObject *reach =
                        create_circle_by_center_and_point(list, x, far(1.5, 1.2 + 0.5 * sin(seed * 7.7)));
                    FigureObject *centre = create_intersection_point_at_index(list, normal, reach, seed % 2);
                    ASSERT_EQ(1, is_object_defined(centre));
                    FigureObject *circle = create_circle_by_center_and_point(list, centre, x);
                    FigureObject *tangent = create_perpendicular_line(list, normal, x);
                    for (FigureObject *touching : {circle, tangent})
                        for (int index = 0; index < (touching == circle ? 4 : 2); ++index) {
                            FigureObject *crossing = create_intersection_point_at_index(list, conic, touching, index);
                            ASSERT_NE(nullptr, crossing);
                            if (!is_object_defined(crossing)) continue;
                            Point2D p = at(crossing), q = at(x);
                            EXPECT_GT(hypot(p.x - q.x, p.y - q.y), 1e-3 * size)
                                << "a stray crossing beside X, index " << index
                                << (touching == circle ? " of the circle" : " of the tangent");
                        }
                }
}
