// The page view's textures: the table of 61 built-in textures loaded from the
// resource pictures, the upload rules of run-time images (power-of-two sizes,
// edge fill, host-made mipmaps) and the cache of run-time textures keyed by
// kind, MD5 key and size, aged every frame and purged when unused.
#include "view/graphic_view.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>

#include "core/base/core_arrays.h"
#include "core/base/md5.h"
#include "core/render/texture_slots.h"
#include "view/view_document.h"

namespace {

// GL_CLAMP_TO_EDGE is not in the 1.1 header; the value is fixed by OpenGL 1.2.
const GLint kClampToEdge = 0x812F;
// An entry whose counter reaches this was not looked up in the last complete frame.
const int kUnusedFrames = 2;
// A counter that any purge removes.
const int kRemoveNow = 1234;

// Reads the first 8 of the 16 key bytes as one integer, which serves as the bucket in cacheIndex.
// Copying with memcpy means the key bytes need no particular alignment. The key must hold at least
// 8 bytes.
quint64 keyHead(const unsigned char *key) {
    quint64 head = 0;
    std::memcpy(&head, key, sizeof head);
    return head;
}

// One built-in texture. format is passed to glTexImage2D as both the internal and the pixel
// format. The repeat flags choose GL_REPEAT over clamp-to-edge on each axis. mipmaps selects
// trilinear minification and host-made levels.
struct TableRow {
    const char *resource;   // under :/resources/bitmaps/, none for an empty slot
    GLenum format;
    bool repeatS, repeatT, mipmaps;
};

// Point pictures: alpha only, clamped on both axes, one level.
#define ALPHA_POINT(name) {"points/" name ".png", GL_ALPHA, false, false, false}
// Colour pictures clamped on both axes, with mipmaps.
#define RGBA_CLAMP(name) {name, GL_RGBA, false, false, true}

const TableRow kTable[TEXTURE_SLOT_COUNT] = {
    ALPHA_POINT("point_vcl1"), ALPHA_POINT("point_vcl2"), ALPHA_POINT("point_vcl3"),
    ALPHA_POINT("point_vct1"), ALPHA_POINT("point_vct2"), ALPHA_POINT("point_vct3"),
    ALPHA_POINT("point_dcl1"), ALPHA_POINT("point_dcl2"), ALPHA_POINT("point_dcl3"),
    ALPHA_POINT("point_dct1"), ALPHA_POINT("point_dct2"), ALPHA_POINT("point_dct3"),
    ALPHA_POINT("point_dil1"), ALPHA_POINT("point_dil2"), ALPHA_POINT("point_dil3"),
    ALPHA_POINT("point_dit1"), ALPHA_POINT("point_dit2"), ALPHA_POINT("point_dit3"),
    ALPHA_POINT("point_sql1"), ALPHA_POINT("point_sql2"), ALPHA_POINT("point_sql3"),
    ALPHA_POINT("point_sqt1"), ALPHA_POINT("point_sqt2"), ALPHA_POINT("point_sqt3"),
    {"lines/line_full.png", GL_ALPHA, true, false, false},
    {"lines/line_crapo.png", GL_ALPHA, true, false, false},
    {"lines/line_background_outline.png", GL_ALPHA, true, false, false},
    {"arrows/arrow.png", GL_ALPHA, true, false, false},
    {"arrows/arrow_blurred.png", GL_ALPHA, true, false, false},
    {"arrows/arrow_crapo.png", GL_ALPHA, true, false, false},
    RGBA_CLAMP("calculator/key_red_up.png"), RGBA_CLAMP("calculator/key_green_up.png"),
    RGBA_CLAMP("calculator/key_blue_up.png"), RGBA_CLAMP("calculator/key_red_down.png"),
    RGBA_CLAMP("calculator/key_green_down.png"), RGBA_CLAMP("calculator/key_blue_down.png"),
    RGBA_CLAMP("calculator/body.png"), RGBA_CLAMP("calculator/form1.png"), RGBA_CLAMP("calculator/form2.png"),
    RGBA_CLAMP("calculator/close.png"),
    {nullptr, 0, false, false, false},
    RGBA_CLAMP("slider/thumb_v.png"), RGBA_CLAMP("slider/thumb_h.png"), RGBA_CLAMP("slider/thumb_hilited_v.png"),
    RGBA_CLAMP("slider/thumb_hilited_h.png"),
    {"slider/bar_left.png", GL_RGBA, true, true, true},
    {"slider/bar_top.png", GL_RGBA, true, true, true},
    RGBA_CLAMP("qcm/checked.png"), RGBA_CLAMP("qcm/unchecked.png"), RGBA_CLAMP("qcm/radio_checked.png"),
    RGBA_CLAMP("qcm/radio_checked_grayed.png"), RGBA_CLAMP("qcm/radio_unchecked.png"),
    RGBA_CLAMP("hints/object_rotation_axis.png"),
    {"notebook/spiral.png", GL_RGBA, false, true, true},
    {"notebook/shadow_n.png", GL_RGBA, true, false, true},
    {"notebook/shadow_s.png", GL_RGBA, true, false, true},
    {"notebook/shadow_e.png", GL_RGBA, false, true, true},
    RGBA_CLAMP("notebook/shadow_ne.png"), RGBA_CLAMP("notebook/shadow_nw.png"),
    RGBA_CLAMP("notebook/shadow_se.png"), RGBA_CLAMP("notebook/shadow_sw.png"),
};

#undef ALPHA_POINT
#undef RGBA_CLAMP

// Names created by newTexture minus names freed by freeTextureName, shared by every view in the
// process. liveTextureCount reports it.
int liveTextures = 0;

// Binds the new name so that the glTexParameter and glTexImage2D calls that follow apply to it. A
// zero name is not counted.
GLuint newTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name) ++liveTextures;
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

// Zero means no texture. Resetting the name to 0 makes a second call on the same field do nothing,
// so the table and cache can be freed more than once without double counting.
void freeTextureName(unsigned int &name) {
    if (!name) return;
    GLuint gl = name;
    glDeleteTextures(1, &gl);
    --liveTextures;
    name = 0;
}

// Eight-bit pictures are uploaded as one byte per texel rather than as RGBA.
bool isGrey(const QImage &image) {
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8;
}

// The grey levels of an 8-bit picture, one byte per texel, rows packed.
QByteArray greyLevels(const QImage &image) {
    // For Format_Indexed8 the byte is a palette index, so the red of the palette colour is taken.
    // For Format_Grayscale8 the byte is the level itself. Output rows are exactly width bytes.
    QByteArray bytes(image.width() * image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar level = row[x];
            if (image.format() == QImage::Format_Indexed8) level = uchar(qRed(image.color(row[x])));
            bytes[y * image.width() + x] = char(level);
        }
    }
    return bytes;
}

// An alignment of 1 is needed because packed grey rows of odd width, such as 5 bytes, are not
// 4-byte multiples.
void upload(GLint level, GLenum internal, GLenum format, int width, int height, const void *pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

// An RGBA copy whose rows are packed (QImage rows are 4-byte aligned anyway).
void uploadRgba(GLint level, QImage image, GLenum internal) {
    // The image is taken by value, so the conversion and byte swap never reach the caller's
    // picture.
    image = image.convertToFormat(QImage::Format_ARGB32);
    argbToRgba(image);
    upload(level, internal, GL_RGBA, image.width(), image.height(), image.constBits());
}

// Returns -1 for any character that is not a hex digit, which callers treat as a bad key.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int GraphicView::liveTextureCount() { return liveTextures; }

// The key is the MD5 digest of the text's bytes up to its terminator. A null text and an empty
// text give the same key.
void textureKey(const char *text, unsigned char key[16]) {
    Md5Context context;
    init_md5(&context);
    if (text) update_md5(&context, text, int(std::strlen(text)));
    final_md5(&context, key);
}

// Compares all 16 bytes.
bool isSameTextureKey(const unsigned char *a, const unsigned char *b) { return std::memcmp(a, b, 16) == 0; }

// Swaps in place. Premultiplied pictures are first turned into straight alpha. Any format other
// than RGB32 or ARGB32 is left untouched and reported with false.
bool argbToRgba(QImage &image) {
    if (image.format() == QImage::Format_ARGB32_Premultiplied) image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) return false;
    // The words are 0xAARRGGBB; on a little-endian host their bytes read
    // B, G, R, A: exchanging the first and third gives R, G, B, A.
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar *p = row + 4 * x;
            const uchar first = p[0];
            p[0] = p[2];
            p[2] = first;
        }
    }
    return true;
}

// Loads one table picture into a new bound texture and returns its name. A name is made even when
// the picture is missing.
unsigned int loadResourceTexture(const char *name, int format, bool repeatS, bool repeatT, bool mipmaps) {
    QImage image(QString::fromLatin1(":/resources/bitmaps/") + QString::fromLatin1(name));
    // Colour pictures are converted to ARGB32 once, so every mipmap level below is scaled from the
    // same format. Grey pictures keep one byte per texel.
    if (!isGrey(image) && !image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32);
    GLuint texture = newTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS ? GL_REPEAT : kClampToEdge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : kClampToEdge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture gets no image data, and no mipmap filter is asked for.
    if (image.isNull()) {
        // A missing picture gives an empty texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        return texture;
    }
    // Wrap and magnification are set before this check, so even an empty texture has them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // Fills exactly one of the two buffers. The callers pick grey when it is non-empty and the
    // RGBA bits otherwise. rgba must outlive the upload because constBits points into it.
    auto levelBytes = [&](const QImage &picture, QByteArray *grey, QImage *rgba) {
        if (isGrey(picture)) {
            *grey = greyLevels(picture);
        } else {
            *rgba = picture.convertToFormat(QImage::Format_ARGB32);
            argbToRgba(*rgba);
        }
    };
    int width = image.width(), height = image.height();
    QByteArray grey;
    QImage rgba;
    levelBytes(image, &grey, &rgba);
    upload(0, GLenum(format), GLenum(format), width, height, grey.isEmpty() ? static_cast<const void *>(rgba.constBits()) : grey.constData());
    if (!mipmaps) return texture;
    // Each side is halved on its own down to 1. For example, 64×16 gives levels 1–6 at 32×8, 16×4,
    // 8×2, 4×1, 2×1 and 1×1. Every level is scaled from the full picture.
    for (int level = 1; width > 1 || height > 1; ++level) {
        if (width > 1) width /= 2;
        if (height > 1) height /= 2;
        QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Smooth scaling can return a colour format. Converting back keeps every level at one byte
        // per texel like level 0.
        if (isGrey(image) && !isGrey(scaled)) scaled = scaled.convertToFormat(QImage::Format_Grayscale8);
        // Without clearing, a grey buffer left from the level above would be uploaded again
        // instead of the new level.
        grey.clear();
        levelBytes(scaled, &grey, &rgba);
        upload(level, GLenum(format), GLenum(format), width, height,
               grey.isEmpty() ? static_cast<const void *>(rgba.constBits()) : grey.constData());
    }
    return texture;
}

// The two glGetString results are discarded. With nonPowerOfTwo false, textureSize always rounds
// up to powers of two. A view without a textures array loads no table.
void GraphicView::initializeGL() {
    glGetString(GL_EXTENSIONS);
    glGetString(GL_VERSION);
    nonPowerOfTwo = false;
    if (!textures) return;
    // Qt starts this context afresh after every off-screen rendering: the
    // earlier table goes first.
    freeTextureTable();
    loadTextureTable();
}

// Slots whose row has no resource hold 0.
void GraphicView::loadTextureTable() {
    for (int slot = 0; slot < TEXTURE_COUNT; ++slot) {
        const TableRow &row = kTable[slot];
        textures[slot] = row.resource ? loadResourceTexture(row.resource, int(row.format), row.repeatS, row.repeatT,
                                                            row.mipmaps)
                                      : 0;
    }
}

// A second call finds only zeros and does nothing.
void GraphicView::freeTextureTable() {
    if (!textures) return;
    for (int slot = 0; slot < TEXTURE_COUNT; ++slot) freeTextureName(textures[slot]);
}

// Without non-power-of-two support, each side becomes the smallest power of two at or above it,
// stopping at 2^30, then capped by maximumTextureSize when that is positive. For example, 300×70
// gives 512×128, or 256×128 with a maximum of 256. A side of 0 gives 1.
void GraphicView::textureSize(int width, int height, int *textureWidth, int *textureHeight) const {
    if (nonPowerOfTwo) {
        *textureWidth = width;
        *textureHeight = height;
        return;
    }
    int tw = 1, th = 1;
    while (tw < width && tw < (1 << 30)) tw *= 2;
    while (th < height && th < (1 << 30)) th *= 2;
    const int maximum = maximumTextureSize();
    if (maximum > 0) {
        if (tw > maximum) tw = maximum;
        if (th > maximum) th = maximum;
    }
    *textureWidth = tw;
    *textureHeight = th;
}

// Grey pictures are scaled through ARGB32, and the red channel is copied back into a Grayscale8
// image. Colour results carry RGBA byte order while their QImage format still reads ARGB32.
QImage GraphicView::scaledImage(const QImage &image, int width, int height) const {
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        QImage grey(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            uchar *row = grey.scanLine(y);
            for (int x = 0; x < width; ++x) row[x] = uchar(qRed(scaled.pixel(x, y)));
        }
        return grey;
    }
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    argbToRgba(scaled);
    return scaled;
}

// Makes and fills a new texture for entry. Returns false, with no texture made, for a zero-width
// image. A picture larger than the capped texture size is shrunk to fit. A smaller one is copied
// to the top-left corner with a margin.
bool GraphicView::uploadTexture(const QImage &image, TextureCacheEntry &entry, bool mipmaps, bool repeat) {
    if (image.width() == 0) return false;
    int tw = 0, th = 0;
    textureSize(image.width(), image.height(), &tw, &th);
    QImage copy = image;
    if (copy.width() > tw || copy.height() > th)
        copy = copy.scaled(qMin(copy.width(), tw), qMin(copy.height(), th), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    const int uw = copy.width(), uh = copy.height();
    copy = copy.convertToFormat(QImage::Format_ARGB32);
    if (uw != tw || uh != th) {
        // The added margin is transparent black (black for an opaque image).
        QImage extended(tw, th, QImage::Format_ARGB32);
        // The margin's alpha follows the original image, not the converted copy.
        extended.fill(image.hasAlphaChannel() ? 0x00000000u : 0xff000000u);
        for (int y = 0; y < uh; ++y) std::memcpy(extended.scanLine(y), copy.constScanLine(y), size_t(uw) * 4);
        copy = extended;
    }
    // The part of the texture the picture covers. For example, 300×70 in a 512×128 texture gives
    // 0.586 and 0.547. Both are clamped to 1.
    entry.extentS = double(uw) / tw;
    entry.extentT = double(uh) / th;
    if (entry.extentS > 1) entry.extentS = 1;
    if (entry.extentT > 1) entry.extentT = 1;
    entry.startS = entry.startT = 0;
    entry.texture = newTexture();
    if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Border colour is the top-left pixel's colour with alpha 0.
        const QRgb corner = copy.pixel(0, 0);
        const GLfloat border[4] = {qRed(corner) / 255.0f, qGreen(corner) / 255.0f, qBlue(corner) / 255.0f, 0};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : kClampToEdge);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : kClampToEdge);
        // Edge fill: filtering at the image's border must not pull in the margin.
        if (uh < th) {
            // The image's last row is copied into each margin row below it, overwriting the fill
            // from above.
            const QRgb *last = reinterpret_cast<const QRgb *>(copy.constScanLine(uh - 1));
            for (int y = uh; y < th; ++y) std::memcpy(copy.scanLine(y), last, size_t(tw) * 4);
        }
        // The right margin repeats each row's last image pixel. Because the rows were filled
        // first, the corner block takes the bottom-right pixel.
        if (uw < tw) {
            for (int y = 0; y < th; ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
                for (int x = uw; x < tw; ++x) row[x] = row[uw - 1];
            }
        }
        uploadRgba(0, copy, GL_RGBA);
        // Levels halve each side independently down to 1×1, as in loadResourceTexture, but start
        // from the padded power-of-two copy.
        int w = tw, h = th;
        // Each level is scaled from the one above it: scaling every level
        // from the full picture costs a full-size pass per level, seconds
        // for a large photograph.
        QImage above = copy;
        for (int level = 1; w > 1 || h > 1; ++level) {
            if (w > 1) w /= 2;
            if (h > 1) h /= 2;
            above = above.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
            uploadRgba(level, above, GL_RGBA);
        }
        // Only the mipmapped path records the used size and resets the counter. The other path
        // leaves width, height and useCounter as the caller set them.
        entry.width = uw;
        entry.height = uh;
        entry.useCounter = 0;
    } else {
        // Without mipmaps the texture is one level sampled nearest and clamped, and the
        // transparent or black margin stays in place.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kClampToEdge);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kClampToEdge);
        uploadRgba(0, copy, GL_RGBA);
    }
    // Counts every successful upload on this view.
    ++uploadCount;
    return true;
}

// A hit needs the same kind, index and all 16 key bytes. A width or height of 0 in key matches any
// size. Flags are compared only for the two button kinds. Resetting useCounter on a hit keeps the
// entry from being purged at the next aging.
TextureCacheEntry *GraphicView::findTexture(const TextureCacheEntry &key) {
    // A page looks up every text it draws once per frame: only the entries
    // whose key begins as this one's are compared, first added first.
    const auto bucket = cacheIndex.constFind(keyHead(key.key));
    if (bucket == cacheIndex.constEnd()) return nullptr;
    for (TextureCacheEntry *entry : *bucket) {
        if (entry->kind != key.kind || entry->index != key.index) continue;
        if (!isSameTextureKey(entry->key, key.key)) continue;
        if (key.width != 0 && entry->width != key.width) continue;
        if (key.height != 0 && entry->height != key.height) continue;
        if ((key.kind == TEXTURE_ICON_BUTTON || key.kind == TEXTURE_TEXT_BUTTON) && entry->flags != key.flags)
            continue;
        entry->useCounter = 0;
        return entry;
    }
    return nullptr;
}

// The pending purge runs before the append, so it can never remove the entry being added. The
// caller's entry also receives the texture name and extents. The heap copy goes last in cache,
// which fillSceneLayer relies on.
bool GraphicView::addTexture(const QImage &image, TextureCacheEntry &entry, bool mipmaps, bool repeat) {
    if (purgeDue) purgeTextures();
    // Kept texts store the picture itself and own no texture name.
    if (entry.kind == TEXTURE_KEPT_TEXT) {
        entry.image = image;
        entry.texture = 0;
    } else if (!uploadTexture(image, entry, mipmaps, repeat)) {
        return false;
    }
    TextureCacheEntry *added = new TextureCacheEntry(entry);
    cache.append(added);
    cacheIndex[keyHead(added->key)].append(added);
    // An entry that arrives already aged sets the purge to run at the next add.
    if (added->useCounter >= kUnusedFrames) purgeDue = true;
    return true;
}

// Once per frame, every entry gains one. For example, an entry found in a frame is at 0, reaches 1
// after the first aging, and reaches 2 after a second aging with no lookup, which marks a purge as
// due.
void GraphicView::ageTextures() {
    for (TextureCacheEntry *entry : cache)
        if (++entry->useCounter >= kUnusedFrames) purgeDue = true;
}

// Walking backwards lets removeAt drop an entry without shifting the ones still to visit. Empty
// buckets are erased, so cacheIndex holds no empty lists. Freeing the names needs this view's
// context current.
void GraphicView::purgeTextures() {
    purgeDue = false;
    for (int i = cache.size() - 1; i >= 0; --i) {
        TextureCacheEntry *entry = cache[i];
        if (entry->useCounter < kUnusedFrames) continue;
        const auto bucket = cacheIndex.find(keyHead(entry->key));
        bucket->removeOne(entry);
        if (bucket->isEmpty()) cacheIndex.erase(bucket);
        // Kept texts hold 0 here, which freeTextureName skips.
        freeTextureName(entry->texture);
        delete entry;
        cache.removeAt(i);
    }
}

// The key is the MD5 of the name's local 8-bit bytes. Every entry with that key, of any kind,
// index or size, is marked and then purged at once instead of waiting for aging.
void GraphicView::removeImageTexture(const QString &mediaName) {
    const QByteArray name = mediaName.toLocal8Bit();
    if (name.isEmpty()) return;
    unsigned char key[16];
    textureKey(name.constData(), key);
    bool matched = false;
    for (TextureCacheEntry *entry : cache) {
        if (!isSameTextureKey(entry->key, key)) continue;
        entry->useCounter = kRemoveNow;
        matched = true;
    }
    if (!matched) return;
    // Called from the media panel, when another window's context may be the
    // current one: texture names are per context.
    makeCurrent();
    purgeTextures();
    doneCurrent();
}

// With deleteNames false, the GL names are forgotten without glDeleteTextures, and liveTextures is
// not lowered for them. The entry objects are deleted either way.
void GraphicView::clearCache(bool deleteNames) {
    for (TextureCacheEntry *entry : cache) {
        if (deleteNames) freeTextureName(entry->texture);
        delete entry;
    }
    cache.clear();
    cacheIndex.clear();
    purgeDue = false;
}

// Frees both run-time and built-in textures, so it needs the GL context current.
void GraphicView::deleteTextures() {
    clearCache(true);
    freeTextureTable();
}

namespace {

const int kMinimumTileBlock = 64;

// The picture repeated side by side until the block is at least
// kMinimumTileBlock pixels wide and high.
QImage repeatedBlock(const QImage &image) {
    // Empty pictures and pictures already 64 pixels or more on both sides are returned as they
    // are.
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || (w >= kMinimumTileBlock && h >= kMinimumTileBlock)) return image;
    // The repeat count is the ceiling of 64 over the side. For example, a 3×100 picture gives
    // across (64+2)/3 = 22 and down 1, so a 66×100 block.
    const int across = w < kMinimumTileBlock ? (kMinimumTileBlock + w - 1) / w : 1;
    const int down = h < kMinimumTileBlock ? (kMinimumTileBlock + h - 1) / h : 1;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage block(w * across, h * down, QImage::Format_ARGB32);
    for (int y = 0; y < block.height(); ++y) {
        // Each block pixel takes the source pixel at its coordinates modulo the picture's size, so
        // the block holds whole repeats.
        const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(y % h));
        QRgb *to = reinterpret_cast<QRgb *>(block.scanLine(y));
        for (int x = 0; x < block.width(); ++x) to[x] = from[x % w];
    }
    return block;
}

}  // namespace

// The page's sheet or background picture: only a key of exactly 32 hex digits
// names a media image; a key without an image gives no layer (-1) and is
// asked for again in the next frame.
void GraphicView::fillSceneLayer(const LayerAppearance &layer, int *texture, double *extentS, double *extentT,
                                 double *imageWidth, double *imageHeight) {
    *texture = -1;
    *extentS = *extentT = *imageWidth = *imageHeight = 0;
    // Non-Latin-1 characters cannot form hex digits, so such keys fail the checks below.
    const QByteArray hex = layer.imageKey.toLatin1();
    if (hex.size() != MD5_KEY_LENGTH) return;
    TextureCacheEntry key;
    key.kind = TEXTURE_MEDIA_IMAGE;
    // Each pair of hex digits gives one byte, high digit first. Any non-hex character leaves the
    // layer empty.
    for (int i = 0; i < MD5_DIGEST_BYTES; ++i) {
        const int high = hexDigit(hex[2 * i]), low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return;
        key.key[i] = uchar(high * 16 + low);
    }
    // A tiled picture is cached apart, as a block of whole repeats at least
    // kMinimumTileBlock pixels a side: one quad per pixel of a picture a pixel
    // or two wide took seconds a frame, and the block tiles the same.
    if (layer.tile) key.index = 1;
    // Tiled and plain layers of the same picture differ only in index, so each has its own entry.
    TextureCacheEntry *entry = findTexture(key);
    if (!entry) {
        // The hex text itself is the media name asked of the document.
        QImage image = document->mediaImage(QString::fromLatin1(hex));
        if (layer.tile && !image.isNull()) image = repeatedBlock(image);
        // Layers are uploaded with mipmaps and without repeat. A failed upload leaves the outputs
        // at their empty values.
        if (image.isNull() || !addTexture(image, key, true, false)) return;
        // addTexture appends the new entry last and purges only before appending, so last() is the
        // entry just added.
        entry = cache.last();
    }
    *texture = int(entry->texture);
    *extentS = entry->extentS;
    *extentT = entry->extentT;
    *imageWidth = entry->width;
    *imageHeight = entry->height;
}
