// Every menu command of one main window, or of the Application's window-less
// menu bar (no window, no document): the actions with their texts, shortcuts
// and connections, the menus built from them, the refresh of their states
// before a menu opens, and the commands themselves. Edit commands go to the
// page view's in-place text editor while it has the focus, to the core
// otherwise. Without a window or a document every command does nothing.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Document;
class DocumentPropertiesDialog;
class MainWindow;
class QAction;
class QMenu;
class QMenuBar;

class MenuHandler : public QObject {
    Q_OBJECT
public:
    MenuHandler(QObject *parent, MainWindow *window, Document *document);

    void createMenus(int flags, QMenuBar *menuBar);
    void updateActions();
    // The states that the shortcuts of closed menus obey, from the page as it
    // is now, as a key (a Qt::Key with its modifiers) comes.
    void updateShortcutStates(int key);

    // The actions by their text key, for the tests and the express tool bar;
    // the two entries named "vertically_menu" and "horizontally_menu" are told
    // apart by a "centering_" or "distribution_" prefix.
    QAction *action(const QString &key) const;
    QMenu *recentFilesMenu() const { return recentMenu; }

public Q_SLOTS:
    void aboutToShowFileMenu();
    void aboutToShowEditMenu();
    void aboutToShowPageMenu();
    void aboutToShowToolMenu();
    void aboutToShowArrangementMenu();
    // The arrangement entries' states; with a key (a Qt::Key with its
    // modifiers), only those of the entries whose shortcut uses it.
    void updateArrangementStates(int key);
    void onAcceptedPageAction();

    void openFile();
    void openFileRecent();
    void revertFile();
    void saveFile();
    void saveasFile();
    void deleteRecentFilesList();
    void selfPublishFile();
    void publishFile();
    void printFile();
    void exportToScorm();
    bool canUndo();
    bool canRedo();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void pasteDynamic();
    void deleteSelection();
    void selectAll();
    void docsettings();
    void docproperties();
    void pageAppearance();
    void lockElevation(bool checked);
    void lockAzimuth(bool checked);
    void backgroundDisplay(bool checked);
    void resetTimers();
    void changeHasStylePaletteState(bool checked);
    void newPageAction();
    void editPageAction();
    void deletePageAction();
    void executePageAction();
    void resetOrientation(bool state);
    void viewFromTop();
    void viewInPlayer();
    void toggleTextView();
    void toggleEditButtonsMode(bool state);
    void toggleFullScreen();

private:
    QAction *makeAction(const QString &key, const QString &text);
    bool withDocument() const { return window && document; }
    void afterCoreEdit();
    void openPageActionDialog(const QString &script);
    DocumentPropertiesDialog *openPropertiesDialog();

    QPointer<MainWindow> window;
    Document *document;
    QList<QAction *> actionList;
    QList<QString> actionKeys;
    QAction *newAction = nullptr, *openAction = nullptr, *deleteRecentAction = nullptr, *saveAction = nullptr,
            *saveAsAction = nullptr, *publishAction = nullptr, *publishCollectionAction = nullptr,
            *revertAction = nullptr, *settingsAction = nullptr, *propertiesAction = nullptr,
            *printAction = nullptr, *closeAction = nullptr, *exitAction = nullptr, *scormAction = nullptr;
    QAction *undoAction = nullptr, *redoAction = nullptr, *cutAction = nullptr, *copyAction = nullptr,
            *pasteAction = nullptr, *pasteDynamicAction = nullptr, *deleteAction = nullptr,
            *selectAllAction = nullptr;
    QAction *alignTopAction = nullptr, *alignBottomAction = nullptr, *alignLeftAction = nullptr,
            *alignRightAction = nullptr, *centerVerticallyAction = nullptr, *centerHorizontallyAction = nullptr,
            *distributeVerticallyAction = nullptr, *distributeHorizontallyAction = nullptr,
            *sendToFrontAction = nullptr, *sendToBackAction = nullptr;
    QAction *lockElevationAction = nullptr, *lockAzimuthAction = nullptr, *backgroundAction = nullptr,
            *appearanceAction = nullptr, *viewFromTopAction = nullptr, *resetTimersAction = nullptr,
            *stylePaletteAction = nullptr, *newPageActionAction = nullptr, *editPageActionAction = nullptr,
            *removePageActionAction = nullptr, *executePageActionAction = nullptr;
    QAction *viewInPlayerAction = nullptr, *textViewAction = nullptr, *aboutAction = nullptr;
    QMenu *recentMenu = nullptr, *alignmentMenu = nullptr, *centeringMenu = nullptr, *distributionMenu = nullptr,
          *sendToMenu = nullptr;
    QList<QAction *> recentActions;
};
