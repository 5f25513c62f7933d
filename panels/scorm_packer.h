// Writes the open document as a SCORM 2004 package: one ZIP file holding the
// package templates (manifest, metadata, launch pages, schemas) with the
// document's properties filled in, the document as a .rida file and a
// picture of the current page. The ZIP is written through minizip and
// replaces a file whole or not at all (ui_base/whole_file.h), so a failed or
// cancelled export leaves no file and an existing one untouched.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class ViewDocument;

// One file of the package: its name and bytes as they go into the ZIP.
struct ScormEntry {
    QString name;
    QByteArray data;
};

class ScormPacker : public QObject {
    Q_OBJECT
public:
    // The parent is the document's main window (dialogs and the page picture).
    ScormPacker(ViewDocument *document, QObject *parent);

    // Every entry in package order: the templates by name ignoring case (the
    // three with placeholders filled), the document, then preview.png; none
    // when the document cannot be written or the picture is null or cannot
    // be encoded.
    QList<ScormEntry> packageEntries(const QImage &preview) const;
    // A template with its placeholders filled for a document entry named
    // fileName: texts XML-escaped, the file name percent-encoded as a URL
    // and then escaped. Bytes that are not valid UTF-8 are kept.
    QByteArray fillTemplate(const QByteArray &text, const QString &fileName, const QString &identifier) const;
    // The entries as a ZIP file at path: true when the whole file was written
    // and committed; otherwise no file is left and an existing one is kept.
    static bool writePackage(const QString &path, const QList<ScormEntry> &entries);
    // The name of the document's entry: its name with ".rida", "untitled.rida"
    // when it has none, made safe by windowsSafeName.
    QString documentEntryName() const;
    // stem + extension as a file name Windows accepts: characters it refuses
    // (control characters, < > : " / \ | ? *) become "_", a device name
    // (CON, NUL, COM1 ...) before the first dot gets "_" after it, a trailing
    // dot or space becomes "_", and the stem is cut to keep the name within
    // 255 bytes of UTF-8. A name that is safe already stays as it is.
    static QString windowsSafeName(const QString &stem, const QString &extension);
    // An identifier no other package shares: an XML name (NCName).
    static QString freshIdentifier();

public Q_SLOTS:
    // Asks for the target (".zip" is added to a name without it) and writes
    // the package: false when cancelled, when replacing the completed name is
    // refused, and after a box naming the path when the file could not be written.
    bool savePackage();

private:
    QImage pagePicture() const;

    ViewDocument *document;
    QString title, description, keywords;
};
