// Channel ports over the host's channel-ports suite: storage, tile grids and the host's
// failures.

#include "framework/host/ports/CPIChannelPort.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSRecords.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// Exercises a single channel port against the host's channel-ports suite. SetRect does the work:
// it asks the host for a handle with New, then for the tile grid with GetTilingGrid, and the
// getters report what came of it. The tests steer the host side by setting a tile grid before
// SetRect or by making one numbered call fail, then compare call counts and the number of live
// host ports. Call numbers run on through a test, so the number given to FailCall depends on the
// calls made before it.
constexpr VPoint kFree{0, 0};

bool Same(const VRect& a, const VRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class ChannelPortTest : public HostPortsFixture
{
};

// One row of the storage test: a host grid, a rectangle on it, the layout of the source memory and
// the tile origin that must result.
struct StorageCase
{
    const char* what;
    int32_t depth;
    // Any corner of the host's grid. It may be negative or lie beyond the rectangle, since the
    // grid repeats in both directions.
    VPoint gridOrigin;
    int32_t gridSide;
    VRect rect;
    VPoint fixedTile;  // (0, 0): the tile size follows the host
    int32_t colStride; // in samples
    int32_t rowPad;    // bytes after each row
    // The last grid corner at or before the rectangle's top left, on each axis separately.
    VPoint expectOrigin;
};

class ChannelPortStorage : public HostPortsFixture, public ::testing::WithParamInterface<StorageCase>
{
};

// The storage lies on the host's grid and keeps every sample written through the host
// handle with odd strides, across tile edges.
TEST_P(ChannelPortStorage, HoldsSamplesOnTheHostGrid)
{
    // The grid must be set before SetRect, because the port reads it from the host during that
    // call.
    const StorageCase& c = GetParam();
    ChannelPorts::SetTestTileGrid(c.gridOrigin, VPoint{c.gridSide, c.gridSide});
    CPIChannelPort port(m_suite, 14, "Alpha 1", c.depth, c.fixedTile, 4);
    ASSERT_EQ(port.SetRect(c.rect), 0);
    ASSERT_NE(port.GetHostPort(), nullptr);
    EXPECT_TRUE(Same(port.GetRect(), c.rect));
    VPoint origin{}, size{};
    port.GetTileOrigin(&origin);
    port.GetTileSize(&size);
    EXPECT_EQ(origin.v, c.expectOrigin.v);
    EXPECT_EQ(origin.h, c.expectOrigin.h);
    // Testing v alone is enough here: each row gives either both sides of the fixed tile or
    // neither.
    const VPoint expectSize = c.fixedTile.v != 0 ? c.fixedTile : VPoint{c.gridSide, c.gridSide};
    EXPECT_EQ(size.v, expectSize.v);
    EXPECT_EQ(size.h, expectSize.h);

    const int32_t width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    const int32_t bytes = c.depth / 8;
    // For the 16-bit row with column stride 3 and padding 5, the width is 390 - 127 = 263, so a
    // row takes 263 * 3 * 2 + 5 = 1583 bytes. An odd row length puts every second row of 16-bit
    // samples on an odd offset.
    const int32_t rowBytes = width * c.colStride * bytes + c.rowPad;
    // The gaps between samples and after rows hold 0xEE, so a copy that ignored a stride would
    // pick up filler and miscompare.
    std::vector<uint8_t> source(size_t(rowBytes) * size_t(height), 0xEE);
    auto sample = [&](int32_t y, int32_t x) -> uint32_t {
        // 16-bit samples stay on the host's 0..32768 scale.
        return c.depth == 8 ? uint32_t((y * 31 + x * 7) & 0xFF) : uint32_t((y * 977 + x * 131) % 32769);
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* at = source.data() + size_t(y) * size_t(rowBytes) + size_t(x * c.colStride * bytes);
            if (c.depth == 8) {
                *at = uint8_t(sample(y, x));
            } else {
                const uint16_t v = uint16_t(sample(y, x));
                // Copied bytewise because odd row lengths leave some 16-bit samples unaligned.
                std::memcpy(at, &v, 2);
            }
        }
    // The descriptor counts in bits: row bytes times 8, and column stride times depth. A stride of
    // 3 at 16 bits is 48.
    PixelMemoryDesc in{source.data(), rowBytes * 8, c.colStride * c.depth, 0, c.depth};
    VRect area = c.rect;
    ASSERT_EQ(m_suite->WritePixelsToBaseLevel(port.GetHostPort(), &area, &in), 0);

    std::vector<uint8_t> back(size_t(width) * size_t(height) * size_t(bytes), 0);
    // The read side is tightly packed, so an error in the strided write cannot be cancelled by the
    // same strides on the way back.
    PixelMemoryDesc out{back.data(), width * c.depth, c.depth, 0, c.depth};
    // Set again before the read, so the check does not depend on what the write did with the
    // rectangle it was handed.
    area = c.rect;
    ASSERT_EQ(m_suite->ReadPixelsFromLevel(port.GetHostPort(), 0, &area, &out), 0);
    // Mismatches are counted and checked once, so a wrong stride gives one failure instead of one
    // for each sample.
    int wrong = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t k = size_t(y) * size_t(width) + size_t(x);
            uint32_t got = back[k];
            if (c.depth == 16) {
                uint16_t v = 0;
                std::memcpy(&v, back.data() + k * 2, 2);
                got = v;
            }
            wrong += got != sample(y, x);
        }
    EXPECT_EQ(wrong, 0);
}

// The expected origins round down, also below zero. With the grid at (37, -11) and side 128, a
// corner at (160, 120) gives v = 37 and h = -11 + 128 = 117. With the grid at (300, 300) and side
// 256, a corner at (40, 50) gives 300 - 2 * 256 = -212 and 300 - 256 = 44. The fixed 64 by 32 tile
// still steps by the host's 128: from (5, 9) the corner (0, 0) gives -123 and -119.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelPortStorage,
    ::testing::Values(
        StorageCase{
            "8bit_128_packed_crossing_four_tiles", 8, {0, 0}, 128, {100, 90, 300, 260}, kFree, 1, 0, {0, 0}},
        StorageCase{"16bit_128_odd_strides", 16, {0, 0}, 128, {127, 127, 131, 390}, kFree, 3, 5, {0, 0}},
        StorageCase{"8bit_256_odd_strides", 8, {0, 0}, 256, {250, 5, 262, 517}, kFree, 3, 7, {0, 0}},
        StorageCase{"16bit_1024_one_tile", 16, {0, 0}, 1024, {10, 20, 70, 95}, kFree, 2, 3, {0, 0}},
        StorageCase{"8bit_1024_crossing", 8, {0, 0}, 1024, {1020, 1000, 1030, 1050}, kFree, 5, 1, {0, 0}},
        StorageCase{
            "8bit_128_shifted_origin", 8, {37, -11}, 128, {160, 120, 180, 260}, kFree, 3, 1, {37, 117}},
        StorageCase{
            "16bit_256_origin_after_corner", 16, {300, 300}, 256, {40, 50, 60, 600}, kFree, 1, 2, {-212, 44}},
        StorageCase{"16bit_fixed_tile_keeps_size",
                    16,
                    {5, 9},
                    128,
                    {0, 0, 140, 140},
                    VPoint{64, 32},
                    3,
                    1,
                    {-123, -119}},
        StorageCase{"8bit_negative_rect", 8, {0, 0}, 128, {-140, -5, -100, 140}, kFree, 1, 0, {-256, -128}}),
    [](const ::testing::TestParamInfo<StorageCase>& info) { return std::string(info.param.what); });

TEST_F(ChannelPortTest, SameRectangleAsksTheHostOnce)
{
    CPIChannelPort port(m_suite, 1, "Red", 8, kFree, 0);
    const VRect rect{0, 0, 40, 50};
    ASSERT_EQ(port.SetRect(rect), 0);
    ASSERT_EQ(port.SetRect(rect), 0);
    EXPECT_EQ(Calls("New"), 1);
    EXPECT_EQ(Calls("GetTilingGrid"), 1);
    EXPECT_EQ(Calls("Dispose"), 0);
}

TEST_F(ChannelPortTest, EmptyRectangleReleasesAndResetsTheGrid)
{
    ChannelPorts::SetTestTileGrid(VPoint{3, 7}, VPoint{256, 256});
    CPIChannelPort port(m_suite, 1, "Red", 8, kFree, 0);
    ASSERT_EQ(port.SetRect(VRect{10, 10, 300, 300}), 0);
    VPoint origin{}, size{};
    port.GetTileOrigin(&origin);
    EXPECT_EQ(origin.v, 3);
    // Taken while the port still holds its handle, so the release shows as one less at the end.
    const size_t before = ChannelPorts::Count();
    // Both an inverted and a zero-area rectangle count as empty.
    for (const VRect empty : {VRect{5, 5, 5, 9}, VRect{0, 0, 0, 0}}) {
        ASSERT_EQ(port.SetRect(empty), 0);
        EXPECT_EQ(port.GetHostPort(), nullptr);
        port.GetTileOrigin(&origin);
        port.GetTileSize(&size);
        EXPECT_EQ(origin.v, 0);
        EXPECT_EQ(origin.h, 0);
        EXPECT_EQ(size.v, 128);
        EXPECT_EQ(size.h, 128);
        EXPECT_TRUE(Same(port.GetRect(), empty));
    }
    // Two empty rectangles but one Dispose: the second finds no handle left to give back.
    EXPECT_EQ(Calls("Dispose"), 1);
    EXPECT_EQ(ChannelPorts::Count(), before - 1);
}

// A tile size counts as fixed when both sides are nonzero. With one side 0 the whole size is
// ignored: the port reports 128 by 128 before it has storage and the host's size afterwards.
TEST_F(ChannelPortTest, HalfGivenTileSizeFollowsTheHost)
{
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{1024, 1024});
    for (const VPoint given : {VPoint{0, 256}, VPoint{256, 0}}) {
        CPIChannelPort port(m_suite, 16, nullptr, 16, given, 0);
        VPoint size{};
        port.GetTileSize(&size);
        EXPECT_EQ(size.v, 128);
        EXPECT_EQ(size.h, 128);
        ASSERT_EQ(port.SetRect(VRect{0, 0, 20, 20}), 0);
        port.GetTileSize(&size);
        EXPECT_EQ(size.v, 1024);
        EXPECT_EQ(size.h, 1024);
    }
}

TEST_F(ChannelPortTest, FixedSizeSurvivesWhileTheOriginFollows)
{
    ChannelPorts::SetTestTileGrid(VPoint{1, 2}, VPoint{256, 256});
    CPIChannelPort port(m_suite, 19, "Selection", 8, kFree, 0);
    port.SetTileSize(VPoint{64, 32});
    ASSERT_EQ(port.SetRect(VRect{300, 300, 310, 310}), 0);
    VPoint origin{}, size{};
    port.GetTileOrigin(&origin);
    port.GetTileSize(&size);
    // 1 + 256 = 257 and 2 + 256 = 258: the origin steps by the host's 256, not by the fixed 64 by
    // 32.
    EXPECT_EQ(origin.v, 257);
    EXPECT_EQ(origin.h, 258);
    EXPECT_EQ(size.v, 64);
    EXPECT_EQ(size.h, 32);
    // An empty rectangle resets a size taken from the host, but leaves one set through
    // SetTileSize.
    ASSERT_EQ(port.SetRect(VRect{0, 0, 0, 0}), 0);
    port.GetTileSize(&size);
    EXPECT_EQ(size.v, 64);
    EXPECT_EQ(size.h, 32);
}

TEST_F(ChannelPortTest, FailingNewKeepsTheOldRectangleAndNoStorage)
{
    CPIChannelPort port(m_suite, 1, "Red", 8, kFree, 0);
    const VRect first{0, 0, 10, 10};
    ASSERT_EQ(port.SetRect(first), 0);
    // The first SetRect used call 1, so call 2 is the one for the larger rectangle.
    ChannelPorts::FailCall("New", 2, psapi::kPSMemFullErr);
    EXPECT_EQ(port.SetRect(VRect{0, 0, 20, 20}), psapi::kPSMemFullErr);
    EXPECT_EQ(port.GetHostPort(), nullptr);
    EXPECT_TRUE(Same(port.GetRect(), first));
    EXPECT_EQ(Calls("Dispose"), 1);
    // The old rectangle is still recorded, so asking for it again does not call the host.
    EXPECT_EQ(port.SetRect(first), 0);
    EXPECT_EQ(Calls("New"), 2);
}

TEST_F(ChannelPortTest, FailingGridKeepsTheHandleAndAsksAgain)
{
    CPIChannelPort port(m_suite, 1, "Red", 16, kFree, 0);
    const VRect rect{0, 0, 30, 30};
    // New has already succeeded when the grid call fails, so the port is left with a handle but no
    // recorded rectangle. The zero rectangle is what makes the next SetRect with the same argument
    // a real attempt rather than a repeat.
    ChannelPorts::FailCall("GetTilingGrid", 1, psapi::kPSParamErr);
    EXPECT_EQ(port.SetRect(rect), psapi::kPSParamErr);
    EXPECT_NE(port.GetHostPort(), nullptr);
    EXPECT_TRUE(Same(port.GetRect(), VRect{0, 0, 0, 0}));
    ASSERT_EQ(port.SetRect(rect), 0);
    EXPECT_EQ(Calls("New"), 2);
    // The handle of the failed attempt was given back before the second.
    EXPECT_EQ(Calls("Dispose"), 1);
    EXPECT_TRUE(Same(port.GetRect(), rect));
}

// A host code whose low 16 bits are zero is still a failure: cut to 16 bits it would read
// as success, and the port would report storage it does not have.
TEST_F(ChannelPortTest, FailuresWithoutALowHalfAreNotSuccess)
{
    for (const char* function : {"New", "GetTilingGrid"}) {
        SCOPED_TRACE(function);
        // Restarts the call numbering, so call 1 means the first call of this round too.
        ChannelPorts::ResetTestControls();
        CPIChannelPort port(m_suite, 1, "Red", 8, kFree, 0);
        // The low half of 0x7A7A0000 is 0, which SuiteStatus turns into -108.
        ChannelPorts::FailCall(function, 1, SPErr(0x7A7A0000));
        EXPECT_EQ(port.SetRect(VRect{0, 0, 10, 10}), -108);
        EXPECT_TRUE(Same(port.GetRect(), VRect{0, 0, 0, 0}));
    }
}

TEST_F(ChannelPortTest, DestructionDisposesOfTheStorage)
{
    const size_t before = ChannelPorts::Count();
    {
        auto port = std::make_unique<CPIChannelPort>(m_suite, 1, "Red", 8, kFree, 0);
        ASSERT_EQ(port->SetRect(VRect{0, 0, 5, 5}), 0);
        EXPECT_EQ(ChannelPorts::Count(), before + 1);
    }
    EXPECT_EQ(Calls("Dispose"), 1);
    EXPECT_EQ(ChannelPorts::Count(), before);
    // Without storage there is nothing to give back.
    {
        CPIChannelPort idle(m_suite, 1, "Red", 8, kFree, 0);
    }
    EXPECT_EQ(Calls("Dispose"), 1);
}

TEST_F(ChannelPortTest, NamesAreCutOnCharacterBoundaries)
{
    struct Case
    {
        std::string name;
        size_t expect;
    };
    const std::string ascii(300, 'a');
    std::string euro = std::string(254, 'b') + "\xE2\x82\xAC" + "tail"; // the euro sign at byte 254
    std::string twoByte = std::string(253, 'c') + "\xC3\xA9" + "x";     // é ends exactly at 255
    // The limit is 255 bytes, without splitting a UTF-8 character. In the euro case byte 255 would
    // be the first of three, so the cut falls back to 254. In the two-byte case 253 + 2 = 255 fits
    // exactly, and just the trailing x goes.
    const Case cases[] = {
        {"Alpha 1", 7}, {ascii.substr(0, 255), 255}, {ascii, 255}, {euro, 254}, {twoByte, 255}};
    for (const Case& c : cases) {
        CPIChannelPort port(m_suite, 14, c.name.c_str(), 8, kFree, 3);
        EXPECT_EQ(std::strlen(port.GetName()), c.expect) << c.name.size();
        EXPECT_EQ(std::string(port.GetName()), c.name.substr(0, c.expect));
    }
    CPIChannelPort unnamed(m_suite, 14, nullptr, 8, kFree, 3);
    EXPECT_STREQ(unnamed.GetName(), "");
}

TEST_F(ChannelPortTest, HoldsWhatItWasGiven)
{
    // The index -1 must come back as given; layer ports use a negative index to mean the merged
    // lists.
    CPIChannelPort port(m_suite, 20, "Spot", 16, VPoint{32, 64}, -1);
    EXPECT_EQ(port.GetPortsSuite(), m_suite);
    EXPECT_EQ(port.GetChannelType(), 20);
    EXPECT_EQ(port.GetDepth(), 16);
    EXPECT_EQ(port.GetChannelIndex(), -1);
    port.SetChannelIndex(7);
    EXPECT_EQ(port.GetChannelIndex(), 7);
    VPoint size{};
    port.GetTileSize(&size);
    EXPECT_EQ(size.v, 32);
    EXPECT_EQ(size.h, 64);
}

} // namespace
} // namespace tvrk::porttest
