// The calculator's display texts and the multiple-choice HTML, as tables:
// pure string work, no window.
#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <string>

#include "core/render/drawing_bridge.h"
#include "view/calculator_text.h"

namespace {

// Sets up a language that writes a decimal comma and uses a space as its thousands separator.
// Every table below expects these words, so changing a string here changes many expected outputs.
CalculatorTexts frenchTexts() {
    CalculatorTexts texts;
    texts.decimalSeparator = QStringLiteral(",");
    texts.thousandSeparator = QStringLiteral(" ");
    texts.error = QStringLiteral("ERREUR");
    texts.bigScalar = QStringLiteral("trop grand");
    texts.booleanTrue = QStringLiteral("vrai");
    texts.booleanFalse = QStringLiteral("faux");
    return texts;
}

// One row of the expression table: the raw calculator expression and the HTML expected back.
struct Rewriting {
    const char *in;
    const char *out;
};

TEST(CalculatorText, ExpressionRewritingTable) {
    // Read "1E6" against "21E6": a mantissa of exactly 1 is dropped, leaving "10<sup>6</sup>",
    // while 21, 11 and 0.1 keep theirs with a times sign. The "2*1E6" and "3+1E-2" rows show that
    // the lone 1 is dropped after an operator too.
    const Rewriting table[] = {
        {"2*3", "2&times;3"},
        {"7#2", "7&#x221F;2"},
        {"<var_name>a</var_name>+1", "<b>a</b>+1"},
        {"2E-5", "2&times;10<sup>&minus;5</sup>"},
        {"1E6", "10<sup>6</sup>"},
        {"21E6", "21&times;10<sup>6</sup>"},
        {"0.1E6", "0,1&times;10<sup>6</sup>"},
        {"2*1E6", "2&times;10<sup>6</sup>"},
        {"3+1E-2", "3+10<sup>&minus;2</sup>"},
        {"11E3", "11&times;10<sup>3</sup>"},
        {"<var_value>###</var_value>", "<var_value>###</var_value>"},
        {"1.5/3-2", "1,5&divide;3&minus;2"},
        {"<boolean_true/> <boolean_false/> <big_scalar/>", "vrai faux trop grand"},
        // Nothing inside a tag is rewritten.
        {"<font color=\"a-b.c*d\">4-1</font>", "<font color=\"a-b.c*d\">4&minus;1</font>"},
    };
    const CalculatorTexts texts = frenchTexts();
    // Streaming the input after a failed check names the failing row.
    for (const Rewriting &row : table)
        EXPECT_EQ(rewriteCalculatorExpression(QString::fromUtf8(row.in), texts), QString::fromUtf8(row.out))
            << row.in;
}

TEST(CalculatorText, ResultRewritingTable) {
    // Holds the thousands separator to install, the expected HTML, and the font size that the
    // function reports through its pointer argument.
    struct Row {
        const char *in;
        const char *thousands;
        const char *out;
        double size;
    };
    // Trace of the first row: the integer digits are grouped in threes from the point leftward,
    // giving "1 234 567". The point becomes the comma, and the fraction ",891" stays ungrouped.
    // Numbers report size 18 and the error text reports 14.
    const Row table[] = {
        {"1234567.891", " ", "1 234 567,891", 18},
        {"123", " ", "123", 18},
        {"1234", " ", "1 234", 18},
        {"-1234567", " ", "&minus;1 234 567", 18},
        {"0.12345678", " ", "0,12345678", 18},
        // A language that groups with "." keeps its separators apart from
        // its decimal comma.
        {"12345.6789", ".", "12.345,6789", 18},
        {"-1234567.5", ".", "&minus;1.234.567,5", 18},
        {"1234 (r 1234)", ".", "1.234 (r 1.234)", 18},
        {"1234", "-", "1-234", 18},
        {"ERROR", " ", "ERREUR", 14},
        {"<big_scalar/>", " ", "trop grand", 18},
        // An empty separator groups nothing; one of digits groups each run once.
        {"1234567", "", "1234567", 18},
        {"1234567", "0", "102340567", 18},
        {"1234567", "\\1", "1\\1234\\1567", 18},
        {"12345 / 678901", " ", "12 345 &divide; 678 901", 18},
    };
    for (const Row &row : table) {
        // The texts are rebuilt for each row so that one row's separator never carries into the
        // next.
        CalculatorTexts texts = frenchTexts();
        texts.thousandSeparator = QString::fromUtf8(row.thousands);
        // Zeroed so that a call that never writes the size fails its check instead of matching a
        // leftover value.
        double size = 0;
        EXPECT_EQ(rewriteCalculatorResult(QString::fromUtf8(row.in), texts, &size), QString::fromUtf8(row.out))
            << row.in << " / '" << row.thousands << "'";
        EXPECT_EQ(size, row.size) << row.in;
    }
}

// The error text is the string table's as it stands: its points, slashes
// and hyphens are no decimal marks or operators to rewrite.
TEST(CalculatorText, ErrorTextShownAsItStands) {
    CalculatorTexts texts = frenchTexts();
    // This text holds a point, a hyphen and a slash. The expected output shows none of them turned
    // into a comma, a minus or a divide sign.
    texts.error = QStringLiteral("Calc. error - n/a");
    double size = 0;
    EXPECT_EQ(rewriteCalculatorResult(QStringLiteral("ERROR"), texts, &size), QStringLiteral("Calc. error - n/a"));
    EXPECT_EQ(size, 14);
}

TEST(CalculatorText, McqAreaHtmlColourAndEmphasis) {
    McqAreaDrawing area;
    // Zeroing makes every field the test leaves unset null or zero, so the nullptr font_style row
    // gets no emphasis tags.
    std::memset(&area, 0, sizeof area);
    DrawStyle style;
    std::memset(&style, 0, sizeof style);
    // Red 1, green 0.5, blue 0 and alpha 1 give "#FF7F00": 0.5 of 255 comes out as 7F.
    style.pen_color[0] = 1;
    style.pen_color[1] = 0.5;
    style.pen_color[3] = 1;
    area.text = "r\xC3\xA9ponse";
    struct Row {
        const char *fontStyle;
        const char *html;
    };
    // Whatever order the style words take, the tags nest as b, then i, then u.
    const Row table[] = {
        {nullptr, "<font color=\"#FF7F00\">r\xC3\xA9ponse</font>"},
        {"bold italic", "<font color=\"#FF7F00\"><b><i>r\xC3\xA9ponse</i></b></font>"},
        {"underline italic bold", "<font color=\"#FF7F00\"><b><i><u>r\xC3\xA9ponse</u></i></b></font>"},
        {"italic", "<font color=\"#FF7F00\"><i>r\xC3\xA9ponse</i></font>"},
    };
    for (const Row &row : table) {
        area.font_style = row.fontStyle;
        EXPECT_EQ(mcqAreaHtml(area, style), QString::fromUtf8(row.html));
    }
}

// Qt lays out each further level of nested tables in twice the time: a
// question nesting thirty tables kept the page from painting. Beyond eight
// levels the text shows as written.
TEST(CalculatorText, McqAreaHtmlShowsTablesNestedTooDeepAsWritten) {
    McqAreaDrawing area;
    std::memset(&area, 0, sizeof area);
    DrawStyle style;
    std::memset(&style, 0, sizeof style);
    style.pen_color[3] = 1;
    // Builds `levels` copies of `open`, then "x", then `levels` copies of `close`.
    auto nested = [](int levels, const char *open, const char *close) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        text += "x";
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    struct Row {
        std::string text;
        bool asWritten;
    } rows[] = {
        {nested(8, "<table><tr><td>", "</td></tr></table>"), false},
        {nested(9, "<table><tr><td>", "</td></tr></table>"), true},
        {nested(30, "< TABLE><tr><td>", "</td></tr></ table>"), true},
        {nested(30, "<Table><tr><td>", ""), true},
        // Many tables side by side nest nothing.
        {nested(1, "", "") + [] { std::string t; for (int i = 0; i < 40; ++i) t += "<table><tr><td>a</td></tr></table>"; return t; }(), false},
        {nested(40, "<b>", "</b>"), false},
    };
    for (const Row &row : rows) {
        // Only the first 40 characters are traced because the nested texts run long.
        SCOPED_TRACE(row.text.substr(0, 40));
        // area.text points into row.text, which lives as long as the rows array.
        area.text = row.text.c_str();
        const QString text = QString::fromStdString(row.text);
        // Since only alpha is set, the colour is "#000000". Rows shown as written are HTML-escaped
        // inside the same font tag.
        const QString expected = QStringLiteral("<font color=\"#000000\">") +
                                 (row.asWritten ? text.toHtmlEscaped() : text) + QStringLiteral("</font>");
        EXPECT_EQ(mcqAreaHtml(area, style), expected);
    }
}

}  // namespace
