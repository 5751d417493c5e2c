// The exported functions as a C caller sees them: records through their jovRapp_
// names, walks through the eight output pointers, null handles.
#include "support/rapport/jovRapportDLL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Defined in a source file built by the C compiler, hence the C linkage; calling it also links the
// C use of the header into this test.
extern "C" int jovRapportHeaderIsC(void);

namespace {

// One step of a walk, with the source rectangle first and the destination second, in the order of
// the output pointers.
struct Piece
{
    int sx, sy, sw, sh, dx, dy, dw, dh;
    // Compares all eight numbers, which lets whole walks be checked with a single EXPECT_EQ on
    // vectors.
    bool operator==(const Piece&) const = default;
};

// Runs one complete walk and collects its pieces in order. The same variable is overwritten by
// every step, so each piece is copied into the vector before the next call. A walk with no pieces
// gives an empty vector.
std::vector<Piece> Walk(NRapport* r, int x, int y, int w, int h)
{
    std::vector<Piece> pieces;
    Piece p{};
    for (int more = jovRapp_InitRepeat(r, x, y, w, h, &p.sx, &p.sy, &p.sw, &p.sh, &p.dx, &p.dy, &p.dw, &p.dh);
         more; more = jovRapp_GetNextRect(r, &p.sx, &p.sy, &p.sw, &p.sh, &p.dx, &p.dy, &p.dw, &p.dh))
        pieces.push_back(p);
    return pieces;
}

} // namespace

TEST(jovRapportDLLTest, HeaderCompilesAsC)
{
    // 180 is the vertical extent for a height of 60 and a maximum of 250, that is three heights.
    EXPECT_EQ(jovRapportHeaderIsC(), 180);
}

TEST(jovRapportDLLTest, AlignedGridWalkWritesSourceThenDestination)
{
    // A shift of 1/1 moves each row by a whole tile, so the bricks line up as a plain grid.
    NRapport* r = jovRapp_InitRapport(1, 2, 100, 100, 1, 1, 1, 8, 9, 0, 0);
    ASSERT_NE(r, nullptr);
    // The walk goes down a column before it moves right. The area of 250 by 150 cuts the last
    // column to 250 - 200 = 50 wide and the second row to 150 - 100 = 50 high.
    const std::vector<Piece> expected = {
        {0, 0, 100, 100, 0, 0, 100, 100},   {0, 0, 100, 50, 0, 100, 100, 50},
        {0, 0, 100, 100, 100, 0, 100, 100}, {0, 0, 100, 50, 100, 100, 100, 50},
        {0, 0, 50, 100, 200, 0, 50, 100},   {0, 0, 50, 50, 200, 100, 50, 50},
    };
    EXPECT_EQ(Walk(r, 0, 0, 250, 150), expected);
    EXPECT_EQ(Walk(r, 0, 0, 250, 150), expected); // a second walk on the same object
    jovRapp_EndRapport(r);
}

TEST(jovRapportDLLTest, DestinationStaysInTheFrameMovedByTheOrigin)
{
    NRapport* r = jovRapp_InitRapport(0, 0, 100, 100, 0, 1, 2, 0, 0, 1000, 2000);
    // The origin moves the 10 by 10 area to (1000, 2000). That is column 1000 / 100 = 10, and 2000
    // is a whole number of tiles down, so the single piece begins at the tile's own corner.
    const std::vector<Piece> pieces = Walk(r, 0, 0, 10, 10);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].dx, 1000);
    EXPECT_EQ(pieces[0].dy, 2000);
    EXPECT_EQ(pieces[0].sx, 0);
    EXPECT_EQ(pieces[0].sy, 0); // column 10 of a half drop: five whole tiles down
    jovRapp_EndRapport(r);
}

TEST(jovRapportDLLTest, HalfDropSeenThroughThePieces)
{
    // Where the tile's top row falls in each column of 100 pixels, modulo the tile.
    struct Case
    {
        int tileHeight;
        // Expected start for each column, reduced modulo the tile height. For 101 the columns
        // begin at 0, 50, 101 and 151, which reduce to 0, 50, 0 and 50.
        std::vector<int> rowStarts;
    };
    for (const Case& c : {Case{100, {0, 50, 0, 50}}, Case{101, {0, 50, 0, 50}}}) {
        NRapport* r = jovRapp_InitRapport(0, 0, 100, c.tileHeight, 0, 1, 2, 0, 0, 0, 0);
        const std::vector<Piece> pieces = Walk(r, 0, 0, 400, 300);
        for (size_t column = 0; column < c.rowStarts.size(); ++column) {
            bool found = false;
            // A source y of 0 picks the pieces that contain the tile's top row. A piece cut off by
            // the top of the area starts lower in the tile and says nothing about where the tile
            // begins.
            for (const Piece& p : pieces)
                if (p.dx == int(column) * 100 && p.sy == 0 && p.dy % c.tileHeight == c.rowStarts[column])
                    found = true;
            EXPECT_TRUE(found) << "tile " << c.tileHeight << " column " << column;
        }
        jovRapp_EndRapport(r);
    }
    // On 101 pixels the drops are 50 and 51: column 2's tile starts at 101, not 100.
    NRapport* r = jovRapp_InitRapport(0, 0, 100, 101, 0, 1, 2, 0, 0, 0, 0);
    bool at101 = false;
    for (const Piece& p : Walk(r, 200, 0, 100, 300))
        at101 = at101 || (p.sy == 0 && p.dy == 101);
    EXPECT_TRUE(at101);
    jovRapp_EndRapport(r);
}

TEST(jovRapportDLLTest, NullHandlesAndFailedWalksLeaveTheOutputs)
{
    // Every output starts at 7 and is checked once at the end, after the null-handle calls and the
    // empty-tile calls alike.
    int v[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(
        jovRapp_InitRepeat(nullptr, 0, 0, 10, 10, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]), 0);
    EXPECT_EQ(jovRapp_GetNextRect(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]), 0);
    RapportRect destination{0, 0, 10, 10};
    RapportRect sources[4];
    EXPECT_EQ(jovRapp_CalculateSrc4VRects(nullptr, &destination, sources), 0);
    jovRapp_EndRapport(nullptr);

    // A tile of width 0 still gives an object; it is the walk and the split that report nothing to
    // do.
    NRapport* r = jovRapp_InitRapport(0, 0, 0, 100, 1, 1, 1, 0, 0, 0, 0); // empty tile
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(jovRapp_InitRepeat(r, 0, 0, 10, 10, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]), 0);
    // No walk was started by the failed call above, so asking for the next piece also gives 0.
    EXPECT_EQ(jovRapp_GetNextRect(r, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]), 0);
    EXPECT_EQ(jovRapp_CalculateSrc4VRects(r, &destination, sources), 0);
    for (int value : v)
        EXPECT_EQ(value, 7);
    jovRapp_EndRapport(r);
}

TEST(jovRapportDLLTest, FourWaySplitOfABrickShiftedByAWholeTile)
{
    NRapport* r = jovRapp_InitRapport(0, 0, 100, 100, 1, 1, 1, 0, 0, 0, 0);
    // The rectangle crosses the tile edges at 100 in both directions, so it falls into four parts,
    // and the mask is 1 + 2 + 4 + 8 = 15.
    const RapportRect destination{50, 50, 150, 150};
    RapportRect s[4];
    ASSERT_EQ(jovRapp_CalculateSrc4VRects(r, &destination, s), 15);
    // Each row is top, left, bottom, right. The parts run upper left, upper right, lower left,
    // lower right: the upper right one starts at the left edge of the next tile, so its source
    // columns are 0 to 50.
    const int expected[4][4] = {{50, 50, 100, 100}, {50, 0, 100, 50}, {0, 50, 50, 100}, {0, 0, 50, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].top, expected[i][0]);
        EXPECT_EQ(s[i].left, expected[i][1]);
        EXPECT_EQ(s[i].bottom, expected[i][2]);
        EXPECT_EQ(s[i].right, expected[i][3]);
    }
    // Wholly inside one tile, so only the first source is used and the mask is 1.
    const RapportRect inside{10, 10, 20, 20};
    EXPECT_EQ(jovRapp_CalculateSrc4VRects(r, &inside, s), 1);
    jovRapp_EndRapport(r);
}

TEST(jovRapportDLLTest, RecordFunctionsThroughTheirExportedNames)
{
    VRapport v;
    jovRapp_ResetVRapport(&v, 200, 100, 30000);
    // With a denominator of 0 the offset counts pixels, so it has to be scaled with the tile: 50 *
    // 300 / 200 = 75 when the width grows from 200 to 300.
    v.offsetDen = 0;
    v.offsetNum = 50;
    jovRapp_UpdateVRapport(&v, 300, 100);
    EXPECT_EQ(v.offsetNum, 75);
    const VRapport native = v;
    jovRapp_EndianVRapport(&v);
    EXPECT_NE(v.tileRight, 300);
    jovRapp_EndianVRapport(&v);
    // Compares the raw bytes, so two swaps must restore the entire record and not just the field
    // checked above.
    EXPECT_EQ(std::memcmp(&v, &native, sizeof v), 0);

    Rapport old{};
    old.offsetNum = -1;
    jovRapp_EndianRapport(&old);
    jovRapp_EndianRapport(&old);
    jovRapp_Rapport2VRapport(&v, &old);
    EXPECT_EQ(v.offsetNum, -1);

    Repeat repeat;
    jovRapp_ResetRepeat(&repeat, 300.0);
    repeat.percent2 = 0;
    // 200 is more than half of the size 300. The update brings it down to 150 and sets the
    // percentage to match, 150 / 300 = 50.
    repeat.length2 = 200;
    jovRapp_UpdateRepeat(&repeat, 300.0);
    EXPECT_DOUBLE_EQ(repeat.length2, 150.0);
    EXPECT_DOUBLE_EQ(repeat.percent2, 50.0);
    jovRapp_EndianRepeat(&repeat);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&repeat)[3], 16); // version, big-endian

    AutoRapport a;
    jovRapp_ResetAutoRapport(&a);
    EXPECT_EQ(jovRapp_AddAutoRapportLayerIDIndex(&a, 42), 0);
    EXPECT_EQ(jovRapp_GetAutoRapportLayerIDIndex(&a, 42), 0);
    // The copy function expects its source in stored byte order, so a duplicate is swapped and the
    // native record stays as it was.
    AutoRapport stored = a;
    jovRapp_EndianAutoRapport(&stored);
    AutoRapport copy;
    jovRapp_ResetAutoRapport(&copy);
    jovRapp_CopyAutoRapport(&copy, &stored);
    // The layer is found at its old index, so the copy has turned the stored record back into
    // native order.
    EXPECT_EQ(jovRapp_GetAutoRapportLayerIDIndex(&copy, 42), 0);
    jovRapp_RemoveAutoRapportLayerIDIndex(&copy, 42);
    EXPECT_EQ(jovRapp_GetAutoRapportLayerIDIndex(&copy, 42), -1);
}
