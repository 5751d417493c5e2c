// Depth conversion and resampling of whole planes and the amplitude screen, checked
// against the values each sample must take.

#include "platform/host/events/PlaneOps.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/events/BitmapScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace tvrk::host {
namespace {

struct DepthCase
{
    const char* name;
    int from, to;
    std::vector<uint32_t> in, out;
    uint32_t fill, fillOut;
};

uint32_t FloatBits(float f)
{
    uint32_t raw;
    std::memcpy(&raw, &f, 4);
    return raw;
}

TEST(PlaneDepth, EverySampleTakesItsValueAtTheNewDepth)
{
    const DepthCase cases[] = {
        {"8 to 8", 1, 1, {0, 1, 128, 254, 255}, {0, 1, 128, 254, 255}, 7, 7},
        {"8 to 16", 1, 2, {0, 1, 128, 254, 255}, {0, 129, 16448, 32639, 32768}, 255, 32768},
        {"16 to 8", 2, 1, {0, 64, 65, 16448, 32768, 40000}, {0, 0, 1, 128, 255, 255}, 32768, 255},
        // Values above the host's 16-bit white are white.
        {"16 to 16",
         2,
         2,
         {0, 1, 32767, 32768, 32769, 65535},
         {0, 1, 32767, 32768, 32768, 32768},
         40000,
         32768},
        {"8 to float", 1, 4, {0, 255}, {FloatBits(0.0f), FloatBits(1.0f)}, 0, FloatBits(0.0f)},
        {"float to float",
         4,
         4,
         {FloatBits(-0.25f), FloatBits(0.5f), FloatBits(1.5f)},
         {FloatBits(-0.25f), FloatBits(0.5f), FloatBits(1.5f)},
         FloatBits(0.5f),
         FloatBits(0.5f)},
        {"float to 16", 4, 2, {FloatBits(-1.0f), FloatBits(0.5f), FloatBits(2.0f)}, {0, 16384, 32768}, 0, 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two tile rows, so that the copy and the pass meet more than one tile.
        const int32_t w = int32_t(c.in.size()), h = 3;
        TiledPlane src(w, h, c.from, c.fill, 4, 2);
        for (int32_t x = 0; x < w; ++x)
            src.Set(x, 1, c.in[size_t(x)]);
        const TiledPlane out = PlaneOps::ConvertDepth(src, c.to);
        ASSERT_EQ(out.BytesPerSample(), c.to);
        ASSERT_EQ(out.Width(), w);
        ASSERT_EQ(out.Height(), h);
        EXPECT_EQ(out.FillValue(), c.fillOut);
        for (int32_t x = 0; x < w; ++x) {
            EXPECT_EQ(out.Get(x, 1), c.out[size_t(x)]) << "sample " << x;
            EXPECT_EQ(out.Get(x, 0), c.fillOut) << "sample " << x;
        }
    }
    // Every 8-bit value comes back from 16 bits unchanged.
    TiledPlane ramp(256, 1, 1);
    for (int32_t x = 0; x < 256; ++x)
        ramp.Set(x, 0, uint32_t(x));
    EXPECT_TRUE(PlaneOps::ConvertDepth(PlaneOps::ConvertDepth(ramp, 2), 1).SameSamples(ramp));
}

// A canvas of the same size at the same place keeps every sample, and so does a moved one
// where it still covers the source.
TEST(PlaneShift, TheSameCanvasKeepsTheSamplesAndAMovedOneMovesThem)
{
    TiledPlane src(6, 5, 1, 9, 4, 2);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            src.Set(x, y, uint32_t(10 * y + x));
    TiledPlane same = PlaneOps::Shift(src, 6, 5, 0, 0, 200);
    EXPECT_TRUE(same.SameSamples(src));
    same.Set(0, 0, 77);
    EXPECT_EQ(src.Get(0, 0), 0u);
    const TiledPlane moved = PlaneOps::Shift(src, 6, 5, 1, 2, 200);
    EXPECT_EQ(moved.Get(0, 0), 200u);
    EXPECT_EQ(moved.Get(1, 2), src.Get(0, 0));
    EXPECT_EQ(moved.Get(5, 4), src.Get(4, 2));
}

TEST(PlaneDepth, ACopyAtTheSameDepthLeavesTheSourceAlone)
{
    TiledPlane src(8, 8, 1, 0);
    src.Set(3, 3, 200);
    TiledPlane copy = PlaneOps::ConvertDepth(src, 1);
    copy.Set(3, 3, 10);
    EXPECT_EQ(src.Get(3, 3), 200u);
    EXPECT_EQ(copy.Get(3, 3), 10u);
}

// Resampling as its definition reads, one output sample at a time: the sample centre
// mapped into the source, the four neighbours on the 0..1 scale blended across and then
// down in floats, or the one whose area holds the centre.
TiledPlane ReferenceResample(const TiledPlane& src, int32_t width, int32_t height, bool nearest)
{
    const int b = src.BytesPerSample();
    const int32_t sw = src.Width(), sh = src.Height();
    TiledPlane out(width, height, b, src.FillValue());
    auto at = [&](int32_t x, int32_t y) { return PlaneOps::ToUnit(src.Get(x, y), b); };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (nearest) {
                const int32_t sx =
                    std::clamp(int32_t((int64_t(2 * x + 1) * sw) / (2 * int64_t(width))), 0, sw - 1);
                const int32_t sy =
                    std::clamp(int32_t((int64_t(2 * y + 1) * sh) / (2 * int64_t(height))), 0, sh - 1);
                out.Set(x, y, src.Get(sx, sy));
                continue;
            }
            const double fx = (x + 0.5) * sw / width - 0.5, fy = (y + 0.5) * sh / height - 0.5;
            const int32_t x0 = std::clamp(int32_t(std::floor(fx)), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
            const int32_t y0 = std::clamp(int32_t(std::floor(fy)), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
            const float tx = float(std::clamp(fx - x0, 0.0, 1.0)), ty = float(std::clamp(fy - y0, 0.0, 1.0));
            const float top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
            const float bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
            out.Set(x, y, PlaneOps::FromUnit(top * (1 - ty) + bottom * ty, b));
        }
    return out;
}

TEST(PlaneResample, EverySampleIsTheOneItsDefinitionGives)
{
    struct ResampleCase
    {
        const char* name;
        int bytes;
        int32_t fromW, fromH, toW, toH;
        bool nearest;
    };
    const ResampleCase cases[] = {
        {"8-bit up six times", 1, 7, 5, 42, 30, false},
        {"8-bit down, uneven", 1, 23, 17, 6, 9, false},
        {"8-bit up across, down the other way", 1, 9, 20, 31, 4, false},
        {"16-bit up", 2, 6, 7, 19, 25, false},
        {"16-bit down", 2, 21, 13, 8, 5, false},
        {"float up", 4, 5, 6, 17, 11, false},
        {"8-bit nearest up", 1, 7, 5, 29, 16, true},
        {"16-bit nearest down", 2, 19, 14, 6, 5, true},
        {"one row to many", 1, 9, 1, 20, 7, false},
    };
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Tiles smaller than the planes, so rows cross tiles on both sides.
        TiledPlane src(c.fromW, c.fromH, c.bytes, 0, 4, 4);
        uint32_t s = 12345;
        for (int32_t y = 0; y < c.fromH; ++y)
            for (int32_t x = 0; x < c.fromW; ++x) {
                s = s * 1664525u + 1013904223u;
                // Noise with the depth's black and white among it, and floats outside 0..1.
                const uint32_t r = s >> 8;
                src.Set(x, y,
                        c.bytes == 1   ? (r % 7 == 0 ? 255 : r & 0xFF)
                        : c.bytes == 2 ? (r % 7 == 0 ? 32768 : r % 32769)
                                       : FloatBits(float(r % 1000) / 800.0f - 0.1f));
            }
        int32_t reported = 0;
        const TiledPlane out =
            PlaneOps::Resample(src, c.toW, c.toH, c.nearest, [&](int32_t rows) { reported += rows; });
        EXPECT_TRUE(out.SameSamples(ReferenceResample(src, c.toW, c.toH, c.nearest)));
        EXPECT_EQ(reported, c.toH) << "every output row is reported once";
    }
}

// The screen as a reader of its description would compute it: black where the share of
// a fine grid of the cell whose spot values lie below the pixel's, times 255, reaches
// the grey level plus a half.
std::vector<uint8_t> ReferenceScreen(std::vector<uint8_t> px, int32_t w, int32_t h, double resolution,
                                     double frequency, double angle, BitmapScreens::Shape shape)
{
    constexpr int kGrid = 128;
    std::vector<double> spots;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i)
            spots.push_back(BitmapScreens::Spot(shape, (i + 0.5) / kGrid - 0.5, (j + 0.5) / kGrid - 0.5));
    const double cell = resolution / frequency, a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a) / cell, s = std::sin(a) / cell;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double u = (x + 0.5) * c + (y + 0.5) * s, v = (y + 0.5) * c - (x + 0.5) * s;
            u -= std::floor(u) + 0.5;
            v -= std::floor(v) + 0.5;
            const double spot = BitmapScreens::Spot(shape, u, v);
            const auto below = std::count_if(spots.begin(), spots.end(), [&](double d) { return d < spot; });
            uint8_t& p = px[size_t(y) * size_t(w) + size_t(x)];
            p = double(below) / double(spots.size()) * 255.0 >= p + 0.5 ? 0 : 255;
        }
    return px;
}

TEST(BitmapScreen, EveryGreyLevelDarkensTheSpotsItShould)
{
    using Shape = BitmapScreens::Shape;
    // A ramp through every grey level, twice, so each level meets several parts of a cell.
    const int32_t w = 64, h = 8;
    std::vector<uint8_t> ramp(size_t(w) * size_t(h));
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i * 255 / (ramp.size() - 1));
    for (Shape shape :
         {Shape::Round, Shape::Diamond, Shape::Ellipse, Shape::Line, Shape::Square, Shape::Cross})
        for (double angle : {0.0, 15.0, 45.0}) {
            SCOPED_TRACE(std::to_string(int(shape)) + " at " + std::to_string(angle));
            std::vector<uint8_t> px = ramp;
            BitmapScreens::Screen(px, w, h, 300.0, 37.0, angle, shape);
            EXPECT_EQ(px, ReferenceScreen(ramp, w, h, 300.0, 37.0, angle, shape));
        }
}

} // namespace
} // namespace tvrk::host
