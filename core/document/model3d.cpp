// The 3D model record: its bounds, extent and freeing (see model3d.h). The
// <scene> text is read and written in scene_format.cpp.
#include "core/document/model3d.h"

#include "core/base/core_memory.h"

#include <math.h>

// The largest float: the start of every box, so that the first vertex sets it
// and a box without vertices stays empty (max < min).
static const double EMPTY_BOX_EDGE = 3.4028234663852886e38;

// Marks each axis empty by setting its min to the largest float and its max to its negative, so
// that max < min; widen_box and box_size both read that order as an empty range.
static void start_empty_box(double box[6]) {
    for (int axis = 0; axis < 3; ++axis) {
        box[2 * axis] = EMPTY_BOX_EDGE;
        box[2 * axis + 1] = -EMPTY_BOX_EDGE;
    }
}

// The first point sets the box: a scene text's reals may lie beyond the
// float range that an empty box starts from, and would otherwise leave that
// start as one side of the box.
static void widen_box(double box[6], const double point[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        // A NaN widens nothing, as no comparison holds for it.
        if (isnan(point[axis])) continue;
        // Each axis is tested on its own: while its min exceeds its max the axis is still empty,
        // and the first non-NaN coordinate sets both sides at once.
        if (box[2 * axis] > box[2 * axis + 1]) {
            box[2 * axis] = box[2 * axis + 1] = point[axis];
            continue;
        }
        if (point[axis] < box[2 * axis]) box[2 * axis] = point[axis];
        if (point[axis] > box[2 * axis + 1]) box[2 * axis + 1] = point[axis];
    }
}

// A box is held as xmin, xmax, ymin, ymax, zmin, zmax, as the records hold it.
template <typename Record>
static void store_box(const double box[6], Record *record) {
    record->xmin = box[0];
    record->xmax = box[1];
    record->ymin = box[2];
    record->ymax = box[3];
    record->zmin = box[4];
    record->zmax = box[5];
}

// Each mesh gets its own box from its vertices, stored on the mesh, and the model's box is widened
// by the low and high corners of each mesh box. A mesh with no vertices, or with a null vertex
// array, keeps an empty box, so get_model3d_extent reads it as 0 wide.
void compute_model3d_bounds(Model3D *model) {
    if (!model) return;
    double whole[6];
    start_empty_box(whole);
    for (unsigned int m = 0; m < model->mesh_count; ++m) {
        ModelMesh *mesh = &model->meshes[m];
        double box[6];
        start_empty_box(box);
        for (unsigned int v = 0; v < mesh->vertex_count && mesh->vertices; ++v)
            widen_box(box, mesh->vertices + 3 * v);
        store_box(box, mesh);
        // Only the x range is checked, so a mesh with an empty x range adds nothing to the model's
        // box.
        if (box[0] <= box[1]) {
            const double low[3] = {box[0], box[2], box[4]};
            const double high[3] = {box[1], box[3], box[5]};
            widen_box(whole, low);
            widen_box(whole, high);
        }
    }
    store_box(whole, model);
}

// Adds, over every triangle and each of its three corners, the dot product of the triangle's cross
// product (b − a) × (c − a) with that corner's normal. For example, (0,0,0), (1,0,0), (0,1,0) turn
// toward (0,0,1), so normals of (0,0,−1) give −3. A negative total means the normals face away
// from that turn, and the mesh is marked clockwise.
void find_model3d_windings(Model3D *model) {
    if (!model) return;
    for (unsigned int m = 0; m < model->mesh_count; ++m) {
        ModelMesh *mesh = &model->meshes[m];
        mesh->winds_clockwise = 0;
        // The flag stays 0 when there are no vertices or normals, or when there are fewer normals
        // than vertices, since corner indices pick normals by vertex index.
        if (!mesh->vertices || !mesh->normals || mesh->normal_count < mesh->vertex_count) continue;
        double agreement = 0.0;
        for (unsigned int t = 0; t < mesh->triangle_count; ++t) {
            const int *corner = mesh->triangles + 3 * t;
            const double *a = mesh->vertices + 3 * corner[0], *b = mesh->vertices + 3 * corner[1],
                         *c = mesh->vertices + 3 * corner[2];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double turn[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            for (int k = 0; k < 3; ++k) {
                const double *n = mesh->normals + 3 * corner[k];
                agreement += turn[0] * n[0] + turn[1] * n[1] + turn[2] * n[2];
            }
        }
        // A mesh with no triangles sums to 0 and is marked counter-clockwise.
        mesh->winds_clockwise = agreement < 0.0;
    }
}

// An empty range (max < min) counts as 0 wide, and so does a NaN bound, because the comparison
// fails.
static double box_size(double min, double max) { return max >= min ? max - min : 0.0; }

// Each output pointer may be null, and a null model gives three zeros.
void get_model3d_extent(const Model3D *model, double *dx, double *dy, double *dz) {
    double sizes[3] = {0.0, 0.0, 0.0};
    if (model) {
        sizes[0] = box_size(model->xmin, model->xmax);
        sizes[1] = box_size(model->ymin, model->ymax);
        sizes[2] = box_size(model->zmin, model->zmax);
    }
    if (dx) *dx = sizes[0];
    if (dy) *dy = sizes[1];
    if (dz) *dz = sizes[2];
}

// Gives 1 at the first triangle whose corners all lie in 0..vertex_count−1 and whose cross product
// is not the zero vector. Collinear corners such as (0,0,0), (1,1,1), (2,2,2) give a zero cross
// product and are passed over.
int model3d_has_area(const Model3D *model) {
    if (!model) return 0;
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        const ModelMesh *mesh = &model->meshes[i];
        if (!mesh->vertices || !mesh->triangles) continue;
        for (unsigned t = 0; t < mesh->triangle_count; ++t) {
            const int *corner = &mesh->triangles[3 * t];
            if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0 || (unsigned)corner[0] >= mesh->vertex_count ||
                (unsigned)corner[1] >= mesh->vertex_count || (unsigned)corner[2] >= mesh->vertex_count)
                continue;
            const double *a = &mesh->vertices[3 * corner[0]], *b = &mesh->vertices[3 * corner[1]],
                         *c = &mesh->vertices[3 * corner[2]];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            if (n[0] != 0 || n[1] != 0 || n[2] != 0) return 1;
        }
    }
    return 0;
}

// Frees every mesh's name, normals, triangles, uvs and vertices, each texture's file name and
// data, and each material's name, then the arrays and the preview. The record is zeroed before its
// own block is released, and the model must not be used afterwards.
void free_model3d(Model3D *model) {
    if (!model) return;
    for (unsigned int m = 0; m < model->mesh_count && model->meshes; ++m) {
        ModelMesh *mesh = &model->meshes[m];
        release_block(mesh->name);
        release_block(mesh->normals);
        release_block(mesh->triangles);
        release_block(mesh->uvs);
        release_block(mesh->vertices);
    }
    for (unsigned int t = 0; t < model->texture_count && model->textures; ++t) {
        release_block(model->textures[t].file_name);
        release_block(model->textures[t].data);
    }
    for (unsigned int i = 0; i < model->material_count && model->materials; ++i)
        release_block(model->materials[i].name);
    release_block(model->meshes);
    release_block(model->materials);
    release_block(model->textures);
    release_block(model->preview);
    zero_block(sizeof *model, model);
    release_block(model);
}

