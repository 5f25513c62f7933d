// What the benchmarks of work that grows with the figure share: their fan,
// and the timing of 10,000 and 100,000 objects in one iteration with the
// ratio between them.
#pragma once

#include "core/base/object_record.h"
#include "core/model/builders.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The fan: one free point A is the first parent of most objects. Per seven
// objects: a free point P on the circle of radius 5 about the origin, the
// midpoint of A and P, the circle about A through P, the line AP, its
// perpendicular through the midpoint, a point on that perpendicular and the
// segment AP, until the list holds n objects (or fewer than seven more fit).
inline void build_fan(ObjectList *list, int n) {
    FigureObject *a = create_free_point(list, 0, 0);
    for (int i = 0; list->count + 7 <= n; ++i) {
        const double angle = i * 0.001;
        FigureObject *p = create_free_point(list, 5 * std::cos(angle), 5 * std::sin(angle));
        FigureObject *middle = create_midpoint(list, a, p);
        create_circle_by_center_and_point(list, a, p);
        FigureObject *line = create_line_by_two_points(list, a, p);
        FigureObject *perpendicular = create_perpendicular_line(list, line, middle);
        create_point_on_object(list, perpendicular);
        create_segment(list, a, p);
    }
}

// The counters of a benchmark timing 10,000 and 100,000 objects in each
// iteration: both times and their ratio (10 when the cost is linear).
inline void report_growth(benchmark::State &state, double small_seconds, double large_seconds) {
    using benchmark::Counter;
    state.counters["ms_10k"] = Counter(small_seconds * 1e3, Counter::kAvgIterations);
    state.counters["ms_100k"] = Counter(large_seconds * 1e3, Counter::kAvgIterations);
    state.counters["ratio_100k_to_10k"] = large_seconds / small_seconds;
}

// Times 10,000 and 100,000 objects in each iteration (time(n) gives seconds)
// and reports them with report_growth.
template <typename Time> void run_growth(benchmark::State &state, Time time) {
    double small_seconds = 0, large_seconds = 0;
    for (auto _ : state) {
        small_seconds += time(10000);
        large_seconds += time(100000);
    }
    report_growth(state, small_seconds, large_seconds);
}
