/*
 * Tells the chain which source a coverage tile needs and passes on the figures its filter has
 * counted. InkovarSourceSelection narrows the channels and also serves the thumbnail stage, so
 * both number channels alike when they inherit.
 */
#include "plugins/inkovar/CPILayerInkovar.h"

#include <algorithm>
#include <iterator>

ChannelSelection InkovarSourceSelection(const ChannelSelection& requested, const ChannelSelection& defaults)
{
    ChannelSelection source = EmptyChannelSelection();
    source.mode = defaults.mode;
    // Each list inherits on its own: one may use the request's mask while the other takes the
    // default.
    for (const int32_t list : {kChannelListComposite, kChannelListAlpha}) {
        const uint64_t mask = requested.mask[list];
        source.mask[list] = mask == InheritMask ? defaults.mask[list] : mask;
    }
    std::copy(std::begin(defaults.map), std::end(defaults.map), std::begin(source.map));
    return source;
}

// The filter exists by now because OwnedImageFilter is the first base and is constructed before
// CPILayerFilterItem.
CPILayerInkovar::CPILayerInkovar(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
}

CPILayerInkovar::~CPILayerInkovar() = default;

int16_t CPILayerInkovar::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                        int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                        const VRect& rect, const ChannelSelection& selection, int32_t,
                                        double scale, const ChannelSelection& defaults, int32_t id)
{
    VRect area{};
    // Aligned in a local, so *sourceRect stays unwritten when the view is missing.
    if (!AlignToView(id, rect, &area, pixelCount))
        return -109;
    *sourceRect = area;
    *sourceSelection = InkovarSourceSelection(selection, defaults);
    *sourceMode = sourceSelection->mode;
    *sourceScale = scale;
    return 0;
}

double CPILayerInkovar::GetInkAmount(int32_t channel) const
{
    return m_ownedFilter->GetInkAmount(channel);
}

double CPILayerInkovar::GetAreaCoverage(int32_t channel) const
{
    return m_ownedFilter->GetAreaCoverage(channel);
}
