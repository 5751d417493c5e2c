// The drape kernel on small synthetic tiles: shading, checkerboard, the mapping of
// rectangular and perspective cells, nearest and smooth sampling in repeat tiles,
// indexed textures, alpha and blending.
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/CDrapescopeFilter.h"
#include "plugins/drapescope/tests/DrapescopeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using drapescope::test::FillGrid;

namespace {

// An interleaved 8-bit image of width x height pixels at the origin.
struct Image
{
    Image(int32_t width, int32_t height, int32_t planes, uint8_t fill = 0)
        : bytes(size_t(width) * height * planes, fill)
    {
        rect = TImageRect{};
        rect.Bounds = VRect{0, 0, height, width};
        rect.FirstChannel = 0;
        rect.LastChannel = int16_t(planes - 1);
        rect.ColumnStep = planes;
        rect.RowStep = width * planes;
        rect.PlaneStep = 1;
        rect.Data = bytes.data();
    }
    uint8_t& At(int32_t x, int32_t y, int32_t k)
    {
        return bytes[size_t(y) * rect.RowStep + size_t(x) * rect.ColumnStep + k];
    }
    std::vector<uint8_t> bytes;
    TImageRect rect;
};

class DrapeFilter : public ::testing::Test
{
protected:
    CNewDataController controller;
    CDrapescopePanel panel{&controller, 72.0};
    DrapescopeFilterParams params;
    CDrapescopeFilter filter;

    DrapeFilter()
    {
        params.panel = &panel;
        params.shadowsIndex = -2;
        params.documentMode = 3;
    }
    // Runs the filter over the whole of equally sized source and destination.
    void Run(Image& source, Image& destination)
    {
        filter.SetParameters(&params);
        const VRect area = destination.rect.Bounds;
        EXPECT_EQ(filter.FilterTile(&source.rect, &destination.rect, &area, &area), 0);
    }
};

} // namespace

TEST(DrapeShading, TableAndShade)
{
    int16_t table[256];
    CDrapescopeFilter::BuildShadingTable(0, 0, 0, table);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(CDrapescopeFilter::Shade(255, c), c); // a white shadow shades nothing
        EXPECT_EQ(CDrapescopeFilter::Shade(510, c), 255);
        EXPECT_EQ(CDrapescopeFilter::Shade(0, c), 0);
    }
    EXPECT_EQ(CDrapescopeFilter::Shade(383, 0), 128); // half way towards white

    struct Case
    {
        int16_t contrast, brightness, light;
        int index;
        int16_t expected;
    };
    const Case cases[] = {
        {32, 0, 0, 0, 0},      {32, 0, 0, 128, 128}, {32, 0, 0, 150, 179}, {32, 0, 0, 200, 255},
        {-32, 0, 0, 0, 72},    {0, 50, 0, 0, 128},   {0, -50, 0, 100, 0},  {0, 0, 100, 255, 510},
        {0, 0, 100, 100, 200}, {0, 0, 50, 1, 2},     {0, 0, -100, 200, 0},
    };
    for (const Case& c : cases) {
        CDrapescopeFilter::BuildShadingTable(c.contrast, c.brightness, c.light, table);
        EXPECT_EQ(table[c.index], c.expected)
            << c.contrast << " " << c.brightness << " " << c.light << " [" << c.index << "]";
    }
    EXPECT_EQ(CDrapescopeFilter::FloorSide(-1.5), -1);
    EXPECT_EQ(CDrapescopeFilter::FloorSide(-1.0), -1);
    EXPECT_EQ(CDrapescopeFilter::FloorSide(1.5), 1);
    EXPECT_EQ(CDrapescopeFilter::CeilSide(-1.5), -2);
    EXPECT_EQ(CDrapescopeFilter::CeilSide(1.2), 2);
}

// A rectangular cell maps linearly: the pixel at column x of a cell 10 wide on a
// texture cell 20 wide reads texture column 2 (x - left).
TEST_F(DrapeFilter, RectangularCellMapsLinearly)
{
    FillGrid(panel.GetModelGrid(), 2, 2, 2, 3, 10, 10);
    FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, 20, 20);
    Image texture(40, 40, 3);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            texture.At(x, y, 0) = uint8_t(x);
            texture.At(x, y, 1) = uint8_t(y);
            texture.At(x, y, 2) = 7;
        }
    params.displayMode = 2;
    params.fillMode = 1;
    params.texture = &texture.rect;
    params.repeat.bottom = 40;
    params.repeat.right = 40;
    Image source(16, 16, 3, 50);
    Image destination(16, 16, 3, 0);
    Run(source, destination);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 3 && x < 13 && y >= 2 && y < 12;
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            EXPECT_EQ(destination.At(x, y, 0), inside ? 2 * (x - 3) : 0);
            EXPECT_EQ(destination.At(x, y, 1), inside ? 2 * (y - 2) : 0);
            EXPECT_EQ(destination.At(x, y, 2), inside ? 7 : 0);
        }
}

// The checkerboard in texture coordinates: squares of 4 texture pixels, colour A
// where the square indexes have the same parity (one less on the positive side).
TEST_F(DrapeFilter, CheckerboardParity)
{
    FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 16, 16);
    FillGrid(panel.GetTextureGrid(), 2, 2, -8, -8, 16, 16);
    params.displayMode = 1;
    params.checkerSize = 4;
    const uint8_t a[4] = {200, 200, 200, 0};
    const uint8_t b[4] = {10, 10, 10, 0};
    std::copy(a, a + 4, params.checkerA);
    std::copy(b, b + 4, params.checkerB);
    Image source(16, 16, 3);
    Image destination(16, 16, 3);
    Run(source, destination);
    const auto square = [](int64_t v) { return v > 0 ? v / 4 - 1 : v / 4; };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // X = x - 8 (truncated toward zero by the division), likewise Y.
            const int64_t kx = square(x - 8);
            const int64_t ky = square(y - 8);
            EXPECT_EQ(destination.At(x, y, 0), ((kx ^ ky) & 1) == 0 ? 200 : 10) << x << "," << y;
        }
    // A checker size below 1 draws squares of one pixel instead of failing.
    params.checkerSize = 0;
    Run(source, destination);
    EXPECT_EQ(destination.At(9, 8, 0), 200);
    EXPECT_EQ(destination.At(10, 8, 0), 10);
}

// A perspective cell (one slanted side): a pixel centre exactly on the slanted edge is
// drawn, the next one out is not; the same for the straight edges.
TEST_F(DrapeFilter, PerspectiveCellEdges)
{
    CFGridSelection& grid = panel.GetModelGrid();
    grid.SetSize(2, 2);
    grid.SetNode(0, 0, PointF{0.5f, 2.5f});
    grid.SetNode(0, 1, PointF{0.5f, 10.5f});
    grid.SetNode(1, 1, PointF{10.5f, 20.5f});
    grid.SetNode(1, 0, PointF{10.5f, 2.5f});
    FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, 10, 10);
    params.displayMode = 2;
    params.fillMode = 2;
    params.fillColor[0] = params.fillColor[1] = params.fillColor[2] = 9;
    Image source(24, 12, 3);
    Image destination(24, 12, 3, 100);
    Run(source, destination);
    // Row 4: centre v 4.5 meets the slanted edge at h = 10.5 + 4 = 14.5.
    EXPECT_EQ(destination.At(14, 4, 0), 9);
    EXPECT_EQ(destination.At(15, 4, 0), 100);
    EXPECT_EQ(destination.At(2, 4, 0), 9); // centre 2.5 on the left edge
    EXPECT_EQ(destination.At(1, 4, 0), 100);
    EXPECT_EQ(destination.At(5, 0, 0), 9); // centre v 0.5 on the top edge
    EXPECT_EQ(destination.At(5, 11, 0), 100);
    EXPECT_EQ(destination.At(5, 10, 0), 9); // centre v 10.5 on the bottom edge
}

// Nearest samples wrap into the repeat tile: a column of -1 reads the last column;
// drop and brick repeats shift the neighbouring tiles (a negative denominator counts
// by its size); a tile without width is no texture.
TEST_F(DrapeFilter, NearestSamplesWrapInTheRepeatTile)
{
    struct Case
    {
        uint8_t brick;
        int16_t numerator, denominator;
        float textureTop;
        std::vector<int> expected; // texture value (row * 4 + column) at output x = 0..9
    };
    const Case cases[] = {
        {0, 0, 0, 0, {3, 0, 1, 2, 3, 0, 1, 2, 3, 0}},
        {0, 1, 2, 0, {11, 0, 1, 2, 3, 8, 9, 10, 11, 0}},
        {0, 1, -2, 0, {11, 0, 1, 2, 3, 8, 9, 10, 11, 0}},
        {1, 1, 2, -4, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2}},
        {1, 3, 0, -4, {2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
        {0, 0, 0, -1, {15, 12, 13, 14, 15, 12, 13, 14, 15, 12}},
    };
    Image texture(4, 4, 1);
    for (int i = 0; i < 16; ++i)
        texture.bytes[size_t(i)] = uint8_t(i);
    params.documentMode = 1;
    params.textureMode = 1;
    params.displayMode = 2;
    params.fillMode = 3;
    params.texture = &texture.rect;
    FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 1, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.brick) << " " << c.numerator << "/" << c.denominator);
        FillGrid(panel.GetTextureGrid(), 2, 2, c.textureTop, -1, 1, 10);
        params.repeat = DrapescopeRepeat{};
        params.repeat.brick = c.brick;
        params.repeat.numerator = c.numerator;
        params.repeat.denominator = c.denominator;
        params.repeat.bottom = 4;
        params.repeat.right = 4;
        Image source(10, 1, 1);
        Image destination(10, 1, 1, 200);
        Run(source, destination);
        EXPECT_EQ(std::vector<int>(destination.bytes.begin(), destination.bytes.end()), c.expected);
    }
    params.repeat.right = 0;
    Image source(10, 1, 1);
    Image destination(10, 1, 1, 200);
    Run(source, destination);
    EXPECT_EQ(destination.bytes, std::vector<uint8_t>(10, 200));
}

// Indexed textures go through the palette; the alpha plane scales the mask's opacity;
// blend base 1 blends over the destination, 0 over the source.
TEST_F(DrapeFilter, PaletteAlphaAndBlendBase)
{
    FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 4, 4);
    FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, 4, 4);
    Image texture(4, 4, 2);
    for (int i = 0; i < 16; ++i) {
        texture.bytes[size_t(2 * i)] = 3;
        texture.bytes[size_t(2 * i + 1)] = 128;
    }
    params.textureMode = 2;
    params.alphaPlane = 1;
    params.palette[0][3] = 250;
    params.palette[1][3] = 0;
    params.palette[2][3] = 100;
    params.displayMode = 2;
    params.fillMode = 1;
    params.texture = &texture.rect;
    params.repeat.bottom = 4;
    params.repeat.right = 4;
    Image source(4, 4, 3, 50);
    Image destination(4, 4, 3, 100);
    Run(source, destination);
    // Opacity (255 x 128) >> 8 = 127: base + trunc((c - base) x 127 / 255).
    EXPECT_EQ(destination.At(1, 1, 0), 100 + (250 - 100) * 127 / 255);
    EXPECT_EQ(destination.At(1, 1, 1), 100 - 100 * 127 / 255);
    EXPECT_EQ(destination.At(1, 1, 2), 100);

    Image mask(4, 4, 1, 255);
    mask.At(2, 2, 0) = 0;
    params.mask = &mask.rect;
    params.alphaPlane = -1;
    params.blendBase = 0;
    Image again(4, 4, 3, 100);
    Run(source, again);
    EXPECT_EQ(again.At(1, 1, 0), 250);
    EXPECT_EQ(again.At(1, 1, 1), 0);
    EXPECT_EQ(again.At(2, 2, 0), 100); // mask 0: not written
}

// Shading from the model itself: a CMYK pixel's value, and a grey model pixel used as
// it is; the shadows plane when the index is 0 or more.
TEST_F(DrapeFilter, ShadingFromModelAndShadowsPlane)
{
    FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 2, 2);
    FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, 2, 2);
    params.displayMode = 2;
    params.fillMode = 2;
    params.fillColor[0] = params.fillColor[1] = params.fillColor[2] = params.fillColor[3] = 200;
    params.documentMode = 4;
    params.shadowsIndex = -1;
    Image source(2, 2, 4);
    for (size_t i = 0; i < source.bytes.size(); i += 4) {
        source.bytes[i] = 100;
        source.bytes[i + 1] = 100;
        source.bytes[i + 2] = 100;
        source.bytes[i + 3] = 55;
    }
    Image destination(2, 2, 4);
    Run(source, destination);
    // s = trunc(255 - ((255 - 100) + (255 - 55)) x 0.5) = 77; (77 x 200 + 255) >> 8 = 61.
    EXPECT_EQ(destination.At(0, 0, 0), 61);
    EXPECT_EQ(destination.At(1, 1, 3), 61);

    params.documentMode = 1;
    Image grey(2, 2, 1, 128);
    Image greyOut(2, 2, 1);
    Run(grey, greyOut);
    EXPECT_EQ(greyOut.At(0, 0, 0), (128 * 200 + 255) >> 8);

    params.shadowsIndex = 0;
    Image shadows(2, 2, 1, 255);
    params.shadows = &shadows.rect;
    Run(grey, greyOut);
    EXPECT_EQ(greyOut.At(1, 0, 0), 200);
}

// Smooth sampling averages the footprint: exact areas below 10 pixels, a sparse grid
// beyond; a uniform texture gives its own colour either way.
TEST_F(DrapeFilter, SmoothSamplingAverages)
{
    Image texture(64, 64, 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            texture.At(x, y, 0) = x % 2 ? 200 : 0;
            texture.At(x, y, 1) = 90;
            texture.At(x, y, 2) = uint8_t(y % 2 ? 255 : 0);
        }
    params.displayMode = 2;
    params.fillMode = 1;
    params.smooth = 1;
    params.texture = &texture.rect;
    params.repeat.bottom = 64;
    params.repeat.right = 64;
    for (const float span : {16.0f, 2.0f * 8 * 30}) {
        SCOPED_TRACE(span);
        FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 8, 8);
        FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, span, span);
        Image source(8, 8, 3);
        Image destination(8, 8, 3);
        Run(source, destination);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(destination.At(x, y, 1), 90);
                if (span < 20) {
                    // Footprints of two texture pixels: one dark and one light column.
                    EXPECT_EQ(destination.At(x, y, 0), 100) << x << "," << y;
                }
            }
    }
}

// Degenerate set-ups draw nothing and never put a number that is not finite into a
// pixel: a cell collapsed to a point, an angle that is no number, a huge model scale.
TEST_F(DrapeFilter, DegenerateSetUpsAreSkipped)
{
    FillGrid(panel.GetModelGrid(), 2, 2, 3, 3, 0, 0);
    FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, 4, 4);
    params.displayMode = 1;
    Image source(8, 8, 3);
    Image destination(8, 8, 3, 33);
    Run(source, destination);
    EXPECT_EQ(destination.bytes, std::vector<uint8_t>(destination.bytes.size(), 33));

    FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 8, 8);
    params.angleOffset = std::numeric_limits<double>::quiet_NaN();
    params.modelScale = 1e300;
    Run(source, destination);
    params.modelScale = 1;
    params.angleOffset = 720 + 90;
    params.textureScale = std::numeric_limits<double>::infinity();
    Run(source, destination);
    // Without a texture grid nothing happens at all.
    CDrapescopePanel bare(&controller, 72.0);
    FillGrid(bare.GetModelGrid(), 2, 2, 0, 0, 8, 8);
    bare.AssignTextureGrid(CFGridSelection(&controller));
    params.panel = &bare;
    Image untouched(8, 8, 3, 44);
    Run(source, untouched);
    EXPECT_EQ(untouched.bytes, std::vector<uint8_t>(untouched.bytes.size(), 44));
    EXPECT_FALSE(filter.CanFilterInBands());
}

// An angle of 360 draws as 0; -90 turns the texture a quarter the other way.
TEST_F(DrapeFilter, AnglesReduceBy360)
{
    FillGrid(panel.GetModelGrid(), 2, 2, 0, 0, 8, 8);
    FillGrid(panel.GetTextureGrid(), 2, 2, 0, 0, 8, 8);
    params.displayMode = 1;
    params.checkerSize = 2;
    params.checkerA[0] = 200;
    params.checkerB[0] = 10;
    const auto draw = [&](double angle) {
        panel.SetAngle(angle);
        Image source(8, 8, 3);
        Image destination(8, 8, 3);
        Run(source, destination);
        return destination.bytes;
    };
    const std::vector<uint8_t> straight = draw(0);
    EXPECT_EQ(draw(360), straight);
    EXPECT_EQ(draw(720), straight);
    EXPECT_NE(draw(-90), straight);
    EXPECT_NE(draw(-90), draw(90));
}

// The walks hand the kernel one tile at a time: records whose bounds are the tile in the
// document (a buffer of the full tile size, also at the right and bottom edges) and areas
// counted from the buffer's origin. A panel across tile borders drapes alike for every
// tile size and for areas of one record, shaded from the photograph and masked by its
// own plane, so the source's pixel of every output pixel is the one under it.
TEST_F(DrapeFilter, TilesAcrossThePanelDrapeAsTheWholeImage)
{
    constexpr int32_t kWidth = 45, kHeight = 37;
    CFGridSelection& grid = panel.GetModelGrid();
    grid.SetSize(3, 3);
    const PointF nodes[3][3] = {{{3.5f, 4.0f}, {2.0f, 20.5f}, {5.0f, 41.0f}},
                                {{17.0f, 6.0f}, {18.5f, 22.0f}, {16.0f, 38.5f}},
                                {{33.0f, 3.0f}, {34.5f, 21.0f}, {35.0f, 43.5f}}};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            grid.SetNode(r, c, nodes[r][c]);
    FillGrid(panel.GetTextureGrid(), 3, 3, 0, 0, 12, 12);
    params.displayMode = 1;
    params.checkerSize = 3;
    params.checkerA[0] = 230;
    params.checkerB[0] = 40;
    params.checkerA[1] = params.checkerB[1] = 120;
    params.shadowsIndex = -1;
    Image source(kWidth, kHeight, 3);
    Image mask(kWidth, kHeight, 1);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            for (int32_t k = 0; k < 3; ++k)
                source.At(x, y, k) = uint8_t(90 + 3 * x + 2 * y + 7 * k);
            mask.At(x, y, 0) = uint8_t((x + y) % 5 == 0 ? 0 : 128 + 2 * x);
        }
    const auto draw = [&](const std::function<void(Image & destination)>& run) {
        Image destination(kWidth, kHeight, 3, 17);
        run(destination);
        return destination.bytes;
    };
    const std::vector<uint8_t> whole = draw([&](Image& destination) {
        params.mask = &mask.rect;
        Run(source, destination);
    });
    ASSERT_NE(whole, draw([](Image&) {})) << "the panel draws";

    // The part of image at the document's rectangle, in a buffer of side x side pixels.
    const auto cut = [](const Image& image, const VRect& tile, int32_t side, int32_t planes) {
        Image part(side, side, planes);
        part.rect.Bounds = VRect{tile.top, tile.left, tile.top + side, tile.left + side};
        for (int32_t y = tile.top; y < tile.bottom; ++y)
            for (int32_t x = tile.left; x < tile.right; ++x)
                for (int32_t k = 0; k < planes; ++k)
                    part.At(x - tile.left, y - tile.top, k) =
                        image.bytes[size_t(y) * image.rect.RowStep + size_t(x) * image.rect.ColumnStep + k];
        return part;
    };
    const auto paste = [](Image& part, const VRect& tile, Image& image) {
        for (int32_t y = tile.top; y < tile.bottom; ++y)
            for (int32_t x = tile.left; x < tile.right; ++x)
                for (int32_t k = 0; k < 3; ++k)
                    image.At(x, y, k) = part.At(x - tile.left, y - tile.top, k);
    };
    // Pixels that differ from the whole image's drape.
    const auto differing = [&](const std::vector<uint8_t>& bytes) {
        int32_t count = 0;
        for (size_t i = 0; i < whole.size(); i += 3)
            count +=
                !std::equal(whole.begin() + long(i), whole.begin() + long(i) + 3, bytes.begin() + long(i));
        return count;
    };
    for (const int32_t side : {5, 16, 32, 64}) {
        SCOPED_TRACE(::testing::Message() << "tiles of " << side);
        const auto eachTile = [&](const std::function<void(const VRect& tile)>& each) {
            for (int32_t top = 0; top < kHeight; top += side)
                for (int32_t left = 0; left < kWidth; left += side)
                    each(VRect{top, left, std::min(top + side, kHeight), std::min(left + side, kWidth)});
        };
        // The walk's records: every record and mask a tile buffer of its own.
        const std::vector<uint8_t> tileRecords = draw([&](Image& destination) {
            eachTile([&](const VRect& tile) {
                Image from = cut(source, tile, side, 3);
                Image tileMask = cut(mask, tile, side, 1);
                Image to = cut(destination, tile, side, 3);
                params.mask = &tileMask.rect;
                filter.SetParameters(&params);
                const VRect area{0, 0, tile.bottom - tile.top, tile.right - tile.left};
                EXPECT_EQ(filter.FilterTile(&from.rect, &to.rect, &area, &area), 0);
                paste(to, tile, destination);
            });
        });
        EXPECT_EQ(differing(tileRecords), 0) << "tile records";
        // Areas of the whole records.
        const std::vector<uint8_t> areas = draw([&](Image& destination) {
            params.mask = &mask.rect;
            filter.SetParameters(&params);
            eachTile([&](const VRect& tile) {
                EXPECT_EQ(filter.FilterTile(&source.rect, &destination.rect, &tile, &tile), 0);
            });
        });
        EXPECT_EQ(differing(areas), 0) << "areas of one record";
        // The whole source beside tile destinations: the two areas differ.
        const std::vector<uint8_t> mixed = draw([&](Image& destination) {
            params.mask = &mask.rect;
            filter.SetParameters(&params);
            eachTile([&](const VRect& tile) {
                Image to = cut(destination, tile, side, 3);
                const VRect area{0, 0, tile.bottom - tile.top, tile.right - tile.left};
                EXPECT_EQ(filter.FilterTile(&source.rect, &to.rect, &tile, &area), 0);
                paste(to, tile, destination);
            });
        });
        EXPECT_EQ(differing(mixed), 0) << "whole source, tile destinations";
    }
}
