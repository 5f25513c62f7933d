// The page view's life and frame: construction and the registration of its
// drawing entries, the five-pass frame, fitting the page into the widget,
// the conversions between widget and page pixels, off-screen rendering and
// the core's file reader.
#include "view/graphic_view.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWindow>

#include <cmath>
#include <cstring>

#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/render/drawing_bridge.h"
#include "core/render/gl_frame.h"
#include "core/render/page_chrome.h"
#include "core/render/texture_slots.h"
#include "core/tools/tool_state.h"
#include "view/figure_text_edit.h"
#include "view/text_editor_table.h"
#include "view/view_document.h"

namespace {

const double kPixelsPerCm = 37.8;
// Draw flags of the five passes; the player adds CORE_VIEW_DRAW_CLIP_WIDGETS.
const int kPassFlags[5] = {0x1240, 0x3C0, 0x3C0, 0x3C0, 0x203F};
// Larger files are refused by the core's reader: it reads whole files into memory.
const qint64 kMaxResourceFileBytes = 64 * 1024 * 1024;

bool pagePixelSize(ViewDocument *document, int *width, int *height) {
    *width = 0;
    *height = 0;
    if (get_document_page_pixel_size(document->coreDocument(), width, height) == 1) return true;
    *width = 0;
    *height = 0;
    return false;
}

}  // namespace

GraphicView::GraphicView(ViewDocument *document, const QGLFormat &format, QWidget *parent)
    : QGLWidget(format, parent), document(document) {
    scene = new SceneRecord();
    std::memset(scene, 0, sizeof *scene);
    creator = !document->isPlayerMode();
    setFocusPolicy(Qt::StrongFocus);

    coreView = create_core_view();
    set_core_view_document(coreView, document->coreDocument());
    deleteSnapshots();
    set_core_view_y_flip(coreView, 1);
    set_core_view_scale(coreView, kPixelsPerCm, kPixelsPerCm);
    registerEntries();
    textTable = buildTextEditor(document, this);
    set_core_view_text_editor(coreView, textTable ? &textTable->callbacks : nullptr);

    setAutoFillBackground(false);
    setAutoBufferSwap(true);
    player = !creator;
    if (player) {
        marginLeft = 58, marginRight = 8, marginTop = 8, marginBottom = 8;
    } else {
        marginLeft = 18, marginRight = 18, marginTop = 8, marginBottom = 8;
    }
    pageTurnEnabled = false;
    orbiting = false;
    setMouseTracking(true);
    buttonDrag = false;
    savedGridStep = 0;

    connect(document, &ViewDocument::documentLoaded, this, &GraphicView::onDocumentLoaded);
    connect(document, &ViewDocument::documentChanged, this, &GraphicView::updateView);
    connect(document, &ViewDocument::documentPagesChanged, this, &GraphicView::updatePageSize);
    connect(document, &ViewDocument::cursorChanged, this, &GraphicView::updateCursor);
    connect(document, &ViewDocument::documentNextPage, this, &GraphicView::turnToNextPage);
    connect(document, &ViewDocument::documentPreviousPage, this, &GraphicView::turnToPreviousPage);

    frameClock.start();
    buttonDown = new QImage(":/resources/bitmaps/buttons/button_down.png");
    buttonUp = new QImage(":/resources/bitmaps/buttons/button_up.png");
    buttonGloss = new QImage(":/resources/bitmaps/buttons/button_gloss.png");
    tooltipBlur = new QImage(":/resources/bitmaps/tooltip_blur.png");
    textures = static_cast<unsigned int *>(core_calloc(sizeof(unsigned int) * TEXTURE_COUNT));
    host.textures = textures;
    host.view = this;

    connect(document, &ViewDocument::printRequest, this, &GraphicView::onPrintRequest);
    createContextActions();
    propertiesPopup = document->newPropertiesPopup(this);
    connect(document, &ViewDocument::toolsChanged, this, &GraphicView::onToolChanged);
    setAcceptDrops(true);
}

GraphicView::~GraphicView() {
    makeCurrent();
    clearCache(true);
    deleteSnapshots();
    delete buttonDown;
    delete buttonUp;
    delete buttonGloss;
    delete tooltipBlur;
    freeTextureTable();
    core_free(textures);
    textures = nullptr;
    // The figure borrows the table and outlives the view: an open edit ends
    // while the table still serves it, and the figure lets go before it goes.
    commit_document_text_edit(document->coreDocument());
    set_core_view_text_editor(coreView, nullptr);
    freeTextEditor(textTable);
    textTable = nullptr;
    doneCurrent();
    free_core_view(coreView);
    for (int *id : {&cameraTimer, &holdTimer, &dragRepeatTimer, &moveRepeatTimer, &contextMenuTimer}) stopTimer(*id);
    if (document->isAnimating()) document->setAnimating(false);
    delete scene;
}

// The table of the view's drawing slots: the core's GL workers first, then
// the view's own entries. Slots whose drawing has not come yet stay empty.
void GraphicView::registerEntries() {
    ViewCallbacks entries;
    std::memset(&entries, 0, sizeof entries);
    fill_gl_view_entries(&entries);
    entries.draw_selection_rect = &GraphicView::entrySelectionRect;
    entries.draw_circle = nullptr;   // the core draws circles as polylines
    entries.show_tooltip = &GraphicView::entryTooltip;
    entries.draw_rich_text = &GraphicView::entryRichText;
    entries.draw_text_button = &GraphicView::entryTextButton;
    entries.draw_icon_button = &GraphicView::entryIconButton;
    entries.draw_mcq = &GraphicView::entryMcq;
    entries.draw_calculator = &GraphicView::entryCalculator;
    entries.draw_ruler_preview = &GraphicView::entryRulerPreview;
    entries.draw_protractor_preview = &GraphicView::entryProtractorPreview;
    entries.draw_image = &GraphicView::entryImage;
    entries.draw_model = &GraphicView::entryModel;
    register_view_entries(coreView, &entries);
}

int GraphicView::entrySelectionRect(void *hostRecord, double x, double y, double width, double height,
                                    const DrawStyle *) {
    ViewHost *record = static_cast<ViewHost *>(hostRecord);
    if (!record || !record->view) return 0;
    GraphicView *view = static_cast<GraphicView *>(record->view);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return 0;
    view->highlightRect[0] = int(x);
    view->highlightRect[1] = int(y);
    view->highlightRect[2] = view->highlightRect[0] + int(width) - 1;
    view->highlightRect[3] = view->highlightRect[1] + int(height) - 1;
    view->highlight = true;
    return 1;
}

qint64 GraphicView::frameClockElapsed() const {
    return frameClockOverride ? frameClockOverride() : frameClock.elapsed();
}

const SceneRecord *GraphicView::lastScene() const { return scene; }

void GraphicView::setZoom(double z) {
    // Only a finite factor is a zoom: the page pixels sent on depend on it.
    if (!std::isfinite(z)) return;
    if (z < minimumZoom()) z = minimumZoom();
    if (z > maximumZoom()) z = maximumZoom();
    zoomFactor = z;
    Q_EMIT zoomChanged();
}

void GraphicView::margins(double *left, double *right, double *top, double *bottom) const {
    *left = marginLeft;
    *right = marginRight;
    *top = marginTop;
    *bottom = marginBottom;
}

void GraphicView::pageSizeInPixels(double *width, double *height) const {
    if (player) {
        int w = 0, h = 0;
        pagePixelSize(document, &w, &h);
        *width = w * zoomFactor;
        *height = h * zoomFactor;
    } else {
        *width = QWidget::width();
        *height = QWidget::height();
    }
}

void GraphicView::setupProjection(bool flat) {
    int w = 0, h = 0;
    pagePixelSize(document, &w, &h);
    double azimuth = 0, elevation = 90;
    if (!flat) currentAngles(&azimuth, &elevation);
    // The view's sizes are widget pixels, as the pointer's are; OpenGL draws
    // in the window's device pixels, more of them on a scaled screen.
    const double scale = offscreenSize.isValid() ? 1.0 : devicePixelScale();
    setup_gl_view(widgetWidth * scale, widgetHeight * scale, w, h, marginLeft * scale, marginTop * scale,
                  marginRight * scale, marginBottom * scale, elevation, azimuth, zoomFactor * scale, flat ? 0 : 1);
}

void GraphicView::resizeGL(int width, int height) {
    // The page point under the pointer as the view shows it now.
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    int pointerX = 0, pointerY = 0;
    pagePoint(pointer, &pointerX, &pointerY);
    if (offscreenSize.isValid()) {
        width = offscreenSize.width();
        height = offscreenSize.height();
    } else {
        // Qt gives the window's device pixels, which on a scaled screen are
        // not the widget pixels in which the pointer and the zoom are.
        width = QWidget::width();
        height = QWidget::height();
    }
    widgetWidth = width;
    widgetHeight = height;
    int w = 0, h = 0;
    pagePixelSize(document, &w, &h);
    // Objects are placed from the page's centre: a new page size moves them
    // on the page, and an open in-place editor goes with its text.
    Figure *figure = get_core_view_figure(coreView);
    int oldOriginX = 0, oldOriginY = 0, originX = 0, originY = 0;
    get_figure_origin(&oldOriginX, figure, &oldOriginY);
    set_core_view_size(coreView, w, h);
    get_figure_origin(&originX, figure, &originY);
    if (textTable && textTable->editor && textTable->editor->editing) {
        textTable->editorX += originX - oldOriginX;
        textTable->editorY += originY - oldOriginY;
    }
    const int availableWidth = int(width - (marginLeft + marginRight));
    const int availableHeight = int(height - (marginTop + marginBottom));
    if (w < 1 || h < 1) {
        // No page to fit: a ratio over a page side of 0 means nothing.
        setZoom(1);
        return;
    }
    const double byHeight = double(availableHeight) / h;
    const double byWidth = double(availableWidth) / w;
    const double fit = byHeight < byWidth ? byHeight : byWidth;
    if (offscreenSize.isValid() && std::isfinite(fit) && fit > 0) {
        // A picture of the page (print, package preview) holds the whole
        // page: the zoom bounds keep the window usable, and here would cut
        // off a large page's borders or leave a tiny page in the middle.
        zoomFactor = fit;
        Q_EMIT zoomChanged();
    } else {
        setZoom(fit);
        followPointerAfterViewChange(pointer, pointerX, pointerY);
    }
    placeOpenTextEditor();
}

double GraphicView::devicePixelScale() const {
    const QWidget *top = window();
    const QWindow *handle = top ? top->windowHandle() : nullptr;
    const double ratio = handle ? handle->devicePixelRatio() : devicePixelRatioF();
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

FigureTextEdit *GraphicView::textEditor() const { return textTable ? textTable->editor : nullptr; }

// The in-place editor follows the zoom and the page's place in the widget.
void GraphicView::placeOpenTextEditor() {
    if (!textTable || !textTable->editor) return;
    textTable->editor->setScale(zoomFactor);
    placeTextEditor(textTable);
    textTable->editor->updateSize();
}

void GraphicView::widgetToPage(double px, double py, double *x, double *y) const {
    int fw = 0, fh = 0;
    get_figure_size(get_core_view_figure(coreView), &fw, &fh);
    *x = (px - (widgetWidth + marginLeft - marginRight) / 2) / zoomFactor + fw / 2.0;
    *y = (py - (widgetHeight + marginTop - marginBottom) / 2) / zoomFactor + fh / 2.0;
}

void GraphicView::pageToWidget(double x, double y, double *px, double *py) const {
    int fw = 0, fh = 0;
    get_figure_size(get_core_view_figure(coreView), &fw, &fh);
    *px = (widgetWidth + marginLeft - marginRight) / 2 + (x - fw / 2.0) * zoomFactor;
    *py = (widgetHeight + marginTop - marginBottom) / 2 + (y - fh / 2.0) * zoomFactor;
}

QSize GraphicView::sizeHint() const {
    int w = 0, h = 0;
    if (pagePixelSize(document, &w, &h) && (w != 0 || h != 0))
        return QSize(int(marginLeft + marginRight + w), int(marginTop + marginBottom + h));
    return minimumSizeHint();
}

QSize GraphicView::minimumSizeHint() const { return QSize(50, 50); }

void GraphicView::paintGL() {
    CoreDocument *core = document->coreDocument();
    const double t = get_document_clock(core) / 1000.0;
    float f = float(t - std::floor(t));
    if (!std::isfinite(f)) f = 0;
    if (f > 0.5f) f = 1 - f;
    const float phase = 2 * f;

    previousFrameStart = frameStart;
    frameStart = frameClockElapsed();
    setupProjection(false);
    int w = 0, h = 0;
    pagePixelSize(document, &w, &h);

    std::memset(scene, 0, sizeof *scene);
    scene->phase = phase;
    scene->page_width = w;
    scene->page_height = h;
    const LayerAppearance sheet = document->pageSheetAppearance();
    scene->sheet_tiled = sheet.tile ? 1 : 0;
    scene->sheet_opacity = 1 - sheet.alleviation;
    scene->sheet_color[0] = sheet.color.redF();
    scene->sheet_color[1] = sheet.color.greenF();
    scene->sheet_color[2] = sheet.color.blueF();
    scene->sheet_color[3] = sheet.color.alphaF();
    fillSceneLayer(sheet, &scene->sheet_texture, &scene->sheet_s_extent, &scene->sheet_t_extent,
                   &scene->sheet_tile_width, &scene->sheet_tile_height);
    const LayerAppearance background = document->pageBackgroundAppearance();
    scene->background_tiled = background.tile ? 1 : 0;
    scene->background_opacity = 1 - background.alleviation;
    scene->background_color[0] = background.color.redF();
    scene->background_color[1] = background.color.greenF();
    scene->background_color[2] = background.color.blueF();
    scene->background_color[3] = background.color.alphaF();
    fillSceneLayer(background, &scene->background_texture, &scene->background_s_extent,
                   &scene->background_t_extent, &scene->background_tile_width, &scene->background_tile_height);

    begin_gl_frame(scene);
    highlight = false;
    const bool playerNow = document->isPlayerMode();
    const PixelRect rect = {0, 0, h, w};
    for (int pass = 0; pass < 5; ++pass) {
        const int flags = kPassFlags[pass] | (playerNow ? CORE_VIEW_DRAW_CLIP_WIDGETS : 0);
        set_gl_pass_state(pass);
        draw_core_view(coreView, &rect, &host, flags);
        if (pass != 0) continue;
        draw_gl_page_background(scene, textures);
        if (highlight) {
            set_gl_pass_state(0);
            draw_gl_highlight_rect(highlightRect[0], highlightRect[1], highlightRect[2] - highlightRect[0] + 1,
                                   highlightRect[3] - highlightRect[1] + 1, textures);
        }
    }
    if (player) draw_gl_notebook_frame(textures);
    else if (is_background_editing(core) == 1) draw_gl_background_outline(textures);
    else draw_gl_page_border(textures);
    ageTextures();
    // A picture drawn off screen (printing) is the page alone: a turn waiting
    // for the screen's next frame stays for it.
    if (!offscreenSize.isValid()) {
        runPendingPageTurn(*scene);
        pageShown = true;
    }

    frameEnd = frameClockElapsed();
    const qint64 between = frameStart - previousFrameStart, drawing = frameEnd - frameStart;
    Q_EMIT fpsComputed(between != 0 ? int(1000 / between) : -1, drawing != 0 ? int(1000 / drawing) : -1);
}

void GraphicView::updatePageSize() {
    // The size hint is the page's: the layouts that hold the view ask again.
    updateGeometry();
    resizeGL(QWidget::width(), QWidget::height());
}

void GraphicView::updateView() {
    // A text deleted while it was edited (a script emptied the container of
    // the token it labels) ends its edit in the core only: its editor goes
    // too, closing the edit's step, instead of taking typing for nothing.
    if (textTable && textTable->editor && textTable->editor->editing && document &&
        is_document_text_edited(document->coreDocument()) != 1)
        closeTextEditor(&textTable->callbacks);
    update();
}

void GraphicView::onDocumentLoaded() {
    // The turn in progress was the old document's, whose pages are gone.
    if (cameraTimer) stopCameraAnimation();
    // So was a turn by the pointer; a right button still held starts a new
    // one from the new page's angles at the next move.
    if (orbiting) {
        orbiting = false;
        updateCursor();
    }
    set_core_view_document(coreView, document->coreDocument());
    set_core_view_text_editor(coreView, textTable ? &textTable->callbacks : nullptr);
    // Another document may have another page size, and so another size hint.
    updateGeometry();
    update();
}

QPixmap GraphicView::renderToPixmap(int width, int height) {
    const double saved[4] = {marginLeft, marginRight, marginTop, marginBottom};
    const double savedWidth = widgetWidth, savedHeight = widgetHeight;
    makeCurrent();
    deleteTextures();
    doneCurrent();
    marginLeft = marginRight = marginTop = marginBottom = 0;
    // The picture is the page as it stands, without what the pointer shows
    // over it (hover frames, a hovered key or thumb). While it is drawn the
    // pointer has no place: the resizes below would otherwise find the hover
    // again at the pointer's figure position.
    Figure *figure = get_document_figure(document->coreDocument());
    const int pointerPlaced = figure ? figure->pointer.has_position : 0;
    if (figure) {
        clear_hover(document->coreDocument());
        figure->pointer.has_position = 0;
        // An image the armed media tool shows its held picture on gets its
        // own back, as for saving; the next move shows the held one again.
        apply_pending_media(figure->tool_state);
    }
    // Qt draws the pixmap in this view's own context (into a frame buffer
    // object), starting it afresh and resizing it to the widget's size: the
    // pixmap's size is put in its place.
    offscreenSize = QSize(width, height);
    if (figure) figure->drawing_for_output = 1;
    QPixmap pixmap = renderPixmap(width, height);
    if (figure) figure->drawing_for_output = 0;
    offscreenSize = QSize();
    marginLeft = saved[0], marginRight = saved[1], marginTop = saved[2], marginBottom = saved[3];
    if (savedWidth >= 0 && savedHeight >= 0) resizeGL(int(savedWidth), int(savedHeight));
    widgetWidth = savedWidth;
    widgetHeight = savedHeight;
    // The textures made for the pixmap live in this same context: delete
    // them with their entries, then load the table again.
    makeCurrent();
    clearCache(true);
    initializeGL();
    doneCurrent();
    // The hover comes back where the pointer still is; a pointer that has
    // left the view leaves none.
    if (figure && get_document_figure(document->coreDocument()) == figure) {
        figure->pointer.has_position = pointerPlaced;
        if (pointerPlaced && underMouse()) update_pointer_modifiers(figure, -1);
    }
    update();
    return opaquePicture(pixmap);
}

// The frame buffer's colours are the page as the view shows it, already
// blended over the sheet; its alpha is only what blending left there (a
// half-transparent picture leaves 0.75) and the screen ignores it. Read as a
// picture's alpha it would lay those parts over the paper once more, paler:
// the colours are kept as they are and made opaque.
QPixmap GraphicView::opaquePicture(const QPixmap &pixmap) {
    if (pixmap.isNull() || !pixmap.hasAlphaChannel()) return pixmap;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return QPixmap::fromImage(image);
}

// A bare name not found as written: the one file of the current folder whose
// name differs only in case (texture names come from other file systems).
static QString findIgnoringCase(const QString &name) {
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
    const QStringList entries = QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && QFileInfo(entry).isFile()) return entry;
    return QString();
}

char *readResourceFile(const char *name, int *size) {
    if (size) *size = 0;
    if (!name || !*name) return nullptr;
    QString path = QString::fromLocal8Bit(name);
    // Only regular files: a FIFO would block, a device never ends.
    if (!path.startsWith(QLatin1String(":/")) && !QFileInfo(path).isFile()) {
        const QString asWritten = path;
        path = findIgnoringCase(asWritten);
        // A texture name written on a system with an 8-bit code page is not
        // text in this one's (UTF-8) names: its letters are read as Latin-1.
        const QString latin1 = QString::fromLatin1(name);
        if (path.isEmpty() && latin1 != asWritten) path = findIgnoringCase(latin1);
        if (path.isEmpty()) return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const qint64 length = file.size();
    if (length < 0 || length > kMaxResourceFileBytes) return nullptr;
    char *block = static_cast<char *>(core_calloc(size_t(length) + 1));
    if (!block) return nullptr;
    qint64 done = 0;
    while (done < length) {
        const qint64 got = file.read(block + done, length - done);
        if (got <= 0) break;
        done += got;
    }
    if (done != length) {
        core_free(block);
        return nullptr;
    }
    if (size) *size = int(length);
    return block;
}
