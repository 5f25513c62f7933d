// A pupil's way through a three-page exercise in the player: tokens dragged
// into a box that takes only some, a slider that drives a point, a question
// whose right answer adds one to a score, buttons that check and turn
// pages, undo, the reset of the whole activity, and the window closed and
// opened again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/application/ui_test_support.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/base/object_record.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/figure_settings.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/containers.h"
#include "core/geometry/point_objects.h"
#include "view/graphic_view.h"
#include "ui_base/document_prompts.h"

namespace {

QString xmlOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(qUncompress(file.readAll()));
}

struct Player {
    QTemporaryDir folder;
    QString path;
    MainWindow *window = nullptr;
    Player() {
        path = folder.filePath(QStringLiteral("exercise.vuv"));
        Document author(0, nullptr);
        EXPECT_TRUE(author.loadFile(QLatin1String(APP_SOURCE_DIR "/tests/data/app/pupil_exercise.rida"), 0));
        EXPECT_TRUE(author.writeFile(&path, nullptr));
        open();
    }
    void open() {
        EXPECT_TRUE(Application::instance()->createMainWindow(PLAYER_EDITION, path));
        window = Application::instance()->windows().last();
        focus(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->pageView()));
    }
    void close() {
        if (!window) return;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = nullptr;
    }
    ~Player() { close(); }
    Document *document() const { return window->document(); }
    CoreDocument *core() const { return document()->coreDocument(); }
    GraphicView *view() const { return window->pageView(); }
    Figure *figure() const { return get_document_figure(core()); }
    // Objects by the ids the exercise gives them.
    FigureObject *object(int id) const {
        for (FigureObject *o = figure()->objects->first; o; o = o->next)
            if (o->id == id) return o;
        return nullptr;
    }
    double number(int id) const {
        NumberValue value;
        FigureObject *o = object(id);
        if (!o || query_number_record(o, &value) != 1 || value.state != NUMBER_DEFINED) return NAN;
        return value.value;
    }
    // Page pixels of a figure point.
    QPointF pagePixel(double x, double y) const {
        int ox = 0, oy = 0;
        double zoom = 1, ppx = 1, ppy = 1;
        get_figure_origin(&ox, figure(), &oy);
        get_figure_scale(figure(), &zoom);
        get_figure_pixels_per_cm(figure(), &ppx, &ppy);
        return QPointF(ox + x * zoom * ppx, oy - y * zoom * ppy);
    }
    void click(double x, double y) {
        const QPointF p = pagePixel(x, y);
        clickPage(view(), p.x(), p.y());
        QTest::qWait(50);
    }
    void drag(double x0, double y0, double x1, double y1) {
        const QPointF a = pagePixel(x0, y0), b = pagePixel(x1, y1);
        ui_test::dragPage(view(), a.x(), a.y(), b.x(), b.y());
        QTest::qWait(50);
    }
    int page() const { return get_current_page_number(core()); }
    // The centre of the button of answer i of question id.
    QPointF answer(int id, int i) const {
        McqData *data = get_mcq_data(object(id));
        for (int k = 0; data && k < data->part_count; ++k)
            if (data->parts[k].kind == 3 && data->parts[k].response == i)
                return QPointF((data->parts[k].left + data->parts[k].right) / 2,
                               (data->parts[k].bottom + data->parts[k].top) / 2);
        return QPointF(1000, 1000);
    }
    void clickAnswer(int id, int i) {
        const QPointF a = answer(id, i);
        click(a.x(), a.y());
    }
    int members(int id) const {
        ContainerData *data = get_container_data(object(id));
        return data ? data->member_count : -1;
    }
    QPointF point(int id) const {
        Point2D at{0, 0};
        read_point_position(object(id), &at);
        return QPointF(at.x, at.y);
    }
};

// The exercise's objects: a box that takes two squares (1), three squares
// (2, 3, 4) and a triangle (5); the box's count (13); Next (14) on page 1;
// the question (20), its result (21), the score (22) that a right answer
// adds to, Check (23: one more, next page) and Back (25) on page 2; Again
// (30: the activity started again) on page 3.
const double BOX_X = 4.5, BOX_Y = 0, NEXT_X = -0.5, NEXT_Y = -4.5, BACK_X = 2.5;

// The score goes up once per right answer given: not again for the same
// answer clicked twice, nor on page turns, undo and redo, nor when the
// activity is closed and opened again; Again gives back the activity as it
// first opened.
TEST(PupilJourney, TheScoreCountsEachRightAnswerOnceAndAgainStartsAfresh) {
    Player p;
    QStringList asked;
    const QString fresh = p.folder.filePath(QStringLiteral("fresh.vuv"));
    ASSERT_TRUE(p.document()->writeFile(&fresh, nullptr));
    p.drag(-7.7, 3.7, BOX_X, BOX_Y);
    ASSERT_EQ(1, p.members(1));
    p.click(NEXT_X, NEXT_Y);
    ASSERT_EQ(2, p.page());
    EXPECT_TRUE(std::isnan(p.number(21))) << "no answer yet";
    p.clickAnswer(20, 0);
    EXPECT_EQ(0, p.number(21));
    EXPECT_EQ(0, p.number(22));
    p.clickAnswer(20, 1);
    EXPECT_EQ(1, p.number(21));
    EXPECT_EQ(1, p.number(22));
    p.clickAnswer(20, 1);
    EXPECT_EQ(1, p.number(22)) << "the same answer again";
    p.click(BACK_X, NEXT_Y);
    ASSERT_EQ(1, p.page());
    p.click(NEXT_X, NEXT_Y);
    ASSERT_EQ(2, p.page());
    EXPECT_EQ(1, p.number(22)) << "after turning the pages";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.document()->undo());
    EXPECT_EQ(0, p.number(22)) << "undone";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.document()->redo());
    EXPECT_EQ(1, p.number(22)) << "redone";
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return QMessageBox::No;
    };
    p.close();
    p.open();
    EXPECT_EQ(QStringList{QStringLiteral("file_reset")}, asked) << "the work kept, with the way back";
    EXPECT_EQ(1, p.number(22)) << "opened again";
    EXPECT_EQ(1, p.members(1));
    p.document()->gotoPage(2);
    p.clickAnswer(20, 1);
    EXPECT_EQ(1, p.number(22)) << "the answer it holds, given again";
    p.click(NEXT_X, NEXT_Y);
    ASSERT_EQ(3, p.page());
    EXPECT_EQ(2, p.number(22)) << "Check adds one";
    p.click(NEXT_X, NEXT_Y);
    QTest::qWait(100);
    EXPECT_EQ(1, p.page());
    EXPECT_EQ(0, p.number(22));
    EXPECT_EQ(0, p.members(1));
    const QString again = p.folder.filePath(QStringLiteral("again.vuv"));
    ASSERT_TRUE(p.document()->writeFile(&again, nullptr));
    // The time spent goes with its whole line, indent too: a second passed
    // before the first copy was written gives it the line, the fresh start
    // after Again none.
    const QRegularExpression elapsed(QStringLiteral("\\t*<elapsed_time>[0-9]*</elapsed_time>\\n"));
    EXPECT_EQ(xmlOf(fresh).remove(elapsed), xmlOf(again).remove(elapsed));
}

// A token still held when the pupil's window goes is put down as a release
// would put it before the work is written back: over a box that takes it,
// it joins the box; over a box that refuses it, it goes back where it came
// from. Written where it was held, it lay in the box without counting.
TEST(PupilJourney, ATokenHeldWhenTheWindowClosesIsPutDownFirst) {
    struct Case {
        const char *name;
        bool full;          // the box already holds two squares
        int members;        // in the box when opened again
        double x, y;        // where the held square is then
    };
    const Case cases[] = {
        {"taken", false, 2, 5.5, -1.5},
        {"refused", true, 2, -5.1, 3.7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Player p;
        p.drag(-7.7, 3.7, BOX_X, BOX_Y);
        if (c.full) p.drag(-6.4, 3.7, BOX_X + 1, BOX_Y - 1);
        const double fromX = c.full ? -5.1 : -6.4;
        const QPointF from = p.pagePixel(fromX, 3.7), to = p.pagePixel(5.5, -1.5);
        const QPoint a = widgetPoint(p.view(), from.x(), from.y()), b = widgetPoint(p.view(), to.x(), to.y());
        QTest::mouseMove(p.view(), a);
        QTest::mousePress(p.view(), Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 8; ++i) {
            const QPoint step = a + (b - a) * i / 8;
            QMouseEvent move(QEvent::MouseMove, step, p.view()->mapToGlobal(step), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(p.view(), &move);
        }
        FigureObject *held = p.object(c.full ? 4 : 3);
        ASSERT_NE(nullptr, held);
        ASSERT_NEAR(5.5, p.point(held->id).x(), 0.1) << "held over the box";
        const int heldId = held->id;
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton) { return QMessageBox::No; };
        p.close();
        p.open();
        EXPECT_EQ(c.members, p.members(1));
        EXPECT_NEAR(c.x, p.point(heldId).x(), 0.05);
        EXPECT_NEAR(c.y, p.point(heldId).y(), 0.05);
    }
}

}  // namespace
