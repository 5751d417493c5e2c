#pragma once
// The HSL lightness curve of HSL, black and white filters. The item's colour is the base marker, the
// image preview's eyedropper the current one.

#include "framework/panes/CurveLightPane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurvePane.h"

class SepFilterCurveLightPane : public SepFilterCurvePane<CurveLightPane>
{
public:
    SepFilterCurveLightPane(wxControl* item, int32_t histogramCount, const double* histogram)
        : SepFilterCurvePane(item, SepCurveAxis::kLightness, histogramCount, histogram)
    {
    }

protected:
    void SetBaseMarker(int32_t position) override { m_redLevel = position; }
    void SetCurrentMarker(int32_t position) override { m_greenLevel = position; }
};
