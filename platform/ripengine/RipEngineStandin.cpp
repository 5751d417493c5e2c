// The exported functions of the stand-in RIP engine. Jobs live in a registry
// under a mutex, so a stale or foreign handle is refused instead of followed, and
// an abort from another thread only ever reaches a job that is still open.
#include "platform/rip/jovRipApi.h"
#include "platform/rip/standin/StandinLog.h"
#include "platform/rip/standin/StandinText.h"
#include "platform/ripengine/JobScript.h"
#include "platform/ripengine/StandinJob.h"

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

using standin::LogLine;
using standin::ReadEnginePath;
using standin::ReceivedPath;
using standin::StandinJob;

namespace {

// State shared by the exported functions and guarded by its mutex. The map owns the jobs, and each
// key is the address of its own StandinJob, which is also the handle given to the caller. Serials
// start at 1 so that 0 can stand for no job in the log.
struct EngineState
{
    std::mutex mutex;
    std::map<const void*, std::unique_ptr<StandinJob>> jobs;
    unsigned long long nextSerial = 1;
    int cacheMegabytes = 0;
    int activeThreads = 0;
    bool initialised = false;
};

EngineState& State()
{
    // Built on first use, and C++ makes that initialisation thread-safe, so an exported function
    // may be called before other globals of the library are set up.
    static EngineState state;
    return state;
}

// The serial of an open job, 0 for null or unknown handles.
unsigned long long SerialOf(const void* handle)
{
    // The number is copied out under the mutex, so unlike with Find no job pointer is left in use
    // after the lock is released.
    EngineState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.jobs.find(handle);
    return found == state.jobs.end() ? 0 : found->second->Serial();
}

// A job stays registered while a call on it runs: only jovRE_CloseJob removes it,
// and the monitor never closes a job while calling into it.
StandinJob* Find(const void* handle)
{
    EngineState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The handle is only compared with the keys, never dereferenced, so an arbitrary value is
    // simply not found.
    const auto found = state.jobs.find(handle);
    return found == state.jobs.end() ? nullptr : found->second.get();
}

// Logs a path as two pairs: key "job" with a marked path /a.xml gives job="/a.xml" jobMark=1. The
// mark is logged separately because ReadEnginePath has already removed it from the text.
LogLine& LogPath(LogLine& line, const char* key, const ReceivedPath& path)
{
    return line.Text(key, path.text).Int(std::string(key) + "Mark", path.hadMark ? 1 : 0);
}

} // namespace

// The pointer types in the header and the definitions must agree.
#define STANDIN_CHECK(name) static_assert(std::is_same_v<decltype(&name), name##_fn>, #name)

extern "C" {

JOVRIP_API int jovRE_InitLibraryWithCache(const char* reserved1, const char* reserved2, int reserved3,
                                          int cacheMegabytes)
{
    EngineState& state = State();
    {
        // The inner scope releases the registry before the log file is written, so slow disk
        // access does not hold up other calls.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.cacheMegabytes = cacheMegabytes;
        state.initialised = true;
    }
    LogLine("jovRE_InitLibraryWithCache")
        .Pointer("reserved1", reserved1)
        .Pointer("reserved2", reserved2)
        .Int("reserved3", reserved3)
        .Int("cacheMegabytes", cacheMegabytes)
        .Write();
    return 0;
}

JOVRIP_API int jovRE_SetActiveThreads(int threadCount)
{
    EngineState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.activeThreads = threadCount;
    }
    LogLine("jovRE_SetActiveThreads").Int("threads", threadCount).Write();
    return 0;
}

// Opens a job and returns its address as the handle, or null on failure. The script is read and
// checked first; only a job that may open is registered. The settings path is logged but not
// opened.
JOVRIP_API void* jovRE_CreateJob(const char* jobPath, const char* settingsPath, int reserved3, int reserved4,
                                 jovRE_ErrorCallback onError, void* reserved6, void* reserved7, void* user)
{
    const ReceivedPath job = ReadEnginePath(jobPath);
    const ReceivedPath settings = ReadEnginePath(settingsPath);
    // Started before the job is read, so that one line carries both the arguments and the outcome,
    // whether that is a serial or an error.
    LogLine line("jovRE_CreateJob");
    LogPath(line, "job", job);
    LogPath(line, "settings", settings);
    line.Int("arg3", reserved3)
        .Int("arg4", reserved4)
        .Pointer("errorCallback", reinterpret_cast<const void*>(onError))
        .Pointer("arg6", reserved6)
        .Pointer("arg7", reserved7)
        .Pointer("user", user);

    int code = 0;
    std::string text;
    try {
        // Done before the registry is locked, so reading and parsing a file does not block calls
        // on other jobs.
        standin::JobScript script = standin::ReadJobScript(job.text);
        // Tests whether a code was scripted, not its value, so "0:text" also refuses the job.
        if (script.openErrorCode) {
            code = *script.openErrorCode;
            text = script.openErrorText;
        } else {
            EngineState& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            const unsigned long long serial = state.nextSerial++;
            auto opened = std::make_unique<StandinJob>(serial, job.text, std::move(script), onError, user);
            // Taken before the move, which empties opened. The object itself stays where it is, so
            // the address remains valid as key and handle until the job is closed.
            void* handle = opened.get();
            state.jobs.emplace(handle, std::move(opened));
            // The log's mutex is taken here while the registry's is held. Logging code must
            // therefore never call back into the registry, or two threads could deadlock.
            line.Handle("result", serial).Write();
            return handle;
        }
    } catch (const standin::JobOpenError& e) {
        code = e.Code();
        // The text is copied because e ends with this handler, while the callback below still
        // needs it.
        text = e.what();
    } catch (const std::exception& e) {
        code = standin::kCodeNotAJob;
        text = e.what();
    }
    // Written before the callback, so the line is in the log even if the callback does not return
    // normally. The text passed to onError lives only until this function returns; a callback that
    // keeps it must copy it.
    line.Handle("result", 0).Int("errorCode", code).Text("errorText", text).Write();
    if (onError)
        onError(code, text.c_str(), user);
    return nullptr;
}

JOVRIP_API int jovRE_SetProgressCB(void* job, jovRE_ProgressCallback onProgress, void* user)
{
    // An unknown handle is logged as null and answered with -1, and nothing is stored. The same
    // holds for jovRE_SetPageProgressCB.
    StandinJob* found = Find(job);
    LogLine("jovRE_SetProgressCB")
        .Handle("job", found ? found->Serial() : 0)
        .Pointer("callback", reinterpret_cast<const void*>(onProgress))
        .Pointer("user", user)
        .Write();
    if (!found)
        return -1;
    found->SetProgressCallback(onProgress, user);
    return 0;
}

JOVRIP_API int jovRE_SetPageProgressCB(void* job, jovRE_PageCallback onPage, void* user)
{
    StandinJob* found = Find(job);
    LogLine("jovRE_SetPageProgressCB")
        .Handle("job", found ? found->Serial() : 0)
        .Pointer("callback", reinterpret_cast<const void*>(onPage))
        .Pointer("user", user)
        .Write();
    if (!found)
        return -1;
    found->SetPageCallback(onPage, user);
    return 0;
}

JOVRIP_API int jovRE_ExportToDisk(void* job, const char* outputPath, int arg3, int arg4)
{
    const ReceivedPath output = ReadEnginePath(outputPath);
    StandinJob* found = Find(job);
    // Runs the whole export on the caller's thread without the registry's mutex, which lets
    // jovRE_Abort get through from another thread. The log line follows the export, so lines of
    // calls made during it come first.
    const int result = found ? found->Export(output.text) : -1;
    LogLine line("jovRE_ExportToDisk");
    line.Handle("job", found ? found->Serial() : 0);
    LogPath(line, "output", output);
    line.Int("arg3", arg3).Int("arg4", arg4).Int("result", result).Write();
    return result;
}

// Takes the address of the caller's handle and sets it to null, also when the handle was unknown.
// A second close through the same variable therefore finds no job and returns -1.
JOVRIP_API int jovRE_CloseJob(void** job)
{
    if (!job) {
        LogLine("jovRE_CloseJob").Text("job", nullptr).Int("result", -1).Write();
        return -1;
    }
    // Takes ownership out of the map, so the job is destroyed when this function returns, after
    // the registry is unlocked and the serial has been logged.
    std::unique_ptr<StandinJob> closed;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto found = state.jobs.find(*job);
        if (found != state.jobs.end()) {
            closed = std::move(found->second);
            state.jobs.erase(found);
        }
    }
    *job = nullptr;
    LogLine("jovRE_CloseJob")
        .Handle("job", closed ? closed->Serial() : 0)
        .Int("result", closed ? 0 : -1)
        .Write();
    return closed ? 0 : -1;
}

JOVRIP_API int jovRE_Abort(void* job)
{
    unsigned long long serial = 0;
    {
        // Under the registry's mutex: the job cannot be closed meanwhile.
        EngineState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto found = state.jobs.find(job);
        if (found != state.jobs.end()) {
            // Takes the job's own mutex inside the registry's. Code that holds a job's mutex must
            // not ask for the registry's, or the two could deadlock.
            found->second->Abort();
            serial = found->second->Serial();
        }
    }
    // Serials start at 1, so a non-zero serial also means that the job was found.
    LogLine("jovRE_Abort").Handle("job", serial).Int("result", serial ? 0 : -1).Write();
    return serial ? 0 : -1;
}

JOVRIP_API int jovRE_GetJobOutputFileName(void* job, char* name512, char* folder512, char* extension32)
{
    StandinJob* found = Find(job);
    int result = -1;
    // No sizes are passed on: the buffers must hold JOVRE_OUTPUT_NAME_SIZE,
    // JOVRE_OUTPUT_FOLDER_SIZE and JOVRE_OUTPUT_EXTENSION_SIZE bytes. If one pointer is null, none
    // of them is written.
    if (found && name512 && folder512 && extension32)
        result = found->OutputFileName(name512, folder512, extension32);
    LogLine("jovRE_GetJobOutputFileName")
        .Handle("job", found ? found->Serial() : 0)
        .Pointer("name", name512)
        .Pointer("folder", folder512)
        .Pointer("extension", extension32)
        .Int("result", result)
        .Write();
    return result;
}

// Works from a path and needs no open job. A scripted openError is ignored here, so a job that
// refuses to open can still report its format.
JOVRIP_API int jovRE_GetJobFormat(const char* jobPath)
{
    const ReceivedPath job = ReadEnginePath(jobPath);
    int result = -1;
    try {
        const standin::JobKind kind = standin::KindOfJobFile(job.text);
        const standin::JobScript script = standin::ReadJobScript(job.text);
        if (script.format)
            result = *script.format;
        else
            result = kind == standin::JobKind::Package ? 1 : kind == standin::JobKind::Xml ? 0 : 2;
    } catch (const std::exception&) {
        result = -1;
    }
    LogLine line("jovRE_GetJobFormat");
    LogPath(line, "job", job);
    line.Int("result", result).Write();
    return result;
}

JOVRIP_API int jovRE_PreviewToDiskEx(void* job, int width, int height, const char* imagePath, int arg5,
                                     int arg6)
{
    const ReceivedPath image = ReadEnginePath(imagePath);
    StandinJob* found = Find(job);
    // -1 stands for an unknown handle but also for arguments that Preview rejects; the job value
    // in the log tells the two apart.
    const int result = found ? found->Preview(width, height, image.text) : -1;
    LogLine line("jovRE_PreviewToDiskEx");
    line.Handle("job", found ? found->Serial() : 0).Int("width", width).Int("height", height);
    LogPath(line, "image", image);
    line.Int("arg5", arg5).Int("arg6", arg6).Int("result", result).Write();
    return result;
}

JOVRIP_API int jovRE_DoneLibrary(void)
{
    EngineState& state = State();
    std::size_t open = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.initialised = false;
        // Jobs still open are counted, not closed, so the log shows a caller that forgot
        // jovRE_CloseJob. Their handles stay valid.
        open = state.jobs.size();
    }
    LogLine("jovRE_DoneLibrary").Int("openJobs", static_cast<long long>(open)).Write();
    return 0;
}

JOVRIP_API const char* jovRE_VersionLibrary(void)
{
    LogLine("jovRE_VersionLibrary").Write();
    // A string literal with static lifetime: the caller may keep the pointer and must not free it.
    return "1.0.0 (Linux stand-in)";
}

JOVRIP_API int jovRE_InitLibrary(void)
{
    LogLine("jovRE_InitLibrary").Write();
    return 0;
}

// Reports failure for every image and leaves info unwritten; the path serves only for the log.
JOVRIP_API int jovRE_GetImageInfo(const char* imagePath, void* info)
{
    LogLine("jovRE_GetImageInfo").Text("image", ReadEnginePath(imagePath).text).Pointer("info", info).Write();
    return -1;
}

JOVRIP_API int jovRE_GetIsSupportedWriteEncoder(const char* extension)
{
    // Logged as received, without ReadEnginePath, so a null extension shows as null and not as
    // empty quotes.
    LogLine("jovRE_GetIsSupportedWriteEncoder").Text("extension", extension).Write();
    return 0;
}

JOVRIP_API int jovRE_GetJobInfo(void* job, void* info)
{
    // SerialOf suffices because the job itself is not used: info stays unwritten and the answer is
    // -1 even for an open job.
    LogLine("jovRE_GetJobInfo").Handle("job", SerialOf(job)).Pointer("info", info).Write();
    return -1;
}

} // extern "C"

// A mismatch stops the build here instead of surfacing in a program that calls through the pointer
// type. A newly exported function needs its own line.
STANDIN_CHECK(jovRE_InitLibraryWithCache);
STANDIN_CHECK(jovRE_SetActiveThreads);
STANDIN_CHECK(jovRE_CreateJob);
STANDIN_CHECK(jovRE_SetProgressCB);
STANDIN_CHECK(jovRE_SetPageProgressCB);
STANDIN_CHECK(jovRE_ExportToDisk);
STANDIN_CHECK(jovRE_CloseJob);
STANDIN_CHECK(jovRE_Abort);
STANDIN_CHECK(jovRE_GetJobOutputFileName);
STANDIN_CHECK(jovRE_GetJobFormat);
STANDIN_CHECK(jovRE_PreviewToDiskEx);
STANDIN_CHECK(jovRE_DoneLibrary);
STANDIN_CHECK(jovRE_VersionLibrary);
STANDIN_CHECK(jovRE_InitLibrary);
STANDIN_CHECK(jovRE_GetImageInfo);
STANDIN_CHECK(jovRE_GetIsSupportedWriteEncoder);
STANDIN_CHECK(jovRE_GetJobInfo);
