// The recipe manager: sources, built-in sets, extra parameters, the cache file
// name, separation entries and several threads on one manager.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxManager.h"
#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/ChromuxBuiltinSets.h"
#include "framework/recipe/tests/TempFolder.h"

#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Binary mode keeps the \r\n pairs exactly as the tests spell them. The stream is a temporary, so
// the file is flushed and closed before the function returns and a load can read it at once.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ChromuxManager, Sources)
{
    TempFolder folder;
    CChromuxManager manager;
    EXPECT_EQ(manager.GetChannels(), 0);
    ASSERT_EQ(manager.Load("HUE_PARAM_CMYK", "MAXINK=300;", nullptr, nullptr), 0);
    EXPECT_EQ(manager.GetChannels(), 4);
    EXPECT_EQ(manager.GetRecipe()->GetBlackChannel(), 3);
    // A folder before a name without extension: the built-in set of that name.
    ASSERT_EQ(manager.Load((folder.Path() + "/HUE_PARAM_CMYKB").c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(manager.GetChannels(), 5);
    // A null source keeps what was loaded.
    EXPECT_EQ(manager.Load(nullptr, "MAXINK=200;", nullptr, nullptr), -1);
    EXPECT_EQ(manager.GetChannels(), 5);

    // MAXINK takes its value from the variable _LIMIT defined on the first line, so this text also
    // covers variable lookup. The file name has an upper-case extension, the next one a lower-case
    // one; both must be read as recipes.
    WriteFile(folder.File("recipe.CFG"), "#_LIMIT=260;\r\nCHANNELS=6;\r\nMAXINK=_LIMIT;\r\nBLACKMASK=5;\r\n");
    WriteFile(folder.File("lower.cfg"), "CHANNELS=3;");
    // This and the .txt file hold the same text, so the extension alone decides their different
    // outcomes in the table.
    WriteFile(folder.File("recipe.xml"), "CHANNELS=6;");
    WriteFile(folder.File("recipe.txt"), "CHANNELS=6;");
    struct Case
    {
        std::string source;
        const char* extra;
        int32_t status;
        int32_t channels;
    };
    // Two rows show extra parameters winning over the source: CHANNELS=7 replaces the file's 3,
    // and CHANNELS=20 replaces the built-in count but is capped at 16. The .xml row loads with
    // status 0 yet gives 0 channels, so a successful status does not imply a usable channel count.
    const Case cases[] = {
        {folder.File("recipe.CFG"), nullptr, 0, 6},
        {folder.File("lower.cfg"), "CHANNELS=7;", 0, 7},
        {folder.File("recipe.xml"), nullptr, 0, 0},
        {folder.File("recipe.txt"), nullptr, -1, 0},
        {folder.File("missing.cfg"), nullptr, -1, 0},
        {"HUE_PARAM_cmyk", nullptr, -1, 0}, // names are case-sensitive
        {"HUE_PARAM_CMYKX", nullptr, -1, 0},
        {"", nullptr, -1, 0},
        {"HUE_PARAM_CMYKBVG", "CHANNELS=20;", 0, 16},
        // Extra parameters that fail their reader fail the load.
        {"HUE_PARAM_CMYK", "GRAY_SUBST=1,2,3;", -1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a loaded four-channel recipe. Otherwise a failed load that left
        // the old recipe in place could not be told from one that cleared it, as the checks below
        // require. A null source is the exception tested above: it fails but keeps the recipe.
        ASSERT_EQ(manager.Load("HUE_PARAM_CMYK", nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(manager.Load(c.source.c_str(), c.extra, nullptr, nullptr), c.status) << c.source;
        EXPECT_EQ(manager.GetChannels(), c.channels) << c.source;
        // A failed load leaves no recipe and no separator.
        EXPECT_EQ(manager.GetRecipe() == nullptr, c.status != 0) << c.source;
        EXPECT_EQ(manager.GetSeparator() == nullptr, c.status != 0) << c.source;
    }
    ASSERT_EQ(manager.Load(folder.File("recipe.CFG").c_str(), nullptr, nullptr, nullptr), 0);
    // The integer result is 13107. It shows that _LIMIT was resolved to 260 when the file was
    // loaded.
    EXPECT_EQ(manager.GetRecipe()->GetInkLimitWeight(), 20 * 65535 / 100);
}

// A recipe file whose entry cannot be read fails the load, the reason logged
// once, naming the entry's section, key and line in the file.
TEST(ChromuxManager, FailedLoadLogsTheEntryOnce)
{
    TempFolder folder;
    // COLOR_SUBST02 has just two fields, too few for its reader. It stands on the third line, and
    // the message must count lines from 1.
    WriteFile(folder.File("broken.cfg"), "CHANNELS=5;\r\nBLACKMASK=3;\r\nCOLOR_SUBST02=20,10;\r\n");
    std::vector<std::string> heard;
    // The callback refers to heard, which is declared first and therefore outlives the listener.
    // The listener must exist before the load, or the message would be missed.
    const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
    CChromuxManager manager;
    EXPECT_EQ(manager.Load(folder.File("broken.cfg").c_str(), nullptr, nullptr, nullptr), -1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("section COLOR_SUBST, key COLOR_SUBST02, line 3"), std::string::npos) << heard[0];
}

TEST(ChromuxManager, SeparationEntries)
{
    CChromuxManager manager;
    // Two RGB pixels; at four channels each they fill the eight output bytes. The second pixel,
    // 200, 100, 50, is the one compared with the other entries below.
    const uint8_t in[6] = {10, 20, 30, 200, 100, 50};
    // The 0xEE fill is a marker: any byte written by a call that should write nothing would show
    // up in the comparison.
    std::vector<uint8_t> out(8, 0xEE);
    // Without a recipe: 0 and nothing written.
    EXPECT_EQ(manager.SeparateRGB8(in, out.data(), 2), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE));
    const uint16_t in16[3] = {1000, 2000, 3000};
    std::vector<uint16_t> out16(4, 0xEEEE);
    EXPECT_EQ(manager.SeparateRGB16(in16, out16.data(), 1), 0);
    EXPECT_EQ(out16, std::vector<uint16_t>(4, 0xEEEE));
    ASSERT_EQ(manager.Load("HUE_PARAM_CMYK", nullptr, nullptr, nullptr), 0);
    // Bad arguments.
    EXPECT_EQ(manager.SeparateRGB8(in, out.data(), 0), -1);
    EXPECT_EQ(manager.SeparateRGB8(nullptr, out.data(), 1), -1);
    EXPECT_EQ(manager.SeparateRGB8(in, nullptr, 1), -1);
    EXPECT_EQ(manager.SeparateRGB16(in16, out16.data(), 0), -1);
    EXPECT_EQ(manager.SeparateColor(1, 2, 3, nullptr), -1);
    // The rejected 8-bit calls must leave the buffer untouched, so arguments have to be checked
    // before any output is written.
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE));
    // The three entries agree: 8-bit colours are the 16-bit ones narrowed.
    ASSERT_EQ(manager.SeparateRGB8(in, out.data(), 2), 0);
    uint8_t one[4];
    ASSERT_EQ(manager.SeparateColor(200, 100, 50, one), 0);
    // Index 4 is the first channel of the second pixel, since each pixel takes four bytes.
    EXPECT_EQ(0, std::memcmp(one, &out[4], 4));
    // Multiplying by 257 widens 8 bits to the full 16-bit range: 255 becomes 65535 and 200 becomes
    // 51400. Narrowing the 16-bit results must then give exactly the 8-bit ones.
    const uint16_t wide[3] = {200 * 257, 100 * 257, 50 * 257};
    ASSERT_EQ(manager.SeparateRGB16(wide, out16.data(), 1), 0);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(CChromuxIF::Narrow(out16[size_t(j)]), one[j]);
}

TEST(ChromuxManager, CacheFileNameAndFolder)
{
    CChromuxManager manager;
    // Rebuilds the expected name independently: the CRC-32 of the text, printed as a signed
    // decimal, plus the extension. A checksum of 2147483648 or more therefore gives a name with a
    // minus sign. Changing the sign or the joined text would make existing cache files unfindable.
    const auto crc = [](const std::string& text) {
        const auto value = static_cast<int32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
        return std::to_string(value) + ".dat";
    };
    char name[64];
    ASSERT_TRUE(manager.GetCacheFileName("HUE_PARAM_CMYK", "MAXINK=300;", name, sizeof name));
    // Source and extra parameters are joined by a plus sign before the checksum. With null extra
    // parameters the plus sign is dropped too, as the next case shows.
    EXPECT_EQ(std::string(name), crc("HUE_PARAM_CMYK+MAXINK=300;"));
    ASSERT_TRUE(manager.GetCacheFileName("HUE_PARAM_CMYK", nullptr, name, sizeof name));
    const std::string plain = crc("HUE_PARAM_CMYK");
    EXPECT_EQ(std::string(name), plain);
    // Copied only when shorter than the capacity.
    EXPECT_FALSE(manager.GetCacheFileName("HUE_PARAM_CMYK", nullptr, name, plain.size()));
    // The extra byte is for the terminating NUL; a capacity equal to the name's length is refused.
    EXPECT_TRUE(manager.GetCacheFileName("HUE_PARAM_CMYK", nullptr, name, plain.size() + 1));
    EXPECT_FALSE(manager.GetCacheFileName(nullptr, nullptr, name, sizeof name));

    // The folder: at most 259 characters.
    char folder[300];
    ASSERT_TRUE(manager.GetCacheFolder(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), CChromuxManager::DefaultCacheFolder());
    EXPECT_EQ(manager.SetCacheFolder(std::string(259, 'a').c_str()), 0);
    EXPECT_EQ(manager.SetCacheFolder(std::string(260, 'b').c_str()), -1);
    EXPECT_EQ(manager.SetCacheFolder(nullptr), -1);
    // The stored folder has 259 characters and needs 260 bytes with its NUL. That it is still the
    // row of a's shows that the two refused calls before did not change it.
    EXPECT_FALSE(manager.GetCacheFolder(folder, 259));
    ASSERT_TRUE(manager.GetCacheFolder(folder, 260));
    EXPECT_EQ(std::string(folder), std::string(259, 'a'));
}

TEST(ChromuxManager, DefaultCacheFolderIsPerUser)
{
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // saved serves just to tell an unset variable from a set one.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
    EXPECT_EQ(CChromuxManager::DefaultCacheFolder(), "/somewhere/cache/tvrk/recipes/");
    // A relative setting is not a base folder: the home folder's .cache is.
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty() && home[0] == '/') {
        // A slash is added only if the home folder lacks one: /home/a gives
        // /home/a/.cache/tvrk/recipes/, and a home of / gives /.cache/tvrk/recipes/ without a
        // double slash.
        EXPECT_EQ(CChromuxManager::DefaultCacheFolder(),
                  home + (home.back() == '/' ? "" : "/") + ".cache/tvrk/recipes/");
    }
    // The environment is shared by the whole process, so the variable is put back for later tests.
    // One that was unset is removed again rather than left empty.
    if (saved)
        ::setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

TEST(ChromuxManager, BuiltinSets)
{
    CChromuxManager manager;
    std::vector<std::string> names;
    // The enumeration takes a plain function pointer, so its lambda cannot capture names. A static
    // pointer can be used without a capture, and it is set anew on every run.
    static std::vector<std::string>* sink = nullptr;
    sink = &names;
    EXPECT_FALSE(manager.EnumBuiltinSets(nullptr));
    ASSERT_TRUE(manager.EnumBuiltinSets([](const char* name, void* reserved) {
        EXPECT_EQ(reserved, nullptr);
        sink->push_back(name);
    }));
    ASSERT_EQ(names.size(), 57u);
    EXPECT_EQ(names.front(), "HUE_PARAM_CMYK");
    EXPECT_EQ(names[1], "HUE_PARAM_CMYKB");
    EXPECT_EQ(names[28], "HUE_PARAM_CMYKOV");
    EXPECT_EQ(names.back(), "HUE_PARAM_CMYKVG");
    // A set drops duplicates, so an equal size proves that all 57 names differ.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 57u);

    int32_t length = 0;
    // With a null buffer the call just reports the text's length, which excludes a terminating
    // NUL.
    ASSERT_TRUE(manager.GetBuiltinSet("HUE_PARAM_CMYK", length, nullptr));
    const std::string cmyk =
        "#_MAXIMUMINK=300;CHANNELS=4;COLORWITHBLACK=Y;MAXINK=_MAXIMUMINK;HUEMASK00=60,120,240,300;"
        "CHANNEL_CONTACT00=1,2;HUEMASK01=180,240,0,60;CHANNEL_CONTACT01=0,2;HUEMASK02=300,0,120,180;"
        "CHANNEL_CONTACT02=0,1;BLACKMASK=3;*HUEMASK_LIGHT00=6,50,66;";
    EXPECT_EQ(length, static_cast<int32_t>(cmyk.size()));
    // One byte more than the text needs, so that a terminator or an overrun would overwrite the
    // last marker.
    std::string text(cmyk.size() + 1, '#');
    // Too small: nothing copied, still found.
    length = static_cast<int32_t>(cmyk.size()) - 1;
    EXPECT_TRUE(manager.GetBuiltinSet("HUE_PARAM_CMYK", length, text.data()));
    EXPECT_EQ(text, std::string(cmyk.size() + 1, '#'));
    // The length is the buffer's capacity on the way in, so it is set again before each copy. An
    // exact fit is enough because no NUL is appended.
    length = static_cast<int32_t>(cmyk.size());
    EXPECT_TRUE(manager.GetBuiltinSet("HUE_PARAM_CMYK", length, text.data()));
    EXPECT_EQ(text, cmyk + "#");
    EXPECT_FALSE(manager.GetBuiltinSet("HUE_PARAM_cmyk", length, nullptr));
    EXPECT_FALSE(manager.GetBuiltinSet(nullptr, length, nullptr));
}

TEST(ChromuxManager, EveryBuiltinSetParses)
{
    // Channels 0, 1, 2 and 4 to n - 1 have a hue mask and a contact entry; black
    // is channel 3 with an inactive mask; the light mask is disabled.
    std::set<std::string> texts;
    for (int32_t i = 0; i < ChromuxBuiltinSets::kCount; ++i) {
        const std::string name = ChromuxBuiltinSets::Name(i);
        // Each letter after CMYK stands for one more channel: HUE_PARAM_CMYKOV has two, giving n =
        // 6.
        const int32_t n = 4 + static_cast<int32_t>(name.size() - std::strlen("HUE_PARAM_CMYK"));
        texts.insert(ChromuxBuiltinSets::Text(i));
        CChromuxManager manager;
        ASSERT_EQ(manager.Load(name.c_str(), nullptr, nullptr, nullptr), 0) << name;
        const CChromux& recipe = *manager.GetRecipe();
        EXPECT_EQ(recipe.GetChannels(), n) << name;
        EXPECT_EQ(recipe.GetBlackChannel(), 3) << name;
        EXPECT_EQ(recipe.GetInkLimitWeight(), 0) << name;
        EXPECT_EQ(recipe.GetBlackMode(), CChromux::kBlackWeighted) << name;
        auto* masks = recipe.GetMasks();
        EXPECT_EQ(masks->GetCount(), n) << name;
        for (int32_t c = 0; c < n; ++c) {
            // The cast is unchecked and relies on the mask section holding mask items. The null
            // check must come before the item is used.
            auto* item = static_cast<CChromuxMaskItem*>(masks->Find(c));
            ASSERT_NE(item, nullptr) << name << " " << c;
            // Black has an entry of its own, which is why the mask count is n, but the entry is
            // inactive. It has no contact entry, hence n - 1 below.
            EXPECT_EQ(item->IsActiveMask(), c != 3) << name << " " << c;
        }
        EXPECT_EQ(recipe.GetChannelsContact()->GetCount(), n - 1) << name;
        EXPECT_TRUE(recipe.IsSectionEmpty(CChromux::kMasksLight)) << name;
        EXPECT_TRUE(recipe.IsSectionEmpty(CChromux::kColorSubst)) << name;
    }
    // The 57 names share 22 distinct texts. Adding a set or changing one text of a shared group
    // alters this number.
    EXPECT_EQ(texts.size(), 22u);
    // Spot checks of the table: sets listed together share a text.
    EXPECT_EQ(ChromuxBuiltinSets::Text(ChromuxBuiltinSets::Find("HUE_PARAM_CMYKD")),
              ChromuxBuiltinSets::Text(ChromuxBuiltinSets::Find("HUE_PARAM_CMYKR")));
    EXPECT_NE(ChromuxBuiltinSets::Text(ChromuxBuiltinSets::Find("HUE_PARAM_CMYKRGB")),
              ChromuxBuiltinSets::Text(ChromuxBuiltinSets::Find("HUE_PARAM_CMYKRGV")));
    // Four letters after CMYK make eight channels, so the last hue mask is number 07. The asterisk
    // after it disables the light mask.
    EXPECT_NE(ChromuxBuiltinSets::Text(ChromuxBuiltinSets::Find("HUE_PARAM_CMYKRODG"))
                  .find("HUEMASK07=60,90,150,180;CHANNEL_CONTACT07=0,2;*HUEMASK_LIGHT00=6,50,66;"),
              std::string::npos);
}

TEST(ChromuxManager, SeveralThreadsAtOnce)
{
    // A recipe with every section, formulas among them, separated by eight
    // threads through one manager; each must get what one thread alone gets.
    const std::string extra = "#_S=40;\r\nGRAY_SUBST=30,50,40,40,Y,_S+10;COLOR_SUBST04=20,10,60,80,Y,2*_S;"
                              "COLOR_ADD05=60,10,0,0,0,0,30,Y;BLACK_ADD=80,20,20,20,0,Y;"
                              "SECOND_COLOR01=5,20,60,Y;HUEMASK_LIGHT02=6,30,50,Y;";
    TempFolder folder;
    WriteFile(folder.File("all.cfg"),
              std::string(ChromuxBuiltinSets::Text(ChromuxBuiltinSets::Find("HUE_PARAM_CMYKOB"))) + "\r\n" +
                  extra);
    CChromuxManager manager;
    // The built-in text sets six channels; the extra parameter raises that to seven, so the count
    // also shows that both sources were merged.
    ASSERT_EQ(manager.Load(folder.File("all.cfg").c_str(), "CHANNELS=7;", nullptr, nullptr), 0);
    const int32_t n = manager.GetChannels();
    ASSERT_EQ(n, 7);
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(84);
    const size_t pixels = 20000;
    std::vector<uint8_t> in(pixels * 3);
    // Eight levels from 0 to 252 in steps of 36 allow at most 512 colours, so the 20000 pixels
    // repeat colours often, greys among them.
    for (auto& v : in)
        v = static_cast<uint8_t>(random() % 8 * 36);
    std::vector<uint16_t> in16(in.size());
    // The added 3 keeps the values off the exact widened 8-bit ones; the largest, 252 * 257 + 3 =
    // 64767, still fits in 16 bits.
    for (size_t i = 0; i < in.size(); ++i)
        in16[i] = static_cast<uint16_t>(in[i] * 257 + 3);
    std::vector<uint8_t> expected(pixels * size_t(n));
    ASSERT_EQ(manager.SeparateRGB8(in.data(), expected.data(), pixels), 0);
    std::vector<uint16_t> expected16(pixels * size_t(n));
    ASSERT_EQ(manager.SeparateRGB16(in16.data(), expected16.data(), pixels), 0);

    // The threads use a manager that has separated nothing yet, so whatever the first one may have
    // kept from the single-threaded run cannot help them.
    CChromuxManager fresh;
    ASSERT_EQ(fresh.Load(folder.File("all.cfg").c_str(), "CHANNELS=7;", nullptr, nullptr), 0);
    // Every thread writes to its own vector, sized before any thread starts and never resized, so
    // the outputs need no lock. The separator is all they share for writing.
    std::vector<std::vector<uint8_t>> got(8, std::vector<uint8_t>(expected.size()));
    std::vector<std::vector<uint16_t>> got16(8, std::vector<uint16_t>(expected16.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 8; ++t) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and stays valid because the threads are joined below.
        threads.emplace_back([&, t] {
            // Bands of different sizes, so threads overlap in different places.
            const size_t step = 500 + t * 97;
            for (size_t at = 0; at < pixels; at += step) {
                // The last band is cut to what remains: thread 1 steps by 597, so after 33 full
                // bands it handles the final 299 pixels.
                const uint32_t count = static_cast<uint32_t>(std::min(step, pixels - at));
                // Even threads use the 8-bit entry and odd ones the 16-bit entry, so both kinds of
                // call run at the same time on one separator.
                if (t % 2 == 0)
                    fresh.SeparateRGB8(&in[at * 3], &got[t][at * size_t(n)], count);
                else
                    fresh.SeparateRGB16(&in16[at * 3], &got16[t][at * size_t(n)], count);
            }
        });
    }
    // All threads must finish before the comparison, since reading their outputs earlier would be
    // a data race.
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 0; t < 8; ++t) {
        if (t % 2 == 0)
            EXPECT_EQ(got[t], expected) << t;
        else
            EXPECT_EQ(got16[t], expected16) << t;
    }
}

} // namespace
