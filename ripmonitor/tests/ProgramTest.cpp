// Runs the built jovRipMonitor as a process, the way the desktop and the
// colorations plug-in start it.
#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNTerminationSignals.h"
#include "ripmonitor/QRmPreferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <vector>

#include <sys/types.h>

namespace {

// The disposition of a signal that the processes started while it lives inherit
// (a test run from a background job would otherwise pass SIGINT on ignored).
class InheritedDisposition
{
public:
    InheritedDisposition(int signalNumber, void (*handler)(int)) : m_signal(signalNumber)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(m_signal, &action, &m_previous);
    }
    ~InheritedDisposition() { ::sigaction(m_signal, &m_previous, nullptr); }
    InheritedDisposition(const InheritedDisposition&) = delete;
    InheritedDisposition& operator=(const InheritedDisposition&) = delete;

private:
    int m_signal;
    struct sigaction m_previous;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        log = home.Scratch("calls.log");
        jobs = home.Scratch("jobs");
        ASSERT_TRUE(QDir().mkpath(jobs));
    }

    void TearDown() override
    {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.Home());
        env.insert("TMPDIR", home.Temp());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("JOVRE_STANDIN_LOG", log);
        env.insert("JOVUT_STANDIN_POLL_MS", "50");
        // Qt keeps allocations for the life of the process; a sanitised build must not fail on them.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        return env;
    }

    QProcess* Start(const QStringList& arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* process = processes.back().get();
        process->setProcessEnvironment(Environment());
        process->setWorkingDirectory(jobs);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(JOVRIPMONITOR_PROGRAM, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Up when the window has made its hot folder (after the engine and the guard).
    bool WaitUntilUp() const
    {
        return QTest::qWaitFor([&] { return ReadAll(log).contains("jovUT_CreateHotFolder"); }, 20000);
    }

    // Stops a running monitor as a desktop would; its exit code.
    static int Terminate(QProcess* process)
    {
        process->terminate();
        EXPECT_TRUE(process->waitForFinished(20000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        return process->exitCode();
    }

    // Sends a signal and waits for the end; its exit code, -1 when it did not end.
    static int StopWith(QProcess* process, int signalNumber)
    {
        EXPECT_EQ(::kill(static_cast<pid_t>(process->processId()), signalNumber), 0);
        if (!process->waitForFinished(30000))
            return -1;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        return process->exitCode();
    }

    // The text of one element of the saved queue's job for that job file.
    std::string SavedField(const QString& jobFile, const QString& element) const
    {
        const QString saved = QString::fromUtf8(ReadAll(home.Temp() + "/rm00.xml"));
        const int at = saved.indexOf("<JobFileName>" + jobFile + "</JobFileName>");
        if (at < 0)
            return "(no job)";
        const int end = saved.indexOf("</Job>", at);
        const int from = saved.indexOf("<" + element + ">", at);
        if (from < 0 || from > end)
            return "(no element)";
        const int start = from + element.size() + 2;
        return saved.mid(start, saved.indexOf("</" + element + ">", start) - start).toStdString();
    }

    QString LogValue(const QString& function, const QString& key) const
    {
        for (const QString& line : QString::fromUtf8(ReadAll(log)).split('\n')) {
            if (line.startsWith(function + ' '))
                return line.section(key + '=', 1).section(' ', 0, 0);
        }
        return QString();
    }

    void WritePreferences(int cpu, int maxMemory)
    {
        const QFileInfo file(home.Home() + "/jovRipMonitor/Preferences/jovRipMonitor.xml");
        ASSERT_TRUE(QDir().mkpath(file.absolutePath()));
        QFile f(file.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QString(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preferences>\n <Cpu>%1</Cpu>\n <MaxMemory>%2"
                "</MaxMemory>\n <HotFolder>%3</HotFolder>\n <HotFolderActive>false</HotFolderActive>\n"
                "</Preferences>\n")
                .arg(cpu)
                .arg(maxMemory)
                .arg(jobs)
                .toUtf8());
    }

    PrivateHome home;
    QString log;
    QString jobs;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(Program, EngineThreadsAndCacheFromCpuAndPreferences)
{
    struct Case
    {
        QStringList arguments;
        int preferenceCpu; // -1: no preferences file
        int preferenceMemory;
        QString threads;
        QString cache;
    };
    const Case cases[] = {
        {{}, -1, 0, "2", "1024"},
        {{"job.xml", "-cpu", "8"}, -1, 0, "8", "1024"},
        {{"job.xml", "-cpu", "1"}, 6, 0, "2", "1024"},
        {{"job.xml", "-cpu", "many"}, 1, 0, "2", "1024"},
        {{"job.xml", "-cpu", "many"}, 5, 300, "5", "300"},
        {{"-cpu", "8"}, 3, 0, "3", "1024"},
    };
    for (const Case& c : cases) {
        const std::string where =
            c.arguments.join(' ').toStdString() + " / " + std::to_string(c.preferenceCpu);
        QFile::remove(log);
        QDir(home.Home() + "/jovRipMonitor").removeRecursively();
        if (c.preferenceCpu >= 0)
            WritePreferences(c.preferenceCpu, c.preferenceMemory);
        QProcess* process = Start(c.arguments);
        ASSERT_TRUE(WaitUntilUp()) << where;
        EXPECT_EQ(Terminate(process), 0) << where;
        EXPECT_EQ(LogValue("jovRE_SetActiveThreads", "threads"), c.threads) << where;
        EXPECT_EQ(LogValue("jovRE_InitLibraryWithCache", "cacheMegabytes"), c.cache) << where;
        // The first start makes the preferences folder.
        EXPECT_TRUE(QDir(home.Home() + "/jovRipMonitor/Preferences").exists()) << where;
    }
}

TEST_F(Program, SecondStartHandsItsJobToTheRunningInstance)
{
    QProcess* first = Start({});
    ASSERT_TRUE(WaitUntilUp());
    const QString job = jobs + "/second.xml";
    ASSERT_TRUE(WriteJob(job, "pages=\"1\""));

    QProcess* second = Start({job, "-cpu", "9", "-f", "x"});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    const QString queueFile = home.Temp() + "/rm00.xml";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(queueFile).contains(job.toUtf8()); }, 10000));
    EXPECT_TRUE(ReadAll(queueFile).contains("<Flags>x</Flags>"));
    EXPECT_EQ(Terminate(first), 0);
    // Only the first start initialised the engine; the forwarded "-cpu" changed nothing.
    EXPECT_EQ(QString::fromUtf8(ReadAll(log)).count("jovRE_SetActiveThreads"), 1);
    EXPECT_EQ(LogValue("jovRE_SetActiveThreads", "threads"), "2");
}

TEST_F(Program, TerminationShutsDownInOrder)
{
    const QString job = jobs + "/kept.xml";
    ASSERT_TRUE(WriteJob(job));
    // After a crash: the stale lock file keeps the queue inactive, so the job waits.
    const QString lock = home.Temp() + "/jovRipMonitor.lock";
    {
        QFile stale(lock);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    QProcess* crashed = Start({job});
    ASSERT_TRUE(WaitUntilUp());
    EXPECT_EQ(Terminate(crashed), 0);
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(home.Temp() + "/jovRipMonitor.socket"));
    QByteArray saved = ReadAll(home.Temp() + "/rm00.xml");
    EXPECT_TRUE(saved.contains("<Status>Waiting</Status>")) << saved.toStdString();
    EXPECT_TRUE(ReadAll(log).contains("jovRE_DoneLibrary"));

    // A clean start removes the lock file when it is stopped.
    ASSERT_TRUE(QFile::remove(lock));
    QFile::remove(log);
    QProcess* clean = Start({});
    ASSERT_TRUE(WaitUntilUp());
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_EQ(Terminate(clean), 0);
    EXPECT_FALSE(QFile::exists(lock));
    saved = ReadAll(home.Temp() + "/rm00.xml");
    EXPECT_TRUE(saved.contains(job.toUtf8())) << saved.toStdString();
    const QString calls = QString::fromUtf8(ReadAll(log));
    EXPECT_LT(calls.indexOf("jovUT_DisposeHotFolder"), calls.indexOf("jovRE_DoneLibrary"));
}

// A signal is never a question: a stop from a service manager, a terminal or a logout
// cancels the running job, saves the queue, removes the lock and socket and ends with 0.
// The next start keeps a queued job the engine cannot run, failed, with its reason.
TEST_F(Program, SignalCancelsTheRunningJobAndTheNextStartKeepsAnUnrunnableJob)
{
    const QString running = jobs + "/long.xml";
    ASSERT_TRUE(WriteJob(running, "stepsPerPage=\"10000\" stepDelayMs=\"50\""));
    const QString garbage = jobs + "/garbage.xml";
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a job\n");
    }
    const QString lock = home.Temp() + "/jovRipMonitor.lock";
    const QString socket = home.Temp() + "/jovRipMonitor.socket";
    struct Case
    {
        std::vector<int> sent;
        bool hangUpIgnored; // started with SIGHUP ignored, as nohup does
        const char* stoppedBy;
    };
    const Case cases[] = {
        {{SIGTERM}, false, "SIGTERM"},
        {{SIGINT}, false, "SIGINT"},
        {{SIGHUP}, false, "SIGHUP"},
        {{SIGHUP, SIGTERM}, true, "SIGTERM"},
    };
    for (const Case& c : cases) {
        const std::string where =
            std::string(c.stoppedBy) + (c.hangUpIgnored ? " after an ignored SIGHUP" : "");
        QFile::remove(home.Temp() + "/rm00.xml");
        QFile::remove(log);

        QProcess* monitor = nullptr;
        {
            const InheritedDisposition interrupt(SIGINT, SIG_DFL);
            const InheritedDisposition hangUp(SIGHUP, c.hangUpIgnored ? SIG_IGN : SIG_DFL);
            monitor = Start({running});
        }
        ASSERT_TRUE(WaitUntilUp()) << where;
        QProcess* second = Start({garbage});
        ASSERT_TRUE(second->waitForFinished(20000)) << where;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(log).contains("jovRE_SetPageProgressCB"); }, 20000))
            << where;
        ASSERT_TRUE(QTest::qWaitFor([&] { return SavedField(garbage, "Status") == "Waiting"; }, 10000))
            << where;

        for (size_t i = 0; i + 1 < c.sent.size(); ++i)
            EXPECT_EQ(::kill(static_cast<pid_t>(monitor->processId()), c.sent[i]), 0) << where;
        EXPECT_EQ(StopWith(monitor, c.sent.back()), 0) << where;
        EXPECT_FALSE(QFile::exists(lock)) << where;
        EXPECT_FALSE(QFile::exists(socket)) << where;
        EXPECT_EQ(SavedField(running, "Status"), "Cancelled") << where;
        EXPECT_EQ(SavedField(running, "Message"),
                  std::string("Cancelled: the monitor was stopped by ") + c.stoppedBy)
            << where;
        EXPECT_FALSE(SavedField(running, "EndTimeStamp").empty()) << where;
        EXPECT_EQ(SavedField(garbage, "Status"), "Waiting") << where;
        const QString calls = QString::fromUtf8(ReadAll(log));
        EXPECT_TRUE(calls.contains(QRegularExpression("jovRE_Abort job=[0-9]+ result=0"))) << where;
        EXPECT_TRUE(calls.contains("jovRE_DoneLibrary openJobs=0")) << where;

        // The stop was in order: the next start is clean, and the job file that is no
        // job stays in the queue as a failed job with the engine's reason.
        QProcess* next = Start({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return SavedField(garbage, "Status") == "Error"; }, 20000))
            << where;
        EXPECT_EQ(SavedField(garbage, "Message").rfind("Not a job file: ", 0), 0u)
            << SavedField(garbage, "Message");
        EXPECT_EQ(SavedField(running, "Status"), "Cancelled") << where;
        EXPECT_EQ(StopWith(next, SIGTERM), 0) << where;
        EXPECT_EQ(SavedField(garbage, "Status"), "Error") << where;
        EXPECT_FALSE(QFile::exists(lock)) << where;
    }
}

// An engine that does not give the cancelled job back in time does not keep the
// program running: the queue is saved, the lock and socket go, and it ends with 0.
TEST_F(Program, SignalEndsTheProgramWhenTheEngineKeepsTheJob)
{
    const QString slow = jobs + "/slow.xml";
    ASSERT_TRUE(WriteJob(slow, "stepsPerPage=\"10000\" stepDelayMs=\"50\" abortDelayMs=\"60000\""));
    QProcess* monitor = Start({slow});
    ASSERT_TRUE(WaitUntilUp());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(log).contains("jovRE_SetPageProgressCB"); }, 20000));

    EXPECT_EQ(StopWith(monitor, SIGTERM), 0);
    EXPECT_FALSE(QFile::exists(home.Temp() + "/jovRipMonitor.lock"));
    EXPECT_FALSE(QFile::exists(home.Temp() + "/jovRipMonitor.socket"));
    EXPECT_EQ(SavedField(slow, "Status"), "Cancelled");
    EXPECT_EQ(SavedField(slow, "Message"), "Cancelled: the monitor was stopped by SIGTERM");
    const QString calls = QString::fromUtf8(ReadAll(log));
    EXPECT_TRUE(calls.contains(QRegularExpression("jovRE_Abort job=[0-9]+ result=0")));
    EXPECT_FALSE(calls.contains("jovRE_DoneLibrary")); // not under a job the engine still runs
}
