// The copies, scaled copies, offscreen imports and caller-memory transfers of the layer
// pixel service against the host's channel ports on a 64 x 64 grid.

#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

class LayerCopyTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    }
};

TEST_F(LayerCopyTest, CopiesInPlaceAndAtAnOffset)
{
    const VRect rect{0, 0, 200, 200};
    auto source = MakePort(rect);
    Paint(*source, Composite(0b111), rect, 1);
    const VRect area{10, 20, 150, 170};
    for (const auto& [h, v] : {std::pair{20, 10}, std::pair{40, 55}}) {
        auto destination = MakePort(rect);
        ASSERT_EQ(CPSLayerProcs::CopyLayerTiles(m_suite, &m_controller, *source, Composite(0b111),
                                                *destination, Composite(0b111), area, h, v),
                  0);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Sample(*destination, h, v, k), Pattern(area.left, area.top, k, 1));
            EXPECT_EQ(Sample(*destination, h + 149, v + 139, k), Pattern(169, 149, k, 1));
            EXPECT_EQ(Sample(*destination, h + 150, v, k), 0);
        }
    }
}

TEST_F(LayerCopyTest, ScaledCopiesReduceAndEnlarge)
{
    const VRect rect{0, 0, 260, 260};
    auto source = MakePort(rect);
    Paint(*source, Composite(0b111), rect, 2);
    struct Case
    {
        VRect from, to;
    };
    // A quarter: each 64 x 64 source tile lands as 16 x 16 at its quarter-size place;
    // twice: each tile onto more than a tile.
    for (const Case& c :
         {Case{{0, 0, 256, 256}, {0, 0, 64, 64}}, Case{{0, 0, 100, 120}, {10, 20, 210, 260}}}) {
        SCOPED_TRACE(c.to.right);
        auto destination = MakePort(rect);
        ChannelPorts::ResetTestControls();
        ASSERT_EQ(CPSLayerProcs::CopyLayerScaled(m_suite, &m_controller, *source, Composite(0b111),
                                                 *destination, Composite(0b111), c.from, c.to),
                  0);
        const int32_t sw = c.from.right - c.from.left, sh = c.from.bottom - c.from.top;
        const int32_t dw = c.to.right - c.to.left, dh = c.to.bottom - c.to.top;
        size_t wrong = 0;
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t y = 0; y < dh; y += 3)
                for (int32_t x = 0; x < dw; x += 3) {
                    // Tiles map exactly here, so the host's centre sampling per tile is
                    // the same as over the whole rectangle.
                    const int32_t sx = c.from.left + (2 * x + 1) * sw / (2 * dw);
                    const int32_t sy = c.from.top + (2 * y + 1) * sh / (2 * dh);
                    wrong += Sample(*destination, c.to.left + x, c.to.top + y, k) != Pattern(sx, sy, k, 2);
                }
        EXPECT_EQ(wrong, 0u);
    }
    // The quarter reads each of its 16 tiles once per channel.
    ChannelPorts::ResetTestControls();
    auto destination = MakePort(rect);
    ASSERT_EQ(CPSLayerProcs::CopyLayerScaled(m_suite, &m_controller, *source, Composite(0b111), *destination,
                                             Composite(0b111), VRect{0, 0, 256, 256}, VRect{0, 0, 64, 64}),
              0);
    EXPECT_EQ(Calls("ReadScaledPixels"), 16 * 3);
    ChannelPorts::FailCall("ReadScaledPixels", Calls("ReadScaledPixels") + 2, -36);
    const int writes = Calls("WritePixelsToBaseLevel");
    EXPECT_EQ(CPSLayerProcs::CopyLayerScaled(m_suite, &m_controller, *source, Composite(0b111), *destination,
                                             Composite(0b111), VRect{0, 0, 256, 256}, VRect{0, 0, 64, 64}),
              -36);
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), writes);
}

// An offscreen whose pixel (x, y) holds red r(x, y), green g and blue b.
struct Pixels
{
    uint8_t r, g, b;
};

void PaintOffscreen(NOffscreen& offscreen, Pixels (*colour)(int32_t x, int32_t y))
{
    uint8_t* pixels = offscreen.LockPixels();
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x) {
            uint8_t* p = pixels + y * offscreen.GetRowBytes() + x * 4;
            const Pixels c = colour(x, y);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = 255;
        }
    offscreen.UnlockPixels();
}

TEST_F(LayerCopyTest, OffscreensImportIntoTheColourChannels)
{
    // Six byte values along x; the right half of the offscreen differs from the left.
    NOffscreen offscreen(128, 8);
    PaintOffscreen(offscreen, [](int32_t x, int32_t) {
        static const uint8_t values[] = {2, 3, 64, 127, 200, 254};
        const uint8_t v = values[x % 6];
        return x < 64 ? Pixels{v, uint8_t(255 - v), 0} : Pixels{0, v, 255};
    });
    ChannelSelection channels = Composite(0b111);
    channels.mask[kChannelListAlpha] = 1;
    const VRect rect{0, 0, 64, 200};
    auto port = MakePort(rect, 16, channels);
    Paint(*port, channels, rect, 3);
    const auto alphaBefore = Dump(
        *port,
        [] {
            ChannelSelection a{};
            a.mask[kChannelListAlpha] = 1;
            return a;
        }(),
        rect);
    // Offscreen (0..128, 0..8) lands at (h 30, v 40): two tiles of the grid and more.
    ASSERT_EQ(CPSLayerProcs::ImportOffscreenToLayer(m_suite, &m_controller, offscreen, *port, channels,
                                                    VRect{0, 0, 8, 128}, 30, 40),
              0);
    const auto wide = [&](int32_t x, int32_t y, int32_t k) {
        const auto bytes = Dump(*port, Composite(1ull << k), VRect{y, x, y + 1, x + 1});
        return uint16_t(bytes[0] | bytes[1] << 8);
    };
    const uint16_t expected[] = {257, 386, 8224, 16320, 25700, 32640};
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(wide(30 + x, 41, 0), expected[x]) << x;
    EXPECT_EQ(wide(30, 40, 1), 32511); // 253
    // The right half comes from the right half of the offscreen.
    EXPECT_EQ(wide(30 + 70, 40, 0), 0);
    EXPECT_EQ(wide(30 + 70, 40, 2), 32768);
    EXPECT_EQ(wide(30 + 66, 40, 1), expected[0]);
    ChannelSelection alphaOnly{};
    alphaOnly.mask[kChannelListAlpha] = 1;
    EXPECT_EQ(Dump(*port, alphaOnly, rect), alphaBefore);

    // Refusals write nothing.
    auto narrow = MakePort(rect, 8, 0b011);
    const int writes = Calls("WritePixelsToBaseLevel");
    EXPECT_EQ(CPSLayerProcs::ImportOffscreenToLayer(m_suite, &m_controller, offscreen, *narrow,
                                                    Composite(0b011), VRect{0, 0, 8, 128}, 0, 0),
              -50);
    EXPECT_EQ(CPSLayerProcs::ImportOffscreenToLayer(m_suite, &m_controller, offscreen, *port, channels,
                                                    VRect{0, 0, 8, 129}, 0, 0),
              -50);
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), writes);
}

// A caller's record over its own memory: planar or interleaved 8-bit, with or without a mask.
struct Record
{
    std::vector<uint8_t> memory, maskMemory;
    TImageMask mask{};
    TImageRect rect{};

    Record(int32_t width, int32_t height, int32_t channels, bool interleaved, bool withMask)
    {
        memory.assign(size_t(width) * size_t(height) * size_t(channels), 0);
        rect.Kind = 3;
        rect.Depth = 8;
        rect.Bounds = VRect{0, 0, height, width};
        rect.LastChannel = int16_t(channels - 1);
        rect.ColumnStep = interleaved ? channels : 1;
        rect.RowStep = interleaved ? width * channels : width;
        rect.PlaneStep = interleaved ? 1 : width * height;
        rect.Data = memory.data();
        if (withMask) {
            maskMemory.assign(size_t(width) * size_t(height), 0);
            mask = TImageMask{0, maskMemory.data(), width, 1, 0};
            rect.Mask = &mask;
        }
    }
    uint8_t At(int32_t x, int32_t y, int32_t k) const
    {
        return memory[size_t(y) * size_t(rect.RowStep) + size_t(x) * size_t(rect.ColumnStep) +
                      size_t(k) * size_t(rect.PlaneStep)];
    }
};

TEST_F(LayerCopyTest, PortPixelsIntoCallerMemory)
{
    const VRect rect{0, 0, 160, 160};
    auto port = MakePort(rect, 8, 0b111, 1);
    const ChannelSelection all = Composite(0b111, 1);
    Paint(*port, all, rect, 4);
    const VRect area{30, 40, 130, 140}; // four tiles and more
    struct Case
    {
        const char* what;
        bool interleaved, mask;
        int32_t kind;
    };
    for (const Case& c :
         {Case{"planar", false, true, 3}, Case{"planar, no mask", false, false, 3},
          Case{"interleaved", true, true, 3}, Case{"version 2 at depth 16", false, false, 2}}) {
        SCOPED_TRACE(c.what);
        Record record(110, 105, 3, c.interleaved, c.mask);
        record.rect.Kind = c.kind;
        if (c.kind == 2)
            record.rect.Depth = 16; // ignored: version 2 records hold 8-bit samples
        ChannelPorts::ResetTestControls();
        ASSERT_EQ(
            CPSLayerProcs::ReadPortPixelsTiled(m_suite, &m_controller, *port, all, record.rect, area, 5, 3),
            0);
        size_t wrong = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x)
                for (int32_t k = 0; k < 3; ++k)
                    wrong += record.At(5 + x, 3 + y, k) != Pattern(area.left + x, area.top + y, k, 4);
        EXPECT_EQ(wrong, 0u);
        // The transparency is read only for a record with a mask, and reaches the mask
        // of a planar record only: the interleaved path never writes the mask.
        const bool maskWritten = c.mask && !c.interleaved;
        EXPECT_EQ(Calls("ReadPixelsFromLevel"), 9 * (c.mask ? 4 : 3));
        if (c.mask) {
            EXPECT_EQ(record.maskMemory[size_t(3 + 10) * 110 + 5 + 10],
                      maskWritten ? Pattern(area.left + 10, area.top + 10, 3, 4) : 0);
        }
    }
    Record record(10, 10, 3, false, false);
    EXPECT_EQ(CPSLayerProcs::ReadPortPixelsTiled(m_suite, &m_controller, *port, ChannelSelection{},
                                                 record.rect, area, 0, 0),
              -1);
}

// An interleaved record without a mask gets no transparency: the pooled tile buffer's
// transparency plane holds what an earlier transfer read there, and the record's plane at
// that position keeps what it held, as on the direct path (the eyedropper's 0).
TEST_F(LayerCopyTest, InterleavedRecordWithoutAMaskKeepsItsPlaneAtTheTransparency)
{
    CPSLayerProcs service(&m_controller);
    const VRect rect{0, 0, 160, 160};
    auto port = MakePort(rect, 8, 0b111, 1); // four ports, the transparency at 3
    const ChannelSelection all = Composite(0b111, 1);
    Paint(*port, all, rect, 4);
    const VRect area{30, 40, 130, 140};
    Record withMask(100, 100, 4, true, true);
    ASSERT_EQ(
        CPSLayerProcs::ReadPortPixelsTiled(m_suite, &m_controller, *port, all, withMask.rect, area, 0, 0), 0);
    Record record(100, 100, 4, true, false);
    ASSERT_EQ(CPSLayerProcs::ReadPortPixelsTiled(m_suite, &m_controller, *port, all, record.rect, area, 0, 0),
              0);
    size_t wrong = 0, touched = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            for (int32_t k = 0; k < 3; ++k)
                wrong += record.At(x, y, k) != Pattern(area.left + x, area.top + y, k, 4);
            touched += record.At(x, y, 3) != 0;
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(touched, 0u);
}

TEST_F(LayerCopyTest, CallerMemoryIntoPortChannelsAndTheMask)
{
    const VRect rect{0, 0, 160, 160};
    auto port = MakePort(rect, 8, 0b111, 1); // four ports, the transparency at 3
    Record record(100, 100, 3, false, true);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            for (int32_t k = 0; k < 3; ++k)
                record.memory[size_t(k) * 10000 + size_t(y) * 100 + size_t(x)] = Pattern(x, y, k, 5);
            record.maskMemory[size_t(y) * 100 + size_t(x)] = Pattern(x, y, 3, 5);
        }
    record.rect.Bounds = VRect{100, 200, 200, 300};
    // The record's area (its own coordinates) lands at (h 10, v 20) of the port.
    ASSERT_EQ(CPSLayerProcs::TransferChannelTiles(m_suite, &m_controller, record.rect, *port,
                                                  Composite(0b111, 1), VRect{100, 200, 200, 300}, 10, 20),
              0);
    // Three channels and the mask on each of six tiles: the record's area is cut by the
    // port's grid in the record's own coordinates.
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 4 * 6);
    size_t wrong = 0;
    const auto out = Dump(*port, Composite(0b111, 1), VRect{20, 10, 120, 110});
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x)
                wrong += out[size_t(k) * 10000 + size_t(y) * 100 + size_t(x)] != Pattern(x, y, k, 5);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
} // namespace tvrk::porttest
