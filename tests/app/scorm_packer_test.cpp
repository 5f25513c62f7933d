// The SCORM package read back as a learning-management system reads it: the
// ZIP's own headers, offsets and CRCs, the manifest's identifiers and file
// references, the schemas of the package itself, the launch page, and what a
// failed or cancelled export leaves behind.
#include "panels/scorm_packer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application_services.h"
#include "app/document.h"
#include "app/main_window.h"
#include "tests/app/save_child.h"
#include "core/document/document_xml_writer.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/tool_table.h"
#include "core/base/tool_ids.h"
#include "core/model/behaviour_predicates.h"
#include "core/objects/media_payloads.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/model/figure.h"
#include "core/model/text_editing.h"
#include "core/graph/object_queries.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "tests/support/token_drop_scene.h"

namespace {

// A creator window on the screen, at the size the previews are taken at.
struct ShownWindow : MainWindow {
    // Shown at this size before any test draws the page view or asks for it.
    ShownWindow() : MainWindow(0, QString()) {
        resize(900, 700);
        show();
    }
};

// Reads two bytes at an offset as one little-endian value, the byte order of every ZIP header
// field; bytes 50 4B give 0x4B50. u32 joins two such halves, the low half first.
unsigned u16(const QByteArray &b, int at) { return uchar(b[at]) | uchar(b[at + 1]) << 8; }
quint32 u32(const QByteArray &b, int at) { return u16(b, at) | quint32(u16(b, at + 2)) << 16; }

// One entry's fields from its central directory header. data holds the inflated bytes read through
// the local header.
struct ZipEntry {
    QByteArray name;
    unsigned flags = 0, method = 0, versionNeeded = 0, versionMadeBy = 0;
    quint32 crc = 0, externalAttributes = 0, offset = 0;
    QByteArray data;   // inflated
};

// Negative window bits select raw deflate with no zlib wrapper, the form ZIP method 8 stores. The
// output buffer is exactly the size the headers declare. Any result other than a finished stream
// of exactly that many bytes returns the marker "<bad deflate>", which then fails the CRC check.
// Init failure returns an empty array.
QByteArray inflateRaw(const QByteArray &compressed, int size) {
    QByteArray out(size, '\0');
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return QByteArray();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(size);
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END && int(stream.total_out) == size ? out : QByteArray("<bad deflate>");
}

// Reads the archive from its end record and central directory, and checks
// each local header against its central one; failures are test failures.
std::vector<ZipEntry> readZip(const QByteArray &zip) {
    std::vector<ZipEntry> entries;
    // The end record has a fixed 22-byte length, so it starts 22 bytes from the end only when the
    // archive has no comment.
    const int end = zip.size() - 22;
    EXPECT_GE(end, 0);
    if (end < 0) return entries;
    EXPECT_EQ(0x06054b50u, u32(zip, end)) << "no end record, or an archive comment";
    // Offset 10 holds the total number of entries and offset 8 the number on this disk; they agree
    // only in an archive of one part.
    const unsigned count = u16(zip, end + 10);
    EXPECT_EQ(count, u16(zip, end + 8));
    const quint32 directorySize = u32(zip, end + 12), directoryOffset = u32(zip, end + 16);
    // The central directory has to end exactly where the end record starts.
    EXPECT_EQ(quint32(end), directoryOffset + directorySize);
    int at = int(directoryOffset);
    for (unsigned i = 0; i < count; ++i) {
        ZipEntry e;
        EXPECT_EQ(0x02014b50u, u32(zip, at));
        e.versionMadeBy = u16(zip, at + 4);
        e.versionNeeded = u16(zip, at + 6);
        e.flags = u16(zip, at + 8);
        e.method = u16(zip, at + 10);
        e.crc = u32(zip, at + 16);
        const quint32 compressed = u32(zip, at + 20), size = u32(zip, at + 24);
        const unsigned nameLength = u16(zip, at + 28);
        // The extra-field and comment lengths are both zero, so each central header is 46 fixed
        // bytes followed by the name alone.
        EXPECT_EQ(0u, u16(zip, at + 30) + u16(zip, at + 32)) << "no extra field, no comment";
        e.externalAttributes = u32(zip, at + 38);
        e.offset = u32(zip, at + 42);
        e.name = zip.mid(at + 46, int(nameLength));
        // Moves past the name, so at now points at the next central header.
        at += 46 + int(nameLength);
        const int local = int(e.offset);
        EXPECT_EQ(0x04034b50u, u32(zip, local)) << e.name.constData();
        EXPECT_EQ(e.versionNeeded, u16(zip, local + 4));
        EXPECT_EQ(e.flags, u16(zip, local + 6)) << "no data descriptor: the local header is whole";
        EXPECT_EQ(e.method, u16(zip, local + 8));
        // at - 46 - nameLength returns to the start of this central header; its time and date at
        // +12 must match the local header's at +10.
        EXPECT_EQ(u32(zip, at - 46 - int(nameLength) + 12), u32(zip, local + 10)) << "same time and date";
        EXPECT_EQ(e.crc, u32(zip, local + 14));
        EXPECT_EQ(compressed, u32(zip, local + 18));
        EXPECT_EQ(size, u32(zip, local + 22));
        EXPECT_EQ(nameLength, u16(zip, local + 26));
        EXPECT_EQ(0u, u16(zip, local + 28));
        EXPECT_EQ(e.name, zip.mid(local + 30, int(nameLength)));
        // The data starts right after the 30-byte local header and the name, because the local
        // extra-field length was checked to be 0.
        e.data = inflateRaw(zip.mid(local + 30 + int(nameLength), int(compressed)), int(size));
        // The CRC over the inflated bytes must equal the stored one, which also catches the "<bad
        // deflate>" marker.
        EXPECT_EQ(e.crc, quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size()))))
            << e.name.constData();
        entries.push_back(e);
    }
    // After the last entry, the walk must land exactly at the end of the directory: nothing extra
    // and nothing short.
    EXPECT_EQ(quint32(at), directoryOffset + directorySize);
    return entries;
}

// A file that cannot be opened gives an empty array, which never equals an expected content.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the packer's questions: the target path and any box.
struct Prompts {
    QString target;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // The hooks capture this, so a Prompts must outlive every packer call it answers. An empty
    // target stands for a cancelled save dialog. Every box's text is recorded in boxes and
    // answered with answer.
    Prompts() {
        DocumentPrompts::saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            return target;
        };
        DocumentPrompts::ask = [this](QWidget *, QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) {
            boxes << text;
            return answer;
        };
    }
    // Restores the default prompts, so the next test, or the next Prompts in a loop, starts from
    // the real dialogs.
    ~Prompts() { DocumentPrompts::restoreDefaults(); }
};

// The 26 template entries, in the order the package must list them, ahead of the document and the
// preview. imsmanifest.xml, course.html and courseMetadata.xml are filled in; the other 23 are
// copied byte for byte.
const char *const kTemplates[] = {"adlcp_v1p3.xsd", "adlnav_v1p3.xsd", "adlseq_v1p3.xsd", "bdlcp_rootv1p2.xsd",
                                  "course.html", "courseMetadata.xml", "datatypes.dtd", "imscp_v1p1.xsd",
                                  "imsmanifest.xml", "imsss_v1p0.xsd", "imsss_v1p0auxresource.xsd",
                                  "imsss_v1p0control.xsd", "imsss_v1p0delivery.xsd", "imsss_v1p0limit.xsd",
                                  "imsss_v1p0objective.xsd", "imsss_v1p0random.xsd", "imsss_v1p0rollup.xsd",
                                  "imsss_v1p0seqrule.xsd", "imsss_v1p0util.xsd", "index.html", "lom.xsd",
                                  "lomCustom.xsd", "lomLoose.xsd", "lomStrict.xsd", "xml.xsd", "XMLSchema.dtd"};

// The package of a document saved under name, extracted into folder.
struct Package {
    // In archive order, as readZip walked the central directory.
    std::vector<ZipEntry> entries;
    // Keyed by entry name for lookup; the map is sorted, so its order is not the archive's.
    std::map<QString, QByteArray> files;
};

// Saves through the packer with the target given by a local Prompts. The save must succeed with no
// box at all. The archive on disk is then read back and checked. The Prompts goes out of scope on
// return, which restores the default dialogs.
Package exportPackage(Document &document, const QString &zipPath, QObject *window = nullptr) {
    Prompts prompts;
    prompts.target = zipPath;
    ScormPacker packer(&document, window);
    EXPECT_TRUE(packer.savePackage());
    EXPECT_TRUE(prompts.boxes.isEmpty());
    Package package;
    package.entries = readZip(fileBytes(zipPath));
    for (const ZipEntry &e : package.entries) package.files[QString::fromUtf8(e.name)] = e.data;
    return package;
}

// Writes every entry flat into folder, which works because entry names hold no slashes.
void extract(const Package &package, const QString &folder) {
    for (const auto &file : package.files) {
        QFile out(QDir(folder).filePath(file.first));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
}

// Returns each quoted value of attribute="..." in the order it appears, still XML-escaped as
// written.
QStringList attributeValues(const QString &text, const char *attribute) {
    QStringList values;
    QRegularExpression pattern(QString::fromLatin1("%1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) values << it.next().captured(1);
    return values;
}

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time into "<".
QString unescapeXml(QString text) {
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// stdout and stderr are merged into output. A run that takes longer than 60 s returns -1 and
// leaves output untouched, as does a crash.
int runTool(const QString &program, const QStringList &arguments, const QString &folder, QByteArray *output) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return -1;
    if (output) *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The caller owns the returned document. Setting the file name after writing gives the package's
// document entry its name, derived from path.
Document *savedDocument(const QString &path, const DocumentInfo &info) {
    Document *document = new Document(0, nullptr);
    document->setProperties(info);
    document->writeFile(&path, nullptr);
    document->setFileName(path);
    return document;
}

// An object built on the figure, put on the page's layer and evaluated as
// the tools would leave it.
FigureObject *placeOnActiveLayer(Figure *figure, FigureObject *object) {
    // get_active_layer fills layer with the active layer's index. The draw order is invalidated
    // before evaluation so the new object is drawn.
    int layer = 0;
    get_active_layer(figure, &layer);
    init_object_runtime(object, figure);
    add_object_layer(object, layer);
    invalidate_layer_draw_order(figure);
    evaluate_object(object);
    return object;
}

}  // namespace

// 28 entries are expected: the 26 templates in order, the document as entry 26 and the preview as
// entry 27.
TEST(ScormPacker, APackageHoldsTheTemplatesTheDocumentAndThePreviewInOrder) {
    QTemporaryDir dir;
    std::unique_ptr<Document> document(
        savedDocument(dir.filePath(QStringLiteral("lesson.rida")), {QStringLiteral("Angles"), QString(), QString()}));
    const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")));
    QByteArray names;
    for (const ZipEntry &e : package.entries) names += e.name + ' ';
    ASSERT_EQ(28u, package.entries.size()) << names.constData();
    for (int i = 0; i < 26; ++i) EXPECT_EQ(QByteArray(kTemplates[i]), package.entries[size_t(i)].name) << i;
    EXPECT_EQ(QByteArray("lesson.rida"), package.entries[26].name);
    EXPECT_EQ(QByteArray("preview.png"), package.entries[27].name);
    for (const ZipEntry &e : package.entries) {
        SCOPED_TRACE(e.name.constData());
        EXPECT_EQ(8u, e.method);
        EXPECT_EQ(20u, e.versionNeeded);
        // The low byte of "version made by" is the specification version; its high byte, the host
        // system, is checked where names are non-ASCII.
        EXPECT_EQ(20u, e.versionMadeBy & 0xFF);
        EXPECT_EQ(2u, e.flags) << "level 9 sets bit 1; ASCII names leave bit 11 clear";
        EXPECT_EQ(0x20u, e.externalAttributes);
    }
    // The 23 plain templates are copied byte for byte.
    for (const char *name : kTemplates) {
        // Skips the three templates that are filled in; they cannot match their resource files.
        const QString file = QString::fromLatin1(name);
        if (file == QLatin1String("imsmanifest.xml") || file == QLatin1String("course.html") ||
            file == QLatin1String("courseMetadata.xml"))
            continue;
        EXPECT_EQ(fileBytes(QStringLiteral(":/resources/scorm/") + file), package.files.at(file)) << name;
    }
    // An empty description leaves an empty LOM string.
    EXPECT_TRUE(package.files.at(QStringLiteral("courseMetadata.xml"))
                    .contains("<description>\n      <string language=\"en-US\"></string>"));

    // The document entry reopens to the same XML.
    const QString reopenedPath = dir.filePath(QStringLiteral("reopened.rida"));
    // The document entry is written to disk, reopened and written again by the core. Equal XML
    // shows that the entry is exactly what the core writes for that content.
    QFile reopenedFile(reopenedPath);
    ASSERT_TRUE(reopenedFile.open(QIODevice::WriteOnly));
    reopenedFile.write(package.files.at(QStringLiteral("lesson.rida")));
    reopenedFile.close();
    Document reopened(0, nullptr);
    ASSERT_TRUE(reopened.loadFile(reopenedPath, 0));
    int length = 0;
    char *xml = nullptr;
    // save_document_xml returns 1 on success and hands back a buffer that release_core_text frees.
    ASSERT_EQ(1, save_document_xml(reopened.coreDocument(), &length, &xml, 0, 0, 0));
    EXPECT_EQ(package.files.at(QStringLiteral("lesson.rida")), QByteArray(xml, length));
    release_core_text(xml);

    // A standard tool unzips it whole.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QByteArray output;
        EXPECT_EQ(0, runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), dir.filePath(QStringLiteral("p.zip"))},
                             dir.path(), &output))
            << output.constData();
    }
}

// Names and texts that break URLs and XML unless encoded and escaped.
TEST(ScormPacker, NamesAndTextsAreEncodedEscapedAndResolve) {
    // Each case pairs a document name with the entry name it becomes and the href the manifest
    // writes. Quotes, "?" and ":" become "_". Other characters are kept in the entry and
    // percent-encoded in the href, as "50% [off]" becomes "50%25%20%5Boff%5D". "&" stays unencoded
    // and is only XML-escaped. flags adds 0x800, the UTF-8 name bit, only for non-ASCII names such
    // as "élève", whose é becomes %C3%A9.
    struct Case {
        QString name;
        QString entry;   // the document's entry
        QString href;    // in the manifest, as written
        unsigned flags;  // of the document's entry
    } cases[] = {
        {QStringLiteral("a&b"), QStringLiteral("a&b.rida"), QStringLiteral("a&amp;b.rida"), 2},
        {QStringLiteral("élève"), QStringLiteral("élève.rida"), QStringLiteral("%C3%A9l%C3%A8ve.rida"), 2 | 0x800},
        // Quotes, "?" and ":" are no characters of a Windows file name.
        {QStringLiteral("my \"best\" lesson#1"), QStringLiteral("my _best_ lesson#1.rida"),
         QStringLiteral("my%20_best_%20lesson%231.rida"), 2},
        {QStringLiteral("why?"), QStringLiteral("why_.rida"), QStringLiteral("why_.rida"), 2},
        {QStringLiteral("ratio:2"), QStringLiteral("ratio_2.rida"), QStringLiteral("ratio_2.rida"), 2},
        {QStringLiteral("50% [off]"), QStringLiteral("50% [off].rida"), QStringLiteral("50%25%20%5Boff%5D.rida"), 2},
    };
    // Title, description and keywords with quotes, "&", "<", ">" and accents, to check the
    // escaping in the manifest and the metadata.
    const DocumentInfo info = {QStringLiteral("Élève \"&\" <cours>"), QStringLiteral("déjà vu"),
                               QStringLiteral("géométrie")};
    // Checked once: schema validation is skipped on systems without xmllint.
    const bool haveXmllint = !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
    // Carried across cases, so consecutive packages are compared with each other.
    QString lastIdentifier;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        std::unique_ptr<Document> document(savedDocument(dir.filePath(c.name + QStringLiteral(".rida")), info));
        const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")));
        ASSERT_EQ(28u, package.entries.size());
        EXPECT_EQ(c.entry.toUtf8(), package.entries[26].name);
        EXPECT_EQ(c.flags, package.entries[26].flags);

        const QString manifest = QString::fromUtf8(package.files.at(QStringLiteral("imsmanifest.xml")));
        // The href must appear exactly as written, with XML escapes and percent-encoding in place.
        EXPECT_TRUE(manifest.contains(QStringLiteral("href=\"") + c.href + QLatin1Char('"'))) << manifest.toStdString();
        EXPECT_TRUE(manifest.contains(QStringLiteral("<title>Élève &quot;&amp;&quot; &lt;cours&gt;</title>")));
        // Every reference resolves: hrefs to entries, item references to resources.
        for (const QString &href : attributeValues(manifest, "href")) {
            // Undoing the XML escapes and then the percent-encoding must give exactly one entry's
            // name.
            const QString decoded = QUrl::fromPercentEncoding(unescapeXml(href).toUtf8());
            EXPECT_EQ(1u, package.files.count(decoded)) << href.toStdString();
            EXPECT_TRUE(QUrl(unescapeXml(href), QUrl::StrictMode).isRelative()) << href.toStdString();
        }
        const QStringList ids = attributeValues(manifest, "identifier");
        for (const QString &ref : attributeValues(manifest, "identifierref")) EXPECT_TRUE(ids.contains(ref));
        for (const QString &def : attributeValues(manifest, "default")) EXPECT_TRUE(ids.contains(def));
        ASSERT_FALSE(ids.isEmpty());
        // Each export gives its package a new first identifier, even when the document is the
        // same.
        EXPECT_NE(lastIdentifier, ids.first()) << "each package names itself anew";
        // The identifier must start with a letter or an underscore and go on with letters, digits,
        // "_", "." or "-".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$")).match(ids.first()).hasMatch());
        lastIdentifier = ids.first();

        const QString course = QString::fromUtf8(package.files.at(QStringLiteral("course.html")));
        // The launch page names the document by the same encoded href, with a "./" prefix, in both
        // its data and value attributes.
        EXPECT_TRUE(course.contains(QStringLiteral("data=\"./") + c.href + QLatin1Char('"')));
        EXPECT_TRUE(course.contains(QStringLiteral("value=\"./") + c.href + QLatin1Char('"')));
        const QString metadata = QString::fromUtf8(package.files.at(QStringLiteral("courseMetadata.xml")));
        EXPECT_TRUE(metadata.contains(QStringLiteral(">déjà vu<")));
        // The keywords text is written twice into the metadata.
        EXPECT_EQ(2, metadata.count(QStringLiteral(">géométrie<")));

        // Checks the manifest and the metadata against the schemas the package itself carries,
        // after extracting it into the case's folder.
        if (haveXmllint) {
            extract(package, dir.path());
            QByteArray output;
            EXPECT_EQ(0, runTool(QStringLiteral("xmllint"),
                                 {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral("imscp_v1p1.xsd"),
                                  QStringLiteral("imsmanifest.xml")},
                                 dir.path(), &output))
                << output.constData();
            EXPECT_EQ(0, runTool(QStringLiteral("xmllint"),
                                 {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral("lom.xsd"),
                                  QStringLiteral("courseMetadata.xml")},
                                 dir.path(), &output))
                << output.constData();
            EXPECT_EQ(0, runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("course.html")},
                                 dir.path(), &output))
                << output.constData();
        }
    }
}

// The launch page run by node against a real SCORM 2004 run-time in its
// parent window (tests/node, installed by scripts/setup.sh when node is there).
TEST(ScormPacker, TheLaunchPageReportsCompletionToTheRunTime) {
    // The test is skipped unless node and both modules are there. The checker takes the package
    // folder as its argument and runs in that folder.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString checker = QStringLiteral(SOURCE_DIR "/tests/node/scorm_runtime_check.js");
    if (node.isEmpty() || !QFileInfo::exists(QStringLiteral(SOURCE_DIR "/tests/node/node_modules/jsdom")) ||
        !QFileInfo::exists(QStringLiteral(SOURCE_DIR "/tests/node/node_modules/scorm-again")))
        GTEST_SKIP() << "node or its modules (jsdom, scorm-again) are missing";
    QTemporaryDir dir;
    // A name with quotes and "#", and a title with "&" and "<", so the launch page must resolve
    // encoded references.
    std::unique_ptr<Document> document(savedDocument(dir.filePath(QStringLiteral("my \"best\" lesson#1.rida")),
                                                     {QStringLiteral("Élève & <co>"), QString(), QString()}));
    const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")));
    const QString folder = dir.filePath(QStringLiteral("package"));
    ASSERT_TRUE(QDir().mkpath(folder));
    extract(package, folder);
    QByteArray output;
    EXPECT_EQ(0, runTool(node, {checker, folder}, folder, &output)) << output.constData();
}

// The preview is the current page as the page view draws it.
TEST(ScormPacker, ThePreviewShowsThePage) {
    // Draws the page itself at the preview's size, then requires the preview to match it pixel for
    // pixel.
    QTemporaryDir dir;
    ShownWindow window;
    Document *document = window.document();
    ASSERT_NE(nullptr, window.pageView());
    // A triangle on the page's layer.
    Figure *figure = document->coreDocument()->figure;
    auto add = [figure](FigureObject *object) { return placeOnActiveLayer(figure, object); };
    ObjectList *list = figure->objects;
    // Three free points joined by three segments, each placed on the active layer.
    FigureObject *a = add(create_free_point(list, -4, -2)), *b = add(create_free_point(list, 4, -2)),
                 *c = add(create_free_point(list, 0, 4));
    add(create_segment(list, a, b));
    add(create_segment(list, b, c));
    add(create_segment(list, c, a));
    // Changes are processed before drawing, so the page view shows the triangle.
    document->processChanges();
    const QImage page = window.pageView()->renderToPixmap(794, 560).toImage();
    const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")), &window);
    ASSERT_EQ(1u, package.files.count(QStringLiteral("preview.png")));
    const QImage preview = QImage::fromData(package.files.at(QStringLiteral("preview.png")), "PNG");
    ASSERT_EQ(QSize(794, 560), preview.size());
    // Both images are compared as RGB32, so any difference in alpha or format does not count.
    EXPECT_EQ(page.convertToFormat(QImage::Format_RGB32), preview.convertToFormat(QImage::Format_RGB32));
    // Every 7th pixel in each direction is compared with the top-left pixel. More than 100
    // differing samples show that the triangle is drawn and the preview is not blank.
    int differing = 0;
    const QRgb corner = preview.pixel(0, 0);
    for (int y = 0; y < preview.height(); y += 7)
        for (int x = 0; x < preview.width(); x += 7) differing += preview.pixel(x, y) != corner;
    EXPECT_GT(differing, 100) << "the page, not a blank picture";
    // Keeps a copy of the preview in the build folder's screenshots directory.
    QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
    preview.save(QStringLiteral(BUILD_DIR "/screenshots/scorm_preview.png"));
}

// A text still being typed in place is shown by its editor over the page,
// not by the page's drawing: the picture is made once the typing is done,
// so the package's preview shows the text the package's document holds.
TEST(ScormPacker, APreviewTakenWhileATextIsTypedShowsTheText) {
    // The blank page is drawn before typing, as the reference for ink. The text tool is then
    // clicked at the view's center and the text is typed into its editor.
    QTemporaryDir dir;
    ShownWindow window;
    Document *document = window.document();
    GraphicView *view = window.pageView();
    ASSERT_NE(nullptr, view);
    const QImage blank = view->renderToPixmap(794, 560).toImage().convertToFormat(QImage::Format_RGB32);
    document->setTool(QStringLiteral("text_tool"), true);
    const QPoint at = view->rect().center();
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    QWidget *editor = view->textEditor();
    ASSERT_NE(nullptr, editor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("WWWW MMMM"));
    Figure *figure = document->coreDocument()->figure;
    // The text is still being edited when the export starts.
    ASSERT_EQ(1, is_text_editing(figure));

    const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")), &window);
    ASSERT_EQ(1u, package.files.count(QStringLiteral("untitled.rida")));
    // The document entry holds the typed text, so the export ended the typing before it wrote the
    // document.
    EXPECT_TRUE(package.files.at(QStringLiteral("untitled.rida")).contains("WWWW MMMM"));
    const QImage preview =
        QImage::fromData(package.files.at(QStringLiteral("preview.png")), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(blank.size(), preview.size());
    // Counts dark pixels (gray below 128) that differ from the blank page; more than 50 show the
    // text in the preview.
    int ink = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            if (preview.pixel(x, y) != blank.pixel(x, y) && qGray(preview.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 50) << "the typed text is missing from the preview";
    // The typing ended with its text kept on the page.
    EXPECT_EQ(0, is_text_editing(figure));
    bool kept = false;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        kept = kept || is_text_object(object);
    EXPECT_TRUE(kept);
}

// What a tool shows under the pointer is not the page's, and the package's
// document leaves it out: nor does the preview show it. The armed image tool
// shows its picture on the image the pointer rests on, or by itself where
// there is none; a segment begun shows its two ends and the line between.
TEST(ScormPacker, ThePreviewLeavesOutWhatAToolShows) {
    QTemporaryDir dir;
    ShownWindow window;
    Document *document = window.document();
    GraphicView *view = window.pageView();
    ASSERT_NE(nullptr, view);
    // Saves a 200×200 picture of one colour and adds it to the document's media. The new media key
    // comes back in a 33-byte, zero-filled buffer.
    auto addPicture = [&](QColor color, const char *name) {
        QImage picture(200, 200, QImage::Format_ARGB32);
        picture.fill(color);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(picture.save(path, "PNG"));
        char key[33] = {0};
        EXPECT_TRUE(document->addMedia(path, 1, 1, key, true));
        return QString::fromLatin1(key);
    };
    // The red picture is placed with one click at (300, 300) and the pointer tool is restored. The
    // page drawn then is what every case's preview must match.
    const QString red = addPicture(Qt::red, "red.png"), green = addPicture(Qt::green, "green.png");
    document->useImageMedia(red);
    document->mouseMove(0, 300, 300);
    document->mousePress(0, 300, 300);
    document->mouseRelease(0, 300, 300);
    document->setPointerTool();
    document->processChanges();
    const QImage page = view->renderToPixmap(794, 560).toImage().convertToFormat(QImage::Format_RGB32);
    FigureObject *image = document->coreDocument()->figure->objects->first;
    ASSERT_NE(nullptr, image);

    // arm puts a tool into its preview state, and moves ends with the pointer where that preview
    // shows. The first case ends on the red image, the second in empty space, and the third draws
    // a line from the segment's first end.
    struct Case {
        const char *name;
        std::function<void()> arm;
        std::vector<QPoint> moves;
    } cases[] = {
        {"the image tool resting on the image", [&] { document->useImageMedia(green); },
         {{400, 300}, {350, 300}, {320, 300}, {301, 300}, {300, 300}}},
        {"the image tool where there is no image", [&] { document->useImageMedia(green); },
         {{600, 100}, {650, 100}, {700, 100}}},
        {"a segment begun",
         [&] {
             set_current_tool(document->coreDocument(), TOOL_SEGMENT, 0, nullptr);
             document->mouseMove(0, 100, 400);
             document->mousePress(0, 100, 400);
             document->mouseRelease(0, 100, 400);
         },
         {{300, 450}, {500, 450}, {600, 450}}},
    };
    // Numbers each case's package, so each case writes its own archive.
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case arms its tool from the pointer tool, whatever the last case left.
        document->setPointerTool();
        c.arm();
        for (const QPoint &at : c.moves) document->mouseMove(0, at.x(), at.y());
        document->processChanges();
        // The tool's preview is still showing when the export starts.
        ASSERT_TRUE(is_tool_in_progress(document->coreDocument()->figure));
        const Package package =
            exportPackage(*document, dir.filePath(QStringLiteral("p%1.zip").arg(++run)), &window);
        const QImage preview = QImage::fromData(package.files.at(QStringLiteral("preview.png")), "PNG")
                                   .convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(preview == page) << "the preview shows the tool's preview";
        const QByteArray xml = package.files.at(QStringLiteral("untitled.rida"));
        // The document entry keeps the red key and leaves out the green one the image tool shows;
        // the image object itself still holds red.
        EXPECT_TRUE(xml.contains(red.toLatin1()));
        EXPECT_FALSE(xml.contains(green.toLatin1())) << "the package's document leaves it out";
        EXPECT_EQ(red, QString::fromLatin1(get_media_object_data(image)->file_name));
    }
}

// A document with no file name gives the entry "untitled.rida".
TEST(ScormPacker, AnUnnamedDocumentIsUntitled) {
    Document document(0, nullptr);
    ScormPacker packer(&document, nullptr);
    EXPECT_EQ(QStringLiteral("untitled.rida"), packer.documentEntryName());
}

// Cancel, a target that cannot be written and a full disk leave no new file
// and an existing one as it was.
TEST(ScormPacker, FailuresLeaveNoFileAndKeepAnOldOne) {
    QTemporaryDir dir;
    Document document(0, nullptr);
    {
        // With an empty target the save is cancelled without a box. A folder in place of the
        // target, and a target whose folder does not exist, each fail with one box.
        Prompts prompts;
        ScormPacker packer(&document, nullptr);
        EXPECT_FALSE(packer.savePackage()) << "cancelled";
        EXPECT_TRUE(prompts.boxes.isEmpty());
        prompts.target = dir.filePath(QStringLiteral("folder.zip"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.zip")));
        EXPECT_FALSE(packer.savePackage());
        ASSERT_EQ(1, prompts.boxes.size());
        EXPECT_TRUE(prompts.boxes[0].contains(dir.filePath(QStringLiteral("folder.zip"))));
        prompts.target = dir.filePath(QStringLiteral("missing/p.zip"));
        EXPECT_FALSE(packer.savePackage());
        EXPECT_EQ(2, prompts.boxes.size());
    }
    // After those failures the folder holds only the folder made for the test; no file was left
    // behind.
    EXPECT_EQ((QStringList{QStringLiteral("folder.zip")}), QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries));

    const QString old = dir.filePath(QStringLiteral("old.zip"));
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("the previous package");
    oldFile.close();
    // The disk fills in the middle of the package, or only at its last bytes.
    for (const char *job : {"scorm-limit", "scorm-tail"}) {
        SCOPED_TRACE(job);
        EXPECT_EQ(3, runChildJob(job, old, dir.path(), 30000)) << "the writer reports the full disk";
        EXPECT_EQ(QByteArray("the previous package"), fileBytes(old));
    }
    // A package its user may not write stays, though the folder would let a
    // new file take its place.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::WriteOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    EXPECT_EQ(3, runChildJob("scorm-read-only", old, dir.path(), 30000)) << "the writer refuses a read-only file";
    EXPECT_EQ(QByteArray("the previous package"), fileBytes(old));
    // Only the two original names remain: the refused write left no other file in the folder.
    EXPECT_EQ((QStringList{QStringLiteral("folder.zip"), QStringLiteral("old.zip")}),
              QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name));
}

// A package named as long as a file name may be is written, then written
// again over itself, and nothing else is left beside it.
TEST(ScormPacker, APackageWithTheLongestNameIsWrittenAgainOverItself) {
    QTemporaryDir dir;
    // 251 + 4 = 255 characters, the longest the name can be.
    const QString name = QString(251, QLatin1Char('s')) + QStringLiteral(".zip");
    const QString path = dir.filePath(name);
    for (const char *text : {"first", "second"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ScormPacker::writePackage(path, {ScormEntry{QStringLiteral("a.txt"), QByteArray(text)}}));
        const auto entries = readZip(fileBytes(path));
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(QByteArray(text), entries[0].data);
    }
    // Lists hidden names too, so any file left beside the package after either write would show.
    EXPECT_EQ(QStringList{name}, QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Texts that look like placeholders are the author's words: each is filled in
// once, never taken for a placeholder of a later text.
// A document the core cannot write makes no package: one without the
// document its manifest names would be reported as written.
TEST(ScormPacker, ADocumentThatCannotBeWrittenMakesNoPackage) {
    // The package is tried against a new target and an old one while the core fails its
    // allocations.
    QTemporaryDir dir;
    std::unique_ptr<Document> document(savedDocument(dir.filePath(QStringLiteral("lesson.rida")), DocumentInfo()));
    const QString old = dir.filePath(QStringLiteral("old.zip"));
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("the previous package");
    oldFile.close();
    Prompts prompts;
    ScormPacker packer(document.get(), nullptr);
    for (const QString &target : {dir.filePath(QStringLiteral("new.zip")), old}) {
        SCOPED_TRACE(target.toStdString());
        prompts.target = target;
        prompts.boxes.clear();
        // The countdown is set to -1 right after the call, before any assertion that could return
        // early, so later code allocates normally. Each attempt must fail with one box naming the
        // target.
        set_allocation_failure_countdown(0);
        const bool saved = packer.savePackage();
        set_allocation_failure_countdown(-1);
        EXPECT_FALSE(saved);
        ASSERT_EQ(1, prompts.boxes.size());
        EXPECT_TRUE(prompts.boxes[0].contains(target));
    }
    // The failed saves left no new file and left the old one as it was.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new.zip"))));
    EXPECT_EQ(QByteArray("the previous package"), fileBytes(old));
    // The packer works again once the core can write.
    prompts.target = dir.filePath(QStringLiteral("new.zip"));
    prompts.boxes.clear();
    EXPECT_TRUE(packer.savePackage());
    EXPECT_EQ(28u, readZip(fileBytes(prompts.target)).size());
}

// A page the view could not draw (no off-screen drawing on this graphics
// driver) gives no picture: a package holding an empty preview.png, which
// its launch page shows, would be reported as written.
TEST(ScormPacker, APageThatCannotBePicturedMakesNoPackage) {
    QTemporaryDir dir;
    std::unique_ptr<Document> document(savedDocument(dir.filePath(QStringLiteral("lesson.rida")), DocumentInfo()));
    ScormPacker packer(document.get(), nullptr);
    // A null image gives an empty entry list, so no package is made.
    EXPECT_TRUE(packer.packageEntries(QImage()).isEmpty());

    // A plain white page still gives 28 entries, ending with a PNG of the page's size.
    QImage page(794, 560, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QList<ScormEntry> entries = packer.packageEntries(page);
    ASSERT_EQ(28, entries.size());
    EXPECT_EQ(QStringLiteral("preview.png"), entries.last().name);
    QImage preview;
    EXPECT_TRUE(preview.loadFromData(entries.last().data, "PNG"));
    EXPECT_EQ(page.size(), preview.size());
}

// A package of a page with objects, its picture drawn by the page view,
// made while memory runs out at each allocation in turn: it fails with a box
// that names the file, which stays as it was, or it is whole.
TEST(ScormPacker, APackageMadeOutOfMemoryIsWholeOrNone) {
    // Places three points, two segments and a circle, so the document and its preview have
    // something to allocate.
    QTemporaryDir dir;
    ShownWindow window;
    Document *document = window.document();
    ASSERT_NE(nullptr, window.pageView());
    Figure *figure = document->coreDocument()->figure;
    auto add = [figure](FigureObject *object) { return placeOnActiveLayer(figure, object); };
    ObjectList *list = figure->objects;
    FigureObject *a = add(create_free_point(list, -4, -2)), *b = add(create_free_point(list, 4, -2)),
                 *c = add(create_free_point(list, 0, 4));
    add(create_segment(list, a, b));
    add(create_segment(list, b, c));
    add(create_circle_by_center_and_point(list, a, c));
    document->processChanges();
    const QString old = dir.filePath(QStringLiteral("old.zip"));
    {
        QFile oldFile(old);
        ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
        oldFile.write("the previous package");
    }
    Prompts prompts;
    prompts.target = old;
    ScormPacker packer(document, &window);
    bool saved = false;
    int failures = 0;
    // Lets 0, 1, 2 … allocations succeed before the next one fails, until a save succeeds, for at
    // most 100000 tries.
    for (long successes = 0; successes < 100000 && !saved; ++successes) {
        SCOPED_TRACE(successes);
        prompts.boxes.clear();
        // As before, the countdown is reset right after the call, before the assertions below can
        // return.
        set_allocation_failure_countdown(successes);
        saved = packer.savePackage();
        set_allocation_failure_countdown(-1);
        if (saved) break;
        ++failures;
        // Each failed attempt must show one box naming the file and must leave the old bytes
        // unchanged.
        ASSERT_EQ(1, prompts.boxes.size());
        EXPECT_TRUE(prompts.boxes[0].contains(old));
        ASSERT_EQ(QByteArray("the previous package"), fileBytes(old));
    }
    EXPECT_TRUE(saved);
    // At least one failure proves the countdown reached the packer's own allocations before the
    // successful run.
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(prompts.boxes.isEmpty());
    EXPECT_EQ(28u, readZip(fileBytes(old)).size());
}

// Each case fills the same template with its properties. A value that contains a placeholder is
// not filled in again. For example, a title of "%%DESCRIPTION%%" stays as it is and is not
// replaced by the description. Values are XML-escaped, so "&" becomes "&amp;".
TEST(ScormPacker, TextsThatLookLikePlaceholdersStayAsTyped) {
    struct Case {
        DocumentInfo info;
        const char *expected;   // of "[%%TITLE%%|%%DESCRIPTION%%|%%KEYWORDS%%|%%FILE%%]"
    } cases[] = {
        {{QStringLiteral("Angles %%KEYWORDS%%"), QStringLiteral("d"), QStringLiteral("k")},
         "[Angles %%KEYWORDS%%|d|k|lesson.rida]"},
        {{QStringLiteral("%%DESCRIPTION%%"), QStringLiteral("%%TITLE%% %%FILE%%"), QStringLiteral("%%IDENTIFIER%%")},
         "[%%DESCRIPTION%%|%%TITLE%% %%FILE%%|%%IDENTIFIER%%|lesson.rida]"},
        {{QStringLiteral("%%%%TITLE%%%%"), QStringLiteral("%%"), QStringLiteral("&%%KEYWORDS%%&")},
         "[%%%%TITLE%%%%|%%|&amp;%%KEYWORDS%%&amp;|lesson.rida]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        QTemporaryDir dir;
        std::unique_ptr<Document> document(savedDocument(dir.filePath(QStringLiteral("lesson.rida")), c.info));
        ScormPacker packer(document.get(), nullptr);
        EXPECT_EQ(std::string(c.expected),
                  packer.fillTemplate("[%%TITLE%%|%%DESCRIPTION%%|%%KEYWORDS%%|%%FILE%%]", packer.documentEntryName(),
                                      QStringLiteral("M1")).toStdString());
        const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")));
        const QString manifest = QString::fromUtf8(package.files.at(QStringLiteral("imsmanifest.xml")));
        // The manifest's title is the title as typed, HTML-escaped, so a placeholder-like text
        // survives there too.
        EXPECT_TRUE(manifest.contains(QStringLiteral("<title>") + c.info.title.toHtmlEscaped() + QStringLiteral("</title>")))
            << manifest.toStdString();
    }
}

// The package as a standard unzipping tool extracts it: every entry comes out
// under its own name, in one folder, whatever characters the document's name
// holds (a name from a file system that allows backslashes included).
TEST(ScormPacker, EveryEntryUnzipsUnderItsOwnName) {
    // Each name becomes an entry without "\" or "/". "..\\..\\outside" becomes
    // ".._.._outside.rida", which unzips inside the target folder like any other name.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    struct Case {
        QString name;
        QString entry;
    } cases[] = {
        {QStringLiteral("Géométrie – 5ᵉ & l'élève"), QStringLiteral("Géométrie – 5ᵉ & l'élève.rida")},
        {QStringLiteral("Fractions 1\\2"), QStringLiteral("Fractions 1_2.rida")},
        {QStringLiteral("..\\..\\outside"), QStringLiteral(".._.._outside.rida")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        std::unique_ptr<Document> document(
            savedDocument(dir.filePath(c.name + QStringLiteral(".rida")), {QStringLiteral("T"), QString(), QString()}));
        const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")));
        ASSERT_EQ(28u, package.entries.size());
        EXPECT_EQ(c.entry.toStdString(), package.entries[26].name.toStdString());
        for (const ZipEntry &e : package.entries) {
            EXPECT_FALSE(e.name.contains('\\') || e.name.contains('/')) << e.name.constData();
            // Tools that read the names of a FAT-made archive in its code page
            // would ignore the UTF-8 flag.
            if (e.flags & 0x800) {
                // An entry with the UTF-8 bit must also record a non-zero host system in the high
                // byte of "version made by".
                EXPECT_NE(0u, e.versionMadeBy >> 8) << e.name.constData();
            }
        }
        const QString manifest = QString::fromUtf8(package.files.at(QStringLiteral("imsmanifest.xml")));
        // Every manifest href still leads to exactly one entry once the names have been changed.
        for (const QString &href : attributeValues(manifest, "href"))
            EXPECT_EQ(1u, package.files.count(QUrl::fromPercentEncoding(unescapeXml(href).toUtf8())))
                << href.toStdString();
        if (unzip.isEmpty()) continue;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QByteArray output;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Sets a UTF-8 locale, so unzip writes non-ASCII names as UTF-8 rather than some other
        // encoding.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(unzip, {QStringLiteral("-q"), dir.filePath(QStringLiteral("p.zip")), QStringLiteral("-d"), folder});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(0, process.exitCode()) << process.readAll().constData();
        QStringList extracted;
        // The recursive listing must equal the entry names once both are sorted: no extra folder
        // and no changed name.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) extracted << QDir(folder).relativeFilePath(it.next());
        extracted.sort();
        QStringList expected;
        for (const auto &file : package.files) expected << file.first;
        expected.sort();
        EXPECT_EQ(expected.join(QLatin1Char('\n')).toStdString(), extracted.join(QLatin1Char('\n')).toStdString());
        // The document file extracted under its entry name holds the entry's bytes.
        EXPECT_EQ(package.files.at(c.entry), fileBytes(QDir(folder).filePath(c.entry)));
    }
}

// Whether Windows can create a file of that name: none of the characters it
// refuses, no trailing dot or space, no device name before the first dot,
// at most 255 bytes as UTF-8 (so 255 UTF-16 units too).
bool windowsAccepts(const QString &name) {
    // Rejects an empty name and one ending in a dot or a space. The UTF-8 round trip rejects names
    // with a lone surrogate, which cannot be encoded.
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) return false;
    if (name.toUtf8().size() > 255 || QString::fromUtf8(name.toUtf8()) != name) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c)) return false;
    // The stem runs to the first dot, or over the whole name when there is none. It is trimmed of
    // trailing spaces and put in upper case: "aux .old" gives "AUX", a device name.
    QString stem = name.left(name.indexOf(QLatin1Char('.')));
    while (stem.endsWith(QLatin1Char(' '))) stem.chop(1);
    stem = stem.toUpper();
    for (const char *device : {"CON", "PRN", "AUX", "NUL"})
        if (stem == QLatin1String(device)) return false;
    // COM or LPT followed by one digit, including superscript ¹, ² or ³, names a device; "COM10"
    // has a 5-character stem and is accepted.
    const QString digits = QStringLiteral("0123456789\u00B9\u00B2\u00B3");
    return !(stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
             digits.contains(stem.at(3)));
}

// A learning-management system on Windows unpacks the package into files:
// every entry's name is one Windows accepts, the manifest names the entries
// as written, and the names stay distinct; a name that is safe already is
// kept as it is. Standard tools test the archive whole.
TEST(ScormPacker, EntryNamesAreFileNamesWindowsAccepts) {
    // The length cases cut the stem so that the name with ".rida" fits in 255 UTF-8 bytes. 300 "x"
    // keep 250, plus 5 bytes for ".rida" makes 255. 200 "é", 2 bytes each, keep 125, which is 250
    // bytes. 126 "é" plus the 4-byte 𝑥 would need 257, so the cut falls at 125 "é" and never
    // inside the surrogate pair. "notes." gains ".rida", so its dot is no longer the last
    // character.
    struct Case {
        QString name;
        QString entry;
    } cases[] = {
        {QStringLiteral("a<b>c|d"), QStringLiteral("a_b_c_d.rida")},
        {QStringLiteral("x:y*z?"), QStringLiteral("x_y_z_.rida")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say _hi_.rida")},
        {QStringLiteral("tab\tnew\nline\x1f"), QStringLiteral("tab_new_line_.rida")},
        {QStringLiteral("CON"), QStringLiteral("CON_.rida")},
        {QStringLiteral("nul"), QStringLiteral("nul_.rida")},
        {QStringLiteral("Com1"), QStringLiteral("Com1_.rida")},
        {QStringLiteral("lpt9.v2"), QStringLiteral("lpt9_.v2.rida")},
        {QStringLiteral("aux .old"), QStringLiteral("aux_ .old.rida")},
        {QStringLiteral("COM\u00B9"), QStringLiteral("COM\u00B9_.rida")},
        {QString(300, QLatin1Char('x')), QString(250, QLatin1Char('x')) + QStringLiteral(".rida")},
        {QString(200, QChar(0xE9)), QString(125, QChar(0xE9)) + QStringLiteral(".rida")},
        {QString(126, QChar(0xE9)) + QStringLiteral("\U0001D465"), QString(125, QChar(0xE9)) + QStringLiteral(".rida")},
        // Safe already: kept.
        {QStringLiteral("CONSOLE"), QStringLiteral("CONSOLE.rida")},
        {QStringLiteral("COM10"), QStringLiteral("COM10.rida")},
        {QStringLiteral("con-trol.v2"), QStringLiteral("con-trol.v2.rida")},
        {QStringLiteral("notes."), QStringLiteral("notes..rida")},
        {QStringLiteral(" Géométrie 5ᵉ \U0001D465 #1"), QStringLiteral(" Géométrie 5ᵉ \U0001D465 #1.rida")},
    };
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        Document document(0, nullptr);
        document.setFileName(dir.filePath(c.name + QStringLiteral(".rida")));
        ScormPacker packer(&document, nullptr);
        EXPECT_EQ(c.entry.toStdString(), packer.documentEntryName().toStdString());
        EXPECT_TRUE(windowsAccepts(c.entry));
        const QString zip = dir.filePath(QStringLiteral("p.zip"));
        const Package package = exportPackage(document, zip);
        ASSERT_EQ(28u, package.entries.size());
        EXPECT_EQ(c.entry.toUtf8(), package.entries[26].name);
        // Names are case-folded to show that no two entries differ only in case.
        QSet<QString> folded;
        QStringList names;
        for (const ZipEntry &e : package.entries) {
            const QString name = QString::fromUtf8(e.name);
            EXPECT_TRUE(windowsAccepts(name)) << e.name.constData();
            folded.insert(name.toCaseFolded());
            names << name;
        }
        EXPECT_EQ(int(package.entries.size()), folded.size()) << "names differing in case only";
        const QString manifest = QString::fromUtf8(package.files.at(QStringLiteral("imsmanifest.xml")));
        QStringList referenced;
        for (const QString &href : attributeValues(manifest, "href"))
            referenced << QUrl::fromPercentEncoding(unescapeXml(href).toUtf8());
        // Every decoded href must name exactly one entry, and one of them must be the document.
        EXPECT_TRUE(referenced.contains(c.entry)) << manifest.toStdString();
        for (const QString &file : referenced) EXPECT_EQ(1u, package.files.count(file)) << file.toStdString();
        if (!unzip.isEmpty()) {
            QByteArray output;
            EXPECT_EQ(0, runTool(unzip, {QStringLiteral("-tq"), zip}, dir.path(), &output)) << output.constData();
        }
        if (!python.isEmpty()) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Python's zipfile checks every entry's CRC; the listing it prints must equal the
            // archive's names in archive order, written out as UTF-8.
            environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
            process.setProcessEnvironment(environment);
            process.start(python, {QStringLiteral("-c"),
                                   QStringLiteral("import sys, zipfile\n"
                                                  "z = zipfile.ZipFile(sys.argv[1])\n"
                                                  "bad = z.testzip()\n"
                                                  "sys.stdout.write('bad: ' + bad if bad else '\\n'.join(z.namelist()))\n"),
                                   zip});
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().constData();
            EXPECT_EQ(names.join(QLatin1Char('\n')).toStdString(), QString::fromUtf8(process.readAllStandardOutput()).toStdString());
        }
    }
    // A name that reaches the manifest is still a relative URL there: a colon
    // would make its first segment a scheme.
    Document document(0, nullptr);
    ScormPacker packer(&document, nullptr);
    // The document name filled into the manifest percent-encodes ":" and "?". A colon left in
    // place would make the first segment read as a scheme.
    EXPECT_EQ(QByteArray("ratio%3A2%3F.rida"), packer.fillTemplate("%%FILE%%", QStringLiteral("ratio:2?.rida"), QStringLiteral("M1")));
}

// A target typed without the extension gets ".zip"; a package of that name
// already there is replaced only when the user agrees.
TEST(ScormPacker, ATargetWithoutTheExtensionGetsZip) {
    QTemporaryDir dir;
    std::unique_ptr<Document> document(
        savedDocument(dir.filePath(QStringLiteral("lesson.rida")), {QStringLiteral("T"), QString(), QString()}));
    // ".zip" is added unless the typed name already ends with it in any case: "v1.2" gets it,
    // "PACK.ZIP" is kept. An existing target is replaced only on Yes; No keeps the old bytes and
    // saves nothing.
    struct Case {
        const char *typed;
        const char *written;
        bool existing;
        QMessageBox::StandardButton answer;
        bool saved;
    } cases[] = {
        {"paquet élève", "paquet élève.zip", false, QMessageBox::Ok, true},
        {"v1.2", "v1.2.zip", false, QMessageBox::Ok, true},
        {"PACK.ZIP", "PACK.ZIP", false, QMessageBox::Ok, true},
        {"old", "old.zip", true, QMessageBox::No, false},
        {"again", "again.zip", true, QMessageBox::Yes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = dir.filePath(QString::fromUtf8(c.typed));
        const QString written = dir.filePath(QString::fromUtf8(c.written));
        if (c.existing) {
            QFile old(written);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the previous package");
        }
        Prompts prompts;
        prompts.target = typed;
        prompts.answer = c.answer;
        ScormPacker packer(document.get(), nullptr);
        EXPECT_EQ(c.saved, packer.savePackage());
        // Exactly one box, the replace question, and only when the target already existed; it
        // names the path in native separators.
        EXPECT_EQ(c.existing ? 1 : 0, prompts.boxes.size()) << prompts.boxes.join(QLatin1Char('|')).toStdString();
        if (c.existing && !prompts.boxes.isEmpty()) {
            EXPECT_TRUE(prompts.boxes[0].contains(QDir::toNativeSeparators(written)));
        }
        // When ".zip" was added, no file was written under the name as typed.
        if (typed != written) {
            EXPECT_FALSE(QFileInfo::exists(typed));
        }
        const QByteArray bytes = fileBytes(written);
        if (c.saved) {
            EXPECT_EQ(28u, readZip(bytes).size());
        } else {
            EXPECT_EQ(QByteArray("the previous package"), bytes);
        }
    }
}

// Characters XML does not allow (control characters a paste can bring into
// the properties) are left out of the package's texts, as the document file
// leaves them out: the manifest and the metadata stay well-formed.
TEST(ScormPacker, CharactersXmlRefusesAreLeftOutOfTheTexts) {
    // Control characters XML refuses are dropped, while tab and newline are kept:
    // "Line\x0bTab\tEnd\x01" becomes "Line", "Tab", a tab, then "End".
    const DocumentInfo info = {QStringLiteral("Line\x0bTab\tEnd\x01"), QStringLiteral("a\x0c" "b\nc"),
                               QStringLiteral("k\x1f" "w")};
    QTemporaryDir dir;
    std::unique_ptr<Document> document(savedDocument(dir.filePath(QStringLiteral("lesson.rida")), info));
    ScormPacker packer(document.get(), nullptr);
    EXPECT_EQ(std::string("[LineTab\tEnd|ab\nc|kw]"),
              packer.fillTemplate("[%%TITLE%%|%%DESCRIPTION%%|%%KEYWORDS%%]", packer.documentEntryName(),
                                  QStringLiteral("M1"))
                  .toStdString());
    // The files are checked as well-formed only where xmllint exists; the filled-in texts are
    // checked above either way.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) return;
    const Package package = exportPackage(*document, dir.filePath(QStringLiteral("p.zip")));
    extract(package, dir.path());
    for (const char *name : {"imsmanifest.xml", "courseMetadata.xml", "course.html"}) {
        QByteArray output;
        EXPECT_EQ(0, runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QLatin1String(name)}, dir.path(),
                             &output))
            << name << ": " << output.constData();
    }
}

// The package is a published copy: an image the author added to the media
// list but placed on no page stays out of it, as it stays out of a published
// document; the author's own document keeps both.
TEST(ScormPacker, ThePackagedDocumentLeavesOutImagesNoPageShows) {
    QTemporaryDir dir;
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    // Each key buffer has one extra byte for the terminating zero.
    char keys[2][MEDIA_KEY_MAX_LENGTH + 1] = {};
    const QColor colours[2] = {Qt::red, Qt::green};
    for (int i = 0; i < 2; ++i) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(colours[i]);
        const QString path = dir.filePath(QStringLiteral("image%1.png").arg(i));
        ASSERT_TRUE(picture.save(path));
        ASSERT_TRUE(document.addMedia(path, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, keys[i], true));
    }
    ASSERT_EQ(1, set_current_tool(core, TOOL_POINTER, 0, nullptr));
    // One free media object, selected, so useImageMedia places the first image on it.
    FigureObject *image = create_free_media(core->figure->objects);
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(1, set_object_selected(core->figure, image, 1));
    document.useImageMedia(QString::fromLatin1(keys[0]));
    ASSERT_STREQ(keys[0], get_media_object_data(image)->file_name);

    const Package package = exportPackage(document, dir.filePath(QStringLiteral("p.zip")));
    const QByteArray xml = package.files.at(QStringLiteral("untitled.rida"));
    // The packaged document keeps the placed image's key and file name and leaves out the unplaced
    // one.
    EXPECT_TRUE(xml.contains(keys[0])) << "the placed image";
    EXPECT_FALSE(xml.contains(keys[1])) << "the image no page shows";
    EXPECT_TRUE(xml.contains("image0.png"));
    EXPECT_FALSE(xml.contains("image1.png"));
    // The author's document still holds both images.
    EXPECT_EQ(2, count_media(core, MEDIA_IMAGE, MEDIA_GROUP_IMAGES));
}

// Exported while a refused token glides back (the properties dialog that
// comes first stops the clock, so the glide waits there), the package holds
// the token where it comes to rest, as a saved file does.
TEST(ScormPacker, ARefusedTokenIsPackagedWhereItComesToRest) {
    QTemporaryDir dir;
    Document document(0, nullptr);
    CoreDocument *core = document.coreDocument();
    RefusedDropScene scene(core);
    ASSERT_TRUE(scene.ready());
    scene.drop_refused();
    double time = 1000;
    // Advances the document clock to 1050, 1100 and 1150, so the token is partway back when the
    // export starts.
    for (int i = 0; i < 3; ++i) advance_document_clock(core, time += 50);
    ASSERT_GT(scene.where(scene.token_id).x, -9.0) << "the glide is under way";
    const Package package = exportPackage(document, dir.filePath(QStringLiteral("p.zip")));
    const QByteArray xml = package.files.at(QStringLiteral("untitled.rida"));
    // The package holds the token at its rest point (-10, -10), and the live token ends there too.
    EXPECT_TRUE(xml.contains("create_freepoint(2,-10,-10);")) << xml.left(600).toStdString();
    EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6);
}
