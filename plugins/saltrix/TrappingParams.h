#pragma once
// The parameter block of the trap kernel: what one target channel traps from
// which source channels, through which shape masks and by which method. The
// trapping stage builds one block per target channel and copies it into the
// filter whole (CTrappingIF::SetParameters).

#include "libs/geometric/TImageRect.h"

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kTrapEntries = 57;

// How the trap values an entry reaches become the pixel's value.
enum TrapMethod : int32_t {
    kTrapMaximum = 0, // the darkest value reached
    kTrapAverage = 1, // the mean of the values reached (remainder dropped)
    kTrapMixed = 2,   // the mean of the average and the darkest value
};

struct TrappingParams
{
    // Pixels by which the source area exceeds the destination area on every side.
    int32_t margin;
    // Byte offset of the target channel inside one source pixel.
    int32_t targetChannel;
    // 0 to 255: the target values c with c != 255 and c <= tolerance count as ink,
    // and a pixel is examined only when its own value is at least 255 - tolerance.
    int32_t tolerance;
    // Entries in use, 0 to 57.
    int32_t entryCount;
    // The highest source value that counts as ink, per entry.
    int32_t thresholds[kTrapEntries];
    // Byte offset of each entry's source channel inside one source pixel.
    int32_t sourceChannels[kTrapEntries];
    // The shape of each entry: a window of (bottom - top) rows by (right - left)
    // columns of 32-bit words, ColumnStep 4, PlaneStep 1, RowStep bytes apart.
    // 0x00FFFFFF is outside the shape; any other word is inside, its low byte
    // the shape's lightness there (0 full strength). The top byte is the
    // kernel's scratch: the kernel writes into the masks while it runs.
    TImageRect masks[kTrapEntries];
    // TrapMethod per entry; any other value leaves the pixel's value as it was.
    int32_t methods[kTrapEntries];
};
static_assert(sizeof(TrappingParams) == 10736);
static_assert(offsetof(TrappingParams, thresholds) == 16 && offsetof(TrappingParams, sourceChannels) == 244 &&
              offsetof(TrappingParams, masks) == 472 && offsetof(TrappingParams, methods) == 10504);
