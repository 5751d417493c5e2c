#include "platform/process/ProcessStart.h"
#include "platform/process/FileBrowserLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using process::FileBrowserLauncher;
using process::ProcessStart;

namespace {

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "jovProcessStart-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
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
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), executable ? 0700 : 0600);
}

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
    WriteScript(scratch.Path() / "a" / "tool", "exit 0\n", false); // not executable
    fs::create_directories(scratch.Path() / "b" / "tool");         // a folder, not a file
    WriteScript(scratch.Path() / "c" / "tool", "exit 0\n");
    const std::string path = (scratch.Path() / "a").string() + ':' + (scratch.Path() / "b").string() + ':' +
                             (scratch.Path() / "c").string();

    EXPECT_EQ(ProcessStart::FindExecutable("tool", path), (scratch.Path() / "c" / "tool").string());
    EXPECT_EQ(ProcessStart::FindExecutable("other", path), "");
    EXPECT_EQ(ProcessStart::FindExecutable("", path), "");
    EXPECT_EQ(ProcessStart::FindExecutable("tool", ""), "");
    // A name with a slash is not searched.
    EXPECT_EQ(ProcessStart::FindExecutable((scratch.Path() / "c" / "tool").string(), ""),
              (scratch.Path() / "c" / "tool").string());
    EXPECT_EQ(ProcessStart::FindExecutable("c/tool", path), "");
}

TEST(ProcessStart, StartsDetachedWithTheArgumentsAsGiven)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path record = scratch.Path() / "record";
    const fs::path script = scratch.Path() / "record-args";
    WriteScript(script, "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + record.string() +
                            ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" + record.string() + "\"\n");

    // Words that a shell would expand or split arrive unchanged.
    ASSERT_TRUE(ProcessStart::StartDetached(script.string(), {"a b", "$HOME", "x;touch y", ""}));
    EXPECT_EQ(ReadWhenThere(record), "[a b][$HOME][x;touch y][]");
    EXPECT_FALSE(fs::exists(scratch.Path() / "y"));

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
    const Case cases[] = {
        {"/jobs/plan a", "/jobs/plan a"}, {"/select,/jobs/plan.xml", "/jobs"},
        {"/select,/jobs/sub/", "/jobs"},  {"/select,/plan.xml", "/"},
        {"/select,plan.xml", "."},        {"/SELECT,/jobs/plan.xml", "/SELECT,/jobs/plan.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileBrowserLauncher::FolderToOpen(c.parameter), c.folder) << c.parameter;
}

TEST(FileBrowserLauncher, OpensTheFolderWithTheOpenerOnThePath)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path bin = scratch.Path() / "bin";
    fs::create_directories(bin);
    const fs::path record = scratch.Path() / "opened";

    EXPECT_EQ(FileBrowserLauncher::Launch("/select,/jobs/a.xml", bin.string()),
              FileBrowserLauncher::Result::NotFound);

    WriteScript(bin / "xdg-open", "printf '%s|%s' \"$#\" \"$1\" > \"" + record.string() + ".tmp\"\nmv \"" +
                                      record.string() + ".tmp\" \"" + record.string() + "\"\n");
    EXPECT_EQ(FileBrowserLauncher::Launch("/select,/jobs/plan b.xml", bin.string()),
              FileBrowserLauncher::Result::Started);
    EXPECT_EQ(ReadWhenThere(record), "1|/jobs");
}
