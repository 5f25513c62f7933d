// The geometry of the GL solids without GL: sphere meshes, cone normals, face
// normals and the axes that tubes and rings are built on.
#include "core/render/gl_solids.h"

#include <gtest/gtest.h>
#include <math.h>

#include "core/base/core_memory.h"
#include "core/render/drawing_bridge.h"

namespace {

double length3(const double *v) { return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 20 x 4^n triangles on the sphere, wound outward: an opaque sphere is level
// 4 (5120 triangles), a translucent one level 2 (320).
TEST(SphereMesh, TrianglesByLevelLieOnTheSphereWoundOutward) {
    DrawStyle opaque = {}, translucent = {};
    opaque.fill_color[3] = 1;
    translucent.fill_color[3] = 0.5;
    EXPECT_EQ(4, get_gl_sphere_level(&opaque));
    EXPECT_EQ(2, get_gl_sphere_level(&translucent));
    struct Row {
        int level, triangles;
    } rows[] = {{0, 20}, {1, 80}, {2, 320}, {4, 5120}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.level);
        double *mesh = nullptr;
        int count = 0;
        ASSERT_EQ(1, build_sphere_mesh(2.5, row.level, &mesh, &count));
        EXPECT_EQ(row.triangles, count);
        for (int t = 0; t < count; ++t) {
            const double *v = mesh + 9 * t;
            double e1[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]}, e2[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
            double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            ASSERT_GT(dot3(n, v), 0) << "triangle " << t;
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(2.5, length3(v + 3 * k), 1e-12);
        }
        release_block(mesh);
    }
    const double *unit = nullptr;
    int count = 0;
    ASSERT_EQ(1, get_gl_unit_sphere(get_gl_sphere_level(&opaque), &unit, &count));
    EXPECT_EQ(5120, count);
    ASSERT_EQ(1, get_gl_unit_sphere(get_gl_sphere_level(&translucent), &unit, &count));
    EXPECT_EQ(320, count);
    double *none = nullptr;
    EXPECT_EQ(0, build_sphere_mesh(1, -1, &none, &count));
    EXPECT_EQ(0, build_sphere_mesh(1, GL_SPHERE_MAX_LEVEL + 1, &none, &count));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0, count);
    free_gl_solid_meshes();
}

// A cone's side normal is (h cos, h sin, r) / sqrt(h^2 + r^2); a cone of
// height 0 (or less) takes the slope 1e-40 and its normals point up.
TEST(ConeNormals, FollowTheSlopeAndPointUpWithoutHeight) {
    struct Row {
        double radius, height, angle;
        double expected[3];
    } rows[] = {
        {3, 4, 0, {4 / 5.0, 0, 3 / 5.0}},
        {3, 4, M_PI / 2, {0, 4 / 5.0, 3 / 5.0}},
        {1, 1, M_PI, {-sqrt(0.5), 0, sqrt(0.5)}},
        {5, 0, 0.3, {0, 0, 1}},
        {5, -2, 1.0, {0, 0, 1}},
        {0, 3, 0, {0, 0, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.radius << " " << row.height << " " << row.angle);
        double n[3];
        ASSERT_EQ(1, compute_cone_side_normal(row.radius, row.height, row.angle, n));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(row.expected[i], n[i], 1e-12);
        EXPECT_NEAR(1, length3(n), 1e-12);
    }
}

// The face normal comes from the first triangle that has one: collinear
// first triangles are passed over, and a face with none is flat, (0, 0, 1).
TEST(FaceNormal, TakesTheFirstNonDegenerateTriangle) {
    const double good[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double collinear_then_good[18] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    const double all_collinear[18] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    struct Case {
        const char *name;
        const double *triangles;
        int count;
        double expected[3];
    } cases[] = {
        {"plain", good, 9, {0, 0, -1}},
        {"collinear first", collinear_then_good, 18, {1, 0, 0}},
        {"all degenerate", all_collinear, 18, {0, 0, 1}},
        {"none", nullptr, 0, {0, 0, 1}},
        {"short list", good, 8, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double n[3];
        ASSERT_EQ(1, compute_face_normal(c.count, c.triangles, n));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.expected[i], n[i], 1e-12);
    }
}

// Tubes and rings build their cross-section on the axis of the smallest
// absolute component: a direction along a negative axis works like a
// positive one; a zero or non-finite direction gives none.
TEST(PerpendicularAxes, UseTheSmallestAbsoluteComponent) {
    const double directions[][3] = {{-5, 0, 0}, {5, 0, 0}, {0, -3, 0}, {0, 0, -1}, {-1, -2, 0.5}, {1e-6, 0, -2}};
    for (const auto &d : directions) {
        SCOPED_TRACE(testing::Message() << d[0] << " " << d[1] << " " << d[2]);
        double a[3], b[3];
        ASSERT_EQ(1, compute_perpendicular_axes(d, a, b));
        EXPECT_NEAR(1, length3(a), 1e-12);
        EXPECT_NEAR(1, length3(b), 1e-12);
        EXPECT_NEAR(0, dot3(a, d), 1e-9);
        EXPECT_NEAR(0, dot3(b, d), 1e-9);
        EXPECT_NEAR(0, dot3(a, b), 1e-12);
    }
    const double zero[3] = {0, 0, 0}, bad[3] = {NAN, 1, 0};
    double a[3] = {9, 9, 9}, b[3] = {9, 9, 9};
    EXPECT_EQ(0, compute_perpendicular_axes(zero, a, b));
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(0, b[2]);
    EXPECT_EQ(0, compute_perpendicular_axes(bad, a, b));
}

}  // namespace
