/*
 * Checks two loggers through their public calls: NLog with its NLogMessage lines, and
 * CLogMessages. Message layout and settings text are compared directly, while the file tests point
 * a log at a fresh temporary folder, make it current and compare what ends up on disk. NLog output
 * arrives some time after the call, so those tests poll the file before judging it. Both loggers
 * keep a process-wide current log, so a test has to leave none of its own behind: a later test may
 * expect to start with no current log.
 */
#include "libs/utilities/NLog.h"
#include "libs/utilities/CLogMessages.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The process id keeps parallel runs apart, and removing the folder first clears what an earlier
// run with the same id may have left. The folder exists and is empty on return.
fs::path FreshDir(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("nlog-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Returns the bytes unchanged, so line ends can be compared exactly. A file that can't be opened
// gives an empty string, which lets the polling loops call this before the log has created its
// file.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(NLogMessage, LineComposition)
{
    // The line number 327 and the function ReadCurve are the same for all rows, yet only the FATAL
    // row expects the function in the result. The file name is cut after the last slash, backslash
    // or opening parenthesis, and empty text leaves the tab without any quotes.
    struct Case
    {
        const char* file;
        const char* level;
        const char* text;
        const char* expected;
    } cases[] = {
        {"C:\\src\\curve.cpp", "ERROR", "42", "ERROR [File: curve.cpp Line: 327]\t\"42\""},
        {"/src/lib/curve.cpp", "FATAL", "x", "FATAL [File: curve.cpp at: ReadCurve Line: 327]\t\"x\""},
        {"plain.cpp", "WARNING", "", "WARNING [File: plain.cpp Line: 327]\t"},
        {"macro(curve.cpp", "INFO", "", "INFO [File: curve.cpp Line: 327]\t"},
    };
    for (const auto& c : cases) {
        NLogMessage message(c.file, 327, "ReadCurve", c.level);
        message.Stream() << c.text;
        EXPECT_EQ(message.Compose(), c.expected);
    }
}

TEST(NLogMessage, PrintfLimitsAndFailures)
{
    // Of 3000 characters the first 2047 are kept, and the digits 2048 are put directly after them.
    NLogMessage longOne("f.cpp", 1, "f", "DEBUG");
    longOne.Printf("%s", std::string(3000, 'a').c_str());
    EXPECT_EQ(longOne.Stream().str(), std::string(2047, 'a') + "2048");

    // A format that produces no characters is handled as a failure. The %s in the expected notice
    // is literal text.
    NLogMessage empty("f.cpp", 1, "f", "DEBUG");
    empty.Printf("%s", "");
    EXPECT_EQ(empty.Stream().str(),
              "\n\tERROR LOG MSG NOTIFICATION: Failure to parse successfully the message\"%s\"\n");
}

TEST(NLog, SettingsTexts)
{
    NLog log;
    EXPECT_EQ(log.GetRotation().GetStdString(), "10 M");
    EXPECT_EQ(log.GetArchive().GetStdString(), "number");
    EXPECT_EQ(log.GetPurgeAge().GetStdString(), "24 hours");
    EXPECT_EQ(log.GetName().GetStdString(), "jovUtilities_tests");
    // The unit picks the suffix: 8 is K, 9 is M, 42 is days and -1 is never. Unit 7 has no suffix
    // here but keeps the space after the count. The count is printed as a signed number, so
    // 4294967295 becomes -1.
    struct Rotation
    {
        uint32_t count;
        int32_t unit;
        const char* text;
    } rotations[] = {
        {5, 7, "5 "}, {5, 42, "5 days"}, {10, -1, "10 never"}, {3, 9, "3 M"}, {4294967295u, 8, "-1 K"}};
    for (const auto& r : rotations) {
        log.SetRotation(r.count, r.unit);
        EXPECT_EQ(log.GetRotation().GetStdString(), r.text);
    }
    // Purge units have their own meaning: -1 is seconds here, while for the rotation it is never.
    log.SetPurgeAge(30, -1);
    EXPECT_EQ(log.GetPurgeAge().GetStdString(), "30 seconds");
    log.SetPurgeAge(30, 0);
    EXPECT_EQ(log.GetPurgeAge().GetStdString(), "30 minutes");
    log.SetArchive(1);
    EXPECT_EQ(log.GetArchive().GetStdString(), "timestamp");
    log.SetArchive(2);
    EXPECT_EQ(log.GetArchive().GetStdString(), "number");
}

TEST(NLog, SilentUntilSetThenWritesBannerAndPattern)
{
    const fs::path dir = FreshDir("write");
    // Sends the default log location into this test's folder, so that a file created by mistake
    // would be found by the check below.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(NLog::Get(), nullptr);
    NLog::Fatal("nothing");
    {
        NLogMessage("f.cpp", 1, "f", "FATAL").Printf("nothing either");
    }
    EXPECT_FALSE(fs::exists(dir / "config" / "Tavorin Software" / "jovUtilities_tests.log"));

    EXPECT_EQ(NLog::GetDefault(), NLog::GetDefault());
    EXPECT_EQ(NLog::Get(), nullptr);
    // Null is refused, so Set can't be used to clear the current log.
    EXPECT_THROW(NLog::Set(nullptr), Poco::NullPointerException);

    // Name and folder are set before the first message, and together they give the file:
    // folder/unit.log.
    NLog log;
    log.SetName(NString("unit"));
    log.SetFolder(NString(dir.string()));
    EXPECT_EQ(NLog::Set(&log), nullptr);
    // Level names must match in case, so "Warning" is not taken as a level. The DEBUG line below
    // is dropped as well, and both texts contain "dropped" so that one search at the end covers
    // them.
    NLog::Write("Warning", "not upper case: dropped");
    NLog::Write("INFO", "hello");
    NLog::Write("DEBUG", "dropped too");
    {
        NLogMessage("src/f.cpp", 12, "Fn", "ERROR").Printf("%d", 42);
    }
    // The channel writes on its own thread: wait for the file to hold both lines.
    const fs::path file = dir / "unit.log";
    std::string text;
    // Waits at most about two seconds, 200 rounds of 10 ms, and then lets the checks below report
    // what was read.
    for (int i = 0; i < 200 && text.find("42") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = Read(file);
    }
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // file begins with the banner.
    EXPECT_EQ(text.rfind(std::string(53, '*') + "\n* - Log System -", 0), 0u) << text;
    EXPECT_NE(text.find("* Name: unit\n"), std::string::npos);
    EXPECT_NE(text.find("] - "), std::string::npos);
    EXPECT_NE(text.find(" - hello\n"), std::string::npos);
    EXPECT_NE(text.find(" - ERROR [File: f.cpp Line: 12]\t\"42\"\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    fs::remove_all(dir);
}

// The current log is the caller's object: one that goes away is no longer current, so a
// later message is dropped instead of reaching it; one that was not current changes nothing.
TEST(NLog, ALogThatGoesAwayIsNoLongerCurrent)
{
    const fs::path dir = FreshDir("gone");
    {
        NLog passing;
        passing.SetFolder(NString(dir.string()));
        NLog::Set(&passing);
        {
            // This log is never passed to Set, so its destruction must not touch the current one.
            NLog other;
            other.SetFolder(NString(dir.string()));
        }
        EXPECT_EQ(NLog::Get(), &passing) << "a log that was not current leaves the current one";
    }
    EXPECT_EQ(NLog::Get(), nullptr);
    NLog::Error("after the log went away"); // dropped, never written through the old log
    fs::remove_all(dir);
}

// The first messages of several threads at once set the log up once: one banner,
// every message in the one file.
TEST(NLog, FirstMessagesFromSeveralThreadsSetUpOnce)
{
    const fs::path dir = FreshDir("threads");
    NLog log;
    log.SetName(NString("threads"));
    log.SetFolder(NString(dir.string()));
    NLog* previous = NLog::Set(&log);
    constexpr int kThreads = 8;
    // A starting gate: each thread counts itself in and spins until all eight have arrived.
    // Without it the first thread could finish the set-up before the others begin, and the race
    // would not be exercised.
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting > 0) {
            }
            NLog::Information("message " + std::to_string(i) + ".");
        });
    }
    // Joining only shows that the calls have returned. The lines may still be on their way to the
    // file, hence the polling below.
    for (std::thread& t : threads)
        t.join();
    const fs::path file = dir / "threads.log";
    // The full stop after the number keeps one message from matching the start of another, such as
    // 1 and 10.
    auto all = [&](const std::string& text) {
        for (int i = 0; i < kThreads; ++i)
            if (text.find("message " + std::to_string(i) + ".") == std::string::npos)
                return false;
        return true;
    };
    std::string text;
    for (int i = 0; i < 200 && !all(text); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = Read(file);
    }
    EXPECT_TRUE(all(text)) << text;
    size_t banners = 0;
    for (size_t at = text.find("* - Log System -"); at != std::string::npos;
         at = text.find("* - Log System -", at + 1))
        ++banners;
    EXPECT_EQ(banners, 1u) << text;
    // Set throws on null, so only a real earlier log is put back. Otherwise the destruction of the
    // local log leaves none current.
    if (previous != nullptr)
        NLog::Set(previous);
    fs::remove_all(dir);
}

TEST(CLogMessages, FileAppendNewFileAndDebugOutput)
{
    const fs::path dir = FreshDir("messages");
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    {
        // The temporary stream closes at the end of the statement, so "old" is on disk before the
        // log opens the file.
        std::ofstream(dir / "messages.txt") << "old";
    }
    CLogMessages log("messages.txt");
    EXPECT_EQ(log.Write("dropped", true), 0); // not open yet
    EXPECT_EQ(log.Open(nullptr, false), 0);
    EXPECT_TRUE(log.IsOpen());
    EXPECT_EQ(log.Write("line", true), 0);
    // The first byte of a Pascal string is its length. A length of zero writes just the line end,
    // which gives the second \r\n in the expected file.
    const unsigned char empty[] = {0};
    EXPECT_EQ(log.WritePascal(empty, true), 0);
    std::string path;
    EXPECT_EQ(log.Close(&path), 0);
    EXPECT_EQ(path, (dir / "messages.txt").string()); // encoding 0: no mark
    EXPECT_EQ(log.Write("after close", true), 0);
    EXPECT_EQ(Read(dir / "messages.txt"), "oldline\r\n\r\n");

    EXPECT_EQ(log.Open(nullptr, true), 0); // replaces the file
    log.Write("fresh", false);
    log.Close(nullptr);
    EXPECT_EQ(Read(dir / "messages.txt"), "fresh");

    // Without a file name the log still opens and accepts text.
    CLogMessages debug;
    EXPECT_EQ(debug.Open(nullptr, false), 0);
    EXPECT_TRUE(debug.IsOpen());
    EXPECT_EQ(debug.Write("to the debug output", true), 0);
    fs::remove_all(dir);
}

TEST(CLogMessages, CurrentAndSavedLogs)
{
    EXPECT_EQ(WriteLogMessage("nobody", true), 0);
    CLogMessages a, b;
    EXPECT_EQ(SetLogMessages(&a), nullptr);
    EXPECT_EQ(SetLogMessages(&b), &a);
    EXPECT_EQ(CurrentLogMessages(), &b);
    // Restore returns the log that is current afterwards, not the one it replaced. The second call
    // ends with none, so no pointer to these locals stays behind.
    EXPECT_EQ(RestoreLogMessages(), &a);
    EXPECT_EQ(CurrentLogMessages(), &a);
    EXPECT_EQ(RestoreLogMessages(), nullptr);
    EXPECT_EQ(CurrentLogMessages(), nullptr);
}
