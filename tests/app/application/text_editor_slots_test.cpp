// The page view's rich-text table slot by slot, and its editor widget, on the
// table of a real creator window: measuring, hit tests, painting, beginning
// edits on zones, numbers and free texts, storing, fitting the box, the
// notifier's calls, and the editor's scaled input, growth, keys, paste,
// outline and tool bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractTextDocumentLayout>
#include <cmath>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/builders.h"
#include "core/model/text_editing.h"
#include "core/model/text_layout.h"
#include "core/model/object_accessors.h"
#include "core/objects/text_zones.h"
#include "core/objects/text_payloads.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/text_measure.h"
#include "core/objects/rich_text.h"
#include "ui_base/palette.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "view/rich_text_document.h"
#include "view/text_editor_table.h"

namespace {

// Opens a fresh creator-edition main window for one test and keeps the widgets the slots act on.
// The window comes from createMainWindow with an empty path and is taken as the last entry of
// windows(). The test waits until it is active, because the editor's placement and keyboard checks
// need a shown, focused window.
struct Window {
    Window() {
        EXPECT_TRUE(Application::instance()->createMainWindow(CREATOR_EDITION, QString()));
        window = Application::instance()->windows().last();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        view = window->pageView();
        table = view->textEditorTable();
        editor = view->textEditor();
        core = window->document()->coreDocument();
    }
    ~Window() {
        // An edit still open is closed before the window goes, so its undo step and notifier
        // finish while the editor and core document still exist; the check on editing keeps a
        // test's own close from being repeated.
        if (editor->editing) closeTextEditor(&table->callbacks);
        mark_document_saved(core);
        // WA_DeleteOnClose makes close() also delete the window, and processEvents runs the events
        // the close posted before the next test opens its own window.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->close();
        QCoreApplication::processEvents();
    }
    MainWindow *window = nullptr;
    GraphicView *view = nullptr;
    TextEditorTable *table = nullptr;
    FigureTextEdit *editor = nullptr;
    CoreDocument *core = nullptr;
};

// A RichText from markup, with a context when asked; freed by the holder.
struct Text {
    // The markup must parse, or the test fails here. The context is a zero-filled block, so
    // text_zone, the number and expression flags and box_width/box_height all start at 0 or false;
    // tests set the ones they need after construction.
    explicit Text(const char *markup, bool withContext = false) {
        text = create_rich_text();
        EXPECT_EQ(1, parse_rich_text_markup(text, markup));
        if (withContext) text->context = static_cast<RichTextContext *>(alloc_zeroed_block(sizeof(RichTextContext)));
    }
    ~Text() { free_rich_text(text); }
    RichText *text = nullptr;
};

// The table's callback set: the pointer every slot function (measure, hit test, paint, begin,
// store, resize, close) takes as its first argument.
TextEditorCallbacks *slots(Window &w) { return &w.table->callbacks; }

// Counts the notifier's calls and notes what the undo history looked like
// when the edit finished.
struct Counter {
    int resized = 0, finished = 0, lastWidth = 0, lastHeight = 0;
    // Stays -1 until onFinished runs, so a test can tell "never finished" apart from "finished
    // with no open undo point" (0).
    int openPointAtFinish = -1;
    CoreDocument *core = nullptr;
    // Aggregate order is owner, resize function, finished function; the owner pointer comes back
    // as the first argument of each, which is how the static functions find this Counter.
    TextEditNotifier notifier = {this, &Counter::onResized, &Counter::onFinished};
    static int onResized(void *owner, int width, int height) {
        auto *c = static_cast<Counter *>(owner);
        ++c->resized;
        c->lastWidth = width;
        c->lastHeight = height;
        // Returns 1 to the editor for every size it reports; the sizes are kept so a test can
        // compare them with the widget's own size.
        return 1;
    }
    static void onFinished(void *owner) {
        auto *c = static_cast<Counter *>(owner);
        ++c->finished;
        // Read at the moment the edit ends, so 0 here shows the undo step was already committed
        // before the finished function ran.
        c->openPointAtFinish = has_open_undo_point(c->core);
    }
};

// Box used by most tests: corner at (100, 100), 200 wide, 50 high, in page units that pageToWidget
// maps to the view.
const TextEditorRect kBox = {100, 100, 200, 50};

// The markup the editor stores for a text opened in it and closed at once.
std::string markupOpenedAndStored(Window &w, RichText *text) {
    beginTextEdit(slots(w), text, &kBox, nullptr);
    Text stored("");
    storeRichText(slots(w), stored.text);
    closeTextEditor(slots(w));
    char *markup = nullptr;
    EXPECT_EQ(1, write_rich_text_markup(stored.text, &markup));
    std::string kept = markup ? markup : "";
    release_block(markup);
    return kept;
}

}  // namespace

// ---------------------------------------------------------------------------
// Measure, hit test, draw.

TEST(TextEditorSlots, MeasureAtWidthZeroAndUnboundedAndEmpty) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">Some words to measure</FONT>");
    double one[2] = {}, two[2] = {}, wide[2] = {}, narrow[2] = {};
    // The arguments after the text are two zeros, a wrap width (0 for none) and a scale; the
    // result is width then height. Here width 0 at scale 1 gives the natural size that the other
    // calls are compared with.
    measureRichText(slots(w), text.text, 0, 0, 0, 1, one);
    measureRichText(slots(w), text.text, 0, 0, 0, 2, two);
    measureRichText(slots(w), text.text, 0, 0, 2e6, 1, wide);
    measureRichText(slots(w), text.text, 0, 0, 60, 1, narrow);
    EXPECT_GT(one[0], 100);
    EXPECT_DOUBLE_EQ(two[0], 2 * one[0]) << "the natural size times the scale";
    EXPECT_DOUBLE_EQ(two[1], 2 * one[1]);
    EXPECT_DOUBLE_EQ(wide[0], one[0]) << "beyond 999999 the text is laid out unwrapped";
    EXPECT_GT(narrow[1], one[1]) << "a narrow width wraps";
    Text empty("");
    double none[2] = {7, 7};
    // The output starts at 7, 7, so the two zero checks prove the slot writes an empty text's size
    // instead of leaving the buffer alone.
    measureRichText(slots(w), empty.text, 0, 0, 0, 3, none);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[1], 0);
    Point2D at = {1, 1};
    // (1, 1) is inside the box, so the 0 comes from the text being empty, not from a point
    // outside.
    EXPECT_EQ(0, hitTestRichText(slots(w), &kBox, empty.text, &at)) << "an empty text hit-tests 0";
}

// A multiple-choice response drawn bold and italic is laid out from its text
// measured in that style: as wide as the styled markup, wider than the same
// text without style, so the box and the click area cover what is drawn.
TEST(TextEditorSlots, AStyledResponseIsLaidOutAsWideAsItIsDrawn) {
    Window w;
    // Two responses with the same words and font, one plain and one bold italic, so any difference
    // in their laid-out widths comes from the style alone.
    Figure *figure = get_document_figure(w.core);
    ASSERT_NE(nullptr, figure);
    FigureObject *question = create_mcq(figure->objects);
    ASSERT_NE(nullptr, question);
    ASSERT_EQ(1, apply_mcq_config_text(question,
                                       "config(type=\"unique\",button=\"radio\");"
                                       "response(text=\"Wide answers measure wider\",font_name=\"Arial\","
                                       "font_style=\"\",font_size=\"18\");"
                                       "response(text=\"Wide answers measure wider\",font_name=\"Arial\","
                                       "font_style=\"bold italic\",font_size=\"18\");"));
    ASSERT_EQ(1, evaluate_mcq(question));
    const McqData *q = get_mcq_data(question);
    ASSERT_EQ(4, q->part_count);
    // Parts 1 and 3 are read as the text parts of the plain and the styled response; each width is
    // right minus left in figure units.
    const double plain = q->parts[1].right - q->parts[1].left, styled = q->parts[3].right - q->parts[3].left;
    Text drawn("<FONT face=\"Arial\" size=\"18\"><B><I>Wide answers measure wider</I></B></FONT>");
    double size[2] = {};
    measureRichText(slots(w), drawn.text, 0, 0, 0, 1, size);
    double drawnWidth = 0;
    // The measurement is in pixels at scale 1, so it is converted to figure length before it is
    // compared with the part's width.
    ASSERT_EQ(1, pixels_to_figure_length(&drawnWidth, figure, size[0]));
    EXPECT_NEAR(drawnWidth, styled, 1e-9);
    // The 2% margin keeps font rounding from passing as a difference in style.
    EXPECT_GT(styled, plain * 1.02);
}

// Each case places a point in the middle of one character of a QTextDocument laid out as the slot
// lays it out: same box width, same conversion. It then checks that the slot maps that point back
// to the character's index in the RichText.
TEST(TextEditorSlots, HitTestsMapForcedBreaksBack) {
    Window w;
    // Points are found on the same layout the slot makes.
    struct Case {
        const char *name;
        const char *markup;
        int wrapAt;        // -1: none
        // Counted in RichText characters, which differ from the document's UTF-16 positions and
        // its blocks.
        int character;     // the character looked for (in the RichText)
        int documentLine;  // its line in the laid out document
        int column;        // its column on that line
    } cases[] = {
        {"no break", "abcd efgh", -1, 6, 0, 6},
        {"break after a space", "abcd efgh", 5, 6, 1, 1},
        {"break after a letter", "abcdefgh", 4, 5, 1, 1},
        {"break at character 0", "abcd", 0, 2, 1, 2},
        // U+1D465, a mathematical italic x: one character, two document
        // positions.
        {"a character beyond U+FFFF before", "\xF0\x9D\x91\xA5 efgh", -1, 3, 0, 4},
        {"beyond U+FFFF, then a break after a letter", "\xF0\x9D\x91\xA5" "abcd", 3, 4, 1, 1},
        {"a CR LF pair is one paragraph break", "ab\r\ncd", -1, 5, 1, 1},
    };
    for (const Case &c : cases) {
        Text text(c.markup);
        if (c.wrapAt >= 0) {
            ASSERT_NE(nullptr, add_rich_text_wrap_mark(text.text, c.wrapAt));
        }
        QTextDocument layout;
        layout.setTextWidth(kBox.width);
        // The false argument is passed as the slot's own layout passes it, so the points land
        // where the slot expects them.
        richTextToDocument(&layout, text.text, false);
        layout.size();   // lays the document out
        const QTextBlock block = layout.findBlockByNumber(c.documentLine);
        ASSERT_TRUE(block.isValid()) << c.name;
        const QTextLine line = block.layout()->lineAt(0);
        ASSERT_TRUE(line.isValid()) << c.name;
        const QPointF blockAt = layout.documentLayout()->blockBoundingRect(block).topLeft();
        // x is halfway between the caret positions before and after the column, the middle of the
        // glyph. y is the middle of the block's first line. For "break after a space", "abcd efgh"
        // broken at 5 puts 'f' at column 1 of block 1, and the slot must answer 6.
        const double x = blockAt.x() + (line.cursorToX(c.column) + line.cursorToX(c.column + 1)) / 2;
        const double y = blockAt.y() + line.y() + line.height() / 2;
        const Point2D point = {x, y};
        EXPECT_EQ(c.character, hitTestRichText(slots(w), &kBox, text.text, &point)) << c.name;
    }
    Text text("abcd");
    // Two units left of the box's right edge on the first line lies past the end of "abcd", so no
    // character is hit and the slot answers -1.
    const Point2D beside = {kBox.width - 2, 2};
    EXPECT_EQ(-1, hitTestRichText(slots(w), &kBox, text.text, &beside)) << "beside the text";
}

TEST(TextEditorSlots, DrawPaintsOnlyWithAPainterAndFillsTheWholeBoxForBBC) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"12\">x</FONT>");
    const int rgba[4] = {0, 200, 0, 255};
    // A colour run keyed "BBC" over the text gives a green fill behind it, which the pixel checks
    // below look for.
    ASSERT_NE(nullptr, add_rich_text_color_run(text.text, rgba, "BBC", 0, 0));
    const TextEditorRect box = {10, 10, 40, 20};
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // No painter lent: nothing is painted, nothing breaks.
    w.table->painter = nullptr;
    // With no painter set, the slot has nowhere to draw; the call only has to return without harm
    // before the image is painted.
    paintRichText(slots(w), &box, text.text, 2, 1.5);
    {
        QPainter painter(&image);
        w.table->painter = &painter;
        // Scale 2 by 1.5: the 40 x 20 box at (10, 10) becomes 80 x 30, so (89, 39) is the last
        // filled pixel, and column 90 and row 40 stay white.
        paintRichText(slots(w), &box, text.text, 2, 1.5);
        Text empty("");
        // An empty text painted over the same box must leave the fill already there intact; the
        // pixel checks below would see any change.
        paintRichText(slots(w), &box, empty.text, 2, 1.5);
        w.table->painter = nullptr;
    }
    // Filled over exactly w x sx by h x sy from the corner: 80 x 30.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 200, 0));
    EXPECT_EQ(image.pixelColor(89, 39), QColor(0, 200, 0));
    EXPECT_EQ(image.pixelColor(90, 39), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(89, 40), QColor(Qt::white));
    // A damaged box paints no fill and does not overflow. On its own image:
    // its text at the origin would reach into the box above at some font
    // resolutions.
    QImage damaged(200, 200, QImage::Format_ARGB32);
    damaged.fill(Qt::white);
    {
        QPainter painter(&damaged);
        w.table->painter = &painter;
        // Width and height of 1e300 overflow any pixel size, so this box must paint no fill; every
        // pixel of this image is scanned for the green.
        const TextEditorRect huge = {0, 0, 1e300, 1e300};
        paintRichText(slots(w), &huge, text.text, 1, 1);
        w.table->painter = nullptr;
    }
    int filled = 0;
    for (int y = 0; y < damaged.height(); ++y)
        for (int x = 0; x < damaged.width(); ++x) filled += damaged.pixelColor(x, y) == QColor(0, 200, 0);
    EXPECT_EQ(filled, 0) << "pixels of the damaged box's fill";
    // The flag is checked after both paints, so no state from painting leaks into the next paint
    // or measurement.
    EXPECT_FALSE(EmbeddedOjectHandler::isWholeValue()) << "the whole-value flag is cleared after a paint";
}

// ---------------------------------------------------------------------------
// Begin, store, fit, end.

TEST(TextEditorSlots, BeginOnZoneNumberAndFreeText) {
    Window w;
    // Each case flags one kind of text and gives what the editor must show for it: the tool bar
    // only for free text, everything selected for zones and numbers, and validation on Return for
    // all but free text.
    struct Case {
        const char *name;
        bool zone, number, expression;
        bool toolBar, selectAll, validation;
    } cases[] = {
        {"text zone", true, false, false, false, true, true},
        {"number", false, true, false, false, true, true},
        {"expression", false, false, true, false, false, true},
        {"free text", false, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        Text text("<FONT face=\"Verdana\" size=\"24\">one <B>two</B></FONT>", true);
        text.text->context->text_zone = c.zone;
        text.text->context->displays_number = c.number;
        text.text->context->displays_expression = c.expression;
        // The box size is set for every case, but the zone flag decides whether it is used; the
        // free-text case still opens at kBox.
        text.text->context->box_width = 150;
        text.text->context->box_height = 60;
        beginTextEdit(slots(w), text.text, &kBox, nullptr);
        EXPECT_TRUE(w.editor->isVisible()) << c.name;
        EXPECT_EQ(w.table->toolBar->isVisible(), c.toolBar) << c.name;
        EXPECT_EQ(w.editor->textCursor().hasSelection(), c.selectAll) << c.name;
        EXPECT_EQ(w.editor->validation, c.validation) << c.name;
        // Weight 75 is Qt's bold weight. The caret opens after "two", whose bold the inner editor
        // must report before anything is typed.
        EXPECT_EQ(w.editor->innerEditor()->fontWeight(), 75) << c.name << ": a bold word opens with bold on";
        // For a zone the editor keeps its emphasis as empty tags and its font separately, so an
        // emptied zone can store them again (see the next test).
        EXPECT_EQ(w.editor->zoneTags, c.zone ? QStringLiteral("<B></B>") : QString()) << c.name;
        if (c.zone) {
            EXPECT_EQ(w.editor->zoneFamily, QStringLiteral("Verdana"));
            EXPECT_EQ(w.editor->zoneSize, 24);
        }
        if (c.toolBar) {
            // For free text the tool bar sits directly above the editor at the same x: its bottom,
            // y plus its hinted height, meets the editor's top.
            EXPECT_EQ(w.table->toolBar->y() + w.table->toolBar->sizeHint().height(), w.editor->y());
            EXPECT_EQ(w.table->toolBar->x(), w.editor->x());
        }
        double px = 0, py = 0;
        w.view->pageToWidget(kBox.x, kBox.y, &px, &py);
        // The editor's corner is the box's corner mapped to widget pixels and cut to whole pixels.
        EXPECT_EQ(w.editor->pos(), QPoint(int(px), int(py))) << c.name;
        if (c.validation) {
            QSignalSpy validated(w.editor, &FigureTextEdit::validated);
            // Return under validation emits validated once and, as checked just after, adds no
            // paragraph; for free text no key is pressed, so the block count checks the opened
            // text alone.
            QTest::keyClick(w.editor, Qt::Key_Return);
            EXPECT_EQ(validated.count(), 1) << c.name;
        }
        EXPECT_EQ(w.editor->document()->blockCount(), 1) << c.name << ": Return breaks no line under validation";
        closeTextEditor(slots(w));
        EXPECT_FALSE(w.editor->isVisible());
        EXPECT_FALSE(w.table->toolBar->isVisible());
    }
}

TEST(TextEditorSlots, AnEmptiedZoneKeepsItsFontAndEmphasis) {
    Window w;
    Text text("<FONT face=\"Verdana\" size=\"24\"><B><I>zone</I></B></FONT>", true);
    text.text->context->text_zone = 1;
    text.text->context->box_width = 150;
    text.text->context->box_height = 60;
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    w.editor->selectAll();
    QTest::keyClick(w.editor, Qt::Key_Delete);
    // Selecting all and deleting leaves no characters, the case where formatting has nothing left
    // to sit on.
    ASSERT_TRUE(w.editor->document()->isEmpty());
    RichText *stored = create_rich_text();
    storeRichText(slots(w), stored);
    // No character string is stored, yet the Font run still names Verdana at 24 and Bold and
    // Italic runs remain, kept over no characters; Underline was never there and must not appear.
    EXPECT_EQ(nullptr, get_rich_text_string(stored));
    double size = 0;
    const char *face = nullptr;
    EXPECT_EQ(1, read_font_run(find_rich_text_run(stored, "Font"), &size, &face));
    EXPECT_STREQ(face, "Verdana");
    EXPECT_EQ(size, 24);
    EXPECT_NE(nullptr, find_rich_text_run(stored, "Bold"));
    EXPECT_NE(nullptr, find_rich_text_run(stored, "Italic"));
    EXPECT_EQ(nullptr, find_rich_text_run(stored, "Underline"));
    free_rich_text(stored);
    closeTextEditor(slots(w));
}

// What is typed right after the editor opens takes the format of the
// character before the caret; an empty text types in the font and emphasis
// it keeps over no characters.
TEST(TextEditorSlots, TypingAtOnceContinuesTheFormatBeforeTheCaret) {
    Window w;
    struct Case {
        const char *name;
        const char *markup;
        const char *face;
        double size;
        bool bold, italic, underline;
    } cases[] = {
        {"emphasised start, plain end in another font",
         "<FONT face=\"Verdana\" size=\"24\"><B><I><U>one</U></I></B> </FONT>"
         "<FONT face=\"Courier New\" size=\"12\">two</FONT>",
         "Courier New", 12, false, false, false},
        {"plain start, emphasised end",
         "<FONT face=\"Arial\" size=\"18\">one </FONT><FONT face=\"Verdana\" size=\"36\"><B><I>two</I></B></FONT>",
         "Verdana", 36, true, true, false},
        {"empty text with its font and emphasis", "<FONT face=\"Verdana\" size=\"24\"><B><U></U></B></FONT>",
         "Verdana", 24, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Text text(c.markup, true);
        beginTextEdit(slots(w), text.text, &kBox, nullptr);
        QTest::keyClicks(w.editor, QStringLiteral("x"));
        RichText *stored = create_rich_text();
        storeRichText(slots(w), stored);
        closeTextEditor(slots(w));
        const char *s = get_rich_text_string(stored);
        ASSERT_NE(nullptr, s);
        // Index of the last character counted in UTF-8 characters, the unit run starts and lengths
        // use. In the first case the stored text is "one twox", so at is 7.
        const int at = count_utf8_chars(s) - 1;
        ASSERT_EQ('x', s[std::strlen(s) - 1]);
        // The runs that cover the typed character.
        auto covering = [&](const char *key) {
            for (const TextRun *run = stored->runs; run; run = run->next)
                if (std::strcmp(run->key, key) == 0 && run->start <= at && at < run->start + run->length) return run;
            return static_cast<const TextRun *>(nullptr);
        };
        double size = 0;
        const char *face = nullptr;
        ASSERT_EQ(1, read_font_run(covering("Font"), &size, &face));
        EXPECT_STREQ(c.face, face);
        // The first case expects Courier New 12 with no emphasis, since the caret opens after
        // "two". The second expects Verdana 36 bold italic from the emphasised end. The empty case
        // takes the font and emphasis kept over no characters.
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(c.bold, covering("Bold") != nullptr);
        EXPECT_EQ(c.italic, covering("Italic") != nullptr);
        EXPECT_EQ(c.underline, covering("Underline") != nullptr);
        free_rich_text(stored);
    }
}

TEST(TextEditorSlots, FitTheBoxWithAndWithoutAnEdit) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">fit me</FONT>", true);
    // No edit open: a silent measurement, no undo step, nothing shown.
    const int undoBefore = can_undo(w.core);
    double out[2] = {};
    Counter counter;
    counter.core = w.core;
    // Without an output buffer the slot answers 0. With one it answers 1 and writes the fitted
    // width and height.
    EXPECT_EQ(0, resizeTextEditor(slots(w), text.text, 300, 0, nullptr));
    EXPECT_EQ(1, resizeTextEditor(slots(w), text.text, 300, 0, out));
    double measured[2] = {};
    measureRichText(slots(w), text.text, 0, 0, 0, 1, measured);
    // Width 300 is wider than "fit me" needs, so the fitted box is the text's own size, within 2
    // units in width and 1 in height of the plain measurement.
    EXPECT_NEAR(out[0], measured[0], 2.0) << "the text's own width";
    EXPECT_NEAR(out[1], measured[1], 1.0);
    EXPECT_FALSE(w.editor->isVisible());
    EXPECT_FALSE(w.editor->editing);
    EXPECT_EQ(can_undo(w.core), undoBefore);
    EXPECT_EQ(0, has_open_undo_point(w.core));

    // While an edit is open the silent path leaves its notifier alone; width
    // 10 gives the narrowest box.
    beginTextEdit(slots(w), text.text, &kBox, &counter.notifier);
    // With an edit open the same call still fits silently; width 10 is below the smallest box, so
    // the result is the editor's minimum width, matched by its boxWidth.
    EXPECT_EQ(1, resizeTextEditor(slots(w), text.text, 10, 40, out));
    EXPECT_DOUBLE_EQ(out[0], 37.79527559055118);
    EXPECT_DOUBLE_EQ(w.editor->boxWidth(), 37.79527559055118);
    EXPECT_EQ(w.editor->notifier, &counter.notifier);
    closeTextEditor(slots(w));
    EXPECT_EQ(counter.finished, 1) << "the finished function runs once";
    // 0 means the undo step for the edit was committed before the finished function ran.
    EXPECT_EQ(counter.openPointAtFinish, 0) << "after the undo step was committed";
    closeTextEditor(slots(w));
    // The second close finds no open edit, so the count stays at 1.
    EXPECT_EQ(counter.finished, 1) << "not again for a second close";
}

TEST(TextEditorSlots, SizesReachTheNotifierInUnscaledUnitsAtEveryZoom) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">zoomed text</FONT>");
    Counter counter;
    counter.core = w.core;
    beginTextEdit(slots(w), text.text, &kBox, &counter.notifier);
    int widths[3] = {}, heights[3] = {};
    const double zooms[3] = {0.5, 1.25, 2};
    for (int i = 0; i < 3; ++i) {
        const int before = counter.resized;
        // setScale alone is followed by updateSize here; each update must reach the notifier
        // exactly once, whatever the zoom.
        w.editor->setScale(zooms[i]);
        w.editor->updateSize();
        EXPECT_EQ(counter.resized, before + 1) << zooms[i];
        widths[i] = counter.lastWidth;
        heights[i] = counter.lastHeight;
        // The reported size is unscaled: at zoom 2 a reported width of 100 gives a widget about
        // 200 pixels wide.
        EXPECT_NEAR(w.editor->width(), widths[i] * zooms[i], 1.0) << "the widget is the size times the zoom";
    }
    for (int i = 1; i < 3; ++i) {
        // The reported sizes at the three zooms agree within 2 units, so zooming changes only the
        // widget, not the text's own size.
        EXPECT_NEAR(widths[i], widths[0], 2) << zooms[i];
        EXPECT_NEAR(heights[i], heights[0], 2) << zooms[i];
    }
    closeTextEditor(slots(w));
}

// ---------------------------------------------------------------------------
// The editor widget.

TEST(FigureTextEditWidget, ClickAtZoomTwoIsAnUnscaledClickAtHalfTheDistance) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">abcdefghijkl</FONT>");
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    w.editor->setScale(2);
    w.editor->updateSize();
    const int y = w.editor->height() / 2;
    // At scale 2 a click at x 40 must land on the character found at x 20 in the unscaled layout,
    // with y halved too. Position 0 would match either way, so the second check makes sure the
    // click went past the start.
    QTest::mouseClick(w.editor, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
    const int scaledPosition = w.editor->textCursor().position();
    const int unscaled =
        w.editor->document()->documentLayout()->hitTest(QPointF(20, y / 2.0), Qt::FuzzyHit);
    EXPECT_EQ(scaledPosition, unscaled);
    EXPECT_GT(scaledPosition, 0);
    closeTextEditor(slots(w));
}

TEST(FigureTextEditWidget, GrowthWrappingTabPasteAndOutline) {
    Window w;
    Text empty("");
    // An empty text without context opens with a width that follows its content.
    beginTextEdit(slots(w), empty.text, &kBox, nullptr);
    int width = w.editor->width();
    for (QChar c : QStringLiteral("grow")) {
        // Each key is checked at once, so every single character must widen the editor, not only
        // the word as a whole.
        QTest::keyClick(w.editor, c.toLatin1());
        EXPECT_GT(w.editor->width(), width) << "an automatic width grows with each character";
        width = w.editor->width();
    }
    // Tab goes into the text as a character, not to the next widget.
    QTest::keyClick(w.editor, Qt::Key_Tab);
    EXPECT_TRUE(w.editor->document()->toPlainText().endsWith(QLatin1Char('\t')));
    QTest::keyClick(w.editor, Qt::Key_Return);
    EXPECT_EQ(w.editor->document()->blockCount(), 2) << "without validation Return breaks the line";

    // Formatted data on the clipboard gives only its characters.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b style=\"color:#ff0000\">Pasted</b>"));
    data->setText(QStringLiteral("Pasted"));
    QApplication::clipboard()->setMimeData(data);
    w.editor->paste();
    QTextCursor cursor = w.editor->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("d"));
    EXPECT_NE(cursor.charFormat().fontWeight(), 75) << "no bold from the pasted data";
    EXPECT_NE(cursor.charFormat().foreground().color(), QColor(255, 0, 0));

    // The outline is drawn only for a text of unbounded height.
    const QImage open = w.editor->grab().toImage();
    // The outline colour is checked at the widget's top-left pixel: present for this free text of
    // unbounded height, absent for the zone below with a fixed box.
    EXPECT_EQ(open.pixelColor(0, 0), QColor(116, 181, 235));
    closeTextEditor(slots(w));

    // A fixed width wraps and, with unbounded height, grows in height.
    Text zone("<FONT face=\"Arial\" size=\"18\">x</FONT>", true);
    zone.text->context->text_zone = 1;
    zone.text->context->box_width = 80;
    zone.text->context->box_height = 40;
    beginTextEdit(slots(w), zone.text, &kBox, nullptr);
    const QImage fixed = w.editor->grab().toImage();
    EXPECT_NE(fixed.pixelColor(0, 0), QColor(116, 181, 235)) << "no outline for a zone's fixed height";
    closeTextEditor(slots(w));
    // A text with a context but no zone flag keeps the width it opened with while typed words wrap
    // and the height grows.
    Text free("<FONT face=\"Arial\" size=\"18\">x</FONT>", true);
    beginTextEdit(slots(w), free.text, &kBox, nullptr);
    const int fixedWidth = w.editor->width();
    const int height = w.editor->height();
    w.editor->selectAll();
    QTest::keyClicks(w.editor, QStringLiteral("many words that cannot fit on one line"));
    EXPECT_EQ(w.editor->width(), fixedWidth) << "a fixed width stays";
    EXPECT_GT(w.editor->height(), height) << "and the text wraps down";
    closeTextEditor(slots(w));
}

TEST(FigureTextEditWidget, ToolBarFollowsTheTextAndChangesNothingWhileItFollows) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">plain <B>bold</B></FONT>", true);
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    const QString before = w.editor->document()->toHtml();
    QTextCursor cursor = w.editor->textCursor();
    // In "plain bold" position 8 has 'o' of "bold" before it, so the bold button must be on;
    // position 2 lies in "plain" and turns it off.
    cursor.setPosition(8);
    w.editor->innerEditor()->setTextCursor(cursor);
    EXPECT_TRUE(w.table->boldButton->isChecked()) << "the bold button follows the cursor";
    EXPECT_EQ(w.table->fontComboBox->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(w.table->sizeComboBox->currentText(), QStringLiteral("18"));
    cursor.setPosition(2);
    w.editor->innerEditor()->setTextCursor(cursor);
    EXPECT_FALSE(w.table->boldButton->isChecked());
    // The HTML taken before the cursor moves must be unchanged afterwards, so updating the buttons
    // to match the cursor set no format on the text.
    EXPECT_EQ(w.editor->document()->toHtml(), before) << "following the text changed nothing in it";
    closeTextEditor(slots(w));

    // Outside an edit the format slots do nothing.
    const QString closed = w.editor->document()->toHtml();
    // With no edit open, toggling each control and choosing a colour must leave the closed
    // editor's document as it was.
    w.table->boldButton->toggle();
    w.table->italicButton->toggle();
    w.table->filledCheckBox->setChecked(!w.table->filledCheckBox->isChecked());
    w.table->textColorPicker->onRgbChanged(qRgb(0, 0, 255));
    EXPECT_EQ(w.editor->document()->toHtml(), closed);
}

// Filling takes the colour the background button shows: none before one was
// chosen, which must not fill black behind black text.
TEST(FigureTextEditWidget, FillingTakesTheShownBackgroundColour) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">filled</FONT>", true);
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    w.editor->selectAll();
    // Moves the caret to the selection's end, then back to one past its start while keeping the
    // anchor. charFormat then reads the character before the caret, the first selected one,
    // without leaving the shared selection changed.
    auto backgroundOfSelection = [&w]() {
        QTextCursor cursor = w.editor->textCursor();
        cursor.setPosition(cursor.selectionEnd());
        cursor.setPosition(cursor.selectionStart() + 1, QTextCursor::KeepAnchor);
        return cursor.charFormat().background();
    };
    w.table->filledCheckBox->setChecked(true);
    QBrush filled = backgroundOfSelection();
    EXPECT_NE(filled.style(), Qt::NoBrush);
    // Before any background colour is chosen, filling uses white, so black text does not get a
    // black fill.
    EXPECT_EQ(filled.color(), QColor(Qt::white)) << "no colour chosen yet: white, not black";

    w.table->backgroundColorPicker->onRgbChanged(qRgb(255, 200, 0));
    // The chosen colour is set first and filling toggled off and on, so the second fill shows that
    // the colour now shown on the button is the one applied.
    w.table->filledCheckBox->setChecked(false);
    EXPECT_EQ(backgroundOfSelection().style(), Qt::NoBrush);
    w.table->filledCheckBox->setChecked(true);
    EXPECT_EQ(backgroundOfSelection().color(), QColor(255, 200, 0)) << "the chosen colour once there is one";
    closeTextEditor(slots(w));
}

// A number shown in a text is copied as the digits the text shows, and a bare
// object character pasted from elsewhere adds no unseen character.
TEST(FigureTextEditWidget, CopyingANumberShownInATextCopiesItsDigits) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">d = <REF ref=\"1\">-</REF> cm</FONT>");
    // The value run gives the referenced object its number; the copied text must hold the digits
    // shown, "7.3", where the object character stands.
    ASSERT_NE(nullptr, add_rich_text_value_run(text.text, 1, 0, 0, 0, 0, 1, 0, 7.26));
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    w.editor->selectAll();
    w.editor->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("d = 7.3 cm"));

    Text empty("");
    // A second text opens while the first is still being edited, and the first paste puts the
    // copied "d = 7.3 cm" into it.
    beginTextEdit(slots(w), empty.text, &kBox, nullptr);
    w.editor->paste();
    auto *data = new QMimeData;
    // U+FFFC between x and y is the object character; pasting it bare must add only "xy".
    data->setText(QStringLiteral("x") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("y"));
    QApplication::clipboard()->setMimeData(data);
    w.editor->paste();
    EXPECT_EQ(w.editor->document()->toPlainText(), QStringLiteral("d = 7.3 cmxy"));
    closeTextEditor(slots(w));
}

// Text pasted from another program keeps only the characters a saved text
// holds: control characters and non-characters would show as boxes that the
// saved document no longer has. Data without plain text offers nothing.
TEST(FigureTextEditWidget, PastedTextKeepsOnlyWhatATextHolds) {
    Window w;
    Text empty("");
    beginTextEdit(slots(w), empty.text, &kBox, nullptr);
    auto *data = new QMimeData;
    // The literal is cut after each \x escape so the following letter is not read as more hex
    // digits. Tab and the CR LF pair stay, the pair becoming one paragraph break shown as \n. The
    // other control characters, U+FFFF, U+FFFE, a lone surrogate and NUL are dropped, leaving
    // "abc\td\nefghi".
    data->setText(QStringLiteral("a\x01" "b\x07" "c\td\r\ne\x0b" "f") + QChar(0xFFFF) + QStringLiteral("g") +
                  QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("h") + QChar(0) + QStringLiteral("i"));
    QApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(w.editor->canPaste());
    w.editor->paste();
    EXPECT_EQ(w.editor->document()->toPlainText(), QStringLiteral("abc\td\nefghi"));

    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b>"));
    QApplication::clipboard()->setMimeData(html);
    // With HTML alone and no plain text, canPaste answers false, so the paste action has nothing
    // to offer.
    EXPECT_FALSE(w.editor->canPaste()) << "formatted data alone has no plain text to paste";
    closeTextEditor(slots(w));
}

// A line ended with Shift+Return is copied as a line feed, as a paragraph end
// is: other programs do not take the line separator for a line end.
TEST(FigureTextEditWidget, CopyingALineSeparatorCopiesALineFeed) {
    Window w;
    // The three bytes are U+2028 in UTF-8, and <br/> is the other kind of break. The copy must
    // turn both into a plain line feed.
    Text text("<FONT face=\"Arial\" size=\"18\">ab\xe2\x80\xa8" "cd<br/>ef</FONT>");
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    w.editor->selectAll();
    w.editor->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab\ncd\nef"));
    closeTextEditor(slots(w));
}

// The format tool bar stays in sight: below a text at the top of the view,
// following it as it grows, and inside the view's width.
TEST(TextEditorSlots, TheToolBarStaysInSight) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">top</FONT>", true);
    // A box at y 0 leaves no room above the text, so the tool bar must go below the editor.
    const TextEditorRect top = {100, 0, 200, 50};
    beginTextEdit(slots(w), text.text, &top, nullptr);
    ASSERT_TRUE(w.table->toolBar->isVisible());
    EXPECT_GE(w.table->toolBar->y(), 0);
    EXPECT_EQ(w.table->toolBar->y(), w.editor->y() + w.editor->height()) << "below the text, not over it";
    // Return and a letter add a second line; the editor grows, and the tool bar must move down
    // with its bottom edge.
    QTest::keyClick(w.editor, Qt::Key_Return);
    QTest::keyClick(w.editor, Qt::Key_X);
    EXPECT_EQ(w.table->toolBar->y(), w.editor->y() + w.editor->height()) << "and down as the text grows";
    closeTextEditor(slots(w));

    // A box starting 20 pixels before the view's right edge would push a tool bar placed at the
    // text's x out of the view, so it must be moved back inside. At y 200 there is room above, so
    // it sits there.
    const TextEditorRect right = {double(w.view->width()) - 20, 200, 200, 50};
    beginTextEdit(slots(w), text.text, &right, nullptr);
    EXPECT_LE(w.table->toolBar->x() + w.table->toolBar->sizeHint().width(), w.view->width());
    EXPECT_EQ(w.table->toolBar->y(), w.editor->y() - w.table->toolBar->sizeHint().height()) << "room above";
    closeTextEditor(slots(w));
}

TEST(TextEditorSlots, TheOpenEditorFollowsTheViewsZoomAndSize) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">follows</FONT>");
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    const double zoomBefore = w.view->zoom();
    const int widthBefore = w.editor->width();
    w.window->resize(w.window->width() + 300, w.window->height() + 200);
    // The zoom follows the window's new size after events run, so the test waits up to ten times
    // 20 ms for it to change.
    for (int i = 0; i < 10 && w.view->zoom() == zoomBefore; ++i) QTest::qWait(20);
    ASSERT_NE(w.view->zoom(), zoomBefore);
    EXPECT_DOUBLE_EQ(w.editor->innerEditor()->scale, w.view->zoom());
    double px = 0, py = 0;
    w.view->pageToWidget(kBox.x, kBox.y, &px, &py);
    // After a zoom the corner is rounded to the nearest pixel (floor of p + 0.5), not cut as when
    // the edit opened.
    EXPECT_EQ(w.editor->pos(), QPoint(int(std::floor(px + 0.5)), int(std::floor(py + 0.5))));
    // Width scales by the zoom ratio: zooming from 1 to 1.5 turns a 200-pixel editor into about
    // 300, within 2 pixels.
    EXPECT_NEAR(w.editor->width(), widthBefore * w.view->zoom() / zoomBefore, 2.0);
    EXPECT_EQ(w.table->toolBar->pos(), w.editor->pos() - QPoint(0, w.table->toolBar->sizeHint().height()));
    closeTextEditor(slots(w));
}

TEST(TextEditorSlots, AWholeValuePaintsItsNumber) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">-</FONT>");
    // The object reference covers the "-" at character 0 and the value run gives it 12, so the
    // painted text holds digits where the markup has a dash.
    ASSERT_NE(nullptr, add_rich_text_object_ref(text.text, 0, 1));
    ASSERT_NE(nullptr, add_rich_text_value_run(text.text, 1, 0, 0, 0, 0, 0, 0, 12));
    const TextEditorRect box = {0, 0, 80, 40};
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        w.table->painter = &painter;
        paintRichText(slots(w), &box, text.text, 1, 1);
        w.table->painter = nullptr;
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "the value's digits are painted";
    EXPECT_FALSE(EmbeddedOjectHandler::isWholeValue());
}

TEST(TextEditorSlots, UndoInTheEditorNeverGoesBackPastTheOpenedText) {
    Window w;
    Text text("<FONT face=\"Arial\" size=\"18\">abc</FONT>");
    beginTextEdit(slots(w), text.text, &kBox, nullptr);
    // Loading the text into the editor must leave nothing to undo, so an undo cannot empty the
    // editor.
    EXPECT_FALSE(w.editor->document()->isUndoAvailable()) << "filling the editor is no step of the edit";
    QTextCursor end = w.editor->textCursor();
    end.movePosition(QTextCursor::End);
    w.editor->innerEditor()->setTextCursor(end);
    QTest::keyClick(w.editor, Qt::Key_D);
    // Three undos for one typed letter: the extra undos must stop at the opened text, leaving
    // "abc".
    for (int i = 0; i < 3; ++i) w.editor->document()->undo();
    EXPECT_EQ(w.editor->document()->toPlainText(), QStringLiteral("abc")) << "the text is not lost by undoing";
    closeTextEditor(slots(w));
}

TEST(TextEditorSlots, ASilentMeasurementLeavesTheKeyboardWhereItWas) {
    Window w;
    // The view is given focus first, so the check after the measurement shows that the silent path
    // did not move the keyboard to the hidden editor.
    w.view->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.view->hasFocus());
    Text text("<FONT face=\"Arial\" size=\"18\">measured</FONT>");
    double out[2] = {};
    EXPECT_EQ(1, resizeTextEditor(slots(w), text.text, 200, 0, out));
    EXPECT_TRUE(w.view->hasFocus());
    EXPECT_FALSE(w.editor->isVisible());
}

// A text zone laid out again in its box wraps its lines at the box's width:
// narrower gives more lines, wide enough gives one.
TEST(TextEditorSlots, ATextZoneRewrapsAtItsWidth) {
    Window w;
    Figure *figure = get_document_figure(w.core);
    FigureObject *zone = create_text_zone(figure->objects);
    ASSERT_NE(nullptr, zone);
    // The zone is placed at (-5, 2) and given its content before each rewrap; widths 3, 6 and 25
    // below are in the zone's own size units, with height 3.
    const Point2D at = {-5, 2};
    ASSERT_EQ(1, change_text_content(zone, "<FONT face=\"Arial\" size=\"18\">one two three four five six seven</FONT>"));
    ASSERT_EQ(1, change_text_position(zone, &at));
    auto wrapsAt = [&](double width) {
        EXPECT_EQ(1, change_text_size(zone, width, 3));
        EXPECT_EQ(1, rewrap_text_zone(figure, zone));
        int wraps = 0;
        // Counts "<wr/>" marks in the stored markup; each match moves the search one character on,
        // so marks next to each other are all counted.
        for (const char *s = get_text_data(zone)->markup; (s = std::strstr(s, "<wr/>")); ++s) ++wraps;
        double width_now = 0, height_now = 0;
        // The height comes back through the first argument and the width through the last.
        EXPECT_EQ(1, query_text_size(&height_now, zone, &width_now));
        EXPECT_DOUBLE_EQ(width, width_now) << "the zone keeps the width it was given";
        return wraps;
    };
    // Three widths in one zone: narrower must give more wraps than middle, middle at least one,
    // and the widest none.
    const int narrow = wrapsAt(3), middle = wrapsAt(6), wide = wrapsAt(25);
    EXPECT_GT(narrow, middle);
    EXPECT_GT(middle, 0);
    EXPECT_EQ(0, wide);
    EXPECT_FALSE(w.editor->isVisible()) << "the layout is silent";
    EXPECT_EQ(0, has_open_undo_point(w.core));
}

// A long line pasted into a new text, and many lines, are shown from their
// start: the inner editor holds the whole text and never scrolls, so the
// caret and the text are drawn where they are.
TEST(FigureTextEditWidget, ALongPastedLineAndManyLinesShowFromTheirStart) {
    Window w;
    Text empty("");
    beginTextEdit(slots(w), empty.text, &kBox, nullptr);
    QString line = QStringLiteral("Start");
    // "Start" and 250 copies of " abcdefghij" make one line of 2755 characters, wide enough to
    // pass the editor's unbounded limit.
    for (int i = 0; i < 250; ++i) line += QStringLiteral(" abcdefghij");
    auto *data = new QMimeData;
    data->setText(line);
    QApplication::clipboard()->setMimeData(data);
    w.editor->paste();
    ScaledTextEdit *inner = w.editor->innerEditor();
    ASSERT_GT(w.editor->document()->idealWidth(), FigureTextEdit::UNBOUNDED_HEIGHT);
    // The inner editor holds the whole line, so its horizontal scroll stays at 0 and the caret is
    // drawn at the line's end, within 20 pixels of its ideal width.
    EXPECT_EQ(0, inner->horizontalScrollBar()->value());
    EXPECT_NEAR(inner->cursorRect().x(), w.editor->document()->idealWidth(), 20) << "the caret is at the line's end";
    closeTextEditor(slots(w));

    Text lines("");
    beginTextEdit(slots(w), lines.text, &kBox, nullptr);
    // 700 lines of "x", each ended by Return, give a document taller than the same limit, so the
    // vertical case is checked the same way.
    for (int i = 0; i < 700; ++i) {
        QTest::keyClick(w.editor, 'x');
        QTest::keyClick(w.editor, Qt::Key_Return);
    }
    ASSERT_GT(w.editor->document()->size().height(), FigureTextEdit::UNBOUNDED_HEIGHT);
    EXPECT_EQ(0, inner->verticalScrollBar()->value());
    // Scroll stays at 0 and the caret is at the document's bottom, within 40 pixels.
    EXPECT_NEAR(inner->cursorRect().bottom(), w.editor->document()->size().height(), 40);
    closeTextEditor(slots(w));
}

// A text laid out in its box at some width and opened again, nothing typed,
// stores the lines it had: a free text opens as wide as its widest line,
// where a tab ending a line before a forced break counted up to its next
// stop, so the box came wider than the text was wrapped at and the lines
// ran together.
TEST(TextEditorSlots, ATextOpenedAndClosedKeepsItsLineEnds) {
    Window w;
    const char *const markups[] = {
        "<FONT face=\"Arial\" size=\"18\">The quick brown fox jumps over the lazy dog again and again</FONT>",
        "<FONT face=\"Times New Roman\" size=\"13\">one two <B>three four</B> five six <I>seven eight nine</I> "
        "ten eleven twelve</FONT>",
        "<FONT face=\"Verdana\" size=\"24\">a &amp; b &lt; c \"q\" caf\xc3\xa9 \xf0\x9f\x98\x80 tab<tab/>here and "
        "more words to wrap around</FONT>",
        "<FONT face=\"Arial\" size=\"18\">one two<tab/>three four five<tab/>six seven eight nine ten</FONT>",
    };
    for (const char *markup : markups) {
        // Four markups at six widths, as free text and as zone: 48 round trips, each of which must
        // store the same markup it was laid out with.
        for (double width : {60.0, 90.0, 123.4, 150.0, 201.7, 400.0}) {
            for (bool zone : {false, true}) {
                SCOPED_TRACE(std::string(markup) + ", width " + std::to_string(width) + (zone ? ", zone" : ", free"));
                // Laid out in the box as the core does when it is given a width.
                Text text(markup, true);
                text.text->context->text_zone = zone;
                double box[2] = {};
                // Height 0 lays the text out at the given width only; the fitted size comes back
                // in box and becomes the box the text is reopened in.
                ASSERT_EQ(1, resizeTextEditor(slots(w), text.text, width, 0, box));
                Text laidOut("", true);
                // Stored with no edit open, so laidOut receives the text as the silent layout just
                // wrapped it, line breaks included.
                storeRichText(slots(w), laidOut.text);
                char *before = nullptr;
                ASSERT_EQ(1, write_rich_text_markup(laidOut.text, &before));

                laidOut.text->context->text_zone = zone;
                laidOut.text->context->box_width = box[0];
                laidOut.text->context->box_height = box[1];
                // The reopened text has the box the layout produced, so opening and storing must
                // keep every line break it had.
                EXPECT_EQ(std::string(before), markupOpenedAndStored(w, laidOut.text));
                release_block(before);
            }
        }
    }
}

// A free text opens as wide as its widest line. A line that ends in a
// slanted letter needs the room its glyph reaches past its advance, or it
// wraps one word early and the text is saved with a break it never had.
TEST(TextEditorSlots, ALineEndingInASlantedLetterKeepsItsWordsWhenOpened) {
    Window w;
    const char *const markups[] = {
        "<FONT face=\"Arial\" size=\"18\">a<B>b</B><REF ref=\"1\">-</REF><I>cd </I> <wr/>e</FONT>"
        "<FONT face=\"Courier New\" size=\"30\">fgxy</FONT>",
        "<FONT face=\"Arial\" size=\"18\">one two <I>buff</I> <wr/>x</FONT>",
        "<FONT face=\"Times New Roman\" size=\"40\">ab <I>elf</I> <wr/>y</FONT>",
        "<FONT face=\"Verdana\" size=\"24\"><B><I>jump off</I></B> <wr/>z</FONT>",
    };
    for (const char *markup : markups) {
        SCOPED_TRACE(markup);
        Text text(markup, true);
        // Each markup gets the same value run for the referenced object; the return value is not
        // checked.
        add_rich_text_value_run(text.text, 1, 0, 0, 1, 0, 2, 0, 3.25);
        // The slanted last letter of each wrapped line must fit in the opened width, or the stored
        // markup would gain a break and differ from the input.
        EXPECT_EQ(std::string(markup), markupOpenedAndStored(w, text.text));
    }
}
