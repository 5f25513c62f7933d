// Texts edited in place on the page, as a person does it: the text tool's
// click opens the editor over the page, typing fills it, the tool bar makes a
// word bold and red, the pointer tool ends the edit, one Ctrl+Z takes the
// whole edit back, and the file keeps the markup. Also the Edit menu's
// commands while the editor has the keyboard, and the ends of an edit that
// the window or a Revert force.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <cstring>

#include "app/application.h"
#include "app/application_services.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/document/document_input.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/text_editing.h"
#include "core/graph/object_links.h"
#include "core/model/object_accessors.h"
#include "core/base/number_value.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/model/object_state.h"
#include "core/model/selection_attributes.h"
#include "core/objects/text_payloads.h"
#include "panels/attributes_view.h"
#include "ui_base/document_prompts.h"
#include "ui_base/palette.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "view/text_editor_table.h"

namespace {
Application *app() { return Application::instance(); }

Figure *figureOf(MainWindow *window) { return get_document_figure(window->document()->coreDocument()); }

std::vector<FigureObject *> textsOf(MainWindow *window) {
    std::vector<FigureObject *> texts;
    for (FigureObject *object = figureOf(window)->objects->first; object; object = object->next)
        if (get_text_data(object)) texts.push_back(object);
    return texts;
}

QString markupOf(FigureObject *text) {
    const TextData *data = get_text_data(text);
    return data && data->markup ? QString::fromUtf8(data->markup) : QString();
}




// A creator window on a copy of the blank test document.
struct EditWindow {
    EditWindow() {
        path = folder.filePath(QStringLiteral("texts.rida"));
        EXPECT_TRUE(QFile::copy(QLatin1String(APP_SOURCE_DIR "/tests/data/app/blank_pages.rida"), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(app()->createMainWindow(CREATOR_EDITION, path));
        window = app()->windows().last();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        view = window->pageView();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        document = window->document();
        table = view->textEditorTable();
        editor = view->textEditor();
    }
    ~EditWindow() {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose);
            // Nothing to ask: the test's changes are dropped. A text still
            // being edited ends with the close and counts as a change: it is
            // dropped too.
            mark_document_saved(window->document()->coreDocument());
            DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) { return QMessageBox::Discard; };
            window->close();
            DocumentPrompts::restoreDefaults();
            QCoreApplication::processEvents();
        }
    }
    // A new free text at the page pixel, its editor open.
    void openNewText(double x, double y) {
        document->setTool(QStringLiteral("text_tool"), true);
        clickPage(view, x, y);
    }
    QTemporaryDir folder;
    QString path;
    MainWindow *window = nullptr;
    GraphicView *view = nullptr;
    Document *document = nullptr;
    TextEditorTable *table = nullptr;
    FigureTextEdit *editor = nullptr;
};

QAction *editAction(MainWindow *window, const char *key) {
    return window->menuHandler()->action(QLatin1String(key));
}

}  // namespace

TEST(TextEditing, TypeBoldRedUndoSaveAndReopen) {
    EditWindow w;
    ASSERT_NE(w.editor, nullptr);
    ASSERT_NE(w.table, nullptr);
    ASSERT_EQ(0, can_undo(w.document->coreDocument())) << "a document just read has no undo step";
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible()) << "the text tool's click opens the editor";
    EXPECT_TRUE(w.editor->hasFocus());
    EXPECT_TRUE(w.table->toolBar->isVisible()) << "a free text shows the format tool bar";
    EXPECT_EQ(w.table->toolBar->y() + w.table->toolBar->sizeHint().height(), w.editor->y())
        << "just above the editor";
    EXPECT_EQ(w.view->textEditor(), w.window->textEditor());

    const int widthBefore = w.editor->width();
    QTest::keyClicks(w.editor, QStringLiteral("Hello world"));
    EXPECT_EQ(w.editor->document()->toPlainText(), QStringLiteral("Hello world"));
    EXPECT_GT(w.editor->width(), widthBefore) << "an automatic width grows with the text";

    // "world" selected, then bold and red from the tool bar.
    QTextCursor cursor = w.editor->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    w.editor->innerEditor()->setTextCursor(cursor);
    QTest::mouseClick(w.table->boldButton, Qt::LeftButton);
    EXPECT_TRUE(w.table->boldButton->isChecked());
    w.table->textColorPicker->onRgbChanged(qRgb(255, 0, 0));
    EXPECT_TRUE(w.editor->hasFocus()) << "a format gesture gives the keyboard back to the editor";

    // The pointer tool ends the edit; the markup holds both runs.
    w.document->setPointerTool();
    EXPECT_FALSE(w.editor->isVisible());
    EXPECT_FALSE(w.table->toolBar->isVisible());
    std::vector<FigureObject *> texts = textsOf(w.window);
    ASSERT_EQ(texts.size(), 1u);
    const QString markup = markupOf(texts[0]);
    EXPECT_TRUE(markup.contains(QStringLiteral("Hello "))) << markup.toStdString();
    EXPECT_TRUE(markup.contains(QStringLiteral("<B>"))) << markup.toStdString();
    EXPECT_TRUE(markup.contains(QStringLiteral("<FC color="))) << markup.toStdString();
    EXPECT_TRUE(markup.contains(QStringLiteral("255"))) << markup.toStdString();
    EXPECT_LT(markup.indexOf(QStringLiteral("Hello")), markup.indexOf(QStringLiteral("<B>")))
        << "only the second word is bold";

    // One Ctrl+Z takes the whole edit back, not a word or a format of it.
    focus(w.window);
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    texts = textsOf(w.window);
    for (FigureObject *text : texts)
        EXPECT_FALSE(markupOf(text).contains(QStringLiteral("Hello"))) << "no word of the edit is left";
    const int redoKey = QKeySequence(QKeySequence::Redo)[0];
    QTest::keyClick(w.view, Qt::Key(redoKey & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(redoKey & Qt::KeyboardModifierMask));
    texts = textsOf(w.window);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(markupOf(texts[0]), markup);

    // Saved and read in a new window: the same markup.
    ASSERT_TRUE(w.document->saveFile());
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    MainWindow *second = app()->windows().last();
    ASSERT_TRUE(second->document()->loadFile(w.path, 0));
    std::vector<FigureObject *> reread = textsOf(second);
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(markupOf(reread[0]), markup);
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->close();
    QCoreApplication::processEvents();
}

// The text tool's click makes the text and the edit fills it: the one step
// they make undoes to the page as it was, with no empty text left behind
// (it would be saved, unseen), and nothing earlier is left to undo.
TEST(TextEditing, UndoOfANewTextLeavesNoEmptyText) {
    EditWindow w;
    CoreDocument *core = w.document->coreDocument();
    char *before = nullptr;
    int beforeLength = 0;
    ASSERT_EQ(1, write_figure_and_view(nullptr, get_document_figure(core), &before, &beforeLength));
    const std::string figureBefore(before, (size_t)beforeLength);
    release_block(before);

    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("Hello"));
    w.document->setPointerTool();
    ASSERT_EQ(textsOf(w.window).size(), 1u);

    focus(w.window);
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textsOf(w.window).size(), 0u) << "the new text goes with its step";
    EXPECT_EQ(0, can_undo(core));
    char *after = nullptr;
    int afterLength = 0;
    ASSERT_EQ(1, write_figure_and_view(nullptr, get_document_figure(core), &after, &afterLength));
    EXPECT_EQ(figureBefore, std::string(after, (size_t)afterLength));
    release_block(after);
}

TEST(TextEditing, ScreenshotOfTheEditorAndItsToolBar) {
    EditWindow w;
    w.openNewText(150, 250);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("Area of the triangle"));
    QTextCursor cursor = w.editor->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    w.editor->innerEditor()->setTextCursor(cursor);
    QTest::mouseClick(w.table->boldButton, Qt::LeftButton);
    w.table->textColorPicker->onRgbChanged(qRgb(200, 0, 0));
    cursor.setPosition(w.editor->document()->characterCount() - 1);
    w.editor->innerEditor()->setTextCursor(cursor);
    saveScreenshot(w.window, QStringLiteral("text-editing.png"));
    w.document->setPointerTool();
}

TEST(TextEditing, EditMenuReachesOnlyTheEditorWhileItHasTheKeyboard) {
    EditWindow w;
    // A copied object in the core's clipboard must stay untouched.
    w.document->setTool(QStringLiteral("point_tool"), true);
    clickPage(w.view, 400, 300);
    w.document->setPointerTool();
    select_all(w.document->coreDocument());
    ASSERT_EQ(1, copy_selection(w.document->coreDocument()));
    const int objectsBefore = int(textsOf(w.window).size());

    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->hasFocus());
    QTest::keyClicks(w.editor, QStringLiteral("abc def"));
    MenuHandler *menus = w.window->menuHandler();
    ASSERT_NE(menus, nullptr);
    menus->updateActions();
    QAction *cut = editAction(w.window, "edit_cut_menu"), *copy = editAction(w.window, "edit_copy_menu"),
            *paste = editAction(w.window, "edit_paste_menu"), *selectAll = editAction(w.window, "edit_selectall_menu"),
            *undo = editAction(w.window, "edit_undo_menu"), *del = editAction(w.window, "edit_delete_menu");
    ASSERT_TRUE(cut && copy && paste && selectAll && undo && del);
    EXPECT_FALSE(cut->isEnabled()) << "no selection in the editor";
    EXPECT_FALSE(copy->isEnabled());
    selectAll->trigger();
    EXPECT_TRUE(w.editor->textCursor().hasSelection());
    EXPECT_TRUE(cut->isEnabled()) << "the states follow the editor's cursor";
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc def"));
    QTextCursor end = w.editor->textCursor();
    end.movePosition(QTextCursor::End);
    w.editor->innerEditor()->setTextCursor(end);
    paste->trigger();
    EXPECT_EQ(w.editor->document()->toPlainText(), QStringLiteral("abc defabc def"));
    undo->trigger();
    EXPECT_NE(w.editor->document()->toPlainText(), QStringLiteral("abc defabc def")) << "undo stays in the editor";
    EXPECT_TRUE(w.editor->document()->toPlainText().startsWith(QStringLiteral("abc")));
    EXPECT_TRUE(w.editor->isVisible());
    EXPECT_EQ(int(textsOf(w.window).size()), objectsBefore + 1);
    EXPECT_NE(1, is_clipboard_empty(get_core_application())) << "the core's clipboard is kept";

    // The attributes panel's colour and text groups stay out of the edit.
    // Emptied by the user, an Undo gives the text back in the editor.
    const QString typed = w.editor->document()->toPlainText();
    selectAll->trigger();
    del->trigger();
    EXPECT_TRUE(w.editor->document()->isEmpty());
    menus->updateActions();
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(w.editor->isVisible()) << "undo of the deletion stays in the editor";
    EXPECT_EQ(w.editor->document()->toPlainText(), typed) << "and brings the deleted text back";
    // Ctrl+Z typed into the editor does the same.
    selectAll->trigger();
    del->trigger();
    QTest::keyClick(w.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.editor->isVisible());
    EXPECT_EQ(w.editor->document()->toPlainText(), typed);

    // Empty with nothing to take back, an Undo ends the edit and the empty
    // new text goes.
    w.document->setPointerTool();
    EXPECT_EQ(int(textsOf(w.window).size()), objectsBefore + 1);
    w.openNewText(300, 400);
    ASSERT_TRUE(w.editor->isVisible());
    EXPECT_TRUE(w.editor->document()->isEmpty());
    menus->updateActions();
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_FALSE(w.editor->isVisible()) << "undo on an empty text ends the edit";
    EXPECT_EQ(int(textsOf(w.window).size()), objectsBefore + 1);
}

TEST(TextEditing, KeyboardAloneReturnEscapeAndCtrlS) {
    EditWindow w;
    w.openNewText(220, 220);
    ASSERT_TRUE(w.editor->hasFocus());
    QTest::keyClicks(w.editor, QStringLiteral("line"));
    QTest::keyClick(w.editor, Qt::Key_Return);
    QTest::keyClicks(w.editor, QStringLiteral("two"));
    EXPECT_EQ(w.editor->document()->blockCount(), 2) << "without validation Return breaks the line";
    QTest::keyClick(w.editor, Qt::Key_Tab);
    EXPECT_TRUE(w.editor->document()->toPlainText().endsWith(QLatin1Char('\t'))) << "Tab is typed";
    EXPECT_TRUE(w.editor->hasFocus()) << "Tab does not move the focus";
    // Shift+Tab has no use in a text: the keyboard stays in it, and what is
    // typed next goes on into the text.
    QTest::keyClick(w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.editor->hasFocus()) << "Shift+Tab does not move the focus";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_TRUE(w.editor->document()->toPlainText().endsWith(QLatin1String("\tx")));
    ASSERT_TRUE(w.editor->isVisible());

    // Ctrl+S passes the editor's filter and saves the typed text.
    QTest::keyClick(w.editor, Qt::Key_S, Qt::ControlModifier);
    QFile saved(w.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("line")) << "the typed text is in the file";
    EXPECT_TRUE(xml.contains("two"));

    // Ctrl+Z on the emptied text brings it back; once the typing is taken
    // back to an empty text, Ctrl+Z ends the edit from the keyboard too.
    const QString typed = w.editor->document()->toPlainText();
    QTest::keyClick(w.editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.editor, Qt::Key_Delete);
    ASSERT_TRUE(w.editor->document()->isEmpty());
    QTest::keyClick(w.editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(w.editor->isVisible());
    EXPECT_EQ(w.editor->document()->toPlainText(), typed);
    for (int i = 0; i < 50 && w.editor->isVisible(); ++i) QTest::keyClick(w.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(w.editor->isVisible());
}

// Every key the Edit menu gives Undo and Redo acts on the typing while the
// editor has the keyboard, as the menu's own entries do.
TEST(TextEditing, EveryUndoAndRedoKeyOfTheMenuWorksInTheText) {
    EditWindow w;
    w.openNewText(220, 220);
    ASSERT_TRUE(w.editor->hasFocus());
    QTest::keyClicks(w.editor, QStringLiteral("first"));
    const QString typed = w.editor->document()->toPlainText();
    for (const char *name : {"edit_undo_menu", "edit_redo_menu"}) {
        const QList<QKeySequence> keys = editAction(w.window, name)->shortcuts();
        ASSERT_FALSE(keys.isEmpty()) << name;
        for (const QKeySequence &key : keys) {
            SCOPED_TRACE(key.toString().toStdString());
            const bool redo = std::strcmp(name, "edit_redo_menu") == 0;
            if (redo) QTest::keyClick(w.editor, Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(w.editor->document()->toPlainText(), redo ? QString() : typed);
            QTest::keySequence(w.editor, key);
            EXPECT_EQ(w.editor->document()->toPlainText(), redo ? typed : QString());
            if (!redo) QTest::keySequence(w.editor, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
        }
    }
    EXPECT_TRUE(w.editor->isVisible());
}

// A list or a colour menu of the tool bar opened and closed without a
// choice leaves the keyboard with the text: the next letters are typed, not
// taken by a list to pick a font or a size, nor by the page.
TEST(TextEditing, AToolBarPopupClosedWithoutAChoiceLeavesTheKeyboardInTheText) {
    EditWindow w;
    w.openNewText(220, 220);
    ASSERT_TRUE(w.editor->hasFocus());
    QTest::keyClicks(w.editor, QStringLiteral("ab"));
    const struct {
        const char *name;
        QWidget *widget;
    } popups[] = {{"font", w.table->fontComboBox},
                  {"size", w.table->sizeComboBox},
                  {"text colour", w.table->textColorButton},
                  {"background colour", w.table->backgroundColorButton}};
    QString expected = QStringLiteral("ab");
    for (const auto &row : popups) {
        SCOPED_TRACE(row.name);
        // A colour menu runs its own loop until it closes: Escape comes from a timer.
        bool opened = false;
        QTimer::singleShot(200, [&opened] {
            QWidget *popup = QApplication::activePopupWidget();
            opened = popup != nullptr;
            if (popup) QTest::keyClick(popup, Qt::Key_Escape);
        });
        QTest::mouseClick(row.widget, Qt::LeftButton);
        for (int i = 0; i < 100 && !opened; ++i) QTest::qWait(20);
        EXPECT_TRUE(opened) << "the click opens the popup";
        for (int i = 0; i < 100 && QApplication::activePopupWidget(); ++i) QTest::qWait(20);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "Escape closes it";
        EXPECT_TRUE(w.editor->hasFocus());
        ASSERT_TRUE(w.editor->isVisible()) << "the edit goes on";
        QWidget *typedInto = QApplication::focusWidget();
        ASSERT_NE(typedInto, nullptr);
        QTest::keyClicks(typedInto, QStringLiteral("c1"));
        expected += QStringLiteral("c1");
    }
    EXPECT_EQ(w.editor->document()->toPlainText(), expected);
    EXPECT_EQ(w.table->fontComboBox->currentText(), QStringLiteral("Arial")) << "no font was chosen";
    EXPECT_EQ(w.table->sizeComboBox->currentText(), QStringLiteral("18")) << "no size was chosen";
    const QTextCharFormat typed = w.editor->textCursor().charFormat();
    EXPECT_EQ(QFontInfo(typed.font()).family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
    EXPECT_EQ(typed.fontPointSize(), 18);
}

TEST(TextEditing, ClosingTheWindowAndRevertDuringAnEdit) {
    {
        EditWindow w;
        w.openNewText(200, 200);
        ASSERT_TRUE(w.editor->isVisible());
        QTest::keyClicks(w.editor, QStringLiteral("kept"));
        // Revert replaces the core document while the edit is open: the
        // edit ends on the old one first.
        auto ask = DocumentPrompts::ask;
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton) { return QMessageBox::Yes; };
        const bool reverted = w.document->revertFile(0);
        DocumentPrompts::ask = ask;
        ASSERT_TRUE(reverted);
        EXPECT_FALSE(w.editor->isVisible());
        EXPECT_EQ(0, is_text_editing(figureOf(w.window)));
        EXPECT_EQ(figureOf(w.window)->text_editor, &w.table->callbacks) << "the new figure gets the table";
        // The table still works on the new figure.
        w.openNewText(250, 250);
        EXPECT_TRUE(w.editor->isVisible());
        QTest::keyClicks(w.editor, QStringLiteral("again"));
        // The window closes with the edit open (EditWindow's destructor):
        // the edit ends before the table goes.
    }
    SUCCEED();
}

// Closing the window or quitting while a text is being typed: the typed text
// is a change of the document, which the close asks to save.
TEST(TextEditing, ClosingDuringAnEditAsksToSaveTheTypedText) {
    EditWindow w;
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("typed in class"));
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return answer;
    };
    EXPECT_FALSE(w.window->close()) << "Cancel keeps the window";
    EXPECT_EQ(asked, QStringList{QStringLiteral("confirm_on_close")});
    const std::vector<FigureObject *> texts = textsOf(w.window);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(markupOf(texts[0]).contains(QLatin1String("typed in class")));
    EXPECT_EQ(is_document_modified(w.document->coreDocument()), 1);
    answer = QMessageBox::Save;
    asked.clear();
    QPointer<MainWindow> window(w.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(window->close());
    DocumentPrompts::restoreDefaults();
    EXPECT_EQ(asked, QStringList{QStringLiteral("confirm_on_close")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    w.window = nullptr;
    QFile saved(w.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("typed in class")) << "the typed text reached the file";
}

namespace {
FigureObject *firstNumber(MainWindow *window) {
    for (FigureObject *object = figureOf(window)->objects->first; object; object = object->next)
        if (get_object_kind(object) == KIND_NUMBER_FREE) return object;
    return nullptr;
}
}  // namespace

TEST(TextEditing, GluedNumberTypedAndInsertedIntoAText) {
    EditWindow w;
    // A free number: its label opens for the value, which Return ends.
    w.document->setTool(QStringLiteral("free_number_tool"), true);
    clickPage(w.view, 400, 350);
    FigureObject *number = firstNumber(w.window);
    ASSERT_NE(number, nullptr);
    if (w.editor->isVisible()) {
        EXPECT_FALSE(w.table->toolBar->isVisible()) << "a number's label has no tool bar";
        EXPECT_TRUE(w.editor->validation);
        QTest::keyClicks(w.editor, QStringLiteral("12"));
        QTest::keyClick(w.editor, Qt::Key_Return);
        EXPECT_FALSE(w.editor->isVisible()) << "Return ends the number's edit";
        NumberValue value = {};
        ASSERT_EQ(1, query_number_record(firstNumber(w.window), &value));
        EXPECT_DOUBLE_EQ(value.value, 12);
    } else {
        ADD_FAILURE() << "the free number's label did not open";
    }

    // A free text takes the number by a click on it while it is edited.
    w.openNewText(150, 150);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("n = "));
    clickPage(w.view, 400, 350);
    w.document->setPointerTool();
    QString markup;
    for (FigureObject *text : textsOf(w.window))
        if (markupOf(text).contains(QStringLiteral("n = "))) markup = markupOf(text);
    EXPECT_TRUE(markup.contains(QStringLiteral("<REF"))) << markup.toStdString();
}

// A reference erased in the editor takes its link with it when the edit
// ends, inside the edit's step: undo brings reference and link back, redo
// takes both again. A left-over link would select the number with the text
// and take it along when the text is deleted.
TEST(TextEditing, AnErasedReferenceLeavesNoLinkAndUndoBringsItBack) {
    EditWindow w;
    CoreDocument *core = w.document->coreDocument();
    w.document->setTool(QStringLiteral("free_number_tool"), true);
    clickPage(w.view, 400, 350);
    FigureObject *number = firstNumber(w.window);
    ASSERT_NE(number, nullptr);
    if (w.editor->isVisible()) {
        QTest::keyClicks(w.editor, QStringLiteral("12"));
        QTest::keyClick(w.editor, Qt::Key_Return);
    }

    w.openNewText(150, 150);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("n = "));
    clickPage(w.view, 400, 350);
    w.document->setPointerTool();
    FigureObject *text = nullptr;
    for (FigureObject *t : textsOf(w.window))
        if (markupOf(t).contains(QStringLiteral("n = "))) text = t;
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(markupOf(text).contains(QStringLiteral("<REF"))) << markupOf(text).toStdString();
    ASSERT_EQ(get_link_count(text), 1);
    const QString withReference = markupOf(text);
    w.view->repaint();

    ASSERT_EQ(1, begin_text_edit(figureOf(w.window), text));
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClick(w.editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.editor, Qt::Key_Backspace);
    w.document->setPointerTool();
    ASSERT_FALSE(markupOf(text).contains(QStringLiteral("<REF"))) << markupOf(text).toStdString();
    EXPECT_EQ(get_link_count(text), 0);
    EXPECT_EQ(get_back_link_count(number), 1) << "its own label's link only";

    focus(w.window);
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    text = nullptr;
    for (FigureObject *t : textsOf(w.window))
        if (markupOf(t).contains(QStringLiteral("n = "))) text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(markupOf(text), withReference);
    EXPECT_EQ(get_link_count(text), 1) << "undo brings the link back with the reference";
    ASSERT_EQ(1, redo_document(core));
    for (FigureObject *t : textsOf(w.window))
        if (markupOf(t).contains(QStringLiteral("n = "))) text = t;
    EXPECT_FALSE(markupOf(text).contains(QStringLiteral("<REF")));
    EXPECT_EQ(get_link_count(text), 0);
}

TEST(TextEditing, AttributesPanelLeavesColoursAndTextsToTheEditor) {
    EditWindow w;
    auto *panel = w.window->findChild<AttributesView *>();
    ASSERT_NE(panel, nullptr);
    auto *colors = panel->findChild<QGroupBox *>(QStringLiteral("colorsGroupBox"));
    auto *texts = panel->findChild<QGroupBox *>(QStringLiteral("textsGroupBox"));
    ASSERT_TRUE(colors && texts);
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("styled here"));
    panel->updateView();
    EXPECT_FALSE(colors->isEnabled()) << "the tool bar holds the colours while a text is edited";
    EXPECT_FALSE(texts->isEnabled());
    EXPECT_TRUE(w.editor->hasFocus()) << "the refresh leaves the keyboard with the editor";
    // The tool bar has no texts of its own to translate.
    for (QWidget *child : w.table->toolBar->findChildren<QWidget *>()) {
        if (auto *button = qobject_cast<QToolButton *>(child)) {
            EXPECT_TRUE(button->text().isEmpty());
        }
        if (auto *label = qobject_cast<QLabel *>(child)) {
            EXPECT_TRUE(label->text().isEmpty());
        }
    }
}

TEST(TextEditing, EscapeGoesToTheCore) {
    EditWindow w;
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->hasFocus());
    QTest::keyClicks(w.editor, QStringLiteral("kept text"));
    QTest::keyClick(w.editor, Qt::Key_Escape);
    EXPECT_FALSE(w.editor->isVisible()) << "the core's Escape ends the tool and the edit";
    EXPECT_EQ(0, is_text_editing(figureOf(w.window)));
    bool found = false;
    for (FigureObject *text : textsOf(w.window)) found |= markupOf(text).contains(QStringLiteral("kept text"));
    EXPECT_TRUE(found) << "the typed text is kept";
}

// A text made by the text tool and the typing into it are one step: undoing
// it leaves the figure as it was before the click, with no empty text behind
// it, also for a second text begun by clicking elsewhere while the first one
// is still being edited; a new text left empty leaves no step.
TEST(TextEditing, UndoTakesBackNewTextsWithTheirTyping) {
    EditWindow w;
    CoreDocument *core = w.document->coreDocument();
    ASSERT_TRUE(textsOf(w.window).empty());
    w.openNewText(300, 100);
    ASSERT_TRUE(w.editor->isVisible());
    w.document->setPointerTool();
    EXPECT_TRUE(textsOf(w.window).empty()) << "a new text left empty goes";
    EXPECT_EQ(0, can_undo(core)) << "and leaves no step that undoes nothing";
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("One"));
    clickPage(w.view, 400, 350);
    ASSERT_TRUE(w.editor->isVisible()) << "the click elsewhere begins a second text";
    QTest::keyClicks(w.editor, QStringLiteral("Two"));
    w.document->setPointerTool();
    ASSERT_EQ(textsOf(w.window).size(), 2u);

    focus(w.window);
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    std::vector<FigureObject *> texts = textsOf(w.window);
    ASSERT_EQ(texts.size(), 1u) << "the second text goes with its typing";
    EXPECT_TRUE(markupOf(texts[0]).contains(QStringLiteral("One")));

    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(textsOf(w.window).empty()) << "the first text goes with its typing";
    EXPECT_EQ(0, can_undo(core)) << "two steps, one for each text";
}

// A text typed while the text tool's pen colour is red has no colour run: the
// page draws it in its pen colour, and so does the editor, each time it is
// edited; a black text edited after it is black again.
TEST(TextEditing, ATextInItsPenColourIsEditedInThatColour) {
    EditWindow w;
    CoreDocument *core = w.document->coreDocument();
    w.document->setTool(QStringLiteral("text_tool"), true);
    AttributeValue red = {};
    red.id = ATTRIBUTE_PEN_COLOR;
    red.color[0] = 1, red.color[3] = 1;
    ASSERT_EQ(1, collect_selection_attributes(core, 1, 0));
    ASSERT_EQ(1, set_current_attribute(core, &red, 0));
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("abc"));
    EXPECT_EQ(QColor(255, 0, 0), w.editor->innerEditor()->palette().color(QPalette::Active, QPalette::Text));
    // The tool bar's text colour is the one the letters show.
    EXPECT_EQ(QColor(255, 0, 0), w.table->textColorPicker->currentColor());
    w.document->setPointerTool();
    std::vector<FigureObject *> texts = textsOf(w.window);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(markupOf(texts[0]).contains(QStringLiteral("<FC"))) << markupOf(texts[0]).toStdString();

    // Edited again (the text tool's click on it): still red.
    w.openNewText(205, 200);
    ASSERT_TRUE(w.editor->isVisible());
    EXPECT_EQ(QStringLiteral("abc"), w.editor->document()->toPlainText());
    EXPECT_EQ(QColor(255, 0, 0), w.editor->innerEditor()->palette().color(QPalette::Active, QPalette::Text));
    w.document->setPointerTool();

    // A new black text: black.
    red.color[0] = 0;
    w.document->setTool(QStringLiteral("text_tool"), true);
    ASSERT_EQ(1, collect_selection_attributes(core, 1, 0));
    ASSERT_EQ(1, set_current_attribute(core, &red, 0));
    w.openNewText(200, 400);
    ASSERT_TRUE(w.editor->isVisible());
    EXPECT_EQ(QColor(0, 0, 0), w.editor->innerEditor()->palette().color(QPalette::Active, QPalette::Text));
    w.document->setPointerTool();
}

// One word of a text coloured from the tool bar: the rest keeps the colour
// it showed while typed. In a text drawn in a pen colour other than black the
// rest is stored in that colour, since the page draws a text with a colour
// of its own without its pen colour; in a black text it stays uncoloured.
TEST(TextEditing, AWordColouredInAPenColouredTextLeavesTheRestAsItShowed) {
    struct Case {
        double red;
        const char *markup;
    } cases[] = {
        {1, "<FONT face=\"Arial\" size=\"18\"><FC color=\"255 0 0 255\">ab</FC><FC color=\"0 0 255 255\">cd</FC>"
            "<FC color=\"255 0 0 255\"> e</FC></FONT>"},
        {0, "<FONT face=\"Arial\" size=\"18\">ab<FC color=\"0 0 255 255\">cd</FC> e</FONT>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.red);
        EditWindow w;
        CoreDocument *core = w.document->coreDocument();
        w.document->setTool(QStringLiteral("text_tool"), true);
        AttributeValue pen = {};
        pen.id = ATTRIBUTE_PEN_COLOR;
        pen.color[0] = c.red, pen.color[3] = 1;
        ASSERT_EQ(1, collect_selection_attributes(core, 1, 0));
        ASSERT_EQ(1, set_current_attribute(core, &pen, 0));
        w.openNewText(200, 200);
        ASSERT_TRUE(w.editor->isVisible());
        QTest::keyClicks(w.editor, QStringLiteral("abcd e"));
        QTextCursor cursor = w.editor->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        w.editor->innerEditor()->setTextCursor(cursor);
        Q_EMIT w.table->textColorPicker->colorChanged(QColor(0, 0, 255));
        w.document->setPointerTool();
        std::vector<FigureObject *> texts = textsOf(w.window);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(markupOf(texts[0]).toStdString(), c.markup);

        // Edited again: each letter shows the colour it is drawn in.
        w.openNewText(205, 200);
        ASSERT_TRUE(w.editor->isVisible());
        const QColor expected[] = {QColor(int(c.red * 255), 0, 0), QColor(0, 0, 255), QColor(int(c.red * 255), 0, 0)};
        const int at[] = {1, 3, 6};
        for (int i = 0; i < 3; ++i) {
            QTextCursor look(w.editor->document());
            look.setPosition(at[i]);
            const QBrush brush = look.charFormat().foreground();
            const QColor shown = brush.style() == Qt::NoBrush
                                     ? w.editor->innerEditor()->palette().color(QPalette::Active, QPalette::Text)
                                     : brush.color();
            EXPECT_EQ(shown.name().toStdString(), expected[i].name().toStdString()) << "letter before " << at[i];
        }
        w.document->setPointerTool();
    }
}

// A label edited with the text tool, then a click elsewhere that begins a
// new text which is left empty: the new text leaves no step, so the next
// undo takes the label's edit back, not a step that undoes nothing.
TEST(TextEditing, ALabelEditFollowedByAnEmptyNewTextIsOneUndo) {
    EditWindow w;
    w.document->setTool(QStringLiteral("point_tool"), true);
    clickPage(w.view, 200, 200);
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible()) << "the text tool's click on the point labels it";
    QTest::keyClicks(w.editor, QStringLiteral("A"));
    w.document->setPointerTool();
    ASSERT_EQ(textsOf(w.window).size(), 1u);
    FigureObject *label = textsOf(w.window)[0];
    ASSERT_EQ(label->kind, KIND_TEXT_GLUE);
    const QString first = markupOf(label);
    // Drawn once, so that the label's box fits "A".
    w.view->repaint();

    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible()) << "the click on the point edits its label";
    w.editor->selectAll();
    QTest::keyClicks(w.editor, QStringLiteral("A much longer label"));
    clickPage(w.view, 450, 400);
    ASSERT_TRUE(w.editor->isVisible()) << "the click elsewhere begins a new text";
    w.view->repaint();
    w.document->setPointerTool();
    ASSERT_EQ(textsOf(w.window).size(), 1u) << "the new text left empty goes";
    EXPECT_TRUE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("A much longer label")));

    focus(w.window);
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(textsOf(w.window).size(), 1u);
    EXPECT_EQ(markupOf(textsOf(w.window)[0]), first) << "one undo takes the label's edit back";
}

// A page operation chosen while a new text is still being typed: the typing
// ends as its own step, so undoing the operation gives the page back with
// the text as typed, and the next undo takes the text back.
TEST(TextEditing, APageOperationDuringAnEditLeavesTheTypingItsOwnStep) {
    struct Case {
        const char *name;
        void (*operation)(Document *);
        size_t textsAfter;
    };
    const Case cases[] = {
        {"insert", [](Document *d) { d->insertPage(); }, 1},
        {"duplicate", [](Document *d) { d->duplicatePage(); }, 2},
        {"remove", [](Document *d) { d->removePage(); }, 0},
        {"move right", [](Document *d) { d->movePageRight(); }, 1},
        {"page action", [](Document *d) { d->setPageAction(QStringLiteral("onEnter(goto_page(2))")); }, 1},
        {"style palette",
         [](Document *d) {
             set_page_style_palette(d->coreDocument(), 1);
             d->processChanges();
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w;
        CoreDocument *core = w.document->coreDocument();
        w.openNewText(200, 200);
        ASSERT_TRUE(w.editor->isVisible());
        QTest::keyClicks(w.editor, QStringLiteral("Kept"));
        c.operation(w.document);
        EXPECT_FALSE(w.editor->isVisible()) << "the operation ends the edit";
        ASSERT_EQ(textsOf(w.window).size(), c.textsAfter);
        for (FigureObject *text : textsOf(w.window)) EXPECT_TRUE(markupOf(text).contains(QStringLiteral("Kept")));

        focus(w.window);
        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(3, get_page_count(core));
        EXPECT_EQ(1, get_current_page_number(core));
        ASSERT_EQ(textsOf(w.window).size(), 1u) << "the operation's undo keeps the text";
        EXPECT_TRUE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("Kept")));
        EXPECT_EQ(0, get_page_style_palette(core));
        EXPECT_EQ(0, has_page_action(core));

        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(textsOf(w.window).empty()) << "the next undo takes the typing back";
        EXPECT_EQ(0, can_undo(core));
    }
}

// Entries of other kinds that take an undo step of their own (the score of
// the document properties, the object panel's comment, a paste),
// used on the text still being typed: the typing ends first as its own step,
// so the first undo takes back the entry alone, the next one the text, and
// the point placed before stays.
TEST(TextEditing, AnEntryWithItsOwnStepDuringAnEditLeavesTheTypingItsOwnStep) {
    struct Case {
        const char *name;
        void (*entry)(Document *, int textId);
        bool (*shows)(Document *, FigureObject *text);   // the entry's change is there
    };
    static const char note[] = "A note";
    const Case cases[] = {
        {"score object",
         [](Document *d, int id) {
             ASSERT_EQ(1, set_document_score_object(d->coreDocument(), id));
             d->processChanges();
         },
         [](Document *d, FigureObject *text) {
             return is_object_score(get_document_figure(d->coreDocument()), text) == 1;
         }},
        {"comment",
         [](Document *d, int id) {
             ASSERT_EQ(1, list_objects_by_id(d->coreDocument(), 1, &id));
             ASSERT_TRUE(d->setListedObjectComment(0, QLatin1String(note)));
         },
         [](Document *d, FigureObject *text) {
             int has = 0;
             char *comment = nullptr;
             const bool listed = list_objects_by_id(d->coreDocument(), 1, &text->id) == 1 &&
                                 get_listed_object_comment(d->coreDocument(), 0, &has, &comment) == 1;
             const bool shows = listed && has && comment && std::strstr(comment, note);
             release_block(comment);
             return shows;
         }},
        {"paste",
         [](Document *d, int) {
             ASSERT_EQ(1, paste_clipboard(d->coreDocument()));
             d->processChanges();
         },
         [](Document *d, FigureObject *) { return get_document_figure(d->coreDocument())->objects->count > 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w;
        CoreDocument *core = w.document->coreDocument();
        w.document->setTool(QStringLiteral("point_tool"), true);
        clickPage(w.view, 400, 300);
        w.document->setPointerTool();
        ASSERT_EQ(1, get_document_figure(core)->objects->count);
        select_all(core);
        ASSERT_EQ(1, copy_selection(core));
        clear_selection(core);

        w.openNewText(200, 200);
        ASSERT_TRUE(w.editor->isVisible());
        QTest::keyClicks(w.editor, QStringLiteral("Kept"));
        ASSERT_EQ(textsOf(w.window).size(), 1u);
        ASSERT_NE(0, textsOf(w.window)[0]->id);
        c.entry(w.document, textsOf(w.window)[0]->id);
        EXPECT_FALSE(w.editor->isVisible()) << "the entry ends the edit";
        ASSERT_EQ(textsOf(w.window).size(), 1u);
        EXPECT_TRUE(c.shows(w.document, textsOf(w.window)[0]));
        EXPECT_TRUE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("Kept")));

        focus(w.window);
        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(textsOf(w.window).size(), 1u) << "the first undo keeps the text";
        EXPECT_FALSE(c.shows(w.document, textsOf(w.window)[0])) << "and takes the entry back";
        EXPECT_TRUE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("Kept")));

        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(textsOf(w.window).empty()) << "the next undo takes the typing back";
        EXPECT_EQ(1, get_document_figure(core)->objects->count) << "the point stays";
        EXPECT_EQ(1, can_undo(core)) << "with its own step";
    }
}

// A save while a new text is being typed stores the typing so far as a step
// and the edit goes on: undone once the edit ends, the text comes back as
// saved, then goes whole, with no empty text left behind.
TEST(TextEditing, ASaveDuringAnEditKeepsTheNewTextInTheTypingsStep) {
    EditWindow w;
    CoreDocument *core = w.document->coreDocument();
    w.openNewText(200, 200);
    ASSERT_TRUE(w.editor->isVisible());
    QTest::keyClicks(w.editor, QStringLiteral("Saved"));
    ASSERT_TRUE(w.document->saveFile());
    EXPECT_TRUE(w.editor->isVisible()) << "the edit goes on";
    QTest::keyClicks(w.editor, QStringLiteral(" later"));
    w.document->setPointerTool();
    ASSERT_EQ(textsOf(w.window).size(), 1u);
    EXPECT_TRUE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("Saved later")));

    focus(w.window);
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(textsOf(w.window).size(), 1u) << "the first undo takes back what was typed after the save";
    EXPECT_TRUE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("Saved")));
    EXPECT_FALSE(markupOf(textsOf(w.window)[0]).contains(QStringLiteral("later")));
    EXPECT_EQ(0, is_document_modified(core)) << "back to the state saved";

    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(0, get_document_figure(core)->objects->count) << "the next undo takes the whole text back";
    EXPECT_EQ(0, can_undo(core));
}

// A script that empties a container while the label of one of its tokens is
// being typed (here an action reached by a number that changed, whose
// deletion waits for the clock's tick): the label goes with its token, and
// its editor with it, instead of staying over the page with the typing going
// nowhere. Undo brings the token and its label back as they were.
TEST(TextEditing, ALabelDeletedByAScriptDuringItsEditTakesItsEditorAlong) {
    for (int edition : {CREATOR_EDITION, PLAYER_EDITION}) {
        SCOPED_TRACE(edition == CREATOR_EDITION ? "creator" : "player");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("token_label_script.rida"));
        ASSERT_TRUE(QFile::copy(QLatin1String(APP_SOURCE_DIR "/tests/data/app/token_label_script.rida"), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(app()->createMainWindow(edition, path));
        MainWindow *window = app()->windows().last();
        focus(window);
        GraphicView *view = window->pageView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        Document *document = window->document();
        CoreDocument *core = document->coreDocument();
        Figure *figure = figureOf(window);
        FigureTextEdit *editor = view->textEditor();

        FigureObject *label = find_object_by_id(figure->objects, 41);
        ASSERT_NE(nullptr, label);
        ASSERT_EQ(1, begin_text_edit(figure, label));
        document->processChanges();
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral(" typed"));

        FigureObject *number = find_object_by_id(figure->objects, 43);
        ASSERT_NE(nullptr, number);
        NumberValue value;
        ASSERT_EQ(1, query_number_record(number, &value));
        value.value = 1;
        ASSERT_EQ(1, change_number_record(number, &value));
        evaluate_action_objects(figure);
        advance_document_clock(core, get_document_clock(core) + 40);
        document->processChanges();
        QCoreApplication::processEvents();
        ASSERT_EQ(nullptr, find_object_by_id(figure->objects, 40)) << "the token went";
        ASSERT_EQ(nullptr, find_object_by_id(figure->objects, 41)) << "its label went";
        EXPECT_EQ(0, is_text_editing(figure));
        EXPECT_FALSE(editor->isVisible()) << "no editor is left over the page for the label gone";

        ASSERT_EQ(1, undo_document(core));
        document->processChanges();
        label = find_object_by_id(figure->objects, 41);
        ASSERT_NE(nullptr, label) << "undo brings the label back";
        EXPECT_EQ(markupOf(label), QStringLiteral("<p>label</p>"));
        EXPECT_NE(nullptr, find_object_by_id(figure->objects, 40));
        EXPECT_FALSE(editor->isVisible());

        window->setAttribute(Qt::WA_DeleteOnClose);
        mark_document_saved(core);
        window->close();
        QCoreApplication::processEvents();
    }
}

// The page size chosen in the settings while a text is typed moves the
// page's centre, from which objects are placed: the editor goes with its
// text, so the typing is seen where the text lands when the edit ends (the
// place the same text's editor opens at again).
TEST(TextEditing, TheEditorStaysOverItsTextWhenThePageSizeChanges) {
    const struct { double width, height; } sizes[] = {{10, 8}, {40, 30}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        EditWindow w;
        Figure *figure = figureOf(w.window);
        w.openNewText(200, 200);
        ASSERT_TRUE(w.editor->isVisible());
        QTest::keyClicks(w.editor, QStringLiteral("Hello"));
        FigureObject *text = get_edited_text_object(figure);
        ASSERT_NE(nullptr, text);

        ASSERT_TRUE(w.document->setPageSize(size.width, size.height));
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.editor->isVisible()) << "the edit goes on";
        const QPoint during = w.editor->pos();
        QTest::keyClicks(w.editor, QStringLiteral(" world"));
        w.document->setPointerTool();
        ASSERT_FALSE(w.editor->isVisible());
        ASSERT_TRUE(markupOf(text).contains(QStringLiteral("Hello world")));

        ASSERT_EQ(1, begin_text_edit(figure, text));
        w.document->processChanges();
        ASSERT_TRUE(w.editor->isVisible());
        // Within the pixel that opening and following round differently.
        EXPECT_LE((w.editor->pos() - during).manhattanLength(), 2)
            << "the text is where it was typed: " << during.x() << "," << during.y() << " then "
            << w.editor->pos().x() << "," << w.editor->pos().y();
        commit_document_text_edit(w.document->coreDocument());
        w.document->processChanges();
    }
}
