// The main window (see main_window.h).
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpacerItem>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtMath>

#include "app/application.h"
#include "app/document.h"
#include "app/menu_handler.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "panels/attributes_view.h"
#include "panels/container_view.h"
#include "panels/style_palette.h"
#include "view/figure_text_edit.h"

namespace {
// Below this height a creator window hides the page behind its bars.
const int MINIMUM_WINDOW_HEIGHT = 263;
// Room between the page view and the docked panels.
const int PANEL_SPACING = 4;
// Frame-rate samples averaged in the status bar.
const int FPS_SAMPLE_COUNT = 20;
// Duration handed to the camera animation that viewFromTop starts.
const int VIEW_FROM_TOP_MS = 500;
// Set as the main window's object name.
const char BUNDLE_NAME[] = "DorvoOvraPlayer.app";
// Bits of the window flags given to the constructor, which the Document also keeps and reports
// through windowFlags().
const int WINDOW_FLAG_PLAYER = 0x01;
// Marks a window whose saved document is written back each time the window loses focus; such a
// window shows no modified mark.
const int WINDOW_FLAG_WRITE_BACK = 0x02;
const int WINDOW_FLAG_NO_OPEN = 0x10;
const int WINDOW_FLAG_NO_DROPS = 0x20;
// Any of these bits set makes the window subordinate, and a subordinate window leaves its parent
// when it closes.
const int SUBORDINATE_FLAGS = 0x1F9;
// Load options handed to Application::openFile for a dropped document.
const int DROP_OPEN_OPTIONS = 0x17;

// Read on each call, so a changed setting applies the next time a window is sized or shown. Full
// screen when the key was never written.
bool fullScreenSetting() { return QSettings().value(QStringLiteral("fullScreen"), true).toBool(); }

// A test of the suffix only, case-insensitive: a.RIDA and b.Vuv both count, and the file's content
// is not looked at.
bool isDocumentFileName(const QString &path) {
    return path.endsWith(QLatin1String(".rida"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".vuv"), Qt::CaseInsensitive);
}

// Adds a translated entry with an icon to the menu and connects it to a Document slot without
// arguments. target is cast to Document, so it must be one.
QAction *pageAction(QMenu *menu, const char *key, const char *icon, QObject *target, void (Document::*slot)()) {
    QAction *action = menu->addAction(QIcon(QLatin1String(icon)), MainWindow::tr(key));
    QObject::connect(action, &QAction::triggered, static_cast<Document *>(target), slot);
    return action;
}
}  // namespace

// The player's status-bar strip holds only the palette icon, centred and with no margins. Hovering
// over it opens the style palette.
StylePaletteFrame::StylePaletteFrame(MainWindow *window, QWidget *parent) : QFrame(parent), window(window) {
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/style_palette_icon.png")));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
}

// The palette opens on hover, not on a click. showStylePalette itself refuses when the current
// page allows no palette.
void StylePaletteFrame::enterEvent(QEvent *event) {
    QFrame::enterEvent(event);
    if (window) window->showStylePalette(true);
}

ToolbarSpacerContainer::ToolbarSpacerContainer(Document *document, QWidget *parent)
    : QWidget(parent), document(document) {}

// A click released on the empty stretch between the two tool rows switches back to the pointer
// tool, after the base handler has run.
void ToolbarSpacerContainer::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    if (document) document->setPointerTool();
}

// Order matters here. The Document comes before the MenuHandler and the bars that take it. The
// edit bar comes before the express bar, which is inserted ahead of it. The view comes before the
// express bar and the status bar connect to it. The attributes dock comes before the media dock is
// tabbed with it. Sizing comes last, once expressHint and the view are set.
MainWindow::MainWindow(int windowFlags, const QString &applicationDir, QWidget *parent)
    : QMainWindow(parent), flags(windowFlags), subordinate(windowFlags & SUBORDINATE_FLAGS) {
    doc = new Document(windowFlags, this);
    setObjectName(QLatin1String(BUNDLE_NAME));
    // A player window cannot be maximized. Its full-screen or fitted size comes from
    // showInitialState and adjustWindowSize instead.
    if (isPlayer()) setWindowFlags(QMainWindow::windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/resources/bitmaps/application-player.png")));
    // Drops are taken at window level; dragEnterEvent narrows them to documents and media files.
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    handler = new MenuHandler(this, this, doc);
    if (!isPlayer()) {
        createEditButtonsToolbar();
        // The menus stay inside the window rather than going to the platform's global menu bar.
        menuBar()->setNativeMenuBar(false);
        handler->createMenus(flags, menuBar());
    }
    connectView();
    createExpressToolbar();
    if (isPlayer()) {
        createStylePalette();
    } else {
        createSidePanels();
        createMediaPanel(applicationDir);
        createTokensPanel();
    }
    createBottomBar();
    connect(doc, &Document::documentChanged, this, &MainWindow::onDocumentChanged);
    connect(doc, &Document::documentLoaded, this, &MainWindow::onDocumentLoaded);
    connect(doc, &Document::documentPagesChanged, this, &MainWindow::onPagesChanged);
    if (isPlayer()) {
        // The player's window is marked modified too: its title needs the
        // place of the mark, which shows nothing while unmodified.
        setWindowTitle(QCoreApplication::applicationName() + QLatin1String("[*]"));
    } else {
        connect(doc, &Document::documentNameChanged, this, &MainWindow::updateWindowTitle);
        updateWindowTitle();
    }
    // Once closed, the window frees itself, and its destructor frees the Document and the view.
    setAttribute(Qt::WA_DeleteOnClose);
    adjustWindowSize();
}

// The page view goes before the Document: its destructor still clears its
// camera-animation state on the Document.
MainWindow::~MainWindow() {
    // Each pointer is reset to null after its deletion, so nothing later in the teardown sees a
    // freed object.
    delete handler;
    handler = nullptr;
    delete editButtonsBar;
    editButtonsBar = nullptr;
    delete view;
    view = nullptr;
    delete doc;
    doc = nullptr;
}

// Multisampled, in step with the screen's refresh; the frame's layout adopts it.
PageView *MainWindow::createPageView() {
    // Starting from the default format keeps every other setting as the application chose it.
    QGLFormat format = QGLFormat::defaultFormat();
    format.setSampleBuffers(true);
    format.setSwapInterval(1);
    return new GraphicView(doc, format, nullptr);
}

// Null while there is no view.
QWidget *MainWindow::textEditor() const { return view ? view->textEditor() : nullptr; }

// Builds the creator's second row. Tools sit on the left, then a stretch that switches back to the
// pointer tool, then an action row that fills only in edit-buttons mode, and the edit-buttons
// switch at the end.
void MainWindow::createEditButtonsToolbar() {
    editButtonsBar = new QToolBar(this);
    editButtonsBar->setObjectName(QStringLiteral("editButtonsToolbar"));
    editButtonsBar->setMovable(false);
    editButtonsBar->setFloatable(false);
    editButtonsBar->layout()->setSpacing(0);
    editButtonsBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    editButtonsBar->setIconSize(QSize(32, 32));
    // The first row is filled at once with the default tools layout. The second row starts empty
    // and is built by onToolbarChanged.
    firstToolbar = new DorvoToolbar(doc, editButtonsBar);
    firstToolbar->constructToolbarWith(get_default_tools_layout());
    editButtonsBar->addWidget(firstToolbar);
    editButtonsBar->addSeparator();
    auto *spacer = new ToolbarSpacerContainer(doc, editButtonsBar);
    auto *spacerLayout = new QHBoxLayout(spacer);
    spacerLayout->setSpacing(0);
    spacerLayout->setContentsMargins(0, 0, 0, 0);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The spacer item has a preferred height of 40 pixels and expands both ways, so it takes all
    // free width and pushes the later items to the right.
    spacerLayout->addItem(new QSpacerItem(0, 40, QSizePolicy::Expanding, QSizePolicy::Expanding));
    editButtonsBar->addWidget(spacer);
    secondToolbar = new DorvoToolbar(doc, editButtonsBar);
    editButtonsBar->addWidget(secondToolbar);
    // Shown only while the second row holds actions.
    separatorAction = editButtonsBar->addSeparator();
    separatorAction->setVisible(false);
    editButtonsModeAction = new QAction(QIcon(QStringLiteral(":/resources/bitmaps/editbuttons.png")),
                                        tr("edit_buttons_mode"), this);
    editButtonsModeAction->setToolTip(tr("edit_buttons_mode"));
    editButtonsModeAction->setCheckable(true);
    // The shortcut comes from the application's default settings when they have an entry named
    // edit_buttons_mode; otherwise the action has none.
    if (Application *application = Application::instance()) {
        const auto &shortcuts = application->defaultSettings().shortcuts;
        auto found = shortcuts.constFind(QStringLiteral("edit_buttons_mode"));
        if (found != shortcuts.constEnd()) editButtonsModeAction->setShortcut(found.value());
    }
    connect(editButtonsModeAction, &QAction::triggered, handler, &MenuHandler::toggleEditButtonsMode);
    editButtonsBar->addAction(editButtonsModeAction);
    addToolBar(Qt::TopToolBarArea, editButtonsBar);
    // The second row is rebuilt whenever the Document reports that the tool bar changed.
    connect(doc, &Document::toolbarChanged, this, &MainWindow::onToolbarChanged);
}

// Builds the central frame around the page view. The tab button made in createSidePanels joins the
// same layout later, to the view's right.
void MainWindow::connectView() {
    centralFrame = new QFrame(this);
    setCentralWidget(centralFrame);
    view = createPageView();
    Application *application = Application::instance();
    // Page turning needs an Application instance and stays off without one.
    view->setPageTurnEnabled(application && application->defaultSettings().enableTurnPage);
    auto *layout = new QHBoxLayout(centralFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetMaximumSize);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The player keeps the view centred at the size adjustWindowSize gives it; the creator lets
    // the view fill the frame.
    if (isPlayer())
        layout->addWidget(view, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    else
        layout->addWidget(view);
    // The frame-rate label is fed only when the settings ask for it; otherwise it stays empty.
    if (application && application->defaultSettings().displayFps)
        connect(view, &PageView::fpsComputed, this, &MainWindow::updateFps);
    // The static_cast picks the overload without arguments, which calls the other one with forced
    // set to false. Only the creator has the buttons that overload updates.
    if (!isPlayer())
        connect(doc, &Document::pageStatesChanged, this, static_cast<void (MainWindow::*)()>(&MainWindow::onPageStatesChanged));
    // The edit commands' states follow the in-place editor's cursor.
    if (FigureTextEdit *editor = view->textEditor()) {
        for (auto signal : {&FigureTextEdit::cursorPositionChanged, &FigureTextEdit::selectionChanged,
                            &FigureTextEdit::textChanged, &FigureTextEdit::shown, &FigureTextEdit::hidden})
            connect(editor, signal, handler, &MenuHandler::updateActions);
    }
}

// In the player this bar is the only top bar. In the creator it is placed before the edit bar with
// a break after it, so it fills its own row above the edit bar.
void MainWindow::createExpressToolbar() {
    express = new ExpressToolbar(doc, handler, this);
    // Its Undo and Redo act on the in-place editor's typing while it has the
    // keyboard: their states follow that typing as the menu's do.
    if (FigureTextEdit *editor = view ? view->textEditor() : nullptr) {
        for (auto signal : {&FigureTextEdit::textChanged, &FigureTextEdit::shown, &FigureTextEdit::hidden})
            connect(editor, signal, express, &ExpressToolbar::onDocumentChanged);
    }
    if (isPlayer()) {
        addToolBar(Qt::TopToolBarArea, express);
    } else {
        insertToolBar(editButtonsBar, express);
        insertToolBarBreak(editButtonsBar);
    }
    // The hint is kept for adjustWindowSize, which uses it as the least window width and as part
    // of the bars' height.
    expressHint = express->sizeHint();
}

// The player's palette starts hidden; hovering the StylePaletteFrame, through showStylePalette,
// shows it.
void MainWindow::createStylePalette() {
    palette = new StylePalette(doc, this);
    palette->hide();
}

void MainWindow::createSidePanels() {
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/tab_on.png")), QIcon::Normal, QIcon::On);
    icon.addPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/tab_off.png")), QIcon::Normal, QIcon::Off);
    // The tab button sits beside the view and shows or hides the three docks together.
    tabButton = new TabButton(centralFrame, icon);
    tabButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    centralFrame->layout()->addWidget(tabButton);
    connect(tabButton, &TabButton::buttonPressed, this, &MainWindow::toggleAttributesView);
    attributesDockWidget = new QDockWidget(tr("panel_attributes"), this);
    attributesDockWidget->setObjectName(QStringLiteral("attributesDock"));
    // With no features, the user cannot close, move or float the attributes panel; only
    // toggleAttributesView shows or hides it.
    attributesDockWidget->setFeatures(QDockWidget::NoDockWidgetFeatures);
    attributesDockWidget->setWidget(new AttributesView(attributesDockWidget, doc, this));
    addDockWidget(Qt::RightDockWidgetArea, attributesDockWidget);
    attributesDockWidget->hide();
}

void MainWindow::createMediaPanel(const QString &applicationDir) {
    mediaDockWidget = new QDockWidget(tr("panel_media"), this);
    mediaDockWidget->setObjectName(QStringLiteral("mediaDock"));
    mediaDockWidget->setFeatures(QDockWidget::DockWidgetMovable);
    media = new MediaView(mediaDockWidget, doc, applicationDir);
    mediaDockWidget->setWidget(media);
    connect(media, &MediaView::media2dRemoved, this, &MainWindow::onMedia2dRemoved);
    // Tabbed with the attributes dock, which must already exist.
    tabifyDockWidget(attributesDockWidget, mediaDockWidget);
    mediaDockWidget->hide();
}

void MainWindow::createTokensPanel() {
    tokensDockWidget = new QDockWidget(tr("panel_tokens"), this);
    tokensDockWidget->setObjectName(QStringLiteral("tokensDock"));
    tokensDockWidget->setFeatures(QDockWidget::DockWidgetMovable);
    tokensDockWidget->setWidget(new ContainerView(tokensDockWidget, doc));
    // Tabbed into the same group as the media dock.
    tabifyDockWidget(mediaDockWidget, tokensDockWidget);
    tokensDockWidget->hide();
}

void MainWindow::createBottomBar() {
    QStatusBar *bar = statusBar();
    if (isPlayer()) {
        // The player's palette strip stretches across the bar. It stays hidden until
        // onPagesChanged finds that the page allows a palette.
        bar->setSizeGripEnabled(false);
        paletteFrame = new StylePaletteFrame(this, bar);
        paletteFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        bar->addPermanentWidget(paletteFrame, 1);
        paletteFrame->hide();
    } else {
        backToCurrentPage = new QPushButton(tr("background_back_to_current_page"), bar);
        bar->addPermanentWidget(backToCurrentPage);
        backToCurrentPage->hide();
        // Shown only while the background is being edited (see onPagesChanged). It calls the same
        // slot as the backgroundEdit button.
        connect(backToCurrentPage, &QPushButton::clicked, doc, &Document::editBackground);
        bar->addWidget(new QLabel(bar));
        // Fixed, so that the bar does not shift as the zoom changes, and wide
        // enough for the widest zoom the view can reach (four digits).
        zoom = new QLabel(QString::number(qRound(PageView::maximumZoom() * 100)) + QLatin1Char('%'), bar);
        const QSize widest = zoom->sizeHint();
        zoom->setText(QStringLiteral("888%"));
        // The fixed size is the larger, in each direction, of the widest zoom's text and of 888%.
        // Example: if the widest zoom reads 1000%, that text sets the width.
        zoom->setFixedSize(widest.expandedTo(zoom->sizeHint()));
        bar->addPermanentWidget(zoom);
        connect(view, &PageView::zoomChanged, this, &MainWindow::onZoomChanged);

        calculatorButton = new QToolButton(bar);
        calculatorButton->setAutoRaise(true);
        // Delayed popup: a click runs toggleCalculatorAlgebraicMode, and a held press opens the
        // menu with both modes.
        calculatorButton->setPopupMode(QToolButton::DelayedPopup);
        calculatorButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        auto *calculatorMenu = new QMenu(calculatorButton);
        algebraicAction = calculatorMenu->addAction(tr("page_calculator_algebraic_mode"));
        algebraicAction->setCheckable(true);
        connect(algebraicAction, &QAction::triggered, doc, &Document::setCalculatorAlgebraicMode);
        settableAction = calculatorMenu->addAction(tr("page_calculator_settable_mode"));
        settableAction->setCheckable(true);
        connect(settableAction, &QAction::triggered, doc, &Document::setCalculatorSettableMode);
        calculatorButton->setMenu(calculatorMenu);
        connect(calculatorButton, &QToolButton::clicked, this, &MainWindow::toggleCalculatorAlgebraicMode);
        bar->addPermanentWidget(calculatorButton);

        paletteButton = new QToolButton(bar);
        paletteButton->setAutoRaise(true);
        paletteButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const QPixmap paletteIcon(QStringLiteral(":/resources/bitmaps/style_palette_icon_creator.png"));
        paletteButton->setIcon(QIcon(paletteIcon));
        // The icon is shown at its own pixel size; a missing image keeps the button's default icon
        // size.
        if (!paletteIcon.isNull()) paletteButton->setIconSize(paletteIcon.size());
        connect(paletteButton, &QToolButton::clicked, this, &MainWindow::toggleHasStylePalette);
        bar->addPermanentWidget(paletteButton);

        auto *pagesFrame = new QWidget(bar);
        pagesFrame->setObjectName(QStringLiteral("editPagesFrame"));
        auto *pagesLayout = new QHBoxLayout(pagesFrame);
        pagesLayout->setContentsMargins(0, 0, 0, 0);
        pagesLayout->setSpacing(0);
        backgroundEdit = new QToolButton(pagesFrame);
        backgroundEdit->setCheckable(true);
        backgroundEdit->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/background_edit.png")));
        backgroundEdit->setToolTip(tr("background_edit"));
        backgroundEdit->setAutoRaise(true);
        connect(backgroundEdit, &QToolButton::clicked, doc, &Document::editBackground);
        pagesLayout->addWidget(backgroundEdit);
        pageManagement = new QToolButton(pagesFrame);
        pageManagement->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/page.png")));
        pageManagement->setToolTip(tr("page_management"));
        pageManagement->setPopupMode(QToolButton::InstantPopup);
        pageManagement->setAutoRaise(true);
        auto *pagesMenu = new QMenu(pageManagement);
        pageAction(pagesMenu, "page_insert", ":/resources/bitmaps/page_insert.png", doc, &Document::insertPage);
        pageAction(pagesMenu, "page_duplicate", ":/resources/bitmaps/page_duplicate.png", doc,
                   &Document::duplicatePage);
        pagesMenu->addSeparator();
        movePreviousAction = pageAction(pagesMenu, "page_move_previous", ":/resources/bitmaps/page_move_left.png",
                                        doc, &Document::movePageLeft);
        // Ctrl+PageUp and Ctrl+PageDown move the page. Whether they are enabled is refreshed when
        // the menu opens and before each shortcut in event().
        movePreviousAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_PageUp));
        moveNextAction = pageAction(pagesMenu, "page_move_next", ":/resources/bitmaps/page_move_right.png", doc,
                                    &Document::movePageRight);
        moveNextAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_PageDown));
        pagesMenu->addSeparator();
        removePageAction =
            pageAction(pagesMenu, "page_remove", ":/resources/bitmaps/page_remove.png", doc, &Document::removePage);
        // The remove and move entries take their enabled state from the Document as the menu
        // opens.
        connect(pagesMenu, &QMenu::aboutToShow, this, &MainWindow::updatePageActions);
        pageManagement->setMenu(pagesMenu);
        pagesLayout->addWidget(pageManagement);
        bar->addPermanentWidget(pagesFrame);
        bar->setSizeGripEnabled(true);
        // Forced, so the palette and calculator buttons get their icon, text and tool tip before
        // any page state has been seen.
        onPageStatesChanged(true);
    }
    fps = new QLabel(bar);
    bar->addWidget(fps);
    // Every window gets a pages browser. The player hides it until onDocumentLoaded finds that the
    // document asks for one.
    browser = new PagesBrowser(doc, bar);
    bar->addPermanentWidget(browser);
    if (isPlayer()) browser->hide();
}

// Example: a read-only document named plan gives "plan[*] (read_only text) - program name". The
// [*] shows as a mark only while the window is modified.
void MainWindow::updateWindowTitle() {
    QString name = doc->documentName();
    if (name.isEmpty()) name = QStringLiteral("Untitled");
    // Qt shows a doubled mark place as the text "[*]": a name holding one
    // stays whole and the mark goes where the title keeps it.
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    QString title = name + QLatin1String("[*]");
    if (doc->isReadOnly()) title += QStringLiteral(" (%1)").arg(tr("read_only"));
    setWindowTitle(title + QLatin1String(" - ") + QCoreApplication::applicationName());
}

void MainWindow::onDocumentChanged() {
    // Write-back windows show no modified mark; their changes are written back when the window
    // loses focus (see event).
    if (!(doc->windowFlags() & WINDOW_FLAG_WRITE_BACK))
        setWindowModified(is_document_modified(doc->coreDocument()) == 1);
    if (editButtonsModeAction) {
        editButtonsModeAction->setChecked(doc->isEditButtonsMode());
        // In edit-buttons mode the status bar gives help for the current tool, choose or pointer.
        // Leaving the mode clears the message.
        if (doc->isEditButtonsMode())
            statusBar()->showMessage(doc->isChooseTool() ? tr("edit_buttons_choose_help")
                                                         : tr("edit_buttons_pointer_help"));
        else
            statusBar()->clearMessage();
    }
    // Every document change refreshes the menu entries' states.
    handler->updateActions();
}

void MainWindow::onToolbarChanged() {
    // Null in the player, which has no edit bar.
    if (!secondToolbar) return;
    const bool editing = doc->isEditButtonsMode();
    separatorAction->setVisible(editing);
    // A null layout empties the second row when edit-buttons mode ends.
    secondToolbar->constructToolbarWith(editing ? get_default_actions_layout() : nullptr);
}

// A removed image leaves both the Document's cache and the view's texture, so neither keeps
// drawing it.
void MainWindow::onMedia2dRemoved(QString key) {
    doc->removeCachedImage(key);
    if (view) view->removeImageTexture(key);
}

// In the player, the palette strip follows the page's palette setting. In the creator, the back
// button and the background button follow background editing, and the background button is enabled
// only on a page that has a background.
void MainWindow::onPagesChanged() {
    CoreDocument *core = doc->coreDocument();
    if (isPlayer()) {
        const bool allowed = get_page_style_palette(core) == 1;
        if (paletteFrame) paletteFrame->setVisible(allowed);
        // Turned while the pointer rests on the palette (a script, a timer):
        // the new page's setting holds at once, not when the pointer leaves.
        if (!allowed && palette && palette->isVisible()) showStylePalette(false);
        return;
    }
    const bool editing = is_background_editing(core) == 1;
    backToCurrentPage->setVisible(editing);
    backgroundEdit->setEnabled(page_has_background(core) == 1);
    backgroundEdit->setChecked(editing);
}

// Remove needs more than one page; each move entry needs a page on its side.
void MainWindow::updatePageActions() {
    CoreDocument *core = doc->coreDocument();
    removePageAction->setEnabled(has_several_pages(core) == 1);
    movePreviousAction->setEnabled(has_previous_page(core) == 1);
    moveNextAction->setEnabled(has_next_page(core) == 1);
}

// Only the player hides the browser, and only when the loaded document asks for none.
void MainWindow::onDocumentLoaded() {
    if (isPlayer() && browser) browser->setVisible(get_document_pages_browser(doc->coreDocument()) == 1);
}

void MainWindow::onPageStatesChanged() { onPageStatesChanged(false); }

// Each control keeps its last state on itself: the palette button's object name holds on or off,
// and each action's data holds its bool. Work is done only when the page's state differs from that
// or forced is set, so the first call, finding no stored state, updates anyway.
void MainWindow::onPageStatesChanged(bool forced) {
    if (!paletteButton) return;
    CoreDocument *core = doc->coreDocument();
    const bool palette = get_page_style_palette(core) == 1;
    const QString paletteState = palette ? QStringLiteral("on") : QStringLiteral("off");
    if (forced || paletteButton->objectName() != paletteState) {
        paletteButton->setObjectName(paletteState);
        const QIcon icon(QStringLiteral(":/resources/bitmaps/style_palette_icon_creator.png"));
        const QSize size = paletteButton->iconSize();
        // The icon is drawn greyed while the page has no palette, and the tool tip names what a
        // click would do.
        paletteButton->setIcon(QIcon(icon.pixmap(size, palette ? QIcon::Normal : QIcon::Disabled)));
        paletteButton->setToolTip(palette ? tr("page_style_palette_off") : tr("page_style_palette_on"));
    }
    // Values mode 0 is algebraic. The button then reads Alg or Num, and its tool tip offers the
    // other mode.
    const bool algebraic = get_page_calc_values_mode(core) == 0;
    if (forced || algebraicAction->data() != QVariant(algebraic)) {
        algebraicAction->setData(algebraic);
        algebraicAction->setChecked(algebraic);
        calculatorButton->setText(algebraic ? QStringLiteral("Alg") : QStringLiteral("Num"));
        calculatorButton->setToolTip(algebraic ? tr("page_calculator_numerical_mode_on")
                                               : tr("page_calculator_algebraic_mode_on"));
    }
    const bool settable = get_page_calc_toggle_mode(core) == 1;
    if (forced || settableAction->data() != QVariant(settable)) {
        settableAction->setData(settable);
        settableAction->setChecked(settable);
        calculatorButton->setIcon(QIcon(settable ? QStringLiteral(":/resources/bitmaps/calc_settable_mode_on")
                                                 : QStringLiteral(":/resources/bitmaps/calc_settable_mode_off")));
    }
}

// Reads the state the button last showed: off asks for the palette (1), on asks for none (0). The
// Document processes changes only when the core reports a change.
void MainWindow::toggleHasStylePalette() {
    const int on = paletteButton->objectName() == QLatin1String("off") ? 1 : 0;
    if (set_page_style_palette(doc->coreDocument(), on) == 1) doc->processChanges();
}

// This handles a click on the button itself. While algebraic (checked) it asks for values mode 1,
// otherwise for 0, so the mode flips; the menu entries go straight to the Document.
void MainWindow::toggleCalculatorAlgebraicMode() {
    if (set_page_calc_values_mode(doc->coreDocument(), algebraicAction->isChecked() ? 1 : 0) == 1)
        doc->processChanges();
}

void MainWindow::onZoomChanged() {
    if (zoom) zoom->setText(QString::number(qRound(view->zoom() * 100)) + QLatin1Char('%'));
}

// Keeps the last 20 samples of each series and drops the oldest. Samples of -1 are left out of the
// integer average: 58, 60 and -1 average to 59. With no value in the first series the label keeps
// its text; with none in the second, that part shows as -.
void MainWindow::updateFps(int startStart, int startEnd) {
    fpsSamples[0].append(startStart);
    fpsSamples[1].append(startEnd);
    if (fpsSamples[0].size() > FPS_SAMPLE_COUNT) {
        fpsSamples[0].removeFirst();
        fpsSamples[1].removeFirst();
    }
    int averages[2] = {-1, -1};
    for (int list = 0; list < 2; ++list) {
        int sum = 0, count = 0;
        for (int sample : fpsSamples[list])
            if (sample != -1) {
                sum += sample;
                ++count;
            }
        if (count) averages[list] = sum / count;
    }
    if (averages[0] == -1) return;
    fps->setText(averages[1] == -1 ? QStringLiteral("FPS: %1 (-)").arg(averages[0])
                                   : QStringLiteral("FPS: %1 (%2)").arg(averages[0]).arg(averages[1]));
}

void MainWindow::onDestroyedTextView() { textView = nullptr; }

// The pointer is cleared before close, so the window already counts the view as closed while it
// goes away. The destroyed connection clears it too when the dock goes some other way.
void MainWindow::toggleTextView() {
    if (textView) {
        TextView *closing = textView;
        textView = nullptr;
        closing->close();
        return;
    }
    textView = new TextView(doc, this);
    connect(textView, &QObject::destroyed, this, &MainWindow::onDestroyedTextView);
    addDockWidget(Qt::LeftDockWidgetArea, textView);
}

// Shown only when the current page allows a palette. The status bar is hidden while the palette is
// up and shown again when it goes.
void MainWindow::showStylePalette(bool show) {
    if (!palette) return;
    if (show) {
        if (get_page_style_palette(doc->coreDocument()) != 1) return;
        statusBar()->hide();
        palette->updateView();
        palette->show();
    } else {
        palette->hide();
        statusBar()->show();
    }
}

void MainWindow::viewFromTop() {
    if (view) view->animateCamera(0, 90, VIEW_FROM_TOP_MS);
}

// true puts the view back to its starting orientation; false only stops a camera animation in
// progress.
void MainWindow::setOrientationReset(bool reset) {
    if (!view) return;
    if (reset)
        view->resetOrientation();
    else
        view->stopCameraAnimation();
}

// Uses the screen under the window's centre, else the primary screen. With no screen at all, a
// 1024 by 768 area is assumed.
QRect MainWindow::availableGeometry() const {
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The creator's window is at least as wide as the express bar and as tall as
// MINIMUM_WINDOW_HEIGHT, and never larger than the screen's free area. Example: a hint of 800x200,
// an express bar 900 wide and a free area of 1920x1040 give 900x263.
void MainWindow::adjustWindowSize() {
    const QRect available = availableGeometry();
    const QSize hint = sizeHint();
    if (!isPlayer()) {
        const int width = qMin(qMax(hint.width(), expressHint.width()), available.width());
        const int height = qMin(qMax(hint.height(), MINIMUM_WINDOW_HEIGHT), available.height());
        resize(width, height);
        return;
    }
    // In full screen the player sizes the view, not the window: the whole screen minus the express
    // and status bars.
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : available;
    const int bars = statusBar()->sizeHint().height() + expressHint.height();
    if (fullScreenSetting()) {
        view->resize(full.width(), full.height() - bars);
        return;
    }
    // The frame sizes are the extra width and height of the window decoration, added so that the
    // screen limits apply to the whole outer window.
    const int frameWidth = frameGeometry().width() - geometry().width();
    const int frameHeight = frameGeometry().height() - geometry().height();
    const QSize viewHint = view->sizeHint();
    int w = qMax(viewHint.width(), expressHint.width()) + frameWidth;
    int h = qMax(viewHint.height() + bars, MINIMUM_WINDOW_HEIGHT) + frameHeight;
    // A window too tall or too wide for the free area is cut to it and moved to its top or left
    // edge, so it starts on screen.
    if (h > available.height()) {
        h = available.height();
        move(x(), available.top());
    }
    if (w > available.width()) {
        w = available.width();
        move(available.left(), y());
    }
    const int width = qMin(w - frameWidth, available.width());
    const int height = qMin(h - frameHeight, available.height());
    resize(width, height);
    // The view gets what is left below the bars.
    resizeViewToFit(width, height - bars);
}

// Only the page part scales; the margins keep their pixels. Example: a hint of 1000x800 with 20
// pixels of margin each way and room of 510x420 give scales 490/980=0.5 and 400/780≈0.51. The
// smaller, 0.5, wins and gives 510x410, within the view's zoom limits.
void MainWindow::resizeViewToFit(double width, double height) {
    const QSize hint = view->sizeHint();
    double left = 0, right = 0, top = 0, bottom = 0;
    view->margins(&left, &right, &top, &bottom);
    const double mx = left + right;
    const double my = top + bottom;
    // A hint no larger than its margins leaves nothing to scale and would divide by zero or by a
    // negative number.
    if (hint.width() - mx <= 0 || hint.height() - my <= 0) return;
    double scale = qMin((width - mx) / (hint.width() - mx), (height - my) / (hint.height() - my));
    scale = qBound(PageView::minimumZoom(), scale, PageView::maximumZoom());
    view->resize(int(scale * (hint.width() - mx) + mx), int(scale * (hint.height() - my) + my));
}

// The creator simply shows. The player also lifts the main layout's size constraint so that full
// screen or the fitted size can take hold.
void MainWindow::showInitialState() {
    if (!isPlayer()) {
        show();
        return;
    }
    if (layout()) layout()->setSizeConstraint(QLayout::SetNoConstraint);
    if (fullScreenSetting())
        showFullScreen();
    else
        showNormal();
}

// Repaints of the central frame are held off while the docks and the window change size, and
// allowed again at the end.
void MainWindow::toggleAttributesView() {
    if (!attributesDockWidget) return;
    centralFrame->setUpdatesEnabled(false);
    const int dockWidth = attributesDockWidget->sizeHint().width() + PANEL_SPACING;
    if (attributesDockWidget->isVisible()) {
        tabButton->setState(false);
        attributesDockWidget->hide();
        mediaDockWidget->hide();
        tokensDockWidget->hide();
        if (widenedForPanels) resize(width() - dockWidth, height());
    } else {
        widenedForPanels = false;
        double pageWidth = 0, pageHeight = 0, left = 0, right = 0, top = 0, bottom = 0;
        view->pageSizeInPixels(&pageWidth, &pageHeight);
        view->margins(&left, &right, &top, &bottom);
        // This is the room the view has beside the zoomed page and its margins. Example: a view
        // 900 wide, a page of 600 at zoom 1.2 (720) and margins of 40 leave 140. With panels 300
        // wide the window widens, if it stays within the free area's width.
        const double free = view->width() - (pageWidth * view->zoom() + left + right);
        // Widened by the panels' width, which hiding them takes back: any
        // other amount would leave the window wider or narrower each time.
        if (free < dockWidth && x() + frameGeometry().width() + dockWidth <= availableGeometry().width()) {
            resize(width() + dockWidth, height());
            widenedForPanels = true;
        }
        tabButton->setState(true);
        attributesDockWidget->show();
        mediaDockWidget->show();
        tokensDockWidget->show();
    }
    centralFrame->setUpdatesEnabled(true);
}

bool MainWindow::event(QEvent *event) {
    // Activation makes the Document active, refreshes its read-only state and tells the
    // application which window is now in front.
    if (event->type() == QEvent::WindowActivate) {
        doc->setActive(true);
        doc->updateReadOnly();
        if (Application *application = Application::instance()) application->setActivationWindow(this);
    } else if (event->type() == QEvent::WindowDeactivate && !doc->isChooseTool()) {
        // A saved write-back document is written back each time its window loses focus.
        if (!doc->isUntitled() && (doc->windowFlags() & WINDOW_FLAG_WRITE_BACK)) doc->writeBack();
        doc->setActive(false);
    } else if (event->type() == QEvent::ShortcutOverride) {
        // A key on its way to the shortcuts: the entries whose states are
        // otherwise set only when their menu opens take the page as it is
        // now, so a key neither acts on what its menu last saw nor stays dead.
        // The edit entries too: the clipboard is filled from other windows.
        const auto *key = static_cast<QKeyEvent *>(event);
        handler->updateActions();
        // The key and its modifiers are combined into one int, in the form of a QKeySequence code.
        handler->updateShortcutStates(int(key->modifiers() & Qt::KeyboardModifierMask) | key->key());
        // Only the creator has the page actions.
        if (movePreviousAction) updatePageActions();
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // When the Document refuses, the event is ignored and the window stays open.
    if (!doc->confirmClose()) {
        event->ignore();
        return;
    }
    // Cleared so that the deactivation following a close does not write the document back.
    doc->clearWindowFlag(WINDOW_FLAG_WRITE_BACK);
    if (subordinate) setParent(nullptr);
    event->accept();
    // Emitted only for an accepted close.
    Q_EMIT closed();
}

// A window where opening other files is forbidden takes no drop either: a
// dropped document would open all the same.
void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
    // A drop is accepted when any dropped URL is an existing local file that is a document, or a
    // media file in a window with a media panel. The player has no media panel, so it takes only
    // documents.
    if ((doc->windowFlags() & (WINDOW_FLAG_NO_OPEN | WINDOW_FLAG_NO_DROPS)) || !event->mimeData()->hasUrls()) return;
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isFile() && (isDocumentFileName(path) || (media && MediaView::isMediaFile(path, nullptr, nullptr)))) {
            event->acceptProposedAction();
            return;
        }
    }
}

// mediaFiles is emptied first and stays empty when a document is found. Otherwise it lists the
// media files in drop order. URLs that are not existing local files are skipped.
QString MainWindow::splitDrop(const QList<QUrl> &urls, QStringList *mediaFiles) {
    mediaFiles->clear();
    QStringList found;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile()) continue;
        // A document wins: the media of the same drop are left out.
        if (isDocumentFileName(path)) return path;
        if (MediaView::isMediaFile(path, nullptr, nullptr)) found << path;
    }
    *mediaFiles = found;
    return QString();
}

void MainWindow::dropEvent(QDropEvent *event) {
    Application *application = Application::instance();
    if (!application || (doc->windowFlags() & (WINDOW_FLAG_NO_OPEN | WINDOW_FLAG_NO_DROPS))) return;
    QStringList found;
    const QString document = splitDrop(event->mimeData()->urls(), &found);
    if (!document.isEmpty()) {
        // The application opens the file with DROP_OPEN_OPTIONS and this window as requester.
        application->openFile(document, DROP_OPEN_OPTIONS, this);
        event->acceptProposedAction();
        return;
    }
    // Added media reveal the docks if they are hidden and bring the media tab to the front. The
    // drop is accepted even when nothing was added.
    if (!found.isEmpty() && media && media->addMediaFiles(found) > 0) {
        if (attributesDockWidget->isHidden()) toggleAttributesView();
        mediaDockWidget->raise();
    }
    event->acceptProposedAction();
}
