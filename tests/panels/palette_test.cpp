// The colour picker: its pictures and each cell's colour, the signal
// sequences of presses, drags, keys and the wheel, the close timer, and a
// close in the middle of a gesture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidgetAction>

#include <string>
#include <vector>

#include "ui_base/palette.h"

namespace {

// One row of the cell table: the cell's grid place, the point to press on the picture, and the
// colour expected there.
struct CellRow {
    int row, column;
    QPoint centre;
    QRgb colour;
};

// Reads the CSV one line at a time and skips empty lines and lines starting with '#'. Each
// remaining line needs five comma-separated fields: row, column, x, y and a hex RGB value. The
// table gives no alpha, so OR-ing with 0xFF000000 makes every expected colour opaque. If the file
// cannot be opened, the expectation fails and readAll gives nothing, so the list comes back empty.
std::vector<CellRow> listedCells() {
    std::vector<CellRow> cells;
    QFile file(QStringLiteral(SOURCE_DIR "/tests/data/panels/palette_cells.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split(',');
        cells.push_back({f[0].toInt(), f[1].toInt(), QPoint(f[2].toInt(), f[3].toInt()),
                         QRgb(0xFF000000u | f[4].toUInt(nullptr, 16))});
    }
    return cells;
}

// Formats the same text the Recorder stores, with upper-case hex and a decimal alpha. For example,
// QColor(255, 0, 0, 128) gives "C:FF0000/128". The first eight characters, "C:RRGGBB", leave out
// the alpha, which lets a caller put a different one after them.
std::string colourText(const QColor &c) {
    char text[32];
    std::snprintf(text, sizeof text, "C:%02X%02X%02X/%d", c.red(), c.green(), c.blue(), c.alpha());
    return text;
}

// Records the picker's signals as "S", "C:RRGGBB/alpha" and "F".
struct Recorder {
    // Signal texts in the order the picker emitted them. Tests clear it between steps.
    std::vector<std::string> seen;
    // The connections capture this, so each Recorder is created after the palette's starting
    // colour is set and lives as long as the case it records.
    explicit Recorder(Palette *palette) {
        QObject::connect(palette, &Palette::colorChangeStarted, [this] { seen.push_back("S"); });
        QObject::connect(palette, &Palette::colorChanged, [this](QColor c) { seen.push_back(colourText(c)); });
        QObject::connect(palette, &Palette::colorChangeFinished, [this] { seen.push_back("F"); });
    }
};

// Builds a style option that mirrors the slider's orientation, range and position, so the style
// reports the rectangle where the handle is drawn. Tests press its centre to grab the handle
// rather than the groove.
QRect handleRect(QSlider *slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = false;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// Scans in reading order for the first fully transparent pixel of the pick map. If there is none,
// it returns (-1, -1), a point outside the picture.
QPoint transparentPoint(const QImage &map) {
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if (qAlpha(map.pixel(x, y)) == 0) return QPoint(x, y);
    return QPoint(-1, -1);
}

}  // namespace

// Both pictures must be 186 x 186. Only the pick map may carry alpha, and the loop below requires
// its alpha to be only 0 or 255, so a press reads either a cell's colour or nothing.
TEST(Palette, PicturesAndEveryCellsColour) {
    const QImage picture(QStringLiteral(":/resources/bitmaps/palette.png"));
    const QImage map(QStringLiteral(":/resources/bitmaps/palette_mask.png"));
    ASSERT_EQ(QSize(186, 186), picture.size());
    ASSERT_EQ(QSize(186, 186), map.size());
    EXPECT_FALSE(picture.hasAlphaChannel());
    EXPECT_TRUE(map.hasAlphaChannel());
    // Every pixel of the pick map is a cell's flat colour or transparent.
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) ASSERT_TRUE(qAlpha(map.pixel(x, y)) == 0 || qAlpha(map.pixel(x, y)) == 255);

    // The starting alpha of 200 must survive every pick, because a cell gives only its RGB.
    Palette palette;
    palette.setColor(QColor(10, 20, 30, 200));
    Recorder recorder(&palette);
    PaletteLabel *label = palette.cellsLabel();
    const std::vector<CellRow> cells = listedCells();
    // The table and the label must agree on 48 cells, which is six rows of eight.
    ASSERT_EQ(48u, cells.size());
    ASSERT_EQ(48, label->cellCount());
    for (const CellRow &cell : cells) {
        // The trace shows the reading-order index row * 8 + column; row 2, column 0 gives 16.
        SCOPED_TRACE(cell.row * 8 + cell.column);
        recorder.seen.clear();
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, cell.centre);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, cell.centre);
        EXPECT_EQ((std::vector<std::string>{"S", colourText(QColor::fromRgb(cell.colour)).substr(0, 8) + "/200", "F"}),
                  recorder.seen);
        // The keys walk the same cells in reading order.
        EXPECT_EQ(cell.colour, label->maskImage.pixel(label->cellCentre(cell.row * 8 + cell.column)));
        // The centre the keys use may differ from the table's press point by at most 2 pixels in
        // Manhattan distance.
        EXPECT_LE((cell.centre - label->cellCentre(cell.row * 8 + cell.column)).manhattanLength(), 2);
    }
}

TEST(Palette, SignalSequences) {
    const std::vector<CellRow> cells = listedCells();
    const QPoint red = cells[16].centre;     // row 3: FF0000
    const QPoint yellow = cells[17].centre;  // FFFF00
    struct Case {
        const char *name;
        std::function<void(Palette &)> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"press and release on a cell",
         [&](Palette &p) {
             QTest::mousePress(p.cellsLabel(), Qt::LeftButton, Qt::NoModifier, red);
             QTest::mouseRelease(p.cellsLabel(), Qt::LeftButton, Qt::NoModifier, red);
         },
         {"S", "C:FF0000/128", "F"}},
        {"press on a transparent pixel",
         [&](Palette &p) {
             const QPoint gap = transparentPoint(p.cellsLabel()->maskImage);
             QTest::mousePress(p.cellsLabel(), Qt::LeftButton, Qt::NoModifier, gap);
             QTest::mouseRelease(p.cellsLabel(), Qt::LeftButton, Qt::NoModifier, gap);
         },
         {"S", "F"}},
        {"drag over two cells and out of the picture",
         [&](Palette &p) {
             PaletteLabel *l = p.cellsLabel();
             QTest::mousePress(l, Qt::LeftButton, Qt::NoModifier, red);
             // These moves carry LeftButton in their buttons mask, so they count as a held drag.
             // move2 at (190, 40) lies outside the 186-pixel picture. The expected sequence shows
             // that leaving the picture brings back the colour held before the press.
             QMouseEvent move1(QEvent::MouseMove, yellow, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(l, &move1);
             QMouseEvent move2(QEvent::MouseMove, QPoint(190, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(l, &move2);
             QMouseEvent move3(QEvent::MouseMove, QPoint(185, 185), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(l, &move3);   // no button held: nothing
             QTest::mouseRelease(l, Qt::LeftButton, Qt::NoModifier, QPoint(190, 40));
         },
         {"S", "C:FF0000/128", "C:FFFF00/128", "C:336699/128", "F"}},
        {"set colour and mixed colour emit nothing",
         [&](Palette &p) {
             // Expected is empty: setting a colour from code must not look like a user gesture.
             p.setColor(QColor(1, 2, 3, 4));
             p.setMixedColor(77);
             EXPECT_EQ(77, p.alphaSlider()->value());
         },
         {}},
        {"a pick after mixed colours keeps the mixed alpha",
         [&](Palette &p) {
             // The expected "/40" shows that a pick takes its alpha from the mixed value just set,
             // not from the 128 given by setColor.
             p.setMixedColor(40);
             QTest::mousePress(p.cellsLabel(), Qt::LeftButton, Qt::NoModifier, yellow);
             QTest::mouseRelease(p.cellsLabel(), Qt::LeftButton, Qt::NoModifier, yellow);
         },
         {"S", "C:FFFF00/40", "F"}},
        {"slider handle dragged",
         [&](Palette &p) {
             PaletteSlider *s = p.alphaSlider();
             // Pressing on the handle itself opens a gesture, so S and F surround the colour.
             // Moving 30 pixels right must raise the value.
             const QPoint handle = handleRect(s).center();
             QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, handle);
             QMouseEvent move(QEvent::MouseMove, handle + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(s, &move);
             QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, handle + QPoint(30, 0));
             EXPECT_GT(s->value(), 128);
         },
         {"S", "C:336699/*", "F"}},
        {"slider keys", [&](Palette &p) { QTest::keyClick(p.alphaSlider(), Qt::Key_Right); }, {"C:336699/129"}},
        {"slider wheel",
         [&](Palette &p) {
             PaletteSlider *s = p.alphaSlider();
             QWheelEvent wheel(QPointF(5, 5), s->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(s, &wheel);
         },
         {"C:336699/131"}},
        {"click beside the slider's handle",
         [&](Palette &p) {
             // A click near the right end, away from the handle, changes the alpha without S or F.
             // Only the emitted colour's prefix is checked.
             PaletteSlider *s = p.alphaSlider();
             const QPoint beside(s->width() - 3, s->height() / 2);
             QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, beside);
         },
         {"C:336699/*"}},
        {"cells by the keys",
         [&](Palette &p) {
             // Arrow keys only move the shown cell and emit nothing. Return and Enter each emit
             // the cell shown at that moment, which gives exactly two colours here.
             PaletteLabel *l = p.cellsLabel();
             l->setFocus();
             // Focus shows the first cell; two steps right and one down.
             QTest::keyClick(l, Qt::Key_Right);
             QTest::keyClick(l, Qt::Key_Right);
             QTest::keyClick(l, Qt::Key_Down);
             QTest::keyClick(l, Qt::Key_Return);
             QTest::keyClick(l, Qt::Key_Up);
             QTest::keyClick(l, Qt::Key_Up);
             QTest::keyClick(l, Qt::Key_Left);
             QTest::keyClick(l, Qt::Key_Left);
             QTest::keyClick(l, Qt::Key_Enter);
         },
         {"C:008040/128", "C:800000/128"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Palette palette;
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        palette.activateWindow();
        // The palette is made active so that the key clicks reach the focused child.
        QApplication::setActiveWindow(&palette);
        palette.setColor(QColor(0x33, 0x66, 0x99, 128));
        Recorder recorder(&palette);
        c.act(palette);
        // On a length mismatch the whole record is printed, to show what was emitted instead.
        ASSERT_EQ(c.expected.size(), recorder.seen.size()) << ::testing::PrintToString(recorder.seen);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const std::string &e = c.expected[i];
            if (e.size() > 2 && e.back() == '*')
                EXPECT_EQ(e.substr(0, e.size() - 1), recorder.seen[i].substr(0, e.size() - 1));
            else
                EXPECT_EQ(e, recorder.seen[i]);
        }
        // Every gesture that a case started must be finished by its end.
        EXPECT_FALSE(palette.isGestureOpen());
    }
}

// A closeTimerId of 0 means no close timer is running. A palette with no popup set starts none
// when the pointer leaves.
TEST(Palette, CloseTimer) {
    // Without a holder there is no timer.
    Palette alone;
    QEvent leave(QEvent::Leave), enter(QEvent::Enter);
    QApplication::sendEvent(&alone, &leave);
    EXPECT_EQ(0, alone.closeTimerId());

    QMenu menu;
    auto *action = new QWidgetAction(&menu);
    auto *palette = new Palette(&menu);
    action->setDefaultWidget(palette);
    menu.addAction(action);
    // Setting popup is what lets the palette's timer hide the menu that holds it.
    palette->popup = &menu;
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    QApplication::sendEvent(palette, &leave);
    const int timer = palette->closeTimerId();
    EXPECT_NE(0, timer);
    QApplication::sendEvent(palette, &leave);   // a second leave starts no second timer
    EXPECT_EQ(timer, palette->closeTimerId());
    QApplication::sendEvent(palette, &enter);   // back within the delay: stays open
    EXPECT_EQ(0, palette->closeTimerId());
    EXPECT_TRUE(menu.isVisible());

    // While a button is held (a drag that left the picker) the timer waits.
    QApplication::sendEvent(palette, &leave);
    QTest::mousePress(palette->cellsLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Sends a timer event with the running timer's id directly, instead of waiting for the real
    // delay. While the button is held, the tick neither hides the menu nor stops the timer.
    QTimerEvent tick(palette->closeTimerId());
    QApplication::sendEvent(palette, &tick);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_NE(0, palette->closeTimerId());
    QTest::mouseRelease(palette->cellsLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // After the release, the same kind of tick hides the menu and clears the timer id.
    QTimerEvent tick2(palette->closeTimerId());
    QApplication::sendEvent(palette, &tick2);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(0, palette->closeTimerId());

    // The real delay: 400 ms after leaving, the menu closes by itself.
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QApplication::sendEvent(palette, &leave);
    EXPECT_TRUE(menu.isVisible());
    // The 2000 ms limit leaves room beyond the delay for a slow event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), 2000);
}

// Runs once for a press on the cells and once for a press on the slider's handle. Each run uses a
// palette hosted in a menu, as a real popup would be.
TEST(Palette, EscapeInTheMiddleOfADragFinishesTheGesture) {
    const std::vector<CellRow> cells = listedCells();
    for (bool onSlider : {false, true}) {
        SCOPED_TRACE(onSlider ? "slider" : "cells");
        QMenu menu;
        auto *action = new QWidgetAction(&menu);
        auto *palette = new Palette(&menu);
        action->setDefaultWidget(palette);
        menu.addAction(action);
        palette->popup = &menu;
        // The palette starts at opaque black.
        palette->setColor(QColor(0, 0, 0, 255));
        Recorder recorder(palette);
        menu.popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QWidget *target = onSlider ? static_cast<QWidget *>(palette->alphaSlider()) : palette->cellsLabel();
        const QPoint at = onSlider ? handleRect(palette->alphaSlider()).center() : cells[0].centre;
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(palette->isGestureOpen());
        // Escape closes the menu while the button is still held down.
        QTest::keyClick(&menu, Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
        // Closed: the gesture is finished at once, not at a release that a
        // hidden picker may never see.
        ASSERT_FALSE(recorder.seen.empty());
        EXPECT_EQ("F", recorder.seen.back());
        // A release that arrives late finishes nothing more.
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        // Counts over the whole record, so that the late release must not produce a second finish
        // or a new start.
        int starts = 0, finishes = 0;
        for (const std::string &s : recorder.seen) {
            starts += s == "S";
            finishes += s == "F";
        }
        EXPECT_EQ(1, starts);
        EXPECT_EQ(1, finishes);
        EXPECT_EQ("F", recorder.seen.back());
    }
}
