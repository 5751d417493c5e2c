// Property tests of the repeat walk and the four-way split on random set-ups: tile
// sizes, brick and drop shifts (fractions with and without cycles, pixel shifts),
// origins and rectangles near and far from the origin.
#include "libs/rapport/NRapport.h"
#include "libs/rapport/tests/RandomRepeatLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using rapport_test::Layout;
using rapport_test::Make;
using rapport_test::RandomSetUp;
using rapport_test::Uniform;

// Shift of row (brick) or column (drop) k against row or column 0, modulo the tile:
// k times n/d of the tile, truncated, where a cycle of d rows or columns closes to
// exactly n whole tiles; a pixel shift n moves each row or column by n.
int64_t ExpectedShiftModulo(const Layout& s, int64_t k)
{
    const int64_t size = s.brick ? s.width : s.height;
    int64_t shift;
    if (s.den == 0) {
        shift = k * s.num;
    } else {
        const int64_t step = int64_t{s.num} * size / s.den;
        const int64_t d = s.den;
        const int64_t inCycle = s.den > 1 ? ((k % d) + d) % d : k;
        shift = inCycle * step;
    }
    return ((shift % size) + size) % size;
}

int64_t Mod(int64_t a, int64_t m)
{
    return ((a % m) + m) % m;
}

struct WalkPiece
{
    RapportRect source, destination;
    int64_t column, row;
    bool operator==(const WalkPiece& o) const
    {
        return column == o.column && row == o.row && std::memcmp(&source, &o.source, sizeof source) == 0 &&
               std::memcmp(&destination, &o.destination, sizeof destination) == 0;
    }
};

std::ostream& operator<<(std::ostream& out, const WalkPiece& p)
{
    return out << "tile (" << p.column << "," << p.row << ") dst " << p.destination.top << ","
               << p.destination.left << "," << p.destination.bottom << "," << p.destination.right;
}

// The walk over |first| + |last| + 1 columns and rows from the first ones, each tile
// placed on the lattice and clipped to the rectangle: the pieces the longer count
// gives, to compare with the walk over last - first + 1.
std::vector<WalkPiece> GridWalk(const NRepeaterIterator& it, const Layout& s, const RapportRect& r,
                                int64_t columns, int64_t rows);

std::vector<WalkPiece> WideReferenceWalk(const NRepeaterIterator& it, const Layout& s, const RapportRect& r)
{
    return GridWalk(it, s, r, std::abs(it.GetFirstColumn()) + std::abs(it.GetLastColumn()) + 1,
                    std::abs(it.GetFirstRow()) + std::abs(it.GetLastRow()) + 1);
}

// Every tile of the walk's range, each placed on the lattice and clipped: the
// walk that visited every row of every column.
std::vector<WalkPiece> GridWalk(const NRepeaterIterator& it, const Layout& s, const RapportRect& r,
                                int64_t columns, int64_t rows)
{
    std::vector<WalkPiece> pieces;
    for (int64_t c = it.GetFirstColumn(); c < it.GetFirstColumn() + columns; ++c) {
        for (int64_t w = it.GetFirstRow(); w < it.GetFirstRow() + rows; ++w) {
            int64_t x, y;
            it.TilePosition(c, w, 1.0, x, y);
            const int64_t top = std::max<int64_t>(y, r.top), left = std::max<int64_t>(x, r.left);
            const int64_t bottom = std::min<int64_t>(y + s.height, r.bottom),
                          right = std::min<int64_t>(x + s.width, r.right);
            if (bottom <= top || right <= left)
                continue;
            WalkPiece p;
            p.destination = {int32_t(top), int32_t(left), int32_t(bottom), int32_t(right)};
            p.source = {int32_t(top - y), int32_t(left - x), int32_t(bottom - y), int32_t(right - x)};
            p.column = c;
            p.row = w;
            pieces.push_back(p);
        }
    }
    return pieces;
}

} // namespace

TEST(RepeatWalkPropertyTest, PiecesCoverTheRectangleExactlyOnceFromTheirLatticeTiles)
{
    std::mt19937 random(1217);
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        const Layout s = RandomSetUp(random);
        const bool far = Uniform(random, 0, 9) == 0;
        const int x = far ? Uniform(random, 1, 2) * (Uniform(random, 0, 1) ? 1 : -1) * 400000000 +
                                Uniform(random, 0, 999)
                          : Uniform(random, -700, 700);
        const int y = far ? (Uniform(random, 0, 1) ? 1 : -1) * 700000000 + Uniform(random, 0, 999)
                          : Uniform(random, -700, 700);
        const int w = Uniform(random, 1, 220);
        const int h = Uniform(random, 1, 220);
        SCOPED_TRACE(::testing::Message() << s << " rect " << x << "," << y << " " << w << "x" << h);

        auto rapport = Make(s);
        ASSERT_TRUE(rapport);
        const NRepeaterIterator& it = *rapport->GetIterator();
        const RapportRect r{y + s.originV, x + s.originH, y + s.originV + h, x + s.originH + w};
        std::vector<uint8_t> covered(static_cast<size_t>(w) * h, 0);
        std::vector<WalkPiece> walk;
        RapportRect src, dst;
        for (bool more = rapport->InitRepeat(x, y, w, h, src, dst); more;
             more = rapport->GetNextRect(src, dst)) {
            const WalkPiece p{src, dst, it.GetColumn(), it.GetRow()};
            if (!walk.empty()) { // column by column, each from top to bottom
                const WalkPiece& last = walk.back();
                ASSERT_TRUE(p.column > last.column || (p.column == last.column && p.row > last.row));
            }
            walk.push_back(p);
            // Inside the rectangle and inside the tile, same size on both sides.
            ASSERT_LT(dst.left, dst.right);
            ASSERT_LT(dst.top, dst.bottom);
            ASSERT_GE(dst.left, r.left);
            ASSERT_GE(dst.top, r.top);
            ASSERT_LE(dst.right, r.right);
            ASSERT_LE(dst.bottom, r.bottom);
            ASSERT_GE(src.left, 0);
            ASSERT_GE(src.top, 0);
            ASSERT_LE(src.right, s.width);
            ASSERT_LE(src.bottom, s.height);
            ASSERT_EQ(src.right - src.left, dst.right - dst.left);
            ASSERT_EQ(src.bottom - src.top, dst.bottom - dst.top);
            // The source is the destination minus the lattice position of its tile.
            const int64_t tileX = int64_t{dst.left} - src.left;
            const int64_t tileY = int64_t{dst.top} - src.top;
            int64_t latticeX, latticeY;
            it.TilePosition(p.column, p.row, 1.0, latticeX, latticeY);
            ASSERT_EQ(tileX, latticeX);
            ASSERT_EQ(tileY, latticeY);
            // And that position is the repeat's: whole steps along one axis, the shift of
            // the row or column (modulo the tile) along the other.
            if (s.brick) {
                ASSERT_EQ(tileY, p.row * s.height);
                ASSERT_EQ(Mod(tileX - p.column * s.width, s.width), ExpectedShiftModulo(s, p.row));
            } else {
                ASSERT_EQ(tileX, p.column * s.width);
                ASSERT_EQ(Mod(tileY - p.row * s.height, s.height), ExpectedShiftModulo(s, p.column));
            }
            for (int64_t py = dst.top; py < dst.bottom; ++py)
                for (int64_t px = dst.left; px < dst.right; ++px)
                    ++covered[static_cast<size_t>((py - r.top) * w + (px - r.left))];
        }
        for (size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1) << "pixel " << int(i % w) << "," << int(i / w) << " of the rectangle";

        // From the other corners the same pieces come, columns and rows in that corner's order.
        for (int32_t corner = 1; corner <= 3; ++corner) {
            SCOPED_TRACE(::testing::Message() << "start corner " << corner);
            const bool upward = (corner & 1) != 0, leftward = (corner & 2) != 0;
            std::vector<WalkPiece> expected = walk;
            std::stable_sort(expected.begin(), expected.end(), [&](const WalkPiece& a, const WalkPiece& b) {
                if (a.column != b.column)
                    return leftward ? a.column > b.column : a.column < b.column;
                return upward ? a.row > b.row : a.row < b.row;
            });
            NRepeater repeater = rapport->GetRepeater();
            repeater.SetStartCorner(corner);
            NRepeaterIterator from(&repeater);
            std::vector<WalkPiece> cornerWalk;
            for (bool more = from.Begin(r, 1.0, src, dst); more; more = from.Next(src, dst))
                cornerWalk.push_back({src, dst, from.GetColumn(), from.GetRow()});
            ASSERT_EQ(cornerWalk, expected);
        }

        // The longer column and row counts add only tiles that yield nothing.
        const double wideTiles = double(std::abs(it.GetFirstColumn()) + std::abs(it.GetLastColumn()) + 1) *
                                 double(std::abs(it.GetFirstRow()) + std::abs(it.GetLastRow()) + 1);
        if (wideTiles <= 400000) {
            ASSERT_EQ(WideReferenceWalk(it, s, r), walk);
            ++compared;
        }
    }
    EXPECT_GT(compared, 400);
}

// The four-way split of a rectangle no larger than the tile: each pixel of the
// rectangle, placed by the pieces (1 at the top-left corner, 2 below for a drop or
// right for a brick, 3 the other way, 4 at the far corner), lands on the tile pixel
// of a wrapping tile whose columns (drop) or rows (brick) are shifted by the plain
// shift times their index.
TEST(RepeatWalkPropertyTest, FourWaySplitPlacesEveryPixelOnTheWrappedTile)
{
    std::mt19937 random(4);
    for (int round = 0; round < 800; ++round) {
        Layout s = RandomSetUp(random);
        const int w = Uniform(random, 1, s.width);
        const int h = Uniform(random, 1, s.height);
        const int x = Uniform(random, -1000, 1000);
        const int y = Uniform(random, -1000, 1000);
        SCOPED_TRACE(::testing::Message() << s << " rect " << x << "," << y << " " << w << "x" << h);
        auto rapport = Make(s);
        const RapportRect r{y, x, y + h, x + w};
        RapportRect pieces[4] = {};
        const int mask = rapport->CalculateSrc4VRects(r, pieces);
        ASSERT_TRUE(mask == 1 || mask == 3 || mask == 7 || mask == 15);
        const int count = mask == 15 ? 4 : mask == 7 ? 3 : mask == 3 ? 2 : 1;
        for (int i = count; i < 4; ++i)
            pieces[i] = RapportRect{0, 0, 0, 0};
        auto pw = [&](int i) { return pieces[i].right - pieces[i].left; };
        auto ph = [&](int i) { return pieces[i].bottom - pieces[i].top; };
        // Placement of the pieces in the rectangle (offsets from its top-left corner).
        int placeX[4], placeY[4];
        placeX[0] = 0, placeY[0] = 0;
        if (s.brick) {
            placeX[1] = pw(0), placeY[1] = 0;
            placeX[2] = 0, placeY[2] = ph(0);
            placeX[3] = pw(2), placeY[3] = ph(0);
        } else {
            placeX[1] = 0, placeY[1] = ph(0);
            placeX[2] = pw(0), placeY[2] = 0;
            placeX[3] = pw(0), placeY[3] = ph(2);
        }
        const int64_t size = s.brick ? s.width : s.height;
        const int64_t shift = s.den != 0 ? int64_t{s.num} * size / s.den : s.num % size;
        std::vector<int> hits(static_cast<size_t>(w) * h, 0);
        for (int i = 0; i < 4; ++i) {
            for (int py = 0; py < ph(i); ++py) {
                for (int px = 0; px < pw(i); ++px) {
                    const int dx = placeX[i] + px, dy = placeY[i] + py;
                    ASSERT_LT(dx, w);
                    ASSERT_LT(dy, h);
                    ++hits[static_cast<size_t>(dy) * w + dx];
                    const int64_t planeX = int64_t{x} + dx, planeY = int64_t{y} + dy;
                    int64_t tx, ty;
                    if (s.brick) {
                        const int64_t row =
                            planeY >= 0 ? planeY / s.height : -((-planeY + s.height - 1) / s.height);
                        ty = Mod(planeY, s.height);
                        tx = Mod(planeX - shift * row, s.width);
                    } else {
                        const int64_t column =
                            planeX >= 0 ? planeX / s.width : -((-planeX + s.width - 1) / s.width);
                        tx = Mod(planeX, s.width);
                        ty = Mod(planeY - shift * column, s.height);
                    }
                    ASSERT_EQ(pieces[i].left + px, tx) << "piece " << i + 1;
                    ASSERT_EQ(pieces[i].top + py, ty) << "piece " << i + 1;
                }
            }
        }
        for (size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i], 1) << "pixel " << i;
    }
}

// Each column walks only the rows that can meet the rectangle: on strips (wide ones
// on drops, tall ones on bricks, where the rows of all columns span far more than
// one column's) the pieces and their order must be those of the walk over every
// row of every column. On bricks whose cycle of rows adds up to one tile step, each
// column's rows are those of the column before moved up a cycle, which tall strips
// across thousands of columns put to the test.
TEST(RepeatWalkPropertyTest, StripsGiveThePiecesOfTheFullGrid)
{
    struct Shape
    {
        const char* what;
        int minW, maxW, minH, maxH;
        bool oneStepBrick;
    };
    const Shape shapes[] = {{"square", 1, 300, 1, 300, false},
                            {"wide strip", 1000, 6000, 1, 40, false},
                            {"tall strip", 1, 40, 1000, 6000, false},
                            {"tall strip on a one-step brick", 1, 300, 1000, 6000, true}};
    std::mt19937 random(2409);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 250; ++round) {
            Layout s = RandomSetUp(random);
            if (shape.oneStepBrick) {
                s.brick = 1;
                s.den = Uniform(random, 2, 9);
                s.num = 1;
            }
            const int x = Uniform(random, -3000, 3000);
            const int y = Uniform(random, -3000, 3000);
            const int w = Uniform(random, shape.minW, shape.maxW);
            const int h = Uniform(random, shape.minH, shape.maxH);
            SCOPED_TRACE(::testing::Message()
                         << shape.what << " " << s << " rect " << x << "," << y << " " << w << "x" << h);
            auto rapport = Make(s);
            ASSERT_TRUE(rapport);
            const NRepeaterIterator& it = *rapport->GetIterator();
            const RapportRect r{y + s.originV, x + s.originH, y + s.originV + h, x + s.originH + w};
            std::vector<WalkPiece> walk;
            RapportRect src, dst;
            for (bool more = rapport->InitRepeat(x, y, w, h, src, dst); more;
                 more = rapport->GetNextRect(src, dst))
                walk.push_back(WalkPiece{src, dst, it.GetColumn(), it.GetRow()});
            ASSERT_EQ(GridWalk(it, s, r, it.GetLastColumn() - it.GetFirstColumn() + 1,
                               it.GetLastRow() - it.GetFirstRow() + 1),
                      walk);
        }
    }
}

// A point in a tile of a lattice whose columns alone are shifted (a drop in pixels)
// names that tile, also away from the tile's left edge: the inverse of the sheared
// grid named the cell of the parallelogram the steps span instead.
TEST(RepeatWalkPropertyTest, TileAtOnColumnsShiftedInPixelsNamesTheTileHoldingThePoint)
{
    // Tiles of 50 x 100, each column 30 pixels below the one before, kept as 130: tile
    // (c, r) at (50c, 130c + 100r).
    auto rapport = Make(Layout{50, 100, 0, 30, 0, 0, 0});
    ASSERT_TRUE(rapport);
    const NRepeaterIterator& it = *rapport->GetIterator();
    struct Case
    {
        int64_t x, y, column, row;
    };
    const Case cases[] = {{0, 0, 0, 0},       {49, 99, 0, 0},   {50, 129, 1, -1},
                          {99, 130, 1, 0},    {49, 100, 0, 1},  {-1, -131, -1, -1},
                          {-50, -130, -1, 0}, {149, 360, 2, 1}, {149, 359, 2, 0}};
    for (const Case& c : cases) {
        int64_t column = 99;
        int64_t row = 99;
        ASSERT_TRUE(it.TileAt(c.x, c.y, 1.0, column, row));
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}
