/*
 * Checks how guards with one id decide which of them is the first instance, whether a start counts
 * as clean, and how a message gets from the second to the first. Two guard objects in one process
 * play two running programs, and destroying one plays an orderly end. The guards share state
 * through a lock file and a local socket, so each test creates its PrivateHome before the first
 * guard.
 */
#include "ripmonitor/tests/PrivateHome.h"

#include "ripmonitor/QNInstanceGuard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <future>
#include <sys/stat.h>

namespace {

// The shared id is what makes the guards rivals. It also determines the lock file's name, which
// the stale-lock test spells out, so the two must change together.
const QString kId = QStringLiteral("jovRipMonitor");

// Sends from another thread: the sender waits for the receipt, which the
// receiving guard gives from this thread's event loop.
bool SendFromThread(const QNInstanceGuard& sender, const QString& message, int timeoutMs = 5000)
{
    // Capturing by reference holds because this function does not return before the send has
    // finished.
    auto sent = std::async(std::launch::async, [&] { return sender.SendMessage(message, timeoutMs); });
    // Waiting zero milliseconds merely polls; the event loop runs in qWait. A plain get() here
    // would block that loop until the send ran out of time.
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return sent.get();
}

} // namespace

TEST(InstanceGuard, FirstInstanceOwnsTheLockAndASecondFindsIt)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    // Held by pointer so that the test can end this instance midway.
    auto primary = std::make_unique<QNInstanceGuard>(kId);
    EXPECT_FALSE(primary->IsRunning());
    EXPECT_TRUE(primary->IsCleanStart());
    EXPECT_EQ(QFileInfo(primary->LockFilePath()).absolutePath(), QFileInfo(home.Temp()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(primary->LockFilePath()));
    EXPECT_TRUE(QFile::exists(primary->SocketPath()));

    {
        QNInstanceGuard secondary(kId);
        EXPECT_TRUE(secondary.IsRunning());
        EXPECT_FALSE(secondary.IsCleanStart());
    }
    // The second start leaves the first one's files alone.
    EXPECT_TRUE(QFile::exists(primary->LockFilePath()));
    EXPECT_TRUE(QFile::exists(primary->SocketPath()));

    // The paths are copied because the guard is gone when they are checked.
    const QString lock = primary->LockFilePath();
    const QString socket = primary->SocketPath();
    primary.reset();
    // An orderly end after a clean start: the next start is clean again.
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(socket));
    QNInstanceGuard next(kId);
    EXPECT_FALSE(next.IsRunning());
    EXPECT_TRUE(next.IsCleanStart());
}

TEST(InstanceGuard, StaleLockFileMakesEveryStartUnclean)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    const QString lock = home.Temp() + "/jovRipMonitor.lock";
    {
        QFile stale(lock);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // left by an instance that crashed
    }
    // Two rounds are needed: if the first guard removed the leftover lock file at its orderly end,
    // the second round would wrongly find a clean start.
    for (int start = 0; start < 2; ++start) {
        QNInstanceGuard guard(kId);
        EXPECT_FALSE(guard.IsRunning());
        EXPECT_FALSE(guard.IsCleanStart());
    }
    EXPECT_TRUE(QFile::exists(lock));
}

TEST(InstanceGuard, MessageReachesTheRunningInstance)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    QNInstanceGuard primary(kId);
    QSignalSpy received(&primary, &QNInstanceGuard::messageReceived);
    QNInstanceGuard secondary(kId);
    ASSERT_TRUE(secondary.IsRunning());

    const QString message = QString::fromUtf8("/jobs/pl\xc3\xa1n.xml|-o|/out/a.tif|-f|d");
    EXPECT_TRUE(SendFromThread(secondary, message));
    // A successful send does not prove that the signal has already been emitted here, so the test
    // waits for it separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received.at(0).at(0).toString(), message);

    // An empty message is still a message and must produce a signal of its own.
    EXPECT_TRUE(SendFromThread(secondary, QString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    EXPECT_EQ(received.at(1).at(0).toString(), QString());
}

TEST(InstanceGuard, SocketIsOpenToThisUserOnly)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    QNInstanceGuard primary(kId);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(primary.SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask keeps the permission bits of group and others: mode 0700 gives 0, while 0755 would
    // give 055 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(InstanceGuard, OversizedMessageIsRefusedAndTheGuardGoesOn)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    QNInstanceGuard primary(kId);
    QSignalSpy received(&primary, &QNInstanceGuard::messageReceived);

    QLocalSocket raw;
    raw.connectToServer(primary.SocketPath());
    ASSERT_TRUE(raw.waitForConnected(2000));
    QByteArray header(4, '\0');
    // Announces one byte more than the limit and sends no body, so the refusal has to rest on the
    // length in the four-byte big-endian header alone.
    qToBigEndian<quint32>(QNInstanceGuard::kMaxMessageBytes + 1, header.data());
    raw.write(header);
    raw.flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(received.count(), 0);

    // The same primary guard must still take an ordinary message after dropping the bad
    // connection.
    QNInstanceGuard secondary(kId);
    EXPECT_TRUE(SendFromThread(secondary, "job.xml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
}

TEST(InstanceGuard, MessageToNoListenerFailsWithinItsTime)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    auto primary = std::make_unique<QNInstanceGuard>(kId);
    QNInstanceGuard secondary(kId);
    ASSERT_TRUE(secondary.IsRunning());
    primary.reset(); // the running instance went away
    // Called directly, since no guard is left whose receipt would need this thread's event loop.
    EXPECT_FALSE(secondary.SendMessage("job.xml", 300));
}
