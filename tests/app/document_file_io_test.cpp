/*
 * Checks the file layer under documents. It tests how the compressed .vuv block inflates, how the
 * XML root's versions and copies are counted, that only regular files are read, and that safe
 * writes keep permissions and leave the old file whole when interrupted or refused. Some tests
 * rerun this same binary as a child process through startChild, so a save can be killed or run
 * under a file-size limit away from the test process. FailingSync makes flushes under a folder
 * fail with a chosen errno. The DocumentPrompts hooks replace dialogs so a save's questions can be
 * recorded.
 */
#include "app/document_file_io.h"
#include "tests/app/failing_sync.h"
#include "tests/app/save_child.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <errno.h>
#include <sys/stat.h>
#include <zlib.h>

#include <functional>

#include "app/document.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "panels/scorm_packer.h"
#include "ui_base/document_prompts.h"

namespace {

// Writes n with the most significant byte first, the order of qCompress's four-byte length prefix,
// so a test can claim any length; 5021 becomes 00 00 13 9D.
QByteArray bigEndian(quint32 n) {
    QByteArray bytes(4, 0);
    bytes[0] = char(n >> 24);
    bytes[1] = char(n >> 16);
    bytes[2] = char(n >> 8);
    bytes[3] = char(n);
    return bytes;
}

// qCompress output is a four-byte big-endian length followed by a zlib stream; dropping the first
// four bytes leaves the bare stream, so cases can join it to whatever length they want to claim.
QByteArray zlibStream(const QByteArray &data) { return qCompress(data).mid(4); }

// Returns an empty array when the file cannot be opened, so a file that was never made compares
// equal to QByteArray() in the checks below.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// A gtest ASSERT inside a helper returns only from the helper, so the calling test carries on
// after a failed setup write.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(bytes.size(), file.write(bytes));
}

// Starts this test program as a save child.
QProcess *startChild(const char *job, const QString &target, int first = 0) {
    // The caller owns the returned process and must delete it. The job, target path and first
    // number travel in the environment and the child starts with no arguments. ForwardedChannels
    // sends the child's output into this test's own log.
    QProcess *child = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APP_TEST_CHILD"), QLatin1String(job));
    environment.insert(QStringLiteral("APP_TEST_TARGET"), target);
    environment.insert(QStringLiteral("APP_TEST_FIRST"), QString::number(first));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->start(QCoreApplication::applicationFilePath(), QStringList());
    return child;
}

}  // namespace

// The .vuv block inflates only whole and within its claimed length, whatever
// the bytes claim.
TEST(DocumentFileIo, InflateRefusesBadBlocks) {
    // The text is 10 + 5000 + 11 = 5021 bytes, so the off-by-one cases claim 5020 and 5022; both
    // fail, so the claimed length must match exactly.
    const QByteArray xml = QByteArray("<vuv_data>") + QByteArray(5000, 'x') + "</vuv_data>";
    const QByteArray stream = zlibStream(xml);
    struct Case {
        const char *name;
        QByteArray block;
        bool ok;
    } cases[] = {
        {"whole", qCompress(xml), true},
        {"qCompress format", compressDocumentXml(xml), true},
        {"three bytes", QByteArray("\0\0\1", 3), false},
        {"claims nothing", bigEndian(0) + stream, false},
        {"claims 3 GB", bigEndian(3000000000u) + stream, false},
        {"claims above the cap", bigEndian(quint32(MAX_DOCUMENT_XML_SIZE + 1)) + stream, false},
        {"claims less than the stream holds", bigEndian(quint32(xml.size() - 1)) + stream, false},
        {"claims more than the stream holds", bigEndian(quint32(xml.size() + 1)) + stream, false},
        {"stream cut", bigEndian(quint32(xml.size())) + stream.left(stream.size() / 2), false},
        {"not a stream", bigEndian(quint32(xml.size())) + QByteArray(40, 'z'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to junk so each failing case also proves the function empties out rather than
        // leaving it untouched.
        QByteArray out = "left over";
        EXPECT_EQ(c.ok, inflateDocumentXml(c.block, &out));
        EXPECT_EQ(c.ok ? xml : QByteArray(), out);
    }
}

// Other tools compress at other levels and with smaller windows: each zlib
// header they write inflates to the same text.
TEST(DocumentFileIo, InflateTakesEveryLevelAndWindow) {
    QByteArray xml = "<vuv_data><cps_document version=\"1\">";
    for (int i = 0; i < 400; ++i) xml += "<title>line " + QByteArray::number(i) + "</title>\r\n";
    xml += "</cps_document></vuv_data>";
    // Level 0 stores without compressing. Window bits 9 to 15 change the zlib header the stream
    // starts with. The trace value joins both, so level 6 with window 12 shows as 612.
    for (int level : {0, 1, 6, 9}) {
        for (int window : {9, 12, 15}) {
            SCOPED_TRACE(level * 100 + window);
            z_stream stream = {};
            ASSERT_EQ(Z_OK, deflateInit2(&stream, level, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY));
            // deflateBound is the largest output one Z_FINISH call can need, so the single deflate
            // call must return Z_STREAM_END; the buffer is then cut to total_out.
            QByteArray deflated(int(deflateBound(&stream, uLong(xml.size()))), 0);
            stream.next_in = reinterpret_cast<Bytef *>(xml.data());
            stream.avail_in = uInt(xml.size());
            stream.next_out = reinterpret_cast<Bytef *>(deflated.data());
            stream.avail_out = uInt(deflated.size());
            ASSERT_EQ(Z_STREAM_END, deflate(&stream, Z_FINISH));
            deflated.resize(int(stream.total_out));
            deflateEnd(&stream);
            QByteArray out;
            // The prefix claims the exact length, so only the stream's header and level differ
            // between cases.
            EXPECT_TRUE(inflateDocumentXml(bigEndian(quint32(xml.size())) + deflated, &out));
            EXPECT_EQ(xml, out);
        }
    }
}

// A block that claims the cap but inflates to little never makes the reader
// hold the claimed size.
TEST(DocumentFileIo, InflateOfAHugeClaimStaysSmall) {
    // A thousand equal bytes compress to a few, so the claim exceeds what the stream gives by
    // nearly the whole cap.
    const QByteArray stream = zlibStream(QByteArray(1000, 'a'));
    QByteArray out;
    EXPECT_FALSE(inflateDocumentXml(bigEndian(quint32(MAX_DOCUMENT_XML_SIZE)) + stream, &out));
    EXPECT_TRUE(out.isEmpty());
}

// Versions count only cps_document elements that are direct children of a vuv_data root and carry
// a version attribute. A nested element, another root, an unclosed root or a DOCTYPE all give
// zero. A cps_document_copy yields its different attribute and its text, compared exactly as
// written.
TEST(DocumentFileIo, VuvChecksCountVersionsUnderTheRoot) {
    struct Case {
        const char *xml;
        int versions;
        int copies;
        const char *different;
    } cases[] = {
        {"<vuv_data><cps_document version=\"1\"/></vuv_data>", 1, 0, ""},
        {"<vuv_data><cps_document/></vuv_data>", 0, 0, ""},
        {"<vuv_data><cps_document version=\"1\"/><cps_document version=\"2\"/></vuv_data>", 2, 0, ""},
        {"<other><cps_document version=\"1\"/></other>", 0, 0, ""},
        {"<vuv_data><x><cps_document version=\"1\"/></x></vuv_data>", 0, 0, ""},
        {"<vuv_data><cps_document version=\"1\">", 0, 0, ""},
        {"<!DOCTYPE vuv_data><vuv_data><cps_document version=\"1\"/></vuv_data>", 0, 0, ""},
        {"<vuv_data><cps_document version=\"1\"/><cps_document_copy different=\"true\">QUJD</cps_document_copy>"
         "</vuv_data>", 1, 1, "true"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        const VuvFacts facts = inspectVuvXml(c.xml, true);
        EXPECT_EQ(c.versions, facts.versionCount);
        EXPECT_EQ(c.copies, facts.copyCount);
        EXPECT_EQ(QString::fromLatin1(c.different), facts.copyDifferent);
        EXPECT_EQ(c.copies ? QByteArray("QUJD") : QByteArray(), facts.copyText);
    }
}

// Only regular files are read; nothing blocks on a FIFO.
TEST(DocumentFileIo, ReadsRegularFilesOnly) {
    // The cases cover a missing path, a FIFO, a folder and /dev/zero, a device that never ends,
    // which must all fail to open. An empty regular file fails as a read. Only the plain file
    // returns its bytes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.rida"));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(fifo).constData(), 0600));
    const QString folder = dir.filePath(QStringLiteral("folder.vuv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString empty = dir.filePath(QStringLiteral("empty.rida"));
    writeBytes(empty, QByteArray());
    const QString plain = dir.filePath(QStringLiteral("plain.rida"));
    writeBytes(plain, "<vuv_data/>");
    struct Case {
        QString path;
        const char *error;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.rida")), FILE_OPEN_ERROR},
        {fifo, FILE_OPEN_ERROR},
        {folder, FILE_OPEN_ERROR},
        {QStringLiteral("/dev/zero"), FILE_OPEN_ERROR},
        {empty, FILE_READ_ERROR},
        {plain, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Preset to junk so each error case also proves the output is cleared.
        QByteArray bytes = "left over";
        const char *error = readDocumentBytes(c.path, &bytes);
        EXPECT_STREQ(c.error, error);
        EXPECT_EQ(c.error ? QByteArray() : QByteArray("<vuv_data/>"), bytes);
    }
}

// The old file is set to 0640 before the write; the masked mode afterwards must still be 0640, so
// the replacement keeps the mode of the file it replaces.
TEST(DocumentFileIo, SafeWriteKeepsThePermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.rida"));
    writeBytes(path, "old");
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(0, chmod(native.constData(), 0640));
    ASSERT_TRUE(writeFileSafely(path, "new"));
    EXPECT_EQ("new", fileBytes(path));
    struct stat info;
    ASSERT_EQ(0, stat(native.constData(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777u);
    // A new file gets the usual permissions.
    const QString fresh = dir.filePath(QStringLiteral("fresh.rida"));
    ASSERT_TRUE(writeFileSafely(fresh, "x"));
    EXPECT_TRUE(QFile::permissions(fresh) & QFileDevice::ReadOwner);
    // A folder that is gone: false, nothing created.
    EXPECT_FALSE(writeFileSafely(dir.filePath(QStringLiteral("gone/x.rida")), "x"));
}

// A saving process killed at any moment leaves the old or the new file, whole.
TEST(DocumentFileIo, KilledSavesLeaveAWholeFile) {
    // Each child starts at the generation after the newest one seen, so numbers keep rising across
    // the seven kills, and the first child writes generation 1 over generation 0.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.vuv"));
    ASSERT_TRUE(writeFileSafely(path, makeGeneration(0, GENERATION_SIZE)));
    int newest = 0;
    const int delays_ms[] = {0, 5, 20, 45, 80, 120, 170};
    for (int delay : delays_ms) {
        SCOPED_TRACE(delay);
        QProcess *child = startChild("generations", path, newest + 1);
        ASSERT_TRUE(child->waitForStarted(5000));
        // Kill only once the child has saved at least once, however slow the
        // machine: the delay then lands at a different moment of a later save.
        QElapsedTimer waited;
        waited.start();
        // Polls every 2 ms and gives up after 60 seconds, in which case the kill still goes ahead.
        while (readGeneration(fileBytes(path), GENERATION_SIZE) <= newest && waited.elapsed() < 60000)
            QThread::msleep(2);
        QThread::msleep(delay);
        child->kill();   // SIGKILL
        child->waitForFinished(5000);
        delete child;
        const int generation = readGeneration(fileBytes(path), GENERATION_SIZE);
        // The generation read after a kill may equal newest when the child died before finishing a
        // further save.
        ASSERT_GE(generation, newest) << "the file is a whole generation, no older than the last seen";
        newest = generation;
    }
    EXPECT_GT(newest, 0) << "the children did write";
}

// A full disk (a file-size limit) fails the save and leaves the old file.
TEST(DocumentFileIo, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    // The old content is a generation of 1000 bytes. The child's exit code, 3, is how it tells the
    // parent that its write reported failure.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limited.vuv"));
    const QByteArray old = makeGeneration(1, 1000);
    writeBytes(path, old);
    QProcess *child = startChild("bytes-limit", path);
    ASSERT_TRUE(child->waitForFinished(20000));
    EXPECT_EQ(QProcess::NormalExit, child->exitStatus());
    EXPECT_EQ(3, child->exitCode()) << "the write reports its failure";
    delete child;
    EXPECT_EQ(old, fileBytes(path));
    EXPECT_EQ(QStringList{QStringLiteral("limited.vuv")}, QDir(dir.path()).entryList(QDir::Files))
        << "no temporary file is left";
}

TEST(DocumentFileIo, AFullDiskLeavesTheDocumentModifiedAndAsks) {
    QTemporaryDir dir;
    // Everything this case checks happens inside the child; the parent only requires that it exits
    // with code 3.
    QProcess *child = startChild("document-limit", dir.filePath(QStringLiteral("pupil.vuv")));
    ASSERT_TRUE(child->waitForFinished(20000));
    EXPECT_EQ(3, child->exitCode());
    delete child;
}

// Names with spaces, beyond ASCII or as long as a file name may be are
// written new and then again over the file they made, and nothing else is
// left beside them.
TEST(DocumentFileIo, SafeWriteTakesAnyValidName) {
    // Both longest names encode to 255 bytes: 250 + 5 in ASCII, and 125 two-byte é characters + 5
    // in UTF-8. The third name is 249 bytes, six short of that.
    struct Case {
        const char *what;
        QString name;
    } cases[] = {
        {"spaces", QStringLiteral("  a lesson  with spaces .rida")},
        {"unicode", QString::fromUtf8("le\xC3\xA7on \xE6\x95\xB0\xE5\xAD\xA6 \xF0\x9F\x93\x90.vuv")},
        {"longest ASCII", QString(250, QLatin1Char('a')) + QStringLiteral(".rida")},
        {"longest UTF-8", QString(125, QChar(0xE9)) + QStringLiteral(".rida")},
        {"long, short of the longest", QString(244, QLatin1Char('b')) + QStringLiteral(".rida")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the byte counts above, which hold only if file names encode as UTF-8.
        ASSERT_LE(QFile::encodeName(c.name).size(), 255);
        QTemporaryDir dir;
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(writeFileSafely(path, "first"));
        EXPECT_EQ("first", fileBytes(path));
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(0, chmod(native.constData(), 0640));
        EXPECT_TRUE(writeFileSafely(path, "second")) << "over the file it wrote";
        EXPECT_EQ("second", fileBytes(path));
        struct stat info;
        ASSERT_EQ(0, stat(native.constData(), &info));
        EXPECT_EQ(0640u, info.st_mode & 0777u);
        // Hidden is included so a dot-named leftover beside the file would also show up.
        EXPECT_EQ(QStringList{c.name}, QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// What is in the file's place and is no file (a folder, short or long
// named, a pipe another program reads, a link to one) is never replaced, and
// nothing is left beside it.
TEST(DocumentFileIo, SafeWriteLeavesWhatIsNoFileInItsPlace) {
    // LINK_TO_PIPE makes a FIFO named pipe and a symbolic link at the target path pointing to it,
    // so the write meets the link first.
    enum Kind { FOLDER, PIPE, LINK_TO_PIPE };
    const struct {
        Kind kind;
        QString name;
    } cases[] = {
        {FOLDER, QStringLiteral("folder.rida")},
        {FOLDER, QString(250, QLatin1Char('f')) + QStringLiteral(".rida")},
        {PIPE, QStringLiteral("pipe.rida")},
        {PIPE, QString(250, QLatin1Char('p')) + QStringLiteral(".rida")},
        {LINK_TO_PIPE, QStringLiteral("link.rida")},
    };
    for (const auto &c : cases) {
        // Traces the first 20 characters and the length, so a 255-character name stays readable.
        SCOPED_TRACE(c.name.left(20).toStdString() + " " + std::to_string(c.name.size()));
        QTemporaryDir dir;
        const QString path = dir.filePath(c.name);
        const QString pipe = c.kind == LINK_TO_PIPE ? dir.filePath(QStringLiteral("pipe")) : path;
        if (c.kind == FOLDER) {
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            ASSERT_EQ(0, mkfifo(QFile::encodeName(pipe).constData(), 0644));
        }
        if (c.kind == LINK_TO_PIPE) {
            ASSERT_TRUE(QFile::link(pipe, path));
        }
        EXPECT_FALSE(writeFileSafely(path, "bytes"));
        struct stat info;
        // stat follows the link, so in the link case this checks that the pipe behind it is still
        // a FIFO.
        ASSERT_EQ(0, stat(QFile::encodeName(path).constData(), &info));
        EXPECT_TRUE(c.kind == FOLDER ? S_ISDIR(info.st_mode) : S_ISFIFO(info.st_mode));
        // System is needed for FIFOs and links to be listed; sorting by name fixes the link case's
        // order to link.rida, then pipe.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_EQ(c.kind == LINK_TO_PIPE ? (QStringList{QStringLiteral("link.rida"), QStringLiteral("pipe")})
                                         : QStringList{c.name},
                  left);
    }
}

// A disk that reports its failure only when the written bytes are flushed (a
// network share over its quota, a failing drive): the writer says so, the old
// file stays as it was, a new one is not made, and nothing is left beside it.
TEST(DocumentFileIo, AWriteTheDiskRefusesAtTheFlushKeepsTheOldFile) {
    // 250 + 5 is 255 bytes, the longest name in the name test above.
    const QString longest = QString(250, QLatin1Char('l')) + QStringLiteral(".rida");
    const QList<ScormEntry> package{{QStringLiteral("imsmanifest.xml"), QByteArray(5000, 'm')}};
    struct Case {
        const char *what;
        QString name;
        bool existing;
        std::function<bool(const QString &)> write;
    } cases[] = {
        {"document over its file", QStringLiteral("lesson.vuv"), true,
         [](const QString &path) { return writeFileSafely(path, QByteArray(100000, 'n')); }},
        {"new document", QStringLiteral("lesson.rida"), false,
         [](const QString &path) { return writeFileSafely(path, QByteArray(100000, 'n')); }},
        {"document with the longest name", longest, true,
         [](const QString &path) { return writeFileSafely(path, QByteArray(100000, 'n')); }},
        {"SCORM package", QStringLiteral("lesson.zip"), true,
         [&package](const QString &path) { return ScormPacker::writePackage(path, package); }},
    };
    for (int error : {EIO, EDQUOT}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", errno " + std::to_string(error));
            QTemporaryDir dir;
            const QString path = dir.filePath(c.name);
            const QByteArray old = "the old file, whole";
            if (c.existing) {
                writeBytes(path, old);
            }
            // Made after the old file is written, so the setup write happens before flushes are
            // failed.
            FailingSync disk(dir.path(), error);
            EXPECT_FALSE(c.write(path));
            // A positive count proves the writer really reached a failing flush, so the false
            // result did not come from some other error.
            EXPECT_GT(disk.failures(), 0);
            // For a new document fileBytes gives empty because the file must not exist; the
            // listing below checks that no leftover exists either.
            EXPECT_EQ(c.existing ? old : QByteArray(), fileBytes(path));
            EXPECT_EQ(c.existing ? QStringList{c.name} : QStringList(),
                      QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
    }
}

// The user learns it: the save asks whether to save under another name, and
// the document stays modified.
TEST(DocumentFileIo, ASaveTheDiskRefusesAtTheFlushAsksAndKeepsTheDocumentModified) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.rida"));
    QStringList asked;
    // Records each question's key and answers No, so the save does not go on to ask for another
    // name.
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return QMessageBox::No;
    };
    // Every save-as prompt returns the fixed path, so the first save lands in the temporary folder
    // without a dialog.
    DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return path; };
    Document document(0, nullptr);
    ASSERT_TRUE(document.saveasFile());
    const QByteArray saved = fileBytes(path);
    // insert_page returns 1 here, and the change makes the document modified, which must still
    // hold after the refused save.
    ASSERT_EQ(1, insert_page(document.coreDocument()));
    {
        // Kept in its own block so the failing flush ends before the hooks are restored and the
        // results are checked.
        FailingSync disk(dir.path(), EDQUOT);
        EXPECT_FALSE(document.saveFile());
    }
    // The hooks capture asked and path by reference, so they are put back before this test's
    // locals go out of scope.
    DocumentPrompts::restoreDefaults();
    // Exactly one question is expected, keyed by file_not_recorded_error.
    EXPECT_EQ(QStringList{QStringLiteral("file_not_recorded_error")}, asked);
    EXPECT_EQ(1, is_document_modified(document.coreDocument()));
    // The file on disk must still hold the bytes of the first save, from before the page was
    // inserted.
    EXPECT_EQ(saved, fileBytes(path));
}
