// Helpers of the window tests that work by mouse: clicks on the page view at
// page pixels, group items and menus of the tool bars, and pictures of the
// screen in the build folder's screenshots/ (and, when asked, in the
// repository's docs/screenshots/).
#pragma once

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QElapsedTimer>
#include <cmath>
#include <functional>

#include "app/application/application_fixture.h"
#include "app/dorvo_toolbar.h"
#include "view/graphic_view.h"

namespace ui_test {

// Runs the event loop until the condition holds or the time is up; the time
// is a loaded machine's, and only a failing wait uses it up.
inline bool waitFor(const std::function<bool()> &condition, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}




inline void dragPage(GraphicView *view, double fromX, double fromY, double toX, double toY) {
    focus(view->window());
    const QPoint from = widgetPoint(view, fromX, fromY);
    const QPoint to = widgetPoint(view, toX, toY);
    QTest::mouseMove(view, from);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint step = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, step, view->mapToGlobal(step), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

// A point of a bar item away from its lower-right corner, which opens the menu at once.
inline QPoint itemPoint(DorvoToolbar *bar, int group) {
    return bar->actionGeometry(bar->menus().at(group)->menuAction()).topLeft() + QPoint(8, 8);
}

inline QPoint cornerPoint(DorvoToolbar *bar, int group) {
    return bar->actionGeometry(bar->menus().at(group)->menuAction()).bottomRight() - QPoint(2, 2);
}

// A short click on a group item: its checked tool.
inline void clickItem(DorvoToolbar *bar, int group) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, itemPoint(bar, group));
}

inline QAction *groupAction(DorvoToolbar *bar, int group, const QString &name) {
    for (QAction *action : bar->groups().at(group)->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// Holds the button on a group item until its menu opens.
inline bool holdItem(DorvoToolbar *bar, int group) {
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, itemPoint(bar, group));
    QMenu *menu = bar->menus().at(group);
    return waitFor([menu] { return menu->isVisible(); });
}

// Lets go of the button held on a group item once its menu is closed: a
// button left held would stay down for the rest of the run.
inline void letGo(DorvoToolbar *bar, int group) {
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, itemPoint(bar, group));
}

// Chooses a tool in a group's menu, opened by holding the button.
inline bool chooseFromMenu(DorvoToolbar *bar, int group, const QString &name) {
    if (!holdItem(bar, group)) return false;
    QMenu *menu = bar->menus().at(group);
    QAction *action = groupAction(bar, group, name);
    if (!action) return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    return waitFor([menu] { return !menu->isVisible(); });
}

// The screen inside area (global coordinates) as a picture; the page view
// draws through OpenGL, which a widget grab does not see.
inline void saveScreen(const QRect &area, const QString &name, bool forDocs = false) {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    QDir().mkpath(QLatin1String(APP_PROGRAM_DIR "/../screenshots"));
    const QString path = QLatin1String(APP_PROGRAM_DIR "/../screenshots/") + name;
    const QString crop =
        QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(qMax(0, area.x())).arg(qMax(0, area.y()));
    const int result = QProcess::execute(
        QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop, path});
    EXPECT_EQ(result, 0) << path.toStdString();
    if (forDocs && result == 0) {
        const QString docs = QLatin1String(APP_SOURCE_DIR "/docs/screenshots/") + name;
        QFile::remove(docs);
        QFile::copy(path, docs);
    }
}

// A widget without OpenGL inside draws the same into a grab as on the screen.
inline void saveWidget(QWidget *widget, const QString &name, bool forDocs = false) {
    QWidget *window = widget->window();
    window->raise();
    if (widget->isWindow()) {
        saveScreen(window->frameGeometry(), name, forDocs);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    QDir().mkpath(QLatin1String(APP_PROGRAM_DIR "/../screenshots"));
    const QString path = QLatin1String(APP_PROGRAM_DIR "/../screenshots/") + name;
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    if (forDocs) {
        const QString docs = QLatin1String(APP_SOURCE_DIR "/docs/screenshots/") + name;
        QFile::remove(docs);
        QFile::copy(path, docs);
    }
}

}  // namespace ui_test

