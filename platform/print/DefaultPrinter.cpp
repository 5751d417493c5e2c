#include "platform/print/DefaultPrinter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace tvrk::print {

namespace {

bool Refuse(std::ostream& err, const std::string& path, const std::string& reason)
{
    err << "tvrk: no default printer: printer settings \"" << path << "\" " << reason << "\n";
    return false;
}

} // namespace

bool DefaultPrinter::ReadSettings(std::vector<uint8_t>& settings)
{
    const char* path = std::getenv(kVariable);
    if (!path || !*path)
        return false;
    return ReadSettingsFile(path, settings, std::cerr);
}

bool DefaultPrinter::ReadSettingsFile(const std::string& path, std::vector<uint8_t>& settings,
                                      std::ostream& err)
{
    // Non-blocking, so that a FIFO or a device at the name cannot hold the caller; only
    // a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Refuse(err, path, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refuse(err, path, "is not a regular file");
    }
    // Read one byte past the limit, so that a file that grew since fstat is refused too.
    std::vector<uint8_t> bytes(kMaxSettings + 1);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Refuse(err, path, std::string("cannot be read: ") + std::strerror(error));
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    if (done == 0)
        return Refuse(err, path, "is empty");
    if (done > kMaxSettings)
        return Refuse(err, path, "is larger than " + std::to_string(kMaxSettings) + " bytes");
    bytes.resize(done);
    settings = std::move(bytes);
    return true;
}

} // namespace tvrk::print
