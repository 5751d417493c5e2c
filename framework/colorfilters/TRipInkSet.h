#pragma once
// The ink set of a RIP print setting as a coloration reads it: a view over the setting's
// ink table (count, identifiers, 4-byte short names, colours), valid while the setting
// lives in the RIP settings folder. noColors is non-zero when the table's colour-space
// word is -1 (no ink carries a colour).

#include <cstdint>

struct TRipInkSet
{
    int16_t count = 0; // 0..32
    int16_t noColors = 0;
    const uint8_t* ids = nullptr;
    const char (*names)[4] = nullptr;
    const uint8_t (*colors)[4] = nullptr;
};
