// The attributes panel's refresh over a large selection: 10,000 selected
// objects (points, segments and circles of differing colours and shapes)
// read and shown once (goal: within one 33 ms clock tick).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/document.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/selection_attributes.h"
#include "panels/attributes_view.h"

namespace {

// The selection is built and altered before the timing loop, so each iteration refreshes the panel
// over the same unchanged selection of count objects.
void BM_AttributesViewRefresh(benchmark::State &state) {
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    Figure *figure = core->figure;
    int layer = 0;
    get_active_layer(figure, &layer);
    // Each object is readied for the figure, put on the active layer read just above, evaluated
    // and selected, then returned so that the two new points can be passed to the segment or
    // circle builder.
    auto add = [&](FigureObject *object) {
        init_object_runtime(object, figure);
        add_object_layer(object, layer);
        evaluate_object(object);
        set_object_selected(figure, object, 1);
        return object;
    };
    const int count = int(state.range(0));
    // i counts objects, not passes: each pass adds two points, then a third object if there is
    // room. The third is a circle when i is a multiple of 4: after i=2 and i=5 come segments,
    // after i=8 a circle.
    for (int i = 0; i < count;) {
        FigureObject *a = add(create_free_point(figure->objects, i % 100, i / 100));
        FigureObject *b = add(create_free_point(figure->objects, i % 100 + 0.5, i / 100));
        i += 2;
        if (i < count) {
            add(i % 4 ? create_segment(figure->objects, a, b) : create_circle_by_center_and_point(figure->objects, a, b));
            ++i;
        }
    }
    invalidate_layer_draw_order(figure);
    // Differing shapes and colours, so that every value is compared.
    AttributeValue shape = {};
    shape.id = ATTRIBUTE_POINT_SHAPE;
    shape.int_value = 5;
    // The first object is out of the selection while shape 5 is set, and is then selected again,
    // so the selection ends with more than one point shape.
    collect_selection_attributes(core, 1, 0);
    set_object_selected(figure, get_first_object(figure->objects), 0);
    set_current_attribute(core, &shape, 0);
    set_object_selected(figure, get_first_object(figure->objects), 1);

    QWidget host;
    auto *view = new AttributesView(&host, &document, nullptr);
    // No object changes between iterations, so the time is that of reading and showing the same
    // values again.
    for (auto _ : state) view->updateView();
    state.counters["objects"] = count;
    // The refresh saw the selection: the shapes differ (state 6).
    AttributeValue read = {};
    read.id = ATTRIBUTE_POINT_SHAPE;
    get_current_attribute(core, &read);
    state.counters["shape_state"] = read.state;
}
BENCHMARK(BM_AttributesViewRefresh)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The offscreen platform is used only when none is set, so a platform given in the environment
    // still applies.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
