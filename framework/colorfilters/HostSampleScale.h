#pragma once
// The host hands 16-bit samples on 0..32768 (formats 39 RGB, 40 CMYK stored as 32768 -
// ink, 41 Lab); the coloration's stages count 65535 as full. One sample brought over,
// rounded, 32768 and above giving 65535.
#include <cstdint>

inline uint32_t FromHostScale(uint32_t v)
{
    return v >= 32768 ? 65535u : (v * 65535u + 16384u) / 32768u;
}
