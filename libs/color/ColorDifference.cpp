/*
 * Measures how far apart two Lab colours are, as a plain distance or weighted by the chroma and
 * hue of the first colour. The squared functions do the work and the rooted ones call them. CMC
 * asks the colour library for chroma and hue, with a transform opened and closed per conversion,
 * and computes them itself if that fails.
 */
#include "libs/color/ColorDifference.h"

#include <cmath>

#include "libs/color/ColorCMM.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951289617;

} // namespace

float DeltaE76Squared(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const float da = a1 - a2;
    const float dL = L1 - L2;
    const float db = b1 - b2;
    return da * da + dL * dL + db * db;
}

float DeltaE76(float L1, float a1, float b1, float L2, float a2, float b2)
{
    return std::sqrt(DeltaE76Squared(L1, a1, b1, L2, a2, b2));
}

float DeltaE94Squared(float L1, float a1, float b1, float L2, float a2, float b2, bool textiles)
{
    if (L1 == 0.0f && L2 == 0.0f)
        return 0.0f;
    const float C1 = std::sqrt(a1 * a1 + b1 * b1);
    const float C2 = std::sqrt(a2 * a2 + b2 * b2);
    const float dC = std::fabs(C1 - C2);
    // What is left of the a/b distance once the chroma part is taken out is hue. For (3, 4) and
    // (4, 3) both chromas are 5, so 1 + 1 - 0 = 2 remains.
    const float dH2 = (a1 - a2) * (a1 - a2) + (b1 - b2) * (b1 - b2) - dC * dC;
    // Rounding can push the rest just below 0 for equal hues, and its root would be NaN.
    const float dH = dH2 >= 0.0f ? std::sqrt(dH2) : 0.0f;
    const float K1 = textiles ? 0.048f : 0.045f;
    const float K2 = textiles ? 0.014f : 0.015f;
    // Halved before squaring, so the textile lightness term counts a quarter.
    const float dL = std::fabs(L1 - L2) * (textiles ? 0.5f : 1.0f);
    const float c = dC / (1.0f + K1 * C1);
    const float h = dH / (1.0f + K2 * C1);
    return dL * dL + c * c + h * h;
}

float DeltaE94(float L1, float a1, float b1, float L2, float a2, float b2, bool textiles)
{
    return std::sqrt(DeltaE94Squared(L1, a1, b1, L2, a2, b2, textiles));
}

double CMCHueWeight(double hue)
{
    // The forms nearly meet at the bound: at 164 the second gives about 0.738, just above it the
    // first gives about 0.737.
    if (hue > 164.0 && hue < 345.0)
        return 0.56 + std::fabs(0.2 * std::cos((hue + 168.0) / kDegreesPerRadian));
    return 0.36 + std::fabs(0.4 * std::cos((hue + 35.0) / kDegreesPerRadian));
}

int LabToLCh(float L, float a, float b, float& outL, float& outC, float& outH, void* context)
{
    TransformHandle transform = colorcmm::CreateDirectColorTrans(context);
    if (transform == nullptr)
        return -1;
    const float lab[3] = {L, a, b};
    float lch[3] = {};
    const int status = colorcmm::ConvertColors(transform, lab, kJovCMMFormatLabFloat, lch,
                                               kJovCMMFormatLChFloat, 1, context);
    // Closed before the status is looked at, so a failed conversion leaks nothing; the outputs are
    // then left untouched.
    colorcmm::CloseTransform(&transform, context);
    if (status != 0)
        return status;
    outL = lch[0];
    outC = lch[1];
    outH = lch[2];
    return 0;
}

float DeltaECMCSquared(float L1, float a1, float b1, float L2, float a2, float b2, int l, int c,
                       void* context)
{
    if (L1 == 0.0f && L2 == 0.0f)
        return 0.0f;
    float L = 0;
    float C1 = 0;
    float H1 = 0;
    float C2 = 0;
    float H2 = 0;
    if (LabToLCh(L1, a1, b1, L, C1, H1, context) != 0 || LabToLCh(L2, a2, b2, L, C2, H2, context) != 0) {
        // The library could not convert: chroma and hue from a and b.
        C1 = std::sqrt(a1 * a1 + b1 * b1);
        C2 = std::sqrt(a2 * a2 + b2 * b2);
        H1 = static_cast<float>(std::atan2(b1, a1) * kDegreesPerRadian);
        // atan2 yields -180 to 180, but the hue weight expects 0 to 360: -90 becomes 270.
        if (H1 < 0)
            H1 += 360.0f;
    }
    const double dE2 =
        double(a1 - a2) * (a1 - a2) + double(L1 - L2) * (L1 - L2) + double(b1 - b2) * (b1 - b2);
    const double dL = L2 - L1;
    const double dC = C2 - C1;
    const double dH = dE2 > dL * dL + dC * dC ? std::sqrt(dE2 - dL * dL - dC * dC) : 0.0;
    const double T = CMCHueWeight(H1);
    const double C4 = double(C1) * C1 * C1 * C1;
    const double F = std::sqrt(C4 / (C4 + 1900.0));
    const double SC = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
    // The fixed value for dark references keeps SL away from 0, which the formula would reach at
    // L1 = 0.
    const double SL = L1 < 16.0f ? 0.511 : 0.040975 * L1 / (1.0 + 0.01765 * L1);
    const double SH = SC * (F * T + 1.0 - F);
    // l and c are divisors and must not be 0.
    const double termC = dC / (c * SC);
    const double termL = dL / (l * SL);
    const double termH = dH / SH;
    return static_cast<float>(termC * termC + termL * termL + termH * termH);
}
