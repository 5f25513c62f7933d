// Two real processes: this test program's Application listens as the first
// copy (or the creator program does), and the creator program started again
// is the later copy that hands its arguments over.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <QThread>
#include <QTimer>
#include <csignal>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "ui_base/document_prompts.h"
#include "app/main_window.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"

namespace {
Application *app() { return Application::instance(); }

// Whether the file is there, or comes within ms.
bool appearsWithin(const QString &path, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path) && clock.elapsed() < ms)
        QThread::msleep(20);
    return QFileInfo::exists(path);
}

// Each test has its own runtime and configuration folders, for this process
// and the programs it starts.
struct SingleInstance : ::testing::Test {
    QTemporaryDir home;
    QString runtime, startFolder = QDir::currentPath();
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QStringList received;
    QMetaObject::Connection receiving, handling;

    void SetUp() override {
        runtime = home.path() + QLatin1String("/runtime");
        ASSERT_TRUE(makePrivateFolder(runtime));
        ASSERT_TRUE(QDir().mkpath(home.path() + QLatin1String("/config")));
        app()->stopListening();
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        QDir::setCurrent(home.path());
    }
    void TearDown() override {
        QObject::disconnect(receiving);
        QObject::disconnect(handling);
        app()->stopListening();
        const QList<MainWindow *> open = app()->windows();
        for (MainWindow *window : open)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        QDir::setCurrent(startFolder);
    }
    void listenHere() {
        app()->initialize(false);
        ASSERT_TRUE(app()->isListening());
        receiving = QObject::connect(app(), &SingleApplication::messageReceived,
                                     [this](const QString &message) { received << message; });
        handling = QObject::connect(app(), &SingleApplication::messageReceived, app(), &Application::handleMessage);
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QLatin1String("/config"));
        return env;
    }
    // Started in folder, or in the home folder of the test.
    void start(QProcess &process, const QStringList &arguments, const QString &folder = QString()) {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(folder.isEmpty() ? home.path() : folder);
        process.start(QLatin1String(APP_PROGRAM_DIR "/mathactivities"), arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    // Runs this process's event loop until the other one ends; false when it
    // did not end in time.
    static bool serveUntilFinished(QProcess &process, int timeout) {
        if (process.state() == QProcess::NotRunning)
            return true;
        QEventLoop loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                         &QEventLoop::quit);
        loop.exec();
        return process.state() == QProcess::NotRunning;
    }
    static void serveFor(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QStringList windowFiles() const {
        QStringList names;
        for (MainWindow *window : app()->windows())
            names << window->document()->fileName();
        return names;
    }
};
}  // namespace

TEST_F(SingleInstance, LaterStartHandsItsFilesToTheFirstAndEnds) {
    ASSERT_TRUE(writeDocumentFile(home.path() + QLatin1String("/a.rida")));
    ASSERT_TRUE(writeDocumentFile(home.path() + QLatin1String("/b.rida")));
    listenHere();
    QProcess later;
    start(later, {QStringLiteral("a.rida"), QStringLiteral("b.rida")});
    ASSERT_TRUE(serveUntilFinished(later, 30000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    const QString folder = QFileInfo(home.path()).canonicalFilePath();
    EXPECT_EQ(received, QStringList{folder + QLatin1String("/a.rida;") + folder + QLatin1String("/b.rida")});
    EXPECT_EQ(windowFiles(), (QStringList{folder + QLatin1String("/a.rida"), folder + QLatin1String("/b.rida")}));
    EXPECT_EQ(app()->activationWindow(), app()->windows().value(1));
}

// The later start is given a file of the folder it was started in; the first
// copy's current folder is another one, holding a file of the same name, which
// must not be opened in its place.
TEST_F(SingleInstance, LaterStartNamesTheFilesOfItsOwnFolder) {
    const QString other = home.path() + QLatin1String("/other");
    ASSERT_TRUE(QDir().mkpath(other + QLatin1String("/unit")));
    for (const QString &path : {home.path() + QLatin1String("/lesson.rida"), other + QLatin1String("/lesson.rida"),
                                other + QLatin1String("/unit/part.rida")})
        ASSERT_TRUE(writeDocumentFile(path));
    listenHere();
    QProcess later;
    start(later, {QStringLiteral("lesson.rida"), QStringLiteral("unit/part.rida")}, other);
    ASSERT_TRUE(serveUntilFinished(later, 30000));
    EXPECT_EQ(later.exitCode(), 0);
    const QString folder = QFileInfo(other).canonicalFilePath();
    EXPECT_EQ(windowFiles(),
              (QStringList{folder + QLatin1String("/lesson.rida"), folder + QLatin1String("/unit/part.rida")}));
}

TEST_F(SingleInstance, LaterStartWithoutArgumentsSendsTheEmptyMessage) {
    listenHere();
    QProcess later;
    start(later, {});
    ASSERT_TRUE(serveUntilFinished(later, 10000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(received, QStringList{QString()});
    ASSERT_EQ(app()->windows().size(), 1);
    EXPECT_TRUE(app()->windows()[0]->document()->isUntitled());
}

TEST_F(SingleInstance, KilledFirstCopyLeavesAStaleSocketThatTheNextStartReplaces) {
    QProcess first;
    start(first, {});
    const QString socket = app()->serverName();
    ASSERT_TRUE(appearsWithin(socket, 10000));
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));
    ASSERT_TRUE(QFileInfo::exists(socket));  // nobody cleaned up

    QProcess next;
    start(next, {});
    // The next start becomes the first copy: it keeps running with a window
    // and answers a later message.
    EXPECT_FALSE(next.waitForFinished(1500));
    QElapsedTimer clock;
    clock.start();
    bool running = false;
    while (!(running = app()->isRunning()) && clock.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_TRUE(running);
    EXPECT_TRUE(app()->sendMessage(QString(), 5000));
    next.kill();
    next.waitForFinished(5000);
}

// Two copies started at the same moment both find no running copy; the one
// that comes to listen second must leave the first findable: taking its socket
// left the first running unseen for the rest of its run, so that the next
// start became a third copy, with a second window on a file the first shows.
TEST_F(SingleInstance, CopyThatComesToListenSecondLeavesTheFirstFindable) {
    QProcess first;
    start(first, {});
    const QString socket = app()->serverName();
    ASSERT_TRUE(appearsWithin(socket, 10000));

    // This copy looked for a running one before the other was listening.
    app()->initialize(false);
    EXPECT_FALSE(app()->isListening()) << "the socket of the copy listening first was taken";
    receiving = QObject::connect(app(), &SingleApplication::messageReceived,
                                 [this](const QString &message) { received << message; });
    // It hands its message to the first copy, as a later start does.
    EXPECT_TRUE(app()->isRunning());
    EXPECT_TRUE(app()->sendMessage(QString(), 5000));
    // And the next start still finds the first copy.
    QProcess later;
    start(later, {});
    EXPECT_TRUE(serveUntilFinished(later, 20000)) << "the later start did not find the first copy";
    EXPECT_TRUE(received.isEmpty()) << "the later start's message reached the copy that came second";
    later.kill();
    later.waitForFinished(5000);
    first.kill();
    first.waitForFinished(5000);
}

TEST_F(SingleInstance, MessageArrivingWhileABoxIsOpenIsHandledAfterIt) {
    ASSERT_TRUE(writeDocumentFile(home.path() + QLatin1String("/a.rida")));
    listenHere();
    QProcess later;
    int handledDuringBox = -1;
    QTimer::singleShot(0, [&]() {
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("box"));
        QTimer::singleShot(0, [&]() { start(later, {QStringLiteral("a.rida")}); });
        // Long enough for the message to arrive while the box is open.
        QTimer::singleShot(2000, [&]() {
            handledDuringBox = received.size();
            box.accept();
        });
        box.exec();
    });
    serveFor(50);
    ASSERT_TRUE(serveUntilFinished(later, 10000));
    EXPECT_EQ(handledDuringBox, 0);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(received, QStringList{QFileInfo(home.path()).canonicalFilePath() + QLatin1String("/a.rida")});
    EXPECT_EQ(app()->windows().size(), 1);
}

// A window shown modal to one window only, without an event loop of its own
// (the view in the player, the properties dialog), blocks that window alone:
// a later start's file opens at once in a window of its own instead of
// waiting, unseen, until the other window is closed.
TEST_F(SingleInstance, MessageIsHandledWhileAWindowModalToOneWindowIsShown) {
    ASSERT_TRUE(writeDocumentFile(home.path() + QLatin1String("/a.rida")));
    listenHere();
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    MainWindow *owner = app()->windows().last();
    ASSERT_EQ(1, insert_page(owner->document()->coreDocument()));
    QDialog preview(owner);
    preview.setWindowModality(Qt::WindowModal);
    preview.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &preview);
    QProcess later;
    start(later, {QStringLiteral("a.rida")});
    ASSERT_TRUE(serveUntilFinished(later, 10000));
    EXPECT_EQ(later.exitCode(), 0);
    const QString file = QFileInfo(home.path()).canonicalFilePath() + QLatin1String("/a.rida");
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(received, QStringList{file});
    EXPECT_EQ(windowFiles().size(), 2);
    EXPECT_EQ(windowFiles().value(1), file);
    preview.close();
    mark_document_saved(owner->document()->coreDocument());
}

// The sender goes away while the first of its messages keeps a modal box
// open: its connection is deleted inside the box's event loop, and the second
// message, already received, is still handled after the box, without using
// the deleted connection.
TEST_F(SingleInstance, SenderThatLeavesWhileABoxIsOpenLosesNothingAndCrashesNothing) {
    app()->initialize(false);
    ASSERT_TRUE(app()->isListening());
    auto *sender = new QLocalSocket;
    bool boxShown = false, senderGone = false;
    receiving = QObject::connect(app(), &SingleApplication::messageReceived, [&](const QString &message) {
        received << message;
        if (boxShown)
            return;
        boxShown = true;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("damaged"));
        QTimer::singleShot(0, [&]() {
            sender->abort();
            delete sender;
            sender = nullptr;
            // Long enough for the disconnection to reach this side and for
            // the box's loop to delete the receiving end.
            QTimer::singleShot(300, [&]() {
                senderGone = true;
                box.accept();
            });
        });
        box.exec();
    });
    sender->connectToServer(app()->serverName());
    ASSERT_TRUE(sender->waitForConnected(2000));
    QByteArray packet;
    for (const QString &text : {QStringLiteral("garbage.rida"), QStringLiteral("next.rida")}) {
        char head[4];
        qToBigEndian<quint32>(quint32(text.size() * 2), head);
        packet.append(head, 4);
        for (const QChar c : text) {
            packet.append(char(c.unicode() >> 8));
            packet.append(char(c.unicode() & 0xFF));
        }
    }
    sender->write(packet);
    sender->flush();
    QElapsedTimer clock;
    clock.start();
    while (received.size() < 2 && clock.elapsed() < 5000)
        serveFor(20);
    serveFor(50);
    EXPECT_TRUE(senderGone);
    EXPECT_EQ(received, (QStringList{QStringLiteral("garbage.rida"), QStringLiteral("next.rida")}));
    delete sender;
}

TEST_F(SingleInstance, LengthsBeyondTheCapOrOfOddBytesCloseTheConnection) {
    listenHere();
    struct Case {
        quint32 length;
        const char *name;
    } cases[] = {{quint32(SingleApplication::MAX_MESSAGE_BYTES) + 2, "too long"}, {0xFFFFFFFFu, "huge"}, {3, "odd"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket socket;
        socket.connectToServer(app()->serverName());
        ASSERT_TRUE(socket.waitForConnected(2000));
        char head[4];
        qToBigEndian<quint32>(c.length, head);
        socket.write(head, 4);
        socket.write("abc", 3);
        socket.flush();
        QElapsedTimer clock;
        clock.start();
        while (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < 3000)
            serveFor(20);
        EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    }
    EXPECT_TRUE(received.isEmpty());
    // A well-formed message still goes through afterwards.
    QProcess later;
    start(later, {});
    ASSERT_TRUE(serveUntilFinished(later, 10000));
    EXPECT_EQ(received, QStringList{QString()});
}

// The first copy ends between taking a later start's message and handling it:
// the connection closes without an answer. The later start then goes on as
// the first copy with its files instead of ending with them unopened.
TEST_F(SingleInstance, LaterStartWhoseMessageAnEndingFirstCopyDroppedGoesOnAsTheFirst) {
    ASSERT_TRUE(writeDocumentFile(home.path() + QLatin1String("/a.rida")));
    app()->initialize(false);
    ASSERT_TRUE(app()->isListening());
    receiving = QObject::connect(app(), &SingleApplication::messageReceived, [this](const QString &message) {
        received << message;
        app()->stopListening();
    });
    QProcess later;
    start(later, {QStringLiteral("a.rida")});
    QElapsedTimer clock;
    clock.start();
    while (received.isEmpty() && clock.elapsed() < 20000)
        serveFor(20);
    ASSERT_EQ(received.size(), 1);
    EXPECT_FALSE(later.waitForFinished(3000)) << "the later start ended with its file unopened";
    clock.restart();
    bool running = false;
    while (!(running = app()->isRunning()) && clock.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_TRUE(running);
    later.kill();
    later.waitForFinished(5000);
}

// The last window closes while a later start's message waits for the box of
// that close (the save question of a quit). The sender has stopped waiting and
// ended by then: the run handles the message before it ends and goes on with
// the window it opened, instead of quitting with the file unopened.
TEST(SingleInstanceDeathTest, MessageWaitingWhenTheLastWindowClosesIsStillOpened) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir folder;
            const QString file = QFileInfo(folder.path()).canonicalFilePath() + QLatin1String("/lesson.rida");
            if (!writeDocumentFile(file)) std::exit(2);
            app()->initialize(false);
            QObject::connect(app(), &SingleApplication::messageReceived, app(), &Application::handleMessage);
            for (MainWindow *open : app()->windows()) open->close();
            if (!app()->createMainWindow(CREATOR_EDITION, QString())) std::exit(3);
            insert_page(app()->windows().last()->document()->coreDocument());
            QLocalSocket sender;
            // The quit's question stays open while the message arrives, and
            // is answered Discard once it waits to be handled, however late
            // a busy machine delivers it.
            DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
                QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("confirm_on_close"));
                QTimer::singleShot(50, [&]() {
                    sender.connectToServer(app()->serverName());
                    if (!sender.waitForConnected(2000)) std::exit(4);
                    char head[4];
                    qToBigEndian<quint32>(quint32(file.size() * 2), head);
                    QByteArray packet(head, 4);
                    for (const QChar c : file) {
                        packet.append(char(c.unicode() >> 8));
                        packet.append(char(c.unicode() & 0xFF));
                    }
                    sender.write(packet);
                    sender.flush();
                });
                QTimer answer;
                QObject::connect(&answer, &QTimer::timeout, &box, [&]() {
                    if (app()->hasPendingMessages()) box.done(QMessageBox::Discard);
                });
                answer.start(50);
                box.exec();
                return QMessageBox::Discard;
            };
            QStringList opened;
            QObject::connect(app(), &SingleApplication::messageReceived, [&]() {
                QTimer::singleShot(0, [&]() {
                    for (MainWindow *window : app()->windows()) opened << window->document()->fileName();
                    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &,
                                              QMessageBox::StandardButtons,
                                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
                    app()->closeAllAndQuit();
                });
            });
            QTimer::singleShot(0, app(), &Application::closeAllAndQuit);
            // A guard, should the run not end.
            QTimer::singleShot(10000, [] { std::exit(5); });
            app()->run();
            std::exit(opened == QStringList{file} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
