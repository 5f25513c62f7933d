// The action dialog on its real widgets, watched by a model tester: columns
// and rows of each kind of script, commands added, replaced, removed and
// linked, objects chosen on the page, the keyboard and the language.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include "app/application/action_fixture.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "panels/action_dialog.h"
#include "panels/action_editors.h"
#include "panels/action_model.h"
#include "panels/action_view.h"
#include "support/stress_runs.h"

using namespace action_fixture;

namespace {

// Picks a command in a closed combo box with the arrow keys, as a user does.
void activateItem(QComboBox *combo, int index) {
    // These fatal assertions return from this helper only. When chooseCommand asks for a name the
    // combo box lacks, findData gives -1 and the pick stops here.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, combo->count());
    // The combo box is placed on a neighbour, and the arrow key then moves it onto the wanted
    // item, so the change arrives as a key press. For example, index 3 is set to 2 and Down
    // reaches 3. Index 0 is set to 1 and Up reaches 0.
    combo->setCurrentIndex(index > 0 ? index - 1 : 1);
    // The choice is committed at once and the chooser's cell reopened: the
    // combo box read afterwards is no longer the table's.
    QTest::keyClick(combo, index > 0 ? Qt::Key_Down : Qt::Key_Up);
}

// qobject_cast gives nullptr both for an empty cell and for an editor of another class. An
// EXPECT_EQ against nullptr therefore checks either case.
template <class T> T *editorAt(ActionDialog *dialog, int row, int column) {
    return qobject_cast<T *>(dialog->view()->cellEditor(row, column));
}

// The name is matched against the items' data, not their translated text, so this works under any
// loaded language. A missing chooser fails the test and returns from this helper, but the caller
// carries on.
void chooseCommand(ActionDialog *dialog, int row, int column, const char *name) {
    auto *chooser = editorAt<CommandEditor>(dialog, row, column);
    ASSERT_NE(chooser, nullptr) << "no chooser at " << row << "," << column;
    activateItem(chooser->comboBox(), chooser->comboBox()->findData(QLatin1String(name)));
}

// Also true when the table has nothing to scroll, since value and maximum are then both 0.
bool tableScrolledToBottom(ActionDialog *dialog) {
    QScrollBar *bar = dialog->view()->tableView()->verticalScrollBar();
    return bar->value() == bar->maximum();
}

// Opens an action dialog over its own ActionSet, with a model tester on its table model, and waits
// until it is shown. Closing it and flushing deferred deletions is left to the destructor, at the
// end of the scope.
struct Opened {
    // Declared first, so it is built before the dialog receives its address and destroyed after
    // the rest of the struct.
    ActionSet set;
    // Reads null once the dialog has been deleted, which the destructor and checks such as
    // `opened.dialog && ...` rely on.
    QPointer<ActionDialog> dialog;
    QAbstractItemModelTester *tester = nullptr;
    Opened(Document *document, int type, const QString &text, bool editable, QWidget *parent)
        : set(type, text) {
        dialog = new ActionDialog(document, 0, &set, editable, parent);
        // Parented to the dialog, so it dies with it. In Warning mode it reports model errors as
        // warnings instead of aborting; the tests that keep a ModelWarnings check that list at
        // their end.
        tester = new QAbstractItemModelTester(dialog->view()->model(),
                                              QAbstractItemModelTester::FailureReportingMode::Warning, dialog);
        dialog->show();
        // Key and mouse events sent by the tests need a shown window, so every case waits for
        // exposure here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    // Pending deleteLater calls are run at once, so the next dialog opened in the same test does
    // not meet the previous one's objects.
    ~Opened() {
        if (dialog) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both accessors dereference the dialog and are valid only while it exists.
    ActionModel *model() const { return dialog->view()->model(); }
    // The script as the dialog currently holds it, which each test compares with the text it
    // expects.
    QString text() const { return dialog->actionSet().toString(); }
};

}  // namespace

// A push script has one event and three columns. A toggle has two events, seven columns and a
// column between them for the link. The push dialog's width is 1055 / 2 + 20 = 547 in integer
// arithmetic, while the toggle's is the full 1055.
TEST(ActionDialog, ColumnsAndSizeFollowTheScript) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    {
        Opened push(w.document(), ACTION_PUSH, QStringLiteral("onClick(goto_page(next));"), true, w.window);
        EXPECT_EQ(push.model()->columnCount(), 3);
        // The rows are the longest event's commands plus one add row holding the chooser.
        EXPECT_EQ(push.model()->rowCount(), 2) << "one command and the add row";
        EXPECT_EQ(push.dialog->width(), 1055 / 2 + 20);
        EXPECT_EQ(push.dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(push.dialog->windowTitle(), QObject::tr("action_dialog"));
        EXPECT_NE(editorAt<GotoPageEditor>(push.dialog, 0, 2), nullptr);
        EXPECT_NE(editorAt<AddRemoveEditor>(push.dialog, 0, 0), nullptr);
        EXPECT_NE(editorAt<CommandEditor>(push.dialog, 1, 1), nullptr) << "the add row's chooser";
        EXPECT_EQ(editorAt<CommandEditor>(push.dialog, 0, 1), nullptr) << "an existing command shows its name";
        EXPECT_EQ(push.model()->index(0, 1).data().toString(), QObject::tr("goto_page"));
    }
    {
        Opened toggle(w.document(), ACTION_TOGGLE_AUTO_UP, QStringLiteral("onDown(hide_objects($1));onUp(show_objects($1));"),
                      true, w.window);
        EXPECT_EQ(toggle.model()->columnCount(), 7);
        EXPECT_EQ(toggle.dialog->width(), 1055);
        // Column 3 is shared by both events and carries only the link toggles.
        EXPECT_FALSE(toggle.model()->headerData(3, Qt::Horizontal).isValid()) << "the link column has no header";
        EXPECT_EQ(toggle.model()->headerData(5, Qt::Horizontal).toString(), QObject::tr("action_command"));
        ASSERT_NE(toggle.dialog->autoUpBox(), nullptr);
        EXPECT_TRUE(toggle.dialog->autoUpBox()->isChecked());
        // Unticking the auto-up box turns the ACTION_TOGGLE_AUTO_UP script into an ACTION_TOGGLE
        // one.
        QTest::mouseClick(toggle.dialog->autoUpBox(), Qt::LeftButton);
        EXPECT_EQ(toggle.dialog->actionSet().type(), ACTION_TOGGLE);
        // The same object list in both events makes the pair linked, so onUp's parameter column
        // stays empty.
        EXPECT_NE(editorAt<IsLinkedEditor>(toggle.dialog, 0, 3), nullptr);
        EXPECT_EQ(editorAt<HideShowEditor>(toggle.dialog, 0, 6), nullptr) << "a linked onUp shows no parameters";
    }
    {
        // Built without Opened, so no model tester watches this model and nothing waits for the
        // dialog to be shown.
        ActionSet three(ACTION_PUSH, QStringLiteral("onClick();onDown();onUp();"));
        auto *dialog = new ActionDialog(w.document(), 0, &three, true, w.window);
        EXPECT_EQ(dialog->view()->model()->columnCount(), 0) << "three events give no columns";
        EXPECT_EQ(dialog->findChildren<QLabel *>().size(), 3) << "their labels are still shown";
        dialog->close();
    }
    // Collects the warnings of every dialog opened in this test.
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// A script opened read-only: commands can be neither added nor removed, but parameters can still
// be edited.
TEST(ActionDialog, FixedCommandsDialog) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    Opened fixed(w.document(), ACTION_TOGGLE,
                 QStringLiteral("onDown(animate_objects();goto_page(next));onUp(deanimate_objects());"), false, w.window);
    ActionModel *model = fixed.model();
    QTableView *table = fixed.dialog->view()->tableView();
    // Columns 0 and 4 hold the add and remove buttons, so both are hidden.
    EXPECT_TRUE(table->isColumnHidden(0));
    EXPECT_TRUE(table->isColumnHidden(4));
    EXPECT_EQ(model->rowCount(), 2) << "no add row";
    // The command names are fixed, while the parameter cells stay editable.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_NE(editorAt<ObjectListEditor>(fixed.dialog, 0, 2), nullptr);
    EXPECT_NE(editorAt<GotoPageEditor>(fixed.dialog, 1, 2), nullptr);
    // The shorter event still offers its chooser on the row after its last
    // command; a choice there fills that row and announces no row.
    ASSERT_NE(editorAt<CommandEditor>(fixed.dialog, 1, 5), nullptr);
    int inserted = 0;
    // Counts every rowsInserted, to show that the pick below fills an existing row.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    chooseCommand(fixed.dialog, 1, 5, "stop_sound");
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(model->rowCount(), 2);
    // A stop_sound added from the chooser carries an empty file name.
    EXPECT_EQ(fixed.text(), QStringLiteral("onDown(animate_objects();goto_page(next));onUp(deanimate_objects();stop_sound(\"\"));"));
    EXPECT_NE(editorAt<FileNameEditor>(fixed.dialog, 1, 6), nullptr);
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// Starts from an empty toggle, whose table is only the add row.
TEST(ActionDialog, AddReplaceRemoveAndLink) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    Opened toggle(w.document(), ACTION_TOGGLE, QString(), true, w.window);
    ActionModel *model = toggle.model();
    EXPECT_EQ(model->rowCount(), 1);
    chooseCommand(toggle.dialog, 0, 1, "hide_objects");
    EXPECT_EQ(model->rowCount(), 2) << "a new add row";
    EXPECT_NE(editorAt<CommandEditor>(toggle.dialog, 1, 1), nullptr);
    EXPECT_NE(editorAt<HideShowEditor>(toggle.dialog, 0, 2), nullptr);
    // show_objects chosen in onUp's row 0, beside hide_objects in onDown, pairs the two. Both get
    // flags 3: bit 1 for having a partner and bit 2 for being linked, as the seeded run below
    // reads them.
    chooseCommand(toggle.dialog, 0, 5, "show_objects");
    EXPECT_EQ(model->rowCount(), 2);
    const ActionSet linked = toggle.dialog->actionSet();
    EXPECT_EQ(linked.events()[0].commands[0].flags, 3);
    EXPECT_EQ(linked.events()[1].commands[0].flags, 3);
    EXPECT_EQ(editorAt<HideShowEditor>(toggle.dialog, 0, 6), nullptr) << "the linked onUp hides its parameters";
    ASSERT_NE(editorAt<IsLinkedEditor>(toggle.dialog, 0, 3), nullptr);

    // A period set on onDown reaches onUp through the link.
    auto *down = editorAt<HideShowEditor>(toggle.dialog, 0, 2);
    down->periodBox()->setFocus();
    // Selecting all makes the typed "300" replace the default value.
    down->periodBox()->selectAll();
    QTest::keyClicks(down->periodBox(), QStringLiteral("300"));
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300));onUp(show_objects(300));"));

    // The toggle unlinks: onUp shows its own parameters again.
    QTest::mouseClick(editorAt<IsLinkedEditor>(toggle.dialog, 0, 3)->button(), Qt::LeftButton);
    EXPECT_EQ(toggle.dialog->actionSet().events()[1].commands[0].flags, 1);
    auto *up = editorAt<HideShowEditor>(toggle.dialog, 0, 6);
    ASSERT_NE(up, nullptr);
    // onUp's own editor shows the 300 it received while linked.
    EXPECT_EQ(up->periodBox()->value(), 300);

    // Replacing a command gives a fresh one with its defaults.
    ASSERT_TRUE(model->setData(model->index(0, 5), QVariant::fromValue(CommandType(QStringLiteral("stop_sound")))));
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300));onUp(stop_sound(\"\"));"));

    // A second onDown command, then removals: the shorter event's does not
    // shrink the table, the longer event's last one does.
    chooseCommand(toggle.dialog, 1, 1, "goto_page");
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(tableScrolledToBottom(toggle.dialog), true);
    // Removing onUp's only command leaves onDown with two commands, so the row count stays at 2 +
    // 1.
    QTest::mouseClick(editorAt<AddRemoveEditor>(toggle.dialog, 0, 4)->button(), Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300);goto_page(next));onUp();"));
    // onDown's second command goes, the longest event now has one command, and the table shrinks
    // to two rows.
    QTest::mouseClick(editorAt<AddRemoveEditor>(toggle.dialog, 1, 0)->button(), Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300));onUp();"));
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// A command whose partner in the other event is removed is linked to
// nothing: its own parameter editor comes back, with what it holds, and the
// link toggle goes. Rows below the removed one, paired anew, do the same.
TEST(ActionDialog, ACommandLeftWithoutItsPartnerShowsItsParameters) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    {
        // The pair starts linked with flags 3 on both sides.
        Opened toggle(w.document(), ACTION_TOGGLE,
                      QStringLiteral("onDown(hide_objects($4,300));onUp(show_objects($4,300));"), true, w.window);
        ASSERT_EQ(editorAt<HideShowEditor>(toggle.dialog, 0, 6), nullptr) << "linked at first";
        // onDown's command is removed, and onUp's command is left with flags 0 and its own editor,
        // still holding $4 and 300.
        QTest::mouseClick(editorAt<AddRemoveEditor>(toggle.dialog, 0, 0)->button(), Qt::LeftButton);
        EXPECT_EQ(toggle.text(), QStringLiteral("onDown();onUp(show_objects($4,300));"));
        EXPECT_EQ(toggle.dialog->actionSet().events()[1].commands[0].flags, 0);
        auto *up = editorAt<HideShowEditor>(toggle.dialog, 0, 6);
        ASSERT_NE(up, nullptr) << "the onUp command's objects and period can be edited again";
        EXPECT_EQ(up->periodBox()->value(), 300);
        EXPECT_EQ(editorAt<IsLinkedEditor>(toggle.dialog, 0, 3), nullptr);
        EXPECT_TRUE(toggle.model()->flags(toggle.model()->index(0, 6)) & Qt::ItemIsEditable);
    }
    {
        // The linked pair sits in row 1 behind two unrelated commands, with flags 3 on its onUp
        // side.
        Opened toggle(w.document(), ACTION_TOGGLE,
                      QStringLiteral("onDown(goto_page(next);hide_objects($4));"
                                     "onUp(close_document();show_objects($4));"),
                      true, w.window);
        ASSERT_EQ(toggle.dialog->actionSet().events()[1].commands[1].flags, 3);
        // Removing onDown's row 0 moves hide_objects up beside close_document. That new pair and
        // the show_objects left alone in row 1 all end with flags 0.
        QTest::mouseClick(editorAt<AddRemoveEditor>(toggle.dialog, 0, 0)->button(), Qt::LeftButton);
        EXPECT_EQ(toggle.text(),
                  QStringLiteral("onDown(hide_objects($4));onUp(close_document();show_objects($4));"));
        EXPECT_EQ(toggle.dialog->actionSet().events()[0].commands[0].flags, 0);
        EXPECT_EQ(toggle.dialog->actionSet().events()[1].commands[1].flags, 0);
        EXPECT_NE(editorAt<HideShowEditor>(toggle.dialog, 1, 6), nullptr);
    }
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------
// Choosing objects on the page.

namespace {

// A blank three-page document with one point on page 2 at (300, 200) and one
// on page 1 at (200, 150); page 1 current. Returns the points (page 1, page
// 2); their runtime ids are given when they are first chosen.
std::pair<FigureObject *, FigureObject *> placePoints(Window &w) {
    // If this does not find exactly two objects, the test fails and both points come back as
    // nullptr, which ref() writes as $-1. A later text comparison then fails instead of crashing.
    Document *document = w.document();
    document->gotoPage(2);
    document->setTool(QStringLiteral("point_tool"), true);
    clickPage(w.view(), 300, 200);
    document->gotoPage(1);
    document->setTool(QStringLiteral("point_tool"), true);
    clickPage(w.view(), 200, 150);
    // The pointer tool is restored, so each test starts choosing from it.
    document->setPointerTool();
    const std::vector<FigureObject *> objects = objectsOf(document);
    EXPECT_EQ(objects.size(), 2u);
    if (objects.size() != 2) return {nullptr, nullptr};
    return {objects[1], objects[0]};
}

// A click on the page while the dialog chooses: the dialog, shown again as
// non-modal, takes the activation once the X server has mapped it; the page
// view takes input only in the active window, so the click waits for that.
void pickOnPage(Window &w, double x, double y) {
    // Waits only for action dialogs that are visible. The two fixed 30 ms waits around the focus
    // change leave the window system time to move the activation before the click.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("ActionDialog") && top->isVisible()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(top));
        }
    QTest::qWait(30);
    focus(w.window);
    QTest::qWait(30);
    clickPage(w.view(), x, y);
}

// Object references are written as "$" and the runtime id; a null object gives "$-1".
QString ref(const FigureObject *object) { return QLatin1Char('$') + QString::number(object ? object->id : -1); }

}  // namespace

// Objects are chosen across a page turn. The choose button puts the document into its choose tool,
// makes the dialog non-modal, shows OK and disables itself. OK brings back page 1 and window
// modality. The chosen id is written with a 0 after it, and a chooser that holds an object from
// another page shows red text and a tooltip naming page 2.
TEST(ActionDialog, ObjectsChosenOnAnotherPage) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    const auto ids = placePoints(w);
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(hide_objects());"), true, w.window);
    auto *editor = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->okButton()->isHidden());
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    EXPECT_TRUE(w.document()->isChooseTool());
    EXPECT_EQ(opened.dialog->windowModality(), Qt::NonModal) << "the page takes clicks while choosing";
    EXPECT_FALSE(editor->okButton()->isHidden());
    EXPECT_FALSE(editor->chooseButton()->isEnabled());
    w.document()->gotoPage(2);
    EXPECT_TRUE(w.document()->isChooseTool()) << "turning the page keeps the choice";
    pickOnPage(w, 300, 200);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_FALSE(w.document()->isChooseTool());
    EXPECT_EQ(get_current_page_number(w.document()->coreDocument()), 1) << "back on the dialog's page";
    EXPECT_EQ(opened.dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(opened.text(), QStringLiteral("onClick(hide_objects(%1,0));").arg(ref(ids.second)));
    auto *shown = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->chooseButton()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_TRUE(shown->chooseButton()->toolTip().contains(
        QObject::tr("action_select_multipage_objects_tooltip").arg(QStringLiteral("2"))));
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// Cancel after a pick leaves the command with its earlier parameter, 150.
TEST(ActionDialog, CancelledChoiceChangesNothing) {
    Window w("blank_pages.rida");
    placePoints(w);
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(hide_objects(150));"), true, w.window);
    auto *editor = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    pickOnPage(w, 200, 150);
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(w.document()->isChooseTool());
    EXPECT_EQ(opened.text(), QStringLiteral("onClick(hide_objects(150));"));
    EXPECT_EQ(opened.dialog->windowModality(), Qt::WindowModal);
}

// Escape on the page while choosing ends the choice as Cancel does, even
// with objects already chosen: the list stays as it was before choosing.
TEST(ActionDialog, EscapeOnThePageCancelsTheChoice) {
    Window w("blank_pages.rida");
    const auto ids = placePoints(w);
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(hide_objects());"), true, w.window);
    auto *editor = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    pickOnPage(w, 200, 150);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    // The state after a first choice on page 1, which the cancelled second choice must not change.
    const QString before = QStringLiteral("onClick(hide_objects(%1,0));").arg(ref(ids.first));
    ASSERT_EQ(opened.text(), before);

    editor = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(w.document()->isChooseTool());
    // The click lands on nothing, so the object chosen before stays in the running choice, and
    // Escape must drop it.
    pickOnPage(w, 300, 200);  // nothing there on page 1: the point stays chosen
    focus(w.window);
    QTest::keyClick(w.view(), Qt::Key_Escape);
    EXPECT_FALSE(w.document()->isChooseTool()) << "Escape ends the choice";
    EXPECT_FALSE(editor->isChoosing());
    EXPECT_TRUE(editor->okButton()->isHidden());
    EXPECT_TRUE(editor->chooseButton()->isEnabled());
    EXPECT_EQ(opened.dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(opened.text(), before);
    QString accepted;
    // Connected before OK, so the slot sees the script at the moment of acceptance.
    QObject::connect(opened.dialog, &QDialog::accepted, [&] { accepted = opened.dialog->actionSet().toString(); });
    QTest::mouseClick(opened.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(accepted, before);
}

// The pages are moved while choosing: the choice ends on the dialog's own
// page wherever it went, and a page removed meanwhile leaves the current
// page as it is and the dialog usable.
TEST(ActionDialog, ChoiceEndsOnTheDialogsPageAfterPagesMoved) {
    Window w("blank_pages.rida");
    const auto ids = placePoints(w);
    Document *document = w.document();
    CoreDocument *core = document->coreDocument();
    // The page's own layer identifies page 1 wherever it moves. 0 is what find_page_by_own_layer
    // returns for a page that is gone, so a real layer must differ from it.
    const int ownLayer = get_page_own_layer(core);
    ASSERT_NE(ownLayer, 0);
    Opened opened(document, ACTION_PUSH, QStringLiteral("onClick(hide_objects());"), true, w.window);
    auto *editor = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    pickOnPage(w, 200, 150);
    // The dialog's page moves from first to second, and page 3 is made current before OK.
    document->movePageRight();
    ASSERT_EQ(find_page_by_own_layer(core, ownLayer), 2);
    document->gotoPage(3);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_FALSE(document->isChooseTool());
    EXPECT_EQ(get_current_page_number(core), 2) << "back on the dialog's page, now second";
    EXPECT_EQ(opened.text(), QStringLiteral("onClick(hide_objects(%1,0));").arg(ref(ids.first)));
    auto *shown = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->chooseButton()->palette().color(QPalette::ButtonText), QColor(Qt::red))
        << "the object lies on the dialog's own page";

    // The dialog's page removed while choosing: the choice ends where it is.
    QTest::mouseClick(shown->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(document->isChooseTool());
    // The dialog's page is made current and then removed; its layer is then found nowhere.
    document->gotoPage(find_page_by_own_layer(core, ownLayer));
    document->removePage();
    ASSERT_EQ(find_page_by_own_layer(core, ownLayer), 0);
    document->gotoPage(2);
    QTest::mouseClick(shown->okButton(), Qt::LeftButton);
    EXPECT_FALSE(document->isChooseTool());
    EXPECT_EQ(get_current_page_number(core), 2) << "no other page is taken for the removed one";
    EXPECT_EQ(opened.dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(shown->chooseButton()->isEnabled());
    QTest::mouseClick(opened.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // Passes both when Cancel has deleted the dialog and when it has only hidden it.
    EXPECT_FALSE(opened.dialog && opened.dialog->isVisible());
}

// OK pressed while choosing: the accepted script already holds the pick, and the choose tool has
// ended. lock_objects takes only the id, with no 0 after it.
TEST(ActionDialog, OkDeliversTheRunningChoiceFirst) {
    Window w("blank_pages.rida");
    const auto ids = placePoints(w);
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(lock_objects());"), true, w.window);
    QString accepted;
    QObject::connect(opened.dialog, &QDialog::accepted, [&] { accepted = opened.dialog->actionSet().toString(); });
    QTest::mouseClick(editorAt<ObjectListEditor>(opened.dialog, 0, 2)->chooseButton(), Qt::LeftButton);
    pickOnPage(w, 200, 150);
    QTest::mouseClick(opened.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(accepted, QStringLiteral("onClick(lock_objects(%1));").arg(ref(ids.first)));
    EXPECT_FALSE(w.document()->isChooseTool());
}

// The running choice is delivered before the new command is appended, so hide_objects holds the id
// when show_objects arrives.
TEST(ActionDialog, ACommandChosenInTheAddRowDeliversTheRunningChoiceFirst) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    const auto ids = placePoints(w);
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(hide_objects());"), true, w.window);
    QTest::mouseClick(editorAt<HideShowEditor>(opened.dialog, 0, 2)->chooseButton(), Qt::LeftButton);
    pickOnPage(w, 200, 150);
    chooseCommand(opened.dialog, 1, 1, "show_objects");
    EXPECT_FALSE(w.document()->isChooseTool());
    EXPECT_EQ(opened.text(), QStringLiteral("onClick(hide_objects(%1,0);show_objects());").arg(ref(ids.first)));
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// A linked onDown edit while its editor chooses: the editor is not rebuilt
// under the user, its OK still delivers, and both events get the objects.
TEST(ActionDialog, LinkedPeriodChangeWhileChoosingKeepsTheChoice) {
    Window w("blank_pages.rida");
    const auto ids = placePoints(w);
    Opened opened(w.document(), ACTION_TOGGLE, QStringLiteral("onDown(hide_objects());onUp(show_objects());"), true,
                  w.window);
    // QPointer detects the editor being deleted by the period edit.
    QPointer<HideShowEditor> editor = editorAt<HideShowEditor>(opened.dialog, 0, 2);
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    editor->periodBox()->setFocus();
    editor->periodBox()->selectAll();
    // With the pair linked, the 200 also goes to onUp while the choice is still running.
    QTest::keyClicks(editor->periodBox(), QStringLiteral("200"));
    ASSERT_TRUE(editor) << "the choosing editor was rebuilt";
    EXPECT_EQ(editorAt<HideShowEditor>(opened.dialog, 0, 2), editor.data());
    EXPECT_TRUE(editor->isChoosing());
    EXPECT_FALSE(editor->okButton()->isHidden());
    pickOnPage(w, 200, 150);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    QString accepted;
    QObject::connect(opened.dialog, &QDialog::accepted, [&] { accepted = opened.dialog->actionSet().toString(); });
    QTest::mouseClick(opened.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The object chosen after the period change reaches both events beside the 200.
    EXPECT_EQ(accepted, QStringLiteral("onDown(hide_objects(%1,200));onUp(show_objects(%1,200));").arg(ref(ids.first)));
}

// ---------------------------------------------------------------------------
// Keyboard, language and the remembered place.

TEST(ActionDialog, TabReachesEveryEditorInReadingOrder) {
    Window w("blank_pages.rida");
    // Two onDown commands and one onUp command give three rows. There is no link toggle, since
    // open_url and stop_sound are not partners.
    Opened opened(w.document(), ACTION_TOGGLE,
                  QStringLiteral("onDown(open_url(\"http://a\");goto_page(next));onUp(stop_sound(\"\"));"), true,
                  w.window);
    QCheckBox *autoUp = opened.dialog->autoUpBox();
    // On a busy machine the main window's late activation can take the
    // focus back from the dialog: start only once the box holds it.
    for (int tries = 0; tries < 10 && QApplication::focusWidget() != autoUp; ++tries) {
        focus(opened.dialog);
        autoUp->setFocus();
        QTest::qWait(20);
    }
    ASSERT_EQ(QApplication::focusWidget(), autoUp);
    QList<QWidget *> order;
    // Tabs round at most 40 times and stops when the focus comes back to the box or repeats a
    // widget, so `order` is one lap.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == autoUp || order.contains(now)) break;
        order << now;
    }
    auto at = [&](int row, int column) { return opened.dialog->view()->cellEditor(row, column); };
    // The position of the first widget in the lap that lies inside the cell's editor, or -1 if
    // none does.
    auto indexIn = [&](QWidget *editor) {
        for (int i = 0; i < order.size(); ++i)
            if (editor && editor->isAncestorOf(order[i])) return i;
        return -1;
    };
    // The editors in reading order: row 0's onDown remove and address, onUp remove and file name;
    // row 1's remove, page combo and onUp's chooser (the row after onUp's last command); then
    // onDown's chooser on the add row.
    const int cells[][2] = {{0, 0}, {0, 2}, {0, 4}, {0, 6}, {1, 0}, {1, 2}, {1, 5}, {2, 1}};
    int previous = -1;
    for (const auto &cell : cells) {
        SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(cell[0]).arg(cell[1]).toStdString());
        const int place = indexIn(at(cell[0], cell[1]));
        // A cell never reached gives -1 and fails here, as does any cell reached out of order.
        EXPECT_GT(place, previous);
        previous = place;
    }
    QWidget *ok = opened.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    EXPECT_GT(order.indexOf(ok), previous) << "the buttons come last";
    // Shift+Tab walks back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order.last());
    // Keys work in the editor they reach: Down in the page combo box.
    auto *page = qobject_cast<GotoPageEditor *>(at(1, 2));
    ASSERT_NE(page, nullptr);
    page->comboBox()->setFocus();
    // The expected text shows that Down moves the page from next to first.
    QTest::keyClick(page->comboBox(), Qt::Key_Down);
    EXPECT_EQ(opened.text(), QStringLiteral("onDown(open_url(\"http://a\");goto_page(first));onUp(stop_sound(\"\"));"));
    // Typing in the address, then Tab away, commits it.
    QLineEdit *address = qobject_cast<StringEditor *>(at(0, 2))->lineEdit();
    address->setFocus();
    address->end(false);
    QTest::keyClicks(address, QStringLiteral("b"));
    QTest::keyClick(address, Qt::Key_Tab);
    EXPECT_EQ(opened.text(), QStringLiteral("onDown(open_url(\"http://ab\");goto_page(first));onUp(stop_sound(\"\"));"));
    // Space on a remove button removes its command.
    QToolButton *remove = qobject_cast<AddRemoveEditor *>(at(1, 0))->button();
    remove->setFocus();
    // Removes row 1's goto_page, so onDown keeps only the address.
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(opened.text(), QStringLiteral("onDown(open_url(\"http://ab\"));onUp(stop_sound(\"\"));"));
}

TEST(ActionDialog, TypedAddressIsKeptHoweverOkIsReached) {
    Window w("blank_pages.rida");
    // A new dialog is opened for each way, and the Opened at the end of each pass closes it before
    // the next.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how == 0 ? "clicked" : how == 1 ? "Enter" : "pressed without focus");
        Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(open_url(\"http://\"));"), true, w.window);
        focus(opened.dialog);
        QString accepted;
        QObject::connect(opened.dialog, &QDialog::accepted, [&] { accepted = opened.dialog->actionSet().toString(); });
        QLineEdit *line = editorAt<StringEditor>(opened.dialog, 0, 2)->lineEdit();
        line->setFocus();
        line->end(false);
        QTest::keyClicks(line, QStringLiteral("example.org"));
        QPushButton *ok = opened.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        if (how == 0) QTest::mouseClick(ok, Qt::LeftButton);
        if (how == 1) QTest::keyClick(line, Qt::Key_Return);
        // A mnemonic or shortcut presses the button without moving the focus
        // (the string tables give OK no mnemonic, so the press is made as one).
        if (how == 2) {
            // Without a mnemonic in OK's text, the button is clicked directly. Either way the
            // focus stays in the line edit, so the text must be committed without the focus
            // leaving it.
            const QKeySequence mnemonic = QKeySequence::mnemonic(ok->text());
            if (mnemonic.isEmpty()) ok->click();
            else QTest::keySequence(opened.dialog, mnemonic);
            EXPECT_FALSE(ok->hasFocus());
        }
        EXPECT_EQ(accepted, QStringLiteral("onClick(open_url(\"http://example.org\"));"));
    }
}

// The remove and link buttons take no focus from a text being typed in
// another cell: what was typed is written before the click changes the table.
TEST(ActionDialog, TextBeingTypedIsKeptWhenARemoveOrLinkButtonIsClicked) {
    Window w("blank_pages.rida");
    // Each case types "x" at the end of one string cell, clicks the tool button of another cell,
    // and gives the script and the first command's flags expected afterwards.
    const struct {
        const char *name;
        int type;
        const char *script;
        int typedRow, typedColumn;
        int clickedRow, clickedColumn;
        const char *expected;
        int firstFlags;   // of the first command afterwards
    } cases[] = {
        {"remove the row above", ACTION_PUSH, "onClick(open_url(\"http://a\");open_url(\"http://b\"));", 1, 2, 0, 0,
         "onClick(open_url(\"http://bx\"));", 0},
        {"remove in the other event", ACTION_TOGGLE,
         "onDown(open_url(\"http://a\"));onUp(open_url(\"http://b\");goto_page(next));", 0, 6, 1, 4,
         "onDown(open_url(\"http://a\"));onUp(open_url(\"http://bx\"));", 0},
        {"unlink the row", ACTION_TOGGLE, "onDown(play_sound(\"a.wav\",1));onUp(stop_sound(\"a.wav\"));", 0, 2, 0, 3,
         "onDown(play_sound(\"a.wavx\",1));onUp(stop_sound(\"a.wavx\"));", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened(w.document(), c.type, QString::fromLatin1(c.script), true, w.window);
        focus(opened.dialog);
        auto *typed = editorAt<StringEditor>(opened.dialog, c.typedRow, c.typedColumn);
        ASSERT_NE(typed, nullptr);
        typed->lineEdit()->setFocus();
        typed->lineEdit()->end(false);
        QTest::keyClicks(typed->lineEdit(), QStringLiteral("x"));
        // The cell editor's first QToolButton, which is the remove button or the link toggle.
        QWidget *clicked = opened.dialog->view()->cellEditor(c.clickedRow, c.clickedColumn);
        QToolButton *button = clicked ? clicked->findChild<QToolButton *>() : nullptr;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(opened.text(), QString::fromLatin1(c.expected));
        // In the third case the linked pair had flags 3; the click unlinks it and leaves 1. In the
        // remove cases the remaining first command has no partner, hence 0.
        EXPECT_EQ(opened.dialog->actionSet().events()[0].commands[0].flags, c.firstFlags) << "the click itself";
    }
}

TEST(ActionDialog, EscapeCancels) {
    Window w("blank_pages.rida");
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(goto_page(next));"), true, w.window);
    focus(opened.dialog);
    bool rejected = false;
    QObject::connect(opened.dialog, &QDialog::rejected, [&] { rejected = true; });
    auto *page = editorAt<GotoPageEditor>(opened.dialog, 0, 2);
    page->comboBox()->setFocus();
    // Escape pressed in a closed combo box must reach the dialog and reject it.
    QTest::keyClick(page->comboBox(), Qt::Key_Escape);
    EXPECT_TRUE(rejected);
}

TEST(ActionDialog, ASecondDialogOpensWhereTheFirstWasMoved) {
    Window w("blank_pages.rida");
    {
        Opened first(w.document(), ACTION_PUSH, QString(), true, w.window);
        first.dialog->move(140, 333);
        // Lets the move be processed before the first dialog closes at the end of this scope.
        QCoreApplication::processEvents();
    }
    Opened second(w.document(), ACTION_PUSH, QString(), true, w.window);
    EXPECT_EQ(second.dialog->pos(), QPoint(140, 333));
}

// The French strings are loaded for this test alone. English is reloaded at the end, because every
// test in this program shares one application and its language.
TEST(ActionDialog, EveryTextIsFrenchUnderFrench) {
    Application *application = Application::instance();
    ASSERT_TRUE(application->loadLanguage(application->resourcesPath() + QLatin1String("/languages/strings_fr_FR.xml")));
    {
        Window w("blank_pages.rida");
        Opened toggle(w.document(), ACTION_TOGGLE_AUTO_UP,
                      QStringLiteral("onDown(play_sound(\"a.wav\",1);select_tool(segment_tool,1);pulse_objects();"
                                     "print_page(orientation=\"landscape\");goto_page(next));onUp(stop_sound(\"a.wav\"));"),
                      true, w.window);
        QStringList texts;
        // Collects every visible text: title, labels, button texts and tooltips, combo items,
        // column headers and the command names in columns 1 and 5.
        texts << toggle.dialog->windowTitle();
        for (QLabel *label : toggle.dialog->findChildren<QLabel *>()) texts << label->text();
        for (QAbstractButton *button : toggle.dialog->findChildren<QAbstractButton *>())
            texts << button->text() << button->toolTip();
        for (QComboBox *combo : toggle.dialog->findChildren<QComboBox *>())
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        ActionModel *model = toggle.model();
        for (int c = 0; c < model->columnCount(); ++c) texts << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 1).data().toString() << model->index(r, 5).data().toString();
        const QStringList french = {QStringLiteral("Action"), QStringLiteral("À l'enfoncement"),
                                    QStringLiteral("Remonte tout seul"), QStringLiteral("Commande"),
                                    QStringLiteral("Jouer un son"), QStringLiteral("Répéter\u00a0:"),
                                    QStringLiteral("Choisir des objets"), QStringLiteral("Paysage"),
                                    QStringLiteral("Page suivante"), QStringLiteral("Annuler")};
        for (const QString &expected : french) EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
        saveScreenshot(toggle.dialog, QStringLiteral("action-dialog-fr.png"));
        for (const QString &text : texts) {
            // No key shows through: keys are lowercase words joined by "_".
            EXPECT_FALSE(QRegExp(QStringLiteral("[a-z]+(_[a-z0-9]+)+")).exactMatch(text)) << text.toStdString();
            EXPECT_NE(text, QStringLiteral("Cancel"));
            EXPECT_NE(text, QStringLiteral("Command"));
        }
    }
    // Loads the English strings back for the tests that follow.
    ASSERT_TRUE(application->loadLanguage(application->resourcesPath() + QLatin1String("/languages/strings_en_US.xml")));
}

TEST(ActionDialog, AChosenCommandScrollsToTheNewAddRow) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    QStringList commands;
    // Twelve commands give thirteen rows, with the add row at index 12.
    for (int i = 0; i < 12; ++i) commands << QStringLiteral("goto_page(next)");
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(%1);").arg(commands.join(QLatin1Char(';'))), true,
                  w.window);
    QScrollBar *bar = opened.dialog->view()->tableView()->verticalScrollBar();
    // Scrolled to the top first, so reaching the bottom must come from the choice.
    bar->setValue(0);
    chooseCommand(opened.dialog, 12, 1, "close_document");
    QCoreApplication::processEvents();
    // Thirteen commands plus the new add row make 14 rows; its chooser is now at row 13.
    EXPECT_EQ(opened.model()->rowCount(), 14);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_NE(editorAt<CommandEditor>(opened.dialog, 13, 1), nullptr);
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

// While objects are chosen the dialog is not modal: the pointer entering it
// activates it (its buttons react to the first click), and leaving it gives
// the page's window back its activation.
TEST(ActionDialog, EnterAndLeaveMoveTheActivationWhileChoosing) {
    Window w("blank_pages.rida");
    placePoints(w);
    Opened opened(w.document(), ACTION_PUSH, QStringLiteral("onClick(hide_objects());"), true, w.window);
    QTest::mouseClick(editorAt<HideShowEditor>(opened.dialog, 0, 2)->chooseButton(), Qt::LeftButton);
    ASSERT_EQ(opened.dialog->windowModality(), Qt::NonModal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.dialog));
    QTest::qWait(30);
    focus(w.window);
    // Enter and Leave are sent straight to the dialog rather than produced by moving a pointer.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(opened.dialog, &enter);
    EXPECT_TRUE(QTest::qWaitForWindowActive(opened.dialog));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(opened.dialog, &leave);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.window));
    // Ends the choose tool that the test left running.
    w.document()->setPointerTool();
}

// ---------------------------------------------------------------------------
// Seeded runs of edits as the cells make them: commands appended, replaced
// and removed in either event, links toggled, parameters edited. After each
// step the table holds the script the edits make, every cell has the editor
// its command asks for (and no stale one), what each parameter editor
// returns shows again as itself, and the script's text reads back to itself.

namespace {

// Names that expectedEditor does not list are expected to get an ObjectListEditor.
const char *const STRESS_COMMANDS[] = {"hide_objects", "show_objects",   "pulse_objects", "unpulse_objects",
                                       "play_sound",   "stop_sound",     "goto_page",     "close_document",
                                       "animate_objects", "deanimate_objects", "increment_objects",
                                       "open_url", "select_tool", "print_page", "valuate_objects"};
// Includes an empty parameter and quoted strings containing commas, which must survive quoting and
// parsing.
const char *const STRESS_PARAMETERS[] = {"$3", "$5", "\"a,b\"", "500", "2", "\"x.wav\"", "", "next", "\"1,5\""};

// nullptr stands for no editor at all, as for close_document; any name not in the table falls back
// to ObjectListEditor.
const char *expectedEditor(const QString &name) {
    static const struct {
        const char *name, *editor;
    } ROWS[] = {{"goto_page", "GotoPageEditor"},   {"open_url", "StringEditor"},   {"play_sound", "PlaySoundEditor"},
                {"stop_sound", "FileNameEditor"},  {"select_tool", "ToolEditor"},  {"print_page", "PrintEditor"},
                {"pulse_objects", "PulseEditor"},  {"hide_objects", "HideShowEditor"},
                {"show_objects", "HideShowEditor"}, {"close_document", nullptr}};
    for (const auto &row : ROWS)
        if (name == QLatin1String(row.name)) return row.editor;
    return "ObjectListEditor";
}

// Writes each event with its commands' names, parameters and flags, so a mismatch in links shows
// up even when the script text agrees.
QString describe(const ActionSet &set) {
    QString text;
    for (const ActionEvent &event : set.events()) {
        text += event.name + QLatin1Char('[');
        for (const CommandType &command : event.commands)
            text += command.name + QLatin1Char('(') + command.params.join(QLatin1Char(',')) + QLatin1String(")/") +
                    QString::number(command.flags) + QLatin1Char(' ');
        text += QLatin1Char(']');
    }
    return text;
}

// The editor of a parameter cell, made again over what it returns, returns it
// unchanged.
QString editorRoundTrip(ActionItemEditor *editor, ViewDocument *document) {
    // A page the document no longer has selects no item: nothing to return
    // until the user picks one.
    if (auto *pages = qobject_cast<GotoPageEditor *>(editor))
        if (pages->comboBox()->currentIndex() < 0) return QString();
    // The fresh editor is a child of the local host and is deleted with it on return. An empty
    // result means a match; anything else is a message naming the editor class and both parameter
    // lists.
    const CommandType first = editor->command();
    ActionItemEditor *again = nullptr;
    QWidget host;
    const QString kind = QLatin1String(editor->metaObject()->className());
    if (kind == QLatin1String("GotoPageEditor")) again = new GotoPageEditor(document, &host);
    else if (kind == QLatin1String("StringEditor")) again = new StringEditor(&host);
    else if (kind == QLatin1String("PlaySoundEditor")) again = new PlaySoundEditor(document, &host);
    else if (kind == QLatin1String("FileNameEditor")) again = new FileNameEditor(document, QString(), true, &host);
    else if (kind == QLatin1String("ToolEditor")) again = new ToolEditor(document, &host);
    else if (kind == QLatin1String("PrintEditor")) again = new PrintEditor(&host);
    else if (kind == QLatin1String("PulseEditor")) again = new PulseEditor(document, 1, &host);
    else if (kind == QLatin1String("HideShowEditor")) again = new HideShowEditor(document, 1, &host);
    else if (kind == QLatin1String("ObjectListEditor")) again = new ObjectListEditor(document, 1, &host);
    // A class this chain does not build is reported as a failure rather than skipped.
    if (!again) return QStringLiteral("no editor like ") + kind;
    again->setCommand(first);
    const CommandType second = again->command();
    if (second.name != first.name || second.params != first.params)
        return kind + QStringLiteral(": ") + first.params.join(QLatin1Char(',')) + QStringLiteral(" shows again as ") +
               second.params.join(QLatin1Char(','));
    return QString();
}

}  // namespace

TEST(ActionDialog, SeededEditsKeepTableEditorsAndTextTogether) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    // Each seed opens a dialog over an empty script, and `shadow` applies the same edits by hand.
    // The first step at which the dialog and shadow disagree is returned as a message beginning
    // with the seed, step and edit.
    run_stress_seeds("ACTION_DIALOG_STRESS", 6, 60, [&](uint64_t seed, int steps, bool verbose) -> std::string {
        StressRandom random(seed, 0xAC710D);
        const int type = random.below(2) ? ACTION_TOGGLE : ACTION_PUSH;
        // Three dialogs in four are editable.
        const bool editable = random.below(4) != 0;
        Opened opened(w.document(), type, QString(), editable, w.window);
        ActionModel *model = opened.model();
        ActionSet shadow(type);
        const int events = shadow.events().size();
        const int commandCount = sizeof STRESS_COMMANDS / sizeof *STRESS_COMMANDS;
        const int parameterCount = sizeof STRESS_PARAMETERS / sizeof *STRESS_PARAMETERS;
        for (int step = 0; step < steps; ++step) {
            const int e = random.below(events);
            QList<CommandType> &commands = shadow.events()[e].commands;
            const int n = commands.size();
            const int what = random.below(5);
            const QString name = QLatin1String(STRESS_COMMANDS[random.below(commandCount)]);
            QString done;
            const int rows = model->rowCount();
            // Row n is the cell after the event's last command, which holds its chooser. It exists
            // only while n is below the row count. In a read-only dialog whose onDown has two
            // commands and onUp none, the table has two rows, so onUp can append at row 0 but
            // onDown cannot.
            if (what == 0 && n < rows) {   // the chooser of the row after the last command
                done = QStringLiteral("append ") + name;
                model->setData(model->index(n, e * 4 + 1), QVariant::fromValue(CommandType(name)));
                commands << CommandType(name);
                shadow.updateLinks(n);
            } else if (what == 1 && n > 0 && editable) {
                const int r = random.below(n);
                done = QStringLiteral("replace %1 by ").arg(r) + name;
                model->setData(model->index(r, e * 4 + 1), QVariant::fromValue(CommandType(name)));
                // A replacement by the same name is still sent to the model, but the shadow keeps
                // the command, so the model must keep its parameters too.
                if (commands[r].name != name) {
                    commands[r] = CommandType(name);
                    shadow.updateLink(r);
                }
            } else if (what == 2 && n > 0 && editable) {
                const int r = random.below(n);
                done = QStringLiteral("remove %1").arg(r);
                // An empty command written into the add/remove column removes the row.
                model->setData(model->index(r, e * 4), QVariant::fromValue(CommandType()));
                commands.removeAt(r);
                shadow.updateLinks(r);
            } else if (what == 3 && events == 2 && n > 0) {
                const int r = random.below(n);
                // value() is used because r may lie past onDown's commands when the step picked
                // onUp. Only rows where onDown's command has the partner bit get a toggle.
                if (!(shadow.events()[0].commands.value(r).flags & 1)) continue;
                done = QStringLiteral("toggle link %1").arg(r);
                model->setData(model->index(r, 3), QVariant::fromValue(CommandType()));
                // Flipping bit 2 on both sides mirrors the toggle, which links or unlinks the pair
                // together.
                shadow.events()[0].commands[r].flags ^= 2;
                shadow.events()[1].commands[r].flags ^= 2;
            } else if (what == 4 && n > 0) {
                const int r = random.below(n);
                // A linked onUp has no parameter editor, so it is not edited.
                if (e == 1 && (commands[r].flags & 2)) continue;
                CommandType edited = commands[r];
                edited.params.clear();
                // Zero to three parameters drawn from the list, repeats allowed.
                for (int p = random.below(4); p > 0; --p)
                    edited.params << QLatin1String(STRESS_PARAMETERS[random.below(parameterCount)]);
                done = QStringLiteral("parameters %1: ").arg(r) + edited.params.join(QLatin1Char(','));
                model->setData(model->index(r, e * 4 + 2), QVariant::fromValue(edited));
                // The edit replaces parameters only: the command keeps its flags, and a linked
                // pair passes the new parameters to its partner.
                edited.flags = commands[r].flags;
                commands[r] = edited;
                if ((edited.flags & 2) && events > 1) shadow.copyParameters(r, e, 1 - e);
            } else {
                continue;
            }
            // Runs pending deletions so that replaced editors are gone before the cells are
            // inspected.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QString where = QStringLiteral("seed %1 step %2 event %3 %4: ").arg(seed).arg(step).arg(e).arg(done);
            if (verbose) fprintf(stderr, "%s\n", qPrintable(where));
            const ActionSet held = opened.dialog->actionSet();
            if (describe(held) != describe(shadow))
                return (where + describe(held) + QStringLiteral(" instead of ") + describe(shadow)).toStdString();
            const QString text = held.toString();
            // The script's text must parse back to the same text.
            if (ActionSet(type, text).toString() != text) return (where + text + " does not read back").toStdString();
            int longest = 0;
            for (const ActionEvent &event : held.events()) longest = qMax(longest, event.commands.size());
            // Rows are the longest event's commands plus the add row when editable. For example,
            // three and one commands give four rows, or three when read-only.
            if (model->rowCount() != longest + (editable ? 1 : 0)) return (where + "row count").toStdString();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const int ev = ActionModel::eventOf(column);
                    const QList<CommandType> &cs = held.events()[ev].commands;
                    const char *want = nullptr;
                    // Column 3 is the link column. Otherwise column % 4 gives the role within an
                    // event: 0 remove, 1 chooser, 2 parameters, which maps columns 4, 5 and 6 to
                    // onUp's remove, chooser and parameters.
                    switch (column == 3 ? 3 : column % 4) {
                    case 0: want = editable && row < cs.size() ? "AddRemoveEditor" : nullptr; break;
                    case 1: want = row == cs.size() ? "CommandEditor" : nullptr; break;
                    case 2:
                        // onUp's parameter cell must stay empty while its command is linked.
                        if (row < cs.size() && !(column == 6 && (cs[row].flags & 2)))
                            want = expectedEditor(cs[row].name);
                        break;
                    default: want = row < cs.size() && (cs[row].flags & 1) ? "IsLinkedEditor" : nullptr; break;
                    }
                    QWidget *editor = opened.dialog->view()->cellEditor(row, column);
                    const QString have = editor ? QLatin1String(editor->metaObject()->className()) : QString();
                    if (have != QLatin1String(want ? want : ""))
                        return (where + QStringLiteral("cell %1,%2 has '%3', not '%4'")
                                            .arg(row)
                                            .arg(column)
                                            .arg(have, QLatin1String(want ? want : "")))
                            .toStdString();
                    // Only parameter cells are round-tripped; removes, choosers and links return
                    // no command.
                    if (column % 4 == 2 && editor) {
                        auto *item = static_cast<ActionItemEditor *>(editor);
                        const QString back = editorRoundTrip(item, w.document());
                        if (!back.isEmpty()) return (where + back).toStdString();
                    }
                }
            }
            // A model tester warning fails the step that caused it.
            if (!ModelWarnings::list().isEmpty())
                return (where + ModelWarnings::list().join(QLatin1Char('\n'))).toStdString();
        }
        return std::string();
    });
}

// Seeded runs of the same: texts typed into random cells, each followed by a
// click on a random remove or link button; the typed text must be held by
// its command wherever the click moved it.
TEST(ActionDialog, SeededClicksWhileTypingKeepTheTypedTexts) {
    Window w("blank_pages.rida");
    const char *const names[] = {"open_url", "play_sound", "stop_sound", "hide_objects", "show_objects", "goto_page"};
    // Typed texts are checked straight against the dialog: after each click, the command that
    // received the text is found again by its name and first parameter.
    run_stress_seeds("ACTION_TYPING_STRESS", 6, 30, [&](uint64_t seed, int steps, bool) -> std::string {
        StressRandom random(seed, 0x5EED);
        const int type = random.below(2) ? ACTION_TOGGLE : ACTION_PUSH;
        Opened opened(w.document(), type, QString(), true, w.window);
        const int events = type == ACTION_TOGGLE ? 2 : 1;
        for (int step = 0; step < steps; ++step) {
            const int e = random.below(events);
            const int n = opened.dialog->actionSet().events()[e].commands.size();
            // One step in four, and every step on an empty event, appends a command through the
            // chooser instead of typing.
            if (random.below(4) == 0 || n == 0) {
                chooseCommand(opened.dialog, n, e * 4 + 1, names[random.below(6)]);
                continue;
            }
            const int r = random.below(n);
            auto *typed = qobject_cast<StringEditor *>(opened.dialog->view()->cellEditor(r, e * 4 + 2));
            // Only string cells take typing; steps that picked another cell do nothing.
            if (!typed) continue;
            typed->lineEdit()->setFocus();
            typed->lineEdit()->end(false);
            QTest::keyClicks(typed->lineEdit(), QString::number(step));
            // The parameter is expected as the quoted form of the line edit's text.
            const QString expected = quoteActionParameter(typed->lineEdit()->text());
            const QString name = opened.dialog->actionSet().events()[e].commands[r].name;
            const int clickedEvent = random.below(events);
            const int count = opened.dialog->actionSet().events()[clickedEvent].commands.size();
            if (count == 0) continue;
            const int clickedRow = random.below(count);
            // The link column is clicked only in a toggle, for onDown's rows, half the time;
            // otherwise the clicked event's remove column is used.
            const int column = random.below(2) && events == 2 && clickedEvent == 0 ? 3 : clickedEvent * 4;
            QWidget *cell = opened.dialog->view()->cellEditor(clickedRow, column);
            QToolButton *button = cell ? cell->findChild<QToolButton *>() : nullptr;
            if (!button) continue;
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            int row = r;
            // A remove in the typed command's own event shifts it up by one when the removed row
            // lies above it, and ends the check when it removed that command itself. Link toggles
            // and removes in the other event leave its row as it was.
            if (column % 4 == 0 && clickedEvent == e) {
                if (clickedRow == r) continue;
                if (clickedRow < r) --row;
            }
            const ActionSet held = opened.dialog->actionSet();
            const QString where = QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(held.toString());
            // The typed command must still exist at its computed row, under the same name, with
            // the typed text as its first parameter.
            if (row >= held.events()[e].commands.size()) return (where + " lost the typed command").toStdString();
            const CommandType &command = held.events()[e].commands[row];
            if (command.name != name || command.params.value(0) != expected)
                return (where + " lost the typed " + expected).toStdString();
        }
        return std::string();
    });
}
