/*
 * Runs the file, directory walk, temporary file and stream operations on real files, each test
 * inside a folder of its own that is made before it and removed after it. Inputs are written and
 * results read back with the standard library, so the code under test is not used to check itself.
 * The lock tests fork a child that holds the lock and swap the pause between attempts for a
 * counter, which keeps them free of real waiting and fixes the attempt at which the lock goes. The
 * walk tests pass a callback that notes each entry and can ask for a stop.
 */
#include "libs/utilities/NFile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDirectoryIterator.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFileStream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "<folder>/jovTmp-" + six characters of [a-zA-Z0-9] + suffix.
bool IsTempName(const std::string& path, const std::string& suffix)
{
    const std::string name = fs::path(path).filename().string();
    // The length is tested first because compare(13, ...) throws when the name is shorter than 13.
    // With suffix ".tif" the name must have 13 + 4 = 17 characters, 7 of them the prefix and 6 the
    // varying part.
    if (name.size() != 13 + suffix.size() || name.compare(0, 7, "jovTmp-") != 0 ||
        name.compare(13, std::string::npos, suffix) != 0)
        return false;
    // The cast is needed because isalnum is undefined for a negative char.
    for (size_t i = 7; i < 13; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("nfile-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would otherwise add entries to
        // the listings.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override
    {
        // The error_code overloads keep a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        // Rights are restored on the root alone. A read-only folder inside it can still be removed
        // while it is empty, since that takes write permission on its parent.
        fs::permissions(root, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    // Names must be relative: joining an absolute one would replace the root.
    std::string P(const std::string& name) const { return (root / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories((root / name).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the code under test opens the file.
        std::ofstream(P(name), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so tests that care about existence check it
    // separately.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(P(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

} // namespace

TEST_F(FileTest, QueriesNeverThrowAndEmptyPathsAnswerFalse)
{
    NFile empty;
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_FALSE(empty.IsAccessible(false, false));
    // Nothing is thrown for the empty path, whereas Remove(false) on a named but missing file
    // throws in the next test.
    EXPECT_NO_THROW(empty.Remove(true));

    NFile missing(P("missing.txt"));
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.IsFile());
    // Times of a missing file come back as value 0, not as an exception.
    EXPECT_EQ(missing.GetCreated().GetValue(), 0);
    EXPECT_EQ(missing.GetLastModified().GetValue(), 0);

    Write("a.txt", "hello");
    NFile a(P("a.txt"));
    EXPECT_TRUE(a.IsFile());
    EXPECT_EQ(a.GetSize(), 5u);
    EXPECT_TRUE(a.IsAccessible(true, false));
    EXPECT_TRUE(a.IsAccessible(true, true));
    EXPECT_NE(a.GetLastModified().GetValue(), 0);
    NFile emptyFile(P("e.txt"));
    // The first call makes the file and the second finds it there: that is reported as false, not
    // thrown.
    EXPECT_TRUE(emptyFile.CreateFile());
    EXPECT_FALSE(emptyFile.CreateFile());
    // With the first flag set, a file of 0 bytes is refused although it exists; the five-byte
    // a.txt above passes the same call.
    EXPECT_FALSE(emptyFile.IsAccessible(true, false));
    EXPECT_TRUE(emptyFile.IsAccessible(false, false));
}

TEST_F(FileTest, FileErrorsArriveAsJovExceptions)
{
    Write("exists.txt", "x");
    fs::create_directories(root / "full");
    Write("full/inner.txt", "y");
    struct Case
    {
        const char* what;
        std::function<void()> run;
        // Uses dynamic_cast, so a class derived from the expected one passes too.
        std::function<bool(const NException&)> isExpected;
    } cases[] = {
        {"copy of a missing file", [&] { NFile(P("nope")).CopyTo(NString(P("x"))); },
         [](const NException& e) { return dynamic_cast<const JovFileNotFoundException*>(&e) != nullptr; }},
        {"rename onto an existing folder with contents",
         [&] { NFile(P("exists.txt")).RenameTo(NString(P("full"))); },
         [](const NException& e) { return dynamic_cast<const JovFileException*>(&e) != nullptr; }},
        {"remove of a missing file", [&] { NFile(P("nope")).Remove(false); },
         [](const NException& e) { return dynamic_cast<const JovFileNotFoundException*>(&e) != nullptr; }},
        {"non-recursive remove of a full folder", [&] { NFile(P("full")).Remove(false); },
         [](const NException& e) { return dynamic_cast<const JovFileException*>(&e) != nullptr; }},
        {"folder under a file", [&] { NFile(P("exists.txt/sub/deeper")).CreateDirectories(); },
         [](const NException& e) { return dynamic_cast<const JovFileException*>(&e) != nullptr; }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // Reached only when the call returned normally, which is a failure for each of these
            // cases.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const NException& e) {
            EXPECT_TRUE(c.isExpected(e)) << c.what << ": got " << e.GetName() << " " << e.GetMessage();
        } catch (...) {
            // Catching everything else, such as a filesystem_error from the standard library, lets
            // the remaining cases still run.
            ADD_FAILURE() << c.what << ": not an NException";
        }
    }
    // Root is not held back by permission bits, so the copy would succeed there and the check is
    // skipped.
    if (geteuid() != 0) {
        fs::create_directories(root / "locked");
        // Read and execute without write: the folder can be entered and listed, but no file can be
        // created in it.
        fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(NFile(P("exists.txt")).CopyTo(NString(P("locked/x.txt"))), JovFileException);
    }
}

TEST_F(FileTest, CopyMoveAndList)
{
    Write("src.txt", "payload");
    NFile src(P("src.txt"));
    src.CopyTo(NString(P("copy.txt")));
    EXPECT_EQ(Read("copy.txt"), "payload");
    NFile copy(P("copy.txt"));
    copy.MoveTo(NString(P("moved.txt")));
    EXPECT_FALSE(fs::exists(P("copy.txt")));
    std::vector<std::string> names;
    NFile(root.string()).List(names);
    // Compared as a set because a directory gives its entries in no fixed order. The names are
    // bare, without the folder in front.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"src.txt", "moved.txt"}));
    // Made only after the listing, which would otherwise contain "deep" as well. All three levels
    // are missing and are created by one call.
    NFile(P("deep/a/b")).CreateDirectories();
    EXPECT_TRUE(fs::is_directory(P("deep/a/b")));
    NFile(P("deep")).Remove(true);
    EXPECT_FALSE(fs::exists(P("deep")));
}

TEST_F(FileTest, CopyWithLockTruncatesALongerDestination)
{
    Write("src.bin", "short");
    Write("dst.bin", "a much longer destination text");
    // The old text has 30 bytes and the new one 5, so without truncation the file would read
    // "shorth longer destination text". Retries 0 still makes one attempt at each lock.
    NFile(P("src.bin")).CopyWithLock(NString(P("dst.bin")), 0);
    EXPECT_EQ(Read("dst.bin"), "short");
    // Here the destination does not exist yet and has to be created.
    NFile(P("src.bin")).CopyWithLock(NString(P("new.bin")), 0);
    EXPECT_EQ(Read("new.bin"), "short");
}

namespace {

// A child process holds an exclusive lock on the file until told to stop.
struct LockHolder
{
    // -1 means there is no child to stop, either because fork failed or because Release() has
    // already run.
    pid_t pid = -1;
    int release[2] = {-1, -1};
    explicit LockHolder(const std::string& path)
    {
        // Carries one byte from the child, telling whether it got the lock.
        int ready[2];
        // The ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        pid = fork();
        if (pid == 0) {
            // Only the other side holds each write end: a side that dies ends the
            // other's read instead of leaving it waiting.
            close(release[1]);
            // Opened after the fork, so the file and its lock belong to the child alone and end
            // with it.
            const int fd = open(path.c_str(), O_RDWR);
            const int rc = FileLock(fd, 2 | 4);
            char c = rc == 0 ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(release[0], &c, 1);
            // _exit skips the exit handlers and the flushing of stdio buffers copied from the
            // parent, so pending test output is not printed twice.
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        // Blocks until the child has tried the lock. Without this wait the test could reach the
        // file first and find it free.
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        close(ready[0]);
    }
    // Lets go of the lock: the child exits, which closes its file.
    void Release()
    {
        // Makes a second call harmless: a pause may already have released the lock before the
        // destructor calls this again.
        if (pid < 0)
            return;
        (void)!write(release[1], "x", 1);
        int status = 0;
        // Once the child is reaped its descriptors are closed, so the lock is gone when Release()
        // returns and the next attempt must succeed.
        waitpid(pid, &status, 0);
        pid = -1;
    }
    ~LockHolder()
    {
        Release();
        // This read end stays open until now so that the write in Release() cannot raise SIGPIPE
        // if the child has already died.
        close(release[0]);
        close(release[1]);
    }
};

// Stands in for the pause between two lock attempts: counts the pauses instead
// of sleeping, and lets the lock go during the chosen one.
struct PauseCounter
{
    // The state is static because Pause is installed as a plain function and has no object to work
    // on.
    static inline int s_pauses = 0;
    static inline int32_t s_milliseconds = 0; // the sum of the lengths asked for
    static inline int s_releaseAt = 0;        // 0: never
    // Borrowed: the holder must outlive the counter that points to it.
    static inline LockHolder* s_holder = nullptr;

    static void Pause(int32_t milliseconds)
    {
        // Counted before the comparison, so pauses are numbered from 1 and a release number of 0
        // never matches.
        ++s_pauses;
        s_milliseconds += milliseconds;
        if (s_pauses == s_releaseAt)
            s_holder->Release();
    }

    PauseCounter(LockHolder& holder, int releaseAt)
    {
        // The statics keep their values from the previous case, so they are set afresh before the
        // hook goes in.
        s_pauses = 0;
        s_milliseconds = 0;
        s_releaseAt = releaseAt;
        s_holder = &holder;
        m_previous = SetFileLockPause(&Pause);
    }
    // Puts back the earlier pause function so that later tests are not counted here.
    ~PauseCounter() { SetFileLockPause(m_previous); }

    FileLockPause m_previous = nullptr;
};

} // namespace

// Each lock is tried retries + 1 times with a one-second pause between two
// attempts: the copy succeeds when the lock goes during the last pause.
TEST_F(FileTest, CopyWithLockRetriesALockHeldByAnotherProcess)
{
    struct Case
    {
        // The file the child locks: "src.bin" blocks the read lock, "dst.bin" the write lock.
        const char* held;
        const char* destination; // "dst.bin" holds "old"; "out.bin" does not exist
        int32_t retries;
        int releaseAt; // the pause during which the other process lets go; 0: never
        bool copied;
        const char* message;
    };
    const char* const kReadTimeOut =
        "_nfile_read_lock: time out !!!! file already locked by another process\n";
    // In the third case attempts 1 and 2 fail, the lock goes during pause 2 and attempt 3 copies.
    // In the second it never goes, so three attempts and two pauses end in the time-out.
    const Case cases[] = {
        {"src.bin", "out.bin", 0, 0, false, kReadTimeOut},
        {"src.bin", "out.bin", 2, 0, false, kReadTimeOut},
        {"src.bin", "out.bin", 2, 2, true, ""},
        {"src.bin", "dst.bin", 1, 1, true, ""},
        {"dst.bin", "dst.bin", 1, 0, false,
         "_nfile_write_lock: time out !!!! file already locked by another process\n"},
        {"dst.bin", "dst.bin", 1, 1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " retries " + std::to_string(c.retries) + " released at " +
                     std::to_string(c.releaseAt));
        // Both files are rewritten for each case, as an earlier one may have copied "data" over
        // "dst.bin".
        Write("src.bin", "data");
        Write("dst.bin", "old");
        fs::remove(P("out.bin"));
        LockHolder holder(P(c.held));
        // Declared after the holder and so destroyed before it: the hook is gone by the time the
        // holder is torn down.
        PauseCounter counter(holder, c.releaseAt);
        ::testing::internal::CaptureStdout();
        bool copied = true;
        try {
            NFile(P("src.bin")).CopyWithLock(NString(P(c.destination)), c.retries);
        } catch (const JovRuntimeException& e) {
            copied = false;
            EXPECT_EQ(e.GetMessage(), "Unkwnown exception");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(copied, c.copied);
        // A successful copy pauses up to the release, a failed one uses up its retries. Two
        // retries without a release give 2 pauses and 2000 milliseconds.
        EXPECT_EQ(PauseCounter::s_pauses, c.copied ? c.releaseAt : c.retries);
        EXPECT_EQ(PauseCounter::s_milliseconds, 1000 * PauseCounter::s_pauses);
        // After a failure the destination must be as before: out.bin absent, dst.bin still "old".
        // So dst.bin may be emptied only once its write lock is held.
        if (c.copied)
            EXPECT_EQ(Read(c.destination), "data");
        else if (std::string(c.destination) == "out.bin")
            EXPECT_FALSE(fs::exists(P("out.bin")));
        else
            EXPECT_EQ(Read("dst.bin"), "old");
    }
}

TEST_F(FileTest, CopyWithLockRemovesADestinationItCreatedWhenItFails)
{
    Write("src.bin", "data");
    Write("dst.bin", "old");
    LockHolder holder(P("dst.bin"));
    ::testing::internal::CaptureStdout();
    // With 0 retries there is a single attempt and no pause, so no PauseCounter is needed.
    EXPECT_THROW(NFile(P("src.bin")).CopyWithLock(NString(P("dst.bin")), 0), JovRuntimeException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "_nfile_write_lock: time out !!!! file already locked by another process\n");
    EXPECT_EQ(Read("dst.bin"), "old"); // existed before: left as it was
}

TEST_F(FileTest, TemporaryFiles)
{
    // The extension is given without its dot, which appears in the resulting name.
    const NPath a = NFile::CreateTempFile(NPath(root.string()), NString("tif"));
    const NPath b = NFile::CreateTempFile(NPath(root.string()), NString("tif"));
    EXPECT_TRUE(IsTempName(a.GetStdString(), ".tif")) << a.GetStdString();
    EXPECT_TRUE(IsTempName(b.GetStdString(), ".tif")) << b.GetStdString();
    EXPECT_NE(a.GetStdString(), b.GetStdString());
    // file_size throws for a missing file, so this also proves that the file was really created.
    EXPECT_EQ(fs::file_size(a.GetStdString()), 0u);
    EXPECT_EQ(a.GetEncoding(), NString::kEncodingUTF8);
    // The mask leaves only the nine read, write and execute bits; of these just the owner's read
    // and write may be set.
    EXPECT_EQ(fs::status(a.GetStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const NPath plain = NFile::CreateTempFile(NPath(root.string()));
    EXPECT_TRUE(IsTempName(plain.GetStdString(), "")) << plain.GetStdString();

    // The six places before the four-character suffix must all be X. The Y among them makes the
    // call return -1 and leave the buffer unchanged.
    char badTemplate[] = "/tmp/jovTmp-XXYXXX.tif";
    EXPECT_EQ(OpenUniqueTempFile(badTemplate, 4), -1);
    EXPECT_STREQ(badTemplate, "/tmp/jovTmp-XXYXXX.tif");
    // Too short to hold six X places, even with no suffix.
    char shortTemplate[] = "XXX";
    EXPECT_EQ(OpenUniqueTempFile(shortTemplate, 0), -1);
    EXPECT_THROW(NFile::CreateTempFile(NPath(P("no/such/folder"))), JovRuntimeException); // fails at once
}

namespace {

struct Seen
{
    std::vector<std::string> names;
    // -1 equals no count, so by default the walk is never stopped.
    int stopAt = -1;
};

// The context must point to a Seen. The 5 is an arbitrary non-zero value that Iterate is expected
// to hand back unchanged.
int Record(NFile* entry, void* context)
{
    auto* seen = static_cast<Seen*>(context);
    seen->names.push_back(entry->GetPath().GetFileName().GetStdString());
    // The entry is counted before the test, so stopAt 1 stops at the first entry and still records
    // it.
    return int(seen->names.size()) == seen->stopAt ? 5 : 0;
}

} // namespace

TEST_F(FileTest, DirectoryWalks)
{
    Write("top/a.txt", "1");
    Write("top/b.txt", "2");
    Write("top/sub/c.txt", "3");
    const NFile top(P("top"));
    struct Case
    {
        // Whether folders are told to the callback as well: this adds "sub" and raises 3 calls to
        // 4.
        bool report;
        bool recurse;
        // With -1 the walk reaches sub/c.txt; with 0 it stays among the entries of top, giving
        // a.txt and b.txt.
        int depth;
        size_t calls;
    } cases[] = {
        {false, true, -1, 3}, {true, true, -1, 4},   {false, true, 0, 2},
        {true, true, 0, 3},   {false, false, -1, 2},
    };
    for (const auto& c : cases) {
        Seen seen;
        NDirectoryIterator walker(Record, c.report);
        EXPECT_EQ(walker.Iterate(top, c.recurse, &seen, c.depth), 0);
        EXPECT_EQ(seen.names.size(), c.calls) << c.report << " " << c.depth;
    }
    Seen stop;
    stop.stopAt = 1;
    EXPECT_EQ(NDirectoryIterator(Record, false).Iterate(top, true, &stop, -1), 5);
    EXPECT_EQ(stop.names.size(), 1u);
    // A stop asked for on a folder ends the walk there: the folder is not entered.
    Write("only/sub/c.txt", "3");
    Seen stopAtFolder;
    stopAtFolder.stopAt = 1;
    EXPECT_EQ(NDirectoryIterator(Record, true).Iterate(NFile(P("only")), true, &stopAtFolder, -1), 5);
    EXPECT_EQ(stopAtFolder.names, std::vector<std::string>{"sub"});
    Seen none;
    std::vector<std::string> heard;
    {
        // A folder that is not there is an answer: -1, and nothing told.
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        EXPECT_EQ(NDirectoryIterator(Record, false).Iterate(NFile(P("missing")), true, &none, -1), -1);
    }
    // The streamed text is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(heard.empty()) << heard.front();
    // An empty path gives 0, unlike the -1 for a named folder that is missing.
    EXPECT_EQ(NDirectoryIterator(Record, false).Iterate(NFile(), true, &none, -1), 0);
    EXPECT_TRUE(none.names.empty());
}

TEST_F(FileTest, DirectoryWalkFollowsLinksWithoutLooping)
{
    Write("top/a.txt", "1");
    Write("elsewhere/target.txt", "2");
    Write("other/inside.txt", "3");
    fs::create_symlink(P("elsewhere/target.txt"), P("top/link.txt"));
    fs::create_symlink(P("other"), P("top/folderlink"));
    fs::create_symlink(P("top"), P("top/loop")); // back to an ancestor
    Seen seen;
    EXPECT_EQ(NDirectoryIterator(Record, false).Iterate(NFile(P("top")), true, &seen, -1), 0);
    // A multiset, so that a file visited twice through the loop would show up. Linked files appear
    // under the name of their target, "target.txt" and not "link.txt".
    std::multiset<std::string> names(seen.names.begin(), seen.names.end());
    EXPECT_EQ(names, (std::multiset<std::string>{"a.txt", "target.txt", "inside.txt"}));

    NPath link(P("top/link.txt"));
    EXPECT_TRUE(NFile(link).IsShortcut());
    // Replaces the path in place by the target; a path that is no link, as below, stays as it is.
    link.ResolveShortcut();
    EXPECT_EQ(link.GetStdString(), P("elsewhere/target.txt"));
    NPath plain(P("top/a.txt"));
    EXPECT_FALSE(NFile(plain).IsShortcut());
    plain.ResolveShortcut();
    EXPECT_EQ(plain.GetStdString(), P("top/a.txt"));
}

TEST_F(FileTest, FileStreamRoundTrip)
{
    NFileStream out;
    ASSERT_EQ(out.Open(NFile(P("s.bin")), NFileStream::kOut), 0);
    EXPECT_EQ(out.Write("0123456789", 10), 10);
    out.Close();

    NFileStream in;
    ASSERT_EQ(in.Open(NFile(P("s.bin")), NFileStream::kIn), 0);
    // Positions count from 0, so the next four bytes are "3456".
    EXPECT_EQ(in.SetPosition(3), 3);
    EXPECT_EQ(in.GetSize(), 10);
    char buffer[16] = {};
    EXPECT_EQ(in.Read(buffer, 4), 4); // the position survived GetSize
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(in.Seek(0, NFileStream::kEnd), 10);
    // Opening again on an open stream closes the old file first.
    ASSERT_EQ(in.Open(NFile(P("s.bin")), NFileStream::kInOut), 0);
    // kInOut neither truncates nor starts at the end: two bytes are replaced at the front and the
    // other eight remain.
    EXPECT_EQ(in.Write("ab", 2), 2);
    in.Close();
    EXPECT_EQ(Read("s.bin"), "ab23456789");

    NFileStream bad;
    // Opening for output does not create missing parent folders; it returns -1, and reading from
    // the unopened stream then gives 0 bytes.
    EXPECT_EQ(bad.Open(NFile(P("no/folder/x.bin")), NFileStream::kOut), -1);
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_EQ(bad.Read(buffer, 4), 0);
}
