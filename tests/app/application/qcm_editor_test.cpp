// The multiple-choice editor: its definition text (written, read, and as the
// core reads it), a mutation run of the reader, and the dialog driven by
// mouse and keyboard.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QMessageBox>

#include <functional>

#include "app/application/action_fixture.h"
#include "app/application/application_fixture.h"
#include "core/document/listed_objects.h"
#include "core/model/object_state.h"
#include "ui_base/document_prompts.h"
#include "core/model/builders.h"
#include "core/graph/object_graph.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/graph/object_lists.h"
#include "ui_base/qcm_definition.h"
#include "panels/qcm_dialog.h"
#include "support/seeded_mutator.h"

namespace {

// Builds a response on the heap with the given text, correctness and value; every other field
// keeps QcmResponse's defaults. The value defaults to the text "0". The callers append the pointer
// to a definition's responses list.
QcmResponse *answer(const QString &text, bool correct = false, const QString &value = QStringLiteral("0")) {
    auto *response = new QcmResponse;
    response->text = text;
    response->correct = correct;
    response->value = value;
    return response;
}

// StringBuffer's data may be null, and building a std::string from a null pointer is undefined, so
// a null buffer is compared as the empty string.
std::string bufferText(const StringBuffer &buffer) { return buffer.data ? buffer.data : ""; }

// Compares field by field rather than by written text, so a failure names the field that differs.
// The size ASSERT returns before the loop could index past the end of the shorter list.
void expectSameDefinition(const QcmDefinition &a, const QcmDefinition &b) {
    EXPECT_EQ(a.unique, b.unique);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font_name, b.font_name);
    EXPECT_EQ(a.font_style, b.font_style);
    EXPECT_EQ(a.font_size, b.font_size);
    ASSERT_EQ(a.responses.size(), b.responses.size());
    for (int i = 0; i < a.responses.size(); ++i) {
        SCOPED_TRACE(i);
        const QcmResponse &x = *a.responses[i], &y = *b.responses[i];
        EXPECT_EQ(x.text, y.text);
        EXPECT_EQ(x.font_name, y.font_name);
        EXPECT_EQ(x.font_style, y.font_style);
        EXPECT_EQ(x.font_size, y.font_size);
        EXPECT_EQ(x.value, y.value);
        EXPECT_EQ(x.check, y.check);
        EXPECT_EQ(x.correct, y.correct);
    }
}

}  // namespace

// Pins the exact written form: every key is written, an empty font_style included, and the flags
// are written as "on" and "off". The literal must equal what the definition writes, it must read
// back to the same fields, and what is read must write the literal again.
TEST(QcmText, TheWrittenExampleIsExactAndReadsBack) {
    const QString example = QStringLiteral(
        "config(type=\"unique\",button=\"radio\");question(text=\"Q?\",font_name=\"Arial\",font_style=\"\","
        "font_size=\"18\");response(text=\"A\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",value=\"0\","
        "check=\"off\",correct=\"on\");");
    QcmDefinition definition;
    definition.unique = true;
    definition.text = QStringLiteral("Q?");
    definition.font_name = QStringLiteral("Arial");
    definition.font_size = QStringLiteral("18");
    // The answer keeps value "0" and check false, which the example writes as value="0" and
    // check="off".
    definition.responses.append(answer(QStringLiteral("A"), true));
    EXPECT_EQ(definition.toString(), example);
    const QcmDefinition read(example);
    expectSameDefinition(read, definition);
    EXPECT_EQ(read.toString(), example);
}

// Whatever characters the texts, fonts, styles, sizes and values hold, the
// written text reads back to the same definition.
TEST(QcmText, EveryFieldRoundTripsWhateverItHolds) {
    // Markup characters, quotes, backslashes (one of them trailing), text that already looks like
    // entities, non-ASCII characters, an empty string, and text shaped like statement syntax. The
    // last would end a statement early if it were written unescaped.
    const QString awkward[] = {
        QStringLiteral("a<b & c"), QStringLiteral("say \"yes\""), QStringLiteral("back\\slash\\"),
        QStringLiteral("\\\""), QStringLiteral("&amp; &lt;"), QStringLiteral("\xC3\xA9l\xC3\xA8ve"),
        QString(), QStringLiteral("(x);y=\"z\","),
    };
    for (const QString &value : awkward) {
        SCOPED_TRACE(value.toStdString());
        QcmDefinition definition;
        definition.unique = false;
        definition.text = value;
        definition.font_name = value;
        definition.font_style = value;
        // The size is set to non-numeric text too; the editor holds it as a string, so the round
        // trip must keep it exactly as it is.
        definition.font_size = value;
        QcmResponse *response = answer(value, true, value);
        response->font_name = value;
        response->font_style = value;
        response->font_size = value;
        response->check = true;
        definition.responses.append(response);
        // A plain second answer shows that the first answer's awkward values neither leak into the
        // next statement nor swallow it.
        definition.responses.append(answer(QStringLiteral("second")));
        expectSameDefinition(QcmDefinition(definition.toString()), definition);
    }
}

TEST(QcmText, ReadingRules) {
    struct Case {
        const char *name;
        const char *text;
        bool unique;
        const char *question;
        QStringList answers;
    } cases[] = {
        {"line breaks and tabs are dropped", "question(text=\"a<br/>b<br>c<tab/>d<tab>e\");", true, "abcde", {}},
        {"entities are decoded, &amp; last", "question(text=\"&amp;lt; &lt;b&gt;\");", true, "&lt; <b>", {}},
        {"a quote written as an entity is a quote, as the page shows it",
         "question(text=\"say &quot;hi&quot; &amp;quot;\");response(text=\"&quot;A&quot;\");", true,
         "say \"hi\" &quot;", {"\"A\""}},
        {"no config reads as single choice", "response(text=\"A\");", true, "", {"A"}},
        {"another type is multiple choice", "config(type=\"many\");", false, "", {}},
        {"garbage around statements", "xx(response(text=\"A\");yy;response(text=\"B\",junk);zz", true, "", {"A"}},
        {"unknown statements are skipped", "other(text=\"Z\");response(text=\"B\");", true, "", {"B"}},
        {"nothing readable", "garbage", true, "", {}},
    };
    // In the garbage case the reader finds response(text="A") inside "xx(". It drops
    // response(text="B",junk) because "junk" is not a key="value" pair, and it ignores the text
    // between and after statements, leaving the single answer "A".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QcmDefinition read{QString::fromUtf8(c.text)};
        EXPECT_EQ(read.unique, c.unique);
        EXPECT_EQ(read.text, QString::fromUtf8(c.question));
        QStringList texts;
        for (const QcmResponse *response : read.responses) texts << response->text;
        EXPECT_EQ(texts, c.answers);
    }
}

// A key that an answer leaves out takes its default, not the answer before's.
TEST(QcmText, EachAnswerStartsFromTheDefaults) {
    // Answer A sets every key and B sets only its text. If the values of one answer carried over
    // to the next, B would read as Times, bold, 30, value 2, checked and correct.
    const QcmDefinition read(QStringLiteral(
        "response(text=\"A\",font_name=\"Times\",font_style=\"bold\",font_size=\"30\",value=\"2\",check=\"on\","
        "correct=\"on\");response(text=\"B\");"));
    ASSERT_EQ(read.responses.size(), 2);
    // A default-constructed response gives the expected values, so the test does not restate them.
    // The check and correct flags are compared with false directly.
    const QcmResponse defaults;
    const QcmResponse &b = *read.responses[1];
    EXPECT_EQ(b.text, QStringLiteral("B"));
    EXPECT_EQ(b.font_name, defaults.font_name);
    EXPECT_EQ(b.font_style, defaults.font_style);
    EXPECT_EQ(b.font_size, defaults.font_size);
    EXPECT_EQ(b.value, defaults.value);
    EXPECT_FALSE(b.check);
    EXPECT_FALSE(b.correct);
}

// The core reads what the editor writes into the same question.
TEST(QcmText, TheCoreReadsTheSameQuestion) {
    // The list comes from create_object_list, and create_mcq adds the question to it; the list is
    // freed at the end of the test.
    ObjectList *list = create_object_list();
    McqData *core = get_mcq_data(create_mcq(list));
    ASSERT_NE(core, nullptr);
    QcmDefinition definition;
    definition.unique = false;
    // The quotes, markup characters and trailing backslash must be escaped by the writer so that
    // the core's parser still finds the end of each value.
    definition.text = QStringLiteral("Which are \"even\"? a<b & c \\");
    definition.font_name = QStringLiteral("Times New Roman");
    definition.font_style = QStringLiteral("italic");
    definition.font_size = QStringLiteral("24");
    definition.responses.append(answer(QStringLiteral("2"), true, QStringLiteral("1.5")));
    definition.responses.append(answer(QStringLiteral("3"), false, QStringLiteral("-1")));
    QcmResponse *third = answer(QStringLiteral("font \"quoted\""), true, QStringLiteral("0.25"));
    third->font_name = QStringLiteral("My \"odd\" \\ font");
    third->font_size = QStringLiteral("12");
    third->check = true;
    definition.responses.append(third);
    // The written text is kept in a variable so that the same bytes can be printed when parsing
    // fails.
    const QByteArray text = definition.toString().toUtf8();
    ASSERT_EQ(1, parse_mcq_config(core, text.constData())) << text.constData();
    EXPECT_EQ(core->type, MCQ_MULTIPLE);
    // The core keeps question and answer texts in their entity-escaped form, so those texts are
    // compared through escapeQcmEntities. Font names and styles are compared as they were written.
    EXPECT_EQ(bufferText(core->question), escapeQcmEntities(definition.text).toStdString());
    EXPECT_EQ(bufferText(core->font_name), "Times New Roman");
    EXPECT_EQ(bufferText(core->font_style), "italic");
    EXPECT_EQ(core->font_size, 24);
    ASSERT_EQ(core->response_count, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QcmResponse &mine = *definition.responses[i];
        const McqResponse &theirs = core->responses[i];
        EXPECT_EQ(bufferText(theirs.text), escapeQcmEntities(mine.text).toStdString());
        EXPECT_EQ(bufferText(theirs.font_name), mine.font_name.toStdString());
        // The core holds sizes as integers and values as doubles: "24" becomes 24, and the values
        // "1.5", "-1" and "0.25" become 1.5, -1.0 and 0.25.
        EXPECT_EQ(theirs.font_size, mine.font_size.toInt());
        // The core's flags are integers, so any nonzero value counts as set.
        EXPECT_EQ(theirs.correct != 0, mine.correct);
        EXPECT_EQ(theirs.checked != 0, mine.check);
        EXPECT_DOUBLE_EQ(theirs.value, mine.value.toDouble());
    }
    free_object_list(&list, nullptr, nullptr);
}

namespace {

// The format's own definition of a reading: the statement and pair
// expressions, minimal, each searched after the previous match.
QcmDefinition readByExpressions(const QString &definition) {
    // In "quoted", each character of a value is either a non-backslash, non-quote character, an
    // escaped quote or an escaped backslash. A backslash before any other character does not
    // match, so text="\q" is not a value.
    const QString word = QStringLiteral("(\\w+)");
    const QString quoted = QStringLiteral("\"(([^\\\\\"]|\\\\\"|\\\\\\\\)*)\"");
    const QString pair = word + QLatin1Char('=') + quoted;
    // A statement is a name, one or more comma-separated pairs in parentheses, then ");". Nothing
    // else may appear between pairs, so "response(text="B",junk);" fails. setMinimal makes the
    // quantifiers lazy, so a match ends at the first ");" that completes it.
    QRegExp statement(word + QStringLiteral("\\((") + pair + QStringLiteral("(,") + pair + QStringLiteral(")*)\\);"));
    QRegExp pairs(pair + QStringLiteral(",?"));
    statement.setMinimal(true);
    pairs.setMinimal(true);
    QString text;
    // Each search resumes at the end of the previous match, so one stretch of text is never taken
    // by two statements.
    for (int at = statement.indexIn(definition); at >= 0;
         at = statement.indexIn(definition, at + statement.matchedLength())) {
        // Only the matched statements are kept; all text between them is dropped.
        text += statement.cap(0);
    }
    // The statements found, read by the editor: the same definition as the
    // whole text gives when both find the same statements.
    return QcmDefinition(text);
}

}  // namespace

// For 3000 seeded mutations, reading the whole text must write the same definition as reading only
// the statements that the expressions find. Comparing the written texts compares all fields in one
// string.
TEST(QcmText, TheScanFindsWhatTheFormatsExpressionsFind) {
    const std::vector<std::string> seeds = {
        "config(type=\"unique\",button=\"radio\");question(text=\"Q?\");response(text=\"A\",check=\"on\");",
        "xx(response(text=\"a\\\\\\\"b\");yy;response(text=\"B\",junk);response(a=\"1\",b=\"2\");",
        "response(text=\"\\q\");response(text=\"ok\")",
    };
    const std::vector<std::string> tokens = {"(", ")", ";", ",", "\"", "\\", "=", "response", "text", "a"};
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        // Each seed replays the same mutation, and seed modulo 3 chooses which of the three seeds
        // is mutated.
        SeededMutator mutator = {seed, &tokens};
        const std::string bytes = mutator.mutate(seeds[seed % seeds.size()], seeds);
        // With the explicit size, bytes after an embedded NUL are kept. Qt replaces invalid UTF-8
        // sequences, so the text read may differ from the bytes, but both readers see the same
        // QString.
        const QString text = QString::fromUtf8(bytes.data(), int(bytes.size()));
        // On failure, the mutated text is printed.
        SCOPED_TRACE(bytes);
        ASSERT_EQ(QcmDefinition(text).toString(), readByExpressions(text).toString());
    }
}

// Whatever the bytes, what the reader found writes a text that reads back to
// itself.
TEST(QcmText, MutatedTextsReadToADefinitionThatRoundTrips) {
    // The corpus maps names to texts; only the texts are used, appended to the seeds.
    const std::map<std::string, std::string> corpus = load_mutation_corpus("tests/data/fuzz/mcq_config");
    std::vector<std::string> seeds = {
        "config(type=\"unique\",button=\"radio\");question(text=\"Q?\",font_name=\"Arial\",font_style=\"\","
        "font_size=\"18\");response(text=\"A\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",value=\"0\","
        "check=\"off\",correct=\"on\");",
        "response(text=\"a\\\\\\\"b\");response(text=\"&lt;br/&gt;\");",
    };
    for (const auto &entry : corpus) seeds.push_back(entry.second);
    const std::vector<std::string> tokens = {"(", ")", ";", ",", "\"", "\\", "=", "response", "config", "text",
                                             "<br/>", "&amp;", "\xC3\xA9"};
    // The first reading may lose garbage, but what is written must then be a fixed point. For
    // example, "response(text="B",junk);" reads to no answer, so the written text lacks it, and
    // reading that text again writes the same string.
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        SeededMutator mutator = {seed, &tokens};
        const std::string text = mutator.mutate(seeds[seed % seeds.size()], seeds);
        SCOPED_TRACE(seed);
        const QcmDefinition read(QString::fromUtf8(text.data(), int(text.size())));
        const QString written = read.toString();
        const QcmDefinition again(written);
        ASSERT_EQ(again.toString(), written);
    }
}

// ---------------------------------------------------------------------------
// The dialog.

namespace {

// Returns the persistent editor placed on that cell. indexWidget gives null for a cell that has
// none.
QWidget *cellEditor(QCMDialog &dialog, int row, int column) {
    return dialog.answersView()->indexWidget(dialog.model()->index(row, column));
}

// Column 0 holds a button: the remove button on an answer row and the add button on the row after
// the last answer. So passing the current answer count clicks the add button. If the editor is
// missing, the ASSERT leaves only this helper.
void clickCell(QCMDialog &dialog, int row) {
    auto *editor = qobject_cast<AddRemoveAnswerEditor *>(cellEditor(dialog, row, 0));
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->button(), Qt::LeftButton);
}

// A user clicks a choice on its round mark or its label: the button may be
// stretched far past them, and a click on the blank rest does nothing.
void clickChoice(QRadioButton *button) {
    // initFrom copies the button's geometry and state into the option, so the indicator rect is in
    // the button's own coordinates. The click lands at that rect's centre.
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect mark = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    ASSERT_TRUE(mark.isValid());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, mark.center());
}

QStringList texts(const QcmDefinition &definition) {
    QStringList result;
    for (const QcmResponse *response : definition.responses) result << response->text;
    return result;
}

}  // namespace

TEST(QcmDialog, AnswersAreAddedAndRemovedByTheirButtons) {
    QcmDefinition definition;
    QCMDialog dialog(nullptr, &definition);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // An empty definition shows no answer rows.
    EXPECT_EQ(dialog.model()->rowCount(), 1);   // only the add row
    EXPECT_NE(cellEditor(dialog, 0, 0), nullptr);
    // The add row has no editor in column 2.
    EXPECT_EQ(cellEditor(dialog, 0, 2), nullptr);
    // Each click passes the current answer count, so it always hits the add row, which moves down
    // one row after every click.
    for (int i = 0; i < 3; ++i) clickCell(dialog, definition.responses.size());
    ASSERT_EQ(definition.responses.size(), 3);
    // Column 2 edits the answer text, giving "1", "2" and "3"; column 1 edits correctness.
    for (int i = 0; i < 3; ++i) dialog.model()->setData(dialog.model()->index(i, 2), QString::number(i + 1));
    dialog.model()->setData(dialog.model()->index(0, 1), true);
    dialog.questionEdit()->setText(QStringLiteral("Which numbers are odd?"));
    saveScreenshot(&dialog, QStringLiteral("qcm-editor.png"));
    // Row 1's button removes "2", leaving two answer rows and the add row.
    clickCell(dialog, 1);                       // remove the second
    EXPECT_EQ(texts(definition), (QStringList{"1", "3"}));
    EXPECT_EQ(dialog.model()->rowCount(), 3);
    // Each answer row has its three editors, the add row only its button.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) EXPECT_NE(cellEditor(dialog, row, column), nullptr);
    EXPECT_EQ(cellEditor(dialog, 2, 1), nullptr);
}

TEST(QcmDialog, EditsReachTheDefinitionAsTheyAreMade) {
    QcmDefinition definition(QStringLiteral("config(type=\"unique\");question(text=\"Q\");response(text=\"A\");"));
    QCMDialog dialog(nullptr, &definition);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.singleChoiceButton()->isChecked());
    EXPECT_EQ(dialog.questionEdit()->text(), QStringLiteral("Q"));

    // The choice is written to the definition as soon as it is clicked, not only on OK.
    clickChoice(dialog.multiChoiceButton());
    EXPECT_FALSE(definition.unique);
    dialog.questionEdit()->setFocus();
    // The cursor sits after "Q", so typing "?" gives "Q?"; the definition already holds it after
    // that single key.
    QTest::keyClicks(dialog.questionEdit(), QStringLiteral("?"));
    EXPECT_EQ(definition.text, QStringLiteral("Q?"));

    auto *correct = qobject_cast<CorrectAnswerEditor *>(cellEditor(dialog, 0, 1));
    ASSERT_NE(correct, nullptr);
    QTest::mouseClick(correct->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(definition.responses[0]->correct);   // stored at once

    auto *line = qobject_cast<QLineEdit *>(cellEditor(dialog, 0, 2));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // The whole text is selected so that typing "B" replaces "A".
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("B"));
    // Return commits the cell and does not trigger the dialog's OK button.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(definition.responses[0]->text, QStringLiteral("B"));   // Return stores it
    EXPECT_TRUE(dialog.isVisible());                                 // and the dialog stays

    // A text still being typed is kept by OK.
    line->setFocus();
    // The cursor stays after "B", so "C" is appended and is not yet committed.
    QTest::keyClicks(line, QStringLiteral("C"));
    ASSERT_EQ(line->text(), QStringLiteral("BC"));
    // OK must store the text still held in the editor.
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(definition.responses[0]->text, QStringLiteral("BC"));
}

// A line edit cuts its text at 32767 characters by default: a long answer
// read from a file was cut by OK though nobody touched it, and a long
// question by the first key typed into it.
TEST(QcmDialog, LongTextsAreKeptWhole) {
    // The text is 40000 'w' characters, a character outside the basic plane (two UTF-16 code
    // units), then "end": 40005 units, past the default limit. The surrogate pair would be split
    // by a cut at 32767 only if the cut fell there, but the "end" check catches any cut.
    const QString longWord = QString(40000, QLatin1Char('w')) + QStringLiteral("\U0001F600end");
    QcmDefinition definition;
    definition.text = longWord;
    auto *response = new QcmResponse;
    response->text = longWord;
    definition.responses.append(response);
    QCMDialog dialog(nullptr, &definition);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.questionEdit()->setFocus();
    // The argument false moves the cursor to the end without selecting, so "?" is appended and
    // does not replace the text.
    dialog.questionEdit()->end(false);
    QTest::keyClicks(dialog.questionEdit(), QStringLiteral("?"));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(definition.text, longWord + QLatin1Char('?'));
    ASSERT_EQ(definition.responses.size(), 1);
    // The answer is never touched, yet it must survive OK whole.
    EXPECT_EQ(definition.responses[0]->text, longWord);
}

TEST(QcmDialog, TheKeyboardAloneAddsAnAnswerAndAccepts) {
    QcmDefinition definition;
    QCMDialog dialog(nullptr, &definition);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *add = qobject_cast<AddRemoveAnswerEditor *>(cellEditor(dialog, 0, 0));
    ASSERT_NE(add, nullptr);
    add->button()->setFocus();
    // Space activates the focused button, adding the first answer with no mouse.
    QTest::keyClick(add->button(), Qt::Key_Space);
    ASSERT_EQ(definition.responses.size(), 1);
    auto *line = qobject_cast<QLineEdit *>(cellEditor(dialog, 0, 2));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("typed"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(definition.responses[0]->text, QStringLiteral("typed"));
    // Escape rejects the dialog; the text committed by Return was already stored, as checked
    // above.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

// A question being edited is not dropped without a word when its window goes
// (closed, quit from another window, another file opened into it): it is
// written to the object first, so that the question about unsaved work covers
// it; that question is answered Cancel here.
TEST(QcmDialog, AnEditIsKeptWhenItsWindowGoes) {
    using namespace action_fixture;
    QTemporaryDir folder;
    // The editor is modal: the second window is not focused under it.
    for (const WindowLeaving &way : waysAWindowGoes(folder, false)) {
        SCOPED_TRACE(way.name);
        Window w("one_point.rida");
        Document *document = w.document();
        CoreDocument *core = document->coreDocument();
        Figure *figure = get_document_figure(core);
        // The question is added to the figure's objects, given its runtime state, then given an
        // id, which is read only after object_id.
        FigureObject *question = create_mcq(figure->objects);
        ASSERT_NE(question, nullptr);
        init_object_runtime(question, figure);
        object_id(figure->objects, question);
        int id = question->id;
        // The document is marked saved and the changes are processed, so the only unsaved work
        // when the window goes is the dialog's edit.
        mark_document_saved(core);
        document->processChanges();
        // Lists the question by its id; the check at the end reads the configuration of listed
        // object 0.
        ASSERT_EQ(list_objects_by_id(core, 1, &id), 1);
        QStringList asked;
        // The editor is modal, and onEditQCM returns only when the dialog closes, so the typing
        // and the leaving are queued to run inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QCMDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->questionEdit(), QStringLiteral("Changed?"));
            // Tries this way of leaving, answers its prompts Cancel, and collects the prompt keys
            // shown.
            asked = leaveAnsweringCancel(way, w.window);
            // After Cancel the dialog may still be open; rejecting it lets onEditQCM return. The
            // check avoids acting on a dialog that has already closed.
            if (QApplication::activeModalWidget() == dialog) dialog->reject();
        });
        w.view()->onEditQCM();
        EXPECT_EQ(asked, QStringList{QStringLiteral("confirm_on_close")});
        ASSERT_TRUE(keptAfterLeaving(w)) << "Cancel keeps the window";
        ASSERT_EQ(list_objects_by_id(core, 1, &id), 1);
        // Holds only if the typed text was written to the object before the unsaved-work question
        // was asked.
        EXPECT_TRUE(document->listedObjectQcmConfig(0).contains(QStringLiteral("Changed?")));
        // Closes any window that this way of leaving opened, so the next case starts with only its
        // own window.
        closeOtherWindows(w);
    }
}
