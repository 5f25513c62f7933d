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
    // commaToo: a comma typed where the language writes a point is its
    // decimal point too (else it stays refused: there it may group thousands).
    DecimalMarkValidator(double bottom, double top, int decimals, bool commaToo, QObject *parent)
        : QDoubleValidator(bottom, top, decimals, parent), commaToo(commaToo) {}

    // The other mark becomes the locale's own decimal point.
    static void useLocaleMark(QString &text, const QLocale &locale, bool commaToo) {
        const QChar point = locale.decimalPoint();
        if (point == QLatin1Char(',')) text.replace(QLatin1Char('.'), point);
        else if (point == QLatin1Char('.') && commaToo) text.replace(QLatin1Char(','), point);
    }

    State validate(QString &input, int &position) const override {
        useLocaleMark(input, locale(), commaToo);
        return QDoubleValidator::validate(input, position);
    }

private:
    bool commaToo;
};
