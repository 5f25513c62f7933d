// Texts of action parameters: the quoting that the action editors undo when
// they show a parameter, and the pattern of a whole key="value" parameter.
// The regular expressions use Qt's leftmost-longest QRegExp rules, as the
// action text reader does.
#pragma once

#include <QRegExp>
#include <QString>

// One pair of surrounding double quotes is dropped from a text of at least two
// characters; then \" becomes " and \\ becomes \, quoted or not.
QString unquoteActionParameter(const QString &text);
// A whole key="value" parameter: capture 1 the key, capture 2 the value
// without its quotes (still escaped).
QRegExp keyValueRegExp();
