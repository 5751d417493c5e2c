/*
 * Builds hue presets over four turns of 255 positions, so that a pattern crossing either end of
 * the circle has its continuation beside it. Flat and notch presets walk 32 rounded steps, eight
 * to a turn; band and table presets append the same points at four offsets. Each call starts from
 * an empty curve, and a preset not allowed in the current mode leaves it empty.
 */
#include "libs/geometric/CCurveHue256.h"

#include <cmath>
#include <initializer_list>

CCurveHue256::CCurveHue256(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveHue256::CCurveHue256(const CCurveHue256& other) = default;

CCurveHue256::~CCurveHue256() = default;

namespace {
// One of the 32 steps of the circle from -255: k · 31.875, rounded half away from zero.
int32_t Step(int32_t k)
{
    // Rounding the product instead of adding a rounded step keeps errors from building up: k = 1
    // gives 32, yet k = 8 gives exactly 255.
    return static_cast<int32_t>(std::round(k * 31.875));
}
} // namespace

void CCurveHue256::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    Reset();
    if (preset >= 1 && preset <= 4 && GetMode() != 0)
        return;
    switch (preset) {
    case 1:
        AppendFlat(0);
        break;
    case 2:
        AppendFlat(100);
        break;
    case 3:
        // Hue 0 and hue 255 are the same place on the circle, and the notch is worked out from
        // 255.
        AppendNotch(parameters.p0 == 0 ? 255 : parameters.p0);
        break;
    case 4:
        AppendBand(parameters);
        break;
    case 5:
        if (GetMode() == 1) {
            const int32_t offsets[] = {-255, 0, 255, 510};
            AppendFromTable(offsets, 4);
        }
        break;
    default:
        break;
    }
}

void CCurveHue256::AppendFlat(int32_t h)
{
    for (int32_t k = 0; k < 32; ++k) {
        // The anchors run from -255 to 733, with controls half a step (15.9375) to each side.
        const int32_t v = Step(k) - 255;
        AppendPoint({h, v, h, static_cast<int32_t>(v - 15.9375), h, static_cast<int32_t>(v + 15.9375)});
    }
}

void CCurveHue256::AppendNotch(int32_t c)
{
    // Shifts the steps so that one falls near c in each turn. For c = 128 the start is -240, and
    // step 3 gives l = -128 and m = 127, inside the window 112.06 to 143.94; four points then dip
    // to 0 between -144 and -111.
    const int32_t start = static_cast<int32_t>((c - 128) % 32 + 15.9375) - 255;
    const int32_t w = static_cast<int32_t>(start + 15.9375);
    // The point before the first, which the first is joined to; it is not appended.
    BezierPoint previous{100, w, 100, w, 100, w};
    const auto appendJoined = [this, &previous](int32_t outH, int32_t outV) {
        BezierPoint point{0, 0, 0, 0, outH, outV};
        SetJoinAnchor(point, previous);
        AppendPoint(point);
        previous = point;
    };
    for (int32_t k = 0; k < 32; ++k) {
        const int32_t l = static_cast<int32_t>(start + Step(k) + 15.9375);
        // The remainder of a negative l is negative or zero, so 255 is added to bring m to 1 ..
        // 255.
        const int32_t m = l < 0 ? l % 255 + 255 : l % 255;
        if (c - 15.9375 <= m && m <= c + 15.9375) {
            appendJoined(100, l - 16);
            appendJoined(0, l - 5);
            appendJoined(0, l + 6);
            appendJoined(100, l + 17);
        } else {
            appendJoined(100, l);
        }
    }
}

void CCurveHue256::AppendBand(const CurvePresetParameters& parameters)
{
    const int32_t p1 = parameters.p1;
    const int32_t p2 = parameters.p2;
    // The outer edges are kept at least 2 away from the range, so that d + 1 never passes p1 - 1
    // and e - 1 never falls before p2 + 1. With p1 = 100 and p3 = 99, d becomes 98.
    const int32_t d = p1 - parameters.p3 < 2 ? p1 - 2 : parameters.p3;
    const int32_t e = parameters.p4 - p2 < 2 ? p2 + 2 : parameters.p4;
    for (int32_t o : {-255, 0, 255, 510}) {
        AppendCorner(100, d + o);
        AppendCorner(100, d + 1 + o);
        AppendCorner(0, p1 - 1 + o);
        AppendCorner(0, p1 + o);
        AppendCorner(0, p2 + o);
        AppendCorner(0, p2 + 1 + o);
        AppendCorner(100, e - 1 + o);
        AppendCorner(100, e + o);
    }
}
