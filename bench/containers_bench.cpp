// Laying out the tokens of a container: 1,000 scattered tokens on a 30 x 30
// grid, each taking the nearest free cell, must fit well within a drag tick.
// The move hook only counts, so every run places every token again.
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/graph/object_lists.h"

#include <benchmark/benchmark.h>

namespace {

int count_move(FigureObject *, const Point2D *, void *user_data) {
    ++*static_cast<long *>(user_data);
    return 1;
}

void BM_ArrangeTokensOnGrid(benchmark::State &state) {
    const int tokens = static_cast<int>(state.range(0));
    ObjectList *list = create_object_list();
    FigureObject *container = create_container(list);
    ContainerData *data = get_container_data(container);
    data->position = Point2D{0, 30};
    data->width = 30;
    data->height = 30;
    store_container_grid(container, 30, 30);
    evaluate_object(container);
    unsigned seed = 12345;
    for (int i = 0; i < tokens; ++i) {
        seed = seed * 1103515245u + 12345u;
        double x = (seed >> 8) % 3000 / 100.0;
        seed = seed * 1103515245u + 12345u;
        double y = (seed >> 8) % 3000 / 100.0;
        FigureObject *point = create_free_point(list, x, y);
        evaluate_object(point);
        add_container_member(container, point);
    }
    long moves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(arrange_container_tokens(container, count_move, &moves));
    state.SetItemsProcessed(state.iterations() * tokens);
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_ArrangeTokensOnGrid)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
