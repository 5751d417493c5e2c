/*
 * Checks the gradient calls through their C interface by building gradients, copying them into the
 * byte record and reading entries and stop bytes back at their offsets. Build runs the whole
 * sequence of create, copy and delete and returns a Record, so the ramp test only looks at bytes.
 * The refusal test goes just past the accepted limits and checks that a refused copy leaves the
 * buffer alone.
 */
#include "platform/colorlib/jovColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct Record
{
    // Filled with 0xAB so that bytes the copy leaves out cannot pass for the zeros the record must
    // hold.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(JOVCOLOR_GRADIENT_BYTES, 0xAB);

    // An entry is four floats, 16 bytes, so entry 255 starts at byte 4080. Copying with memcpy
    // avoids reading floats through a byte pointer.
    std::array<float, 4> Entry(int i) const
    {
        std::array<float, 4> e{};
        std::memcpy(e.data(), bytes.data() + i * 16, 16);
        return e;
    }
    // The stop bytes follow the entries at 256 * 16 = 4096.
    unsigned char Stop(int i) const { return bytes[4096 + i]; }
};

Record Build(int space, std::array<float, 4> color)
{
    jovColorGradient g = jovColor_CreateGradient(256, color.data(), space, "Spot", 0);
    Record r;
    // ASSERT_NE would not compile in a function that returns a value, so a failure is recorded and
    // the function goes on.
    EXPECT_NE(g, nullptr);
    EXPECT_EQ(jovColor_GetTGradient(g, r.bytes.data(), JOVCOLOR_GRADIENT_BYTES), 0);
    jovColor_DeleteGradient(&g);
    EXPECT_EQ(g, nullptr);
    return r;
}

TEST(GradientCalls, DefaultStopPatternMarksOnlyTheEnds)
{
    std::array<unsigned char, 256> stops;
    stops.fill(7);
    jovColor_DefaultTGradientType(stops.data(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(stops[i], (i == 0 || i == 255) ? 255 : 0) << i;

    // With a count of 1 the first and the last byte are the same one, and it is marked.
    unsigned char one = 3;
    jovColor_DefaultTGradientType(&one, 1);
    EXPECT_EQ(one, 255);
    unsigned char untouched = 3;
    jovColor_DefaultTGradientType(&untouched, 0);
    jovColor_DefaultTGradientType(nullptr, 256);
    EXPECT_EQ(untouched, 3);
}

TEST(GradientCalls, RampRunsFromTheColourToThePaperOfItsSpace)
{
    struct Case
    {
        int space;
        std::array<float, 4> color, paper;
    } cases[] = {
        {jovColorSpaceRGB, {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
        {jovColorSpaceCMYK, {0.0f, 0.5f, 1.0f, 0.25f}, {1.0f, 1.0f, 1.0f, 1.0f}},
        {jovColorSpaceLab, {50.0f, 20.0f, -30.0f, 0.0f}, {100.0f, 0.0f, 0.0f, 0.0f}},
        {jovColorSpaceGray, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {jovColorSpaceHSB, {0.5f, 1.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 1.0f, 0.0f}},
        {jovColorSpaceHSL, {0.25f, 1.0f, 0.5f, 0.0f}, {0.25f, 0.0f, 1.0f, 0.0f}},
        {jovColorSpaceXYZ, {0.2f, 0.3f, 0.4f, 0.0f}, {0.95047f, 1.0f, 1.08883f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        const Record r = Build(c.space, c.color);
        EXPECT_EQ(r.Entry(0), c.color);
        EXPECT_EQ(r.Entry(255), c.paper);
        // Linear: the middle entry lies halfway, within float rounding.
        const auto mid = r.Entry(51);
        // Entry 51 lies 51 / 255 = 0.2 of the way to the paper colour: for the Lab case L is 50 +
        // (100 - 50) * 0.2 = 60.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(mid[k], c.color[k] + (c.paper[k] - c.color[k]) * 0.2f, 1e-4f);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(r.Stop(i), (i == 0 || i == 255) ? 255 : 0) << i;
        // The tail starts after the stops at 4096 + 256 = 4352 and has 224 bytes.
        for (int i = 4352; i < JOVCOLOR_GRADIENT_BYTES; ++i)
            ASSERT_EQ(r.bytes[i], 0) << i;
    }
}

TEST(GradientCalls, RefusalsAtTheirBoundaries)
{
    const float color[4] = {0, 0, 0, 0};
    // Space codes: 1 to 7 accepted, 0 and 8 refused; only 256 steps.
    for (int space : {0, 8, -1}) {
        jovColorGradient g = jovColor_CreateGradient(256, color, space, nullptr, 0);
        EXPECT_EQ(g, nullptr) << space;
    }
    for (int steps : {255, 257, 0}) {
        jovColorGradient g = jovColor_CreateGradient(steps, color, jovColorSpaceRGB, nullptr, 0);
        EXPECT_EQ(g, nullptr) << steps;
    }
    EXPECT_EQ(jovColor_CreateGradient(256, nullptr, jovColorSpaceRGB, nullptr, 0), nullptr);

    jovColorGradient g = jovColor_CreateGradient(256, color, jovColorSpaceXYZ, nullptr, 0);
    ASSERT_NE(g, nullptr);
    // One byte longer than the record, so that a write past its end shows in the last byte.
    std::vector<unsigned char> buffer(JOVCOLOR_GRADIENT_BYTES + 1, 0x5A);
    EXPECT_NE(jovColor_GetTGradient(g, buffer.data(), JOVCOLOR_GRADIENT_BYTES - 1), 0);
    EXPECT_EQ(buffer[0], 0x5A) << "a refused copy writes nothing";
    EXPECT_NE(jovColor_GetTGradient(g, nullptr, JOVCOLOR_GRADIENT_BYTES), 0);
    EXPECT_NE(jovColor_GetTGradient(nullptr, buffer.data(), JOVCOLOR_GRADIENT_BYTES), 0);
    EXPECT_EQ(jovColor_GetTGradient(g, buffer.data(), JOVCOLOR_GRADIENT_BYTES + 1), 0);
    EXPECT_EQ(buffer[JOVCOLOR_GRADIENT_BYTES], 0x5A) << "only the record is written";
    jovColor_DeleteGradient(&g);
    EXPECT_EQ(g, nullptr);
    // The handle is null after the first delete, so repeating the call must do nothing.
    jovColor_DeleteGradient(&g);
    jovColor_DeleteGradient(nullptr);
}

} // namespace
