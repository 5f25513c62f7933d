// Deleting the selection (the Delete key, Cut, the delete tool) in figures of
// free points and of segments on free points: the second half of the figure
// selected (0), or all of it after the attributes panel has read the
// selection into the selection set (1). One iteration times 10,000 and
// 100,000 objects and prints the ratio (10 when the cost is linear).
#include "bench/growth.h"
#include "core/geometry/groups.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

Figure *make_figure(int n, bool segments, bool second_half) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    for (int i = 0; list->count < n; ++i) {
        const double x = (i % 300) * 0.1, y = (i / 300) * 0.1;
        if (!segments) {
            create_free_point(list, x, y);
            continue;
        }
        create_segment(list, create_free_point(list, x, y), create_free_point(list, x + 0.05, y));
    }
    int rank = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++rank) {
        init_object_runtime(object, figure);
        if (!second_half || rank >= n / 2) set_object_selected(figure, object, 1);
    }
    if (!second_half) select_objects_by_filter(figure, filter_selected_visible);
    return figure;
}

// Seconds to delete the figure's selection; the figure is freed.
double time_deletion_of_selection(Figure *figure) {
    const auto start = std::chrono::steady_clock::now();
    delete_selected_objects(figure);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(figure->objects->count);
    free_figure(&figure);
    return took;
}

double time_deletion(int n, bool segments, bool second_half) {
    return time_deletion_of_selection(make_figure(n, segments, second_half));
}

void Deletion(benchmark::State &state, bool segments) {
    const bool second_half = state.range(0) == 0;
    run_growth(state, [&](int n) { return time_deletion(n, segments, second_half); });
}
void BM_DeleteSelectedPoints(benchmark::State &state) { Deletion(state, false); }
void BM_DeleteSelectedSegments(benchmark::State &state) { Deletion(state, true); }
BENCHMARK(BM_DeleteSelectedPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeleteSelectedSegments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The fan of the figure growth benchmark (one point A first parent of most
// objects), every other object selected: each deletion leaves A's dependants.
Figure *make_fan(int n) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    build_fan(list, n);
    int rank = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++rank) {
        init_object_runtime(object, figure);
        if (rank % 2 == 1) set_object_selected(figure, object, 1);
    }
    return figure;
}

double time_fan_deletion(int n) {
    return time_deletion_of_selection(make_fan(n));
}

void BM_DeleteEveryOtherOfFan(benchmark::State &state) {
    run_growth(state, time_fan_deletion);
}
BENCHMARK(BM_DeleteEveryOtherOfFan)->Unit(benchmark::kMillisecond)->Iterations(2);

// Free points in one group, all of them and the group selected.
double time_group_deletion(int n) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    std::vector<FigureObject *> points;
    for (int i = 0; i < n - 1; ++i) points.push_back(create_free_point(list, (i % 300) * 0.1, (i / 300) * 0.1));
    FigureObject *group = create_group(list);
    for (FigureObject *point : points) add_group_member(group, point);
    for (FigureObject *object = list->first; object; object = object->next) {
        init_object_runtime(object, figure);
        set_object_selected(figure, object, 1);
    }
    return time_deletion_of_selection(figure);
}

void BM_DeleteSelectedGroup(benchmark::State &state) {
    run_growth(state, time_group_deletion);
}
BENCHMARK(BM_DeleteSelectedGroup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
