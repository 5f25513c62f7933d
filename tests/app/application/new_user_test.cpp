// A new user by mouse alone: the creator started without a file, the point,
// segment and circle tools chosen on the construction tool bar, a triangle and
// a circle through two of its vertices built on the page, a vertex dragged
// (the circle follows), the document saved from the File menu, the program
// quit and the file opened again: the same figure.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/application/ui_test_support.h"
#include "app/application_services.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "core/document/core_document.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"

using namespace ui_test;

namespace {
Application *app() { return Application::instance(); }

// Walks the figure's linked object list from its first object through each next, so the result
// keeps the list's order, and the later index-based checks depend on that order.
std::vector<FigureObject *> objectsOf(MainWindow *window) {
    std::vector<FigureObject *> objects;
    for (FigureObject *object = get_document_figure(window->document()->coreDocument())->objects->first; object;
         object = object->next)
        objects.push_back(object);
    return objects;
}

// Keeps only the objects whose kind passes the test, in the same list order, so points[0] and
// points[1] are expected to be the first two free points built.
std::vector<FigureObject *> ofKind(MainWindow *window, bool (*test)(int)) {
    std::vector<FigureObject *> found;
    for (FigureObject *object : objectsOf(window))
        if (test(get_object_kind(object))) found.push_back(object);
    return found;
}

bool isFreePoint(int kind) { return kind == KIND_POINT_FREE; }
bool isSegment(int kind) { return kind == KIND_LINE_SEGMENT_BY_TWO_POINTS; }
// Either circle kind counts, so the check holds whichever of the two ways the compass tool records
// its circle.
bool isCircle(int kind) { return kind == KIND_CIRCLE_BY_CENTER_AND_POINT || kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS; }

Point2D positionOf(FigureObject *point) {
    Point2D at = {};
    // A failed query records a test failure but still returns the zero point, so the test goes on
    // with position (0, 0).
    EXPECT_EQ(1, query_point_position(point, &at));
    return at;
}

double radiusOf(FigureObject *circle) {
    Point2D centre = {};
    double radius = 0;
    // As with points, a failed query records a failure and the radius stays 0.
    EXPECT_EQ(1, query_circle_center_radius(circle, &centre, &radius));
    return radius;
}

// Clicks a menu of the window's menu bar, then an entry of it.
bool clickMenuEntry(MainWindow *window, QAction *entry) {
    // Only top-level menus of the bar are searched, not sub-menus; it returns false if none holds
    // the entry or if either wait fails: the menu not opening after the title click, or not
    // closing after the entry click.
    QMenuBar *bar = window->menuBar();
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !menu->actions().contains(entry)) continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        if (!waitFor([menu] { return menu->isVisible(); })) return false;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        return waitFor([menu] { return !menu->isVisible(); });
    }
    return false;
}

}  // namespace

TEST(NewUser, BuildsATriangleAndACircleByMouseSavesAndReopens) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("first.rida"));
    // Other tests may leave windows open, so counts are taken relative to this starting number.
    const int windowsBefore = app()->windows().size();
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_EQ(app()->windows().size(), windowsBefore + 1);
    MainWindow *window = app()->windows().last();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    GraphicView *view = window->pageView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    DorvoToolbar *tools = window->toolsToolbar();
    ASSERT_NE(tools, nullptr);

    // Three points.
    clickItem(tools, 1);
    ASSERT_EQ(get_current_tool(window->document()->coreDocument(), nullptr), find_tool_id("point_tool"));
    // View coordinates for A, B and C; the same numbers are reused below to click on the existing
    // vertices.
    const double corners[3][2] = {{150, 320}, {380, 320}, {250, 140}};
    for (const auto &corner : corners) clickPage(view, corner[0], corner[1]);
    std::vector<FigureObject *> points = ofKind(window, isFreePoint);
    ASSERT_EQ(points.size(), 3u);

    // Three segments, A-B, B-C, C-A, with the segment tool from the group's menu.
    ASSERT_TRUE(chooseFromMenu(tools, 1, QStringLiteral("segment_tool")));
    // For i = 2, (i + 1) % 3 is 0, so the third pass joins C back to A and closes the triangle.
    for (int i = 0; i < 3; ++i) {
        clickPage(view, corners[i][0], corners[i][1]);
        clickPage(view, corners[(i + 1) % 3][0], corners[(i + 1) % 3][1]);
    }
    // The circle tool is its group's first: a short click. Centre A, through B.
    clickItem(tools, 2);
    ASSERT_EQ(get_current_tool(window->document()->coreDocument(), nullptr), find_tool_id("circle_and_compass_tool"));
    // Clicking exactly on A and then B is expected to pick those points rather than build new
    // ones, which the free-point count below confirms.
    clickPage(view, corners[0][0], corners[0][1]);
    clickPage(view, corners[1][0], corners[1][1]);
    // Back to the pointer: the first group's item.
    clickItem(tools, 0);
    ASSERT_EQ(get_current_tool(window->document()->coreDocument(), nullptr), 1);

    ASSERT_EQ(ofKind(window, isFreePoint).size(), 3u) << "the clicks on the vertices built no new points";
    const std::vector<FigureObject *> segments = ofKind(window, isSegment);
    ASSERT_EQ(segments.size(), 3u);
    // Each segment's two parents must be among the three clicked points, so no segment hangs on a
    // hidden point.
    for (FigureObject *segment : segments) {
        EXPECT_TRUE(std::find(points.begin(), points.end(), get_parent(segment, 0)) != points.end());
        EXPECT_TRUE(std::find(points.begin(), points.end(), get_parent(segment, 1)) != points.end());
    }
    const std::vector<FigureObject *> circles = ofKind(window, isCircle);
    ASSERT_EQ(circles.size(), 1u);
    FigureObject *circle = circles[0];
    EXPECT_EQ(get_parent(circle, 0), points[0]);
    EXPECT_EQ(get_parent(circle, 1), points[1]);
    // Kept to show below that the drag changed the circle, not only the point.
    const double radiusBefore = radiusOf(circle);
    saveScreen(window->frameGeometry(), QStringLiteral("new_user_triangle.png"));

    // Dragging B moves it; the circle through it follows.
    const Point2D before = positionOf(points[1]);
    // Drags B by 60 to the right and 30 down, from (380, 320) to (440, 350).
    dragPage(view, corners[1][0], corners[1][1], corners[1][0] + 60, corners[1][1] + 30);
    const Point2D after = positionOf(points[1]);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.5);
    const Point2D a = positionOf(points[0]);
    // With centre A and B on the circle, the radius must equal the new distance from A to B. The
    // tight tolerance works because both values come from the same stored positions.
    EXPECT_NEAR(radiusOf(circle), std::hypot(after.x - a.x, after.y - a.y), 1e-9);
    EXPECT_GT(std::fabs(radiusOf(circle) - radiusBefore), 0.1);

    // File > Save; the name is the only thing typed.
    DocumentPrompts::saveFileName = [path](QWidget *, const QString &, const QString &, const QString &) {
        return path;
    };
    ASSERT_TRUE(clickMenuEntry(window, window->menuHandler()->action(QStringLiteral("file_save_menu"))));
    DocumentPrompts::restoreDefaults();
    // Any question asked while closing is answered with its default button, so closing cannot
    // block the test.
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    ASSERT_TRUE(QFile::exists(path));
    // A successful save must clear the modified flag; otherwise closing would have changes to ask
    // about.
    EXPECT_EQ(0, is_document_modified(window->document()->coreDocument()));
    std::vector<Point2D> saved;
    for (FigureObject *point : ofKind(window, isFreePoint)) saved.push_back(positionOf(point));
    const double savedRadius = radiusOf(circle);

    // Quit: the window closes without a question; then the file opens again.
    window->close();
    // Closing only schedules the window's deletion; sending the deferred deletes lets the window
    // count fall before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(app()->windows().size(), windowsBefore);
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, path));
    MainWindow *reopened = app()->windows().last();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reopened));
    const std::vector<FigureObject *> readPoints = ofKind(reopened, isFreePoint);
    ASSERT_EQ(readPoints.size(), saved.size());
    // Points are compared by index, so the reopened file must list the free points in the order
    // they were saved.
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_NEAR(positionOf(readPoints[i]).x, saved[i].x, 1e-9);
        EXPECT_NEAR(positionOf(readPoints[i]).y, saved[i].y, 1e-9);
    }
    EXPECT_EQ(ofKind(reopened, isSegment).size(), 3u);
    const std::vector<FigureObject *> readCircles = ofKind(reopened, isCircle);
    ASSERT_EQ(readCircles.size(), 1u);
    EXPECT_NEAR(radiusOf(readCircles[0]), savedRadius, 1e-9);
    // The circle must again hang on the first two points, so the link between objects survives the
    // file, not only the radius.
    EXPECT_EQ(get_parent(readCircles[0], 0), readPoints[0]);
    EXPECT_EQ(get_parent(readCircles[0], 1), readPoints[1]);
    saveScreen(reopened->frameGeometry(), QStringLiteral("new_user_reopened.png"));
    reopened->close();
    // Flushes the deferred deletion so that later tests start with the window count they expect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
