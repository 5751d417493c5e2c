/*
 * Draws the tile through its base class, declines each tracking event and refreshes the stage when
 * the repeat overlay changes.
 */
#include "framework/host/preview/CPIRepeatDistanceComponent.h"

CPIRepeatDistanceComponent::CPIRepeatDistanceComponent(const VRapport& description)
    : CPIRepeatTileComponent(description, kRepeatOverlay)
{
}

CPIRepeatDistanceComponent::~CPIRepeatDistanceComponent() = default;

bool CPIRepeatDistanceComponent::Track(VPoint, double, int32_t, uint8_t& continueFlag, uint8_t&,
                                       jovADMTracker*, void*, void*)
{
    continueFlag = 1;
    return false;
}

void CPIRepeatDistanceComponent::ListenToMessage(int32_t message, void* parameter)
{
    // Tested before the base is called, because the base drops a message with a null parameter and
    // this one needs no parameter.
    if (message == kRepeatOverlay)
        RefreshStage(-1, false);
    else
        CPIRepeatTileComponent::ListenToMessage(message, parameter);
}
