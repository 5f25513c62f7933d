#include "ui_base/qcm_definition.h"


namespace {

// The text is scanned by hand: the format's statement and pair expressions
// (a word, "(", key="value" pairs joined by ",", ");" -- each searched from
// the end of the previous match) hold no ambiguity, so a scan finds the same
// matches as the expressions would, in linear time instead of backtracking.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_'); }

int wordEnd(const QString &text, int at) {
    while (at < text.size() && isWordCharacter(text[at])) ++at;
    return at;
}

// A quoted value starting at `at`; the index after its closing quote, or -1.
int quotedEnd(const QString &text, int at) {
    if (at >= text.size() || text[at] != QLatin1Char('"')) return -1;
    for (int i = at + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('"')) return i + 1;
        if (text[i] == QLatin1Char('\\')) {
            if (i + 1 >= text.size() || (text[i + 1] != QLatin1Char('"') && text[i + 1] != QLatin1Char('\\')))
                return -1;
            ++i;
        }
    }
    return -1;
}

struct Pair {
    QString key;
    QString value;   // still escaped
};

// key="value" at `at`; the index after it, or -1.
int pairEnd(const QString &text, int at, Pair *pair) {
    const int keyEnd = wordEnd(text, at);
    if (keyEnd == at || keyEnd >= text.size() || text[keyEnd] != QLatin1Char('=')) return -1;
    const int end = quotedEnd(text, keyEnd + 1);
    if (end < 0) return -1;
    pair->key = text.mid(at, keyEnd - at);
    pair->value = text.mid(keyEnd + 2, end - keyEnd - 3);
    return end;
}

// name(pair,pair,...); at `at`; the index after it, or -1.
int statementEnd(const QString &text, int at, QString *name, QList<Pair> *pairs) {
    const int nameEnd = wordEnd(text, at);
    if (nameEnd == at || nameEnd >= text.size() || text[nameEnd] != QLatin1Char('(')) return -1;
    pairs->clear();
    int i = nameEnd + 1;
    for (;;) {
        Pair pair;
        i = pairEnd(text, i, &pair);
        if (i < 0) return -1;
        pairs->append(pair);
        if (i + 1 < text.size() && text[i] == QLatin1Char(')') && text[i + 1] == QLatin1Char(';')) break;
        if (i >= text.size() || text[i] != QLatin1Char(',')) return -1;
        ++i;
    }
    *name = text.mid(at, nameEnd - at);
    return i + 2;
}

QString pair(const char *key, const QString &value, bool last = false) {
    return QLatin1String(key) + QStringLiteral("=\"") + value + (last ? QStringLiteral("\"") : QStringLiteral("\","));
}

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

QString writtenText(const QString &text) { return escapeQcmQuotes(escapeQcmEntities(text)); }

}  // namespace

QString escapeQcmEntities(const QString &text) {
    QString result = text;
    result.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    result.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    result.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return result;
}

QString escapeQcmQuotes(const QString &text) {
    QString result = text;
    result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    result.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return result;
}

// One pass, so that an escaped backslash before a quote ("\\\"") reads as a
// backslash and a quote whichever order the two replacements would take.
QString unescapeQcmQuotes(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() &&
            (text[i + 1] == QLatin1Char('\\') || text[i + 1] == QLatin1Char('"')))
            ++i;
        result.append(text[i]);
    }
    return result;
}

QString decodeQcmText(const QString &text) {
    QString result = text;
    for (const char *tag : {"<br/>", "<br>", "<tab/>", "<tab>"})
        result.remove(QLatin1String(tag));
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The page shows it as a quote (a file may write one so): kept as the
    // entity, OK would turn it into the visible text "&quot;".
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return result;
}

QcmDefinition::QcmDefinition(const QString &definition) {
    QString name;
    QList<Pair> pairs;
    for (int at = 0; at < definition.size();) {
        const int end = statementEnd(definition, at, &name, &pairs);
        if (end < 0) {
            ++at;
            continue;
        }
        at = end;
        // Each answer starts from the defaults: a key its statement leaves out
        // must not take the previous answer's value.
        QcmResponse response;
        for (const Pair &pair : pairs) {
            const QString &key = pair.key;
            QString value = unescapeQcmQuotes(pair.value);
            if (key == QLatin1String("text")) value = decodeQcmText(value);
            if (name == QLatin1String("config")) {
                if (key == QLatin1String("type")) unique = value == QLatin1String("unique");
            } else if (name == QLatin1String("question")) {
                if (key == QLatin1String("text")) text = value;
                else if (key == QLatin1String("font_name")) font_name = value;
                else if (key == QLatin1String("font_style")) font_style = value;
                else if (key == QLatin1String("font_size")) font_size = value;
            } else if (name == QLatin1String("response")) {
                if (key == QLatin1String("text")) response.text = value;
                else if (key == QLatin1String("font_name")) response.font_name = value;
                else if (key == QLatin1String("font_style")) response.font_style = value;
                else if (key == QLatin1String("font_size")) response.font_size = value;
                else if (key == QLatin1String("value")) response.value = value;
                else if (key == QLatin1String("check")) response.check = value == QLatin1String("on");
                else if (key == QLatin1String("correct")) response.correct = value == QLatin1String("on");
            }
        }
        if (name == QLatin1String("response")) responses.append(new QcmResponse(response));
    }
}

QcmDefinition::QcmDefinition(const QcmDefinition &other)
    : unique(other.unique), text(other.text), font_name(other.font_name), font_style(other.font_style),
      font_size(other.font_size) {
    for (const QcmResponse *response : other.responses) responses.append(new QcmResponse(*response));
}

QcmDefinition &QcmDefinition::operator=(const QcmDefinition &other) {
    if (this == &other) return *this;
    QcmDefinition copy(other);
    qSwap(unique, copy.unique);
    qSwap(text, copy.text);
    qSwap(font_name, copy.font_name);
    qSwap(font_style, copy.font_style);
    qSwap(font_size, copy.font_size);
    qSwap(responses, copy.responses);
    return *this;
}

QcmDefinition::~QcmDefinition() { qDeleteAll(responses); }

QString QcmDefinition::toString() const {
    QString result = QStringLiteral("config(") + pair("type", unique ? "unique" : "multiple") +
                     pair("button", unique ? "radio" : "checkbox", true) + QStringLiteral(");");
    // Font names, styles, sizes and values are escaped too: a quote in a
    // font name would otherwise end its value and lose the statement.
    result += QStringLiteral("question(") + pair("text", writtenText(text)) +
              pair("font_name", escapeQcmQuotes(font_name)) + pair("font_style", escapeQcmQuotes(font_style)) +
              pair("font_size", escapeQcmQuotes(font_size), true) + QStringLiteral(");");
    for (const QcmResponse *response : responses) {
        result += QStringLiteral("response(") + pair("text", writtenText(response->text)) +
                  pair("font_name", escapeQcmQuotes(response->font_name)) +
                  pair("font_style", escapeQcmQuotes(response->font_style)) +
                  pair("font_size", escapeQcmQuotes(response->font_size)) +
                  pair("value", escapeQcmQuotes(response->value)) + pair("check", onOff(response->check)) +
                  pair("correct", onOff(response->correct), true) + QStringLiteral(");");
    }
    return result;
}
