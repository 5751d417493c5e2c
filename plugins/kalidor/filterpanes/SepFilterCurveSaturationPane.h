#pragma once
// The HSL saturation curve of HSB, HSL and black filters. The item's colour is the base marker, the
// image preview's eyedropper the current one.

#include "framework/panes/CurveSaturationPane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurvePane.h"

class SepFilterCurveSaturationPane : public SepFilterCurvePane<CurveSaturationPane>
{
public:
    SepFilterCurveSaturationPane(wxControl* item, int32_t histogramCount, const double* histogram)
        : SepFilterCurvePane(item, SepCurveAxis::kSaturation, histogramCount, histogram)
    {
    }

protected:
    void SetBaseMarker(int32_t position) override { m_redLevel = position; }
    void SetCurrentMarker(int32_t position) override { m_greenLevel = position; }
};
