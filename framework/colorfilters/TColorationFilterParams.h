#pragma once
// The parameter block of the coloration preview filter (CColorationIF), copied whole by
// SetParameters. Ramps and lookups belong to the caller and must outlive the filtering.

#include "platform/psapi/ImageModes.h"

#include <cstdint>

struct TColorationFilterParams
{
    int32_t mode = 1;         // 2: channel values pass through their lookup table; else direct
    int32_t channelCount = 0; // ink channels used; clamped to 0..56
    uint8_t fixedBase = 0;    // not 0: every pixel starts from baseColor; 0: from the destination
    uint8_t baseColor[3] = {};
    int32_t method[psapi::kMaxDocumentChannels] = {};         // 1 none, 2 add, 3 multiply; others no effect
    int32_t opacity[psapi::kMaxDocumentChannels] = {};        // 0..255
    int16_t rampColorSpace[psapi::kMaxDocumentChannels] = {}; // not read by the filter
    const uint8_t* ramp[psapi::kMaxDocumentChannels] = {};    // 256 entries of 4 bytes; null: channel skipped
    const uint8_t* lookup[psapi::kMaxDocumentChannels] = {};  // 256 bytes or null; read in mode 2 only
};
