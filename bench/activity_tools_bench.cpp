// Cost of one pointer move with the heaviest one-click tools: the one-click
// net over a strip of 100 or 1,000 squares that each share a side with the
// next (every move unfolds the whole strip and previews a facet per face),
// and the macro instantiation tool over the last input of a 50-output macro
// (every move instantiates all 50), in figures of 1,000 to 10,000 objects.
// Both must stay within the 33 ms tick. And the redefinition tool, a point
// held over empty space in figures of 300 and 3,000 triangles with a point
// on one edge each: every move checks that the drop would leave no object
// standing for another (an edge beside a segment on its ends), which must
// grow with the figure, not with its square.
#include "bench_support.h"

#include "core/base/tool_ids.h"
#include "core/base/tool_settings.h"
#include "core/model/figure_tools.h"
#include "core/tools/tool_state.h"

static const int ONE_CLICK_NET_TOOL = 120;
static const int MACRO_INSTANTIATION_TOOL_ID = 127;
static const int MACRO_OUTPUTS = 50;

// A strip of unit squares from (0, 0) to the right.
static Figure *make_strip(int squares) {
    Figure *figure = make_bench_figure();
    ObjectList *list = figure->objects;
    FigureObject *bottom = keep(figure, create_free_point(list, 0, 0));
    FigureObject *top = keep(figure, create_free_point(list, 0, 1));
    for (int i = 1; i <= squares; ++i) {
        FigureObject *next_bottom = keep(figure, create_free_point(list, i, 0));
        FigureObject *next_top = keep(figure, create_free_point(list, i, 1));
        FigureObject *corners[4] = {bottom, next_bottom, next_top, top};
        keep(figure, create_polygon(list, corners, 4));
        bottom = next_bottom;
        top = next_top;
    }
    return figure;
}

// Two points a, b and 50 outputs standing on them, the macro of them, and
// two more points to apply it to; then free points up to the count.
static Figure *make_macro_figure(int count) {
    Figure *figure = make_bench_figure();
    ObjectList *list = figure->objects;
    FigureObject *inputs[2] = {keep(figure, create_free_point(list, -40, 0)),
                               keep(figure, create_free_point(list, -30, 0))};
    FigureObject *outputs[MACRO_OUTPUTS];
    FigureObject *last = inputs[1];
    for (int i = 0; i < MACRO_OUTPUTS; ++i) {
        outputs[i] = keep(figure, create_midpoint(list, inputs[0], last));
        last = outputs[i];
    }
    keep(figure, create_macro(list, inputs, 2, outputs, MACRO_OUTPUTS));
    keep(figure, create_free_point(list, 0, 0));
    keep(figure, create_free_point(list, 10, 0));
    fill_with_points(figure, count);
    return figure;
}

// A point at (0, 0), then triangles away from it, each with a point on its
// first edge (which makes the edge an object of its own).
static Figure *make_edge_points(int triangles) {
    Figure *figure = make_bench_figure();
    ObjectList *list = figure->objects;
    keep(figure, create_free_point(list, 0, 0));
    for (int i = 0; i < triangles; ++i) {
        const double x = 10 + (i % 60) * 0.5, y = 10 + (i / 60) * 0.5;
        FigureObject *corners[3] = {keep(figure, create_free_point(list, x, y)),
                                    keep(figure, create_free_point(list, x + 0.2, y)),
                                    keep(figure, create_free_point(list, x, y + 0.2))};
        FigureObject *triangle = keep(figure, create_polygon(list, corners, 3));
        keep(figure, create_point_on_object(list, keep(figure, create_polygon_edge(list, triangle, 0))));
    }
    return figure;
}

static void run_moves(benchmark::State &state, Figure *figure, int tool, const ToolSettings *settings,
                      int pick_first, double x, double y) {
    int count_before = figure->objects->count;
    if (select_figure_tool(figure, tool, settings) != 1) {
        state.SkipWithError("tool refused");
        return;
    }
    if (pick_first) click_origin(figure);
    time_moves(state, figure, x, y);
    if (figure->tool_state->candidates.count == 0) state.SkipWithError("nothing previewed");
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    if (figure->objects->count != count_before) state.SkipWithError("previews leaked");
    state.SetItemsProcessed(state.iterations());
}

static void BM_OneClickNetMove(benchmark::State &state) {
    run_moves(state, kept_figure(make_strip, (int)state.range(0)), ONE_CLICK_NET_TOOL, nullptr, 0, 0.5, 0.5);
}
BENCHMARK(BM_OneClickNetMove)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_MacroInstantiationMove(benchmark::State &state) {
    ToolSettings settings = {};
    settings.macro_ordinal = 0;
    run_moves(state, kept_figure(make_macro_figure, (int)state.range(0)), MACRO_INSTANTIATION_TOOL_ID, &settings, 1, 10, 0);
}
BENCHMARK(BM_MacroInstantiationMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_RedefinitionMove(benchmark::State &state) {
    Figure *figure = kept_figure(make_edge_points, (int)state.range(0));
    const int count_before = figure->objects->count;
    if (select_figure_tool(figure, TOOL_REDEFINITION, nullptr) != 1) {
        state.SkipWithError("tool refused");
        return;
    }
    click_origin(figure);
    time_moves(state, figure, -20, -20);
    // Over empty space the point would go to a free point there.
    if (!figure->tool_state->hovered) state.SkipWithError("no point offered");
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    if (figure->objects->count != count_before) state.SkipWithError("previews leaked");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedefinitionMove)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
