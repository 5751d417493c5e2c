// Layer views over the host's channel-ports suite: what an Update rebuilds and what it
// leaves alone (counted host calls), the tile map, the per-channel records of the plus
// view, the id list with its links, and message 18100 between views.

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/CPILayerViewCTNR.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/doc/TiledPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

constexpr int32_t kRgb = 3;
constexpr VRect kRect{0, 0, 300, 500}; // 3 rows x 4 columns of 128-pixel tiles

ChannelSelection Rgb(uint64_t composite = 0b111, uint64_t transparency = 0)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListComposite] = composite;
    s.mask[kChannelListTransparency] = transparency;
    return s;
}

class LayerViewTest : public HostPortsFixture
{
protected:
    void SetUp() override
    {
        HostPortsFixture::SetUp();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    }

    static int HostCalls()
    {
        int total = 0;
        for (const char* f : {"New", "Dispose", "GetDepth", "GetTilingGrid", "CanWrite",
                              "ReadPixelsFromLevel", "WritePixelsToBaseLevel", "ReadScaledPixels"})
            total += Calls(f);
        return total;
    }

    int16_t Update(CPILayerView& view, const VRect& rect, const ChannelSelection& s, double scale,
                   bool* changed, const ChannelSelection& reference = Rgb())
    {
        return view.Update(rect, rect, s, kRgb, scale, reference, 8, changed);
    }

    static void ExpectGrid(const CPILayerView& view, int32_t top, int32_t left, int32_t side)
    {
        VPoint origin{}, size{};
        view.GetTileOrigin(&origin);
        view.GetTileSize(&size);
        EXPECT_EQ(origin.v, top);
        EXPECT_EQ(origin.h, left);
        EXPECT_EQ(size.v, side);
    }

    static int ValidTiles(const CPILayerView& view)
    {
        int n = 0;
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t column = 0; column < 8; ++column)
                n += view.IsTileDirty(column, row) ? 0 : 1;
        return n;
    }

    CNewDataController m_controller;
};

TEST_F(LayerViewTest, UpdateRebuildsOnlyWhatChanged)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ASSERT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
    EXPECT_TRUE(changed);
    ASSERT_NE(view.GetLayerPort(), nullptr);
    EXPECT_TRUE(VRectEquals(view.GetRect(), kRect));
    int32_t rows = 0, bits = 0;
    view.GetTileMap()->GetSize(rows, bits);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(bits, 4);
    EXPECT_TRUE(view.NeedsUpdate(nullptr));
    view.SetRectDirty(false, nullptr);
    EXPECT_FALSE(view.NeedsUpdate(nullptr));
    EXPECT_EQ(ValidTiles(view), 12);

    // The same request again: nothing rebuilt, nothing invalidated, no host call.
    const int before = HostCalls();
    changed = true;
    EXPECT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(HostCalls(), before);
    EXPECT_EQ(ValidTiles(view), 12);

    // A new scale (also a not-a-number one): no host call, every tile invalid.
    for (double scale : {0.5, std::numeric_limits<double>::quiet_NaN()}) {
        view.SetRectDirty(false, nullptr);
        EXPECT_EQ(Update(view, kRect, Rgb(), scale, &changed), 0);
        EXPECT_TRUE(changed);
        EXPECT_EQ(HostCalls(), before);
        EXPECT_EQ(ValidTiles(view), 0);
    }

    // An empty rectangle keeps the old rectangle and its storage.
    view.SetRectDirty(false, nullptr);
    EXPECT_EQ(Update(view, VRect{0, 0, 0, 0}, Rgb(), 0.5, &changed), 0);
    EXPECT_TRUE(VRectEquals(view.GetRect(), kRect));
    EXPECT_EQ(HostCalls(), before);

    // A new depth rebuilds the port; the tiles are invalid again.
    EXPECT_EQ(view.Update(kRect, kRect, Rgb(), kRgb, 0.5, Rgb(), 16, &changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(view.GetDepth(), 16);
    EXPECT_EQ(view.GetLayerPort()->GetDepth(), 16);
    EXPECT_GT(HostCalls(), before);
    EXPECT_EQ(ValidTiles(view), 0);
}

TEST_F(LayerViewTest, InheritedMasksAndTheMapComeFromTheReference)
{
    CPILayerView view(m_suite, &m_controller);
    ChannelSelection request = Rgb(InheritMask, 0);
    request.map[0] = 7;
    ChannelSelection reference = Rgb(0b101, 1);
    reference.map[0] = 2;
    reference.map[5] = 9;
    bool changed = false;
    ASSERT_EQ(Update(view, kRect, request, 1.0, &changed, reference), 0);
    const ChannelSelection* held = view.GetSelection();
    EXPECT_EQ(held->mask[kChannelListComposite], 0b101u);
    EXPECT_EQ(held->mask[kChannelListTransparency], 0u); // not InheritMask: kept as asked
    EXPECT_EQ(held->map[0], 2);
    EXPECT_EQ(held->map[5], 9);
}

TEST_F(LayerViewTest, HostFailuresAreAnsweredAndKeepTheStoredRectangle)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ASSERT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
    ChannelPorts::FailCall("New", Calls("New") + 1, -5);
    EXPECT_EQ(Update(view, VRect{0, 0, 600, 600}, Rgb(), 1.0, &changed), -5);
    EXPECT_TRUE(VRectEquals(view.GetRect(), kRect));
}

TEST_F(LayerViewTest, TileQueriesAndDirtyMarks)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ASSERT_EQ(Update(view, VRect{200, 300, 500, 700}, Rgb(), 1.0, &changed), 0);
    // The host's grid starts at the grid line at or before the storage's corner:
    // columns 0..3 and rows 0..2 from (128, 256).
    ExpectGrid(view, 128, 256, 128);
    view.SetRectDirty(false, nullptr);
    EXPECT_FALSE(view.IsTileDirty(0, 0));
    EXPECT_FALSE(view.IsTileDirty(3, 2));
    EXPECT_TRUE(view.IsTileDirty(-1, 0)); // outside the map counts as dirty
    EXPECT_TRUE(view.IsTileDirty(4, 0));
    EXPECT_TRUE(view.IsTileDirty(0, 3));

    const VRect outside{0, 0, 100, 100};
    view.SetRectDirty(true, &outside); // outside the map: ignored
    EXPECT_FALSE(view.NeedsUpdate(nullptr));
    EXPECT_FALSE(view.NeedsUpdate(&outside));

    view.SetTileDirty(true, 3, 2);
    const VRect corner{490, 690, 500, 700};
    const VRect other{200, 300, 210, 310};
    EXPECT_TRUE(view.NeedsUpdate(&corner));
    EXPECT_FALSE(view.NeedsUpdate(&other));
    EXPECT_TRUE(view.NeedsUpdate(nullptr));

    const VRect across{200, 380, 210, 390}; // a few pixels each side of x = 384
    view.SetRectDirty(false, nullptr);
    view.SetRectDirty(true, &across);
    EXPECT_TRUE(view.IsTileDirty(0, 0));
    EXPECT_TRUE(view.IsTileDirty(1, 0));
    EXPECT_FALSE(view.IsTileDirty(2, 0));
    EXPECT_FALSE(view.IsTileDirty(0, 1));

    // Purge releases the storage and invalidates, keeping the channels.
    view.SetRectDirty(false, nullptr);
    view.Purge();
    EXPECT_TRUE(VRectIsEmpty(view.GetRect()));
    EXPECT_EQ(view.GetSelection()->mask[kChannelListComposite], 0b111u);
    EXPECT_TRUE(view.IsTileDirty(0, 0));
}

// Releasing the tiles gives back what was written, the storage made afresh over the same
// rectangle, grid and channels, every tile dirty; a host that cannot make it again leaves
// the view purged with the host's code.
TEST_F(LayerViewTest, ReleasedTilesGiveBackTheirSamplesAndKeepTheRectangle)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    const VRect rect{200, 300, 500, 700};
    ASSERT_EQ(Update(view, rect, Rgb(), 1.0, &changed), 0);
    const auto firstHostPort = [&view] {
        PIChannelPort ports[3] = {};
        int32_t count = 0, transparencyAt = -1;
        return view.GetLayerPort()->CollectHostPorts(Rgb(0b001), ports, 3, &count, &transparencyAt) == 0 &&
                       count == 1
                   ? ports[0]
                   : nullptr;
    };
    uint8_t written[4] = {7, 8, 9, 10};
    VRect at{210, 310, 212, 312};
    PixelMemoryDesc two{written, 16, 8, 0, 8};
    ASSERT_EQ(m_suite->WritePixelsToBaseLevel(firstHostPort(), &at, &two), 0);
    view.SetRectDirty(false, nullptr);

    const int made = Calls("New");
    ASSERT_EQ(view.ReleaseTiles(), 0);
    EXPECT_EQ(Calls("New"), made + 3) << "each channel's storage made again";
    EXPECT_TRUE(VRectEquals(view.GetRect(), rect));
    EXPECT_EQ(view.GetSelection()->mask[kChannelListComposite], 0b111u);
    ExpectGrid(view, 128, 256, 128);
    EXPECT_EQ(ValidTiles(view), 0);
    uint8_t read[4] = {1, 1, 1, 1};
    PixelMemoryDesc back{read, 16, 8, 0, 8};
    ASSERT_EQ(m_suite->ReadPixelsFromLevel(firstHostPort(), 0, &at, &back), 0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(4, 0)) << "nothing written any more";

    ChannelPorts::FailCall("New", Calls("New") + 2, -5);
    EXPECT_EQ(view.ReleaseTiles(), -5);
    EXPECT_TRUE(VRectIsEmpty(view.GetRect())) << "purged, so that the next update makes it again";
    EXPECT_EQ(view.ReleaseTiles(), 0) << "nothing left to release";
    ASSERT_EQ(Update(view, rect, Rgb(), 1.0, &changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(VRectEquals(view.GetRect(), rect));
}

// The host port of the channel at position in a list of the view's port.
PIChannelPort HostPortOf(const CPILayerView& view, int32_t list, int32_t position)
{
    ChannelSelection one = EmptyChannelSelection();
    one.mask[list] = uint64_t{1} << position;
    PIChannelPort port = nullptr;
    int32_t count = 0, transparencyAt = -1;
    return view.GetLayerPort()->CollectHostPorts(one, &port, 1, &count, &transparencyAt) == 0 && count == 1
               ? port
               : nullptr;
}

std::vector<uint8_t> Samples(const PSChannelPortsSuite3* suite, PIChannelPort port, VRect r)
{
    std::vector<uint8_t> out(size_t(r.bottom - r.top) * size_t(r.right - r.left), 99);
    const PixelMemoryDesc m{out.data(), (r.right - r.left) * 8, 8, 0, 8};
    EXPECT_EQ(suite->ReadPixelsFromLevel(port, 0, &r, &m), 0);
    return out;
}

// Rows of tiles released above a row: every channel's rows wholly above it (up to the
// grid line at or above it) read cleared, their memory is given back and their tiles are
// dirty, while the rows below keep their samples and stay valid; a failing host purges.
TEST_F(LayerViewTest, RowsReleasedAboveARowGiveTheirMemoryBackAndLeaveTheRestValid)
{
    struct Case
    {
        int32_t bottom;
        int32_t releasedRows; // of the view's 300
    };
    const Case cases[] = {{100, 0}, {128, 128}, {200, 128}, {256, 256}, {299, 256}, {300, 300}, {1000, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        CPILayerView view(m_suite, &m_controller);
        bool changed = false;
        ASSERT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
        std::vector<uint8_t> image(300 * 500);
        for (int32_t k = 0; k < 3; ++k) {
            std::fill(image.begin(), image.end(), uint8_t(10 + k));
            const PixelMemoryDesc m{image.data(), 500 * 8, 8, 0, 8};
            VRect all = kRect;
            ASSERT_EQ(m_suite->WritePixelsToBaseLevel(HostPortOf(view, kChannelListComposite, k), &all, &m),
                      0);
        }
        view.SetRectDirty(false, nullptr);
        const size_t kept = host::tilememory::Kept();
        ASSERT_EQ(view.ReleaseRowsAbove(c.bottom), 0);
        const int32_t tileRows = (c.releasedRows + 127) / 128;
        EXPECT_EQ(host::tilememory::Kept(), kept + size_t(tileRows) * 4 * 3 * 128 * 128);
        EXPECT_EQ(ValidTiles(view), 12 - tileRows * 4);
        for (int32_t k = 0; k < 3; ++k) {
            const PIChannelPort port = HostPortOf(view, kChannelListComposite, k);
            if (c.releasedRows > 0) {
                EXPECT_EQ(Samples(m_suite, port, VRect{0, 0, c.releasedRows, 500}),
                          std::vector<uint8_t>(size_t(c.releasedRows) * 500, 0));
            }
            if (c.releasedRows < 300) {
                EXPECT_EQ(Samples(m_suite, port, VRect{c.releasedRows, 0, 300, 500}),
                          std::vector<uint8_t>(size_t(300 - c.releasedRows) * 500, uint8_t(10 + k)));
            }
        }
    }
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ASSERT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
    view.SetRectDirty(false, nullptr);
    ChannelPorts::FailCall("WritePixelsToBaseLevel", Calls("WritePixelsToBaseLevel") + 2, -5);
    EXPECT_EQ(view.ReleaseRowsAbove(128), -5);
    EXPECT_TRUE(VRectIsEmpty(view.GetRect())) << "purged, so that the next update makes it again";
    EXPECT_EQ(view.ReleaseRowsAbove(128), 0) << "nothing left to release";
}

// A pass that releases after every step clears each row once: a later call clears only
// the rows below the last one, unless a tile above was made valid again since (those rows
// are cleared again) or the view's storage was made afresh.
TEST_F(LayerViewTest, RowsReleasedStepByStepAreClearedOnceUntilMadeValidAgain)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ASSERT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
    std::vector<uint8_t> image(300 * 500);
    const auto write = [&](int32_t k, VRect rows, uint8_t value) {
        std::fill(image.begin(), image.end(), value);
        const PixelMemoryDesc m{image.data(), 500 * 8, 8, 0, 8};
        ASSERT_EQ(m_suite->WritePixelsToBaseLevel(HostPortOf(view, kChannelListComposite, k), &rows, &m), 0);
    };
    for (int32_t k = 0; k < 3; ++k)
        write(k, kRect, uint8_t(10 + k));
    view.SetRectDirty(false, nullptr);
    // Three channels, four tiles a row of tiles.
    const auto writesOf = [&](int32_t bottom) {
        const int before = Calls("WritePixelsToBaseLevel");
        EXPECT_EQ(view.ReleaseRowsAbove(bottom), 0);
        return (Calls("WritePixelsToBaseLevel") - before) / 12;
    };
    const auto reads = [&](int32_t k, int32_t top, int32_t bottom, uint8_t value) {
        EXPECT_EQ(Samples(m_suite, HostPortOf(view, kChannelListComposite, k), VRect{top, 0, bottom, 500}),
                  std::vector<uint8_t>(size_t(bottom - top) * 500, value));
    };
    EXPECT_EQ(writesOf(128), 1);
    EXPECT_EQ(writesOf(200), 0) << "no new row of tiles lies above it";
    EXPECT_EQ(writesOf(256), 1) << "only the row below the first";
    reads(1, 0, 256, 0);
    reads(1, 256, 300, 11);
    EXPECT_EQ(ValidTiles(view), 4);

    // A row of tiles made again and valid is cleared again, with every row below it.
    const VRect second{128, 0, 256, 500};
    write(2, second, 77);
    view.SetRectDirty(false, &second);
    reads(2, 128, 256, 77);
    EXPECT_EQ(writesOf(256), 1);
    reads(2, 0, 256, 0);
    EXPECT_EQ(writesOf(1000), 1) << "the last row only";
    EXPECT_EQ(ValidTiles(view), 0);
    for (int32_t k = 0; k < 3; ++k)
        reads(k, 0, 300, 0);

    // Storage made afresh forgets what was cleared.
    view.Purge();
    ASSERT_EQ(Update(view, kRect, Rgb(), 1.0, &changed), 0);
    for (int32_t k = 0; k < 3; ++k)
        write(k, kRect, uint8_t(20 + k));
    view.SetRectDirty(false, nullptr);
    EXPECT_EQ(writesOf(256), 2);
    reads(0, 0, 256, 0);
    reads(0, 256, 300, 20);
}

// A channel released reads cleared and gives its memory back; the other channels keep
// their samples for a reader of the port, but no tile counts as valid any more.
TEST_F(LayerViewTest, AReleasedChannelLeavesTheOthersAndNoTileValid)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ChannelSelection s = Rgb();
    s.mask[kChannelListAlpha] = 0b11;
    ASSERT_EQ(Update(view, kRect, s, 1.0, &changed), 0);
    std::vector<uint8_t> image(300 * 500);
    const auto fill = [&](int32_t list, int32_t position, uint8_t value) {
        std::fill(image.begin(), image.end(), value);
        const PixelMemoryDesc m{image.data(), 500 * 8, 8, 0, 8};
        VRect all = kRect;
        ASSERT_EQ(m_suite->WritePixelsToBaseLevel(HostPortOf(view, list, position), &all, &m), 0);
    };
    fill(kChannelListComposite, 0, 7);
    fill(kChannelListAlpha, 0, 5);
    fill(kChannelListAlpha, 1, 6);
    view.SetRectDirty(false, nullptr);
    const size_t kept = host::tilememory::Kept();
    ASSERT_EQ(view.ReleaseChannel(kChannelListAlpha, 0), 0);
    EXPECT_EQ(host::tilememory::Kept(), kept + 12 * 128 * 128);
    EXPECT_EQ(ValidTiles(view), 0);
    EXPECT_TRUE(VRectEquals(view.GetRect(), kRect));
    EXPECT_EQ(Samples(m_suite, HostPortOf(view, kChannelListAlpha, 0), kRect),
              std::vector<uint8_t>(300 * 500, 0));
    EXPECT_EQ(Samples(m_suite, HostPortOf(view, kChannelListAlpha, 1), kRect),
              std::vector<uint8_t>(300 * 500, 6));
    EXPECT_EQ(Samples(m_suite, HostPortOf(view, kChannelListComposite, 0), kRect),
              std::vector<uint8_t>(300 * 500, 7));
    // A colour channel the same way.
    view.SetRectDirty(false, nullptr);
    ASSERT_EQ(view.ReleaseChannel(kChannelListComposite, 0), 0);
    EXPECT_EQ(ValidTiles(view), 0);
    EXPECT_EQ(Samples(m_suite, HostPortOf(view, kChannelListComposite, 0), kRect),
              std::vector<uint8_t>(300 * 500, 0));
    EXPECT_EQ(Samples(m_suite, HostPortOf(view, kChannelListAlpha, 1), kRect),
              std::vector<uint8_t>(300 * 500, 6));
    view.SetRectDirty(false, nullptr);
    const std::pair<int32_t, int32_t> missing[] = {
        {kChannelListAlpha, 5}, {kChannelListAlpha, -1}, {-1, 0}, {kChannelListCount, 0}};
    for (const auto& [list, position] : missing)
        EXPECT_EQ(view.ReleaseChannel(list, position), 0) << "no such channel: " << list << ", " << position;
    EXPECT_EQ(ValidTiles(view), 12);

    ChannelPorts::FailCall("New", Calls("New") + 1, -5);
    EXPECT_EQ(view.ReleaseChannel(kChannelListAlpha, 1), -5);
    EXPECT_TRUE(VRectIsEmpty(view.GetRect())) << "purged";
}

TEST_F(LayerViewTest, RemovedChannelsCompactTheMasksOverAllBits)
{
    CPILayerView view(m_suite, &m_controller);
    bool changed = false;
    ChannelSelection s = Rgb(0b111);
    s.mask[kChannelListAlpha] = (uint64_t{1} << 40) | 0b1011;
    ASSERT_EQ(Update(view, kRect, s, 1.0, &changed), 0);
    ChannelSelection removed = EmptyChannelSelection();
    removed.mask[kChannelListAlpha] = 0b0010;
    view.RemoveChannels(removed);
    EXPECT_EQ(view.GetSelection()->mask[kChannelListAlpha], (uint64_t{1} << 39) | 0b101);
    EXPECT_EQ(view.GetSelection()->mask[kChannelListComposite], 0b111u);

    ChannelSelection added = EmptyChannelSelection();
    added.mask[kChannelListAlpha] = uint64_t{1} << 50;
    view.AddChannels(added);
    EXPECT_EQ(view.GetSelection()->mask[kChannelListAlpha],
              (uint64_t{1} << 50) | (uint64_t{1} << 39) | 0b101);
}

TEST_F(LayerViewTest, PlusViewDirtiesOnlyTilesOfItsOwnChannels)
{
    CPILayerViewPlus view(m_suite, &m_controller);
    EXPECT_EQ(view.GetViewType(), CPILayerViewPlus::kViewType);
    bool changed = false;
    ASSERT_EQ(Update(view, kRect, Rgb(0b011), 1.0, &changed), 0);
    EXPECT_TRUE(view.RectHasDirtyChannels(Rgb(0b001), nullptr)); // every channel dirty after a change
    view.SetRectDirty(false, nullptr);
    EXPECT_FALSE(view.NeedsUpdate(nullptr));
    EXPECT_FALSE(view.RectHasDirtyChannels(Rgb(0b011), nullptr));

    // A channel the view does not hold: recorded, tiles stay valid.
    view.SetRectChannelsDirty(true, Rgb(0b100), nullptr);
    EXPECT_FALSE(view.NeedsUpdate(nullptr));
    EXPECT_TRUE(view.TileHasDirtyChannels(0, 0, Rgb(0b100)));
    EXPECT_FALSE(view.TileHasDirtyChannels(9, 9, Rgb(0b100))); // outside the grid

    // One of its own channels in one tile: that tile only.
    view.SetTileChannelsDirty(true, 1, 2, Rgb(0b010));
    EXPECT_TRUE(view.IsTileDirty(1, 2));
    EXPECT_FALSE(view.IsTileDirty(0, 2));
    const VRect tile{256, 128, 300, 256};
    const VRect elsewhere{0, 0, 10, 10};
    EXPECT_TRUE(view.RectHasDirtyChannels(Rgb(0b010), &tile));
    EXPECT_FALSE(view.RectHasDirtyChannels(Rgb(0b010), &elsewhere));
    view.SetTileChannelsDirty(false, 1, 2, Rgb(0b010));
    EXPECT_FALSE(view.IsTileDirty(1, 2));

    // Plain marks act on the view's own channels.
    view.SetTileDirty(true, 3, 0);
    EXPECT_TRUE(view.TileHasDirtyChannels(3, 0, Rgb(0b001)));
    EXPECT_TRUE(view.IsTileDirty(3, 0));
}

TEST_F(LayerViewTest, ListIdsLinksAndDeletion)
{
    CPILayerViewCTNR first(m_suite, &m_controller);
    CPILayerViewCTNR second(m_suite, &m_controller);
    const int32_t a = first.NewView(nullptr, -2);
    const int32_t b = second.NewView(nullptr, -2);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(first.NewView(nullptr, 40), 40);
    EXPECT_EQ(first.GetView(a)->GetOwner(), &first);

    EXPECT_EQ(first.ResolveId(77), 77);
    EXPECT_EQ(first.GetView(77), nullptr);

    EXPECT_TRUE(first.LinkView(40, a));
    EXPECT_EQ(first.ResolveId(40), a);
    EXPECT_EQ(first.GetView(40), first.GetView(a));
    // A link back to 40 would close a cycle: refused, the list unchanged.
    EXPECT_FALSE(first.LinkView(a, 40));
    EXPECT_FALSE(first.LinkView(40, 40));
    EXPECT_FALSE(first.LinkView(12345, a));
    EXPECT_EQ(first.ResolveId(a), a);

    // Deletion does not follow links.
    EXPECT_EQ(first.DeleteView(77), -1);
    EXPECT_EQ(first.DeleteView(40), 0);
    EXPECT_EQ(first.GetView(40), nullptr);
    EXPECT_NE(first.GetView(a), nullptr);
    EXPECT_EQ(first.GetCount(), 1);
}

class Counter : public CListener
{
public:
    explicit Counter(CMemoryController* c) : CListener(c) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        if (message == CPILayerView::kViewChanged)
            flags.push_back(*static_cast<bool*>(parameter));
    }
    std::vector<bool> flags;
};

TEST_F(LayerViewTest, ChangesAreRelayedWithoutEcho)
{
    CPILayerView a(m_suite, &m_controller);
    CPILayerView b(m_suite, &m_controller);
    Counter watcher(&m_controller);
    a.AddListener(&b);
    b.AddListener(&a);
    b.AddListener(&watcher);
    bool changed = false;
    ASSERT_EQ(Update(b, kRect, Rgb(), 1.0, &changed), 0);
    b.SetRectDirty(false, nullptr);
    watcher.flags.clear();

    a.BroadcastChanged(false);
    // b invalidated itself (message true) and passed the received flag on; a heard
    // nothing back, so the exchange ended.
    EXPECT_EQ(watcher.flags, (std::vector<bool>{true, false}));
    EXPECT_TRUE(b.NeedsUpdate(nullptr));
    EXPECT_TRUE(a.listening);
    EXPECT_TRUE(b.listening);
}

} // namespace
} // namespace tvrk::porttest
