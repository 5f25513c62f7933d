// The page view's rich-text table: the core's TextEditorCallbacks first, then
// the view's own fields. Through its eight slots the core measures, draws and
// hit-tests its texts in one reused scratch document, and opens, fills, reads
// and closes the in-place editor (FigureTextEdit) with its format tool bar.
// The view's text drawing puts a painter into the table around each
// measure-and-paint; the draw slot paints with it and with nothing else.
// A whole in-place edit is one undo step: the begin slot opens it, the end
// slot commits it, and nothing in between (tool bar gestures included) opens
// another.
// Ownership: the view owns the table (core allocator); the editor, the tool
// bar and both documents are the view's children; the table owns the embedded
// value handler, the two colour menus (with their pickers) and the styles of
// the colour buttons.
#pragma once

#include "core/model/text_editing.h"

class AttributesViewStyle;
class ViewDocument;
class EmbeddedOjectHandler;
class FigureTextEdit;
class GraphicView;
class Palette;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QTextDocument;
class QToolBar;
class QToolButton;

struct TextEditorTable {
    TextEditorCallbacks callbacks;   // must stay first: the core sees only this
    int editorX, editorY;            // where an open edit's box starts, page pixels
    QPainter *painter;               // borrowed, only around one measure-and-paint
    FigureTextEdit *editor;
    QTextDocument *editorDocument;   // the edited text, with undo history
    QTextDocument *scratch;          // reused by draw, measure and hit test, no undo history
    QToolBar *toolBar;
    EmbeddedOjectHandler *handler;
    QComboBox *sizeComboBox;
    QComboBox *fontComboBox;
    QToolButton *boldButton;
    QToolButton *underlineButton;
    QToolButton *italicButton;
    Palette *textColorPicker;
    Palette *backgroundColorPicker;
    QToolButton *backgroundColorButton;
    QLabel *fillLabel;
    QCheckBox *filledCheckBox;
    QToolButton *textColorButton;
    QLabel *penLabel;
    ViewDocument *document;
    // Beyond the slots' fields: the view the editor lies over, and what the
    // table deletes with itself.
    GraphicView *view;
    QMenu *textColorMenu;
    QMenu *backgroundColorMenu;
    AttributesViewStyle *styles[4];
};

// A new table with its slots, its editor (hidden) and its tool bar (hidden);
// none when memory runs out.
TextEditorTable *buildTextEditor(ViewDocument *document, GraphicView *view);
// Deletes what the table owns, zero-fills and frees it; nothing for none.
// The core must no longer hold the table.
void freeTextEditor(TextEditorTable *table);
// Moves the open editor and its tool bar after the view's zoom or size changed.
void placeTextEditor(TextEditorTable *table);
// Puts the tool bar just above the editor, or just below it when the view
// has no room above, and inside the view's width.
void placeTextEditorToolBar(TextEditorTable *table);

// The slots, for the view's own use and for tests.
void paintRichText(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text, double scaleX,
                   double scaleY);
void measureRichText(TextEditorCallbacks *table, const RichText *text, int unusedA, int unusedB, double width,
                     double scale, double size[2]);
int hitTestRichText(TextEditorCallbacks *table, const TextEditorRect *rect, const RichText *text,
                    const Point2D *point);
void beginTextEdit(TextEditorCallbacks *table, RichText *text, const TextEditorRect *rect,
                   TextEditNotifier *notifier);
void insertRichText(TextEditorCallbacks *table, const RichText *text);
void closeTextEditor(TextEditorCallbacks *table);
void storeRichText(TextEditorCallbacks *table, RichText *text);
int resizeTextEditor(TextEditorCallbacks *table, const RichText *text, double width, double height,
                     double out[2]);

// The colour menus of the tool bar: a menu that hands its release on as it is.
#include <QMenu>
class MyColorMenu : public QMenu {
    Q_OBJECT
public:
    explicit MyColorMenu(QWidget *parent = nullptr) : QMenu(parent) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override { QMenu::mouseReleaseEvent(event); }
};
