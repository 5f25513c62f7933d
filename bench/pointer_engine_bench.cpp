// Cost of one pointer move with a construction tool active, the step that
// runs on every mouse event: the segment tool with one pick over empty page
// (a new free point and a segment are previewed on each move), the same over
// an existing point, and the point tool over the crossing of 20 lines (every
// pair is tried for an intersection). The figures hold 1,000 to 100,000 free
// points away from the pointer, so the cost that grows is the pick's walk.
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

// The pointer's neighbourhood: (0, 0) holds a point, the lines cross at
// (-10, 0), and the page around (10, 10) is empty; the bulk of the figure
// lies from (100, 100) on.
static const int ORIGIN = 2000;
static const double PIXELS_PER_CM = 20.0;
static const int LINE_COUNT = 20;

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
    for (int i = 0; i < LINE_COUNT; ++i) {
        // Lines through (-10, 0) at angles spread over half a turn.
        double slope_x = 1.0 + i, slope_y = (i % 2 ? 1.0 : -1.0) * (LINE_COUNT - i);
        FigureObject *a = keep(figure, create_free_point(list, -10 - slope_x, -slope_y));
        FigureObject *b = keep(figure, create_free_point(list, -10 + slope_x, slope_y));
        keep(figure, create_line_by_two_points(list, a, b));
    }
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

// Moves back and forth between two pixels near (x, y), so that every move is
// a real one.
static void run_moves(benchmark::State &state, int tool, int pick_first, double x, double y) {
    Figure *figure = figure_of((int)state.range(0));
    int count_before = figure->objects->count;
    select_figure_tool(figure, tool, nullptr);
    if (pick_first) {
        figure_pointer_move(figure, pixel_x(0), pixel_y(0), 0);
        figure_pointer_press(figure, pixel_x(0), pixel_y(0), 1, 0);
        pointer_engine_release(figure);
    }
    int step = 0;
    for (auto _ : state) {
        figure_pointer_move(figure, pixel_x(x) + (step & 1), pixel_y(y), 0);
        ++step;
    }
    select_figure_tool(figure, POINTER_TOOL, nullptr);
    if (figure->objects->count != count_before) state.SkipWithError("previews leaked");
    state.SetItemsProcessed(state.iterations());
}

static void BM_SegmentToolOverEmptyPage(benchmark::State &state) { run_moves(state, 42, 1, 10, 10); }
static void BM_SegmentToolOverAPoint(benchmark::State &state) { run_moves(state, 42, 1, 0.02, 0); }
static void BM_PointToolOverTwentyLinesCrossing(benchmark::State &state) { run_moves(state, 34, 0, -10, 0); }

BENCHMARK(BM_SegmentToolOverEmptyPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SegmentToolOverAPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointToolOverTwentyLinesCrossing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
