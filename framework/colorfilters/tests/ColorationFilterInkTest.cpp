/*
 * Sets up NColorationFilter for ink output and reads back the plan it prepared: status codes, the
 * engine, ink positions, output operations and the filters made for items. The ink tests build a
 * coloration and an ink scheme, call Setup with output type 9 and then query the getters. Setup
 * deals with the ink limit and the engine before the colour path, so a failure there leaves no
 * channel filters. The last test and the end of the one before it pass no scheme and type 1, to
 * show the colour path alone.
 */
#include <gtest/gtest.h>

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "libs/color/NInkLevels.h"

using namespace colorationtest;
using colorationops::InkOutput;
using colorationops::SelectInkOutputOp;

namespace {

// Requests every part these tests cover. The status table clears bit 0x2 by passing 0x5, which
// leaves out the engine: 33 inks then fail with -202 from the ink filters instead of -201.
constexpr int32_t kAll = 0x7;

const std::vector<std::string> kCMYK = {"C", "M", "Y", "K"};

// Neither item has ink levels, so both go to the channel mixer even when ink output is on. Tests
// that add a third item count from these two.
std::unique_ptr<NColoration> TwoItems()
{
    auto coloration = Coloration(kSpaceRGB);
    coloration->AddItem(Item(0, "Multiply", {20, 200, 220}), false);
    coloration->AddItem(Item(1, "Multiply", {220, 30, 120}), false);
    return coloration;
}

// A print scheme file in its own folder, with the engine's two files beside it.
std::unique_ptr<NInkScheme> SchemeFile(const std::string& folderName, const std::string& text,
                                       const std::string& configuration, const std::string& variables)
{
    // Folder gives the same path for the same name, which lets the engine test rebuild it later
    // and compare paths. All files are written before the scheme is made, so they exist whenever
    // the scheme or Setup reads them.
    const std::filesystem::path folder = Folder(folderName);
    WriteText(folder / "engine.cfg", configuration);
    WriteText(folder / "vars.cfg", variables);
    WriteText(folder / "scheme.xml", text);
    return std::make_unique<NInkScheme>(NPath((folder / "scheme.xml").string()), 0);
}

// Describes four-channel, 8-bit input. The transform test expects 4 input channels and 8-bit inks
// from it even though it asks Setup for depth 16.
const char* const kCMYKEngine = "version = 1\n"
                                "input.space = CMYK\n"
                                "input.bits = 8\n"
                                "output.profile = @EuroscaleCoated\n"
                                "output.bits = 8\n";
// The three-channel, 16-bit counterpart. An input other than CMYK makes the filter choose inverted
// copies for the inks that have a position.
const char* const kRGBEngine = "version = 1\n"
                               "input.space = RGB\n"
                               "input.bits = 16\n"
                               "output.profile = @EuroscaleCoated\n"
                               "output.bits = 16\n";

} // namespace

TEST(NColorationFilterInks, StatusCodesOfInkOutput)
{
    struct Row
    {
        const char* name;
        int inks;
        std::string chromux;
        int32_t requestFlags;
        int32_t status;
    };
    // The version is checked first: "3" gives -300 although BaseConfig is missing too. An unknown
    // base set and files that cannot be found share -301. The 32-ink row passes without BaseConfig
    // or ExtraParams because request 0x5 leaves the engine out.
    const Row rows[] = {
        {"33 inks, engine", 33, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"\"", kAll, -201},
        {"33 inks, ink filters", 33, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"\"", 0x5,
         -202},
        {"32 inks, ink filters", 32, "Version=\"1\"", 0x5, 0},
        {"unknown version", 4, "Version=\"3\"", kAll, -300},
        {"no engine", 4, "Version=\"1\" BaseConfig=\"NO_SUCH_SET\" ExtraParams=\"\"", kAll, -301},
        {"no base", 4, "Version=\"1\" ExtraParams=\"\"", kAll, -302},
        {"no extra", 4, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\"", kAll, -303},
        {"no configuration", 4, "Version=\"2\" Variables=\"v\"", kAll, -304},
        {"no variables", 4, "Version=\"2\" Configuration=\"c\"", kAll, -305},
        {"missing files", 4, "Version=\"2\" Configuration=\"/nowhere/c.cfg\" Variables=\"/nowhere/v.cfg\"",
         kAll, -301},
    };
    for (const Row& row : rows) {
        auto coloration = TwoItems();
        auto scheme = Scheme(SchemeText(row.inks, row.chromux, kCMYK));
        // Confirms that the scheme itself holds all 33 inks, so the failure comes from the
        // filter's limit of 32 and not from parsing.
        ASSERT_EQ(scheme->GetInkCount(), row.inks) << row.name;
        NColorationFilter filter;
        EXPECT_EQ(filter.Setup(*coloration, scheme.get(), 9, 16, 0, row.requestFlags), row.status)
            << row.name;
        if (row.status != 0) {
            EXPECT_EQ(filter.GetChannelFilterCount(), 0) << row.name << ": the colour path comes last";
        }
    }

    // Ink output without a scheme fails before anything is built.
    auto coloration = TwoItems();
    NColorationFilter filter;
    EXPECT_EQ(filter.Setup(*coloration, nullptr, 9, 8, 0, kAll), -200);
    EXPECT_EQ(filter.GetChannelFilterCount(), 0);
    EXPECT_EQ(filter.GetEngineVersion(), 0);
    EXPECT_EQ(filter.GetInkFilterCount(), 0);
    EXPECT_EQ(filter.GetOutputChannels(), 0);
}

TEST(NColorationFilterInks, SeparationEngineAtBothDepths)
{
    for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
        auto coloration = TwoItems();
        std::string text =
            SchemeText(5, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"",
                       {"C", "M", "Y", "K", "O"});
        // The fifth ink has no engine position; the fourth asks for one the engine lacks.
        text.replace(text.find(" ChromuxPosition=\"4\""), 20, "");
        // The counts are the lengths of the replaced texts: 20 with the leading space, 19 without.
        // If the fixture stops writing such a position, find returns npos and replace throws, so
        // the test cannot pass on an unedited scheme.
        text.replace(text.find("ChromuxPosition=\"3\""), 19, "ChromuxPosition=\"7\"");
        auto scheme = Scheme(text);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, scheme.get(), 9, depth, 0, kAll), 0) << depth;
        EXPECT_EQ(filter.GetFlags() & 0xF, 0xF);
        EXPECT_EQ(filter.GetOutputChannels(), 5);
        EXPECT_EQ(filter.GetEngineVersion(), 1);
        ASSERT_NE(filter.GetEngine(), nullptr);
        // The engine takes and gives 16-bit samples at both depths.
        EXPECT_EQ(filter.GetEngineInDepth(), 16);
        EXPECT_EQ(filter.GetEngineInChannels(), 3);
        EXPECT_EQ(filter.GetEngineOutDepth(), 16);
        EXPECT_EQ(filter.GetEngineOutChannels(), 4);
        // Only the ink side follows the requested depth. At depth 8, copying an ink therefore
        // narrows the engine's 16-bit sample to 8 bits.
        EXPECT_EQ(filter.GetInkDepth(), depth);
        EXPECT_EQ(filter.GetInkCount(), 5);
        // The engine gives 4 channels, so valid positions are 0 to 3. Ink 3 asked for 7 and ink 4
        // has none; both become -1, which selects NoInk instead of a read past the engine's
        // output.
        const int32_t positions[5] = {0, 1, 2, -1, -1};
        for (int32_t ink = 0; ink < 5; ++ink) {
            EXPECT_EQ(filter.GetInkEngineIndex(ink), positions[ink]) << ink;
            const InkOutput kind = positions[ink] < 0 ? InkOutput::NoInk : InkOutput::Copy;
            EXPECT_EQ(filter.GetInkOutputOp(ink), SelectInkOutputOp(kind, 16, depth))
                << depth << " ink " << ink;
        }
        EXPECT_EQ(filter.GetInkShortName(4), "O");
        EXPECT_EQ(filter.GetChannelFilterCount(), 2) << "items without ink levels still mix";

        // A copy that shares the plan uses its engines; one of its own makes its own
        // engine. Both answer the plan's ink names, positions and operations.
        const NColorationFilter shared(filter, true);
        const NColorationFilter owned(filter, false);
        EXPECT_EQ(shared.GetEngine(), filter.GetEngine());
        EXPECT_NE(owned.GetEngine(), nullptr);
        EXPECT_NE(owned.GetEngine(), filter.GetEngine());
        for (const NColorationFilter* copy : {&shared, &owned}) {
            EXPECT_EQ(copy->GetInkOutputOp(0), filter.GetInkOutputOp(0));
            EXPECT_EQ(copy->GetInkEngineIndex(2), 2);
            for (int32_t ink = 0; ink < 5; ++ink)
                EXPECT_EQ(copy->GetInkShortName(ink), filter.GetInkShortName(ink)) << "ink " << ink;
            EXPECT_EQ(copy->GetInkShortName(4), "O");
        }
    }
}

TEST(NColorationFilterInks, TransformEngineBesideTheSchemeFile)
{
    struct Row
    {
        const char* folder;
        const char* configuration;
        int16_t depth;
        int16_t inChannels;
    };
    const Row rows[] = {{"engine-cmyk", kCMYKEngine, 8, 4}, {"engine-rgb", kRGBEngine, 16, 3}};
    for (const Row& row : rows) {
        std::string text = SchemeText(6, "Version=\"2\" Configuration=\"engine.cfg\" Variables=\"vars.cfg\"",
                                      {"C", "M", "Y", "K", "MY", "O"});
        text.replace(text.find(" ChromuxPosition=\"5\""), 20, "");
        // Gives "MY" position 1, the one "M" already has. Two inks may read the same engine
        // channel, so both expect a copy, and only "O", whose position was removed, expects NoInk.
        text.replace(text.find("ChromuxPosition=\"4\""), 19, "ChromuxPosition=\"1\"");
        auto scheme = SchemeFile(row.folder, text, row.configuration, "# nothing changed\n");
        ASSERT_EQ(scheme->GetInkCount(), 6);
        auto coloration = TwoItems();
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, scheme.get(), 9, 16, 0, kAll), 0) << row.folder;
        EXPECT_EQ(filter.GetEngineVersion(), 2);
        ASSERT_NE(filter.GetEngineTransform(), nullptr);
        const std::filesystem::path folder = Folder(row.folder);
        // The scheme names bare files, and Setup must resolve them against the scheme's own
        // folder, not the working directory.
        EXPECT_EQ(std::string(filter.GetConfigurationPath().GetCString()), (folder / "engine.cfg").string());
        EXPECT_EQ(std::string(filter.GetVariablesPath().GetCString()), (folder / "vars.cfg").string());
        EXPECT_EQ(filter.GetEngineInChannels(), row.inChannels);
        EXPECT_EQ(filter.GetEngineOutChannels(), 4);
        // The configuration's output.bits sets both depths. Setup was asked for 16, yet the CMYK
        // engine yields 8-bit samples, so its ink operations go from 8 bits to 8.
        EXPECT_EQ(filter.GetEngineOutDepth(), row.depth);
        EXPECT_EQ(filter.GetInkDepth(), row.depth);
        EXPECT_EQ(filter.GetInkCount(), 6);
        // Inks C, M, Y, K, "MY" (inside the text "CMYK") and "O" without a position: a
        // plain copy only for a 4-input engine and names inside "CMYK".
        const InkOutput four[6] = {InkOutput::Copy, InkOutput::Copy, InkOutput::Copy,
                                   InkOutput::Copy, InkOutput::Copy, InkOutput::NoInk};
        const InkOutput three[6] = {InkOutput::InvertedCopy, InkOutput::InvertedCopy, InkOutput::InvertedCopy,
                                    InkOutput::InvertedCopy, InkOutput::InvertedCopy, InkOutput::NoInk};
        for (int32_t ink = 0; ink < 6; ++ink) {
            const InkOutput kind = row.inChannels == 4 ? four[ink] : three[ink];
            EXPECT_EQ(filter.GetInkOutputOp(ink), SelectInkOutputOp(kind, row.depth, row.depth))
                << row.folder << " ink " << ink;
        }
        const NColorationFilter copy(filter, false);
        EXPECT_NE(copy.GetEngineTransform(), nullptr);
        EXPECT_NE(copy.GetEngineTransform(), filter.GetEngineTransform());
    }
}

TEST(NColorationFilterInks, ItemsWithInkLevelsGoThroughInkChannelFilters)
{
    auto coloration = TwoItems();
    auto* leveled = Item(2, "Multiply", {10, 10, 10});
    leveled->SetInkLevels(NInkLevels(ParseXML("<InkLevels><Head ID=\"2\" Level=\"255\"/></InkLevels>")));
    coloration->AddItem(leveled, false);
    auto scheme =
        Scheme(SchemeText(4, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"\"", kCMYK));
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, scheme.get(), 9, 16, 0, kAll), 0);
    // Of the three items only the one with levels gets an ink filter. It sits at index 0 but
    // carries the item's channel number, 2.
    EXPECT_EQ(filter.GetInkFilterCount(), 1);
    EXPECT_EQ(filter.GetInkFilterDepth(), 16);
    EXPECT_EQ(filter.GetInkFilterInks(), 4);
    ASSERT_NE(filter.GetInkFilter(0), nullptr);
    EXPECT_EQ(filter.GetInkFilter(0)->GetChannel(), 2);
    EXPECT_EQ(filter.GetChannelFilterCount(), 2) << "the item with ink levels is left to its ink filter";

    // Without ink output the same item mixes.
    NColorationFilter colour;
    ASSERT_EQ(colour.Setup(*coloration, nullptr, 1, 16, 0, kAll), 0);
    EXPECT_EQ(colour.GetChannelFilterCount(), 3);
    EXPECT_EQ(colour.GetInkFilterCount(), 0);
}

TEST(NColorationFilterInks, AChannelFilterThatFailsEndsTheSetUp)
{
    // An item whose gradient has no colour cannot give a table: the mixer would run
    // operations that were never chosen.
    auto coloration = TwoItems();
    auto* empty = Item(2, "Multiply", {10, 10, 10});
    empty->SetGradient(NGradient(256, kSpaceRGB, false, nullptr));
    coloration->AddItem(empty, false);
    // This item is valid and comes after the broken one. A count of 2 instead of 3 shows that
    // Setup stops at the failure and does not skip over it.
    coloration->AddItem(Item(3, "Multiply", {10, 10, 10}), false);
    NColorationFilter filter;
    const int32_t status = filter.Setup(*coloration, nullptr, 1, 8, 0, kAll);
    EXPECT_NE(status, 0);
    ASSERT_EQ(filter.GetChannelFilterCount(), 2) << "the failed filter is not kept, nor any after it";
    // The filters that are kept must be complete: a method code of -1 means no operation was
    // chosen, and a null table would leave the mixer no colours to read.
    for (const auto& channel : filter.GetChannelFilters()) {
        EXPECT_NE(channel->GetMethodCode(), -1);
        EXPECT_NE(channel->GetKernelTable(), nullptr);
    }
}
