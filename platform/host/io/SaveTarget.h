#pragma once
// Where a file being saved goes: a byte vector, or an open file written through a
// buffer. Bytes are added at the end; bytes already added can be overwritten (length
// fields known only later) or cut off (a part to be coded again another way). Failures
// of the file throw std::system_error naming it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

class SaveTarget
{
public:
    explicit SaveTarget(std::vector<uint8_t>& memory) : m_memory(&memory) {}
    // fd stays the caller's; name is for messages.
    SaveTarget(int fd, std::string name);

    uint64_t Pos() const { return m_memory != nullptr ? m_memory->size() : m_flushed + m_buffer.size(); }
    void Put(const void* data, size_t size);
    void Put(const std::vector<uint8_t>& bytes) { Put(bytes.data(), bytes.size()); }
    void PutZeros(size_t size);
    // Overwrites size bytes at pos, all of which were added before.
    void PutAt(uint64_t pos, const void* data, size_t size);
    // Drops everything from pos on.
    void CutTo(uint64_t pos);
    // Writes what the buffer holds to the file.
    void Flush();

private:
    void StartWriteback();
    void WriteAt(uint64_t pos, const uint8_t* data, size_t size);

    std::vector<uint8_t>* m_memory = nullptr;
    int m_fd = -1;
    std::string m_name;
    uint64_t m_flushed = 0;
    uint64_t m_writebackFrom = 0; // bytes before it were handed to the disk
    std::vector<uint8_t> m_buffer;
};

} // namespace tvrk::host
