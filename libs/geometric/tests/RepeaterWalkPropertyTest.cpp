// Property test of the repeat walk on random layouts: drops and bricks (shifts in
// pixels, fractions with a cycle, numerators beyond the denominator, negative
// shifts), spacing, origins on both sides of the destination, zooms and tile limits.
// Every walk order must cover each destination pixel that lies in a tile of the
// lattice exactly once, from that very tile, and no other pixel; a failing layout
// prints itself.
#include "libs/geometric/CRepeater.h"
#include "libs/geometric/CRepeaterIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

namespace {

struct Layout
{
    bool brick;
    int32_t width, height, num, den, spacingV, spacingH, originH, originV;
    double zoom;
    int32_t columnsBefore, rowsBefore, columnsAfter, rowsAfter;
    VRect destination;
};

std::ostream& operator<<(std::ostream& out, const Layout& s)
{
    return out << "tile " << s.width << "x" << s.height << (s.brick ? " brick " : " drop ") << s.num << "/"
               << s.den << " spacing " << s.spacingV << "," << s.spacingH << " origin " << s.originH << ","
               << s.originV << " zoom " << s.zoom << " limits " << s.columnsBefore << "," << s.rowsBefore
               << "," << s.columnsAfter << "," << s.rowsAfter << " destination " << s.destination.top << ","
               << s.destination.left << "," << s.destination.bottom << "," << s.destination.right;
}

int32_t Uniform(std::mt19937& random, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(random);
}

Layout RandomLayout(std::mt19937& random)
{
    Layout s{};
    const bool small = Uniform(random, 0, 3) == 0;
    s.width = small ? Uniform(random, 1, 12) : Uniform(random, 13, 160);
    s.height = small ? Uniform(random, 1, 12) : Uniform(random, 13, 160);
    s.brick = Uniform(random, 0, 1) == 1;
    const int32_t size = s.brick ? s.width : s.height;
    switch (Uniform(random, 0, 2)) {
    case 0: // a shift in pixels
        s.den = 0;
        s.num = Uniform(random, -2 * size, 2 * size);
        break;
    case 1: // a fraction with a cycle, the numerator also beyond the denominator
        s.den = Uniform(random, 2, 9);
        s.num = Uniform(random, -3 * s.den, 3 * s.den);
        break;
    default: // whole tiles or a negative denominator: no cycle
        s.den = Uniform(random, -4, 1);
        s.num = Uniform(random, -5, 5);
        break;
    }
    const bool spaced = Uniform(random, 0, 3) == 0;
    s.spacingV = spaced ? Uniform(random, 0, 12) : 0;
    s.spacingH = spaced ? Uniform(random, 0, 12) : 0;
    s.originH = Uniform(random, -300, 300);
    s.originV = Uniform(random, -300, 300);
    const double zooms[] = {1, 1, 1, 0.33, 0.5, 0.75, 1.25, 1.5, 2};
    s.zoom = zooms[Uniform(random, 0, 8)];
    const bool limited = Uniform(random, 0, 3) == 0;
    s.columnsBefore = limited ? Uniform(random, -1, 5) : -1;
    s.rowsBefore = limited ? Uniform(random, -1, 5) : -1;
    s.columnsAfter = limited ? Uniform(random, -1, 5) : -1;
    s.rowsAfter = limited ? Uniform(random, -1, 5) : -1;
    // Far destinations only without limits (a limit near the origin would make the
    // walk span every tile between).
    const bool far = !limited && Uniform(random, 0, 9) == 0;
    auto place = [&] {
        return far ? (Uniform(random, 0, 1) ? 1 : -1) * Uniform(random, 100000, 2000000)
                   : Uniform(random, -700, 700);
    };
    s.destination.left = place();
    s.destination.top = place();
    s.destination.right = s.destination.left + Uniform(random, 1, 150);
    s.destination.bottom = s.destination.top + Uniform(random, 1, 150);
    return s;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

int64_t Zoomed(int64_t v, double zoom)
{
    return std::llround(static_cast<double>(v) * zoom);
}

// The lattice of a repeater at a zoom, worked out here from its fields: a cycle's
// last shift closes the cycle to its numerator of whole steps.
struct Lattice
{
    int64_t tileW, tileH, originH, originV, stepH, stepV, dropV, brickH, dropLast, brickLast, dropDen,
        brickDen;
    bool drop; // columns shifted, else rows

    explicit Lattice(const CRepeater& r, double zoom)
        : tileW(Zoomed(r.GetTileWidth(), zoom)), tileH(Zoomed(r.GetTileHeight(), zoom)),
          originH(Zoomed(r.GetOriginH(), zoom)), originV(Zoomed(r.GetOriginV(), zoom)),
          stepH(Zoomed(r.GetStepH(), zoom)), stepV(Zoomed(r.GetStepV(), zoom)),
          dropV(Zoomed(r.GetDropV(), zoom)), brickH(Zoomed(r.GetBrickH(), zoom)), dropLast(0), brickLast(0),
          dropDen(r.GetDropDenominator()), brickDen(r.GetBrickDenominator()),
          drop(r.GetDropV() != 0 || r.GetDropDenominator() != 0)
    {
        if (r.GetDropCorrection() != 0)
            dropLast = r.GetDropNumerator() * stepV - (dropDen - 1) * dropV;
        if (r.GetBrickCorrection() != 0)
            brickLast = r.GetBrickNumerator() * stepH - (brickDen - 1) * brickH;
    }

    bool Usable() const { return tileW > 0 && tileH > 0 && stepH > 0 && stepV > 0; }

    // Shift of row r (bricks) or column c (drops) against row or column 0.
    int64_t BrickShift(int64_t r) const
    {
        const int64_t t = brickDen != 0 ? FloorDiv(r, brickDen) : 0;
        return (r - t) * brickH + t * brickLast;
    }
    int64_t DropShift(int64_t c) const
    {
        const int64_t t = dropDen != 0 ? FloorDiv(c, dropDen) : 0;
        return (c - t) * dropV + t * dropLast;
    }

    void Position(int64_t c, int64_t r, int64_t& x, int64_t& y) const
    {
        x = originH + c * stepH + BrickShift(r);
        y = originV + r * stepV + DropShift(c);
    }

    // The tile holding pixel (x, y), false in the spacing between tiles. The
    // layouts shift either rows or columns, never both.
    bool TileOf(int64_t x, int64_t y, int64_t& c, int64_t& r) const
    {
        if (!drop) {
            r = FloorDiv(y - originV, stepV);
            c = FloorDiv(x - originH - BrickShift(r), stepH);
        } else {
            c = FloorDiv(x - originH, stepH);
            r = FloorDiv(y - originV - DropShift(c), stepV);
        }
        int64_t px = 0;
        int64_t py = 0;
        Position(c, r, px, py);
        return x - px < tileW && y - py < tileH;
    }
};

::testing::AssertionResult NonEmptyInside(const VRect& inner, const VRect& outer)
{
    if (inner.left < inner.right && inner.top < inner.bottom && inner.left >= outer.left &&
        inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << inner.top << "," << inner.left << "," << inner.bottom << "," << inner.right << " not inside "
           << outer.top << "," << outer.left << "," << outer.bottom << "," << outer.right;
}

bool WithinLimits(const Layout& s, int64_t c, int64_t r)
{
    return (s.columnsBefore == -1 || c >= -s.columnsBefore) && (s.rowsBefore == -1 || r >= -s.rowsBefore) &&
           (s.columnsAfter == -1 || c <= s.columnsAfter) && (s.rowsAfter == -1 || r <= s.rowsAfter);
}

using Covering =
    std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

// Every tile of the lattice that meets the destination within the limits, clipped, in
// the walk order: the pieces of a walk over every row of every column of a range.
std::vector<Covering> MeetingTiles(const Lattice& l, const Layout& s, const VRect& d, int order)
{
    std::vector<Covering> tiles;
    auto add = [&](int64_t c, int64_t r) {
        if (!WithinLimits(s, c, r))
            return;
        int64_t x = 0;
        int64_t y = 0;
        l.Position(c, r, x, y);
        const int64_t top = std::max<int64_t>(y, d.top);
        const int64_t left = std::max<int64_t>(x, d.left);
        const int64_t bottom = std::min<int64_t>(y + l.tileH, d.bottom);
        const int64_t right = std::min<int64_t>(x + l.tileW, d.right);
        if (top >= bottom || left >= right)
            return;
        tiles.emplace_back(c, r, top, left, bottom, right, top - y, left - x, bottom - y, right - x);
    };
    // The indices whose tiles can reach [lo, hi] along an axis from base in steps.
    auto span = [](int64_t lo, int64_t hi, int64_t size, int64_t base, int64_t step, int64_t& from,
                   int64_t& to) {
        from = -FloorDiv(base - (lo - size + 1), step);
        to = FloorDiv(hi - base, step);
    };
    int64_t from = 0;
    int64_t to = 0;
    if (l.drop) {
        span(d.left, d.right - 1, l.tileW, l.originH, l.stepH, from, to);
        for (int64_t c = from; c <= to; ++c) {
            int64_t rFrom = 0;
            int64_t rTo = 0;
            span(d.top, d.bottom - 1, l.tileH, l.originV + l.DropShift(c), l.stepV, rFrom, rTo);
            for (int64_t r = rFrom; r <= rTo; ++r)
                add(c, r);
        }
    } else {
        span(d.top, d.bottom - 1, l.tileH, l.originV, l.stepV, from, to);
        for (int64_t r = from; r <= to; ++r) {
            int64_t cFrom = 0;
            int64_t cTo = 0;
            span(d.left, d.right - 1, l.tileW, l.originH + l.BrickShift(r), l.stepH, cFrom, cTo);
            for (int64_t c = cFrom; c <= cTo; ++c)
                add(c, r);
        }
    }
    const bool right = order < 2;
    const bool down = order % 2 == 0;
    std::sort(tiles.begin(), tiles.end(), [&](const Covering& a, const Covering& b) {
        const int32_t ca = std::get<0>(a);
        const int32_t cb = std::get<0>(b);
        if (ca != cb)
            return right ? ca < cb : ca > cb;
        return down ? std::get<1>(a) < std::get<1>(b) : std::get<1>(a) > std::get<1>(b);
    });
    return tiles;
}

CRepeater RepeaterOf(const Layout& s)
{
    VRapport record{};
    record.tileType = s.brick ? 1 : 0;
    record.offsetNum = s.num;
    record.offsetDen = s.den;
    record.tileBottom = s.height;
    record.tileRight = s.width;
    record.secondRight = s.originH;
    record.secondBottom = s.originV;
    CRepeater repeater(record, static_cast<int16_t>(s.spacingV), static_cast<int16_t>(s.spacingH));
    repeater.SetColumnsBefore(s.columnsBefore);
    repeater.SetRowsBefore(s.rowsBefore);
    repeater.SetColumnsAfter(s.columnsAfter);
    repeater.SetRowsAfter(s.rowsAfter);
    return repeater;
}

TEST(CRepeaterIterator, RandomLayoutsCoverEachPixelOfTheirTilesOnceInEveryOrder)
{
    std::mt19937 random(3451);
    int withTiles = 0;
    for (int round = 0; round < 2000; ++round) {
        const Layout s = RandomLayout(random);
        SCOPED_TRACE(::testing::Message() << s);
        CRepeater repeater = RepeaterOf(s);
        const Lattice l(repeater, s.zoom);
        const VRect& d = s.destination;
        const int32_t w = d.right - d.left;
        const int32_t h = d.bottom - d.top;
        // The walk's own positions agree with the position and lookup queries where
        // those take the same last shift (no cycle, or a numerator of 1).
        const bool queriesAgree = s.den < 2 || s.num == 1;

        std::vector<Covering> first;
        for (int order = 0; order < 4; ++order) {
            SCOPED_TRACE(::testing::Message() << "order " << order);
            repeater.SetWalkOrder(order);
            CRepeaterIterator it(repeater);
            std::vector<uint8_t> covered(static_cast<size_t>(w) * h, 0);
            std::vector<Covering> walked;
            VRect tile{};
            VRect part{};
            for (bool more = it.Begin(d, tile, part, s.zoom); more; more = it.Next(tile, part)) {
                const int64_t c = it.GetColumn();
                const int64_t r = it.GetRow();
                if (!walked.empty()) { // columns and rows in the order's directions
                    const int64_t lastC = std::get<0>(walked.back());
                    const int64_t lastR = std::get<1>(walked.back());
                    const int64_t dc = order < 2 ? c - lastC : lastC - c;
                    const int64_t dr = order % 2 == 0 ? r - lastR : lastR - r;
                    ASSERT_TRUE(dc > 0 || (dc == 0 && dr > 0))
                        << "(" << c << "," << r << ") after (" << lastC << "," << lastR << ")";
                }
                walked.emplace_back(c, r, part.top, part.left, part.bottom, part.right, tile.top, tile.left,
                                    tile.bottom, tile.right);
                ASSERT_TRUE(NonEmptyInside(part, d));
                ASSERT_TRUE(NonEmptyInside(
                    tile, {0, 0, static_cast<int32_t>(l.tileH), static_cast<int32_t>(l.tileW)}));
                ASSERT_TRUE(WithinLimits(s, c, r)) << "(" << c << "," << r << ")";
                // The source is the destination less the lattice position of its tile.
                int64_t x = 0;
                int64_t y = 0;
                l.Position(c, r, x, y);
                ASSERT_EQ(int64_t{part.left} - tile.left, x) << "(" << c << "," << r << ")";
                ASSERT_EQ(int64_t{part.top} - tile.top, y) << "(" << c << "," << r << ")";
                ASSERT_EQ(tile.right - tile.left, part.right - part.left);
                ASSERT_EQ(tile.bottom - tile.top, part.bottom - part.top);
                if (queriesAgree) {
                    int32_t qx = 0;
                    int32_t qy = 0;
                    it.TilePosition(qx, qy, static_cast<int32_t>(c), static_cast<int32_t>(r), s.zoom);
                    ASSERT_EQ(qx, x) << "(" << c << "," << r << ")";
                    ASSERT_EQ(qy, y) << "(" << c << "," << r << ")";
                    for (const auto& [px, py] :
                         {std::pair{part.left, part.top}, {part.right - 1, part.bottom - 1}}) {
                        int32_t qc = 0;
                        int32_t qr = 0;
                        it.TileAt(px, py, qc, qr, s.zoom);
                        ASSERT_EQ(qc, c) << "pixel " << px << "," << py;
                        ASSERT_EQ(qr, r) << "pixel " << px << "," << py;
                    }
                }
                // Each pixel of the covered part lies in that very tile.
                for (int64_t py = part.top; py < part.bottom; ++py) {
                    for (int64_t px = part.left; px < part.right; ++px) {
                        int64_t tc = 0;
                        int64_t tr = 0;
                        ASSERT_TRUE(l.TileOf(px, py, tc, tr)) << "pixel " << px << "," << py;
                        ASSERT_EQ(tc, c) << "pixel " << px << "," << py;
                        ASSERT_EQ(tr, r) << "pixel " << px << "," << py;
                        ++covered[static_cast<size_t>((py - d.top) * w + (px - d.left))];
                    }
                }
            }
            // Exactly the pixels in a tile of the lattice within the limits, once each.
            for (int64_t py = d.top; py < d.bottom; ++py) {
                for (int64_t px = d.left; px < d.right; ++px) {
                    int64_t c = 0;
                    int64_t r = 0;
                    const bool inTile = l.Usable() && l.TileOf(px, py, c, r) && WithinLimits(s, c, r);
                    ASSERT_EQ(covered[static_cast<size_t>((py - d.top) * w + (px - d.left))], inTile ? 1 : 0)
                        << "pixel " << px << "," << py << " in tile (" << c << "," << r << ")";
                }
            }
            if (l.Usable()) {
                ASSERT_EQ(walked, MeetingTiles(l, s, d, order)) << "the pieces of the full grid";
            }
            std::sort(walked.begin(), walked.end());
            if (order == 0)
                first = walked;
            else
                ASSERT_EQ(walked, first) << "the same parts as order 0";
        }
        withTiles += first.empty() ? 0 : 1;
    }
    EXPECT_GT(withTiles, 1500);
}

// Each column walks only the rows that can meet the destination: on squares and on
// strips (wide ones on drops, tall ones on bricks, where the rows of all columns span
// far more than one column's) the pieces and their order in each of the four orders
// must be those of the walk over every row of every column. On bricks whose cycle of
// rows adds up to one tile step, each column's rows are those of its neighbour moved
// by a cycle, which tall strips across many columns put to the test both ways.
TEST(CRepeaterIterator, StripsAndSquaresGiveThePiecesOfTheFullGridInEveryOrder)
{
    struct Shape
    {
        const char* what;
        int32_t minW, maxW, minH, maxH;
        bool oneStepBrick;
    };
    const Shape shapes[] = {{"square", 1, 300, 1, 300, false},
                            {"wide strip", 1000, 6000, 1, 40, false},
                            {"tall strip", 1, 40, 1000, 6000, false},
                            {"tall strip on a one-step brick", 1, 300, 1000, 6000, true}};
    std::mt19937 random(7731);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 150; ++round) {
            Layout s = RandomLayout(random);
            if (shape.oneStepBrick) {
                s.brick = true;
                s.den = Uniform(random, 2, 9);
                s.num = 1;
                s.spacingH = 0;
            }
            s.destination.left = Uniform(random, -3000, 3000);
            s.destination.top = Uniform(random, -3000, 3000);
            s.destination.right = s.destination.left + Uniform(random, shape.minW, shape.maxW);
            s.destination.bottom = s.destination.top + Uniform(random, shape.minH, shape.maxH);
            SCOPED_TRACE(::testing::Message() << shape.what << " " << s);
            CRepeater repeater = RepeaterOf(s);
            const Lattice l(repeater, s.zoom);
            for (int order = 0; order < 4; ++order) {
                SCOPED_TRACE(::testing::Message() << "order " << order);
                repeater.SetWalkOrder(order);
                CRepeaterIterator it(repeater);
                std::vector<Covering> walked;
                VRect tile{};
                VRect part{};
                for (bool more = it.Begin(s.destination, tile, part, s.zoom); more;
                     more = it.Next(tile, part))
                    walked.emplace_back(it.GetColumn(), it.GetRow(), part.top, part.left, part.bottom,
                                        part.right, tile.top, tile.left, tile.bottom, tile.right);
                const std::vector<Covering> expected =
                    l.Usable() ? MeetingTiles(l, s, s.destination, order) : std::vector<Covering>{};
                ASSERT_EQ(walked, expected);
            }
        }
    }
}

} // namespace
