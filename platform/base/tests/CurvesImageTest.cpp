// Curves images read from their bytes and drawn as tables.
#include "platform/base/CurvesImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tvrk::base::CurvesImageCurve;
using tvrk::base::CurvesImageTable;
using tvrk::base::ReadCurvesImage;

// An image of the given curves of (input, output) points, big-endian, version 4.
std::vector<uint8_t> Image(const std::vector<std::vector<std::pair<int, int>>>& curves)
{
    // The layout is a version, a curve count, then for each curve a point count and its points,
    // each number in two bytes with the high one first.
    std::vector<uint8_t> bytes;
    const auto put = [&](int v) {
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
        bytes.push_back(uint8_t(v));
    };
    put(4);
    put(int(curves.size()));
    for (const auto& curve : curves) {
        put(int(curve.size()));
        for (const auto& [input, output] : curve) {
            // The image holds the output before the input, the reverse of the pairs given here.
            put(output);
            put(input);
        }
    }
    return bytes;
}

TEST(CurvesImage, ReadsWholeCurvesAndKeepsThemWhenCut)
{
    // 28 bytes: 4 of header, 10 for the first curve (a count and two points) and 14 for the
    // second. A cut at 14 thus falls between the curves, and one at 9 inside the first curve's
    // first point.
    const std::vector<uint8_t> two = Image({{{0, 255}, {255, 0}}, {{0, 0}, {128, 64}, {255, 255}}});
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
        size_t curves;
    } cases[] = {
        {"two curves", two, 0, 2},
        {"cut inside the second curve's points", std::vector<uint8_t>(two.begin(), two.end() - 1), -1, 1},
        {"cut before the second curve's count", std::vector<uint8_t>(two.begin(), two.begin() + 14), -1, 1},
        {"cut inside the first", std::vector<uint8_t>(two.begin(), two.begin() + 9), -1, 0},
        {"no count", {0, 4, 0}, -1, 0},
        {"a negative curve count", {0, 4, 0x80, 0}, -1, 0},
        {"a negative point count", {0, 4, 0, 1, 0xFF, 0xFF}, -1, 0},
        {"no curves", {0, 4, 0, 0}, 0, 0},
        {"bytes after the last curve",
         [&] {
             auto b = two;
             b.push_back(7);
             return b;
         }(),
         0, 2},
    };
    for (const auto& c : cases) {
        // A failed read still leaves the curves completed before the cut, so the count is checked
        // for failures too.
        std::vector<CurvesImageCurve> curves;
        EXPECT_EQ(ReadCurvesImage(c.bytes.data(), c.bytes.size(), curves), c.result) << c.what;
        EXPECT_EQ(curves.size(), c.curves) << c.what;
    }
    // Starts with one empty curve, so the two that are read land at 1 and 2.
    std::vector<CurvesImageCurve> curves(1);
    ASSERT_EQ(ReadCurvesImage(two.data(), two.size(), curves), 0);
    ASSERT_EQ(curves.size(), 3u) << "read curves are appended";
    EXPECT_EQ(curves[2][1].input, 128);
    EXPECT_EQ(curves[2][1].output, 64);
}

// Two points draw the straight line between them (the spline has no bend), held at the
// ends outside them; a curve without points draws nothing.
TEST(CurvesImage, TablesHoldTheirEndsAndFollowThePoints)
{
    int32_t table[256];
    ASSERT_TRUE(CurvesImageTable({{0, 255}, {255, 0}}, 1, table));
    for (int i : {0, 1, 100, 254, 255})
        EXPECT_NEAR(table[i], 255 - i, 1) << i;
    ASSERT_TRUE(CurvesImageTable({{64, 10}, {192, 200}}, 1, table));
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[63], 10);
    EXPECT_EQ(table[255], 200);
    // Halfway between the inputs 64 and 192, so halfway from 10 to 200: 105.
    EXPECT_NEAR(table[128], 105, 1);
    // Through the middle point, and inside the range with a point far out of it.
    ASSERT_TRUE(CurvesImageTable({{0, 0}, {128, 200}, {255, 255}}, 1, table));
    EXPECT_EQ(table[128], 200);
    ASSERT_TRUE(CurvesImageTable({{0, 0}, {100, 32767}, {255, 255}}, 1, table));
    // The spline must climb towards 32767 near input 100, so each entry has to be clamped to the
    // table's range.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(table[i] >= 0 && table[i] <= 255) << i;
    // A scale of 257 stretches 0..255 to 0..65535, so the table needs 255 * 257 + 1 = 65536
    // entries. With scale 1 the same sum gives 256.
    std::vector<int32_t> wide(255 * 257 + 1);
    ASSERT_TRUE(CurvesImageTable({{0, 255}, {255, 0}}, 257, wide.data()));
    EXPECT_EQ(wide.front(), 65535);
    EXPECT_EQ(wide.back(), 0);
    int32_t untouched[256] = {7};
    // Without points the table is not written, so a caller must look at the result before using
    // it.
    EXPECT_FALSE(CurvesImageTable({}, 1, untouched));
    EXPECT_EQ(untouched[0], 7);
}

} // namespace
