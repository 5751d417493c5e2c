// The tvrk program stopped in the middle of a large save: by a signal it can answer
// (SIGTERM, SIGINT), and killed outright (SIGKILL). Whatever the file system, the target
// is never touched, and once the target is saved again nothing else is left in its
// folder.
#include "tests/support/RefuseUnnamedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tvrk::host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Large enough that its save is still under way long after it has begun.
constexpr const char* kLarge = "300000x300000";

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class InterruptedSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tvrk-interrupted-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        for (const char* sub : {"bo", "home", "config", "data", "cache", "tmp"})
            fs::create_directory(m_dir / sub);
    }
    void TearDown() override
    {
        for (const pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path Folder() const { return m_dir / "bo"; }

    // Starts `tvrk new bo/x.psb` of that size with the test's own folders and no display;
    // refuse: on file systems without unnamed files.
    pid_t Start(const std::string& size, bool refuse)
    {
        std::vector<std::string> args = {TVRK_PROGRAM, "new",    (Folder() / "x.psb").string(),
                                         "--mode",     "rgb",    "--depth",
                                         "8",          "--size", size};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (key != "HOME" && key != "TMPDIR" && key != "DISPLAY" && key != "ASAN_OPTIONS" &&
                key.rfind("XDG_", 0) != 0)
                env.push_back(entry);
        }
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                      "detect_leaks=0");
        env.push_back("HOME=" + (m_dir / "home").string());
        env.push_back("XDG_CONFIG_HOME=" + (m_dir / "config").string());
        env.push_back("XDG_DATA_HOME=" + (m_dir / "data").string());
        env.push_back("XDG_CACHE_HOME=" + (m_dir / "cache").string());
        env.push_back("TMPDIR=" + (m_dir / "tmp").string());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int out = ::open((m_dir / "output").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            // What the test runner ignores or blocks (a background job's SIGINT) is the
            // program's own again.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                ::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (refuse && !test::RefuseUnnamedFiles())
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
        if (pid > 0)
            m_children.push_back(pid);
        return pid;
    }

    // The child's wait status once it ends, or -1 when it is still running after
    // the time given (it is then killed).
    int Wait(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const auto end = Clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done != pid)
            ::kill(pid, SIGKILL);
        m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
        if (done != pid)
            ::waitpid(pid, nullptr, 0);
        return done == pid ? status : -1;
    }

    // A small save of the target, to its end: whether it succeeded.
    bool SaveAgain(bool refuse)
    {
        const int status = Wait(Start("64x64", refuse));
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Waits until the child's save has begun: a file it holds open in the folder has
    // grown past a MiB. Whether it did (false when the child ended first, or a limit
    // passed).
    bool WaitForTheSave(pid_t pid)
    {
        const std::string folder = fs::canonical(Folder()).string() + "/";
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
                return false;
            }
            std::error_code error;
            for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
                std::error_code ignored;
                const std::string target = fs::read_symlink(fd.path(), ignored).string();
                struct stat st;
                if (target.rfind(folder, 0) == 0 && ::stat(fd.path().c_str(), &st) == 0 &&
                    S_ISREG(st.st_mode) && st.st_size >= (off_t(1) << 20))
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path m_dir;
    std::vector<pid_t> m_children;
};

TEST_F(InterruptedSave, NothingIsLeftOnceTheTargetIsSavedAgain)
{
    for (const bool refuse : {false, true}) {
        const bool named = refuse || !test::HasUnnamedFiles(Folder().string());
        for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") + " temporary, " + strsignal(signal));
            const pid_t pid = Start(kLarge, refuse);
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(WaitForTheSave(pid)) << "the save never began";
            // Where the file system allows it, the file being saved has no name yet.
            std::vector<std::string> during = Entries(Folder());
            EXPECT_EQ(during.size(), named ? 1u : 0u);
            if (signal == SIGKILL) {
                // A save of the same target meanwhile keeps the one under way.
                ASSERT_TRUE(SaveAgain(refuse));
                during.push_back("x.psb");
                std::sort(during.begin(), during.end());
                EXPECT_EQ(Entries(Folder()), during);
                fs::remove(Folder() / "x.psb");
            }
            ASSERT_EQ(::kill(pid, signal), 0);
            const int status = Wait(pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
            // A signal the program answers takes the temporary file with it; a killed
            // save leaves a named one behind, for the next save of the target.
            const size_t left = signal == SIGKILL && named ? 1 : 0;
            EXPECT_EQ(Entries(Folder()).size(), left);
            ASSERT_TRUE(SaveAgain(refuse));
            EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"x.psb"});
            fs::remove(Folder() / "x.psb");
        }
    }
}

} // namespace
} // namespace tvrk::host
