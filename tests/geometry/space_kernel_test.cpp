/*
 * Checks the 3D kernel: vector helpers, polygon normal, area and perimeter, projections onto lines
 * and planes, intersections of a line with a plane, disc, polygon, sphere, cylinder and cone,
 * triangulation of plane outlines into FacetTriangle records, and the parent check for cylinders
 * and cones. Local helpers compute reference values on their own, so results are compared against
 * independent arithmetic rather than the kernel itself. Each test pins down the codes a function
 * returns for misses, degenerate input and missing arguments, and which outputs are then zeroed or
 * left untouched. The allocation-failure countdown drives the heap paths, and -1 switches it off
 * before any further check.
 */
#include "core/geometry/space_kernel.h"

#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_lists.h"

#include "support/object_fixtures.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

const double kTol = 1e-9;

void ExpectPoint(const Point3D &expected, const Point3D &actual, double tol = kTol) {
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// Exact comparison: the tests use it to show outputs were set to zero, not merely left near it.
bool IsZero(const Point3D &p) { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

// Reference vector math used to check the kernel independently.
Point3D Cross(const Point3D &a, const Point3D &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point3D Sub(const Point3D &a, const Point3D &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Point3D &a) { return sqrt(Dot(a, a)); }

// n corners counter-clockwise about the z axis at height z, the first at (radius, 0, z); its area
// is n·radius²·sin(2π/n)/2.
std::vector<Point3D> RegularPolygon(int n, double radius, double z = 0.0) {
    std::vector<Point3D> v;
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * M_PI * i / n;
        v.push_back({radius * cos(a), radius * sin(a), z});
    }
    return v;
}

const Point3D kUp = {0, 0, 1};

}  // namespace

TEST(SpaceVectors, BasicOperationsAndMissingArguments) {
    Point3D v = {3, 0, 4};
    // (3, 0, 4) has length 5, giving (0.6, 0, 0.8); a zero vector fails and stays zero.
    ASSERT_EQ(1, normalize_vector3(&v));
    ExpectPoint({0.6, 0, 0.8}, v);
    Point3D zero = {0, 0, 0};
    EXPECT_EQ(0, normalize_vector3(&zero));
    EXPECT_TRUE(IsZero(zero));
    EXPECT_EQ(0, normalize_vector3(nullptr));

    double length = 7;
    Point3D w = {2, 3, 6};
    EXPECT_EQ(1, vector3_length(&w, &length));
    EXPECT_DOUBLE_EQ(7.0, length);
    EXPECT_EQ(0, vector3_length(nullptr, &length));
    // A failed length query writes 0 rather than leaving the old value.
    EXPECT_EQ(0.0, length);

    Point3D a = {1, 0, 0}, b = {0, 1, 0}, out = {9, 9, 9};
    // The output is the middle argument: a × b is written to out, here x × y = z, and a missing
    // operand zeroes it.
    EXPECT_EQ(1, cross_product3(&a, &out, &b));
    ExpectPoint({0, 0, 1}, out);
    EXPECT_EQ(0, cross_product3(&a, &out, nullptr));
    EXPECT_TRUE(IsZero(out));

    Point3D A = {1, 1, 1}, B = {3, 1, 1}, C = {1, 4, 1};
    // The normal is (B - A) × (C - A) = (2, 0, 0) × (0, 3, 0) = (0, 0, 6), not normalised, so its
    // length is twice the triangle's area.
    EXPECT_EQ(1, triangle_normal3(&A, &B, &C, &out));
    ExpectPoint({0, 0, 6}, out);
    EXPECT_EQ(0, triangle_normal3(nullptr, &B, &C, &out));
    EXPECT_TRUE(IsZero(out));

    double d = 5;
    // The distance from A to C is |(0, 3, 0)| = 3; a missing point zeroes it.
    EXPECT_EQ(1, point_distance3(&A, &d, &C));
    EXPECT_DOUBLE_EQ(3.0, d);
    EXPECT_EQ(0, point_distance3(&A, &d, nullptr));
    EXPECT_EQ(0.0, d);
}

TEST(SpacePolygons, NormalSkipsFlatCorners) {
    // The first corner triangle is flat: the next one gives the normal.
    Point3D collinear_start[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    Point3D normal;
    ASSERT_EQ(1, polygon_normal3(4, collinear_start, &normal));
    ExpectPoint({0, 0, 1}, normal);

    Point3D flat[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // Three collinear points give no normal: -2 with the output zeroed, while fewer than three
    // points or a null array give 0.
    EXPECT_EQ(-2, polygon_normal3(3, flat, &normal));
    EXPECT_TRUE(IsZero(normal));
    EXPECT_EQ(0, polygon_normal3(2, flat, &normal));
    EXPECT_EQ(0, polygon_normal3(3, nullptr, &normal));

    // A vertical square turning clockwise seen from +x.
    Point3D wall[] = {{5, 0, 0}, {5, 0, 2}, {5, 2, 2}, {5, 2, 0}};
    // (0, 0, 2) × (0, 2, 2) = (-4, 0, 0), normalised to -x.
    ASSERT_EQ(1, polygon_normal3(4, wall, &normal));
    ExpectPoint({-1, 0, 0}, normal);
}

TEST(SpacePolygons, PerimeterAndSignedArea) {
    Point3D square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    double value = 0;
    EXPECT_EQ(1, compute_polygon_perimeter_3d(square, 4, &value));
    EXPECT_DOUBLE_EQ(4.0, value);
    EXPECT_EQ(0, compute_polygon_perimeter_3d(square, 2, &value));
    EXPECT_EQ(0.0, value);

    Point3D up = {0, 0, 1}, down = {0, 0, -1}, scaled_up = {0, 0, 7}, null_normal = {0, 0, 0};
    // The area is signed by the normal's direction and ignores its length: up 1, down -1, and (0,
    // 0, 7) still 1.
    EXPECT_EQ(1, compute_polygon_area_3d(&up, square, 4, &value));
    EXPECT_DOUBLE_EQ(1.0, value);
    EXPECT_EQ(1, compute_polygon_area_3d(&down, square, 4, &value));
    EXPECT_DOUBLE_EQ(-1.0, value);
    EXPECT_EQ(1, compute_polygon_area_3d(&scaled_up, square, 4, &value));
    EXPECT_DOUBLE_EQ(1.0, value);
    // A zero normal gives -1, fewer than three corners or a missing normal 0.
    EXPECT_EQ(-1, compute_polygon_area_3d(&null_normal, square, 4, &value));
    EXPECT_EQ(0, compute_polygon_area_3d(&up, square, 2, &value));
    EXPECT_EQ(0, compute_polygon_area_3d(nullptr, square, 4, &value));

    // A tilted rectangle 2 x 3 measured along its own normal.
    Point3D tilted[] = {{0, 0, 0}, {2, 0, 0}, {2, 3 * cos(0.5), 3 * sin(0.5)}, {0, 3 * cos(0.5), 3 * sin(0.5)}};
    Point3D n;
    ASSERT_EQ(1, polygon_normal3(4, tilted, &n));
    EXPECT_EQ(1, compute_polygon_area_3d(&n, tilted, 4, &value));
    EXPECT_NEAR(6.0, value, kTol);
}

TEST(SpaceProjections, LineAndPlane) {
    Point3D a = {1, 1, 1}, b = {3, 1, 1}, x = {2.5, 4, -2}, foot;
    double t = 0;
    // The parameter runs from the last argument A toward B: x.x = 2.5 gives t = (2.5 - 1) / 2 =
    // 0.75, and A = B gives -1.
    ASSERT_EQ(1, project_point_on_line_3d(&x, &b, &foot, &t, &a));
    EXPECT_DOUBLE_EQ(0.75, t);
    ExpectPoint({2.5, 1, 1}, foot);
    EXPECT_EQ(-1, project_point_on_line_3d(&x, &a, &foot, &t, &a));
    EXPECT_EQ(0, project_point_on_line_3d(nullptr, &b, &foot, &t, &a));

    Point3D normal = {0, 0, 5}, p0 = {0, 0, 2}, null_normal = {0, 0, 0};
    // The normal's length does not matter: the foot keeps x and y and takes the plane's z = 2.
    ASSERT_EQ(1, project_point_on_plane(&normal, &p0, &x, &foot));
    ExpectPoint({2.5, 4, 2}, foot);
    EXPECT_EQ(-1, project_point_on_plane(&null_normal, &p0, &x, &foot));
    EXPECT_EQ(0, project_point_on_plane(&normal, &p0, &x, nullptr));
}

// t is measured from A in units of AB and is not limited to the segment: from z = 5 to z = 4 the
// plane z = 1 lies at t = 4.
TEST(SpaceRays, LinePlaneCodes) {
    Point3D p0 = {0, 0, 1}, n = {0, 0, 1}, null_normal = {0, 0, 0};
    struct Case {
        const char *name;
        Point3D a, b;
        const Point3D *normal;
        int code;
        double t;
    } cases[] = {
        {"crossing", {0, 0, 3}, {0, 0, -1}, &n, 1, 0.5},
        {"crossing beyond B", {0, 0, 5}, {0, 0, 4}, &n, 1, 4.0},
        {"parallel off the plane", {0, 0, 0}, {1, 0, 0}, &n, 0, 0},
        {"lying in the plane", {0, 0, 1}, {1, 2, 1}, &n, -4, 0},
        {"A equals B", {1, 1, 1}, {1, 1, 1}, &n, -2, 0},
        {"null normal", {0, 0, 0}, {1, 0, 0}, &null_normal, -3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double t = 9;
        Point3D hit = {9, 9, 9};
        EXPECT_EQ(c.code, intersect_line_plane_3d(&c.a, &t, &c.b, &hit, &p0, c.normal));
        EXPECT_DOUBLE_EQ(c.t, t);
        // Every code other than 1 leaves t and hit.z at 0, overwriting the 9 sentinels; only z is
        // checked, the plane's coordinate.
        if (c.code == 1) {
            EXPECT_DOUBLE_EQ(1.0, hit.z);
        } else {
            EXPECT_EQ(0.0, hit.z);
        }
    }
    double t;
    Point3D hit;
    EXPECT_EQ(-1, intersect_line_plane_3d(nullptr, &t, &p0, &hit, &p0, &n));
}

TEST(SpaceRays, LineDisc) {
    Point3D centre = {1, 1, 0}, n = {0, 0, 2};
    Point3D a = {1.5, 1, 4}, b = {1.5, 1, 0};
    double t = -5;
    Point3D hit = {7, 7, 7};
    // The hit at B is exactly 0.5 from the centre, on the rim, so the boundary counts as inside.
    ASSERT_EQ(1, intersect_line_disc(&b, &n, &a, &centre, &t, &hit, 0.5));
    EXPECT_DOUBLE_EQ(1.0, t);
    ExpectPoint({1.5, 1, 0}, hit);

    // A miss leaves the outputs as they were.
    t = -5;
    hit = {7, 7, 7};
    Point3D far_a = {2.6, 1, 4}, far_b = {2.6, 1, 0};
    // At 1.6 from the centre the disc of radius 1.5 is missed, and unlike the polygon test the
    // outputs keep their old values.
    EXPECT_EQ(0, intersect_line_disc(&far_b, &n, &far_a, &centre, &t, &hit, 1.5));
    EXPECT_EQ(-5.0, t);
    ExpectPoint({7, 7, 7}, hit);

    Point3D flat_a = {0, 0, 0}, flat_b = {1, 0, 0}, high_a = {0, 0, 1}, high_b = {1, 0, 1};
    // A line in the disc's plane gives -3, a parallel line above it 0, a negative radius -2 and a
    // missing normal -1.
    EXPECT_EQ(-3, intersect_line_disc(&flat_b, &n, &flat_a, &centre, &t, &hit, 1));
    EXPECT_EQ(0, intersect_line_disc(&high_b, &n, &high_a, &centre, &t, &hit, 1));
    EXPECT_EQ(-2, intersect_line_disc(&b, &n, &a, &centre, &t, &hit, -1));
    EXPECT_EQ(-1, intersect_line_disc(&b, nullptr, &a, &centre, &t, &hit, 1));
}

TEST(SpaceRays, LinePolygonInsideOutsideAndDistance) {
    Point3D square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    Point3D a = {0.5, 1, 5}, b = {0.5, 1, -5};
    double t = 0, distance = 0;
    Point3D hit;
    // The distance output is how far the hit lies from the polygon's nearest edge: (0.5, 1) is 0.5
    // from the edge x = 0.
    ASSERT_EQ(1, intersect_line_polygon_3d(&b, &a, 4, square, &kUp, 1, &t, &hit, &distance));
    EXPECT_DOUBLE_EQ(0.5, t);
    ExpectPoint({0.5, 1, 0}, hit);
    EXPECT_NEAR(0.5, distance, kTol);
    // The distance output may be null.
    ASSERT_EQ(1, intersect_line_polygon_3d(&b, &a, 4, square, &kUp, 0, &t, &hit, nullptr));

    // Through the plane beside the polygon: 0, with t, point and distance zeroed.
    Point3D out_a = {3, 1, 5}, out_b = {3, 1, -5};
    t = 9;
    hit = {9, 9, 9};
    distance = 9;
    EXPECT_EQ(0, intersect_line_polygon_3d(&out_b, &out_a, 4, square, &kUp, 1, &t, &hit, &distance));
    EXPECT_EQ(0.0, t);
    EXPECT_TRUE(IsZero(hit));
    EXPECT_EQ(0.0, distance);

    // Parallel to the plane.
    Point3D par_a = {0, 0, 1}, par_b = {1, 0, 1};
    t = 9;
    EXPECT_EQ(0, intersect_line_polygon_3d(&par_b, &par_a, 4, square, &kUp, 1, &t, &hit, nullptr));
    EXPECT_EQ(0.0, t);

    // A line in the plane, a null normal, bad counts and missing arguments.
    Point3D in_a = {0, 0, 0}, in_b = {1, 1, 0}, null_normal = {0, 0, 0};
    // A line lying in the plane and a zero normal both give -2; fewer than three corners or a
    // missing t give -1.
    EXPECT_EQ(-2, intersect_line_polygon_3d(&in_b, &in_a, 4, square, &kUp, 1, &t, &hit, nullptr));
    EXPECT_EQ(-2, intersect_line_polygon_3d(&b, &a, 4, square, &null_normal, 1, &t, &hit, nullptr));
    EXPECT_EQ(-1, intersect_line_polygon_3d(&b, &a, 2, square, &kUp, 1, &t, &hit, nullptr));
    EXPECT_EQ(-1, intersect_line_polygon_3d(&b, &a, 4, square, &kUp, 1, nullptr, &hit, nullptr));

    // All vertices equal: no first axis of the plane frame.
    Point3D point_like[] = {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}};
    EXPECT_EQ(-4, intersect_line_polygon_3d(&b, &a, 3, point_like, &kUp, 1, &t, &hit, nullptr));
}

TEST(SpaceRays, LinePolygonConvexFlagStopsAfterTwoCrossings) {
    // A U-shaped face; the point (1.5, 2) lies in the notch. The full even-odd
    // walk finds it outside; with the convex flag the walk stops after two
    // spanning edges and answers inside. Callers set the flag only on convex
    // faces, where both walks agree.
    Point3D u[] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    Point3D a = {1.5, 2, 1}, b = {1.5, 2, -1};
    double t;
    Point3D hit;
    EXPECT_EQ(0, intersect_line_polygon_3d(&b, &a, 8, u, &kUp, 0, &t, &hit, nullptr));
    EXPECT_EQ(1, intersect_line_polygon_3d(&b, &a, 8, u, &kUp, 1, &t, &hit, nullptr));
}

TEST(SpaceRays, LinePolygonWithManyVerticesAndVerticalFace) {
    std::vector<Point3D> circle = RegularPolygon(40, 2.0, 1.0);
    Point3D a = {0, 0, 3}, b = {0, 0, 0};
    double t, distance;
    Point3D hit;
    ASSERT_EQ(1, intersect_line_polygon_3d(&b, &a, 40, circle.data(), &kUp, 1, &t, &hit, &distance));
    // From z = 3 to z = 0 the plane z = 1 lies at t = 2/3, and the centre's distance to the
    // nearest edge is the 40-gon's apothem 2·cos(π/40).
    EXPECT_NEAR(2.0 / 3.0, t, kTol);
    EXPECT_NEAR(2.0 * cos(M_PI / 40), distance, 1e-9);

    // The heap buffer beyond 32 vertices can run out.
    set_allocation_failure_countdown(0);
    // The failing buffer gives -6 and zeroes the distance.
    EXPECT_EQ(-6, intersect_line_polygon_3d(&b, &a, 40, circle.data(), &kUp, 1, &t, &hit, &distance));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0.0, distance);

    Point3D wall[] = {{5, 0, 0}, {5, 2, 0}, {5, 2, 2}, {5, 0, 2}};
    Point3D east = {1, 0, 0};
    Point3D wa = {0, 1.5, 0.5}, wb = {10, 1.5, 0.5};
    // A vertical face with normal +x; the hit (5, 1.5, 0.5) is 0.5 from both the edge y = 2 and
    // the edge z = 0.
    ASSERT_EQ(1, intersect_line_polygon_3d(&wb, &wa, 4, wall, &east, 1, &t, &hit, &distance));
    EXPECT_DOUBLE_EQ(0.5, t);
    ExpectPoint({5, 1.5, 0.5}, hit);
    EXPECT_NEAR(0.5, distance, kTol);
}

TEST(SpaceRays, Sphere) {
    Point3D centre = {0, 0, 0};
    Point3D points[2];
    double params[2];

    // Tangent: the solver's double root is reported once.
    Point3D ta = {-2, 0, 1}, tb = {2, 0, 1};
    // The line z = 1 touches the unit sphere at t = 0.5, and only one point is written.
    ASSERT_EQ(1, intersect_line_sphere(points, 1.0, params, &centre, &tb, &ta));
    EXPECT_DOUBLE_EQ(0.5, params[0]);
    ExpectPoint({0, 0, 1}, points[0]);

    Point3D ma = {-2, 0, 1.5}, mb = {2, 0, 1.5};
    EXPECT_EQ(0, intersect_line_sphere(points, 1.0, params, &centre, &mb, &ma));

    // Through the centre, walked backwards: ascending parameters, symmetric
    // about the centre's parameter.
    Point3D ca = {0, 0, 4}, cb = {0, 0, 2};
    // Walking from z = 4 to z = 2, z = 4 - 2t: z = 1.5 at t = 1.25 and z = -1.5 at t = 2.75,
    // centred on the centre's t = 2.
    ASSERT_EQ(2, intersect_line_sphere(points, 1.5, params, &centre, &cb, &ca));
    EXPECT_DOUBLE_EQ(1.25, params[0]);
    EXPECT_DOUBLE_EQ(2.75, params[1]);
    EXPECT_DOUBLE_EQ(2.0, 0.5 * (params[0] + params[1]));
    ExpectPoint({0, 0, 1.5}, points[0]);
    ExpectPoint({0, 0, -1.5}, points[1]);

    // A negative radius gives -2, coincident A and B -3, a missing output -1.
    EXPECT_EQ(-2, intersect_line_sphere(points, -1.0, params, &centre, &cb, &ca));
    EXPECT_EQ(-3, intersect_line_sphere(points, 1.0, params, &centre, &ca, &ca));
    EXPECT_EQ(-1, intersect_line_sphere(points, 1.0, nullptr, &centre, &cb, &ca));
}

TEST(SpaceRays, Cylinder) {
    Point3D e0 = {1, 1, 0}, e1 = {1, 1, 3};
    Point3D points[2];
    double params[2];

    // Crossing the axis at right angles: two points symmetric about the axis.
    Point3D a = {-3, 1, 2}, b = {5, 1, 2};
    // The axis is vertical through (1, 1); the line at y = 1 meets it at x = 0.5 and 1.5, and
    // parameters come out ascending.
    ASSERT_EQ(2, intersect_line_cylinder(&e1, points, 0.5, params, &e0, &b, &a));
    ExpectPoint({0.5, 1, 2}, points[0]);
    ExpectPoint({1.5, 1, 2}, points[1]);
    EXPECT_LT(params[0], params[1]);

    // A slanted axis: both hits lie at distance r from it.
    Point3D s0 = {0, 0, 0}, s1 = {1, 1, 1};
    Point3D sa = {-4, 3, 0.5}, sb = {4, -2, 0.2};
    ASSERT_EQ(2, intersect_line_cylinder(&s1, points, 0.75, params, &s0, &sb, &sa));
    Point3D axis = Sub(s1, s0);
    for (int i = 0; i < 2; ++i) {
        // The distance of each hit from the slanted axis is |(p - s0) × axis| / |axis|, which must
        // equal the radius 0.75.
        double distance = Length(Cross(Sub(points[i], s0), axis)) / Length(axis);
        EXPECT_NEAR(0.75, distance, 1e-9);
    }

    // Parallel to the axis outside the cylinder: no hit.
    Point3D pa = {3, 1, 0}, pb = {3, 1, 1};
    EXPECT_EQ(0, intersect_line_cylinder(&e1, points, 0.5, params, &e0, &pb, &pa));

    EXPECT_EQ(-2, intersect_line_cylinder(&e1, points, -0.5, params, &e0, &b, &a));
    EXPECT_EQ(-3, intersect_line_cylinder(&e1, points, 0.5, params, &e0, &a, &a));
    // Equal axis ends give -4, checked after a negative radius (-2) and coincident A and B (-3).
    EXPECT_EQ(-4, intersect_line_cylinder(&e0, points, 0.5, params, &e0, &b, &a));
    EXPECT_EQ(-1, intersect_line_cylinder(nullptr, points, 0.5, params, &e0, &b, &a));
}

TEST(SpaceRays, Cone) {
    Point3D apex = {0, 0, 2}, base = {0, 0, 0};
    Point3D points[2];
    double params[2];

    // Halfway up the radius is half the base radius.
    Point3D a = {-2, 0, 1}, b = {2, 0, 1};
    // With apex height 2 and base radius 1 the radius at z = 1 is 0.5.
    ASSERT_EQ(2, intersect_line_cone(&apex, &b, params, points, 1.0, &base, &a));
    ExpectPoint({-0.5, 0, 1}, points[0]);
    ExpectPoint({0.5, 0, 1}, points[1]);

    // Above the apex the line meets the upper nappe.
    Point3D ua = {-2, 0, 3}, ub = {2, 0, 3};
    // The cone is taken as a double cone: at z = 3, one above the apex, the radius is again 0.5.
    ASSERT_EQ(2, intersect_line_cone(&apex, &ub, params, points, 1.0, &base, &ua));
    ExpectPoint({-0.5, 0, 3}, points[0]);

    // Through the apex in a direction outside the cone: the apex alone.
    Point3D ha = {-1, 0, 2}, hb = {1, 0, 2};
    ASSERT_EQ(1, intersect_line_cone(&apex, &hb, params, points, 1.0, &base, &ha));
    EXPECT_DOUBLE_EQ(0.5, params[0]);
    ExpectPoint(apex, points[0]);

    // Along a generator every coefficient vanishes; the apex is reported.
    Point3D ga = {-1, 0, 4}, gb = {1, 0, 0};
    // From (-1, 0, 4) to (1, 0, 0) x moves 1 per 2 down, the cone's own slope, so the line lies on
    // a generator and only the apex at t = 0.5 is reported.
    ASSERT_EQ(1, intersect_line_cone(&apex, &gb, params, points, 1.0, &base, &ga));
    EXPECT_DOUBLE_EQ(0.5, params[0]);
    ExpectPoint(apex, points[0]);

    // Beside the cone.
    Point3D ma = {-2, 3, 1}, mb = {2, 3, 1};
    EXPECT_EQ(0, intersect_line_cone(&apex, &mb, params, points, 1.0, &base, &ma));

    EXPECT_EQ(-2, intersect_line_cone(&apex, &b, params, points, -1.0, &base, &a));
    EXPECT_EQ(-3, intersect_line_cone(&apex, &a, params, points, 1.0, &base, &a));
    // An apex equal to the base centre gives -4.
    EXPECT_EQ(-4, intersect_line_cone(&base, &b, params, points, 1.0, &base, &a));
    EXPECT_EQ(-1, intersect_line_cone(&apex, &b, params, nullptr, 1.0, &base, &a));
}

namespace {

// Totals read back from a triangulation for comparison with the outline's own area and perimeter.
struct TriangulationSummary {
    double area = 0;          // sum of the triangle areas along the normal
    double outline = 0;       // total length of the edges flagged as outline
    bool all_ccw = true;      // every triangle counter-clockwise seen from the normal
    bool in_plane = true;     // every corner in the polygon's plane
};

// Areas come from compute_polygon_area_3d against the given normal, so a clockwise triangle adds
// negative area and clears all_ccw; edge k runs from corner k to corner k + 1; the plane check
// uses the raw normal, and every caller passes a unit one.
TriangulationSummary Summarise(const FacetTriangle *t, int count, const Point3D &normal,
                               const Point3D &on_plane) {
    TriangulationSummary s;
    for (int i = 0; i < count; ++i) {
        double area = 0;
        compute_polygon_area_3d(&normal, t[i].corner, 3, &area);
        if (area < -1e-12) s.all_ccw = false;
        s.area += area;
        for (int k = 0; k < 3; ++k) {
            if (fabs(Dot(Sub(t[i].corner[k], on_plane), normal)) > 1e-9) s.in_plane = false;
            if (t[i].outline[k]) s.outline += Length(Sub(t[i].corner[(k + 1) % 3], t[i].corner[k]));
        }
    }
    return s;
}

}  // namespace

TEST(SpaceTriangulation, SquaresGiveTwoTrianglesWithOutlineFlags) {
    Point3D square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    int count = -1;
    FacetTriangle *t = nullptr;
    ASSERT_EQ(1, triangulate_polygon_3d(4, square, &kUp, &count, &t));
    ASSERT_EQ(2, count);
    int flagged = 0;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            Point3D d = Sub(t[i].corner[(k + 1) % 3], t[i].corner[k]);
            // The only slanted edge of the two triangles is the shared diagonal, which must not be
            // flagged as outline; the four sides are.
            bool diagonal = d.x != 0 && d.y != 0;
            EXPECT_EQ(diagonal ? 0 : 1, t[i].outline[k]);
            flagged += t[i].outline[k];
        }
    EXPECT_EQ(4, flagged);
    TriangulationSummary s = Summarise(t, count, kUp, square[0]);
    EXPECT_NEAR(1.0, s.area, kTol);
    EXPECT_TRUE(s.all_ccw);
    release_block(t);

    Point3D wall[] = {{5, 0, 0}, {5, 2, 0}, {5, 2, 2}, {5, 0, 2}};
    Point3D east = {1, 0, 0};
    ASSERT_EQ(1, triangulate_polygon_3d(4, wall, &east, &count, &t));
    ASSERT_EQ(2, count);
    s = Summarise(t, count, east, wall[0]);
    EXPECT_TRUE(s.in_plane);
    EXPECT_TRUE(s.all_ccw);
    EXPECT_NEAR(4.0, s.area, kTol);
    // A 2 by 2 vertical face: area 4 and an outline of 8 in the x = 5 plane.
    EXPECT_NEAR(8.0, s.outline, kTol);
    release_block(t);
}

TEST(SpaceTriangulation, EvenOddFillOfVariousOutlines) {
    const double r = 1.0;
    // The radius of the inner pentagon where the star's edges cross.
    const double inner = r * cos(2 * M_PI / 5) / cos(M_PI / 5);
    std::vector<Point3D> pentagram;
    for (int i = 0; i < 5; ++i) {
        // Steps of 4π/5 join every second corner of a regular pentagon, so the edges cross each
        // other.
        double a = M_PI / 2 + i * 4 * M_PI / 5;
        pentagram.push_back({r * cos(a), r * sin(a), 0});
    }
    std::vector<Point3D> circle = RegularPolygon(48, 3.0, 2.0);
    std::vector<Point3D> l_shape = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    std::vector<Point3D> bow_tie = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    // A clockwise outline seen from the normal still gives counter-clockwise triangles.
    std::vector<Point3D> clockwise = {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}};

    struct Case {
        const char *name;
        const std::vector<Point3D> *v;
        double area;
        double outline;
    } cases[] = {
        {"L shape", &l_shape, 4.0, 10.0},
        {"bow tie", &bow_tie, 2.0, 4.0 + 4.0 * sqrt(2.0)},
        // The centre of a pentagram is covered twice and stays empty.
        {"pentagram", &pentagram,
         5 * r * inner * sin(M_PI / 5) - 2.5 * inner * inner * sin(2 * M_PI / 5),
         5 * 2 * r * sin(2 * M_PI / 5)},
        {"48-gon", &circle, 0.5 * 48 * 9.0 * sin(2 * M_PI / 48), 48 * 2 * 3.0 * sin(M_PI / 48)},
        {"clockwise", &clockwise, 2.0, 6.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int count = 0;
        FacetTriangle *t = nullptr;
        ASSERT_EQ(1, triangulate_polygon_3d((int)c.v->size(), c.v->data(), &kUp, &count, &t));
        TriangulationSummary s = Summarise(t, count, kUp, (*c.v)[0]);
        EXPECT_NEAR(c.area, s.area, 1e-9);
        EXPECT_NEAR(c.outline, s.outline, 1e-9);
        EXPECT_TRUE(s.all_ccw);
        EXPECT_TRUE(s.in_plane);
        release_block(t);
    }
}

TEST(SpaceTriangulation, FailuresOwnNothing) {
    Point3D square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    int count = 7;
    // Both outputs start with junk so the test sees the failure set them to 0 and null.
    FacetTriangle *t = reinterpret_cast<FacetTriangle *>(&count);
    EXPECT_EQ(0, triangulate_polygon_3d(2, square, &kUp, &count, &t));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, t);
    Point3D null_normal = {0, 0, 0};
    EXPECT_EQ(0, triangulate_polygon_3d(4, square, &null_normal, &count, &t));
    Point3D same[] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(0, triangulate_polygon_3d(3, same, &kUp, &count, &t));
    EXPECT_EQ(0, triangulate_polygon_3d(4, square, &kUp, nullptr, &t));

    // Memory running out at any allocation fails cleanly (the sanitizer
    // build checks that nothing leaks).
    std::vector<Point3D> circle = RegularPolygon(40, 1.0);
    int failures = 0;
    // Each round lets the countdown run out at a later allocation; a success must be freed, a
    // failure must leave nothing to free.
    for (long successes = 0; successes < 12; ++successes) {
        set_allocation_failure_countdown(successes);
        int code = triangulate_polygon_3d(40, circle.data(), &kUp, &count, &t);
        set_allocation_failure_countdown(-1);
        if (code == 1) {
            EXPECT_GT(count, 0);
            release_block(t);
        } else {
            ++failures;
            EXPECT_EQ(0, count);
            EXPECT_EQ(nullptr, t);
        }
    }
    // At least one round must reach a failure, or the loop would test nothing.
    EXPECT_GT(failures, 0);
}

TEST(SpaceTriangulation, StarShapedOutlinesInTiltedPlanes) {
    // Simple non-convex outlines (random radii around a centre) in planes of
    // several tilts: the triangles cover the polygon's area exactly once and
    // their outline edges add up to its perimeter.
    unsigned seed = 12345;
    // A fixed-seed linear congruential generator, so every run builds the same outlines; it
    // returns bits 8 to 23 scaled to [0, 1].
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Corners grow from 5 to 62 and the tilt from 0 to 5.7 rad across the rounds.
        int n = 5 + round * 3;
        double tilt = 0.3 * round;
        Point3D u = {1, 0, 0}, w = {0, cos(tilt), sin(tilt)};
        // (1, 0, 0) × (0, cos t, sin t) = (0, -sin t, cos t), a unit normal.
        Point3D normal = Cross(u, w);
        Point3D origin = {1.5, -2, 0.25 * round};
        std::vector<Point3D> v;
        for (int i = 0; i < n; ++i) {
            // Radii from 0.5 to 2.5 at evenly stepped angles keep the outline simple and
            // star-shaped about the origin.
            double a = 2 * M_PI * i / n, r = 0.5 + 2.0 * next();
            double x = r * cos(a), y = r * sin(a);
            v.push_back({origin.x + x * u.x + y * w.x, origin.y + x * u.y + y * w.y,
                         origin.z + x * u.z + y * w.z});
        }
        double area = 0, perimeter = 0;
        ASSERT_EQ(1, compute_polygon_area_3d(&normal, v.data(), n, &area));
        ASSERT_EQ(1, compute_polygon_perimeter_3d(v.data(), n, &perimeter));
        int count = 0;
        FacetTriangle *t = nullptr;
        ASSERT_EQ(1, triangulate_polygon_3d(n, v.data(), &normal, &count, &t));
        TriangulationSummary s = Summarise(t, count, normal, v[0]);
        EXPECT_NEAR(area, s.area, 1e-9);
        EXPECT_NEAR(perimeter, s.outline, 1e-9);
        EXPECT_TRUE(s.all_ccw);
        EXPECT_TRUE(s.in_plane);
        release_block(t);
    }
}

// Cylinders and cones stand on a full circle and take their height from a
// number: arcs, points and swapped parents are refused.
TEST(SpaceParents, CircleAndNumber) {
    ObjectList *list = create_object_list();
    FigureObject *circle = make_test_object(list, KIND_CIRCLE_BY_CENTER_AND_RADIUS);
    FigureObject *built_circle = make_test_object(list, KIND_CIRCLE_BUILT);
    FigureObject *arc = make_test_object(list, KIND_CIRCLE_ARC_BY_THREE_POINTS);
    FigureObject *number = make_test_object(list, KIND_NUMBER_FREE);
    FigureObject *point = make_test_point(list, 1, 2);
    struct Case {
        FigureObject *first, *second;
        int expected;
    } cases[] = {{circle, number, 1}, {built_circle, number, 1}, {arc, number, 0},
                 {number, circle, 0}, {circle, point, 0},        {point, number, 0},
                 {circle, nullptr, 0}, {nullptr, number, 0}};
    for (const Case &c : cases) {
        // The check takes two parents in order: circle first, then number.
        FigureObject *parents[2] = {c.first, c.second};
        EXPECT_EQ(c.expected, check_circle_and_number_parents(parents))
            << get_object_kind(c.first) << " " << get_object_kind(c.second);
    }
    // A missing parent array is refused as well.
    EXPECT_EQ(0, check_circle_and_number_parents(nullptr));
    // The list is created here and freed at the end of the test.
    free_object_list(&list, nullptr, nullptr);
}
