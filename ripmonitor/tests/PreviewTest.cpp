/*
 * Runs preview requests through a queue and its preview thread, using job files whose attributes
 * script the outcome. A test writes a job, calls StartPreview, waits for previewFinished with a
 * time limit, and then checks the thread's file names, the queue's preview column or the files on
 * disk. Where the column is checked, the job must have been added to the queue first, and pending
 * events are processed before looking.
 */
#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNQueue.h"
#include "ripmonitor/QNQueueItem.h"
#include "ripmonitor/QPreviewThread.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// JPEG data begins with the bytes FF D8. A missing, empty or one-byte file gives false.
bool IsJpeg(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "\xFF\xD8";
}

class Preview : public StandInJobTest
{
};

TEST_F(Preview, FileNameRule)
{
    // Just the last suffix is replaced: plate.v2.tiff loses .tiff and keeps .v2, and a name
    // without a suffix simply gains the ending.
    const std::pair<QString, QString> cases[] = {
        {"/out/plate.tif", "/out/plate_128x128.jpg"},
        {"/out/plate", "/out/plate_128x128.jpg"},
        {"/out/plate.v2.tiff", "/out/plate.v2_128x128.jpg"},
    };
    for (const auto& [output, preview] : cases)
        EXPECT_EQ(QPreviewThread::PreviewFileNameFor(output), preview) << output.toStdString();
}

TEST_F(Preview, PreviewBesideTheOutputReachesTheQueueAndTheReceiver)
{
    QNQueue queue;
    QAction receiver(nullptr); // its hovered() signal stands in for a receiver's slot
    QSignalSpy received(&receiver, &QAction::hovered);
    QSignalSpy finished(queue.GetPreviewThread(), &QPreviewThread::previewFinished);

    const QString out = home.Scratch("out");
    const QString scripted = Job("scripted.xml", "outputName=\"plate\" outputFolder=\"" + out + "\"");
    const QString plain = Job("plain order.xml");
    QNQueueItem item;
    for (const QString& job : {scripted, plain}) {
        item.JobFileName = job;
        ASSERT_EQ(queue.AddItem(&item), 0);
    }
    // The scripted job's preview goes into this folder, so it must exist before the first
    // StartPreview.
    ASSERT_TRUE(QDir().mkpath(out));

    struct Case
    {
        QString job;
        QString preview;
        int row;
    };
    // The scripted job names its output, so its preview lands in that folder under that name. The
    // plain job names none, so its preview sits beside the job file and takes its base name, space
    // included.
    const Case cases[] = {{scripted, out + "/plate_128x128.jpg", 0},
                          {plain, jobs + "/plain order_128x128.jpg", 1}};
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job.toStdString());
        EXPECT_EQ(queue.StartPreview(c.job, jobs + "/s.rip", &receiver, SIGNAL(hovered())), 0);
        ++runs;
        // The spy counts across both passes, so the wait is for the running total, 1 and then 2,
        // not for a single signal.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == runs; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(queue.GetPreviewThread()->GetPreviewFileName(), c.preview);
        EXPECT_EQ(queue.GetPreviewThread()->GetJobFileName(), c.job);
        EXPECT_EQ(Cell(queue, c.row, QNQueue::ColumnPreview), c.preview);
        EXPECT_TRUE(IsJpeg(c.preview));
    }
    // Asked twice with the same receiver, it is told once per run.
    EXPECT_EQ(received.count(), runs);
}

TEST_F(Preview, FailedQueryAfterASuccessEmptiesThePreview)
{
    QNQueue queue;
    QSignalSpy finished(queue.GetPreviewThread(), &QPreviewThread::previewFinished);
    const QString job = Job("a.xml");
    QNQueueItem item;
    item.JobFileName = job;
    ASSERT_EQ(queue.AddItem(&item), 0);

    queue.StartPreview(job, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnPreview), jobs + "/a_128x128.jpg");

    // The same job file is rewritten to make the query fail. The queue row still holds the first
    // preview name, so the checks below prove that it is cleared. previewFinished is expected
    // after a failure as well.
    ASSERT_TRUE(WriteJob(job, R"(openError="3:gone")"));
    queue.StartPreview(job, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(queue.GetPreviewThread()->GetPreviewFileName(), QString());
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnPreview), QString());
}

// A finished run with a name set does not prove that the file exists; code that shows the preview
// has to allow for a missing file.
TEST_F(Preview, EngineThatWritesNoPreviewLeavesTheNameSet)
{
    QNQueue queue;
    QSignalSpy finished(queue.GetPreviewThread(), &QPreviewThread::previewFinished);
    const QString job = Job("none.xml", R"(preview="no")");
    queue.StartPreview(job, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(queue.GetPreviewThread()->GetPreviewFileName(), jobs + "/none_128x128.jpg");
    EXPECT_FALSE(QFileInfo::exists(jobs + "/none_128x128.jpg"));
}

TEST_F(Preview, SecondRequestWhileRunningIsDropped)
{
    QNQueue queue;
    QSignalSpy finished(queue.GetPreviewThread(), &QPreviewThread::previewFinished);
    const QString first = Job("first.xml");
    const QString second = Job("second.xml");
    // Handed over before the first request, because the second one has to arrive while that run is
    // starting.
    RunWhileStarting(queue.GetPreviewThread(), [&] { queue.StartPreview(second, QString()); });
    queue.StartPreview(first, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    // Waiting for the thread to end and then processing events gives a wrongly started second run
    // the chance to show up in the count.
    queue.GetPreviewThread()->wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(queue.GetPreviewThread()->GetJobFileName(), first);
    EXPECT_TRUE(QFileInfo::exists(jobs + "/first_128x128.jpg"));
    EXPECT_FALSE(QFileInfo::exists(jobs + "/second_128x128.jpg"));
}

TEST_F(Preview, PathsLongerThan512BytesAreNotCut)
{
    QString folder = jobs;
    // Six folder names of 100 characters plus a slash add 606 bytes, and /long.xml adds 9, so the
    // path passes 600 whatever the length of jobs. The length is spread over several folders
    // because file systems commonly limit a single name to 255 bytes.
    for (int i = 0; i < 6; ++i)
        folder += "/" + QString(100, QChar('a' + i));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString job = folder + "/long.xml";
    ASSERT_TRUE(WriteJob(job));
    ASSERT_GT(job.toUtf8().size(), 600);

    QNQueue queue;
    QSignalSpy finished(queue.GetPreviewThread(), &QPreviewThread::previewFinished);
    queue.StartPreview(job, folder + "/settings.rip");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(queue.GetPreviewThread()->GetJobFileName(), job);
    EXPECT_EQ(queue.GetPreviewThread()->GetPreviewFileName(), folder + "/long_128x128.jpg");
    EXPECT_TRUE(IsJpeg(folder + "/long_128x128.jpg"));
}

} // namespace
