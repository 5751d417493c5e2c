/*
 * Hands the tone group its frame, lightness item and lightness data.
 */
#include "plugins/kalidor/SepFilterWViewGroup.h"

SepFilterWViewGroup::SepFilterWViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data)
    : SepFilterToneViewGroup(dialog, data, kFrame, kLightness, data.Lightness())
{
}
