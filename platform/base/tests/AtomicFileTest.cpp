#include "platform/base/AtomicFile.h"

#include "tests/support/RefuseUnnamedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tvrk::base {
namespace {

namespace fs = std::filesystem;

// Runs body in a forked child, whose saves see a file system without unnamed files when
// refuse is set; a failure in the child fails the test.
void InChild(bool refuse, const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (refuse && !test::RefuseUnnamedFiles()) {
            std::fprintf(stderr, "cannot refuse unnamed files\n");
            ::_exit(2);
        }
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the child threw: %s\n", e.what());
            ::_exit(3);
        }
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "refuse " << refuse << ", status " << status;
}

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

// Where the file system has unnamed files, a save's temporary file gets its name only
// for the rename, so that a save killed on the way leaves nothing; elsewhere it is
// ".<name>.<6 characters>" beside the target from the start. A writer by name always
// gets a named one. Either way the save replaces, keeps permissions and cleans up alike.
TEST_F(AtomicFileTest, TheTemporaryIsNamedOnlyWhereItMustBe)
{
    for (const bool refuse : {false, true}) {
        InChild(refuse, [&] {
            const bool unnamed = !refuse && test::HasUnnamedFiles(m_dir);
            std::ofstream(Path("f")) << "old";
            fs::permissions(Path("f"), fs::perms(0640));
            std::string name;
            std::vector<std::string> during;
            AtomicFile::WriteTo(Path("f"), [&](int fd, const std::string& temp) {
                name = temp;
                during = Entries();
                EXPECT_EQ(::write(fd, "by descriptor", 13), 13);
            });
            EXPECT_EQ(Text("f"), "by descriptor");
            EXPECT_EQ(fs::status(Path("f")).permissions(), fs::perms(0640));
            const std::string leaf = fs::path(name).filename().string();
            EXPECT_EQ(fs::path(name).parent_path(), fs::path(m_dir));
            EXPECT_TRUE(leaf.size() == 9 && leaf.rfind(".f.", 0) == 0) << leaf;
            const std::vector<std::string> expected =
                unnamed ? std::vector<std::string>{"f"} : std::vector<std::string>{leaf, "f"};
            EXPECT_EQ(during, expected);

            AtomicFile::Write(Path("g"), std::string_view("by bytes"));
            EXPECT_EQ(Text("g"), "by bytes");
            AtomicFile::WriteWith(Path("g"), [&](const std::string& temp) {
                during = Entries();
                std::ofstream(temp) << "by name";
                EXPECT_EQ(during.size(), 3u);
            });
            EXPECT_EQ(Text("g"), "by name");

            EXPECT_THROW(AtomicFile::WriteTo(Path("f"),
                                             [](int fd, const std::string&) {
                                                 EXPECT_EQ(::write(fd, "half", 4), 4);
                                                 throw std::runtime_error("disk full");
                                             }),
                         std::runtime_error);
            EXPECT_EQ(Text("f"), "by descriptor");
            EXPECT_EQ(Entries(), (std::vector<std::string>{"f", "g"}));
        });
        EXPECT_EQ(Entries(), (std::vector<std::string>{"f", "g"}));
        fs::remove(Path("f"));
        fs::remove(Path("g"));
    }
}

// A save removes the temporary files of its target that a killed save left behind, and
// nothing else: not a file another save under way holds, not a name of another pattern
// or target, not what is no plain file (a pipe is never opened), not another user's file.
TEST_F(AtomicFileTest, ASaveRemovesTheLeftOversOfItsTargetAndKeepsTheLiveOnes)
{
    std::ofstream(Path("f.target")) << "linked to";
    struct Planted
    {
        const char* name;
        enum { kFile, kFolder, kLink, kPipe, kOthers } kind;
        bool removed;
    };
    std::vector<Planted> planted = {
        {".f.abc123", Planted::kFile, true},    {".f.Z9y8X7", Planted::kFile, true},
        {".f.abc12", Planted::kFile, false},    {".f.abc1234", Planted::kFile, false},
        {".f.abc12-", Planted::kFile, false},   {".g.abc123", Planted::kFile, false},
        {"f.abc1234", Planted::kFile, false},   {"..f.abc123", Planted::kFile, false},
        {".f.abc124", Planted::kFolder, false}, {".f.abc125", Planted::kLink, false},
        {".f.abc127", Planted::kPipe, false},
    };
    if (::geteuid() == 0) // only root can give a file away
        planted.push_back({".f.abc126", Planted::kOthers, false});
    for (const Planted& p : planted) {
        if (p.kind == Planted::kFolder)
            fs::create_directory(Path(p.name));
        else if (p.kind == Planted::kLink)
            fs::create_symlink(Path("f.target"), Path(p.name));
        else if (p.kind == Planted::kPipe)
            ASSERT_EQ(::mkfifo(Path(p.name).c_str(), 0600), 0);
        else
            std::ofstream(Path(p.name)) << "left over";
        if (p.kind == Planted::kOthers) {
            ASSERT_EQ(::chown(Path(p.name).c_str(), 12345, 12345), 0);
        }
    }

    // A save of f under way in another process on a file system without unnamed files,
    // held in its writer until told to go on.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!test::RefuseUnnamedFiles())
            ::_exit(2);
        try {
            AtomicFile::WriteTo(Path("f"), [&](int fd, const std::string& temp) {
                char wait = 0;
                if (::write(fd, "held save", 9) != 9 ||
                    ::write(ready[1], temp.c_str(), temp.size() + 1) <= 0 || ::read(go[0], &wait, 1) != 1)
                    throw std::runtime_error("the test went away");
            });
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    char held[4096] = {};
    ASSERT_GT(::read(ready[0], held, sizeof held - 1), 0);
    ASSERT_TRUE(fs::exists(held));

    AtomicFile::Write(Path("f"), std::string_view("next save"));
    EXPECT_EQ(Text("f"), "next save");
    EXPECT_TRUE(fs::exists(held)) << "the live save's temporary was removed";
    for (const Planted& p : planted)
        EXPECT_EQ(fs::exists(fs::symlink_status(Path(p.name))), !p.removed) << p.name;
    EXPECT_EQ(Text("f.target"), "linked to");

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Text("f"), "held save");
    EXPECT_FALSE(fs::exists(held));
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

// What a handler of a terminating signal calls: the named temporaries of this process's
// saves under way go (the save then fails and the target stays); an unnamed one is no
// name to remove, and its save goes on.
TEST_F(AtomicFileTest, PendingTemporariesAreRemovedForASignal)
{
    std::ofstream(Path("f")) << "old";
    std::string temp;
    try {
        AtomicFile::WriteWith(Path("f"), [&](const std::string& name) {
            temp = name;
            std::ofstream(name) << "new";
            std::ofstream(Path(".f.abc123")) << "not this save's";
            AtomicFile::RemovePendingTemporaries();
            EXPECT_FALSE(fs::exists(name));
        });
        ADD_FAILURE() << "the save went on without its temporary";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_NE(std::string(e.what()).find(temp), std::string::npos) << e.what();
    }
    EXPECT_EQ(Text("f"), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{".f.abc123", "f"}));

    if (test::HasUnnamedFiles(m_dir)) {
        AtomicFile::WriteTo(Path("f"), [](int fd, const std::string&) {
            EXPECT_EQ(::write(fd, "new", 3), 3);
            AtomicFile::RemovePendingTemporaries();
        });
        EXPECT_EQ(Text("f"), "new");
    }
}

} // namespace
} // namespace tvrk::base
