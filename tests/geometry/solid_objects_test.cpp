// Prisms, pyramids and regular polyhedra: the solids they build for each
// height, the regular polyhedra standing on the page, faces, drawing, copies,
// and the 3D ray picks of every solid kind with their part codes.
#include "core/geometry/facets.h"
#include "core/geometry/round_solids.h"
#include "core/geometry/solid_objects.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"

#include "support/solid_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

// A 4 by 4 square with base area 16 and perimeter 16, so a prism of height h has area 2·16 +
// 16·|h| and volume 16·|h|, as the tables below spell out (height 3: 80 and 48).
const std::vector<Point2D> kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};

// Starts inverted, low above high, so the first vertex folded in sets both ends.
struct ZRange {
    double low = 1e300;
    double high = -1e300;
};

// Vertex callback for for_each_solid_vertex: folds each vertex's z into the ZRange passed through
// user_data.
int widen_z_range(const SolidVertexInfo *vertex, void *user_data) {
    ZRange *range = static_cast<ZRange *>(user_data);
    range->low = fmin(range->low, vertex->position.z);
    range->high = fmax(range->high, vertex->position.z);
    return 1;
}

// Gathers every vertex position of a solid in walk order; the lambda captures nothing, so it
// converts to the plain function pointer the walk takes and reaches the vector through user_data.
std::vector<Point3D> solid_vertices(const SolidModel *solid) {
    std::vector<Point3D> out;
    for_each_solid_vertex(
        solid,
        [](const SolidVertexInfo *vertex, void *user_data) {
            static_cast<std::vector<Point3D> *>(user_data)->push_back(vertex->position);
            return 1;
        },
        &out);
    return out;
}

using SolidsTest = SolidFixture;

// One prism object is kept and its height number is edited in place, so each case checks the solid
// rebuilt from the previous state; "upright again" after the two undefined cases shows the prism
// recovers.
TEST_F(SolidsTest, PrismOfEachHeightHasItsSolid) {
    FigureObject *height = number(1);
    FigureObject *prism = create_prism(list, polygon(kSquare), height);
    ASSERT_NE(nullptr, prism);
    struct Case {
        const char *name;
        double height;
        int state;
        int defined;
        int faces;
        double area, volume, low, high;
    } cases[] = {
        {"upright", 3, NUMBER_DEFINED, 1, 6, 2 * 16 + 16 * 3, 48, 0, 3},
        {"flat: the two-faced base", 0, NUMBER_DEFINED, 1, 2, 2 * 16, 0, 0, 0},
        {"below the page", -3, NUMBER_DEFINED, 1, 6, 2 * 16 + 16 * 3, 48, -3, 0},
        {"undefined height", 3, NUMBER_INDETERMINATE, 0, 0, 0, 0, 0, 0},
        {"height not finite", INFINITY, NUMBER_DEFINED, 0, 0, 0, 0, 0, 0},
        {"upright again", 2, NUMBER_DEFINED, 1, 6, 2 * 16 + 16 * 2, 32, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the value and its state change between cases; an indeterminate state or an infinite
        // value each leave the prism undefined, and such cases stop at the defined check.
        NumberValue value = {c.height, c.state, UNIT_CLASS_LENGTH_TIME, 0, 0, 0, 0};
        ASSERT_EQ(1, change_number_record(height, &value));
        ASSERT_EQ(c.defined, is_object_defined(prism));
        if (!c.defined) continue;
        const PolyhedronData *solid = get_polyhedron_solid(prism);
        ASSERT_TRUE(solid && solid->solid);
        EXPECT_EQ(SOLID_PRISM, solid->kind);
        // The stored height keeps its sign: a height of -3 builds the solid from z = -3 up to the
        // page, yet area and volume stay positive.
        EXPECT_EQ(c.height, get_prism_data(prism)->height);
        int faces = 0;
        ASSERT_EQ(1, get_polyhedron_face_count(prism, &faces));
        EXPECT_EQ(c.faces, faces);
        double area = 0, volume = 0;
        ASSERT_EQ(1, get_solid_area(solid->solid, &area));
        ASSERT_EQ(1, get_solid_volume(solid->solid, &volume));
        EXPECT_NEAR(c.area, area, 1e-9);
        EXPECT_NEAR(c.volume, volume, 1e-9);
        // Height 0 gives low = high = 0, the two-faced flat base in the page.
        ZRange range;
        for_each_solid_vertex(solid->solid, widen_z_range, &range);
        EXPECT_DOUBLE_EQ(c.low, range.low);
        EXPECT_DOUBLE_EQ(c.high, range.high);
    }
}

// The base's shoelace area is (0 + 8 + 16 + 0) / 2 = 12; the apex goes over the mean of the four
// corners, ((0+4+4+0)/4, (0+0+2+4)/4) = (2, 1.5), and its z is the signed height.
TEST_F(SolidsTest, PyramidApexStandsOverTheVertexMean) {
    // Not regular: the vertex mean (2, 1.5) is not the area centroid (16/9, 14/9).
    FigureObject *height = number(3);
    FigureObject *pyramid = create_pyramid(list, polygon({{0, 0}, {4, 0}, {4, 2}, {0, 4}}), height);
    struct Case {
        double height;
        double volume;   // base area 12 times |height| / 3
    } cases[] = {{3, 12}, {-1.5, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        set_number(height, c.height);
        ASSERT_EQ(1, is_object_defined(pyramid));
        const PyramidData *data = get_pyramid_data(pyramid);
        EXPECT_DOUBLE_EQ(2, data->apex.x);
        EXPECT_DOUBLE_EQ(1.5, data->apex.y);
        EXPECT_DOUBLE_EQ(c.height, data->apex.z);
        EXPECT_EQ(SOLID_PYRAMID, data->solid.kind);
        int faces = 0;
        ASSERT_EQ(1, get_polyhedron_face_count(pyramid, &faces));
        // One base plus one side face per base edge: 1 + 4.
        EXPECT_EQ(5, faces);
        double volume = 0;
        ASSERT_EQ(1, get_solid_volume(data->solid.solid, &volume));
        EXPECT_NEAR(c.volume, volume, 1e-9);
        int type = 0;
        ASSERT_EQ(1, query_polyhedron_type(pyramid, &type));
        EXPECT_EQ(SOLID_PYRAMID, type);
    }
}

// A is the centre of the face lying on the page and B one of its corners; the cases are the
// tetrahedron, cube, octahedron, dodecahedron and icosahedron with their well-known volume per
// cubed edge.
TEST_F(SolidsTest, RegularPolyhedraStandOnThePageWithAVertexAtB) {
    const double pi = 3.141592653589793, s5 = sqrt(5.0);
    // Face circumradius |AB| = 2; edge = 2 g sin(pi / face corners).
    struct Case {
        int type;
        int faces;
        int face_corners;
        double volume_per_cubed_edge;
    } cases[] = {
        {3, 4, 3, 1 / (6 * sqrt(2.0))},
        {4, 6, 4, 1},
        {5, 8, 3, sqrt(2.0) / 3},
        {6, 12, 5, (15 + 7 * s5) / 4},
        {7, 20, 3, 5 * (3 + s5) / 12},
    };
    FigureObject *a = point(1, 1), *b = point(3, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        FigureObject *solid = create_regular_polyhedron(list, a, b, c.type);
        ASSERT_NE(nullptr, solid);
        ASSERT_EQ(1, is_object_defined(solid));
        int type = 0, faces = 0;
        ASSERT_EQ(1, query_polyhedron_type(solid, &type));
        EXPECT_EQ(c.type, type);
        ASSERT_EQ(1, get_polyhedron_face_count(solid, &faces));
        EXPECT_EQ(c.faces, faces);

        // The checks below read the built solid's vertices: none under the page, exactly one at B,
        // and exactly one face's corners in the page, centred on A = (1, 1).
        std::vector<Point3D> vertices = solid_vertices(get_polyhedron_solid(solid)->solid);
        int at_b = 0, on_page = 0;
        Point2D page_mean = {0, 0};
        double low = 1e300;
        for (const Point3D &v : vertices) {
            low = fmin(low, v.z);
            if (fabs(v.x - 3) < 1e-9 && fabs(v.y - 1) < 1e-9 && fabs(v.z) < 1e-9) ++at_b;
            if (fabs(v.z) < 1e-9) {
                ++on_page;
                page_mean.x += v.x;
                page_mean.y += v.y;
            }
        }
        EXPECT_NEAR(0, low, 1e-12);
        EXPECT_EQ(1, at_b);
        // Only the face standing on the page has corners at z = 0, so their count equals that
        // face's corner count; a tilted solid would give fewer.
        ASSERT_EQ(c.face_corners, on_page);
        EXPECT_NEAR(1, page_mean.x / on_page, 1e-9);
        EXPECT_NEAR(1, page_mean.y / on_page, 1e-9);

        // Face circumradius |AB| = 2, so the edge is 2·2·sin(π/n): for the cube 4·sin(π/4) = 2√2
        // and volume 16√2 ≈ 22.6; the tolerance is relative because the dodecahedron's volume is
        // much larger.
        double edge = 2 * 2 * sin(pi / c.face_corners), volume = 0;
        ASSERT_EQ(1, get_solid_volume(get_polyhedron_solid(solid)->solid, &volume));
        EXPECT_NEAR(c.volume_per_cubed_edge * edge * edge * edge, volume, 1e-9 * volume);
    }
}

TEST_F(SolidsTest, RegularPolyhedronOnCoincidentPointsIsUndefined) {
    FigureObject *a = point(1, 1), *b = point(1, 1);
    FigureObject *cube = create_regular_polyhedron(list, a, b, 4);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(0, is_object_defined(cube));
    int type = -1;
    // The type query fails and writes 0, even though the object's stored kind stays 4, as the end
    // of the test shows.
    EXPECT_EQ(0, query_polyhedron_type(cube, &type));
    EXPECT_EQ(0, type);
    // The type survives the failed construction; moving B apart rebuilds it.
    move(b, 1, 3);
    ASSERT_EQ(1, is_object_defined(cube));
    ASSERT_EQ(1, query_polyhedron_type(cube, &type));
    EXPECT_EQ(4, type);
    move(b, 1, 1);
    EXPECT_EQ(0, is_object_defined(cube));
    // Moving B back onto A drops the solid but keeps the kind, which is what lets the earlier move
    // rebuild the cube.
    EXPECT_EQ(nullptr, get_polyhedron_solid(cube)->solid);
    EXPECT_EQ(4, get_polyhedron_solid(cube)->kind);
}

// For the 4 by 4 square with height 3, index 0 is the bottom, 1 the top and 2 to 5 the sides;
// index 2 lies on the edge from the last corner (0, 4) to the first (0, 0), so its outward normal
// is -x.
TEST_F(SolidsTest, FacesAreReadByIndex) {
    FigureObject *prism = this->prism(kSquare, 3);
    ASSERT_EQ(1, is_object_defined(prism));
    struct Case {
        int index;
        int ok;
        double z;       // of the first corner; the side faces span 0..3
        Point3D normal;
    } cases[] = {
        {0, 1, 0, {0, 0, -1}},     // bottom
        {1, 1, 3, {0, 0, 1}},      // top
        {2, 1, -1, {-1, 0, 0}},    // the side on the edge from the last vertex to the first
        {5, 1, -1, {0, -1, 0}},    // the side on the first edge
        {6, 0, 0, {0, 0, 0}},
        {-1, 0, 0, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // Sentinels show that a failed read clears every output: vertices to null, count to 0 and
        // the normal to zero.
        Point3D *vertices = nullptr, normal = {9, 9, 9};
        int count = -1, convex = -1, index = -1;
        ASSERT_EQ(c.ok, read_polyhedron_face(prism, &vertices, &normal, c.index, &count, &convex));
        EXPECT_EQ(c.ok, check_polyhedron_face_index(prism, c.index, &index));
        if (!c.ok) {
            EXPECT_EQ(nullptr, vertices);
            EXPECT_EQ(0, count);
            EXPECT_EQ(0, normal.x + normal.y + normal.z);
            continue;
        }
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(4, count);
        EXPECT_EQ(1, convex);
        // A negative z in the table skips this check, because side faces have corners at both z =
        // 0 and z = 3.
        for (int i = 0; i < count && c.z >= 0; ++i) EXPECT_DOUBLE_EQ(c.z, vertices[i].z);
        EXPECT_NEAR(c.normal.x, normal.x, 1e-12);
        EXPECT_NEAR(c.normal.y, normal.y, 1e-12);
        EXPECT_NEAR(c.normal.z, normal.z, 1e-12);
        // The face's corner array belongs to the caller after a successful read.
        release_block(vertices);
    }
}

TEST_F(SolidsTest, DrawingShapes) {
    FigureObject *prism = this->prism(kSquare, 3);
    ASSERT_EQ(1, is_object_defined(prism));
    DrawShape shape;
    clear_draw_shape(&shape);
    // The base outline: the left edge and the bottom edge cross the view.
    Box2D corner = {-1, -1, 2, 2};
    // The first four polyline values read as the clipped left edge, from (0, 2) down to the corner
    // (0, 0).
    ASSERT_EQ(1, clip_prism_to_rect(prism, &shape, &corner));
    ASSERT_EQ(4, shape.count);
    EXPECT_DOUBLE_EQ(0, shape.polyline[0]);
    EXPECT_DOUBLE_EQ(2, shape.polyline[1]);
    EXPECT_DOUBLE_EQ(0, shape.polyline[2]);
    EXPECT_DOUBLE_EQ(0, shape.polyline[3]);
    // Inside the base: no outline, and the buffer goes.
    Box2D inside = {1, 1, 2, 2};
    // A view wholly inside the base meets no outline: the call returns 0 and also frees the
    // shape's buffer, leaving it null.
    EXPECT_EQ(0, clip_prism_to_rect(prism, &shape, &inside));
    EXPECT_EQ(0, shape.count);
    EXPECT_EQ(nullptr, shape.polyline);
    // With no shape to fill the prism clip returns 0 even where the outline crosses the view.
    EXPECT_EQ(0, clip_prism_to_rect(prism, nullptr, &corner));

    // A regular polyhedron: its first vertex in the rectangle, count 1.
    FigureObject *cube = create_regular_polyhedron(list, point(0, 0), point(2, 0), 4);
    ASSERT_EQ(1, is_object_defined(cube));
    Box2D at_b = {1.5, -0.5, 2.5, 0.5}, away = {10, 10, 11, 11};
    ASSERT_EQ(1, clip_polyhedron_to_rect(cube, &at_b, &shape));
    EXPECT_EQ(1, shape.count);
    EXPECT_NEAR(2, shape.points[0].x, 1e-12);
    EXPECT_NEAR(0, shape.points[0].y, 1e-12);
    // The polyhedron clip, unlike the prism clip, still answers 1 when given no shape.
    EXPECT_EQ(1, clip_polyhedron_to_rect(cube, &at_b, nullptr));
    EXPECT_EQ(0, clip_polyhedron_to_rect(cube, &away, &shape));
    EXPECT_EQ(0, shape.count);
    // The shape owns its buffers until released here.
    release_draw_shape(&shape);
}

TEST_F(SolidsTest, CopiesAreDeepAndAFailedCopyLeavesNothing) {
    FigureObject *prism = this->prism(kSquare, 3);
    ASSERT_EQ(1, is_object_defined(prism));
    PrismData copy = {};
    ASSERT_EQ(1, copy_prism_data(get_prism_data(prism), &copy));
    // Different pointers for the vertices and the solid show the copy owns its own storage.
    EXPECT_NE(get_prism_data(prism)->base.vertices, copy.base.vertices);
    EXPECT_NE(get_prism_data(prism)->solid.solid, copy.solid.solid);
    EXPECT_EQ(3, copy.height);
    Point3D start = {2, 2, 10}, end = {2, 2, -10}, hit;
    double t;
    // The ray at (2, 2) runs from z = 10 to z = -10 and meets the copied top at z = 3, so t = (10
    // - 3) / 20 = 0.35.
    ASSERT_EQ(1, ray_pick_solid(&copy.solid, nullptr, &start, &end, &t, &hit));
    EXPECT_DOUBLE_EQ(0.35, t);

    // A source whose solid is gone cannot be copied; the target is emptied.
    PrismData empty = {};
    // An all-zero source has no solid, so the copy fails, empties the target and still marks its
    // kind as a prism.
    EXPECT_EQ(0, copy_prism_data(&empty, &copy));
    EXPECT_EQ(nullptr, copy.base.vertices);
    EXPECT_EQ(nullptr, copy.solid.solid);
    EXPECT_EQ(SOLID_PRISM, copy.solid.kind);

    // Each round arms the countdown for one more allocation before failing; -1 switches it off
    // again before any checks, so the test's own allocations are not hit.
    for (long failures = 0; failures < 8; ++failures) {
        SCOPED_TRACE(failures);
        set_allocation_failure_countdown(failures);
        int copied = copy_prism_data(get_prism_data(prism), &copy);
        set_allocation_failure_countdown(-1);
        // A failed copy must leave both pointers null, so the cleanup below frees nothing twice.
        if (!copied) {
            EXPECT_EQ(nullptr, copy.base.vertices);
            EXPECT_EQ(nullptr, copy.solid.solid);
        }
        // The target is emptied by hand each round so the next copy starts from a bare struct.
        copy.base.count = 0;
        release_block(copy.base.vertices);
        copy.base.vertices = nullptr;
        release_polyhedron_data(&copy.solid);
    }
}

// ---------------------------------------------------------------------------
// The ray table of every solid kind of this family and its neighbours,
// through the dispatcher.

TEST_F(SolidsTest, RaysFindTheNearestPartOfEachSolid) {
    // r2 places the cube's top: edge 2√2 gives a top face at z = 2√2 ≈ 2.83.
    const double r2 = sqrt(2.0);
    FigureObject *prism = this->prism(kSquare, 3);
    FigureObject *thin_prism = this->prism(kSquare, 0.2);
    FigureObject *sunk_prism = this->prism(kSquare, -3);
    FigureObject *pyramid = this->pyramid(kSquare, 3);
    FigureObject *sphere = create_sphere(list, point(0, 0), number(2));
    FigureObject *small_sphere = create_sphere(list, point(0, 0), number(0.05));
    FigureObject *flat_sphere = create_sphere(list, point(0, 0), number(0));
    FigureObject *sunk_sphere = create_sphere(list, point(0, 0), number(-2));
    FigureObject *cylinder = create_cylinder(list, circle(0, 0, 2), number(3));
    FigureObject *flat_cylinder = create_cylinder(list, circle(0, 0, 2), number(0));
    FigureObject *sunk_cylinder = create_cylinder(list, circle(0, 0, 2), number(-3));
    FigureObject *cone = create_cone(list, circle(0, 0, 2), number(3));
    FigureObject *flat_cone = create_cone(list, circle(0, 0, 2), number(0));
    FigureObject *sunk_cone = create_cone(list, circle(0, 0, 2), number(-3));
    // The top of a cube of edge 2√2: a square with corners (±2, 0), (0, ±2) at z = 2√2.
    FigureObject *cube = create_regular_polyhedron(list, point(0, 0), point(2, 0), 4);
    FigureObject *top = create_polyhedron_facet(list, cube, 0);
    // Every solid, flat and sunk ones included, must build before the table runs; otherwise its
    // rows would test nothing.
    for (FigureObject *o : {prism, thin_prism, sunk_prism, pyramid, sphere, small_sphere, flat_sphere, sunk_sphere, cylinder, flat_cylinder, sunk_cylinder,
                            cone, flat_cone, sunk_cone, cube, top})
        ASSERT_EQ(1, is_object_defined(o));

    struct Case {
        const char *name;
        FigureObject *object;
        Point3D start, end;
        int hit;
        double t;
        int code, index;
    } cases[] = {
        {"prism top face", prism, {2, 2, 10}, {2, 2, -10}, 1, 0.35, 25, 0},
        {"prism top rim", prism, {0.1, 2, 10}, {0.1, 2, -10}, 1, 0.35, 24, 1},
        {"prism bottom rim", prism, {-10, 2, 0.1}, {10, 2, 0.1}, 1, 0.5, 24, 0},
        {"prism side", prism, {-10, 2, 1.5}, {10, 2, 1.5}, 1, 0.5, 25, 0},
        {"prism: the nearer side", prism, {10, 2, 1.5}, {-10, 2, 1.5}, 1, 0.3, 25, 0},
        {"thin prism: rims are the top", thin_prism, {0.1, 2, 10}, {0.1, 2, -10}, 1, 0.49, 24, 1},
        {"sunk prism from below", sunk_prism, {2, 2, -10}, {2, 2, 10}, 1, 0.35, 25, 0},
        {"sunk prism far rim", sunk_prism, {0.1, 2, -10}, {0.1, 2, 10}, 1, 0.35, 24, 1},
        {"prism missed", prism, {10, 10, 10}, {10, 10, -10}, 0, 0, 0, 0},
        {"pyramid apex", pyramid, {2.1, 2, 10}, {2.1, 2, -10}, 1, (10 - 2.85) / 20, 26, 0},
        {"pyramid face", pyramid, {1, 2, 10}, {1, 2, -10}, 1, (10 - 1.5) / 20, 27, 0},
        {"pyramid base from below", pyramid, {1, 2, -10}, {1, 2, 10}, 1, 0.5, 27, 0},
        {"sphere top pole", sphere, {0, 0, 10}, {0, 0, -10}, 1, 0.4, 28, 1},
        {"sphere foot pole", sphere, {0, 0, -10}, {0, 0, 10}, 1, 0.5, 28, 0},
        {"sphere surface", sphere, {-10, 0, 1}, {10, 0, 1}, 1, 0.45, 29, 0},
        {"small sphere as a disc", small_sphere, {0.05, 0, 10}, {0.05, 0, -10}, 1, 0.5, 28, 1},
        {"small sphere missed", small_sphere, {0.2, 0, 10}, {0.2, 0, -10}, 0, 0, 0, 0},
        {"flat sphere", flat_sphere, {0.05, 0, 10}, {0.05, 0, -10}, 1, 0.5, 28, 1},
        {"sunk sphere at the page", sunk_sphere, {0, 0, 10}, {0, 0, -10}, 1, 0.5, 28, 0},
        {"sunk sphere far pole", sunk_sphere, {0, 0, -10}, {0, 0, 10}, 1, 0.4, 28, 1},
        {"sunk sphere surface", sunk_sphere, {-10, 0, -1}, {10, 0, -1}, 1, 0.45, 29, 0},
        {"cylinder top cap", cylinder, {0, 0, 10}, {0, 0, -10}, 1, 0.35, 18, 1},
        {"cylinder top rim", cylinder, {1.9, 0, 10}, {1.9, 0, -10}, 1, 0.35, 17, 1},
        {"cylinder base cap", cylinder, {0, 0, -10}, {0, 0, 10}, 1, 0.5, 18, 0},
        {"cylinder side", cylinder, {-10, 0, 1.5}, {10, 0, 1.5}, 1, 0.4, 19, 0},
        {"cylinder side at the bottom rim", cylinder, {-10, 0, 0.1}, {10, 0, 0.1}, 1, 0.4, 17, 0},
        {"cylinder side at the top rim", cylinder, {-10, 0, 2.9}, {10, 0, 2.9}, 1, 0.4, 17, 1},
        {"cylinder: cap before side", cylinder, {0, 0, 4}, {4, 0, 0}, 1, 0.25, 18, 1},
        {"cylinder missed", cylinder, {5, 0, 10}, {5, 0, -10}, 0, 0, 0, 0},
        {"flat cylinder disc", flat_cylinder, {0, 0, 10}, {0, 0, -10}, 1, 0.5, 18, 1},
        {"flat cylinder rim", flat_cylinder, {1.9, 0, 10}, {1.9, 0, -10}, 1, 0.5, 17, 1},
        {"sunk cylinder from below", sunk_cylinder, {0, 0, -10}, {0, 0, 10}, 1, 0.35, 18, 1},
        {"sunk cylinder from above", sunk_cylinder, {0, 0, 10}, {0, 0, -10}, 1, 0.5, 18, 0},
        {"cone apex", cone, {0.1, 0, 10}, {0.1, 0, -10}, 1, (10 - 2.85) / 20, 20, 0},
        {"cone side", cone, {1, 0, 10}, {1, 0, -10}, 1, (10 - 1.5) / 20, 23, 0},
        {"cone rim from the side", cone, {1.95, 0, 10}, {1.95, 0, -10}, 1, (10 - 0.075) / 20, 21, 0},
        {"cone base", cone, {0, 0, -10}, {0, 0, 10}, 1, 0.5, 22, 0},
        {"cone rim from below", cone, {1.9, 0, -10}, {1.9, 0, 10}, 1, 0.5, 21, 0},
        {"flat cone apex", flat_cone, {0.1, 0, 10}, {0.1, 0, -10}, 1, 0.5, 20, 0},
        {"flat cone base", flat_cone, {1, 0, 10}, {1, 0, -10}, 1, 0.5, 22, 0},
        {"flat cone rim", flat_cone, {1.9, 0, 10}, {1.9, 0, -10}, 1, 0.5, 21, 0},
        // The surfaces go on beyond the solids: a cylinder's above its top, a
        // cone's second nappe above its apex.
        {"cylinder: nothing above the top", cylinder, {-10, 0, 4}, {10, 0, 4}, 0, 0, 0, 0},
        {"cone: nothing above the apex", cone, {-10, 0, 4}, {10, 0, 4}, 0, 0, 0, 0},
        {"sunk cone from above", sunk_cone, {1, 0, 10}, {1, 0, -10}, 1, 0.5, 22, 0},
        {"sunk cone side from below", sunk_cone, {1, 0, -10}, {1, 0, 10}, 1, (10 - 1.5) / 20, 23, 0},
        {"sunk cone apex from below", sunk_cone, {0.1, 0, -10}, {0.1, 0, 10}, 1, (10 - 2.85) / 20, 20, 0},
        {"sunk cone: nothing below the apex", sunk_cone, {-10, 0, -4}, {10, 0, -4}, 0, 0, 0, 0},
        {"cube: the nearer face", cube, {0, 0, 10}, {0, 0, -10}, 1, (10 - 2 * r2) / 20, 0, 0},
        {"facet interior", top, {0, 0, 10}, {0, 0, -10}, 1, (10 - 2 * r2) / 20, 32, 0},
        {"facet edge", top, {0.95, 0.95, 10}, {0.95, 0.95, -10}, 1, (10 - 2 * r2) / 20, 31, 0},
        {"facet missed", top, {3, 3, 10}, {3, 3, -10}, 0, 0, 0, 0},
        {"facet behind the ray's end", top, {0, 0, 10}, {0, 0, 5}, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sentinels of 7 show that every output is written even on a miss, where t, hit, code and
        // index all come back 0.
        double t = 7;
        Point3D hit = {7, 7, 7};
        PickPart part = {7, 7, 7};
        ASSERT_EQ(c.hit, ray_pick_object(&part, &c.start, &c.end, c.object, &t, &hit));
        EXPECT_NEAR(c.t, t, 1e-12);
        EXPECT_EQ(c.code, part.code);
        EXPECT_EQ(c.index, part.index);
        EXPECT_EQ(0, part.extra);
        Point3D expected = {0, 0, 0};
        if (c.hit)
            expected = {c.start.x + c.t * (c.end.x - c.start.x), c.start.y + c.t * (c.end.y - c.start.y),
                        c.start.z + c.t * (c.end.z - c.start.z)};
        EXPECT_NEAR(expected.x, hit.x, 1e-12);
        EXPECT_NEAR(expected.y, hit.y, 1e-12);
        EXPECT_NEAR(expected.z, hit.z, 1e-12);
    }
}

}  // namespace
