// The page view's rich-text table: its eight slots, the in-place editor's
// format tool bar, and the table's creation, placing and release (see
// text_editor_table.h).
#include "view/text_editor_table.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QVector>
#include <QWidgetAction>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui_base/font_lists.h"
#include "core/base/core_arrays.h"
#include "core/document/document_scripts.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/objects/rich_text.h"
#include "ui_base/attributes_view_style.h"
#include "ui_base/palette.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "view/rich_text_document.h"
#include "view/view_document.h"

namespace {

// One centimetre at 96 pixels per inch: the narrowest box.
const double MINIMUM_BOX_WIDTH = 37.79527559055118;
const double UNBOUNDED_WIDTH = 999999;
const double UNBOUNDED_HEIGHT = FigureTextEdit::UNBOUNDED_HEIGHT;
const int BOLD_WEIGHT = 75;

TextEditorTable *tableOf(TextEditorCallbacks *callbacks) { return reinterpret_cast<TextEditorTable *>(callbacks); }

const char *runKey(RichTextRunKey key) { return RICH_TEXT_RUN_KEYS[key]; }

bool hasRun(const RichText *text, RichTextRunKey key) { return find_rich_text_run(text, runKey(key)) != nullptr; }

// An int of a double that fits one; false for what does not (a damaged box).
bool toInt(double value, int *out) {
    if (!std::isfinite(value) || value >= double(INT_MAX) || value <= double(INT_MIN)) return false;
    *out = int(value);
    return true;
}

// A text alone of one embedded value sits higher in its box.
bool isWholeValue(const RichText *text) {
    const char *s = get_rich_text_string(text);
    return s && std::strcmp(s, "-") == 0 && hasRun(text, RUN_KEY_OBJECT_REF);
}

// How far the glyph of the character at a position of the block reaches past
// its advance (an italic letter's slant): the layout keeps that room at the
// end of a line, so a line as wide as the box without it wraps one word early.
double overhangAt(QTextDocument *document, const QTextBlock &block, int position) {
    const QString text = block.text();
    if (position < 0 || position >= text.size()) return 0;
    const QChar c = text.at(position);
    if (c == QChar::ObjectReplacementCharacter || c.isSpace() || c.isSurrogate()) return 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int at = block.position() + position;
        if (!fragment.isValid() || at < fragment.position() || at >= fragment.position() + fragment.length()) continue;
        const QFont font = fragment.charFormat().font().resolve(document->defaultFont());
        return std::max(0.0, -QFontMetricsF(font).rightBearing(c));
    }
    return 0;
}

// The width of a text laid out by its own line ends. The blanks ending a line
// hang past the width the line was wrapped at, a tab before a forced break
// too: counted up to its next stop, it made the box wider than the text was
// wrapped at, and the lines ran together. A line of blanks alone keeps them.
double naturalWidthOfLines(QTextDocument *document) {
    document->documentLayout()->documentSize();
    double widest = 0, widestTrimmed = 0;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout) continue;
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineEnd = line.textStart() + line.textLength();
            int end = lineEnd;
            while (end > line.textStart() && end <= text.size() && isBlank(text.at(end - 1))) --end;
            const double natural = line.naturalTextWidth();
            const double hanging = end > line.textStart() ? line.cursorToX(lineEnd) - line.cursorToX(end) : 0;
            widest = std::max(widest, natural);
            widestTrimmed = std::max(widestTrimmed, natural - hanging + overhangAt(document, block, end - 1));
        }
    }
    return document->size().width() - (widest - widestTrimmed);
}

// A text drawn in its pen colour loses it on the page once any of it has a
// colour of its own: the characters still without one, shown in the pen
// colour while typed, would turn black. They are given it.
void keepPenColourBesideColours(RichText *text, const QColor &pen) {
    const int count = count_utf8_chars(get_rich_text_string(text));
    if (count <= 0 || !hasRun(text, RUN_KEY_FORE_COLOR)) return;
    std::vector<bool> coloured(size_t(count), false);
    for (const TextRun *run = text->runs; run; run = run->next) {
        if (!run->key || std::strcmp(run->key, runKey(RUN_KEY_FORE_COLOR)) != 0) continue;
        for (int i = std::max(run->start, 0); i < count && i < run->start + run->length; ++i) coloured[size_t(i)] = true;
    }
    const int rgba[4] = {pen.red(), pen.green(), pen.blue(), pen.alpha()};
    for (int i = 0; i < count;) {
        if (coloured[size_t(i)]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < count && !coloured[size_t(end)]) ++end;
        add_rich_text_fore_color_run(text, i, end - i, rgba);
        i = end;
    }
}

QPixmap square(const QColor &color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

QPixmap labelPicture(const char *path) {
    return QPixmap(QLatin1String(path)).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

CoreDocument *coreOf(const TextEditorTable *table) {
    return table && table->document ? table->document->coreDocument() : nullptr;
}

// A checkable colour button whose menu holds a picker.
QToolButton *colorButton(TextEditorTable *table, QWidget *parent, const QColor &shown, QMenu **menuOut,
                         Palette **pickerOut, AttributesViewStyle **buttonStyle, AttributesViewStyle **pickerStyle) {
    auto *button = new QToolButton(parent);
    button->setCheckable(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIcon(QIcon(square(shown)));
    auto *menu = new MyColorMenu;
    auto *action = new QWidgetAction(menu);
    auto *picker = new Palette(menu);
    action->setDefaultWidget(picker);
    menu->addAction(action);
    picker->popup = menu;
    button->setMenu(menu);
    *buttonStyle = new AttributesViewStyle;
    *pickerStyle = new AttributesViewStyle;
    button->setStyle(*buttonStyle);
    picker->colorButton()->setStyle(*pickerStyle);
    *menuOut = menu;
    *pickerOut = picker;
    (void)table;
    return button;
}

}  // namespace

// ---------------------------------------------------------------------------
// Draw, measure, hit test.

void paintRichText(TextEditorCallbacks *callbacks, const TextEditorRect *rect, const RichText *text, double scaleX,
                   double scaleY) {
    TextEditorTable *table = tableOf(callbacks);
    // The slot paints only through the painter the view lends it.
    if (!table || !table->painter || !table->painter->isActive() || !table->scratch || !rect) return;
    if (!get_rich_text_string(text)) return;
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(rect->x) || !std::isfinite(rect->y))
        return;
    EmbeddedOjectHandler::setWholeValue(isWholeValue(text));
    QTextDocument *scratch = table->scratch;
    scratch->setTextWidth(-1);
    richTextToDocument(scratch, text, false);
    // Laid out in a box wider than the text, as the editor lays it out, a
    // right-to-left line stands at the box's right edge where it was typed;
    // a narrower box keeps the text's own lines, unwrapped.
    if (std::isfinite(rect->width) && rect->width > scratch->idealWidth()) scratch->setTextWidth(rect->width);
    QPainter *painter = table->painter;
    painter->save();
    painter->translate(rect->x, rect->y);
    int rgba[4];
    int w = 0, h = 0;
    if (read_color_run(find_rich_text_run(text, runKey(RUN_KEY_BOX_COLOR)), rgba) &&
        toInt(rect->width * scaleX, &w) && toInt(rect->height * scaleY, &h))
        painter->fillRect(QRect(0, 0, w, h), QBrush(QColor(rgba[0], rgba[1], rgba[2], rgba[3])));
    painter->scale(scaleX, scaleY);
    // Under a clip (a part of a long text) only the lines inside it are drawn.
    scratch->drawContents(painter, painter->hasClipping() ? painter->clipBoundingRect() : QRectF());
    painter->restore();
    EmbeddedOjectHandler::setWholeValue(false);
}

void measureRichText(TextEditorCallbacks *callbacks, const RichText *text, int, int, double width, double scale,
                     double size[2]) {
    if (!size) return;
    size[0] = size[1] = 0;
    TextEditorTable *table = tableOf(callbacks);
    if (!table || !table->scratch || !get_rich_text_string(text)) return;
    QTextDocument *scratch = table->scratch;
    scratch->setTextWidth(width >= 0.1 && std::isfinite(width) ? width : UNBOUNDED_WIDTH);
    richTextToDocument(scratch, text, false);
    scratch->setTextWidth(std::ceil(scratch->idealWidth()));
    const QSizeF laidOut = scratch->size();
    const double height = laidOut.height() > UNBOUNDED_WIDTH ? UNBOUNDED_WIDTH : laidOut.height();
    size[0] = laidOut.width() * scale;
    size[1] = height * scale;
}

int hitTestRichText(TextEditorCallbacks *callbacks, const TextEditorRect *rect, const RichText *text,
                    const Point2D *point) {
    TextEditorTable *table = tableOf(callbacks);
    if (!get_rich_text_string(text)) return 0;
    if (!table || !table->scratch || !rect || !point) return -1;
    QTextDocument *scratch = table->scratch;
    scratch->setTextWidth(rect->width);
    richTextToDocument(scratch, text, false);
    const int index = scratch->documentLayout()->hitTest(QPointF(point->x, point->y), Qt::ExactHit);
    // Document positions are not the text's characters: a character beyond
    // U+FFFF takes two, a CR LF pair one, and a forced break may add one.
    return index < 0 ? -1 : documentPositionToCharacter(text, index);
}

// ---------------------------------------------------------------------------
// Editing.

void beginTextEdit(TextEditorCallbacks *callbacks, RichText *text, const TextEditorRect *rect,
                   TextEditNotifier *notifier) {
    TextEditorTable *table = tableOf(callbacks);
    if (!table || !table->editor || !table->editorDocument || !text || !rect) return;
    FigureTextEdit *editor = table->editor;
    QTextDocument *document = table->editorDocument;
    // The click that made a new text has its step open already: the text
    // and what is typed into it are undone together.
    if (!editor->noUndo && !has_open_undo_point(coreOf(table))) open_text_edit_undo_point(coreOf(table), 0);

    const RichTextContext *context = text->context;
    const bool zone = context && context->text_zone;
    const bool number = context && context->displays_number;
    const bool expression = context && context->displays_expression;
    const bool anyKind = context && (context->displays_number || context->displays_expression ||
                                     context->labels_object || context->last_parent_number);
    double width = 0, height = UNBOUNDED_HEIGHT;
    if (zone) {
        width = context->box_width;
        height = context->box_height;
    } else if (get_rich_text_string(text) && context && !anyKind) {
        richTextToDocument(document, text, false);
        document->setTextWidth(-1);
        width = naturalWidthOfLines(document);
    }
    editor->setBoxSize(width, height);

    richTextToDocument(document, text, true);
    // The edit starts with no history: undo never goes back past its text.
    document->clearUndoRedoStacks();
    editor->setScale(table->view ? table->view->zoom() : 1.0);

    QColor base(255, 255, 255, 255);
    if (context && context->filled) {
        const double *c = context->fill_color;
        base = QColor(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), int(c[3] * 255));
    }
    // A text without any colour run is drawn on the page in its pen colour:
    // the editor shows it so, not in black.
    QColor pen;
    if (context && !hasRun(text, RUN_KEY_FORE_COLOR)) {
        const double *c = context->pen_color;
        pen = QColor::fromRgbF(c[0], c[1], c[2], c[3]);
    }
    // The page draws in the pen colour only other than opaque black; the
    // store gives it to what the edit leaves uncoloured (its bytes as the
    // page takes them).
    QColor drawnPen;
    if (pen.isValid() && !(context->pen_color[0] == 0 && context->pen_color[1] == 0 &&
                           context->pen_color[2] == 0 && context->pen_color[3] == 1)) {
        int rgba[4] = {0, 0, 0, 255};
        for (int i = 0; i < 4; ++i) toInt(context->pen_color[i] * 255, &rgba[i]);
        drawnPen = QColor(qBound(0, rgba[0], 255), qBound(0, rgba[1], 255), qBound(0, rgba[2], 255),
                          qBound(0, rgba[3], 255));
    }
    editor->setEditorColors(document, base, pen);
    if (!get_rich_text_string(text)) document->setModified(false);

    const QFont font = document->defaultFont();
    const QString family = font.family();
    const double pointSize = font.pointSizeF();

    const bool bold = hasRun(text, RUN_KEY_BOLD), italic = hasRun(text, RUN_KEY_ITALIC),
               underline = hasRun(text, RUN_KEY_UNDERLINE);
    QString tags;
    if (bold) tags += QLatin1String("<B>");
    if (italic) tags += QLatin1String("<I>");
    if (underline) tags += QLatin1String("<U></U>");
    if (italic) tags += QLatin1String("</I>");
    if (bold) tags += QLatin1String("</B>");
    // A text without characters types in its font and emphasis. One with
    // characters types in the format of the character before the caret (its
    // last): the font of its first run and every emphasis found anywhere in
    // it made a word added after a plain ending bold, italic, underlined and
    // in another size.
    const char *characters = get_rich_text_string(text);
    if (!characters || !characters[0]) {
        editor->setCurrentFont(font);
        if (bold) editor->setFontWeight(BOLD_WEIGHT);
        if (italic) editor->setFontItalic(true);
        if (underline) editor->setFontUnderline(true);
    }

    table->editorX = int(std::floor(rect->x + 0.5));
    table->editorY = int(std::floor(rect->y + 0.5));
    double px = table->editorX, py = table->editorY;
    if (table->view) table->view->pageToWidget(table->editorX, table->editorY, &px, &py);
    int wx = 0, wy = 0;
    toInt(px, &wx);
    toInt(py, &wy);
    editor->move(wx, wy);

    editor->setFocus(Qt::OtherFocusReason);
    editor->updateSize();

    editor->editing = true;
    editor->notifier = notifier;
    editor->spaceKeyState = -1;
    editor->textZone = false;
    std::memset(editor->zoneBox, 0, sizeof editor->zoneBox);
    editor->zoneFamily.clear();
    editor->zoneTags.clear();
    editor->zoneSize = 0;
    editor->penColor = drawnPen;
    if (zone) {
        editor->textZone = true;
        editor->zoneBox[0] = context->box_x;
        editor->zoneBox[1] = context->box_y;
        editor->zoneBox[2] = context->box_width;
        editor->zoneBox[3] = context->box_height;
        editor->zoneFamily = family;
        editor->zoneTags = tags;
        int size = 0;
        toInt(pointSize, &size);
        editor->zoneSize = size;
    }

    editor->validation = zone || anyKind;
    if (zone || number) editor->selectAll();

    if (!editor->noUndo) {
        editor->show();
        editor->raise();
        editor->setFocus(Qt::OtherFocusReason);
        if (zone || number || expression) {
            table->toolBar->hide();
        } else {
            placeTextEditorToolBar(table);
            table->toolBar->show();
            table->toolBar->raise();
        }
    }
}

void insertRichText(TextEditorCallbacks *callbacks, const RichText *text) {
    TextEditorTable *table = tableOf(callbacks);
    if (!table || !table->editor || !text) return;
    QTextDocument inserted;
    if (table->handler)
        inserted.documentLayout()->registerHandler(EMBEDDED_VALUE_OBJECT_TYPE, table->handler);
    richTextToDocument(&inserted, text, false);
    QTextCursor all(&inserted);
    all.select(QTextCursor::Document);
    const QTextDocumentFragment fragment = all.selection();

    QTextCursor cursor = table->editor->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(EMBEDDED_VALUE_PROPERTY);
    const int from = cursor.position();
    cursor.insertFragment(fragment);
    const int to = cursor.position();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
    table->editor->setFocus(Qt::OtherFocusReason);
}

void closeTextEditor(TextEditorCallbacks *callbacks) {
    TextEditorTable *table = tableOf(callbacks);
    if (!table || !table->editor) return;
    FigureTextEdit *editor = table->editor;
    TextEditNotifier *notifier = editor->notifier;
    if (editor->hasFocus()) editor->clearFocus();
    editor->hide();

    editor->editing = false;
    editor->notifier = nullptr;
    editor->spaceKeyState = -1;
    editor->validation = false;
    editor->textZone = false;
    std::memset(editor->zoneBox, 0, sizeof editor->zoneBox);
    editor->zoneFamily.clear();
    editor->zoneTags.clear();
    editor->zoneSize = 0;
    editor->penColor = QColor();
    if (table->toolBar) table->toolBar->hide();

    if (!editor->noUndo) {
        commit_undo_point(coreOf(table));
        if (table->view) table->view->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (notifier && notifier->finished) notifier->finished(notifier->owner);
}

void storeRichText(TextEditorCallbacks *callbacks, RichText *text) {
    TextEditorTable *table = tableOf(callbacks);
    if (!table || !table->editorDocument || !text) return;
    documentToRichText(table->editorDocument, text);
    FigureTextEdit *editor = table->editor;
    if (editor && editor->penColor.isValid()) keepPenColourBesideColours(text, editor->penColor);
    if (!editor || !editor->textZone || get_rich_text_string(text)) return;
    // An emptied zone keeps its font, size and emphasis.
    clear_rich_text(text);
    const QByteArray face = editor->zoneFamily.toUtf8();
    const QByteArray tags = editor->zoneTags.toUtf8();
    char *markup = wrap_in_font_markup(face.constData(), editor->zoneSize, tags.constData());
    if (markup) parse_rich_text_markup(text, markup);
    release_block(markup);
}

int resizeTextEditor(TextEditorCallbacks *callbacks, const RichText *text, double width, double height,
                     double out[2]) {
    if (!out) return 0;
    TextEditorTable *table = tableOf(callbacks);
    if (!table || !table->editor) return 0;
    FigureTextEdit *editor = table->editor;
    const double w = width > MINIMUM_BOX_WIDTH ? width : MINIMUM_BOX_WIDTH;
    if (editor->editing) {
        if (editor->boxWidth() == 0) editor->setBoxSize(w, editor->boxHeight());
        editor->resizeBox(w, height);
        out[0] = w;
        out[1] = editor->textHeight();
        editor->setFocus(Qt::OtherFocusReason);
        mark_document_redraw(coreOf(table));
        return 1;
    }
    // No edit open: a silent one measures the text, with no undo step, no
    // editor shown and no notifier called.
    TextEditNotifier *savedNotifier = editor->notifier;
    const bool savedNoUndo = editor->noUndo;
    editor->noUndo = true;
    editor->notifier = nullptr;
    const TextEditorRect box = {0, 0, w, height};
    beginTextEdit(callbacks, const_cast<RichText *>(text), &box, nullptr);
    editor->resizeBox(w, height);
    out[0] = editor->textWidth();
    out[1] = editor->textHeight();
    closeTextEditor(callbacks);
    editor->notifier = savedNotifier;
    editor->noUndo = savedNoUndo;
    return 1;
}

// ---------------------------------------------------------------------------
// The table.

void placeTextEditor(TextEditorTable *table) {
    if (!table || !table->editor || !table->view) return;
    double px = 0, py = 0;
    table->view->pageToWidget(table->editorX, table->editorY, &px, &py);
    int x = 0, y = 0;
    toInt(std::floor(px + 0.5), &x);
    toInt(std::floor(py + 0.5), &y);
    table->editor->move(x, y);
    placeTextEditorToolBar(table);
}

void placeTextEditorToolBar(TextEditorTable *table) {
    if (!table || !table->editor || !table->toolBar) return;
    const FigureTextEdit *editor = table->editor;
    const QSize bar = table->toolBar->sizeHint();
    int x = editor->x(), y = editor->y() - bar.height();
    // A text at the top of the view would leave the tool bar out of sight.
    if (y < 0) y = editor->y() + editor->height();
    if (table->view && x + bar.width() > table->view->width()) x = std::max(0, table->view->width() - bar.width());
    table->toolBar->move(x, y);
}

TextEditorTable *buildTextEditor(ViewDocument *document, GraphicView *view) {
    TextEditorTable *table = static_cast<TextEditorTable *>(core_calloc(sizeof(TextEditorTable)));
    if (!table) return nullptr;
    table->document = document;
    table->view = view;
    table->callbacks.draw = &paintRichText;
    table->callbacks.measure = &measureRichText;
    table->callbacks.hit_test = &hitTestRichText;
    table->callbacks.begin_edit = &beginTextEdit;
    table->callbacks.insert = &insertRichText;
    table->callbacks.end_edit = &closeTextEditor;
    table->callbacks.store = &storeRichText;
    table->callbacks.fit_box = &resizeTextEditor;

    table->editor = new FigureTextEdit(document, view, table);
    table->editor->hide();
    table->editorDocument = new QTextDocument(view);
    table->editorDocument->setUndoRedoEnabled(true);
    table->scratch = new QTextDocument(view);
    table->scratch->setUndoRedoEnabled(false);
    table->editor->setEditorColors(table->editorDocument, Qt::white);
    table->handler = new EmbeddedOjectHandler;
    table->editorDocument->documentLayout()->registerHandler(EMBEDDED_VALUE_OBJECT_TYPE, table->handler);
    table->scratch->documentLayout()->registerHandler(EMBEDDED_VALUE_OBJECT_TYPE, table->handler);

    QToolBar *bar = new QToolBar(view);
    table->toolBar = bar;
    bar->hide();
    bar->setAutoFillBackground(true);
    bar->setIconSize(QSize(16, 16));
    auto add = [bar](QWidget *widget) {
        widget->setCursor(Qt::ArrowCursor);
        bar->addWidget(widget);
    };
    // The tool bar keeps the keyboard with the text being typed. A click on
    // a widget of the bar that takes no keyboard passed it on to the page
    // view behind the bar, and the lists took it themselves: a list or a
    // colour menu closed without a choice left the typing going to the page,
    // or a letter picking a font or a size, lost from the text.
    bar->setFocusProxy(table->editor);
    auto addList = [&add](QComboBox *list) {
        list->setFocusPolicy(Qt::NoFocus);
        add(list);
    };
    table->fontComboBox = new QComboBox(bar);
    table->fontComboBox->addItems(fontFamilyList());
    addList(table->fontComboBox);
    table->sizeComboBox = new QComboBox(bar);
    table->sizeComboBox->addItems(fontSizeList());
    addList(table->sizeComboBox);
    bar->addSeparator();
    struct Emphasis {
        QToolButton **button;
        const char *icon;
    } emphases[] = {{&table->boldButton, ":/resources/bitmaps/edit_menu/bold.png"},
                    {&table->italicButton, ":/resources/bitmaps/edit_menu/italic.png"},
                    {&table->underlineButton, ":/resources/bitmaps/edit_menu/underlined.png"}};
    for (const Emphasis &emphasis : emphases) {
        auto *button = new QToolButton(bar);
        button->setCheckable(true);
        button->setIcon(QIcon(QLatin1String(emphasis.icon)));
        *emphasis.button = button;
        add(button);
    }
    bar->addSeparator();
    table->penLabel = new QLabel(bar);
    table->penLabel->setPixmap(labelPicture(":/resources/bitmaps/attributes/pen_color.png"));
    add(table->penLabel);
    table->textColorButton = colorButton(table, bar, QColor(0, 0, 0, 255), &table->textColorMenu,
                                         &table->textColorPicker, &table->styles[0], &table->styles[1]);
    add(table->textColorButton);
    bar->addSeparator();
    table->fillLabel = new QLabel(bar);
    table->fillLabel->setPixmap(labelPicture(":/resources/bitmaps/attributes/fill_color.png"));
    add(table->fillLabel);
    table->filledCheckBox = new QCheckBox(bar);
    table->filledCheckBox->setFixedWidth(16);
    add(table->filledCheckBox);
    table->backgroundColorButton =
        colorButton(table, bar, QColor(255, 255, 255, 0), &table->backgroundColorMenu,
                    &table->backgroundColorPicker, &table->styles[2], &table->styles[3]);
    add(table->backgroundColorButton);
    table->editor->connectToolBar();
    return table;
}

void freeTextEditor(TextEditorTable *table) {
    if (!table) return;
    // The editor and the tool bar go first: their widgets use the styles,
    // menus and documents deleted after them.
    delete table->editor;
    delete table->toolBar;
    delete table->textColorMenu;
    delete table->backgroundColorMenu;
    for (AttributesViewStyle *style : table->styles) delete style;
    delete table->editorDocument;
    delete table->scratch;
    delete table->handler;
    std::memset(static_cast<void *>(table), 0, sizeof *table);
    core_free(table);
}
