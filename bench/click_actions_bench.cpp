// Cost of one selection rectangle released over 10,000 objects (points and
// the segments joining them in pairs): the pointer tool selects all of them,
// the fill tool restyles the segments. Both walk every object once, so the
// cost grows linearly with the figure.
#include "bench_support.h"

#include "core/base/tool_settings.h"
#include "core/model/figure_tools.h"

static const int FILL_TOOL = 32;

static Figure *make_figure(int count) {
    Figure *figure = make_bench_figure(4000);
    ObjectList *list = figure->objects;
    for (int i = 0; list->count < count; ++i) {
        double x = (i % 100) * 0.8, y = (i / 100) * 0.8;
        FigureObject *a = keep(figure, create_free_point(list, x, y));
        FigureObject *b = keep(figure, create_free_point(list, x + 0.3, y + 0.3));
        keep(figure, create_segment(list, a, b));
    }
    return figure;
}

static void rectangle_click(Figure *figure) {
    figure_pointer_move(figure, pixel_x(-1), pixel_y(-1), 0);
    figure_pointer_press(figure, pixel_x(-1), pixel_y(-1), 1, 0);
    figure_pointer_move(figure, pixel_x(40), pixel_y(40), 0);
    figure_pointer_move(figure, pixel_x(81), pixel_y(81), 0);
    pointer_engine_release(figure);
}

static void BM_PointerRectangle(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0));
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    for (auto _ : state) rectangle_click(figure);
    if (figure->counters[COUNT_SELECTED] < figure->objects->count / 2) state.SkipWithError("nothing selected");
    free_figure(&figure);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

static void BM_FillToolRectangle(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0));
    ToolSettings settings = {};
    settings.color[0] = 0.5;
    settings.color_switches[0] = 1;
    select_figure_tool(figure, FILL_TOOL, &settings);
    for (auto _ : state) rectangle_click(figure);
    free_figure(&figure);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PointerRectangle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillToolRectangle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
