/*
 * Ties the shared single-curve page to the lightness items, codes and histogram.
 */
#include "plugins/kalidor/pages/SepFilterWViewGroup.h"

SepFilterWViewGroup::SepFilterWViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data)
    : SepFilterToneViewGroup(dialog, data, kFrame, kLightness, data.Lightness())
{
}
