/*
 * Plays a scripted job: Export steps through the pages, reports progress, waits between steps and
 * finally writes a small output file. Abort, called from another thread, sets a due time under
 * m_mutex and wakes the waiting step. Callbacks are set before Export, which copies them once at
 * its start.
 */
#include "platform/ripengine/StandinJob.h"

#include "platform/ripengine/StandinOutput.h"

#include <Poco/String.h>

#include <algorithm>
#include <chrono>

namespace standin {

StandinJob::StandinJob(unsigned long long serial, std::string jobPath, JobScript script,
                       jovRE_ErrorCallback onError, void* user)
    : m_serial(serial), m_jobPath(std::move(jobPath)), m_script(std::move(script)), m_onError(onError),
      m_errorUser(user)
{
}

void StandinJob::SetProgressCallback(jovRE_ProgressCallback callback, void* user)
{
    // Callback and user pointer change together under the lock, so Export never pairs one with the
    // other's old value.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onProgress = callback;
    m_progressUser = user;
}

void StandinJob::SetPageCallback(jovRE_PageCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onPage = callback;
    m_pageUser = user;
}

void StandinJob::Abort()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The first abort fixes the due time; repeated calls do not push it back.
        if (!m_abortAt)
            m_abortAt = Clock::now() + std::chrono::milliseconds(m_script.abortDelayMs);
    }
    m_abortSignal.notify_all();
}

// The caller must hold m_mutex, since Abort writes m_abortAt from another thread.
bool StandinJob::AbortDue() const
{
    return m_abortAt && Clock::now() >= *m_abortAt;
}

// Returns true after the step's delay, false once an abort is due. With a 50 ms step and an abort
// asked for at 10 ms with a 20 ms delay, the wait is cut to end at 30 ms. The loop recomputes the
// deadline after each wake-up, spurious ones included.
bool StandinJob::WaitStep()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Clock::time_point stepEnd = Clock::now() + std::chrono::milliseconds(m_script.stepDelayMs);
    for (;;) {
        if (AbortDue())
            return false;
        if (Clock::now() >= stepEnd)
            return true;
        m_abortSignal.wait_until(lock, m_abortAt ? std::min(stepEnd, *m_abortAt) : stepEnd);
    }
}

// Returns the code it reports, so that callers can report and leave in one statement.
int StandinJob::Fail(int code, const std::string& text)
{
    if (m_onError)
        m_onError(code, text.c_str(), m_errorUser);
    return code;
}

int StandinJob::Export(const std::string& outputPath)
{
    jovRE_ProgressCallback onProgress;
    void* progressUser;
    jovRE_PageCallback onPage;
    void* pageUser;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        onProgress = m_onProgress;
        progressUser = m_progressUser;
        onPage = m_onPage;
        pageUser = m_pageUser;
    }
    for (int page = 0; page < m_script.pages; ++page) {
        if (onPage)
            onPage(page, m_script.pages, pageUser);
        // Runs to stepsPerPage inclusive: 4 steps report 0, 25, 50, 75 and 100 percent, with a
        // wait after each but the last.
        for (int step = 0; step <= m_script.stepsPerPage; ++step) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (AbortDue())
                    break;
            }
            if (onProgress)
                onProgress(100.0 * step / m_script.stepsPerPage, progressUser);
            if (step < m_script.stepsPerPage && !WaitStep())
                break;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The breaks above leave only the step loop; this check ends the export.
        if (AbortDue())
            return Fail(kCodeAborted, "aborted");
    }
    // A scripted failure comes after the pages have run and before a file is written.
    if (m_script.exportResult != 0)
        return Fail(m_script.exportResult,
                    m_script.exportError.empty() ? "export failed" : m_script.exportError);
    if (outputPath.empty())
        return Fail(kCodeWriteFailed, "No output file name");
    const bool tiff = Poco::endsWith(Poco::toLower(outputPath), std::string(".tif")) ||
                      Poco::endsWith(Poco::toLower(outputPath), std::string(".tiff"));
    const bool written =
        tiff ? WriteTiffOutput(outputPath)
             : WriteTextOutput(outputPath, "jovRipEngine stand-in output\njob: " + m_jobPath +
                                               "\npages: " + std::to_string(m_script.pages) + "\n");
    if (!written)
        return Fail(kCodeWriteFailed, "Cannot write output file " + outputPath);
    return 0;
}

int StandinJob::OutputFileName(char* name, char* folder, char* extension) const
{
    // On a scripted failure the caller's buffers stay untouched.
    if (m_script.outputNameResult != 0)
        return m_script.outputNameResult;
    FillTextBuffer(m_script.outputName, m_script.outputEncoding, name, JOVRE_OUTPUT_NAME_SIZE);
    FillTextBuffer(m_script.outputFolder, m_script.outputEncoding, folder, JOVRE_OUTPUT_FOLDER_SIZE);
    FillTextBuffer(m_script.outputExtension, m_script.outputEncoding, extension, JOVRE_OUTPUT_EXTENSION_SIZE);
    return 0;
}

// Unlike Export, failures are only returned and do not reach the error callback. A scripted "no"
// wins over bad arguments.
int StandinJob::Preview(int width, int height, const std::string& imagePath) const
{
    if (!m_script.preview)
        return kCodeNoPreview;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || imagePath.empty())
        return -1;
    return WriteJpegPreview(imagePath, width, height) ? 0 : kCodeWriteFailed;
}

} // namespace standin
