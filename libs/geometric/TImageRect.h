#pragma once
// The description of one memory image handed to the pixel functions, the host
// port and the filters. The sample of channel position i (FirstChannel ..
// LastChannel) of pixel (x, y) lies at
//   Data + (y - Bounds.top)·RowStep + (x - Bounds.left)·ColumnStep
//        + (ChannelTable[i] - FirstChannel)·PlaneStep,
// so Data addresses the first pixel of Bounds (bounds can be moved over the
// same memory tile after tile). Kinds below 3 have 8-bit samples; from kind 3
// on Depth gives 8 or 16 bits.
//
// Other names for the same bytes (the host port's and the filters'): Kind
// version, ColumnStep colBytes, RowStep rowBytes, PlaneStep planeBytes,
// ChannelTable channelMap (56 entries there, plus padding), Reserved the mask
// pointer, Depth the low half of a 32-bit depth.

#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>

// A transparency plane beside an image.
struct TImageMask
{
    uint64_t reserved0;
    uint8_t* data;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t reserved1;
};
static_assert(sizeof(TImageMask) == 32);
static_assert(offsetof(TImageMask, data) == 8 && offsetof(TImageMask, rowBytes) == 16 &&
              offsetof(TImageMask, colBytes) == 20 && offsetof(TImageMask, reserved1) == 24);

inline constexpr int kImageRectChannels = 58;

struct TImageRect
{
    int32_t Kind;
    VRect Bounds;
    int16_t FirstChannel;
    int16_t LastChannel;
    int32_t ColumnStep;
    int32_t RowStep;
    int32_t PlaneStep;
    int16_t ChannelTable[kImageRectChannels];
    uint8_t* Data;
    // Zero in this library's descriptions; the host port keeps the mask there.
    union {
        uint8_t Reserved[8];
        TImageMask* Mask;
    };
    int16_t Depth;
    int16_t DepthHigh;
};
static_assert(sizeof(TImageRect) == 176);
static_assert(offsetof(TImageRect, Bounds) == 4 && offsetof(TImageRect, FirstChannel) == 20 &&
              offsetof(TImageRect, LastChannel) == 22 && offsetof(TImageRect, ColumnStep) == 24 &&
              offsetof(TImageRect, RowStep) == 28 && offsetof(TImageRect, PlaneStep) == 32 &&
              offsetof(TImageRect, ChannelTable) == 36 && offsetof(TImageRect, Data) == 152 &&
              offsetof(TImageRect, Reserved) == 160 && offsetof(TImageRect, Depth) == 168);
