/*
 * Draws 256 values as vertical lines, one per pixel column. A first pass sorts the values into a
 * table by size and finds the size below which nearly all of them lie; the scale comes from that,
 * so a few very large values do not flatten the rest.
 */
#include "framework/layout/CPIHistogramDrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/PainterParams.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <algorithm>
#include <array>
#include <cmath>

int16_t CPIHistogramDrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    jovADMDrawerSuite5 drawers;
    SetCurrentPort(drawers.GetPortRef(drawer));
    const auto& p = *static_cast<const HistogramPainterParams*>(params);
    PainterOriginScope scope(drawer, rect, true);
    PainterFill(drawer, p.backgroundColour, rect.top, rect.left, rect.bottom, rect.right);
    if (!p.values)
        return 0;
    const double height = static_cast<double>(rect.bottom) - rect.top;
    if (height <= 0)
        return 0;
    // For a height of 100 the threshold is 244.8, so at least 245 of the 256 values must be
    // covered.
    const double threshold = (height - 4) * 255 / height;
    double max = 0;
    for (int i = 0; i < 256; ++i)
        if (p.values[i] > max)
            max = p.values[i];
    double bucket = std::trunc(max / height);
    if (bucket <= 0)
        bucket = 1;
    std::array<double, 256> counts{};
    for (int i = 0; i < 256; ++i) {
        const double level = std::trunc(p.values[i] / bucket);
        if (std::isnan(level))
            continue;
        // Tall rectangles with large values reach past the table: kept at its ends.
        counts[static_cast<size_t>(std::clamp(level, 0.0, 255.0))] += 1;
    }
    int n = 0;
    double sum = 0;
    while (threshold > sum && n < 256) {
        sum += counts[static_cast<size_t>(n)];
        ++n;
    }
    // With a height of 100, a largest value of 1000 and n = 49, bucket is 10 and scale 0.1, so a
    // value of 500 stands 50 high.
    const double scale = height / ((n + 1) * bucket * 2);
    const int32_t width = rect.right - rect.left;
    drawers.SetRGBColor(drawer, &p.lineColour);
    for (int32_t i = 0; i < width; ++i) {
        // A width of 512 gives each level two columns; at 128 every second level is skipped.
        const auto level = static_cast<size_t>(static_cast<int64_t>(i) * 256 / width);
        double bar = scale * p.values[level];
        if (bar == 0 || std::isnan(bar))
            continue;
        bar = std::min(bar, height);
        const int32_t h = rect.left + i;
        PainterLine(drawer, h, static_cast<int32_t>(rect.bottom - bar), h, rect.bottom - 1);
    }
    return 0;
}
