// The parts of the host actions that scripts queue (open_url, open_document,
// play_sound, stop_sound, print_page) that depend only on the document's
// place on disk: arguments, URLs and names resolved beside the document, and
// the map of playing sounds. The Document runs each queued command through
// these.
// open_url opens web and mail addresses at once; any other scheme, file
// addresses made from relative names included, first asks the user in a box
// that shows the whole address, so a shared document cannot start an
// arbitrary handler unasked.
#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <qnamespace.h>

class QWidget;
class SoundClip;
struct ActionScript;

// Where the document lies: its file name, empty or untitled for a new one.
struct HostDocumentPlace {
    QString fileName;
    bool untitled = true;
};

// Argument i of the one command of a queued script, UTF-8, unquoted; empty
// when missing.
QString hostActionArgument(const ActionScript *script, int i);
// The folder names are resolved in: the current folder for a new document,
// else the folder of its file (empty when that folder is gone).
QString hostDocumentFolder(const HostDocumentPlace &place);
// The address open_url opens; an empty text when there is nothing to open.
QString hostUrl(const QString &argument, const HostDocumentPlace &place);
// True for the schemes opened without asking: http, https, mailto.
bool isWebUrl(const QString &url);
// Hands the address to the desktop's opener, asking first for a scheme that
// is not a web or mail one. False when the user declined or it failed.
bool openHostUrl(const QString &url, QWidget *parent);
// The absolute file name open_document opens; empty for an empty argument.
QString hostDocumentName(const QString &argument, const HostDocumentPlace &place);
// Open options of open_document: a new window with Shift held, else this one.
int hostDocumentOpenOptions(bool shiftHeld);
// The repeat count of play_sound: 1 unless the text is a decimal number >= 1.
int hostSoundRepeat(const QString &countText);
// True when print_page's argument is exactly orientation="portrait".
bool hostPrintPortrait(const QString &argument);

class SoundMap;

// What the host actions ask of the document that queued them; the Document
// answers with its own operations.
class HostActionTarget {
public:
    virtual ~HostActionTarget() = default;
    virtual HostDocumentPlace documentPlace() const = 0;
    // The window boxes are shown over.
    virtual QWidget *hostWindow() const = 0;
    // Application::openFile with the document's window as requester.
    virtual bool openDocument(const QString &name, int options) = 0;
    // Back to the document this one was opened from, or the window closes.
    virtual void closeDocument() = 0;
    // Back to the stored original when the document differs from it.
    virtual void resetDocument() = 0;
    // Prints the current page, or warns when there is no printer.
    virtual void printPage(bool portrait) = 0;
    virtual SoundMap &soundMap() = 0;
};

// Runs the one command of a queued script; an unknown command does nothing.
// modifiers: the keyboard's at that moment (Shift opens documents in a new
// window).
void runHostAction(const ActionScript *script, HostActionTarget &target, Qt::KeyboardModifiers modifiers);

// The playing sounds of a document, by the name the script gave; at most one
// clip per name, owned here.
class SoundMap {
public:
    SoundMap() = default;
    SoundMap(const SoundMap &) = delete;
    SoundMap &operator=(const SoundMap &) = delete;
    ~SoundMap() { stopAllSounds(); }

    // Plays folder/name (name alone when folder is empty); a clip of the same
    // name stops first. A sound that cannot play is silently dropped.
    void playSound(const QString &name, int repeat, int volume, const QString &folder);
    void stopSound(const QString &name);
    // Drops the clips that have stopped.
    void purgeSounds();
    void stopAllSounds();
    int count() const { return sounds.size(); }
    SoundClip *clip(const QString &name) const { return sounds.value(name); }

private:
    QMap<QString, SoundClip *> sounds;
};
