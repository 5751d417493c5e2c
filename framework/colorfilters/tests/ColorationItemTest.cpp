// Coloration items: start colours, gradients and paper colours, hue, saturation and
// lightness changes, effective methods, opacity ramps, converted-ramp caching, info
// blocks (built, merged, replaced), source records and copies.

#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/tests/ColorationTestHelpers.h"
#include "framework/filters/ColorationInfoRecords.h"
#include "framework/filters/MemoryHandles.h"
#include "libs/utilities/CArbitraryMap.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace colortest;

namespace {

using Color = std::array<uint8_t, 4>;

Color Entry(const CColorationItem& item, int index)
{
    Color c;
    std::memcpy(c.data(), item.GetGradient()->entries[index], 4);
    return c;
}

Color Entry(const uint8_t* ramp, int index)
{
    Color c;
    std::memcpy(c.data(), ramp + 4 * index, 4);
    return c;
}

// A deterministic start colour source for new items.
struct FixedRandom
{
    // The random source is a plain function without a context argument, so its values and position
    // are static. It repeats the three values in turn.
    static uint32_t Next() { return s_values[s_next++ % 3]; }
    explicit FixedRandom(std::array<uint32_t, 3> values)
    {
        // The values are shared by all instances: a second one replaces those of the first, and
        // when it ends the source is reset for both. Items that need fixed colours must therefore
        // be made while the newest instance is alive.
        s_values = values;
        s_next = 0;
        CColorationItem::SetRandomSource(Next);
    }
    ~FixedRandom() { CColorationItem::SetRandomSource(nullptr); }
    static inline std::array<uint32_t, 3> s_values{};
    static inline size_t s_next = 0;
};

class ItemTest : public ::testing::Test
{
protected:
    // Each item is built on the fixture's allocator and must not outlive the fixture. The base
    // folder is /textures, which is why the registry checks look for paths under it.
    std::unique_ptr<CColorationItem> Make(int16_t channel = 1, const char* name = "Red")
    {
        const std::string pascal = Pascal(name);
        return std::make_unique<CColorationItem>(&m_allocator, channel, Bytes(pascal), nullptr,
                                                 NPath("/textures"));
    }
    // Space 0 with no profile and no change to the extension's profile. It also resets the
    // gradient to two keys, the given colour and white.
    void SetRGB(CColorationItem& item, Color color) { item.SetColor(color.data(), 0, nullptr, false); }

    FailingAllocator m_allocator;
    // A new item draws three values, one for each colour byte, so the cycle is back at its start
    // for the next item and two items made in a row get the same colour.
    FixedRandom m_random{{10, 20, 30}};
};

std::vector<ColorationInfoRecord> Records(const uint8_t* block, int32_t size)
{
    std::vector<ColorationInfoRecord> records;
    EXPECT_EQ(ReadInfoRecords(block, static_cast<size_t>(size), records), 0);
    return records;
}

// Builds a block from type, key and data. Lengths come from the strings, so a data string must
// carry its own length byte where the type needs one. The block is finished only after the last
// record has been appended.
std::string Block(const std::vector<std::tuple<uint8_t, std::string, std::string>>& records)
{
    std::string block = NewInfoBlock();
    for (const auto& [type, key, data] : records)
        AppendInfoRecord(block, type, key, data.data(), static_cast<uint32_t>(data.size()));
    FinishInfoBlock(block);
    return block;
}

// The pointer is good only while the string lives and is not changed.
const uint8_t* U8(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

} // namespace

TEST_F(ItemTest, StartColourAndMethodByChannel)
{
    const auto none = Make(-2);
    EXPECT_EQ(Entry(*none, 0), (Color{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(none->GetMethod(), 1);
    EXPECT_EQ(none->GetType(), 0x436F6C69u); // 'Coli'
    EXPECT_EQ(none->GetOpacity(), 255);
    EXPECT_EQ(none->GetStateFlag(), 1);
    EXPECT_EQ(none->GetVersion(), 0x10000);

    // Each byte is a draw modulo 255: never 255.
    FixedRandom random({254, 255, 509});
    const auto item = Make(4);
    EXPECT_EQ(Entry(*item, 0), (Color{254, 0, 254, 0}));
    // An ordinary channel starts with method 3, where channel -2 above starts white with method 1.
    EXPECT_EQ(item->GetMethod(), 3);
    EXPECT_EQ(item->GetChannelNumber(), 4);
    unsigned char name[33];
    item->GetName(name);
    EXPECT_EQ(FromPascal(name), "Red");
    EXPECT_EQ(Entry(*item, 255), (Color{0xFF, 0xFF, 0xFF, 0x00}));
}

TEST_F(ItemTest, SetColorEndsInThePaperOfTheSpace)
{
    const auto item = Make();
    struct Case
    {
        int16_t space;
        Color paper;
    };
    const Case cases[] = {{0, {0xFF, 0xFF, 0xFF, 0x00}}, {1, {0x00, 0x00, 0xFF, 0x00}},
                          {2, {0xFF, 0xFF, 0xFF, 0xFF}}, {3, {0xFF, 0x80, 0x80, 0x00}},
                          {4, {0xFF, 0x00, 0x00, 0x00}}, {5, {0x00, 0x00, 0xFF, 0x00}},
                          {6, {0x00, 0x00, 0x00, 0x00}}};
    const Color ink{40, 90, 160, 0};
    // All spaces are tried on the same item, and the order matters: the last one leaves an
    // all-zero entry 255, which the check for space 7 expects to find untouched.
    for (const Case& c : cases) {
        item->SetColor(ink.data(), c.space, nullptr, false);
        EXPECT_EQ(Entry(*item, 0), ink) << c.space;
        EXPECT_EQ(Entry(*item, 255), c.paper) << c.space;
        EXPECT_EQ(item->GetColorSpace(), c.space);
        // SetColor leaves exactly two keys, marked 255, at the ends of the ramp; the entries
        // between them are marked 0.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(item->GetGradient()->keys[i], (i == 0 || i == 255) ? 255 : 0) << c.space << " " << i;
    }
    // A space outside the model leaves entry 255 as it was and compares unequal.
    item->SetColor(ink.data(), 7, nullptr, false);
    EXPECT_EQ(Entry(*item, 255), (Color{0x00, 0x00, 0x00, 0x00}));
    const CColorationItem copy(*item, nullptr);
    EXPECT_FALSE(copy.IsEqual(*item));
    // The copy is unequal because of the unknown space, yet the item equals itself, so identity is
    // answered without comparing the contents.
    EXPECT_TRUE(item->IsEqual(*item));

    // With setProfile the extension takes the profile and the own-profile flag.
    item->SetColor(ink.data(), 3, "Lab Profile", true);
    char profile[65];
    item->GetProfileName(profile, sizeof profile);
    EXPECT_EQ(std::string(profile), "Lab Profile");
    EXPECT_EQ(item->GetOwnProfileFlag(), 1);
    item->SetOwnProfileFlag(2); // neither own nor the coloration's: left untouched
    // A marker text: it survives only if GetProfileName writes nothing at all, not even a
    // terminator.
    std::strcpy(profile, "untouched");
    item->GetProfileName(profile, sizeof profile);
    EXPECT_EQ(std::string(profile), "untouched");
}

TEST_F(ItemTest, HueSaturationAndLightness)
{
    CountingConverter converter;
    const auto item = Make();
    // The adjustments work on the stored gradient and add up, so the colour is set again before a
    // check that needs a known start.
    SetRGB(*item, {200, 40, 40, 0});
    // AdjustHSL leaves the paper entry; AdjustLightness changes every key.
    EXPECT_EQ(item->AdjustHSL(0, 0, -50), 0);
    EXPECT_EQ(Entry(*item, 255), (Color{255, 255, 255, 0}));
    EXPECT_EQ(Entry(*item, 0), (Color{100, 20, 20, 0}));
    EXPECT_EQ(item->AdjustLightness(-50), 0);
    // All keys are halved this time: 255 gives 127.5, rounded to 128, and the ink goes on from
    // (100, 20, 20) to (50, 10, 10).
    EXPECT_EQ(Entry(*item, 255), (Color{128, 128, 128, 0}));
    EXPECT_EQ(Entry(*item, 0), (Color{50, 10, 10, 0}));

    // Saturation: -100 leaves grey, +100 full saturation at the same lightness.
    SetRGB(*item, {200, 40, 40, 0});
    item->AdjustSaturation(-100);
    // The HSL lightness of (200, 40, 40) is (200 + 40) / 2 = 120, which is the grey that remains.
    // At full saturation the same lightness needs a maximum of 240 and a minimum of 0.
    EXPECT_EQ(Entry(*item, 0), (Color{120, 120, 120, 0}));
    SetRGB(*item, {200, 40, 40, 0});
    item->AdjustSaturation(100);
    EXPECT_EQ(Entry(*item, 0), (Color{240, 0, 0, 0}));

    // Hue in the HSB model: yellow (60 degrees) shifted by -90 wraps to 330.
    SetRGB(*item, {255, 255, 0, 0});
    // 60 - 90 = -30, which wraps to 330. That is halfway between magenta and red, so blue is
    // 127.5, rounded to 128.
    item->ShiftHue(-90);
    EXPECT_EQ(Entry(*item, 0), (Color{255, 0, 128, 0}));
    EXPECT_EQ(Entry(*item, 255), (Color{255, 255, 255, 0}));
    // A shift of a whole turn changes nothing; 120 degrees moves red to green.
    SetRGB(*item, {255, 0, 0, 0});
    item->ShiftHue(360);
    EXPECT_EQ(Entry(*item, 0), (Color{255, 0, 0, 0}));
    // No reset is needed here, since the whole turn before it left pure red in place.
    item->ShiftHue(120);
    EXPECT_EQ(Entry(*item, 0), (Color{0, 255, 0, 0}));
    // HSL hue shifts below zero wrap too (red by -350 is red by +10).
    SetRGB(*item, {255, 0, 0, 0});
    item->AdjustHSL(-350, 0, 0);
    const Color minus = Entry(*item, 0);
    SetRGB(*item, {255, 0, 0, 0});
    item->AdjustHSL(10, 0, 0);
    EXPECT_EQ(Entry(*item, 0), minus);
    // Ten degrees is a sixth of the way from red to yellow: 255 x 10 / 60 = 42.5, rounded to 43.
    EXPECT_EQ(minus, (Color{255, 43, 0, 0}));

    // Items on a RIP setting are left alone and the flag is answered.
    SetRGB(*item, {200, 40, 40, 0});
    // The calls that do change an item answer 0, so the 1 below tells a caller that nothing was
    // done.
    item->SetRipFlag(1);
    EXPECT_EQ(item->AdjustHSL(30, 30, 30), 1);
    EXPECT_EQ(item->ShiftHue(90), 1);
    EXPECT_EQ(item->AdjustSaturation(50), 1);
    EXPECT_EQ(item->AdjustLightness(-50), 1);
    EXPECT_EQ(Entry(*item, 0), (Color{200, 40, 40, 0}));
}

TEST_F(ItemTest, EffectiveMethodFollowsTheMarkMode)
{
    const auto item = Make();
    item->SetMethod(4);
    struct Case
    {
        int32_t mode, marks;
        int16_t method;
    };
    // Mode 1 looks at mark 256 and mode 2 at mark 512; when the mark is there the answer is method
    // 1 in place of the stored 4. 768 is both marks together, so mode 2 must test the bit and not
    // the whole value. Modes 0 and 3 ignore the marks.
    const Case cases[] = {{0, 0, 4},   {0, 256, 4}, {0, 512, 4}, {1, 256, 1}, {1, 512, 4},
                          {2, 512, 1}, {2, 256, 4}, {2, 768, 1}, {3, 768, 4}};
    for (const Case& c : cases) {
        item->SetMarkMode(c.mode);
        item->SetMarks(c.marks);
        EXPECT_EQ(item->GetEffectiveMethod(), c.method) << c.mode << " " << c.marks;
    }
}

TEST_F(ItemTest, OpacityRamps)
{
    CountingConverter converter;
    const auto item = Make();
    item->SetColor(Color{30, 60, 200, 0}.data(), 0, nullptr, false);
    item->SetOpacity(255);
    const uint8_t* rgb = item->GetGradientRGB();
    // At full opacity the plain and the opacity ramp must agree in all 1024 bytes, fourth bytes
    // included.
    EXPECT_EQ(std::memcmp(rgb, item->GetGradientRGBWithOpacity(), 1024), 0);
    EXPECT_EQ(std::memcmp(item->GetGradientLab(), item->GetGradientLabWithOpacity(), 1024), 0);
    EXPECT_EQ(std::memcmp(item->GetGradientWithOpacity(), item->GetGradient()->entries, 1024), 0);

    item->SetOpacity(0);
    // With opacity 0 the ramp would start at entry 255 - 0 = 255, so nothing but paper is left in
    // all 256 entries.
    const uint8_t* own = item->ComputeGradientWithOpacity();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Entry(own, i), Entry(*item, 255)) << i;
    uint8_t color[4];
    EXPECT_EQ(item->GetOpacityColor(color), 255);

    // Half opacity starts the ramp half-way; the colour at 255 - opacity.
    item->SetOpacity(128);
    EXPECT_EQ(item->GetOpacityColor(color), 127);
    // 255 - 128 = 127, so entry 0 of the opacity ramp is entry 127 of the full one. The RGB ramp
    // agrees because the gradient is in that space already.
    EXPECT_EQ(Entry(item->GetGradientWithOpacity(), 0), Entry(*item, 127));
    EXPECT_EQ(Entry(item->GetGradientRGBWithOpacity(), 0), Entry(*item, 127));
    // Opacities outside 0..255 are held to it.
    item->SetOpacity(300);
    EXPECT_EQ(item->GetOpacity(), 255);
    item->SetOpacity(-4);
    EXPECT_EQ(item->GetOpacity(), 0);
}

TEST_F(ItemTest, ConvertedRampsAreRebuiltOnlyWhenTheyMustBe)
{
    CountingConverter converter;
    const auto item = Make();
    item->SetColor(Color{128, 150, 100, 0}.data(), 3, nullptr,
                   false); // Lab: entry 0 converts, paper does not
    int calls = converter.m_calls;
    // Answers whether the converter ran since the last time this was asked, then moves the mark
    // forward. It has to be called after each step, or the work of one step is blamed on the next.
    auto rebuilt = [&] {
        const bool any = converter.m_calls != calls;
        calls = converter.m_calls;
        return any;
    };
    item->GetGradientRGB();
    EXPECT_TRUE(rebuilt()); // stale after SetColor
    item->GetGradientRGB();
    EXPECT_FALSE(rebuilt());
    item->GetGradientRGB("Other RGB");
    EXPECT_TRUE(rebuilt());
    item->GetGradientRGB("Other RGB");
    EXPECT_FALSE(rebuilt());
    // Only the second argument differs from the call before, so it is part of what decides whether
    // the kept ramp still fits.
    item->GetGradientRGB("Other RGB", true);
    EXPECT_TRUE(rebuilt());
    // The direct route and the one through Lab share one kept ramp. Switching between them with
    // the same name and flag converts again each time.
    item->GetGradientRGBViaLab("Other RGB", true);
    EXPECT_TRUE(rebuilt());
    item->GetGradientRGBViaLab("Other RGB", true);
    EXPECT_FALSE(rebuilt());
    item->GetGradientRGB("Other RGB", true); // last built through Lab
    EXPECT_TRUE(rebuilt());
    // Opacity changes the ramp that is kept for RGB, so the next request converts even though its
    // arguments are the same as before.
    item->SetOpacity(100);
    item->GetGradientRGB("Other RGB", true);
    EXPECT_TRUE(rebuilt());
    item->GetGradientCMYK();
    EXPECT_TRUE(rebuilt());
    item->GetGradientCMYK();
    EXPECT_FALSE(rebuilt());
    item->RefreshCaches(false);
    EXPECT_FALSE(rebuilt());
    item->RefreshCaches(true);
    EXPECT_TRUE(rebuilt());
    // A profile name over 64 bytes is remembered as none.
    item->GetGradientCMYK(std::string(65, 'x').c_str());
    EXPECT_FALSE(rebuilt());

    // The same space keeps its numbers with keepNumbers or equal profiles.
    item->SetColor(Color{128, 150, 100, 0}.data(), 0, nullptr, false);
    // The answer is dropped; the call only moves the mark past whatever SetColor did, so that the
    // next check sees the RGB request alone.
    rebuilt();
    item->GetGradientRGB(nullptr, false);
    EXPECT_FALSE(rebuilt());
    EXPECT_EQ(Entry(item->GetGradientRGB(), 0), (Color{128, 150, 100, 0}));

    // sRGB: null while stale, built on request.
    EXPECT_EQ(item->GetSRGBGradient(false), nullptr);
    const TColorationGradient* srgb = item->GetSRGBGradient(true);
    ASSERT_NE(srgb, nullptr);
    // The same pointer comes back: once built, the ramp is kept and even a request that may not
    // build can have it.
    EXPECT_EQ(item->GetSRGBGradient(false), srgb);
    // Converting the gradient to another space marks everything stale.
    item->ConvertGradient(3, nullptr, false, -1, 255);
    EXPECT_EQ(item->GetColorSpace(), 3);
    EXPECT_EQ(item->GetSRGBGradient(false), nullptr);
    // The gradient itself went from space 0 to space 3, and that is what used the converter; no
    // ramp was asked for in between.
    EXPECT_TRUE(rebuilt());
    item->ConvertGradient(3, nullptr, false, -1, 255); // same space and profile: nothing
    EXPECT_FALSE(rebuilt());
}

TEST_F(ItemTest, EqualityComparesKeysOnly)
{
    const auto a = Make();
    // Both items draw the same three values from the fixture's cycle, so they are equal from the
    // start.
    const auto b = Make();
    EXPECT_TRUE(a->IsEqual(*b));
    TColorationGradient gradient = *a->GetGradient();
    gradient.entries[100][0] ^= 0x55; // not a key
    gradient.entries[0][3] ^= 0x55;   // fourth byte of an RGB key
    gradient.tail[7] = 9;
    b->SetGradient(gradient, 0, nullptr, false);
    EXPECT_TRUE(a->IsEqual(*b));
    // The third byte of a key does count in RGB. An exclusive or with a non-zero value always
    // changes it, whatever the colour was.
    gradient.entries[0][2] ^= 0x55;
    b->SetGradient(gradient, 0, nullptr, false);
    EXPECT_FALSE(a->IsEqual(*b));

    // Tries one change on a fresh copy that has first been proved equal, so a difference has no
    // other cause.
    auto differs = [&](auto change) {
        CColorationItem copy(*a, nullptr);
        EXPECT_TRUE(copy.IsEqual(*a));
        change(copy);
        return !copy.IsEqual(*a);
    };
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetStateFlag(0); }));
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetMarkMode(1); }));
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetSelected(1); }));
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetOpacity(3); }));
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetMethod(2); }));
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetText("note"); }));
    EXPECT_TRUE(differs([](CColorationItem& i) { i.SetInfoRecord("x", 1, "Key", 2); }));
    EXPECT_FALSE(differs([](CColorationItem& i) { i.SetMarks(512); })); // marks are not compared
}

TEST_F(ItemTest, InfoRecordsAreReplacedByKeyAndType)
{
    const auto item = Make();
    ASSERT_EQ(item->SetInfoRecord("abc", 3, "Note", 2), 0);
    ASSERT_EQ(item->SetInfoRecord("defg", 4, "Note", 2), 0); // same key and type: replaced
    uint32_t length = 0;
    uint8_t type = 0;
    const uint8_t* data = item->FindInfoRecord("Note", length, type);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "defg");
    ASSERT_EQ(item->SetInfoRecord("\x02hi", 3, "Note", 19), 0); // another type: added
    int32_t size = 0;
    const uint8_t* block = item->GetInfoBlock(size);
    // One Note of type 2 and one of type 19. Had the second call added instead of replaced, there
    // would be three.
    EXPECT_EQ(Records(block, size).size(), 2u);
    // The stored type is normalised when read (6 with 4 bytes reads as 8).
    ASSERT_EQ(item->SetInfoRecord("wxyz", 4, "Odd", 6), 0);
    item->FindInfoRecord("Odd", length, type);
    EXPECT_EQ(type, 8);
    EXPECT_EQ(item->FindInfoRecord("Missing", length, type), nullptr);

    // A refused allocation leaves the kept block as it was.
    const uint8_t* kept = item->GetInfoBlock(size);
    // The bytes are copied out because the pointer belongs to the item. Comparing contents
    // afterwards also holds if the block should move.
    const std::vector<uint8_t> before(kept, kept + size);
    m_allocator.m_fail = true;
    EXPECT_EQ(item->SetInfoRecord("new", 3, "New", 2), -108);
    m_allocator.m_fail = false;
    const uint8_t* after = item->GetInfoBlock(size);
    EXPECT_EQ(std::vector<uint8_t>(after, after + size), before);
}

TEST_F(ItemTest, MergeDropsTheStandardRecordsAndExtendsTheName)
{
    const auto item = Make();
    const std::string gradient(1504, '\x01');
    const std::string standard =
        Block({{100, "Color", "abcd"}, {109, "Gradient", gradient}, {90, "Profile", "p"}});
    ASSERT_EQ(item->SetInfoRecord("x", 1, "Keep", 2), 0);
    EXPECT_EQ(item->MergeInfoBlock(U8(standard), static_cast<int32_t>(standard.size()), "copy"), 0);
    int32_t size = 0;
    // All three records were standard and were dropped. The Keep record is gone as well: a merge
    // replaces the item's former block and does not add to it.
    EXPECT_EQ(item->GetInfoBlock(size), nullptr);

    // Records that only look standard stay, as does everything else; Name is extended.
    const std::string mixed = Block({{100, "Color", "abc"},
                                     {114, "Gradient", gradient},
                                     {19, "Name",
                                      "\x04"
                                      "Rose"},
                                     {2, "Data", "12"},
                                     {12, "Date", "\0\0\0\1"}});
    // Color has three bytes where the standard record has four, and Gradient has type 114 where
    // the standard one has 109. Key, type and length must all fit before a record is dropped.
    ASSERT_EQ(item->MergeInfoBlock(U8(mixed), static_cast<int32_t>(mixed.size()), "2"), 0);
    const uint8_t* block = item->GetInfoBlock(size);
    const auto records = Records(block, size);
    ASSERT_EQ(records.size(), 5u);
    // The order of the records is kept, so Name is the third. The suffix is joined with a hyphen,
    // and the length byte grows from 4 to 6.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[2].data), records[2].length), "\x06"
                                                                                              "Rose-2");
    EXPECT_EQ(records[4].type, 16); // stored under its normalised type

    // Name and suffix together stay within 255 bytes, cut at a character boundary.
    const std::string longName = "\xFF" + std::string(253, 'n') + "\xC3\xA9";
    const std::string named = Block({{19, "Name", longName}});
    ASSERT_EQ(item->MergeInfoBlock(U8(named), static_cast<int32_t>(named.size()), "s"), 0);
    uint32_t length = 0;
    uint8_t type = 0;
    const uint8_t* name = item->FindInfoRecord("Name", length, type);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], 253 + 2);
    EXPECT_EQ(length, 256u);

    // SetInfoBlock keeps the name as it is.
    ASSERT_EQ(item->SetInfoBlock(U8(mixed), static_cast<int32_t>(mixed.size())), 0);
    name = item->FindInfoRecord("Name", length, type);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), length), "\x04"
                                                                        "Rose");
}

TEST_F(ItemTest, HostileInfoBlocksAreRefusedAndLoseNothing)
{
    const auto item = Make();
    ASSERT_EQ(item->SetInfoRecord("kept", 4, "Keep", 2), 0);
    int32_t size = 0;
    const uint8_t* kept = item->GetInfoBlock(size);
    const std::vector<uint8_t> before(kept, kept + size);
    const std::string good = Block({{19, "Name",
                                     "\x04"
                                     "Rose"},
                                    {2, "Data", "12"}});
    // Every shorter beginning of a good block is tried, from no bytes up to one byte too few, and
    // all must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        // The copy holds exactly n bytes, so a reader that trusted the length written in the block
        // would run past the end of it.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(item->MergeInfoBlock(cut.data(), static_cast<int32_t>(n), "x"), -1) << n;
    }
    EXPECT_EQ(item->MergeInfoBlock(nullptr, 10, ""), -1);
    EXPECT_EQ(item->MergeInfoBlock(U8(good), -1, ""), -1);
    const uint8_t* after = item->GetInfoBlock(size);
    EXPECT_EQ(std::vector<uint8_t>(after, after + size), before);
}

TEST_F(ItemTest, BuiltInfoBlockSizeIsTheBytesWritten)
{
    const auto item = Make(2, "Blue");
    item->SetColor(Color{1, 2, 3, 0}.data(), 0, "Display", true);
    TInkLevelBlock levels{};
    levels.count = 1;
    levels.ids[0] = 0;
    levels.levels[0] = 80;
    item->SetInkLevels(levels);
    // The order matters: the Mine record is added in the second round and is not removed again.
    for (bool kept : {false, true}) {
        if (kept) {
            ASSERT_EQ(item->SetInfoRecord("k", 1, "Mine", 2), 0);
        }
        for (int variant = 0; variant < 3; ++variant) {
            // 0: no RIP flag; 1: RIP flag, no owner; 2: RIP flag and an owner (InkLevels).
            item->SetRipFlag(variant == 0 ? 0 : 1);
            // Declared before the item that points to it as its owner, so it is destroyed after
            // that item.
            CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
            CColorationItem owned(*item, variant == 2 ? &coloration : nullptr);
            int32_t size = -1;
            const uint8_t* block = owned.BuildInfoBlock(size);
            ASSERT_NE(block, nullptr);
            const auto records = Records(block, size);
            // The first four bytes of a block are its total size, highest byte first, and must
            // agree with the size handed back.
            const uint32_t total = (uint32_t(block[0]) << 24) | (block[1] << 16) | (block[2] << 8) | block[3];
            EXPECT_EQ(total, static_cast<uint32_t>(size)) << kept << variant;
            std::vector<std::string> keys;
            for (const auto& r : records)
                keys.push_back(r.key);
            // Kept records come first and Channel last. InkLevels goes just before Channel, and
            // only with both the RIP flag and an owner; variant 1 has the flag alone and gets
            // none.
            std::vector<std::string> expected = {"Color", "Gradient", "Profile"};
            if (kept)
                expected.insert(expected.begin(), "Mine");
            if (variant == 2)
                expected.push_back("InkLevels");
            expected.push_back("Channel");
            EXPECT_EQ(keys, expected) << kept << variant;
            int32_t keptSize = 0;
            owned.GetInfoBlock(keptSize);
            // A record takes its data, its key and 6 bytes more. Color: 4 + 5 + 6 = 15. Gradient:
            // 1504 + 8 + 6 = 1518. Channel: 33 + 7 + 6 = 46. Profile is 77 for 64 bytes of data,
            // and InkLevels 271 for 256. Without kept records the block starts with its 4 size
            // bytes; otherwise keptSize already includes them.
            EXPECT_EQ(size, (kept ? keptSize : 4) + 15 + 1518 + 46 + 77 + (variant == 2 ? 271 : 0));
            const auto& color = records[kept ? 1 : 0];
            EXPECT_EQ(color.type, 100);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(color.data), 4),
                      std::string("\x01\x02\x03\x00", 4));
            const auto& profile = records[kept ? 3 : 2];
            EXPECT_EQ(profile.type, 90);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(profile.data)), "Display");
            const auto& channel = records.back();
            EXPECT_EQ(channel.type, 19);
            // The name field has a fixed size of one length byte and 32 bytes of text, however
            // short the name is.
            EXPECT_EQ(channel.length, 33u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(channel.data), 5), "\x04"
                                                                                   "Blue");
        }
    }
    // No block can be had: null.
    m_allocator.m_fail = true;
    int32_t size = 0;
    EXPECT_EQ(item->BuildInfoBlock(size), nullptr);
    m_allocator.m_fail = false;
}

TEST_F(ItemTest, InkLevelListNamesTheInksOfTheSet)
{
    TInkLevelBlock levels{};
    levels.count = 4;
    const uint8_t ids[4] = {7, 3, 9, 5};
    const uint8_t values[4] = {100, 0, 40, 255};
    std::memcpy(levels.ids, ids, 4);
    std::memcpy(levels.levels, values, 4);
    const uint8_t setIds[3] = {3, 5, 7};
    const char names[3][4] = {{'M', 0, 0, 0}, {'L', 'c', 0, 0}, {'B', 'l', 'c', 'k'}};
    TRipInkSet set;
    set.count = 3;
    set.ids = setIds;
    set.names = names;
    // The list follows the order of the levels, not that of the set. Ink 7 is Blck with 100, 3 is
    // left out for its level of 0, 9 because the set lacks it, and 5 is Lc with 255. Blck fills
    // its four bytes with no terminator, so a name must be read by its width.
    EXPECT_EQ(CColorationItem::FormatInkLevelList(levels, &set, '|'), "Blck=100|Lc=255");
    EXPECT_EQ(CColorationItem::FormatInkLevelList(levels, nullptr, '|'), "");
    levels.count = 60000; // held to the 32 inks there are
    EXPECT_EQ(CColorationItem::FormatInkLevelList(levels, &set, ','), "Blck=100,Lc=255");
}

TEST_F(ItemTest, SourceRecordsAreExactly264Bytes)
{
    const std::string folder = cmmtest::TempRoot() + "/sources";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/" + std::string(70, 'm') + ".map";
    // 512 bytes are two tables of 256, which is the count of 2 expected from the map below.
    cmmtest::WriteFile(file, std::vector<unsigned char>(512, 7));

    // Lays out a record: 8 header bytes, the path's length at byte 8 and the path from byte 9.
    // With at most 255 path bytes that makes 8 + 1 + 255 = 264. The caller owns the handle.
    auto record = [](const std::string& path, int32_t size) {
        HostMemoryHandle handle = NewMemoryHandle(size);
        auto* bytes = static_cast<uint8_t*>(LockMemoryHandle(handle));
        std::memcpy(bytes, "HEADER!!", 8);
        bytes[8] = static_cast<uint8_t>(path.size());
        std::memcpy(bytes + 9, path.data(), std::min<size_t>(path.size(), 255));
        UnlockMemoryHandle(handle);
        return handle;
    };
    const auto item = Make();
    HostMemoryHandle out = NewMemoryHandle(264);
    // With no record set the answer is 1, not an error code such as the -50 for a handle that is
    // too short.
    EXPECT_EQ(item->GetSourceRecord(out), 1);

    HostMemoryHandle good = record(file, 264);
    ASSERT_EQ(item->SetSourceRecord(good), 0);
    EXPECT_TRUE(item->HasSourceRecord());
    ASSERT_NE(item->GetSourceMap(), nullptr);
    EXPECT_EQ(item->GetSourceMap()->GetCount(), 2);
    unsigned char name[64];
    item->GetSourceName(name);
    // The file name has 74 bytes with its extension, but the name field holds 63 after its length
    // byte.
    EXPECT_EQ(FromPascal(name), std::string(63, 'm')); // cut to 63
    ASSERT_EQ(item->GetSourceRecord(out), 0);
    EXPECT_EQ(std::memcmp(LockMemoryHandle(out), LockMemoryHandle(good), 264), 0);

    // Short handles are refused both ways; the record stays.
    HostMemoryHandle shortHandle = record(file, 263);
    EXPECT_EQ(item->SetSourceRecord(shortHandle), -50);
    EXPECT_EQ(item->SetSourceRecord(nullptr), -50);
    EXPECT_EQ(item->GetSourceRecord(shortHandle), -50);
    EXPECT_TRUE(item->HasSourceRecord());

    // The path is exactly the bytes its length counts: bytes after it are not part of it.
    HostMemoryHandle padded = record(file, 264);
    // Puts a letter directly behind the path. A reader that looked for a terminator would try to
    // open a name ending in .mapX and fail.
    static_cast<uint8_t*>(LockMemoryHandle(padded))[9 + file.size()] = 'X';
    EXPECT_EQ(item->SetSourceRecord(padded), 0);
    // A missing file: the reader's error, the name left as it was.
    HostMemoryHandle missing = record(folder + "/none.map", 264);
    // The record itself is taken even though its file cannot be read: the comparison after the
    // failed allocation finds this record in the item.
    EXPECT_NE(item->SetSourceRecord(missing), 0);
    item->GetSourceName(name);
    EXPECT_EQ(FromPascal(name), std::string(63, 'm'));

    // No memory for the copy: -108 and the former record stays in place.
    MemoryHandleProcs failing = GetHeapMemoryHandleProcs();
    // Only the allocation is replaced. The other procedures stay those of the heap, so handles
    // that already exist can still be locked and released.
    failing.newHandle = [](int32_t) -> HostMemoryHandle { return nullptr; };
    SetMemoryHandleProcs(&failing);
    EXPECT_EQ(item->SetSourceRecord(good), -108);
    // The default procedures must be back before the item is copied further down, because this
    // copy needs new handles.
    SetMemoryHandleProcs(nullptr);
    ASSERT_EQ(item->GetSourceRecord(out), 0);
    EXPECT_EQ(std::memcmp(LockMemoryHandle(out), LockMemoryHandle(missing), 264), 0);

    // Copies read the same map and compare equal; a cleared record compares unequal.
    item->SetSourceRecord(good);
    CColorationItem copy(*item, nullptr);
    EXPECT_TRUE(copy.HasSourceRecord());
    EXPECT_TRUE(copy.IsEqual(*item));
    copy.ClearSourceRecord();
    EXPECT_FALSE(copy.HasSourceRecord());
    EXPECT_FALSE(copy.IsEqual(*item));
    // The item keeps its own copy of a record, so these handles still belong to the test, and the
    // item may outlive them.
    for (HostMemoryHandle h : {out, good, shortHandle, padded, missing})
        DisposeMemoryHandle(h);
}

TEST_F(ItemTest, CopiesTakeEverythingAndKeepTheRegistryBalanced)
{
    CountingRegistry registry;
    {
        const auto item = Make(5, "Teal");
        item->SetColor(Color{0, 128, 128, 0}.data(), 0, "RGB Profile", true);
        item->SetOpacity(100);
        item->SetMethod(4);
        item->SetMarks(256);
        item->SetText("text");
        item->SetTexturePath(NPath("weave.tif"), false);
        ASSERT_EQ(item->SetInfoRecord("info", 4, "Info", 2), 0);
        EXPECT_EQ(registry.Count("/textures/weave.tif"), 1);

        CColorationItem copy(*item, nullptr);
        EXPECT_TRUE(copy.IsEqual(*item));
        // Equality does not look at the marks, so the copy needs this separate check.
        EXPECT_EQ(copy.GetMarks(), 256);
        EXPECT_EQ(copy.GetChannelNumber(), 5);
        EXPECT_EQ(registry.Count("/textures/weave.tif"), 2);
        int32_t a = 0, b = 0;
        // The copy has its own block of the same size: changing or freeing one must not touch the
        // other.
        EXPECT_NE(copy.GetInfoBlock(a), item->GetInfoBlock(b));
        EXPECT_EQ(a, b);

        const auto other = Make(6, "Other");
        other->SetTexturePath(NPath("/abs/silk.tif"), false);
        // Assignment gives up the copy's hold on weave.tif and takes one on silk.tif, which other
        // holds too. The latter path is absolute, so the base folder plays no part in it.
        copy = *other;
        EXPECT_EQ(registry.Count("/textures/weave.tif"), 1);
        EXPECT_EQ(registry.Count("/abs/silk.tif"), 2);
        item->ReleaseTexture();
        EXPECT_EQ(registry.Count("/textures/weave.tif"), 0);
        item->SetTexturePath(NPath("again.tif"), false);
        item->Clear(); // keeps the texture: it belongs to the extension
        // Clear on the extension alone does release its texture, but through the item it does not.
        // The hold on again.tif is therefore left for the destructor at the end of this block.
        EXPECT_EQ(registry.Count("/textures/again.tif"), 1);
    }
    EXPECT_TRUE(registry.Balanced());
}
