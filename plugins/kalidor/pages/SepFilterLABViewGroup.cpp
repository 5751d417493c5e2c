/*
 * Builds the tolerance controls and the colour chip.
 */
#include "plugins/kalidor/pages/SepFilterLABViewGroup.h"

SepFilterLABViewGroup::SepFilterLABViewGroup(BaseADMDialog* dialog) : SepFilterViewGroup(dialog, kFrame)
{
    m_slider = Own(new SepFilterSliderFuzzinessPane(Item(kSlider)));
    m_field = Own(new SepFilterETextFuzzinessPane(Item(kField)));
    m_chip = Own(new SepFilterColorProfilePane(Item(kChip)));
    AddCaption(kCaption);
    AddCaption(kColorCaption);
    // Comes last because m_slider and m_field are null until created above.
    Pair(m_slider, m_field);
}
