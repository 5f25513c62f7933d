// Frames of a page holding one long free text (a pasted text of about 400 KB,
// 2000 lines), whose block has more pixels than one text image may have: the
// view draws the part of it in the window. A warm frame finds that part in the
// texture cache; a scroll frame moves the text by more than a band, so every
// frame renders a new part (the text's layout included); a print renders the
// page into a picture. The counters give the pixels the text's images hold
// after each frame (bounded by the window, not by the text) and the process's
// resident memory. Needs a display with OpenGL (Xvfb and Mesa will do).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QGLFormat>
#include <QPixmap>
#include <QThread>

#include <GL/gl.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/document.h"
#include "core/base/core_memory.h"
#include "core/base/object_record.h"
#include "core/document/core_document.h"
#include "core/graph/evaluation.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "view/graphic_view.h"

namespace {

struct Page {
    std::unique_ptr<Document> document{new Document(0, nullptr)};
    std::unique_ptr<GraphicView> view;
    Figure *figure = nullptr;
    FigureObject *text = nullptr;
    double top = 0;   // the text's upper edge in cm, where it starts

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
        int layer = 0;
        get_active_layer(figure, &layer);
        std::string line = "00000 the quick brown fox jumps over the lazy dog, ";
        while (line.size() < 190) line += "again and again, ";
        std::string markup = "<FONT face=\"Arial\" size=\"12\">";
        for (int i = 0; markup.size() < 400000; ++i) {
            line.replace(0, 5, std::to_string(10000 + i).substr(0, 5));
            markup += line + "<br/>";
        }
        markup += "</FONT>";
        text = create_free_text(figure->objects);
        TextData *data = get_text_data(text);
        if (!data) return;
        data->position = Point2D{-9, 0};
        data->width = 3;
        data->height = 1;
        data->markup = static_cast<char *>(allocate_block(markup.size() + 1));
        std::memcpy(data->markup, markup.c_str(), markup.size() + 1);
        init_object_runtime(text, figure);
        add_object_layer(text, layer);
        invalidate_layer_draw_order(figure);
        evaluate_object(text);
        fit_text_object_box(text, figure);
        top = 6;
        data->position.y = top - data->height;
        evaluate_object(text);
        view->updateGL();
    }
    ~Page() {
        view.reset();
        document.reset();
    }
    // The text moved up by this many cm, as a scroll through it shows it.
    void scrollTo(double cm) {
        TextData *data = get_text_data(text);
        data->position.y = top - data->height + cm;
        evaluate_object(text);
    }
    double blockPixels() const {
        const TextData *data = get_text_data(text);
        const double scale = figure->pixels_per_cm_x * figure->zoom * view->zoom();
        return data->width * scale * data->height * scale;
    }
    double imagePixels() const {
        double pixels = 0;
        for (const TextureCacheEntry *entry : view->textureCache())
            if (entry->kind == TEXTURE_RICH_TEXT || entry->kind == TEXTURE_KEPT_TEXT)
                pixels += double(entry->width) * entry->height;
        return pixels;
    }
};

Page *page = nullptr;

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

void counters(benchmark::State &state, int renders) {
    state.counters["texts_rendered"] = benchmark::Counter(renders, benchmark::Counter::kAvgIterations);
    state.counters["block_mpx"] = page->blockPixels() / 1e6;
    state.counters["image_mpx"] = page->imagePixels() / 1e6;
    state.counters["rss_mb"] = residentMegabytes();
}

void BM_LongTextWarmFrame(benchmark::State &state) {
    page->scrollTo(0);
    page->view->updateGL();
    const int before = page->view->textRendersDone();
    for (auto _ : state) {
        page->view->updateGL();
        glFinish();
    }
    if (page->view->textRendersDone() != before) state.SkipWithError("a warm frame rendered the text");
    counters(state, page->view->textRendersDone() - before);
}
BENCHMARK(BM_LongTextWarmFrame)->Unit(benchmark::kMillisecond);

// Each frame the text moves 40 cm further (over a thousand widget pixels):
// the part in the window is a new band every time.
void BM_LongTextScrollFrame(benchmark::State &state) {
    static int step = 0;
    const int before = page->view->textRendersDone();
    for (auto _ : state) {
        page->scrollTo(40.0 * (++step % 60));
        page->view->updateGL();
        glFinish();
    }
    counters(state, page->view->textRendersDone() - before);
}
BENCHMARK(BM_LongTextScrollFrame)->Unit(benchmark::kMillisecond);

void BM_LongTextPrint(benchmark::State &state) {
    page->scrollTo(0);
    for (auto _ : state) {
        const QPixmap picture = page->view->renderToPixmap(1600, 1130);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    counters(state, 0);
}
BENCHMARK(BM_LongTextPrint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    page = new Page();
    benchmark::RunSpecifiedBenchmarks();
    delete page;
    return 0;
}
