/*
 * Checks that compute_model3d_bounds gives each mesh the box of its own vertices and the model the
 * union of those boxes, and that get_model3d_extent reports max minus min per axis, with zero for
 * an empty box. model_of_meshes builds a model from flat coordinate lists in zeroed core blocks,
 * so free_model3d can release it. Each case computes the bounds, reads the extent and frees the
 * model.
 */
#include "core/base/core_memory.h"
#include "core/document/model3d.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// Each inner list is x, y, z triples taken three at a time. An empty list gives a mesh with
// vertex_count 0 and, from the zeroed block, a null vertex pointer.
Model3D *model_of_meshes(const std::vector<std::vector<double>> &meshes) {
    Model3D *model = static_cast<Model3D *>(alloc_zeroed_block(sizeof(Model3D)));
    model->mesh_count = (unsigned)meshes.size();
    // With no meshes, the mesh pointer stays null from the zeroed model block.
    if (!meshes.empty()) model->meshes = static_cast<ModelMesh *>(alloc_zeroed_block(meshes.size() * sizeof(ModelMesh)));
    for (size_t i = 0; i < meshes.size(); ++i) {
        model->meshes[i].vertex_count = (unsigned)(meshes[i].size() / 3);
        if (meshes[i].empty()) continue;
        model->meshes[i].vertices = static_cast<double *>(allocate_copy(meshes[i].data(), meshes[i].size() * sizeof(double)));
    }
    return model;
}

// Traced: (-1,0,5), (2,1,5), (0,-3,4) span x from -1 to 2, y from -3 to 1 and z from 4 to 5,
// giving (3,4,1). In the NaN case each axis skips its NaN, so x takes 4 and 1, giving 3.
TEST(Model3D, BoundsAreTheUnionOfTheMeshBoxesAndAnEmptyBoxHasNoExtent) {
    struct Case {
        const char *name;
        std::vector<std::vector<double>> meshes;
        double extent[3];
    } cases[] = {
        {"no meshes", {}, {0, 0, 0}},
        {"a mesh without vertices", {{}}, {0, 0, 0}},
        {"one vertex", {{1, 2, 3}}, {0, 0, 0}},
        {"two meshes and an empty one", {{-1, 0, 5, 2, 1, 5}, {}, {0, -3, 4}}, {3, 4, 1}},
        // Reals of a scene text may lie beyond the float range the empty box starts from.
        {"one vertex far out", {{1e300, -1e300, 4e38}}, {0, 0, 0}},
        {"a NaN vertex among others", {{NAN, 1, 2, 4, NAN, 2, 1, 3, NAN}}, {3, 2, 0}},
        {"vertices far out on one side", {{0x1p130, 0, 0, 0x1p131, 0, 0}, {0x1p130, -0x1p129, 0}}, {0x1p130, 0x1p129, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model3D *model = model_of_meshes(c.meshes);
        compute_model3d_bounds(model);
        // Filled with -1 so that an axis the call leaves unwritten fails the check.
        double d[3] = {-1, -1, -1};
        get_model3d_extent(model, &d[0], &d[1], &d[2]);
        for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(c.extent[axis], d[axis]) << "axis " << axis;
        free_model3d(model);
    }
    Model3D *model = model_of_meshes({{-1, 0, 5, 2, 1, 5}, {}, {0, -3, 4}});
    compute_model3d_bounds(model);
    EXPECT_EQ(-1, model->xmin);
    EXPECT_EQ(-3, model->ymin);
    EXPECT_EQ(5, model->zmax);
    EXPECT_GT(model->meshes[1].xmin, model->meshes[1].xmax) << "a mesh without vertices keeps an empty box";
    EXPECT_EQ(2, model->meshes[0].xmax);
    free_model3d(model);
    // Coordinates past the float range must be kept exactly in both the mesh and the model boxes.
    model = model_of_meshes({{1e39, 7, -4e38, 3e39, 8, -5e38}});
    compute_model3d_bounds(model);
    EXPECT_EQ(1e39, model->xmin);
    EXPECT_EQ(3e39, model->xmax);
    EXPECT_EQ(-5e38, model->zmin);
    EXPECT_EQ(-4e38, model->zmax);
    EXPECT_EQ(1e39, model->meshes[0].xmin);
    free_model3d(model);

    // A null model must give no extent, and free_model3d must accept null.
    double d[3] = {1, 1, 1};
    get_model3d_extent(nullptr, &d[0], &d[1], &d[2]);
    EXPECT_EQ(0, d[0] + d[1] + d[2]);
    free_model3d(nullptr);
}

}  // namespace
