// Reading a 3D model's <scene> text, the size of the largest instrument
// resource (about 1.4 MB: meshes of reals with six decimals and a texture),
// against expat's bare parse of the same text with no handlers. Goal: the
// read within 2x the bare parse, so that the reader's own work (numbers,
// base64, checks) stays below the XML parser's.
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/document/model3d.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <string>

namespace {

const int MESHES = 8;
const int VERTICES_PER_MESH = 1600;
const int TEXTURE_BYTES = 96 * 1024;

// Built through the writer, so that the text is exactly what the media store keeps.
const std::string &SceneText() {
    static std::string text;
    if (!text.empty()) return text;
    Model3D *model = static_cast<Model3D *>(alloc_zeroed_block(sizeof(Model3D)));
    model->texture_count = 1;
    model->textures = static_cast<ModelTexture *>(alloc_zeroed_block(sizeof(ModelTexture)));
    model->textures[0].size = TEXTURE_BYTES;
    model->textures[0].data = static_cast<unsigned char *>(alloc_zeroed_block(TEXTURE_BYTES));
    for (int i = 0; i < TEXTURE_BYTES; ++i) model->textures[0].data[i] = (unsigned char)(i * 131 + 7);
    model->material_count = 1;
    model->materials = static_cast<ModelMaterial *>(alloc_zeroed_block(sizeof(ModelMaterial)));
    model->materials[0].texture = &model->textures[0];
    model->mesh_count = MESHES;
    model->meshes = static_cast<ModelMesh *>(alloc_zeroed_block(MESHES * sizeof(ModelMesh)));
    for (int m = 0; m < MESHES; ++m) {
        ModelMesh *mesh = &model->meshes[m];
        const int n = VERTICES_PER_MESH;
        mesh->vertex_count = mesh->normal_count = mesh->uv_count = n;
        mesh->triangle_count = n - 2;
        mesh->vertices = static_cast<double *>(alloc_zeroed_block(3 * n * sizeof(double)));
        mesh->normals = static_cast<double *>(alloc_zeroed_block(3 * n * sizeof(double)));
        mesh->uvs = static_cast<double *>(alloc_zeroed_block(2 * n * sizeof(double)));
        mesh->triangles = static_cast<int *>(alloc_zeroed_block(3 * (n - 2) * sizeof(int)));
        for (int k = 0; k < 3 * n; ++k) {
            mesh->vertices[k] = ((k * 7919 + m) % 20001 - 10000) / 137.0;
            mesh->normals[k] = ((k * 104729) % 2001 - 1000) / 1000.0;
        }
        for (int k = 0; k < 2 * n; ++k) mesh->uvs[k] = (k % 1000) / 999.0;
        for (int t = 0; t < n - 2; ++t) {
            mesh->triangles[3 * t] = t;
            mesh->triangles[3 * t + 1] = t + 1;
            mesh->triangles[3 * t + 2] = t + 2;
        }
        mesh->material = &model->materials[0];
    }
    TextBuffer buffer = {};
    write_scene_model(&buffer, model);
    text.assign(buffer.data, buffer.length);
    free_text_buffer(&buffer);
    free_model3d(model);
    return text;
}

void ReadSceneModel(benchmark::State &state) {
    const std::string &text = SceneText();
    for (auto _ : state) {
        Model3D *model = read_scene_model(text.data(), (int)text.size());
        if (!model) state.SkipWithError("the text was refused");
        free_model3d(model);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(ReadSceneModel)->Unit(benchmark::kMillisecond);

void ExpatBareParse(benchmark::State &state) {
    const std::string &text = SceneText();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        benchmark::DoNotOptimize(XML_Parse(parser, text.data(), (int)text.size(), 1));
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(ExpatBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
