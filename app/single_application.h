// A QApplication that finds a running copy of itself by an id and hands it a
// text message. The listening copy owns a local socket in the user's private
// runtime folder; a later start connects to it, sends its message and waits
// until the message was handled.
// Wire format: a 32-bit big-endian byte count, then the text as UTF-16
// (big-endian units), at most MAX_MESSAGE_BYTES; the answer is one byte,
// written only after the receiver handled the message.
// Messages are handled one at a time, from the event loop: one that arrives
// while another is being handled, or while a modal box is open (one modal to
// a single window and without a loop of its own excepted), waits in a queue
// until it is over. A message whose sender has gone is still handled.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;
class QLocalSocket;
class QTimer;
class QWidget;

class SingleApplication : public QApplication {
    Q_OBJECT
public:
    // Longest message accepted, in bytes of UTF-16: a later start never makes
    // the first one allocate without bound.
    static const int MAX_MESSAGE_BYTES = 1 << 20;
    // How long a later start waits for the lock of the id.
    static const int LOCK_TIMEOUT_MS = 2000;

    SingleApplication(const QString &id, int &argc, char **argv);
    ~SingleApplication() override;

    QString id() const { return appId; }
    // The path of the socket and lock of the id, in the runtime folder.
    QString serverName() const;
    // True when a listening copy of this id accepts a connection; the
    // connection is kept for sendMessage. A socket file nobody listens on is
    // removed.
    bool isRunning();
    // Makes this copy findable. With activate, every message also raises the
    // activation window. A copy found listening meanwhile (both started at
    // the same moment) keeps this one unlisted: isListening() tells.
    void initialize(bool activate = true);
    bool isListening() const { return server != nullptr; }
    // Closes the socket and any connection to another copy; the id is free.
    void stopListening();

    void setActivationWindow(QWidget *window) { activation = window; }
    QWidget *activationWindow() const { return activation; }

    // True while a received message is being handled.
    bool isHandlingMessage() const { return handling; }
    // Messages received and not yet handled (they wait for a modal box).
    bool hasPendingMessages() const { return !queue.isEmpty(); }
    // Handles the waiting messages now, unless a modal box is still open.
    void handlePendingMessages() { handleQueue(); }

public Q_SLOTS:
    // Delivers the message and waits until it was handled; false when no
    // copy listens or it did not answer within the time-out.
    bool sendMessage(const QString &message, int timeout = 5000);
    virtual void activateWindow();

Q_SIGNALS:
    void messageReceived(const QString &message);

private:
    struct Pending {
        QPointer<QLocalSocket> socket;
        QString message;
    };

    bool connectToRunning(int timeout);
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void handleQueue();

    QString appId;
    // Guarded: a window (a view-in-player window among them) may go without
    // the application being told.
    QPointer<QWidget> activation;
    QLocalServer *server = nullptr;
    QLocalSocket *client = nullptr;
    QTimer *retry = nullptr;
    QList<Pending> queue;
    bool handling = false;
};
