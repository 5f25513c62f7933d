/*
 * Exercises a planar map that is started as a bounding rectangle and then takes vertices and
 * segments. Points within the merge distance are merged and crossing segments are split. Its faces
 * are then labelled by even-odd parity or by union, and triangles or outline edges are handed out
 * through callbacks. The helpers build a map around outlines, insert them, label the faces and
 * collect the triangles, passing back the first failing code. Collected triangles are checked by
 * count, orientation and area against shoelace areas, and by sampling points against the even-odd
 * rule. Cases with near-equal outlines, stray segments and memory running out must either fill
 * correctly or report failure.
 */
#include "core/geometry/planar_subdivision.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/base/core_memory.h"

#include "support/random_polygons.h"

namespace {

// Counts of records in the map's three linked lists.
struct Counts {
    int vertices, edges, faces;
};

// Walks each list from its head through next.
Counts count_records(const PlanarMap *map) {
    Counts c = {0, 0, 0};
    for (MapVertex *v = map->lists->vertices; v; v = v->next) ++c.vertices;
    for (MapEdge *e = map->lists->edges; e; e = e->next) ++c.edges;
    for (MapFace *f = map->lists->faces; f; f = f->next) ++c.faces;
    return c;
}

// The triangle callback copies each triangle into the vector passed as user data. Returning 1
// keeps the walk going.
int collect_triangle(const MapTriangle *triangle, void *user_data) {
    static_cast<std::vector<MapTriangle> *>(user_data)->push_back(*triangle);
    return 1;
}

// Twice the signed area, from a cross product, and positive for counter-clockwise corners. For
// example, (0,0), (1,0), (0,1) gives 1.
double doubled_area(const MapTriangle &t) {
    return (t.corner[1].x - t.corner[0].x) * (t.corner[2].y - t.corner[0].y) -
           (t.corner[1].y - t.corner[0].y) * (t.corner[2].x - t.corner[0].x);
}

double total_area(const std::vector<MapTriangle> &triangles) {
    double sum = 0;
    for (const MapTriangle &t : triangles) sum += 0.5 * doubled_area(t);
    return sum;
}

// Inserts each outline's edges as a polygon fill does: the closing edge first,
// then in vertex order. 1, or the first failing code.
int insert_outlines(PlanarMap *map, const std::vector<std::vector<Point2D>> &outlines) {
    // The loop stops at the first code other than 1, and that code is passed on.
    for (const std::vector<Point2D> &v : outlines) {
        int n = (int)v.size();
        int code = insert_map_segment(v[n - 1].x, v[n - 1].y, v[0].x, v[0].y, map);
        for (int i = 0; code == 1 && i + 1 < n; ++i)
            code = insert_map_segment(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, map);
        if (code != 1) return code;
    }
    return 1;
}

// Triangulates outlines on a map grown by 1 around them; 1 with the inside
// triangles, or the first failing code.
int fill_outlines(const std::vector<std::vector<Point2D>> &outlines, bool by_parity,
                  std::vector<MapTriangle> *triangles) {
    // The box covers every outline point and is grown by 1 on each side, so no outline touches the
    // map's border. For example, the unit square's map runs from (-1,-1) to (2,2). -100 marks a
    // map that could not be made. enumerate_map_triangles returns a count when it succeeds, so any
    // count of 0 or more becomes 1. The map is freed on every path once made.
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    for (const auto &v : outlines)
        for (const Point2D &p : v) {
            xmin = fmin(xmin, p.x), ymin = fmin(ymin, p.y);
            xmax = fmax(xmax, p.x), ymax = fmax(ymax, p.y);
        }
    PlanarMap *map = new_planar_map();
    if (!map) return -100;
    int code = start_planar_map(map, xmin - 1, ymin - 1, xmax + 1, ymax + 1);
    if (code == 1) code = insert_outlines(map, outlines);
    if (code == 1) code = by_parity ? label_faces_by_parity(map) : label_faces_by_union(map);
    if (code == 1) {
        code = enumerate_map_triangles(map, collect_triangle, triangles);
        if (code >= 0) code = 1;
    }
    free_planar_map(map);
    return code;
}

// The corners run counter-clockwise from (x, y).
std::vector<Point2D> square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

}  // namespace

// A fresh map holds no records and places every point outside. A zero-width rectangle, a height of
// 5e-9 and a null map are all refused. A started map has the four corners, four sides plus one
// diagonal, and two triangular faces. Every face starts with flags 0x30 and id -1.
TEST(PlanarSubdivision, FreshAndStartedMaps) {
    PlanarMap *map = new_planar_map();
    ASSERT_NE(nullptr, map);
    Counts c = count_records(map);
    EXPECT_EQ(0, c.vertices + c.edges + c.faces);
    MapLocation location;
    ASSERT_EQ(1, locate_in_map(map, &location, 0, 0));
    EXPECT_EQ(MAP_OUTSIDE, location.kind);

    EXPECT_EQ(0, start_planar_map(map, 1, 0, 1, 5));
    EXPECT_EQ(0, start_planar_map(map, 0, 0, 5, 0.000000005));
    EXPECT_EQ(-1, start_planar_map(nullptr, 0, 0, 1, 1));
    ASSERT_EQ(1, start_planar_map(map, -1, -2, 3, 4));
    c = count_records(map);
    EXPECT_EQ(4, c.vertices);
    EXPECT_EQ(5, c.edges);
    EXPECT_EQ(2, c.faces);
    EXPECT_EQ(-1, map->xmin);
    EXPECT_EQ(4, map->ymax);
    ASSERT_NE(nullptr, map->lists->border_edge);
    EXPECT_NE(nullptr, map->lists->border_edge->face[0]);
    EXPECT_EQ(nullptr, map->lists->border_edge->face[1]);
    for (MapFace *f = map->lists->faces; f; f = f->next) {
        EXPECT_EQ(0x30, f->flags);
        EXPECT_EQ(-1, f->id);
    }

    // Starting again clears the map first.
    Point2D lo = {0, 0}, hi = {2, 2};
    // The high corner comes first. With the corners swapped, the map is refused.
    ASSERT_EQ(1, insert_map_segment(0.5, 0.5, 1.5, 1.5, map));
    ASSERT_EQ(1, start_planar_map_from_corners(&hi, map, &lo));
    c = count_records(map);
    EXPECT_EQ(4, c.vertices);
    EXPECT_EQ(5, c.edges);
    EXPECT_EQ(0, start_planar_map_from_corners(&lo, map, &hi));
    // free_planar_map returns 1 for a map and 0 for null. release_triangulation_map also nulls the
    // caller's pointer.
    EXPECT_EQ(1, free_planar_map(map));
    EXPECT_EQ(0, free_planar_map(nullptr));

    PlanarMap *held = new_planar_map();
    EXPECT_EQ(1, release_triangulation_map(&held));
    EXPECT_EQ(nullptr, held);
}

TEST(PlanarSubdivision, UnitSquareGivesTwoCounterClockwiseTriangles) {
    // Both labellings give two counter-clockwise triangles of area 1/2. Only square sides carry
    // edge_code 1, the diagonal carries 0, and segments inserted without ids leave every id at -1.
    for (int by_parity = 0; by_parity < 2; ++by_parity) {
        SCOPED_TRACE(by_parity ? "parity" : "union");
        std::vector<MapTriangle> triangles;
        ASSERT_EQ(1, fill_outlines({square(0, 0, 1)}, by_parity, &triangles));
        ASSERT_EQ(2u, triangles.size());
        for (const MapTriangle &t : triangles) {
            EXPECT_NEAR(1.0, doubled_area(t), 1e-15);  // counter-clockwise, area ½
            int on_outline = 0;
            for (int i = 0; i < 3; ++i) {
                Point2D a = t.corner[i], b = t.corner[(i + 1) % 3];
                bool side = a.x == b.x || a.y == b.y;  // a side of the square, not the diagonal
                EXPECT_EQ(side ? 1 : 0, t.edge_code[i]) << "edge " << i;
                on_outline += side;
                EXPECT_EQ(-1, t.vertex_id[i]);
                EXPECT_EQ(-1, t.edge_id[i]);
            }
            EXPECT_EQ(2, on_outline);
        }
    }
}

TEST(PlanarSubdivision, ParityAndUnionOfOverlappingSquares) {
    const std::vector<std::vector<Point2D>> squares = {square(0, 0, 2), square(1, 1, 2)};
    std::vector<MapTriangle> parity, united;
    ASSERT_EQ(1, fill_outlines(squares, true, &parity));
    ASSERT_EQ(1, fill_outlines(squares, false, &united));
    // The squares overlap in the unit square from 1 to 2. Parity gives 4 + 4 - 2 = 6 and union
    // gives 4 + 4 - 1 = 7.
    EXPECT_NEAR(6, total_area(parity), 1e-12);  // the common unit square is outside
    EXPECT_NEAR(7, total_area(united), 1e-12);
    Point2D common = {1.5, 1.5};
    for (const MapTriangle &t : parity) EXPECT_FALSE(in_triangle(t, common));

    // The union's outline: eight segments after splitting at the two crossings.
    PlanarMap *map = new_planar_map();
    // The crossings at (2,1) and (1,2) split two sides of each square, giving 6 pieces per square
    // and 12 in all. Of these, 8 lie on the union's border, with a total length equal to the
    // perimeter 2 * (3 + 3) = 12.
    ASSERT_EQ(1, start_planar_map(map, -1, -1, 4, 4));
    ASSERT_EQ(1, insert_outlines(map, squares));
    ASSERT_EQ(1, label_faces_by_union(map));
    struct Collector {
        int seen, kept;
        double length;
    } collector = {0, 0, 0};
    auto consumer = [](const MapOutlineEdge *edge, void *data) -> int {
        Collector *c = static_cast<Collector *>(data);
        ++c->seen;
        if (edge->side_flag) {
            ++c->kept;
            c->length += hypot(edge->end.x - edge->start.x, edge->end.y - edge->start.y);
        }
        return 1;
    };
    int handed = enumerate_outline_edges(map, consumer, &collector);
    EXPECT_EQ(collector.seen, handed);
    EXPECT_EQ(12, handed);  // every piece of both squares
    EXPECT_EQ(8, collector.kept);
    EXPECT_NEAR(12, collector.length, 1e-12);
    // A consumer that stops at once still counts the one edge it was handed. A null consumer
    // returns -1.
    auto stop_at_first = [](const MapOutlineEdge *, void *) -> int { return 0; };
    EXPECT_EQ(1, enumerate_outline_edges(map, stop_at_first, nullptr));
    EXPECT_EQ(-1, enumerate_outline_edges(map, nullptr, nullptr));
    free_planar_map(map);
}

TEST(PlanarSubdivision, InsertionRulesForPointsAndSegments) {
    PlanarMap *map = new_planar_map();
    ASSERT_EQ(1, start_planar_map(map, -1, -1, 2, 2));
    MapVertex *first, *again;
    ASSERT_EQ(1, insert_map_vertex(map, &first, 0.5, 0.5));
    // The second point is 6e-6 off in both axes, about 8.5e-6 away, which is under 1e-5, so the
    // existing vertex comes back.
    ASSERT_EQ(1, insert_map_vertex(map, &again, 0.5 + 6e-6, 0.5 - 6e-6));
    EXPECT_EQ(first, again);  // within 1e-5: the existing vertex
    // x = 5 is beyond the map's xmax of 2, so both the vertex and the segment reaching it are
    // refused.
    EXPECT_EQ(0, insert_map_vertex(map, &again, 5, 0.5));
    EXPECT_EQ(nullptr, again);
    EXPECT_EQ(0, insert_map_segment(0, 0, 5, 0.5, map));

    Counts before = count_records(map);
    // The segment is 1e-6 long, so both ends merge into one vertex. No edge is added, but the
    // vertex is marked as a segment end.
    ASSERT_EQ(1, insert_map_segment(0.5, 0.5, 0.5 + 1e-6, 0.5, map));  // both ends on one vertex
    Counts after = count_records(map);
    EXPECT_EQ(before.edges, after.edges);
    EXPECT_TRUE(first->flags & MAP_VERTEX_SEGMENT_END);

    // A segment crossing a constraint splits it; both halves keep the bit.
    ASSERT_EQ(1, insert_map_segment(0, 1, 1.5, 1, map));
    // y = 1 and x = 0.75 cross at (0.75, 1), so each splits in two, giving four constrained edges.
    ASSERT_EQ(1, insert_map_segment(0.75, 0, 0.75, 1.5, map));
    int constrained = 0;
    MapVertex *crossing = nullptr;
    for (MapEdge *e = map->lists->edges; e; e = e->next) constrained += (e->constraint & 1);
    for (MapVertex *v = map->lists->vertices; v; v = v->next)
        if (fabs(v->x - 0.75) < 1e-12 && fabs(v->y - 1) < 1e-12) crossing = v;
    EXPECT_EQ(4, constrained);
    ASSERT_NE(nullptr, crossing);

    // The same segment again: its pieces are marked doubled and even-covered.
    ASSERT_EQ(1, insert_map_segment(0, 1, 1.5, 1, map));
    // Both halves of the y = 1 segment, between x 0 and 1.5 through the crossing, get both flags.
    int doubled = 0;
    for (MapEdge *e = map->lists->edges; e; e = e->next)
        if (e->constraint & MAP_EDGE_DOUBLED) {
            ++doubled;
            EXPECT_TRUE(e->constraint & MAP_EDGE_EVEN_COVER);
            EXPECT_EQ(1, fabs(e->vertex[0]->y - 1) < 1e-12 && fabs(e->vertex[1]->y - 1) < 1e-12);
        }
    EXPECT_EQ(2, doubled);

    MapEdge *edge = nullptr;
    // Joining a vertex to itself gives -1, a last argument of 257 gives -999, and 0 succeeds with
    // the edge's id set to 42.
    EXPECT_EQ(-1, insert_map_constraint(map, first, first, 1, -1, &edge, 0));
    EXPECT_EQ(-999, insert_map_constraint(map, first, crossing, 1, -1, &edge, 257));
    ASSERT_EQ(1, insert_map_constraint(map, first, crossing, 1, 42, &edge, 0));
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(42, edge->id);

    MapLocation location;
    // (0.75, 0.25) lies on the vertical segment and (1.5, 1) is an end of the horizontal one.
    // (1.9, -0.9) lies in a face, and x 2.5 is beyond xmax.
    ASSERT_EQ(1, locate_in_map(map, &location, 0.75, 0.25));
    EXPECT_EQ(MAP_ON_EDGE, location.kind);
    ASSERT_EQ(1, locate_in_map(map, &location, 1.5, 1));
    EXPECT_EQ(MAP_AT_VERTEX, location.kind);
    ASSERT_EQ(1, locate_in_map(map, &location, 1.9, -0.9));
    EXPECT_EQ(MAP_IN_FACE, location.kind);
    ASSERT_EQ(1, locate_in_map(map, &location, 2.5, 0));
    EXPECT_EQ(MAP_OUTSIDE, location.kind);
    free_planar_map(map);
}

TEST(PlanarSubdivision, RandomSimplePolygonsFillTheirShoelaceArea) {
    std::mt19937 rng(11);
    for (int k = 0; k < 150; ++k) {
        // 3 to 42 corners. A simple polygon triangulates into exactly n - 2 triangles, all
        // counter-clockwise, whose area matches the shoelace area within a relative 1e-9.
        int n = 3 + k % 40;
        std::vector<Point2D> v = random_simple_polygon(rng, n);
        double area;
        compute_signed_area(n, v.data(), &area);
        std::vector<MapTriangle> triangles;
        SCOPED_TRACE(testing::Message() << "polygon " << k << " with " << n << " vertices");
        ASSERT_EQ(1, fill_outlines({v}, true, &triangles));
        EXPECT_EQ((size_t)(n - 2), triangles.size());
        EXPECT_NEAR(fabs(area), total_area(triangles), 1e-9 * (1 + fabs(area)));
        for (const MapTriangle &t : triangles) EXPECT_GE(doubled_area(t), 0);
    }
}

TEST(PlanarSubdivision, SelfIntersectingOutlinesFollowTheEvenOddRule) {
    // Random crossing outlines, star polygons and grid outlines whose edges
    // overlap: every sample point away from the outline is covered by exactly
    // one triangle when the even-odd test puts it inside, by none otherwise.
    std::mt19937 rng(5);
    // The three families are free points that cross, star polygons that step around a circle, and
    // points on even grid coordinates 0..8, whose edges overlap.
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 120; ++k) {
        std::vector<Point2D> v;
        int family = k % 3;
        if (family == 0) {
            int n = 3 + (int)(unit(rng) * 30);
            for (int i = 0; i < n; ++i) v.push_back({10 * unit(rng), 10 * unit(rng)});
        } else if (family == 1) {
            int n = 5 + (int)(unit(rng) * 30);
            int step = 2 + (int)(unit(rng) * ((n - 1) / 2 - 1));
            for (int i = 0; i < n; ++i) {
                double angle = 0.3 + 2 * 3.141592653589793 * ((i * step) % n) / n;
                v.push_back({5 + 4 * cos(angle), 5 + 4 * sin(angle)});
            }
        } else {
            int n = 4 + (int)(unit(rng) * 20);
            for (int i = 0; i < n; ++i)
                v.push_back({floor(unit(rng) * 5) * 2, floor(unit(rng) * 5) * 2});
        }
        int n = (int)v.size();
        SCOPED_TRACE(testing::Message() << "outline " << k << " with " << n << " vertices");
        std::vector<MapTriangle> triangles;
        ASSERT_EQ(1, fill_outlines({v}, true, &triangles));
        for (int s = 0; s < 300; ++s) {
            // Samples lie in [-1, 11] squared. Points within 1e-6 of the outline are skipped,
            // since their side is not well defined. Passing 0 to test_point_in_polygon gives the
            // even-odd answer compared here.
            Point2D p = {12 * unit(rng) - 1, 12 * unit(rng) - 1};
            double u, distance;
            project_point_on_polygon_outline(v.data(), n, &p, nullptr, &u, &distance);
            if (distance < 1e-6) continue;
            int inside = 0, covering = 0;
            test_point_in_polygon(&p, v.data(), n, 0, &inside);
            for (const MapTriangle &t : triangles) covering += in_triangle(t, p);
            ASSERT_EQ(inside, covering) << "at (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(PlanarSubdivision, FailuresAreReportedNotFilled) {
    // An open chain cannot be filled by parity: both sides of it agree.
    PlanarMap *map = new_planar_map();
    // Two segments that do not close: parity labelling returns 0. Union succeeds, and the walk
    // hands out no triangles.
    ASSERT_EQ(1, start_planar_map(map, 0, 0, 10, 10));
    ASSERT_EQ(1, insert_map_segment(2, 2, 8, 3, map));
    ASSERT_EQ(1, insert_map_segment(8, 3, 5, 8, map));
    EXPECT_EQ(0, label_faces_by_parity(map));
    EXPECT_EQ(1, label_faces_by_union(map));  // the union of nothing enclosed is empty
    std::vector<MapTriangle> triangles;
    EXPECT_EQ(0, enumerate_map_triangles(map, collect_triangle, &triangles));
    free_planar_map(map);

    // A segment crossing more than 250 edges: the trace's cap answers.
    map = new_planar_map();
    // 400 vertices in two staggered rows at y 0.5 and -0.5. The nearly flat segment between them
    // must cross the triangulation edges that join the rows.
    ASSERT_EQ(1, start_planar_map(map, -1, -1, 4, 1));
    MapVertex *vertex;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(1, insert_map_vertex(map, &vertex, 0.015 * i, 0.5));
        ASSERT_EQ(1, insert_map_vertex(map, &vertex, 0.015 * i + 0.0075, -0.5));
    }
    EXPECT_EQ(-998, insert_map_segment(-0.5, 0.01, 3.5, -0.01, map));
    free_planar_map(map);

    // Memory running out at any point of a fill is answered with a failure.
    const std::vector<std::vector<Point2D>> outlines = {square(0, 0, 2), square(1, 1, 2)};
    // Budgets 0, 7, ..., 392 give 57 runs. Each failure is only counted, but each success must
    // still fill area 6, and at least one run must fail.
    int failures = 0;
    for (long budget = 0; budget < 400; budget += 7) {
        std::vector<MapTriangle> found;
        set_allocation_failure_countdown(budget);
        int code = fill_outlines(outlines, true, &found);
        set_allocation_failure_countdown(-1);
        if (code != 1) {
            ++failures;
        } else {
            EXPECT_NEAR(6, total_area(found), 1e-12);
        }
    }
    EXPECT_GT(failures, 0);

    // On a null map, enumeration returns -1, parity labelling returns 0 and insertion returns -1.
    EXPECT_EQ(-1, enumerate_map_triangles(nullptr, collect_triangle, nullptr));
    EXPECT_EQ(0, label_faces_by_parity(nullptr));
    EXPECT_EQ(-1, insert_map_segment(0, 0, 1, 1, nullptr));
}

TEST(PlanarSubdivision, TriangleWalkStopsWhenTheCallbackSaysSo) {
    PlanarMap *map = new_planar_map();
    ASSERT_EQ(1, start_planar_map(map, 0, 0, 4, 4));
    ASSERT_EQ(1, insert_outlines(map, {square(1, 1, 2)}));
    ASSERT_EQ(1, label_faces_by_parity(map));
    auto stop = [](const MapTriangle *, void *) -> int { return 0; };
    // The walk returns the number of triangles handed out. A callback that stops at once gives 1,
    // and the full walk of the square gives 2.
    EXPECT_EQ(1, enumerate_map_triangles(map, stop, nullptr));
    std::vector<MapTriangle> all;
    EXPECT_EQ(2, enumerate_map_triangles(map, collect_triangle, &all));
    free_planar_map(map);
}

namespace {

// Whether p lies in the even-odd fill of the outlines together.
int in_even_odd_fill(const std::vector<std::vector<Point2D>> &outlines, Point2D p) {
    // XORs each outline's even-odd answer, so a point inside two outlines counts as outside.
    int parity = 0;
    for (const std::vector<Point2D> &v : outlines) {
        int inside = 0;
        test_point_in_polygon(&p, v.data(), (int)v.size(), 0, &inside);
        parity ^= inside;
    }
    return parity;
}

// The distance from p to the nearest edge of the outlines.
double distance_to_outlines(const std::vector<std::vector<Point2D>> &outlines, Point2D p) {
    // Only the distance is used; u is discarded.
    double nearest = 1e300;
    for (const std::vector<Point2D> &v : outlines) {
        double u, distance;
        project_point_on_polygon_outline(v.data(), (int)v.size(), &p, nullptr, &u, &distance);
        nearest = fmin(nearest, distance);
    }
    return nearest;
}

}  // namespace

TEST(PlanarSubdivision, APointFarAlongASliverIsNotTakenForItsCorner) {
    // The crossings of two nearly equal outlines leave thin triangles whose
    // long sides point at the last corner to come; the location walk took
    // that corner for a vertex of the sliver, 8 units away, and the closing
    // edge went in the wrong place.
    const std::vector<std::vector<Point2D>> outlines = {
        {{0.80920612861044838, 6.4583003518919089}, {3.1940610598506209, 9.5711513042261558},
         {1.4612163674546206, 4.4490085231874046}, {1.9264049352964623, 8.5309256922283581}},
        {{0.80923837717427083, 6.4583127248240029}, {3.1940518368183151, 9.571178757500288},
         {1.4612163674546206, 4.4490085231874046}, {1.9264179772468661, 8.5309251584529768}}};
    // Each corner is inserted as a vertex before its segment. The vertex returned must lie within
    // the merge distance of 1e-5 of the point asked for, never at a far corner of a thin triangle.
    PlanarMap *map = new_planar_map();
    ASSERT_EQ(1, start_planar_map(map, -1, -1, 11, 11));
    for (const std::vector<Point2D> &v : outlines)
        for (size_t i = 0; i < v.size(); ++i) {
            Point2D a = v[i], b = v[(i + 1) % v.size()];
            for (Point2D p : {a, b}) {
                MapVertex *vertex = nullptr;
                ASSERT_EQ(1, insert_map_vertex(map, &vertex, p.x, p.y));
                EXPECT_LE(hypot(vertex->x - p.x, vertex->y - p.y), 1e-5) << "at (" << p.x << ", " << p.y << ")";
            }
            ASSERT_EQ(1, insert_map_segment(a.x, a.y, b.x, b.y, map));
        }
    free_planar_map(map);
}

TEST(PlanarSubdivision, NearlyEqualOutlinesFillByTheEvenOddRuleOrFailOpenly) {
    // Outlines and copies of them with corners moved by up to a thousandth:
    // crossings at grazing angles and thin triangles everywhere. A fill the
    // map cannot make must be reported; a fill it reports must be right.
    std::mt19937 rng(31600000);
    // Each case has an outline of 3 to 6 corners in [0, 10] squared, plus 1 to 3 copies. In each
    // copy, about half the corners move by up to half the jitter, which is between 1e-5 and 1e-3,
    // and half the copies are reversed. Fills that report failure are skipped, but at least 300 of
    // the 400 must fill, and samples within 1e-4 of an outline are skipped.
    std::uniform_real_distribution<double> unit(0, 1);
    int filled = 0;
    for (int k = 0; k < 400; ++k) {
        std::vector<std::vector<Point2D>> outlines(1);
        int n = 3 + (int)(unit(rng) * 4);
        for (int i = 0; i < n; ++i) outlines[0].push_back({10 * unit(rng), 10 * unit(rng)});
        double jitter = pow(10, -3 - 2 * unit(rng));
        for (int copies = 1 + (int)(unit(rng) * 3); copies > 0; --copies) {
            std::vector<Point2D> copy = outlines[0];
            for (Point2D &p : copy)
                if (unit(rng) < 0.5) p = {p.x + jitter * (unit(rng) - 0.5), p.y + jitter * (unit(rng) - 0.5)};
            if (unit(rng) < 0.5) std::reverse(copy.begin(), copy.end());
            outlines.push_back(copy);
        }
        SCOPED_TRACE(testing::Message() << "case " << k);
        std::vector<MapTriangle> triangles;
        if (fill_outlines(outlines, true, &triangles) != 1) continue;
        ++filled;
        for (int s = 0; s < 200; ++s) {
            Point2D p = {12 * unit(rng) - 1, 12 * unit(rng) - 1};
            if (distance_to_outlines(outlines, p) < 1e-4) continue;
            int covering = 0;
            for (const MapTriangle &t : triangles) covering += in_triangle(t, p);
            ASSERT_EQ(in_even_odd_fill(outlines, p), covering) << "at (" << p.x << ", " << p.y << ")";
        }
    }
    EXPECT_GT(filled, 300);
}

TEST(PlanarSubdivision, APointBesideAThinTriangleTurnsNoTriangleOver) {
    // A triangle and a copy moved by about 2e-5: a corner of the copy comes
    // within the merge distance of an edge, beside a thin triangle whose apex
    // lies closer to that edge's line. Splitting the edge at that corner
    // turned a triangle over and the fill failed; the corner now goes into
    // the face where it lies and the fill follows the even-odd rule.
    const std::vector<std::vector<Point2D>> outlines = {
        {{1.0380580218384183, 6.0457203802947106}, {0.15459607092627331, 7.5106109333769187},
         {2.0887774261869132, 3.6057328186376876}},
        {{1.0380724891248734, 6.0457040286336632}, {0.15460870833121407, 7.510624694758488},
         {2.0887861698934653, 3.6057376770391802}}};
    // After inserting both triangles, parity labelling must succeed and every triangle must be
    // counter-clockwise. The 2000 samples cover x from -1 to 3 and y from 2.5 to 8.5, around both
    // outlines.
    PlanarMap *map = new_planar_map();
    ASSERT_EQ(1, start_planar_map(map, -1, -1, 11, 11));
    for (const std::vector<Point2D> &v : outlines)
        for (size_t i = 0; i < v.size(); ++i) {
            Point2D a = v[i], b = v[(i + 1) % v.size()];
            ASSERT_EQ(1, insert_map_segment(a.x, a.y, b.x, b.y, map));
        }
    ASSERT_EQ(1, label_faces_by_parity(map));
    std::vector<MapTriangle> triangles;
    EXPECT_GT(enumerate_map_triangles(map, collect_triangle, &triangles), 0);
    free_planar_map(map);
    for (const MapTriangle &t : triangles) EXPECT_GE(doubled_area(t), 0);
    std::mt19937 rng(31640033);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int s = 0; s < 2000; ++s) {
        Point2D p = {-1 + 4 * unit(rng), 2.5 + 6 * unit(rng)};
        if (distance_to_outlines(outlines, p) < 1e-6) continue;
        int covering = 0;
        for (const MapTriangle &t : triangles) covering += in_triangle(t, p);
        ASSERT_EQ(in_even_odd_fill(outlines, p), covering) << "at (" << p.x << ", " << p.y << ")";
    }
}
