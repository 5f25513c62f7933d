// Quoting of action parameters and the key="value" pattern.
#include "panels/action_parameters.h"

namespace {
// A name: word characters, captured.
const char WORD_PATTERN[] = "(\\w+)";
// A double-quoted string whose backslashes escape only a quote or a backslash.
const char QUOTED_STRING_PATTERN[] = "\"(([^\\\\\"]|\\\\\"|\\\\\\\\)*)\"";
}

QString unquoteActionParameter(const QString &text) {
    QString result = text;
    if (result.size() >= 2 && result.startsWith(QLatin1Char('"')) && result.endsWith(QLatin1Char('"')))
        result = result.mid(1, result.size() - 2);
    result.replace(QLatin1String("\\\""), QLatin1String("\""));
    result.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return result;
}

QRegExp keyValueRegExp() {
    const QString keyValue = QLatin1String(WORD_PATTERN) + QLatin1Char('=') + QLatin1String(QUOTED_STRING_PATTERN);
    return QRegExp(QLatin1Char('^') + keyValue + QLatin1Char('$'), Qt::CaseSensitive, QRegExp::RegExp);
}
