// The express tool bar and its title: the buttons each kind of window has,
// their states after loading and on every change, the reset-view button
// during a camera animation, lock and animation, and the title's eliding.
// Also a pupil's pages by mouse in the player and in the window F5 opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/application.h"
#include "app/application_services.h"
#include "app/application/ui_test_support.h"
#include "app/document.h"
#include "app/express_toolbar.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "app/pages_browser.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/model/figure.h"
#include "core/document/undo_history.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"

using namespace ui_test;

namespace {
const int CREATOR = 0x00;
const int PLAYER = 0x4F;
const int VIEW_IN_PLAYER = 0x1F9;

QStringList visibleButtons(ExpressToolbar *bar) {
    QStringList names;
    for (QAction *action : bar->actions())
        if (action->isVisible() && !action->isSeparator() && !action->objectName().isEmpty())
            names << action->objectName();
    return names;
}

QAction *button(ExpressToolbar *bar, const char *name) {
    for (QAction *action : bar->actions())
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

QString writeDocument(const QTemporaryDir &folder, const char *name, int pages, bool undoInPlayer) {
    Document document(0, nullptr);
    while (get_page_count(document.coreDocument()) < pages) document.insertPage();
    while (get_page_count(document.coreDocument()) > pages) document.removePage();
    set_document_undo_enabled(document.coreDocument(), undoInPlayer ? 1 : 0);
    set_document_pages_browser(document.coreDocument(), 1);
    const QString path = folder.filePath(QLatin1String(name));
    EXPECT_TRUE(document.writeFile(&path, nullptr));
    return path;
}

int objectCount(MainWindow *window) {
    return get_document_figure(window->document()->coreDocument())->objects->count;
}
}  // namespace

TEST(ExpressToolbar, ButtonsOfEachKindOfWindow) {
    struct Row {
        int flags;
        QStringList buttons;
        bool closeOnF5;
    };
    const Row rows[] = {
        {CREATOR,
         {"file_new_menu", "file_open_title", "file_save_menu", "edit_undo_menu", "edit_redo_menu", "reset_view", "lock",
          "animate", "tools_menu_view_in_player"},
         false},
        {PLAYER, {"file_open_title", "reset_view", "full_screen", "help_about_menu", "file_close_menu"}, true},
        {VIEW_IN_PLAYER, {"reset_view", "full_screen", "file_close_menu"}, true},
        {0x01, {"file_new_menu", "file_open_title", "file_save_menu", "reset_view", "full_screen", "help_about_menu",
                "file_close_menu"}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        MainWindow window(row.flags, QString());
        ExpressToolbar *bar = window.expressToolbar();
        // An empty player document holds no page and so no view to reset.
        if (window.document()->areAllPageViewsLocked()) window.document()->insertPage();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isMovable());
        EXPECT_EQ(bar->iconSize(), QSize(32, 32));
        EXPECT_EQ(visibleButtons(bar), row.buttons);
        EXPECT_EQ(bar->closeAction()->shortcut() == QKeySequence(Qt::Key_F5), row.closeOnF5);
        EXPECT_EQ(bar->resetViewAction()->shortcut(), QKeySequence(Qt::Key_Home));
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || action->objectName().isEmpty()) continue;
            const QString text = action->text().isEmpty() ? action->toolTip() : action->text();
            EXPECT_FALSE(text.isEmpty()) << action->objectName().toStdString();
            EXPECT_FALSE(text.contains(QLatin1Char('_'))) << "a key reached the user: " << text.toStdString();
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        }
    }
}

TEST(ExpressToolbar, UndoInThePlayerFollowsTheDocumentAndLockedViewsHideResetView) {
    QTemporaryDir folder;
    const QString without = writeDocument(folder, "without.rida", 1, false);
    const QString with = writeDocument(folder, "with.rida", 1, true);
    MainWindow player(PLAYER, QString());
    ExpressToolbar *bar = player.expressToolbar();
    ASSERT_TRUE(player.document()->loadFile(without, 0));
    EXPECT_FALSE(bar->undoAction()->isVisible());
    EXPECT_FALSE(bar->redoAction()->isVisible());
    ASSERT_TRUE(player.document()->loadFile(with, 0));
    EXPECT_TRUE(bar->undoAction()->isVisible());
    EXPECT_TRUE(bar->redoAction()->isVisible());
    ASSERT_TRUE(player.document()->loadFile(without, 0));
    EXPECT_TRUE(bar->resetViewAction()->isVisible());
    EXPECT_TRUE(bar->resetViewSeparator()->isVisible());
    // Every page view locked: reset view goes, and with undo and redo gone
    // too, the separator after it.
    Document *document = player.document();
    ASSERT_TRUE(document->setElevationLocked(true));
    ASSERT_TRUE(document->setAzimuthLocked(true));
    ASSERT_TRUE(document->areAllPageViewsLocked());
    Q_EMIT document->documentChanged();
    EXPECT_FALSE(bar->resetViewAction()->isVisible());
    EXPECT_FALSE(bar->resetViewSeparator()->isVisible());
    // In the creator undo and redo stay, and so does the separator.
    MainWindow creator(CREATOR, QString());
    ASSERT_TRUE(creator.document()->loadFile(without, 0));
    creator.document()->setElevationLocked(true);
    creator.document()->setAzimuthLocked(true);
    Q_EMIT creator.document()->documentChanged();
    EXPECT_TRUE(creator.expressToolbar()->undoAction()->isVisible());
    EXPECT_FALSE(creator.expressToolbar()->resetViewAction()->isVisible());
    EXPECT_TRUE(creator.expressToolbar()->resetViewSeparator()->isVisible());
}

TEST(ExpressToolbar, UndoRedoLockAnimateAndCloseStates) {
    QTemporaryDir folder;
    const QString first = writeDocument(folder, "first.rida", 1, true);
    const QString second = writeDocument(folder, "second.rida", 1, true);
    MainWindow window(CREATOR, QString());
    ExpressToolbar *bar = window.expressToolbar();
    Document *document = window.document();
    EXPECT_FALSE(bar->undoAction()->isEnabled());
    document->setTool(QStringLiteral("point_tool"), true);
    document->mouseMove(0, 100, 100);
    document->mousePress(0, 100, 100);
    document->mouseRelease(0, 100, 100);
    EXPECT_TRUE(bar->undoAction()->isEnabled());
    EXPECT_FALSE(bar->redoAction()->isEnabled());
    bar->undoAction()->trigger();
    EXPECT_TRUE(bar->redoAction()->isEnabled());
    // Lock: the button's state, picture and tip follow the document.
    bar->lockAction()->trigger();
    EXPECT_TRUE(document->isLocked());
    EXPECT_TRUE(bar->lockAction()->data().toBool());
    EXPECT_EQ(bar->lockAction()->toolTip(), ExpressToolbar::tr("stop_locking"));
    bar->lockAction()->trigger();
    EXPECT_FALSE(document->isLocked());
    EXPECT_EQ(bar->lockAction()->toolTip(), ExpressToolbar::tr("start_locking"));
    bar->animateAction()->trigger();
    EXPECT_TRUE(document->isAnimated());
    EXPECT_TRUE(bar->animateAction()->data().toBool());
    EXPECT_EQ(bar->animateAction()->toolTip(), ExpressToolbar::tr("stop_animation"));
    bar->animateAction()->trigger();
    EXPECT_FALSE(document->isAnimated());
    EXPECT_EQ(bar->animateAction()->toolTip(), ExpressToolbar::tr("start_animation"));
    // Close shows in the creator only for a document opened from another one.
    ASSERT_TRUE(Application::instance()->createMainWindow(CREATOR, first));
    MainWindow *opened = Application::instance()->windows().last();
    ExpressToolbar *openedBar = opened->expressToolbar();
    EXPECT_FALSE(openedBar->closeAction()->isVisible());
    ASSERT_TRUE(opened->document()->loadFile(second, OPEN_PUSH_PARENT));
    EXPECT_TRUE(openedBar->closeAction()->isVisible());
    openedBar->closeAction()->trigger();
    EXPECT_EQ(opened->document()->fileName(), first);
    EXPECT_FALSE(openedBar->closeAction()->isVisible());
    opened->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Typing into a text already on the page is what the bar's Undo takes back
// first, and Redo brings it again: both buttons follow the text being edited
// as they follow the document, with the keyboard left in the text.
TEST(ExpressToolbar, UndoAndRedoFollowTheTextBeingEdited) {
    MainWindow window(CREATOR, QString());
    window.show();
    focus(&window);
    auto *view = qobject_cast<GraphicView *>(window.pageView());
    ASSERT_TRUE(view && QTest::qWaitForWindowExposed(view));
    FigureTextEdit *editor = view->textEditor();
    ExpressToolbar *bar = window.expressToolbar();
    Document *document = window.document();
    CoreDocument *core = document->coreDocument();
    document->setTool(QStringLiteral("text_tool"), true);
    clickPage(view, 200, 200);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("hello"));
    document->setPointerTool();
    ASSERT_FALSE(editor->isVisible());
    // A text as a file brings it: nothing to undo yet.
    reset_document_undo(core);
    document->processChanges();
    FigureObject *text = nullptr;
    for (FigureObject *object = get_document_figure(core)->objects->first; object; object = object->next)
        if (get_text_data(object)) text = object;
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(1, begin_text_edit(get_document_figure(core), text));
    document->processChanges();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_FALSE(bar->undoAction()->isEnabled());
    QTest::keyClicks(editor, QStringLiteral("world"));
    ASSERT_EQ(editor->document()->toPlainText(), QStringLiteral("helloworld"));
    EXPECT_TRUE(bar->undoAction()->isEnabled()) << "the typing can be undone";
    EXPECT_FALSE(bar->redoAction()->isEnabled());
    QTest::mouseClick(bar->widgetForAction(bar->undoAction()), Qt::LeftButton);
    EXPECT_EQ(editor->document()->toPlainText(), QStringLiteral("hello"));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_TRUE(bar->redoAction()->isEnabled()) << "the undone typing can be redone";
    QTest::mouseClick(bar->widgetForAction(bar->redoAction()), Qt::LeftButton);
    EXPECT_EQ(editor->document()->toPlainText(), QStringLiteral("helloworld"));
    EXPECT_FALSE(bar->redoAction()->isEnabled());
    document->setPointerTool();
    mark_document_saved(core);
}

TEST(ExpressToolbar, ResetViewIsCheckedWhileTheCameraTurnsBack) {
    MainWindow window(CREATOR, QString());
    window.show();
    focus(&window);
    ExpressToolbar *bar = window.expressToolbar();
    Document *document = window.document();
    EXPECT_FALSE(bar->resetViewAction()->isEnabled()) << "the view is as the page starts";
    ASSERT_TRUE(document->setElevation(40));
    Q_EMIT document->documentChanged();
    ASSERT_TRUE(document->isViewOrientationChanged());
    EXPECT_TRUE(bar->resetViewAction()->isEnabled());
    EXPECT_FALSE(bar->resetViewAction()->isChecked());
    bar->resetViewAction()->trigger();
    ASSERT_TRUE(document->isAnimating());
    Q_EMIT document->documentChanged();
    EXPECT_TRUE(bar->resetViewAction()->isChecked());
    EXPECT_TRUE(waitFor([&] { return !document->isAnimating(); }, 5000));
    Q_EMIT document->documentChanged();
    EXPECT_FALSE(bar->resetViewAction()->isChecked());
    EXPECT_FALSE(bar->resetViewAction()->isEnabled());
    EXPECT_FALSE(document->isViewOrientationChanged());
}

TEST(TitleWidget, ShortCentredLongElidedEmptyAndWholeCharacters) {
    TitleWidget title(nullptr, nullptr);
    title.resize(300, 30);
    title.setTitle(QStringLiteral("Triangles"));
    EXPECT_EQ(title.shownText(), QStringLiteral("Triangles"));
    EXPECT_EQ(title.textAlignment(), Qt::AlignCenter);
    const QString longTitle = QStringLiteral("A long lesson title ").repeated(20);
    title.setTitle(longTitle);
    const QString shown = title.shownText();
    ASSERT_TRUE(shown.endsWith(QLatin1String("...")));
    const QString start = shown.left(shown.size() - 3);
    EXPECT_TRUE(longTitle.startsWith(start));
    EXPECT_EQ(title.textAlignment(), Qt::AlignVCenter);
    const QFontMetrics metrics(title.font());
    EXPECT_LE(metrics.horizontalAdvance(shown), 300);
    // The longest start that fits: one more character would not.
    EXPECT_GT(metrics.horizontalAdvance(longTitle.left(start.size() + 1) + QLatin1String("...")), 300);
    // Wider again: the whole title when it fits. (A hidden widget gets its
    // resize event when shown: it is sent here.)
    title.resize(5000, 30);
    QResizeEvent wider(QSize(5000, 30), QSize(300, 30));
    QCoreApplication::sendEvent(&title, &wider);
    EXPECT_EQ(title.shownText(), longTitle);
    // Nothing fits in no room.
    title.resize(0, 30);
    title.setTitle(QStringLiteral("A"));
    EXPECT_TRUE(title.shownText().isEmpty());
    // Characters beyond the 16-bit range are never cut in half.
    QString wide;
    for (int i = 0; i < 200; ++i) wide += QString::fromUcs4(U"\U0001D538");
    title.resize(120, 30);
    title.setTitle(wide);
    const QString cut = title.shownText();
    ASSERT_TRUE(cut.endsWith(QLatin1String("...")));
    const QString kept = cut.left(cut.size() - 3);
    EXPECT_EQ(kept.size() % 2, 0);
    for (int i = 0; i < kept.size(); i += 2) {
        EXPECT_TRUE(kept.at(i).isHighSurrogate());
        EXPECT_TRUE(kept.at(i + 1).isLowSurrogate());
    }
    // A very long title (one layout, not one measurement per character).
    const QString huge = QString(100000, QLatin1Char('m'));
    title.resize(400, 30);
    title.setTitle(huge);
    EXPECT_TRUE(title.shownText().endsWith(QLatin1String("...")));
    EXPECT_LE(QFontMetrics(title.font()).horizontalAdvance(title.shownText()), 400);
}

TEST(TitleWidget, PlayerTitleFromThePropertiesOrTheNameWithTheReadOnlySuffix) {
    QTemporaryDir folder;
    const QString path = writeDocument(folder, "lesson.vuv", 1, true);
    const QString rida = writeDocument(folder, "lesson.rida", 1, true);
    MainWindow player(PLAYER, QString());
    TitleWidget *title = player.expressToolbar()->titleWidget();
    title->resize(600, 30);
    ASSERT_TRUE(player.document()->loadFile(path, 0));
    EXPECT_EQ(title->title(), QStringLiteral("lesson"));
    DocumentInfo info;
    info.title = QStringLiteral("Les triangles");
    ASSERT_TRUE(player.document()->setProperties(info));
    EXPECT_EQ(title->title(), QStringLiteral("Les triangles"));
    // The player never writes a .rida file.
    ASSERT_TRUE(player.document()->loadFile(rida, 0));
    EXPECT_EQ(title->title(), QStringLiteral("lesson (%1)").arg(TitleWidget::tr("read_only")));
    EXPECT_EQ(title->shownText(), title->title());
    // A click on the title returns to the pointer.
    player.document()->setTool(QStringLiteral("point_tool"), true);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(get_current_tool(player.document()->coreDocument(), nullptr), 1);
    // The creator's title is the window's, not the bar's.
    MainWindow creator(CREATOR, QString());
    ASSERT_TRUE(creator.document()->loadFile(path, 0));
    EXPECT_TRUE(creator.expressToolbar()->titleWidget()->title().isEmpty());
}

// A pupil turns pages by mouse in the player, and in the window F5 opens from
// the creator; that window is left by its close button or by F5, and the
// creator then takes input again.
TEST(ExpressToolbar, PupilTurnsPagesAndLeavesTheViewInPlayerWindow) {
    QTemporaryDir folder;
    const QString path = writeDocument(folder, "pages.rida", 4, true);
    MainWindow player(PLAYER, QString());
    ASSERT_TRUE(player.document()->loadFile(path, 0));
    player.show();
    focus(&player);
    QTest::mouseClick(player.pagesBrowser()->rightButton(), Qt::LeftButton);
    QTest::mouseClick(player.pagesBrowser()->rightButton(), Qt::LeftButton);
    EXPECT_EQ(get_current_page_number(player.document()->coreDocument()), 3);
    saveWidget(player.expressToolbar(), QStringLiteral("express_player.png"), true);
    player.hide();

    ASSERT_TRUE(Application::instance()->createMainWindow(CREATOR, path));
    MainWindow *creator = Application::instance()->windows().last();
    // A failed step leaves neither the creator nor its view open for the
    // tests after, which count the windows.
    const QPointer<MainWindow> guarded(creator);
    const auto closeCreator = qScopeGuard([guarded] {
        if (!guarded || !Application::instance()->windows().contains(guarded.data())) return;
        const DocumentPrompts::AskFunction before = DocumentPrompts::ask;
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton) { return QMessageBox::Discard; };
        for (MainWindow *view : guarded->findChildren<MainWindow *>()) view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (guarded) guarded->close();
        DocumentPrompts::ask = before;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    focus(creator);
    saveWidget(creator->expressToolbar(), QStringLiteral("express_creator.png"), true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // View in player, by its button on the creator's bar.
        QAction *viewInPlayer = button(creator->expressToolbar(), "tools_menu_view_in_player");
        ASSERT_NE(viewInPlayer, nullptr);
        QTest::mouseClick(creator->expressToolbar()->widgetForAction(viewInPlayer), Qt::LeftButton);
        QList<MainWindow *> views = creator->findChildren<MainWindow *>();
        ASSERT_EQ(views.size(), 1);
        MainWindow *view = views.first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 10000));
        focus(view);
        PagesBrowser *browser = view->pagesBrowser();
        ASSERT_FALSE(browser->isHidden());
        QTest::mouseClick(browser->rightButton(), Qt::LeftButton);
        EXPECT_EQ(get_current_page_number(view->document()->coreDocument()), 2);
        QTest::mouseClick(browser->leftButton(), Qt::LeftButton);
        EXPECT_EQ(get_current_page_number(view->document()->coreDocument()), 1);
        if (round == 0) {
            saveWidget(view->expressToolbar(), QStringLiteral("express_view_in_player.png"), true);
            QTest::mouseClick(view->expressToolbar()->widgetForAction(view->expressToolbar()->closeAction()),
                              Qt::LeftButton);
        } else {
            // F5 reaches only the active window's shortcuts, and a late
            // activation event may have moved the activation since the view
            // was focused: the key would then miss the view's close action.
            // Activation events still queued are taken first, and the view
            // focused again when one of them moved the activation away.
            for (int tries = 0; tries < 5; ++tries) {
                focus(view);
                QCoreApplication::processEvents();
                if (view->isActiveWindow()) break;
            }
            ASSERT_TRUE(view->isActiveWindow());
            QTest::keyClick(view, Qt::Key_F5);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(waitFor([creator] { return creator->findChildren<MainWindow *>().isEmpty(); }));
        // The creator takes input again: a tool from its bar and a point on its page.
        focus(creator);
        const int before = objectCount(creator);
        clickItem(creator->toolsToolbar(), 1);
        clickPage(creator->pageView(), 200 + 40 * round, 200);
        EXPECT_EQ(objectCount(creator), before + 1);
    }
    creator->document()->setPointerTool();
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    const int windows = Application::instance()->windows().size();
    creator->close();
    EXPECT_EQ(Application::instance()->windows().size(), windows - 1);
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
