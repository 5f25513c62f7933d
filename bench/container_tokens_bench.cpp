// A page turn moves the tokens of the background's containers to the active
// layer: figures of 10,000 and 100,000 objects with one container per 100
// objects, each holding ten tokens. One iteration times both and prints the
// ratio (10 when linear).
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"
#include "core/objects/containers.h"

#include "bench/growth.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double time_token_move(int n) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *container = nullptr;
    for (int i = 0; list->count < n; ++i) {
        if (i % 100 == 0) {
            container = create_container(list);
            init_object_runtime(container, figure);
            add_object_layer(container, 1);
            continue;
        }
        FigureObject *point = create_free_point(list, (i % 300) * 0.1, (i / 300) * 0.1);
        init_object_runtime(point, figure);
        add_object_layer(point, 1);
        if (i % 10 == 0) add_container_member(container, point);
    }
    const auto start = std::chrono::steady_clock::now();
    move_container_tokens_to_layer(figure, 1, 2);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    free_figure(&figure);
    return took;
}

void BM_ContainerTokensToLayer(benchmark::State &state) {
    run_growth(state, time_token_move);
}
BENCHMARK(BM_ContainerTokensToLayer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
