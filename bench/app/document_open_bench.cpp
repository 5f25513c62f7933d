// Opening a .vuv file of 10,000 objects: the host's checks (reading, bounded
// inflating, the version check) and the core's read, against expat alone
// parsing the same XML, the floor of any reader.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <expat.h>

#include "app/document_file_io.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/base/object_record.h"

namespace {

const int OBJECT_COUNT = 10000;

// A real document: 5,000 free points and 5,000 segments between them, written
// by the core's writer.
QByteArray makeDocumentXml() {
    CoreDocument *document = create_document();
    ObjectList *list = document->figure->objects;
    FigureObject *previous = create_free_point(list, 0, 0);
    // Each new point is joined by a segment to the one before it, so the points form one chain on
    // a grid 100 points wide at 0.25 spacing: i=250 lies at (12.5, 0.5).
    for (int i = 1; i < OBJECT_COUNT / 2; ++i) {
        FigureObject *point = create_free_point(list, (i % 100) * 0.25, (i / 100) * 0.25);
        create_segment(list, previous, point);
        previous = point;
    }
    int length = 0;
    char *text = nullptr;
    save_document_xml(document, &length, &text, 0, 1, 0);
    // The text may be null, hence the empty-string fallback; QByteArray copies the bytes, so the
    // core's buffer can be freed on the next line.
    const QByteArray xml(text ? text : "", length);
    core_free(text);
    free_document(document);
    return xml;
}

// Built on the first call to fixture(). It keeps the plain XML for the benchmarks that start from
// memory, and writes the compressed file for those that start from the disk. The destructor
// removes that file when the process ends.
struct Fixture {
    Fixture() {
        xml = makeDocumentXml();
        path = QDir::temp().filePath(QStringLiteral("document_open_bench.vuv"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(compressDocumentXml(xml));
    }
    ~Fixture() { QFile::remove(path); }
    QByteArray xml;
    QString path;
};

// Each benchmark calls this before its timing loop, so building the document and writing the file
// are never timed.
Fixture &fixture() {
    static Fixture f;
    return f;
}

// No handlers are set, so expat only checks the text, which gives the least time any reader of
// this XML can take.
void BM_ExpatParseAlone(benchmark::State &state) {
    const QByteArray &xml = fixture().xml;
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        const int ok = XML_Parse(parser, xml.constData(), xml.size(), 1);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(ok);
    }
    state.SetLabel(std::to_string(xml.size()) + " bytes of XML");
}

// Inflating and the version check, without the core's read; the time of BM_InflateOnly subtracted
// from this one gives the check's share.
void BM_OpenChecks(benchmark::State &state) {
    const QString &path = fixture().path;
    for (auto _ : state) {
        QByteArray xml;
        const char *error = readDocumentBytes(path, &xml);
        const VuvFacts facts = inspectVuvXml(xml, false);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(facts.versionCount);
    }
}

void BM_InflateOnly(benchmark::State &state) {
    const QString &path = fixture().path;
    for (auto _ : state) {
        QByteArray xml;
        benchmark::DoNotOptimize(readDocumentBytes(path, &xml));
    }
}

// What opening costs before the Document swaps its core: the checks, then the
// core's read into a fresh document.
void BM_OpenWhole(benchmark::State &state) {
    const QString &path = fixture().path;
    for (auto _ : state) {
        QByteArray xml;
        readDocumentBytes(path, &xml);
        const VuvFacts facts = inspectVuvXml(xml, false);
        CoreDocument *fresh = create_document();
        // The && skips the core's read when the check does not find exactly one version, and read
        // is then 0, so the run is marked as failed.
        const int read = facts.versionCount == 1 && load_document_xml(fresh, xml.size(), xml.constData());
        free_document(fresh);
        if (!read) state.SkipWithError("the document was not read");
    }
}

// The read starts from the plain XML in memory, with no file or inflating, and each pass reads
// into a new empty document that is then freed.
void BM_CoreReadOnly(benchmark::State &state) {
    const QByteArray &xml = fixture().xml;
    for (auto _ : state) {
        CoreDocument *fresh = create_document();
        benchmark::DoNotOptimize(load_document_xml(fresh, xml.size(), xml.constData()));
        free_document(fresh);
    }
}

BENCHMARK(BM_ExpatParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWhole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
