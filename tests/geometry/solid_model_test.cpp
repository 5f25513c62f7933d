/*
 * Exercises the solid model: creation, reset and release, regular polyhedra placed from two page
 * points, prisms and pyramids on convex and non-convex bases, deep copies, the face and vertex
 * walks, and out-of-memory paths. Take runs the face walk and then the vertex walk through
 * callbacks that copy each record into a Snapshot, and counts edges by following the topology's
 * edge list. ExpectClosedConvexSolid then checks Euler's formula, outward unit normals, loop
 * orientation and planarity. Each test that sets set_allocation_failure_countdown puts it back to
 * -1 to switch failures off.
 */
#include "core/geometry/solid_model.h"

#include "core/geometry/space_kernel.h"
#include "core/base/core_memory.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

// Default tolerance for ExpectPoint and for the normal-length check.
const double kTol = 1e-9;

Point3D Sub(const Point3D &a, const Point3D &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Euclidean distance, used for edge lengths and for distances from A.
double Distance(const Point3D &a, const Point3D &b) { return sqrt(Dot(Sub(a, b), Sub(a, b))); }

// A tol of 0 demands exact equality, as the copy test does.
void ExpectPoint(const Point3D &expected, const Point3D &actual, double tol = kTol) {
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// One face as handed out by the face walk, copied into owned storage.
struct Face {
    std::vector<Point3D> loop;
    Point3D normal;
    int convex;
};

// Everything the walks hand out, in walk order.
struct Snapshot {
    std::vector<Face> faces;
    std::vector<Point3D> vertices;
    // Counted from the topology's edge list, not from a walk.
    int edges = 0;
};

// Copies vertex_count points starting at info->vertices. Returning 1 lets the walk go on, while 0
// stops it, as the walk test shows.
int CollectFace(const SolidFaceInfo *info, void *user) {
    Face f;
    f.loop.assign(info->vertices, info->vertices + info->vertex_count);
    f.normal = info->normal;
    f.convex = info->convex;
    static_cast<Snapshot *>(user)->faces.push_back(f);
    return 1;
}

int CollectVertex(const SolidVertexInfo *info, void *user) {
    Snapshot *s = static_cast<Snapshot *>(user);
    // The walk must number vertices 0, 1, 2, ... in the order it hands them out.
    EXPECT_EQ((int)s->vertices.size(), info->vertex_index);
    s->vertices.push_back(info->position);
    return 1;
}

// Faces are walked before vertices, and both walks must report 1. Edges are counted along the next
// links.
Snapshot Take(const SolidModel *solid) {
    Snapshot s;
    EXPECT_EQ(1, for_each_solid_face(solid, CollectFace, &s));
    EXPECT_EQ(1, for_each_solid_vertex(solid, CollectVertex, &s));
    for (const SolidEdge *e = solid->topology->edges; e; e = e->next) ++s.edges;
    return s;
}

// Checks that every normal is a unit vector pointing away from the vertex
// mean (inside a convex solid), that every loop runs clockwise seen from
// outside, and Euler's formula.
void ExpectClosedConvexSolid(const Snapshot &s) {
    // V - E + F = 2, e.g. 8 - 12 + 6 for a cube.
    EXPECT_EQ(2, (int)s.vertices.size() - s.edges + (int)s.faces.size());
    Point3D centre = {0, 0, 0};
    for (const Point3D &v : s.vertices) centre = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
    double n = (double)s.vertices.size();
    // Mean of all vertices. For a convex solid it lies inside, so each face mean minus it points
    // outward.
    centre = {centre.x / n, centre.y / n, centre.z / n};
    for (size_t i = 0; i < s.faces.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "face " << i);
        const Face &f = s.faces[i];
        EXPECT_NEAR(1.0, sqrt(Dot(f.normal, f.normal)), kTol);
        Point3D mean = {0, 0, 0};
        for (const Point3D &p : f.loop) mean = {mean.x + p.x, mean.y + p.y, mean.z + p.z};
        mean = {mean.x / f.loop.size(), mean.y / f.loop.size(), mean.z / f.loop.size()};
        // A positive dot product means the normal points away from the centre.
        EXPECT_GT(Dot(Sub(mean, centre), f.normal), 0.0);
        double area = 0;
        // The signed area is taken about the face's own normal, so its sign gives the loop's turn
        // seen from that side.
        ASSERT_EQ(1, compute_polygon_area_3d(&f.normal, f.loop.data(), (int)f.loop.size(), &area));
        EXPECT_LT(area, 0.0);
        // Every loop point lies in the plane through the first one, perpendicular to the normal.
        for (const Point3D &p : f.loop) EXPECT_NEAR(0.0, Dot(Sub(p, f.loop[0]), f.normal), 1e-9);
    }
}

// Returns n points counter-clockwise on a circle in z = 0, starting at (radius, 0, 0). For n = 6
// and radius 1.5, this gives (1.5, 0, 0), then (0.75, about 1.299, 0).
std::vector<Point3D> RegularBase(int n, double radius) {
    std::vector<Point3D> v;
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * M_PI * i / n;
        v.push_back({radius * cos(a), radius * sin(a), 0});
    }
    return v;
}

// Area about +z, which is positive for these counter-clockwise bases. The call's result is
// ignored, so a failure leaves 0.
double BaseArea(const std::vector<Point3D> &v) {
    Point3D up = {0, 0, 1};
    double area = 0;
    compute_polygon_area_3d(&up, v.data(), (int)v.size(), &area);
    return area;
}

// Perimeter of the polygon's outline; left at 0 if the call fails.
double Perimeter(const std::vector<Point3D> &v) {
    double p = 0;
    compute_polygon_perimeter_3d(v.data(), (int)v.size(), &p);
    return p;
}

}  // namespace

// A fresh model has a topology but no faces, kind 0, and -1 for both area and volume, the mark for
// not yet computed.
TEST(SolidLifecycle, CreateResetFreeRelease) {
    SolidModel *solid = create_solid_model();
    ASSERT_NE(nullptr, solid);
    ASSERT_NE(nullptr, solid->topology);
    EXPECT_EQ(0, solid->kind);
    EXPECT_EQ(-1.0, solid->area);
    EXPECT_EQ(-1.0, solid->volume);
    int count = -1;
    EXPECT_EQ(1, count_solid_faces(solid, &count));
    EXPECT_EQ(0, count);
    // An empty solid measures 0 and 0.
    solid->convex = 1;
    double value = -1;
    EXPECT_EQ(1, get_solid_volume(solid, &value));
    EXPECT_EQ(0.0, value);

    Point3D base[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Point3D up = {0, 0, 1};
    // A triangular prism of height 1 gives reset something to clear.
    ASSERT_EQ(1, build_prism_topology(solid, 3, base, &up, 1));
    solid->kind = SOLID_PRISM;
    // Reset empties the topology lists but keeps the topology itself, and returns kind, convex and
    // area to their fresh values.
    EXPECT_EQ(1, reset_solid_model(solid));
    EXPECT_EQ(nullptr, solid->topology->faces);
    EXPECT_EQ(nullptr, solid->topology->vertices);
    EXPECT_EQ(0, solid->kind);
    EXPECT_EQ(0, solid->convex);
    EXPECT_EQ(-1.0, solid->area);

    // Release works through the pointer's address and nulls it; free and count refuse nullptr with
    // 0.
    EXPECT_EQ(1, release_solid_model(&solid));
    EXPECT_EQ(nullptr, solid);
    EXPECT_EQ(0, free_solid_model(nullptr));
    EXPECT_EQ(0, count_solid_faces(nullptr, &count));

    // With a countdown of 1 the creation still fails and returns nullptr; -1 turns failures off.
    set_allocation_failure_countdown(1);
    EXPECT_EQ(nullptr, create_solid_model());
    set_allocation_failure_countdown(-1);
}

// Each type is built from the same two page points, then checked for counts, closure, equal edges,
// placement and the closed-form measures.
TEST(SolidRegular, FiveRegularPolyhedra) {
    const double r2 = sqrt(2.0), r3 = sqrt(3.0), r5 = sqrt(5.0);
    struct Case {
        int type;
        int vertices, edges, faces, loop;
        double volume_per_cube;  // volume / edge^3
        double area_per_square;  // area / edge^2
    } cases[] = {
        {SOLID_TETRAHEDRON, 4, 6, 4, 3, 1.0 / (6.0 * r2), r3},
        {SOLID_CUBE, 8, 12, 6, 4, 1.0, 6.0},
        {SOLID_OCTAHEDRON, 6, 12, 8, 3, r2 / 3.0, 2.0 * r3},
        {SOLID_DODECAHEDRON, 20, 30, 12, 5, (15.0 + 7.0 * r5) / 4.0, 3.0 * sqrt(25.0 + 10.0 * r5)},
        {SOLID_ICOSAHEDRON, 12, 30, 20, 3, 5.0 * (3.0 + r5) / 12.0, 5.0 * r3},
    };
    // |AB| = sqrt(1.5^2 + 2^2) = 2.5 is the distance from A to each bottom vertex. A cube from
    // these points has an edge of 2.5 * sqrt 2, about 3.536.
    Point3D a = {1, -2, 0}, b = {2.5, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        SolidModel *solid = create_regular_polyhedron_solid(&a, &b, c.type);
        ASSERT_NE(nullptr, solid);
        EXPECT_EQ(c.type, solid->kind);
        EXPECT_EQ(1, solid->convex);
        EXPECT_EQ(1, solid->regular);
        // Area and volume stay -1 until a get call computes them.
        EXPECT_EQ(-1.0, solid->area);
        EXPECT_EQ(-1.0, solid->volume);

        Snapshot s = Take(solid);
        ASSERT_EQ(c.vertices, (int)s.vertices.size());
        ASSERT_EQ(c.edges, s.edges);
        ASSERT_EQ(c.faces, (int)s.faces.size());
        ExpectClosedConvexSolid(s);

        // Every edge has the same length; every face is a regular polygon.
        const SolidEdge *first = solid->topology->edges;
        // The first edge's length is the reference that every other edge must match.
        double edge = Distance(first->first_vertex->position, first->second_vertex->position);
        for (const SolidEdge *e = first; e; e = e->next)
            EXPECT_NEAR(edge, Distance(e->first_vertex->position, e->second_vertex->position), 1e-9);
        for (const Face &f : s.faces) EXPECT_EQ(c.loop, (int)f.loop.size());

        // It stands on the page on a face centred on A, with v0 (the last
        // vertex of the list) on B.
        ExpectPoint(b, s.vertices.back());
        // No vertex lies below the page.
        double lowest = 1e9;
        for (const Point3D &v : s.vertices) lowest = fmin(lowest, v.z);
        EXPECT_NEAR(0.0, lowest, 1e-12);
        // Exactly the bottom face's vertices lie on the page, each at |AB| from A, so that face is
        // centred on A.
        int on_page = 0;
        for (const Point3D &v : s.vertices) {
            if (fabs(v.z) > 1e-9) continue;
            ++on_page;
            EXPECT_NEAR(Distance(a, b), Distance(a, v), 1e-9);
        }
        EXPECT_EQ(c.loop, on_page);

        double area = 0, volume = 0;
        ASSERT_EQ(1, get_solid_volume(solid, &volume));
        ASSERT_EQ(1, get_solid_area(solid, &area));
        // For the cube above, the volume is edge^3, about 44.19, and the area is 6 * 12.5 = 75.
        EXPECT_NEAR(c.volume_per_cube * edge * edge * edge, volume, 1e-9);
        EXPECT_NEAR(c.area_per_square * edge * edge, area, 1e-9);
        // Exact equality, because get_solid_volume stored the value it returned.
        EXPECT_EQ(volume, solid->volume);  // cached
        free_solid_model(solid);
    }
}

// A is the origin and B = (2, 0, 0), so the bottom square has half-diagonal 2 and edge 2 sqrt 2.
// v0..v3 lie on the page and v4..v7 at a height of one edge.
TEST(SolidRegular, CubeFromTwoPagePoints) {
    Point3D a = {0, 0, 0}, b = {2, 0, 0};
    SolidModel *cube = create_regular_polyhedron_solid(&a, &b, SOLID_CUBE);
    ASSERT_NE(nullptr, cube);
    Snapshot s = Take(cube);
    // Vertex v_k is at list position 7 - k.
    auto v = [&](int k) { return s.vertices[7 - k]; };
    double edge = 2.0 * sqrt(2.0);
    EXPECT_NEAR(edge, Distance(v(0), v(1)), kTol);
    ExpectPoint({2, 0, 0}, v(0));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(0.0, v(k).z, kTol);
    for (int k = 4; k < 8; ++k) EXPECT_NEAR(edge, v(k).z, kTol);
    // Face index 0 is the table's last face, the top: loop v4, v7, v6, v5.
    const Face &top = s.faces[0];
    ASSERT_EQ(4u, top.loop.size());
    ExpectPoint(v(4), top.loop[0]);
    ExpectPoint(v(7), top.loop[1]);
    ExpectPoint(v(6), top.loop[2]);
    ExpectPoint(v(5), top.loop[3]);
    ExpectPoint({0, 0, 1}, top.normal);
    // Table face 1 (face index 4) is the bottom.
    ExpectPoint({0, 0, -1}, s.faces[4].normal);
    free_solid_model(cube);

    // The tetrahedron's table face 0 (face index 3) has the loop v1, v2, v0.
    SolidModel *tetra = create_regular_polyhedron_solid(&a, &b, SOLID_TETRAHEDRON);
    ASSERT_NE(nullptr, tetra);
    Snapshot t = Take(tetra);
    // With four vertices, v_k sits at list position 3 - k, so positions 2, 1 and 3 hold v1, v2 and
    // v0.
    ASSERT_EQ(3u, t.faces[3].loop.size());
    ExpectPoint(t.vertices[2], t.faces[3].loop[0]);
    ExpectPoint(t.vertices[1], t.faces[3].loop[1]);
    ExpectPoint(t.vertices[3], t.faces[3].loop[2]);
    free_solid_model(tetra);
}

// B above the page, the unknown type 8, the non-regular SOLID_PRISM and a null A each give
// nullptr.
TEST(SolidRegular, RefusedInput) {
    Point3D a = {1, 1, 0}, above = {1, 1, 5}, b = {2, 1, 0};
    EXPECT_EQ(nullptr, create_regular_polyhedron_solid(&a, &above, SOLID_CUBE));
    EXPECT_EQ(nullptr, create_regular_polyhedron_solid(&a, &b, 8));
    EXPECT_EQ(nullptr, create_regular_polyhedron_solid(&a, &b, SOLID_PRISM));
    EXPECT_EQ(nullptr, create_regular_polyhedron_solid(nullptr, &b, SOLID_CUBE));

    SolidModel *solid = create_regular_polyhedron_solid(&a, &b, SOLID_OCTAHEDRON);
    ASSERT_NE(nullptr, solid);
    // A refused build into a filled solid leaves it emptied: no faces and kind 0, with the
    // octahedron gone.
    EXPECT_EQ(SOLID_BAD_TYPE, build_regular_polyhedron_topology(solid, 9, &a, &b));
    EXPECT_EQ(nullptr, solid->topology->faces);
    EXPECT_EQ(0, solid->kind);
    // A refused placement likewise leaves no vertices.
    EXPECT_EQ(SOLID_BAD_PLACEMENT, build_regular_polyhedron_topology(solid, SOLID_CUBE, &a, &above));
    EXPECT_EQ(nullptr, solid->topology->vertices);
    free_solid_model(solid);
}

// For a vertical vector, the creation stores area |h| * perimeter + 2 * base area and volume |h| *
// base area. The triangle gives 2 * 12 + 2 * 6 = 36 and 2 * 6 = 12.
TEST(SolidPrism, MeasuresNormalsAndEuler) {
    std::vector<Point3D> triangle = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    std::vector<Point3D> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    std::vector<Point3D> hexagon = RegularBase(6, 1.5);
    std::vector<Point3D> many = RegularBase(200, 2.0);
    struct Case {
        const char *name;
        const std::vector<Point3D> *base;
        double height;
    } cases[] = {
        {"triangle", &triangle, 2.0}, {"square", &square, 0.5}, {"hexagon", &hexagon, 3.0},
        {"200-gon", &many, 1.0}, {"below the page", &square, -2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point3D> &base = *c.base;
        int n = (int)base.size();
        Point3D h = {0, 0, c.height};
        // A first argument of 1 builds a convex prism, as the convex check below confirms.
        SolidModel *solid = create_prism_solid(1, &h, n, base.data());
        ASSERT_NE(nullptr, solid);
        EXPECT_EQ(SOLID_PRISM, solid->kind);
        EXPECT_EQ(1, solid->convex);
        EXPECT_EQ(0, solid->regular);
        double area = BaseArea(base), height = fabs(c.height);
        EXPECT_NEAR(height * Perimeter(base) + 2 * area, solid->area, 1e-9);
        EXPECT_NEAR(height * area, solid->volume, 1e-9);

        Snapshot s = Take(solid);
        // 2n vertices, 3n edges and n + 2 faces satisfy Euler: 2n - 3n + n + 2 = 2.
        EXPECT_EQ(2 * n, (int)s.vertices.size());
        EXPECT_EQ(3 * n, s.edges);
        EXPECT_EQ(n + 2, (int)s.faces.size());
        // The closure check is applied only to upward vectors.
        if (c.height > 0) ExpectClosedConvexSolid(s);

        // The generic computation agrees with the creation's values.
        double created_area = solid->area, created_volume = solid->volume;
        ASSERT_EQ(1, compute_solid_measures(solid));
        EXPECT_NEAR(created_area, solid->area, 1e-9);
        // compute_solid_measures keeps the area but gives a negative volume for the downward
        // vector, while the creation stored it as positive.
        EXPECT_NEAR(c.height > 0 ? created_volume : -created_volume, solid->volume, 1e-9);
        free_solid_model(solid);
    }
}

// V_0..V_3 are the base points and V_4..V_7 the same points raised by h, so V_6 = p[2] + h = (3,
// 1, 2). Faces come as bottom, top, then sides n-1 down to 0.
TEST(SolidPrism, FaceOrderAndLoops) {
    std::vector<Point3D> p = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 2, 0}};
    const int n = 4;
    Point3D h = {0, 0, 2};
    SolidModel *solid = create_prism_solid(1, &h, n, p.data());
    ASSERT_NE(nullptr, solid);
    Snapshot s = Take(solid);
    // V_k sits at list position 2n - 1 - k.
    auto v = [&](int k) { return s.vertices[2 * n - 1 - k]; };
    ExpectPoint(p[0], v(0));
    ExpectPoint({3, 1, 2}, v(n + 2));

    const Face &bottom = s.faces[0];
    ASSERT_EQ(4u, bottom.loop.size());
    // The bottom runs V1, V2, V3, V0, starting one past V0.
    for (int k = 0; k < n; ++k) ExpectPoint(v((k + 1) % n), bottom.loop[k]);
    ExpectPoint({0, 0, -1}, bottom.normal);

    const Face &top = s.faces[1];
    ExpectPoint(v(n), top.loop[0]);
    // The top starts at V_n and runs the raised points in reverse: V4, V7, V6, V5.
    for (int k = 1; k < n; ++k) ExpectPoint(v(2 * n - k), top.loop[k]);
    ExpectPoint({0, 0, 1}, top.normal);

    // Face index 2 is the side on the edge from the last base point to the first.
    const int j = n - 1;
    const Face &side = s.faces[2];
    ASSERT_EQ(4u, side.loop.size());
    ExpectPoint(v(n + (j + 1) % n), side.loop[0]);
    ExpectPoint(v((j + 1) % n), side.loop[1]);
    ExpectPoint(v(j), side.loop[2]);
    ExpectPoint(v(n + j), side.loop[3]);
    ExpectPoint({-1, 0, 0}, side.normal);
    // The last face is side 0, on the edge p0 -> p1.
    ExpectPoint({0, -1, 0}, s.faces.back().normal);
    free_solid_model(solid);
}

TEST(SolidPrism, SlantedVectorLateralAreaIsSumOfParallelograms) {
    // Unit square, vector (1, 0, 2): the sides on the x-edges are 1 x 2
    // rectangles sheared along x (area 2); the sides on the y-edges are
    // parallelograms of area |(0, 1, 0) x (1, 0, 2)| = sqrt 5.
    std::vector<Point3D> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Point3D h = {1, 0, 2};
    // Top and bottom add 1 each, so the total is 2 + 4 + 2 sqrt 5, about 10.47.
    SolidModel *solid = create_prism_solid(1, &h, 4, square.data());
    ASSERT_NE(nullptr, solid);
    EXPECT_NEAR(2.0 + 4.0 + 2.0 * sqrt(5.0), solid->area, 1e-12);
    EXPECT_NEAR(2.0, solid->volume, 1e-12);  // only the vertical component counts
    // The face-by-face computation gives the same.
    double area = solid->area, volume = solid->volume;
    ASSERT_EQ(1, compute_solid_measures(solid));
    EXPECT_NEAR(area, solid->area, 1e-12);
    EXPECT_NEAR(volume, solid->volume, 1e-12);
    // A sheared prism still passes the closed convex checks.
    ExpectClosedConvexSolid(Take(solid));
    free_solid_model(solid);
}

TEST(SolidPrism, NullVectorGivesFlatTwoFacedSolid) {
    std::vector<Point3D> square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    // A zero vector and vectors of length 1e-12 pointing up or down all give the flat solid.
    Point3D vectors[] = {{0, 0, 0}, {1e-12, 0, 0}, {0, 0, -1e-12}};
    for (const Point3D &h : vectors) {
        // h.x + h.z is 0, 1e-12 and -1e-12, so each vector gets its own trace.
        SCOPED_TRACE(h.x + h.z);
        SolidModel *solid = create_prism_solid(1, &h, 4, square.data());
        ASSERT_NE(nullptr, solid);
        EXPECT_EQ(SOLID_PRISM, solid->kind);
        // Both faces count, giving 2 * (2 * 1) = 4, and there is no volume.
        EXPECT_NEAR(4.0, solid->area, 1e-9);
        EXPECT_NEAR(0.0, solid->volume, 1e-9);
        Snapshot s = Take(solid);
        ASSERT_EQ(2u, s.faces.size());
        EXPECT_EQ(4, (int)s.vertices.size());
        // With 4 vertices, 4 edges and 2 faces, 4 - 4 + 2 = 2 still holds.
        EXPECT_EQ(4, s.edges);
        // F0 runs through the points in their order, F1 in reverse.
        for (int k = 0; k < 4; ++k) {
            ExpectPoint(square[(k + 1) % 4], s.faces[0].loop[k]);
            ExpectPoint(square[(4 - k) % 4], s.faces[1].loop[k]);
        }
        ExpectPoint({0, 0, -1}, s.faces[0].normal);
        ExpectPoint({0, 0, 1}, s.faces[1].normal);
        ASSERT_EQ(1, compute_solid_measures(solid));
        EXPECT_NEAR(4.0, solid->area, 1e-9);
        EXPECT_NEAR(0.0, solid->volume, 1e-9);
        free_solid_model(solid);
    }
}

TEST(SolidNonConvex, BaseFacesFlaggedAndNormalsOutward) {
    // Counter-clockwise base whose second point is a reflex corner: the loops
    // of the base faces start at that corner.
    std::vector<Point3D> chevron = {{2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    // The shoelace sum on the chevron is 2 + 0 + 4 + 0 + 0 = 6, halved to 3.
    const double base = 3.0;
    Point3D h = {0, 0, 2};
    // With height 2, the volume is 2 * 3 = 6 and the area is the two bases plus 2 times the
    // perimeter.
    SolidModel *prism = create_prism_solid(0, &h, 5, chevron.data());
    ASSERT_NE(nullptr, prism);
    EXPECT_EQ(0, prism->convex);
    EXPECT_NEAR(2 * base + 2 * Perimeter(chevron), prism->area, 1e-9);
    EXPECT_NEAR(2 * base, prism->volume, 1e-9);
    Snapshot s = Take(prism);
    EXPECT_EQ(0, s.faces[0].convex);
    EXPECT_EQ(0, s.faces[1].convex);
    // Only the two bases carry the non-convex flag; every side is a rectangle.
    for (size_t i = 2; i < s.faces.size(); ++i) EXPECT_EQ(1, s.faces[i].convex);
    ExpectPoint({0, 0, -1}, s.faces[0].normal);
    ExpectPoint({0, 0, 1}, s.faces[1].normal);
    // The generic computation refuses it and keeps the creation's values.
    EXPECT_EQ(0, compute_solid_measures(prism));
    EXPECT_NEAR(2 * base, prism->volume, 1e-9);
    double value = 0;
    EXPECT_EQ(1, get_solid_volume(prism, &value));
    EXPECT_NEAR(2 * base, value, 1e-9);

    // Without cached values a non-convex solid has no measures.
    prism->area = -1;
    value = 5;
    EXPECT_EQ(0, get_solid_area(prism, &value));
    EXPECT_EQ(0.0, value);
    free_solid_model(prism);

    Point3D apex = {1, 1, 3};
    // Apex height 3 over a base of area 3 gives a volume of 3 * 3 / 3 = 3.
    SolidModel *pyramid = create_pyramid_solid(5, chevron.data(), &apex, 0);
    ASSERT_NE(nullptr, pyramid);
    EXPECT_NEAR(base, pyramid->volume, 1e-9);
    Snapshot p = Take(pyramid);
    EXPECT_EQ(0, p.faces[0].convex);
    ExpectPoint({0, 0, -1}, p.faces[0].normal);
    free_solid_model(pyramid);
}

TEST(SolidPyramid, MeasuresFacesAndEuler) {
    std::vector<Point3D> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    Point3D apex = {1, 1, 3};
    SolidModel *solid = create_pyramid_solid(4, square.data(), &apex, 1);
    ASSERT_NE(nullptr, solid);
    EXPECT_EQ(SOLID_PYRAMID, solid->kind);
    // Each side triangle has base 2 and slant height sqrt(1 + 9) = sqrt 10, and the volume is 4 *
    // 3 / 3 = 4.
    EXPECT_NEAR(4.0 + 4 * 0.5 * 2.0 * sqrt(10.0), solid->area, 1e-12);
    EXPECT_NEAR(4.0, solid->volume, 1e-12);
    Snapshot s = Take(solid);
    EXPECT_EQ(5, (int)s.vertices.size());
    // 5 - 8 + 5 = 2.
    EXPECT_EQ(8, s.edges);
    ASSERT_EQ(5, (int)s.faces.size());
    ExpectClosedConvexSolid(s);
    // The apex comes first in the vertex list.
    ExpectPoint(apex, s.vertices[0]);
    // Base first, then the sides n-1 down to 0; side k loops V_k, apex, V_(k+1).
    ExpectPoint({0, 0, -1}, s.faces[0].normal);
    // faces[1] is side 3: V3, apex, V0.
    ASSERT_EQ(3u, s.faces[1].loop.size());
    ExpectPoint(square[3], s.faces[1].loop[0]);
    ExpectPoint(apex, s.faces[1].loop[1]);
    ExpectPoint(square[0], s.faces[1].loop[2]);
    double area = solid->area, volume = solid->volume;
    ASSERT_EQ(1, compute_solid_measures(solid));
    EXPECT_NEAR(area, solid->area, 1e-12);
    EXPECT_NEAR(volume, solid->volume, 1e-12);
    free_solid_model(solid);

    // An off-centre apex and a 200-gon base.
    std::vector<Point3D> many = RegularBase(200, 1.0);
    Point3D tilted = {0.4, -0.2, 1.5};
    solid = create_pyramid_solid(200, many.data(), &tilted, 1);
    ASSERT_NE(nullptr, solid);
    // The volume is the base area times the apex height 1.5, divided by 3; the apex's x and y do
    // not enter.
    EXPECT_NEAR(BaseArea(many) * 1.5 / 3.0, solid->volume, 1e-12);
    Snapshot m = Take(solid);
    // One base plus 200 sides.
    EXPECT_EQ(201, (int)m.faces.size());
    ExpectClosedConvexSolid(m);
    area = solid->area;
    ASSERT_EQ(1, compute_solid_measures(solid));
    EXPECT_NEAR(area, solid->area, 1e-9);
    free_solid_model(solid);
}

TEST(SolidPyramid, ApexOnBaseVertex) {
    std::vector<Point3D> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    SolidModel *solid = create_solid_model();
    // The topology builder accepts an apex on V2 and yields 2 faces.
    ASSERT_EQ(1, build_pyramid_topology(solid, 4, square.data(), &square[2], 1));
    int faces = 0;
    count_solid_faces(solid, &faces);
    EXPECT_EQ(2, faces);
    free_solid_model(solid);
    // The creation fails: two side triangles have no normal.
    EXPECT_EQ(nullptr, create_pyramid_solid(4, square.data(), &square[2], 1));
    // So does an apex on the line of a base edge.
    Point3D on_edge_line = {3, 0, 0};
    EXPECT_EQ(nullptr, create_pyramid_solid(4, square.data(), &on_edge_line, 1));
    // With n = 2 the creation also returns nullptr.
    EXPECT_EQ(nullptr, create_pyramid_solid(2, square.data(), &square[2], 1));
}

// A slanted prism and a dodecahedron are each copied into a fresh model, then compared field by
// field after the source is freed.
TEST(SolidCopy, DeepCopyKeepsOrderAndValues) {
    std::vector<Point3D> base = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 2, 0}, {0, 1, 0}};
    Point3D h = {0.5, 0, 2};
    Point3D a = {0, 0, 0}, b = {1, 1, 0};
    SolidModel *sources[] = {create_prism_solid(1, &h, 5, base.data()),
                             create_regular_polyhedron_solid(&a, &b, SOLID_DODECAHEDRON)};
    for (SolidModel *source : sources) {
        ASSERT_NE(nullptr, source);
        SCOPED_TRACE(source->kind);
        SolidModel *copy = create_solid_model();
        ASSERT_EQ(1, copy_solid_model(copy, source));
        EXPECT_EQ(source->kind, copy->kind);
        EXPECT_EQ(source->convex, copy->convex);
        EXPECT_EQ(source->regular, copy->regular);
        EXPECT_EQ(source->area, copy->area);
        EXPECT_EQ(source->volume, copy->volume);
        Snapshot s = Take(source);
        free_solid_model(source);  // the copy shares nothing
        Snapshot c = Take(copy);
        ASSERT_EQ(s.faces.size(), c.faces.size());
        ASSERT_EQ(s.vertices.size(), c.vertices.size());
        EXPECT_EQ(s.edges, c.edges);
        // With tolerance 0, every coordinate must match exactly, in the same walk order.
        for (size_t i = 0; i < s.vertices.size(); ++i) ExpectPoint(s.vertices[i], c.vertices[i], 0);
        for (size_t i = 0; i < s.faces.size(); ++i) {
            ASSERT_EQ(s.faces[i].loop.size(), c.faces[i].loop.size());
            for (size_t k = 0; k < s.faces[i].loop.size(); ++k)
                ExpectPoint(s.faces[i].loop[k], c.faces[i].loop[k], 0);
            ExpectPoint(s.faces[i].normal, c.faces[i].normal, 0);
            EXPECT_EQ(s.faces[i].convex, c.faces[i].convex);
        }
        free_solid_model(copy);
    }

    SolidModel *target = create_solid_model();
    // A null source or a null target is refused with 0.
    EXPECT_EQ(0, copy_solid_model(target, nullptr));
    EXPECT_EQ(0, copy_solid_model(nullptr, target));
    free_solid_model(target);
}

TEST(SolidCopy, OutOfMemoryLeavesTargetReset) {
    Point3D a = {0, 0, 0}, b = {1, 0, 0};
    SolidModel *source = create_regular_polyhedron_solid(&a, &b, SOLID_ICOSAHEDRON);
    ASSERT_NE(nullptr, source);
    SolidModel *target = create_regular_polyhedron_solid(&a, &b, SOLID_CUBE);
    ASSERT_NE(nullptr, target);
    // Allowing 0, 5, 40 and 61 allocations makes the copy of the icosahedron fail at different
    // points.
    for (long successes : {0L, 5L, 40L, 61L}) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        int code = copy_solid_model(target, source);
        set_allocation_failure_countdown(-1);
        EXPECT_EQ(SOLID_OUT_OF_MEMORY, code);
        // Each failure leaves the target reset like a fresh model, so the cube it held first does
        // not survive.
        EXPECT_EQ(0, target->kind);
        EXPECT_EQ(-1.0, target->area);
        EXPECT_EQ(nullptr, target->topology->faces);
        EXPECT_EQ(nullptr, target->topology->edges);
        EXPECT_EQ(nullptr, target->topology->vertices);
    }
    // The source is untouched and still copies.
    ASSERT_EQ(1, copy_solid_model(target, source));
    int faces = 0;
    count_solid_faces(target, &faces);
    // An icosahedron has 20 faces.
    EXPECT_EQ(20, faces);
    free_solid_model(source);
    free_solid_model(target);
}

TEST(SolidCopy, PolyhedronHolders) {
    Point3D a = {0, 0, 0}, b = {1, 0, 0};
    // The fields are solid, kind, convex and regular in that order, matching the checks on the
    // released holder below.
    PolyhedronData source = {create_regular_polyhedron_solid(&a, &b, SOLID_OCTAHEDRON),
                             SOLID_OCTAHEDRON, 1, 1};
    PolyhedronData target = {create_regular_polyhedron_solid(&a, &b, SOLID_CUBE), SOLID_CUBE, 1, 1};
    // The target gets its own solid, distinct from the source's, and takes the source's kind.
    ASSERT_EQ(1, copy_polyhedron_data(&source, &target));
    EXPECT_EQ(SOLID_OCTAHEDRON, target.kind);
    ASSERT_NE(nullptr, target.solid);
    EXPECT_NE(source.solid, target.solid);
    int faces = 0;
    count_solid_faces(target.solid, &faces);
    EXPECT_EQ(8, faces);

    // Releasing keeps the kind (the construction type) and clears the rest.
    EXPECT_EQ(1, release_polyhedron_data(&source));
    EXPECT_EQ(nullptr, source.solid);
    EXPECT_EQ(SOLID_OCTAHEDRON, source.kind);
    EXPECT_EQ(0, source.convex);
    EXPECT_EQ(0, source.regular);

    // A source without a solid releases the target, which takes its kind.
    source.kind = SOLID_ICOSAHEDRON;
    // The return is 0 even though the target was changed.
    EXPECT_EQ(0, copy_polyhedron_data(&source, &target));
    EXPECT_EQ(nullptr, target.solid);
    EXPECT_EQ(SOLID_ICOSAHEDRON, target.kind);
    EXPECT_EQ(0, target.convex);
    EXPECT_EQ(0, target.regular);
    EXPECT_EQ(0, copy_polyhedron_data(nullptr, &target));
    EXPECT_EQ(0, release_polyhedron_data(nullptr));
}

// A callback's 0 ends a walk without failing it: both walks still return 1.
TEST(SolidWalks, StopEarlyAndReportBrokenLoops) {
    Point3D a = {0, 0, 0}, b = {1, 0, 0};
    SolidModel *solid = create_regular_polyhedron_solid(&a, &b, SOLID_CUBE);
    ASSERT_NE(nullptr, solid);
    int calls = 0;
    auto stop_at_second = [](const SolidFaceInfo *info, void *user) {
        int *n = static_cast<int *>(user);
        // Face indices count up from 0 in walk order.
        EXPECT_EQ(*n, info->face_index);
        return ++*n < 2 ? 1 : 0;
    };
    EXPECT_EQ(1, for_each_solid_face(solid, stop_at_second, &calls));
    EXPECT_EQ(2, calls);
    calls = 0;
    auto stop_vertex = [](const SolidVertexInfo *, void *user) {
        ++*static_cast<int *>(user);
        return 0;
    };
    EXPECT_EQ(1, for_each_solid_vertex(solid, stop_vertex, &calls));
    EXPECT_EQ(1, calls);
    // A null callback is refused with 0.
    EXPECT_EQ(0, for_each_solid_face(solid, nullptr, nullptr));

    // A loop that cannot be read ends the walk and the measures with failure;
    // the stored values stay as they were.
    SolidEdge *edge = solid->topology->faces->first_edge;
    // An edge keeps one next link per adjacent face, and the one for the first face is picked by
    // comparing first_face. Clearing it breaks that face's loop.
    SolidEdge **link = edge->first_face == solid->topology->faces ? &edge->first_next : &edge->second_next;
    SolidEdge *saved = *link;
    *link = nullptr;
    Snapshot ignored;
    EXPECT_EQ(0, for_each_solid_face(solid, CollectFace, &ignored));
    EXPECT_EQ(0, compute_solid_measures(solid));
    // The failed computation leaves the volume at -1, and the get call writes 0.
    EXPECT_EQ(-1.0, solid->volume);
    double volume = 3;
    EXPECT_EQ(0, get_solid_volume(solid, &volume));
    EXPECT_EQ(0.0, volume);
    *link = saved;
    // With the link restored, the volume is computed. A at the origin and B = (1, 0, 0) give an
    // edge of sqrt 2, so the volume is sqrt 2 cubed = 2 sqrt 2.
    EXPECT_EQ(1, get_solid_volume(solid, &volume));
    EXPECT_NEAR(2.0 * sqrt(2.0), volume, 1e-12);  // edge sqrt 2
    free_solid_model(solid);
}

TEST(SolidBuilders, OutOfMemoryAtEveryStepFailsCleanly) {
    std::vector<Point3D> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternating radius 2 and 1 at 36 degree steps make a non-convex star. Both of
        // its solids are created with 0, as in the chevron test.
        double r = i % 2 ? 1.0 : 2.0, t = M_PI * i / 5;
        star.push_back({r * cos(t), r * sin(t), 0});
    }
    Point3D h = {0, 0, 1}, apex = {0, 0, 2}, a = {0, 0, 0}, b = {1, 0, 0};
    for (int what = 0; what < 3; ++what) {
        SCOPED_TRACE(what);
        bool succeeded = false;
        // The number of allowed allocations grows from 0 until a creation succeeds, so each
        // allocation in turn is the one that fails. A failure must return nullptr, which
        // free_solid_model just refuses with 0.
        for (long successes = 0; !succeeded && successes < 200; ++successes) {
            set_allocation_failure_countdown(successes);
            SolidModel *solid = what == 0   ? create_prism_solid(0, &h, 10, star.data())
                                : what == 1 ? create_pyramid_solid(10, star.data(), &apex, 0)
                                            : create_regular_polyhedron_solid(&a, &b, SOLID_DODECAHEDRON);
            set_allocation_failure_countdown(-1);
            succeeded = solid != nullptr;
            free_solid_model(solid);
        }
        // Each builder must succeed within 200 allowed allocations.
        EXPECT_TRUE(succeeded);
    }
}
