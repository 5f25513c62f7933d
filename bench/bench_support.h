// What the pointer benchmarks share: a figure of 20 pixels a centimetre with
// its origin at pixel (ORIGIN, ORIGIN) and layer 1 active, pickable and
// drawable, objects kept in it as the tools keep theirs, and pointer moves.
#pragma once

#include <benchmark/benchmark.h>

#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/tools/pointer_engine.h"

#include <map>
#include <utility>

constexpr int ORIGIN = 2000;
constexpr double PIXELS_PER_CM = 20.0;

inline FigureObject *keep(Figure *figure, FigureObject *object) {
    init_object_runtime(object, figure);
    add_object_layer(object, 1);
    return object;
}

inline int pixel_x(double x) { return ORIGIN + (int)(x * PIXELS_PER_CM); }
inline int pixel_y(double y) { return ORIGIN - (int)(y * PIXELS_PER_CM); }

// An empty figure; a page_size above 0 makes its page that many pixels square.
inline Figure *make_bench_figure(int page_size = 0) {
    Figure *figure = create_figure();
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = PIXELS_PER_CM;
    if (page_size > 0) figure->width = figure->height = page_size;
    set_figure_origin(figure, ORIGIN, ORIGIN);
    set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE);
    return figure;
}

// Free points from (100, 100) on, rows of 300, until the figure holds count
// objects: the bulk that a pick walks past.
inline void fill_with_points(Figure *figure, int count) {
    ObjectList *list = figure->objects;
    for (int i = list->count; i < count; ++i)
        keep(figure, create_free_point(list, 100 + (i % 300), 100 + (i / 300)));
}

// The figure that make builds for the count, built once and kept for the
// process's life.
inline Figure *kept_figure(Figure *(*make)(int count), int count) {
    static std::map<std::pair<Figure *(*)(int), int>, Figure *> figures;
    Figure *&figure = figures[{make, count}];
    if (!figure) figure = make(count);
    return figure;
}

// A click on (0, 0), the first pick of a two-pick tool.
inline void click_origin(Figure *figure) {
    figure_pointer_move(figure, pixel_x(0), pixel_y(0), 0);
    figure_pointer_press(figure, pixel_x(0), pixel_y(0), 1, 0);
    pointer_engine_release(figure);
}

// The timed loop: moves back and forth between two pixels near (x, y), so
// that every move is a real one.
inline void time_moves(benchmark::State &state, Figure *figure, double x, double y) {
    int step = 0;
    for (auto _ : state) {
        figure_pointer_move(figure, pixel_x(x) + (step & 1), pixel_y(y), 0);
        ++step;
    }
}
