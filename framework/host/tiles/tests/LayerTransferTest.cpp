// The layer transfers against the host's channel-ports suite: the tile walk along the
// host's grid, the image records handed to the operations, reads and writes at moved
// positions, failures part-way and the buffers handed back.

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// Records what every call is given; one call per tile (no bands).
class RecordingFilter : public CImageFilter
{
public:
    // Holds copies of the records rather than the pointers, so a test can look at them after the
    // transfer has returned. The two flags keep what a copy can't show: whether the pointer was
    // null.
    struct Call
    {
        TImageRect source{}, destination{};
        bool hasSource = false, hasDestination = false;
        VRect area{};
        // The source's mask as it was during the call: the record it points at belongs to
        // the transfer and is gone once the transfer has returned.
        TImageMask sourceMask{};
    };
    // In call order, so calls[i] is the i-th tile of the walk. A filter reused for a second
    // transfer goes on appending.
    std::vector<Call> calls;
    // Read on each call, to see what the views held at that moment.
    TImageRect* views = nullptr;
    // One copy of views[0] per call, and empty when views is null.
    std::vector<TImageRect> seenViews;
    // Counted from zero; -1 matches no call, so by default every call succeeds.
    int16_t failOnCall = -1;
    bool throwOnCall = false;

    int16_t FilterTile(const TImageRect* s, const TImageRect* d, const VRect* sa, const VRect* da) override
    {
        Call c;
        c.hasSource = s != nullptr;
        c.hasDestination = d != nullptr;
        if (s)
            c.source = *s;
        if (s && s->Mask)
            c.sourceMask = *s->Mask;
        if (d)
            c.destination = *d;
        // A transfer without a destination area is described by its source area instead. At least
        // one of the two has to be given.
        c.area = da ? *da : *sa;
        // Recorded before the throw and the failure code below, so a failing call is counted too.
        calls.push_back(c);
        if (views)
            seenViews.push_back(views[0]);
        if (throwOnCall)
            throw std::runtime_error("filter fault");
        // The call is already in the list, so the first one gives 1 - 1 = 0. With failOnCall = 1
        // the second tile returns -4321.
        return int16_t(calls.size()) - 1 == failOnCall ? int16_t{-4321} : int16_t{0};
    }
    // The vectors are appended to without a lock, so two bands of a tile must not enter FilterTile
    // at the same time.
    bool CanFilterInBands() override { return false; }
};

// Adds nothing to the fixture; it gives these tests a suite name of their own. The suite, the
// controller and the port helpers are inherited.
class LayerTransferTest : public LayerPortsFixture
{
};

// The expected tiles are the area cut at the multiples of 128. A read-only transfer serves here
// because the filter sees each tile without anything being written back.
TEST_F(LayerTransferTest, TilesFollowTheHostGrid)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    auto port = MakePort(VRect{0, 0, 512, 512});
    struct Case
    {
        const char* what;
        VRect area;
        // Compared by index, so the order counts as well: left to right within a row of cells,
        // then the next row down.
        std::vector<VRect> tiles; // in document coordinates
    };
    const Case cases[] = {
        {"inside one cell", {10, 20, 100, 120}, {{10, 20, 100, 120}}},
        {"10 before a grid line",
         {120, 118, 140, 300},
         {{120, 118, 128, 128},
          {120, 128, 128, 256},
          {120, 256, 128, 300},
          {128, 118, 140, 128},
          {128, 128, 140, 256},
          {128, 256, 140, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFilter filter;
        ASSERT_EQ(
            CPSLayerProcs::FilterLayerTiles(m_suite, &m_controller, *port, Composite(0b111), c.area, filter),
            0);
        ASSERT_EQ(filter.calls.size(), c.tiles.size());
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            const auto& call = filter.calls[i];
            const VRect& t = c.tiles[i];
            EXPECT_TRUE(call.hasSource);
            EXPECT_FALSE(call.hasDestination);
            // The record lies at the tile and keeps the buffer's size; the area is the
            // tile in buffer coordinates.
            EXPECT_EQ(call.source.Bounds.top, t.top);
            EXPECT_EQ(call.source.Bounds.left, t.left);
            // The height is that of a whole cell even for a cut tile. The second case's first tile
            // has 8 rows and 10 columns: its bounds run from row 120 to 248, while its area is
            // only 0, 0, 8, 10.
            EXPECT_EQ(call.source.Bounds.bottom - call.source.Bounds.top, 128);
            EXPECT_EQ(call.area.top, 0);
            EXPECT_EQ(call.area.left, 0);
            EXPECT_EQ(call.area.bottom, t.bottom - t.top) << i;
            EXPECT_EQ(call.area.right, t.right - t.left) << i;
        }
        EXPECT_EQ(filter.calls[0].source.Kind, 3);
        EXPECT_EQ(filter.calls[0].source.Depth, 8);
        // The index of the last plane, not the number of planes: three channels give 2. Loops over
        // the planes therefore run up to and including it.
        EXPECT_EQ(filter.calls[0].source.LastChannel, 2);
        // Planes follow each other by the whole 128 x 128 buffer, at one byte per sample, and not
        // by the size of the tile.
        EXPECT_EQ(filter.calls[0].source.PlaneStep, 128 * 128);
    }
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 0);
    // One read per channel and tile: the cases have 1 + 6 = 7 tiles of three channels, so 21
    // reads.
    EXPECT_EQ(Calls("ReadPixelsFromLevel"), 3 * 7);
}

// A kernel adding 1 to every sample of its destination band.
int32_t AddOne(const TImageRect*, const TImageRect* d, const VRect*, const VRect* area, void*)
{
    // Only the given area is touched, so bands with separate areas never change the same sample.
    // Adding also shows a sample that was visited twice, which a plain copy would hide.
    for (int32_t r = area->top; r < area->bottom; ++r)
        for (int32_t c = area->left; c < area->right; ++c)
            for (int32_t k = 0; k <= d->LastChannel; ++k)
                ++*At(*d, r, c, k);
    return 0;
}

// Walks grids whose lines fall on neither the layer's edges nor the area's, then compares the
// whole layer with its state before. A gap between tiles shows as a missing 1, an overlap as 2 and
// a spill as a change outside the area.
TEST_F(LayerTransferTest, GridsWithAnOriginCoverTheAreaOnce)
{
    // A named object, so that it lasts until the end of the test and covers each grid size.
    const Workers workers(4);
    const VRect rect{0, 0, 700, 1300};
    // Inset from the layer on all four sides, which leaves a border where a write too far would
    // show.
    const VRect area{7, 9, 650, 1210};
    for (int32_t side : {128, 256, 1024}) {
        SCOPED_TRACE(side);
        ChannelPorts::SetTestTileGrid(VPoint{-37, 21}, VPoint{side, side});
        auto port = MakePort(rect);
        Paint(*port, Composite(0b111), rect, 0);
        const auto before = Dump(*port, Composite(0b111), rect);
        ASSERT_EQ(CPSLayerProcs::ApplyKernelInPlace(m_suite, &m_controller, *port, Composite(0b111), area,
                                                    false, AddOne, nullptr, true),
                  0);
        const auto after = Dump(*port, Composite(0b111), rect);
        const int32_t w = rect.right, h = rect.bottom;
        size_t wrong = 0;
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // The dump goes plane by plane, then row by row. With w = 1300 and h = 700,
                    // plane 1, row 2, column 3 lies at (700 + 2) * 1300 + 3 = 912603.
                    const size_t i = (size_t(k) * size_t(h) + size_t(y)) * size_t(w) + size_t(x);
                    const bool inside = y >= area.top && y < area.bottom && x >= area.left && x < area.right;
                    // The sum is cut to a byte because the kernel's increment wraps as well: 255
                    // becomes 0. Mismatches are counted, since an expectation per sample could
                    // print millions of messages.
                    wrong += after[i] != uint8_t(before[i] + (inside ? 1 : 0));
                }
        EXPECT_EQ(wrong, 0u);
        ChannelPorts::ResetTestControls();
    }
}

// Runs the same transfer over a layer without transparency and one with it. The layer is exactly
// one cell, so each transfer makes one call: calls[0] is the plain layer and calls[1] the one with
// transparency.
TEST_F(LayerTransferTest, TheMaskPointsAtTheTransparencyPlane)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect rect{0, 0, 64, 64};
    auto plain = MakePort(rect);
    auto withAlpha = MakePort(rect, 8, 0b111, 1);
    RecordingFilter filter;
    ASSERT_EQ(CPSLayerProcs::FilterLayerTiles(m_suite, &m_controller, *plain, Composite(0b111), rect, filter),
              0);
    ASSERT_EQ(CPSLayerProcs::FilterLayerTiles(m_suite, &m_controller, *withAlpha, Composite(0b111, 1), rect,
                                              filter),
              0);
    ASSERT_EQ(filter.calls.size(), 2u);
    EXPECT_EQ(filter.calls[0].source.Mask, nullptr);
    const TImageRect& image = filter.calls[1].source;
    ASSERT_NE(image.Mask, nullptr);
    // Transparency counts as a channel of the record and comes after the colours: planes 0 to 2
    // are colour and plane 3 is transparency.
    EXPECT_EQ(image.LastChannel, 3);
    const TImageMask& mask = filter.calls[1].sourceMask;
    EXPECT_EQ(mask.data, image.Data + 3 * image.PlaneStep);
    // The mask is a plane of the same buffer and not a copy, so it shares the image's steps. One
    // row and column offset reaches a pixel and its transparency alike.
    EXPECT_EQ(mask.rowBytes, image.RowStep);
    EXPECT_EQ(mask.colBytes, image.ColumnStep);
}

// Two layers painted alike go through the same filter, one with planar and one with interleaved
// buffers. The layout must not show in the result, in 8 or in 16 bits.
TEST_F(LayerTransferTest, InterleavedInPlaceLeavesWhatPlanarLeaves)
{
    const Workers workers(3);
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    const VRect rect{0, 0, 300, 260};
    const VRect area{5, 3, 290, 259};
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE(depth);
        auto planar = MakePort(rect, depth);
        auto interleaved = MakePort(rect, depth);
        Paint(*planar, Composite(0b111), rect, 1);
        Paint(*interleaved, Composite(0b111), rect, 1);
        // Kept for the inequality below: two transfers that both did nothing would also leave
        // equal layers.
        const auto original = Dump(*planar, Composite(0b111), rect);
        InvertOrCopyFilter invert;
        ASSERT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *planar, Composite(0b111), area,
                                                    false, invert),
                  0);
        ASSERT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *interleaved, Composite(0b111),
                                                    area, true, invert),
                  0);
        const auto a = Dump(*planar, Composite(0b111), rect);
        // Whole layers are compared, so the border outside the area has to agree too.
        EXPECT_EQ(a, Dump(*interleaved, Composite(0b111), rect));
        EXPECT_NE(a, original);
        // The byte pattern gives the exact value only at 8 bits; for 16 bits the test relies on
        // the two layouts agreeing. Position (10, 10) lies inside the area, which starts at row 5
        // and column 3.
        if (depth == 8) {
            EXPECT_EQ(Sample(*planar, 10, 10, 1), uint8_t(~Pattern(10, 10, 1, 1)));
        }
    }
}

// Moves an area of 200 rows and 300 columns to another corner of a second layer. The layers are
// painted with seeds 2 and 99, so a sample tells which layer it came from.
TEST_F(LayerTransferTest, LayerToLayerWritesAtTheGivenPosition)
{
    const Workers workers(4);
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    const VRect rect{0, 0, 400, 400};
    auto source = MakePort(rect);
    auto destination = MakePort(rect);
    Paint(*source, Composite(0b111), rect, 2);
    Paint(*destination, Composite(0b111), rect, 99);
    const VRect area{20, 30, 220, 330};
    const int32_t h = 50, v = 150; // the area's corner lands on (150, 50)
    // The filter that inverts in place hands samples on unchanged from layer to layer, so the
    // source's pattern is expected as it stands.
    InvertOrCopyFilter copy;
    for (bool interleaved : {false, true}) {
        ASSERT_EQ(CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *source, Composite(0b111),
                                                    *destination, Composite(0b111), area, h, v, interleaved,
                                                    !interleaved, copy),
                  0);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Sample(*destination, h, v, k), Pattern(area.left, area.top, k, 2));
            // The far corner, whose end coordinates are exclusive: source column 329 and row 219
            // land on column 50 + 299 = 349 and row 150 + 199 = 349.
            EXPECT_EQ(Sample(*destination, h + 299, v + 199, k), Pattern(329, 219, k, 2));
            // Just outside the moved area nothing changed.
            EXPECT_EQ(Sample(*destination, h + 300, v, k), Pattern(h + 300, v, k, 99));
            EXPECT_EQ(Sample(*destination, h, v - 1, k), Pattern(h, v - 1, k, 99));
        }
    }
}

// Writes sourceA - sourceB + 128 into the destination, plane by plane, through the
// records' own strides.
class DifferenceComposition : public CImageComposition
{
public:
    int16_t ComposeTile(const TImageRect* a, const TImageRect* b, const TImageRect* d, const VRect* areaA,
                        const VRect* areaB, const VRect* areaD) override
    {
        // Each record has its own area, so the loop counts offsets and adds them to each area's
        // corner. The size comes from the destination's area alone; the sources must cover at
        // least as much.
        for (int32_t r = 0; r < areaD->bottom - areaD->top; ++r)
            for (int32_t c = 0; c < areaD->right - areaD->left; ++c)
                for (int32_t k = 0; k <= d->LastChannel; ++k)
                    *At(*d, areaD->top + r, areaD->left + c, k) =
                        uint8_t(*At(*a, areaA->top + r, areaA->left + c, k) -
                                *At(*b, areaB->top + r, areaB->left + c, k) + 128);
        return 0;
    }
};

// Uses one layer as both sources, so the difference depends only on where the second is read. The
// positions are passed as column, then row: first the second source's, then the destination's.
TEST_F(LayerTransferTest, ComposeReadsTheSecondSourceAtItsPosition)
{
    const Workers workers(2);
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    const VRect rect{0, 0, 300, 300};
    auto first = MakePort(rect);
    auto destination = MakePort(rect);
    Paint(*first, Composite(0b111), rect, 3);
    const VRect area{10, 20, 150, 170};
    DifferenceComposition difference;
    // The second source at the area's own corner: the same positions as the first.
    ASSERT_EQ(CPSLayerProcs::ComposeLayers(m_suite, &m_controller, *first, Composite(0b111), *first,
                                           Composite(0b111), *destination, Composite(0b111), area, area.left,
                                           area.top, 100, 120, difference),
              0);
    // The area is 140 rows by 150 columns and its corner goes to column 100, row 120, so it ends
    // at row 260 and column 250.
    const auto moved = Dump(*destination, Composite(0b111), VRect{120, 100, 260, 250});
    EXPECT_EQ(moved, std::vector<uint8_t>(moved.size(), 128));
    // One column left of the moved area. The destination was never painted, so anything but 0
    // would be a write too far.
    EXPECT_EQ(Sample(*destination, 99, 120, 0), 0);

    // One column to the right: every difference is the pattern's step, -7.
    ASSERT_EQ(CPSLayerProcs::ComposeLayers(m_suite, &m_controller, *first, Composite(0b111), *first,
                                           Composite(0b111), *destination, Composite(0b111), area,
                                           area.left + 1, area.top, area.left, area.top, difference),
              0);
    // This result overlaps the first one in rows 120 to 150 and columns 100 to 170. A tile left
    // unwritten there would still hold 128.
    const auto shifted = Dump(*destination, Composite(0b111), area);
    EXPECT_EQ(shifted, std::vector<uint8_t>(shifted.size(), 121));
}

// A transfer finishes a tile, with its reads, its filter and its writes, before it reads the next.
// An error therefore leaves whole tiles done and the failing one untouched. Both ways of getting
// buffers are run.
TEST_F(LayerTransferTest, AReadFailureStopsBeforeItsTile)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect rect{0, 0, 128, 192}; // two rows of three tiles
    for (bool pooled : {true, false}) {
        SCOPED_TRACE(pooled ? "pooled" : "static slots");
        ChannelPorts::ResetTestControls();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
        // The object is never called directly. While it exists, transfers take their buffers from
        // its pool; with a null pointer they use the static slots.
        std::unique_ptr<CPSLayerProcs> service =
            pooled ? std::make_unique<CPSLayerProcs>(&m_controller) : nullptr;
        auto port = MakePort(rect);
        Paint(*port, Composite(0b111), rect, 4);
        // Sets the call counts back to zero, so that calls made while painting don't enter the
        // counts below.
        ChannelPorts::ResetTestControls();
        // Tile 5 is the second of the second row; its third channel is read 4 x 3 + 3rd.
        ChannelPorts::FailCall("ReadPixelsFromLevel", 15, -1234);
        InvertOrCopyFilter invert;
        EXPECT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *port, Composite(0b111), rect,
                                                    false, invert),
                  -1234);
        // Tiles 1 to 4 wrote their three channels each. Tile 5 had two channels read when the
        // third failed, and none of it is written.
        EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 4 * 3);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Sample(*port, 130, 10, k), uint8_t(~Pattern(130, 10, k, 4))); // tile 3
            EXPECT_EQ(Sample(*port, 10, 70, k), uint8_t(~Pattern(10, 70, k, 4)));   // tile 4
            EXPECT_EQ(Sample(*port, 70, 70, k), Pattern(70, 70, k, 4));             // tile 5
            EXPECT_EQ(Sample(*port, 130, 70, k), Pattern(130, 70, k, 4));           // tile 6
        }
        if (pooled) {
            ASSERT_EQ(CPSLayerProcs::PoolCount(), 1);
            // Starts as true, so the check below passes only if PoolBuffer really reports the
            // buffer as free.
            bool inUse = true;
            CTileBufferPlus* b = CPSLayerProcs::PoolBuffer(0, &inUse);
            EXPECT_FALSE(inUse);
            EXPECT_FALSE(b->IsLocked());
        }
        // Holds on both passes and after an error: no fallback buffer may outlive its transfer.
        EXPECT_EQ(CPSLayerProcs::StaticTileBuffer(CPSLayerProcs::kSlotA), nullptr);
    }
}

// One column of two tiles goes through three kinds of failure with the same service, so buffers
// not handed back by one would show in the pool at the end.
TEST_F(LayerTransferTest, FailuresOfWritesAndOperations)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect rect{0, 0, 64, 128};
    auto port = MakePort(rect);
    CPSLayerProcs service(&m_controller);

    // A failing write leaves the tile's remaining channels unwritten.
    ChannelPorts::FailCall("WritePixelsToBaseLevel", 2, -5555);
    InvertOrCopyFilter invert;
    EXPECT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *port, Composite(0b111), rect, false,
                                                invert),
              -5555);
    // The failed call counts too: the first channel went out, the second failed and the third was
    // not tried. The three reads show that the second tile was never begun.
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 2);
    EXPECT_EQ(Calls("ReadPixelsFromLevel"), 3);

    // An operation's failure on the second tile: its code, the second tile unwritten.
    ChannelPorts::ResetTestControls();
    // The counts start again here, so the check below covers this transfer alone.
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    RecordingFilter failing;
    failing.failOnCall = 1;
    EXPECT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *port, Composite(0b111), rect, false,
                                                failing),
              -4321);
    // All from the first tile. The second was read and filtered, but its failure comes before its
    // writes.
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 3);

    // A throwing operation is -1.
    RecordingFilter throwing;
    // The exception must not leave the transfer, which turns it into a code. This run is
    // interleaved, which brings the second buffer shape into the pool.
    throwing.throwOnCall = true;
    EXPECT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *port, Composite(0b111), rect, true,
                                                throwing),
              -1);
    for (int32_t i = 0; i < CPSLayerProcs::PoolCount(); ++i) {
        bool inUse = true;
        EXPECT_FALSE(CPSLayerProcs::PoolBuffer(i, &inUse)->IsLocked());
        EXPECT_FALSE(inUse);
    }
    // Two shapes were used (planar and interleaved), each buffer reused from then on.
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 2);
}

// The filter looks at the caller's views during each call, since their state between tiles can't
// be seen afterwards. One row of three tiles makes the lag in the bounds visible.
TEST_F(LayerTransferTest, ViewsShowSourcePlanesAsOfThePreviousTile)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect rect{0, 0, 64, 192};
    auto source = MakePort(rect);
    auto destination = MakePort(rect);
    TImageRect views[2]{};
    // Marker values: the transfer fills in the data and the planes of a view but has to leave Kind
    // and Depth as the caller set them.
    views[0].Kind = 2;
    views[0].Depth = 99;
    views[1].Kind = 42;
    // Position 0 is a plane of the source; position 5 lies past its three planes, 0 to 2.
    const int32_t positions[2] = {0, 5};
    RecordingFilter filter;
    filter.views = views;
    ASSERT_EQ(CPSLayerProcs::FilterLayerToLayerWithViews(m_suite, &m_controller, *source, Composite(0b111),
                                                         *destination, Composite(0b111), rect, 0, 0, 2,
                                                         positions, views, filter),
              0);
    ASSERT_EQ(filter.seenViews.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
        const TImageRect& seen = filter.seenViews[t];
        EXPECT_EQ(seen.Kind, 2);
        EXPECT_EQ(seen.Depth, 99);
        EXPECT_EQ(seen.Data, filter.calls[t].source.Data);
        EXPECT_EQ(seen.LastChannel, 2);
        // The bounds the source record had before this tile moved it.
        EXPECT_EQ(seen.Bounds.left, t == 0 ? 0 : int32_t(t - 1) * 64);
    }
    // With no plane at position 5 the second view is passed over, so it keeps its marker and its
    // null pointer.
    EXPECT_EQ(views[1].Kind, 42);
    EXPECT_EQ(views[1].Data, nullptr);
}

// Selects the largest set of channels in one transfer to see that the per-channel ports and the
// record hold them all.
TEST_F(LayerTransferTest, ASelectionOfEveryChannelFitsThePortArray)
{
    // Small cells keep the buffer small in spite of the many planes: 392 planes of 8 x 8 bytes are
    // 25088 bytes. The 4 x 4 layer is still a single tile.
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{8, 8});
    CPILayerPort port(m_suite, kRgb, "all", 8);
    ChannelSelection all{};
    // Sets the low 56 bits of each mask word. The 1 has to be 64 bits wide, since a shift by 56
    // would overflow an int.
    for (uint64_t& m : all.mask)
        m = (uint64_t{1} << 56) - 1;
    ASSERT_EQ(port.SetChannels(all), 0);
    ASSERT_EQ(port.SetRect(VRect{0, 0, 4, 4}), 0);
    RecordingFilter filter;
    ASSERT_EQ(CPSLayerProcs::FilterLayerTiles(m_suite, &m_controller, port, all, VRect{0, 0, 4, 4}, filter),
              0);
    ASSERT_EQ(filter.calls.size(), 1u);
    EXPECT_EQ(filter.calls[0].source.LastChannel, 391);
    EXPECT_EQ(Calls("ReadPixelsFromLevel"), 392);
}

// Inverts its tile and, on every call, runs a whole transfer of its own over another
// layer, as a chain rendered inside a layer that itself renders through a chain does.
class NestingFilter : public InvertOrCopyFilter
{
public:
    // Has to be set before the transfer starts; calling an empty std::function throws.
    std::function<int16_t()> inner;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* area) override
    {
        // Runs once the outer tile is in its buffer and before it is inverted, so an inner
        // transfer that took the same buffer would spoil the outer pixels. A nonzero status
        // becomes this filter's own and leaves the tile alone.
        if (const int16_t status = inner())
            return status;
        return InvertOrCopyFilter::FilterTile(source, destination, sourceArea, area);
    }
    // Keeps it at one inner transfer per outer tile, which the count of six relies on.
    bool CanFilterInBands() override { return false; }
};

TEST_F(LayerTransferTest, ATransferInsideAnotherKeepsTheOuterBuffers)
{
    // Without a registered service both transfers use fallback slots: the inner one
    // must neither hand the outer its buffer nor free it under the outer's write.
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect rect{0, 0, 100, 130};
    // Smaller than a grid cell, so each inner transfer is one tile, and different in size from the
    // outer layer.
    const VRect cell{0, 0, 40, 50};
    auto outer = MakePort(rect);
    auto inner = MakePort(cell);
    Paint(*outer, Composite(0b111), rect, 3);
    Paint(*inner, Composite(0b111), cell, 8);
    const auto outerBefore = Dump(*outer, Composite(0b111), rect);
    const auto innerBefore = Dump(*inner, Composite(0b111), cell);
    struct Case
    {
        const char* what;
        bool innerCopies; // a copy through the walk rather than a filtered transfer
    };
    for (const Case c : {Case{"filter in a filter", false}, Case{"copy in a filter", true}}) {
        SCOPED_TRACE(c.what);
        // The same seeds bring back the state of the two dumps above, so one pair of dumps serves
        // both cases.
        Paint(*outer, Composite(0b111), rect, 3);
        Paint(*inner, Composite(0b111), cell, 8);
        int calls = 0;
        InvertOrCopyFilter invert;
        NestingFilter nesting;
        // Captures by reference, which holds because the transfer calls it only while these locals
        // are alive.
        nesting.inner = [&]() -> int16_t {
            ++calls;
            if (c.innerCopies)
                return CPSLayerProcs::CopyLayerTiles(m_suite, &m_controller, *inner, Composite(0b111), *inner,
                                                     Composite(0b111), cell, 0, 0);
            return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *inner, Composite(0b111), cell,
                                                     false, invert);
        };
        ASSERT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *outer, Composite(0b111), rect,
                                                    false, nesting),
                  0);
        EXPECT_EQ(calls, 6); // 2 x 3 tiles of 64 over 100 x 130
        const auto outerAfter = Dump(*outer, Composite(0b111), rect);
        ASSERT_EQ(outerAfter.size(), outerBefore.size());
        // Stops at the first wrong sample and prints its index, instead of reporting a whole
        // spoiled tile.
        for (size_t i = 0; i < outerAfter.size(); ++i)
            ASSERT_EQ(outerAfter[i], uint8_t(~outerBefore[i])) << i;
        // Inverted an even number of times, or copied onto itself: as it was.
        EXPECT_EQ(Dump(*inner, Composite(0b111), cell), innerBefore);
        EXPECT_EQ(CPSLayerProcs::StaticTileBuffer(CPSLayerProcs::kSlotA), nullptr);
    }
}

// Follows the buffers over several transfers: freed at once without a service, kept and reused
// with one.
TEST_F(LayerTransferTest, PooledBuffersServeTransferAfterTransfer)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect rect{0, 0, 100, 100};
    auto port = MakePort(rect);
    InvertOrCopyFilter invert;
    // Without a service the fallback slots are freed when the transfer ends.
    ASSERT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *port, Composite(0b111), rect, false,
                                                invert),
              0);
    EXPECT_EQ(CPSLayerProcs::StaticTileBuffer(CPSLayerProcs::kSlotA), nullptr);
    CPSLayerProcs service(&m_controller);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *port, Composite(0b111), rect,
                                                    false, invert),
                  0);
    // Each transfer handed its buffer back, so the next found one of the right shape and the pool
    // didn't grow.
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 1);
    // Two layer-to-layer pairs of the same shape take two buffers.
    ASSERT_EQ(CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *port, Composite(0b111), *port,
                                                Composite(0b111), rect, 0, 0, false, false, invert),
              0);
    // Source and destination need a buffer each at the same time, though they are the same layer.
    // The one already there has the right shape, so only one is added.
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 2);
}

} // namespace
} // namespace tvrk::porttest
