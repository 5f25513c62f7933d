// Scripts authored through the action dialog as a person does it: buttons
// placed in edit-buttons mode, commands chosen, objects picked on the page,
// the file saved and played; and the other ways the page view and the page
// menu open the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QPushButton>

#include <functional>
#include <map>

#include "app/application/action_fixture.h"
#include "app/menu_handler.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/model/figure_settings.h"
#include "core/model/object_state.h"
#include "panels/action_dialog.h"
#include "panels/action_editors.h"
#include "panels/action_model.h"
#include "panels/action_view.h"
#include "panels/page_appearance_dialog.h"
#include "ui_base/document_prompts.h"
#include "support/stress_runs.h"

using namespace action_fixture;

namespace {

ActionDialog *openDialog() {
    ActionDialog *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<ActionDialog *>(top);
        if (dialog && dialog->isVisible()) found = dialog;
    }
    if (found) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(found));
    }
    return found;
}

template <class T> T *editorAt(ActionDialog *dialog, int row, int column) {
    return qobject_cast<T *>(dialog->view()->cellEditor(row, column));
}

void activateItem(QComboBox *combo, int index) {
    combo->setCurrentIndex(index > 0 ? index - 1 : 1);
    QTest::keyClick(combo, index > 0 ? Qt::Key_Down : Qt::Key_Up);
}

void pressOk(ActionDialog *dialog) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void pressCancel(ActionDialog *dialog) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Picks the object at a page point with the editor's choose button and OK.
void pickWith(ObjectListEditor *editor, Window &w, double x, double y) {
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(w.document()->isChooseTool());
    if (QWidget *dialog = editor->window()) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    QTest::qWait(30);
    focus(w.window);
    QTest::qWait(30);
    clickPage(w.view(), x, y);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_FALSE(w.document()->isChooseTool());
}

// The script of an object, found by its runtime id.
QString scriptOf(Document *document, int id) {
    return list_objects_by_id(document->coreDocument(), 1, &id) == 1 ? document->listedObjectAction(0)
                                                                     : QStringLiteral("<nothing>");
}

// The colour the page view shows at a page point.
QColor shownAt(GraphicView *view, double x, double y) {
    view->updateGL();
    const QImage frame = view->grabFrameBuffer();
    return frame.pixelColor(widgetPoint(view, x, y));
}

bool isRed(const QColor &colour) { return colour.red() > 150 && colour.green() < 120 && colour.blue() < 120; }

}  // namespace

TEST(ActionEndToEnd, ButtonsAuthoredSavedAndPlayed) {
    Window w("one_point.rida");
    Document *document = w.document();
    ASSERT_EQ(objectsOf(document).size(), 1u);
    FigureObject *point = objectsOf(document)[0];

    // A generic push button: its script is written in the dialog.
    document->setEditButtonsMode(true);
    document->setTool(QStringLiteral("generic_push_action"), false);
    clickPage(w.view(), 420, 300);
    ActionDialog *push = openDialog();
    ASSERT_NE(push, nullptr) << "placing a generic button opens its dialog";
    auto *chooser = editorAt<CommandEditor>(push, 0, 1);
    ASSERT_NE(chooser, nullptr);
    activateItem(chooser->comboBox(), chooser->comboBox()->findData(QStringLiteral("hide_objects")));
    auto *hide = editorAt<HideShowEditor>(push, 0, 2);
    ASSERT_NE(hide, nullptr);
    pickWith(hide, w, 200, 150);
    saveScreenshot(push, QStringLiteral("action-dialog-push.png"));
    const int pushId = push->objectId();
    EXPECT_GT(pushId, 0) << "the new button is known by its id";
    pressOk(push);
    const QString id = QLatin1Char('$') + QString::number(point->id);
    EXPECT_EQ(scriptOf(document, pushId), QStringLiteral("onClick(hide_objects(%1,0));").arg(id));

    // A hide/show toggle button: commands fixed, the object picked once.
    document->setTool(QStringLiteral("hideshow_action"), false);
    clickPage(w.view(), 420, 400);
    ActionDialog *toggle = openDialog();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->view()->tableView()->isColumnHidden(0)) << "the commands are fixed";
    EXPECT_EQ(editorAt<HideShowEditor>(toggle, 0, 6), nullptr) << "onUp follows onDown";
    pickWith(editorAt<HideShowEditor>(toggle, 0, 2), w, 200, 150);
    saveScreenshot(toggle, QStringLiteral("action-dialog-toggle.png"));
    const int toggleId = toggle->objectId();
    pressOk(toggle);
    EXPECT_EQ(scriptOf(document, toggleId),
              QStringLiteral("onDown(hide_objects(%1,0));onUp(show_objects(%1,0));").arg(id));
    document->setPointerTool();
    document->setEditButtonsMode(false);

    // Ctrl+S, then the file in a player window.
    QTest::qWait(50);
    focus(w.window);
    QTest::keyClick(w.window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(0, is_document_modified(document->coreDocument())) << "Ctrl+S saved";
    ASSERT_TRUE(Application::instance()->createMainWindow(0x01, w.path));
    MainWindow *player = Application::instance()->windows().last();
    ASSERT_NE(player, w.window);
    ASSERT_TRUE(player->document()->isPlayerMode());
    focus(player);
    GraphicView *view = player->pageView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    Figure *figure = get_document_figure(player->document()->coreDocument());
    FigureObject *played = objectsOf(player->document())[0];
    EXPECT_EQ(is_object_hidden(figure, played), 0);
    EXPECT_TRUE(isRed(shownAt(view, 200, 150))) << "the point is drawn";
    saveScreenshot(player, QStringLiteral("action-player-before.png"));

    clickPage(view, 420, 400);
    EXPECT_EQ(is_object_hidden(figure, played), 1) << "the toggle goes down: hide";
    EXPECT_FALSE(isRed(shownAt(view, 200, 150))) << "the sheet shows where the point was";
    clickPage(view, 420, 400);
    EXPECT_EQ(is_object_hidden(figure, played), 0) << "the toggle comes up: show";
    EXPECT_TRUE(isRed(shownAt(view, 200, 150)));
    clickPage(view, 420, 300);
    EXPECT_EQ(is_object_hidden(figure, played), 1) << "the push button hides it";
    EXPECT_FALSE(isRed(shownAt(view, 200, 150)));
    saveScreenshot(player, QStringLiteral("action-player-after.png"));
    mark_document_saved(player->document()->coreDocument());
    EXPECT_TRUE(player->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ActionEndToEnd, DoubleClickInEditButtonsModeEditsTheScript) {
    Window w("one_point.rida");
    Document *document = w.document();
    document->setEditButtonsMode(true);
    document->setTool(QStringLiteral("next_page_action"), false);
    clickPage(w.view(), 420, 300);
    EXPECT_EQ(openDialog(), nullptr) << "a tool of mode 0 asks nothing";
    document->setTool(QStringLiteral("pointer_tool"), true);
    ASSERT_TRUE(document->isEditButtonsMode());
    doubleClick(w.view(), 420, 300);
    ActionDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *page = editorAt<GotoPageEditor>(dialog, 0, 2);
    ASSERT_NE(page, nullptr);
    activateItem(page->comboBox(), 4);   // page 2
    const int id = dialog->objectId();
    pressOk(dialog);
    EXPECT_EQ(scriptOf(document, id), QStringLiteral("onClick(goto_page(2));"));
}

// The author's double click on a text button opens its script and does not
// run it: the button's press would turn the page (and the second click would
// then miss the button) or hide what the author is working on.
TEST(ActionEndToEnd, DoubleClickOnATextButtonInEditButtonsModeRunsNothing) {
    Window w("text_zones.rida");
    Document *document = w.document();
    CoreDocument *core = document->coreDocument();
    Figure *figure = get_document_figure(core);
    FigureObject *button = nullptr;
    for (FigureObject *object : objectsOf(document))
        if (object->kind == 67) button = object;
    ASSERT_NE(button, nullptr);
    // The middle of the button's box (lower-left corner -6, -4; 2 by 1 cm).
    int ox = 0, oy = 0;
    double zoom = 1, ppx = 1, ppy = 1;
    get_figure_origin(&ox, figure, &oy);
    get_figure_scale(figure, &zoom);
    get_figure_pixels_per_cm(figure, &ppx, &ppy);
    const double x = ox - 5 * zoom * ppx, y = oy + 3.5 * zoom * ppy;
    ASSERT_GT(document->listObjectsAt(int(x), int(y)), 0);
    ASSERT_TRUE(document->setListedObjectAction(0, ActionSet(document->listedObjectActionType(0), QStringLiteral("onClick(goto_page(2));"))));
    document->processChanges();
    ASSERT_EQ(get_current_page_number(core), 1);
    document->setEditButtonsMode(true);

    doubleClick(w.view(), x, y);
    EXPECT_EQ(get_current_page_number(core), 1) << "the button's script did not run";
    ActionDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr) << "the double click opens the button's script";
    EXPECT_EQ(dialog->objectId(), button->id);
    pressCancel(dialog);
    EXPECT_EQ(get_current_page_number(core), 1);
}

TEST(ActionEndToEnd, CancelAfterPlacingRemovesTheButtonOnlyThen) {
    Window w("one_point.rida");
    Document *document = w.document();
    document->setEditButtonsMode(true);
    document->setTool(QStringLiteral("goto_page_action"), false);
    clickPage(w.view(), 420, 300);
    ActionDialog *placed = openDialog();
    ASSERT_NE(placed, nullptr) << "a tool of mode 1 opens the dialog";
    EXPECT_EQ(objectsOf(document).size(), 2u);
    pressCancel(placed);
    EXPECT_EQ(objectsOf(document).size(), 1u) << "cancelling removes the new button";

    // A page script: Cancel from the page menu changes nothing.
    document->setPointerTool();
    document->setEditButtonsMode(false);
    ASSERT_TRUE(document->setPageAction(QStringLiteral("onEnter(hide_objects($1));")));
    const int objects = int(objectsOf(document).size());
    w.window->menuHandler()->editPageAction();
    ActionDialog *page = openDialog();
    ASSERT_NE(page, nullptr);
    pressCancel(page);
    EXPECT_EQ(document->pageAction(), QStringLiteral("onEnter(hide_objects($1));"));
    EXPECT_EQ(int(objectsOf(document).size()), objects);
}

// A new button taken back with Cancel leaves the history as it was: an undo
// would otherwise bring the cancelled button back.
TEST(ActionEndToEnd, CancelledNewButtonLeavesNoUndoStep) {
    Window w("one_point.rida");
    Document *document = w.document();
    CoreDocument *core = document->coreDocument();
    ASSERT_EQ(0, can_undo(core));
    document->setEditButtonsMode(true);
    document->setTool(QStringLiteral("goto_page_action"), false);
    clickPage(w.view(), 420, 300);
    ActionDialog *placed = openDialog();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(1, can_undo(core));
    pressCancel(placed);
    EXPECT_EQ(objectsOf(document).size(), 1u);
    EXPECT_EQ(0, can_undo(core));
    EXPECT_EQ(0, is_document_modified(core));
}

// A new button taken back with Cancel leaves Redo as it was: what an undo
// took back before the button was placed can still be redone. OK keeps the
// button, a new step after which there is nothing to redo.
TEST(ActionEndToEnd, CancelledNewButtonLeavesRedoAsItWas) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "OK" : "Cancel");
        Window w("one_point.rida");
        Document *document = w.document();
        CoreDocument *core = document->coreDocument();
        // A point made and undone: Redo makes it again.
        begin_undo_point(core, 0);
        ASSERT_TRUE(create_free_point(get_document_figure(core)->objects, 2, 2));
        commit_undo_point(core);
        ASSERT_TRUE(document->undo());
        ASSERT_TRUE(document->canRedo());
        document->setEditButtonsMode(true);
        document->setTool(QStringLiteral("goto_page_action"), false);
        clickPage(w.view(), 420, 300);
        ActionDialog *placed = openDialog();
        ASSERT_NE(placed, nullptr);
        EXPECT_FALSE(document->canRedo()) << "the new button is a new step";
        if (keep)
            pressOk(placed);
        else
            pressCancel(placed);
        EXPECT_EQ(objectsOf(document).size() == 1u, !keep);
        EXPECT_EQ(document->canRedo(), !keep);
        if (!keep) {
            ASSERT_TRUE(document->redo());
            EXPECT_EQ(objectsOf(document).size(), 2u) << "the point made again";
        }
    }
}

TEST(ActionEndToEnd, AcceptedPageScriptRunsWhenItsPageIsEntered) {
    Window w("one_point.rida");
    Document *document = w.document();
    FigureObject *point = objectsOf(document)[0];
    Figure *figure = get_document_figure(document->coreDocument());
    document->gotoPage(2);
    w.window->menuHandler()->newPageAction();
    ActionDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *chooser = editorAt<CommandEditor>(dialog, 0, 1);
    ASSERT_NE(chooser, nullptr);
    activateItem(chooser->comboBox(), chooser->comboBox()->findData(QStringLiteral("hide_objects")));
    // The point lies on page 1: the choice turns there and back.
    auto *hide = editorAt<HideShowEditor>(dialog, 0, 2);
    QTest::mouseClick(hide->chooseButton(), Qt::LeftButton);
    document->gotoPage(1);
    QTest::qWait(30);
    focus(w.window);
    QTest::qWait(30);
    clickPage(w.view(), 200, 150);
    QTest::mouseClick(hide->okButton(), Qt::LeftButton);
    EXPECT_EQ(get_current_page_number(document->coreDocument()), 2);
    pressOk(dialog);
    EXPECT_EQ(document->pageAction(),
              QStringLiteral("onEnter(hide_objects($%1,0));").arg(point->id));
    EXPECT_EQ(is_object_hidden(figure, point), 0);
    document->gotoPage(1);
    document->gotoPage(2);
    EXPECT_EQ(is_object_hidden(figure, point), 1) << "entering page 2 ran its script";
}

// The dialog's own choose button, used as a person does: Choose, one click on
// the object, the confirm button, OK. Nothing activates the page's window in
// between, so the first click on the page must be taken as it comes; the
// object shows as chosen while the choice runs and lands in the script. The
// dialog writes no trace meanwhile.
TEST(ActionEndToEnd, ObjectPickedWithTheDialogsChooseButtonAtTheFirstClick) {
    struct Case {
        const char *label;
        bool edited;   // the dialog of a placed button, or of the right-click "Edit the action"
    } cases[] = {{"a hide/show button just placed", false}, {"the action of a hide/show button, edited", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Window w("one_point.rida");
        Document *document = w.document();
        FigureObject *point = objectsOf(document)[0];
        document->setEditButtonsMode(true);
        document->setTool(QStringLiteral("hideshow_action"), false);
        clickPage(w.view(), 420, 400);
        ActionDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        int button = dialog->objectId();
        if (c.edited) {
            pressOk(dialog);
            document->setPointerTool();
            document->setEditButtonsMode(false);
            ASSERT_EQ(1, list_objects_by_id(document->coreDocument(), 1, &button));
            w.view()->onEditAction();
            dialog = openDialog();
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectId(), button);
        }

        static QStringList traces;
        traces.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtDebugMsg) traces << text;
            });
        auto *hide = editorAt<HideShowEditor>(dialog, 0, 2);
        ASSERT_NE(hide, nullptr);
        QTest::mouseClick(hide->chooseButton(), Qt::LeftButton);
        ASSERT_TRUE(document->isChooseTool());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.window, 10000)) << "the page's window takes the next click";
        const QPoint at = widgetPoint(w.view(), 200, 150);
        QTest::mouseMove(w.view(), at);
        QTest::mousePress(w.view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(w.view(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(point->flags & STATE_CHOSEN) << "the point shows as chosen";
        saveScreenshot(w.window, QStringLiteral("action-dialog-choosing-%1.png").arg(c.edited ? "edit" : "new"));
        QTest::mouseClick(hide->okButton(), Qt::LeftButton);
        EXPECT_FALSE(document->isChooseTool());
        pressOk(dialog);
        qInstallMessageHandler(previous);
        EXPECT_EQ(scriptOf(document, button),
                  QStringLiteral("onDown(hide_objects($%1,0));onUp(show_objects($%1,0));").arg(point->id));
        EXPECT_EQ(traces, QStringList()) << "no debug trace";
    }
}

// A script being typed in the page's action dialog is not dropped without a
// word when its window goes: it is written to the page first, so that the
// question about unsaved work covers it. The window is closed, quit from
// another window, or given another file; the question is answered Cancel.
TEST(ActionEndToEnd, AScriptBeingTypedIsKeptWhenItsWindowGoes) {
    QTemporaryDir folder;
    for (const WindowLeaving &way : waysAWindowGoes(folder)) {
        SCOPED_TRACE(way.name);
        Window w("one_point.rida");
        Document *document = w.document();
        w.window->menuHandler()->newPageAction();
        ActionDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        auto *chooser = editorAt<CommandEditor>(dialog, 0, 1);
        ASSERT_NE(chooser, nullptr);
        activateItem(chooser->comboBox(), chooser->comboBox()->findData(QStringLiteral("open_url")));
        auto *address = editorAt<StringEditor>(dialog, 0, 2);
        ASSERT_NE(address, nullptr);
        address->lineEdit()->setFocus();
        address->lineEdit()->end(false);
        QTest::keyClicks(address->lineEdit(), QStringLiteral("example.org"));
        EXPECT_EQ(leaveAnsweringCancel(way, w.window), QStringList{QStringLiteral("confirm_on_close")});
        ASSERT_TRUE(keptAfterLeaving(w)) << "Cancel keeps the window";
        EXPECT_NE(document->fileName(), QFileInfo(folder.filePath(QStringLiteral("other.rida"))).canonicalFilePath());
        EXPECT_EQ(document->pageAction(), QStringLiteral("onEnter(open_url(\"http://example.org\"));"));
        closeOtherWindows(w);
    }
}

// The same for the page's look changed in its appearance dialog, which stays
// open beside the window: written to the page before the window goes.
TEST(ActionEndToEnd, APageLookBeingChosenIsKeptWhenItsWindowGoes) {
    QTemporaryDir folder;
    const QColor chosen(200, 30, 40);
    for (const WindowLeaving &way : waysAWindowGoes(folder)) {
        SCOPED_TRACE(way.name);
        Window w("one_point.rida");
        Document *document = w.document();
        ASSERT_NE(document->pageSheetAppearance().color, chosen);
        w.window->menuHandler()->pageAppearance();
        PageAppearanceDialog *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *look = qobject_cast<PageAppearanceDialog *>(top))
                if (look->isVisible()) dialog = look;
        ASSERT_NE(dialog, nullptr);
        dialog->onFgColorChanged(chosen);
        EXPECT_EQ(leaveAnsweringCancel(way, w.window), QStringList{QStringLiteral("confirm_on_close")});
        ASSERT_TRUE(keptAfterLeaving(w)) << "Cancel keeps the window";
        EXPECT_EQ(document->pageSheetAppearance().color.rgb(), chosen.rgb());
        closeOtherWindows(w);
    }
}

// Seeded runs over the scripts of real buttons, opened as the page view's
// menu opens them: random table edits, the auto-up box, then OK or Cancel,
// with undo and redo between. OK stores exactly the script the dialog holds
// (an empty one for no command) in one undo step, or none when nothing
// changed; Cancel leaves every script as it was; undo and redo bring back
// each script and button kind as it was after each step.
TEST(ActionEndToEnd, SeededOkAndCancelStoreTheShownScriptInOneUndoStep) {
    Window w("one_point.rida");
    Document *document = w.document();
    CoreDocument *core = document->coreDocument();
    std::vector<int> ids;
    document->setEditButtonsMode(true);
    double y = 250;
    for (const char *tool : {"generic_push_action", "generic_toggle_action", "hideshow_action"}) {
        document->setTool(QLatin1String(tool), false);
        clickPage(w.view(), 420, y);
        y += 60;
        ActionDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << tool;
        ids.push_back(dialog->objectId());
        pressOk(dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    document->setPointerTool();
    document->setEditButtonsMode(false);
    // Each button's script and kind of script.
    auto scripts = [&] {
        std::map<int, QString> held;
        for (int id : ids) {
            int listed = id;
            held[id] = list_objects_by_id(core, 1, &listed) == 1
                           ? document->listedObjectAction(0) + QLatin1Char('#') +
                                 QString::number(document->listedObjectActionType(0))
                           : QStringLiteral("<gone>");
        }
        return held;
    };
    const char *const commands[] = {"hide_objects", "show_objects",    "pulse_objects", "unpulse_objects",
                                    "play_sound",   "stop_sound",      "goto_page",     "close_document",
                                    "animate_objects", "deanimate_objects", "open_url", "select_tool",
                                    "print_page",   "valuate_objects", "lock_objects",  "unlock_objects"};
    const char *const parameters[] = {"$3", "$5", "\"a,b\"", "500", "2", "\"x.wav\"", "", "next", "\"1,5\"",
                                      "\"\xC3\xA9)(\\\"\""};
    const int commandCount = sizeof commands / sizeof *commands;
    const int parameterCount = sizeof parameters / sizeof *parameters;
    // The scripts after each step, and where undo and redo stand among them.
    std::vector<std::map<int, QString>> history{scripts()};
    size_t at = 0;
    run_stress_seeds("ACTION_OK_CANCEL_STRESS", 8, 10, [&](uint64_t run, int steps, bool verbose) -> std::string {
        const uint64_t seed = 42930000 + run;
        StressRandom random(seed, 0x0C);
        for (int step = 0; step < steps; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": ";
            const int what = random.below(6);
            if (what == 0 && at > 0) {
                if (verbose) fprintf(stderr, "%sundo\n", where.c_str());
                if (undo_document(core) != 1) return where + "undo refused";
                document->processChanges();
                --at;
            } else if (what == 1 && at + 1 < history.size()) {
                if (verbose) fprintf(stderr, "%sredo\n", where.c_str());
                if (redo_document(core) != 1) return where + "redo refused";
                document->processChanges();
                ++at;
            } else {
                const int id = ids[random.below(int(ids.size()))];
                int listed = id;
                if (list_objects_by_id(core, 1, &listed) != 1) return where + "button gone";
                w.view()->onEditAction();
                ActionDialog *dialog = openDialog();
                if (!dialog) return where + "no dialog";
                ActionModel *model = dialog->view()->model();
                const ActionSet &set = dialog->view()->actionSet();
                const int events = set.events().size();
                for (int edits = random.below(5); edits > 0; --edits) {
                    const int e = random.below(events);
                    const int n = set.events()[e].commands.size();
                    const CommandType named(QLatin1String(commands[random.below(commandCount)]));
                    const int how = random.below(5);
                    if (how == 0 && n < model->rowCount()) {
                        model->setData(model->index(n, e * 4 + 1), QVariant::fromValue(named));
                    } else if (how == 1 && n > 0) {
                        model->setData(model->index(random.below(n), e * 4 + 1), QVariant::fromValue(named));
                    } else if (how == 2 && n > 0) {
                        model->setData(model->index(random.below(n), e * 4), QVariant::fromValue(CommandType()));
                    } else if (how == 3 && events == 2 && n > 0) {
                        const int r = random.below(n);
                        if (set.events()[0].commands.value(r).flags & 1)
                            model->setData(model->index(r, 3), QVariant::fromValue(CommandType()));
                    } else if (how == 4 && n > 0) {
                        const int r = random.below(n);
                        if (e == 1 && (set.events()[1].commands[r].flags & 2)) continue;
                        CommandType edited = set.events()[e].commands[r];
                        edited.params.clear();
                        for (int p = random.below(4); p > 0; --p)
                            edited.params << QString::fromUtf8(parameters[random.below(parameterCount)]);
                        model->setData(model->index(r, e * 4 + 2), QVariant::fromValue(edited));
                    }
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                if (events == 2 && random.below(4) == 0)
                    if (QCheckBox *autoUp = dialog->findChild<QCheckBox *>())
                        QTest::mouseClick(autoUp, Qt::LeftButton);
                ActionSet shown = dialog->actionSet();
                shown.syncLinkedParameters();
                const bool accept = random.below(3) != 0;
                if (verbose) fprintf(stderr, "%s%s on %d: %s\n", where.c_str(), accept ? "OK" : "Cancel", id,
                                     qPrintable(shown.toString()));
                const int stepsBefore = count_undo_steps(core);
                if (accept) pressOk(dialog);
                else pressCancel(dialog);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                std::map<int, QString> expected = history[at];
                if (accept)
                    expected[id] = (shown.hasCommands() ? shown.toString() : QString()) + QLatin1Char('#') +
                                   QString::number(shown.type());
                const std::map<int, QString> now = scripts();
                for (const auto &button : expected)
                    if (now.at(button.first) != button.second)
                        return where + (accept ? "OK" : "Cancel") + " left " +
                               now.at(button.first).toStdString() + " instead of " + button.second.toStdString();
                const bool changed = now != history[at];
                if (count_undo_steps(core) - stepsBefore != (changed ? 1 : 0))
                    return where + "undo steps added: " + std::to_string(count_undo_steps(core) - stepsBefore);
                if (changed) {
                    history.resize(at + 1);
                    history.push_back(now);
                    ++at;
                }
            }
            const std::map<int, QString> now = scripts();
            for (const auto &button : history[at])
                if (now.at(button.first) != button.second)
                    return where + "undo or redo left " + now.at(button.first).toStdString() + " instead of " +
                           button.second.toStdString();
        }
        return std::string();
    });
}

// Pages inserted, moved or removed while objects are chosen for a command
// (the dialog then lets the author use the page): the core moves every
// script's goto_page target with its page, and OK must not write the old
// number back over it, which sent the button to another page.
TEST(ActionEndToEnd, PageTargetsFollowTheirPagesWhileTheDialogIsOpen) {
    struct Case {
        const char *name;
        std::function<void(Document *)> change;
        int target;   // where goto_page(3) leads after the change
    };
    const Case cases[] = {
        {"a page inserted before it", [](Document *d) { d->insertPage(); }, 4},
        {"its page moved left",
         [](Document *d) {
             d->gotoPage(3);
             d->movePageLeft();
         },
         2},
        {"a page before it removed",
         [](Document *d) {
             d->gotoPage(2);
             d->removePage();
         },
         2},
        {"a page after it added",
         [](Document *d) {
             d->gotoPage(3);
             d->duplicatePage();
         },
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w("blank_pages.rida");
        Document *document = w.document();
        CoreDocument *core = document->coreDocument();
        ASSERT_EQ(get_page_count(core), 3);
        document->setEditButtonsMode(true);
        document->setTool(QStringLiteral("generic_push_action"), false);
        clickPage(w.view(), 420, 300);
        ActionDialog *placed = openDialog();
        ASSERT_NE(placed, nullptr);
        const int id = placed->objectId();
        pressOk(placed);
        document->setPointerTool();
        document->setEditButtonsMode(false);
        int listed = id;
        ASSERT_EQ(list_objects_by_id(core, 1, &listed), 1);
        ASSERT_TRUE(document->setListedObjectAction(
            0, ActionSet(ACTION_PUSH, QStringLiteral("onClick(goto_page(3);hide_objects());"))));

        listed = id;
        ASSERT_EQ(list_objects_by_id(core, 1, &listed), 1);
        w.view()->onEditAction();
        ActionDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        auto *hide = editorAt<HideShowEditor>(dialog, 1, 2);
        ASSERT_NE(hide, nullptr);
        QTest::mouseClick(hide->chooseButton(), Qt::LeftButton);
        ASSERT_TRUE(document->isChooseTool());
        c.change(document);
        const QString moved = QStringLiteral("onClick(goto_page(%1);hide_objects());").arg(c.target);
        ASSERT_EQ(scriptOf(document, id), moved) << "the document's scripts follow the page";
        auto *pages = editorAt<GotoPageEditor>(dialog, 0, 2);
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->comboBox()->count(), get_page_count(core) + 4) << "the page list is the document's";
        EXPECT_EQ(pages->comboBox()->currentIndex(), c.target + 2);
        QTest::mouseClick(hide->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isEdited());
        pressOk(dialog);
        EXPECT_EQ(scriptOf(document, id), moved);
    }
}
