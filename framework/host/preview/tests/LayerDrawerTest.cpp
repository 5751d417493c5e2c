// The layer drawer over the host's channel-ports suite: what reaches the display object
// (records, modes, places, masks), the tile halving, the sentinel rule, host failures, the
// buffer's reuse and the ready-tiles walk.

#include "framework/host/preview/CPILayerDrawer.h"
#include "framework/host/preview/CPIPixelDisplay.h"
#include "framework/host/tiles/tests/CountingController.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/geometric/CBitMap2D.h"
#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tvrk::porttest;

// Every display call, with the pixels it was handed, plane after plane.
struct Shown
{
    VRect bounds{};
    int32_t mode = 0;
    int32_t left = 0;
    int32_t top = 0;
    // Both channel indexes are inclusive, hence the + 1: channels 0 to 3 count as four planes. A
    // transparency channel is counted here too.
    int32_t planes = 0;
    int32_t version = 0;
    // The two addresses are kept only to be compared with each other. The drawer may refill its
    // buffer for the next tile, so a test reads the copied pixels and mask below, not these.
    const uint8_t* data = nullptr;
    const uint8_t* maskData = nullptr;
    int32_t planeStep = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
};

// Takes the place of the host's display. It copies the picture during the call, because a tiled
// draw hands over one reused buffer again and again and only a copy still holds an earlier tile
// afterwards.
class RecordingDisplay : public CPIPixelDisplay
{
public:
    void DisplayPixels(const TImageRect& image, int32_t displayMode, int32_t left, int32_t top, void* context,
                       void* extra) override
    {
        Shown s;
        s.bounds = image.Bounds;
        s.mode = displayMode;
        s.left = left;
        s.top = top;
        s.planes = image.LastChannel - image.FirstChannel + 1;
        s.version = image.Kind;
        s.data = image.Data;
        s.planeStep = image.PlaneStep;
        lastContext = context;
        lastExtra = extra;
        // The copy is packed without gaps: sample (r, c) of plane k lands at k * w * h + r * w +
        // c. Canvas and the direct pixel checks index by this formula, so the loop order must stay
        // plane, row, column.
        for (int32_t k = 0; k < s.planes; ++k)
            for (int32_t r = 0; r < image.Bounds.bottom - image.Bounds.top; ++r)
                for (int32_t c = 0; c < image.Bounds.right - image.Bounds.left; ++c)
                    s.pixels.push_back(*At(image, r, c, k));
        // The mask is optional. It has its own row and column steps, which are used here instead
        // of the image's, since the mask plane may lie between the colour samples.
        if (image.Mask) {
            s.maskData = image.Mask->data;
            for (int32_t r = 0; r < image.Bounds.bottom - image.Bounds.top; ++r)
                for (int32_t c = 0; c < image.Bounds.right - image.Bounds.left; ++c)
                    s.mask.push_back(image.Mask->data[ptrdiff_t(r) * image.Mask->rowBytes +
                                                      ptrdiff_t(c) * image.Mask->colBytes]);
        }
        shown.push_back(std::move(s));
    }

    // Grows over the whole test, one entry per display call; a test that draws twice and wants
    // only the second result clears it in between.
    std::vector<Shown> shown;
    void* lastContext = nullptr;
    void* lastExtra = nullptr;
};

// The shown blocks put together on a canvas of the destination's size (one plane).
std::vector<uint8_t> Canvas(const std::vector<Shown>& shown, const VRect& destination, int32_t plane)
{
    const int32_t w = destination.right - destination.left, h = destination.bottom - destination.top;
    // Places that no block covers stay 0, so a missing tile shows up as a difference against the
    // whole draw wherever the painted pattern is not 0.
    std::vector<uint8_t> canvas(size_t(w) * size_t(h), 0);
    for (const Shown& s : shown) {
        // The bounds give only the size of a block, counted in the buffer's own coordinates; its
        // place comes from left and top. The destination's corner is taken off those, so a block
        // shown at left 70 for a destination starting at 6 begins in column 64. Blocks must lie
        // inside the destination, as the index is not checked.
        const int32_t bw = s.bounds.right - s.bounds.left, bh = s.bounds.bottom - s.bounds.top;
        for (int32_t r = 0; r < bh; ++r)
            for (int32_t c = 0; c < bw; ++c)
                canvas[size_t(s.top - destination.top + r) * size_t(w) +
                       size_t(s.left - destination.left + c)] =
                    s.pixels[size_t(plane) * size_t(bw) * size_t(bh) + size_t(r) * size_t(bw) + size_t(c)];
    }
    return canvas;
}

class LayerDrawerTest : public LayerPortsFixture
{
protected:
    RecordingDisplay m_display;
    // Built from the address of m_display, so it is declared after it and destroyed before it. The
    // suite and the controller belong to the fixture's base and outlive both.
    CPILayerDrawer m_drawer{m_suite, &m_display, &m_controller};
    // Only the addresses of these two matter: they show that the drawer hands the caller's
    // pointers on unchanged.
    int m_context = 0;
    int m_extra = 0;
};

// The rule in the table: modes 2, 3 and 9 keep their number with three channels, mode 4 with four,
// and with fewer they fall to 1. Modes 0, 1, 7 and 8 give 1 here. The remaining modes, -1
// included, show as 3 when three channels are there and as 1 otherwise.
TEST(LayerDrawerModes, DisplayModeByImageModeAndChannels)
{
    struct Case
    {
        int32_t mode;
        int32_t channels;
        int32_t display;
    } cases[] = {
        {1, 1, 1}, {1, 3, 1},  {2, 2, 1},  {2, 3, 2},  {3, 2, 1},  {3, 3, 3},  {9, 2, 1},
        {9, 3, 9}, {4, 3, 1},  {4, 4, 4},  {7, 5, 1},  {8, 4, 1},  {0, 1, 1},  {5, 2, 1},
        {6, 3, 3}, {10, 2, 1}, {11, 3, 3}, {12, 4, 3}, {13, 4, 3}, {-1, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPILayerDrawer::DisplayModeFor(c.mode, c.channels), c.display)
            << "mode " << c.mode << " with " << c.channels << " channels";
}

// The divisor doubles until the scaled tile fits the limit. For 1024 at scale 10 it passes 1, 2
// and 4 and stops at 8, where the tile is 128 source pixels wide. It may not exceed the tile size,
// or the tile would shrink to zero pixels: 128 / 128 leaves one.
TEST(LayerDrawerModes, TileDivisorKeepsScaledTilesWithinLimit)
{
    // Ten times larger on a 1024 grid: 256 x 10 squared is 6.5 M pixels, 128 x 10 squared 1.6 M.
    EXPECT_EQ(CPILayerDrawer::TileDivisor(VPoint{1024, 1024}, 10, 10), 8);
    // 1024 x 2 is 2048, and 2048 squared is the limit itself, so the limit is inclusive.
    EXPECT_EQ(CPILayerDrawer::TileDivisor(VPoint{1024, 1024}, 2, 2), 1);     // exactly 4,194,304
    // 1024 x 2.001 is about 2049, and 2049 x 2048 is some two thousand pixels over the limit,
    // which is enough for one halving.
    EXPECT_EQ(CPILayerDrawer::TileDivisor(VPoint{1024, 1024}, 2.001, 2), 2); // just above it
    // A scale so large that one source pixel exceeds the limit stops at one pixel.
    EXPECT_EQ(CPILayerDrawer::TileDivisor(VPoint{128, 128}, 5000, 5000), 128);
}

TEST_F(LayerDrawerTest, DrawRectShowsTheScaledPixelsAtTheDestination)
{
    const VRect area{0, 0, 64, 64};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 3);
    // Rectangles are given as top, left, bottom, right: this one is 32 x 32 with its top at 10 and
    // its left at 20. Mixing up the order would swap the two places checked below.
    const VRect destination{10, 20, 42, 52};
    ASSERT_EQ(m_drawer.DrawRect(port.get(), Composite(0b111), 3, area, destination, &m_context, &m_extra), 0);
    ASSERT_EQ(m_display.shown.size(), 1u);
    const Shown& s = m_display.shown[0];
    // The picture's bounds start at zero whatever the destination is; the place travels separately
    // in left and top.
    EXPECT_TRUE(VRectEquals(s.bounds, VRect{0, 0, 32, 32}));
    EXPECT_EQ(s.left, 20);
    EXPECT_EQ(s.top, 10);
    EXPECT_EQ(s.mode, 3);
    EXPECT_EQ(s.planes, 3);
    EXPECT_EQ(s.version, 2);
    // One byte from plane to plane: the samples of a pixel lie side by side in the buffer, not in
    // separate planes.
    EXPECT_EQ(s.planeStep, 1);
    EXPECT_EQ(s.maskData, nullptr);
    EXPECT_EQ(m_display.lastContext, &m_context);
    EXPECT_EQ(m_display.lastExtra, &m_extra);
    // The host takes the source pixel under each destination pixel's centre: 2x + 1.
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t y : {0, 7, 31})
            for (int32_t x : {0, 12, 31})
                EXPECT_EQ(s.pixels[size_t(k) * 32 * 32 + size_t(y) * 32 + size_t(x)],
                          Pattern(2 * x + 1, 2 * y + 1, k, 3))
                    << "plane " << k << " at " << x << ", " << y;
}

TEST_F(LayerDrawerTest, FewerChannelsThanTheModeShowsDrawAsGrey)
{
    // Source and destination are the same rectangle in this test, so no scaling takes part and
    // only the channel count decides the mode.
    const VRect area{0, 0, 16, 16};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 1);
    ASSERT_EQ(m_drawer.DrawRect(port.get(), Composite(0b111), 4, area, area, nullptr, nullptr), 0);
    // Two channels for mode 3, where the draw before had three for mode 4: both are one short.
    ASSERT_EQ(m_drawer.DrawRect(port.get(), Composite(0b011), 3, area, area, nullptr, nullptr), 0);
    ASSERT_EQ(m_display.shown.size(), 2u);
    EXPECT_EQ(m_display.shown[0].mode, 1);
    EXPECT_EQ(m_display.shown[1].mode, 1);
    // Only the mode falls back to grey; the second channel is still read and handed over.
    EXPECT_EQ(m_display.shown[1].planes, 2);
}

TEST_F(LayerDrawerTest, TransparencyBecomesTheMaskPlane)
{
    const VRect area{0, 0, 16, 16};
    // Three colour channels and the transparency. The port must be made with the same selection,
    // or it would have no fourth channel to read.
    const ChannelSelection withAlpha = Composite(0b111, 1);
    auto port = MakePort(area, 8, withAlpha);
    Paint(*port, withAlpha, area, 5);
    ASSERT_EQ(m_drawer.DrawRectTiled(port.get(), withAlpha, 3, area, area, nullptr, nullptr), 0);
    ASSERT_EQ(m_display.shown.size(), 1u);
    const Shown& s = m_display.shown[0];
    // The transparency is both the fourth plane of the image and its mask: the mask points into
    // the same buffer and is no separate copy.
    EXPECT_EQ(s.planes, 4);
    // The transparency comes after the three colour channels: plane 3.
    EXPECT_EQ(s.maskData, s.data + 3 * s.planeStep);
    for (int32_t y : {0, 9})
        for (int32_t x : {0, 15})
            EXPECT_EQ(s.mask[size_t(y) * 16 + size_t(x)], Pattern(x, y, 3, 5));
}

TEST_F(LayerDrawerTest, LargeEnlargementHalvesTheWorkingTile)
{
    // One grid tile of 1024 would hold the whole 256 x 256 layer. At zoom 10 that single piece
    // would be 2560 x 2560, or 6,553,600 pixels, above the limit of 4,194,304, so the pieces can
    // only come from the halving.
    tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{1024, 1024});
    const VRect area{0, 0, 256, 256};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 2);
    const VRect destination{0, 0, 2560, 2560};
    ASSERT_EQ(m_drawer.DrawRectTiled(port.get(), Composite(0b111), 3, area, destination, nullptr, nullptr),
              0);
    // Working tiles of 1024 / 8 = 128: four pieces of 1280 x 1280.
    ASSERT_EQ(m_display.shown.size(), 4u);
    for (const Shown& s : m_display.shown) {
        EXPECT_TRUE(VRectEquals(s.bounds, VRect{0, 0, 1280, 1280}));
        // Widened to 64 bits before multiplying, so that a wrongly large tile fails the comparison
        // instead of overflowing.
        EXPECT_LE(int64_t(s.bounds.bottom) * s.bounds.right, CPILayerDrawer::kMaxTilePixels);
    }
    // The pieces come row by row: the second lies to the right of the first, and the third starts
    // the next row.
    EXPECT_EQ(m_display.shown[1].left, 1280);
    EXPECT_EQ(m_display.shown[2].top, 1280);
    VRect bounds{};
    // The buffer has the size of one scaled piece, not of the 2560 x 2560 destination; this is
    // what the limit is for.
    m_drawer.GetTileBuffer()->GetBounds(&bounds);
    EXPECT_TRUE(VRectEquals(bounds, VRect{0, 0, 1280, 1280}));
}

TEST_F(LayerDrawerTest, TiledDrawEqualsTheWholeDraw)
{
    // The layer of 256 x 384 makes two rows of three tiles, the six pieces expected below. At half
    // size each is shown as 64 x 64. The destination starts at (4, 6), so an offset left out of a
    // tile's place would be noticed.
    tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    const VRect area{0, 0, 256, 384};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 9);
    const VRect destination{4, 6, 132, 198};
    ASSERT_EQ(m_drawer.DrawRect(port.get(), Composite(0b111), 3, area, destination, nullptr, nullptr), 0);
    // A real copy, since the list is cleared before the tiled draw; the pixels are copied with it.
    const std::vector<Shown> whole = m_display.shown;
    m_display.shown.clear();
    ASSERT_EQ(m_drawer.DrawRectTiled(port.get(), Composite(0b111), 3, area, destination, nullptr, nullptr),
              0);
    EXPECT_EQ(m_display.shown.size(), 6u);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(Canvas(m_display.shown, destination, k), Canvas(whole, destination, k)) << "plane " << k;
}

// The host's own scaled read of every channel of the selection, plane after plane: what an
// enlarged draw must show, whatever way the drawer gets there.
std::vector<uint8_t> HostScaledRead(const PSChannelPortsSuite3* suite,
                                    const std::vector<PIChannelPort>& ports, const VRect& source,
                                    const VRect& destination)
{
    const int32_t w = destination.right - destination.left, h = destination.bottom - destination.top;
    std::vector<uint8_t> planes(size_t(w) * size_t(h) * ports.size(), 0);
    for (size_t k = 0; k < ports.size(); ++k) {
        // Made anew for each channel, because the suite takes the rectangle by a pointer it may
        // write through.
        VRect read{0, 0, h, w};
        const PSScaling scaling{source, read};
        // Steps are given in bits: a row is w * 8 bits and a sample 8, so each channel fills its
        // own gapless plane, in the layout that Canvas returns.
        PixelMemoryDesc d{planes.data() + k * size_t(w) * size_t(h), w * 8, 8, 0, 8};
        // EXPECT and not ASSERT: a fatal check returns without a value, which a function with a
        // result does not allow.
        EXPECT_EQ(suite->ReadScaledPixels(ports[k], &read, &scaling, &d), 0);
    }
    return planes;
}

TEST_F(LayerDrawerTest, EnlargedDrawsShowTheHostsNearestPixels)
{
    // Tiles of 64 cut the 100 x 90 layer into pieces in both directions, so the larger sources
    // cross tile borders.
    tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    const VRect area{0, 0, 100, 90};
    const ChannelSelection withAlpha = Composite(0b111, 1);
    auto port = MakePort(area, 8, withAlpha);
    Paint(*port, withAlpha, area, 6);
    const std::vector<PIChannelPort> ports = HostPorts(*port, withAlpha);
    ASSERT_EQ(ports.size(), 4u);
    // Sizes whose grid pieces map exactly, so that the tiled draw shows what one read
    // shows.
    struct Case
    {
        const char* what;
        VRect source;
        // The cases vary the two directions independently. In "taller but narrower" 20 rows become
        // 61 while 90 columns become 45, so enlarging in one direction must not be taken for
        // enlarging in both.
        VRect destination;
    } cases[] = {
        {"zoom 4", VRect{0, 0, 40, 30}, VRect{0, 0, 160, 120}},
        {"zoom 3 off the origin", VRect{5, 7, 35, 27}, VRect{2, 3, 92, 63}},
        {"zoom 2.5, odd sizes", VRect{1, 2, 39, 31}, VRect{0, 0, 95, 73}},
        {"taller only", VRect{0, 0, 20, 90}, VRect{0, 0, 70, 90}},
        {"taller but narrower", VRect{10, 0, 30, 90}, VRect{0, 0, 61, 45}},
        {"zoom 7 over the whole layer", area, VRect{0, 0, 700, 630}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plane 3 is the transparency, which the draw shows as its mask plane.
        const std::vector<uint8_t> expected = HostScaledRead(
            m_suite, ports, c.source,
            VRect{0, 0, c.destination.bottom - c.destination.top, c.destination.right - c.destination.left});
        const size_t planeSize = expected.size() / 4;
        for (const bool tiled : {false, true}) {
            SCOPED_TRACE(tiled ? "tiled" : "whole");
            m_display.shown.clear();
            const int16_t status = tiled ? m_drawer.DrawRectTiled(port.get(), withAlpha, 3, c.source,
                                                                  c.destination, nullptr, nullptr)
                                         : m_drawer.DrawRect(port.get(), withAlpha, 3, c.source,
                                                             c.destination, nullptr, nullptr);
            ASSERT_EQ(status, 0);
            ASSERT_FALSE(m_display.shown.empty());
            // Runs over four planes although the mode shows three colours: the transparency is
            // among the copied pixels as plane 3.
            for (int32_t k = 0; k < 4; ++k) {
                const std::vector<uint8_t> plane(expected.begin() + ptrdiff_t(size_t(k) * planeSize),
                                                 expected.begin() + ptrdiff_t(size_t(k + 1) * planeSize));
                EXPECT_EQ(Canvas(m_display.shown, c.destination, k), plane) << "plane " << k;
            }
        }
    }
}

// The host's suite with a scaled read that answers success and writes nothing.
SPErr SilentRead(PIChannelPort, VRect*, const PSScaling*, const PixelMemoryDesc*)
{
    // Success is answered on purpose, so that only the untouched buffer can tell the drawer that
    // nothing was read.
    return 0;
}

TEST_F(LayerDrawerTest, ReadThatWritesNothingIsMinusOne)
{
    const VRect area{0, 0, 16, 16};
    auto port = MakePort(area);
    // A changed copy of the function table; the fixture's own suite stays as it is for the other
    // tests.
    PSChannelPortsSuite3 silent = *m_suite;
    silent.ReadScaledPixels = SilentRead;
    CPILayerDrawer drawer(&silent, &m_display, &m_controller);
    EXPECT_EQ(drawer.DrawRect(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), -1);
    EXPECT_EQ(drawer.DrawRectTiled(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), -1);
    // Both draws used the same display, so the empty list shows that neither handed over an unread
    // buffer.
    EXPECT_TRUE(m_display.shown.empty());
}

TEST_F(LayerDrawerTest, HostFailureStopsTheChannelLoop)
{
    const VRect area{0, 0, 16, 16};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 1);
    // The second channel's read fails: the first one wrote, so the host's code is answered.
    tvrk::host::ChannelPorts::FailCall("ReadScaledPixels", 2, -1234);
    EXPECT_EQ(m_drawer.DrawRect(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), -1234);
    // Two calls and not three: the loop leaves the third channel unread once the second has
    // failed.
    EXPECT_EQ(Calls("ReadScaledPixels"), 2);
    // The first read fails: nothing was written, and the sentinel rule answers -1.
    tvrk::host::ChannelPorts::FailCall("ReadScaledPixels", 3, -1234);
    EXPECT_EQ(m_drawer.DrawRect(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), -1);
    // The count runs on from the first draw, so call 3 is the first read of the second draw. Both
    // draws have the same size, and pixels left by the earlier one must not pass as freshly read.
    EXPECT_EQ(Calls("ReadScaledPixels"), 3);
    EXPECT_TRUE(m_display.shown.empty());
}

TEST_F(LayerDrawerTest, BufferIsKeptForTheSameSizeAndRemadeForAnother)
{
    // Counts what the drawer asks for and what is still held. It is declared before the drawer,
    // which gives its buffer back when it is destroyed.
    CountingController controller;
    CPILayerDrawer drawer(m_suite, &m_display, &controller);
    const VRect area{0, 0, 32, 32};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 1);
    ASSERT_EQ(drawer.DrawRect(port.get(), Composite(0b111), 3, area, VRect{0, 0, 20, 20}, nullptr, nullptr),
              0);
    EXPECT_EQ(controller.calls, 1);
    // Another place but again 20 x 20: only the size decides whether the buffer can stay.
    ASSERT_EQ(drawer.DrawRect(port.get(), Composite(0b111), 3, area, VRect{5, 5, 25, 25}, nullptr, nullptr),
              0);
    EXPECT_EQ(controller.calls, 1);
    // Fewer planes still fit the kept buffer.
    ASSERT_EQ(drawer.DrawRect(port.get(), Composite(0b001), 1, area, VRect{0, 0, 20, 20}, nullptr, nullptr),
              0);
    EXPECT_EQ(controller.calls, 1);
    // One column wider, 20 x 21, is enough for a new buffer.
    ASSERT_EQ(drawer.DrawRect(port.get(), Composite(0b111), 3, area, VRect{0, 0, 20, 21}, nullptr, nullptr),
              0);
    EXPECT_EQ(controller.calls, 2);
    // The old buffer was given back when the new one was made, so just one is alive.
    EXPECT_EQ(controller.alive, 1);
}

TEST_F(LayerDrawerTest, ReadyTilesDrawsOnlyComputedTiles)
{
    tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    const VRect area{0, 0, 256, 256};
    auto port = MakePort(area);
    Paint(*port, Composite(0b111), area, 4);
    // One bit for each grid tile: 256 / 128 gives two rows and two columns. The two set bits lie
    // on the diagonal, so one tile in each row must be passed over.
    CBitMap2D map(&m_controller, 2, 2);
    map.Fill(false);
    map.SetBit(0, 0, true);
    map.SetBit(1, 1, true);
    ASSERT_EQ(m_drawer.DrawReadyTiles(port.get(), Composite(0b111), 3, &map, area, area, nullptr, nullptr),
              0);
    ASSERT_EQ(m_display.shown.size(), 2u);
    EXPECT_EQ(m_display.shown[0].left, 0);
    EXPECT_EQ(m_display.shown[0].top, 0);
    EXPECT_EQ(m_display.shown[1].left, 128);
    EXPECT_EQ(m_display.shown[1].top, 128);
    // Two tiles of three channels each; the tiles that are not ready cost no read at all.
    EXPECT_EQ(Calls("ReadScaledPixels"), 6);
    // The walk must leave the map unlocked, or whoever computes the tiles could not go on using
    // it.
    EXPECT_FALSE(map.IsLocked());
    // A map with nothing computed draws nothing and is no error.
    map.Fill(false);
    EXPECT_EQ(m_drawer.DrawReadyTiles(port.get(), Composite(0b111), 3, &map, area, area, nullptr, nullptr),
              0);
    // Still the two pictures of the first walk.
    EXPECT_EQ(m_display.shown.size(), 2u);
}

TEST_F(LayerDrawerTest, WithoutDisplayNothingIsRead)
{
    const VRect area{0, 0, 16, 16};
    auto port = MakePort(area);
    CBitMap2D map(&m_controller, 1, 1);
    // The one tile is marked ready, so the missing display is the only reason left for drawing
    // nothing.
    map.Fill(true);
    CPILayerDrawer drawer(m_suite, nullptr, &m_controller);
    EXPECT_EQ(drawer.DrawRect(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), 0);
    EXPECT_EQ(drawer.DrawRectTiled(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), 0);
    EXPECT_EQ(drawer.DrawReadyTiles(port.get(), Composite(0b111), 3, &map, area, area, nullptr, nullptr), 0);
    EXPECT_EQ(Calls("ReadScaledPixels"), 0);
    // The display is checked before the buffer is made, so a drawer without one takes no memory.
    EXPECT_EQ(drawer.GetTileBuffer(), nullptr);
}

TEST_F(LayerDrawerTest, RefusedAndEmptyRequests)
{
    const VRect area{0, 0, 16, 16};
    auto port = MakePort(area);
    // A missing port or map is refused with -108, while an empty rectangle further down is a valid
    // request with nothing to do and answers 0.
    EXPECT_EQ(m_drawer.DrawRect(nullptr, Composite(0b111), 3, area, area, nullptr, nullptr), -108);
    EXPECT_EQ(m_drawer.DrawRectTiled(nullptr, Composite(0b111), 3, area, area, nullptr, nullptr), -108);
    EXPECT_EQ(m_drawer.DrawReadyTiles(port.get(), Composite(0b111), 3, nullptr, area, area, nullptr, nullptr),
              -108);
    // No rows in the destination; in the next call it is the source that has none, with top and
    // bottom both 5.
    EXPECT_EQ(m_drawer.DrawRect(port.get(), Composite(0b111), 3, area, VRect{0, 0, 0, 10}, nullptr, nullptr),
              0);
    EXPECT_EQ(
        m_drawer.DrawRectTiled(port.get(), Composite(0b111), 3, VRect{5, 5, 5, 9}, area, nullptr, nullptr),
        0);
    EXPECT_EQ(Calls("ReadScaledPixels"), 0);
    // A one-pixel picture of one channel: a one-byte buffer, whose sentinel is one byte.
    Paint(*port, Composite(0b111), area, 1);
    // Both answers are right here. If the one pixel happens to equal the one-byte sentinel, a
    // successful read cannot be told from one that wrote nothing, and the answer is -1.
    const int16_t tiny =
        m_drawer.DrawRect(port.get(), Composite(0b001), 1, area, VRect{0, 0, 1, 1}, nullptr, nullptr);
    EXPECT_TRUE(tiny == 0 || tiny == -1) << tiny;
    // A buffer that cannot be had.
    CountingController refusing;
    refusing.refuseNew = -108;
    CPILayerDrawer drawer(m_suite, &m_display, &refusing);
    std::vector<std::string> reasons;
    {
        // Lives only in this inner block, so it collects the reports of this one draw. It holds a
        // reference to the list, which must therefore be declared outside.
        const tvrk::BoundaryListener listener([&](const std::string& text) { reasons.push_back(text); });
        EXPECT_EQ(drawer.DrawRect(port.get(), Composite(0b111), 3, area, area, nullptr, nullptr), -108);
    }
    // Exactly one report is expected: the failure is announced once on its way out and then turned
    // into the returned code.
    EXPECT_EQ(reasons,
              std::vector<std::string>{"CPILayerDrawer: NException:no memory for a tile buffer Code:-108"});
}

} // namespace
