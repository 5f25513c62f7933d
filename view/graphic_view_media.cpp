// The page view's image and 3D-model media: decoded once, uploaded into the
// texture cache and drawn by the core's primitives.
#include "view/graphic_view.h"

#include <QPainter>

#include <cstring>

#include "ui_base/media_decoder.h"
#include "core/render/gl_primitives.h"
#include "core/render/gl_solids.h"
#include "core/document/model3d.h"
#include "view/view_document.h"

namespace {

GraphicView *viewOf(void *host) {
    ViewHost *record = static_cast<ViewHost *>(host);
    return record ? static_cast<GraphicView *>(record->view) : nullptr;
}

const char kImageNotFound[16] = "*notfoundimage*";

// Flags that show an image's selection glow, unless the tool in progress has
// picked it.
const unsigned kGlowFlags = 0x1 | 0x8 | 0x20 | 0x200 | 0x4000 | 0x40000 | 0x80000;
const unsigned kPickedFlag = 0x10;

// The built-in picture, or a drawn grey tile with a red cross while the
// resources hold none.
QImage makeNotFoundPicture() {
    QImage picture(QStringLiteral(":/resources/bitmaps/image-not-found.png"));
    if (!picture.isNull()) return picture;
    picture = QImage(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(220, 220, 220));
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(200, 40, 40), 4));
    painter.drawLine(12, 12, 52, 52);
    painter.drawLine(52, 12, 12, 52);
    return picture;
}

const QImage &notFoundPicture() {
    static const QImage picture = makeNotFoundPicture();
    return picture;
}

// White with a quarter of the picture's alpha.
QImage ghostOf(const QImage &picture) {
    QImage ghost = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ghost.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(ghost.scanLine(y));
        for (int x = 0; x < ghost.width(); ++x) line[x] = qRgba(255, 255, 255, qAlpha(line[x]) >> 2);
    }
    return ghost;
}

}  // namespace

int GraphicView::entryImage(void *host, const char *key, int count, const double *corners, const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view && view->drawImage(key, count, corners, style) ? 1 : 0;
}

int GraphicView::entryModel(void *host, const char *key, int count, const double *corners, double scale,
                            const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view ? view->drawModel(key, count, corners, scale, style) : 0;
}

TextureCacheEntry *GraphicView::cachedMediaTexture(int kind, const char *key, bool ghost) {
    TextureCacheEntry look;
    look.kind = kind;
    textureKey(key, look.key);
    if (TextureCacheEntry *entry = findTexture(look)) return entry;
    QImage picture = document->mediaImage(QString::fromLatin1(key));
    if (picture.isNull()) {
        std::memcpy(look.key, kImageNotFound, 16);
        if (TextureCacheEntry *entry = findTexture(look)) return entry;
        picture = notFoundPicture();
    }
    if (ghost) picture = ghostOf(picture);
    if (picture.isNull() || !addTexture(picture, look, true, false)) return nullptr;
    return cache.last();
}

bool GraphicView::drawImage(const char *key, int count, const double *corners, const DrawStyle *style) {
    if (!key || count != 8 || !corners || !style) return false;
    TextureCacheEntry *entry = cachedMediaTexture(TEXTURE_MEDIA_IMAGE, key, false);
    if (!entry) return false;
    const unsigned texture = entry->texture;
    const double s0 = entry->startS, t0 = entry->startT, s1 = entry->extentS, t1 = entry->extentT;
    unsigned ghost = 0;
    if (!(style->flags & kPickedFlag) && (style->flags & kGlowFlags)) {
        TextureCacheEntry *pale = cachedMediaTexture(TEXTURE_PALE_MEDIA_IMAGE, key, true);
        if (pale) ghost = pale->texture;
    }
    draw_gl_image_quad(texture, ghost, 8, corners, style, s0, t0, s1, t1, textures);
    return true;
}

int GraphicView::drawModel(const char *key, int count, const double *corners, double scale, const DrawStyle *style) {
    Model3D *model = key ? document->model3d(QString::fromLatin1(key)) : nullptr;
    // None: the built-in model-not-found model, which has no textures.
    if (!model) return gl_draw_model(nullptr, count, corners, scale, style);
    TextureCacheEntry look;
    look.kind = TEXTURE_MODEL;
    // The key's first 16 bytes, padded with NULs (no terminator needed).
    for (int i = 0; i < 16 && key[i]; ++i) look.key[i] = static_cast<unsigned char>(key[i]);
    for (unsigned i = 0; i < model->texture_count; ++i) {
        ModelTexture &texture = model->textures[i];
        look.index = int(i);
        TextureCacheEntry *entry = findTexture(look);
        if (!entry) {
            // The shared decoder reads the size first and refuses giant
            // pictures; a refused or damaged texture is one white pixel.
            QImage picture = texture.data && texture.size > 0
                                 ? MediaDecoder::decode(reinterpret_cast<const char *>(texture.data), texture.size)
                                 : QImage();
            if (picture.isNull()) {
                picture = QImage(1, 1, QImage::Format_ARGB32);
                picture.fill(Qt::white);
            }
            int w = 1, h = 1;
            textureSize(picture.width(), picture.height(), &w, &h);
            picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).mirrored();
            TextureCacheEntry added = look;
            if (addTexture(picture, added, true, true)) entry = cache.last();
        }
        texture.gl_name = entry ? entry->texture : 0;
    }
    return gl_draw_model(model, count, corners, scale, style);
}
