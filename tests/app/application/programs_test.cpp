// The two programs: one source, two edition words.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QProcess>
#include <QTimer>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/main_window.h"

namespace {
Application *app() { return Application::instance(); }

// Iterates a copy of the window list so closing cannot disturb the loop, then delivers pending
// deferred deletions so that any window deleted on close is gone before windows() is counted
// again.
void closeAll() {
    const QList<MainWindow *> open = app()->windows();
    for (MainWindow *window : open)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

TEST(Programs, CreatorWindowNamesANewDocumentAndPlayerWindowAsksForAFile) {
    // Starting with no windows makes the size and index checks below refer only to this test's
    // windows.
    closeAll();
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    ASSERT_EQ(app()->windows().size(), 1);
    EXPECT_EQ(app()->windows()[0]->document()->windowFlags(), 0);
    EXPECT_EQ(app()->windows()[0]->document()->fileName(), QString("Untitled 1"));

    QString dialogTitle;
    // For the player, createMainWindow shows a modal file dialog before returning, so this timer
    // polls every 20 ms from the dialog's own event loop, records its title and rejects it so that
    // the call can return.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &dialogTitle]() {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            poll->stop();
            dialogTitle = dialog->windowTitle();
            dialog->reject();
            // deleteLater, not delete, because the timer is still inside its own timeout handler.
            poll->deleteLater();
        }
    });
    poll->start(20);
    ASSERT_TRUE(app()->createMainWindow(PLAYER_EDITION, QString()));
    ASSERT_EQ(app()->windows().size(), 2);
    EXPECT_EQ(app()->windows()[1]->document()->windowFlags(), 0x4F);
    EXPECT_EQ(dialogTitle, QString("Open an activity"));
    // The dialog was rejected, so the player window holds no file.
    EXPECT_TRUE(app()->windows()[1]->document()->fileName().isEmpty());
    closeAll();
}

TEST(Programs, BothProgramsStartAsFirstCopiesAndAPlayerNeverJoinsACreator) {
    // Fresh runtime and config folders mean the only socket files counted below are the ones these
    // two processes create.
    QTemporaryDir home;
    const QString runtime = home.path() + QLatin1String("/runtime");
    ASSERT_TRUE(makePrivateFolder(runtime));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QLatin1String("/config"));
    QProcess creator, player;
    // Started one after the other in the same session: the player has its own
    // id, so it does not hand itself to the running creator.
    for (QProcess *process : {&creator, &player}) {
        process->setProcessEnvironment(env);
        process->start(QLatin1String(APP_PROGRAM_DIR "/") +
                           QLatin1String(process == &creator ? "mathactivities" : "mathactivities-player"),
                       QStringList());
        ASSERT_TRUE(process->waitForStarted(5000));
        // A window is open, so the event loop runs until it is closed.
        EXPECT_FALSE(process->waitForFinished(1500)) << (process == &creator ? "creator" : "player");
    }
    const QStringList sockets = QDir(runtime).entryList(QDir::System | QDir::Files);
    // One socket per program: each one started as a first copy.
    EXPECT_EQ(sockets.filter(QStringLiteral("DorvoOvra")).size(), 2) << sockets.join(QLatin1Char(' ')).toStdString();
    for (QProcess *process : {&creator, &player}) {
        // The windows are never closed, so the processes are killed.
        process->kill();
        process->waitForFinished(5000);
    }
}
