/*
 * Builds the median page from an owned slider and field, made in that order, plus a caption.
 */
#include "plugins/kalidor/pages/SepFilterMedianViewGroup.h"

SepFilterMedianViewGroup::SepFilterMedianViewGroup(BaseADMDialog* dialog) : SepFilterViewGroup(dialog, kFrame)
{
    m_slider = Own(new SepFilterSliderMedianPane(Item(kSlider)));
    m_field = Own(new SepFilterETextMedianPane(Item(kField)));
    AddCaption(kCaption);
}
