#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSeparationColorIndexedIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;

void Append(CColorIndexed& list, const Rgb& c, int32_t level = 255)
{
    CColorIndexedItem* entry = list.NewItem(nullptr);
    const uint8_t bytes[4] = {c[0], c[1], c[2], 0};
    entry->SetColorBytes(bytes);
    entry->SetIndex(level);
}

// A filter on a palette, choosing some of its colours at their levels.
struct IndexedFixture
{
    CNewDataController controller;
    CSeparationItem item{&controller, nullptr};
    CColorIndexed palette{&controller};
    CSepFilterColorIndexed* filter = nullptr;

    IndexedFixture(const std::vector<Rgb>& colors, const std::vector<std::pair<Rgb, int32_t>>& chosen)
    {
        for (const Rgb& c : colors)
            Append(palette, c);
        filter = static_cast<CSepFilterColorIndexed*>(item.AddNewFilter(CSepFilterColorIndexed::kType));
        filter->SetPalette(&palette);
        for (const auto& [c, level] : chosen)
            Append(*filter->GetSelectedColors(), c, level);
    }
    uint8_t Run(int32_t kind, const Rgb& pixel, uint8_t d, int32_t mask = -1)
    {
        filter->PrepareFilter(&kind);
        TestImage source = OnePixel({{0, pixel[0]}, {1, pixel[1]}, {2, pixel[2]}});
        return RunOnePixel(*filter->GetKernel(), source, d, mask);
    }
};

const Rgb kGrey{100, 100, 100};
const Rgb kRed{200, 0, 0};
const Rgb kBlue{0, 0, 200};

TEST(IndexedKernel, NoChosenColourFound)
{
    // Chosen green is not in the palette: nothing is selected.
    IndexedFixture f({kGrey, kRed}, {{Rgb{0, 255, 0}, 0}});
    EXPECT_EQ(f.filter->GetKernel()->GetParams().chosenCount, 0);
    f.filter->SetMode(0);
    EXPECT_EQ(f.Run(0, kGrey, 77), 77);
    EXPECT_EQ(f.Run(1, kRed, 77), 77);
    // Mask mode evaluates against 255: the channel loses its ink.
    f.filter->SetMode(1);
    EXPECT_EQ(f.Run(0, kGrey, 77), 255);
}

TEST(IndexedKernel, NearestEntry)
{
    IndexedFixture f({Rgb{10, 10, 10}, Rgb{50, 50, 50}, Rgb{10, 10, 10}, Rgb{0, 0, 0}, Rgb{20, 0, 0}}, {});
    const int32_t kind = 0;
    f.filter->PrepareFilter(&kind);
    const CSeparationColorIndexedIF& k = *f.filter->GetKernel();
    EXPECT_EQ(k.Nearest(10, 10, 10), 0); // equal entries: the first
    EXPECT_EQ(k.Nearest(10, 0, 0), 3);   // (0,0,0) and (20,0,0) equally near: the lower index
    EXPECT_EQ(k.Nearest(49, 52, 50), 1);
    EXPECT_EQ(k.Nearest(49, 52, 50), 1); // answered by the cache
}

TEST(IndexedKernel, PaletteChangeIsNotAnsweredFromTheCache)
{
    IndexedFixture f({kRed, kBlue}, {});
    const int32_t kind = 0;
    f.filter->PrepareFilter(&kind);
    EXPECT_EQ(f.filter->GetKernel()->Nearest(190, 0, 10), 0);
    CColorIndexed other(&f.controller);
    Append(other, kBlue);
    Append(other, kRed);
    f.filter->SetPalette(&other);
    f.filter->PrepareFilter(&kind);
    EXPECT_EQ(f.filter->GetKernel()->Nearest(190, 0, 10), 1);
}

TEST(IndexedKernel, Evaluations)
{
    // Levels curve preset 1 through PrepareFilter; the levels table decides the
    // full evaluation, so its samples are read back from the block.
    IndexedFixture f({kGrey, kRed}, {{kGrey, 200}, {kRed, 0}});
    const int32_t full = 0;
    f.filter->PrepareFilter(&full);
    const SepIndexedParams& p = f.filter->GetKernel()->GetParams();
    EXPECT_EQ(p.chosenCount, 2);
    EXPECT_EQ(p.level[0], 200);
    EXPECT_EQ(p.level[1], 0);
    // Plain: ink = scale255(255 - W, 255); a chosen pixel replaces the channel.
    EXPECT_EQ(f.Run(1, kGrey, 0), 255 - ((55 * 255 + 255) >> 8));
    EXPECT_EQ(f.Run(1, kRed, 255), 0);
    // Full, contrast 0 (range 255, half 127): I = W x Lp / Lc.
    const auto fullOf = [&](int32_t level) {
        const int32_t t = std::clamp(((255 - level) * 255 + 127) / 255, 0, 255);
        const int32_t ink = Scale255(255 - p.levels[255 - t], 255);
        return 255 - Scale255(255 - std::clamp(255 - ink, 0, 255), 255);
    };
    EXPECT_EQ(f.Run(0, kGrey, 9), fullOf(200));
    // A pixel lighter than its palette colour: I = 200 x 110 / 100 = 220.
    EXPECT_EQ(f.Run(0, Rgb{110, 110, 110}, 9), fullOf(220));
    // Lp > Lc beyond 255: I = 200 x 150 / 100 = 300, t clamps to 0: level sample 0.
    EXPECT_EQ(f.Run(0, Rgb{150, 150, 150}, 9), fullOf(300));
    EXPECT_EQ(fullOf(300), fullOf(255));
    // Plain ink: full ink scaled by the mask.
    f.item.SetPlainInk(true);
    EXPECT_EQ(f.Run(0, kGrey, 200), 0);
    EXPECT_EQ(f.Run(0, kGrey, 200, 128), 255 - ((255 * 128 + 255) >> 8));
    // Blue's nearest entry is the grey one (30000 against 80000).
    EXPECT_EQ(f.Run(0, kBlue, 200), 0);
}

TEST(IndexedFilter, PaletteOfMoreThan256Entries)
{
    std::vector<Rgb> colors;
    for (int32_t i = 0; i < 300; ++i)
        colors.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7});
    IndexedFixture f(colors, {});
    const SepIndexedParams& b = f.filter->GetBlock();
    EXPECT_EQ(b.paletteCount, 256);
    EXPECT_EQ(b.red[255], 255);
    EXPECT_EQ(b.green[255], 0);
    // A null palette keeps the block's palette.
    f.filter->SetPalette(nullptr);
    EXPECT_EQ(f.filter->GetBlock().paletteCount, 256);
}

TEST(IndexedFilter, CopyAndRecords)
{
    IndexedFixture f({kGrey, kRed}, {{kRed, 40}});
    f.filter->SetIntensity(60);
    f.filter->GetLevelCurve()->SetPreset(2, CurvePresetParameters{});
    CCurveLevel preset1(&f.controller);
    preset1.SetPreset(1, CurvePresetParameters{});
    ASSERT_FALSE(f.filter->GetLevelCurve()->IsEqual(preset1));

    CSepFilterColorIndexed copy(*f.filter, nullptr);
    EXPECT_TRUE(copy.GetLevelCurve()->IsEqual(preset1));
    EXPECT_EQ(copy.GetIntensity(), 60);
    EXPECT_EQ(copy.GetSelectedColors()->GetCount(), 1);
    EXPECT_EQ(copy.GetPalette(), &f.palette);

    // Round trip: the reading filter makes (and owns) its palette list.
    const std::vector<uint8_t> bytes = FilterRecord(*f.filter);
    auto back = std::make_unique<CSepFilterColorIndexed>(&f.controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back->ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(FilterRecord(*back), bytes);
    ASSERT_NE(back->GetPalette(), nullptr);
    EXPECT_EQ(back->GetBlock().paletteCount, 2);
    // A copy of it outlives it.
    auto copyOfRead = std::make_unique<CSepFilterColorIndexed>(*back, nullptr);
    back.reset();
    EXPECT_EQ(copyOfRead->GetPalette()->GetCount(), 2);

    // Without a palette an empty list is written, and read back.
    CSepFilterColorIndexed bare(&f.controller, nullptr);
    const std::vector<uint8_t> bareBytes = FilterRecord(bare);
    CSepFilterColorIndexed bareBack(&f.controller, nullptr);
    ASSERT_EQ(bareBack.ReadFromStream(bareBytes.data(), static_cast<int32_t>(bareBytes.size()), &read), 0);
    EXPECT_EQ(bareBack.GetPalette()->GetCount(), 0);

    // An older record: the intensity and 1000 reserved bytes, nothing else.
    std::vector<uint8_t> old(CSeparationFilter::kBaseRecordSize + 8 + 1000, 0);
    std::copy(bytes.begin(), bytes.begin() + CSeparationFilter::kBaseRecordSize, old.begin());
    PutInt32(old, CSeparationFilter::kBaseRecordSize, 0x10000);
    PutInt32(old, CSeparationFilter::kBaseRecordSize + 4, 33);
    CSepFilterColorIndexed older(&f.controller, nullptr);
    ASSERT_EQ(older.ReadFromStream(old.data(), static_cast<int32_t>(old.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(old.size()));
    EXPECT_EQ(older.GetIntensity(), 33);
    EXPECT_EQ(older.GetSelectedColors()->GetCount(), 0);
    EXPECT_EQ(older.GetPalette(), nullptr);
    EXPECT_TRUE(older.GetLevelCurve()->IsEqual(preset1));

    // Hostile lengths: a chosen count beyond the record, a cut record.
    std::vector<uint8_t> crafted = bytes;
    PutInt32(crafted, CSeparationFilter::kBaseRecordSize + 8, 0x7FFFFFFF);
    CSepFilterColorIndexed hostile(&f.controller, nullptr);
    EXPECT_EQ(hostile.ReadFromStream(crafted.data(), static_cast<int32_t>(crafted.size()), &read), -36);
    for (const size_t cut : {size_t(1062 + 6), size_t(1062 + 8 + 4 + 3), bytes.size() - 1}) {
        CSepFilterColorIndexed shortRead(&f.controller, nullptr);
        // -36 from the lists, the curve's own refusal at the end.
        EXPECT_NE(shortRead.ReadFromStream(bytes.data(), static_cast<int32_t>(cut), &read), 0) << cut;
    }
}

TEST(IndexedKernel, QuantisingHandsOutThePalette)
{
    TestImage image(8, 8, 3);
    const Rgb colors[4] = {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{40, 40, 40}};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t p = 0; p < 3; ++p)
                image.At(x, y, p) = colors[(x / 2 + y) % 4][p];
    CSeparationColorIndexedIF kernel(true);
    EXPECT_FALSE(kernel.CanFilterInBands());
    const VRect area = image.rect.Bounds;
    EXPECT_EQ(kernel.FilterTile(&image.rect, &image.rect, &area, &area), 0);
    const auto* block = static_cast<const SepIndexedParams*>(kernel.GetParameters());
    ASSERT_EQ(block->paletteCount, 4);
    std::vector<Rgb> found;
    for (int32_t i = 0; i < 4; ++i)
        found.push_back(Rgb{block->red[i], block->green[i], block->blue[i]});
    for (const Rgb& c : colors)
        EXPECT_NE(std::find(found.begin(), found.end(), c), found.end());
    // A record it cannot read (two planes) fails.
    TestImage flat(2, 2, 2);
    const VRect small = flat.rect.Bounds;
    EXPECT_EQ(kernel.FilterTile(&flat.rect, &flat.rect, &small, &small), -1);
}

// Quantising in turns: tiles gathered on their own threads, in any order, then committed
// in walk order, give the palette of the same tiles filtered one after another; the
// octree's folds depend on that order, so a palette of many colours shows a wrong one.
TEST(IndexedKernel, TurnsCommittedInWalkOrderGiveThePaletteOfOneTileAfterAnother)
{
    // 16 tiles of 16 x 16, each of its own mix of a few hundred colours, runs and repeats.
    constexpr int32_t kTile = 16, kTiles = 16;
    TestImage image(kTile * kTiles, kTile, 3);
    uint32_t state = 11;
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int32_t x = 0; x < kTile * kTiles; ++x)
        for (int32_t y = 0; y < kTile; ++y) {
            const uint32_t n = next();
            for (int32_t p = 0; p < 3; ++p)
                image.At(y, x, p) = n % 4 == 0 && x > 0 ? image.At(y, x - 1, p) : uint8_t(n >> (8 * p + 8));
        }
    const auto tileArea = [](int32_t t) { return VRect{0, t * kTile, kTile, (t + 1) * kTile}; };
    const auto palette = [](CSeparationColorIndexedIF& kernel) {
        const auto* block = static_cast<const SepIndexedParams*>(kernel.GetParameters());
        std::vector<Rgb> out;
        for (int32_t i = 0; i < block->paletteCount; ++i)
            out.push_back(Rgb{block->red[i], block->green[i], block->blue[i]});
        return out;
    };
    CSeparationColorIndexedIF plain(true);
    for (int32_t t = 0; t < kTiles; ++t) {
        const VRect area = tileArea(t);
        ASSERT_EQ(plain.FilterTile(&image.rect, &image.rect, &area, &area), 0);
    }
    const std::vector<Rgb> expected = palette(plain);
    // Folded down from thousands of colours.
    ASSERT_GT(expected.size(), 200u);

    CSeparationColorIndexedIF turns(true);
    EXPECT_TRUE(turns.FiltersTilesInTurn());
    EXPECT_FALSE(CSeparationColorIndexedIF(false).FiltersTilesInTurn());
    std::vector<std::thread> threads;
    std::vector<int16_t> results(kTiles, 99);
    for (int32_t t = kTiles - 1; t >= 0; --t) // started last tile first, all at once
        threads.emplace_back([&, t] {
            const VRect area = tileArea(t);
            turns.OpenTurn(t);
            results[size_t(t)] = turns.FilterTile(&image.rect, &image.rect, &area, &area);
            turns.CloseTurn();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results, std::vector<int16_t>(kTiles, 0));
    // Nothing reached the quantiser before its commit.
    for (int32_t t = 0; t < kTiles; ++t)
        ASSERT_EQ(turns.CommitTurn(t), 0);
    EXPECT_EQ(palette(turns), expected);
    // The order matters: the same tiles committed last first fold otherwise.
    CSeparationColorIndexedIF reversed(true);
    for (int32_t t = 0; t < kTiles; ++t) {
        const VRect area = tileArea(t);
        reversed.OpenTurn(t);
        ASSERT_EQ(reversed.FilterTile(&image.rect, &image.rect, &area, &area), 0);
        reversed.CloseTurn();
    }
    for (int32_t t = kTiles - 1; t >= 0; --t)
        ASSERT_EQ(reversed.CommitTurn(t), 0);
    EXPECT_NE(palette(reversed), expected);

    // A turn dropped never reaches the palette; an unreadable record fails its turn.
    CSeparationColorIndexedIF dropped(true);
    const VRect first = tileArea(0);
    dropped.OpenTurn(0);
    EXPECT_EQ(dropped.FilterTile(&image.rect, &image.rect, &first, &first), 0);
    TestImage flat(2, 2, 2);
    const VRect small = flat.rect.Bounds;
    EXPECT_EQ(dropped.FilterTile(&flat.rect, &flat.rect, &small, &small), -1);
    dropped.CloseTurn();
    dropped.DropTurns();
    EXPECT_EQ(dropped.CommitTurn(0), 0);
    EXPECT_TRUE(palette(dropped).empty());
}

} // namespace
