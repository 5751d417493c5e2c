#pragma once
// A profile name in a fixed-size zero-padded field of stored records and blocks: cut to
// N - 1 bytes (never inside a UTF-8 sequence) so that a terminator always follows; read
// back up to the first zero or the end of the field, whichever comes first.

#include "libs/utilities/NString.h"

#include <array>
#include <cstddef>
#include <cstring>

template <size_t N> class ProfileNameField
{
public:
    explicit ProfileNameField(const NString& name)
    {
        const std::string bytes = name.GetUtf8();
        size_t n = bytes.size() < N - 1 ? bytes.size() : N - 1;
        if (n < bytes.size())
            while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(m_bytes.data(), bytes.data(), n);
    }

    const unsigned char* Data() const { return m_bytes.data(); }
    static constexpr uint32_t Size() { return N; }

    // The name in the first `length` bytes of a field (at most N).
    static NString Read(const unsigned char* field, size_t length)
    {
        const size_t limit = length < N ? length : N;
        const void* zero = std::memchr(field, 0, limit);
        const size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - field) : limit;
        return NString(std::string(reinterpret_cast<const char*>(field), n), NString::kEncodingSystem);
    }

private:
    std::array<unsigned char, N> m_bytes{};
};
