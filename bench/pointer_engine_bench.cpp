// Cost of one pointer move with a construction tool active, the step that
// runs on every mouse event: the segment tool with one pick over empty page
// (a new free point and a segment are previewed on each move), the same over
// an existing point, and the point tool over the crossing of 20 lines (every
// pair is tried for an intersection). The figures hold 1,000 to 100,000 free
// points away from the pointer, so the cost that grows is the pick's walk.
#include "bench_support.h"

#include "core/model/figure_tools.h"

// The pointer's neighbourhood: (0, 0) holds a point, the lines cross at
// (-10, 0), and the page around (10, 10) is empty; the bulk of the figure
// lies from (100, 100) on.
static const int LINE_COUNT = 20;

static Figure *make_figure(int count) {
    Figure *figure = make_bench_figure();
    ObjectList *list = figure->objects;
    keep(figure, create_free_point(list, 0, 0));
    for (int i = 0; i < LINE_COUNT; ++i) {
        // Lines through (-10, 0) at angles spread over half a turn.
        double slope_x = 1.0 + i, slope_y = (i % 2 ? 1.0 : -1.0) * (LINE_COUNT - i);
        FigureObject *a = keep(figure, create_free_point(list, -10 - slope_x, -slope_y));
        FigureObject *b = keep(figure, create_free_point(list, -10 + slope_x, slope_y));
        keep(figure, create_line_by_two_points(list, a, b));
    }
    fill_with_points(figure, count);
    return figure;
}

static void run_moves(benchmark::State &state, int tool, int pick_first, double x, double y) {
    Figure *figure = kept_figure(make_figure, (int)state.range(0));
    int count_before = figure->objects->count;
    select_figure_tool(figure, tool, nullptr);
    if (pick_first) click_origin(figure);
    time_moves(state, figure, x, y);
    select_figure_tool(figure, TOOL_POINTER, nullptr);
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
