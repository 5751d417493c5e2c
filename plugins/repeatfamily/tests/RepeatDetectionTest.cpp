// Repeat detection from a document's four edges: the strip rectangles and records, the
// helper's reads, and the detector's proposal over pixels the helper's stand-in puts into
// each strip's port.
#include "plugins/repeatfamily/RepeatDetection.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "framework/host/stages/tests/FakeChannelPixelsCaller.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/repeatdetect/jovRepeatDetect.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using tvrk::porttest::FakeChannelPixels;
using tvrk::porttest::RecordedTransfer;

bool Same(const VRect& a, const VRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(RepeatStripsTest, TheFourEdgesOfADocument)
{
    // The strips come as left column, top row, right column, bottom row, each one pixel thick.
    // VRect is written top, left, bottom, right, so for width 1000 and height 800 the right column
    // is {0, 999, 800, 1000}, with bottom and right exclusive.
    const std::array<VRect, 4> rects = EdgeStripRects(1000, 800);
    EXPECT_TRUE(Same(rects[0], VRect{0, 0, 800, 1}));
    EXPECT_TRUE(Same(rects[1], VRect{0, 0, 1, 1000}));
    EXPECT_TRUE(Same(rects[2], VRect{0, 999, 800, 1000}));
    EXPECT_TRUE(Same(rects[3], VRect{799, 0, 800, 1000}));

    EdgeStripBuffer buffer{};
    ASSERT_EQ(InitEdgeStripBuffer(&buffer, rects[1], 3, 8), &buffer);
    EXPECT_EQ(buffer.Kind, 3);
    EXPECT_EQ(buffer.LastChannel, 2);
    EXPECT_EQ(buffer.ColumnStep, 1);
    // The top row is 1000 wide and one row high, so a plane takes 1000 × 1 samples and the plane
    // step equals the row step.
    EXPECT_EQ(buffer.RowStep, 1000);
    EXPECT_EQ(buffer.PlaneStep, 1000);
    EXPECT_EQ(buffer.ChannelTable[55], 55);
    EXPECT_EQ(buffer.Depth, 8);
    ASSERT_NE(buffer.Data, nullptr);
    // Too many channels or an empty strip: no block.
    InitEdgeStripBuffer(&buffer, rects[1], 57, 8);
    EXPECT_EQ(buffer.Data, nullptr);
    InitEdgeStripBuffer(&buffer, VRect{5, 5, 5, 9}, 3, 8);
    EXPECT_EQ(buffer.Data, nullptr);

    ChannelSelection record = EmptyChannelSelection();
    record.mask[kChannelListComposite] = 0b111;
    record.mask[kChannelListAlpha] = 0b1010;
    record.mask[kChannelListSelection] = 1ull << 63;
    // Three composite bits, two alpha bits and the selection's bit 63 make 6: bits count wherever
    // they stand in their 64-bit masks.
    EXPECT_EQ(CountStripChannels(record), 6);
}

class RepeatDetectionTest : public tvrk::porttest::HostPortsFixture
{
protected:
    void SetUp() override
    {
        HostPortsFixture::SetUp();
        FakeChannelPixels::Reset();
    }
    void TearDown() override
    {
        FakeChannelPixels::Reset();
        HostPortsFixture::TearDown();
    }

    // A planar document whose right column is its left column moved by drop rows.
    void MakeDocument(int32_t width, int32_t height, int32_t drop)
    {
        // At computes its index from these two members, so they are set before any pixel is
        // written.
        m_width = width;
        m_height = height;
        // The fixed seed gives the same edges on every run, so the confidence compared in the
        // tests does not vary with the pixels.
        std::mt19937 random(3);
        m_pixels.assign(size_t(kPlanes) * size_t(width) * size_t(height), 0);
        std::vector<uint8_t> column(size_t(kPlanes) * size_t(height)), row(size_t(kPlanes) * size_t(width));
        for (uint8_t& v : column)
            v = uint8_t(random());
        for (uint8_t& v : row)
            v = uint8_t(random());
        for (int32_t p = 0; p < kPlanes; ++p) {
            for (int32_t y = 0; y < height; ++y) {
                At(p, 0, y) = column[size_t(p * height + y)];
                // The modulo wraps the moved column round: with height 60 and drop 30, right row
                // 10 takes column entry 40 and right row 40 takes entry 10.
                At(p, width - 1, y) = column[size_t(p * height + (y + drop) % height)];
            }
            // The top and bottom rows are equal and are written after the columns, so the four
            // corner pixels hold the row's values.
            for (int32_t x = 0; x < width; ++x)
                At(p, x, 0) = At(p, x, height - 1) = row[size_t(p * width + x)];
        }
    }
    uint8_t& At(int32_t plane, int32_t x, int32_t y)
    {
        // Planes follow each other whole: at 90 × 60, plane 1, x 2, y 3 is sample 5400 + 270 + 2 =
        // 5672.
        return m_pixels[size_t(plane) * size_t(m_width) * size_t(m_height) + size_t(y) * size_t(m_width) +
                        size_t(x)];
    }

    // The helper's part: the strip of the document into the port the read names.
    void FillPort(const RecordedTransfer& t)
    {
        // Describes m_pixels in the layout At uses, with the steps counted in samples. Data only
        // points into the vector, so m_pixels must not be resized while the transfer runs.
        TImageRect whole{};
        whole.Kind = 3;
        whole.Bounds = VRect{0, 0, m_height, m_width};
        whole.LastChannel = kPlanes - 1;
        whole.ColumnStep = 1;
        whole.RowStep = m_width;
        whole.PlaneStep = m_width * m_height;
        for (int16_t k = 0; k < kPlanes; ++k)
            whole.ChannelTable[k] = k;
        whole.Data = m_pixels.data();
        whole.Depth = 8;
        ChannelSelection selection = EmptyChannelSelection();
        selection.mask[kChannelListAlpha] = 0b111;
        // An ASSERT leaves only this function: a failed copy marks the test as failed, but the
        // detection that called back goes on.
        ASSERT_EQ(CPSLayerProcs::TransferChannelTiles(m_suite, &m_controller, whole, *t.port, selection, t.to,
                                                      t.to.left, t.to.top),
                  0);
    }

    ChannelSelection Record() const
    {
        ChannelSelection record = EmptyChannelSelection();
        record.mode = 7;
        record.mask[kChannelListComposite] = 0b111; // left out of the strips
        record.mask[kChannelListAlpha] = 0b111;
        return record;
    }

    static constexpr int32_t kPlanes = 3;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_pixels;
    CNewDataController m_controller;
};

TEST_F(RepeatDetectionTest, TheEdgesReadThroughTheHelperGiveTheDocumentsDrop)
{
    MakeDocument(90, 60, 30);
    FakeChannelPixels::onTransfer = [this](const RecordedTransfer& t) { FillPort(t); };
    VRapport result{};
    double confidence = 0;
    ASSERT_EQ(
        DetectRepeatInDocument(result, confidence, 90, 60, 300000, Record(), 7, 8, m_suite, &m_controller),
        0);
    EXPECT_EQ(result.tileType, 0);
    // A drop of 30 rows in a height of 60 is reported as the reduced ratio 1/2.
    EXPECT_EQ(result.offsetNum, 1);
    EXPECT_EQ(result.offsetDen, 2);
    EXPECT_GT(confidence, 0.9);

    ASSERT_EQ(FakeChannelPixels::transfers.size(), 4u);
    const std::array<VRect, 4> rects = EdgeStripRects(90, 60);
    for (size_t i = 0; i < 4; ++i) {
        const RecordedTransfer& t = FakeChannelPixels::transfers[i];
        EXPECT_EQ(t.command, TvrkRdWrChnlPixCaller::kRead);
        EXPECT_TRUE(Same(t.from, rects[i]) && Same(t.to, rects[i])) << i;
        EXPECT_EQ(t.repeatAddress, nullptr);
        EXPECT_FALSE(t.setOrigin);
        EXPECT_FALSE(t.createChannels);
        // Only the channel masks: composite, layer mask and transparency are cleared.
        EXPECT_EQ(t.masks, (std::array<uint64_t, 7>{0, 0, 0, 0, 0, 0b111, 0})) << i;
    }
}

TEST_F(RepeatDetectionTest, AFailingReadEndsTheDetectionWithItsCode)
{
    MakeDocument(40, 30, 0);
    FakeChannelPixels::answer = -1700;
    VRapport result{};
    // Starts at 7 so that the 0 expected below proves that the failing call writes it.
    double confidence = 7;
    EXPECT_EQ(
        DetectRepeatInDocument(result, confidence, 40, 30, 300000, Record(), 7, 8, m_suite, &m_controller),
        -1700);
    // The first failing read ends the work: the other three edges are not asked for.
    EXPECT_EQ(FakeChannelPixels::transfers.size(), 1u);
    EXPECT_EQ(confidence, 0.0);
    // Edges that do not continue into each other propose nothing.
    FakeChannelPixels::Reset();
    MakeDocument(40, 30, 0);
    // 255 is odd, so 255 - v never equals v: each right sample differs from the left one in its
    // row, and each bottom sample from the top one in its column. The second inner loop rewrites
    // the lower corners, and they still differ: with a at the top left, the bottom left becomes
    // 255 - a and the bottom right a.
    for (int32_t p = 0; p < kPlanes; ++p) {
        for (int32_t y = 0; y < 30; ++y)
            At(p, 39, y) = uint8_t(255 - At(p, 0, y));
        for (int32_t x = 0; x < 40; ++x)
            At(p, x, 29) = uint8_t(255 - At(p, x, 0));
    }
    FakeChannelPixels::onTransfer = [this](const RecordedTransfer& t) { FillPort(t); };
    EXPECT_EQ(
        DetectRepeatInDocument(result, confidence, 40, 30, 300000, Record(), 7, 8, m_suite, &m_controller),
        JOVRAPP_DETECT_NONE);
    EXPECT_EQ(confidence, 0.0);
}

} // namespace
