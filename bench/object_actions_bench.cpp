// Object commands and the attributes panel on large figures: hiding and
// showing 1,000 referenced objects among 10,000 (each reference a search of
// the list), and refilling the attributes of 10,000 selected objects, which
// runs on every selection change.
#include "core/model/action_interpreter.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/model/selection_attributes.h"
#include "core/base/core_memory.h"
#include "tests/support/object_fixtures.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

Figure *BuildFigure(int count, int selected) {
    Figure *figure = create_figure();
    for (int i = 0; i < count; ++i) {
        FigureObject *point = make_test_point(figure->objects, i, i);
        point->id = i + 1;
        init_object_runtime(point, figure);
        if (selected) set_object_selected(figure, point, 1);
    }
    return figure;
}

void BM_HideAndShowReferencedObjects(benchmark::State &state) {
    const int count = (int)state.range(0), references = (int)state.range(1);
    Figure *figure = BuildFigure(count, 0);
    std::string arguments;
    for (int i = 0; i < references; ++i) {
        if (i) arguments += ",";
        // Spread over the list, the last ones near its end.
        arguments += "$" + std::to_string(1 + (int)((long long)i * count / references));
    }
    int known = 0;
    for (auto _ : state) {
        execute_object_action("hide_objects", arguments.c_str(), figure, "onClick", &known);
        execute_object_action("show_objects", arguments.c_str(), figure, "onClick", &known);
    }
    if (figure->counters[COUNT_HIDDEN] != 0) state.SkipWithError("objects left hidden");
    free_figure(&figure);
}
BENCHMARK(BM_HideAndShowReferencedObjects)->Args({10000, 1000})->Unit(benchmark::kMillisecond);

void BM_RefillSelectionAttributes(benchmark::State &state) {
    Figure *figure = BuildFigure((int)state.range(0), 1);
    SelectionAttributes *table = create_selection_attributes(figure);
    for (auto _ : state) benchmark::DoNotOptimize(refill_selection_attributes(table, 1, 1));
    if (table->slots[ATTRIBUTE_PEN_COLOR].state == 0) state.SkipWithError("no pen colour read");
    clear_selection_attributes(table);
    release_block(table);
    free_figure(&figure);
}
BENCHMARK(BM_RefillSelectionAttributes)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
