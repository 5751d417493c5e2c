// The separation face and the colour-engine transforms run the recipe engine: their
// answers equal the manager's for the same configuration and pixels.
#include "framework/recipe/CChromuxManager.h"
#include "framework/recipe/tests/TempFolder.h"

#include "platform/colorengine/Chromux.h"
#include "platform/colorengine/chromuxCMM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Greys, primaries, secondaries, a few mixtures and the two ends.
std::vector<uint16_t> TableOfColours()
{
    // Seven levels for each of three channels make 343 colours, 1029 values. The greys are the
    // entries where all three loops stand at the same level. 1 and 65534 lie one step inside the
    // ends, where rounding or a special case for exact black or white would show.
    const uint16_t levels[] = {0, 1, 9000, 32768, 50000, 65534, 65535};
    std::vector<uint16_t> rgb;
    for (uint16_t r : levels)
        for (uint16_t g : levels)
            for (uint16_t b : levels)
                rgb.insert(rgb.end(), {r, g, b});
    return rgb;
}

// Gives the same base and extra text to a manager and to the face, separates one table through
// both and wants identical 16-bit values. A failed ASSERT returns from this helper only, so the
// calling test goes on to its next configuration.
void ExpectFaceEqualsManager(const std::string& base, const char* extra)
{
    CChromuxManager manager;
    ASSERT_EQ(manager.Load(base.c_str(), extra, nullptr, nullptr), 0) << base;
    jovChromux engine = jov_InitChromuxWithConfig(base.c_str(), extra);
    ASSERT_NE(engine, nullptr) << jov_GetLastError();
    // This has to hold before any pixel is separated: both buffers are sized from the manager's
    // count, and an engine with more channels would write past the end of got.
    ASSERT_EQ(jov_GetChannels(engine), manager.GetChannels());
    const std::vector<uint16_t> rgb = TableOfColours();
    const auto count = static_cast<uint32_t>(rgb.size() / 3);
    std::vector<uint16_t> expected(size_t(count) * size_t(manager.GetChannels()));
    // Filled with 1 while expected starts at 0, so a call that reports success but writes nothing
    // cannot pass as equal.
    std::vector<uint16_t> got(expected.size(), 1);
    ASSERT_EQ(manager.SeparateRGB16(rgb.data(), expected.data(), count), 0);
    ASSERT_EQ(jov_RGB2Multichannel(engine, rgb.data(), got.data(), static_cast<int32_t>(count)),
              kJovChromuxNoErr);
    EXPECT_EQ(got, expected) << base;
    jov_EndChromux(engine);
}

TEST(SeparationFace, AnswersAsTheManager)
{
    // Five and eight channels with the ink limit below 300, so the contact step bites.
    ExpectFaceEqualsManager("HUE_PARAM_CMYKB", "MAXINK=250;");
    ExpectFaceEqualsManager("HUE_PARAM_CMYKRODB", "MAXINK=220;");
    // A recipe file with every section, formulas among them.
    TempFolder folder;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below. With _S at 40 the two formulas come to 50 and 80.
    std::ofstream(folder.File("inks.cfg"))
        << "#_S=40;\r\nCHANNELS=6;BLACKMASK=3;MAXINK=240;HUEMASK00=60,120,240,300;HUEMASK01=180,240,0,60;"
           "HUEMASK02=300,0,120,180;HUEMASK04=0,30,60,90;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT04=0,1;"
           "GRAY_SUBST=30,50,40,40,Y,_S+10;COLOR_SUBST04=20,10,60,80,Y,2*_S;COLOR_ADD04=60,10,0,0,0,0,30,Y;"
           "BLACK_ADD=80,20,20,20,0,Y;SECOND_COLOR01=5,20,60,Y;HUEMASK_LIGHT02=5,30,50,Y;\r\n";
    ExpectFaceEqualsManager(folder.File("inks.cfg"), "COLORWITHBLACK=N;");
}

TEST(SeparationFace, UnusableBaseConfigurations)
{
    TempFolder folder;
    // A folder named like a recipe file cannot be read.
    std::filesystem::create_directory(folder.File("folder.cfg"));
    // An empty name, an unknown configuration name, a directory and a path that was never created:
    // each must give a null engine and leave an error text.
    for (const std::string& base : {std::string(), std::string("HUE_PARAM_UNKNOWN"),
                                    folder.File("folder.cfg"), folder.File("missing.cfg")}) {
        EXPECT_EQ(jov_InitChromuxWithConfig(base.c_str(), nullptr), nullptr) << base;
        EXPECT_STRNE(jov_GetLastError(), "") << base;
    }
}

// The parameter is the pair of input bits and output bits. The fixture holds no state, since the
// test builds its own folder, transform and manager.
class RecipeTransform : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(RecipeTransform, HandsOutTheEnginesInks)
{
    const auto [inBits, outBits] = GetParam();
    TempFolder folder;
    std::ofstream(folder.File("inks.cfg"))
        << "CHANNELS=5;BLACKMASK=3;HUEMASK00=60,120,210,240;"
           "HUEMASK01=240,270,0,60;HUEMASK02=300,0,120,180;HUEMASK04=180,210,270,300;";
    // The recipe is named relative to the configuration file, with extra parameters
    // and black moved first.
    const std::string configuration = folder.File("transform.txt");
    std::ofstream(configuration)
        << "version = 1\ninput.space = RGB\ninput.bits = " << inBits << "\noutput.bits = " << outBits
        << "\nrecipe = inks.cfg\nrecipe.extra = MAXINK=250;\noutput.order = 3,0,1,2,4\n";
    cmxTransform transform = cmxCreateTransform(configuration.c_str(), nullptr);
    ASSERT_NE(transform, nullptr) << cmxGetLastError();
    EXPECT_EQ(cmxGetInChannels(transform), 3);
    EXPECT_EQ(cmxGetOutChannels(transform), 5);
    EXPECT_EQ(cmxGetInBPC(transform), inBits);
    EXPECT_EQ(cmxGetOutBPC(transform), outBits);

    // The reference gets the same MAXINK text that the transform reads from recipe.extra; with
    // another limit the inks could differ.
    CChromuxManager manager;
    ASSERT_EQ(manager.Load(folder.File("inks.cfg").c_str(), "MAXINK=250;", nullptr, nullptr), 0);
    std::vector<uint16_t> rgb = TableOfColours();
    // Rounds each level down to a multiple of 257, the 16-bit form of a byte: 9000 / 257 is 35,
    // and 35 * 257 is 8995. Otherwise the manager would separate 9000 while the transform was
    // given only the byte 35.
    if (inBits == 8) {
        for (auto& v : rgb)
            v = static_cast<uint16_t>((v / 257) * 257); // values an 8-bit input can carry
    }
    const auto count = static_cast<uint32_t>(rgb.size() / 3);
    std::vector<uint16_t> values(size_t(count) * 5);
    ASSERT_EQ(manager.SeparateRGB16(rgb.data(), values.data(), count), 0);

    std::vector<uint8_t> in8(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        in8[i] = static_cast<uint8_t>(rgb[i] / 257);
    std::vector<uint16_t> out16(values.size());
    std::vector<uint8_t> out8(values.size());
    // The casts give both branches of the conditional a common void pointer type, as the two
    // vectors hold different element types.
    const void* input = inBits == 8 ? static_cast<const void*>(in8.data()) : rgb.data();
    void* output = outBits == 8 ? static_cast<void*>(out8.data()) : out16.data();
    ASSERT_EQ(cmxConvertColors(transform, input, output, static_cast<int32_t>(count), 1, 0, 0), kCmxNoErr);
    // Must match output.order in the configuration: output k holds recipe channel order[k], so
    // output 0 is channel 3, black.
    const int order[5] = {3, 0, 1, 2, 4};
    for (uint32_t p = 0; p < count; ++p) {
        for (int k = 0; k < 5; ++k) {
            // Recipe values run from 65535 for no ink down to 0 for full ink, while the transform
            // hands out the ink amount, so the expected value is the complement. For 8-bit output
            // the complement is taken first and narrowed afterwards.
            const uint16_t ink = static_cast<uint16_t>(65535 - values[size_t(p) * 5 + size_t(order[k])]);
            if (outBits == 16)
                ASSERT_EQ(out16[size_t(p) * 5 + size_t(k)], ink) << p << " " << k;
            else
                ASSERT_EQ(out8[size_t(p) * 5 + size_t(k)], CChromuxIF::Narrow(ink)) << p << " " << k;
        }
    }
    cmxCloseTransform(&transform);
}

INSTANTIATE_TEST_SUITE_P(Depths, RecipeTransform,
                         ::testing::Values(std::make_pair(8, 8), std::make_pair(8, 16), std::make_pair(16, 8),
                                           std::make_pair(16, 16)));

TEST(RecipeTransform, UnusableRecipeIsRefused)
{
    TempFolder folder;
    const std::string configuration = folder.File("transform.txt");
    std::ofstream(configuration) << "version = 1\ninput.space = RGB\ninput.bits = 8\noutput.bits = 8\n"
                                    "recipe = HUE_PARAM_NOPE\n";
    EXPECT_EQ(cmxCreateTransform(configuration.c_str(), nullptr), nullptr);
    EXPECT_NE(std::string(cmxGetLastError()).find("HUE_PARAM_NOPE"), std::string::npos) << cmxGetLastError();
    // Opening the stream again truncates the file, so this text replaces the first configuration.
    // The recipe is a usable one with channels 0 to 3; the order lists a single entry, and that
    // entry, 4, is out of range.
    std::ofstream(configuration) << "version = 1\ninput.space = RGB\ninput.bits = 8\noutput.bits = 8\n"
                                    "recipe = HUE_PARAM_CMYK\noutput.order = 4\n";
    EXPECT_EQ(cmxCreateTransform(configuration.c_str(), nullptr), nullptr);
    // The message has to name the setting at fault, as the one above names the recipe.
    EXPECT_NE(std::string(cmxGetLastError()).find("output.order"), std::string::npos) << cmxGetLastError();
}

} // namespace
