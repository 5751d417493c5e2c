/*
 * Ties a slider to an integer owned elsewhere: the constructor shows its value and Broadcast
 * writes changes back.
 */
#include "plugins/kalidor/SepAutomaticSliderIntensityPane.h"

#include "framework/host/module/ADMSuiteObjects.h"

SepAutomaticSliderIntensityPane::SepAutomaticSliderIntensityPane(wxControl* item, int32_t* boundValue)
    : SliderPartsPane(item, nullptr), m_bound(boundValue)
{
    SetParts(kParts);
    if (item) {
        sADMItem.SetMinIntValue(item, 0);
        sADMItem.SetMaxIntValue(item, kMaximum);
        if (m_bound)
            sADMItem.SetIntValue(item, *m_bound);
    }
}

SepAutomaticSliderIntensityPane::~SepAutomaticSliderIntensityPane() = default;

void SepAutomaticSliderIntensityPane::Broadcast(int32_t value)
{
    // Without a bound integer the change is dropped; nothing is sent to listeners either way.
    if (m_bound)
        *m_bound = value;
}
