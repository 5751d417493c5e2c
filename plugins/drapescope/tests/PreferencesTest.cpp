// The 3D preview's square and grid settings in a preferences file of the test's own:
// defaults without a file or with a part missing, the unit words and colour-space names,
// and what is written reads back.

#include "framework/cms/CStPrefFileXML.h"
#include "plugins/drapescope/ui/DrapescopePreferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Gives each test an empty preferences file in a folder of its own. The tests that need no file
// use TEST with other suite names, because GoogleTest does not let TEST and TEST_F share one
// suite.
class DrapescopePreferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, which works because TearDown removes the folder after each.
        folder = std::filesystem::temp_directory_path() / ("drapeprefs-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        file = std::make_unique<CStPrefFileXML>(NPath((folder / "Cv Drapescope.xprf").string().c_str()));
    }
    void TearDown() override
    {
        // The object is released before the folder its path points into is deleted.
        file.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<CStPrefFileXML> file;
};

TEST(DrapescopePreferenceWords, UnitsAndSpaces)
{
    const struct
    {
        // A word has to match whole, capitals aside: "inch" is 2, but "inches" and "c" are not
        // recognised and give 0, pixels, as do the empty word and one of 256 characters.
        std::string word;
        int32_t unit;
    } units[] = {
        {"cm", 4},       {"Pulgadas", 2},
        {"inches", 0},   {"PICAS", 5},
        {"pc", 5},       {"r", 6},
        {"Metros", 7},   {"m", 7},
        {"pt", 1},       {"puntos", 1},
        {"pul", 2},      {"inch", 2},
        {"mm", 3},       {"repeticiones", 6},
        {"p\x92xel", 0}, {"", 0},
        {"c", 0},        {std::string(256, 'm'), 0},
    };
    for (const auto& c : units)
        EXPECT_EQ(SquareUnitFromWord(c.word), c.unit) << c.word.substr(0, 20);
    // Indexed by unit code. Several words may be read as one unit, but a single one is written for
    // it, and that one must read back as the same code.
    const char* words[] = {"pix", "pt", "inch", "mm", "cm", "pica", "rep", "m"};
    for (int32_t unit = 0; unit < 8; ++unit) {
        EXPECT_EQ(SquareUnitWord(unit), words[unit]);
        EXPECT_EQ(SquareUnitFromWord(SquareUnitWord(unit)), unit);
    }
    // A code outside 0 to 7, on either side, gives the word for pixels.
    EXPECT_EQ(SquareUnitWord(8), "pix");
    EXPECT_EQ(SquareUnitWord(-1), "pix");

    const char* names[] = {"RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL", "XYZ"};
    for (int16_t space = 0; space < 7; ++space)
        EXPECT_EQ(ColorSpaceCodeFromName(ColorSpaceName(space)), space);
    // The round trip above would hold for any distinct names, so one of them is also checked by
    // its spelling.
    EXPECT_EQ(ColorSpaceName(2), names[2]);
    EXPECT_EQ(ColorSpaceName(7), "RGB");
    EXPECT_EQ(ColorSpaceCodeFromName("cmyk"), 2);
    EXPECT_EQ(ColorSpaceCodeFromName("Gray"), 4);
    // Part of a name does not count as a match: the answer is 0, RGB, and not the code of CMYK.
    EXPECT_EQ(ColorSpaceCodeFromName("CMY"), 0);
    EXPECT_EQ(ColorSpaceCodeFromName(std::string(256, 'A')), 0);
}

TEST(DrapescopePreferenceDefaults, WithoutAFile)
{
    double value = 0;
    int32_t unit = -1;
    // False means that nothing usable was stored, but the outputs are filled all the same, so a
    // caller may use them without looking at the answer.
    EXPECT_FALSE(ReadSquareSize(nullptr, value, unit));
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(unit, 4);
    uint8_t c[4] = {};
    int16_t space = 9;
    EXPECT_FALSE(ReadSquareColor1(nullptr, c, space));
    // Compared by length, since the third byte is 0 and would end a string comparison early.
    EXPECT_EQ(std::memcmp(c, "\xFF\xFF\x00\xFF", 4), 0);
    EXPECT_EQ(space, 0);
    EXPECT_FALSE(ReadSquareColor2(nullptr, c, space));
    EXPECT_EQ(std::memcmp(c, "\xFF\xFF\xFF\xFF", 4), 0);
    // Started at 1, so that the 0 expected for red can only come from the reader.
    uint16_t rgb[3] = {1, 1, 1};
    EXPECT_FALSE(ReadSelectionColor(nullptr, rgb));
    EXPECT_EQ(rgb[0], 0x0000);
    EXPECT_EQ(rgb[1], 0x8000);
    EXPECT_EQ(rgb[2], 0xFFFF);
    // Writers without a file do nothing (and do not fail).
    WriteSquareSize(nullptr, 3, 2);
    WriteSelectionColor(nullptr, rgb);
}

TEST_F(DrapescopePreferences, WrittenValuesReadBackAndPartsMissingTakeDefaults)
{
    WriteSquareSize(file.get(), 2.5, 2);
    double value = 0;
    int32_t unit = 0;
    EXPECT_TRUE(ReadSquareSize(file.get(), value, unit));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(unit, 2);
    std::string word;
    ASSERT_TRUE(PrefGetString("Simulation.Square.Size.Units", &word));
    EXPECT_EQ(word, "inch");

    const uint8_t cmyk[4] = {10, 20, 30, 40};
    WriteSquareColor2(file.get(), cmyk, 2);
    uint8_t c[4] = {};
    int16_t space = 0;
    EXPECT_TRUE(ReadSquareColor2(file.get(), c, space));
    EXPECT_EQ(std::memcmp(c, cmyk, 4), 0);
    EXPECT_EQ(space, 2);
    // A failed read also overwrites c and space, so the CMYK values just checked are gone from
    // here on.
    EXPECT_FALSE(ReadSquareColor1(file.get(), c, space)) << "colour 1 was never written";

    const uint16_t blue[3] = {0, 65280, 256};
    WriteSelectionColor(file.get(), blue);
    uint16_t rgb[3] = {};
    EXPECT_TRUE(ReadSelectionColor(file.get(), rgb));
    EXPECT_EQ(rgb[1], 65280);
    EXPECT_EQ(rgb[2], 256);

    // One part gone: the defaults for the whole setting.
    ASSERT_TRUE(PrefRemoveKey("Simulation.Square.Color2.FilterColor.Comp3"));
    // The stored space is still CMYK, yet RGB comes back with the default bytes: white taken with
    // the old space would be another colour.
    EXPECT_FALSE(ReadSquareColor2(file.get(), c, space));
    EXPECT_EQ(std::memcmp(c, "\xFF\xFF\xFF\xFF", 4), 0);
    EXPECT_EQ(space, 0);
    ASSERT_TRUE(PrefRemoveKey("Simulation.Square.Size.Units"));
    // The number 2.5 is still in the file, but without its unit it has no meaning, so 10 cm is
    // returned.
    EXPECT_FALSE(ReadSquareSize(file.get(), value, unit));
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(unit, 4);
    ASSERT_TRUE(PrefRemoveKey("Simulation.Grid.Color.green"));
    EXPECT_FALSE(ReadSelectionColor(file.get(), rgb));
    EXPECT_EQ(rgb[1], 0x8000);

    // A stored unit word with capitals, a space name in lower case.
    ASSERT_TRUE(PrefSetString("Simulation.Square.Size.Units", "Pulgadas"));
    // With these keys back, the settings are whole again: the other components and the 2.5 are
    // still there from the first writes. Comp3 counts from 0, so it is the fourth byte, and its
    // text "7" is read as the number 7.
    ASSERT_TRUE(PrefSetString("Simulation.Square.Color2.FilterColor.Comp3", "7"));
    ASSERT_TRUE(PrefSetString("Simulation.Square.Color2.FilterColor.Space", "cmyk"));
    EXPECT_TRUE(ReadSquareSize(file.get(), value, unit));
    EXPECT_EQ(unit, 2);
    EXPECT_TRUE(ReadSquareColor2(file.get(), c, space));
    EXPECT_EQ(c[3], 7);
    EXPECT_EQ(space, 2);
}

} // namespace
