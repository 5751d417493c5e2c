#pragma once
// The HSB brightness curve of HSB filters. The item's colour is the base marker, the
// image preview's eyedropper the current one.

#include "framework/panes/CurveBrightPane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurvePane.h"

class SepFilterCurveBrightPane : public SepFilterCurvePane<CurveBrightPane>
{
public:
    SepFilterCurveBrightPane(wxControl* item, int32_t histogramCount, const double* histogram)
        : SepFilterCurvePane(item, SepCurveAxis::kBrightness, histogramCount, histogram)
    {
    }

protected:
    void SetBaseMarker(int32_t position) override { m_redLevel = position; }
    void SetCurrentMarker(int32_t position) override { m_greenLevel = position; }
};
