#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNQueue.h"
#include "ripmonitor/QNQueueItem.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// False also when fewer bytes were written than given. An existing file is cut to nothing first,
// and f is closed on return, so a queue opened next sees the whole content.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A cell without a value and one holding empty text both come back as an empty string; tests that
// care about the difference ask data().isValid() instead.
QString Cell(const QNQueue& queue, int row, int column)
{
    return queue.GetModel()->index(row, column).data(Qt::DisplayRole).toString();
}

class QueueFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        queueFile = QNQueue::QueueFilePath();
    }

    // A queue file of the given jobs (the inside of <Queue>).
    void WriteQueue(const QByteArray& jobs)
    {
        // A failed ASSERT leaves only this helper, so the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(WriteAll(queueFile,
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Queue>\n" + jobs + "</Queue>\n"));
    }

    PrivateHome home;
    QString queueFile;
};

TEST_F(QueueFile, PrivateTemporaryFolderHoldsTheFileDirectly)
{
    EXPECT_EQ(queueFile, home.Temp() + "/rm00.xml");
}

TEST_F(QueueFile, SharedTemporaryFolderGetsAPrivateSubFolder)
{
    const QString shared = home.Scratch("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    // Sticky and writable by all, as /tmp usually is. The mode is set with chmod because mkpath
    // leaves it to the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // QueueFilePath() has to look at TMPDIR again on later calls; queueFile still holds the path
    // found in SetUp, so it is not used in this test. The fixture's PrivateHome puts the outer
    // value back at the end.
    qputenv("TMPDIR", QFile::encodeName(shared));

    const QString sub = shared + "/jovRipMonitor-" + QString::number(geteuid());
    // The call also makes the sub-folder, which is why lstat finds it next.
    EXPECT_EQ(QNQueue::QueueFilePath(), sub + "/rm00.xml");
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(sub).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in place of the sub-folder, or a folder others can write,
    // gives no queue file at all: nothing is saved.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    // The link leads to the scratch folder: had the queue followed it, rm00.xml would turn up
    // there, which is what the check after the block looks for.
    ASSERT_TRUE(QFile::link(home.Scratch(""), sub));
    EXPECT_EQ(QNQueue::QueueFilePath(), QString());
    {
        QNQueue queue;
        QNQueueItem item;
        item.JobFileName = "/jobs/a.xml";
        item.Status = QNQueueItem::StatusCompleted;
        EXPECT_EQ(queue.AddItem(&item), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(home.Scratch("rm00.xml")));

    // Removes the link, not the folder it points to, so that mkpath makes a real folder in its
    // place.
    ASSERT_TRUE(QFile::remove(sub));
    ASSERT_TRUE(QDir().mkpath(sub));
    // Write permission for the group is already enough to refuse the folder, even with nothing for
    // others.
    ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0770), 0);
    EXPECT_EQ(QNQueue::QueueFilePath(), QString());
}

TEST_F(QueueFile, RoundTripIsByteExactAndRenumbersIds)
{
    ASSERT_TRUE(BindStandInEngine());
    const QString jobFile = home.Scratch("fresh.xml");
    ASSERT_TRUE(WriteJob(jobFile));

    // The values tell the format apart: 3 February must come out as 03/02/2026, day first with
    // zeros added, and the hour 14 shows a 24-hour clock.
    const QDateTime start(QDate(2026, 2, 3), QTime(4, 5, 6));
    const QDateTime end(QDate(2026, 2, 3), QTime(14, 15, 16));
    // The literal is split because the e after \x9F is a hex digit and would otherwise be read as
    // part of the escape. The ampersand and angle brackets are there to need escaping.
    const QString odd = QString::fromUtf8("/jobs/Gr\xC3\xB6\xC3\x9F"
                                          "e & <Muster>");

    std::vector<std::vector<QString>> before;
    {
        QNQueue queue;
        QNQueueItem dropped; // so that the Ids written start at 1
        dropped.JobFileName = "/jobs/dropped.xml";
        ASSERT_EQ(queue.AddItem(&dropped), 0);
        // Removing the row does not free its Id: dropped took 0, so the next three items get 1, 2
        // and 3.
        ASSERT_EQ(queue.RemoveRow(0), 0);

        QNQueueItem waiting;
        waiting.JobFileName = jobFile;
        waiting.RipSettingsFileName = "/settings/s.rip";
        QNQueueItem completed;
        completed.JobFileName = "/jobs/done.xml";
        completed.RipSettingsFileName = "/settings/s.rip";
        completed.OutputFileName = "/out/done.tif";
        completed.Status = QNQueueItem::StatusCompleted;
        completed.StartTimeStamp = start;
        completed.EndTimeStamp = end;
        QNQueueItem failed;
        failed.JobFileName = odd + ".xml";
        failed.RipSettingsFileName = odd + ".rip";
        failed.OutputFileName = odd + ".tif";
        failed.Status = QNQueueItem::StatusError;
        // Split after \x9C for the same reason, A being a hex digit. The curly quotes are written
        // as plain UTF-8, while &, < and > become entities.
        failed.Message = QString::fromUtf8("Ink \xE2\x80\x9C"
                                           "A&B\xE2\x80\x9D < 3 > 2");
        failed.Flags = "Dx";
        failed.PreviewFileName = odd + "_128x128.jpg";
        for (QNQueueItem* item : {&waiting, &completed, &failed})
            ASSERT_EQ(queue.AddItem(item), 0);
        EXPECT_EQ(failed.Id, 3);

        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<Queue>\n"
                                    "<Job Id = \"1\">\n"
                                    "<JobFileName>" +
                                    jobFile.toUtf8() +
                                    "</JobFileName>\n"
                                    "<RipSettingsFileName>/settings/s.rip</RipSettingsFileName>\n"
                                    "<OutputFileName></OutputFileName>\n"
                                    "<Status>Waiting</Status>\n"
                                    "<Message></Message>\n"
                                    "<Flags></Flags>\n"
                                    "<StartTimeStamp></StartTimeStamp>\n"
                                    "<EndTimeStamp></EndTimeStamp>\n"
                                    "<PreviewFileName></PreviewFileName>\n"
                                    "</Job>\n"
                                    "<Job Id = \"2\">\n"
                                    "<JobFileName>/jobs/done.xml</JobFileName>\n"
                                    "<RipSettingsFileName>/settings/s.rip</RipSettingsFileName>\n"
                                    "<OutputFileName>/out/done.tif</OutputFileName>\n"
                                    "<Status>Completed</Status>\n"
                                    "<Message></Message>\n"
                                    "<Flags></Flags>\n"
                                    "<StartTimeStamp>03/02/2026 04:05:06</StartTimeStamp>\n"
                                    "<EndTimeStamp>03/02/2026 14:15:16</EndTimeStamp>\n"
                                    "<PreviewFileName></PreviewFileName>\n"
                                    "</Job>\n"
                                    "<Job Id = \"3\">\n"
                                    "<JobFileName>/jobs/Gr\xC3\xB6\xC3\x9F"
                                    "e &amp; &lt;Muster&gt;.xml</JobFileName>\n"
                                    "<RipSettingsFileName>/jobs/Gr\xC3\xB6\xC3\x9F"
                                    "e &amp; &lt;Muster&gt;.rip</RipSettingsFileName>\n"
                                    "<OutputFileName>/jobs/Gr\xC3\xB6\xC3\x9F"
                                    "e &amp; &lt;Muster&gt;.tif</OutputFileName>\n"
                                    "<Status>Error</Status>\n"
                                    "<Message>Ink \xE2\x80\x9C"
                                    "A&amp;B\xE2\x80\x9D &lt; 3 &gt; 2</Message>\n"
                                    "<Flags>Dx</Flags>\n"
                                    "<StartTimeStamp></StartTimeStamp>\n"
                                    "<EndTimeStamp></EndTimeStamp>\n"
                                    "<PreviewFileName>/jobs/Gr\xC3\xB6\xC3\x9F"
                                    "e &amp; &lt;Muster&gt;_128x128.jpg</PreviewFileName>\n"
                                    "</Job>\n"
                                    "</Queue>\n";
        queue.SaveQueue();
        EXPECT_EQ(ReadAll(queueFile), expected);

        for (int row = 0; row < queue.GetModel()->rowCount(); ++row) {
            before.emplace_back();
            for (int column = 0; column < QNQueue::ColumnCount; ++column)
                before.back().push_back(Cell(queue, row, column));
        }
        // A time that was not set is no value at all, not an empty text, and has to be so again
        // after loading.
        EXPECT_FALSE(queue.GetModel()->index(0, QNQueue::ColumnStart).data().isValid());
    }

    QNQueue loaded;
    EXPECT_EQ(loaded.LoadQueue(), 0);
    ASSERT_EQ(loaded.GetModel()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Ids are given anew from 0 on loading, so the saved 1, 2 and 3 become 0, 1 and 2. Column
        // 0 is therefore left out of the comparison below.
        EXPECT_EQ(loaded.GetModel()->index(row, QNQueue::ColumnId).data().toInt(), row);
        for (int column = 1; column < QNQueue::ColumnCount; ++column)
            EXPECT_EQ(Cell(loaded, row, column), before[row][column]) << "column " << column;
    }
    EXPECT_FALSE(loaded.GetModel()->index(0, QNQueue::ColumnStart).data().isValid());
    EXPECT_FALSE(QFileInfo::exists(queueFile + ".bad"));
}

TEST_F(QueueFile, ModelShapeAndCells)
{
    QNQueue queue;
    QStandardItemModel* model = queue.GetModel();
    ASSERT_EQ(model->columnCount(), 11);
    const char* headers[] = {"ID",     "State", "File name",    "Name",    "Start",  "End",
                             "Output", "Flags", "Rip Settings", "Message", "Preview"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);

    QNQueueItem item;
    item.JobFileName = "/jobs/sub/plate.xjb";
    item.Status = QNQueueItem::StatusCompleted;
    ASSERT_EQ(queue.AddItem(&item), 0);
    EXPECT_EQ(model->index(0, 0).data().userType(), QMetaType::Int);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnName), "plate.xjb");
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(model->flags(model->index(0, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // InsertItem puts a row where asked, or last when past the end.
    QNQueueItem first;
    first.JobFileName = "/jobs/first.xml";
    ASSERT_EQ(queue.InsertItem(0, &first), 0);
    // The model has two rows by now, so 99 means row 2. The same item can be put in twice and
    // gives two rows.
    ASSERT_EQ(queue.InsertItem(99, &first), 0);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnFileName), "/jobs/first.xml");
    EXPECT_EQ(Cell(queue, 1, QNQueue::ColumnFileName), "/jobs/sub/plate.xjb");
    EXPECT_EQ(Cell(queue, 2, QNQueue::ColumnFileName), "/jobs/first.xml");

    // Rows 0 and 2 both hold this file name, but only the first match is changed, so row 2 keeps
    // its empty message. The match heeds case: the call with /JOBS changes nothing.
    queue.SetColumnWhere(QNQueue::ColumnFileName, "/jobs/first.xml", QNQueue::ColumnMessage, "top");
    queue.SetColumnWhere(QNQueue::ColumnFileName, "/JOBS/first.xml", QNQueue::ColumnMessage, "case");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "top");
    EXPECT_EQ(Cell(queue, 2, QNQueue::ColumnMessage), "");
}

TEST_F(QueueFile, ReadingFinishedJobsNeedsNoEngineAnswer)
{
    // Completed and Error jobs are kept whether or not their files exist.
    WriteQueue(
        "<job Id = \"17\">\n<jobfilename>/gone/a.xml</jobfilename>\n<status>completed</status>\n"
        "<STARTTIMESTAMP>01/12/2025 10:00:00</STARTTIMESTAMP>\n<EndTimeStamp>not a time</EndTimeStamp>\n"
        "<Unknown>x</Unknown>\n</job>\n"
        "<Job>\n<Status>ERROR</Status>\n<JobFileName>/gone/b.xml</JobFileName>\n"
        "<Message>m</Message>\n</Job>\n"
        "<Job>\n<JobFileName></JobFileName>\n<Status>Completed</Status>\n</Job>\n"
        "<Other/>\n"
        "<Job>\n<Status>Completed</Status>\n</Job>\n");
    QNQueue queue;
    // Two of the four jobs stay. Element names and states are read in any case, their order within
    // a job is free, and unknown elements are passed over; the two jobs with an empty or missing
    // file name are dropped without making the loading fail. Id 17 is not kept, and the time that
    // cannot be read becomes no value.
    EXPECT_EQ(queue.LoadQueue(), 0);
    ASSERT_EQ(queue.GetModel()->rowCount(), 2);
    EXPECT_EQ(queue.GetModel()->index(0, 0).data().toInt(), 0);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnState), "Completed");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnName), "a.xml");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnStart), "01/12/2025 10:00:00");
    EXPECT_FALSE(queue.GetModel()->index(0, QNQueue::ColumnEnd).data().isValid());
    EXPECT_EQ(queue.GetModel()->index(1, 0).data().toInt(), 1);
    EXPECT_EQ(Cell(queue, 1, QNQueue::ColumnState), "Error");
    EXPECT_EQ(Cell(queue, 1, QNQueue::ColumnMessage), "m");
}

// A job the engine cannot run is kept, failed, with the reason: the engine's own
// words when it cannot open the job, else the format it answered.
TEST_F(QueueFile, UnfinishedJobsTheEngineCannotRunAreKeptAsFailed)
{
    ASSERT_TRUE(BindStandInEngine());
    const QString jobs = home.Scratch("jobs");
    ASSERT_TRUE(QDir().mkpath(jobs));
    ASSERT_TRUE(WriteJob(jobs + "/ok.xml"));
    ASSERT_TRUE(WriteJob(jobs + "/package.xml", R"(format="1")"));
    ASSERT_TRUE(WriteJob(jobs + "/foreign.xml", R"(format="5")"));
    ASSERT_TRUE(WriteAll(jobs + "/garbage.xml", "not a job"));
    const auto job = [&](const QString& file, const char* status) {
        return "<Job Id = \"9\">\n<JobFileName>" + (jobs + "/" + file).toUtf8() + "</JobFileName>\n<Status>" +
               QByteArray(status) + "</Status>\n<Message>earlier</Message>\n</Job>\n";
    };
    // Unknown states such as "Invalid" and "Something else" become Waiting when the engine runs
    // the job. Cancelled counts as unfinished, so a missing file turns it into Error, while a job
    // already in Error keeps its earlier message, and a Completed one stays even with a format the
    // engine refuses.
    WriteQueue(job("ok.xml", "Invalid") + job("ok.xml", "running") + job("foreign.xml", "Waiting") +
               job("package.xml", "WAITING") + job("missing.xml", "Cancelled") + job("missing.xml", "Error") +
               job("foreign.xml", "Completed") + job("ok.xml", "Something else") +
               job("ok.xml", "cancelled") + job("garbage.xml", "Running"));
    QNQueue queue;
    EXPECT_EQ(queue.LoadQueue(), 0);
    struct Row
    {
        const char* name;
        const char* state;
        QString message;
    };
    const Row expected[] = {
        {"ok.xml", "Waiting", "earlier"},
        {"ok.xml", "Running", "earlier"},
        {"foreign.xml", "Error", "The RIP engine does not run this job file (job format 5)"},
        {"package.xml", "Waiting", "earlier"},
        {"missing.xml", "Error", "Cannot open job file " + jobs + "/missing.xml"},
        {"missing.xml", "Error", "earlier"},
        {"foreign.xml", "Completed", "earlier"},
        {"ok.xml", "Waiting", "earlier"},
        {"ok.xml", "Cancelled", "earlier"},
        {"garbage.xml", "Error", "Not a job file: " + jobs + "/garbage.xml"},
    };
    ASSERT_EQ(queue.GetModel()->rowCount(), static_cast<int>(std::size(expected)));
    for (int row = 0; row < queue.GetModel()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(queue.GetModel()->index(row, QNQueue::ColumnId).data().toInt(), row);
        EXPECT_EQ(Cell(queue, row, QNQueue::ColumnName), expected[row].name);
        EXPECT_EQ(Cell(queue, row, QNQueue::ColumnState), expected[row].state);
        EXPECT_TRUE(Cell(queue, row, QNQueue::ColumnMessage).startsWith(expected[row].message))
            << Cell(queue, row, QNQueue::ColumnMessage).toStdString();
    }
    // The file now says so too.
    const QByteArray saved = ReadAll(queueFile);
    // LoadQueue saved the result by itself, no save being asked for here. Three jobs became Error
    // (foreign, missing and garbage) and one had that state already, which makes 4.
    EXPECT_EQ(saved.count("<Status>Error</Status>"), 4) << saved.toStdString();
}

TEST_F(QueueFile, CommentEndsTheLoadingKeepsEarlierJobsAndTheDamagedFile)
{
    const QByteArray jobs =
        "<Job>\n<JobFileName>/j/a.xml</JobFileName>\n<Status>Completed</Status>\n</Job>\n"
        "<!-- a comment -->\n"
        "<Job>\n<JobFileName>/j/b.xml</JobFileName>\n<Status>Completed</Status>\n</Job>\n";
    WriteQueue(jobs);
    const QByteArray damaged = ReadAll(queueFile);
    {
        QNQueue queue;
        // -1 does not mean an empty queue: the jobs read before the comment stay in the model.
        EXPECT_EQ(queue.LoadQueue(), -1);
        ASSERT_EQ(queue.GetModel()->rowCount(), 1);
        EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnFileName), "/j/a.xml");
    }
    EXPECT_EQ(ReadAll(queueFile + ".bad"), damaged);
    EXPECT_FALSE(ReadAll(queueFile).contains("b.xml"));

    // A comment inside a job ends the loading too; that job is not added.
    WriteQueue(
        "<Job>\n<JobFileName>/j/a.xml</JobFileName>\n<Status>Completed</Status>\n</Job>\n"
        "<Job>\n<JobFileName>/j/c.xml</JobFileName>\n<!-- x -->\n<Status>Completed</Status>\n</Job>\n");
    QNQueue queue;
    EXPECT_EQ(queue.LoadQueue(), -1);
    EXPECT_EQ(queue.GetModel()->rowCount(), 1);
}

TEST_F(QueueFile, UnreadableFilesGiveAnEmptyQueue)
{
    {
        QNQueue queue;
        EXPECT_EQ(queue.LoadQueue(), -1) << "no file";
    }
    // There was nothing to set aside; a .bad copy is made of a file that exists and cannot be read
    // through.
    EXPECT_FALSE(QFileInfo::exists(queueFile + ".bad"));

    ASSERT_TRUE(WriteAll(queueFile, "<Queue><Job>"));
    {
        QNQueue queue;
        EXPECT_EQ(queue.LoadQueue(), -1) << "not XML";
        EXPECT_EQ(queue.GetModel()->rowCount(), 0);
    }
    EXPECT_EQ(ReadAll(queueFile + ".bad"), "<Queue><Job>");

    ASSERT_TRUE(WriteAll(queueFile, "<?xml version=\"1.0\"?>\n<Queue>\n</Queue>\n"));
    QNQueue queue;
    // A well-formed file without jobs loads with 0, so the result tells it from the failures
    // above, not the row count.
    EXPECT_EQ(queue.LoadQueue(), 0) << "empty queue";
    EXPECT_EQ(queue.GetModel()->rowCount(), 0);
}

TEST_F(QueueFile, ControlCharactersXmlCannotHoldAreLeftOut)
{
    {
        QNQueue queue;
        QNQueueItem item;
        item.JobFileName = "/j/a.xml";
        item.Status = QNQueueItem::StatusError;
        // XML 1.0 allows tab but neither 0x01 nor 0x1B. Just those two characters go: the [0m
        // after the escape is ordinary text and stays.
        item.Message = QString::fromUtf8("bad\x01 head\x1B[0m\tend");
        ASSERT_EQ(queue.AddItem(&item), 0);
    }
    EXPECT_TRUE(ReadAll(queueFile).contains("<Message>bad head[0m\tend</Message>\n"));
    QNQueue queue;
    // Loading works because the characters were left out on saving: with them in the file, it
    // would not parse and the message would be lost.
    EXPECT_EQ(queue.LoadQueue(), 0);
    ASSERT_EQ(queue.GetModel()->rowCount(), 1);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "bad head[0m\tend");
}

TEST_F(QueueFile, RemoveRowDeletesThePreviewAndSaves)
{
    const QString preview = home.Scratch("p_128x128.jpg");
    ASSERT_TRUE(WriteAll(preview, "jpeg"));
    QNQueue queue;
    QNQueueItem item;
    item.JobFileName = "/j/a.xml";
    item.PreviewFileName = preview;
    ASSERT_EQ(queue.AddItem(&item), 0);
    // AddItem writes the file at once, without a call to SaveQueue.
    EXPECT_TRUE(ReadAll(queueFile).contains("a.xml"));
    // With one row, 0 is the sole valid index; a row past the end gives -1 and removes nothing.
    EXPECT_EQ(queue.RemoveRow(1), -1);
    EXPECT_EQ(queue.RemoveRow(0), 0);
    EXPECT_FALSE(QFileInfo::exists(preview));
    EXPECT_EQ(queue.GetModel()->rowCount(), 0);
    EXPECT_FALSE(ReadAll(queueFile).contains("a.xml"));
}

} // namespace
