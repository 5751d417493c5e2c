/*
 * Computes the numbers a preview is rendered with, without touching an image or the host.
 * PreviewScaleFactor turns a requested size into a factor, and ScalePreviewRecords applies that
 * factor to the document, the repeat and the display record through the one rounding rule of
 * ScalePreviewValue. The remaining functions are fixed tables and a pattern, independent of the
 * factor.
 */
#include "plugins/ondavel/PreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kParameterError = -50;

bool IsEmpty(const VRect& r)
{
    return r.top >= r.bottom || r.left >= r.right;
}

VRect Scaled(const VRect& r, double u)
{
    return VRect{ScalePreviewValue(r.top, u), ScalePreviewValue(r.left, u), ScalePreviewValue(r.bottom, u),
                 ScalePreviewValue(r.right, u)};
}

} // namespace

int32_t ScalePreviewValue(int32_t x, double u)
{
    const double v = x * u;
    // The result is clamped before the cast, since converting a double outside the int32_t range
    // is undefined.
    const double rounded = v < 0 ? std::ceil(v - 0.499999) : std::floor(v + 0.499999);
    return static_cast<int32_t>(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX)));
}

double PreviewScaleFactor(bool sizeGiven, double width, double height, const VRapport& repeat)
{
    double t = 1.0;
    if (sizeGiven) {
        // The final area spans secondRight to extentH and secondBottom to extentV. For an area of
        // 4000 by 2000 and a request of 1000 by 1000 the ratios are 0.25 and 0.5, and the smaller
        // one makes both sides fit.
        const double finalWidth = double(repeat.extentH) - repeat.secondRight;
        const double finalHeight = double(repeat.extentV) - repeat.secondBottom;
        t = std::min(width / finalWidth, height / finalHeight);
        // A width ratio of 0 / 0 gives NaN, which passes through std::min and would defeat the
        // limits below.
        if (std::isnan(t))
            t = 1.0;
    }
    return std::max(0.0015, std::min(1.0, t));
}

int32_t ScalePreviewRecords(double width, double height, double u, const VRapport& repeat,
                            const Repeat& display, PreviewRecords& out)
{
    const auto whole = [](double v) {
        return static_cast<int32_t>(std::clamp(std::trunc(v), 0.0, double(INT32_MAX)));
    };
    out.document = VRect{0, 0, whole(height), whole(width)};
    out.scaled = Scaled(out.document, u);
    // A small document can vanish at a small factor: 300 pixels at 0.0015 give 0.45, which rounds
    // to 0.
    if (IsEmpty(out.document) || IsEmpty(out.scaled))
        return kParameterError;
    out.repeat = repeat;
    out.display = display;
    VRapport& w = out.repeat;
    // Without a denominator the numerator is a distance and scales like the others; with one it is
    // part of a fraction, which holds at any size.
    if (w.offsetDen == 0)
        w.offsetNum = ScalePreviewValue(w.offsetNum, u);
    w.tileTop = out.scaled.top;
    w.tileLeft = out.scaled.left;
    w.tileBottom = out.scaled.bottom;
    w.tileRight = out.scaled.right;
    // The final area: top secondBottom, left secondRight, bottom extentV, right extentH.
    w.secondBottom = ScalePreviewValue(w.secondBottom, u);
    w.secondRight = ScalePreviewValue(w.secondRight, u);
    w.extentV = ScalePreviewValue(w.extentV, u);
    w.extentH = ScalePreviewValue(w.extentH, u);
    w.originV = ScalePreviewValue(w.originV, u);
    w.originH = ScalePreviewValue(w.originH, u);
    out.display.value1 = static_cast<int16_t>(ScalePreviewValue(display.value1, u));
    out.display.value2 = static_cast<int16_t>(ScalePreviewValue(display.value2, u));
    // Tested after scaling, because rounding can make two different edges equal.
    if (w.secondBottom >= w.extentV || w.secondRight >= w.extentH)
        return kParameterError;
    return 0;
}

int32_t PreviewPortMode(FourCharCode mode)
{
    struct Row
    {
        const char* code;
        int32_t portMode;
    };
    static const Row kRows[] = {{"RGBC", 3}, {"RGBF", 3}, {"LbCl", 9}, {"LbCF", 9}, {"Mlth", 7}, {"HSLC", 5},
                                {"HSBl", 6}, {"Grys", 1}, {"Gryc", 1}, {"GryX", 1}, {"ECMY", 4}, {"CMSF", 4}};
    for (const Row& row : kRows) {
        // Packs the four letters with the first in the highest byte, independent of the machine's
        // byte order.
        const FourCharCode code =
            FourCharCode(uint8_t(row.code[0])) << 24 | FourCharCode(uint8_t(row.code[1])) << 16 |
            FourCharCode(uint8_t(row.code[2])) << 8 | FourCharCode(uint8_t(row.code[3]));
        if (code == mode)
            return row.portMode;
    }
    return 0;
}

int32_t PreviewColorBands(int32_t interpretation)
{
    switch (interpretation) {
    case 1:
    case 26:
        return 1;
    case 13:
    case 17:
    case 21:
    case 22:
    case 25:
        return 3;
    case 15:
    case 16:
        return 4;
    default:
        return 0;
    }
}

std::array<uint8_t, 768> PreviewCheckerboardTile()
{
    std::array<uint8_t, 768> tile{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Grey where both coordinates lie in the same half: (3, 3) and (10, 10) give 204, (10,
            // 3) gives 255.
            const uint8_t v = ((x < 8) == (y < 8)) ? 204 : 255;
            for (int b = 0; b < 3; ++b)
                tile[size_t((y * 16 + x) * 3 + b)] = v;
        }
    return tile;
}
