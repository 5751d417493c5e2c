/*
 * Fixes both ends of a conversion stage whatever the consumer asks for: DescribeSource requests
 * inherited composite planes in mode 3 from upstream, and PullPixels swaps the caller's selection
 * and mode for four planes in mode 4 before the base class does the transfer.
 */
#include "framework/host/stages/CPILayerCConvertHSLBColorSpace.h"

namespace {

constexpr int32_t kRGBMode = 3;
constexpr int32_t kFourPlaneMode = 4;
constexpr uint64_t kFourPlanes = 0xF;

} // namespace

// OwnedImageFilter is the first base, so the filter exists before CPILayerFilterItem receives its
// pointer and outlives it on destruction. Keep that base order.
CPILayerCConvertHSLBColorSpace::CPILayerCConvertHSLBColorSpace(const PSChannelPortsSuite3* suite,
                                                               CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
}

CPILayerCConvertHSLBColorSpace::~CPILayerCConvertHSLBColorSpace() = default;

int16_t CPILayerCConvertHSLBColorSpace::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                                       int32_t* sourceMode, double* sourceScale,
                                                       double* pixelCount, const VRect& rect,
                                                       const ChannelSelection&, int32_t, double scale,
                                                       const ChannelSelection&, int32_t)
{
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    sourceSelection->mask[kChannelListComposite] = InheritMask;
    *sourceMode = kRGBMode;
    return 0;
}

int16_t CPILayerCConvertHSLBColorSpace::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                                   const ChannelSelection&, int32_t, double scale,
                                                   const ChannelSelection* defaults, int32_t depth,
                                                   bool* changed, int32_t id)
{
    // Starting from an empty selection drops any transparency the caller asked for. 0xF sets bits
    // 0 to 3, one per output plane.
    ChannelSelection planes = EmptyChannelSelection();
    planes.mode = kFourPlaneMode;
    planes.mask[kChannelListComposite] = kFourPlanes;
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, planes, kFourPlaneMode, scale, defaults,
                                          depth, changed, id);
}

bool CPILayerCConvertHSLBColorSpace::TransfersTilesAtOnce() const
{
    // The filter decides: one that does not allow bands is still walked a tile at a time.
    return FilterTakesTilesAtOnce();
}
