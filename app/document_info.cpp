// The document's title, description and keywords: UTF-8 in the core.
#include "app/document.h"

#include "core/document/document_settings.h"

// Each text the core leaves null reads as empty, and when the core does not report success all
// three texts stay empty.
DocumentInfo Document::properties() {
    DocumentInfo info;
    DocumentProperties texts = {};
    if (get_document_properties(core, &texts) != 1) return info;
    info.title = QString::fromUtf8(texts.title ? texts.title : "");
    info.description = QString::fromUtf8(texts.description ? texts.description : "");
    info.keywords = QString::fromUtf8(texts.keywords ? texts.keywords : "");
    return info;
}

bool Document::setProperties(const DocumentInfo &info) {
    const QByteArray title = info.title.toUtf8();
    const QByteArray description = info.description.toUtf8();
    const QByteArray keywords = info.keywords.toUtf8();
    // An empty text is passed as null; the other pointers point into the byte arrays above, which
    // stay alive until the core call returns.
    const DocumentProperties texts = {title.isEmpty() ? nullptr : title.constData(),
                                      description.isEmpty() ? nullptr : description.constData(),
                                      keywords.isEmpty() ? nullptr : keywords.constData()};
    if (set_document_properties(core, &texts) == 0) return false;
    // The name-change signal goes out only after a store the core did not reject with 0; a
    // rejected store returns false and emits nothing.
    Q_EMIT documentNameChanged();
    return true;
}
