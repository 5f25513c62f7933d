#include "ui_base/message_names.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// No name longer than this opens (the longest path the system takes).
const int MAX_NAME_LENGTH = 4096;

// The entries of a folder whose names hold ";", read once per message.
const QStringList &joinedEntries(const QString &folder, QHash<QString, QStringList> *folders) {
    auto found = folders->constFind(folder);
    if (found == folders->constEnd()) {
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found = folders->insert(folder, entries.filter(QStringLiteral(";")));
    }
    return *found;
}

// Whether a name of the folder, `tail` being what follows the folder, may
// still be found by joining more pieces: an entry starts with it, or, once it
// goes on into a subfolder, that subfolder is an entry. Joining the pieces of
// a long message with each other would otherwise try each with all the rest.
bool mayExist(const QString &tail, const QStringList &entries) {
    const int slash = tail.indexOf(QLatin1Char('/'));
    if (slash >= 0) return entries.contains(tail.left(slash));
    for (const QString &entry : entries)
        if (entry.startsWith(tail)) return true;
    return false;
}

}  // namespace

QStringList messageFileNames(const QString &message) {
    const QStringList pieces = message.split(QLatin1Char(';'));
    QStringList names;
    QHash<QString, QStringList> folders;
    for (int i = 0; i < pieces.size(); ++i) {
        QString name = pieces[i];
        // A folder is no document: the piece may be the start of a file's
        // name (";notes.rida" arrives as its folder and "notes.rida").
        if (!name.isEmpty() && !QFileInfo(name).isFile()) {
            const QFileInfo first(name);
            const QStringList &entries = joinedEntries(first.absolutePath(), &folders);
            const int folderLength = name.size() - first.fileName().size();
            QString joined = name;
            for (int j = i + 1; j < pieces.size(); ++j) {
                joined += QLatin1Char(';') + pieces[j];
                if (joined.size() > MAX_NAME_LENGTH || !mayExist(joined.mid(folderLength), entries)) break;
                if (QFileInfo::exists(joined)) {
                    name = joined;
                    i = j;
                    break;
                }
            }
        }
        if (!name.isEmpty()) names << name;
    }
    return names;
}
