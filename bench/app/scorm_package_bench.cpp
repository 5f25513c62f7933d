// Packaging a 10 MB document as SCORM: the templates filled, the document's
// XML written and everything deflated at level 9 into a ZIP file, against
// level-9 deflate of the document's bytes alone, the floor of any packager.
// Goal: within 1.5 times that floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <zlib.h>

#include "app/document.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/base/core_memory.h"
#include "panels/scorm_packer.h"

namespace {

const int DOCUMENT_BYTES = 10 * 1000 * 1000;

// A document of about 10 MB: one background medium of text-like bytes
// (words and numbers, compressing about as a figure does), base64 in the XML.
Document *makeDocument() {
    static Document *document = nullptr;
    if (document) return document;
    document = new Document(0, nullptr);
    QByteArray bytes;
    quint32 state = 7;
    const char *const words[] = {"point ", "segment ", "circle ", "angle ", "polygon ", "slider "};
    while (bytes.size() < DOCUMENT_BYTES * 3 / 4) {
        state = state * 1664525u + 1013904223u;
        bytes += words[(state >> 24) % 6];
        bytes += QByteArray::number(int(state >> 12) % 100000);
        bytes += ' ';
    }
    char key[MEDIA_KEY_MAX_LENGTH + 1];
    add_media(document->coreDocument(), MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, nullptr, bytes.size(),
              bytes.constData(), key);
    return document;
}

QByteArray documentXml() {
    int length = 0;
    char *xml = nullptr;
    save_document_xml(makeDocument()->coreDocument(), &length, &xml, 0, 0, 0);
    QByteArray copy(xml, length);
    release_core_text(xml);
    return copy;
}

void BM_PackageTenMegabyteDocument(benchmark::State &state) {
    Document *document = makeDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    QImage preview(794, 560, QImage::Format_RGB32);
    preview.fill(Qt::white);
    ScormPacker packer(document, nullptr);
    for (auto _ : state) {
        if (!ScormPacker::writePackage(path, packer.packageEntries(preview))) state.SkipWithError("not written");
    }
    state.counters["document_bytes"] = double(documentXml().size());
}
BENCHMARK(BM_PackageTenMegabyteDocument)->Unit(benchmark::kMillisecond);

void BM_Deflate9OfTheDocumentBytes(benchmark::State &state) {
    const QByteArray xml = documentXml();
    QByteArray out(int(compressBound(uLong(xml.size()))), '\0');
    for (auto _ : state) {
        z_stream stream = {};
        deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(xml.constData()));
        stream.avail_in = uInt(xml.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        deflateEnd(&stream);
        benchmark::DoNotOptimize(stream.total_out);
    }
}
BENCHMARK(BM_Deflate9OfTheDocumentBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
