// The 3D Studio import of the largest mesh the format holds: a textured grid
// of 65,535 vertices, every sixteenth repeated as along a texture seam, so
// that the search for coincident vertices runs in full. Budget: 250 ms for
// the import, and for the import written into a document's media.
#include "../tests/support/model_3ds_fixtures.h"

#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/base/core_memory.h"
#include "core/document/model3d.h"
#include "core/document/model_import.h"

#include <benchmark/benchmark.h>

// The texture file the grid names, served from memory.
char *readResourceFile(const char *name, int *size) {
    static const char kTexture[4096] = "\x89PNG";
    char *block = static_cast<char *>(allocate_copy(kTexture, sizeof kTexture));
    if (size) *size = block ? (int)sizeof kTexture : 0;
    return block;
}

static const std::string &grid_file() {
    static const std::string bytes = f3ds::textured_grid(255, 257);
    return bytes;
}

static void BM_ImportTexturedGrid65535(benchmark::State &state) {
    const std::string &bytes = grid_file();
    for (auto _ : state) {
        Model3D *model = import_3ds_model(0, (int)bytes.size(), bytes.data(), nullptr);
        if (!model || model->meshes[0].vertex_count != 65535) state.SkipWithError("the grid did not import");
        free_model3d(model);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_ImportTexturedGrid65535)->Unit(benchmark::kMillisecond);

static void BM_AddTexturedGridToMedia(benchmark::State &state) {
    const std::string &bytes = grid_file();
    for (auto _ : state) {
        CoreDocument *document = create_document();
        char key[MEDIA_KEY_MAX_LENGTH + 1];
        if (add_model_media(document, "grid.3ds", MEDIA_GROUP_OBJECTS, (int)bytes.size(), bytes.data(), key, 0,
                            nullptr) != 1)
            state.SkipWithError("the grid was not stored");
        free_document(document);
    }
}
BENCHMARK(BM_AddTexturedGridToMedia)->Unit(benchmark::kMillisecond);

// A file of nothing but empty objects (a million of them, 7 MB) has nothing
// to draw and is refused: the refusal comes before its scene text is written
// and read back, which took about three quarters of the time.
static void BM_RefuseAMillionEmptyObjects(benchmark::State &state) {
    static const std::string bytes = [] {
        std::string objects;
        for (int i = 0; i < 1000000; ++i) objects += f3ds::object("", "");
        return f3ds::file(objects);
    }();
    for (auto _ : state) {
        CoreDocument *document = create_document();
        char key[MEDIA_KEY_MAX_LENGTH + 1];
        if (add_model_media(document, "empty.3ds", MEDIA_GROUP_OBJECTS, (int)bytes.size(), bytes.data(), key, 0,
                            nullptr) != 0)
            state.SkipWithError("a file with nothing to draw was stored");
        free_document(document);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_RefuseAMillionEmptyObjects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
