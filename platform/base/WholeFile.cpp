#include "platform/base/WholeFile.h"

#include "platform/base/ScopeGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tvrk::base {
namespace {

constexpr size_t kChunk = 64 * 1024;

template <class Bytes> WholeFileStatus ReadInto(const std::string& path, uint64_t limit, Bytes& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return WholeFileStatus::kCannotOpen;
    // The reason of a failed read outlives the close, for callers that tell it.
    const ScopeGuard close([fd] {
        const int reason = errno;
        ::close(fd);
        errno = reason;
    });
    // The size the system knows is only a hint for the room made at first; the end of
    // the file is where a read returns nothing.
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        if (static_cast<uint64_t>(info.st_size) > limit)
            return WholeFileStatus::kTooLarge;
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    for (;;) {
        const uint64_t held = bytes.size();
        // One byte past the limit is enough to know the file is too large.
        const uint64_t left = limit - held;
        const uint64_t room = left >= kChunk ? kChunk : left + 1;
        bytes.resize(static_cast<size_t>(held + room));
        const ssize_t got =
            ::read(fd, reinterpret_cast<char*>(bytes.data()) + held, static_cast<size_t>(room));
        if (got < 0 && errno == EINTR) {
            bytes.resize(static_cast<size_t>(held));
            continue;
        }
        if (got < 0) {
            bytes.clear();
            return WholeFileStatus::kCannotRead;
        }
        bytes.resize(static_cast<size_t>(held + static_cast<uint64_t>(got)));
        if (bytes.size() > limit) {
            bytes.clear();
            return WholeFileStatus::kTooLarge;
        }
        if (got == 0)
            return WholeFileStatus::kRead;
    }
}

} // namespace

WholeFileStatus ReadWholeFile(const std::string& path, uint64_t limit, std::string& bytes)
{
    return ReadInto(path, limit, bytes);
}

WholeFileStatus ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes)
{
    return ReadInto(path, limit, bytes);
}

const char* WholeFileStatusText(WholeFileStatus status)
{
    switch (status) {
    case WholeFileStatus::kRead:
        return "";
    case WholeFileStatus::kCannotOpen:
        return "cannot open";
    case WholeFileStatus::kCannotRead:
        return "cannot read";
    case WholeFileStatus::kTooLarge:
        return "is too large";
    }
    return "cannot read";
}

} // namespace tvrk::base
