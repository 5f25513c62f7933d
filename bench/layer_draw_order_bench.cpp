// Cost of the per-layer draw order: a full rebuild (after a change set it out
// of date) and the copy the renderer and the pick service take of the cached
// order, for figures of growing size spread over three drawable layers; and
// a rebuild of one layer of containers whose tokens come first in the list,
// as a read-back document has them.
#include <benchmark/benchmark.h>

#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/model/builders.h"
#include "core/objects/containers.h"

static const int KINDS[] = {KIND_POINT_FREE, KIND_POLYGON_BY_N_POINTS, KIND_TEXT_FREE, KIND_TRACE,
                            KIND_LINE_SEGMENT_BY_TWO_POINTS};

static Figure *make_figure(int object_count) {
    Figure *figure = create_figure();
    for (int layer = 1; layer <= 3; ++layer) set_layer_flags(layer, figure, LAYER_DRAWABLE | LAYER_PICKABLE);
    for (int i = 0; i < object_count; ++i) {
        FigureObject *object = create_figure_object(figure->objects, KINDS[i % 5], sizeof(FigureObject) + 64, 0, nullptr);
        init_object_runtime(object, figure);
        // Every object on one layer, every seventh on two.
        int count = i % 7 == 0 ? 2 : 1;
        object->layer_ids = static_cast<int *>(alloc_zeroed_block(sizeof(int) * (size_t)count));
        object->layer_ids[0] = 1 + i % 3;
        if (count == 2) object->layer_ids[1] = 1 + (i + 1) % 3;
        object->layer_count = count;
    }
    return figure;
}

static void BM_RebuildLayerDrawOrder(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0));
    for (auto _ : state) {
        invalidate_layer_draw_order(figure);
        benchmark::DoNotOptimize(build_layer_draw_order(figure));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    free_figure(&figure);
}
BENCHMARK(BM_RebuildLayerDrawOrder)->Arg(100)->Arg(1000)->Arg(10000);

static void BM_CopyCachedLayerDrawOrder(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0));
    LayerDrawOrder order = {};
    for (auto _ : state) benchmark::DoNotOptimize(get_layer_draw_order(figure, &order));
    release_layer_draw_order(&order);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    free_figure(&figure);
}
BENCHMARK(BM_CopyCachedLayerDrawOrder)->Arg(100)->Arg(1000)->Arg(10000);

// One container in ten objects, each holding the nine free points before it.
static void BM_RebuildLayerDrawOrderWithTokens(benchmark::State &state) {
    Figure *figure = create_figure();
    set_layer_flags(1, figure, LAYER_DRAWABLE | LAYER_PICKABLE);
    const int count = (int)state.range(0);
    FigureObject *tokens[9];
    for (int i = 0; i < count; ++i) {
        const int container = i % 10 == 9;
        FigureObject *object = container ? create_container(figure->objects)
                                         : create_figure_object(figure->objects, KIND_POINT_FREE,
                                                                sizeof(FigureObject) + 64, 0, nullptr);
        init_object_runtime(object, figure);
        object->layer_ids = static_cast<int *>(alloc_zeroed_block(sizeof(int)));
        object->layer_ids[0] = 1;
        object->layer_count = 1;
        if (!container) tokens[i % 10] = object;
        else
            for (FigureObject *token : tokens) add_container_member(object, token);
    }
    for (auto _ : state) {
        invalidate_layer_draw_order(figure);
        benchmark::DoNotOptimize(build_layer_draw_order(figure));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    free_figure(&figure);
}
BENCHMARK(BM_RebuildLayerDrawOrderWithTokens)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
