/*
 * Builds two tone curves over their ramps and turns menu entries into curve presets.
 */
#include "plugins/kalidor/pages/SepFilterKViewGroup.h"

SepFilterKViewGroup::SepFilterKViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data)
    : SepFilterViewGroup(dialog, kFrame)
{
    m_lightCurve = AddToneRow<SepFilterCurveLightPane>(kLightness, data.Lightness(), data, m_lightBar);
    m_saturationCurve =
        AddToneRow<SepFilterCurveSaturationPane>(kSaturation, data.Saturation(), data, m_saturationBar);
}

void SepFilterKViewGroup::RunMenuEntry(int32_t entry)
{
    // Both curves use presets 1 and 2: entries 0 and 1 add one, entries 3 and 4 subtract two.
    if (entry == 0 || entry == 1)
        RunCurvePreset(m_lightCurve, entry + 1, 0, kToneTableEntries, true);
    else if (entry == 3 || entry == 4)
        RunCurvePreset(m_saturationCurve, entry - 2, 0, kToneTableEntries, true);
}
