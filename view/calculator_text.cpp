#include "view/calculator_text.h"

#include <QRegExp>

#include <cmath>

#include "core/render/drawing_bridge.h"

namespace {

// Keeps a pattern from matching inside a tag.
const char kOutsideTag[] = "(?!([^<]+)?>)";

QRegExp outsideTag(const QString &pattern) { return QRegExp(pattern + QLatin1String(kOutsideTag)); }

// Every match replaced by the text as it stands: a separator from the string
// table may hold a backslash, which QString::replace would read as a group.
void replaceLiteral(QString &text, QRegExp pattern, const QString &replacement) {
    int from = 0;
    while (from <= text.size()) {
        const int at = pattern.indexIn(text, from);
        if (at < 0) return;
        const int length = pattern.matchedLength();
        text.replace(at, length, replacement);
        from = at + replacement.size() + (length == 0 ? 1 : 0);
    }
}

void replacePattern(QString &text, const char *pattern, const QString &replacement) {
    replaceLiteral(text, outsideTag(QLatin1String(pattern)), replacement);
}

int component255(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    if (value >= 1) return 255;
    return int(value * 255);
}

}  // namespace

QString groupThousands(const QString &text, const QString &separator) {
    if (separator.isEmpty()) return text;
    // A run of digits not after a decimal point or another digit.
    QRegExp run(QStringLiteral("([^\\.\\d]|^)(\\d+)") + QLatin1String(kOutsideTag));
    QString out = text;
    int from = 0;
    while (from < out.size()) {
        const int at = run.indexIn(out, from);
        if (at < 0) break;
        const QString digits = run.cap(2);
        const int start = at + run.cap(1).size();
        QString grouped;
        const int head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
        grouped = digits.left(head);
        for (int i = head; i < digits.size(); i += 3) grouped += separator + digits.mid(i, 3);
        out.replace(start, digits.size(), grouped);
        // On after the grouped run: a separator of digits is never grouped again.
        from = start + grouped.size();
    }
    return out;
}

namespace {

void rewriteCommon(QString &text, const CalculatorTexts &texts) {
    replacePattern(text, "\\.", texts.decimalSeparator);
    replacePattern(text, "/", QStringLiteral("&divide;"));
    replacePattern(text, "-", QStringLiteral("&minus;"));
    text.replace(QLatin1String("<boolean_true/>"), texts.booleanTrue);
    text.replace(QLatin1String("<boolean_false/>"), texts.booleanFalse);
    text.replace(QLatin1String("<big_scalar/>"), texts.bigScalar);
}

}  // namespace

QString rewriteCalculatorExpression(const QString &expression, const CalculatorTexts &texts) {
    QString text = expression;
    replacePattern(text, "<var_name>", QStringLiteral("<b>"));
    replacePattern(text, "</var_name>", QStringLiteral("</b>"));
    replacePattern(text, "\\*", QStringLiteral("&times;"));
    replacePattern(text, "#", QStringLiteral("&#x221F;"));
    text.replace(outsideTag(QStringLiteral("(\\d)E(-?\\d+)")), QStringLiteral("\\1&times;10<sup>\\2</sup>"));
    text.replace(QLatin1String("<var_value>&#x221F;&#x221F;&#x221F;</var_value>"),
                 QLatin1String("<var_value>###</var_value>"));
    // A mantissa of exactly 1 shows the power alone; a 1 ending a longer
    // mantissa (21E6, 0.1E6) keeps it.
    text.replace(outsideTag(QStringLiteral("(^|[^\\d\\.])1&times;10<sup>")), QStringLiteral("\\110<sup>"));
    rewriteCommon(text, texts);
    return text;
}

// Stand-ins for the thousands separator and the error text while the signs
// are rewritten: the string table's texts go in last, as they stand. A
// language that groups with "." would otherwise have its separators turned
// into decimal marks ("12.345,6789" shown as "12,345,6789").
namespace {
const QChar kGroupMark(0xE000);
const QChar kErrorMark(0xE001);
}  // namespace

QString rewriteCalculatorResult(const QString &result, const CalculatorTexts &texts, double *pointSize) {
    QString text = groupThousands(result, texts.thousandSeparator.isEmpty() ? QString() : QString(kGroupMark));
    double size = 18;
    QRegExp error = outsideTag(QStringLiteral("ERROR"));
    if (error.indexIn(text) >= 0) {
        replaceLiteral(text, error, QString(kErrorMark));
        size = 14;
    }
    rewriteCommon(text, texts);
    text.replace(kGroupMark, texts.thousandSeparator);
    text.replace(kErrorMark, texts.error);
    if (pointSize) *pointSize = size;
    return text;
}

namespace {

// Qt lays out a table nested in a table in time that doubles with each level:
// a question of a few hundred bytes nesting thirty tables froze the page at
// every paint. No question needs more than a few levels.
const int MAX_TABLE_NESTING = 8;

// Whether the markup opens tables deeper than that: "<table" or "</table",
// any case, spaces allowed after "<" and "/" as Qt's reader allows them.
// Unclosed tables count as nested, as Qt nests them.
bool nestsTablesTooDeep(const QString &text) {
    int depth = 0;
    for (int at = text.indexOf(QLatin1Char('<')); at >= 0; at = text.indexOf(QLatin1Char('<'), at + 1)) {
        int i = at + 1;
        while (i < text.size() && text[i].isSpace()) ++i;
        const bool closing = i < text.size() && text[i] == QLatin1Char('/');
        if (closing) {
            ++i;
            while (i < text.size() && text[i].isSpace()) ++i;
        }
        if (text.midRef(i, 5).compare(QLatin1String("table"), Qt::CaseInsensitive) != 0) continue;
        if (!closing && ++depth > MAX_TABLE_NESTING) return true;
        if (closing && depth > 0) --depth;
    }
    return false;
}

}  // namespace

QString mcqAreaHtml(const McqAreaDrawing &area, const DrawStyle &style) {
    QString open, close;
    const QString fontStyle = QString::fromUtf8(area.font_style ? area.font_style : "");
    const char *tags[3] = {"b", "i", "u"};
    const char *words[3] = {"bold", "italic", "underline"};
    for (int k = 0; k < 3; ++k) {
        if (!fontStyle.contains(QLatin1String(words[k]))) continue;
        open += QStringLiteral("<%1>").arg(QLatin1String(tags[k]));
        close.prepend(QStringLiteral("</%1>").arg(QLatin1String(tags[k])));
    }
    const QString color = QString::asprintf("<font color=\"#%02X%02X%02X\">", component255(style.pen_color[0]),
                                            component255(style.pen_color[1]), component255(style.pen_color[2]));
    QString text = QString::fromUtf8(area.text ? area.text : "");
    // Too deep to lay out: shown as written.
    if (nestsTablesTooDeep(text)) text = text.toHtmlEscaped();
    return color + open + text + close + QStringLiteral("</font>");
}
