/*
 * Wraps one path and carries out file-system work on it through Poco and POSIX calls, under two
 * failure policies. Queries and simple setters run through Quietly, which turns an empty path or a
 * thrown exception into a fallback value, while copying, moving, renaming, removing and creating
 * folder chains let the failure out through RethrowAsJov. CopyWithLock works on raw descriptors
 * and coordinates with other processes through FileLock. CreateTempFile builds a template that
 * OpenUniqueTempFile fills in. The lock pause and the temp-name state are shared by the whole
 * process.
 */
#include "libs/utilities/NFile.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "platform/base/AtomicFile.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kUTF8 = NString::kEncodingUTF8;

// Turns whatever the file library threw into the Jov class that matches it.
[[noreturn]] void RethrowAsJov()
{
    // The bare throw needs an exception in flight, so this may be called only from inside a catch
    // block; elsewhere it would end the program. The handlers run from derived to base class: with
    // Poco::FileException first, the specific Jov classes would never be reached.
    try {
        throw;
    } catch (const Poco::FileAccessDeniedException& e) {
        throw JovFileAccessDeniedException(e.message(), 0);
    } catch (const Poco::FileNotFoundException& e) {
        throw JovFileNotFoundException(e.message(), 0);
    } catch (const Poco::OpenFileException& e) {
        throw JovOpenFileException(e.message(), 0);
    } catch (const Poco::FileReadOnlyException& e) {
        throw JovFileReadOnlyException(e.message(), 0);
    } catch (const Poco::FileExistsException& e) {
        throw JovFileExistsException(e.message(), 0);
    } catch (const Poco::FileException& e) {
        // Takes the remaining Poco file errors, such as PathNotFoundException, that have no
        // handler of their own above.
        throw JovFileException(e.message(), 0);
    } catch (const Poco::PathSyntaxException& e) {
        throw JovPathSyntaxException(e.message(), 0);
    } catch (const NException&) {
        // Already a project exception, so it goes on unchanged and keeps its own class.
        throw;
    } catch (const std::exception& e) {
        throw JovRuntimeException(e.what(), 0);
    } catch (...) {
        throw JovRuntimeException("Unkwnown exception", 0);
    }
}

// Result is deduced from the fallback, and the query's answer is converted to it, so the
// fallback's type matters as much as its value. The Poco::File is a temporary: queries take it by
// const reference, changing operations by value.
template <typename Query, typename Result>
Result Quietly(const std::string& path, Result fallback, Query&& query)
{
    if (path.empty())
        return fallback;
    try {
        return query(Poco::File(path));
    } catch (...) { // a query whose failure is its answer (no such file, no access)
        return fallback;
    }
}

void SleepFor(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Atomic because SetFileLockPause may swap the function while another thread is waiting in
// LockWithRetries, which loads it afresh for each pause.
std::atomic<FileLockPause> g_lockPause{&SleepFor};

// Takes a lock, polling once a second while another process holds it.
bool LockWithRetries(int fd, int operation, int32_t retries, const char* what)
{
    // With retries = 2 there are three attempts and two pauses; zero or a negative number still
    // gives one attempt. Callers include the no-wait bit 4 in the operation, since otherwise
    // FileLock itself would block and the count would limit nothing.
    int remaining = retries;
    while (FileLock(fd, operation) != 0) {
        if (remaining <= 0) {
            std::printf("%s", what);
            if (errno == EACCES || errno == EAGAIN)
                std::printf("file already locked by another process\n");
            else
                std::printf("file lock error %d\n", errno);
            std::fflush(stdout);
            return false;
        }
        --remaining;
        g_lockPause.load()(1000);
    }
    return true;
}

uint64_t g_tempNameState = 0; // shared by the deliverable; uniqueness rests on O_EXCL

} // namespace

NFile::NFile() = default;
// The base part is default-constructed; the path is all that is taken over from the other object.
NFile::NFile(const NFile& other) : NBaseObject(), m_path(other.m_path) {}
NFile::NFile(const NString& path) : m_path(path) {}
NFile::NFile(const std::string& bytes) : m_path(bytes) {}
NFile::NFile(const std::string& bytes, int32_t encoding) : m_path(bytes, encoding) {}
NFile::NFile(const char* text) : m_path(text) {}
NFile::NFile(const char* text, int32_t encoding) : m_path(text, encoding) {}
NFile::NFile(const unsigned char* pascal) : m_path(pascal) {}
NFile::NFile(const unsigned char* pascal, int32_t encoding) : m_path(pascal, encoding) {}
NFile::~NFile() = default;

NFile& NFile::operator=(const NFile& other)
{
    m_path = other.m_path;
    return *this;
}

NFile& NFile::operator=(const std::string& bytes)
{
    m_path = NPath(bytes);
    return *this;
}

NFile& NFile::operator=(const char* text)
{
    m_path = NPath(text);
    return *this;
}

NFile& NFile::operator=(const unsigned char* pascal)
{
    m_path = NPath(pascal);
    return *this;
}

NFile& NFile::SetPath(const NString& path)
{
    m_path = NPath(path);
    return *this;
}

std::string NFile::GetPathWithBOM() const
{
    return m_path.GetBytesWithBOM();
}

void NFile::Swap(NFile& a, NFile& b)
{
    NPath::Swap(a.m_path, b.m_path);
}

std::string NFile::Utf8Path() const
{
    return m_path.GetUtf8();
}

// False also covers an empty path and a failed query, here and in the other yes-or-no queries
// built on Quietly.
bool NFile::Exists() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.exists(); });
}

bool NFile::IsFile() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.isFile(); });
}

bool NFile::IsDirectory() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.isDirectory(); });
}

bool NFile::IsLink() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.isLink(); });
}

bool NFile::IsHidden() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.isHidden(); });
}

bool NFile::CanRead() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.canRead(); });
}

bool NFile::CanWrite() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.canWrite(); });
}

bool NFile::CanExecute() const
{
    return Quietly(Utf8Path(), false, [](const Poco::File& f) { return f.canExecute(); });
}

uint64_t NFile::GetSize() const
{
    // The fallback is spelled uint64_t(0) because a plain 0 would make Result an int and cut large
    // sizes. A result of 0 means either an empty file or a failed query.
    return Quietly(Utf8Path(), uint64_t(0), [](const Poco::File& f) { return uint64_t(f.getSize()); });
}

NTimestamp NFile::GetCreated() const
{
    // A failed query gives NTimestamp(0), which is also what a time stamp exactly at the epoch
    // would give.
    return Quietly(Utf8Path(), NTimestamp(0),
                   [](const Poco::File& f) { return NTimestamp(f.created().epochMicroseconds()); });
}

NTimestamp NFile::GetLastModified() const
{
    return Quietly(Utf8Path(), NTimestamp(0),
                   [](const Poco::File& f) { return NTimestamp(f.getLastModified().epochMicroseconds()); });
}

bool NFile::IsShortcut() const
{
    if (m_path.IsEmpty())
        return false;
    std::string target;
    return ReadShellLink(m_path.GetWString(), &target, nullptr, nullptr) == 0 && !target.empty();
}

bool NFile::IsAccessible(bool nonEmpty, bool forWriting) const
{
    const std::string path = Utf8Path();
    if (path.empty())
        return false;
    // The write probe needs O_RDWR, because fcntl grants an exclusive lock only on a descriptor
    // open for writing.
    const int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool usable = true;
    if (forWriting) {
        // Nobody else may be using the file: probe with a write lock that fails at once.
        usable = FileLock(fd, 2 | 4) == 0;
        if (usable)
            FileLock(fd, 8);
    }
    ::close(fd);
    // Tested after the close, so that a refused lock does not leak the descriptor.
    if (!usable)
        return false;
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return !nonEmpty || info.st_size != 0;
}

void NFile::List(std::vector<std::string>& names) const
{
    const std::string path = Utf8Path();
    // An empty path returns with names untouched and nothing reported.
    if (path.empty())
        return;
    try {
        Poco::File(path).list(names);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

bool NFile::CreateFile()
{
    // Poco's createFile returns false when the file already exists, so false means either that or
    // a failure; true means this call created it.
    return Quietly(Utf8Path(), false, [](Poco::File f) { return f.createFile(); });
}

bool NFile::CreateDirectory()
{
    return Quietly(Utf8Path(), false, [](Poco::File f) { return f.createDirectory(); });
}

void NFile::SetSize(uint64_t size)
{
    // The lambda returns true only because Quietly needs a result. It is dropped here, so a caller
    // who must know whether the change took effect has to query the file afterwards. The setters
    // below work the same way.
    Quietly(Utf8Path(), false, [&](Poco::File f) {
        f.setSize(size);
        return true;
    });
}

void NFile::SetReadOnly(bool readOnly)
{
    Quietly(Utf8Path(), false, [&](Poco::File f) {
        f.setReadOnly(readOnly);
        return true;
    });
}

void NFile::SetWriteable(bool writeable)
{
    Quietly(Utf8Path(), false, [&](Poco::File f) {
        f.setWriteable(writeable);
        return true;
    });
}

void NFile::SetExecutable(bool executable)
{
    Quietly(Utf8Path(), false, [&](Poco::File f) {
        f.setExecutable(executable);
        return true;
    });
}

void NFile::SetLastModified(const NTimestamp& time)
{
    Quietly(Utf8Path(), false, [&](Poco::File f) {
        // Poco::Timestamp takes microseconds since the epoch, the unit in which GetLastModified
        // hands its value over.
        f.setLastModified(Poco::Timestamp(time.GetValue()));
        return true;
    });
}

void NFile::CreateDirectories()
{
    try {
        Poco::File(Utf8Path()).createDirectories();
    } catch (...) { // rethrown below as the project's exception
        RethrowAsJov();
    }
}

void NFile::CopyTo(const NString& destination) const
{
    try {
        Poco::File(Utf8Path()).copyTo(destination.GetUtf8());
    } catch (...) { // rethrown below as the project's exception
        RethrowAsJov();
    }
}

// Poco copies and then removes the source, so this also works between file systems. Only the local
// Poco::File follows the move: m_path keeps the old path, and the caller must set the new one if
// this object is to name it.
void NFile::MoveTo(const NString& destination)
{
    try {
        Poco::File file(Utf8Path());
        file.moveTo(destination.GetUtf8());
    } catch (...) { // rethrown below as the project's exception
        RethrowAsJov();
    }
}

// Relies on the system's rename, which fails when the destination lies on another file system. As
// in MoveTo, m_path keeps the old path.
void NFile::RenameTo(const NString& destination)
{
    try {
        Poco::File file(Utf8Path());
        file.renameTo(destination.GetUtf8());
    } catch (...) { // rethrown below as the project's exception
        RethrowAsJov();
    }
}

// An empty path is quietly ignored, but a missing file throws, and so does a folder with contents
// unless recursive is set.
void NFile::Remove(bool recursive)
{
    const std::string path = Utf8Path();
    if (path.empty())
        return;
    try {
        Poco::File(path).remove(recursive);
    } catch (...) { // rethrown below as the project's exception
        RethrowAsJov();
    }
}

void NFile::CopyWithLock(const NString& destination, int32_t retries) const
{
    const std::string source = Utf8Path();
    const std::string target = destination.GetUtf8();
    bool ok = false;
    // Set only when this call made the destination, because the cleanup deletes the file on that
    // evidence. A destination that existed before is kept, with whatever had been written to it by
    // then.
    bool created = false;
    int in = -1;
    int out = -1;
    // The loop runs once; it exists so that each break leads to the shared cleanup with ok still
    // false. The source is opened and locked first, so a missing or busy source leaves the
    // destination alone.
    do {
        in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0 || !LockWithRetries(in, 1 | 4, retries, "_nfile_read_lock: time out !!!! "))
            break;
        // The destination is written in place under its lock, because other
        // processes coordinate through that very file; it is not truncated first.
        out = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (out < 0 && errno == ENOENT) {
            // O_EXCL makes this fail if another process created the file since the first open.
            // Without it that file would count as created here and could be deleted in the
            // cleanup.
            out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            created = out >= 0;
        }
        if (out < 0 || !LockWithRetries(out, 2 | 4, retries, "_nfile_write_lock: time out !!!! "))
            break;
        const size_t blockSize = 0x400000;
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[blockSize]);
        if (!buffer)
            break;
        off_t written = 0;
        bool failed = false;
        for (;;) {
            const ssize_t n = ::read(in, buffer.get(), blockSize);
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            // write may accept only part of the data. If it takes 1,000,000 of 4,194,304 bytes,
            // the next round starts at offset 1,000,000 with 3,194,304 left.
            ssize_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(out, buffer.get() + done, size_t(n - done));
                if (w <= 0) {
                    failed = true;
                    break;
                }
                done += w;
            }
            if (failed)
                break;
            written += n;
        }
        // Cuts off the tail of a longer old file. With 100 old bytes and a 40-byte source, bytes
        // 40 to 99 would otherwise remain. It comes last, once the full length is known.
        if (failed || ::ftruncate(out, written) != 0)
            break;
        ok = true;
    } while (false);

    // Runs on success and failure alike; a descriptor still at -1 was never opened. Closing also
    // gives up any lock on bytes that the truncation left outside the unlocked range.
    if (in >= 0) {
        FileLock(in, 8);
        ::close(in);
    }
    if (out >= 0) {
        FileLock(out, 8);
        ::close(out);
    }
    if (!ok) {
        // A half-written file that did not exist before the call is not left behind.
        if (created)
            ::unlink(target.c_str());
        throw JovRuntimeException("Unkwnown exception", 0);
    }
}

NPath NFile::CreateTempFile(const NPath& folder)
{
    return CreateTempFile(folder, NString());
}

NPath NFile::CreateTempFile(const NPath& folder, const NString& extension)
{
    NPath path(folder);
    path.MakeDirectory();
    path.Append(NString("jovTmp-XXXXXX"));
    int suffix = 0;
    if (!extension.IsEmpty()) {
        const size_t before = path.GetLength();
        path.SetExtension(extension);
        // The suffix is measured as the growth caused by SetExtension. If that adds four
        // characters, OpenUniqueTempFile looks for the six X's just before the last four.
        suffix = static_cast<int>(path.GetLength() - before);
    }
    const std::string utf8 = path.GetUtf8();
    char templatePath[1024];
    // The buffer holds 1023 bytes and the terminator, so a path of 1024 bytes is refused.
    if (utf8.size() > sizeof(templatePath) - 1)
        throw JovRuntimeException("Temporary file creation exception", 0);
    std::memcpy(templatePath, utf8.c_str(), utf8.size() + 1);
    // The file stays on disk, empty, which keeps the name taken after the close. Deleting it is up
    // to the caller.
    const int fd = OpenUniqueTempFile(templatePath, suffix);
    if (fd < 0)
        throw JovRuntimeException("Temporary file creation exception", 0);
    ::close(fd);
    return NPath(std::string(templatePath), kUTF8);
}

FileLockPause SetFileLockPause(FileLockPause pause)
{
    // The old function comes back from the same atomic step, so a caller can restore exactly what
    // it replaced.
    return g_lockPause.exchange(pause ? pause : &SleepFor);
}

int FileLock(int fd, int operation)
{
    // F_GETFD changes nothing; it only tests that the descriptor is open, before the operation is
    // looked at.
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
        errno = EBADF;
        return -1;
    }
    const bool noWait = (operation & 4) != 0;
    // Splits the no-wait bit from the kind of lock: 6 becomes exclusive without waiting, 12
    // becomes a plain unlock. Mixed kinds such as 3 match no branch below and end in EINVAL.
    const int rest = operation & ~4;
    struct flock lock
    {
    };
    if (rest == 1)
        lock.l_type = F_RDLCK;
    else if (rest == 2)
        lock.l_type = F_WRLCK;
    else if (rest == 8)
        lock.l_type = F_UNLCK;
    else {
        errno = EINVAL;
        return -1;
    }
    // The range is the file as long as it is now, as the lock's users expect.
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return -1;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A 100-byte file is locked from byte 0 to 99. An empty file gives length 0, which fcntl reads
    // as "to the end, however far the file grows", so it is covered too.
    lock.l_len = info.st_size;
    // Open-file-description locks require a zero l_pid; with another value fcntl fails with
    // EINVAL.
    lock.l_pid = 0;
    const int command = (rest == 8 || noWait) ? F_OFD_SETLK : F_OFD_SETLKW;
    if (::fcntl(fd, command, &lock) != 0) {
        if (errno == ENOMEM)
            errno = 12;
        return -1;
    }
    return 0;
}

int OpenUniqueTempFile(char* templatePath, int suffixLength)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int64_t clockValue = static_cast<int64_t>(std::clock());
    const size_t length = std::strlen(templatePath);
    // Keeps xs inside the string. For "jovTmp-XXXXXX.txt" with suffix 4, 17 - 4 - 6 = 7 is the
    // index of the first X. A bad template returns -1 unchanged, unlike a failed search, which
    // empties it.
    if (suffixLength < 0 || length < size_t(suffixLength) + 6)
        return -1;
    char* xs = templatePath + length - suffixLength - 6;
    if (std::memcmp(xs, "XXXXXX", 6) != 0)
        return -1;
    g_tempNameState += static_cast<uint64_t>(static_cast<int64_t>(::getpid()) ^ clockValue);
    uint64_t v = g_tempNameState;
    for (int32_t attempt = 0; attempt < 0x7FFFFFFF; ++attempt) {
        // Writes the value in base 62, lowest digit first. 7777 gives the digits 27, 1, 2, 0, 0, 0
        // and so the name part "Bbcaaa".
        uint64_t digits = v;
        for (int i = 0; i < 6; ++i) {
            xs[i] = alphabet[digits % 62];
            digits /= 62;
        }
        // O_EXCL checks and creates in one step, so two processes trying the same name cannot both
        // get it. Mode 0600 limits access to the owner.
        const int fd = ::open(templatePath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another try; any other error would repeat forever.
        if (errno != EEXIST)
            break;
        g_tempNameState += 7777;
        v = g_tempNameState;
    }
    templatePath[0] = '\0';
    return -1;
}

void WriteFileReplacing(const std::string& utf8Path, const std::string& bytes)
{
    Poco::Path target(utf8Path);
    Poco::Path folder(target.parent());
    // A bare name such as "a.txt" has an empty parent, which stands for the current folder; stat
    // would fail on an empty string.
    const std::string folderText = folder.toString().empty() ? "." : folder.toString();
    struct stat folderInfo
    {
    };
    // Checked before writing so that a missing folder gets its own exception class instead of the
    // general one below.
    if (::stat(folderText.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
        throw Poco::PathNotFoundException(utf8Path);
    try {
        tvrk::base::AtomicFile::Write(utf8Path, std::string_view(bytes));
    } catch (const std::system_error& e) {
        throw Poco::FileException(std::string(std::strerror(e.code().value())), utf8Path);
    }
}
