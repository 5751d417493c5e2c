/*
 * Builds the intensity and mode controls and shows or hides them to suit the filter being edited.
 */
#include "plugins/kalidor/pages/SepFilterIntensityViewGroup.h"

#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparationFilter.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"

SepFilterIntensityViewGroup::SepFilterIntensityViewGroup(BaseADMDialog* dialog)
    : SepFilterViewGroup(dialog, kFrame)
{
    m_slider = Own(new SepFilterSliderIntensityPane(Item(kSlider)));
    m_field = Own(new SepFilterETextIntensPane(Item(kField)));
    AddCaption(kCaption);
    AddUnitLabel(kUnit);
    m_popup = Own(new SepFilterModePopupPane(Item(kPopup)));
    AddCaption(kModeCaption);
    // Pair needs both controls, so it follows their creation.
    Pair(m_slider, m_field);
}

void SepFilterIntensityViewGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message != KalidorMessages::kFilterCurrent) {
        ItemPane::ListenToMessage(message, parameter);
        return;
    }
    const auto* filter = static_cast<const CSeparationFilter*>(parameter);
    // The median has to be caught here: SetOfKind knows it too and returns 9, which would pass the
    // test below and show the strip.
    if (!filter || filter->GetFilterType() == CSepFilterMedian::kType)
        Hide();
    else if (SepOptionsTabPane::SetOfKind(filter->GetFilterType()) >= 0)
        Show(true);
}
