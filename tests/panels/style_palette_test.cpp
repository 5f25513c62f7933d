// The player's style palette on a real Document: what a colour click arms or
// changes (one undo step, only objects that take a fill colour, nothing for
// hidden ones), which button the current tool checks, no context menu, and
// handing the place back to the frame when the pointer leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <vector>

#include "app/application.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "panels/style_palette.h"
#include "core/model/text_editing.h"
#include "core/base/object_kinds.h"
#include "core/objects/text_payloads.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"

namespace {

// Builds a player-edition main window, finds its StylePalette and shows both with the palette
// turned on for the current page. The helpers add evaluated objects on the active layer and read
// back the selection, the undo depth, object styles and which buttons are checked.
struct Strip {
    // Declared first, so it is built before the constructor body searches it for the palette and
    // reads its figure's active layer.
    MainWindow window{PLAYER_EDITION, QStringLiteral(PROGRAM_DIR)};
    // Set in the constructor from a search of the window's children.
    StylePalette *palette = nullptr;
    // Filled by get_active_layer in the constructor; add() puts every new object on this layer.
    int layer = 0;

    // The order matters: the window is exposed before the palette is asked for, and the page is
    // marked as allowing the palette before showStylePalette(true). With a page value of 0, the
    // same call leaves the palette hidden, as the context-menu test shows at its end.
    Strip() {
        palette = window.findChild<StylePalette *>();
        EXPECT_NE(nullptr, palette);
        window.resize(900, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        get_active_layer(figure(), &layer);
        set_page_style_palette(core(), 1);
        window.showStylePalette(true);
        // The palette has its own window here, so it is waited on separately.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(palette));
    }
    Document *document() { return window.document(); }
    CoreDocument *core() { return document()->coreDocument(); }
    Figure *figure() { return core()->figure; }
    QToolButton *button(const QString &name) {
        auto *b = palette->findChild<QToolButton *>(name);
        EXPECT_NE(nullptr, b) << name.toStdString();
        return b;
    }
    // Object names carry a two-digit, zero-padded index: colour(1) looks for "colorButton01" and
    // colour(11) for "colorButton11".
    QToolButton *colour(int i) { return button(QStringLiteral("colorButton%1").arg(i, 2, 10, QLatin1Char('0'))); }
    // Runtime setup comes before the layer is assigned. The draw order is invalidated so the new
    // object is drawn, and evaluation gives it its geometry. The object is returned so builders
    // can nest.
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        init_object_runtime(object, figure());
        add_object_layer(object, layer);
        invalidate_layer_draw_order(figure());
        evaluate_object(object);
        return object;
    }
    // Each builder below also makes its defining free points, so circle() adds three objects and
    // segment() adds three.
    FigureObject *point(double x, double y) { return add(create_free_point(figure()->objects, x, y)); }
    // A radius-1 circle centred at (x, 0), through (x + 1, 0).
    FigureObject *circle(double x) { return add(create_circle_by_center_and_point(figure()->objects, point(x, 0), point(x + 1, 0))); }
    // A horizontal segment from (0, y) to (2, y).
    FigureObject *segment(double y) { return add(create_segment(figure()->objects, point(0, y), point(2, y))); }
    // Clearing first makes the list replace the selection rather than extend it.
    void select(std::vector<FigureObject *> objects) {
        clear_selection(core());
        for (FigureObject *o : objects) set_object_selected(figure(), o, 1);
    }
    // Walks the linked undo stack from its top; with no history at all the count is 0.
    int undoSteps() {
        int steps = 0;
        for (const UndoStep *s = core()->undo_history ? core()->undo_history->undo_stack : nullptr; s; s = s->next) ++steps;
        return steps;
    }
    StyleAttributes style(FigureObject *o) {
        // Zero-initialised, so fields that get_object_style leaves untouched still compare equal
        // between two reads.
        StyleAttributes s = {};
        get_object_style(o, figure(), &s);
        return s;
    }
    // The checked buttons, by object name.
    QStringList checked() {
        // Sorted, so the comparisons do not depend on the order of the children.
        QStringList out;
        for (QToolButton *b : palette->findChildren<QToolButton *>())
            if (b->isChecked()) out << b->objectName();
        out.sort();
        return out;
    }
};

// Both icons are rendered at 40x40 in ARGB32, so two pictures compare pixel by pixel whatever
// format they were loaded in.
QImage picture(const QIcon &icon) { return icon.pixmap(40, 40).toImage().convertToFormat(QImage::Format_ARGB32); }
// For example, ("color_checked", 3) reads ":/resources/bitmaps/style_palette/color_checked03.png".
QImage picture(const char *stem, int i) {
    return picture(QIcon(QStringLiteral(":/resources/bitmaps/style_palette/%1%2.png").arg(QLatin1String(stem)).arg(i, 2, 10, QLatin1Char('0'))));
}

}  // namespace

// Each channel of the table must equal its byte divided by 255 exactly; EXPECT_EQ on doubles
// allows no rounding.
TEST(StylePalette, ColourTableIsExactEighthBitValues) {
    const char *hex[12] = {"FFFFFF", "FF0000", "F4FF00", "27FF00", "00FFFF", "FF14E2",
                           "000000", "8B3400", "FF6C00", "009321", "3E00FF", "92003D"};
    for (int i = 0; i < 12; ++i) {
        const QColor c(QLatin1Char('#') + QLatin1String(hex[i]));
        EXPECT_EQ(c.red() / 255.0, stylePaletteColorTable[i][0]) << i;
        EXPECT_EQ(c.green() / 255.0, stylePaletteColorTable[i][1]) << i;
        EXPECT_EQ(c.blue() / 255.0, stylePaletteColorTable[i][2]) << i;
    }
}

// With nothing selected, each click arms tool 32 with the table colour at full alpha. Only the
// clicked button is checked, its icon becomes the checked picture and every other button keeps its
// plain picture. The three indices cover the first, a middle and the last button.
TEST(StylePalette, ColourWithNothingSelectedArmsTheFillTool) {
    Strip s;
    for (int i : {0, 5, 11}) {
        SCOPED_TRACE(i);
        QTest::mouseClick(s.colour(i), Qt::LeftButton);
        ToolSettings settings = {};
        EXPECT_EQ(32, get_current_tool(s.core(), &settings));
        EXPECT_EQ(stylePaletteColorTable[i][0], settings.color[0]);
        EXPECT_EQ(stylePaletteColorTable[i][1], settings.color[1]);
        EXPECT_EQ(stylePaletteColorTable[i][2], settings.color[2]);
        EXPECT_EQ(1.0, settings.color[3]);
        EXPECT_EQ(QStringList{s.colour(i)->objectName()}, s.checked());
        EXPECT_EQ(picture("color_checked", i), picture(s.colour(i)->icon()));
        for (int j = 0; j < 12; ++j) {
            if (j == i) continue;
            EXPECT_EQ(picture("color", j), picture(s.colour(j)->icon())) << j;
        }
    }
    // Without this check, the icon comparisons above would also pass if the plain and checked
    // pictures were identical.
    EXPECT_NE(picture("color", 3), picture("color_checked", 3));
}

TEST(StylePalette, CurrentToolChecksItsButton) {
    struct Case {
        int tool;
        double r, g, b;   // the fill tool's colour
        QStringList checked;
    };
    // Row 1 of the table; the first fill-tool case expects colorButton01 to be checked.
    const double *red = stylePaletteColorTable[1];
    const std::vector<Case> cases = {
        {1, 0, 0, 0, {"pointerButton"}},
        {3, 0, 0, 0, {"eraseButton"}},
        {15, 0, 0, 0, {"hideButton"}},
        {32, red[0], red[1], red[2], {"colorButton01"}},
        {32, 0, 0, 0, {"colorButton06"}},
        {32, 0.5, 0.5, 0.5, {}},                              // a colour from elsewhere
        {32, red[0], red[1], red[2] + 1e-9, {}},              // exact match only
        {2, 0, 0, 0, {}},
    };
    // One strip serves all cases, since each case sets the tool and refreshes the palette before
    // it reads the buttons.
    Strip s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        ToolSettings settings = {};
        // Alpha 0.3 differs from the 1.0 that a colour click sets, yet colorButton01 is still
        // checked, so only red, green and blue take part in the match.
        settings.color[0] = c.r, settings.color[1] = c.g, settings.color[2] = c.b, settings.color[3] = 0.3;
        settings.color_switches[0] = settings.color_switches[1] = 1;
        set_current_tool(s.core(), c.tool, -1, &settings);
        // The palette is refreshed explicitly before the buttons are read.
        s.palette->updateView();
        EXPECT_EQ(c.checked, s.checked());
    }
}

TEST(StylePalette, ToolButtonsSelectTheirToolsAndStayChecked) {
    Strip s;
    struct Case {
        const char *button;
        int tool;
    };
    // The pointer button is clicked twice: a second click on a checked button keeps it checked
    // instead of toggling it off.
    for (const Case &c : {Case{"eraseButton", 3}, Case{"hideButton", 15}, Case{"pointerButton", 1}, Case{"pointerButton", 1}}) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(s.button(QLatin1String(c.button)), Qt::LeftButton);
        EXPECT_EQ(c.tool, get_current_tool(s.core(), nullptr));
        EXPECT_EQ(QStringList{QLatin1String(c.button)}, s.checked());
    }
}

// Starting from tool 1, a colour click on a circle plus a segment fills only the circle, adds
// exactly one undo step and leaves the pointer tool in place. A second click with only a hidden
// object selected changes nothing and adds no step.
TEST(StylePalette, ColourClickFillsTheSelectionInOneStep) {
    Strip s;
    set_current_tool(s.core(), 1, -1, nullptr);
    // The segment stands for an object that takes no fill colour; its style is captured so it can
    // be shown unchanged.
    FigureObject *disk = s.circle(0), *line = s.segment(3);
    const StyleAttributes lineBefore = s.style(line);
    s.select({disk, line});
    // Counted after the selection is made, so the comparison covers only the click.
    const int steps = s.undoSteps();
    QTest::mouseClick(s.colour(8), Qt::LeftButton);
    EXPECT_EQ(steps + 1, s.undoSteps());
    EXPECT_EQ(1, get_current_tool(s.core(), nullptr));
    const StyleAttributes filled = s.style(disk);
    EXPECT_EQ(1, filled.filled);
    EXPECT_EQ(stylePaletteColorTable[8][0], filled.fill_color[0]);
    EXPECT_EQ(stylePaletteColorTable[8][1], filled.fill_color[1]);
    EXPECT_EQ(stylePaletteColorTable[8][2], filled.fill_color[2]);
    EXPECT_EQ(1.0, filled.fill_color[3]);
    const StyleAttributes lineAfter = s.style(line);
    EXPECT_EQ(lineBefore.filled, lineAfter.filled);
    EXPECT_EQ(lineBefore.fill_color[0], lineAfter.fill_color[0]);
    EXPECT_EQ(QStringList{"pointerButton"}, s.checked());
    // Only hidden objects selected: nothing changes, no step.
    FigureObject *hidden = s.circle(6);
    set_object_hidden(s.figure(), hidden, 1);
    const StyleAttributes hiddenBefore = s.style(hidden);
    s.select({hidden});
    QTest::mouseClick(s.colour(2), Qt::LeftButton);
    // Still one step above the baseline: the second click added nothing.
    EXPECT_EQ(steps + 1, s.undoSteps());
    EXPECT_EQ(hiddenBefore.filled, s.style(hidden).filled);
    EXPECT_EQ(hiddenBefore.fill_color[0], s.style(hidden).fill_color[0]);
    EXPECT_EQ(1, get_current_tool(s.core(), nullptr));
}

// While the palette is shown, the status bar is hidden. A context-menu event on a button opens no
// popup, because both the dock and its inner widget prevent context menus. A Leave event hides the
// palette and brings the status bar back.
TEST(StylePalette, NoContextMenuAndLeavingShowsTheFrame) {
    Strip s;
    ASSERT_TRUE(s.palette->isVisible());
    EXPECT_FALSE(s.window.statusBar()->isVisible());
    QToolButton *b = s.colour(3);
    // The event lands at (5, 5) inside the button, with the matching global position.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(b, &menu);
    // Gives a popup time to open before the check that none did.
    QTest::qWait(20);
    EXPECT_EQ(nullptr, QApplication::activePopupWidget());
    EXPECT_EQ(Qt::PreventContextMenu, s.palette->contextMenuPolicy());
    EXPECT_EQ(Qt::PreventContextMenu, s.palette->widget()->contextMenuPolicy());

    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(BUILD_DIR "/screenshots"));
    // The click checks a button, so the saved screenshot shows the checked picture.
    QTest::mouseClick(s.colour(1), Qt::LeftButton);
    EXPECT_TRUE(s.palette->grab().toImage().save(QStringLiteral(BUILD_DIR "/screenshots/style-palette.png")));

    // Sent directly to the palette rather than produced by moving the mouse.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.palette, &leave);
    EXPECT_FALSE(s.palette->isVisible());
    EXPECT_TRUE(s.window.statusBar()->isVisible());
    // A page without the palette keeps the frame.
    set_page_style_palette(s.core(), 0);
    s.window.showStylePalette(true);
    EXPECT_FALSE(s.palette->isVisible());
}

// A colour given to the selection while a text is being typed: the typing
// ends first as its own step, so the first undo takes the colour back and
// the next one the typing.
TEST(StylePalette, AColourWhileATextIsTypedLeavesTheTypingItsOwnStep) {
    // Starts with the pointer tool and a circle selected. It types "New" into a free text, then
    // clicks a colour, and walks the undo history back one step at a time.
    Strip s;
    set_current_tool(s.core(), 1, -1, nullptr);
    FigureObject *disk = s.circle(0);
    FigureObject *text = s.add(create_free_text(s.figure()->objects));
    s.select({disk});
    const int steps = s.undoSteps();
    // A return of 1 means the edit began; the window's text editor should then be showing.
    ASSERT_EQ(1, begin_text_edit(s.figure(), text));
    FigureTextEdit *editor = s.window.pageView()->textEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("New"));
    // The disk is selected again right before the click, so the colour has the disk as its target
    // while the editor is open.
    s.select({disk});
    QTest::mouseClick(s.colour(8), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible()) << "the colour ends the edit";
    EXPECT_EQ(steps + 2, s.undoSteps()) << "the typing and the colour";
    // Scans every object for a text whose markup contains "New"; objects without text data are
    // skipped.
    auto typed = [&s] {
        for (FigureObject *o = s.figure()->objects->first; o; o = o->next) {
            const TextData *data = get_text_data(o);
            if (data && data->markup && strstr(data->markup, "New")) return true;
        }
        return false;
    };
    // True if any circle built from a centre and a point is filled, which here can only be the
    // disk.
    auto filled = [&s] {
        for (FigureObject *o = s.figure()->objects->first; o; o = o->next)
            if (o->kind == KIND_CIRCLE_BY_CENTER_AND_POINT && s.style(o).filled) return true;
        return false;
    };
    EXPECT_TRUE(typed());
    EXPECT_TRUE(filled());
    ASSERT_EQ(1, undo_document(s.core()));
    EXPECT_TRUE(typed()) << "the first undo keeps the typing";
    EXPECT_FALSE(filled()) << "and takes the colour back";
    ASSERT_EQ(1, undo_document(s.core()));
    EXPECT_FALSE(typed()) << "the next undo takes the typing back";
}

// The eraser armed from the palette takes away the object the pupil then
// clicks on the page, once the pointer has left the palette for the page.
TEST(StylePalette, EraserThenAClickOnThePageErases) {
    // The dot is added while the pointer tool is current. The eraser is then armed from the
    // palette and the palette is left before the press on the page.
    Strip s;
    set_current_tool(s.core(), 1, -1, nullptr);
    FigureObject *dot = s.point(1, 1);
    // The id is kept because the object itself is gone once erased; the check below compares ids,
    // not the pointer.
    const int id = dot->id;
    QTest::mouseClick(s.button(QStringLiteral("eraseButton")), Qt::LeftButton);
    ASSERT_EQ(3, get_current_tool(s.core(), nullptr));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.palette, &leave);
    auto *view = qobject_cast<GraphicView *>(s.window.pageView());
    ASSERT_NE(nullptr, view);
    double fx = 0, fy = 0, wx = 0, wy = 0;
    // Converts the dot's figure coordinate 1 to a page pixel, one axis per call.
    figure_coord_to_pixel(s.figure(), &fx, 'x', 1);
    figure_coord_to_pixel(s.figure(), &fy, 'y', 1);
    view->pageToWidget(fx, fy, &wx, &wy);
    // Rounded to the nearest whole pixel, since the mouse events take integer points.
    const QPoint at(int(std::lround(wx)), int(std::lround(wy)));
    // The window is made active so the synthesized mouse events reach the view.
    s.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&s.window));
    // The move comes first, so the view sees the pointer over the dot before the press.
    QTest::mouseMove(view, at);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    bool alive = false;
    for (FigureObject *o = s.figure()->objects->first; o; o = o->next) alive = alive || o->id == id;
    EXPECT_FALSE(alive);
    // 1 means there is a step to undo; with one erase on a fresh document, that step is the
    // erasing.
    EXPECT_EQ(1, can_undo(s.core())) << "the erasing is one step";
}

// The palette shown while a page's script turns to a page that does not
// allow it gives its place back to the status bar: left up, it would let the
// pupil arm the fill tool on a page where the teacher turned the palette off.
// The same when another document is opened into the window.
TEST(StylePalette, ATurnToAPageWithoutThePaletteTakesItAway) {
    // The fresh player document written below is the file that the second case opens.
    QTemporaryDir folder;
    const QString noPalette = folder.filePath(QStringLiteral("no_palette.rida"));
    {
        Document other(PLAYER_EDITION, nullptr);
        ASSERT_TRUE(other.writeFile(&noPalette, nullptr));
    }
    struct Case {
        const char *name;
        std::function<void(Strip &)> turn;
    };
    const std::vector<Case> cases = {
        {"a page script turns the page",
         [](Strip &s) {
             // The script runs on entering the page and jumps to page 2, which has no palette.
             ASSERT_TRUE(s.document()->setPageAction(QStringLiteral("onEnter(goto_page(2))")));
             s.document()->executeActionInPage();
             s.document()->processChanges();
             EXPECT_EQ(2, get_current_page_number(s.core()));
         }},
        {"another document opens into the window",
         [&noPalette](Strip &s) { ASSERT_TRUE(s.document()->loadFile(noPalette, 0)); }},
    };
    // Each case gets a new strip: page 2 is inserted, page 1 (still marked for the palette by the
    // strip's constructor) is made current and the palette is shown. After the turn, the current
    // page reports 0 for the palette, the palette is hidden and the status bar is shown.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Strip s;
        // An inserted page is not marked for the palette; only page 1 was marked by the strip.
        insert_page(s.core());   // page 2, without the palette
        set_current_page(s.core(), 1, 0);
        s.document()->processChanges();
        s.window.showStylePalette(true);
        ASSERT_TRUE(s.palette->isVisible());
        c.turn(s);
        QTest::qWait(50);   // a clock tick or two
        EXPECT_EQ(0, get_page_style_palette(s.core()));
        EXPECT_FALSE(s.palette->isVisible());
        EXPECT_TRUE(s.window.statusBar()->isVisible());
    }
}
