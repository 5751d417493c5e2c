#pragma once
// How the file ports and the rendering cache count the planes of a channel selection:
// bits 0 to 31 of each of its seven words are channels, in word order.

#include "platform/psapi/ChannelSelection.h"

#include <bit>
#include <cstdint>

namespace tvrk::extensions {

inline int32_t SelectedPlaneCount(const ChannelSelection& selection)
{
    int32_t count = 0;
    for (uint64_t word : selection.mask)
        count += std::popcount(word & 0xFFFFFFFFu);
    return count;
}

// The plane of the transparency channel among the selected ones, or -1.
inline int32_t SelectedTransparencyPlane(const ChannelSelection& selection)
{
    if ((selection.mask[kChannelListTransparency] & 1u) == 0)
        return -1;
    int32_t index = 0;
    for (int32_t word = 0; word < kChannelListTransparency; ++word)
        index += std::popcount(selection.mask[word] & 0xFFFFFFFFu);
    return index;
}

} // namespace tvrk::extensions
