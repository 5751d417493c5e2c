// The per-pixel separator: the pipeline's order and scale rules, the memo, the
// cache lookup, the 8-bit chunks and the tile entry.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxIF.h"
#include "framework/recipe/CChromuxManager.h"
#include "framework/recipe/tests/RecipeTestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CChromux> Recipe(const std::string& text)
{
    auto recipe = std::make_unique<CChromux>();
    EXPECT_EQ(ParseText(*recipe, text), 0) << text;
    return recipe;
}

std::vector<uint16_t> Separate16(CChromuxIF& separator, uint16_t r, uint16_t g, uint16_t b)
{
    const uint16_t in[3] = {r, g, b};
    std::vector<uint16_t> out(static_cast<size_t>(separator.GetComputedChannels()));
    uint32_t processed = 0;
    EXPECT_EQ(separator.SeparatePixels(in, out.data(), 1, 1, processed, nullptr, nullptr), 0);
    EXPECT_EQ(processed, 1u);
    return out;
}

// Pixels through one recipe, each against the channels it must give.
struct PixelCase
{
    uint16_t rgb[3];
    std::vector<uint16_t> expected;
};

void ExpectSeparations(const std::string& text, const std::vector<PixelCase>& cases)
{
    CChromuxIF separator;
    auto recipe = Recipe(text);
    separator.SetRecipe(recipe.get());
    for (const PixelCase& c : cases)
        EXPECT_EQ(Separate16(separator, c.rgb[0], c.rgb[1], c.rgb[2]), c.expected)
            << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
}

// A cache whose every entry holds `fill` in each channel and whose entry (0, 0, 0)
// holds 10, 11, 12, ...
CChromuxCacheContainer* MarkedCache(int32_t channels, uint8_t fill)
{
    auto cache = std::make_unique<CChromuxCache>();
    EXPECT_EQ(cache->Allocate(uint64_t(channels) * CChromuxCacheContainer::kEntries), 0);
    std::memset(cache->GetData(), fill, cache->GetSize());
    for (int32_t j = 0; j < channels; ++j)
        cache->GetData()[j] = static_cast<uint8_t>(10 + j);
    auto container = std::make_unique<CChromuxCacheContainer>();
    container->SetChannels(channels);
    container->SetCache(std::move(cache));
    return container.release();
}

TEST(ChromuxScale, WidenAndNarrow)
{
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(CChromuxIF::Narrow(CChromuxIF::Widen(static_cast<uint8_t>(x))), x);
    // v / 257 rounded to nearest: the ties between 0 and 1, and the ends.
    EXPECT_EQ(CChromuxIF::Narrow(128), 0);
    EXPECT_EQ(CChromuxIF::Narrow(129), 1);
    EXPECT_EQ(CChromuxIF::Narrow(65535), 255);
    EXPECT_EQ(CChromuxIF::Narrow(65406), 254);
    EXPECT_EQ(CChromuxIF::Narrow(65407), 255);
    EXPECT_EQ(CChromuxIF::Widen(255), 65535);
}

TEST(ChromuxPipeline, WhiteBlackAndPrimaries)
{
    CChromuxManager manager;
    ASSERT_EQ(manager.Load("HUE_PARAM_CMYK", "MAXINK=300;", nullptr, nullptr), 0);
    EXPECT_EQ(manager.GetRecipe()->GetBlackChannel(), 3);
    uint8_t out[4];
    ASSERT_EQ(manager.SeparateColor(255, 255, 255, out), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    ASSERT_EQ(manager.SeparateColor(0, 0, 0, out), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{255, 255, 255, 0}));

    // Narrow masks around one hue tell which hue a pixel has; lightness 0.5
    // gives full ink where the mask is full.
    ExpectSeparations(
        "CHANNELS=4;BLACKMASK=3;HUEMASK00=350,359,1,10;HUEMASK01=110,119,121,130;"
        "HUEMASK02=230,239,241,250;",
        {
            {{65535, 0, 0}, {0, 65535, 65535, 65535}}, // red: hue 0
            {{0, 65535, 0}, {65535, 0, 65535, 65535}}, // green: hue 120
            {{0, 0, 65535}, {65535, 65535, 0, 65535}}, // blue: hue 240
            {{0, 0, 32768}, {65535, 65535, 0, 32768}}, // dark blue: black from the largest component
            {{65535, 65535, 65535}, {65535, 65535, 65535, 65535}}, // grey: no hue, lightness 1
        });
}

TEST(ChromuxPipeline, HueBetweenThePrimariesFromEachLargestComponent)
{
    // Each pixel's largest component is another one, and its middle component sits on
    // the side that moves the hue away from the primary: a hue taken with the wrong
    // sign lands 60 degrees off and misses its narrow mask.
    ExpectSeparations("CHANNELS=4;BLACKMASK=3;HUEMASK00=20,29,31,40;HUEMASK01=140,149,151,160;"
                      "HUEMASK02=260,269,271,280;",
                      {
                          {{65535, 32768, 0}, {0, 65535, 65535, 65535}}, // red largest, green next: hue 30
                          {{0, 65535, 32768}, {65535, 0, 65535, 65535}}, // green largest, blue next: hue 150
                          {{32768, 0, 65535}, {65535, 65535, 0, 65535}}, // blue largest, red next: hue 270
                      });
}

TEST(ChromuxPipeline, ColourWithBlackWeighsTheContactByTheMissingBlack)
{
    // Pixels at hue 40, where two masks give full ink, with channel 0 held back by its
    // contact with channel 1. Without COLORWITHBLACK the hold-back is whole; with it, it
    // is weighed by the black the pixel lacks: most of it on a dark pixel (largest
    // component 16384), little of it on a light one (49152).
    const std::string masks = "CHANNELS=4;BLACKMASK=3;MAXINK=200;HUEMASK00=0,10,50,60;HUEMASK01=20,30,70,80;";
    const auto separate = [&](const std::string& more, uint16_t r, uint16_t g) {
        CChromuxIF separator;
        auto recipe = Recipe(masks + more);
        separator.SetRecipe(recipe.get());
        return Separate16(separator, r, g, 0);
    };
    struct Case
    {
        uint16_t r, g;
        double low, high; // bounds of the weighed share of the whole hold-back
    };
    for (const Case& c : {Case{16384, 10923, 0.6, 0.95}, Case{49152, 32768, 0.05, 0.4}}) {
        const std::vector<uint16_t> none = separate("", c.r, c.g);
        const std::vector<uint16_t> whole = separate("COLORWITHBLACK=N;CHANNEL_CONTACT00=1,2;", c.r, c.g);
        const std::vector<uint16_t> weighed = separate("COLORWITHBLACK=Y;CHANNEL_CONTACT00=1,2;", c.r, c.g);
        ASSERT_EQ(none[0], 0) << c.r << ": full ink in channel 0 before the contact";
        ASSERT_EQ(none[1], 0) << c.r << ": full ink in channel 1, its contact";
        ASSERT_GT(whole[0], 30000) << c.r << ": the whole hold-back";
        const double share = double(weighed[0]) / whole[0];
        EXPECT_GT(share, c.low) << c.r;
        EXPECT_LT(share, c.high) << c.r;
        EXPECT_EQ(weighed[1], whole[1]) << c.r;
    }
}

TEST(ChromuxPipeline, MemoComparesTheColourAsReceived)
{
    // With a reduction two received reds can reduce to the same value; the memo
    // still tells them apart, so the second one goes to the cache.
    auto recipe = Recipe("CHANNELS=4;BLACKMASK=3;ROUND=30000,0,0;HUEMASK00=60,120,240,300;");
    CChromuxIF separator;
    separator.SetRecipe(recipe.get());
    // Two neighbouring reds whose distances from white shrink to the same value.
    const auto reduced = [](int x) {
        return static_cast<int>((35535.0 / 65535.0) * (x - 65535.0) + 65535.0);
    };
    uint16_t r1 = 40000;
    while (reduced(r1) != reduced(r1 + 1))
        ++r1;
    const uint16_t r2 = static_cast<uint16_t>(r1 + 1);
    const std::vector<uint16_t> first = Separate16(separator, r1, 30000, 20000);
    {
        CChromuxIF probe;
        probe.SetRecipe(recipe.get());
        ASSERT_EQ(Separate16(probe, r2, 30000, 20000), first) << "the two reds must reduce alike";
    }
    separator.SetCache(MarkedCache(4, 7));
    // The same colour again: the memo answers, the cache is not read.
    EXPECT_EQ(Separate16(separator, r1, 30000, 20000), first);
    // Another received colour: the cache answers.
    EXPECT_EQ(Separate16(separator, r2, 30000, 20000), (std::vector<uint16_t>(4, 7 * 257)));
}

TEST(ChromuxPipeline, CacheEntryOfSixteenBitColours)
{
    auto recipe = Recipe("CHANNELS=4;BLACKMASK=3;");
    CChromuxIF separator;
    separator.SetRecipe(recipe.get());
    separator.SetCache(MarkedCache(4, 200));
    const std::vector<uint16_t> zero = {10 * 257, 11 * 257, 12 * 257, 13 * 257};
    EXPECT_EQ(Separate16(separator, 1, 2, 3), zero);
    EXPECT_EQ(Separate16(separator, 128, 128, 128), zero);
    EXPECT_EQ(Separate16(separator, 129, 128, 128), (std::vector<uint16_t>(4, 200 * 257)));
    // The entry of (r, g, b) lies at r + 256 (b mod 16) + 4096 g + 1048576 (b div 16).
    const CChromuxCacheContainer& cache = *separator.GetCache();
    const uint8_t* base = cache.GetEntry(0, 0, 0);
    EXPECT_EQ(cache.GetEntry(1, 0, 0) - base, 4);
    EXPECT_EQ(cache.GetEntry(0, 0, 1) - base, 256 * 4);
    EXPECT_EQ(cache.GetEntry(0, 1, 0) - base, 4096 * 4);
    EXPECT_EQ(cache.GetEntry(0, 0, 16) - base, 1048576 * 4);
    EXPECT_EQ(cache.GetEntry(255, 255, 255) - base, int64_t(16777215) * 4);
    // A cache written for another channel count is not read.
    CChromuxIF other;
    other.SetRecipe(recipe.get());
    other.SetCache(MarkedCache(3, 200));
    EXPECT_NE(Separate16(other, 1, 2, 3), zero);
}

TEST(ChromuxPipeline, ChannelCountsAndMissingSections)
{
    auto wide = Recipe("CHANNELS=20;BLACKMASK=3;");
    CChromuxIF separator;
    separator.SetRecipe(wide.get());
    EXPECT_EQ(separator.GetComputedChannels(), 16);
    EXPECT_EQ(Separate16(separator, 0, 0, 0).size(), 16u);

    // Without a recipe or without the hue-mask or contact section: -1.
    CChromuxIF empty;
    uint16_t in[3] = {1, 2, 3}, out[16] = {};
    uint32_t processed = 0;
    EXPECT_EQ(empty.SeparatePixels(in, out, 1, 1, processed, nullptr, nullptr), -1);
    auto broken = Recipe("CHANNELS=4;");
    broken->DeleteSections();
    empty.SetRecipe(broken.get());
    EXPECT_EQ(empty.SeparatePixels(in, out, 1, 1, processed, nullptr, nullptr), -1);
    EXPECT_EQ(processed, 0u);
}

TEST(ChromuxPipeline, ProgressOfTheEightBitEntry)
{
    auto recipe = Recipe("CHANNELS=4;BLACKMASK=3;HUEMASK00=60,120,240,300;");
    CChromuxIF separator;
    separator.SetRecipe(recipe.get());
    std::vector<double> percents;
    const auto record = [](double percent, void* data) {
        static_cast<std::vector<double>*>(data)->push_back(percent);
    };
    std::vector<uint8_t> in(30), out(40);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i * 8);
    uint32_t processed = 0;
    ASSERT_EQ(separator.SeparateRGB8(in.data(), out.data(), 10, processed, record, &percents), 0);
    EXPECT_EQ(percents, (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(processed, 10u);
}

TEST(ChromuxPipeline, EightBitChunks)
{
    // The largest chunk whose 16-bit results fit the output half, at most the
    // 1,398,101 pixels that fill the input half.
    EXPECT_EQ(CChromuxIF::ChunkPixels(4), 1048575u);
    EXPECT_EQ(CChromuxIF::ChunkPixels(16), 262143u);
    EXPECT_EQ(CChromuxIF::ChunkPixels(3), 1398101u);
    EXPECT_EQ(CChromuxIF::ChunkPixels(0), 1398101u);

    CChromuxManager manager;
    ASSERT_EQ(manager.Load("HUE_PARAM_CMYK", nullptr, nullptr, nullptr), 0);
    // One colour throughout (answered by the memo), distinct ones around the
    // chunk boundary.
    const uint32_t count = 1048577;
    std::vector<uint8_t> in(size_t(count) * 3, 90);
    const uint8_t marks[3][3] = {{200, 10, 40}, {10, 200, 40}, {40, 10, 200}};
    for (uint32_t k = 0; k < 3; ++k)
        std::memcpy(&in[size_t(1048574 + k) * 3], marks[k], 3);
    std::vector<uint8_t> out(size_t(count) * 4, 0xEE);
    CChromuxIF& separator = *manager.GetSeparator();
    std::vector<double> percents;
    const auto record = [](double percent, void* data) {
        static_cast<std::vector<double>*>(data)->push_back(percent);
    };
    uint32_t processed = 0;
    ASSERT_EQ(separator.SeparateRGB8(in.data(), out.data(), count, processed, record, &percents), 0);
    // Each chunk reports its first pixel: 0..99 in the first, 99 again in the second.
    ASSERT_EQ(percents.size(), 101u);
    EXPECT_EQ(percents[99], 99);
    EXPECT_EQ(percents[100], 99);
    for (uint32_t k = 0; k < 3; ++k) {
        uint8_t one[4];
        ASSERT_EQ(manager.SeparateColor(marks[k][0], marks[k][1], marks[k][2], one), 0);
        EXPECT_EQ(0, std::memcmp(one, &out[size_t(1048574 + k) * 4], 4)) << k;
    }
    uint8_t grey[4];
    ASSERT_EQ(manager.SeparateColor(90, 90, 90, grey), 0);
    EXPECT_EQ(0, std::memcmp(grey, &out[0], 4));
    EXPECT_EQ(0, std::memcmp(grey, &out[size_t(1048573) * 4], 4));
}

TEST(ChromuxPipeline, FilterTile)
{
    CChromuxManager manager;
    ASSERT_EQ(manager.Load("HUE_PARAM_CMYKB", nullptr, nullptr, nullptr), 0);
    const int n = 5;
    // A 3 x 3 interleaved source; the area is its lower right 2 x 2.
    std::vector<uint8_t> src(3 * 3 * 3);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i * 37 + 11);
    TImageRect s{};
    s.Data = src.data();
    s.ColumnStep = 3;
    s.RowStep = 9;
    s.PlaneStep = 1;
    // The destination's values lie `plane bytes` (2) apart, pixel after pixel.
    const int32_t rowBytes = 40;
    std::vector<uint8_t> dst(size_t(rowBytes) * 4, 0xEE);
    TImageRect d{};
    d.Data = dst.data();
    d.ColumnStep = 7;
    d.RowStep = rowBytes;
    d.PlaneStep = 2;
    const VRect srcArea{1, 1, 3, 3};
    const VRect dstArea{2, 1, 4, 3};
    CChromuxIF& separator = *manager.GetSeparator();
    ASSERT_EQ(separator.FilterTile(&s, &d, &srcArea, &dstArea), 0);
    std::vector<uint8_t> expected(dst.size(), 0xEE);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const uint8_t* p = &src[size_t(1 + y) * 9 + size_t(1 + x) * 3];
            uint8_t one[n];
            ASSERT_EQ(manager.SeparateColor(p[0], p[1], p[2], one), 0);
            for (int j = 0; j < n; ++j)
                expected[size_t(2 + y) * rowBytes + 1 * 7 + size_t(x * n + j) * 2] = one[j];
        }
    }
    EXPECT_EQ(dst, expected);
    // Missing records or areas.
    EXPECT_EQ(separator.FilterTile(nullptr, &d, &srcArea, &dstArea), -1);
    EXPECT_EQ(separator.FilterTile(&s, &d, &srcArea, nullptr), -1);
    CChromuxIF alone;
    EXPECT_EQ(alone.FilterTile(&s, &d, &srcArea, &dstArea), -1);
}

} // namespace
