// Cost of a group on the drag step: 50 overlapping polygons (random
// star-shaped outlines of 5 to 12 vertices on a 10 x 10 field) in one group;
// each step moves one vertex of one polygon, and the group recomputes its
// union outline through the planar map and is clipped to the view, as a
// frame does. The goal is well under the 33 ms tick. The insertion success
// rate counts the steps whose every polygon edge went into the map (a failed
// insertion leaves the group without outline until the next move).
#include <benchmark/benchmark.h>

#include "core/geometry/groups.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/graph/object_lists.h"
#include "core/objects/containers.h"

#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

void BM_GroupOfFiftyPolygonsDragStep(benchmark::State &state) {
    ObjectList *list = create_object_list();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    FigureObject *group = create_group(list);
    std::vector<FigureObject *> movers;
    for (int k = 0; k < 50; ++k) {
        int n = 5 + (int)(unit(rng) * 8);
        Point2D centre = {10 * unit(rng), 10 * unit(rng)};
        std::vector<double> angles((size_t)n);
        for (double &a : angles) a = 2 * kPi * unit(rng);
        std::sort(angles.begin(), angles.end());
        std::vector<FigureObject *> corners;
        for (double a : angles) {
            double r = 1 + 2 * unit(rng);
            corners.push_back(create_free_point(list, centre.x + r * cos(a), centre.y + r * sin(a)));
        }
        FigureObject *polygon = create_polygon(list, corners.data(), (int)corners.size());
        if (!polygon) continue;
        add_object_to_group(group, polygon);
        movers.push_back(corners[0]);
    }
    Box2D view = {-2, -2, 12, 12};
    long steps = 0, defined = 0;
    for (auto _ : state) {
        FigureObject *mover = movers[(size_t)steps % movers.size()];
        Point2D at;
        query_point_position(mover, &at);
        at.x += 0.01 * ((steps % 7) - 3);
        at.y += 0.01 * ((steps % 5) - 2);
        change_point_position(mover, &at);
        defined += is_object_defined(group);
        DrawShape shape;
        clear_draw_shape(&shape);
        benchmark::DoNotOptimize(clip_group_to_rect(group, &view, &shape));
        release_draw_shape(&shape);
        ++steps;
    }
    state.counters["insertion_success_rate"] = steps ? (double)defined / (double)steps : 0;
    state.counters["outline_segments"] = get_group_data(group)->outline_count;
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_GroupOfFiftyPolygonsDragStep)->Unit(benchmark::kMillisecond);

// Freeing a list whose every point is in one group (range(1) 0) or one
// container (1), as closing a document or a load that fails does: the
// owner goes with the list, so no member searches its array (goal: linear
// growth, a few milliseconds per 100,000 points).
void BM_FreeListWithOneLargeOwner(benchmark::State &state) {
    const int count = (int)state.range(0);
    const int container = (int)state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        ObjectList *list = create_object_list();
        FigureObject *owner = container ? create_container(list) : create_group(list);
        for (int i = 0; i < count; ++i) {
            FigureObject *point = create_free_point(list, i % 100, i / 100);
            if (container) add_container_member(owner, point);
            else add_object_to_group(owner, point);
        }
        state.ResumeTiming();
        free_object_list(&list, nullptr, nullptr);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_FreeListWithOneLargeOwner)
    ->ArgsProduct({{12500, 25000, 50000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_FreeListWithOneLargeOwner)
    ->Name("BM_FreeListWithOneLargeContainer")
    ->ArgsProduct({{12500, 25000, 50000, 100000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
