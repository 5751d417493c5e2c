// The separations of every built-in set and of recipes using every section, over a
// fixed list of colours, against the digests they gave when recorded: any change to a
// single channel value of any colour shows. The colours are whole calls, rows of
// varying length and single pixels, so that the per-call and per-row preparation of
// the steps is covered, and repeated colours reach the memo.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxIF.h"
#include "framework/recipe/CChromuxManager.h"
#include "framework/recipe/tests/RecipeTestColours.h"
#include "framework/recipe/tests/RecipeTestText.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A grid over the colour cube, its grey axis and primaries, random colours and runs
// of one colour.
std::vector<uint16_t> Colours()
{
    return RecipeTestColours({0, 1, 257, 8191, 16384, 30000, 32767, 32768, 45000, 60000, 65279, 65534, 65535},
                             1709, 6000, 7, 3);
}

uint32_t Crc(uint32_t crc, const void* data, size_t bytes)
{
    return static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(bytes)));
}

// The separations of all colours: one call for all, then rows of 1 to 97 pixels, then
// the first 500 one by one; the 8-bit entry on the colours narrowed.
uint32_t Digest(CChromuxIF& separator)
{
    const std::vector<uint16_t> rgb = Colours();
    const auto count = static_cast<uint32_t>(rgb.size() / 3);
    const auto n = static_cast<size_t>(separator.GetComputedChannels());
    std::vector<uint16_t> out(count * n + 1);
    uint32_t crc = Crc(0, nullptr, 0);
    uint32_t processed = 0;
    EXPECT_EQ(separator.SeparatePixels(rgb.data(), out.data(), count, count, processed, nullptr, nullptr), 0);
    crc = Crc(crc, out.data(), count * n * 2);
    for (uint32_t done = 0, row = 1; done < count; done += row, row = row % 97 + 1) {
        const uint32_t k = std::min(row, count - done);
        EXPECT_EQ(separator.SeparatePixels(&rgb[3 * size_t(done)], &out[done * n], count, k, processed,
                                           nullptr, nullptr),
                  0);
    }
    crc = Crc(crc, out.data(), count * n * 2);
    for (uint32_t i = 0; i < 500; ++i)
        EXPECT_EQ(
            separator.SeparatePixels(&rgb[3 * size_t(i)], &out[i * n], 1, 1, processed, nullptr, nullptr), 0);
    crc = Crc(crc, out.data(), 500 * n * 2);
    std::vector<uint8_t> narrow(rgb.size()), out8(count * n + 1);
    for (size_t i = 0; i < rgb.size(); ++i)
        narrow[i] = CChromuxIF::Narrow(rgb[i]);
    EXPECT_EQ(separator.SeparateRGB8(narrow.data(), out8.data(), count, processed, nullptr, nullptr), 0);
    return Crc(crc, out8.data(), count * n);
}

struct SetDigest
{
    const char* name;
    uint32_t digest;
};

TEST(SeparationDigest, EveryBuiltinSetGivesTheRecordedValues)
{
    const SetDigest sets[] = {
        {"HUE_PARAM_CMYK", 1895364915u},     {"HUE_PARAM_CMYKB", 3803032589u},
        {"HUE_PARAM_CMYKBG", 1734660517u},   {"HUE_PARAM_CMYKBV", 3864303905u},
        {"HUE_PARAM_CMYKBVG", 898300439u},   {"HUE_PARAM_CMYKD", 651182480u},
        {"HUE_PARAM_CMYKDB", 3561172664u},   {"HUE_PARAM_CMYKDBV", 3651030474u},
        {"HUE_PARAM_CMYKDBVG", 319171049u},  {"HUE_PARAM_CMYKDG", 3468742490u},
        {"HUE_PARAM_CMYKDGB", 3748149812u},  {"HUE_PARAM_CMYKDGV", 3748149812u},
        {"HUE_PARAM_CMYKDV", 3561172664u},   {"HUE_PARAM_CMYKG", 2153467404u},
        {"HUE_PARAM_CMYKO", 651182480u},     {"HUE_PARAM_CMYKOB", 3561172664u},
        {"HUE_PARAM_CMYKOBV", 3651030474u},  {"HUE_PARAM_CMYKOBVG", 319171049u},
        {"HUE_PARAM_CMYKOD", 2314624795u},   {"HUE_PARAM_CMYKODB", 1702024701u},
        {"HUE_PARAM_CMYKODBG", 995054417u},  {"HUE_PARAM_CMYKODBV", 3064478961u},
        {"HUE_PARAM_CMYKODG", 508031874u},   {"HUE_PARAM_CMYKODV", 1702024701u},
        {"HUE_PARAM_CMYKODVG", 995054417u},  {"HUE_PARAM_CMYKOG", 3468742490u},
        {"HUE_PARAM_CMYKOGB", 3181963392u},  {"HUE_PARAM_CMYKOGV", 3181963392u},
        {"HUE_PARAM_CMYKOV", 3561172664u},   {"HUE_PARAM_CMYKR", 651182480u},
        {"HUE_PARAM_CMYKRB", 3561172664u},   {"HUE_PARAM_CMYKRBV", 3651030474u},
        {"HUE_PARAM_CMYKRBVG", 319171049u},  {"HUE_PARAM_CMYKRD", 2314624795u},
        {"HUE_PARAM_CMYKRDB", 1702024701u},  {"HUE_PARAM_CMYKRDBG", 995054417u},
        {"HUE_PARAM_CMYKRDBV", 3064478961u}, {"HUE_PARAM_CMYKRDG", 508031874u},
        {"HUE_PARAM_CMYKRDV", 1702024701u},  {"HUE_PARAM_CMYKRDVG", 995054417u},
        {"HUE_PARAM_CMYKRG", 3468742490u},   {"HUE_PARAM_CMYKRGB", 3181963392u},
        {"HUE_PARAM_CMYKRGV", 3181963392u},  {"HUE_PARAM_CMYKRO", 2314624795u},
        {"HUE_PARAM_CMYKROB", 1702024701u},  {"HUE_PARAM_CMYKROBG", 995054417u},
        {"HUE_PARAM_CMYKROBV", 3064478961u}, {"HUE_PARAM_CMYKROD", 1056808411u},
        {"HUE_PARAM_CMYKRODB", 2126729593u}, {"HUE_PARAM_CMYKRODG", 3722811859u},
        {"HUE_PARAM_CMYKRODV", 2126729593u}, {"HUE_PARAM_CMYKROG", 508031874u},
        {"HUE_PARAM_CMYKROV", 1702024701u},  {"HUE_PARAM_CMYKROVG", 995054417u},
        {"HUE_PARAM_CMYKRV", 3561172664u},   {"HUE_PARAM_CMYKV", 3803032589u},
        {"HUE_PARAM_CMYKVG", 1734660517u},
    };
    static std::vector<std::string> names;
    names.clear();
    CChromuxManager lister;
    ASSERT_TRUE(lister.EnumBuiltinSets([](const char* name, void*) { names.emplace_back(name); }));
    ASSERT_EQ(names.size(), std::size(sets));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], sets[i].name);
        CChromuxManager manager;
        ASSERT_EQ(manager.Load(names[i].c_str(), "MAXINK=300;", nullptr, nullptr), 0) << names[i];
        EXPECT_EQ(Digest(*manager.GetSeparator()), sets[i].digest) << names[i];
    }
}

// Recipes that reach every section, the component reduction, both black modes,
// channels outside the pixel and mask edges of every shape.
TEST(SeparationDigest, RecipesOfEverySectionGiveTheRecordedValues)
{
    const struct
    {
        const char* text;
        uint32_t digest;
    } recipes[] = {
        {"CHANNELS=8;COLORWITHBLACK=Y;MAXINK=260;BLACKMASK=3;HUEMASK00=120,150,200,220;CHANNEL_CONTACT00=5,7;"
         "HUEMASK01=260,280,330,0;CHANNEL_CONTACT01=4,6;HUEMASK02=0,30,90,120;CHANNEL_CONTACT02=4,7;"
         "HUEMASK04=300,330,30,60;CHANNEL_CONTACT04=1,2;HUEMASK05=180,200,240,260;CHANNEL_CONTACT05=0,6;"
         "HUEMASK06=220,240,280,300;CHANNEL_CONTACT06=1,5;HUEMASK07=60,90,150,180;CHANNEL_CONTACT07=0,2;"
         "CHANNEL_CONTACT03=8,8;HUEMASK_LIGHT00=4,30,50,Y;HUEMASK_LIGHT01=5,30,50,Y;SECOND_COLOR02=6,20,50,Y;"
         "SECOND_COLOR00=7,0,0,"
         "Y;",
         2623633329u},
        {"#_MAXIMUMINK=280;\r\nCHANNELS=6;COLORWITHBLACK=N;MAXINK=_MAXIMUMINK;BLACKMASK=3;ROUND=30000,12,"
         "65535;"
         "HUEMASK00=150,180,200,240;HUEMASK01=270,300,340,20;HUEMASK02=30,60,80,120;HUEMASK04=0,20,40,60;"
         "HUEMASK05=90,100,110,130;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,2;CHANNEL_CONTACT02=0,1;"
         "CHANNEL_CONTACT04=0,5;CHANNEL_CONTACT05=4,3;GRAY_SUBST=30,50,40,40,Y,_MAXIMUMINK/10;"
         "COLOR_SUBST00=20,0,30,30,Y,2*_MAXIMUMINK/15;COLOR_SUBST01=20,30,0,30,Y,_MAXIMUMINK-250;"
         "COLOR_SUBST02=20,30,30,0,Y,_MAXIMUMINK/6;BLACK_ADD=80,20,20,20,0,Y;",
         486020928u},
        // Edges crossing 360 degrees, vertical edges, an edge of slope -1, angles far
        // outside a turn, channels and contacts outside the pixel, a repeated contact.
        {"CHANNELS=5;MAXINK=400;BLACKMASK=4;HUEMASK00=300,359,1,60;HUEMASK01=60,60,240,300;"
         "HUEMASK02=65895,0,100,200;HUEMASK03=-100,1000,5000,99999;HUEMASK07=0,10,20,30;"
         "CHANNEL_CONTACT00=1,9;CHANNEL_CONTACT01=20,2;CHANNEL_CONTACT02=0,1;CHANNEL_CONTACT02=3,3;CHANNEL_"
         "CONTACT03=5,4;"
         "CHANNEL_CONTACT09=0,1;",
         4142276379u},
        // Substitution and addition on one channel, each alone on others, with low
        // amounts so that most colours reach them.
        {"CHANNELS=6;COLORWITHBLACK=Y;BLACKMASK=3;HUEMASK00=150,180,200,240;HUEMASK01=270,300,340,20;"
         "HUEMASK02=30,60,80,120;HUEMASK04=0,20,40,60;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT04=0,3;"
         "GRAY_SUBST=10,40,30,20,Y;BLACK_ADD=5,30,40,50,10,60,20,Y;COLOR_SUBST01=10,20,0,30,Y;"
         "COLOR_SUBST04=15,35,25,5,Y;COLOR_ADD04=5,10,20,30,40,50,60,Y;COLOR_ADD02=20,50,5,25,0,0,15,Y;",
         98011344u},
        {"CHANNELS=3;BLACKMASK=-2;HUEMASK00=2147483647,-2147483648,0,99;HUEMASK01=0,120,120,240;"
         "HUEMASK02=180,240,0,60;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=3,3;",
         3225898782u},
    };
    for (const auto& c : recipes) {
        CChromux recipe;
        ASSERT_EQ(ParseText(recipe, c.text), 0) << c.text;
        CChromuxIF separator;
        separator.SetRecipe(&recipe);
        EXPECT_EQ(Digest(separator), c.digest) << c.text;
    }
}

} // namespace
