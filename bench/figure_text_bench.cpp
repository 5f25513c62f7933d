// Writing and reading the figure text of 1,000, 10,000 and 100,000 objects,
// as a chain (each object built on the one before: a ray from a point, the
// ray's far end, ...) and as a fan (points on one segment). The time per
// object ("per_object") must stay flat as N grows: the writer walks with its
// own stack and the reader finds file ids through a table indexed by id.
// Boxes: a page of containers, one per 100 objects, each holding ten points
// made just before it; the reader places each token against its container
// once, not by a walk of the rest of the list.
#include <benchmark/benchmark.h>

#include "core/document/view_text.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/geometry/lines.h"
#include "core/model/figure.h"
#include "core/objects/containers.h"

namespace {

void build_chain(Figure *figure, int n) {
    ObjectList *list = figure->objects;
    FigureObject *previous = create_free_point(list, 0, 0);
    const Point2D direction = {1, 0};
    while (list->count + 2 <= n) {
        FigureObject *ray = create_ray_by_point_and_direction(list, previous);
        store_line_direction(&direction, ray);
        previous = create_line_endpoint(list, ray, 1);
    }
}

void build_fan(Figure *figure, int n) {
    ObjectList *list = figure->objects;
    FigureObject *segment = create_segment(list, create_free_point(list, 0, 0), create_free_point(list, 10, 0));
    while (list->count < n) create_point_on_object(list, segment);
}

void build_boxes(Figure *figure, int n) {
    ObjectList *list = figure->objects;
    for (int box = 0; list->count + 100 <= n; ++box) {
        FigureObject *tokens[10];
        for (int i = 0; i < 10; ++i) tokens[i] = create_free_point(list, box * 0.1, i * 0.1);
        FigureObject *container = create_container(list);
        for (int i = 0; i < 10; ++i) add_container_member(container, tokens[i]);
        for (int i = 0; i < 89; ++i) create_free_point(list, box * 0.1, 1 + i * 0.1);
    }
}

typedef void (*FigureBuilder)(Figure *figure, int n);

void per_object(benchmark::State &state, int n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_object"] =
        benchmark::Counter((double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void write_figure(benchmark::State &state, FigureBuilder build) {
    const int n = (int)state.range(0);
    Figure *figure = create_figure();
    build(figure, n);
    for (auto _ : state) {
        char *text = nullptr;
        int length = 0;
        if (write_figure_buffer(figure, nullptr, &length, &text) != 1) state.SkipWithError("write failed");
        release_block(text);
    }
    per_object(state, figure->objects->count);
    free_figure(&figure);
}

void read_figure(benchmark::State &state, FigureBuilder build) {
    const int n = (int)state.range(0);
    Figure *source = create_figure();
    build(source, n);
    char *text = nullptr;
    int length = 0;
    write_figure_buffer(source, nullptr, &length, &text);
    const int count = source->objects->count;
    free_figure(&source);
    for (auto _ : state) {
        state.PauseTiming();
        Figure *figure = create_figure();
        state.ResumeTiming();
        if (read_figure_buffer(text, length, figure, nullptr) != 1) state.SkipWithError("read failed");
        state.PauseTiming();
        free_figure(&figure);
        state.ResumeTiming();
    }
    release_block(text);
    per_object(state, count);
}

void BM_WriteChain(benchmark::State &state) { write_figure(state, build_chain); }
void BM_WriteFan(benchmark::State &state) { write_figure(state, build_fan); }
void BM_ReadChain(benchmark::State &state) { read_figure(state, build_chain); }
void BM_ReadFan(benchmark::State &state) { read_figure(state, build_fan); }
void BM_ReadBoxes(benchmark::State &state) { read_figure(state, build_boxes); }

} // namespace

BENCHMARK(BM_WriteChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBoxes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
