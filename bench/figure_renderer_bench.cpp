// One drawing pass (0x1240: the pass that rebuilds the draw order) over a
// mixed, evaluated figure of 1,000 and 10,000 objects into a host whose
// functions do nothing. Goal: at most 1 us per object, and per-object time at
// 10,000 within 1.25x of that at 1,000 (nothing in a pass may grow faster
// than the figure). A second run puts some objects in a container, so that
// the test for hidden containers is part of the pass.
#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_sets.h"
#include "core/render/drawing_bridge.h"
#include "core/graph/evaluation.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace null_host {
int tooltip(void *, const char *) { return 0; }
int box(void *, double, double, double, double, const DrawStyle *) { return 0; }
int point(void *, double, double, const DrawStyle *) { return 0; }
int segment(void *, double, double, double, double, const DrawStyle *) { return 0; }
int polyline(void *, int, const double *, const DrawStyle *) { return 0; }
int polygon(void *, int, const double *, int, const double *, int, const int *, const DrawStyle *) { return 0; }
int circle(void *, double, double, double, const DrawStyle *) { return 0; }
}  // namespace null_host

struct DrawnFigure {
    CoreDocument *document;
    CoreView *view;
    explicit DrawnFigure(int objects, int in_container) {
        document = create_document();
        view = create_core_view();
        set_core_view_document(view, document);
        set_core_view_y_flip(view, 1);
        set_core_view_scale(view, 37.8, 37.8);
        using namespace null_host;
        register_core_view_callbacks(view, tooltip, box, point, segment, segment, polyline, polygon, circle, circle,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, point,
                                     segment, box, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr);
        set_core_view_size(view, 800, 600);
        Figure *figure = document->figure;
        int layer = 0;
        get_active_layer(figure, &layer);
        ObjectList *list = figure->objects;
        FigureObject *container = nullptr;
        if (in_container) {
            container = create_figure_object(list, KIND_CONTAINER, sizeof(FigureObject) + 256, 0, nullptr);
            figure->container_count = 1;
        }
        // Six objects a cell: a point, a segment from the previous point, a
        // circle, a vector, a triangle and an arc, scattered evenly over an
        // area twice the view's, so that every size of figure has the same
        // share in view.
        FigureObject *previous = nullptr;
        for (int i = 0; (int)list->count < objects; ++i) {
            const double u = (i * 0.6180339887) - (int)(i * 0.6180339887);
            const double v = (i * 0.7548776662) - (int)(i * 0.7548776662);
            const double x = -15 + 30 * u, y = -11 + 22 * v;
            FigureObject *p = create_free_point(list, x, y);
            FigureObject *q = create_free_point(list, x + 0.3, y + 0.2);
            FigureObject *r = create_free_point(list, x + 0.1, y + 0.4);
            FigureObject *made[] = {p,
                                    previous ? create_segment(list, previous, p) : nullptr,
                                    create_circle_by_center_and_point(list, p, q),
                                    create_vector_by_two_points(list, q, r),
                                    nullptr,
                                    create_arc_by_three_points(list, p, r, q)};
            FigureObject *corners[3] = {p, q, r};
            made[4] = create_polygon(list, corners, 3);
            for (FigureObject *object : made) {
                if (!object) continue;
                init_object_runtime(object, figure);
                add_object_layer(object, layer);
                if (container && i % 50 == 0) object->owner_container = container;
            }
            previous = p;
        }
        for (FigureObject *o = list->first; o; o = o->next)
            if (!o->runtime) init_object_runtime(o, figure);
        evaluate_all_objects(list, nullptr);
        invalidate_layer_draw_order(figure);
    }
    ~DrawnFigure() {
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) o->owner_container = nullptr;
        free_core_view(view);
        free_document(document);
    }
};

void DrawPass(benchmark::State &state) {
    DrawnFigure drawn((int)state.range(0), (int)state.range(1));
    const PixelRect rect = {0, 0, 600, 800};
    int host = 0;
    for (auto _ : state) benchmark::DoNotOptimize(draw_core_view(drawn.view, &rect, &host, 0x1240));
    // Objects per second: per-object time is its inverse.
    state.SetItemsProcessed(state.iterations() * drawn.document->figure->objects->count);
}
BENCHMARK(DrawPass)->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
