// A JPEG photo whose Exif orientation says how the camera was held: the
// pixels stay as the sensor saw them, the tag says how to turn them.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

// 64 x 32 pixels, red on the left half and blue on the right, with the
// orientation tag (1 upright, 3 upside down, 6 and 8 turned a quarter).
inline QByteArray turnedPhoto(quint16 orientation) {
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, x < 32 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    // An APP1 segment right after the start marker: "Exif", a little-endian
    // TIFF header and one directory entry, the orientation (tag 0x0112).
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    uchar value[4] = {};
    qToLittleEndian<quint16>(orientation, value);
    exif.append(reinterpret_cast<const char *>(value), 4).append(QByteArray(4, 0));
    uchar length[2];
    qToBigEndian<quint16>(quint16(exif.size() + 2), length);
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + QByteArray(reinterpret_cast<const char *>(length), 2) + exif +
           jpeg.mid(2);
}
