#pragma once
// The page of median filters: the radius slider and field (0 to 10). Its page menu offers
// "Restaurar", which changes nothing: what a restore would mean for a radius is not settled.

#include "plugins/kalidor/filterpanes/SepFilterETextMedianPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderMedianPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterMedianViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 138, kCaption = 135, kSlider = 136, kField = 137;

    explicit SepFilterMedianViewGroup(BaseADMDialog* dialog);

    SepFilterSliderMedianPane* GetSlider() const { return m_slider; }
    SepFilterETextMedianPane* GetField() const { return m_field; }

private:
    SepFilterSliderMedianPane* m_slider = nullptr;
    SepFilterETextMedianPane* m_field = nullptr;
};
