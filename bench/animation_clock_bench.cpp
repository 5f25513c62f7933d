// Cost of one tick of the document clock in a running document with many
// animated points (each on its own circle, half of them going backwards)
// and as many timers, followed by the evaluation of every object as the next
// frame does. A tick comes every 33 ms: the view stays responsive while it
// takes far less. Documents are read once and kept for the process's life.
#include <benchmark/benchmark.h>

#include "core/base/c_locale_numbers.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"

#include <map>
#include <utility>
#include <string>

namespace {

// count circles with an animated point each, and count timers with labels.
std::string document_text(int count) {
    std::string figure, view;
    char line[256];
    int id = 1;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 0.2, y = (i / 100) * 0.2;
        const int centre = id++, through = id++, circle = id++, point = id++;
        format_c_locale(line, sizeof line,
                        "create_freepoint(%d,%g,%g);\ncreate_freepoint(%d,%g,%g);\ncreate_circle2pts(%d,%d,%d);\n"
                        "create_pointon(%d,%d,%g,%g,0);\n",
                        centre, x, y, through, x + 1, y, circle, centre, through, point, circle, x + 1, y);
        figure += line;
        format_c_locale(line, sizeof line, "animate(%d,%d,cms,%d,1);\n", point, 1 + i % 5, i % 2);
        view += line;
        const int timer = id++, label = id++;
        format_c_locale(line, sizeof line,
                        "create_freesymbolicnumber(%d,\"timer\");\n"
                        "create_gluetext(%d,%d,%g,%g,1,1,1,\"<REF ref=\\\"1\\\">-</REF>\");\nset_links(%d,1,%d);\n",
                        timer, label, timer, x, y - 5, label, timer);
        figure += line;
    }
    for (int i = 1; i < id; ++i) {
        format_c_locale(line, sizeof line, "set_attributes(%d,layer=\"1\");\n", i);
        figure += line;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
           "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n" +
           figure + "</de_figure>\n<cg_view version=\"1.0.1\" format=\"1.0\">\n" + view +
           "add_layer(1,active|pickable|drawable);\n</cg_view>\n]]></cps_document></vuv_data>";
}

// pointer: the pupil's pointer rests over the page, so that every tick that
// moves something asks again what lies under it.
CoreDocument *running_document(int count, bool pointer) {
    static std::map<std::pair<int, bool>, CoreDocument *> documents;
    CoreDocument *&document = documents[{count, pointer}];
    if (!document) {
        document = create_document();
        const std::string text = document_text(count);
        if (load_document_xml(document, (int)text.size(), text.c_str()) <= 0) return nullptr;
        set_document_animated(document, 1);
        if (pointer) figure_pointer_move(document->figure, 200, 200, 0);
        advance_document_clock(document, 0);
    }
    return document;
}

void evaluate_all(Figure *figure) {
    for (FigureObject *object = figure->objects->first; object; object = object->next) evaluate_object(object);
}

// One tick, then the frame's evaluation.
void BM_AnimatedDocumentTick(benchmark::State &state) {
    CoreDocument *document = running_document((int)state.range(0), state.range(1) != 0);
    if (!document) {
        state.SkipWithError("the document did not read");
        return;
    }
    double t = get_document_clock(document);
    for (auto _ : state) {
        t += 33;
        benchmark::DoNotOptimize(advance_document_clock(document, t));
        evaluate_all(document->figure);
    }
    state.counters["objects"] = document->figure->objects->count;
    state.counters["animated"] = document->figure->animated_count;
    state.counters["timers"] = document->figure->timer_count;
}
BENCHMARK(BM_AnimatedDocumentTick)
    ->ArgNames({"points", "pointer"})
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
