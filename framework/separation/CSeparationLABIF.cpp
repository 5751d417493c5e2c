/*
 * Rates how close a pixel lies to a reference Lab colour and derives the ink from that membership.
 * The tolerance is turned once per tile into half-widths and their reciprocals, which travel with
 * the reference through the evaluations. Each evaluation gets its membership from the analysis
 * planes or from R, G and B, and both routes end in Membership. The full forms then pass it
 * through the contrast range and the levels table, while the plain forms use it directly.
 */
#include "framework/separation/CSeparationLABIF.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/separation/SeparationColors.h"
#include "framework/separation/SeparationPixels.h"

#include <algorithm>
#include <cmath>

namespace {

// 100 / 255 as a float: plane 3 back to L*.
constexpr float kPlaneToL = 0.39215687f;

struct LabPlanes
{
    static constexpr int32_t kFirstPlane = 0;
    static constexpr int32_t kLastPlane = 5;

    const CSeparationLABIF& kernel;
    const SepLabParams& p;
    // Worked out once per tile, so that no pixel repeats the divisions of MakeLabShape.
    SepLabShape shape;

    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t amount, int32_t sign, int32_t step) const
    {
        return kernel.EvaluateFullPlanes(px[o.at[0]], px[o.at[1]], px[o.at[2]], px[o.at[3]], px[o.at[4]],
                                         px[o.at[5]], value, mask, range, half, amount, sign, step, p.l, p.a,
                                         p.b, shape.hL, shape.hC, shape.invL, shape.invC);
    }
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        return kernel.EvaluatePlainPlanes(px[o.at[0]], px[o.at[1]], px[o.at[2]], px[o.at[3]], px[o.at[4]],
                                          px[o.at[5]], value, mask, amount, sign, p.l, p.a, p.b, shape.hL,
                                          shape.hC, shape.invL, shape.invC);
    }
};

bool IsWhite(int32_t r, int32_t g, int32_t b)
{
    return r == 255 && g == 255 && b == 255;
}

} // namespace

// Lightness may differ by a third of the tolerance and the a/b distance by a quarter: 24 gives hL
// = 8 and hC = 6. A zero width gets a reciprocal of 0 instead of infinity, so an exact match at
// tolerance 0 still rates 255 rather than becoming 0 times infinity.
SepLabShape MakeLabShape(float tolerance)
{
    SepLabShape s{};
    s.hL = tolerance / 3.0f;
    s.hC = tolerance * 0.25f;
    s.invL = s.hL == 0.0f ? 0.0f : 1.0f / s.hL;
    s.invC = s.hC == 0.0f ? 0.0f : 1.0f / s.hC;
    return s;
}

CSeparationLABIF::CSeparationLABIF() = default;

CSeparationLABIF::~CSeparationLABIF() = default;

int32_t CSeparationLABIF::Membership(float dL, float da, float db, float hL, float hC, float invL, float invC)
{
    const float dC2 = da * da + db * db;
    // Comparing squares rejects distant pixels without a square root. Comparisons with a NaN are
    // false, so such values pass this test and are caught below.
    if (hC * hC < dC2 || hL < dL)
        return 0;
    // Two linear fall-offs multiplied, 255 at the reference and 0 at either limit. With hL = 8, hC
    // = 6, dL = 2 and an a/b distance of 3 it is 0.5 * 0.75 * 255 = 95.6, rounded to 96. The NaN
    // test has to precede the integer conversion, which is undefined for a NaN.
    const float m = (1.0f - std::sqrt(dC2) * invC) * (1.0f - dL * invL) * 255.0f;
    // A stored reference or tolerance that is not a number selects nothing.
    if (std::isnan(m))
        return 0;
    const double rounded = static_cast<double>(m);
    return static_cast<int32_t>(rounded < 0 ? rounded - 0.5 : rounded + 0.5);
}

int32_t CSeparationLABIF::LabMembershipPlanes(int32_t r, int32_t g, int32_t b, int32_t lp, int32_t ap,
                                              int32_t bp, float lRef, float aRef, float bRef, float hL,
                                              float hC, float invL, float invC) const
{
    // Pure white is never a member, even when the reference itself is white.
    if (IsWhite(r, g, b))
        return 0;
    // The planes hold L* stretched to 0..255 and a and b shifted by 128, so bytes 255, 148, 128
    // stand for about L* 100, a 20, b 0.
    return Membership(std::fabs(static_cast<float>(lp) * kPlaneToL - lRef),
                      std::fabs(static_cast<float>(ap - 128) - aRef),
                      std::fabs(static_cast<float>(bp - 128) - bRef), hL, hC, invL, invC);
}

// Converts the pixel itself instead of reading plane bytes. Its Lab values are not rounded to 8
// bits, so the result can differ a little from LabMembershipPlanes.
int32_t CSeparationLABIF::LabMembership(int32_t r, int32_t g, int32_t b, float lRef, float aRef, float bRef,
                                        float hL, float hC, float invL, float invC) const
{
    if (IsWhite(r, g, b))
        return 0;
    double x = 0, y = 0, z = 0;
    RGBToXYZ(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), x, y, z);
    float l = 0, a = 0, bb = 0;
    XYZToLab(x, y, z, l, a, bb);
    return Membership(std::fabs(l - lRef), std::fabs(a - aRef), std::fabs(bb - bRef), hL, hC, invL, invC);
}

int32_t CSeparationLABIF::FullOfMembership(int32_t m, int32_t value, int32_t mask, int32_t range,
                                           int32_t half, int32_t amount, int32_t sign, int32_t step) const
{
    // A zero range skips the division and takes index 255. Otherwise the membership is stretched
    // and reversed: m = 96, range = 255 and half = 127 give 24607 / 255 = 96 and index 159. With a
    // small range the quotient can exceed 255, so the clamp keeps the index within 0..255.
    const int32_t index = range == 0 ? 255 : 255 - std::clamp((m * 255 + half) / range, 0, 255);
    const int32_t ink = Scale255(255 - m_params.levels[index], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t CSeparationLABIF::EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t lp, int32_t ap,
                                             int32_t bp, int32_t value, int32_t mask, int32_t range,
                                             int32_t half, int32_t amount, int32_t sign, int32_t step,
                                             float lRef, float aRef, float bRef, float hL, float hC,
                                             float invL, float invC) const
{
    const int32_t m = LabMembershipPlanes(r, g, b, lp, ap, bp, lRef, aRef, bRef, hL, hC, invL, invC);
    return FullOfMembership(m, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationLABIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                       int32_t range, int32_t half, int32_t amount, int32_t sign,
                                       int32_t step, float lRef, float aRef, float bRef, float hL, float hC,
                                       float invL, float invC) const
{
    const int32_t m = LabMembership(r, g, b, lRef, aRef, bRef, hL, hC, invL, invC);
    return FullOfMembership(m, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationLABIF::EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t lp, int32_t ap,
                                              int32_t bp, int32_t value, int32_t mask, int32_t amount,
                                              int32_t sign, float lRef, float aRef, float bRef, float hL,
                                              float hC, float invL, float invC) const
{
    const int32_t m = LabMembershipPlanes(r, g, b, lp, ap, bp, lRef, aRef, bRef, hL, hC, invL, invC);
    // The membership is reversed here as well: m = 255 hands on 0, and m = 0 hands on the whole
    // amount. Levels and contrast are bypassed, and the step is 1.
    return ApplyInk(value, Scale255(255 - m, amount), mask, sign, 1);
}

int32_t CSeparationLABIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                        int32_t amount, int32_t sign, float lRef, float aRef, float bRef,
                                        float hL, float hC, float invL, float invC) const
{
    const int32_t m = LabMembership(r, g, b, lRef, aRef, bRef, hL, hC, invL, invC);
    return ApplyInk(value, Scale255(255 - m, amount), mask, sign, 1);
}

int16_t CSeparationLABIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea) const
{
    const SepTileValues t =
        MakeTileValues(m_params.amount, m_params.mode, m_params.contrast, m_params.plainInk);
    // The shape is rebuilt from the current tolerance for each tile, so a new parameter block
    // needs no other preparation.
    const LabPlanes eval{*this, m_params, MakeLabShape(m_params.tolerance)};
    return ::FilterTilePlanes(eval, m_params.sourceKind, t, source, destination, sourceArea, destinationArea);
}
