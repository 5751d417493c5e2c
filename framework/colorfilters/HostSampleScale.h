#pragma once
// The host hands 16-bit samples on 0..32768 (formats 39 RGB, 40 CMYK stored as 32768 -
// ink, 41 Lab); the coloration's stages count 65535 as full. One sample brought over,
// rounded, 32768 and above giving 65535.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/colorfilters/NImageDesc.h"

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

// An image's 16-bit samples, read on the host's scale, brought to the full scale in place.
inline void SamplesToFullScale(const NImageDesc& image)
{
    // Rows of packed pixels are one run of samples each, scaled in one plain loop.
    const bool packed = image.sampleStep == 2 && image.columnStep == 2 * image.channels;
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(image.data) + std::ptrdiff_t(y) * image.rowStep;
        if (packed) {
            const size_t samples =
                size_t(std::max(image.width, 0)) * size_t(std::max<int32_t>(image.channels, 0));
            for (size_t i = 0; i < samples; ++i) {
                uint16_t v;
                std::memcpy(&v, row + 2 * i, sizeof v);
                v = FromHostScale16(v);
                std::memcpy(row + 2 * i, &v, sizeof v);
            }
            continue;
        }
        for (int32_t x = 0; x < image.width; ++x)
            for (int32_t k = 0; k < image.channels; ++k) {
                uint8_t* at =
                    row + std::ptrdiff_t(x) * image.columnStep + std::ptrdiff_t(k) * image.sampleStep;
                uint16_t v;
                std::memcpy(&v, at, sizeof v);
                v = static_cast<uint16_t>(FromHostScale(v));
                std::memcpy(at, &v, sizeof v);
            }
    }
}
