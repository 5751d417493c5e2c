#include "platform/base/AtomicFile.h"

#include "platform/base/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string_view>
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

// The named temporary files of the saves under way, for RemovePendingTemporaries. A
// fixed table of plain slots, so that a signal handler can walk it: a save claims a slot
// (kFilling), fills it and publishes it (kLive); the handler takes a live one (kRemoving)
// before it reads it and marks it kRemoved when the file is gone, and only the save that
// owns a slot frees it, so that a slot is never refilled while the handler reads it. A
// save that finds the table full goes unlisted: the next save of its target still
// removes what it leaves.
enum PendingState : int { kFree, kFilling, kLive, kRemoving, kRemoved };

struct PendingSlot
{
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};

static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kPendingSlots = 64;
constinit PendingSlot g_pending[kPendingSlots];

int AddPending(int folder, const std::string& name)
{
    if (name.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = kFree;
        if (!g_pending[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
            continue;
        g_pending[i].folder = folder;
        std::memcpy(g_pending[i].name, name.c_str(), name.size() + 1);
        g_pending[i].state.store(kLive, std::memory_order_release);
        return i;
    }
    return -1;
}

void DropPending(int slot)
{
    if (slot < 0)
        return;
    for (;;) {
        int expected = kLive;
        if (g_pending[slot].state.compare_exchange_strong(expected, kFree, std::memory_order_release) ||
            (expected == kRemoved &&
             g_pending[slot].state.compare_exchange_strong(expected, kFree, std::memory_order_release)))
            return;
        // A handler on another thread is removing the file: its slot, and the folder
        // it names, stay as they are until it is done.
        std::this_thread::yield();
    }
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
        } catch (...) {  // no thread to take the close: it is made here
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
        } catch (...) {    // no memory to note the close in: it is made here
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

// An open-file-description lock on one byte far past any content, taken by a save on its
// temporary file for as long as the save lives: a later save that can take it knows the
// file is left over. Far past the content, so that a writer's own locks on the file (a
// database's) never meet it.
constexpr off_t kLiveByte = off_t(1) << 62;

bool LockLive(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLiveByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A temporary file's name: "." base "." and six characters of kAlphabet.
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kSuffixLength = 6;

bool IsTemporaryOf(std::string_view name, std::string_view base)
{
    const size_t length = base.size() + 2 + kSuffixLength;
    if (name.size() != length || name[0] != '.' || name.substr(1, base.size()) != base ||
        name[base.size() + 1] != '.')
        return false;
    for (const char c : name.substr(base.size() + 2))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Removes the temporary files of base in the folder that a save killed before its end
// left behind: plain files of this user that no live save holds. What cannot be read or
// opened is left alone.
void RemoveStaleTemporaries(int folder, const std::string& base)
{
    if (base.empty())
        return;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat named;
        // Nothing but a plain file is opened (a device or a pipe is never touched).
        if (!IsTemporaryOf(entry->d_name, base) ||
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd =
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        // Held until the name is gone: a save that creates this name in the meantime
        // cannot lock it, and takes another.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            LockLive(fd, F_RDLCK) && ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named))
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The temporary file of one save. Unnamed (O_TMPFILE) where the file system allows it
// and the save needs no name for the writer; else, or once linked just before the
// rename, it is named Name() in the target's folder, locked and listed for the signal
// handler. Until Commit it is removed when the save fails, whatever the step.
class Temporary
{
public:
    Temporary(const std::string& path, bool named) : m_path(path)
    {
        const size_t slash = path.find_last_of('/');
        m_prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        m_base = slash == std::string::npos ? path : path.substr(slash + 1);
        // The temporary file's steps name the folder through this one descriptor: a
        // working folder changed during the save, or the folder's path changed, changes
        // nothing for them.
        m_folder = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) {
            const int error = errno;
            Throw(error, "cannot create a temporary file for", path);
        }
        try {
            RemoveStaleTemporaries(m_folder, m_base);
            if (named || !OpenUnnamed())
                OpenNamed();
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
                const int error = errno;
                Throw(error, "cannot set the permissions of", Name());
            }
        } catch (...) {
            Discard();
            throw;
        }
    }
    ~Temporary() { Discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int Fd() const { return m_fd; }
    // Its name, as the messages say it (and as a writer opens it, while it has one).
    std::string Name() const { return m_prefix + m_leaf; }

    // Puts the file's bytes on the disk (a full disk may first show here).
    void Sync() const
    {
        if (::fsync(m_fd) != 0) {
            const int error = errno;
            Throw(error, "cannot complete", Name());
        }
    }
    // The same through a new descriptor of its name, for a file a writer filled by name.
    void SyncByName() const
    {
        const int fd = ::openat(m_folder, m_leaf.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            Throw(error, "cannot complete", Name());
        }
        const bool synced = ::fsync(fd) == 0;
        const int syncError = errno;
        const bool closed = ::close(fd) == 0;
        if (!synced || !closed) {
            const int error = synced ? errno : syncError;
            Throw(error, "cannot complete", Name());
        }
    }

    // Gives the file its name (when it has none yet) and renames it over the target; the
    // folder is synced after.
    void Commit()
    {
        if (!m_linked)
            Link();
        {
            const OldFile old(m_path);
            if (::renameat(m_folder, m_leaf.c_str(), m_folder, m_base.c_str()) != 0) {
                const int error = errno;
                Throw(error, "cannot replace", m_path);
            }
        }
        m_linked = false;
        DropPending(m_slot);
        m_slot = -1;
        // The lock goes with the last descriptor, once the name is the target's; the
        // bytes were synced before (a close cannot fail the save any more).
        ::close(m_fd);
        m_fd = -1;
        // The rename is durable only once the folder is on the disk. The new content is
        // in place by now; a folder that cannot be synced (some file systems refuse) is
        // not a failed save.
        const int dir = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    static std::string NewLeaf(const std::string& base)
    {
        thread_local std::mt19937_64 random{std::random_device{}()};
        std::string suffix(kSuffixLength, 'x');
        for (char& c : suffix)
            c = kAlphabet[random() % (sizeof kAlphabet - 1)];
        return "." + base + "." + suffix;
    }

    void Discard()
    {
        if (m_linked)
            ::unlinkat(m_folder, m_leaf.c_str(), 0);
        DropPending(m_slot);
        if (m_fd >= 0)
            ::close(m_fd);
        ::close(m_folder);
    }

    static std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

    // An unnamed file in the folder, which can be linked into it later through
    // /proc/self/fd; false where the file system (or a missing /proc) does not allow
    // that.
    bool OpenUnnamed()
    {
        // 0666: the umask gives a new file its usual permissions.
        const int fd = ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        struct stat opened;
        struct stat linked;
        if (::fstat(fd, &opened) != 0 || ::stat(ProcName(fd).c_str(), &linked) != 0 ||
            !SameFile(opened, linked)) {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_leaf = NewLeaf(m_base);
        // Taken now, so that it holds from the moment the file has a name.
        LockLive(m_fd, F_WRLCK);
        return true;
    }

    void OpenNamed()
    {
        int error = EEXIST;
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_leaf = NewLeaf(m_base);
            // 0666: the umask gives a new file its usual permissions.
            const int fd = ::openat(m_folder, m_leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                error = errno;
                if (error == EEXIST)
                    continue;
                break;
            }
            const int slot = AddPending(m_folder, m_leaf);
            // A save that finds the name while it is unlocked takes it for a left-over and
            // removes it: the file is ours only while the name still names it once locked.
            // A file system without locks is no reason to fail (a save there removes no
            // left-over either).
            struct stat opened;
            struct stat named;
            const bool locked = LockLive(fd, F_WRLCK) || (errno != EAGAIN && errno != EACCES);
            if (locked && ::fstat(fd, &opened) == 0 &&
                ::fstatat(m_folder, m_leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(opened, named)) {
                m_fd = fd;
                m_slot = slot;
                m_linked = true;
                return;
            }
            DropPending(slot);
            ::close(fd);
            error = EEXIST;
        }
        Throw(error, "cannot create a temporary file for", m_path);
    }

    void Link()
    {
        const std::string proc = ProcName(m_fd);
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            if (::linkat(AT_FDCWD, proc.c_str(), m_folder, m_leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_linked = true;
                m_slot = AddPending(m_folder, m_leaf);
                return;
            }
            error = errno;
            if (error == EEXIST)
                m_leaf = NewLeaf(m_base);
        }
        Throw(error, "cannot replace", m_path);
    }

    std::string m_path;
    std::string m_prefix; // the path's folder as written, with its slash
    std::string m_base;
    int m_folder = -1;
    int m_fd = -1;
    std::string m_leaf;    // the name in the folder, when it has one
    bool m_linked = false; // m_leaf names the file in the folder
    int m_slot = -1;
};
} // namespace

void AtomicFile::Write(const std::string& path, const void* data, size_t size)
{
    Temporary temp(path, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(temp.Fd(), bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            Throw(error, "cannot write", temp.Name());
        }
        done += size_t(n);
    }
    temp.Sync();
    temp.Commit();
}

void AtomicFile::WriteTo(const std::string& path,
                         const std::function<void(int fd, const std::string& name)>& writer)
{
    Temporary temp(path, false);
    writer(temp.Fd(), temp.Name());
    temp.Sync();
    temp.Commit();
}

void AtomicFile::WriteWith(const std::string& path, const std::function<void(const std::string&)>& writer)
{
    Staged save(path);
    writer(save.TemporaryPath());
    save.Commit();
}

struct AtomicFile::Staged::Save
{
    explicit Save(const std::string& path) : temp(path, true) {}
    Temporary temp;
};

AtomicFile::Staged::Staged(const std::string& path)
    : m_path(path), m_save(std::make_unique<Save>(path)), m_temp(m_save->temp.Name())
{
}

AtomicFile::Staged::~Staged() = default;

void AtomicFile::Staged::Commit()
{
    if (!m_save)
        throw std::logic_error("the save of \"" + m_path + "\" is already over");
    // A failed step leaves no temporary file: the save goes with this scope.
    const std::unique_ptr<Save> save = std::move(m_save);
    save->temp.SyncByName();
    save->temp.Commit();
}

void AtomicFile::RemovePendingTemporaries() noexcept
{
    const int savedErrno = errno;
    for (PendingSlot& slot : g_pending) {
        int expected = kLive;
        if (!slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire))
            continue;
        ::unlinkat(slot.folder, slot.name, 0);
        slot.state.store(kRemoved, std::memory_order_release);
    }
    errno = savedErrno;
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
