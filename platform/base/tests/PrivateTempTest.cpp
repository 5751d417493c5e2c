/*
 * Checks that PrivateTemp keeps its files in a folder that only the current user can reach, and
 * that links, foreign folders and odd names do not lead it to create, open or delete anything
 * elsewhere. The choice of that folder is tested in forked children, which send their answers back
 * through pipes. The other tests run in the test process itself, share the folder chosen there,
 * and each work in a unique folder that the fixture makes and removes. Scratch folders play the
 * outside world: known bytes are put there and read back afterwards to show that they were not
 * touched.
 */
#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tvrk::base {
namespace {

namespace fs = std::filesystem;

// A folder in the shared temporary folder for a test's own objects, removed at the end.
class Scratch
{
public:
    Scratch()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        // If it fails, the path stays empty, which a test can check.
        char pattern[] = "/tmp/tvrk-pt-test-XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
    }
    ~Scratch()
    {
        // Taking an error code keeps the destructor from throwing on a file system error.
        // remove_all deletes links themselves, not what they point to.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A missing file reads as an empty string, so comparing with known bytes also shows that the file
// is still there.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

struct StatOf
{
    // lstat describes a link itself and not its target, which lets the tests tell a planted link
    // from a folder. When it fails, st stays zeroed and Mode() gives 0.
    explicit StatOf(const std::string& path) { exists = ::lstat(path.c_str(), &st) == 0; }
    bool exists;
    struct stat st
    {
    };
    // The mask also keeps the set-user-ID, set-group-ID and sticky bits, so comparing with 0700
    // proves that these are clear too.
    mode_t Mode() const { return st.st_mode & 07777; }
};

// Returns at the end of the stream, which for a pipe comes once every write end is closed. The
// parent must therefore close its own copies before calling this.
std::string ReadAllFrom(int fd)
{
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    return text;
}

struct ChildAnswer
{
    std::string folders; // each call's answer on a line, or "error: ..."
    std::string errors;  // what the child wrote on stderr
};

// Folder() chooses once per process: each case runs in a child of its own whose
// TMPDIR is base. between runs after the first call, before the second.
ChildAnswer FoldersInChild(const std::string& base, const std::function<void()>& between)
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {"error: no pipe", ""};
    // The child gets a copy of this process, so the parent must not have called Folder() earlier:
    // the child would inherit the choice already made.
    const pid_t child = ::fork();
    // The child sends its stderr into the pipe, reports by text and leaves through _exit, so it
    // neither runs the exit handlers nor goes on with the parent's remaining tests.
    if (child == 0) {
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::setenv("TMPDIR", base.c_str(), 1);
        std::string text;
        try {
            text = PrivateTemp::Folder() + '\n';
            // Runs in the child. Changes to the file system are seen by the parent, but changes to
            // captured variables are not.
            between();
            text += PrivateTemp::Folder() + '\n';
        } catch (const std::exception& e) {
            text += std::string("error: ") + e.what() + '\n';
        }
        (void)!::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes are read before waiting, since a child blocked on a full pipe would never exit.
    // The answers are read to their end first, so until then the errors have to fit in their
    // pipe's buffer.
    ChildAnswer answer{ReadAllFrom(out[0]), ReadAllFrom(err[0])};
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exception is reported as text with exit status 0, so anything else means that the child
    // died on the way.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return answer;
}

TEST(PrivateTemp, ChoosesAFolderOnlyThisUserControls)
{
    const std::string uid = std::to_string(::geteuid());
    struct Case
    {
        const char* what;
        // Plants something at the folder's name; outside is a folder with a file "keep".
        std::function<void(const std::string& own, const std::string& outside)> plant;
        bool ownUsed;       // the answers are "<base>/tvrk-<euid>", else fresh fallbacks
        mode_t plantedMode; // the mode the planted object keeps (0: not checked)
        bool swapBetween;   // the folder is swapped for a link between the two calls
    };
    const Case cases[] = {
        {"fresh base", [](const std::string&, const std::string&) {}, true, 0, false},
        {"link to a folder",
         [](const std::string& own, const std::string& outside) {
             // The target belongs to this user, so a check that followed the link would see a
             // folder of the right owner.
             ASSERT_EQ(::symlink(outside.c_str(), own.c_str()), 0);
         },
         false, 0, false},
        {"folder of another user",
         [](const std::string& own, const std::string&) {
             ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
             // Giving a folder to another user needs root rights on Linux, so this case passes
             // only when the tests run with them.
             ASSERT_EQ(::chown(own.c_str(), 54321, 54321), 0);
         },
         false, 0700, false},
        {"folder others may write",
         [](const std::string& own, const std::string&) {
             ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
             // The mode is set by chmod because the umask would take bits away from the mode given
             // to mkdir.
             ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
         },
         false, 0777, false},
        {"own folder others may read",
         [](const std::string& own, const std::string&) {
             ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
             // Unlike the folder others may write, which is refused and left at 0777, this one is
             // used and tightened to 0700, as checked below.
             ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
         },
         true, 0, false},
        {"swapped for a link after the choice", [](const std::string&, const std::string&) {}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch base, outside;
        ASSERT_FALSE(base.Path().empty());
        ASSERT_FALSE(outside.Path().empty());
        WriteFile(outside.Path() + "/keep", "outside bytes");
        // An unusual mode, so that a chmod which went through the planted link would show up at
        // the end.
        ASSERT_EQ(::chmod(outside.Path().c_str(), 0751), 0);
        const std::string own = base.Path() + "/tvrk-" + uid;
        c.plant(own, outside.Path());
        // Taken before the child runs, to compare with what is at the name afterwards.
        const StatOf planted(own);

        // The swap happens after the first answer, so it shows whether the second call checks the
        // folder again or just repeats the stored path.
        const ChildAnswer answer = FoldersInChild(base.Path(), [&] {
            if (c.swapBetween) {
                ::rename(own.c_str(), (own + ".moved").c_str());
                (void)!::symlink(outside.Path().c_str(), own.c_str());
            }
        });
        std::istringstream lines(answer.folders);
        std::string first, second;
        std::getline(lines, first);
        std::getline(lines, second);
        // rfind from position 0 looks at the start of the string alone, so a path containing the
        // word elsewhere does not count.
        ASSERT_EQ(first.rfind("error", 0), std::string::npos) << first;
        ASSERT_EQ(second.rfind("error", 0), std::string::npos) << second;

        // A fallback is "<base>/tvrk-<euid>-" and six characters of mkdtemp.
        const std::string fallbackStem = base.Path() + "/tvrk-" + uid + "-";
        const auto isFallback = [&](const std::string& path) {
            // The six last characters are random, so their number is checked, and that no slash
            // makes them a deeper path.
            return path.size() == fallbackStem.size() + 6 && path.rfind(fallbackStem, 0) == 0 &&
                   path.find('/', fallbackStem.size()) == std::string::npos;
        };
        if (c.ownUsed) {
            EXPECT_EQ(first, own);
            // After a swap the folder chosen first has the .moved name, and the own name is the
            // link.
            const StatOf chosen(own + (c.swapBetween ? ".moved" : ""));
            EXPECT_TRUE(S_ISDIR(chosen.st.st_mode));
            EXPECT_EQ(chosen.Mode(), 0700u);
            EXPECT_EQ(chosen.st.st_uid, ::geteuid());
        } else {
            EXPECT_TRUE(isFallback(first)) << first;
            EXPECT_EQ(second, first); // kept for the rest of the process
            EXPECT_EQ(StatOf(first).Mode(), 0700u);
            // What was planted is untouched.
            EXPECT_EQ(StatOf(own).st.st_mode & S_IFMT, planted.st.st_mode & S_IFMT);
            EXPECT_EQ(StatOf(own).st.st_uid, planted.st.st_uid);
            if (c.plantedMode) {
                EXPECT_EQ(StatOf(own).Mode(), c.plantedMode);
            }
        }
        if (c.swapBetween) {
            // The link now at the own name is noticed, and the second call turns to a new
            // fallback.
            EXPECT_TRUE(isFallback(second)) << second;
        } else if (c.ownUsed) {
            EXPECT_EQ(second, own);
        }
        // One line on stderr says why the folder was not used; none when it was.
        const bool refused = !c.ownUsed || c.swapBetween;
        EXPECT_EQ(answer.errors.find("is not used because") != std::string::npos, refused) << answer.errors;
        EXPECT_EQ(ReadFile(outside.Path() + "/keep"), "outside bytes");
        EXPECT_EQ(StatOf(outside.Path()).Mode(), 0751u);
    }
}

// A folder of its own inside the private folder for each test, removed at the end.
class PrivateTempFiles : public ::testing::Test
{
protected:
    // The folder chosen on the first call serves all the fixture tests in this process, so each
    // works in a unique folder below it.
    void SetUp() override { m_dir = PrivateTemp::MakeUniqueFolder("pt-test-"); }
    void TearDown() override { PrivateTemp::RemoveTree(m_dir); }
    std::string m_dir;
};

TEST_F(PrivateTempFiles, MakesFoldersAndFilesOnlyThisUserCanReach)
{
    EXPECT_EQ(m_dir.rfind(PrivateTemp::Folder() + "/pt-test-", 0), 0u) << m_dir;
    EXPECT_EQ(StatOf(m_dir).Mode(), 0700u);

    const std::string sub = PrivateTemp::MakeFolder(m_dir, "package");
    EXPECT_EQ(sub, m_dir + "/package");
    EXPECT_EQ(StatOf(sub).Mode(), 0700u);
    try {
        PrivateTemp::MakeFolder(m_dir, "package");
        ADD_FAILURE() << "an existing folder was made again";
    } catch (const std::system_error& e) {
        // file_exists is the portable condition for EEXIST, so the comparison does not depend on
        // the error's category.
        EXPECT_EQ(e.code(), std::errc::file_exists);
    }

    const int fd = PrivateTemp::CreateFile(m_dir, "preview.tif");
    ASSERT_GE(fd, 0);
    // Without this flag a program started by this process would inherit the open file.
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(::write(fd, "ab", 2), 2);
    ::close(fd);
    EXPECT_EQ(StatOf(m_dir + "/preview.tif").Mode(), 0600u);
}

TEST_F(PrivateTempFiles, CreateFileNeverOpensWhatIsAlreadyThere)
{
    Scratch outside;
    WriteFile(outside.Path() + "/target", "target bytes");
    WriteFile(m_dir + "/existing", "existing bytes");
    ASSERT_EQ(::symlink((outside.Path() + "/target").c_str(), (m_dir + "/link").c_str()), 0);
    // Opening with O_CREAT but without O_EXCL would follow this link and create its missing
    // target. The last check of the test looks for that file.
    ASSERT_EQ(::symlink((outside.Path() + "/not-yet").c_str(), (m_dir + "/dangling").c_str()), 0);

    for (const char* name : {"existing", "link", "dangling"}) {
        SCOPED_TRACE(name);
        try {
            ::close(PrivateTemp::CreateFile(m_dir, name));
            ADD_FAILURE() << "created over an existing entry";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::file_exists);
        }
    }
    EXPECT_EQ(ReadFile(m_dir + "/existing"), "existing bytes");
    EXPECT_EQ(ReadFile(outside.Path() + "/target"), "target bytes");
    EXPECT_TRUE(S_ISLNK(StatOf(m_dir + "/link").st.st_mode));
    EXPECT_FALSE(StatOf(outside.Path() + "/not-yet").exists);
}

TEST_F(PrivateTempFiles, NumberedFilesTakeTheNextFreeName)
{
    int first = -1, second = -1;
    // The first file gets the name without a number, and counting starts at 2. The descriptor
    // comes back through the last argument and is the caller's to close.
    EXPECT_EQ(PrivateTemp::CreateNumberedFile(m_dir, "repeat", ".tif", first), m_dir + "/repeat.tif");
    EXPECT_EQ(PrivateTemp::CreateNumberedFile(m_dir, "repeat", ".tif", second), m_dir + "/repeat-2.tif");
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    // Both files are still open here, so equal descriptors would mean that one was lost.
    EXPECT_NE(first, second);
    ::close(first);
    ::close(second);
    // A link at the first free name is passed over, not followed.
    ASSERT_EQ(::symlink("/nowhere", (m_dir + "/repeat-3.tif").c_str()), 0);
    int third = -1;
    EXPECT_EQ(PrivateTemp::CreateNumberedFile(m_dir, "repeat", ".tif", third), m_dir + "/repeat-4.tif");
    ::close(third);
}

TEST_F(PrivateTempFiles, RefusesNamesThatAreNotPlain)
{
    // The length given for a\0b keeps the zero byte, where a plain C string would end after the a.
    // 256 characters are one more than a Linux file name may have.
    const std::string names[] = {
        "", ".", "..", "a/b", "/", "../x", std::string("a\0b", 3), std::string(256, 'n')};
    int fd = -1;
    const std::function<void(const std::string&)> calls[] = {
        [&](const std::string& n) { PrivateTemp::CreateFile(m_dir, n); },
        [&](const std::string& n) { PrivateTemp::MakeFolder(m_dir, n); },
        [&](const std::string& n) { PrivateTemp::CreateNumberedFile(m_dir, n, ".txt", fd); },
        [&](const std::string& n) { PrivateTemp::MakeUniqueFolder(n); },
    };
    for (const std::string& name : names) {
        for (size_t call = 0; call < std::size(calls); ++call) {
            SCOPED_TRACE("name \"" + name + "\", call " + std::to_string(call));
            try {
                calls[call](name);
                ADD_FAILURE() << "accepted";
            } catch (const std::system_error& e) {
                EXPECT_EQ(e.code(), std::errc::invalid_argument);
            }
        }
    }
    // The refused calls must not leave a half-made file or folder behind.
    EXPECT_TRUE(fs::is_empty(m_dir));
    // The longest plain name is taken.
    ::close(PrivateTemp::CreateFile(m_dir, std::string(255, 'n')));
    EXPECT_TRUE(StatOf(m_dir + "/" + std::string(255, 'n')).exists);
}

TEST_F(PrivateTempFiles, RemoveTreeNeverFollowsALink)
{
    Scratch outside;
    fs::create_directories(outside.Path() + "/inner");
    WriteFile(outside.Path() + "/inner/keep", "outside bytes");
    fs::create_directories(m_dir + "/job/data/deep");
    WriteFile(m_dir + "/job/data/deep/file", "x");
    // One link to a folder and one to a file, at different depths, so that the removal meets both
    // kinds on its way down.
    ASSERT_EQ(::symlink(outside.Path().c_str(), (m_dir + "/job/data/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink((outside.Path() + "/inner/keep").c_str(), (m_dir + "/job/to-file").c_str()), 0);

    // A link on the way to the path is not walked through.
    EXPECT_THROW(PrivateTemp::RemoveTree(m_dir + "/job/data/to-folder/inner"), std::system_error);
    EXPECT_TRUE(fs::exists(outside.Path() + "/inner/keep"));

    // The links go as entries of the tree, while what they point to stays.
    PrivateTemp::RemoveTree(m_dir + "/job");
    EXPECT_FALSE(StatOf(m_dir + "/job").exists);
    EXPECT_EQ(ReadFile(outside.Path() + "/inner/keep"), "outside bytes");
    // Missing is not an error.
    PrivateTemp::RemoveTree(m_dir + "/job");
    // Here the parent folders are missing as well, not just the last name.
    PrivateTemp::RemoveTree(m_dir + "/no/such/path");
}

TEST_F(PrivateTempFiles, RemoveTreeRefusesPathsOutsideThePrivateFolder)
{
    Scratch outside;
    WriteFile(outside.Path() + "/keep", "outside bytes");
    const std::string root = PrivateTemp::Folder();
    // Besides plain outside paths, these try the private folder itself, ways out of it through ..,
    // and a sibling whose name merely begins with the same text, which a bare prefix comparison
    // would accept.
    const std::string paths[] = {
        outside.Path(),
        outside.Path() + "/keep",
        root,
        root + "/",
        root + "/..",
        root + "/../" + fs::path(outside.Path()).filename().string(),
        root + "x/" + fs::path(m_dir).filename().string(),
        "relative/path",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        try {
            PrivateTemp::RemoveTree(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::system_error& e) {
            // A path outside is an error even if nothing exists there, unlike a missing path
            // inside the private folder, which is accepted.
            EXPECT_EQ(e.code(), std::errc::operation_not_permitted);
        }
    }
    EXPECT_EQ(ReadFile(outside.Path() + "/keep"), "outside bytes");
    EXPECT_TRUE(fs::is_directory(root));
    // The sibling path ends in this folder's name, so it must survive as well.
    EXPECT_TRUE(fs::is_directory(m_dir));
}

} // namespace
} // namespace tvrk::base
