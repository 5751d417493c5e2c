#include "libs/rapport/NRapport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Piece
{
    int x, y, w, h;     // destination
    int sx, sy, sw, sh; // source
    bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << "dst(" << p.x << "," << p.y << "," << p.w << "," << p.h << ") src(" << p.sx << "," << p.sy
               << "," << p.sw << "," << p.sh << ")";
}

struct TiledPiece
{
    Piece piece;
    int64_t column, row;
};

struct Deleter
{
    void operator()(NRapport* r) const
    {
        r->EndRapport();
        delete r;
    }
};
using RapportPtr = std::unique_ptr<NRapport, Deleter>;

RapportPtr Make(int width, int height, int brick, int num, int den, int originH = 0, int originV = 0)
{
    return RapportPtr(NRapport::Create({0, 0, width, height, brick, num, den, 0, 0, originH, originV}));
}

Piece ToPiece(const RapportRect& s, const RapportRect& d)
{
    return {d.left, d.top, d.right - d.left, d.bottom - d.top,
            s.left, s.top, s.right - s.left, s.bottom - s.top};
}

std::vector<TiledPiece> Walk(NRapport& r, int x, int y, int w, int h)
{
    std::vector<TiledPiece> pieces;
    RapportRect s, d;
    for (bool more = r.InitRepeat(x, y, w, h, s, d); more; more = r.GetNextRect(s, d))
        pieces.push_back({ToPiece(s, d), r.GetIterator()->GetColumn(), r.GetIterator()->GetRow()});
    return pieces;
}

// Position of tile (column, row), seen through a piece of it: destination - source.
bool TileSeenAt(const std::vector<TiledPiece>& pieces, int64_t column, int64_t row, int& x, int& y)
{
    for (const TiledPiece& p : pieces) {
        if (p.column == column && p.row == row) {
            x = p.piece.x - p.piece.sx;
            y = p.piece.y - p.piece.sy;
            return true;
        }
    }
    return false;
}

} // namespace

TEST(NRapportWalkTest, AlignedGridComesColumnByColumnTopToBottom)
{
    auto r = Make(100, 100, 1, 1, 1);
    std::vector<Piece> pieces;
    for (const TiledPiece& p : Walk(*r, 0, 0, 250, 150))
        pieces.push_back(p.piece);
    const std::vector<Piece> expected = {
        {0, 0, 100, 100, 0, 0, 100, 100},   {0, 100, 100, 50, 0, 0, 100, 50},
        {100, 0, 100, 100, 0, 0, 100, 100}, {100, 100, 100, 50, 0, 0, 100, 50},
        {200, 0, 50, 100, 0, 0, 50, 100},   {200, 100, 50, 50, 0, 0, 50, 50},
    };
    EXPECT_EQ(pieces, expected);
    RapportRect s, d;
    EXPECT_FALSE(r->GetNextRect(s, d)); // and stays over
}

TEST(NRapportWalkTest, AWalkStartsFromEachCorner)
{
    // Three columns of two rows of whole tiles, named by (column, row) in the order they come.
    auto r = Make(100, 100, 1, 1, 1);
    struct Case
    {
        int32_t corner;
        std::vector<std::pair<int64_t, int64_t>> tiles;
    };
    const Case cases[] = {
        {0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}}, // top left: rightward, each column down
        {1, {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}}, // bottom left: rightward, each column up
        {2, {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}}, // top right: leftward, each column down
        {3, {{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}}, // bottom right: leftward, each column up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        NRepeater repeater = r->GetRepeater();
        repeater.SetStartCorner(c.corner);
        NRepeaterIterator it(&repeater);
        std::vector<std::pair<int64_t, int64_t>> tiles;
        RapportRect s, d;
        for (bool more = it.Begin({0, 0, 200, 300}, 1.0, s, d); more; more = it.Next(s, d)) {
            EXPECT_EQ(d.left, it.GetColumn() * 100);
            EXPECT_EQ(d.top, it.GetRow() * 100);
            EXPECT_EQ(s.right - s.left, 100);
            tiles.emplace_back(it.GetColumn(), it.GetRow());
        }
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_FALSE(it.Next(s, d));
    }
    for (int32_t corner : {-1, 4}) {
        NRepeater repeater = r->GetRepeater();
        repeater.SetStartCorner(corner);
        NRepeaterIterator it(&repeater);
        RapportRect s, d;
        EXPECT_FALSE(it.Begin({0, 0, 200, 300}, 1.0, s, d)) << "no corner " << corner;
    }
}

TEST(NRapportWalkTest, OriginMovesTheWalkedRectangle)
{
    auto r = Make(100, 100, 1, 1, 1, 30, -20);
    const auto pieces = Walk(*r, 0, 0, 50, 50);
    ASSERT_EQ(pieces.size(), 2u); // (30..80) x (-20..30) crosses the row boundary at 0
    EXPECT_EQ(pieces[0].piece, (Piece{30, -20, 50, 20, 30, 80, 50, 20}));
    EXPECT_EQ(pieces[1].piece, (Piece{30, 0, 50, 30, 30, 0, 50, 30}));
}

TEST(NRapportWalkTest, TileRangeOfARectangleAwayFromTheOrigin)
{
    // x 500..800 widens to 400..899: columns 4 to 8, of which 5, 6 and 7 yield pieces.
    auto r = Make(100, 100, 1, 1, 1);
    const auto pieces = Walk(*r, 500, 0, 300, 100);
    EXPECT_EQ(r->GetIterator()->GetFirstColumn(), 4);
    EXPECT_EQ(r->GetIterator()->GetLastColumn(), 8);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].column, 5);
    EXPECT_EQ(pieces[1].column, 6);
    EXPECT_EQ(pieces[2].column, 7);
}

TEST(NRapportWalkTest, HalfDropShiftsColumnsByHalfATileClosingEachCycleExactly)
{
    struct Case
    {
        int tileHeight;
        std::vector<int> columnTops; // top of row 0 in columns 0, 1, 2, ...
    };
    const Case cases[] = {{100, {0, 50, 100, 150, 200}}, {101, {0, 50, 101, 151, 202}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tileHeight);
        auto r = Make(100, c.tileHeight, 0, 1, 2);
        const auto pieces = Walk(*r, 0, 0, 500, 400);
        for (size_t column = 0; column < c.columnTops.size(); ++column) {
            int x = 0, y = 0;
            ASSERT_TRUE(TileSeenAt(pieces, static_cast<int64_t>(column), 0, x, y)) << "column " << column;
            EXPECT_EQ(x, static_cast<int>(column) * 100);
            EXPECT_EQ(y, c.columnTops[column]);
        }
    }
}

TEST(NRapportWalkTest, PixelShiftsAreStoredAsAPositiveShift)
{
    struct Case
    {
        int shift, stored;
    };
    for (const Case& c : {Case{30, 130}, Case{-30, 70}, Case{0, 100}}) {
        SCOPED_TRACE(c.shift);
        auto r = Make(100, 100, 1, c.shift, 0);
        EXPECT_EQ(r->GetRepeater().GetShiftH(), c.stored);
        EXPECT_EQ(r->GetRepeater().GetBrickDen(), 0);
        const auto pieces = Walk(*r, 0, 0, 400, 300);
        int x = 0, y = 0;
        ASSERT_TRUE(TileSeenAt(pieces, 0, 1, x, y));
        EXPECT_EQ(x, c.stored);
        EXPECT_EQ(y, 100);
        ASSERT_TRUE(TileSeenAt(pieces, 0, 2, x, y));
        EXPECT_EQ(x, 2 * c.stored);
        // Seen in the plane: the piece of row 1 that starts at the tile's left edge lies
        // the shift (modulo the tile) to the right of the rectangle's left edge.
        bool found = false;
        for (const auto& p : pieces)
            if (p.piece.y == 100 && p.piece.sx == 0)
                found = found || p.piece.x % 100 == (c.shift + 100) % 100;
        EXPECT_TRUE(found);
    }
}

TEST(NRapportWalkTest, ThirdDropOfATileOf100ClosesItsCycle)
{
    // 1/3 drop on 100: shifts 33, 33, 34.
    auto r = Make(100, 100, 0, 1, 3);
    EXPECT_EQ(r->GetRepeater().GetShiftV(), 33);
    EXPECT_EQ(r->GetRepeater().GetLastShiftV(), 34);
    const auto pieces = Walk(*r, 0, 0, 700, 500);
    const int tops[] = {0, 33, 66, 100, 133, 166, 200};
    for (int column = 0; column < 7; ++column) {
        int x = 0, y = 0;
        ASSERT_TRUE(TileSeenAt(pieces, column, 0, x, y));
        EXPECT_EQ(y, tops[column]) << "column " << column;
    }
}

TEST(NRapportWalkTest, CoversRectanglesLeftOfTheOriginWithLongCycles)
{
    // A drop of -15/8 tiles: the shift is taken modulo the tile but the cycle's last
    // shift is not, so the two differ by several tiles. Finding the tile range left of
    // the origin must count cycles the way the lattice does (floored), or whole tiles of
    // the rectangle are missed.
    auto r = Make(133, 132, 0, -15, 8, 269, -281);
    int64_t area = 0;
    for (const TiledPiece& p : Walk(*r, -464, 546, 152, 139))
        area += int64_t{p.piece.w} * p.piece.h;
    EXPECT_EQ(area, 152 * 139);
    EXPECT_LT(r->GetIterator()->GetFirstColumn(), 0);
}

TEST(NRapportWalkTest, GuardsAgainstEmptyTilesAndMissingWalks)
{
    RapportRect s{1, 2, 3, 4}, d{5, 6, 7, 8};
    for (auto [w, h] : {std::pair{0, 100}, std::pair{100, 0}, std::pair{-5, 100}}) {
        auto r = Make(w, h, 0, 1, 2);
        EXPECT_FALSE(r->InitRepeat(0, 0, 100, 100, s, d));
        EXPECT_FALSE(r->GetNextRect(s, d));
        RapportRect four[4];
        EXPECT_EQ(r->CalculateSrc4VRects(RapportRect{0, 0, 10, 10}, four), 0);
    }
    auto r = Make(100, 100, 1, 1, 2);
    EXPECT_FALSE(r->GetNextRect(s, d));              // before any walk
    EXPECT_FALSE(r->InitRepeat(0, 0, 0, 100, s, d)); // empty rectangle
    EXPECT_FALSE(r->GetNextRect(s, d));              // after a walk that found nothing
    EXPECT_EQ(s.top, 1);                             // outputs untouched
    EXPECT_EQ(d.right, 8);
    ASSERT_TRUE(r->InitRepeat(0, 0, 10, 10, s, d));
    EXPECT_FALSE(r->GetNextRect(s, d));
    EXPECT_FALSE(r->GetNextRect(s, d)); // after the end
}

TEST(NRapportWalkTest, SetUpKeepsItsValues)
{
    auto r = Make(120, 80, 0, 1, 2, 11, 22);
    const NRapport::SetUpValues& v = r->GetSetUpValues();
    EXPECT_EQ(v.tileWidth, 120);
    EXPECT_EQ(v.originV, 22);
    const VRapport& record = r->GetVRapport();
    EXPECT_EQ(record.tileType, 0);
    EXPECT_EQ(record.tileBottom, 80);
    EXPECT_EQ(record.tileRight, 120);
    EXPECT_EQ(record.originH, 11);
    EXPECT_EQ(r->GetRepeater().GetOriginH(), 0); // the origin moves the rectangle, not the grid
    EXPECT_EQ(r->GetRepeater().GetColsBefore(), -1);
}

TEST(NRapportSplitTest, FourPiecesForABrickAndADropSetUp)
{
    struct Case
    {
        const char* name;
        int brick, num, den;
        RapportRect destination;
        int mask;
        RapportRect pieces[4];
    };
    const Case cases[] = {
        {"brick shifted by a whole tile",
         1,
         1,
         1,
         {50, 50, 150, 150},
         15,
         {{50, 50, 100, 100}, {50, 0, 100, 50}, {0, 50, 50, 100}, {0, 0, 50, 50}}},
        {"half drop",
         0,
         1,
         2,
         {30, 150, 130, 250},
         15,
         {{80, 50, 100, 100}, {0, 50, 80, 100}, {30, 0, 100, 50}, {0, 0, 30, 50}}},
        {"inside one tile", 1, 1, 2, {10, 20, 60, 90}, 1, {{10, 20, 60, 90}}},
        {"drop, one column tall", 0, 1, 2, {0, 110, 150, 160}, 3, {{50, 10, 100, 60}, {0, 10, 100, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Make(100, 100, c.brick, c.num, c.den);
        RapportRect pieces[4] = {};
        ASSERT_EQ(r->CalculateSrc4VRects(c.destination, pieces), c.mask);
        const int count = c.mask == 15 ? 4 : c.mask == 7 ? 3 : c.mask == 3 ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(pieces[i].top, c.pieces[i].top) << "piece " << i + 1;
            EXPECT_EQ(pieces[i].left, c.pieces[i].left) << "piece " << i + 1;
            EXPECT_EQ(pieces[i].bottom, c.pieces[i].bottom) << "piece " << i + 1;
            EXPECT_EQ(pieces[i].right, c.pieces[i].right) << "piece " << i + 1;
        }
    }
}

TEST(NRapportWalkTest, ANumeratorFarBeyondItsDenominatorWalksAsItsRemainder)
{
    // Shifts that differ by whole tiles give the same picture, and a stored record may
    // hold any numerator: set-up and walk must not grow with it.
    struct Case
    {
        int width, height, brick, num, den;
        int reducedNum;
    };
    const Case cases[] = {
        {65536, 105, 1, -1073741824, 3, -1},                       // 2^30 = 3 * 357913941 + 1
        {105, 65536, 0, -1073741824, 3, -1},                       // the same as a drop
        {100, 90, 0, 2147483647, 7, 2147483647 % 7},               // positive, near the 32-bit end
        {100, 90, 1, -2147483647 - 1, 0, -(2147483647 % 100) - 1}, // pixels, by whole tiles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        auto far = Make(c.width, c.height, c.brick, c.num, c.den, 7, -3);
        auto near = Make(c.width, c.height, c.brick, c.reducedNum, c.den, 7, -3);
        std::vector<Piece> farPieces, nearPieces;
        for (const TiledPiece& p : Walk(*far, 102, 0, 27, 100))
            farPieces.push_back(p.piece);
        for (const TiledPiece& p : Walk(*near, 102, 0, 27, 100))
            nearPieces.push_back(p.piece);
        EXPECT_EQ(farPieces, nearPieces);
        EXPECT_EQ(far->GetIterator()->GetFirstColumn(), near->GetIterator()->GetFirstColumn());
        int64_t area = 0;
        for (const Piece& p : farPieces)
            area += int64_t{p.w} * p.h;
        EXPECT_EQ(area, 27 * 100);
    }
}
