#pragma once
// The gradient of a coloration item: 256 colours of 4 bytes from the full-ink colour
// (entry 0) to the paper (entry 255), a key flag per entry (non-zero: a key colour;
// items write 255, and only entries flagged 255 are converted and compared) and a tail
// that is kept and passed on untouched.

#include <cstddef>
#include <cstdint>

struct TColorationGradient
{
    uint8_t entries[256][4];
    uint8_t keys[256];
    uint8_t tail[224];
};
static_assert(sizeof(TColorationGradient) == 1504, "TColorationGradient is 1,504 bytes");
static_assert(offsetof(TColorationGradient, keys) == 1024, "keys at 1024");
static_assert(offsetof(TColorationGradient, tail) == 1280, "tail at 1280");
