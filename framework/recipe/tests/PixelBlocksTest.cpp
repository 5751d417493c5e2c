// The colours worked out several at once in vector lanes against one colour at a
// time: every way this processor runs must give the same values to the last bit, for
// recipes that reach each choice the lanes make without branching (greys, black,
// ties between components, hues at and across the mask edges, reductions, black
// modes, channels outside the pixel) and for calls whose length leaves lanes empty.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxIF.h"
#include "framework/recipe/CChromuxManager.h"
#include "framework/recipe/ChromuxPixelBlocks.h"
#include "framework/recipe/tests/RecipeTestColours.h"
#include "framework/recipe/tests/RecipeTestText.h"
#include "platform/base/tests/ComparedPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Greys, black, components equal or one apart, the ends of the scale, random colours
// and runs of one colour.
std::vector<uint16_t> Colours()
{
    return RecipeTestColours({0, 1, 2, 255, 256, 257, 21845, 32767, 32768, 43690, 65279, 65534, 65535}, 4099,
                             4000, 5, 4);
}

// All colours in calls of 1 to 11 pixels, then in one call.
std::vector<uint16_t> SeparateAll(CChromuxIF& separator, const std::vector<uint16_t>& rgb)
{
    const auto count = static_cast<uint32_t>(rgb.size() / 3);
    const auto n = static_cast<size_t>(separator.GetComputedChannels());
    std::vector<uint16_t> out(2 * size_t(count) * n + 1);
    uint32_t processed = 0;
    for (uint32_t done = 0, row = 1; done < count; done += row, row = row % 11 + 1) {
        const uint32_t k = std::min(row, count - done);
        EXPECT_EQ(separator.SeparatePixels(&rgb[3 * size_t(done)], &out[done * n], count, k, processed,
                                           nullptr, nullptr),
                  0);
    }
    EXPECT_EQ(
        separator.SeparatePixels(rgb.data(), &out[count * n], count, count, processed, nullptr, nullptr), 0);
    return out;
}

struct RecipeCase
{
    const char* text;
    int32_t blackMode; // -1 keeps the recipe's
};

const RecipeCase kRecipes[] = {
    // Edges across 360 degrees, a vertical edge, one of slope -1, angles far outside a
    // turn, a mask on the black channel, contacts outside the pixel.
    {"CHANNELS=6;COLORWITHBLACK=Y;MAXINK=250;BLACKMASK=3;HUEMASK00=300,359,1,60;HUEMASK01=60,60,240,300;"
     "HUEMASK02=65895,0,100,200;HUEMASK03=-100,1000,5000,99999;HUEMASK04=0,1,2,3;HUEMASK05=120,180,180,240;"
     "CHANNEL_CONTACT00=1,9;CHANNEL_CONTACT01=20,2;CHANNEL_CONTACT02=0,1;CHANNEL_CONTACT02=3,3;"
     "CHANNEL_CONTACT03=5,4;CHANNEL_CONTACT05=0,0;",
     -1},
    // Reductions of each component, the full black mode.
    {"CHANNELS=5;COLORWITHBLACK=N;MAXINK=200;BLACKMASK=4;ROUND=30000,1,65535;HUEMASK00=150,180,200,240;"
     "HUEMASK01=270,300,340,20;HUEMASK02=30,60,80,120;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,2;"
     "CHANNEL_CONTACT04=0,1;",
     -1},
    {"CHANNELS=4;BLACKMASK=3;ROUND=-70000,65536,2147483647;HUEMASK00=0,120,120,240;HUEMASK01=180,240,0,60;"
     "HUEMASK02=90,90,90,90;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT02=3,0;",
     -1},
    // The black weights of the modes a caller may set: none, full, by black, by its ink.
    {"CHANNELS=4;BLACKMASK=3;HUEMASK00=150,180,200,240;HUEMASK01=270,300,340,20;HUEMASK02=30,60,80,120;"
     "CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,2;CHANNEL_CONTACT02=0,3;",
     0},
    {"CHANNELS=4;BLACKMASK=3;HUEMASK00=150,180,200,240;HUEMASK01=270,300,340,20;CHANNEL_CONTACT00=1,3;", 3},
    // The black channel outside the pixel, and sixteen channels.
    {"CHANNELS=3;BLACKMASK=-2;HUEMASK00=2147483647,-2147483648,0,99;HUEMASK01=0,120,120,240;"
     "HUEMASK02=180,240,0,60;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=3,3;",
     -1},
    {"CHANNELS=16;BLACKMASK=15;HUEMASK00=0,20,40,60;HUEMASK03=20,40,60,80;HUEMASK07=40,60,80,100;"
     "HUEMASK11=200,260,300,340;HUEMASK14=330,350,10,30;CHANNEL_CONTACT00=3,7;CHANNEL_CONTACT14=11,15;"
     "CHANNEL_CONTACT15=0,14;",
     -1},
    {"CHANNELS=0;BLACKMASK=0;HUEMASK00=0,20,40,60;CHANNEL_CONTACT00=1,2;", -1},
};

TEST(PixelBlocks, EveryWayGivesTheValuesOfOneColourAtATime)
{
    const std::vector<ChromuxBlockPath> ways = ChromuxBlockPaths();
    ASSERT_EQ(std::string(ways.front().Name()), "scalar");
    tvrk::base::NoteComparedPaths("pixel blocks", ways);
    const std::vector<uint16_t> rgb = Colours();
    for (const RecipeCase& c : kRecipes) {
        CChromux recipe;
        ASSERT_EQ(ParseText(recipe, c.text), 0) << c.text;
        if (c.blackMode >= 0)
            recipe.SetBlackMode(c.blackMode);
        CChromuxIF one;
        one.SetRecipe(&recipe);
        one.SetBlockWay(ways.front().run);
        const std::vector<uint16_t> expected = SeparateAll(one, rgb);
        for (const ChromuxBlockPath& way : ways) {
            CChromuxIF separator;
            separator.SetRecipe(&recipe);
            separator.SetBlockWay(way.run);
            EXPECT_EQ(SeparateAll(separator, rgb), expected) << way.Name() << ": " << c.text;
        }
    }
    // The built-in sets with the most and the fewest channels, through the manager.
    for (const char* set : {"HUE_PARAM_CMYK", "HUE_PARAM_CMYKRODB"}) {
        CChromuxManager manager;
        ASSERT_EQ(manager.Load(set, "MAXINK=270;", nullptr, nullptr), 0);
        manager.GetSeparator()->SetBlockWay(ways.front().run);
        const std::vector<uint16_t> expected = SeparateAll(*manager.GetSeparator(), rgb);
        for (const ChromuxBlockPath& way : ways) {
            manager.GetSeparator()->SetBlockWay(way.run);
            EXPECT_EQ(SeparateAll(*manager.GetSeparator(), rgb), expected) << way.Name() << ": " << set;
        }
    }
}

// A way writes the pixels it is given, wherever they lie and in whatever order, and no
// other.
TEST(PixelBlocks, AWayWritesOnlyThePixelsItIsGiven)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, kRecipes[0].text), 0);
    std::vector<CChromuxMasksContainer::PreparedMask> masks;
    std::vector<CChromuxChannelsContactContainer::PreparedContact> contacts;
    const int n = recipe.GetChannels();
    recipe.GetMasks()->Prepare(n, masks);
    recipe.GetChannelsContact()->Prepare(n, contacts);
    ChromuxPixelPlan plan;
    plan.masks = masks.data();
    plan.maskCount = masks.size();
    plan.contacts = contacts.data();
    plan.contactCount = contacts.size();
    plan.black = recipe.GetBlackChannel();
    plan.blackMode = recipe.GetBlackMode();
    plan.inkLimitWeight = CChromuxChannelsContactContainer::HeldInkLimitWeight(recipe.GetInkLimitWeight());
    plan.channels = n;

    const std::vector<uint16_t> rgb = Colours();
    const auto count = static_cast<uint32_t>(rgb.size() / 3);
    constexpr uint16_t kUntouched = 0xA5A5;
    for (const ChromuxBlockPath& way : ChromuxBlockPaths()) {
        for (uint32_t listed : {1u, 3u, 4u, 5u, 9u, 64u}) {
            // Every seventh pixel from the end back.
            std::vector<uint32_t> pixels;
            for (uint32_t i = count - 1; pixels.size() < listed; i -= 7)
                pixels.push_back(i);
            std::vector<uint16_t> out(size_t(count) * size_t(n), kUntouched);
            way.run(plan, rgb.data(), pixels.data(), listed, out.data());
            std::vector<uint16_t> expected(size_t(count) * size_t(n), kUntouched);
            for (uint32_t i : pixels)
                ChromuxFirstSteps(plan, rgb[3 * size_t(i)], rgb[3 * size_t(i) + 1], rgb[3 * size_t(i) + 2],
                                  &expected[size_t(i) * size_t(n)]);
            EXPECT_EQ(out, expected) << way.Name() << ", " << listed << " pixels";
        }
    }
}

} // namespace
