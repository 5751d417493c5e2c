/*
 * Paints dotted grid lines over a filled background, with the drawer's origin moved so that rect's
 * own coordinates can be used. Each position is a fraction of the height or width; a missing array
 * means no lines in that direction.
 */
#include "framework/layout/CPIGridDrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/PainterParams.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cmath>

int16_t CPIGridDrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    jovADMDrawerSuite5 drawers;
    SetCurrentPort(drawers.GetPortRef(drawer));
    const auto& p = *static_cast<const GridPainterParams*>(params);
    PainterOriginScope scope(drawer, rect, true);
    PainterFill(drawer, p.backgroundColour, rect.top, rect.left, rect.bottom, rect.right);
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    drawers.SetRGBColor(drawer, &p.lineColour);
    const auto dot = [&](int32_t h, int32_t v) {
        const _t_ADMRect r = PainterADMRect(v, h, v + 1, h + 1);
        drawers.FillRect(drawer, &r);
    };
    if (p.horizontalPositions)
        for (int32_t k = 0; k < p.horizontalCount; ++k) {
            // In a height of 100, a position of 0.5 gives y = 50 and the row rect.top + 49; a
            // position of 1 gives the last row, and 0 a row just above the clip.
            const auto y = static_cast<int32_t>(std::round(height * p.horizontalPositions[k]));
            // Dots past the rectangle would fall outside the clip.
            for (int32_t i = 1; i < width; i += 2)
                dot(rect.left + i, rect.top + y - 1);
        }
    if (p.verticalPositions)
        for (int32_t k = 0; k < p.verticalCount; ++k) {
            const auto x = static_cast<int32_t>(std::round(width * p.verticalPositions[k]));
            for (int32_t i = 1; i < height; i += 2)
                dot(rect.left + x - 1, rect.top + i);
        }
    return 0;
}
