// The page view's texture table, upload rules and cache.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QBuffer>

#include <cstring>
#include <vector>

#include "core/document/media_store.h"
#include "core/render/gl_frame.h"
#include "core/render/texture_slots.h"
#include "tests/view/view_fixture.h"

// Every slot of the view's table except TEXTURE_UNUSED_40 must name a texture whose level 0 is at
// least 16 texels wide and a power of two in both sides; TEXTURE_UNUSED_40 must stay 0.
TEST(TextureTable, EverySlotButTheEmptyOneHoldsAPicture) {
    ViewFixture f;
    ASSERT_TRUE(f.view->isValid());
    EXPECT_TRUE(f.exposed);
    EXPECT_TRUE(f.active);
    const unsigned int *table = f.view->textureTable();
    ASSERT_NE(nullptr, table);
    // Texture names belong to a context, so the view's context must be current before the names
    // are bound and queried.
    f.view->makeCurrent();
    for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        if (slot == TEXTURE_UNUSED_40) {
            EXPECT_EQ(0u, table[slot]);
            continue;
        }
        ASSERT_NE(0u, table[slot]);
        glBindTexture(GL_TEXTURE_2D, table[slot]);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_GE(width, 16);
        // n & (n - 1) clears the lowest set bit, so it is 0 only for a power of two (or 0): 128 &
        // 127 = 0, but 100 & 99 = 96.
        EXPECT_EQ(0, width & (width - 1));
        EXPECT_EQ(0, height & (height - 1));
    }
    f.view->doneCurrent();
}

namespace {

// An image whose every column and row differ, so that copies show.
QImage gradient(int width, int height, bool alpha) {
    // With alpha every texel gets alpha 200, without it 255, so a transparent margin can be told
    // from the image.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x % 256, y % 256, (x + y) % 256, alpha ? 200 : 255));
    return image;
}

// Level 0 read back as tightly packed RGBA bytes, four per texel, rows top to bottom.
struct Texels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Row-major offset of a texel: in a 128-wide texture, (37, 5) starts at byte 4 * (5 * 128 +
    // 37) = 2708.
    const unsigned char *at(int x, int y) const { return &rgba[size_t(4 * (y * width + x))]; }
};

// Leaves the texture bound to GL_TEXTURE_2D and needs a current context.
Texels readLevel0(unsigned int texture) {
    Texels t;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    t.rgba.resize(size_t(4 * t.width * t.height));
    // Rows are read without padding so that the layout matches what at() indexes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    return t;
}

// Compares all four channels, alpha included.
bool sameTexel(const unsigned char *a, const unsigned char *b) { return std::memcmp(a, b, 4) == 0; }

}  // namespace

// Each case rounds the image up to powers of two: 100 x 60 becomes 128 x 64, so extentS = 100 /
// 128 = 0.78125 and extentT = 60 / 64 = 0.9375; 4096 x 100 under a maximum of 2048 is scaled to
// 2048 wide and padded to 128 high, extentT 100 / 128.
TEST(TextureUpload, PowerOfTwoSizesExtentsAndEdgeFill) {
    ViewFixture f;
    struct Case {
        const char *name;
        int width, height;
        bool mipmaps;
        int maximum;   // 0: the context's
        int textureWidth, textureHeight;
        double extentS, extentT;
        int usedWidth, usedHeight;
    } cases[] = {
        {"100 x 60", 100, 60, true, 0, 128, 64, 0.78125, 0.9375, 100, 60},
        {"64 x 50", 64, 50, true, 0, 64, 64, 1, 0.78125, 64, 50},
        {"larger than the maximum", 4096, 100, true, 2048, 2048, 128, 1, 100 / 128.0, 2048, 100},
        {"100 x 60 without mipmaps", 100, 60, false, 0, 128, 64, 0.78125, 0.9375, 100, 60},
    };
    f.view->makeCurrent();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the third case lowers the limit for itself only.
        f.view->setMaximumTextureSize(c.maximum);
        TextureCacheEntry entry;
        entry.kind = TEXTURE_MEDIA_IMAGE;
        entry.width = 7;   // the caller's, kept without mipmaps
        ASSERT_TRUE(f.view->uploadTexture(gradient(c.width, c.height, true), entry, c.mipmaps, false));
        EXPECT_DOUBLE_EQ(c.extentS, entry.extentS);
        EXPECT_DOUBLE_EQ(c.extentT, entry.extentT);
        // With mipmaps the entry's width becomes the used width, 100 for the first case; without
        // them the caller's 7 is left alone.
        EXPECT_EQ(c.mipmaps ? c.usedWidth : 7, entry.width);
        const Texels t = readLevel0(entry.texture);
        EXPECT_EQ(c.textureWidth, t.width);
        EXPECT_EQ(c.textureHeight, t.height);
        const int uw = c.usedWidth, uh = c.usedHeight;
        // The image itself: red follows x where no scaling happened.
        if (c.maximum == 0) {
            // The gradient's red channel is x % 256, so texel (37, 5) reads 37 only where the
            // image was not scaled; the clamped case is skipped.
            EXPECT_EQ(37, t.at(37, 5)[0]);
        }
        // Three checks over the padding: right columns repeat the last image column, bottom rows
        // repeat the last image row, and right columns are fully transparent.
        bool columnsFilled = true, rowsFilled = true, marginClear = true;
        for (int y = 0; y < t.height; ++y)
            for (int x = uw; x < t.width; ++x) {
                columnsFilled &= sameTexel(t.at(x, y), t.at(uw - 1, y));
                marginClear &= t.at(x, y)[3] == 0;
            }
        // Bottom padding rows, checked under the used width only.
        for (int y = uh; y < t.height; ++y)
            for (int x = 0; x < uw; ++x) rowsFilled &= sameTexel(t.at(x, y), t.at(x, uh - 1));
        // With mipmaps the padding must copy the image's edge; without them the right margin must
        // be clear, checked only when there is one (100 < 128 but not 64 = 64).
        if (c.mipmaps) {
            EXPECT_TRUE(columnsFilled);
            EXPECT_TRUE(rowsFilled);
        } else if (uw < t.width) {
            EXPECT_TRUE(marginClear);
        }
        // The test owns the texture uploadTexture made and deletes it; glDeleteTextures takes a
        // pointer, hence the copy.
        GLuint name = entry.texture;
        glDeleteTextures(1, &name);
    }
    // Back to the context's own maximum for the null-image check.
    f.view->setMaximumTextureSize(0);
    TextureCacheEntry none;
    // A null image fails and leaves the entry's texture 0.
    EXPECT_FALSE(f.view->uploadTexture(QImage(), none, true, false));
    EXPECT_EQ(0u, none.texture);
    f.view->doneCurrent();
}

namespace {

// Lookup key: kind, the name hashed into key by textureKey, flags and index; width and height are
// left as the entry's defaults.
TextureCacheEntry keyEntry(int kind, const char *name, int flags = 0, int index = 0) {
    TextureCacheEntry key;
    key.kind = kind;
    textureKey(name, key.key);
    key.flags = flags;
    key.index = index;
    return key;
}

}  // namespace

// Which fields must match depends on the kind: a text button's flags count and an icon button is
// another kind, a model's index counts, but a media image ignores its flags.
TEST(TextureCache, LookupsCompareKindKeySizeFlagsAndIndex) {
    ViewFixture f;
    f.view->makeCurrent();
    const QImage image = gradient(20, 10, true);
    TextureCacheEntry button = keyEntry(TEXTURE_TEXT_BUTTON, "OK", 3);
    TextureCacheEntry model = keyEntry(TEXTURE_MODEL, "model", 0, 2);
    TextureCacheEntry media = keyEntry(TEXTURE_MEDIA_IMAGE, "photo", 9);
    // The same image under three keys gives three cache entries.
    ASSERT_TRUE(f.view->addTexture(image, button, true, false));
    ASSERT_TRUE(f.view->addTexture(image, model, true, false));
    ASSERT_TRUE(f.view->addTexture(image, media, true, false));
    struct Case {
        const char *name;
        TextureCacheEntry key;
        bool hit;
    } cases[] = {
        {"the button", keyEntry(TEXTURE_TEXT_BUTTON, "OK", 3), true},
        {"a button with other flags", keyEntry(TEXTURE_TEXT_BUTTON, "OK", 4), false},
        {"an icon button of that key", keyEntry(TEXTURE_ICON_BUTTON, "OK", 3), false},
        {"the model texture", keyEntry(TEXTURE_MODEL, "model", 0, 2), true},
        {"another texture of the model", keyEntry(TEXTURE_MODEL, "model", 0, 3), false},
        {"a media image: flags are not compared", keyEntry(TEXTURE_MEDIA_IMAGE, "photo", 1), true},
        {"another key", keyEntry(TEXTURE_MEDIA_IMAGE, "photograph"), false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hit, f.view->findTexture(c.key) != nullptr);
    }
    // When the lookup gives a size it must match the cached 20 x 10; height 11 misses.
    TextureCacheEntry sized = keyEntry(TEXTURE_MEDIA_IMAGE, "photo");
    sized.width = 20;
    sized.height = 10;
    EXPECT_NE(nullptr, f.view->findTexture(sized));
    sized.height = 11;
    EXPECT_EQ(nullptr, f.view->findTexture(sized));
    f.view->doneCurrent();
}

// Keys that begin alike share one bucket of the lookup: they are still told
// apart by the rest of the key, a key without a size finds the first added,
// and a purged entry leaves its bucket.
TEST(TextureCache, KeysThatBeginAlikeAreToldApart) {
    ViewFixture f;
    f.view->makeCurrent();
    const QImage image = gradient(8, 8, false);
    TextureCacheEntry first = keyEntry(TEXTURE_RICH_TEXT, "first");
    TextureCacheEntry twin = first;
    twin.key[15] ^= 0xff;   // the same first eight bytes
    // first and wider share their key and differ in width only, 8 against 16.
    first.width = 8;
    ASSERT_TRUE(f.view->addTexture(image, first, false, false));
    TextureCacheEntry wider = first;
    wider.width = 16;
    ASSERT_TRUE(f.view->addTexture(image, wider, false, false));
    ASSERT_TRUE(f.view->addTexture(image, twin, false, false));
    TextureCacheEntry anySize = first;
    anySize.width = 0;
    // A width of 0 takes the earliest match, entry 0, rather than wider at entry 1.
    EXPECT_EQ(f.view->textureCache().at(0), f.view->findTexture(anySize));
    EXPECT_EQ(f.view->textureCache().at(1), f.view->findTexture(wider));
    EXPECT_EQ(f.view->textureCache().at(2), f.view->findTexture(twin));
    TextureCacheEntry other = twin;
    // One bit more in the last byte: same bucket as twin but uncached, so a miss.
    other.key[15] ^= 0x01;
    EXPECT_EQ(nullptr, f.view->findTexture(other));

    // The first two unused for two frames: the next addition purges them.
    for (int frame = 0; frame < 2; ++frame) {
        // Only twin is looked up, so first and wider age unused through both frames.
        ASSERT_NE(nullptr, f.view->findTexture(twin));
        f.view->ageTextures();
    }
    // Adding other is what purges: twin and other stay, so size 2.
    ASSERT_TRUE(f.view->addTexture(image, other, false, false));
    EXPECT_EQ(2, f.view->textureCache().size());
    EXPECT_EQ(nullptr, f.view->findTexture(anySize));
    EXPECT_EQ(nullptr, f.view->findTexture(wider));
    EXPECT_NE(nullptr, f.view->findTexture(twin));
    EXPECT_NE(nullptr, f.view->findTexture(other));
    // Cached again after the purge, it is found again.
    ASSERT_TRUE(f.view->addTexture(image, wider, false, false));
    // wider now sits at entry 2 and, first being gone, is what a sizeless lookup finds.
    EXPECT_EQ(f.view->textureCache().at(2), f.view->findTexture(anySize));
    f.view->deleteTextures();
    f.view->doneCurrent();
}

TEST(TextureCache, WhatAFrameDoesNotUseGoesAtTheNextAddition) {
    ViewFixture f;
    f.view->makeCurrent();
    const QImage image = gradient(8, 8, false);
    // The count is shared by all views, so the test measures against this baseline.
    const int live = GraphicView::liveTextureCount();
    TextureCacheEntry drawn = keyEntry(TEXTURE_RICH_TEXT, "drawn every frame");
    TextureCacheEntry dropped = keyEntry(TEXTURE_RICH_TEXT, "drawn once");
    TextureCacheEntry kept = keyEntry(TEXTURE_KEPT_TEXT, "a large text");
    ASSERT_TRUE(f.view->addTexture(image, drawn, false, false));
    ASSERT_TRUE(f.view->addTexture(image, dropped, false, false));
    ASSERT_TRUE(f.view->addTexture(image, kept, false, false));
    EXPECT_EQ(live + 2, GraphicView::liveTextureCount());   // the kept text has no texture
    // Three frames touch drawn and kept only; dropped ages unused.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_NE(nullptr, f.view->findTexture(drawn));
        ASSERT_NE(nullptr, f.view->findTexture(kept));
        f.view->ageTextures();
    }
    // Unused entries stay until something new is cached.
    EXPECT_EQ(3, f.view->textureCache().size());
    TextureCacheEntry fresh = keyEntry(TEXTURE_RICH_TEXT, "new");
    ASSERT_TRUE(f.view->addTexture(image, fresh, false, false));
    // The addition of fresh purged dropped: its texture went and fresh's came, so the live count
    // stays at the baseline + 2.
    EXPECT_EQ(nullptr, f.view->findTexture(dropped));
    EXPECT_NE(nullptr, f.view->findTexture(drawn));
    EXPECT_NE(nullptr, f.view->findTexture(kept));
    EXPECT_EQ(live + 2, GraphicView::liveTextureCount());

    // Removing a media image: any kind under its name's key goes at once.
    f.view->ageTextures();
    f.view->ageTextures();   // everything is purgeable now
    // An unknown name and an empty name remove nothing.
    f.view->removeImageTexture(QStringLiteral("no such image"));
    EXPECT_EQ(3, f.view->textureCache().size());
    f.view->removeImageTexture(QString());
    EXPECT_EQ(3, f.view->textureCache().size());
    // A pale entry under the same name as drawn, so both kinds share that key.
    TextureCacheEntry pale = keyEntry(TEXTURE_PALE_MEDIA_IMAGE, "drawn every frame");
    // Touched so the addition of pale does not purge them, everything being purgeable after the
    // two ageTextures calls.
    f.view->findTexture(drawn);
    f.view->findTexture(kept);
    f.view->findTexture(fresh);
    ASSERT_TRUE(f.view->addTexture(image, pale, false, false));
    // Drops drawn and pale together, their kinds differing; kept and fresh stay.
    f.view->removeImageTexture(QStringLiteral("drawn every frame"));
    EXPECT_EQ(2, f.view->textureCache().size());
    EXPECT_EQ(nullptr, f.view->findTexture(drawn));
    EXPECT_EQ(nullptr, f.view->findTexture(pale));
    f.view->deleteTextures();
    // Beyond the cache, deleteTextures releases TEXTURE_COUNT - 1 of the textures counted in the
    // baseline.
    EXPECT_EQ(live - (GraphicView::TEXTURE_COUNT - 1), GraphicView::liveTextureCount());
    f.view->doneCurrent();
}

// A picture removed from the media panel goes from its own view's context,
// whichever window drew last: texture names are per context, and another
// window's texture of the same name must stay.
TEST(TextureCache, RemovingAPictureDeletesItInItsOwnViewOnly) {
    // Two fixtures, each with its own view and context, so texture names can repeat between them.
    ViewFixture a, b;
    const QImage image = gradient(8, 8, false);
    a.view->makeCurrent();
    TextureCacheEntry picture = keyEntry(TEXTURE_MEDIA_IMAGE, "picture");
    ASSERT_TRUE(a.view->addTexture(image, picture, true, false));
    // The name is valid in a's context only.
    const GLuint name = a.view->textureCache().last()->texture;
    a.view->doneCurrent();
    // The other window holds a texture of the same name, and drew last.
    b.view->makeCurrent();
    TextureCacheEntry other = keyEntry(TEXTURE_RICH_TEXT, "another text");
    // glIsTexture asks b's current context: b adds textures, at most 200, until one of them takes
    // a's name.
    for (int i = 0; i < 200 && !glIsTexture(name); ++i) {
        other = keyEntry(TEXTURE_RICH_TEXT, QByteArray::number(i).constData());
        ASSERT_TRUE(b.view->addTexture(image, other, false, false));
    }
    ASSERT_TRUE(glIsTexture(name));
    // Called while b's context is current; the deletion must happen in a's context.
    a.view->removeImageTexture(QStringLiteral("picture"));
    b.view->makeCurrent();
    // b's texture of that name survives.
    EXPECT_TRUE(glIsTexture(name));
    a.view->makeCurrent();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(a.view->textureCache().isEmpty());
    a.view->doneCurrent();
}

namespace {

// Encodes the image as PNG in memory.
QByteArray pngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets only the sheet's image key; the background stays the document's default.
void setSheetImage(Document &document, const QString &key) {
    LayerAppearance sheet = document.defaultSheetAppearance();
    sheet.imageKey = key;
    LayerAppearance background = document.defaultBackgroundAppearance();
    ASSERT_TRUE(document.setPageAppearance(sheet, background, false));
}

}  // namespace

TEST(TextureCache, TheSheetImageIsUploadedOnceAndFoundAgain) {
    ViewFixture f;
    const QByteArray png = pngBytes(gradient(100, 60, false));
    // add_media writes the media key here: 32 characters and a terminator.
    char key[33] = {};
    ASSERT_EQ(1, add_media(f.document->coreDocument(), MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "sheet.png",
                           png.size(), png.constData(), key));
    setSheetImage(*f.document, QString::fromLatin1(key));
    f.view->updateGL();
    // Uploads made by the first frame, compared with those after the second.
    const int uploads = f.view->uploadsDone();
    const SceneRecord first = *f.view->lastScene();
    EXPECT_GT(first.sheet_texture, 0);
    // The same power-of-two extents as the 100 x 60 upload: 100 / 128 and 60 / 64.
    EXPECT_DOUBLE_EQ(0.78125, first.sheet_s_extent);
    EXPECT_DOUBLE_EQ(0.9375, first.sheet_t_extent);
    EXPECT_EQ(100, first.sheet_tile_width);
    EXPECT_EQ(60, first.sheet_tile_height);
    // -1: the background has no texture.
    EXPECT_EQ(-1, first.background_texture);
    f.view->updateGL();
    // The second frame uploads nothing and reuses the same texture, the cache holding one entry.
    EXPECT_EQ(uploads, f.view->uploadsDone());
    EXPECT_EQ(first.sheet_texture, f.view->lastScene()->sheet_texture);
    EXPECT_EQ(1, f.view->textureCache().size());
}

// A tiled picture of a pixel or two would be drawn as one quad per pixel of
// the page and of the screen round it, seconds a frame: it is cached as a
// block of whole repeats, which tiles the same.
TEST(TextureCache, ATinyTiledPictureTilesInBlocks) {
    ViewFixture f;
    struct Case {
        int width, height;
        int blockWidth, blockHeight;
    } cases[] = {{1, 1, 64, 64}, {3, 100, 66, 100}, {100, 30, 100, 90}, {100, 80, 100, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        const QByteArray png = pngBytes(picture);
        char key[33] = {};
        ASSERT_EQ(1, add_media(f.document->coreDocument(), MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr,
                               "tile.png", png.size(), png.constData(), key));
        LayerAppearance sheet = f.document->defaultSheetAppearance();
        sheet.imageKey = QString::fromLatin1(key);
        sheet.tile = true;
        LayerAppearance background = f.document->defaultBackgroundAppearance();
        background.imageKey = sheet.imageKey;
        background.tile = true;
        ASSERT_TRUE(f.document->setPageAppearance(sheet, background, false));
        // Renders a frame; the scene record below belongs to that frame.
        const QImage frame = f.view->frame();
        const SceneRecord &scene = *f.view->lastScene();
        EXPECT_GT(scene.sheet_texture, 0);
        EXPECT_EQ(c.blockWidth, scene.sheet_tile_width);
        EXPECT_EQ(c.blockHeight, scene.sheet_tile_height);
        EXPECT_EQ(c.blockWidth, scene.background_tile_width);
        EXPECT_EQ(c.blockHeight, scene.background_tile_height);
        // Both the page and the screen round it show the picture.
        for (QPoint at : {QPoint(frame.width() / 2, frame.height() / 2), QPoint(3, 3)}) {
            const QColor seen = frame.pixelColor(at);
            // A tolerance of 8 leaves room for filtering.
            EXPECT_NEAR(200, seen.red(), 8);
            EXPECT_NEAR(40, seen.green(), 8);
        }
    }
}

TEST(TextureCache, OnlyAWholeKeyWithAnImageMakesAnImageLayer) {
    ViewFixture f;
    // Every key here yields no image layer: empty, the wrong length, a character that is not a
    // hexadecimal digit, or well formed but naming no medium.
    const char *keys[] = {
        "",                                         // no image
        "0123456789abcdef",                         // damaged: too short
        "0123456789abcdef0123456789abcdef0",        // damaged: too long
        "0123456789abcdef0123456789abcdeg",         // not hexadecimal
        "0x23456789abcdef0123456789abcde ",         // prefixes and spaces are not digits
        "0123456789abcdef0123456789abcdef",         // no such media
    };
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        setSheetImage(*f.document, QString::fromLatin1(key));
        // Over two frames the key still yields no texture (-1) and a zero extent, and nothing is
        // left in the cache.
        for (int frame = 0; frame < 2; ++frame) {
            f.view->updateGL();
            EXPECT_EQ(-1, f.view->lastScene()->sheet_texture);
            EXPECT_EQ(0.0, f.view->lastScene()->sheet_s_extent);
        }
        EXPECT_TRUE(f.view->textureCache().isEmpty());
    }
}
