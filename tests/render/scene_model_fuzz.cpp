// The <scene> reader's fuzzing step (see scene_model_fuzz.h): read, check the
// model's invariants, write, read the text back and write it again.
#include "render/scene_model_fuzz.h"

#include "core/base/core_arrays.h"
#include "core/document/model3d.h"

#include <limits.h>
#include <math.h>
#include <string.h>

// Returns 1 only when every one of the count doubles is finite; a count of 0 returns 1 without
// reading values, so a null array with a zero count passes.
static int finite_values(const double *values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!isfinite(values[i])) return 0;
    return 1;
}

// The promises of model3d.h for a model that read_scene_model returns.
static int holds_invariants(const Model3D *model) {
    // A nonzero count needs a non-null array, while a null array with a zero count is accepted.
    if ((model->texture_count && !model->textures) || (model->material_count && !model->materials) ||
        (model->mesh_count && !model->meshes))
        return 0;
    // A texture's size may not be negative, and its data pointer is set exactly when the size is
    // positive.
    for (unsigned i = 0; i < model->texture_count; ++i)
        if (model->textures[i].size < 0 || (model->textures[i].size > 0) != (model->textures[i].data != nullptr))
            return 0;
    for (unsigned i = 0; i < model->material_count; ++i) {
        const ModelMaterial *m = &model->materials[i];
        // A material's texture, when set, must point at an element of this model's own textures
        // array, not merely at some texture.
        if (m->texture && (m->texture < model->textures || m->texture >= model->textures + model->texture_count))
            return 0;
        if (!finite_values(m->ambiant, 3) || !finite_values(m->diffuse, 3) || !finite_values(m->specular, 3)) return 0;
    }
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        const ModelMesh *mesh = &model->meshes[i];
        if (mesh->material &&
            (mesh->material < model->materials || mesh->material >= model->materials + model->material_count))
            return 0;
        if ((mesh->vertex_count && !mesh->vertices) || (mesh->normal_count && !mesh->normals) ||
            (mesh->uv_count && !mesh->uvs) || (mesh->triangle_count && !mesh->triangles))
            return 0;
        // The counts are cast to size_t before multiplying, so the product is computed in size_t.
        if (!finite_values(mesh->vertices, 3 * (size_t)mesh->vertex_count) ||
            !finite_values(mesh->normals, 3 * (size_t)mesh->normal_count) ||
            !finite_values(mesh->uvs, 2 * (size_t)mesh->uv_count))
            return 0;
        // Each triangle holds three vertex indices, each in 0..vertex_count-1. For example, with 4
        // vertices, 0 to 3 pass while 4 and -1 fail.
        for (size_t k = 0; k < 3 * (size_t)mesh->triangle_count; ++k)
            if (mesh->triangles[k] < 0 || (unsigned)mesh->triangles[k] >= mesh->vertex_count) return 0;
    }
    return 1;
}

int fuzz_scene_model_once(const unsigned char *data, size_t size) {
    // read_scene_model takes an int length, so longer inputs are not run at all and count as
    // passing.
    if (size > INT_MAX) return 1;
    Model3D *model = read_scene_model(reinterpret_cast<const char *>(data), (int)size);
    if (!model) return 1;
    // Each later step runs only while every earlier one succeeded, so sound ends as 0 at the first
    // step that fails.
    int sound = holds_invariants(model);
    TextBuffer first = {}, second = {};
    Model3D *again = nullptr;
    if (sound) sound = write_scene_model(&first, model) == 1;
    if (sound) sound = (again = read_scene_model(first.data, first.length)) != nullptr;
    if (sound) sound = write_scene_model(&second, again) == 1;
    // The text written from the re-read model must equal the first text byte for byte. Lengths are
    // compared first, so memcmp reads only within both buffers.
    if (sound)
        sound = first.length == second.length && memcmp(first.data, second.data, (size_t)first.length) == 0;
    // The buffers and models are released on every path. again is still null when the read-back
    // was never reached.
    free_text_buffer(&first);
    free_text_buffer(&second);
    free_model3d(again);
    free_model3d(model);
    return sound;
}
