// Depth conversion of whole planes and the amplitude screen, checked against the
// values each sample must take.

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
