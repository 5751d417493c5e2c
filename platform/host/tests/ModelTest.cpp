// The document model: sample scales, tiled planes, composite, history, resources.

#include "platform/host/tests/TestDocuments.h"

#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/PackBits.h"
#include "platform/host/doc/Compositor.h"
#include "platform/host/doc/DocumentHistory.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/ResourceBlockCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace tvrk::host {
namespace {

using base::ByteReader;
using base::ByteWriter;
using base::FileFormatError;

TEST(SampleScale, EightBitToHostSixteen)
{
    const std::pair<uint8_t, uint16_t> cases[] = {{0, 0}, {1, 129}, {128, 16448}, {255, 32768}};
    for (auto [b, v] : cases) {
        EXPECT_EQ(Scale8To16(b), v) << int(b);
        EXPECT_EQ(Scale16To8(v), b) << v;
    }
}

// Each 8-bit step of the 16-bit scale, at both of its ends; the one exact half
// (16384, 127.5) rounds up; values above the scale count as its maximum.
TEST(SampleScale, SixteenToEightRoundsToTheNearestStep)
{
    const std::pair<uint16_t, uint8_t> cases[] = {
        {0, 0},       {64, 0},      {65, 1},      {16383, 127}, {16384, 128}, {16385, 128},
        {32703, 254}, {32704, 255}, {32768, 255}, {32769, 255}, {65535, 255},
    };
    for (auto [v, b] : cases)
        EXPECT_EQ(Scale16To8(v), b) << v;
}

TEST(SampleScale, HostValuesSurviveTheFileScale)
{
    for (uint32_t v = 0; v <= 32768; ++v)
        ASSERT_EQ(ScaleFileToHost16(ScaleHostToFile16(uint16_t(v))), v);
    EXPECT_EQ(ScaleHostToFile16(16384), 32768); // Lab zero
    EXPECT_EQ(ScaleFileToHost16(65535), 32768);
    // Just past a half rounds up, just short of one rounds down (65534 is 32767.49998).
    EXPECT_EQ(ScaleFileToHost16(0), 0);
    EXPECT_EQ(ScaleFileToHost16(1), 1);
    EXPECT_EQ(ScaleFileToHost16(65534), 32767);
    EXPECT_EQ(ScaleHostToFile16(40000), 65535); // beyond the scale counts as its maximum
}

TEST(TiledPlane, RowsCrossTilesAndCopiesShareUntilWritten)
{
    TiledPlane p(10, 7, 2, 5, 3, 2); // tiles of 3 x 2
    EXPECT_EQ(p.Get(9, 6), 5u);
    EXPECT_EQ(p.AllocatedTiles(), 0u);
    std::vector<uint16_t> row(8);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint16_t(100 + i);
    p.WriteRow(3, 1, 8, row.data());
    std::vector<uint16_t> back(10);
    p.ReadRow(3, 0, 10, back.data());
    EXPECT_EQ(back, (std::vector<uint16_t>{5, 100, 101, 102, 103, 104, 105, 106, 107, 5}));
    EXPECT_EQ(p.AllocatedTiles(), 3u); // columns 1..8 lie in three tiles of one tile row

    TiledPlane copy = p;
    copy.Set(4, 3, 7);
    EXPECT_EQ(p.Get(4, 3), 103u);
    EXPECT_EQ(copy.Get(4, 3), 7u);
    EXPECT_FALSE(p.SameSamples(copy));
    EXPECT_THROW(p.ReadRow(7, 0, 1, back.data()), std::out_of_range);
    EXPECT_THROW(p.WriteRow(0, 5, 6, row.data()), std::out_of_range);
}

// Rectangles go tile by tile: each gives the rows row-by-row reads and writes give, across
// tile edges, at the plane's edges, over tiles without memory (the fill) and over tiles a
// copy still shares (which keeps its samples), into memory with a row stride of its own.
TEST(TiledPlane, RectanglesGiveWhatTheirRowsGive)
{
    const struct
    {
        int32_t y, x, rows, count;
        ptrdiff_t stride; // samples a row of the caller's memory
    } cases[] = {
        {0, 0, 7, 10, 13}, // the whole plane, edge tiles short
        {1, 1, 4, 7, 13},  // inside tiles on every side
        {2, 3, 2, 3, 13},  // one tile exactly
        {6, 9, 1, 1, 13},  // the last sample
        {3, 2, 0, 5, 13},  // no rows
        {5, 0, 2, 10, 13}, // the short last tile row
        // Rows as long as a tile's: whole tiles go as one block.
        {0, 3, 7, 3, 3},
        {1, 6, 5, 3, 3},
        {2, 9, 3, 1, 3}, // the short last tile column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "," + std::to_string(c.x) + " " + std::to_string(c.rows) + "x" +
                     std::to_string(c.count) + " in rows of " + std::to_string(c.stride));
        TiledPlane byRows(10, 7, 2, 5, 3, 2), byRect(10, 7, 2, 5, 3, 2); // tiles of 3 x 2
        for (TiledPlane* p : {&byRows, &byRect})
            p->Set(4, 0, 9); // one tile with memory, the others the fill
        const TiledPlane before = byRect;
        const ptrdiff_t stride = c.stride;
        std::vector<uint16_t> samples(size_t(stride) * 7);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = uint16_t(1000 + i);
        for (int32_t r = 0; r < c.rows; ++r)
            byRows.WriteRow(c.y + r, c.x, c.count, samples.data() + r * stride);
        byRect.WriteRect(c.y, c.x, c.rows, c.count, samples.data(), stride * 2);
        EXPECT_TRUE(byRect.SameSamples(byRows));
        TiledPlane untouched(10, 7, 2, 5, 3, 2);
        untouched.Set(4, 0, 9);
        EXPECT_TRUE(before.SameSamples(untouched)); // the copy kept its own
        std::vector<uint16_t> rows(samples.size(), 7), rect(samples.size(), 7);
        const TiledPlane& read = before; // partly the fill
        for (int32_t r = 0; r < c.rows; ++r)
            read.ReadRow(c.y + r, c.x, c.count, rows.data() + r * stride);
        read.ReadRect(c.y, c.x, c.rows, c.count, rect.data(), stride * 2);
        EXPECT_EQ(rect, rows);
    }
    TiledPlane p(10, 7, 2, 5, 3, 2);
    std::vector<uint16_t> memory(100);
    EXPECT_THROW(p.ReadRect(6, 0, 2, 1, memory.data(), 2), std::out_of_range);
    EXPECT_THROW(p.WriteRect(0, 8, 1, 3, memory.data(), 6), std::out_of_range);
    EXPECT_THROW(p.WriteRect(-1, 0, 1, 1, memory.data(), 2), std::out_of_range);
}

// A rectangle copied from another plane gives what reading it and writing its rows give,
// whatever the two grids (one grid, one grid moved by whole tiles, cells cut otherwise,
// tiles of other sizes), over tiles of either plane without memory, at both planes' edges,
// and leaves a copy that shares the destination's tiles as it was. Asked to, a tile the
// rectangle covers whole with the destination's fill value gives its memory back (the
// source's never-written tiles and its tiles holding that value), and only then.
TEST(TiledPlane, CopiedRectanglesGiveWhatTheirReadAndWriteGive)
{
    // The source: from's samples at a few places, a one-sample tile holding 5 in memory.
    const auto source = [](int32_t width, int32_t height, uint32_t fill, int32_t tileW, int32_t tileH) {
        TiledPlane from(width, height, 2, fill, tileW, tileH);
        from.Set(4, 0, 9);
        std::vector<uint16_t> row(8);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint16_t(300 + i);
        from.WriteRow(3, 1, 8, row.data());
        from.Set(9, 6, 5);
        return from;
    };
    // The destination: 10 x 7 in tiles of 3 x 2 (the last column and row short), fill 5,
    // two tiles written.
    const auto destination = [] {
        TiledPlane to(10, 7, 2, 5, 3, 2);
        to.Set(0, 0, 1);
        to.Set(7, 5, 2);
        return to;
    };
    const TiledPlane sameGrid = source(10, 7, 5, 3, 2), otherFill = source(10, 7, 6, 3, 2),
                     otherTiles = source(12, 9, 5, 4, 3);
    const struct
    {
        const char* name;
        const TiledPlane& from;
        int32_t fromY, fromX, y, x, rows, count;
        bool releaseFill;
        int allocated; // tiles holding memory after the copy, or -1: not counted
    } cases[] = {
        {"one grid, the whole plane", sameGrid, 0, 0, 0, 0, 7, 10, false, 16},
        // Tiles of from's samples keep memory; the rest hold 5 (never written, or the
        // one-sample tile) and give theirs back, the destination's two written tiles too.
        {"one grid, fill tiles given back", sameGrid, 0, 0, 0, 0, 7, 10, true, 4},
        // 6 differs from the destination's fill: only the tile holding 5 goes.
        {"another fill value", otherFill, 0, 0, 0, 0, 7, 10, true, 15},
        {"moved by whole tiles", sameGrid, 2, 3, 0, 0, 5, 7, true, -1},
        {"cells cut otherwise", sameGrid, 1, 1, 2, 3, 4, 6, true, -1},
        {"cells cut otherwise, nothing given back", sameGrid, 1, 2, 0, 0, 6, 8, false, -1},
        {"tiles of other sizes", otherTiles, 1, 2, 0, 0, 7, 10, true, -1},
        {"the planes' last samples", sameGrid, 5, 8, 5, 8, 2, 2, true, -1},
        {"no rows", sameGrid, 0, 0, 3, 3, 0, 4, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> samples(size_t(c.rows) * size_t(c.count));
        c.from.ReadRect(c.fromY, c.fromX, c.rows, c.count, samples.data(), ptrdiff_t(c.count) * 2);
        TiledPlane expected = destination();
        expected.WriteRect(c.y, c.x, c.rows, c.count, samples.data(), ptrdiff_t(c.count) * 2);
        TiledPlane copied = destination();
        const TiledPlane sharing = copied;
        copied.CopyRect(c.from, c.fromY, c.fromX, c.y, c.x, c.rows, c.count, c.releaseFill);
        EXPECT_TRUE(copied.SameSamples(expected));
        EXPECT_TRUE(sharing.SameSamples(destination()));
        if (c.allocated >= 0) {
            EXPECT_EQ(copied.AllocatedTiles(), size_t(c.allocated));
        }
    }
    TiledPlane to = destination();
    const TiledPlane eightBit(10, 7, 1, 0, 3, 2);
    EXPECT_THROW(to.CopyRect(to, 0, 0, 2, 3, 2, 2, false), std::invalid_argument);
    EXPECT_THROW(to.CopyRect(eightBit, 0, 0, 0, 0, 2, 2, false), std::invalid_argument);
    EXPECT_THROW(to.CopyRect(sameGrid, 6, 0, 0, 0, 2, 2, false), std::out_of_range);
    EXPECT_THROW(to.CopyRect(sameGrid, 0, 0, 0, 9, 1, 2, false), std::out_of_range);
    EXPECT_THROW(to.CopyRect(sameGrid, -1, 0, 0, 0, 1, 1, false), std::out_of_range);
}

// Rows written a band at a time leave the tiles that would hold only the fill value
// without memory, and read back as written.
TEST(TiledPlane, BandsLeaveFillTilesUnallocated)
{
    TiledPlane p(10, 7, 2, 5, 3, 2); // tiles of 3 x 2: 4 across, 4 down
    std::vector<uint16_t> rows(10 * 7, 5);
    rows[1 * 10 + 4] = 9; // row 1, tile column 1 (tile row 0)
    rows[6 * 10 + 9] = 8; // the bottom row's last sample: a tile of one row and one column
    PlaneRowWriter w(p);
    for (int32_t y = 0; y < 7; ++y)
        w.Put(y, rows.data() + size_t(y) * 10);
    EXPECT_EQ(p.AllocatedTiles(), 2u);
    std::vector<uint16_t> back(10);
    for (int32_t y = 0; y < 7; ++y) {
        p.ReadRow(y, 0, 10, back.data());
        EXPECT_EQ(back, std::vector<uint16_t>(rows.begin() + y * 10, rows.begin() + y * 10 + 10)) << y;
    }
    // A tile that already holds memory takes the fill value like any other.
    p.WriteRows(0, 2, std::vector<uint16_t>(20, 5).data());
    EXPECT_EQ(p.Get(4, 1), 5u);
    EXPECT_THROW(p.WriteRows(6, 2, rows.data()), std::out_of_range);
    // A plane whose every sample is written may take its first sample's value as fill.
    TiledPlane q(10, 7, 2, 0, 3, 2);
    PlaneRowWriter adopting(q, true);
    for (int32_t y = 0; y < 7; ++y)
        adopting.Put(y, rows.data() + size_t(y) * 10);
    EXPECT_EQ(q.FillValue(), 5u);
    EXPECT_EQ(q.AllocatedTiles(), 2u);
    EXPECT_EQ(q.Get(4, 1), 9u);
    EXPECT_EQ(q.Get(9, 6), 8u);
    EXPECT_EQ(q.Get(0, 0), 5u);
    // Rows come in order, each once.
    PlaneRowWriter again(p);
    EXPECT_THROW(again.Put(1, rows.data()), std::logic_error);
    again.Put(0, rows.data());
    EXPECT_THROW(again.Put(0, rows.data()), std::logic_error);
}

// A write that brings only the fill value over exactly one tile's part of the plane gives
// that tile's memory back, and the plane reads as it would after the write; any other
// write is left to the caller, nothing changed. A copy sharing the tile keeps its samples.
TEST(TiledPlane, AWholeTileOfTheFillValueGivesItsMemoryBack)
{
    struct Case
    {
        const char* what;
        int32_t y, x, rows, count;
        int32_t differentAt; // index of a sample that is not the fill value, -1 none
        bool released;
    };
    const Case cases[] = {
        {"an inner tile", 2, 3, 2, 3, -1, true},
        {"the last column's narrow tile", 2, 9, 2, 1, -1, true},
        {"the bottom row's short tile", 6, 3, 1, 3, -1, true},
        {"the corner tile of one sample", 6, 9, 1, 1, -1, true},
        {"a last sample off the fill", 2, 3, 2, 3, 5, false},
        {"a first sample off the fill", 2, 3, 2, 3, 0, false},
        {"half a tile", 2, 3, 1, 3, -1, false},
        {"a tile and a half", 2, 3, 2, 5, -1, false},
        {"off the grid", 3, 3, 2, 3, -1, false},
        {"outside the plane", 8, 0, 2, 3, -1, false},
    };
    for (const Case& c : cases) {
        TiledPlane p(10, 7, 2, 5, 3, 2); // tiles of 3 x 2: 4 across, 4 down
        for (int32_t y = 0; y < 7; ++y)
            p.WriteRow(y, 0, 10, std::vector<uint16_t>(10, uint16_t(100 + y)).data());
        const TiledPlane copy = p;
        const size_t held = p.AllocatedTiles();
        // Rows two samples wider than the write: the padding is not the write's.
        const size_t stride = size_t(c.count + 2);
        std::vector<uint16_t> src(stride * size_t(std::max(c.rows, 1)), 5);
        for (int32_t r = 0; r < c.rows; ++r)
            src[size_t(r) * stride + size_t(c.count)] = 77;
        if (c.differentAt >= 0)
            src[size_t(c.differentAt / c.count) * stride + size_t(c.differentAt % c.count)] = 6;
        const bool released = p.ReleaseIfFillTile(c.y, c.x, c.rows, c.count,
                                                  reinterpret_cast<const uint8_t*>(src.data()), stride * 2);
        EXPECT_EQ(released, c.released) << c.what;
        EXPECT_EQ(p.AllocatedTiles(), held - (c.released ? 1 : 0)) << c.what;
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const bool inside =
                    c.released && y >= c.y && y < c.y + c.rows && x >= c.x && x < c.x + c.count;
                ASSERT_EQ(p.Get(x, y), inside ? 5u : uint32_t(100 + y)) << c.what << " at " << x << "," << y;
                ASSERT_EQ(copy.Get(x, y), uint32_t(100 + y)) << c.what << ": the copy at " << x << "," << y;
            }
    }
    // A plane never written has nothing to give back and already reads the fill value.
    TiledPlane fresh(10, 7, 2, 5, 3, 2);
    const std::vector<uint16_t> fill(6, 5);
    EXPECT_TRUE(fresh.ReleaseIfFillTile(0, 0, 2, 3, reinterpret_cast<const uint8_t*>(fill.data()), 6));
    EXPECT_EQ(fresh.AllocatedTiles(), 0u);
}

// The tile pool is the process's: the blocks of one size that earlier tests (or an earlier
// repeat of the same test) left in it are held aside while it lives, so that a test sees
// the pool of that size empty, and the pool holds them again, and only them, afterwards.
class KeptBlocksAside
{
public:
    explicit KeptBlocksAside(size_t bytes) : bytes_(bytes), found_(TakeAll(bytes)) {}
    ~KeptBlocksAside()
    {
        for (void* block : TakeAll(bytes_))
            ::operator delete(block);
        for (void* block : found_)
            tilememory::Give(block, bytes_);
    }
    KeptBlocksAside(const KeptBlocksAside&) = delete;
    KeptBlocksAside& operator=(const KeptBlocksAside&) = delete;

private:
    static std::vector<void*> TakeAll(size_t bytes)
    {
        std::vector<void*> taken;
        for (;;) {
            const size_t before = tilememory::Kept();
            void* block = tilememory::Take(bytes);
            if (tilememory::Kept() == before) {
                // None of that size was left: the block is a new one from the system.
                ::operator delete(block);
                return taken;
            }
            taken.push_back(block);
        }
    }
    size_t bytes_;
    std::vector<void*> found_;
};

// Tile memory given back serves the next tile of its size, whichever thread asks; small
// blocks and what would pass the bound go back to the system.
TEST(TileMemory, BlocksGivenBackServeTheNextTilesOfTheirSize)
{
    const size_t tile = 256 * 256;
    const KeptBlocksAside aside(tile);
    const size_t kept = tilememory::Kept();
    ASSERT_LE(kept + 3 * tile, tilememory::kKeptAtMost) << "room in the pool for this test's blocks";
    void* block = tilememory::Take(tile);
    ASSERT_NE(block, nullptr);
    tilememory::Give(block, tile);
    EXPECT_EQ(tilememory::Kept(), kept + tile);
    void* again = nullptr;
    std::thread([&] { again = tilememory::Take(tile); }).join();
    EXPECT_EQ(again, block) << "taken back on another thread";
    EXPECT_EQ(tilememory::Kept(), kept);
    tilememory::Give(again, tile);

    void* small = tilememory::Take(64);
    tilememory::Give(small, 64);
    EXPECT_EQ(tilememory::Kept(), kept + tile) << "a small block is not kept";
    const size_t huge = tilememory::kKeptAtMost + tile;
    tilememory::Give(tilememory::Take(huge), huge);
    EXPECT_EQ(tilememory::Kept(), kept + tile) << "nothing kept past the bound";

    // A plane's tiles go the same way: released tiles are kept, and the next plane takes them.
    {
        TiledPlane p(512, 256, 1, 0, 256, 256);
        p.Set(0, 0, 1);
        EXPECT_EQ(tilememory::Kept(), kept) << "the kept block made the first tile";
        p.Set(300, 0, 1);
        EXPECT_EQ(p.AllocatedTiles(), 2u);
    }
    EXPECT_EQ(tilememory::Kept(), kept + 2 * tile);
}

// Writers of different tile rows of a prepared plane, on threads at once, give what one
// writer gives; a writer left in the middle of a tile row leaves the rows below as fill.
TEST(TiledPlane, TileRowsWrittenOnThreadsAtOnce)
{
    std::vector<uint16_t> rows(10 * 7, 5);
    rows[1 * 10 + 4] = 9; // tile row 0 (rows 0-1), its second row only
    rows[3 * 10 + 0] = 7; // tile row 1
    rows[6 * 10 + 9] = 8; // tile row 3: the bottom row, alone
    auto row = [&](int32_t y) { return rows.data() + size_t(y) * 10; };
    TiledPlane one(10, 7, 2, 5, 3, 2);
    PlaneRowWriter whole(one);
    for (int32_t y = 0; y < 7; ++y)
        whole.Put(y, row(y));

    TiledPlane many(10, 7, 2, 5, 3, 2);
    PlaneRowWriter::Prepare(many);
    std::vector<std::thread> threads;
    for (int32_t y0 : {0, 2, 4, 6})
        threads.emplace_back([&, y0] {
            PlaneRowWriter band(many, y0, std::min(7, y0 + 2));
            for (int32_t y = y0; y < std::min(7, y0 + 2); ++y)
                band.Put(y, row(y));
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(many.SameSamples(one));
    EXPECT_EQ(many.AllocatedTiles(), 3u);
    EXPECT_EQ(one.AllocatedTiles(), 3u);
    EXPECT_THROW(PlaneRowWriter(many, 6, 8), std::out_of_range);

    TiledPlane left(10, 7, 2, 5, 3, 2);
    {
        PlaneRowWriter band(left, 2, 4);
        band.Put(2, std::vector<uint16_t>(10, 6).data());
    }
    EXPECT_EQ(left.Get(0, 2), 6u);
    EXPECT_EQ(left.Get(9, 3), 5u);
    EXPECT_EQ(left.AllocatedTiles(), 4u);
}

// Tile memory made apart from the plane and put in place after: only tiles that still
// have none get it, holding the fill value; a tile written in between keeps its samples,
// shared tiles are left to MakeWritable, and nothing is put in place once the grid or the
// fill changed.
TEST(TiledPlane, FreshTilesGoOnlyWhereNoTileIs)
{
    const auto planeWithTable = [] {
        TiledPlane p(10, 7, 2, 5, 3, 2); // tiles of 3 x 2
        PlaneRowWriter::Prepare(p);
        return p;
    };
    // Rows 1-2, columns 2-6: tile rows 0 and 1, tile columns 0, 1 and 2.
    TiledPlane p = planeWithTable();
    EXPECT_EQ(p.MakeFreshTiles(1, 2, 2, 5).tiles.size(), 6u);
    p.Set(4, 1, 9); // a tile of the area gets memory of its own
    TiledPlane::FreshTiles fresh = p.MakeFreshTiles(1, 2, 2, 5);
    EXPECT_EQ(fresh.tiles.size(), 5u);
    p.Set(7, 2, 8); // and another one, after the memory was made
    p.AdoptTiles(std::move(fresh));
    EXPECT_EQ(p.AllocatedTiles(), 6u);
    EXPECT_TRUE(p.AreaWritable(1, 2, 2, 5));
    EXPECT_EQ(p.Get(4, 1), 9u);
    EXPECT_EQ(p.Get(7, 2), 8u);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            if ((x == 4 && y == 1) || (x == 7 && y == 2))
                continue;
            ASSERT_EQ(p.Get(x, y), 5u) << x << "," << y;
        }

    // A copy shares the tiles: none is fresh, MakeWritable copies them.
    TiledPlane copy = p;
    EXPECT_TRUE(copy.MakeFreshTiles(1, 2, 2, 5).tiles.empty());
    EXPECT_FALSE(copy.AreaWritable(1, 2, 2, 5));

    // The fill changed in between: the fresh memory would show the old fill.
    TiledPlane refilled = planeWithTable();
    TiledPlane::FreshTiles stale = refilled.MakeFreshTiles(0, 0, 7, 10);
    EXPECT_EQ(stale.tiles.size(), 16u);
    refilled.Fill(6);
    PlaneRowWriter::Prepare(refilled);
    refilled.AdoptTiles(std::move(stale));
    EXPECT_EQ(refilled.AllocatedTiles(), 0u);
    EXPECT_EQ(refilled.Get(0, 0), 6u);
    // A plane without its table of tiles gets none.
    TiledPlane bare(10, 7, 2, 5, 3, 2);
    EXPECT_TRUE(bare.MakeFreshTiles(0, 0, 7, 10).tiles.empty());
}

TEST(PackBits, RoundTripsRunsAndLiterals)
{
    std::mt19937 rng(7);
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, {1}, {1, 1}, {1, 2}, std::vector<uint8_t>(300, 9), {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5}, [&] {
            std::vector<uint8_t> v(1000);
            for (auto& b : v)
                b = uint8_t(rng() % 3 == 0 ? 0 : rng());
            return v;
        }()};
    for (const auto& in : inputs) {
        std::vector<uint8_t> coded;
        base::PackBits::Encode(in.data(), in.size(), coded);
        EXPECT_LE(coded.size(), base::PackBits::MaxEncodedSize(in.size()));
        std::vector<uint8_t> out(in.size());
        ASSERT_TRUE(base::PackBits::Decode(coded.data(), coded.size(), out.data(), out.size()));
        EXPECT_EQ(out, in);
    }
    uint8_t dst[4];
    const uint8_t overrun[] = {0xFD, 7}; // four sevens into three bytes
    EXPECT_FALSE(base::PackBits::Decode(overrun, 2, dst, 3));
    const uint8_t shortLiteral[] = {3, 1, 2};
    EXPECT_FALSE(base::PackBits::Decode(shortLiteral, 3, dst, 4));
    const uint8_t noop[] = {0x80, 0xFD, 7};
    EXPECT_TRUE(base::PackBits::Decode(noop, 3, dst, 4));
}

// The byte-at-a-time coder the wide scans replaced: the files written before
// must come out byte for byte the same.
std::vector<uint8_t> PackBitsOneByteAtATime(const uint8_t* src, size_t n)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < n && lit < 128) {
            if (i + lit + 2 < n && src[i + lit] == src[i + lit + 1] && src[i + lit] == src[i + lit + 2])
                break;
            ++lit;
        }
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), src + i, src + i + lit);
        i += lit;
    }
    return out;
}

TEST(PackBits, WideScansCodeAsOneByteAtATime)
{
    // Inputs drawn from few values make runs of every length, at every offset
    // from the eight-byte steps and the ends.
    std::mt19937 rng(11);
    for (int round = 0; round < 4000; ++round) {
        const size_t n = round < 300 ? size_t(round) : size_t(rng() % 2000);
        const uint32_t values = 1 + rng() % (round % 4 == 0 ? 2 : round % 4 == 1 ? 4 : 256);
        const uint32_t stretch = 1 + rng() % 40;
        std::vector<uint8_t> in(n);
        for (size_t k = 0; k < n;) {
            const auto value = uint8_t(rng() % values);
            for (size_t r = 1 + rng() % stretch; r > 0 && k < n; --r)
                in[k++] = value;
        }
        std::vector<uint8_t> coded = {0xAB}; // appends after what is there
        const size_t added = base::PackBits::Encode(in.data(), n, coded);
        const std::vector<uint8_t> expected = PackBitsOneByteAtATime(in.data(), n);
        ASSERT_EQ(added, expected.size()) << "round " << round;
        ASSERT_EQ(coded[0], 0xAB);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), coded.begin() + 1)) << "round " << round;
        ASSERT_LE(added, base::PackBits::MaxEncodedSize(n));
        std::vector<uint8_t> back(n);
        ASSERT_TRUE(base::PackBits::Decode(coded.data() + 1, added, back.data(), n));
        ASSERT_EQ(back, in);
    }
}

TEST(ImageResourceBlock, TypedRecordsNumberPerType)
{
    ImageResourceBlock b;
    EXPECT_EQ(b.Add(FourCC("VRap"), std::vector<uint8_t>(520, 1)), 4000);
    EXPECT_EQ(b.Add(FourCC("VRap"), std::vector<uint8_t>(520, 2)), 4001);
    EXPECT_EQ(b.Add(FourCC("RapD"), std::vector<uint8_t>(56, 3)), 4000);
    b.Add(ImageResourceBlock::kPlainType, {1, 2, 3}, 1050);
    EXPECT_EQ(b.Count(FourCC("VRap")), 2);
    EXPECT_EQ(b.Count(ImageResourceBlock::kPlainType), 1);
    ASSERT_NE(b.Find(FourCC("VRap"), 2), nullptr);
    EXPECT_EQ(ImageResourceBlock::PayloadOf(*b.Find(FourCC("VRap"), 2))[0], 2);
    EXPECT_EQ(b.Find(FourCC("VRap"), 3), nullptr);
    EXPECT_EQ(b.Remove(FourCC("VRap"), 1), 1);
    EXPECT_EQ(ImageResourceBlock::PayloadOf(*b.Find(FourCC("VRap"), 1))[0], 2);
    EXPECT_EQ(b.Remove(FourCC("VRap"), 0), 1);
    EXPECT_EQ(b.Count(FourCC("RapD")), 1);
}

TEST(ImageResourceBlock, EncodesPaddedAndReadsMissingPads)
{
    ImageResourceBlock b;
    b.Add(FourCC("Colo"), {1, 2, 3}, 0);                     // 7 bytes with the type
    b.Add(ImageResourceBlock::kPlainType, {9}, 1034, "abc"); // name of 3 takes 4 bytes
    ByteWriter w;
    ResourceBlockCodec::Encode(b, w);
    // 4 + 2 + 2 + 4 + 7 + pad 1 = 20; 4 + 2 + 4 + 4 + 1 + pad 1 = 16
    ASSERT_EQ(w.Bytes().size(), 36u);
    ByteReader r(w.Bytes().data(), w.Bytes().size(), 0, "test", "resources");
    EXPECT_TRUE(ResourceBlockCodec::Decode(r) == b);

    // The same records without their pad bytes.
    std::vector<uint8_t> unpadded(w.Bytes().begin(), w.Bytes().begin() + 19);
    unpadded.insert(unpadded.end(), w.Bytes().begin() + 20, w.Bytes().begin() + 35);
    ByteReader r2(unpadded.data(), unpadded.size(), 100, "test", "resources");
    EXPECT_TRUE(ResourceBlockCodec::Decode(r2) == b);

    std::vector<uint8_t> broken = w.Bytes();
    broken[20] = 'X';
    ByteReader r3(broken.data(), broken.size(), 100, "test", "resources");
    try {
        ResourceBlockCodec::Decode(r3);
        ADD_FAILURE();
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.Offset(), 120);
    }
}

// Two overlapping layers on a transparent RGB document (white paper).
class Composite : public ::testing::Test
{
protected:
    Composite() : doc(Document::kRGB, 4, 1, 8)
    {
        DocLayer& red = doc.AddLayer("red", {0, 0, 1, 3});
        red.colorPlanes[0].Fill(255);
        red.colorPlanes[1].Fill(0);
        red.colorPlanes[2].Fill(0);
        red.transparency.Fill(255);
        DocLayer& blue = doc.AddLayer("blue", {0, 1, 1, 4});
        blue.colorPlanes[0].Fill(0);
        blue.colorPlanes[1].Fill(0);
        blue.colorPlanes[2].Fill(255);
        blue.transparency.Fill(255);
        blue.opacity = 128;
    }
    // Reading the channels brings the composite up to date.
    std::array<uint32_t, 3> Pixel(int32_t x)
    {
        return {doc.Channels()[0].plane.Get(x, 0), doc.Channels()[1].plane.Get(x, 0),
                doc.Channels()[2].plane.Get(x, 0)};
    }
    Document doc;
};

TEST_F(Composite, NormalWithOpacity)
{
    EXPECT_EQ(Pixel(0), (std::array<uint32_t, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(1), (std::array<uint32_t, 3>{127, 0, 128}));
    EXPECT_EQ(Pixel(3), (std::array<uint32_t, 3>{127, 127, 255}));
    EXPECT_TRUE(doc.LastCompositeReport().approximatedBlendModes.empty());
}

TEST_F(Composite, MultiplyAndReportedModes)
{
    doc.MutableLayers()[1].blendMode = {'m', 'u', 'l', ' '};
    EXPECT_EQ(Pixel(1), (std::array<uint32_t, 3>{127, 0, 0}));
    doc.MutableLayers()[1].blendMode = {'s', 'c', 'r', 'n'};
    EXPECT_EQ(Pixel(1), (std::array<uint32_t, 3>{127, 0, 128}));
    ASSERT_EQ(doc.LastCompositeReport().approximatedBlendModes.size(), 1u);
    EXPECT_EQ(doc.LastCompositeReport().approximatedBlendModes[0], "scrn");
}

TEST_F(Composite, MasksHiddenGroupsAndSixteenBits)
{
    DocLayer& blue = doc.MutableLayers()[1];
    blue.mask.present = true;
    blue.mask.bounds = {0, 1, 1, 2};
    blue.mask.plane = TiledPlane(1, 1, 1, 0); // hides column 1
    blue.mask.defaultColor = 255;
    EXPECT_EQ(Pixel(1), (std::array<uint32_t, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(2), (std::array<uint32_t, 3>{127, 0, 128}));
    // Inverted, the mask shows what it hid and hides the rest (its default colour too).
    doc.MutableLayers()[1].mask.inverted = true;
    EXPECT_EQ(Pixel(1), (std::array<uint32_t, 3>{127, 0, 128}));
    EXPECT_EQ(Pixel(2), (std::array<uint32_t, 3>{255, 0, 0}));
    doc.MutableLayers()[1].mask.inverted = false;
    EXPECT_EQ(Pixel(2), (std::array<uint32_t, 3>{127, 0, 128}));
    const size_t start = doc.WrapInGroup("g", 1, 1);
    doc.MutableLayers()[start].visible = false;
    EXPECT_EQ(Pixel(2), (std::array<uint32_t, 3>{255, 0, 0}));

    Document d16(Document::kGrayscale, 1, 1, 16);
    DocLayer& l = d16.AddLayer("grey", {0, 0, 1, 1});
    l.colorPlanes[0].Fill(0);
    l.transparency.Fill(16384);
    d16.UpdateComposite();
    EXPECT_EQ(d16.Channels()[0].plane.Get(0, 0), 16384u);
}

// A background alone is the composite of a flat document as it stands: the same samples
// as the blend of that layer beside a second layer that changes nothing, for every mode
// with its own paper; only a layer that shows and blends is composited.
TEST(CompositeAlone, AnOpaqueLayerIsTheCompositeAsItStands)
{
    for (int16_t mode : {Document::kRGB, Document::kCMYK, Document::kLab, Document::kGrayscale}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Document flat(mode, 40, 30, 8);
        for (size_t c = 0; c < flat.Channels().size(); ++c)
            test::FillPattern(flat.MutableChannels()[c].plane, 8, int(c));
        flat.MakeBackgroundLayer();
        flat.SetCompositeStale(true);
        Document blended = flat;
        DocLayer& clear = blended.AddLayer("clear", {0, 0, 30, 40});
        clear.transparency.Fill(0);
        for (const Document* d : {&flat, &blended})
            d->UpdateComposite();
        for (size_t c = 0; c < flat.Channels().size(); ++c)
            EXPECT_TRUE(flat.Channels()[c].plane.SameSamples(blended.Channels()[c].plane)) << "channel " << c;
        // Half opaque, the layer is blended over the paper.
        Document half = flat;
        half.MutableLayers()[0].opacity = 128;
        half.UpdateComposite();
        EXPECT_FALSE(half.Channels()[0].plane.SameSamples(flat.Channels()[0].plane));
    }
}

// Bands of rows composited on several threads give the one-thread result, at each
// depth, on tiles smaller than the document (many bands, a last short one).
TEST(CompositeBands, AnyThreadCountGivesTheSameComposite)
{
    const int32_t tileW = TiledPlane::DefaultTileWidth(), tileH = TiledPlane::DefaultTileHeight();
    TiledPlane::SetDefaultTileSize(16, 8);
    for (int depth : {8, 16, 32}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const Document doc = test::MakeRichDocument(depth, 45, 67);
        std::vector<TiledPlane> one, many;
        std::vector<TiledPlane*> onePtr, manyPtr;
        for (int c = 0; c < 3; ++c) {
            one.emplace_back(45, 67, doc.BytesPerSample());
            many.emplace_back(45, 67, doc.BytesPerSample());
        }
        for (int c = 0; c < 3; ++c) {
            onePtr.push_back(&one[size_t(c)]);
            manyPtr.push_back(&many[size_t(c)]);
        }
        Compositor::Compose(doc, onePtr, 1);
        for (int threads : {2, 3, 16}) {
            Compositor::Compose(doc, manyPtr, threads);
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(one[size_t(c)].SameSamples(many[size_t(c)]))
                    << threads << " threads, channel " << c;
        }
        // The document's own composite is the one-thread result too.
        doc.UpdateComposite();
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(one[size_t(c)].SameSamples(doc.Channels()[size_t(c)].plane)) << "channel " << c;
    }
    TiledPlane::SetDefaultTileSize(tileW, tileH);
}

TEST(DocumentHistory, PreviousStateAndSnapshots)
{
    Document doc(Document::kRGB, 8, 8, 8);
    doc.MakeBackgroundLayer();
    DocumentHistory history;
    history.MakeSnapshot("Open", doc);
    history.Record("Paint", doc);
    doc.MutableLayers()[0].colorPlanes[0].Set(2, 2, 17);
    doc.UpdateComposite();
    EXPECT_EQ(doc.Channels()[0].plane.Get(2, 2), 17u);

    history.Record("Add layer", doc);
    doc.AddLayer("new", {0, 0, 4, 4});
    EXPECT_EQ(doc.Layers().size(), 2u);

    ASSERT_TRUE(history.PreviousState(doc));
    EXPECT_EQ(doc.Layers().size(), 1u);
    EXPECT_EQ(doc.Layers()[0].colorPlanes[0].Get(2, 2), 17u);
    ASSERT_TRUE(history.PreviousState(doc));
    EXPECT_EQ(doc.Layers()[0].colorPlanes[0].Get(2, 2), 255u);
    EXPECT_EQ(doc.Channels()[0].plane.Get(2, 2), 255u);
    EXPECT_FALSE(history.PreviousState(doc));

    doc.MutableLayers()[0].colorPlanes[1].Set(0, 0, 1);
    ASSERT_TRUE(history.SelectSnapshot("Open", doc));
    EXPECT_EQ(doc.Layers()[0].colorPlanes[1].Get(0, 0), 255u);
    ASSERT_TRUE(history.PreviousState(doc)); // undoes the return to the snapshot
    EXPECT_EQ(doc.Layers()[0].colorPlanes[1].Get(0, 0), 1u);
    EXPECT_FALSE(history.SelectSnapshot("Missing", doc));
}

TEST(Document, ModesDepthsAndChannels)
{
    EXPECT_TRUE(Document::IsSupported(Document::kBitmap, 1));
    EXPECT_FALSE(Document::IsSupported(Document::kIndexed, 16));
    EXPECT_FALSE(Document::IsSupported(psapi::kImageModeHSL, 8));
    EXPECT_THROW(Document(psapi::kImageModeHSB, 1, 1, 8), std::invalid_argument);
    Document cmyk(Document::kCMYK, 2, 2, 16);
    ASSERT_EQ(cmyk.Channels().size(), 4u);
    EXPECT_EQ(cmyk.Channels()[3].channelType, psapi::kChannelBlack);
    EXPECT_EQ(cmyk.Channels()[0].plane.Get(0, 0), 32768u); // no ink
    Document lab(Document::kLab, 1, 1, 16);
    EXPECT_EQ(lab.Channels()[1].plane.Get(0, 0), 16384u);
    EXPECT_THROW(lab.AddChannel("x", FourCC("Nope"), {}, 50), std::invalid_argument);
    Document idx(Document::kIndexed, 1, 1, 8);
    EXPECT_THROW(idx.AddLayer("l", {0, 0, 1, 1}), std::invalid_argument);
}

} // namespace
} // namespace tvrk::host
