// What a Document asks of the application object and of the user. Until the
// application object is built, its answers are the defaults of a creator with
// no default-settings file; the questions go through two replaceable
// functions, so that tests answer them and record which ones were asked.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class Document;
class QWidget;

namespace application_services {

// Edition flags of the application (bit 0: player behaviour).
int editionFlags();
// `enable_turn_page` of the default settings.
bool turnPageEnabled();
// `Creator/grid_size` of the default settings; false when not given.
bool creatorGridSize(double *out_cm);
// A `working_directory` fixed by the default settings.
bool workingDirectoryFixed();
void addRecentFile(const QString &path);
// Opens a file into the window of the document (the application would also
// choose another window); the result of the load.
bool openFile(const QString &path, int options, Document *document);

}  // namespace application_services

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
};
