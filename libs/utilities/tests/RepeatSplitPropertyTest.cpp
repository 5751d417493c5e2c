// The split of a rectangle over a repeat tile on random set-ups: brick and drop
// shifts in pixels and in fractions of the tile (negative ones included), tiles of
// one pixel up to 160, rectangles anywhere up to the tile's size. The two utility
// forms and the repeat object's split must give the same pieces, and the pieces
// must cover the rectangle exactly once, each pixel from its place in the repeat.
#include "libs/rapport/NRapport.h"
#include "libs/rapport/tests/RandomRepeatLayout.h"
#include "libs/utilities/RepeatTileLayout.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace {

using rapport_test::Layout;
using rapport_test::Uniform;

std::string Show(const RapportRect& r)
{
    return "{" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + "}";
}

bool Same(const RapportRect& a, const RapportRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A random set-up and a rectangle no larger than its tile, near the origin or far.
struct Case
{
    Layout layout;
    RapportRect rect;
};

Case RandomCase(std::mt19937& random)
{
    Case c{rapport_test::RandomSetUp(random), {}};
    const bool far = Uniform(random, 0, 9) == 0;
    const int32_t top = far ? Uniform(random, -900000000, 900000000) : Uniform(random, -700, 700);
    const int32_t left = far ? Uniform(random, -900000000, 900000000) : Uniform(random, -700, 700);
    c.rect = {top, left, top + Uniform(random, 1, c.layout.height),
              left + Uniform(random, 1, c.layout.width)};
    return c;
}

int64_t Mod(int64_t a, int64_t m)
{
    return ((a % m) + m) % m;
}

int64_t FloorDiv(int64_t a, int64_t m)
{
    return (a - Mod(a, m)) / m;
}

} // namespace

TEST(RepeatSplitPropertyTest, BothFormsGiveTheSamePiecesCoveringTheRectangleOnce)
{
    std::mt19937 random(2207);
    for (int round = 0; round < 1500; ++round) {
        const Case c = RandomCase(random);
        const Layout& s = c.layout;
        const RapportRect& r = c.rect;
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << s << " rect " << Show(r));

        RepeatTileLayout layout{};
        layout.byRow = s.brick;
        layout.shiftNumerator = s.num;
        layout.shiftDenominator = s.den;
        layout.tile = RapportRect{0, 0, s.height, s.width};
        RapportRect source[4];
        RapportRect destination[4];
        uint32_t mask = 0;
        SplitRectOverTile(r, layout, source, destination, mask);

        const rapport_test::RapportPtr rapport =
            rapport_test::Make(s); // its origin moves walks, not the split
        ASSERT_TRUE(rapport);
        RapportRect pieces[4] = {};
        const int reachedMask = rapport->CalculateSrc4VRects(r, pieces);
        ASSERT_TRUE(reachedMask == 1 || reachedMask == 3 || reachedMask == 7 || reachedMask == 15);
        const int reached = std::popcount(static_cast<unsigned>(reachedMask));

        const RapportRect mark{-7, -7, -7, -7};
        RapportRect sourceOnly[4] = {mark, mark, mark, mark};
        uint32_t sourceMask = 0x100;
        SplitRectOverTileSource(r, layout, sourceOnly, sourceMask);

        // The same pieces from all three; the existing ones lie among the reached ones.
        EXPECT_EQ(mask & ~static_cast<uint32_t>(reachedMask), 0u);
        const bool cornerMarked = reached == 4 && pieces[3].bottom != 0;
        EXPECT_EQ(sourceMask, 0x100u | (cornerMarked ? 15u : static_cast<uint32_t>(reachedMask) & 7u));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "piece " << i);
            if (i < reached) {
                EXPECT_TRUE(Same(pieces[i], source[i])) << Show(pieces[i]) << " " << Show(source[i]);
                RapportRect expected = pieces[i];
                if (i == 3)
                    expected.left = mark.left; // the source-only form leaves the corner's left
                EXPECT_TRUE(Same(sourceOnly[i], expected)) << Show(sourceOnly[i]);
            } else {
                EXPECT_TRUE(Same(source[i], RapportRect{0, 0, 0, 0})) << Show(source[i]);
                EXPECT_TRUE(Same(sourceOnly[i], mark)) << Show(sourceOnly[i]);
            }
        }

        // Every pixel of the rectangle once, from the tile pixel the repeat puts there:
        // row k of a brick repeat (column k of a drop) is shifted by k times the shift.
        const int64_t size = s.brick ? s.width : s.height;
        const int64_t shift = s.den == 0 ? s.num % size : int64_t{s.num} * size / s.den;
        const int64_t width = int64_t{r.right} - r.left;
        const int64_t height = int64_t{r.bottom} - r.top;
        std::vector<uint8_t> covered(static_cast<size_t>(width * height), 0);
        for (int i = 0; i < 4; ++i) {
            if (!(mask & (1u << i)))
                continue;
            const RapportRect& src = source[i];
            const RapportRect& dst = destination[i];
            ASSERT_EQ(src.bottom - src.top, dst.bottom - dst.top) << i;
            ASSERT_EQ(src.right - src.left, dst.right - dst.left) << i;
            ASSERT_TRUE(src.top >= 0 && src.left >= 0 && src.bottom <= s.height && src.right <= s.width)
                << Show(src);
            ASSERT_TRUE(dst.top >= r.top && dst.left >= r.left && dst.bottom <= r.bottom &&
                        dst.right <= r.right)
                << Show(dst);
            for (int64_t y = dst.top; y < dst.bottom; ++y) {
                for (int64_t x = dst.left; x < dst.right; ++x) {
                    ++covered[static_cast<size_t>((y - r.top) * width + (x - r.left))];
                    const int64_t sy = src.top + (y - dst.top);
                    const int64_t sx = src.left + (x - dst.left);
                    if (s.brick) {
                        ASSERT_EQ(sy, Mod(y, s.height)) << "y " << y << " x " << x;
                        ASSERT_EQ(sx, Mod(x - FloorDiv(y, s.height) * shift, s.width))
                            << "y " << y << " x " << x;
                    } else {
                        ASSERT_EQ(sx, Mod(x, s.width)) << "y " << y << " x " << x;
                        ASSERT_EQ(sy, Mod(y - FloorDiv(x, s.width) * shift, s.height))
                            << "y " << y << " x " << x;
                    }
                }
            }
        }
        for (size_t p = 0; p < covered.size(); ++p)
            ASSERT_EQ(covered[p], 1) << "pixel " << p % width << "," << p / width << " of the rectangle";
    }
}
