/*
 * Draws the hue bar as two copies of a spectrum picture, moved sideways by the hue shift.
 * ItemColorChanged updates the shift from the item's colour, and the next Draw uses it; without an
 * item or a colour the last shift stays.
 */
#include "plugins/kalidor/filterpanes/SepSpectrumPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/color/HueArithmetic.h"

SepSpectrumPane::SepSpectrumPane(wxControl* item, int32_t pictureId, NNativeBitmap activeIcon,
                                 NNativeBitmap inactiveIcon)
    : SepBarPane(item, SepCurveAxis::kHue, activeIcon, inactiveIcon), m_pictureId(pictureId)
{
}

void SepSpectrumPane::ItemColorChanged(const CSeparationItem* item)
{
    uint8_t rgb[4];
    if (!item || !SepItemRGB(item, rgb))
        return;
    // The same position the hue curve gives the item's hue.
    m_shift = SepCurvePosition(rgb, SepCurveAxis::kHue);
}

void SepSpectrumPane::Draw(NDrawer* drawer)
{
    if (!BeginPanelDraw(drawer))
        return;
    _t_ADMRect area{};
    DrawFrame(drawer, area);
    jovADMDrawerSuite5 drawers;
    _t_ADMRect saved{};
    drawers.GetClipRect(drawer, &saved);
    // Both copies can reach beyond the bar, so drawing is clipped to it until the saved rectangle
    // is put back.
    drawers.SetClipRect(drawer, &area);
    const double k = (area.right - area.left) / 256.0;
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    // With area.left 0, a width of 256 and a shift of 100, the copies start at 155 and -100.
    const _t_ADMPoint first{int32_t((area.left - m_shift + 255) * k), area.top};
    const _t_ADMPoint second{int32_t((area.left - m_shift) * k), area.top};
    drawers.DrawRecoloredResPicture(drawer, plugin, m_pictureId, &first, ADMRecolorStyle(0));
    drawers.DrawRecoloredResPicture(drawer, plugin, m_pictureId, &second, ADMRecolorStyle(0));
    DrawLock(drawer);
    drawers.SetClipRect(drawer, &saved);
    EndPanelDraw(drawer);
}
