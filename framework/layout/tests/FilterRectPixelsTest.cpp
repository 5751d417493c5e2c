// The filter-rectangle item's pictures from a one-stage chain over the host's channel
// ports: the chain's view pulled for the row, copied straight into a pixel rectangle when
// modes and profiles match (placed, clipped, the rest left alone), through the scratch
// rectangle and the colour converter when they do not, and drawn on a drawing surface.

#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/tests/swap/FilterRectStage.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace swaptest;

// An 8-bit planar RGB record over its own bytes, filled with 7.
struct Destination
{
    explicit Destination(const VRect& bounds) : image(PlanarRecord(bytes, bounds, 3, 7)) {}
    // The sample of plane k at document (x, y).
    uint8_t At(int32_t x, int32_t y, int32_t k) const
    {
        const VRect& b = image.Bounds;
        return bytes[size_t(k) * size_t(image.PlaneStep) + size_t(y - b.top) * size_t(image.RowStep) +
                     size_t(x - b.left)];
    }
    std::vector<uint8_t> bytes;
    TImageRect image;
};

class FilterRectPixels : public tvrk::porttest::LayerPortsFixture
{
protected:
    FilterRectPixels()
        : stage(m_suite, &m_controller, &filter), chain(m_suite, &m_controller, &rgb),
          item(&m_controller, nullptr, &table, &chain, 0)
    {
        chain.AddStage(&stage);
        // Real size in a 40 x 30 box: the image's top-left 40 x 30 pixels.
        item.SetWidthPixels(72.0, 40, 1.0);
        item.SetHeightPixels(72.0, 30, 1.0);
        item.SetRateMode(2);
        item.SetItemDataIndex(0);
    }
    int16_t Render(Destination& d, int32_t mode, const char* profile)
    {
        LayoutRenderPass pass;
        const VRect& b = d.image.Bounds;
        pass.cell[0] = b.top;
        pass.cell[1] = b.left;
        pass.cell[2] = b.bottom;
        pass.cell[3] = b.right;
        pass.destination = &d.image;
        pass.mode = mode;
        pass.extra = 5;
        pass.profileName = profile;
        return item.RenderToOutput(pass);
    }

    ChannelSelection rgb = tvrk::porttest::Composite(0b111);
    GradientFilter filter;
    PictureStage stage;
    CPILayerFilterCTNR chain;
    uint64_t sources[1] = {42};
    const uint64_t* table = sources;
    CLayoutFilterRectItem item;
};

TEST_F(FilterRectPixels, SameModeAndProfileCopiesTheViewStraightIntoPlace)
{
    struct Case
    {
        const char* what;
        int32_t top, left;
        VRect bounds;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {"the box fills the record", 0, 0, {0, 0, 30, 40}, "", ""},
        {"moved and cut by the record's edge", 6, 9, {0, 0, 30, 40}, "", nullptr},
        {"a record that starts inside the box", 0, 0, {10, 12, 30, 40}, "", ""},
        {"equal profile names", 0, 0, {0, 0, 30, 40}, "Studio RGB", "Studio RGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.source = c.source;
        item.SetTopPixels(72.0, c.top, 1.0);
        item.SetLeftPixels(72.0, c.left, 1.0);
        Destination d(c.bounds);
        ASSERT_EQ(Render(d, 3, c.destination), 0);
        EXPECT_EQ(stage.taken, 42u) << "the row's source was bound";
        for (int32_t y = c.bounds.top; y < c.bounds.bottom; ++y)
            for (int32_t x = c.bounds.left; x < c.bounds.right; ++x)
                for (int32_t k = 0; k < 3; ++k) {
                    const bool inside = y >= c.top && x >= c.left && y < c.top + 30 && x < c.left + 40;
                    const uint8_t expected = inside ? Gradient(x - c.left, y - c.top, k) : 7;
                    ASSERT_EQ(d.At(x, y, k), expected) << x << "," << y << " plane " << k;
                }
    }
    EXPECT_EQ(item.GetScratchRect().Data, nullptr) << "a straight copy needs no scratch rectangle";
}

TEST_F(FilterRectPixels, AnotherModeOrProfileGoesThroughTheScratchRectangleAndTheConverter)
{
    struct Case
    {
        const char* what;
        int16_t code;
        const char* source;
        const char* destination;
    };
    // Without a colour converter in the process a conversion is refused: -108, and the
    // record keeps what it had.
    const Case cases[] = {
        {"profiles differ", 0, "Studio RGB", "Print RGB"},
        {"one profile only", 0, "", "Print RGB"},
        {"a grey view into RGB", 4, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.code = c.code;
        stage.source = c.source;
        Destination d(VRect{0, 0, 30, 40});
        EXPECT_EQ(Render(d, 3, c.destination), -108);
        const TImageRect& scratch = item.GetScratchRect();
        ASSERT_NE(scratch.Data, nullptr);
        EXPECT_TRUE(VRectEquals(scratch.Bounds, VRect{0, 0, 30, 40}));
        EXPECT_EQ(d.At(3, 3, 0), 7);
    }
    // A destination mode without a colour space is refused before any conversion.
    stage.code = 0;
    stage.source = "";
    Destination d(VRect{0, 0, 30, 40});
    EXPECT_EQ(Render(d, 7, ""), -108);
}

TEST_F(FilterRectPixels, DrawsTheViewOnTheSurfaceAtTheBoxAndCentres)
{
    // Fit the whole 100 x 50 image into 40 x 30 without fill: 40 x 20, centred down by 5.
    item.SetRateMode(3);
    item.SetFillRepeat(false);
    item.SetTopPixels(72.0, 4, 1.0);
    item.SetLeftPixels(72.0, 2, 1.0);
    NOffscreen offscreen(60, 50);
    NDrawer* drawer = offscreen.GetDrawer();
    item.Draw(drawer, 1.0);
    offscreen.ReleaseDrawer(drawer);
    const uint8_t* pixels = offscreen.LockPixels();
    const int32_t rowBytes = offscreen.GetRowBytes();
    auto red = [&](int32_t x, int32_t y) { return pixels[ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * 4 + 2]; };
    auto alpha = [&](int32_t x, int32_t y) { return pixels[ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * 4 + 3]; };
    // The view is the image scaled by 0.4; its first pixel is the image's first.
    EXPECT_EQ(red(2, 9), Gradient(0, 0, 0));
    EXPECT_EQ(alpha(2, 9), 255);
    EXPECT_EQ(alpha(2, 8), 0) << "above the centred picture nothing is drawn";
    EXPECT_EQ(alpha(42, 9), 0) << "right of the picture nothing is drawn";
    offscreen.UnlockPixels();
}

} // namespace
