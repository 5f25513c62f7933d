// The SCORM package writer (see scorm_packer.h).
#include "panels/scorm_packer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <zip.h>

#include "panels/panel_host.h"
#include "ui_base/document_prompts.h"
#include "ui_base/whole_file.h"
#include "core/document/document_xml_writer.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/model/text_editing.h"
#include "view/graphic_view.h"
#include "view/view_document.h"

namespace {

const char TEMPLATE_FOLDER[] = ":/resources/scorm";
// Templates whose placeholders are filled; the others are copied byte for byte.
const char *const FILLED_TEMPLATES[] = {"imsmanifest.xml", "course.html", "courseMetadata.xml"};
// The page picture's size, as the launch page shows it.
const int PREVIEW_WIDTH = 794;
const int PREVIEW_HEIGHT = 560;
// ZIP fields: version 2.0 made the entries; 0x20 is the archive attribute.
const int ZIP_VERSION_MADE_BY = 20;
// The host byte of "version made by" for entries with UTF-8 names: NTFS keeps
// the MS-DOS attributes, and unzipping tools that read the names of FAT-made
// entries in the DOS code page, the UTF-8 flag notwithstanding, take these
// names as UTF-8.
const int ZIP_HOST_NTFS = 11;
const unsigned long ZIP_EXTERNAL_ATTRIBUTES = 0x20;
const int ZIP_UTF8_NAME_FLAG = 1 << 11;
const int DEFLATE_LEVEL = 9;

// Whether XML 1.0 allows the character at i (a surrogate only as a pair).
bool isXmlCharacter(const QString &text, int i) {
    const ushort c = text.at(i).unicode();
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (QChar::isHighSurrogate(c)) return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c)) return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}

QString xmlEscaped(const QString &text) {
    // Characters XML refuses (a control character a paste brought in) are
    // left out, as the document file leaves them out.
    QString escaped;
    escaped.reserve(text.size());
    for (int i = 0; i < text.size(); ++i)
        if (isXmlCharacter(text, i)) escaped += text.at(i);
    escaped.replace(QLatin1String("&"), QLatin1String("&amp;"));
    escaped.replace(QLatin1String("<"), QLatin1String("&lt;"));
    escaped.replace(QLatin1String(">"), QLatin1String("&gt;"));
    escaped.replace(QLatin1String("\""), QLatin1String("&quot;"));
    return escaped;
}

// A box's text with the path in it: at "%1", or after the text.
QString withPath(const QString &text, const QString &path) {
    const QString shown = QDir::toNativeSeparators(path);
    return text.contains(QLatin1String("%1")) ? text.arg(shown) : text + QLatin1Char(' ') + shown;
}

bool isFilledTemplate(const QString &name) {
    for (const char *filled : FILLED_TEMPLATES)
        if (name == QLatin1String(filled)) return true;
    return false;
}

bool isAscii(const QByteArray &bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 127) return false;
    return true;
}

// minizip's file functions over the file device given as `opaque`.
voidpf openDevice(voidpf opaque, const void *, int) { return opaque; }
uLong readDevice(voidpf, voidpf stream, void *buffer, uLong size) {
    return uLong(static_cast<QIODevice *>(stream)->read(static_cast<char *>(buffer), qint64(size)));
}
uLong writeDevice(voidpf, voidpf stream, const void *buffer, uLong size) {
    const qint64 written = static_cast<QIODevice *>(stream)->write(static_cast<const char *>(buffer), qint64(size));
    return written < 0 ? 0 : uLong(written);
}
ZPOS64_T tellDevice(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QIODevice *>(stream)->pos()); }
long seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    QIODevice *device = static_cast<QIODevice *>(stream);
    qint64 position = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) position += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END) position += device->size();
    return device->seek(position) ? 0 : -1;
}
int closeDevice(voidpf, voidpf) { return 0; }
int deviceError(voidpf, voidpf stream) {
    QFileDevice *file = qobject_cast<QFileDevice *>(static_cast<QIODevice *>(stream));
    return file && file->error() != QFileDevice::NoError ? 1 : 0;
}

bool writeZipEntry(zipFile zip, const ScormEntry &entry) {
    const QByteArray name = entry.name.toUtf8();
    zip_fileinfo info = {};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    info.external_fa = ZIP_EXTERNAL_ATTRIBUTES;
    // Names beyond ASCII are UTF-8, which flag bit 11 tells unzipping tools.
    const bool ascii = isAscii(name);
    const int flags = ascii ? 0 : ZIP_UTF8_NAME_FLAG;
    const uLong madeBy = ascii ? ZIP_VERSION_MADE_BY : (ZIP_HOST_NTFS << 8) | ZIP_VERSION_MADE_BY;
    if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                DEFLATE_LEVEL, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                madeBy, flags, 0) != ZIP_OK)
        return false;
    const bool written = entry.data.isEmpty() ||
                         zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

ScormPacker::ScormPacker(ViewDocument *document, QObject *parent) : QObject(parent), document(document) {
    if (!document) return;
    const DocumentInfo info = document->properties();
    title = info.title;
    description = info.description;
    keywords = info.keywords;
}

QString ScormPacker::documentEntryName() const {
    const QString name = document ? document->documentName() : QString();
    return windowsSafeName(name.isEmpty() ? QStringLiteral("untitled") : name, QStringLiteral(".rida"));
}

QString ScormPacker::windowsSafeName(const QString &stem, const QString &extension) {
    // A learning-management system on Windows unpacks the package into
    // files: a name Windows refuses stops the whole package. A slash or a
    // backslash would also read as a folder (or a way out of the package's).
    QString safe;
    safe.reserve(stem.size());
    for (int i = 0; i < stem.size(); ++i) {
        const QChar c = stem.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate();
        if (pair) {
            safe += c;
            safe += stem.at(++i);
        } else if (c.unicode() < 0x20 || c.isSurrogate() || QStringLiteral("<>:\"/\\|?*").contains(c)) {
            safe += QLatin1Char('_');
        } else {
            safe += c;
        }
    }
    // Windows keeps the device names whatever follows the first dot, and
    // reads "con .rida" as "con".
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|"
                                                          "LPT[0-9\u00B9\u00B2\u00B3]) *(\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = device.match(safe);
    if (match.hasMatch()) safe.insert(match.capturedEnd(1), QLatin1Char('_'));
    // A name is at most 255 bytes where the package is unpacked (UTF-8 on
    // most systems, 255 UTF-16 units on Windows): the stem gives way.
    const int room = 255 - extension.toUtf8().size();
    while (safe.toUtf8().size() > room) safe.chop(safe.size() > 1 && safe.at(safe.size() - 1).isLowSurrogate() ? 2 : 1);
    // Windows drops a name's trailing dots and spaces.
    QString name = safe + extension;
    for (int i = name.size() - 1; i >= 0 && (name.at(i) == QLatin1Char('.') || name.at(i) == QLatin1Char(' ')); --i)
        name[i] = QLatin1Char('_');
    return name;
}

QString ScormPacker::freshIdentifier() {
    // A name may not start with a digit: the letter makes the UUID an NCName.
    return QStringLiteral("M") + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QByteArray ScormPacker::fillTemplate(const QByteArray &text, const QString &fileName,
                                     const QString &identifier) const {
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0) return text;
    // A file name is a relative URL in href, data and src: characters that
    // end or change a URL path ("#", "?", "%", a space ...) are encoded, and
    // so is ":", which in a first segment would make the name a scheme.
    const QByteArray url = QUrl::toPercentEncoding(fileName, "!$&'()*+,;=@");
    // One pass over the template: a title that reads "%%KEYWORDS%%" is the
    // author's text, not a placeholder for the next replacement.
    static const QRegularExpression placeholder(
        QStringLiteral("%%(IDENTIFIER|FILE|TITLE|DESCRIPTION|KEYWORDS)%%"));
    QString filled;
    int from = 0;
    for (auto it = placeholder.globalMatch(decoded); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        filled += decoded.midRef(from, match.capturedStart() - from);
        const QStringRef key = match.capturedRef(1);
        if (key == QLatin1String("IDENTIFIER")) filled += identifier;
        else if (key == QLatin1String("FILE")) filled += xmlEscaped(QString::fromLatin1(url));
        else if (key == QLatin1String("TITLE")) filled += xmlEscaped(title);
        else if (key == QLatin1String("DESCRIPTION")) filled += xmlEscaped(description);
        else filled += xmlEscaped(keywords);
        from = match.capturedEnd();
    }
    filled += decoded.midRef(from);
    return filled.toUtf8();
}

QList<ScormEntry> ScormPacker::packageEntries(const QImage &preview) const {
    QList<ScormEntry> entries;
    const QString documentName = documentEntryName();
    const QString identifier = freshIdentifier();
    const QDir folder{QString::fromLatin1(TEMPLATE_FOLDER)};
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        entries << ScormEntry{info.fileName(),
                              isFilledTemplate(info.fileName()) ? fillTemplate(bytes, documentName, identifier) : bytes};
    }
    int length = 0;
    char *xml = nullptr;
    // A published copy, as a published document: without the images and
    // models the author added but placed on no page.
    if (document) {
        const bool written = save_document_xml(document->coreDocument(), &length, &xml, 0, 0, 1) == 1 && xml;
        if (written) entries << ScormEntry{documentName, QByteArray(xml, length)};
        release_core_text(xml);
        // Without the document the package would name a file it lacks.
        if (!written) return {};
    }
    // A page the view could not draw gives no picture: an empty preview.png
    // would be a broken image on the launch page of a package taken as whole.
    QByteArray png;
    QBuffer buffer(&png);
    if (preview.isNull() || !buffer.open(QIODevice::WriteOnly) || !preview.save(&buffer, "PNG") || png.isEmpty())
        return {};
    entries << ScormEntry{QStringLiteral("preview.png"), png};
    return entries;
}

bool ScormPacker::writePackage(const QString &path, const QList<ScormEntry> &entries) {
    return replaceFileWhole(path, [&entries](QFileDevice &file) {
        zlib_filefunc64_def functions = {};
        functions.zopen64_file = openDevice;
        functions.zread_file = readDevice;
        functions.zwrite_file = writeDevice;
        functions.ztell64_file = tellDevice;
        functions.zseek64_file = seekDevice;
        functions.zclose_file = closeDevice;
        functions.zerror_file = deviceError;
        functions.opaque = &file;
        zipFile zip = zipOpen2_64(&file, APPEND_STATUS_CREATE, nullptr, &functions);
        if (!zip) return false;
        bool whole = true;
        for (const ScormEntry &entry : entries)
            if (!(whole = writeZipEntry(zip, entry))) break;
        return zipClose(zip, nullptr) == ZIP_OK && whole;
    });
}

QImage ScormPacker::pagePicture() const {
    if (PanelHost *window = dynamic_cast<PanelHost *>(parent()))
        if (GraphicView *view = window->pageView()) return view->renderToPixmap(PREVIEW_WIDTH, PREVIEW_HEIGHT).toImage();
    // Without a page view the picture is a blank page.
    QImage blank(PREVIEW_WIDTH, PREVIEW_HEIGHT, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

bool ScormPacker::savePackage() {
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    QString path = DocumentPrompts::saveFileName(parentWidget, QStringLiteral("file_scorm_export_title"),
                                                 QStringLiteral("."), QStringLiteral("SCORM Zipped File (*.zip)"));
    if (path.isEmpty()) return false;
    // A package is uploaded as a .zip: a name typed without it gets it.
    const QString zip = QStringLiteral(".zip");
    path = DocumentPrompts::completedName(parentWidget, path, zip, {zip});
    if (path.isEmpty()) return false;
    // A token gliding back from a refused drop is pictured and packaged
    // where it comes to rest: the properties dialog before the export stops
    // the clock.
    if (document) {
        finish_returning_tokens(document->coreDocument());
        // A text being typed in place is shown by its editor, not drawn with
        // the page: the typing ends first, as for printing, so that the
        // picture shows the text the packaged document holds.
        if (is_text_editing(get_document_figure(document->coreDocument()))) document->resetTool();
    }
    const QList<ScormEntry> entries = packageEntries(pagePicture());
    if (!entries.isEmpty() && writePackage(path, entries)) return true;
    DocumentPrompts::ask(parentWidget, QMessageBox::Critical, withPath(tr("scorm_export_error"), path), QMessageBox::Ok,
                         QMessageBox::Ok);
    return false;
}
