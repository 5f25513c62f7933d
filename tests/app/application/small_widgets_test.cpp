// The About box, the tab button, the text view, the image-format plug-ins and
// the built-in resource tree.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/application.h"
#include "app/application/ui_test_support.h"
#include "app/document.h"
#include "app/main_window.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "ui_base/app_style.h"
#include "ui_base/font_lists.h"
#include "app/small_widgets.h"
#include "core/document/core_document.h"
#include "core/model/figure.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"

using namespace ui_test;

namespace {
Application *app() { return Application::instance(); }

// Builds the About text that aboutText must match character for character. With a parent it is a
// plain table holding only the name, version and notice. Without one it is a table 440 wide that
// first shows a 128 by 128 picture of the program and a 10 wide spacer cell. For example,
// withParent false and player true starts with the table width and application-player.png, while
// player false picks application-creator.png.
QString expectedAbout(bool withParent, bool player) {
    QString text = withParent ? QStringLiteral("<table><tr>") : QStringLiteral("<table width=\"440\"><tr>");
    if (!withParent)
        text += QStringLiteral("<td><img src=\"") +
                (player ? QStringLiteral(":/resources/bitmaps/application-player.png")
                        : QStringLiteral(":/resources/bitmaps/application-creator.png")) +
                QStringLiteral("\" width=\"128\" height=\"128\"></td><td width=\"10\"></td>");
    text += QStringLiteral("<td ALIGN=\"LEFT\" VALIGN=\"MIDDLE\"><font size=\"+2\"><b>") +
            QCoreApplication::applicationName() + QStringLiteral("</b></font>&nbsp;&nbsp;") +
            QCoreApplication::applicationVersion() + QStringLiteral("<p></p><p>") +
            Application::tr("help_about_notice") + QStringLiteral("</p></td></tr></table>");
    return text;
}

// Answers the next About box after looking at it.
struct AboutSeen {
    QWidget *parent = nullptr;
    QString text, title;
    bool seen = false;
    // Call this before showAbout, since showAbout blocks in the box's modal loop. The zero-delay
    // timer fires inside that loop, waits until the active modal widget is a QMessageBox, then
    // records it, optionally saves its picture, and accepts it so showAbout returns. A failed
    // ASSERT here only leaves the lambda, so the test's own check of seen catches a box that never
    // came.
    void expectNext(const QString &picture = QString()) {
        QTimer::singleShot(0, [this, picture] {
            QMessageBox *box = nullptr;
            ASSERT_TRUE(waitFor([&box] {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box != nullptr;
            }));
            seen = true;
            parent = box->parentWidget();
            text = box->text();
            title = box->windowTitle();
            if (!picture.isEmpty()) saveWidget(box, picture, true);
            box->accept();
        });
    }
};
}  // namespace

// Covers all four combinations; the trace number is player*2 + withParent, so 2 means the player
// without a parent.
TEST(About, TextOfBothBehavioursWithAndWithoutAParent) {
    for (bool player : {false, true})
        for (bool withParent : {false, true}) {
            SCOPED_TRACE(player * 2 + withParent);
            EXPECT_EQ(app()->aboutText(withParent, player), expectedAbout(withParent, player));
        }
    // tr gives back the key itself when no translation is loaded, so a notice equal to its key
    // means the translations are missing.
    EXPECT_FALSE(QCoreApplication::applicationVersion().isEmpty());
    EXPECT_NE(Application::tr("help_about_notice"), QStringLiteral("help_about_notice"));

    // Without an activation window: no parent, the picture in the text.
    QWidget *before = app()->activationWindow();
    app()->setActivationWindow(nullptr);
    AboutSeen about;
    about.expectNext(QStringLiteral("about.png"));
    app()->showAbout();
    ASSERT_TRUE(about.seen);
    EXPECT_EQ(about.parent, nullptr);
    EXPECT_EQ(about.text, expectedAbout(false, false));
    // The title is the translated help_about_title with %1 replaced by the application name.
    EXPECT_EQ(about.title, Application::tr("help_about_title").replace(QLatin1String("%1"),
                                                                       QCoreApplication::applicationName()));
    // With one: that window is the parent and the text has no picture.
    MainWindow window(0, QString());
    window.show();
    app()->setActivationWindow(&window);
    AboutSeen second;
    second.expectNext();
    app()->showAbout();
    ASSERT_TRUE(second.seen);
    EXPECT_EQ(second.parent, &window);
    EXPECT_EQ(second.text, expectedAbout(true, false));
    app()->setActivationWindow(before);
}

// A window that goes while it is the activation window leaves none behind.
TEST(About, AWindowThatGoesIsNoLongerTheParent) {
    auto *window = new MainWindow(0, QString());
    app()->setActivationWindow(window);
    // Deleting the window must clear the activation window, so that a later About box does not
    // take a dead parent.
    delete window;
    EXPECT_EQ(app()->activationWindow(), nullptr);
}

// Both pictures are filled circles on a transparent ground, 40 pixels while off and 48 while on.
// The button takes the size of the picture for its state, and its mask cuts away the transparent
// corners.
TEST(TabButton, DeafInItsTransparentCornersAndSizedByItsPicture) {
    QPixmap off(40, 40), on(48, 48);
    for (QPixmap *picture : {&off, &on}) {
        picture->fill(Qt::transparent);
        QPainter painter(picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::blue);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(picture->rect());
    }
    QIcon icon;
    icon.addPixmap(off, QIcon::Normal, QIcon::Off);
    icon.addPixmap(on, QIcon::Normal, QIcon::On);
    QWidget frame;
    frame.resize(120, 120);
    TabButton button(&frame, icon);
    button.move(20, 20);
    EXPECT_FALSE(button.isOn());
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.sizeHint(), QSize(40, 40));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy pressed(&button, &TabButton::buttonPressed);
    // Through the window, as the pointer comes: the corner reaches the frame.
    QTest::mousePress(frame.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 21));
    QTest::mouseRelease(frame.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 21));
    EXPECT_EQ(pressed.count(), 0);
    // Frame point (40, 40) is button point (20, 20), the centre of the 40 pixel circle.
    QTest::mousePress(frame.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(frame.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(pressed.count(), 1) << "any button presses it";
    EXPECT_FALSE(button.isOn()) << "the owner decides the state";
    // Only setState changes the state, and with it the size and the mask, to those of the 48 pixel
    // On picture; button point (1, 1) is still cut away.
    button.setState(true);
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(button.size(), QSize(48, 48));
    EXPECT_EQ(button.mask().boundingRect(), QRect(0, 0, 48, 48));
    EXPECT_FALSE(button.mask().contains(QPoint(1, 1)));
}

TEST(TextView, EmptyDocumentRefreshedOnChangeAndLeftAloneWhileATextIsEdited) {
    MainWindow window(0, QString());
    window.show();
    focus(&window);
    Document *document = window.document();
    window.toggleTextView();
    // The first toggle creates the dock; it is deleted on close, which the last toggle and the
    // flushed deferred deletes check.
    TextView *view = window.textViewDock();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("TextView Debug"));
    EXPECT_TRUE(view->testAttribute(Qt::WA_DeleteOnClose));
    QListWidget *list = view->list();
    // Even an empty document lists more than three lines, starting with the XML declaration, with
    // no blank lines and no tabs.
    ASSERT_GT(list->count(), 3) << "the empty document's lines";
    EXPECT_TRUE(list->item(0)->text().startsWith(QLatin1String("<?xml")));
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_FALSE(list->item(i)->text().isEmpty());
        EXPECT_FALSE(list->item(i)->text().contains(QLatin1Char('\t')));
    }
    // Every change refreshes the whole list; texts are UTF-8.
    DocumentInfo info;
    info.title = QStringLiteral("Géométrie");
    ASSERT_TRUE(document->setProperties(info));
    Q_EMIT document->documentChanged();
    bool found = false;
    for (int i = 0; i < list->count(); ++i) found |= list->item(i)->text().contains(info.title);
    EXPECT_TRUE(found);
    const int before = list->count();
    // Choosing toolbar item 1 and clicking the page adds a point, whose lines make the list grow.
    clickItem(window.toolsToolbar(), 1);
    clickPage(window.pageView(), 200, 200);
    EXPECT_GT(list->count(), before) << "the new point's lines";

    // A text edited in place stays open through a change of the document.
    Figure *figure = get_document_figure(document->coreDocument());
    document->setTool(QStringLiteral("text_tool"), true);
    clickPage(window.pageView(), 300, 300);
    ASSERT_NE(window.pageView()->textEditor(), nullptr);
    QTest::keyClicks(window.pageView()->textEditor(), QStringLiteral("Hello"));
    FigureObject *text = nullptr;
    // Walks the figure's object list and keeps the last object that carries text data.
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (get_text_data(object)) text = object;
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(is_text_editing(figure), 1);
    // The list is captured before and after a change; while the text is being edited they must be
    // equal, and the edit must stay open.
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    Q_EMIT document->documentChanged();
    EXPECT_EQ(is_text_editing(figure), 1) << "the edit is not ended";
    QStringList after;
    for (int i = 0; i < list->count(); ++i) after << list->item(i)->text();
    EXPECT_EQ(after, shown);
    document->setPointerTool();   // ends the edit
    EXPECT_EQ(is_text_editing(figure), 0);
    Q_EMIT document->documentChanged();
    EXPECT_GT(list->count(), 3) << "refreshed again once the edit is over";
    window.toggleTextView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.hasTextView());
}

TEST(StaticData, ImageFormatPluginsAnswerAndTheResourceTreeIsThere) {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char *format : {"jpeg", "jpg", "gif", "tiff", "tif", "png", "bmp"})
        EXPECT_TRUE(formats.contains(QByteArray(format))) << format;
    // JPEG and TIFF are written to an in-memory buffer and read back. Only the size is compared,
    // since JPEG is lossy.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    for (const char *format : {"jpeg", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, format).write(picture)) << format;
        QImage read;
        ASSERT_TRUE(read.loadFromData(bytes)) << format;
        EXPECT_EQ(read.size(), picture.size());
    }
    // A 1 x 1 GIF (Qt reads GIF, it does not write it).
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                        0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                        0x44, 0x01, 0x00, 0x3b};
    // The byte table is read as GIF, and the test expects it to be a single red pixel.
    QImage read;
    ASSERT_TRUE(read.loadFromData(gif, int(sizeof gif), "GIF"));
    EXPECT_EQ(read.size(), QSize(1, 1));
    EXPECT_EQ(QColor(read.pixel(0, 0)), QColor(255, 0, 0));
    // Both paths exist only if the built-in resource tree is compiled into the program.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/resources/settings/version.ini")));
    EXPECT_FALSE(QPixmap(QStringLiteral(":/resources/bitmaps/application-creator.png")).isNull());
}

TEST(StaticData, FontListsAndTheApplicationStyle) {
    // Exact counts and the end items of each list: 8 families from Arial to Webdings, and 22 sizes
    // from 8 to 96.
    EXPECT_EQ(fontFamilyList().size(), 8);
    EXPECT_EQ(fontFamilyList().first(), QStringLiteral("Arial"));
    EXPECT_EQ(fontFamilyList().last(), QStringLiteral("Webdings"));
    EXPECT_EQ(fontSizeList().size(), 22);
    EXPECT_EQ(fontSizeList().first(), QStringLiteral("8"));
    EXPECT_EQ(fontSizeList().last(), QStringLiteral("96"));
    AppStyle style;
    // The style's base is compared in lower case, so the capitalisation of the name does not
    // matter.
    EXPECT_EQ(style.baseStyle()->objectName().toLower(), QStringLiteral("fusion"));
}
