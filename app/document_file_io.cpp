// Document files as bytes (see document_file_io.h).
#include "app/document_file_io.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <errno.h>
#include <expat.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "ui_base/whole_file.h"

bool isVuvName(const QString &path) { return path.endsWith(QLatin1String(".vuv"), Qt::CaseInsensitive); }

DocumentSizeCaps &documentSizeCaps() {
    static DocumentSizeCaps caps;
    return caps;
}

// Reads a regular file whole through one descriptor, so that what is checked is
// what is read: opened without blocking (a FIFO would wait for a writer), then
// tested for its type and size.
static const char *readRegularFile(const QString &path, QByteArray *out, const char **reason) {
    // The name is turned into the platform's local file-name encoding for the POSIX calls.
    const QByteArray native = QFile::encodeName(path);
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once. O_CLOEXEC keeps the
    // descriptor out of child processes, and O_NOCTTY keeps a terminal from becoming the
    // controlling terminal.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = errno == ENOENT ? FILE_REASON_MISSING : FILE_REASON_NO_ACCESS;
        return FILE_OPEN_ERROR;
    }
    struct stat info;
    // fstat runs on the descriptor already open, so the type and size checked belong to the file
    // that is read, even if the name is pointed elsewhere meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *reason = FILE_REASON_NOT_A_FILE;
        return FILE_OPEN_ERROR;
    }
    // An empty regular file is refused as empty. With a test cap of 1000 bytes, a 1001-byte file
    // is refused as too large.
    if (info.st_size <= 0 || info.st_size > documentSizeCaps().fileBytes) {
        ::close(fd);
        *reason = info.st_size <= 0 ? FILE_REASON_EMPTY : FILE_REASON_TOO_LARGE;
        return FILE_READ_ERROR;
    }
    QByteArray bytes;
    bytes.resize(static_cast<int>(info.st_size));
    qint64 done = 0;
    while (done < info.st_size) {
        // Each read asks only for the bytes still missing, so bytes added after fstat are never
        // read.
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(info.st_size - done));
        // A read interrupted by a signal is retried without counting anything.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // an error, or the file shrank while read
        done += n;
    }
    ::close(fd);
    // Fewer bytes than fstat reported means the file shrank or a read failed. In that case out is
    // left as it was.
    if (done != info.st_size) {
        *reason = FILE_REASON_CUT;
        return FILE_READ_ERROR;
    }
    *out = bytes;
    return nullptr;
}

// A zlib stream opens with a header whose first byte names deflate and whose
// two bytes are a multiple of 31: other bytes after the length were never
// compressed by us (a plain document given the .vuv name, or random bytes).
static bool startsLikeVuvBlock(const QByteArray &bytes) {
    // Four length bytes and two zlib header bytes are needed before the header can be judged.
    if (bytes.size() < 6) return false;
    const uchar cmf = uchar(bytes[4]), flg = uchar(bytes[5]);
    // The low nibble 8 names deflate, and a high nibble of at most 7 limits the window. For
    // example, 0x78 0x9C gives 0x789C = 30876 = 31 × 996, so it passes.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

const char *readDocumentBytes(const QString &path, QByteArray *out_bytes, const char **out_reason) {
    out_bytes->clear();
    const char *reason = nullptr;
    if (out_reason) *out_reason = nullptr;
    // why points at the caller's slot or at a local one, so the steps below can write a reason
    // unconditionally.
    const char **why = out_reason ? out_reason : &reason;
    QByteArray bytes;
    if (const char *error = readRegularFile(path, &bytes, why)) return error;
    if (!isVuvName(path)) {
        *out_bytes = bytes;
        return nullptr;
    }
    // When inflating fails, a valid zlib header means the bytes were compressed but damaged.
    // Anything else never was a compressed block.
    if (!inflateDocumentXml(bytes, out_bytes)) {
        *why = startsLikeVuvBlock(bytes) ? FILE_REASON_COMPRESSION_DAMAGED : FILE_REASON_NOT_COMPRESSED;
        return FILE_FORMAT_ERROR;
    }
    return nullptr;
}

bool isUtf8Text(const QByteArray &bytes) {
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *end = p + bytes.size();
    while (p < end) {
        const uchar c = *p++;
        // A NUL byte fails the check, although UTF-8 allows it.
        if (c == 0) return false;
        if (c < 0x80) continue;
        int more = 0;
        quint32 code = 0, least = 0;
        // The lead byte sets how many continuation bytes follow and the smallest value they may
        // encode. A stray continuation byte or a byte of 0xF8 and above fails.
        if ((c & 0xE0) == 0xC0) more = 1, code = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) more = 2, code = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) more = 3, code = c & 0x07, least = 0x10000;
        else return false;
        // A sequence cut off by the end of the buffer fails.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        p += more;
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    }
    return true;
}

// Malformed bytes that are valid UTF-8 are told as not XML, and other malformed bytes as an
// encoding fault. Well-formed XML with no versioned document is told as no document, and any other
// count as two documents.
const char *vuvContentReason(const QByteArray &xml, const VuvFacts &facts) {
    if (!facts.wellFormed) return isUtf8Text(xml) ? FILE_REASON_NOT_XML : FILE_REASON_ENCODING;
    return facts.versionCount == 0 ? FILE_REASON_NO_DOCUMENT : FILE_REASON_TWO_DOCUMENTS;
}

// qCompress writes the 4-byte big-endian length that inflateDocumentXml reads back.
QByteArray compressDocumentXml(const QByteArray &xml) { return qCompress(xml); }

bool inflateDocumentXml(const QByteArray &block, QByteArray *out_xml) {
    out_xml->clear();
    if (block.size() < 4) return false;
    const uchar *b = reinterpret_cast<const uchar *>(block.constData());
    const quint32 claimed = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    // A claim of zero is refused too, since a document's XML is never empty.
    if (claimed == 0 || claimed > documentSizeCaps().xmlBytes) return false;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(block.constData() + 4));
    stream.avail_in = static_cast<uInt>(block.size() - 4);
    // Grow with what the stream actually gives, never straight to the claimed
    // length: a few crafted bytes may claim 256 MiB.
    QByteArray xml;
    // A 1000-byte block claiming 1 MiB starts at 4 × 1000 + 65536 = 69536 bytes. It then doubles
    // to 139072 and so on, stopping at 1048576.
    qint64 capacity = qMin<qint64>(claimed, qint64(block.size()) * 4 + 65536);
    xml.resize(static_cast<int>(capacity));
    int status = Z_OK;
    while (status == Z_OK) {
        if (qint64(stream.total_out) == capacity) {
            // Reaching the claimed length ends growth, and a one-byte probe follows instead.
            if (capacity == claimed) {
                // Full: the stream must end here without giving more.
                char probe = 0;
                stream.next_out = reinterpret_cast<Bytef *>(&probe);
                stream.avail_out = 1;
                status = inflate(&stream, Z_FINISH);
                // A byte written into the probe means the stream holds more than it claimed.
                if (qint64(stream.total_out) != capacity) status = Z_DATA_ERROR;
                break;
            }
            capacity = qMin<qint64>(claimed, capacity * 2);
            xml.resize(static_cast<int>(capacity));
        }
        stream.next_out = reinterpret_cast<Bytef *>(xml.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(capacity - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        // With all input used and no progress, the stream was cut short. Otherwise Z_BUF_ERROR
        // only means the buffer filled, and the loop grows it.
        if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_DATA_ERROR;   // cut short
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    const qint64 produced = qint64(stream.total_out);
    inflateEnd(&stream);
    // Success needs the stream to end exactly at the claimed length.
    if (status != Z_STREAM_END || produced != claimed) return false;
    xml.resize(static_cast<int>(produced));
    *out_xml = xml;
    return true;
}

// The checks read the tags with expat, the core's own parser: a stream reader
// of Qt's costs several times a parse for the same answer.
struct VuvScan {
    // The parser is kept so that the DOCTYPE handler can stop it.
    XML_Parser parser;
    VuvFacts *facts;
    bool withCopyText;
    // depth counts open elements, and the root is at depth 1.
    int depth;
    bool rootIsVuv;
    // This stays true inside the first copy element, including its nested elements, until that
    // element ends.
    bool inCopy;
};

static void XMLCALL scanStart(void *data, const XML_Char *name, const XML_Char **attributes) {
    VuvScan *scan = static_cast<VuvScan *>(data);
    ++scan->depth;
    if (scan->depth == 1) scan->rootIsVuv = strcmp(name, "vuv_data") == 0;
    // Only children of a vuv_data root are looked at.
    if (scan->depth != 2 || !scan->rootIsVuv) return;
    const bool document = strcmp(name, "cps_document") == 0;
    const bool copy = strcmp(name, "cps_document_copy") == 0;
    // Every copy element is counted, but only the first has its attribute and text read.
    if (copy && ++scan->facts->copyCount != 1) return;
    for (int i = 0; attributes[i]; i += 2) {
        // A cps_document without a version attribute adds nothing. Two version attributes on one
        // element count twice.
        if (document && strcmp(attributes[i], "version") == 0) ++scan->facts->versionCount;
        if (copy && strcmp(attributes[i], "different") == 0)
            scan->facts->copyDifferent = QString::fromUtf8(attributes[i + 1]);
    }
    if (copy) scan->inCopy = scan->withCopyText;
}

static void XMLCALL scanEnd(void *data, const XML_Char *) {
    VuvScan *scan = static_cast<VuvScan *>(data);
    if (scan->depth == 2) scan->inCopy = false;
    --scan->depth;
}

static void XMLCALL scanText(void *data, const XML_Char *text, int length) {
    VuvScan *scan = static_cast<VuvScan *>(data);
    if (scan->inCopy) scan->facts->copyText.append(text, length);
}

// Document files declare no types and no entities: a DOCTYPE ends the scan.
static void XMLCALL scanDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
    // A stop that cannot be resumed makes XML_Parse report failure, so wellFormed ends false.
    XML_StopParser(static_cast<VuvScan *>(data)->parser, XML_FALSE);
}

VuvFacts inspectVuvXml(const QByteArray &xml, bool withCopyText) {
    VuvFacts facts;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    // If no parser is created, the result is not well formed.
    if (!parser) return facts;
    VuvScan scan = {parser, &facts, withCopyText, 0, false, false};
    XML_SetUserData(parser, &scan);
    XML_SetElementHandler(parser, scanStart, scanEnd);
    // Text is delivered only when it was asked for.
    if (withCopyText) XML_SetCharacterDataHandler(parser, scanText);
    XML_SetStartDoctypeDeclHandler(parser, scanDoctype);
    // The whole buffer is parsed in one call marked as final.
    facts.wellFormed = XML_Parse(parser, xml.constData(), xml.size(), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!facts.wellFormed) {
        // After a failed parse, versionCount is 0, so the load refuses the file. The copy count
        // and attribute are left as scanned.
        facts.versionCount = 0;
        facts.copyText.clear();
    }
    return facts;
}

bool FileStamp::operator==(const FileStamp &other) const {
    // Two stamps of missing files compare equal, since all their fields keep their defaults.
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           seconds == other.seconds && nanoseconds == other.nanoseconds;
}

FileStamp fileStampOf(const QString &path) {
    FileStamp stamp;
    struct stat info;
    // stat follows symbolic links. A directory, FIFO or device gets the stamp of a missing file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.exists = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    // st_mtim gives the change time to the nanosecond, so two writes within one second still
    // differ.
    stamp.seconds = qint64(info.st_mtim.tv_sec);
    stamp.nanoseconds = qint64(info.st_mtim.tv_nsec);
    return stamp;
}

bool writeFileSafely(const QString &path, const QByteArray &bytes) { return replaceFileWhole(path, bytes); }
