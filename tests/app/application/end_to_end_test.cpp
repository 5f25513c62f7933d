// The program as a person uses it: a document opened from a file, a point, a
// line and a circle built with the mouse on the page view, the free point
// dragged, undo and redo from the keyboard, Ctrl+S, and the file read again
// in a new window. Leaves pictures of the creator and the player windows in
// the build folder's screenshots/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <cmath>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

namespace {
Application *app() { return Application::instance(); }

Figure *figureOf(MainWindow *window) { return get_document_figure(window->document()->coreDocument()); }

std::vector<FigureObject *> objectsOf(MainWindow *window) {
    std::vector<FigureObject *> objects;
    for (FigureObject *object = figureOf(window)->objects->first; object; object = object->next)
        objects.push_back(object);
    return objects;
}


void shortcut(QWidget *window, int combined) {
    focus(window);
    QTest::keyClick(window, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
}



void drag(GraphicView *view, double fromX, double fromY, double toX, double toY) {
    focus(view->window());
    const QPoint from = widgetPoint(view, fromX, fromY);
    const QPoint to = widgetPoint(view, toX, toY);
    QTest::mouseMove(view, from);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint step = from + (to - from) * i / steps;
        // QTest's move carries no buttons; the view reads them from the event.
        QMouseEvent move(QEvent::MouseMove, step, view->mapToGlobal(step), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

Point2D positionOf(FigureObject *point) {
    Point2D at = {};
    EXPECT_EQ(1, query_point_position(point, &at));
    return at;
}

int indexOf(const std::vector<FigureObject *> &objects, FigureObject *object) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == object) return int(i);
    return -1;
}

bool isPointKind(int kind) { return kind >= KIND_POINT_FREE && kind <= KIND_POINT_BUILT; }
// A click in the open gives the line its direction and the circle its radius.
bool isLineKind(int kind) { return kind == KIND_LINE_BY_POINT_AND_DIRECTION || kind == KIND_LINE_BY_TWO_POINTS; }
bool isCircleKind(int kind) {
    return kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS || kind == KIND_CIRCLE_BY_CENTER_AND_POINT;
}
}  // namespace

TEST(EndToEnd, BuildDragUndoSaveAndReopen) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("construction.rida"));
    ASSERT_TRUE(QFile::copy(QLatin1String(APP_SOURCE_DIR "/tests/data/app/blank_pages.rida"), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, path));
    MainWindow *window = app()->windows().last();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    GraphicView *view = window->pageView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    Document *document = window->document();

    // A point, a line through it, a circle centred on it.
    document->setTool(QStringLiteral("point_tool"), true);
    clickPage(view, 200, 200);
    ASSERT_EQ(objectsOf(window).size(), 1u);
    FigureObject *centre = objectsOf(window)[0];
    ASSERT_EQ(get_object_kind(centre), KIND_POINT_FREE);

    document->setTool(QStringLiteral("line_tool"), true);
    clickPage(view, 200, 200);
    clickPage(view, 450, 300);
    document->setTool(QStringLiteral("circle_tool"), true);
    clickPage(view, 200, 200);
    clickPage(view, 300, 380);
    // The pointer tool drops what the circle tool still shows under the pointer.
    document->setPointerTool();
    std::vector<FigureObject *> built = objectsOf(window);
    FigureObject *line = nullptr, *circle = nullptr;
    for (FigureObject *object : built) {
        if (isLineKind(get_object_kind(object))) line = object;
        if (isCircleKind(get_object_kind(object))) circle = object;
    }
    ASSERT_NE(line, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(get_parent(line, 0), centre) << "the line goes through the first point";
    EXPECT_EQ(get_parent(circle, 0), centre) << "the circle is centred on it";
    const size_t builtCount = built.size();

    saveScreenshot(window, QStringLiteral("creator.png"));

    // The pointer drags the free point; the line and the circle follow.
    const Point2D before = positionOf(centre);
    drag(view, 200, 200, 260, 240);
    const Point2D after = positionOf(centre);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.5);
    Point2D p = {}, q = {}, circleCentre = {};
    double radius = 0;
    ASSERT_EQ(1, query_line_points(line, &p, &q));
    EXPECT_NEAR(p.x, after.x, 1e-9);
    EXPECT_NEAR(p.y, after.y, 1e-9);
    ASSERT_EQ(1, query_circle_center_radius(circle, &circleCentre, &radius));
    EXPECT_NEAR(circleCentre.x, after.x, 1e-9);
    EXPECT_NEAR(circleCentre.y, after.y, 1e-9);

    // Ctrl+Z takes the drag back, then the circle; Redo brings both back. An
    // undo step puts back whole objects: they are looked up again each time.
    shortcut(window, Qt::CTRL + Qt::Key_Z);
    EXPECT_NEAR(positionOf(objectsOf(window)[0]).x, before.x, 1e-9);
    EXPECT_NEAR(positionOf(objectsOf(window)[0]).y, before.y, 1e-9);
    shortcut(window, Qt::CTRL + Qt::Key_Z);
    std::vector<FigureObject *> undone = objectsOf(window);
    for (FigureObject *object : undone) EXPECT_FALSE(isCircleKind(get_object_kind(object))) << "the circle is gone";
    EXPECT_LT(undone.size(), builtCount);
    for (int i = 0; i < 2; ++i) shortcut(window, QKeySequence(QKeySequence::Redo)[0]);
    std::vector<FigureObject *> redone = objectsOf(window);
    EXPECT_EQ(redone.size(), builtCount);
    int circles = 0;
    for (FigureObject *object : redone) circles += isCircleKind(get_object_kind(object));
    EXPECT_EQ(circles, 1);
    EXPECT_NEAR(positionOf(redone[0]).x, after.x, 1e-9) << "the drag is back";

    // Ctrl+S writes the file; a new window reads the same construction.
    shortcut(window, Qt::CTRL + Qt::Key_S);
    EXPECT_EQ(0, is_document_modified(document->coreDocument()));
    EXPECT_FALSE(window->isWindowModified());
    auto *reopened = new MainWindow(0, QString());
    ASSERT_TRUE(reopened->document()->loadFile(path, 0));
    const std::vector<FigureObject *> saved = objectsOf(window);
    const std::vector<FigureObject *> read = objectsOf(reopened);
    ASSERT_EQ(read.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(get_object_kind(read[i]), get_object_kind(saved[i]));
        ASSERT_EQ(get_parent_count(read[i]), get_parent_count(saved[i]));
        for (int k = 0; k < get_parent_count(saved[i]); ++k)
            EXPECT_EQ(indexOf(read, get_parent(read[i], k)), indexOf(saved, get_parent(saved[i], k)));
        if (isPointKind(get_object_kind(saved[i]))) {
            const Point2D a = positionOf(saved[i]), b = positionOf(read[i]);
            EXPECT_NEAR(a.x, b.x, 1e-9);
            EXPECT_NEAR(a.y, b.y, 1e-9);
        }
    }
    delete reopened;

    // The player's picture: view in player from F5.
    shortcut(window, Qt::Key_F5);
    const QList<MainWindow *> players = window->findChildren<MainWindow *>();
    ASSERT_EQ(players.size(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(players.first()));
    QTest::qWait(50);
    saveScreenshot(players.first(), QStringLiteral("player.png"));
    players.first()->close();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
