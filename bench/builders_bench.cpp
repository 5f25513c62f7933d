// The builders of numbers and labels as a document read calls them for every
// object: a chain (each object built on the one before) must cost the same
// per builder call whatever its length; a fan of measures and labels on one
// point pays, per call, the search for an equivalent among that point's
// dependants. Deleting the point of a fan deletes every measure and label,
// in time linear in their number.
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"

#include <benchmark/benchmark.h>

namespace {

// A chain of `count` builder calls: the x coordinate of a point, then the
// point whose coordinates are that number, and so on.
int BuildChain(ObjectList *list, int count) {
    FigureObject *point = create_free_point(list, 1, 2);
    int calls = 1;
    while (calls < count) {
        FigureObject *x = create_x_coordinate_number(list, point);
        point = create_point_from_numbers(list, x, x);
        calls += 2;
    }
    return calls;
}

// A fan through the builders: for each of count / 3 free points, its
// distance to the centre and the label of that distance, both searched
// among the centre's dependants.
int BuildFan(ObjectList *list, int count, FigureObject **out_centre) {
    FigureObject *centre = create_free_point(list, 0, 0);
    int calls = 1;
    for (int i = 0; calls < count; ++i) {
        FigureObject *other = create_free_point(list, i, 1);
        FigureObject *distance = create_distance_number(list, centre, other);
        FigureObject *parents[3] = {centre, other, distance};
        create_glued_text(list, parents, 3);
        calls += 3;
    }
    *out_centre = centre;
    return calls;
}

// The same fan made directly, without searching, to time one builder call
// or the deletion on a fan of any size.
FigureObject *MakeFan(ObjectList *list, int count) {
    FigureObject *centre = create_free_point(list, 0, 0);
    for (int made = 1; made < count; made += 3) {
        FigureObject *other = create_free_point(list, made, 1);
        FigureObject *pair[2] = {centre, other};
        FigureObject *distance = create_figure_object(
            list, KIND_NUMBER_BUILT, sizeof(FigureObject) + sizeof(BuiltNumberData), 2, pair);
        store_number_build_code(distance, BUILD_NUMBER_BUILT_DISTANCE);
        FigureObject *parents[3] = {centre, other, distance};
        create_figure_object(list, KIND_TEXT_GLUE, sizeof(FigureObject) + sizeof(GluedTextData), 3, parents);
    }
    return centre;
}

void ReportPerCall(benchmark::State &state, int calls) {
    state.counters["per_call"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void BM_BuildChain(benchmark::State &state) {
    int calls = 0;
    for (auto _ : state) {
        ObjectList *list = create_object_list();
        calls = BuildChain(list, (int)state.range(0));
        state.PauseTiming();
        free_object_list(&list, nullptr, nullptr);
        state.ResumeTiming();
    }
    ReportPerCall(state, calls);
}

void BM_BuildFan(benchmark::State &state) {
    int calls = 0;
    for (auto _ : state) {
        ObjectList *list = create_object_list();
        FigureObject *centre = nullptr;
        calls = BuildFan(list, (int)state.range(0), &centre);
        state.PauseTiming();
        free_object_list(&list, nullptr, nullptr);
        state.ResumeTiming();
    }
    ReportPerCall(state, calls);
}

// One more distance on a fan of N objects: the search walks the centre's
// dependants once.
void BM_FanBuilderCall(benchmark::State &state) {
    ObjectList *list = create_object_list();
    FigureObject *centre = MakeFan(list, (int)state.range(0));
    FigureObject *other = create_free_point(list, -1, -1);
    for (auto _ : state) {
        FigureObject *distance = create_distance_number(list, centre, other);
        state.PauseTiming();
        delete_object_cascade(list, &distance, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    free_object_list(&list, nullptr, nullptr);
}

void BM_DeleteFanCentre(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        ObjectList *list = create_object_list();
        FigureObject *centre = MakeFan(list, (int)state.range(0));
        state.ResumeTiming();
        delete_object_cascade(list, &centre, nullptr, nullptr);
        state.PauseTiming();
        free_object_list(&list, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_BuildChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
// Quadratic in all: each call searches a fan that grows with the calls.
BENCHMARK(BM_BuildFan)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oNSquared);
BENCHMARK(BM_FanBuilderCall)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_DeleteFanCentre)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
