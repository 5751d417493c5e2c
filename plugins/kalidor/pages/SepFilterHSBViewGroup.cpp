/*
 * Supplies the shared hue page with HSB's items and brightness data.
 */
#include "plugins/kalidor/pages/SepFilterHSBViewGroup.h"

SepFilterHSBViewGroup::SepFilterHSBViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data)
    : SepFilterHueViewGroup(dialog, data, kItems, data.Brightness())
{
}
