// Runs the built jovRipMonitor as a process, the way the desktop and the
// colorations plug-in start it.
#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QRmPreferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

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
