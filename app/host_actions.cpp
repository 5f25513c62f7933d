// Host actions resolved beside the document, the question before opening a
// non-web address, and the sounds of a document.
#include "app/host_actions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <cstring>

#include "core/document/document_scripts.h"
#include "ui_base/action_parameters.h"
#include "panels/sound_clip.h"

namespace {
// What the action editor leaves in a new open_url command.
const char UNFILLED_URL[] = "http://";
const char *const WEB_SCHEMES[] = {"http", "https", "mailto"};
// Load options of open_document (see Application::openFile).
const int OPEN_IN_NEW_WINDOW = 6;
const int OPEN_IN_THIS_WINDOW = 13;
}  // namespace

// Only command 0 of the script is read. A null script or a missing argument gives an empty text,
// which each caller treats as nothing to do or as its default.
QString hostActionArgument(const ActionScript *script, int i) {
    const char *argument = script ? get_action_command_arg(script, 0, i) : nullptr;
    return argument ? unquoteActionParameter(QString::fromUtf8(argument)) : QString();
}

// A new document, or one without a file name, uses the program's current folder. Example:
// /d/a.rida gives /d, and the result is empty when that folder no longer exists.
QString hostDocumentFolder(const HostDocumentPlace &place) {
    if (place.untitled || place.fileName.isEmpty())
        return QDir::currentPath();
    const QFileInfo folder(QFileInfo(place.fileName).absolutePath());
    return folder.isDir() ? folder.absoluteFilePath() : QString();
}

QString hostUrl(const QString &argument, const HostDocumentPlace &place) {
    QString url = argument.trimmed();
    if (url.isEmpty() || url == QLatin1String(UNFILLED_URL))
        return QString();
    // Static, so the pattern is compiled once. Any leading word followed by a colon, such as ftp:,
    // counts as a scheme.
    static const QRegularExpression scheme(QStringLiteral("^\\w+:"));
    if (scheme.match(url).hasMatch())
        return url;
    // A name without scheme is a file beside the document, or the file a
    // whole path names (put after the document's folder, it named nothing).
    QString base = QDir::isAbsolutePath(url) ? QString() : hostDocumentFolder(place);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    url = QFileInfo(base + url).canonicalFilePath();
    if (!url.startsWith(QLatin1Char('/')))
        url.prepend(QLatin1Char('/'));
    // Written as a URL: a "#", "?" or "%" in a file's name is part of the
    // name, where read back as text it would start a fragment or a query,
    // or stand for another character, and another file would be opened.
    return QUrl::fromLocalFile(url).toString();
}

// The scheme is compared lower-cased, so HTTPS: or MailTo: also open without asking. A text in
// which QUrl finds no scheme is never a web address.
bool isWebUrl(const QString &url) {
    const QString scheme = QUrl(url).scheme().toLower();
    for (const char *web : WEB_SCHEMES) {
        if (scheme == QLatin1String(web))
            return true;
    }
    return false;
}

bool openHostUrl(const QString &url, QWidget *parent) {
    if (url.isEmpty())
        return false;
    // No is the default button, so pressing Enter declines and nothing opens.
    if (!isWebUrl(url)) {
        const QString question = QCoreApplication::translate("Document", "open_url_confirm").arg(url);
        if (QMessageBox::question(parent, QCoreApplication::applicationName(), question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

// Example: lesson beside /d/a.VUV becomes /d/lesson.vuv, because the suffix is compared
// lower-cased. lesson.RIDA beside a .rida or new document becomes lesson.rida in that folder. A
// name already ending in .vuv keeps it.
QString hostDocumentName(const QString &argument, const HostDocumentPlace &place) {
    QString name = argument.trimmed();
    if (name.isEmpty())
        return QString();
    const QString vuv = QStringLiteral(".vuv"), rida = QStringLiteral(".rida");
    if (!name.endsWith(vuv, Qt::CaseInsensitive)) {
        // A .rida ending of any case is cut, so it is added back in lower case, or replaced by
        // .vuv when the document is a .vuv one.
        if (name.endsWith(rida, Qt::CaseInsensitive))
            name.chop(rida.size());
        QString extension = rida;
        if (!place.untitled) {
            const QString own = QLatin1Char('.') + QFileInfo(place.fileName).suffix().toLower();
            if (own == vuv)
                extension = vuv;
        }
        name += extension;
    }
    if (QDir::isRelativePath(name)) {
        const QString folder = place.untitled || place.fileName.isEmpty() ? QDir::currentPath()
                                                                          : QFileInfo(place.fileName).absolutePath();
        name = QDir(folder).absoluteFilePath(name);
    }
    return name;
}

int hostDocumentOpenOptions(bool shiftHeld) { return shiftHeld ? OPEN_IN_NEW_WINDOW : OPEN_IN_THIS_WINDOW; }

// Base 10 only: 3 gives 3, while 0, -2, 0x3 or an empty text give 1.
int hostSoundRepeat(const QString &countText) {
    bool ok = false;
    const int count = countText.toInt(&ok, 10);
    return ok && count >= 1 ? count : 1;
}

// keyValueRegExp must match the whole argument, with the key in capture 1 and the value in capture
// 2. Any other key, any other value or extra text gives false.
bool hostPrintPortrait(const QString &argument) {
    QRegExp pattern = keyValueRegExp();
    return pattern.exactMatch(argument) && pattern.cap(1) == QLatin1String("orientation") &&
           pattern.cap(2) == QLatin1String("portrait");
}

namespace {
void runOpenUrl(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers) {
    const QString url = hostUrl(hostActionArgument(script, 0), target.documentPlace());
    if (!url.isEmpty())
        openHostUrl(url, target.hostWindow());
}

void runOpenDocument(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers modifiers) {
    const QString name = hostDocumentName(hostActionArgument(script, 0), target.documentPlace());
    if (!name.isEmpty())
        target.openDocument(name, hostDocumentOpenOptions(modifiers & Qt::ShiftModifier));
}

void runCloseDocument(const ActionScript *, HostActionTarget &target, Qt::KeyboardModifiers) { target.closeDocument(); }

// A new document, or one without a file name, has no stored file to go back to, so for it the
// command is ignored.
void runResetDocument(const ActionScript *, HostActionTarget &target, Qt::KeyboardModifiers) {
    const HostDocumentPlace place = target.documentPlace();
    if (!place.untitled && !place.fileName.isEmpty())
        target.resetDocument();
}

void runPrintPage(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers) {
    target.printPage(hostPrintPortrait(hostActionArgument(script, 0)));
}

// Finished clips are dropped before the new one starts, so stopped clips do not pile up between
// commands. The volume is always 100.
void runPlaySound(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers) {
    const QString name = hostActionArgument(script, 0).trimmed();
    const int repeat = hostSoundRepeat(hostActionArgument(script, 1));
    const QString folder = hostDocumentFolder(target.documentPlace());
    target.soundMap().purgeSounds();
    target.soundMap().playSound(name, repeat, 100, folder);
}

// The named clip is stopped first, then any others that have finished meanwhile are cleared out.
void runStopSound(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers) {
    target.soundMap().stopSound(hostActionArgument(script, 0).trimmed());
    target.soundMap().purgeSounds();
}

struct HostActionRow {
    const char *command;
    void (*run)(const ActionScript *, HostActionTarget &, Qt::KeyboardModifiers);
};

// Commands match by exact, case-sensitive name. open_parent_document shares close_document's
// handler.
const HostActionRow HOST_ACTION_ROWS[] = {
    {"open_url", runOpenUrl},
    {"open_document", runOpenDocument},
    {"close_document", runCloseDocument},
    {"open_parent_document", runCloseDocument},
    {"reset_document", runResetDocument},
    {"print_page", runPrintPage},
    {"play_sound", runPlaySound},
    {"stop_sound", runStopSound},
};
}  // namespace

// The first matching row runs and ends the search.
void runHostAction(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers modifiers) {
    const char *command = script ? get_action_command_name(script, 0) : nullptr;
    if (!command)
        return;
    for (const HostActionRow &row : HOST_ACTION_ROWS) {
        if (std::strcmp(row.command, command) == 0) {
            row.run(script, target, modifiers);
            return;
        }
    }
}

// The new clip is built before the old clip of that name is stopped and freed, and then takes its
// place under the name. If it cannot start, it is removed and freed at once, so a clip that failed
// to play is never kept.
void SoundMap::playSound(const QString &name, int repeat, int volume, const QString &folder) {
    // A name given as a whole path is that file; only a relative one lies in
    // the document's folder (prefixed, a whole path named nothing).
    const QString path = folder.isEmpty() || QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name;
    auto *clip = new SoundClip(path);
    stopSound(name);
    sounds.insert(name, clip);
    clip->setRepeatCount(repeat);
    clip->setVolume(volume);
    if (!clip->play())
        stopSound(name);
}

void SoundMap::stopSound(const QString &name) {
    // The name may be one of the map's own keys (stopAllSounds, purgeSounds),
    // which take() frees with its entry.
    const QString key = name;
    // This loops on contains rather than taking once, so entries are removed until none with that
    // key remains. A null entry is dropped without a stop call.
    while (sounds.contains(key)) {
        SoundClip *clip = sounds.take(key);
        if (clip) {
            clip->stop();
            delete clip;
        }
    }
}

// stopSound changes the map and invalidates the iterator. So each removal breaks out, and the scan
// starts again from the first entry until a whole pass removes nothing. Null entries count as
// stopped.
void SoundMap::purgeSounds() {
    for (bool removed = true; removed;) {
        removed = false;
        for (auto it = sounds.cbegin(); it != sounds.cend(); ++it) {
            if (!it.value() || it.value()->isStopped()) {
                stopSound(it.key());
                removed = true;
                break;
            }
        }
    }
}

// Each round stops the first key. A round that leaves the size unchanged ends the loop instead of
// spinning.
void SoundMap::stopAllSounds() {
    while (!sounds.isEmpty()) {
        const int before = sounds.size();
        stopSound(sounds.firstKey());
        if (sounds.size() == before)
            break;
    }
}
