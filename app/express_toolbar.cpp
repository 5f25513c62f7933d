// The express tool bar and the title widget (see express_toolbar.h).
#include "app/express_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

#include "app/application.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "core/document/document_settings.h"

namespace {
// Bits of Document::windowFlags() tested once in the constructor; each set NO_ bit leaves out the
// matching button, and SUBORDINATE is used as a mask where any set bit counts.
const int NO_NEW = 0x08;
const int NO_OPEN = 0x10;
const int NO_SAVE = 0x40;
const int NO_ABOUT = 0x80;
const int SUBORDINATE = 0x1F9;
const int TITLE_PIXEL_SIZE = 16;
// Appended to a shortened title, and its own width is taken off the room before the search for the
// prefix.
const char ELLIPSIS[] = "...";
}  // namespace

// ---------------------------------------------------------------------------
// Title.

TitleWidget::TitleWidget(Document *document, QWidget *parent) : QWidget(parent), document(document) {
    // Expanding lets the title take the bar's free width, which is the width that elide() shortens
    // the text to.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont titleFont = font();
    titleFont.setPixelSize(TITLE_PIXEL_SIZE);
    setFont(titleFont);
    // Only player-mode documents drive the title from here; otherwise the title changes only
    // through setTitle.
    if (document && document->isPlayerMode())
        connect(document, &Document::documentNameChanged, this, &TitleWidget::onDocumentNameChanged);
}

// An empty properties title falls back to the document name, and a read-only document gets the
// translated marker appended in parentheses, such as "Plan (…)".
void TitleWidget::onDocumentNameChanged() {
    QString title = document->properties().title;
    if (title.isEmpty()) title = document->documentName();
    if (document->isReadOnly()) title += QStringLiteral(" (%1)").arg(tr("read_only"));
    setTitle(title);
}

// The full text is kept so each resize shortens it again from the whole title rather than from an
// already shortened one.
void TitleWidget::setTitle(const QString &title) {
    fullTitle = title;
    elide();
    update();
}

// Returns the title unchanged with *fits true when it fits; otherwise *fits is false and the
// result is the longest prefix ending on a cursor boundary plus the ellipsis that fits in width,
// or an empty string when even that cannot fit.
QString TitleWidget::elidedTitle(const QString &title, const QFont &font, int width, bool *fits) {
    *fits = true;
    if (title.isEmpty()) return title;
    // One layout of the whole title gives the width of every start of it.
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A single unwrapped line far wider than any title holds the whole text, so cursorToX gives
    // the x of every position from one layout.
    line.setLineWidth(1e9);
    layout.endLayout();
    const QFontMetricsF metrics(font);
    // Rounding up treats a fractional overhang as too wide: an advance of 100.3 does not fit a
    // width of 100.
    if (std::ceil(metrics.horizontalAdvance(title)) <= width) return title;
    *fits = false;
    // room can be negative when width is smaller than the ellipsis; then no middle passes, low
    // stays 0 and the result is empty.
    const qreal room = width - metrics.horizontalAdvance(QLatin1String(ELLIPSIS));
    // The largest start, shorter than the title, whose end lies within room.
    int low = 0, high = title.size() - 1;
    // Upper middle (low + high + 1) / 2 keeps the loop moving: with low 3 and high 4, middle is 4
    // and either low or high becomes 4 or 3. high starts at size - 1, so at least one character is
    // always dropped.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (line.cursorToX(middle) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    int end = low;
    // Snaps back to a valid cursor position so the cut never splits a multi-unit character or
    // cluster.
    if (end > 0 && !layout.isValidCursorPosition(end)) end = layout.previousCursorPosition(end);
    // Shaping may make a start measured alone a little wider: step back.
    while (end > 0 && metrics.horizontalAdvance(title.left(end) + QLatin1String(ELLIPSIS)) > width)
        end = layout.previousCursorPosition(end);
    // Returns an empty string instead of an ellipsis alone when no prefix fits.
    return end > 0 ? title.left(end) + QLatin1String(ELLIPSIS) : QString();
}

// An empty title leaves shown and alignment as they were.
void TitleWidget::elide() {
    if (fullTitle.isEmpty()) return;
    bool fits = true;
    shown = elidedTitle(fullTitle, font(), width(), &fits);
    // A shortened title loses horizontal centering so its start, not its middle, stays in view.
    alignment = fits ? Qt::AlignCenter : Qt::AlignVCenter;
}

void TitleWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Re-elides after the base handler so the new width() is used.
    elide();
}

void TitleWidget::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setFont(font());
    // The rect is computed against the whole widget united with the exposed area, so the alignment
    // is the same whichever part is repainted.
    const QRect area =
        style()->itemTextRect(fontMetrics(), event->rect().united(rect()), int(alignment), isEnabled(), shown);
    style()->drawItemText(&painter, area, int(alignment), palette(), isEnabled(), shown);
}

void TitleWidget::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // A click on the title returns the document to the pointer tool.
    if (document) document->setPointerTool();
}

// ---------------------------------------------------------------------------
// Tool bar.

ExpressToolbar::ExpressToolbar(Document *document, MenuHandler *handler, QWidget *parent)
    : QToolBar(parent), document(document), handler(handler) {
    setObjectName(QStringLiteral("expressToolbar"));
    setMovable(false);
    setIconSize(QSize(32, 32));
    // Flags and player mode are read once, so the set of buttons is fixed for the bar's lifetime.
    const int flags = document->windowFlags();
    const bool player = document->isPlayerMode();
    Application *application = Application::instance();
    // Set only when a file button is added, so the separator below is never added before the first
    // button.
    bool fileButtons = false;
    if (!(flags & NO_NEW)) {
        QAction *action = addAction(QIcon(QStringLiteral(":/resources/bitmaps/filenew.png")), tr("file_new_menu"));
        action->setObjectName(QStringLiteral("file_new_menu"));
        // Without an Application instance the New button stays unconnected.
        if (application) connect(action, &QAction::triggered, application, &Application::createNewDocument);
        fileButtons = true;
    }
    if (!(flags & NO_OPEN)) {
        QAction *action = addAction(QIcon(QStringLiteral(":/resources/bitmaps/fileopen.png")), tr("file_open_title"));
        action->setObjectName(QStringLiteral("file_open_title"));
        connect(action, &QAction::triggered, handler, &MenuHandler::openFile);
        fileButtons = true;
    }
    if (!(flags & NO_SAVE)) {
        QAction *action = addAction(QIcon(QStringLiteral(":/resources/bitmaps/filesave.png")), tr("file_save_menu"));
        action->setObjectName(QStringLiteral("file_save_menu"));
        connect(action, &QAction::triggered, document, &Document::saveFile);
        fileButtons = true;
    }
    if (fileButtons) addSeparator();
    undo = addAction(QIcon(QStringLiteral(":/resources/bitmaps/editundo.png")), tr("edit_undo_menu"));
    undo->setObjectName(QStringLiteral("edit_undo_menu"));
    connect(undo, &QAction::triggered, handler, &MenuHandler::undo);
    redo = addAction(QIcon(QStringLiteral(":/resources/bitmaps/editredo.png")), tr("edit_redo_menu"));
    redo->setObjectName(QStringLiteral("edit_redo_menu"));
    connect(redo, &QAction::triggered, handler, &MenuHandler::redo);
    resetView = addAction(QIcon(QStringLiteral(":/resources/bitmaps/resetview.png")), tr("reset_view"));
    resetView->setObjectName(QStringLiteral("reset_view"));
    resetView->setShortcut(QKeySequence(Qt::Key_Home));
    // Checkable so onDocumentChanged can show a running camera animation as checked.
    resetView->setCheckable(true);
    connect(resetView, &QAction::triggered, handler, &MenuHandler::resetOrientation);
    // Kept so onDocumentChanged can hide it when reset, undo and redo are all hidden.
    resetSeparator = addSeparator();
    titleView = new TitleWidget(document, this);
    addWidget(titleView);
    // lock and animate are created only outside player mode; onDocumentChanged tests them for null
    // before use.
    if (!player) {
        lock = addAction(QIcon(QStringLiteral(":/resources/bitmaps/lock_off.png")), QString());
        lock->setObjectName(QStringLiteral("lock"));
        lock->setToolTip(tr("start_locking"));
        // data holds the state last shown; onDocumentChanged compares it with the document and the
        // toggle slots request its opposite.
        lock->setData(false);
        connect(lock, &QAction::triggered, this, &ExpressToolbar::toggleLockedState);
        animate = addAction(QIcon(QStringLiteral(":/resources/bitmaps/animate_off.png")), QString());
        animate->setObjectName(QStringLiteral("animate"));
        animate->setToolTip(tr("start_animation"));
        animate->setData(false);
        connect(animate, &QAction::triggered, this, &ExpressToolbar::toggleAnimatedState);
        addSeparator();
        QAction *viewInPlayer =
            addAction(QIcon(QStringLiteral(":/resources/bitmaps/application-player.png")), QString());
        viewInPlayer->setObjectName(QStringLiteral("tools_menu_view_in_player"));
        viewInPlayer->setToolTip(tr("tools_menu_view_in_player"));
        connect(viewInPlayer, &QAction::triggered, handler, &MenuHandler::viewInPlayer);
    } else {
        addSeparator();
        // The full-screen icon and tooltip come from the stored setting, which defaults to true,
        // only here at construction.
        const bool full = QSettings().value(QStringLiteral("fullScreen"), true).toBool();
        fullScreen = addAction(QIcon(full ? QStringLiteral(":/resources/bitmaps/fullscreen_off.png")
                                          : QStringLiteral(":/resources/bitmaps/fullscreen_on.png")),
                               QString());
        fullScreen->setObjectName(QStringLiteral("full_screen"));
        fullScreen->setToolTip(full ? tr("stop_full_screen") : tr("start_full_screen"));
        connect(fullScreen, &QAction::triggered, handler, &MenuHandler::toggleFullScreen);
        if (!(flags & NO_ABOUT)) {
            QAction *about = addAction(QIcon(QStringLiteral(":/resources/bitmaps/info.png")),
                                       tr("help_about_menu").arg(QCoreApplication::applicationName()));
            about->setObjectName(QStringLiteral("help_about_menu"));
            if (application) connect(about, &QAction::triggered, application, &Application::showAbout);
        }
    }
    closing = addAction(QIcon(QStringLiteral(":/resources/bitmaps/close.png")), tr("file_close_menu"));
    closing->setObjectName(QStringLiteral("file_close_menu"));
    // F5 leaves a view-in-player window as it came.
    if (flags & SUBORDINATE) closing->setShortcut(QKeySequence(Qt::Key_F5));
    connect(closing, &QAction::triggered, document, &Document::close);
    // In player mode undo and redo stay hidden until onDocumentLoaded checks the document's undo
    // setting; outside it the close button stays hidden until the document has parents.
    if (player) {
        undo->setVisible(false);
        redo->setVisible(false);
        connect(document, &Document::documentLoaded, this, &ExpressToolbar::onDocumentLoaded);
    } else {
        closing->setVisible(false);
        connect(document, &Document::documentLoaded, this, &ExpressToolbar::onParentDocumentsChanged);
        connect(document, &Document::parentDocumentsChanged, this, &ExpressToolbar::onParentDocumentsChanged);
    }
    connect(document, &Document::documentChanged, this, &ExpressToolbar::onDocumentChanged);
    // The first call brings the icons, checked states and enabled states in line with the document
    // before any signal arrives.
    onDocumentChanged();
}

void ExpressToolbar::onDocumentLoaded() {
    // Outside player mode undo and redo are always shown; in player mode only when the core undo
    // setting equals 1.
    const bool shown = !document->isPlayerMode() || get_document_undo_enabled(document->coreDocument()) == 1;
    undo->setVisible(shown);
    redo->setVisible(shown);
    onDocumentChanged();
}

void ExpressToolbar::onParentDocumentsChanged() {
    // Close is shown only while the document has at least one parent document.
    closing->setVisible(!document->parentDocumentList().isEmpty());
}

// Compares every action with the document's state and changes only what differs, so one repaint
// follows only a real change.
void ExpressToolbar::onDocumentChanged() {
    bool changed = false;
    auto setVisible = [&changed](QAction *action, bool on) {
        if (action && action->isVisible() != on) {
            action->setVisible(on);
            changed = true;
        }
    };
    auto setEnabled = [&changed](QAction *action, bool on) {
        if (action && action->isEnabled() != on) {
            action->setEnabled(on);
            changed = true;
        }
    };
    setVisible(resetView, !document->areAllPageViewsLocked());
    // Reads resetView after its visibility was just set, so the separator follows the current
    // state.
    setVisible(resetSeparator, resetView->isVisible() || undo->isVisible() || redo->isVisible());
    if (lock) {
        const bool locked = document->isLocked();
        if (lock->data().toBool() != locked) {
            lock->setData(locked);
            lock->setIcon(QIcon(locked ? QStringLiteral(":/resources/bitmaps/lock_on.png")
                                       : QStringLiteral(":/resources/bitmaps/lock_off.png")));
            lock->setToolTip(locked ? tr("stop_locking") : tr("start_locking"));
            changed = true;
        }
    }
    if (animate) {
        const bool animated = document->isAnimated();
        if (animate->data().toBool() != animated) {
            animate->setData(animated);
            animate->setIcon(QIcon(animated ? QStringLiteral(":/resources/bitmaps/animate_on.png")
                                            : QStringLiteral(":/resources/bitmaps/animate_off.png")));
            animate->setToolTip(animated ? tr("stop_animation") : tr("start_animation"));
            changed = true;
        }
    }
    setEnabled(undo, handler->canUndo());
    setEnabled(redo, handler->canRedo());
    // Checked while the camera animation runs; without one, enabled while
    // the page's view angles differ from their initial values.
    if (resetView->isEnabled() && resetView->isChecked() != document->isAnimating()) {
        resetView->setChecked(document->isAnimating());
        changed = true;
    }
    // While the animation runs the enabled state stays as it was; otherwise it follows whether the
    // view orientation changed.
    if (!document->isAnimating()) setEnabled(resetView, document->isViewOrientationChanged());
    if (changed) update();
}

// Only asks the document for the opposite state; the icon, tooltip and data change in
// onDocumentChanged.
void ExpressToolbar::toggleLockedState() { document->setLocked(!lock->data().toBool()); }

// Same pattern as the lock toggle, for animation.
void ExpressToolbar::toggleAnimatedState() { document->setAnimated(!animate->data().toBool()); }
