// What a Document asks of the application object. Until the application
// object is built, its answers are the defaults of a creator with no
// default-settings file. What it asks of the user goes through the prompts.
#pragma once

#include <QString>

#include "ui_base/document_prompts.h"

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
// Another window's document has the file path (by whatever name reaches it).
bool isFileOpenElsewhere(const QString &path, const Document *document);
// Opens a file into the window of the document (the application would also
// choose another window); the result of the load.
bool openFile(const QString &path, int options, Document *document);

}  // namespace application_services
