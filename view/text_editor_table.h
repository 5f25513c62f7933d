// The page view's rich-text table: the core's TextEditorCallbacks first, then
// the view's own fields. The core measures and draws its texts through the
// draw and measure slots; the view's text drawing puts a painter into the
// table around each measure-and-paint, and the draw slot paints with it (and
// with nothing else). Slots the view does not serve yet stay empty: the
// core's wrappers then fall back (no hit test, no in-place edit).
// Ownership: the view owns the table (core allocator); the scratch document
// is a child of the view.
#pragma once

#include "core/model/text_editing.h"

class Document;
class QPainter;
class QTextDocument;
class QWidget;

struct TextEditorTable {
    TextEditorCallbacks callbacks;   // must stay first: the core sees only this
    int editorX, editorY;            // where an open edit's box starts, page pixels
    QPainter *painter;               // borrowed, only around one measure-and-paint
    QTextDocument *scratch;          // reused by draw and measure, no undo history
    Document *document;
    // What the scratch document holds: a measure followed by the paint of
    // the same text lays it out once.
    unsigned char scratchDigest[16];
    bool scratchFilled;
};

// A new table with its slots; none when memory runs out.
TextEditorTable *buildTextEditor(Document *document, QWidget *view);
// Zero-fills and frees the table; nothing for none.
void freeTextEditor(TextEditorTable *table);
