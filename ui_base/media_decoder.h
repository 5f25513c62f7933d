// Decodes the image bytes a document keeps in its media. The format is found
// from the bytes alone; the picture's size is read before any pixel, so that
// a small file cannot claim a huge picture, and a file cut short is refused
// instead of being shown half drawn.
#pragma once

#include <QByteArray>
#include <QImage>

class MediaDecoder {
public:
    // The largest picture decoded: 64 million pixels is 256 MB as 32-bit
    // pixels, beyond any image a page shows.
    static const qint64 MAX_PIXELS = 64LL * 1000 * 1000;

    // The picture, turned as its orientation tag says (a photo taken with the
    // camera turned), or a null image for bytes that are not a whole PNG,
    // JPEG, GIF, TIFF or BMP file, or that describe more than MAX_PIXELS pixels.
    static QImage decode(const QByteArray &bytes);
    static QImage decode(const char *bytes, int size);
    // The format found from the bytes ("png", "jpeg", "gif", "tiff", "bmp"),
    // empty for any other content.
    static QByteArray format(const QByteArray &bytes);
};
