// The pages browser's refresh on 50 and 1,000 pages (goals: 1 ms and 10 ms)
// and the title's eliding of a 100,000-character title into 400 pixels
// (goal: at most 5 times one measurement of that title, run beside it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>

#include "app/document.h"
#include "app/express_toolbar.h"
#include "app/pages_browser.h"
#include "core/document/pages.h"

namespace {

void BM_PagesBrowserRefresh(benchmark::State &state) {
    Document document(0, nullptr);
    while (get_page_count(document.coreDocument()) < state.range(0)) insert_page(document.coreDocument());
    PagesBrowser browser(&document, nullptr);
    for (auto _ : state) browser.onPagesChanged();
}
BENCHMARK(BM_PagesBrowserRefresh)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

const QString &longTitle() {
    static const QString title = QStringLiteral("Les triangles et leurs cercles ").repeated(3226).left(100000);
    return title;
}

QFont titleFont() {
    QFont font;
    font.setPixelSize(16);
    return font;
}

// One measurement of the whole title: the unit of the eliding goal.
void BM_TitleMeasureOnce(benchmark::State &state) {
    const QFont font = titleFont();
    for (auto _ : state) {
        QFontMetricsF metrics(font);
        benchmark::DoNotOptimize(metrics.horizontalAdvance(longTitle()));
    }
}
BENCHMARK(BM_TitleMeasureOnce)->Unit(benchmark::kMillisecond);

void BM_TitleElide(benchmark::State &state) {
    const QFont font = titleFont();
    bool fits = true;
    for (auto _ : state) benchmark::DoNotOptimize(TitleWidget::elidedTitle(longTitle(), font, 400, &fits));
}
BENCHMARK(BM_TitleElide)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // No window is shown: the platform without a display will do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
