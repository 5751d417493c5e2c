/*
 * Fixes the two ends of a conversion and leaves the tile work to the ordinary stage and the owned
 * filter. DescribeSource derives the planes to read from the defaults' mode, while PullPixels
 * replaces the requested planes by the ten analysis planes. A small range of messages switches
 * single views on and off here.
 */
#include "framework/host/stages/CPILayerPreKalidor.h"

#include "framework/cms/CPSDraw.h"
#include "framework/host/stages/ColorTypePlanes.h"
#include "framework/host/stages/StageMessages.h"

// The owned filter sits in a base listed before CPILayerFilterItem, so it exists by the time its
// pointer is passed on; swapping the bases would read it before construction.
CPILayerPreKalidor::CPILayerPreKalidor(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
}

CPILayerPreKalidor::~CPILayerPreKalidor() = default;

int16_t CPILayerPreKalidor::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                           int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                           const VRect& rect, const ChannelSelection&, int32_t, double scale,
                                           const ChannelSelection& defaults, int32_t)
{
    // Must come first: it fills the whole selection, and the lines below then overwrite the mode
    // and three of its masks.
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    // The range test keeps the narrowing cast from wrapping: mode 65539 would become 3 and pass
    // for RGB, but takes the -1 branch instead.
    const ColorTypePlanes planes =
        PlanesOfColorType(defaults.mode >= INT16_MIN && defaults.mode <= INT16_MAX
                              ? CPSDraw::ColorTypeOfImageMode(static_cast<int16_t>(defaults.mode))
                              : -1);
    sourceSelection->mode = planes.mode;
    sourceSelection->mask[kChannelListComposite] = planes.compositeMask;
    sourceSelection->mask[kChannelListTransparency] = InheritMask;
    sourceSelection->mask[kChannelListAlpha] = InheritMask;
    *sourceMode = defaults.mode;
    return 0;
}

int16_t CPILayerPreKalidor::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                       const ChannelSelection&, int32_t mode, double scale,
                                       const ChannelSelection* defaults, int32_t depth, bool* changed,
                                       int32_t id)
{
    ChannelSelection planes = EmptyChannelSelection();
    planes.mode = 3;
    planes.mask[kChannelListComposite] = kAnalysisPlanes;
    if (defaults) {
        planes.mask[kChannelListTransparency] = defaults->mask[kChannelListTransparency];
        planes.mask[kChannelListAlpha] = defaults->mask[kChannelListAlpha];
    }
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, planes, mode, scale, defaults, depth,
                                          changed, id);
}

void CPILayerPreKalidor::ListenToMessage(int32_t message, void* parameter)
{
    // Seven consecutive messages are handled here and not passed on; a parameter that yields no id
    // changes nothing.
    if (message < StageMessages::kViewFirst || message > StageMessages::kViewFirst + 6) {
        CPILayerFilterItem::ListenToMessage(message, parameter);
        return;
    }
    int32_t id = 0;
    if (StageMessages::ViewIdOf(parameter, &id))
        StageMessages::SetViewActive(*this, message != StageMessages::kViewFirst, id);
}

bool CPILayerPreKalidor::TransfersTilesAtOnce() const
{
    return FilterTakesTilesAtOnce();
}
