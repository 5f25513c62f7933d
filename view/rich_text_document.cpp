// Rich text to text document and back (see rich_text_document.h).
// Positions differ on the two sides: a RichText counts characters, a document
// counts UTF-16 units (two for a character above U+FFFF) and one position per
// paragraph break (a CR LF pair is one break), so every run is mapped through
// a table of positions built with the document's text.
#include "view/rich_text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/core_memory.h"
#include "core/objects/rich_text.h"

static_assert(sizeof(NumberDisplay) == EMBEDDED_VALUE_RECORD_BYTES, "the value record is 48 bytes");

namespace {

const char DEFAULT_FACE[] = "Arial";
const double DEFAULT_SIZE = 18;
const int BOLD_WEIGHT = 75;

bool wholeValueFlag = false;

void diagnose(const char *text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

const char *runKey(int which) { return RICH_TEXT_RUN_KEYS[which]; }

bool isKey(const TextRun *run, int which) { return run->key && std::strcmp(run->key, runKey(which)) == 0; }

// The runs of one key in chain order.
std::vector<const TextRun *> runsOf(const RichText *text, int which) {
    std::vector<const TextRun *> runs;
    for (const TextRun *run = text->runs; run; run = run->next) {
        if (isKey(run, which)) runs.push_back(run);
    }
    return runs;
}

// The runs of one key in the order they are merged into the document: the
// oldest first, so that where runs overlap the first of the chain decides, as
// the core reads a character's attributes. A tag inside another of its kind
// is read after it and covers its characters; merged the other way round, the
// outer tag hid it on the page and an edit stored the outer one over it.
std::vector<const TextRun *> mergeOrderOf(const RichText *text, int which) {
    std::vector<const TextRun *> runs = runsOf(text, which);
    std::reverse(runs.begin(), runs.end());
    return runs;
}

// The code point of the valid UTF-8 sequence at s and its byte count; 0 bytes
// for a byte that starts none (it stands for no character, as the core counts).
int decodeUtf8(const unsigned char *s, char32_t *out) {
    const int length = utf8_sequence_length(*s);
    if (length == 0) return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
    }
    char32_t c = length == 1 ? s[0] : length == 2 ? s[0] & 0x1F : length == 3 ? s[0] & 0x0F : s[0] & 0x07;
    for (int i = 1; i < length; ++i) c = (c << 6) | (s[i] & 0x3F);
    const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < lowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return length;
}

void appendUtf8(QByteArray &out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Characters the document turns into a paragraph break when inserted.
bool isBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// One embedded value to be: the characters [start, end) become one U+FFFC
// carrying the record.
struct ValueSpan {
    int start;
    int end;
    QByteArray record;
};

// The document's text as it is inserted, and the document position of every
// character of the RichText (and of its end).
struct TextMap {
    QString text;
    QVector<int> position;
};

TextMap mapText(const char *utf8, const std::vector<ValueSpan> &values) {
    TextMap map;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8 ? utf8 : "");
    const size_t bytes = std::strlen(reinterpret_cast<const char *>(s));
    map.text.reserve(int(bytes));
    map.position.reserve(int(bytes) + 1);
    size_t nextValue = 0;
    int character = 0;
    int insideValueUntil = -1;   // the end of the value span being consumed
    bool afterCr = false;
    while (*s) {
        char32_t c = 0;
        const int length = decodeUtf8(s, &c);
        if (length == 0) {
            ++s;
            continue;
        }
        s += length;
        const int at = map.text.size();
        if (character < insideValueUntil) {
            // Inside a value span after its first character: no text of its own.
            map.position.append(at);
            afterCr = false;
        } else if (nextValue < values.size() && values[nextValue].start == character) {
            map.position.append(at);
            map.text.append(QChar(QChar::ObjectReplacementCharacter));
            insideValueUntil = values[nextValue].end;
            ++nextValue;
            afterCr = false;
        } else if (c == '\n' && afterCr) {
            // The LF of a CR LF pair: the break is already there.
            map.position.append(at);
            afterCr = false;
        } else if (isBreak(c)) {
            map.position.append(at);
            map.text.append(QChar(QChar::ParagraphSeparator));
            afterCr = c == '\r';
        } else {
            map.position.append(at);
            if (c > 0xFFFF) {
                map.text.append(QChar(QChar::highSurrogate(c)));
                map.text.append(QChar(QChar::lowSurrogate(c)));
            } else {
                map.text.append(QChar(char16_t(c)));
            }
            afterCr = false;
        }
        ++character;
    }
    map.position.append(map.text.size());
    return map;
}

// The document position of a character index, held to the text.
int docPosition(const TextMap &map, int character) {
    if (character < 0) return 0;
    if (character >= map.position.size()) return map.position.last();
    return map.position[character];
}

bool atParagraphStart(QTextDocument *document, int position) {
    return document->findBlock(position).position() == position;
}

void mergeOver(QTextCursor &cursor, int from, int to, const QTextCharFormat &format) {
    if (to <= from) return;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

QColor runColor(const TextRun *run) {
    int rgba[4];
    if (!read_color_run(run, rgba)) return QColor();
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// The value spans of the references that have a record: references sorted by
// start, each with the first Val run of its slot; a reference over
// characters an earlier one took is left as its characters.
std::vector<ValueSpan> valueSpans(const RichText *text) {
    std::vector<ValueSpan> spans;
    RunList *refs = collect_rich_text_runs(text, runKey(RUN_KEY_OBJECT_REF));
    if (!refs) return spans;
    sort_run_list(refs, 0);
    const std::vector<const TextRun *> values = runsOf(text, RUN_KEY_VALUE);
    int takenUntil = 0;
    for (int i = 0; i < refs->count; ++i) {
        const TextRun *ref = get_run_list_item(refs, i);
        int flag = 0, slot = 0;
        if (!read_object_ref_run(ref, &flag, &slot) || flag != 0) continue;
        if (values.empty()) {
            diagnose("# valueAttributes = 0 !");
            continue;
        }
        for (const TextRun *value : values) {
            NumberDisplay display;
            if (!read_value_run(value, &display) || display.link_slot != slot) continue;
            if (ref->length > 0 && ref->start >= takenUntil) {
                spans.push_back({ref->start, ref->start + ref->length,
                                 QByteArray(reinterpret_cast<const char *>(&display), sizeof display)});
                takenUntil = ref->start + ref->length;
            }
            break;
        }
    }
    free_run_list(refs);
    return spans;
}

// The display text of a value record; empty for a record of another size.
QString recordText(const QTextFormat &format) {
    const QByteArray record = format.property(EMBEDDED_VALUE_PROPERTY).toByteArray();
    if (record.size() != EMBEDDED_VALUE_RECORD_BYTES) return QString();
    NumberDisplay display;
    std::memcpy(&display, record.constData(), sizeof display);
    char *shown = format_number_text(&display);
    const QString text = QString::fromUtf8(shown ? shown : "");
    release_block(shown);
    return text;
}

// The character format's font over the document's default, as the layout
// resolves it.
QFont resolvedFont(QTextDocument *document, const QTextFormat &format) {
    QFont font = format.toCharFormat().font();
    return document ? font.resolve(document->defaultFont()) : font;
}

// A run to add once the output text is set (the core keeps every run inside
// its text).
struct PendingRun {
    int which;
    int start;
    int length;
    QByteArray face;
    double size;
    int rgba[4];
    int slot;
};

struct Stretch {
    int start = 0;
    int length = 0;
    bool open = false;
};

class DocumentReader {
public:
    explicit DocumentReader(QTextDocument *document) : document(document) {
        const QFont font = document->defaultFont();
        defaultFamily = font.family();
        defaultSize = font.pointSizeF() >= 1 ? std::trunc(font.pointSizeF()) : DEFAULT_SIZE;
        if (defaultFamily.isEmpty()) defaultFamily = QString::fromLatin1(DEFAULT_FACE);
    }

    void read(RichText *text);

private:
    void applyFormat(const QTextCharFormat &format, bool fragment);
    void emphasis(Stretch &stretch, bool on, int which);
    void brush(Stretch &stretch, QBrush &current, const QBrush &next, int which);
    void closeFont();
    void closeBrush(const Stretch &stretch, const QBrush &brush, int which);
    void grow(int count);
    void appendCharacter(char32_t c, const QTextCharFormat &format);

    QTextDocument *document;
    QString defaultFamily;
    double defaultSize;
    QByteArray output;
    int outChars = 0;
    std::vector<PendingRun> runs;
    Stretch fontStretch, bold, italic, underline, fore, back;
    QString fontFamily;
    double fontSize = -1;   // no font yet
    QBrush foreBrush, backBrush;
};

void DocumentReader::grow(int count) {
    for (Stretch *s : {&fontStretch, &bold, &italic, &underline, &fore, &back}) s->length += count;
    outChars += count;
}

void DocumentReader::emphasis(Stretch &stretch, bool on, int which) {
    if (on && !stretch.open) {
        stretch = {outChars, 0, true};
    } else if (!on && stretch.open) {
        if (stretch.length > 0) runs.push_back({which, stretch.start, stretch.length, {}, 0, {}, 0});
        stretch.open = false;
    }
}

void DocumentReader::closeBrush(const Stretch &stretch, const QBrush &brush, int which) {
    if (stretch.length <= 0 || brush.style() == Qt::NoBrush) return;
    const QColor c = brush.color();
    PendingRun run{which, stretch.start, stretch.length, {}, 0, {c.red(), c.green(), c.blue(), c.alpha()}, 0};
    runs.push_back(run);
}

void DocumentReader::brush(Stretch &stretch, QBrush &current, const QBrush &next, int which) {
    if (next == current) return;
    closeBrush(stretch, current, which);
    current = next;
    stretch = {outChars, 0, true};
}

void DocumentReader::closeFont() {
    if (fontStretch.length > 0 && fontSize >= 0)
        runs.push_back({RUN_KEY_FONT, fontStretch.start, fontStretch.length, fontFamily.toUtf8(), fontSize, {}, 0});
}

void DocumentReader::applyFormat(const QTextCharFormat &format, bool fragment) {
    if (!format.isCharFormat()) {
        diagnose(fragment ? "# invalid format" : "# saveDocumentToAttributedText: invalid format");
        return;
    }
    emphasis(bold, format.fontWeight() == BOLD_WEIGHT, RUN_KEY_BOLD);
    emphasis(italic, format.fontItalic(), RUN_KEY_ITALIC);
    emphasis(underline, format.fontUnderline(), RUN_KEY_UNDERLINE);
    brush(fore, foreBrush, format.foreground(), RUN_KEY_FORE_COLOR);
    brush(back, backBrush, format.background(), RUN_KEY_BACK_COLOR);
    // A format without a family or a size (an empty first line, text typed
    // with no font chosen) is in the document's default font.
    QString family = format.fontFamily();
    double size = std::round(format.fontPointSize());
    if (fragment && size < 1 && format.hasProperty(QTextFormat::FontPointSize)) diagnose("# invalid fSize");
    if (family.isEmpty()) family = defaultFamily;
    if (size < 1) size = defaultSize;
    if (family != fontFamily || size != fontSize) {
        closeFont();
        fontFamily = family;
        fontSize = size;
        fontStretch = {outChars, 0, true};
    }
}

void DocumentReader::appendCharacter(char32_t c, const QTextCharFormat &format) {
    if (c == QChar::ObjectReplacementCharacter && format.objectType() == EMBEDDED_VALUE_OBJECT_TYPE) {
        const QByteArray record = format.property(EMBEDDED_VALUE_PROPERTY).toByteArray();
        if (record.size() == EMBEDDED_VALUE_RECORD_BYTES) {
            int slot = 0;
            std::memcpy(&slot, record.constData(), sizeof slot);
            runs.push_back({RUN_KEY_OBJECT_REF, outChars, 1, {}, 0, {}, slot});
            output.append('-');
            grow(1);
            return;
        }
    }
    appendUtf8(output, c);
    grow(1);
}

void DocumentReader::read(RichText *text) {
    // The line ends of the current layout become forced breaks: the start of
    // every visual line but the first of its paragraph. Laid out first, so
    // that the lines exist. A line separator (Shift+Return) ends its line
    // itself, as a paragraph end does: a break there would add a line.
    document->documentLayout()->documentSize();
    std::vector<int> wrapPositions;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout) continue;
        const QString blockText = block.text();
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            if (start > 0 && start <= blockText.size() && blockText.at(start - 1) == QChar::LineSeparator) continue;
            const int at = block.position() + start;
            if (at < block.position() + block.length() - 1) wrapPositions.push_back(at);
        }
    }
    // The output character of every document position.
    QVector<int> outAt(document->characterCount() + 1, 0);

    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        applyFormat(block.charFormat(), false);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            applyFormat(format, true);
            if (!format.isCharFormat()) continue;
            const QString part = fragment.text();
            int position = fragment.position();
            for (int i = 0; i < part.size(); ++i) {
                char32_t c = part[i].unicode();
                if (part[i].isHighSurrogate() && i + 1 < part.size() && part[i + 1].isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(part[i], part[i + 1]);
                    if (position < outAt.size()) outAt[position] = outChars;
                    ++position;
                    ++i;
                } else if (part[i].isSurrogate()) {
                    c = 0xFFFD;
                }
                if (position < outAt.size()) outAt[position] = outChars;
                ++position;
                appendCharacter(c, format);
            }
        }
        if (block.next().isValid()) {
            const int separator = block.position() + block.length() - 1;
            if (separator < outAt.size()) outAt[separator] = outChars;
            output.append('\n');
            grow(1);
        }
    }
    closeFont();
    emphasis(bold, false, RUN_KEY_BOLD);
    emphasis(italic, false, RUN_KEY_ITALIC);
    emphasis(underline, false, RUN_KEY_UNDERLINE);
    closeBrush(back, backBrush, RUN_KEY_BACK_COLOR);
    closeBrush(fore, foreBrush, RUN_KEY_FORE_COLOR);

    // Text and runs are replaced; the context stays.
    free_run_chain(text->runs);
    text->runs = nullptr;
    if (!set_rich_text_string(text, output.constData())) return;
    // An emptied text keeps its font for the next edit.
    if (outChars == 0 && fontSize >= 1)
        runs.push_back({RUN_KEY_FONT, 0, 0, fontFamily.toUtf8(), fontSize, {}, 0});
    // The runs are made on a one-character scratch text, where the core's
    // adders check them at once, then moved to their places: every run here
    // lies inside the output by construction, and checking each against the
    // whole output would make a long text's conversion quadratic.
    RichText *scratch = create_rich_text();
    if (!scratch || !set_rich_text_string(scratch, "-")) {
        free_rich_text(scratch);
        return;
    }
    auto place = [&](TextRun *run, int start, int length) {
        if (!run) return;
        scratch->runs = run->next;
        run->start = start;
        run->length = length;
        run->next = text->runs;
        text->runs = run;
    };
    for (int at : wrapPositions) place(add_rich_text_wrap_mark(scratch, 0), qBound(0, outAt.value(at, outChars), outChars), 0);
    for (const PendingRun &run : runs) {
        if (run.start < 0 || run.length < 0 || run.start + run.length > outChars) continue;
        TextRun *made = nullptr;
        switch (run.which) {
        case RUN_KEY_FONT: made = add_rich_text_font_run(scratch, 0, 0, run.face.constData(), run.size); break;
        case RUN_KEY_BOLD: made = add_rich_text_bold_run(scratch, 0, 0, 1); break;
        case RUN_KEY_ITALIC: made = add_rich_text_italic_run(scratch, 0, 0, 1); break;
        case RUN_KEY_UNDERLINE: made = add_rich_text_underline_run(scratch, 0, 0, 1); break;
        case RUN_KEY_FORE_COLOR: made = add_rich_text_fore_color_run(scratch, 0, 0, run.rgba); break;
        case RUN_KEY_BACK_COLOR: made = add_rich_text_back_color_run(scratch, 0, 0, run.rgba); break;
        case RUN_KEY_OBJECT_REF: made = add_rich_text_object_ref(scratch, 0, run.slot); break;
        default: break;
        }
        place(made, run.start, run.length);
    }
    free_rich_text(scratch);
}

}  // namespace

QString embeddedValueText(const QTextFormat &format) { return recordText(format); }

void richTextToDocument(QTextDocument *document, const RichText *text, bool forEditing) {
    if (!document) return;
    document->clear();
    QTextCursor cursor(document);
    if (!text) return;

    if (text->context && text->context->filled) {
        const double *c = text->context->fill_color;
        QTextBlockFormat paragraph = cursor.blockFormat();
        paragraph.setBackground(QColor(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), int(c[3] * 255)));
        cursor.setBlockFormat(paragraph);
    }

    // The leading font is the document's default; a run without a face or a
    // size (stored by older edits) keeps the default's.
    QFont font(QString::fromLatin1(DEFAULT_FACE));
    font.setPointSizeF(DEFAULT_SIZE);
    double size = 0;
    const char *face = nullptr;
    if (read_font_run(find_rich_text_leading_run(text, runKey(RUN_KEY_FONT)), &size, &face)) {
        if (face && face[0]) font.setFamily(QString::fromUtf8(face));
        if (size >= 1) font.setPointSizeF(size);
    }
    document->setDefaultFont(font);

    const std::vector<ValueSpan> values = valueSpans(text);
    const TextMap map = mapText(text->text, values);

    cursor.beginEditBlock();
    cursor.insertText(map.text);
    for (const TextRun *run : mergeOrderOf(text, RUN_KEY_FONT)) {
        if (!read_font_run(run, &size, &face)) continue;
        QTextCharFormat format;
        if (face && face[0]) format.setFontFamily(QString::fromUtf8(face));
        if (size >= 1) format.setFontPointSize(size);
        int from = docPosition(map, run->start);
        int to = docPosition(map, run->start + run->length);
        // A run that starts a paragraph takes the break before it (the
        // paragraph's own format) and leaves the one before the next, also
        // when it starts the text: that break is the next paragraph's, and
        // an empty line is as tall as it says.
        if (from != 0 && atParagraphStart(document, from)) --from;
        if (to > from && atParagraphStart(document, to)) --to;
        mergeOver(cursor, from, to, format);
    }
    const int colorKeys[] = {RUN_KEY_FORE_COLOR, RUN_KEY_BACK_COLOR};
    for (int which : colorKeys) {
        for (const TextRun *run : mergeOrderOf(text, which)) {
            const QColor color = runColor(run);
            if (!color.isValid()) continue;
            QTextCharFormat format;
            if (which == RUN_KEY_FORE_COLOR)
                format.setForeground(QBrush(color));
            else
                format.setBackground(QBrush(color));
            mergeOver(cursor, docPosition(map, run->start), docPosition(map, run->start + run->length), format);
        }
    }
    const int flagKeys[] = {RUN_KEY_BOLD, RUN_KEY_ITALIC, RUN_KEY_UNDERLINE};
    for (int which : flagKeys) {
        QTextCharFormat format;
        if (which == RUN_KEY_BOLD) format.setFontWeight(BOLD_WEIGHT);
        if (which == RUN_KEY_ITALIC) format.setFontItalic(true);
        if (which == RUN_KEY_UNDERLINE) format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        for (const TextRun *run : runsOf(text, which))
            mergeOver(cursor, docPosition(map, run->start), docPosition(map, run->start + run->length), format);
    }
    for (const ValueSpan &value : values) {
        const int at = docPosition(map, value.start);
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.setObjectType(EMBEDDED_VALUE_OBJECT_TYPE);
        format.setProperty(EMBEDDED_VALUE_PROPERTY, value.record);
        cursor.setCharFormat(format);
    }
    if (!forEditing) {
        // From the last break to the first, so that every break finds its
        // place unmoved by the others; a break takes the place of the space
        // that ended its line.
        std::vector<int> breaks;
        for (const TextRun *run : runsOf(text, RUN_KEY_WRAP)) breaks.push_back(docPosition(map, run->start));
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
            cursor.setPosition(*it);
            if (*it > 0 && document->characterAt(*it - 1) == QLatin1Char(' ')) cursor.deletePreviousChar();
            cursor.insertBlock();
        }
    }
    cursor.endEditBlock();
}

int documentPositionToCharacter(const RichText *text, int position) {
    if (!text || position < 0) return -1;
    const TextMap map = mapText(text->text, valueSpans(text));
    // The forced breaks as richTextToDocument places them: one replaces the
    // space before it; any other adds a paragraph break, which moves every
    // later position one on.
    std::vector<int> breaks;
    for (const TextRun *run : runsOf(text, RUN_KEY_WRAP)) breaks.push_back(docPosition(map, run->start));
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    int unshifted = position;
    for (int at : breaks) {
        if (at > 0 && map.text.at(at - 1) == QLatin1Char(' ')) continue;
        const int added = at + (position - unshifted);
        if (position < added) break;
        if (position == added) return -1;
        --unshifted;
    }
    // The first character at that position: a value's later characters and
    // a CR LF pair's LF share their first one's.
    const auto found = std::lower_bound(map.position.begin(), map.position.end() - 1, unshifted);
    if (found == map.position.end() - 1 || *found != unshifted) return -1;
    return int(found - map.position.begin());
}

void documentToRichText(QTextDocument *document, RichText *text) {
    if (!document || !text) return;
    DocumentReader reader(document);
    reader.read(text);
}

QSizeF EmbeddedOjectHandler::intrinsicSize(QTextDocument *document, int, const QTextFormat &format) {
    const QString shown = recordText(format);
    const QFontMetricsF metrics(resolvedFont(document, format));
    return QSizeF(shown.isEmpty() ? 0 : metrics.boundingRect(shown).width(), metrics.height());
}

void EmbeddedOjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                                      const QTextFormat &format) {
    if (!painter) return;
    const QString shown = recordText(format);
    if (shown.isEmpty()) return;
    painter->setFont(resolvedFont(document, format));
    const double height = wholeValueFlag ? rect.height() * 0.85 : rect.height();
    painter->drawText(QPointF(std::trunc(rect.x()), std::trunc(rect.y() + height)), shown);
}

void EmbeddedOjectHandler::setWholeValue(bool on) { wholeValueFlag = on; }
bool EmbeddedOjectHandler::isWholeValue() { return wholeValueFlag; }
