// The calculator's display texts and the multiple-choice texts as HTML for
// the page view's text routines. Pure string work, read by tests without a
// display.
#pragma once

#include <QString>

struct DrawStyle;
struct McqAreaDrawing;

// The texts of the document's string table the calculator shows; a missing
// key is an empty text.
struct CalculatorTexts {
    QString decimalSeparator;
    QString thousandSeparator;
    QString error;
    QString title;
    QString bigScalar;
    QString booleanTrue;
    QString booleanFalse;
};

// The expression as shown: variable names bold, operators as signs, numbers
// in scientific notation as powers of ten.
QString rewriteCalculatorExpression(const QString &expression, const CalculatorTexts &texts);
// The result as shown, its integer digits grouped; *pointSize is 18, or 14
// for the error text.
QString rewriteCalculatorResult(const QString &result, const CalculatorTexts &texts, double *pointSize);
// Each run of integer digits outside tags grouped by threes, once; an empty
// separator groups nothing.
QString groupThousands(const QString &text, const QString &separator);
// A question's or response's text in its pen colour and emphasis; a text
// nesting tables deeper than eight levels shows as written, not laid out.
QString mcqAreaHtml(const McqAreaDrawing &area, const DrawStyle &style);
