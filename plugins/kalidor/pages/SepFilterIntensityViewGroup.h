#pragma once
// The strip above the filter pages: the filter's intensity (slider and field, -200 to
// 200 %) and its mode. It shows itself for every filter kind but the median, which has no
// intensity, and hides without a filter; a kind it does not know leaves it as it is.

#include "plugins/kalidor/filterpanes/SepFilterETextIntensPane.h"
#include "plugins/kalidor/filterpanes/SepFilterModePopupPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderIntensityPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterIntensityViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 115, kSlider = 52, kField = 53, kCaption = 54, kUnit = 55, kPopup = 114,
                             kModeCaption = 80;

    explicit SepFilterIntensityViewGroup(BaseADMDialog* dialog);

    // 16163 (the filter being edited) shows or hides the strip.
    void ListenToMessage(int32_t message, void* parameter) override;

    SepFilterSliderIntensityPane* GetSlider() const { return m_slider; }
    SepFilterETextIntensPane* GetField() const { return m_field; }
    SepFilterModePopupPane* GetModePopup() const { return m_popup; }

private:
    SepFilterSliderIntensityPane* m_slider = nullptr;
    SepFilterETextIntensPane* m_field = nullptr;
    SepFilterModePopupPane* m_popup = nullptr;
};
