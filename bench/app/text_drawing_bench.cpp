// Frames of a page with 200 rich texts drawn through the page view: 160 free
// texts of mixed runs (fonts, emphasis, colours), 20 text zones and 20 texts
// showing a number. A warm frame finds every picture in the texture cache
// (goal: 33 ms); a cold frame renders every text again, as after a zoom
// change (goal: 250 ms). Needs a display with OpenGL (Xvfb and Mesa will do).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLFormat>
#include <QThread>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/document.h"
#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "core/tools/tool_state.h"
#include "view/graphic_view.h"

namespace {

struct Page {
    std::unique_ptr<Document> document{new Document(0, nullptr)};
    std::unique_ptr<GraphicView> view;
    Figure *figure = nullptr;
    int layer = 0;

    // Opens the view first and pumps events for about 200 ms (20 rounds of 10 ms), so the window
    // is shown and its GL context exists before any text is added; one frame is then drawn with
    // all 200 texts.
    Page() {
        QGLFormat format(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel);
        view.reset(new GraphicView(document.get(), format, nullptr));
        view->resize(1200, 850);
        view->show();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        figure = document->coreDocument()->figure;
        get_active_layer(figure, &layer);
        for (int i = 0; i < 200; ++i) addText(i);
        view->updateGL();
    }
    // Resets the view before the document, so the view never outlives the document it draws.
    ~Page() {
        view.reset();
        document.reset();
    }
    // If the object has no text data it is left as created: not initialised, not on the layer, not
    // fitted. Otherwise the markup is copied with its terminating NUL, then the object is
    // registered, put on the layer, evaluated and only then fitted.
    void place(FigureObject *object, double x, double y, double width, double height, const char *markup) {
        TextData *data = get_text_data(object);
        if (!data) return;
        data->position = Point2D{x, y};
        data->width = width;
        data->height = height;
        data->markup = static_cast<char *>(allocate_block(std::strlen(markup) + 1));
        std::memcpy(data->markup, markup, std::strlen(markup) + 1);
        init_object_runtime(object, figure);
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure);
        evaluate_object(object);
        fit_text_object_box(object, figure);
    }
    void addText(int i) {
        // Ten columns and twenty rows inside the page.
        const double x = -9.5 + (i % 10) * 1.9, y = 6 - (i / 10) * 0.6;
        char markup[512];
        ObjectList *list = figure->objects;
        // Column 3 holds the 20 text zones, column 7 the 20 numbers with labels, and the other
        // eight columns the 160 free texts.
        if (i % 10 == 3) {
            std::snprintf(markup, sizeof markup,
                          "<FONT face=\"Arial\" size=\"12\">Zone %d, <B>bold</B> and <FC color=\"0 0 200 255\">blue"
                          "</FC></FONT>",
                          i);
            place(create_text_zone(list), x, y, 2.4, 0.8, markup);
        } else if (i % 10 == 7) {
            // The number is evaluated before the label is glued to it, and the label's REF with
            // ref 1 shows it.
            FigureObject *number = create_free_number(list, 1.5 + i);
            init_object_runtime(number, figure);
            evaluate_object(number);
            const GluedTextParameters glue = {&number, 1, Point2D{x, y}};
            int created = 0;
            FigureObject *label = create_linked_glued_text(&glue, list, &number, 1, &created);
            place(label, x, y, 2, 0.6, "<FONT face=\"Arial\" size=\"14\">n = <REF ref=\"1\">-</REF></FONT>");
        } else {
            std::snprintf(markup, sizeof markup,
                          "<FONT face=\"%s\" size=\"%d\">Text %d <I>italic</I> <U>under</U> "
                          "<FC color=\"200 %d 20 255\"><B>red</B></FC></FONT>",
                          i % 2 ? "Times New Roman" : "Arial", 10 + i % 5, i, i % 200);
            place(create_free_text(list), x, y, 2, 0.6, markup);
        }
    }
};

Page *page = nullptr;

void BM_WarmFrame(benchmark::State &state) {
    // An untimed frame at zoom 1.0 fills the texture cache, and the render count is read after it,
    // so any render in the timed frames makes the benchmark fail.
    page->view->setZoom(1.0);
    page->view->updateGL();
    const int renders = page->view->textRendersDone();
    for (auto _ : state) {
        page->view->updateGL();
        // glFinish makes each frame's time include the GPU's work, not just the queueing of
        // commands.
        glFinish();
    }
    if (page->view->textRendersDone() != renders) state.SkipWithError("a warm frame rendered a text");
    state.counters["texts_rendered"] = page->view->textRendersDone() - renders;
    state.counters["cached"] = page->view->textureCache().size();
}
BENCHMARK(BM_WarmFrame)->Unit(benchmark::kMillisecond);

// Four zooms in turn, across the benchmark's runs: each frame's pictures were
// last used four frames ago and purged since, so every text is rendered again.
void BM_ColdFrame(benchmark::State &state) {
    const double zooms[4] = {0.9, 1.1, 1.3, 1.5};
    // Static, so the zoom keeps turning across the library's repeated calls of this function.
    static int turn = 0;
    int renders = 0;
    for (auto _ : state) {
        page->view->setZoom(zooms[turn++ % 4]);
        const int before = page->view->textRendersDone();
        page->view->updateGL();
        glFinish();
        renders += page->view->textRendersDone() - before;
    }
    // kAvgIterations divides the total by the iterations, giving renders per frame.
    state.counters["texts_per_frame"] = benchmark::Counter(renders, benchmark::Counter::kAvgIterations);
    // The zoom is set back to 1.0 after the cold frames.
    page->view->setZoom(1.0);
}
BENCHMARK(BM_ColdFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built after the QApplication and before any benchmark runs; both benchmarks share this one
    // page, and it is deleted only after they finish.
    page = new Page();
    benchmark::RunSpecifiedBenchmarks();
    delete page;
    return 0;
}
