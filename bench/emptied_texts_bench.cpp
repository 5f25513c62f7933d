// Deleting the selection when it empties many texts: unrelated free points
// fill the first half of the figure, then each unit is two points, their
// distance and a free text that shows only that distance. The first point of
// every unit is selected; deleting it takes the distance, and the text, left
// empty, goes after it. One iteration times 10,000 and 100,000 objects and
// prints the ratio (10 when the cost is linear).
#include "core/graph/object_links.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_state.h"
#include "core/model/text_editing.h"
#include "tests/support/fake_text_metrics.h"

#include "bench/growth.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

Figure *make_figure(int n, FakeTextHost *host) {
    Figure *figure = create_figure();
    figure->text_editor = &host->table;
    ObjectList *list = figure->objects;
    for (int i = 0; list->count < n / 2; ++i) create_free_point(list, (i % 300) * 0.1, (i / 300) * 0.1);
    for (int i = 0; list->count + 4 <= n; ++i) {
        FigureObject *a = create_free_point(list, i * 0.1, 50), *b = create_free_point(list, i * 0.1, 51);
        FigureObject *distance = create_distance_number(list, a, b);
        FigureObject *text = create_free_text(list);
        change_text_content(text, "<FONT face=\"Arial\" size=\"18\"><REF ref=\"1\">-</REF></FONT>");
        int slot = 1;
        add_object_link(text, distance, &slot);
    }
    int rank = 0;
    for (FigureObject *object = list->first; object; object = object->next, ++rank) {
        init_object_runtime(object, figure);
        if (rank >= n / 2 && (rank - n / 2) % 4 == 0) set_object_selected(figure, object, 1);
    }
    return figure;
}

double time_deletion(int n) {
    FakeTextHost host;
    install_fake_text_slots(&host);
    Figure *figure = make_figure(n, &host);
    const auto start = std::chrono::steady_clock::now();
    delete_selected_objects(figure);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(figure->objects->count);
    figure->text_editor = nullptr;
    free_figure(&figure);
    return took;
}

void BM_DeleteSelectionEmptyingTexts(benchmark::State &state) {
    run_growth(state, time_deletion);
}
BENCHMARK(BM_DeleteSelectionEmptyingTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
