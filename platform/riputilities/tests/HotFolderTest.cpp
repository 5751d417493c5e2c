// The stand-in hot folder, loaded by name like the monitor loads it.
#include "platform/rip/jovRipApi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Entry points looked up by name at run time, so the tests have no link-time dependency on the
// library. A null pointer means the library did not load or the symbol was not found.
struct Utilities
{
    void* library = nullptr;
    jovUT_CreateHotFolder_fn create = nullptr;
    jovUT_ActivateHotFolder_fn activate = nullptr;
    jovUT_DisposeHotFolder_fn dispose = nullptr;
};

// Loads the library once per process and keeps it loaded, because nothing calls dlclose. Watcher
// threads run code from that library, so unloading it under a live watch would pull their code
// away. A failed load is remembered as well: later calls return the same null library, which SetUp
// asserts on.
const Utilities& TheLibrary()
{
    static Utilities utilities = [] {
        Utilities u;
        u.library = dlopen(JOVUT_STANDIN_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!u.library) {
            ADD_FAILURE() << dlerror();
            return u;
        }
        u.create = reinterpret_cast<jovUT_CreateHotFolder_fn>(dlsym(u.library, "jovUT_CreateHotFolder"));
        u.activate =
            reinterpret_cast<jovUT_ActivateHotFolder_fn>(dlsym(u.library, "jovUT_ActivateHotFolder"));
        u.dispose = reinterpret_cast<jovUT_DisposeHotFolder_fn>(dlsym(u.library, "jovUT_DisposeHotFolder"));
        // These exports are only checked for presence; no test here calls them through a pointer.
        for (const char* name :
             {"jovUT_DeleteFileFromHotFolder", "jovUT_CreateLog", "jovUT_LogMessage", "jovUT_DeleteLog"})
            EXPECT_NE(dlsym(u.library, name), nullptr) << name;
        return u;
    }();
    return utilities;
}

// The files reported, counted by name, and the threads they came on.
struct Reports
{
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, int> counts;
    bool onCreatingThread = false;
    // Taken when the object is constructed, so a Reports must be built on the same thread that
    // calls create for the comparison in OnFile to mean anything.
    std::thread::id creatingThread = std::this_thread::get_id();

    int Count(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    }
    int Total()
    {
        std::lock_guard<std::mutex> lock(mutex);
        int total = 0;
        for (const auto& entry : counts)
            total += entry.second;
        return total;
    }
    // Waits until `name` has been reported `times` times; false after a generous limit.
    bool WaitFor(const std::string& name, int times)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked under the mutex before the first sleep, so a report that
        // arrived before this call still counts. The lookup may insert a zero entry for the name,
        // which leaves Total unchanged.
        return changed.wait_for(lock, 30s, [&] { return counts[name] >= times; });
    }
};

// Runs on the watcher's thread with a Reports as user data, so that object has to outlive the
// watch. Files are counted by bare name: equal names in different folders would share one count.
int OnFile(const char* path, void*, void* user)
{
    auto* reports = static_cast<Reports*>(user);
    {
        std::lock_guard<std::mutex> lock(reports->mutex);
        ++reports->counts[fs::path(path).filename().string()];
        if (std::this_thread::get_id() == reports->creatingThread)
            reports->onCreatingThread = true;
    }
    reports->changed.notify_all();
    return 0;
}

void Touch(const fs::path& path, const std::string& content)
{
    // The temporary stream is closed at the end of the statement, so the content is written out
    // before Touch returns. An existing file is truncated and rewritten.
    std::ofstream(path, std::ios::binary) << content;
}

// About fifteen polls, while a report needs only two that agree, so a wrong or repeated report has
// time to show up.
constexpr auto kSeveralPolls = 150ms; // the poll period is 10 ms in these tests

class HotFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(TheLibrary().library, nullptr);
        // Has to be set before create, which reads it once when it fixes the watcher's period. The
        // 2000 the tests pass is thereby replaced by 10.
        setenv("JOVUT_STANDIN_POLL_MS", "10", 1);
        // Process id and test name keep parallel runs and the re-executed death test child out of
        // each other's folders.
        m_folder =
            fs::temp_directory_path() / ("jovut-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        unsetenv("JOVUT_STANDIN_POLL_MS");
        fs::remove_all(m_folder);
    }

    const Utilities& u = TheLibrary();
    fs::path m_folder;
};

TEST_F(HotFolder, ReportsNewFilesOnceOnItsOwnThreadAndNotThoseThereAtCreation)
{
    Touch(m_folder / "old.xml", "<Job/>");
    Reports reports;
    // The constructor lists the folder before it returns, so old.xml is already known here and
    // everything touched later is new.
    void* hot = u.create(m_folder.c_str(), 2000, 0, 1, OnFile, &reports);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(u.activate(hot, 1), 0);

    Touch(m_folder / "new.xml", "<Job/>");
    // A directory is not a regular file, so the listing skips it.
    fs::create_directory(m_folder / "subfolder");
    ASSERT_TRUE(reports.WaitFor("new.xml", 1));
    // One report has arrived; the extra polls would reveal a second one for the same unchanged
    // file.
    std::this_thread::sleep_for(kSeveralPolls);
    EXPECT_EQ(reports.Count("new.xml"), 1);
    EXPECT_EQ(reports.Count("old.xml"), 0);
    EXPECT_EQ(reports.Count("subfolder"), 0);
    EXPECT_FALSE(reports.onCreatingThread);

    // A change is news again.
    Touch(m_folder / "new.xml", "<Job pages=\"2\"/>");
    // The rewrite grows the file from 6 to 16 bytes, so its signature differs even if the file
    // system's time stamp is too coarse to tell the two writes apart.
    ASSERT_TRUE(reports.WaitFor("new.xml", 2));
    EXPECT_EQ(reports.Count("old.xml"), 0);
    EXPECT_EQ(u.dispose(hot), 0);
}

TEST_F(HotFolder, NothingIsReportedWhilePausedOrAfterDispose)
{
    Reports reports;
    void* hot = u.create(m_folder.c_str(), 2000, 0, 1, OnFile, &reports);
    ASSERT_NE(hot, nullptr);

    // Created paused.
    Touch(m_folder / "early.xml", "<Job/>");
    std::this_thread::sleep_for(kSeveralPolls);
    EXPECT_EQ(reports.Total(), 0);

    // Activation reports what came meanwhile, once.
    u.activate(hot, 1);
    ASSERT_TRUE(reports.WaitFor("early.xml", 1));

    // Once this returns no callback can start: a poll already under way checks the active flag
    // again, under the same mutex, before each report.
    u.activate(hot, 0);
    Touch(m_folder / "paused.xml", "<Job/>");
    std::this_thread::sleep_for(kSeveralPolls);
    EXPECT_EQ(reports.Count("paused.xml"), 0);

    u.activate(hot, 1);
    ASSERT_TRUE(reports.WaitFor("paused.xml", 1));

    EXPECT_EQ(u.dispose(hot), 0);
    // Dispose has joined the watcher thread, so the total can no longer move and is a fair
    // baseline for the late file.
    const int total = reports.Total();
    Touch(m_folder / "late.xml", "<Job/>");
    std::this_thread::sleep_for(kSeveralPolls);
    EXPECT_EQ(reports.Total(), total);
    EXPECT_EQ(reports.Count("early.xml"), 1);
    EXPECT_EQ(reports.Count("paused.xml"), 1);

    // The handle is gone.
    EXPECT_EQ(u.activate(hot, 1), -1);
    // The registry looks handles up by address without dereferencing them, so a disposed one is
    // simply not found and gives -1.
    EXPECT_EQ(u.dispose(hot), -1);
}

TEST_F(HotFolder, DisposeWaitsForACallbackInProgress)
{
    // Atomic because the watcher thread writes the flags while the test thread polls them.
    struct Slow
    {
        std::atomic<bool> inside{false};
        std::atomic<bool> finished{false};
    } slow;
    const auto onFile = [](const char*, void*, void* user) -> int {
        auto* s = static_cast<Slow*>(user);
        s->inside = true;
        std::this_thread::sleep_for(100ms);
        s->finished = true;
        return 0;
    };
    void* hot = u.create(m_folder.c_str(), 2000, 0, 1, onFile, &slow);
    u.activate(hot, 1);
    Touch(m_folder / "job.xml", "<Job/>");
    // Bounds the wait, so a callback that never comes fails the assertion below instead of hanging
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!slow.inside && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Recorded before dispose, to prove that there really was a callback to wait for.
    const bool entered = slow.inside;
    u.dispose(hot); // before any assertion: the callback holds this test's locals
    ASSERT_TRUE(entered);
    EXPECT_TRUE(slow.finished);
}

// A callback that calls into the library (here: to resume another folder)
// while the monitor pauses the folder it came from.
struct CrossCall
{
    // The mutex guards the two flags of the handshake. The result starts at -99, which activate
    // does not return, so a callback that never got that far cannot pass for success or for an
    // unknown handle.
    const Utilities* u = nullptr;
    void* other = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool go = false;
    int otherResult = -99;
};

int OnFileCallingIn(const char*, void*, void* user)
{
    auto* call = static_cast<CrossCall*>(user);
    {
        std::unique_lock<std::mutex> lock(call->mutex);
        // Only the first report takes part in the handshake; later ones return at once.
        if (call->entered)
            return 0;
        call->entered = true;
        call->changed.notify_all();
        // Waiting releases the mutex, which lets the scenario see the callback inside and set the
        // go flag.
        call->changed.wait(lock, [&] { return call->go; });
    }
    std::this_thread::sleep_for(100ms); // the pause below is waiting for this callback by now
    // Needs the registry's mutex while the main thread is blocked in the pause of the first
    // folder. If the pause held that mutex while waiting, each side would wait for the other.
    call->otherResult = call->u->activate(call->other, 1);
    return 0;
}

// Exit codes of the child that runs the scenario: 0 done, 2 a call failed;
// a deadlock ends it by the alarm.
void PauseWhileTheCallbackCallsIn(const Utilities& u, const fs::path& folder)
{
    // The default action of SIGALRM kills the child, so a deadlock shows up as a signal and not as
    // exit code 0.
    alarm(20);
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    Reports reports;
    CrossCall call;
    call.u = &u;
    void* b = u.create((folder / "b").c_str(), 2000, 0, 1, OnFile, &reports);
    void* a = u.create((folder / "a").c_str(), 2000, 0, 1, OnFileCallingIn, &call);
    // Set before the first folder is activated; watches start paused, so the callback cannot see a
    // null handle here.
    call.other = b;
    if (!a || !b || u.activate(a, 1) != 0)
        std::_Exit(2);
    Touch(folder / "a" / "job.xml", "<Job/>");
    {
        std::unique_lock<std::mutex> lock(call.mutex);
        // Makes sure the callback is already running, so that the pause below overlaps with it.
        call.changed.wait(lock, [&] { return call.entered; });
        call.go = true;
    }
    call.changed.notify_all();
    // Pausing waits for the callback in progress, which must be able to finish.
    const int paused = u.activate(a, 0);
    // The result can be read without a lock, because the pause returned only after the callback
    // had let go of the watcher's callback mutex.
    const bool ok = paused == 0 && call.otherResult == 0 && u.dispose(a) == 0 && u.dispose(b) == 0;
    // The child cleans up itself, since _Exit skips TearDown and all destructors.
    fs::remove_all(folder);
    std::_Exit(ok ? 0 : 2);
}

TEST_F(HotFolder, PausingWhileItsCallbackCallsInDoesNotDeadlock)
{
    // The child re-executes the test binary instead of continuing from a bare fork, which would be
    // unreliable once earlier tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PauseWhileTheCallbackCallsIn(u, m_folder), ::testing::ExitedWithCode(0), "");
}

TEST_F(HotFolder, CallLogRecordsTheHotFolderCalls)
{
    const fs::path log = fs::temp_directory_path() / ("jovut-log-" + std::to_string(::getpid()) + ".log");
    fs::remove(log);
    setenv("JOVRE_STANDIN_LOG", log.c_str(), 1);
    Reports reports;
    void* hot = u.create(m_folder.c_str(), 2000, 0, 1, OnFile, &reports);
    u.activate(hot, 1);
    Touch(m_folder / "a.xml", "<Job/>");
    ASSERT_TRUE(reports.WaitFor("a.xml", 1));
    // The callback's log line is written after the callback returns, possibly later than WaitFor
    // does. Joining the watcher here puts it in the log ahead of dispose's own line, which fixes
    // the order read back below.
    u.dispose(hot);
    unsetenv("JOVRE_STANDIN_LOG");

    std::ifstream in(log);
    std::string create, activate, file, dispose;
    std::getline(in, create);
    std::getline(in, activate);
    std::getline(in, file);
    std::getline(in, dispose);
    fs::remove(log);
    // Handles are logged as serials counted over the process: any test before this one
    // has taken some, so only a live (non-zero) serial is expected.
    const std::string expected = "jovUT_CreateHotFolder folder=\"" + m_folder.string() +
                                 "\" period=2000 arg3=0 arg4=1 callback=set user=set result=";
    // A prefix match; the period is logged as requested (2000), not as the 10 ms actually used.
    ASSERT_EQ(create.rfind(expected, 0), 0u) << create;
    const std::string serial = create.substr(expected.size());
    EXPECT_FALSE(serial.empty() || serial == "0" ||
                 serial.find_first_not_of("0123456789") != std::string::npos)
        << create;
    EXPECT_EQ(activate.rfind("jovUT_ActivateHotFolder hotFolder=", 0), 0u);
    EXPECT_NE(activate.find(" active=1"), std::string::npos);
    EXPECT_EQ(file.rfind("jovUT_FileCallback hotFolder=", 0), 0u);
    EXPECT_NE(file.find("path=\"" + (m_folder / "a.xml").string() + "\" result=0"), std::string::npos)
        << file;
    EXPECT_EQ(dispose.rfind("jovUT_DisposeHotFolder hotFolder=", 0), 0u);
}

} // namespace
