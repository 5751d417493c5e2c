#pragma once
// The hue spectrum under the hue curves, rotated like the curve above it so that the
// separation item's hue sits in the middle: the plug-in's spectrum picture drawn twice,
// end to end, starting at the shifted hue.

#include "plugins/kalidor/filterpanes/SepBarPane.h"

class SepSpectrumPane : public SepBarPane
{
public:
    SepSpectrumPane(wxControl* item, int32_t pictureId, NNativeBitmap activeIcon, NNativeBitmap inactiveIcon);

    void Draw(NDrawer* drawer) override;
    // The hue at the bar's left edge, 0..254.
    int32_t GetHueShift() const { return m_shift; }

protected:
    void ItemColorChanged(const CSeparationItem* item) override;

private:
    int32_t m_pictureId;
    int32_t m_shift = 0;
};
