#pragma once
// Sample scales of the host: 8-bit 0..255; 16-bit 0..32768 (the host's own scale, not
// the files' 0..65535); 32-bit float 0..1.

#include <cstdint>

namespace tvrk::host {

// round(b x 32768 / 255), halves up: 0, 1, 128, 255 give 0, 129, 16448, 32768.
constexpr uint16_t Scale8To16(uint8_t b)
{
    return uint16_t((uint32_t(b) * 65536u + 255u) / 510u);
}

// round(v x 255 / 32768), the inverse of Scale8To16 on its values.
constexpr uint8_t Scale16To8(uint16_t v)
{
    const uint32_t c = v > 32768 ? 32768u : v;
    return uint8_t((c * 510u + 32768u) / 65536u);
}

// A file's 16-bit sample (0..65535) on the host's scale, rounded.
constexpr uint16_t ScaleFileToHost16(uint16_t v)
{
    return uint16_t((uint32_t(v) * 65536u + 65535u) / 131070u);
}

// A host 16-bit sample (values above 32768 count as 32768) on a file's 0..65535 scale.
constexpr uint16_t ScaleHostToFile16(uint16_t v)
{
    const uint32_t c = v > 32768 ? 32768u : v;
    return uint16_t((c * 131070u + 32768u) / 65536u);
}

static_assert(Scale8To16(0) == 0 && Scale8To16(1) == 129 && Scale8To16(128) == 16448 &&
              Scale8To16(255) == 32768);
static_assert(ScaleHostToFile16(32768) == 65535 && ScaleFileToHost16(65535) == 32768);
static_assert(ScaleFileToHost16(ScaleHostToFile16(16384)) == 16384);

} // namespace tvrk::host
