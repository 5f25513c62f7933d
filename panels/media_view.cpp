// The media panel (see media_view.h).
#include "panels/media_view.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

#include "ui_base/media_decoder.h"
#include "ui_base/translator.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "panels/media_prompts.h"
#include "view/view_document.h"

namespace {

// Kind values compared with get_media_type and passed to addMedia; 0 stands for no kind.
const int IMAGE_KIND = 1;
const int MODEL_KIND = 2;
// Group values passed to the core's media counting and listing calls.
const int IMAGES_GROUP = 1;
const int MODELS_GROUP = 2;
const int ICON_SIDE = 48;
// Items keep the media key under Qt::UserRole and, for library items, the file path under this
// role.
const int PATH_ROLE = Qt::UserRole + 1;
// Used both as dialog filter text and by isMediaFile, which strips the leading "*." of each
// pattern.
const char *const IMAGE_PATTERNS = "*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp";
const char *const MODEL_PATTERNS = "*.3ds";
// A drag from the panel carries this format with an empty payload.
const char *const DRAG_FORMAT = "VUVInternalMimeData";

// Icons scaled once from their decoded picture, by key: the lists are
// refilled on every media change, and a picture is never decoded twice.
QHash<QString, QIcon> &iconCache() {
    // One cache for the whole program, never cleared; keys are prefixed "f:" for a file, "m:" for
    // a document image and "p:" for a model preview, so the same name from two sources does not
    // collide.
    static QHash<QString, QIcon> cache;
    return cache;
}

// A picture that does not decode shows as the page shows it: an icon left
// empty would make an item of no size, which could be neither seen nor clicked.
QIcon iconOf(const QString &cacheKey, const std::function<QImage()> &decode) {
    auto found = iconCache().constFind(cacheKey);
    // A cached icon returns without calling `decode`.
    if (found != iconCache().constEnd()) return found.value();
    QImage image = decode();
    if (image.isNull()) image = QImage(QStringLiteral(":/resources/bitmaps/image-not-found.png"));
    QIcon icon;
    // If even the fallback resource fails, the icon stays null, and that null icon is cached too.
    if (!image.isNull()) {
        QPixmap square(ICON_SIDE, ICON_SIDE);
        square.fill(Qt::transparent);
        // Scaled to fit inside the square and centred: a 96x48 picture becomes 48x24 and is drawn
        // at (0, 12), leaving transparent bands above and below.
        const QImage scaled = image.scaled(ICON_SIDE, ICON_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((ICON_SIDE - scaled.width()) / 2, (ICON_SIDE - scaled.height()) / 2, scaled);
        painter.end();
        icon = QIcon(square);
    }
    iconCache().insert(cacheKey, icon);
    return icon;
}

QImage decodeFile(const QString &path) {
    // isShowableImageFile already applies the size cap and a trial decode; a file that fails it
    // gives a null image, which iconOf replaces.
    if (!isShowableImageFile(path)) return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    return MediaDecoder::decode(file.readAll());
}

QListWidget *makeList(QWidget *parent, const char *name) {
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list's own drag and drop is off; drags start from eventFilter instead.
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setIconSize(QSize(ICON_SIDE, ICON_SIDE));
    return list;
}

}  // namespace

MediaView::MediaView(QWidget *parent, ViewDocument *document, const QString &programDir)
    : QWidget(parent), document(document) {
    // The first and last setCurrentWidget calls leave the 2D tab current after the library lists
    // are filled.
    buildForm();
    tabWidget->setCurrentWidget(tab2d);
    scanLibrary(programDir);
    tabWidget->setCurrentWidget(tab2d);
    setAcceptDrops(true);
    translateWidgetTree(this);
    if (document) {
        // A library item armed in the document just replaced was that
        // document's: the next tool change must not release the same
        // picture from the document now open.
        connect(document, &ViewDocument::documentLoaded, this, [this] { selected = MediaSelection(); });
        // Slots run in connection order, so the lambda above forgets the selection before this
        // refill.
        connect(document, &ViewDocument::documentLoaded, this, &MediaView::updateAllMediaList);
        connect(document, &ViewDocument::mediaListChanged, this, &MediaView::updateAllMediaList);
        connect(document, &ViewDocument::toolsChanged, this, &MediaView::onToolsChanged);
    }
    connect(media2dView, &QListWidget::itemClicked, this, &MediaView::onMedia2dItemClicked);
    connect(media3dView, &QListWidget::itemClicked, this, &MediaView::onMedia3dItemClicked);
    connect(media2dLibraryView, &QListWidget::itemClicked, this, &MediaView::onMedia2dLibraryItemClicked);
    connect(media3dLibraryView, &QListWidget::itemClicked, this, &MediaView::onMedia3dLibraryItemClicked);
    // Return on a list's current item acts as a click.
    for (QListWidget *list : {media2dView, media3dView, media2dLibraryView, media3dLibraryView}) {
        // Forwards activation to the list's own itemClicked signal, so the click slots connected
        // above handle Return too.
        connect(list, &QListWidget::itemActivated, list, &QListWidget::itemClicked);
        // The viewport filter sees mouse presses and moves, from which eventFilter starts drags.
        list->viewport()->installEventFilter(this);
        // The lists would take "+" and "-" for a keyboard search.
        list->installEventFilter(this);
    }
    // The remove button follows the item it would remove, however it became current.
    connect(media2dView, &QListWidget::currentItemChanged, this, &MediaView::updateRemoveButton);
    connect(media3dView, &QListWidget::currentItemChanged, this, &MediaView::updateRemoveButton);
    connect(tabWidget, &QTabWidget::currentChanged, this, &MediaView::updateRemoveButton);
}

// Builds the widgets in code; the remove button starts disabled until updateRemoveButton finds an
// unused current item.
void MediaView::buildForm() {
    setObjectName(QStringLiteral("MediaViewClass"));
    resize(221, 423);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(tr("panel_media"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(3, 3, 3, 3);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(tabWidget);

    tab2d = new QWidget;
    tab2d->setObjectName(QStringLiteral("tab2d"));
    auto *layout2d = new QVBoxLayout(tab2d);
    layout2d->setSpacing(6);
    layout2d->setContentsMargins(0, 0, 0, 0);
    media2dView = makeList(tab2d, "media2dView");
    media2dLibraryView = makeList(tab2d, "media2dLibraryView");
    layout2d->addWidget(media2dView);
    layout2d->addWidget(media2dLibraryView);
    tabWidget->addTab(tab2d, tr("panel_media_2d"));

    tab3d = new QWidget;
    tab3d->setObjectName(QStringLiteral("tab3d"));
    auto *layout3d = new QVBoxLayout(tab3d);
    layout3d->setSpacing(6);
    layout3d->setContentsMargins(0, 0, 0, 0);
    media3dView = makeList(tab3d, "media3dView");
    media3dLibraryView = makeList(tab3d, "media3dLibraryView");
    layout3d->addWidget(media3dView);
    layout3d->addWidget(media3dLibraryView);
    tabWidget->addTab(tab3d, tr("panel_media_3d"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    addButton = new QToolButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/add.png")));
    removeButton = new QToolButton(this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/remove.png")));
    removeButton->setEnabled(false);
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The buttons are connected explicitly here.
    connect(addButton, &QToolButton::clicked, this, &MediaView::on_addButton_clicked);
    connect(removeButton, &QToolButton::clicked, this, &MediaView::on_removeButton_clicked);
}

void MediaView::scanLibrary(const QString &programDir) {
    const QString library = programDir + QStringLiteral("/resources/library");
    const QDir images(library + QStringLiteral("/images/"));
    const QFileInfoList imageEntries = images.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : imageEntries) {
        const QString lower = entry.fileName().toLower();
        // Only .png and .jpg files in the images folder are listed, whatever the case of the
        // suffix.
        if (!lower.endsWith(QLatin1String(".png")) && !lower.endsWith(QLatin1String(".jpg"))) continue;
        const QString path = entry.absoluteFilePath();
        auto *item = new QListWidgetItem(iconOf(QStringLiteral("f:") + path, [path] { return decodeFile(path); }),
                                         QString(), media2dLibraryView);
        // An empty key marks a library item not yet added to the document; activateMediaItem
        // stores the key here once it is.
        item->setData(Qt::UserRole, QString(QLatin1String("")));
        item->setData(PATH_ROLE, path);
    }
    const QDir objects(library + QStringLiteral("/objects/"));
    const QFileInfoList folders = objects.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &folder : folders) {
        // NoDotAndDotDot drops only "." and "..", so folders whose names start with a dot are
        // skipped here.
        if (folder.fileName().startsWith(QLatin1Char('.'))) continue;
        const QDir sub(folder.absoluteFilePath());
        const QString preview = sub.filePath(QStringLiteral("preview.png"));
        for (const QFileInfo &entry : sub.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (!entry.absoluteFilePath().toLower().endsWith(QLatin1String(".3ds"))) continue;
            auto *item = new QListWidgetItem(
                iconOf(QStringLiteral("f:") + preview,
                       [preview] {
                           // A model without its preview shows as the document list shows it.
                           const QImage image = decodeFile(preview);
                           return image.isNull() ? QImage(QStringLiteral(":/resources/bitmaps/3ds.png")) : image;
                       }),
                QString(),
                media3dLibraryView);
            item->setData(Qt::UserRole, QString(QLatin1String("")));
            item->setData(PATH_ROLE, entry.absoluteFilePath());
        }
    }
}

bool MediaView::isMediaFile(const QString &path, int *kind, int *group) {
    // Both outputs are zeroed first, so every false return leaves them at 0.
    if (kind) *kind = 0;
    if (group) *group = 0;
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    const QString suffix = info.suffix();
    // Compares the suffix with each pattern minus its "*.": "photo.JPG" has suffix "JPG", which
    // matches "*.jpg"; "a.tar.png" has suffix "png".
    auto matches = [&suffix](const char *patterns) {
        for (const QString &pattern : QString::fromLatin1(patterns).split(QLatin1Char(' ')))
            if (suffix.compare(pattern.mid(2), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // A file without a suffix would otherwise be tested against empty pattern remainders, so it is
    // refused here.
    if (!suffix.isEmpty() && matches(IMAGE_PATTERNS)) {
        if (kind) *kind = IMAGE_KIND;
        if (group) *group = IMAGES_GROUP;
        return true;
    }
    if (!suffix.isEmpty() && matches(MODEL_PATTERNS)) {
        if (kind) *kind = MODEL_KIND;
        if (group) *group = MODELS_GROUP;
        return true;
    }
    return false;
}

int MediaView::currentTool() const {
    // 0 when no document is set.
    return document ? get_current_tool(document->coreDocument(), nullptr) : 0;
}

void MediaView::fillMediaList(int group, QListWidget *list) {
    if (!list || !document) return;
    // The refill drops the current item; callers that need one restore it through
    // selectCurrentMedia.
    list->clear();
    CoreDocument *core = document->coreDocument();
    const int count = count_media(core, 0, group);
    for (int i = 0; i < count; ++i) {
        const char *coreKey = get_media_key(core, 0, group, i);
        // Indexes the core gives no key for are skipped.
        if (!coreKey) continue;
        const QString key = QString::fromLatin1(coreKey);
        ViewDocument *doc = document;
        // Image media show their decoded picture, all other kinds their model preview; each key is
        // decoded at most once per run because of the cache.
        const QIcon icon = get_media_type(core, coreKey) == IMAGE_KIND
                               ? iconOf(QStringLiteral("m:") + key, [doc, key] { return doc->mediaImage(key); })
                               : iconOf(QStringLiteral("p:") + key, [doc, key] { return doc->modelPreviewImage(key); });
        auto *item = new QListWidgetItem(icon, document->mediaName(key), list);
        item->setData(Qt::UserRole, key);
    }
}

void MediaView::updateAllMediaList() {
    fillMediaList(IMAGES_GROUP, media2dView);
    fillMediaList(MODELS_GROUP, media3dView);
    updateRemoveButton();
}

void MediaView::onMedia2dItemClicked(QListWidgetItem *item) { activateMediaItem(item, IMAGE_KIND, IMAGES_GROUP, false); }
void MediaView::onMedia3dItemClicked(QListWidgetItem *item) { activateMediaItem(item, MODEL_KIND, MODELS_GROUP, false); }
void MediaView::onMedia2dLibraryItemClicked(QListWidgetItem *item) {
    activateMediaItem(item, IMAGE_KIND, IMAGES_GROUP, true);
}
void MediaView::onMedia3dLibraryItemClicked(QListWidgetItem *item) {
    activateMediaItem(item, MODEL_KIND, MODELS_GROUP, true);
}

// Arms the item's medium for placing on the page; a library item is first added to the document,
// and `selected` remembers whether leaving the tool should release it again.
void MediaView::activateMediaItem(QListWidgetItem *item, int kind, int group, bool fromLibrary) {
    if (!item || !document) return;
    const QVariant data = item->data(Qt::UserRole);
    if (!data.isValid()) return;
    QString key = data.toString();
    // The armed library item, shown by a refill of the document list since
    // and chosen there, is the document's now: the pointer tool taken next
    // must not release it (the tool would then place a missing picture).
    if (!fromLibrary && selected.fromLibrary && selected.key == key && selectedIn == document->coreDocument())
        selected.fromLibrary = false;
    document->setPointerTool();
    if (fromLibrary) {
        item->listWidget()->setCurrentItem(item);
        // A library item whose stored key is still known to the document was added earlier; it is
        // reused as the document's own, not added again.
        if (!key.isEmpty() && get_media_type(document->coreDocument(), key.toLatin1().constData()) != 0) {
            fromLibrary = false;
        } else {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const QString path = item->data(PATH_ROLE).toString();
            // 32 characters plus the terminator, filled by addMedia with the new key.
            char added[33] = {0};
            // Counted before the add, so an unchanged count afterwards shows that addMedia found
            // an identical medium already there.
            const int listed = count_media(document->coreDocument(), kind, group);
            const bool ok = (kind != IMAGE_KIND || isShowableImageFile(path)) &&
                            document->addMedia(path, kind, group, added, false);
            QApplication::restoreOverrideCursor();
            // A library file that cannot be added arms nothing.
            if (!ok || !added[0]) {
                MediaPrompts::warn(this, tr("panel_media_files_not_added").arg(QFileInfo(path).fileName()));
                return;
            }
            key = QString::fromLatin1(added);
            item->setData(Qt::UserRole, key);
            // The same medium, added before with "+", is already the
            // document's: leaving the tool must not take it away.
            if (count_media(document->coreDocument(), kind, group) == listed) fromLibrary = false;
        }
    }
    selected.key = key;
    selected.group = group;
    selected.kind = kind;
    selected.fromLibrary = fromLibrary;
    // Records which core document the selection belongs to, so a selection outliving a document
    // load can be recognised and forgotten.
    selectedIn = document->coreDocument();
    if (kind == MODEL_KIND) document->useModelMedia(key);
    else document->useImageMedia(key);
    // A library item keeps focus in its library list; any other item focuses the document list of
    // its kind.
    QListWidget *shown = fromLibrary ? item->listWidget() : (kind == MODEL_KIND ? media3dView : media2dView);
    if (!shown->hasFocus()) shown->setFocus();
    updateRemoveButton();
}

void MediaView::selectCurrentMedia(int kind, QListWidget *list) {
    if (!list) return;
    const int tool = currentTool();
    // Outside the kind's own tool nothing stays current in the list.
    if ((kind == IMAGE_KIND && tool != TOOL_MEDIA) || (kind == MODEL_KIND && tool != TOOL_MODEL3)) {
        list->setCurrentItem(nullptr);
        return;
    }
    // A list on the hidden tab is left as it is, and the remove button is not updated here.
    if (!list->isVisible()) return;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == selected.key) {
            list->setCurrentRow(row);
            break;
        }
    }
    updateRemoveButton();
}

// Decides what becomes of the armed medium when the tool changes, then resynchronises current
// items, the remove button and whether the panel is enabled.
void MediaView::onToolsChanged() {
    if (!document) return;
    const int tool = currentTool();
    // A tool change that a document load makes may come before the load is
    // announced: a selection of the replaced document is only forgotten.
    if (selectedIn != document->coreDocument()) selected = MediaSelection();
    if (selected.kind != 0 && !selected.key.isEmpty()) {
        const int mediaTool = selected.kind == MODEL_KIND ? TOOL_MODEL3 : TOOL_MEDIA;
        if (selected.fromLibrary) {
            const bool unused = document->isMediaUnused(selected.kind, selected.group, selected.key);
            // Example: a library picture was armed but never placed and the user picks another
            // tool, so it is released from the document and forgotten.
            if (unused && tool != mediaTool) {
                document->releaseMedia(selected.kind, selected.group, selected.key);
                // A refill since the arming (files added) may show it.
                if (selected.kind == MODEL_KIND) fillMediaList(MODELS_GROUP, media3dView);
                else fillMediaList(IMAGES_GROUP, media2dView);
                selected = MediaSelection();
            } else if (!unused) {
                if (selected.kind == MODEL_KIND) {
                    fillMediaList(MODELS_GROUP, media3dView);
                } else {
                    fillMediaList(IMAGES_GROUP, media2dView);
                    selectCurrentMedia(IMAGE_KIND, media2dView);
                }
                selected = MediaSelection();
            }
        } else if (tool != mediaTool) {
            selected = MediaSelection();
        }
    }
    // Disabled first and then recomputed from the current items chosen below.
    removeButton->setEnabled(false);
    selectCurrentMedia(IMAGE_KIND, media2dView);
    selectCurrentMedia(MODEL_KIND, media3dView);
    if (tool != TOOL_MEDIA) media2dLibraryView->setCurrentItem(nullptr);
    if (tool != TOOL_MODEL3) media3dLibraryView->setCurrentItem(nullptr);
    updateRemoveButton();
    // The whole panel is disabled while the choose tool is active.
    setEnabled(!document->isChooseTool());
}

QListWidget *MediaView::visibleDocumentList() const {
    if (tabWidget->currentWidget() == tab2d) return media2dView;
    if (tabWidget->currentWidget() == tab3d) return media3dView;
    // Only for a tab that is neither of the two built in buildForm.
    return nullptr;
}

void MediaView::updateRemoveButton() {
    QListWidget *list = visibleDocumentList();
    QListWidgetItem *item = list ? list->currentItem() : nullptr;
    const bool images = list == media2dView;
    const int kind = images ? IMAGE_KIND : MODEL_KIND;
    const int group = images ? IMAGES_GROUP : MODELS_GROUP;
    // Enabled only with a current item in the visible document list, the matching media tool
    // active, and the medium unused on the page.
    removeButton->setEnabled(document && item && currentTool() == (images ? TOOL_MEDIA : TOOL_MODEL3) &&
                             document->isMediaUnused(kind, group, item->data(Qt::UserRole).toString()));
}

void MediaView::on_removeButton_clicked() {
    QListWidget *list = visibleDocumentList();
    QListWidgetItem *item = list ? list->currentItem() : nullptr;
    if (!item || !document) return;
    const bool images = list == media2dView;
    const int kind = images ? IMAGE_KIND : MODEL_KIND;
    const int group = images ? IMAGES_GROUP : MODELS_GROUP;
    const QString key = item->data(Qt::UserRole).toString();
    // The item removed is the one asked about: objects showing it keep it.
    if (!document->isMediaUnused(kind, group, key)) {
        updateRemoveButton();
        return;
    }
    // The pointer tool is taken before the medium is released.
    document->setPointerTool();
    document->releaseMedia(kind, group, key);
    // The media list is saved but takes no undo step: the window's modified
    // mark learns of the change only through a dispatch.
    document->processChanges();
    // A removed medium cannot stay armed.
    if (selected.key == key) selected = MediaSelection();
    // Only the list of the removed kind is refilled.
    fillMediaList(group, list);
    // Emitted only for images; model removals send no signal.
    if (images) Q_EMIT media2dRemoved(key);
    updateRemoveButton();
}

void MediaView::on_addButton_clicked() {
    const QString imageFilter = tr("media2d_file_filter").arg(QLatin1String(IMAGE_PATTERNS));
    const QString modelFilter = tr("media3d_file_filter").arg(QLatin1String(MODEL_PATTERNS));
    // The dialog opens on the filter of the tab shown.
    const QString selectedFilter = tabWidget->currentWidget() == tab3d ? modelFilter : imageFilter;
    const QStringList paths = MediaPrompts::openFileNames(tr("panel_media_add_title"), mediaStartFolder(),
                                                          imageFilter + QStringLiteral(";;") + modelFilter,
                                                          selectedFilter);
    // Cancelling the dialog adds nothing.
    if (paths.isEmpty()) return;
    // Handles pending events other than user input, such as repaints after the dialog closes, for
    // at most 200 ms before the wait cursor goes up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 200);
    addMediaFiles(paths);
}

// Returns how many files were added. Paths that are no media file are skipped silently;
// unreadable, undecodable or refused files are named in one warning. Example: two PNGs and one 3DS
// file refill both lists, leave the tab unchanged and return 3.
int MediaView::addMediaFiles(const QStringList &paths) {
    if (paths.isEmpty() || !document) return 0;
    int images = 0, models = 0;
    QStringList refused;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &path : paths) {
        int kind = 0, group = 0;
        if (!isMediaFile(path, &kind, &group)) continue;
        // Images are checked by the decoder that will show them, its pixel
        // cap included; models by the import itself.
        char added[33] = {0};
        const bool ok = QFileInfo(path).isReadable() && (kind != IMAGE_KIND || isShowableImageFile(path)) &&
                        document->addMedia(path, kind, group, added, true);
        // The armed library item's own bytes, added by the author: the
        // medium is the document's now, and leaving the tool keeps it.
        if (ok && selected.fromLibrary && selected.key == QLatin1String(added)) selected.fromLibrary = false;
        if (!ok) refused << QDir::toNativeSeparators(path);
        else if (kind == IMAGE_KIND) ++images;
        else ++models;
    }
    QApplication::restoreOverrideCursor();
    // Saved without an undo step, so the modified mark follows by dispatch.
    if (images + models) document->processChanges();
    // Each list is refilled only when something of its kind was added.
    if (images) fillMediaList(IMAGES_GROUP, media2dView);
    if (models) fillMediaList(MODELS_GROUP, media3dView);
    // The tab switches only when exactly one kind was added.
    if (images && !models) tabWidget->setCurrentWidget(tab2d);
    else if (models && !images) tabWidget->setCurrentWidget(tab3d);
    if (!refused.isEmpty())
        MediaPrompts::warn(this, tr("panel_media_files_not_added").arg(refused.join(QLatin1Char('\n'))));
    return images + models;
}

void MediaView::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // The key is consumed even when the button is disabled, so it never reaches the parent.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Minus) {
        if (removeButton->isEnabled()) on_removeButton_clicked();
        event->accept();
        return;
    }
    if (key == Qt::Key_Plus) {
        if (addButton->isEnabled()) on_addButton_clicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {
// The keys that remove (Backspace, Delete, "-") or add ("+") media.
bool isPanelKey(int key) {
    // Shared by both event paths in eventFilter.
    return key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Minus || key == Qt::Key_Plus;
}
}  // namespace

bool MediaView::eventFilter(QObject *watched, QEvent *event) {
    QListWidget *list = nullptr;
    for (QListWidget *l : {media2dView, media3dView, media2dLibraryView, media3dLibraryView}) {
        // The panel's own keys are taken before the window's shortcuts see
        // them: Delete would otherwise delete the objects selected on the
        // page instead of the media chosen in the list.
        if (watched == l && event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only without modifiers other than the keypad flag: Ctrl+Delete and the like still
            // reach the window's shortcuts.
            if (isPanelKey(key->key()) && !(key->modifiers() & ~Qt::KeypadModifier)) {
                event->accept();
                // Accepting the override makes Qt deliver the key as a KeyPress to the list, which
                // the branch below handles.
                return true;
            }
        }
        if (watched == l && event->type() == QEvent::KeyPress) {
            // Unlike the override check, any modifiers are allowed here.
            if (isPanelKey(static_cast<QKeyEvent *>(event)->key())) {
                keyPressEvent(static_cast<QKeyEvent *>(event));
                return true;
            }
        }
        if (watched == l->viewport()) list = l;
    }
    if (!list) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // One press position is shared by all four lists; only the list whose viewport gets the
        // move starts the drag.
        pressPosition = static_cast<QMouseEvent *>(event)->pos();
    } else if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        // Needs a held button and a move of at least the platform drag distance, measured as a
        // Manhattan length.
        if (move->buttons() != Qt::NoButton &&
            (move->pos() - pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag(list);
            // Consumed so the list does not treat the move as a rubber-band or selection drag.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPixmap MediaView::dragPixmap(QListWidgetItem *item) {
    QPixmap picture(32, 32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 31, 31);
    // The item's icon is drawn at 28x28 inside a 2-pixel inset of the black-framed 32x32 square.
    if (item) painter.drawPixmap(2, 2, item->icon().pixmap(28, 28).scaled(28, 28, Qt::KeepAspectRatio));
    return picture;
}

void MediaView::startDrag(QListWidget *list) {
    QListWidgetItem *item = list->currentItem();
    if (!item || !document) return;
    // The page selection is cleared and dispatched before the item is armed.
    clear_selection(document->coreDocument());
    document->processChanges();
    // Armed exactly as a click would arm it, adding a library file first when needed; the drag
    // data itself names no medium.
    if (list == media2dView) onMedia2dItemClicked(item);
    else if (list == media3dView) onMedia3dItemClicked(item);
    else if (list == media2dLibraryView) onMedia2dLibraryItemClicked(item);
    else onMedia3dLibraryItemClicked(item);
    auto *data = new QMimeData;
    data->setData(QLatin1String(DRAG_FORMAT), QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragPixmap(item));
    // The negative hot spot places the picture 13 pixels right of the pointer and 19 below it.
    drag->setHotSpot(QPoint(-13, -19));
    // Blocks until the drag ends; its returned action is not used.
    MediaPrompts::runDrag(drag);
    drag->deleteLater();
    // The tool is reset after the drag however it ended.
    if (document) document->resetTool();
}

void MediaView::resizeEvent(QResizeEvent *) {
    QWidget *current = tabWidget->currentWidget();
    // Each tab is made current in turn while its two lists lay out their icons again, then the tab
    // shown before returns; each switch also runs updateRemoveButton through currentChanged.
    tabWidget->setCurrentWidget(tab2d);
    media2dView->doItemsLayout();
    media2dLibraryView->doItemsLayout();
    tabWidget->setCurrentWidget(tab3d);
    media3dView->doItemsLayout();
    media3dLibraryView->doItemsLayout();
    tabWidget->setCurrentWidget(current);
}

// Any drag may enter; dragMoveEvent decides whether it can drop.
void MediaView::dragEnterEvent(QDragEnterEvent *event) { event->acceptProposedAction(); }

void MediaView::dragMoveEvent(QDragMoveEvent *event) {
    for (const QUrl &url : event->mimeData()->urls()) {
        // Accepted as soon as one URL is a local media file; a drag from the panel itself carries
        // no URLs and is ignored.
        if (isMediaFile(url.toLocalFile(), nullptr, nullptr)) {
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}

void MediaView::dropEvent(QDropEvent *event) {
    QStringList paths;
    // Every URL is passed on; non-local ones become empty paths, which addMediaFiles skips.
    for (const QUrl &url : event->mimeData()->urls()) paths << url.toLocalFile();
    addMediaFiles(paths);
    event->acceptProposedAction();
}
