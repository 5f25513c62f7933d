// The boxes and file dialogs a Document and its views and panels show, as two
// replaceable functions, so that tests answer them and record which ones were
// asked.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The boxes and file dialogs a Document shows. `ask` gets the icon, the text's
// translation key, the buttons and the default button and returns the button
// pressed; `saveFileName` gets the title's key, the proposed name and the
// filter and returns the chosen name ("" when cancelled).
struct DocumentPrompts {
    using AskFunction = std::function<QMessageBox::StandardButton(
        QWidget *parent, QMessageBox::Icon icon, const QString &key, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)>;
    using SaveNameFunction = std::function<QString(QWidget *parent, const QString &titleKey,
                                                   const QString &proposed, const QString &filter)>;
    static AskFunction ask;
    static SaveNameFunction saveFileName;
    // Shown under the text of the box being asked (the file and why a load
    // failed); empty for most boxes. Set only for the one ask it belongs to.
    static QString detail;
    // Back to the real boxes and dialogs.
    static void restoreDefaults();
    // The file a save dialog's typed name stands for: as typed when it ends
    // with one of `kept` (any case), else with `extension` added. The dialog
    // asked about replacing the name as typed only, so replacing a file of the
    // completed name is asked here; empty when the user declines.
    static QString completedName(QWidget *parent, const QString &typed, const QString &extension,
                                 const QStringList &kept);
};
