#include "platform/riputilities/HotFolderWatcher.h"

#include "platform/rip/standin/StandinLog.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace standin {

HotFolderWatcher::HotFolderWatcher(unsigned long long serial, std::string folder,
                                   std::chrono::milliseconds period, jovUT_FileCallback onFile, void* user)
    : m_serial(serial), m_folder(std::move(folder)), m_period(period), m_onFile(onFile), m_user(user)
{
    m_known = List();
    m_thread = std::thread([this] { Run(); });
}

HotFolderWatcher::~HotFolderWatcher()
{
    Stop();
}

void HotFolderWatcher::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    std::lock_guard<std::mutex> lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void HotFolderWatcher::SetActive(bool active)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_active = active;
}

HotFolderWatcher::Listing HotFolderWatcher::List() const
{
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(m_folder, error);
    // A folder that is missing or cannot be read lists as empty; it is looked at
    // again on the next poll.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || entryError)
            continue;
        Signature signature;
        signature.size = it->file_size(entryError);
        if (entryError)
            continue;
        const fs::file_time_type modified = it->last_write_time(entryError);
        if (entryError)
            continue;
        signature.modified = modified.time_since_epoch().count();
        listing.emplace(it->path().string(), signature);
    }
    return listing;
}

void HotFolderWatcher::Run()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    while (!m_stop) {
        m_wake.wait_for(lock, m_period, [this] { return m_stop; });
        if (m_stop)
            break;
        lock.unlock();
        Poll();
        lock.lock();
    }
}

void HotFolderWatcher::Poll()
{
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_active)
            return; // a paused folder is not looked at; what changed meanwhile comes on resumption
    }
    const Listing now = List();
    // Files that went away are forgotten, so that they count as new when they return.
    for (Listing* listing : {&m_known, &m_settling})
        for (auto it = listing->begin(); it != listing->end();)
            it = now.count(it->first) ? std::next(it) : listing->erase(it);
    for (const auto& [path, signature] : now) {
        const auto known = m_known.find(path);
        if (known != m_known.end() && known->second == signature) {
            m_settling.erase(path);
            continue;
        }
        // A file is reported once it looks the same on two polls in a row, so a job
        // that is still being copied in is not reported half written.
        const auto settling = m_settling.find(path);
        if (settling == m_settling.end() || !(settling->second == signature)) {
            m_settling[path] = signature;
            continue;
        }
        {
            std::lock_guard<std::mutex> stopLock(m_stateMutex);
            if (m_stop)
                return;
        }
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_active)
            return; // not reported, so it is still new on resumption
        const int result = m_onFile ? m_onFile(path.c_str(), nullptr, m_user) : 0;
        m_known[path] = signature;
        m_settling.erase(path);
        LogLine("jovUT_FileCallback")
            .Handle("hotFolder", m_serial)
            .Text("path", path)
            .Int("result", result)
            .Write();
    }
}

} // namespace standin
