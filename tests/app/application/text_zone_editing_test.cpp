// Text zones, free texts and text buttons typed into in place, in the creator
// (the text tool's click opens the edit) and in the player (one click opens
// it): every way the edit ends other than taking it back keeps what was
// typed, and the next edit of the text starts from what the text holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <cstring>
#include <functional>

#include "app/application.h"
#include "app/application/action_fixture.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_accessors.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"
#include "ui_base/document_prompts.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"

namespace {

Figure *figureOf(Document *document) { return get_document_figure(document->coreDocument()); }

QString plainTextOf(Figure *figure, FigureObject *text) {
    char *plain = nullptr;
    copy_text_object_text(figure, &plain, text);
    const QString result = QString::fromUtf8(plain ? plain : "");
    release_block(plain);
    return result;
}

// The text that reads the word.
FigureObject *textHolding(Document *document, const QString &word) {
    Figure *figure = figureOf(document);
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (get_text_data(object) && plainTextOf(figure, object) == word) return object;
    return nullptr;
}

// The page pixel of a figure point.
QPointF pagePixel(Document *document, double x, double y) {
    Figure *figure = figureOf(document);
    int ox = 0, oy = 0;
    double zoom = 1, ppx = 1, ppy = 1;
    get_figure_origin(&ox, figure, &oy);
    get_figure_scale(figure, &zoom);
    get_figure_pixels_per_cm(figure, &ppx, &ppy);
    return QPointF(ox + x * zoom * ppx, oy - y * zoom * ppy);
}

// The page pixel in the middle of a text's box (its position is the lower
// left corner).
QPointF middleOf(Document *document, FigureObject *object) {
    const TextData *data = get_text_data(object);
    if (!data) return QPointF();
    return pagePixel(document, data->position.x + data->width / 2, data->position.y + data->height / 2);
}

// A window on a copy of a page with two zones, a point, a free text and a
// text button (a third zone is on the second page).
struct ZoneWindow {
    explicit ZoneWindow(int edition)
        : base("text_zones.rida", edition), path(base.path), window(base.window), view(base.view()),
          document(base.document()), editor(view->textEditor()) {}
    // An edit still open when the window closes ends then: its text is
    // dropped with the test's other changes.
    ~ZoneWindow() {
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton) { return QMessageBox::Discard; };
    }
    bool player() const { return document->isPlayerMode(); }
    void click(FigureObject *object) { click(middleOf(document, object)); }
    void click(QPointF at) { clickPage(view, at.x(), at.y()); }
    // Opens the edit of a text as its user does: the text tool in the
    // creator, one click in the player.
    void edit(FigureObject *text, const char *tool = "text_tool") {
        if (!player()) document->setTool(QLatin1String(tool), true);
        click(text);
    }
    void type(const QString &keys) { QTest::keyClicks(editor, keys); }
    QString edited() const { return editor->document()->toPlainText(); }
    // The prompts come back after the window has gone.
    struct PromptsRestored {
        ~PromptsRestored() { DocumentPrompts::restoreDefaults(); }
    } prompts;
    action_fixture::Window base;
    const QString &path;
    MainWindow *&window;  // cleared by a test that closes the window
    GraphicView *view;
    Document *document;
    FigureTextEdit *editor;
};

// The ways an edit ends with what was typed kept; a click on the edited text
// itself is no ending and is left out.
struct Ending {
    const char *name;
    const char *clicked;   // the word of the text clicked, if any
    std::function<void(ZoneWindow &)> end;
};

void clickText(ZoneWindow &w, const char *word) { w.click(textHolding(w.document, QLatin1String(word))); }

const Ending ENDINGS[] = {
    {"click on empty page", nullptr, [](ZoneWindow &w) { w.click(pagePixel(w.document, 6, -5)); }},
    {"click on a point", nullptr, [](ZoneWindow &w) { w.click(pagePixel(w.document, -3, -3)); }},
    {"click on another zone", "second", [](ZoneWindow &w) { clickText(w, "second"); }},
    {"click on a free text", "free", [](ZoneWindow &w) { clickText(w, "free"); }},
    {"click on a text button", "Go", [](ZoneWindow &w) { clickText(w, "Go"); }},
    {"Return", nullptr, [](ZoneWindow &w) { QTest::keyClick(w.editor, Qt::Key_Return); }},
    {"Escape", nullptr, [](ZoneWindow &w) { QTest::keyClick(w.editor, Qt::Key_Escape); }},
    {"next page", nullptr, [](ZoneWindow &w) { w.document->gotoNextPage(); }},
    {"pointer tool", nullptr, [](ZoneWindow &w) { w.document->setPointerTool(); }},
    {"Ctrl+S", nullptr, [](ZoneWindow &w) { QTest::keyClick(w.editor, Qt::Key_S, Qt::ControlModifier); }},
    {"another window active, then the pointer tool", nullptr,
     [](ZoneWindow &w) {
         QWidget other;
         other.show();
         other.activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         focus(w.window);
         EXPECT_EQ(w.edited(), QStringLiteral("typed")) << "the edit waits for the window";
         w.document->setPointerTool();
     }},
};

// The texts edited: the player opens no button's text.
struct Subject {
    const char *word;
    const char *tool;   // in the creator
    bool inPlayer;
};
const Subject SUBJECTS[] = {{"first", "text_tool", true}, {"free", "text_tool", true}, {"Go", "button_tool", false}};

}  // namespace

TEST(TextZoneEditing, EveryEndingKeepsTheTypedTextAndTheNextEditShowsIt) {
    for (int edition : {CREATOR_EDITION, PLAYER_EDITION}) {
        for (const Subject &subject : SUBJECTS) {
            if (edition == PLAYER_EDITION && !subject.inPlayer) continue;
            for (const Ending &ending : ENDINGS) {
                SCOPED_TRACE(std::string(subject.word) + ", " + ending.name);
                if (ending.clicked && std::strcmp(ending.clicked, subject.word) == 0) continue;
                // Return breaks the line of a free text or a button; the
                // player saves nothing.
                if (std::strcmp(ending.name, "Return") == 0 && std::strcmp(subject.word, "first") != 0) continue;
                if (std::strcmp(ending.name, "Ctrl+S") == 0 && edition == PLAYER_EDITION) continue;
                const std::string name = std::string(subject.word) + ", " + ending.name +
                                         (edition == CREATOR_EDITION ? " (creator)" : " (player)");
                ZoneWindow w(edition);
                FigureObject *text = textHolding(w.document, QLatin1String(subject.word));
                ASSERT_NE(text, nullptr);
                w.edit(text, subject.tool);
                ASSERT_TRUE(w.editor->isVisible()) << name;
                ASSERT_EQ(get_edited_text_object(figureOf(w.document)), text) << name;
                QTest::keyClick(w.editor, Qt::Key_A, Qt::ControlModifier);
                w.type(QStringLiteral("typed"));
                ending.end(w);
                QCoreApplication::processEvents();
                text = textHolding(w.document, QStringLiteral("typed"));
                EXPECT_NE(text, nullptr) << name << ": the typed text is in the text";
                EXPECT_EQ(textHolding(w.document, QLatin1String(subject.word)), nullptr) << name;
                if (!text) continue;
                if (std::strcmp(ending.name, "Ctrl+S") == 0) {
                    QFile saved(w.path);
                    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
                    // A word wider than the box keeps the mark where it wraps.
                    const QByteArray xml = saved.readAll().replace("<wr/>", "");
                    EXPECT_TRUE(xml.contains("typed")) << name << ": the file has the typed text";
                }
                // Back on its page, the text's next edit starts from its text.
                if (get_current_page_number(w.document->coreDocument()) != 1) w.document->gotoPage(1);
                if (is_text_editing(figureOf(w.document))) w.document->setPointerTool();
                ASSERT_EQ(0, is_text_editing(figureOf(w.document))) << name;
                w.edit(text, subject.tool);
                ASSERT_TRUE(w.editor->isVisible()) << name;
                EXPECT_EQ(w.edited(), QStringLiteral("typed")) << name;
            }
        }
    }
}

// Closing the creator's window while a zone is typed into: the typed text
// is a change that the question counts, and Save writes it.
TEST(TextZoneEditing, ClosingDuringAZoneEditAsksToSaveTheTypedText) {
    ZoneWindow w(CREATOR_EDITION);
    w.edit(textHolding(w.document, QStringLiteral("first")));
    ASSERT_TRUE(w.editor->isVisible());
    w.type(QStringLiteral("typed"));
    ASSERT_EQ(is_document_modified(w.document->coreDocument()), 0) << "nothing counted before the edit ends";
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return answer;
    };
    EXPECT_FALSE(w.window->close()) << "Cancel keeps the window";
    EXPECT_EQ(asked, QStringList{QStringLiteral("confirm_on_close")});
    EXPECT_NE(textHolding(w.document, QStringLiteral("typed")), nullptr);
    EXPECT_EQ(is_document_modified(w.document->coreDocument()), 1);
    answer = QMessageBox::Save;
    QPointer<MainWindow> window(w.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(window->close());
    DocumentPrompts::restoreDefaults();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    w.window = nullptr;
    QFile saved(w.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("typed")) << "the typed text reached the file";
}
