#pragma once
// The host hands 16-bit samples on 0..32768 (formats 39 RGB, 40 CMYK stored as 32768 -
// ink, 41 Lab); the coloration's stages count 65535 as full. One sample brought over,
// rounded, 32768 and above giving 65535.
#include <cstdint>

inline uint32_t FromHostScale(uint32_t v)
{
    return v >= 32768 ? 65535u : (v * 65535u + 16384u) / 32768u;
}

// The same in 16-bit steps, so that a loop over samples runs eight or sixteen a step:
// below 32768, (65535 v + 16384) / 32768 is 2v, less one above 16384.
inline uint16_t FromHostScale16(uint16_t v)
{
    const auto twice = static_cast<uint16_t>(2 * v - (v > 16384 ? 1 : 0));
    return v >= 32768 ? uint16_t(65535) : twice;
}
