// The page turn: one curl for a burst of page changes, what each behaviour
// copies, and the curl's shape.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "tests/view/view_fixture.h"

TEST(PageTurn, TheCurlIsFlatAtTheStartAndOnePageWideThroughout) {
    double x[32], z[32], nx[32], nz[32];
    GraphicView::curlColumns(0, x, z, nx, nz);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(i / 31.0, x[i], 1e-12);
        EXPECT_EQ(0.0, z[i]);
        EXPECT_NEAR(0, nx[i], 1e-12);
        EXPECT_NEAR(1, nz[i], 1e-12);
    }
    for (double p : {0.25, 0.5, 1.0}) {
        SCOPED_TRACE(p);
        GraphicView::curlColumns(p, x, z, nx, nz);
        double length = 0;
        for (int i = 1; i < 32; ++i) length += std::hypot(x[i] - x[i - 1], z[i] - z[i - 1]);
        EXPECT_NEAR(1, length, 1e-9);
        EXPECT_GT(z[31], 0);   // rolled up toward the viewer
        for (int i = 0; i < 32; ++i) EXPECT_GE(nz[i], 0);
    }
}

TEST(PageTurn, TheCreatorCopiesTheWidgetThePlayerThePage) {
    {
        ViewFixture creator(0, 1000, 700);
        ASSERT_TRUE(creator.document->setPageSize(21, 14.85));
        creator.view->updateGL();
        EXPECT_EQ(QRect(0, 0, 1000, 700), creator.view->snapshotSourceRect());
    }
    ViewFixture player(WINDOW_PLAYER, 1000, 700);
    ASSERT_TRUE(player.document->setPageSize(21, 14.85));
    player.view->updateGL();
    // Zoom 934 / 793: the page's pixel size, truncated, inside margins 58, 8, 8, 8.
    const double zoom = player.view->zoom();
    EXPECT_NEAR(934.0 / 793, zoom, 1e-12);
    const int w = int(793 * zoom), h = int(561 * zoom);
    EXPECT_NEAR(934, w, 1);
    EXPECT_EQ(660, h);
    EXPECT_EQ(QRect(int((1000 - w + 50) / 2.0 + 0.5), int((700 - h) / 2.0 + 0.5), w, h),
              player.view->snapshotSourceRect());
}

TEST(PageTurn, TwoQuickPageChangesPlayOneCurl) {
    struct Case {
        const char *name;
        bool enabled;
        bool forwards;
        int curls;
    } cases[] = {
        {"forwards", true, true, 1},
        {"backwards", true, false, 1},
        {"switched off", false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        GraphicView *view = f.view.get();
        // Each reading of the clock is 100 ms later: the curl runs 8 steps.
        qint64 now = 0;
        view->setFrameClock([&now] { return now += 100; });
        view->setPageTurnEnabled(c.enabled);
        for (int i = 0; i < 2; ++i) {
            if (c.forwards)
                Q_EMIT f.document->documentNextPage();
            else
                Q_EMIT f.document->documentPreviousPage();
        }
        EXPECT_EQ(c.enabled, view->isPageTurnPending());
        view->updateGL();
        EXPECT_EQ(c.curls, view->curlsPlayed());
        EXPECT_FALSE(view->isPageTurnPending());
        view->updateGL();
        EXPECT_EQ(c.curls, view->curlsPlayed());
        view->setFrameClock(nullptr);
    }
}

// Every step of the curl in the player repaints the notebook round the page:
// the curling sheet leaves the page, and what it drew there must not stay.
TEST(PageTurn, ThePlayerCurlKeepsTheNotebookRoundThePage) {
    ViewFixture f(WINDOW_PLAYER, 1000, 700);
    ASSERT_TRUE(f.exposed);
    ASSERT_TRUE(f.document->setPageSize(21, 14.85));
    GraphicView *view = f.view.get();
    view->setPageTurnEnabled(true);
    view->updateGL();
    qint64 now = 0;
    int callsInCurl = 0;
    QColor seen;
    view->setFrameClock([&] {
        if (view->curlsPlayed() == 1) {
            ++callsInCurl;
            if (callsInCurl == 2) {
                // Before the first step is drawn: whatever was on screen.
                glClearColor(1, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            } else if (callsInCurl == 3) {
                // The first step, just swapped (the swap keeps the back
                // buffer here): the strip above the page.
                unsigned char pixel[4] = {0, 0, 0, 0};
                glReadPixels(500, view->height() - 1 - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
                seen = QColor(pixel[0], pixel[1], pixel[2]);
            }
        }
        return now += 100;
    });
    Q_EMIT f.document->documentNextPage();
    view->updateGL();
    view->setFrameClock(nullptr);
    ASSERT_EQ(1, view->curlsPlayed());
    ASSERT_GE(callsInCurl, 3);
    EXPECT_EQ(QColor(231, 237, 243), seen);
}

// OpenGL reads the window's device pixels: on a scaled screen the copy takes
// the whole widget or page in device pixels, not its top-left part.
TEST(PageTurn, OnAScaledScreenTheCopyTakesDevicePixels) {
    for (int flags : {0, int(WINDOW_PLAYER)}) {
        SCOPED_TRACE(flags);
        ViewFixture f(flags, 1000, 700);
        ASSERT_TRUE(f.document->setPageSize(21, 14.85));
        f.view->updateGL();
        f.view->deviceScale = 1;
        const QRect plain = f.view->snapshotSourceRect();
        for (double scale : {1.5, 2.0}) {
            SCOPED_TRACE(scale);
            f.view->deviceScale = scale;
            const QRect scaled = f.view->snapshotSourceRect();
            EXPECT_NEAR(plain.x() * scale, scaled.x(), 1);
            EXPECT_NEAR(plain.y() * scale, scaled.y(), 1);
            EXPECT_NEAR(plain.width() * scale, scaled.width(), 1);
            EXPECT_NEAR(plain.height() * scale, scaled.height(), 1);
        }
        f.view->deviceScale = 0;
    }
}

// A page turned before the view was ever shown (a document whose first page
// turns the page as it loads) has no page on screen to turn from: it shows
// without a curl, and later turns curl as usual.
TEST(PageTurn, NoCurlBeforeTheFirstPageIsShown) {
    Document document(WINDOW_PLAYER, nullptr);
    ProbeView view(&document, viewFormat(), nullptr);
    view.resize(1000, 700);
    view.setPageTurnEnabled(true);
    qint64 now = 0;
    view.setFrameClock([&now] { return now += 100; });
    Q_EMIT document.documentNextPage();
    EXPECT_FALSE(view.isPageTurnPending());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.updateGL();
    EXPECT_EQ(0, view.curlsPlayed());
    Q_EMIT document.documentNextPage();
    EXPECT_TRUE(view.isPageTurnPending());
    view.updateGL();
    EXPECT_EQ(1, view.curlsPlayed());
    view.hide();
    Q_EMIT document.documentPreviousPage();
    EXPECT_FALSE(view.isPageTurnPending());
    view.setFrameClock(nullptr);
}

// A picture made for printing while a turn waits for the next frame shows the
// page, and the turn stays for the screen: the curl is no part of a picture.
TEST(PageTurn, APictureMadeWhileATurnIsPendingShowsThePage) {
    ViewFixture f(WINDOW_PLAYER, 1000, 700);
    GraphicView *view = f.view.get();
    view->setPageTurnEnabled(true);
    qint64 now = 0;
    view->setFrameClock([&now] { return now += 100; });
    Q_EMIT f.document->documentNextPage();
    ASSERT_TRUE(view->isPageTurnPending());
    const QImage picture = view->renderToPixmap(400, 300).toImage();
    EXPECT_EQ(0, view->curlsPlayed());
    EXPECT_TRUE(view->isPageTurnPending());
    ASSERT_EQ(QSize(400, 300), picture.size());
    EXPECT_EQ(QColor(Qt::white), picture.pixelColor(200, 150));
    view->updateGL();
    EXPECT_EQ(1, view->curlsPlayed());
    EXPECT_FALSE(view->isPageTurnPending());
    view->setFrameClock(nullptr);
}
