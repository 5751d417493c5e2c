#include "platform/base/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tvrk::base {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvrk-base-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Text(const std::string& name) const
    {
        const auto bytes = AtomicFile::ReadAll(Path(name));
        return std::string(bytes.begin(), bytes.end());
    }

    std::string m_dir;
};

TEST_F(AtomicFileTest, WritesANewFileWithTheUsualPermissions)
{
    AtomicFile::Write(Path("new.txt"), std::string_view("content"));
    EXPECT_EQ(Text("new.txt"), "content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.txt"});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(Path("new.txt")).permissions(), fs::perms(0666 & ~mask));
    AtomicFile::Write(Path("empty"), std::vector<uint8_t>{});
    EXPECT_EQ(Text("empty"), "");
}

TEST_F(AtomicFileTest, ReplacesAFileAndKeepsItsPermissions)
{
    std::ofstream(Path("f")) << "old";
    fs::permissions(Path("f"), fs::perms(0640));
    AtomicFile::Write(Path("f"), std::string_view("new and longer"));
    EXPECT_EQ(Text("f"), "new and longer");
    EXPECT_EQ(fs::status(Path("f")).permissions(), fs::perms(0640));
    AtomicFile::WriteWith(Path("f"), [](const std::string& temp) { std::ofstream(temp) << "by writer"; });
    EXPECT_EQ(Text("f"), "by writer");
    EXPECT_EQ(fs::status(Path("f")).permissions(), fs::perms(0640));
    EXPECT_EQ(Entries(), std::vector<std::string>{"f"});
}

// What stands at the target is replaced whatever it is: a large file (whose freeing
// is left to the system after the save), a pipe nobody writes to (never waited on)
// or a link (replaced itself; what it names is left alone).
TEST_F(AtomicFileTest, ReplacesLargeFilesPipesAndLinks)
{
    for (const uintmax_t size : {uintmax_t(16) << 20, (uintmax_t(16) << 20) - 1}) {
        std::ofstream(Path("large")) << "old";
        fs::resize_file(Path("large"), size);
        AtomicFile::WriteWith(Path("large"), [](const std::string& temp) { std::ofstream(temp) << "small"; });
        EXPECT_EQ(Text("large"), "small") << size;
    }
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    AtomicFile::Write(Path("pipe"), std::string_view("now a file"));
    EXPECT_EQ(Text("pipe"), "now a file");
    EXPECT_TRUE(fs::is_regular_file(Path("pipe")));

    std::ofstream(Path("target")) << "kept";
    fs::resize_file(Path("target"), uintmax_t(20) << 20);
    fs::create_symlink(Path("target"), Path("link"));
    AtomicFile::Write(Path("link"), std::string_view("replaces the link"));
    EXPECT_FALSE(fs::is_symlink(Path("link")));
    EXPECT_EQ(Text("link"), "replaces the link");
    EXPECT_EQ(fs::file_size(Path("target")), uintmax_t(20) << 20);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"large", "link", "pipe", "target"}));
}

TEST_F(AtomicFileTest, AFailedSaveLeavesTheOldFileAndNoTemporary)
{
    std::ofstream(Path("keep")) << "old content";
    EXPECT_THROW(AtomicFile::WriteWith(Path("keep"),
                                       [](const std::string& temp) {
                                           std::ofstream(temp) << "half";
                                           throw std::runtime_error("disk full");
                                       }),
                 std::runtime_error);
    // A temporary that cannot be synced (the writer left a link to nothing).
    EXPECT_THROW(AtomicFile::WriteWith(Path("keep"),
                                       [&](const std::string& temp) {
                                           ::unlink(temp.c_str());
                                           ASSERT_EQ(::symlink(Path("gone").c_str(), temp.c_str()), 0);
                                       }),
                 std::system_error);
    // The target is a folder: the rename fails.
    fs::create_directory(Path("folder"));
    EXPECT_THROW(AtomicFile::Write(Path("folder"), std::string_view("x")), std::system_error);
    EXPECT_EQ(Text("keep"), "old content");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "keep"}));
}

// A staged save: the writer opens and closes the temporary file by name as often as it
// likes; nothing changes at the target until the Commit, and a save given up (or whose
// Commit fails) leaves no temporary file.
TEST_F(AtomicFileTest, AStagedSaveIsPutInPlaceOnlyByItsCommit)
{
    std::ofstream(Path("archive")) << "old";
    fs::permissions(Path("archive"), fs::perms(0640));
    {
        AtomicFile::Staged save(Path("archive"));
        const std::string temp = save.TemporaryPath();
        EXPECT_EQ(fs::path(temp).parent_path(), fs::path(m_dir));
        EXPECT_EQ(fs::file_size(temp), 0u);
        std::ofstream(temp) << "first part";
        std::ofstream(temp, std::ios::app) << ", second";
        EXPECT_EQ(Text("archive"), "old");
        save.Commit();
        EXPECT_THROW(save.Commit(), std::logic_error);
    }
    EXPECT_EQ(Text("archive"), "first part, second");
    EXPECT_EQ(fs::status(Path("archive")).permissions(), fs::perms(0640));
    {
        AtomicFile::Staged save(Path("archive"));
        std::ofstream(save.TemporaryPath()) << "given up";
    }
    {
        AtomicFile::Staged save(Path("archive"));
        ::unlink(save.TemporaryPath().c_str()); // nothing left to put in place
        EXPECT_THROW(save.Commit(), std::system_error);
    }
    fs::create_directory(Path("folder"));
    {
        AtomicFile::Staged save(Path("folder"));
        EXPECT_THROW(save.Commit(), std::system_error);
    }
    EXPECT_EQ(Text("archive"), "first part, second");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"archive", "folder"}));
    EXPECT_THROW(AtomicFile::Staged(Path("missing/x")), std::system_error);
}

TEST_F(AtomicFileTest, ErrorsCarryTheSystemsReason)
{
    try {
        AtomicFile::Write(Path("missing/x"), std::string_view("x"));
        FAIL() << "wrote into a folder that does not exist";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_NE(std::string(e.what()).find(Path("missing/x")), std::string::npos) << e.what();
    }
    if (::geteuid() != 0) { // root writes anywhere
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(AtomicFile::Write(Path("x"), std::string_view("x")), std::system_error);
    }
    EXPECT_THROW(AtomicFile::ReadAll(Path("none")), std::system_error);
}

TEST_F(AtomicFileTest, APathWithoutAFolderIsInTheWorkingFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(m_dir);
    AtomicFile::Write("plain", std::string_view("here"));
    fs::current_path(before);
    EXPECT_EQ(Text("plain"), "here");
}

} // namespace
} // namespace tvrk::base
