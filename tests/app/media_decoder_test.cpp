#include "ui_base/media_decoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "support/turned_photo.h"

namespace {

// A picture with enough detail that every format needs several blocks.
QImage samplePicture() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 255));
    return image;
}

QByteArray written(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << qPrintable(writer.errorString());
    return bytes;
}

// Qt writes no GIF: a 3 x 2 picture, red green blue over blue green red.
QByteArray sampleGif() {
    static const unsigned char gif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf1, 0x00, 0x00, 0xff, 0x00,
        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04,
        0x44, 0x24, 0x01, 0x05, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

QByteArray sample(const char *format) {
    if (QByteArray(format) == "gif") return sampleGif();
    return written(samplePicture(), format);
}

const char *const FORMATS[] = {"png", "jpeg", "gif", "tiff", "bmp"};

void appendChunk(QByteArray *png, const char *type, const QByteArray &data) {
    uchar length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    png->append(reinterpret_cast<const char *>(length), 4);
    QByteArray body = QByteArray(type, 4) + data;
    png->append(body);
    uchar crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc);
    png->append(reinterpret_cast<const char *>(crc), 4);
}

// A valid black-and-white PNG of side x side pixels: tiny on disk (its rows
// of zeros compress to almost nothing), huge once decoded.
QByteArray blankPng(quint32 side) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(side, reinterpret_cast<uchar *>(header.data()));
    qToBigEndian<quint32>(side, reinterpret_cast<uchar *>(header.data()) + 4);
    header[8] = 1;   // bit depth
    header[9] = 0;   // grey
    appendChunk(&png, "IHDR", header);
    z_stream stream = {};
    deflateInit(&stream, 1);
    const std::vector<unsigned char> row(1 + (side + 7) / 8, 0);   // filter byte and pixels
    std::vector<unsigned char> out(1 << 16);
    QByteArray compressed;
    for (quint32 y = 0; y < side; ++y) {
        stream.next_in = const_cast<Bytef *>(row.data());
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char *>(out.data()), int(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(&png, "IDAT", compressed);
    appendChunk(&png, "IEND", QByteArray());
    return png;
}


}  // namespace

TEST(MediaDecoder, FindsEachFormatFromTheBytes) {
    for (const char *format : FORMATS) {
        SCOPED_TRACE(format);
        const QByteArray bytes = sample(format);
        EXPECT_EQ(QByteArray(format), MediaDecoder::format(bytes));
        const QImage image = MediaDecoder::decode(bytes.constData(), bytes.size());
        ASSERT_FALSE(image.isNull());
        const QSize expected = QByteArray(format) == "gif" ? QSize(3, 2) : QSize(64, 48);
        EXPECT_EQ(expected, image.size());
    }
    // Lossless formats give the pixels back.
    EXPECT_EQ(samplePicture(), MediaDecoder::decode(sample("png")).convertToFormat(QImage::Format_RGB32));
    const QImage gif = MediaDecoder::decode(sampleGif());
    EXPECT_EQ(qRgb(255, 0, 0), gif.pixel(0, 0));
    EXPECT_EQ(qRgb(0, 0, 255), gif.pixel(2, 0));
    EXPECT_EQ(qRgb(255, 0, 0), gif.pixel(2, 1));
}

TEST(MediaDecoder, RefusesOtherContent) {
    const QByteArray cases[] = {QByteArray(), QByteArray("not an image at all"),
                                written(samplePicture(), "ppm"), written(samplePicture(), "xpm")};
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.left(16).toHex().constData());
        EXPECT_TRUE(MediaDecoder::format(bytes).isEmpty());
        EXPECT_TRUE(MediaDecoder::decode(bytes).isNull());
    }
    EXPECT_TRUE(MediaDecoder::decode(nullptr, 10).isNull());
    const QByteArray png = sample("png");
    EXPECT_TRUE(MediaDecoder::decode(png.constData(), 0).isNull());
}

// Qt's own readers show some cut files half grey; none is accepted here.
TEST(MediaDecoder, RefusesTruncatedFiles) {
    for (const char *format : FORMATS) {
        const QByteArray bytes = sample(format);
        for (int kept : {bytes.size() - 1, bytes.size() - 2, bytes.size() * 9 / 10, bytes.size() / 2, 12}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(kept));
            EXPECT_TRUE(MediaDecoder::decode(bytes.left(kept)).isNull());
        }
    }
}

// The size is read first: a PNG of a few hundred kilobytes that would take
// 400 million pixels is refused without decoding it.
TEST(MediaDecoder, RefusesPicturesAboveTheLimit) {
    const QByteArray small = blankPng(100);
    ASSERT_FALSE(MediaDecoder::decode(small).isNull());
    const QByteArray huge = blankPng(20000);
    EXPECT_LT(huge.size(), 4 * 1000 * 1000);
    EXPECT_EQ(QByteArray("png"), MediaDecoder::format(huge));
    EXPECT_TRUE(MediaDecoder::decode(huge).isNull());
}

// The whole-file check of a BMP multiplies header fields: widths, heights and
// bit counts at their largest are refused without overflowing (a build with
// the undefined-behaviour sanitizer stops on an overflow here).
TEST(MediaDecoder, RefusesBmpHeadersAtTheirLargest) {
    struct Case {
        qint32 width, height;
        quint16 bits;
    } cases[] = {{0x7fffffff, qint32(0x80000000), 0xffff}, {qint32(0x80000000), 0x7fffffff, 32}, {1, -1, 0xffff}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        uchar header[54] = {'B', 'M'};
        qToLittleEndian<quint32>(54, header + 10);   // pixel offset
        qToLittleEndian<quint32>(40, header + 14);   // header size
        qToLittleEndian<qint32>(c.width, header + 18);
        qToLittleEndian<qint32>(c.height, header + 22);
        qToLittleEndian<quint16>(1, header + 26);
        qToLittleEndian<quint16>(c.bits, header + 28);
        const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(header), sizeof header) + QByteArray(64, 0);
        EXPECT_TRUE(MediaDecoder::decode(bytes).isNull());
    }
}

// A GIF reports its first frame's size, yet is drawn on its logical screen:
// a three-pixel frame on a screen of 18759 x 9542 took 700 MB to decode.
TEST(MediaDecoder, RefusesGifsWhoseScreenIsAboveTheLimit) {
    QByteArray gif = sampleGif();
    ASSERT_FALSE(MediaDecoder::decode(gif).isNull());
    struct Case {
        quint16 width, height;
        bool refused;
    } cases[] = {{3, 2, false}, {300, 200, false}, {18759, 9542, true}, {65535, 65535, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        qToLittleEndian<quint16>(c.width, reinterpret_cast<uchar *>(gif.data()) + 6);
        qToLittleEndian<quint16>(c.height, reinterpret_cast<uchar *>(gif.data()) + 8);
        EXPECT_EQ(c.refused, MediaDecoder::decode(gif).isNull());
    }
}

// A photo taken with the camera turned keeps its pixels as the sensor saw
// them and says how to turn them: it is shown the way the camera was held,
// as everywhere else, not on its side.
TEST(MediaDecoder, TurnsPhotosAsTheirCameraSays) {
    struct Case {
        quint16 orientation;
        QSize size;
        QRgb topLeft, bottomRight;
    } cases[] = {{1, QSize(64, 32), qRgb(255, 0, 0), qRgb(0, 0, 255)},
                 {3, QSize(64, 32), qRgb(0, 0, 255), qRgb(255, 0, 0)},
                 {6, QSize(32, 64), qRgb(255, 0, 0), qRgb(0, 0, 255)},
                 {8, QSize(32, 64), qRgb(0, 0, 255), qRgb(255, 0, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const QImage image = MediaDecoder::decode(turnedPhoto(c.orientation));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(c.size, image.size());
        const QRgb corners[2] = {image.pixel(2, 2), image.pixel(image.width() - 3, image.height() - 3)};
        const QRgb expected[2] = {c.topLeft, c.bottomRight};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(qRed(expected[i]), qRed(corners[i]), 40) << i;
            EXPECT_NEAR(qBlue(expected[i]), qBlue(corners[i]), 40) << i;
        }
    }
}
