#pragma once
// The parameter block of the coloration preview filter (CColorationIF), copied whole by
// SetParameters. Ramps and lookups belong to the caller and must outlive the filtering.

#include <cstdint>

constexpr int32_t kColorationChannels = 56;

struct TColorationFilterParams
{
    int32_t mode = 1;         // 2: channel values pass through their lookup table; else direct
    int32_t channelCount = 0; // ink channels used; clamped to 0..56
    uint8_t fixedBase = 0;    // not 0: every pixel starts from baseColor; 0: from the destination
    uint8_t baseColor[3] = {};
    int32_t method[kColorationChannels] = {};         // 1 none, 2 add, 3 multiply; others no effect
    int32_t opacity[kColorationChannels] = {};        // 0..255
    int16_t rampColorSpace[kColorationChannels] = {}; // not read by the filter
    const uint8_t* ramp[kColorationChannels] = {};    // 256 entries of 4 bytes; null: channel skipped
    const uint8_t* lookup[kColorationChannels] = {};  // 256 bytes or null; read in mode 2 only
};
