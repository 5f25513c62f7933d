// Cost of one magnetised drag step of a tangram piece among 1,000 other
// pieces laid out in a grid: every step tests the moved outline against each
// candidate's vertices (and edges, for tangram pieces) and places the
// piece's points. Goal: well under 1 ms per step.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/tools/drag.h"
#include "core/tools/pieces.h"
#include "core/tools/pointer_engine.h"

static FigureObject *square(Figure *figure, double x, double y) {
    ObjectList *list = figure->objects;
    FigureObject *points[4] = {keep(figure, create_free_point(list, x, y)),
                               keep(figure, create_free_point(list, x + 2, y)),
                               keep(figure, create_free_point(list, x + 2, y + 2)),
                               keep(figure, create_free_point(list, x, y + 2))};
    FigureObject *piece = keep(figure, create_polygon(list, points, 4));
    set_object_flags(figure, piece, 1, STATE_TANGRAM);
    return piece;
}

static void BM_MagnetisedPieceDragStep(benchmark::State &state) {
    int count = (int)state.range(0);
    Figure *figure = create_figure();
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    for (int i = 0; i < count; ++i) square(figure, (i % 40) * 3.0, (i / 40) * 3.0);
    FigureObject *moved = square(figure, -20, -20);
    append_unique_objects(&figure->drag.pieces, 1, &moved);
    int step = 0;
    int snapped = 0;
    for (auto _ : state) {
        // Toward the corner (2, 0) of the first piece, a little off each time.
        Point2D pointer = {22.1 + 0.001 * (step & 7), 20.05};
        figure->drag.last_x = figure->drag.last_y = 1e9;
        drag_pieces(figure, 0, &pointer);
        if (figure->drag.magnet_partners[1]) ++snapped;
        ++step;
    }
    if (snapped != step) state.SkipWithError("the piece did not snap");
    clear_drag_state(figure);
    free_figure(&figure);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MagnetisedPieceDragStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
