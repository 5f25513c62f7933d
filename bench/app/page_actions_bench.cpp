// The properties window's tree over a polygon of 1,000 vertices (goal:
// within one 33 ms tick), and an A4 page of 500 objects printed to a PDF file
// at 300 dots per inch (goal: 2 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLFormat>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "app/application_services.h"
#include "app/document.h"
#include "core/document/core_document.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "panels/properties_view.h"
#include "view/graphic_view.h"

namespace {

// The object is readied for the figure and object_id is called with the figure's list. No layer is
// set and nothing is evaluated here.
void addToFigure(Figure *figure, FigureObject *object) {
    init_object_runtime(object, figure);
    object_id(figure->objects, object);
}

void BM_PropertiesTreeOfAThousandVertexPolygon(benchmark::State &state) {
    Document document(0, nullptr);
    Figure *figure = get_document_figure(document.coreDocument());
    std::vector<FigureObject *> vertices;
    for (int i = 0; i < 1000; ++i) {
        // The 1000 vertices are spread evenly on a circle of radius 5 around the origin: i=250
        // gives a = π/2, so the vertex is at (0, 5).
        const double a = 2 * M_PI * i / 1000;
        vertices.push_back(create_free_point(figure->objects, 5 * std::cos(a), 5 * std::sin(a)));
        addToFigure(figure, vertices.back());
    }
    FigureObject *polygon = create_polygon(figure->objects, vertices.data(), int(vertices.size()));
    addToFigure(figure, polygon);
    PropertiesView view(&document);
    for (auto _ : state) {
        // The same polygon is selected again in every pass, and then the tree is rebuilt from that
        // selection.
        set_object_selected(figure, polygon, 1);
        benchmark::DoNotOptimize(view.updateFromSelection());
    }
}
BENCHMARK(BM_PropertiesTreeOfAThousandVertexPolygon)->Unit(benchmark::kMillisecond);

void BM_PrintA4PageOf500ObjectsToPdf(benchmark::State &state) {
    Document document(0, nullptr);
    Figure *figure = get_document_figure(document.coreDocument());
    // The 250 pairs give 500 free points in 25 columns 0.8 apart and 10 rows 1.4 apart: i=26 puts
    // a at (-9.2, -5.6) and b at (-8.8, -5.1).
    for (int i = 0; i < 250; ++i) {
        FigureObject *a = create_free_point(figure->objects, -10 + (i % 25) * 0.8, -7 + (i / 25) * 1.4);
        FigureObject *b = create_free_point(figure->objects, -9.6 + (i % 25) * 0.8, -6.5 + (i / 25) * 1.4);
        addToFigure(figure, a);
        addToFigure(figure, b);
    }
    QGLFormat format(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel);
    GraphicView view(&document, format, nullptr);
    view.resize(1000, 700);
    // The view is shown, and pending events are handled once before the first print.
    view.show();
    QApplication::processEvents();
    // Any question the print asks is answered with its default button, so no pass waits for a
    // person to answer.
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton fallback) { return fallback; };
    QTemporaryDir folder;
    // Each pass sets up a new 300 dpi landscape A4 printer that writes to the same file, replacing
    // the previous one.
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("page.pdf")));
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        view.onPrintRequest(&printer);
    }
}
// Exactly three prints are run, since each one is expected to take seconds.
BENCHMARK(BM_PrintA4PageOf500ObjectsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
