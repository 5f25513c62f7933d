// The page view's text drawing: rich-text blocks, text and icon buttons, the
// tooltip by the pointer, and the HTML texts, calculator texts and
// instrument labels of the widget drawing. Every text is rendered once into
// an image with alpha, kept in the texture cache under a digest of its
// content (and the pixel size where the size changes the picture), and drawn
// as a textured quad in later frames. Sizes are checked in doubles before any
// image is made: a text under one pixel or of no finite size makes no image,
// and no image beyond largestTextImagePixels() is ever made: a rich-text
// block larger than that is drawn by the part of it in the window.
#include "view/graphic_view.h"

#include <GL/gl.h>

#include <QApplication>
#include <QCursor>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui_base/resource_provider.h"
#include "core/document/document_settings.h"
#include "core/objects/rich_text.h"
#include "core/model/text_layout.h"
#include "core/render/gl_frame.h"
#include "core/render/gl_primitives.h"
#include "view/html_text_document.h"
#include "view/text_editor_table.h"
#include "view/view_document.h"

namespace {

enum {
    STYLE_BUTTON_PUSHED = 0x40,
    STYLE_HOVERED = 0x200,
    STYLE_TEXT_ZONE = 0x20000,
    STYLE_SELECTS_TOOL = 0x400000
};

const QRgb kTransparentWhite = 0x00FFFFFFu;
const QRgb kTransparentBlack = 0x00000000u;
// A box side beyond this many widget pixels gets neither fill nor halo.
const double kLargestBoxSide = 1e6;
// HTML texts are laid out at most this large.
const double kLargestPointSize = 4096;

// Whether a size (widget pixels) is at least one pixel and finite.
bool isPictureSize(double width, double height) {
    return std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1;
}

// Whether an image of this size (widget pixels, before truncation) is made.
bool isImageSize(double width, double height) {
    return isPictureSize(width, height) && width * height <= double(GraphicView::largestTextImagePixels());
}

// A rich-text block too large for one image is drawn by the part of it in
// the window, rendered in bands aligned to this many pixels: scrolling
// within a band renders nothing new.
const double kTextBandAlign = 512;
// A block side beyond this many widget pixels is no text anyone can lay
// out; it makes no picture at all.
const double kLargestBlockSide = double(1 << 24);

bool isFinitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

bool isDrawableBox(double x, double y, double width, double height) {
    return isFinitePoint(x, y) && std::isfinite(width) && std::isfinite(height) && std::fabs(width) < kLargestBoxSide &&
           std::fabs(height) < kLargestBoxSide;
}

// Texts are painted premultiplied: into a straight-alpha image the raster
// engine blends small glyphs of a translucent colour with the colour of the
// transparent pixels below as if those were opaque, so a half-opaque text
// came out at about a quarter once the picture was blended over the page.
// The picture is then turned back into straight alpha; a fully transparent
// pixel takes the fill's colour, as it had before any painting.
QImage clearedImage(int width, int height, QRgb fill) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) image.fill(qPremultiply(fill));
    return image;
}

// A painted picture in straight alpha, its untouched pixels in the fill.
QImage straightImage(const QImage &painted, QRgb fill) {
    QImage image = painted.convertToFormat(QImage::Format_ARGB32);
    if (qAlpha(fill) != 0 || fill == 0) return image;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) == 0) row[x] = fill;
    }
    return image;
}

void keyOfHtml(const QString &html, unsigned char key[16]) { textureKey(html.toUtf8().constData(), key); }

// The painter's road leaves the fixed-function state as the frame had it:
// attributes, client arrays, the three matrices and the program in use.
class FixedFunctionState {
public:
    FixedFunctionState() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(mode);
            glPushMatrix();
        }
    }
    ~FixedFunctionState() {
        if (QOpenGLContext *context = QOpenGLContext::currentContext()) {
            QOpenGLFunctions *functions = context->functions();
            functions->glUseProgram(0);
            functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
            functions->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            functions->glActiveTexture(GL_TEXTURE0);
        }
        for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(mode);
            glPopMatrix();
        }
        glMatrixMode(GLenum(matrixMode));
        glPopClientAttrib();
        glPopAttrib();
    }

private:
    GLint matrixMode = GL_MODELVIEW;
};

}  // namespace

int GraphicView::maximumTextureSize() const {
    GLint context = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &context);
    if (maximumTextureOverride > 0 && (context <= 0 || maximumTextureOverride < context)) return maximumTextureOverride;
    return context;
}

TextureCacheEntry *GraphicView::cacheText(const QImage &image, TextureCacheEntry &key, bool mipmaps) {
    ++textRenderCount;
    if (image.isNull() || !addTexture(image, key, mipmaps, false)) return nullptr;
    return cache.last();
}

void GraphicView::layOutHtml(QTextDocument &layout, const QString &html, const char *family,
                             double pointSize) const {
    layout.setHtml(html);
    QTextCursor cursor(&layout);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontFamily(family && *family ? QString::fromUtf8(family) : QStringLiteral("Arial"));
    format.setFontPointSize(pointSize > kLargestPointSize ? kLargestPointSize : pointSize);
    cursor.mergeCharFormat(format);
}

// --- The registered entries ---------------------------------------------------

namespace {

// The background of a text block fades and blinks as its letters do (a
// hidden text under the hide tool, a timed show or hide): drawn opaque, it
// would stand out of a text that is meant to look hidden.
void drawTextBackground(double x, double y, double width, double height, const DrawStyle *style) {
    double color[4] = {style->fill_color[0], style->fill_color[1], style->fill_color[2], style->fill_color[3]};
    color[3] *= get_style_fade_factor(style->flags) * get_draw_style_opacity(style);
    draw_gl_fill_rect(x, y, width, height, color);
}

GraphicView *viewOf(void *host) {
    ViewHost *record = static_cast<ViewHost *>(host);
    return record ? static_cast<GraphicView *>(record->view) : nullptr;
}

}  // namespace

int GraphicView::entryTooltip(void *host, const char *text) {
    GraphicView *view = viewOf(host);
    return view && view->showTooltip(text) ? 1 : 0;
}

int GraphicView::entryRichText(void *host, const RichText *text, double x, double y, double width, double height,
                               const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view && view->drawRichText(text, x, y, width, height, style) ? 1 : 0;
}

int GraphicView::entryTextButton(void *host, const char *text, double x, double y, double width, double height,
                                 const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view && view->drawTextButton(text, x, y, width, height, style) ? 1 : 0;
}

int GraphicView::entryIconButton(void *host, const char *icon, double x, double y, double width, double height,
                                 const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view && view->drawIconButton(icon, x, y, width, height, style) ? 1 : 0;
}

// --- Rich-text blocks -----------------------------------------------------------

bool GraphicView::drawRichText(const RichText *text, double x, double y, double width, double height,
                               const DrawStyle *style) {
    if (!text || !style || !isFinitePoint(x, y)) return false;
    const double z = zoomFactor;
    const double wpx = std::floor(z * width + 0.5), hpx = std::floor(z * height + 0.5);
    const int maximum = maximumTextureSize();
    const bool kept = !(wpx <= maximum && hpx <= maximum);
    TextureCacheEntry *entry = nullptr;
    if (isImageSize(wpx, hpx) && textTable) {
        // The pixel size is part of the key: two boxes of one text each get
        // their own picture, and a zoom renders the text sharp again.
        TextureCacheEntry key;
        key.kind = kept ? TEXTURE_KEPT_TEXT : TEXTURE_RICH_TEXT;
        compute_rich_text_md5(text, key.key);
        key.width = int(wpx);
        key.height = int(hpx);
        entry = findTexture(key);
        if (!entry) {
            QImage image = clearedImage(int(wpx), int(hpx), kTransparentWhite);
            double measured[2] = {wpx, hpx};
            bool painted = false;
            if (!image.isNull()) {
                QPainter painter(&image);
                textTable->painter = &painter;
                if (!(style->flags & STYLE_TEXT_ZONE))
                    host_measure_rich_text(&textTable->callbacks, text, 0, z, measured);
                // A text measured under one pixel would be stretched by an
                // infinite or undefined factor: it makes no image.
                if (isPictureSize(measured[0], measured[1])) {
                    const TextEditorRect rect = {0, 0, std::floor(width + 0.5), std::floor(height + 0.5)};
                    host_draw_rich_text(&textTable->callbacks, &rect, text, wpx * z / measured[0],
                                        hpx * z / measured[1]);
                    painted = true;
                }
                textTable->painter = nullptr;
            }
            if (painted) {
                image = straightImage(image, kTransparentWhite);
                if (kept) {
                    // Rows bottom-up, bytes R, G, B, A: as glDrawPixels reads them.
                    image = image.mirrored(false, true);
                    argbToRgba(image);
                }
                entry = cacheText(image, key, false);
            }
        }
    }
    const bool boxDrawn = isDrawableBox(x, y, z * width, z * height);
    bool drawn = false;
    if (!entry && !isImageSize(wpx, hpx) && isPictureSize(wpx, hpx) && wpx <= kLargestBlockSide &&
        hpx <= kLargestBlockSide && textTable) {
        // Too large for one image: the part in the window is drawn instead,
        // so that a long text never vanishes from its page.
        if (style->filled && boxDrawn) drawTextBackground(x, y, width, height, style);
        drawn = drawRichTextPart(text, x, y, width, height, wpx, hpx, style);
    } else if (entry && !kept) {
        double px = 0, py = 0, sx = 0, sy = 0;
        pageToWidget(x, y, &px, &py);
        widgetToPage(std::floor(px), std::floor(py), &sx, &sy);
        if (style->filled && boxDrawn) drawTextBackground(x, y, width, height, style);
        draw_gl_texture_quad(sx, sy, wpx, hpx, entry->extentS, entry->extentT, style->flags,
                             get_draw_style_opacity(style), entry->texture);
        drawn = true;
    } else if (entry && kept) {
        double px = 0, py = 0;
        pageToWidget(x, y, &px, &py);
        px = std::floor(px);
        py = std::floor(py);
        if (style->filled && boxDrawn) drawTextBackground(x, y, width, height, style);
        const QImage &image = entry->image;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glRasterPos2d(0, 0);
        // The raster position may leave the window only by a move.
        glBitmap(0, 0, 0, 0, GLfloat(px - widgetWidth / 2), GLfloat(-(py - widgetHeight / 2) - image.height()),
                 nullptr);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
        glPopMatrix();
        drawn = true;
    } else if (style->filled && boxDrawn) {
        // A block without a picture of its text still shows its background.
        drawTextBackground(x, y, width, height, style);
    }
    if (boxDrawn && std::isfinite(wpx) && std::isfinite(hpx))
        draw_gl_halo_rect(x - 1, y - 1, wpx + 2, hpx + 2, style, textures);
    return drawn;
}

// The part of a block too large for one image that lies in the window (the
// widget, or the picture being printed): a band of whole kTextBandAlign
// steps around it, at full resolution where the band fits a texture and the
// pixel cap, at a lower one otherwise. Its key holds the block's size and the
// band's place, so that later frames and a scroll within the band find it.
bool GraphicView::drawRichTextPart(const RichText *text, double x, double y, double width, double height, double wpx,
                                   double hpx, const DrawStyle *style) {
    const double z = zoomFactor;
    double px = 0, py = 0;
    pageToWidget(x, y, &px, &py);
    if (!isFinitePoint(px, py)) return false;
    px = std::floor(px);
    py = std::floor(py);
    // The window in the block's pixels.
    const double left = std::max(0.0, -px), top = std::max(0.0, -py);
    const double right = std::min(wpx, widgetWidth - px), bottom = std::min(hpx, widgetHeight - py);
    if (!(right > left && bottom > top)) return false;
    const double bandLeft = std::floor(left / kTextBandAlign) * kTextBandAlign;
    const double bandTop = std::floor(top / kTextBandAlign) * kTextBandAlign;
    const double bandWidth = std::min(wpx, std::ceil(right / kTextBandAlign) * kTextBandAlign) - bandLeft;
    const double bandHeight = std::min(hpx, std::ceil(bottom / kTextBandAlign) * kTextBandAlign) - bandTop;
    double resolution = 1;
    const int maximum = maximumTextureSize();
    if (maximum > 0) resolution = std::min({resolution, maximum / bandWidth, maximum / bandHeight});
    const double cap = double(largestTextImagePixels());
    if (bandWidth * bandHeight * resolution * resolution > cap)
        resolution = std::sqrt(cap / (bandWidth * bandHeight));
    const int imageWidth = std::max(1, int(bandWidth * resolution));
    const int imageHeight = std::max(1, int(bandHeight * resolution));

    TextureCacheEntry key;
    key.kind = TEXTURE_RICH_TEXT;
    unsigned char digest[16];
    compute_rich_text_md5(text, digest);
    char name[160];
    int length = 0;
    for (unsigned char byte : digest) length += std::snprintf(name + length, sizeof name - size_t(length), "%02x", byte);
    std::snprintf(name + length, sizeof name - size_t(length), " part %d %d %d %d %d %d", int(wpx), int(hpx),
                  int(bandLeft), int(bandTop), int(bandWidth), int(bandHeight));
    textureKey(name, key.key);
    key.width = imageWidth;
    key.height = imageHeight;
    TextureCacheEntry *entry = findTexture(key);
    if (!entry) {
        QImage image = clearedImage(imageWidth, imageHeight, kTransparentWhite);
        if (image.isNull()) return false;
        bool painted = false;
        {
            QPainter painter(&image);
            painter.scale(imageWidth / bandWidth, imageHeight / bandHeight);
            painter.translate(-bandLeft, -bandTop);
            // The draw slot lays out only the lines inside the painter's clip.
            painter.setClipRect(QRectF(bandLeft, bandTop, bandWidth, bandHeight));
            textTable->painter = &painter;
            double measured[2] = {wpx, hpx};
            if (!(style->flags & STYLE_TEXT_ZONE)) host_measure_rich_text(&textTable->callbacks, text, 0, z, measured);
            if (isPictureSize(measured[0], measured[1])) {
                const TextEditorRect rect = {0, 0, std::floor(width + 0.5), std::floor(height + 0.5)};
                host_draw_rich_text(&textTable->callbacks, &rect, text, wpx * z / measured[0], hpx * z / measured[1]);
                painted = true;
            }
            textTable->painter = nullptr;
        }
        if (!painted) return false;
        entry = cacheText(straightImage(image, kTransparentWhite), key, false);
        if (!entry) return false;
    }
    double sx = 0, sy = 0;
    widgetToPage(px + bandLeft, py + bandTop, &sx, &sy);
    draw_gl_texture_quad(sx, sy, bandWidth, bandHeight, entry->extentS, entry->extentT, style->flags,
                         get_draw_style_opacity(style), entry->texture);
    return true;
}

// --- Buttons ---------------------------------------------------------------------

bool GraphicView::drawTextButton(const char *label, double x, double y, double, double, const DrawStyle *style) {
    if (!style || !textTable || !isFinitePoint(x, y)) return false;
    RichText *text = create_rich_text();
    if (!text) return false;
    // Damaged markup leaves the text empty: it measures 0 x 0 and draws nothing.
    parse_rich_text_markup(text, label ? label : "");
    const char *string = get_rich_text_string(text);
    // The default font is the last run of the chain, the one every other gives
    // way to: the label's own fonts show where it has them.
    if (TextRun *fallback = add_rich_text_font_run(text, 0, string ? count_utf8_chars(string) : 0, DEFAULT_TEXT_FACE,
                                                   DEFAULT_TEXT_SIZE)) {
        text->runs = fallback->next;
        fallback->next = nullptr;
        TextRun **end = &text->runs;
        while (*end) end = &(*end)->next;
        *end = fallback;
    }
    const double z = zoomFactor;
    double measured[2] = {0, 0};
    host_measure_rich_text(&textTable->callbacks, text, 0, z, measured);
    TextureCacheEntry *entry = nullptr;
    if (isImageSize(measured[0], measured[1])) {
        TextureCacheEntry key;
        key.kind = TEXTURE_TEXT_BUTTON;
        compute_rich_text_md5(text, key.key);
        key.width = int(measured[0]);
        key.height = int(measured[1]);
        key.flags = int(style->flags);
        entry = findTexture(key);
        if (!entry) {
            QImage image = clearedImage(key.width, key.height, kTransparentWhite);
            if (!image.isNull()) {
                QPainter painter(&image);
                textTable->painter = &painter;
                QStyleOptionButton option;
                option.initFrom(this);
                option.rect = QRect(0, 0, key.width, key.height);
                // Styles draw a selected push button as a released one: a
                // pushed button (a toggle button that is down, or the one
                // being pressed) is also sunken, or its state never shows.
                option.state = (style->flags & STYLE_BUTTON_PUSHED)
                                   ? QStyle::State_Selected | QStyle::State_Sunken | QStyle::State_On
                                   : QStyle::State_None;
                QWidget::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
                const TextEditorRect rect = {0, 0, measured[0] / z, measured[1] / z};
                host_draw_rich_text(&textTable->callbacks, &rect, text, z, z);
                textTable->painter = nullptr;
            }
            entry = cacheText(straightImage(image, kTransparentWhite), key, false);
        }
    }
    free_rich_text(text);
    if (!entry) return false;
    draw_gl_texture_quad(x, y, entry->width, entry->height, entry->extentS, entry->extentT, style->flags,
                         get_draw_style_opacity(style), entry->texture);
    return true;
}

bool GraphicView::drawIconButton(const char *icon, double x, double y, double width, double height,
                                 const DrawStyle *style) {
    if (!style || !isDrawableBox(x, y, width * zoomFactor, height * zoomFactor)) return false;
    TextureCacheEntry key;
    key.kind = TEXTURE_ICON_BUTTON;
    if (icon && *icon) textureKey(icon, key.key);
    key.flags = int(style->flags);
    TextureCacheEntry *entry = findTexture(key);
    if (!entry) {
        const bool down = style->flags & (STYLE_BUTTON_PUSHED | STYLE_SELECTS_TOOL);
        const QImage *face = down ? buttonDown : buttonUp;
        QImage image = face ? face->convertToFormat(QImage::Format_ARGB32) : QImage();
        if (!image.isNull() && icon && *icon) {
            QPainter painter(&image);
            const QImage bitmap =
                ResourceProvider(get_document_string_table(document->coreDocument())).image(icon);
            if (!bitmap.isNull()) {
                // The tool pictures are smaller than the face's 80 x 80 square:
                // fitted into it, as a media picture is, they fill the face.
                const QImage fitted = bitmap.size() == QSize(80, 80)
                                          ? bitmap
                                          : bitmap.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter.drawImage((80 - fitted.width()) / 2 + 8, (80 - fitted.height()) / 2 + 8, fitted);
            } else {
                const QImage media = document->mediaImage(QString::fromUtf8(icon));
                if (!media.isNull()) {
                    const QImage fitted = media.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    painter.drawImage((80 - fitted.width()) / 2 + 8, (80 - fitted.height()) / 2 + 8, fitted);
                }
            }
        }
        entry = cacheText(image, key, true);
    }
    if (!entry) return false;
    if (style->flags & (STYLE_HOVERED | STYLE_BUTTON_PUSHED)) {
        x -= 2;
        y -= 2;
        width += 4;
        height += 4;
    }
    const double z = zoomFactor;
    draw_gl_texture_quad(x, y, width * z, height * z, entry->extentS, entry->extentT, style->flags,
                         get_draw_style_opacity(style), entry->texture);
    DrawStyle halo = *style;
    halo.flags &= ~uint32_t(STYLE_HOVERED);
    draw_gl_halo_rect(x, y, width * z, height * z, &halo, textures);
    return true;
}

// --- The tooltip -------------------------------------------------------------------

bool GraphicView::showTooltip(const char *text) {
    if (!text || orbiting) return false;
    // Another window over the pointer hides the tooltip.
    if (QApplication::widgetAt(QCursor::pos()) != this) return false;
    const QPoint offset = dragOver ? QPoint(14, -4) : QPoint(12, 12);
    const QPoint at = lastPointer + offset;
    double x = 0, y = 0;
    widgetToPage(at.x(), at.y(), &x, &y);
    RichText *rich = create_rich_text();
    if (!rich) return false;
    bool drawn = false;
    if (set_rich_text_string(rich, text)) {
        DrawStyle style;
        std::memset(&style, 0, sizeof style);
        drawn = drawTooltipText(rich, x, y, &style);
    }
    free_rich_text(rich);
    return drawn;
}

bool GraphicView::drawTooltipText(const RichText *text, double x, double y, const DrawStyle *style) {
    if (!text || !style || !textTable || !isFinitePoint(x, y)) return false;
    RichText *copy = copy_rich_text(text);
    if (!copy) return false;
    const char *string = get_rich_text_string(copy);
    const int characters = string ? count_utf8_chars(string) : 0;
    add_rich_text_font_run(copy, 0, characters, DEFAULT_TEXT_FACE, 12.0);
    double measured[2] = {0, 0};
    host_measure_rich_text(&textTable->callbacks, copy, 0, 1.0, measured);
    TextureCacheEntry *entry = nullptr;
    if (isImageSize(measured[0], measured[1])) {
        TextureCacheEntry key;
        key.kind = TEXTURE_TOOLTIP;
        compute_rich_text_md5(text, key.key);
        key.width = int(measured[0]);
        key.height = int(measured[1]);
        key.flags = int(style->flags);
        entry = findTexture(key);
        if (!entry) {
            const int w = key.width, h = key.height;
            QImage glyphs = clearedImage(w, h, kTransparentBlack);
            QImage halo = clearedImage(w, h, kTransparentBlack);
            if (!glyphs.isNull() && !halo.isNull()) {
                {
                    QPainter painter(&glyphs);
                    painter.setRenderHint(QPainter::TextAntialiasing, false);
                    textTable->painter = &painter;
                    const int white[4] = {255, 255, 255, 255};
                    add_rich_text_fore_color_run(copy, 0, characters, white);
                    const TextEditorRect rect = {0, 0, measured[0], measured[1]};
                    host_draw_rich_text(&textTable->callbacks, &rect, copy, 1.0, 1.0);
                    textTable->painter = nullptr;
                }
                // A soft dark halo: the blur picture spread under every glyph pixel.
                const QImage blur = tooltipBlur ? tooltipBlur->convertToFormat(QImage::Format_ARGB32) : QImage();
                const int bw = qMin(blur.width(), 15), bh = qMin(blur.height(), 15);
                for (int py = 0; py < h; ++py) {
                    const QRgb *row = reinterpret_cast<const QRgb *>(glyphs.constScanLine(py));
                    for (int px = 0; px < w; ++px) {
                        const int alpha = qAlpha(row[px]);
                        if (alpha == 0) continue;
                        for (int j = 0; j < bh; ++j) {
                            const int hy = py + j - 7;
                            if (hy < 0 || hy >= h) continue;
                            QRgb *haloRow = reinterpret_cast<QRgb *>(halo.scanLine(hy));
                            const QRgb *blurRow = reinterpret_cast<const QRgb *>(blur.constScanLine(j));
                            for (int i = 0; i < bw; ++i) {
                                const int hx = px + i - 7;
                                if (hx < 0 || hx >= w) continue;
                                const double k = (1 - qRed(blurRow[i]) / 255.0) * alpha / 255.0;
                                const double a = qAlpha(haloRow[hx]) / 255.0;
                                double v = a * (1 - k) + k;
                                if (v < 0) v = 0;
                                if (v > 1) v = 1;
                                haloRow[hx] = qRgba(0, 0, 0, int(v * 255));
                            }
                        }
                    }
                }
                QPainter painter(&halo);
                painter.drawImage(0, 0, glyphs);
            }
            entry = cacheText(halo, key, false);
        }
    }
    free_rich_text(copy);
    if (!entry) return false;
    double px = 0, py = 0;
    pageToWidget(x, y, &px, &py);
    // Kept inside the right and bottom edges only.
    if (px + entry->width > widgetWidth) px = widgetWidth - entry->width;
    if (py + entry->height > widgetHeight) py = widgetHeight - entry->height;
    widgetToPage(px, py, &x, &y);
    draw_gl_texture_quad(x, y, entry->width, entry->height, entry->extentS, entry->extentT, style->flags, 1.0,
                         entry->texture);
    return true;
}

// --- HTML texts of the widgets --------------------------------------------------------

bool GraphicView::drawHtmlText(const QString &html, double x, double y, double width, double height,
                               const char *family, double pointSize, int flags, double opacity, bool rightAligned) {
    if (htmlTextRecorder) htmlTextRecorder({"html", html, pointSize, rightAligned});
    const double z = zoomFactor;
    if (!isFinitePoint(x, y) || !std::isfinite(width) || !std::isfinite(height)) return false;
    if (!std::isfinite(z * pointSize) || z * pointSize <= 0) return false;
    HtmlTextDocument layout;
    layOutHtml(layout, html, family, z * pointSize);
    const QSizeF size = layout.size() * 1.0;
    // The painter's road makes no image, but its sizes still become ints.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 1 || size.height() < 1 ||
        size.width() > kLargestBoxSide || size.height() > kLargestBoxSide)
        return false;
    const int tw = int(size.width()), th = int(size.height());
    // A text drawn at its own size is never cut: its width gone to the page
    // and back may come back a hair short of the image.
    const bool ownWidth = width <= 0;
    if (ownWidth) width = tw / z;
    if (height <= 0) height = th / z;
    const int maximum = maximumTextureSize();
    // A text whose image would pass the pixel cap takes the painter's road too.
    if (tw <= maximum && th <= maximum && isImageSize(tw, th)) {
        TextureCacheEntry key;
        key.kind = TEXTURE_HTML_TEXT;
        keyOfHtml(html, key.key);
        key.width = tw;
        key.height = th;
        key.flags = flags;
        // A text wider than its box keeps its right-hand end.
        const bool cut = !ownWidth && tw > z * width;
        if (cut) key.width = int(z * width);
        TextureCacheEntry *entry = findTexture(key);
        if (!entry) {
            if (key.width < 1) return false;
            QImage image = clearedImage(tw, th, kTransparentWhite);
            if (image.isNull()) return false;
            {
                QPainter painter(&image);
                layout.drawContents(&painter);
            }
            if (cut) image = image.copy(tw - key.width, 0, key.width, th);
            entry = cacheText(straightImage(image, kTransparentWhite), key, false);
        }
        if (!entry) return false;
        const double left = rightAligned ? x + (width - entry->width / z) : x;
        draw_gl_texture_quad(left, y + (height - entry->height / z) / 2, entry->width, entry->height, entry->extentS,
                             entry->extentT, unsigned(flags), opacity, entry->texture);
        return true;
    }
    // Too large for a texture or an image: painted straight onto the view,
    // clipped to its box.
    y += (height - th / z) / 2;
    if (rightAligned) x += width - tw / z;
    else if (width < tw / z) x -= tw / z - width;
    const QRectF clip(tw - width * z, 0, width * z, height * z);
    double px = 0, py = 0;
    pageToWidget(x, y, &px, &py);
    if (!isFinitePoint(px, py)) return false;
    const bool swapped = autoBufferSwap();
    setAutoBufferSwap(false);
    {
        FixedFunctionState saved;
        QPainter painter(this);
        painter.translate(std::floor(px), std::floor(py));
        layout.drawContents(&painter, clip);
        painter.end();
    }
    setAutoBufferSwap(swapped);
    return true;
}

bool GraphicView::drawCalculatorText(const QString &html, double x, double y, double width, double height,
                                     const DrawStyle *style) {
    if (htmlTextRecorder) htmlTextRecorder({"calculator", html, 16, false});
    if (!style || !isDrawableBox(x, y, width, height)) return false;
    const double z = zoomFactor;
    HtmlTextDocument layout;
    layOutHtml(layout, html, DEFAULT_TEXT_FACE, 16 * z);
    const QSizeF size = layout.size();
    if (!isImageSize(size.width(), size.height())) return false;
    const int tw = int(size.width()), th = int(size.height());
    TextureCacheEntry key;
    key.kind = TEXTURE_CALCULATOR_TEXT;
    keyOfHtml(html, key.key);
    key.width = tw;
    key.height = th;
    TextureCacheEntry *entry = findTexture(key);
    if (!entry) {
        QImage image = clearedImage(tw, th, kTransparentBlack);
        if (image.isNull()) return false;
        {
            // White text over its black shadow, o pixels to the lower right.
            const double o = 1.2 * z;
            QPainter painter(&image);
            QTextCursor cursor(&layout);
            cursor.select(QTextCursor::Document);
            QTextCharFormat ink;
            ink.setForeground(QBrush(Qt::black));
            cursor.mergeCharFormat(ink);
            painter.translate(o, o);
            layout.drawContents(&painter);
            ink.setForeground(QBrush(Qt::white));
            cursor.mergeCharFormat(ink);
            painter.translate(-o, -o);
            layout.drawContents(&painter);
        }
        image = image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        entry = cacheText(image, key, false);
    }
    if (!entry) return false;
    draw_gl_texture_quad(x + (width - tw / z) / 2, y + (height - th / z) / 2, tw, th, entry->extentS, entry->extentT,
                         style->flags, 1.0, entry->texture);
    return true;
}

bool GraphicView::drawInstrumentLabel(const QString &html, const double origin[2], const double u[2],
                                      const double v[2], const char *family, double pointSize) {
    if (htmlTextRecorder) htmlTextRecorder({"label", html, pointSize, false});
    if (!origin || !u || !v || !isFinitePoint(origin[0], origin[1]) || !isFinitePoint(u[0], u[1]) ||
        !isFinitePoint(v[0], v[1]))
        return false;
    if (!std::isfinite(pointSize) || pointSize <= 0) return false;
    const double z = zoomFactor;
    HtmlTextDocument layout;
    layOutHtml(layout, html, family, pointSize);
    const double tw = layout.size().width() * z * 1.0, th = layout.size().height() * z * 1.0;
    if (!isImageSize(tw, th)) return false;
    TextureCacheEntry key;
    key.kind = TEXTURE_HTML_TEXT;
    keyOfHtml(html, key.key);
    key.width = int(tw);
    key.height = int(th);
    TextureCacheEntry *entry = findTexture(key);
    if (!entry) {
        QImage image = clearedImage(key.width, key.height, kTransparentWhite);
        if (image.isNull()) return false;
        {
            QPainter painter(&image);
            painter.scale(z, z);
            layout.drawContents(&painter);
        }
        entry = cacheText(straightImage(image, kTransparentWhite), key, true);
    }
    if (!entry) return false;
    const double w = entry->width / z, h = entry->height / z;
    const double p0[2] = {origin[0] - u[0] * w / 2 + v[0] * 10, origin[1] - u[1] * w / 2 + v[1] * 10};
    const double p1[2] = {p0[0] + u[0] * w, p0[1] + u[1] * w};
    const double p3[2] = {p0[0] + v[0] * h, p0[1] + v[1] * h};
    const double p2[2] = {p1[0] + v[0] * h, p1[1] + v[1] * h};
    glColor4d(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, entry->texture);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(p0[0], p0[1]);
    glTexCoord2d(entry->extentS, 0);
    glVertex2d(p1[0], p1[1]);
    glTexCoord2d(entry->extentS, entry->extentT);
    glVertex2d(p2[0], p2[1]);
    glTexCoord2d(0, entry->extentT);
    glVertex2d(p3[0], p3[1]);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    return true;
}
