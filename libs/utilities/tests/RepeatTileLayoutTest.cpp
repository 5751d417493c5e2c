/*
 * Checks how a rectangle laid over a repeating, shifted tile is cut into at most four pieces,
 * against pieces worked out by hand. The table runs SplitRectOverTile on brick (by row) and drop
 * (by column) layouts, then recomputes sizes and area from the results as a second check. Separate
 * tests pin down where SplitRectOverTileSource differs: it adds bits to the caller's mask, leaves
 * unreached pieces untouched and marks pieces that are reached but empty. A tile without area must
 * give no pieces in either form.
 */
#include "libs/utilities/RepeatTileLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares all four edges, so an empty piece such as {50, 0, 100, 0} is not equal to Z: the tests
// depend on where an empty piece lies.
bool operator==(const RapportRect& a, const RapportRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Prints top, left, bottom, right, the same order as the initialisers in the table, so a failure
// can be compared with its row directly.
std::string Show(const RapportRect& r)
{
    return "{" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + "}";
}

// A den of 0 means that num is a shift in pixels; otherwise the shift is num/den of the tile's
// width (by row) or height (by column). With the default tile, (true, 1, 2) shifts each row by 50
// and (true, 30, 0) by 30. Height comes before width.
RepeatTileLayout Layout(bool byRow, int32_t num, int32_t den, int32_t h = 100, int32_t w = 100)
{
    RepeatTileLayout layout{};
    layout.byRow = byRow ? 1 : 0;
    layout.shiftNumerator = num;
    layout.shiftDenominator = den;
    layout.tile = RapportRect{0, 0, h, w};
    return layout;
}

constexpr RapportRect Z{0, 0, 0, 0};

struct SplitCase
{
    const char* name;
    RepeatTileLayout layout;
    RapportRect rect;
    // Bit i stands for piece i, and only pieces with area have theirs set: 1 | 4 | 8 means that
    // piece 1 is missing or empty.
    uint32_t mask;
    // Piece 0 holds the rectangle's top left, piece 1 the rest of the same tile row (or column,
    // for a drop), pieces 2 and 3 the next one. A reached but empty piece keeps its position here,
    // with two equal edges.
    RapportRect source[4];
    // Z wherever the mask bit is clear, even if the source of that piece is not Z.
    RapportRect destination[4];
};

TEST(SplitRectOverTile, Table)
{
    // "Brick by pixels" traced: row 0 gives x 80..100 and, past the seam, 100..120 from tile x
    // 0..20. Row 1 is shifted by 30, so x 80..120 comes from 50..90 without crossing a seam; piece
    // 3 stays Z and the mask is 1 + 2 + 4 = 7.
    const SplitCase cases[] = {
        // Tile row 1 is shifted by half the width: x 220 comes from x 70.
        {"inside one tile",
         Layout(true, 1, 2),
         {110, 220, 130, 250},
         1,
         {{10, 70, 30, 100}, Z, Z, Z},
         {{110, 220, 130, 250}, Z, Z, Z}},
        {"tile corner, tile size",
         Layout(true, 0, 0),
         {100, 200, 200, 300},
         1,
         {{0, 0, 100, 100}, Z, Z, Z},
         {{100, 200, 200, 300}, Z, Z, Z}},
        {"plain grid (by row, shift 0)",
         Layout(true, 0, 0),
         {50, 50, 150, 150},
         15,
         {{50, 50, 100, 100}, {50, 0, 100, 50}, {0, 50, 50, 100}, {0, 0, 50, 50}},
         {{50, 50, 100, 100}, {50, 100, 100, 150}, {100, 50, 150, 100}, {100, 100, 150, 150}}},
        // Brick by half the width: the row below is shifted by 50, so its
        // left part comes from the tile's right half.
        {"brick, lower pieces from the shifted row",
         Layout(true, 1, 2),
         {50, 0, 150, 100},
         1 | 4 | 8,
         {{50, 0, 100, 100}, {50, 0, 100, 0}, {0, 50, 50, 100}, {0, 0, 50, 50}},
         {{50, 0, 100, 100}, Z, {100, 0, 150, 50}, {100, 50, 150, 100}}},
        // The row below is shifted by 30, so its part is one piece of the tile.
        {"brick by pixels, lower row without a seam",
         Layout(true, 30, 0),
         {90, 80, 110, 120},
         7,
         {{90, 80, 100, 100}, {90, 0, 100, 20}, {0, 50, 10, 90}, Z},
         {{90, 80, 100, 100}, {90, 100, 100, 120}, {100, 80, 110, 120}, Z}},
        // Drop by half the height: the right column is shifted down by 50.
        {"drop",
         Layout(false, 1, 2),
         {30, 50, 80, 150},
         1 | 4 | 8,
         {{30, 50, 80, 100}, {80, 50, 80, 100}, {80, 0, 100, 50}, {0, 0, 30, 50}},
         {{30, 50, 80, 100}, Z, {30, 100, 50, 150}, {50, 100, 80, 150}}},
        {"drop, plain grid",
         Layout(false, 0, 0),
         {50, 50, 150, 150},
         15,
         {{50, 50, 100, 100}, {0, 50, 50, 100}, {50, 0, 100, 50}, {0, 0, 50, 50}},
         {{50, 50, 100, 100}, {100, 50, 150, 100}, {50, 100, 100, 150}, {100, 100, 150, 150}}},
        {"negative coordinates map to the last row and column",
         Layout(true, 0, 0),
         {-1, -1, 0, 0},
         1,
         {{99, 99, 100, 100}, Z, Z, Z},
         {{-1, -1, 0, 0}, Z, Z, Z}},
        // Row -1 is shifted by -25: its part is x 15..35 of the tile, no seam.
        {"negative coordinates with a brick shift",
         Layout(true, 25, 0),
         {-10, -10, 10, 10},
         1 | 4 | 8,
         {{90, 15, 100, 35}, {90, 35, 100, 35}, {0, 90, 10, 100}, {0, 0, 10, 10}},
         {{-10, -10, 0, 10}, Z, {0, -10, 10, 0}, {0, 0, 10, 10}}},
        {"bottom on a tile boundary: no corner",
         Layout(true, 1, 2),
         {60, 80, 100, 130},
         1 | 2,
         {{60, 80, 100, 100}, {60, 0, 100, 30}, Z, Z},
         {{60, 80, 100, 100}, {60, 100, 100, 130}, Z, Z}},
        {"drop, bottom after the shift on a boundary: no corner",
         Layout(false, 50, 0),
         {20, 50, 50, 150},
         1 | 4,
         {{20, 50, 50, 100}, {50, 50, 50, 100}, {70, 0, 100, 50}, Z},
         {{20, 50, 50, 100}, Z, {20, 100, 50, 150}, Z}},
        {"shift larger than the tile wraps",
         Layout(true, 130, 0),
         {90, 0, 110, 10},
         1 | 4,
         {{90, 0, 100, 10}, {90, 10, 100, 10}, {0, 70, 10, 80}, Z},
         {{90, 0, 100, 10}, Z, {100, 0, 110, 10}, Z}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RapportRect source[4];
        RapportRect destination[4];
        // Filled with 7s so that a Z result proves the function cleared the piece.
        for (auto* r : {source, destination})
            for (int i = 0; i < 4; ++i)
                r[i] = RapportRect{7, 7, 7, 7};
        // Starts with stray bits set: this form must replace the mask, not add to it.
        uint32_t mask = 0xFF;
        SplitRectOverTile(c.rect, c.layout, source, destination, mask);
        EXPECT_EQ(mask, c.mask);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(source[i] == c.source[i]) << i << " source " << Show(source[i]);
            EXPECT_TRUE(destination[i] == c.destination[i]) << i << " destination " << Show(destination[i]);
        }
        // Every existing piece has equal source and destination sizes, and the
        // pieces cover the rectangle exactly.
        int64_t area = 0;
        for (int i = 0; i < 4; ++i) {
            // An empty piece must be skipped: its source can be 50 high while its destination is
            // Z, and the size checks below would fail.
            if (!(mask & (1u << i)))
                continue;
            EXPECT_EQ(source[i].bottom - source[i].top, destination[i].bottom - destination[i].top) << i;
            EXPECT_EQ(source[i].right - source[i].left, destination[i].right - destination[i].left) << i;
            area += int64_t(destination[i].bottom - destination[i].top) *
                    (destination[i].right - destination[i].left);
        }
        // Equal area alone could hide an overlap that makes up for a gap; the exact destinations
        // compared above rule that out.
        EXPECT_EQ(area, int64_t(c.rect.bottom - c.rect.top) * (c.rect.right - c.rect.left));
    }
}

TEST(SplitRectOverTile, SourceOnlyForm)
{
    // Plain grid: the same sources, no clearing, bits of reached pieces.
    RapportRect source[4];
    for (int i = 0; i < 4; ++i)
        source[i] = RapportRect{7, 7, 7, 7};
    uint32_t mask = 0;
    SplitRectOverTileSource({50, 50, 150, 150}, Layout(true, 0, 0), source, mask);
    EXPECT_EQ(mask, 15u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE(source[1] == (RapportRect{50, 0, 100, 50}));
    EXPECT_TRUE(source[3] == (RapportRect{0, 7, 50, 50})) << "the corner's left stays as passed";

    // The brick case reaches piece 1 although it is empty, and marks it.
    for (int i = 0; i < 4; ++i)
        source[i] = RapportRect{7, 7, 7, 7};
    // Reset because this form only adds bits; the 15 from the first call would otherwise hide a
    // missing one.
    mask = 0;
    SplitRectOverTileSource({50, 0, 150, 100}, Layout(true, 1, 2), source, mask);
    // The full form gives 13 for this same input, since it drops the bit of the empty piece 1.
    EXPECT_EQ(mask, 15u);
    EXPECT_TRUE(source[1] == (RapportRect{50, 0, 100, 0}));

    // Pieces not reached keep what the caller had; so does the mask's other bits.
    for (int i = 0; i < 4; ++i)
        source[i] = RapportRect{7, 7, 7, 7};
    // A bit outside the four piece bits: 0x10 must survive beside the new bit 0, giving 0x11.
    mask = 0x10;
    SplitRectOverTileSource({10, 10, 20, 20}, Layout(true, 0, 0), source, mask);
    EXPECT_EQ(mask, 0x11u);
    EXPECT_TRUE(source[0] == (RapportRect{10, 10, 20, 20}));
    EXPECT_TRUE(source[1] == (RapportRect{7, 7, 7, 7}));
}

TEST(SplitRectOverTile, TileWithoutAreaGivesNothing)
{
    // Left unset, as only the masks are looked at here.
    RapportRect source[4];
    RapportRect destination[4];
    uint32_t mask = 0xFF;
    SplitRectOverTile({0, 0, 10, 10}, Layout(true, 0, 0, 0, 100), source, destination, mask);
    EXPECT_EQ(mask, 0u);
    // Zero at the start, so any bit this form added would show.
    uint32_t sourceMask = 0;
    SplitRectOverTileSource({0, 0, 10, 10}, Layout(false, 1, 2, 100, 0), source, sourceMask);
    EXPECT_EQ(sourceMask, 0u);
}

} // namespace
