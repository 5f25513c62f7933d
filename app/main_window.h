// The top-level window of one open document, in the creator or the player
// behaviour (bit 0x01 of the window flags): the page view in a central frame,
// the menu bar and tool bars, the side-panel docks, the status bar with the
// page controls, zoom and frame rate, the title, activation, closing and
// drops. Ownership: the window owns its Document, MenuHandler, edit-buttons
// tool bar and page view, and deletes them in that order.
#pragma once

#include <QUrl>
#include <QDialog>
#include <QDockWidget>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMenuBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include "app/dorvo_toolbar.h"
#include "app/express_toolbar.h"
#include "app/pages_browser.h"
#include "app/small_widgets.h"
#include "panels/panel_host.h"
#include "ui_base/action_parameters.h"
#include "panels/media_view.h"
#include "view/graphic_view.h"

class Document;
class MainWindow;
class MenuHandler;
struct ToolbarLayout;
class StylePalette;
class QAction;
class QLabel;
class QPushButton;
class QToolButton;

using PageView = GraphicView;

// The player's status-bar frame that brings up the style palette.
class StylePaletteFrame : public QFrame {
    Q_OBJECT
public:
    StylePaletteFrame(MainWindow *window, QWidget *parent);

protected:
    void enterEvent(QEvent *event) override;

private:
    MainWindow *window;
};

// The empty part of the edit-buttons tool bar: a click there returns to the pointer.
class ToolbarSpacerContainer : public QWidget {
    Q_OBJECT
public:
    ToolbarSpacerContainer(Document *document, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Document *document;
};

class MainWindow : public QMainWindow, public PanelHost {
    Q_OBJECT
public:
    MainWindow(int flags, const QString &applicationDir, QWidget *parent = nullptr);
    ~MainWindow() override;

    // What a drop of these files does: the first document is opened (the
    // result) and nothing else; without one, the media files among them go
    // to mediaFiles.
    static QString splitDrop(const QList<QUrl> &urls, QStringList *mediaFiles);

    Document *document() const { return doc; }
    int windowFlags() const { return flags; }
    MenuHandler *menuHandler() const { return handler; }
    PageView *pageView() const override { return view; }
    // The view's in-place text editor; none while no text is edited.
    QWidget *textEditor() const override;
    bool hasTextView() const { return textView != nullptr; }
    TextView *textViewDock() const { return textView; }
    TabButton *panelsTabButton() const { return tabButton; }

    void showStylePalette(bool show) override;
    void viewFromTop();
    void setOrientationReset(bool reset);
    void toggleTextView();
    void adjustWindowSize();
    void resizeViewToFit(double width, double height);
    void showInitialState();

    // Read by the tests and the menus.
    QLabel *zoomLabel() const { return zoom; }
    QLabel *fpsLabel() const { return fps; }
    QToolBar *editButtonsToolbar() const { return editButtonsBar; }
    QAction *editButtonsAction() const { return editButtonsModeAction; }
    DorvoToolbar *actionsToolbar() const { return secondToolbar; }
    DorvoToolbar *toolsToolbar() const { return firstToolbar; }
    QAction *editButtonsSeparator() const { return separatorAction; }
    QDockWidget *attributesDock() const { return attributesDockWidget; }
    QDockWidget *mediaDock() const { return mediaDockWidget; }
    QDockWidget *tokensDock() const { return tokensDockWidget; }
    StylePaletteFrame *stylePaletteFrame() const { return paletteFrame; }
    PagesBrowser *pagesBrowser() const { return browser; }
    ExpressToolbar *expressToolbar() const { return express; }

Q_SIGNALS:
    void closed();

public Q_SLOTS:
    void toggleAttributesView();
    void onToolbarChanged();
    void onMedia2dRemoved(QString key);
    void onDocumentChanged();
    void onDocumentLoaded();
    void onPagesChanged();
    void onPageStatesChanged(bool forced);
    void onPageStatesChanged();
    void updateWindowTitle();
    void updatePageActions();
    void updateFps(int startStart, int startEnd);
    void onZoomChanged();
    void onDestroyedTextView();
    void toggleHasStylePalette();
    void toggleCalculatorAlgebraicMode();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isPlayer() const { return flags & 0x01; }
    PageView *createPageView();
    void createEditButtonsToolbar();
    void connectView();
    void createExpressToolbar();
    void createStylePalette();
    void createSidePanels();
    void createMediaPanel(const QString &applicationDir);
    void createTokensPanel();
    void createBottomBar();
    QRect availableGeometry() const;

    int flags;
    bool subordinate;
    Document *doc = nullptr;
    MenuHandler *handler = nullptr;
    PageView *view = nullptr;
    QFrame *centralFrame = nullptr;
    QToolBar *editButtonsBar = nullptr;
    DorvoToolbar *firstToolbar = nullptr;
    DorvoToolbar *secondToolbar = nullptr;
    QAction *separatorAction = nullptr;
    QAction *editButtonsModeAction = nullptr;
    ExpressToolbar *express = nullptr;
    QSize expressHint = QSize(-1, -1);
    QDockWidget *attributesDockWidget = nullptr;
    QDockWidget *mediaDockWidget = nullptr;
    QDockWidget *tokensDockWidget = nullptr;
    MediaView *media = nullptr;
    TabButton *tabButton = nullptr;
    bool widenedForPanels = false;
    StylePalette *palette = nullptr;
    StylePaletteFrame *paletteFrame = nullptr;
    QPushButton *backToCurrentPage = nullptr;
    QToolButton *backgroundEdit = nullptr;
    QToolButton *pageManagement = nullptr;
    QAction *movePreviousAction = nullptr;
    QAction *moveNextAction = nullptr;
    QAction *removePageAction = nullptr;
    QToolButton *calculatorButton = nullptr;
    QAction *algebraicAction = nullptr;
    QAction *settableAction = nullptr;
    QToolButton *paletteButton = nullptr;
    QLabel *zoom = nullptr;
    QLabel *fps = nullptr;
    PagesBrowser *browser = nullptr;
    TextView *textView = nullptr;
    QList<int> fpsSamples[2];
};
