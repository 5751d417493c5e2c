#include "plugins/kalidor/pages/SepFilterColorIndexedIntensityViewGroup.h"

#include "plugins/kalidor/KalidorMessages.h"

SepFilterColorIndexedIntensityViewGroup::SepFilterColorIndexedIntensityViewGroup(
    BaseADMDialog* dialog, const SepPaletteListSource& source)
    : SepFilterViewGroup(dialog, kFrame)
{
    m_list = Own(new SepFilterColorIndexedIntensityPane(Item(kList), source.controller, source.palette,
                                                        source.layout, source.filler, nullptr));
    SepFilterColorIndexedViewGroup::PresentPalette(m_list);
    m_slider = Own(new SepFilterPaletteSliderIntensPane(Item(kSlider)));
    m_field = AddNumberField(kField, 0, 100, KalidorMessages::kPaletteIntensity);
    AddCaption(kCaption);
    AddUnitLabel(kUnit);
    // The slider and the field set the selected colours' intensity; the list tells the
    // slider the row picked and how many rows are selected.
    m_slider->AddListener(m_list);
    Pair(m_slider, m_field);
    m_list->AddListener(m_slider);
}

void SepFilterColorIndexedIntensityViewGroup::RunMenuEntry(int32_t entry)
{
    if (entry == 0)
        m_list->ResetIntensities();
}
