// Cost of macros: a drag step through 100 chained instances of a macro whose
// construction holds 50 objects (against the 33 ms clock tick), and the
// definition and reading of a macro over a chain of 1,000 to 100,000
// objects, which should grow linearly. Figures are built once per size and
// kept for the process's life.
#include <benchmark/benchmark.h>

#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/macro_objects.h"

#include <map>

// A chain of midpoints from the initial towards a fixed point: count objects
// built on the initial, the last one returned.
static FigureObject *make_midpoint_chain(ObjectList *list, FigureObject *initial, int count) {
    FigureObject *anchor = create_free_point(list, 100, 50);
    FigureObject *last = initial;
    for (int i = 0; i < count && last; ++i) last = create_midpoint(list, last, anchor);
    return last;
}

struct InstanceChain {
    Figure *figure;
    FigureObject *dragged;
    FigureObject *last;  // the 100th instance; none when one could not be made
};

// 100 instances, each applied to the one before, the first to the dragged point.
static InstanceChain make_instance_chain() {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *initial = create_free_point(list, 0, 0);
    FigureObject *final_object = make_midpoint_chain(list, initial, 49);
    FigureObject *macro = create_macro(list, &initial, 1, &final_object, 1);
    FigureObject *dragged = create_free_point(list, 1, 1);
    FigureObject *input = dragged;
    for (int i = 0; i < 100 && macro && input; ++i) {
        FigureObject *parents[2] = {macro, input};
        input = create_macro_instance(list, 2, parents, 0);
    }
    evaluate_all_objects(list, nullptr);
    return InstanceChain{figure, dragged, input};
}

static void BM_DragThroughMacroInstances(benchmark::State &state) {
    static InstanceChain chain = make_instance_chain();
    double x = 0;
    for (auto _ : state) {
        x += 0.01;
        Point2D to = {x, 1};
        place_free_point(chain.dragged, &to);
        invalidate_dependants(chain.dragged);
        evaluate_all_objects(chain.figure->objects, nullptr);
    }
    if (!chain.last || !chain.last->defined) state.SkipWithError("the last instance is not defined");
    // The step's time as a share of one clock tick.
    state.counters["tick_share"] = benchmark::Counter(0.033 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragThroughMacroInstances)->Unit(benchmark::kMillisecond);

struct ChainFigure {
    Figure *figure;
    FigureObject *initial;
    FigureObject *final_object;
    FigureObject *macro;
};

static ChainFigure &chain_of(int count) {
    static std::map<int, ChainFigure> figures;
    auto found = figures.find(count);
    if (found != figures.end()) return found->second;
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    FigureObject *initial = create_free_point(list, 0, 0);
    FigureObject *final_object = make_midpoint_chain(list, initial, count);
    FigureObject *macro = create_figure_object(list, KIND_MACRO, sizeof(FigureObject) + sizeof(MacroData), 0, nullptr);
    return figures[count] = ChainFigure{figure, initial, final_object, macro};
}

static void BM_DefineMacro(benchmark::State &state) {
    ChainFigure &chain = chain_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        clear_macro_data(get_macro_data(chain.macro));
        if (define_macro_from_objects(1, chain.macro, chain.figure->objects, &chain.initial, 1,
                                      &chain.final_object) != 1)
            state.SkipWithError("definition refused");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DefineMacro)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

static void BM_EvaluateMacro(benchmark::State &state) {
    ChainFigure &chain = chain_of(static_cast<int>(state.range(0)));
    MacroData *data = get_macro_data(chain.macro);
    if (!data->text) {
        clear_macro_data(data);
        define_macro_from_objects(1, chain.macro, chain.figure->objects, &chain.initial, 1, &chain.final_object);
    }
    for (auto _ : state)
        if (evaluate_macro(data) != 1) state.SkipWithError("construction not read");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluateMacro)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
