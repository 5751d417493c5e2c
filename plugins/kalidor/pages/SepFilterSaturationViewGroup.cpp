/*
 * Ties the shared single-curve page to the saturation frame, item ids, codes and histogram, which
 * may be null.
 */
#include "plugins/kalidor/pages/SepFilterSaturationViewGroup.h"

SepFilterSaturationViewGroup::SepFilterSaturationViewGroup(BaseADMDialog* dialog,
                                                           const SepFilterPageData& data)
    : SepFilterToneViewGroup(dialog, data, kFrame, kSaturation, data.Saturation())
{
}
