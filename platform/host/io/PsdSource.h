#pragma once
// Where the reader of layered document files takes the bytes from: a block already in
// memory, or an open file read with positioned reads. A large file is read a section at
// a time, by several threads at once, and never held whole. The file is not mapped: a
// mapped file that another program cuts short ends the whole process at the first read
// past its new end, where a positioned read comes back short and gives a clear error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

class PsdSource
{
public:
    // Bytes in memory; they must outlive the source.
    PsdSource(const uint8_t* data, size_t size) : m_data(data), m_size(data != nullptr ? size : 0) {}
    // Opens a file (std::system_error when it cannot be opened or its size read).
    explicit PsdSource(const std::string& path);
    ~PsdSource();
    PsdSource(const PsdSource&) = delete;
    PsdSource& operator=(const PsdSource&) = delete;

    // Bytes of the file, as it was when opened.
    uint64_t Size() const { return m_size; }
    // The bytes [offset, offset + size), which lie within Size(): in place for a block
    // in memory, else read into hold. Threads may call it at once, each with its own
    // hold. A file that has become shorter throws base::FileFormatError (format names
    // the file's format).
    const uint8_t* Bytes(uint64_t offset, size_t size, std::vector<uint8_t>& hold,
                         const std::string& format) const;

private:
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    int m_fd = -1;
    std::string m_path;
};

} // namespace tvrk::host
