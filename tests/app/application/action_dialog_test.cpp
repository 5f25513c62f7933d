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

using namespace action_fixture;

namespace {

// Picks a command in a closed combo box with the arrow keys, as a user does.
void activateItem(QComboBox *combo, int index) {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, combo->count());
    combo->setCurrentIndex(index > 0 ? index - 1 : 1);
    // The choice is committed at once and the chooser's cell reopened: the
    // combo box read afterwards is no longer the table's.
    QTest::keyClick(combo, index > 0 ? Qt::Key_Down : Qt::Key_Up);
}

template <class T> T *editorAt(ActionDialog *dialog, int row, int column) {
    return qobject_cast<T *>(dialog->view()->cellEditor(row, column));
}

void chooseCommand(ActionDialog *dialog, int row, int column, const char *name) {
    auto *chooser = editorAt<CommandEditor>(dialog, row, column);
    ASSERT_NE(chooser, nullptr) << "no chooser at " << row << "," << column;
    activateItem(chooser->comboBox(), chooser->comboBox()->findData(QLatin1String(name)));
}

bool tableScrolledToBottom(ActionDialog *dialog) {
    QScrollBar *bar = dialog->view()->tableView()->verticalScrollBar();
    return bar->value() == bar->maximum();
}

struct Opened {
    ActionSet set;
    QPointer<ActionDialog> dialog;
    QAbstractItemModelTester *tester = nullptr;
    Opened(Document *document, int type, const QString &text, bool editable, QWidget *parent)
        : set(type, text) {
        dialog = new ActionDialog(document, 0, &set, editable, parent);
        tester = new QAbstractItemModelTester(dialog->view()->model(),
                                              QAbstractItemModelTester::FailureReportingMode::Warning, dialog);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    ~Opened() {
        if (dialog) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ActionModel *model() const { return dialog->view()->model(); }
    QString text() const { return dialog->actionSet().toString(); }
};

}  // namespace

TEST(ActionDialog, ColumnsAndSizeFollowTheScript) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    {
        Opened push(w.document(), ACTION_PUSH, QStringLiteral("onClick(goto_page(next));"), true, w.window);
        EXPECT_EQ(push.model()->columnCount(), 3);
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
        EXPECT_FALSE(toggle.model()->headerData(3, Qt::Horizontal).isValid()) << "the link column has no header";
        EXPECT_EQ(toggle.model()->headerData(5, Qt::Horizontal).toString(), QObject::tr("action_command"));
        ASSERT_NE(toggle.dialog->autoUpBox(), nullptr);
        EXPECT_TRUE(toggle.dialog->autoUpBox()->isChecked());
        QTest::mouseClick(toggle.dialog->autoUpBox(), Qt::LeftButton);
        EXPECT_EQ(toggle.dialog->actionSet().type(), ACTION_TOGGLE);
        EXPECT_NE(editorAt<IsLinkedEditor>(toggle.dialog, 0, 3), nullptr);
        EXPECT_EQ(editorAt<HideShowEditor>(toggle.dialog, 0, 6), nullptr) << "a linked onUp shows no parameters";
    }
    {
        ActionSet three(ACTION_PUSH, QStringLiteral("onClick();onDown();onUp();"));
        auto *dialog = new ActionDialog(w.document(), 0, &three, true, w.window);
        EXPECT_EQ(dialog->view()->model()->columnCount(), 0) << "three events give no columns";
        EXPECT_EQ(dialog->findChildren<QLabel *>().size(), 3) << "their labels are still shown";
        dialog->close();
    }
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

TEST(ActionDialog, FixedCommandsDialog) {
    ModelWarnings warnings;
    Window w("blank_pages.rida");
    Opened fixed(w.document(), ACTION_TOGGLE,
                 QStringLiteral("onDown(animate_objects();goto_page(next));onUp(deanimate_objects());"), false, w.window);
    ActionModel *model = fixed.model();
    QTableView *table = fixed.dialog->view()->tableView();
    EXPECT_TRUE(table->isColumnHidden(0));
    EXPECT_TRUE(table->isColumnHidden(4));
    EXPECT_EQ(model->rowCount(), 2) << "no add row";
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_NE(editorAt<ObjectListEditor>(fixed.dialog, 0, 2), nullptr);
    EXPECT_NE(editorAt<GotoPageEditor>(fixed.dialog, 1, 2), nullptr);
    // The shorter event still offers its chooser on the row after its last
    // command; a choice there fills that row and announces no row.
    ASSERT_NE(editorAt<CommandEditor>(fixed.dialog, 1, 5), nullptr);
    int inserted = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    chooseCommand(fixed.dialog, 1, 5, "stop_sound");
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(fixed.text(), QStringLiteral("onDown(animate_objects();goto_page(next));onUp(deanimate_objects();stop_sound(\"\"));"));
    EXPECT_NE(editorAt<FileNameEditor>(fixed.dialog, 1, 6), nullptr);
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}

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
    down->periodBox()->selectAll();
    QTest::keyClicks(down->periodBox(), QStringLiteral("300"));
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300));onUp(show_objects(300));"));

    // The toggle unlinks: onUp shows its own parameters again.
    QTest::mouseClick(editorAt<IsLinkedEditor>(toggle.dialog, 0, 3)->button(), Qt::LeftButton);
    EXPECT_EQ(toggle.dialog->actionSet().events()[1].commands[0].flags, 1);
    auto *up = editorAt<HideShowEditor>(toggle.dialog, 0, 6);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->periodBox()->value(), 300);

    // Replacing a command gives a fresh one with its defaults.
    ASSERT_TRUE(model->setData(model->index(0, 5), QVariant::fromValue(CommandType(QStringLiteral("stop_sound")))));
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300));onUp(stop_sound(\"\"));"));

    // A second onDown command, then removals: the shorter event's does not
    // shrink the table, the longer event's last one does.
    chooseCommand(toggle.dialog, 1, 1, "goto_page");
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(tableScrolledToBottom(toggle.dialog), true);
    QTest::mouseClick(editorAt<AddRemoveEditor>(toggle.dialog, 0, 4)->button(), Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300);goto_page(next));onUp();"));
    QTest::mouseClick(editorAt<AddRemoveEditor>(toggle.dialog, 1, 0)->button(), Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(toggle.text(), QStringLiteral("onDown(hide_objects(300));onUp();"));
    EXPECT_TRUE(ModelWarnings::list().isEmpty()) << ModelWarnings::list().join(QLatin1Char('\n')).toStdString();
}
