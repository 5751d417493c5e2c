// Colour ramps: ends, ties and the kernels of each mode, with the base converter's exact
// RGB/HSB formulas (no profiles) or a stand-in converter.

#include "framework/cms/ColorRamp.h"
#include "framework/cms/CRampModeScope.h"
#include "framework/cms/CStConvertColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Ramp size for most tests: entries 0 to 255, hence 255 steps between the ends. One more entry
// than this is refused, as RefusalsWriteNothing checks.
constexpr int32_t kN = 256;

// A ramp buffer with its marks: four bytes of colour and one mark byte per entry, where a nonzero
// mark means a key colour. Entries start as 77s so that one the builder never filled can be
// recognised. Both ends are marked even when no key is given for them, so an end without a key
// enters the ramp as colour 77.
struct Ramp
{
    std::vector<uint8_t> m_entries = std::vector<uint8_t>(4 * kN, 77);
    std::vector<uint8_t> m_marks = std::vector<uint8_t>(kN, 0);

    Ramp(std::initializer_list<std::pair<int32_t, std::array<uint8_t, 4>>> keys)
    {
        // Has to run before the keys are set, because it clears the marks between the ends. Key
        // indexes must lie in 0..kN - 1; nothing here checks them.
        InitRampMarks(m_marks.data(), kN);
        for (const auto& [index, color] : keys) {
            std::memcpy(At(index), color.data(), 4);
            m_marks[index] = 255;
        }
    }
    uint8_t* At(int32_t i) { return m_entries.data() + 4 * i; }
    std::array<uint8_t, 4> Get(int32_t i) { return {At(i)[0], At(i)[1], At(i)[2], At(i)[3]}; }
};

// Gray to RGB as (v, v, v); counts every conversion; can refuse everything.
class CFakeConverter : public CStConvertColor
{
public:
    // The tests only construct a converter and never pass it to a ramp function, yet m_calls shows
    // the ramp code reaching it, so it must stay alive while the ramp is built. Calls are counted
    // before the refusal, so refused ones count too.
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override
    {
        ++m_calls;
        if (m_refuse)
            return false;
        if (args.m_sourceType == 4 && args.m_destinationType == 0) {
            color[1] = color[2] = color[0];
            return true;
        }
        // Everything except Gray to RGB uses the base class, so the HSV modes still work on real
        // conversions.
        return CStConvertColor::Convert8BitColor(color, args);
    }
    int32_t m_calls = 0;
    bool m_refuse = false;
};

// Sets the ramp mode and curve power for one scope. The builders read both as global settings, not
// as arguments, so a test that left them changed would alter later ones. The mode returns to its
// previous value through m_scope, while the power returns to the fixed value 1.0.
struct ModeGuard
{
    CRampModeScope m_scope;
    explicit ModeGuard(int16_t mode, double power = 1.0) : m_scope(mode) { SetRampCurvePower(power); }
    ~ModeGuard() { SetRampCurvePower(1.0); }
};

} // namespace

TEST(ColorRamp, InterpolateColor4EndsAndHalves)
{
    // Each channel is second + round((first - second) x step / (n - 1)). For step 1 of 3 the first
    // three channels are 255 + round(-127.5) = 127, 0 + round(127.5) = 128 and 11 + round(-0.5) =
    // 10. Rounding the finished sum instead would give 128 and 11 for the first and third.
    const uint8_t first[4] = {0, 255, 10, 200};
    const uint8_t second[4] = {255, 0, 11, 200};
    struct Case
    {
        int32_t step, n;
        std::array<uint8_t, 4> expected;
    } cases[] = {
        {0, 256, {255, 0, 11, 200}},   // step 0 gives the second colour
        {255, 256, {0, 255, 10, 200}}, // step N - 1 the first
        {1, 3, {127, 128, 10, 200}},   // 127.5 and 0.5 round away from zero both ways
        {1, 2, {0, 255, 10, 200}},
    };
    for (const Case& c : cases) {
        uint8_t out[4];
        InterpolateColor4(first, second, c.step, out, c.n);
        EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), c.expected)
            << c.step << "/" << c.n;
    }
}

TEST(ColorRamp, MarksAndNextMark)
{
    // Starting from 9s shows that the inner marks are cleared and not merely assumed to be zero.
    std::vector<uint8_t> marks(8, 9);
    InitRampMarks(marks.data(), 8);
    EXPECT_EQ(marks, (std::vector<uint8_t>{255, 0, 0, 0, 0, 0, 0, 255}));
    // A mark of 1 counts just like 255: the search stops at a nonzero byte strictly after the
    // given position.
    marks[3] = 1;
    EXPECT_EQ(NextRampMark(marks.data(), 8, 0), 3);
    EXPECT_EQ(NextRampMark(marks.data(), 8, 3), 7);
    EXPECT_EQ(NextRampMark(marks.data(), 8, 7), 7) << "no later mark: the position itself";
}

TEST(ColorRamp, TwoKeysInModeOneAreAStraightLine)
{
    ModeGuard mode(1);
    Ramp r({{0, {10, 200, 30, 0}}, {255, {255, 255, 255, 0}}});
    ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 0));
    for (int32_t k = 0; k < kN; ++k) {
        uint8_t expected[4];
        // Steps count from the second colour, so entry k is step 255 - k, and entry 0 takes step
        // 255, the first colour. Mode 1 interpolates the channel bytes directly, so this test
        // constructs no converter.
        InterpolateColor4(r.At(0), r.At(255), 255 - k, expected, kN);
        EXPECT_EQ(std::memcmp(r.At(k), expected, 4), 0) << k;
    }
}

TEST(ColorRamp, EqualKeysGiveAConstantGapInEveryModeAndType)
{
    CFakeConverter converter;
    struct Case
    {
        int16_t mode, type;
        std::array<uint8_t, 4> key;
    } cases[] = {{1, 0, {200, 10, 40, 0}}, {2, 0, {200, 10, 40, 0}},  {4, 0, {200, 10, 40, 0}},
                 {2, 2, {20, 100, 40, 9}}, {4, 3, {100, 160, 90, 0}}, {4, 4, {90, 0, 0, 0}}};
    for (const Case& c : cases) {
        ModeGuard mode(c.mode, 2.0);
        Ramp r({{0, c.key}, {100, c.key}});
        ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, c.type));
        // Stops before 100 because beyond that key the ramp runs towards the unset end entry of
        // 77s. In modes 2 and 4 a rounding loss on the way to HSV and back would show here as an
        // entry one off the key.
        for (int32_t k = 1; k < 100; ++k)
            ASSERT_EQ(r.Get(k), c.key) << "mode " << c.mode << " type " << c.type << " entry " << k;
    }
}

TEST(ColorRamp, ModeTwoTakesTheShortWayFromRedToMagenta)
{
    CStConvertColor converter;
    ModeGuard mode(2);
    // Red is hue 0 and magenta 300 degrees. The short way covers 60 degrees of blue-tinted reds,
    // where green stays 0; the long way would pass through yellow and green.
    Ramp r({{0, {255, 0, 0, 0}}, {255, {255, 0, 255, 0}}});
    ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 0));
    for (int32_t k = 1; k < 255; ++k) {
        EXPECT_EQ(r.At(k)[1], 0) << "no green at " << k;
    }
    // Without this check a ramp stuck on plain red would pass too.
    EXPECT_GT(r.At(128)[2], 0);
}

TEST(ColorRamp, ModeFourCurvesSaturationTowardsWhite)
{
    CStConvertColor converter;
    ModeGuard mode(4, 2.0);
    Ramp r({{0, {255, 51, 51, 0}}, {255, {255, 255, 255, 0}}}); // saturation 0.8, value 1
    ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 0));
    for (int32_t k = 1; k < 255; ++k) {
        const double t = k / 255.0;
        // With power 2 the saturation falls slowly at first. At k = 128, t x t is 0.252,
        // saturation 0.598 and low 102; a linear fall would already give 153.
        const double saturation = 0.8 * (1 - t * t);
        const uint8_t low = static_cast<uint8_t>(std::round(255 * (1 - saturation)));
        EXPECT_EQ(r.Get(k), (std::array<uint8_t, 4>{255, low, low, 0})) << k;
    }
}

TEST(ColorRamp, ModeFourFromWhiteStaysUnsaturated)
{
    CStConvertColor converter;
    ModeGuard mode(4, 2.0);
    Ramp r({{0, {255, 255, 255, 0}}, {255, {0, 90, 255, 0}}});
    ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 0));
    // The blue key has saturation 1, but mode 4 keeps the saturation 0 of the first key across the
    // gap, so these entries stay neutral. The loop leaves out 255 because that entry is the blue
    // key itself.
    for (int32_t k = 1; k < 255; ++k)
        EXPECT_TRUE(r.At(k)[0] == r.At(k)[1] && r.At(k)[1] == r.At(k)[2]) << k;
}

TEST(ColorRamp, FractionalPowerWithRisingSaturationStepsLinearly)
{
    CStConvertColor converter;
    ModeGuard mode(4, 1.5);
    Ramp r({{0, {255, 128, 128, 0}}, {255, {255, 0, 0, 0}}}); // saturation 127/255 up to 1, hue 0
    ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 0));
    // In bytes, low is 128 x (1 - k / 255): 127.498 -> 127 at k = 1, 77.8 -> 78 at 100 and 0.502
    // -> 1 at 254. The power of 1.5 leaves no trace in these values.
    const double s0 = 127.0 / 255;
    for (int32_t k : {1, 100, 254}) {
        const double s = s0 + (1 - s0) * k / 255.0;
        const uint8_t low = static_cast<uint8_t>(std::round(255 * (1 - s)));
        EXPECT_EQ(r.Get(k), (std::array<uint8_t, 4>{255, low, low, 0})) << k;
    }
}

TEST(ColorRamp, GrayIsLinearWhenBuiltAndGoesThroughHSVWhenRescaled)
{
    CFakeConverter converter;
    ModeGuard mode(4);
    Ramp r({{0, {0, 0, 0, 0}}, {255, {255, 0, 0, 0}}});
    ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 4));
    // Building type 4 interpolates the gray byte directly even in mode 4: 0 to 255 over 255 steps,
    // so entry k holds k.
    EXPECT_EQ(converter.m_calls, 0);
    for (int32_t k = 0; k < kN; ++k)
        ASSERT_EQ(r.At(k)[0], k);
    Ramp out({});
    ASSERT_TRUE(RescaleColorRamp(r.m_entries.data(), r.m_marks.data(), 0, out.m_entries.data(),
                                 out.m_marks.data(), kN, 4));
    EXPECT_GT(converter.m_calls, 0) << "the rescaled Gray ramp converts through RGB";
}

TEST(ColorRamp, RescaleMovesKeysAndKeepsTheEnds)
{
    ModeGuard mode(1);
    Ramp r({{0, {0, 0, 0, 0}}, {192, {50, 60, 70, 0}}, {255, {255, 255, 255, 0}}});
    // Entry 128 gets a colour but no mark. As the start of the rescale it must still become the
    // new first colour.
    std::memcpy(r.At(128), std::array<uint8_t, 4>{9, 8, 7, 0}.data(), 4);
    Ramp out({});
    ASSERT_TRUE(RescaleColorRamp(r.m_entries.data(), r.m_marks.data(), 128, out.m_entries.data(),
                                 out.m_marks.data(), kN, 0));
    EXPECT_EQ(out.Get(0), (std::array<uint8_t, 4>{9, 8, 7, 0}));
    // Key 192 lies 64 entries into the 127 that remain after 128. Stretched over 255 that is 64 x
    // 255 / 127 = 128.5, and the key lands on 128 together with its mark.
    EXPECT_EQ(out.Get(128), (std::array<uint8_t, 4>{50, 60, 70, 0}));
    EXPECT_EQ(out.m_marks[128], 255);
    EXPECT_EQ(out.Get(255), (std::array<uint8_t, 4>{255, 255, 255, 0}));

    Ramp constant({});
    // From start 255 the remaining span is 255 - 255 = 0, so there is nothing to stretch and the
    // last colour is repeated.
    ASSERT_TRUE(RescaleColorRamp(r.m_entries.data(), r.m_marks.data(), kN - 1, constant.m_entries.data(),
                                 constant.m_marks.data(), kN, 0));
    for (int32_t k = 0; k < kN; ++k)
        ASSERT_EQ(constant.Get(k), (std::array<uint8_t, 4>{255, 255, 255, 0})) << "start N - 1 is constant";
}

TEST(ColorRamp, RefusalsWriteNothing)
{
    ModeGuard mode(1);
    std::vector<uint8_t> big(4 * 257, 5), bigMarks(257, 0);
    bigMarks[0] = bigMarks[256] = 255;
    // Makes the two ends differ. With 5s at both ends a filled ramp would hold 5 everywhere, and
    // the check of big[4] could not tell a fill from a refusal.
    big[0] = 0;
    EXPECT_FALSE(BuildColorRamp(big.data(), bigMarks.data(), 257, 0));
    EXPECT_FALSE(BuildColorRampBetweenEnds(big.data(), 257, 0));
    EXPECT_EQ(big[4], 5);
    Ramp r({{0, {0, 0, 0, 0}}});
    // Valid starts are 0 to kN - 1, so these are the nearest values outside on either side.
    for (int32_t start : {-1, kN}) {
        Ramp out({});
        const std::vector<uint8_t> before = out.m_entries;
        EXPECT_FALSE(RescaleColorRamp(r.m_entries.data(), r.m_marks.data(), start, out.m_entries.data(),
                                      out.m_marks.data(), kN, 0))
            << start;
        EXPECT_EQ(out.m_entries, before);
    }
}

TEST(ColorRamp, UndefinedModeFillsNothingAndARefusingConverterStillFills)
{
    {
        // Mode 3 has no kernel: the build reports success but leaves the entries between the keys
        // alone. The enclosing block ends this guard before the next ones are made.
        ModeGuard mode(3);
        Ramp r({{0, {0, 0, 0, 0}}});
        ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 0));
        EXPECT_EQ(r.Get(100), (std::array<uint8_t, 4>{77, 77, 77, 77}));
    }
    CFakeConverter converter;
    // In modes 2 and 4, type 2 colours need converting, and a refusal must not leave a hole in the
    // ramp. Only the filled gap and the untouched end key are checked, not the exact colours
    // between them.
    converter.m_refuse = true;
    for (int16_t m : {2, 4}) {
        ModeGuard mode(m);
        Ramp r({{0, {255, 0, 0, 0}}, {255, {0, 0, 255, 0}}});
        ASSERT_TRUE(BuildColorRamp(r.m_entries.data(), r.m_marks.data(), kN, 2));
        EXPECT_NE(r.Get(100), (std::array<uint8_t, 4>{77, 77, 77, 77})) << "mode " << m;
        EXPECT_EQ(r.Get(255), (std::array<uint8_t, 4>{0, 0, 255, 0}));
    }
}

TEST(ColorRamp, MarkedBuilderWritesTheRampTypesWhiteForNearWhiteSources)
{
    CStConvertColor converter;
    ModeGuard mode(1);
    struct Case
    {
        int16_t source, ramp;
        // Each near colour is within 2 of its source type's white per channel, such as 254, 253,
        // 255 against three 255s. The result must be the ramp type's fixed white: 255, 127, 128
        // for Lab, four 255s for CMYK, and 0, 0, 255 for type 1.
        std::array<uint8_t, 4> near, white;
    } cases[] = {
        {0, 3, {254, 253, 255, 0}, {255, 127, 128, 0}},
        {3, 0, {255, 128, 127, 0}, {255, 255, 255, 0}}, // Lab compared against L 255 a 128 b 128
        {0, 2, {255, 255, 253, 0}, {255, 255, 255, 255}},
        {0, 1, {255, 255, 255, 0}, {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        Ramp r({{0, {0, 0, 0, 0}}, {255, c.near}});
        r.m_marks[0] = 1; // entry 0 is a key but not converted
        ASSERT_TRUE(BuildMarkedColorRamp(r.m_entries.data(), r.m_marks.data(), kN, c.source, c.ramp, nullptr,
                                         nullptr, -1, -1));
        EXPECT_EQ(r.Get(255), c.white) << c.source << " -> " << c.ramp;
        EXPECT_EQ(r.Get(0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    }
}

TEST(ColorRamp, BetweenEndsIgnoresMarksAndFillsInEveryMode)
{
    CStConvertColor converter;
    for (int16_t m : {1, 2, 4}) {
        for (int16_t type : {0, 3}) {
            ModeGuard mode(m, 2.0);
            Ramp r({{0, {100, 200, 60, 0}}});
            // The temporary arrays live until the end of the full expression, so their data()
            // pointers hold for the whole memcpy. Entry 255 gets the white of the type under test.
            std::memcpy(r.At(255),
                        type == 3 ? std::array<uint8_t, 4>{255, 127, 128, 0}.data()
                                  : std::array<uint8_t, 4>{255, 255, 255, 0}.data(),
                        4);
            // Takes no marks argument: entries 0 and kN - 1 alone supply the two colours.
            ASSERT_TRUE(BuildColorRampBetweenEnds(r.m_entries.data(), kN, type));
            EXPECT_NE(r.Get(128), (std::array<uint8_t, 4>{77, 77, 77, 77})) << m << "/" << type;
            EXPECT_EQ(r.Get(0), (std::array<uint8_t, 4>{100, 200, 60, 0}));
        }
    }
    ModeGuard mode(1);
    Ramp r({{0, {0, 0, 0, 0}}, {255, {255, 255, 255, 0}}});
    ASSERT_TRUE(BuildColorRampBetweenEnds(r.m_entries.data(), kN, 0));
    // 0 to 255 over 255 steps rises by exactly 1 per entry.
    EXPECT_EQ(r.Get(1), (std::array<uint8_t, 4>{1, 1, 1, 0}));
}

TEST(ColorRamp, ModeScopeRestoresThePreviousMode)
{
    SetRampMode(4);
    {
        CRampModeScope scope(2);
        EXPECT_EQ(GetRampMode(), 2);
    }
    EXPECT_EQ(GetRampMode(), 4);
    // SetRampMode outlasts the test, so the mode is put back to 1 by hand.
    SetRampMode(1);
}
