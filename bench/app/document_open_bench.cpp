// Opening a .vuv file of 10,000 objects: the host's part (reading, bounded
// inflating and the version check) against expat alone parsing the same XML,
// the floor of any reader. The core's read of the document joins the host's
// part once the document reader is built.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <expat.h>

#include "app/document_file_io.h"

namespace {

const int OBJECT_COUNT = 10000;

// A document-shaped XML: the figure text of free points and segments in its
// character-data section, a page list and a base64 copy, as a creator writes.
QByteArray makeDocumentXml() {
    QByteArray figure;
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        if (i % 2 == 0)
            figure += "p" + QByteArray::number(i) + " = create_freepoint(" + QByteArray::number(i * 0.25, 'f', 2) +
                      ", " + QByteArray::number(i * 0.5, 'f', 2) + ");\nset_attributes(p" + QByteArray::number(i) +
                      ", 1, 0, 0, 0, 1, 2);\n";
        else
            figure += "s" + QByteArray::number(i) + " = create_segment(p" + QByteArray::number(i - 1) + ", p" +
                      QByteArray::number(i - 1) + ");\n";
    }
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vuv_data><cps_document version=\"1.0.0 (1)\">"
                     "<figure><![CDATA[" + figure + "]]></figure><pages>";
    for (int page = 1; page <= 3; ++page)
        xml += "<page name=\"Page " + QByteArray::number(page) + "\" layer=\"" + QByteArray::number(page) + "\"/>";
    xml += "</pages></cps_document><cps_document_copy different=\"false\">" + figure.left(200000).toBase64() +
           "</cps_document_copy></vuv_data>\n";
    return xml;
}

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

Fixture &fixture() {
    static Fixture f;
    return f;
}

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

BENCHMARK(BM_ExpatParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
