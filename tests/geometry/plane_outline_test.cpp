/*
 * Tests polygon outline routines on small hand-built polygons. They cover the even-odd inside
 * test, convexity and regular-polygon detection, and outline parameters, whose integer part picks
 * an edge and whose fraction picks a point along it. Also covered are nearest-point projection,
 * area, perimeter and orientation, collinear-vertex removal, and fan coordinates that map a point
 * to two numbers and back. The star helper builds regular pentagons and pentagrams, and kSquare is
 * shared across tests.
 */
#include "core/geometry/plane_outline.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

const double PI = 3.141592653589793;

// n points on the circle of radius r about (cx, cy), visiting every step-th.
void star(Point2D *v, int n, int step, double cx = 2, double cy = -1, double r = 3) {
    for (int i = 0; i < n; ++i) {
        // The 0.3 offset keeps vertices off the axes. Vertex i takes circle position (i*step) % n,
        // so n = 5 with step 2 visits positions 0, 2, 4, 1, 3 and traces a pentagram, while step 1
        // traces a convex pentagon.
        double angle = 0.3 + 2 * PI * ((i * step) % n) / n;
        v[i].x = cx + r * cos(angle);
        v[i].y = cy + r * sin(angle);
    }
}

// A unit square in counter-clockwise order; its signed area is +1.
const Point2D kSquare[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

// Points on the right and top edges, and the corner (1,1), count as inside. Points on the left and
// bottom edges, and the other three corners, count as outside. Boundary points are thus split by a
// half-open rule.
TEST(PlaneOutline, EvenOddTestOnEdgesAndCorners) {
    struct Case {
        Point2D x;
        int inside;
    } cases[] = {
        {{1, 0.5}, 1},   {{0.5, 1}, 1}, {{1, 1}, 1},   {{0.5, 0.5}, 1}, {{0, 0.5}, 0},
        {{0.5, 0}, 0},   {{0, 0}, 0},   {{1, 0}, 0},   {{0, 1}, 0},     {{1.5, 0.5}, 0},
        {{0.5, -1}, 0},  {{-1, 0.5}, 0},
    };
    // The fourth argument takes 0 and 1 here, and both give the same answers for this square.
    for (int stop = 0; stop < 2; ++stop) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "(" << c.x.x << ", " << c.x.y << ") stop " << stop);
            // Preset to 5, so a call that never writes the flag is caught.
            int inside = 5;
            ASSERT_EQ(1, test_point_in_polygon(&c.x, kSquare, 4, stop, &inside));
            EXPECT_EQ(c.inside, inside);
        }
    }
    int inside = 5;
    Point2D x = {0.5, 0.5};
    // With only two vertices the test returns 0 and still sets inside to 0.
    EXPECT_EQ(0, test_point_in_polygon(&x, kSquare, 2, 0, &inside));
    EXPECT_EQ(0, inside);
    // A pentagram's centre is crossed twice on each side: outside by parity.
    Point2D pentagram[5];
    star(pentagram, 5, 2, 0, 0, 1);
    Point2D centre = {0, 0};
    ASSERT_EQ(1, test_point_in_polygon(&centre, pentagram, 5, 0, &inside));
    EXPECT_EQ(0, inside);
}

TEST(PlaneOutline, ConvexityAndRegularityOfPentagonAndPentagram) {
    Point2D pentagon[5], pentagram[5];
    star(pentagon, 5, 1);
    star(pentagram, 5, 2);
    EXPECT_EQ(1, is_convex_outline(5, pentagon));
    EXPECT_EQ(0, is_convex_outline(5, pentagram));  // turns one way but crosses itself

    Point2D centre;
    int count, step;
    // Detection finds the centre (2,-1) used by star, a count of five and step 1. The pentagram
    // gives step 2 with the same centre. All three outputs may be null.
    ASSERT_EQ(1, detect_regular_polygon(5, pentagon, &centre, &count, &step));
    EXPECT_NEAR(2, centre.x, 1e-12);
    EXPECT_NEAR(-1, centre.y, 1e-12);
    EXPECT_EQ(5, count);
    EXPECT_EQ(1, step);
    ASSERT_EQ(1, detect_regular_polygon(5, pentagram, &centre, &count, &step));
    EXPECT_EQ(2, step);
    EXPECT_NEAR(2, centre.x, 1e-12);
    EXPECT_EQ(1, detect_regular_polygon(5, pentagon, nullptr, nullptr, nullptr));

    // A vertex in the middle of a straight side, (1,0), does not break convexity. The L shape's
    // reflex corner at (1,1) does, and fewer than three vertices give -1.
    const Point2D side_on_edge[5] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(1, is_convex_outline(5, side_on_edge));
    const Point2D l_shape[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_EQ(0, is_convex_outline(6, l_shape));
    EXPECT_EQ(-1, is_convex_outline(2, l_shape));

    // Widening the square by 2e-8 is enough to fail regularity. The step output, preset to 9, is
    // written as 0 on failure.
    const Point2D near_square[4] = {{0, 0}, {1.00000002, 0}, {1.00000002, 1}, {0, 1}};
    step = 9;
    EXPECT_EQ(0, detect_regular_polygon(4, near_square, &centre, &count, &step));
    EXPECT_EQ(0, step);
    EXPECT_EQ(1, detect_regular_polygon(4, kSquare, nullptr, &count, &step));
    EXPECT_EQ(-1, detect_regular_polygon(2, kSquare, nullptr, nullptr, nullptr));
}

TEST(PlaneOutline, OutlineParametersAndNearestPoint) {
    Point2D point, direction;
    // Parameter 2.25 selects edge 2, from (1,1) to (0,1), a quarter of the way along, so x = 0.75.
    // Parameter 3.5 lands on the closing edge from (0,1) back to (0,0). Valid parameters lie in
    // [0, n): 4, -0.5 and 1e300 give -2, and a null output gives 0.
    ASSERT_EQ(1, point_at_outline_parameter(2.25, &point, kSquare, 4));
    EXPECT_DOUBLE_EQ(0.75, point.x);
    EXPECT_DOUBLE_EQ(1, point.y);
    ASSERT_EQ(1, point_at_outline_parameter(3.5, &point, kSquare, 4));  // closing edge
    EXPECT_DOUBLE_EQ(0.5, point.y);
    EXPECT_EQ(-2, point_at_outline_parameter(4, &point, kSquare, 4));
    EXPECT_EQ(-2, point_at_outline_parameter(-0.5, &point, kSquare, 4));
    EXPECT_EQ(-2, point_at_outline_parameter(1e300, &point, kSquare, 4));
    EXPECT_EQ(0, point_at_outline_parameter(1, nullptr, kSquare, 4));
    // Parameter 3.9 picks edge 3, whose unit direction is (0,-1). A two-vertex outline is refused.
    ASSERT_EQ(1, outline_edge_direction(3.9, 4, &direction, kSquare));
    EXPECT_EQ(0, direction.x);
    EXPECT_EQ(-1, direction.y);
    EXPECT_EQ(0, outline_edge_direction(1, 2, &direction, kSquare));

    struct Case {
        Point2D x;
        double u, distance;
    } cases[] = {
        {{1, 0}, 1, 0},          // on vertex 1: the edge that starts there
        {{1, 1}, 2, 0},          // on vertex 2
        {{0.3, -2}, 0.3, 2},     // below the first edge
        {{2, 2}, 2, sqrt(2.0)},  // nearest to corner 2
        {{-1, 0.5}, 3.5, 1},     // left of the closing edge
    };
    // A point on a vertex gets the parameter of the edge that starts there. (0.3,-2) drops onto
    // the first edge at 0.3, distance 2. (2,2) is nearest corner 2, at distance sqrt(2). (-1,0.5)
    // meets the closing edge at 3.5.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x.x << ", " << c.x.y << ")");
        double u, distance;
        ASSERT_EQ(1, project_point_on_polygon_outline(kSquare, 4, &c.x, &point, &u, &distance));
        EXPECT_DOUBLE_EQ(c.u, u);
        EXPECT_DOUBLE_EQ(c.distance, distance);
    }
    double u;
    // An empty polygon gives -2.
    EXPECT_EQ(-2, project_point_on_polygon_outline(kSquare, 0, &point, nullptr, &u, nullptr));
}

TEST(PlaneOutline, MeasuresAndCollinearVertices) {
    double area, length, turn;
    // The counter-clockwise square has area +1, and the 3 by 2 rectangle listed clockwise has -6.
    // Two vertices give area 0 but still succeed. The perimeter is 2*(3+2) = 10, and two vertices
    // are refused.
    ASSERT_EQ(1, compute_signed_area(4, kSquare, &area));
    EXPECT_EQ(1, area);
    const Point2D clockwise[4] = {{0, 0}, {0, 2}, {3, 2}, {3, 0}};
    ASSERT_EQ(1, compute_signed_area(4, clockwise, &area));
    EXPECT_EQ(-6, area);
    ASSERT_EQ(1, compute_signed_area(2, clockwise, &area));
    EXPECT_EQ(0, area);
    ASSERT_EQ(1, compute_outline_perimeter(clockwise, 4, &length));
    EXPECT_EQ(10, length);
    EXPECT_EQ(0, compute_outline_perimeter(clockwise, 2, &length));

    // The first three vertices are collinear, yet the turn still comes out positive, so a flat
    // first corner does not decide the sign. With every vertex on one line there is no turn: the
    // result is -1 and turn is 0.
    const Point2D flat_start[5] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}};
    ASSERT_EQ(1, compute_outline_orientation(5, flat_start, &turn));
    EXPECT_GT(turn, 0);
    ASSERT_EQ(1, compute_outline_orientation(4, clockwise, &turn));
    EXPECT_LT(turn, 0);
    const Point2D all_flat[3] = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(-1, compute_outline_orientation(3, all_flat, &turn));
    EXPECT_EQ(0, turn);

    // Dropping the four side midpoints leaves the 2 by 2 square, whose area is 4.
    Point2D with_midpoints[8] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    int n = 8;
    ASSERT_EQ(1, remove_collinear_vertices(&n, with_midpoints));
    ASSERT_EQ(4, n);
    double reduced_area;
    compute_signed_area(n, with_midpoints, &reduced_area);
    EXPECT_EQ(4, reduced_area);
    // When no proper polygon would remain, -1 is returned. The four-point line still writes back
    // the shortened count 3.
    Point2D flat_triangle[3] = {{0, 0}, {1, 1}, {2, 2}};
    n = 3;
    EXPECT_EQ(-1, remove_collinear_vertices(&n, flat_triangle));
    Point2D all_on_a_line[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    n = 4;
    EXPECT_EQ(-1, remove_collinear_vertices(&n, all_on_a_line));
    EXPECT_EQ(3, n);  // the count written back matches the shortened array

    Point2D mean;
    // The vertex mean of flat_start is x = (0+1+2+2+0)/5 = 1 and y = (0+0+0+1+1)/5 = 0.4. Fewer
    // than three vertices give 0.
    ASSERT_EQ(1, compute_vertex_centroid(&mean, flat_start, 5));
    EXPECT_DOUBLE_EQ(1, mean.x);
    EXPECT_DOUBLE_EQ(0.4, mean.y);
    EXPECT_EQ(0, compute_vertex_centroid(&mean, flat_start, 2));
}

TEST(PlaneOutline, FanCoordinatesRoundTrip) {
    const Point2D hexagon[6] = {{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}};  // mean (2, 2)
    double first = 9, second = 9;
    Point2D mean = {2, 2};
    // The vertex mean maps to fan coordinates (0,0). Points inside come back from
    // point_in_polygon_at within 1e-12, while points outside come back lying on the outline.
    ASSERT_EQ(1, locate_point_in_polygon(6, hexagon, &mean, &first, &second));
    EXPECT_EQ(0, first);
    EXPECT_EQ(0, second);

    struct Case {
        Point2D x;
        bool outside;
    } cases[] = {{{3, 1.5}, false}, {{1, 3}, false}, {{2.5, 2.9}, false},
                 {{30, 5}, true},   {{-7, -9}, true}, {{4, 2}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x.x << ", " << c.x.y << ")");
        ASSERT_EQ(1, locate_point_in_polygon(6, hexagon, &c.x, &first, &second));
        Point2D back;
        ASSERT_EQ(1, point_in_polygon_at(6, first, second, hexagon, &back));
        if (!c.outside) {
            EXPECT_NEAR(c.x.x, back.x, 1e-12);
            EXPECT_NEAR(c.x.y, back.y, 1e-12);
        } else {
            double u, distance;
            ASSERT_EQ(1, project_point_on_polygon_outline(hexagon, 6, &back, nullptr, &u, &distance));
            EXPECT_LT(distance, 1e-12);  // moved onto the outline
        }
    }
    // Passing the same address for both outputs is refused with -1. With six vertices, a first
    // coordinate of 6.5 gives -2 and a second of 1.5 gives -3. Two vertices give 0.
    EXPECT_EQ(-1, locate_point_in_polygon(6, hexagon, &mean, &first, &first));
    Point2D out;
    EXPECT_EQ(-2, point_in_polygon_at(6, 6.5, 0.5, hexagon, &out));
    EXPECT_EQ(-3, point_in_polygon_at(6, 1.5, 1.5, hexagon, &out));
    EXPECT_EQ(0, point_in_polygon_at(2, 0.5, 0.5, hexagon, &out));
}

// A polygon whose two vertices were dragged onto one another has an edge of
// no length: it holds no fan triangle, and points inside still find theirs.
TEST(PlaneOutline, FanCoordinatesWithARepeatedVertex) {
    // Vertex (4,0) appears twice, giving a zero-length edge. The cases include that vertex itself
    // and the point (2,0) on the bottom edge.
    const Point2D square[5] = {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Point2D cases[] = {{3, 1}, {1, 3}, {3.5, 0.2}, {4, 0}, {2, 0}, {1, 1}};
    for (const Point2D &x : cases) {
        SCOPED_TRACE(testing::Message() << "(" << x.x << ", " << x.y << ")");
        double first = 9, second = 9;
        ASSERT_EQ(1, locate_point_in_polygon(5, square, &x, &first, &second));
        Point2D back;
        ASSERT_EQ(1, point_in_polygon_at(5, first, second, square, &back));
        EXPECT_NEAR(x.x, back.x, 1e-12);
        EXPECT_NEAR(x.y, back.y, 1e-12);
    }
}
