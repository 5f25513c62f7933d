// Cost of one pick under the pointer, which runs on every pointer move: a
// figure of free points on a grid, walked through the cached draw order; and
// the same figure built as a lattice in which every point is built from two
// points of the row before it, with a container in the figure so that every
// object's ancestors must be searched for hidden containers (open, and closed
// over the root of the lattice).
#include <benchmark/benchmark.h>

#include "core/geometry/model3_objects.h"
#include "core/geometry/point_objects.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/media_objects.h"
#include "core/model/picking.h"
#include "core/objects/widget_boxes.h"

#include <vector>

static const int ROW = 100;

static FigureObject *add_point(Figure *figure, double x, double y, int parent_count, FigureObject **parents) {
    FigureObject *p = create_figure_object(figure->objects, KIND_POINT_FREE, sizeof(FigureObject) + 128,
                                           parent_count, parents);
    init_object_runtime(p, figure);
    add_object_layer(p, 1);
    Point2D at = {x, y};
    place_free_point(p, &at);
    return p;
}

// count points in rows of ROW, 0.5 cm apart; with lattice set, each point of
// a row is built from the points above it and above-right of it.
static Figure *make_figure(int count, int lattice, int with_container) {
    Figure *figure = create_figure();
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    std::vector<FigureObject *> points;
    FigureObject *container = nullptr;
    if (with_container) {
        container = create_figure_object(figure->objects, KIND_CONTAINER, sizeof(FigureObject) + 128, 0, nullptr);
        init_object_runtime(container, figure);
    }
    for (int i = 0; i < count; ++i) {
        int row = i / ROW, column = i % ROW;
        FigureObject *parents[2] = {nullptr, nullptr};
        int parent_count = 0;
        if (lattice && row > 0) {
            parents[parent_count++] = points[(size_t)(i - ROW)];
            parents[parent_count++] = points[(size_t)((row - 1) * ROW + (column + 1) % ROW)];
        }
        FigureObject *p = add_point(figure, 0.5 * column, 0.5 * row, parent_count, parents);
        if (container && row == 0 && column == 0) p->owner_container = container;
        points.push_back(p);
    }
    return figure;
}

// Unties the first point from the container before the figure is freed: the
// container keeps no member list yet to do it on deletion.
static void free_lattice(Figure **figure) {
    for (FigureObject *o = (*figure)->objects->first; o; o = o->next) o->owner_container = nullptr;
    free_figure(figure);
}

static void run_picks(benchmark::State &state, Figure *figure, int mode) {
    // The pointer lies on one point near the middle of the grid.
    int rows = (int)state.range(0) / ROW;
    Point2D at = {0.5 * (ROW / 2), 0.5 * (rows / 2)};
    int picked = 0;
    for (auto _ : state) {
        PickRequest request = {};
        request.point = &at;
        request.mode = mode;
        int count = 0;
        FigureObject **array = nullptr;
        pick_figure_objects(figure, &request, &count, &array);
        picked = count;
        release_block(array);
    }
    state.counters["picked"] = picked;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

static void BM_PickUnderPointer(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0), 0, 0);
    run_picks(state, figure, PICK_MODE_OUTLINE);
    free_figure(&figure);
}
BENCHMARK(BM_PickUnderPointer)->Arg(1000)->Arg(10000);

static void BM_PickUnderPointerBothPasses(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0), 0, 0);
    run_picks(state, figure, PICK_MODE_OUTLINE | PICK_MODE_INTERIOR);
    free_figure(&figure);
}
BENCHMARK(BM_PickUnderPointerBothPasses)->Arg(10000);

// Every point has up to (rows above it) x ROW ancestors reached over many
// paths; each is searched once per pick.
static void BM_PickUnderPointerSharedParents(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0), 1, 1);
    run_picks(state, figure, PICK_MODE_OUTLINE);
    free_lattice(&figure);
}
BENCHMARK(BM_PickUnderPointerSharedParents)->Arg(1000)->Arg(10000);

static int read_closed_container(FigureObject *, int *closed, int *iconized, int *opaque) {
    *closed = 1;
    *iconized = *opaque = 0;
    return 1;
}

// The container is closed: the first point and everything built from it
// (most of the lattice) are hidden.
static void BM_PickUnderPointerClosedContainer(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0), 1, 1);
    PickingObjectServices services = {read_closed_container, read_box_object_frame, read_media_frame,
                                      read_model3_frame};
    set_picking_object_services(&services);
    run_picks(state, figure, PICK_MODE_OUTLINE);
    set_picking_object_services(nullptr);
    free_lattice(&figure);
}
BENCHMARK(BM_PickUnderPointerClosedContainer)->Arg(1000)->Arg(10000);

// The filter alone on the last point of the lattice, whose ancestors are
// nearly the whole figure.
static void BM_IsPickableDeepInLattice(benchmark::State &state) {
    Figure *figure = make_figure((int)state.range(0), 1, 1);
    FigureObject *last = figure->objects->last;
    PickRequest request = {};
    request.mode = PICK_MODE_OUTLINE;
    for (auto _ : state) benchmark::DoNotOptimize(is_pickable_object(&request, figure, last));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    free_lattice(&figure);
}
BENCHMARK(BM_IsPickableDeepInLattice)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
