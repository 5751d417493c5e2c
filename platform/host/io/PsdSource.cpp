/*
 * Serves byte ranges either straight from the caller's memory or from an open file. m_fd tells the
 * two apart and stays -1 for memory. Bytes changes nothing in the object, and pread leaves the
 * descriptor's file position alone, so parallel calls do not disturb one another.
 */
#include "platform/host/io/PsdSource.h"

#include "platform/base/FileFormatError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tvrk::host {

PsdSource::PsdSource(const std::string& path) : m_path(path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open \"" + path + "\"");
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        // Saved first, because close may overwrite errno before the message is built.
        const int error = errno;
        ::close(m_fd);
        throw std::system_error(error, std::generic_category(), "cannot read \"" + path + "\"");
    }
    m_size = st.st_size > 0 ? uint64_t(st.st_size) : 0;
}

PsdSource::~PsdSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

const uint8_t* PsdSource::Bytes(uint64_t offset, size_t size, std::vector<uint8_t>& hold,
                                const std::string& format) const
{
    if (m_fd < 0)
        return m_data + offset;
    hold.resize(size);
    // pread may deliver less than asked, so the loop goes on from done until size bytes are in; an
    // interrupted call is simply repeated.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(m_fd, hold.data() + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category(), "cannot read \"" + m_path + "\"");
        if (n == 0)
            throw base::FileFormatError(format, "file", int64_t(offset + done),
                                        "\"" + m_path + "\" ends here: it was " + std::to_string(m_size) +
                                            " bytes when opened and has been cut short since");
        done += size_t(n);
    }
    return hold.data();
}

} // namespace tvrk::host
