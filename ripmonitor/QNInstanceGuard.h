#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user of an application id. The first instance
// holds a lock on the file "<id>.lock" and listens on the local socket
// "<id>.socket", both in the user's private temporary folder (the queue file's
// folder); a later start finds the lock taken and hands its message over the
// socket. The socket is open to the same user only, so no other local user can
// queue jobs.
//
// The clean-start flag records whether the lock file was missing at start: an
// instance that ends in order deletes the file again, so after a crash the file
// stays and every later start is not clean until one ends in order after a clean start.
class QNInstanceGuard : public QObject
{
    Q_OBJECT

public:
    explicit QNInstanceGuard(const QString& applicationId, QObject* parent = nullptr);
    // Release().
    ~QNInstanceGuard() override;

    // Stops listening (the socket file goes) and, in a first instance whose start
    // was clean, deletes the lock file. Once; later calls do nothing.
    void Release();

    // Whether another instance holds the lock (this one then only sends messages).
    bool IsRunning() const { return !m_primary; }
    bool IsCleanStart() const { return m_cleanStart; }
    // Sends `message` to the running instance and waits up to timeoutMs in all
    // for its receipt; false when it was not delivered.
    bool SendMessage(const QString& message, int timeoutMs) const;

    // The window of the running instance; when activateOnMessage is set, a
    // message raises and activates it.
    void SetActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* ActivationWindow() const { return m_window; }
    void ActivateWindow();

    QString LockFilePath() const { return m_lockPath; }
    QString SocketPath() const { return m_socketPath; }

    // The largest message taken; a longer one is refused and its connection dropped.
    static constexpr quint32 kMaxMessageBytes = 1u << 20;

    // A message on the socket: its length (4 bytes, big-endian) and its UTF-8 text.
    // Empty when the text is longer than kMaxMessageBytes.
    static QByteArray EncodeMessage(const QString& message);
    enum class Frame { kIncomplete, kComplete, kTooLong };
    // Reads the message at the start of the bytes received so far; whatever follows
    // it is ignored. kComplete sets `message`.
    static Frame DecodeMessage(const QByteArray& received, QString& message);

signals:
    void messageReceived(const QString& message);

private slots:
    void OnNewConnection();

private:
    void ReadMessage(QLocalSocket* socket);

    QString m_lockPath;
    QString m_socketPath;
    int m_lockFd = -1;
    bool m_primary = true;
    bool m_cleanStart = false;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_pending;
    QPointer<QWidget> m_window;
    bool m_activateOnMessage = false;
};
