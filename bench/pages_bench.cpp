// Turning pages: set_current_page on a document of 10 pages holding 10,000
// objects (1,000 per page), which rebuilds the figure's layer table, applies
// the grid and calculator modes and makes the page's layer active. Goal: a
// page change well within one 33 ms clock tick, also with the draw order that
// the first frame of the page rebuilds over all objects.
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/selection_sets.h"
#include "tests/support/object_fixtures.h"

#include <benchmark/benchmark.h>

namespace {

const int PAGE_COUNT = 10;
const int OBJECTS_PER_PAGE = 1000;

// with_order: the page change and the draw order the next frame rebuilds.
void TurnPages(benchmark::State &state) {
    const bool with_order = state.range(0) != 0;
    CoreDocument *document = create_document();
    while (get_page_count(document) < PAGE_COUNT) add_page_after_current(document);
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        set_current_page(document, page, 0);
        const int layer = get_page_own_layer(document);
        for (int i = 0; i < OBJECTS_PER_PAGE; ++i) {
            FigureObject *point = make_test_point(document->figure->objects, i * 0.01, page);
            add_object_layer(point, layer);
        }
    }
    int page = 0;
    for (auto _ : state) {
        if (set_current_page(document, page % PAGE_COUNT + 1, 1) != 1) {
            state.SkipWithError("the page was not made current");
            break;
        }
        if (with_order) build_layer_draw_order(document->figure);
        ++page;
    }
    state.SetItemsProcessed(state.iterations());
    free_document(document);
}
BENCHMARK(TurnPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
