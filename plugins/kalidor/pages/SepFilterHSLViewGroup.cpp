/*
 * Supplies the shared hue page with HSL's items and lightness data.
 */
#include "plugins/kalidor/pages/SepFilterHSLViewGroup.h"

SepFilterHSLViewGroup::SepFilterHSLViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data)
    : SepFilterHueViewGroup(dialog, data, kItems, data.Lightness())
{
}
