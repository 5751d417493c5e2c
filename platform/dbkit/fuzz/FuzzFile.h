#pragma once
// A fuzz input as a file: written to a new temporary file, which goes away (with any
// journal SQLite left beside it) when the object does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace fbl::fuzz {

class FuzzFile
{
public:
    FuzzFile(const uint8_t* data, size_t size)
    {
        char path[] = "/tmp/tvrk-dbkit-fuzz-XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd < 0)
            return;
        m_path = path;
        m_written = ::write(fd, data, size) == static_cast<ssize_t>(size);
        ::close(fd);
    }
    ~FuzzFile()
    {
        if (!m_path.empty())
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                ::unlink((m_path + suffix).c_str());
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    // False when the file could not be made whole.
    bool IsWritten() const { return m_written; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_written = false;
};

} // namespace fbl::fuzz
