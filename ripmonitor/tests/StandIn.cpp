#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNQueue.h"
#include "ripmonitor/RipLibraries.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

bool BindStandInEngine()
{
    QString error;
    return IsRipEngineLoaded() || BindRipEngine(error);
}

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
