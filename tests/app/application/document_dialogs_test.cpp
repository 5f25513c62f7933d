// The document properties and settings dialogs used from the keyboard (Tab,
// Space, Return, Escape): the round trip of the properties, the score object
// picked on the page, the maximum score, the SCORM route's accepted(), the
// page size in English and French, and the undo switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <random>
#include <string>

#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "app/application_services.h"
#include "app/application.h"
#include "app/application/ui_test_support.h"
#include "app/document.h"
#include "app/document_dialogs.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/document_settings.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"

using namespace ui_test;

namespace {
const int CREATOR = 0x00;
const int PLAYER = 0x4F;

Application *app() { return Application::instance(); }

void typeInFocus(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void key(Qt::Key k) {
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(target, k);
}

// The main window's own activation may still be on its way: the dialog is
// activated until it keeps the focus.
void activate(QWidget *dialog) {
    // Without a window manager, nothing takes the focus back when a window
    // hides: its parent window is activated first.
    if (QWidget *parent = dialog->parentWidget()) {
        if (!parent->window()->isActiveWindow()) {
            parent->window()->activateWindow();
            (void)QTest::qWaitForWindowActive(parent->window());
        }
    }
    EXPECT_TRUE(waitFor([dialog] {
        dialog->activateWindow();
        QTest::qWait(40);
        QWidget *focused = QApplication::focusWidget();
        return dialog->isActiveWindow() && focused && focused->window() == dialog;
    }));
}

template <typename T> T *openDialog(MainWindow *window) {
    T *dialog = nullptr;
    EXPECT_TRUE(waitFor([&] {
        dialog = window->findChild<T *>();
        return dialog && dialog->isVisible();
    }));
    if (dialog) activate(dialog);
    return dialog;
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int undoSteps(CoreDocument *core) {
    int steps = 0;
    for (const UndoStep *s = core->undo_history ? core->undo_history->undo_stack : nullptr; s; s = s->next) ++steps;
    return steps;
}

// A free number built on the page at (x, y), which the score tool can pick.
FigureObject *buildNumber(Document *document, GraphicView *view, int x, int y) {
    Figure *figure = get_document_figure(document->coreDocument());
    const int before = figure->objects->count;
    document->setTool(QStringLiteral("free_number_tool"), true);
    document->mouseMove(0, x, y);
    document->mousePress(0, x, y);
    document->mouseRelease(0, x, y);
    // The new number's label opens for typing: it gets its value, as a
    // person would give it, before the tool changes.
    if (view && view->textEditor()) QTest::keyClicks(view->textEditor(), QStringLiteral("7"));
    document->setPointerTool();
    return figure->objects->count > before ? figure->objects->last : nullptr;
}

// Runs a dialog that exec()s: the test goes on inside its loop.
void whenShown(MainWindow *window, std::function<void(DocumentSettings *)> steps) {
    QTimer::singleShot(0, [window, steps] {
        DocumentSettings *dialog = openDialog<DocumentSettings>(window);
        ASSERT_NE(dialog, nullptr);
        steps(dialog);
    });
}

struct ShownCreator {
    MainWindow *window;
    ShownCreator(int flags = CREATOR) : window(new MainWindow(flags, QString())) {
        window->show();
        focus(window);
    }
    ~ShownCreator() {
        window->document()->setPointerTool();
        mark_document_saved(window->document()->coreDocument());
        window->close();
        settle();
    }
    Document *document() { return window->document(); }
};
// The document as a file would hold it.
std::string savedText(CoreDocument *core) {
    int length = 0;
    char *text = nullptr;
    EXPECT_EQ(1, save_document_xml(core, &length, &text, 0, 0, 0));
    std::string copy(text ? text : "", text ? (size_t)length : 0);
    release_block(text);
    return copy;
}

// OK (Return in the maximum's field) or Cancel (Escape) in the properties
// dialog, by the keys.
void answerProperties(DocumentPropertiesDialog *dialog, bool keep) {
    activate(dialog);
    if (keep) {
        dialog->scoreMaxEdit()->setFocus();
        key(Qt::Key_Return);
    } else {
        key(Qt::Key_Escape);
    }
    settle();
}

// The runtime id of the document's score object; 0 for none.
int scoreIdOf(CoreDocument *core) {
    FigureObject *object = nullptr;
    double value = 0;
    get_document_score(core, &value, &object);
    return object ? object->id : 0;
}

// The score tool clicks near (x, y) until the score changes; the score's id.
int pickScoreNear(Document *document, int x, int y) {
    CoreDocument *core = document->coreDocument();
    const int before = scoreIdOf(core);
    for (int dx = 2; dx < 40 && scoreIdOf(core) == before; dx += 6) {
        document->mouseMove(0, x + dx, y + dx / 2);
        document->mousePress(0, x + dx, y + dx / 2);
        document->mouseRelease(0, x + dx, y + dx / 2);
    }
    return scoreIdOf(core);
}

// The one-point test document with the properties block opened by `texts`
// (elements put before whatever it holds), written to `path`.
void writeOnePointWithProperties(const QString &path, const QByteArray &texts) {
    QFile source(QStringLiteral(SOURCE_DIR "/tests/data/app/one_point.rida"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray xml = source.readAll();
    ASSERT_TRUE(xml.contains("<cps_properties>\n"));
    xml.replace("<cps_properties>\n", QByteArray("<cps_properties>\n") + texts);
    QFile target(path);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    ASSERT_EQ(target.write(xml), xml.size());
}

// Opens the properties dialog of the shown window and presses OK with no
// change (after `look`, if given, has seen the fields): the dialog closes.
void acceptPropertiesUnchanged(ShownCreator &shown,
                               const std::function<void(DocumentPropertiesDialog *)> &look = nullptr) {
    shown.window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    if (look) look(dialog);
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(dialog && dialog->isVisible()) << "OK closes the dialog";
    if (dialog) dialog->reject();
    settle();
}

}  // namespace

TEST(DocumentProperties, KeyboardRoundTrip) {
    ShownCreator shown;
    Document *document = shown.document();
    shown.window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_NE(dialog->windowTitle(), QStringLiteral("docproperties_dialog"));
    EXPECT_EQ(dialog->scoreValue()->text(), QStringLiteral("--.--"));
    EXPECT_TRUE(dialog->scoreMaxEdit()->text().isEmpty()) << "no maximum is shown empty";
    EXPECT_EQ(QApplication::focusWidget(), dialog->titleEdit());
    typeInFocus(QStringLiteral("Triangles"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->descriptionEdit());
    typeInFocus(QStringLiteral("Angles and sides"));
    key(Qt::Key_Tab);
    typeInFocus(QStringLiteral("geometry"));
    // Texts beyond ASCII are stored as UTF-8 and read back.
    dialog->keywordsEdit()->setText(QStringLiteral("géométrie, côtés"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->scoreButton());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->scoreMaxEdit());
    typeInFocus(QStringLiteral("20"));
    saveWidget(dialog, QStringLiteral("properties_en.png"), true);
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(dialog) << "the dialog deletes itself when it closes";
    const DocumentInfo info = document->properties();
    EXPECT_EQ(info.title, QStringLiteral("Triangles"));
    EXPECT_EQ(info.description, QStringLiteral("Angles and sides"));
    EXPECT_EQ(info.keywords, QStringLiteral("géométrie, côtés"));
    EXPECT_EQ(get_document_score_max(document->coreDocument()), 20);

    // Shown again as stored; Escape changes nothing.
    shown.window->menuHandler()->docproperties();
    dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleEdit()->text(), info.title);
    EXPECT_EQ(dialog->descriptionEdit()->toPlainText(), info.description);
    EXPECT_EQ(dialog->keywordsEdit()->text(), info.keywords);
    EXPECT_EQ(dialog->scoreMaxEdit()->text(), QStringLiteral("20"));
    typeInFocus(QStringLiteral(" changed"));
    key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(document->properties().title, info.title);

    // Without a score object an empty maximum stores none (-1).
    shown.window->menuHandler()->docproperties();
    dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    dialog->scoreMaxEdit()->setFocus();
    dialog->scoreMaxEdit()->selectAll();
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(get_document_score_max(document->coreDocument()), -1);
}

TEST(DocumentProperties, ScorePickedOnThePageAndTheScormRoute) {
    ShownCreator shown;
    Document *document = shown.document();
    FigureObject *number = buildNumber(document, shown.window->pageView(), 300, 300);
    ASSERT_NE(number, nullptr);
    int scormExports = 0;
    // The package's file dialog is answered "cancel": the route is what is
    // tested here, not the package.
    const DocumentPrompts::SaveNameFunction realSaveName = DocumentPrompts::saveFileName;
    int packageNamesAsked = 0;
    DocumentPrompts::saveFileName = [&packageNamesAsked](QWidget *, const QString &, const QString &,
                                                         const QString &) {
        ++packageNamesAsked;
        return QString();
    };
    struct Restore {
        const DocumentPrompts::SaveNameFunction &real;
        ~Restore() { DocumentPrompts::saveFileName = real; }
    } restore{realSaveName};
    shown.window->menuHandler()->exportToScorm();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    QSignalSpy accepted(dialog.data(), &QDialog::accepted);
    QObject::connect(dialog.data(), &QDialog::accepted, [&scormExports] { ++scormExports; });
    // Tab to the score button and press it with Space: the dialog steps aside.
    for (int i = 0; i < 3; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog->scoreButton());
    key(Qt::Key_Space);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(get_current_tool(document->coreDocument(), nullptr), 23);
    // The number is picked on the page; the tool then ends and the dialog returns.
    for (int dx = 2; dx < 40 && get_current_tool(document->coreDocument(), nullptr) == 23; dx += 6) {
        document->mouseMove(0, 300 + dx, 300 + dx / 2);
        document->mousePress(0, 300 + dx, 300 + dx / 2);
        document->mouseRelease(0, 300 + dx, 300 + dx / 2);
    }
    FigureObject *score = nullptr;
    double value = 0;
    const bool picked = get_document_score(document->coreDocument(), &value, &score) == 1 && score;
    if (get_current_tool(document->coreDocument(), nullptr) == 23) document->setPointerTool();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(waitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(picked) << "the score tool took the number";
    EXPECT_EQ(dialog->scoreValue()->text(), QStringLiteral("%1").arg(value, 0, 'f', 2));
    EXPECT_EQ(accepted.count(), 0);
    // A score needs a maximum: OK with the field empty keeps the dialog open.
    activate(dialog);
    dialog->scoreMaxEdit()->setFocus();
    dialog->scoreMaxEdit()->clear();
    key(Qt::Key_Return);
    settle();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog->scoreMaxEdit());
    EXPECT_EQ(accepted.count(), 0);
    typeInFocus(QStringLiteral("10"));
    key(Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(scormExports, 1);
    EXPECT_EQ(packageNamesAsked, 1);
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(get_document_score_max(document->coreDocument()), 10);

    // Cancel on the SCORM route exports nothing, also after a pick abandoned.
    shown.window->menuHandler()->exportToScorm();
    dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    QSignalSpy cancelled(dialog.data(), &QDialog::accepted);
    dialog->scoreButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    clickItem(shown.window->toolsToolbar(), 1);   // another tool from the tool bar
    EXPECT_TRUE(waitFor([&] { return dialog && dialog->isVisible(); }));
    EXPECT_EQ(dialog->scoreValue()->text(), QStringLiteral("%1").arg(value, 0, 'f', 2)) << "the score unchanged";
    activate(dialog);
    key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(packageNamesAsked, 1);
}

TEST(DocumentSettings, PageSizeSwitchesAndNothingWrittenWithoutChanges) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    ASSERT_EQ(1, set_document_page_size(core, 21.0, 14.85));
    mark_document_saved(core);
    // OK without changes writes nothing.
    whenShown(shown.window, [](DocumentSettings *dialog) {
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_EQ(dialog->widthEdit()->text(), QStringLiteral("21"));
        EXPECT_EQ(dialog->heightEdit()->text(), QStringLiteral("14.85"));
        saveWidget(dialog, QStringLiteral("settings_en.png"), true);
        // 21.00 is the stored 21: nothing to write.
        dialog->widthEdit()->setFocus();
        dialog->widthEdit()->selectAll();
        typeInFocus(QStringLiteral("21.00"));
        key(Qt::Key_Return);
    });
    shown.window->menuHandler()->docsettings();
    settle();
    EXPECT_EQ(is_document_modified(core), 0);
    EXPECT_TRUE(shown.window->findChildren<DocumentSettings *>().isEmpty()) << "deleted when closed";

    // Out of range (0.5, 51) keeps the dialog open with the field selected;
    // 21.00 equals 21; a new height and the switches are written.
    const bool undoBefore = get_document_undo_enabled(core) == 1;
    const bool browserBefore = get_document_pages_browser(core) == 1;
    whenShown(shown.window, [undoBefore](DocumentSettings *dialog) {
        EXPECT_EQ(dialog->undoRedoCheckBox()->isChecked(), undoBefore) << "the stored flag";
        dialog->widthEdit()->setFocus();
        dialog->widthEdit()->selectAll();
        typeInFocus(QStringLiteral("0.5"));
        key(Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->widthEdit());
        EXPECT_EQ(dialog->widthEdit()->selectedText(), dialog->widthEdit()->text());
        typeInFocus(QStringLiteral("51"));
        key(Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        dialog->widthEdit()->selectAll();
        typeInFocus(QStringLiteral("21.00"));
        key(Qt::Key_Tab);
        static_cast<QLineEdit *>(QApplication::focusWidget())->selectAll();
        typeInFocus(QStringLiteral("20"));
        // Tab to the undo box and the pages-browser box; Space toggles them.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog->undoRedoCheckBox());
        key(Qt::Key_Space);
        key(Qt::Key_Tab);
        key(Qt::Key_Space);
        key(Qt::Key_Return);
    });
    shown.window->menuHandler()->docsettings();
    settle();
    double width = 0, height = 0;
    ASSERT_EQ(1, get_document_page_size(core, &width, &height));
    EXPECT_DOUBLE_EQ(width, 21.0);
    EXPECT_DOUBLE_EQ(height, 20.0);
    EXPECT_EQ(get_document_undo_enabled(core) == 1, !undoBefore);
    EXPECT_EQ(get_document_pages_browser(core) == 1, !browserBefore);

    // The creator shows the stored undo flag, so it can be turned back on.
    ASSERT_EQ(1, set_document_undo_enabled(core, 0));
    whenShown(shown.window, [](DocumentSettings *dialog) {
        EXPECT_FALSE(dialog->undoRedoCheckBox()->isChecked());
        dialog->undoRedoCheckBox()->setFocus();
        key(Qt::Key_Space);
        key(Qt::Key_Return);
    });
    shown.window->menuHandler()->docsettings();
    settle();
    EXPECT_EQ(get_document_undo_enabled(core), 1);

    // Escape writes nothing.
    mark_document_saved(core);
    whenShown(shown.window, [](DocumentSettings *dialog) {
        dialog->bevelCheckBox()->setFocus();
        key(Qt::Key_Space);
        key(Qt::Key_Escape);
    });
    shown.window->menuHandler()->docsettings();
    settle();
    EXPECT_EQ(is_document_modified(core), 0);
}

// In French the fields show and read a decimal comma: the stored 14.85 is
// accepted as shown, and "20,5" is written as 20.5.
TEST(DocumentSettings, FrenchDecimalCommas) {
    ASSERT_TRUE(app()->loadLanguage(QLatin1String(APP_PROGRAM_DIR "/resources/languages/strings_fr_FR.xml")));
    {
        ShownCreator shown;
        CoreDocument *core = shown.document()->coreDocument();
        ASSERT_EQ(1, set_document_page_size(core, 21.0, 14.85));
        mark_document_saved(core);
        whenShown(shown.window, [](DocumentSettings *dialog) {
            EXPECT_EQ(dialog->heightEdit()->text(), QStringLiteral("14,85"));
            EXPECT_TRUE(dialog->heightEdit()->hasAcceptableInput());
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Réglages du document"));
            saveWidget(dialog, QStringLiteral("settings_fr.png"), true);
            key(Qt::Key_Return);
            EXPECT_FALSE(dialog->isVisible()) << "the stored 14.85 does not block OK";
        });
        shown.window->menuHandler()->docsettings();
        settle();
        EXPECT_EQ(is_document_modified(core), 0);
        whenShown(shown.window, [](DocumentSettings *dialog) {
            dialog->widthEdit()->setFocus();
            dialog->widthEdit()->selectAll();
            typeInFocus(QStringLiteral("20,5"));
            key(Qt::Key_Return);
            EXPECT_FALSE(dialog->isVisible());
        });
        shown.window->menuHandler()->docsettings();
        settle();
        double width = 0, height = 0;
        ASSERT_EQ(1, get_document_page_size(core, &width, &height));
        EXPECT_DOUBLE_EQ(width, 20.5);
        EXPECT_DOUBLE_EQ(height, 14.85);
        // The properties dialog in French, for its picture.
        shown.window->menuHandler()->docproperties();
        DocumentPropertiesDialog *dialog = openDialog<DocumentPropertiesDialog>(shown.window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Propriétés du document"));
        saveWidget(dialog, QStringLiteral("properties_fr.png"), true);
        key(Qt::Key_Escape);
        settle();
    }
    ASSERT_TRUE(app()->loadLanguage(QLatin1String(APP_PROGRAM_DIR "/resources/languages/strings_en_US.xml")));
}

// A decimal typed with a point or with a comma is the same size in either
// language: a point typed in French was swallowed key by key ("20.75" became
// "20"), a comma typed in English refused the dialog.
TEST(DocumentSettings, PointOrCommaTypedInEitherLanguage) {
    struct Case {
        const char *language;
        const char *typed;
        double width;
        const char *shown;
    } cases[] = {
        {"fr_FR", "20.75", 20.75, "20,75"},
        {"fr_FR", "20,5", 20.5, "20,5"},
        {"en_US", "20,25", 20.25, "20.25"},
        {"en_US", "19.5", 19.5, "19.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed);
        ASSERT_TRUE(app()->loadLanguage(QLatin1String(APP_PROGRAM_DIR "/resources/languages/strings_") +
                                        QLatin1String(c.language) + QLatin1String(".xml")));
        ShownCreator shown;
        CoreDocument *core = shown.document()->coreDocument();
        ASSERT_EQ(1, set_document_page_size(core, 21.0, 14.85));
        whenShown(shown.window, [&c](DocumentSettings *dialog) {
            dialog->widthEdit()->setFocus();
            dialog->widthEdit()->selectAll();
            typeInFocus(QLatin1String(c.typed));
            EXPECT_EQ(dialog->widthEdit()->text(), QLatin1String(c.shown));
            key(Qt::Key_Return);
            EXPECT_FALSE(dialog->isVisible());
            if (dialog->isVisible()) key(Qt::Key_Escape);
        });
        shown.window->menuHandler()->docsettings();
        settle();
        double width = 0, height = 0;
        ASSERT_EQ(1, get_document_page_size(core, &width, &height));
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_DOUBLE_EQ(height, 14.85);
    }
    ASSERT_TRUE(app()->loadLanguage(QLatin1String(APP_PROGRAM_DIR "/resources/languages/strings_en_US.xml")));
}

// A language whose decimal mark is neither a point nor a comma (Arabic and
// Persian write U+066B, with their own digits) takes a typed point or comma
// as its mark: the field refused both, so no size with decimals could be
// typed on a Latin keyboard.
TEST(DocumentSettings, PointTypedWhereTheLanguageWritesAnotherMark) {
    struct Case {
        const char *locale;
        const char *typed;
        double width;
    } cases[] = {
        {"ar_EG", "20.75", 20.75},
        {"fa_IR", "19,5", 19.5},
        {"ar_EG", "\xD9\xA1\xD9\xA8\xD9\xAB\xD9\xA2\xD9\xA5", 18.25},  // its own digits and mark
    };
    const QLocale saved;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        ShownCreator shown;
        CoreDocument *core = shown.document()->coreDocument();
        ASSERT_EQ(1, set_document_page_size(core, 21.0, 14.85));
        whenShown(shown.window, [&c](DocumentSettings *dialog) {
            dialog->widthEdit()->setFocus();
            dialog->widthEdit()->selectAll();
            // Key by key, as the validator sees each: keyClicks takes ASCII only.
            for (const QChar ch : QString::fromUtf8(c.typed))
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            key(Qt::Key_Return);
            EXPECT_FALSE(dialog->isVisible());
            if (dialog->isVisible()) key(Qt::Key_Escape);
        });
        shown.window->menuHandler()->docsettings();
        settle();
        double width = 0, height = 0;
        ASSERT_EQ(1, get_document_page_size(core, &width, &height));
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_DOUBLE_EQ(height, 14.85);
    }
    QLocale::setDefault(saved);
}

TEST(DocumentSettings, ThePlayerShowsAndWritesTheStoredUndoFlag) {
    MainWindow player(PLAYER, QString());
    CoreDocument *core = player.document()->coreDocument();
    for (int stored : {0, 1}) {
        ASSERT_EQ(1, set_document_undo_enabled(core, stored));
        auto *dialog = new DocumentSettings(player.document(), &player);
        EXPECT_EQ(dialog->undoRedoCheckBox()->isChecked(), stored == 1);
        dialog->undoRedoCheckBox()->toggle();
        dialog->accept();
        EXPECT_EQ(get_document_undo_enabled(core), 1 - stored);
        settle();
    }
}

// Cancel gives back the score object the dialog opened with, whether the
// page gave it another one or none (a click beside every number); OK keeps
// the pick.
TEST(DocumentProperties, CancelGivesBackTheScoreObjectItOpenedWith) {
    const struct {
        const char *name;
        int x, y;   // where the score tool clicks
        bool keep;  // OK instead of Cancel
    } cases[] = {
        {"another number, cancelled", 500, 200, false},
        {"nothing, cancelled", 700, 450, false},
        {"another number, accepted", 500, 200, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownCreator shown;
        Document *document = shown.document();
        CoreDocument *core = document->coreDocument();
        ASSERT_TRUE(buildNumber(document, shown.window->pageView(), 300, 300));
        ASSERT_TRUE(buildNumber(document, shown.window->pageView(), 500, 200));
        const auto scoreId = [core] { return scoreIdOf(core); };
        const auto pick = [document](int x, int y) { return pickScoreNear(document, x, y); };
        // The first number is the score, with its maximum, when the dialog opens.
        document->setTool(QStringLiteral("select_score_tool"), true);
        const int first = pick(300, 300);
        if (get_current_tool(core, nullptr) == 23) document->setPointerTool();
        ASSERT_NE(first, 0);
        set_document_score_max(core, 5);
        mark_document_saved(core);
        const int stepsBefore = undoSteps(core);

        shown.window->menuHandler()->docproperties();
        QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
        ASSERT_TRUE(dialog);
        dialog->scoreButton()->click();
        ASSERT_EQ(get_current_tool(core, nullptr), 23);
        const int picked = pick(c.x, c.y);
        EXPECT_NE(picked, first) << "the page changed the score";
        if (get_current_tool(core, nullptr) == 23) document->setPointerTool();
        ASSERT_TRUE(waitFor([&] { return dialog && dialog->isVisible(); }));
        answerProperties(dialog, c.keep);
        EXPECT_FALSE(dialog);
        EXPECT_EQ(scoreId(), c.keep ? picked : first);
        EXPECT_EQ(get_document_score_max(core), 5);
        if (!c.keep) {
            // Cancelled, the pick leaves nothing behind: no change to save,
            // and no step whose undo would bring the cancelled pick back.
            EXPECT_EQ(0, is_document_modified(core));
            EXPECT_EQ(stepsBefore, undoSteps(core));
        }
    }
}

// Cancel after a pick leaves Redo as it was: what an undo took back before
// the dialog opened can still be redone. OK keeps the pick, a new step after
// which there is nothing to redo.
TEST(DocumentProperties, CancelAfterAPickLeavesRedoAsItWas) {
    const struct {
        const char *name;
        int picks;  // the score tool's turns: another number, then nothing
        bool keep;  // OK instead of Cancel
    } cases[] = {
        {"one pick, cancelled", 1, false},
        {"two picks, cancelled", 2, false},
        {"one pick, accepted", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownCreator shown;
        Document *document = shown.document();
        CoreDocument *core = document->coreDocument();
        Figure *figure = get_document_figure(core);
        ASSERT_TRUE(buildNumber(document, shown.window->pageView(), 300, 300));
        ASSERT_TRUE(buildNumber(document, shown.window->pageView(), 500, 200));
        const auto scoreId = [core] { return scoreIdOf(core); };
        const auto pick = [document, core](int x, int y) {
            const int picked = pickScoreNear(document, x, y);
            if (get_current_tool(core, nullptr) == 23) document->setPointerTool();
            return picked;
        };
        document->setTool(QStringLiteral("select_score_tool"), true);
        const int first = pick(300, 300);
        ASSERT_NE(first, 0);
        set_document_score_max(core, 5);
        // A point made and undone: Redo makes it again.
        begin_undo_point(core, 0);
        ASSERT_TRUE(create_free_point(figure->objects, 2, 2));
        commit_undo_point(core);
        const int objects = figure->objects->count;
        ASSERT_TRUE(document->undo());
        ASSERT_TRUE(shown.window->menuHandler()->canRedo());

        shown.window->menuHandler()->docproperties();
        QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
        ASSERT_TRUE(dialog);
        const QPoint targets[] = {{500, 200}, {700, 450}};
        for (int i = 0; i < c.picks; ++i) {
            dialog->scoreButton()->click();
            ASSERT_EQ(get_current_tool(core, nullptr), 23);
            EXPECT_NE(pick(targets[i].x(), targets[i].y()), first) << "the page changed the score";
            ASSERT_TRUE(waitFor([&] { return dialog && dialog->isVisible(); }));
        }
        EXPECT_FALSE(shown.window->menuHandler()->canRedo()) << "the pick is a new step";
        answerProperties(dialog, c.keep);
        EXPECT_FALSE(dialog);
        EXPECT_EQ(scoreId() == first, !c.keep);
        EXPECT_EQ(shown.window->menuHandler()->canRedo(), !c.keep);
        if (!c.keep) {
            shown.window->menuHandler()->redo();
            EXPECT_EQ(figure->objects->count, objects) << "the point made again";
            EXPECT_EQ(scoreId(), first);
            EXPECT_FALSE(shown.window->menuHandler()->canRedo());
        }
    }
}

// A file opened into the window while the score is being picked replaces the
// document the dialog was opened for: the dialog goes without writing its
// texts, its maximum or its score object into the opened document.
TEST(DocumentProperties, AFileOpenedDuringThePickIsLeftAsItWasSaved) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("scored.rida"));
    {
        ShownCreator source;
        Document *document = source.document();
        CoreDocument *core = document->coreDocument();
        ASSERT_TRUE(buildNumber(document, source.window->pageView(), 300, 300));
        document->setTool(QStringLiteral("select_score_tool"), true);
        FigureObject *score = nullptr;
        double value = 0;
        for (int dx = 2; dx < 40 && !score; dx += 6) {
            document->mouseMove(0, 300 + dx, 300 + dx / 2);
            document->mousePress(0, 300 + dx, 300 + dx / 2);
            document->mouseRelease(0, 300 + dx, 300 + dx / 2);
            get_document_score(core, &value, &score);
        }
        ASSERT_NE(score, nullptr);
        set_document_score_max(core, 5);
        DocumentInfo info;
        info.title = QStringLiteral("Scored");
        info.keywords = QStringLiteral("fractions");
        document->setProperties(info);
        ASSERT_TRUE(document->writeFile(&path, nullptr));
    }
    settle();

    ShownCreator target;
    Document *document = target.document();
    target.window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(target.window);
    ASSERT_TRUE(dialog);
    dialog->scoreButton()->click();
    ASSERT_EQ(get_current_tool(document->coreDocument(), nullptr), 23);
    ASSERT_TRUE(app()->openFile(path, 0, target.window));
    settle();
    CoreDocument *core = document->coreDocument();
    ASSERT_EQ(document->fileName(), QFileInfo(path).canonicalFilePath());
    // Whatever the dialog does next, Escape or OK, the opened file stays whole.
    if (dialog && dialog->isVisible()) {
        activate(dialog);
        key(Qt::Key_Escape);
        settle();
    }
    EXPECT_FALSE(dialog && dialog->isVisible());
    FigureObject *score = nullptr;
    double value = 0;
    get_document_score(core, &value, &score);
    EXPECT_NE(score, nullptr) << "the opened document keeps its score object";
    EXPECT_EQ(get_document_score_max(core), 5);
    EXPECT_EQ(document->properties().title, QStringLiteral("Scored"));
    EXPECT_EQ(document->properties().keywords, QStringLiteral("fractions"));
    EXPECT_NE(is_document_modified(core), 1);
}

// The window closed while the score is picked (the dialog stepped aside and
// the window is free): the dialog goes with the window, after its document.
TEST(DocumentProperties, TheWindowClosedDuringThePick) {
    auto *window = new MainWindow(CREATOR, QString());
    window->show();
    focus(window);
    window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(window);
    ASSERT_TRUE(dialog);
    dialog->scoreButton()->click();
    ASSERT_EQ(get_current_tool(window->document()->coreDocument(), nullptr), 23);
    // The other windows that stay open beside the page go the same way.
    window->menuHandler()->pageAppearance();
    window->menuHandler()->newPageAction();
    QApplication::processEvents();
    QPointer<Document> document = window->document();
    ASSERT_TRUE(window->close());
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(document);
}

// A document may hold a page size the fields would not take typed (read from
// a file: beyond 50 cm, or with more decimals). Shown untouched, it is the
// document's own size: OK takes the other changes and keeps it as it is.
TEST(DocumentSettings, AStoredSizeTheFieldsWouldRefuseIsKeptAsShown) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    ASSERT_EQ(1, set_document_page_size(core, 60.0, 20.955));
    mark_document_saved(core);
    const bool bevelBefore = get_document_bevel_blocks(core) == 1;
    bool closed = false;
    whenShown(shown.window, [&closed](DocumentSettings *dialog) {
        QPointer<DocumentSettings> guard = dialog;
        dialog->bevelCheckBox()->setFocus();
        key(Qt::Key_Space);
        key(Qt::Key_Return);
        closed = !guard || !guard->isVisible();
        if (!closed) key(Qt::Key_Escape);
    });
    shown.window->menuHandler()->docsettings();
    settle();
    EXPECT_TRUE(closed) << "OK closes the dialog";
    double width = 0, height = 0;
    ASSERT_EQ(1, get_document_page_size(core, &width, &height));
    EXPECT_EQ(width, 60.0);
    EXPECT_EQ(height, 20.955);
    EXPECT_EQ(get_document_bevel_blocks(core) == 1, !bevelBefore);

    // Typed, such a size is refused as before.
    whenShown(shown.window, [](DocumentSettings *dialog) {
        dialog->widthEdit()->setFocus();
        dialog->widthEdit()->selectAll();
        typeInFocus(QStringLiteral("55"));
        key(Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->widthEdit());
        key(Qt::Key_Escape);
    });
    shown.window->menuHandler()->docsettings();
    settle();
    ASSERT_EQ(1, get_document_page_size(core, &width, &height));
    EXPECT_EQ(width, 60.0);
}

// A maximum score read from a file beyond what the field takes typed is the
// document's own: left as shown, OK writes the other properties and keeps it.
TEST(DocumentProperties, AStoredMaximumTheFieldWouldRefuseIsKeptAsShown) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    set_document_score_max(core, 20000);
    mark_document_saved(core);
    shown.window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    dialog->titleEdit()->setFocus();
    dialog->titleEdit()->selectAll();
    typeInFocus(QStringLiteral("Kept"));
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(dialog && dialog->isVisible()) << "OK closes the dialog";
    if (dialog) dialog->reject();
    settle();
    EXPECT_EQ(document->properties().title, QStringLiteral("Kept"));
    EXPECT_EQ(get_document_score_max(core), 20000);
}

// A question's result as the score: indeterminate until the pupil answers,
// never a made-up 0.00.
TEST(DocumentProperties, AnUnansweredQuestionsScoreIsIndeterminate) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    Figure *figure = get_document_figure(core);
    FigureObject *question = create_mcq(figure->objects);
    ASSERT_NE(question, nullptr);
    FigureObject *result = create_mcq_result_number(figure->objects, question);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(set_object_score(figure, result, 1), 1);
    const auto shownScore = [&] {
        DocumentPropertiesDialog dialog(document, shown.window);
        return dialog.scoreValue()->text();
    };
    EXPECT_EQ(shownScore(), DocumentPropertiesDialog::tr("number_value_indeterminate"));
    EXPECT_NE(shownScore(), QStringLiteral("0.00"));
    int changed = 0;
    ASSERT_EQ(toggle_mcq_response(question, 0, &changed), 1);  // the correct answer
    EXPECT_EQ(shownScore(), QStringLiteral("1.00"));
    mark_document_saved(core);
}

// A score two decimals round to nothing is 0.00, whichever side of 0 the
// arithmetic left it (0.3 - 0.1 - 0.2 is a hair below 0), as the page shows
// such a number as 0; other values keep their sign and round half away.
TEST(DocumentProperties, AScoreThatRoundsToNothingShowsNoSign) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    Figure *figure = get_document_figure(core);
    FigureObject *number = create_free_number(figure->objects, 0.0);
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(set_object_score(figure, number, 1), 1);
    const struct {
        double value;
        const char *shown;
    } cases[] = {
        {0.3 - 0.1 - 0.2, "0.00"}, {-0.004, "0.00"}, {-0.0, "0.00"}, {-0.005, "-0.01"},
        {-2.5, "-2.50"},           {0.125, "0.13"},  {12.0, "12.00"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(change_number_value(number, c.value), 1);
        DocumentPropertiesDialog dialog(document, shown.window);
        EXPECT_EQ(dialog.scoreValue()->text(), QString::fromLatin1(c.shown)) << c.value;
    }
    mark_document_saved(core);
}

// A file may hold its texts as empty elements (<title></title>): the reader
// keeps an empty text, which the dialog's fields show as nothing at all.
// OK without a change leaves the document as opened, with nothing to save.
TEST(DocumentProperties, EmptyTextsReadFromAFileAreNoChange) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("empty_texts.rida"));
    writeOnePointWithProperties(path, "<title></title>\n<description></description>\n<keywords></keywords>\n");
    if (HasFatalFailure()) return;

    ShownCreator shown;
    ASSERT_TRUE(app()->openFile(path, 0, shown.window));
    settle();
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    ASSERT_NE(is_document_modified(core), 1);
    acceptPropertiesUnchanged(shown, [](DocumentPropertiesDialog *dialog) {
        EXPECT_TRUE(dialog->titleEdit()->text().isEmpty());
    });
    EXPECT_NE(is_document_modified(core), 1) << "nothing changed, nothing to save";
}

// A description a file gives with Windows line ends (or old Mac ones, or line
// separators) shows as plain line breaks; OK without touching it keeps it as
// stored, and the document has nothing new to save. Typed in, it is written.
TEST(DocumentProperties, ADescriptionLeftAsShownIsKeptAsStored) {
    const struct {
        const char *stored;   // as the file writes it
        const char *read;     // as the document holds it
    } cases[] = {
        {"first line&#13;&#10;second line", "first line\r\nsecond line"},
        {"first line&#13;second line", "first line\rsecond line"},
        {"first line\xE2\x80\xA8second line", "first line\xE2\x80\xA8second line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("line_ends.rida"));
        writeOnePointWithProperties(path, QByteArray("<title>Lines</title>\n<description>") + c.stored + "</description>\n");
        if (HasFatalFailure()) return;

        ShownCreator shown;
        ASSERT_TRUE(app()->openFile(path, 0, shown.window));
        settle();
        Document *document = shown.document();
        CoreDocument *core = document->coreDocument();
        const QString read = QString::fromUtf8(c.read);
        ASSERT_EQ(document->properties().description, read);
        ASSERT_NE(is_document_modified(core), 1);
        acceptPropertiesUnchanged(shown);
        EXPECT_EQ(document->properties().description, read);
        EXPECT_NE(is_document_modified(core), 1) << "nothing changed, nothing to save";

        shown.window->menuHandler()->docproperties();
        QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
        ASSERT_TRUE(dialog);
        dialog->descriptionEdit()->setFocus();
        dialog->descriptionEdit()->moveCursor(QTextCursor::End);
        typeInFocus(QStringLiteral(" and more"));
        dialog->titleEdit()->setFocus();
        key(Qt::Key_Return);
        settle();
        EXPECT_EQ(document->properties().description, QStringLiteral("first line\nsecond line and more"));
    }
}

// Texts longer than a line edit takes by default (32767 characters) come back
// whole from OK: the fields cut nothing a file holds.
TEST(DocumentProperties, VeryLongTextsAreKeptWhole) {
    ShownCreator shown;
    Document *document = shown.document();
    DocumentInfo info;
    info.title = QString(40000, QLatin1Char('t')) + QStringLiteral("end");
    info.description = QString(40000, QLatin1Char('d'));
    info.keywords = QString(40000, QLatin1Char('k')) + QStringLiteral("end");
    ASSERT_TRUE(document->setProperties(info));
    mark_document_saved(document->coreDocument());
    shown.window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(dialog && dialog->isVisible()) << "OK closes the dialog";
    if (dialog) dialog->reject();
    settle();
    EXPECT_EQ(document->properties().title, info.title);
    EXPECT_EQ(document->properties().keywords, info.keywords);
    EXPECT_EQ(document->properties().description, info.description);
    EXPECT_NE(is_document_modified(document->coreDocument()), 1);
}

// Non-breaking spaces (French typography puts one before ":" and inside
// quotes) stay in the description as in the title, line breaks included.
TEST(DocumentProperties, NonBreakingSpacesStayInTheDescription) {
    ShownCreator shown;
    Document *document = shown.document();
    DocumentInfo info;
    info.title = QStringLiteral("Exercice\u00A0: les fractions");
    info.description = QStringLiteral("Consigne\u00A0: \u00AB\u00A0coupe\u00A0\u00BB\nLigne deux\u00A0!");
    ASSERT_TRUE(document->setProperties(info));
    mark_document_saved(document->coreDocument());
    shown.window->menuHandler()->docproperties();
    QPointer<DocumentPropertiesDialog> dialog = openDialog<DocumentPropertiesDialog>(shown.window);
    ASSERT_TRUE(dialog);
    // A line typed at the end keeps the others as they were.
    QTextCursor cursor = dialog->descriptionEdit()->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n3\u00A0%"));
    dialog->titleEdit()->setFocus();
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(dialog && dialog->isVisible()) << "OK closes the dialog";
    if (dialog) dialog->reject();
    settle();
    EXPECT_EQ(document->properties().title, info.title);
    EXPECT_EQ(document->properties().description, info.description + QStringLiteral("\n3\u00A0%"));
}

// Seeded runs over the settings dialog: fields typed with sizes in and out of
// range, malformed numbers, switches flipped, then OK or Cancel. Cancel and a
// refused OK change nothing of the saved document; an accepted OK stores what
// the fields say, and the saved file reads back with the same settings.
TEST(DocumentSettings, SeededRunsOfTheFieldsOkAndCancel) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    auto saved = [core] { return savedText(core); };
    const char *const kTexts[] = {"21", "14.85", "1", "50", "0.99", "50.01", "", "abc", "7.5", "33.33",
                                  "12,5", " 20 ", "1e1", "-3", "49.999", "1.00", "29,7"};
    const uint32_t seeds[] = {35600000u, 35600001u, 35600002u};
    for (uint32_t seed : seeds) {
        std::mt19937 random(seed);
        auto below = [&random](int n) { return (int)(random() % (uint32_t)n); };
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            const std::string before = saved();
            const int modifiedBefore = is_document_modified(core);
            auto *dialog = new DocumentSettings(document, shown.window);
            QPointer<DocumentSettings> guard(dialog);
            const QString width = below(3) ? QString::number(1 + below(4900) / 100.0)
                                           : QString::fromLatin1(kTexts[below(sizeof kTexts / sizeof *kTexts)]);
            const QString height = below(3) ? QString::number(1 + below(4900) / 100.0)
                                            : QString::fromLatin1(kTexts[below(sizeof kTexts / sizeof *kTexts)]);
            if (below(2)) dialog->widthEdit()->setText(width);
            if (below(2)) dialog->heightEdit()->setText(height);
            for (QCheckBox *box : {dialog->bevelCheckBox(), dialog->tooltipsCheckBox(), dialog->undoRedoCheckBox(),
                                   dialog->pagesBrowserCheckBox()})
                if (below(3) == 0) box->setChecked(!box->isChecked());
            const bool bevel = dialog->bevelCheckBox()->isChecked(), tips = dialog->tooltipsCheckBox()->isChecked(),
                       undo = dialog->undoRedoCheckBox()->isChecked(),
                       browser = dialog->pagesBrowserCheckBox()->isChecked();
            const bool cancel = below(4) == 0;
            if (cancel) dialog->reject();
            else dialog->accept();
            settle();
            if (cancel || guard) {
                EXPECT_EQ(before, saved()) << "nothing written";
                EXPECT_EQ(modifiedBefore, is_document_modified(core));
                if (guard) guard->reject();
                settle();
                continue;
            }
            EXPECT_EQ(bevel, get_document_bevel_blocks(core) == 1);
            EXPECT_EQ(tips, get_document_tooltips(core) == 1);
            EXPECT_EQ(undo, get_document_undo_enabled(core) == 1);
            EXPECT_EQ(browser, get_document_pages_browser(core) == 1);
            double w = 0, h = 0;
            ASSERT_EQ(1, get_document_page_size(core, &w, &h));
            EXPECT_TRUE(w >= 1 && w <= 50 && h >= 1 && h <= 50) << w << " x " << h;
            if (saved() != before) {
                EXPECT_EQ(1, is_document_modified(core));
            }
            // The file reads back with the same settings.
            const std::string text = saved();
            CoreDocument *reread = create_document();
            ASSERT_EQ(1, load_document_xml(reread, (int)text.size(), text.data()));
            double rw = 0, rh = 0;
            get_document_page_size(reread, &rw, &rh);
            EXPECT_EQ(w, rw);
            EXPECT_EQ(h, rh);
            EXPECT_EQ(get_document_bevel_blocks(core), get_document_bevel_blocks(reread));
            EXPECT_EQ(get_document_tooltips(core), get_document_tooltips(reread));
            EXPECT_EQ(get_document_undo_enabled(core), get_document_undo_enabled(reread));
            EXPECT_EQ(get_document_pages_browser(core), get_document_pages_browser(reread));
            free_document(reread);
            if (below(3) == 0) mark_document_saved(core);
        }
    }
}

// Seeded runs over the properties dialog: titles, descriptions and keywords
// with markup characters, blanks, line breaks, non-breaking spaces and
// letters beyond Latin, maximum scores in and out of range, then OK or
// Cancel. Cancel and a refused OK change nothing; OK stores the texts as
// typed, and the saved file reads them back the same.
TEST(DocumentProperties, SeededRunsOfTheTextsOkAndCancel) {
    ShownCreator shown;
    Document *document = shown.document();
    CoreDocument *core = document->coreDocument();
    auto saved = [core] { return savedText(core); };
    const QString kPieces[] = {QStringLiteral("Angles"), QStringLiteral(" "), QStringLiteral("<b>&amp;</b>"),
                               QStringLiteral("\t"), QStringLiteral("]]>"), QString(QChar(0x00A0)),
                               QStringLiteral("\u00e9t\u00e9 \u00ab x \u00bb"), QStringLiteral("\u4e09\u89d2"),
                               QStringLiteral("\"q\" 'a'"), QStringLiteral("  ")};
    const char *const kMaxima[] = {"", "0", "20", "9999", "10000", "abc", "-1", " 12 ", "007"};
    const uint32_t seeds[] = {35600100u, 35600101u};
    for (uint32_t seed : seeds) {
        std::mt19937 random(seed);
        auto below = [&random](int n) { return (int)(random() % (uint32_t)n); };
        auto text = [&](bool lines) {
            QString t;
            for (int n = below(5); n > 0; --n) {
                t += kPieces[below(sizeof kPieces / sizeof *kPieces)];
                if (lines && below(4) == 0) t += QLatin1Char('\n');
            }
            return t;
        };
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            const std::string before = saved();
            const int modifiedBefore = is_document_modified(core);
            auto *dialog = new DocumentPropertiesDialog(document, shown.window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QPointer<DocumentPropertiesDialog> guard(dialog);
            if (below(2)) dialog->titleEdit()->setText(text(false));
            if (below(2)) dialog->descriptionEdit()->setPlainText(text(true));
            if (below(2)) dialog->keywordsEdit()->setText(text(false));
            if (below(2)) dialog->scoreMaxEdit()->setText(QString::fromLatin1(kMaxima[below(sizeof kMaxima / sizeof *kMaxima)]));
            const QString title = dialog->titleEdit()->text(), description = dialog->descriptionEdit()->toPlainText(),
                          keywords = dialog->keywordsEdit()->text();
            const QString maximum = dialog->scoreMaxEdit()->text().trimmed();
            const bool cancel = below(4) == 0;
            if (cancel) dialog->reject();
            else dialog->accept();
            settle();
            if (cancel || guard) {
                EXPECT_EQ(before, saved()) << "nothing written";
                EXPECT_EQ(modifiedBefore, is_document_modified(core));
                if (guard) guard->reject();
                settle();
                continue;
            }
            const DocumentInfo info = document->properties();
            EXPECT_EQ(title, info.title);
            EXPECT_EQ(keywords, info.keywords);
            // Non-breaking spaces are kept: compare with the raw text.
            EXPECT_EQ(description.size(), info.description.size());
            EXPECT_EQ(maximum.isEmpty() ? -1 : maximum.toInt(), get_document_score_max(core));
            if (saved() != before) {
                EXPECT_EQ(1, is_document_modified(core));
            }
            const std::string file = saved();
            CoreDocument *reread = create_document();
            ASSERT_EQ(1, load_document_xml(reread, (int)file.size(), file.data()));
            DocumentProperties a = {}, b = {};
            get_document_properties(core, &a);
            get_document_properties(reread, &b);
            EXPECT_EQ(QString::fromUtf8(a.title), QString::fromUtf8(b.title));
            EXPECT_EQ(QString::fromUtf8(a.description), QString::fromUtf8(b.description));
            EXPECT_EQ(QString::fromUtf8(a.keywords), QString::fromUtf8(b.keywords));
            EXPECT_EQ(get_document_score_max(core), get_document_score_max(reread));
            free_document(reread);
            if (below(3) == 0) mark_document_saved(core);
        }
    }
}
