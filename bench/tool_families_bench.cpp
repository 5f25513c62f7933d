// Cost of one pointer move of the transformation, measurement and compass
// tools, the run of the state machine that each move makes: the rotation of
// a 50-vertex polygon (the image is rebuilt and previewed on every move), a
// compass sweep about a centre with 10,000 dependants (the circle, its arc
// and three points each move), and the length tool with Ctrl over 100
// stacked objects (each tried from the innermost until one has a length).
// The figures hold 1,000 to 100,000 objects; the bulk lies away from the
// pointer.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/tools/construction_tools.h"
#include "core/tools/tool_state.h"

#include <math.h>
#include <map>
#include <vector>

enum { ROTATION_TOOL = 68, LENGTH_TOOL = 79, COMPASS_TOOL = 128 };
static const int POLYGON_VERTICES = 50;
static const int CENTRE_DEPENDANTS = 10000;
static const int STACKED = 100;

struct BenchFigure {
    Figure *figure;
    FigureObject *centre, *polygon, *angle, *compass_centre;
    std::vector<FigureObject *> stack;
};

static BenchFigure *make_figure(int count) {
    BenchFigure *b = new BenchFigure();
    Figure *figure = b->figure = create_figure();
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    ObjectList *list = figure->objects;
    b->centre = keep(figure, create_free_point(list, 0, 0));
    b->angle = keep(figure, create_free_number(list, 30));
    FigureObject *vertices[POLYGON_VERTICES];
    for (int i = 0; i < POLYGON_VERTICES; ++i) {
        double t = 2 * M_PI * i / POLYGON_VERTICES;
        vertices[i] = keep(figure, create_free_point(list, 5 + 2 * cos(t), 2 * sin(t)));
    }
    b->polygon = keep(figure, create_polygon(list, vertices, POLYGON_VERTICES));
    // The compass centre and what hangs on it.
    b->compass_centre = keep(figure, create_free_point(list, -20, 0));
    for (int i = 0; i < CENTRE_DEPENDANTS && list->count < count; ++i) {
        FigureObject *p = keep(figure, create_free_point(list, 100 + i % 100, 100 + i / 100));
        keep(figure, create_segment(list, b->compass_centre, p));
    }
    // Points stacked under the pointer at (0, -10), with one segment innermost.
    FigureObject *s0 = keep(figure, create_free_point(list, -1, -10));
    FigureObject *s1 = keep(figure, create_free_point(list, 1, -10));
    b->stack.push_back(keep(figure, create_segment(list, s0, s1)));
    while ((int)b->stack.size() < STACKED) b->stack.insert(b->stack.begin(), keep(figure, create_free_point(list, 0, -10)));
    while (list->count < count) keep(figure, create_free_point(list, 500 + list->count % 300, 500 + list->count / 300));
    return b;
}

static BenchFigure *figure_of(int count) {
    static std::map<int, BenchFigure *> figures;
    BenchFigure *&b = figures[count];
    if (!b) b = make_figure(count);
    return b;
}

static int run_at(Figure *figure, double x, double y, std::vector<FigureObject *> under, int ctrl = 0) {
    ToolEvent event{};
    event.position = event.screen_position = Point2D{x, y};
    event.ctrl = ctrl;
    event.pick_count = (int)under.size();
    event.picks = under.empty() ? nullptr : under.data();
    return run_tool_machine(figure->objects, figure->tool_state, &event);
}

static void pick_at(Figure *figure, double x, double y, std::vector<FigureObject *> under) {
    run_at(figure, x, y, under);
    commit_tool_step(figure->objects, nullptr, figure->tool_state);
}

static void finish(benchmark::State &state, Figure *figure, int count_before) {
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    if (figure->objects->count != count_before) state.SkipWithError("previews leaked");
    state.SetItemsProcessed(state.iterations());
}

static void BM_RotatePolygonMove(benchmark::State &state) {
    BenchFigure *b = figure_of((int)state.range(0));
    int before = b->figure->objects->count;
    select_figure_tool(b->figure, ROTATION_TOOL, nullptr);
    pick_at(b->figure, 0, 0, {b->angle});
    pick_at(b->figure, 0, 0, {b->centre});
    int step = 0;
    for (auto _ : state) run_at(b->figure, 7 + 0.01 * (step++ & 1), 0, {b->polygon});
    finish(state, b->figure, before);
}

static void BM_CompassSweepMove(benchmark::State &state) {
    BenchFigure *b = figure_of((int)state.range(0));
    int before = b->figure->objects->count;
    select_figure_tool(b->figure, COMPASS_TOOL, nullptr);
    pick_at(b->figure, -20, 0, {b->compass_centre});
    pick_at(b->figure, -17, 0, {});
    int step = 0;
    for (auto _ : state) {
        double t = 0.01 * (step++ % 100);
        run_at(b->figure, -20 + 3 * cos(t), 3 * sin(t), {});
    }
    finish(state, b->figure, before);
}

static void BM_LengthOverStackMove(benchmark::State &state) {
    BenchFigure *b = figure_of((int)state.range(0));
    int before = b->figure->objects->count;
    select_figure_tool(b->figure, LENGTH_TOOL, nullptr);
    // Without Ctrl the outermost points come first: every one is tried.
    int step = 0;
    for (auto _ : state) run_at(b->figure, 0.01 * (step++ & 1), -10, b->stack);
    finish(state, b->figure, before);
}

BENCHMARK(BM_RotatePolygonMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompassSweepMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LengthOverStackMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
