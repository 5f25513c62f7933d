// Time per primitive forwarded through the drawing bridge into a host that
// draws nothing: the figure slot as the renderer calls it, the style
// conversion on the stack and the host call. Goal: at most 50 ns. Also the
// widget forwarders, which copy their part arrays, a button whose action is
// parsed, and the page grid per line.
#include <benchmark/benchmark.h>

#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/model/figure.h"
#include "core/model/object_styles.h"
#include "core/render/drawing_bridge.h"

namespace {

// Each host function draws nothing and returns 0, so the timing covers only the bridge: the figure
// slot, the style conversion and the call into the host.
int null_point(void *, double, double, const DrawStyle *) { return 0; }
int null_segment(void *, double, double, double, double, const DrawStyle *) { return 0; }
int null_polygon(void *, int, const double *, int, const double *, int, const int *, const DrawStyle *) { return 0; }
int null_button(void *, const char *, double, double, double, double, const DrawStyle *) { return 0; }
int null_calculator(void *, const CalculatorDrawing *, const DrawStyle *) { return 0; }

// A bound view of a fresh document, its host functions registered, inside a draw.
struct Bench {
    // The document and the view are made in the member initializers, before the constructor body
    // binds the view to the document.
    CoreDocument *document = create_document();
    CoreView *view = create_core_view();
    int host = 0;
    StyleAttributes style = {};
    Bench() {
        set_core_view_document(view, document);
        set_core_view_scale(view, 37.8, 37.8);
        set_core_view_size(view, 1600, 1200);
        // The callbacks are positional; the same null point and segment functions fill several
        // slots, and each slot left null has no host function.
        register_core_view_callbacks(view, nullptr, nullptr, null_point, null_segment, null_segment, nullptr,
                                     null_polygon, nullptr, nullptr, nullptr, null_button, null_button, nullptr,
                                     nullptr, null_calculator, nullptr, nullptr, null_point, null_segment, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
        // This pointer is what the bridge hands to each host call; the destructor clears it before
        // the view is freed.
        view->host = &host;
        style.point_shape = 3;
        style.pen_size = 2;
        style.pen_color[3] = 1;
        style.display_flags = 0x201 | 0x100000;
        style.fade_opacity = 0.5;
    }
    // The view is freed before the document it is bound to.
    ~Bench() {
        view->host = nullptr;
        free_core_view(view);
        free_document(document);
    }
    template <typename Slot>
    Slot slot(int index) {
        return reinterpret_cast<Slot>(document->figure->draw_callbacks.slots[index]);
    }
};

void BM_ForwardPoint(benchmark::State &state) {
    Bench bench;
    // Called as the renderer calls it: the view first, then the primitive's values and the style
    // to convert.
    FigurePointSlot point = bench.slot<FigurePointSlot>(DRAW_SLOT_POINT);
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(point(bench.view, x, 2.0, &bench.style));
        // x changes every iteration, so the call cannot be folded into one constant result.
        x += 1.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwardPoint);

void BM_ForwardSegment(benchmark::State &state) {
    Bench bench;
    FigureSegmentSlot segment = bench.slot<FigureSegmentSlot>(DRAW_SLOT_SEGMENT);
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(segment(bench.view, x, 2.0, 3.0, 4.0, &bench.style));
        x += 1.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwardSegment);

void BM_ForwardPolygon(benchmark::State &state) {
    Bench bench;
    FigurePolygonSlot polygon = bench.slot<FigurePolygonSlot>(DRAW_SLOT_POLYGON);
    // Counts are in doubles: 16 doubles are 8 points, four edges round the unit square; 12 doubles
    // are two triangles.
    double edges[16] = {0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0};
    double triangles[12] = {0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0};
    int flags[6] = {1, 1, 0, 1, 1, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(polygon(bench.view, 16, edges, 12, triangles, 6, flags, &bench.style));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwardPolygon);

void BM_ForwardTextButton(benchmark::State &state) {
    Bench bench;
    FigureButtonSlot button = bench.slot<FigureButtonSlot>(DRAW_SLOT_TEXT_BUTTON);
    // Arg 0 passes no action and Arg 1 passes one the forwarder parses, so the gap between the two
    // runs is the parse.
    const char *action = state.range(0) ? "onClick(select_tool(point_tool))" : nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(button(bench.view, "OK", 1, 2, 80, 24, action, &bench.style));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwardTextButton)->Arg(0)->Arg(1);

void BM_ForwardCalculator(benchmark::State &state) {
    Bench bench;
    FigureCalculatorSlot calculator = bench.slot<FigureCalculatorSlot>(DRAW_SLOT_CALCULATOR);
    CalculatorKeyDrawing keys[30] = {};
    // The key count 30 must match the length of the keys array.
    CalculatorDrawing drawing = {"1+2", "3", {0}, keys, 30};
    for (auto _ : state) benchmark::DoNotOptimize(calculator(bench.view, &drawing, &bench.style));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwardCalculator);

// A whole-view grid of each shape; items are lines.
void BM_PageGrid(benchmark::State &state) {
    Bench bench;
    PageGrid &grid = get_current_page_record(bench.document)->grid;
    grid.visible = 1;
    grid.shape = (int)state.range(0);
    // The host is cleared here so that the counter passed to draw_core_view below becomes the host
    // pointer the segment function receives.
    bench.view->host = nullptr;
    const PixelRect rect = {0, 0, 1200, 1600};
    long lines = 0;
    int count = 0;
    // A lambda with no captures converts to a plain function pointer; it counts each segment
    // through the host pointer.
    auto counting = [](void *host, double, double, double, double, const DrawStyle *) {
        ++*static_cast<int *>(host);
        return 0;
    };
    bench.view->callbacks.draw_segment = counting;
    for (auto _ : state) {
        count = 0;
        draw_core_view(bench.view, &rect, &count, CORE_VIEW_DRAW_FIRST_PASS);
        // Lines are summed over all iterations, so the items per second reported are grid lines
        // per second.
        lines += count;
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_PageGrid)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
