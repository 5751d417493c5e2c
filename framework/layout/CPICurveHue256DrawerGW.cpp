/*
 * Draws a hue curve over two periods laid side by side, in the order backdrop or plain fill,
 * markers, curve and dots, so the curve stays visible over the markers. Positions are hues
 * multiplied by xScale, and the left edge of rect tells how far the view is scrolled. Without a
 * curve nothing is drawn.
 */
#include "framework/layout/CPICurveHue256DrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/PainterParams.h"
#include "framework/layout/StrokeCurve.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cmath>

namespace {

constexpr _t_ADMRGBColor kRed{65535, 0, 0};
constexpr _t_ADMRGBColor kGreen{0, 65535, 0};

} // namespace

int16_t CPICurveHue256DrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    jovADMDrawerSuite5 drawers;
    SetCurrentPort(drawers.GetPortRef(drawer));
    const auto& p = *static_cast<const HueCurvePainterParams*>(params);
    if (!p.curve)
        return 0;
    PainterOriginScope scope(drawer, rect, true);
    if (p.backdrop) {
        const _t_ADMPoint first{0, 0};
        // The second copy begins where the first period ends, at 256 hues: with an xScale of 1.5
        // that is pixel 384.
        const _t_ADMPoint second{TruncatedPixel(256 * p.xScale), 0};
        drawers.DrawADMImage(drawer, p.backdrop, &first);
        drawers.DrawADMImage(drawer, p.backdrop, &second);
    } else {
        // Without a backdrop the curve lies on the panel's own colour.
        PainterFill(drawer, p.backgroundColour, rect.top, rect.left, rect.bottom, rect.right);
    }
    // The first visible hue decides in which period a marker shows.
    const double firstHue = p.xScale != 0 ? std::round(rect.left / p.xScale) : 0;
    // A green hue of -1 means no green marker. With an xScale of 2 and rect.left 200, the first
    // visible hue is 100, so a green hue of 40 moves to 295 and is drawn at pixel 590.
    const bool hasGreen = p.greenHue != -1;
    const int32_t green =
        hasGreen ? TruncatedPixel((firstHue < p.greenHue ? p.greenHue : p.greenHue + 255.0) * p.xScale) : 0;
    const int32_t red = TruncatedPixel((firstHue < 128 ? p.redHue : p.redHue + 255.0) * p.xScale);
    const int32_t top = rect.top;
    const int32_t bottom = rect.bottom;
    // When both markers fall on the same pixel they share the height. For top 0 and bottom 100,
    // green runs from 49 to 99 and red from -1 to 49, so neither hides the other.
    const bool stacked = hasGreen && green == red;
    if (hasGreen) {
        drawers.SetRGBColor(drawer, &kGreen);
        PainterLine(drawer, green, stacked ? top + (bottom - top) / 2 - 1 : top - 1, green, bottom - 1);
    }
    drawers.SetRGBColor(drawer, &kRed);
    PainterLine(drawer, red, top - 1, red, stacked ? bottom - (bottom - top) / 2 - 1 : bottom - 1);
    drawers.SetRGBColor(drawer, &p.curveColour);
    StrokeCurve(p.curve, drawer, 0, p.strokeRect, p.xScale, p.yScale);
    PaintCurveDots(p.curve, drawer, p.xScale, p.yScale);
    return 0;
}
