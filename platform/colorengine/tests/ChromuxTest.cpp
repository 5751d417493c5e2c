// The separation face on the installed recipe engine: what it refuses and how it
// reports. The face's values against the engine's own stand with the engine's tests
// (framework/recipe/tests/face), which may use the engine directly.
#include "platform/colorengine/Chromux.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks for a piece only, so the tests do not depend on the full wording of a message.
bool Says(const char* text, const char* piece)
{
    return std::string(text).find(piece) != std::string::npos;
}

// Each refusal must give both a null handle and a reason that names the cause, and the next
// success must wipe that reason.
TEST(Chromux, InitialisersWithoutAUsableConfigurationGiveNoEngine)
{
    struct Case
    {
        const char* base;
        const char* extra;
        const char* reason;
    };
    // An empty and a null base are refused alike, even with good extra parameters. A known set
    // name with a letter added or in lower case is not accepted as that set. The last case has a
    // good name and bad extra parameters, and the reason still names the base.
    const Case cases[] = {
        {"", "MAXINK=300;", "base configuration is empty"},
        {nullptr, nullptr, "base configuration is empty"},
        {"HUE_PARAM_CMYKX", nullptr, "HUE_PARAM_CMYKX"},
        {"HUE_PARAM_cmyk", nullptr, "HUE_PARAM_cmyk"},
        {"/nonexistent/recipe.cfg", nullptr, "recipe.cfg"},
        {"/nonexistent/recipe.txt", nullptr, "recipe.txt"},
        {"HUE_PARAM_CMYK", "GRAY_SUBST=1,2;", "HUE_PARAM_CMYK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jov_InitChromuxWithConfig(c.base, c.extra), nullptr) << (c.base ? c.base : "null");
        // The reason is read straight after its own call, since the next initialiser changes it.
        EXPECT_TRUE(Says(jov_GetLastError(), c.reason)) << jov_GetLastError();
    }
    // Without arguments there is no configuration.
    EXPECT_EQ(jov_InitChromux(), nullptr);
    EXPECT_TRUE(Says(jov_GetLastError(), "base configuration")) << jov_GetLastError();
    // A later success clears the reason.
    jovChromux engine = jov_InitChromuxWithConfig("HUE_PARAM_CMYK", nullptr);
    // The failures above have left a reason on this thread, so the empty string below proves that
    // success clears it.
    ASSERT_NE(engine, nullptr) << jov_GetLastError();
    EXPECT_STREQ(jov_GetLastError(), "");
    jov_EndChromux(engine);
}

// Checks the two ends of the range, where the expected inks are known without evaluating the
// recipe.
TEST(Chromux, WhiteAndBlack)
{
    jovChromux engine = jov_InitChromuxWithConfig("HUE_PARAM_CMYK", "MAXINK=300;");
    ASSERT_NE(engine, nullptr) << jov_GetLastError();
    EXPECT_EQ(jov_GetChannels(engine), 4);
    EXPECT_EQ(jov_SetFlags(engine, 0), kJovChromuxNoErr);
    // Two pixels, white then black. With four channels white fills out[0] to out[3] and black
    // starts at out[4].
    const uint16_t in[6] = {65535, 65535, 65535, 0, 0, 0};
    uint16_t out[8] = {};
    ASSERT_EQ(jov_RGB2Multichannel(engine, in, out, 2), kJovChromuxNoErr);
    // White lays no ink; black only black (channel 3).
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out[c], 65535) << c;
    EXPECT_EQ(out[4], 65535);
    EXPECT_EQ(out[6], 65535);
    EXPECT_EQ(out[7], 0);
    jov_EndChromux(engine);
}

// One argument is spoiled at a time while the others stay valid, so each refusal can only come
// from that argument.
TEST(Chromux, NullHandlesBuffersAndCountsAreRefused)
{
    jovChromux engine = jov_InitChromuxWithConfig("HUE_PARAM_CMYK", "");
    ASSERT_NE(engine, nullptr) << jov_GetLastError();
    uint16_t in[3] = {1, 2, 3};
    // The sevens are a marker that shows whether a refused call has written to the buffer.
    uint16_t out[4] = {7, 7, 7, 7};
    EXPECT_NE(jov_RGB2Multichannel(nullptr, in, out, 1), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, nullptr, out, 1), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, in, nullptr, 1), kJovChromuxNoErr);
    // Zero pixels is an error, not an empty success.
    EXPECT_NE(jov_RGB2Multichannel(engine, in, out, 0), kJovChromuxNoErr);
    EXPECT_NE(jov_RGB2Multichannel(engine, in, out, -1), kJovChromuxNoErr);
    EXPECT_EQ(out[0], 7) << "a refused call leaves the output alone";
    EXPECT_NE(jov_SetFlags(nullptr, 0), kJovChromuxNoErr);
    EXPECT_EQ(jov_GetChannels(nullptr), 0);
    // Ending a null handle has no status to check; the test only needs it to return.
    jov_EndChromux(nullptr);
    jov_EndChromux(engine);
}

} // namespace
