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

// Failures of readDocumentFile; each is the translation key of its message.
#define FILE_OPEN_ERROR "file_open_error"
#define FILE_READ_ERROR "file_read_error"
#define FILE_FORMAT_ERROR "file_format_error"

// 1 when the name ends with ".vuv", whatever the case.
bool isVuvName(const QString &path);

// Reads the file: null on success with the bytes (a .vuv file's inflated XML,
// another file's bytes as they are), else the key of the failure with the
// bytes empty: FILE_OPEN_ERROR for a missing file or one that is not regular,
// FILE_READ_ERROR for an empty, unreadable or oversized one, FILE_FORMAT_ERROR
// for .vuv bytes that do not inflate whole. No version check here.
const char *readDocumentBytes(const QString &path, QByteArray *out_bytes);

// The .vuv block: a 4-byte big-endian length, then a zlib stream. Inflating
// refuses a claimed length above MAX_DOCUMENT_XML_SIZE, a stream that ends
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

// Writes the bytes to a temporary file beside path and renames it over path
// only when all were written and flushed; the file keeps the old file's
// permissions. False leaves path as it was.
bool writeFileSafely(const QString &path, const QByteArray &bytes);
