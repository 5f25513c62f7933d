// A number field that takes a point as its decimal separator whatever the
// language, and shows the language's own mark. With the locale alone a point
// typed in French or German was dropped as it was typed, so "2.5" read as 25.
// Where commas are also read as the decimal separator in a language that
// writes a point, the field's numbers must carry no thousands separator.
#pragma once

#include <QDoubleValidator>
#include <QLocale>
#include <QString>

class DecimalMarkValidator : public QDoubleValidator {
public:
    // commaToo: a comma typed where the language does not write one is its
    // decimal point too (else it stays refused: there it may group thousands).
    DecimalMarkValidator(double bottom, double top, int decimals, bool commaToo, QObject *parent)
        : QDoubleValidator(bottom, top, decimals, parent), commaToo(commaToo) {}

    // A typed point (and with commaToo a comma) becomes the locale's own
    // decimal point. Languages that write neither (Arabic and Persian write
    // U+066B, and group with U+066C) take both: otherwise a point typed there
    // was dropped and "2.5" read as 25.
    static void useLocaleMark(QString &text, const QLocale &locale, bool commaToo) {
        const QChar point = locale.decimalPoint();
        if (point != QLatin1Char('.')) text.replace(QLatin1Char('.'), point);
        if (point != QLatin1Char(',') && commaToo) text.replace(QLatin1Char(','), point);
    }

    State validate(QString &input, int &position) const override {
        useLocaleMark(input, locale(), commaToo);
        return QDoubleValidator::validate(input, position);
    }

private:
    bool commaToo;
};
