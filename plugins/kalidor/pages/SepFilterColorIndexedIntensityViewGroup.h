#pragma once
// The intensities page of indexed-colour filters: the intensity list, the slider and the
// number field (0 to 100 %, code 16662) for the intensity of the selected colours. Menu:
// restore (0), every colour of the filter back to its own lightness.

#include "framework/panes/EditTextIntValuePane.h"
#include "plugins/kalidor/filterpanes/SepFilterPaletteSliderIntensPane.h"
#include "plugins/kalidor/indexed/SepFilterColorIndexedIntensityPane.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedViewGroup.h"

class SepFilterColorIndexedIntensityViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 134, kList = 129, kSlider = 130, kField = 131, kCaption = 132,
                             kUnit = 133;

    SepFilterColorIndexedIntensityViewGroup(BaseADMDialog* dialog, const SepPaletteListSource& source);

    void RunMenuEntry(int32_t entry) override;

    SepFilterColorIndexedIntensityPane* GetList() const { return m_list; }
    SepFilterPaletteSliderIntensPane* GetSlider() const { return m_slider; }
    EditTextIntValuePane* GetField() const { return m_field; }

private:
    SepFilterColorIndexedIntensityPane* m_list = nullptr;
    SepFilterPaletteSliderIntensPane* m_slider = nullptr;
    EditTextIntValuePane* m_field = nullptr;
};
