// The 3D Studio import's fuzzing step (see model_import_fuzz.h).
#include "render/model_import_fuzz.h"

#include "core/base/core_arrays.h"
#include "core/document/model3d.h"
#include "core/document/model_import.h"

#include <limits.h>
#include <math.h>
#include <string.h>

// The text round trip of a large model costs seconds under the sanitizers;
// beyond this many vertices only the promises are checked.
static const unsigned ROUND_TRIP_VERTICES_MAX = 4096;

// Promises of model_import.h: counts, unit normals, indices and references
// inside their arrays, finite numbers.
static int keeps_promises(const Model3D *model) {
    long long texture_bytes = 0;
    for (unsigned i = 0; i < model->texture_count; ++i) texture_bytes += model->textures[i].size;
    if (texture_bytes > MODEL_TEXTURE_BYTES_MAX) return 0;
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        const ModelMesh *mesh = &model->meshes[i];
        if (mesh->uv_count && mesh->uv_count != mesh->vertex_count) return 0;
        if (mesh->normal_count != mesh->vertex_count) return 0;
        for (unsigned k = 0; k < mesh->normal_count; ++k) {
            const double *n = &mesh->normals[3 * k];
            if (fabs(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1) > 1e-9) return 0;
        }
        for (unsigned k = 0; k < 3 * mesh->vertex_count; ++k)
            if (!isfinite(mesh->vertices[k])) return 0;
        for (unsigned k = 0; k < 2 * mesh->uv_count; ++k)
            if (!isfinite(mesh->uvs[k])) return 0;
        for (unsigned k = 0; k < 3 * mesh->triangle_count; ++k)
            if (mesh->triangles[k] < 0 || (unsigned)mesh->triangles[k] >= mesh->vertex_count) return 0;
        if (mesh->material &&
            (mesh->material < model->materials || mesh->material >= model->materials + model->material_count))
            return 0;
    }
    for (unsigned i = 0; i < model->material_count; ++i) {
        const ModelTexture *t = model->materials[i].texture;
        if (t && (t < model->textures || t >= model->textures + model->texture_count)) return 0;
    }
    return 1;
}

static unsigned vertex_total(const Model3D *model) {
    unsigned total = 0;
    for (unsigned i = 0; i < model->mesh_count; ++i) total += model->meshes[i].vertex_count;
    return total;
}

int fuzz_model_import_once(const unsigned char *data, size_t size) {
    if (size > INT_MAX) return 1;
    Model3D *model = import_3ds_model(0, (int)size, data, nullptr);
    if (!model) return 1;
    int sound = keeps_promises(model);
    if (!sound || vertex_total(model) > ROUND_TRIP_VERTICES_MAX) {
        free_model3d(model);
        return sound;
    }
    TextBuffer first = {}, second = {};
    Model3D *again = nullptr;
    // The media store keeps the model as this text: it must be whole.
    if (sound) sound = write_scene_model(&first, model) == 1;
    if (sound) sound = (again = read_scene_model(first.data, first.length)) != nullptr;
    if (sound) sound = write_scene_model(&second, again) == 1;
    if (sound) sound = first.length == second.length && memcmp(first.data, second.data, (size_t)first.length) == 0;
    free_text_buffer(&first);
    free_text_buffer(&second);
    free_model3d(again);
    free_model3d(model);
    return sound;
}
