// One run of the Qt layer's readers over arbitrary bytes: the first byte
// picks the reader (and for an action script its type), the rest is its
// input. The libFuzzer target and the corpus test call it once per input.
#pragma once

#include "app/document_file_io.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "ui_base/action_parameters.h"
#include "ui_base/media_decoder.h"
#include "ui_base/message_names.h"
#include "ui_base/qcm_definition.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stddef.h>
#include <stdint.h>

// Pictures never pass the decoder's pixel limit.
inline bool fuzzPictureOnce(const QByteArray &bytes) {
    const QImage image = MediaDecoder::decode(bytes);
    return image.isNull() || qint64(image.width()) * image.height() <= MediaDecoder::MAX_PIXELS;
}

// What a definition gives writes the same once read again.
inline bool fuzzMultipleChoiceOnce(const QString &text) {
    const QString once = QcmDefinition(text).toString();
    return QcmDefinition(once).toString() == once;
}

// What a script gives reads back whole and writes the same.
inline bool fuzzActionScriptOnce(int type, const QString &text) {
    const ActionSet set(type, text);
    const QString once = set.toString();
    const ActionSet again(type, once);
    return again.unreadText().isEmpty() && again.toString() == once;
}

// Seeds name folders made beforehand: /tmp/qt_readers_fuzz/a;b and c.
inline bool fuzzMessageOnce(const QString &text) {
    for (const QString &name : messageFileNames(text))
        if (name.isEmpty()) return false;
    return true;
}

// A block inflates within its claimed length or is refused; the XML it gives
// is scanned, and compressed again inflates back to itself. The author's copy
// it holds is rebuilt into a document text, which loads or is refused, as
// when a pupil's file is reset.
inline bool fuzzVuvBlockOnce(const QByteArray &bytes) {
    QByteArray xml;
    if (!inflateDocumentXml(bytes, &xml)) return xml.isEmpty();
    const VuvFacts facts = inspectVuvXml(xml, true);
    if (!facts.wellFormed && (facts.versionCount != 0 || !facts.copyText.isEmpty())) return false;
    if (!vuvContentReason(xml, facts)) return false;
    if (facts.copyCount == 1 && !facts.copyText.isEmpty()) {
        int length = 0;
        char *rebuilt = nullptr;
        if (rebuild_document_from_copy(facts.copyText.constData(), &length, &rebuilt) && rebuilt) {
            CoreDocument *document = create_document();
            if (document) load_document_xml(document, length, rebuilt);
            free_document(document);
        }
        core_free(rebuilt);
    }
    QByteArray again;
    return inflateDocumentXml(compressDocumentXml(xml), &again) && again == xml;
}

// False names a broken promise.
inline bool fuzzQtReadersOnce(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return true;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 8) {
    case 0: return fuzzPictureOnce(bytes);
    case 1: return fuzzMultipleChoiceOnce(text);
    case 2: return fuzzActionScriptOnce(1 << (data[0] / 8 % 6), text);
    case 3: return fuzzMessageOnce(text);
    default: return fuzzVuvBlockOnce(bytes);
    }
}
