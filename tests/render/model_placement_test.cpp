#include "core/document/model_placement.h"

#include <gtest/gtest.h>
#include <math.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/render/gl_frame.h"
#include "core/document/model3d.h"
#include "support/document_fixtures.h"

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

// A model of horizontal triangles over the unit square, placed so that model
// and figure coordinates agree: corners P3 (0, 0), P2 (1, 0), P0 (0, 1), height
// as the box's z extent.
struct TriangleModel {
    std::vector<double> vertices;
    std::vector<int> triangles;
    ModelMesh mesh = {};
    Model3D model = {};
    // Each triangle: its height and whether its normal points down (n.d > 0
    // for a ray going down).
    TriangleModel(std::initializer_list<std::pair<double, bool>> faces) {
        for (const auto &face : faces) {
            int base = (int)vertices.size() / 3;
            double z = face.first;
            // Counter-clockwise seen from above gives the normal +z.
            const double up[9] = {0, 0, z, 1, 0, z, 0, 1, z};
            const double down[9] = {0, 0, z, 0, 1, z, 1, 0, z};
            vertices.insert(vertices.end(), face.second ? down : up, (face.second ? down : up) + 9);
            triangles.insert(triangles.end(), {base, base + 1, base + 2});
        }
        mesh.vertex_count = (unsigned)vertices.size() / 3;
        mesh.triangle_count = (unsigned)triangles.size() / 3;
        mesh.vertices = vertices.data();
        mesh.triangles = triangles.data();
        model.mesh_count = 1;
        model.meshes = &mesh;
        model.xmin = 0, model.xmax = 1, model.ymin = 0, model.ymax = 1, model.zmin = 0, model.zmax = 1;
    }
};

const Point2D kUnitCorners[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

TEST(ModelPick, RayMeetsTheNearestBackFacingTriangleInsideTheSegment) {
    struct Case {
        const char *name;
        std::initializer_list<std::pair<double, bool>> faces;
        Point3D a, b;
        int hit;
        double t;
    } cases[] = {
        {"facing down, ray going down", {{0.25, true}}, {0.3, 0.3, 2}, {0.3, 0.3, -1}, 1, 1.75 / 3},
        {"facing up is never hit", {{0.25, false}}, {0.3, 0.3, 2}, {0.3, 0.3, -1}, 0, 0},
        {"the nearer of two", {{0.25, true}, {0.6, true}}, {0.3, 0.3, 2}, {0.3, 0.3, -1}, 1, 1.4 / 3},
        {"beyond the segment's end", {{0.25, true}}, {0.3, 0.3, 2}, {0.3, 0.3, 0.5}, 0, 0},
        {"at the segment's start", {{0.25, true}}, {0.3, 0.3, 0.25}, {0.3, 0.3, -1}, 0, 0},
        {"along the triangle's plane", {{0.25, true}}, {-1, 0.1, 0.25}, {2, 0.1, 0.25}, 0, 0},
        {"outside the triangle", {{0.25, true}}, {0.9, 0.9, 2}, {0.9, 0.9, -1}, 0, 0},
        {"on its edge", {{0.25, true}}, {0.5, 0.5, 2}, {0.5, 0.5, -1}, 1, 1.75 / 3},
        {"slanted ray", {{0.5, true}}, {0, 0, 1}, {0.4, 0.4, 0}, 1, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TriangleModel model(c.faces);
        double t = -1;
        EXPECT_EQ(c.hit, hit_test_model3d(&model.model, &c.a, &t, 1, &c.b, kUnitCorners));
        EXPECT_NEAR(c.t, t, 1e-12);
    }
}

TEST(ModelPick, PlacementScalesTheModelAndDegenerateModelsAreNotMet) {
    // The same triangle, placed over a quadrilateral twice as large and three
    // times as high, is met at the same parameter of a ray scaled alike.
    TriangleModel model({{0.25, true}});
    const Point2D big[4] = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
    const Point3D a = {0.6, 0.6, 6}, b = {0.6, 0.6, -3};
    double t = -1;
    ASSERT_EQ(1, hit_test_model3d(&model.model, &a, &t, 3, &b, big));
    EXPECT_NEAR(5.25 / 9, t, 1e-12);
    // A flat model (z extent 0) keeps its own unit along z: finite answers.
    model.model.zmax = model.model.zmin = 0.25;
    ASSERT_EQ(1, hit_test_model3d(&model.model, &a, &t, 3, &b, big));
    EXPECT_TRUE(isfinite(t));
    // Height 0 squashes the model onto the page; a model without vertices has
    // an empty box.
    EXPECT_EQ(0, hit_test_model3d(&model.model, &a, &t, 0, &b, big));
    Model3D empty = {};
    empty.xmin = empty.ymin = empty.zmin = 1;
    EXPECT_EQ(0, hit_test_model3d(&empty, &a, &t, 3, &b, big));
    EXPECT_EQ(0, hit_test_model3d(&model.model, nullptr, &t, 3, &b, big));
    // A triangle with an index outside the vertices is skipped, not read.
    model.model.zmin = 0;
    model.model.zmax = 1;
    ASSERT_EQ(1, hit_test_model3d(&model.model, &a, &t, 3, &b, big));
    model.triangles[1] = 7;
    EXPECT_EQ(0, hit_test_model3d(&model.model, &a, &t, 3, &b, big));
    model.triangles[1] = -1;
    EXPECT_EQ(0, hit_test_model3d(&model.model, &a, &t, 3, &b, big));
}

// A missing model is tested as the model-not-found placeholder, once loaded.
TEST(ModelPick, AMissingModelIsTheModelNotFound) {
    const Point3D a = {0.5, 0.5, 2}, b = {0.5, 0.5, -1};
    double t = -1;
    free_gl_resource_models();
    EXPECT_EQ(0, hit_test_model3d(nullptr, &a, &t, 1, &b, kUnitCorners));
    const std::string text = read_source_file("resources/opengl/model-not-found.xml");
    GlResourceTexts texts = {};
    texts.not_found = text.data();
    texts.not_found_length = (int)text.size();
    load_gl_resource_models(&texts);
    const Model3D *placeholder = get_gl_resource_model(GL_MODEL_NOT_FOUND);
    ASSERT_NE(nullptr, placeholder);
    EXPECT_EQ(2u, placeholder->mesh_count);
    // The ray down meets the box's bottom face (the faces it leaves through).
    ASSERT_EQ(1, hit_test_model3d(nullptr, &a, &t, 1, &b, kUnitCorners));
    EXPECT_NEAR(2.0 / 3, t, 1e-9);
    // A model that draws nothing (a damaged file kept by a document) is met
    // as the placeholder it is drawn as, not missed for ever.
    Model3D empty = {};
    empty.xmax = empty.ymax = empty.zmax = 1;
    TriangleModel degenerate({{0.5, true}});
    degenerate.vertices[3] = degenerate.vertices[6] = 0;
    degenerate.vertices[4] = degenerate.vertices[7] = 0;
    TriangleModel outside({{0.5, true}});
    outside.triangles[2] = 3;
    for (const Model3D *model : {&empty, &degenerate.model, &outside.model}) {
        t = -1;
        ASSERT_EQ(1, hit_test_model3d(model, &a, &t, 1, &b, kUnitCorners));
        EXPECT_NEAR(2.0 / 3, t, 1e-9);
    }
    TriangleModel whole({{0.5, true}});
    ASSERT_EQ(1, hit_test_model3d(&whole.model, &a, &t, 1, &b, kUnitCorners));
    EXPECT_NEAR(0.5, t, 1e-9) << "a model with a face is met at its face";
    free_gl_resource_models();
}

// The shipped placeholder is a whole scene: it reads back, with its two meshes
// of box and mark, normals for every vertex and a box of its own.
TEST(ModelPick, TheShippedPlaceholderReadsBack) {
    const std::string text = read_source_file("resources/opengl/model-not-found.xml");
    ASSERT_FALSE(text.empty());
    Model3D *model = read_scene_model(text.data(), (int)text.size());
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(2u, model->mesh_count);
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(model->meshes[i].triangle_count, 0u);
        EXPECT_EQ(model->meshes[i].vertex_count, model->meshes[i].normal_count);
        EXPECT_NE(nullptr, model->meshes[i].material);
    }
    double dx, dy, dz;
    get_model3d_extent(model, &dx, &dy, &dz);
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    EXPECT_GT(dz, 0);
    free_model3d(model);
}

}  // namespace
