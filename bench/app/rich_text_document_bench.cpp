// Rich text to text document and back, as the text editor converts a text
// when an edit begins and ends: a 40-character label with 4 runs (goal: each
// way within 0.2 ms) and long texts with a run every 10 characters (goal:
// 10,000 characters and 1,000 runs within 25 ms; 20,000 within 4 times that).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>

#include <string>

#include "bench/long_markup.h"
#include "core/objects/rich_text.h"
#include "view/rich_text_document.h"

namespace {

// The long markup with a record for each of its references.
RichText *makeText(int chars) {
    RichText *text = create_rich_text();
    parse_rich_text_markup(text, long_markup(chars, true).c_str());
    for (int slot = 1; slot <= chars / 100 + 1; ++slot)
        add_rich_text_value_run(text, slot, 0, 0, 0, 0, 2, 0, slot * 1.25);
    return text;
}

void BM_RichTextToDocument(benchmark::State &state) {
    RichText *text = makeText(int(state.range(0)));
    QTextDocument document;
    for (auto _ : state) richTextToDocument(&document, text, true);
    state.counters["runs"] = 0;
    for (const TextRun *run = text->runs; run; run = run->next) state.counters["runs"] += 1;
    free_rich_text(text);
}
BENCHMARK(BM_RichTextToDocument)->Arg(40)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The document is rebuilt outside the timing, so that each conversion lays
// it out afresh, as after an edit.
void BM_DocumentToRichText(benchmark::State &state) {
    RichText *text = makeText(int(state.range(0)));
    QTextDocument document;
    document.setTextWidth(400);
    RichText *back = create_rich_text();
    for (auto _ : state) {
        state.PauseTiming();
        richTextToDocument(&document, text, true);
        state.ResumeTiming();
        documentToRichText(&document, back);
    }
    free_rich_text(back);
    free_rich_text(text);
}
BENCHMARK(BM_DocumentToRichText)->Arg(40)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
