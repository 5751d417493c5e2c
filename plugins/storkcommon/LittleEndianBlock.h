#pragma once
// A fixed-size block of bytes whose numbers lie little-endian at fixed offsets, read and
// written one field at a time. Every offset is checked at compile time against the size,
// so no field can reach past the block whatever the bytes say.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace tvrk::stork {

template <size_t N> class LittleEndianBlock
{
public:
    static constexpr size_t kSize = N;

    LittleEndianBlock() { m_bytes.fill(0); }

    template <size_t Offset, typename T> T Get() const
    {
        static_assert(Offset + sizeof(T) <= N, "field past the end of the block");
        uint64_t raw = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            raw |= uint64_t(m_bytes[Offset + i]) << (8 * i);
        if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<float>(uint32_t(raw));
        else if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<double>(raw);
        else
            return T(raw);
    }

    template <size_t Offset, typename T> void Put(T value)
    {
        static_assert(Offset + sizeof(T) <= N, "field past the end of the block");
        uint64_t raw;
        if constexpr (std::is_same_v<T, float>)
            raw = std::bit_cast<uint32_t>(value);
        else if constexpr (std::is_same_v<T, double>)
            raw = std::bit_cast<uint64_t>(value);
        else
            raw = uint64_t(std::make_unsigned_t<T>(value));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_bytes[Offset + i] = uint8_t(raw >> (8 * i));
    }

    // Text of at most Length 8-bit characters, zero-padded, with no terminator when full.
    template <size_t Offset, size_t Length> std::string GetText() const
    {
        static_assert(Offset + Length <= N, "field past the end of the block");
        const char* p = reinterpret_cast<const char*>(m_bytes.data() + Offset);
        return std::string(p, ::strnlen(p, Length));
    }

    template <size_t Offset, size_t Length> void PutText(std::string_view text)
    {
        static_assert(Offset + Length <= N, "field past the end of the block");
        std::memset(m_bytes.data() + Offset, 0, Length);
        std::memcpy(m_bytes.data() + Offset, text.data(), std::min(text.size(), Length));
    }

    void CopyIn(const uint8_t* bytes) { std::memcpy(m_bytes.data(), bytes, N); }
    void CopyOut(uint8_t* bytes) const { std::memcpy(bytes, m_bytes.data(), N); }
    const std::array<uint8_t, N>& Bytes() const { return m_bytes; }

private:
    std::array<uint8_t, N> m_bytes;
};

// Conversions of computed values into the block's integers: a value out of range (or not
// a number) saturates instead of being undefined.
inline int64_t TruncateToInteger(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return int64_t(9.2e18);
    if (v <= -9.2e18)
        return -int64_t(9.2e18);
    return int64_t(v);
}

// Half away from zero, in double precision.
inline double RoundHalfAway(double v)
{
    return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
}

} // namespace tvrk::stork
