// The one route from media bytes to pictures (see media_decoder.h). Qt's
// readers accept some truncated files (JPEG, BMP, GIF) and fill the missing
// part: the structural end of those formats is checked here first.
#include "ui_base/media_decoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {

const char *const ACCEPTED_FORMATS[] = {"png", "jpeg", "gif", "tiff", "bmp"};

quint32 littleEndian32(const QByteArray &bytes, int at) {
    if (at < 0 || at + 4 > bytes.size()) return 0;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 littleEndian16(const QByteArray &bytes, int at) {
    if (at < 0 || at + 2 > bytes.size()) return 0;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// A PNG ends with its whole IEND chunk (type and check value); Qt's reader
// stops after the pixel data and would not notice it missing.
bool pngIsWhole(const QByteArray &bytes) {
    const int end = bytes.lastIndexOf("IEND");
    return end >= 0 && end + 8 <= bytes.size();
}

// The image data of a JPEG ends with the end-of-image marker after its last
// scan; markers cannot occur inside entropy-coded data (0xFF is stuffed).
bool jpegIsWhole(const QByteArray &bytes) {
    const int lastScan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    return lastScan >= 0 && bytes.indexOf(QByteArray("\xFF\xD9", 2), lastScan + 2) >= 0;
}

// A GIF ends with its trailer byte; only zero padding may follow it.
bool gifIsWhole(const QByteArray &bytes) {
    int end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == 0) --end;
    return end > 0 && uchar(bytes.at(end - 1)) == 0x3B;
}

// A BMP holds at least the size its header states; an uncompressed one holds
// every row from its pixel offset on.
bool bmpIsWhole(const QByteArray &bytes) {
    const qint64 size = bytes.size();
    const qint64 fileSize = littleEndian32(bytes, 2);
    if (fileSize > size) return false;
    const qint64 pixelOffset = littleEndian32(bytes, 10);
    const quint32 headerSize = littleEndian32(bytes, 14);
    if (headerSize < 40) return pixelOffset <= size;
    const qint64 width = qint32(littleEndian32(bytes, 18));
    const qint64 height = qAbs(qint64(qint32(littleEndian32(bytes, 22))));
    const int bitsPerPixel = littleEndian16(bytes, 28);
    const quint32 compression = littleEndian32(bytes, 30);
    const qint64 imageSize = littleEndian32(bytes, 34);
    const qint64 available = size - pixelOffset;
    if (available < 0 || imageSize > available) return false;
    if (compression == 0 || compression == 3) {
        // Compared by division: rows times height can pass 64 bits.
        const qint64 rowBytes = (qAbs(width) * bitsPerPixel + 31) / 32 * 4;
        if (height > 0 && rowBytes > available / height) return false;
    }
    return true;
}

// The size Qt's GIF reader draws into is the logical screen's from the file
// header, while the size it reports is the first frame's: a frame of a few
// pixels on a screen of 18000 x 9000 took 700 MB. Both count.
QSize gifScreenSize(const QByteArray &bytes) {
    return QSize(littleEndian16(bytes, 6), littleEndian16(bytes, 8));
}

bool isWhole(const QByteArray &format, const QByteArray &bytes) {
    if (format == "png") return pngIsWhole(bytes);
    if (format == "jpeg") return jpegIsWhole(bytes);
    if (format == "gif") return gifIsWhole(bytes);
    if (format == "bmp") return bmpIsWhole(bytes);
    // The TIFF reader fails on missing data itself.
    return true;
}

}  // namespace

QByteArray MediaDecoder::format(const QByteArray &bytes) {
    QByteArray data(bytes);
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return QByteArray();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray found = reader.format();
    for (const char *accepted : ACCEPTED_FORMATS)
        if (found == accepted) return found;
    return QByteArray();
}

QImage MediaDecoder::decode(const char *bytes, int size) {
    if (!bytes || size <= 0) return QImage();
    return decode(QByteArray::fromRawData(bytes, size));
}

QImage MediaDecoder::decode(const QByteArray &bytes) {
    const QByteArray found = format(bytes);
    if (found.isEmpty() || !isWhole(found, bytes)) return QImage();
    QByteArray data(bytes);
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    QImageReader reader(&buffer, found);
    reader.setDecideFormatFromContent(true);
    // A photo taken with the camera turned says how to turn its pixels: shown
    // as stored, a portrait photo would lie on its side. Turning keeps the
    // number of pixels, so the cap below holds for the turned picture.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return QImage();
    if (qint64(size.width()) * size.height() > MAX_PIXELS) return QImage();
    if (found == "gif") {
        const QSize drawn = size.expandedTo(gifScreenSize(bytes));
        if (qint64(drawn.width()) * drawn.height() > MAX_PIXELS) return QImage();
    }
    QImage image;
    if (!reader.read(&image)) return QImage();
    return image;
}
