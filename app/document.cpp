// The Document's construction, the set-up of its core document for the
// creator or player behaviour, its texts and the image hit test it lends the
// core (see document.h).
#include "app/document.h"

#include <QUuid>
#include <QWidget>
#include <QPrinter>

#include "app/application_services.h"
#include "ui_base/media_decoder.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"

// Pixels whose alpha is at most this let clicks through.
static const int TRANSPARENT_ALPHA_MAX = 15;
// The tick of animations, timers and effects (about 30 steps a second).
static const int TICK_MS = 33;

Document::Document(int windowFlags, QWidget *parentWindow)
    : ViewDocument(), parentWindow(parentWindow), flags(windowFlags) {
    core = create_document();
    if (core && isPlayerMode()) init_document_from_template(core);
    configureCore(false);
    setFileName(QString());
    missingImage = new QImage(QStringLiteral(":/resources/bitmaps/image-not-found.png"));
    timerId = startTimer(TICK_MS);
    clock.start();
}

Document::~Document() {
    if (timerId) killTimer(timerId);
    delete printer;
    free_document(core);
    delete missingImage;
}

void Document::configureCore(bool reloaded) {
    const int player = isPlayerMode() ? 1 : 0;
    set_document_host(core, this);
    const QByteArray uid = QUuid::createUuid().toString().toLatin1();
    set_document_uid(core, uid.constData());
    set_document_image_hit_test(core, imageHitTestCallback);
    set_document_keeps_view_angles(core, !player);
    set_document_qcm_uncheck_on_click(core, !player);
    set_document_clock_running(core, player);
    set_document_player_restrictions(core, player);
    set_document_text_editing(core, !player);
    clear_document_grid_override(core);
    double gridSize = 0;
    if (!player && application_services::creatorGridSize(&gridSize)) set_document_grid_override(core, gridSize);
    // A document loaded in the creator keeps the lock stored in its file.
    if (player || !reloaded) set_document_locked(core, player);
    if (player) set_document_animated(core, 1);
    set_document_tooltip_display(core, player ? get_document_tooltips(core) == 1 : 1);
    int locked = 0;
    get_document_locked(core, &locked);
    set_document_edit_text_one_click(core, player ? 1 : locked);
    set_document_player_mode(core, player);
    reset_document_undo(core);
}

int Document::imageHitTestCallback(CoreDocument *document, const char *mediaKey, double x, double y) {
    Document *host = document ? static_cast<Document *>(document->host) : nullptr;
    if (!host) return 0;
    return host->isImageOpaqueAt(mediaKey, x, y) ? 1 : 0;
}

QImage Document::mediaImage(const QString &key) {
    auto cached = imageCache.constFind(key);
    if (cached != imageCache.constEnd()) return cached.value();
    const QByteArray coreKey = key.toLatin1();
    int size = 0;
    const char *bytes = nullptr;
    if (get_media_data(core, coreKey.constData(), &size, &bytes) != 1) return QImage();
    // Only a success is kept: a failed key is asked again, its bytes may change.
    const QImage image = MediaDecoder::decode(bytes, size);
    if (!image.isNull()) imageCache.insert(key, image);
    return image;
}

void Document::removeCachedImage(const QString &key) {
    imageCache.remove(key);
}

bool Document::isImageOpaqueAt(const char *mediaKey, double x, double y) {
    if (!mediaKey) return false;
    QImage image = mediaImage(QString::fromLatin1(mediaKey));
    if (image.isNull() && missingImage) image = *missingImage;
    if (image.isNull()) return false;
    // x runs left to right and y bottom to top over [0, 1].
    const int column = int((image.width() - 1) * x);
    const int row = int((image.height() - 1) * (1 - y));
    if (!image.valid(column, row)) return false;
    return qAlpha(image.pixel(column, row)) > TRANSPARENT_ALPHA_MAX;
}
