// A picked colour turned into ink levels through the separation recipe engine and
// through a transform between two profiles: which inks take which output byte, what is
// left at 0, and the depths and channel counts a transform is converted at.
#include "framework/panes/InkLevelEngine.h"

#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/recipe/CChromuxManager.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string kRecipe = std::string(TVRK_TEST_DATA) + "/InkRecipe.CFG";

// Inks at the given engine positions, each level preset to 77.
struct Inks
{
    explicit Inks(std::vector<uint8_t> positions)
    {
        ResetInkTable(table, 0);
        table.count = int16_t(positions.size());
        levels.count = table.count;
        for (size_t i = 0; i < positions.size(); ++i) {
            table.ids[i] = levels.ids[i] = uint8_t(i + 1);
            table.positions[i] = positions[i];
            levels.levels[i] = 77;
        }
    }
    InkSchemeTable table{};
    InkLevelTable levels{};
};

struct Colour
{
    std::array<uint8_t, 4> rgb;
    std::array<uint8_t, 4> cmyk; // 255 minus the ink
};
const Colour kColours[] = {{{255, 255, 255, 0}, {255, 255, 255, 255}},
                           {{0, 0, 0, 0}, {0, 0, 0, 0}},
                           {{200, 30, 60, 0}, {55, 225, 195, 255}}};

TEST(InkLevelEngine, RecipeLevelsAreTheInvertedOutputAtEachInksPosition)
{
    CChromuxManager reference;
    ASSERT_EQ(reference.Load(kRecipe.c_str(), nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(reference.GetChannels(), 4);
    InkLevelEngine engine(InkLevelEngine::kRecipe, kRecipe.c_str(), nullptr);
    ASSERT_TRUE(engine.HasRecipe());
    bool sawNone = false, sawFull = false;
    for (const Colour& c : kColours) {
        // Position 255: no engine channel; positions 9 and 4: past the recipe's channels.
        Inks inks({3, 0, 255, 2, 9, 4});
        engine.FillInkLevels(c.rgb.data(), c.cmyk.data(), inks.table, inks.levels);
        uint8_t out[4];
        ASSERT_EQ(reference.SeparateColor(c.rgb[0], c.rgb[1], c.rgb[2], out), 0);
        EXPECT_EQ(inks.levels.levels[0], 255 - out[3]);
        EXPECT_EQ(inks.levels.levels[1], 255 - out[0]);
        EXPECT_EQ(inks.levels.levels[2], 0) << "no engine position";
        EXPECT_EQ(inks.levels.levels[3], 255 - out[2]);
        EXPECT_EQ(inks.levels.levels[4], 0) << "past the engine's channels";
        EXPECT_EQ(inks.levels.levels[5], 0) << "the first position past the engine's channels";
        for (uint8_t v : out) {
            sawNone |= v == 0;
            sawFull |= v == 255;
        }
    }
    EXPECT_TRUE(sawNone && sawFull) << "outputs of 0 (level 255) and 255 (level 0) were both met";
}

TEST(InkLevelEngine, WithoutARecipeOrTransformTheLevelsAreOnlyReset)
{
    const Colour& c = kColours[2];
    const struct
    {
        int32_t kind;
        const char* text1;
        const char* text2;
    } cases[] = {{1, "/no/such/recipe.CFG", nullptr},
                 {1, nullptr, nullptr},
                 {2, "@sRGB", "/no/such/profile.icc"},
                 {2, "@sRGB", nullptr},
                 {7, "@sRGB", "@EuroscaleCoated"}};
    for (const auto& k : cases) {
        InkLevelEngine engine(k.kind, k.text1, k.text2);
        Inks inks({0, 1, 2});
        engine.FillInkLevels(c.rgb.data(), c.cmyk.data(), inks.table, inks.levels);
        EXPECT_EQ(
            (std::array<uint8_t, 3>{inks.levels.levels[0], inks.levels.levels[1], inks.levels.levels[2]}),
            (std::array<uint8_t, 3>{0, 0, 0}))
            << k.kind << " " << (k.text1 ? k.text1 : "null");
    }
    // Kind 0 leaves the levels alone.
    InkLevelEngine none(0, nullptr, nullptr);
    Inks inks({0});
    none.FillInkLevels(c.rgb.data(), c.cmyk.data(), inks.table, inks.levels);
    EXPECT_EQ(inks.levels.levels[0], 77);
}

TEST(InkLevelEngine, CountsOutsideTheTableAreHeldToIt)
{
    InkLevelEngine engine(InkLevelEngine::kTransform, "@sRGB", "@EuroscaleCoated");
    const Colour& c = kColours[1];
    Inks over(std::vector<uint8_t>(32, 255));
    over.levels.count = 40;
    engine.FillInkLevels(c.rgb.data(), c.cmyk.data(), over.table, over.levels);
    EXPECT_EQ(over.levels.levels[31], 0);
    // The count is unsigned: the bytes FF FF are a count past the table, held to it, so
    // the one ink gets the level a count of 1 gives it.
    Inks wrapped({0});
    wrapped.levels.count = 0xFFFF;
    engine.FillInkLevels(c.rgb.data(), c.cmyk.data(), wrapped.table, wrapped.levels);
    Inks one({0});
    one.levels.count = 1;
    engine.FillInkLevels(c.rgb.data(), c.cmyk.data(), one.table, one.levels);
    EXPECT_EQ(wrapped.levels.levels[0], one.levels.levels[0]);
    EXPECT_NE(one.levels.levels[0], 77) << "the ink was reset and filled";
}

// A transform of a configuration file in a folder of the test's own.
cmxTransform ConfiguredTransform(const std::string& space, int inBits, int outBits)
{
    namespace fs = std::filesystem;
    const fs::path folder = panetest::ProcessFolder("tvrk-inkengine");
    const fs::path file = folder / "transform.cfg";
    std::ofstream out(file);
    out << "version = 1\ninput.space = " << space << "\ninput.bits = " << inBits
        << "\noutput.profile = @EuroscaleCoated\noutput.bits = " << outBits << "\n";
    out.close();
    return cmxCreateTransform(file.string().c_str(), nullptr);
}

TEST(InkLevelEngine, TransformsGiveTheirOutputAtEveryDepth)
{
    const Colour& c = kColours[2];
    // What the profile-to-profile transform gives at 8 bits is the reference.
    cmxTransform direct = cmxCreateTransformW(u"@sRGB", u"@EuroscaleCoated");
    ASSERT_NE(direct, nullptr);
    uint8_t reference[4] = {};
    ASSERT_EQ(cmxConvertColors(direct, c.rgb.data(), reference, 1, 1, 0, 0), kCmxNoErr);
    cmxCloseTransform(&direct);

    InkLevelEngine engine(InkLevelEngine::kTransform, "@sRGB", "@EuroscaleCoated");
    ASSERT_NE(engine.GetTransform(), nullptr);
    Inks inks({3, 1, 255});
    engine.FillInkLevels(c.rgb.data(), c.cmyk.data(), inks.table, inks.levels);
    EXPECT_EQ(inks.levels.levels[0], reference[3]);
    EXPECT_EQ(inks.levels.levels[1], reference[1]);
    EXPECT_EQ(inks.levels.levels[2], 0);

    for (const auto& [in, out] : {std::pair{16, 16}, std::pair{8, 16}, std::pair{16, 8}, std::pair{8, 8}}) {
        cmxTransform t = ConfiguredTransform("RGB", in, out);
        ASSERT_NE(t, nullptr) << cmxGetLastError();
        uint8_t got[InkLevelEngine::kMaxChannels] = {};
        ASSERT_EQ(InkLevelEngine::ConvertOnePixel(t, c.rgb.data(), c.cmyk.data(), got), 4)
            << in << "/" << out;
        // 16-bit samples carry the byte in their high byte; of 16-bit output the high
        // byte counts.
        const uint8_t in8[3] = {c.rgb[0], c.rgb[1], c.rgb[2]};
        const uint16_t in16[3] = {uint16_t(c.rgb[0] << 8), uint16_t(c.rgb[1] << 8), uint16_t(c.rgb[2] << 8)};
        uint8_t out8[4] = {};
        uint16_t out16[4] = {};
        ASSERT_EQ(cmxConvertColors(t, in == 16 ? static_cast<const void*>(in16) : in8,
                                   out == 16 ? static_cast<void*>(out16) : out8, 1, 1, 0, 0),
                  kCmxNoErr);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(got[k], out == 16 ? out16[k] >> 8 : out8[k]) << in << "/" << out << " channel " << k;
            EXPECT_NEAR(got[k], reference[k], 2) << in << "/" << out << " channel " << k;
        }
        cmxCloseTransform(&t);
    }

    // Four input channels take the CMYK bytes as ink.
    cmxTransform cmyk = ConfiguredTransform("CMYK", 8, 8);
    ASSERT_NE(cmyk, nullptr) << cmxGetLastError();
    const uint8_t ink[4] = {200, 30, 60, 0};
    uint8_t expected[4] = {};
    ASSERT_EQ(cmxConvertColors(cmyk, ink, expected, 1, 1, 0, 0), kCmxNoErr);
    const uint8_t cmykBytes[4] = {55, 225, 195, 255};
    uint8_t got[InkLevelEngine::kMaxChannels] = {};
    ASSERT_EQ(InkLevelEngine::ConvertOnePixel(cmyk, c.rgb.data(), cmykBytes, got), 4);
    EXPECT_EQ((std::array<uint8_t, 4>{got[0], got[1], got[2], got[3]}),
              (std::array<uint8_t, 4>{expected[0], expected[1], expected[2], expected[3]}));
    cmxCloseTransform(&cmyk);

    // Grey input is not handled here: nothing is converted.
    cmxTransform gray = ConfiguredTransform("GRAY", 8, 8);
    ASSERT_NE(gray, nullptr) << cmxGetLastError();
    EXPECT_EQ(InkLevelEngine::ConvertOnePixel(gray, c.rgb.data(), c.cmyk.data(), got), 0);
    cmxCloseTransform(&gray);
}

} // namespace
