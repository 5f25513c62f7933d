// Texture-cache lookups of one frame: a page with 1,000 cached texts looks
// each of them up once (goal: the frame's 1,000 lookups within 1 ms). Then
// the first two frames of a page of 1,000 to 100,000 texts: each text missed
// and added, then each found (goal: time per text flat as the page grows).
// The entries keep their images (kind 0), so no GL context is needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include <vector>

#include "app/document.h"
#include "view/graphic_view.h"

namespace {

const int kEntries = 1000;

void BM_FindTextureFrame(benchmark::State &state) {
    Document document(0, nullptr);
    GraphicView view(&document, QGLFormat(), nullptr);
    std::vector<TextureCacheEntry> keys(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        keys[size_t(i)].kind = TEXTURE_KEPT_TEXT;
        textureKey(QByteArray::number(i).prepend("text ").constData(), keys[size_t(i)].key);
        view.addTexture(QImage(), keys[size_t(i)], false, false);
    }
    for (auto _ : state) {
        int found = 0;
        for (const TextureCacheEntry &key : keys) found += view.findTexture(key) != nullptr;
        view.ageTextures();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FindTextureFrame)->Unit(benchmark::kMicrosecond);

void BM_FirstFramesOfManyTexts(benchmark::State &state) {
    const int count = int(state.range(0));
    std::vector<TextureCacheEntry> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        keys[size_t(i)].kind = TEXTURE_KEPT_TEXT;
        textureKey(QByteArray::number(i).prepend("text ").constData(), keys[size_t(i)].key);
    }
    Document document(0, nullptr);
    for (auto _ : state) {
        GraphicView view(&document, QGLFormat(), nullptr);
        int found = 0;
        for (TextureCacheEntry &key : keys)
            if (!view.findTexture(key)) view.addTexture(QImage(), key, false, false);
        view.ageTextures();
        for (const TextureCacheEntry &key : keys) found += view.findTexture(key) != nullptr;
        view.ageTextures();
        if (found != count) state.SkipWithError("a text was not found in the second frame");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FirstFramesOfManyTexts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The lookups need no window: the platform without a display will do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
