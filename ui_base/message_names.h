// The file names a later start of the program sends the running copy: one
// message, the names joined by ";". QtCore only.
#pragma once

#include <QString>
#include <QStringList>

// The names of a message. A name holding ";" arrives in pieces: a piece that
// names no file is joined with the next ones as long as that gives the name
// of a file. Empty pieces are dropped.
QStringList messageFileNames(const QString &message);
