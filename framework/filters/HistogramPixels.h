#pragma once
// What the two HSL/HSB histograms share: their source request (the bounds
// asked, the target's composite and transparency channels, RGB) and the walk
// over the source area's pixels, which hands each pixel's first planes to an
// inlined counting function.

#include "framework/filters/ImageRecords.h"
#include "framework/filters/THistogramHSLB.h"
#include "libs/geometric/TImageRect.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <cstring>

inline constexpr int32_t kHostModeRGB = 3;

inline void HistogramSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                                   const VRect& bounds)
{
    sourceBounds = bounds;
    sourceChannels = EmptyChannelSelection();
    sourceChannels.mask[kChannelListComposite] = InheritMask;
    sourceChannels.mask[kChannelListTransparency] = InheritMask;
    sourceMode = kHostModeRGB;
}

inline void CopyHistogramBlock(THistogramHSLB& block, const void* params)
{
    if (params)
        std::memcpy(&block, params, sizeof block);
}

// count(p, planeStep) for every pixel of the area, p at its plane 0; -1 when the
// source is missing, not 8-bit or has fewer than the planes the count reads.
template <class Count>
int16_t ForEachHistogramPixel(const TImageRect* source, const VRect* area, int32_t planes, Count&& count)
{
    if (!source || !area || ImageSampleBits(*source) != 8 || ImagePlaneCount(*source) < planes)
        return -1;
    const int32_t rows = AreaRows(*area);
    const int32_t columns = AreaColumns(*area);
    const ptrdiff_t step = source->ColumnStep;
    const ptrdiff_t plane = source->PlaneStep;
    const uint8_t* row = source->Data + ptrdiff_t(area->top) * source->RowStep + ptrdiff_t(area->left) * step;
    for (int32_t y = 0; y < rows; ++y, row += source->RowStep) {
        const uint8_t* p = row;
        for (int32_t x = 0; x < columns; ++x, p += step)
            count(p, plane);
    }
    return 0;
}
