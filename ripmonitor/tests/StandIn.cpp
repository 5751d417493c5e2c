/*
 * Prepares what a queue test needs: a bound engine, a job folder inside the private home, scripted
 * job files and a way to hold a thread at its start. SetUp has to succeed before Job is used, as
 * it fills in the folder.
 */
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNQueue.h"
#include "ripmonitor/RipLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QThread>

#include <memory>

bool BindStandInEngine()
{
    QString error;
    return IsRipEngineLoaded() || BindRipEngine(error);
}

// A short write counts as a failure too.
bool WriteJob(const QString& path, const QString& attributes)
{
    QFile f(path);
    const QByteArray text = "<Job " + attributes.toUtf8() + "/>\n";
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

void StandInJobTest::SetUp()
{
    ASSERT_TRUE(home.IsValid());
    ASSERT_TRUE(BindStandInEngine());
    jobs = home.Scratch("jobs");
    ASSERT_TRUE(QDir().mkpath(jobs));
}

QString StandInJobTest::Job(const QString& name, const QString& attributes)
{
    const QString path = jobs + "/" + name;
    EXPECT_TRUE(WriteJob(path, attributes));
    return path;
}

QString StandInJobTest::Cell(const QNQueue& queue, int row, int column)
{
    return queue.GetModel()->index(row, column).data().toString();
}

// Works for one start only. The handle is shared with the lambda because it exists only once
// connect has returned, and the lambda needs it to disconnect itself before it runs the call.
void RunWhileStarting(QThread* thread, std::function<void()> whileHeld)
{
    // The started signal comes from the new thread before its work; a blocking
    // delivery to this thread holds it there until the call is done.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        thread, &QThread::started, QCoreApplication::instance(),
        [connection, whileHeld] {
            QObject::disconnect(*connection);
            whileHeld();
        },
        Qt::BlockingQueuedConnection);
}
