// Finding a running copy and passing messages over a local socket.
#include "app/single_application.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

namespace {
// How often a message that waits for a modal box looks again.
const int RETRY_INTERVAL_MS = 100;
const int CONNECT_TIMEOUT_MS = 1000;

QString runtimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

// Holds the lock of the id while it lives; goes on without it when the lock
// cannot be taken in time.
class IdLock {
public:
    explicit IdLock(const QString &path) : file(path) {
        file.setStaleLockTime(10000);
        file.tryLock(SingleApplication::LOCK_TIMEOUT_MS);
    }
    ~IdLock() {
        if (file.isLocked())
            file.unlock();
    }

private:
    QLockFile file;
};
}  // namespace

SingleApplication::SingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv), appId(id) {}

SingleApplication::~SingleApplication() { stopListening(); }

void SingleApplication::stopListening() {
    IdLock lock(serverName() + QLatin1String(".lock"));
    delete server;
    server = nullptr;
    delete client;
    client = nullptr;
}

QString SingleApplication::serverName() const {
    QString safe = appId;
    for (QChar &c : safe) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return runtimeFolder() + QLatin1Char('/') + safe;
}

bool SingleApplication::connectToRunning(int timeout) {
    if (client && client->state() == QLocalSocket::ConnectedState)
        return true;
    delete client;
    client = new QLocalSocket(this);
    const QString name = serverName();
    client->connectToServer(name);
    if (client->waitForConnected(timeout))
        return true;
    const QLocalSocket::LocalSocketError error = client->error();
    delete client;
    client = nullptr;
    // A socket file whose owner has gone refuses connections: it is stale.
    if (error == QLocalSocket::ConnectionRefusedError && !isListening())
        QLocalServer::removeServer(name);
    return false;
}

bool SingleApplication::isRunning() {
    if (isListening())
        return false;
    IdLock lock(serverName() + QLatin1String(".lock"));
    return connectToRunning(CONNECT_TIMEOUT_MS);
}

void SingleApplication::initialize(bool activate) {
    if (server)
        return;
    {
        IdLock lock(serverName() + QLatin1String(".lock"));
        // A copy started at the same moment may be listening already: the
        // socket it listens on would be replaced without a word, leaving it
        // running unseen, and the next start would become yet another copy.
        // This one stays unlisted, connected to it for sendMessage.
        if (connectToRunning(CONNECT_TIMEOUT_MS))
            return;
        server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        const QString name = serverName();
        if (!server->listen(name)) {
            QLocalServer::removeServer(name);
            server->listen(name);
        }
        connect(server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
    }
    if (activate)
        connect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow);
}

bool SingleApplication::sendMessage(const QString &message, int timeout) {
    QDeadlineTimer deadline(timeout);
    if (!connectToRunning(qMax(1, int(deadline.remainingTime()))))
        return false;
    QByteArray units(message.size() * 2, '\0');
    qToBigEndian<quint16>(message.utf16(), message.size(), units.data());
    if (units.size() > MAX_MESSAGE_BYTES)
        units.truncate(MAX_MESSAGE_BYTES);
    QByteArray packet(4, '\0');
    qToBigEndian<quint32>(quint32(units.size()), packet.data());
    packet += units;
    client->write(packet);
    while (client->bytesToWrite() > 0) {
        if (!client->waitForBytesWritten(qMax(1, int(deadline.remainingTime()))) || deadline.hasExpired())
            return false;
    }
    while (client->bytesAvailable() < 1) {
        if (deadline.hasExpired() || !client->waitForReadyRead(qMax(1, int(deadline.remainingTime()))))
            return false;
    }
    client->read(1);
    return true;
}

void SingleApplication::activateWindow() {
    if (!activation)
        return;
    activation->setWindowState(activation->windowState() & ~Qt::WindowMinimized);
    activation->raise();
    activation->activateWindow();
}

void SingleApplication::onNewConnection() {
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleApplication::onReadyRead(QLocalSocket *socket) {
    // Messages are only queued here and handled from the event loop, never
    // inside the connection's own signal: handling may run a modal box, whose
    // event loop deletes the connection of a sender that has gone in the
    // meantime. Its messages stay queued and are handled; only the answer is
    // dropped.
    for (;;) {
        if (socket->bytesAvailable() < 4)
            break;
        char head[4];
        socket->peek(head, 4);
        const quint32 size = qFromBigEndian<quint32>(head);
        if (size > quint32(MAX_MESSAGE_BYTES) || size % 2 != 0) {
            socket->abort();
            break;
        }
        if (socket->bytesAvailable() < qint64(4 + size))
            break;
        socket->read(4);
        const QByteArray units = socket->read(size);
        QString message(int(size / 2), Qt::Uninitialized);
        qFromBigEndian<quint16>(units.constData(), size / 2, message.data());
        queue.append(Pending{socket, message});
    }
    if (!queue.isEmpty())
        QTimer::singleShot(0, this, &SingleApplication::handleQueue);
}

// A message waits while a box runs its own event loop (handling it there
// would load into the middle of what opened the box) and while a window is
// modal to the whole application. A window shown modal to one window, without
// a loop of its own (the view in the player, the properties dialog), blocks
// that window alone: the message goes on, and its files open at once.
static bool messagesMustWait() {
    if (QThread::currentThread()->loopLevel() > 1)
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && !(modal->windowModality() == Qt::WindowModal && modal->parentWidget());
}

void SingleApplication::handleQueue() {
    if (handling)
        return;
    if (!queue.isEmpty() && messagesMustWait()) {
        if (!retry) {
            retry = new QTimer(this);
            retry->setInterval(RETRY_INTERVAL_MS);
            connect(retry, &QTimer::timeout, this, &SingleApplication::handleQueue);
        }
        retry->start();
        return;
    }
    if (retry)
        retry->stop();
    while (!queue.isEmpty() && !messagesMustWait()) {
        const Pending next = queue.takeFirst();
        handling = true;
        Q_EMIT messageReceived(next.message);
        handling = false;
        // The sender cannot bring a window of another process to the front
        // under X11: the receiver raises the window the message left active.
        activateWindow();
        if (next.socket && next.socket->state() == QLocalSocket::ConnectedState) {
            next.socket->write("\1", 1);
            next.socket->flush();
        }
    }
    if (!queue.isEmpty())
        handleQueue();
}
