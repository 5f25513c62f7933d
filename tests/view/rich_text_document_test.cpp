// Rich text to text document and back: markup through a RichText into a
// document (for editing or not) and back to markup, compared per character
// and, in the document, per position; forced breaks both ways; the embedded
// values' handler; the fonts the page texts name; seeded random texts.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/base/core_memory.h"
#include "core/objects/rich_text.h"
#include "view/rich_text_document.h"

namespace {

// Owns one RichText for a test: it is created as the member is initialised, filled from markup by
// the explicit constructor, and freed by the destructor. Copying is deleted, so only one Rich ever
// frees a given RichText.
struct Rich {
    RichText *rt = create_rich_text();
    Rich() {}
    // A markup the parser rejects fails the test with that markup as the message, but the object
    // stays usable, so later checks still run on whatever was parsed.
    explicit Rich(const char *markup) { EXPECT_EQ(1, parse_rich_text_markup(rt, markup)) << markup; }
    ~Rich() { free_rich_text(rt); }
    Rich(const Rich &) = delete;
    Rich &operator=(const Rich &) = delete;
};

// Writes the RichText back as markup and copies it into a std::string before the buffer is
// released, so callers never hold the core's memory.
std::string markupOf(const RichText *rt) {
    char *out = nullptr;
    EXPECT_EQ(1, write_rich_text_markup(rt, &out));
    // A null buffer from the writer maps to an empty string rather than building a string from a
    // null pointer.
    std::string text = out ? out : "";
    release_block(out);
    return text;
}

// Parses a markup and writes it straight back, giving the writer's own form. Expected markups are
// compared in this form, so they need not match the writer's spacing or tag order exactly as
// typed.
std::string normalized(const char *markup) {
    Rich rich(markup);
    return markupOf(rich.rt);
}

// A RichText with no text reads as the empty string, so comparisons do not need a null check.
std::string text(const RichText *rt) { return rt->text ? rt->text : ""; }

// The code points of a UTF-8 text (the tests' texts are valid).
std::vector<char32_t> codePoints(const std::string &utf8) {
    // Goes through UTF-16 so that a surrogate pair becomes one entry. Indices into the result are
    // code points, the unit that run starts and lengths count in.
    std::vector<char32_t> out;
    const QString s = QString::fromUtf8(utf8.c_str());
    for (int i = 0; i < s.size(); ++i) {
        // A high surrogate followed by a low one is combined and both units are consumed; for
        // example U+1D465 is two units here but one entry in the result. A high surrogate at the
        // very end is kept as its own unit.
        if (s[i].isHighSurrogate() && i + 1 < s.size()) {
            out.push_back(QChar::surrogateToUcs4(s[i], s[i + 1]));
            ++i;
        } else {
            out.push_back(s[i].unicode());
        }
    }
    return out;
}

// Adds a value run for the slot with the other arguments fixed as shown, and reports success as
// true when the core returned a run.
int addValue(RichText *rt, int slot, double value) {
    return add_rich_text_value_run(rt, slot, 0, 0, 0, 0, 1, 0, value) != nullptr;
}

// What each character of a RichText shows: the font (default filled in),
// emphasis, colours and the referenced slot. Later runs in chain order
// give way to earlier ones, as the conversion applies them.
std::vector<std::string> characterStyles(const RichText *rt, const char *defaultFace = "Arial", int defaultSize = 18) {
    // One slot per code point of the text, one vector per attribute; each run writes into the
    // characters it covers, and the vectors are merged into one string per character at the end.
    const int n = count_utf8_chars(rt->text);
    std::vector<std::string> font(n), fore(n), back(n), ref(n);
    std::vector<int> bold(n), italic(n), underline(n);
    std::vector<const TextRun *> runs;
    // Inserting at the front reverses the chain, so the first run of the chain is applied last and
    // overwrites what later runs wrote. With a chain of A then B, the loop applies B and then A,
    // and A decides the characters both cover.
    for (const TextRun *run = rt->runs; run; run = run->next) runs.insert(runs.begin(), run);
    for (const TextRun *run : runs) {
        const std::string key = run->key;
        // A run is clipped at the end of the text; characters past the text are ignored.
        for (int i = run->start; i < run->start + run->length && i < n; ++i) {
            double size;
            const char *face;
            int rgba[4];
            int flag, slot;
            // A font shows as "face/size" with the size rounded to the nearest point, so a
            // 13.5-point run reads as "Arial/14", the same rounding documentStyles applies.
            if (key == "Font" && read_font_run(run, &size, &face))
                font[i] = std::string(face) + "/" + std::to_string(int(std::lround(size)));
            else if ((key == "FC" || key == "BC") && read_color_run(run, rgba))
                (key == "FC" ? fore : back)[i] = std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," +
                                                  std::to_string(rgba[2]) + "," + std::to_string(rgba[3]);
            else if (key == "Bold")
                bold[i] = 1;
            else if (key == "Italic")
                italic[i] = 1;
            else if (key == "Underline")
                underline[i] = 1;
            else if (key == "EO" && read_object_ref_run(run, &flag, &slot))
                ref[i] = std::to_string(slot);
        }
    }
    // Characters with no Font run take the default face and size. The suffixes follow a fixed
    // order (B, I, U, FC, BC, EO), the same order documentStyles uses, so the two vectors compare
    // as equal strings.
    std::vector<std::string> out(n);
    for (int i = 0; i < n; ++i) {
        out[i] = (font[i].empty() ? std::string(defaultFace) + "/" + std::to_string(defaultSize) : font[i]) +
                 (bold[i] ? " B" : "") + (italic[i] ? " I" : "") + (underline[i] ? " U" : "") +
                 (fore[i].empty() ? "" : " FC:" + fore[i]) + (back[i].empty() ? "" : " BC:" + back[i]) +
                 (ref[i].empty() ? "" : " EO:" + ref[i]);
    }
    return out;
}

// The same description for every position of the document that is not a
// paragraph break (a character above U+FFFF once).
std::vector<std::string> documentStyles(QTextDocument *document) {
    // Walks blocks and their fragments. The break between blocks belongs to no fragment, so
    // paragraph breaks give no entry, matching withoutBreaks on the RichText side.
    std::vector<std::string> out;
    // Fragments that leave the family or size unset inherit the document's default font, so the
    // default is read once here.
    const QFont base = document->defaultFont();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // An empty family or a point size below 1 means the format does not set it, and the
            // default is shown instead.
            const QString family = f.fontFamily().isEmpty() ? base.family() : f.fontFamily();
            const double size = f.fontPointSize() >= 1 ? f.fontPointSize() : base.pointSizeF();
            std::string style = family.toStdString() + "/" + std::to_string(int(std::lround(size)));
            // 75 is the Qt 5 weight of QFont::Bold; any other weight counts as not bold.
            if (f.fontWeight() == 75) style += " B";
            if (f.fontItalic()) style += " I";
            if (f.fontUnderline()) style += " U";
            auto color = [](const QBrush &brush) {
                const QColor c = brush.color();
                return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) +
                       "," + std::to_string(c.alpha());
            };
            // A brush of style NoBrush means the colour is not set; a set colour is written with
            // its alpha, in the same "r,g,b,a" form as characterStyles.
            if (f.foreground().style() != Qt::NoBrush) style += " FC:" + color(f.foreground());
            if (f.background().style() != Qt::NoBrush) style += " BC:" + color(f.background());
            const QString part = fragment.text();
            for (int i = 0; i < part.size(); ++i) {
                std::string s = style;
                // An object replacement character of the embedded value type stands for a
                // reference. Its slot is the first four bytes of the record, read only when the
                // record has exactly EMBEDDED_VALUE_RECORD_BYTES; a record of any other size
                // leaves slot 0 and shows " EO:0".
                if (part[i] == QChar::ObjectReplacementCharacter && f.objectType() == EMBEDDED_VALUE_OBJECT_TYPE) {
                    int slot = 0;
                    const QByteArray record = f.property(EMBEDDED_VALUE_PROPERTY).toByteArray();
                    if (record.size() == EMBEDDED_VALUE_RECORD_BYTES) std::memcpy(&slot, record.constData(), 4);
                    s += " EO:" + std::to_string(slot);
                }
                out.push_back(s);
                // Skipping the low half of a surrogate pair gives one entry per code point, so
                // positions line up with codePoints and characterStyles.
                if (part[i].isHighSurrogate()) ++i;
            }
        }
    }
    return out;
}

// Styles of the characters that are not breaks (an LF after a CR is part of
// its break).
std::vector<std::string> withoutBreaks(const RichText *rt, const std::vector<std::string> &styles) {
    // Drops the styles of break characters by code point index: LF, CR and U+2029, the Unicode
    // paragraph separator. Both halves of a CR LF are dropped, as the document shows neither.
    std::vector<std::string> out;
    const std::vector<char32_t> chars = codePoints(text(rt));
    // Stops at the shorter of the text and the style list, so a style list that is too short gives
    // a shorter result rather than reading past its end.
    for (size_t i = 0; i < chars.size() && i < styles.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '\n' || c == '\r' || c == 0x2029) continue;
        out.push_back(styles[i]);
    }
    return out;
}

// Each run must lie within the text counted in code points: a run of length 0, or one ending
// exactly at the end of the text, passes.
bool runsInside(const RichText *rt) {
    const int n = count_utf8_chars(rt->text);
    for (const TextRun *run = rt->runs; run; run = run->next) {
        if (run->start < 0 || run->length < 0 || run->start + run->length > n) return false;
    }
    return true;
}

// A null text counts as valid. Decoding replaces bad sequences with the replacement character, so
// the round trip reproduces the bytes and contains no replacement character only when every byte
// sequence decoded cleanly.
bool validUtf8(const RichText *rt) {
    if (!rt->text) return true;
    const int bytes = int(std::strlen(rt->text));
    return QString::fromUtf8(rt->text).toUtf8() == QByteArray(rt->text, bytes) &&
           !QString::fromUtf8(rt->text).contains(QChar(QChar::ReplacementCharacter));
}

// References lie on one "-" each.
bool referencesOnDashes(const RichText *rt) {
    // Each EO run must cover exactly one code point, and that code point must be "-"; a reference
    // that grew, shrank or moved off its dash fails.
    const std::vector<char32_t> chars = codePoints(text(rt));
    for (const TextRun *run = rt->runs; run; run = run->next) {
        if (std::strcmp(run->key, "EO") != 0) continue;
        if (run->length != 1 || run->start >= int(chars.size()) || chars[run->start] != '-') return false;
    }
    return true;
}

// One case of the table: the markup, the value records to add, the document's plain text, the
// markup expected back from an edit, and the default font the document must take.
struct Row {
    const char *name;
    const char *markup;
    std::vector<std::pair<int, double>> values;   // Val runs: slot, value
    const char *documentText;                     // the document's plain text, for editing
    const char *back;                             // the markup that comes back from editing
    const char *defaultFace;
    int defaultSize;
};

QString fromUtf8(const char *s) { return QString::fromUtf8(s); }

}  // namespace

// Each row is converted in both modes; the default font, plain text and per-character styles are
// checked in the document, and the markup is checked after converting back when editing.
TEST(RichTextDocument, TableOfRunKindsThereAndBack) {
    const Row rows[] = {
        {"leading font", "<FONT face=\"Times New Roman\" size=\"12\">abc</FONT>", {}, "abc",
         "<FONT face=\"Times New Roman\" size=\"12\">abc</FONT>", "Times New Roman", 12},
        {"inner font", "ab<FONT face=\"Courier New\" size=\"20\">cd</FONT>ef", {}, "abcdef",
         "<FONT face=\"Arial\" size=\"18\">ab</FONT><FONT face=\"Courier New\" size=\"20\">cd</FONT>"
         "<FONT face=\"Arial\" size=\"18\">ef</FONT>",
         "Arial", 18},
        {"bold", "a<B>bc</B>d", {}, "abcd", "<FONT face=\"Arial\" size=\"18\">a<B>bc</B>d</FONT>", "Arial", 18},
        {"italic", "<I>a</I>bcd", {}, "abcd", "<FONT face=\"Arial\" size=\"18\"><I>a</I>bcd</FONT>", "Arial", 18},
        {"underline", "abc<U>d</U>", {}, "abcd", "<FONT face=\"Arial\" size=\"18\">abc<U>d</U></FONT>", "Arial", 18},
        {"foreground with alpha", "<FC color=\"255 0 0 128\">ab</FC>c", {}, "abc",
         "<FONT face=\"Arial\" size=\"18\"><FC color=\"255 0 0 128\">ab</FC>c</FONT>", "Arial", 18},
        {"background with alpha", "a<BC color=\"0 0 255 64\">bc</BC>", {}, "abc",
         "<FONT face=\"Arial\" size=\"18\">a<BC color=\"0 0 255 64\">bc</BC></FONT>", "Arial", 18},
        {"runs across a paragraph break", "<B>ab<br/>c</B>d", {}, "ab\xe2\x80\xa9" "cd",
         "<FONT face=\"Arial\" size=\"18\"><B>ab<br/>c</B>d</FONT>", "Arial", 18},
        {"run ending at a paragraph end", "<I>ab</I><br/>c", {}, "ab\xe2\x80\xa9" "c",
         "<FONT face=\"Arial\" size=\"18\"><I>ab<br/></I>c</FONT>", "Arial", 18},
        {"value with its record", "x=<REF ref=\"7\">-</REF>", {{7, 2.5}}, "x=\xef\xbf\xbc",
         "<FONT face=\"Arial\" size=\"18\">x=<REF ref=\"7\">-</REF></FONT>", "Arial", 18},
        {"value without record", "x<REF ref=\"7\">-</REF>", {}, "x-", "<FONT face=\"Arial\" size=\"18\">x-</FONT>",
         "Arial", 18},
        {"value of another slot", "x<REF ref=\"7\">-</REF>", {{8, 1}}, "x-",
         "<FONT face=\"Arial\" size=\"18\">x-</FONT>", "Arial", 18},
        {"record alone", "abc", {{3, 4}}, "abc", "<FONT face=\"Arial\" size=\"18\">abc</FONT>", "Arial", 18},
        {"two equal values side by side", "<REF ref=\"7\">-</REF><REF ref=\"7\">-</REF>", {{7, 2}},
         "\xef\xbf\xbc\xef\xbf\xbc",
         "<FONT face=\"Arial\" size=\"18\"><REF ref=\"7\">-</REF><REF ref=\"7\">-</REF></FONT>", "Arial", 18},
        {"forced break", "aa <wr/>bb", {}, "aa bb", "<FONT face=\"Arial\" size=\"18\">aa bb</FONT>", "Arial", 18},
        {"empty text with its font", "<FONT face=\"Verdana\" size=\"30\"></FONT>", {}, "",
         "<FONT face=\"Verdana\" size=\"30\"></FONT>", "Verdana", 30},
        {"four-byte characters", "\xf0\x9d\x91\xa5=<B>2</B>\xf0\x9f\x98\x80<I>y</I>", {},
         "\xf0\x9d\x91\xa5=2\xf0\x9f\x98\x80y",
         "<FONT face=\"Arial\" size=\"18\">\xf0\x9d\x91\xa5=<B>2</B>\xf0\x9f\x98\x80<I>y</I></FONT>", "Arial", 18},
        {"CR LF", "a\r\n<B>b</B>c", {}, "a\xe2\x80\xa9" "bc", "<FONT face=\"Arial\" size=\"18\">a<br/><B>b</B>c</FONT>",
         "Arial", 18},
        {"leading empty line", "<FONT face=\"Arial\" size=\"12\"><br/>abc</FONT>", {}, "\xe2\x80\xa9" "abc",
         "<FONT face=\"Arial\" size=\"12\"><br/>abc</FONT>", "Arial", 12},
        {"13.5 points come back as 14", "", {}, "ab", "<FONT face=\"Arial\" size=\"14\">ab</FONT>", "Arial", 14},
        // A tag inside another of its kind decides for its characters.
        {"font inside a font",
         "<FONT face=\"Courier New\" size=\"9\">a<FONT face=\"Verdana\" size=\"30\">b</FONT>c</FONT>", {}, "abc",
         "<FONT face=\"Courier New\" size=\"9\">a</FONT><FONT face=\"Verdana\" size=\"30\">b</FONT>"
         "<FONT face=\"Courier New\" size=\"9\">c</FONT>",
         "Courier New", 9},
        {"font around the same characters",
         "<FONT face=\"Courier New\" size=\"9\"><FONT face=\"Verdana\" size=\"30\">ab</FONT></FONT>", {}, "ab",
         "<FONT face=\"Verdana\" size=\"30\">ab</FONT>", "Verdana", 30},
        {"colour inside a colour", "<FC color=\"255 0 0 255\">a<FC color=\"0 128 0 255\">b</FC>c</FC>", {}, "abc",
         "<FONT face=\"Arial\" size=\"18\"><FC color=\"255 0 0 255\">a</FC><FC color=\"0 128 0 255\">b</FC>"
         "<FC color=\"255 0 0 255\">c</FC></FONT>",
         "Arial", 18},
        {"background inside a background", "<BC color=\"0 0 255 64\"><BC color=\"9 9 9 255\">a</BC>b</BC>", {}, "ab",
         "<FONT face=\"Arial\" size=\"18\"><BC color=\"9 9 9 255\">a</BC><BC color=\"0 0 255 64\">b</BC></FONT>",
         "Arial", 18},
    };
    // The row's name is used both as the trace label and to pick out the rows that need special
    // treatment below.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rich in(row.markup);
        // This row has an empty markup: its text and a 13.5-point run are set directly, and both
        // the default size and the size written back round to 14.
        if (std::string(row.name) == "13.5 points come back as 14") {
            set_rich_text_string(in.rt, "ab");
            add_rich_text_font_run(in.rt, 0, 2, "Arial", 13.5);
        }
        // Value records are added after parsing; a failure stops the test, as the row's
        // expectations would be meaningless without them.
        for (const auto &value : row.values) ASSERT_TRUE(addValue(in.rt, value.first, value.second));
        for (bool editing : {true, false}) {
            SCOPED_TRACE(editing ? "editing" : "not editing");
            QTextDocument document;
            // A width of -1 lays the text out unbounded, so no line wraps and no wrap marks come
            // back from layout.
            document.setTextWidth(-1);
            richTextToDocument(&document, in.rt, editing);
            // The default font comes from the leading font run, or Arial at 18 points when there
            // is none, as the rows' last two fields state.
            EXPECT_EQ(QString::fromUtf8(row.defaultFace), document.defaultFont().family());
            EXPECT_EQ(row.defaultSize, int(std::lround(document.defaultFont().pointSizeF())));
            // Drawn without editing, a forced break replaces a space, so the document's text and
            // positions differ from the RichText's; those rows check only the plain text in the
            // else branch.
            if (editing || !std::strstr(row.markup, "<wr/>")) {
                QString plain;
                // Block texts joined with QChar::ParagraphSeparator rebuild the plain text in the
                // form the rows' documentText uses for breaks.
                for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
                    if (b != document.begin()) plain += QChar(QChar::ParagraphSeparator);
                    plain += b.text();
                }
                EXPECT_EQ(fromUtf8(row.documentText), plain);
                // Per position: every character shows what its character had.
                std::vector<std::string> expected = withoutBreaks(in.rt, characterStyles(in.rt, row.defaultFace, row.defaultSize));
                // A reference with its record is an embedded value; one without stays "-".
                for (std::string &s : expected) {
                    // A reference becomes an embedded value only with a record for its own slot:
                    // rows without records, and the row whose record is for slot 8 while the
                    // reference names 7, show a plain "-" with no EO mark.
                    const size_t eo = s.find(" EO:");
                    if (eo != std::string::npos && row.values.empty()) s.erase(eo);
                    if (eo != std::string::npos && std::string(row.name) == "value of another slot") s.erase(eo);
                }
                EXPECT_EQ(expected, documentStyles(&document));
            } else {
                // The break takes the place of the space that ended the line.
                EXPECT_EQ(QStringLiteral("aa\nbb"), document.toPlainText());
            }
            // Whatever the mode, the text coming back must keep runs inside it and references on
            // dashes; the exact markup is compared only after editing, since drawing changes
            // forced breaks into paragraphs.
            Rich back;
            documentToRichText(&document, back.rt);
            EXPECT_TRUE(runsInside(back.rt));
            EXPECT_TRUE(referencesOnDashes(back.rt));
            if (editing) {
                EXPECT_EQ(normalized(row.back), markupOf(back.rt));
            }
        }
    }
}

// Bold covers "ab" only, yet comes back from the document as start 0 and length 3 on "ab\nc",
// taking in the newline that ends the paragraph.
TEST(RichTextDocument, EveryBreakOfTwoParagraphsAndTheRunsOverIt) {
    // "ab" and "c": every run that covers the end of the first paragraph comes
    // back one character longer, over the newline.
    Rich in("<FONT face=\"Arial\" size=\"18\"><B>ab</B><br/>c</FONT>");
    QTextDocument document;
    richTextToDocument(&document, in.rt, true);
    EXPECT_EQ(2, document.blockCount());
    Rich back;
    documentToRichText(&document, back.rt);
    // The paragraph break comes back as a single "\n" in the text.
    EXPECT_EQ("ab\nc", text(back.rt));
    EXPECT_EQ(normalized("<FONT face=\"Arial\" size=\"18\"><B>ab<br/></B>c</FONT>"), markupOf(back.rt));
    const TextRun *bold = find_rich_text_run(back.rt, "Bold");
    ASSERT_NE(nullptr, bold);
    EXPECT_EQ(0, bold->start);
    EXPECT_EQ(3, bold->length);
    ASSERT_NE(nullptr, bold->value);
    // Checks the fifth byte of the bold run's stored value as well as its range.
    EXPECT_EQ('1', bold->value[4]);
}

// The heights of a document's lines as laid out.
std::vector<double> lineHeights(QTextDocument *document) {
    // The document size is asked for first so that the layout runs before the block rectangles are
    // read.
    document->documentLayout()->documentSize();
    std::vector<double> heights;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        heights.push_back(document->documentLayout()->blockBoundingRect(block).height());
    return heights;
}

// An empty line takes its height from the break before it: a size chosen
// over the end of "ab" and the lines after it makes the empty line as tall
// in the text drawn, and in the editor opened again, as in the editor where
// it was chosen.
TEST(RichTextDocument, AnEmptyLineKeepsTheSizeOfTheBreakBeforeIt) {
    // Two breaks make three paragraphs: "ab", an empty one, and "c".
    Rich in("<FONT face=\"Arial\" size=\"18\">ab<br/><br/>c</FONT>");
    QTextDocument edited;
    richTextToDocument(&edited, in.rt, true);
    QTextCursor cursor(&edited);
    // The selection runs from after "ab" to the end, so it covers the first break, the empty
    // paragraph and "c", but no character of "ab".
    cursor.setPosition(2);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat large;
    large.setFontPointSize(80);
    cursor.mergeCharFormat(large);
    const std::vector<double> shown = lineHeights(&edited);
    ASSERT_EQ(3u, shown.size());
    // The empty line laid out at 80 points is more than twice as tall as the 18-point "ab" line,
    // showing it took the chosen size.
    ASSERT_GT(shown[1], 2 * shown[0]) << "the empty line is as tall as the size chosen";

    Rich back;
    documentToRichText(&edited, back.rt);
    // Reopened for drawing and for editing, the converted text must give exactly the same line
    // heights as the editor where the size was chosen.
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        QTextDocument again;
        richTextToDocument(&again, back.rt, editing);
        EXPECT_EQ(shown, lineHeights(&again)) << markupOf(back.rt);
    }
}

TEST(RichTextDocument, TextTypedAfterAValueStaysText) {
    Rich in("x=<REF ref=\"7\">-</REF>");
    ASSERT_TRUE(addValue(in.rt, 7, 2));
    QTextDocument document;
    richTextToDocument(&document, in.rt, true);
    // Typing after the value takes the value's character format.
    // Typing after the value takes the value's character format, its record
    // included, as an editor's cursor hands it on.
    QTextCursor cursor(&document);
    // Positions 0 and 1 are "x" and "=", so the selection from 2 to 3 is the value's character,
    // and its format carries the embedded value type.
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    const QTextCharFormat valueFormat = cursor.charFormat();
    ASSERT_EQ(EMBEDDED_VALUE_OBJECT_TYPE, valueFormat.objectType());
    cursor.movePosition(QTextCursor::End);
    // The typed text carries the value's format, record included, as the check on position 3
    // confirms.
    cursor.insertText(QStringLiteral("5 cm"), valueFormat);
    cursor.setPosition(3);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    EXPECT_TRUE(cursor.charFormat().hasProperty(EMBEDDED_VALUE_PROPERTY));
    Rich back;
    documentToRichText(&document, back.rt);
    // Only the replacement character becomes a reference: the typed "5 cm" comes back as plain
    // text after the "-", with no reference of its own.
    EXPECT_EQ("x=-5 cm", text(back.rt));
    EXPECT_EQ(normalized("<FONT face=\"Arial\" size=\"18\">x=<REF ref=\"7\">-</REF>5 cm</FONT>"), markupOf(back.rt));
}

TEST(RichTextDocument, PositionsAfterFourByteCharactersAndCrLf) {
    // U+1D465 is two UTF-16 units: the bold lands on "2", not on "=".
    Rich in("\xf0\x9d\x91\xa5=<B>2</B>");
    // The document positions count UTF-16 units, the RichText counts code points: position 3 in
    // the document is index 2 in the text.
    QTextDocument document;
    richTextToDocument(&document, in.rt, true);
    QTextCursor at(&document);
    at.setPosition(3);   // after the two units of U+1D465 and "="
    at.setPosition(4, QTextCursor::KeepAnchor);
    EXPECT_EQ(75, at.charFormat().fontWeight());
    at.setPosition(2);
    at.setPosition(3, QTextCursor::KeepAnchor);
    EXPECT_NE(75, at.charFormat().fontWeight());
    Rich back;
    documentToRichText(&document, back.rt);
    const TextRun *bold = find_rich_text_run(back.rt, "Bold");
    ASSERT_NE(nullptr, bold);
    // Back in the RichText, bold starts at code point 2: one for U+1D465 and one for "=".
    EXPECT_EQ(2, bold->start);
    EXPECT_EQ(1, bold->length);

    // CR LF is one break; runs after it keep their characters.
    Rich crlf("a\r\nb\r\n<U>c</U>");
    // The same document is filled again; the block count of 3 shows the earlier content was
    // replaced.
    richTextToDocument(&document, crlf.rt, true);
    EXPECT_EQ(3, document.blockCount());
    Rich back2;
    documentToRichText(&document, back2.rt);
    EXPECT_EQ("a\nb\nc", text(back2.rt));
    const TextRun *under = find_rich_text_run(back2.rt, "Underline");
    ASSERT_NE(nullptr, under);
    // In "a\nb\nc" each CR LF came back as one "\n", so "c" sits at index 4: a, break, b, break,
    // c.
    EXPECT_EQ(4, under->start);
    EXPECT_EQ(1, under->length);
}

TEST(RichTextDocument, ForcedBreaksBothWays) {
    // "aa bb cc" at margin 0 and 40 pixels: the lines are "aa ", "bb ", "cc".
    Rich in("<FONT face=\"Arial\" size=\"18\">aa bb cc</FONT>");
    // With no margin and 40 pixels of width, the three words wrap onto three lines, and each line
    // start after the first comes back as a WR mark.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(40);
    richTextToDocument(&document, in.rt, true);
    Rich back;
    documentToRichText(&document, back.rt);
    EXPECT_EQ("aa bb cc", text(back.rt));
    std::vector<int> wraps;
    for (const TextRun *run = back.rt->runs; run; run = run->next) {
        // Inserting at the front reverses the chain order, so the starts are compared in the
        // reverse of their chain order.
        if (std::strcmp(run->key, "WR") == 0) wraps.insert(wraps.begin(), run->start);
    }
    // Marks at 3 and 6 sit after "aa " and "bb ", where the second and third lines begin.
    EXPECT_EQ((std::vector<int>{3, 6}), wraps);
    EXPECT_EQ(normalized("<FONT face=\"Arial\" size=\"18\">aa <wr/>bb <wr/>cc</FONT>"), markupOf(back.rt));

    // Drawn (not edited), the marks become paragraph breaks in place of the spaces.
    QTextDocument shown;
    // Drawn, each mark becomes a paragraph break that takes the place of the space before it,
    // giving "aa\nbb\ncc".
    richTextToDocument(&shown, back.rt, false);
    EXPECT_EQ(QStringLiteral("aa\nbb\ncc"), shown.toPlainText());
    // A break at the very start, and one that follows no space.
    Rich odd("<wr/>ab<wr/>cd");
    // A mark at 0 makes a leading empty paragraph, and one after "ab", where there is no space,
    // adds a break without removing a character.
    richTextToDocument(&shown, odd.rt, false);
    EXPECT_EQ(QStringLiteral("\nab\ncd"), shown.toPlainText());

    // One line per paragraph gives no mark.
    Rich wide("<FONT face=\"Arial\" size=\"18\">aa bb cc<br/>dd</FONT>");
    QTextDocument unbounded;
    // At 1000 pixels each paragraph fits on one line, so no WR mark comes back.
    unbounded.setTextWidth(1000);
    richTextToDocument(&unbounded, wide.rt, true);
    Rich none;
    documentToRichText(&unbounded, none.rt);
    EXPECT_EQ(nullptr, find_rich_text_run(none.rt, "WR"));

    // A line the user ended with a line separator (Shift+Return in the
    // editor) is no wrap: marked, it drew as an empty line more.
    QTextDocument typed;
    typed.setTextWidth(1000);
    typed.setDefaultFont(QFont(QStringLiteral("Arial"), 18));
    QTextCursor cursor(&typed);
    cursor.insertText(QStringLiteral("ab") + QChar(QChar::LineSeparator) + QStringLiteral("cd"));
    Rich separated;
    documentToRichText(&typed, separated.rt);
    // The line separator stays in the text as typed, and no WR mark is made for the line it ends.
    EXPECT_EQ("ab\xe2\x80\xa8" "cd", text(separated.rt));
    EXPECT_EQ(nullptr, find_rich_text_run(separated.rt, "WR"));
    QTextDocument drawn;
    richTextToDocument(&drawn, separated.rt, false);
    // Drawn, the separator stays a line break inside one paragraph, not a new block.
    EXPECT_EQ(1, drawn.blockCount());
}

TEST(RichTextDocument, DefaultFontAndEmptyFonts) {
    // A text with no font run gives the default of Arial at 18 points.
    Rich plain("abc");
    QTextDocument document;
    richTextToDocument(&document, plain.rt, true);
    EXPECT_EQ(QStringLiteral("Arial"), document.defaultFont().family());
    EXPECT_EQ(18.0, document.defaultFont().pointSizeF());

    // A stored run without face or size (as older edits wrote them) keeps the
    // default's.
    Rich empty;
    set_rich_text_string(empty.rt, "\nab");
    // A font run with an empty face and size 0 covers only the leading "\n"; "ab" gets Verdana at
    // 12.
    ASSERT_NE(nullptr, add_rich_text_font_run(empty.rt, 0, 1, "", 0));
    ASSERT_NE(nullptr, add_rich_text_font_run(empty.rt, 1, 2, "Verdana", 12));
    richTextToDocument(&document, empty.rt, true);
    EXPECT_EQ(QStringLiteral("Arial"), document.defaultFont().family());
    Rich back;
    documentToRichText(&document, back.rt);
    // Every font run that comes back has a face and a size of at least 1: the empty run took the
    // default's values.
    for (const TextRun *run = back.rt->runs; run; run = run->next) {
        double size;
        const char *face;
        if (!read_font_run(run, &size, &face)) continue;
        EXPECT_STRNE("", face);
        EXPECT_GE(size, 1);
    }
    EXPECT_EQ(normalized("<FONT face=\"Arial\" size=\"18\"><br/></FONT><FONT face=\"Verdana\" size=\"12\">ab</FONT>"),
              markupOf(back.rt));
}

TEST(RichTextDocument, FilledContextGivesEveryParagraphItsBackground) {
    Rich in("ab<br/>c<wr/>d");
    // The context is zero-filled, so every field besides the fill flag and colour starts at zero.
    in.rt->context = static_cast<RichTextContext *>(allocate_cleared(sizeof(RichTextContext)));
    in.rt->context->filled = 1;
    const double fill[4] = {1.0, 0.5, 0.0, 1.0};
    std::memcpy(in.rt->context->fill_color, fill, sizeof fill);
    QTextDocument document;
    // The paragraph break and the wrap mark each start a block when drawn, so "ab", "c" and "d"
    // make three blocks.
    richTextToDocument(&document, in.rt, false);
    EXPECT_EQ(3, document.blockCount());
    // The fill components 1.0, 0.5, 0.0 and 1.0 map to 255, 127, 0 and 255: 0.5 times 255 is
    // 127.5, taken down to 127.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        EXPECT_EQ(QColor(255, 127, 0, 255), b.blockFormat().background().color());
    // The context stays with the text through an edit.
    documentToRichText(&document, in.rt);
    ASSERT_NE(nullptr, in.rt->context);
    EXPECT_EQ(1, in.rt->context->filled);
}

TEST(RichTextDocument, HandlerSizeAndBaselines) {
    Rich in("<FONT face=\"Arial\" size=\"18\"><REF ref=\"4\">-</REF></FONT>");
    ASSERT_TRUE(addValue(in.rt, 4, 12.5));
    QTextDocument document;
    EmbeddedOjectHandler handler;
    // The handler is registered for the embedded value type, so the layout asks it for the value's
    // size and drawing.
    document.documentLayout()->registerHandler(EMBEDDED_VALUE_OBJECT_TYPE, &handler);
    richTextToDocument(&document, in.rt, true);
    QTextCursor cursor(&document);
    cursor.setPosition(1);
    const QTextCharFormat format = cursor.charFormat();
    ASSERT_EQ(EMBEDDED_VALUE_OBJECT_TYPE, format.objectType());
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(18);
    const QFontMetricsF metrics(font);
    // The value 12.5 is measured as the text "12.5" in the character's font: its width is the
    // text's bounding width, its height the font's line height.
    const QSizeF size = handler.intrinsicSize(&document, 0, format);
    EXPECT_DOUBLE_EQ(metrics.boundingRect(QStringLiteral("12.5")).width(), size.width());
    EXPECT_DOUBLE_EQ(metrics.height(), size.height());

    // Drawn with its baseline on the box's bottom, or at 0.85 of its height
    // for a text that is one value alone.
    const QRectF box(10.7, 5.6, 80, 40);
    // The box runs from y 5.6 to 45.6. On the box's bottom the baseline is at 45.6, truncated to
    // 45; as a whole value it is at 0.85 of 40, that is 34, so 39.6, truncated to 39. Either way
    // the text starts at x 10.
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        QImage drawn(120, 60, QImage::Format_ARGB32), expected(120, 60, QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        expected.fill(Qt::white);
        {
            QPainter painter(&drawn);
            // The whole-value flag is static, so it is set only around the draw and reset at once;
            // the check after the loop confirms it ends false.
            EmbeddedOjectHandler::setWholeValue(whole);
            handler.drawObject(&painter, box, &document, 0, format);
            EmbeddedOjectHandler::setWholeValue(false);
        }
        {
            QPainter painter(&expected);
            painter.setFont(font);
            painter.drawText(QPointF(10, std::trunc(5.6 + (whole ? 34.0 : 40.0))), QStringLiteral("12.5"));
        }
        EXPECT_EQ(expected, drawn);
    }
    EXPECT_FALSE(EmbeddedOjectHandler::isWholeValue());

    // A record of another size shows nothing.
    QTextCharFormat bad = format;
    // A 12-byte record is not the record size, so the handler gives the value no width.
    bad.setProperty(EMBEDDED_VALUE_PROPERTY, QByteArray(12, 'x'));
    EXPECT_EQ(0.0, handler.intrinsicSize(&document, 0, bad).width());

    // Laid out and painted, the value shows in the text.
    document.setDocumentMargin(0);
    QImage page(200, 60, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        document.drawContents(&painter);
    }
    // The dark pixels are counted only in the columns the value occupies, starting at x 0 with no
    // margin.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < int(size.width()) + 2; ++x) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

TEST(RichTextDocument, PageFontsAreTheLiberationFaces) {
    struct Face {
        const char *name;
        const char *family;
        // Advances are given in font units of a 2048-unit em; at 24 pixels, for example, Arial's
        // 'a' is 1139 times 24 divided by 2048, about 13.35 pixels.
        std::map<char, int> advances;   // font units of 2048 per em
    } faces[] = {
        {"Arial", "Liberation Sans", {{'a', 1139}, {'m', 1706}, {'i', 455}, {'W', 1933}, {' ', 569}}},
        {"Times New Roman", "Liberation Serif", {{'a', 909}, {'m', 1593}, {'i', 569}, {'W', 1933}, {' ', 512}}},
        {"Courier New", "Liberation Mono", {{'a', 1229}, {'m', 1229}, {'i', 1229}, {'W', 1229}, {' ', 1229}}},
    };
    for (const Face &face : faces) {
        SCOPED_TRACE(face.name);
        QFont font(QString::fromLatin1(face.name));
        font.setPointSizeF(18);
        // The page's font names resolve to the Liberation families, whose advances match the named
        // fonts.
        EXPECT_EQ(QString::fromLatin1(face.family), QFontInfo(font).family());
        // 18 points at 96 dots per inch is 18 times 96 divided by 72, that is 24 pixels.
        EXPECT_EQ(24, QFontInfo(font).pixelSize());   // 18 points at 96 dpi
        const QFontMetricsF metrics(font);
        for (const auto &advance : face.advances) {
            SCOPED_TRACE(advance.first);
            EXPECT_NEAR(advance.second * 24.0 / 2048.0, metrics.horizontalAdvance(QChar(advance.first)), 0.5);
        }
    }
}

TEST(RichTextDocument, SeededRandomTextsThereAndBack) {
    std::mt19937 random(20261212);
    const char *const pieces[] = {"a", "b", " ", "-", "\xc3\xa9", "\xf0\x9d\x91\xa5", "\xf0\x9f\x98\x80", "\r",
                                  "\n", "\r\n", "\xef\xbf\xbc", "7", "\xe2\x80\xa8", "\t"};
    const char *const faces[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
    // Each round builds a text of up to 24 random pieces, including CR, LF, CR LF and four-byte
    // characters, and up to 10 random runs over it.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        Rich in;
        std::string s;
        const int pieceCount = std::uniform_int_distribution<int>(0, 24)(random);
        for (int i = 0; i < pieceCount; ++i) s += pieces[std::uniform_int_distribution<int>(0, 13)(random)];
        ASSERT_EQ(1, set_rich_text_string(in.rt, s.c_str()));
        const int n = count_utf8_chars(in.rt->text);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int runCount = pick(0, 10);
        // An empty text gets no runs: pick(0, n - 1) would otherwise ask for a range whose low end
        // is above its high end.
        for (int r = 0; r < runCount && n > 0; ++r) {
            const int start = pick(0, n - 1);
            // The length is at most n - start, so each run ends within the text, and a length of 0
            // is allowed.
            const int length = pick(0, n - start);
            const int rgba[4] = {pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255)};
            switch (pick(0, 10)) {
            // Font sizes run from 1 to 80 points in half-point steps, so rounding to whole points
            // is exercised.
            case 0: add_rich_text_font_run(in.rt, start, length, faces[pick(0, 3)], pick(1, 80) + 0.5 * pick(0, 1)); break;
            case 1: add_rich_text_bold_run(in.rt, start, length, 1); break;
            case 2: add_rich_text_italic_run(in.rt, start, length, 1); break;
            case 3: add_rich_text_underline_run(in.rt, start, length, 1); break;
            case 4: add_rich_text_fore_color_run(in.rt, start, length, rgba); break;
            case 5: add_rich_text_back_color_run(in.rt, start, length, rgba); break;
            case 6: add_rich_text_object_ref(in.rt, start, pick(1, 3)); break;
            case 7: addValue(in.rt, pick(1, 3), pick(-50, 50) / 4.0); break;
            case 8: add_rich_text_wrap_mark(in.rt, pick(0, n)); break;
            case 9: add_rich_text_color_run(in.rt, rgba, "BBC", 0, 0); break;
            default: add_rich_text_font_run(in.rt, 0, n, faces[pick(0, 3)], 12); break;
            }
        }
        for (bool editing : {true, false}) {
            QTextDocument document;
            // Half the documents are unbounded; the others are 20 to 200 pixels wide, so wrap
            // marks also come back from layout.
            document.setTextWidth(pick(0, 1) ? -1 : pick(20, 200));
            richTextToDocument(&document, in.rt, editing);
            Rich back;
            documentToRichText(&document, back.rt);
            EXPECT_TRUE(validUtf8(back.rt)) << markupOf(in.rt);
            EXPECT_TRUE(runsInside(back.rt)) << markupOf(in.rt);
            EXPECT_TRUE(referencesOnDashes(back.rt)) << markupOf(in.rt);
            // Again from what came back: the same text.
            QTextDocument again;
            again.setTextWidth(-1);
            richTextToDocument(&again, back.rt, true);
            Rich twice;
            documentToRichText(&again, twice.rt);
            EXPECT_EQ(text(back.rt), text(twice.rt)) << markupOf(in.rt);
        }
    }
}

// Seeded texts with overlapping runs of every kind, as stored (read from their
// markup) and as the core holds them: each character shows in the document
// what the core reads for it, and an edit taken back shows the same again.
TEST(RichTextDocument, SeededOverlappingRunsShowAsTheCoreReadsThem) {
    const char *const pieces[] = {"a", "b", " ", "\xc3\xa9", "\xf0\x9f\x98\x80", "\t", "\xd7\xa9", "7", "\n"};
    const char *const faces[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
    // 400 seeds, each with its own generator, so a failing case is repeated from the seed shown in
    // the trace.
    for (unsigned seed = 42600000; seed < 42600400; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        Rich held;
        std::string s;
        for (int i = pick(1, 12); i > 0; --i) s += pieces[pick(0, 8)];
        ASSERT_EQ(1, set_rich_text_string(held.rt, s.c_str()));
        const int n = count_utf8_chars(held.rt->text);
        for (int r = pick(0, 6); r > 0; --r) {
            // Runs overlap freely; colours are fully opaque, and sizes are whole points from 6 to
            // 40.
            const int start = pick(0, n - 1), length = pick(0, n - start);
            const int rgba[4] = {pick(0, 255), pick(0, 255), pick(0, 255), 255};
            switch (pick(0, 5)) {
            case 0: case 1: add_rich_text_font_run(held.rt, start, length, faces[pick(0, 3)], pick(6, 40)); break;
            case 2: add_rich_text_bold_run(held.rt, start, length, 1); break;
            case 3: add_rich_text_fore_color_run(held.rt, start, length, rgba); break;
            case 4: add_rich_text_back_color_run(held.rt, start, length, rgba); break;
            default: add_rich_text_italic_run(held.rt, start, length, 1); break;
            }
        }
        const std::string markup = markupOf(held.rt);
        Rich stored(markup.c_str());
        // Odd seeds use the runs as added, even seeds the same text parsed back from its markup,
        // so both forms are checked against the core's reading.
        const RichText *text = seed % 2 ? held.rt : stored.rt;
        QTextDocument document;
        richTextToDocument(&document, text, true);
        double size = 18;
        const char *face = "Arial";
        // The default face and size come from the leading font run, falling back to Arial at 18
        // when it cannot be read; sizes are whole here, so the cast to int loses nothing.
        if (!read_font_run(find_rich_text_leading_run(text, "Font"), &size, &face)) size = 18, face = "Arial";
        const std::vector<std::string> shown = documentStyles(&document);
        // Every character shown in the document must have the style the core reads for it, breaks
        // excluded.
        EXPECT_EQ(withoutBreaks(text, characterStyles(text, face, int(size))), shown) << markup;
        Rich back;
        documentToRichText(&document, back.rt);
        QTextDocument again;
        richTextToDocument(&again, back.rt, true);
        // Taken back from the document and opened again, the text must show exactly the same
        // styles as the first document.
        EXPECT_EQ(shown, documentStyles(&again)) << markup << " came back as " << markupOf(back.rt);
    }
}
