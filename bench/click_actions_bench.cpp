// Cost of one selection rectangle released over 10,000 objects (points and
// the segments joining them in pairs): the pointer tool selects all of them,
// the fill tool restyles the segments. Both walk every object once, so the
// cost grows linearly with the figure.
#include <benchmark/benchmark.h>

#include "core/document/tool_settings.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/tools/pointer_engine.h"

static const int ORIGIN = 2000;
static const double PIXELS_PER_CM = 20.0;
static const int FILL_TOOL = 32;

static FigureObject *keep(Figure *figure, FigureObject *object) {
    init_object_runtime(object, figure);
    add_object_layer(object, 1);
    return object;
}

static int pixel_x(double x) { return ORIGIN + (int)(x * PIXELS_PER_CM); }
static int pixel_y(double y) { return ORIGIN - (int)(y * PIXELS_PER_CM); }

static Figure *make_figure(int count) {
    Figure *figure = create_figure();
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = PIXELS_PER_CM;
    figure->width = figure->height = 4000;
    set_figure_origin(figure, ORIGIN, ORIGIN);
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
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
    select_figure_tool(figure, POINTER_TOOL, nullptr);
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
