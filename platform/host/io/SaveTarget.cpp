#include "platform/host/io/SaveTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tvrk::host {

namespace {

// Large enough that the disk sees few, long writes; small beside a document.
constexpr size_t kBufferBytes = size_t(1) << 20;
// Pieces from this size on are written without passing through the buffer.
constexpr size_t kDirectBytes = size_t(64) << 10;
// Written bytes handed to the disk at a time.
constexpr uint64_t kWritebackBytes = uint64_t(16) << 20;

} // namespace

SaveTarget::SaveTarget(int fd, std::string name) : m_fd(fd), m_name(std::move(name))
{
    m_buffer.reserve(kBufferBytes);
}

void SaveTarget::Put(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_memory != nullptr) {
        m_memory->insert(m_memory->end(), bytes, bytes + size);
        return;
    }
    // Large pieces (coded bands) go to the file as they are: copying them into the
    // buffer first would cost as much again as the write.
    if (size >= kDirectBytes || m_buffer.size() + size > kBufferBytes) {
        Flush();
        if (size >= kDirectBytes) {
            WriteAt(m_flushed, bytes, size);
            m_flushed += size;
            StartWriteback();
            return;
        }
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

void SaveTarget::PutZeros(size_t size)
{
    static const uint8_t kZeros[4096] = {};
    for (size_t done = 0; done < size;) {
        const size_t n = std::min(size - done, sizeof kZeros);
        Put(kZeros, n);
        done += n;
    }
}

void SaveTarget::PutAt(uint64_t pos, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_memory != nullptr) {
        std::memcpy(m_memory->data() + pos, bytes, size);
        return;
    }
    if (pos >= m_flushed) {
        std::memcpy(m_buffer.data() + (pos - m_flushed), bytes, size);
        return;
    }
    Flush();
    WriteAt(pos, bytes, size);
}

void SaveTarget::CutTo(uint64_t pos)
{
    if (m_memory != nullptr) {
        m_memory->resize(size_t(pos));
        return;
    }
    if (pos >= m_flushed) {
        m_buffer.resize(size_t(pos - m_flushed));
        return;
    }
    m_buffer.clear();
    if (::ftruncate(m_fd, off_t(pos)) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot shorten \"" + m_name + "\"");
    m_flushed = pos;
}

void SaveTarget::Flush()
{
    if (m_memory != nullptr || m_buffer.empty())
        return;
    WriteAt(m_flushed, m_buffer.data(), m_buffer.size());
    m_flushed += m_buffer.size();
    m_buffer.clear();
    StartWriteback();
}

void SaveTarget::StartWriteback()
{
    // The disk starts on what is written while the rest is coded, so that the sync
    // at the end of the save finds little left to do. Only a hint: its failure is
    // the sync's to report.
    if (m_flushed - m_writebackFrom < kWritebackBytes)
        return;
    ::sync_file_range(m_fd, off_t(m_writebackFrom), off_t(m_flushed - m_writebackFrom),
                      SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_flushed;
}

void SaveTarget::WriteAt(uint64_t pos, const uint8_t* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(m_fd, data + done, size - done, off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::system_error(n < 0 ? errno : EIO, std::generic_category(),
                                    "cannot write \"" + m_name + "\"");
        done += size_t(n);
    }
}

} // namespace tvrk::host
