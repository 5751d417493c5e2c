#pragma once
// A fuzz input as a file: written to a new temporary file, which goes away (with any
// journal SQLite left beside it) when the object does. Temporary files go to the memory
// file system when there is one: every commit of a database syncs its file, and on a disk
// those syncs, not the code under test, would take most of a run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fbl::fuzz {

// "/dev/shm" when it is a folder this process may write, else "/tmp".
inline const std::string& TempFolder()
{
    static const std::string folder = [] {
        struct stat st;
        const bool memory =
            ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0;
        return std::string(memory ? "/dev/shm" : "/tmp");
    }();
    return folder;
}

class FuzzFile
{
public:
    FuzzFile(const uint8_t* data, size_t size)
    {
        std::string path = TempFolder() + "/tvrk-dbkit-fuzz-XXXXXX";
        const int fd = ::mkstemp(path.data());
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
