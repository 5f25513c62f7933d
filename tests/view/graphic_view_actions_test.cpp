// The page view's actions on an object: the popup and print layouts as
// tables, the action menu of each kind of object, the entries that run,
// remove and choose, the question editor, and printing to a PDF file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>

#include <signal.h>
#include <sys/resource.h>

#include "app/application_services.h"
#include "tests/support/recorded_prompts.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/selection_sets.h"
#include "core/model/object_styles.h"
#include "core/graph/object_queries.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/text_payloads.h"
#include "panels/qcm_dialog.h"
#include "tests/view/view_fixture.h"
#include "view/graphic_view_actions.h"

namespace {

void sendMouse(QWidget *view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void keepPicture(QWidget *widget, const QString &name) {
    QDir().mkpath(QLatin1String(BUILD_DIR "/screenshots"));
    const QRect area = widget->frameGeometry();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                       QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                       QLatin1String(BUILD_DIR "/screenshots/") + name});
}

TEST(PopupPosition, OpensBesideThePointerInsideTheWorkArea) {
    const struct {
        QPoint pointer;
        QSize size;
        QRect area;
        QPoint expected;
    } cases[] = {
        {{500, 100}, {300, 200}, {0, 0, 600, 800}, {200, 100}},     // 100 px from the right edge
        {{100, 700}, {300, 200}, {0, 0, 1280, 800}, {100, 500}},    // bottom edge
        {{1200, 700}, {300, 200}, {0, 0, 1280, 800}, {900, 500}},   // both edges
        {{100, 100}, {300, 200}, {0, 0, 1280, 800}, {100, 100}},    // room enough
        {{1700, 300}, {300, 200}, {1280, 0, 600, 400}, {1400, 100}}, // a second screen
    };
    for (const auto &c : cases) EXPECT_EQ(popupPosition(c.pointer, c.size, c.area), c.expected);
}

TEST(PrintLayout, ShrinksToFitCentresAndRefusesWhatCannotPrint) {
    const PrintLayout landscape = printLayout(29.7, 21, 600, QRect(0, 0, 6800, 4700), true);
    ASSERT_TRUE(landscape.ok);
    EXPECT_EQ(landscape.target, QRect(76, 0, 6647, 4700));
    EXPECT_EQ(landscape.pixmapSize, QSize(3323, 2350));

    const PrintLayout portrait = printLayout(21, 29.7, 300, QRect(0, 0, 2380, 3408), false);
    ASSERT_TRUE(portrait.ok);
    EXPECT_EQ(portrait.target.y(), 0);   // only landscape is centred down
    EXPECT_EQ(portrait.target.width(), 2380);   // the width binds
    EXPECT_EQ(portrait.target.height(), 3366);

    const PrintLayout small = printLayout(10, 5, 300, QRect(0, 0, 2480, 3508), true);   // never enlarged
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(small.target, QRect(649, 1458, 1181, 590));
    EXPECT_EQ(small.pixmapSize, QSize(1181, 590));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double w, h;
        int dpi;
        QRect area;
    } refused[] = {
        {0, 21, 300, {0, 0, 100, 100}},   {-1, 21, 300, {0, 0, 100, 100}}, {nan, 21, 300, {0, 0, 100, 100}},
        {29.7, 21, 300, {0, 0, 0, 100}},  {29.7, 21, 0, {0, 0, 100, 100}},
        {29.7, HUGE_VAL, 300, {0, 0, 100, 100}},
    };
    for (const auto &c : refused) EXPECT_FALSE(printLayout(c.w, c.h, c.dpi, c.area, true).ok) << c.w << " " << c.h;
}

// ---------------------------------------------------------------------------
// The action menu.

class ActionMenuTest : public ::testing::Test {
protected:
    ViewFixture f;
    CoreDocument *core() { return f.document->coreDocument(); }
    Figure *figure() { return get_document_figure(core()); }
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(object, nullptr);
        init_object_runtime(object, figure());
        object_id(figure()->objects, object);
        return object;
    }
    void list(FigureObject *object) {
        int id = object->id;
        ASSERT_EQ(1, list_objects_by_id(core(), 1, &id));
    }
    // The entries of the object's menu: texts (keys here: no translator),
    // "-" for separators.
    QStringList menuOf(FigureObject *object) {
        list(object);
        QMenu menu;
        f.view->fillActionMenu(&menu);
        QStringList entries;
        for (QAction *action : menu.actions()) entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return entries;
    }
    int undoDepth() {
        int depth = 0;
        for (UndoStep *step = core()->undo_history->undo_stack; step; step = step->next) ++depth;
        return depth;
    }
    QString scriptOf(FigureObject *object) {
        list(object);
        return f.document->listedObjectAction(0);
    }
    FigureObject *button(const char *script, int style) {
        FigureObject *b = add(create_icon_button(figure()->objects));
        get_button_data(b)->style = style + 1;
        list(b);
        EXPECT_EQ(1, set_listed_object_action(core(), 0, script, nullptr, style));
        return b;
    }
};

TEST_F(ActionMenuTest, EachKindOfObjectOffersItsEntries) {
    FigureObject *point = add(create_free_point(figure()->objects, 1, 1));
    const QString hide = QStringLiteral("onClick(hide_objects($%1));").arg(point->id);
    FigureObject *scripted = add(create_free_point(figure()->objects, 2, 1));
    list(scripted);
    ASSERT_EQ(1, set_listed_object_action(core(), 0, hide.toLatin1().constData(), nullptr, -1));
    FigureObject *two = add(create_free_point(figure()->objects, 3, 1));
    list(two);
    const QString twoCommands = QStringLiteral("onClick(hide_objects($%1);show_objects($%1));").arg(point->id);
    ASSERT_EQ(1, set_listed_object_action(core(), 0, twoCommands.toLatin1().constData(), nullptr, -1));
    FigureObject *push = button("onClick(next_page());", 0);
    FigureObject *toggle = button("onDown(hide_objects());onUp(show_objects());", 1);
    FigureObject *question = add(create_mcq(figure()->objects));
    FigureObject *slider = add(create_slider(figure()->objects));

    const QString props = QStringLiteral("contextual_menu_properties");
    const struct {
        const char *name;
        FigureObject *object;
        QStringList entries;
    } cases[] = {
        {"point without script", point, {"contextual_menu_new_action", "-", props}},
        {"one object command", scripted,
         {"contextual_menu_execute_onclick_action", "-", "contextual_menu_edit_action",
          "contextual_menu_remove_action", "contextual_menu_choose_action", "-", props}},
        {"two commands", two,
         {"contextual_menu_execute_onclick_action", "-", "contextual_menu_edit_action",
          "contextual_menu_remove_action", "-", props}},
        {"push button", push, {"contextual_menu_execute_onclick_action", "-", "contextual_menu_edit_action", "-", props}},
        {"toggle button", toggle,
         {"contextual_menu_execute_ondown_action", "contextual_menu_execute_onup_action", "-",
          "contextual_menu_edit_action", "contextual_menu_choose_action", "-", props}},
        {"configured question", question, {"contextual_menu_edit_qcm", "-", props}},
        {"an object without actions", slider, {props}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuOf(c.object), c.entries) << menuOf(c.object).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ActionMenuTest, EntriesRunRemoveAndChoose) {
    FigureObject *target = add(create_free_point(figure()->objects, 1, 1));
    FigureObject *toggle = button(QStringLiteral("onDown(hide_objects($%1));onUp(show_objects($%1));")
                                      .arg(target->id).toLatin1().constData(), 1);
    list(toggle);
    ASSERT_TRUE(f.view->executeListedObjectEvent(0, QStringLiteral("onDown")));
    EXPECT_TRUE(is_object_hidden(figure(), target));

    FigureObject *point = add(create_free_point(figure()->objects, 2, 2));
    list(point);
    ASSERT_EQ(1, set_listed_object_action(core(), 0, "onClick(hide_objects());", nullptr, -1));
    list(point);
    f.view->onRemoveAction();
    EXPECT_TRUE(scriptOf(point).isEmpty());

    // Choosing: the palette, then OK puts the chosen object into the command.
    list(point);
    ASSERT_EQ(1, set_listed_object_action(core(), 0, "onClick(hide_objects());", nullptr, -1));
    list(point);
    f.view->onChooseAction();
    EXPECT_TRUE(f.document->isChooseTool());
    ChoosePalette *palette = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ChoosePalette *>(w)) palette = p;
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    ASSERT_EQ(1, set_object_selected(figure(), target, 1));   // what a click on the page would choose
    set_object_chosen(figure(), target, 1);
    QTest::mouseClick(palette->findChild<QToolButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.document->isChooseTool());
    EXPECT_EQ(scriptOf(point), QStringLiteral("onClick(hide_objects($%1));").arg(target->id));

    // Cancel returns to the pointer and closes the palette; the next choice
    // writes its ids once.
    list(point);
    f.view->onChooseAction();
    palette = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ChoosePalette *>(w)) palette = p;
    ASSERT_NE(palette, nullptr);
    keepPicture(palette, QStringLiteral("choose-palette.png"));
    QPointer<ChoosePalette> watched = palette;
    QTest::mouseClick(palette->findChild<QToolButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(f.document->isChooseTool());
    EXPECT_EQ(scriptOf(point), QStringLiteral("onClick(hide_objects($%1));").arg(target->id));
    FigureObject *other = add(create_free_point(figure()->objects, 5, 5));
    list(point);
    f.view->onChooseAction();
    set_all_objects_chosen(figure(), 0, 0);
    set_object_chosen(figure(), other, 1);
    f.document->validChooseTool();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(scriptOf(point), QStringLiteral("onClick(hide_objects($%1));").arg(other->id));
}

// Choosing objects writes the script back from what the editor holds, as
// editing does: a script with more than that warns first, as editing does.
TEST_F(ActionMenuTest, ChoosingForAScriptTheEditorCannotHoldWarnsFirst) {
    RecordedPrompts asked;
    FigureObject *point = add(create_free_point(figure()->objects, 2, 2));
    for (const char *script : {"onClick(hide_objects());", "onClick(hide_objects());(1)"}) {
        SCOPED_TRACE(script);
        asked.keys.clear();
        list(point);
        ASSERT_EQ(1, set_listed_object_action(core(), 0, script, nullptr, -1));
        list(point);
        f.view->onChooseAction();
        const bool whole = QString::fromLatin1(script).endsWith(QLatin1Char(';'));
        EXPECT_EQ(asked.keys, whole ? QStringList() : QStringList{QStringLiteral("action_text_unreadable")});
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *palette = qobject_cast<ChoosePalette *>(w))
                QTest::mouseClick(palette->findChild<QToolButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ActionMenuTest, TheQuestionEditorWritesOnOkOnlyAsOneUndoStep) {
    FigureObject *question = add(create_mcq(figure()->objects));
    list(question);
    const QString before = f.document->listedObjectQcmConfig(0);
    ASSERT_FALSE(before.isEmpty());
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        list(question);
        QTimer::singleShot(0, [accept] {
            auto *dialog = qobject_cast<QCMDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->questionEdit()->setText(QStringLiteral("Changed?"));
            Q_EMIT dialog->questionEdit()->textEdited(QStringLiteral("Changed?"));
            accept ? dialog->accept() : dialog->reject();
        });
        const int undoBefore = undoDepth();
        f.view->onEditQCM();
        list(question);
        EXPECT_EQ(f.document->listedObjectQcmConfig(0).contains(QStringLiteral("Changed?")), accept);
        EXPECT_EQ(undoDepth(), undoBefore + (accept ? 1 : 0));
    }
}

// A question deleted while its menu was open: the editor entry opens no
// editor whose OK would store nothing, and the menu's other entries touch
// no other object.
TEST_F(ActionMenuTest, EntriesOfAnObjectGoneMeanwhileDoNothing) {
    FigureObject *question = add(create_mcq(figure()->objects));
    FigureObject *other = add(create_free_point(figure()->objects, 1, 1));
    list(other);
    ASSERT_EQ(1, set_listed_object_action(core(), 0, "onClick(hide_objects());", nullptr, -1));
    list(question);
    ASSERT_FALSE(f.document->listedObjectQcmConfig(0).isEmpty());
    clear_selection(core());
    ASSERT_EQ(1, set_object_selected(figure(), question, 1));
    ASSERT_EQ(1, delete_selection(core()));
    f.document->processChanges();
    bool editorOpened = false;
    QTimer::singleShot(0, [&editorOpened] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            editorOpened = true;
            dialog->reject();
        }
    });
    f.view->onEditQCM();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editorOpened);
    f.view->onRemoveAction();
    EXPECT_EQ(scriptOf(other), QStringLiteral("onClick(hide_objects());"));
}

// A question the core refuses (too long a text) leaves the stored one as it
// was, and the teacher is told so.
TEST_F(ActionMenuTest, AQuestionTooLongToStoreIsReportedAndLeftAsItWas) {
    FigureObject *question = add(create_mcq(figure()->objects));
    list(question);
    const QString before = f.document->listedObjectQcmConfig(0);
    QStringList asked;
    DocumentPrompts::ask = [&asked](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton fallback) {
        asked << key;
        return fallback;
    };
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QCMDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const QString text(20000, QLatin1Char('x'));
        dialog->questionEdit()->setText(text);
        Q_EMIT dialog->questionEdit()->textEdited(text);
        dialog->accept();
    });
    const int undoBefore = undoDepth();
    f.view->onEditQCM();
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton fallback) { return fallback; };
    list(question);
    EXPECT_EQ(before, f.document->listedObjectQcmConfig(0));
    EXPECT_EQ(undoBefore, undoDepth());
    EXPECT_EQ(asked, QStringList{QStringLiteral("qcm_not_stored")});
}

// The menu a right click opens on a point, read while it is open.
TEST(ActionMenuByPointer, ARightClickOnAPointOpensItsMenu) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    f.document->setTool(QStringLiteral("point_tool"), true);
    QTest::mouseMove(f.view.get(), QPoint(300, 300));
    QTest::mouseClick(f.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    f.document->setTool(QStringLiteral("pointer_tool"), true);
    QStringList seen;
    QTimer::singleShot(100, [&seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction *action : menu->actions()) seen << (action->isSeparator() ? QStringLiteral("-") : action->text());
        keepPicture(menu, QStringLiteral("action-menu.png"));
        menu->close();
    });
    sendMouse(f.view.get(), QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton, Qt::RightButton);
    sendMouse(f.view.get(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(seen, (QStringList{"contextual_menu_new_action", "-", "contextual_menu_properties"}));
}

// A right click where a segment lies over its end point: the click selects
// the point, and the menu acts on that point, not on the segment drawn above it.
TEST(ActionMenuByPointer, TheMenuActsOnTheObjectTheClickSelected) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    CoreDocument *core = f.document->coreDocument();
    f.document->setTool(QStringLiteral("segment_tool"), true);
    for (QPoint at : {QPoint(300, 300), QPoint(500, 300)}) {
        QTest::mouseMove(f.view.get(), at);
        QTest::mouseClick(f.view.get(), Qt::LeftButton, Qt::NoModifier, at);
    }
    f.document->setTool(QStringLiteral("pointer_tool"), true);
    QTest::mouseMove(f.view.get(), QPoint(300, 300));
    int listedClass = 0, listedSelected = -1;
    QTimer::singleShot(100, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        listedClass = get_listed_object_type(core, 0);
        int applicable = 0, values = 0;
        if (get_listed_object_states(core, 0, &applicable, &values) == 1) listedSelected = (values & LISTED_SELECTED) != 0;
        menu->close();
    });
    sendMouse(f.view.get(), QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton, Qt::RightButton);
    sendMouse(f.view.get(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton, Qt::NoButton);
    EXPECT_GE(listedClass, 1);
    EXPECT_LE(listedClass, 9);   // a point
    EXPECT_EQ(listedSelected, 1);
}

// ---------------------------------------------------------------------------
// Printing.

struct PrintFixture : ::testing::Test {
    ViewFixture f;
    QTemporaryDir folder;
    QStringList asked;
    PrintFixture() {
        DocumentPrompts::ask = [this](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton fallback) {
            asked << key;
            return fallback;
        };
    }
    ~PrintFixture() override {
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton fallback) { return fallback; };
        GraphicView::printRenderer = nullptr;
    }
    bool print(const QString &path) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        asked.clear();
        Q_EMIT f.document->printRequest(&printer);
        return asked.isEmpty();
    }
    // Each print's picture goes to *printed, as the page view drew it.
    void keepPrintedPicture(QImage *printed) {
        GraphicView::printRenderer = [printed](GraphicView *view, int width, int height) {
            const QPixmap picture = view->renderToPixmap(width, height);
            *printed = picture.toImage().convertToFormat(QImage::Format_RGB32);
            return picture;
        };
    }
    // The page printed to a PDF in the folder, as the page view drew it for
    // the print; a failure, and a null picture, when it did not print.
    QImage printedPage() {
        QImage printed;
        keepPrintedPicture(&printed);
        const bool done = print(folder.filePath(QStringLiteral("page.pdf")));
        GraphicView::printRenderer = nullptr;
        EXPECT_TRUE(done) << asked.join(QLatin1Char(',')).toStdString();
        return done ? printed : QImage();
    }
    // A filled 8 x 6 cm polygon about the origin on the page's layer, styled
    // as the polygon tool leaves it, so that a print has more to show than
    // the page's border; null when it could not be made.
    FigureObject *addStyledPolygon() {
        Figure *figure = get_document_figure(f.document->coreDocument());
        FigureObject *corners[4] = {create_free_point(figure->objects, -4, -3),
                                    create_free_point(figure->objects, 4, -3),
                                    create_free_point(figure->objects, 4, 3),
                                    create_free_point(figure->objects, -4, 3)};
        FigureObject *polygon = create_polygon(figure->objects, corners, 4);
        if (!polygon) return nullptr;
        int layer = 0;
        get_active_layer(figure, &layer);
        for (FigureObject *o = figure->objects->first; o; o = o->next) {
            init_object_runtime(o, figure);
            add_object_layer(o, layer);
            apply_default_style(o, figure);
        }
        invalidate_layer_draw_order(figure);
        return polygon;
    }
};

QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PrintFixture, APageGoesToAPdfAsOneImageInItsPlace) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    FigureObject *polygon = addStyledPolygon();
    ASSERT_NE(polygon, nullptr);
    const int modified = f.document->coreDocument()->modified;
    const int settingsModified = f.document->coreDocument()->settings_modified;
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(print(pdf)) << asked.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.document->coreDocument()->modified, modified);
    EXPECT_EQ(f.document->coreDocument()->settings_modified, settingsModified);
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_TRUE(images.contains(QLatin1String("image"))) << images.toStdString();
    // The page as pixels: white outside the drawn page picture, ink inside.
    const QString prefix = folder.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf, prefix});
    QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    int ink = 0, tinted = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            if (qGray(pixel) < 240) ++ink;
            if (qRed(pixel) > qBlue(pixel) + 20) ++tinted;
        }
    EXPECT_GT(ink, 20);
    // The polygon's fill and outline, 8 by 6 cm in the middle of the page.
    EXPECT_GT(tinted, 100) << tinted;
}

TEST_F(PrintFixture, FailuresSayPrintErrorAndLeaveNoFile) {
    GraphicView::printRenderer = [](GraphicView *, int, int) { return QPixmap(); };
    const QString pdf = folder.filePath(QStringLiteral("failed.pdf"));
    EXPECT_FALSE(print(pdf));
    EXPECT_EQ(asked, QStringList{QStringLiteral("print_error")});
    EXPECT_FALSE(QFile::exists(pdf));
    GraphicView::printRenderer = nullptr;
    const QString missing = folder.filePath(QStringLiteral("no/such/folder/page.pdf"));
    EXPECT_FALSE(print(missing));
    EXPECT_EQ(asked, QStringList{QStringLiteral("print_error")});
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A PDF file named as long as a file name may be is printed, then printed
// again over itself, and nothing else is left beside it.
TEST_F(PrintFixture, AFileWithTheLongestNameIsPrintedAgainOverItself) {
    const QString name = QString(251, QLatin1Char('p')) + QStringLiteral(".pdf");
    const QString pdf = folder.filePath(name);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(print(pdf)) << asked.join(QLatin1Char(',')).toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
}

// The printer's colour choice holds for a PDF file: a red page prints red in
// colour and as an even grey in greyscale, in the picture's place.
TEST_F(PrintFixture, APdfFileKeepsThePrintersColourMode) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    GraphicView::printRenderer = [](GraphicView *, int width, int height) {
        QPixmap red(width, height);
        red.fill(QColor(230, 40, 40));
        return red;
    };
    const struct {
        QPrinter::ColorMode mode;
        bool grey;
    } cases[] = {{QPrinter::Color, false}, {QPrinter::GrayScale, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grey ? "greyscale" : "colour");
        const QString pdf = folder.filePath(c.grey ? QStringLiteral("grey.pdf") : QStringLiteral("colour.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setColorMode(c.mode);
        asked.clear();
        Q_EMIT f.document->printRequest(&printer);
        ASSERT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
        const QString prefix = pdf.left(pdf.size() - 4);
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf, prefix});
        const QImage page(prefix + QStringLiteral("-1.png"));
        ASSERT_FALSE(page.isNull());
        // The middle of the sheet is inside the page's picture.
        const QRgb middle = page.pixel(page.width() / 2, page.height() / 2);
        if (c.grey) {
            EXPECT_LE(std::abs(qRed(middle) - qBlue(middle)), 8) << std::hex << middle;
            EXPECT_LT(qGray(middle), 200) << std::hex << middle;
        } else {
            EXPECT_GT(qRed(middle), qBlue(middle) + 100) << std::hex << middle;
        }
    }
}

// A write that fails part way (a full disk; here a file size limit on this
// process) is a failed print: the old file stays whole and no cut file or
// temporary file is left, whether a file was there before or not.
TEST_F(PrintFixture, AFileThatCannotBeWrittenWholeIsLeftAsItWas) {
    const QByteArray old = "an earlier print, kept";
    const QString kept = folder.filePath(QStringLiteral("kept.pdf"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QString fresh = folder.filePath(QStringLiteral("fresh.pdf"));
    struct rlimit saved = {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    for (const QString &path : {kept, fresh}) {
        SCOPED_TRACE(path.toStdString());
        // Far less than a page's picture needs, more than the old file.
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const bool printed = print(path);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(printed);
        EXPECT_EQ(asked, QStringList{QStringLiteral("print_error")});
    }
    signal(SIGXFSZ, handler);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.pdf")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // With room again the same print replaces the file whole.
    ASSERT_TRUE(print(kept)) << asked.join(QLatin1Char(',')).toStdString();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(16).toStdString();
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
}

// What the pointer rests on is shown hovered on screen, not on paper: the
// print is the page as it stands, and the hover is there again after it
// while the pointer is still over the view, and not once the pointer left.
TEST_F(PrintFixture, APrintShowsNoHoverAndLeavesTheScreensHoverAsItWas) {
    Figure *figure = get_document_figure(f.document->coreDocument());
    FigureObject *polygon = addStyledPolygon();
    ASSERT_NE(polygon, nullptr);
    // The pointer has not been over the page yet: nothing is hovered.
    const QImage plain = printedPage();
    ASSERT_FALSE(plain.isNull());

    // The pointer inside the polygon, away from its corners.
    const QPoint inside = f.view->rect().center() + QPoint(20, 10);
    f.view->setAttribute(Qt::WA_UnderMouse, true);
    sendMouse(f.view.get(), QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
    f.document->processChanges();
    ASSERT_EQ(1, is_object_hovered(figure, polygon));

    EXPECT_TRUE(printedPage() == plain) << "the hovered polygon printed differently";
    EXPECT_EQ(1, is_object_hovered(figure, polygon));

    // Once the pointer has left, the print brings no hover back.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.view.get(), &leave);
    f.view->setAttribute(Qt::WA_UnderMouse, false);
    ASSERT_EQ(0, is_object_hovered(figure, polygon));
    EXPECT_TRUE(printedPage() == plain) << "the print after the pointer left differs";
    EXPECT_EQ(0, is_object_hovered(figure, polygon));
}


// The hide tools show hidden objects pale for the author to pick, and the
// properties panel may highlight one; on paper (and in a package's picture,
// drawn the same way) a hidden object stays hidden, whatever tool is current.
TEST_F(PrintFixture, HiddenObjectsStayOffThePrintWhateverTheTool) {
    Figure *figure = get_document_figure(f.document->coreDocument());
    FigureObject *polygon = addStyledPolygon();
    ASSERT_NE(polygon, nullptr);
    const QImage shown = printedPage();
    ASSERT_FALSE(shown.isNull());
    set_object_hidden(figure, polygon, 1);
    f.document->processChanges();
    const QImage hidden = printedPage();
    ASSERT_FALSE(hidden.isNull());
    ASSERT_FALSE(hidden == shown) << "hiding the polygon changed nothing on paper";

    const struct {
        const char *tool;
        bool highlighted;
    } cases[] = {{"mask_tool", false}, {"mask_unlocked_tool", false}, {"pointer_tool", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        f.document->setTool(QString::fromLatin1(c.tool), true);
        if (c.highlighted) polygon->flags |= STATE_HIGHLIGHTED;
        f.document->processChanges();
        EXPECT_TRUE(printedPage() == hidden) << "the hidden polygon was printed";
        // The screen still shows what the tool shows.
        EXPECT_EQ(0, figure->drawing_for_output);
        polygon->flags &= ~STATE_HIGHLIGHTED;
    }
}


// The author's selection, and the properties panel's highlight, are marks of
// the editing: a worksheet printed with an object selected shows the object
// as a pupil sees it, while the screen still shows the selection.
TEST_F(PrintFixture, TheSelectionStaysOffThePrint) {
    Figure *figure = get_document_figure(f.document->coreDocument());
    FigureObject *polygon = addStyledPolygon();
    ASSERT_NE(polygon, nullptr);
    f.document->setTool(QStringLiteral("pointer_tool"), true);
    f.document->processChanges();
    const QImage plain = printedPage();
    ASSERT_FALSE(plain.isNull());
    const QImage picture = f.view->renderToPixmap(400, 300).toImage();
    const struct {
        const char *name;
        uint32_t state;
    } cases[] = {{"selected", STATE_SELECTED}, {"highlighted", STATE_HIGHLIGHTED}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state == STATE_SELECTED) {
            ASSERT_EQ(1, set_object_selected(figure, polygon, 1));
        } else {
            polygon->flags |= c.state;
        }
        f.document->processChanges();
        StyleAttributes style;
        ASSERT_EQ(1, get_object_style(polygon, figure, &style));
        EXPECT_NE(0u, style.display_flags & (DISPLAY_SELECTED | DISPLAY_HIGHLIGHTED)) << "the screen shows it";
        EXPECT_TRUE(printedPage() == plain) << "the mark was printed";
        EXPECT_TRUE(f.view->renderToPixmap(400, 300).toImage() == picture) << "the picture shows the mark";
        if (c.state == STATE_SELECTED) {
            ASSERT_EQ(1, set_object_selected(figure, polygon, 0));
        } else {
            polygon->flags &= ~c.state;
        }
        f.document->processChanges();
    }
}

// The state tools mark the objects they act on (locks, animation, templates,
// the chosen objects of a script) while they are current; a print or a
// package's picture shows the page as a pupil sees it, without the marks.
TEST_F(PrintFixture, TheMarksOfTheAuthorsToolsStayOffThePrint) {
    Figure *figure = get_document_figure(f.document->coreDocument());
    FigureObject *polygon = addStyledPolygon();
    ASSERT_NE(polygon, nullptr);
    FigureObject *corner = figure->objects->first;
    using Setter = int (*)(Figure *, FigureObject *, int);
    const struct {
        const char *tool;
        Setter set;
        bool onCorner;
    } cases[] = {
        {"lock_move_tool", set_object_move_locked, false}, {"lock_edit_tool", set_object_edit_locked, false},
        {"animate_tool", set_object_animated, true},       {"template_tool", set_object_template, false},
        {"tangram_block_tool", set_object_tangram, false}, {"choose_tool", set_object_chosen, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        FigureObject *object = c.onCorner ? corner : polygon;
        f.document->setTool(QStringLiteral("pointer_tool"), true);
        ASSERT_EQ(1, c.set(figure, object, 1));
        f.document->processChanges();
        const QImage withPointer = printedPage();
        ASSERT_FALSE(withPointer.isNull());
        f.document->setTool(QString::fromLatin1(c.tool), true);
        // A tool change may clear what it marks: the state is set again.
        c.set(figure, object, 1);
        f.document->processChanges();
        EXPECT_TRUE(printedPage() == withPointer) << "the tool's marks were printed";
        f.document->setTool(QStringLiteral("pointer_tool"), true);
        c.set(figure, object, 0);
        f.document->processChanges();
    }
    // The objects chosen for a script are marked only while they are chosen.
    const QImage plain = printedPage();
    ASSERT_FALSE(plain.isNull());
    f.document->setTool(QStringLiteral("choose_tool"), true);
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        set_object_chosen(figure, object, 1);
    f.document->processChanges();
    EXPECT_TRUE(printedPage() == plain) << "the chosen objects' marks were printed";
}

}  // namespace
