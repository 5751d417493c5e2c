#pragma once
// Running checksum over bytes fed in pieces (CRC-32 by default, Adler-32 on request).
// Small pieces gather in a buffer and reach the checksum in one call, so that
// feeding byte by byte costs about what one whole-buffer update does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Poco {
class Checksum;
}

class NChecksum
{
public:
    enum : uint32_t { kAdler32 = 0, kCRC32 = 1 };

    NChecksum();
    explicit NChecksum(uint32_t type);
    virtual ~NChecksum();
    NChecksum(const NChecksum&) = delete;
    NChecksum& operator=(const NChecksum&) = delete;

    void Update(const std::string& bytes);
    void Update(char byte)
    {
        if (m_pendingCount == m_pending.size())
            Flush();
        m_pending[m_pendingCount++] = static_cast<char8_t>(byte);
    }
    void Update(const char* data, int32_t length)
    {
        if (data != nullptr && length > 0 && static_cast<size_t>(length) <= Room())
            Gather(data, static_cast<size_t>(length));
        else
            UpdateDirect(data, length);
    }

    uint32_t GetValue() const;
    // 0 Adler-32, 1 CRC-32, -1 for anything else.
    int32_t GetType() const;

private:
    // Pieces up to this size are gathered; larger ones go straight through.
    static constexpr size_t kGathered = 256;

    // Room for a gathered piece: none for a piece too large to gather.
    size_t Room() const { return std::min(kGathered, m_pending.size() - m_pendingCount); }
    void Gather(const char* data, size_t size)
    {
        std::memcpy(m_pending.data() + m_pendingCount, data, size);
        m_pendingCount += size;
    }
    void UpdateDirect(const char* data, int32_t length);
    // Hands the gathered bytes to the checksum.
    void Flush() const;

    std::unique_ptr<Poco::Checksum> checksum_;
    uint32_t type_;
    // char8_t, unlike char, aliases nothing, so a loop of Update(char) keeps
    // the count in a register.
    mutable std::array<char8_t, 4096> m_pending{};
    mutable size_t m_pendingCount = 0;
};
