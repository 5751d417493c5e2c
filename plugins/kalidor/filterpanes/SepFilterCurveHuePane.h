#pragma once
// The hue curve of HSB and HSL filters, drawn rotated so that the separation item's hue
// sits in the middle. Shift+Ctrl with the image preview's eyedropper selects the hues
// around the picked one in the curve, unless the curve is locked.

#include "framework/panes/CurveHue256Pane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurvePane.h"

class SepFilterCurveHuePane : public SepFilterCurvePane<CurveHue256Pane>
{
public:
    SepFilterCurveHuePane(wxControl* item, int32_t histogramCount, const double* histogram);

protected:
    void SetBaseMarker(int32_t position) override { m_hueShift = position; }
    void SetCurrentMarker(int32_t position) override { m_markerHue = position; }
    bool OwnMessage(int32_t message, void* parameter) override;

private:
    void SelectHue(const EyedropperSample& sample);
};
