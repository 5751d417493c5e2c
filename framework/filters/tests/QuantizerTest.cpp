#include "framework/filters/CQuantizer.h"

#include "framework/filters/StripRunners.h"
#include "framework/filters/tests/TestImages.h"
#include "platform/base/bench/InputKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Colour = std::array<uint8_t, 3>;

// One row of the given colours, optionally with a mask.
TestImage Row(const std::vector<Colour>& colours, const std::vector<uint8_t>& mask = {})
{
    TestImage image(static_cast<int32_t>(colours.size()), 1, 3);
    for (size_t i = 0; i < colours.size(); ++i)
        for (int k = 0; k < 3; ++k)
            image.pixels[i * 3 + size_t(k)] = colours[i][size_t(k)];
    if (!mask.empty())
        image.AddMask(mask, static_cast<int32_t>(colours.size()));
    return image;
}

bool Feed(CQuantizer& q, TestImage& image)
{
    const VRect area{0, 0, 1, image.rect.Bounds.right};
    return q.FeedImage(image.rect, area);
}

struct Palette
{
    std::vector<uint8_t> entries;
    std::vector<int64_t> counts;
};

Palette Leaves(const CQuantizer& q)
{
    Palette p{std::vector<uint8_t>(size_t(q.GetColorCount()) * 4), std::vector<int64_t>(q.GetColorCount())};
    uint32_t index = 0;
    q.GetPalette(p.entries.data(), index, p.counts.data());
    EXPECT_EQ(index, q.GetColorCount());
    return p;
}

TEST(CQuantizer, EmptyTreeWritesNothing)
{
    for (bool masked : {false, true}) {
        CQuantizer q(256, 8);
        if (masked) {
            TestImage image = Row({{1, 2, 3}, {4, 5, 6}}, {0, 0});
            EXPECT_TRUE(Feed(q, image));
        }
        EXPECT_EQ(q.GetColorCount(), 0u);
        std::vector<uint8_t> palette(8, 0xAA);
        q.BuildPalette(palette.data());
        EXPECT_EQ(palette, std::vector<uint8_t>(8, 0xAA));
        uint32_t index = 3;
        q.GetPalette(palette.data(), index, nullptr);
        EXPECT_EQ(index, 3u);
    }
}

TEST(CQuantizer, OneColourIsOneLeafInBlueGreenRedOrder)
{
    CQuantizer q(256, 8);
    TestImage image(5, 4, 3);
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = 10;
        image.pixels[i + 1] = 20;
        image.pixels[i + 2] = 30;
    }
    EXPECT_TRUE(q.FeedImage(image.rect, VRect{0, 0, 4, 5}));
    const Palette p = Leaves(q);
    EXPECT_EQ(p.entries, (std::vector<uint8_t>{30, 20, 10, 0}));
    EXPECT_EQ(p.counts, (std::vector<int64_t>{1}));
    std::vector<uint8_t> palette(256 * 4, 0xAA);
    q.BuildPalette(palette.data());
    EXPECT_EQ(std::vector<uint8_t>(palette.begin(), palette.begin() + 5),
              (std::vector<uint8_t>{30, 20, 10, 0, 0xAA}));
}

TEST(CQuantizer, RunsOfEqualColoursAddOneSampleAcrossRowsAndMaskedPixels)
{
    const Colour a{200, 100, 0}, b{0, 100, 200};
    const struct
    {
        const char* name;
        std::vector<Colour> colours;
        std::vector<uint8_t> mask;
        std::vector<int64_t> counts; // in walk order: b's path (index 1) before a's (index 4)
    } cases[] = {
        {"10 a, 1 b, 10 a", {a, a, a, a, a, a, a, a, a, a, b, a, a, a, a, a, a, a, a, a, a}, {}, {1, 2}},
        {"a, masked b, a", {a, b, a}, {255, 0, 1}, {1}},
        {"a, b masked at 0 only", {a, b, a}, {0, 255, 255}, {1, 1}},
    };
    for (const auto& c : cases) {
        CQuantizer q(256, 8);
        TestImage image = Row(c.colours, c.mask);
        EXPECT_TRUE(Feed(q, image)) << c.name;
        EXPECT_EQ(Leaves(q).counts, c.counts) << c.name;
    }
    // The comparison runs across row ends: a 3 x 2 image of one colour is one sample.
    CQuantizer q(256, 8);
    TestImage flat(3, 2, 3);
    EXPECT_TRUE(q.FeedImage(flat.rect, VRect{0, 0, 2, 3}));
    EXPECT_EQ(Leaves(q).counts, (std::vector<int64_t>{1}));
    // Each call starts afresh: the first pixel of a call always counts.
    EXPECT_TRUE(q.FeedImage(flat.rect, VRect{0, 0, 2, 3}));
    EXPECT_EQ(Leaves(q).counts, (std::vector<int64_t>{2}));
}

TEST(CQuantizer, TheLeafPast256FoldsTheMostRecentBranchesOfTheDeepestLevel)
{
    // Pairs (2j, 2j + 1) share a branch of level 7: the 257th colour joins the
    // first pair, and the last pair made is folded, leaving 256.
    {
        std::vector<Colour> colours;
        for (int i = 0; i < 256; ++i)
            colours.push_back({uint8_t(i), 0, 0});
        colours.push_back({0, 1, 0});
        CQuantizer q(256, 8);
        TestImage image = Row(colours);
        EXPECT_TRUE(Feed(q, image));
        EXPECT_EQ(q.GetColorCount(), 256u);
        const Palette p = Leaves(q);
        EXPECT_EQ(std::accumulate(p.counts.begin(), p.counts.end(), int64_t(0)), 257);
        EXPECT_EQ(p.counts.back(), 2);
        EXPECT_EQ(p.entries[255 * 4 + 2], 254); // (254 + 255) / 2, truncated
    }
    // Every branch of level 7 holds one leaf: folding them changes nothing until
    // the oldest, which holds two, is reached.
    {
        std::vector<Colour> colours;
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                colours.push_back({uint8_t(2 * i), uint8_t(2 * j), 0});
        colours.push_back({1, 0, 0});
        CQuantizer q(256, 8);
        TestImage image = Row(colours);
        EXPECT_TRUE(Feed(q, image));
        EXPECT_EQ(q.GetColorCount(), 256u);
        const Palette p = Leaves(q);
        EXPECT_EQ(p.counts.front(), 2);
        EXPECT_EQ(std::vector<uint8_t>(p.entries.begin(), p.entries.begin() + 4),
                  (std::vector<uint8_t>{0, 0, 0, 0}));
    }
}

TEST(CQuantizer, AnImageGivesTheTreeOfItsRunsAddedOneByOne)
{
    // Colours that come back again and again, between folds and across them, at the
    // depths that make a leaf hold one colour or many: the palette and every leaf's
    // pixel count must be those of adding each run's colour with AddColor and folding
    // whenever the tree holds too many leaves.
    std::vector<Colour> colours;
    uint32_t state = 7;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::vector<Colour> design(40);
    for (Colour& c : design)
        c = {static_cast<uint8_t>(next() >> 24), static_cast<uint8_t>(next() >> 24),
             static_cast<uint8_t>(next() >> 24)};
    for (int i = 0; i < 6000; ++i) {
        const uint32_t n = next();
        if (n % 3 == 0) // a new colour now and then, so that the tree folds
            colours.push_back(
                {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8)});
        else
            colours.push_back(design[(n >> 8) % design.size()]);
    }
    for (const uint32_t depth : {8u, 3u})
        for (const uint32_t requested : {256u, 20u}) {
            TestImage image = Row(colours);
            CQuantizer fed(requested, depth), added(requested, depth);
            ASSERT_TRUE(Feed(fed, image));
            const uint32_t limit = std::max(requested, 16u);
            for (size_t i = 0; i < colours.size(); ++i) {
                if (i > 0 && colours[i] == colours[i - 1])
                    continue;
                ASSERT_TRUE(added.AddColor(colours[i][0], colours[i][1], colours[i][2], 0));
                while (added.GetColorCount() > limit)
                    added.ReduceTree();
            }
            const Palette a = Leaves(fed), b = Leaves(added);
            EXPECT_EQ(a.entries, b.entries) << "depth " << depth << ", " << requested << " colours";
            EXPECT_EQ(a.counts, b.counts) << "depth " << depth << ", " << requested << " colours";
        }
}

// Every colour of an area once, in the order of its first run, with its runs: on noise
// (nearly every pixel a colour of its own), on a few colours and on a single pixel.
TEST(CQuantizer, GatherRunsListsEachColourOfTheAreaOnceWithItsRuns)
{
    const int32_t w = 300, h = 200;
    uint32_t state = 11;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (const uint32_t colourBits : {24u, 3u}) {
        TestImage image(w, h, 3, 5);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t n = next() >> (32 - colourBits);
                for (int k = 0; k < 3; ++k)
                    image.pixels[size_t(y) * size_t(image.rect.RowStep) + size_t(x) * 3 + size_t(k)] =
                        static_cast<uint8_t>(colourBits == 24 ? n >> (8 * k) : n * 37 + uint32_t(k));
            }
        for (const VRect area : {VRect{10, 20, 190, 280}, VRect{5, 7, 6, 8}}) {
            SCOPED_TRACE(std::to_string(colourBits) + " bits, area from " + std::to_string(area.top));
            std::vector<uint32_t> colours;
            std::vector<int64_t> counts;
            std::unordered_map<uint32_t, size_t> place;
            bool first = true;
            uint32_t last = 0;
            for (int32_t y = area.top; y < area.bottom; ++y)
                for (int32_t x = area.left; x < area.right; ++x) {
                    const uint8_t* p =
                        image.pixels.data() + size_t(y) * size_t(image.rect.RowStep) + size_t(x) * 3;
                    const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                    if (!first && key == last)
                        continue;
                    first = false;
                    last = key;
                    const auto [at, fresh] = place.try_emplace(key, colours.size());
                    if (fresh) {
                        colours.push_back(key);
                        counts.push_back(0);
                    }
                    ++counts[at->second];
                }
            CQuantizer::Runs runs;
            CQuantizer::GatherRuns(image.rect, area, runs);
            ASSERT_TRUE(runs.readable);
            EXPECT_EQ(runs.colours, colours);
            EXPECT_EQ(runs.counts, counts);
        }
    }
}

// The palette of an image and of its tiles taken in turn is the one a single thread
// makes, for any number of workers: bands of rows cut through runs of one colour (whole
// rows of it that go on past a band's end, across masked rows and across a band with
// nothing unmasked), long lists of colours are shared out while the tree folds.
TEST(CQuantizer, ThePaletteIsTheOneOfOneThreadForAnyNumberOfWorkers)
{
    const int32_t w = 256, h = 640;
    // Over the colour limit: 9-row groups, blocks of 16 columns of colours of their own
    // in one, a stripe of a single colour across the whole width in the next.
    std::vector<Colour> table(700);
    uint32_t state = 5;
    for (Colour& c : table) {
        state = state * 1664525u + 1013904223u;
        c = {uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    }
    const auto design = [&](int32_t x, int32_t y) -> const Colour& {
        const int32_t group = y / 9;
        return table[size_t(group % 2 ? group * 31 : group * 16 + x / 16) % table.size()];
    };
    struct Input
    {
        std::string name;
        TestImage image;
    };
    // Made in place: an image's record points into it.
    std::deque<Input> inputs;
    for (const tvrk::bench::InputKind kind :
         {tvrk::bench::InputKind::Repeat, tvrk::bench::InputKind::Photo, tvrk::bench::InputKind::Noise}) {
        Input& input = inputs.emplace_back(Input{tvrk::bench::InputKindName(kind), TestImage(w, h, 3)});
        for (int k = 0; k < 3; ++k) {
            const std::vector<uint8_t> plane = tvrk::bench::MakePlane(kind, w, h, k);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    input.image.At(y, x, k) = plane[size_t(y) * size_t(w) + size_t(x)];
        }
    }
    for (const bool masked : {false, true}) {
        Input& input = inputs.emplace_back(Input{masked ? "design masked" : "design", TestImage(w, h, 3)});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    input.image.At(y, x, k) = design(x, y)[size_t(k)];
        if (masked) {
            // Rows 310 to 409 hidden: the band of rows 320 to 399 of eight holds nothing.
            std::vector<uint8_t> mask(size_t(w) * size_t(h), 1);
            std::fill(mask.begin() + 310 * w, mask.begin() + 410 * w, uint8_t{0});
            input.image.AddMask(mask, w);
        }
    }
    const VRect whole{0, 0, h, w};
    const auto palettes = [&](TestImage& image, uint32_t requested) {
        std::vector<Palette> made;
        CQuantizer fed(requested, 8), tiled(requested, 8);
        EXPECT_TRUE(fed.FeedImage(image.rect, whole));
        made.push_back(Leaves(fed));
        constexpr int32_t kTile = 256;
        for (int32_t top = 0; top < h; top += kTile)
            for (int32_t left = 0; left < w; left += kTile) {
                CQuantizer::Runs runs;
                CQuantizer::GatherRuns(image.rect, VRect{top, left, std::min(top + kTile, h), left + kTile},
                                       runs);
                EXPECT_TRUE(tiled.AddRuns(runs));
            }
        made.push_back(Leaves(tiled));
        return made;
    };
    for (Input& input : inputs)
        for (const uint32_t requested : {256u, 20u}) {
            SCOPED_TRACE(input.name + ", " + std::to_string(requested) + " colours");
            SetStripWorkerCountForTesting(1);
            const std::vector<Palette> one = palettes(input.image, requested);
            for (const int32_t workers : {2, 3, 8}) {
                SetStripWorkerCountForTesting(workers);
                const std::vector<Palette> many = palettes(input.image, requested);
                for (size_t way = 0; way < one.size(); ++way) {
                    EXPECT_EQ(many[way].entries, one[way].entries)
                        << workers << " workers, " << (way == 0 ? "whole" : "tiles");
                    EXPECT_EQ(many[way].counts, one[way].counts)
                        << workers << " workers, " << (way == 0 ? "whole" : "tiles");
                }
            }
        }
    SetStripWorkerCountForTesting(0);
}

// A colour that cannot be added ends a long list where it stands for any number of
// workers: the colours before it are in the palette with their runs, none after it.
TEST(CQuantizer, AFailedColourEndsAListAtItForAnyNumberOfWorkers)
{
    // Colours of the lower half of the first component make a tree that only half of
    // the colour space reaches; the second list holds one colour of the other half in
    // its middle.
    uint32_t state = 3;
    const auto colour = [&state](uint32_t top) {
        state = state * 1664525u + 1013904223u;
        return (top | (state >> 25)) << 16 | (state >> 8 & 0xFFFF);
    };
    CQuantizer::Runs first, second;
    first.readable = second.readable = true;
    for (int i = 0; i < 60000; ++i) {
        first.colours.push_back(colour(0));
        first.counts.push_back(1 + i % 3);
        second.colours.push_back(i == 30000 ? colour(0x80) : colour(0));
        second.counts.push_back(1 + i % 5);
    }
    std::vector<Palette> made;
    for (const int32_t workers : {1, 2, 3, 8}) {
        SetStripWorkerCountForTesting(workers);
        CQuantizer q(256, 8);
        ASSERT_TRUE(q.AddRuns(first));
        q.SetNodeLimitForTesting(0); // the colour that needs a node fails
        EXPECT_FALSE(q.AddRuns(second));
        made.push_back(Leaves(q));
        EXPECT_EQ(made.back().entries, made.front().entries) << workers << " workers";
        EXPECT_EQ(made.back().counts, made.front().counts) << workers << " workers";
    }
    SetStripWorkerCountForTesting(0);
    const auto total = [](const std::vector<int64_t>& counts, size_t n) {
        return std::accumulate(counts.begin(), counts.begin() + ptrdiff_t(n), int64_t{0});
    };
    EXPECT_EQ(total(made.front().counts, made.front().counts.size()),
              total(first.counts, first.counts.size()) + total(second.counts, 30000))
        << "the colours before the failed one, none after it";
}

TEST(CQuantizer, FewerThanSixteenColoursMergeConsecutiveLeavesByPixelCount)
{
    // 16 reds, the even ones fed twice: entry k merges leaves 2k (weight 2) and 2k + 1.
    std::vector<Colour> colours;
    for (int i = 0; i < 16; ++i)
        colours.push_back({uint8_t(i * 16), 0, 0});
    for (int i = 0; i < 16; i += 2)
        colours.push_back({uint8_t(i * 16), 0, 0});
    CQuantizer q(8, 8);
    TestImage image = Row(colours);
    EXPECT_TRUE(Feed(q, image));
    EXPECT_EQ(q.GetColorCount(), 16u);
    std::vector<uint8_t> palette(8 * 4 + 4, 0xAA);
    q.BuildPalette(palette.data());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 4 * k, palette.begin() + 4 * k + 4),
                  (std::vector<uint8_t>{0, 0, uint8_t(32 * k + 5), 0}))
            << "entry " << k;
    EXPECT_EQ(palette[32], 0xAA);
    EXPECT_EQ(q.GetColorCount(), 16u);
    // As many leaves as requested or fewer: copied as they are.
    CQuantizer few(8, 8);
    TestImage three = Row({{1, 2, 3}, {200, 2, 3}, {1, 200, 3}});
    EXPECT_TRUE(Feed(few, three));
    std::vector<uint8_t> copied(12);
    few.BuildPalette(copied.data());
    EXPECT_EQ(copied, Leaves(few).entries);
}

TEST(CQuantizer, NoRequestedColoursGivesAnEmptyPalette)
{
    CQuantizer q(0, 8);
    TestImage image = Row({{1, 2, 3}, {200, 2, 3}, {1, 200, 3}});
    EXPECT_TRUE(Feed(q, image));
    EXPECT_EQ(q.GetColorCount(), 3u);
    std::vector<uint8_t> palette(8, 0xAA);
    q.BuildPalette(palette.data());
    EXPECT_EQ(palette, std::vector<uint8_t>(8, 0xAA));
}

TEST(CQuantizer, DepthZeroAveragesEverythingAndDepthAboveEightIsEight)
{
    CQuantizer flat(256, 0);
    TestImage image = Row({{10, 20, 30}, {20, 40, 60}, {0, 0, 1}});
    EXPECT_TRUE(Feed(flat, image));
    EXPECT_EQ(flat.GetColorCount(), 1u);
    EXPECT_EQ(Leaves(flat).entries, (std::vector<uint8_t>{30, 20, 10, 0})); // 91/3, 60/3, 30/3
    const struct
    {
        uint32_t depth;
        uint32_t leaves;
    } cases[] = {{9, 2}, {8, 2}, {7, 1}};
    for (const auto& c : cases) {
        CQuantizer q(256, c.depth);
        TestImage two = Row({{4, 0, 0}, {5, 0, 0}});
        EXPECT_TRUE(Feed(q, two));
        EXPECT_EQ(q.GetColorCount(), c.leaves) << "depth " << c.depth;
    }
}

TEST(CQuantizer, FailedNodeLeavesTheTreeAsItWas)
{
    CQuantizer q(256, 8);
    q.SetNodeLimitForTesting(5); // a colour needs 9 nodes in an empty tree
    TestImage first = Row({{10, 20, 30}});
    EXPECT_FALSE(Feed(q, first));
    EXPECT_EQ(q.GetColorCount(), 0u);
    q.SetNodeLimitForTesting(12);
    EXPECT_TRUE(Feed(q, first));
    // A colour that parts at the root needs 8 more nodes: 3 are made, then taken back.
    TestImage second = Row({{200, 20, 30}});
    EXPECT_FALSE(Feed(q, second));
    EXPECT_EQ(q.GetColorCount(), 1u);
    q.ReduceTree(); // nothing half-made is left on the lists to fold
    EXPECT_EQ(Leaves(q).counts, (std::vector<int64_t>{1}));
    q.SetNodeLimitForTesting(SIZE_MAX);
    EXPECT_TRUE(Feed(q, second));
    EXPECT_EQ(q.GetColorCount(), 2u);
}

TEST(CQuantizer, RecordsItCannotReadAreRefused)
{
    CQuantizer q(256, 8);
    TestImage two(2, 1, 2), wide(2, 1, 3), maskless(2, 1, 3);
    wide.rect.Depth = 16;
    maskless.AddMask({1, 1}, 2);
    maskless.mask.data = nullptr;
    const VRect area{0, 0, 1, 2};
    EXPECT_FALSE(q.FeedImage(two.rect, area));
    EXPECT_FALSE(q.FeedImage(wide.rect, area));
    EXPECT_FALSE(q.FeedImage(maskless.rect, area));
    EXPECT_EQ(q.GetColorCount(), 0u);
}

TEST(CQuantizer, ReadPackedPixel)
{
    const uint8_t rows[] = {0x12, 0xA5, 0xFF, 0x80, 0x3C, 0x01};
    const struct
    {
        uint32_t x, y, bits;
        uint8_t value;
    } cases[] = {
        {1, 0, 8, 0xA5}, {0, 1, 8, 0x80}, {0, 0, 4, 0x1}, {1, 0, 4, 0x2}, {3, 0, 4, 0x5},
        {0, 1, 4, 0x8},  {0, 0, 1, 0},    {3, 0, 1, 1},   {7, 0, 1, 0},   {8, 0, 1, 1},
        {0, 1, 1, 1},    {7, 1, 1, 0},    {1, 0, 2, 0},   {0, 0, 16, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQuantizer::ReadPackedPixel(c.x, c.y, c.bits, 3, rows), c.value)
            << c.x << "," << c.y << " at " << c.bits << " bits";
}

} // namespace
