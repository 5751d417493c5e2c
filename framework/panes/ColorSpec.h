#pragma once
// The colour record of the colour messages: a colour with its space, profile and,
// for the richer kinds, its ink recipe. Passed by address within the process and only
// read during the call; it is never stored.
//
// Float components are fractions 0..1 for RGB, HSB and CMYK (CMYK as 1 minus the ink,
// the colour dialogs' convention), and L 0..100, a and b -128..127 for Lab. The
// colour-management layer's float CMYK is the ink itself: complement CMYK floats
// wherever they are handed to it.

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"
#include "platform/psapi/ImageModes.h"

#include <cstdint>

// Kinds of ColorSpec.
constexpr int32_t kColorSpecBytes = 2;         // 4 bytes
constexpr int32_t kColorSpecBytesWithInks = 3; // 4 bytes, with ink levels
constexpr int32_t kColorSpecDepth = 4;         // 4 bytes, 16-bit values or floats by depth
constexpr int32_t kColorSpecDepthWithInks = 5; // as 4, with ink levels and ink table

struct ColorSpec
{
    int32_t kind = kColorSpecBytes;
    void* data = nullptr; // null in a display-target record
    int16_t space = 0;
    uint8_t reserved[180] = {};
    char profileName[256] = {};
    bool inkLevelsValid = false;
    InkLevelTable inkLevels{};
    int16_t depth = 8;
    InkSchemeTable inkTable{};

    // The reserved block of the swatches' colour messages begins with the channel
    // order: 56 16-bit channel numbers, then a 32-bit 0.
    static constexpr int kChannelOrderCount = psapi::kMaxDocumentChannels;
    int16_t GetChannelOrder(int index) const;
    // Channels 0, 1, ..., 55 in order and the word after them 0.
    void SetChannelOrderInOrder();
};
static_assert(sizeof(ColorSpec::reserved) == 180);
static_assert(sizeof(ColorSpec::profileName) == 256);
static_assert(sizeof(InkLevelTable) == 66);
static_assert(sizeof(InkSchemeTable) == 2372);

// The colour as 4 bytes: kinds below 4 and depth 8 the data bytes; depth 16 the base
// converter's 16-bit rule; depth 32 ColorFloatToBytes. False (bytes untouched) without
// data or for another depth.
bool ColorSpecToBytes(const ColorSpec& spec, uint8_t bytes[4]);
// The colour as float components: kinds below 4 and depth 8 through
// Color8ToComponents, depth 16 through Color16ToComponents, depth 32 as they are.
// Components a space does not use are left as they were.
bool ColorSpecToComponents(const ColorSpec& spec, float components[4]);
