// One job open in the stand-in engine: its script, its callbacks and its abort
// flag. All of a job's state lives here, so jobs on different threads never share
// anything but the engine's registry.
#pragma once

#include "platform/rip/jovRipApi.h"
#include "platform/ripengine/JobScript.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace standin {

class StandinJob
{
public:
    StandinJob(unsigned long long serial, std::string jobPath, JobScript script, jovRE_ErrorCallback onError,
               void* user);

    unsigned long long Serial() const { return m_serial; }
    const JobScript& Script() const { return m_script; }

    void SetProgressCallback(jovRE_ProgressCallback callback, void* user);
    void SetPageCallback(jovRE_PageCallback callback, void* user);

    // Runs the pages and writes the output; 0 or an error code, which has then been
    // reported through the error callback.
    int Export(const std::string& outputPath);
    // Asks a running (or the next) export to stop, which it does once the scripted
    // abort delay has passed; any thread.
    void Abort();
    // Fills the three buffers; 0 or the scripted failure.
    int OutputFileName(char* name, char* folder, char* extension) const;
    int Preview(int width, int height, const std::string& imagePath) const;

private:
    int Fail(int code, const std::string& text);
    using Clock = std::chrono::steady_clock;
    // Waits the step delay; false when an abort is due.
    bool WaitStep();
    // Whether an abort was asked for and its delay has passed; under m_mutex.
    bool AbortDue() const;

    const unsigned long long m_serial;
    const std::string m_jobPath;
    const JobScript m_script;
    const jovRE_ErrorCallback m_onError;
    void* const m_errorUser;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_abortSignal;
    std::optional<Clock::time_point> m_abortAt; // when an asked abort takes effect
    jovRE_ProgressCallback m_onProgress = nullptr;
    void* m_progressUser = nullptr;
    jovRE_PageCallback m_onPage = nullptr;
    void* m_pageUser = nullptr;
};

} // namespace standin
