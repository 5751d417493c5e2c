/*
 * Replaces files by way of a temporary neighbour and reads whole files into memory. Both ways of
 * writing share the same steps: MakeTemp creates the file, the content is filled in, SyncAndClose
 * flushes it, and Commit renames it over the target. That order matters, because a rename before
 * the flush could leave the target name on incomplete data after a crash. Errors surface as
 * std::runtime_error with the system's reason, except that a writer's own exception passes through
 * unchanged.
 */
#include "platform/host/io/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tvrk::host {

namespace {

std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}

// Opens a fresh temporary file beside path; returns its descriptor and name.
int MakeTemp(const std::string& path, std::string& tempName)
{
    const size_t slash = path.find_last_of('/');
    // The temporary file shares the target's directory because rename can't cross file systems.
    // "/a/b.psd" gives the template "/a/.b.psd.XXXXXX"; a path without a slash stays in the
    // current directory.
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string templ = dir + "." + base + ".XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    const int fd = mkstemp(buf.data());
    if (fd < 0)
        throw std::runtime_error(SystemError("cannot create a temporary file for", path));
    tempName = buf.data();
    // The new file takes the mode of the file it replaces, else the usual one.
    struct stat st;
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can be read only by setting it, hence the second call to put it back. A mask of
        // 022 gives mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp creates the file readable and writable by its owner alone, so the mode has to be set
    // explicitly.
    fchmod(fd, mode);
    return fd;
}

// Puts the temporary file's bytes on the disk and closes it (a full disk may first
// show here); on failure the file is removed and the error thrown.
void SyncAndClose(int fd, const std::string& temp)
{
    const bool synced = fsync(fd) == 0;
    // close may overwrite errno, so the reason for a failed fsync is kept and restored before the
    // message is built.
    const int syncError = errno;
    const bool closed = close(fd) == 0;
    if (synced && closed)
        return;
    if (!synced)
        errno = syncError;
    const std::string msg = SystemError("cannot complete", temp);
    unlink(temp.c_str());
    throw std::runtime_error(msg);
}

void Commit(const std::string& temp, const std::string& path)
{
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const std::string msg = SystemError("cannot replace", path);
        unlink(temp.c_str());
        throw std::runtime_error(msg);
    }
}

} // namespace

void AtomicFile::Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temp;
    const int fd = MakeTemp(path, temp);
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from what was done. Empty
    // content skips it and yields an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since retrying without progress could loop forever.
        if (n <= 0) {
            const std::string msg = SystemError("cannot write", temp);
            close(fd);
            unlink(temp.c_str());
            throw std::runtime_error(msg);
        }
        done += size_t(n);
    }
    SyncAndClose(fd, temp);
    Commit(temp, path);
}

void AtomicFile::WriteWith(const std::string& path, const std::function<void(const std::string&)>& writer)
{
    std::string temp;
    const int fd = MakeTemp(path, temp);
    // The writer opens the file by name, so this descriptor isn't needed.
    close(fd);
    try {
        writer(temp);
    } catch (...) {
        unlink(temp.c_str());
        throw;
    }
    // Reopened just to have a descriptor for fsync, which flushes the file's data even though the
    // writing went through another one.
    const int sfd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (sfd < 0) {
        const std::string msg = SystemError("cannot complete", temp);
        unlink(temp.c_str());
        throw std::runtime_error(msg);
    }
    SyncAndClose(sfd, temp);
    Commit(temp, path);
}

std::vector<uint8_t> AtomicFile::ReadAll(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error(SystemError("cannot open", path));
    std::vector<uint8_t> out;
    struct stat st;
    // The size is just a hint to avoid reallocations; the loop below reads until end of file,
    // whatever size was reported.
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(size_t(st.st_size));
    uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const std::string msg = SystemError("cannot read", path);
            close(fd);
            throw std::runtime_error(msg);
        }
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return out;
}

} // namespace tvrk::host
