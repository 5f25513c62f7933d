// The text document the page view lays HTML out in. Texts come from
// documents and their responses and are interpreted as markup; an <img> or
// style sheet they name is read only from the built-in resources, never from
// a file, which could be endless (/dev/zero) or block the paint (a FIFO).
#pragma once

#include <QTextDocument>

class HtmlTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;
    // Whether a named resource may be loaded: ":/..." and "qrc:/..." only.
    static bool isLoadable(const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
