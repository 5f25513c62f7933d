// Facets: the face they copy from their solid, following it when it moves,
// their triangles rebuilt on request, copies and the drawn vertex. Their ray
// picks are in the table of solid_objects_test.cpp.
#include "core/geometry/facets.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"

#include "support/solid_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

using FacetsTest = SolidFixture;

double triangle_area(const FacetTriangle &t) {
    Point3D n;
    triangle_normal3(&t.corner[0], &t.corner[1], &t.corner[2], &n);
    return sqrt(n.x * n.x + n.y * n.y + n.z * n.z) / 2;
}

TEST_F(FacetsTest, FacetOfACubeFollowsItsSolid) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *cube = create_regular_polyhedron(list, a, b, 4);
    FigureObject *top = create_polyhedron_facet(list, cube, 0);
    ASSERT_NE(nullptr, top);
    // Built, not evaluated: no vertices until the first request.
    EXPECT_EQ(0, top->evaluated);
    EXPECT_EQ(nullptr, get_facet_data(top)->vertices);

    struct Case {
        Point2D b;
        double edge;   // the cube's edge: |AB| * sqrt(2)
    } cases[] = {{{2, 0}, 2 * sqrt(2.0)}, {{0, 3}, 3 * sqrt(2.0)}, {{1, 1}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edge);
        move(b, c.b.x, c.b.y);
        Point3D *vertices = nullptr, normal;
        int count = 0, convex = 0;
        ASSERT_EQ(1, query_facet_polygon(top, &vertices, &count, &normal, &convex));
        ASSERT_EQ(4, count);
        EXPECT_EQ(1, convex);
        for (int i = 0; i < count; ++i) EXPECT_NEAR(c.edge, vertices[i].z, 1e-12);
        EXPECT_NEAR(1, normal.z, 1e-12);
        release_block(vertices);
        EXPECT_EQ(0, get_facet_data(top)->triangulation_valid);

        FacetTriangle *triangles = nullptr;
        ASSERT_EQ(1, query_facet_triangles(top, &triangles, &count));
        ASSERT_EQ(2, count);
        EXPECT_NEAR(c.edge * c.edge, triangle_area(triangles[0]) + triangle_area(triangles[1]), 1e-9);
        EXPECT_NEAR(c.edge, triangles[0].corner[0].z, 1e-12);
        release_block(triangles);
        EXPECT_EQ(1, get_facet_data(top)->triangulation_valid);
    }
}

// Face 0 is the bottom, 1 the top, 2 the side on the edge from the last
// base vertex to the first; each follows the base when a vertex moves.
TEST_F(FacetsTest, PrismFacetsFollowAMovedBase) {
    FigureObject *a = point(0, 0), *b = point(4, 0), *c = point(0, 3);
    FigureObject *corners[3] = {a, b, c};
    FigureObject *prism = create_prism(list, create_polygon(list, corners, 3), number(2));
    FigureObject *bottom = create_polyhedron_facet(list, prism, 0);
    FigureObject *top = create_polyhedron_facet(list, prism, 1);
    FigureObject *closing = create_polyhedron_facet(list, prism, 2);
    ASSERT_TRUE(bottom && top && closing);
    struct Case {
        Point2D c;
        double base_area;
    } cases[] = {{{0, 3}, 6}, {{0, 5}, 10}, {{-4, 1}, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.base_area);
        move(c, k.c.x, k.c.y);
        struct Face {
            FigureObject *facet;
            int count;
            double area;
            double low, high;   // of the vertices' z
        } faces[] = {
            {bottom, 3, k.base_area, 0, 0},
            {top, 3, k.base_area, 2, 2},
            {closing, 4, 2 * hypot(k.c.x, k.c.y), 0, 2},
        };
        for (const Face &f : faces) {
            Point3D *vertices = nullptr, normal;
            int count = 0, convex = 0;
            ASSERT_EQ(1, query_facet_polygon(f.facet, &vertices, &count, &normal, &convex));
            ASSERT_EQ(f.count, count);
            for (int i = 0; i < count; ++i) {
                EXPECT_GE(vertices[i].z, f.low);
                EXPECT_LE(vertices[i].z, f.high);
                // The closing side lies over the segment from C to A.
                if (f.facet == closing) {
                    EXPECT_NEAR(0, k.c.x * vertices[i].y - k.c.y * vertices[i].x, 1e-9);
                }
            }
            release_block(vertices);
            EXPECT_EQ(0, get_facet_data(f.facet)->triangulation_valid);
            FacetTriangle *triangles = nullptr;
            ASSERT_EQ(1, query_facet_triangles(f.facet, &triangles, &count));
            double area = 0;
            for (int i = 0; i < count; ++i) area += triangle_area(triangles[i]);
            EXPECT_NEAR(f.area, area, 1e-9);
            release_block(triangles);
        }
    }
}

TEST_F(FacetsTest, FacetsOfMissingFacesAreUndefined) {
    FigureObject *a = point(0, 0), *b = point(2, 0);
    FigureObject *cube = create_regular_polyhedron(list, a, b, 4);
    FigureObject *beyond = create_polyhedron_facet(list, cube, 6);
    FigureObject *last = create_polyhedron_facet(list, cube, 5);
    ASSERT_TRUE(beyond && last);
    EXPECT_EQ(0, is_object_defined(beyond));
    EXPECT_EQ(1, is_object_defined(last));
    // The solid itself undefined: so is every facet.
    move(b, 0, 0);
    EXPECT_EQ(0, is_object_defined(last));
    Point3D sentinel[1];
    Point3D *vertices = sentinel;
    Point3D normal = {1, 1, 1};
    int count = 9, convex = 9;
    EXPECT_EQ(0, query_facet_polygon(last, &vertices, &count, &normal, &convex));
    EXPECT_EQ(nullptr, vertices);
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, convex);
    EXPECT_EQ(0, normal.x + normal.y + normal.z);
    int n = -1;
    EXPECT_EQ(1, query_facet_index(last, &n));
    EXPECT_EQ(5, n);
    EXPECT_EQ(0, query_facet_index(cube, &n));
    EXPECT_EQ(0, n);
}

TEST_F(FacetsTest, CopyAndDrawing) {
    FigureObject *cube = create_regular_polyhedron(list, point(0, 0), point(2, 0), 4);
    FigureObject *top = create_polyhedron_facet(list, cube, 0);
    ASSERT_EQ(1, is_object_defined(top));
    FacetData copy = {};
    ASSERT_EQ(1, copy_facet_data(get_facet_data(top), &copy));
    ASSERT_EQ(4, copy.vertex_count);
    EXPECT_NE(get_facet_data(top)->vertices, copy.vertices);
    ASSERT_EQ(1, triangulate_facet(&copy));
    // An allocation failure leaves the target whole.
    FacetData triangle = {};
    Point3D corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.vertices = corners;
    triangle.vertex_count = 3;
    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, copy_facet_data(&triangle, &copy));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(4, copy.vertex_count);
    EXPECT_EQ(1, copy.triangulation_valid);
    // A source below three vertices empties the target.
    triangle.vertex_count = 2;
    EXPECT_EQ(0, copy_facet_data(&triangle, &copy));
    EXPECT_EQ(nullptr, copy.vertices);
    EXPECT_EQ(nullptr, copy.triangles);
    EXPECT_EQ(0, copy.vertex_count);

    // Drawn as its first vertex inside the view: the corners of the top
    // square are (±2, 0) and (0, ±2) in the loop's order.
    DrawShape shape;
    clear_draw_shape(&shape);
    Box2D around_b = {1, -1, 3, 1}, away = {5, 5, 6, 6};
    ASSERT_EQ(1, clip_facet_to_rect(top, &around_b, &shape));
    EXPECT_EQ(1, shape.count);
    EXPECT_NEAR(2, shape.points[0].x, 1e-12);
    EXPECT_NEAR(0, shape.points[0].y, 1e-12);
    EXPECT_EQ(1, clip_facet_to_rect(top, &around_b, nullptr));
    EXPECT_EQ(0, clip_facet_to_rect(top, &away, &shape));
    EXPECT_EQ(0, shape.count);
    release_draw_shape(&shape);
}

}  // namespace
