// The repeat-tile and mapped transfers of the layer pixel service against the host's
// channel ports: cells and pieces of the repeat tile, fold and unfold, and filters whose
// source or destination rectangle is their own.

#include "framework/filters/CImageComposition.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/rapport/VRapport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// The host's suite with its writes recorded: the rectangle of every write.
std::vector<VRect>& WrittenRects()
{
    static std::vector<VRect> rects;
    return rects;
}
const PSChannelPortsSuite3* g_real = nullptr;
SPErr RecordWrite(PIChannelPort port, VRect* rect, const PixelMemoryDesc* source)
{
    WrittenRects().push_back(*rect);
    return g_real->WritePixelsToBaseLevel(port, rect, source);
}

VRapport Repeat(int32_t width, int32_t height, uint8_t byRow, int32_t num, int32_t den)
{
    VRapport r{};
    r.tileType = byRow;
    r.offsetNum = num;
    r.offsetDen = den;
    r.tileBottom = height;
    r.tileRight = width;
    return r;
}

// Copies source A into the destination, plane by plane through the records' strides,
// over the destination area.
class CopyComposition : public CImageComposition
{
public:
    int16_t ComposeTile(const TImageRect* a, const TImageRect*, const TImageRect* d, const VRect* areaA,
                        const VRect*, const VRect* area) override
    {
        for (int32_t r = 0; r < area->bottom - area->top; ++r)
            for (int32_t c = 0; c < area->right - area->left; ++c)
                for (int32_t k = 0; k <= d->LastChannel; ++k)
                    *At(*d, area->top + r, area->left + c, k) = *At(*a, areaA->top + r, areaA->left + c, k);
        return 0;
    }
};

class LayerRepeatTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    }
};

TEST_F(LayerRepeatTest, GridTilesAreCutIntoCellsOfTheRepeatTile)
{
    const VRect rect{0, 0, 128, 128};
    auto tile = MakePort(rect);
    auto document = MakePort(rect);
    Paint(*tile, Composite(0b1), rect, 1);
    PSChannelPortsSuite3 recording = *m_suite;
    g_real = m_suite;
    recording.WritePixelsToBaseLevel = RecordWrite;
    WrittenRects().clear();
    ASSERT_EQ(CPSLayerProcs::CopyLayerOverRepeat(&recording, &m_controller, *tile, Composite(0b1), *document,
                                                 Composite(0b1), rect, Repeat(100, 80, 0, 0, 0), false),
              0);
    // 100 + 28 columns, 80 + 48 rows, row by row.
    const std::vector<VRect> expected{
        {0, 0, 80, 100}, {0, 100, 80, 128}, {80, 0, 128, 100}, {80, 100, 128, 128}};
    ASSERT_EQ(WrittenRects().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(WrittenRects()[i].top, expected[i].top) << i;
        EXPECT_EQ(WrittenRects()[i].left, expected[i].left) << i;
        EXPECT_EQ(WrittenRects()[i].bottom, expected[i].bottom) << i;
        EXPECT_EQ(WrittenRects()[i].right, expected[i].right) << i;
    }
    // Unfolding puts the tile's own pixels into each cell.
    EXPECT_EQ(Sample(*document, 100 + 5, 80 + 7, 0), Pattern(5, 7, 0, 1));
}

TEST_F(LayerRepeatTest, FoldGivesBackTheTileThatUnfoldSpread)
{
    const VRect rect{0, 0, 300, 300};
    const VRapport repeat = [] {
        VRapport r = Repeat(100, 80, 0, 1, 2); // a half drop
        r.originV = 10;
        r.originH = 20;
        return r;
    }();
    auto tile = MakePort(rect);
    Paint(*tile, Composite(0b111), VRect{0, 0, 80, 100}, 2);
    auto document = MakePort(rect);
    const VRect area{0, 0, 256, 256};
    ASSERT_EQ(CPSLayerProcs::CopyLayerOverRepeat(m_suite, &m_controller, *tile, Composite(0b111), *document,
                                                 Composite(0b111), area, repeat, false),
              0);
    auto folded = MakePort(rect);
    ASSERT_EQ(CPSLayerProcs::CopyLayerOverRepeat(m_suite, &m_controller, *document, Composite(0b111), *folded,
                                                 Composite(0b111), area, repeat, true),
              0);
    // The tile comes back at the repeat's origin, every pixel of it.
    EXPECT_EQ(Dump(*folded, Composite(0b111), VRect{10, 20, 90, 120}),
              Dump(*tile, Composite(0b111), VRect{0, 0, 80, 100}));
    // A half drop: the second column of tiles starts 40 rows down.
    EXPECT_EQ(Sample(*document, 100, 40, 1), Pattern(0, 0, 1, 2));

    // The composing form with a copying composition writes each piece where the copy
    // put it.
    auto composed = MakePort(rect);
    CopyComposition copy;
    ASSERT_EQ(CPSLayerProcs::ComposeLayerOverRepeat(m_suite, &m_controller, *tile, Composite(0b111),
                                                    *composed, Composite(0b111), area, repeat, copy, false),
              0);
    EXPECT_EQ(Dump(*composed, Composite(0b111), area), Dump(*document, Composite(0b111), area));
}

// A copying filter whose source rectangle is the tile shifted by a given amount (the
// default mapping when the shift is 0), failing its request on a given call.
class MappedCopyFilter : public InvertOrCopyFilter
{
public:
    int32_t shiftH = 0;
    int failOnRequest = 0;
    int requests = 0;

    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override
    {
        if (++requests == failOnRequest)
            return -77;
        return CImageFilter::GetSourceRequest(sourceBounds, sourceChannels, sourceMode, bounds, channels,
                                              mode);
    }
    int16_t MapRequest(VRect& destinationBounds, ChannelSelection& destinationChannels,
                       int32_t& destinationMode, const VRect& bounds, const ChannelSelection& channels,
                       int32_t mode) override
    {
        destinationBounds = ShiftedRect(bounds, VPoint{0, shiftH});
        destinationChannels = channels;
        destinationMode = mode;
        return 0;
    }
};

TEST_F(LayerRepeatTest, MappedFiltersReadAndWriteWhereTheFilterSays)
{
    const VRect rect{0, 0, 300, 300};
    auto source = MakePort(rect);
    Paint(*source, Composite(0b111), rect, 3);
    const VRect area{10, 20, 200, 180};

    auto pulled = MakePort(rect);
    auto plain = MakePort(rect);
    MappedCopyFilter filter;
    for (bool interleaved : {false, true})
        ASSERT_EQ(CPSLayerProcs::FilterLayerPullMapped(m_suite, &m_controller, *source, Composite(0b111),
                                                       *pulled, Composite(0b111), *pulled, area, filter,
                                                       interleaved),
                  0);
    ASSERT_EQ(CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *source, Composite(0b111), *plain,
                                                Composite(0b111), area, area.left, area.top, false, false,
                                                filter),
              0);
    EXPECT_EQ(Dump(*pulled, Composite(0b111), rect), Dump(*plain, Composite(0b111), rect));

    // A failing request ends the transfer with its code; the tiles before stay written.
    auto partial = MakePort(rect);
    MappedCopyFilter failing;
    failing.failOnRequest = 3;
    ChannelPorts::ResetTestControls();
    EXPECT_EQ(CPSLayerProcs::FilterLayerPullMapped(m_suite, &m_controller, *source, Composite(0b111),
                                                   *partial, Composite(0b111), *partial, area, failing,
                                                   false),
              -77);
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 2 * 3);
    EXPECT_EQ(Sample(*partial, 20, 10, 0), Pattern(20, 10, 0, 3));
    EXPECT_EQ(Sample(*partial, 20, 130, 0), 0);

    // Pushed one tile to the right.
    auto pushed = MakePort(rect);
    MappedCopyFilter shifting;
    shifting.shiftH = 128;
    ASSERT_EQ(CPSLayerProcs::FilterLayerPushMapped(m_suite, &m_controller, *source, Composite(0b111), *pushed,
                                                   Composite(0b111), *source, VRect{0, 0, 100, 150},
                                                   shifting),
              0);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Sample(*pushed, 128 + 5, 7, k), Pattern(5, 7, k, 3));
        EXPECT_EQ(Sample(*pushed, 128 + 149, 99, k), Pattern(149, 99, k, 3));
        EXPECT_EQ(Sample(*pushed, 127, 7, k), 0);
    }
}

// A copying filter that reads a margin around its tile, as a median does: its source is
// the tile grown by the margin on every side, and each output pixel is the source pixel
// the margin further in. An area pair of other sizes is refused.
class MarginCopyFilter : public InvertOrCopyFilter
{
public:
    static constexpr int32_t kMargin = 8;

    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t&,
                             const VRect& bounds, const ChannelSelection& channels, int32_t) override
    {
        sourceBounds = VRect{bounds.top - kMargin, bounds.left - kMargin, bounds.bottom + kMargin,
                             bounds.right + kMargin};
        sourceChannels = channels;
        return 0;
    }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* from,
                       const VRect* to) override
    {
        const int32_t rows = to->bottom - to->top, columns = to->right - to->left;
        if (from->bottom - from->top != rows + 2 * kMargin ||
            from->right - from->left != columns + 2 * kMargin)
            return -1;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k)
                    *At(*destination, to->top + r, to->left + c, k) =
                        *At(*source, from->top + kMargin + r, from->left + kMargin + c, k);
        return 0;
    }
};

// The strip runner cuts each area into bands on its own: for a source taller than its
// tile the bands would pair rows that do not belong together.
TEST_F(LayerRepeatTest, MappedFiltersWithAMarginSeeTheirWholeSource)
{
    const VRect rect{0, 0, 300, 300};
    auto source = MakePort(rect);
    Paint(*source, Composite(0b111), rect, 3);
    const VRect area{10, 20, 200, 180};
    for (const int32_t workers : {1, 4}) {
        SCOPED_TRACE(workers);
        const Workers bands(workers);
        auto pulled = MakePort(rect);
        MarginCopyFilter filter;
        ASSERT_EQ(CPSLayerProcs::FilterLayerPullMapped(m_suite, &m_controller, *source, Composite(0b111),
                                                       *pulled, Composite(0b111), *pulled, area, filter,
                                                       false),
                  0);
        EXPECT_EQ(Dump(*pulled, Composite(0b111), area), Dump(*source, Composite(0b111), area));
    }
}

} // namespace
} // namespace tvrk::porttest
