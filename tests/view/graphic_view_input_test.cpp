// The page view's input: clicks that build objects where widgetToPage says,
// the press timers, the orbit, the camera animation, drops and leaving.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QTimer>
#include <QMimeData>
#include <QTimerEvent>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_writer.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/geometry/point_objects.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "tests/view/view_fixture.h"
#include "ui_base/action_parameters.h"
#include "view/figure_text_edit.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"
#include "core/base/pointer_records.h"
#include "core/base/tool_records.h"
#include "core/document/undo_history.h"

namespace {

Figure *figureOf(Document &document) { return document.coreDocument()->figure; }

std::vector<FigureObject *> objectsOfKind(Document &document, int kind) {
    std::vector<FigureObject *> found;
    for (FigureObject *o = figureOf(document)->objects->first; o; o = o->next)
        if (o->kind == kind) found.push_back(o);
    return found;
}

void useTool(Document &document, const char *name) {
    ASSERT_EQ(1, set_current_tool(document.coreDocument(), find_tool_id(name), 0, nullptr));
}

// The page pixel that a figure point in cm shows at.
void pagePixelOf(Document &document, const Point2D &cm, double *x, double *y) {
    Figure *figure = figureOf(document);
    int ox = 0, oy = 0;
    double zoom = 1, ppx = 1, ppy = 1;
    get_figure_origin(&ox, figure, &oy);
    get_figure_scale(figure, &zoom);
    get_figure_pixels_per_cm(figure, &ppx, &ppy);
    *x = ox + cm.x * zoom * ppx;
    *y = oy - cm.y * zoom * ppy;
}

void click(GraphicView *view, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, Qt::LeftButton, modifiers, at);
}

void sendTimer(GraphicView *view, int id) {
    ASSERT_NE(0, id);
    QTimerEvent event(id);
    QApplication::sendEvent(view, &event);
}

void sendMouse(GraphicView *view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

double pageAzimuth(Document &document) {
    double a = 0;
    get_page_azimuth(document.coreDocument(), &a);
    return a;
}

double pageElevation(Document &document) {
    double e = 0;
    get_page_elevation(document.coreDocument(), &e);
    return e;
}

// A free point made by a click at `at`, pressed with the pointer tool there
// and dragged to `to` with the left button still held.
FigureObject *pointDraggedTo(ViewFixture &f, QPoint at, QPoint to) {
    GraphicView *view = f.view.get();
    useTool(*f.document, "point_tool");
    click(view, at);
    useTool(*f.document, "pointer_tool");
    const std::vector<FigureObject *> points = objectsOfKind(*f.document, KIND_POINT_FREE);
    if (points.size() != 1) return nullptr;
    sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    return points[0];
}

// After the drag ended, a bare move leaves the point where it is.
void expectPointStaysAsThePointerMoves(GraphicView *view, FigureObject *point) {
    Point2D before = {}, after = {};
    ASSERT_EQ(1, read_point_position(point, &before));
    sendMouse(view, QEvent::MouseMove, QPoint(420, 380), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(1, read_point_position(point, &after));
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
}

// The document as it would be saved; empty when it cannot be.
QByteArray savedText(CoreDocument *core) {
    char *text = nullptr;
    int length = 0;
    if (save_document_xml(core, &length, &text, 0, 0, 0) != 1 || !text) return QByteArray();
    const QByteArray saved(text, length);
    release_core_text(text);
    return saved;
}

// Page 2 turned to azimuth -20 and elevation 50, page 1 to 60 and 30, and
// page 1 shown.
void showFirstOfTwoTurnedPages(Document &document) {
    ASSERT_GE(get_page_count(document.coreDocument()), 2);
    document.gotoPage(2);
    ASSERT_TRUE(document.setAzimuth(-20));
    ASSERT_TRUE(document.setElevation(50));
    document.gotoPage(1);
    ASSERT_TRUE(document.setAzimuth(60));
    ASSERT_TRUE(document.setElevation(30));
}

}  // namespace

TEST(GraphicViewInput, PointToolClicksMakePointsWhereThePageSays) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    useTool(*f.document, "point_tool");
    const QPoint clicks[] = {{300, 200}, {611, 455}, {150, 620}};
    for (const QPoint &at : clicks) click(f.view.get(), at);
    const std::vector<FigureObject *> points = objectsOfKind(*f.document, KIND_POINT_FREE);
    ASSERT_EQ(3u, points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        double x = 0, y = 0;
        f.view->widgetToPage(clicks[i].x(), clicks[i].y(), &x, &y);
        Point2D cm = {};
        ASSERT_EQ(1, read_point_position(points[i], &cm));
        double px = 0, py = 0;
        pagePixelOf(*f.document, cm, &px, &py);
        EXPECT_NEAR(int(x), px, 1e-6);
        EXPECT_NEAR(int(y), py, 1e-6);
    }
}

TEST(GraphicViewInput, TwoLineToolClicksMakeALine) {
    ViewFixture f;
    useTool(*f.document, "line_tool");
    click(f.view.get(), QPoint(300, 300));
    click(f.view.get(), QPoint(500, 360));
    int lines = 0, points = 0;
    for (FigureObject *o = figureOf(*f.document)->objects->first; o; o = o->next) {
        if (o->kind >= KIND_POINT_FREE && o->kind <= KIND_POINT_BUILT) ++points;
        if (o->kind >= KIND_LINE_BY_POINT_AND_DIRECTION && o->kind <= KIND_LINE_BUILT) ++lines;
    }
    EXPECT_EQ(1, lines);
    EXPECT_EQ(2, points);
}

TEST(GraphicViewInput, APlainPressStartsTheTimersAndTheHoldReachesTheCore) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));
    EXPECT_EQ(0, view->timerId(GraphicView::HOLD_TIMER));
    EXPECT_EQ(0, view->timerId(GraphicView::DRAG_REPEAT_TIMER));
    EXPECT_EQ(0, view->timerId(GraphicView::MOVE_REPEAT_TIMER));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(410, 300));
    EXPECT_NE(0, view->timerId(GraphicView::HOLD_TIMER));
    EXPECT_NE(0, view->timerId(GraphicView::DRAG_REPEAT_TIMER));
    EXPECT_NE(0, view->timerId(GraphicView::MOVE_REPEAT_TIMER));
    EXPECT_EQ(0, figureOf(*f.document)->modes.hover_delay_elapsed);
    sendTimer(view, view->timerId(GraphicView::HOLD_TIMER));
    EXPECT_EQ(1, figureOf(*f.document)->modes.hover_delay_elapsed);
    // The release stops them all; the hold is forgotten.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(410, 300));
    EXPECT_EQ(0, view->timerId(GraphicView::HOLD_TIMER));
    EXPECT_EQ(0, view->timerId(GraphicView::MOVE_REPEAT_TIMER));
    EXPECT_EQ(0, figureOf(*f.document)->modes.hover_delay_elapsed);
}

TEST(GraphicViewInput, TheRightButtonTurnsTheView) {
    struct Case {
        const char *name;
        double azimuth, elevation;
        bool azimuthLocked, elevationLocked;
        int dx, dy;
        double expectAzimuth, expectElevation;
    } cases[] = {
        {"right by 100 from 0", 0, 90, false, false, 100, 0, -30, 90},
        {"right by 100 from -170 wraps", -170, 90, false, false, 100, 0, 160, 90},
        {"up by 100 from 20 stops at 5", 0, 20, false, false, 0, -100, 0, 5},
        {"near the top snaps to the view from above", 1.5, 75, false, false, 0, 20, 0, 90},
        {"azimuth locked at 45: no snap", 45, 80, true, false, 0, 16, 45, 88},
        {"elevation locked at 85: the azimuth stays off 0", 0, 85, false, true, 3, 0, -0.9, 85},
        {"a stored infinite azimuth counts as 0", INFINITY, 90, false, false, 20, 0, -6, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        GraphicView *view = f.view.get();
        CoreDocument *core = f.document->coreDocument();
        ASSERT_EQ(1, set_page_azimuth(core, c.azimuth));
        ASSERT_EQ(1, set_page_elevation(core, c.elevation));
        f.document->setAzimuthLocked(c.azimuthLocked);
        f.document->setElevationLocked(c.elevationLocked);
        const QPoint start(400, 300), end(400 + c.dx, 300 + c.dy);
        sendMouse(view, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
        EXPECT_TRUE(view->isOrbiting());
        sendMouse(view, QEvent::MouseMove, end, Qt::NoButton, Qt::RightButton);
        EXPECT_NEAR(c.expectAzimuth, pageAzimuth(*f.document), 1e-9);
        EXPECT_NEAR(c.expectElevation, pageElevation(*f.document), 1e-9);
        sendMouse(view, QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::NoButton);
        EXPECT_FALSE(view->isOrbiting());
    }
}

TEST(GraphicViewInput, TheCameraAnimationLandsExactlyAndIgnoresKeys) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    useTool(document, "point_tool");
    click(view, QPoint(400, 300));
    useTool(document, "pointer_tool");
    ASSERT_TRUE(document.setAzimuth(60));
    ASSERT_TRUE(document.setElevation(30));
    view->animateCamera(0, 90, 500);
    EXPECT_TRUE(document.isAnimating());
    select_all(document.coreDocument());
    for (int tick = 1; tick <= 9; ++tick) {
        sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
        EXPECT_NEAR(60 - 6 * tick, pageAzimuth(document), 1e-9);
        EXPECT_NEAR(30 + 6 * tick, pageElevation(document), 1e-9);
    }
    // Keys and pointer events are ignored meanwhile.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(1, figureOf(document)->objects->count);
    sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
    EXPECT_EQ(0.0, pageAzimuth(document));
    EXPECT_EQ(90.0, pageElevation(document));
    EXPECT_EQ(0, view->timerId(GraphicView::CAMERA_TIMER));
    EXPECT_FALSE(document.isAnimating());
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(0, figureOf(document)->objects->count);
}

TEST(GraphicViewInput, TheCameraAnimationEndsForEveryTarget) {
    struct Case {
        const char *name;
        double azimuth, elevation;   // stored at the start
        double targetAzimuth, targetElevation;
        int duration;
        double landAzimuth, landElevation;
    } cases[] = {
        {"a target azimuth outside a turn", 0, 90, 400, 90, 300, 40, 90},
        {"a target elevation below 5", 0, 90, 0, 2, 300, 0, 5},
        {"a stored NaN azimuth", NAN, 90, 10, 90, 100, 10, 90},
        {"a stored infinite elevation", 0, INFINITY, 0, 45, 200, 0, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        GraphicView *view = f.view.get();
        CoreDocument *core = f.document->coreDocument();
        set_page_azimuth(core, c.azimuth);
        set_page_elevation(core, c.elevation);
        view->animateCamera(c.targetAzimuth, c.targetElevation, c.duration);
        const int ticks = (c.duration + 49) / 50;
        for (int tick = 0; tick < ticks && view->isCameraAnimating(); ++tick)
            sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
        EXPECT_FALSE(view->isCameraAnimating());
        EXPECT_EQ(c.landAzimuth, pageAzimuth(*f.document));
        EXPECT_EQ(c.landElevation, pageElevation(*f.document));
    }
}

// A page whose stored elevation lies beyond what a turn reaches (a file can
// give any angle) is shown as from the nearest elevation a turn reaches, and
// the pointer meets it through the same projection: from below the page its
// points were not drawn, and edge-on it showed nothing at all.
TEST(GraphicViewInput, AStoredElevationOutOfReachIsShownAsTheNearestReached) {
    const struct Case {
        const char *name;
        double stored, shown;
    } cases[] = {
        {"below the page", -50, 5}, {"edge-on", 0, 5}, {"beyond the top", 150, 90}, {"far beyond", 1e300, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        Figure *figure = figureOf(*f.document);
        const char text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-3,-2);"
                            "create_freepoint(2,4,-1);create_freepoint(3,1,4);create_polygon(4,1,2,3);</de_figure>";
        PasteOptions options;
        ASSERT_EQ(1, make_paste_options(figure, nullptr, &options));
        ASSERT_EQ(1, paste_figure_text(figure, &options, (int)sizeof text - 1, text));
        free_paste_options(&options);
        CoreDocument *core = f.document->coreDocument();
        ASSERT_EQ(1, set_page_azimuth(core, 20));
        ASSERT_EQ(1, set_page_elevation(core, c.shown));
        const QImage expected = f.view->renderToPixmap(500, 350).toImage();
        ASSERT_EQ(1, set_page_elevation(core, c.stored));
        EXPECT_TRUE(f.view->renderToPixmap(500, 350).toImage() == expected);
    }
}

// A page left during the animation (a page action, the pages browser, an
// undo from the menu) keeps its own angles: the turn belonged to the page
// it started on.
TEST(GraphicViewInput, TheCameraAnimationStopsWhenThePageChanges) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    CoreDocument *core = document.coreDocument();
    showFirstOfTwoTurnedPages(document);
    if (HasFatalFailure()) return;
    view->animateCamera(0, 90, 500);
    const int timer = view->timerId(GraphicView::CAMERA_TIMER);
    sendTimer(view, timer);
    sendTimer(view, timer);
    EXPECT_NEAR(48, pageAzimuth(document), 1e-9);
    document.gotoPage(2);
    for (int tick = 0; tick < 10; ++tick) sendTimer(view, timer);
    EXPECT_EQ(-20.0, pageAzimuth(document));
    EXPECT_EQ(50.0, pageElevation(document));
    EXPECT_FALSE(view->isCameraAnimating());
    EXPECT_FALSE(document.isAnimating());
    document.gotoPage(1);
    EXPECT_NEAR(48, pageAzimuth(document), 1e-9);
    EXPECT_NEAR(42, pageElevation(document), 1e-9);

    // Another document read into the window: its first page may even take
    // the freed page's place in memory.
    const QByteArray saved = savedText(core);
    ASSERT_FALSE(saved.isEmpty());
    view->animateCamera(0, 90, 500);
    sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
    ASSERT_TRUE(document.finishLoading(saved.size(), saved.constData(), false));
    for (int tick = 0; tick < 10 && view->isCameraAnimating(); ++tick)
        sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
    EXPECT_FALSE(view->isCameraAnimating());
    EXPECT_NEAR(48, pageAzimuth(document), 1e-9);
    EXPECT_NEAR(42, pageElevation(document), 1e-9);
}

// A turn held on while the page changes (a page shortcut, a script) or
// another document is read turns what is now shown from its own angles: the
// old page's angles never land on the new one.
TEST(GraphicViewInput, ATurnGoesOnFromTheAnglesOfThePageNowShown) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    CoreDocument *core = document.coreDocument();
    showFirstOfTwoTurnedPages(document);
    if (HasFatalFailure()) return;

    sendMouse(view, QEvent::MouseButtonPress, QPoint(400, 300), Qt::RightButton, Qt::RightButton);
    sendMouse(view, QEvent::MouseMove, QPoint(500, 300), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(30, pageAzimuth(document), 1e-9);
    document.gotoPage(2);
    sendMouse(view, QEvent::MouseMove, QPoint(510, 300), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(-20, pageAzimuth(document), 1e-9);
    EXPECT_NEAR(50, pageElevation(document), 1e-9);
    sendMouse(view, QEvent::MouseMove, QPoint(610, 310), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(-50, pageAzimuth(document), 1e-9);
    EXPECT_NEAR(55, pageElevation(document), 1e-9);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(610, 310), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(view->isOrbiting());
    document.gotoPage(1);
    EXPECT_NEAR(30, pageAzimuth(document), 1e-9);
    EXPECT_NEAR(30, pageElevation(document), 1e-9);

    // Another document read into the window during a turn; its first page
    // may take the freed page's place in memory.
    const QByteArray saved = savedText(core);
    ASSERT_FALSE(saved.isEmpty());
    sendMouse(view, QEvent::MouseButtonPress, QPoint(400, 300), Qt::RightButton, Qt::RightButton);
    sendMouse(view, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(60, pageAzimuth(document), 1e-9);
    ASSERT_TRUE(document.finishLoading(saved.size(), saved.constData(), false));
    ASSERT_NEAR(30, pageAzimuth(document), 1e-9);
    sendMouse(view, QEvent::MouseMove, QPoint(290, 300), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(30, pageAzimuth(document), 1e-9);
    EXPECT_NEAR(30, pageElevation(document), 1e-9);
    sendMouse(view, QEvent::MouseMove, QPoint(190, 300), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(60, pageAzimuth(document), 1e-9);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(190, 300), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(view->isOrbiting());
}

TEST(GraphicViewInput, AMediaDropPressesAndReleasesThereEvenWhenInactive) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    useTool(*f.document, "point_tool");
    QMimeData other;
    other.setText("a text");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QMimeData media;
    media.setData(QStringLiteral("VUVInternalMimeData"), QByteArray());
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());

    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_FALSE(view->isActiveWindow());
    const QPoint at(450, 320);
    QDropEvent drop(at, Qt::CopyAction, &media, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    const std::vector<FigureObject *> points = objectsOfKind(*f.document, KIND_POINT_FREE);
    ASSERT_EQ(1u, points.size());
    double x = 0, y = 0, px = 0, py = 0;
    view->widgetToPage(at.x(), at.y(), &x, &y);
    Point2D cm = {};
    read_point_position(points[0], &cm);
    pagePixelOf(*f.document, cm, &px, &py);
    EXPECT_NEAR(int(x), px, 1e-6);
    EXPECT_NEAR(int(y), py, 1e-6);
}

// The media panel arms the media tool of its own window's document: a drag
// from another window would reach this page as a click with whatever tool
// it holds (a point made, the selection changed) and place nothing. Only
// the drags of this window are taken.
TEST(GraphicViewInput, AMediaDragFromAnotherWindowIsRefused) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    useTool(*f.document, "point_tool");
    QWidget otherWindow;
    QWidget *inOther = new QWidget(&otherWindow);
    QWidget *inOwn = new QWidget(view);
    struct Case {
        const char *name;
        QWidget *source;
        bool accepted;
    } cases[] = {{"from another window", inOther, false}, {"from this window", inOwn, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *media = new QMimeData;
        media->setData(QStringLiteral("VUVInternalMimeData"), QByteArray());
        QDrag *drag = new QDrag(c.source);
        drag->setMimeData(media);
        bool entered = false, accepted = !c.accepted;
        // The enter comes while the drag runs, so that it knows its source.
        QTimer::singleShot(0, [&] {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, media, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            entered = true;
            accepted = enter.isAccepted();
            QDrag::cancel();
        });
        drag->exec(Qt::CopyAction);
        drag->deleteLater();
        ASSERT_TRUE(entered);
        EXPECT_EQ(c.accepted, accepted);
        // Nothing of the refused drag reaches the page.
        if (!c.accepted) {
            EXPECT_TRUE(objectsOfKind(*f.document, KIND_POINT_FREE).empty());
        }
    }
}

TEST(GraphicViewInput, LeavingTheViewClearsTheHover) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    useTool(*f.document, "point_tool");
    click(view, QPoint(400, 300));
    useTool(*f.document, "pointer_tool");
    FigureObject *point = objectsOfKind(*f.document, KIND_POINT_FREE).at(0);
    ASSERT_EQ(1, set_object_hovered(1, point, figureOf(*f.document)));
    ASSERT_EQ(1, is_object_hovered(figureOf(*f.document), point));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(0, is_object_hovered(figureOf(*f.document), point));
}

// Pages whose entry scripts turn to each other: every turn changes the tool,
// and the move the view posts for it must not turn the next page itself, or
// the pages turn as fast as the event loop goes and the program spins. The
// clock tick turns them, one a tick.
TEST(GraphicViewInput, PagesThatTurnToEachOtherTurnAtTheClockNotAtEachPostedMove) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    CoreDocument *core = document.coreDocument();
    while (get_page_count(core) < 3) ASSERT_EQ(1, insert_page(core));
    ASSERT_EQ(1, set_current_page(core, 2, 0));
    ASSERT_EQ(1, set_page_action(core, "onEnter(goto_page(3))"));
    ASSERT_EQ(1, set_current_page(core, 3, 0));
    ASSERT_EQ(1, set_page_action(core, "onEnter(goto_page(2))"));
    ASSERT_EQ(1, set_current_page(core, 1, 0));
    document.processChanges();
    // The pointer rests on the view: the moves posted for a tool change come
    // where the last move was.
    const QPoint rest(400, 300);
    QCursor::setPos(view->mapToGlobal(rest));
    sendMouse(view, QEvent::MouseMove, rest, Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    document.gotoPage(2);
    int turns = 0;
    for (int round = 0, page = get_current_page_number(core); round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        turns += get_current_page_number(core) != page;
        page = get_current_page_number(core);
    }
    EXPECT_EQ(0, turns) << "posted events alone turned the pages";
    for (int tick = 0; tick < 4; ++tick) {
        const int page = get_current_page_number(core);
        document.advanceClock();
        EXPECT_NE(page, get_current_page_number(core)) << "tick " << tick;
        QCoreApplication::sendPostedEvents();
    }
}

// A new zoom (the window resized, full screen) shows another page point under
// a pointer that did not move: the hover, and the point tool's dot with it,
// follow that point at once, not at the next move.
TEST(GraphicViewInput, AfterAZoomChangeTheHoverIsWhereThePointerIs) {
    ViewFixture f;
    ProbeView *view = f.view.get();
    useTool(*f.document, "point_tool");
    const QPoint rest(300, 250);
    QCursor::setPos(view->mapToGlobal(rest));
    sendMouse(view, QEvent::MouseMove, rest, Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    Figure *figure = figureOf(*f.document);
    // The dot: the point the click would make.
    auto dot = [figure](Point2D *at) {
        const ToolObjectList &candidates = figure->tool_state->candidates;
        return candidates.count == 1 && read_point_position(candidates.objects[0], at) == 1;
    };
    Point2D before = {};
    ASSERT_TRUE(dot(&before));
    const struct Case {
        const char *name;
        int width, height;
    } cases[] = {{"wider and taller", 1400, 1000}, {"smaller", 700, 500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double zoom = view->zoom();
        view->resize(c.width, c.height);
        QCoreApplication::sendPostedEvents();
        ASSERT_NE(zoom, view->zoom());
        double x = 0, y = 0;
        view->widgetToPage(rest.x(), rest.y(), &x, &y);
        EXPECT_EQ(int(x), figure->pointer.x);
        EXPECT_EQ(int(y), figure->pointer.y);
        Point2D after = {};
        ASSERT_TRUE(dot(&after));
        EXPECT_TRUE(after.x != before.x || after.y != before.y) << "the dot stayed at the page point left";
        before = after;
    }
}

// The camera brought back to the view from above turns the page under a
// pointer that did not move: the hover, and the tooltip that names it, follow
// what the pointer shows once the camera lands, not at the next move.
TEST(GraphicViewInput, AfterTheCameraLandsTheHoverIsWhatThePointerShows) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    ProbeView *view = f.view.get();
    useTool(*f.document, "point_tool");
    const QPoint flat(300, 300);
    click(view, flat);
    useTool(*f.document, "pointer_tool");
    ASSERT_EQ(1u, objectsOfKind(*f.document, KIND_POINT_FREE).size());
    FigureObject *point = objectsOfKind(*f.document, KIND_POINT_FREE)[0];
    Figure *figure = figureOf(*f.document);
    CoreDocument *core = f.document->coreDocument();
    // Where the turned camera shows the point.
    ASSERT_EQ(1, set_page_azimuth(core, 15));
    ASSERT_EQ(1, set_page_elevation(core, 50));
    view->updateGL();
    view->setupProjection(false);
    Point2D cm = {};
    ASSERT_EQ(1, read_point_position(point, &cm));
    double px = 0, py = 0, sx = 0, sy = 0, wx = 0, wy = 0;
    pagePixelOf(*f.document, cm, &px, &py);
    ASSERT_EQ(1, figure->callbacks.services.space_to_screen(figure, px, py, &sx, &sy));
    view->pageToWidget(sx, sy, &wx, &wy);
    const QPoint turned(int(std::lround(wx)), int(std::lround(wy)));
    ASSERT_GT((turned - flat).manhattanLength(), 40) << "the turn must move the point on the screen";
    const struct {
        const char *name;
        QPoint rest;
        bool hoveredTurned, hoveredLanded;
    } cases[] = {{"the pointer on the turned point", turned, true, false},
                 {"the pointer where the point lands", flat, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, set_page_azimuth(core, 15));
        ASSERT_EQ(1, set_page_elevation(core, 50));
        view->updateGL();
        QCursor::setPos(view->mapToGlobal(c.rest));
        sendMouse(view, QEvent::MouseMove, c.rest + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        sendMouse(view, QEvent::MouseMove, c.rest, Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(c.hoveredTurned, is_object_hovered(figure, point) == 1);
        ASSERT_EQ(c.hoveredTurned, figure->hover.hint_key != nullptr);
        view->animateCamera(0, 90, 500);
        for (int tick = 0; tick < 20 && view->timerId(GraphicView::CAMERA_TIMER); ++tick)
            sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
        ASSERT_EQ(0, view->timerId(GraphicView::CAMERA_TIMER));
        ASSERT_EQ(90.0, pageElevation(*f.document));
        EXPECT_EQ(c.hoveredLanded, is_object_hovered(figure, point) == 1);
        EXPECT_EQ(c.hoveredLanded, figure->hover.hint_key != nullptr);
    }
}

TEST(GraphicViewInput, TheCursorFollowsTheCoreAndTheOrbit) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    // Without the application object, Qt's own shapes stand for the core's codes.
    ASSERT_EQ(nullptr, Application::instance());
    const struct {
        int code;
        Qt::CursorShape shape;
    } cases[] = {{1, Qt::ArrowCursor}, {6, Qt::PointingHandCursor}, {11, Qt::IBeamCursor}, {99, Qt::ArrowCursor}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        figureOf(*f.document)->pointer.cursor = c.code;
        Q_EMIT f.document->cursorChanged();
        EXPECT_EQ(c.shape, view->cursor().shape());
    }
    sendMouse(view, QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Qt::SizeAllCursor, view->cursor().shape());
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton, Qt::NoButton);
}

// In the turned view a right press acts on what is drawn under the pointer:
// the point's action menu is armed where the point shows, and the page
// point under which it lay in the flat view is empty space that turns the view.
TEST(GraphicViewInput, ARightPressInTheTurnedViewFindsThePointDrawnThere) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    GraphicView *view = f.view.get();
    useTool(*f.document, "point_tool");
    const QPoint flat(300, 300);
    click(view, flat);
    useTool(*f.document, "pointer_tool");
    ASSERT_EQ(1u, objectsOfKind(*f.document, KIND_POINT_FREE).size());
    CoreDocument *core = f.document->coreDocument();
    ASSERT_EQ(1, set_page_azimuth(core, 15));
    ASSERT_EQ(1, set_page_elevation(core, 50));
    view->updateGL();
    view->setupProjection(false);
    Figure *figure = figureOf(*f.document);
    Point2D cm = {};
    ASSERT_EQ(1, read_point_position(objectsOfKind(*f.document, KIND_POINT_FREE)[0], &cm));
    double px = 0, py = 0, sx = 0, sy = 0, wx = 0, wy = 0;
    pagePixelOf(*f.document, cm, &px, &py);
    ASSERT_NE(nullptr, figure->callbacks.services.space_to_screen);
    ASSERT_EQ(1, figure->callbacks.services.space_to_screen(figure, px, py, &sx, &sy));
    view->pageToWidget(sx, sy, &wx, &wy);
    const QPoint drawn(int(std::lround(wx)), int(std::lround(wy)));
    ASSERT_GT((drawn - flat).manhattanLength(), 40) << "the turn must move the point on the screen";
    const struct {
        const char *name;
        QPoint at;
        bool menu;
    } cases[] = {{"where the point is drawn", drawn, true}, {"where it lay in the flat view", flat, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sendMouse(view, QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
        sendMouse(view, QEvent::MouseButtonPress, c.at, Qt::RightButton, Qt::RightButton);
        EXPECT_EQ(c.menu, view->timerId(GraphicView::CONTEXT_MENU_TIMER) != 0);
        EXPECT_EQ(!c.menu, view->isOrbiting());
        // The pick that the release makes selects the point only where it is drawn.
        double pageX = 0, pageY = 0;
        view->widgetToPage(c.at.x(), c.at.y(), &pageX, &pageY);
        f.document->pickObjectsAt(int(pageX), int(pageY), true);
        EXPECT_EQ(c.menu ? 1 : 0, list_selected_objects(core));
        // The next press disarms the menu; a release ends the orbit.
        if (view->isOrbiting()) sendMouse(view, QEvent::MouseButtonRelease, c.at, Qt::RightButton, Qt::NoButton);
        sendMouse(view, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    }
}

// In edit-buttons mode an action tool that asks for settings opens the
// script of the button its click placed, and Cancel takes that button away
// again. A click that lands on a button already on the page presses it and
// places nothing: that button must not be taken for the new one, which
// Cancel would then delete.
TEST(GraphicViewInput, AnActionButtonToolClickOnAButtonOpensNoDialogForIt) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    Document &document = *f.document;
    auto openDialogs = [] {
        std::vector<QDialog *> dialogs;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("ActionDialog") && top->isVisible()) dialogs.push_back(static_cast<QDialog *>(top));
        return dialogs;
    };
    document.setEditButtonsMode(true);
    document.setTool(QStringLiteral("hideshow_action"), false);
    ASSERT_GT(document.buttonToolMode(), 0);
    const QPoint first(300, 300);
    click(f.view.get(), first);
    std::vector<QDialog *> dialogs = openDialogs();
    ASSERT_EQ(1u, dialogs.size()) << "the new button's script is opened";
    dialogs[0]->accept();
    QApplication::processEvents();
    std::vector<FigureObject *> buttons = objectsOfKind(document, KIND_BUTTON_ICON);
    ASSERT_EQ(1u, buttons.size());
    FigureObject *existing = buttons[0];
    ASSERT_FALSE(document.isButtonTool());

    document.setTool(QStringLiteral("hideshow_action"), false);
    ASSERT_TRUE(document.isButtonTool());
    QTest::mouseMove(f.view.get(), QPoint(600, 500));
    click(f.view.get(), first);
    dialogs = openDialogs();
    for (QDialog *dialog : dialogs) {
        SCOPED_TRACE("a dialog opened");
        ActionSet unused;
        EXPECT_NE(existing->id, document.actionDialogResult(dialog, &unused))
            << "the button that was there is taken for a new one";
        dialog->reject();
    }
    QApplication::processEvents();
    buttons = objectsOfKind(document, KIND_BUTTON_ICON);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(existing, buttons[0]) << "Cancel deleted the button that was there";
}

// A right press while the left button drags a point never arms the modal
// action menu: the menu would swallow the left release and leave the core
// pressed, the point then following the bare pointer. The right button turns
// the view meanwhile, and the left release ends the drag whichever button
// comes up first.
TEST(GraphicViewInput, ARightPressDuringADragLeavesNoPressBehind) {
    for (bool leftUpFirst : {false, true}) {
        SCOPED_TRACE(leftUpFirst ? "left released first" : "right released first");
        ViewFixture f;
        ASSERT_TRUE(f.active);
        GraphicView *view = f.view.get();
        FigureObject *point = pointDraggedTo(f, QPoint(300, 300), QPoint(340, 320));
        ASSERT_NE(nullptr, point);
        Figure *figure = figureOf(*f.document);
        const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
        sendMouse(view, QEvent::MouseButtonPress, QPoint(340, 320), Qt::RightButton, both);
        // An armed menu would open modally at the release below.
        ASSERT_EQ(0, view->timerId(GraphicView::CONTEXT_MENU_TIMER));
        EXPECT_TRUE(view->isOrbiting());
        if (leftUpFirst) {
            sendMouse(view, QEvent::MouseButtonRelease, QPoint(340, 320), Qt::LeftButton, Qt::RightButton);
            sendMouse(view, QEvent::MouseMove, QPoint(345, 320), Qt::NoButton, Qt::RightButton);
            sendMouse(view, QEvent::MouseButtonRelease, QPoint(345, 320), Qt::RightButton, Qt::NoButton);
        } else {
            sendMouse(view, QEvent::MouseButtonRelease, QPoint(340, 320), Qt::RightButton, Qt::LeftButton);
            sendMouse(view, QEvent::MouseMove, QPoint(345, 320), Qt::NoButton, Qt::LeftButton);
            sendMouse(view, QEvent::MouseButtonRelease, QPoint(345, 320), Qt::LeftButton, Qt::NoButton);
        }
        EXPECT_FALSE(view->isOrbiting());
        EXPECT_EQ(0, figure->pointer.pressed);
        expectPointStaysAsThePointerMoves(view, point);
    }
}

// A middle button pressed and let go while the left button drags is neither
// a press nor the drag's release: what the left button holds follows the
// pointer until the left button comes up. In edit-buttons mode, where a press
// on a button moves it on a fine grid, the page's own grid step comes back
// at that release.
TEST(GraphicViewInput, AMiddleClickDuringADragLeavesTheDragToTheLeftButton) {
    for (bool editButtons : {false, true}) {
        SCOPED_TRACE(editButtons ? "a button in edit-buttons mode" : "a point");
        ViewFixture f;
        ASSERT_TRUE(f.active);
        GraphicView *view = f.view.get();
        Document &document = *f.document;
        Figure *figure = figureOf(document);
        const double step = document.gridStep();
        // The object's place: a free point, or a button of 2 by 1 whose lower
        // left corner is at (-3, 2).
        const char text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">"
                            "create_button_text(1,-3,2,2,1,\"<p>Go</p>\");</de_figure>";
        if (editButtons) {
            PasteOptions options;
            ASSERT_EQ(1, make_paste_options(figure, nullptr, &options));
            ASSERT_EQ(1, paste_figure_text(figure, &options, (int)sizeof text - 1, text));
            free_paste_options(&options);
            document.setEditButtonsMode(true);
        }
        FigureObject *object = nullptr;
        auto where = [&object]() {
            Point2D at = {};
            if (object->kind == KIND_POINT_FREE)
                EXPECT_EQ(1, read_point_position(object, &at));
            else
                EXPECT_EQ(1, query_button_position(object, &at));
            return at;
        };
        double px = 0, py = 0, wx = 0, wy = 0;
        pagePixelOf(document, Point2D{-2, 2.5}, &px, &py);
        view->pageToWidget(px, py, &wx, &wy);
        const QPoint at((int)lround(wx), (int)lround(wy)), to = at + QPoint(40, 30);
        if (editButtons) {
            useTool(document, "pointer_tool");
            object = figure->objects->first;
            sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            sendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        } else {
            object = pointDraggedTo(f, at, to);
        }
        ASSERT_NE(nullptr, object);
        ASSERT_EQ(1, figure->pointer.pressed);
        const Point2D before = where();

        const Qt::MouseButtons both = Qt::LeftButton | Qt::MiddleButton;
        sendMouse(view, QEvent::MouseButtonPress, to, Qt::MiddleButton, both);
        sendMouse(view, QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::LeftButton);
        EXPECT_EQ(1, figure->pointer.pressed) << "the left button still holds the drag";
        sendMouse(view, QEvent::MouseMove, to + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
        const Point2D followed = where();
        EXPECT_GT(followed.x, before.x + 0.5) << "the drag goes on";
        EXPECT_NEAR(before.y, followed.y, 0.05);

        sendMouse(view, QEvent::MouseButtonRelease, to + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(0, figure->pointer.pressed);
        EXPECT_EQ(step, document.gridStep()) << "the page's grid step is back";
        document.setEditButtonsMode(false);
    }
}

// The camera animation ignores pointer events, but a left release whose
// press reached the core still ends it there: a drag interrupted by the view
// from the top no longer follows the bare pointer afterwards.
TEST(GraphicViewInput, ALeftReleaseDuringTheCameraAnimationEndsTheDrag) {
    ViewFixture f;
    ASSERT_TRUE(f.active);
    GraphicView *view = f.view.get();
    FigureObject *point = pointDraggedTo(f, QPoint(300, 300), QPoint(340, 320));
    ASSERT_NE(nullptr, point);
    Figure *figure = figureOf(*f.document);
    ASSERT_EQ(1, figure->pointer.pressed);
    ASSERT_TRUE(f.document->setAzimuth(60));
    view->animateCamera(0, 90, 500);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(340, 320), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(0, figure->pointer.pressed);
    while (view->timerId(GraphicView::CAMERA_TIMER)) sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
    expectPointStaysAsThePointerMoves(view, point);
}

// While a text is edited in place, the keys the editor does not use (lone
// modifiers, Clear, function and paging keys, Delete with nothing to delete)
// stay with it: none reaches the core, neither as a press nor as a release.
// Escape alone goes on and ends the edit.
TEST(GraphicViewInput, DuringAnInPlaceEditOnlyEscapeReachesTheCore) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    Figure *figure = figureOf(document);
    useTool(document, "point_tool");
    click(view, QPoint(500, 400));
    select_all(document.coreDocument());
    useTool(document, "text_tool");
    click(view, QPoint(300, 300));
    FigureTextEdit *editor = view->textEditor();
    ASSERT_NE(nullptr, editor);
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
    ASSERT_EQ(1, is_text_editing(figure));
    QTest::keyClicks(editor, QStringLiteral("abc"));
    const int objects = figure->objects->count;
    const int openUndo = has_open_undo_point(document.coreDocument());

    for (Qt::Key modifier : {Qt::Key_Control, Qt::Key_Shift}) {
        QTest::keyPress(editor, modifier);
        EXPECT_EQ(0, figure->pointer.modifiers & (POINTER_MODIFIER_CTRL | POINTER_MODIFIER_SHIFT)) << modifier;
        QTest::keyRelease(editor, modifier);
    }
    // Shift held in the core, then released in the editor: the release stays there too.
    update_pointer_modifiers(figure, POINTER_MODIFIER_SHIFT);
    QTest::keyRelease(editor, Qt::Key_Shift);
    EXPECT_EQ(POINTER_MODIFIER_SHIFT, figure->pointer.modifiers);
    update_pointer_modifiers(figure, 0);

    for (Qt::Key key : {Qt::Key_Clear, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F5, Qt::Key_PageDown,
                        Qt::Key_PageUp, Qt::Key_Plus, Qt::Key_5}) {
        QTest::keyClick(editor, key, Qt::ControlModifier);
        QTest::keyClick(editor, key);
        EXPECT_EQ(objects, figure->objects->count) << key;
        EXPECT_EQ(1, is_text_editing(figure)) << key;
        EXPECT_EQ(openUndo, has_open_undo_point(document.coreDocument())) << key;
    }

    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(0, is_text_editing(figure)) << "Escape goes on to the core and ends the edit";
}

// A text edited again under the pointer tool while other objects stay
// selected: Clear (and Delete, Backspace) belong to the text, never delete
// the selection.
TEST(GraphicViewInput, ClearDuringAnEditLeavesTheSelectedObjects) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    Figure *figure = figureOf(document);
    useTool(document, "point_tool");
    click(view, QPoint(500, 400));
    useTool(document, "text_tool");
    click(view, QPoint(300, 300));
    FigureTextEdit *editor = view->textEditor();
    ASSERT_NE(nullptr, editor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_EQ(0, is_text_editing(figure));
    const int objects = figure->objects->count;
    FigureObject *text = nullptr;
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (get_text_data(o)) text = o;
    ASSERT_NE(nullptr, text);

    useTool(document, "pointer_tool");
    select_all(document.coreDocument());
    ASSERT_EQ(1, begin_text_edit(figure, text));
    document.processChanges();
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
    for (Qt::Key key : {Qt::Key_Clear, Qt::Key_Delete, Qt::Key_Backspace}) {
        QTest::keyClick(editor, key);
        EXPECT_EQ(objects, figure->objects->count) << key;
        EXPECT_EQ(1, is_text_editing(figure)) << key;
    }
}

// A key pressed on the page and released once an edit has begun there: its
// release still reaches the core, which closes what the press opened.
TEST(GraphicViewInput, AKeyPressedBeforeAnEditIsReleasedInTheCore) {
    ViewFixture f;
    GraphicView *view = f.view.get();
    Document &document = *f.document;
    useTool(document, "text_tool");
    view->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(0, has_open_undo_point(document.coreDocument()));
    QTest::keyPress(view, Qt::Key_Delete);
    click(view, QPoint(300, 300));
    FigureTextEdit *editor = view->textEditor();
    ASSERT_NE(nullptr, editor);
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(1, is_text_editing(figureOf(document)));
    QTest::keyRelease(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(0, has_open_undo_point(document.coreDocument()));
}

// A turn by the right button ends with its button even where the release is
// ignored: during the view reset (its key works while the right button turns
// the view) or in a window that lost the activation meanwhile. Left on, the
// orbit turned the view with every bare move afterwards, back to where the
// pointer had put it. A right button still held when the camera lands turns
// the view on from there.
TEST(GraphicViewInput, ATurnEndsWithItsButtonWhereTheReleaseIsIgnored) {
    enum Interruption { RESET_RELEASED, RESET_HELD, DEACTIVATED };
    const struct {
        const char *name;
        Interruption how;
        double azimuthAfter;
    } cases[] = {
        {"right button released during the reset", RESET_RELEASED, 0},
        {"right button held through the reset", RESET_HELD, 0},
        {"right button released in an inactive window", DEACTIVATED, -30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_TRUE(f.active);
        GraphicView *view = f.view.get();
        Document &document = *f.document;
        sendMouse(view, QEvent::MouseButtonPress, QPoint(400, 300), Qt::RightButton, Qt::RightButton);
        sendMouse(view, QEvent::MouseMove, QPoint(500, 340), Qt::NoButton, Qt::RightButton);
        ASSERT_TRUE(view->isOrbiting());
        ASSERT_NEAR(-30, pageAzimuth(document), 1e-9);
        if (c.how == DEACTIVATED) {
            QApplication::setActiveWindow(nullptr);
            ASSERT_FALSE(view->isActiveWindow());
        } else {
            view->resetOrientation();
        }
        if (c.how != RESET_HELD)
            sendMouse(view, QEvent::MouseButtonRelease, QPoint(500, 340), Qt::RightButton, Qt::NoButton);
        while (view->timerId(GraphicView::CAMERA_TIMER)) sendTimer(view, view->timerId(GraphicView::CAMERA_TIMER));
        if (c.how == DEACTIVATED) {
            QApplication::setActiveWindow(view);
            ASSERT_TRUE(view->isActiveWindow());
        }
        EXPECT_NEAR(c.azimuthAfter, pageAzimuth(document), 1e-9);
        const double elevation = pageElevation(document);
        if (c.how != RESET_HELD) {
            EXPECT_FALSE(view->isOrbiting());
            sendMouse(view, QEvent::MouseMove, QPoint(560, 300), Qt::NoButton, Qt::NoButton);
            EXPECT_FALSE(view->isOrbiting());
            EXPECT_NEAR(c.azimuthAfter, pageAzimuth(document), 1e-9);
            EXPECT_EQ(elevation, pageElevation(document));
        } else {
            sendMouse(view, QEvent::MouseMove, QPoint(510, 340), Qt::NoButton, Qt::RightButton);
            sendMouse(view, QEvent::MouseMove, QPoint(520, 340), Qt::NoButton, Qt::RightButton);
            EXPECT_TRUE(view->isOrbiting());
            EXPECT_NEAR(-3, pageAzimuth(document), 1e-9);
            EXPECT_EQ(90.0, pageElevation(document));
            sendMouse(view, QEvent::MouseButtonRelease, QPoint(520, 340), Qt::RightButton, Qt::NoButton);
            EXPECT_FALSE(view->isOrbiting());
        }
    }
}

// Seeded runs of pointer input mixed with what interrupts it: camera
// animations (the reset among them), the window losing the activation, keys.
// Whenever no button is held, the window is active and the camera rests, no
// turn, no core press and no press timer is left over, and a bare move turns
// nothing. VIEW_INPUT_STRESS_FIRST_SEED and VIEW_INPUT_STRESS_RUNS choose the
// seeds; the failure names the seed and its steps.
TEST(GraphicViewInput, SeededInterruptedInputLeavesNoTurnOrPressBehind) {
    const char *firstText = getenv("VIEW_INPUT_STRESS_FIRST_SEED");
    const char *runsText = getenv("VIEW_INPUT_STRESS_RUNS");
    const int first = firstText && *firstText ? atoi(firstText) : 35100000;
    const int runs = runsText && *runsText ? atoi(runsText) : 40;
    const char *tools[] = {"pointer_tool", "point_tool", "segment_tool", "circle_tool", "polygon_tool"};
    // A right click on an object opens the modal action menu: closed at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    });
    closer.start(0);
    auto send = [](GraphicView *view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers keys) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, keys);
        QApplication::sendEvent(view, &event);
    };
    for (int seed = first; seed < first + runs; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        ViewFixture f;
        ASSERT_TRUE(f.active);
        GraphicView *view = f.view.get();
        useTool(*f.document, "point_tool");
        for (int i = 0; i < 4; ++i) click(view, QPoint(200 + 150 * i, 300));
        useTool(*f.document, tools[pick(5)]);
        Qt::MouseButtons held = Qt::NoButton;
        QPoint at(400, 300);
        std::string steps;
        for (int step = 0; step < 60; ++step) {
            const int op = pick(14);
            const Qt::KeyboardModifiers keys = pick(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            const Qt::MouseButton button = pick(2) ? Qt::LeftButton : Qt::RightButton;
            steps += std::to_string(op) + (button == Qt::LeftButton ? "L " : "R ");
            const int camera = view->timerId(GraphicView::CAMERA_TIMER);
            if (op <= 2) {
                at = QPoint(150 + pick(700), 200 + pick(300));
                send(view, QEvent::MouseMove, at, Qt::NoButton, held, keys);
            } else if (op <= 4 && !(held & button)) {
                held |= button;
                send(view, QEvent::MouseButtonPress, at, button, held, keys);
            } else if ((op == 5 || op == 6) && (held & button)) {
                held &= ~button;
                send(view, QEvent::MouseButtonRelease, at, button, held, keys);
            } else if (op == 7 && !(held & button)) {
                held |= button;
                send(view, QEvent::MouseButtonDblClick, at, button, held, keys);
            } else if (op == 8) {
                view->resetOrientation();
            } else if (op == 9 && camera) {
                sendTimer(view, camera);
            } else if (op == 10) {
                QApplication::setActiveWindow(pick(2) ? nullptr : view);
            } else if (op == 11) {
                view->animateCamera(pick(360) - 180, pick(100), 50 * (1 + pick(5)));
            } else if (op == 12 && camera) {
                view->stopCameraAnimation();
            } else if (op == 13) {
                QTest::keyClick(view, pick(2) ? Qt::Key_Escape : Qt::Key_Delete);
            }
            if (held != Qt::NoButton || !view->isActiveWindow() || view->timerId(GraphicView::CAMERA_TIMER)) continue;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", steps " + steps);
            ASSERT_FALSE(view->isOrbiting());
            ASSERT_EQ(0, figureOf(*f.document)->pointer.pressed);
            ASSERT_EQ(0, view->timerId(GraphicView::HOLD_TIMER));
            const double azimuth = pageAzimuth(*f.document), elevation = pageElevation(*f.document);
            at = QPoint(150 + pick(700), 200 + pick(300));
            send(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            ASSERT_EQ(azimuth, pageAzimuth(*f.document));
            ASSERT_EQ(elevation, pageElevation(*f.document));
        }
    }
}
