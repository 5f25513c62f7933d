// Naming objects by their runtime ids, as the host's lists and the actions
// that show, hide or move many objects do: the selection set filled with every
// object of a figure of free points by id, in list order (0) and in reverse
// (1). One iteration times 10,000 and 100,000 objects and prints the ratio
// (10 when the cost is linear).
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"

#include "bench/growth.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

struct Named {
    Figure *figure;
    std::vector<int> ids;
    Named(int n, bool reverse) : figure(create_figure()) {
        ObjectList *list = figure->objects;
        for (int i = 0; i < n; ++i) create_free_point(list, (i % 300) * 0.1, (i / 300) * 0.1);
        for (FigureObject *object = list->first; object; object = object->next) {
            init_object_runtime(object, figure);
            object_id(list, object);
            ids.push_back(object->id);
        }
        if (reverse) ids.assign(ids.rbegin(), ids.rend());
    }
    ~Named() { free_figure(&figure); }
};

double time_lookup(Named &named) {
    const auto start = std::chrono::steady_clock::now();
    select_objects_by_id(named.figure, (int)named.ids.size(), named.ids.data());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(named.figure->selection.count);
    return took;
}

void BM_SelectEveryObjectById(benchmark::State &state) {
    Named small(10000, state.range(0) == 1), large(100000, state.range(0) == 1);
    double small_s = 0, large_s = 0;
    for (auto _ : state) {
        small_s += time_lookup(small);
        large_s += time_lookup(large);
    }
    report_growth(state, small_s, large_s);
}
BENCHMARK(BM_SelectEveryObjectById)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
