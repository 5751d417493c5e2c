/*
 * Keeps a table of 256 colours for one colour axis and paints it as a horizontal bar.
 * ItemColorChanged rebuilds the table from the item's colour, and Draw only stretches the table
 * over the current width. The constructor leaves the table black, so a subclass fills its own
 * starting ramp.
 */
#include "plugins/kalidor/filterpanes/SepGradientBasePane.h"

#include "framework/cms/ColorArithmetic.h"
#include "libs/color/HueArithmetic.h"

#include <algorithm>

SepGradientBasePane::SepGradientBasePane(wxControl* item, SepCurveAxis axis, NNativeBitmap activeIcon,
                                         NNativeBitmap inactiveIcon)
    : SepBarPane(item, axis, activeIcon, inactiveIcon)
{
}

void SepGradientBasePane::ItemColorChanged(const CSeparationItem* item)
{
    uint8_t rgb[4];
    // Without an item or a colour the previous ramp stays.
    if (!item || !SepItemRGB(item, rgb))
        return;
    uint8_t h = 0, s = 0, v = 0;
    // After this, v holds the lightness for the HSL axis and the brightness for the others.
    if (GetAxis() == SepCurveAxis::kLightness)
        RGBToHSL8(rgb[0], rgb[1], rgb[2], h, s, v);
    else
        RGBToHSB(rgb[0], rgb[1], rgb[2], h, s, v);
    if (GetAxis() == SepCurveAxis::kSaturation)
        FillRamp(SepCurveAxis::kSaturation, h, v);
    else
        FillRamp(GetAxis(), h, s);
}

void SepGradientBasePane::Draw(NDrawer* drawer)
{
    if (!BeginPanelDraw(drawer))
        return;
    _t_ADMRect area{};
    DrawFrame(drawer, area);
    jovADMDrawerSuite5 drawers;
    const int32_t width = area.right - area.left;
    const int32_t half = width / 2;
    for (int32_t x = 0; x < width && half > 0; ++x) {
        // At width 200, x = 50 gives entry 64. At the odd width 201, half is still 100 and the
        // last column gives 256, which the limit brings back to 255.
        const int32_t entry = std::min(255, int32_t(x * (128.0 / half)));
        const auto& c = m_table[size_t(entry)];
        // Multiplying by 257 maps 0..255 exactly onto 0..65535.
        const _t_ADMRGBColor colour{uint16_t(c[0] * 257), uint16_t(c[1] * 257), uint16_t(c[2] * 257)};
        drawers.SetRGBColor(drawer, &colour);
        const _t_ADMRect column{area.left + x, area.top, area.left + x + 1, area.bottom};
        drawers.FillRect(drawer, &column);
    }
    DrawLock(drawer);
    EndPanelDraw(drawer);
}

void SepGradientBasePane::FillRamp(SepCurveAxis ramp, uint8_t a, uint8_t b)
{
    for (int i = 0; i < 256; ++i) {
        auto& e = m_table[size_t(i)];
        if (ramp == SepCurveAxis::kLightness)
            HSLToRGB(a, b, uint8_t(i), e[0], e[1], e[2]);
        else if (ramp == SepCurveAxis::kSaturation)
            HSVByteToRGB(a, uint8_t(i), b, e[0], e[1], e[2]);
        else
            HSVByteToRGB(a, b, uint8_t(i), e[0], e[1], e[2]);
    }
}
