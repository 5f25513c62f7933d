#include "core/render/model_placement.h"

#include <gtest/gtest.h>
#include <math.h>

#include "core/render/model3d.h"

namespace {

Model3D box_model(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    Model3D model = {};
    model.xmin = xmin;
    model.xmax = xmax;
    model.ymin = ymin;
    model.ymax = ymax;
    model.zmin = zmin;
    model.zmax = zmax;
    return model;
}

Point3D placed(const Point3D &origin, const Point3D &u, const Point3D &v, const Point3D &w, double x, double y,
               double z) {
    return Point3D{origin.x + x * u.x + y * v.x + z * w.x, origin.y + x * u.y + y * v.y + z * w.y,
                   origin.z + x * u.z + y * v.z + z * w.z};
}

// The box's bottom corners land on the quadrilateral's corners and its top at
// the height, whichever way the corners turn; the model is never mirrored.
TEST(ModelPlacement, TheBoxIsStretchedOntoTheCornersAndTheHeight) {
    const Model3D model = box_model(-1, 3, 2, 4, 0.5, 1.5);
    struct Case {
        const char *name;
        Point2D corners[4];
    } cases[] = {
        {"counter-clockwise", {{0, 10}, {20, 10}, {20, 0}, {0, 0}}},
        {"clockwise", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {"sheared", {{5, 10}, {25, 10}, {20, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point3D origin, u, v, w;
        ASSERT_EQ(1, compute_model_placement(c.corners, &origin, 6, &u, &v, &w, &model));
        EXPECT_GT(u.x * v.y - u.y * v.x, 0);
        Point3D low = placed(origin, u, v, w, model.xmin, model.ymin, model.zmin);
        Point3D high = placed(origin, u, v, w, model.xmax, model.ymax, model.zmax);
        // The box spans P3..P2 along x and the P0/P3 edge along y.
        EXPECT_NEAR(0, low.z, 1e-12);
        EXPECT_NEAR(6, high.z, 1e-12);
        double span_x = high.x - low.x, span_y = fabs(high.y - low.y);
        EXPECT_NEAR(c.corners[2].x - c.corners[3].x + c.corners[0].x - c.corners[3].x, span_x, 1e-12);
        EXPECT_NEAR(10, span_y, 1e-12);
    }
}

TEST(ModelPlacement, FlatAndEmptyModels) {
    const Point2D corners[4] = {{0, 10}, {20, 10}, {20, 0}, {0, 0}};
    Point3D origin, u, v, w;
    // A flat model keeps its own unit on the flat axis: finite, not mirrored.
    const Model3D flat = box_model(0, 2, 0, 0, 1, 1);
    ASSERT_EQ(1, compute_model_placement(corners, &origin, 5, &u, &v, &w, &flat));
    for (const Point3D &p : {origin, u, v, w}) EXPECT_TRUE(isfinite(p.x) && isfinite(p.y) && isfinite(p.z));
    EXPECT_EQ(5, w.z);
    EXPECT_EQ(10, u.x);
    // A model without vertices keeps a box whose max is below its min.
    const double big = 3.4028234663852886e38;
    const Model3D empty = box_model(big, -big, big, -big, big, -big);
    EXPECT_EQ(0, compute_model_placement(corners, &origin, 5, &u, &v, &w, &empty));
    EXPECT_EQ(0, u.x);
    EXPECT_EQ(0, compute_model_placement(corners, &origin, 5, &u, &v, &w, nullptr));
}

TEST(ModelPlacement, SolveInBasisGivesTheCoordinatesOrLeavesThePoint) {
    const Point3D u = {2, 0, 0}, v = {1, 3, 0}, w = {0, 1, 4};
    Point3D point = {2 * 1.5 + 1 * -2, 3 * -2 + 1 * 0.25, 4 * 0.25};
    ASSERT_EQ(1, solve_in_basis(&point, &u, &v, &w));
    EXPECT_NEAR(1.5, point.x, 1e-12);
    EXPECT_NEAR(-2, point.y, 1e-12);
    EXPECT_NEAR(0.25, point.z, 1e-12);
    const Point3D flat = {4, 0, 0};
    Point3D kept = {1, 2, 3};
    EXPECT_EQ(0, solve_in_basis(&kept, &u, &flat, &w));
    EXPECT_EQ(1, kept.x);
    EXPECT_EQ(3, kept.z);
}

}  // namespace
