/*
 * Checks the steps between the command line and a running program: joining the words into one
 * message, making paths absolute, reading the cpu option, limiting the engine's threads and cache,
 * creating the preferences folder, and stopping when a library is missing. The first tests call
 * plain functions on tables of cases; the last two work in a private home because they look at
 * folders on disk.
 */
#include "ripmonitor/tests/ModalAnswer.h"
#include "ripmonitor/tests/PrivateHome.h"

#include "ripmonitor/QNInstanceGuard.h"
#include "ripmonitor/QRmPreferences.h"
#include "ripmonitor/RipMonitorStartup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>

TEST(Startup, MessageIsTheWordsJoinedWithBars)
{
    EXPECT_EQ(BuildMessage({}), "");
    EXPECT_EQ(BuildMessage({"job.xml", "-cpu", "8"}), "job.xml|-cpu|8");
    // An empty word keeps its place between two bars, so the positions of the later words do not
    // shift.
    EXPECT_EQ(BuildMessage({"a b.xml", "", "x"}), "a b.xml||x");
}

// A second start hands its words to an instance started elsewhere: relative paths
// must name the files of the folder the command was given in.
TEST(Startup, PathWordsAreMadeAbsoluteAgainstTheCommandsFolder)
{
    const QDir base(QStringLiteral("/home/ann/jobs"));
    struct Case
    {
        QStringList words, expected;
    };
    // The first word and the words after -o and -p are taken as paths. They are joined to the
    // folder without cleaning, so "../plate.xml" keeps its dots; absolute and empty words stay as
    // they are. In "-o -p s.xml" the -p is still an option, so s.xml becomes absolute.
    const Case cases[] = {
        {{}, {}},
        {{"plate.xml"}, {"/home/ann/jobs/plate.xml"}},
        {{"../plate.xml", "-o", "out/p.tif", "-p", "s.xml", "-f", "d"},
         {"/home/ann/jobs/../plate.xml", "-o", "/home/ann/jobs/out/p.tif", "-p", "/home/ann/jobs/s.xml", "-f",
          "d"}},
        {{"/srv/plate.xml", "-o", "/srv/out.tif", "-cpu", "4"},
         {"/srv/plate.xml", "-o", "/srv/out.tif", "-cpu", "4"}},
        {{"", "-o", ""}, {"", "-o", ""}},
        {{"plate.xml", "-o"}, {"/home/ann/jobs/plate.xml", "-o"}}, // an option without a value
        {{"plate.xml", "-o", "-p", "s.xml"},
         {"/home/ann/jobs/plate.xml", "-o", "-p", "/home/ann/jobs/s.xml"}},
        {{"plate.xml", "-f", "out.tif"}, {"/home/ann/jobs/plate.xml", "-f", "out.tif"}}, // not a path option
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithAbsolutePaths(c.words, base), c.expected) << c.words.join('|').toStdString();
}

TEST(Startup, CpuOptionOfAMessage)
{
    struct Case
    {
        const char* message;
        int cpu;
    };
    // Words are tried from the second on, and the last usable value wins: 4 and then 6 gives 6.
    // For "-o|-cpu|-cpu|3" the first -cpu has no number after it, the second one gives 3.
    const Case cases[] = {
        {"", 0},
        {"job.xml|-cpu|8", 8},
        {"job.xml|-cpu|1", 1},
        {"job.xml|-cpu|eight", 0},
        {"-cpu|8", 0},       // the first word is the job file
        {"job.xml|-cpu", 0}, // no value word
        {"job.xml|-cpu|4|-cpu|6", 6},
        {"job.xml|-CPU|8", 0},
        {"job.xml|-cpu|-cpu|5", 5}, // the value word is looked at as a word
        {"job.xml|-o|-cpu|-cpu|3", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuOptionFromMessage(c.message), c.cpu) << c.message;
}

TEST(Startup, EngineThreadsAndCache)
{
    // The first argument wins if it is set, otherwise the second counts, and the result is at
    // least 2: (8, 3) gives 8, (0, 3) gives 3, (1, 5) gives 2.
    EXPECT_EQ(EngineThreadCount(8, 3), 8);
    EXPECT_EQ(EngineThreadCount(0, 3), 3);
    EXPECT_EQ(EngineThreadCount(1, 5), 2);
    EXPECT_EQ(EngineThreadCount(0, 1), 2);
    EXPECT_EQ(EngineThreadCount(0, 0), 2);
    EXPECT_EQ(EngineCacheMegabytes(0), 1024);
    EXPECT_EQ(EngineCacheMegabytes(300), 300);
    // A message or a hand-edited file asks for no more than the dialog offers.
    EXPECT_EQ(EngineThreadCount(99, 0), 99);
    EXPECT_EQ(EngineThreadCount(100, 0), kMaxEngineThreads);
    EXPECT_EQ(EngineThreadCount(0, 2147483647), kMaxEngineThreads);
    // The smallest int is written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(EngineThreadCount(-2147483647 - 1, 0), 2);
    EXPECT_EQ(EngineCacheMegabytes(9999), 9999);
    EXPECT_EQ(EngineCacheMegabytes(10000), kMaxEngineCacheMegabytes);
    EXPECT_EQ(EngineCacheMegabytes(-1), 1024);
}

TEST(Startup, PreferencesFolderIsMadeWhenMissing)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    const QString folder = home.Home() + "/jovRipMonitor/Preferences";
    // The private home starts without the folder, so its presence below is the work of the call.
    EXPECT_FALSE(QDir(folder).exists());
    EnsurePreferencesFolder();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(QRmPreferences::PreferencesFile().absolutePath(), QFileInfo(folder).absoluteFilePath());
    EnsurePreferencesFolder(); // and left alone when there
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(Startup, MissingLibraryShowsTheLoaderErrorAndEnds)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    QNInstanceGuard guard("jovRipMonitor");
    ASSERT_FALSE(guard.IsRunning());

    // One library at a time gets a name that cannot be loaded, while the other keeps its default.
    for (const bool engineMissing : {true, false}) {
        RipMonitorStartOptions options;
        (engineMissing ? options.engineLibrary : options.utilitiesLibrary) = "jovNoSuchLibrary";
        // Set up before the call, because RunRipMonitor shows a modal box and would not return
        // until somebody pressed OK.
        ModalAnswer answer(ModalAnswer::Press(QMessageBox::Ok));
        EXPECT_EQ(RunRipMonitor(guard, {"job.xml"}, options), -1);
        ASSERT_EQ(answer.boxes.size(), 1);
        // The recorded box is one string with bars between its fields; the first holds the icon's
        // number and the third the text with the loader's error.
        const QStringList box = answer.boxes.at(0).split('|');
        EXPECT_EQ(box.at(0).toInt(), int(QMessageBox::Critical));
        EXPECT_TRUE(box.at(2).contains("jovNoSuchLibrary")) << box.at(2).toStdString();
    }
    // Nothing got as far as the preferences folder.
    EXPECT_FALSE(QDir(home.Home() + "/jovRipMonitor").exists());
}
