#pragma once
// Small reads of an image record (TImageRect) shared by the filters and the
// composition operators: bits per sample and plane count.

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>

// Bits per sample: the depth field from kind 3 on, 8 before.
inline int32_t ImageSampleBits(const TImageRect& image)
{
    return image.Kind >= 3 ? image.Depth : 8;
}

// An 8-bit sample on the host's 16-bit scale (0..32768): round(b x 32768 / 255).
inline uint32_t Sample8To16(uint32_t b)
{
    return (b * 32768 + 127) / 255;
}

// Planes first..last; 0 when the record is upside down.
inline int32_t ImagePlaneCount(const TImageRect& image)
{
    const int32_t n = int32_t(image.LastChannel) - int32_t(image.FirstChannel) + 1;
    return n > 0 ? n : 0;
}

// Rows and columns of an area; 0 for an inverted one.
inline int32_t AreaRows(const VRect& area)
{
    return area.bottom > area.top ? area.bottom - area.top : 0;
}
inline int32_t AreaColumns(const VRect& area)
{
    return area.right > area.left ? area.right - area.left : 0;
}

// The source request of a filter that reads the area it writes from the
// composite and transparency planes (and the alpha channels when asked): the
// same area, an open image mode, those masks inherited, the rest cleared, and
// a plane count of 3.
inline int16_t RequestSameArea(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                               const VRect& bounds, bool withAlpha)
{
    sourceBounds = bounds;
    sourceChannels = ChannelSelection{};
    sourceChannels.mode = -1;
    sourceChannels.mask[kChannelListComposite] = InheritMask;
    sourceChannels.mask[kChannelListTransparency] = InheritMask;
    if (withAlpha)
        sourceChannels.mask[kChannelListAlpha] = InheritMask;
    sourceMode = 3;
    return 0;
}

// The caller's area, channels and mode as given, with the composite and alpha planes
// inherited: for filters that mix every plane of the pixels they are handed.
inline int16_t RequestGivenWithCompositeAndAlpha(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                                 int32_t& sourceMode, const VRect& bounds,
                                                 const ChannelSelection& channels, int32_t mode)
{
    sourceBounds = bounds;
    sourceMode = mode;
    sourceChannels = channels;
    sourceChannels.mask[kChannelListComposite] = InheritMask;
    sourceChannels.mask[kChannelListAlpha] = InheritMask;
    return 0;
}
