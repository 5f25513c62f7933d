// Program entry: a later start hands its arguments to the running copy and
// ends; the first start opens the default document or its arguments and runs
// while a window is open. EDITION_WORD tells the creator from the player.
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/application.h"

#ifndef EDITION_WORD
#define EDITION_WORD CREATOR_EDITION
#endif

namespace {
// Load options of the default file and of the files named on the command line.
const int OPEN_DEFAULT_FILE = 6;
const int OPEN_ARGUMENT = 0x16;
const int MESSAGE_TIMEOUT_MS = 5000;
}

int main(int argc, char **argv) {
    Application application(argc, argv, EDITION_WORD);
    const QStringList arguments = application.arguments();
    if (application.isRunning()) {
        application.sendMessage(arguments.mid(1).join(QLatin1Char(';')), MESSAGE_TIMEOUT_MS);
        return 0;
    }
    application.initialize(false);
    QObject::connect(&application, &SingleApplication::messageReceived, &application, &Application::handleMessage);
    if (arguments.size() <= 1) {
        application.openFile(application.defaultSettings().defaultFile, OPEN_DEFAULT_FILE, nullptr);
    } else {
        for (int i = 1; i < arguments.size(); ++i) {
            QString path = arguments[i];
            // A relative path with a folder part is taken in the program's
            // folder; a bare file name in the current folder.
            if (QDir::isRelativePath(path) && QFileInfo(path).fileName() != path)
                path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + path;
            if (!application.openFile(path, OPEN_ARGUMENT, nullptr))
                break;
        }
    }
    return application.windows().isEmpty() ? 0 : application.exec();
}
