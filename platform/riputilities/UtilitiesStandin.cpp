// The exported functions of the stand-in utilities library: the hot folder, and
// the log functions the monitor looks up but never calls.
#include "platform/rip/jovRipApi.h"
#include "platform/rip/standin/StandinLog.h"
#include "platform/riputilities/HotFolderWatcher.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

using standin::HotFolderWatcher;
using standin::LogLine;

namespace {

struct UtilitiesState
{
    std::mutex mutex;
    // Shared, so that a call can use a watcher after letting go of the registry's
    // mutex: a callback in progress may itself call into the library.
    std::map<const void*, std::shared_ptr<HotFolderWatcher>> hotFolders;
    unsigned long long nextSerial = 1;
};

UtilitiesState& State()
{
    static UtilitiesState state;
    return state;
}

// JOVUT_STANDIN_POLL_MS, when it holds a positive number, replaces the period the
// caller asked for, so that tests need not wait seconds.
std::chrono::milliseconds PollPeriod(int requestedMs)
{
    if (const char* text = std::getenv("JOVUT_STANDIN_POLL_MS")) {
        int value = 0;
        const char* end = text + std::strlen(text);
        const auto [last, error] = std::from_chars(text, end, value);
        if (error == std::errc() && last == end && value > 0)
            return std::chrono::milliseconds(value);
    }
    return std::chrono::milliseconds(requestedMs > 0 ? requestedMs : 2000);
}

std::shared_ptr<HotFolderWatcher> FindHotFolder(const void* handle)
{
    UtilitiesState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.hotFolders.find(handle);
    return found == state.hotFolders.end() ? nullptr : found->second;
}

} // namespace

#define STANDIN_CHECK(name) static_assert(std::is_same_v<decltype(&name), name##_fn>, #name)

extern "C" {

JOVRIP_API void* jovUT_CreateHotFolder(const char* folderPath, int periodMs, int arg3, int arg4,
                                       jovUT_FileCallback onFile, void* user)
{
    LogLine line("jovUT_CreateHotFolder");
    line.Text("folder", folderPath)
        .Int("period", periodMs)
        .Int("arg3", arg3)
        .Int("arg4", arg4)
        .Pointer("callback", reinterpret_cast<const void*>(onFile))
        .Pointer("user", user);
    if (!folderPath || !onFile) {
        line.Handle("result", 0).Write();
        return nullptr;
    }
    UtilitiesState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const unsigned long long serial = state.nextSerial++;
    auto watcher = std::make_shared<HotFolderWatcher>(serial, folderPath, PollPeriod(periodMs), onFile, user);
    void* handle = watcher.get();
    state.hotFolders.emplace(handle, std::move(watcher));
    line.Handle("result", serial).Write();
    return handle;
}

JOVRIP_API int jovUT_ActivateHotFolder(void* hotFolder, unsigned char active)
{
    unsigned long long serial = 0;
    // Pausing waits for a callback in progress; the registry's mutex is not held
    // meanwhile, so that the callback can call into the library.
    if (const std::shared_ptr<HotFolderWatcher> found = FindHotFolder(hotFolder)) {
        found->SetActive(active != 0);
        serial = found->Serial();
    }
    LogLine("jovUT_ActivateHotFolder").Handle("hotFolder", serial).Int("active", active).Write();
    return serial ? 0 : -1;
}

JOVRIP_API int jovUT_DisposeHotFolder(void* hotFolder)
{
    std::shared_ptr<HotFolderWatcher> disposed;
    {
        UtilitiesState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto found = state.hotFolders.find(hotFolder);
        if (found != state.hotFolders.end()) {
            disposed = std::move(found->second);
            state.hotFolders.erase(found);
        }
    }
    const unsigned long long serial = disposed ? disposed->Serial() : 0;
    // Joins the watcher thread, outside the registry's lock; a call still holding
    // the watcher finds it stopped.
    if (disposed)
        disposed->Stop();
    disposed.reset();
    LogLine("jovUT_DisposeHotFolder").Handle("hotFolder", serial).Write();
    return serial ? 0 : -1;
}

JOVRIP_API int jovUT_DeleteFileFromHotFolder(void* hotFolder, const char* filePath)
{
    LogLine("jovUT_DeleteFileFromHotFolder").Pointer("hotFolder", hotFolder).Text("file", filePath).Write();
    return -1;
}

JOVRIP_API void* jovUT_CreateLog(const char* logPath)
{
    LogLine("jovUT_CreateLog").Text("path", logPath).Write();
    return nullptr;
}

JOVRIP_API int jovUT_LogMessage(void* log, const char* message)
{
    LogLine("jovUT_LogMessage").Pointer("log", log).Text("message", message).Write();
    return -1;
}

JOVRIP_API int jovUT_DeleteLog(void* log)
{
    LogLine("jovUT_DeleteLog").Pointer("log", log).Write();
    return -1;
}

} // extern "C"

STANDIN_CHECK(jovUT_CreateHotFolder);
STANDIN_CHECK(jovUT_ActivateHotFolder);
STANDIN_CHECK(jovUT_DisposeHotFolder);
STANDIN_CHECK(jovUT_DeleteFileFromHotFolder);
STANDIN_CHECK(jovUT_CreateLog);
STANDIN_CHECK(jovUT_LogMessage);
STANDIN_CHECK(jovUT_DeleteLog);
