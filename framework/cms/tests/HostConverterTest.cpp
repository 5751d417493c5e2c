#include "framework/cms/CPSConvertColor.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/tests/InterleavedImage.h"
#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using A4 = std::array<int, 4>;

// A colour-space suite that records every call and can refuse the k-th type conversion.
// Its type conversion writes 10, 20, 30, 40 into the first record; every later record of
// a run has each entry turned into 255 - entry. Its depth changes take the high byte and
// multiply by 257.
struct FakeSuite
{
    struct Call
    {
        int16_t m_from = 0, m_to = 0, m_count = 0;
        A4 m_first{};
    };
    static inline std::vector<Call> s_converts;
    static inline std::vector<int16_t> s_depthCounts;
    static inline size_t s_refuse = 0; // 1-based index of the conversion to refuse, 0: none

    static SPErr Convert8(int16_t from, int16_t to, PSColor8* colors, int16_t count)
    {
        Call c{from, to, count, {colors[0].c[0], colors[0].c[1], colors[0].c[2], colors[0].c[3]}};
        s_converts.push_back(c);
        if (s_converts.size() == s_refuse)
            return -1;
        for (int16_t i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                colors[i].c[k] =
                    static_cast<uint8_t>(i == 0 && count == 1 ? 10 * (k + 1) : 255 - colors[i].c[k]);
        return 0;
    }
    static SPErr Convert8to16(const PSColor8* in, PSColor16* out, int16_t count)
    {
        s_depthCounts.push_back(count);
        for (int k = 0; k < 4; ++k)
            out->c[k] = static_cast<uint16_t>(in->c[k] * 257);
        return 0;
    }
    static SPErr Convert16to8(const PSColor16* in, PSColor8* out, int16_t count)
    {
        s_depthCounts.push_back(count);
        for (int k = 0; k < 4; ++k)
            out->c[k] = static_cast<uint8_t>(in->c[k] >> 8);
        return 0;
    }
    static PSColorSpaceSuite1 Suite()
    {
        s_converts.clear();
        s_depthCounts.clear();
        s_refuse = 0;
        PSColorSpaceSuite1 suite{};
        suite.Convert8 = &Convert8;
        suite.Convert8to16 = &Convert8to16;
        suite.Convert16to8 = &Convert16to8;
        return suite;
    }
};

TEST(CPSConvertColor, PacksEachTypeIntoTheHostRecordAt8And16Bits)
{
    // The suite answers 10, 20, 30, 40; the input colour is 1, 2, 3, 4.
    const struct
    {
        int16_t from, to;
        A4 record; // what the host receives
        A4 out;    // the colour afterwards
    } cases[] = {
        {0, 2, {0, 1, 2, 3}, {10, 20, 30, 40}}, // RGB in entries 1..3; CMYK out of 0..3
        {2, 4, {1, 2, 3, 4}, {40, 2, 3, 4}},    // CMYK in 0..3; gray out of entry 3
        {4, 3, {0, 0, 0, 1}, {20, 30, 40, 4}},  // gray in entry 3; Lab out of 1..3
        {1, 6, {0, 1, 2, 3}, {20, 30, 40, 4}},  // HSB, XYZ
        {5, 0, {0, 1, 2, 3}, {20, 30, 40, 4}},  // HSL, RGB
        {7, 0, {0, 0, 0, 0}, {20, 30, 40, 4}},  // a type above 6 is not packed
        {0, 7, {0, 1, 2, 3}, {1, 2, 3, 4}},     // nor unpacked: the colour stays
    };
    for (const auto& c : cases) {
        const PSColorSpaceSuite1 suite = FakeSuite::Suite();
        CPSConvertColor converter(&suite);
        uint8_t bytes[4] = {1, 2, 3, 4};
        ASSERT_TRUE(converter.Convert8BitColor(bytes, ColorConversionArgs(c.from, c.to)));
        ASSERT_EQ(FakeSuite::s_converts.size(), 1u);
        EXPECT_EQ(FakeSuite::s_converts[0].m_first, c.record) << c.from << " -> " << c.to;
        EXPECT_EQ(FakeSuite::s_converts[0].m_from, c.from);
        EXPECT_EQ(FakeSuite::s_converts[0].m_to, c.to);
        EXPECT_EQ(FakeSuite::s_converts[0].m_count, 1);
        EXPECT_EQ((A4{bytes[0], bytes[1], bytes[2], bytes[3]}), c.out) << c.from << " -> " << c.to;

        // 16 bits: to the host's 8 bits and back, one record each way.
        FakeSuite::s_converts.clear();
        uint16_t words[4] = {1 << 8, 2 << 8, 3 << 8, 4 << 8};
        ASSERT_TRUE(converter.Convert16BitColor(words, ColorConversionArgs(c.from, c.to)));
        ASSERT_EQ(FakeSuite::s_converts.size(), 1u);
        EXPECT_EQ(FakeSuite::s_converts[0].m_first, c.record);
        EXPECT_EQ(FakeSuite::s_depthCounts, (std::vector<int16_t>{1, 1})) << "one four-value record";
        for (int k = 0; k < 4; ++k) {
            const int expected = c.out[k] == k + 1 ? (k + 1) << 8 : c.out[k] * 257;
            EXPECT_EQ(words[k], expected) << c.from << " -> " << c.to << " entry " << k;
        }
    }
}

TEST(CPSConvertColor, EqualTypesAnswerTrueWithoutTheHostAndNoSuiteAnswersFalse)
{
    const PSColorSpaceSuite1 suite = FakeSuite::Suite();
    for (const PSColorSpaceSuite1* s : {&suite, static_cast<const PSColorSpaceSuite1*>(nullptr)}) {
        CPSConvertColor converter(s);
        uint8_t bytes[4] = {1, 2, 3, 4};
        uint16_t words[4] = {1, 2, 3, 4};
        float floats[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        ColorConversionArgs same(2, 2);
        same.m_sourceProfile = "one name";
        same.m_destinationProfile = "another";
        EXPECT_TRUE(converter.Convert8BitColor(bytes, same));
        EXPECT_TRUE(converter.Convert16BitColor(words, same));
        EXPECT_TRUE(converter.ConvertFloatColor(floats, same));
        TImageRect r{};
        EXPECT_TRUE(converter.ConvertPixels(&r, same));
        EXPECT_EQ((A4{bytes[0], bytes[1], bytes[2], bytes[3]}), (A4{1, 2, 3, 4}));
        EXPECT_EQ(words[3], 4);
        EXPECT_FLOAT_EQ(floats[3], 0.4f);
        EXPECT_EQ(converter.Convert8BitColor(bytes, ColorConversionArgs(0, 2)), s != nullptr);
        EXPECT_FALSE(converter.ConvertPixels(nullptr, ColorConversionArgs(0, 2)));
    }
    EXPECT_EQ(FakeSuite::s_converts.size(), 1u) << "only the one conversion between different types";
}

TEST(CPSConvertColor, FloatColoursHaveEightBitPrecision)
{
    PSColorSpaceSuite1 suite = FakeSuite::Suite();
    suite.Convert8 = [](int16_t, int16_t, PSColor8*, int16_t) -> SPErr { return 0; }; // leaves the record
    CPSConvertColor converter(&suite);
    float f[4] = {0.301f, 0.5f, 0.999f, 0};
    ASSERT_TRUE(converter.ConvertFloatColor(f, ColorConversionArgs(0, 5)));
    EXPECT_FLOAT_EQ(f[0], 77.0f / 255);
    EXPECT_FLOAT_EQ(f[1], 128.0f / 255);
    EXPECT_FLOAT_EQ(f[2], 1.0f);
}

TEST(CPSConvertColor, RectanglesGoInRunsOf30000AndARefusedRunCopiesNothingBack)
{
    const PSColorSpaceSuite1 suite = FakeSuite::Suite();
    CPSConvertColor converter(&suite);
    InterleavedImage image(30001, 1, 4);
    const std::vector<uint8_t> before = image.m_bytes;
    ASSERT_TRUE(converter.ConvertPixels(&image.m_rect, ColorConversionArgs(0, 2)));
    ASSERT_EQ(FakeSuite::s_converts.size(), 2u);
    EXPECT_EQ(FakeSuite::s_converts[0].m_count, 30000);
    EXPECT_EQ(FakeSuite::s_converts[1].m_count, 1);
    EXPECT_EQ(FakeSuite::s_converts[0].m_first, (A4{0, before[0], before[1], before[2]}))
        << "RGB in entries 1..3";
    // Pixel 1 went in as 0, c0, c1, c2 and came back inverted, as CMYK channels 0..3.
    EXPECT_EQ((A4{image.m_bytes[4], image.m_bytes[5], image.m_bytes[6], image.m_bytes[7]}),
              (A4{255, 255 - before[4], 255 - before[5], 255 - before[6]}));
    EXPECT_EQ(converter.GetBufferSize(), 30001u * 4);

    // The second run refused: false, and the image keeps every byte.
    InterleavedImage again(30001, 1, 4);
    const std::vector<uint8_t> kept = again.m_bytes;
    FakeSuite::s_converts.clear();
    FakeSuite::s_refuse = 2;
    EXPECT_FALSE(converter.ConvertPixels(&again.m_rect, ColorConversionArgs(0, 2)));
    EXPECT_EQ(FakeSuite::s_converts.size(), 2u);
    EXPECT_EQ(again.m_bytes, kept);

    // The scratch buffer only grows.
    FakeSuite::s_refuse = 0;
    InterleavedImage small(10, 1, 4);
    ASSERT_TRUE(converter.ConvertPixels(&small.m_rect, ColorConversionArgs(0, 2)));
    EXPECT_EQ(converter.GetBufferSize(), 30001u * 4);
    InterleavedImage large(30002, 1, 4);
    ASSERT_TRUE(converter.ConvertPixels(&large.m_rect, ColorConversionArgs(0, 2)));
    EXPECT_EQ(converter.GetBufferSize(), 30002u * 4);
}

TEST(CPSConvertColor, RectanglesTheHostCannotCountOrTooNarrowAreRefusedUntouched)
{
    const PSColorSpaceSuite1 suite = FakeSuite::Suite();
    CPSConvertColor converter(&suite);
    // 65536 x 32768 pixels: 2^31, one past what the host counts; the product in 32 bits
    // times 4 would wrap to 0. Nothing is read, so no memory stands behind it.
    InterleavedImage huge(1, 1, 4);
    huge.m_rect.Bounds = VRect{0, 0, 32768, 65536};
    EXPECT_FALSE(converter.ConvertPixels(&huge.m_rect, ColorConversionArgs(0, 2)));
    EXPECT_EQ(converter.GetBufferSize(), 0u);
    // Three channels cannot hold CMYK: refused, the image kept.
    InterleavedImage rgb(4, 4, 3);
    const std::vector<uint8_t> kept = rgb.m_bytes;
    EXPECT_FALSE(converter.ConvertPixels(&rgb.m_rect, ColorConversionArgs(0, 2)));
    EXPECT_EQ(rgb.m_bytes, kept);
    EXPECT_TRUE(FakeSuite::s_converts.empty());
    // Three channels into gray: channel 0 gets entry 3.
    ASSERT_TRUE(converter.ConvertPixels(&rgb.m_rect, ColorConversionArgs(0, 4)));
    EXPECT_EQ(rgb.m_bytes[0], 255 - kept[2]);
    EXPECT_EQ(rgb.m_bytes[1], kept[1]) << "the other channels stay";
}

} // namespace
