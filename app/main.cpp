// Program entry: a later start hands its arguments to the running copy and
// ends; the first start opens the default document or its arguments and runs
// while a window is open. EDITION_WORD tells the creator from the player.
#include <QDir>
#include <QStringList>

#include "app/application.h"

#ifndef EDITION_WORD
#define EDITION_WORD CREATOR_EDITION
#endif

namespace {
const int MESSAGE_TIMEOUT_MS = 5000;
// Rounds of looking for a running copy and listening before this copy goes
// on unlisted.
const int START_ATTEMPTS = 3;
}

int main(int argc, char **argv) {
    // Taken before the settings choose the program's current folder.
    const QString startFolder = QDir::currentPath();
    Application application(argc, argv, EDITION_WORD);
    // Resolved here, also for a running copy, whose current folder is its own.
    QStringList paths;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i)
        paths << Application::commandLinePath(arguments[i], startFolder);
    // A copy that ends before it handled the message closes the connection
    // without an answer and is then no longer found: this start goes on as
    // the first, so its files are not lost. A copy that is only slow (a box
    // open) is still found and handles the message later.
    // A copy started at the same moment that came to listen first is the
    // running copy: this one hands its files to it after all.
    for (int attempt = 0;; ++attempt) {
        if (application.isRunning() &&
            (application.sendMessage(paths.join(QLatin1Char(';')), MESSAGE_TIMEOUT_MS) || application.isRunning()))
            return 0;
        application.initialize(false);
        if (application.isListening() || attempt == START_ATTEMPTS - 1)
            break;
    }
    QObject::connect(&application, &SingleApplication::messageReceived, &application, &Application::handleMessage);
    application.openAtStart(paths);
    return application.run();
}
