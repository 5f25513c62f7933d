// Every key the Qt layer hands to the translator or to a message box has a
// text in both languages: a key without one reaches the user as it stands.
// The keys are read from the sources, at the calls that take a key.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "core/document/string_tables.h"

namespace {

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sources without their comments (a comment may name a call).
QMap<QString, QString> readSources() {
    QMap<QString, QString> sources;
    for (const char *folder : {"app", "view", "panels", "ui_base"}) {
        QDirIterator it(QStringLiteral(SOURCE_DIR "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QString text = QString::fromUtf8(fileBytes(path));
            text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                           QRegularExpression::DotMatchesEverythingOption));
            text.remove(QRegularExpression(QStringLiteral("(?<![\":])//[^\\n]*")));
            sources.insert(path.mid(int(sizeof SOURCE_DIR)), text);
        }
    }
    return sources;
}

// The arguments of the call whose "(" is at open, split at the commas outside
// parentheses, braces and quotes.
QStringList callArguments(const QString &text, int open) {
    QStringList arguments;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size()) current += text[++i];
            else if (c == QLatin1Char('"')) quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) quoted = true;
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (depth == 0) {
                arguments << current.trimmed();
                return arguments;
            }
            --depth;
        }
        if (c == QLatin1Char(',') && depth == 0) {
            arguments << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return arguments;
}

// The key an argument names: a literal, maybe wrapped, or a macro of one;
// empty for a key computed at run time.
QString keyOf(const QString &argument, const QMap<QString, QString> &macros) {
    static const QRegularExpression literal(QStringLiteral(
        "^(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?\\(?\\s*\"([^\"]*)\"\\s*\\)?$"));
    const QRegularExpressionMatch match = literal.match(argument);
    if (match.hasMatch()) return match.captured(1);
    return macros.value(argument);
}

struct KeyCall {
    const char *name;  // the called function, as the sources spell it
    int argument;      // the argument that is the key
};

// Calls that take a translation key: the translator's own, and the wrappers
// that pass their key on to it or to a message box.
const KeyCall KEY_CALLS[] = {
    {"tr", 0},           {"translate", 1},    {"warning", 0}, {"DocumentPrompts::ask", 2},
    {"saveFileName", 1}, {"fileFilter", 0},   {"pageAction", 1}, {"askNamingFile", 2},
};

// Key -> the first source file that uses it.
QMap<QString, QString> keysOfSources(const QMap<QString, QString> &sources) {
    QMap<QString, QString> macros;
    static const QRegularExpression define(QStringLiteral("#define\\s+(\\w+)\\s+\"([^\"]*)\""));
    for (const QString &text : sources) {
        for (auto it = define.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            macros.insert(m.captured(1), m.captured(2));
        }
    }
    QMap<QString, QString> keys;
    for (auto file = sources.constBegin(); file != sources.constEnd(); ++file) {
        const QString &text = file.value();
        for (const KeyCall &call : KEY_CALLS) {
            const QRegularExpression site(QStringLiteral("(?<![\\w])") +
                                          QRegularExpression::escape(QLatin1String(call.name)) +
                                          QStringLiteral("\\s*\\("));
            for (auto it = site.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QStringList arguments = callArguments(text, m.capturedEnd() - 1);
                if (arguments.size() <= call.argument) continue;
                const QString key = keyOf(arguments[call.argument], macros);
                if (!key.isEmpty() && !keys.contains(key)) keys.insert(key, file.key());
            }
        }
        // The keys of the file messages are named once, as macros.
        static const QRegularExpression fileKey(QStringLiteral("#define\\s+FILE_\\w+\\s+\"(\\w+)\""));
        for (auto it = fileKey.globalMatch(text); it.hasNext();) {
            const QString key = it.next().captured(1);
            if (!keys.contains(key)) keys.insert(key, file.key());
        }
        // Tables whose rows carry a key that is translated later: the menu
        // entries of the arrangement ({&action, name, key, ...}) and the
        // keys Qt's own texts are mapped onto ({context, text, key}).
        static const QRegularExpression rows[] = {
            QRegularExpression(QStringLiteral("\\{&\\w+Action,\\s*\"\\w+\",\\s*\"(\\w+)\"")),
            QRegularExpression(QStringLiteral("\\{(?:nullptr|\"Q\\w+\"),\\s*\"(?:[^\"\\\\]|\\\\.)*\",\\s*\"(\\w+)\"\\}")),
        };
        for (const QRegularExpression &row : rows) {
            for (auto it = row.globalMatch(text); it.hasNext();) {
                const QString key = it.next().captured(1);
                if (!keys.contains(key)) keys.insert(key, file.key());
            }
        }
    }
    return keys;
}

struct LoadedTable {
    StringTable *table = nullptr;
    explicit LoadedTable(const char *language) {
        const QByteArray xml = fileBytes(QStringLiteral(SOURCE_DIR "/resources/languages/strings_") +
                                         QLatin1String(language) + QLatin1String(".xml"));
        table = create_string_table(nullptr, 64);
        if (load_string_table(table, xml.constData(), xml.size(), STRING_GROUP_STRING) != STRING_TABLE_LOADED)
            free_string_table(&table);
    }
    ~LoadedTable() { free_string_table(&table); }
    bool has(const QString &key) const {
        const char *text = lookup_string(table, key.toUtf8().constData());
        return text && text[0];
    }
};

}  // namespace

TEST(StringKeys, EveryKeyHandedToTheTranslatorOrABoxHasAnEnglishAndAFrenchText) {
    const QMap<QString, QString> keys = keysOfSources(readSources());
    // The scan itself: keys of each kind of call are found, so that a scan
    // finding nothing cannot pass.
    for (const char *known : {"file_read_error", "file_reason_bad_figure", "confirm_on_close", "file_saveas_title", "rida_file_filter",
                              "align_bottom_menu", "ok_btn", "invalid_printer_error", "file_new_menu",
                              "filedialog_name_refused"})
        EXPECT_TRUE(keys.contains(QLatin1String(known))) << known;
    LoadedTable english("en_US"), french("fr_FR");
    ASSERT_TRUE(english.table);
    ASSERT_TRUE(french.table);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        EXPECT_TRUE(english.has(it.key())) << it.key().toStdString() << " of " << it.value().toStdString()
                                           << " has no English text";
        EXPECT_TRUE(french.has(it.key())) << it.key().toStdString() << " of " << it.value().toStdString()
                                          << " has no French text";
    }
}
