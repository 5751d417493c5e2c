/*
 * Checks the worker from outside: by the signals it sends, the files it leaves on disk and the
 * error it keeps. Whole runs go through one helper that turns the signals into an ordered list of
 * words, so a test compares the complete sequence at once; the abort test sets up its own run
 * because it must act while the job is going. The attributes given to each job script how the
 * engine behaves. The engine binding outlives a single test, so a test that releases it binds it
 * again before it ends.
 */
#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QRipMonitorWorker.h"
#include "ripmonitor/RipLibraries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

class Worker : public StandInJobTest
{
protected:
    // Runs the worker on a job and waits for its end; the events in the order they arrived.
    QStringList Run(QRipMonitorWorker& worker, const QString& job, const QString& output,
                    const QString& flags)
    {
        QStringList events;
        // The worker is also the context object of these connections, so a signal emitted on
        // another thread is queued to the thread the worker lives in. The list is therefore
        // changed by one thread only and needs no lock.
        QObject::connect(&worker, &QRipMonitorWorker::threadProcessStart, &worker,
                         [&](QRipMonitorWorker* w) { events << (w == &worker ? "start" : "start?"); });
        // Neighbouring progress reports fold into one entry, since their number depends on the
        // job's steps. Two pages of three steps thus still give one "progress" after each page
        // entry.
        QObject::connect(&worker, &QRipMonitorWorker::progressChanged, &worker, [&](int) {
            if (events.isEmpty() || events.back() != "progress")
                events << "progress";
        });
        QObject::connect(&worker, &QRipMonitorWorker::pageChanged, &worker,
                         [&](int page, int pages) { events << QString("page %1/%2").arg(page).arg(pages); });
        QObject::connect(&worker, &QRipMonitorWorker::ticketError, &worker,
                         [&](int id, int code, QString text, QString file) {
                             events << QString("error %1 %2 %3").arg(id).arg(code).arg(text);
                             EXPECT_EQ(file, job);
                         });
        QObject::connect(&worker, &QRipMonitorWorker::threadProcessEnd, &worker,
                         [&](QRipMonitorWorker*, int code) { events << QString("end %1").arg(code); });
        worker.Reset();
        worker.SetJobFileName(job);
        worker.SetRipSettingsFileName(jobs + "/settings.rip");
        worker.SetOutputFileName(output);
        worker.SetFlags(flags);
        // The id returns as the first argument of ticketError, which is why the expected error
        // entries start with "error 7".
        worker.SetId(7);
        worker.start();
        // qWaitFor runs the event loop, which queued signals need to be delivered; blocking in
        // wait() at this point would leave the list without them.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return events.size() > 0 && events.back().startsWith("end"); }, 20000));
        // The end signal can arrive while the thread is still finishing. Waiting here lets the
        // caller look at the files and destroy the worker, which Qt does not allow for a running
        // thread.
        worker.wait();
        // The lambdas hold references to the local list and to the job name, so they must be cut
        // off before this function returns.
        worker.disconnect(&worker);
        return events;
    }
};

TEST_F(Worker, SuccessfulRunReportsPagesProgressAndWritesTheOutput)
{
    QRipMonitorWorker worker;
    const QString job = Job("two pages.xml", R"(pages="2" stepsPerPage="3" stepDelayMs="1")");
    const QStringList events = Run(worker, job, jobs + "/out.tif", QString());
    // Pages are counted from 0 and a page is reported before its own progress, so the last page of
    // two reads 1/2.
    EXPECT_EQ(events, QStringList({"start", "page 0/2", "progress", "page 1/2", "progress", "end 0"}));
    EXPECT_TRUE(QFileInfo::exists(jobs + "/out.tif"));
    EXPECT_TRUE(QFileInfo::exists(job));
}

TEST_F(Worker, JobFileIsDeletedOnlyAfterSuccessWithTheFlag)
{
    struct Case
    {
        const char* flags;
        const char* script;
        bool kept;
        const char* end;
    };
    // The flag works in either case and among other letters, as "D" and "xd" show. The "d" row
    // with a failing export keeps its file, so the flag alone is not enough; the rows without it
    // keep theirs after a success.
    const Case cases[] = {
        {"D", "", false, "end 0"},
        {"xd", "", false, "end 0"},
        {"d", R"(exportResult="9" exportError="paper jam")", true, "end 9"},
        {"", "", true, "end 0"},
        {"x", "", true, "end 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flags ") + c.flags + " " + c.script);
        QRipMonitorWorker worker;
        const QString job = Job("flagged.xml", QString::fromUtf8(c.script));
        const QStringList events = Run(worker, job, jobs + "/flagged.tif", QString::fromUtf8(c.flags));
        EXPECT_EQ(events.back(), c.end);
        EXPECT_EQ(QFileInfo::exists(job), c.kept);
        // The engine's code 9 is both the end code and the code in the error report, next to the
        // worker's id 7.
        if (std::string(c.end) != "end 0") {
            EXPECT_TRUE(events.contains("error 7 9 paper jam")) << events.join(", ").toStdString();
        }
    }
}

TEST_F(Worker, JobThatCannotBeOpenedEndsWithMinusOneAfterItsError)
{
    QRipMonitorWorker worker;
    const QString job = Job("refused.xml", R"(openError="31:ticket refused")");
    const QStringList events = Run(worker, job, jobs + "/r.tif", "d");
    // The scripted "31:ticket refused" is split into code and text for the error report, while the
    // end code is a plain -1 and not 31. No page or progress entry may appear, and the job stays
    // despite the "d" flag.
    EXPECT_EQ(events, QStringList({"start", "error 7 31 ticket refused", "end -1"}));
    EXPECT_TRUE(QFileInfo::exists(job));
}

TEST_F(Worker, AbortStopsTheRunningExport)
{
    QRipMonitorWorker worker;
    worker.Abort(); // nothing open: nothing happens
    // At 10 ms a step, 5000 steps take about 50 seconds, longer than the 20 second waits below. An
    // end that arrives in time therefore comes from the abort and not from a finished job.
    const QString job = Job("long.xml", R"(pages="1" stepsPerPage="5000" stepDelayMs="10")");
    QSignalSpy progress(&worker, &QRipMonitorWorker::progressChanged);
    QSignalSpy end(&worker, &QRipMonitorWorker::threadProcessEnd);
    QSignalSpy error(&worker, &QRipMonitorWorker::ticketError);
    worker.Reset();
    worker.SetJobFileName(job);
    worker.SetOutputFileName(jobs + "/long.tif");
    worker.SetFlags("d");
    worker.SetId(3);
    worker.start();
    // A progress report comes after the handle was published.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.count() > 0; }, 20000));
    worker.Abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return end.count() == 1; }, 20000));
    // Only a non-zero code is required, so the test does not depend on which code an aborted
    // export returns.
    EXPECT_NE(end.at(0).at(1).toInt(), 0);
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0).at(0).toInt(), 3);
    EXPECT_EQ(error.at(0).at(2).toString(), "aborted");
    EXPECT_TRUE(QFileInfo::exists(job));
    // An aborted run must leave no output behind, while the job file survives although deletion
    // was asked for.
    EXPECT_FALSE(QFileInfo::exists(jobs + "/long.tif"));
    // The thread has to be over before the next call, which is meant to meet a worker whose job is
    // already closed.
    worker.wait();
    worker.Abort(); // the job is closed: nothing reaches the engine
}

TEST_F(Worker, WithoutTheEngineTheRunEndsWithMinusOne)
{
    // Both the run and the static query below must happen between this release and the new
    // binding; the results are kept and compared afterwards.
    ReleaseRipEngine();
    QRipMonitorWorker worker;
    const QString job = Job("a.xml");
    const QStringList events = Run(worker, job, jobs + "/a.tif", "d");
    // Starts non-empty so that the check for an empty result proves the query cleared it.
    QString output = "x";
    EXPECT_EQ(QRipMonitorWorker::QueryOutputFileName(job, QString(), output), -1);
    EXPECT_TRUE(output.isEmpty());
    ASSERT_TRUE(BindStandInEngine());
    EXPECT_EQ(events, QStringList({"start", "end -1"}));
    EXPECT_TRUE(QFileInfo::exists(job));
}

TEST_F(Worker, ProgressIsTruncatedTowardZero)
{
    QRipMonitorWorker worker;
    QSignalSpy progress(&worker, &QRipMonitorWorker::progressChanged);
    // The slot is called directly, without starting the thread. Truncation turns 99.9 into 99, so
    // 100 is not shown early, and -0.5 into 0 where rounding down would give -1.
    for (double d : {99.9, 0.5, -0.5, 100.0})
        worker.OnProgressionChanged(d);
    ASSERT_EQ(progress.count(), 4);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 99);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 0);
    EXPECT_EQ(progress.at(2).at(0).toInt(), 0);
    EXPECT_EQ(progress.at(3).at(0).toInt(), 100);
}

TEST_F(Worker, OutputFileNameQuery)
{
    const QString u = QString::fromUtf8("\xC3\x9C");  // Ü
    const QString ss = QString::fromUtf8("\xC3\x9F"); // ß
    struct Case
    {
        QString name;
        QString script;
        int result;
        QString output; // "@" stands for the jobs folder
    };
    // The base is the job's own name with ".tif" in the job's folder, and each filled part
    // replaces its share: "plate.tiff" with extension "pdf" becomes "plate.pdf". A failing name
    // query still counts as success with the defaults; only a job that cannot be opened gives -1.
    // That row must stay last, because the error check after the loop reads what it left.
    const Case cases[] = {
        {"query fails", R"(outputNameResult="5" outputName="ignored.pdf")", 0, "@/order.tif"},
        {"nothing filled", "", 0, "@/order.tif"},
        {"name only", R"(outputName="plate")", 0, "@/plate.tif"},
        {"name with a suffix", R"(outputName="plate.tiff")", 0, "@/plate.tiff"},
        {"name and extension", R"(outputName="plate.tiff" outputExtension="pdf")", 0, "@/plate.pdf"},
        {"extension only", R"(outputExtension="jpg")", 0, "@/order.jpg"},
        {"folder only", R"(outputFolder="/srv/out")", 0, "/srv/out/order.tif"},
        {"FF FE buffers",
         "outputEncoding=\"utf16le\" outputName=\"" + u + "ber.tiff\" outputFolder=\"/srv/Gr" + ss +
             "e\" outputExtension=\"png\"",
         0, "/srv/Gr" + ss + "e/" + u + "ber.png"},
        {"UTF-8 mark buffers",
         "outputEncoding=\"utf8-bom\" outputName=\"" + u + "ber\" outputFolder=\"/srv/x\"", 0,
         "/srv/x/" + u + "ber.tif"},
        {"cannot be opened", R"(openError="44:no ticket")", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString job = Job("order.xml", c.script);
        // The stale value must be overwritten in every row, also in the failing one, which expects
        // an empty name.
        QString output = "stale";
        EXPECT_EQ(QRipMonitorWorker::QueryOutputFileName(job, jobs + "/s.rip", output), c.result);
        // The replacement works in place, so it is done on a copy of the constant row.
        EXPECT_EQ(output, QString(c.output).replace("@", jobs));
    }

    // The failed open left its report as the last error.
    int code = 0;
    QString text;
    QRipMonitorWorker::GetLastError(code, text);
    EXPECT_EQ(code, 44);
    EXPECT_EQ(text, "no ticket");

    QString output = "stale";
    EXPECT_EQ(QRipMonitorWorker::QueryOutputFileName(jobs + "/missing.xml", QString(), output), -1);
    EXPECT_TRUE(output.isEmpty());
}

} // namespace
