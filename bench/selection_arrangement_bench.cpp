// The states of the arrangement entries (align, centre, distribute, send to
// front or back): each is a dry run of its command over the whole selection,
// run when the menu opens or its shortcut's key comes. Every object of a
// figure is selected: free points (argument 0), or triangles of free points
// (1), which align as units without their vertices. One iteration times
// 10,000 and 100,000 objects and prints the ratio (10 when the cost is linear).
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"

#include "bench/growth.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct Selected {
    CoreDocument *document;
    Selected(int n, bool triangles) : document(create_document()) {
        ObjectList *list = document->figure->objects;
        for (int i = 0; list->count < n; ++i) {
            const double x = (i % 300) * 0.1, y = (i / 300) * 0.1;
            if (!triangles) {
                create_free_point(list, x, y);
                continue;
            }
            FigureObject *corners[3] = {create_free_point(list, x, y), create_free_point(list, x + 0.05, y),
                                        create_free_point(list, x, y + 0.05)};
            create_polygon(list, corners, 3);
        }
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
    Selected small(10000, state.range(0) == 1), large(100000, state.range(0) == 1);
    double small_s = 0, large_s = 0;
    for (auto _ : state) {
        small_s += time_states(small.document);
        large_s += time_states(large.document);
    }
    report_growth(state, small_s, large_s);
}
BENCHMARK(BM_ArrangementStates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
