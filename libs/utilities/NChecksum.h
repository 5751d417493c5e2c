#pragma once
// Running checksum over bytes fed in pieces (CRC-32 by default, Adler-32 on request).
// Small pieces gather in a buffer and reach the checksum in one call, so that
// feeding byte by byte costs little more than one whole-buffer update does.
//
// A loop of updates runs only what is written here; what it calls out of line (only
// when the buffer is full) is handed the checksum and the buffer, never the object,
// and cannot throw. So the compiler knows that nothing in the loop reads or changes
// the object behind its back, and keeps the gathered count in a register: a byte
// costs one store. (An owning smart pointer member, or a call that may throw, is
// enough to make it store the count again at every byte.)
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory> // kept for the files that came to rely on it through this header
#include <string>

namespace Poco {
class Checksum;
}

class NChecksum
{
public:
    enum : uint32_t { kAdler32 = 0, kCRC32 = 1 };

    NChecksum() : NChecksum(kCRC32) {}
    explicit NChecksum(uint32_t type) : NChecksum(Make(type), type) {}
    virtual ~NChecksum() { Destroy(checksum_, m_pending); }
    NChecksum(const NChecksum&) = delete;
    NChecksum& operator=(const NChecksum&) = delete;

    void Update(const std::string& bytes)
    {
        if (bytes.size() <= Room())
            Gather(bytes.data(), bytes.size());
        else
            m_pendingCount = Feed(*checksum_, m_pending, m_pendingCount, bytes.data(), bytes.size());
    }
    void Update(char byte)
    {
        if (m_pendingCount == kBuffer)
            m_pendingCount = Feed(*checksum_, m_pending, m_pendingCount, nullptr, 0);
        m_pending[m_pendingCount++] = static_cast<char8_t>(byte);
    }
    void Update(const char* data, int32_t length)
    {
        if (data == nullptr || length <= 0)
            return;
        if (static_cast<size_t>(length) <= Room())
            Gather(data, static_cast<size_t>(length));
        else
            m_pendingCount = Feed(*checksum_, m_pending, m_pendingCount, data, static_cast<size_t>(length));
    }

    uint32_t GetValue() const
    {
        m_pendingCount = Feed(*checksum_, m_pending, m_pendingCount, nullptr, 0);
        return Value(*checksum_);
    }
    // 0 Adler-32, 1 CRC-32, -1 for anything else.
    int32_t GetType() const { return type_ <= kCRC32 ? static_cast<int32_t>(type_) : -1; }

private:
    struct State
    {
        Poco::Checksum* checksum;
        char8_t* pending;
    };

    static constexpr size_t kBuffer = 4096;
    // Pieces up to this size are gathered; larger ones go straight through.
    static constexpr size_t kGathered = 256;

    NChecksum(State state, uint32_t type) : checksum_(state.checksum), type_(type), m_pending(state.pending)
    {
    }

    // The checksum and a buffer of kBuffer bytes, freed together by Destroy.
    static State Make(uint32_t type);
    static void Destroy(Poco::Checksum* checksum, char8_t* pending);
    // The gathered bytes, then size bytes of data, reach the checksum; answers the
    // new gathered count (0).
    static size_t Feed(Poco::Checksum& checksum, const char8_t* pending, size_t count, const char* data,
                       size_t size) noexcept;
    static uint32_t Value(const Poco::Checksum& checksum);

    // Room for a gathered piece: none for a piece too large to gather.
    size_t Room() const { return std::min(kGathered, kBuffer - m_pendingCount); }
    void Gather(const char* data, size_t size)
    {
        std::memcpy(m_pending + m_pendingCount, data, size);
        m_pendingCount += size;
    }

    Poco::Checksum* checksum_;
    uint32_t type_;
    // char8_t, unlike char, aliases nothing: the stores of a loop of Update(char)
    // cannot change the count.
    char8_t* m_pending;
    mutable size_t m_pendingCount = 0;
};
