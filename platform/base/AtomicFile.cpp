#include "platform/base/AtomicFile.h"

#include "platform/base/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvrk::base {

namespace {

[[noreturn]] void Throw(int error, const std::string& what, const std::string& path)
{
    throw std::system_error(error, std::generic_category(), what + " \"" + path + "\"");
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file beside path, created empty; returns its descriptor and name.
int MakeTemp(const std::string& path, std::string& tempName)
{
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string suffix(6, 'x');
        for (char& c : suffix)
            c = kAlphabet[random() % (sizeof kAlphabet - 1)];
        tempName = dir + "." + base + "." + suffix;
        // 0666: the umask gives a new file its usual permissions.
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) {
                error = errno;
                ::close(fd);
                ::unlink(tempName.c_str());
                Throw(error, "cannot set the permissions of", tempName);
            }
            return fd;
        }
        error = errno;
    }
    Throw(error, "cannot create a temporary file for", path);
}

// Puts the temporary file's bytes on the disk and closes it (a full disk may first
// show here); on failure the file is removed and the error thrown.
void SyncAndClose(int fd, const std::string& temp)
{
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (synced && closed)
        return;
    const int error = synced ? errno : syncError;
    ::unlink(temp.c_str());
    Throw(error, "cannot complete", temp);
}

// Closes of large replaced files run on threads of their own. The threads are joined
// before this copy of the code goes away (process exit, or the unloading of the module
// that links it), so none can be left running code that is no longer mapped.
class PendingCloses
{
public:
    void Add(int fd)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Reap();
        try {
            // Room first: a thread already started cannot be dropped when the list
            // fails to grow (a joinable thread destroyed ends the process).
            m_closes.reserve(m_closes.size() + 1);
            auto done = std::make_shared<std::atomic<bool>>(false);
            m_closes.push_back({std::thread([fd, done] {
                                    ::close(fd);
                                    done->store(true);
                                }),
                                done});
        } catch (...) {
            ::close(fd); // no thread to be had
        }
    }
    ~PendingCloses()
    {
        for (Close& c : m_closes)
            c.thread.join();
    }

private:
    struct Close
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void Reap()
    {
        for (auto it = m_closes.begin(); it != m_closes.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = m_closes.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex m_mutex;
    std::vector<Close> m_closes;
};

PendingCloses& Closes()
{
    static PendingCloses closes;
    return closes;
}

// A large file being replaced is held open, so that the rename does not wait while
// the system frees it: its last close does that, on a thread of its own. Only plain
// files are opened (never following a link, never waiting on a pipe).
class OldFile
{
public:
    explicit OldFile(const std::string& path)
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kLarge)
            m_fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    ~OldFile()
    {
        if (m_fd < 0)
            return;
        try {
            Closes().Add(m_fd);
        } catch (...) {
            ::close(m_fd); // no memory to note the close in
        }
    }
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;

private:
    // Below this, freeing the file costs less than starting a thread.
    static constexpr off_t kLarge = off_t(16) << 20;
    int m_fd = -1;
};

void PutInPlace(const std::string& temp, const std::string& path)
{
    const OldFile old(path);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Throw(error, "cannot replace", path);
    }
    // The rename is durable only once the folder is on the disk. The new content is
    // in place by now; a folder that cannot be synced (some file systems refuse) is
    // not a failed save.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

void AtomicFile::Write(const std::string& path, const void* data, size_t size)
{
    std::string temp;
    const int fd = MakeTemp(path, temp);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            Throw(error, "cannot write", temp);
        }
        done += size_t(n);
    }
    SyncAndClose(fd, temp);
    PutInPlace(temp, path);
}

void AtomicFile::WriteWith(const std::string& path, const std::function<void(const std::string&)>& writer)
{
    Staged save(path);
    writer(save.TemporaryPath());
    save.Commit();
}

AtomicFile::Staged::Staged(const std::string& path) : m_path(path)
{
    ::close(MakeTemp(path, m_temp));
}

AtomicFile::Staged::~Staged()
{
    if (m_open)
        ::unlink(m_temp.c_str());
}

void AtomicFile::Staged::Commit()
{
    if (!m_open)
        throw std::logic_error("the save of \"" + m_path + "\" is already over");
    // Each step below removes the temporary file when it fails.
    m_open = false;
    const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::unlink(m_temp.c_str());
        Throw(error, "cannot complete", m_temp);
    }
    SyncAndClose(fd, m_temp);
    PutInPlace(m_temp, m_path);
}

std::vector<uint8_t> AtomicFile::ReadAll(const std::string& path)
{
    std::vector<uint8_t> out;
    const WholeFileStatus status = ReadWholeFile(path, UINT64_MAX, out);
    if (status != WholeFileStatus::kRead)
        Throw(errno, WholeFileStatusText(status), path);
    return out;
}

} // namespace tvrk::base
