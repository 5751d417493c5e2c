/*
 * Drives a QNQueue through runs of scripted jobs and checks row states, table cells, signals, the
 * saved queue file and the files on disk. A typical test adds rows, calls OnTimeOut by hand in
 * place of a timer tick, and spins the event loop until the Recorder has noted the signal it waits
 * for. Attributes in the job file set the length and the result of a run, so a test that must act
 * while the worker is busy uses a slow job. Recorders are declared after their queue and so go
 * first.
 */
#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNQueue.h"
#include "ripmonitor/QNQueueItem.h"
#include "ripmonitor/QPreviewThread.h"
#include "ripmonitor/QRipMonitorWorker.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// A file that cannot be opened reads like an empty one, so a check for expected text fails instead
// of crashing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The queue's signals in the order they arrived, progress collapsed to one entry per run.
class Recorder
{
public:
    // The queue is the context object of these connections, so they would last as long as the
    // queue does; the handles are kept so that the destructor can cut them earlier.
    explicit Recorder(QNQueue& queue)
    {
        m_connections << QObject::connect(&queue, &QNQueue::statusChanged, &queue,
                                          [this](int s) { events << QString("status %1").arg(s); });
        m_connections << QObject::connect(&queue, &QNQueue::startJob, &queue,
                                          [this](QString t) { events << "startJob " + t; });
        // Only neighbours collapse: two reports followed by endJob become "progress", "endJob",
        // while a report after another event opens a new entry. This keeps the expected lists
        // independent of how many reports a run sends.
        m_connections << QObject::connect(&queue, &QNQueue::progressChanged, &queue, [this](int) {
            if (events.isEmpty() || events.back() != "progress")
                events << "progress";
        });
        m_connections << QObject::connect(&queue, &QNQueue::endJob, &queue, [this] { events << "endJob"; });
        m_connections << QObject::connect(&queue, &QNQueue::progressEnd, &queue,
                                          [this](int r) { events << QString("progressEnd %1").arg(r); });
        // The fourth argument is left out of the entry, which reads for example "ticketError 5 21
        // cannot open ticket" for id 5 and code 21.
        m_connections << QObject::connect(
            &queue, &QNQueue::ticketError, &queue, [this](int id, int code, QString text, QString) {
                events << QString("ticketError %1 %2 %3").arg(id).arg(code).arg(text);
            });
    }
    // The queue outlives the recorder in the tests and still signals while it is destroyed.
    ~Recorder()
    {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }
    // A copy would hold the same connection handles, and its destructor would silence the
    // original, whose lambdas write to the original's list.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Matches whole entries, so "progressEnd 0" does not count "progressEnd 9". Use events.filter
    // to match a part of the text.
    int Count(const QString& event) const { return static_cast<int>(events.count(event)); }

    QStringList events;

private:
    QList<QMetaObject::Connection> m_connections;
};

class QueueRun : public StandInJobTest
{
protected:
    // Answers the id the item carries after AddItem, which a test can compare with the id in a
    // signal. A status other than waiting plants a row as if an earlier run had left it.
    int Add(QNQueue& queue, const QString& job, const QString& flags = QString(),
            qint32 status = QNQueueItem::StatusWaiting)
    {
        QNQueueItem item;
        item.JobFileName = job;
        item.RipSettingsFileName = jobs + "/settings.rip";
        item.Flags = flags;
        item.Status = status;
        EXPECT_EQ(queue.AddItem(&item), 0);
        return item.Id;
    }

    static QString State(const QNQueue& queue, int row) { return Cell(queue, row, QNQueue::ColumnState); }

    // Processes events while it polls, which the signals queued from the worker thread need to
    // reach the queue. After 20 seconds it gives up with false, so callers assert on the result.
    static bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

    // Adds to the selection instead of replacing it, and the Rows flag widens each index in column
    // 0 to its full row.
    static void SelectRows(QItemSelectionModel& selection, std::initializer_list<int> rows)
    {
        for (int row : rows)
            selection.select(selection.model()->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(QueueRun, SuccessfulRun)
{
    QNQueue queue;
    Recorder recorder(queue);
    QStringList states;
    // Collects each state as it is set, since Running would be gone by the time the end is
    // checked. Connected before the row is added, it also shows that adding reports no change of
    // the state cell.
    QObject::connect(queue.GetModel(), &QStandardItemModel::dataChanged, [&](const QModelIndex& index) {
        if (index.column() == QNQueue::ColumnState)
            states << index.data().toString();
    });
    Add(queue, Job("a.xml", R"(pages="1" stepsPerPage="4" stepDelayMs="2")"));
    EXPECT_EQ(State(queue, 0), "Waiting");

    // The start time is read back from cell text, which may have lost the fraction of a second:
    // 12:00:05.7 would come back as 12:00:05, earlier than the clock value taken before it. One
    // second of slack keeps the comparison true.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 1; }));

    EXPECT_EQ(states, QStringList({"Running", "Completed"}));
    // The full list also fixes the order, endJob before progressEnd, and shows that a tick called
    // by hand sends no status signal.
    EXPECT_EQ(recorder.events, QStringList({"startJob a.xml", "progress", "endJob", "progressEnd 0"}));
    const QString format = QNQueue::kTimeStampFormat;
    const QDateTime start = QDateTime::fromString(Cell(queue, 0, QNQueue::ColumnStart), format);
    const QDateTime end = QDateTime::fromString(Cell(queue, 0, QNQueue::ColumnEnd), format);
    ASSERT_TRUE(start.isValid());
    ASSERT_TRUE(end.isValid());
    EXPECT_LE(before, start);
    EXPECT_LE(start, end);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnOutput), jobs + "/a.tif");
    EXPECT_TRUE(QFileInfo::exists(jobs + "/a.tif"));
    EXPECT_TRUE(ReadAll(QNQueue::QueueFilePath()).contains("<Status>Completed</Status>"));
}

TEST_F(QueueRun, FailingRunShowsTheEnginesErrorText)
{
    QNQueue queue;
    Recorder recorder(queue);
    // The exportResult comes back as the number in progressEnd and the exportError as the row's
    // message, so waiting for "progressEnd 9" already checks that the code is passed on.
    Add(queue, Job("bad.xml", R"(exportResult="9" exportError="paper jam")"));
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 9") == 1; }));
    EXPECT_EQ(State(queue, 0), "Error");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "paper jam");
    EXPECT_TRUE(ReadAll(QNQueue::QueueFilePath()).contains("<Message>paper jam</Message>"));
}

TEST_F(QueueRun, FailedOutputQueryMarksTheRowAndTheNextTickGoesOn)
{
    QNQueue queue;
    Recorder recorder(queue);
    const int refused = Add(queue, Job("refused.xml", R"(openError="21:cannot open ticket")"));
    Add(queue, Job("next.xml"));

    // The checks follow without running the event loop, so the failure must be handled inside
    // OnTimeOut itself. The text "21:cannot open ticket" arrives split into code 21 and message.
    queue.OnTimeOut();
    EXPECT_FALSE(queue.GetWorker()->isRunning());
    EXPECT_EQ(State(queue, 0), "Error");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "cannot open ticket");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnOutput), "");
    // No startJob for the second row: a tick that meets a refused job ends there and leaves the
    // next waiting row to the next tick.
    EXPECT_EQ(recorder.events, QStringList({QString("ticketError %1 21 cannot open ticket").arg(refused)}));

    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 1; }));
    EXPECT_EQ(State(queue, 0), "Error");
    EXPECT_EQ(State(queue, 1), "Completed");
}

TEST_F(QueueRun, OutputWithoutSuffixIsWrittenAsTiffWhileTheRowKeepsIt)
{
    QNQueue queue;
    Recorder recorder(queue);
    QNQueueItem item;
    item.JobFileName = Job("a.xml");
    item.OutputFileName = jobs + "/plate";
    ASSERT_EQ(queue.AddItem(&item), 0);
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 1; }));
    // The suffix is added only for the file that is written; the cell still shows the name as it
    // was given.
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnOutput), jobs + "/plate");
    EXPECT_TRUE(QFileInfo::exists(jobs + "/plate.tif"));
    EXPECT_FALSE(QFileInfo::exists(jobs + "/plate"));
}

TEST_F(QueueRun, TwoWaitingRowsRunTopFirst)
{
    QNQueue queue;
    Recorder recorder(queue);
    // Ten steps of 5 ms keep the worker busy well past the second tick, which follows at once.
    Add(queue, Job("upper.xml", R"(stepsPerPage="10" stepDelayMs="5")"));
    Add(queue, Job("lower.xml"));
    queue.OnTimeOut();
    queue.OnTimeOut(); // the worker is busy: nothing else starts
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 1; }));
    EXPECT_EQ(State(queue, 0), "Completed");
    // The end of a run starts nothing by itself; the lower row needs the third tick.
    EXPECT_EQ(State(queue, 1), "Waiting");
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 2; }));
    EXPECT_EQ(State(queue, 1), "Completed");
    EXPECT_EQ(recorder.events.filter("startJob"), QStringList({"startJob upper.xml", "startJob lower.xml"}));
}

TEST_F(QueueRun, CancelOfTheRunningRowAbortsItAndItStaysCancelled)
{
    QNQueue queue;
    // Started before the recorder exists, so this "status 1" is not in the list. The "status 0"
    // and "status 1" found there later come from OnKill, which pauses an active queue and resumes
    // it.
    queue.Start();
    Recorder recorder(queue);
    // 5000 steps of 10 ms take at least 50 seconds, longer than WaitFor's 20, so endJob can only
    // come in time if the run was really aborted.
    Add(queue, Job("long.xml", R"(stepsPerPage="5000" stepDelayMs="10")"));
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return State(queue, 0) == "Running" && recorder.Count("progress") == 1; }));

    QItemSelectionModel selection(queue.GetModel());
    SelectRows(selection, {0});
    queue.OnKill(&selection);
    // OnKill marks the row at once, before the worker's end has been delivered. The same check
    // after endJob makes sure that the late end does not overwrite the cancelled state.
    EXPECT_EQ(State(queue, 0), "Cancelled");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "Cancelled by user");
    EXPECT_TRUE(queue.IsActive());
    EXPECT_TRUE(ReadAll(QNQueue::QueueFilePath()).contains("<Status>Cancelled</Status>"));

    ASSERT_TRUE(WaitFor([&] { return recorder.Count("endJob") == 1; }));
    EXPECT_EQ(State(queue, 0), "Cancelled");
    EXPECT_FALSE(QFileInfo::exists(jobs + "/long.tif"));
    QStringList events = recorder.events;
    events.removeAll("progress"); // reports queued before the abort may still arrive after it
    // Four fixed entries and one progressEnd, whose number is left open except that it must not be
    // 0, the result of a successful run.
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events.mid(0, 4), QStringList({"startJob long.xml", "status 0", "status 1", "endJob"}));
    EXPECT_NE(events.back(), "progressEnd 0");
}

// A row can read Running without being the worker's job. Cancelling such a row may only relabel
// it; an abort here would hit row 1, which must still finish with result 0 and write its output.
TEST_F(QueueRun, CancelOfAStaleRunningRowLeavesTheLiveJobAlone)
{
    QNQueue queue;
    Recorder recorder(queue);
    Add(queue, jobs + "/left over.xml", QString(), QNQueueItem::StatusRunning);
    Add(queue, Job("live.xml", R"(stepsPerPage="40" stepDelayMs="5")"));
    // The tick passes over row 0, which is not waiting, and starts row 1.
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return State(queue, 1) == "Running" && recorder.Count("progress") == 1; }));

    QItemSelectionModel selection(queue.GetModel());
    SelectRows(selection, {0, 1}); // only the top-most selected row counts
    queue.OnKill(&selection);
    EXPECT_EQ(State(queue, 0), "Cancelled");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "Cancelled by user");
    EXPECT_EQ(State(queue, 1), "Running");

    ASSERT_TRUE(WaitFor([&] { return recorder.Count("endJob") == 1; }));
    EXPECT_EQ(recorder.events.back(), "progressEnd 0");
    EXPECT_EQ(State(queue, 1), "Completed");
    EXPECT_TRUE(QFileInfo::exists(jobs + "/live.tif"));
}

TEST_F(QueueRun, CancelOfARowThatIsNotRunningChangesNothing)
{
    QNQueue queue;
    Recorder recorder(queue);
    Add(queue, "/j/w.xml");
    Add(queue, "/j/c.xml", QString(), QNQueueItem::StatusCompleted);
    Add(queue, "/j/e.xml", QString(), QNQueueItem::StatusError);
    Add(queue, "/j/r.xml", QString(), QNQueueItem::StatusRunning);
    for (int row : {0, 1, 2}) {
        QItemSelectionModel selection(queue.GetModel());
        // Row 3 is running and selected as well, below the row under test. It must stay untouched,
        // because OnKill looks at the top-most selected row and does not search on for a running
        // one.
        SelectRows(selection, {row, 3});
        queue.OnKill(&selection);
    }
    // No selection model and an empty selection are both accepted and do nothing.
    queue.OnKill(nullptr);
    QItemSelectionModel empty(queue.GetModel());
    queue.OnKill(&empty);
    EXPECT_EQ(State(queue, 0), "Waiting");
    EXPECT_EQ(State(queue, 1), "Completed");
    EXPECT_EQ(State(queue, 2), "Error");
    EXPECT_EQ(State(queue, 3), "Running");
    // Not even a status signal is sent, so a refused cancel does not pause the queue.
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(QueueRun, DeleteWaitsForTheRunThenRemovesRowsAndPreviews)
{
    QNQueue queue;
    queue.Start();
    Recorder recorder(queue);
    const QString previewA = jobs + "/a_128x128.jpg";
    const QString previewB = jobs + "/b_128x128.jpg";
    // Empty files are enough as previews, since only their removal is checked.
    for (const QString& p : {previewA, previewB}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QNQueueItem running;
    running.JobFileName = Job("a.xml", R"(stepsPerPage="40" stepDelayMs="5")");
    running.PreviewFileName = previewA;
    ASSERT_EQ(queue.AddItem(&running), 0);
    Add(queue, "/j/keep.xml", QString(), QNQueueItem::StatusCompleted);
    QNQueueItem done;
    done.JobFileName = "/j/b.xml";
    done.Status = QNQueueItem::StatusCompleted;
    done.PreviewFileName = previewB;
    ASSERT_EQ(queue.AddItem(&done), 0);

    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return State(queue, 0) == "Running"; }));
    QItemSelectionModel selection(queue.GetModel());
    // The rows are not adjacent: once row 0 is gone, the former row 2 is row 1, so the removal
    // must not rely on the old numbers. The row between them has to survive.
    SelectRows(selection, {0, 2});
    // Blocks until the worker has finished, about 200 ms for 40 steps of 5 ms, so the checks below
    // need no wait.
    queue.OnRemove(&selection);

    EXPECT_FALSE(queue.GetWorker()->isRunning()) << "the run was waited for";
    EXPECT_TRUE(QFileInfo::exists(jobs + "/a.tif")) << "and not aborted";
    ASSERT_EQ(queue.GetModel()->rowCount(), 1);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnFileName), "/j/keep.xml");
    EXPECT_FALSE(QFileInfo::exists(previewA));
    EXPECT_FALSE(QFileInfo::exists(previewB));
    EXPECT_FALSE(ReadAll(QNQueue::QueueFilePath()).contains("a.xml"));
    EXPECT_TRUE(queue.IsActive());

    // The end of the removed job still arrives and touches no other row.
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 1; }));
    EXPECT_EQ(State(queue, 0), "Completed");
    // The kept row has moved up to row 0, the place of the removed job. An end written by row
    // number would put a time stamp here.
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnEnd), "");
    EXPECT_EQ(recorder.events.filter("status"), QStringList({"status 0", "status 1"}));
}

TEST_F(QueueRun, RestartMakesRowsWaitAgainWithoutSaving)
{
    QNQueue queue;
    Recorder recorder(queue);
    Add(queue, Job("bad.xml", R"(exportResult="4" exportError="no ink")"));
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 4") == 1; }));
    ASSERT_EQ(State(queue, 0), "Error");
    const QString start = Cell(queue, 0, QNQueue::ColumnStart);
    const QString output = Cell(queue, 0, QNQueue::ColumnOutput);
    // Taken after the failure was saved, so the comparison below shows that a restart changes the
    // table but not the file.
    const QByteArray saved = ReadAll(QNQueue::QueueFilePath());

    QItemSelectionModel selection(queue.GetModel());
    SelectRows(selection, {0});
    queue.OnRestart(&selection);
    EXPECT_EQ(State(queue, 0), "Waiting");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnMessage), "");
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnStart), start);
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnOutput), output);
    EXPECT_EQ(ReadAll(QNQueue::QueueFilePath()), saved);
    // OnRestart signals a stop even for a queue that was never started, and signals a start again
    // only if it was active before.
    EXPECT_EQ(recorder.events.filter("status"), QStringList({"status 0"})) << "the queue was not active";

    // Restarted, it runs again (and fails again).
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 4") == 2; }));
    EXPECT_EQ(State(queue, 0), "Error");
}

TEST_F(QueueRun, RestartOfTheRunningRowWaitsUntilTheRunEnds)
{
    QNQueue queue;
    Recorder recorder(queue);
    Add(queue, Job("a.xml", R"(stepsPerPage="40" stepDelayMs="5")"));
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return State(queue, 0) == "Running"; }));
    QItemSelectionModel selection(queue.GetModel());
    SelectRows(selection, {0});
    queue.OnRestart(&selection);
    // The row is relabelled while its job is still on the worker, so for a time it looks like one
    // that a tick could start.
    EXPECT_EQ(State(queue, 0), "Waiting");
    // Ticks until the end is taken in start nothing, even after the thread stopped.
    ASSERT_TRUE(WaitFor([&] {
        queue.OnTimeOut();
        return recorder.Count("endJob") == 1;
    }));
    EXPECT_EQ(State(queue, 0), "Completed");
    EXPECT_EQ(recorder.Count("startJob a.xml"), 1);
}

TEST_F(QueueRun, JobFlaggedDeleteGetsItsPreviewAtJobStart)
{
    QNQueue queue;
    Recorder recorder(queue);
    // The run lasts about 400 ms, and the job file, which the "d" flag has removed after success,
    // is still there during that time.
    const QString job = Job("plate.xml", R"(stepsPerPage="40" stepDelayMs="10")");
    Add(queue, job, "d");
    queue.OnTimeOut();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count("progressEnd 0") == 1; }));
    // The preview is waited for separately, as it may reach the table after the run has ended.
    ASSERT_TRUE(WaitFor([&] { return !Cell(queue, 0, QNQueue::ColumnPreview).isEmpty(); }));
    EXPECT_EQ(Cell(queue, 0, QNQueue::ColumnPreview), jobs + "/plate_128x128.jpg");
    // FF D8 is the marker that opens a JPEG file.
    EXPECT_TRUE(ReadAll(jobs + "/plate_128x128.jpg").startsWith("\xFF\xD8"));
    EXPECT_FALSE(QFileInfo::exists(job)) << "deleted after the successful run";
}

TEST_F(QueueRun, ProgressCountsWholePagesAndIsCappedAt100)
{
    QNQueue queue;
    QSignalSpy progress(&queue, &QNQueue::progressChanged);
    QSignalSpy page(&queue, &QNQueue::pageChanged);
    struct Step
    {
        int page, progress, expected;
    };
    // The expected value is page * 100 + progress, cut at 100 but not at 0: page 1 with 60 gives
    // 160 and so 100, page -1 with 30 gives -70. The page total of 3 does not scale it.
    const Step steps[] = {{0, 40, 40}, {0, 100, 100}, {1, 0, 100}, {1, 60, 100}, {0, -5, -5}, {-1, 30, -70}};
    for (const Step& s : steps) {
        queue.OnCurrentPageChanged(s.page, 3);
        queue.OnProgressionChanged(s.progress);
        ASSERT_FALSE(progress.isEmpty());
        // Takes the last signal, the one sent for the progress call, because the page call before
        // it may have sent its own.
        EXPECT_EQ(progress.takeLast().at(0).toInt(), s.expected) << s.page << " " << s.progress;
        EXPECT_EQ(page.takeLast(), QVariantList({s.page, 3}));
    }
}

TEST_F(QueueRun, StoredRunningJobIsNeverScheduled)
{
    QFile file(QNQueue::QueueFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The job file exists and could run, so only the stored state keeps the tick from starting it.
    // Loading leaves Running as it is and does not turn it back into Waiting.
    file.write("<Queue>\n<Job Id = \"3\">\n<JobFileName>" + Job("r.xml").toUtf8() +
               "</JobFileName>\n<Status>Running</Status>\n</Job>\n</Queue>\n");
    file.close();
    QNQueue queue;
    Recorder recorder(queue);
    ASSERT_EQ(queue.LoadQueue(), 0);
    ASSERT_EQ(queue.GetModel()->rowCount(), 1);
    EXPECT_EQ(State(queue, 0), "Running");
    queue.OnTimeOut();
    EXPECT_FALSE(queue.GetWorker()->isRunning());
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(QueueRun, StartAndStopSwitchTheTimer)
{
    QNQueue queue;
    Recorder recorder(queue);
    EXPECT_FALSE(queue.IsActive());
    queue.OnTimeOut(); // an empty model: nothing
    queue.Start();
    EXPECT_TRUE(queue.IsActive());
    queue.Stop();
    EXPECT_FALSE(queue.IsActive());
    // The tick on the empty model has left no entry, and each switch of the timer sends exactly
    // one status signal.
    EXPECT_EQ(recorder.events, QStringList({"status 1", "status 0"}));
}

} // namespace
