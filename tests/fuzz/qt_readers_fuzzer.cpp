// libFuzzer target of the readers the Qt layer runs on what a document or
// another program hands it: media bytes turned into pictures, the
// multiple-choice definition and the action script the editors read, the
// message a later start sends, and the compressed block of a .vuv file with
// the scan of its XML. The first byte picks the reader (and for an action
// script its type), the rest is its input. Whatever the bytes, a reader refuses them or gives what it writes
// back the same way. Seed it with a copy of tests/data/fuzz/qt_readers/.
#include "app/document_file_io.h"
#include "ui_base/action_parameters.h"
#include "ui_base/media_decoder.h"
#include "ui_base/message_names.h"
#include "ui_base/qcm_definition.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <stdint.h>
#include <stdlib.h>

namespace {

void picture(const QByteArray &bytes) {
    const QImage image = MediaDecoder::decode(bytes);
    if (!image.isNull() && qint64(image.width()) * image.height() > MediaDecoder::MAX_PIXELS) abort();
}

void multiple_choice(const QString &text) {
    const QString once = QcmDefinition(text).toString();
    if (QcmDefinition(once).toString() != once) abort();
}

void action_script(int type, const QString &text) {
    const ActionSet set(type, text);
    const QString once = set.toString();
    const ActionSet again(type, once);
    if (!again.unreadText().isEmpty() || again.toString() != once) abort();
}

// Seeds name the folders made at the start, /tmp/qt_readers_fuzz/a;b and c.
void message(const QString &text) {
    const QStringList names = messageFileNames(text);
    for (const QString &name : names)
        if (name.isEmpty()) abort();
}

// A block inflates within its claimed length or is refused; the XML it gives
// is scanned, and compressed again inflates back to itself.
void vuv_block(const QByteArray &bytes) {
    QByteArray xml;
    if (!inflateDocumentXml(bytes, &xml)) {
        if (!xml.isEmpty()) abort();
        return;
    }
    const VuvFacts facts = inspectVuvXml(xml, true);
    if (!facts.wellFormed && (facts.versionCount != 0 || !facts.copyText.isEmpty())) abort();
    if (!vuvContentReason(xml, facts)) abort();
    QByteArray again;
    if (!inflateDocumentXml(compressDocumentXml(xml), &again) || again != xml) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication application(*argc, *argv);
    // A few names with and without ";" for the message reader to find.
    const QString folder = QDir::tempPath() + QStringLiteral("/qt_readers_fuzz");
    QDir().mkpath(folder + QStringLiteral("/a;b"));
    QDir().mkpath(folder + QStringLiteral("/c"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 8) {
    case 0: picture(bytes); break;
    case 1: multiple_choice(text); break;
    case 2: action_script(1 << (data[0] / 8 % 6), text); break;
    case 3: message(text); break;
    default: vuv_block(bytes); break;
    }
    return 0;
}
