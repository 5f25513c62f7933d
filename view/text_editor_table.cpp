// The page view's rich-text table: building and freeing it, and its draw and
// measure slots, which lay the core's texts out in one scratch document.
#include "view/text_editor_table.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QVector>
#include <QWidget>

#include <cmath>
#include <cstring>

#include "core/document/core_arrays.h"
#include "core/objects/rich_text.h"
#include "view/rich_text_document.h"

namespace {

// Widths and heights the layout treats as unbounded.
const double kUnboundedWidth = 999999;
const double kUnboundedHeight = 999999;

const char *runKey(RichTextRunKey key) { return RICH_TEXT_RUN_KEYS[key]; }

// Fills the scratch document unless it holds this text already.
void fillScratch(TextEditorTable *table, const RichText *text) {
    unsigned char digest[16];
    compute_rich_text_md5(text, digest);
    if (table->scratchFilled && std::memcmp(digest, table->scratchDigest, sizeof digest) == 0) return;
    richTextToDocument(table->scratch, text, false);
    std::memcpy(table->scratchDigest, digest, sizeof digest);
    table->scratchFilled = true;
}

QColor runColor(const TextRun *run) {
    int rgba[4];
    if (!read_color_run(run, rgba)) return QColor();
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}


void paintRichText(TextEditorCallbacks *callbacks, const TextEditorRect *rect, const RichText *text, double scaleX,
                   double scaleY) {
    TextEditorTable *table = reinterpret_cast<TextEditorTable *>(callbacks);
    // The slot paints only through the painter the view lends it.
    if (!table || !table->painter || !table->painter->isActive() || !table->scratch || !rect) return;
    if (!get_rich_text_string(text)) return;
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) return;
    QTextDocument *document = table->scratch;
    document->setTextWidth(-1);
    fillScratch(table, text);
    QPainter *painter = table->painter;
    painter->save();
    painter->translate(rect->x, rect->y);
    const QColor box = runColor(find_rich_text_run(text, runKey(RUN_KEY_BOX_COLOR)));
    if (box.isValid() && std::isfinite(rect->width * scaleX) && std::isfinite(rect->height * scaleY))
        painter->fillRect(QRectF(0, 0, int(rect->width * scaleX), int(rect->height * scaleY)), QBrush(box));
    painter->scale(scaleX, scaleY);
    // A text that is one embedded value alone sits higher in its box.
    const char *utf8 = get_rich_text_string(text);
    EmbeddedOjectHandler::setWholeValue(utf8 && std::strcmp(utf8, "\xEF\xBF\xBC") == 0);
    document->drawContents(painter);
    EmbeddedOjectHandler::setWholeValue(false);
    painter->restore();
}

void measureRichText(TextEditorCallbacks *callbacks, const RichText *text, int, int, double width, double scale,
                     double size[2]) {
    if (!size) return;
    size[0] = size[1] = 0;
    TextEditorTable *table = reinterpret_cast<TextEditorTable *>(callbacks);
    if (!table || !table->scratch || !get_rich_text_string(text)) return;
    QTextDocument *document = table->scratch;
    document->setTextWidth(std::isfinite(width) && width >= 0.1 ? width : kUnboundedWidth);
    fillScratch(table, text);
    document->setTextWidth(std::ceil(document->idealWidth()));
    const QSizeF laidOut = document->size();
    const double height = laidOut.height() > kUnboundedHeight ? kUnboundedHeight : laidOut.height();
    size[0] = laidOut.width() * scale;
    size[1] = height * scale;
}

}  // namespace

TextEditorTable *buildTextEditor(Document *document, QWidget *view) {
    TextEditorTable *table = static_cast<TextEditorTable *>(core_calloc(sizeof(TextEditorTable)));
    if (!table) return nullptr;
    table->document = document;
    table->callbacks.draw = &paintRichText;
    table->callbacks.measure = &measureRichText;
    table->scratch = new QTextDocument(view);
    table->scratch->setUndoRedoEnabled(false);
    table->scratch->documentLayout()->registerHandler(EMBEDDED_VALUE_OBJECT_TYPE,
                                                       new EmbeddedOjectHandler(table->scratch));
    return table;
}

void freeTextEditor(TextEditorTable *table) {
    if (!table) return;
    std::memset(static_cast<void *>(table), 0, sizeof *table);
    core_free(table);
}
