// Colour substitution and colour addition: their readers and the one step they
// share, on channel arrays of exactly `channels` values.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxColorAdditionItem.h"
#include "framework/recipe/CChromuxColorSubstContainer.h"
#include "framework/recipe/CChromuxColorSubstItem.h"
#include "framework/recipe/ChromuxFixedPoint.h"
#include "framework/recipe/tests/RecipeTestText.h"
#include "libs/utilities/Boundary.h"
#include "platform/base/tests/ComparedPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using chromux::inv;
using chromux::pct;

// A value carrying p percent ink.
uint16_t Ink(int p)
{
    return static_cast<uint16_t>(inv(static_cast<uint32_t>(pct(p))));
}

std::unique_ptr<CChromux> Recipe(const std::string& text, int32_t expected = 0)
{
    auto recipe = std::make_unique<CChromux>();
    EXPECT_EQ(ParseText(*recipe, text), expected) << text;
    return recipe;
}

// The shared step over `values` for a recipe of `channels` channels.
std::vector<uint16_t> Step(const CChromux& recipe, std::vector<uint16_t> values)
{
    recipe.GetColorSubst()->ApplyStep(recipe.GetColorAddition(), values.data(),
                                      static_cast<int>(values.size()), recipe.GetBlackChannel());
    return values;
}

TEST(ColorSubst, Reading)
{
    // Four fields in the gray entry stop the reader before any colour entry.
    auto four = Recipe("GRAY_SUBST=30,50,40,40;COLOR_SUBST04=20,10,60,80,Y;", -1);
    EXPECT_EQ(four->GetColorSubst()->GetCount(), 0);

    auto recipe = Recipe("GRAY_SUBST=30,50,40,40,Y;COLOR_SUBST04=20,10,60,80,N;COLOR_SUBST05=20,10,60,80,Y;"
                         "*COLOR_SUBST05=;COLOR_SUBST06=120,-5,60,80,Y;");
    const CChromuxColorSubstContainer& subst = *recipe->GetColorSubst();
    EXPECT_EQ(subst.GetCount(), 3);
    const CChromuxColorSubstItem* gray = subst.FindGray(1);
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->GetIndex(), -1);
    EXPECT_EQ(gray->GetValue1(), pct(30));
    EXPECT_EQ(gray->GetAmount0(), pct(50));
    EXPECT_EQ(gray->GetAmount2(), pct(40));
    const CChromuxColorSubstItem* off = subst.FindByIndex(4);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->IsEnabled());
    EXPECT_EQ(off->GetGray(), 0);
    // A disabled key makes no item; percentages are held to 0..100.
    EXPECT_EQ(subst.FindByIndex(5), nullptr);
    ASSERT_NE(subst.FindByIndex(6), nullptr);
    EXPECT_EQ(subst.FindByIndex(6)->GetValue1(), 65535);
    EXPECT_EQ(subst.FindByIndex(6)->GetAmount0(), 0);
    EXPECT_FALSE(recipe->IsSectionEmpty(CChromux::kColorSubst));

    // A colour entry with four fields stops the reader; items read before stay.
    auto short4 = Recipe("COLOR_SUBST01=20,10,60,80,Y;COLOR_SUBST02=20,10,60;", -1);
    EXPECT_NE(short4->GetColorSubst()->FindByIndex(1), nullptr);
    EXPECT_EQ(short4->GetColorSubst()->FindByIndex(2), nullptr);
}

TEST(ColorSubst, FormulaStrength)
{
    const std::string hundred(100, '1');
    struct Case
    {
        std::string text;
        int32_t status;
        bool formula;
        uint32_t strength;
    };
    const Case cases[] = {
        {"#_LIMIT=30;\r\nCOLOR_SUBST04=20,10,60,80,Y,2*_LIMIT;", 0, true, 39321},  // 60 percent
        {"#_LIMIT=80;\r\nCOLOR_SUBST04=20,10,60,80,Y,2*_LIMIT;", 0, true, 65535},  // 160 cut to 100
        {"#_LIMIT=80;\r\nCOLOR_SUBST04=20,10,60,80,Y,10-_LIMIT;", 0, true, 0},     // -70 held at 0
        {"#_LIMIT=30;\r\nCOLOR_SUBST04=20,10,60,80,Y,_LIMIT*2;", 0, false, 13107}, // a reference: no formula
        {"#_F=_L/2;\r\n#_L=50;\r\nCOLOR_SUBST04=20,10,60,80,Y,_F;", 0, true,
         16384},                                                  // formula from a variable
        {"COLOR_SUBST04=20,10,60,80,Y,2*_NOPE;", 0, true, 65535}, // unknown variable: 100 percent
        {"COLOR_SUBST04=20,10,60,80,Y,sin(1);", 0, true, 65535},  // no functions: 100 percent
        {"COLOR_SUBST04=20,10,60,80,Y,12.9;", 0, true, 7864},     // truncated toward zero: 12
        {"COLOR_SUBST04=20,10,60,80,Y,1/0;", 0, true, 65535},     // infinite: cut at 100
        {"COLOR_SUBST04=20,10,60,80,Y," + hundred.substr(0, 99) + ";", 0, true, 65535},
        {"COLOR_SUBST04=20,10,60,80,Y," + hundred + ";", -1, false, 0}, // longer than 99 characters
    };
    for (const Case& c : cases) {
        auto recipe = Recipe(c.text, c.status);
        if (c.status != 0)
            continue;
        const CChromuxColorSubstItem* item = recipe->GetColorSubst()->FindByIndex(4);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->HasFormula(), c.formula) << c.text;
        EXPECT_EQ(item->GetStrength(), c.strength) << c.text;
    }
    // A second text without formula keeps the formula; a new one replaces it.
    auto recipe = Recipe("#_LIMIT=30;\r\nCOLOR_SUBST04=20,10,60,80,Y,2*_LIMIT;");
    ASSERT_EQ(ParseText(*recipe, "COLOR_SUBST04=20,10,60,80,Y;"), 0);
    EXPECT_EQ(recipe->GetColorSubst()->FindByIndex(4)->GetStrength(), 39321u);
    ASSERT_EQ(ParseText(*recipe, "COLOR_SUBST04=20,10,60,80,Y,_LIMIT;"), 0);
    EXPECT_EQ(recipe->GetColorSubst()->FindByIndex(4)->GetStrength(), 19661u);
}

TEST(ColorSubst, GrayStep)
{
    // Black on channel 3 with at most 30 percent ink goes to channels 0 to 2.
    auto recipe = Recipe("CHANNELS=5;BLACKMASK=3;GRAY_SUBST=30,50,40,40,Y;");
    const std::vector<uint16_t> light = Step(*recipe, {65535, 65535, 65535, Ink(20), 50000});
    EXPECT_EQ(light[3], 65535);
    EXPECT_LT(light[0], light[1]); // 50 percent of the ink against 40
    EXPECT_EQ(light[1], light[2]);
    EXPECT_LT(light[1], 65535);
    EXPECT_EQ(light[4], 50000); // a channel with neither entry is unchanged
    // Full black ink is kept and adds nothing.
    const std::vector<uint16_t> full = Step(*recipe, {65535, 65535, 65535, 0, 50000});
    EXPECT_EQ(full, (std::vector<uint16_t>{65535, 65535, 65535, 0, 50000}));
    // A disabled gray entry does nothing.
    auto off = Recipe("CHANNELS=5;BLACKMASK=3;GRAY_SUBST=30,50,40,40,N;");
    EXPECT_EQ(Step(*off, {65535, 65535, 65535, Ink(20), 50000}),
              (std::vector<uint16_t>{65535, 65535, 65535, Ink(20), 50000}));
}

TEST(ColorSubst, FormulaSetsTheStrength)
{
    // Ink between a and knee(a) percent is taken out in part: a smaller strength
    // keeps more of it; a failing formula takes all.
    const uint16_t y = Ink(30); // between 20 and knee(20) = 40
    auto byValue = Recipe("CHANNELS=5;BLACKMASK=3;COLOR_SUBST04=20,0,0,0,Y;");
    auto weak = Recipe("CHANNELS=5;BLACKMASK=3;COLOR_SUBST04=20,0,0,0,Y,5;");
    auto failing = Recipe("CHANNELS=5;BLACKMASK=3;COLOR_SUBST04=20,0,0,0,Y,sin(1);");
    auto full = Recipe("CHANNELS=5;BLACKMASK=3;COLOR_SUBST04=20,0,0,0,Y,100;");
    const uint16_t a = Step(*byValue, {65535, 65535, 65535, 65535, y})[4];
    const uint16_t b = Step(*weak, {65535, 65535, 65535, 65535, y})[4];
    EXPECT_LT(b, a);
    EXPECT_GT(a, y);
    EXPECT_EQ(Step(*failing, {65535, 65535, 65535, 65535, y})[4],
              Step(*full, {65535, 65535, 65535, 65535, y})[4]);
}

TEST(ColorAddition, Reading)
{
    auto recipe = Recipe("COLOR_ADD01=50,10,20,Y;COLOR_ADD02=50,5,Y;COLOR_ADD03=40,10,10,10,10,10,N;"
                         "COLOR_ADD05=60,0,0,0,0,0,30,N;BLACK_ADD=70;");
    const CChromuxColorAdditionContainer& add = *recipe->GetColorAddition();
    const CChromuxColorAdditionItem* black = add.FindByKind(0);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->GetIndex(), -1);
    EXPECT_EQ(black->GetValue1(), pct(70));
    EXPECT_TRUE(black->IsEnabled());
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(black->ChannelAmountAt(k), 0);
    // Each entry's channel amounts are its own.
    const CChromuxColorAdditionItem* one = add.FindByIndex(1);
    const CChromuxColorAdditionItem* two = add.FindByIndex(2);
    ASSERT_TRUE(one != nullptr && two != nullptr);
    EXPECT_EQ(one->ChannelAmountAt(0), pct(10));
    EXPECT_EQ(one->ChannelAmountAt(1), pct(20));
    EXPECT_EQ(one->ChannelAmountAt(2), 0);
    EXPECT_EQ(two->ChannelAmountAt(0), pct(5));
    EXPECT_EQ(two->ChannelAmountAt(1), 0);
    EXPECT_EQ(two->GetColour(), 1);
    // The last field is the enable field.
    EXPECT_FALSE(add.FindByIndex(3)->IsEnabled());
    EXPECT_EQ(add.FindByIndex(3)->ChannelAmountAt(4), pct(10));
    EXPECT_EQ(add.FindByIndex(3)->ChannelAmountAt(5), 0);
    EXPECT_FALSE(add.FindByIndex(5)->IsEnabled());
    EXPECT_EQ(add.FindByIndex(5)->ChannelAmountAt(5), pct(30));
    EXPECT_EQ(add.FindByIndex(1)->ChannelAmountAt(16), 0);

    // An empty black entry has no field 0: no colour entry is read.
    auto empty = Recipe("BLACK_ADD=;COLOR_ADD01=50,10,20,Y;", -1);
    EXPECT_EQ(empty->GetColorAddition()->GetCount(), 0);
    // Eighteen channel percentages: sixteen are kept.
    auto many = Recipe("COLOR_ADD00=10,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,Y;");
    EXPECT_EQ(many->GetColorAddition()->FindByIndex(0)->ChannelAmountAt(15), pct(16));
}

TEST(ColorAddition, BlackStep)
{
    auto recipe = Recipe("CHANNELS=5;BLACKMASK=3;BLACK_ADD=80,20,20,20,0,Y;");
    // Above 80 percent black ink channels 0 to 2 gain ink, black does not.
    const std::vector<uint16_t> deep = Step(*recipe, {65535, 65535, 65535, Ink(95), 65535});
    EXPECT_LT(deep[0], 65535);
    EXPECT_EQ(deep[0], deep[1]);
    EXPECT_EQ(deep[3], Ink(95));
    EXPECT_EQ(deep[4], 65535);
    // The excess is squared: at full black ink 20 percent, at half way a quarter of it.
    const std::vector<uint16_t> full = Step(*recipe, {65535, 65535, 65535, 0, 65535});
    EXPECT_NEAR(65535 - full[0], pct(20), 2);
    const std::vector<uint16_t> half = Step(*recipe, {65535, 65535, 65535, Ink(90), 65535});
    EXPECT_NEAR(65535 - half[0], pct(20) / 4, 40);
    // At or below 80 percent nothing changes.
    for (int p : {0, 50, 80})
        EXPECT_EQ(Step(*recipe, {65535, 65535, 65535, Ink(p), 65535}),
                  (std::vector<uint16_t>{65535, 65535, 65535, Ink(p), 65535}))
            << p;

    // Amount 0: every pixel gains in proportion to its black ink, not squared.
    auto zero = Recipe("CHANNELS=4;BLACKMASK=3;BLACK_ADD=0,10,10,10,0,Y;");
    const std::vector<uint16_t> mid = Step(*zero, {65535, 65535, 65535, Ink(50)});
    EXPECT_NEAR(65535 - mid[0], pct(10) / 2, 2);
}

TEST(ColorAddition, CombinedWithSubstitution)
{
    const std::string subst = "COLOR_SUBST04=30,40,20,10,";
    const std::string add = "COLOR_ADD04=10,30,30,30,0,0,25,";
    const std::string head = "CHANNELS=6;BLACKMASK=3;";
    auto both = Recipe(head + subst + "Y;" + add + "Y;");
    auto substOnly = Recipe(head + subst + "Y;");
    auto addOnly = Recipe(head + add + "Y;");
    auto substOff = Recipe(head + subst + "N;" + add + "Y;");
    auto addOff = Recipe(head + subst + "Y;" + add + "N;");
    for (int p : {5, 25, 45, 95}) {
        const std::vector<uint16_t> in = {60000, 65535, 50000, 65535, Ink(p), 40000};
        const std::vector<uint16_t> combined = Step(*both, in);
        // Disabling either entry lets the other apply alone.
        EXPECT_EQ(Step(*substOff, in), Step(*addOnly, in)) << p;
        EXPECT_EQ(Step(*addOff, in), Step(*substOnly, in)) << p;
        // The combined step touches channel 4 and channels 0 to 2 only, so the
        // addition's amount for channel 5 does not count there.
        EXPECT_EQ(combined[3], 65535) << p;
        EXPECT_EQ(combined[5], 40000) << p;
        if (p == 95) {
            EXPECT_LT(Step(*addOnly, in)[5], 40000);
        }
    }
    // Light channel 4 ink (at most the substitution's 30 percent) is taken out.
    EXPECT_EQ(Step(*both, {65535, 65535, 65535, 65535, Ink(25), 65535})[4], 65535);
}

} // namespace

// A substitution entry that cannot be read fails its text with the section, key
// and line logged; a formula muParser cannot read still loads (taking all the
// ink) and its place and muParser's position are logged.
// The step over many pixels, four at a time in vector lanes and the rest one by one,
// against one pixel at a time: both entries on a channel, each alone on others, an
// addition reaching every channel, a square and none, on values from full ink to none.
// Every way writes the pixels it is given, wherever they lie, and no other.
TEST(ColorSubst, EveryWayOverManyPixelsGivesTheValuesOfOnePixelAtATime)
{
    auto recipe =
        Recipe("CHANNELS=7;BLACKMASK=3;GRAY_SUBST=10,40,30,20,Y;BLACK_ADD=5,30,40,50,10,60,20,70,Y;"
               "COLOR_SUBST01=10,20,0,30,Y;COLOR_SUBST04=15,35,25,5,Y;COLOR_ADD04=5,10,20,30,40,50,60,Y;"
               "COLOR_ADD02=20,50,5,25,0,0,15,Y;COLOR_ADD06=0,100,100,100,100,100,100,100,Y;"
               "COLOR_SUBST00=60,100,100,100,Y;");
    constexpr int n = 7;
    CChromuxColorSubstContainer::Prepared prepared;
    recipe->GetColorSubst()->Prepare(recipe->GetColorAddition(), n, recipe->GetBlackChannel(), prepared);

    constexpr uint32_t kPixels = 600;
    std::vector<uint16_t> values(size_t(kPixels) * n);
    std::mt19937 random(311);
    const uint16_t ends[] = {0, 1, 32767, 65534, 65535};
    for (size_t v = 0; v < values.size(); ++v)
        values[v] = v % 11 == 0 ? ends[(v / 11) % 5] : static_cast<uint16_t>(random());
    std::vector<uint16_t> expected = values;
    for (uint32_t i = 0; i < kPixels; ++i)
        CChromuxColorSubstContainer::ApplyPrepared(prepared, &expected[size_t(i) * n], n);

    const std::vector<CChromuxColorSubstContainer::RowPath> paths = CChromuxColorSubstContainer::RowPaths();
    tvrk::base::NoteComparedPaths("colour substitution rows", paths);
    for (const CChromuxColorSubstContainer::RowPath& way : paths)
        for (uint32_t listed : {1u, 3u, 4u, 5u, 8u, 13u, 200u}) {
            // Every third pixel from the end back.
            std::vector<uint32_t> pixels;
            for (uint32_t i = kPixels - 1; pixels.size() < listed; i -= 3)
                pixels.push_back(i);
            std::vector<uint16_t> out = values;
            way.run(prepared, out.data(), pixels.data(), listed, n);
            std::vector<uint16_t> want = values;
            for (uint32_t i : pixels)
                std::copy_n(&expected[size_t(i) * n], n, &want[size_t(i) * n]);
            EXPECT_EQ(out, want) << way.Name() << ", " << listed << " pixels";
        }
}

TEST(ColorSubst, FaultsAreLoggedWithSectionKeyAndLine)
{
    const std::string long_formula(100, '1');
    struct Case
    {
        std::string text;
        int32_t status;
        std::vector<std::string> logged; // every piece in the one reason; none: nothing logged
    };
    const std::vector<Case> cases = {
        {"#_A=1;\r\nCOLOR_SUBST04=20,10,60;",
         -1,
         {"Syntax error:section COLOR_SUBST, key COLOR_SUBST04, line 2: 5 fields wanted", "Code:-1"}},
        {"CHANNELS=5;\nBLACKMASK=3;\nGRAY_SUBST=30,50;", -1, {"section GRAY_SUBST, key GRAY_SUBST, line 3"}},
        {"COLOR_SUBST07=20,10,60,80,Y," + long_formula + ";",
         -1,
         {"section COLOR_SUBST, key COLOR_SUBST07, line 1: formula longer than 99 characters"}},
        {"#_A=1;\r\n\r\nCOLOR_SUBST04=20,10,60,80,Y,2*_NOPE;",
         0,
         {"section COLOR_SUBST, key COLOR_SUBST04, line 3: ", "_NOPE", "at position 2"}},
        {"COLOR_SUBST04=20,10,60,80,Y,2*(1;",
         0,
         {"section COLOR_SUBST, key COLOR_SUBST04, line 1: ", "position"}},
        {"#_LIMIT=30;\r\nCOLOR_SUBST04=20,10,60,80,Y,2*_LIMIT;", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> heard;
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), c.status) << c.text;
        if (c.logged.empty()) {
            EXPECT_TRUE(heard.empty()) << c.text << "\n" << (heard.empty() ? "" : heard[0]);
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.text;
        for (const std::string& piece : c.logged)
            EXPECT_NE(heard[0].find(piece), std::string::npos) << heard[0] << "\nwants: " << piece;
    }
}
