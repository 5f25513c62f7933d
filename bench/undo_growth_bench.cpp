// Undo and redo of one large step: every other object of a fan (one shared
// point first parent of most objects, as in the figure growth benchmark)
// deleted with the Delete command, then undone and redone. One iteration
// times 10,000 and 100,000 objects and prints the ratio (10 when linear).
#include "bench/growth.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/undo_history.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The layer starts at 0, which is the value used if get_active_layer does not write it; every
// object of the fan gets runtime state and that layer before any deletion.
void fill_fan(Figure *figure, int n) {
    int layer = 0;
    get_active_layer(figure, &layer);
    ObjectList *list = figure->objects;
    build_fan(list, n);
    int rank = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++rank) {
        init_object_runtime(object, figure);
        object_id(list, object);
        add_object_layer(object, layer);
        // Only odd ranks are selected, so the first object is never deleted and 10,000 objects
        // give 5,000 selected.
        if (rank % 2 == 1) set_object_selected(figure, object, 1);
    }
}

struct Times {
    double remove, undo, redo;
};

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh document per call keeps the three steps on the same history in their needed order: undo
// only has the deletion to reverse once it is recorded, and redo only has something to redo after
// the undo. Building and freeing lie outside the timed spans.
Times time_steps(int n) {
    CoreDocument *document = create_document();
    fill_fan(document->figure, n);
    Times times = {0, 0, 0};
    auto start = std::chrono::steady_clock::now();
    delete_selection(document);
    times.remove = since(start);
    start = std::chrono::steady_clock::now();
    undo_document(document);
    times.undo = since(start);
    start = std::chrono::steady_clock::now();
    redo_document(document);
    times.redo = since(start);
    // Keeps the count after redo observable.
    benchmark::DoNotOptimize(document->figure->objects->count);
    free_document(document);
    return times;
}

void BM_UndoRedoOfALargeDeletion(benchmark::State &state) {
    Times small = {0, 0, 0}, large = {0, 0, 0};
    for (auto _ : state) {
        // Both sizes run in each iteration so their ratio compares like runs.
        Times s = time_steps(10000), l = time_steps(100000);
        small.remove += s.remove, small.undo += s.undo, small.redo += s.redo;
        large.remove += l.remove, large.undo += l.undo, large.redo += l.redo;
    }
    using benchmark::Counter;
    // kAvgIterations divides the summed milliseconds by the iteration count; with one iteration it
    // is the single run.
    state.counters["delete_ms_100k"] = Counter(large.remove * 1e3, Counter::kAvgIterations);
    state.counters["undo_ms_10k"] = Counter(small.undo * 1e3, Counter::kAvgIterations);
    state.counters["undo_ms_100k"] = Counter(large.undo * 1e3, Counter::kAvgIterations);
    state.counters["redo_ms_100k"] = Counter(large.redo * 1e3, Counter::kAvgIterations);
    // Both sums cover the same iterations, so the ratio needs no averaging: 2 ms at 10,000 and 20
    // ms at 100,000 give 10, the linear case.
    state.counters["delete_ratio"] = large.remove / small.remove;
    state.counters["undo_ratio"] = large.undo / small.undo;
    state.counters["redo_ratio"] = large.redo / small.redo;
}
BENCHMARK(BM_UndoRedoOfALargeDeletion)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
