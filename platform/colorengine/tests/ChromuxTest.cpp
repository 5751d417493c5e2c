#include "platform/colorengine/Chromux.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct SeparationCase
{
    const char* name;
    std::array<uint16_t, 3> rgb;
    std::array<uint16_t, 4> cmyk; // 65535 = no ink
};

// Worked by hand from the formula: ink = 65535 - v, K = min ink, C = (ink - K) * 65535 / (65535 - K).
const SeparationCase kCases[] = {
    {"white", {65535, 65535, 65535}, {65535, 65535, 65535, 65535}},
    {"black", {0, 0, 0}, {65535, 65535, 65535, 0}},
    {"mid grey", {32768, 32768, 32768}, {65535, 65535, 65535, 32768}},
    {"dark grey", {1, 1, 1}, {65535, 65535, 65535, 1}},
    {"red", {65535, 0, 0}, {65535, 0, 0, 65535}},
    {"green", {0, 65535, 0}, {0, 65535, 0, 65535}},
    {"blue", {0, 0, 65535}, {0, 0, 65535, 65535}},
    {"cyan", {0, 65535, 65535}, {0, 65535, 65535, 65535}},
    {"magenta", {65535, 0, 65535}, {65535, 0, 65535, 65535}},
    {"yellow", {65535, 65535, 0}, {65535, 65535, 0, 65535}},
    {"orange", {65535, 32768, 0}, {65535, 32768, 0, 65535}},
    // inks 49151, 32767, 16383: K 16383, C 32768 * 65535 / 49152 = 43690, M 16384 * 65535 / 49152 = 21845
    {"muted blue", {16384, 32768, 49152}, {21845, 43690, 65535, 49152}},
    // inks 65534, 0, 0: K 0, C 65534 * 65535 / 65535 = 65534
    {"one step off red", {1, 65535, 65535}, {1, 65535, 65535, 65535}},
    // inks 65535, 65535, 65534: K 65534, den 1, C = M = 65535, Y 0
    {"near black", {0, 0, 1}, {0, 0, 65535, 1}},
    // inks 3, 2, 2: K 2, den 65533, C = 65535 / 65533 = 1.00003 -> 1
    {"rounding down", {65532, 65533, 65533}, {65534, 65535, 65535, 65533}},
};

void ExpectSeparates(jovChromux engine)
{
    ASSERT_NE(engine, nullptr) << jov_GetLastError();
    EXPECT_EQ(jov_GetChannels(engine), 4);
    EXPECT_EQ(jov_SetFlags(engine, 0), kJovChromuxNoErr);
    // The whole table as one run of pixels, so that every pixel lands in its own place.
    constexpr size_t n = std::size(kCases);
    uint16_t in[3 * n];
    uint16_t out[4 * n];
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            in[3 * i + c] = kCases[i].rgb[c];
    ASSERT_EQ(jov_RGB2Multichannel(engine, in, out, static_cast<int32_t>(n)), kJovChromuxNoErr);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out[4 * i + c], kCases[i].cmyk[c]) << kCases[i].name << ", channel " << c;
    jov_EndChromux(engine);
}

TEST(Chromux, FormulaSeparationThroughTheDefaultInitialiser)
{
    ExpectSeparates(jov_InitChromux());
}

TEST(Chromux, FormulaSeparationThroughTheConfiguredInitialiser)
{
    ExpectSeparates(jov_InitChromuxWithConfig("HUE_PARAM_CMYK", "MAXINK=300;"));
    ExpectSeparates(jov_InitChromuxWithConfig("HUE_PARAM_CMYK", nullptr));
}

TEST(Chromux, AnEmptyBaseConfigurationGivesNoEngine)
{
    EXPECT_EQ(jov_InitChromuxWithConfig("", "MAXINK=300;"), nullptr);
    EXPECT_NE(std::string(jov_GetLastError()).find("base configuration"), std::string::npos);
    EXPECT_EQ(jov_InitChromuxWithConfig(nullptr, nullptr), nullptr);
    // A later success clears the reason.
    jovChromux engine = jov_InitChromux();
    EXPECT_STREQ(jov_GetLastError(), "");
    jov_EndChromux(engine);
}

TEST(Chromux, NullHandlesBuffersAndCountsAreRefused)
{
    jovChromux engine = jov_InitChromux();
    ASSERT_NE(engine, nullptr);
    uint16_t in[3] = {1, 2, 3};
    uint16_t out[4] = {7, 7, 7, 7};
    EXPECT_NE(jov_RGB2Multichannel(nullptr, in, out, 1), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, nullptr, out, 1), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, in, nullptr, 1), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, in, out, 0), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, in, out, -1), kJovChromuxNoErr);
    EXPECT_EQ(out[0], 7) << "a refused call leaves the output alone";
    EXPECT_NE(jov_SetFlags(nullptr, 0), kJovChromuxNoErr);
    EXPECT_EQ(jov_GetChannels(nullptr), 0);
    jov_EndChromux(nullptr);
    jov_EndChromux(engine);
}

} // namespace
