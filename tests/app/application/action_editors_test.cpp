// The action table's cell editors on their real widgets: what each shows of a
// command, what a user's change makes of it, and where a chosen file goes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "core/document/pages.h"
#include "panels/action_editors.h"

namespace {

// Joins the name and the parameters as they stand, adding no quotes or blanks, so a command can be
// compared as one string: play_sound with {"\"a.wav\"", "3"} gives play_sound("a.wav",3). An empty
// parameter list and a list holding one empty string both print as name().
QString commandText(const CommandType &command) {
    return command.name + QLatin1Char('(') + command.params.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Fills a command with an explicit parameter list, for cases that need more than the name that
// CommandType(name) takes.
CommandType commandOf(const QString &name, const QStringList &params) {
    CommandType command;
    command.name = name;
    command.params = params;
    return command;
}

// A user's choice in a closed combo box: the arrow keys move to the item
// and report it activated, as a person's keyboard does.
void activateItem(QComboBox *combo, int index) {
    // ASSERT in a void helper only returns from the helper, so the calling case goes on with a
    // failure already recorded.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, combo->count());
    // The combo first sits on a neighbouring item, so that a single key press lands on the wanted
    // index the way a keyboard would. For index 3 it starts at 2 and presses Down; for index 0 it
    // starts at 1 and presses Up.
    if (index > 0) {
        combo->setCurrentIndex(index - 1);
        QTest::keyClick(combo, Qt::Key_Down);
    } else {
        // Index 0 needs at least two items; with one, the move to item 1 fails and the check below
        // reports it.
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Up);
    }
    // Key navigation can skip items, so the helper checks where the press really landed.
    ASSERT_EQ(combo->currentIndex(), index);
}

// Replaces the whole text by typing. Select-all plus Delete clears the old value first, and Return
// ends the edit so an editor that reads the line on that key sees the final text.
void typeInto(QLineEdit *line, const QString &text) {
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

// Typing over a selected value replaces it. No Return is pressed, so the box takes each typed
// prefix in turn (2, 20, 200, 2000) and may report each one; callers count at least one report,
// not an exact number.
void typeNumber(QSpinBox *box, int value) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

// Each case's world. Editors are made as children of host and die with it. document is declared
// before host, so host and its editors are destroyed first, while the document they point to still
// exists.
struct Harness {
    Document document{0, nullptr};
    QWidget host;
    int modified = 0;
    // Counts every dataModified signal of the editor, including those from intermediate typed
    // values.
    void watch(ActionItemEditor *editor) {
        QObject::connect(editor, &ActionItemEditor::dataModified, [this] { ++modified; });
    }
};

}  // namespace

// Each case builds one editor, shows it a command, inspects the widgets and may change them as a
// user would, then compares the command the editor hands back as text.
TEST(ActionEditors, ShowAndReturnCommands) {
    struct Case {
        const char *name;
        std::function<ActionItemEditor *(Harness &)> make;
        CommandType given;
        std::function<void(Harness &, ActionItemEditor *)> check;   // shown values, then the user's change
        const char *returned;
    };
    const Case cases[] = {
        {"open_url shows the address without quotes, stores a typed quote escaped",
         [](Harness &h) { return new StringEditor(&h.host); }, CommandType(QStringLiteral("open_url")),
         [](Harness &, ActionItemEditor *e) {
             // A bare open_url command, with no parameters, shows a starter address rather than an
             // empty line.
             auto *line = static_cast<StringEditor *>(e)->lineEdit();
             EXPECT_EQ(line->text(), QStringLiteral("http://"));
             // The editor shows the value without its outer quotes; on the way back it adds them
             // and escapes an inner quote with a backslash.
             typeInto(line, QStringLiteral("say \"hi\""));
         },
         "open_url(\"say \\\"hi\\\"\")"},
        {"play_sound shows its repeat count", [](Harness &h) { return new PlaySoundEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("play_sound"), {QStringLiteral("\"a.wav\""), QStringLiteral("3")}),
         [](Harness &, ActionItemEditor *e) {
             // The second parameter fills the repeat box, and the quoted file name is shown
             // without its quotes.
             EXPECT_EQ(static_cast<PlaySoundEditor *>(e)->repeatBox()->value(), 3);
             EXPECT_EQ(static_cast<PlaySoundEditor *>(e)->lineEdit()->text(), QStringLiteral("a.wav"));
         },
         "play_sound(\"a.wav\",3)"},
        {"play_sound without a count repeats once and stores two parameters",
         [](Harness &h) { return new PlaySoundEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("play_sound"), {QStringLiteral("\"a.wav\"")}),
         [](Harness &, ActionItemEditor *e) {
             // Without a count the box shows 1, and the returned command gains that 1 as a second
             // parameter.
             EXPECT_EQ(static_cast<PlaySoundEditor *>(e)->repeatBox()->value(), 1);
             typeInto(static_cast<PlaySoundEditor *>(e)->lineEdit(), QStringLiteral("my \"best\".wav"));
         },
         "play_sound(\"my \\\"best\\\".wav\",1)"},
        {"play_sound with a count that is no number repeats once",
         [](Harness &h) { return new PlaySoundEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("play_sound"), {QStringLiteral("\"a.wav\""), QStringLiteral("x")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<PlaySoundEditor *>(e)->repeatBox()->value(), 1); },
         "play_sound(\"a.wav\",1)"},
        {"goto_page: a 5-page document has 9 items and 4 is item 6",
         [](Harness &h) { return new GotoPageEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("goto_page"), {QStringLiteral("4")}),
         [](Harness &, ActionItemEditor *e) {
             // With 5 pages there are 4 items that are not pages. Page p sits at index p + 2, so
             // page 4 is item 6. The "previous" choice is item 0 and "last" is item 8.
             QComboBox *combo = static_cast<GotoPageEditor *>(e)->comboBox();
             EXPECT_EQ(combo->count(), 9);
             EXPECT_EQ(combo->currentIndex(), 6);
         },
         "goto_page(4)"},
        {"goto_page: last is the last item", [](Harness &h) { return new GotoPageEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("goto_page"), {QStringLiteral("last")}),
         [](Harness &, ActionItemEditor *e) {
             // The word last selects the final item, and choosing item 0 writes previous.
             EXPECT_EQ(static_cast<GotoPageEditor *>(e)->comboBox()->currentIndex(), 8);
             activateItem(static_cast<GotoPageEditor *>(e)->comboBox(), 0);
         },
         "goto_page(previous)"},
        {"print_page: orientation=\"portrait\" selects portrait",
         [](Harness &h) { return new PrintEditor(&h.host); },
         commandOf(QStringLiteral("print_page"), {QStringLiteral("orientation=\"portrait\"")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<PrintEditor *>(e)->comboBox()->currentIndex(), 1); },
         "print_page(orientation=\"portrait\")"},
        {"print_page: a bare portrait leaves landscape", [](Harness &h) { return new PrintEditor(&h.host); },
         commandOf(QStringLiteral("print_page"), {QStringLiteral("portrait")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<PrintEditor *>(e)->comboBox()->currentIndex(), 0); },
         "print_page(orientation=\"landscape\")"},
        {"select_tool: the pointer tool has no one-shot, even checked",
         [](Harness &h) { return new ToolEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("select_tool"), {QStringLiteral("pointer_tool"), QStringLiteral("0")}),
         [](Harness &, ActionItemEditor *e) {
             // The one-shot box is disabled for the pointer tool. Checking it from code still
             // leaves the stored flag at 0, as the expected text shows.
             QCheckBox *box = static_cast<ToolEditor *>(e)->oneShotBox();
             EXPECT_FALSE(box->isEnabled());
             box->setChecked(true);
         },
         "select_tool(pointer_tool,0)"},
        {"select_tool: a tool without one-shot gives 0, then a tool with it checks the box",
         [](Harness &h) { return new ToolEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("select_tool"), {QStringLiteral("segment_tool"), QStringLiteral("0")}),
         [](Harness &, ActionItemEditor *e) {
             // Trace: segment_tool with 0 enables the box unchecked. Picking
             // virtual_calculator_tool writes 0 and disables the box. Going back to segment_tool
             // re-enables it and yields 1, so the box shows checked by then.
             auto *editor = static_cast<ToolEditor *>(e);
             EXPECT_TRUE(editor->oneShotBox()->isEnabled());
             EXPECT_FALSE(editor->oneShotBox()->isChecked());
             activateItem(editor->comboBox(), editor->comboBox()->findData(QStringLiteral("virtual_calculator_tool")));
             EXPECT_EQ(commandText(editor->command()), QStringLiteral("select_tool(virtual_calculator_tool,0)"));
             EXPECT_FALSE(editor->oneShotBox()->isEnabled());
             activateItem(editor->comboBox(), editor->comboBox()->findData(QStringLiteral("segment_tool")));
         },
         "select_tool(segment_tool,1)"},
        // Scripts from files may name the tool alone (the scripts run it
        // one-shot) or a tool the list does not offer: the editor shows and
        // keeps that tool, never the first of its list, when the box changes.
        {"select_tool: a tool named alone is shown one-shot and kept",
         [](Harness &h) { return new ToolEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("select_tool"), {QStringLiteral("segment_tool")}),
         [](Harness &, ActionItemEditor *e) {
             // A tool given without a flag is shown checked. The click then unchecks the box,
             // which writes the flag as 0.
             auto *editor = static_cast<ToolEditor *>(e);
             EXPECT_EQ(editor->comboBox()->currentData().toString(), QStringLiteral("segment_tool"));
             EXPECT_TRUE(editor->oneShotBox()->isChecked());
             QTest::mouseClick(editor->oneShotBox(), Qt::LeftButton);
         },
         "select_tool(segment_tool,0)"},
        {"select_tool: a tool the list does not offer is kept",
         [](Harness &h) { return new ToolEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("select_tool"), {QStringLiteral("circle_tool"), QStringLiteral("0")}),
         [](Harness &, ActionItemEditor *e) {
             // The tool is missing from the list, so no item is current. The click on the box adds
             // flag 1 while the tool name is kept.
             auto *editor = static_cast<ToolEditor *>(e);
             EXPECT_EQ(editor->comboBox()->findData(QStringLiteral("circle_tool")), -1);
             EXPECT_EQ(editor->comboBox()->currentIndex(), -1) << "no other tool is shown for it";
             QTest::mouseClick(editor->oneShotBox(), Qt::LeftButton);
         },
         "select_tool(circle_tool,1)"},
        {"the command chooser of the add row shows its placeholder first",
         [](Harness &h) { return new CommandEditor(&h.document, &h.host); }, CommandType(),
         [](Harness &, ActionItemEditor *e) {
             // 29 items in all, with a placeholder at index 0 that carries null data. Item 10
             // stores hide_objects, which prints with empty parentheses.
             QComboBox *combo = static_cast<CommandEditor *>(e)->comboBox();
             EXPECT_EQ(combo->count(), 29);
             EXPECT_EQ(combo->currentIndex(), 0);
             EXPECT_EQ(combo->currentText(), QObject::tr("action_select_command"));
             EXPECT_TRUE(combo->itemData(0).isNull());
             activateItem(combo, 10);
         },
         "hide_objects()"},
        {"pulse_objects: a missing count is 998", [](Harness &h) { return new PulseEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("pulse_objects"), {QStringLiteral("$3"), QStringLiteral("500")}),
         [](Harness &, ActionItemEditor *e) {
             // With no count parameter the count box shows 998, and 998 is written back as a third
             // parameter.
             EXPECT_EQ(static_cast<PulseEditor *>(e)->periodBox()->value(), 500);
             EXPECT_EQ(static_cast<PulseEditor *>(e)->countBox()->value(), 998);
         },
         "pulse_objects($3,500,998)"},
        {"pulse_objects: period and count read", [](Harness &h) { return new PulseEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("pulse_objects"), {QStringLiteral("$3"), QStringLiteral("500"), QStringLiteral("4")}),
         [](Harness &, ActionItemEditor *e) {
             EXPECT_EQ(static_cast<PulseEditor *>(e)->periodBox()->value(), 500);
             EXPECT_EQ(static_cast<PulseEditor *>(e)->countBox()->value(), 4);
         },
         "pulse_objects($3,500,4)"},
        {"pulse_objects: a short period is held at 100, the count typed",
         [](Harness &h) { return new PulseEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("pulse_objects"), {QStringLiteral("$7"), QStringLiteral("50")}),
         [](Harness &, ActionItemEditor *e) { typeNumber(static_cast<PulseEditor *>(e)->countBox(), 3); },
         "pulse_objects($7,100,3)"},
        {"hide_objects: the period follows the objects", [](Harness &h) { return new HideShowEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("hide_objects"), {QStringLiteral("$3")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<HideShowEditor *>(e)->periodBox()->value(), 0); },
         "hide_objects($3,0)"},
        // Values written in quotes, which the scripts run as the numbers inside.
        {"hide_objects: a quoted period is read", [](Harness &h) { return new HideShowEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("show_objects"), {QStringLiteral("$3"), QStringLiteral("\"500\"")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<HideShowEditor *>(e)->periodBox()->value(), 500); },
         "show_objects($3,500)"},
        {"pulse_objects: a quoted period and count are read",
         [](Harness &h) { return new PulseEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("pulse_objects"),
                   {QStringLiteral("$3"), QStringLiteral("\"200\""), QStringLiteral("\"4\"")}),
         [](Harness &, ActionItemEditor *e) {
             EXPECT_EQ(static_cast<PulseEditor *>(e)->periodBox()->value(), 200);
             EXPECT_EQ(static_cast<PulseEditor *>(e)->countBox()->value(), 4);
         },
         "pulse_objects($3,200,4)"},
        {"play_sound: a quoted count is read", [](Harness &h) { return new PlaySoundEditor(&h.document, &h.host); },
         commandOf(QStringLiteral("play_sound"), {QStringLiteral("\"a.wav\""), QStringLiteral("\"2\"")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<PlaySoundEditor *>(e)->repeatBox()->value(), 2); },
         "play_sound(\"a.wav\",2)"},
        // A blank after a comma is read into the next parameter; the scripts
        // still run such a reference on its object, so it is no period.
        {"hide_objects: a reference after a blank stays a reference",
         [](Harness &h) { return new HideShowEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("hide_objects"), {QStringLiteral("$3"), QStringLiteral(" $5"), QStringLiteral("500")}),
         [](Harness &, ActionItemEditor *e) { EXPECT_EQ(static_cast<HideShowEditor *>(e)->periodBox()->value(), 500); },
         "hide_objects($3, $5,500)"},
        {"pulse_objects: a reference after a blank stays a reference",
         [](Harness &h) { return new PulseEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("pulse_objects"),
                   {QStringLiteral(" $3"), QStringLiteral(" $5"), QStringLiteral("200"), QStringLiteral("4")}),
         [](Harness &, ActionItemEditor *e) {
             // Two references each preceded by a blank: 200 is the period, and the typed 6
             // replaces the count 4.
             EXPECT_EQ(static_cast<PulseEditor *>(e)->periodBox()->value(), 200);
             typeNumber(static_cast<PulseEditor *>(e)->countBox(), 6);
         },
         "pulse_objects( $3, $5,200,6)"},
        {"an object list is kept whole", [](Harness &h) { return new ObjectListEditor(&h.document, 1, &h.host); },
         commandOf(QStringLiteral("increment_objects"), {QStringLiteral("$3"), QStringLiteral("2")}),
         [](Harness &, ActionItemEditor *e) {
             // The object list editor shows a fixed button label and returns all of its parameters
             // unchanged.
             EXPECT_EQ(static_cast<ObjectListEditor *>(e)->chooseButton()->text(), QObject::tr("action_select_objects"));
         },
         "increment_objects($3,2)"},
    };
    // Each case gets a fresh Harness, so editors, counters and pages never leak between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        while (get_page_count(h.document.coreDocument()) < 5) h.document.insertPage();
        while (get_page_count(h.document.coreDocument()) > 5) h.document.removePage();
        // The host is shown before the editor is made, and the editor after it gets its command,
        // so the checks run on visible widgets.
        h.host.show();
        ActionItemEditor *editor = c.make(h);
        editor->setCommand(c.given);
        editor->show();
        c.check(h, editor);
        EXPECT_EQ(commandText(editor->command()), QLatin1String(c.returned));
    }
}

// The objects a choose tool delivers are references, some followed by the
// quoted positions or values of the objects: a comma inside quotes belongs
// to its value. The editor holds the parameters the action text's reader
// gives for the same text, and its command reads back to itself. A value
// the command held after its objects (a fade time) stays after the new ones,
// unless the choice itself brings the values.
TEST(ActionEditors, ChosenValuesSplitOnlyBetweenArguments) {
    // An empty given list means the editor receives CommandType(name), a fresh command, rather
    // than one with explicit parameters.
    struct Case {
        const char *name;
        QStringList given;   // none: a fresh command
        const char *delivered;
        QStringList params;
    } cases[] = {
        {"valuate_objects", {}, "$3,\"a, b\"", {"$3", "\"a, b\""}},
        {"locate_objects", {}, "$3,$5,\"1.5,2\",\"-1,0.25\"", {"$3", "$5", "\"1.5,2\"", "\"-1,0.25\""}},
        {"valuate_objects", {}, "$3,\"say \\\"x,y\\\"\"", {"$3", "\"say \\\"x,y\\\"\""}},
        {"valuate_objects", {}, "$3,$4,\"a\\\\\",\"b,$7\"", {"$3", "$4", "\"a\\\\\"", "\"b,$7\""}},
        {"hide_objects", {}, "$3,$5", {"$3", "$5"}},
        // Nothing chosen leaves the one empty parameter of a fresh command.
        {"hide_objects", {}, "", {""}},
        {"toggle_objects_visibility", {"$1", "500"}, "$3,$5", {"$3", "$5", "500"}},
        {"locate_objects", {"$1", "\"0,0\""}, "$3,\"1,2\"", {"$3", "\"1,2\""}},
        {"valuate_objects", {"$1", "\"old\""}, "$3,\"new\"", {"$3", "\"new\""}},
        // The objects chosen replace every earlier reference, one written
        // after a blank too; only the value stays.
        {"toggle_objects_visibility", {"$1", " $2", "500"}, "$3", {"$3", "500"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.delivered);
        Harness h;
        h.host.show();
        auto *editor = new ObjectListEditor(&h.document, 1, &h.host);
        h.watch(editor);
        // The fresh command here holds one empty parameter, as the nothing-chosen case below
        // shows.
        editor->setCommand(c.given.isEmpty() ? CommandType(QLatin1String(c.name))
                                             : commandOf(QLatin1String(c.name), c.given));
        // Clicking the choose button switches the document into its choose tool and reveals the
        // editor's OK button; both are required before the delivery.
        QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
        ASSERT_TRUE(h.document.isChooseTool());
        ASSERT_FALSE(editor->okButton()->isHidden());
        // Stands in for the choose tool finishing: the signal carries the chosen objects as one
        // comma-separated text, which the editor must split.
        Q_EMIT h.document.chooseToolEnded(QString::fromUtf8(c.delivered));
        // Exactly one dataModified signal per delivered choice.
        EXPECT_EQ(h.modified, 1);
        const CommandType chosen = editor->command();
        EXPECT_EQ(chosen.params, c.params);
        const QString written = commandText(chosen);
        // The parameters, printed with the same join, must give the same text as the expected
        // list, so the split loses no characters.
        EXPECT_EQ(written, commandText(commandOf(QLatin1String(c.name), c.params)));
        // Round trip through the action text: the command is added to the first event of a new
        // set, written with toString, and parsed again. The code indexes that first event
        // directly.
        ActionSet set(ACTION_OTHER);
        set.events()[0].commands << chosen;
        const ActionSet reread(ACTION_OTHER, set.toString());
        ASSERT_EQ(reread.events().size(), 1);
        ASSERT_EQ(reread.events()[0].commands.size(), 1);
        EXPECT_EQ(commandText(reread.events()[0].commands[0]), written);
        // For an empty delivery only the text is compared, since {""} and an empty list print
        // alike.
        if (*c.delivered) {
            EXPECT_EQ(reread.events()[0].commands[0].params, chosen.params);
        }
        // Leaves choose mode before the Harness, and with it the document, is destroyed.
        h.document.setPointerTool();
    }
}

// A line edit cuts its text at 32767 characters by default: a long address
// (a data URL) or file name was cut when the row's command was read back.
TEST(ActionEditors, LongTextParametersAreKeptWhole) {
    // 40000 characters is past the 32767 that a line edit holds by default.
    const QString address = QStringLiteral("data:text/plain,") + QString(40000, QLatin1Char('a'));
    Harness h;
    h.host.show();
    auto *editor = new StringEditor(&h.host);
    editor->setCommand(commandOf(QStringLiteral("open_url"), {QLatin1Char('"') + address + QLatin1Char('"')}));
    editor->show();
    // The whole address reaches the line edit, so its maximum length must have been raised.
    EXPECT_EQ(editor->lineEdit()->text().size(), address.size());
    EXPECT_EQ(commandText(editor->command()), QStringLiteral("open_url(\"") + address + QStringLiteral("\")"));
}

// One editor per kind of input widget (repeat spin box, period spin box, one-shot check box), all
// counting into the same total.
TEST(ActionEditors, EveryUserChangeIsReported) {
    Harness h;
    auto *sound = new PlaySoundEditor(&h.document, &h.host);
    auto *pulse = new PulseEditor(&h.document, 1, &h.host);
    auto *tool = new ToolEditor(&h.document, &h.host);
    for (ActionItemEditor *e : {static_cast<ActionItemEditor *>(sound), static_cast<ActionItemEditor *>(pulse),
                                static_cast<ActionItemEditor *>(tool)})
        h.watch(e);
    // setCommand must not emit dataModified; the zero check right after depends on it.
    sound->setCommand(CommandType(QStringLiteral("play_sound")));
    pulse->setCommand(CommandType(QStringLiteral("pulse_objects")));
    tool->setCommand(CommandType(QStringLiteral("select_tool")));
    EXPECT_EQ(h.modified, 0) << "showing a command is no change";
    h.host.show();
    // Typed digits can emit several changes, hence at-least checks for the spin boxes.
    typeNumber(sound->repeatBox(), 7);
    EXPECT_GE(h.modified, 1);
    const int before = h.modified;
    typeNumber(pulse->periodBox(), 2000);
    EXPECT_GT(h.modified, before);
    const int beforeClick = h.modified;
    // A single click on the check box must give exactly one report.
    QTest::mouseClick(tool->oneShotBox(), Qt::LeftButton);
    EXPECT_EQ(h.modified, beforeClick + 1);
}

// ---------------------------------------------------------------------------
// Choosing a file.

namespace {

// Replaces the two prompt hooks for the object's lifetime. asked records each question as
// "key:value1|value2". answers is consumed front first, and once it is empty every question gets
// its default button. chosen is what the file dialog returns.
struct FileAnswers {
    QStringList asked;   // key and values of every box, in order
    QList<QMessageBox::StandardButton> answers;
    QString chosen;
    FileAnswers() {
        // The lambdas capture this, so the object must outlive any prompt it answers, and the
        // destructor puts the real dialogs back.
        ActionEditorPrompts::ask = [this](QWidget *, QMessageBox::Icon, const QString &key, const QStringList &values,
                                          QMessageBox::StandardButtons, QMessageBox::StandardButton defaultButton) {
            asked << key + QLatin1Char(':') + values.join(QLatin1Char('|'));
            return answers.isEmpty() ? defaultButton : answers.takeFirst();
        };
        ActionEditorPrompts::openFileName = [this](const QString &, const QString &, const QString &) { return chosen; };
    }
    ~FileAnswers() { ActionEditorPrompts::restoreDefaults(); }
};

// An unreadable file yields a marker text, so a failed comparison prints something visible rather
// than empty bytes.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A temporary root holding doc (with a sounds subfolder) and elsewhere. A document is saved as
// doc/lesson.rida and loaded back, so its documentDir is the doc folder. root is declared first,
// so it is destroyed last and removes every file the test made.
struct SavedDocument {
    QTemporaryDir root;
    QString folder, outside;
    Document document{0, nullptr};
    SavedDocument() {
        // Both paths lie under the temporary root, so nothing is written outside it.
        folder = root.filePath(QStringLiteral("doc"));
        outside = root.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(folder + QLatin1String("/sounds"));
        QDir().mkpath(outside);
        const QString path = folder + QLatin1String("/lesson.rida");
        EXPECT_TRUE(document.writeFile(&path, nullptr));
        EXPECT_TRUE(document.loadFile(path, 0));
        // Every relative path expected later is measured from this folder.
        EXPECT_EQ(document.documentDir(), QDir(folder).absolutePath());
    }
};

// A stop_sound editor with the chooser's answer; returns the stored command.
QString chooseSound(SavedDocument &saved, FileAnswers &answers, bool copy, const QString &chosen) {
    // The editor is a child of the local host and dies on return. It starts from "old.wav", so an
    // unchanged result shows that the choice was dropped.
    QWidget host;
    auto *editor = new FileNameEditor(&saved.document, QStringLiteral("*.wav *.mp3"), copy, &host);
    editor->setCommand(commandOf(QStringLiteral("stop_sound"), {QStringLiteral("\"old.wav\"")}));
    answers.chosen = chosen;
    QTest::mouseClick(editor->folderButton(), Qt::LeftButton);
    // value(0) gives an empty string if the command lost all its parameters.
    return editor->command().params.value(0);
}

}  // namespace

TEST(ActionEditors, ChosenFileInsideTheDocumentFolderIsRelative) {
    SavedDocument saved;
    FileAnswers answers;
    const QString inside = saved.folder + QLatin1String("/sounds/ring.wav");
    ASSERT_TRUE(writeTextFile(inside, "RIFF"));
    // A file already under the document folder is stored relative to it without any question, even
    // though copying is allowed.
    EXPECT_EQ(chooseSound(saved, answers, true, inside), QStringLiteral("\"sounds/ring.wav\""));
    EXPECT_TRUE(answers.asked.isEmpty());
}

TEST(ActionEditors, ChosenFileOutsideAsksWhereToTakeItFrom) {
    SavedDocument saved;
    const QString source = saved.outside + QLatin1String("/ring.wav");
    ASSERT_TRUE(writeTextFile(source, "RIFF-bytes"));
    {
        FileAnswers answers;
        answers.answers = {QMessageBox::Cancel};
        // Cancel on the copy question keeps "old.wav" and creates no data folder.
        EXPECT_EQ(chooseSound(saved, answers, true, source), QStringLiteral("\"old.wav\"")) << "Cancel changes nothing";
        ASSERT_EQ(answers.asked.size(), 1);
        // The question's first value is the bare file name; the rest of that question is left
        // unchecked here.
        EXPECT_TRUE(answers.asked[0].startsWith(QLatin1String("copy_to_local:ring.wav|")));
        EXPECT_FALSE(QFileInfo::exists(saved.folder + QLatin1String("/data")));
    }
    {
        FileAnswers answers;
        answers.answers = {QMessageBox::No};
        // No keeps the file where it is, stored relative to the document folder through "..".
        EXPECT_EQ(chooseSound(saved, answers, true, source), QStringLiteral("\"../elsewhere/ring.wav\""));
        EXPECT_FALSE(QFileInfo::exists(saved.folder + QLatin1String("/data")));
    }
    {
        FileAnswers answers;
        answers.answers = {QMessageBox::Yes};
        // Yes copies the bytes into doc/data and stores the path relative to the document.
        EXPECT_EQ(chooseSound(saved, answers, true, source), QStringLiteral("\"data/ring.wav\""));
        EXPECT_EQ(readAll(saved.folder + QLatin1String("/data/ring.wav")), QByteArray("RIFF-bytes"));
    }
    // The data folder now holds ring.wav: Yes replaces it, leaving no backup.
    ASSERT_TRUE(writeTextFile(source, "RIFF-newer"));
    {
        FileAnswers answers;
        // Two questions follow: Yes to copying, then No to overwriting. The old copy is kept, but
        // the command still points at it.
        answers.answers = {QMessageBox::Yes, QMessageBox::No};
        EXPECT_EQ(chooseSound(saved, answers, true, source), QStringLiteral("\"data/ring.wav\""));
        EXPECT_EQ(readAll(saved.folder + QLatin1String("/data/ring.wav")), QByteArray("RIFF-bytes")) << "No keeps it";
        ASSERT_EQ(answers.asked.size(), 2);
        EXPECT_TRUE(answers.asked[1].startsWith(QLatin1String("confirm_file_overwrite:")));
    }
    {
        FileAnswers answers;
        // Yes twice replaces the copy in place. Afterwards the data folder holds only ring.wav,
        // with no .bak beside it.
        answers.answers = {QMessageBox::Yes, QMessageBox::Yes};
        EXPECT_EQ(chooseSound(saved, answers, true, source), QStringLiteral("\"data/ring.wav\""));
        EXPECT_EQ(readAll(saved.folder + QLatin1String("/data/ring.wav")), QByteArray("RIFF-newer"));
        EXPECT_FALSE(QFileInfo::exists(saved.folder + QLatin1String("/data/ring.wav.bak")));
        EXPECT_EQ(QDir(saved.folder + QLatin1String("/data")).entryList(QDir::Files), QStringList{"ring.wav"});
    }
}

// With copying off, a file outside is stored relative to the document, with no question and no
// data folder.
TEST(ActionEditors, OpenDocumentNeverCopies) {
    SavedDocument saved;
    FileAnswers answers;
    const QString other = saved.outside + QLatin1String("/next.rida");
    ASSERT_TRUE(writeTextFile(other, "<x/>"));
    EXPECT_EQ(chooseSound(saved, answers, false, other), QStringLiteral("\"../elsewhere/next.rida\""));
    EXPECT_TRUE(answers.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saved.folder + QLatin1String("/data")));
}

// A plain file named data blocks the folder. After Yes to the copy, the second question reports
// mkdir_error with the folder name, and the command keeps "old.wav".
TEST(ActionEditors, DataFolderTakenByAFileIsReported) {
    SavedDocument saved;
    FileAnswers answers;
    ASSERT_TRUE(writeTextFile(saved.folder + QLatin1String("/data"), "not a folder"));
    const QString source = saved.outside + QLatin1String("/ring.wav");
    ASSERT_TRUE(writeTextFile(source, "RIFF"));
    answers.answers = {QMessageBox::Yes};
    EXPECT_EQ(chooseSound(saved, answers, true, source), QStringLiteral("\"old.wav\""));
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_EQ(answers.asked[1], QStringLiteral("mkdir_error:data"));
}

// A copy cut short by a file-size limit (in a child process, so that the
// limit binds only there) fails whole: the earlier file comes back intact and
// no partial file is left. The limit is reached in the middle of the copy, or
// only by its last few bytes.
TEST(ActionEditors, CopyCutShortKeepsTheEarlierFile) {
    // Two sizes: 256 KiB crosses the 64 KiB limit mid-copy, while LIMIT + 100 crosses it only in
    // the last 100 bytes.
    const int LIMIT = 64 * 1024;
    for (const int size : {256 * 1024, LIMIT + 100}) {
        SCOPED_TRACE(size);
        SavedDocument saved;
        const QString data = saved.folder + QLatin1String("/data");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(writeTextFile(data + QLatin1String("/ring.wav"), "earlier"));
        const QString source = saved.outside + QLatin1String("/ring.wav");
        ASSERT_TRUE(writeTextFile(source, QByteArray(size, 'x')));
        const QString documentDir = saved.document.documentDir();
        // The limit is set only in the child, so the parent and later tests write freely.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIGXFSZ ignored, an oversized write fails with an error instead of killing the
            // child, so the copy code sees the failure.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {LIMIT, LIMIT};
            setrlimit(RLIMIT_FSIZE, &limit);
            QStringList asked;
            // Answers Yes to every question. The expected keys are the copy question, the
            // overwrite question (ring.wav already exists), and third the copy error.
            ActionEditorPrompts::ask = [&asked](QWidget *, QMessageBox::Icon, const QString &key, const QStringList &,
                                                QMessageBox::StandardButtons, QMessageBox::StandardButton) {
                asked << key;
                return QMessageBox::Yes;
            };
            QString text;
            // placeChosenFile is called directly with the document folder, the source and copying
            // allowed; text receives what would be stored.
            const bool placed = FileNameEditor::placeChosenFile(nullptr, documentDir, source, true, &text);
            const bool reported = asked.size() == 3 && asked[2] == QLatin1String("file_copy_error");
            // The exit code tells the parent what happened: 3 means failure was returned and
            // reported, 4 means success was claimed, 5 means failure without the report. _exit
            // leaves without running destructors or exit handlers in the child.
            _exit(!placed && reported ? 3 : placed ? 4 : 5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3) << "4: the copy claimed success; 5: the failure was not reported";
        // The earlier contents must survive, and Hidden in the listing also catches a leftover
        // temporary file.
        EXPECT_EQ(readAll(data + QLatin1String("/ring.wav")), QByteArray("earlier"));
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{"ring.wav"});
    }
}

// A document that was never saved has a null documentDir, so a chosen file cannot be made
// relative.
TEST(ActionEditors, UnsavedDocumentStoresTheAbsolutePath) {
    QTemporaryDir work, elsewhere;
    const QString previous = QDir::currentPath();
    // The current directory is switched to an empty temporary folder, so any data folder or file
    // created relative to it would show up in the final listing.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    Document document(0, nullptr);
    ASSERT_TRUE(document.documentDir().isNull());
    const QString source = elsewhere.filePath(QStringLiteral("ring.wav"));
    ASSERT_TRUE(writeTextFile(source, "RIFF"));
    FileAnswers answers;
    answers.chosen = source;
    QWidget host;
    auto *editor = new PlaySoundEditor(&document, &host);
    editor->setCommand(CommandType(QStringLiteral("play_sound")));
    QTest::mouseClick(editor->folderButton(), Qt::LeftButton);
    // The stored path is the absolute source quoted with quoteActionParameter, followed by the
    // default repeat count 1.
    EXPECT_EQ(commandText(editor->command()), QLatin1String("play_sound(") + quoteActionParameter(source) +
                                                  QLatin1String(",1)"));
    // No question is asked for an unsaved document, even though this editor could copy.
    EXPECT_TRUE(answers.asked.isEmpty());
    // Nothing was created in the current directory.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Puts the process back in its earlier directory for the tests that follow.
    QDir::setCurrent(previous);
}

// The real question box: a file name holding a placeholder sign is shown as
// it is, and the data folder's path fills the second place.
TEST(ActionEditors, TheBoxShowsAFileNameWithAPercentSignAsItIs) {
    SavedDocument saved;
    // The real message box is used here, not the recorded answers.
    ActionEditorPrompts::restoreDefaults();
    const QString source = saved.outside + QLatin1String("/a%2b.wav");
    ASSERT_TRUE(writeTextFile(source, "RIFF"));
    QString shown, title;
    // The zero-delay timer fires once the modal box's own event loop runs. It reads the text and
    // title, then clicks Cancel, so placeChosenFile returns false.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // If no message box is active, shown stays empty and the comparison below fails.
        if (!box) return;
        shown = box->text();
        title = box->windowTitle();
        box->button(QMessageBox::Cancel)->click();
    });
    QString text;
    EXPECT_FALSE(FileNameEditor::placeChosenFile(nullptr, saved.document.documentDir(), source, true, &text));
    const QString data = QDir::cleanPath(saved.folder + QLatin1String("/data"));
    // arg with two strings fills %1 and %2 in one pass, so the %2 inside the file name is not
    // replaced by the folder path.
    EXPECT_EQ(shown, QObject::tr("copy_to_local").arg(QStringLiteral("a%2b.wav"), data));
    EXPECT_TRUE(shown.contains(QLatin1String("a%2b.wav"))) << shown.toStdString();
    EXPECT_EQ(title, QApplication::applicationName());
}

namespace {
// A paint device that keeps the texts drawn on it: a name cut to fit its
// room arrives with an ellipsis instead of its middle.
class TextEngine : public QPaintEngine {
public:
    // A paint engine that draws nothing and only collects the text of each text item, in paint
    // order.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    // Text arrives here exactly as painted, so a name elided to fit shows up with its ellipsis.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    // User marks the engine as one of its own rather than a built-in kind.
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

// A 4000 by 4000 device at 96 dpi that is large enough to take a whole viewport; every painter on
// it uses the recording engine.
class TextDevice : public QPaintDevice {
public:
    // paintEngine is const but must hand out an engine that records, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // The scaled pixel ratio is the plain ratio 1 times devicePixelRatioFScale.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    mutable TextEngine engine;
};
}  // namespace

// The lists of the command, tool, page and orientation choosers are wide enough for their
// longest name in either language: a name cut in the middle reads as another.
TEST(ActionEditors, ChooserListsShowEveryNameWhole) {
    // The test runs once per language, loading its strings file before the editors are built so
    // the combos hold translated names.
    Application *application = Application::instance();
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(application->loadLanguage(application->resourcesPath() + QLatin1String("/languages/strings_") +
                                              QLatin1String(language) + QLatin1String(".xml")));
        Harness h;
        // A narrow host: the lists must still widen their popups to fit the longest name.
        h.host.resize(400, 100);
        h.host.show();
        auto *commands = new CommandEditor(&h.document, &h.host);
        // The command chooser gets an empty command, which shows its placeholder as its first
        // item.
        commands->setCommand(CommandType());
        auto *tools = new ToolEditor(&h.document, &h.host);
        auto *pages = new GotoPageEditor(&h.document, &h.host);
        auto *print = new PrintEditor(&h.host);
        for (QComboBox *combo : {commands->comboBox(), tools->comboBox(), pages->comboBox(), print->comboBox()}) {
            TextDevice device;
            // Opening the popup lays the list out at its real width.
            combo->showPopup();
            QAbstractItemView *list = combo->view();
            for (int i = 0; i < combo->count(); ++i) {
                // Scrolling to each item before rendering makes every row be painted at least
                // once, even rows below the visible part.
                list->scrollTo(combo->model()->index(i, 0));
                list->viewport()->render(&device);
            }
            combo->hidePopup();
            QStringList names;
            for (int i = 0; i < combo->count(); ++i) names << combo->itemText(i);
            // Every item's full text must have been drawn somewhere.
            for (const QString &name : names) EXPECT_TRUE(device.engine.texts.contains(name)) << name.toStdString();
            device.engine.texts.removeDuplicates();
            // Any drawn text holding an ellipsis, U+2026, fails unless it is itself one of the
            // names.
            for (const QString &text : device.engine.texts)
                EXPECT_FALSE(text.contains(QChar(0x2026)) && !names.contains(text)) << text.toStdString();
        }
    }
    // Puts the English strings back for the tests that follow.
    ASSERT_TRUE(application->loadLanguage(application->resourcesPath() + QLatin1String("/languages/strings_en_US.xml")));
}
