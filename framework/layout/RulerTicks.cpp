/*
 * Plans a ruler's ticks as plain numbers and then draws them, so that the positions do not depend
 * on the drawer. The plan starts at or before the first pixel and runs to the ruler's length, each
 * labelled tick followed by its minor ones. Drawing walks both lists side by side and uses one
 * routine for both axes.
 */
#include "framework/layout/RulerTicks.h"

#include "framework/layout/CPIDrawerGW.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/LengthUnits.h"

#include <cmath>
#include <cstdint>

namespace {

// Towards zero, with negative values rounded up from 0.00001 below a whole number.
double TruncateTick(double value)
{
    // For example -2.3 gives -2, and -1.999995 gives -2 as well, where plain truncation would give
    // -1; a small rounding error thus does not move a tick by a pixel.
    return value >= 0 ? std::trunc(value) : std::floor(value + 0.99999);
}

} // namespace

RulerTicks PlanRulerTicks(const RulerPainterParams& p, int32_t length)
{
    RulerTicks ticks;
    // Ticks closer than a pixel cannot be drawn apart; a document resolution far below
    // one pixel per inch would otherwise ask for millions of them on every redraw.
    if (!(p.labelSpacing >= 1) || !(p.minorSpacing >= 1) || !(std::trunc(p.labelStep) >= 1))
        return ticks;
    const double start = ConvertUnitValue(p.offset / p.zoom, p.resolution, p.repeatSize, 0, p.unit);
    // A value beyond the integers (or none) cannot be numbered.
    if (!std::isfinite(start) || std::fabs(start) > 1e15 || std::trunc(p.labelStep) > 1e15)
        return ticks;
    const auto k = static_cast<int64_t>(std::trunc(start)) / static_cast<int64_t>(std::trunc(p.labelStep));
    const double m = p.offset / p.labelSpacing;
    // The distance from the last labelled tick to the first pixel. With offset 130 and labels
    // every 50 pixels, m is 2.6 and the phase 30, so the first tick lies at -30; with 50 pixels to
    // a unit and a label step of 1, it is labelled 2.
    const double phase = (m - TruncateTick(m)) * p.labelSpacing;
    double label = std::trunc(static_cast<double>(k) * p.labelStep);
    double x = -phase;
    // Truncation goes towards zero, so at a negative offset the tick found lies at or after the
    // first pixel; one step back covers the stretch before it. Offset -20 with spacing 50 finds
    // label 0 at 20 and starts from -1 at -30.
    if (p.offset < 0) {
        label -= p.labelStep;
        x -= p.labelSpacing;
    }
    for (;;) {
        ticks.majors.push_back({static_cast<int32_t>(TruncateTick(x)), label});
        double c = x + p.minorSpacing;
        double value = p.minorStep;
        do {
            // The count restarts after a long tick: with a minor step of 1 and a long value of 5,
            // every fifth minor tick is long. The comparison is exact, so the steps must add up to
            // the long value precisely.
            const bool isLong = value == p.longTickValue;
            ticks.minors.push_back({static_cast<int32_t>(TruncateTick(c)), isLong, ticks.majors.size() - 1});
            value = isLong ? 0 : value;
            c += p.minorSpacing;
            value += p.minorStep;
        } while (c < x + p.labelSpacing - 1);
        x += p.labelSpacing;
        if (!(length > x))
            break;
        label += p.labelStep;
    }
    return ticks;
}

std::string FormatRulerLabel(double label)
{
    char text[32] = {};
    jovADMBasicSuite4().ValueToString(static_cast<float>(std::fabs(label)), text, sizeof text,
                                      static_cast<ADMUnits>(0), 0, 0);
    return text;
}

void DrawRuler(const VRect& rect, NDrawer* drawer, const RulerPainterParams& p, bool vertical)
{
    jovADMDrawerSuite5 drawers;
    PainterOriginScope scope(drawer, rect, true);
    drawers.SetFont(drawer, static_cast<ADMFont>(2));
    drawers.SetFontSize(drawer, p.fontSize);
    PainterFill(drawer, p.backgroundColour, rect.top, rect.left, rect.bottom, rect.right);
    // Labels are white on a dark background and black on a light one, judged by the red component
    // alone.
    const uint16_t grey = p.backgroundColour.red < 0x7FFF ? 0xFFFF : 0;
    const _t_ADMRGBColor labelColour{grey, grey, grey};
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    const RulerTicks ticks = PlanRulerTicks(p, vertical ? height : width);
    // Lines run across the ruler from `from` to `to`, at a position along it.
    const auto across = [&](int32_t position, int32_t from, int32_t to) {
        if (vertical)
            PainterLine(drawer, rect.left + from, rect.top + position, rect.left + to, rect.top + position);
        else
            PainterLine(drawer, rect.left + position, rect.top + from, rect.left + position, rect.top + to);
    };
    const int32_t depth = vertical ? width : height;
    // Integer arithmetic: font size 7 advances 8 pixels down or 5 across for each character.
    const int32_t advance = vertical ? p.fontSize * 8 / 7 : p.fontSize * 5 / 7;
    size_t minor = 0;
    for (size_t i = 0; i < ticks.majors.size(); ++i) {
        const RulerTicks::Major& major = ticks.majors[i];
        drawers.SetRGBColor(drawer, &p.tickColour);
        across(major.position, 0, depth);
        drawers.SetRGBColor(drawer, &labelColour);
        const std::string text = FormatRulerLabel(major.label);
        int32_t along = major.position + 2;
        // Characters are drawn one by one because a vertical ruler stacks them downwards.
        for (char ch : text) {
            const char one[2] = {ch, 0};
            const _t_ADMPoint at = vertical ? _t_ADMPoint{rect.left + 1, rect.top + along}
                                            : _t_ADMPoint{rect.left + along, rect.top + 1};
            drawers.DrawTextA(drawer, one, &at);
            along += advance;
        }
        drawers.SetRGBColor(drawer, &p.tickColour);
        // The index carries on from one labelled tick to the next, which works because the plan
        // lists minors in the order of their majors. Their lines end at the ruler's far edge, 5 or
        // 3 pixels long.
        for (; minor < ticks.minors.size() && ticks.minors[minor].major == i; ++minor)
            across(ticks.minors[minor].position, depth - (ticks.minors[minor].isLong ? 5 : 3), depth);
    }
}
