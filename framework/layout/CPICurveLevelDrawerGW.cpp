/*
 * Draws a level curve with a red marker and optional green and blue ones over a backdrop or a
 * plain fill. The backdrop or fill is placed in image coordinates before the origin changes, while
 * markers, curve and dots follow under the origin scope. Markers on the same pixel are shortened
 * from the top, and the curve comes last so that it covers them.
 */
#include "framework/layout/CPICurveLevelDrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/PainterParams.h"
#include "framework/layout/StrokeCurve.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/CCurveBezier.h"

#include <optional>

namespace {

constexpr _t_ADMRGBColor kRed{65535, 0, 0};
constexpr _t_ADMRGBColor kGreen{0, 65535, 0};
constexpr _t_ADMRGBColor kBlue{0, 0, 65535};

// The colour is set first because PainterLine takes none and draws in the drawer's current colour.
void Marker(NDrawer* drawer, const _t_ADMRGBColor& colour, int32_t x, int32_t from, int32_t to)
{
    jovADMDrawerSuite5().SetRGBColor(drawer, &colour);
    PainterLine(drawer, x, from, x, to);
}

} // namespace

int16_t CPICurveLevelDrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    jovADMDrawerSuite5 drawers;
    SetCurrentPort(drawers.GetPortRef(drawer));
    const auto& p = *static_cast<const LevelCurvePainterParams*>(params);
    if (p.backdrop) {
        const _t_ADMPoint at{0, 0};
        drawers.DrawADMImage(drawer, p.backdrop, &at);
    } else if (p.curve) {
        // Without a backdrop the curve lies on the panel's own colour.
        PainterFill(drawer, p.backgroundColour, 0, 0, rect.bottom - rect.top, rect.right - rect.left);
    }
    // Without a curve the markers are left out too, and a backdrop, if given, is all that shows.
    if (!p.curve)
        return 0;
    PainterOriginScope scope(drawer, rect, true);
    const int32_t top = rect.top;
    const int32_t bottom = rect.bottom;
    // Starting heights for markers that share a pixel. With top 0 and bottom 100, half is 49 and
    // quarter is 74.
    const int32_t half = top + (bottom - top) / 2 - 1;
    const int32_t quarter = top + (bottom - top) * 3 / 4 - 1;
    // A level of -1 means that the marker is absent; it yields no value, so that it cannot be
    // taken for a position.
    const auto at = [&](int32_t level) -> std::optional<int32_t> {
        if (level == -1)
            return std::nullopt;
        return TruncatedPixel(level * p.xScale);
    };
    const int32_t red = TruncatedPixel(p.redLevel * p.xScale);
    const std::optional<int32_t> green = at(p.greenLevel);
    const std::optional<int32_t> blue = at(p.blueLevel);
    Marker(drawer, kRed, red, top - 1, bottom - 1);
    if (green)
        Marker(drawer, kGreen, *green, *green == red ? half : top - 1, bottom - 1);
    if (blue) {
        // The order red, green, blue matters, since later markers cover the lower part of earlier
        // ones. If all three meet in a height of 100, red shows from -1, green from 49 and blue
        // from 74; if blue meets just one of them, it starts at 49.
        const bool onRed = *blue == red;
        const bool onGreen = green && *blue == *green;
        const int32_t from = onRed && onGreen ? quarter : onRed || onGreen ? half : top - 1;
        Marker(drawer, kBlue, *blue, from, bottom - 1);
    }
    drawers.SetRGBColor(drawer, &p.curveColour);
    StrokeCurve(p.curve, drawer, 0, p.strokeRect, p.xScale, p.yScale);
    PaintCurveDots(p.curve, drawer, p.xScale, p.yScale);
    return 0;
}
