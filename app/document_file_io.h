// Document files as bytes: reading a file into its XML (a .vuv file inflated
// within bounds and checked for its version), the facts of a .vuv file's XML,
// compressing for a .vuv file and the safe write of a whole file.
// Invariants: (1) a read accepts regular files only, never blocks on a FIFO or
// device and never allocates more than the caps below, whatever the bytes
// claim; (2) a write replaces the file only when every byte reached the disk:
// otherwise the old file is left as it was.
#pragma once

#include <QByteArray>
#include <QString>

// Far above any real document (the largest known are a few MiB), yet small
// enough that a crafted length cannot exhaust memory.
const qint64 MAX_DOCUMENT_FILE_SIZE = 256 * 1024 * 1024;
const qint64 MAX_DOCUMENT_XML_SIZE = 256 * 1024 * 1024;

// The caps a read keeps to, and so a write: the two above, unless a test
// lowers them to show a document beyond them without building one of
// hundreds of MiB.
struct DocumentSizeCaps {
    qint64 fileBytes = MAX_DOCUMENT_FILE_SIZE;
    qint64 xmlBytes = MAX_DOCUMENT_XML_SIZE;
};
DocumentSizeCaps &documentSizeCaps();

// Failures of readDocumentFile; each is the translation key of its message.
#define FILE_OPEN_ERROR "file_open_error"
#define FILE_READ_ERROR "file_read_error"
#define FILE_FORMAT_ERROR "file_format_error"

// Why a file was refused; each is the translation key of the sentence shown
// under the failure's message, after the file's name.
#define FILE_REASON_MISSING "file_reason_missing"
#define FILE_REASON_NOT_A_FILE "file_reason_not_a_file"
#define FILE_REASON_NO_ACCESS "file_reason_no_access"
#define FILE_REASON_EMPTY "file_reason_empty"
#define FILE_REASON_TOO_LARGE "file_reason_too_large"
#define FILE_REASON_CUT "file_reason_cut"
#define FILE_REASON_NOT_COMPRESSED "file_reason_not_compressed"
#define FILE_REASON_COMPRESSION_DAMAGED "file_reason_compression_damaged"
#define FILE_REASON_ENCODING "file_reason_encoding"
#define FILE_REASON_NOT_XML "file_reason_not_xml"
#define FILE_REASON_NO_DOCUMENT "file_reason_no_document"
#define FILE_REASON_TWO_DOCUMENTS "file_reason_two_documents"
// Reasons the core's reader gives for a document text it refuses.
#define FILE_REASON_DOCTYPE "file_reason_doctype"
#define FILE_REASON_TOO_DEEP "file_reason_too_deep"
#define FILE_REASON_VALUE_TOO_LONG "file_reason_value_too_long"
#define FILE_REASON_BAD_PICTURE "file_reason_bad_picture"
#define FILE_REASON_BAD_MEDIA_KEY "file_reason_bad_media_key"
#define FILE_REASON_BAD_PAGES "file_reason_bad_pages"
#define FILE_REASON_BAD_NUMBER "file_reason_bad_number"
#define FILE_REASON_BAD_FIGURE "file_reason_bad_figure"
#define FILE_REASON_NO_MEMORY "file_reason_no_memory"
// "%1" the file's name, "%2" the reason's sentence.
#define FILE_ERROR_DETAIL "file_error_detail"
// Shown after a load that kept pictures it could not decode.
#define FILE_DAMAGED_PICTURES "file_damaged_pictures"
// Saving under the name of a file that another window holds is refused.
#define FILE_OPEN_IN_OTHER_WINDOW "file_open_in_other_window"
// "%1" the document's file (or its name while it has none): under the
// question asked before a modified document is closed.
#define FILE_CLOSE_DETAIL "file_close_detail"

// 1 when the name ends with ".vuv", whatever the case.
bool isVuvName(const QString &path);

// Reads the file: null on success with the bytes (a .vuv file's inflated XML,
// another file's bytes as they are), else the key of the failure with the
// bytes empty: FILE_OPEN_ERROR for a missing file or one that is not regular,
// FILE_READ_ERROR for an empty, unreadable or oversized one, FILE_FORMAT_ERROR
// for .vuv bytes that do not inflate whole. No version check here. The
// reason (a FILE_REASON_ key) goes to out_reason when asked: null on success.
const char *readDocumentBytes(const QString &path, QByteArray *out_bytes, const char **out_reason = nullptr);

// The .vuv block: a 4-byte big-endian length, then a zlib stream. Inflating
// refuses a claimed length above the XML cap, a stream that ends
// short of it or goes beyond it, and a damaged stream.
QByteArray compressDocumentXml(const QByteArray &xml);
bool inflateDocumentXml(const QByteArray &block, QByteArray *out_xml);

// What the checks of a .vuv file read from its XML.
struct VuvFacts {
    bool wellFormed = false;
    int versionCount = 0;        // cps_document elements under vuv_data with a version
    int copyCount = 0;           // cps_document_copy elements under vuv_data
    QString copyDifferent;       // their `different` attribute (the first)
    QByteArray copyText;         // their text (the first), when asked
};
VuvFacts inspectVuvXml(const QByteArray &xml, bool withCopyText);

// The reason a .vuv file's XML fails the version check (see inspectVuvXml):
// not text in UTF-8, not XML, no document or more than one.
const char *vuvContentReason(const QByteArray &xml, const VuvFacts &facts);
// True for text that is UTF-8 and holds no NUL byte (UTF-16 text holds many).
bool isUtf8Text(const QByteArray &bytes);

// Which file a name leads to, as it stands: its place on the disk, its size and
// the time of its last change (to the nanosecond). A name without a regular
// file behind it has the stamp of none.
struct FileStamp {
    bool exists = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp &other) const;
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
FileStamp fileStampOf(const QString &path);

// Writes the bytes to a temporary file beside path and renames it over path
// only when all were written and flushed; the file keeps the old file's
// permissions. False leaves path as it was.
bool writeFileSafely(const QString &path, const QByteArray &bytes);
