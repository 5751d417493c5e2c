#pragma once
// The order of the bytes of a number in a file, and the loads and stores of big-endian
// numbers that the file readers and writers share.

#include <cstdint>

namespace tvrk::base {

enum class ByteOrder {
    Big,   // most significant byte first
    Little // least significant byte first
};

inline uint16_t LoadBig16(const uint8_t* p)
{
    return static_cast<uint16_t>(uint16_t{p[0]} << 8 | p[1]);
}

inline uint32_t LoadBig32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline void StoreBig16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void StoreBig32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

} // namespace tvrk::base
