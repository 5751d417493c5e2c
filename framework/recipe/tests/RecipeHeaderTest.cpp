/*
 * Feeds short recipe texts to CChromux::Parse and compares what the getters then return. Table
 * cases start from a fresh CChromux, so a value comes from the text just parsed, from a default or
 * from a setter called first. Where one recipe takes several texts their order matters: a later
 * text changes what its own keys name and leaves the rest. The last tests cover Reset, deleted
 * sections and a section that fails midway.
 */
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/tests/RecipeTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Run before and after an empty text, so the same list proves both the constructor's values and
// that the parse wrote none of them.
void ExpectDefaults(const CChromux& recipe)
{
    EXPECT_EQ(recipe.GetChannels(), 0);
    EXPECT_EQ(recipe.GetBlackMode(), 2);
    EXPECT_EQ(recipe.GetBlackChannel(), 0);
    EXPECT_EQ(recipe.GetInkLimitWeight(), 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(recipe.GetRound(i), 0);
    for (int32_t s = 0; s < CChromux::kSectionCount; ++s)
        EXPECT_TRUE(recipe.IsSectionEmpty(static_cast<CChromux::Section>(s))) << s;
    EXPECT_TRUE(recipe.GetMasks()->IsEmpty());
    EXPECT_TRUE(recipe.GetMasksLight()->IsEmpty());
    EXPECT_TRUE(recipe.GetSecondColors()->IsEmpty());
    EXPECT_TRUE(recipe.GetChannelsContact()->IsEmpty());
}

TEST(CChromux, EmptyTextKeepsDefaults)
{
    CChromux recipe;
    ExpectDefaults(recipe);
    EXPECT_EQ(ParseText(recipe, ""), 0);
    ExpectDefaults(recipe);
    EXPECT_EQ(recipe.GetType(), 0x43582020u);
    EXPECT_EQ(recipe.Parse(nullptr, 0), -1);
}

// The weight is half the distance below 300, taken as a percentage of 65535, with both steps cut
// to integers: 280 gives 20 / 2 = 10, then 65535 * 10 / 100 = 6553. The halving makes 299 equal to
// 300, and 201 gives 49, so 32112. Limits outside 200..300 are first held to the nearer end. Only
// the first field counts, so 250,100 reads as 250.
TEST(CChromux, MaxInk)
{
    struct Case
    {
        const char* text;
        int32_t weight;
    };
    const Case cases[] = {
        {"MAXINK=300;", 0},
        {"MAXINK=299;", 0},
        {"MAXINK=298;", 655},
        {"MAXINK=280;", 6553},
        {"MAXINK=250;", 16383},
        {"MAXINK=201;", 32112},
        {"MAXINK=200;", 32767},
        {"MAXINK=199;", 32767},
        {"MAXINK=150;", 32767},
        {"MAXINK=301;", 0},
        {"MAXINK=400;", 0},
        // Not a number: 0, held to 200.
        {"MAXINK=abc;", 32767},
        {"MAXINK=-5;", 32767},
        {"MAXINK=250,100;", 16383},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), 0) << c.text;
        EXPECT_EQ(recipe.GetInkLimitWeight(), c.weight) << c.text;
    }
}

TEST(CChromux, SecondTextRereadsOnlyItsKeys)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "CHANNELS=5;MAXINK=250;COLORWITHBLACK=N;"), 0);
    ASSERT_EQ(ParseText(recipe, "MAXINK=280;"), 0);
    EXPECT_EQ(recipe.GetChannels(), 5);
    EXPECT_EQ(recipe.GetInkLimitWeight(), 6553);
    EXPECT_EQ(recipe.GetBlackMode(), 1);
    // A disabled entry leaves the value as it was, although the key occurs.
    ASSERT_EQ(ParseText(recipe, "*MAXINK=300;MAXINK=250;"), 0);
    // Still the weight of 280: neither the disabled 300, worth 0, nor the enabled 250 behind it,
    // worth 16383, was taken.
    EXPECT_EQ(recipe.GetInkLimitWeight(), 6553);
}

// Mode 2 needs the first field to be exactly Y; other text gives 1 and no error. Blanks before the
// value are skipped but one after it stays part of it.
TEST(CChromux, ColorWithBlack)
{
    struct Case
    {
        const char* text;
        int32_t mode;
    };
    const Case cases[] = {
        {"COLORWITHBLACK=Y;", 2},  {"COLORWITHBLACK=N;", 1},   {"COLORWITHBLACK=Y,2;", 2},
        {"COLORWITHBLACK=y;", 1},  {"COLORWITHBLACK=YES;", 1}, {"COLORWITHBLACK=N,Y;", 1},
        {"COLORWITHBLACK= Y;", 2}, {"COLORWITHBLACK=Y ;", 1},  {"COLORWITHBLACK=Y", 2},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        // 7 is neither outcome, so both 1 and 2 prove that the key was written.
        recipe.SetBlackMode(7);
        EXPECT_EQ(ParseText(recipe, c.text), 0) << c.text;
        EXPECT_EQ(recipe.GetBlackMode(), c.mode) << c.text;
    }
}

TEST(CChromux, Channels)
{
    struct Case
    {
        const char* text;
        int32_t channels;
    };
    // The whole value is one number here, where MAXINK stops at the comma: 1,000 becomes 1000 and
    // is held to 16. The key is also found inside a longer word, as XCHANNELS shows.
    const Case cases[] = {
        {"CHANNELS=4;", 4},
        // Without ";" the value runs to the end of the text ...
        {"CHANNELS=4", 4},
        // ... and over the next line, which is no number.
        {"CHANNELS=4\r\nMAXINK=250;", 0},
        // Thousands separators read; the count is held to 0..16.
        {"CHANNELS=1,000;", 16},
        {"CHANNELS=16;", 16},
        {"CHANNELS=17;", 16},
        {"CHANNELS=-1;", 0},
        {"CHANNELS=four;", 0},
        {"*CHANNELS=4;", 0},
        {"XCHANNELS=6;", 6},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), 0) << c.text;
        EXPECT_EQ(recipe.GetChannels(), c.channels) << c.text;
    }
}

TEST(CChromux, BlackMask)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "HUEMASK02=60,120,240,300;"), 0);
    ASSERT_EQ(ParseText(recipe, "BLACKMASK=3;"), 0);
    EXPECT_EQ(recipe.GetBlackChannel(), 3);
    // No HUEMASK03 was read, so BLACKMASK=3 itself has put this inactive item under key 3.
    auto* black = static_cast<CChromuxMaskItem*>(recipe.GetMasks()->Find(3));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->GetActive(), 0);
    EXPECT_EQ(black->GetChannel(), 3);
    CChromuxMaskItem::Point p;
    black->GetPoint2(p);
    EXPECT_EQ(p.level, 0);
    EXPECT_EQ(p.hue, 0);
    EXPECT_FALSE(recipe.IsSectionEmpty(CChromux::kMasks));

    // An entry already under the channel stays as it is.
    ASSERT_EQ(ParseText(recipe, "BLACKMASK=2;"), 0);
    EXPECT_EQ(recipe.GetBlackChannel(), 2);
    auto* two = static_cast<CChromuxMaskItem*>(recipe.GetMasks()->Find(2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetActive(), 1);
    two->GetPoint1(p);
    EXPECT_EQ(p.hue, 120);
    // Keys 2 and 3: moving the black channel does not remove the item made for the earlier one.
    EXPECT_EQ(recipe.GetMasks()->GetCount(), 2);
}

TEST(CChromux, Round)
{
    struct Case
    {
        const char* text;
        int32_t r, g, b;
    };
    // A field that is no number gives 0 but keeps its place, so the 5 in a,5,b,9 still lands in
    // the second component; a fourth field is dropped.
    const Case cases[] = {
        {"ROUND=1,2,3;", 1, 2, 3},
        // Missing fields read as 0.
        {"ROUND=10;", 10, 0, 0},
        {"ROUND=10,20;", 10, 20, 0},
        {"ROUND=;", 0, 0, 0},
        {"ROUND=a,5,b,9;", 0, 5, 0},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        recipe.SetRound(7, 7, 7);
        EXPECT_EQ(ParseText(recipe, c.text), 0) << c.text;
        EXPECT_EQ(recipe.GetRound(0), c.r) << c.text;
        EXPECT_EQ(recipe.GetRound(1), c.g) << c.text;
        EXPECT_EQ(recipe.GetRound(2), c.b) << c.text;
        EXPECT_EQ(recipe.GetRound(3), 0);
        EXPECT_EQ(recipe.GetRound(4), 0);
        EXPECT_EQ(recipe.GetRound(-1), 0);
    }
}

// A blank value has no first field and fails the text, unlike MAXINK=abc, which reads as 0, and
// ROUND=;, which is accepted as three zeros.
TEST(CChromux, HeaderValueWithoutFirstField)
{
    for (const char* text : {"MAXINK=;", "COLORWITHBLACK=;", "MAXINK=  ;"}) {
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, text), -1) << text;
    }
}

// The built-in CMYK set as the manager hands it over, then its extra parameters.
TEST(CChromux, BuiltinCmykText)
{
    const std::string text =
        "#_MAXIMUMINK=300;CHANNELS=4;COLORWITHBLACK=Y;MAXINK=_MAXIMUMINK;HUEMASK00=60,120,240,300;"
        "CHANNEL_CONTACT00=1,2;HUEMASK01=180,240,0,60;CHANNEL_CONTACT01=0,2;HUEMASK02=300,0,120,180;"
        "CHANNEL_CONTACT02=0,1;BLACKMASK=3;*HUEMASK_LIGHT00=6,50,66;";
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, text), 0);
    ASSERT_EQ(ParseText(recipe, "MAXINK=300;"), 0);
    EXPECT_EQ(recipe.GetChannels(), 4);
    EXPECT_EQ(recipe.GetBlackChannel(), 3);
    EXPECT_EQ(recipe.GetBlackMode(), 2);
    EXPECT_EQ(recipe.GetInkLimitWeight(), 0);
    // Three HUEMASK entries plus the item that BLACKMASK=3 adds.
    EXPECT_EQ(recipe.GetMasks()->GetCount(), 4);
    EXPECT_EQ(recipe.GetChannelsContact()->GetCount(), 3);
    EXPECT_TRUE(recipe.GetMasksLight()->IsEmpty());
    // The second text has no section entries: the contact flag follows the
    // section, which keeps its items.
    EXPECT_FALSE(recipe.IsSectionEmpty(CChromux::kMasks));
    EXPECT_FALSE(recipe.IsSectionEmpty(CChromux::kChannelsContact));
    EXPECT_TRUE(recipe.IsSectionEmpty(CChromux::kMasksLight));
    EXPECT_TRUE(recipe.IsSectionEmpty(CChromux::kSecondColors));
    EXPECT_TRUE(recipe.IsSectionEmpty(CChromux::kColorSubst));
    EXPECT_TRUE(recipe.IsSectionEmpty(CChromux::kColorAddition));
}

TEST(CChromux, ResetEmptiesListSectionsAndKeepsHueMasks)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "BLACKMASK=3;HUEMASK00=60,120,240,300;HUEMASK_LIGHT00=4,50,66,Y;"
                                "SECOND_COLOR00=5,0,0,Y;CHANNEL_CONTACT00=1,2;"),
              0);
    // The masks under keys 3 and 0 outlive the reset. The other lists are emptied but must still
    // be linked to the recipe's variables, since a light mask entry cannot be read without that
    // link.
    recipe.Reset();
    EXPECT_EQ(recipe.GetMasks()->GetCount(), 2);
    EXPECT_TRUE(recipe.GetMasksLight()->IsEmpty());
    EXPECT_TRUE(recipe.GetSecondColors()->IsEmpty());
    EXPECT_TRUE(recipe.GetChannelsContact()->IsEmpty());
    EXPECT_EQ(recipe.GetMasksLight()->GetVariables(), recipe.GetVariables());
    EXPECT_EQ(recipe.GetMasks()->GetVariables(), recipe.GetVariables());
    // Sections read again after the reset still find the variables.
    EXPECT_EQ(ParseText(recipe, "HUEMASK_LIGHT01=4,50,66,Y;"), 0);
    EXPECT_EQ(recipe.GetMasksLight()->GetCount(), 1);
}

// Without sections even a text holding only CHANNELS is refused. The closing Reset has no
// expectation: it must merely get through with the sections gone.
TEST(CChromux, DeletedSectionsFailTheirReaders)
{
    CChromux recipe;
    recipe.DeleteSections();
    EXPECT_EQ(recipe.GetMasks(), nullptr);
    EXPECT_EQ(recipe.GetVariables(), nullptr);
    EXPECT_EQ(ParseText(recipe, "CHANNELS=4;"), -1);
    recipe.Reset();
}

TEST(CChromux, FailingSectionStopsTheText)
{
    CChromux recipe;
    // The contact reader runs before MAXINK is read.
    EXPECT_EQ(ParseText(recipe, "CHANNELS=4;CHANNEL_CONTACT00=1;MAXINK=200;"), -1);
    // Nothing is rolled back: the count read before the failure stays, while the weight is still
    // the default 0, not the 32767 of MAXINK=200.
    EXPECT_EQ(recipe.GetChannels(), 4);
    EXPECT_EQ(recipe.GetInkLimitWeight(), 0);
}

} // namespace
