// The hover hint of the page view as a person sees it: in a creator window,
// with the point tool, the pointer over a point shows the string table's
// text of that point in a tooltip by the pointer: white letters on a dark
// halo, 12 pixels to the right of and below the pointer. Kept as
// build/screenshots/hover-hint.png.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/application.h"
#include "app/application_services.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/document/core_document.h"
#include "core/model/figure.h"
#include "core/document/designation_texts.h"
#include "core/base/hover_record.h"
#include "core/model/hover_description.h"
#include "view/graphic_view.h"

namespace {


// The view's frame as drawn (the X server's copy would do as well).
QImage frameOf(GraphicView *view) {
    view->updateGL();
    return view->grabFrameBuffer();
}

// Dark halo pixels in the rectangle.
int darkPixels(const QImage &image, const QRect &area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() + c.green() + c.blue() < 150;
        }
    return count;
}

}  // namespace

// Shows the hint over a new point in the application's current language and
// checks its text and its tooltip; the picture is kept under name.
static void hintOverAPoint(const char *expected, const QString &name) {
    Application *app = Application::instance();
    ASSERT_TRUE(app->createMainWindow(CREATOR_EDITION, QString()));
    MainWindow *window = app->windows().last();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    GraphicView *view = window->pageView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    Document *document = window->document();

    document->setTool(QStringLiteral("point_tool"), true);
    const QPoint at = widgetPoint(view, 300, 250);
    QCursor::setPos(view->mapToGlobal(at));
    QTest::mouseMove(view, at);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(1, document->coreDocument()->figure->objects->count);

    // The pointer comes back over the point.
    const QPoint away = at + QPoint(120, 90);
    QCursor::setPos(view->mapToGlobal(away));
    QTest::mouseMove(view, away);
    QCursor::setPos(view->mapToGlobal(at + QPoint(1, 1)));
    QTest::mouseMove(view, at + QPoint(1, 1));
    const char *hint = format_designation_text(document->coreDocument(), &document->coreDocument()->figure->hover);
    const HoverDescription &hover = document->coreDocument()->figure->hover;
    ASSERT_NE(hint, nullptr) << (hover.hint_key ? hover.hint_key : "no key") << " class " << hover.object_class;
    EXPECT_STREQ(expected, hint);
    const QImage image = frameOf(view);
    // The tooltip of this frame (an earlier hint may still be cached).
    const TextureCacheEntry *shown = nullptr;
    for (const TextureCacheEntry *entry : view->textureCache())
        if (entry->kind == TEXTURE_TOOLTIP && (!shown || entry->useCounter < shown->useCounter)) shown = entry;
    ASSERT_NE(shown, nullptr) << "hint: " << hint;
    EXPECT_EQ(1, shown->useCounter) << "looked up in the last frame";
    const QSize size(shown->width, shown->height);
    const QRect tooltip(at + QPoint(1, 1) + QPoint(12, 12), size);
    EXPECT_GT(darkPixels(image, tooltip), size.width() * size.height() / 8);
    // Nothing of it above or left of its corner, near the point.
    EXPECT_EQ(0, darkPixels(image, QRect(tooltip.left(), tooltip.top() - 30, size.width(), 20)));
    saveScreenshot(window, name);

    // The pointer leaves the point: the next frame has no tooltip.
    // The X server's own pointer events for the moves above come in when
    // they will, and one still on its way may put the pointer back over the
    // point for a moment: the frames are looked at until they are all in.
    QCursor::setPos(view->mapToGlobal(away));
    QTest::mouseMove(view, away);
    int left = darkPixels(frameOf(view), tooltip);
    for (int tries = 0; left != 0 && tries < 100; ++tries) {
        QTest::qWait(20);
        left = darkPixels(frameOf(view), tooltip);
    }
    EXPECT_EQ(0, left);

    // The window goes without keeping the point.
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    EXPECT_TRUE(window->close());
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HoverHint, ThePointToolOverAPointShowsItsTooltip) { hintOverAPoint("Place this point", "hover-hint.png"); }

TEST(HoverHint, TheHintSpeaksTheInterfaceLanguage) {
    QTemporaryDir folder;
    const QString settings = folder.path() + QLatin1String("/settings.ini");
    ASSERT_TRUE(writeTextFile(settings, "language=fr_FR\n"));
    Application::instance()->loadSettings(settings);
    Application::instance()->loadResources();
    hintOverAPoint("Placer ce point", "hover-hint-fr.png");
    Application::instance()->loadSettings(Application::instance()->resourcesPath() +
                                          QLatin1String("/default_settings.ini"));
    Application::instance()->loadResources();
}
