// The document file's hot paths: loading a document of 10,000 objects over 10
// pages with a few images, against expat's XML_Parse alone over the same
// bytes (goal: the load within 2x of the parse), and one undo point (begin
// and commit) at 10,000 objects (goal: 10 ms per capture, so that a click's
// two fit one 33 ms tick). The tag pass alone (structure, settings, media:
// base64 decoding and the digest of the images included) is measured apart
// from the figure text, and a save against a load of the same bytes.
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

const int OBJECT_COUNT = 10000;
const int PAGE_COUNT = 10;
const int IMAGE_COUNT = 3;
const int IMAGE_BYTES = 64 * 1024;

CoreDocument *BuildDocument() {
    CoreDocument *document = create_document();
    while (get_page_count(document) < PAGE_COUNT) add_page_after_current(document);
    for (int i = 0; i < OBJECT_COUNT; ++i) create_free_point(document->figure->objects, i % 100, i / 100);
    for (int image = 0; image < IMAGE_COUNT; ++image) {
        std::vector<unsigned char> bytes(IMAGE_BYTES);
        for (int i = 0; i < IMAGE_BYTES; ++i) bytes[i] = (unsigned char)(i * 31 + image * 7 + (i >> 8));
        add_media(document, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, "image.png", IMAGE_BYTES, bytes.data(), nullptr);
    }
    return document;
}

std::string DocumentText(CoreDocument *document, int *whole) {
    char *text = nullptr;
    int length = 0;
    *whole = save_document_xml(document, &length, &text, 0, 0, 0);
    if (!*whole) write_structure_snapshot(document, &length, &text);
    std::string out(text ? text : "", (size_t)length);
    release_block(text);
    return out;
}

void LoadDocument(benchmark::State &state) {
    CoreDocument *source = BuildDocument();
    int whole = 0;
    const std::string text = DocumentText(source, &whole);
    free_document(source);
    for (auto _ : state) {
        state.PauseTiming();
        CoreDocument *document = create_document();
        state.ResumeTiming();
        int loaded = whole ? load_document_xml(document, (int)text.size(), text.data())
                           : read_document_elements(document, (int)text.size(), text.data(), DOCUMENT_READ_STRUCTURE);
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        free_document(document);
        state.ResumeTiming();
    }
    state.counters["bytes"] = (double)text.size();
    state.counters["whole_document"] = whole;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(LoadDocument)->Unit(benchmark::kMillisecond);

// The same document written again (goal: a save at least as fast as a load),
// each save followed by a load of its text into a fresh document, timed apart,
// so that the ratio comes from the same run.
void SaveDocument(benchmark::State &state) {
    CoreDocument *source = BuildDocument();
    double save_seconds = 0, load_seconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        char *text = nullptr;
        int length = 0;
        int saved = save_document_xml(source, &length, &text, 0, 0, 0);
        save_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!saved) state.SkipWithError("the document cannot be written whole");
        CoreDocument *document = create_document();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(load_document_xml(document, length, text));
        load_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        free_document(document);
        release_block(text);
        bytes = (size_t)length;
        state.ResumeTiming();
    }
    free_document(source);
    state.counters["bytes"] = (double)bytes;
    state.counters["load_ms"] = benchmark::Counter(load_seconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["save_over_load"] = load_seconds > 0 ? save_seconds / load_seconds : 0;
}
BENCHMARK(SaveDocument)->Unit(benchmark::kMillisecond);

// The tag pass alone (structure, settings, media), without the figure text.
void TagPassAlone(benchmark::State &state) {
    CoreDocument *source = BuildDocument();
    int whole = 0;
    const std::string text = DocumentText(source, &whole);
    free_document(source);
    for (auto _ : state) {
        state.PauseTiming();
        CoreDocument *document = create_document();
        state.ResumeTiming();
        benchmark::DoNotOptimize(read_document_elements(document, (int)text.size(), text.data(), DOCUMENT_READ_FILE));
        state.PauseTiming();
        free_document(document);
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(TagPassAlone)->Unit(benchmark::kMillisecond);

void XmlParseAlone(benchmark::State &state) {
    CoreDocument *source = BuildDocument();
    int whole = 0;
    const std::string text = DocumentText(source, &whole);
    free_document(source);
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        benchmark::DoNotOptimize(XML_Parse(parser, text.data(), (int)text.size(), XML_TRUE));
        XML_ParserFree(parser);
    }
    state.counters["bytes"] = (double)text.size();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(XmlParseAlone)->Unit(benchmark::kMillisecond);

void UndoPoint(benchmark::State &state) {
    CoreDocument *document = BuildDocument();
    int captured = begin_undo_point(document, 0);
    commit_undo_point(document);
    if (!captured) {
        state.SkipWithError("the figure text cannot be written yet: no undo point is captured");
        free_document(document);
        return;
    }
    UndoContext context = {document, 0};
    UndoStep *step = capture_undo_step(document->undo_history, 0, &context);
    double bytes = 0;
    for (int channel = 0; step && channel < document->undo_history->channel_count; ++channel)
        bytes += step->snapshots[channel].size;
    free_undo_step(document->undo_history, step);
    for (auto _ : state) {
        begin_undo_point(document, 0);
        commit_undo_point(document);
    }
    state.counters["bytes_per_capture"] = bytes;
    free_document(document);
}
BENCHMARK(UndoPoint)->Unit(benchmark::kMillisecond);

// One capture of every undo channel at 10,000 objects (goal: 2 ms), the
// figure text written with the figure writer and its numbers.
void UndoCapture(benchmark::State &state) {
    CoreDocument *document = BuildDocument();
    UndoContext context = {document, 0};
    for (auto _ : state) {
        UndoStep *step = capture_undo_step(document->undo_history, 0, &context);
        if (!step) state.SkipWithError("no undo step captured");
        free_undo_step(document->undo_history, step);
    }
    free_document(document);
}
BENCHMARK(UndoCapture)->Unit(benchmark::kMillisecond);

// A file listing state.range(0) tiny distinct pictures, each under the key
// of its bytes or (range(1) = 1) under a key its bytes do not have: the load
// joins the entries by key and counts the renamed ones in n log n, not with
// a search of the list per entry (goal: growth near linear, a few hundred
// milliseconds at 50,000 pictures, about 5 MB).
std::string ManyPicturesText(int count, int renamed) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vuv_data>\n<cps_document version=\"1.0.0 (1)\" "
                       "platform=\"Windows\">\n<cps_medialist format=\"0.3\">\n";
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char key[40];
    for (int i = 0; i < count; ++i) {
        // Four letters of base64 are three bytes: the number itself.
        const unsigned n = (unsigned)i;
        const char value[5] = {DIGITS[(n >> 18) & 63], DIGITS[(n >> 12) & 63], DIGITS[(n >> 6) & 63],
                               DIGITS[n & 63], 0};
        snprintf(key, sizeof key, "%032x", renamed ? i + 1 : 0);
        text += "<image>";
        if (renamed) text += std::string("<md5>") + key + "</md5>";
        text += std::string("<value encoding=\"base64\">") + value + "</value></image>\n";
    }
    text += "</cps_medialist>\n</cps_document>\n</vuv_data>\n";
    return text;
}

void LoadPictures(benchmark::State &state, int renamed) {
    const std::string text = ManyPicturesText((int)state.range(0), renamed);
    for (auto _ : state) {
        state.PauseTiming();
        CoreDocument *document = create_document();
        state.ResumeTiming();
        if (!load_document_xml(document, (int)text.size(), text.data()))
            state.SkipWithError("the pictures do not load");
        state.PauseTiming();
        free_document(document);
        state.ResumeTiming();
    }
    state.counters["bytes"] = (double)text.size();
    state.SetComplexityN(state.range(0));
}
void LoadManyPictures(benchmark::State &state) { LoadPictures(state, 0); }
void LoadManyRenamedPictures(benchmark::State &state) { LoadPictures(state, 1); }
BENCHMARK(LoadManyPictures)->RangeMultiplier(2)->Range(6250, 50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(LoadManyRenamedPictures)
    ->RangeMultiplier(2)
    ->Range(6250, 50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
