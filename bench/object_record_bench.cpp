// The runtime id of a new object, as a tool's preview number takes one on
// every pointer move: the object joins a list of N objects, is given its id
// and is deleted again. The list's ids are either few (one object in a
// hundred has one) or all taken one after another from the same second, so
// that the new id lies past N taken ones. The cost must not grow with N.
#include "core/base/core_clock.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"

#include <benchmark/benchmark.h>

namespace {

// Noon: every id of a run starts from the same candidate.
long long noon() { return 86400LL * 20000 + 43200; }

void NewIdStep(benchmark::State &state, int every) {
    set_core_clock(noon);
    ObjectList *list = create_object_list();
    int count = (int)state.range(0);
    for (int i = 0; i < count; ++i) {
        FigureObject *object = create_figure_object(list, KIND_POINT_FREE, sizeof(FigureObject), 0, nullptr);
        if (i % every == 0) object_id(list, object);
    }
    int expected = 43200 + (count + every - 1) / every;
    for (auto _ : state) {
        FigureObject *preview = create_figure_object(list, KIND_NUMBER_FREE, sizeof(FigureObject), 0, nullptr);
        object_id(list, preview);
        if (preview->id != expected) state.SkipWithError("not the rule's id");
        delete_object(list, nullptr, nullptr, &preview);
    }
    free_object_list(&list, nullptr, nullptr);
    set_core_clock(nullptr);
}

void BM_NewIdAmongFewIds(benchmark::State &state) { NewIdStep(state, 100); }
void BM_NewIdPastARunOfIds(benchmark::State &state) { NewIdStep(state, 1); }

} // namespace

BENCHMARK(BM_NewIdAmongFewIds)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewIdPastARunOfIds)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
