/*
 * Runs program lookup, detached starting and the desktop launchers against real files and
 * processes. A detached program cannot be waited for, so the scripts and the probe leave a record
 * file, which the tests poll for and compare with the expected text. Each writes under a temporary
 * name and renames at the end, so a record that exists is complete. Working folder, signal mask
 * and signal dispositions belong to the whole test process, so a test that changes them puts them
 * back. The functions that only work on text are checked with tables of cases.
 */
#include "platform/process/ProcessStart.h"
#include "platform/process/FileBrowserLauncher.h"
#include "platform/process/UrlLauncher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using process::FileBrowserLauncher;
using process::ProcessStart;
using process::UrlLauncher;

namespace {

// Owns a temporary folder and removes it with its contents at the end of the scope. An empty
// Path() means the folder could not be made, so the tests assert on it before they build paths
// from it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer; m_path is set only
        // once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "jovProcessStart-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        // With an error_code, remove_all reports a failure through ec instead of throwing out of
        // the destructor.
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

void WriteScript(const fs::path& path, const std::string& body, bool executable = true)
{
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before its mode is set and before a test runs it. The parent folder must already exist.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), executable ? 0700 : 0600);
}

// Waits at most about 5 seconds (500 rounds of 10 ms). If the file never appears the result is an
// empty text, so the caller's comparison fails instead of hanging.
std::string ReadWhenThere(const fs::path& path)
{
    // The detached program runs on its own; give it a moment to write its record.
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ProcessStart, FindsTheFirstExecutableOnTheSearchPath)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    fs::create_directories(scratch.Path() / "a");
    fs::create_directories(scratch.Path() / "b");
    fs::create_directories(scratch.Path() / "c");
    // The first two folders each hold a "tool" that must be passed over, so only a search that
    // checks file type and execute permission reaches the third.
    WriteScript(scratch.Path() / "a" / "tool", "exit 0\n", false); // not executable
    fs::create_directories(scratch.Path() / "b" / "tool");         // a folder, not a file
    WriteScript(scratch.Path() / "c" / "tool", "exit 0\n");
    const std::string path = (scratch.Path() / "a").string() + ':' + (scratch.Path() / "b").string() + ':' +
                             (scratch.Path() / "c").string();

    EXPECT_EQ(ProcessStart::FindExecutable("tool", path), (scratch.Path() / "c" / "tool").string());
    EXPECT_EQ(ProcessStart::FindExecutable("other", path), "");
    EXPECT_EQ(ProcessStart::FindExecutable("", path), "");
    // An empty search path is one empty part, which stands for the working folder. The candidate
    // is "./tool", so this relies on the tests not running in a folder with such a program.
    EXPECT_EQ(ProcessStart::FindExecutable("tool", ""), "");
    // A name with a slash is not searched.
    EXPECT_EQ(ProcessStart::FindExecutable((scratch.Path() / "c" / "tool").string(), ""),
              (scratch.Path() / "c" / "tool").string());
    // The slash turns the search off: "c/tool" is tried against the working folder, and the
    // folders in path are not consulted.
    EXPECT_EQ(ProcessStart::FindExecutable("c/tool", path), "");
}

TEST(ProcessStart, StartsDetachedWithTheArgumentsAsGiven)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path record = scratch.Path() / "record";
    const fs::path script = scratch.Path() / "record-args";
    // The brackets make argument borders visible, so that an empty argument still shows up as
    // "[]".
    WriteScript(script, "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + record.string() +
                            ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" + record.string() + "\"\n");

    // Words that a shell would expand or split arrive unchanged.
    ASSERT_TRUE(ProcessStart::StartDetached(script.string(), {"a b", "$HOME", "x;touch y", ""}));
    EXPECT_EQ(ReadWhenThere(record), "[a b][$HOME][x;touch y][]");
    EXPECT_FALSE(fs::exists(scratch.Path() / "y"));

    // Here the forks succeed and execv fails; its errno comes back through the status pipe, which
    // makes the result false. The empty program below is refused before any fork.
    EXPECT_FALSE(ProcessStart::StartDetached((scratch.Path() / "missing").string(), {}));
    EXPECT_FALSE(ProcessStart::StartDetached("", {}));
}

TEST(FileBrowserLauncher, FolderOfTheExplorerParameter)
{
    struct Case
    {
        const char* parameter;
        const char* folder;
    };
    // The "/select," prefix counts only in this exact case and yields the parent of the path
    // behind it; a trailing slash is dropped first, so "/jobs/sub/" gives "/jobs". Other text
    // comes back whole.
    const Case cases[] = {
        {"/jobs/plan a", "/jobs/plan a"}, {"/select,/jobs/plan.xml", "/jobs"},
        {"/select,/jobs/sub/", "/jobs"},  {"/select,/plan.xml", "/"},
        {"/select,plan.xml", "."},        {"/SELECT,/jobs/plan.xml", "/SELECT,/jobs/plan.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileBrowserLauncher::FolderToOpen(c.parameter), c.folder) << c.parameter;
}

TEST(ProcessStart, AbsoluteSearchPathKeepsOnlyAbsoluteFolders)
{
    struct Case
    {
        const char* path;
        const char* kept;
    };
    // The longest case splits into "/usr/bin", "", "bin", "./x", "/bin" and "". Only the two parts
    // that start with a slash stay, joined by a single colon.
    const Case cases[] = {
        {"/usr/bin:/bin", "/usr/bin:/bin"},           {"", ""},    {".", ""},    {":/usr/bin", "/usr/bin"},
        {"/usr/bin::bin:./x:/bin:", "/usr/bin:/bin"}, {"bin", ""}, {"/a", "/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessStart::AbsoluteSearchPath(c.path), c.kept) << c.path;
}

// What a started probe wrote down about itself.
struct ProbeRecord
{
    std::vector<std::string> arguments;
    std::map<int, std::string> descriptors; // number -> target
    // Kept as the probe's text: session is "1" or "0", the other two are the hexadecimal signal
    // masks from /proc/self/status.
    std::string session, blocked, ignored;
};

// Two digits make one byte, so "6120" becomes "a" and a blank. An empty text gives an empty
// result, which is how an empty argument survives the trip.
std::string Unhex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

ProbeRecord ParseProbe(const std::string& text)
{
    ProbeRecord record;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The probe's own lines have a blank after the key, the copied status lines a tab.
        const std::string::size_type space = line.find_first_of(" \t");
        const std::string key = line.substr(0, space);
        std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        // When nothing but blanks is left, find_first_not_of returns npos and the erase empties
        // the value.
        value.erase(0, value.find_first_not_of(" \t"));
        if (key == "arg") {
            record.arguments.push_back(Unhex(value));
        } else if (key == "fd") {
            // Only the first blank separates number and target, so "0 /dev/null" becomes 0 and
            // "/dev/null", and a target may itself hold blanks.
            const std::string::size_type gap = value.find(' ');
            record.descriptors[std::stoi(value.substr(0, gap))] =
                gap == std::string::npos ? std::string() : value.substr(gap + 1);
        } else if (key == "session") {
            record.session = value;
        } else if (key == "SigBlk:") {
            record.blocked = value;
        } else if (key == "SigIgn:") {
            record.ignored = value;
        }
    }
    return record;
}

TEST(ProcessStart, TheStartedProgramInheritsNoDescriptorsOrSignalState)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path record = scratch.Path() / "probe";
    const std::vector<std::string> words = {
        "a b",
        " leading and trailing ",
        "\"quoted\" 'single'",
        "x|y",
        "-rf",
        "--option=1",
        "$HOME",
        "*",
        "\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xa8",
        "",
    };
    // The probe takes its first argument as the record's path and does not report it, so the later
    // comparison is with words alone.
    std::vector<std::string> arguments = {record.string()};
    arguments.insert(arguments.end(), words.begin(), words.end());

    // A descriptor the host forgot to mark close-on-exec, a blocked and an ignored signal.
    const int leaked = ::open((scratch.Path() / "leaked").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(leaked, 0);
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &previous), 0);
    // Exec resets caught signals by itself but keeps ignored ones, and it keeps the mask too;
    // these are the states StartDetached has to clear.
    const auto previousTerm = std::signal(SIGTERM, SIG_IGN);
    const bool started = ProcessStart::StartDetached(TVRK_START_PROBE, arguments);
    std::signal(SIGTERM, previousTerm);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(leaked);
    // Asserted only now, because a failed assertion leaves the test at once and would skip the
    // restoring above.
    ASSERT_TRUE(started);

    const ProbeRecord probe = ParseProbe(ReadWhenThere(record));
    EXPECT_EQ(probe.arguments, words);
    // Comparing the whole map also proves that no further descriptor is open, neither the leaked
    // file nor the status pipe.
    const std::map<int, std::string> nulls = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
    EXPECT_EQ(probe.descriptors, nulls);
    EXPECT_EQ(probe.session, "1");
    EXPECT_EQ(probe.blocked, "0000000000000000");
    EXPECT_EQ(probe.ignored, "0000000000000000");
    // The middle child was reaped and the program is not ours.
    int status = 0;
    // ECHILD says that this process has no children at all, so the check also needs every other
    // test to have reaped its own.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A recording opener: writes its argument count and each argument in brackets.
fs::path WriteRecordingOpener(const fs::path& folder, const fs::path& record)
{
    fs::create_directories(folder);
    WriteScript(folder / "xdg-open",
                "{ printf '%s' \"$#\"; for a in \"$@\"; do printf '[%s]' \"$a\"; done; } > \"" +
                    record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" + record.string() +
                    "\"\n");
    // Returned so that the caller can use the folder directly as a search path.
    return folder;
}

// The working folder for one test, put back at the end.
class InFolder
{
public:
    // The previous folder is read in the initializer, before the body changes it.
    explicit InFolder(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

TEST(DesktopLaunchers, HandTheOpenerExactlyOneArgument)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path record = scratch.Path() / "opened";
    const std::string bin = WriteRecordingOpener(scratch.Path() / "bin", record).string();
    const fs::path work = scratch.Path() / "work dir";
    fs::create_directories(work);
    // Declared after scratch and so destroyed before it: the working folder is put back before the
    // scratch folder is removed.
    const InFolder in(work);

    struct Case
    {
        const char* what;
        std::function<bool()> launch;
        // The record the opener must leave, argument count first; empty means that nothing may
        // have been started.
        std::string expected;
    };
    const Case cases[] = {
        {"web address with a blank",
         [&] {
             return UrlLauncher::Launch("https://example.com/a b?x=1&y=$HOME#top", bin) ==
                    UrlLauncher::Result::Refused;
         },
         ""},
        {"web address",
         [&] {
             // The characters a shell would act on must reach the opener literally, within one
             // argument.
             return UrlLauncher::Launch("https://example.com/a%20b?x=1&y=$HOME;z=`id`#top", bin) ==
                    UrlLauncher::Result::Started;
         },
         "1[https://example.com/a%20b?x=1&y=$HOME;z=`id`#top]"},
        {"selected file",
         [&] {
             return FileBrowserLauncher::Launch("/select,/jobs/plan #1/file b#2.xml", bin) ==
                    FileBrowserLauncher::Result::Started;
         },
         "1[/jobs/plan #1]"},
        {"relative folder",
         [&] { return FileBrowserLauncher::Launch("-rf sub", bin) == FileBrowserLauncher::Result::Started; },
         "1[" + (work / "-rf sub").string() + "]"},
        {"file in the working folder",
         [&] {
             // A bare file name stands for the working folder, which is expected to arrive as an
             // absolute path.
             return FileBrowserLauncher::Launch("/select,plan.xml", bin) ==
                    FileBrowserLauncher::Result::Started;
         },
         "1[" + work.string() + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A record left by the previous case would satisfy ReadWhenThere at once with the old
        // text.
        fs::remove(record);
        EXPECT_TRUE(c.launch());
        if (c.expected.empty()) {
            // Absence cannot be polled for, so an opener started by mistake gets a moment to leave
            // its record.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(fs::exists(record)); // a refused address starts nothing
        } else {
            EXPECT_EQ(ReadWhenThere(record), c.expected);
        }
    }
}

TEST(DesktopLaunchers, NeverRunAnOpenerFromTheWorkingFolder)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path record = scratch.Path() / "opened";
    // A planted opener in the working folder and in a relative "bin" below it.
    WriteRecordingOpener(scratch.Path(), record);
    WriteRecordingOpener(scratch.Path() / "bin", record);
    const InFolder in(scratch.Path());
    // Each value consists only of empty and relative entries, so no folder remains to be searched
    // although an opener lies within reach of them.
    for (const char* path : {"", ".", "bin", ":", "./bin:"}) {
        SCOPED_TRACE(std::string("search path \"") + path + '"');
        EXPECT_EQ(UrlLauncher::Launch("https://example.com/", path), UrlLauncher::Result::NotFound);
        EXPECT_EQ(FileBrowserLauncher::Launch("/jobs", path), FileBrowserLauncher::Result::NotFound);
    }
    // An absolute folder that does not exist also counts as NotFound, not Failed.
    EXPECT_EQ(FileBrowserLauncher::Launch("/jobs", (scratch.Path() / "empty").string()),
              FileBrowserLauncher::Result::NotFound);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(record));
}

TEST(UrlLauncher, AcceptsOnlyWebAddressesWithAHost)
{
    struct Case
    {
        // A std::string rather than a C string, so that a case can hold a NUL. The explicit length
        // 22 below covers 20 characters of address, the NUL and the "x".
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/", true},
        {"http://example.com", true},
        {"HTTPS://Example.COM:8443/p?q=1#f", true},
        {"http://[::1]:8080/x", true},
        {"http://user@host.example/path", true},
        {"https://example.com/%E2%82%AC", true},
        {"https://ex\xc3\xa4mple.com/", true},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"file:///etc/passwd", false},
        {"file://host/etc/passwd", false},
        {"ftp://example.com/", false},
        {"mailto:someone@example.com", false},
        {"-https://example.com", false},
        {"--help", false},
        {"http:relative", false},
        {"http:///path", false},
        {"http://user@/path", false},
        {"//example.com/", false},
        {"/select,/jobs", false},
        {"", false},
        {"https://exa mple.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\t", false},
        {"https://example.com/\n--new-window", false},
        {"https://example.com/\x7f", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/" + std::string(UrlLauncher::kMaxLength, 'a'), false},
        {"https://example.com:99999999999/", false},
    };
    // The message is cut to 80 characters because the over-long case holds 20 + 32768 of them.
    for (const Case& c : cases)
        EXPECT_EQ(UrlLauncher::Accepts(c.url), c.accepted) << c.url.substr(0, 80);
}
