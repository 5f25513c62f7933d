// A multiple-choice question as the editor edits it, and its definition text:
// config(type,button); question(text,font_name,font_style,font_size); then
// one response(text,font_name,font_style,font_size,value,check,correct) per
// answer, written without blanks. Every value is quoted, with a backslash
// before each backslash and double quote; the question and answer texts also
// carry &, < and > as entities, since the page draws them as markup.
// The core reads the same text; QtCore only.
#pragma once

#include <QList>
#include <QString>

struct QcmResponse {
    bool check = false;
    bool correct = false;
    QString text;
    QString font_name = QStringLiteral("Arial");
    QString font_style;
    QString font_size = QStringLiteral("18");
    QString value = QStringLiteral("0");
};

class QcmDefinition {
public:
    // A text without a config type reads as single choice, as the core does.
    bool unique = true;
    QString text;
    QString font_name;
    QString font_style;
    QString font_size;
    QList<QcmResponse *> responses;   // owned

    QcmDefinition() = default;
    // Reads a definition text; statements and pairs that do not match are
    // skipped, so garbage gives what could be found.
    explicit QcmDefinition(const QString &definition);
    QcmDefinition(const QcmDefinition &other);
    QcmDefinition &operator=(const QcmDefinition &other);
    ~QcmDefinition();

    QString toString() const;
};

// The writer's two steps and the reader's two.
QString escapeQcmEntities(const QString &text);
QString escapeQcmQuotes(const QString &text);
QString unescapeQcmQuotes(const QString &text);
QString decodeQcmText(const QString &text);
