// Select all (the Edit menu's command) in a fan of 10,000 and 100,000 objects
// on the page's layer, with the attributes, properties and container panels
// following the selection: the core's selection, the document's signals and
// the panels' refresh (0), and with the arrangement menu's state (1). One iteration times both and prints the ratio (10 when
// the cost is linear).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <memory>

#include "app/document.h"
#include "bench/growth.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/pages.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_state.h"
#include "panels/attributes_view.h"
#include "panels/container_view.h"
#include "panels/properties_view.h"

namespace {

void fillFan(Figure *figure, int n) {
    int layer = 0;
    get_active_layer(figure, &layer);
    ObjectList *list = figure->objects;
    build_fan(list, n);
    for (FigureObject *object = list->first; object; object = object->next) {
        init_object_runtime(object, figure);
        add_object_layer(object, layer);
        evaluate_object(object);
    }
    invalidate_layer_draw_order(figure);
}

// The arrangement menu's state after the selection changes: a dry run of
// each alignment and of both reorderings.
int arrangementMenuState(CoreDocument *core) {
    int enabled = 0;
    for (int code = 1; code <= 8; ++code) enabled += can_align_selection(core, code);
    enabled += can_reorder_selection(core, 1) + can_reorder_selection(core, 2);
    return enabled;
}

double timeSelectAll(int n, bool menus) {
    Document document(0, nullptr);
    fillFan(document.coreDocument()->figure, n);
    QWidget host;
    auto *attributes = new AttributesView(&host, &document, nullptr);
    auto *properties = new PropertiesView(&document, &host);
    auto *container = new ContainerView(&host, &document);
    benchmark::DoNotOptimize(attributes);
    benchmark::DoNotOptimize(properties);
    benchmark::DoNotOptimize(container);
    document.processChanges();
    const auto start = std::chrono::steady_clock::now();
    select_all(document.coreDocument());
    document.processChanges();
    if (menus) benchmark::DoNotOptimize(arrangementMenuState(document.coreDocument()));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(document.coreDocument()->figure->counters[COUNT_SELECTED]);
    return took;
}

void BM_SelectAllInAFan(benchmark::State &state) {
    run_growth(state, [&](int n) { return timeSelectAll(n, state.range(0) == 1); });
}
BENCHMARK(BM_SelectAllInAFan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
