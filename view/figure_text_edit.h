// The in-place text editor laid over the page view where the edited text is
// drawn, at the view's zoom. The page shows texts only as images, so the
// editor is a widget of its own: it keeps a hidden ScaledTextEdit, which works
// in unscaled units, forwards keys, input-method events and mouse events to it
// (positions divided by the zoom) and paints its document scaled, with a caret
// of its own and, for a text of unbounded height, a thin frame. It grows and
// shrinks with the text and tells the core its size through the edit's
// notifier. The text-editor table (text_editor_table.h) opens, fills, reads
// and closes it and owns its format tool bar.
// Ownership: the inner editor is a child of the widget; the document it shows
// belongs to the table; the notifier and the table are borrowed.
#pragma once

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

class ViewDocument;
class QMimeData;
class QMouseEvent;
class QTextDocument;
struct TextEditNotifier;
struct TextEditorTable;

// A QTextEdit whose mouse positions arrive in widget pixels of the editor and
// are taken in unscaled units.
class ScaledTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit ScaledTextEdit(QWidget *parent = nullptr);

    double scale = 1.0;   // widget pixels per unscaled unit

    // Into the selection (without one, into the insertion format) and into
    // the editor's current format.
    void mergeFormatOnSelection(const QTextCharFormat &format);
    // A new event like the given one at (round(x / scale), round(y / scale)).
    QMouseEvent *scaledMouseEvent(const QMouseEvent *event) const;

    // The FigureTextEdit's way in: the handlers of a hidden editor.
    void takeKeyPress(QKeyEvent *event) { keyPressEvent(event); }
    void takeKeyRelease(QKeyEvent *event) { keyReleaseEvent(event); }
    void takeInputMethod(QInputMethodEvent *event) { inputMethodEvent(event); }
    void takeMousePress(QMouseEvent *event) { mousePressEvent(event); }
    void takeMouseRelease(QMouseEvent *event) { mouseReleaseEvent(event); }
    void takeMouseMove(QMouseEvent *event) { mouseMoveEvent(event); }
    void takeMouseDoubleClick(QMouseEvent *event) { mouseDoubleClickEvent(event); }
    void insertData(const QMimeData *source) { insertFromMimeData(source); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Pasted data gives its characters only, in the format at the cursor;
    // data without plain text gives nothing, so it is not offered.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    // Copied text shows each embedded value as its number.
    QMimeData *createMimeDataFromSelection() const override;
};

class FigureTextEdit : public QWidget {
    Q_OBJECT
public:
    // Width and height of a box that follows the text.
    static constexpr double UNBOUNDED_HEIGHT = 16384;
    static constexpr int CARET_MS = 500;

    FigureTextEdit(ViewDocument *document, QWidget *parent, TextEditorTable *table);
    ~FigureTextEdit() override;

    // Multiplies the zoom into the inner editor's scale; constant.
    static double textEditorScale() { return 1.0; }

    void setScale(double zoom);
    void setBoxSize(double width, double height);
    void resizeBox(double width, double height);
    void updateSize();
    double textWidth() const;
    double textHeight() const;
    // text: the colour of characters without a colour of their own (invalid: the application's).
    void setEditorColors(QTextDocument *document, const QColor &base, const QColor &text = QColor());
    QTextDocument *document() const;
    QTextCursor textCursor() const;
    bool canPaste() const;
    ScaledTextEdit *innerEditor() const { return inner; }
    double boxWidth() const { return boxW; }
    double boxHeight() const { return boxH; }
    bool isCaretVisible() const { return caretVisible; }
    // The table's tool bar widgets to this editor's format slots.
    void connectToolBar();

    // The state of the open edit, kept here for the table's slots.
    bool editing = false;
    bool noUndo = false;
    TextEditNotifier *notifier = nullptr;
    bool textZone = false;
    double zoneBox[4] = {0, 0, 0, 0};
    QString zoneFamily;
    QString zoneTags;
    int zoneSize = 0;
    // The pen colour the page draws the text in while it has no colour of
    // its own (invalid: none, or black); the editor shows it so.
    QColor penColor;
    int spaceKeyState = -1;
    bool validation = false;
    TextEditorTable *table = nullptr;

Q_SIGNALS:
    void hidden();
    void shown();
    void validated();
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();

public Q_SLOTS:
    void setCurrentFont(const QFont &font);
    void setFontWeight(int weight);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);
    void selectAll();
    void cut();
    void copy();
    void paste();
    void onCursorPositionChanged();
    void onSelectionChanged();
    void onCurrentCharFormatChanged(const QTextCharFormat &format);

private Q_SLOTS:
    void onTextChanged();
    void onToggleItalic(bool on);
    void onToggleUnderlined(bool on);
    void onToggleBold(bool on);
    void onColorChanged(const QColor &color);
    void onBackgroundColorChanged(const QColor &color);
    void onSelectedTextFontChanged(const QString &family);
    void onSelectedTextSizeChanged(const QString &size);
    void onFilledStateChanged(int state);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restartCaret();
    void refreshToolBar();
    void takeFocusBack();

    ScaledTextEdit *inner = nullptr;
    int caretTimer = 0;
    double boxW = 0;
    double boxH = UNBOUNDED_HEIGHT;
    bool caretVisible = true;
    ViewDocument *owner = nullptr;
    // What filling takes while the background button shows no colour: the
    // last background a text here showed or was given, white before any.
    QColor lastBackground = Qt::white;
};
