/*
 * Checks the arithmetic and line drawing in the chromux namespace, then the containers that hold a
 * recipe's numbered entries. Most section tests parse a text through CChromux and look at the
 * items it left; a few build a container alone to see its ownership rules and what it does without
 * the recipe's variables. The shared theme is what happens to stored items when an entry is
 * repeated, out of range, or refused: earlier items survive, and a refusal is both the parse
 * status and one logged message.
 */
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxChannelContactItem.h"
#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/CChromuxMaskLightItem.h"
#include "framework/recipe/CChromuxSecondColorItem.h"
#include "framework/recipe/ChromuxFixedPoint.h"
#include "framework/recipe/tests/RecipeTestText.h"
#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// pct is 65535 * p / 100 cut to an integer, so 50 gives 32767. The knee values fit 2 * p up to 33
// and 100 - (100 - p) / 2 in integers above it: 34 gives 100 - 33 = 67, and 99 already gives 100.
TEST(ChromuxFixedPoint, PctAndKnee)
{
    struct Case
    {
        int32_t p, pct, knee;
    };
    const Case cases[] = {
        {0, 0, 0},       {1, 655, 2},     {16, 10485, 32}, {17, 11140, 34},  {33, 21626, 66},
        {34, 22281, 67}, {50, 32767, 75}, {66, 43253, 83}, {99, 64879, 100}, {100, 65535, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chromux::pct(c.p), c.pct) << c.p;
        EXPECT_EQ(chromux::knee(c.p), c.knee) << c.p;
    }
    EXPECT_EQ(chromux::mul(65535, 1234), 1234u);
    EXPECT_EQ(chromux::mul(0, 0), 0u);
    // The exact quotient by 65535 is 32768.57, so cutting the fraction off would give 32768.
    EXPECT_EQ(chromux::mul(46341, 46341), 32769u);
    // screen combines ink amounts: no ink (0) leaves the other, full ink stays full.
    EXPECT_EQ(chromux::screen(0, 40000), 40000u);
    EXPECT_EQ(chromux::screen(65535, 40000), 65535u);
    // What is left to full scale is 16384, although 32767 * 32767 / 65535 is 16383.25: the
    // fraction is rounded up here.
    EXPECT_EQ(chromux::screen(32768, 32768), 49151u);
    EXPECT_EQ(chromux::ClampPercent(-1), 0);
    EXPECT_EQ(chromux::ClampPercent(101), 100);
}

TEST(ChromuxFixedPoint, DrawTableLine)
{
    std::vector<uint16_t> table(chromux::kTableSize, 12345);
    // Steeper than 45 degrees: the last point of each column stays.
    chromux::DrawTableLine(table.data(), 0, 0, 2, 10);
    // The line steps through heights 0 to 10 and each column covers several: 0..2 fall in column
    // 0, 3..7 in column 1 and 8..10 in column 2. Later points overwrite earlier ones, which leaves
    // 2, 7 and 10.
    EXPECT_EQ(table[0], 2);
    EXPECT_EQ(table[1], 7);
    EXPECT_EQ(table[2], 10);
    EXPECT_EQ(table[3], 12345);
    // Drawn from its start: the same line the other way leaves other points.
    chromux::DrawTableLine(table.data(), 2, 10, 0, 0);
    // Now the heights run from 10 down, so column 2 ends on 8 and column 0 on 0. Swapping a line's
    // ends therefore changes the table.
    EXPECT_EQ(table[2], 8);
    EXPECT_EQ(table[0], 0);
    // Entries off the line are untouched; so are points outside the table.
    chromux::DrawTableLine(table.data(), -5, 100, 5, 100);
    for (int32_t x = 0; x <= 5; ++x)
        EXPECT_EQ(table[static_cast<size_t>(x)], 100);
    EXPECT_EQ(table[6], 12345);
    // The columns are valid but the height exceeds 16 bits. A plain cast would store 70000 - 65536
    // = 4464; the old 12345 must stay.
    chromux::DrawTableLine(table.data(), 65530, 70000, 65535, 70000);
    EXPECT_EQ(table[65535], 12345);
    // A line longer than the table draws nothing.
    chromux::DrawTableLine(table.data(), 0, 1, 70000, 1);
    EXPECT_EQ(table[100], 12345);
    // A line exactly as long as the table is still drawn, and on the diagonal each sampled entry
    // equals its index.
    chromux::DrawTableLine(table.data(), 0, 0, 65535, 65535);
    for (size_t x = 0; x < table.size(); x += 4097)
        EXPECT_EQ(table[x], static_cast<uint16_t>(x));
}

// A number above 15 or with a single digit is no entry at all: it is passed over and the text
// still succeeds, unlike an entry with too few fields, which fails it.
TEST(CChromuxSections, EntryNumbersRunFrom00To15)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe,
                        "HUEMASK16=1,2,3,4;HUEMASK3=1,2,3,4;HUEMASK_LIGHT16=1,2,3,Y;SECOND_COLOR99=1,2,3,Y;"
                        "CHANNEL_CONTACT16=1,2;"),
              0);
    EXPECT_TRUE(recipe.GetMasks()->IsEmpty());
    EXPECT_TRUE(recipe.GetMasksLight()->IsEmpty());
    EXPECT_TRUE(recipe.GetSecondColors()->IsEmpty());
    EXPECT_TRUE(recipe.GetChannelsContact()->IsEmpty());
    ASSERT_EQ(ParseText(recipe, "HUEMASK15=1,2,3,4;HUEMASK00=1,2,3,4;"), 0);
    EXPECT_TRUE(recipe.GetMasks()->Contains(0));
    EXPECT_TRUE(recipe.GetMasks()->Contains(15));
    EXPECT_EQ(recipe.GetMasks()->GetCount(), 2);
}

// Both texts use number 02 in each section. Masks, light masks and second colours find the
// existing item and overwrite it, so their count stays 1, while contacts are appended.
TEST(CChromuxSections, RepeatedEntriesUpdateOrAdd)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "HUEMASK_LIGHT02=6,50,66,Y;SECOND_COLOR02=6,20,50,Y;CHANNEL_CONTACT02=0,1;"
                                "HUEMASK02=60,120,240,300;"),
              0);
    ASSERT_EQ(ParseText(recipe, "HUEMASK_LIGHT02=7,40,60,N;SECOND_COLOR02=5,30,60,N;CHANNEL_CONTACT02=1,3;"
                                "HUEMASK02=10,20,30,40;"),
              0);
    ASSERT_EQ(recipe.GetMasksLight()->GetCount(), 1);
    CChromuxMaskLightItem* light = recipe.GetMasksLight()->FindByIndex(2);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetChannel(), 7);
    EXPECT_EQ(light->GetValue1(), 40);
    EXPECT_EQ(light->GetValue2(), 60);
    EXPECT_FALSE(light->IsEnabled());
    EXPECT_EQ(recipe.GetMasksLight()->FindByIndex(3), nullptr);

    ASSERT_EQ(recipe.GetSecondColors()->GetCount(), 1);
    CChromuxSecondColorItem* second = recipe.GetSecondColors()->FindByIndex(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetChannel(), 5);
    EXPECT_EQ(second->GetValue1(), 30);
    EXPECT_FALSE(second->IsEnabled());

    // The contact section adds an item for every entry read.
    ASSERT_EQ(recipe.GetChannelsContact()->GetCount(), 2);
    // GetAt takes a position from 0, so 1 is the later contact; its index is the 2 from the key.
    auto* contact = static_cast<CChromuxChannelContactItem*>(recipe.GetChannelsContact()->GetAt(1));
    EXPECT_EQ(contact->GetIndex(), 2);
    EXPECT_EQ(contact->GetContactA(), 1);
    EXPECT_EQ(contact->GetContactB(), 3);

    ASSERT_EQ(recipe.GetMasks()->GetCount(), 1);
    CChromuxMaskItem::Point p;
    // Points count from 0, which makes point 3 the fourth field.
    static_cast<CChromuxMaskItem*>(recipe.GetMasks()->Find(2))->GetPoint3(p);
    EXPECT_EQ(p.hue, 40);
}

TEST(CChromuxSections, ContainerBasics)
{
    CChromuxMasksContainer masks;
    std::unique_ptr<CChromuxItem> first = std::make_unique<CChromuxMaskItem>();
    // Insert takes the pointer by reference: on success the container owns the item and the
    // caller's pointer is null. With a key already in use it returns false and the caller keeps
    // the item.
    EXPECT_TRUE(masks.Insert(3, first));
    EXPECT_EQ(first, nullptr);
    std::unique_ptr<CChromuxItem> second = std::make_unique<CChromuxMaskItem>();
    CChromuxItem* kept = second.get();
    EXPECT_FALSE(masks.Insert(3, second));
    EXPECT_EQ(second.get(), kept);
    EXPECT_EQ(masks.GetCount(), 1);
    EXPECT_EQ(masks.Find(4), nullptr);
    // Find also moves the cursor: to the end after a miss, onto the entry after a hit.
    EXPECT_TRUE(masks.GetCursor() == masks.GetList().end());
    EXPECT_NE(masks.Find(3), nullptr);
    EXPECT_EQ(masks.GetCursor()->first, 3);
    // Add stores under the count: key 1 is free, then key 2.
    EXPECT_TRUE(masks.Add(std::make_unique<CChromuxMaskItem>()));
    EXPECT_TRUE(masks.Contains(1));
    // Init leaves the two items in place; only the following Clear removes them.
    masks.Init();
    EXPECT_EQ(masks.GetCount(), 2);
    masks.Clear();
    EXPECT_EQ(masks.GetCount(), 0);
    EXPECT_TRUE(masks.IsEmpty());
    EXPECT_EQ(masks.GetType(), ChromuxFourCC("CICN"));

    CChromuxChannelsContactContainer contacts;
    EXPECT_EQ(contacts.GetAt(0), nullptr);
    // The two entries are 22 characters each, hence the length 44.
    ASSERT_EQ(contacts.Parse("CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,2;", 44), 0);
    EXPECT_EQ(contacts.GetCount(), 2);
    EXPECT_NE(contacts.GetAt(1), nullptr);
    EXPECT_EQ(contacts.GetAt(2), nullptr);
    EXPECT_EQ(contacts.GetAt(-1), nullptr);
    contacts.Clear();
    EXPECT_EQ(contacts.GetCount(), 0);
    EXPECT_TRUE(contacts.IsEmpty());

    EXPECT_EQ(contacts.GetType(), ChromuxFourCC("CCCC"));
    EXPECT_EQ(CChromuxContainer().GetType(), ChromuxFourCC("CCNT"));
    EXPECT_EQ(CChromuxSecondColorsContainer().GetType(), ChromuxFourCC("CCNT"));
    EXPECT_EQ(CChromuxMasksLightContainer().GetType(), ChromuxFourCC("CMKL"));
    EXPECT_EQ(CChromuxColorSubstContainer().GetType(), ChromuxFourCC("CCSU"));
    EXPECT_EQ(CChromuxColorAdditionContainer().GetType(), ChromuxFourCC("CADC"));
}

// A container built alone has no variables, whereas one owned by a CChromux shares the recipe's.
// Where they are needed, even an entry with plain values is refused and no item is added.
TEST(CChromuxSections, MissingVariablesLink)
{
    // Light masks and second colours need the link for every entry; the other
    // sections read without it.
    CChromuxMasksLightContainer light;
    const ExactText lightText("HUEMASK_LIGHT00=6,50,66,Y;");
    EXPECT_EQ(light.Parse(lightText.data(), lightText.size()), -1);
    EXPECT_TRUE(light.IsEmpty());
    CChromuxSecondColorsContainer second;
    const ExactText secondText("SECOND_COLOR00=4,20,50,Y;");
    EXPECT_EQ(second.Parse(secondText.data(), secondText.size(), 0), -1);
    EXPECT_TRUE(second.IsEmpty());
    // The inherited reader reads nothing.
    EXPECT_EQ(second.Parse(secondText.data(), secondText.size()), 0);
    CChromuxMasksContainer masks;
    const ExactText maskText("HUEMASK00=1,2,3,4;");
    EXPECT_EQ(masks.ParseMasks(maskText.data(), maskText.size()), 0);
    EXPECT_EQ(masks.GetCount(), 1);
}

// In each text the last entry has too few fields. The status is -1, yet the section's empty flag
// must already reflect the item read before it.
TEST(CChromuxSections, FailedEntryKeepsEarlierItems)
{
    struct Case
    {
        const char* text;
        CChromux::Section section;
    };
    const Case cases[] = {
        {"HUEMASK00=60,120,240,300;HUEMASK01=60,120;", CChromux::kMasks},
        {"HUEMASK_LIGHT00=6,50,66,Y;HUEMASK_LIGHT01=6,50,66;", CChromux::kMasksLight},
        {"SECOND_COLOR00=4,20,50,Y;SECOND_COLOR01=4,20;", CChromux::kSecondColors},
        {"CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=1;", CChromux::kChannelsContact},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), -1) << c.text;
        EXPECT_FALSE(recipe.IsSectionEmpty(c.section)) << c.text;
    }
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=1;"), -1);
    // Only the complete entry became an item; the refused one left nothing half filled.
    EXPECT_EQ(recipe.GetChannelsContact()->GetCount(), 1);
}

// An entry its section's reader refuses fails the text, and the author is told once
// where it stands: section, key and line, and how many fields it had.
TEST(CChromuxSections, RefusedEntryIsLoggedWithSectionKeyAndLine)
{
    struct Case
    {
        std::string text;
        std::string logged; // empty: the text reads and nothing is logged
    };
    const Case cases[] = {
        {"CHANNELS=5;\r\nHUEMASK00=60,120,240,300;\r\nHUEMASK01=60,120;",
         "section HUEMASK, key HUEMASK01, line 3: the entry is refused with 2 fields"},
        {"HUEMASK_LIGHT00=6,50,66,Y;\nHUEMASK_LIGHT01=6,50,66;",
         "section HUEMASK_LIGHT, key HUEMASK_LIGHT01, line 2: the entry is refused with 3 fields"},
        {"SECOND_COLOR03=4;",
         "section SECOND_COLOR, key SECOND_COLOR03, line 1: the entry is refused with 1 field"},
        {"\n\nCHANNEL_CONTACT07=1;", "section CHANNEL_CONTACT, key CHANNEL_CONTACT07, line 3"},
        {"CHANNELS=5;\nCOLOR_ADD02=;",
         "section COLOR_ADD, key COLOR_ADD02, line 2: the entry is refused with 0 fields"},
        {"CHANNELS=5;\nBLACKMASK=3;\nBLACK_ADD=;", "section BLACK_ADD, key BLACK_ADD, line 3"},
        // A disabled entry is not read, so it cannot be refused.
        {"HUEMASK00=60,120,240,300;*HUEMASK01=60,120;", ""},
    };
    for (const Case& c : cases) {
        // The listener writes into this vector by reference, so the vector is declared first and
        // outlives it.
        std::vector<std::string> heard;
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), c.logged.empty() ? 0 : -1) << c.text;
        if (c.logged.empty()) {
            EXPECT_TRUE(heard.empty()) << c.text << "\n" << (heard.empty() ? "" : heard[0]);
            continue;
        }
        // Exactly one message: the refusal must not be reported again on its way up through the
        // parse. The search is for a part of the text, so wording around it may change.
        ASSERT_EQ(heard.size(), 1u) << c.text;
        EXPECT_NE(heard[0].find(c.logged), std::string::npos) << heard[0] << "\nwants: " << c.logged;
    }
}

} // namespace
