#pragma once
// The host port's record of one document channel, filled from the host's
// channel properties in channel order; the channel helpers of the colorations
// and the document port share it. Zeroed before it is filled: fields a channel
// does not provide stay 0.

#include <cstddef>
#include <cstdint>

struct PSChannelInfo
{
    char name[256];         // UTF-8 (as the host gives it, with its mark), zero-terminated
    int32_t itemIndex;      // the index the channel commands address it by
    uint8_t visible;        // 1 when shown
    uint8_t isAlpha;        // 1 for an alpha or spot channel (it has alpha options)
    int32_t opacity;        // alpha and spot channels only
    int32_t colorIndicates; // enumeration value of the options' colour indication
    int16_t colorKind;      // 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 gray
    int16_t color[4];       // in the kind's order; unused components 0
    uint64_t reserved;      // always 0
};
static_assert(sizeof(PSChannelInfo) == 296);
static_assert(offsetof(PSChannelInfo, itemIndex) == 256 && offsetof(PSChannelInfo, visible) == 260 &&
              offsetof(PSChannelInfo, isAlpha) == 261 && offsetof(PSChannelInfo, opacity) == 264 &&
              offsetof(PSChannelInfo, colorIndicates) == 268 && offsetof(PSChannelInfo, colorKind) == 272 &&
              offsetof(PSChannelInfo, color) == 274 && offsetof(PSChannelInfo, reserved) == 288);
