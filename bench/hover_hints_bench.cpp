// Cost of one hover move outside a construction, the step that runs on every
// mouse event: the pointer tool over a point and over empty page, and the
// text tool over a point (which probes whether a label could be glued to
// it). The figures hold 1,000 to 100,000 free points away from the pointer,
// so the cost that grows is the pick's walk.
#include <benchmark/benchmark.h>

#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/tools/pointer_engine.h"

#include <map>

static const int ORIGIN = 2000;
static const double PIXELS_PER_CM = 20.0;
static const int TEXT_TOOL = 24;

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
    set_figure_origin(figure, ORIGIN, ORIGIN);
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    ObjectList *list = figure->objects;
    keep(figure, create_free_point(list, 0, 0));
    for (int i = list->count; i < count; ++i)
        keep(figure, create_free_point(list, 100 + (i % 300), 100 + (i / 300)));
    return figure;
}

static Figure *figure_of(int count) {
    static std::map<int, Figure *> figures;
    Figure *&figure = figures[count];
    if (!figure) figure = make_figure(count);
    return figure;
}

static void run_moves(benchmark::State &state, int tool, double x, double y) {
    Figure *figure = figure_of((int)state.range(0));
    int count_before = figure->objects->count;
    select_figure_tool(figure, tool, nullptr);
    int step = 0;
    for (auto _ : state) {
        figure_pointer_move(figure, pixel_x(x) + (step & 1), pixel_y(y), 0);
        ++step;
    }
    select_figure_tool(figure, POINTER_TOOL, nullptr);
    if (figure->objects->count != count_before) state.SkipWithError("the hover changed the figure");
    state.SetItemsProcessed(state.iterations());
}

static void BM_PointerToolOverAPoint(benchmark::State &state) { run_moves(state, POINTER_TOOL, 0, 0); }
static void BM_PointerToolOverEmptyPage(benchmark::State &state) { run_moves(state, POINTER_TOOL, 10, 10); }
static void BM_TextToolOverAPoint(benchmark::State &state) { run_moves(state, TEXT_TOOL, 0, 0); }

BENCHMARK(BM_PointerToolOverAPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerToolOverEmptyPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextToolOverAPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
