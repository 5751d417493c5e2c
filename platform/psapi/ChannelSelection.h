// The 176-byte channel selection shared by layer filter stages, views, the
// layer ports and the channel-pixels helper: which channels of a document take
// part, per channel list, and the host channel type of each alpha position.
#pragma once

#include <cstddef>
#include <cstdint>

// Positions of the seven channel lists of a layer port, also the order of the
// masks in the record.
enum ChannelListIndex : int32_t {
    kChannelListComposite = 0,
    kChannelListTransparency = 1,
    kChannelListLayerMask = 2,
    kChannelListMergedComposite = 3,
    kChannelListMergedTransparency = 4,
    kChannelListAlpha = 5,
    kChannelListSelection = 6,
    kChannelListCount = 7
};

// Bit p of a mask names the channel at position p of its list (at most 57 bits).
constexpr int32_t kChannelSelectionMapSize = 56;
// In a request: "take the mask of the reference selection" (the 57 low bits).
constexpr uint64_t InheritMask = 0x01FFFFFFFFFFFFFFull;

struct ChannelSelection
{
    int32_t mode;                          // host image mode; -1 leaves it open
    int32_t reserved;                      // padding, never read
    uint64_t mask[kChannelListCount];      // one mask per channel list, in ChannelListIndex order
    int16_t map[kChannelSelectionMapSize]; // host channel type of each alpha position; 0 unused
};
static_assert(sizeof(ChannelSelection) == 176);
static_assert(offsetof(ChannelSelection, mode) == 0);
static_assert(offsetof(ChannelSelection, mask) == 8);
static_assert(offsetof(ChannelSelection, mask) + 8 * kChannelListTransparency == 16);
static_assert(offsetof(ChannelSelection, mask) + 8 * kChannelListLayerMask == 24);
static_assert(offsetof(ChannelSelection, mask) + 8 * kChannelListSelection == 56);
static_assert(offsetof(ChannelSelection, map) == 64);

// A selection is set when at least one of its masks is not zero.
constexpr bool ChannelSelectionIsSet(const ChannelSelection& s)
{
    for (uint64_t m : s.mask) {
        if (m != 0) {
            return true;
        }
    }
    return false;
}

// Mode -1, no masks, an empty map.
constexpr ChannelSelection EmptyChannelSelection()
{
    return ChannelSelection{-1, 0, {}, {}};
}
