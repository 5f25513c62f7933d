// The file dialogs and the message box of the media panel and the page
// appearance dialog, replaceable by tests.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include <Qt>

class QDrag;
class QWidget;

struct MediaPrompts {
    // Caption, start folder, filters separated by ";;" and the preselected
    // one; the chosen path(s), empty when cancelled.
    using OpenNameFunction = std::function<QString(const QString &caption, const QString &start,
                                                   const QString &filter)>;
    using OpenNamesFunction = std::function<QStringList(const QString &caption, const QString &start,
                                                        const QString &filter, const QString &selected)>;
    // A warning with the translated text.
    using WarnFunction = std::function<void(QWidget *parent, const QString &text)>;
    static OpenNameFunction openFileName;
    static OpenNamesFunction openFileNames;
    static WarnFunction warn;
    // Runs a media drag and returns its action.
    using DragFunction = std::function<Qt::DropAction(QDrag *drag)>;
    static DragFunction runDrag;
    static void restoreDefaults();
};

// The per-user folder the media file dialogs start in, or the current one.
QString mediaStartFolder();

// Whether a file holds a picture the shared decoder shows (its pixel cap
// included); a file stored without that would only ever show as missing.
bool isShowableImageFile(const QString &path);
