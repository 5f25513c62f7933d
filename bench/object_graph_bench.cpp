// Dragging the free point at the root of a construction: one step invalidates
// everything built on the point and evaluates it again. Constructions of N
// dependants shaped as a chain (each object on the one before) and as a wide
// fan (every object on the root); the time per step must grow linearly in N.
// Also the cascading deletion of such a construction.
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"
#include "tests/support/played_kinds.h"

#include <benchmark/benchmark.h>

namespace {

// Every built object exists; the kinds' own evaluators are not what is measured.
int evaluate_cheaply(FigureObject *object) { return 1; }

void InstallEvaluator() {
    PlayedKinds stand_ins = {};
    stand_ins.evaluate = evaluate_cheaply;
    play_kinds(&stand_ins);
}

// A construction of `count` objects on a free point; returns the root and
// leaves the last object built in *last.
FigureObject *Build(ObjectList *list, int count, bool chain, FigureObject **last) {
    FigureObject *root = create_figure_object(list, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
    FigureObject *previous = root;
    for (int i = 0; i < count; ++i) {
        FigureObject *parent = chain ? previous : root;
        previous = create_figure_object(list, KIND_POINT_BUILT, sizeof(FigureObject), 1, &parent);
    }
    *last = previous;
    return root;
}

void DragStep(benchmark::State &state, bool chain) {
    InstallEvaluator();
    ObjectList *list = create_object_list();
    FigureObject *last = nullptr;
    FigureObject *root = Build(list, (int)state.range(0), chain, &last);
    evaluate_all_objects(list, nullptr);
    for (auto _ : state) {
        invalidate_dependants(root);
        evaluate_all_objects(list, nullptr);
        benchmark::DoNotOptimize(last->defined);
    }
    if (!last->evaluated || !last->defined) state.SkipWithError("construction not evaluated");
    state.SetComplexityN(state.range(0));
    free_object_list(&list, nullptr, nullptr);
    play_kinds(nullptr);
}

void BM_DragChain(benchmark::State &state) { DragStep(state, true); }
void BM_DragFan(benchmark::State &state) { DragStep(state, false); }

// Evaluation asked from the far end of a chain: the whole chain is walked
// from that one call.
void BM_DragChainFromLast(benchmark::State &state) {
    InstallEvaluator();
    ObjectList *list = create_object_list();
    FigureObject *last = nullptr;
    FigureObject *root = Build(list, (int)state.range(0), true, &last);
    for (auto _ : state) {
        invalidate_dependants(root);
        evaluate_object(last);
        benchmark::DoNotOptimize(last->defined);
    }
    state.SetComplexityN(state.range(0));
    free_object_list(&list, nullptr, nullptr);
    play_kinds(nullptr);
}

void DeleteConstruction(benchmark::State &state, bool chain) {
    for (auto _ : state) {
        state.PauseTiming();
        ObjectList *list = create_object_list();
        FigureObject *last = nullptr;
        FigureObject *root = Build(list, (int)state.range(0), chain, &last);
        state.ResumeTiming();
        delete_object_cascade(list, &root, nullptr, nullptr);
        state.PauseTiming();
        free_object_list(&list, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Clearing the whole list, as closing or reloading a document does.
void ClearConstruction(benchmark::State &state, bool chain) {
    for (auto _ : state) {
        state.PauseTiming();
        ObjectList *list = create_object_list();
        FigureObject *last = nullptr;
        Build(list, (int)state.range(0), chain, &last);
        state.ResumeTiming();
        delete_all_objects(nullptr, list, nullptr);
        state.PauseTiming();
        free_object_list(&list, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_ClearChain(benchmark::State &state) { ClearConstruction(state, true); }
void BM_ClearFan(benchmark::State &state) { ClearConstruction(state, false); }

void BM_DeleteChain(benchmark::State &state) { DeleteConstruction(state, true); }
void BM_DeleteFan(benchmark::State &state) { DeleteConstruction(state, false); }

}  // namespace

BENCHMARK(BM_DragChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_DragFan)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_DragChainFromLast)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_DeleteChain)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ClearChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_ClearFan)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_DeleteFan)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
