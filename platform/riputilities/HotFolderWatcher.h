// A watched folder of the stand-in utilities library: a thread of its own polls
// the folder and reports every regular file that appears or changes, once it has
// stopped changing (same size and time on two polls in a row), while the watch is
// active.
#pragma once

#include "platform/rip/jovRipApi.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace standin {

class HotFolderWatcher
{
public:
    // Remembers the files present now (they are never reported unless they change)
    // and starts the thread. The watch starts paused.
    HotFolderWatcher(unsigned long long serial, std::string folder, std::chrono::milliseconds period,
                     jovUT_FileCallback onFile, void* user);
    // Stop: no callback runs after the destructor returns.
    ~HotFolderWatcher();

    HotFolderWatcher(const HotFolderWatcher&) = delete;
    HotFolderWatcher& operator=(const HotFolderWatcher&) = delete;

    unsigned long long Serial() const { return m_serial; }
    // Stops and joins the thread: no callback runs after it returns. Safe to call
    // again, also from another thread.
    void Stop();
    // Pausing waits for a callback in progress, so none runs after it returns.
    void SetActive(bool active);

private:
    struct Signature
    {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const Signature&) const = default;
    };
    using Listing = std::map<std::string, Signature>;

    Listing List() const;
    void Run();
    void Poll();

    const unsigned long long m_serial;
    const std::string m_folder;
    const std::chrono::milliseconds m_period;
    const jovUT_FileCallback m_onFile;
    void* const m_user;

    // The files as last reported (or present at creation); watcher thread only.
    Listing m_known;
    // New or changed files as seen on the previous poll, not yet reported.
    Listing m_settling;

    std::mutex m_stateMutex; // guards m_stop
    std::condition_variable m_wake;
    bool m_stop = false;
    // Held while a callback runs and while the active flag changes.
    std::mutex m_callbackMutex;
    bool m_active = false;

    std::mutex m_joinMutex; // one joiner at a time
    std::thread m_thread;
};

} // namespace standin
