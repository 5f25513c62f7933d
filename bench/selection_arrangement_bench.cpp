// The states of the arrangement entries (align, centre, distribute, send to
// front or back): each is a dry run of its command over the whole selection,
// run when the menu opens or its shortcut's key comes. Every object of a
// figure of free points is selected; one iteration times 10,000 and 100,000
// objects and prints the ratio (10 when the cost is linear).
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct Selected {
    CoreDocument *document;
    explicit Selected(int n) : document(create_document()) {
        for (int i = 0; i < n; ++i)
            create_free_point(document->figure->objects, (i % 300) * 0.1, (i / 300) * 0.1);
        set_all_objects_selected(document->figure, 1, 0);
    }
    ~Selected() { free_document(document); }
};

// All ten entries once, in seconds.
double time_states(CoreDocument *document) {
    const auto start = std::chrono::steady_clock::now();
    int enabled = 0;
    for (int code = 1; code <= 8; ++code) enabled += can_align_selection(document, code);
    enabled += can_reorder_selection(document, 1) + can_reorder_selection(document, 2);
    benchmark::DoNotOptimize(enabled);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ArrangementStates(benchmark::State &state) {
    Selected small(10000), large(100000);
    double small_s = 0, large_s = 0;
    for (auto _ : state) {
        small_s += time_states(small.document);
        large_s += time_states(large.document);
    }
    state.counters["ms_10k"] = benchmark::Counter(small_s * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ms_100k"] = benchmark::Counter(large_s * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio_100k_to_10k"] = large_s / small_s;
}
BENCHMARK(BM_ArrangementStates)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
