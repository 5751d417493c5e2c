/*
 * Hands the hue group its items and the page's lightness data.
 */
#include "plugins/kalidor/SepFilterHSLViewGroup.h"

SepFilterHSLViewGroup::SepFilterHSLViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data)
    : SepFilterHueViewGroup(dialog, data, kItems, data.Lightness())
{
}
