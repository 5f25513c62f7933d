// Cost of one hover move outside a construction, the step that runs on every
// mouse event: the pointer tool over a point and over empty page, and the
// text tool over a point (which probes whether a label could be glued to
// it). The figures hold 1,000 to 100,000 free points away from the pointer,
// so the cost that grows is the pick's walk.
#include "bench_support.h"

#include "core/model/figure_tools.h"

static const int TEXT_TOOL = 24;

static Figure *make_figure(int count) {
    Figure *figure = make_bench_figure();
    keep(figure, create_free_point(figure->objects, 0, 0));
    fill_with_points(figure, count);
    return figure;
}

static void run_moves(benchmark::State &state, int tool, double x, double y) {
    Figure *figure = kept_figure(make_figure, (int)state.range(0));
    int count_before = figure->objects->count;
    select_figure_tool(figure, tool, nullptr);
    time_moves(state, figure, x, y);
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    if (figure->objects->count != count_before) state.SkipWithError("the hover changed the figure");
    state.SetItemsProcessed(state.iterations());
}

static void BM_PointerToolOverAPoint(benchmark::State &state) { run_moves(state, TOOL_POINTER, 0, 0); }
static void BM_PointerToolOverEmptyPage(benchmark::State &state) { run_moves(state, TOOL_POINTER, 10, 10); }
static void BM_TextToolOverAPoint(benchmark::State &state) { run_moves(state, TEXT_TOOL, 0, 0); }

BENCHMARK(BM_PointerToolOverAPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerToolOverEmptyPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextToolOverAPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
