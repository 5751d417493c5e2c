#pragma once
// The page of Lab filters: the colour tolerance (slider and field, 0 to 400 %) and the
// reference-colour chip. Its page menu offers "Restaurar", which changes nothing: what a
// restore would mean for a tolerance and a colour is not settled.

#include "plugins/kalidor/filterpanes/SepFilterColorProfilePane.h"
#include "plugins/kalidor/filterpanes/SepFilterETextFuzzinessPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderFuzzinessPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterLABViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 147, kCaption = 142, kSlider = 143, kField = 144, kColorCaption = 145,
                             kChip = 146;

    explicit SepFilterLABViewGroup(BaseADMDialog* dialog);

    SepFilterSliderFuzzinessPane* GetSlider() const { return m_slider; }
    SepFilterETextFuzzinessPane* GetField() const { return m_field; }
    SepFilterColorProfilePane* GetChip() const { return m_chip; }

private:
    SepFilterSliderFuzzinessPane* m_slider = nullptr;
    SepFilterETextFuzzinessPane* m_field = nullptr;
    SepFilterColorProfilePane* m_chip = nullptr;
};
