// The five colour-difference methods and their edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "libs/color/ColorDifference.h"
#include "libs/color/NColor.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CMMBalanced;

namespace {

// The tests compare the library's colour differences with formulas written out again in double
// precision, and then pin the edge cases. CMCByHand and CIE94ByHand return squared differences, so
// they are set against the squared functions, while DeltaE gives the root. Method 0 is the plain
// Lab distance, 1 and 2 are CMC with lightness weights 1 and 2, and 3 and 4 are CIE94 for graphic
// arts and textiles. In both written-out formulas the weights come from the first colour alone, so
// swapping the two colours can change the result.
class ColorDifference : public CMMBalanced
{
};

NColor Lab(double L, double a, double b)
{
    const double v[3] = {L, a, b};
    return NColor(kSpaceLab, 3, v);
}

// The CMC formula written out for a check, with hue and chroma from a and b.
double CMCByHand(double L1, double a1, double b1, double L2, double a2, double b2, double l, double c)
{
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
    // Degrees, moved from atan2's -180..180 into 0..360 because the bounds below are in that
    // range. For a = 20, b = -10 the angle is -26.6, which becomes 333.4.
    double H1 = std::atan2(b1, a1) * 57.29577951289617;
    if (H1 < 0)
        H1 += 360;
    const double dE2 = (a1 - a2) * (a1 - a2) + (L1 - L2) * (L1 - L2) + (b1 - b2) * (b1 - b2);
    const double dL = L2 - L1, dC = C2 - C1;
    // The hue difference is what remains of the whole distance after lightness and chroma. For
    // (50, 20, -10) and (55, 15, 5): 275 - 25 - 42.9 = 207.1, so dH is about 14.4. With equal hues
    // rounding can push the remainder below zero, hence the test before the root.
    const double dH = dE2 > dL * dL + dC * dC ? std::sqrt(dE2 - dL * dL - dC * dC) : 0;
    const double T = (H1 > 164 && H1 < 345) ? 0.56 + std::fabs(0.2 * std::cos((H1 + 168) / 57.29577951289617))
                                            : 0.36 + std::fabs(0.4 * std::cos((H1 + 35) / 57.29577951289617));
    const double F = std::sqrt(std::pow(C1, 4) / (std::pow(C1, 4) + 1900));
    const double SC = 0.0638 * C1 / (1 + 0.0131 * C1) + 0.638;
    // The fixed 0.511 for dark colours also keeps the divisor above zero at L1 = 0. At L1 = 50 the
    // other branch gives 2.04875 / 1.8825, about 1.088.
    const double SL = L1 < 16 ? 0.511 : 0.040975 * L1 / (1 + 0.01765 * L1);
    const double SH = SC * (F * T + 1 - F);
    return std::pow(dC / (c * SC), 2) + std::pow(dL / (l * SL), 2) + std::pow(dH / SH, 2);
}

// CIE94 written out with its two sets of weights: graphic arts (kL 1, K1 0.045, K2 0.015)
// and textiles (kL 2, K1 0.048, K2 0.014).
double CIE94ByHand(double L1, double a1, double b1, double L2, double a2, double b2, bool textiles)
{
    const double kL = textiles ? 2 : 1, K1 = textiles ? 0.048 : 0.045, K2 = textiles ? 0.014 : 0.015;
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
    const double dC = C1 - C2;
    const double dH2 = (a1 - a2) * (a1 - a2) + (b1 - b2) * (b1 - b2) - dC * dC;
    const double dL = (L1 - L2) / kL;
    // max() keeps a remainder that rounding made slightly negative out of the square root, which
    // would otherwise give NaN.
    const double c = dC / (1 + K1 * C1), h = std::sqrt(std::max(dH2, 0.0)) / (1 + K2 * C1);
    return dL * dL + c * c + h * h;
}

} // namespace

TEST_F(ColorDifference, CIE94WeightsOfBothApplications)
{
    // Pairs that differ in lightness, chroma and hue, so that every weight shows.
    const double pairs[][6] = {{50, 20, -10, 55, 15, 5}, {70, -40, 30, 62, -20, 45}, {30, 5, 60, 33, 25, 40}};
    // The tolerance is relative, one ten-thousandth of the expected value, because the tested
    // function is given floats while the check works in doubles.
    for (const auto& p : pairs)
        for (const bool textiles : {false, true})
            EXPECT_NEAR(DeltaE94Squared(float(p[0]), float(p[1]), float(p[2]), float(p[3]), float(p[4]),
                                        float(p[5]), textiles),
                        CIE94ByHand(p[0], p[1], p[2], p[3], p[4], p[5], textiles),
                        1e-4 * CIE94ByHand(p[0], p[1], p[2], p[3], p[4], p[5], textiles))
                << p[0] << " " << p[1] << " " << p[2] << (textiles ? " textiles" : " graphic arts");
}

TEST_F(ColorDifference, MethodTable)
{
    const NColor a = Lab(50, 20, -10);
    const NColor b = Lab(55, 15, 5);
    EXPECT_FLOAT_EQ(NColor::DeltaESquared(a, b, 0), 25.0f + 25.0f + 225.0f);
    EXPECT_NEAR(NColor::DeltaESquared(a, b, 1), CMCByHand(50, 20, -10, 55, 15, 5, 1, 1), 1e-2);
    EXPECT_NEAR(NColor::DeltaESquared(a, b, 2), CMCByHand(50, 20, -10, 55, 15, 5, 2, 1), 1e-2);
    EXPECT_FLOAT_EQ(NColor::DeltaESquared(a, b, 3), DeltaE94Squared(50, 20, -10, 55, 15, 5, false));
    EXPECT_FLOAT_EQ(NColor::DeltaESquared(a, b, 4), DeltaE94Squared(50, 20, -10, 55, 15, 5, true));
    // An unknown method number gives 0, the same answer as two identical colours, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(NColor::DeltaESquared(a, b, 7), 0.0f);
    EXPECT_EQ(NColor::DeltaESquared(a, b, -1), 0.0f);
    EXPECT_FLOAT_EQ(a.DeltaE(b, 0), std::sqrt(275.0f));
    EXPECT_FLOAT_EQ(DeltaE76(0, 0, 0, 3, 4, 0), 5.0f);
}

TEST_F(ColorDifference, BlackIsZeroForCIE94AndCMCOnly)
{
    const NColor a = Lab(0, 10, 10);
    const NColor b = Lab(0, -20, 5);
    for (int method : {1, 2, 3, 4})
        EXPECT_EQ(NColor::DeltaESquared(a, b, method), 0.0f) << method;
    // The plain distance still sees the a and b differences: 30 * 30 + 5 * 5 = 925.
    EXPECT_GT(NColor::DeltaESquared(a, b, 0), 0.0f);
}

TEST_F(ColorDifference, TextileMethodHalvesLightness)
{
    // Both colours are neutral, so only lightness counts: 10 / 2 = 5 with the textile weight, and
    // 10 / 1 = 10 below.
    EXPECT_FLOAT_EQ(Lab(60, 0, 0).DeltaE(Lab(50, 0, 0), 4), 5.0f);
    EXPECT_FLOAT_EQ(Lab(60, 0, 0).DeltaE(Lab(50, 0, 0), 3), 10.0f);
}

TEST_F(ColorDifference, CMCHueBoundsAreExclusive)
{
    const double k = 57.29577951289617;
    auto first = [&](double h) { return 0.56 + std::fabs(0.2 * std::cos((h + 168) / k)); };
    auto second = [&](double h) { return 0.36 + std::fabs(0.4 * std::cos((h + 35) / k)); };
    struct Case
    {
        double hue;
        bool firstForm;
    };
    // The two forms nearly meet at the bounds, so the exact comparison matters: at 164 the first
    // gives about 0.7366 and the second about 0.7382.
    const Case cases[] = {{164.0, false}, {164.001, true}, {200.0, true},   {344.999, true},
                          {345.0, false}, {0.0, false},    {163.999, false}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CMCHueWeight(c.hue), c.firstForm ? first(c.hue) : second(c.hue)) << c.hue;
    // The whole formula against one written out by hand, on both sides of the bounds.
    for (double hue : {30.0, 200.0, 300.0}) {
        // Rounded to float before use, so the formula by hand and the tested function start from
        // the same numbers. The hue 30 takes the second form, 200 and 300 the first.
        const float a1 = static_cast<float>(30 * std::cos(hue / k));
        const float b1 = static_cast<float>(30 * std::sin(hue / k));
        const double expect = CMCByHand(50, a1, b1, 52, a1 + 2, b1 - 1, 1, 1);
        EXPECT_NEAR(DeltaECMCSquared(50, a1, b1, 52, a1 + 2, b1 - 1, 1, 1, nullptr), expect, 1e-3 * expect)
            << hue;
    }
}

TEST_F(ColorDifference, NonLabColoursAreComparedInLab)
{
    const double white[3] = {1, 1, 1};
    const double red[3] = {1, 0, 0};
    // Holds only if RGB white arrives in Lab at L = 100 without a tint.
    EXPECT_NEAR(NColor(kSpaceRGB, 3, white).DeltaE(Lab(100, 0, 0), 0), 0.0, 0.05);
    EXPECT_GT(NColor(kSpaceRGB, 3, red).DeltaE(NColor(kSpaceRGB, 3, white), 0), 50.0f);
}
