// The layer swap drawer over a one-stage gradient chain: what is reused and what drawn
// after a scroll, forced and zoomed redraws, the tile-by-tile render with merged strips,
// and the chain's error codes. Pictures are read back from the front image and compared
// with a full redraw of the same view by a fresh drawer.

#include "framework/layout/CPILayerFilterDrawerSwapGW.h"
#include "framework/layout/tests/swap/GradientChain.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/geometric/CheckedScaling.h"

#include <gtest/gtest.h>

#include <vector>

// Rectangles compared and printed by the test assertions (found by argument lookup).
static bool operator==(const VRect& a, const VRect& b)
{
    return VRectEquals(a, b);
}
[[maybe_unused]] static std::ostream& operator<<(std::ostream& out, const VRect& r)
{
    return out << "(" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << ")";
}

namespace {

using namespace swaptest;

constexpr VRect kDocument{0, 0, 600, 800};
constexpr VRect kArea{0, 0, 200, 300};

VRect Moved(const VRect& r, int32_t dv, int32_t dh)
{
    return VRect{r.top + dv, r.left + dh, r.bottom + dv, r.right + dh};
}

// The red, green and blue of the top-left width x height pixels of an image.
std::vector<uint8_t> Pixels(NOffscreen* image, int32_t width, int32_t height)
{
    std::vector<uint8_t> out;
    if (!image)
        return out;
    jovADMImageSuite2 images;
    const uint8_t* base = images.BeginBaseAddressAccess(image);
    const int32_t stride = images.GetByteWidth(image);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t k = 2; k >= 0; --k)
                out.push_back(base[ptrdiff_t(y) * stride + ptrdiff_t(x) * 4 + k]);
    images.EndBaseAddressAccess(image);
    return out;
}

// A view of the document at a zoom as the preview asks for it: the source at scale 1
// above zoom 1 (rounded outward, cut to the document) and the view it maps onto.
struct Request
{
    VRect source;
    VRect view;
};

Request RequestFor(CPIDrawerSwapGW& drawer, const VRect& visible, double zoom)
{
    Request r{visible, visible};
    if (zoom > 1) {
        EXPECT_TRUE(DivideRectOutward(r.source, zoom));
        r.source = CPIDrawerSwapGW::Intersection(r.source, kDocument);
        r.view = r.source;
        EXPECT_TRUE(ScaleRectChecked(r.view, zoom));
        VRect zoomed = kDocument;
        ScaleRectChecked(zoomed, zoom);
        drawer.SetMapping(kDocument, zoomed);
    } else {
        drawer.SetMapping(kDocument, kDocument);
    }
    return r;
}

class SwapDrawerTest : public tvrk::porttest::LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
        m_chain = std::make_unique<GradientChain>(m_suite, &m_controller);
        m_drawer = std::make_unique<CPILayerFilterDrawerSwapGW>(m_suite, &m_display, &m_controller, 1);
    }
    void TearDown() override
    {
        m_drawer.reset();
        m_chain.reset();
        LayerPortsFixture::TearDown();
    }

    int16_t RenderAll(CPIDrawerSwapGW& drawer, const VRect& visible, double zoom, bool force)
    {
        const Request r = RequestFor(drawer, visible, zoom);
        EXPECT_EQ(m_chain->Pull(r.source, kDocument), 0);
        return drawer.RenderAll(r.source, r.view, kArea, force, &m_chain->params);
    }
    int16_t Begin(const VRect& visible, double zoom, bool force)
    {
        const Request r = RequestFor(*m_drawer, visible, zoom);
        EXPECT_EQ(m_chain->Pull(r.source, kDocument), 0);
        return m_drawer->BeginRender(r.source, r.view, kArea, force);
    }
    // RenderNextPart until done; the calls made.
    int RunToDone()
    {
        VRect ts{}, tv{};
        bool done = false;
        int calls = 0;
        while (!done && calls < 10000) {
            EXPECT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), 0);
            ++calls;
        }
        return calls;
    }
    // The picture a fresh drawer makes of the same view in one go.
    std::vector<uint8_t> FullRedraw(const VRect& visible, double zoom)
    {
        WritingDisplay display;
        CPILayerFilterDrawerSwapGW fresh(m_suite, &display, &m_controller, 1);
        EXPECT_EQ(RenderAll(fresh, visible, zoom, true), 0);
        return Pixels(fresh.GetFrontImage(), kArea.right, kArea.bottom);
    }
    std::vector<uint8_t> Front() { return Pixels(m_drawer->GetFrontImage(), kArea.right, kArea.bottom); }

    WritingDisplay m_display;
    std::unique_ptr<GradientChain> m_chain;
    std::unique_ptr<CPILayerFilterDrawerSwapGW> m_drawer;
};

TEST_F(SwapDrawerTest, AScrollDrawsOnlyTheExposedStripAndMatchesAFullRedraw)
{
    struct Case
    {
        double zoom;
        int32_t dh;
        int32_t dv;
        VRect drawn; // in the image
    } cases[] = {
        {1, 10, 0, {0, 290, 200, 300}},
        {1, -10, 0, {0, 0, 200, 10}},
        {1, 0, 7, {193, 0, 200, 300}},
        // Ten document pixels at zoom 4: the strip is whole document pixels wide.
        {4, 40, 0, {0, 260, 200, 300}},
        {4, 0, 40, {160, 0, 200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " by (" << c.dh << ", " << c.dv << ")");
        const VRect first = Moved(kArea, 40, 40);
        m_drawer = std::make_unique<CPILayerFilterDrawerSwapGW>(m_suite, &m_display, &m_controller, 1);
        ASSERT_EQ(RenderAll(*m_drawer, first, c.zoom, true), 0);
        EXPECT_EQ(Front(), FullRedraw(first, c.zoom));
        m_display.drawn.clear();
        const VRect second = Moved(first, c.dv, c.dh);
        ASSERT_EQ(RenderAll(*m_drawer, second, c.zoom, false), 0);
        ASSERT_EQ(m_display.drawn.size(), 1u);
        EXPECT_EQ(m_display.drawn[0], c.drawn);
        EXPECT_EQ(Front(), FullRedraw(second, c.zoom));
    }
}

TEST_F(SwapDrawerTest, NoOverlapForceOrAZoomChangeDrawsTheWholeSource)
{
    ASSERT_EQ(RenderAll(*m_drawer, kArea, 1, false), 0);
    // Beyond the view's width: nothing to keep.
    m_display.drawn.clear();
    const VRect far = Moved(kArea, 0, 301);
    ASSERT_EQ(RenderAll(*m_drawer, far, 1, false), 0);
    ASSERT_EQ(m_display.drawn.size(), 1u);
    EXPECT_EQ(m_display.drawn[0], (VRect{0, 0, 200, 300}));
    EXPECT_EQ(Front(), FullRedraw(far, 1));
    // Another zoom, forced: cleared and drawn anew at the new scale.
    m_display.drawn.clear();
    ASSERT_EQ(RenderAll(*m_drawer, kArea, 2, true), 0);
    ASSERT_EQ(m_display.drawn.size(), 1u);
    EXPECT_EQ(m_display.drawn[0], (VRect{0, 0, 200, 300}));
    EXPECT_EQ(Front(), FullRedraw(kArea, 2));
}

TEST_F(SwapDrawerTest, AForcedTiledRedrawKeepsTheOldPictureUntilTheTilesReplaceIt)
{
    ASSERT_EQ(RenderAll(*m_drawer, kArea, 1, true), 0);
    const std::vector<uint8_t> before = Front();
    // Same view, forced: the old picture is on show at once, with all of it pending.
    m_display.drawn.clear();
    ASSERT_EQ(Begin(kArea, 1, true), 0);
    EXPECT_TRUE(m_display.drawn.empty());
    EXPECT_EQ(Front(), before);
    EXPECT_EQ(m_drawer->GetPendingStrip(CPIDrawerSwapGW::kBelow), kArea);
    RunToDone();
    EXPECT_EQ(Front(), before);

    // Another zoom, forced: the old picture does not fit and the image starts blank.
    ASSERT_EQ(Begin(kArea, 3, true), 0);
    EXPECT_EQ(Front(), std::vector<uint8_t>(before.size(), 0));
    RunToDone();
    EXPECT_EQ(Front(), FullRedraw(kArea, 3));
}

TEST_F(SwapDrawerTest, TiledRenderMergesPendingStripsAndIsDoneOnlyAfterTheFourth)
{
    VRect ts{}, tv{};
    bool done = true;
    EXPECT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), -108);

    ASSERT_EQ(Begin(kArea, 1, false), 0);
    ASSERT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), 0);
    EXPECT_FALSE(done);
    EXPECT_EQ(ts, (VRect{0, 0, 64, 64})); // the first tile of the grid
    EXPECT_EQ(tv, ts);

    // Scrolled 10 right before the first render finished: the unfinished strip stays,
    // cut to the new source, and the exposed strip joins it.
    const VRect second = Moved(kArea, 0, 10);
    ASSERT_EQ(Begin(second, 1, false), 0);
    EXPECT_EQ(m_drawer->GetPendingStrip(CPIDrawerSwapGW::kBelow), (VRect{0, 10, 200, 300}));
    EXPECT_EQ(m_drawer->GetPendingStrip(CPIDrawerSwapGW::kRight), (VRect{0, 300, 200, 310}));
    EXPECT_TRUE(VRectIsEmpty(m_drawer->GetPendingStrip(CPIDrawerSwapGW::kAbove)));

    // Each call draws one tile or ends one strip; done comes with the end of the fourth.
    int tiles = 0, ends = 0;
    for (int calls = 0; calls < 1000; ++calls) {
        ASSERT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), 0);
        if (VRectIsEmpty(ts))
            ++ends;
        else
            ++tiles;
        if (done)
            break;
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(VRectIsEmpty(ts));
    EXPECT_EQ(ends, 2);       // the right strip, then the one below
    EXPECT_EQ(tiles, 4 + 20); // one column of four tiles, then 4 rows of 5 tiles
    EXPECT_EQ(Front(), FullRedraw(second, 1));
    ASSERT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), 0);
    EXPECT_TRUE(done);
}

TEST_F(SwapDrawerTest, AStageErrorKeepsThePictureOrAsksForTheSameTileAgain)
{
    ASSERT_EQ(RenderAll(*m_drawer, kArea, 1, true), 0);
    const std::vector<uint8_t> before = Front();
    m_chain->filter.failNext = -4321;
    EXPECT_EQ(RenderAll(*m_drawer, Moved(kArea, 0, 301), 1, false), -4321);
    EXPECT_EQ(Front(), before);
    EXPECT_EQ(m_drawer->GetLastSource(), kArea);

    const VRect far = Moved(kArea, 300, 0);
    ASSERT_EQ(Begin(far, 1, false), 0);
    VRect ts{}, tv{};
    bool done = false;
    m_chain->filter.failNext = -4321;
    EXPECT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), -4321);
    EXPECT_FALSE(done);
    ASSERT_EQ(m_drawer->RenderNextPart(ts, tv, done, &m_chain->params), 0);
    EXPECT_EQ(ts, (VRect{300, 0, 320, 64}));
    RunToDone();
    EXPECT_EQ(Front(), FullRedraw(far, 1));
}

TEST_F(SwapDrawerTest, DrawToPortCopiesTheFrontImageAndNothingBeforeAnyRender)
{
    jovADMImageSuite2 images;
    NOffscreen* target = images.Create(400, 300, 0);
    ASSERT_NE(target, nullptr);
    NDrawer* drawer = images.BeginADMDrawer(target);
    jovADMDrawerSuite5().Clear(drawer);
    EXPECT_EQ(m_drawer->DrawToPort(5, 5, drawer), 0);
    images.EndADMDrawer(target);
    const std::vector<uint8_t> blank = Pixels(target, 400, 300);
    EXPECT_EQ(blank, std::vector<uint8_t>(blank.size(), 0));

    ASSERT_EQ(RenderAll(*m_drawer, kArea, 1, true), 0);
    drawer = images.BeginADMDrawer(target);
    EXPECT_EQ(m_drawer->DrawToPort(5, 5, drawer), 0);
    images.EndADMDrawer(target);
    const std::vector<uint8_t> shown = Pixels(target, 400, 300);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(shown[(size_t(5 + 7) * 400 + size_t(5 + 3)) * 3 + size_t(k)], Gradient(3, 7, k));
    images.Destroy(target);
}

} // namespace
