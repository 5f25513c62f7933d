// The in-place text editor widget and its hidden inner editor (see
// figure_text_edit.h).
#include "view/figure_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "core/document/document_input.h"
#include "core/model/text_editing.h"
#include "ui_base/palette.h"
#include "view/page_view_host.h"
#include "view/rich_text_document.h"
#include "view/text_editor_table.h"
#include "view/view_document.h"

namespace {

// The largest width or height a Qt widget takes; every size computed below is clamped to it before
// it reaches a widget.
const int LARGEST_WIDGET_SIZE = 16777215;   // QWIDGETSIZE_MAX
// Qt 5 font weights: Bold is 75 and Normal is 50. The tool bar's bold button shows checked only
// for exactly 75, so a weight such as 63 shows it unchecked.
const int BOLD_WEIGHT = 75;
const int NORMAL_WEIGHT = 50;
// Colour of the one-pixel frame that paintEvent draws around a text whose box has unbounded
// height.
const QColor OUTLINE_COLOR(116, 181, 235);
// The core's cursor code of the text caret.
const int TEXT_CURSOR_CODE = 11;

// Halves away from zero, for negative values alike.
int roundHalfAway(double value) { return int(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5)); }

// Rounds halves upward, unlike roundHalfAway: -2.5 gives -2 here but -3 there. It is used for
// sizes, which are clamped to zero or more afterwards.
int rounded(double value) { return int(std::floor(value + 0.5)); }

}  // namespace

// ---------------------------------------------------------------------------
// ScaledTextEdit

ScaledTextEdit::ScaledTextEdit(QWidget *parent) : QTextEdit(parent) {}

// The copied cursor applies the format to the selected characters. mergeCurrentCharFormat also
// sets the format that the next typed characters take, so a format chosen with no selection still
// takes effect.
void ScaledTextEdit::mergeFormatOnSelection(const QTextCharFormat &format) {
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

// A zero, negative or non-finite scale counts as 1, so the division never yields infinity. With
// scale 2, a press at (7, -3) arrives at (4, -2), since 3.5 rounds to 4 and -1.5 rounds to -2.
QMouseEvent *ScaledTextEdit::scaledMouseEvent(const QMouseEvent *event) const {
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    const QPoint at(roundHalfAway(event->x() / s), roundHalfAway(event->y() / s));
    // The caller owns the returned event. The global position is kept unscaled, because only
    // widget-local positions depend on the zoom.
    return new QMouseEvent(event->type(), at, event->globalPos(), event->button(), event->buttons(),
                           event->modifiers());
}

// Each handler wraps the scaled copy in a unique_ptr, so the copy is deleted once the base handler
// returns.
void ScaledTextEdit::mousePressEvent(QMouseEvent *event) {
    std::unique_ptr<QMouseEvent> scaled(scaledMouseEvent(event));
    QTextEdit::mousePressEvent(scaled.get());
}

void ScaledTextEdit::mouseReleaseEvent(QMouseEvent *event) {
    std::unique_ptr<QMouseEvent> scaled(scaledMouseEvent(event));
    QTextEdit::mouseReleaseEvent(scaled.get());
}

void ScaledTextEdit::mouseMoveEvent(QMouseEvent *event) {
    std::unique_ptr<QMouseEvent> scaled(scaledMouseEvent(event));
    QTextEdit::mouseMoveEvent(scaled.get());
}

void ScaledTextEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    std::unique_ptr<QMouseEvent> scaled(scaledMouseEvent(event));
    QTextEdit::mouseDoubleClickEvent(scaled.get());
}

// Only the presence of plain text is checked; HTML or images without text are refused.
bool ScaledTextEdit::canInsertFromMimeData(const QMimeData *source) const { return source && source->hasText(); }

void ScaledTextEdit::insertFromMimeData(const QMimeData *source) {
    // Nothing is inserted for null data or data without text, which also covers direct calls
    // through insertData.
    if (!source || !source->hasText()) return;
    // An object character without its value would stand for nothing, unseen.
    // Control characters other than tabs and line ends, the non-characters
    // and halves of pairs that another program may hand over show as boxes
    // that no saved document holds: they are left out too.
    const QString given = source->text();
    // The filtered text is never longer than the given one, so one reservation is enough.
    QString text;
    text.reserve(given.size());
    for (int i = 0; i < given.size(); ++i) {
        const QChar c = given.at(i);
        // A valid surrogate pair is kept whole, and the index skips past its low half. A lone half
        // falls through to the isSurrogate test and is dropped, so "a" followed by an unpaired
        // high surrogate gives "a".
        if (c.isHighSurrogate() && i + 1 < given.size() && given.at(i + 1).isLowSurrogate()) {
            text += c;
            text += given.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        // Of the characters below 0x20, only tab, line feed and carriage return are kept.
        const bool control = u < 0x20 && u != '\t' && u != '\n' && u != '\r';
        if (control || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || c == QChar::ObjectReplacementCharacter)
            continue;
        text += c;
    }
    // insertText replaces any selection and gives the new characters the format at the cursor, so
    // pasted text brings no formatting of its own.
    textCursor().insertText(text);
    ensureCursorVisible();
}

// Without a selection, the base behaviour is used unchanged.
QMimeData *ScaledTextEdit::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) return QTextEdit::createMimeDataFromSelection();
    // selectedText gives each paragraph break as U+2029, which the loop turns into a line feed.
    const QString selected = selection.selectedText();
    const int start = selection.selectionStart();
    QString text;
    QTextCursor at(document());
    for (int i = 0; i < selected.size(); ++i) {
        const QChar c = selected.at(i);
        // A line separator (Shift+Return) ends a line as a paragraph does;
        // other programs read only the line feed so.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            text += QLatin1Char('\n');
        } else if (c == QChar::ObjectReplacementCharacter) {
            // A cursor's charFormat is the format of the character before its position, so the
            // position one past the object reads the object's own format. An object at index 3 of
            // a selection starting at 10 is read at position 14.
            at.setPosition(start + i + 1);
            text += embeddedValueText(at.charFormat());
        } else {
            text += c;
        }
    }
    // Only plain text is set and no HTML, so other programs receive no formatting.
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

// ---------------------------------------------------------------------------
// FigureTextEdit

FigureTextEdit::FigureTextEdit(ViewDocument *document, QWidget *parent, TextEditorTable *table)
    : QWidget(parent), table(table), owner(document) {
    // The outer widget takes the keyboard focus, so it must accept input-method events before it
    // can forward them to the inner editor.
    setAttribute(Qt::WA_InputMethodEnabled);

    inner = new ScaledTextEdit(this);
    inner->setAttribute(Qt::WA_InputMethodEnabled);
    // The inner editor stays hidden and only lays out the text. Its very large initial size keeps
    // the layout unconstrained until setBoxSize sets a box.
    inner->hide();
    inner->resize(LARGEST_WIDGET_SIZE, LARGEST_WIDGET_SIZE);
    inner->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner->setFrameStyle(QFrame::NoFrame);
    inner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The inner editor's own caret is made invisible; paintEvent draws a blinking caret of this
    // widget instead.
    inner->setCursorWidth(0);
    inner->setLineWrapMode(QTextEdit::NoWrap);

    setFocusPolicy(Qt::StrongFocus);
    caretVisible = true;
    // timerEvent toggles caretVisible on each tick of this timer, and restartCaret replaces the
    // timer.
    caretTimer = startTimer(CARET_MS);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(inner, &QTextEdit::textChanged, this, &FigureTextEdit::onTextChanged);
    // Without a document, validation emits the signal and nothing here is connected to it.
    if (document) connect(this, &FigureTextEdit::validated, document, &ViewDocument::resetTool);
    connect(inner, &QTextEdit::currentCharFormatChanged, this, &FigureTextEdit::onCurrentCharFormatChanged);
    connect(inner, &QTextEdit::selectionChanged, this, &FigureTextEdit::onSelectionChanged);
    connect(inner, &QTextEdit::cursorPositionChanged, this, &FigureTextEdit::onCursorPositionChanged);

    // The host's cursor shape and input filter are used when a host exists; otherwise the widget
    // falls back to the standard I-beam.
    if (PageViewHost *host = PageViewHost::instance()) {
        setCursor(host->cursor(TEXT_CURSOR_CODE));
        installEventFilter(host->inputFilter());
    } else {
        setCursor(Qt::IBeamCursor);
    }
}

FigureTextEdit::~FigureTextEdit() {
    if (caretTimer) killTimer(caretTimer);
    // The document shown belongs to the table: the inner editor must not
    // take it along.
    table = nullptr;
    // The inner editor is deleted here, before QWidget's destructor would delete it as a child, so
    // its destruction happens while this object is still whole.
    delete inner;
    inner = nullptr;
}

// Without a table, nothing is connected. Qt calls a connected slot once per connection, so calling
// this twice runs each format slot twice.
void FigureTextEdit::connectToolBar() {
    if (!table) return;
    connect(table->fontComboBox, &QComboBox::textActivated, this,
            &FigureTextEdit::onSelectedTextFontChanged);
    connect(table->sizeComboBox, &QComboBox::textActivated, this,
            &FigureTextEdit::onSelectedTextSizeChanged);
    connect(table->boldButton, &QToolButton::toggled, this, &FigureTextEdit::onToggleBold);
    connect(table->italicButton, &QToolButton::toggled, this, &FigureTextEdit::onToggleItalic);
    connect(table->underlineButton, &QToolButton::toggled, this, &FigureTextEdit::onToggleUnderlined);
    connect(table->textColorPicker, &Palette::colorChanged, this, &FigureTextEdit::onColorChanged);
    connect(table->filledCheckBox, &QCheckBox::stateChanged, this, &FigureTextEdit::onFilledStateChanged);
    connect(table->backgroundColorPicker, &Palette::colorChanged, this, &FigureTextEdit::onBackgroundColorChanged);
}

QTextDocument *FigureTextEdit::document() const { return inner->document(); }

QTextCursor FigureTextEdit::textCursor() const { return inner->textCursor(); }

// inner->canPaste goes through canInsertFromMimeData, so the clipboard must hold plain text and
// the inner editor must be editable.
bool FigureTextEdit::canPaste() const {
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return !inner->isReadOnly() && data && inner->canPaste();
}

// ---------------------------------------------------------------------------
// Sizes.

void FigureTextEdit::setScale(double zoom) {
    // A zoom that is no number keeps the last scale: the sizes divide by it.
    const double s = textEditorScale() * zoom;
    // For example, a zoom of 1.5 gives a scale of 1.5, while a zoom of 0 or NaN leaves the
    // previous scale.
    if (std::isfinite(s) && s > 0) inner->scale = s;
}

// A width of 0 means the box follows the text: the widgets size freely and lines never wrap.
// updateSize then takes the width from the longest line.
void FigureTextEdit::setBoxSize(double width, double height) {
    boxW = width;
    boxH = height;
    if (width == 0) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        inner->setMinimumSize(0, 0);
        inner->setMaximumSize(LARGEST_WIDGET_SIZE, LARGEST_WIDGET_SIZE);
        // UNBOUNDED_HEIGHT is 16384, so the inner editor gets 16384 × 16384 and the text is laid
        // out without limits.
        inner->resize(int(UNBOUNDED_HEIGHT), int(UNBOUNDED_HEIGHT));
        inner->setLineWrapMode(QTextEdit::NoWrap);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        inner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Sizes beyond a widget's are held there: a damaged box is no size.
        const double held = std::isfinite(width) ? std::min(std::max(width, 0.0), double(LARGEST_WIDGET_SIZE)) : 0;
        const int d = rounded(held);
        inner->setMinimumSize(d, 0);
        inner->setMaximumSize(d, LARGEST_WIDGET_SIZE);
        // A height of 0 or a non-finite height gives an unbounded box; any other height is clamped
        // to the range 0 to 16384.
        const double h = height == 0 || !std::isfinite(height) ? UNBOUNDED_HEIGHT
                                                                 : std::min(std::max(height, 0.0), UNBOUNDED_HEIGHT);
        inner->resize(d, int(h));
        // A box of given width wraps lines at the inner editor's width.
        inner->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    // The outer widget is resized at once for the new box.
    updateSize();
}

// Dimensions that follow the text stay that way. With boxW 0 and boxH 16384, resizeBox(120, 40)
// calls setBoxSize(0, 16384) and ignores both arguments.
void FigureTextEdit::resizeBox(double width, double height) {
    const double h = boxH == 0 || boxH == UNBOUNDED_HEIGHT ? UNBOUNDED_HEIGHT : height;
    const double w = boxW == 0 || boxW == UNBOUNDED_HEIGHT ? 0 : width;
    setBoxSize(w, h);
}

// The widget's pixel size is the document's unscaled size times the scale. The inner editor is
// kept large enough to hold text that follows its length, and the notifier learns the size back in
// unscaled units.
void FigureTextEdit::updateSize() {
    const double s = inner->scale;
    QTextDocument *doc = inner->document();
    int w = 0, h = 0;
    if (boxW != 0) {
        // Fixed width: the document wraps at the box width. With scale 1.5 and a 100 × 40 box the
        // widget becomes 150 × 60; with unbounded height, its height is the laid-out text height ×
        // 1.5.
        doc->setTextWidth(boxW);
        w = rounded(s * boxW);
        h = boxH == UNBOUNDED_HEIGHT ? rounded(doc->size().height() * s) : rounded(s * boxH);
    } else {
        // A text width of -1 lays the text out unwrapped, so idealWidth is the widest line, which
        // then becomes the text width. An ideal width of 80.4 at scale 2 gives a widget 161 wide.
        doc->setTextWidth(-1);
        const double iw = doc->idealWidth();
        doc->setTextWidth(iw);
        w = rounded(iw * s);
        h = rounded(doc->size().height() * s);
    }
    w = std::min(std::max(w, 0), LARGEST_WIDGET_SIZE);
    h = std::min(std::max(h, 0), LARGEST_WIDGET_SIZE);
    // A text that follows its length holds all of it: an inner editor
    // smaller than its document scrolls to the caret, and the text was drawn
    // shifted by the scroll, its start cut off (a long line pasted into a
    // new text). A box of fixed height keeps its scrolling.
    const QSizeF whole = doc->size();
    QSize held = inner->size();
    // One spare unit is kept around the text, so a document 300.2 wide needs an inner editor at
    // least 302 wide.
    if (boxW == 0 && whole.width() + 1 > held.width())
        held.setWidth(int(std::min(std::ceil(whole.width()) + 1, double(LARGEST_WIDGET_SIZE))));
    if (boxH == UNBOUNDED_HEIGHT && whole.height() + 1 > held.height())
        held.setHeight(int(std::min(std::ceil(whole.height()) + 1, double(LARGEST_WIDGET_SIZE))));
    if (held != inner->size()) {
        // A hidden widget is told of its new size only when shown, and the
        // inner editor never is: its view of the text follows at once.
        const QSize old = inner->size();
        inner->resize(held);
        // The resize event is sent by hand so that the inner editor's viewport and scroll ranges
        // follow the new size now.
        QResizeEvent resized(held, old);
        QCoreApplication::sendEvent(inner, &resized);
    }
    // Dimensions that follow the text never scroll, so their scroll bars return to the start.
    if (boxW == 0) inner->horizontalScrollBar()->setValue(0);
    if (boxH == UNBOUNDED_HEIGHT) inner->verticalScrollBar()->setValue(0);
    resize(w, h);
    // A tool bar below the editor moves down as the text grows.
    if (editing && table && table->toolBar && table->toolBar->isVisible()) placeTextEditorToolBar(table);
    if (notifier && notifier->resized) {
        // The size is reported unscaled. A 161-pixel width at scale 2 reports round(80.5), which
        // is 81.
        const int uw = rounded(textEditorScale() * w / s);
        const int uh = rounded(textEditorScale() * h / s);
        notifier->resized(notifier->owner, uw, uh);
    }
}

double FigureTextEdit::textWidth() const { return inner->document()->idealWidth(); }

double FigureTextEdit::textHeight() const { return inner->document()->size().height(); }

void FigureTextEdit::setEditorColors(QTextDocument *document, const QColor &base, const QColor &text) {
    // The document is replaced only when it differs, so reapplying colours keeps the current
    // cursor and undo history.
    if (document && inner->document() != document) inner->setDocument(document);
    inner->setCursorWidth(0);
    QPalette palette = inner->palette();
    const QPalette application = QApplication::palette();
    // Every colour group gets the same colours, so an inactive or disabled editor looks like an
    // active one. The selection colours come from the application.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto g = QPalette::ColorGroup(group);
        palette.setColor(g, QPalette::Highlight, application.color(QPalette::Highlight));
        palette.setColor(g, QPalette::HighlightedText, application.color(QPalette::HighlightedText));
        palette.setColor(g, QPalette::Base, base);
        palette.setColor(g, QPalette::Text, text.isValid() ? text : application.color(g, QPalette::Text));
    }
    inner->setPalette(palette);
}

// ---------------------------------------------------------------------------
// Input.

bool FigureTextEdit::event(QEvent *event) {
    // A tab is typed into the text, not used to move the focus. Nor does
    // Shift+Tab move it: the text has no use for it, and passed on to the
    // page view it took the keyboard there, the edit left open and what was
    // typed next lost.
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // A tab goes through keyPressEvent to the inner editor, which inserts it as a character.
        keyPressEvent(static_cast<QKeyEvent *>(event));
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void FigureTextEdit::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // In validation mode, Return or Enter ends the edit through the validated signal and inserts
    // no line break.
    if (validation && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Q_EMIT validated();
        event->accept();
        return;
    }
    // Undo on an empty text with nothing to take back ends the edit, as the
    // Edit menu's Undo does; a text the user emptied comes back first.
    if (event->matches(QKeySequence::Undo) && editing && !noUndo && inner->document()->isEmpty() &&
        !inner->document()->isUndoAvailable() && owner) {
        event->accept();
        // The edit is committed to the core, and the view then processes the changes this causes.
        // The key goes no further.
        commit_document_text_edit(owner->coreDocument());
        owner->processChanges();
        return;
    }
    // Ctrl+Y redoes on every desktop, as the Edit menu says; the inner editor
    // knows only the platform's Redo keys, and the keys of a text being
    // typed never reach the menu.
    if (key == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
        !event->matches(QKeySequence::Redo)) {
        event->accept();
        inner->redo();
        return;
    }
    // spaceKeyState is -1 before any key, 1 after a space and 0 after any other key. Typing "a"
    // then a space sets the document modified; a following "b" clears it again.
    if (spaceKeyState != -1) {
        const bool space = key == Qt::Key_Space;
        if (space && spaceKeyState == 0) inner->document()->setModified(true);
        else if (!space && spaceKeyState == 1) inner->document()->setModified(false);
    }
    spaceKeyState = key == Qt::Key_Space ? 1 : 0;
    // Every other key, including a space, reaches the inner editor.
    inner->takeKeyPress(event);
}

void FigureTextEdit::keyReleaseEvent(QKeyEvent *event) { inner->takeKeyRelease(event); }

void FigureTextEdit::inputMethodEvent(QInputMethodEvent *event) { inner->takeInputMethod(event); }

QVariant FigureTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const { return inner->inputMethodQuery(query); }

// The mouse handlers pass window-pixel positions on; ScaledTextEdit's overrides divide them by the
// scale.
void FigureTextEdit::mousePressEvent(QMouseEvent *event) { inner->takeMousePress(event); }

void FigureTextEdit::mouseReleaseEvent(QMouseEvent *event) { inner->takeMouseRelease(event); }

void FigureTextEdit::mouseMoveEvent(QMouseEvent *event) { inner->takeMouseMove(event); }

void FigureTextEdit::mouseDoubleClickEvent(QMouseEvent *event) { inner->takeMouseDoubleClick(event); }

// ---------------------------------------------------------------------------
// Painting and the caret.

void FigureTextEdit::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const double s = inner->scale;
    QTextDocument *doc = inner->document();
    // The clip covers the widget in unscaled units, rounded up. A widget 161 wide at scale 2 clips
    // at 81.
    const double unscaledW = std::ceil(width() / s), unscaledH = std::ceil(height() / s);
    // The inner editor is never shown: its background and document are
    // drawn here as it would draw them, scaled, clipped to the box.
    painter.save();
    painter.scale(s, s);
    const QRectF clip(0, 0, unscaledW, unscaledH);
    painter.setClipRect(clip);
    painter.fillRect(clip, inner->palette().brush(QPalette::Base));
    // Drawing is shifted back by the inner editor's scroll, and the clip is shifted forward into
    // document coordinates, so only the visible part of a scrolled box is laid out.
    painter.translate(-inner->horizontalScrollBar()->value(), -inner->verticalScrollBar()->value());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = inner->palette();
    context.clip = clip.translated(inner->horizontalScrollBar()->value(), inner->verticalScrollBar()->value());
    const QTextCursor cursor = inner->textCursor();
    // A selection is drawn in the palette's highlight colours, as the inner editor would draw it.
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(context.palette.brush(QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    doc->documentLayout()->draw(&painter, context);
    painter.restore();

    // Only a box of unbounded height gets the frame. It ends two pixels short of the width and
    // height, so the one-pixel pen stays inside the widget.
    if (boxH == UNBOUNDED_HEIGHT) {
        painter.setPen(QPen(OUTLINE_COLOR, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    }
    if (caretVisible) {
        painter.save();
        painter.scale(s, s);
        // cursorRect is in unscaled units and is mapped by the scaled painter, so the 2-unit caret
        // is 2 × scale pixels wide. It is always black.
        QRect caret = inner->cursorRect();
        caret.setWidth(2);
        painter.fillRect(caret, QColor(0, 0, 0, 255));
        painter.restore();
    }
}

// Timers other than the caret's go to the base class.
void FigureTextEdit::timerEvent(QTimerEvent *event) {
    if (event->timerId() != caretTimer) {
        QWidget::timerEvent(event);
        return;
    }
    caretVisible = !caretVisible;
    update();
}

// The caret shows at once after every move or selection change, and the blink starts its 500 ms
// interval anew.
void FigureTextEdit::restartCaret() {
    caretVisible = true;
    if (caretTimer) killTimer(caretTimer);
    caretTimer = startTimer(CARET_MS);
    update();
}

void FigureTextEdit::onCursorPositionChanged() {
    restartCaret();
    Q_EMIT cursorPositionChanged();
}

void FigureTextEdit::onSelectionChanged() {
    restartCaret();
    Q_EMIT selectionChanged();
}

void FigureTextEdit::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Opening the editor sets the tool bar to the format at the cursor; the slot ignores its
    // argument, so an empty format is enough.
    onCurrentCharFormatChanged(QTextCharFormat());
    Q_EMIT shown();
}

void FigureTextEdit::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    Q_EMIT hidden();
}

// ---------------------------------------------------------------------------
// Formats.

void FigureTextEdit::setCurrentFont(const QFont &font) { inner->setCurrentFont(font); }
void FigureTextEdit::setFontWeight(int weight) { inner->setFontWeight(weight); }
void FigureTextEdit::setFontItalic(bool on) { inner->setFontItalic(on); }
void FigureTextEdit::setFontUnderline(bool on) { inner->setFontUnderline(on); }

// Pressing a tool bar widget moves the focus away; it is given back here so typing continues in
// the text.
void FigureTextEdit::takeFocusBack() { setFocus(Qt::PopupFocusReason); }

// Tool bar slots do nothing outside an edit, and also while refreshToolBar sets the buttons,
// because it clears editing meanwhile.
void FigureTextEdit::onToggleBold(bool on) {
    if (!editing) return;
    // A format change can change the text's size, so the widget is resized afterwards.
    inner->setFontWeight(on ? BOLD_WEIGHT : NORMAL_WEIGHT);
    updateSize();
    takeFocusBack();
}

void FigureTextEdit::onToggleItalic(bool on) {
    if (!editing) return;
    inner->setFontItalic(on);
    updateSize();
    takeFocusBack();
}

void FigureTextEdit::onToggleUnderlined(bool on) {
    if (!editing) return;
    inner->setFontUnderline(on);
    updateSize();
    takeFocusBack();
}

void FigureTextEdit::onSelectedTextFontChanged(const QString &family) {
    if (!editing) return;
    inner->setFontFamily(family);
    updateSize();
    takeFocusBack();
}

// A size that is no number is passed on as 0 points.
void FigureTextEdit::onSelectedTextSizeChanged(const QString &size) {
    if (!editing) return;
    bool ok = false;
    const double points = size.toDouble(&ok);
    inner->setFontPointSize(ok ? points : 0);
    updateSize();
    takeFocusBack();
}

void FigureTextEdit::onColorChanged(const QColor &color) {
    if (!editing) return;
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    inner->mergeFormatOnSelection(format);
    takeFocusBack();
}

void FigureTextEdit::onBackgroundColorChanged(const QColor &color) {
    if (!editing) return;
    // The chosen colour is remembered so that ticking the filled box later can reuse it.
    lastBackground = color;
    QTextCharFormat format;
    format.setBackground(QBrush(color));
    inner->mergeFormatOnSelection(format);
    takeFocusBack();
}

void FigureTextEdit::onFilledStateChanged(int state) {
    if (!editing) return;
    QTextCharFormat format;
    // When the box is ticked, the button's shown colour is used, or lastBackground when the button
    // has no brush. Unticking gives a brush with no style, which removes the background.
    if (state == Qt::Checked && table && table->backgroundColorButton) {
        // A button that shows no colour holds black behind its empty brush.
        const QBrush shown = table->backgroundColorButton->palette().brush(QPalette::Button);
        format.setBackground(QBrush(shown.style() != Qt::NoBrush ? shown.color() : lastBackground));
    } else
        format.setBackground(QBrush(Qt::NoBrush));
    inner->mergeFormatOnSelection(format);
    takeFocusBack();
}

void FigureTextEdit::onTextChanged() {
    // Text changes made outside an edit leave the widget's size alone, but the signal is still
    // emitted.
    if (editing) updateSize();
    Q_EMIT textChanged();
}

// ---------------------------------------------------------------------------
// Clipboard and selection: they work whatever the edit and the focus.

void FigureTextEdit::selectAll() { inner->selectAll(); }

// Without a selection, the clipboard is left as it was.
void FigureTextEdit::copy() {
    if (inner->textCursor().hasSelection()) inner->copy();
}

// The copy goes through createMimeDataFromSelection before the selected text is removed; a
// read-only editor or an empty selection does nothing.
void FigureTextEdit::cut() {
    if (inner->isReadOnly() || !inner->textCursor().hasSelection()) return;
    inner->copy();
    QTextCursor cursor = inner->textCursor();
    cursor.removeSelectedText();
    inner->setTextCursor(cursor);
}

void FigureTextEdit::paste() {
    // insertData filters the data through insertFromMimeData, so data without text inserts
    // nothing.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data) inner->insertData(data);
}

// ---------------------------------------------------------------------------
// The tool bar follows the format at the cursor.

void FigureTextEdit::onCurrentCharFormatChanged(const QTextCharFormat &) {
    if (!editing) return;
    refreshToolBar();
}

// The family is matched exactly and case-sensitively, falling back to the document's default
// family. If neither is listed, index -1 leaves the combo box with no choice shown.
void FigureTextEdit::refreshToolBar() {
    if (!table || !table->fontComboBox) return;
    const QTextCharFormat format = inner->currentCharFormat();
    const QFont font = format.font();
    int index = table->fontComboBox->findText(font.family(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = table->fontComboBox->findText(inner->document()->defaultFont().family(),
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
    table->fontComboBox->setCurrentIndex(index);
    // Sizes are written with up to six significant digits, so 12.0 looks for "12" and 10.5 looks
    // for "10.5".
    table->sizeComboBox->setCurrentIndex(table->sizeComboBox->findText(
        QString::number(font.pointSizeF(), 'g', 6), Qt::MatchExactly | Qt::MatchCaseSensitive));

    // The buttons' own signals must change nothing while they follow the text.
    editing = false;
    table->italicButton->setChecked(format.fontItalic());
    table->underlineButton->setChecked(format.fontUnderline());
    table->boldButton->setChecked(format.fontWeight() == BOLD_WEIGHT);

    // Characters without a colour of their own show the editor's text colour.
    const QColor foreground = format.foreground().style() == Qt::NoBrush ? inner->palette().color(QPalette::Text)
                                                                          : format.foreground().color();
    // The button colour shows the text colour, and the window colour behind it is set to white.
    QPalette text = table->textColorButton->palette();
    text.setColor(QPalette::Button, foreground);
    text.setColor(QPalette::Window, Qt::white);
    table->textColorButton->setPalette(text);
    const QBrush background = format.background();
    QPalette back = table->backgroundColorButton->palette();
    // The background brush is shown as it is, including a brush with no style; the filled box is
    // ticked only when the brush has a style.
    back.setBrush(QPalette::Button, background);
    back.setColor(QPalette::Window, Qt::white);
    table->backgroundColorButton->setPalette(back);
    table->filledCheckBox->setChecked(background.style() != Qt::NoBrush);
    if (background.style() != Qt::NoBrush) lastBackground = background.color();
    table->textColorPicker->setColor(foreground);
    table->backgroundColorPicker->setColor(background.color());
    // editing is set back to true; refreshToolBar is only reached through
    // onCurrentCharFormatChanged, and only while an edit is open.
    editing = true;
}
