// Preview tables of gradients, items built from tables, and ink levels applied
// through the owning coloration's ink scheme.
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/tests/ColorTestSupport.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kFullInk[4] = {255, 255, 255, 255};

// Runs from no ink at level 0 to full ink at the last level, so an inverted preview must start at
// 255 and end at 0. levels must not be 0: levels - 1 is unsigned and would wrap to 4294967295.
NGradient CmykRamp(uint32_t levels)
{
    const uint8_t noInk[4] = {0, 0, 0, 0};
    NGradient ramp(levels, kSpaceCMYK, false, nullptr);
    ramp.SetColorAt(0, NColor(kSpaceCMYK, 4, noInk), 0);
    ramp.SetColorAt(levels - 1, NColor(kSpaceCMYK, 4, kFullInk), 0);
    return ramp;
}

// count is the number of channels to read, 4 for CMYK and 3 for RGB, and sets the size of the
// result.
std::vector<uint8_t> BytesAt(NGradient& ramp, uint32_t level, uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    ramp.GetColorAt(level).GetBytes(count, bytes.data());
    return bytes;
}

// Installs a process-wide scheme folder holding one scheme of two inks for the test.
class SchemeFolderScope
{
public:
    // The scheme and its inks are made with new and handed on through AddInk and Add; nothing here
    // deletes them. Ink IDs are text in the scheme, while an InkLevelTable names the same inks by
    // number.
    SchemeFolderScope()
    {
        auto* scheme = new NInkScheme();
        scheme->SetCString("Name", "Two Inks");
        for (const auto& [id, rgb] : {std::pair{"1", "200,10,30"}, std::pair{"2", "100,255,0"}}) {
            auto* ink = new NInkColor();
            ink->SetCString("ID", id);
            ink->SetCString("RGB", rgb);
            scheme->AddInk(ink);
        }
        m_folder.Add(scheme);
        NInkSchemeFolder::SetGlobal(&m_folder);
    }
    // The global pointer refers to a member, so it has to be cleared here, before m_folder itself
    // is destroyed. It is set to null, not back to an earlier folder, so two of these scopes must
    // not overlap.
    ~SchemeFolderScope() { NInkSchemeFolder::SetGlobal(nullptr); }

private:
    NInkSchemeFolder m_folder;
};

} // namespace

using colortest::Entries;
using colortest::Levels;
using Pairs = std::vector<std::pair<std::string, std::string>>;

using ColorationItemTablesTest = colortest::CMMBalanced;

TEST_F(ColorationItemTablesTest, PreviewTablesInvertCmykAndMarkKeys)
{
    NGradient ramp = CmykRamp(256);
    // 256 entries of four bytes come first, then one mask byte per entry, so the mask starts at
    // byte 256 * 4 = 1024.
    std::array<uint8_t, 256 * 4 + 256> table{};
    ASSERT_EQ(ramp.GetPreviewTable8(table.data()), 0);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 4),
              std::vector<uint8_t>({255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 255 * 4, table.begin() + 256 * 4),
              std::vector<uint8_t>({0, 0, 0, 0}));
    const uint8_t* mask = table.data() + 1024;
    EXPECT_EQ(mask[0], 255);
    EXPECT_EQ(mask[1], 0);
    EXPECT_EQ(mask[254], 0);
    EXPECT_EQ(mask[255], 255);

    // The mask stays one byte per entry in the float table too: the 64 extra floats are 256 bytes
    // of room for it, starting after float 1024.
    std::array<float, 256 * 4 + 64> floats{};
    ASSERT_EQ(ramp.GetPreviewTableFloat(floats.data()), 0);
    EXPECT_FLOAT_EQ(floats[0], 1.0f);
    EXPECT_FLOAT_EQ(floats[255 * 4 + 3], 0.0f);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(floats.data() + 1024)[255], 255);

    // An RGB ramp is read as it is stored.
    const uint8_t red[3] = {255, 0, 0};
    NGradient rgb(256, NColor(kSpaceRGB, 3, red), false, nullptr);
    ASSERT_EQ(rgb.GetPreviewTable8(table.data()), 0);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 3), std::vector<uint8_t>({255, 0, 0}));
}

TEST_F(ColorationItemTablesTest, PreviewOfA65536LevelRampReadsACopy)
{
    NGradient ramp = CmykRamp(65536);
    std::array<uint8_t, 256 * 4 + 256> table{};
    ASSERT_EQ(ramp.GetPreviewTable8(table.data()), 0);
    // The table has 256 entries whatever the ramp's level count, so the ramp must be reduced for
    // reading. The unchanged level count and last stop index show that the caller's ramp was not
    // the one reduced.
    EXPECT_EQ(ramp.GetLevels(), 65536u);
    EXPECT_EQ(ramp.GetStops().back().GetIndex(), 65535);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[1024 + 255], 255);
    std::array<float, 256 * 4 + 64> floats{};
    ASSERT_EQ(ramp.GetPreviewTableFloat(floats.data()), 0);
    EXPECT_EQ(ramp.GetLevels(), 65536u);
}

TEST_F(ColorationItemTablesTest, SixteenBitPreviewTableInvertsCmykAtEveryLevelCount)
{
    // 256 entries of four 16-bit channels, then the stop bytes; a CMYK ramp comes back
    // as 65535 minus the ink, from 256 and from 65,536 levels alike.
    for (uint32_t levels : {256u, 65536u}) {
        NGradient ramp = CmykRamp(levels);
        // The 128 extra 16-bit values are the 256 stop bytes.
        std::array<uint16_t, 256 * 4 + 128> table{};
        // The filler is neither 0 nor 65535, so an entry or stop byte that the call left unwritten
        // would fail the comparisons below. A zeroed table would hide a missing write wherever 0
        // is expected.
        table.fill(0x5A5A);
        ASSERT_EQ(ramp.GetPreviewTable16(table.data()), 0) << levels;
        EXPECT_EQ(ramp.GetLevels(), levels) << "read through a copy";
        EXPECT_EQ(std::vector<uint16_t>(table.begin(), table.begin() + 4),
                  std::vector<uint16_t>({65535, 65535, 65535, 65535}))
            << levels;
        EXPECT_EQ(std::vector<uint16_t>(table.begin() + 255 * 4, table.begin() + 256 * 4),
                  std::vector<uint16_t>({0, 0, 0, 0}))
            << levels;
        // First channel of entry 128. Only the open range is checked, which proves that levels
        // between the two stops are blended without fixing the rounding.
        const uint16_t middle = table[128 * 4];
        EXPECT_GT(middle, 0) << levels;
        EXPECT_LT(middle, 65535) << levels;
        const auto* stops = reinterpret_cast<const uint8_t*>(table.data() + 1024);
        EXPECT_EQ(stops[0], 255) << levels;
        EXPECT_EQ(stops[1], 0) << levels;
        EXPECT_EQ(stops[254], 0) << levels;
        EXPECT_EQ(stops[255], 255) << levels;
    }

    // Another space is read as it is stored; the 8-bit table holds the same ramp.
    const uint8_t red[3] = {255, 0, 0};
    NGradient rgb(256, NColor(kSpaceRGB, 3, red), false, nullptr);
    std::array<uint16_t, 256 * 4 + 128> table{};
    ASSERT_EQ(rgb.GetPreviewTable16(table.data()), 0);
    std::array<uint8_t, 256 * 4 + 256> bytes{};
    ASSERT_EQ(rgb.GetPreviewTable8(bytes.data()), 0);
    EXPECT_EQ(std::vector<uint16_t>(table.begin(), table.begin() + 3), std::vector<uint16_t>({65535, 0, 0}));
    // i runs over the three used channels of the 256 entries. The step of 37 leaves a remainder of
    // 1 when divided by 3, so the channel changes at each step: i = 37 is entry 12, channel 1, at
    // index 49. The high byte of a 16-bit value must equal the 8-bit one.
    for (int i = 0; i < 256 * 3; i += 37)
        EXPECT_EQ(table[i / 3 * 4 + i % 3] >> 8, bytes[i / 3 * 4 + i % 3]) << i;
}

TEST_F(ColorationItemTablesTest, GradientFromTableTakesStopsWhereTheMaskIsSet)
{
    NColorationItem item;
    // Gives the item an ink level to lose: the IsEmpty check further down proves that taking a
    // gradient from a table drops the old levels.
    item.GetInkLevels().Add(new NInkHead());
    std::array<uint8_t, 256 * 4 + 256> table{};
    // All four channels of an entry hold its level number, so entry 100 is 100,100,100,100 and the
    // stop made from it can be worked out by hand.
    for (int level = 0; level < 256; ++level)
        std::memset(table.data() + level * 4, level, 4);
    table[1024 + 0] = 255;
    table[1024 + 100] = 255;
    table[1024 + 101] = 254; // only 255 marks a key
    table[1024 + 255] = 255;
    // The 2 selects CMYK here, as the 0 in the float call below selects RGB. The last argument
    // ends up as the gradient's use-profile setting.
    item.SetGradientFromTable(table.data(), 2, std::string(), true);
    NGradient& ramp = item.GetGradient();
    EXPECT_EQ(ramp.GetSpace(), kSpaceCMYK);
    EXPECT_EQ(ramp.GetLevels(), 256u);
    EXPECT_EQ(ramp.GetBits(), 8);
    EXPECT_TRUE(ramp.GetUseProfile());
    EXPECT_EQ(ramp.GetOwner(), &item);
    ASSERT_EQ(ramp.GetStops().size(), 3u);
    EXPECT_EQ(ramp.GetStops()[1].GetIndex(), 100);
    // CMYK entries are stored inverted, so the preview gives the entries back.
    EXPECT_EQ(BytesAt(ramp, 100, 4), std::vector<uint8_t>({155, 155, 155, 155}));
    EXPECT_TRUE(item.GetInkLevels().IsEmpty());
    std::array<uint8_t, 256 * 4 + 256> back{};
    ASSERT_EQ(ramp.GetPreviewTable8(back.data()), 0);
    // Two inversions cancel out: 100 is stored as 255 - 100 = 155 and comes back as 255 - 155 =
    // 100.
    EXPECT_EQ(back[100 * 4], 100);
    // Entry 101 carried 254 in the mask, so it made no stop and its mask byte returns as 0.
    EXPECT_EQ(back[1024 + 101], 0);

    // The array starts zeroed, so mask[0] is the one key and the resulting ramp has a single stop.
    std::array<float, 256 * 4 + 64> floats{};
    auto* mask = reinterpret_cast<uint8_t*>(floats.data() + 1024);
    floats[0] = 0.5f;
    floats[1] = 0.25f;
    floats[2] = 1.0f;
    mask[0] = 255;
    item.SetGradientFromTableFloat(floats.data(), 0, std::string(), false);
    EXPECT_EQ(item.GetGradient().GetSpace(), kSpaceRGB);
    EXPECT_EQ(item.GetGradient().GetBits(), 32);
    EXPECT_FALSE(item.GetGradient().GetUseProfile());
    ASSERT_EQ(item.GetGradient().GetStops().size(), 1u);
    EXPECT_DOUBLE_EQ(item.GetGradient().GetStops()[0].GetValue(1), 0.25);
}

TEST_F(ColorationItemTablesTest, InkSchemeOfTheOwningColoration)
{
    NColoration coloration(0, nullptr);
    auto* item = new NColorationItem(0, &coloration);
    coloration.AddItem(item, false);
    InkSchemeTable inks{};
    // An item without an owning coloration has no way to a scheme, so the lookups below must
    // refuse instead of failing on the missing owner.
    NColorationItem loose;
    EXPECT_EQ(loose.GetInkScheme(), nullptr);
    EXPECT_FALSE(loose.GetInkTable(inks));
    EXPECT_FALSE(loose.ApplyInkLevelsFromScheme(Levels({{"1", "9"}}), true));

    // Differs from the folder's "Two Inks" in case alone. The same setting finds the scheme once
    // the folder is installed, so names are matched without regard to case and the lookup is made
    // anew at each call.
    coloration.GetInkSetting().SetCString("Name", "two INKS");
    EXPECT_EQ(item->GetInkScheme(), nullptr); // no folder installed
    EXPECT_FALSE(item->ApplyInkLevelsFromScheme(Levels({{"1", "9"}}), false));

    SchemeFolderScope folder;
    ASSERT_NE(item->GetInkScheme(), nullptr);
    ASSERT_TRUE(item->GetInkTable(inks));
    EXPECT_EQ(inks.count, 2);
    // An empty name means no scheme even with a folder installed; an unknown name is refused in
    // the same way below.
    coloration.GetInkSetting().SetCString("Name", "");
    EXPECT_EQ(item->GetInkScheme(), nullptr);
    coloration.GetInkSetting().SetCString("Name", "Other");
    EXPECT_FALSE(item->ApplyInkLevelsFromScheme(Levels({{"1", "9"}}), false));
    coloration.GetInkSetting().SetCString("Name", "Two Inks");

    const NGradient before = item->CopyGradient();
    // The scheme decides which inks the item ends up with: ink 9 is not in it and is dropped, ink
    // 1 was not given and gets 0, ink 2 keeps 255. With false the gradient must stay as it was,
    // hence the copy taken first.
    ASSERT_TRUE(item->ApplyInkLevelsFromScheme(Levels({{"2", "255"}, {"9", "100"}}), false));
    EXPECT_EQ(Entries(item->GetInkLevels()), (Pairs{{"1", "0"}, {"2", "255"}}));
    EXPECT_TRUE(item->GetGradient().IsEqual(before));

    // Recolouring: the scheme's mix of the new levels, profile-locked.
    InkLevelTable table{};
    table.count = 1;
    table.ids[0] = 2;
    table.levels[0] = 255;
    ASSERT_TRUE(item->ApplyInkLevels(table, true));
    NGradient& ramp = item->GetGradient();
    EXPECT_TRUE(ramp.GetUseProfile());
    EXPECT_EQ(ramp.GetLevels(), 256u);
    // Ink 2 alone at its full level of 255 gives exactly that ink's own RGB from the scheme at
    // level 0.
    EXPECT_EQ(BytesAt(ramp, 0, 3), std::vector<uint8_t>({100, 255, 0}));
}
