// The page view's rich-text table: building and freeing it, and its draw and
// measure slots, which lay the core's texts out in one scratch document.
#include "view/text_editor_table.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>
#include <QWidget>

#include <cmath>
#include <cstring>

#include "core/document/core_arrays.h"
#include "core/objects/rich_text.h"

namespace {

// Widths and heights the layout treats as unbounded.
const double kUnboundedWidth = 999999;
const double kUnboundedHeight = 999999;
// A point size the toolkit lays out; larger sizes are taken as this.
const double kLargestPointSize = 4096;

const char *runKey(RichTextRunKey key) { return RICH_TEXT_RUN_KEYS[key]; }

// Fills the scratch document unless it holds this text already.
void fillScratch(TextEditorTable *table, const RichText *text) {
    unsigned char digest[16];
    compute_rich_text_md5(text, digest);
    if (table->scratchFilled && std::memcmp(digest, table->scratchDigest, sizeof digest) == 0) return;
    fillTextDocument(table->scratch, text);
    std::memcpy(table->scratchDigest, digest, sizeof digest);
    table->scratchFilled = true;
}

// The UTF-16 position of each character of the text, and of its end.
QVector<int> characterPositions(const QString &string) {
    QVector<int> positions;
    positions.reserve(string.size() + 1);
    for (int i = 0; i < string.size();) {
        positions.push_back(i);
        i += string.at(i).isHighSurrogate() && i + 1 < string.size() ? 2 : 1;
    }
    positions.push_back(string.size());
    return positions;
}

bool usablePointSize(double size) { return std::isfinite(size) && size > 0; }

double boundedPointSize(double size) { return size > kLargestPointSize ? kLargestPointSize : size; }

QColor runColor(const TextRun *run) {
    int rgba[4];
    if (!read_color_run(run, rgba)) return QColor();
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

template <typename Apply>
void forEachRun(const RichText *text, RichTextRunKey key, QTextCursor &cursor, const QVector<int> &positions,
                Apply apply) {
    RunList *runs = collect_rich_text_runs(text, runKey(key));
    if (!runs) return;
    const int last = positions.size() - 1;
    for (int i = 0; i < runs->count; ++i) {
        const TextRun *run = get_run_list_item(runs, i);
        if (!run || run->start < 0 || run->length <= 0 || run->start > last) continue;
        const int end = run->start + run->length > last ? last : run->start + run->length;
        QTextCharFormat format;
        if (!apply(run, &format)) continue;
        cursor.setPosition(positions[run->start]);
        cursor.setPosition(positions[end], QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    free_run_list(runs);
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
    document->drawContents(painter);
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

void fillTextDocument(QTextDocument *document, const RichText *text) {
    if (!document) return;
    document->clear();
    // References show their numbers' values as plain characters.
    RichText *shown = copy_rich_text_with_values(text);
    const RichText *source = shown ? shown : text;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(18);
    double leadingSize = 0;
    const char *leadingFace = nullptr;
    if (read_font_run(find_rich_text_leading_run(source, runKey(RUN_KEY_FONT)), &leadingSize, &leadingFace) &&
        usablePointSize(leadingSize)) {
        if (leadingFace && *leadingFace) font.setFamily(QString::fromUtf8(leadingFace));
        font.setPointSizeF(boundedPointSize(leadingSize));
    }
    document->setDefaultFont(font);
    const char *utf8 = get_rich_text_string(source);
    const QString string = QString::fromUtf8(utf8 ? utf8 : "");
    const QVector<int> positions = characterPositions(string);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Line feeds become paragraph breaks, one position each: positions hold.
    cursor.insertText(string);
    forEachRun(source, RUN_KEY_FONT, cursor, positions, [](const TextRun *run, QTextCharFormat *format) {
        double size = 0;
        const char *face = nullptr;
        if (!read_font_run(run, &size, &face)) return false;
        if (face && *face) format->setFontFamily(QString::fromUtf8(face));
        if (usablePointSize(size)) format->setFontPointSize(boundedPointSize(size));
        return true;
    });
    forEachRun(source, RUN_KEY_FORE_COLOR, cursor, positions, [](const TextRun *run, QTextCharFormat *format) {
        const QColor color = runColor(run);
        if (color.isValid()) format->setForeground(QBrush(color));
        return color.isValid();
    });
    forEachRun(source, RUN_KEY_BACK_COLOR, cursor, positions, [](const TextRun *run, QTextCharFormat *format) {
        const QColor color = runColor(run);
        if (color.isValid()) format->setBackground(QBrush(color));
        return color.isValid();
    });
    forEachRun(source, RUN_KEY_BOLD, cursor, positions, [](const TextRun *, QTextCharFormat *format) {
        format->setFontWeight(QFont::Bold);
        return true;
    });
    forEachRun(source, RUN_KEY_ITALIC, cursor, positions, [](const TextRun *, QTextCharFormat *format) {
        format->setFontItalic(true);
        return true;
    });
    forEachRun(source, RUN_KEY_UNDERLINE, cursor, positions, [](const TextRun *, QTextCharFormat *format) {
        format->setFontUnderline(true);
        return true;
    });
    // Forced breaks: a break that follows a space takes the space's place.
    RunList *breaks = collect_rich_text_runs(source, runKey(RUN_KEY_WRAP));
    const int last = positions.size() - 1;
    for (int i = 0; breaks && i < breaks->count; ++i) {
        const TextRun *run = get_run_list_item(breaks, i);
        if (!run || run->start < 0 || run->start > last) continue;
        const int at = positions[run->start];
        cursor.setPosition(at);
        if (at > 0 && string.at(at - 1) == QLatin1Char(' ')) cursor.deletePreviousChar();
        cursor.insertBlock();
    }
    free_run_list(breaks);
    cursor.endEditBlock();
    free_rich_text(shown);
}

TextEditorTable *buildTextEditor(Document *document, QWidget *view) {
    TextEditorTable *table = static_cast<TextEditorTable *>(core_calloc(sizeof(TextEditorTable)));
    if (!table) return nullptr;
    table->document = document;
    table->callbacks.draw = &paintRichText;
    table->callbacks.measure = &measureRichText;
    table->scratch = new QTextDocument(view);
    table->scratch->setUndoRedoEnabled(false);
    return table;
}

void freeTextEditor(TextEditorTable *table) {
    if (!table) return;
    std::memset(static_cast<void *>(table), 0, sizeof *table);
    core_free(table);
}
