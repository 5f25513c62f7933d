// The menu commands of one window (see menu_handler.h).
#include "app/menu_handler.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTextEdit>

#include "app/application.h"
#include "app/application_services.h"
#include "app/document.h"
#include "app/document_dialogs.h"
#include "app/main_window.h"
#include "core/document/core_application.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "panels/action_dialog.h"
#include "ui_base/action_parameters.h"
#include "view/figure_text_edit.h"
#include "panels/page_appearance_dialog.h"

namespace {
// The same bit MainWindow::isPlayer tests; createMenus leaves out the creator-only entries and
// menus when it is set.
const int PLAYER_FLAG = 0x01;
// Flags of the window viewInPlayer opens; 0x1F9 is odd, so bit 0x01 is set and that window behaves
// as a player, whatever the other bits mean to MainWindow.
const int VIEW_IN_PLAYER_FLAGS = 0x1F9;
// Handed unchanged to Application::openFile when a recent-files entry is chosen.
const int RECENT_OPEN_OPTIONS = 6;
// Handed unchanged to Document::revertFile by the Revert command.
const int REVERT_OPTIONS = 5;
// The product a document is published for when the menu names none.
const char OWN_PRODUCT_ID[] = "mathactivities-player";
// The dynamic properties of a page action dialog naming its page: its own
// layer; for a page that owns none, its number and the page count then; and
// whether the page has gone since.
const char PAGE_LAYER_PROPERTY[] = "pageLayer";
const char PAGE_NUMBER_PROPERTY[] = "pageNumber";
const char PAGE_COUNT_PROPERTY[] = "pageCount";
// Set only by the documentPagesChanged handler in openPageActionDialog and never cleared: once
// true, the dialog stays detached from every page.
const char PAGE_GONE_PROPERTY[] = "pageGone";

// The number of the page a page action dialog edits; 0 when it is gone.
int editedPageNumber(CoreDocument *core, const QObject *dialog) {
    // The flag is checked before any lookup, because a removed page's layer may since have been
    // given to a newly added page, and find_opened_page would then find that page.
    if (dialog->property(PAGE_GONE_PROPERTY).toBool()) return 0;
    // The layer, number and count are the values recorded when the dialog opened; callers treat a
    // result of 0 as no page.
    return find_opened_page(core, dialog->property(PAGE_LAYER_PROPERTY).toInt(),
                            dialog->property(PAGE_NUMBER_PROPERTY).toInt(),
                            dialog->property(PAGE_COUNT_PROPERTY).toInt());
}

// can_align_selection codes of the arrangement entries.
enum { ALIGN_TOP_CODE = 1, ALIGN_BOTTOM_CODE, ALIGN_LEFT_CODE, ALIGN_RIGHT_CODE, CENTER_VERTICALLY_CODE,
       // Values follow declaration order, not the menu or table order: top 1, bottom 2, left 3,
       // right 4, centre vertically 5, centre horizontally 6, distribute horizontally 7,
       // distribute vertically 8.
       CENTER_HORIZONTALLY_CODE, DISTRIBUTE_HORIZONTALLY_CODE, DISTRIBUTE_VERTICALLY_CODE };

// Stops at the first enabled action; an empty list gives false. Used to grey a submenu whose
// entries are all disabled.
bool anyEnabled(std::initializer_list<QAction *> actions) {
    for (QAction *action : actions)
        if (action->isEnabled()) return true;
    return false;
}
}  // namespace

// Builds every action once, each through makeAction so it can later be found by key. The window,
// the document and the application may each be null; a connection to a null one is skipped, so
// that action then does nothing when triggered.
MenuHandler::MenuHandler(QObject *parent, MainWindow *window, Document *document)
    : QObject(parent), window(window), document(document) {
    // May be null; every use below checks it first.
    Application *application = Application::instance();
    // The key and the translation source are the same string, so action() can look the entry up by
    // the text id it is translated from.
    newAction = makeAction(QStringLiteral("file_new_menu"), tr("file_new_menu"));
    newAction->setShortcut(QKeySequence::New);
    if (application) connect(newAction, &QAction::triggered, application, &Application::createNewDocument);
    openAction = makeAction(QStringLiteral("file_open_menu"), tr("file_open_menu"));
    openAction->setShortcut(QKeySequence::Open);
    connect(openAction, &QAction::triggered, this, &MenuHandler::openFile);
    deleteRecentAction =
        makeAction(QStringLiteral("file_delete_recent_files_list_menu"), tr("file_delete_recent_files_list_menu"));
    connect(deleteRecentAction, &QAction::triggered, this, &MenuHandler::deleteRecentFilesList);
    saveAction = makeAction(QStringLiteral("file_save_menu"), tr("file_save_menu"));
    saveAction->setShortcut(QKeySequence::Save);
    connect(saveAction, &QAction::triggered, this, &MenuHandler::saveFile);
    saveAsAction = makeAction(QStringLiteral("file_saveas_menu"), tr("file_saveas_menu"));
    connect(saveAsAction, &QAction::triggered, this, &MenuHandler::saveasFile);
    publishAction = makeAction(QStringLiteral("file_publish_menu"), tr("file_publish_menu"));
    connect(publishAction, &QAction::triggered, this, &MenuHandler::selfPublishFile);
    publishCollectionAction =
        makeAction(QStringLiteral("file_publish_collection_menu"), tr("file_publish_collection_menu"));
    if (application)
        connect(publishCollectionAction, &QAction::triggered, application, &Application::publishCollection);
    revertAction = makeAction(QStringLiteral("file_revert_menu"), tr("file_revert_menu"));
    connect(revertAction, &QAction::triggered, this, &MenuHandler::revertFile);
    settingsAction = makeAction(QStringLiteral("file_docsettings_menu"), tr("file_docsettings_menu"));
    connect(settingsAction, &QAction::triggered, this, &MenuHandler::docsettings);
    propertiesAction = makeAction(QStringLiteral("file_docproperties_menu"), tr("file_docproperties_menu"));
    connect(propertiesAction, &QAction::triggered, this, &MenuHandler::docproperties);
    printAction = makeAction(QStringLiteral("file_print_menu"), tr("file_print_menu"));
    connect(printAction, &QAction::triggered, this, &MenuHandler::printFile);
    closeAction = makeAction(QStringLiteral("file_close_menu"), tr("file_close_menu"));
    // A fixed Ctrl+W on every platform rather than the platform's Close binding.
    closeAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_W));
    if (window) connect(closeAction, &QAction::triggered, window, &QWidget::close);
    exitAction = makeAction(QStringLiteral("file_exit_menu"), tr("file_exit_menu"));
    exitAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    // QuitRole lets Qt move this entry to the application menu on macOS.
    exitAction->setMenuRole(QAction::QuitRole);
    if (application) connect(exitAction, &QAction::triggered, application, &Application::closeAllAndQuit);
    scormAction = makeAction(QStringLiteral("file_scorm_export_menu"), tr("file_scorm_export_menu"));
    connect(scormAction, &QAction::triggered, this, &MenuHandler::exportToScorm);

    undoAction = makeAction(QStringLiteral("edit_undo_menu"), tr("edit_undo_menu"));
    undoAction->setShortcut(QKeySequence::Undo);
    connect(undoAction, &QAction::triggered, this, &MenuHandler::undo);
    redoAction = makeAction(QStringLiteral("edit_redo_menu"), tr("edit_redo_menu"));
    // Ctrl+Y redoes on every desktop, beside the platform's own Redo keys
    // (Ctrl+Shift+Z on most X11 desktops).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Checked first because on some platforms the Redo bindings already include Ctrl+Y, and adding
    // it again would give the action the same sequence twice.
    if (!redoKeys.contains(QKeySequence(Qt::CTRL + Qt::Key_Y))) redoKeys << QKeySequence(Qt::CTRL + Qt::Key_Y);
    redoAction->setShortcuts(redoKeys);
    connect(redoAction, &QAction::triggered, this, &MenuHandler::redo);
    cutAction = makeAction(QStringLiteral("edit_cut_menu"), tr("edit_cut_menu"));
    cutAction->setShortcut(QKeySequence::Cut);
    connect(cutAction, &QAction::triggered, this, &MenuHandler::cut);
    copyAction = makeAction(QStringLiteral("edit_copy_menu"), tr("edit_copy_menu"));
    copyAction->setShortcut(QKeySequence::Copy);
    connect(copyAction, &QAction::triggered, this, &MenuHandler::copy);
    pasteAction = makeAction(QStringLiteral("edit_paste_menu"), tr("edit_paste_menu"));
    pasteAction->setShortcut(QKeySequence::Paste);
    connect(pasteAction, &QAction::triggered, this, &MenuHandler::paste);
    pasteDynamicAction = makeAction(QStringLiteral("edit_paste_dynamic_menu"), tr("edit_paste_dynamic_menu"));
    pasteDynamicAction->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V));
    connect(pasteDynamicAction, &QAction::triggered, this, &MenuHandler::pasteDynamic);
    deleteAction = makeAction(QStringLiteral("edit_delete_menu"), tr("edit_delete_menu"));
    deleteAction->setShortcut(QKeySequence::Delete);
    connect(deleteAction, &QAction::triggered, this, &MenuHandler::deleteSelection);
    selectAllAction = makeAction(QStringLiteral("edit_selectall_menu"), tr("edit_selectall_menu"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    connect(selectAllAction, &QAction::triggered, this, &MenuHandler::selectAll);

    // One row per arrangement command: where to store the new action, its lookup key, its
    // translation source, its shortcut and the Document slot it triggers.
    struct Arrangement {
        QAction **action;
        const char *key;
        const char *text;
        QKeySequence shortcut;
        void (Document::*slot)();
    };
    // Centering and distribution rows share the visible texts vertically_menu and
    // horizontally_menu; their distinct keys keep them apart for action().
    const Arrangement arrangements[] = {
        {&alignTopAction, "align_top_menu", "align_top_menu", QKeySequence(Qt::CTRL + Qt::Key_Up), &Document::alignTop},
        {&alignBottomAction, "align_bottom_menu", "align_bottom_menu", QKeySequence(Qt::CTRL + Qt::Key_Down),
         &Document::alignBottom},
        {&alignLeftAction, "align_left_menu", "align_left_menu", QKeySequence(Qt::CTRL + Qt::Key_Left),
         &Document::alignLeft},
        {&alignRightAction, "align_right_menu", "align_right_menu", QKeySequence(Qt::CTRL + Qt::Key_Right),
         &Document::alignRight},
        {&centerVerticallyAction, "centering_vertically_menu", "vertically_menu",
         QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_E), &Document::alignVertically},
        {&centerHorizontallyAction, "centering_horizontally_menu", "horizontally_menu",
         QKeySequence(Qt::CTRL + Qt::Key_E), &Document::alignHorizontally},
        {&distributeVerticallyAction, "distribution_vertically_menu", "vertically_menu",
         QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_J), &Document::distributeVertically},
        {&distributeHorizontallyAction, "distribution_horizontally_menu", "horizontally_menu",
         QKeySequence(Qt::CTRL + Qt::Key_J), &Document::distributeHorizontally},
        {&sendToFrontAction, "sendto_front_menu", "sendto_front_menu", QKeySequence(Qt::CTRL + Qt::Key_Plus),
         &Document::sendToFront},
        {&sendToBackAction, "sendto_back_menu", "sendto_back_menu", QKeySequence(Qt::CTRL + Qt::Key_Minus),
         &Document::sendToBack},
    };
    // The rows are created in table order, so they also sit in actionList in that order, after the
    // edit actions.
    for (const Arrangement &row : arrangements) {
        *row.action = makeAction(QLatin1String(row.key), tr(row.text));
        (*row.action)->setShortcut(row.shortcut);
        // No dispatch here: the next clock tick signals the change.
        if (document) connect(*row.action, &QAction::triggered, document, row.slot);
    }

    // The checkable page toggles pass their new checked state through triggered(bool) to the slot.
    lockElevationAction = makeAction(QStringLiteral("page_lock_elevation_menu"), tr("page_lock_elevation_menu"));
    lockElevationAction->setCheckable(true);
    connect(lockElevationAction, &QAction::triggered, this, &MenuHandler::lockElevation);
    lockAzimuthAction = makeAction(QStringLiteral("page_lock_azimuth_menu"), tr("page_lock_azimuth_menu"));
    lockAzimuthAction->setCheckable(true);
    connect(lockAzimuthAction, &QAction::triggered, this, &MenuHandler::lockAzimuth);
    backgroundAction =
        makeAction(QStringLiteral("page_display_background_menu"), tr("page_display_background_menu"));
    backgroundAction->setCheckable(true);
    connect(backgroundAction, &QAction::triggered, this, &MenuHandler::backgroundDisplay);
    appearanceAction = makeAction(QStringLiteral("page_appearance_menu"), tr("page_appearance_menu"));
    connect(appearanceAction, &QAction::triggered, this, &MenuHandler::pageAppearance);
    viewFromTopAction = makeAction(QStringLiteral("view_from_top"), tr("view_from_top"));
    viewFromTopAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Home));
    connect(viewFromTopAction, &QAction::triggered, this, &MenuHandler::viewFromTop);
    resetTimersAction = makeAction(QStringLiteral("page_menu_reset_timers"), tr("page_menu_reset_timers"));
    connect(resetTimersAction, &QAction::triggered, this, &MenuHandler::resetTimers);
    stylePaletteAction = makeAction(QStringLiteral("page_style_palette_menu"), tr("page_style_palette_menu"));
    stylePaletteAction->setCheckable(true);
    connect(stylePaletteAction, &QAction::triggered, this, &MenuHandler::changeHasStylePaletteState);
    newPageActionAction =
        makeAction(QStringLiteral("contextual_menu_new_action"), tr("contextual_menu_new_action"));
    connect(newPageActionAction, &QAction::triggered, this, &MenuHandler::newPageAction);
    editPageActionAction =
        makeAction(QStringLiteral("contextual_menu_edit_action"), tr("contextual_menu_edit_action"));
    connect(editPageActionAction, &QAction::triggered, this, &MenuHandler::editPageAction);
    removePageActionAction =
        makeAction(QStringLiteral("contextual_menu_remove_action"), tr("contextual_menu_remove_action"));
    connect(removePageActionAction, &QAction::triggered, this, &MenuHandler::deletePageAction);
    executePageActionAction =
        makeAction(QStringLiteral("page_execute_action_menu"), tr("page_execute_action_menu"));
    connect(executePageActionAction, &QAction::triggered, this, &MenuHandler::executePageAction);
    viewInPlayerAction = makeAction(QStringLiteral("tools_menu_view_in_player"), tr("tools_menu_view_in_player"));
    viewInPlayerAction->setShortcut(QKeySequence(Qt::Key_F5));
    connect(viewInPlayerAction, &QAction::triggered, this, &MenuHandler::viewInPlayer);
    // Only built when the default settings enable it; otherwise textViewAction is left null, and
    // createMenus and aboutToShowToolMenu check it before use.
    if (application && application->defaultSettings().enableTextView) {
        textViewAction = makeAction(QStringLiteral("TextView Debug"), QStringLiteral("TextView Debug"));
        textViewAction->setCheckable(true);
        connect(textViewAction, &QAction::triggered, this, &MenuHandler::toggleTextView);
    }
    // The translated text takes the application name as its %1 argument.
    aboutAction = makeAction(QStringLiteral("help_about_menu"),
                             tr("help_about_menu").arg(QCoreApplication::applicationName()));
    // AboutRole lets Qt move this entry to the application menu on macOS.
    aboutAction->setMenuRole(QAction::AboutRole);
    if (application) connect(aboutAction, &QAction::triggered, application, &Application::showAbout);
}

// Each action is parented to the handler and deleted with it. actionList and actionKeys are
// appended together, so index i of one always matches index i of the other, which action() relies
// on.
QAction *MenuHandler::makeAction(const QString &key, const QString &text) {
    auto *action = new QAction(text, this);
    actionList << action;
    actionKeys << key;
    return action;
}

// A linear search by key: an unknown key gives null, and with a duplicate key the first action
// made wins. Recent-file entries never go through makeAction, so they cannot be found here.
QAction *MenuHandler::action(const QString &key) const {
    const int index = actionKeys.indexOf(key);
    return index < 0 ? nullptr : actionList[index];
}

// Does nothing without a menu bar. A player gets only File (open, close, exit), Edit (undo, redo,
// delete, select all) and Help; calling this twice on one bar would add every menu twice.
void MenuHandler::createMenus(int flags, QMenuBar *menuBar) {
    if (!menuBar) return;
    const bool creator = !(flags & PLAYER_FLAG);
    QMenu *file = menuBar->addMenu(tr("file_menu"));
    if (creator) file->addAction(newAction);
    file->addAction(openAction);
    // recentMenu exists only in a creator; it stays null in a player, which aboutToShowFileMenu
    // checks.
    if (creator) recentMenu = file->addMenu(tr("file_open_recent_menu"));
    file->addAction(closeAction);
    file->addSeparator();
    if (creator) {
        file->addAction(saveAction);
        file->addAction(saveAsAction);
        file->addAction(publishAction);
        file->addAction(publishCollectionAction);
        file->addAction(scormAction);
        file->addAction(revertAction);
        file->addSeparator();
        file->addAction(settingsAction);
        file->addAction(propertiesAction);
        file->addSeparator();
    }
    file->addAction(exitAction);
    // Entry states are not kept current while the menu is closed; they are worked out each time it
    // is about to open.
    connect(file, &QMenu::aboutToShow, this, &MenuHandler::aboutToShowFileMenu);

    QMenu *edit = menuBar->addMenu(tr("edit_menu"));
    edit->addAction(undoAction);
    edit->addAction(redoAction);
    edit->addSeparator();
    if (creator) {
        edit->addAction(cutAction);
        edit->addAction(copyAction);
        edit->addAction(pasteAction);
        edit->addAction(pasteDynamicAction);
    }
    edit->addAction(deleteAction);
    edit->addAction(selectAllAction);
    connect(edit, &QMenu::aboutToShow, this, &MenuHandler::aboutToShowEditMenu);

    // The creator-only menus. In a player alignmentMenu and the other submenus stay null, which
    // updateShortcutStates and updateArrangementStates check.
    if (creator) {
        QMenu *arrangement = menuBar->addMenu(tr("arrangement_menu"));
        // Left and right come first here, unlike the arrangements table, so menu order and table
        // order need not match.
        alignmentMenu = arrangement->addMenu(tr("alignment_menu"));
        alignmentMenu->addAction(alignLeftAction);
        alignmentMenu->addAction(alignRightAction);
        alignmentMenu->addSeparator();
        alignmentMenu->addAction(alignTopAction);
        alignmentMenu->addAction(alignBottomAction);
        centeringMenu = arrangement->addMenu(tr("centering_menu"));
        centeringMenu->addAction(centerHorizontallyAction);
        centeringMenu->addAction(centerVerticallyAction);
        distributionMenu = arrangement->addMenu(tr("distribution_menu"));
        distributionMenu->addAction(distributeHorizontallyAction);
        distributionMenu->addAction(distributeVerticallyAction);
        arrangement->addSeparator();
        sendToMenu = arrangement->addMenu(tr("sendto_menu"));
        sendToMenu->addAction(sendToFrontAction);
        sendToMenu->addAction(sendToBackAction);
        connect(arrangement, &QMenu::aboutToShow, this, &MenuHandler::aboutToShowArrangementMenu);

        QMenu *page = menuBar->addMenu(tr("page_menu"));
        page->addAction(lockElevationAction);
        page->addAction(lockAzimuthAction);
        page->addAction(viewFromTopAction);
        page->addSeparator();
        page->addAction(resetTimersAction);
        page->addSeparator();
        page->addAction(backgroundAction);
        page->addAction(stylePaletteAction);
        page->addSeparator();
        page->addAction(appearanceAction);
        page->addSeparator();
        page->addAction(newPageActionAction);
        page->addAction(editPageActionAction);
        page->addAction(executePageActionAction);
        page->addAction(removePageActionAction);
        connect(page, &QMenu::aboutToShow, this, &MenuHandler::aboutToShowPageMenu);

        QMenu *tools = menuBar->addMenu(tr("tools_menu"));
        tools->addAction(viewInPlayerAction);
        if (textViewAction) {
            tools->addSeparator();
            tools->addAction(textViewAction);
        }
        connect(tools, &QMenu::aboutToShow, this, &MenuHandler::aboutToShowToolMenu);
    }
    QMenu *help = menuBar->addMenu(tr("help_menu"));
    help->addAction(aboutAction);
}

// Rebuilds the recent list on every opening from Application::recentFiles, then sets each File
// entry's enabled state from the document's tool and file state.
void MenuHandler::aboutToShowFileMenu() {
    Application *application = Application::instance();
    if (recentMenu) {
        // The entries are owned by the handler, not by the menu, so clearing the menu alone would
        // only detach them; they are deleted first so they do not pile up across openings.
        qDeleteAll(recentActions);
        recentActions.clear();
        recentMenu->clear();
        const QVector<QString> paths = application ? application->recentFiles() : QVector<QString>();
        // Walks from last to first, so the last path in the list is shown on top: paths a, b, c
        // appear as c, b, a.
        for (int i = paths.size() - 1; i >= 0; --i) {
            // Doubled, an ampersand of the name is shown, not taken for a mnemonic.
            QString label = QFileInfo(paths[i]).fileName();
            // For example a file named Q&A.xml gets the label Q&&A.xml and shows as Q&A.xml.
            label.replace(QLatin1Char('&'), QLatin1String("&&"));
            auto *entry = new QAction(label, this);
            // The full path is kept in the entry's data, where openFileRecent reads it.
            entry->setData(paths[i]);
            connect(entry, &QAction::triggered, this, &MenuHandler::openFileRecent);
            recentActions << entry;
            recentMenu->addAction(entry);
        }
        // The separator and the clear-list entry appear only when at least one path was listed.
        if (!paths.isEmpty()) {
            recentMenu->addSeparator();
            recentMenu->addAction(deleteRecentAction);
        }
    }
    // Read after the rebuild; always false in a player, which has no recent menu.
    const bool hasRecent = recentMenu && !recentMenu->isEmpty();
    if (withDocument()) {
        newAction->setEnabled(true);
        const bool choosing = document->isChooseTool();
        // Open is refused only while the choose tool is active on an untitled document;
        // updateShortcutStates applies the same rule for the shortcut.
        const bool openOk = !(choosing && document->isUntitled());
        openAction->setEnabled(openOk);
        if (recentMenu) recentMenu->setEnabled(openOk && hasRecent);
        deleteRecentAction->setEnabled(recentMenu && openOk && hasRecent);
        for (QAction *action : {closeAction, saveAction, saveAsAction, publishAction, publishCollectionAction})
            action->setEnabled(true);
        // Revert needs a file on disk, so it is off for an untitled document and while the choose
        // tool is active.
        revertAction->setEnabled(!choosing && !document->isUntitled());
        // While the score tool is active, SCORM export, settings, properties and print are all
        // disabled.
        const bool scoring = document->isScoreTool();
        for (QAction *action : {scormAction, settingsAction, propertiesAction, printAction})
            action->setEnabled(!scoring);
    } else {
        // Without a document only New, Open and the recent list can be used.
        newAction->setEnabled(true);
        openAction->setEnabled(true);
        if (recentMenu) recentMenu->setEnabled(hasRecent);
        deleteRecentAction->setEnabled(hasRecent);
        for (QAction *action : {closeAction, saveAction, saveAsAction, publishAction, publishCollectionAction,
                                revertAction, scormAction, settingsAction, propertiesAction, printAction})
            action->setEnabled(false);
    }
}

void MenuHandler::aboutToShowEditMenu() { updateActions(); }

// Sets the Edit entries from one of two sources: the focused in-place text editor, or else the
// page selection and the core clipboard. Called when the menu opens and after each edit command.
void MenuHandler::updateActions() {
    // Made visible before its state is worked out, since the last line hides it whenever it ends
    // up disabled.
    pasteDynamicAction->setVisible(true);
    if (!withDocument()) {
        for (QAction *action : {undoAction, redoAction, cutAction, copyAction, pasteAction, pasteDynamicAction,
                                deleteAction, selectAllAction})
            action->setEnabled(false);
    } else {
        undoAction->setEnabled(canUndo());
        redoAction->setEnabled(canRedo());
        selectAllAction->setVisible(true);
        auto *editor = qobject_cast<FigureTextEdit *>(window->textEditor());
        // The editor decides only while it has focus; an open editor without focus leaves the
        // commands on the page selection.
        if (editor && editor->hasFocus()) {
            const bool selected = editor->textCursor().hasSelection();
            cutAction->setEnabled(selected);
            copyAction->setEnabled(selected);
            deleteAction->setEnabled(selected);
            pasteAction->setEnabled(editor->canPaste());
            pasteDynamicAction->setEnabled(false);
            // Select All in text is offered only when the text is not empty.
            selectAllAction->setEnabled(!editor->document()->isEmpty());
        } else {
            CoreDocument *core = document->coreDocument();
            const bool pointer = document->isPointerTool();
            // The core returns 1 for empty; any other result counts as a selection, and likewise
            // for the clipboard below.
            const bool selected = is_selection_empty(core) != 1;
            const bool clip = is_clipboard_empty(get_core_application()) != 1;
            // On the page, cut, copy and delete need the pointer tool and a selection; paste needs
            // the pointer tool and a filled clipboard, and dynamic paste also needs
            // Document::canPasteDynamic.
            cutAction->setEnabled(pointer && selected);
            copyAction->setEnabled(pointer && selected);
            deleteAction->setEnabled(pointer && selected);
            pasteAction->setEnabled(pointer && clip);
            pasteDynamicAction->setEnabled(pointer && clip && document->canPasteDynamic());
            selectAllAction->setEnabled(pointer);
        }
    }
    // Dynamic paste is hidden whenever it is disabled, so the menu shows it only when it can be
    // used.
    pasteDynamicAction->setVisible(pasteDynamicAction->isEnabled());
}

// A menu sets its entries' states when it opens, and a shortcut obeys the
// state its entry was left in: the window calls this as a key comes, or a
// shortcut would act on what the page was when its menu last opened
// (Ctrl+Left dead once the arrangement menu had been looked at with nothing
// selected, Ctrl+Home turning a view locked since).
void MenuHandler::updateShortcutStates(int key) {
    // Without a document no state is touched. A key of 0 skips the arrangement entries, whose dry
    // runs are the costly part.
    if (!withDocument()) return;
    if (alignmentMenu && key != 0) updateArrangementStates(key);
    // The same rule as the page menu and the viewFromTop slot: either lock blocks the top view.
    viewFromTopAction->setEnabled(!document->isElevationLocked() && !document->isAzimuthLocked());
    openAction->setEnabled(!(document->isChooseTool() && document->isUntitled()));
}

void MenuHandler::aboutToShowPageMenu() {
    if (!withDocument()) {
        // Without a document every page toggle is disabled and unchecked, and New action is shown
        // but disabled while the other three action entries are hidden, so the menu keeps a single
        // placeholder.
        for (QAction *action : {lockElevationAction, lockAzimuthAction, backgroundAction, viewFromTopAction,
                                resetTimersAction, appearanceAction, stylePaletteAction}) {
            action->setEnabled(false);
            action->setChecked(false);
        }
        newPageActionAction->setVisible(true);
        newPageActionAction->setEnabled(false);
        for (QAction *action : {editPageActionAction, executePageActionAction, removePageActionAction})
            action->setVisible(false);
        return;
    }
    CoreDocument *core = document->coreDocument();
    const bool elevationLocked = document->isElevationLocked();
    const bool azimuthLocked = document->isAzimuthLocked();
    lockElevationAction->setEnabled(true);
    lockElevationAction->setChecked(elevationLocked);
    lockAzimuthAction->setEnabled(true);
    lockAzimuthAction->setChecked(azimuthLocked);
    backgroundAction->setEnabled(!document->isChooseTool());
    // Check marks follow the core state, which reports 1 for true.
    backgroundAction->setChecked(page_has_background(core) == 1);
    viewFromTopAction->setEnabled(!elevationLocked && !azimuthLocked);
    // Reset Timers is offered only when the document's figure has drawable timers.
    resetTimersAction->setEnabled(figure_has_drawable_timers(get_document_figure(core)) == 1);
    // Page appearance cannot be opened while the background is being edited.
    appearanceAction->setEnabled(is_background_editing(core) != 1);
    const bool palette = get_page_style_palette(core) == 1;
    stylePaletteAction->setEnabled(true);
    stylePaletteAction->setChecked(palette);
    // Exactly one set is shown: New when the page has no action, otherwise Edit, Execute and
    // Remove.
    const bool hasAction = has_page_action(core) == 1;
    newPageActionAction->setVisible(!hasAction);
    newPageActionAction->setEnabled(!hasAction);
    for (QAction *action : {editPageActionAction, executePageActionAction, removePageActionAction}) {
        action->setVisible(hasAction);
        action->setEnabled(hasAction);
    }
}

void MenuHandler::aboutToShowToolMenu() {
    // Both tools need a window: the player is parented to it and the text view belongs to it.
    viewInPlayerAction->setEnabled(window != nullptr);
    if (textViewAction) {
        textViewAction->setEnabled(window != nullptr);
        textViewAction->setChecked(window && window->hasTextView());
    }
}

// 0 means no key, so every arrangement entry is dry-run.
void MenuHandler::aboutToShowArrangementMenu() { updateArrangementStates(0); }

namespace {

// Whether one of the action's shortcuts ends in the key with the same Ctrl,
// Alt and Meta: Shift is left out, as a layout may add it to a key ("+") that
// its shortcut names bare.
bool shortcutUsesKey(const QAction *action, int key) {
    // The modifiers that must match exactly; Shift is left out of the comparison.
    const int held = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    for (const QKeySequence &shortcut : action->shortcuts()) {
        // An empty sequence has no last key to compare.
        if (shortcut.count() == 0) continue;
        // Only the last key of a multi-key sequence is compared. For example Ctrl+Shift+Plus,
        // typed on a layout that needs Shift for the plus sign, matches the Ctrl+Plus of Send to
        // front: the key codes match, Ctrl matches and Shift is ignored.
        const int last = shortcut[shortcut.count() - 1];
        if ((last & ~Qt::KeyboardModifierMask) == (key & ~Qt::KeyboardModifierMask) && (last & held) == (key & held))
            return true;
    }
    return false;
}

}  // namespace

// Each entry's state is a dry run of its command over the whole selection:
// given a key, only the entries whose shortcut uses that key are run (a key
// comes far more often than a menu opens); given none, all of them.
void MenuHandler::updateArrangementStates(int key) {
    // In a player all four are null, so the loops and checks below touch only the menus that
    // exist.
    QMenu *menus[] = {alignmentMenu, centeringMenu, distributionMenu, sendToMenu};
    // Without a document each submenu is greyed while its entries keep whatever state they had.
    if (!document) {
        for (QMenu *menu : menus)
            if (menu) menu->setEnabled(false);
        return;
    }
    CoreDocument *core = document->coreDocument();
    // code goes to can_align_selection, or with reorder to can_reorder_selection, where 1 is front
    // and 2 is back.
    struct Row {
        QAction *action;
        int code;
        bool reorder;
    };
    const Row rows[] = {
        {alignTopAction, ALIGN_TOP_CODE, false},
        {alignBottomAction, ALIGN_BOTTOM_CODE, false},
        {alignLeftAction, ALIGN_LEFT_CODE, false},
        {alignRightAction, ALIGN_RIGHT_CODE, false},
        {centerHorizontallyAction, CENTER_HORIZONTALLY_CODE, false},
        {centerVerticallyAction, CENTER_VERTICALLY_CODE, false},
        {distributeHorizontallyAction, DISTRIBUTE_HORIZONTALLY_CODE, false},
        {distributeVerticallyAction, DISTRIBUTE_VERTICALLY_CODE, false},
        {sendToFrontAction, 1, true},
        {sendToBackAction, 2, true},
    };
    for (const Row &row : rows) {
        // With a key, rows whose shortcut does not use it keep their last state. Ctrl+E refreshes
        // both centering entries, since Ctrl+Shift+E differs from it only by the ignored Shift.
        if (key != 0 && !shortcutUsesKey(row.action, key)) continue;
        // An entry is enabled only when the dry run returns exactly 1.
        row.action->setEnabled((row.reorder ? can_reorder_selection(core, row.code)
                                            : can_align_selection(core, row.code)) == 1);
    }
    // A submenu stays enabled while any entry is, including entries this pass skipped, which keep
    // their earlier state.
    if (alignmentMenu)
        alignmentMenu->setEnabled(anyEnabled({alignTopAction, alignBottomAction, alignLeftAction, alignRightAction}));
    if (centeringMenu) centeringMenu->setEnabled(anyEnabled({centerHorizontallyAction, centerVerticallyAction}));
    if (distributionMenu)
        distributionMenu->setEnabled(anyEnabled({distributeHorizontallyAction, distributeVerticallyAction}));
    if (sendToMenu) sendToMenu->setEnabled(anyEnabled({sendToFrontAction, sendToBackAction}));
}

// ---------------------------------------------------------------------------
// File commands.

void MenuHandler::openFile() {
    // The application opens the file dialog with this window as its parent.
    if (Application *application = Application::instance()) application->openFileDialog(window);
}

void MenuHandler::openFileRecent() {
    // The sender is the recent entry that was clicked; any other sender, or no application, ends
    // here.
    auto *entry = qobject_cast<QAction *>(sender());
    Application *application = Application::instance();
    if (!entry || !application) return;
    const QString path = entry->data().toString();
    // An entry whose data holds no path opens nothing.
    if (!path.isEmpty()) application->openFile(path, RECENT_OPEN_OPTIONS, window);
}

void MenuHandler::deleteRecentFilesList() {
    if (Application *application = Application::instance()) application->clearRecentFiles();
}

void MenuHandler::saveFile() {
    if (document) document->saveFile();
}

void MenuHandler::saveasFile() {
    if (document) document->saveasFile();
}

void MenuHandler::printFile() {
    if (document) document->print();
}

void MenuHandler::revertFile() {
    if (document) document->revertFile(REVERT_OPTIONS);
}

void MenuHandler::selfPublishFile() {
    // Publishing from the File menu always targets the product id defined at the top of this file.
    if (document) document->publishFile(QLatin1String(OWN_PRODUCT_ID));
}

// For an action whose data carries a product id: a sender that is not an action, or empty data,
// publishes nothing.
void MenuHandler::publishFile() {
    auto *entry = qobject_cast<QAction *>(sender());
    if (!document || !entry) return;
    const QString product = entry->data().toString();
    if (!product.isEmpty()) document->publishFile(product);
}

// ---------------------------------------------------------------------------
// Dialogs.

// The properties dialog hides while the score object is picked on the page,
// which would end an exec(): it is shown window-modal and deletes itself when
// it closes, its accepted() still connected after a pick.
DocumentPropertiesDialog *MenuHandler::openPropertiesDialog() {
    // Parented to the window and returned, so exportToScorm can hang the export on its accepted()
    // signal.
    auto *dialog = new DocumentPropertiesDialog(document, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

void MenuHandler::docproperties() {
    if (!withDocument()) return;
    openPropertiesDialog();
}

void MenuHandler::exportToScorm() {
    if (!withDocument()) return;
    DocumentPropertiesDialog *dialog = openPropertiesDialog();
    // The export runs only if the dialog is accepted; the connection goes away when the dialog
    // deletes itself on closing.
    connect(dialog, &QDialog::accepted, document, &Document::exportScormFile);
}

void MenuHandler::docsettings() {
    if (!withDocument()) return;
    // Deletes itself when exec() returns.
    auto *dialog = new DocumentSettings(document, window);
    dialog->exec();
}

void MenuHandler::pageAppearance() {
    if (!withDocument()) return;
    // Opened without blocking and deleted when closed; nothing here waits for its result.
    auto *dialog = new PageAppearanceDialog(document, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// ---------------------------------------------------------------------------
// Edit commands.

static FigureTextEdit *focusedEditor(MainWindow *window) {
    // A text editor counts only while it has focus, matching the test in updateActions.
    auto *editor = window ? qobject_cast<FigureTextEdit *>(window->textEditor()) : nullptr;
    return editor && editor->hasFocus() ? editor : nullptr;
}

// processChanges runs before updateActions, so the refreshed entry states read the page as the
// core command left it.
void MenuHandler::afterCoreEdit() {
    document->processChanges();
    updateActions();
}

bool MenuHandler::canUndo() {
    if (!withDocument()) return false;
    // An empty text can always be undone, because undo on it ends the editing (see undo).
    if (FigureTextEdit *editor = focusedEditor(window))
        return editor->document()->isEmpty() || editor->document()->isUndoAvailable();
    return document->canUndo();
}

bool MenuHandler::canRedo() {
    if (!withDocument()) return false;
    if (FigureTextEdit *editor = focusedEditor(window)) return editor->document()->isRedoAvailable();
    return document->canRedo();
}

void MenuHandler::undo() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        // Undo on an empty text with nothing to take back ends the editing;
        // a text the user emptied comes back first.
        if (editor->document()->isEmpty() && !editor->document()->isUndoAvailable())
            commit_document_text_edit(document->coreDocument());
        else
            editor->document()->undo();
        return;
    }
    // The editor branches above skip updateActions; the page branch refreshes the entries because
    // undo changes the selection and history.
    document->undo();
    updateActions();
}

void MenuHandler::redo() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        editor->document()->redo();
        return;
    }
    document->redo();
    updateActions();
}

void MenuHandler::cut() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        editor->cut();
        return;
    }
    cut_selection(document->coreDocument());
    afterCoreEdit();
}

void MenuHandler::copy() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        editor->copy();
        return;
    }
    copy_selection(document->coreDocument());
    // Only updateActions runs, not processChanges, since copying fills the clipboard and Paste may
    // now become enabled.
    updateActions();
}

void MenuHandler::paste() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        editor->paste();
        return;
    }
    paste_clipboard(document->coreDocument());
    afterCoreEdit();
}

void MenuHandler::pasteDynamic() {
    // Dynamic paste has no text-editor form, so it does nothing while an editor has focus.
    if (!withDocument() || focusedEditor(window)) return;
    paste_clipboard_dynamic(document->coreDocument());
    afterCoreEdit();
}

void MenuHandler::deleteSelection() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        // The cursor copy works on the editor's own text document; with no selection nothing is
        // removed.
        QTextCursor cursor = editor->textCursor();
        cursor.removeSelectedText();
        return;
    }
    delete_selection(document->coreDocument());
    afterCoreEdit();
}

void MenuHandler::selectAll() {
    if (!withDocument()) return;
    if (FigureTextEdit *editor = focusedEditor(window)) {
        editor->selectAll();
        return;
    }
    // Selecting all goes through afterCoreEdit like the other page commands, so the entry states
    // follow the new selection.
    select_all(document->coreDocument());
    afterCoreEdit();
}

// ---------------------------------------------------------------------------
// Page commands.

void MenuHandler::lockElevation(bool checked) {
    // checked is the toggle's new state from triggered(bool).
    if (document) document->setElevationLocked(checked);
}

void MenuHandler::lockAzimuth(bool checked) {
    if (document) document->setAzimuthLocked(checked);
}

void MenuHandler::backgroundDisplay(bool checked) {
    if (!document) return;
    // The core takes 1 or 0 for on or off.
    set_page_background_layer(document->coreDocument(), checked ? 1 : 0);
    document->processChanges();
}

void MenuHandler::changeHasStylePaletteState(bool checked) {
    // processChanges runs only when the core reports the setting changed by returning 1.
    if (document && set_page_style_palette(document->coreDocument(), checked ? 1 : 0) == 1)
        document->processChanges();
}

void MenuHandler::resetTimers() {
    // Every timer of the document figure is set to 0; no processChanges follows here.
    if (document) set_figure_timers_value(get_document_figure(document->coreDocument()), 0);
}

void MenuHandler::executePageAction() {
    if (document) document->executeActionInPage();
}

void MenuHandler::resetOrientation(bool state) {
    if (window) window->setOrientationReset(state);
}

void MenuHandler::viewFromTop() {
    // A view the author locked is not turned, as the page menu says.
    if (!window || (document && (document->isElevationLocked() || document->isAzimuthLocked()))) return;
    window->viewFromTop();
}

// Opens a non-blocking page action dialog: a null script starts a new action, otherwise the script
// is parsed into the set being edited.
void MenuHandler::openPageActionDialog(const QString &script) {
    if (!withDocument()) return;
    ActionSet set = script.isNull() ? ActionSet(ACTION_PAGE) : ActionSet(ACTION_PAGE, script);
    // Part of the script that the editor cannot hold would be lost when the
    // edited action is written back: the author is told before editing.
    if (!set.unreadText().isEmpty())
        DocumentPrompts::ask(window, QMessageBox::Warning, QStringLiteral("action_text_unreadable"), QMessageBox::Ok,
                             QMessageBox::Ok);
    auto *dialog = new ActionDialog(document, 0, &set, true, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog stays open while pages are turned, moved or removed: it
    // edits the page it was opened for, known by its own layer.
    CoreDocument *core = document->coreDocument();
    // These values are read back by editedPageNumber both when pages change and when OK is
    // pressed.
    dialog->setProperty(PAGE_LAYER_PROPERTY, get_page_own_layer(core));
    dialog->setProperty(PAGE_NUMBER_PROPERTY, get_current_page_number(core));
    dialog->setProperty(PAGE_COUNT_PROPERTY, get_page_count(core));
    // A page removed meanwhile frees its own layer, which the next page added
    // is given: the dialog goes with its page at once, before OK could take
    // that new page for it.
    Document *edited = document;
    // The dialog is the connection's context, so the handler is dropped when the dialog is
    // deleted. It captures the document pointer as it was when the dialog opened.
    connect(document, &Document::documentPagesChanged, dialog, [dialog, edited] {
        // Each dialog is detached at most once.
        if (dialog->property(PAGE_GONE_PROPERTY).toBool()) return;
        // While the recorded page can still be found the dialog stays attached to it.
        if (editedPageNumber(edited->coreDocument(), dialog) != 0) return;
        dialog->setProperty(PAGE_GONE_PROPERTY, true);
        // One already closed (the document was replaced) is not closed again.
        if (dialog->isVisible()) dialog->reject();
    });
    // The result is applied only on accept, through onAcceptedPageAction.
    connect(dialog, &QDialog::accepted, this, &MenuHandler::onAcceptedPageAction);
    dialog->show();
}

// A null QString, not an empty one, is what selects the new-action path.
void MenuHandler::newPageAction() { openPageActionDialog(QString()); }

void MenuHandler::editPageAction() {
    if (document) openPageActionDialog(document->pageAction());
}

// Writes the edited action back to the page the dialog was opened for, wherever that page now
// sits.
void MenuHandler::onAcceptedPageAction() {
    auto *dialog = qobject_cast<ActionDialog *>(sender());
    if (!dialog || !document) return;
    // A page removed meanwhile takes its action with it; no other page gets it.
    const int page = editedPageNumber(document->coreDocument(), dialog);
    if (page == 0) return;
    const ActionSet set = dialog->actionSet();
    // A set without commands clears the page's action by writing a null string.
    document->setPageAction(page, set.hasCommands() ? set.toString() : QString());
}

void MenuHandler::deletePageAction() {
    // This setPageAction form takes no page number, unlike the one in onAcceptedPageAction.
    if (document) document->setPageAction(QString());
}

// ---------------------------------------------------------------------------
// Windows and modes.

void MenuHandler::viewInPlayer() {
    // Saves the document to XML in memory and opens that copy in a new window-modal player window,
    // leaving the document itself untouched.
    if (!withDocument()) return;
    document->takeTypedNumber();
    // A token gliding back from a refused drop opens where it comes to rest.
    finish_returning_tokens(document->coreDocument());
    int length = 0;
    char *text = nullptr;
    // On any result other than 1 no player is opened.
    if (save_document_xml(document->coreDocument(), &length, &text, 1, 0, 1) != 1) return;
    // The player is parented to this window and, shown window-modal, blocks it until the player
    // closes.
    auto *player = new MainWindow(VIEW_IN_PLAYER_FLAGS, QString(), window);
    // The document's sounds are stopped before its copy starts in the player.
    document->stopAllSounds();
    // The player's document loads from the in-memory XML buffer.
    player->document()->finishLoading(length, text, false);
    player->adjustWindowSize();
    // A new document's name names no file: the player's copy has none.
    if (!document->isUntitled()) player->document()->setFileName(document->fileName());
    player->setWindowModality(Qt::WindowModal);
    player->showInitialState();
    // The buffer is released only after the player's document has read it.
    core_free(text);
}

void MenuHandler::toggleTextView() {
    if (window) window->toggleTextView();
}

void MenuHandler::toggleEditButtonsMode(bool state) {
    if (document) document->setEditButtonsMode(state);
}

// Switches the window into or out of full screen and stores the new state under fullScreen in the
// settings.
void MenuHandler::toggleFullScreen() {
    if (!window) return;
    const bool entering = !window->isFullScreen();
    QSettings().setValue(QStringLiteral("fullScreen"), entering);
    // The triggering action's tool tip and icon change to describe what its next click will do.
    if (auto *source = qobject_cast<QAction *>(sender())) {
        source->setToolTip(entering ? tr("stop_full_screen") : tr("start_full_screen"));
        source->setIcon(QIcon(entering ? QStringLiteral(":/resources/bitmaps/fullscreen_off.png")
                                       : QStringLiteral(":/resources/bitmaps/fullscreen_on.png")));
    }
    // The page view is hidden while the window changes state and shown again after resizing.
    if (PageView *view = window->pageView()) view->hide();
    if (entering) {
        // Any minimum or maximum size from windowed mode is removed, so it cannot keep the window
        // from filling the screen.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    } else {
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    }
    // The size and the initial state are set again for the new mode before the view is shown.
    window->adjustWindowSize();
    window->showInitialState();
    if (PageView *view = window->pageView()) view->show();
}
