#include "ripmonitor/QNInstanceGuard.h"

#include "ripmonitor/QNQueue.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr char kReceipt = '\x01';

int Remaining(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

QNInstanceGuard::QNInstanceGuard(const QString& applicationId, QObject* parent) : QObject(parent)
{
    // The lock file and the socket live beside the queue file, in a folder that
    // belongs to this user alone. Without such a folder the instance runs alone,
    // unguarded, and counts as not clean.
    const QString queueFile = QNQueue::QueueFilePath();
    if (queueFile.isEmpty())
        return;
    const QString folder = QFileInfo(queueFile).absolutePath();
    m_lockPath = folder + QLatin1Char('/') + applicationId + QStringLiteral(".lock");
    m_socketPath = folder + QLatin1Char('/') + applicationId + QStringLiteral(".socket");

    const QByteArray lockName = QFile::encodeName(m_lockPath);
    struct stat st;
    const bool existed = ::lstat(lockName.constData(), &st) == 0;
    m_lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0)
        return;

    // An open-file-description lock: held as long as this descriptor is open, gone
    // with the process however it ends, and it also keeps a second guard of the
    // same process out.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(m_lockFd, F_OFD_SETLK, &lock) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        m_primary = false;
        return;
    }
    m_cleanStart = !existed;

    // A socket file left by an instance that did not end in order is in the way.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &QNInstanceGuard::OnNewConnection);
    m_server->listen(m_socketPath);
}

QNInstanceGuard::~QNInstanceGuard()
{
    Release();
}

void QNInstanceGuard::Release()
{
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;   // and the connections it accepted
        m_server = nullptr;
        m_pending.clear();
    }
    if (m_lockFd >= 0) {
        // Deleted while still locked, so that no later start takes the old file.
        if (m_primary && m_cleanStart)
            ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool QNInstanceGuard::SendMessage(const QString& message, int timeoutMs) const
{
    const QByteArray frame = EncodeMessage(message);
    if (m_socketPath.isEmpty() || frame.isEmpty())
        return false;

    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    QLocalSocket socket;
    // The running instance may still be on its way to listening: try again until the time is up.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(Remaining(deadline)))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min(100, Remaining(deadline))));
    }

    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(deadline)))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(Remaining(deadline)))
            return false;
    }
    char receipt = 0;
    return socket.getChar(&receipt) && receipt == kReceipt;
}

void QNInstanceGuard::SetActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    m_activateOnMessage = activateOnMessage;
}

void QNInstanceGuard::ActivateWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}

void QNInstanceGuard::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        ReadMessage(socket);
    }
}

QByteArray QNInstanceGuard::EncodeMessage(const QString& message)
{
    const QByteArray text = message.toUtf8();
    if (static_cast<quint64>(text.size()) > kMaxMessageBytes)
        return {};
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), frame.data());
    return frame + text;
}

QNInstanceGuard::Frame QNInstanceGuard::DecodeMessage(const QByteArray& received, QString& message)
{
    if (received.size() < 4)
        return Frame::kIncomplete;
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    if (length > kMaxMessageBytes)
        return Frame::kTooLong;
    if (static_cast<quint64>(received.size()) < 4 + static_cast<quint64>(length))
        return Frame::kIncomplete;
    message = QString::fromUtf8(received.constData() + 4, static_cast<int>(length));
    return Frame::kComplete;
}

// The receipt is one byte.
void QNInstanceGuard::ReadMessage(QLocalSocket* socket)
{
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end()) {
        socket->readAll();
        return;
    }
    pending.value() += socket->readAll();
    QString message;
    const Frame frame = DecodeMessage(pending.value(), message);
    if (frame == Frame::kIncomplete)
        return;
    m_pending.erase(pending);
    if (frame == Frame::kTooLong) {
        socket->abort();
        return;
    }

    socket->write(&kReceipt, 1);
    socket->flush();
    socket->disconnectFromServer();

    emit messageReceived(message);
    if (m_activateOnMessage)
        ActivateWindow();
}
